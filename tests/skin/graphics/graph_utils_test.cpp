// Colour mixers, frame painters, bitmap tiling, button layout, font measuring and picture loading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/optional_entries.h"
#include "skin/core/colour_maths.h"
#include "skin/graphics/graph_utils.h"
#include "tests/skin/graphics/bitmap_test_support.h"

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;
using gfxtest::Rgb;

namespace {

// Checks drawing, layout, measuring and loading helpers against results worked out in the tests
// themselves. The painting tests fill a small 32-bit bitmap with this colour, call a helper on its
// canvas or device context, then compare every pixel with a value computed from its coordinates,
// so paint spilled outside the target shows up as well as a wrong pixel inside it. Two colour
// orders meet here: the helpers take TColor values, bitmap reads return pixel values, and Px
// converts the first to the second. The loading tests share a fixture that gives each its own
// temporary directory, and the startup test works on global function pointers, so it begins and
// ends with a shutdown.
constexpr std::uint32_t kBack = 0xFF102030;

// A TColor (red low) as the low 24 bits of a pixel value (red in bits 16..23).
std::uint32_t Px(fw::TColor c) {
    // Red and blue trade places, green stays and the top byte is dropped: 0x3080C0 becomes
    // 0xC08030. Results therefore compare with Rgb(...) values, not with raw pixels that still
    // carry their top byte.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// Index 0 is red, 1 green and 2 blue, following TColor order.
int ColourByte(fw::TColor c, int i) {
    return static_cast<int>((c >> (8 * i)) & 0xFF);
}

// A JPEG image compressed from a flat colour.
void FlatJpeg(fw::TJPEGImage& jpeg, int w, int h, fw::TColor color) {
    // The source bitmap is a temporary that is gone after this statement, so the image has to take
    // what it needs from it during Assign.
    jpeg.Assign(gfxtest::Flat24(w, h, color).get());
    jpeg.JPEGNeeded();
}

}  // namespace

// ---- Colour mixing ----

TEST(ColourMixing, AverageColorWeighsTheSecondColourMore) {
    struct Case {
        fw::TColor A, B;
    };
    const Case cases[] = {{0x000000, 0xFFFFFF},
                          {0xFFFFFF, 0x000000},
                          {0x01FF80, 0x7F0003},
                          {0xAB123456, 0xCD654321},
                          {0x00010203, 0x00FEFDFC}};
    // The weights 127 and 129 add up to 256 and the division truncates. For the bytes 0x80 and
    // 0x03 that is (128 * 127 + 3 * 129) / 256 = 16643 / 256 = 65. Only three bytes are built, so
    // the case with top bytes 0xAB and 0xCD also demands a result whose top byte is 0.
    for (const Case& c : cases) {
        fw::TColor expected = 0;
        for (int i = 0; i < 3; ++i)
            expected |= static_cast<fw::TColor>((ColourByte(c.A, i) * 127 + ColourByte(c.B, i) * 129) / 256)
                        << (8 * i);
        EXPECT_EQ(AverageColor(c.A, c.B), expected) << std::hex << c.A << " " << c.B;
        // The TsColor overload must agree with the TColor one after the round trip through FromC
        // and C.
        EXPECT_EQ(AverageColor(TsColor::FromC(c.A), TsColor::FromC(c.B)).C(), expected);
    }
    // Swapping the arguments changes the result, which pins down which one weighs more: 255 * 129
    // / 256 gives 128 (0x80), while 255 * 127 / 256 gives 126 (0x7E).
    EXPECT_EQ(AverageColor(fw::TColor{0x000000}, fw::TColor{0xFFFFFF}), 0x808080u);
    EXPECT_EQ(AverageColor(fw::TColor{0xFFFFFF}, fw::TColor{0x000000}), 0x7E7E7Eu);
}

// ChangeColor moves from the first colour toward the second by the factor (top byte 0); MixColors
// weighs the first colour by the factor and keeps its top byte. Both round half to even and clamp.
TEST(ColourMixing, ChangeAndMixRoundHalfToEvenAndClamp) {
    using Mixer = fw::TColor (*)(fw::TColor, fw::TColor, double);
    struct Case {
        const char* Name;
        Mixer Fn;
        fw::TColor A, B;
        double Factor;
        fw::TColor Expected;
    };
    // Factors outside 0 to 1 extrapolate before the clamp: with factor -2, ChangeColor takes byte
    // 100 toward 0 as 100 + (0 - 100) * -2 = 300, stored as 255. The 2.5 and 3.5 row separates the
    // rounding rules, since rounding halves up would give 3 instead of 2.
    const Case cases[] = {
        {"change: the first colour, top byte dropped", ChangeColor, 0x55123456, 0x00ABCDEF, 0.0, 0x00123456},
        {"change: the second", ChangeColor, 0x00123456, 0x77ABCDEF, 1.0, 0x00ABCDEF},
        {"change: 1.5 -> 2, 0.5 -> 0", ChangeColor, 0x000000, 0x030101, 0.5, 0x020000},
        {"change: 2.5 -> 2, 3.5 -> 4", ChangeColor, 0x000000, 0x050705, 0.5, 0x020402},
        {"change: 300, 600, 765 become 255", ChangeColor, 0x64C8FF, 0x000000, -2.0, 0xFFFFFF},
        {"change: -100 -> 0, 500 -> 255", ChangeColor, 0x640A00, 0x00FF00, 2.0, 0x00FF00},
        {"mix: 1.5 -> 2, 0.5 -> 0, first top byte", MixColors, 0x12030101, 0x34000000, 0.5, 0x12020000},
        {"mix: 63.75 -> 64", MixColors, 0x00FFFFFF, 0x00000000, 0.25, 0x00404040},
        {"mix: all of the first", MixColors, 0x80102030, 0x00405060, 1.0, 0x80102030},
        {"mix: all of the second", MixColors, 0x80102030, 0x00405060, 0.0, 0x80405060},
        {"mix: 510 -> 255, -255 -> 0", MixColors, 0x00FF0000, 0x0000FF00, 2.0, 0x00FF0000},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Fn(c.A, c.B, c.Factor), c.Expected) << c.Name;
}

// ---- Frames ----

TEST(Frames, DrawRectangleOnDCPaintsNestedFramesAndReturnsTheInside) {
    struct Case {
        win::RECT R;
        int Width;
    };
    // The cases cover a single frame, three nested ones, width 0 that must paint nothing, and a 2
    // x 2 rectangle that is all frame. In the last, only the top-left pixel is red, and the
    // returned inside is the empty rectangle 4, 4, 4, 4.
    const Case cases[] = {{{1, 1, 11, 9}, 1}, {{2, 1, 12, 10}, 3}, {{0, 0, 12, 10}, 0}, {{3, 3, 5, 5}, 1}};
    const fw::TColor tl = 0x0000FF;       // red
    const fw::TColor br = fw::clBtnFace;  // a system colour: resolved for the pen
    // A system colour holds an index instead of channel bytes, so it must be resolved before Px
    // can reorder it.
    const std::uint32_t brPx = Px(fw::ColorToRGB(br));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.R.left << "," << c.R.top << "," << c.R.right << "," << c.R.bottom
                                        << " w" << c.Width);
        auto b = Bitmap32(13, 11, kBack);
        win::HDC dc = b->Canvas()->Handle();
        // SaveDC returns the level of the state it saves, and restoring at once undoes the probe.
        // Getting the same level again after the call shows that the painter left no saved state
        // behind on the device context.
        const int level = win::SaveDC(dc);
        win::RestoreDC(dc, -1);
        // The rectangle and the width are changed by the call, so it works on copies and the case
        // keeps the values to compare with. Width 3 on 2, 1, 12, 10 must come back as 0 with the
        // rectangle 5, 4, 9, 7.
        win::RECT r = c.R;
        int width = c.Width;
        DrawRectangleOnDC(dc, r, tl, br, width);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(r.left, c.R.left + c.Width);
        EXPECT_EQ(r.top, c.R.top + c.Width);
        EXPECT_EQ(r.right, c.R.right - c.Width);
        EXPECT_EQ(r.bottom, c.R.bottom - c.Width);
        EXPECT_EQ(win::SaveDC(dc), level);
        win::RestoreDC(dc, -1);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x) {
                std::uint32_t expected = Rgb(kBack);
                // Frame k lies k pixels further in on all sides. Right and bottom are tested first
                // because they own the shared corners: the top-right and bottom-left pixels take
                // the second colour, not the first.
                for (int k = 0; k < c.Width; ++k) {
                    const int l = c.R.left + k, t = c.R.top + k, rr = c.R.right - 1 - k,
                              bb = c.R.bottom - 1 - k;
                    if (x < l || x > rr || y < t || y > bb) continue;
                    if (x == rr || y == bb)
                        expected = brPx;
                    else if (x == l || y == t)
                        expected = Px(tl);
                }
                ASSERT_EQ(Rgb(Get(b.get(), x, y)), expected) << x << "," << y;
            }
    }
}

