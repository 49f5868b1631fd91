// What a window's DC may draw on, among many overlapping children: every pixel a window DC
// reaches must be one a plain reading of the windows gives (inside the window's shape and its
// parents' client areas, not under a shown sibling in front where siblings clip, not under a shown
// child where children clip), on random layouts and after every kind of change to them.
#include <gtest/gtest.h>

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
    HWND parent = nullptr;
    std::vector<HWND> front;  // siblings in front of it, front first
    std::vector<HWND> kids;
    RECT window{};  // screen
    RECT client{};  // screen
    DWORD style = 0;
    HRGN shape = nullptr;  // a copy of its window region, or null
};

class ReferenceLayout {
public:
    explicit ReferenceLayout(const std::vector<HWND>& all) {
        for (HWND h : all) {
            WindowSeen s;
            HWND p = GetParent(h);
            s.parent = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? p : nullptr;
            for (HWND o = GetWindow(h, GW_HWNDPREV); o; o = GetWindow(o, GW_HWNDPREV))
                s.front.insert(s.front.begin(), o);
            for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) s.kids.push_back(k);
            GetWindowRect(h, &s.window);
            GetClientRect(h, &s.client);
            POINT o{0, 0};
            ClientToScreen(h, &o);
            OffsetRect(&s.client, o.x, o.y);
            s.style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
            HRGN r = CreateRectRgn(0, 0, 0, 0);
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
    ReferenceLayout(const ReferenceLayout&) = delete;
    ReferenceLayout& operator=(const ReferenceLayout&) = delete;

    // Whether a window DC of h (its window area, children and siblings clipped as its styles say)
    // may draw on the screen point p.
    bool Visible(HWND h, POINT p) const {
        if (!IsWindowVisible(h)) return false;
        const WindowSeen& s = seen_.at(h);
        if (!InShape(s, p)) return false;
        if (s.style & WS_CLIPCHILDREN)
            for (HWND k : s.kids) {
                const WindowSeen& c = seen_.at(k);
                if ((c.style & WS_VISIBLE) && InShape(c, p) && PtInRect(&s.client, p)) return false;
            }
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
    static bool InShape(const WindowSeen& s, POINT p) {
        if (!PtInRect(&s.window, p)) return false;
        return !s.shape || PtInRegion(s.shape, p.x - s.window.left, p.y - s.window.top);
    }
    std::map<HWND, WindowSeen> seen_;
};

class VisibleRegion : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("VisWnd", t::PlainProc);
    }

    HWND Child(HWND parent, DWORD style, RECT r) {
        return CreateWindowEx(0, "VisWnd", "", WS_CHILD | style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    }

    // Every pixel of every window's area and a margin around it, against the reference.
    void ExpectEveryPixelAsTheLayoutSays(const std::vector<HWND>& all, const std::string& when) {
        ReferenceLayout layout(all);
        for (HWND h : all) {
            const RECT& wr = layout.Of(h).window;
            HDC dc = GetWindowDC(h);
            ASSERT_NE(dc, nullptr);
            int wrong = 0;
            for (int y = -2; y < wr.bottom - wr.top + 2 && wrong < 3; ++y)
                for (int x = -2; x < wr.right - wr.left + 2 && wrong < 3; ++x) {
                    const bool want = layout.Visible(h, POINT{wr.left + x, wr.top + y});
                    const bool got = PtVisible(dc, x, y) != FALSE;
                    if (want != got) {
                        ++wrong;
                        ADD_FAILURE() << when << ": window " << h << " at " << x << "," << y << " drawn "
                                      << got << ", expected " << want;
                    }
                }
            ReleaseDC(h, dc);
            if (wrong) return;
        }
    }
};

TEST_F(VisibleRegion, RandomOverlappingChildrenClipAsThePlainReadingSays) {
    // Few siblings (walked one by one) and many (found through where they lie).
    for (int count : {6, 60}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("children " + std::to_string(count) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed * 100 + static_cast<unsigned>(count));
            auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            // Some children reach outside the parent or lie wholly outside it.
            auto randomRect = [&] {
                int x = pick(140) - 20, y = pick(110) - 20;
                return RECT{x, y, x + 1 + pick(26), y + 1 + pick(26)};
            };
            auto randomStyle = [&] {
                DWORD s = 0;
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

            for (int step = 0; step < 14; ++step) {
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
                        HWND after =
                            pick(3) == 0 ? HWND_TOP
                            : pick(2) == 0
                                ? HWND_BOTTOM
                                : list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
                        if (after == h) after = HWND_TOP;
                        SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                        what = "brought forward or sent back";
                        break;
                    }
                    case 2:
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
                        if (h == holder) continue;
                        DestroyWindow(h);
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                        what = "destroyed";
                        break;
                    case 6:
                        list.push_back(Child(&list == &kids ? top : holder, randomStyle(), randomRect()));
                        what = "made";
                        break;
                    default: {
                        if (h == holder) continue;
                        const bool toHolder = &list == &kids;
                        SetParent(h, toHolder ? holder : top);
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

}  // namespace
