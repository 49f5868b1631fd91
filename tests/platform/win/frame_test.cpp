// System scroll bars, system commands, the modal move/size loop, carets, the clipboard and monitors.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::ClientPoint;
using qorvel::test::MessageNames;
using qorvel::test::MessageSpy;
using qorvel::test::PlainProc;
using qorvel::test::TestClock;
namespace t = qorvel::test;

namespace {

// Feeds queued input steps one at a time whenever a loop runs out of messages, so modal loops can
// be driven without blocking. Each step is one presenter call.
class InputScript {
public:
    // The hook captures this, so the script must stay alive while a loop it feeds is running.
    // Tests declare it before injecting the press that starts the loop.
    explicit InputScript(std::deque<std::function<void()>> steps) : steps_(std::move(steps)) {
        loop::SetIdleHook([this] {
            // Running dry is a test failure, but the loop still has to end: Escape and a button
            // release are injected so that a modal loop stops instead of hanging the run.
            if (steps_.empty()) {
                ADD_FAILURE() << "a loop waited with no input left";
                win::presenter::Key(VK_ESCAPE, true);
                win::presenter::Key(VK_ESCAPE, false);
                win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, POINT{0, 0});
                return;
            }
            // The step leaves the queue before it runs, so if it reaches the idle hook again from
            // inside, the next step follows and not the same one.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
        });
    }
    // Clears the hook and does not restore an earlier one, so two scripts cannot overlap; the
    // tests close the block of one before starting another.
    ~InputScript() { loop::SetIdleHook(nullptr); }
    // False when the loop ended before using all its input.
    bool Done() const { return steps_.empty(); }

private:
    std::deque<std::function<void()>> steps_;
};

class Frame : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("FrameWnd", PlainProc);
        // 400x300 at (100, 100): the numbers expected in the tests below count from this
        // rectangle.
        top = CreateWindowEx(0, "FrameWnd", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
        t::Pump();
    }
    // Worked out from the current window rectangle on each call, so it still hits the caption
    // after the window has been moved or maximized.
    POINT CaptionPoint() {
        RECT wr;
        GetWindowRect(top, &wr);
        return POINT{wr.left + 150,
                     wr.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    }
    HWND top = nullptr;
};

