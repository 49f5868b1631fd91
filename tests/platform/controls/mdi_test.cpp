// MDI: children made and activated through the client, the window list, maximizing inside the
// client with the child's buttons in the frame's bar, tiling, cascading, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/commctrl.h"
#include "platform/controls/mdi.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace win;

// First command id of the window list; the entries count up from it in list order. The second
// child answers to 0xFF00 + 1 = 0xFF01, the id the activation test sends to the frame. It has to
// stay clear of the menu's own ids, 1 and 2, and of the SC_ commands.
constexpr UINT kFirstChild = 0xFF00;

// Holds the client's handle in a function-local static because FrameProc is a plain callback that
// cannot see the fixture. It is null while the frame itself is being created; SetUp fills it and
// TearDown clears it.
HWND& ClientRef() {
    static HWND c = nullptr;
    return c;
}

// DefFrameProc needs the client as well as the frame, since window-list ids and the bar's SC_
// commands reach the frame as WM_COMMAND and have to be turned into actions on a child.
LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefFrameProc(h, ClientRef(), m, w, l);
}
LRESULT ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefMDIChildProc(h, m, w, l);
}

// Fixture with a frame, a two-menu bar and an MDI client filling the frame. Tests act by sending
// messages to the client or the frame, then read the outcome back through Active, WindowList and
// the bar's items.
class Mdi : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterStandardControls();
        RegisterTestClass("MdiFrame", &FrameProc);
        RegisterTestClass("MdiChild", &ChildProc, 0, GetSysColorBrush(COLOR_WINDOW));
        bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 1, "&New");
        windowMenu = CreatePopupMenu();
        AppendMenu(windowMenu, MF_STRING, 2, "&Tile");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "&Window");
        frame = CreateWindowEx(0, "MdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 50,
                               50, 640, 480, nullptr, bar, nullptr, nullptr);
        // The client is a plain child window, so it takes its size from the frame's client area,
        // which is what remains once the caption, borders and menu bar are taken off.
        RECT cr;
        GetClientRect(frame, &cr);
        CLIENTCREATESTRUCT ccs;
        // Names the popup that receives the list of children. It already holds one item, so the
        // list has to be added after it, behind a separator.
        ccs.hWindowMenu = windowMenu;
        ccs.idFirstChild = kFirstChild;
        client =
            CreateWindowEx(WS_EX_CLIENTEDGE, kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                           0, cr.right, cr.bottom, frame, nullptr, nullptr, &ccs);
        // Stored before Pump, so that queued frame messages are handled with the client known.
        ClientRef() = client;
        ASSERT_TRUE(client);
        SetActiveWindow(frame);
        Pump();
    }
    void TearDown() override {
        WindowTest::TearDown();
        // Cleared after the base teardown, so a frame message handled during it still gets the
        // client's handle.
        ClientRef() = nullptr;
    }
    // Sets just the class and the title; tests that depend on a position move the child
    // afterwards. The structure can live on the stack because SendMessage returns only once the
    // client has handled the request.
    HWND NewChild(const char* title) {
        MDICREATESTRUCT mcs;
        mcs.szClass = "MdiChild";
        mcs.szTitle = title;
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    // The message returns the active child and writes its maximized flag through lParam; a null
    // pointer asks for the child alone.
    HWND Active(BOOL* maximized = nullptr) {
        return reinterpret_cast<HWND>(
            SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    // Renders the Window menu as strings so that a test can compare it whole: a separator becomes
    // "-", and a checked item gets a trailing "*", as in "&3 Gamma*". The menu's own "&Tile" is
    // part of the result.
    std::vector<std::string> WindowList() {
        std::vector<std::string> r;
        for (int i = 0; i < GetMenuItemCount(windowMenu); ++i) {
            UINT st = GetMenuState(windowMenu, static_cast<UINT>(i), MF_BYPOSITION);
            r.push_back((st & MF_SEPARATOR) ? "-"
                                            : GetMenuText(windowMenu, i) + ((st & MF_CHECKED) ? "*" : ""));
        }
        return r;
    }
    HMENU bar = nullptr;
    HMENU windowMenu = nullptr;
    HWND frame = nullptr;
    HWND client = nullptr;
};

TEST_F(Mdi, ChildrenAreCreatedActivatedAndListed) {
    MessageSpy spy;
    // Has to come before the children are made, since the spy picks up windows created from here
    // on.
    spy.WatchNewWindows();
    HWND a = NewChild("Alpha");
    HWND b = NewChild("Beta");
    HWND c = NewChild("Gamma");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(GetParent(a), client);
    EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_MDICHILD));
    EXPECT_EQ(Active(), c);
    using V = std::vector<std::string>;
    // The newest child is the active one, so the check mark sits on Gamma.
    EXPECT_EQ(WindowList(), (V{"&Tile", "-", "&1 Alpha", "&2 Beta", "&3 Gamma*"}));

    // Activation tells the one that loses and the one that gains, in that order, which is which.
    spy.Clear();
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(Active(), a);
    // Keeps two kinds of message in the order they arrived. Both children get the same
    // WM_MDIACTIVATE parameters, the loser in wParam and the gainer in lParam, so a child learns
    // its role by comparing them with its own handle.
    std::vector<std::pair<HWND, UINT>> seq;
    for (const auto& m : spy.Log())
        if (m.message == WM_MDIACTIVATE) {
            EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), c);
            EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), a);
            seq.emplace_back(m.hwnd, m.message);
        } else if (m.message == WM_CHILDACTIVATE) {
            seq.emplace_back(m.hwnd, m.message);
        }
    // Gamma hears of its loss before Alpha hears of its gain, and WM_CHILDACTIVATE goes to the
    // gainer last.
    std::vector<std::pair<HWND, UINT>> expected{
        {c, WM_MDIACTIVATE}, {a, WM_MDIACTIVATE}, {a, WM_CHILDACTIVATE}};
    EXPECT_EQ(seq, expected);
    EXPECT_EQ(GetWindow(client, GW_CHILD), a) << "the active child is in front";
    // The numbers keep the order of creation although the z-order changed; the check mark is all
    // that moves.
    EXPECT_EQ(WindowList(), (V{"&Tile", "-", "&1 Alpha*", "&2 Beta", "&3 Gamma"}));

    // The Window menu's items and WM_MDINEXT activate children too.
    SendMessage(frame, WM_COMMAND, kFirstChild + 1, 0);
    // 0xFF01 is the second entry of the list, Beta.
    EXPECT_EQ(Active(), b);
    SendMessage(client, WM_MDINEXT, 0, 0);
    // Checks that the activation moved on, without fixing which of the other two children gets it.
    EXPECT_NE(Active(), b);
    SetWindowText(c, "Delta");
    // Positions are &Tile 0, separator 1, Alpha 2, Beta 3, Gamma 4. A new title has to show up in
    // the list without the child being activated.
    EXPECT_EQ(GetMenuText(windowMenu, 4), "&3 Delta");

    // Closing the active child activates another and the list follows.
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(b), 0);
    SendMessage(b, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_TRUE(Active() == a || Active() == c);
    // Tile, the separator and two children remain.
    EXPECT_EQ(WindowList().size(), 4u);
    // The entries are renumbered without a gap: Delta moves from number 3 at position 4 to number
    // 2 at position 3.
    EXPECT_EQ(GetMenuText(windowMenu, 3), "&2 Delta");
}

