// Lines, shapes, rectangle helpers, edges, frame controls and icons.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface_dc.h"
#include "platform/gdi/system_table.h"
#include "tests/platform/gdi/canvas.h"

using namespace win;
using gditest::Canvas;
using gditest::Px;

// Draws with the GDI calls on small in-memory canvases and compares the resulting pixels with
// values worked out by hand. A test fills a canvas with a known background, selects pens and
// brushes into its device context, draws, then reads single pixels, counts changed ones or takes
// the box around them. Rectangles are half-open: left and top belong to the shape, right and
// bottom do not. Objects a test creates go out of the context before they are deleted. System
// colours and metrics sit in a table shared across tests, so the test that changes them also
// resets them.
TEST(Draw, RectangleOutlineFillAndTheNullPenSize) {
    Canvas c(12, 12, 0x77777777);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ op = SelectObject(c.dc(), pen), ob = SelectObject(c.dc(), br);
    Rectangle(c.dc(), 2, 2, 8, 7);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The box 2,2 to 8,7 covers columns 2 to 7 and rows 2 to 6, so the outline sits on
            // column 7 and row 6, not on 8 and 7. The background outside is compared too, which
            // catches a stray pixel one step beyond the box.
            bool in = x >= 2 && x < 8 && y >= 2 && y < 7;
            bool edge = in && (x == 2 || x == 7 || y == 2 || y == 6);
            std::uint32_t want = !in ? 0x77777777u : edge ? Px(RGB(255, 0, 0)) : Px(RGB(0, 0, 255));
            ASSERT_EQ(c.at(x, y), want) << x << "," << y;
        }
    // With the null pen the filled area is one pixel narrower and lower.
    c.Fill(0);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 2, 2, 8, 7);
    // The ink covers columns 2 to 6 and rows 2 to 5: the column and row where a pen would have
    // drawn the right and bottom outline stay empty.
    EXPECT_EQ(c.InkBox(0), (RECT{2, 2, 7, 6}));
    // PS_INSIDEFRAME with a wide pen stays inside the box.
    c.Fill(0);
    HPEN wide = CreatePen(PS_INSIDEFRAME, 3, RGB(0, 255, 0));
    SelectObject(c.dc(), wide);
    Rectangle(c.dc(), 1, 1, 11, 11);
    // An ordinary 3-wide pen is centred on the outline and would spill one pixel outside. Here the
    // ink box equals the rectangle passed in.
    EXPECT_EQ(c.InkBox(0), (RECT{1, 1, 11, 11}));
    // The left frame takes columns 1, 2 and 3, so column 3 is still pen green and column 4 is the
    // first brush pixel.
    EXPECT_EQ(c.at(3, 5), Px(RGB(0, 255, 0)));
    EXPECT_EQ(c.at(4, 5), Px(RGB(0, 0, 255)));
    // Two other pens were selected after the first, but op still holds the canvas's own one.
    // Restoring it releases the wide pen, because GDI objects must not be deleted while selected
    // into a context.
    SelectObject(c.dc(), op);
    SelectObject(c.dc(), ob);
    DeleteObject(pen);
    DeleteObject(wide);
    DeleteObject(br);
}

