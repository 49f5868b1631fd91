// Colour maths (brightness, saturation, hue, RGB <-> HSV), check-box glyphs and the colour arrow.
#include "skin/core/colour_maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "skin/core/messages.h"
#include "skin/graphics/check_glyphs.h"
#include "tests/skin/graphics/bitmap_test_support.h"

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;
using gfxtest::Set;

namespace {

// Red goes into the lowest byte. The parts are not masked, so each must be 0..255. top is cast
// before its shift because a value such as 0xA5 << 24 does not fit an int.
constexpr fw::TColor TColorOf(int r, int g, int b, int top = 0) {
    return static_cast<fw::TColor>(r | g << 8 | b << 16) | static_cast<fw::TColor>(top) << 24;
}
int RedOf(fw::TColor c) {
    return static_cast<int>(c & 0xFF);
}
int GreenOf(fw::TColor c) {
    return static_cast<int>(c >> 8 & 0xFF);
}
int BlueOf(fw::TColor c) {
    return static_cast<int>(c >> 16 & 0xFF);
}

// num / den (den > 0) rounded to nearest with ties to even, then limited to 0..255, in integers.
int RoundedChannel(long long num, long long den) {
    long long q = num / den, rem = num % den;
    // Division truncates towards zero, so a negative remainder is moved up to make q the floor:
    // -150 / 100 first gives q = -1, rem = -50, then q = -2, rem = 50.
    if (rem < 0) q -= 1, rem += den;
    // Doubling the remainder compares it with half of den without fractions. On a tie an odd q
    // goes up: 19150 / 100 gives 192, while 12650 / 100 stays at 126.
    if (2 * rem > den || (2 * rem == den && (q & 1))) ++q;
    return static_cast<int>(std::clamp<long long>(q, 0, 255));
}

// Percentages shared by the brightness and saturation tests. Those beyond 100 either way push
// results past 0 or 255 and exercise the limit; 50 and -50 produce exact halves for the rounding.
const int kDeltas[] = {-150, -100, -51, -50, -33, -1, 1, 25, 50, 99, 100, 150};

TEST(ColourBrightness, EveryChannelValueFollowsTheExactFormula) {
    // The documented case: green 128 + 63.5 and blue 0 + 127.5 both round to even.
    EXPECT_EQ(ChangeBrightness(0x000080FF, 50), 0x0080C0FFu);
    EXPECT_EQ(ChangeBrightness(0x12345678, 0), 0x12345678u);
    for (int delta : kDeltas) {
        for (int c = 0; c < 256; ++c) {
            // A positive delta moves the channel by that share of its distance to 255, a negative
            // one scales it towards 0. For c = 100, delta 25 gives 138.75, so 139, and delta -33
            // gives 67.
            const long long num =
                delta > 0 ? 100LL * c + 1LL * delta * (255 - c) : 100LL * c + 1LL * delta * c;
            const int want = RoundedChannel(num, 100);
            const fw::TColor got = ChangeBrightness(TColorOf(c, 255 - c, c / 2, 0xA5), delta);
            ASSERT_EQ(RedOf(got), want) << "delta " << delta << " c " << c;
            ASSERT_EQ(GreenOf(got), RoundedChannel(delta > 0 ? 100LL * (255 - c) + 1LL * delta * c
                                                             : 100LL * (255 - c) + 1LL * delta * (255 - c),
                                                   100));
            ASSERT_EQ(got >> 24, 0xA5u) << "top byte kept";
        }
    }
}

TEST(ColourSaturation, ColoursFollowTheExactFormulaAndGreysStay) {
    EXPECT_EQ(ChangeSaturation(TColorOf(200, 100, 0), 100), TColorOf(255, 100, 0));  // clamped
    const int colours[][3] = {{200, 100, 0}, {0, 0, 3},    {10, 20, 31}, {255, 254, 0},
                              {1, 2, 4},     {90, 91, 92}, {0, 128, 255}};
    for (const auto& c : colours) {
        // The sum stands in for three times the mean, which keeps the expectation in integers. For
        // (200, 100, 0) and delta 100 the exact results are 300, 100 and -100, limited to 255, 100
        // and 0.
        const int sum = c[0] + c[1] + c[2];
        for (int delta : kDeltas) {
            const fw::TColor got = ChangeSaturation(TColorOf(c[0], c[1], c[2], 0x3C), delta);
            // c - (mean - c) * D / 100 = (300 c + (3 c - sum) D) / 300
            const int want[3] = {RoundedChannel(300LL * c[0] + (3LL * c[0] - sum) * delta, 300),
                                 RoundedChannel(300LL * c[1] + (3LL * c[1] - sum) * delta, 300),
                                 RoundedChannel(300LL * c[2] + (3LL * c[2] - sum) * delta, 300)};
            EXPECT_EQ(got, TColorOf(want[0], want[1], want[2], 0x3C))
                << c[0] << "," << c[1] << "," << c[2] << " delta " << delta;
            // The pixel overload does the same arithmetic.
            const TsColor_ px = ChangeSaturation(
                delta, TsColor_{static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[1]),
                                static_cast<std::uint8_t>(c[0]), 0x3C});
            // TsColor_ lists blue, green, red, alpha, so want[2] comes first. The fourth byte has
            // to pass through unchanged.
            EXPECT_EQ(px, (TsColor_{static_cast<std::uint8_t>(want[2]), static_cast<std::uint8_t>(want[1]),
                                    static_cast<std::uint8_t>(want[0]), 0x3C}));
        }
    }
    for (int grey : {0, 1, 127, 128, 255})
        for (int delta : kDeltas)
            EXPECT_EQ(ChangeSaturation(TColorOf(grey, grey, grey, 7), delta), TColorOf(grey, grey, grey, 7));
}

