// The menu bar and popup menus driven by injected mouse and keys, shortcuts, item states and
// owner-drawn items.
#include <deque>
#include <memory>

#include "tests/framework/vcl/vcl_test_support.h"
#include "tests/support/idle_script.h"

namespace qorvel::test {
namespace {

using namespace fw;
using win::presenter::MouseButton;

// A windowed control with nothing of its own. The fixture needs a child that can take the focus
// for the key tests and carry a popup menu for the right-click tests.
class TPad : public TCustomControl {
    FW_CLASS(TPad, TCustomControl)
public:
    explicit TPad(TComponent* owner) : TCustomControl(owner) {}
};

// The counterpart of TPad without a window handle: mouse input over it arrives at the parent's
// window, so a right click has to be routed to it before its popup menu can be found.
class TPlainSpot : public TGraphicControl {
    FW_CLASS(TPlainSpot, TGraphicControl)
public:
    explicit TPlainSpot(TComponent* owner) : TGraphicControl(owner) {}
};

// Integer midpoint of a rectangle, in the coordinates the rectangle came in. The menu rectangles
// used here are screen coordinates, which is what ClickAt() takes. Edges 100 and 161 give 130.
win::POINT Center(const win::RECT& r) {
    return win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Injects a move, a press and a release at one screen point. The move comes first so that the
// pointer is already over the target when the button goes down. The tests run Process() before
// they look at the outcome.
void ClickAt(win::POINT p, MouseButton b = MouseButton::Left) {
    win::presenter::MouseMove(p);
    win::presenter::MouseButtonEvent(b, true, p);
    win::presenter::MouseButtonEvent(b, false, p);
}

// Gives each test a shown form with a bar of File (Open, a line, Exit) and Help, and a pad whose
// popup menu holds Copy and Paste. Tests address items by position, so the order in which SetUp()
// adds them matters: Exit is position 2 because the line counts as 1.
class MenuTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
        // The form owns this menu and the other components made below. The fixture keeps plain
        // pointers to them and must not use them once the form is gone.
        menu = new TMainMenu(form.get());
        fileItem = AddItem(menu->Items(), "&File", "File");
        openItem = AddItem(fileItem, "&Open", "Open");
        openItem->SetShortCut(ShortCut('O', ssCtrl));
        // The caption "-" makes a separator line. It takes a position in the drop-down, but the
        // arrow keys pass over it.
        AddItem(fileItem, "-", "Line");
        exitItem = AddItem(fileItem, "E&xit", "Exit");
        helpItem = AddItem(menu->Items(), "&Help", "Help");
        form->SetMenu(menu);
        pad = new TPad(form.get());
        pad->SetParent(form.get());
        pad->SetBounds(10, 10, 200, 100);
        pad->SetTabStop(true);
        popup = new TPopupMenu(form.get());
        copyItem = AddItem(popup->Items(), "&Copy", "Copy");
        pasteItem = AddItem(popup->Items(), "&Paste", "Paste");
        pad->SetPopupMenu(popup);
        // Shown last, with the bar, the pad and the popup menu already attached, so that a test
        // starts from a settled window.
        form->Show();
        Process();
    }
    // The form goes before the base fixture is torn down, while the environment its window lives
    // in still exists. Its owned components go with it, which leaves the raw pointers of the
    // fixture dangling.
    void TearDown() override {
        form.reset();
        VclTest::TearDown();
    }
    // Creates an item owned by the form and appends it to the parent. Each item reports to the
    // same recorder, including items that have a drop-down: opening one logs its own name, which
    // is why "File" comes before "Exit" in the expected logs.
    TMenuItem* AddItem(TMenuItem* parent, const std::string& caption, const std::string& name) {
        auto* i = new TMenuItem(form.get());
        i->SetName(name);
        i->SetCaption(caption);
        i->OnClick = TNotifyEvent(&clicks, &Clicks::Click);
        parent->Add(i);
        return i;
    }
    // Screen rectangle of a bar item, where the index counts visible items only. The menu handle
    // is read again on each call, so the result is right after the bar was rebuilt. A failed
    // lookup marks the test as failed and still returns an empty rectangle.
    win::RECT BarItem(int index) {
        win::RECT r{};
        EXPECT_TRUE(win::GetMenuItemRect(form->Handle(), menu->Handle(), static_cast<win::UINT>(index), &r));
        return r;
    }
    // The same for a popup or drop-down, which is named by its menu handle alone, with no owning
    // window passed. The tests call it from script steps, while the menu is on the screen.
    static win::RECT PopupItem(win::HMENU m, int index) {
        win::RECT r{};
        EXPECT_TRUE(win::GetMenuItemRect(nullptr, m, static_cast<win::UINT>(index), &r));
        return r;
    }