TEST(Draw, LinesExcludeTheirEndPointAndXorTwiceRestores) {
    Canvas c(20, 20, 0x00123456);
    // XOR with white flips the colour bits of a pixel, so a second identical pass flips them back.
    // This works only if both passes visit exactly the same pixels the same number of times,
    // including corners and crossings.
    SetROP2(c.dc(), R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(c.dc(), pen);
    POINT pts[4] = {{1, 1}, {15, 4}, {3, 18}, {1, 1}};
    Polyline(c.dc(), pts, 4);
    int changed = c.CountNot(0x00123456);
    // The three sides step 14, 14 and 17 pixels along their longer axes, 45 in total. The loose
    // bound of 30 leaves room for pixels that two sides share and that XOR cancels.
    EXPECT_GT(changed, 30);
    Polyline(c.dc(), pts, 4);
    EXPECT_EQ(c.CountNot(0x00123456), 0);
    // Back to plain copying, so the white pen leaves white on the black fill whatever was there
    // before.
    SetROP2(c.dc(), R2_COPYPEN);
    // Horizontal, vertical and diagonal segments: exact pixel counts.
    struct Seg {
        POINT a, b;
        int count;
    };
    // A line has as many pixels as the larger of its two distances, since the end point is left
    // out: 5,15 to 5,3 gives 12, and the diagonal to 7,7 gives 7. A line from a point to itself
    // draws nothing.
    for (Seg s : {Seg{{2, 2}, {12, 2}, 10}, Seg{{5, 15}, {5, 3}, 12}, Seg{{0, 0}, {7, 7}, 7},
                  Seg{{3, 3}, {3, 3}, 0}}) {
        c.Fill(0);
        MoveToEx(c.dc(), s.a.x, s.a.y, nullptr);
        LineTo(c.dc(), s.b.x, s.b.y);
        EXPECT_EQ(c.CountNot(0), s.count);
        POINT cur;
        GetCurrentPositionEx(c.dc(), &cur);
        // The current position moves to the end point although that pixel is not drawn. Chained
        // LineTo calls can therefore continue from there without painting the joint twice, which
        // matters under XOR.
        EXPECT_EQ(cur, s.b);
    }
    SelectObject(c.dc(), old);
    DeleteObject(pen);
}

// A clip box cuts lines to the same pixels an unclipped line has inside it, in both directions, for
// straight and slanted lines alike (the part outside costs nothing).
TEST(Draw, ClippedLinesKeepTheirPixelsInsideTheClip) {
    struct Seg {
        POINT a, b;
    };
    // Horizontal and vertical lines run in both directions, two lines are slanted, and the last
    // starts and ends thousands of pixels outside the canvas.
    const Seg segs[] = {{{2, 5}, {60, 5}},  {{60, 6}, {2, 6}},   {{30, 1}, {30, 60}},    {{31, 60}, {31, 1}},
                        {{0, 0}, {63, 40}}, {{63, 63}, {1, 20}}, {{-5000, 9}, {9000, 9}}};
    for (const Seg& s : segs) {
        SCOPED_TRACE(std::to_string(s.a.x) + "," + std::to_string(s.a.y) + " " + std::to_string(s.b.x) + "," +
                     std::to_string(s.b.y));
        Canvas whole(64, 64, 0x00FFFFFF), clipped(64, 64, 0x00FFFFFF);
        for (Canvas* c : {&whole, &clipped}) {
            // Only the second canvas gets the clip, columns 20 to 40 and rows 3 to 32. The first
            // is the reference for the same line.
            if (c == &clipped) IntersectClipRect(c->dc(), 20, 3, 41, 33);
            MoveToEx(c->dc(), s.a.x, s.a.y, nullptr);
            LineTo(c->dc(), s.b.x, s.b.y);
        }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= 20 && x < 41 && y >= 3 && y < 33;
                // Comparing pixel by pixel shows a slanted line whose rounding was restarted at
                // the clip edge. The line from 0,0 to 63,40 enters at column 20 near row 12.7 and
                // must carry that fraction with it, or its steps would shift inside the clip.
                ASSERT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : 0x00FFFFFFu) << x << "," << y;
            }
    }
}

