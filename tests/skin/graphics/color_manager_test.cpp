/*
 * Checks how TColorManager turns rows of samples into target pixels and builds palettes, by
 * comparing small buffers with results worked out by hand or by the same formula in the test. A
 * test sets schemes, depths and sample counts, mostly through Manager, adds byte-swap, gamma or
 * Lab options where it needs them, and then calls ConvertRow, so the setup is complete before a
 * row is converted. ErrorOf turns failures into text that can be compared. Managers are locals, so
 * no test depends on the settings of another.
 */
#include "skin/core/color_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace skin;

namespace {

// The casts narrow to a byte before the setters check the range, so arguments must already fit
// 0..255. Options and gamma keep their defaults; a test that needs others assigns them to the
// returned manager before ConvertRow.
TColorManager Manager(TColorScheme source, TColorScheme target, int sourceBits, int targetBits,
                      int sourceSamples, int targetSamples) {
    TColorManager m;
    m.SetSourceColorScheme(source);
    m.SetTargetColorScheme(target);
    m.SetSourceBitsPerSample(static_cast<std::uint8_t>(sourceBits));
    m.SetTargetBitsPerSample(static_cast<std::uint8_t>(targetBits));
    m.SetSourceSamplesPerPixel(static_cast<std::uint8_t>(sourceSamples));
    m.SetTargetSamplesPerPixel(static_cast<std::uint8_t>(targetSamples));
    return m;
}

// Returns an empty string when f finishes normally, so comparing with "" asserts success. An
// exception of another type is not caught and fails the calling test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EColorConversionError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

TEST(ColorManager, PackedSamplesAreRescaledAndMasked) {
    struct Case {
        int SourceBits, TargetBits;
        std::vector<std::uint8_t> Source;
        // Bit 7 stands for column 0 and bit 0 for column 7, so 0x88 selects columns 0 and 4.
        std::uint8_t Mask;
        // Counts target columns, including those the mask skips, not samples read: the 0x88 case
        // has a count of 8 but takes just the two nibbles of 0xAB.
        std::uint32_t Count;
        std::vector<std::uint8_t> TargetBefore, TargetAfter;
    };
    const Case cases[] = {
        // 2-bit samples 0, 1, 2, 3 become the 4-bit values 0, 5, 10, 15.
        {2, 4, {0x1B}, 0xFF, 4, {0, 0}, {0x05, 0xAF}},
        // Equal depths with every column: a plain copy.
        {4, 4, {0x12, 0x34, 0x56, 0x78}, 0xFF, 8, {0, 0, 0, 0}, {0x12, 0x34, 0x56, 0x78}},
        // Mask 0x88: pixels 0 and 4 of every 8 take the next samples, the other nibbles stay.
        {4, 4, {0xAB}, 0x88, 8, {0x11, 0x11, 0x11, 0x11}, {0xA1, 0x11, 0xB1, 0x11}},
        // 1-bit to 1-bit with the Adam7 pass-2 mask (column 4 of 8).
        {1, 1, {0x80}, 0x08, 8, {0x00}, {0x08}},
        // 8-bit to 1-bit: 255 -> 1, 254 -> 0.
        {8, 1, {255, 254, 255, 0}, 0xFF, 4, {0}, {0xA0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.SourceBits << " -> " << c.TargetBits << " mask " << int(c.Mask));
        TColorManager m = Manager(csIndexed, csIndexed, c.SourceBits, c.TargetBits, 1, 1);
        std::vector<std::uint8_t> target = c.TargetBefore;
        // In the last case 254 * 1 / 255 truncates to 0, so the bits 1, 0, 1, 0 packed from the
        // top of the byte give 0xA0.
        m.ConvertRow({c.Source.data()}, target.data(), c.Count, c.Mask);
        EXPECT_EQ(target, c.TargetAfter);
    }
}

TEST(ColorManager, SixteenBitGreyIsSwappedAndScaled) {
    TColorManager m = Manager(csG, csG, 16, 8, 1, 1);
    // The samples are stored high byte first. Without the swap a little-endian machine would read
    // the first one as 0x3412 and scale it to 51 instead of 18.
    m.SourceOptions = coNeedByteSwap;
    const std::uint8_t source[] = {0x12, 0x34, 0xFF, 0xFF, 0x01, 0x00};
    std::uint8_t target[3] = {};
    m.ConvertRow({source}, target, 3, 0xFF);
    EXPECT_EQ(target[0], 4660 * 255 / 65535);
    EXPECT_EQ(target[0], 18);
    EXPECT_EQ(target[1], 255);
    EXPECT_EQ(target[2], 0);  // 256 * 255 div 65535
}

// The sample converters on their own, with a gamma table of file gamma 1 / 2.2 (the identity on
// 8-bit samples would hide a missing table look-up).
TEST(ColorManager, SampleConvertersScaleSwapAndCorrect) {
    TColorManager m;
    m.SetGamma(0.5f, 2.2f);  // G = 1 / 1.1
    auto corrected = [](unsigned v) {
        return static_cast<unsigned>(std::nearbyint(std::pow(v / 255.0, 1.0 / 1.1) * 255));
    };
    EXPECT_EQ(TColorManager::ComponentNoConvert8(0x9A), 0x9A);
    EXPECT_EQ(TColorManager::ComponentNoConvert16(0x1234), 0x1234);
    EXPECT_EQ(TColorManager::ComponentSwapConvert(0x1234), 0x3412);
    EXPECT_EQ(TColorManager::ComponentScaleConvert(0x1234), 18);
    EXPECT_EQ(TColorManager::ComponentScaleConvert(0xFFFF), 255);
    EXPECT_EQ(TColorManager::ComponentSwapScaleConvert(0x3412), 18);
    EXPECT_EQ(m.ComponentGammaConvert(100), corrected(100));
    // Scaling comes before the table look-up and truncates: 0x8000 is 127.5 on the 8-bit scale, so
    // entry 127 is used, which holds 135.
    EXPECT_EQ(m.ComponentScaleGammaConvert(0x8000), corrected(0x8000u * 255 / 65535));
    EXPECT_EQ(m.ComponentSwapScaleGammaConvert(0x0080), corrected(0x8000u * 255 / 65535));
}

TEST(ColorManager, GreyWithAlphaKeepsOnlyTheGrey) {
    // The source advances two bytes per pixel because of csGA, although its sample count is given
    // as 1; the alphas 200, 100 and 0 are stepped over.
    TColorManager m = Manager(csGA, csIndexed, 8, 8, 1, 1);
    const std::uint8_t source[] = {10, 200, 20, 100, 30, 0};
    std::uint8_t target[3] = {};
    m.ConvertRow({source}, target, 3, 0xFF);
    EXPECT_EQ(target[0], 10);
    EXPECT_EQ(target[1], 20);
    EXPECT_EQ(target[2], 30);
}

TEST(ColorManager, RgbaToBgraMapsColoursThroughGammaButNotAlpha) {
    TColorManager m = Manager(csRGBA, csBGRA, 8, 8, 4, 4);
    m.SetGamma(1.0f, 2.2f);
    // With G = 1 / 2.2 the sample 128 becomes 186. Alpha 77 must stay 77; sent through the table
    // it would become 148.
    m.TargetOptions = coApplyGamma;
    const std::uint8_t source[] = {10, 128, 250, 77};
    std::uint8_t target[4] = {};
    m.ConvertRow({source}, target, 1, 0xFF);
    auto g = [](int v) { return static_cast<int>(std::nearbyint(std::pow(v / 255.0, 1 / 2.2) * 255)); };
    EXPECT_EQ(target[2], g(10));
    EXPECT_EQ(target[1], g(128));
    EXPECT_EQ(target[0], g(250));
    EXPECT_EQ(target[3], 77);
}

TEST(ColorManager, SixteenBitRgbaIsReducedAlphaIncluded) {
    TColorManager m = Manager(csRGBA, csBGRA, 16, 8, 4, 4);
    m.SourceOptions = coNeedByteSwap;
    // The samples 0x1234, 0x8000, 0xFFFF and alpha 0x0101 become 18, 127, 255 and 1. Alpha takes
    // the same swap and reduction as the colours.
    const std::uint8_t source[] = {0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF, 0x01, 0x01};
    std::uint8_t target[4] = {};
    m.ConvertRow({source}, target, 1, 0xFF);
    EXPECT_EQ(target[2], 0x1234 * 255 / 65535);
    EXPECT_EQ(target[1], 0x8000 * 255 / 65535);
    EXPECT_EQ(target[0], 255);
    EXPECT_EQ(target[3], 0x0101 * 255 / 65535);
}

TEST(ColorManager, InterlacedRgbColumnsSkipUnmaskedPixels) {
    TColorManager m = Manager(csRGB, csBGR, 8, 8, 3, 3);
    // Two pixels serve eight columns, because a source pixel is consumed only at a selected
    // column. Advancing at skipped columns too would read past the end of this array.
    const std::uint8_t source[] = {1, 2, 3, 4, 5, 6};
    std::vector<std::uint8_t> target(8 * 3, 0xEE);
    m.ConvertRow({source}, target.data(), 8, 0x22);  // columns 2 and 6
    for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(x);
        const std::uint8_t* p = &target[static_cast<std::size_t>(x) * 3];
        if (x == 2)
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{3, 2, 1}));
        else if (x == 6)
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{6, 5, 4}));
        else
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0xEE, 0xEE, 0xEE}));
    }
}