    // Records the sender's name for each click, in order. The cast is unchecked, so Click() may be
    // connected to components only. The object stands before the form in the class, so it outlives
    // the items that point to it.
    struct Clicks : TObject {
        std::vector<std::string> log;
        void Click(TObject* s) { log.push_back(static_cast<TComponent*>(s)->Name()); }
    } clicks;
    std::unique_ptr<TForm> form;
    TMainMenu* menu = nullptr;
    TMenuItem *fileItem = nullptr, *openItem = nullptr, *exitItem = nullptr, *helpItem = nullptr;
    TPopupMenu* popup = nullptr;
    TMenuItem *copyItem = nullptr, *pasteItem = nullptr;
    TPad* pad = nullptr;
};

// Minimize and restore leave the menu bar one row high and the controls over the whole client
// area (a minimized window is narrow, where the bar would wrap).
TEST_F(MenuTest, RestoredWindowKeepsItsBarAndClientArea) {
    // Six more items make eight on the bar, enough to wrap in a narrow window. The name is the
    // caption without its first character: "&Edit" + 1 gives "Edit".
    for (const char* caption : {"&Edit", "&View", "&Channels", "&Window", "&Tools", "&Options"})
        AddItem(menu->Items(), caption, std::string(caption + 1));
    auto* fill = new TPad(form.get());
    fill->SetParent(form.get());
    fill->SetAlign(alClient);
    Process();
    // The reference values are taken before the first minimize. The second round then starts from
    // a window that has already been restored once, so a shift that builds up from round to round
    // shows as well.
    const win::RECT bar0 = BarItem(0);
    const int w = form->ClientWidth(), h = form->ClientHeight();
    for (int round = 0; round < 2; ++round) {
        win::ShowWindow(form->Handle(), win::SW_MINIMIZE);
        Process();
        win::ShowWindow(form->Handle(), win::SW_RESTORE);
        Process();
        EXPECT_EQ(BarItem(0).bottom, bar0.bottom);
        EXPECT_EQ(form->ClientWidth(), w);
        // A bar that stayed wrapped would take its extra rows from the client height, while the
        // first item alone could still look right. That is why both are compared.
        EXPECT_EQ(form->ClientHeight(), h);
        EXPECT_EQ(fill->Width(), form->ClientWidth());
        EXPECT_EQ(fill->Height(), form->ClientHeight());
    }
}

TEST_F(MenuTest, TheBarSitsAboveTheClientArea) {
    win::RECT file = BarItem(0), help = BarItem(1);
    win::POINT origin = form->ClientOrigin();
    // A rectangle's bottom and right edges are exclusive, so equal numbers mean that the bar
    // touches the client area, and File touches Help, without a gap or an overlap.
    EXPECT_EQ(file.bottom, origin.y);
    EXPECT_EQ(file.left, origin.x);
    EXPECT_EQ(help.left, file.right);
    EXPECT_EQ(win::MenuItemFromPoint(form->Handle(), menu->Handle(), Center(help)), 1);
    EXPECT_EQ(win::GetMenuText(menu->Handle(), 0), "&File");
    // The shortcut set in SetUp() is part of the item's text, separated from the caption by a tab.
    EXPECT_EQ(win::GetMenuText(fileItem->Handle(), 0), "&Open\tCtrl+O");
    // Changing an item rebuilds the bar.
    helpItem->SetCaption("&Info");
    // The handle is asked of the window, not of the menu component, so the check covers the bar
    // that the form really shows after the change.
    EXPECT_EQ(win::GetMenuText(win::GetMenu(form->Handle()), 1), "&Info");
}

TEST_F(MenuTest, TheBarStaysDrawnWhileTheFormIsInactive) {
    // A caption in the inactive colours (a modal box over the form) must not wipe the bar's items.
    auto textPixels = [&] {
        // The item's rectangle is in screen coordinates and the pixel reader wants window
        // coordinates, hence the subtraction of the window's corner. Only pixels of exactly the
        // menu text colour count, so blended edges of letters do not, and the checks ask for more
        // than 5 instead of a fixed number.
        win::RECT item = BarItem(0), wr;
        win::GetWindowRect(form->Handle(), &wr);
        int n = 0;
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.left; x < item.right; ++x)
                if (qorvel::test::WindowPixel(form->Handle(), x - wr.left, y - wr.top) ==
                    win::GetSysColor(win::COLOR_MENUTEXT))
                    ++n;
        return n;
    };
    // The text must be there to begin with, or the comparison after the deactivation would mean
    // nothing.
    ASSERT_GT(textPixels(), 5);
    win::SendMessage(form->Handle(), win::WM_NCACTIVATE, win::FALSE, 0);
    Process();
    EXPECT_GT(textPixels(), 5);
    // An activation whose caller paints the frame itself (-1) leaves the bar to that paint.
    win::RECT item = BarItem(0), wr;
    win::GetWindowRect(form->Handle(), &wr);
    // A window DC has its origin at the window's corner, frame included, so the rectangle is moved
    // from screen to window coordinates before it is painted over.
    win::OffsetRect(&item, -wr.left, -wr.top);
    win::HDC dc = win::GetWindowDC(form->Handle());
    win::FillRect(dc, &item, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
    win::ReleaseDC(form->Handle(), dc);
    // With the item wiped, text pixels found later can only come from a new paint of the bar.
    ASSERT_EQ(textPixels(), 0);
    // The count is taken straight after the message, without Process() in between, so that no
    // other pending paint can redraw the bar and hide what this message did.
    win::SendMessage(form->Handle(), win::WM_NCACTIVATE, win::TRUE, -1);
    EXPECT_EQ(textPixels(), 0);
    // A WM_NCPAINT with 1 in place of a region asks for the whole frame, and the bar belongs to
    // it.
    win::SendMessage(form->Handle(), win::WM_NCPAINT, 1, 0);
    EXPECT_GT(textPixels(), 5);
}

TEST_F(MenuTest, ANarrowWindowWrapsTheBarOntoMoreRows) {
    AddItem(menu->Items(), "Удалить последний канал", "Long");
    Process();
    // The client height with one row. The window is 300 high in each of the three sizes, so a
    // difference in client height comes from the bar alone.
    const int wide = form->ClientHeight();
    ASSERT_EQ(BarItem(2).top, BarItem(0).top);
    // Narrower than the three items side by side: the last goes to a second row, and the client
    // area starts below it.
    form->SetBounds(100, 100, BarItem(2).right - BarItem(0).left - 10, 300);
    Process();
    // Read again after the resize, since the rectangles from before belong to the one-row layout.
    win::RECT file = BarItem(0), longItem = BarItem(2);
    EXPECT_EQ(BarItem(1).top, file.top);
    EXPECT_EQ(longItem.top, file.bottom);
    EXPECT_EQ(longItem.left, file.left);
    EXPECT_EQ(form->ClientToScreen(win::POINT{0, 0}).y, longItem.bottom);
    // Hit testing has to follow the wrapped layout too: the point lies in the second row and must
    // still give position 2. The click below then goes the whole way from that point to the item's
    // handler.
    EXPECT_EQ(win::MenuItemFromPoint(form->Handle(), menu->Handle(), Center(longItem)), 2);
    {
        Script script;
        ClickAt(Center(longItem));
        Process();
        EXPECT_FALSE(script.overran);
    }
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Long"}));
    // Wide again, one row.
    form->SetBounds(100, 100, 600, 300);
    Process();
    EXPECT_EQ(BarItem(2).top, BarItem(0).top);
    EXPECT_EQ(form->ClientHeight(), wide);
}

// A hidden item has no place on the bar: the positions of all the bar's rectangles are those of
// the visible items, an owner-drawn one measured by its event through the form.
TEST_F(MenuTest, HiddenBarItemsTakeNoPosition) {
    // Sets only the width and leaves the height as it was passed in. The counter tells how often
    // the bar asks for a measurement.
    struct Measure : TObject {
        int calls = 0;
        void Width(TObject*, TCanvas*, int& w, int&) {
            ++calls;
            w = 90;
        }
    } measure;
    helpItem->OnMeasureItem = TMenuMeasureItemEvent(&measure, &Measure::Width);
    TMenuItem* edit = AddItem(menu->Items(), "&Edit", "Edit");
    // Moves the hidden item between File and Help. There it would show as a gap, or push Help to
    // position 2, if hidden items were counted.
    edit->SetMenuIndex(1);
    edit->SetVisible(false);
    Process();
    // Laying out the bar may already have measured Help, so counting starts here. One query for
    // all rectangles must then measure the only item with a measure event once. The count is
    // checked before BarItem() asks again.
    measure.calls = 0;
    const std::vector<win::RECT> all = win::GetMenuItemRects(form->Handle(), menu->Handle());
    EXPECT_EQ(measure.calls, 1);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], BarItem(0));
    EXPECT_EQ(all[1], BarItem(1));
    EXPECT_EQ(all[1].left, all[0].right);
    // The bar adds 12 to the width that the event returned, so the 90 from Measure::Width becomes
    // an item 102 wide.
    EXPECT_EQ(all[1].right - all[1].left, 90 + 12);
    // Two visible items hold positions 0 and 1, so position 2 must be refused. The function is
    // called directly because BarItem() would report the refusal as a failure.
    win::RECT past{};
    EXPECT_FALSE(win::GetMenuItemRect(form->Handle(), menu->Handle(), 2, &past));
}