TEST(ColourHue, ColoursRotateAndWrapAround) {
    // Pure red has hue 0, so turning by 120 gives green and by -120, which is 240, blue. The
    // nonzero top byte shows that a rotation carries it along.
    const fw::TColor red = TColorOf(255, 0, 0, 0x40);
    EXPECT_EQ(ChangeHue(120, red), TColorOf(0, 255, 0, 0x40));
    EXPECT_EQ(ChangeHue(-120, red), TColorOf(0, 0, 255, 0x40));
    EXPECT_EQ(ChangeHue(0, 0xFF00000Fu), 0xFF00000Fu);
    // (R 200, G 100, B 50): h 20, s 0.75; by 180 to hue 200: sector 3, f 1/3 -> (p 50, q 150, v 200).
    EXPECT_EQ(ChangeHue(180, TColorOf(200, 100, 50)), TColorOf(50, 150, 200));
    // Half-way levels round to even: (255, 85, 85) has delta 170, so hue 3 gives t = 85 + 3 * 170 / 60
    // = 93.5 and hue 63 gives q = 255 - 8.5 = 246.5.
    EXPECT_EQ(ChangeHue(3, TColorOf(255, 85, 85)), TColorOf(255, 94, 85));
    EXPECT_EQ(ChangeHue(63, TColorOf(255, 85, 85)), TColorOf(246, 255, 85));
    const fw::TColor colours[] = {TColorOf(200, 100, 50), TColorOf(10, 20, 40), TColorOf(255, 0, 1),
                                  TColorOf(3, 250, 128, 0x99)};
    for (fw::TColor c : colours) {
        // Whole turns fall away, both ways, even for the extreme deltas.
        EXPECT_EQ(ChangeHue(120 + 360, c), ChangeHue(120, c));
        EXPECT_EQ(ChangeHue(-240, c), ChangeHue(120, c));
        EXPECT_EQ(ChangeHue(-360 * 3, c), c);
        // Adding a hue to INT_MAX in an int would overflow, so the delta has to be reduced first;
        // INT_MAX % 360 is 127.
        EXPECT_EQ(ChangeHue(INT_MAX, c), ChangeHue(INT_MAX % 360, c));
        // The remainder of a negative number is negative: INT_MIN % 360 is -128, and adding 360
        // gives the equal rotation 232.
        EXPECT_EQ(ChangeHue(INT_MIN, c), ChangeHue(INT_MIN % 360 + 360, c));
        // The colour overload is the pixel overload with red and blue exchanged.
        const TsColor_ px = ChangeHue(
            75, TsColor_{static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                         static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(c >> 24)});
        EXPECT_EQ(ChangeHue(75, c), TColorOf(px.R, px.G, px.B, px.A));
    }
    // A hue that is not a whole degree (19.73 here) is not rounded by a rotation of whole turns.
    for (int turns : {0, 360, -720}) {
        // A hue rounded to 20 would turn green 100 into 51 + 149 * 20 / 60 = 100.67, that is 101,
        // and fail here.
        EXPECT_EQ(ChangeHue(turns, TColorOf(200, 100, 51, 9)), TColorOf(200, 100, 51, 9)) << turns;
        EXPECT_EQ(ChangeHue(turns, TsColor_{51, 100, 200, 9}), (TsColor_{51, 100, 200, 9})) << turns;
    }
    for (int grey : {0, 64, 255})
        EXPECT_EQ(ChangeHue(90, TColorOf(grey, grey, grey, 1)), TColorOf(grey, grey, grey, 1));
}

