// Positions, z-order, show states, the frame model and hit testing.
#include <gtest/gtest.h>

#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::MessageNames;
using qorvel::test::MessageSpy;
using qorvel::test::PlainProc;

namespace {

// Shared with MinMaxProc as its only input. While x is zero the procedure leaves WM_GETMINMAXINFO
// untouched, so the minimum-size test has to set this before creating its window and put it back
// to zero afterwards.
POINT g_minTrack{0, 0};
// The structure is changed before DefWindowProc is called with the same pointer. Only x is tested,
// so a minimum with a height but zero width would have no effect.
LRESULT MinMaxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GETMINMAXINFO && g_minTrack.x) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = g_minTrack;
    return DefWindowProc(h, m, w, l);
}

// Each test starts with a frameless popup at screen (100, 100) and a bordered child at (10, 10)
// inside it. Because the popup has no frame, its client origin equals its window origin, and the
// expected screen coordinates below are simply parent-relative values plus 100.
class Positions : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("PosWnd", PlainProc);
        RegisterTestClass("MinMaxWnd", MinMaxProc);
        parent = CreateWindowEx(0, "PosWnd", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
        // WS_BORDER takes one pixel on each side, so the child's client area is smaller than its
        // 100 by 50 window and starts one pixel in.
        child = CreateWindowEx(0, "PosWnd", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 50, parent,
                               nullptr, nullptr, nullptr);
    }
    HWND parent = nullptr, child = nullptr;
};

// One SetWindowPos call and what it must cause. Coordinates that the flags tell the call to ignore
// are left at 0, and the message list is in the order of arrival.
struct PosCase {
    const char* name;
    int x, y, cx, cy;
    UINT flags;
    std::vector<UINT> messages;
    UINT changedFlagsSet;  // flags that must be set in WM_WINDOWPOSCHANGED
};

TEST_F(Positions, SetWindowPosNotifications) {
    // Messages outside this list are dropped before comparing, so painting or activation traffic
    // cannot break a case. WM_SHOWWINDOW is watched although no case expects it, so the hide case
    // also checks that SWP_HIDEWINDOW does not send it.
    const std::vector<UINT> kWatched = {
        WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE, WM_SHOWWINDOW};
    // Every case is measured against the starting rectangle 10, 10, 100, 50. That is why
    // "unchanged" passes exactly those numbers: it leaves out SWP_NOMOVE and SWP_NOSIZE, yet
    // expects both in the final message because nothing differed.
    const PosCase cases[] = {
        {"move",
         20,
         30,
         0,
         0,
         SWP_NOSIZE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE},
         SWP_NOCLIENTSIZE},
        {"size",
         0,
         0,
         120,
         60,
         SWP_NOMOVE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE},
         SWP_NOCLIENTMOVE},
        {"move and size",
         5,
         6,
         90,
         40,
         SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE},
         0},
        {"unchanged",
         10,
         10,
         100,
         50,
         SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
         SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE | SWP_NOMOVE | SWP_NOSIZE},
        {"no changing message",
         40,
         40,
         0,
         0,
         SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING,
         {WM_WINDOWPOSCHANGED, WM_MOVE},
         SWP_NOCLIENTSIZE},
        {"frame changed",
         0,
         0,
         0,
         0,
         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED},
         SWP_FRAMECHANGED},
        {"hide",
         0,
         0,
         0,
         0,
         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW,
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
         SWP_HIDEWINDOW},
    };
    for (const PosCase& c : cases) {
        // Puts the child back to the common start, visible, whatever the previous case did. It
        // runs before the spy exists, so its own messages are not recorded.
        SetWindowPos(child, nullptr, 10, 10, 100, 50, SWP_NOZORDER | SWP_SHOWWINDOW);
        MessageSpy spy;
        spy.Watch(child);
        EXPECT_TRUE(SetWindowPos(child, nullptr, c.x, c.y, c.cx, c.cy, c.flags)) << c.name;
        std::vector<UINT> got;
        // Stays 0 if WM_WINDOWPOSCHANGED never arrives, which fails any case that requires a flag.
        // "move and size" requires none and relies on the message list instead.
        UINT changed = 0;
        for (const auto& m : spy.Log()) {
            if (std::find(kWatched.begin(), kWatched.end(), m.message) != kWatched.end())
                got.push_back(m.message);
            if (m.message == WM_WINDOWPOSCHANGED) changed = m.windowPos.flags;
        }
        EXPECT_EQ(MessageNames(got), MessageNames(c.messages)) << c.name;
        // Only the required bits are compared; further flags in the message are allowed.
        EXPECT_EQ(changed & c.changedFlagsSet, c.changedFlagsSet) << c.name;
    }
}

