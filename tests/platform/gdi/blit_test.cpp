// Blits: raster operations, alpha bytes, clipping with origins, stretching, blending, gradients.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface_dc.h"
#include "platform/sys/optional_entries.h"
#include "tests/platform/gdi/canvas.h"

using namespace win;
using gditest::Canvas;
using gditest::Px;

namespace {

// Checks blits, shape and text drawing, blending, gradients, brushes and bitmap change stamps,
// mostly pixel by pixel. Many tests fill a bitmap with values that tell where a pixel came from,
// run a drawing call, and compare the result with a model worked out in the test; the
// premultiplied blends are compared with pixman instead. Comparisons largely cover whole 32-bit
// pixels, so a wrong alpha byte fails like a wrong colour. Where a test selects its own bitmap,
// brush or pen, it puts the old one back before deleting its own.
struct RopCase {
    const char* name;
    DWORD rop;
    // Works out the expected pixel from brush, source and destination. The pixels come in bitmap
    // layout with the alpha byte on top, not as COLORREF values.
    std::uint32_t (*expect)(std::uint32_t p, std::uint32_t s, std::uint32_t d);
};

// Operations that read the source work on the alpha byte like on any other: SRCPAINT of 0x80123456
// onto 0x11F0F0F0 gives 0x91F2F4F6. The brush has alpha 0, so MERGECOPY clears that byte without a
// mask of its own.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, [](std::uint32_t, std::uint32_t s, std::uint32_t) { return s; }},
    {"SRCPAINT", SRCPAINT, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s | d; }},
    {"SRCAND", SRCAND, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s & d; }},
    {"SRCINVERT", SRCINVERT, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](std::uint32_t, std::uint32_t s, std::uint32_t) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return ~(s | d); }},
    {"MERGECOPY", MERGECOPY, [](std::uint32_t p, std::uint32_t s, std::uint32_t) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](std::uint32_t, std::uint32_t s, std::uint32_t d) { return ~s | d; }},
    // Operations without a source are fills: alpha byte 0.
    {"PATCOPY", PATCOPY, [](std::uint32_t p, std::uint32_t, std::uint32_t) { return p & 0xFFFFFFu; }},
    {"PATINVERT", PATINVERT,
     [](std::uint32_t p, std::uint32_t, std::uint32_t d) { return (p ^ d) & 0xFFFFFFu; }},
    {"DSTINVERT", DSTINVERT, [](std::uint32_t, std::uint32_t, std::uint32_t d) { return ~d & 0xFFFFFFu; }},
    {"BLACKNESS", BLACKNESS, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0u; }},
    {"WHITENESS", WHITENESS, [](std::uint32_t, std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }},
};

}  // namespace

TEST(Blit, RasterOperationsOnAllFourBytes) {
    const std::uint32_t srcs[] = {0x80123456, 0xFF00FF00, 0x00FFFFFF, 0x7FA5C3E1};
    const std::uint32_t dsts[] = {0x11F0F0F0, 0xFF0F0F0F, 0x00000000, 0xC0336699};
    COLORREF brush = RGB(0x12, 0xAB, 0xF0);
    for (const RopCase& c : kRops) {
        for (std::uint32_t s : srcs)
            for (std::uint32_t d : dsts) {
                // Both bitmaps are of one colour, so the 2x2 blit needs no position check inside.
                // It sits one pixel in from the edges of a 4x4 bitmap, which leaves a border to
                // show any write outside it.
                Canvas src(4, 4, s), dst(4, 4, d);
                HBRUSH b = CreateSolidBrush(brush);
                HGDIOBJ old = SelectObject(dst.dc(), b);
                ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 2, 2, src.dc(), 0, 0, c.rop)) << c.name;
                // The old brush goes back first, because a brush should not be deleted while a DC
                // still has it selected.
                SelectObject(dst.dc(), old);
                DeleteObject(b);
                EXPECT_EQ(dst.at(1, 1), c.expect(Px(brush), s, d))
                    << c.name << std::hex << " s=" << s << " d=" << d;
                EXPECT_EQ(dst.at(0, 0), d) << c.name;  // outside the rectangle
                EXPECT_EQ(dst.at(3, 3), d) << c.name;
            }
    }
}

TEST(Blit, FillsLinesAndTextLeaveAlphaZero) {
    // The background has alpha 0xFF, so a drawn pixel stands out by its alpha byte even where its
    // colour happens to match.
    Canvas c(40, 20, 0xFF808080);
    RECT r{0, 0, 10, 10};
    FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(c.at(5, 5), 0x00FFFFFFu);
    MoveToEx(c.dc(), 10, 15, nullptr);
    LineTo(c.dc(), 30, 15);
    EXPECT_EQ(c.at(20, 15), 0x00000000u);
    EXPECT_EQ(c.at(30, 15), 0xFF808080u);  // the end point is not drawn
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), RGB(255, 0, 0));
    TextOut(c.dc(), 12, 0, "W", 1);
    int touched = 0;
    // Glyph shapes depend on the font, so the test looks for changed pixels in a box around the
    // letter instead of fixed places. The count afterwards makes sure that some text was really
    // drawn.
    for (int y = 0; y < 14; ++y)
        for (int x = 12; x < 30; ++x)
            if (c.at(x, y) != 0xFF808080u) {
                ++touched;
                EXPECT_EQ(c.at(x, y) >> 24, 0u);
            }
    EXPECT_GT(touched, 5);
    // A blit of a 32-bit source copies alpha.
    Canvas src(2, 2, 0x7F010203);
    // The 2x2 source just fits the bottom right corner of the 40x20 canvas, and its last pixel is
    // the one checked.
    BitBlt(c.dc(), 38, 18, 2, 2, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(c.at(39, 19), 0x7F010203u);
}

