// System dialogs skinned by the window-creation hook: a message box of the framework shown while a
// skin is active gets a dialog handler and one handler per child window, paints its frame, caption,
// title buttons and client from the skin, answers its title buttons and system menu, and leaves
// nothing behind when it closes.
#include <gtest/gtest.h>

#include "framework/rtl/thread.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/dialog.h"
#include "platform/controls/toolbar.h"
#include "platform/win/presenter.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/effects.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/forms/forms_state.h"
#include "skin/windows/btn_wnd.h"
#include "skin/windows/check_wnd.h"
#include "skin/windows/dialog_anim.h"
#include "skin/windows/dialog_wnd.h"
#include "skin/windows/dials.h"
#include "skin/windows/dlg_system_menu.h"
#include "skin/windows/edit_wnd.h"
#include "skin/windows/panel_wnd.h"
#include "skin/windows/skin_hook.h"
#include "skin/windows/static_wnd.h"
#include "skin/windows/windows_state.h"
#include "tests/skin/windows/window_skin_fixture.h"
#include "tests/support/pump.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Sections and keys of the diagnostic skin (resources/skins/README.md).
constexpr int kDialog = 7, kFormTitle = 3, kCaption = 4;
constexpr int kSIconClose = 38;
constexpr int kGlyphPiece = 10, kLeftEdge = 4, kCentre = 5;

class DialogSkinTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        ASSERT_NE(HookCallback, nullptr);
        ASSERT_NE(mvSupportedList, nullptr);
        win::RegisterStandardControls();
        win::EnsureDialogClass();
        manager->SetAllowGlowing(false);
    }
    void TearDown() override {
        for (win::HWND h : dialogs) win::DestroyWindow(h);
        dialogs.clear();
        WindowSkinTest::TearDown();
    }
    static int Providers() {
        int n = 0;
        for (int i = 0; i < mvSupportedList->Count(); ++i) n += mvSupportedList->Items(i) != nullptr;
        return n;
    }
    // Destroys a window of the thread: the hook then drops the providers of dialogs that are gone.
    static void DestroySomeWindow() {
        win::HWND h = win::CreateWindowEx(0, kClass, "", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr);
        win::DestroyWindow(h);
    }
    // A visible dialog of the system class made by hand (optionally with a tool bar inside).
    win::HWND HandMadeDialog(int x, bool withToolBar) {
        win::HWND d =
            win::CreateWindowEx(win::WS_EX_DLGMODALFRAME, win::kDialogClass, "Hand-made",
                                win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME, x, 40,
                                220, 140, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(d, nullptr);
        if (withToolBar) {
            win::InitCommonControls();
            win::CreateWindowEx(0, win::TOOLBARCLASSNAME, "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 200, 26,
                                d, nullptr, nullptr, nullptr);
        }
        win::ShowWindow(d, win::SW_SHOW);
        win::SetActiveWindow(d);
        Pump();
        dialogs.push_back(d);
        return d;
    }
    // The screen point of a window point.
    static win::POINT Screen(win::HWND h, win::POINT p) {
        win::RECT r{};
        win::GetWindowRect(h, &r);
        return {r.left + p.x, r.top + p.y};
    }
    static win::POINT Centre(const win::RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    std::vector<win::HWND> dialogs;
};

// The road of a message box: the hook gives it a provider, the provider a dialog handler and a
// handler per child; every handler goes once the box is closed and the next window goes.
TEST_F(DialogSkinTest, MessageBoxGetsHandlersFromTheActiveSkin) {
    struct Case {
        const char* skin;
        fw::TMsgDlgType type;
        int children;  // icon, text and one button per answer
    };
    for (const Case& c : {Case{"Diagnostic", fw::mtInformation, 4}, Case{"Daylight", fw::mtConfirmation, 4},
                          Case{"Daylight", fw::mtCustom, 3}}) {
        SCOPED_TRACE(std::string(c.skin) + " " + std::to_string(c.type));
        if (std::string(c.skin) != "Diagnostic") {
            manager.reset();
            manager = diag::LoadDiagnostic(c.skin);
            ASSERT_TRUE(manager->Active());
            ASSERT_NE(HookCallback, nullptr);
        }
        // The program's own window owns the box.
        auto* owner = new fw::TForm(fw::Application);
        owner->SetBounds(50, 50, 400, 300);
        fw::Application->SetMainForm(owner);
        owner->Show();
        Pump();
        bool seen = false;
        onBox = [&](win::HWND box) {
            seen = true;
            EXPECT_EQ(win::GetParent(box), owner->Handle());  // owned, yet skinned as a top-level dialog
            TmvProvider* p = FindFormInList(box);
            ASSERT_NE(p, nullptr);
            ASSERT_NE(p->DlgWnd, nullptr);
            EXPECT_EQ(p->DlgWnd->WndHandle, box);
            EXPECT_EQ(p->DlgWnd->Provider, p);
            EXPECT_TRUE(GetBoolMsg(box, SKC_ISSKINNED));
            ASSERT_NE(p->SkinnedCtrls, nullptr);
            EXPECT_EQ(p->SkinnedCtrls->Count(), c.children);
            for (win::HWND child = win::GetWindow(box, win::GW_CHILD); child != nullptr;
                 child = win::GetWindow(child, win::GW_HWNDNEXT)) {
                TmvMainWnd* h = p->FindCtrlInList(child);
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->InDialog);
                char cls[32] = {};
                win::GetClassNameA(child, cls, sizeof cls);
                if (std::string(cls) == "Button") {
                    EXPECT_TRUE(h->Is<TmvBtnWnd>());
                } else {
                    EXPECT_TRUE(h->Is<TmvStaticWnd>());
                }
            }
            // The system draws no buttons of its own while the skin does.
            EXPECT_EQ(win::GetWindowLong(box, win::GWL_STYLE) & win::WS_SYSMENU, 0);
            win::EndDialog(box, win::IDNO);
        };
        fw::MessageDlg("Skinned?", c.type, fw::mbYesNo);
        EXPECT_TRUE(seen);
        delete owner;
        fw::Application->SetMainForm(nullptr);
        EXPECT_EQ(Providers(), 0);
        EXPECT_EQ(FormsState().mvDlgMode, false);
    }
}