TEST_F(Positions, GeometryAndCoordinates) {
    SetWindowPos(child, nullptr, 10, 20, 100, 50, SWP_NOZORDER);
    RECT r;
    GetWindowRect(child, &r);
    // The parent's origin (100, 100) plus (10, 20) gives the top left, and adding 100 by 50 gives
    // the exclusive right and bottom edges.
    EXPECT_EQ(r, (RECT{110, 120, 210, 170}));
    GetClientRect(child, &r);
    EXPECT_EQ(r, (RECT{0, 0, 98, 48}));  // one-pixel border
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // Client coordinates start inside the border: 110 + 1 and 120 + 1.
    EXPECT_EQ(p, (POINT{111, 121}));
    ScreenToClient(parent, &p);
    // The point is now in screen coordinates, so subtracting the parent's client origin (100, 100)
    // leaves (11, 21).
    EXPECT_EQ(p, (POINT{11, 21}));
    POINT pts[2] = {{0, 0}, {5, 5}};
    MapWindowPoints(child, parent, pts, 2);
    EXPECT_EQ(pts[0], (POINT{11, 21}));
    EXPECT_EQ(pts[1], (POINT{16, 26}));
    // A null target means the screen, and the count of 1 converts just the first point: 11 + 100
    // and 21 + 100.
    MapWindowPoints(parent, nullptr, pts, 1);
    EXPECT_EQ(pts[0], (POINT{111, 121}));
}

// Checks a round trip: grow a wanted client rectangle by the computed frame, create a window with
// the result, and see that its client area lands back on the wanted rectangle.
TEST_F(Positions, AdjustWindowRectMatchesTheFrame) {
    struct Case {
        DWORD style, ex;
        BOOL menu;
    };
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, FALSE},     {WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, TRUE},
        {WS_POPUP | WS_BORDER, 0, FALSE},    {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, FALSE},
        {WS_CHILD, WS_EX_STATICEDGE, FALSE}, {WS_POPUP | WS_DLGFRAME, WS_EX_DLGMODALFRAME, FALSE},
    };
    for (const Case& c : cases) {
        // The wanted client area in screen coordinates, 200 wide and 100 high. It is kept apart
        // from r, which the adjustment overwrites.
        RECT want{50, 60, 250, 160};
        RECT r = want;
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex));
        // The window has no parent, so WS_CHILD is swapped for WS_POPUP here, while the adjustment
        // above still sees the original style. A menu value is passed just when the adjustment was
        // told to leave room for one.
        HWND h =
            CreateWindowEx(c.ex, "PosWnd", "", (c.style & ~WS_CHILD) | ((c.style & WS_CHILD) ? WS_POPUP : 0),
                           r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                           c.menu ? reinterpret_cast<HMENU>(std::uintptr_t{1}) : nullptr, nullptr, nullptr);
        ASSERT_TRUE(h);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        RECT cr;
        GetClientRect(h, &cr);
        // If the frame was computed correctly, the client origin is at (50, 60) on screen for
        // every style.
        EXPECT_EQ(o, (POINT{want.left, want.top})) << std::hex << c.style << " " << c.ex;
        EXPECT_EQ(cr.right, want.right - want.left);
        EXPECT_EQ(cr.bottom, want.bottom - want.top);
        DestroyWindow(h);
    }
}

