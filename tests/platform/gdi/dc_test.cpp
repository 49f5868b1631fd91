// Device contexts: state stack, clipping, surface DCs, objects and handles, bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface_dc.h"
#include "tests/platform/gdi/canvas.h"

using namespace win;
using gditest::Canvas;
using gditest::Px;

namespace {
// Returns a copy of the rectangle shifted by (dx, dy). Both corners move, so the size stays the
// same. It turns a clip box in device coordinates into surface coordinates: {0, 0, 20, 7} moved by
// (5, 5) becomes {5, 5, 25, 12}.
RECT RectOffsetBy(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
}  // namespace

// Builds three saved levels, each with a different state, then unwinds them by relative and by
// absolute number. A negative argument to RestoreDC counts back from the newest level, while a
// positive one names a level and discards it with everything above it.
TEST(DC, SaveAndRestoreLevels) {
    Canvas c(10, 10);
    HDC dc = c.dc();
    SetTextColor(dc, RGB(1, 1, 1));
    SetWindowOrgEx(dc, 1, 1, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Level 1 holds text colour (1,1,1), window origin (1,1), the custom pen and no clip. The
    // later RestoreDC(dc, 1) must bring back all four, so the setup above has to come before this
    // call.
    EXPECT_EQ(SaveDC(dc), 1);
    SetTextColor(dc, RGB(2, 2, 2));
    IntersectClipRect(dc, 0, 0, 3, 3);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(3, 3, 3));
    SetWindowOrgEx(dc, 5, 5, nullptr);
    EXPECT_EQ(SaveDC(dc), 3);
    EXPECT_TRUE(RestoreDC(dc, -1));  // back to level 3's state
    EXPECT_EQ(GetTextColor(dc), RGB(3, 3, 3));
    EXPECT_TRUE(RestoreDC(dc, 1));  // drops levels 1 and 2
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    POINT org;
    GetWindowOrgEx(dc, &org);
    EXPECT_EQ(org, (POINT{1, 1}));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    RECT box;
    // The 3x3 clip set after level 1 is gone, so the box is the whole 10x10 bitmap again. Logical
    // coordinates are device coordinates plus the window origin here, so 0..10 reads as 1..11.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{1, 1, 11, 11}));  // the whole bitmap, in logical coordinates
    EXPECT_FALSE(RestoreDC(dc, 1));        // no such level any more
    EXPECT_FALSE(RestoreDC(dc, -1));
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Follows one DC through no clip, a clip with a hole, an empty clip, a clip under a moved origin
// and a clip of two parts. Each stage starts from the clip the previous one left, so the order of
// the blocks matters.
TEST(DC, ClipBoxTypesAndClipRegions) {
    Canvas c(20, 20);
    HDC dc = c.dc();
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    // Zero means that the DC has no clip region of its own, although GetClipBox still reports the
    // bitmap's bounds. After the exclusion below the result is 1 and probe receives the region.
    EXPECT_EQ(GetClipRgn(dc, probe), 0);
    EXPECT_EQ(ExcludeClipRect(dc, 5, 5, 10, 10), COMPLEXREGION);
    EXPECT_EQ(GetClipRgn(dc, probe), 1);
    EXPECT_FALSE(PtInRegion(probe, 6, 6));
    EXPECT_TRUE(PtInRegion(probe, 4, 6));
    EXPECT_FALSE(PtVisible(dc, 7, 7));
    // The new rectangle 6..9 lies wholly within the excluded square 5..10, so nothing is left of
    // the clip.
    EXPECT_EQ(IntersectClipRect(dc, 6, 6, 9, 9), NULLREGION);
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    EXPECT_EQ(box, (RECT{}));
    // Drawing into an empty clip changes nothing.
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(c.CountNot(0), 0);
    // A null region removes the DC's own clip instead of emptying it, so the whole bitmap can be
    // drawn on again.
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    // The clip region is in device coordinates; origins do not move it.
    HRGN r = CreateRectRgn(2, 2, 4, 4);
    SelectClipRgn(dc, r);
    SetViewportOrgEx(dc, 10, 10, nullptr);
    GetClipBox(dc, &box);
    // The region stays at device 2..4, and the box is reported in logical units, which are device
    // minus the viewport origin: 2 - 10 = -8 and 4 - 10 = -6.
    EXPECT_EQ(box, (RECT{-8, -8, -6, -6}));
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(c.CountNot(0), 0);  // the fill covers device (10..30): outside the clip
    SetViewportOrgEx(dc, 0, 0, nullptr);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // With the origin back at zero the fill covers the whole bitmap, and only the 2x2 clip region
    // lets it through, hence 4 pixels.
    EXPECT_EQ(c.CountNot(0), 4);
    // ExtSelectClipRgn with RGN_OR adds to the clip.
    HRGN more = CreateRectRgn(10, 10, 12, 12);
    EXPECT_EQ(ExtSelectClipRgn(dc, more, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtVisible(dc, 11, 11));
    EXPECT_TRUE(PtVisible(dc, 3, 3));
    DeleteObject(r);
    DeleteObject(more);
    DeleteObject(probe);
}

// Checks how three coordinate spaces meet: the system clip is given in surface coordinates, the
// DC's own clip and its reported boxes are in device coordinates, and the origin links the two.
TEST(DC, SurfaceDcDrawsInsideItsAreaAndSystemClip) {
    Canvas surface(50, 40, 0xAAAAAAAA);
    HRGN sys = CreateRectRgn(10, 10, 30, 25);  // surface coordinates
    HRGN hole = CreateRectRgn(12, 12, 14, 14);
    CombineRgn(sys, sys, hole, RGN_DIFF);
    // Device (0,0) now falls on surface pixel (10,10). The system clip 10..30 by 10..25 is
    // therefore reported as 0..20 by 0..15, and the hole makes its kind complex.
    HDC dc = CreateSurfaceDC(surface.bitmap(), POINT{10, 10}, sys);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(IsSurfaceDC(dc));
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 20, 15}));
    // Reaches far past the clip on every side, so the painted area is decided by the clip alone
    // and not by the rectangle passed to FillRect.
    RECT all{-100, -100, 100, 100};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            // Restates the system clip in surface coordinates, with half-open edges: the outer
            // rectangle minus the 2x2 hole. Pixels outside it must keep the canvas's initial fill.
            bool in = x >= 10 && x < 30 && y >= 10 && y < 25 && !(x >= 12 && x < 14 && y >= 12 && y < 14);
            ASSERT_EQ(surface.at(x, y), in ? Px(RGB(255, 0, 0)) : 0xAAAAAAAAu) << x << "," << y;
        }
    // The DC's own clip works inside the system clip; GetClipRgn reports the intersection.
    surface.Fill(0);
    // Device -5..5 is surface 5..15. The system clip cuts that to 10..15, a 5x5 square that still
    // contains the 2x2 hole. The box of the region does not show the hole, but the pixel count
    // does: 25 - 4 = 21.
    IntersectClipRect(dc, -5, -5, 5, 5);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, got), 1);
    GetRgnBox(got, &box);
    EXPECT_EQ(box, (RECT{0, 0, 5, 5}));
    FillRect(dc, &all, red);
    EXPECT_EQ(surface.CountNot(0), 25 - 4);
    // Moving the origin and replacing the system clip.
    surface.Fill(0);
    SelectClipRgn(dc, nullptr);
    // The own clip is dropped first, so that only the surface edges limit the next fill. From
    // origin (40,30) on a 50x40 surface, 10x10 pixels remain.
    SetSurfaceDCOrigin(dc, POINT{40, 30});
    SetSurfaceDCSystemClip(dc, nullptr);
    RECT fromOrigin{0, 0, 100, 100};
    FillRect(dc, &fromOrigin, red);
    EXPECT_EQ(surface.InkBox(0), (RECT{40, 30, 50, 40}));
    // A bitmap cannot be selected into a surface DC.
    HBITMAP other = CreateCompatibleBitmap(nullptr, 4, 4);
    EXPECT_EQ(SelectObject(dc, other), nullptr);
    DeleteObject(other);
    DeleteObject(red);
    DeleteObject(got);
    DeleteObject(hole);
    DeleteObject(sys);
    DeleteDC(dc);
}

