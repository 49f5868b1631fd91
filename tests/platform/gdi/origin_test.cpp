// Window and viewport origins: every drawing, clipping and reading call must give exactly what the
// same call gives without origins at coordinates moved by hand. A call that forgets an origin, or
// applies one twice, shows up as a pixel difference.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/canvas.h"

using namespace win;
using gditest::Canvas;

namespace {

// Each step runs twice and the two canvases are compared pixel by pixel. Canvas a has its origins
// set and gets zero shifts, while canvas b has no origins and gets the shift added to its
// coordinates. Cases() supplies the steps, the Origins rows supply origins and clips, and
// FillSource paints an identical source for each side. Origins must be set before the clips,
// because a's clip rectangles are logical and are converted with the origins in force at that
// moment. Fresh canvases for every pairing keep DC state left by one step, such as a stretch or
// background mode, away from the next.
constexpr int kW = 64, kH = 48;

// A drawing step: dc, its shift (dx, dy) to add to every logical coordinate, a source DC and the
// shift for source coordinates.
using Step = std::function<void(HDC dc, int dx, int dy, HDC src, int sdx, int sdy)>;

// A step must add its shift to positions only, never to widths, heights or corner sizes. A
// position that misses its shift moves the drawing on canvas b alone and fails the comparison.
struct OriginCase {
    const char* name;
    Step step;
};

// Source pattern: every pixel distinct, alpha varying (premultiplied so AlphaBlend is meaningful).
void FillSource(Canvas& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // No colour channel may exceed alpha, as premultiplied pixels require. At (10, 0)
            // alpha is 370 & 255 = 114, red is 50 * 114 / 255 = 22, green is 57 and blue is 7.
            std::uint32_t a = static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF);
            std::uint32_t c = static_cast<std::uint32_t>((x * 5 + y * 3) & 0xFF) * a / 255;
            s.at(x, y) = (a << 24) | (c << 16) | ((a / 2) << 8) | (c / 3);
        }
}

