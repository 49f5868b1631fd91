// Mouse and keyboard input through the presenter's path: hit testing, capture, double clicks,
// tracking, focus and activation transitions, keyboard state and translation, cursors, carets.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::ClientPoint;
using qorvel::test::MessageNames;
using qorvel::test::MessageSpy;
using qorvel::test::PlainProc;
using qorvel::test::TestClock;
namespace t = qorvel::test;

namespace {

// Each test starts with a visible top-level window and two 100 x 100 children side by side, at
// client x 10 and x 200. The children differ in class style: `left` accepts double clicks, `right`
// does not. The capture test derives a coordinate from the 190 pixels between their left edges, so
// moving a child changes expected values further down.
class Input : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("InWnd", PlainProc, CS_DBLCLKS);
        RegisterTestClass("InWndNoDbl", PlainProc, 0);
        // The parent comes first, because both children are created with its handle.
        top = CreateWindowEx(0, "InWnd", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
        left = CreateWindowEx(0, "InWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, nullptr, nullptr,
                              nullptr);
        right = CreateWindowEx(0, "InWndNoDbl", "", WS_CHILD | WS_VISIBLE, 200, 10, 100, 100, top, nullptr,
                               nullptr, nullptr);
    }
    HWND top = nullptr, left = nullptr, right = nullptr;
};

