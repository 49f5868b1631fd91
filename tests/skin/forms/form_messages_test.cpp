// The messages a skinned form answers through its provider: snapping and the maximized placement,
// the redraw counter, the caption's mouse (title buttons, double clicks, the icon, the outline drag)
// and the system commands, and the skinned system menu (its tables, its generated items, the skin
// list).
#include "skin/forms/form_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/vcl/menus.h"
#include "platform/controls/menu.h"
#include "platform/gdi/surface_dc.h"
#include "platform/win/winuser.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/threaded_timer.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"
#include "tests/skin/core/skin_state_fixture.h"
#include "tests/skin/forms/forms_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

// A system menu that notes where it was dropped instead of running a menu loop.
class RecordingSysMenu : public TsSystemMenu {
public:
    using TsSystemMenu::TsSystemMenu;
    // Records the point and returns, so no menu loop starts inside the SendMessage call that
    // opened the menu, and the test can go on to its checks.
    void Popup(int x, int y) override { drops.push_back({x, y}); }
    // Drop points in call order. Nothing clears the list, so a test tells a new drop by the size
    // growing and reads it at the next index.
    std::vector<win::POINT> drops;
};

// SetUp readies the manager and its sections but makes no form: a test calls MakeSkinnedForm
// itself, with the border style and icons it needs. A test that builds its own form may skip that
// call, and f then stays null, which TearDown's delete accepts.
class FormMessagesTest : public SkinStateTest {
protected:
    void SetUp() override {
        SkinStateTest::SetUp();
        ASSERT_NE(manager->SkinGlobals(), nullptr);
        SetSections({Section("FORM", 0x00C0C0C0, 0, 10, 0, 2), Section("FORMTITLE", 0x00FF0000),
                     Section("CAPTION", 0x0000FF00)});
        manager->SkinGlobals()->SkinActive = true;
        // Skinned popups are part of the setup because a press on the caption icon opens the menu
        // at once when they are on, and the menu test counts on that drop.
        manager->SetSkinnedPopups(true);
    }
    void TearDown() override {
        // The outline drag is kept in shared forms state, not in the form, so a test that stops in
        // the middle of a drag would hand it on to the next test.
        FormsState().OutlineDrag = TOutlineDrag{};
        // The form goes before the base fixture's teardown, while the manager it was skinned with
        // is still in place.
        delete f;
        f = nullptr;
        SkinStateTest::TearDown();
    }
    // A shown, skinned form with a recording system menu and laid-out title buttons.
    void MakeSkinnedForm(fw::TFormBorderStyle style = fw::bsSizeable, fw::TBorderIcons icons = 0) {
        f = new fw::TForm(fw::Application);
        f->SetBorderStyle(style);
        // 0 means that the form keeps the icons it was made with, so this helper cannot be asked
        // for an empty icon set.
        if (icons != 0) f->SetBorderIcons(icons);
        // The tests' numbers rest on these bounds: the left edge is 100, the right edge 100 + 400
        // = 500, and a form flush with the right of a 1920 wide work area has its left at 1920 -
        // 400 = 1520.
        f->SetBounds(100, 120, 400, 300);
        f->HandleNeeded();
        p = new TsSkinProvider(f);
        // The manager travels as a pointer in lParam. The form must have its window by now, since
        // the skin arrives as a message to that window.
        win::SendMessage(f->Handle(), SM_MORVANTCMD, MakeSkinCommand(SKC_NEWSKIN),
                         reinterpret_cast<win::LPARAM>(manager));
        ASSERT_TRUE(p->SkinData()->Skinned(true));
        // The plain pointer is kept before the move and does not own the menu. A test that puts
        // another menu into p->SysMenu destroys this one, and must not use menu afterwards.
        auto m = std::make_unique<RecordingSysMenu>(p);
        menu = m.get();
        p->SysMenu = std::move(m);
        f->Show();
        Pump();
        frame = Metric(win::SM_CXFRAME);
        cap = Metric(win::SM_CYCAPTION);
        // The title buttons get fixed places in window coordinates, after the form was shown and
        // the queue run. They are 20 pixels wide and stand side by side, so x 320, 340, 360 and
        // 380 are the middles of help, minimize, maximize and close, and frame + cap / 2 is a y
        // inside them.
        const int top = frame + 2, bottom = frame + cap - 2;
        p->CloseButton.BtnRect = {370, top, 390, bottom};
        p->MaxButton.BtnRect = {350, top, 370, bottom};
        p->MinButton.BtnRect = {330, top, 350, bottom};
        p->HelpButton.BtnRect = {310, top, 330, bottom};
    }
    // The screen point of a form point (window coordinates).
    win::POINT Screen(int x, int y) const {
        // The window's place is read at every call, so a form point stays right after the form was
        // moved or maximized. A result kept in a variable does not follow the window.
        win::RECT wr{};
        win::GetWindowRect(f->Handle(), &wr);
        return {wr.left + x, wr.top + y};
    }
    win::LPARAM ScreenParam(int x, int y) const {
        const win::POINT s = Screen(x, y);
        // The casts keep the low 16 bits of a coordinate, which is how mouse messages carry it. A
        // negative one survives as its two's complement: -8 becomes 0xFFF8, which reads as -8
        // again when taken as a signed 16-bit value.
        return win::MAKELPARAM(static_cast<win::WORD>(s.x), static_cast<win::WORD>(s.y));
    }
    // The WM_SYSCOMMAND values the form received (low word, the system's own bits dropped).
    std::vector<win::WPARAM> Commands(const MessageSpy& spy) const {
        std::vector<win::WPARAM> r;
        // The mask clears the low four bits, which the system uses for itself: a move begun from
        // the caption comes as 0xF012 and is noted as SC_MOVE, 0xF010. An application's own
        // command may use those bits, so it has to be looked up in the log unmasked.
        for (const SpiedMessage& m : spy.Log())
            if (m.hwnd == f->Handle() && m.message == win::WM_SYSCOMMAND) r.push_back(m.wParam & 0xFFF0);
        return r;
    }
    void Click(int code, int x, int y) {
        // Press and release are sent, not posted, so both are handled when Click returns.
        // ScreenParam is worked out again for the release, which therefore lands on the same form
        // point even if the press moved the window.
        win::SendMessage(f->Handle(), win::WM_NCLBUTTONDOWN, static_cast<win::WPARAM>(code),
                         ScreenParam(x, y));
        win::SendMessage(f->Handle(), win::WM_NCLBUTTONUP, static_cast<win::WPARAM>(code), ScreenParam(x, y));
    }

public:
    fw::TForm* f = nullptr;
    TsSkinProvider* p = nullptr;
    RecordingSysMenu* menu = nullptr;
    int frame = 0, cap = 0;
};

// ---- Snapping, maximized placement, redraw counter ------------------------------------------------