std::vector<OriginCase> Cases() {
    auto brush = [](HDC dc, COLORREF c) { return SelectObject(dc, CreateSolidBrush(c)); };
    // SelectObject returns the object it displaces, so putting the old one back yields the brush
    // to delete. Deleting first would target a brush still selected in the DC.
    auto drop = [](HDC dc, HGDIOBJ old) { DeleteObject(SelectObject(dc, old)); };
    std::vector<OriginCase> v;
    v.push_back({"FillRect/FrameRect/InvertRect/DrawFocusRect", [](HDC dc, int dx, int dy, HDC, int, int) {
                     RECT r{4 + dx, 3 + dy, 30 + dx, 20 + dy};
                     HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
                     FillRect(dc, &r, b);
                     RECT f{20 + dx, 10 + dy, 50 + dx, 40 + dy};
                     FrameRect(dc, &f, b);
                     RECT i{8 + dx, 8 + dy, 40 + dx, 14 + dy};
                     // The inverted strip crosses both the filled rectangle and the frame, so a
                     // misplaced earlier call also changes what is inverted here.
                     InvertRect(dc, &i);
                     RECT fo{2 + dx, 30 + dy, 60 + dx, 46 + dy};
                     DrawFocusRect(dc, &fo);
                     DeleteObject(b);
                 }});
    // The helpers are captured by copy because the step runs after Cases() has returned and its
    // locals are gone.
    v.push_back({"shapes", [brush, drop](HDC dc, int dx, int dy, HDC, int, int) {
                     HGDIOBJ ob = brush(dc, RGB(90, 20, 160));
                     HGDIOBJ op = SelectObject(dc, CreatePen(PS_SOLID, 3, RGB(250, 250, 0)));
                     Rectangle(dc, 2 + dx, 2 + dy, 22 + dx, 16 + dy);
                     RoundRect(dc, 25 + dx, 2 + dy, 60 + dx, 20 + dy, 10, 8);
                     Ellipse(dc, 3 + dx, 20 + dy, 30 + dx, 45 + dy);
                     // The last four numbers are the points that fix the two radials. They are
                     // logical coordinates like the box and need the shift too; in RoundRect
                     // above, the trailing 10 and 8 are corner sizes and stay as they are.
                     Pie(dc, 30 + dx, 20 + dy, 62 + dx, 46 + dy, 62 + dx, 20 + dy, 30 + dx, 46 + dy);
                     Chord(dc, -10 + dx, -10 + dy, 20 + dx, 12 + dy, 0 + dx, 12 + dy, 20 + dx, 0 + dy);
                     DeleteObject(SelectObject(dc, op));
                     Arc(dc, 10 + dx, 10 + dy, 50 + dx, 40 + dy, 50 + dx, 25 + dy, 10 + dx, 25 + dy);
                     drop(dc, ob);
                 }});
    v.push_back(
        {"lines and polygons", [](HDC dc, int dx, int dy, HDC, int, int) {
             HGDIOBJ op = SelectObject(dc, CreatePen(PS_DOT, 1, RGB(255, 0, 0)));
             MoveToEx(dc, 1 + dx, 1 + dy, nullptr);
             LineTo(dc, 60 + dx, 40 + dy);
             LineTo(dc, 5 + dx, 45 + dy);
             POINT pl[] = {{3 + dx, 40 + dy}, {30 + dx, 2 + dy}, {63 + dx, 30 + dy}};
             Polyline(dc, pl, 3);
             DeleteObject(SelectObject(dc, op));
             // With XOR the result depends on the lines already drawn underneath, so the polygon's
             // position relative to them matters as well.
             SetROP2(dc, R2_XORPEN);
             POINT pg[] = {{10 + dx, 10 + dy}, {50 + dx, 5 + dy}, {40 + dx, 44 + dy}, {5 + dx, 30 + dy}};
             Polygon(dc, pg, 4);
             SetROP2(dc, R2_COPYPEN);
             POINT cp{};
             // Polyline and Polygon leave the current position alone, so it is still the end of
             // the last LineTo: (5, 45) on the DC with origins and (5 + dx, 45 + dy) on the other.
             // The values are therefore passed to SetPixel without a further shift.
             GetCurrentPositionEx(dc, &cp);
             SetPixel(dc, cp.x, cp.y, RGB(1, 2, 3));  // the current position is logical too
         }});
    v.push_back({"pixels", [](HDC dc, int dx, int dy, HDC, int, int) {
                     for (int i = 0; i < 40; ++i) {
                         COLORREF c = GetPixel(dc, i + dx, i / 2 + dy);
                         // GetPixel gives CLR_INVALID for a point outside the clip or the bitmap.
                         // The fixed colour keeps that outcome visible whenever the target pixel
                         // can still be drawn, so both sides must agree on which reads fail.
                         SetPixel(dc, i + 10 + dx, i / 3 + dy,
                                  c == CLR_INVALID ? RGB(9, 9, 9) : (c ^ 0x00FFFFFF));
                     }
                 }});
    v.push_back({"regions", [](HDC dc, int dx, int dy, HDC, int, int) {
                     // FillRgn, FrameRgn and InvertRgn take regions in logical coordinates, so the
                     // shift goes in when the regions are built.
                     HRGN r = CreateEllipticRgn(5 + dx, 5 + dy, 45 + dx, 40 + dy);
                     HRGN q = CreateRectRgn(30 + dx, 2 + dy, 60 + dx, 20 + dy);
                     HBRUSH b = CreateSolidBrush(RGB(200, 100, 50));
                     FillRgn(dc, r, b);
                     FrameRgn(dc, q, b, 2, 3);
                     InvertRgn(dc, q);
                     DeleteObject(b);
                     DeleteObject(r);
                     DeleteObject(q);
                 }});
    v.push_back({"edges and frame controls", [](HDC dc, int dx, int dy, HDC, int, int) {
                     RECT e{2 + dx, 2 + dy, 30 + dx, 20 + dy};
                     DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
                     RECT k{34 + dx, 2 + dy, 47 + dx, 15 + dy};
                     DrawFrameControl(dc, &k, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
                     RECT s{2 + dx, 24 + dy, 18 + dx, 40 + dy};
                     DrawFrameControl(dc, &s, DFC_SCROLL, DFCS_SCROLLDOWN);
                     RECT c{22 + dx, 24 + dy, 40 + dx, 40 + dy};
                     DrawFrameControl(dc, &c, DFC_CAPTION, DFCS_CAPTIONCLOSE);
                 }});
    v.push_back({"blits", [](HDC dc, int dx, int dy, HDC src, int sdx, int sdy) {
                     // Destination and source have separate shifts, because each DC has its own
                     // origins.
                     BitBlt(dc, 3 + dx, 4 + dy, 20, 15, src, 2 + sdx, 1 + sdy, SRCCOPY);
                     BitBlt(dc, 30 + dx, 4 + dy, 20, 15, src, 5 + sdx, 3 + sdy, SRCINVERT);
                     PatBlt(dc, 0 + dx, 30 + dy, 10, 10, DSTINVERT);
                     SetStretchBltMode(dc, COLORONCOLOR);
                     StretchBlt(dc, 10 + dx, 22 + dy, 25, 20, src, 1 + sdx, 2 + sdy, 12, 9, SRCCOPY);
                     SetStretchBltMode(dc, HALFTONE);
                     StretchBlt(dc, 40 + dx, 20 + dy, 20, 25, src, 0 + sdx, 0 + sdy, 30, 17, SRCCOPY);
                     // The negative width makes the copy run leftwards from x = 60. Only the
                     // starting corner moves with the origin; the extent of -15 does not.
                     StretchBlt(dc, 60 + dx, 30 + dy, -15, 10, src, 3 + sdx, 3 + sdy, 15, 10,
                                SRCCOPY);  // mirrored
                 }});
    v.push_back({"AlphaBlend and TransparentBlt", [](HDC dc, int dx, int dy, HDC src, int sdx, int sdy) {
                     // This blend multiplies the source's own alpha by a constant 200. The second
                     // one ignores the source alpha, uses 90 throughout and also stretches 15 x 12
                     // to 30 x 30.
                     BLENDFUNCTION per{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
                     AlphaBlend(dc, 2 + dx, 2 + dy, 24, 20, src, 3 + sdx, 2 + sdy, 24, 20, per);
                     BLENDFUNCTION cst{AC_SRC_OVER, 0, 90, 0};
                     AlphaBlend(dc, 30 + dx, 2 + dy, 30, 30, src, 0 + sdx, 0 + sdy, 15, 12, cst);
                     TransparentBlt(dc, 5 + dx, 25 + dy, 30, 20, src, 1 + sdx, 1 + sdy, 30, 20, RGB(0, 0, 0));
                 }});
    v.push_back({"MaskBlt", [](HDC dc, int dx, int dy, HDC src, int sdx, int sdy) {
                     // Rows of a CreateBitmap bitmap are padded to 16 bits, so each 8-pixel row
                     // takes two bytes and the second is filler. The first row, 0xF0, copies the
                     // source in its left four pixels and inverts the destination in its right
                     // four.
                     BYTE bits[8 * 2] = {0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0,
                                         0xFF, 0, 0x00, 0, 0x3C, 0, 0xC3, 0};
                     HBITMAP mask = CreateBitmap(8, 8, 1, 1, bits);
                     // The mask is a bare bitmap with no DC and so no origins; its offset stays
                     // (0, 0) on both sides.
                     MaskBlt(dc, 10 + dx, 10 + dy, 8, 8, src, 2 + sdx, 2 + sdy, mask, 0, 0,
                             MAKEROP4(SRCCOPY, DSTINVERT));
                     DeleteObject(mask);
                 }});
    v.push_back(
        {"gradients", [](HDC dc, int dx, int dy, HDC, int, int) {
             TRIVERTEX vx[3] = {{2 + dx, 2 + dy, 0xFF00, 0x1000, 0, 0x8000},
                                {40 + dx, 20 + dy, 0, 0xFF00, 0x8000, 0xFF00},
                                {10 + dx, 46 + dy, 0x2000, 0x2000, 0xFF00, 0}};
             GRADIENT_RECT gr{0, 1};
             // The rectangle uses vertices 0 and 1 as opposite corners, (2, 2) and (40, 20); the
             // triangle below uses all three.
             GradientFill(dc, vx, 2, &gr, 1, GRADIENT_FILL_RECT_H);
             TRIVERTEX vy[2] = {{30 + dx, 10 + dy, 0, 0, 0xFF00, 0}, {62 + dx, 40 + dy, 0xFF00, 0, 0, 0}};
             GradientFill(dc, vy, 2, &gr, 1, GRADIENT_FILL_RECT_V);
             GRADIENT_TRIANGLE tri{0, 1, 2};
             GradientFill(dc, vx, 3, &tri, 1, GRADIENT_FILL_TRIANGLE);
         }});
    v.push_back(
        {"text", [](HDC dc, int dx, int dy, HDC, int, int) {
             HFONT f = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
             // Escapement is in tenths of a degree, so 900 makes the text run straight up from its
             // starting point.
             HFONT r = CreateFont(-11, 0, 900, 900, FW_BOLD, 0, 0, 1, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
             HGDIOBJ old = SelectObject(dc, f);
             SetTextColor(dc, RGB(200, 0, 0));
             SetBkColor(dc, RGB(0, 0, 90));
             TextOut(dc, 1 + dx, 1 + dy, "Ab Щ", -1);
             RECT clip{30 + dx, 0 + dy, 50 + dx, 12 + dy};
             // The text starts at x = 28 but the clip begins at 30, so the left of the first
             // letter is cut off. A clip rectangle moved differently from the text would show.
             ExtTextOut(dc, 28 + dx, 2 + dy, ETO_OPAQUE | ETO_CLIPPED, &clip, "WWWW", 4, nullptr);
             SetBkMode(dc, TRANSPARENT);
             RECT dt{2 + dx, 14 + dy, 40 + dx, 46 + dy};
             DrawText(dc, "&Word wrapped text here", -1, &dt, DT_WORDBREAK | DT_CENTER);
             SelectObject(dc, r);
             TextOut(dc, 50 + dx, 46 + dy, "Up", -1);
             SetTextAlign(dc, TA_UPDATECP);
             // With TA_UPDATECP, TextOut ignores the coordinates it is given and starts at the
             // current position. The shift therefore goes into MoveToEx, and the (0, 0) below
             // needs none.
             MoveToEx(dc, 40 + dx, 20 + dy, nullptr);
             SelectObject(dc, f);
             TextOut(dc, 0, 0, "cp", 2);
             SetTextAlign(dc, TA_LEFT | TA_TOP);
             // Font f is still selected here, so the old font goes back before either font is
             // deleted.
             SelectObject(dc, old);
             DeleteObject(f);
             DeleteObject(r);
         }});
    v.push_back({"DIB blits to the device", [](HDC dc, int dx, int dy, HDC, int, int) {
                     std::uint32_t px[6 * 4];
                     // The multipliers keep every byte free of carries up to i = 23, which gives
                     // 0x174573A1. Each pixel therefore has its own value, and a wrong row or
                     // column shows.
                     for (int i = 0; i < 24; ++i)
                         px[i] = 0x01000000u * static_cast<std::uint32_t>(i) +
                                 0x030507u * static_cast<std::uint32_t>(i);
                     BITMAPINFO bi{};
                     bi.bmiHeader.biWidth = 6;
                     bi.bmiHeader.biHeight = 4;
                     bi.bmiHeader.biBitCount = 32;
                     // Only the destination is shifted: the source is plain memory, without a DC
                     // or origins.
                     SetDIBitsToDevice(dc, 3 + dx, 5 + dy, 6, 4, 0, 0, 0, 4, px, &bi, DIB_RGB_COLORS);
                     StretchDIBits(dc, 20 + dx, 20 + dy, 18, 12, 0, 0, 6, 4, px, &bi, DIB_RGB_COLORS,
                                   SRCCOPY);
                 }});
    return v;
}

// window and viewport apply to canvas a, and srcWindow to the source DC used with it. The other
// side gets the same movement through the step's shifts.
struct Origins {
    POINT window, viewport;
    RECT clip;     // logical IntersectClipRect (empty: none)
    RECT exclude;  // logical ExcludeClipRect (empty: none)
    POINT srcWindow;
};

}  // namespace

TEST(Origins, EveryCallHonoursWindowAndViewportOrigins) {
    // The rows cover a viewport origin alone, a window origin alone, then both with a clip, with
    // an excluded area and with the two together. In the last row the origins are equal and
    // cancel, so the shift is zero.
    const Origins kOrigins[] = {
        {{0, 0}, {7, -3}, {}, {}, {0, 0}},
        {{-5, 9}, {0, 0}, {}, {}, {2, -1}},
        {{11, 4}, {-6, 13}, {3, 2, 50, 40}, {}, {-3, 4}},
        {{-20, -20}, {-10, 5}, {}, {20, 10, 30, 35}, {0, 0}},
        {{3, 3}, {3, 3}, {-5, -5, 40, 30}, {10, 10, 20, 20}, {5, 5}},
    };
    for (const OriginCase& c : Cases()) {
        bool drew = false;
        for (const Origins& o : kOrigins) {
            // Device position is logical minus window origin plus viewport origin. In the third
            // row dx = -6 - 11 = -17 and dy = 13 - 4 = 9.
            const int dx = o.viewport.x - o.window.x, dy = o.viewport.y - o.window.y;
            Canvas src(40, 30), srcRef(40, 30);
            FillSource(src);
            FillSource(srcRef);
            SetWindowOrgEx(src.dc(), o.srcWindow.x, o.srcWindow.y, nullptr);
            Canvas a(kW, kH, 0x40506070), b(kW, kH, 0x40506070);
            // a: origins set, set partly by offsets so that both ways of moving them are exercised.
            SetWindowOrgEx(a.dc(), o.window.x / 2, o.window.y / 2, nullptr);
            // The offset adds whatever the halving left, so rounding does no harm: 11 is set as 5
            // and then moved by 6, and -5 as -2 and then by -3.
            OffsetWindowOrgEx(a.dc(), o.window.x - o.window.x / 2, o.window.y - o.window.y / 2, nullptr);
            SetViewportOrgEx(a.dc(), 1, 1, nullptr);
            OffsetViewportOrgEx(a.dc(), o.viewport.x - 1, o.viewport.y - 1, nullptr);
            // An all-zero rectangle means no clip here. Passing it on would leave an empty clip,
            // and neither side would draw.
            if (o.clip.right > o.clip.left) {
                IntersectClipRect(a.dc(), o.clip.left, o.clip.top, o.clip.right, o.clip.bottom);
                IntersectClipRect(b.dc(), o.clip.left + dx, o.clip.top + dy, o.clip.right + dx,
                                  o.clip.bottom + dy);
            }
            if (o.exclude.right > o.exclude.left) {
                ExcludeClipRect(a.dc(), o.exclude.left, o.exclude.top, o.exclude.right, o.exclude.bottom);
                ExcludeClipRect(b.dc(), o.exclude.left + dx, o.exclude.top + dy, o.exclude.right + dx,
                                o.exclude.bottom + dy);
            }
            RECT boxA{}, boxB{};
            EXPECT_EQ(GetClipBox(a.dc(), &boxA), GetClipBox(b.dc(), &boxB));
            // GetClipBox reports logical coordinates, so the two boxes differ by exactly the
            // shift. One edge per axis is compared.
            EXPECT_EQ(boxA.left + dx, boxB.left);
            EXPECT_EQ(boxA.bottom + dy, boxB.bottom);
            POINT probe{12, 15};
            // In the last row (12, 15) lies inside the excluded square from 10 to 20, so both
            // sides must call it invisible.
            EXPECT_EQ(PtVisible(a.dc(), probe.x, probe.y), PtVisible(b.dc(), probe.x + dx, probe.y + dy));
            c.step(a.dc(), 0, 0, src.dc(), 0, 0);
            // A logical source point p lies at p - srcWindow in the bitmap, hence the negative
            // shift. With srcWindow (2, -1), source point (2, 1) reads pixel (0, 2) on both sides.
            c.step(b.dc(), dx, dy, srcRef.dc(), -o.srcWindow.x, -o.srcWindow.y);
            int diff = 0;
            // The search stops after five differences, so a misplaced drawing does not report up
            // to 3072 pixels.
            for (int y = 0; y < kH && diff < 5; ++y)
                for (int x = 0; x < kW && diff < 5; ++x)
                    if (a.at(x, y) != b.at(x, y)) {
                        ++diff;
                        ADD_FAILURE()
                            << c.name << ": window (" << o.window.x << "," << o.window.y << ") viewport ("
                            << o.viewport.x << "," << o.viewport.y << ") pixel " << x << "," << y << std::hex
                            << " with origins " << a.at(x, y) << " moved by hand " << b.at(x, y);
                    }
            // Two untouched canvases compare equal, so a step must change something under at least
            // one row. The value must match the fill colour given to the canvases above.
            drew = drew || b.CountNot(0x40506070) > 0;
        }
        EXPECT_TRUE(drew) << c.name << " drew nothing";
    }
}