TEST(Frames, FocusRectDotsEveryThirdPixelInsideTheRectangle) {
    const fw::TColor first = 0x0000FF, second = 0x00FF00;
    // Besides an ordinary rectangle, these cover the whole bitmap, a 2 x 2 square and a strip one
    // pixel wide, where the left and right edges are the same column.
    const win::RECT rects[] = {{1, 1, 12, 9}, {0, 0, 13, 11}, {2, 3, 4, 5}, {4, 4, 5, 9}};
    for (const win::RECT& r : rects) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        auto b = Bitmap32(13, 11, kBack);
        FocusRect(b->Canvas(), r, first, second);
        const int right = r.right - 1, bottom = r.bottom - 1;
        // The pattern repeats every three pixels from the edge's start: offset 0 is the second
        // colour, offset 1 a gap that keeps the background, offset 2 the first colour.
        auto dot = [&](int offset) -> std::uint32_t {
            return offset % 3 == 0 ? Px(second) : offset % 3 == 2 ? Px(first) : Rgb(kBack);
        };
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x) {
                std::uint32_t expected = Rgb(kBack);
                const bool inside = x >= r.left && x <= right && y >= r.top && y <= bottom;
                if (inside && (y == r.top || y == bottom)) expected = dot(x - r.left);
                // The columns go over the rows, but only where they have a dot, so a gap in a
                // column leaves the row's pixel. In the first rectangle the top-right corner is a
                // gap for the row (offset 10) and a dot for the column (offset 0), and ends up in
                // the second colour.
                if (inside && (x == r.left || x == right) && dot(y - r.top) != Rgb(kBack))
                    expected = dot(y - r.top);
                ASSERT_EQ(Rgb(Get(b.get(), x, y)), expected) << x << "," << y;
            }
    }
    auto b = Bitmap32(4, 4, kBack);
    FocusRect(b->Canvas(), win::RECT{2, 2, 2, 4}, first, second);  // empty: nothing
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(Get(b.get(), x, y), kBack);
}