TEST_F(MenuTest, MouseOpensADropDownAndChoosesAnItem) {
    Script script;
    bool popupSeen = false;
    // The step is queued before the click that opens the drop-down, because it has to run while
    // the menu is up. If it never ran, popupSeen would stay false and the test would fail.
    script.Then([&] {
        popupSeen = win::FindWindow(win::kPopupMenuClass, nullptr) != nullptr;
        ClickAt(Center(PopupItem(fileItem->Handle(), 2)));  // "Exit" (index 2 after the line)
    });
    ClickAt(Center(BarItem(0)));
    Process();
    EXPECT_TRUE(popupSeen);
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"File", "Exit"}));
    EXPECT_EQ(win::FindWindow(win::kPopupMenuClass, nullptr), nullptr);
}

// Help has no items below it, so the click opens nothing and runs the item's own handler. The
// script therefore has no steps.
TEST_F(MenuTest, APlainBarItemActsDirectly) {
    Script script;
    ClickAt(Center(BarItem(1)));
    Process();
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Help"}));
}

TEST_F(MenuTest, TwoQuickClicksOnAPlainBarItemActTwice) {
    Script script;
    ClickAt(Center(BarItem(1)));
    ClickAt(Center(BarItem(1)));  // within the double-click time: the bar gets a double click
    Process();
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Help", "Help"}));
}

