// A skinned popup menu opened on the window system: its window shows the diagnostic skin's menu
// face and frame, gets its rounded-corner region, and keyboard navigation runs the chosen command.
// A described skin manager's extra-line event answers for a popup menu it paints.
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "platform/gdi/gdi.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "skin/graphics/blending.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/library_state_test.h"
#include "tests/support/idle_script.h"

namespace qorvel::test {
namespace {

using namespace fw;

void Key(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
}

class TPad : public TCustomControl {
    FW_CLASS(TPad, TCustomControl)
public:
    explicit TPad(TComponent* owner) : TCustomControl(owner) {}
};

class SkinnedPopup : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        skin::CoreState().IsNT = true;
        skin::CoreState().OSVersionInfo.dwMajorVersion = 6;
        sm = diag::LoadDiagnostic();
        sm->MenuSupport()->IcoLineSkin = "ICOLINE";
        font.SetName("DejaVu Sans");
        font.SetHeight(-13);
        skin::FormsState().CustomMenuFont = &font;
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
        popup = new TPopupMenu(form.get());
        for (const char* c : {"&Copy", "&Paste", "-", "&Delete"}) {
            auto* i = new TMenuItem(form.get());
            i->SetCaption(c);
            i->SetName(StripHotkey(c) == "-" ? std::string("Line") : StripHotkey(c));
            i->OnClick = TNotifyEvent(&clicks, &Clicks::Click);
            popup->Items()->Add(i);
        }
        popup->Items()->Items(1)->SetEnabled(false);
        sm->SkinableMenus()->HookPopupMenu(popup, true);
        form->Show();
        Process();
    }
    void TearDown() override {
        form.reset();
        skin::ResetLibraryState();
        sm.reset();
        SkinLibraryTest::TearDown();
    }
    struct Clicks : TObject {
        std::vector<std::string> log;
        void Click(TObject* s) { log.push_back(static_cast<TComponent*>(s)->Name()); }
    } clicks;
    std::unique_ptr<skin::TsSkinManager> sm;
    TFont font;
    std::unique_ptr<TForm> form;
    TPopupMenu* popup = nullptr;
};

TEST_F(SkinnedPopup, WindowShowsTheSkinAndGetsItsRegion) {
    Script script;
    win::HWND wnd = nullptr;
    win::COLORREF face = 0, frame = 0, corner = 0;
    bool cornerCut = false, insideKept = false;
    int lineHeight = 0;
    win::COLORREF lineCode = 0;
    win::RECT wr{};
    win::SIZE bg{0, 0};
    win::HWND bgWnd = nullptr;
    script.Then([&] {
        wnd = win::FindWindow(win::kPopupMenuClass, nullptr);
        if (!wnd) return;
        win::GetWindowRect(wnd, &wr);
        win::RECT item{};
        win::GetMenuItemRect(nullptr, popup->Handle(), 0, &item);
        // The first item's face, right of its glyph column and below the item's top edge.
        face = WindowPixel(wnd, item.left - wr.left + diag::WL + 1, item.top - wr.top + diag::WT + 1);
        frame = WindowPixel(wnd, 1, 1);
        win::RECT line{};
        win::GetMenuItemRect(nullptr, popup->Handle(), 2, &line);
        lineHeight = line.bottom - line.top;
        lineCode = WindowPixel(wnd, line.right - wr.left - 12, line.top - wr.top);
        corner = WindowPixel(wnd, 0, 0);
        win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
        if (win::GetWindowRgn(wnd, rgn) != 0) {
            cornerCut = !win::PtInRegion(rgn, 0, 0);
            insideKept = win::PtInRegion(rgn, 1, 1) != 0;
        }
        win::DeleteObject(rgn);
        const skin::TmvMenuInfo info =
            sm->SkinableMenus()->GetMenuInfo(popup->Items()->Items(0), 0, 0, nullptr);
        if (info.BgBitmap) bg = win::SIZE{info.BgBitmap->Width(), info.BgBitmap->Height()};
        bgWnd = info.MenuWnd;
        Key(win::VK_ESCAPE);
    });
    popup->Popup(300, 300);
    Process();
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(face, diag::CodeColor(9, 0, diag::C, diag::BordersMask));
    EXPECT_EQ(frame, diag::CodeColor(8, 0, diag::TL, diag::BordersMask));
    // The line is the painter's too: two pixels high, in DIVIDERV's frame.
    EXPECT_EQ(lineHeight, 2);
    EXPECT_EQ(win::GetRValue(lineCode), 15);
    EXPECT_TRUE(cornerCut);
    EXPECT_TRUE(insideKept);
    // The background was made for the window's whole rectangle and went with the window.
    EXPECT_EQ(bg.cx, wr.right - wr.left);
    EXPECT_EQ(bg.cy, wr.bottom - wr.top);
    EXPECT_EQ(bgWnd, wnd);
    EXPECT_EQ(sm->SkinableMenus()->GetMenuInfo(popup->Items()->Items(0), 0, 0, nullptr).BgBitmap, nullptr);
    EXPECT_TRUE(skin::FormsState().MenuInfoArray.empty());
}

