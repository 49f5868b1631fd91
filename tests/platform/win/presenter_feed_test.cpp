// What the windowing layer tells a presenter: changed screen areas limited to what a DC could
// reach, change notifications for top-level titles, styles, owners and stacking, cursor changes,
// and the keyboard layout that translates keys with their scan codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/support/win_support.h"

using namespace win;
namespace t = qorvel::test;

namespace {

struct Typed {
    std::vector<std::pair<UINT, LPARAM>> keys;  // WM_KEYDOWN wParam, lParam
    std::vector<UINT> chars;                    // WM_CHAR
};
Typed g_typed;

LRESULT FeedProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_KEYDOWN) g_typed.keys.emplace_back(static_cast<UINT>(w), l);
    if (m == WM_CHAR) g_typed.chars.push_back(static_cast<UINT>(w));
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// A 32-bit DIB section (rows stored top first unless `topDown` is false), every pixel `colour`.
struct Picture {
    HBITMAP dib = nullptr;
    std::uint32_t* px = nullptr;
    Picture(int width, int height, std::uint32_t colour, bool topDown = true) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = topDown ? -height : height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        px = static_cast<std::uint32_t*>(bits);
        std::fill(px, px + static_cast<std::ptrdiff_t>(width) * height, colour);
    }
    ~Picture() { DeleteObject(dib); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// Gives a layered window `size` pixels of the picture from `from`, placed at `at`, at a constant
// alpha (as each frame of a fade does).
BOOL GiveLayered(HWND h, POINT at, SIZE size, const Picture& p, POINT from, BYTE constantAlpha) {
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, p.dib);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    const BOOL ok = UpdateLayeredWindow(h, nullptr, &at, &size, mem, &from, 0, &blend, ULW_ALPHA);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

class Feed : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_typed = Typed{};
        RegisterTestClass("FeedWnd", FeedProc);
        top = CreateWindowEx(0, "FeedWnd", "top", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
        child = CreateWindowEx(0, "FeedWnd", "", WS_CHILD | WS_VISIBLE, 50, 40, 60, 30, top, nullptr, nullptr,
                               nullptr);
        t::Pump();
        presenter::TakeDirtyRects();
    }
    void TearDown() override {
        presenter::SetChangeListener(nullptr);
        presenter::SetCursorListener(nullptr);
        presenter::SetKeyboardLayout(nullptr);
        WindowTest::TearDown();
    }
    // Every dirty rectangle lies inside `limit` and together they cover `must`.
    static void ExpectDirtyWithin(const RECT& limit, const RECT& must) {
        std::vector<RECT> dirty = presenter::TakeDirtyRects();
        ASSERT_FALSE(dirty.empty());
        RECT bounds{};
        for (const RECT& r : dirty) {
            RECT inside;
            IntersectRect(&inside, &r, &limit);
            EXPECT_EQ(inside, r) << "dirty " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
            UnionRect(&bounds, &bounds, &r);
        }
        RECT covered;
        IntersectRect(&covered, &bounds, &must);
        EXPECT_EQ(covered, must);
    }
    HWND top = nullptr, child = nullptr;
};

// Releasing a DC marks only what the DC could draw on, not its whole top-level window, and only
// when something was drawn.
TEST_F(Feed, ReleasedDCsMarkOnlyWhatTheyCouldReach) {
    // A child's DC: the child's screen rectangle.
    HDC dc = GetDC(child);
    RECT r{0, 0, 60, 30};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(child, dc);
    ExpectDirtyWithin(RECT{150, 140, 210, 170}, RECT{150, 140, 210, 170});

    // A paint of a small invalid area: that area only.
    RECT small{10, 10, 30, 20};
    InvalidateRect(top, &small, FALSE);
    UpdateWindow(top);
    ExpectDirtyWithin(RECT{110, 110, 130, 120}, RECT{110, 110, 130, 120});

    // A DC of the top-level window clipped by its child and a clip region of its own request.
    HRGN clip = CreateRectRgn(100, 100, 300, 200);  // screen coordinates
    dc = GetDCEx(top, clip, DCX_INTERSECTRGN | DCX_CLIPCHILDREN);
    RECT all{0, 0, 400, 300};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(top, dc);
    DeleteObject(clip);
    ExpectDirtyWithin(RECT{100, 100, 300, 200}, RECT{100, 100, 150, 200});

    // DCs that only read (a clip box, a pixel) or only measure change nothing on the screen.
    dc = GetWindowDC(child);
    RECT box{};
    GetClipBox(dc, &box);
    GetPixel(dc, 5, 5);
    ReleaseDC(child, dc);
    PAINTSTRUCT ps{};
    InvalidateRect(child, nullptr, FALSE);
    BeginPaint(child, &ps);
    EndPaint(child, &ps);
    EXPECT_TRUE(presenter::TakeDirtyRects().empty());
}