TEST_F(MenuTest, ClickingOutsideCancels) {
    Script script;
    // The form covers 100 to 500 across and 100 to 400 down, so this point lies outside it, away
    // from the bar.
    script.Then([&] { ClickAt(win::POINT{1000, 900}); });
    ClickAt(Center(BarItem(0)));
    Process();
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"File"}));  // only the drop-down's own update
}

TEST_F(MenuTest, KeyboardWalksTheBar) {
    struct Case {
        const char* what;
        // Each key becomes one script step, so the menu can react to one before the next arrives.
        // In the first case Alt selects File, the first Down opens it on Open, the second passes
        // the line and lands on Exit, and Enter runs that.
        std::vector<win::UINT> keys;  // after Alt was pressed and released
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"down opens, down skips the line, enter chooses",
         {win::VK_DOWN, win::VK_DOWN, win::VK_RETURN},
         {"File", "Exit"}},
        {"right moves to the plain item, enter runs it", {win::VK_RIGHT, win::VK_RETURN}, {"Help"}},
        {"escape twice leaves without a command", {win::VK_DOWN, win::VK_ESCAPE, win::VK_ESCAPE}, {"File"}},
        {"mnemonic letters", {'F', 'X'}, {"File", "Exit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.log.clear();
        Script script;
        // The key is captured by value, because the loop variable is gone by the time the step
        // runs.
        for (win::UINT k : c.keys) script.Then([k] { Key(k); });
        Key(win::VK_MENU);
        Process();
        EXPECT_FALSE(script.overran);
        // Keys left over would mean that the menu closed too early. The log alone would not show
        // that in the escape case, whose last key logs nothing.
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(clicks.log, c.want);
    }
}

TEST_F(MenuTest, AltWithAMnemonicOpensThatDropDown) {
    Script script;
    script.Then([] { Key(win::VK_RETURN); });  // the first item is selected
    // Alt is pressed and released by separate calls so that it is held down while F arrives. Key()
    // would press and release it as one stroke, which is the other way into the bar, used in
    // KeyboardWalksTheBar.
    win::presenter::Key(win::VK_MENU, true);
    Key('F');
    win::presenter::Key(win::VK_MENU, false);
    Process();
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"File", "Open"}));
}