// The client area's place inside the window rectangle: only the window's own frame counts, never
// the frames of the windows it sits in.
TEST_F(Positions, ClientOffsetInsideTheWindowRect) {
    // Two nested parents with frames of different thickness. If a parent's frame leaked into a
    // child's offset, the cases placed in them would show it.
    HWND framed = CreateWindowEx(0, "PosWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND inner = CreateWindowEx(WS_EX_CLIENTEDGE, "PosWnd", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 7, 9, 200,
                                150, framed, nullptr, nullptr, nullptr);
    ASSERT_TRUE(framed && inner);
    RECT caption{0, 0, 0, 0}, captionMenu{0, 0, 0, 0};
    // Growing an empty rectangle at the origin leaves the frame thickness as negative left and top
    // values, so negating them gives the expected client offset.
    AdjustWindowRectEx(&caption, WS_OVERLAPPEDWINDOW, FALSE, 0);
    AdjustWindowRectEx(&captionMenu, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CLIENTEDGE);
    const POINT frame{-caption.left, -caption.top}, frameMenu{-captionMenu.left, -captionMenu.top};
    const POINT border{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
    const POINT edge{GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)};
    // A vertical bar on the left pushes the client area right by its width and does not move it
    // down.
    const POINT leftBar{GetSystemMetrics(SM_CXVSCROLL), 0};
    struct Case {
        const char* name;
        HWND parent;
        DWORD style, ex;
        bool menu;
        POINT offset;
    };
    // The bordered child and the bordered grandchild expect the same offset although their parents
    // have different frames.
    const Case cases[] = {
        {"caption and frame", nullptr, WS_OVERLAPPEDWINDOW, 0, false, frame},
        {"menu and client edge", nullptr, WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, true, frameMenu},
        {"no frame", nullptr, WS_POPUP, 0, false, {0, 0}},
        {"child without a frame", framed, WS_CHILD, 0, false, {0, 0}},
        {"child with a border", framed, WS_CHILD | WS_BORDER, 0, false, border},
        {"child with a client edge", framed, WS_CHILD, WS_EX_CLIENTEDGE, false, edge},
        {"grandchild with a border", inner, WS_CHILD | WS_BORDER, 0, false, border},
        {"scroll bar on the left", framed, WS_CHILD | WS_VSCROLL, WS_EX_LEFTSCROLLBAR, false, leftBar},
    };
    for (const Case& c : cases) {
        HWND h =
            CreateWindowEx(c.ex, "PosWnd", "", c.style | WS_VISIBLE, 30, 40, 160, 120, c.parent,
                           c.menu ? reinterpret_cast<HMENU>(std::uintptr_t{1}) : nullptr, nullptr, nullptr);
        ASSERT_TRUE(h) << c.name;
        // The offset is relative to the window's own corner, so the creation position (30, 40)
        // must not appear in it.
        EXPECT_EQ(GetClientOffset(h), c.offset) << c.name;
        DestroyWindow(h);
        // A handle to a destroyed window gives a zero offset, the same answer as the null handle
        // below.
        EXPECT_EQ(GetClientOffset(h), (POINT{0, 0})) << c.name << ", destroyed";
    }
    EXPECT_EQ(GetClientOffset(nullptr), (POINT{0, 0}));
}

