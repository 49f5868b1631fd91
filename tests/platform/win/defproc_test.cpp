// The default procedure's part in moves started by a program, the visibility flag, settings and colour
// broadcasts, and scroll-bar clicks through system commands.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/idle_script.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace win;
using win::presenter::MouseButton;

// Drives default window handling with injected presenter input and checks the outcome in window
// rectangles, styles and logged messages. Each test gets its windows from Make and, where messages
// matter, attaches a spy afterwards. A call that blocks in a modal loop needs its later input
// queued in a Script beforehand, since nothing after the call runs until the loop ends. Input that
// is injected completely before pumping needs no script.
class DefProc : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("DefWnd", PlainProc, 0, GetSysColorBrush(COLOR_WINDOW));
    }
    // The defaults give a 300x200 window at (100, 100), and the expected rectangles in the tests
    // count from there. The pump lets the creation messages drain before the caller attaches a spy
    // or injects input.
    HWND Make(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int x = 100, int y = 100) {
        HWND h = CreateWindowEx(0, "DefWnd", "w", style, x, y, 300, 200, nullptr, nullptr, nullptr, nullptr);
        Pump();
        return h;
    }
    // Asks the presenter's list instead of IsWindowVisible because the two can differ: a window
    // stays on the screen after its WS_VISIBLE bit is cleared through the style.
    static bool OnScreen(HWND h) {
        auto views = presenter::VisibleTopLevels();
        return std::any_of(views.begin(), views.end(),
                           [h](const presenter::TopLevelView& v) { return v.hwnd == h; });
    }
};

TEST_F(DefProc, MoveByCommandStartsAtTheCursor) {
    HWND h = Make();
    // A program starts the move from a click in its client area, with no point in lParam.
    const POINT grab{150, 180};
    // This sets the origin of the move: the command below carries 0 in lParam, so (150, 180) can
    // only come from the cursor.
    presenter::MouseMove(grab);
    presenter::MouseButtonEvent(MouseButton::Left, true, grab);
    // The steps are queued before SendMessage, which does not return until the move loop has seen
    // the release.
    Script script;
    script.Then([] { presenter::MouseMove(POINT{190, 230}); });
    script.Then([] { presenter::MouseButtonEvent(MouseButton::Left, false, POINT{190, 230}); });
    SendMessage(h, WM_SYSCOMMAND, SC_MOVE | static_cast<WPARAM>(HTCAPTION), 0);
    EXPECT_FALSE(script.overran);
    RECT wr;
    GetWindowRect(h, &wr);
    // The pointer went from (150, 180) to (190, 230), a shift of (+40, +50), so the corner goes
    // from (100, 100) to (140, 150).
    EXPECT_EQ(wr.left, 140);
    EXPECT_EQ(wr.top, 150);
}

// A press on the caption or a border, then the pointer's moves and the release, all arrive before
// the program reads the press (a busy program): the loop starts where the button went down, so the
// window moves or grows by the whole gesture.
TEST_F(DefProc, MoveAndSizeByTheMouseStartWhereTheButtonWentDown) {
    struct Case {
        const char* name;
        LRESULT hit;
        POINT grab;  // relative to the window's top-left corner
        RECT after;  // the window's rectangle after a drag by (+70, +50)
    };
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // Half a caption height below the top border, so the point hits the caption and not the sizing
    // frame.
    const int caption = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    // The window starts as (100, 100, 400, 300). Moving shifts all four edges by (70, 50), giving
    // (170, 150, 470, 350). The right border follows only the horizontal part, so right goes from
    // 400 to 470 and bottom stays at 300.
    const Case cases[] = {
        {"move by the caption", HTCAPTION, POINT{150, caption}, RECT{170, 150, 470, 350}},
        {"size by the right border", HTRIGHT, POINT{300 - frame / 2 - 1, 100}, RECT{100, 100, 470, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make();
        const POINT grab{100 + c.grab.x, 100 + c.grab.y};
        // Makes sure the point lies on the part the case is about; with other metrics the drag
        // could otherwise exercise a different loop.
        ASSERT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), c.hit);
        presenter::MouseMove(grab);
        // Handles the positioning move now, so that only the gesture itself is waiting when the
        // next pump starts.
        Pump();
        presenter::MouseButtonEvent(MouseButton::Left, true, grab);
        presenter::MouseMove(POINT{grab.x + 30, grab.y + 20});
        presenter::MouseMove(POINT{grab.x + 70, grab.y + 50});
        presenter::MouseButtonEvent(MouseButton::Left, false, POINT{grab.x + 70, grab.y + 50});
        Pump();
        RECT wr;
        GetWindowRect(h, &wr);
        EXPECT_EQ(wr, c.after);
        EXPECT_EQ(GetCapture(), nullptr) << "the loop ended with the release";
        // Each case makes its own window, so the next one starts at (100, 100) again.
        DestroyWindow(h);
    }
}