TEST_F(DialogSkinTest, PixelsOfTheBoxNameTheirSections) {
    onBox = [&](win::HWND box) {
        TmvProvider* p = FindFormInList(box);
        ASSERT_NE(p, nullptr);
        TmvDialogWnd* d = p->DlgWnd;
        EXPECT_EQ(d->BorderStyle, mvbsDialog);
        win::RECT wr{};
        win::GetWindowRect(box, &wr);
        const int frame = win::GetSystemMetrics(win::SM_CXDLGFRAME);
        const int caption = win::GetSystemMetrics(win::SM_CYCAPTION);
        // The frame: the dialog's left edge, active.
        EXPECT_EQ(At(box, 0, (wr.bottom - wr.top) / 2), Diag(kDialog, 1, kLeftEdge, 1));
        // The caption strip, left of the close button and right of the title text: the title section.
        const win::RECT cb = d->CloseButton.BtnRect;
        EXPECT_EQ(At(box, cb.left - 2, frame + caption / 2).section, kFormTitle);
        // The title text stands on the caption section.
        EXPECT_EQ(At(box, frame + 6, frame + caption / 2).section, kCaption);
        // The close button: the small close glyph of GLOBALINFO, normal state; a dialog has no other.
        EXPECT_EQ(At(box, Centre(cb).x, Centre(cb).y), Diag(1, 0, kGlyphPiece, kSIconClose));
        EXPECT_EQ(d->MaxButton.BtnRect.right, 0);
        // The client background, the icon's square and the button.
        const win::POINT c = ClientPoint(box, 2, 2);
        EXPECT_EQ(Decode(ScreenPixel(c.x, c.y)), Diag(kDialog, 1, kCentre, 1));
        EXPECT_EQ(At(win::GetDlgItem(box, 0x14), 0, 0).section, kCheckBox);
        EXPECT_EQ(At(win::GetDlgItem(box, win::IDOK), 1, 10).section, kButton);
        // The corners of the frame are cut from the window's region.
        EXPECT_FALSE(d->CornerRects.empty());
        win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(win::GetWindowRgn(box, rgn), win::ERROR);
        EXPECT_FALSE(win::PtInRegion(rgn, 0, 0));
        EXPECT_TRUE(win::PtInRegion(rgn, (wr.right - wr.left) / 2, (wr.bottom - wr.top) / 2));
        win::DeleteObject(rgn);
        win::EndDialog(box, win::IDOK);
    };
    EXPECT_EQ(fw::MessageDlg("Which section painted me?", fw::mtInformation, fw::MsgDlgButton(fw::mbOK)),
              fw::mrOk);
}