TEST_F(Positions, HitTestCodesOfTheDefaultFrame) {
    HWND h = CreateWindowEx(0, "PosWnd", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100,
                            100, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // Frame thickness and caption height come from the system metrics, so the points below follow
    // the metrics instead of fixed pixel values.
    int f = GetSystemMetrics(SM_CXFRAME);
    int cap = GetSystemMetrics(SM_CYCAPTION);
    RECT cr;
    GetClientRect(h, &cr);
    POINT client = qorvel::test::ClientPoint(h, 5, 5);
    // The client rectangle excludes the scroll bars, so two pixels past its right edge is in the
    // vertical bar, two past the bottom is in the horizontal bar, and past both is the corner
    // between them.
    POINT vs = qorvel::test::ClientPoint(h, cr.right + 2, 20);
    POINT hs = qorvel::test::ClientPoint(h, 20, cr.bottom + 2);
    POINT grip = qorvel::test::ClientPoint(h, cr.right + 2, cr.bottom + 2);
    struct Case {
        POINT pt;
        LRESULT code;
    };
    // The window spans 100 to 499 across and 100 to 399 down, since the right and bottom edges 500
    // and 400 are exclusive. The values 499 and 399 are therefore its last column and row.
    const Case cases[] = {
        {client, HTCLIENT},
        {{100 + 200, 100 + f + cap / 2}, HTCAPTION},
        {{100, 100 + 150}, HTLEFT},
        {{499, 100 + 150}, HTRIGHT},
        {{100 + 200, 100}, HTTOP},
        {{100 + 200, 399}, HTBOTTOM},
        {{100, 100}, HTTOPLEFT},
        {{499, 399}, HTBOTTOMRIGHT},
        {{100 + f + 3, 100 + f + cap / 2}, HTSYSMENU},
        {vs, HTVSCROLL},
        {hs, HTHSCROLL},
        {grip, HTGROWBOX},
        {{50, 50}, HTNOWHERE},
    };
    RECT close = {};
    for (const Case& c : cases) {
        // WM_NCHITTEST carries screen coordinates packed as two 16-bit halves of lParam, hence the
        // casts to WORD.
        LRESULT got =
            SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(c.pt.x), static_cast<WORD>(c.pt.y)));
        EXPECT_EQ(got, c.code) << c.pt.x << "," << c.pt.y;
    }
    // The three caption buttons, right to left: close, maximize, minimize.
    int y = 100 + f + cap / 2;
    std::vector<LRESULT> seen;
    // Walks left from the first column inside the right frame and stops near the middle, before
    // the system menu. Plain caption pixels are skipped and a repeated code is stored once, so
    // each button adds one entry in the order met.
    for (int x = 499 - f; x > 300; --x) {
        LRESULT ht = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        if (ht != HTCAPTION && (seen.empty() || seen.back() != ht)) seen.push_back(ht);
    }
    (void)close;
    EXPECT_EQ(seen, (std::vector<LRESULT>{HTCLOSE, HTMAXBUTTON, HTMINBUTTON}));
}

TEST_F(Positions, MinimizeMaximizeRestoreAndPlacement) {
    HWND h = CreateWindowEx(0, "PosWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    MessageSpy spy;
    spy.Watch(h);
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    RECT r;
    GetWindowRect(h, &r);
    RECT work = GetWorkArea();
    int f = GetSystemMetrics(SM_CXFRAME);
    // A maximized window is larger than the work area by the frame thickness on each side, which
    // puts its sizing frame outside the visible area.
    EXPECT_EQ(r, (RECT{work.left - f, work.top - f, work.right + f, work.bottom + f}));
    // Starts at a value that is not a SIZE_ code, so a missing WM_SIZE fails the check. If several
    // arrive, the last one counts.
    WPARAM lastSize = 99;
    for (auto& m : spy.Log())
        if (m.message == WM_SIZE) lastSize = m.wParam;
    EXPECT_EQ(lastSize, SIZE_MAXIMIZED);
    spy.Clear();
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    for (auto& m : spy.Log())
        if (m.message == WM_SIZE) lastSize = m.wParam;
    EXPECT_EQ(lastSize, SIZE_MINIMIZED);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The normal rectangle survives both the maximize and the minimize: 50 + 300 and 60 + 200 give
    // the right and bottom edges.
    EXPECT_EQ(wp.rcNormalPosition, (RECT{50, 60, 350, 260}));
    // This flag is how the placement remembers that the window was maximized before it was
    // minimized, and it decides where the first restore goes.
    EXPECT_TRUE(wp.flags & WPF_RESTORETOMAXIMIZED);
    // Restoring a window minimized from maximized brings it back maximized, then normal.
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(h));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{50, 60, 350, 260}));
    // SetWindowPlacement moves the normal position.
    wp.showCmd = SW_SHOWNORMAL;
    // The structure still holds the values read while minimized, so the restore-to-maximized flag
    // is cleared before it is written back.
    wp.flags = 0;
    wp.rcNormalPosition = RECT{10, 20, 210, 170};
    ASSERT_TRUE(SetWindowPlacement(h, &wp));
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{10, 20, 210, 170}));
}