TEST_F(Input, MouseMessagesGoToTheWindowUnderThePointWithClientCoordinates) {
    MessageSpy spy;
    spy.Watch(left);
    spy.Watch(top);
    t::MoveMouse(ClientPoint(left, 5, 6));
    // The click lands where the pointer already is, so the expected list below holds a single
    // WM_MOUSEMOVE. The move, the press and the release each go through a hit test and a cursor
    // request before their own message arrives.
    t::Click(ClientPoint(left, 5, 6));
    // The spy also watches `top`, so the log is narrowed to `left` before the order is compared.
    auto msgs = spy.Only({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}, left);
    EXPECT_EQ(MessageNames(msgs),
              MessageNames({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCHITTEST, WM_SETCURSOR,
                            WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
    for (auto& m : spy.Log())
        if (m.hwnd == left && m.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(GET_X_LPARAM(m.lParam), 5);
            EXPECT_EQ(GET_Y_LPARAM(m.lParam), 6);
            EXPECT_EQ(m.wParam & MK_LBUTTON, MK_LBUTTON);
        }
    // Non-client: the caption of the top-level window.
    spy.Clear();
    RECT wr;
    GetWindowRect(top, &wr);
    // The point is taken in screen coordinates from the window rectangle. Adding the frame height
    // plus 5 pixels steps over the sizing border, which would give a different hit-test code from
    // the caption.
    t::MoveMouse(POINT{wr.left + 150, wr.top + GetSystemMetrics(SM_CYFRAME) + 5});
    // This has to be an assertion: with no message in the log, the loop below would check nothing
    // and still pass.
    ASSERT_EQ(spy.Count(top, WM_NCMOUSEMOVE), 1);
    for (auto& m : spy.Log())
        if (m.message == WM_NCMOUSEMOVE) {
            // Non-client mouse messages carry the hit-test code in wParam, where client messages
            // carry the button and key flags.
            EXPECT_EQ(static_cast<LRESULT>(m.wParam), HTCAPTION);
        }
}

TEST_F(Input, DoubleClicksNeedTheClassStyleTimeAndPlace) {
    // Time is stepped by hand, so the gaps between clicks do not depend on how fast the test runs.
    TestClock clock;
    // `target` points at a handle of the fixture, `gapMs` is the pause between the two clicks and
    // `dx` the sideways shift of the second one. `dbl` decides both expected counts.
    struct Case {
        HWND* target;
        int gapMs;
        int dx;
        bool dbl;
    };
    const Case cases[] = {
        {&left, 100, 0, true},    // quick, same place, CS_DBLCLKS
        {&left, 600, 0, false},   // too slow
        {&left, 100, 20, false},  // moved too far
        {&right, 100, 0, false},  // class without CS_DBLCLKS
    };
    for (const Case& c : cases) {
        MessageSpy spy;
        spy.Watch(*c.target);
        // Keeps the rows apart. Without the pause, the last click of one row and the first of the
        // next could pair up as a double click, since the rows reuse the same spot in `left`. The
        // table already treats 600 ms as too slow, so 1000 ms is enough.
        clock.Advance(1000);
        t::Click(ClientPoint(*c.target, 20, 20));
        clock.Advance(static_cast<std::uint64_t>(c.gapMs));
        t::Click(ClientPoint(*c.target, 20 + c.dx, 20));
        EXPECT_EQ(spy.Count(*c.target, WM_LBUTTONDBLCLK), c.dbl ? 1 : 0) << c.gapMs << " " << c.dx;
        // A double click replaces the second press, it does not follow it: one WM_LBUTTONDOWN and
        // one WM_LBUTTONDBLCLK. When the clicks do not pair, both presses arrive as
        // WM_LBUTTONDOWN.
        EXPECT_EQ(spy.Count(*c.target, WM_LBUTTONDOWN), c.dbl ? 1 : 2);
    }
}

TEST_F(Input, CaptureRoutesEverythingAndAnnouncesItsLoss) {
    MessageSpy spy;
    spy.Watch(left);
    spy.Watch(right);
    // SetCapture returns the previous holder, so null shows that no window held the capture
    // before.
    EXPECT_EQ(SetCapture(left), nullptr);
    EXPECT_EQ(GetCapture(), left);
    t::MoveMouse(ClientPoint(right, 5, 5));
    EXPECT_EQ(spy.Count(left, WM_MOUSEMOVE), 1);
    EXPECT_EQ(spy.Count(right, WM_MOUSEMOVE), 0);
    for (auto& m : spy.Log())
        if (m.message == WM_MOUSEMOVE) {
            // Client x 5 in `right` is 200 + 5 = 205 in the parent, and `left` starts at 10, which
            // gives 205 - 10 = 195. A capturing window must therefore expect coordinates beyond
            // its own size, and negative ones on the other side.
            EXPECT_EQ(GET_X_LPARAM(m.lParam), 195);  // relative to `left`, outside it
        }
    EXPECT_EQ(SetCapture(right), left);
    EXPECT_EQ(spy.Count(left, WM_CAPTURECHANGED), 1);
    // Checked at this point, while the log holds just the one change, because the release further
    // down is announced to `left` with a different lParam.
    for (auto& m : spy.Log())
        if (m.message == WM_CAPTURECHANGED) {
            EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), right);
        }
    DestroyWindow(right);  // capture ends with the window
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(left);
    ReleaseCapture();
    // The first message came when `right` took the capture, the second from ReleaseCapture.
    // Destroying `right` in between added none, as `left` was not the holder then.
    EXPECT_EQ(spy.Count(left, WM_CAPTURECHANGED), 2);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, FocusTransitionsSendKillThenSet) {
    MessageSpy spy;
    spy.Watch(top);
    spy.Watch(left);
    spy.Watch(right);
    SetFocus(left);
    // Drops the messages from giving `left` the focus, so that the log holds one transition only.
    spy.Clear();
    EXPECT_EQ(SetFocus(right), left);
    // Window and message are collected as pairs in order of arrival. Separate counts could not
    // show that the old window hears of its loss before the new one hears of its gain.
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& m : spy.Log())
        if (m.message == WM_KILLFOCUS || m.message == WM_SETFOCUS) got.emplace_back(m.hwnd, m.message);
    std::vector<std::pair<HWND, UINT>> want = {{left, WM_KILLFOCUS}, {right, WM_SETFOCUS}};
    EXPECT_EQ(got, want);
    for (auto& m : spy.Log()) {
        if (m.message == WM_KILLFOCUS) {
            // Each of the two messages names the other party in wParam: the loser is told who gets
            // the focus, and below the gainer is told who had it.
            EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), right);
        }
        if (m.message == WM_SETFOCUS) {
            EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), left);
        }
    }
    // Hiding or disabling the focus window takes the focus away from it.
    ShowWindow(right, SW_HIDE);
    // Only the hidden window is ruled out; which window gets the focus instead is left open.
    EXPECT_NE(GetFocus(), right);
    SetFocus(left);
    EnableWindow(left, FALSE);
    EXPECT_NE(GetFocus(), left);
    EXPECT_EQ(SetFocus(left), nullptr);  // a disabled window does not take the focus
}