// The close button follows the mouse: hot, pressed, and released it closes the box.
TEST_F(DialogSkinTest, CloseButtonAnswersTheMouse) {
    std::vector<DiagPixel> states;
    onBox = [&](win::HWND box) {
        TmvDialogWnd* d = FindFormInList(box)->DlgWnd;
        const win::POINT at = Centre(d->CloseButton.BtnRect);
        auto now = [&] { return At(box, at.x, at.y); };
        MoveMouse(Screen(box, {40, 8}));
        states.push_back(now());
        MoveMouse(Screen(box, at));
        states.push_back(now());
        MouseDown(Screen(box, at));
        states.push_back(now());
        EXPECT_TRUE(win::IsDialogRunning(box));
        MouseUp(Screen(box, at));
        EXPECT_FALSE(win::IsDialogRunning(box)) << "the close button did not close the box";
    };
    EXPECT_EQ(fw::MessageDlg("Close me", fw::mtWarning, fw::MsgDlgButton(fw::mbOK)), fw::mrOk);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], Diag(1, 0, kGlyphPiece, kSIconClose));
    EXPECT_EQ(states[1], Diag(1, 1, kGlyphPiece, kSIconClose));
    EXPECT_EQ(states[2], Diag(1, 2, kGlyphPiece, kSIconClose));
}

// Each dialog keeps its own pressed title button: another dialog's hot button going cold while the
// press is held does not cancel it, and the release still closes the box.
TEST_F(DialogSkinTest, AnotherDialogsHotButtonLeavesThePressAlone) {
    const win::HWND other = HandMadeDialog(500, false);
    TmvDialogWnd* otherWnd = FindFormInList(other)->DlgWnd;
    ASSERT_NE(otherWnd, nullptr);
    bool closed = false;
    onBox = [&](win::HWND box) {
        TmvDialogWnd* d = FindFormInList(box)->DlgWnd;
        const win::POINT at = Screen(box, Centre(d->CloseButton.BtnRect));
        MoveMouse(at);
        MouseDown(at);
        otherWnd->SetHotHT(win::HTCLOSE, true);
        otherWnd->SetHotHT(win::HTNOWHERE, true);
        MouseUp(at);
        closed = !win::IsDialogRunning(box);
        if (!closed) win::EndDialog(box, win::IDCANCEL);
    };
    fw::MessageDlg("Close me", fw::mtWarning, fw::MsgDlgButton(fw::mbOK));
    EXPECT_TRUE(closed) << "the other dialog's hot button cancelled the press";
}

// With glowing allowed, a hot title button fades in: its animation ticks every 12 ms.
TEST_F(DialogSkinTest, HotTitleButtonFadesWhenGlowingIsAllowed) {
    manager->SetAllowGlowing(true);
    if (!manager->GetAllowGlowing()) GTEST_SKIP() << "no layered windows";
    onBox = [&](win::HWND box) {
        TmvDialogWnd* d = FindFormInList(box)->DlgWnd;
        MoveMouse(Screen(box, Centre(d->CloseButton.BtnRect)));
        EXPECT_EQ(d->HotHitCode, win::HTCLOSE);
        auto* fade = dynamic_cast<TmvSBAnimation*>(d->CloseButton.FadeTimer.get());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->Interval(), 12u);
        EXPECT_EQ(fade->TargetState, 1);
        win::EndDialog(box, win::IDOK);
    };
    fw::MessageDlg("Glow", fw::mtWarning, fw::MsgDlgButton(fw::mbOK));
    DestroySomeWindow();
    EXPECT_EQ(Providers(), 0);
}