TEST(ColorManager, OtherSourceFamiliesFollowTheirFormulas) {
    {
        TColorManager m = Manager(csCMYK, csBGR, 8, 8, 4, 3);
        const std::uint8_t source[] = {0, 255, 100, 50};
        std::uint8_t t[3] = {};
        m.ConvertRow({source}, t, 1, 0xFF);
        // With k = 50 the samples 0, 255 and 100 give 205, 0 and 19 - 100 - 50 + 255 = 124, the 19
        // being 5000 / 255 truncated.
        auto f = [](int x, int k) { return ClampByte(x * k / 255 - x - k + 255); };
        EXPECT_EQ(t[2], f(0, 50));
        EXPECT_EQ(t[1], f(255, 50));
        EXPECT_EQ(t[0], f(100, 50));
    }
    {
        TColorManager m = Manager(csYCbCr, csRGB, 8, 8, 3, 3);
        const std::uint8_t source[] = {100, 128, 200};
        std::uint8_t t[3] = {};
        m.ConvertRow({source}, t, 1, 0xFF);
        // The factor is about 1.402, and 1.402 * 72 = 100.94 rounds to 101, so red is 201.
        const double f1 = 2 - 2 * 0.299f;
        EXPECT_EQ(t[0], ClampByte(100 + static_cast<int>(std::nearbyint(f1 * (200 - 128)))));
        EXPECT_EQ(t[2], 100);  // Cb at its offset adds nothing to blue
    }
    {
        TColorManager m = Manager(csCIELab, csRGB, 8, 8, 3, 3);
        // With this option the a and b bytes carry an offset of 128, so 148 and 118 stand for 20
        // and -10.
        m.SourceOptions = coLabChromaOffset;
        const std::uint8_t source[] = {50, 148, 118};  // L = 50, a = 20, b = -10
        std::uint8_t t[3] = {};
        m.ConvertRow({source}, t, 1, 0xFF);
        const double f = (50 + 16) / 116.0;
        // b is negative, so f - b / 200 becomes f + 10 / 200. With f near 0.569 the three channels
        // come out as 71, 38 and 63.
        const double x = std::pow(f + 20 / 500.0, 3), y = f * f * f, z = std::pow(f + 10 / 200.0, 3);
        auto channel = [](double v) {
            return static_cast<int>(std::clamp(std::nearbyint(v * 255), 0.0, 255.0));
        };
        EXPECT_EQ(t[0], channel(2.998 * x - 1.458 * y - 0.541 * z));
        EXPECT_EQ(t[1], channel(-0.952 * x + 1.893 * y + 0.059 * z));
        EXPECT_EQ(t[2], channel(0.099 * x - 0.198 * y + 1.099 * z));
    }
}

