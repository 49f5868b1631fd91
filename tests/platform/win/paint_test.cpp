// Painting: update regions, paint and erase order, clipping with pixel probes, WM_SETREDRAW,
// WM_PRINT, window regions, scrolling, layered windows and the composed screen.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sys/optional_entries.h"
#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::MessageNames;
using qorvel::test::MessageSpy;
using qorvel::test::PlainProc;
namespace t = qorvel::test;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Paints its client area with the colour in GWLP_USERDATA.
LRESULT SolidProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH br = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA)));
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, br);
        DeleteObject(br);
        EndPaint(h, &ps);
        return 0;
    }
    if (m == WM_PRINTCLIENT) {
        HBRUSH br = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(h, GWLP_USERDATA)));
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(reinterpret_cast<HDC>(w), &rc, br);
        DeleteObject(br);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class Paint : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        redBrush = CreateSolidBrush(kRed);
        RegisterTestClass("PaintWnd", PlainProc, 0, redBrush);
        RegisterTestClass("SolidWnd", SolidProc);
    }
    void TearDown() override {
        WindowTest::TearDown();
        DeleteObject(redBrush);
    }
    HWND Solid(HWND parent, DWORD style, int x, int y, int w, int h, COLORREF c) {
        HWND r = CreateWindowEx(0, "SolidWnd", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        SetWindowLongPtr(r, GWLP_USERDATA, static_cast<LONG_PTR>(c));
        return r;
    }
    void Fill(HDC dc, int l, int tp, int r, int b, COLORREF c) {
        HBRUSH br = CreateSolidBrush(c);
        RECT rc{l, tp, r, b};
        FillRect(dc, &rc, br);
        DeleteObject(br);
    }
    HBRUSH redBrush = nullptr;
};

TEST_F(Paint, PaintAndEraseOrderParentsFirst) {
    HWND top = CreateWindowEx(0, "PaintWnd", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                              nullptr, nullptr, nullptr);
    HWND kid = CreateWindowEx(0, "PaintWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr,
                              nullptr);
    t::Pump();
    MessageSpy spy;
    spy.Watch(top);
    spy.Watch(kid);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    t::Pump();
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& m : spy.Log())
        if (m.message == WM_PAINT || m.message == WM_NCPAINT || m.message == WM_ERASEBKGND)
            got.emplace_back(m.hwnd, m.message);
    std::vector<std::pair<HWND, UINT>> want = {{top, WM_PAINT}, {top, WM_NCPAINT}, {top, WM_ERASEBKGND},
                                               {kid, WM_PAINT}, {kid, WM_NCPAINT}, {kid, WM_ERASEBKGND}};
    EXPECT_EQ(got, want);
    // Nothing left to paint.
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // The class brush erased the client area; the border is the frame colour.
    EXPECT_EQ(t::ClientPixel(top, 100, 100), kRed);
    EXPECT_EQ(t::WindowPixel(top, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(Paint, UpdateRegionsAccumulateAndValidate) {
    HWND top = CreateWindowEx(0, "PaintWnd", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200,
                              nullptr, nullptr, nullptr, nullptr);
    HWND kid = CreateWindowEx(0, "PaintWnd", "", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, top, nullptr,
                              nullptr, nullptr);
    t::Pump();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
    RECT a{10, 10, 20, 20}, b{30, 40, 50, 60};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, FALSE);
    ASSERT_TRUE(GetUpdateRect(top, &r, FALSE));
    EXPECT_EQ(r, (RECT{10, 10, 50, 60}));
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(top, rgn, FALSE), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(rgn, 15, 15));
    EXPECT_FALSE(PtInRegion(rgn, 25, 25));
    ValidateRect(top, &a);
    EXPECT_EQ(GetUpdateRgn(top, rgn, FALSE), SIMPLEREGION);
    GetUpdateRect(top, &r, FALSE);
    EXPECT_EQ(r, b);
    // With WS_CLIPCHILDREN a parent invalidation stays out of the children, unless asked.
    RECT over{90, 90, 120, 120};
    InvalidateRect(top, &over, FALSE);
    EXPECT_FALSE(GetUpdateRect(kid, &r, FALSE));
    RedrawWindow(top, &over, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    ASSERT_TRUE(GetUpdateRect(kid, &r, FALSE));
    EXPECT_EQ(r, (RECT{0, 0, 20, 20}));
    ValidateRect(top, nullptr);
    EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
    EXPECT_TRUE(GetUpdateRect(kid, &r, FALSE));  // validation does not reach children
    t::Pump();
    EXPECT_FALSE(GetUpdateRect(kid, &r, FALSE));
    DeleteObject(rgn);
    // Hidden windows collect nothing.
    ShowWindow(kid, SW_HIDE);
    InvalidateRect(kid, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(kid, &r, FALSE));
}

struct ClipCase {
    const char* name;
    DWORD parentStyle;
    DWORD upperStyle;
    COLORREF underChild;      // pixel of the parent's client under the child after filling the parent's DC
    COLORREF siblingOverlap;  // pixel where the lower sibling overlaps the upper after filling the lower's DC
    COLORREF repainted;       // the overlap after a full repaint: siblings paint top first, so without
                              // WS_CLIPSIBLINGS the lower one paints over the upper one
};

TEST_F(Paint, ClippingOfChildrenAndSiblingsThroughGetDC) {
    const ClipCase cases[] = {
        {"clip children and siblings", WS_CLIPCHILDREN, WS_CLIPSIBLINGS, kBlue, kBlue, kBlue},
        {"no clipping", 0, 0, kGreen, kGreen, kRed},
    };
    for (const ClipCase& c : cases) {
        HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | c.parentStyle, 0, 0, 200, 200, kGrey);
        // Two overlapping children: `upper` is created last (on top). `lower` has the sibling style under
        // test.
        HWND lower = Solid(top, WS_CHILD | WS_VISIBLE | c.upperStyle, 20, 20, 80, 80, kRed);
        HWND upper = Solid(top, WS_CHILD | WS_VISIBLE, 60, 60, 80, 80, kBlue);
        UpdateWindow(top);
        ASSERT_EQ(t::ClientPixel(upper, 10, 10), c.repainted) << c.name;
        ASSERT_EQ(t::ClientPixel(upper, 70, 70), kBlue) << c.name;
        HDC dc = GetDC(top);
        Fill(dc, 0, 0, 200, 200, kGreen);
        ReleaseDC(top, dc);
        EXPECT_EQ(t::ClientPixel(top, 130, 130), c.underChild) << c.name;
        EXPECT_EQ(t::ClientPixel(top, 5, 5), kGreen) << c.name;
        // Repaint, then draw over the whole of the lower sibling.
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ASSERT_EQ(t::ClientPixel(top, 70, 70), c.repainted) << c.name;
        dc = GetDC(lower);
        Fill(dc, 0, 0, 80, 80, kGreen);
        ReleaseDC(lower, dc);
        EXPECT_EQ(t::ClientPixel(top, 70, 70), c.siblingOverlap) << c.name;  // in the overlap
        EXPECT_EQ(t::ClientPixel(top, 30, 30), kGreen) << c.name;
        // Children never draw outside their parent's client area.
        dc = GetDC(upper);
        Fill(dc, -100, -100, 300, 300, kRed);
        ReleaseDC(upper, dc);
        EXPECT_EQ(t::ClientPixel(top, 190, 5), kGrey) << c.name;
        DestroyWindow(top);
    }
}