// The skinned system menu: a plain modal dialog offers Move and Close; a right click on the caption
// opens it and its Close item closes the box.
TEST_F(DialogSkinTest, SystemMenuOpensOnTheCaptionAndCloses) {
    onBox = [&](win::HWND box) {
        TmvDialogWnd* d = FindFormInList(box)->DlgWnd;
        TmvSystemMenu* menu = d->SystemMenu.get();
        ASSERT_NE(menu, nullptr);
        menu->UpdateItems();
        struct Row {
            fw::TMenuItem* item;
            bool visible;
        };
        for (const Row& r :
             {Row{menu->ItemRestore, false}, Row{menu->ItemMove, true}, Row{menu->ItemSize, false},
              Row{menu->ItemMinimize, false}, Row{menu->ItemMaximize, false}, Row{menu->ItemClose, true}}) {
            SCOPED_TRACE(r.item->Name());
            EXPECT_EQ(r.item->Visible(), r.visible);
        }
        EXPECT_TRUE(menu->ItemMove->Enabled());
        spy->Watch(box);
        // A right click on the caption; the menu then takes the keys: the last item, chosen.
        const win::POINT caption = Screen(box, {60, win::GetSystemMetrics(win::SM_CYCAPTION) / 2 + 2});
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Right, true, caption);
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Right, false, caption);
        win::presenter::Key(win::VK_UP, true);
        win::presenter::Key(win::VK_UP, false);
        win::presenter::Key(win::VK_RETURN, true);
        win::presenter::Key(win::VK_RETURN, false);
    };
    EXPECT_EQ(fw::MessageDlg("Menu", fw::mtInformation, fw::MsgDlgButton(fw::mbOK)), fw::mrOk);
    bool closeSent = false;
    for (const auto& m : spy->Log())
        closeSent |= m.message == win::WM_SYSCOMMAND && (m.wParam & 0xFFF0) == win::SC_CLOSE;
    EXPECT_TRUE(closeSent) << "the menu's Close item did not reach the box";
}

// Once two skinned dialogs show, a plain one keeps the system's look; one with a tool bar (a file
// dialog) is still skinned when it becomes active.
TEST_F(DialogSkinTest, ThirdDialogIsSkinnedOnlyWithAToolBar) {
    win::HWND first = HandMadeDialog(20, false);
    win::HWND second = HandMadeDialog(260, false);
    ASSERT_NE(FindFormInList(first), nullptr);
    ASSERT_NE(FindFormInList(second), nullptr);
    EXPECT_EQ(VisibleDlgCount(), 2);
    bool seen = false;
    onBox = [&](win::HWND box) {
        seen = true;
        EXPECT_EQ(FindFormInList(box), nullptr);
        EXPECT_FALSE(GetBoolMsg(box, SKC_ISSKINNED));
        EXPECT_NE(win::GetWindowLong(box, win::GWL_STYLE) & win::WS_SYSMENU, 0);
        win::EndDialog(box, win::IDOK);
    };
    fw::MessageDlg("Third", fw::mtInformation, fw::MsgDlgButton(fw::mbOK));
    EXPECT_TRUE(seen);
    win::HWND withBar = HandMadeDialog(500, true);
    TmvProvider* p = FindFormInList(withBar);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->DlgWnd, nullptr);
    win::HWND bar = win::GetWindow(withBar, win::GW_CHILD);
    EXPECT_NE(p->FindCtrlInList(bar), nullptr);
    // With one of the two gone, a plain dialog is skinned again.
    win::DestroyWindow(second);
    dialogs.erase(std::find(dialogs.begin(), dialogs.end(), second));
    win::ShowWindow(withBar, win::SW_HIDE);
    win::HWND again = HandMadeDialog(260, false);
    EXPECT_NE(FindFormInList(again), nullptr);
}

// A dialog inside a dialog (a property page) is a child: it is skinned by its dialog's provider as
// a transparent panel, never as a dialog of its own.
TEST_F(DialogSkinTest, ChildDialogIsAPanelOfItsDialog) {
    win::HWND d = HandMadeDialog(20, false);
    win::HWND page = win::CreateWindowEx(0, win::kDialogClass, "", win::WS_CHILD | win::WS_VISIBLE, 4, 4, 100,
                                         60, d, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FindFormInList(page), nullptr);
    TmvProvider* p = FindFormInList(d);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->InitHwndControls(d));
    TmvMainWnd* h = p->FindCtrlInList(page);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Is<TmvTransPanelWnd>());
    EXPECT_FALSE(p->AddControl(nullptr));
    // The dialog's background brush is the skin's colour, one brush for every ask.
    const win::LRESULT brush = win::SendMessage(d, win::WM_CTLCOLORDLG, 0, 0);
    EXPECT_NE(brush, 0);
    EXPECT_EQ(win::SendMessage(d, win::WM_CTLCOLORDLG, 0, 0), brush);
    EXPECT_TRUE(p->AddControl(page));  // skinned already: skipped
    EXPECT_EQ(p->SkinnedCtrls->Count(), 1);
}