TEST_F(Mdi, MaximizedChildFillsTheClientAndLendsItsButtonsToTheBar) {
    HWND a = NewChild("Alpha");
    HWND b = NewChild("Beta");
    // Taken before anything is maximized; the later counts are compared with it.
    const int barItems = GetMenuItemCount(bar);
    SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
    BOOL maximized = FALSE;
    EXPECT_EQ(Active(&maximized), b);
    EXPECT_TRUE(maximized);
    // Its client area covers the MDI client exactly: the frame is outside.
    RECT mdi, kid;
    GetClientRect(client, &mdi);
    GetClientRect(b, &kid);
    EXPECT_EQ(kid.right, mdi.right);
    EXPECT_EQ(kid.bottom, mdi.bottom);
    // Equal right and bottom edges prove equal size alone, as client rectangles start at 0,0.
    // Comparing the two origins on screen proves the place too.
    POINT origin{0, 0}, mdiOrigin{0, 0};
    ClientToScreen(b, &origin);
    ClientToScreen(client, &mdiOrigin);
    EXPECT_EQ(origin, mdiOrigin);

    // Four extra items: the child's window menu at the front and three buttons at the end.
    ASSERT_EQ(GetMenuItemCount(bar), barItems + 4);
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & (MF_POPUP | MF_BITMAP), MF_POPUP | MF_BITMAP)
        << "the child's window menu";
    const int n = GetMenuItemCount(bar);
    // The buttons carry system command ids, so pressing one gives the frame a WM_COMMAND with an
    // SC_ value.
    EXPECT_EQ(GetMenuItemID(bar, n - 3), SC_MINIMIZE);
    EXPECT_EQ(GetMenuItemID(bar, n - 2), SC_RESTORE);
    EXPECT_EQ(GetMenuItemID(bar, n - 1), SC_CLOSE);
    RECT last, frameRect;
    ASSERT_TRUE(GetMenuItemRect(frame, bar, static_cast<UINT>(n - 1), &last));
    GetWindowRect(frame, &frameRect);
    // The frame starts at x = 50 and is 640 wide, so the last button has to begin to the right of
    // 50 + 320 = 370.
    EXPECT_GT(last.left, frameRect.left + (frameRect.right - frameRect.left) / 2)
        << "the buttons stand at the right end";

    // Activating another child keeps the maximized look: it is maximized, the first restored.
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_FALSE(IsZoomed(b));
    // Still four extra items, so the first child's buttons were replaced and not added to.
    EXPECT_EQ(GetMenuItemCount(bar), barItems + 4);

    // The bar's restore button restores the child and the bar is as before.
    SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
    // The command went to the frame, so FrameProc and DefFrameProc had to pass it on to the active
    // child.
    EXPECT_FALSE(IsZoomed(a));
    EXPECT_EQ(GetMenuItemCount(bar), barItems);

    // A child made while the active one is maximized is maximized too.
    SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    HWND c = NewChild("Gamma");
    EXPECT_TRUE(IsZoomed(c));
    EXPECT_FALSE(IsZoomed(a));
    SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(c), 0);
    EXPECT_FALSE(IsZoomed(c));
    EXPECT_EQ(GetMenuItemCount(bar), barItems);
}