// An owner-drawn menu (a skinned one draws every item) keeps no texts in its items: Alt with a
// letter still opens the bar's drop-down, and a letter there chooses its item.
TEST_F(MenuTest, MnemonicsWorkInAnOwnerDrawnMenu) {
    menu->SetOwnerDraw(true);
    Process();
    // Starts the log afresh after the switch to owner drawing, so that only the keys below count.
    clicks.log.clear();
    Script script;
    script.Then([] { Key('X'); });
    win::presenter::Key(win::VK_MENU, true);
    Key('F');
    win::presenter::Key(win::VK_MENU, false);
    Process();
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"File", "Exit"}));
}

// The owner answers WM_MENUCHAR for owner-drawn items by their captions: on the bar too, where
// the items carry drop-downs (File with three items, Window with two) or act directly (Help).
TEST_F(MenuTest, TheOwnerNamesOwnerDrawnBarItemsByTheirLetters) {
    TMenuItem* window = AddItem(menu->Items(), "&Window", "Window");
    AddItem(window, "&Cascade", "Cascade");
    AddItem(window, "&Tile", "Tile");
    menu->SetOwnerDraw(true);
    // Read after the switch to owner drawing, so that the handle sent with the message is that of
    // the bar as it is now.
    win::HMENU bar = menu->Handle();
    Process();
    win::MENUITEMINFO info;
    info.fMask = win::MIIM_FTYPE;
    ASSERT_TRUE(win::GetMenuItemInfo(bar, 0, win::TRUE, &info));
    ASSERT_NE(info.fType & win::MFT_OWNERDRAW, 0u) << "the bar's File is drawn by its owner";
    struct Case {
        unsigned letter;
        win::LRESULT want;
    };
    // The answer holds the item's position in the low word and the action in the high word. For
    // 'w' that is position 2, after File at 0 and Help at 1. The letters are lower case while the
    // captions have capitals, so case must not matter. 'q' fits no caption and gives 0.
    for (const Case& c :
         {Case{'f', win::MAKELRESULT(0, win::MNC_EXECUTE)}, Case{'h', win::MAKELRESULT(1, win::MNC_EXECUTE)},
          Case{'w', win::MAKELRESULT(2, win::MNC_EXECUTE)}, Case{'q', 0}}) {
        SCOPED_TRACE(static_cast<char>(c.letter));
        EXPECT_EQ(
            win::SendMessage(form->Handle(), win::WM_MENUCHAR, c.letter, reinterpret_cast<win::LPARAM>(bar)),
            c.want);
    }
}

