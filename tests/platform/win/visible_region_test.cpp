// What a window's DC may draw on, among many overlapping children: every pixel a window DC
// reaches must be one a plain reading of the windows gives (inside the window's shape and its
// parents' client areas, not under a shown sibling in front where siblings clip, not under a shown
// child where children clip), on random layouts and after every kind of change to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/win_support.h"

using namespace win;
namespace t = qorvel::test;

namespace {

// One window as the reference reads it, through the same calls a program has.
struct WindowSeen {
    // Null for a window without WS_CHILD, which is what ends the climb through the ancestors in
    // Visible.
    HWND parent = nullptr;
    std::vector<HWND> front;  // siblings in front of it, front first
    std::vector<HWND> kids;
    RECT window{};  // screen
    RECT client{};  // screen
    DWORD style = 0;
    // Owned by the ReferenceLayout that holds this entry and deleted in its destructor. Its
    // coordinates count from the window's own corner, not from the screen's.
    HRGN shape = nullptr;  // a copy of its window region, or null
};

class ReferenceLayout {
public:
    // Reads the windows once, so a layout is good only until the next change to them. The list
    // must hold each window's parent, children and child siblings too: Visible looks them up with
    // at(), which throws for a handle that was not listed.
    explicit ReferenceLayout(const std::vector<HWND>& all) {
        for (HWND h : all) {
            WindowSeen s;
            HWND p = GetParent(h);
            // GetParent gives the owner for a popup window, and an owner does not clip what it
            // owns. Only a WS_CHILD window therefore gets a parent here.
            s.parent = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? p : nullptr;
            // GW_HWNDPREV steps from the window towards the front, so each one found goes in at
            // the beginning and the frontmost ends up first.
            for (HWND o = GetWindow(h, GW_HWNDPREV); o; o = GetWindow(o, GW_HWNDPREV))
                s.front.insert(s.front.begin(), o);
            for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) s.kids.push_back(k);
            GetWindowRect(h, &s.window);
            GetClientRect(h, &s.client);
            POINT o{0, 0};
            // GetClientRect answers from 0,0. The client corner's place on the screen is added so
            // that both rectangles can be tested with the same screen point.
            ClientToScreen(h, &o);
            OffsetRect(&s.client, o.x, o.y);
            s.style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
            HRGN r = CreateRectRgn(0, 0, 0, 0);
            // ERROR means that the window has no region. The scratch region is then deleted and
            // shape stays null, which InShape reads as the full window rectangle, not as an empty
            // shape.
            if (GetWindowRgn(h, r) == ERROR)
                DeleteObject(r);
            else
                s.shape = r;
            seen_[h] = s;
        }
    }
    ~ReferenceLayout() {
        for (auto& [h, s] : seen_)
            if (s.shape) DeleteObject(s.shape);
    }
    // A copy would hold the same region handles, and both destructors would delete them.
    ReferenceLayout(const ReferenceLayout&) = delete;
    ReferenceLayout& operator=(const ReferenceLayout&) = delete;

    // Whether a window DC of h (its window area, children and siblings clipped as its styles say)
    // may draw on the screen point p.
    bool Visible(HWND h, POINT p) const {
        // IsWindowVisible also looks at the ancestors, so a window under a hidden parent ends
        // here. The loops below can then test just the WS_VISIBLE bit of children and siblings,
        // whose parents are known to be shown.
        if (!IsWindowVisible(h)) return false;
        const WindowSeen& s = seen_.at(h);
        if (!InShape(s, p)) return false;
        if (s.style & WS_CLIPCHILDREN)
            for (HWND k : s.kids) {
                // A child takes pixels from its parent only inside the parent's client area. Where
                // it sticks out beyond that it is not shown itself, so the parent's frame stays
                // drawable there.
                const WindowSeen& c = seen_.at(k);
                if ((c.style & WS_VISIBLE) && InShape(c, p) && PtInRect(&s.client, p)) return false;
            }
        // Climbs from h to its top-level window. At each level the siblings in front count only if
        // the window at that level has WS_CLIPSIBLINGS, and then the point must lie in the
        // parent's client area and shape. The climb stops at a window without a parent before
        // looking at its siblings, so other top-level windows take nothing away.
        for (HWND cur = h; seen_.at(cur).parent; cur = seen_.at(cur).parent) {
            const WindowSeen& c = seen_.at(cur);
            if (c.style & WS_CLIPSIBLINGS)
                for (HWND o : c.front) {
                    const WindowSeen& f = seen_.at(o);
                    if ((f.style & WS_VISIBLE) && InShape(f, p)) return false;
                }
            const WindowSeen& parent = seen_.at(c.parent);
            if (!PtInRect(&parent.client, p) || !InShape(parent, p)) return false;
        }
        return true;
    }