TEST(ColourSwap, RedAndBlueExchangeOthersStay) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0},
        {0x123456, 0x563412},
        {0xFF, 0xFF0000},
        {0xFF0000, 0xFF},
        {0x00FF00, 0x00FF00},
        {0x7F123456, 0x7F563412},  // top byte kept, not mixed into green
        {0xFF00000F, 0xFF0F0000},  // negative as an int
    };
    for (auto [in, out] : cases) {
        // The casts carry the bit pattern through int, where inputs from 0x80000000 up are
        // negative. A right shift then extends the sign, and those extra ones must not reach the
        // lower bytes.
        EXPECT_EQ(static_cast<std::uint32_t>(SwapInteger(static_cast<int>(in))), out) << std::hex << in;
        EXPECT_EQ(static_cast<std::uint32_t>(SwapInteger(SwapInteger(static_cast<int>(in)))), in);
    }
}

TEST(ColourHsv, Hsv2RgbSectorsGreysAndBadInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case {
        double h, s, v;
        fw::TColor want;
    };
    // Each 60 degrees of hue form one sector, and the table visits the boundaries: 360 has to land
    // with 0, not in a seventh sector. A NaN saturation acts as 0 and leaves the grey of v; a NaN
    // value acts as 0 and gives black.
    const Case cases[] = {
        {0, 1, 1, TColorOf(255, 0, 0)},
        {360, 1, 1, TColorOf(255, 0, 0)},
        {60, 1, 1, TColorOf(255, 255, 0)},
        {120, 1, 1, TColorOf(0, 255, 0)},
        {180, 1, 1, TColorOf(0, 255, 255)},
        {240, 1, 1, TColorOf(0, 0, 255)},
        {300, 1, 1, TColorOf(255, 0, 255)},
        {30, 1, 1, TColorOf(255, 128, 0)},     // 127.5 rounds to even
        {0, 0, 0.5, TColorOf(128, 128, 128)},  // 127.5 rounds to even
        {0, 0, 1, TColorOf(255, 255, 255)},
        {77, 0, 0, TColorOf(0, 0, 0)},
        // Hues outside 0..360 wrap; a hue that is not finite gives the grey.
        {-120, 1, 1, TColorOf(0, 0, 255)},
        {480, 1, 1, TColorOf(0, 255, 0)},
        {720, 1, 1, TColorOf(255, 0, 0)},
        {nan, 1, 0.5, TColorOf(128, 128, 128)},
        {inf, 1, 1, TColorOf(255, 255, 255)},
        // Values beyond 0..1 are limited instead of wrapping around a byte.
        {0, 1, 2, TColorOf(255, 0, 0)},
        {0, 0, 2, TColorOf(255, 255, 255)},
        {0, 0, -1, TColorOf(0, 0, 0)},
        {0, 1, nan, TColorOf(0, 0, 0)},
        {120, nan, 1, TColorOf(255, 255, 255)},
    };
    for (const Case& c : cases) EXPECT_EQ(Hsv2Rgb(c.h, c.s, c.v), c.want) << c.h << " " << c.s << " " << c.v;
}