TEST_F(Paint, BeginPaintClipsToTheUpdateRegion) {
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, kBlue);
    UpdateWindow(top);
    SetWindowLongPtr(top, GWLP_USERDATA, static_cast<LONG_PTR>(kGreen));
    RECT part{10, 10, 30, 30};
    InvalidateRect(top, &part, FALSE);
    UpdateWindow(top);
    EXPECT_EQ(t::ClientPixel(top, 15, 15), kGreen);
    EXPECT_EQ(t::ClientPixel(top, 50, 50), kBlue);  // outside the update region: untouched
    EXPECT_EQ(t::ClientPixel(top, 30, 30), kBlue);  // right/bottom edges are exclusive
}

TEST_F(Paint, SetRedrawTurnsDrawingOffAndCountsAsHidden) {
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, kBlue);
    HWND kid = Solid(top, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, kBlue);
    UpdateWindow(top);
    SendMessage(top, WM_SETREDRAW, FALSE, 0);
    // Hidden to callers (also its children), yet still shown with its style intact.
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(IsWindowVisible(kid));
    EXPECT_NE(GetWindowLongPtr(top, GWL_STYLE) & WS_VISIBLE, 0);
    InvalidateRect(top, nullptr, TRUE);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
    HDC dc = GetDC(top);
    Fill(dc, 0, 0, 100, 100, kRed);
    ReleaseDC(top, dc);
    EXPECT_EQ(t::ClientPixel(top, 50, 50), kBlue);
    SendMessage(top, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_TRUE(IsWindowVisible(kid));
    SetWindowLongPtr(top, GWLP_USERDATA, static_cast<LONG_PTR>(kGreen));
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(t::ClientPixel(top, 50, 50), kGreen);
}

TEST_F(Paint, PrintRendersTheTreeIntoAnyDC) {
    HWND top = Solid(nullptr, WS_POPUP | WS_BORDER, 0, 0, 100, 100, kGrey);  // hidden
    Solid(top, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, kBlue);
    HWND hiddenKid = Solid(top, WS_CHILD, 50, 50, 20, 20, kRed);
    (void)hiddenKid;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, 100, 100);
    HGDIOBJ old = SelectObject(mem, bmp);
    Fill(mem, 0, 0, 100, 100, kGreen);
    // PRF_CHECKVISIBLE: a hidden window prints nothing.
    SendMessage(top, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_CHECKVISIBLE | PRF_CLIENT | PRF_CHILDREN);
    EXPECT_EQ(GetPixel(mem, 50, 50), kGreen);
    struct Case {
        LPARAM flags;
        COLORREF border, client, child;
    };
    const Case cases[] = {
        {PRF_CLIENT, kGreen, kGrey, kGrey},
        {PRF_CLIENT | PRF_CHILDREN, kGreen, kGrey, kBlue},
        {PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN, GetSysColor(COLOR_WINDOWFRAME), kGrey, kBlue},
    };
    for (const Case& c : cases) {
        Fill(mem, 0, 0, 100, 100, kGreen);
        SendMessage(top, WM_PRINT, reinterpret_cast<WPARAM>(mem), c.flags);
        EXPECT_EQ(GetPixel(mem, 0, 0), c.border) << c.flags;
        EXPECT_EQ(GetPixel(mem, 5, 5), c.client) << c.flags;
        EXPECT_EQ(GetPixel(mem, 1 + 15, 1 + 15), c.child)
            << c.flags;  // child at (10,10) of the client, border 1
        EXPECT_EQ(GetPixel(mem, 1 + 55, 1 + 55), c.client) << c.flags;  // the hidden child is not printed
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(Paint, WindowRegionClipsPaintingAndTheScreen) {
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 300, 300, 100, 100, kBlue);
    UpdateWindow(top);
    SetWindowRgn(top, CreateRectRgn(0, 0, 50, 50), TRUE);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(top, copy), SIMPLEREGION);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(box, (RECT{0, 0, 50, 50}));
    DeleteObject(copy);
    HDC dc = GetWindowDC(top);
    Fill(dc, 0, 0, 100, 100, kGreen);
    ReleaseDC(top, dc);
    EXPECT_EQ(t::WindowPixel(top, 10, 10), kGreen);
    EXPECT_EQ(t::WindowPixel(top, 70, 70), kBlue);  // outside the region: not painted
    t::Image screen = t::CaptureScreen();
    EXPECT_EQ(screen.At(310, 310), kGreen);
    EXPECT_EQ(screen.At(370, 370), GetSysColor(COLOR_DESKTOP));  // not shown either
    SetWindowRgn(top, nullptr, TRUE);
    EXPECT_EQ(GetWindowRgn(top, nullptr), ERROR);
}