TEST_F(Frame, ScrollInfoIsClampedAndTheBarShowsWhenNeeded) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 500;
    // The highest position is nMax - nPage + 1, here 99 - 10 + 1 = 90, so 500 is cut to 90 and the
    // result is the position really set.
    EXPECT_EQ(SetScrollInfo(top, SB_VERT, &si, TRUE), 90);  // the last page starts at 90
    // The window was created without WS_VSCROLL; setting a range that can scroll adds the style.
    EXPECT_TRUE(GetWindowLong(top, GWL_STYLE) & WS_VSCROLL);
    RECT cr;
    GetClientRect(top, &cr);
    RECT wr;
    GetWindowRect(top, &wr);
    int f = GetSystemMetrics(SM_CXFRAME);
    // The client area gives up the frame on both sides and the width of the new bar.
    EXPECT_EQ(cr.right, 400 - 2 * f - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 90);
    // SetScrollPos returns the position before the call, so the 90 is the old one; -5 itself is
    // cut to nMin, which the next line reads as 0.
    EXPECT_EQ(SetScrollPos(top, SB_VERT, -5, TRUE), 90);
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 0);
    int mn = -1, mx = -1;
    GetScrollRange(top, SB_VERT, &mn, &mx);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 99);
    SCROLLBARINFO sbi;
    ASSERT_TRUE(GetScrollBarInfo(top, OBJID_VSCROLL, &sbi));
    EXPECT_EQ(sbi.rgstate[0], 0u);
    EXPECT_EQ(sbi.rcScrollBar.right, wr.right - f);
    // Thumb offsets count from the bar's own top, so at position 0 the thumb begins right after
    // the arrow button.
    EXPECT_EQ(sbi.xyThumbTop, sbi.dxyLineButton);  // at the top
    EXPECT_GT(sbi.xyThumbBottom, sbi.xyThumbTop);
    // A page as large as the range leaves nothing to scroll: the bar goes away.
    si.fMask = SIF_PAGE;
    // Only the page is in the mask, so the range stays 0 to 99. Those are 100 units, and a page of
    // 100 leaves 0 as the only position.
    si.nPage = 100;
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLong(top, GWL_STYLE) & WS_VSCROLL);
    ASSERT_TRUE(GetScrollBarInfo(top, OBJID_VSCROLL, &sbi));
    EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_INVISIBLE);
    // ...unless asked to stay, disabled.
    si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLong(top, GWL_STYLE) & WS_VSCROLL);
    ASSERT_TRUE(GetScrollBarInfo(top, OBJID_VSCROLL, &sbi));
    EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_UNAVAILABLE);
    EXPECT_TRUE(ShowScrollBar(top, SB_BOTH, FALSE));
    EXPECT_FALSE(GetWindowLong(top, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(Frame, DraggingTheThumbSendsTrackPositionAndEnd) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 199;
    si.nPage = 20;
    si.nPos = 0;
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    SCROLLBARINFO sbi;
    GetScrollBarInfo(top, OBJID_VSCROLL, &sbi);
    int x = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
    // rcScrollBar is in screen coordinates while the thumb's ends are offsets inside the bar,
    // hence the sum.
    POINT thumb{x, sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2};
    POINT down{x, sbi.rcScrollBar.bottom - sbi.dxyLineButton / 2};  // the down arrow
    MessageSpy spy;
    spy.Watch(top);
    {
        // The press below enters the tracking loop inside Pump; these steps then move the thumb by
        // 60 pixels and let go.
        InputScript script({[&] {
                                win::presenter::MouseMove(POINT{thumb.x, thumb.y + 60});
                            },
                            [&] {
                                win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false,
                                                                 POINT{thumb.x, thumb.y + 60});
                            }});
        win::presenter::MouseMove(thumb);
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, thumb);
        t::Pump();
        EXPECT_TRUE(script.Done());
    }
    std::vector<WORD> codes;
    int trackPos = -1, finalPos = -1;
    for (auto& m : spy.Log())
        if (m.message == WM_VSCROLL) {
            codes.push_back(LOWORD(m.wParam));
            // The position travels in the high word of wParam, next to the code in the low word.
            if (LOWORD(m.wParam) == SB_THUMBTRACK) trackPos = HIWORD(m.wParam);
            if (LOWORD(m.wParam) == SB_THUMBPOSITION) finalPos = HIWORD(m.wParam);
        }
    EXPECT_EQ(codes, (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    // The exact value depends on the length of the track, so the test asks only that the thumb
    // moved and that the final position repeats the last tracked one.
    EXPECT_GT(trackPos, 0);
    EXPECT_EQ(finalPos, trackPos);
    // The default handling does not move the position itself: the window does that.
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 0);
    // A click on the arrow: one line down, then the end.
    spy.Clear();
    {
        // The release is the only step: it ends the arrow's loop, so one line is scrolled.
        InputScript script(
            {[&] { win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, down); }});
        win::presenter::MouseMove(down);
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, down);
        t::Pump();
    }
    codes.clear();
    for (auto& m : spy.Log()) {
        if (m.message == WM_VSCROLL) codes.push_back(LOWORD(m.wParam));
    }
    EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(Frame, SystemCommandsChangeTheWindowState) {
    SendMessage(top, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(top));
    SendMessage(top, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(top));
    SendMessage(top, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(top));
    SendMessage(top, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(top));
    // Double click on the caption maximizes and restores.
    TestClock clock;
    t::Click(CaptionPoint());
    t::Click(CaptionPoint());
    EXPECT_TRUE(IsZoomed(top));
    // Lets the double-click time run out, so that the third click starts a new pair and is not
    // joined to the earlier two.
    clock.Advance(1000);
    t::Click(CaptionPoint());
    t::Click(CaptionPoint());
    EXPECT_FALSE(IsZoomed(top));
    // Alt+F4 closes through SC_CLOSE and WM_CLOSE.
    MessageSpy spy;
    spy.Watch(top);
    SetFocus(top);
    // Alt is still held while F4 goes down, which is what makes it a system key and leads to the
    // close command.
    t::KeyDown(VK_MENU);
    t::PressKey(VK_F4);
    t::KeyUp(VK_MENU);
    EXPECT_FALSE(IsWindow(top));
    // The spy's log can still be read after the window is gone. Comparing names instead of numbers
    // makes a failure readable.
    EXPECT_EQ(MessageNames(spy.Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY})),
              MessageNames({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

TEST_F(Frame, CaptionDragRunsTheMoveLoopWithTimersRunning) {
    TestClock clock;
    // Static because a lambda passed as a timer procedure cannot capture; it is set to zero
    // separately so that a repeated run starts afresh.
    static int ticks;
    ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
    MessageSpy spy;
    spy.Watch(top);
    POINT start = CaptionPoint();
    {
        // Inside the loop: twice let the clock run to the next timer, then move and let go.
        int idle = 0;
        // The hook counts how often the loop falls idle: the first two times serve the timer, the
        // third moves the pointer, and from the fourth on the button is released, again if need
        // be, so the loop cannot wait forever.
        loop::SetIdleHook([&] {
            ++idle;
            if (idle <= 2) {
                // The cast is valid only because the TestClock above has put a manual clock in
                // place.
                auto& c = static_cast<win::clock::ManualClock&>(win::clock::Current());
                // Jumps straight to the due time, so the 20 ms timer fires without real waiting
                // and must be dispatched by the move loop itself.
                c.Set(loop::NextTimerDueMs());
                return;
            }
            if (idle == 3) win::presenter::MouseMove(POINT{start.x + 30, start.y + 40});
            if (idle >= 4)
                win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false,
                                                 POINT{start.x + 30, start.y + 40});
        });
        win::presenter::MouseMove(start);
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, start);
        t::Pump();
        loop::SetIdleHook(nullptr);
    }
    RECT wr;
    GetWindowRect(top, &wr);
    // The pointer moved by (+30, +40), which takes the corner from (100, 100) to (130, 140).
    EXPECT_EQ(wr.left, 130);
    EXPECT_EQ(wr.top, 140);
    EXPECT_GE(ticks, 2);
    KillTimer(nullptr, timer);
    auto seq = spy.Only({WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE});
    // One pointer move gives exactly one WM_MOVING between entering and leaving the loop.
    EXPECT_EQ(MessageNames(seq), MessageNames({WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Frame, BorderDragResizesAndEscapeCancels) {
    RECT wr;
    GetWindowRect(top, &wr);
    // A rectangle's right edge is exclusive, so right - 1 is the last column of the border. Half
    // the height keeps the point away from the corners, which would size in two directions.
    POINT edge{wr.right - 1, (wr.top + wr.bottom) / 2};
    MessageSpy spy;
    spy.Watch(top);
    {
        InputScript script({[&] {
                                win::presenter::MouseMove(POINT{edge.x + 50, edge.y});
                            },
                            [&] {
                                win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false,
                                                                 POINT{edge.x + 50, edge.y});
                            }});
        win::presenter::MouseMove(edge);
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, edge);
        t::Pump();
    }
    RECT after;
    GetWindowRect(top, &after);
    // The width grows from 400 by the 50 pixels dragged.
    EXPECT_EQ(after.right - after.left, 450);
    bool sawSizing = false;
    for (auto& m : spy.Log()) {
        if (m.message == WM_SIZING) {
            sawSizing = true;
            EXPECT_EQ(m.wParam, WMSZ_RIGHT);
        }
    }
    EXPECT_TRUE(sawSizing);
    // Escape puts the window back where it was.
    GetWindowRect(top, &wr);
    // The window is now 450 wide, so the border has to be located again.
    edge = POINT{wr.right - 1, (wr.top + wr.bottom) / 2};
    {
        // Escape arrives after the size has already followed the pointer, so cancelling has
        // something to undo. The button is still down at that moment and is released as a separate
        // last step.
        InputScript script(
            {[&] {
                 win::presenter::MouseMove(POINT{edge.x + 80, edge.y});
             },
             [&] {
                 win::presenter::Key(VK_ESCAPE, true);
                 win::presenter::Key(VK_ESCAPE, false);
             },
             [&] { win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, edge); }});
        win::presenter::MouseMove(edge);
        win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, edge);
        t::Pump();
        t::Pump();
    }
    GetWindowRect(top, &after);
    EXPECT_EQ(after, wr);
}