// ---- Tiling ----

TEST(Tiling, BitmapTilesStartAtTheTopLeftAndAreCutAtTheEdges) {
    // Each tile pixel encodes its own position as row * 16 + column, so a shifted or swapped tile
    // gives a wrong value instead of a matching colour.
    auto tile = gfxtest::Positions(3, 2, 0xFF);
    // The last rectangle starts outside the bitmap, and the tiling must still count from its
    // corner: bitmap pixel 0, 0 is then row 1, column 2 of the tile, value 18. The first is not a
    // whole number of tiles either way, and the third is smaller than one tile.
    const win::RECT rects[] = {{1, 1, 9, 6}, {0, 0, 3, 2}, {2, 3, 4, 4}, {-2, -1, 12, 9}};
    for (const win::RECT& r : rects) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        auto b = Bitmap32(10, 7, kBack);
        TileBitmap(b->Canvas(), r, tile.get());
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                const std::uint32_t expected =
                    inside ? static_cast<std::uint32_t>(((y - r.top) % 2) * 16 + (x - r.left) % 3)
                           : Rgb(kBack);
                ASSERT_EQ(Rgb(Get(b.get(), x, y)), expected) << x << "," << y;
            }
    }
    auto b = Bitmap32(4, 4, kBack);
    // A bitmap without pixels and a null pointer are both accepted and leave the target as it was.
    fw::TBitmap empty;
    TileBitmap(b->Canvas(), win::RECT{0, 0, 4, 4}, &empty);
    TileBitmap(b->Canvas(), win::RECT{0, 0, 4, 4}, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(Get(b.get(), x, y), kBack);
}