// A child's new region: the parent repaints what the child no longer covers, the child what it
// newly covers, and nobody anything for the region the child has already.
struct RegionChangeCase {
    const char* name;
    RECT before;                    // the child's region before (empty: none)
    RECT after;                     // the region given (empty: none)
    RECT parentUpdate;              // what the parent has to repaint (its client coordinates)
    RECT childUpdate;               // what the child has to repaint
    POINT parentShows, childShows;  // a pixel each shows afterwards (the parent's client coordinates)
};

TEST_F(Paint, NewWindowRegionRepaintsOnlyWhatItExposesOrCovers) {
    const RegionChangeCase cases[] = {
        {"same region again", {0, 0, 30, 40}, {0, 0, 30, 40}, {}, {}, {60, 30}, {30, 30}},
        {"none again", {}, {}, {}, {}, {10, 10}, {60, 30}},
        {"smaller", {}, {0, 0, 30, 40}, {50, 20, 80, 60}, {}, {60, 30}, {30, 30}},
        {"larger", {0, 0, 30, 40}, {}, {}, {30, 0, 60, 40}, {10, 10}, {60, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 120, kGrey);
        HWND kid = Solid(top, WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, kBlue);
        if (!IsRectEmpty(&c.before)) SetWindowRgn(kid, CreateRectRgnIndirect(&c.before), TRUE);
        t::Pump();
        MessageSpy spy;
        spy.Watch(top);
        spy.Watch(kid);
        SetWindowRgn(kid, IsRectEmpty(&c.after) ? nullptr : CreateRectRgnIndirect(&c.after), TRUE);
        RECT r{};
        GetUpdateRect(top, &r, FALSE);
        EXPECT_EQ(r, c.parentUpdate);
        r = RECT{};
        GetUpdateRect(kid, &r, FALSE);
        EXPECT_EQ(r, c.childUpdate);
        t::Pump();
        EXPECT_EQ(spy.Count(top, WM_PAINT), IsRectEmpty(&c.parentUpdate) ? 0 : 1);
        EXPECT_EQ(spy.Count(kid, WM_PAINT), IsRectEmpty(&c.childUpdate) ? 0 : 1);
        EXPECT_EQ(t::ClientPixel(top, c.parentShows.x, c.parentShows.y), kGrey);
        EXPECT_EQ(t::ClientPixel(top, c.childShows.x, c.childShows.y), kBlue);
        DestroyWindow(top);
    }
}

// A window that shrinks inside its region uncovers what it no longer reaches, region or not.
TEST_F(Paint, ShrinkingWindowWithARegionUncoversWhatItLeaves) {
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 120, kGrey);
    HWND kid = Solid(top, WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, kBlue);
    SetWindowRgn(kid, CreateRectRgn(0, 0, 60, 40), TRUE);
    t::Pump();
    SetWindowPos(kid, nullptr, 0, 0, 30, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    t::Pump();
    EXPECT_EQ(t::ClientPixel(top, 60, 50), kGrey);
    EXPECT_EQ(t::ClientPixel(top, 30, 30), kBlue);
}

// A new place among overlapping siblings without a move: where they overlap, the window now above
// shows, and the whole parent looks as a full repaint of it would.
struct OrderCase {
    const char* name;
    bool moveLower;    // the lower (red) sibling is moved, else the upper (blue) one
    int after;         // 0: to the top, 1: to the bottom, 2: behind the other sibling
    COLORREF overlap;  // what the overlap shows afterwards
};

TEST_F(Paint, NewPlaceAmongSiblingsRepaintsTheOverlap) {
    const OrderCase cases[] = {
        {"lower raised", true, 0, kRed},
        {"upper sent to the bottom", false, 1, kRed},
        {"upper put behind the lower", false, 2, kRed},
        {"lower sent to the bottom, where it is", true, 1, kBlue},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 160, kGrey);
        HWND lower = Solid(top, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 20, 80, 80, kRed);
        HWND upper = Solid(top, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 60, 60, 80, 80, kBlue);
        t::Pump();
        ASSERT_EQ(t::ClientPixel(top, 80, 80), kBlue);
        HWND moved = c.moveLower ? lower : upper;
        HWND other = c.moveLower ? upper : lower;
        const HWND after[] = {HWND_TOP, HWND_BOTTOM, other};
        SetWindowPos(moved, after[c.after], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        t::Pump();
        EXPECT_EQ(t::ClientPixel(top, 80, 80), c.overlap);
        EXPECT_EQ(t::ClientPixel(top, 30, 30), kRed);
        EXPECT_EQ(t::ClientPixel(top, 130, 130), kBlue);
        std::vector<COLORREF> shown;
        for (int y = 0; y < 160; y += 4)
            for (int x = 0; x < 200; x += 4) shown.push_back(t::ClientPixel(top, x, y));
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        t::Pump();
        int differ = 0;
        std::size_t i = 0;
        for (int y = 0; y < 160; y += 4)
            for (int x = 0; x < 200; x += 4) differ += shown[i++] != t::ClientPixel(top, x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << "probes differ from a full repaint";
        DestroyWindow(top);
    }
}

// The same region again still repaints a window's frame (only the frame).
TEST_F(Paint, SameWindowRegionAgainRepaintsOnlyTheFrame) {
    HWND top = CreateWindowEx(0, "PaintWnd", "A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    SetWindowRgn(top, CreateRectRgn(0, 0, 300, 190), TRUE);
    t::Pump();
    MessageSpy spy;
    spy.Watch(top);
    SetWindowRgn(top, CreateRectRgn(0, 0, 300, 190), TRUE);
    RECT r{};
    EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
    t::Pump();
    EXPECT_EQ(spy.Count(top, WM_NCPAINT), 1);
}

TEST_F(Paint, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
    HWND top = CreateWindowEx(0, "PaintWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
    UpdateWindow(top);
    HDC dc = GetDC(top);
    Fill(dc, 0, 0, 100, 10, kBlue);  // a blue band at the top
    ReleaseDC(top, dc);
    RECT upd;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    int type = ScrollWindowEx(top, 0, 20, nullptr, nullptr, rgn, &upd, SW_INVALIDATE);
    EXPECT_EQ(type, SIMPLEREGION);
    EXPECT_EQ(upd, (RECT{0, 0, 100, 20}));
    EXPECT_EQ(t::ClientPixel(top, 50, 25), kBlue);  // moved down by 20
    EXPECT_EQ(t::ClientPixel(top, 50, 35), kRed);
    RECT r;
    ASSERT_TRUE(GetUpdateRect(top, &r, FALSE));
    EXPECT_EQ(r, upd);
    DeleteObject(rgn);
}

TEST_F(Paint, LayeredWindowsBlendIntoTheScreen) {
    HWND under = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, RGB(0, 0, 200));
    UpdateWindow(under);
    HWND glass = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, RGB(200, 0, 0));
    SetWindowLong(glass, GWL_EXSTYLE, WS_EX_LAYERED);
    EXPECT_FALSE(GetLayeredWindowAttributes(glass, nullptr, nullptr, nullptr));
    ASSERT_TRUE(SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA));
    UpdateWindow(glass);
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(glass, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    COLORREF mixed = t::ScreenPixel(50, 50);
    // 200 * 128/255 + 0 and 200 * (1 - 128/255) for the blue below; allow rounding by one.
    EXPECT_NEAR(GetRValue(mixed), 200 * 128 / 255.0, 1.0);
    EXPECT_NEAR(GetBValue(mixed), 200 * 127 / 255.0, 1.0);
    EXPECT_EQ(t::ScreenPixel(150, 150), RGB(0, 0, 200));

    // Per-pixel alpha from a premultiplied 32-bit bitmap.
    HWND ulw = CreateWindowEx(WS_EX_LAYERED, "PaintWnd", "", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50, nullptr,
                              nullptr, nullptr, nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 50;
    bi.bmiHeader.biHeight = -50;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP src = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(src && bits);
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < 50 * 50; ++i) px[i] = 0x40400000;  // alpha 64, premultiplied red 64
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, src);
    POINT dst{100, 100}, zero{0, 0};
    SIZE size{50, 50};
    BLENDFUNCTION bf;
    bf.AlphaFormat = AC_SRC_ALPHA;
    ASSERT_TRUE(UpdateLayeredWindow(ulw, nullptr, &dst, &size, mem, &zero, 0, &bf, ULW_ALPHA));
    COLORREF p = t::ScreenPixel(120, 120);
    EXPECT_NEAR(GetRValue(p), 64, 1.0);
    EXPECT_NEAR(GetBValue(p), 200 * (255 - 64) / 255.0, 1.0);
    EXPECT_FALSE(GetLayeredWindowAttributes(ulw, nullptr, nullptr, nullptr));
    // What the window paints into itself afterwards (its class's red background when it is shown
    // again or repainted, a drawing through its DC) leaves the given pixels on the screen.
    ShowWindow(ulw, SW_HIDE);
    ShowWindow(ulw, SW_SHOWNOACTIVATE);
    RedrawWindow(ulw, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASENOW);
    HDC drawn = GetWindowDC(ulw);
    Fill(drawn, 0, 0, 50, 50, kGreen);
    ReleaseDC(ulw, drawn);
    t::Pump();
    EXPECT_EQ(t::ScreenPixel(120, 120), p);
    SelectObject(mem, old);
    DeleteObject(src);
    DeleteDC(mem);
    // Both are optional entries of user32 that tests can take away.
    HMODULE user32 = LoadLibraryA("user32.dll");
    EXPECT_NE(GetProcAddress(user32, "UpdateLayeredWindow"), nullptr);
    optional::Remove("user32", "SetLayeredWindowAttributes");
    EXPECT_EQ(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    optional::RestoreAll();
    EXPECT_NE(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
}

// Window DCs are known by their window from the moment they are taken until they are given back,
// whatever the order they come back in; each marks on the screen only what it could reach. A DC
// deleted instead of given back leaves the next one taken unharmed.
TEST_F(Paint, WindowDCsAreKnownUntilGivenBackInAnyOrder) {
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 300, 100, kGrey);
    std::vector<HWND> owners;
    for (int i = 0; i < 4; ++i)
        owners.push_back(Solid(top, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10 + 70 * i, 10, 60, 30, kBlue));
    owners.push_back(top);
    t::Pump();
    struct Held {
        HWND owner;
        HDC dc;
        bool given = false;
    };
    // Given back in these orders (positions in taking order; the last taken is the frame's DC).
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<Held> held;
        for (HWND owner : owners) held.push_back(Held{owner, owner == top ? GetWindowDC(top) : GetDC(owner)});
        HDC screen = GetDC(nullptr);
        win::presenter::TakeDirtyRects();
        for (int k : order) {
            Held& h = held[static_cast<std::size_t>(k)];
            RECT area{};
            GetWindowRect(h.owner, &area);
            Fill(h.dc, -500, -500, 500, 500, kGreen);
            EXPECT_EQ(ReleaseDC(h.owner, h.dc), 1);
            h.given = true;
            EXPECT_EQ(ReleaseDC(h.owner, h.dc), 0);  // given back once only
            // Only the owner's area, children cut out of the frame's DC but lying inside it.
            const std::vector<RECT> dirty = win::presenter::TakeDirtyRects();
            EXPECT_FALSE(dirty.empty());
            for (const RECT& r : dirty) {
                RECT inside{};
                IntersectRect(&inside, &r, &area);
                EXPECT_EQ(inside, r);
            }
            for (const Held& other : held)
                EXPECT_EQ(WindowFromDC(other.dc), other.given ? nullptr : other.owner);
            EXPECT_EQ(WindowFromDC(screen), GetDesktopWindow());
        }
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
        EXPECT_EQ(WindowFromDC(screen), nullptr);
    }
    // Deleted instead of given back: the next DCs are known and given back as usual.
    HDC lost = GetDC(owners[0]);
    ASSERT_TRUE(DeleteDC(lost));
    for (HWND owner : owners) {
        HDC dc = GetDC(owner);
        ASSERT_NE(dc, nullptr);
        EXPECT_NE(dc, lost);
        EXPECT_EQ(WindowFromDC(dc), owner);
        EXPECT_EQ(ReleaseDC(owner, dc), 1);
        EXPECT_EQ(WindowFromDC(dc), nullptr);
    }
}

TEST_F(Paint, ScreenDCReadsTheComposedScreen) {
    HWND a = Solid(nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, kBlue);
    HWND b = Solid(nullptr, WS_POPUP | WS_VISIBLE, 30, 30, 50, 50, kGreen);
    UpdateWindow(a);
    UpdateWindow(b);
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(GetPixel(screen, 15, 15), kBlue);
    EXPECT_EQ(GetPixel(screen, 40, 40), kGreen);  // b is above a
    EXPECT_EQ(GetPixel(screen, 5, 5), GetSysColor(COLOR_DESKTOP));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(t::ScreenPixel(40, 40), kGreen);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(t::ScreenPixel(40, 40), kBlue);
    auto dirty = win::presenter::TakeDirtyRects();
    EXPECT_FALSE(dirty.empty());
    EXPECT_TRUE(win::presenter::TakeDirtyRects().empty());
}

// Drawing through a screen DC stays on the screen for the next screen DC while no window changed
// (a screen DC taken again composes nothing); a window that changes is composed again.
TEST_F(Paint, ScreenDrawingStaysUntilAWindowChanges) {
    HWND a = Solid(nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, kBlue);
    UpdateWindow(a);
    HDC screen = GetDC(nullptr);
    SetPixel(screen, 20, 20, kGreen);
    ReleaseDC(nullptr, screen);
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 20, 20), kGreen);
    ReleaseDC(nullptr, screen);
    InvalidateRect(a, nullptr, TRUE);
    UpdateWindow(a);
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 20, 20), kBlue);
    ReleaseDC(nullptr, screen);
}