// Each child of a skinned dialog gets the handler its class and style call for.
TEST_F(DialogSkinTest, ChildHandlersFollowClassAndStyle) {
    win::HWND d = HandMadeDialog(20, false);
    TmvProvider* p = FindFormInList(d);
    ASSERT_NE(p, nullptr);
    enum Kind { None, Icon, Edge, Static, Check, Group, Button, Edit };
    struct Case {
        const char* cls;
        win::DWORD style;
        win::DWORD exStyle;
        Kind kind;
    };
    const Case cases[] = {
        {"Static", 0x0B, 0, Icon},                      // SS_SIMPLE: the bit test takes it for an icon
        {"Static", 0x07, 0, Icon},                      // SS_BLACKFRAME
        {"Static", 0x03, 0, Icon},                      // SS_ICON
        {"Static", 0x0E, win::WS_EX_STATICEDGE, Edge},  // SS_BITMAP with a static edge
        {"Static", 0x0D, 0, None},                      // SS_OWNERDRAW
        {"Static", 0x05, 0, None},                      // SS_GRAYRECT
        {"Static", 0x06, 0, None},                      // SS_WHITERECT
        {"Static", 0x00, 0, Static},                    // SS_LEFT
        {"Button", 0x0B, 0, Check},                     // BS_OWNERDRAW
        {"Button", 0x0A, 0, Check},                     // BS_PUSHBOX
        {"Button", 0x03, 0, Check},                     // BS_AUTOCHECKBOX
        {"Button", 0x00, 0, Button},                    // BS_PUSHBUTTON
        {"Button", 0x01, 0, Button},                    // BS_DEFPUSHBUTTON
        {"Button", 0x08, 0, Button},                    // BS_USERBUTTON
        {"Button", 0x07, 0, Group},                     // BS_GROUPBOX
        {"Edit", 0, 0, Edit},
        {"ScrollBar", 0x00, 0, None},  // a plain scroll bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " style " + std::to_string(c.style));
        win::HWND child =
            win::CreateWindowEx(c.exStyle, c.cls, "x", win::WS_CHILD | win::WS_VISIBLE | c.style, 4, 4, 60,
                                20, d, nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(p->AddControl(child));
        TmvMainWnd* h = p->FindCtrlInList(child);
        switch (c.kind) {
            case None:
                EXPECT_EQ(h, nullptr);
                break;
            case Icon:
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->Is<TmvIconWnd>());
                break;
            case Edge:
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->Is<TmvEdgeWnd>());
                break;
            case Static:
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->ClassName() == "TmvStaticWnd");
                break;
            case Check:
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->Is<TmvCheckBoxWnd>());
                break;
            case Group:
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->Is<TmvGroupBoxWnd>());
                break;
            case Button:
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->Is<TmvBtnWnd>());
                break;
            case Edit:
                ASSERT_NE(h, nullptr);
                EXPECT_TRUE(h->Is<TmvEditWnd>());
                EXPECT_TRUE(h->InDialog);
                EXPECT_FALSE(p->DlgWnd->ClientPaintOff);  // a dialog with an edit paints its client
                break;
        }
        EXPECT_FALSE(FormsState().mvDlgMode);
        win::DestroyWindow(child);
    }
    // A hidden edit is left until it shows.
    win::HWND hidden =
        win::CreateWindowEx(0, "Edit", "", win::WS_CHILD, 4, 4, 60, 20, d, nullptr, nullptr, nullptr);
    EXPECT_TRUE(p->InitHwndControls(d));
    EXPECT_EQ(p->FindCtrlInList(hidden), nullptr);
    win::ShowWindow(hidden, win::SW_SHOW);
    EXPECT_TRUE(p->InitHwndControls(d));
    EXPECT_NE(p->FindCtrlInList(hidden), nullptr);
}