TEST_F(MenuTest, ShortcutsRunTheirItems) {
    pad->SetFocus();
    Process();
    win::presenter::Key(win::VK_CONTROL, true);
    Key('O');
    win::presenter::Key(win::VK_CONTROL, false);
    Process();
    // The shortcut clicks the parent File before Open, as opening the drop-down by mouse would, so
    // a handler on File can update its items first.
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"File", "Open"}));
    // With Open disabled the same keys must log nothing at all, not even the click on its parent
    // File.
    openItem->SetEnabled(false);
    clicks.log.clear();
    win::presenter::Key(win::VK_CONTROL, true);
    Key('O');
    win::presenter::Key(win::VK_CONTROL, false);
    Process();
    EXPECT_TRUE(clicks.log.empty());
}

TEST_F(MenuTest, RightClickShowsThePopupMenuOfTheControl) {
    struct Case {
        const char* what;
        bool graphic;
    };
    for (const Case& c : {Case{"windowed", false}, Case{"graphic", true}}) {
        SCOPED_TRACE(c.what);
        clicks.log.clear();
        TControl* target = pad;
        TPlainSpot* spot = nullptr;
        // The graphic control lies at x 250 to 310, clear of the pad at 10 to 210, so the click
        // cannot fall on the wrong one. Both share one popup menu.
        if (c.graphic) {
            spot = new TPlainSpot(form.get());
            spot->SetParent(form.get());
            spot->SetBounds(250, 10, 60, 60);
            spot->SetPopupMenu(popup);
            target = spot;
        }
        Script script;
        script.Then([&] { ClickAt(Center(PopupItem(popup->Handle(), 1))); });
        win::POINT p = target->ClientToScreen(win::POINT{20, 20});
        ClickAt(p, MouseButton::Right);
        Process();
        EXPECT_FALSE(script.overran);
        EXPECT_EQ(clicks.log, (std::vector<std::string>{"Paste"}));
        // The menu reports the control that was clicked, also when that control has no window and
        // the click came in through the form.
        EXPECT_EQ(popup->PopupComponent(), target);
        // Removes the second round's control from the form; in the first round the pointer is null
        // and this does nothing.
        delete spot;
    }
    // AutoPopup off: no menu.
    popup->SetAutoPopup(false);
    clicks.log.clear();
    {
        Script script;
        ClickAt(pad->ClientToScreen(win::POINT{20, 20}), MouseButton::Right);
        Process();
        EXPECT_FALSE(script.overran);
    }
    EXPECT_TRUE(clicks.log.empty());
}

TEST_F(MenuTest, PopupKeyboardAndSubMenus) {
    auto* more = AddItem(popup->Items(), "&More", "More");
    AddItem(more, "&Deep", "Deep");
    Script script;
    // Up wraps to "More", Right opens it, Enter chooses "Deep".
    script.Then([] { Key(win::VK_UP); });
    script.Then([] { Key(win::VK_RIGHT); });
    script.Then([] { Key(win::VK_RETURN); });
    // The steps above are queued first because Popup() starts tracking the menu, and the keys have
    // to arrive during that time.
    pad->SetFocus();
    Process();
    popup->Popup(300, 300);
    Process();
    EXPECT_FALSE(script.overran);
    // Opening a sub-menu clicks the item that carries it, so "More" is logged before the chosen
    // "Deep".
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"More", "Deep"}));
}