    const WindowSeen& Of(HWND h) const { return seen_.at(h); }

private:
    // PtInRect leaves out the right and bottom edges, as the window's own area does. The region
    // test needs the point counted from the window's corner: for a window at 40,30 the screen
    // point 45,37 is asked as 5,7.
    static bool InShape(const WindowSeen& s, POINT p) {
        if (!PtInRect(&s.window, p)) return false;
        return !s.shape || PtInRegion(s.shape, p.x - s.window.left, p.y - s.window.top);
    }
    std::map<HWND, WindowSeen> seen_;
};

// Shares the window class and the pixel check among the tests below. The check reports through
// gtest and returns nothing, so a test has to ask HasFailure() afterwards to know whether to go
// on.
class VisibleRegion : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("VisWnd", t::PlainProc);
    }

    // Takes edges in the parent's client coordinates and turns them into a place and a size:
    // RECT{10, 10, 70, 60} makes a child at 10,10 that is 60 wide and 50 high.
    HWND Child(HWND parent, DWORD style, RECT r) {
        return CreateWindowEx(0, "VisWnd", "", WS_CHILD | style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }

    // Every pixel of every window's area and a margin around it, against the reference, through a
    // window DC and, with `clientToo`, a client DC. The trees of the windows in `drawingOff` draw
    // nowhere.
    void ExpectEveryPixelAsTheLayoutSays(const std::vector<HWND>& all, const std::string& when,
                                         bool clientToo = false, const std::vector<HWND>& drawingOff = {}) {
        // Built once for the whole call. Taking and releasing DCs below does not move windows, so
        // the snapshot holds for each window in the list.
        ReferenceLayout layout(all);
        for (HWND h : all) {
            bool off = false;
            // A window draws nowhere if it or one of its ancestors is named in drawingOff. The
            // caller has to name them because ReferenceLayout does not ask whether drawing was
            // turned off.
            for (HWND a = h; a; a = GetParent(a))
                if (std::find(drawingOff.begin(), drawingOff.end(), a) != drawingOff.end()) off = true;
            for (const bool client : {false, true}) {
                if (client && !clientToo) continue;
                const RECT& wr = layout.Of(h).window;
                const RECT& cr = layout.Of(h).client;
                HDC dc = client ? GetDC(h) : GetWindowDC(h);
                ASSERT_NE(dc, nullptr);
                // Client DCs count from the client area's corner.
                const POINT at = client ? POINT{cr.left, cr.top} : POINT{wr.left, wr.top};
                int wrong = 0;
                // The two-pixel margin catches a DC that reaches beyond its window. The client DC
                // is tried over the whole window rectangle too, so frame pixels must come out as
                // not reachable through it. Both loops stop at the third wrong pixel to keep the
                // output short.
                for (int y = wr.top - 2; y < wr.bottom + 2 && wrong < 3; ++y)
                    for (int x = wr.left - 2; x < wr.right + 2 && wrong < 3; ++x) {
                        const POINT p{x, y};
                        // For a client DC the window's rule is narrowed to the client rectangle;
                        // the clipping by children, siblings and parents is the same for both
                        // kinds.
                        const bool want = !off && layout.Visible(h, p) && (!client || PtInRect(&cr, p));
                        const bool got = PtVisible(dc, x - at.x, y - at.y) != FALSE;
                        if (want != got) {
                            ++wrong;
                            ADD_FAILURE() << when << ": window " << h
                                          << (client ? " client DC" : " window DC") << " at screen " << x
                                          << "," << y << " drawn " << got << ", expected " << want;
                        }
                    }
                // The box the window's visible region answers without a DC is the DC's clip box.
                RECT dcBox{}, box{1, 1, 1, 1};
                // The two boxes start with different values, so a box that GetVisibleBox left
                // unwritten would not pass for an empty one.
                GetClipBox(dc, &dcBox);
                ReleaseDC(h, dc);
                // Success is asked for even when nothing of the window can be seen, as when it is
                // hidden: the answer is then an empty box, not a failure.
                ASSERT_TRUE(GetVisibleBox(h, client ? FALSE : TRUE, &box));
                EXPECT_TRUE(EqualRect(&box, &dcBox))
                    << when << ": window " << h << (client ? " client" : " window") << " box " << box.left
                    << "," << box.top << "," << box.right << "," << box.bottom << ", the DC's " << dcBox.left
                    << "," << dcBox.top << "," << dcBox.right << "," << dcBox.bottom;
                // The DC has been released by now, so leaving early holds nothing back. The
                // remaining windows are skipped, since one bad region often spoils its neighbours
                // too.
                if (wrong) return;
            }
        }
    }
};