TEST(Blit, EveryFillShapeAndTextCallWritesAlphaZero) {
    struct Case {
        const char* name;
        void (*draw)(HDC dc);
    };
    const Case cases[] = {
        {"Rectangle", [](HDC dc) { Rectangle(dc, 2, 2, 20, 15); }},
        {"RoundRect", [](HDC dc) { RoundRect(dc, 2, 2, 30, 20, 8, 8); }},
        {"Ellipse", [](HDC dc) { Ellipse(dc, 2, 2, 30, 20); }},
        {"Pie", [](HDC dc) { Pie(dc, 2, 2, 30, 20, 30, 2, 2, 20); }},
        {"Polygon",
         [](HDC dc) {
             POINT p[] = {{1, 1}, {30, 5}, {10, 20}};
             Polygon(dc, p, 3);
         }},
        {"Polyline",
         [](HDC dc) {
             POINT p[] = {{1, 1}, {30, 5}, {10, 20}};
             Polyline(dc, p, 3);
         }},
        {"FrameRect",
         [](HDC dc) {
             RECT r{3, 3, 25, 18};
             FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
        {"InvertRect",
         [](HDC dc) {
             RECT r{3, 3, 25, 18};
             InvertRect(dc, &r);
         }},
        {"DrawFocusRect",
         [](HDC dc) {
             RECT r{3, 3, 25, 18};
             DrawFocusRect(dc, &r);
         }},
        {"PatBlt", [](HDC dc) { PatBlt(dc, 1, 1, 20, 10, PATCOPY); }},
        {"FillRgn",
         [](HDC dc) {
             HRGN r = CreateEllipticRgn(0, 0, 30, 20);
             FillRgn(dc, r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
             DeleteObject(r);
         }},
        {"FrameRgn",
         [](HDC dc) {
             HRGN r = CreateRoundRectRgn(0, 0, 30, 20, 6, 6);
             FrameRgn(dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 2);
             DeleteObject(r);
         }},
        {"hatched FillRect",
         [](HDC dc) {
             HBRUSH h = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
             RECT r{0, 0, 32, 24};
             FillRect(dc, &r, h);
             DeleteObject(h);
         }},
        {"SetPixel", [](HDC dc) { SetPixel(dc, 5, 5, RGB(1, 2, 3)); }},
        {"DrawEdge",
         [](HDC dc) {
             RECT r{1, 1, 30, 22};
             DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
         }},
        {"DrawFrameControl",
         [](HDC dc) {
             RECT r{1, 1, 17, 17};
             DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
         }},
        {"ExtTextOut",
         [](HDC dc) {
             RECT r{0, 0, 32, 24};
             ExtTextOut(dc, 1, 1, ETO_OPAQUE, &r, "Ab", 2, nullptr);
         }},
        {"DrawText",
         [](HDC dc) {
             RECT r{0, 0, 32, 24};
             DrawText(dc, "&Xy", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
         }},
    };
    for (const Case& k : cases) {
        Canvas c(32, 24, 0xFF808080);
        // A white pen two pixels wide differs from the grey background, so outlines are counted as
        // touched pixels.
        HGDIOBJ pen = SelectObject(c.dc(), CreatePen(PS_SOLID, 2, RGB(255, 255, 255)));
        k.draw(c.dc());
        // SelectObject hands back the test's pen while restoring the old one, so it can be deleted
        // at once.
        DeleteObject(SelectObject(c.dc(), pen));
        int touched = 0;
        for (int i = 0; i < 32 * 24; ++i) {
            // A pixel equal to the background counts as not drawn. Even inversion is noticed, as
            // it turns the grey 0x808080 into 0x7F7F7F.
            if (c.data()[i] == 0xFF808080u) continue;
            ++touched;
            ASSERT_EQ(c.data()[i] >> 24, 0u) << k.name << " pixel " << i;
        }
        // A call that drew nothing would pass the alpha check without testing anything, so at
        // least one changed pixel is required.
        EXPECT_GT(touched, 0) << k.name;
    }
}

TEST(Blit, ClippingAndOriginsCombineOnBothSides) {
    struct Case {
        POINT viewport, window;
        RECT clip;       // logical IntersectClipRect
        int x, y, w, h;  // logical destination
        int sx, sy;      // source position
    };
    // In the third case the window origin (3,7) puts the logical destination (5,9) at device
    // (2,2), and the clip covers device columns 1 to 8 and rows 1 to 6. Columns 2 to 8 and rows 2
    // to 6 are therefore copied, beginning with source pixel (2,2).
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0, 50, 50}, 5, 5, 10, 10, 0, 0},
        {{10, 5}, {0, 0}, {0, 0, 50, 50}, 5, 5, 10, 10, 0, 0},
        {{0, 0}, {3, 7}, {4, 8, 12, 14}, 5, 9, 10, 10, 2, 2},
        {{-5, 2}, {-4, -4}, {-20, -20, 8, 8}, -10, -10, 30, 30, -3, -3},       // parts left of both bitmaps
        {{0, 0}, {0, 0}, {0, 0, 50, 50}, 25, 25, 100, 100, 10, 10},            // beyond both right edges
        {{1000, 1000}, {0, 0}, {-2000, -2000, 2000, 2000}, 0, 0, 5, 5, 0, 0},  // wholly outside
    };
    for (const Case& k : cases) {
        Canvas src(20, 20), dst(30, 30, 0xDEADBEEF);
        // The row goes into the top byte and the column into the low one, so a copy that is off by
        // one in either direction shows up.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                src.at(x, y) = 0x01000000u * static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(x);
        // Both origins must be set before the clip, because IntersectClipRect takes logical
        // coordinates and converts them with the origins in force at that moment.
        SetViewportOrgEx(dst.dc(), k.viewport.x, k.viewport.y, nullptr);
        SetWindowOrgEx(dst.dc(), k.window.x, k.window.y, nullptr);
        IntersectClipRect(dst.dc(), k.clip.left, k.clip.top, k.clip.right, k.clip.bottom);
        BitBlt(dst.dc(), k.x, k.y, k.w, k.h, src.dc(), k.sx, k.sy, SRCCOPY);
        for (int py = 0; py < 30; ++py)
            for (int px = 0; px < 30; ++px) {
                // Device pixel -> logical point.
                int lx = px - k.viewport.x + k.window.x, ly = py - k.viewport.y + k.window.y;
                bool inDst = lx >= k.x && lx < k.x + k.w && ly >= k.y && ly < k.y + k.h;
                bool inClip =
                    lx >= k.clip.left && lx < k.clip.right && ly >= k.clip.top && ly < k.clip.bottom;
                // The source position follows from the distance to the logical destination corner,
                // since the source DC keeps its default origins.
                int sx = k.sx + lx - k.x, sy = k.sy + ly - k.y;
                // Where the source rectangle reaches past its bitmap there is nothing to copy, and
                // the destination keeps its old value.
                bool inSrc = sx >= 0 && sy >= 0 && sx < 20 && sy < 20;
                std::uint32_t want = inDst && inClip && inSrc ? src.at(sx, sy) : 0xDEADBEEFu;
                ASSERT_EQ(dst.at(px, py), want) << "pixel " << px << "," << py;
            }
    }
}

TEST(Blit, CopyFromEitherRowOrderFillsEveryClippedSpan) {
    // A source stored bottom-up is copied from its last row up; the pixels are those of any order.
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up source" : "top-down source");
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = 24;
        // The sign of biHeight sets the row order of a DIB: positive stores the bottom row first,
        // negative the top row.
        bi.bmiHeader.biHeight = bottomUp ? 16 : -16;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        const HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bmp, nullptr);
        auto* px = static_cast<std::uint32_t*>(bits);
        // Hides the row order from the rest of the test. In a bottom-up bitmap of 16 rows, picture
        // row 0 is stored as row 15.
        auto srcAt = [&](int x, int y) -> std::uint32_t& { return px[(bottomUp ? 15 - y : y) * 24 + x]; };
        // Row and column are both coded in the pixel; y + 1 keeps the top byte of the first row
        // from being 0.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                srcAt(x, y) = 0x01000000u * static_cast<std::uint32_t>(y + 1) + static_cast<std::uint32_t>(x);
        const HDC src = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(src, bmp);
        // Holes give bands of one, two and three spans.
        Canvas dst(30, 20, 0xDEADBEEF);
        // Within the destination, rows 3 to 5 cross the first hole and rows 9 to 11 the second,
        // giving two spans, rows 6 to 8 cross both, giving three, and the other rows keep one.
        ExcludeClipRect(dst.dc(), 4, 3, 8, 9);
        ExcludeClipRect(dst.dc(), 12, 6, 15, 12);
        BitBlt(dst.dc(), 2, 1, 22, 15, src, 1, 0, SRCCOPY);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool hole =
                    (x >= 4 && x < 8 && y >= 3 && y < 9) || (x >= 12 && x < 15 && y >= 6 && y < 12);
                const bool inDst = x >= 2 && x < 24 && y >= 1 && y < 16;
                // The destination starts at (2,1) and the source at (1,0), so both the column and
                // the row differ by one: x - 2 + 1 and y - 1.
                const std::uint32_t want = inDst && !hole ? srcAt(x - 1, y - 1) : 0xDEADBEEFu;
                ASSERT_EQ(dst.at(x, y), want) << "pixel " << x << "," << y;
            }
        SelectObject(src, old);
        DeleteDC(src);
        DeleteObject(bmp);
    }
}

