// Members of forms, the application and the screen that skinning code reads: the form state, icons,
// the monitor, the align level, minimizing through the application window, menu merging by group,
// item glyphs, speed buttons and the timer's utility window.
#include <memory>

#include "framework/vcl/coolbar.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/speedbtn.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// Checks what forms, the application and the screen report as windows are created, shown,
// minimized and released. Some form states last only for part of that course, so this form samples
// them in its constructor and in DoShow, and the test reads the samples later. Recorder writes
// events into one string, so that both their number and their order can be compared. The
// application object is shared beyond a single test, so handlers, hooks and icons that point to
// locals are taken off again before the test ends.
class ProbeForm : public TForm {
    FW_CLASS(ProbeForm, TForm)
public:
    // The member initializers run before the constructor body, so the zero below does not
    // overwrite the state stored here.
    explicit ProbeForm(TComponent* owner) : TForm(owner) { stateInConstructor = FormState(); }
    TFormState stateInConstructor = 0;
    TFormState stateWhileShowing = 0;

protected:
    // The state is taken before the inherited call, while the form is still being shown.
    void DoShow() override {
        stateWhileShowing = FormState();
        TForm::DoShow();
    }
};

class FormMembers : public VclTest {};

struct Recorder : TObject {
    std::string log;
    // A comma goes in front of every entry but the first, giving text such as
    // "active,min,restore".
    void Note(const char* s) { log += (log.empty() ? "" : ",") + std::string(s); }
    void Min(TObject*) { Note("min"); }
    void Restore(TObject*) { Note("restore"); }
    void Active(TObject*) { Note("active"); }
    void A(TObject*) { Note("a"); }
};

TEST_F(FormMembers, FormStateFollowsCreationShowingAndActivation) {
    auto* f = Application->CreateForm<ProbeForm>();
    // Takes ownership, so the form is deleted when the test ends, even through a failed check.
    std::unique_ptr<ProbeForm> owned(f);
    // The application must not keep this form as its main form, since the test hides and deletes
    // it.
    Application->SetMainForm(nullptr);
    EXPECT_TRUE(f->stateInConstructor & FormStateBit(fsCreating));
    EXPECT_FALSE(f->FormState() & FormStateBit(fsCreating)) << "created once construction ends";
    f->Show();
    // Lets the waiting messages run before the checks on the visible and activated bits.
    Process();
    EXPECT_TRUE(f->stateWhileShowing & FormStateBit(fsShowing));
    EXPECT_FALSE(f->FormState() & FormStateBit(fsShowing)) << "only while it is being shown";
    EXPECT_TRUE(f->FormState() & FormStateBit(fsVisible));
    EXPECT_TRUE(f->FormState() & FormStateBit(fsActivated));
    f->Hide();
    EXPECT_FALSE(f->FormState() & FormStateBit(fsVisible));
}

// Makes a square icon for the tests. CreateIconIndirect copies both bitmaps, so they are deleted
// here, and the icon handle goes to the caller. The pixels are left unset, because the tests ask
// only whether an icon is there.
win::HICON MakeIcon(int size) {
    win::HDC screen = win::GetDC(nullptr);
    win::HBITMAP color = win::CreateCompatibleBitmap(screen, size, size);
    win::HBITMAP mask = win::CreateBitmap(size, size, 1, 1, nullptr);
    win::ReleaseDC(nullptr, screen);
    win::ICONINFO ii;
    ii.hbmColor = color;
    ii.hbmMask = mask;
    win::HICON icon = win::CreateIconIndirect(&ii);
    win::DeleteObject(color);
    win::DeleteObject(mask);
    return icon;
}

TEST_F(FormMembers, IconsReachTheWindows) {
    TForm form(nullptr);
    EXPECT_TRUE(form.Icon()->Empty());
    TIcon icon;
    icon.SetHandle(MakeIcon(16));
    // Set before the window exists: the form has to remember the icon and pass it on when Handle()
    // creates the window.
    form.SetIcon(&icon);
    win::HWND h = form.Handle();
    EXPECT_TRUE(win::SendMessage(h, win::WM_GETICON, win::ICON_BIG, 0));
    EXPECT_TRUE(win::SendMessage(h, win::WM_GETICON, win::ICON_SMALL2, 0));

    Application->SetIcon(&icon);
    EXPECT_TRUE(win::SendMessage(Application->Handle(), win::WM_GETICON, win::ICON_SMALL2, 0))
        << "the application window carries the application's icon";
    EXPECT_FALSE(Application->Icon()->Empty());
    TIcon none;
    // An empty icon takes the test's icon off the application again.
    Application->SetIcon(&none);
}