TEST(ColorManager, SettersCheckTheirRanges) {
    TColorManager m;
    const std::string depth = "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
    const std::string samples = "Sample count per pixel does not correspond to the given color scheme.";
    EXPECT_EQ(ErrorOf([&] { m.SetSourceBitsPerSample(0); }), depth);
    EXPECT_EQ(ErrorOf([&] { m.SetTargetBitsPerSample(17); }), depth);
    // Three bits passes the setter; whether a converter exists also depends on the scheme and is
    // settled in ConvertRow.
    EXPECT_EQ(ErrorOf([&] { m.SetSourceBitsPerSample(3); }), "");
    EXPECT_EQ(ErrorOf([&] { m.SetSourceSamplesPerPixel(0); }), samples);
    EXPECT_EQ(ErrorOf([&] { m.SetTargetSamplesPerPixel(5); }), samples);
}

TEST(ColorManager, MissingConvertersAreReportedOnEveryRow) {
    const std::string noMethod = "Color conversion failed. Could not find a proper method.";
    std::uint8_t buffer[16] = {};
    {
        // Three-bit grey + alpha has no converter; three-bit plain grey goes through the packed one.
        TColorManager m = Manager(csGA, csIndexed, 3, 8, 1, 1);
        EXPECT_EQ(ErrorOf([&] { m.ConvertRow({buffer}, buffer + 8, 1, 0xFF); }), noMethod);
        // The second call checks that a failed search leaves no state in which the next row is
        // taken as convertible.
        EXPECT_EQ(ErrorOf([&] { m.ConvertRow({buffer}, buffer + 8, 1, 0xFF); }), noMethod);
        // Changing the scheme after a failure must lead to a new choice of converter on the same
        // object. Sample 7 is the 3-bit maximum, so it scales to 255.
        m.SetSourceColorScheme(csG);
        const std::uint8_t source[] = {0xE0};  // first 3-bit sample = 7
        std::uint8_t target[1] = {};
        EXPECT_EQ(ErrorOf([&] { m.ConvertRow({source}, target, 1, 0xFF); }), "");
        EXPECT_EQ(target[0], 255);
    }
    {
        TColorManager m = Manager(csRGB, csIndexed, 8, 8, 3, 1);
        EXPECT_EQ(ErrorOf([&] { m.ConvertRow({buffer}, buffer + 8, 1, 0xFF); }),
                  "Conversion between indexed and non-indexed pixel formats is not supported.");
    }
}