TEST_F(Input, ActivationMovesBetweenTopLevelWindows) {
    // Showing a new top-level window activates it, so `top` starts out inactive and the SetFocus
    // below has a real switch to make.
    HWND other = CreateWindowEx(0, "InWnd", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetActiveWindow(), other);
    MessageSpy spy;
    spy.Watch(top);
    spy.Watch(other);
    SetFocus(left);  // focusing a child activates its top-level window
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetForegroundWindow(), top);
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& m : spy.Log())
        if (m.message == WM_NCACTIVATE || m.message == WM_ACTIVATE) got.emplace_back(m.hwnd, m.message);
    // The losing window gets both of its messages before the gaining one gets either. For each
    // window the frame message, WM_NCACTIVATE, precedes WM_ACTIVATE.
    std::vector<std::pair<HWND, UINT>> want = {
        {other, WM_NCACTIVATE}, {other, WM_ACTIVATE}, {top, WM_NCACTIVATE}, {top, WM_ACTIVATE}};
    EXPECT_EQ(got, want);
    // Activating `top` on the way must not leave the focus on `top` itself.
    EXPECT_EQ(GetFocus(), left);
    EXPECT_EQ(GetTopWindow(nullptr), top);  // the active window comes to the top
    // Clicking the other window's client area activates it (WM_MOUSEACTIVATE first).
    spy.Clear();
    t::Click(ClientPoint(other, 50, 50));
    EXPECT_EQ(GetActiveWindow(), other);
    // The press comes last, so a handler of WM_LBUTTONDOWN already finds its window active.
    auto seq = spy.Only({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}, other);
    EXPECT_EQ(MessageNames(seq), MessageNames({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}));
    // The filter on the window matters: `top` receives a WM_ACTIVATE in the same switch, but with
    // the inactive state.
    for (auto& m : spy.Log())
        if (m.hwnd == other && m.message == WM_ACTIVATE) {
            EXPECT_EQ(LOWORD(m.wParam), WA_CLICKACTIVE);
        }
    // Destroying the active window activates the next one.
    DestroyWindow(other);
    EXPECT_EQ(GetActiveWindow(), top);
}

// A top-level window whose own handler of one activation message destroys it (a program's form
// freed by its paint of the new look): the activation goes on without it.
struct SelfDestroyingActivation {
    // Becomes part of the test name, so it must be unique in the table and made of letters, digits
    // or underscores.
    const char* name;
    UINT message;      // the message whose handling destroys the window
    bool activeState;  // its wParam: the window gaining (true) or losing (false) the activation
};
// The row that the window procedure acts on, or null while it should behave like the default one.
// It is a global because a window procedure has no parameter for test data, and it must point at a
// row that outlives the activation call.
const SelfDestroyingActivation* g_destroyingOn = nullptr;