TEST_F(FormMembers, MonitorIsTheOneHoldingTheForm) {
    // Two screens side by side, the second starting at x = 1920. A form at 2000 with a width of
    // 300 lies wholly on the second; moved to 100, it lies wholly on the first.
    win::SetMonitors({win::MonitorDesc{win::RECT{0, 0, 1920, 1080}, win::RECT{0, 0, 1920, 1040}},
                      win::MonitorDesc{win::RECT{1920, 0, 3200, 1024}, win::RECT{1920, 0, 3200, 1024}}});
    TForm form(nullptr);
    form.SetBounds(2000, 100, 300, 200);
    ASSERT_TRUE(form.Monitor());
    EXPECT_EQ(form.Monitor()->Left(), 1920) << "before the window exists, by its bounds";
    // Called for its effect: it creates the window, so the next check finds the monitor through
    // the window instead of the stored bounds.
    form.Handle();
    ASSERT_TRUE(form.Monitor());
    EXPECT_EQ(form.Monitor()->Left(), 1920);
    EXPECT_FALSE(form.Monitor()->Primary());
    form.SetBounds(100, 100, 300, 200);
    EXPECT_TRUE(form.Monitor()->Primary());
}

TEST_F(FormMembers, ScreenAlignLevelCountsAndRealignsAtZero) {
    TForm form(nullptr);
    TPanel* panel = new TPanel(&form);
    panel->SetParent(&form);
    EXPECT_EQ(Screen->AlignLevel(), 0);
    // The calls nest: two of them bring the level to 2, and each EnableAlign takes one off. The
    // third EnableAlign below has no partner and must leave the level at 0.
    Screen->DisableAlign();
    Screen->DisableAlign();
    EXPECT_EQ(Screen->AlignLevel(), 2);
    Screen->EnableAlign();
    EXPECT_EQ(Screen->AlignLevel(), 1) << "the level the frame code tests for";
    Screen->EnableAlign();
    Screen->EnableAlign();
    EXPECT_EQ(Screen->AlignLevel(), 0) << "never below 0";
}

// Minimizing and restoring the main form go through the application window, where the main-window
// hooks see them first; activation reaches the hooks as CM_ACTIVATE.
TEST_F(FormMembers, ApplicationWindowSeesMinimizeRestoreAndActivation) {
    struct Hook : TObject {
        std::vector<std::pair<win::UINT, win::WPARAM>> seen;
        // Notes only the messages under test and returns false, so that the application goes on to
        // handle them as usual.
        bool Proc(TMessage& m) {
            if (m.Msg == win::WM_SYSCOMMAND || m.Msg == CM_ACTIVATE || m.Msg == CM_DEACTIVATE)
                seen.emplace_back(m.Msg, m.WParam);
            return false;
        }
    } hook;
    // Kept in a variable because the same value is needed to remove the hook later.
    TWindowHook wh(&hook, &Hook::Proc);
    Application->HookMainWindow(wh);
    Recorder events;
    Application->OnMinimize = TNotifyEvent(&events, &Recorder::Min);
    Application->OnRestore = TNotifyEvent(&events, &Recorder::Restore);
    Application->OnActivate = TNotifyEvent(&events, &Recorder::Active);

    auto* form = new TForm(Application);
    Application->SetMainForm(form);
    // With no window active beforehand, showing the form is a real change of activation, which
    // yields the first CM_ACTIVATE.
    win::SetActiveWindow(nullptr);
    form->Show();
    Process();
    // Sent, not posted, so the command has been carried out by the time the two windows are
    // checked.
    win::SendMessage(form->Handle(), win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
    EXPECT_TRUE(win::IsIconic(form->Handle()));
    EXPECT_TRUE(win::IsIconic(Application->Handle()));
    win::SendMessage(form->Handle(), win::WM_SYSCOMMAND, win::SC_RESTORE, 0);
    EXPECT_FALSE(win::IsIconic(form->Handle()));
    EXPECT_FALSE(win::IsIconic(Application->Handle()));
    // Removed before the form is deleted, so messages from that cleanup do not reach the local
    // hook.
    Application->UnhookMainWindow(wh);

    // Minimizing also deactivates the application, hence the CM_DEACTIVATE between the two
    // commands. Restoring adds no further CM_ACTIVATE to the list.
    std::vector<std::pair<win::UINT, win::WPARAM>> expected{{CM_ACTIVATE, 0},
                                                            {win::WM_SYSCOMMAND, win::SC_MINIMIZE},
                                                            {CM_DEACTIVATE, 0},
                                                            {win::WM_SYSCOMMAND, win::SC_RESTORE}};
    EXPECT_EQ(hook.seen, expected);
    EXPECT_EQ(events.log, "active,min,restore");
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
    Application->OnActivate = nullptr;
    delete form;
}

// Adds a top-level item with one entry below it. Both are owned by the menu, which frees them, so
// the callers may ignore the returned pointer.
TMenuItem* Top(TMainMenu* menu, const char* caption, int group) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->SetGroupIndex(group);
    auto* sub = new TMenuItem(menu);
    sub->SetCaption(std::string(caption) + " item");
    item->Add(sub);
    menu->Items()->Add(item);
    return item;
}