TEST_F(SkinnedPopup, KeyboardRunsTheChosenCommand) {
    Script script;
    // Down to "Copy", to the disabled "Paste", over the line to "Delete"; Enter chooses it.
    script.Then([] { Key(win::VK_DOWN); });
    script.Then([] { Key(win::VK_DOWN); });
    script.Then([] { Key(win::VK_DOWN); });
    win::COLORREF selectedFace = 0;
    script.Then([&] {
        // The selected item is painted in MENUITEM's hot state.
        win::HWND wnd = win::FindWindow(win::kPopupMenuClass, nullptr);
        win::RECT wr{}, item{};
        win::GetWindowRect(wnd, &wr);
        win::GetMenuItemRect(nullptr, popup->Handle(), 3, &item);
        selectedFace = WindowPixel(wnd, item.left - wr.left + diag::WL + 1, item.top - wr.top + diag::WT + 1);
        Key(win::VK_RETURN);
    });
    auto* pad = new TPad(form.get());
    pad->SetParent(form.get());
    pad->SetBounds(10, 10, 200, 100);
    pad->SetTabStop(true);
    pad->SetFocus();
    Process();
    popup->Popup(300, 300);
    Process();
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(clicks.log, (std::vector<std::string>{"Delete"}));
    EXPECT_EQ(selectedFace, diag::CodeColor(9, 1, diag::C, diag::BordersMask));
}

TEST_F(SkinnedPopup, BorderRequestForAnItemFreedMeanwhileTouchesNothing) {
    // Painted where no popup window is found: the application window is asked, once, to give the
    // popup its region later.
    TMenuItem* item = popup->Items()->Items(3);
    std::unique_ptr<TBitmap> off(skin::CreateBmp32(120, 20));
    sm->SkinableMenus()->sAdvancedDrawItem(item, off->Canvas(), win::RECT{0, 0, 120, 20}, 0);
    sm->SkinableMenus()->sAdvancedDrawItem(item, off->Canvas(), win::RECT{0, 0, 120, 20}, 0);
    win::HWND app = Application->Handle();
    win::MSG msg{};
    ASSERT_TRUE(win::PeekMessage(&msg, app, 0xBCB3, 0xBCB4, win::PM_REMOVE));
    EXPECT_EQ(msg.lParam, reinterpret_cast<win::LPARAM>(item));
    EXPECT_FALSE(win::PeekMessage(&msg, app, 0xBCB3, 0xBCB4, win::PM_NOREMOVE));  // posted once
    // The item goes before the answer: the answer is consumed and leaves the freed item alone.
    delete item;
    TMessage m;
    m.Msg = msg.message;
    m.WParam = msg.wParam;
    m.LParam = msg.lParam;
    EXPECT_TRUE(sm->MainWindowHook(m));
}

TEST_F(SkinnedPopup, ChildIconOnlyForTheMaximizedActiveChildOfTheMdiForm) {
    auto* main = new TForm(Application);
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(40, 40, 640, 480);
    Application->SetMainForm(main);
    main->Show();
    auto* provider = new skin::TsSkinProvider(main);
    EXPECT_FALSE(skin::ChildIconPresent());  // no MDI provider known
    skin::FormsState().MDISkinProvider = provider;
    EXPECT_FALSE(skin::ChildIconPresent());  // no child
    auto* child = new TForm(Application);
    child->SetFormStyle(fsMDIChild);
    child->Show();
    Process();
    ASSERT_EQ(main->ActiveMDIChild(), child);
    EXPECT_FALSE(skin::ChildIconPresent());  // not maximized
    child->SetWindowState(wsMaximized);
    EXPECT_TRUE(skin::ChildIconPresent());
    child->SetBorderIcons(0);
    EXPECT_FALSE(skin::ChildIconPresent());  // no system menu, no icon in the line
    skin::FormsState().MDISkinProvider = nullptr;
    delete child;
    Application->SetMainForm(nullptr);
    delete main;
}