LRESULT DestroyOnActivationProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    const SelfDestroyingActivation* row = g_destroyingOn;
    // WM_ACTIVATE keeps the state in the low word and a minimized flag in the high word, so
    // testing the whole wParam could take a deactivation for an activation. WM_NCACTIVATE passes a
    // plain true or false. For other messages the value means nothing, and the message comparison
    // below rejects them.
    const bool active = m == WM_ACTIVATE ? LOWORD(w) != WA_INACTIVE : w != 0;
    if (row != nullptr && m == row->message && active == row->activeState) {
        // Disarmed before the window is destroyed, because destroying it can send further
        // activation messages to this same procedure, which would then call DestroyWindow again
        // from inside the first call.
        g_destroyingOn = nullptr;
        DestroyWindow(h);
        // The handle is dead by now, so the message is not passed on to DefWindowProc.
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// The two windows are made in the test body and not in a shared SetUp, as the victim needs its own
// window procedure.
class ActivationDestroys : public t::WindowTest,
                           public ::testing::WithParamInterface<SelfDestroyingActivation> {};

TEST_P(ActivationDestroys, TheWindowAndGoesOnWithoutIt) {
    RegisterTestClass("InWnd", PlainProc);
    RegisterTestClass("SelfDestroying", DestroyOnActivationProc);
    HWND top = CreateWindowEx(0, "InWnd", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
    HWND victim = CreateWindowEx(0, "SelfDestroying", "victim", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
    const SelfDestroyingActivation& row = GetParam();
    // The victim is active, and loses the activation to the other window; or the other way round.
    SetActiveWindow(row.activeState ? top : victim);
    g_destroyingOn = &row;
    SetActiveWindow(row.activeState ? victim : top);
    // Clears the pointer even if the expected message never came, so it cannot affect a later
    // window. In that case the check on the victim fails.
    g_destroyingOn = nullptr;
    EXPECT_FALSE(IsWindow(victim));
    const HWND active = GetActiveWindow();
    // When the victim dies while gaining the activation, either no active window or `top` is
    // accepted, but not the destroyed handle. When it dies while losing it, `top` was the target
    // and must have it, which the stricter check below demands.
    EXPECT_TRUE(active == nullptr || active == top);
    if (!row.activeState) {
        EXPECT_EQ(active, top);
    }
    // Shows that the interrupted switch left nothing behind that blocks a later one.
    SetActiveWindow(top);
    EXPECT_EQ(GetActiveWindow(), top);
}

INSTANTIATE_TEST_SUITE_P(Table, ActivationDestroys,
                         ::testing::Values(SelfDestroyingActivation{"LosingNcActivate", WM_NCACTIVATE, false},
                                           SelfDestroyingActivation{"LosingActivate", WM_ACTIVATE, false},
                                           SelfDestroyingActivation{"GainingNcActivate", WM_NCACTIVATE, true},
                                           SelfDestroyingActivation{"GainingActivate", WM_ACTIVATE, true}),
                         [](const ::testing::TestParamInfo<SelfDestroyingActivation>& row) {
                             return std::string(row.param.name);
                         });

// The answer does two things at once: the window stays inactive and the button press that asked
// the question is thrown away.
LRESULT NoActivateProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
    return DefWindowProc(h, m, w, l);
}

TEST_F(Input, MouseActivateResultCanRefuseAndEat) {
    RegisterTestClass("NoActWnd", NoActivateProc);
    HWND other = CreateWindowEx(0, "NoActWnd", "", WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    // Creating the visible popup may have activated it, so the activation is put back on `top`
    // before the click.
    SetActiveWindow(top);
    MessageSpy spy;
    spy.Watch(other);
    t::Click(ClientPoint(other, 5, 5));
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(spy.Count(other, WM_LBUTTONDOWN), 0);  // eaten
    // Just the press is eaten. Such a window has to cope with a release that has no matching
    // press.
    EXPECT_EQ(spy.Count(other, WM_LBUTTONUP), 1);
}

TEST_F(Input, KeysGoToTheFocusAndTranslateToCharacters) {
    SetFocus(left);
    MessageSpy spy;
    spy.Watch(left);
    t::KeyDown(VK_SHIFT);
    t::PressKey('A');
    t::KeyUp(VK_SHIFT);
    t::PressKey('B');
    t::PressKey('1');
    t::TypeText("Жё");
    std::string chars;
    std::vector<UINT> codepoints;
    for (auto& m : spy.Log())
        if (m.message == WM_CHAR) codepoints.push_back(static_cast<UINT>(m.wParam));
    // Shift is down for A and released before B, hence 'A' but 'b'. The Cyrillic text arrives as
    // one WM_CHAR per code point, U+0416 and U+0451, and not as the bytes of its encoding.
    EXPECT_EQ(codepoints, (std::vector<UINT>{'A', 'b', '1', 0x0416, 0x0451}));
    // The four are Shift, A, B and 1: typed text produces characters without key messages.
    EXPECT_EQ(spy.Count(left, WM_KEYDOWN), 4);
    EXPECT_EQ(spy.Count(left, WM_KEYUP), 4);
    // Alt makes system keys.
    spy.Clear();
    t::KeyDown(VK_MENU);
    t::PressKey('X');
    t::KeyUp(VK_MENU);
    // Alt itself counts as a system key, so there are two presses for one letter.
    EXPECT_EQ(spy.Count(left, WM_SYSKEYDOWN), 2);
    EXPECT_EQ(spy.Count(left, WM_SYSCHAR), 1);
    EXPECT_EQ(spy.Count(left, WM_KEYDOWN), 0);
    // Key state follows what was read.
    t::KeyDown(VK_CONTROL);
    // The high bit means "down now"; the low bit, used for caps lock further down, is the toggle.
    EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
    // One byte per virtual key, indexed by its code. In a byte the "down" bit is 0x80, not 0x8000.
    BYTE keys[256];
    GetKeyboardState(keys);
    EXPECT_TRUE(keys[VK_CONTROL] & 0x80);
    t::KeyUp(VK_CONTROL);
    EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
    // Caps lock toggles.
    t::PressKey(VK_CAPITAL);
    // The toggle bit stays set after the key is released, unlike the "down" bit.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    spy.Clear();
    t::PressKey('Q');
    ASSERT_EQ(spy.Count(left, WM_CHAR), 1);
    // A second press switches the toggle off again, so that caps lock is not left on.
    t::PressKey(VK_CAPITAL);
}

TEST_F(Input, TrackMouseEventReportsLeaveAndHover) {
    TestClock clock;
    MessageSpy spy;
    spy.Watch(left);
    // The pointer has to be inside `left` before tracking is requested; the end of this test shows
    // that a request from elsewhere is answered with an immediate leave.
    t::MoveMouse(ClientPoint(left, 10, 10));
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = left;
    tme.dwHoverTime = 100;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // 150 ms is past the requested hover time of 100 ms while the pointer rests.
    clock.Advance(150);
    EXPECT_EQ(spy.Count(left, WM_MOUSEHOVER), 1);
    t::MoveMouse(ClientPoint(right, 10, 10));
    // The hover already reported does not use up the leave: both were requested and each arrives
    // once.
    EXPECT_EQ(spy.Count(left, WM_MOUSELEAVE), 1);
    // Tracking ended: no more leave messages.
    t::MoveMouse(ClientPoint(left, 10, 10));
    t::MoveMouse(ClientPoint(right, 10, 10));
    // One request gives one leave. A window that wants the next one has to call TrackMouseEvent
    // again after the pointer returns.
    EXPECT_EQ(spy.Count(left, WM_MOUSELEAVE), 1);
    // Asking while the mouse is elsewhere reports the leave at once.
    tme.dwFlags = TME_LEAVE;
    TrackMouseEvent(&tme);
    // No mouse movement follows this request, so the messages are pumped explicitly before
    // counting.
    t::Pump();
    EXPECT_EQ(spy.Count(left, WM_MOUSELEAVE), 2);
}

TEST_F(Input, NonClientTrackingReportsItsOwnLeave) {
    MessageSpy spy;
    spy.Watch(top);
    RECT wr;
    GetWindowRect(top, &wr);
    POINT caption{wr.left + 60, wr.top + 8};
    t::MoveMouse(caption);
    // The rest of the test depends on this point being in the caption, so the window itself is
    // asked first. The hit test takes screen coordinates.
    ASSERT_EQ(SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
    tme.hwndTrack = top;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    t::MoveMouse(POINT{caption.x + 20, caption.y});  // still on the frame
    EXPECT_EQ(spy.Count(top, WM_NCMOUSELEAVE), 0);
    // Client point (150, 150) lies below and between the children, which end at y 110, so the
    // pointer is over `top` itself.
    t::MoveMouse(ClientPoint(top, 150, 150));  // into the client area
    EXPECT_EQ(spy.Count(top, WM_NCMOUSELEAVE), 1);
    EXPECT_EQ(spy.Count(top, WM_MOUSELEAVE), 0);

    // Client tracking ends when the pointer goes onto the frame of the same window.
    tme.dwFlags = TME_LEAVE;
    // The pointer is in the client area at this moment, so this request starts tracking and is not
    // answered at once.
    ASSERT_TRUE(TrackMouseEvent(&tme));
    t::MoveMouse(caption);
    EXPECT_EQ(spy.Count(top, WM_MOUSELEAVE), 1);
    // Still the one from the first part: each kind of leave is counted only for its own kind of
    // request.
    EXPECT_EQ(spy.Count(top, WM_NCMOUSELEAVE), 1);

    // Asking for a non-client leave while the pointer is in the client area reports it at once.
    t::MoveMouse(ClientPoint(top, 150, 150));
    tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
    TrackMouseEvent(&tme);
    t::Pump();
    EXPECT_EQ(spy.Count(top, WM_NCMOUSELEAVE), 2);
}

TEST_F(Input, CursorFollowsTheHitTest) {
    RECT wr;
    GetWindowRect(top, &wr);
    // One pixel inside the left edge and halfway down the 300 pixel window, far from the corners,
    // which have a different cursor.
    t::MoveMouse(POINT{wr.left + 1, wr.top + 150});
    EXPECT_EQ(CursorShape(GetCursor()), 32644);  // IDC_SIZEWE on the left border
    // The right and bottom of a rectangle are exclusive, so the last pixel of the window is one
    // less in both directions.
    t::MoveMouse(POINT{wr.right - 1, wr.bottom - 1});
    EXPECT_EQ(CursorShape(GetCursor()), 32642);  // IDC_SIZENWSE in the corner
    t::MoveMouse(ClientPoint(left, 5, 5));
    EXPECT_EQ(CursorShape(GetCursor()), 32512);  // the class cursor
    // Loading a system cursor twice gives the same handle, so handles can be compared; an unknown
    // identifier gives null.
    EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), LoadCursor(nullptr, IDC_HAND));
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
}

TEST_F(Input, ClipCursorKeepsThePointerInside) {
    RECT clip{100, 100, 200, 200};
    ClipCursor(&clip);
    t::MoveMouse(POINT{500, 50});
    POINT p;
    GetCursorPos(&p);
    // Each axis is clamped separately: x 500 becomes 199, as the right edge is exclusive, and y 50
    // becomes 100, the inclusive top.
    EXPECT_EQ(p, (POINT{199, 100}));
    // The clip belongs to the pointer and not to a window, so it stays until it is lifted with
    // null.
    ClipCursor(nullptr);
    t::MoveMouse(POINT{500, 50});
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{500, 50}));
}