TEST(ColourHsv, Rgb2HsvAndRoundTrips) {
    const TsHSV blue = Rgb2Hsv(TsColor{0, 0, 255, 0});
    EXPECT_EQ(blue.h, 240);
    EXPECT_DOUBLE_EQ(blue.s, 1);
    EXPECT_DOUBLE_EQ(blue.v, 1);
    // A hue just under a full turn rounds to 360, which is 0.
    EXPECT_EQ(Rgb2Hsv(TsColor{255, 0, 1, 0}).h, 0);
    // The hue is 360 - 60 * 4 / 255 = 359.06 and rounds to 359; with blue 1 it is 359.76 and
    // rounds to the full turn.
    EXPECT_EQ(Rgb2Hsv(TsColor{255, 0, 4, 0}).h, 359);
    const TsHSV grey = Rgb2Hsv(TsColor{90, 90, 90, 0});
    EXPECT_EQ(grey.h, 0);
    EXPECT_EQ(grey.s, 0);
    EXPECT_DOUBLE_EQ(grey.v, 90 / 255.0);
    // Saturation is a share of the largest channel, which is 0 for black, so this case needs an
    // answer without that division.
    EXPECT_EQ(Rgb2Hsv(TsColor{0, 0, 0, 0}).s, 0);

    // Colours whose hue is a whole degree come back exactly.
    const TsColor exact[] = {{0, 0, 0, 0},     {255, 255, 255, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},
                             {0, 255, 0, 0},   {0, 0, 255, 0},     {255, 255, 0, 0},   {0, 255, 255, 0},
                             {255, 0, 255, 0}, {200, 100, 50, 0},  {50, 200, 100, 0},  {100, 50, 200, 0},
                             {10, 20, 40, 0},  {1, 0, 0, 0},       {255, 254, 254, 0}};
    for (const TsColor& c : exact) {
        const TsHSV hsv = Rgb2Hsv(c);
        EXPECT_EQ(Hsv2Rgb(hsv.h, hsv.s, hsv.v), TColorOf(c.R, c.G, c.B))
            << int(c.R) << "," << int(c.G) << "," << int(c.B);
    }
    // Any colour comes back within the error of a whole-degree hue; the double versions exactly.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                // The steps 15, 17 and 51 divide 255, so the grid includes both ends of each
                // channel, 18 * 16 * 6 = 1728 colours in all.
                const TsHSV hsv = Rgb2Hsv(TsColor{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                  static_cast<std::uint8_t>(b), 0});
                ASSERT_GE(hsv.h, 0);
                ASSERT_LT(hsv.h, 360);
                const fw::TColor back = Hsv2Rgb(hsv.h, hsv.s, hsv.v);
                // Rounding the hue by up to half a degree moves a channel by at most 255 * 0.5 /
                // 60 = 2.125. The original is a whole number, so the rounded result is off by 2 at
                // most.
                ASSERT_LE(std::abs(RedOf(back) - r), 2);
                ASSERT_LE(std::abs(GreenOf(back) - g), 2);
                ASSERT_LE(std::abs(BlueOf(back) - b), 2);
                // RGBToHSV leaves h alone for greys, so h needs a value before it is passed on.
                // The -1 in the outputs cannot pass for a result if HSVtoRGB fails to write them.
                double h = 0, s = 0, v = 0, rr = -1, gg = -1, bb = -1;
                RGBToHSV(r, g, b, h, s, v);
                HSVtoRGB(h, s, v, rr, gg, bb);
                ASSERT_NEAR(rr, r, 1e-9) << r << "," << g << "," << b;
                ASSERT_NEAR(gg, g, 1e-9);
                ASSERT_NEAR(bb, b, 1e-9);
            }
}