TEST_F(Frame, CaretDrawsByInvertingAndHidesForPainting) {
    RECT cr;
    GetClientRect(top, &cr);
    // Paints anything pending first, so that the sampled pixel is the window's final background.
    UpdateWindow(top);
    // The caret will be 2x10 at (10, 10), covering columns 10 and 11 and rows 10 to 19, so (11,
    // 11) lies inside it.
    COLORREF before = t::ClientPixel(top, 11, 11);
    ASSERT_TRUE(CreateCaret(top, nullptr, 2, 10));
    SetCaretPos(10, 10);
    EXPECT_EQ(t::ClientPixel(top, 11, 11), before);  // a new caret is hidden
    ShowCaret(top);
    COLORREF on = t::ClientPixel(top, 11, 11);
    EXPECT_EQ(on, RGB(255 - GetRValue(before), 255 - GetGValue(before), 255 - GetBValue(before)));
    HideCaret(top);
    // Inverting a second time gives the old colour back, so hiding needs no saved copy of the
    // pixels.
    EXPECT_EQ(t::ClientPixel(top, 11, 11), before);
    ShowCaret(top);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p, (POINT{10, 10}));
    // The caret is destroyed while shown, so this has to undo the inversion as well.
    DestroyCaret();
    EXPECT_EQ(t::ClientPixel(top, 11, 11), before);
    EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(Frame, ClipboardHoldsTextAndTalksToTheBridge) {
    std::string published;
    // The first function receives text the program puts on the clipboard, the second supplies text
    // from the display. It is null here, so only publishing is tested.
    SetClipboardBridge(ClipboardBridge{[&](const std::string& s) { published = s; }, nullptr});
    EXPECT_EQ(SetClipboardData(CF_TEXT, MakeClipboardText("x")), nullptr);  // not open
    ASSERT_TRUE(OpenClipboard(top));
    EXPECT_FALSE(OpenClipboard(top));  // already open
    EXPECT_TRUE(EmptyClipboard());
    HANDLE h = MakeClipboardText("Уровень 12.5");
    // Success returns the same handle, which from then on belongs to the clipboard. The text is
    // published at once, before the clipboard is closed.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, h), h);
    EXPECT_EQ(published, "Уровень 12.5");
    CloseClipboard();
    // The text was stored as CF_UNICODETEXT, yet it can also be asked for as CF_TEXT.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    OpenClipboard(nullptr);
    EXPECT_STREQ(ClipboardTextOf(GetClipboardData(CF_TEXT)), "Уровень 12.5");
    EmptyClipboard();
    EXPECT_EQ(ClipboardTextOf(h), nullptr);  // the old handle died with the contents
    // With nothing of its own the program asks the display's clipboard.
    SetClipboardBridge(ClipboardBridge{nullptr, [](std::string* out) {
                                           *out = "from X";
                                           return true;
                                       }});
    // The clipboard was emptied above, so this text can only come from the bridge.
    EXPECT_STREQ(ClipboardTextOf(GetClipboardData(CF_TEXT)), "from X");
    EmptyClipboard();
    CloseClipboard();
    // Takes the test's functions out again so that later tests do not call them.
    SetClipboardBridge(ClipboardBridge{});
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(Frame, MonitorsFollowTheScreenSize) {
    SetScreenSize(1280, 720);
    // Leaves a strip of 30 pixels at the bottom outside the work area, so the two rectangles in
    // MONITORINFO can be told apart.
    SetWorkArea(RECT{0, 0, 1280, 690});
    HMONITOR m = MonitorFromWindow(top, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(m);
    MONITORINFO mi;
    ASSERT_TRUE(GetMonitorInfo(m, &mi));
    EXPECT_EQ(mi.rcMonitor, (RECT{0, 0, 1280, 720}));
    EXPECT_EQ(mi.rcWork, (RECT{0, 0, 1280, 690}));
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    // The same point far off the screen gives null or the only monitor, depending on the flag
    // alone.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST), m);
    RECT off{3000, 3000, 3100, 3100};
    EXPECT_EQ(MonitorFromRect(&off, MONITOR_DEFAULTTONULL), nullptr);
    // Maximizing uses the work area.
    ShowWindow(top, SW_MAXIMIZE);
    RECT cr;
    GetClientRect(top, &cr);
    RECT wr;
    GetWindowRect(top, &wr);
    // A maximized window hangs its frame over the work area at the top and bottom, so it is two
    // frame heights taller than 690.
    EXPECT_EQ(wr.bottom - wr.top, 690 + 2 * GetSystemMetrics(SM_CYFRAME));
    MONITORINFO small;
    // A cbSize too small for the structure makes the call fail.
    small.cbSize = 4;
    EXPECT_FALSE(GetMonitorInfo(m, &small));
}

}  // namespace

#include "platform/gdi/system_table.h"

namespace {

TEST_F(Frame, OutlineDraggingDrawsOnTheScreenOverlayThenMoves) {
    // Turns off dragging with full contents in the shared table; ResetSystemTable below puts it
    // back before the checks.
    SystemTable table = CurrentSystemTable();
    table.dragFullWindows = false;
    SetSystemTable(table);
    POINT start = CaptionPoint();
    POINT end{start.x + 200, start.y + 100};
    RECT before;
    GetWindowRect(top, &before);
    COLORREF outlineSeen = CLR_INVALID, desktop = GetSysColor(COLOR_DESKTOP);
    RECT during{};
    int idle = 0;
    loop::SetIdleHook([&] {
        ++idle;
        if (idle == 1) {
            win::presenter::MouseMove(end);
        } else if (idle == 2) {
            // The window has not moved yet; an inverted outline shows where it will go.
            GetWindowRect(top, &during);
            // The window would land on (300, 200) to (700, 500), so the sampled point (350, 498)
            // is on the outline's bottom edge. The old window ends at 400, so the desktop lies
            // underneath and its inverted colour is expected.
            outlineSeen =
                t::ScreenPixel(before.left + 250, before.bottom + 100 - 2);  // bottom edge, over the desktop
            win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, end);
        } else {
            // Releases again if the loop is still waiting, so that it ends in any case.
            win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, end);
        }
    });
    win::presenter::MouseMove(start);
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, start);
    t::Pump();
    loop::SetIdleHook(nullptr);
    ResetSystemTable();
    // The rectangle read in the middle of the drag equals the first one: only the outline had
    // moved.
    EXPECT_EQ(during, before);
    EXPECT_EQ(outlineSeen, RGB(255 - GetRValue(desktop), 255 - GetGValue(desktop), 255 - GetBValue(desktop)));
    RECT after;
    GetWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left + 200);
    EXPECT_EQ(after.top, before.top + 100);
    // The overlay is gone: the screen shows the window's own pixels where the outline was.
    EXPECT_EQ(t::ScreenPixel(after.left + 1, after.top + 50), t::WindowPixel(top, 1, 50));
    // The point (200, 450) is below the old place and left of the new one, so neither window
    // position covers it.
    EXPECT_EQ(t::ScreenPixel(before.left + 100, before.bottom + 50), desktop);
}

}  // namespace