// A screen DC taken only to be handed on (the screen DC of UpdateLayeredWindow) and given back
// unused marks nothing as changed and keeps what was drawn on the screen; one that is read sees the
// windows as they are at the read, also after a change while it was held.
TEST_F(Paint, ScreenDCGivenBackUnusedChangesNothing) {
    HWND a = Solid(nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, kBlue);
    UpdateWindow(a);
    HDC screen = GetDC(nullptr);
    SetPixel(screen, 20, 20, kGreen);
    ReleaseDC(nullptr, screen);
    win::presenter::TakeDirtyRects();
    for (int i = 0; i < 3; ++i) {
        screen = GetDC(nullptr);
        ASSERT_TRUE(screen);
        ReleaseDC(nullptr, screen);
    }
    EXPECT_TRUE(win::presenter::TakeDirtyRects().empty());
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 20, 20), kGreen);  // the drawing is still there
    ReleaseDC(nullptr, screen);

    screen = GetDC(nullptr);
    SetWindowPos(a, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(GetPixel(screen, 20, 20), GetSysColor(COLOR_DESKTOP));
    EXPECT_EQ(GetPixel(screen, 110, 110), kBlue);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(t::ScreenPixel(110, 110), kBlue);
}

// A screen DC taken to measure text (as a label sizing itself does) takes no memory for the
// screen's pixels: the copy of the screen is composed, and its pages made, only when one is drawn
// on or read. Made anew at a size of its own, so that no earlier read has composed it.
TEST_F(Paint, ScreenDCForMeasuringLeavesTheScreenCopyUnbacked) {
    const SIZE before = GetScreenSize();
    SetScreenSize(1917, 1077);
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    SIZE text{};
    EXPECT_TRUE(GetTextExtentPoint32(screen, "Tank level", 10, &text));
    EXPECT_GT(text.cx, 0);
    BITMAP bm{};
    ASSERT_EQ(GetObject(GetDCSurface(screen), sizeof bm, &bm), static_cast<int>(sizeof bm));
    ASSERT_NE(bm.bmBits, nullptr);
    // The pages of the pixels lying wholly inside the bitmap, and how many of them are resident.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(bm.bmBits) + page - 1) & ~(page - 1);
    const auto end =
        (reinterpret_cast<std::uintptr_t>(bm.bmBits) +
         static_cast<std::uintptr_t>(bm.bmWidthBytes) * static_cast<std::uintptr_t>(bm.bmHeight)) &
        ~(page - 1);
    ASSERT_GT(end, begin);
    auto resident = [&] {
        std::vector<unsigned char> in((end - begin) / page);
        EXPECT_EQ(mincore(reinterpret_cast<void*>(begin), end - begin, in.data()), 0);
        return std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
    };
    const auto pages = static_cast<long>((end - begin) / page);
    EXPECT_LT(resident(), pages / 10) << "of " << pages << " pages";
    // Read, it is the composed screen, and backed.
    EXPECT_EQ(GetPixel(screen, 5, 5), GetSysColor(COLOR_DESKTOP));
    EXPECT_GT(resident(), pages / 2) << "of " << pages << " pages";
    ReleaseDC(nullptr, screen);
    SetScreenSize(before.cx, before.cy);
}