TEST(ColourHsv, DoubleVersionsSectorsGreysAndBadInput) {
    double r = -1, g = -1, b = -1;
    HSVtoRGB(30, 1, 1, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1.0, 0.5, 0.0));
    // v is not limited to 1 here as it is in Hsv2Rgb: v = 2 and s = 0.5 give a highest channel of
    // 2 and a lowest of 2 * (1 - 0.5) = 1.
    HSVtoRGB(360, 0.5, 2, r, g, b);  // 360 is 0
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(2.0, 1.0, 1.0));
    HSVtoRGB(-60, 1, 1, r, g, b);  // wraps to 300
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1.0, 0.0, 1.0));
    // No saturation (or no hue): the grey of V, whatever the outputs held.
    for (double s : {0.0, 0.0001, 0.0002}) {
        // The -7 shows whether all three outputs are written. A saturation up to 0.0002 must count
        // as none: otherwise the lowest channel would be 0.25 * (1 - 0.0002) = 0.24995 and the
        // exact comparison would fail.
        r = g = b = -7;
        HSVtoRGB(200, s, 0.25, r, g, b);
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0.25, 0.25, 0.25)) << s;
    }
    r = g = b = -7;
    HSVtoRGB(std::numeric_limits<double>::quiet_NaN(), 1, 0.75, r, g, b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0.75, 0.75, 0.75));

    // 123 is a marker that has to survive both the grey and the black call, so a caller that
    // reuses its variable keeps the earlier hue.
    double h = 123, s = -1, v = -1;
    RGBToHSV(0.5, 0.5, 0.5, h, s, v);  // grey: the hue is left as it was
    EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(123.0, 0.0, 0.5));
    RGBToHSV(0, 0, 0, h, s, v);
    EXPECT_EQ(std::make_tuple(h, s, v), std::make_tuple(123.0, 0.0, 0.0));
    // Blue is the largest channel, so the hue is 240 + 0.1 * 60 / 0.2 = 270. Hue and saturation
    // come from inexact binary fractions and need a tolerance, while v is the largest input
    // itself.
    RGBToHSV(0.2, 0.1, 0.3, h, s, v);
    EXPECT_NEAR(h, 240 + (0.2 - 0.1) * 60 / 0.2, 1e-9);
    EXPECT_NEAR(s, 2.0 / 3, 1e-12);
    EXPECT_EQ(v, 0.3);
}

// ---- Check boxes ----

TEST(CheckGlyph, SizeIsOneCellOfTheSystemCheckBoxes) {
    const auto id = reinterpret_cast<win::LPCSTR>(static_cast<std::uintptr_t>(win::OBM_CHECKBOXES));
    win::HBITMAP boxes = win::LoadBitmapA(nullptr, id);
    ASSERT_NE(boxes, nullptr);
    win::BITMAP info;
    ASSERT_NE(win::GetObjectA(boxes, sizeof(info), &info), 0);
    // info already holds a copy of the sizes, so the bitmap can be released before they are
    // compared.
    win::DeleteObject(boxes);
    // The measurement comes before the sizes are read. The system bitmap is a grid of four columns
    // and three rows, hence the divisors below; the overloads given a null pointer return 13.
    MeasureCheckBoxCell();
    EXPECT_EQ(CheckWidth(), info.bmWidth / 4);
    EXPECT_EQ(CheckHeight(), info.bmHeight / 3);
    EXPECT_EQ(CheckWidth(nullptr), 13);
    EXPECT_EQ(CheckHeight(nullptr), 13);
}