TEST_F(MenuTest, CheckedRadioAndDisabledItemStates) {
    auto* a = AddItem(popup->Items(), "A", "A");
    auto* b = AddItem(popup->Items(), "B", "B");
    a->SetRadioItem(true);
    b->SetRadioItem(true);
    // Both radio items belong to the same group, so checking B takes the check from A. In the
    // popup A is position 2 and B position 3, after Copy and Paste.
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    pasteItem->SetEnabled(false);
    copyItem->SetDefault(true);
    win::HMENU h = popup->Handle();
    // Only the two bits of interest are kept. A stays a radio item although its check is gone,
    // while B below has both bits.
    EXPECT_EQ(win::GetMenuState(h, 2, win::MF_BYPOSITION) & (win::MF_CHECKED | win::MF_RADIOCHECK),
              win::MF_RADIOCHECK);
    EXPECT_EQ(win::GetMenuState(h, 3, win::MF_BYPOSITION) & (win::MF_CHECKED | win::MF_RADIOCHECK),
              win::MF_CHECKED | win::MF_RADIOCHECK);
    EXPECT_TRUE(win::GetMenuState(h, 1, win::MF_BYPOSITION) & win::MF_GRAYED);
    EXPECT_TRUE(win::GetMenuState(h, 0, win::MF_BYPOSITION) & win::MF_DEFAULT);
    // Positions 0 to 3 exist; asking for 4 returns -1, which is 0xFFFFFFFF as an unsigned number.
    EXPECT_EQ(win::GetMenuState(h, 4, win::MF_BYPOSITION), 0xFFFFFFFFu);
    // A disabled item cannot be chosen.
    Script script;
    // The click on the disabled Paste must leave the menu open without running anything, so a
    // second step is needed to close it with Escape.
    script.Then([&] { ClickAt(Center(PopupItem(popup->Handle(), 1))); });
    script.Then([] { Key(win::VK_ESCAPE); });
    popup->Popup(300, 300);
    Process();
    EXPECT_TRUE(clicks.log.empty());
    // The text puts Shift before Ctrl, parsing ignores case, and in a caption "&&" stands for one
    // real ampersand while a single "&" is dropped.
    EXPECT_EQ(ShortCutToText(ShortCut(win::VK_DELETE, ssShift | ssCtrl)), "Shift+Ctrl+Del");
    EXPECT_EQ(TextToShortCut("ctrl+f5"), ShortCut(win::VK_F5, ssCtrl));
    EXPECT_EQ(StripHotkey("&Save && E&xit"), "Save & Exit");
}