namespace {

int g_moveSizeCalls = 0;
// A nonzero result for HCBT_MOVESIZE refuses the move; other codes go on to the next hook. The
// count sits at namespace scope because a hook procedure has no context argument.
LRESULT VetoMoveSize(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_MOVESIZE) {
        ++g_moveSizeCalls;
        return 1;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(Frame, MoveSizeHookCanRefuseTheLoop) {
    g_moveSizeCalls = 0;
    HHOOK hook = SetWindowsHookEx(WH_CBT, VetoMoveSize, nullptr, 0);
    MessageSpy spy;
    spy.Watch(top);
    // No input is queued: a refused command returns at once, whereas a loop that did start would
    // find nothing to end it.
    SendMessage(top, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_moveSizeCalls, 1);
    EXPECT_EQ(spy.Count(top, WM_ENTERSIZEMOVE), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Frame, ScrollWindowCanMoveTheChildren) {
    HWND kid = CreateWindowEx(0, "FrameWnd", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 30, top, nullptr, nullptr,
                              nullptr);
    // The child at (10, 20) moves by (+5, -10) to (15, 10).
    ScrollWindowEx(top, 5, -10, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
    RECT r;
    GetWindowRect(kid, &r);
    POINT p{r.left, r.top};
    // GetWindowRect gives screen coordinates, so the corner is converted before it is compared
    // with the child's place in its parent.
    ScreenToClient(top, &p);
    EXPECT_EQ(p, (POINT{15, 10}));
    // Without the flag children stay.
    ScrollWindowEx(top, 5, 5, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    GetWindowRect(kid, &r);
    p = POINT{r.left, r.top};
    ScreenToClient(top, &p);
    // Still the place left by the first scroll; moving along again would have given (20, 15).
    EXPECT_EQ(p, (POINT{15, 10}));
}

}  // namespace