TEST_F(Input, DisabledTopLevelRefusesClicksWithABeep) {
    EnableWindow(top, FALSE);
    MessageSpy spy;
    spy.Watch(left);
    // `left` itself is still enabled; the disabled parent alone keeps the click from it.
    t::Click(ClientPoint(left, 5, 5));
    EXPECT_EQ(spy.Count(left, WM_LBUTTONDOWN), 0);
    // A single beep for the whole click, although it consists of a press and a release.
    EXPECT_EQ(TakeRecordedBeeps().size(), 1u);
    EnableWindow(top, TRUE);
    t::Click(ClientPoint(left, 5, 5));
    EXPECT_EQ(spy.Count(left, WM_LBUTTONDOWN), 1);
}

TEST_F(Input, WheelGoesToTheFocusThenUpTheParents) {
    SetFocus(left);
    MessageSpy spy;
    spy.Watch(left);
    spy.Watch(top);
    // The pointer is over `right` while `left` has the focus, so the delivery to `left` shows that
    // the focus decides and not the position.
    win::presenter::MouseWheel(-120, ClientPoint(right, 5, 5));
    t::Pump();
    EXPECT_EQ(spy.Count(left, WM_MOUSEWHEEL), 1);
    EXPECT_EQ(spy.Count(top, WM_MOUSEWHEEL), 1);  // DefWindowProc passes it to the parent
    for (auto& m : spy.Log())
        if (m.message == WM_MOUSEWHEEL) {
            // The delta is a signed value in the high word of wParam. Reading it unsigned would
            // turn -120 into 65416.
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), -120);
        }
}

}  // namespace