// The hot key of a caption is the code point after its single "&", lower-cased; a byte there that
// starts no well-formed character is U+FFFD, never a value made of its bits.
TEST(MenuHotkey, IsTheLowerCasedCharacterAfterTheMark) {
    // A doubled mark is a literal ampersand, so "&&Save" has no hot key and "a&&b&c" finds 'c'
    // after the pair. A mark at the end has nothing to point to and gives 0. The byte cases are a
    // lead byte alone, a three-byte character cut short, and a continuation byte without a lead.
    const struct {
        const char* caption;
        unsigned hotkey;
    } cases[] = {
        {"&Save", 's'},    {"Sa&ve", 'v'},         {"&&Save", 0},      {"Tail&", 0},
        {"", 0},           {"&Файл", U'ф'},        {"&Ёлка", U'ё'},    {"&Élan", U'é'},
        {"&\xD0", 0xFFFD}, {"&\xE2\x82x", 0xFFFD}, {"&\x80x", 0xFFFD}, {"a&&b&c", 'c'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(GetHotkey(c.caption), c.hotkey);
    }
    // Both sides are compared without regard to case, for Cyrillic and accented letters as well as
    // ASCII. Only the marked character counts: "Sa&ve" answers to 'v', not to its first letter.
    EXPECT_TRUE(IsAccel('S', "&Save"));
    EXPECT_TRUE(IsAccel(U'Ф', "&файл"));
    EXPECT_TRUE(IsAccel(U'Ё', "&ёлка"));
    EXPECT_TRUE(IsAccel(U'É', "&élan"));
    EXPECT_FALSE(IsAccel('S', "Sa&ve"));
    // The byte 0xC3 has 3 in its low five bits, so a decoder that kept those bits of a broken
    // character would take Ctrl+C for this item's hot key.
    EXPECT_FALSE(IsAccel(3, "&\xC3"));  // Ctrl+C's character is no hot key
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheirEvents) {
    struct Draw : TObject {
        int measured = 0;
        int drawn = 0;
        bool selectedSeen = false;
        // Overwrites both proposed sizes. The canvas must already have a device context here,
        // since a real handler would measure its text with it.
        void Measure(TObject*, TCanvas* c, int& w, int& h) {
            ++measured;
            EXPECT_NE(c->HandleAllocated(), nullptr);
            w = 150;
            h = 33;
        }
        void Paint(TObject*, TCanvas* c, win::RECT r, bool selected) {
            ++drawn;
            if (selected) selectedSeen = true;
            c->Brush()->SetColor(clRed);
            c->FillRect(r);
        }
    } d;
    copyItem->OnMeasureItem = TMenuMeasureItemEvent(&d, &Draw::Measure);
    copyItem->OnDrawItem = TMenuDrawItemEvent(&d, &Draw::Paint);
    Script script;
    int height = 0;
    // The rectangle is read while the menu is up, and the mouse is then moved onto the item so
    // that it is drawn as selected. Escape waits for a step of its own, which leaves the menu time
    // to repaint in between.
    script.Then([&] {
        win::RECT r = PopupItem(popup->Handle(), 0);
        height = r.bottom - r.top;
        win::presenter::MouseMove(Center(r));
    });
    script.Then([] { Key(win::VK_ESCAPE); });
    popup->Popup(300, 300);
    Process();
    EXPECT_EQ(d.measured, 1);
    EXPECT_EQ(height, 33);
    // One showing measures the item once, but how often it is painted is left open, so only a
    // lower bound is checked.
    EXPECT_GE(d.drawn, 1);
    EXPECT_TRUE(d.selectedSeen);
}

TEST_F(MenuTest, ABreakStartsANewColumnAndAClickThereRunsTheItem) {
    auto* cutItem = AddItem(popup->Items(), "Cu&t", "Cut");
    AddItem(popup->Items(), "&Delete", "Delete");
    // The break belongs to the item that starts the new column, so Copy and Paste stay in the
    // first one and Cut and Delete form the second.
    cutItem->SetBreak(mbBarBreak);
    Script script;
    // Filled in by the step while the menu is on the screen and compared after it has closed.
    win::RECT copy{}, paste{}, cut{}, del{};
    script.Then([&] {
        copy = PopupItem(popup->Handle(), 0);
        paste = PopupItem(popup->Handle(), 1);
        cut = PopupItem(popup->Handle(), 2);
        del = PopupItem(popup->Handle(), 3);
        ClickAt(Center(del));
    });
    popup->Popup(300, 300);
    Process();
    EXPECT_FALSE(script.overran);
    // First column: Copy over Paste; the second starts at the top again, right of the first.
    EXPECT_EQ(paste.top, copy.bottom);
    EXPECT_EQ(cut.top, copy.top);
    // Strictly greater, not equal: the columns do not touch, since this kind of break puts a
    // dividing bar between them.
    EXPECT_GT(cut.left, copy.right);
    EXPECT_EQ(del.top, cut.bottom);
    EXPECT_EQ(del.left, cut.left);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Delete"}));
}

TEST_F(MenuTest, AdvancedDrawingGetsTheItemState) {
    struct Draw : TObject {
        // One entry for each paint of the item, in order, so the last one shows the state after
        // the mouse reached it.
        std::vector<TOwnerDrawState> states;
        void Paint(TObject*, TCanvas* c, win::RECT r, TOwnerDrawState state) {
            states.push_back(state);
            c->Brush()->SetColor(clRed);
            c->FillRect(r);
        }
    } d;
    pasteItem->SetChecked(true);
    pasteItem->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(&d, &Draw::Paint);
    Script script;
    script.Then([&] { win::presenter::MouseMove(Center(PopupItem(popup->Handle(), 1))); });
    script.Then([] { Key(win::VK_ESCAPE); });
    popup->Popup(300, 300);
    Process();
    // Guards the call of back() below, which must not be made on an empty list.
    ASSERT_FALSE(d.states.empty());
    // The check mark has to be reported in each paint, whereas the selection is asked for only in
    // the last, after the mouse moved onto the item.
    for (TOwnerDrawState st : d.states) EXPECT_TRUE(st & odChecked);
    EXPECT_TRUE(d.states.back() & odSelected);
}

}  // namespace
}  // namespace qorvel::test