TEST_F(Mdi, TileAndCascadeArrangeTheChildren) {
    HWND kids[3] = {NewChild("A"), NewChild("B"), NewChild("C")};
    RECT area;
    GetClientRect(client, &area);
    EXPECT_TRUE(SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0));
    // Sum of the tiles' areas. On its own it could hide an overlap that makes up for a gap, so the
    // pairwise check below is needed as well; the two together prove an exact tiling.
    long covered = 0;
    std::vector<RECT> rects;
    for (HWND k : kids) {
        RECT r;
        GetWindowRect(k, &r);
        // GetWindowRect answers in screen coordinates. The top left corner is converted to the
        // client's, and the unchanged width and height are added back to it.
        POINT tl{r.left, r.top};
        ScreenToClient(client, &tl);
        rects.push_back(RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)});
        covered += (r.right - r.left) * (r.bottom - r.top);
    }
    EXPECT_EQ(covered, static_cast<long>(area.right) * area.bottom) << "tiles cover the client";
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            RECT x;
            // Tiles that merely share an edge do not intersect, so neighbours may touch.
            EXPECT_FALSE(IntersectRect(&x, &rects[i], &rects[j])) << i << " " << j;
        }

    EXPECT_TRUE(SendMessage(client, WM_MDICASCADE, 0, 0));
    HWND front = Active();
    RECT fr, br;
    GetWindowRect(front, &fr);
    // Any child other than the active one will do for the comparison.
    GetWindowRect(kids[0] == front ? kids[1] : kids[0], &br);
    EXPECT_GT(fr.top, br.top) << "the active child comes last in the cascade, lowest and in front";
}