// Each call reports failure in its own way: CLR_INVALID for colours, 0 or false for states and
// drawing, null for SelectObject. The same handle value is used throughout the first half, after
// DeleteDC has ended its life.
TEST(DC, HandlesFailSafelyWhenDeadOrOfTheWrongKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(SaveDC(dc), 0);
    RECT r{0, 0, 1, 1};
    EXPECT_FALSE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), nullptr);
    // A pen is not a DC, a DC is not a pen.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(SetBkMode(reinterpret_cast<HDC>(pen), OPAQUE), 0);
    Canvas c(2, 2);
    EXPECT_EQ(SelectObject(c.dc(), reinterpret_cast<HGDIOBJ>(c.dc())), nullptr);
    // DeleteObject must refuse a DC and leave it working, because the Canvas destructor still
    // selects into it and passes it to DeleteDC.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(c.dc())));
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    DeleteObject(pen);
    EXPECT_EQ(GetObjectType(pen), 0u);
    // Random values are not handles.
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(0x12345)), 0u);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(~std::uintptr_t{0})));
}

// Contrasts the kinds of object: a brush may be deleted while selected, a bitmap may not, and a
// stock object stays valid even though DeleteObject reports success.
TEST(DC, SelectedObjectsOutliveTheirHandles) {
    Canvas c(4, 4);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 200));
    HGDIOBJ old = SelectObject(c.dc(), b);
    EXPECT_TRUE(DeleteObject(b));  // the DC keeps drawing with it
    Rectangle(c.dc(), 0, 0, 4, 4);
    // Pixel (1,1) is inside the outline that Rectangle draws with the pen along the edges of the
    // 4x4 area, so it shows the brush whose handle was just deleted.
    EXPECT_EQ(c.at(1, 1), Px(RGB(0, 0, 200)));
    SelectObject(c.dc(), old);
    // A bitmap selected into a DC cannot be deleted, nor selected into a second DC.
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, 4, 4);
    HDC a = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HGDIOBJ prev = SelectObject(a, bmp);
    EXPECT_NE(prev, nullptr);
    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_EQ(SelectObject(second, bmp), nullptr);
    // Putting the previous bitmap back releases bmp from the first DC. Until then both deleting it
    // and selecting it elsewhere are refused.
    SelectObject(a, prev);
    EXPECT_NE(SelectObject(second, bmp), nullptr);
    // Deleting the DC also releases the bitmap still selected into it, which is why the
    // DeleteObject that follows succeeds without bmp having been selected out.
    DeleteDC(second);
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteDC(a);
    // Stock objects survive DeleteObject.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(DC, WorkerThreadsDrawIntoTheirOwnMemoryDCs) {
    // Each round makes, uses and destroys its own canvas, brush and region, so the threads share
    // no handle. A mismatch is stored in the caller's flag instead of being asserted here. The
    // colour carries both the seed and the round, so pixels from another thread or an earlier
    // round would be noticed.
    auto work = [](int seed, bool* ok) {
        for (int i = 0; i < 50; ++i) {
            Canvas c(16, 16);
            HBRUSH b = CreateSolidBrush(RGB(seed, i, 7));
            RECT r{0, 0, 16, 16};
            FillRect(c.dc(), &r, b);
            DeleteObject(b);
            HRGN rg = CreateEllipticRgn(0, 0, 16, 16);
            DeleteObject(rg);
            if (c.at(8, 8) != Px(RGB(seed, i, 7))) *ok = false;
        }
    };
    bool ok1 = true, ok2 = true, ok3 = true;
    std::thread t1(work, 1, &ok1), t2(work, 2, &ok2);
    // The third worker runs on the main thread while the other two are going. The flags of t1 and
    // t2 may be read only after both joins.
    work(3, &ok3);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1 && ok2 && ok3);
}