TEST_F(Positions, MinimumTrackSizeLimitsResizing) {
    g_minTrack = POINT{200, 150};
    // The limit is already set at this point, and 300 by 300 is above it, so creation itself is
    // not what gets limited.
    HWND h = CreateWindowEx(0, "MinMaxWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                            nullptr, nullptr);
    // Both 50 and 60 are below the minimum, so width and height are each raised, to 200 and 150.
    SetWindowPos(h, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);
    // The checks above are EXPECT, not ASSERT, so this reset is reached even when they fail and
    // the limit does not leak into later tests.
    g_minTrack = POINT{0, 0};
}

TEST_F(Positions, ZOrderWithTopmostAndInsertAfter) {
    auto make = [](const char* name) {
        return CreateWindowEx(0, "PosWnd", name, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
    };
    // Destroying the parent also destroys its child, so neither fixture window takes part in the
    // ordering.
    DestroyWindow(parent);
    HWND a = make("a"), b = make("b"), c = make("c");
    // Walks the top-level windows from front to back and joins their titles. With one-letter
    // titles the whole z-order becomes a short string, front window first.
    auto order = [] {
        std::string s;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) s += GetWindowTextString(h);
        return s;
    };
    // Each new window is placed in front of the earlier ones.
    EXPECT_EQ(order(), "cba");
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), "acb");
    EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // A plain window brought to the top stays below topmost windows.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), "abc");
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), "acb");
    // The second argument names the window to be placed behind. Here b already follows c, so
    // nothing changes; the next call puts c behind b and does.
    SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // after c
    EXPECT_EQ(order(), "acb");
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), "abc");
    // Losing topmost status puts a at the front of the ordinary windows, so the style bit clears
    // while the order stays the same.
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(order(), "abc");
    // Deferred positions apply together.
    HDWP d = BeginDeferWindowPos(2);
    // Each call returns the handle to use for the next one, so the result must be stored back into
    // d.
    d = DeferWindowPos(d, a, nullptr, 5, 5, 20, 20, SWP_NOZORDER);
    d = DeferWindowPos(d, b, nullptr, 7, 7, 30, 30, SWP_NOZORDER);
    ASSERT_TRUE(EndDeferWindowPos(d));
    RECT r;
    GetWindowRect(b, &r);
    EXPECT_EQ(r, (RECT{7, 7, 37, 37}));
    // The first EndDeferWindowPos used up the handle, so ending it again must fail.
    EXPECT_FALSE(EndDeferWindowPos(d));
}

TEST_F(Positions, WindowFromPointSkipsHiddenAndTransparent) {
    HWND top = CreateWindowEx(0, "PosWnd", "", WS_POPUP | WS_VISIBLE, 600, 600, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
    HWND kid = CreateWindowEx(0, "PosWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, top, nullptr, nullptr,
                              nullptr);
    // The child covers 610 to 639 on screen in both directions, so 615 hits it while 650 falls
    // through to its parent.
    EXPECT_EQ(WindowFromPoint(POINT{615, 615}), kid);
    EXPECT_EQ(WindowFromPoint(POINT{650, 650}), top);
    // These points are in the parent's client coordinates, not screen ones. A point over no child
    // gives the parent itself, and a point outside the parent gives null.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 15}), kid);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{60, 60}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 500}), nullptr);
    ShowWindow(kid, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{615, 615}), top);
    // ShowWindow has hidden the child, so the flag decides: skipping invisible windows gives the
    // parent, while CWP_ALL still finds the child.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{15, 15}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{15, 15}, CWP_ALL), kid);
    // Click-through layered windows are skipped.
    HWND glass =
        CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST, "PosWnd", "", WS_POPUP | WS_VISIBLE,
                       600, 600, 100, 100, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{650, 650}), top);
    // A window region limits where a window is.
    SetWindowLong(glass, GWL_EXSTYLE, WS_EX_TOPMOST);
    // Replacing the extended style removed the layered and transparent bits, so the same window in
    // the same place now takes the hit.
    EXPECT_EQ(WindowFromPoint(POINT{650, 650}), glass);
    // Region coordinates start at the window's corner, so it now occupies 600 to 619 on screen:
    // 650 misses it and 605 still hits. After a successful call the system owns the region, so the
    // test must not delete it.
    SetWindowRgn(glass, CreateRectRgn(0, 0, 20, 20), FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{650, 650}), top);
    EXPECT_EQ(WindowFromPoint(POINT{605, 605}), glass);
}

}  // namespace