// However many children a small client holds, a cascade keeps every child wholly inside it (its
// title bar to grab, its bottom edge to size); the active child still comes last, in front.
TEST_F(Mdi, CascadeKeepsEveryChildInsideTheClient) {
    for (const int count : {2, 9, 16}) {
        SCOPED_TRACE(count);
        // Asks for the first child again on each turn, because the one just destroyed can no
        // longer lead to its sibling. On the first pass there is none.
        for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(client, GW_CHILD)) DestroyWindow(h);
        MoveWindow(client, 0, 0, 360, 240, TRUE);
        std::vector<HWND> kids;
        // The temporary title string lives until the end of the full expression, which outlasts
        // the creation inside NewChild.
        for (int i = 0; i < count; ++i) kids.push_back(NewChild(("Child " + std::to_string(i)).c_str()));
        ASSERT_TRUE(SendMessage(client, WM_MDICASCADE, 0, 0));
        RECT area;
        GetClientRect(client, &area);
        // Starts below any top edge that passes the check, so the first child inside the client
        // replaces it.
        int lowest = -1;
        for (HWND k : kids) {
            RECT r;
            GetWindowRect(k, &r);
            // Treats the rectangle as two points, so both corners are converted in one call.
            MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= area.bottom)
                << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
            lowest = std::max(lowest, static_cast<int>(r.top));
        }
        RECT front;
        GetWindowRect(Active(), &front);
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&front), 2);
        // Equality and not "greater than any other": with many children in a small client, several
        // may share the lowest top edge.
        EXPECT_EQ(front.top, lowest);
    }
}

TEST_F(Mdi, SetMenuMovesTheWindowList) {
    NewChild("A");
    HMENU other = CreatePopupMenu();
    HMENU newBar = CreateMenu();
    AppendMenu(newBar, MF_POPUP, reinterpret_cast<UINT_PTR>(other), "&Windows");
    // Takes the frame's new bar in wParam and the popup for the list in lParam, and returns the
    // bar that was replaced.
    HMENU old = reinterpret_cast<HMENU>(SendMessage(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(newBar),
                                                    reinterpret_cast<LPARAM>(other)));
    EXPECT_EQ(old, bar);
    EXPECT_EQ(GetMenu(frame), newBar);
    EXPECT_EQ(GetMenuItemCount(windowMenu), 1) << "the list left the old menu";
    // A separator and the one child; the popup had no items of its own.
    EXPECT_EQ(GetMenuItemCount(other), 2);
    // The original bar goes back first, so that the frame does not hold a destroyed menu.
    // Destroying newBar frees its popup too.
    SetMenu(frame, bar);
    DestroyMenu(newBar);
}

// A child outside the visible area brings the client's scroll bars; scrolling moves the children.
TEST_F(Mdi, ChildrenOutsideTheClientBringScrollBars) {
    HWND a = NewChild("A");
    ASSERT_TRUE(a);
    SetWindowPos(a, nullptr, 10, 10, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    // Reads the style anew on each call, since the client adds and removes the scroll bar bits as
    // the children move.
    auto style = [&] { return static_cast<DWORD>(GetWindowLongPtr(client, GWL_STYLE)); };
    EXPECT_EQ(style() & (WS_HSCROLL | WS_VSCROLL), 0u);
    RECT cr;
    GetClientRect(client, &cr);
    // The child is 100 wide and starts 50 before the right edge, so half of it sticks out.
    // Vertically it ends at 10 + 80 = 90, inside the client, so only the horizontal bar may
    // appear.
    SetWindowPos(a, nullptr, cr.right - 50, 10, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_NE(style() & WS_HSCROLL, 0u);
    EXPECT_EQ(style() & WS_VSCROLL, 0u);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(client, SB_HORZ, &si);
    // Measured again because the new scroll bar has taken part of the client area.
    GetClientRect(client, &cr);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nPos, 0);
    EXPECT_EQ(static_cast<int>(si.nPage), cr.right);
    RECT before;
    GetWindowRect(a, &before);
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so on the horizontal bar it means one line
    // to the right.
    SendMessage(client, WM_HSCROLL, SB_LINEDOWN, 0);
    Pump();
    RECT after;
    GetWindowRect(a, &after);
    // One line is 8 pixels; scrolling right moves the child left by that much.
    EXPECT_EQ(after.left, before.left - 8);
    // Back inside: the bar goes.
    SetWindowPos(a, nullptr, 10, 10, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(style() & (WS_HSCROLL | WS_VSCROLL), 0u);
}

}  // namespace
}  // namespace qorvel::test