TEST(Blit, OverlappingCopyWithinOneBitmapScrolls) {
    struct Case {
        int dx, dy;  // destination offset from the source
        bool hole;   // a clip with a hole, so that rows have several spans
    };
    // The offsets cover moves up, down, left and right. A copy down by two that went from the top
    // row would overwrite row 5 before reading it, and a sideways move has the same danger within
    // one row, here also across the gap in the clip.
    for (Case k : {Case{1, 2, false}, Case{-2, -1, false}, Case{3, 0, true}, Case{-3, 0, true},
                   Case{0, -2, true}, Case{2, 2, true}}) {
        Canvas c(12, 12);
        // Gives the value a pixel had before the copy, distinct for each position in the 12x12
        // bitmap, so no second bitmap has to be kept.
        auto original = [](int x, int y) { return static_cast<std::uint32_t>(y * 100 + x); };
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) c.at(x, y) = original(x, y);
        if (k.hole) ExcludeClipRect(c.dc(), 5, 0, 6, 12);
        BitBlt(c.dc(), 3 + k.dx, 3 + k.dy, 6, 6, c.dc(), 3, 3, SRCCOPY);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // Column 5 is cut out of the clip, so it keeps its old values as a destination; it
                // may still be read as a source.
                bool moved =
                    x >= 3 + k.dx && x < 9 + k.dx && y >= 3 + k.dy && y < 9 + k.dy && !(k.hole && x == 5);
                ASSERT_EQ(c.at(x, y), moved ? original(x - k.dx, y - k.dy) : original(x, y))
                    << k.dx << "," << k.dy << " at " << x << "," << y;
            }
    }
}

// A copy within one bitmap, in each of the eight directions, at every depth and with operations that
// read the source alone, the source and the destination, or the source and the pattern, through a
// clip whose rows hold one span, two spans (a hole of one column) or spans that change from band to
// band (a square hole): each destination pixel gets the operation of the pixels as they were before
// the copy, and nothing outside the clipped destination changes. A 1-bit bitmap packs eight pixels a
// byte, so its pixels are worked in place bit by bit.
TEST(Blit, OverlappingCopiesWithinOneBitmapInEveryDirection) {
    // A block of 8 starting at 4 and moved by at most 3 stays within 1 to 14 of the 16 pixels, so
    // the bitmap's edges play no part. It also overlaps its source in each direction.
    constexpr int kSize = 16, kFrom = 4, kSide = 8;
    struct Depth {
        int bits;
        COLORREF (*original)(int x, int y);
    };
    // The colours depend on both coordinates, and at 24 and 32 bits no two pixels are alike. At
    // one bit there are only black and white, so the pattern is made uneven in both directions
    // instead.
    const Depth depths[] = {
        {32, [](int x, int y) { return RGB(x * 10 + 1, y * 10 + 2, (x * 7 + y * 3) & 0xFF); }},
        {24, [](int x, int y) { return RGB(y * 10 + 5, x * 10 + 3, (x * 5 + y * 11) & 0xFF); }},
        {1, [](int x, int y) { return (x * 3 + y * 5) % 7 < 3 ? RGB(255, 255, 255) : RGB(0, 0, 0); }},
    };
    struct Op {
        const char* name;
        DWORD rop;
        // The operands are COLORREF values here, unlike in the table at the top, because this test
        // reads and writes through GetPixel and SetPixel, which suit any depth.
        COLORREF (*apply)(COLORREF p, COLORREF s, COLORREF d);
    };
    const Op ops[] = {
        {"SRCCOPY", SRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return s; }},
        {"SRCINVERT", SRCINVERT, [](COLORREF, COLORREF s, COLORREF d) { return s ^ d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](COLORREF, COLORREF s, COLORREF) { return ~s & 0xFFFFFFu; }},
        {"MERGECOPY", MERGECOPY, [](COLORREF p, COLORREF s, COLORREF) { return p & s; }},
    };
    enum Clip { kWhole, kColumnHole, kSquareHole };
    const COLORREF brushColour = RGB(0xF0, 0x3C, 0xAA);
    for (const Depth& depth : depths)
        for (const Op& op : ops)
            for (Clip clip : {kWhole, kColumnHole, kSquareHole})
                for (int dy = -3; dy <= 3; dy += 3)
                    for (int dx = -3; dx <= 3; dx += 3) {
                        // A zero move tests no overlap. MERGECOPY is left out at one bit because
                        // white combined with the brush gives the brush colour, which a black and
                        // white bitmap cannot hold.
                        if ((dx == 0 && dy == 0) || (depth.bits == 1 && op.rop == MERGECOPY)) continue;
                        SCOPED_TRACE(std::to_string(depth.bits) + " bits, " + op.name + ", clip " +
                                     std::to_string(clip) + ", moved by " + std::to_string(dx) + "," +
                                     std::to_string(dy));
                        void* bits = nullptr;
                        const HBITMAP bmp = depth.bits == 1
                                                ? CreateBitmap(kSize, kSize, 1, 1, nullptr)
                                                : gditest::DibSection(kSize, kSize, depth.bits, &bits);
                        const HDC dc = CreateCompatibleDC(nullptr);
                        const HGDIOBJ oldBmp = SelectObject(dc, bmp);
                        const HBRUSH brush = CreateSolidBrush(brushColour);
                        const HGDIOBJ oldBrush = SelectObject(dc, brush);
                        // The pixels are set before the clip is cut; otherwise SetPixel would
                        // leave the hole without its starting values.
                        for (int y = 0; y < kSize; ++y)
                            for (int x = 0; x < kSize; ++x) SetPixel(dc, x, y, depth.original(x, y));
                        if (clip == kColumnHole) ExcludeClipRect(dc, 8, 0, 9, kSize);
                        if (clip == kSquareHole) ExcludeClipRect(dc, 6, 6, 10, 10);
                        ASSERT_TRUE(
                            BitBlt(dc, kFrom + dx, kFrom + dy, kSide, kSide, dc, kFrom, kFrom, op.rop));
                        // The clip has to go before the pixels are read, since GetPixel gives
                        // CLR_INVALID for a point outside it.
                        SelectClipRgn(dc, nullptr);
                        for (int y = 0; y < kSize; ++y)
                            for (int x = 0; x < kSize; ++x) {
                                const bool hole =
                                    (clip == kColumnHole && x == 8) ||
                                    (clip == kSquareHole && x >= 6 && x < 10 && y >= 6 && y < 10);
                                const bool moved = x >= kFrom + dx && x < kFrom + dx + kSide &&
                                                   y >= kFrom + dy && y < kFrom + dy + kSide && !hole;
                                const COLORREF was = depth.original(x, y);
                                // The expected value uses the colours from before the copy for
                                // both source and destination, so a pixel that was overwritten too
                                // early and then read gives a mismatch.
                                const COLORREF want =
                                    moved ? op.apply(brushColour, depth.original(x - dx, y - dy), was) &
                                                0xFFFFFFu
                                          : was;
                                ASSERT_EQ(GetPixel(dc, x, y) & 0xFFFFFFu, want) << "pixel " << x << "," << y;
                            }
                        SelectObject(dc, oldBrush);
                        DeleteObject(brush);
                        SelectObject(dc, oldBmp);
                        DeleteDC(dc);
                        DeleteObject(bmp);
                    }
}