TEST_F(Paint, DefaultCaptionShowsTheActiveState) {
    HWND a = CreateWindowEx(0, "PaintWnd", "A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    t::Pump();
    int f = GetSystemMetrics(SM_CXFRAME);
    int y = f + 3;
    EXPECT_EQ(t::WindowPixel(a, 150, y), GetSysColor(COLOR_ACTIVECAPTION));
    HWND b = CreateWindowEx(0, "PaintWnd", "B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    t::Pump();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(t::WindowPixel(a, 150, y), GetSysColor(COLOR_INACTIVECAPTION));
}

// WM_NCACTIVATE with -1 records the new state and leaves the frame to the caller's own paint.
TEST_F(Paint, ActivationWithMinusOneLeavesTheFrameUnpainted) {
    HWND a = CreateWindowEx(0, "PaintWnd", "A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    t::Pump();
    const int y = GetSystemMetrics(SM_CXFRAME) + 3;
    ASSERT_EQ(t::WindowPixel(a, 150, y), GetSysColor(COLOR_ACTIVECAPTION));
    HDC dc = GetWindowDC(a);
    Fill(dc, 140, y, 160, y + 1, kGreen);
    ReleaseDC(a, dc);
    SendMessage(a, WM_NCACTIVATE, FALSE, -1);
    EXPECT_EQ(t::WindowPixel(a, 150, y), kGreen);
    SendMessage(a, WM_NCPAINT, 1, 0);
    EXPECT_EQ(t::WindowPixel(a, 150, y), GetSysColor(COLOR_INACTIVECAPTION));
    // Without it the frame is painted at once.
    SendMessage(a, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(t::WindowPixel(a, 150, y), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(Paint, SnapshotWriterProducesAPng) {
    HWND a = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, kBlue);
    UpdateWindow(a);
    t::Image img = t::CaptureWindow(a);
    ASSERT_EQ(img.width, 40);
    std::string path = t::SaveSnapshot("paint_snapshot_probe", img);
    ASSERT_FALSE(path.empty());
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
    std::remove(path.c_str());
}

LRESULT NcRegionProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCPAINT) {
        // The usual pattern: a window DC limited to the region WM_NCPAINT names (1 = all of it).
        HDC dc = GetDCEx(h, reinterpret_cast<HRGN>(w), DCX_WINDOW | DCX_INTERSECTRGN);
        RECT r;
        GetWindowRect(h, &r);
        HBRUSH br = CreateSolidBrush(RGB(0, 255, 0));
        RECT all{0, 0, r.right - r.left, r.bottom - r.top};
        FillRect(dc, &all, br);
        DeleteObject(br);
        ReleaseDC(h, dc);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

TEST_F(Paint, NonClientPaintingThroughGetDCEx) {
    RegisterTestClass("NcWnd", NcRegionProc);
    HWND h = CreateWindowEx(0, "NcWnd", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr,
                            nullptr, nullptr);
    t::Pump();
    EXPECT_EQ(t::WindowPixel(h, 0, 0), kGreen);
    // A screen-coordinate region limits the DC.
    SetWindowPos(h, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    t::Pump();
    HRGN rgn = CreateRectRgn(100, 100, 110, 110);
    HDC dc = GetDCEx(h, rgn, DCX_WINDOW | DCX_INTERSECTRGN);
    Fill(dc, 0, 0, 60, 60, kBlue);
    ReleaseDC(h, dc);
    DeleteObject(rgn);
    EXPECT_EQ(t::WindowPixel(h, 5, 5), kBlue);
    EXPECT_NE(t::WindowPixel(h, 20, 20), kBlue);
    EXPECT_EQ(t::WindowPixel(h, 0, 59), kGreen);
}

TEST_F(Paint, CaptionTextChangeRepaintsOnlyTheFrame) {
    HWND h = CreateWindowEx(0, "PaintWnd", "one", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    t::Pump();
    MessageSpy spy;
    spy.Watch(h);
    SetWindowText(h, "two");
    t::Pump();
    EXPECT_EQ(spy.Count(h, WM_PAINT), 0);
    EXPECT_EQ(spy.Count(h, WM_ERASEBKGND), 0);
}

TEST_F(Paint, PresenterSeesVisibleTopLevelsBottomFirst) {
    HWND a = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, kBlue);
    HWND b = Solid(nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 30, 30, kGreen);
    Solid(nullptr, WS_POPUP, 10, 10, 30, 30, kRed);  // hidden: not listed
    SetWindowLong(b, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetLayeredWindowAttributes(b, RGB(1, 2, 3), 200, LWA_ALPHA | LWA_COLORKEY);
    t::Pump();
    win::presenter::TakeDirtyRects();
    auto views = win::presenter::VisibleTopLevels();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].hwnd, a);
    EXPECT_EQ(views[1].hwnd, b);
    EXPECT_EQ(views[1].screenRect, (RECT{10, 10, 40, 40}));
    EXPECT_EQ(views[1].constantAlpha, 200);
    EXPECT_TRUE(views[1].colorKeyed);
    EXPECT_EQ(views[1].colorKey, RGB(1, 2, 3));
    EXPECT_TRUE(views[1].clickThrough);
    EXPECT_FALSE(views[0].clickThrough);
    ASSERT_TRUE(views[0].pixels);
    EXPECT_EQ(views[0].pixels[5 * views[0].stride + 5] & 0xFFFFFF, 0x0000FFu);  // blue as 0x00RRGGBB
    // Painting reports the window's screen area as dirty.
    InvalidateRect(a, nullptr, TRUE);
    UpdateWindow(a);
    auto dirty = win::presenter::TakeDirtyRects();
    ASSERT_FALSE(dirty.empty());
    RECT box = dirty[0];
    for (const RECT& r : dirty) UnionRect(&box, &box, &r);
    EXPECT_LE(box.left, 0);
    EXPECT_GE(box.right, 30);
}

}  // namespace

namespace {

int g_frames = 0;
LRESULT AnimatingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        if (++g_frames < 3) InvalidateRect(h, nullptr, FALSE);  // ask for the next frame
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

int g_ignored = 0;
LRESULT IgnoringProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        ++g_ignored;  // neither BeginPaint nor DefWindowProc
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

TEST_F(Paint, InvalidatingDuringPaintAsksForAnotherFrameButIgnoringPaintDoesNotSpin) {
    RegisterTestClass("AnimWnd", AnimatingProc);
    RegisterTestClass("IgnoreWnd", IgnoringProc);
    g_frames = g_ignored = 0;
    HWND a = CreateWindowEx(0, "AnimWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                            nullptr);
    HWND b = CreateWindowEx(0, "IgnoreWnd", "", WS_POPUP | WS_VISIBLE, 50, 0, 20, 20, nullptr, nullptr,
                            nullptr, nullptr);
    t::Pump();
    EXPECT_EQ(g_frames, 3);
    EXPECT_EQ(g_ignored, 1);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    (void)a;
    (void)b;
}

// Among many top-level windows, each window with something to paint is found, front first, once
// per paint: one passed over by a message filter or hidden with its top-level window is found when
// asked for again, and nothing is left once all are painted.
TEST_F(Paint, PaintMessagesFindEveryWindowToPaintAmongManyTopLevels) {
    std::vector<HWND> tops, kids;
    for (int i = 0; i < 12; ++i) {
        tops.push_back(CreateWindowEx(0, "PaintWnd", "", WS_POPUP | WS_VISIBLE, i * 10, 0, 100, 80, nullptr,
                                      nullptr, nullptr, nullptr));
        kids.push_back(CreateWindowEx(0, "PaintWnd", "", WS_CHILD | WS_VISIBLE, 5, 5, 30, 30, tops.back(),
                                      nullptr, nullptr, nullptr));
    }
    t::Pump();
    MSG m;
    ASSERT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    auto paintOne = [&](HWND filter) -> HWND {
        if (!PeekMessage(&m, filter, WM_PAINT, WM_PAINT, PM_REMOVE)) return nullptr;
        DispatchMessage(&m);
        return m.hwnd;
    };
    // The backmost and the frontmost top-level window's children (the last made is in front).
    HWND back = kids.front(), front = kids.back();
    InvalidateRect(back, nullptr, TRUE);
    InvalidateRect(front, nullptr, TRUE);
    InvalidateRect(kids[5], nullptr, TRUE);
    EXPECT_EQ(paintOne(kids[5]), kids[5]);
    EXPECT_EQ(paintOne(kids[5]), nullptr);
    EXPECT_EQ(paintOne(nullptr), front);
    EXPECT_EQ(paintOne(nullptr), back);
    EXPECT_EQ(paintOne(nullptr), nullptr);
    // A window whose top-level window is hidden waits for it and is found once it shows again.
    InvalidateRect(back, nullptr, TRUE);
    SetWindowPos(tops.front(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(paintOne(nullptr), nullptr);
    SetWindowPos(tops.front(), nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    t::Pump();
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_FALSE(GetUpdateRect(back, nullptr, FALSE));
    // A child moved to another top-level window with its paint still due is painted there.
    InvalidateRect(kids[3], nullptr, TRUE);
    SetParent(kids[3], tops[7]);
    t::Pump();
    EXPECT_FALSE(GetUpdateRect(kids[3], nullptr, FALSE));
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    for (HWND h : tops) DestroyWindow(h);
}

// Among many children of one window painted one after the other, each with something to paint is
// found front first: one already passed over that is given something to paint again (itself or a
// child of it), or one still due moved in front of those passed over, is found next, before the
// children after it, and a hidden one shown again is found too.
TEST_F(Paint, PaintMessagesFindChildrenPassedOverWhenTheyNeedPaintAgain) {
    HWND top = CreateWindowEx(0, "PaintWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    std::vector<HWND> kids;
    for (int i = 0; i < 10; ++i)
        kids.push_back(CreateWindowEx(0, "PaintWnd", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, i * 35, 10,
                                      30, 30, top, nullptr, nullptr, nullptr));
    // In the frontmost child (the last made is in front).
    HWND grandchild = CreateWindowEx(0, "PaintWnd", "", WS_CHILD | WS_VISIBLE, 2, 2, 10, 10, kids.back(),
                                     nullptr, nullptr, nullptr);
    t::Pump();
    MSG m;
    ASSERT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    auto paintOne = [&]() -> HWND {
        if (!PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) return nullptr;
        DispatchMessage(&m);
        return m.hwnd;
    };
    // The children front first.
    auto children = [&] {
        std::vector<HWND> v;
        for (HWND h = GetWindow(top, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
        return v;
    };
    const std::vector<HWND> order = children();
    ASSERT_EQ(order.size(), kids.size());
    auto invalidateAll = [&] {
        for (HWND h : kids) InvalidateRect(h, nullptr, TRUE);
    };
    struct Case {
        const char* name;
        std::function<HWND()> again;  // gives a child passed over something to paint; the window due
    };
    const Case cases[] = {
        {"the child itself",
         [&] {
             InvalidateRect(order[0], nullptr, TRUE);
             return order[0];
         }},
        {"a child of it",
         [&] {
             InvalidateRect(grandchild, nullptr, TRUE);
             return grandchild;
         }},
        {"one still due moved in front of those passed over",
         [&] {
             const HWND moved = children()[7];
             SetWindowPos(moved, HWND_TOP, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
             return moved;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        invalidateAll();
        // The first half painted, the rest still due.
        for (std::size_t i = 0; i < 5; ++i) ASSERT_EQ(paintOne(), children()[i]);
        const HWND due = c.again();
        EXPECT_EQ(paintOne(), due);
        t::Pump();
        for (HWND h : kids) EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
        EXPECT_FALSE(GetUpdateRect(grandchild, nullptr, FALSE));
        EXPECT_EQ(paintOne(), nullptr);
    }
    // A hidden child with its paint due is painted once it shows.
    ShowWindow(order[1], SW_HIDE);
    t::Pump();
    InvalidateRect(order[1], nullptr, TRUE);
    EXPECT_EQ(paintOne(), nullptr);
    ShowWindow(order[1], SW_SHOWNA);
    t::Pump();
    EXPECT_FALSE(GetUpdateRect(order[1], nullptr, FALSE));
    EXPECT_EQ(paintOne(), nullptr);
    DestroyWindow(top);
}

// The look stamp of a child: renewed by what may change how it looks (an invalidation reaching it
// from itself or its parent, with or without its children named, while it redraws or not; a move
// or a size of it or its parent; a new region, parent, text, style or enabled state), kept by what
// cannot (an invalidation of the parent beside it, a z-order change of the parent, a paint).
TEST_F(Paint, LookStampFollowsWhatMayChangeTheLook) {
    struct Case {
        const char* what;
        std::function<void(HWND top, HWND child, HWND other)> act;
        bool renewed;
    };
    const RECT beside{150, 150, 170, 170}, over{10, 10, 30, 30};
    const std::vector<Case> cases = {
        {"child invalidated", [](HWND, HWND c, HWND) { InvalidateRect(c, nullptr, FALSE); }, true},
        {"child invalidated while it does not redraw",
         [](HWND, HWND c, HWND) {
             SendMessage(c, WM_SETREDRAW, FALSE, 0);
             InvalidateRect(c, nullptr, FALSE);
             SendMessage(c, WM_SETREDRAW, TRUE, 0);
         },
         true},
        {"parent invalidated over it, children left out",
         [&](HWND t, HWND, HWND) { RedrawWindow(t, &over, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN); }, true},
        {"parent invalidated beside it", [&](HWND t, HWND, HWND) { InvalidateRect(t, &beside, TRUE); },
         false},
        {"sibling invalidated", [](HWND, HWND, HWND o) { InvalidateRect(o, nullptr, TRUE); }, false},
        {"painted", [](HWND t, HWND, HWND) { UpdateWindow(t); }, false},
        {"moved",
         [](HWND, HWND c, HWND) {
             SetWindowPos(c, nullptr, 6, 6, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOREDRAW);
         },
         true},
        {"parent sized",
         [](HWND t, HWND, HWND) { SetWindowPos(t, nullptr, 0, 0, 260, 210, SWP_NOZORDER | SWP_NOMOVE); },
         true},
        {"parent brought to the front",
         [](HWND t, HWND, HWND) { SetWindowPos(t, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, false},
        {"new region", [](HWND, HWND c, HWND) { SetWindowRgn(c, CreateRectRgn(0, 0, 20, 20), FALSE); }, true},
        {"new text", [](HWND, HWND c, HWND) { SetWindowText(c, "changed"); }, true},
        // A title shows in the parent's frame, which the child does not reach.
        {"parent given a new title", [](HWND t, HWND, HWND) { SetWindowText(t, "new title"); }, false},
        {"parent's visible flag taken off and put back",
         [](HWND t, HWND, HWND) {
             const LONG style = GetWindowLong(t, GWL_STYLE);
             SetWindowLong(t, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE));
             SetWindowLong(t, GWL_STYLE, style);
         },
         false},
        {"parent's title set by its message",
         [](HWND t, HWND, HWND) { SendMessage(t, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("sent title")); },
         false},
        {"new style",
         [](HWND, HWND c, HWND) { SetWindowLong(c, GWL_STYLE, GetWindowLong(c, GWL_STYLE) | WS_BORDER); },
         true},
        {"disabled", [](HWND, HWND c, HWND) { EnableWindow(c, FALSE); }, true},
        {"new parent", [](HWND, HWND c, HWND o) { SetParent(c, o); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HWND top = CreateWindowEx(0, "PaintWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10,
                                  10, 240, 200, nullptr, nullptr, nullptr, nullptr);
        HWND other = CreateWindowEx(0, "PaintWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 10, 100, 100,
                                    nullptr, nullptr, nullptr, nullptr);
        HWND child = Solid(top, WS_CHILD | WS_VISIBLE, 5, 5, 60, 40, kBlue);
        UpdateWindow(top);
        UpdateWindow(other);
        const std::uint64_t before = WindowLookStamp(child);
        ASSERT_NE(before, 0u);
        k.act(top, child, other);
        EXPECT_EQ(WindowLookStamp(child) != before, k.renewed);
        DestroyWindow(top);
        DestroyWindow(other);
    }
    EXPECT_EQ(WindowLookStamp(nullptr), 0u);
}

}  // namespace