// For each depth and row order, writes pixels straight into the section's memory and reads them
// with GetDIBits, then writes a different image with SetDIBits and reads it with GetPixel. Both
// directions must agree on stride, row order, bit packing and palette.
TEST(Bitmap, DibSectionsAtEveryDepthRoundTripThroughGetAndSetDIBits) {
    struct Case {
        int bpp;
        bool topDown;
    };
    for (Case k : {Case{1, false}, Case{1, true}, Case{4, true}, Case{4, false}, Case{8, false},
                   Case{8, true}, Case{24, true}, Case{24, false}, Case{32, false}, Case{32, true}}) {
        // An odd width leaves unused bits or bytes at the end of the rows at every depth but 32.
        // At 24 bits a row has 21 bytes of pixels and 3 of padding.
        const int w = 7, h = 3;
        // BITMAPINFO declares just one colour entry, so the buffer is sized for the header plus a
        // full palette of 256. The vector owns this memory and must outlive the uses of bi and
        // pal.
        std::vector<char> mem(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(mem.data());
        bi->bmiHeader = BITMAPINFOHEADER{};
        bi->bmiHeader.biWidth = w;
        bi->bmiHeader.biHeight = k.topDown ? -h : h;
        bi->bmiHeader.biBitCount = static_cast<WORD>(k.bpp);
        RGBQUAD* pal = bi->bmiColors;
        // RGBQUAD is ordered blue, green, red. Entry 4 is thus blue 4, green 251, red 2, and the
        // differing channels would reveal a swap.
        for (int i = 0; i < 256; ++i)
            pal[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bmp, nullptr) << k.bpp;
        DIBSECTION ds{};
        ASSERT_EQ(GetObject(bmp, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, k.bpp);
        // Rows are padded to whole 32-bit words. At 4 bits, 7 pixels take 28 bits and so 4 bytes;
        // at 24 bits they take 168 bits and so 24 bytes.
        int stride = ((w * k.bpp + 31) / 32) * 4;
        EXPECT_EQ(ds.dsBm.bmWidthBytes, stride);
        EXPECT_EQ(ds.dsBmih.biHeight, k.topDown ? -h : h);
        // Write a known image through the memory, read it back as 32 bits top-down.
        auto* mem8 = static_cast<std::uint8_t*>(bits);
        std::vector<std::uint32_t> expect(w * h);
        // Number of usable palette indices: 2, 16 or 256. The cap at 8 keeps the shift small for
        // 24 and 32 bits, where the index is not used.
        int levels = 1 << std::min(k.bpp, 8);
        for (int y = 0; y < h; ++y) {
            // In a bottom-up section the last image row comes first in memory, so image row 0 of 3
            // is stored as row 2.
            std::uint8_t* row = mem8 + (k.topDown ? y : h - 1 - y) * stride;
            for (int x = 0; x < w; ++x) {
                int v = (x * 5 + y * 3) % levels;
                // The leftmost pixel is the highest bit of its byte. Several pixels share a byte,
                // so the value is ORed in, which relies on the section's memory starting as zeros.
                // The 4-bit case below does the same, with even x in the high half.
                if (k.bpp == 1) row[x / 8] |= static_cast<std::uint8_t>(v << (7 - x % 8));
                if (k.bpp == 4) row[x / 2] |= static_cast<std::uint8_t>(v << (x % 2 ? 0 : 4));
                if (k.bpp == 8) row[x] = static_cast<std::uint8_t>(v);
                if (k.bpp <= 8) {
                    expect[y * w + x] = (static_cast<std::uint32_t>(pal[v].rgbRed) << 16) |
                                        (pal[v].rgbGreen << 8) | pal[v].rgbBlue;
                } else {
                    // Gives every channel a different base and keeps the top byte zero. For x = 6,
                    // y = 2 the value is 0x00162836.
                    std::uint32_t px = 0x00102030u + static_cast<std::uint32_t>(x * 0x010101 + y * 0x100);
                    // Copies the low 3 or 4 bytes. On a little-endian machine these are blue,
                    // green and red in the order a DIB stores them, and at 24 bits only the zero
                    // top byte is dropped.
                    std::memcpy(row + x * (k.bpp / 8), &px, static_cast<std::size_t>(k.bpp / 8));
                    expect[y * w + x] = px;
                }
            }
        }
        BITMAPINFO out{};
        out.bmiHeader.biWidth = w;
        out.bmiHeader.biHeight = -h;
        out.bmiHeader.biBitCount = 32;
        std::vector<std::uint32_t> got(w * h);
        EXPECT_EQ(GetDIBits(nullptr, bmp, 0, h, got.data(), &out, DIB_RGB_COLORS), h);
        // The top byte is not a colour channel, so it is masked off before comparing.
        for (int i = 0; i < w * h; ++i) EXPECT_EQ(got[i] & 0xFFFFFF, expect[i]) << k.bpp << " px " << i;
        // SetDIBits from a bottom-up 32-bit buffer back into the bitmap, then compare through GetPixel.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        std::vector<std::uint32_t> up(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) up[(h - 1 - y) * w + x] = expect[(y * 2 % h) * w + x];
        BITMAPINFO in{};
        in.bmiHeader.biWidth = w;
        in.bmiHeader.biHeight = h;
        in.bmiHeader.biBitCount = 32;
        EXPECT_EQ(SetDIBits(nullptr, bmp, 0, h, up.data(), &in, DIB_RGB_COLORS), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint32_t want = expect[(y * 2 % h) * w + x];
                COLORREF c = GetPixel(dc, x, y);
                // The expected value is 0x00RRGGBB, while COLORREF keeps red in the low byte, so
                // the channels are unpacked and put together again.
                EXPECT_EQ(c, RGB((want >> 16) & 255, (want >> 8) & 255, want & 255))
                    << k.bpp << " " << x << "," << y;
            }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
}

TEST(Bitmap, BadSizesAreRefusedAndDeviceBitmapsAre32Bit) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 100000;
    bi.bmiHeader.biHeight = 100000;
    bi.bmiHeader.biBitCount = 32;
    // Starts as a non-null value, so the check below proves that a refused call writes null to the
    // output pointer. The size asked for is 100000 x 100000 x 4 bytes, about 40 GB.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    bi.bmiHeader.biWidth = -5;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    bi.bmiHeader.biWidth = 5;
    bi.bmiHeader.biHeight = 5;
    bi.bmiHeader.biBitCount = 13;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(nullptr, 3, 2);
    BITMAP bm{};
    ASSERT_EQ(GetObject(ddb, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, 3);
    // A compatible bitmap is not a DIB section, so GetObject gives no pointer to its pixels.
    EXPECT_EQ(bm.bmBits, nullptr);
    DeleteObject(ddb);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
}

// What a surface DC draws on is the surface, its system clip and its own clip together, whichever
// of them is one rectangle, reaches past the surface or holds the others, the system clip given as
// a region or as rectangles; and a new system clip or own clip counts from then on. Every pixel, the clip box
// and the clip's kind follow a pixel model.
TEST(DC, SurfaceDcClipsToSurfaceSystemClipAndOwnClipTogether) {
    constexpr int kW = 40, kH = 30;
    const POINT origin{5, 4};
    using Rects = std::vector<RECT>;  // an empty list: no clip (system) or none selected (own)
    struct Clip {
        const char* name;
        Rects rects;
    };
    // An empty list means that no clip is given, so the whole surface is open. The last entry is a
    // list holding an empty rectangle, which is a clip that lets nothing through.
    const Clip systemClips[] = {
        {"none", {}},
        {"one rectangle inside", {{8, 6, 30, 20}}},
        {"one rectangle past the surface", {{-10, 10, 60, 50}}},
        {"two rectangles inside", {{6, 5, 18, 12}, {20, 14, 36, 28}}},
        {"two rectangles, one past the surface", {{6, 5, 18, 12}, {30, 20, 70, 45}}},
        {"nothing", {{0, 0, 0, 0}}},
    };
    const Clip ownClips[] = {
        // device coordinates (surface minus the origin)
        {"none", {}},
        {"a rectangle inside the others", {{5, 4, 12, 10}}},
        {"a rectangle holding everything", {{-50, -50, 100, 100}}},
        {"a rectangle across the edges", {{20, -10, 50, 18}}},
        {"two rectangles", {{0, 0, 6, 30}, {14, 8, 22, 40}}},
    };
    // Builds the union of the rectangles, each moved by (dx, dy). It starts from an empty region,
    // so an empty list gives a region that clips everything; callers pass null instead where they
    // mean no clip. The caller must delete the result.
    auto regionOf = [](const Rects& rects, int dx, int dy) {
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& q : rects) {
            HRGN one = CreateRectRgn(q.left + dx, q.top + dy, q.right + dx, q.bottom + dy);
            CombineRgn(r, r, one, RGN_OR);
            DeleteObject(one);
        }
        return r;
    };
    // The pixel model for one clip: an empty list admits every point, otherwise a point must be in
    // at least one rectangle. Right and bottom edges are excluded, as in GDI regions.
    auto inside = [](const Rects& rects, int x, int y) {
        if (rects.empty()) return true;
        for (const RECT& q : rects)
            if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return true;
        return false;
    };
    HBRUSH ink = CreateSolidBrush(RGB(0, 0, 255));
    for (const Clip& sys : systemClips) {
        for (const Clip& own : ownClips) {
            for (const Clip& later : systemClips) {
                for (const bool fromRects : {false, true}) {
                    SCOPED_TRACE(std::string("system clip ") + sys.name +
                                 (fromRects ? " from rectangles" : "") + ", own clip " + own.name +
                                 ", then system clip " + later.name);
                    Canvas surface(kW, kH);
                    HDC dc = nullptr;
                    // With no rectangles there is nothing to pass as an array, so that case takes
                    // the region path with a null clip in both rounds.
                    if (fromRects && !sys.rects.empty()) {
                        dc = CreateSurfaceDCFromRects(surface.bitmap(), origin, sys.rects.data(),
                                                      sys.rects.size());
                    } else {
                        HRGN first = sys.rects.empty() ? nullptr : regionOf(sys.rects, 0, 0);
                        dc = CreateSurfaceDC(surface.bitmap(), origin, first);
                        if (first) DeleteObject(first);
                    }
                    ASSERT_NE(dc, nullptr);
                    // The clip is read once before the own clip is set and once before the system
                    // clip changes, so that a clip worked out earlier would show if kept.
                    RECT box;
                    GetClipBox(dc, &box);
                    if (!own.rects.empty()) {
                        HRGN r = regionOf(own.rects, 0, 0);
                        SelectClipRgn(dc, r);
                        DeleteObject(r);
                    }
                    // Step 0 checks the clip the DC was created with, and step 1 replaces the
                    // system clip and checks again. The own clip is left alone in between and must
                    // still count.
                    for (int step = 0; step < 2; ++step) {
                        const Rects& system = step == 0 ? sys.rects : later.rects;
                        if (step == 1) {
                            HRGN r = later.rects.empty() ? nullptr : regionOf(later.rects, 0, 0);
                            ASSERT_TRUE(SetSurfaceDCSystemClip(dc, r));
                            if (r) DeleteObject(r);
                        }
                        SCOPED_TRACE(step == 0 ? "first system clip" : "second system clip");
                        surface.Fill(0);
                        const int type = GetClipBox(dc, &box);
                        RECT whole{-100, -100, 100, 100};
                        FillRect(dc, &whole, ink);
                        // Starts inside out, so the first pixel found sets all four edges. It is
                        // used only once count is known to be above zero.
                        RECT want{kW, kH, 0, 0};
                        int count = 0;
                        for (int y = 0; y < kH; ++y)
                            for (int x = 0; x < kW; ++x) {
                                // The system clip is tested in surface coordinates and the own
                                // clip in device coordinates, so only the latter has the origin
                                // subtracted: surface (10,8) is device (5,4).
                                const bool in =
                                    inside(system, x, y) && inside(own.rects, x - origin.x, y - origin.y);
                                ASSERT_EQ(surface.at(x, y) != 0, in) << x << "," << y;
                                if (!in) continue;
                                ++count;
                                want =
                                    RECT{std::min<int>(want.left, x), std::min<int>(want.top, y),
                                         std::max<int>(want.right, x + 1), std::max<int>(want.bottom, y + 1)};
                            }
                        if (count == 0) {
                            EXPECT_EQ(type, NULLREGION);
                            EXPECT_EQ(box, (RECT{}));
                            continue;
                        }
                        // The visible pixels form one rectangle exactly when they fill their
                        // bounding box. Two separate rectangles of 84 and 224 pixels give 308 in a
                        // box of 30 x 23 = 690, which is complex.
                        const bool simple = count == (want.right - want.left) * (want.bottom - want.top);
                        EXPECT_EQ(type, simple ? SIMPLEREGION : COMPLEXREGION);
                        EXPECT_EQ(box, (RECT{want.left - origin.x, want.top - origin.y, want.right - origin.x,
                                             want.bottom - origin.y}));
                    }
                    DeleteDC(dc);
                }
            }
        }
    }
    DeleteObject(ink);
}

// Surface DCs come and go at every paint. One made after others were deleted starts as a fresh DC
// does, whatever those were left with, under a handle value never given before; the deleted ones
// stay dead.
TEST(DC, SurfaceDcMadeAfterDeletedOnesStartsFresh) {
    // The DCs to be deleted draw on the first canvas and the new one on the second, so a surface
    // carried over would show up as ink on the wrong canvas.
    Canvas first(30, 30), second(30, 30);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    HRGN own = CreateRectRgn(0, 0, 2, 2);
    // Counts runs of the work registered before first use. Those DCs are deleted without being
    // drawn on, so it must stay 0 to the end.
    int prepared = 0;
    // What a deleted DC was left with.
    struct Leftover {
        const char* name;
        // A plain function pointer, which only lambdas without captures convert to. Everything a
        // case needs is therefore passed in, and each case ignores what it does not use.
        void (*apply)(HDC dc, HBRUSH brush, HRGN own, int* prepared);
    };
    const Leftover leftovers[] = {
        {"own clip region", [](HDC dc, HBRUSH, HRGN rgn, int*) { SelectClipRgn(dc, rgn); }},
        {"origins",
         [](HDC dc, HBRUSH, HRGN, int*) {
             SetViewportOrgEx(dc, 4, 4, nullptr);
             SetWindowOrgEx(dc, -1, -1, nullptr);
         }},
        {"objects and colours",
         [](HDC dc, HBRUSH b, HRGN, int*) {
             SelectObject(dc, b);
             SetBkColor(dc, RGB(1, 2, 3));
         }},
        {"saved states",
         [](HDC dc, HBRUSH, HRGN, int*) {
             SaveDC(dc);
             SaveDC(dc);
         }},
        {"work before first use",
         [](HDC dc, HBRUSH, HRGN, int* count) { SetSurfaceDCBeforeFirstUse(dc, [count] { ++*count; }); }},
    };
    // How the next DC is made: its system clip given as a region, as rectangles, or none.
    struct Maker {
        const char* name;
        HDC (*make)(HBITMAP surface);
        RECT clipBox;  // device coordinates; the origin is (5, 5)
    };
    const Maker makers[] = {
        {"no system clip",
         [](HBITMAP s) {
             return CreateSurfaceDC(s, POINT{5, 5}, nullptr);
         },
         RECT{-5, -5, 25, 25}},
        {"clip region",
         [](HBITMAP s) {
             HRGN sys = CreateRectRgn(6, 7, 20, 21);
             HDC dc = CreateSurfaceDC(s, POINT{5, 5}, sys);
             DeleteObject(sys);
             return dc;
         },
         RECT{1, 2, 15, 16}},
        {"clip rectangles",
         [](HBITMAP s) {
             // This array ends with the function, while the clip is read after it returns, so the
             // DC must not depend on the caller's memory. The two rectangles span 5..25 by 5..12,
             // which is 0..20 by 0..7 in device coordinates.
             const RECT rects[] = {{5, 5, 15, 10}, {5, 10, 25, 12}};
             return CreateSurfaceDCFromRects(s, POINT{5, 5}, rects, 2);
         },
         RECT{0, 0, 20, 7}},
        {"one clip rectangle",
         [](HBITMAP s) {
             const RECT rect{8, 8, 9, 9};
             return CreateSurfaceDCFromRects(s, POINT{5, 5}, &rect, 1);
         },
         RECT{3, 3, 4, 4}},
    };
    // Every handle value handed out over all the rounds. It is never cleared, so each new DC is
    // compared with the DCs deleted in earlier rounds as well.
    std::vector<HDC> given;
    for (const Leftover& left : leftovers)
        for (const Maker& maker : makers) {
            SCOPED_TRACE(std::string(left.name) + ", then " + maker.name);
            // Several DCs deleted, each left as this case says, with a small system clip of its own.
            std::vector<HDC> gone;
            for (int i = 0; i < 3; ++i) {
                const RECT small{1, 1, 3, 3};
                HDC old = CreateSurfaceDCFromRects(first.bitmap(), POINT{1, 1}, &small, 1);
                ASSERT_NE(old, nullptr);
                left.apply(old, brush, own, &prepared);
                gone.push_back(old);
                given.push_back(old);
            }
            // All three are deleted before the next DC is made, so any of them could supply
            // leftover state to it.
            for (HDC old : gone) ASSERT_TRUE(DeleteDC(old));
            HDC dc = maker.make(second.bitmap());
            ASSERT_NE(dc, nullptr);
            for (HDC old : given) EXPECT_NE(dc, old);
            given.push_back(dc);
            for (HDC old : gone) {
                EXPECT_EQ(GetObjectType(old), 0u);
                EXPECT_EQ(GetBkColor(old), CLR_INVALID);
            }
            RECT box{};
            GetClipBox(dc, &box);
            EXPECT_EQ(box, maker.clipBox);
            POINT vp{}, wo{};
            GetViewportOrgEx(dc, &vp);
            GetWindowOrgEx(dc, &wo);
            EXPECT_EQ(vp, (POINT{0, 0}));
            EXPECT_EQ(wo, (POINT{0, 0}));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
            EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
            // Fails only if no saved level exists, so it would catch the levels left by the "saved
            // states" case.
            EXPECT_FALSE(RestoreDC(dc, 1));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), second.bitmap());
            // Drawing lands on the new DC's surface, inside its clip, and runs no deleted DC's work.
            first.Fill(0);
            second.Fill(0);
            RECT all{-50, -50, 50, 50};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            EXPECT_EQ(first.CountNot(0), 0);
            // The ink is measured on the surface and the clip box is in device coordinates, so the
            // box is moved by the origin (5,5) first.
            EXPECT_EQ(second.InkBox(0), RectOffsetBy(maker.clipBox, 5, 5));
            EXPECT_EQ(prepared, 0);
            DeleteDC(dc);
        }
    DeleteObject(own);
    DeleteObject(brush);
}