// The positioning globals place the next skinned dialog; -1 leaves a coordinate where the system put
// it (never at -1).
TEST_F(DialogSkinTest, NextDialogIsPlacedByDlgLeftAndDlgTop) {
    struct Case {
        int left, top;
        int wantX, wantY;
    };
    for (const Case& c : {Case{100, -1, 100, 40}, Case{-1, -1, 30, 40}, Case{150, 120, 150, 120}}) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        WindowsState().DlgLeft = c.left;
        WindowsState().DlgTop = c.top;
        win::HWND d = win::CreateWindowEx(0, win::kDialogClass, "Placed", win::WS_POPUP | win::WS_CAPTION, 30,
                                          40, 200, 100, nullptr, nullptr, nullptr, nullptr);
        WindowsState().DlgLeft = WindowsState().DlgTop = -1;
        ASSERT_NE(FindFormInList(d), nullptr);
        win::RECT r{};
        win::GetWindowRect(d, &r);
        EXPECT_EQ(r.left, c.wantX);
        EXPECT_EQ(r.top, c.wantY);
        win::DestroyWindow(d);
    }
}

// A sizeable dialog with both boxes: close, maximize and minimize from right to left, a caption
// double-click maximizes and restores, and the menu follows.
TEST_F(DialogSkinTest, SizeableDialogMaximizesFromItsCaption) {
    win::HWND d = win::CreateWindowEx(0, win::kDialogClass, "Sizeable",
                                      win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME |
                                          win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX,
                                      60, 60, 300, 200, nullptr, nullptr, nullptr, nullptr);
    dialogs.push_back(d);
    win::ShowWindow(d, win::SW_SHOW);
    win::SetActiveWindow(d);
    Pump();
    TmvDialogWnd* h = FindFormInList(d)->DlgWnd;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->BorderStyle, mvbsSizeable);
    win::RedrawWindow(d, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
    Pump();
    EXPECT_LT(h->MaxButton.BtnRect.right, h->CloseButton.BtnRect.left + 1);
    EXPECT_LT(h->MinButton.BtnRect.right, h->MaxButton.BtnRect.left + 1);
    EXPECT_GT(h->MinButton.BtnRect.left, 0);
    h->SystemMenu->UpdateItems();
    for (fw::TMenuItem* item :
         {h->SystemMenu->ItemRestore, h->SystemMenu->ItemMove, h->SystemMenu->ItemSize,
          h->SystemMenu->ItemMinimize, h->SystemMenu->ItemMaximize, h->SystemMenu->ItemClose})
        EXPECT_TRUE(item->Visible()) << item->Name();
    EXPECT_FALSE(h->SystemMenu->ItemRestore->Enabled());

    const win::POINT caption = Screen(d, {80, win::GetSystemMetrics(win::SM_CYCAPTION) / 2 + 4});
    win::SendMessage(d, win::WM_NCLBUTTONDBLCLK, win::HTCAPTION,
                     win::MAKELPARAM(static_cast<win::WORD>(caption.x), static_cast<win::WORD>(caption.y)));
    Pump();
    EXPECT_TRUE(win::IsZoomed(d));
    EXPECT_TRUE(h->SystemMenu->ItemRestore->Enabled());
    EXPECT_FALSE(h->SystemMenu->ItemMove->Enabled());
    EXPECT_FALSE(h->SystemMenu->ItemMaximize->Enabled());
    const win::POINT again = Screen(d, {80, win::GetSystemMetrics(win::SM_CYCAPTION) / 2 + 4});
    win::SendMessage(d, win::WM_NCLBUTTONDBLCLK, win::HTCAPTION,
                     win::MAKELPARAM(static_cast<win::WORD>(again.x), static_cast<win::WORD>(again.y)));
    Pump();
    EXPECT_FALSE(win::IsZoomed(d));
}