// A frame as thick as `frameInset` says, so that a window's client area can change with nothing
// else about it changing.
int frameInset = 0;
// Shrinks the proposed window rectangle on all four sides and answers 0, which makes the rest the
// client area. With 12, a 120 by 90 window keeps a client area of 96 by 66. The default procedure
// is passed over, so the border style adds nothing to that.
LRESULT InsetFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCALCSIZE && frameInset > 0) {
        RECT* r = reinterpret_cast<RECT*>(l);  // the first rectangle of either form
        InflateRect(r, -frameInset, -frameInset);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// A window's DC taken, then a change to the windows, then its DC taken again: the second DC clips
// as the windows now lie, whatever the change and whichever window of the tree it touched.
TEST_F(VisibleRegion, ADcTakenAfterAChangeClipsAsTheWindowsNowLie) {
    RegisterTestClass("VisFrame", InsetFrameProc);
    struct Tree {
        HWND top, left, right, under, holder, inner;
        HWND other;  // a second top-level window over the same place, when a change makes one
    };
    struct Change {
        const char* name;
        // Gets the tree by reference so that a change can store the second top-level window it
        // makes in `other`, which the test then destroys.
        std::function<void(Tree&)> apply;
        // The windows whose trees draw nowhere afterwards.
        std::function<std::vector<HWND>(const Tree&)> drawingOff = [](const Tree&) {
            return std::vector<HWND>{};
        };
    };
    // Keeps size and order, so place is the one thing that differs. The numbers count from the
    // parent's client area for a child and from the screen for a top-level window.
    auto move = [](HWND h, int x, int y) {
        SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Most entries aim at `under`, which lies at 10,10 to 70,60. For instance `left`, 25 by 25,
    // covers 30,22 to 55,47 after the first move, well inside it, and starts at y 70 after the
    // second, below its bottom edge.
    const Change changes[] = {
        {"a sibling in front moved over the window", [&](Tree& t) { move(t.left, 30, 22); }},
        {"a sibling in front moved off the window", [&](Tree& t) { move(t.left, 2, 70); }},
        {"a sibling in front sized",
         [](Tree& t) {
             // At 70 by 50 from 0,20, `left` now reaches 70,70 and hides all of `under` below y
             // 20.
             SetWindowPos(t.left, nullptr, 0, 0, 70, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"the window itself moved", [&](Tree& t) { move(t.under, 14, 30); }},
        {"a sibling in front hidden", [](Tree& t) { ShowWindow(t.right, SW_HIDE); }},
        {"a hidden sibling shown over the window",
         [](Tree& t) {
             ShowWindow(t.right, SW_HIDE);
             // This makes the clipping get worked out without `right`. If that result were kept
             // when `right` is shown again, the last check would find `under` drawing on the
             // pixels they share, x 50 to 70 and y 10 to 35.
             ReleaseDC(t.under, GetDC(t.under));  // taken and given back while the sibling is hidden
             ShowWindow(t.right, SW_SHOWNA);
         }},
        {"the window raised above its siblings",
         [](Tree& t) {
             SetWindowPos(t.under, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         }},
        {"a sibling sent to the back",
         [](Tree& t) {
             SetWindowPos(t.left, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         }},
        {"a sibling in front given a region",
         [](Tree& t) { SetWindowRgn(t.right, CreateEllipticRgn(0, 0, 30, 26), FALSE); }},
        {"the window given a region",
         [](Tree& t) { SetWindowRgn(t.under, CreateRectRgn(6, 4, 40, 30), FALSE); }},
        {"a window holding children given a region",
         [](Tree& t) { SetWindowRgn(t.holder, CreateEllipticRgn(0, 0, 50, 45), FALSE); }},
        {"a child of a window that clips its children given a region",
         [](Tree& t) { SetWindowRgn(t.inner, CreateRectRgn(4, 4, 20, 20), FALSE); }},
        {"a sibling in front given a region, the window's DC taken, then another region",
         [](Tree& t) {
             // SetWindowRgn takes over the region it is given, so none of these handles is deleted
             // here. DCs of both `under` and `top` are taken between the two regions because each
             // depends on this shape: one clips its siblings, the other its children.
             SetWindowRgn(t.right, CreateEllipticRgn(0, 0, 30, 26), FALSE);
             ReleaseDC(t.under, GetDC(t.under));
             ReleaseDC(t.top, GetDC(t.top));
             SetWindowRgn(t.right, CreateRectRgn(0, 0, 20, 34), FALSE);
         }},
        {"a sibling in front given its region back",
         [](Tree& t) {
             SetWindowRgn(t.right, CreateEllipticRgn(0, 0, 30, 26), FALSE);
             ReleaseDC(t.under, GetDC(t.under));
             // A null region gives the full rectangle back, so `right` hides its corners again,
             // which the DC taken just before was free to draw on.
             SetWindowRgn(t.right, nullptr, FALSE);
         }},
        {"a sibling in front destroyed", [](Tree& t) { DestroyWindow(t.left); }},
        {"a sibling made in front",
         [](Tree& t) {
             // Lies at 20,26 to 50,46, inside `under`. Its handle is not kept: the second check
             // finds it by walking the children, and it goes away with its parent.
             CreateWindowEx(0, "VisWnd", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 26, 30, 20, t.top,
                            nullptr, nullptr, nullptr);
         }},
        {"sibling clipping turned off on the window",
         [](Tree& t) {
             // Only the style bit changes here; no window moves. Afterwards `under` may draw on
             // the pixels of the siblings in front of it.
             SetWindowLong(t.under, GWL_STYLE,
                           GetWindowLong(t.under, GWL_STYLE) & ~static_cast<LONG>(WS_CLIPSIBLINGS));
         }},
        {"the top-level window sized smaller",
         [](Tree& t) {
             // Cuts through `under`, whose right edge is at 70, and leaves `holder`, which starts
             // at 60, wholly outside the client area. Both it and `inner` must then have nothing
             // to draw on.
             SetWindowPos(t.top, nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
        {"the top-level window moved on the screen", [&](Tree& t) { move(t.top, 90, 70); }},
        {"another top-level window brought in front of it",
         [](Tree& t) {
             // Covers 30,20 to 130,100 on the screen and so overlaps the tree at 40,30 to 160,120.
             // The reference expects no pixel of the tree to be lost to it.
             t.other = CreateWindowEx(0, "VisWnd", "", WS_POPUP | WS_VISIBLE, 30, 20, 100, 80, nullptr,
                                      nullptr, nullptr, nullptr);
             SetWindowPos(t.other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         }},
        {"the top-level window brought in front of another, then a child raised",
         [](Tree& t) {
             t.other = CreateWindowEx(0, "VisWnd", "", WS_POPUP | WS_VISIBLE, 30, 20, 100, 80, nullptr,
                                      nullptr, nullptr, nullptr);
             // Each DC taken between the steps gives the clipping a chance to be kept from an
             // older order, first of the top-level windows and then of the children. The last step
             // must undo what both left.
             ReleaseDC(t.under, GetDC(t.under));  // taken and given back while the other is in front
             SetWindowPos(t.top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
             ReleaseDC(t.under, GetDC(t.under));
             SetWindowPos(t.under, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         }},
        {"the top-level window given scroll bars", [](Tree& t) { ShowScrollBar(t.top, SB_BOTH, TRUE); }},
        {"the top-level window's frame made thicker",
         [](Tree& t) {
             // SWP_FRAMECHANGED makes the window compute its frame again although its place and
             // size stay the same. The window rectangle is therefore unchanged, and only the
             // client area tells that the clipping is out of date.
             frameInset = 12;
             SetWindowPos(t.top, nullptr, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
         }},
        {"a child of the window's sibling moved over the window", [&](Tree& t) { move(t.inner, 2, 2); }},
        {"a window holding children moved", [&](Tree& t) { move(t.holder, 40, 8); }},
        {"a child made inside a window that clips its children",
         [](Tree& t) {
             // Overlaps `inner`, which starts at 5,5. The new child is made without
             // WS_CLIPSIBLINGS, so the two windows need not be clipped alike where they meet.
             CreateWindowEx(0, "VisWnd", "", WS_CHILD | WS_VISIBLE, 4, 4, 12, 10, t.holder, nullptr, nullptr,
                            nullptr);
         }},
        {"the window moved to another parent", [](Tree& t) { SetParent(t.under, t.holder); }},
        {"the parent hidden", [](Tree& t) { ShowWindow(t.holder, SW_HIDE); }},
        {"drawing turned off in a window holding children",
         [](Tree& t) { SendMessage(t.holder, WM_SETREDRAW, FALSE, 0); },
         [](const Tree& t) { return std::vector<HWND>{t.holder}; }},
        {"drawing turned off and on again",
         [](Tree& t) {
             SendMessage(t.holder, WM_SETREDRAW, FALSE, 0);
             // Taken while nothing may be drawn, so the clipping worked out here is empty. Turning
             // drawing on again in the parent must bring back the pixels of its child too. The
             // entry names no window as off, since the check comes after both messages.
             ReleaseDC(t.inner, GetDC(t.inner));
             SendMessage(t.holder, WM_SETREDRAW, TRUE, 0);
         }},
    };
    // Each change gets a fresh tree, so one entry's result does not depend on those before it and
    // entries can be added or reordered freely.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Tree t{};
        // Must come before the top-level window is made, since its frame is computed during
        // creation and an earlier entry may have left 12 here.
        frameInset = 0;
        t.top = CreateWindowEx(0, "VisFrame", "", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 40, 30, 120, 90,
                               nullptr, nullptr, nullptr, nullptr);
        // Front to back: left, right, holder (with inner), under.
        t.under = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, RECT{10, 10, 70, 60});
        // The children are made from back to front, the reverse of that list. The names of the
        // changes count on this order, while the reference reads the real one from the windows.
        t.holder = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{60, 40, 110, 85});
        t.inner = Child(t.holder, WS_VISIBLE | WS_CLIPSIBLINGS, RECT{5, 5, 30, 30});
        t.right = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS, RECT{50, 5, 90, 35});
        t.left = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS, RECT{0, 20, 25, 45});
        ShowWindow(t.top, SW_SHOWNA);
        // Walks the live tree each time it is called, so windows made, destroyed or given another
        // parent by the change are picked up. Two levels below the top are enough for the trees
        // built here.
        auto everything = [&t] {
            std::vector<HWND> v{t.top};
            for (HWND h = GetWindow(t.top, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
                v.push_back(h);
                for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) v.push_back(k);
            }
            return v;
        };
        // Proves the starting layout and also takes a DC of each window in it. Whatever clipping
        // is kept from these DCs has to be dropped by the change, or the second check fails.
        ExpectEveryPixelAsTheLayoutSays(everything(), "before", true);
        change.apply(t);
        ExpectEveryPixelAsTheLayoutSays(everything(), "after", true, change.drawingOff(t));
        DestroyWindow(t.top);
        // Not a child of `top`, so it does not go away with it. It stays null for the changes that
        // make no second window.
        if (t.other != nullptr) DestroyWindow(t.other);
        if (HasFailure()) return;
    }
}

TEST_F(VisibleRegion, RandomOverlappingChildrenClipAsThePlainReadingSays) {
    // Few siblings (walked one by one) and many (found through where they lie).
    for (int count : {6, 60}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("children " + std::to_string(count) + ", seed " + std::to_string(seed));
            // Each pair of count and seed gets its own start value, from 106 to 360, and the trace
            // names both. A failing layout can so be made again.
            std::mt19937 rng(seed * 100 + static_cast<unsigned>(count));
            // Gives 0 to n - 1. n must not be 0, which is why an empty list is passed over before
            // a window is picked from it.
            auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            // Some children reach outside the parent or lie wholly outside it.
            auto randomRect = [&] {
                // Corners fall between -20 and 119 across and -20 and 89 down, sides are 1 to 26
                // long. At x -20 a child up to 20 wide lies wholly outside the parent.
                int x = pick(140) - 20, y = pick(110) - 20;
                return RECT{x, y, x + 1 + pick(26), y + 1 + pick(26)};
            };
            auto randomStyle = [&] {
                DWORD s = 0;
                // About four in five are shown, two in three clip their siblings and one in four
                // has a border, so each rule meets windows that it applies to and windows that it
                // doesn't.
                if (pick(5) != 0) s |= WS_VISIBLE;
                if (pick(3) != 0) s |= WS_CLIPSIBLINGS;
                if (pick(4) == 0) s |= WS_BORDER;
                return s;
            };
            HWND top = CreateWindowEx(0, "VisWnd", "", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 30, 40, 110,
                                      90, nullptr, nullptr, nullptr, nullptr);
            std::vector<HWND> all{top}, kids;
            for (int i = 0; i < count; ++i) kids.push_back(Child(top, randomStyle(), randomRect()));
            // A child holding children of its own, and clipping them.
            HWND holder = Child(top, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{20, 15, 80, 60});
            kids.push_back(holder);
            std::vector<HWND> grand;
            for (int i = 0; i < count / 2; ++i) {
                int x = pick(70) - 5, y = pick(55) - 5;
                grand.push_back(Child(holder, randomStyle(), RECT{x, y, x + 1 + pick(20), y + 1 + pick(20)}));
            }
            // One region for 6 children, ten for 60. The holder can be picked as well, and a
            // window picked twice keeps the later region.
            for (int i = 0; i < count / 6; ++i) {
                HRGN r = CreateEllipticRgn(0, 0, 4 + pick(20), 4 + pick(20));
                SetWindowRgn(kids[static_cast<std::size_t>(pick(static_cast<int>(kids.size())))], r, FALSE);
            }
            ShowWindow(top, SW_SHOWNA);
            auto everything = [&] {
                std::vector<HWND> v = all;
                v.insert(v.end(), kids.begin(), kids.end());
                v.insert(v.end(), grand.begin(), grand.end());
                return v;
            };
            ExpectEveryPixelAsTheLayoutSays(everything(), "as made");
            if (HasFailure()) return;

            // The steps build on one another in the same tree, so a region left wrong by one
            // change can still show up after a later one.
            for (int step = 0; step < 14; ++step) {
                // Each list holds the children of one parent: `kids` those of `top`, `grand` those
                // of `holder`. The cases below must keep it so, since they use the list to find
                // siblings and to tell the parent.
                std::vector<HWND>& list = pick(3) == 0 ? grand : kids;
                if (list.empty()) continue;
                const std::size_t i = static_cast<std::size_t>(pick(static_cast<int>(list.size())));
                HWND h = list[i];
                std::string what;
                switch (pick(8)) {
                    case 0: {
                        RECT r = randomRect();
                        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
                        what = "moved and sized";
                        break;
                    }
                    case 1: {
                        // Front, back and behind a random sibling come up about equally often: one
                        // in three, then half of the rest. The sibling is taken from the same
                        // list, so it has the same parent.
                        HWND after =
                            pick(3) == 0 ? HWND_TOP
                            : pick(2) == 0
                                ? HWND_BOTTOM
                                : list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
                        // A window can't be placed behind itself.
                        if (after == h) after = HWND_TOP;
                        SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                        what = "brought forward or sent back";
                        break;
                    }
                    case 2:
                        // A child of a hidden holder reads as hidden whatever its own style says.
                        // It is then told to show, and stays out of sight until the holder is
                        // shown.
                        ShowWindow(h, IsWindowVisible(h) ? SW_HIDE : SW_SHOWNA);
                        what = "hidden or shown";
                        break;
                    case 3:
                        SetWindowLong(h, GWL_STYLE,
                                      GetWindowLong(h, GWL_STYLE) ^ static_cast<LONG>(WS_CLIPSIBLINGS));
                        what = "sibling clipping turned over";
                        break;
                    case 4:
                        SetWindowRgn(h,
                                     pick(2) ? CreateEllipticRgn(0, 0, 3 + pick(20), 3 + pick(20)) : nullptr,
                                     FALSE);
                        what = "window region set or taken off";
                        break;
                    case 5:
                        // The holder is kept: destroying it would destroy its children too,
                        // leaving dead handles in `grand` and no parent for later steps.
                        if (h == holder) continue;
                        DestroyWindow(h);
                        // Dropped at once, because the check after this step asks about each
                        // handle still listed.
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                        what = "destroyed";
                        break;
                    case 6:
                        // `list` is a reference to one of the two vectors, so comparing addresses
                        // tells which parent the new child belongs to.
                        list.push_back(Child(&list == &kids ? top : holder, randomStyle(), randomRect()));
                        what = "made";
                        break;
                    default: {
                        // The holder can't become its own child.
                        if (h == holder) continue;
                        const bool toHolder = &list == &kids;
                        SetParent(h, toHolder ? holder : top);
                        // The handle leaves one list and joins the other along with the change of
                        // parent, so that both lists still match the windows.
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                        (toHolder ? grand : kids).push_back(h);
                        what = "moved to another parent";
                        break;
                    }
                }
                ExpectEveryPixelAsTheLayoutSays(everything(), "step " + std::to_string(step) + ", " + what);
                if (HasFailure()) return;
            }
            DestroyWindow(top);
        }
    }
}

// The box of a window's visible region, asked without a DC, against the clip box of the DC taken
// at once before and after, for every window of a tree and both areas, on layouts where the box
// is not the window's own rectangle.
TEST_F(VisibleRegion, TheVisibleBoxIsTheClipBoxOfTheWindowsDc) {
    struct Tree {
        HWND top, under, front, holder, inner, outside;
    };
    struct Case {
        const char* name;
        std::function<void(Tree&)> apply;
    };
    auto move = [](HWND h, int x, int y) {
        SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Makes the top-level window layered in one of two ways: by one alpha for the whole window, or
    // by handing over a bitmap with alpha in each pixel. A failed assertion in here leaves only
    // this lambda; the test goes on until it asks HasFailure().
    auto layered = [](Tree& t, bool byUpdate) {
        SetWindowLong(t.top, GWL_EXSTYLE, GetWindowLong(t.top, GWL_EXSTYLE) | WS_EX_LAYERED);
        if (!byUpdate) {
            SetLayeredWindowAttributes(t.top, 0, 200, LWA_ALPHA);
            return;
        }
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = 120;
        // A negative height puts the top row first in memory. The 120 by 90 size is that of the
        // window, so the update does not resize it.
        bi.bmiHeader.biHeight = -90;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP src = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(src && bits);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, src);
        POINT zero{0, 0};
        SIZE size{120, 90};
        BLENDFUNCTION bf{};
        // Full constant alpha, so that the bitmap's own alpha alone decides.
        bf.SourceConstantAlpha = 255;
        bf.AlphaFormat = AC_SRC_ALPHA;
        EXPECT_TRUE(UpdateLayeredWindow(t.top, nullptr, nullptr, &size, mem, &zero, 0, &bf, ULW_ALPHA));
        // The bitmap has to be out of the DC before it can be deleted, so the old one goes back in
        // first.
        SelectObject(mem, old);
        DeleteObject(src);
        DeleteDC(mem);
    };
    // The window meant is `under` or `inner`. The 10 wide strip at x 30 splits `under`, so its box
    // must span both pieces and the gap between them. Moving `inner` to 80,80 puts it beyond the
    // 60 by 55 holder and leaves it an empty box.
    const Case cases[] = {
        {"as made", [](Tree&) {}},
        {"a sibling in front over the window's corner", [&](Tree& t) { move(t.front, 40, 35); }},
        {"a sibling in front cutting the window in two",
         [](Tree& t) { SetWindowPos(t.front, nullptr, 30, 0, 10, 90, SWP_NOZORDER | SWP_NOACTIVATE); }},
        {"the window scrolled partly out of its parent", [&](Tree& t) { move(t.inner, -12, -9); }},
        {"the parent scrolled its children",
         [](Tree& t) {
             // Moves the children by the scrolled distance: `inner` goes from 5,5 to -10,-15, so
             // its upper left part is cut off by the parent.
             ScrollWindowEx(t.holder, -15, -20, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
         }},
        {"the parent with scroll bars over the window",
         [](Tree& t) { ShowScrollBar(t.holder, SB_BOTH, TRUE); }},
        {"the window wholly outside its parent", [&](Tree& t) { move(t.inner, 80, 80); }},
        {"the top-level window shaped",
         [](Tree& t) { SetWindowRgn(t.top, CreateEllipticRgn(0, 0, 120, 90), FALSE); }},
        {"a sibling in front shaped",
         [](Tree& t) { SetWindowRgn(t.front, CreateEllipticRgn(0, 0, 40, 40), FALSE); }},
        {"an ancestor hidden", [](Tree& t) { ShowWindow(t.holder, SW_HIDE); }},
        {"the top-level window hidden", [](Tree& t) { ShowWindow(t.top, SW_HIDE); }},
        {"drawing turned off on an ancestor", [](Tree& t) { SendMessage(t.holder, WM_SETREDRAW, FALSE, 0); }},
        {"drawing turned off on the top-level window",
         [](Tree& t) { SendMessage(t.top, WM_SETREDRAW, FALSE, 0); }},
        {"layered, given its pixels", [&](Tree& t) { layered(t, true); }},
        {"layered, drawn through a constant alpha", [&](Tree& t) { layered(t, false); }},
        {"the top-level window sized after the boxes were asked",
         [](Tree& t) {
             RECT r{};
             // Asked for its effect, not its answer: a box kept from here would be wrong after the
             // resize. At 50 wide the top-level window no longer shows any of `holder`, which
             // starts at 50, nor of `inner` in it.
             GetVisibleBox(t.inner, TRUE, &r);
             SetWindowPos(t.top, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t{};
        t.top = CreateWindowEx(0, "VisWnd", "", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 40, 30, 120, 90,
                               nullptr, nullptr, nullptr, nullptr);
        // Front to back: front, holder (with inner and outside), under.
        t.under = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, RECT{10, 10, 70, 60});
        t.holder =
            Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, RECT{50, 30, 110, 85});
        t.inner = Child(t.holder, WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, RECT{5, 5, 35, 30});
        // Ends at 70,60 and so sticks out of the 60 by 55 holder to the right and below. It also
        // overlaps the lower right part of `inner`, from 20,15 to 35,30.
        t.outside = Child(t.holder, WS_VISIBLE | WS_CLIPSIBLINGS, RECT{20, 15, 70, 60});
        t.front = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS, RECT{0, 20, 25, 45});
        ShowWindow(t.top, SW_SHOWNA);
        c.apply(t);
        for (HWND h : {t.top, t.under, t.front, t.holder, t.inner, t.outside})
            for (const BOOL windowArea : {TRUE, FALSE}) {
                RECT before{}, box{1, 1, 1, 1}, after{};
                HDC dc = windowArea ? GetWindowDC(h) : GetDC(h);
                ASSERT_NE(dc, nullptr);
                GetClipBox(dc, &before);
                ReleaseDC(h, dc);
                // Asked between two DCs, so the box is compared both with clipping worked out for
                // a DC before it and with what a DC gets after it.
                ASSERT_TRUE(GetVisibleBox(h, windowArea, &box));
                dc = windowArea ? GetWindowDC(h) : GetDC(h);
                GetClipBox(dc, &after);
                ReleaseDC(h, dc);
                EXPECT_TRUE(EqualRect(&box, &before) && EqualRect(&box, &after))
                    << "window " << h << (windowArea ? " window" : " client") << " box " << box.left << ","
                    << box.top << "," << box.right << "," << box.bottom << ", the DC's " << before.left << ","
                    << before.top << "," << before.right << "," << before.bottom;
            }
        DestroyWindow(t.top);
        if (HasFailure()) return;
    }
    // No such window: no answer.
    RECT box{1, 2, 3, 4};
    HWND gone = CreateWindowEx(0, "VisWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Leaves a handle that once named a window, a harder case than null.
    DestroyWindow(gone);
    EXPECT_FALSE(GetVisibleBox(gone, TRUE, &box));
}

// A window DC drawn on and given back marks as changed on the screen what it could reach when it
// was made, whatever changed in the windows while it was held, also when the window's visible region
// was worked out again meanwhile.
TEST_F(VisibleRegion, ADcGivenBackMarksWhatItReachedWhenMade) {
    struct Tree {
        HWND top, window, sibling;
    };
    struct Case {
        const char* name;
        // Runs after the DC is taken and before anything is drawn through it.
        std::function<void(Tree&)> whileHeld;
    };
    auto move = [](HWND h, int x, int y) {
        SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const Case cases[] = {
        {"nothing changed", [](Tree&) {}},
        {"the window's DC taken again", [](Tree& t) { ReleaseDC(t.window, GetWindowDC(t.window)); }},
        {"a sibling moved over the window, then its DC taken again",
         [&](Tree& t) {
             // The sibling first covers the window's corner from 10,10 to 30,30 and now covers
             // 20,20 to 50,50. The held DC must still mark by the first of these, although the
             // newer DC is clipped by the second.
             move(t.sibling, 20, 20);
             ReleaseDC(t.window, GetWindowDC(t.window));
         }},
        {"a sibling moved off the window, then its box asked",
         [&](Tree& t) {
             move(t.sibling, 100, 70);
             RECT r{};
             GetVisibleBox(t.window, TRUE, &r);
         }},
        {"the window moved, then its DCs of every kind taken",
         [&](Tree& t) {
             // The held DC's pixels stay expected at the old place on the screen, since `reached`
             // was filled before this move.
             move(t.window, 30, 25);
             ReleaseDC(t.window, GetWindowDC(t.window));
             ReleaseDC(t.window, GetDC(t.window));
             // Here the clipping is named by the flags and not taken from the window's styles,
             // which makes a further kind of DC for the same window.
             HDC other = GetDCEx(t.window, nullptr, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN);
             ReleaseDC(t.window, other);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t{};
        t.top = CreateWindowEx(0, "VisWnd", "", WS_POPUP | WS_CLIPCHILDREN, 40, 30, 120, 90, nullptr, nullptr,
                               nullptr, nullptr);
        // The sibling in front of the window.
        t.window = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS, RECT{10, 10, 70, 60});
        t.sibling = Child(t.top, WS_VISIBLE | WS_CLIPSIBLINGS, RECT{0, 0, 30, 30});
        ShowWindow(t.top, SW_SHOWNA);
        // The local variable `t` does not get in the way: a name before :: is looked up among
        // namespaces and types only, so this is still the test support namespace.
        t::Pump();
        RECT wr{};
        GetWindowRect(t.window, &wr);
        HDC dc = GetWindowDC(t.window);
        ASSERT_NE(dc, nullptr);
        // Screen points, gathered before the change. The window is 60 by 50 and loses a 20 by 20
        // corner to the sibling, which leaves 3000 - 400 = 2600 of them.
        std::vector<POINT> reached;
        for (int y = wr.top; y < wr.bottom; ++y)
            for (int x = wr.left; x < wr.right; ++x)
                if (PtVisible(dc, x - wr.left, y - wr.top)) reached.push_back(POINT{x, y});
        ASSERT_FALSE(reached.empty());
        c.whileHeld(t);
        t::Pump();
        // Empties what showing and moving the windows has marked, so that the next call returns
        // just what the held DC adds.
        win::presenter::TakeDirtyRects();
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Covers the whole window from its corner, including the part under the sibling, so that
        // the DC's own clipping decides what is reached.
        RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
        FillRect(dc, &all, red);
        DeleteObject(red);
        ReleaseDC(t.window, dc);
        // Must follow ReleaseDC, since the marking under test happens when the DC is given back.
        const std::vector<RECT> dirty = win::presenter::TakeDirtyRects();
        auto marked = [&dirty](POINT p) {
            return std::any_of(dirty.begin(), dirty.end(),
                               [p](const RECT& r) { return PtInRect(&r, p) != FALSE; });
        };
        int wrong = 0;
        // Counts all misses but reports at most three. The count carries on into the loop below,
        // so the limit holds for both directions together.
        for (const POINT& p : reached)
            if (!marked(p) && ++wrong <= 3) ADD_FAILURE() << "reached " << p.x << "," << p.y << " not marked";
        // Nothing beyond what the DC reached.
        for (const RECT& r : dirty)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    // The other direction: marking the full window rectangle would satisfy the
                    // loop above, but fails here on the corner that the sibling covered.
                    const bool in = std::any_of(reached.begin(), reached.end(),
                                                [x, y](const POINT& p) { return p.x == x && p.y == y; });
                    if (!in && ++wrong <= 3) ADD_FAILURE() << "marked " << x << "," << y << " not reached";
                }
        DestroyWindow(t.top);
        if (HasFailure()) return;
    }
}

}  // namespace