// Changes the colour, origin, clip, brush and save stack, then expects one reset to undo them all
// while keeping what belongs to the surface: its bitmap, its origin and the system clip.
TEST(DC, ResettingASurfaceDcRestoresFreshDefaults) {
    Canvas surface(20, 20);
    HRGN sys = CreateRectRgn(5, 5, 15, 15);
    HDC dc = CreateSurfaceDC(surface.bitmap(), POINT{5, 5}, sys);
    // The DC goes on clipping to this region after its handle is gone, as the box after the reset
    // shows: surface 5..15 is device 0..10.
    DeleteObject(sys);
    SetTextColor(dc, RGB(1, 2, 3));
    SetViewportOrgEx(dc, 3, 3, nullptr);
    IntersectClipRect(dc, 0, 0, 2, 2);
    HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
    SelectObject(dc, b);
    EXPECT_EQ(SaveDC(dc), 1);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 2, 2}));
    ASSERT_TRUE(ResetSurfaceDC(dc));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    POINT vp;
    GetViewportOrgEx(dc, &vp);
    EXPECT_EQ(vp, (POINT{0, 0}));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));  // the system clip stays
    EXPECT_FALSE(RestoreDC(dc, 1));        // saved states are gone
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), surface.bitmap());
    EXPECT_FALSE(ResetSurfaceDC(surface.dc()));  // only for surface DCs
    DeleteObject(b);
    DeleteDC(dc);
}

// Checks 16-bit pixels in both directions, reading a colour written through memory and writing one
// through SetPixel, with the channel layout given by the masks.
TEST(Bitmap, SixteenBitSectionsUseTheirBitFields) {
    struct {
        BITMAPINFOHEADER h;
        // The masks must directly follow the header, in the order red, green, blue, because that
        // is where BI_BITFIELDS has them read from.
        DWORD masks[3];
    } info{};
    info.h.biWidth = 2;
    info.h.biHeight = -1;
    info.h.biBitCount = 16;
    info.h.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    void* bits = nullptr;
    HBITMAP bmp =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    auto* px = static_cast<std::uint16_t*>(bits);
    px[0] = 0x07E0;  // pure green in 5-6-5
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Six set bits of green are widened to the full 8-bit value, so 63 reads as 255 and not as
    // 252.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    SetPixel(dc, 1, 0, RGB(255, 0, 0));
    // Red 255 is reduced to its 5 bits, 31, and moved up to the mask's position: 31 << 11 =
    // 0xF800.
    EXPECT_EQ(px[1], 0xF800);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}