TEST(Draw, DashedPensAndOpaqueGaps) {
    Canvas c(40, 3, 0x00FFFFFF);
    HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), dot);
    SetBkMode(c.dc(), TRANSPARENT);
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 36, 1);
    int on = 0;
    for (int x = 0; x < 36; ++x) on += c.at(x, 1) == 0;
    // The line covers columns 0 to 35. With 3 on and 3 off that is six periods of six pixels, so
    // 18 are black; column 3 is the first gap.
    EXPECT_EQ(on, 18);
    EXPECT_EQ(c.at(0, 1), 0u);
    EXPECT_EQ(c.at(3, 1), 0x00FFFFFFu);
    // In opaque mode the gaps of a styled pen are painted in the background colour instead of
    // being skipped.
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(255, 0, 0));
    MoveToEx(c.dc(), 0, 1, nullptr);
    LineTo(c.dc(), 36, 1);
    EXPECT_EQ(c.at(3, 1), Px(RGB(255, 0, 0)));
    // A dotted rectangle: the dots run around the frame as one path (28 pixels, 3 on 3 off).
    Canvas r(12, 8, 0x00FFFFFF);
    HPEN red = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    SelectObject(r.dc(), red);
    // Without a brush the inside stays untouched, so the last count in this test sees only the
    // frame.
    SelectObject(r.dc(), GetStockObject(NULL_BRUSH));
    SetBkMode(r.dc(), TRANSPARENT);
    Rectangle(r.dc(), 1, 1, 11, 7);
    int dots = 0;
    for (int i = 0; i < 12 * 8; ++i) dots += r.data()[i] == Px(RGB(255, 0, 0));
    // The box is 10 by 6, so its frame has 2 * 10 + 2 * 6 - 4 = 28 pixels. Four full periods give
    // 12 dots and the remaining 4 pixels give 3 more, 15 in total. Restarting the pattern on each
    // side would give a different number.
    EXPECT_EQ(dots, 15);
    EXPECT_EQ(r.at(1, 1), Px(RGB(255, 0, 0)));
    EXPECT_EQ(r.at(4, 1), 0x00FFFFFFu);
    // The same count against the background shows that the red dots are the only changed pixels,
    // so the transparent gaps were left alone.
    EXPECT_EQ(r.CountNot(0x00FFFFFF), 15);
    // The pen that was here before was not saved, so a stock pen takes its place and frees the red
    // one for deletion.
    SelectObject(r.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(red);
    SelectObject(c.dc(), old);
    DeleteObject(dot);
}