// A form that answers its skin manager's question for the extra line of popup menus.
class ExtraLineForm : public TForm {
    FW_CLASS(ExtraLineForm, TForm)
public:
    explicit ExtraLineForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::string> askedFor;  // the first item of each menu asked about
    void MenuExtraLine(TMenuItem* first, std::string& section, std::string& caption, TBitmap*&,
                       bool& visible) {
        askedFor.push_back(first != nullptr ? first->Name() : std::string());
        section = "EXTRALINE";
        caption = "&Tanks";
        visible = true;
    }
    static void Publish(TPublisher<ExtraLineForm>& p) {
        p.Method("MenuExtraLine", &ExtraLineForm::MenuExtraLine);
    }
};

std::string ExtraLineDescription() {
    return std::string(R"(object ExtraMain: ExtraLineForm
  Left = 100
  Top = 100
  Width = 400
  Height = 300
  Caption = 'Extra line'
  object Skins: TsSkinManager
    MenuSupport.UseExtraLine = True
    SkinDirectory = ')") +
           QORVEL_SOURCE_DIR + R"(/resources/skins'
    SkinName = 'Diagnostic'
    OnGetMenuExtraLineData = MenuExtraLine
  end
  object Popup1: TPopupMenu
    object CopyItem: TMenuItem
      Caption = '&Copy'
    end
    object PasteItem: TMenuItem
      Caption = '&Paste'
    end
  end
end
)";
}

using DescribedExtraLine = SkinLibraryTest;

// A form description whose skin manager names a form method for the extra line reads, writes out
// as it was read, and the method answers when the menu painter opens a popup menu.
TEST_F(DescribedExtraLine, ManagersExtraLineEventReadsBackAndReachesTheMenuPainter) {
    RegisterVisualClasses();
    RegisterClasses<ExtraLineForm>();
    skin::CoreState().IsNT = true;
    const std::string text = ExtraLineDescription();
    auto form = std::make_unique<ExtraLineForm>(nullptr);
    ReadComponentFromText(form.get(), text, "extra_line.form");
    auto* sm = dynamic_cast<skin::TsSkinManager*>(form->FindComponent("Skins"));
    ASSERT_NE(sm, nullptr);
    ASSERT_TRUE(sm->SkinGlobals()->SkinActive);
    EXPECT_TRUE(static_cast<bool>(sm->OnGetMenuExtraLineData));
    const std::string written = WriteComponentToText(form.get());
    EXPECT_NE(written.find("OnGetMenuExtraLineData = MenuExtraLine"), std::string::npos) << written;

    auto* popup = dynamic_cast<TPopupMenu*>(form->FindComponent("Popup1"));
    ASSERT_NE(popup, nullptr);
    sm->SkinableMenus()->HookPopupMenu(popup, true);
    form->Show();
    Process();
    Script script;
    win::HWND wnd = nullptr;
    bool band = false;
    script.Then([&] {
        wnd = win::FindWindow(win::kPopupMenuClass, nullptr);
        band = sm->SkinableMenus()->GetMenuInfo(popup->Items()->Items(0), 0, 0, nullptr).ShowsExtraLine;
        Key(win::VK_ESCAPE);
    });
    popup->Popup(300, 300);
    Process();
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(script.overran);
    ASSERT_FALSE(form->askedFor.empty());
    EXPECT_EQ(form->askedFor.front(), "CopyItem");
    EXPECT_TRUE(band);
    EXPECT_EQ(skin::FormsState().ExtraLineCaption, "Tanks");

    // Read again (its manager the default one, as the first was), it writes the same text.
    form.reset();
    ExtraLineForm again(nullptr);
    ReadComponentFromText(&again, written, "again.form");
    EXPECT_EQ(WriteComponentToText(&again), written);
}

}  // namespace
}  // namespace qorvel::test