TEST(SnapEdgeTest, SnapsOnlyStrictlyInsideTheBuffer) {
    struct Row {
        // The value is a window's left or top and is compared with edge - size. For a right edge
        // that is 1920 - 400 = 1520; for a left or top edge the size is 0 and the target is the
        // edge itself.
        int value, edge, size, buffer, expected;
    };
    for (const Row& r : {Row{1511, 1920, 400, 10, 1520},  // right edge 9 px short: flush
                         Row{1510, 1920, 400, 10, 1510},  // 10 px short: left alone
                         Row{1529, 1920, 400, 10, 1520},  // 9 px beyond: flush
                         Row{1530, 1920, 400, 10, 1530},  // 10 px beyond: left alone
                         Row{-9, 0, 0, 10, 0}, Row{9, 0, 0, 10, 0}, Row{10, 0, 0, 10, 10},
                         Row{5, 0, 0, 0, 5}}) {  // buffer 0 never snaps
        // SnapEdge changes its first argument in place, so it works on a copy and the row's value
        // is left for the failure text. The distance must be less than the buffer: 9 < 10 snaps,
        // 10 < 10 does not, and no distance is less than 0.
        int v = r.value;
        SnapEdge(v, r.edge, r.size, r.buffer);
        EXPECT_EQ(v, r.expected) << r.value << " to " << r.edge << " size " << r.size;
    }
}

TEST_F(FormMessagesTest, WindowPosChangingSnapsToTheWorkAreaEdges) {
    MakeSkinnedForm();
    // A fixed work area makes the expected places independent of the screen the test runs on. For
    // the 400 by 300 form the flush places are x 0 or 1520 and y 0 or 1040 - 300 = 740.
    win::SetWorkArea({0, 0, 1920, 1040});
    p->ScreenSnap = true;
    p->SnapBuffer = 10;
    struct Row {
        const char* what;
        int x, y, ex, ey;
    };
    // The two axes snap independently: 3, 4 goes to 0, 0 in one message, while a row near one edge
    // keeps its other coordinate. The rows come from both sides of an edge, as with y 749 and y
    // -8.
    for (const Row& r :
         {Row{"right 9 px short", 1920 - 400 - 9, 500, 1520, 500},
          Row{"right 10 px short", 1920 - 400 - 10, 500, 1510, 500},
          Row{"bottom 9 px below", 600, 1040 - 300 + 9, 600, 740}, Row{"left 9 px in", 9, 500, 0, 500},
          Row{"top 8 px above", 600, -8, 600, 0}, Row{"top-left corner", 3, 4, 0, 0},
          Row{"far from every edge", 600, 500, 600, 500}}) {
        SCOPED_TRACE(r.what);
        win::WINDOWPOS wp{};
        wp.hwnd = f->Handle();
        wp.x = r.x;
        wp.y = r.y;
        wp.cx = 123;  // the message's size is not used: the form's own is
        wp.cy = 45;
        wp.flags = win::SWP_NOZORDER | win::SWP_NOACTIVATE;
        // The handler answers by writing into the structure behind lParam, so the snapped place is
        // read back from wp and the return value is not looked at.
        win::SendMessage(f->Handle(), win::WM_WINDOWPOSCHANGING, 0, reinterpret_cast<win::LPARAM>(&wp));
        EXPECT_EQ(wp.x, r.ex);
        EXPECT_EQ(wp.y, r.ey);
    }
    // A narrow work area: the left rule is applied after the right one.
    win::SetWorkArea({100, 0, 100 + 405, 1040});
    win::WINDOWPOS wp{};
    wp.x = 103;
    wp.y = 500;
    wp.flags = win::SWP_NOZORDER;
    win::SendMessage(f->Handle(), win::WM_WINDOWPOSCHANGING, 0, reinterpret_cast<win::LPARAM>(&wp));
    // The area is 405 wide, so the two flush places are 100 and 505 - 400 = 105, and 103 is near
    // both. The right rule moves it to 105, then the left rule finds 105 - 100 = 5 below the
    // buffer and moves it to 100. In the other order it would end at 105.
    EXPECT_EQ(wp.x, 100);
    // Without ScreenSnap, or with SWP_NOMOVE, nothing moves.
    win::SetWorkArea({0, 0, 1920, 1040});
    p->ScreenSnap = false;
    // 1511 is 9 pixels short of 1520 and snapped in the rows above, so its staying put here is due
    // to the setting, and further down to the flag.
    wp.x = 1511;
    win::SendMessage(f->Handle(), win::WM_WINDOWPOSCHANGING, 0, reinterpret_cast<win::LPARAM>(&wp));
    EXPECT_EQ(wp.x, 1511);
    p->ScreenSnap = true;
    wp.flags = win::SWP_NOMOVE;
    win::SendMessage(f->Handle(), win::WM_WINDOWPOSCHANGING, 0, reinterpret_cast<win::LPARAM>(&wp));
    EXPECT_EQ(wp.x, 1511);
}

TEST_F(FormMessagesTest, SnappingMovesTheRealWindow) {
    MakeSkinnedForm();
    win::SetWorkArea({0, 0, 1920, 1040});
    p->ScreenSnap = true;
    // The asked left is 1920 - 400 - 7 = 1513, within the buffer of 1520. Both the window's
    // rectangle and the form's own Left are checked, since the form has to take over the snapped
    // place and not keep the one it asked for.
    f->SetBounds(1920 - 400 - 7, 300, 400, 300);
    win::RECT wr{};
    win::GetWindowRect(f->Handle(), &wr);
    EXPECT_EQ(wr.right, 1920);
    EXPECT_EQ(f->Left(), 1520);
}

TEST_F(FormMessagesTest, MaximizedPlacementCoversTheWorkAreaAndHidesTheFrame) {
    MakeSkinnedForm();
    win::SetWorkArea({0, 30, 1920, 1040});
    const int b = SysBorderWidth(f->Handle(), nullptr, false);
    // With a border of 0 the checks below could not tell a placement that hides the frame from one
    // that just fills the work area.
    ASSERT_GT(b, 0);
    win::MINMAXINFO mmi{};
    win::SendMessage(f->Handle(), win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMaxPosition.x, -b);
    EXPECT_EQ(mmi.ptMaxPosition.y, -b);
    // The window is larger than the work area by one border on either side, which pushes the frame
    // out of view. The work area's height is 1040 - 30 = 1010, so the taken strip at the top is
    // not counted.
    EXPECT_EQ(mmi.ptMaxSize.x, 1920 + 2 * b);
    EXPECT_EQ(mmi.ptMaxSize.y, 1010 + 2 * b);
    // The real maximize follows it.
    win::SendMessage(f->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
    Pump();
    win::RECT wr{};
    win::GetWindowRect(f->Handle(), &wr);
    EXPECT_TRUE(win::IsZoomed(f->Handle()));
    EXPECT_EQ(wr.right - wr.left, 1920 + 2 * b);
    EXPECT_EQ(wr.bottom - wr.top, 1010 + 2 * b);
    // A borderless form keeps the system's answer.
    p->SetDrawNonClientArea(false);
    win::MINMAXINFO plain{};
    win::SendMessage(f->Handle(), win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&plain));
    // The system's own height is not fixed by this test. It is enough that it differs from the
    // height the provider gave above.
    EXPECT_NE(plain.ptMaxSize.y, 1010 + 2 * b);
}

TEST_F(FormMessagesTest, RedrawCounterNeverGoesBelowZero) {
    MakeSkinnedForm();
    EXPECT_EQ(p->RedrawLocks, 0);
    win::SendMessage(f->Handle(), win::WM_SETREDRAW, 1, 0);
    // Turning redraw on with no lock held is ignored. If the counter went to -1 instead, the next
    // lock would just bring it back to 0 and would not count.
    EXPECT_EQ(p->RedrawLocks, 0);
    win::SendMessage(f->Handle(), win::WM_SETREDRAW, 0, 0);
    win::SendMessage(f->Handle(), win::WM_SETREDRAW, 0, 0);
    EXPECT_EQ(p->RedrawLocks, 2);
    win::SendMessage(f->Handle(), win::WM_SETREDRAW, 1, 0);
    EXPECT_EQ(p->RedrawLocks, 1);
    win::SendMessage(f->Handle(), win::WM_SETREDRAW, 1, 0);
    win::SendMessage(f->Handle(), win::WM_SETREDRAW, 1, 0);
    // Two locks were followed by three unlocks, and the surplus one is dropped at 0.
    EXPECT_EQ(p->RedrawLocks, 0);
}