TEST(Draw, EllipseIsSymmetricAndInsideItsBox) {
    Canvas c(30, 20, 0);
    HBRUSH b = CreateSolidBrush(RGB(0, 200, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ ob = SelectObject(c.dc(), b), op = SelectObject(c.dc(), pen);
    Ellipse(c.dc(), 3, 2, 27, 18);
    EXPECT_EQ(c.InkBox(0), (RECT{3, 2, 27, 18}));
    // The first and last columns are 3 and 26, the rows 2 and 17, so the mirror of x is 29 - x and
    // of y is 19 - y. One test thus checks the symmetry about both axes together.
    for (int y = 2; y < 18; ++y)
        for (int x = 3; x < 27; ++x) ASSERT_EQ(c.at(x, y) != 0, c.at(29 - x, 19 - y) != 0) << x << "," << y;
    EXPECT_EQ(c.at(15, 10), Px(RGB(0, 200, 0)));
    EXPECT_EQ(c.at(15, 2), Px(RGB(255, 0, 0)));  // outline
    EXPECT_EQ(c.at(3, 2), 0u);                   // the corner stays empty
    // A pie covers the quadrant asked for.
    c.Fill(0x00FFFFFF);
    Pie(c.dc(), 0, 0, 20, 20, 20, 10, 10, 0);  // from 3 o'clock counter-clockwise to 12 o'clock
    // The centre is 10,10, so 14,5 lies in the upper right quarter that the pie fills, and 5,14 in
    // the opposite one.
    EXPECT_EQ(c.at(14, 5), Px(RGB(0, 200, 0)));
    EXPECT_EQ(c.at(5, 14), 0x00FFFFFFu);
    SelectObject(c.dc(), ob);
    SelectObject(c.dc(), op);
    DeleteObject(b);
    DeleteObject(pen);
}

TEST(Draw, FrameInvertAndFocusRectangles) {
    Canvas c(10, 10, 0x00000000);
    RECT r{1, 1, 9, 6};
    FrameRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The rectangle is 8 wide and 5 high: two full rows of 8, and two sides of 3 once the corners
    // are counted with the rows.
    EXPECT_EQ(c.CountNot(0), 2 * 8 + 2 * 3);
    EXPECT_EQ(c.at(4, 3), 0u);
    c.Fill(0xFF0000FF);
    InvertRect(c.dc(), &r);
    EXPECT_EQ(c.at(4, 3), 0x00FFFF00u);  // colour inverted, alpha 0
    // This pixel lies outside the rectangle and keeps its alpha as well as its colour.
    EXPECT_EQ(c.at(0, 0), 0xFF0000FFu);
    c.Fill(0x00336699);
    DrawFocusRect(c.dc(), &r);
    EXPECT_NE(c.at(1, 1), 0x00336699u);
    EXPECT_EQ(c.at(2, 1), 0x00336699u);  // dotted
    DrawFocusRect(c.dc(), &r);           // drawing it twice removes it
    EXPECT_EQ(c.CountNot(0x00336699), 0);
    // FillRect accepts a system colour index + 1 as the brush.
    FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(c.at(4, 3), Px(GetSysColor(COLOR_BTNFACE)));
}

TEST(Draw, EdgesUseTheClassicColours) {
    Canvas c(10, 10, 0xFFFFFFFF);
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(DrawEdge(c.dc(), &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
    // A raised edge is two rings thick, so BF_ADJUST moves each side in by 2 and hands back the
    // space left for content.
    EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
    // Column 0 and column 9 are the outer ring, columns 1 and 8 the inner one. Light colours are
    // on the left and dark ones on the right, which makes the edge look raised.
    EXPECT_EQ(c.at(0, 5), Px(GetSysColor(COLOR_3DLIGHT)));
    EXPECT_EQ(c.at(9, 5), Px(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(c.at(1, 5), Px(GetSysColor(COLOR_3DHILIGHT)));
    EXPECT_EQ(c.at(8, 5), Px(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(c.at(5, 5), Px(GetSysColor(COLOR_3DFACE)));
    EXPECT_EQ(c.at(0, 9), Px(GetSysColor(COLOR_3DDKSHADOW)));  // bottom-left corner belongs to the dark side
    RECT s{0, 0, 10, 10};
    // Drawn over the raised edge without clearing it. Only the top and left of one ring are asked
    // for, so column 9 must still show the dark shadow from before.
    DrawEdge(c.dc(), &s, BDR_SUNKENOUTER, BF_TOPLEFT);
    EXPECT_EQ(c.at(5, 0), Px(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(c.at(9, 5), Px(GetSysColor(COLOR_3DDKSHADOW)));  // right side untouched
}

TEST(Draw, FrameControlsDrawMarksOnlyWhenChecked) {
    // Two canvases get the same box in the two states, so any difference between them comes from
    // the check mark alone.
    Canvas a(13, 13, 0), b(13, 13, 0);
    RECT r{0, 0, 13, 13};
    DrawFrameControl(a.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK);
    DrawFrameControl(b.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(a.at(6, 6), Px(GetSysColor(COLOR_WINDOW)));
    int mark = 0;
    // A pixel counts only if it has the text colour and differs from the plain box. Frame pixels
    // that happen to share that colour are thus not taken for the mark.
    for (int i = 0; i < 169; ++i)
        mark += b.data()[i] == Px(GetSysColor(COLOR_BTNTEXT)) && a.data()[i] != b.data()[i];
    EXPECT_GT(mark, 5);
    Canvas push(20, 10, 0);
    RECT pr{0, 0, 20, 10};
    DrawFrameControl(push.dc(), &pr, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    // The push button's edge is 2 pixels thick, and DFCS_ADJUSTRECT shrinks the caller's rectangle
    // to the face inside it.
    EXPECT_EQ(pr, (RECT{2, 2, 18, 8}));
    Canvas cap(16, 14, 0);
    RECT cr{0, 0, 16, 14};
    DrawFrameControl(cap.dc(), &cr, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    int glyph = 0;
    // The loop stays 3 pixels away from the sides of the 16 by 14 button, so dark edge pixels
    // cannot pass for the cross.
    for (int y = 3; y < 11; ++y)
        for (int x = 3; x < 13; ++x) glyph += cap.at(x, y) == Px(GetSysColor(COLOR_BTNTEXT));
    EXPECT_GT(glyph, 6);
    EXPECT_FALSE(DrawFrameControl(cap.dc(), &cr, 99, 0));
}

TEST(Draw, IconsWithMaskAndWithAlpha) {
    // 4x4 icon: mask keeps the left half of the destination, colour paints the right half.
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    // Rows of a monochrome bitmap are padded to 16 bits, so four rows need 8 bytes. 0xC0 sets the
    // two leftmost pixels, and a set mask bit keeps the destination.
    const std::uint8_t mbits[8] = {0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0};
    SetBitmapBits(mask, 8, mbits);
    HBITMAP color = CreateCompatibleBitmap(nullptr, 4, 4);
    std::uint32_t cbits[16];
    // The alpha byte is 0 throughout, yet the right half must be painted: without any alpha in the
    // image, the mask decides.
    for (int i = 0; i < 16; ++i) cbits[i] = (i % 4) < 2 ? 0 : 0x000000FF;
    SetBitmapBits(color, sizeof cbits, cbits);
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    // The icon has its own copies of both bitmaps, so the sources can go before it is drawn.
    DeleteObject(mask);
    DeleteObject(color);
    Canvas c(8, 8, 0x00404040);
    // With width and height 0 and no DI_DEFAULTSIZE the image keeps its own size. The 4 by 4 icon
    // covers 2,2 to 5,5, so 5,5 shows its last, blue pixel and 1,1 is outside.
    ASSERT_TRUE(DrawIconEx(c.dc(), 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(c.at(2, 2) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(c.at(5, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(c.at(1, 1), 0x00404040u);
    ICONINFO back{};
    // GetIconInfo makes new bitmaps that belong to the caller, who has to delete them; the icon
    // keeps its own.
    ASSERT_TRUE(GetIconInfo(icon, &back));
    BITMAP bm{};
    GetObject(back.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    DeleteObject(back.hbmColor);
    DeleteObject(back.hbmMask);
    // The copy must not depend on the original: it still draws after the original is destroyed,
    // while the old handle is refused both by a second DestroyIcon and by DrawIconEx.
    HICON copy = CopyIcon(icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIconEx(c.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_TRUE(DrawIconEx(c.dc(), 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
    DestroyIcon(copy);

    // A 32-bit colour bitmap with alpha is blended (straight alpha).
    HBITMAP am = CreateBitmap(1, 1, 1, 1, nullptr);
    HBITMAP ac = CreateCompatibleBitmap(nullptr, 1, 1);
    std::uint32_t half = 0x80FF0000;  // half-transparent red
    SetBitmapBits(ac, 4, &half);
    ICONINFO ai{TRUE, 0, 0, am, ac};
    HICON alpha = CreateIconIndirect(&ai);
    Canvas d(1, 1, 0x00000000);
    DrawIconEx(d.dc(), 0, 0, alpha, 1, 1, 0, nullptr, DI_NORMAL);
    // Straight alpha scales the colour while blending: 255 * 128 / 255 gives 128 over black, with
    // one step allowed for rounding. Taken as premultiplied, the red would stay at 255.
    EXPECT_NEAR(static_cast<int>((d.at(0, 0) >> 16) & 255), 128, 1);
    EXPECT_EQ(d.at(0, 0) & 0xFFFF, 0u);
    DestroyIcon(alpha);
    DeleteObject(am);
    DeleteObject(ac);
}

TEST(System, TableValuesAndInjection) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    // An index outside the table gives 0 rather than reading past its end, and so does a negative
    // metric.
    EXPECT_EQ(GetSysColor(999), 0u);
    EXPECT_EQ(GetSystemMetrics(-4), 0);
    // The brush is fetched before the colour changes, so the fill below shows that it looks the
    // colour up when used instead of keeping the old one.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    SetSysColorValue(COLOR_BTNFACE, RGB(1, 2, 3));
    Canvas c(2, 2);
    RECT r{0, 0, 2, 2};
    FillRect(c.dc(), &r, face);  // the system brush follows the table
    EXPECT_EQ(c.at(0, 0), Px(RGB(1, 2, 3)));
    SetSystemMetricValue(SM_CXVSCROLL, 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
    // Changed values would otherwise reach other tests in this process that expect the defaults.
    ResetSystemTable();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));

    SetScreenSize(1024, 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 768);
    RECT work{0, 0, 1024, 728};
    ASSERT_TRUE(SystemParametersInfo(SPI_SETWORKAREA, 0, &work, 0));
    RECT got{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &got, 0));
    EXPECT_EQ(got, work);
    // The full-screen client height is the height of the work area less one caption: 728 - 19 =
    // 709, not 768 - 19.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 728 - 19);
    // The table is shared, so later tests should not inherit the 1024 by 768 screen.
    SetScreenSize(1920, 1080);

    NONCLIENTMETRICS nc{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof nc, &nc, 0));
    EXPECT_STREQ(nc.lfCaptionFont.lfFaceName, "Tahoma");
    EXPECT_EQ(nc.lfCaptionFont.lfWeight, FW_BOLD);
    EXPECT_EQ(nc.iScrollWidth, 16);
    NONCLIENTMETRICS bad{};
    // Eight bytes cannot hold the structure, so the call has to fail instead of writing more than
    // the caller says there is room for.
    bad.cbSize = 8;
    EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 0, &bad, 0));
    BOOL drag = FALSE;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &drag, 0));
    EXPECT_TRUE(drag);
}

TEST(Draw, ExtremeCoordinatesStayInsideTheClipAndTheBitmap) {
    // Both values fit an int, but their difference, 4294966000, does not. Any width, centre or
    // offset computed in 32 bits would wrap around.
    const int kBig = 2147483000, kNeg = -2147483000;
    Canvas c(40, 30, 0x00ABCDEF);
    Canvas src(8, 8, 0x11223344);
    HBRUSH b = CreateHatchBrush(HS_DIAGCROSS, RGB(1, 2, 3));
    HPEN wide = CreatePen(PS_SOLID, 7, RGB(4, 5, 6));
    HGDIOBJ ob = SelectObject(c.dc(), b), op = SelectObject(c.dc(), wide);
    HFONT font = CreateFont(-12, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ of = SelectObject(c.dc(), font);
    // The clip is smaller than the 40 by 30 bitmap, so drawing that escapes it still lands on
    // visible pixels and is noticed.
    IntersectClipRect(c.dc(), 5, 5, 35, 25);
    POINT far[3] = {{kNeg, kNeg}, {kBig, 3}, {10, kBig}};
    RECT huge{kNeg, kNeg, kBig, kBig};
    TRIVERTEX v[3] = {{kNeg, kNeg, 0, 0, 0, 0}, {kBig, 0, 0xFF00, 0, 0, 0}, {0, kBig, 0, 0xFF00, 0, 0}};
    GRADIENT_TRIANGLE tri{0, 1, 2};
    GRADIENT_RECT gr{0, 1};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 200, 0};
    // The calls run in order on one context and capture it by reference, so a mode set by one
    // entry is still in force for those after it.
    const std::function<void()> calls[] = {
        [&] { Rectangle(c.dc(), kNeg, kNeg, kBig, kBig); },
        [&] { Ellipse(c.dc(), kNeg, kNeg, kBig, kBig); },
        [&] { RoundRect(c.dc(), kNeg, kNeg, kBig, kBig, kBig, kNeg); },
        [&] { Pie(c.dc(), kNeg, kNeg, kBig, kBig, kBig, 0, 0, kNeg); },
        [&] { Arc(c.dc(), kNeg, kNeg, kBig, kBig, kBig, 0, 0, kNeg); },
        [&] { Polygon(c.dc(), far, 3); },
        [&] { Polyline(c.dc(), far, 3); },
        [&] { MoveToEx(c.dc(), kNeg, kNeg, nullptr), LineTo(c.dc(), kBig, kBig); },
        [&] { FillRect(c.dc(), &huge, b); },
        [&] { FrameRect(c.dc(), &huge, b); },
        [&] { InvertRect(c.dc(), &huge); },
        [&] { DrawFocusRect(c.dc(), &huge); },
        [&] {
            // DrawEdge takes a rectangle it may write to, and huge is shared with later entries,
            // hence the copy.
            RECT r = huge;
            DrawEdge(c.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
        },
        [&] {
            RECT r = huge;
            DrawFrameControl(c.dc(), &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
        },
        [&] {
            RECT r = huge;
            DrawFrameControl(c.dc(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        },
        [&] { PatBlt(c.dc(), kNeg, kNeg, kBig, kBig, PATINVERT); },
        [&] { BitBlt(c.dc(), kNeg, kNeg, -kBig, kBig, src.dc(), kBig, kNeg, SRCCOPY); },
        [&] { BitBlt(c.dc(), 3, 3, kBig, kBig, src.dc(), -2, -2, SRCINVERT); },
        [&] { StretchBlt(c.dc(), kNeg, kNeg, kBig, kBig, src.dc(), 0, 0, 8, 8, SRCCOPY); },
        [&] { StretchBlt(c.dc(), 0, 0, 40, 30, src.dc(), kNeg, kNeg, kBig, kBig, SRCCOPY); },
        [&] {
            // Averaging over the claimed source would mean some 4.6 * 10^18 pixels. Only the 8 by
            // 8 that exist may cost time, or the test would never finish.
            SetStretchBltMode(c.dc(), HALFTONE),
                StretchBlt(c.dc(), 0, 0, 3, 3, src.dc(), 0, 0, kBig, kBig, SRCCOPY);
        },
        [&] { AlphaBlend(c.dc(), kNeg, kNeg, kBig, kBig, src.dc(), 0, 0, kBig, kBig, bf); },
        [&] { TransparentBlt(c.dc(), 0, 0, kBig, kBig, src.dc(), kNeg, 0, kBig, 8, 0); },
        [&] { GradientFill(c.dc(), v, 3, &tri, 1, GRADIENT_FILL_TRIANGLE); },
        [&] { GradientFill(c.dc(), v, 3, &gr, 1, GRADIENT_FILL_RECT_H); },
        [&] { TextOut(c.dc(), kBig, kNeg, "Far away text", -1); },
        [&] {
            RECT r = huge;
            DrawText(c.dc(), "Some words to wrap", -1, &r, DT_WORDBREAK | DT_CENTER);
        },
        [&] { ExtTextOut(c.dc(), kNeg, kBig, ETO_OPAQUE, &huge, "x", 1, nullptr); },
        [&] {
            // Here the overflow comes from adding the origin: kBig + kBig is beyond an int. The
            // origin is put back at once so that the next entry starts from 0,0.
            SetViewportOrgEx(c.dc(), kBig, kNeg, nullptr), Rectangle(c.dc(), kNeg, 0, kBig, 20),
                SetViewportOrgEx(c.dc(), 0, 0, nullptr);
        },
        [&] { SetPixel(c.dc(), kBig, kBig, 0); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        // A fresh background for each entry ties the ink to that call alone, and the index in the
        // messages names it.
        c.Fill(0x00ABCDEF);
        calls[i]();
        RECT ink = c.InkBox(0x00ABCDEF);
        // An empty box is fine, since some calls, such as SetPixel far away, have nothing to draw
        // inside the clip.
        if (ink != RECT{}) {
            EXPECT_GE(ink.left, 5) << i;
            EXPECT_GE(ink.top, 5) << i;
            EXPECT_LE(ink.right, 35) << i;
            EXPECT_LE(ink.bottom, 25) << i;
        }
    }
    HRGN r = CreateEllipticRgn(kNeg, kNeg, kBig, kBig);
    EXPECT_NE(r, nullptr);
    // Moving the right side by kBig would give 4294966000, so the offset is reported as an error
    // instead of wrapping to a negative coordinate.
    EXPECT_EQ(OffsetRgn(r, kBig, kBig), ERROR);
    DeleteObject(r);
    SelectObject(c.dc(), of);
    SelectObject(c.dc(), ob);
    SelectObject(c.dc(), op);
    DeleteObject(font);
    DeleteObject(b);
    DeleteObject(wide);
}

TEST(Draw, RegionPaintingHonoursOrigins) {
    Canvas c(20, 20, 0);
    HRGN r = CreateRectRgn(2, 2, 10, 8);
    SetViewportOrgEx(c.dc(), 5, 5, nullptr);  // logical (2,2) is device (7,7)
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(FrameRgn(c.dc(), r, white, 2, 1));
    EXPECT_EQ(c.InkBox(0), (RECT{7, 7, 15, 13}));
    // The region is 8 by 6. Taking 2 from the left and right and 1 from the top and bottom leaves
    // a 4 by 4 hole, so 48 - 16 = 32 pixels are painted.
    EXPECT_EQ(c.CountNot(0), 8 * 6 - 4 * 4);  // a 2-wide left/right and 1-high top/bottom frame
    // The first pixel of the hole, at 7 + 2 and 7 + 1. Swapping the frame's width and height would
    // paint it.
    EXPECT_EQ(c.at(9, 8), 0u);
    c.Fill(0);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(c.dc(), blue);
    ASSERT_TRUE(PaintRgn(c.dc(), r));
    EXPECT_EQ(c.CountNot(0), 8 * 6);
    EXPECT_EQ(c.at(7, 7), Px(RGB(0, 0, 255)));
    ASSERT_TRUE(InvertRgn(c.dc(), r));
    EXPECT_EQ(c.at(7, 7), Px(RGB(255, 255, 0)));
    ASSERT_TRUE(FillRgn(c.dc(), r, white));
    EXPECT_EQ(c.at(14, 12), 0x00FFFFFFu);
    // The region ends at device column 14, so column 15 is already outside.
    EXPECT_EQ(c.at(15, 12), 0u);
    SelectObject(c.dc(), old);
    DeleteObject(blue);
    DeleteObject(r);
}

TEST(Draw, ArcsChordsRoundRectsAndPolyPolygons) {
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
        RECT ink;             // expected ink box
        // A negative x in filled means there is no interior to check, as with the arc, which draws
        // only a line.
        POINT filled, empty;  // a pixel of the brush colour, a pixel left alone
    };
    const Case cases[] = {
        {"arc",
         [](HDC dc) { Arc(dc, 0, 0, 20, 20, 20, 10, 0, 10); },
         {0, 0, 20, 10},
         {-1, -1},
         {10, 5}},  // upper half
        {"chord",
         [](HDC dc) { Chord(dc, 0, 0, 20, 20, 0, 10, 20, 10); },
         {0, 10, 20, 20},
         {10, 15},
         {10, 5}},  // lower half
        {"roundrect", [](HDC dc) { RoundRect(dc, 0, 0, 20, 12, 8, 8); }, {0, 0, 20, 12}, {10, 6}, {0, 0}},
        {"polypolygon",
         [](HDC dc) {
             // One array holds both squares and counts splits it into 4 and 4 points. The point
             // 10,5 lies between them and would be touched if the shapes were joined.
             POINT pts[8] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {11, 11}, {18, 11}, {18, 18}, {11, 18}};
             INT counts[2] = {4, 4};
             PolyPolygon(dc, pts, counts, 2);
         },
         {1, 1, 19, 19},
         {4, 4},
         {10, 5}},
    };
    for (const Case& k : cases) {
        Canvas c(24, 24, 0x00FFFFFF);
        HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
        HGDIOBJ old = SelectObject(c.dc(), b);
        k.draw(c.dc());
        // The polygon's outline passes through its corner points, so vertices at 18 give an ink
        // box ending at 19.
        EXPECT_EQ(c.InkBox(0x00FFFFFF), k.ink) << k.name;
        if (k.filled.x >= 0) {
            EXPECT_EQ(c.at(k.filled.x, k.filled.y), Px(RGB(0, 255, 0))) << k.name;
        }
        EXPECT_EQ(c.at(k.empty.x, k.empty.y), 0x00FFFFFFu) << k.name;
        SelectObject(c.dc(), old);
        DeleteObject(b);
    }
}

TEST(Draw, SystemCheckBoxBitmapHoldsFourByThreeCells) {
    HBITMAP b = LoadBitmapA(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(OBM_CHECKBOXES)));
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    GetObject(b, sizeof bm, &bm);
    // Four cells across and three down, 13 pixels each: 52 by 39.
    EXPECT_EQ(bm.bmWidth, 52);
    EXPECT_EQ(bm.bmHeight, 39);
    // The checked cell differs from the plain one; the plain cell matches DrawFrameControl.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    Canvas ref(13, 13);
    RECT r{0, 0, 13, 13};
    DrawFrameControl(ref.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK);
    int differ = 0, differChecked = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            // The first cell is compared with a freshly drawn plain box, and then with its
            // right-hand neighbour, 13 columns further on, which holds the checked state.
            differ += GetPixel(dc, x, y) != GetPixel(ref.dc(), x, y);
            differChecked += GetPixel(dc, x, y) != GetPixel(dc, 13 + x, y);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(differChecked, 3);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    // An unknown system bitmap number gives null and not some default picture.
    EXPECT_EQ(LoadBitmapA(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(1))), nullptr);
}