// A masked copy within one bitmap takes, pixel by pixel, the pixels as they were before it: where
// the mask is set a plain copy, elsewhere the source inverted into the destination.
TEST(Blit, OverlappingMaskedCopiesWithinOneBitmap) {
    constexpr int kSize = 16, kFrom = 4, kSide = 8;
    // The top byte holds the column plus one and the rest a value distinct for each position, so
    // the alpha byte is tested along with the colours.
    auto original = [](int x, int y) {
        return static_cast<std::uint32_t>(0x01000000u * (x + 1) + y * 100 + x);
    };
    auto maskBit = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
    HBITMAP mask = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    {
        // SetBitmapBits takes rows padded to two bytes, with the leftmost pixel in the highest
        // bit. In row 0 the pixels 0, 3 and 6 are set, which gives the byte 0x92.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(2 * kSide), 0);  // rows of two bytes
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (maskBit(x, y))
                    rows[static_cast<std::size_t>(2 * y)] |= static_cast<std::uint8_t>(0x80 >> x);
        SetBitmapBits(mask, static_cast<LONG>(rows.size()), rows.data());
    }
    const DWORD rop4 = 0x66000000u | SRCCOPY;  // background SRCINVERT, foreground SRCCOPY
    for (int dy = -3; dy <= 3; dy += 3)
        for (int dx = -3; dx <= 3; dx += 3) {
            if (dx == 0 && dy == 0) continue;
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            Canvas c(kSize, kSize);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) c.at(x, y) = original(x, y);
            // Column 8 is cut out so that rows of the masked copy fall into two spans.
            ExcludeClipRect(c.dc(), 8, 0, 9, kSize);
            ASSERT_TRUE(MaskBlt(c.dc(), kFrom + dx, kFrom + dy, kSide, kSide, c.dc(), kFrom, kFrom, mask, 0,
                                0, rop4));
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    // The mask belongs to the destination rectangle, so its coordinates are
                    // counted from the moved corner and shift with dx and dy.
                    const int mx = x - kFrom - dx, my = y - kFrom - dy;
                    const bool moved = mx >= 0 && mx < kSide && my >= 0 && my < kSide && x != 8;
                    const std::uint32_t s = moved ? original(x - dx, y - dy) : 0, d = original(x, y);
                    const std::uint32_t want = !moved ? d : maskBit(mx, my) ? s : s ^ d;
                    ASSERT_EQ(c.at(x, y), want) << "pixel " << x << "," << y;
                }
        }
    DeleteObject(mask);
}

TEST(Blit, MonochromeConversionsUseTextAndBackgroundColours) {
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, nullptr);
    // A row of eight pixels takes one byte, and the second one pads the row to two bytes.
    const std::uint8_t bits[2] = {0xA5, 0};  // 1010 0101
    SetBitmapBits(mono, 2, bits);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, mono);
    Canvas dst(8, 1);
    SetTextColor(dst.dc(), RGB(1, 2, 3));
    SetBkColor(dst.dc(), RGB(200, 100, 50));
    BitBlt(dst.dc(), 0, 0, 8, 1, m, 0, 0, SRCCOPY);
    for (int x = 0; x < 8; ++x) {
        // The leftmost pixel is the highest bit, so pixels 0, 2, 5 and 7 are ones and take the
        // destination's background colour; the zeros take its text colour.
        bool one = (0xA5 >> (7 - x)) & 1;
        EXPECT_EQ(dst.at(x, 0), one ? Px(RGB(200, 100, 50)) : Px(RGB(1, 2, 3))) << x;
    }
    // Colour to monochrome: pixels of the source's background colour become 1.
    Canvas src(8, 1, Px(RGB(9, 9, 9)));
    src.at(2, 0) = Px(RGB(0, 255, 0));
    src.at(5, 0) = Px(RGB(0, 255, 0));
    // The colour that counts as background is taken from the source DC here, so it must be set on
    // src and not on the monochrome DC.
    SetBkColor(src.dc(), RGB(0, 255, 0));
    BitBlt(m, 0, 0, 8, 1, src.dc(), 0, 0, SRCCOPY);
    std::uint8_t out[2] = {};
    GetBitmapBits(mono, 2, out);
    // The green pixels 2 and 5 are the bits 0x20 and 0x04, together 0x24.
    EXPECT_EQ(out[0], 0x24);
    SelectObject(m, old);
    DeleteDC(m);
    DeleteObject(mono);
}