// ---- Caption mouse ------------------------------------------------------------------------------

TEST_F(FormMessagesTest, TitleButtonsGiveTheirSystemCommands) {
    MakeSkinnedForm();
    struct Row {
        const char* what;
        int code, x;
        std::vector<win::WPARAM> expected;
    };
    const int y = frame + cap / 2;
    // The close row comes last because closing hides the form. The minimize row expects two
    // commands since it clicks twice: the first minimizes, the second finds the form iconic and
    // asks for a restore.
    for (const Row& r : {Row{"minimize", win::HTMINBUTTON, 340, {win::SC_MINIMIZE, win::SC_RESTORE}},
                         Row{"maximize", win::HTMAXBUTTON, 360, {win::SC_MAXIMIZE}},
                         Row{"help", win::HTHELP, 320, {win::SC_CONTEXTHELP}},
                         Row{"close", win::HTCLOSE, 380, {win::SC_CLOSE}}}) {
        SCOPED_TRACE(r.what);
        // A new spy for every row keeps the commands of the earlier rows out of the comparison.
        MessageSpy spy;
        spy.Watch(f->Handle());
        Click(r.code, r.x, y);
        if (r.code == win::HTMINBUTTON) Click(r.code, r.x, y);  // a press on an iconic form restores it
        EXPECT_EQ(Commands(spy), r.expected);
        // The release must end the press whatever the command did to the window, or a later
        // release without a press would be taken for a click.
        EXPECT_FALSE(p->ButtonPressed);
    }
}

TEST_F(FormMessagesTest, MaximizeButtonTogglesAndRestores) {
    MakeSkinnedForm();
    const int y = frame + cap / 2;
    MessageSpy spy;
    spy.Watch(f->Handle());
    Click(win::HTMAXBUTTON, 360, y);
    EXPECT_TRUE(win::IsZoomed(f->Handle()));
    EXPECT_EQ(f->WindowState(), fw::wsMaximized);
    // The same button now gives SC_RESTORE, because the command is chosen by the window's present
    // state. Click reads the window's place again, so x 360 is still the button of the maximized
    // form.
    Click(win::HTMAXBUTTON, 360, y);
    EXPECT_FALSE(win::IsZoomed(f->Handle()));
    EXPECT_EQ(Commands(spy), (std::vector<win::WPARAM>{win::SC_MAXIMIZE, win::SC_RESTORE}));
}

TEST_F(FormMessagesTest, ReleaseWithoutPressOrElsewhereGivesNoCommand) {
    MakeSkinnedForm();
    const int y = frame + cap / 2;
    MessageSpy spy;
    spy.Watch(f->Handle());
    // A release that no press began.
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONUP, win::HTCLOSE, ScreenParam(380, y));
    // A press on close, the mouse moves onto the caption (the hot element changes), release there.
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDOWN, win::HTCLOSE, ScreenParam(380, y));
    EXPECT_TRUE(p->ButtonPressed);
    EXPECT_EQ(p->CloseButton.BtnState, 2);
    // x 200 is outside the four button rectangles. The hit test there drops the press and puts the
    // button back to state 0, so the release that follows gives nothing although it is inside the
    // close button again.
    win::SendMessage(f->Handle(), win::WM_NCHITTEST, 0, ScreenParam(200, y));
    EXPECT_FALSE(p->ButtonPressed);
    EXPECT_EQ(p->CloseButton.BtnState, 0);
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONUP, win::HTCLOSE, ScreenParam(380, y));
    // A minimize press released outside the button's rectangle.
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDOWN, win::HTMINBUTTON, ScreenParam(340, y));
    // The hit code still says minimize, but the point is at x 200 while the button spans 330 to
    // 350. The release is judged by the rectangle, not by the code alone.
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONUP, win::HTMINBUTTON, ScreenParam(200, y));
    EXPECT_EQ(Commands(spy), std::vector<win::WPARAM>{});
    EXPECT_TRUE(win::IsWindowVisible(f->Handle()));
    EXPECT_FALSE(win::IsIconic(f->Handle()));
}

TEST_F(FormMessagesTest, MaximizeButtonOfAFormThatCannotMaximizeDoesNothing) {
    MakeSkinnedForm(fw::bsSizeable, fw::BorderIconBit(fw::biSystemMenu) | fw::BorderIconBit(fw::biMinimize));
    MessageSpy spy;
    spy.Watch(f->Handle());
    // MakeSkinnedForm gives the maximize button a rectangle whatever the icons are, so the click
    // does land in it. It is the missing biMaximize icon that must stop the command.
    Click(win::HTMAXBUTTON, 360, frame + cap / 2);
    EXPECT_EQ(Commands(spy), std::vector<win::WPARAM>{});
    EXPECT_FALSE(win::IsZoomed(f->Handle()));
}

TEST_F(FormMessagesTest, DoubleClickOnTheCaptionMaximizesAndRestores) {
    MakeSkinnedForm();
    // The screen point is taken once, before the form is maximized, and is used again afterwards.
    // What names the caption in these messages is the hit code.
    const win::LPARAM at = ScreenParam(200, frame + cap / 2);
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, at);
    EXPECT_TRUE(win::IsZoomed(f->Handle()));
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, at);
    EXPECT_FALSE(win::IsZoomed(f->Handle()));
    // A dialog frame cannot maximize: a double click changes nothing.
    MessageSpy spy;
    spy.Watch(f->Handle());
    f->SetBorderStyle(fw::bsDialog);
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTCAPTION, at);
    EXPECT_FALSE(win::IsZoomed(f->Handle()));
    // A double click on a sizing edge is consumed and changes nothing.
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTLEFT, at);
    EXPECT_EQ(Commands(spy), std::vector<win::WPARAM>{});
}

TEST_F(FormMessagesTest, AltSpaceAndTheIconOpenTheSkinnedMenuBelowTheIcon) {
    MakeSkinnedForm();
    // The expected drop points are built from the provider's own geometry, so they hold for
    // whatever frame and icon sizes the skin and the system give.
    const win::POINT flt = p->FormLeftTop();
    const win::RECT icon = p->IconRect();
    const int x = flt.x + SysBorderWidth(f->Handle(), nullptr, true);
    const int below = flt.y + p->BorderHeight(true) + (icon.bottom - icon.top);
    // Alt+Space arrives as SC_KEYMENU with the space key.
    win::SendMessage(f->Handle(), win::WM_SYSCOMMAND, win::SC_KEYMENU, 0x20);
    // The menu is opened inside the sent message, so the drop is there without running the queue.
    ASSERT_EQ(menu->drops.size(), 1u);
    EXPECT_EQ(menu->drops[0].x, x);
    EXPECT_EQ(menu->drops[0].y, below);
    // Another menu key is only passed on.
    win::SendMessage(f->Handle(), win::WM_SYSCOMMAND, win::SC_KEYMENU, 'f');
    EXPECT_EQ(menu->drops.size(), 1u);
    // A press on the icon opens it at once (skinned popups), one frame row lower.
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDOWN, win::HTSYSMENU, ScreenParam(frame + 4, frame + 4));
    ASSERT_EQ(menu->drops.size(), 2u);
    EXPECT_EQ(menu->drops[1].x, flt.x + SysBorderWidth(f->Handle(), nullptr, false));
    EXPECT_EQ(menu->drops[1].y, below + SysBorderHeight(f->Handle(), nullptr, false));
    // A right click on the caption opens it at the mouse.
    win::SendMessage(f->Handle(), win::WM_NCRBUTTONUP, win::HTCAPTION, ScreenParam(200, frame + cap / 2));
    ASSERT_EQ(menu->drops.size(), 3u);
    // Just the x of the drop is compared, so the y of a right click is left open by this test.
    EXPECT_EQ(menu->drops[2].x, Screen(200, 0).x);
}