// Supplies a cache bitmap with recognisable pixels, a target filled with a paper colour, and a
// TCacheInfo that points at the cache without owning it. GoogleTest builds a new fixture for each
// test, so changes to ci_ do not carry over.
class CheckDrawing : public ::testing::Test {
protected:
    static constexpr std::uint32_t kPaper = 0x00112233;
    // The cache bitmap: every pixel tells its position (x in blue, y in green).
    std::unique_ptr<fw::TBitmap> cache_ = Bitmap32(48, 40);
    std::unique_ptr<fw::TBitmap> target_ = Bitmap32(32, 24, kPaper);
    TCacheInfo ci_;

    // Pixel (6, 8) holds 0x550806. Both sides of the bitmap are below 256, so x and y stay in
    // their own bytes, and a cell copied from a wrong offset is recognised by its colours.
    void SetUp() override {
        for (int y = 0; y < cache_->Height(); ++y)
            for (int x = 0; x < cache_->Width(); ++x) Set(cache_.get(), x, y, 0x00550000u | y << 8 | x);
        ci_.Bmp = cache_.get();
        ci_.X = 5;
        ci_.Y = 7;
        ci_.Ready = true;
    }
    // What the system draws for the flags in a 13 x 13 glyph at (left, top) of a blank bitmap.
    std::unique_ptr<fw::TBitmap> Reference(int left, int top, win::UINT flags) {
        auto ref = Bitmap32(target_->Width(), target_->Height(), kPaper);
        win::RECT r{left, top, left + 13, top + 13};
        win::DrawFrameControl(ref->Canvas()->Handle(), &r, win::DFC_BUTTON, flags);
        return ref;
    }
    // Drops the fourth byte, which GDI drawing does not maintain as part of the colour.
    static std::uint32_t Rgb24(std::uint32_t p) { return p & 0xFFFFFF; }
};

TEST_F(CheckDrawing, RestoresTheCellAndCentresTheSystemGlyph) {
    // R is taken from (0, 0): 21 x 17 -> the glyph at (4, 2); the cell is 15 wide and 17 high.
    const win::RECT r{6, 3, 6 + 21, 3 + 17};
    struct Case {
        fw::TCheckBoxState state;
        bool enabled;
        win::UINT flags;
    };
    const Case cases[] = {
        {fw::cbUnchecked, true, win::DFCS_BUTTONCHECK},
        {fw::cbChecked, true, win::DFCS_CHECKED},
        {fw::cbGrayed, true, win::DFCS_CHECKED | win::DFCS_BUTTON3STATE},
        {fw::cbChecked, false, win::DFCS_CHECKED | win::DFCS_INACTIVE},
    };
    for (const Case& c : cases) {
        // A new target for each state keeps the previous glyph from standing in for a missing
        // draw.
        target_ = Bitmap32(32, 24, kPaper);
        mvDrawCheck(r, c.state, c.enabled, target_.get(), ci_);
        auto ref = Reference(4, 2, c.flags);
        for (int y = 0; y < target_->Height(); ++y)
            for (int x = 0; x < target_->Width(); ++x) {
                const std::uint32_t got = Rgb24(Get(target_.get(), x, y));
                // The glyph is tested before the cell because they overlap and neither contains
                // the other: the glyph covers columns 4 to 16, the cell ends at column 14. Columns
                // 15 and 16 are glyph pixels without restored cache behind them.
                const bool inGlyph = x >= 4 && x < 17 && y >= 2 && y < 15;
                // Cell pixels come from one pixel right of and below (ci_.X, ci_.Y): target (0, 0)
                // must show cache pixel (6, 8).
                const bool inCell = x < 15 && y < 17;
                if (inGlyph)
                    ASSERT_EQ(got, Rgb24(Get(ref.get(), x, y)))
                        << "state " << c.state << " at " << x << "," << y;
                else if (inCell)
                    ASSERT_EQ(got, 0x550000u | (ci_.Y + 1 + y) << 8 | (ci_.X + 1 + x)) << x << "," << y;
                else
                    ASSERT_EQ(got, kPaper) << x << "," << y;
            }
    }
}