// A copy straight from a bitmap puts exactly what a copy through a fresh memory DC holding the
// bitmap puts: clipped and placed by the destination's state, from either row order and bit depth,
// parts outside the source left alone, sizes given either way round, from the destination's own
// bitmap, and from a bitmap another DC holds.
TEST(Blit, CopyFromABitmapEqualsACopyThroughAFreshMemoryDc) {
    struct Source {
        const char* name;
        int bitCount;
        bool bottomUp;
    };
    struct Place {
        const char* name;
        // Width and height may be negative, and the source position may lie outside the 16x12
        // bitmap on either side.
        int x, y, w, h, sx, sy;
    };
    const Source sources[] = {
        {"32-bit top-down", 32, false}, {"32-bit bottom-up", 32, true}, {"1-bit", 1, false}};
    const Place places[] = {
        {"inside", 3, 2, 10, 8, 1, 1},
        {"past the source's right and bottom", 6, 5, 30, 30, 8, 6},
        {"left of and above the source", 0, 0, 12, 10, -4, -3},
        {"sizes the other way round", 20, 14, -10, -8, 12, 10},
        {"wholly outside the source", 0, 0, 8, 8, 40, 40},
    };
    auto makeSource = [](const Source& k) {
        // A 1-bit image's colour table has two entries.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[2];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = 16;
        info.header.biHeight = k.bottomUp ? 12 : -12;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(k.bitCount);
        // Entry 0 stays black from the zeroed struct, so a one bit in the source stands for white.
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
        void* bits = nullptr;
        const HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
        // Sixteen pixels take 64 bytes at 32 bits; at one bit they need two bytes, which DIB rows
        // round up to four.
        const int stride = k.bitCount == 32 ? 64 : 4;
        auto* b = static_cast<std::uint8_t*>(bits);
        // The value wraps at 256, and as 37 is odd, 256 different bytes pass before the pattern
        // repeats.
        for (int i = 0; i < stride * 12; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + 11);
        return bmp;
    };
    // The destination: a colour canvas with its own origin and a clip with a hole.
    auto prepare = [](Canvas& c) {
        // Both canvases get the same position-coded background, so an unwanted write is found even
        // outside the copied area.
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                c.at(x, y) = 0xDEAD0000u + static_cast<std::uint32_t>(y * 64 + x);
        SetViewportOrgEx(c.dc(), 2, 1, nullptr);
        // The viewport origin is already set, so this hole lies at device columns 7 to 9 and rows
        // 5 to 7.
        ExcludeClipRect(c.dc(), 5, 4, 8, 7);
        // These two colours matter for the one-bit source, whose zeros and ones turn into them.
        SetTextColor(c.dc(), RGB(1, 2, 3));
        SetBkColor(c.dc(), RGB(200, 100, 50));
    };
    for (const Source& src : sources)
        for (const Place& at : places) {
            SCOPED_TRACE(std::string(src.name) + ", " + at.name);
            const HBITMAP bmp = makeSource(src);
            ASSERT_NE(bmp, nullptr);
            Canvas want(28, 20), got(28, 20);
            prepare(want);
            prepare(got);
            const HDC m = CreateCompatibleDC(nullptr);
            const HGDIOBJ old = SelectObject(m, bmp);
            ASSERT_TRUE(BitBlt(want.dc(), at.x, at.y, at.w, at.h, m, at.sx, at.sy, SRCCOPY));
            // The bitmap is still selected into m at this point, which covers the case of a bitmap
            // held by another DC.
            ASSERT_TRUE(BitBltFromBitmap(got.dc(), at.x, at.y, at.w, at.h, bmp, at.sx, at.sy));  // held by m
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 28; ++x)
                    ASSERT_EQ(got.at(x, y), want.at(x, y)) << "pixel " << x << "," << y;
            SelectObject(m, old);
            DeleteDC(m);
            DeleteObject(bmp);
        }
    // Colour into a monochrome bitmap: the source's background colour is a fresh DC's (white).
    {
        Canvas colour(8, 1, Px(RGB(9, 9, 9)));
        colour.at(3, 0) = Px(RGB(255, 255, 255));
        HBITMAP mono = CreateBitmap(8, 1, 1, 1, nullptr);
        const HDC m = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(m, mono);
        ASSERT_TRUE(BitBltFromBitmap(m, 0, 0, 8, 1, colour.bitmap(), 0, 0));
        std::uint8_t out[2] = {};
        GetBitmapBits(mono, 2, out);
        // White, the one colour that becomes a one bit, stands at pixel 3, so the byte is 0x80
        // shifted right by three.
        EXPECT_EQ(out[0], 0x10);
        SelectObject(m, old);
        DeleteDC(m);
        DeleteObject(mono);
    }
    // From the destination's own bitmap: an overlapping copy moves the pixels as BitBlt does.
    {
        Canvas want(12, 12), got(12, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                want.at(x, y) = got.at(x, y) = static_cast<std::uint32_t>(y * 100 + x);
        // Source and destination overlap by five columns and four rows, so the result depends on
        // reading pixels before they are overwritten.
        BitBlt(want.dc(), 4, 5, 6, 6, want.dc(), 3, 3, SRCCOPY);
        ASSERT_TRUE(BitBltFromBitmap(got.dc(), 4, 5, 6, 6, got.bitmap(), 3, 3));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << "pixel " << x << "," << y;
    }
    // No bitmap behind the handle: nothing is drawn.
    {
        Canvas dst(4, 4, 7), other(4, 4, 9);
        // First the handle of a DC stands in for a bitmap, then a bitmap that has been deleted.
        // Both calls must report failure and leave the canvas at 7.
        EXPECT_FALSE(BitBltFromBitmap(dst.dc(), 0, 0, 4, 4, reinterpret_cast<HBITMAP>(other.dc()), 0, 0));
        const HBITMAP gone = CreateBitmap(4, 4, 1, 32, nullptr);
        DeleteObject(gone);
        EXPECT_FALSE(BitBltFromBitmap(dst.dc(), 0, 0, 4, 4, gone, 0, 0));
        EXPECT_EQ(dst.CountNot(7), 0);
    }
}

TEST(Blit, StretchModes) {
    Canvas src(4, 2);
    for (int x = 0; x < 4; ++x) {
        // The four bytes of a pixel are equal, so an average or interpolation can be checked alike
        // in alpha and colours. Row 0 holds 16, 32, 48 and 64 in each byte, row 1 holds 0, 40, 80
        // and 120.
        src.at(x, 0) = 0x10101010u * static_cast<std::uint32_t>(x + 1);
        src.at(x, 1) = 0x01010101u * static_cast<std::uint32_t>(x * 40);
    }
    // Doubling with COLORONCOLOR repeats each pixel.
    Canvas big(8, 4);
    SetStretchBltMode(big.dc(), COLORONCOLOR);
    StretchBlt(big.dc(), 0, 0, 8, 4, src.dc(), 0, 0, 4, 2, SRCCOPY);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(big.at(x, y), src.at(x / 2, y / 2));
    // Mirroring with a negative source width.
    Canvas mir(4, 2);
    // The negative width starts at column 3 and runs to the left, so the destination receives
    // columns 3, 2, 1, 0.
    StretchBlt(mir.dc(), 0, 0, 4, 2, src.dc(), 3, 0, -4, 2, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mir.at(x, 0), src.at(3 - x, 0));
    // Halving with HALFTONE averages each 2x2 block, all four bytes.
    Canvas half(2, 1);
    SetStretchBltMode(half.dc(), HALFTONE);
    StretchBlt(half.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 2, SRCCOPY);
    for (int x = 0; x < 2; ++x) {
        // The average is rounded to nearest by adding 2 before dividing by 4. In the first block
        // the bytes 16, 32, 0 and 40 sum to 88, which gives 22; the second block gives 312 and so
        // 78.
        std::uint32_t want = 0;
        for (int k = 0; k < 32; k += 8) {
            unsigned sum = 0;
            for (int yy = 0; yy < 2; ++yy)
                for (int xx = 0; xx < 2; ++xx) sum += (src.at(2 * x + xx, yy) >> k) & 255;
            want |= ((sum + 2) / 4) << k;
        }
        EXPECT_EQ(half.at(x, 0), want);
    }
    // Enlarging with HALFTONE interpolates linearly between neighbours (edges held).
    Canvas two(2, 1);
    two.at(0, 0) = 0x00000000;
    two.at(1, 0) = 0xC8C8C8C8;  // 200 in every byte
    Canvas four(4, 1);
    SetStretchBltMode(four.dc(), HALFTONE);
    StretchBlt(four.dc(), 0, 0, 4, 1, two.dc(), 0, 0, 2, 1, SRCCOPY);
    // The centres of the four new pixels fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The
    // outer two are held at the edge values 0 and 200, the inner two give a quarter and three
    // quarters of 200.
    const unsigned expectByte[4] = {0, 50, 150, 200};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(four.at(x, 0), expectByte[x] * 0x01010101u) << x;
    // Huge requested sizes never write outside the destination.
    Canvas tiny(3, 3, 7);
    StretchBlt(tiny.dc(), -100000, -100000, 300000, 300000, src.dc(), 0, 0, 4, 2, SRCCOPY);
    // The canvas lies about a third of the way into the huge rectangle, over source pixel (1,0).
    // Its value 0x20202020 differs from the fill, so all nine pixels must change.
    EXPECT_EQ(tiny.CountNot(7), 9);
}