TEST_F(DefProc, ClearingTheVisibleStyleOnlyClearsTheFlag) {
    HWND h = Make();
    MessageSpy spy;
    spy.Watch(h);
    const LONG style = GetWindowLong(h, GWL_STYLE);
    SetWindowLong(h, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_TRUE(OnScreen(h)) << "not taken off the screen";
    // The counts below start here; WM_SHOWWINDOW is counted over everything up to its check, the
    // maximize and the restored flag included.
    spy.Clear();
    InvalidateRect(h, nullptr, TRUE);
    Pump();
    EXPECT_EQ(spy.Count(h, WM_PAINT), 0) << "no painting while the flag is off";
    ShowWindow(h, SW_MAXIMIZE);  // the program's change, unpainted meanwhile
    Pump();
    // The style is read again because maximizing changed it; writing back the value saved in style
    // would lose the maximized bit.
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | static_cast<LONG>(WS_VISIBLE));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(spy.Count(h, WM_SHOWWINDOW), 1) << "only the maximize showed it";
    Pump();
    EXPECT_GE(spy.Count(h, WM_PAINT), 1) << "painted again once the flag is back";

    // Hiding a window whose flag is off takes it off the screen.
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~static_cast<LONG>(WS_VISIBLE));
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(OnScreen(h));
}

// Settings changed with SPIF_SENDCHANGE reach every top-level window; the value is read back.
TEST_F(DefProc, SettingsAndColoursAreBroadcast) {
    HWND a = Make();
    // This popup has no WS_VISIBLE, so the broadcasts are also checked on a hidden top-level
    // window.
    HWND b = Make(WS_POPUP);
    MessageSpy spy;
    spy.Watch(a);
    spy.Watch(b);
    ANIMATIONINFO saved;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETANIMATION, sizeof saved, &saved, 0));

    // action is the value the broadcast must carry in wParam; check reads the setting back through
    // the matching get action.
    struct Case {
        const char* name;
        UINT action;
        std::function<void(UINT)> set;
        std::function<bool()> check;
    };
    // Saved, like the animation setting, to be put back after the loop, because the cases
    // overwrite both.
    BOOL savedDrag = TRUE;
    SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &savedDrag, 0);
    const Case cases[] = {
        {"animation", SPI_SETANIMATION,
         [](UINT ini) {
             ANIMATIONINFO ai;
             ai.iMinAnimate = 0;
             SystemParametersInfo(SPI_SETANIMATION, sizeof ai, &ai, ini);
         },
         [] {
             ANIMATIONINFO ai;
             SystemParametersInfo(SPI_GETANIMATION, sizeof ai, &ai, 0);
             return ai.iMinAnimate == 0;
         }},
        {"drag full windows", SPI_SETDRAGFULLWINDOWS,
         [](UINT ini) { SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, ini); },
         [] {
             BOOL v = TRUE;
             SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &v, 0);
             return v == FALSE;
         }},
        {"work area", SPI_SETWORKAREA,
         [](UINT ini) {
             RECT r{0, 0, 1920, 1040};
             SystemParametersInfo(SPI_SETWORKAREA, 0, &r, ini);
         },
         [] {
             RECT r{};
             SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
             return r == RECT{0, 0, 1920, 1040};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy.Clear();
        c.set(0);
        EXPECT_TRUE(c.check());
        EXPECT_EQ(spy.Count(a, WM_SETTINGCHANGE), 0) << "no SPIF_SENDCHANGE, no message";
        // This sets the same value a second time and still expects one message per window: the
        // broadcast depends on SPIF_SENDCHANGE, not on the value having changed.
        c.set(SPIF_SENDCHANGE | SPIF_UPDATEINIFILE);
        for (HWND h : {a, b}) {
            ASSERT_EQ(spy.Count(h, WM_SETTINGCHANGE), 1);
            for (const auto& m : spy.Log())
                if (m.hwnd == h && m.message == WM_SETTINGCHANGE) {
                    EXPECT_EQ(m.wParam, c.action);
                }
        }
    }
    SystemParametersInfo(SPI_SETANIMATION, sizeof saved, &saved, 0);
    SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, static_cast<UINT>(savedDrag), nullptr, 0);

    // The screens' work area changing (a panel appears) is a setting change of its own.
    spy.Clear();
    // The last case left the work area 1040 high, so 1050 is a real change. The log is not cleared
    // between the two calls, so the count must stay at 1 after the second.
    SetMonitors({MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1050}}});
    EXPECT_EQ(spy.Count(a, WM_SETTINGCHANGE), 1);
    SetMonitors({MonitorDesc{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1050}}});
    EXPECT_EQ(spy.Count(a, WM_SETTINGCHANGE), 1) << "the same area again changes nothing";

    spy.Clear();
    const INT index = COLOR_BTNFACE;
    const COLORREF old = GetSysColor(COLOR_BTNFACE);
    // Writes the present colour back, which tests the broadcast without altering the palette: even
    // an unchanged colour is announced.
    SetSysColors(1, &index, &old);
    EXPECT_EQ(spy.Count(a, WM_SYSCOLORCHANGE), 1);
    EXPECT_EQ(spy.Count(b, WM_SYSCOLORCHANGE), 1);
}