// The dialog's children are printed into a device context at their places (the dialog animations
// build their image that way); hidden windows are walked but not printed.
TEST_F(DialogSkinTest, PrintHwndControlsPrintsVisibleChildrenAtTheirPlaces) {
    win::HWND d = HandMadeDialog(20, false);
    win::HWND shown = win::CreateWindowEx(0, "Button", "OK", win::WS_CHILD | win::WS_VISIBLE, 40, 30, 60, 24,
                                          d, nullptr, nullptr, nullptr);
    win::HWND hidden =
        win::CreateWindowEx(0, "Button", "No", win::WS_CHILD, 120, 30, 60, 24, d, nullptr, nullptr, nullptr);
    TmvProvider* p = FindFormInList(d);
    ASSERT_TRUE(p->InitHwndControls(d));
    auto bmp = std::make_unique<fw::TBitmap>();
    bmp->SetPixelFormat(fw::pf32bit);
    bmp->SetSize(220, 120);
    const win::HDC dc = bmp->Canvas()->Handle();
    win::RECT all{0, 0, 220, 120};
    win::HBRUSH black = win::CreateSolidBrush(0);
    win::FillRect(dc, &all, black);
    win::DeleteObject(black);
    spy->Watch(shown);
    spy->Watch(hidden);
    EXPECT_FALSE(TmvProvider::PrintHwndControls(d, dc));
    int printedShown = 0, printedHidden = 0;
    for (const auto& m : spy->Log()) {
        if (m.message != win::WM_PRINT) continue;
        printedShown += m.hwnd == shown;
        printedHidden += m.hwnd == hidden;
    }
    EXPECT_EQ(printedShown, 1);
    EXPECT_EQ(printedHidden, 0);
    // The button's skinned face stands at its place, the rest of the bitmap is untouched.
    EXPECT_EQ(Decode(bmp->Canvas()->Pixel(40 + 30, 30 + 12)).section, 16);
    EXPECT_EQ(bmp->Canvas()->Pixel(10, 10), 0u);
    EXPECT_EQ(bmp->Canvas()->Pixel(150, 40), 0u);
}

// Without an active skin a dialog keeps the system's look.
TEST_F(DialogSkinTest, NoActiveSkinLeavesTheDialogAlone) {
    TmvProvider provider(nullptr);
    win::HWND d = win::CreateWindowEx(0, kClass, "plain", win::WS_POPUP | win::WS_CAPTION, 0, 0, 100, 80,
                                      nullptr, nullptr, nullptr, nullptr);
    windows.push_back(d);
    manager->SetActive(false);
    EXPECT_TRUE(provider.InitSkin(d));
    EXPECT_EQ(provider.DlgWnd, nullptr);
    EXPECT_FALSE(GetBoolMsg(d, SKC_ISSKINNED));
}

// With the skin's dialog animations on, a box fades in from its skinned image (the children
// printed in) and fades out from it; the animation windows go when the animations end.
TEST_F(DialogSkinTest, ShowAndHideAnimationsLeaveNoWindowBehind) {
    manager->AnimEffects()->DialogShow->Active = true;
    manager->AnimEffects()->DialogShow->Time = 120;
    manager->AnimEffects()->DialogHide->Active = true;
    manager->AnimEffects()->DialogHide->Time = 120;
    auto visibleTopLevels = [] {
        int n = 0;
        for (const auto& v : win::presenter::VisibleTopLevels()) n += v.hwnd != nullptr;
        return n;
    };
    const int before = visibleTopLevels();
    bool seen = false;
    onBox = [&](win::HWND box) {
        seen = true;
        EXPECT_FALSE(CoreState().InAnimationProcess);
        EXPECT_EQ(visibleTopLevels(), before + 1) << "the show animation left its window";
        // The box itself shows its skinned client once the animation is over.
        const win::POINT c = ClientPoint(box, 2, 2);
        EXPECT_EQ(Decode(ScreenPixel(c.x, c.y)).section, kDialog);
        win::EndDialog(box, win::IDOK);
    };
    EXPECT_EQ(fw::MessageDlg("Animated", fw::mtInformation, fw::MsgDlgButton(fw::mbOK)), fw::mrOk);
    EXPECT_TRUE(seen);
    ASSERT_NE(mvHideTimer, nullptr) << "no hide animation ran";
    EXPECT_NE(mvHideTimer->HideWindow, nullptr);
    // Each step moves the test clock on by one animation step, then waits (briefly) for the timer's
    // worker to hand its tick over: the worker looks at the test clock on its own thread, and a
    // loop that only spun would leave it few turns on a slow machine (or under valgrind).
    EXPECT_TRUE(PumpUntil([&] { return mvHideTimer->HideWindow == nullptr; },
                          [&] {
                              clock.Advance(12);
                              fw::CheckSynchronize(5);
                          }));
    EXPECT_EQ(visibleTopLevels(), before) << "the hide animation left its window";
}