// A 24-bit source (a decoded photo) stretches to the same pixels as its 32-bit copy with alpha 0:
// enlarged, shrunk, mirrored on either axis, and partly outside the destination.
TEST(Blit, StretchFrom24BitSourceMatchesItsThirtyTwoBitCopy) {
    constexpr int kW = 7, kH = 5;
    void* bits = nullptr;
    HBITMAP photo = gditest::DibSection(kW, kH, 24, &bits);
    ASSERT_NE(photo, nullptr);
    HDC photoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldPhoto = SelectObject(photoDc, photo);
    Canvas copy(kW, kH);
    // DIB rows are padded to a multiple of four bytes: seven pixels take 21 bytes, so a row
    // occupies 24.
    const int stride = (kW * 3 + 3) / 4 * 4;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t rgb = (0x3A5F17u * static_cast<std::uint32_t>(x * kH + y + 1)) & 0xFFFFFFu;
            auto* p = static_cast<std::uint8_t*>(bits) + y * stride + x * 3;
            // A 24-bit DIB stores blue, green and red in that order, which is the low byte of the
            // value first.
            p[0] = static_cast<std::uint8_t>(rgb);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb >> 16);
            // The top byte stays 0 because the photo has no alpha of its own; any other value
            // would make the two results differ.
            copy.at(x, y) = rgb;
        }
    struct Case {
        const char* name;
        int dx, dy, dw, dh, sx, sy, sw, sh;
    };
    // A mirrored case starts at the last column or row and carries a negative size, as in the
    // mirroring check of the stretch modes.
    const Case cases[] = {
        {"enlarged", 0, 0, 15, 11, 0, 0, kW, kH},
        {"shrunk", 1, 1, 4, 3, 0, 0, kW, kH},
        {"part of the source", 2, 0, 9, 8, 1, 1, 4, 3},
        {"mirrored across", 0, 0, 12, 9, kW - 1, 0, -kW, kH},
        {"mirrored upside down", 0, 0, 12, 9, 0, kH - 1, kW, -kH},
        {"partly outside", -5, -3, 20, 14, 0, 0, kW, kH},
    };
    for (const Case& c : cases) {
        Canvas fromPhoto(16, 12, 0x55AA55AA), fromCopy(16, 12, 0x55AA55AA);
        SetStretchBltMode(fromPhoto.dc(), COLORONCOLOR);
        SetStretchBltMode(fromCopy.dc(), COLORONCOLOR);
        StretchBlt(fromPhoto.dc(), c.dx, c.dy, c.dw, c.dh, photoDc, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
        StretchBlt(fromCopy.dc(), c.dx, c.dy, c.dw, c.dh, copy.dc(), c.sx, c.sy, c.sw, c.sh, SRCCOPY);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(fromPhoto.at(x, y), fromCopy.at(x, y)) << c.name << " at " << x << "," << y;
        // Two canvases that were both left alone would also be equal, so something must have been
        // drawn.
        EXPECT_GT(fromPhoto.CountNot(0x55AA55AA), 0) << c.name;
    }
    SelectObject(photoDc, oldPhoto);
    DeleteDC(photoDc);
    DeleteObject(photo);
}

namespace {

// Reference: pixman OVER of a premultiplied a8r8g8b8 source with a constant solid mask.
void PixmanOver(std::vector<std::uint32_t>& dst, std::vector<std::uint32_t>& src, int w, int h,
                std::uint8_t ca) {
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), w * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.data(), w * 4);
    // Multiplying by 257 widens 8 bits to 16 without loss at the ends: 255 becomes 65535 and 128
    // becomes 0x8080.
    pixman_color_t mc{0, 0, 0, static_cast<std::uint16_t>(ca * 257)};
    // Full constant alpha needs no mask, and a null mask means exactly that to pixman.
    pixman_image_t* mask = ca == 255 ? nullptr : pixman_image_create_solid_fill(&mc);
    pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, w, h);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(s);
    // Releasing the images leaves the result in dst, because pixman worked directly in the
    // caller's vectors.
    pixman_image_unref(d);
}

}  // namespace

TEST(Blit, AlphaBlendAgreesWithPixmanOnRandomPremultipliedPixels) {
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(77);
    const int w = 37, h = 11;
    for (int ca : {255, 128, 1, 0, 200}) {
        Canvas src(w, h), dst(w, h);
        std::vector<std::uint32_t> s(w * h), d(w * h);
        for (int i = 0; i < w * h; ++i) {
            std::uint32_t a = rng() & 255;
            // Makes sure that fully opaque and fully transparent pixels occur. Where both
            // conditions hold, as at index 0, the transparent one is applied last and wins.
            if (i % 7 == 0) a = 255;
            if (i % 11 == 0) a = 0;
            // A premultiplied colour byte may not exceed its alpha, hence the range 0 to a. With
            // alpha 0 the colour is 0 as well.
            auto ch = [&] { return static_cast<std::uint32_t>(a ? rng() % (a + 1) : 0); };
            s[i] = (a << 24) | (ch() << 16) | (ch() << 8) | ch();
            d[i] = rng();
            src.data()[i] = s[i];
            dst.data()[i] = d[i];
        }
        // This turns d from the starting destination into the expected result, so it must come
        // after d has been copied to the canvas.
        PixmanOver(d, s, w, h, static_cast<std::uint8_t>(ca));
        BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(ca), AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, w, h, src.dc(), 0, 0, w, h, bf));
        int diff = 0;
        // Differences are counted rather than reported singly, which leaves one message for each
        // constant alpha.
        for (int i = 0; i < w * h; ++i) diff += dst.data()[i] != d[i];
        EXPECT_EQ(diff, 0) << "constant alpha " << ca;
    }
}