// Reads the texts from the window's real menu, so a test sees what the bar shows and not just what
// the components hold.
std::vector<std::string> BarTexts(win::HMENU bar) {
    std::vector<std::string> r;
    for (int i = 0; i < win::GetMenuItemCount(bar); ++i) r.push_back(win::GetMenuText(bar, i));
    return r;
}

TEST_F(FormMembers, MergedMenuJoinsTheBarByGroup) {
    TForm form(nullptr);
    auto* main = new TMainMenu(&form);
    Top(main, "File", 0);
    Top(main, "Window", 5);
    Top(main, "Help", 9);
    form.SetMenu(main);
    form.Handle();
    TForm child(nullptr);
    auto* childMenu = new TMainMenu(&child);
    Top(childMenu, "Edit", 0);
    Top(childMenu, "Tools", 3);
    Top(childMenu, "Extra", 12);

    // The form has groups 0, 5 and 9, the child 0, 3 and 12. Edit takes the place of File in group
    // 0, Tools goes in before Window because 3 is below 5, and Extra comes last.
    main->Merge(childMenu);
    using V = std::vector<std::string>;
    EXPECT_EQ(BarTexts(win::GetMenu(form.Handle())), (V{"Edit", "Tools", "Window", "Help", "Extra"}))
        << "a merged group replaces the form's group; new groups go in order";
    EXPECT_EQ(main->BarItems().size(), 5u);
    main->Unmerge(childMenu);
    EXPECT_EQ(BarTexts(win::GetMenu(form.Handle())), (V{"File", "Window", "Help"}));
    main->Merge(childMenu);
    // The child form owns this menu and is still alive, so the deletion has to detach the menu
    // from both its owner and the bar it was merged into.
    delete childMenu;  // a freed merged menu leaves the bar
    EXPECT_EQ(main->MergedMenu(), nullptr);
    EXPECT_EQ(BarTexts(win::GetMenu(form.Handle())), (V{"File", "Window", "Help"}));
}

TEST_F(FormMembers, MenuItemBitmapAndImages) {
    TMainMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    menu.Items()->Add(item);
    EXPECT_FALSE(item->HasBitmap());
    TBitmap glyph;
    glyph.SetWidth(16);
    glyph.SetHeight(16);
    // The item must report the size of the bitmap it was given; the image list of the menu is a
    // separate property and stays null.
    item->SetBitmap(&glyph);
    EXPECT_TRUE(item->HasBitmap());
    EXPECT_EQ(item->Bitmap()->Width(), 16);
    EXPECT_EQ(menu.Images(), nullptr);
}

TEST_F(FormMembers, SpeedButtonsOfAGroupTakeTurnsBeingDown) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* a = new TSpeedButton(&form);
    auto* b = new TSpeedButton(&form);
    a->SetParent(&form);
    b->SetParent(&form);
    a->SetBounds(10, 10, 40, 30);
    b->SetBounds(60, 10, 40, 30);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    Recorder events;
    a->OnClick = TNotifyEvent(&events, &Recorder::A);
    form.Show();
    Process();
    // Speed buttons have no window of their own, so the click goes to the form at a point five
    // pixels inside the button.
    auto click = [&](TSpeedButton* btn) {
        Click(ClientPoint(form.Handle(), btn->Left() + 5, btn->Top() + 5));
        Process();
    };
    click(a);
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(a->State(), bsExclusive);
    click(b);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    click(b);
    EXPECT_TRUE(b->Down()) << "without AllowAllUp the last one stays down";
    b->SetAllowAllUp(true);
    EXPECT_TRUE(a->AllowAllUp()) << "shared by the group";
    click(b);
    EXPECT_FALSE(b->Down());
    // Only the first button has a handler. One entry means its own click was reported once, and
    // that it fired nothing when the second button pushed it up.
    EXPECT_EQ(events.log, "a");
    a->SetEnabled(false);
    EXPECT_EQ(a->State(), bsDisabled);

    auto* ungrouped = new TSpeedButton(&form);
    // Without a group index the request to go down has no effect, so the state stays up without an
    // error.
    ungrouped->SetDown(true);
    EXPECT_FALSE(ungrouped->Down()) << "only grouped buttons stay down";
    auto* bar = new TCoolBar(&form);
    bar->SetParent(&form);
    EXPECT_TRUE(bar->InheritsFrom(TWinControl::StaticClass()));
    EXPECT_EQ(std::string(bar->ClassName()), "TCoolBar");
}

TEST_F(FormMembers, TimersRunOnTheUtilityWindow) {
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetEnabled(true);
    // The search starts from HWND_MESSAGE, because a message-only window is not found among the
    // ordinary top-level windows.
    EXPECT_TRUE(win::FindWindowEx(win::HWND_MESSAGE, nullptr, "TPUtilWindow", nullptr));
}

}  // namespace
}  // namespace qorvel::test