TEST_F(FormMessagesTest, DoubleClickOnTheIconClosesTheForm) {
    MakeSkinnedForm();
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTSYSMENU, ScreenParam(frame + 4, frame + 4));
    // Closing a form that is not the main form hides it by default and does not free it, so the
    // fixture still owns f and deletes it in TearDown.
    EXPECT_FALSE(f->Visible());
}

TEST_F(FormMessagesTest, OutlineDragSizesTheFormAndStopsAtTheMinimumSize) {
    MakeSkinnedForm();
    // In this mode a drag moves an outline kept in the shared OutlineDrag state, and the window
    // takes its new bounds at the release.
    p->ResizeMode = rmBorder;
    struct Row {
        const char* what;
        int minWidth;
        int dx;
        int expectedLeft;
    };
    // The left edge starts at 100 and the right one stays at 500. Without a minimum, 100 + 700 is
    // held at 500, an outline of no width. With a minimum of 100 the left stops at 500 - 100 =
    // 400; with 250 it stops at 250, although the mouse asked for 100 + 200 = 300.
    for (const Row& r :
         {Row{"a little to the right", 0, 50, 150}, Row{"beyond the right edge, no minimum", 0, 700, 500},
          Row{"beyond the minimum width", 100, 700, 400}, Row{"to the minimum width", 250, 200, 250},
          Row{"to the left", 250, -60, 40}}) {
        SCOPED_TRACE(r.what);
        // The last row's minimum is lifted before the window is put back, so it cannot affect that
        // placement. The row's own minimum follows, and as it is at most 250 it leaves the 400
        // wide window as it is.
        f->Constraints()->SetMinWidth(0);
        win::SetWindowPos(f->Handle(), nullptr, 100, 120, 400, 300, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
        f->Constraints()->SetMinWidth(r.minWidth);
        // Cleared so that the check after the hit test shows a direction written in this row and
        // not one left from the row before.
        FormsState().OutlineDrag.Direction = 0;
        // The hit test on the left edge records the dragged edge; the press starts the size drag.
        const win::LPARAM edge = ScreenParam(1, 150);
        EXPECT_EQ(win::SendMessage(f->Handle(), win::WM_NCHITTEST, 0, edge), win::HTLEFT);
        EXPECT_EQ(FormsState().OutlineDrag.Direction, win::HTLEFT);
        win::SendMessage(f->Handle(), win::WM_NCLBUTTONDOWN, win::HTLEFT, edge);
        EXPECT_TRUE(FormsState().OutlineDrag.InProcess);
        EXPECT_FALSE(FormsState().OutlineDrag.MoveMode);
        // The mouse moves in client coordinates: first the start point, then the drag.
        win::POINT start = Screen(1, 150);
        // The press used screen coordinates, but WM_MOUSEMOVE carries client ones. The start lies
        // on the frame, left of the client area, so its x is negative here and passes through the
        // 16-bit cast.
        win::ScreenToClient(f->Handle(), &start);
        win::SendMessage(f->Handle(), win::WM_MOUSEMOVE, 0,
                         win::MAKELPARAM(static_cast<win::WORD>(start.x), static_cast<win::WORD>(start.y)));
        const int to = start.x + r.dx;
        win::SendMessage(f->Handle(), win::WM_MOUSEMOVE, 0,
                         win::MAKELPARAM(static_cast<win::WORD>(to), static_cast<win::WORD>(start.y)));
        // The outline is checked before the release, when it shows the dragged edge held at its
        // limit. Right must not change, as just the left edge is dragged.
        EXPECT_EQ(FormsState().OutlineDrag.Left, r.expectedLeft);
        EXPECT_EQ(FormsState().OutlineDrag.Right, 500);
        // The release carries the point 0, 0, so the new bounds have to come from the outline that
        // the moves recorded and not from this message.
        win::SendMessage(f->Handle(), win::WM_LBUTTONUP, 0, 0);
        EXPECT_FALSE(FormsState().OutlineDrag.InProcess);
        // The window takes the outline (narrower ones are held at the system's minimum track size).
        if (500 - r.expectedLeft >= Metric(win::SM_CXMINTRACK)) {
            win::RECT wr{};
            win::GetWindowRect(f->Handle(), &wr);
            EXPECT_EQ(wr.left, r.expectedLeft);
            EXPECT_EQ(wr.right, 500);
        }
    }
}

TEST_F(FormMessagesTest, OutlineDragWithoutMouseMoveLeavesTheBounds) {
    MakeSkinnedForm();
    p->ResizeMode = rmBorder;
    const win::LPARAM edge = ScreenParam(1, 150);
    win::SendMessage(f->Handle(), win::WM_NCHITTEST, 0, edge);
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDOWN, win::HTLEFT, edge);
    // No move has given the drag a start point or a new edge. The release must then leave the
    // window at 100 with its width of 400.
    win::SendMessage(f->Handle(), win::WM_LBUTTONUP, 0, 0);
    win::RECT wr{};
    win::GetWindowRect(f->Handle(), &wr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.right - wr.left, 400);
}