TEST(Blit, AlphaBlendClipsToBothSurfacesLikePixman) {
    // Random placements partly outside the source, the destination and the clip; pixman composites
    // the part that lies inside all of them, and nothing else may change.
    std::mt19937 rng(4242);
    const int sw = 23, sh = 17, dw = 31, dh = 19;
    // Both ends are included, so coord(-3, 3) can give seven different values.
    auto coord = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    for (int round = 0; round < 200; ++round) {
        Canvas src(sw, sh), dst(dw, dh);
        std::vector<std::uint32_t> s(sw * sh), d(dw * dh);
        for (auto& v : s) {
            std::uint32_t a = rng() % 4 == 0 ? 255 : rng() & 255;
            auto ch = [&] { return static_cast<std::uint32_t>(rng() % (a + 1)); };
            v = (a << 24) | (ch() << 16) | (ch() << 8) | ch();
        }
        for (auto& v : d) v = rng();
        std::copy(s.begin(), s.end(), src.data());
        std::copy(d.begin(), d.end(), dst.data());
        // Positions run from left of and above the destination to its far edge, where a start at
        // dw or dh draws nothing, so rounds without any visible result can occur too.
        const int x = coord(-8, dw), y = coord(-8, dh), w = coord(1, 30), h = coord(1, 20);
        const int xs = coord(-6, sw), ys = coord(-6, sh);
        // Left and top come from the lower half and right and bottom from the upper, so the clip
        // cannot be inside out, though it may be empty.
        const RECT clip{coord(-2, dw / 2), coord(-2, dh / 2), coord(dw / 2, dw + 2), coord(dh / 2, dh + 2)};
        const POINT org{coord(-3, 3), coord(-3, 3)};  // window origin of the destination DC
        const auto ca = static_cast<std::uint8_t>(round % 3 == 0 ? 255 : rng() & 255);
        SetWindowOrgEx(dst.dc(), org.x, org.y, nullptr);
        // Adding the window origin to the clip and to the destination cancels it again, so x, y
        // and clip are plain device pixels in the model below.
        IntersectClipRect(dst.dc(), clip.left + org.x, clip.top + org.y, clip.right + org.x,
                          clip.bottom + org.y);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, ca, AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(dst.dc(), x + org.x, y + org.y, w, h, src.dc(), xs, ys, w, h, bf));
        // The area to composite, in destination pixels.
        int l = std::max({x, x + (0 - xs), 0, static_cast<int>(clip.left)});
        int t = std::max({y, y + (0 - ys), 0, static_cast<int>(clip.top)});
        int r = std::min({x + w, x + (sw - xs), dw, static_cast<int>(clip.right)});
        int b = std::min({y + h, y + (sh - ys), dh, static_cast<int>(clip.bottom)});
        std::vector<std::uint32_t> want = d;
        // When the limits leave no area, want stays a copy of the starting destination, so the
        // check then demands that nothing was written.
        if (l < r && t < b) {
            pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, s.data(), sw * 4);
            pixman_image_t* pd = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, want.data(), dw * 4);
            pixman_color_t mc{0, 0, 0, static_cast<std::uint16_t>(ca * 257)};
            pixman_image_t* mask = ca == 255 ? nullptr : pixman_image_create_solid_fill(&mc);
            // The cut at the left and top must be carried over to the source: with l = 2, x = -4
            // and xs = -6, the source column is 0.
            pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, l - x + xs, t - y + ys, 0, 0, l, t, r - l,
                                     b - t);
            if (mask) pixman_image_unref(mask);
            pixman_image_unref(ps);
            pixman_image_unref(pd);
        }
        for (int i = 0; i < dw * dh; ++i)
            ASSERT_EQ(dst.data()[i], want[i]) << "round " << round << " pixel " << i % dw << "," << i / dw;
        for (int i = 0; i < sw * sh; ++i) ASSERT_EQ(src.data()[i], s[i]);  // the source is only read
    }
}

TEST(Blit, AlphaBlendConstantAlphaMixesEveryByte) {
    Canvas src(2, 1, 0x80FF4000), dst(2, 1, 0x00000080);
    // Without AC_SRC_ALPHA the source's own alpha is not used as a weight; it is mixed by the
    // constant 64 like the colours.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 64, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 2, 1, bf));
    // Multiplies two bytes as fractions of 255, rounded to nearest, without a division. For 128
    // and 191 the product is 24448, and the result is 96.
    auto mul = [](unsigned a, unsigned b) {
        unsigned t = a * b + 0x80;
        return ((t >> 8) + t) >> 8;
    };
    // Traced byte by byte: alpha 0x80 becomes 0x20, red 0xFF becomes 0x40, green 0x40 becomes
    // 0x10, and the blue 0x80 of the destination keeps 0x60, so want is 0x20401060.
    std::uint32_t want = 0;
    for (int k = 0; k < 32; k += 8) {
        unsigned s = (0x80FF4000u >> k) & 255, d = (0x00000080u >> k) & 255;
        want |= (mul(s, 64) + mul(d, 255 - 64)) << k;
    }
    EXPECT_EQ(dst.at(0, 0), want);
    // Bad arguments fail; an out-of-range source is clipped, never read.
    BLENDFUNCTION bad{1, 0, 255, 0};
    // The operation 1 is not AC_SRC_OVER, and the next call has a negative width; both must be
    // refused.
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 2, 1, bad));
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, -2, 1, src.dc(), 0, 0, 2, 1, bf));
    // The two columns asked for begin at column 1 of a source two wide, so one of them does not
    // exist. The call still succeeds.
    EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 1, src.dc(), 1, 0, 2, 1, bf));
}