// With extended borders the dialog's frame is shown by a border window, which asks the dialog what
// it serves: the window, the skin state, the caption, the icon, the title buttons under the mouse
// (which turn hot on the dialog) and where the client hole lies.
TEST_F(DialogSkinTest, BorderWindowServesItsDialog) {
    manager->ShadowMargins = win::RECT{6, 4, 8, 10};
    win::HWND box = win::CreateWindowEx(win::WS_EX_DLGMODALFRAME | win::WS_EX_CONTEXTHELP, win::kDialogClass,
                                        "Bordered", win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU, 300,
                                        200, 260, 180, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    dialogs.push_back(box);
    win::ShowWindow(box, win::SW_SHOW);
    Pump();
    TmvProvider* provider = FindFormInList(box);
    ASSERT_NE(provider, nullptr);
    TmvDialogWnd* d = provider->DlgWnd;
    ASSERT_NE(d, nullptr);
    d->InitExBorders(true);
    ASSERT_NE(d->ExBorder, nullptr);
    TmvBorderForm* border = d->ExBorder.get();
    ASSERT_NE(border->BorderWindow, nullptr);
    EXPECT_EQ(border->OwnerProvider, nullptr);
    EXPECT_EQ(border->OwnerHandle(), box);
    EXPECT_EQ(border->OwnerSkinData, d->SkinData);
    EXPECT_EQ(border->SkinManager(), manager.get());
    EXPECT_EQ(border->CaptionHeight(true), d->CaptionHeight(true));
    d->SkinData->BackgroundStale = true;
    d->PaintAll();
    border->UpdateExBordersPos(false, 255);
    Pump();
    ASSERT_TRUE(d->VisibleClose());
    ASSERT_TRUE(d->VisibleHelp());

    win::RECT br{};
    win::GetWindowRect(border->BorderWindow->Handle(), &br);
    auto hitAt = [&](win::POINT p) {
        fw::TMessage m{};
        m.Msg = win::WM_NCHITTEST;
        m.LParam =
            win::MAKELPARAM(static_cast<win::WORD>(br.left + p.x), static_cast<win::WORD>(br.top + p.y));
        return border->Ex_WMNCHitTest(m);
    };
    const win::RECT icon = d->IconRect();
    const int captionY = (icon.top + icon.bottom) / 2;
    struct Row {
        const char* what;
        win::POINT at;  // border window coordinates
        int code;
        int hot;  // the dialog's hot element afterwards
    };
    const Row rows[] = {
        {"close button", Centre(d->CloseButton.BtnRect), win::HTCLOSE, win::HTCLOSE},
        {"help button", Centre(d->HelpButton.BtnRect), win::HTHELP, win::HTHELP},
        {"caption between icon and buttons",
         {(icon.right + d->HelpButton.BtnRect.left) / 2, captionY},
         win::HTCAPTION,
         -1},
        {"icon", Centre(icon), win::HTSYSMENU, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(hitAt(r.at), r.code);
        EXPECT_EQ(d->HotHitCode, r.hot);
    }

    // The region has a hole where the dialog's client lies, and keeps the caption above it.
    win::RECT cr{};
    win::GetClientRect(box, &cr);
    const int x = d->OffsetX() + cr.right / 2, y = d->OffsetY();
    win::HRGN rgn = border->MakeRgn(0, 0);
    EXPECT_FALSE(win::PtInRegion(rgn, x, y + cr.bottom / 2)) << "client centre";
    EXPECT_FALSE(win::PtInRegion(rgn, x, y)) << "client top";
    EXPECT_TRUE(win::PtInRegion(rgn, x, y - 1)) << "caption just above the client";
    win::DeleteObject(rgn);

    d->InitExBorders(false);
    EXPECT_EQ(d->ExBorder, nullptr);
}

}  // namespace
}  // namespace qorvel::test