TEST(ColorManager, PalettesMatchTheIndexScaling) {
    // A 2-bit index i becomes i * 15 / 3 = 5 * i at 4 bits, so the four colours must sit at
    // entries 0, 5, 10 and 15. Otherwise pixels converted by ConvertRow would look up the wrong
    // colours.
    TColorManager m = Manager(csIndexed, csIndexed, 2, 4, 1, 1);
    const std::uint8_t triples[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const TPaletteData p = m.CreateColorPalette({triples}, pfInterlaced8Triple, 4, false);
    ASSERT_EQ(p.size(), 16u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[static_cast<std::size_t>(5 * i)],
                  (TPaletteEntry{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0}));
    const TPaletteData blueFirst =
        TColorManager().CreateColorPalette({triples}, pfInterlaced8Triple, 1, true);
    EXPECT_EQ(blueFirst.at(0), (TPaletteEntry{3, 2, 1, 0}));

    // The 2-bit grey level 1 is 255 / 3 = 85 and lies at index 5, the same place its pixels are
    // scaled to. Passing true turns the ramp round, so index 0 is white.
    TColorManager grey = Manager(csG, csG, 2, 4, 1, 1);
    const TPaletteData g = grey.CreateGrayscalePalette(false);
    ASSERT_EQ(g.size(), 16u);
    EXPECT_EQ(g[5].Red, 85);
    EXPECT_EQ(g[15].Blue, 255);
    EXPECT_EQ(grey.CreateGrayscalePalette(true)[0].Green, 255);
}

TEST(ColorManager, GammaDefaultsAndPixelFormats) {
    TColorManager a, b;
    // Zero selects the default for either gamma, 1.0 and 2.2, and the resulting tables must be
    // identical.
    a.SetGamma(0, 0);
    b.SetGamma(1.0f, 2.2f);
    EXPECT_EQ(a.GammaTable(), b.GammaTable());
    EXPECT_FLOAT_EQ(a.MainGamma(), 1.0f);
    EXPECT_FLOAT_EQ(a.DisplayGamma(), 2.2f);

    struct Case {
        int Samples, Bits;
        TRowPixelFormat Format;
    };
    // Some depths map to a different pixel size: 2-bit samples go into 4-bit pixels and 16-bit
    // single samples into 8-bit ones. Unmatched combinations give pfCustom rather than an error.
    const Case cases[] = {{1, 1, TRowPixelFormat::pf1bit},   {1, 2, TRowPixelFormat::pf4bit},
                          {1, 4, TRowPixelFormat::pf4bit},   {1, 5, TRowPixelFormat::pfCustom},
                          {1, 16, TRowPixelFormat::pf8bit},  {3, 5, TRowPixelFormat::pf15bit},
                          {3, 8, TRowPixelFormat::pf24bit},  {4, 8, TRowPixelFormat::pf32bit},
                          {4, 4, TRowPixelFormat::pfCustom}, {2, 8, TRowPixelFormat::pfCustom}};
    for (const auto& c : cases) {
        TColorManager m;
        m.SetTargetSamplesPerPixel(static_cast<std::uint8_t>(c.Samples));
        m.SetTargetBitsPerSample(static_cast<std::uint8_t>(c.Bits));
        EXPECT_EQ(m.GetPixelFormat(1), c.Format) << c.Samples << " x " << c.Bits;
    }
}