TEST_F(FormMessagesTest, OutlineDragMovesTheFormOnRelease) {
    MakeSkinnedForm();
    p->ResizeMode = rmBorder;
    const win::LPARAM at = ScreenParam(200, frame + cap / 2);
    // A press on the caption begins a move without a hit test before it, unlike the size drag,
    // which takes its edge from one.
    win::SendMessage(f->Handle(), win::WM_NCLBUTTONDOWN, win::HTCAPTION, at);
    ASSERT_TRUE(FormsState().OutlineDrag.InProcess);
    EXPECT_TRUE(FormsState().OutlineDrag.MoveMode);
    win::POINT c = Screen(200, frame + cap / 2);
    win::ScreenToClient(f->Handle(), &c);
    // A single move is enough here: the distance is measured from the press, so 30 and 40 take the
    // form from 100, 120 to 130, 160. The size drag needs a first message for its start point.
    win::SendMessage(f->Handle(), win::WM_MOUSEMOVE, 0,
                     win::MAKELPARAM(static_cast<win::WORD>(c.x + 30), static_cast<win::WORD>(c.y + 40)));
    // The form stays until the release.
    EXPECT_EQ(f->Left(), 100);
    win::SendMessage(f->Handle(), win::WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(f->Left(), 130);
    EXPECT_EQ(f->Top(), 160);
    EXPECT_EQ(f->Width(), 400);
}

// ---- System commands and menus --------------------------------------------------------------------

TEST_F(FormMessagesTest, SystemMenuOfTheWindowHasItsSizeItemGrayed) {
    MakeSkinnedForm();
    const win::HMENU sys = win::GetSystemMenu(f->Handle(), false);
    ASSERT_NE(sys, nullptr);
    // The high word of lParam is 1, which marks the popup as the window's system menu.
    win::SendMessage(f->Handle(), win::WM_INITMENUPOPUP, reinterpret_cast<win::WPARAM>(sys),
                     win::MAKELPARAM(0, 1));
    EXPECT_NE(win::GetMenuState(sys, win::SC_SIZE, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
}

TEST_F(FormMessagesTest, MenuChangeDuringAnUpdateIsHeldBack) {
    MakeSkinnedForm();
    p->SkinData()->BeginUpdate();
    // 3 stands in as a count already made. It must survive the held message, and it becomes -1,
    // the value for a count to be made again, once the change is let through.
    p->MenuLineCount = 3;
    win::SendMessage(f->Handle(), fw::CM_MENUCHANGED, 0, 0);
    EXPECT_NE(p->SkinData()->StateFlags & ssMenuChangePending, 0);
    EXPECT_EQ(p->MenuLineCount, 3);
    p->SkinData()->EndUpdate(false);
    // The pending flag is acted on when SKC_ENDUPDATE reaches the form: the flag is cleared, the
    // line count is dropped and the menu is marked dirty.
    win::SendMessage(f->Handle(), SM_MORVANTCMD, MakeSkinCommand(SKC_ENDUPDATE), 0);
    EXPECT_EQ(p->SkinData()->StateFlags & ssMenuChangePending, 0);
    EXPECT_EQ(p->MenuLineCount, -1);
    EXPECT_TRUE(p->MenuDirty);
}

// Moves the test clock on by 10 ms each time the application's loop takes a tick message and posts
// the next tick, so time passes only while the loop runs: the running animations end after
// `endAfter` ticks (never when -1), and the ticks stop after `lastTick`.
struct LoopTicker {
    static constexpr win::UINT kTick = win::WM_APP + 0x51;
    TestClock* clock = nullptr;
    win::HWND window = nullptr;
    int endAfter = -1;
    int lastTick = 0;
    int ticks = 0;
    void OnMessage(win::MSG& msg, bool& handled) {
        if (msg.message != kTick) return;
        handled = true;
        ++ticks;
        clock->Move(10);
        if (ticks == endAfter) CoreState().mvAnimCount = 0;
        // No further tick is posted once the animations have ended, so the clock stops at that
        // moment and the waited time comes out exact. The bound of lastTick keeps the chain from
        // running on when the animations never end.
        if (ticks != endAfter && ticks < lastTick) win::PostMessage(window, kTick, 0, 0);
    }
};

TEST_F(FormMessagesTest, EditorCommandsAndEndOfSession) {
    MakeSkinnedForm();
    // A wParam of 4 is answered with 1 and a wParam of 2 with 0, and neither hides the form.
    EXPECT_EQ(win::SendMessage(f->Handle(), 0xA400, 4, 0), 1);
    EXPECT_EQ(win::SendMessage(f->Handle(), 0xA400, 2, 0), 0);
    EXPECT_TRUE(f->Visible());
    // The limit is shared state, so the old value is kept and put back after the cases.
    const int limit = FormsState().EndSessionWaitLimit;
    FormsState().EndSessionWaitLimit = 100;
    // The end of the session waits for running animations on the program's clock: until they end,
    // or at most the limit when they never do.
    struct Case {
        int endAfter;
        int lastTick;
        bool animationsEnd;
    };
    // In the first case the animations never end, and 20 ticks of 10 ms give 200 ms, enough to
    // pass the limit of 100. In the second they end at tick 3, so the wait must be exactly 30 ms.
    for (const Case& c : {Case{-1, 20, false}, Case{3, 20, true}}) {
        LoopTicker ticker{&clock, f->Handle(), c.endAfter, c.lastTick};
        fw::Application->OnMessage = fw::TMessageEvent(&ticker, &LoopTicker::OnMessage);
        CoreState().mvAnimCount = 1;
        // The first tick is queued before the message is sent, because from then on the loop that
        // takes it runs inside the handler, which does not return until its wait is over.
        win::PostMessage(f->Handle(), LoopTicker::kTick, 0, 0);
        const std::uint64_t start = clock.Now();
        win::SendMessage(f->Handle(), win::WM_QUERYENDSESSION, 0, 0);
        const std::uint64_t waited = clock.Now() - start;
        // The handler points at ticker, which lives for one round of this loop, so it is taken off
        // before that round ends.
        fw::Application->OnMessage = nullptr;
        EXPECT_EQ(CoreState().mvAnimCount == 0, c.animationsEnd) << c.endAfter;
        if (c.animationsEnd)
            EXPECT_EQ(waited, 10u * static_cast<std::uint64_t>(c.endAfter));
        else
            EXPECT_GE(waited, static_cast<std::uint64_t>(FormsState().EndSessionWaitLimit));
        // The case that runs into the limit leaves the count at 1. Both cases also leave
        // FadingForbidden set, which is shared too and is cleared below.
        CoreState().mvAnimCount = 0;
        EXPECT_TRUE(CoreState().FadingForbidden);
        CoreState().FadingForbidden = false;
    }
    FormsState().EndSessionWaitLimit = limit;
    win::SendMessage(f->Handle(), 0xA400, 1, 0);
    EXPECT_FALSE(f->Visible());
}

// ---- The system menu's tables ---------------------------------------------------------------------

TEST_F(FormMessagesTest, VisibilityAndEnabledTablesByStyleIconsAndState) {
    MakeSkinnedForm();
    auto* real = new TsSystemMenu(p);
    // The real menu takes the place of the recording one, which is destroyed here, so menu is not
    // used in the rest of this test.
    p->SysMenu.reset(real);
    const fw::TBorderIcons all = fw::BorderIconBit(fw::biSystemMenu) | fw::BorderIconBit(fw::biMinimize) |
                                 fw::BorderIconBit(fw::biMaximize);
    const fw::TBorderIcons noMax = fw::BorderIconBit(fw::biSystemMenu) | fw::BorderIconBit(fw::biMinimize);
    struct Row {
        const char* what;
        fw::TFormBorderStyle style;
        fw::TBorderIcons icons;
        fw::TWindowState state;
        bool stripped;
        // close max min restore size | enMax enMin enRestore enMove enSize
        const char* expected;
    };
    // The form's state decides the enabled digits: a sizeable form has restore off when normal,
    // maximize, move and size handled by state when it is not. With the menu not stripped, the
    // last row shows the size item alone.
    for (const Row& r :
         {Row{"sizeable, all icons", fw::bsSizeable, all, fw::wsNormal, true, "11111|11011"},
          Row{"sizeable, maximized", fw::bsSizeable, all, fw::wsMaximized, true, "11111|01101"},
          Row{"sizeable, minimized", fw::bsSizeable, all, fw::wsMinimized, true, "11111|10110"},
          Row{"single, no maximize", fw::bsSingle, noMax, fw::wsNormal, true, "10111|01010"},
          Row{"dialog", fw::bsDialog, all, fw::wsNormal, true, "10000|01011"},
          Row{"size tool window", fw::bsSizeToolWin, all, fw::wsNormal, true, "10001|01011"},
          Row{"no system menu", fw::bsSizeable, all, fw::wsNormal, false, "00001|11011"}}) {
        SCOPED_TRACE(r.what);
        f->SetBorderStyle(r.style);
        f->SetBorderIcons(r.icons);
        f->SetWindowState(r.state);
        Pump();
        // Set after the style, icons and state, and after the queue has run, so that none of those
        // steps can change the value the row asks for.
        p->SysMenuStripped = r.stripped;
        const std::string got = std::string() + (real->VisibleClose() ? '1' : '0') +
                                (real->VisibleMax() ? '1' : '0') + (real->VisibleMin() ? '1' : '0') +
                                (real->VisibleRestore() ? '1' : '0') + (real->VisibleSize() ? '1' : '0') +
                                '|' + (real->EnabledMax() ? '1' : '0') + (real->EnabledMin() ? '1' : '0') +
                                (real->EnabledRestore() ? '1' : '0') + (real->EnabledMove() ? '1' : '0') +
                                (real->EnabledSize() ? '1' : '0');
        EXPECT_EQ(got, r.expected);
        // The items follow the tables.
        real->UpdateItems(true);
        ASSERT_NE(real->ItemClose, nullptr) << win::GetSystemMenu(f->Handle(), false);
        // The digits are read by index: 0 to 4 are the visible ones, 5 is the bar, and 6 to 10 are
        // the enabled ones. So 6 is the enabled maximize and 9 the enabled move.
        EXPECT_EQ(real->ItemClose->Visible(), r.expected[0] == '1');
        EXPECT_EQ(real->ItemMaximize->Visible(), r.expected[1] == '1');
        EXPECT_EQ(real->ItemMaximize->Enabled(), r.expected[6] == '1');
        EXPECT_EQ(real->ItemMove->Enabled(), r.expected[9] == '1');
        // The next row changes style and icons on a form in its normal state and not on a
        // maximized or iconic one.
        f->SetWindowState(fw::wsNormal);
        Pump();
    }
}

TEST_F(FormMessagesTest, GeneratedItemsFollowTheWindowMenu) {
    MakeSkinnedForm();
    const win::HMENU sys = win::GetSystemMenu(f->Handle(), false);
    ASSERT_NE(sys, nullptr);
    // The window menu is changed before the skinned menu is built, because the constructor reads
    // the entries from it.
    win::AppendMenu(sys, win::MF_SEPARATOR, 0, nullptr);
    win::AppendMenu(sys, win::MF_STRING, 0x0123, "&About\tCtrl+F1");
    win::AppendMenu(sys, win::MF_STRING, 0x0124, "Options");
    win::ModifyMenu(sys, win::SC_CLOSE, win::MF_BYCOMMAND | win::MF_STRING, win::SC_CLOSE, "Shut\tAlt+F4");
    auto* real = new TsSystemMenu(p);
    p->SysMenu.reset(real);
    std::vector<std::string> captions;
    for (int i = 0; i < real->Items()->Count(); ++i) captions.push_back(real->Items()->Items(i)->Caption());
    // The ten are five window commands, a line, the two application entries, a line and the close
    // command, which stays last whatever was appended after it in the window's menu.
    ASSERT_EQ(captions.size(), 10u);
    EXPECT_EQ(captions[5], "-");
    EXPECT_EQ(captions[6], "&About");
    EXPECT_EQ(captions[7], "Options");
    EXPECT_EQ(captions[8], "-");
    EXPECT_EQ(captions[9], "Shut");
    // The count covers the two application entries and leaves out the lines around them.
    EXPECT_EQ(real->ExtraCount, 2);
    fw::TMenuItem* about = real->Items()->Items(6);
    // The text after the tab becomes the shortcut and is cut from the caption, so the skinned menu
    // can lay out the two separately. The command number goes into Tag, from which a click takes
    // it.
    EXPECT_EQ(about->ShortCut(), fw::TextToShortCut("Ctrl+F1"));
    EXPECT_EQ(about->Tag(), 0x0123);
    EXPECT_EQ(real->ItemClose->ShortCut(), fw::TextToShortCut("Alt+F4"));
    EXPECT_EQ(real->ItemRestore->Name(), "mvIR");
    EXPECT_EQ(real->ItemClose->Tag(), static_cast<std::intptr_t>(win::SC_CLOSE));
    // An application item posts its own command.
    MessageSpy spy;
    spy.Watch(f->Handle());
    about->Click();
    // The command is posted, so it reaches the form when the queue is run and not during Click.
    Pump();
    bool posted = false;
    for (const SpiedMessage& m : spy.Log())
        if (m.message == win::WM_SYSCOMMAND && m.wParam == 0x0123) posted = true;
    EXPECT_TRUE(posted);
}

TEST_F(FormMessagesTest, FallbackCaptionsWithoutCommandTexts) {
    MakeSkinnedForm();
    const win::HMENU sys = win::GetSystemMenu(f->Handle(), false);
    ASSERT_NE(sys, nullptr);
    win::DeleteMenu(sys, win::SC_MOVE, win::MF_BYCOMMAND);
    win::DeleteMenu(sys, win::SC_CLOSE, win::MF_BYCOMMAND);
    // This menu is built on the stack and not given to the provider, which keeps the one it has.
    TsSystemMenu real(p);
    EXPECT_EQ(real.ItemMove->Caption(), mvs_MoveStr);
    EXPECT_EQ(real.ItemClose->Caption(), mvs_CloseStr);
    // A deleted entry has no text after a tab to read a shortcut from, so the fallback caption
    // comes with none.
    EXPECT_EQ(real.ItemClose->ShortCut(), 0);
}

TEST_F(FormMessagesTest, SkinListStartsANewColumnEveryTwentyNames) {
    MakeSkinnedForm();
    TempFolder dir;
    // 45 names fill two whole columns and part of a third, 20 + 20 + 5, so a break is due at
    // indexes 20 and 40 and nowhere else, not at 0 either.
    for (int i = 0; i < 45; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Skin%02d", i);
        const std::filesystem::path folder = std::filesystem::path(dir.Path()) / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Options.dat") << "[GLOBALINFO]\n";
    }
    manager->SetSkinDirectory(dir.Path());
    fw::TStringList names;
    manager->GetSkinNames(&names, stAllSkins);
    // The manager must find the folders first, or a wrong list below could come from the search
    // and not from the menu.
    ASSERT_EQ(names.Count(), 45);
    auto* real = new TsSystemMenu(p);
    p->SysMenu.reset(real);
    p->MakeSkinMenu = true;
    real->MakeSkinItems();
    fw::TMenuItem* list = real->Items()->Items(0);
    EXPECT_EQ(list->Name(), "SkinSelectItem");
    EXPECT_EQ(list->Caption(), mvs_AvailSkins);
    EXPECT_TRUE(real->Items()->Items(1)->IsLine());
    ASSERT_EQ(list->Count(), 45);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(list->Items(i)->Break() == fw::mbBreak, i == 20 || i == 40) << i;
    // An item's name is the list's own name followed by its index, which keeps the names in the
    // menu distinct.
    EXPECT_EQ(list->Items(7)->Name(), "SkinSelectItem7");
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// ---- What a caption change and an activation repaint ---------------------------------------------

class CaptionRepaintTest : public FormMessagesTest {
protected:
    // Red and blue are equal in this colour, so it reads the same in either byte order, and it is
    // none of the colours given to the fixture's sections.
    static constexpr win::COLORREF kMark = 0x00FF00FF;
    // Paints marks into the window's surface: where one is gone afterwards, something repainted.
    void Mark() {
        // The first frame paint gives the window its region, which repaints it whole: settle it.
        win::SendMessage(f->Handle(), win::WM_NCPAINT, 0, 0);
        Pump();
        // A window DC has its origin at the window's corner, frame included, so one set of window
        // coordinates reaches the caption, the border and the client area.
        const win::HDC dc = win::GetWindowDC(f->Handle());
        const win::HBRUSH brush = win::CreateSolidBrush(kMark);
        for (const win::RECT& r : Places()) win::FillRect(dc, &r, brush);
        win::DeleteObject(brush);
        win::ReleaseDC(f->Handle(), dc);
        // The marks are read back before the test does anything, so one missing later is due to
        // the step under test and not to a fill that failed.
        for (const win::RECT& r : Places()) ASSERT_EQ(WindowPixel(f->Handle(), r.left + 1, r.top + 1), kMark);
    }
    // The caption, the left border and the client area.
    std::vector<win::RECT> Places() const {
        const int capY = frame + 2;
        win::POINT client{200, 150};
        win::ClientToScreen(f->Handle(), &client);
        win::RECT wr{};
        win::GetWindowRect(f->Handle(), &wr);
        // The client point is turned into a screen point and then into a window one, because
        // Places and WindowPixel count from the window's corner.
        const int cx = client.x - wr.left, cy = client.y - wr.top;
        return {win::RECT{150, capY, 158, capY + 6}, win::RECT{0, 150, 2, 158},
                win::RECT{cx, cy, cx + 8, cy + 8}};
    }
    bool Marked(int place) const {
        // Place 0 is the caption, 1 the left border and 2 the client area. One pixel inside the
        // mark stands for the whole of it.
        const win::RECT r = Places()[static_cast<std::size_t>(place)];
        return WindowPixel(f->Handle(), r.left + 1, r.top + 1) == kMark;
    }
};

TEST_F(CaptionRepaintTest, CaptionChangeRepaintsTheCaptionOnly) {
    MakeSkinnedForm();
    Pump();
    Mark();
    MessageSpy spy;
    spy.Watch(f->Handle());
    // The text as the window gets it (the form's own Caption property also invalidates its client
    // area, whatever the frame does); long enough to reach the caption's mark.
    win::SendMessage(f->Handle(), win::WM_SETTEXT, 0,
                     reinterpret_cast<win::LPARAM>("Another caption past the mark"));
    Pump();
    EXPECT_EQ(win::GetWindowTextString(f->Handle()), "Another caption past the mark");
    EXPECT_FALSE(Marked(0)) << "the caption was not repainted";
    EXPECT_TRUE(Marked(1)) << "the border was repainted: only the caption's text changed";
    EXPECT_TRUE(Marked(2)) << "the client area was repainted";
    // No WM_PAINT after the queue has run means that the client area was not even marked for
    // painting, which the surviving mark alone would not show.
    EXPECT_EQ(spy.Count(f->Handle(), win::WM_PAINT), 0) << MessageNames(spy.Messages(f->Handle()));
    // A lock taken on redraw while the text changes must be given back, or the form would stop
    // painting.
    EXPECT_EQ(p->RedrawLocks, 0);
}

TEST_F(CaptionRepaintTest, HiddenFormOnlyTakesTheText) {
    MakeSkinnedForm();
    f->Hide();
    Pump();
    MessageSpy spy;
    spy.Watch(f->Handle());
    f->SetCaption("Hidden");
    // The default handling of WM_SETREDRAW sets the window's visible style when redraw is turned
    // back on, so using it around the text change could bring a hidden form back.
    EXPECT_EQ(spy.Count(f->Handle(), win::WM_SETREDRAW), 0);
    EXPECT_EQ(win::GetWindowTextString(f->Handle()), "Hidden");
}

// While a form animation runs it draws the form itself: activation changes the look but leaves the
// frame to the animation. A timer that exists but is stopped repaints as usual; a layered form
// without any timer gets one more frame paint.
TEST_F(CaptionRepaintTest, ActivationLeavesTheFrameToARunningAnimation) {
    MakeSkinnedForm();
    Pump();
    enum Timer { kNone, kStopped, kRunning };
    struct Case {
        const char* name;
        Timer timer;
        bool layered;
        int framePaints;
    };
    const Case cases[] = {{"no animation", kNone, false, 1},
                          {"stopped animation", kStopped, false, 1},
                          {"running animation", kRunning, false, 0},
                          {"layered, no animation", kNone, true, 2},
                          {"layered, stopped animation", kStopped, true, 1},
                          {"layered, running animation", kRunning, true, 0}};
    int active = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const win::LONG ex = win::GetWindowLong(f->Handle(), win::GWL_EXSTYLE);
        win::SetWindowLong(f->Handle(), win::GWL_EXSTYLE,
                           c.layered ? (ex | win::WS_EX_LAYERED) : (ex & ~win::WS_EX_LAYERED));
        if (c.timer != kNone) {
            p->AnimTimer = std::make_unique<TmvThreadedTimer>(nullptr);
            // A timer that exists but is off must count as no running animation, so the cases keep
            // the two apart: with kNone the pointer stays null.
            p->AnimTimer->SetEnabled(c.timer == kRunning);
        }
        // The value flips on every case, 1, 0, 1 and so on, so each message is a real change of
        // activation.
        active = 1 - active;
        MessageSpy spy;
        spy.Watch(f->Handle());
        // The queue is not run before the count, so the frame paints counted are the ones made
        // while this message was handled.
        win::SendMessage(f->Handle(), win::WM_NCACTIVATE, static_cast<win::WPARAM>(active), 0);
        p->AnimTimer.reset();
        EXPECT_EQ(spy.Count(f->Handle(), win::WM_NCPAINT), c.framePaints)
            << MessageNames(spy.Messages(f->Handle()));
        EXPECT_EQ(p->ActiveState, active == 1) << "the look follows the activation in every case";
        EXPECT_FALSE(p->StateBits.Has(TsFormState::Activating));
    }
    // The last case leaves the form layered, and the style is taken off again before teardown.
    const win::LONG ex = win::GetWindowLong(f->Handle(), win::GWL_EXSTYLE);
    win::SetWindowLong(f->Handle(), win::GWL_EXSTYLE, ex & ~win::WS_EX_LAYERED);
}

TEST_F(CaptionRepaintTest, ActivationRepaintsTheFrameAndNotTheClient) {
    MakeSkinnedForm();
    Pump();
    for (int active : {0, 1}) {
        SCOPED_TRACE(active);
        // The marks are painted before the spy starts, because Mark sends a frame paint and runs
        // the queue itself.
        Mark();
        MessageSpy spy;
        spy.Watch(f->Handle());
        win::SendMessage(f->Handle(), win::WM_NCACTIVATE, static_cast<win::WPARAM>(active), 0);
        Pump();
        EXPECT_EQ(spy.Count(f->Handle(), win::WM_PAINT), 0) << MessageNames(spy.Messages(f->Handle()));
        EXPECT_EQ(p->ActiveState, active == 1);
        EXPECT_FALSE(Marked(0)) << "the caption was not repainted";
        EXPECT_TRUE(Marked(2)) << "the client area was repainted";
        EXPECT_FALSE(p->StateBits.Has(TsFormState::Activating));
    }
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

TEST_F(CaptionRepaintTest, PrintGivesTheFrameAndTheClientAsOnTheScreen) {
    MakeSkinnedForm();
    win::SendMessage(f->Handle(), win::WM_NCPAINT, 0, 0);
    Pump();
    const win::RECT wr = [&] {
        win::RECT r{};
        win::GetWindowRect(f->Handle(), &r);
        return r;
    }();
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    const win::HDC screen = win::GetDC(nullptr);
    const win::HDC dc = win::CreateCompatibleDC(screen);
    // The bitmap is made for the screen's DC. A new memory DC holds a monochrome bitmap, and one
    // made to match it would lose the colours compared below.
    const win::HBITMAP bmp = win::CreateCompatibleBitmap(screen, w, h);
    win::ReleaseDC(nullptr, screen);
    const win::HGDIOBJ old = win::SelectObject(dc, bmp);
    // lParam is 0, so no part of the window is named in the request, and both the frame and the
    // client area are expected in the picture all the same.
    win::SendMessage(f->Handle(), win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc), 0);
    for (const win::RECT& r : Places()) {
        const int x = r.left + 1, y = r.top + 1;
        EXPECT_EQ(win::GetPixel(dc, x, y), WindowPixel(f->Handle(), x, y)) << x << "," << y;
    }
    // The caption holds more than one colour: the frame was painted, not only filled.
    std::set<win::COLORREF> colours;
    for (int x = 0; x < w; x += 3) colours.insert(win::GetPixel(dc, x, frame + cap / 2));
    EXPECT_GE(colours.size(), 2u);
    // The old bitmap goes back into the DC first, since a bitmap that is still selected cannot be
    // deleted.
    win::SelectObject(dc, old);
    win::DeleteObject(bmp);
    win::DeleteDC(dc);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

TEST_F(FormMessagesTest, DoLayeredLayersOnceAndTakesItBack) {
    MakeSkinnedForm();
    const win::HWND h = f->Handle();
    // The result is true when this call made the window layered. The second call finds the style
    // already set and gives false, and so does taking it off.
    EXPECT_TRUE(DoLayered(h, true));
    EXPECT_NE(win::GetWindowLong(h, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    win::BYTE alpha = 0;
    win::DWORD flags = 0;
    EXPECT_TRUE(win::GetLayeredWindowAttributes(h, nullptr, &alpha, &flags));
    // An alpha of 1 out of 255 leaves the layered window practically invisible without being fully
    // transparent.
    EXPECT_EQ(alpha, 1);
    EXPECT_FALSE(DoLayered(h, true)) << "already layered";
    EXPECT_FALSE(DoLayered(h, false));
    EXPECT_EQ(win::GetWindowLong(h, win::GWL_EXSTYLE) & win::WS_EX_LAYERED, 0);
    // Taking the style off also leaves the window hidden, so a caller that wants it on the screen
    // has to show it.
    EXPECT_EQ(win::GetWindowLong(h, win::GWL_STYLE) & win::WS_VISIBLE, 0);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// An MDI parent that notes the popups its own procedure is asked to prepare.
class PopupNotingForm : public fw::TForm {
    FW_CLASS(PopupNotingForm, fw::TForm)
public:
    explicit PopupNotingForm(fw::TComponent* owner) : fw::TForm(owner) {}
    void WndProc(fw::TMessage& m) override {
        // The popup is noted before it is passed on. A popup that the provider answers by itself
        // does not get this far, and that is how the test tells the two ways apart.
        if (m.Msg == win::WM_INITMENUPOPUP) popups.push_back(reinterpret_cast<win::HMENU>(m.WParam));
        fw::TForm::WndProc(m);
    }
    std::vector<win::HMENU> popups;
};

TEST_F(FormMessagesTest, WindowMenuOfAnMdiParentListsTheChildrenOnceAndOtherPopupsGoOn) {
    auto* main = new PopupNotingForm(fw::Application);
    main->SetFormStyle(fw::fsMDIForm);
    main->SetBounds(40, 40, 640, 480);
    auto* bar = new fw::TMainMenu(main);
    // Every top item gets a subitem, so it is a popup with a menu handle that WM_INITMENUPOPUP can
    // name.
    auto top = [&](const char* caption) {
        auto* item = new fw::TMenuItem(bar);
        item->SetCaption(caption);
        auto* sub = new fw::TMenuItem(bar);
        sub->SetCaption(std::string(caption) + " item");
        item->Add(sub);
        bar->Items()->Add(item);
        return item;
    };
    fw::TMenuItem* file = top("&File");
    fw::TMenuItem* window = top("&Window");
    main->SetMenu(bar);
    main->SetWindowMenu(window);
    // MDI children attach to the application's main form, so this has to be set before any child
    // is made.
    fw::Application->SetMainForm(main);
    main->HandleNeeded();
    auto* provider = new TsSkinProvider(main);
    win::SendMessage(main->Handle(), SM_MORVANTCMD, MakeSkinCommand(SKC_NEWSKIN),
                     reinterpret_cast<win::LPARAM>(manager));
    main->Show();
    Pump();
    // Without children every popup goes on.
    win::SendMessage(main->Handle(), win::WM_INITMENUPOPUP, reinterpret_cast<win::WPARAM>(window->Handle()),
                     1);
    EXPECT_EQ(main->popups.size(), 1u);
    std::vector<fw::TForm*> children;
    for (const char* caption : {"One", "Two", "Three"}) {
        auto* c = new fw::TForm(fw::Application);
        c->SetFormStyle(fw::fsMDIChild);
        c->SetCaption(caption);
        c->Show();
        children.push_back(c);
    }
    Pump();
    ASSERT_EQ(main->MDIChildCount(), 3);
    auto captions = [&] {
        std::vector<std::string> r;
        for (int i = 0; i < window->Count(); ++i)
            r.push_back(window->Items(i)->Caption() + (window->Items(i)->Checked() ? "*" : ""));
        return r;
    };
    // The menu's own item and a line come first, then the children in the order of MDIChildren,
    // with a star for the checked one, which must be the active child.
    std::vector<std::string> expected{"&Window item", "-"};
    for (int i = 0; i < 3; ++i)
        expected.push_back(main->MDIChildren(i)->Caption() +
                           (main->MDIChildren(i) == main->ActiveMDIChild() ? "*" : ""));
    // The second round shows that the list is replaced and not added to: the menu must still have
    // its own item, one line and three children.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        main->popups.clear();
        EXPECT_EQ(win::SendMessage(main->Handle(), win::WM_INITMENUPOPUP,
                                   reinterpret_cast<win::WPARAM>(window->Handle()), 1),
                  0);
        EXPECT_TRUE(main->popups.empty()) << "the Window menu is answered by the provider";
        EXPECT_EQ(captions(), expected);
    }
    // Any other popup reaches the form's own procedure.
    win::SendMessage(main->Handle(), win::WM_INITMENUPOPUP, reinterpret_cast<win::WPARAM>(file->Handle()), 0);
    EXPECT_EQ(main->popups, std::vector<win::HMENU>{file->Handle()});
    // A list item brings its child to the front.
    fw::TMenuItem* last = window->Items(window->Count() - 1);
    // The last item belongs to child 2. The child is looked up before the click, because bringing
    // it to the front may change the order of MDIChildren.
    fw::TCustomForm* target = main->MDIChildren(2);
    last->Click();
    Pump();
    EXPECT_EQ(main->ActiveMDIChild(), target);
    // The children go first, then the provider while its form still exists, and the application
    // lets go of the main form before that form is deleted. The fixture knows none of these, as f
    // was not used.
    for (fw::TForm* c : children) delete c;
    delete provider;
    fw::Application->SetMainForm(nullptr);
    delete main;
}

}  // namespace
}  // namespace qorvel::test