TEST_F(DefProc, ScrollBarClicksGoThroughSystemCommands) {
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 100;
    si.nPage = 10;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    MessageSpy spy;
    spy.Watch(h);
    SCROLLBARINFO sbi;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    // Three pixels above the lower end of the bar, at half its width, so the press lands on the
    // down arrow. The rectangle is already in screen coordinates.
    const POINT down{(sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2, sbi.rcScrollBar.bottom - 3};
    Script script;
    // The press starts a tracking loop inside Pump that lasts until the button comes up, so the
    // release must already be queued.
    script.Then([down] { presenter::MouseButtonEvent(MouseButton::Left, false, down); });
    presenter::MouseMove(down);
    presenter::MouseButtonEvent(MouseButton::Left, true, down);
    Pump();
    auto seq = spy.Only({WM_SYSCOMMAND, WM_VSCROLL}, h);
    // At least two, since the end of scrolling sends a WM_VSCROLL of its own; only the order of
    // the first two matters here.
    ASSERT_GE(seq.size(), 2u) << MessageNames(seq);
    EXPECT_EQ(seq[0], WM_SYSCOMMAND);
    EXPECT_EQ(seq[1], WM_VSCROLL);
    for (const auto& m : spy.Log())
        if (m.message == WM_SYSCOMMAND) {
            // The low four bits of a system command's wParam carry the hit-test code, here the
            // vertical scroll bar's.
            EXPECT_EQ(m.wParam, SC_VSCROLL | static_cast<WPARAM>(HTVSCROLL));
        }
}

// The loops that follow the pointer themselves keep their input when a pump runs inside them (a
// timer procedure or a test driver calling PumpPending): the move or release still reaches them.
TEST_F(DefProc, PointerLoopsKeepTheirInputWhenAPumpRunsInside) {
    HWND h = Make();
    {
        SCOPED_TRACE("a drag detected from a press in the client area");
        POINT grab{50, 50};
        ClientToScreen(h, &grab);
        presenter::MouseMove(grab);
        presenter::MouseButtonEvent(MouseButton::Left, true, grab);
        // Takes the press out of the queue first, as a program would have done before calling
        // DragDetect.
        Pump();
        Script script;
        // The pump runs right after the move is injected, so it could swallow the very move
        // DragDetect is waiting for.
        script.Then([grab] {
            presenter::MouseMove(POINT{grab.x + 20, grab.y});
            loop::PumpPending();
        });
        script.Then([grab] {
            presenter::MouseButtonEvent(MouseButton::Left, false, POINT{grab.x + 20, grab.y});
        });
        POINT client{50, 50};
        EXPECT_TRUE(DragDetect(h, client));
        EXPECT_FALSE(script.overran);
        // DragDetect can return on the move, before the script's release step has run. Letting go
        // here makes sure the next block starts with the button up.
        presenter::MouseButtonEvent(MouseButton::Left, false, POINT{grab.x + 20, grab.y});
        Pump();
    }
    {
        SCOPED_TRACE("a click on the close button");
        MessageSpy spy;
        spy.Watch(h);
        RECT wr;
        GetWindowRect(h, &wr);
        const POINT close{wr.right - GetSystemMetrics(SM_CXSIZE) / 2 - GetSystemMetrics(SM_CXFRAME),
                          wr.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
        ASSERT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
        Script script;
        // Release and pump share one step, so the pump meets the release before the button's loop
        // does; if it were lost there, no SC_CLOSE would follow.
        script.Then([close] {
            presenter::MouseButtonEvent(MouseButton::Left, false, close);
            loop::PumpPending();
        });
        presenter::MouseMove(close);
        presenter::MouseButtonEvent(MouseButton::Left, true, close);
        Pump();
        EXPECT_FALSE(script.overran);
        auto commands = spy.Only({WM_SYSCOMMAND}, h);
        ASSERT_EQ(commands.size(), 1u);
        bool closed = false;
        // The low four bits are masked off because they do not belong to the command.
        for (const auto& m : spy.Log())
            if (m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE) closed = true;
        EXPECT_TRUE(closed);
    }
}

}  // namespace
}  // namespace qorvel::test