TEST(Tiling, JpegTilesAreDrawnOnlyInsideTheRectangle) {
    fw::TJPEGImage jpeg;
    FlatJpeg(jpeg, 4, 3, 0x3080C0);
    fw::TJPEGImage tile;  // decoded from its data, as a loaded picture is
    tile.Assign(&jpeg);

    auto b = Bitmap32(13, 9, kBack);
    // The 9 x 7 area is not a multiple of the 4 x 3 tile, so the last column and row of tiles have
    // just one pixel inside it. The rest must be cut off, or the exact background check outside
    // fails.
    const win::RECT r{2, 1, 11, 8};
    win::HDC dc = b->Canvas()->Handle();
    const int level = win::SaveDC(dc);
    win::RestoreDC(dc, -1);
    TileBitmap(b->Canvas(), r, &tile);
    EXPECT_EQ(win::SaveDC(dc), level);
    win::RestoreDC(dc, -1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            const std::uint32_t p = Get(b.get(), x, y);
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                // JPEG compression is lossy, so the channels may differ slightly from 0x3080C0,
                // whose red is the low byte 0xC0.
                ASSERT_NEAR(static_cast<int>(gfxtest::Channel(p, 16)), 0xC0, 4) << x << "," << y;
                ASSERT_NEAR(static_cast<int>(gfxtest::Channel(p, 8)), 0x80, 4) << x << "," << y;
                ASSERT_NEAR(static_cast<int>(gfxtest::Channel(p, 0)), 0x30, 4) << x << "," << y;
            } else {
                ASSERT_EQ(p, kBack) << x << "," << y;
            }
        }
}

// ---- Button layout ----