// The presenter hears of everything it shows outside the pixels: a new title (also one a
// procedure keeps for itself), styles, the owner and the stacking of top-level windows.
TEST_F(Feed, TopLevelChangesReachTheChangeListener) {
    int calls = 0;
    presenter::SetChangeListener([&] { ++calls; });
    HWND other = CreateWindowEx(0, "FeedWnd", "other", WS_POPUP | WS_VISIBLE, 600, 100, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"title", [&] { SetWindowText(top, "Новое имя"); }},
        {"title through the message",
         [&] { SendMessage(top, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")); }},
        {"style", [&] { SetWindowLong(top, GWL_STYLE, GetWindowLong(top, GWL_STYLE) | WS_MINIMIZEBOX); }},
        {"extended style",
         [&] { SetWindowLong(top, GWL_EXSTYLE, GetWindowLong(top, GWL_EXSTYLE) | WS_EX_TOOLWINDOW); }},
        {"owner", [&] { SetWindowLongPtr(other, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(top)); }},
        {"stacking without redraw",
         [&] {
             SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
         }},
        {"move off the screen",
         [&] { SetWindowPos(other, nullptr, 5000, 5000, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"move further off the screen",
         [&] { SetWindowPos(other, nullptr, 6000, 5000, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        c.change();
        EXPECT_GT(calls, 0);
    }
}

// A top-level window's content version follows its pixels: every way of changing them changes it,
// and a window that only moves or is restacked keeps it, so a presenter sends nothing for it.
TEST_F(Feed, ContentVersionChangesWithThePixelsOnly) {
    auto version = [](HWND h) {
        for (const presenter::TopLevelView& v : presenter::VisibleTopLevels())
            if (v.hwnd == h) return v.contentVersion;
        return std::uint64_t{0};
    };
    HWND other = CreateWindowEx(0, "FeedWnd", "other", WS_POPUP | WS_VISIBLE, 600, 100, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
    t::Pump();
    struct Case {
        const char* name;
        std::function<void()> change;
        bool pixelsChange;
    };
    const Case cases[] = {
        {"moved",
         [&] { SetWindowPos(top, nullptr, 130, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
         false},
        {"moved partly off the screen",
         [&] { SetWindowPos(top, nullptr, -200, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
         false},
        {"raised",
         [&] { SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }, false},
        {"drawn on through a child's DC",
         [&] {
             HDC dc = GetDC(child);
             RECT r{0, 0, 10, 10};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
             ReleaseDC(child, dc);
         },
         true},
        {"repainted", [&] { RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }, true},
        {"scrolled", [&] { ScrollWindowEx(top, 0, 5, nullptr, nullptr, nullptr, nullptr, 0); }, true},
        {"resized", [&] { SetWindowPos(top, nullptr, 0, 0, 420, 310, SWP_NOMOVE | SWP_NOZORDER); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = version(top);
        ASSERT_NE(before, 0u);
        c.change();
        t::Pump();
        EXPECT_EQ(version(top) != before, c.pixelsChange);
    }
    DestroyWindow(other);

    // A layered window given its picture: the same picture again (a fade's next frame at another
    // alpha) keeps the version, from the same or another bitmap; another picture, or the same one
    // from another place of the bitmap, changes it.
    HWND layered = CreateWindowEx(WS_EX_LAYERED, "FeedWnd", "layered", WS_POPUP | WS_VISIBLE, 700, 300, 8, 6,
                                  nullptr, nullptr, nullptr, nullptr);
    auto give = [&](const Picture& p, int fromX, BYTE alpha) {
        EXPECT_TRUE(GiveLayered(layered, POINT{700, 300}, SIZE{8, 6}, p, POINT{fromX, 0}, alpha));
    };
    // `again` holds the same picture as `red` in columns 0-7 and differs in column 9; `upward`
    // (rows stored bottom first) has one other pixel in its top row.
    Picture red(10, 6, 0x80400000u), again(10, 6, 0x80400000u), upward(10, 6, 0x80400000u, false),
        green(10, 6, 0x80004000u);
    again.px[9] = 0xFF0000FFu;
    upward.px[5 * 10 + 3] = 0xFF0000FFu;
    give(red, 0, 255);
    const struct {
        const char* name;
        const Picture& picture;
        int fromX;
        BYTE alpha;
        bool pixelsChange;
    } gifts[] = {
        {"the same picture at another alpha", red, 0, 100, false},
        {"an equal picture from another bitmap", again, 0, 50, false},
        {"another picture", green, 0, 50, true},
        {"the first picture again", red, 0, 50, true},
        {"another part of a bitmap", again, 2, 50, true},
        {"a picture stored bottom first", upward, 0, 80, true},
        {"that again at another alpha", upward, 0, 90, false},
        {"its other part", upward, 1, 90, true},
    };
    for (const auto& g : gifts) {
        SCOPED_TRACE(g.name);
        const std::uint64_t before = version(layered);
        give(g.picture, g.fromX, g.alpha);
        EXPECT_EQ(version(layered) != before, g.pixelsChange);
    }
    DestroyWindow(layered);
}

// A translucent window's blend is kept between updates: moved over the bare desktop it is not made
// again, a change below it makes again only the part that the window below reaches, and a change
// of its own pixels or alpha makes it all again; the pixels are always those blended anew.
TEST_F(Feed, BlendCacheBlendsAgainOnlyWhatChanged) {
    HWND far = CreateWindowEx(0, "FeedWnd", "far", WS_POPUP | WS_VISIBLE, 900, 500, 50, 50, nullptr, nullptr,
                              nullptr, nullptr);
    HWND shade = CreateWindowEx(WS_EX_LAYERED, "FeedWnd", "shade", WS_POPUP | WS_VISIBLE, 600, 100, 80, 60,
                                nullptr, nullptr, nullptr, nullptr);
    // Its top 20 rows fully transparent, the rest premultiplied half red (the given alpha scaled).
    auto give = [&](BYTE constantAlpha, std::uint32_t colour) {
        Picture p(80, 60, colour);
        std::fill(p.px, p.px + 80 * 20, 0u);
        RECT r{};
        GetWindowRect(shade, &r);
        GiveLayered(shade, POINT{r.left, r.top}, SIZE{80, 60}, p, POINT{0, 0}, constantAlpha);
    };
    give(255, 0x80400000u);
    t::Pump();
    const RECT whole{0, 0, 80, 60};
    presenter::BlendCache cache;
    std::vector<RECT> first = cache.Update(shade, true);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], whole);
    EXPECT_EQ(cache.Pixels(), presenter::BlendOverBelow(shade, true));

    // `top` (100..500 x 100..400, painted black) reaches 40 columns into the shade moved to 460,150;
    // only its shown rows (from 20 down) are blended.
    const RECT reach{0, 20, 40, 60};
    const RECT nothing{};
    struct Case {
        const char* name;
        std::function<void()> change;
        RECT blendedAgain;  // empty: nothing
    };
    const Case cases[] = {
        {"moved over the bare desktop",
         [&] { SetWindowPos(shade, nullptr, 650, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
         nothing},
        {"moved partly over the window below",
         [&] { SetWindowPos(shade, nullptr, 460, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
         reach},
        {"the window below repainted",
         [&] { RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }, reach},
        {"a lower window that does not reach it repainted",
         [&] { RedrawWindow(far, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }, nothing},
        {"the window below hidden", [&] { ShowWindow(top, SW_HIDE); }, reach},
        {"the window below shown again", [&] { ShowWindow(top, SW_SHOWNA); }, reach},
        {"its own pixels given anew", [&] { give(255, 0x80004000u); }, whole},
        {"its constant alpha changed", [&] { give(128, 0x80004000u); }, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        t::Pump();
        std::vector<RECT> again = cache.Update(shade, true);
        RECT bounds{};
        for (const RECT& r : again) UnionRect(&bounds, &bounds, &r);
        EXPECT_EQ(bounds, c.blendedAgain);
        EXPECT_EQ(cache.Pixels(), presenter::BlendOverBelow(shade, true));
    }
    // A blend given up leaves its buffers to the next one made: that one is still blended afresh,
    // nothing of the pixels they held left where the window shows nothing (the shade's top rows).
    HWND solid = CreateWindowEx(WS_EX_LAYERED, "FeedWnd", "solid", WS_POPUP | WS_VISIBLE, 700, 300, 80, 60,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(
        GiveLayered(solid, POINT{700, 300}, SIZE{80, 60}, Picture(80, 60, 0xFF20A040u), POINT{0, 0}, 255));
    t::Pump();
    {
        presenter::BlendCache given;
        given.Update(solid, true);
        ASSERT_EQ(given.Pixels().size(), 80u * 60u);
    }
    presenter::BlendCache next;
    next.Update(shade, true);
    EXPECT_EQ(next.Pixels(), presenter::BlendOverBelow(shade, true));
    DestroyWindow(solid);
    DestroyWindow(shade);
    DestroyWindow(far);
}

LRESULT GroundProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH b = CreateSolidBrush(RGB(0x30, 0x60, 0x90));
        FillRect(dc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Each channel of a translucent window is its premultiplied value at the constant alpha plus what
// lies below at what the pixel's alpha at the constant alpha leaves, each rounded, the sum at most
// 255; the pixel's own alpha stays in the top byte. Pixels of every kind, fifteen in a row (a group
// of eight, one of four and three alone, as the processor's wider and narrower steps take them, or
// two groups of eight that overlap where the blend is kept apart from what lies below), at several
// constant alphas, blended at once and through a kept blend.
TEST_F(Feed, TranslucentPixelsBlendChannelByChannelOverWhatLiesBelow) {
    RegisterTestClass("FeedGround", GroundProc);
    HWND ground = CreateWindowEx(0, "FeedGround", "ground", WS_POPUP | WS_VISIBLE, 600, 100, 40, 20, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND glass = CreateWindowEx(WS_EX_LAYERED, "FeedWnd", "glass", WS_POPUP | WS_VISIBLE, 610, 105, 15, 2,
                                nullptr, nullptr, nullptr, nullptr);
    t::Pump();
    const std::uint32_t below = 0x00306090u;
    const std::uint32_t pixels[11] = {0x00000000u, 0xFF102030u, 0x80404040u, 0x01010000u,
                                      0xFFFFFFFFu, 0x7F7F0000u, 0xC0C08040u, 0x00000000u,
                                      0xFE00FE01u, 0x40004000u, 0x10080402u};
    for (unsigned constantAlpha : {255u, 200u, 128u, 1u, 0u}) {
        SCOPED_TRACE(constantAlpha);
        Picture picture(15, 2, 0);
        for (int i = 0; i < 30; ++i) picture.px[i] = pixels[i % 11];
        ASSERT_TRUE(GiveLayered(glass, POINT{610, 105}, SIZE{15, 2}, picture, POINT{0, 0},
                                static_cast<BYTE>(constantAlpha)));
        t::Pump();
        const std::vector<std::uint32_t> out = presenter::BlendOverBelow(glass, false);
        ASSERT_EQ(out.size(), 30u);
        presenter::BlendCache kept;
        kept.Update(glass, false);
        EXPECT_EQ(kept.Pixels(), out);
        for (int i = 0; i < 30; ++i) {
            const std::uint32_t p = pixels[i % 11], a = p >> 24;
            const std::uint32_t keep = 255 - (a * constantAlpha + 127) / 255;
            std::uint32_t want = a << 24;
            for (int shift : {0, 8, 16}) {
                const std::uint32_t s = (p >> shift) & 0xFF, d = (below >> shift) & 0xFF;
                want |= std::min(255u, (s * constantAlpha + 127) / 255 + (d * keep + 127) / 255) << shift;
            }
            EXPECT_EQ(out[static_cast<std::size_t>(i)], want) << "pixel " << i << std::hex << " " << p;
        }
    }
    DestroyWindow(glass);
    DestroyWindow(ground);
}

// A part of the screen is composed as the whole screen composes it there: over the desktop, an
// opaque window with a child, a window shown through an elliptic region and a translucent layered
// window over them, for parts inside one window, across their edges, reaching off the screen and
// wholly off it.
TEST_F(Feed, ComposedAreaIsThePartOfTheComposedScreen) {
    HWND round = CreateWindowEx(0, "FeedWnd", "round", WS_POPUP | WS_VISIBLE, 300, 200, 120, 90, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(SetWindowRgn(round, CreateEllipticRgn(0, 0, 120, 90), TRUE), 0);
    HWND glass = CreateWindowEx(WS_EX_LAYERED, "FeedWnd", "glass", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
    t::Pump();
    Picture picture(80, 60, 0x80402010u);
    for (int i = 0; i < 80 * 60; i += 7) picture.px[i] = 0xFF00FF00u;
    ASSERT_TRUE(GiveLayered(glass, POINT{360, 240}, SIZE{80, 60}, picture, POINT{0, 0}, 200));
    t::Pump();
    std::vector<std::uint32_t> screen;
    int sw = 0, sh = 0;
    presenter::ComposeScreen(screen, &sw, &sh);
    ASSERT_GT(sw, 0);
    ASSERT_GT(sh, 0);
    const RECT areas[] = {
        {120, 110, 180, 150},                 // inside the top window, over its child
        {80, 80, 480, 420},                   // across every window's edges and the desktop
        {350, 230, 450, 310},                 // the region's edge under the translucent window
        {-20, -30, 40, 50},                   // reaching off the screen's top left
        {sw - 30, sh - 20, sw + 50, sh + 5},  // and off its bottom right
        {sw + 10, 0, sw + 40, 30},            // wholly off the screen
        {200, 200, 200, 260},                 // empty
    };
    for (const RECT& area : areas) {
        SCOPED_TRACE(::testing::Message()
                     << area.left << "," << area.top << "," << area.right << "," << area.bottom);
        const int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
        const int right = std::min<int>(area.right, sw), bottom = std::min<int>(area.bottom, sh);
        const int w = std::max(0, right - left), h = std::max(0, bottom - top);
        std::vector<std::uint32_t> part{1, 2, 3};
        int pw = -1, ph = -1;
        presenter::ComposeScreenArea(area, part, &pw, &ph);
        EXPECT_EQ(pw, w > 0 && h > 0 ? w : 0);
        EXPECT_EQ(ph, w > 0 && h > 0 ? h : 0);
        ASSERT_EQ(part.size(), static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                ASSERT_EQ(
                    part[static_cast<std::size_t>(y) * static_cast<std::size_t>(pw) + x],
                    screen[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(sw) + (left + x)])
                    << "at " << left + x << "," << top + y;
    }
    DestroyWindow(glass);
    DestroyWindow(round);
}

TEST_F(Feed, CursorListenerHearsShapeAndVisibilityChanges) {
    int calls = 0;
    presenter::SetCursorListener([&] { ++calls; });
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), beam = LoadCursor(nullptr, IDC_IBEAM);
    SetCursor(arrow);
    int startCount = ShowCursor(TRUE);
    ShowCursor(FALSE);
    ASSERT_GE(startCount, 0);
    struct Case {
        const char* name;
        std::function<void()> act;
        int calls;
    };
    const Case cases[] = {
        {"same cursor", [&] { SetCursor(arrow); }, 0},
        {"other cursor", [&] { SetCursor(beam); }, 1},
        {"no cursor", [&] { SetCursor(nullptr); }, 1},
        {"back", [&] { SetCursor(arrow); }, 1},
        {"show count stays visible",
         [&] {
             ShowCursor(TRUE);
             ShowCursor(FALSE);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        c.act();
        EXPECT_EQ(calls, c.calls);
    }
    // Hiding: only the step that crosses zero changes what is shown.
    calls = 0;
    int n = startCount;
    while (n >= 0) n = ShowCursor(FALSE);
    EXPECT_EQ(calls, 1);
    while (n < startCount) n = ShowCursor(TRUE);
    EXPECT_EQ(calls, 2);
}

// The keyboard layout supplies the character of a key that keeps its Latin virtual key; its
// silence leaves the US layout, Ctrl chords never ask it.
TEST_F(Feed, KeyboardLayoutTranslatesKeysByScanCode) {
    SetFocus(top);
    struct Asked {
        UINT vk, scan;
        bool shift;
    };
    std::vector<Asked> asked;
    presenter::SetKeyboardLayout(
        [&](UINT vk, UINT scan, UINT group, const BYTE* keys) -> std::optional<std::uint32_t> {
            bool shift = (keys[VK_SHIFT] & 0x80) != 0;
            if (vk != VK_SHIFT && vk != VK_CONTROL) asked.push_back({vk, scan, shift});
            if (scan == 38 && group == 1) return std::nullopt;  // the second group: the US letter
            if (scan == 38) return shift ? 0x0424u : 0x0444u;   // Ф ф
            if (scan == 39) return 0u;                          // a dead key: nothing typed
            return std::nullopt;
        });
    struct Case {
        const char* name;
        UINT vk, scan;
        bool shift, ctrl;
        std::vector<UINT> chars;
        bool layoutAsked;
    };
    const Case cases[] = {
        {"layout letter", 'A', 38, false, false, {0x0444}, true},
        {"layout capital", 'A', 38, true, false, {0x0424}, true},
        {"layout types nothing", 'S', 39, false, false, {}, true},
        {"layout silent: US layout", 'D', 40, false, false, {'d'}, true},
        {"Ctrl chord: control character", 'A', 38, false, true, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_typed = Typed{};
        asked.clear();
        if (c.shift) presenter::Key(VK_SHIFT, true);
        if (c.ctrl) presenter::Key(VK_CONTROL, true);
        presenter::KeyWithScanCode(c.vk, true, c.scan);
        presenter::KeyWithScanCode(c.vk, false, c.scan);
        if (c.ctrl) presenter::Key(VK_CONTROL, false);
        if (c.shift) presenter::Key(VK_SHIFT, false);
        t::Pump();
        UINT pressed = 0;
        LPARAM lp = 0;
        for (auto& [vk, l] : g_typed.keys)
            if (vk == c.vk) pressed = vk, lp = l;
        EXPECT_EQ(pressed, c.vk);
        EXPECT_EQ((static_cast<std::uintptr_t>(lp) >> 16) & 0xFF, c.scan);
        EXPECT_EQ(g_typed.chars, c.chars);
        ASSERT_EQ(asked.size(), c.layoutAsked ? 1u : 0u);
        if (c.layoutAsked) {
            EXPECT_EQ(asked[0].vk, c.vk);
            EXPECT_EQ(asked[0].scan, c.scan);
            EXPECT_EQ(asked[0].shift, c.shift);
        }
    }
    // One key pressed in two groups before either press is read: each is translated in its own.
    g_typed = Typed{};
    presenter::KeyWithScanCode('A', true, 38, 0);
    presenter::KeyWithScanCode('A', false, 38, 0);
    presenter::KeyWithScanCode('A', true, 38, 1);
    presenter::KeyWithScanCode('A', false, 38, 1);
    presenter::KeyWithScanCode('A', true, 38, 0);
    presenter::KeyWithScanCode('A', false, 38, 0);
    t::Pump();
    EXPECT_EQ(g_typed.chars, (std::vector<UINT>{0x0444, 'a', 0x0444}));
    // Without a layout the same key is the US letter again.
    presenter::SetKeyboardLayout(nullptr);
    g_typed = Typed{};
    presenter::KeyWithScanCode('A', true, 38);
    presenter::KeyWithScanCode('A', false, 38);
    t::Pump();
    EXPECT_EQ(g_typed.chars, (std::vector<UINT>{'a'}));
}

TEST(KeyCodes, PacketAndTheHighFunctionKeysHaveTheirNumbers) {
    EXPECT_EQ(VK_PACKET, 0xE7u);
    const UINT fkeys[] = {VK_F13, VK_F14, VK_F15, VK_F16, VK_F17, VK_F18,
                          VK_F19, VK_F20, VK_F21, VK_F22, VK_F23, VK_F24};
    for (UINT i = 0; i < 12; ++i) EXPECT_EQ(fkeys[i], 0x7Cu + i);
}

}  // namespace