TEST_F(CheckDrawing, FallbackColourWithoutACacheAndNothingForBadInput) {
    ci_.Ready = false;
    ci_.FallbackColor = TColorOf(0x10, 0x20, 0x30);
    // The glyph leaves (15 - 13) / 2 = 1 column on either side and no spare row, so (0, 0) and
    // (14, 12) show the fallback colour and (7, 6) is the middle of the glyph.
    mvDrawCheck(win::RECT{0, 0, 15, 13}, fw::cbUnchecked, true, target_.get(), ci_);
    auto ref = Reference(1, 0, win::DFCS_BUTTONCHECK);
    EXPECT_EQ(Rgb24(Get(target_.get(), 0, 0)), 0x102030u);
    EXPECT_EQ(Rgb24(Get(target_.get(), 14, 12)), 0x102030u);
    EXPECT_EQ(Rgb24(Get(target_.get(), 15, 0)), kPaper);
    EXPECT_EQ(Rgb24(Get(target_.get(), 7, 6)), Rgb24(Get(ref.get(), 7, 6)));
    // "Ready" without a bitmap falls back to the colour as well.
    ci_.Ready = true;
    ci_.Bmp = nullptr;
    ci_.FallbackColor = TColorOf(0x44, 0x44, 0x44);
    mvDrawCheck(win::RECT{0, 0, 15, 20}, fw::cbUnchecked, true, target_.get(), ci_);
    EXPECT_EQ(Rgb24(Get(target_.get(), 0, 19)), 0x444444u);

    auto untouched = Bitmap32(32, 24, kPaper);
    // A width of zero, a height of -1 and a null target must each return without drawing. The
    // comparison below takes all 32 bits, so a change to the top byte is noticed too.
    mvDrawCheck(win::RECT{5, 5, 5, 20}, fw::cbChecked, true, untouched.get(), ci_);
    mvDrawCheck(win::RECT{5, 5, 20, 4}, fw::cbChecked, true, untouched.get(), ci_);
    mvDrawCheck(win::RECT{0, 0, 15, 13}, fw::cbChecked, true, nullptr, ci_);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(Get(untouched.get(), x, y), kPaper);
}

// ---- Colour arrow ----

TEST(ColourArrow, SevenWideFourHighTriangleInTheMiddle) {
    constexpr std::uint32_t kWhite = 0x00FFFFFF;
    auto b = Bitmap32(16, 16, kWhite);
    DrawColorArrow(b.get(), TColorOf(0xC0, 0x10, 0x20));
    // The arrow is centred on column 8, and its half-width shrinks from 3 to 0 over rows 6 to 9,
    // giving 7, 5, 3 and 1 pixels.
    std::set<std::pair<int, int>> arrow;
    for (int row = 0; row < 4; ++row)
        for (int x = 8 - (3 - row); x <= 8 + (3 - row); ++x) arrow.insert({x, 6 + row});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Get(b.get(), x, y) & 0xFFFFFF, arrow.count({x, y}) ? 0xC01020u : kWhite)
                << x << "," << y;

    // Tiny bitmaps get only the pixels that fit.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{6, 3}}) {
        // Nothing is compared in this loop; it exercises sizes where part of the arrow lies
        // outside the bitmap, and a call that returns normally passes.
        auto tiny = Bitmap32(w, h, kWhite);
        DrawColorArrow(tiny.get(), TColorOf(0, 0, 0));
    }
    auto tiny = Bitmap32(6, 3, kWhite);
    DrawColorArrow(tiny.get(), TColorOf(0, 0, 0));
    // Row 0: x from 0, four pixels and their mirrors at 6 - x (6 itself is outside).
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Get(tiny.get(), x, 0) & 0xFFFFFF, 0u) << x;
    // A null bitmap has to be accepted and ignored.
    DrawColorArrow(nullptr, 0);
}

}  // namespace