TEST(ButtonLayout, PlacesGlyphAndCaptionForEveryLayout) {
    // A Margin or Spacing of -1 asks for an automatic value. GlyphPos and TextBounds are in the
    // same coordinates as Client, not relative to its corner.
    struct Case {
        const char* Name;
        win::RECT Client;
        win::POINT Glyph;
        win::SIZE Text;
        fw::TButtonLayout Layout;
        fw::TAlignment Alignment;
        int Margin, Spacing, BiDi;
        win::POINT GlyphPos;
        win::RECT TextBounds;
    };
    // The corner is not at the origin, so a result that forgets the client's offset fails. For
    // left/left the glyph is at 10 + 4 = 14 and 20 + (30 - 16) / 2 = 27, and the caption starts at
    // 14 + 16 + 3 = 33.
    const win::RECT wide{10, 20, 110, 50};  // 100 x 30
    // With the glyph above or below, the pair is centred both ways whatever the margin of 4 and
    // the alignment say. Glyph, gap and caption take 16 + 3 + 12 = 31 of 80 rows, leaving 24
    // before the glyph on top. With the glyph at the bottom the 24 is counted from the lower edge:
    // 80 - 24 - 16 = 40.
    const win::RECT tall{0, 0, 60, 80};
    // Both values automatic share the free width in three: (100 - 16 - 40) / 3 = 14, so the glyph
    // is at 14 and the caption at 14 + 16 + 14 = 44. With margin 4 and automatic spacing, the
    // caption is centred in what the glyph leaves: 4 + 16 + (80 - 40) / 2 = 40.
    const win::RECT plain{0, 0, 100, 30};
    const win::POINT g{16, 16};
    const win::SIZE t{40, 12};
    // Centring with a given margin rounds the half pixel down, (100 - 59) / 2 = 20, but with an
    // automatic margin it rounds up to 21. An empty caption drops the spacing, so its bounds
    // collapse right at the glyph's edge. The right-to-left row expects the same places as
    // right/left, and the long caption ends at 110 - 4 = 106, keeping the margin.
    const Case cases[] = {
        {"left/left", wide, g, t, fw::blGlyphLeft, fw::taLeftJustify, 4, 3, 0, {14, 27}, {33, 29, 73, 41}},
        {"left/right", wide, g, t, fw::blGlyphLeft, fw::taRightJustify, 4, 3, 0, {47, 27}, {66, 29, 106, 41}},
        {"left/centre", wide, g, t, fw::blGlyphLeft, fw::taCenter, 4, 3, 0, {30, 27}, {49, 29, 89, 41}},
        {"right/left", wide, g, t, fw::blGlyphRight, fw::taLeftJustify, 4, 3, 0, {57, 27}, {14, 29, 54, 41}},
        {"right/right",
         wide,
         g,
         t,
         fw::blGlyphRight,
         fw::taRightJustify,
         4,
         3,
         0,
         {90, 27},
         {47, 29, 87, 41}},
        {"right/centre", wide, g, t, fw::blGlyphRight, fw::taCenter, 4, 3, 0, {73, 27}, {30, 29, 70, 41}},
        {"top", tall, g, t, fw::blGlyphTop, fw::taCenter, 4, 3, 0, {22, 24}, {10, 43, 50, 55}},
        {"bottom", tall, g, t, fw::blGlyphBottom, fw::taLeftJustify, 4, 3, 0, {22, 40}, {10, 25, 50, 37}},
        {"auto margin and spacing",
         plain,
         g,
         t,
         fw::blGlyphLeft,
         fw::taLeftJustify,
         -1,
         -1,
         0,
         {14, 7},
         {44, 9, 84, 21}},
        {"auto margin, centred",
         plain,
         g,
         t,
         fw::blGlyphLeft,
         fw::taCenter,
         -1,
         3,
         0,
         {21, 7},
         {40, 9, 80, 21}},
        {"auto margin, left",
         plain,
         g,
         t,
         fw::blGlyphLeft,
         fw::taLeftJustify,
         -1,
         3,
         0,
         {2, 7},
         {21, 9, 61, 21}},
        {"auto spacing", plain, g, t, fw::blGlyphLeft, fw::taLeftJustify, 4, -1, 0, {4, 7}, {40, 9, 80, 21}},
        {"empty caption",
         plain,
         g,
         {0, 0},
         fw::blGlyphLeft,
         fw::taLeftJustify,
         4,
         3,
         0,
         {4, 7},
         {20, 15, 20, 15}},
        {"right to left",
         wide,
         g,
         t,
         fw::blGlyphLeft,
         fw::taLeftJustify,
         4,
         3,
         2,
         {57, 27},
         {14, 29, 54, 41}},
        {"caption cut at the client's edge",
         wide,
         g,
         {90, 12},
         fw::blGlyphLeft,
         fw::taLeftJustify,
         4,
         3,
         0,
         {14, 27},
         {33, 29, 106, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // No case expects -99, so an output that the call leaves unset is caught.
        win::POINT glyph{-99, -99};
        win::RECT text{-99, -99, -99, -99};
        CalcButtonLayout(c.Client, c.Glyph, c.Text, c.Layout, c.Alignment, c.Margin, c.Spacing, glyph, text,
                         c.BiDi);
        EXPECT_EQ(glyph.x, c.GlyphPos.x);
        EXPECT_EQ(glyph.y, c.GlyphPos.y);
        EXPECT_EQ(text.left, c.TextBounds.left);
        EXPECT_EQ(text.top, c.TextBounds.top);
        EXPECT_EQ(text.right, c.TextBounds.right);
        EXPECT_EQ(text.bottom, c.TextBounds.bottom);
    }
}

// ---- Font measuring ----

TEST(FontMeasuring, HeightAndExtentComeFromTheFont) {
    fw::TFont small, large;
    small.SetHeight(-11);
    large.SetHeight(-24);
    const int hs = GetFontHeight(small.Handle()), hl = GetFontHeight(large.Handle());
    EXPECT_GT(hs, 6);
    EXPECT_GT(hl, hs);
    const win::SIZE one = GetStringSize(small.Handle(), "Wg"), two = GetStringSize(small.Handle(), "WgWg");
    EXPECT_GT(one.cx, 0);
    // Doubling the string must double its width exactly, with nothing added between or around the
    // characters.
    EXPECT_EQ(two.cx, 2 * one.cx);
    // The font height is the height of a measured string plus 6.
    EXPECT_EQ(one.cy + 6, hs);
    EXPECT_EQ(GetStringSize(small.Handle(), "").cx, 0);
}

// ---- Loading ----

class LoadJpegOrBmpTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        dir_ = std::filesystem::temp_directory_path() /
               ("qorvel_loadjpg_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    // A 24-bit bitmap file of 3 x 2 pixels in distinct colours.
    std::string WriteBmp(const std::string& name) const {
        // A row of three 24-bit pixels is 9 bytes, which the BMP format pads to 12, so a reader
        // that ignores the padding gets the second row wrong.
        fw::TBitmap b;
        b.SetPixelFormat(fw::pf24bit);
        b.SetSize(3, 2);
        b.Canvas()->SetPixel(0, 0, 0x0000FF);
        b.Canvas()->SetPixel(1, 0, 0x00FF00);
        b.Canvas()->SetPixel(2, 0, 0xFF0000);
        b.Canvas()->SetPixel(0, 1, 0x102030);
        b.Canvas()->SetPixel(1, 1, 0xFFFFFF);
        b.Canvas()->SetPixel(2, 1, 0x000000);
        const std::string f = File(name);
        b.SaveToFile(f);
        return f;
    }

    std::filesystem::path dir_;
};

TEST_F(LoadJpegOrBmpTest, BitmapFilesBecome32BitAndGreyOnRequest) {
    const std::string f = WriteBmp("pic.bmp");
    fw::TPicture colour, grey;
    LoadJpegOrBmp(&colour, f, false);
    LoadJpegOrBmp(&grey, f, true);
    ASSERT_NE(dynamic_cast<fw::TBitmap*>(colour.Graphic()), nullptr);
    EXPECT_EQ(colour.Bitmap()->PixelFormat(), fw::pf32bit);
    EXPECT_EQ(grey.Bitmap()->PixelFormat(), fw::pf32bit);
    EXPECT_EQ(Rgb(Get(colour.Bitmap(), 0, 0)), 0xFF0000u);
    // Grey is the plain mean of the three channels, truncated, not a weighted brightness: pure red
    // gives 85 (0x55).
    EXPECT_EQ(Rgb(Get(grey.Bitmap(), 0, 0)), 0x555555u);  // 255 div 3
    EXPECT_EQ(Rgb(Get(grey.Bitmap(), 0, 1)), 0x202020u);  // (0x30 + 0x20 + 0x10) div 3
    EXPECT_EQ(Rgb(Get(grey.Bitmap(), 1, 1)), 0xFFFFFFu);
}

TEST_F(LoadJpegOrBmpTest, JpegFilesKeepTheGreyFlagAndOtherFilesAreLeftAlone) {
    fw::TJPEGImage jpeg;
    FlatJpeg(jpeg, 8, 8, 0x3080C0);
    // The upper-case, four-letter extension must be recognised as well.
    jpeg.SaveToFile(File("pic.JPEG"));

    fw::TPicture picture;
    LoadJpegOrBmp(&picture, File("pic.JPEG"), true);
    auto* loaded = dynamic_cast<fw::TJPEGImage*>(picture.Graphic());
    ASSERT_NE(loaded, nullptr);
    // Grey stays a flag on a picture that is still a JPEG, unlike bitmaps, whose pixels are
    // converted.
    EXPECT_TRUE(loaded->Grayscale());
    EXPECT_EQ(loaded->Width(), 8);

    // A file of another kind leaves the picture; a missing file clears it.
    std::FILE* other = std::fopen(File("notes.txt").c_str(), "w");
    ASSERT_NE(other, nullptr);
    std::fputs("text", other);
    std::fclose(other);
    // The JPEG loaded above must still be in the picture here, since that is what tells a picture
    // left alone from a cleared one. The missing file therefore has to come last.
    LoadJpegOrBmp(&picture, File("notes.txt"), false);
    EXPECT_NE(dynamic_cast<fw::TJPEGImage*>(picture.Graphic()), nullptr);
    LoadJpegOrBmp(&picture, File("missing.bmp"), false);
    EXPECT_EQ(picture.Graphic(), nullptr);
}

// ---- Layered-window entries ----

TEST(GraphUtilsStartup, LooksUpTheLayeredWindowEntriesOnce) {
    // Begins from the cleared state, whether or not the entries were already looked up in this
    // process.
    GraphUtilsShutdown();
    GraphUtilsStartup();
    ASSERT_NE(User32Lib, nullptr);
    EXPECT_EQ(reinterpret_cast<win::FARPROC>(UpdateLayeredWindow),
              win::GetProcAddress(User32Lib, "UpdateLayeredWindow"));
    // Two null pointers would pass the comparison above, so the entry must also be shown to exist.
    EXPECT_NE(UpdateLayeredWindow, nullptr);
    EXPECT_NE(SetLayeredWindowAttributes, nullptr);
    const win::HMODULE first = User32Lib;
    GraphUtilsStartup();  // already set: nothing new
    EXPECT_EQ(User32Lib, first);
    GraphUtilsShutdown();
    EXPECT_EQ(User32Lib, nullptr);
    EXPECT_EQ(UpdateLayeredWindow, nullptr);

    // A system without the entry leaves it null.
    win::optional::Remove("user32", "UpdateLayeredWindow");
    // The entry is removed after a shutdown and before this call, because the lookup happens here
    // and is skipped when the library is already set. The other entry must still be found.
    GraphUtilsStartup();
    EXPECT_EQ(UpdateLayeredWindow, nullptr);
    EXPECT_NE(SetLayeredWindowAttributes, nullptr);
    // The removal holds for the whole process, so it is undone for later tests. The checks before
    // it are EXPECTs, which carry on after a failure, whereas a failing ASSERT would return before
    // this line.
    win::optional::Restore("user32", "UpdateLayeredWindow");
    GraphUtilsShutdown();
}