TEST(Blit, GradientFillRectanglesInterpolateFromEdgeToEdge) {
    Canvas c(11, 5, 0xFFFFFFFF);
    // A vertex holds a position and then red, green, blue and alpha in 16 bits. The canvas is one
    // column wider than the gradient, which leaves a column to test the right edge.
    TRIVERTEX v[2] = {{0, 0, 0x0000, 0x1000, 0xFF00, 0xFF00}, {10, 5, 0xA000, 0x1000, 0x0000, 0x0000}};
    GRADIENT_RECT gr{0, 1};
    ASSERT_TRUE(GradientFill(c.dc(), v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    for (int x = 0; x < 10; ++x) {
        // The interpolation runs in 16 bits and the low byte is dropped at the end. At x = 5 red
        // is 0x50, green stays 0x10, and blue and alpha are 0x7F, so the pixel is 0x7F50107F.
        auto ch = [&](int a, int b) { return static_cast<std::uint32_t>((a + (b - a) * x / 10) >> 8); };
        std::uint32_t want =
            (ch(0xFF00, 0) << 24) | (ch(0, 0xA000) << 16) | (ch(0x1000, 0x1000) << 8) | ch(0xFF00, 0);
        EXPECT_EQ(c.at(x, 2), want) << x;
    }
    EXPECT_EQ(c.at(10, 2), 0xFFFFFFFFu);  // right edge exclusive
    Canvas vc(3, 9);
    TRIVERTEX w[2] = {{0, 0, 0, 0, 0, 0}, {3, 8, 0x8000, 0x8000, 0x8000, 0}};
    ASSERT_TRUE(GradientFill(vc.dc(), w, 2, &gr, 1, GRADIENT_FILL_RECT_V));
    // Each row adds 0x1000 to the 16-bit value, so the byte rises by 0x10 from 0 in row 0 to 0x70
    // in row 7.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(vc.at(1, y) & 0xFF, static_cast<std::uint32_t>((0x8000 * y / 8) >> 8));
    // Indexes outside the vertex array are refused.
    GRADIENT_RECT badIdx{0, 5};
    // The array has two vertices, so index 5 must be refused before anything is read through it.
    EXPECT_FALSE(GradientFill(c.dc(), v, 2, &badIdx, 1, GRADIENT_FILL_RECT_H));
    // Reachable as an optional entry.
    HMODULE mod = LoadLibraryA("msimg32.dll");
    EXPECT_NE(GetProcAddress(mod, "GradientFill"), nullptr);
    EXPECT_NE(GetProcAddress(mod, "AlphaBlend"), nullptr);
    EXPECT_NE(GetProcAddress(mod, "TransparentBlt"), nullptr);
}

TEST(Blit, GradientTrianglesCoverTheRectangleWithoutGaps) {
    Canvas c(20, 20, 0x12345678);
    TRIVERTEX v[4] = {{0, 0, 0xFF00, 0, 0, 0xFF00},
                      {20, 0, 0, 0xFF00, 0, 0xFF00},
                      {20, 20, 0, 0, 0xFF00, 0xFF00},
                      {0, 20, 0xFF00, 0xFF00, 0, 0xFF00}};
    // The two triangles share the diagonal from vertex 0 to vertex 2, which is where a gap would
    // appear.
    GRADIENT_TRIANGLE t[2] = {{0, 1, 2}, {0, 2, 3}};
    ASSERT_TRUE(GradientFill(c.dc(), v, 4, t, 2, GRADIENT_FILL_TRIANGLE));
    // All 20 x 20 pixels must have changed; a pixel missed along the diagonal would still hold the
    // fill.
    EXPECT_EQ(c.CountNot(0x12345678), 400);
    EXPECT_GE((c.at(0, 0) >> 16) & 255, 0xF0u);  // red corner (pixel centre slightly inside)
    EXPECT_LE(c.at(0, 0) & 0xFF, 0x10u);
}

TEST(Blit, TransparentBltSkipsTheKeyColour) {
    Canvas src(3, 1), dst(6, 2, 0x55555555);
    src.at(0, 0) = Px(RGB(255, 0, 255));
    src.at(1, 0) = 0x00112233;
    src.at(2, 0) = 0xFFFF00FF;  // key colour with alpha: still the key (colour bits compared)
    // Doubling the width gives each source pixel two columns in both rows, so the middle one
    // covers columns 2 and 3 and the key colour leaves the others alone.
    ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 6, 2, src.dc(), 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.at(0, 0), 0x55555555u);
    EXPECT_EQ(dst.at(2, 1), 0x00112233u);
    EXPECT_EQ(dst.at(3, 0), 0x00112233u);
    EXPECT_EQ(dst.at(5, 1), 0x55555555u);
}

TEST(Blit, PatternAndHatchBrushesTileFromTheBrushOrigin) {
    HBITMAP pat = CreateBitmap(2, 2, 1, 32, nullptr);
    const std::uint32_t px[4] = {0x000000AA, 0x000000BB, 0x000000CC, 0x000000DD};
    SetBitmapBits(pat, sizeof px, px);
    HBRUSH b = CreatePatternBrush(pat);
    DeleteObject(pat);  // the brush keeps its own copy
    Canvas c(6, 6);
    // The origin must be set before the fill. With x shifted by one, the pixel at x = 0 takes the
    // second column of the pattern, 0xBB, and the one at x = 1 the first, 0xAA.
    SetBrushOrgEx(c.dc(), 1, 0, nullptr);
    RECT r{0, 0, 6, 6};
    FillRect(c.dc(), &r, b);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(c.at(x, y), px[(y % 2) * 2 + (x + 1) % 2]) << x << "," << y;
    DeleteObject(b);
    HBRUSH h = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    Canvas hc(16, 16, 0x11111111);
    // In transparent mode the gaps between the hatch lines keep what was there; in opaque mode
    // they would take the background colour.
    SetBkMode(hc.dc(), TRANSPARENT);
    RECT all{0, 0, 16, 16};
    FillRect(hc.dc(), &all, h);
    int red = 0, untouched = 0;
    for (int i = 0; i < 256; ++i) {
        red += hc.data()[i] == Px(RGB(255, 0, 0));
        untouched += hc.data()[i] == 0x11111111u;
    }
    // The canvas holds four cells, and in each a row and a column of eight share one pixel: 4 x (8
    // + 8 - 1) = 60.
    EXPECT_EQ(red, 60);  // one row and one column of each 8x8 cell
    // The sum shows that no pixel has a third value, so the gaps were really left alone.
    EXPECT_EQ(red + untouched, 256);
    DeleteObject(h);
}

namespace {

// Calls that draw on a bitmap renew its change stamp; calls that read it, measure it or draw from
// it keep it; a bitmap made later never has a stamp an earlier one had. A DC's surface stamp is its
// bitmap's.
TEST(BitmapChangeStamp, DrawingRenewsItReadingKeepsIt) {
    Canvas target(8, 6, 0xFF102030), other(8, 6, 0xFF405060);
    // A second DC on the same bitmap, through which the test draws nothing. It shows that the
    // stamp belongs to the bitmap and not to the DC used for drawing.
    HDC onTarget = CreateSurfaceDC(target.bitmap(), POINT{0, 0}, nullptr);
    struct Case {
        const char* name;
        // Tells whether the call must give the target bitmap a new stamp; calls that draw on other
        // count as not changing it.
        bool changes;
        std::function<void()> call;
    };
    const RECT all{0, 0, 8, 6};
    const Case cases[] = {
        {"BitBlt onto it", true, [&] { BitBlt(target.dc(), 1, 1, 3, 3, other.dc(), 0, 0, SRCCOPY); }},
        {"BitBlt from it", false, [&] { BitBlt(other.dc(), 1, 1, 3, 3, target.dc(), 0, 0, SRCCOPY); }},
        {"StretchBlt onto it", true,
         [&] { StretchBlt(target.dc(), 0, 0, 8, 6, other.dc(), 0, 0, 4, 3, SRCCOPY); }},
        {"StretchBlt from it", false,
         [&] { StretchBlt(other.dc(), 0, 0, 8, 6, target.dc(), 0, 0, 4, 3, SRCCOPY); }},
        {"FillRect", true,
         [&] { FillRect(target.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }},
        {"TextOut", true, [&] { TextOutA(target.dc(), 0, 0, "x", 1); }},
        {"SetPixel", true, [&] { SetPixel(target.dc(), 2, 2, RGB(1, 2, 3)); }},
        {"GetPixel", false, [&] { GetPixel(target.dc(), 2, 2); }},
        {"GetClipBox", false,
         [&] {
             RECT r;
             GetClipBox(target.dc(), &r);
         }},
        {"SetBitmapBits", true,
         [&] {
             // The 48 values are the 8 x 6 pixels of the target, four bytes each.
             std::vector<std::uint32_t> px(48, 0xFF000000);
             SetBitmapBits(target.bitmap(), 48 * 4, px.data());
         }},
        {"GetBitmapBits", false,
         [&] {
             std::vector<std::uint32_t> px(48);
             GetBitmapBits(target.bitmap(), 48 * 4, px.data());
         }},
        {"MarkBitmapChanged", true, [&] { MarkBitmapChanged(target.bitmap()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stamp is read afresh before each call, so a case does not depend on what the earlier
        // ones did. A live bitmap must not have stamp 0, which is the answer for a null bitmap and
        // for a deleted DC.
        const std::uint64_t before = GetBitmapChangeStamp(target.bitmap());
        ASSERT_NE(before, 0u);
        c.call();
        EXPECT_EQ(GetBitmapChangeStamp(target.bitmap()) != before, c.changes);
        EXPECT_EQ(GetDCSurfaceChangeStamp(target.dc()), GetBitmapChangeStamp(target.bitmap()));
        EXPECT_EQ(GetDCSurfaceChangeStamp(onTarget), GetBitmapChangeStamp(target.bitmap()));
    }
    DeleteDC(onTarget);
    EXPECT_EQ(GetDCSurfaceChangeStamp(onTarget), 0u);
    // Either bitmap may hold the newest stamp, so the larger one is the bound that a bitmap
    // created afterwards must exceed.
    const std::uint64_t last =
        std::max(GetBitmapChangeStamp(target.bitmap()), GetBitmapChangeStamp(other.bitmap()));
    Canvas later(2, 2);
    EXPECT_GT(GetBitmapChangeStamp(later.bitmap()), last);
    EXPECT_EQ(GetBitmapChangeStamp(nullptr), 0u);
}

}  // namespace
