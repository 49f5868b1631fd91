#include "skin/graphics/gradients.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/rtl/sysutils.h"
#include "platform/sys/optional_entries.h"
#include "tests/skin/graphics/bitmap_test_support.h"

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;

namespace {

// The pixel (0xAARRGGBB, opaque) of a colour value (red in the low byte).
std::uint32_t OpaquePixel(std::uint32_t color) {
    return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Step j of n of a ramp from c1 to c2, each channel rounded half to even.
std::uint32_t RampAt(std::uint32_t c1, std::uint32_t c2, int j, int n) {
    std::uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::nearbyint(a + (b - a) * j / n)) << shift;
    }
    return OpaquePixel(out);
}

}  // namespace

TEST(Gradients, TextIsParsedIntoStops) {
    struct Case {
        const char* Text;
        TsGradArray Expected;
    };
    const Case cases[] = {
        {"255;16711680;50;0;0;16711680;255;50;0;0", {{255, 16711680, 50, 0}, {16711680, 255, 50, 0}}},
        {"1;2;3;1;0;4;5;6;1", {{1, 2, 3, 1}}},  // nine fields: one stop
        {"", {}},
        {"7;8;150;2;x", {{7, 8, 100, 2}}},  // percent limited, fifth word never read
        {"-5;-1;-20;0;0", {{0, 0, 0, 0}}},
        {";;1;;2;3;4;;5", {{1, 2, 3, 4}}},  // empty words are not words
    };
    for (const auto& c : cases) {
        TsGradArray data{{9, 9, 9, 9}};
        PrepareGradArray(c.Text, data);
        EXPECT_EQ(data, c.Expected) << c.Text;
    }
    TsGradArray data;
    EXPECT_THROW(PrepareGradArray("1;red;3;0;0", data), fw::EConvertError);
}

TEST(Gradients, TopToBottomBandsShareTheirBorderRows) {
    auto b = Bitmap32(10, 100, 0x12345678);
    const std::uint32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    PaintGrad(b.get(), win::RECT{2, 0, 8, 100}, TsGradArray{{red, blue, 30, 0}, {blue, green, 70, 0}}, 0, 0);
    EXPECT_EQ(Get(b.get(), 2, 0), OpaquePixel(red));
    EXPECT_EQ(Get(b.get(), 5, 15), RampAt(red, blue, 15, 30));
    EXPECT_EQ(Get(b.get(), 7, 29), RampAt(red, blue, 29, 30));
    EXPECT_EQ(Get(b.get(), 7, 30), OpaquePixel(blue));  // painted again as the first row of the second band
    EXPECT_EQ(Get(b.get(), 3, 99), OpaquePixel(green));
    EXPECT_EQ(Get(b.get(), 1, 50), 0x12345678u);  // outside R
    EXPECT_EQ(Get(b.get(), 8, 50), 0x12345678u);
}

TEST(Gradients, LeftToRightBandsAndClipping) {
    auto b = Bitmap32(100, 6, 0);
    const std::uint32_t red = 0x0000FF, blue = 0xFF0000, white = 0xFFFFFF;
    // R reaches past the bitmap: it is clipped, so the last band ends at column 99.
    PaintGrad(b.get(), win::RECT{0, 1, 100, 40}, TsGradArray{{red, blue, 25, 1}, {blue, white, 0, 1}}, 0, 0);
    for (int y = 1; y < 6; ++y) {
        EXPECT_EQ(Get(b.get(), 0, y), OpaquePixel(red));
        EXPECT_EQ(Get(b.get(), 10, y), RampAt(red, blue, 10, 25));
        EXPECT_EQ(Get(b.get(), 25, y), OpaquePixel(blue));
        EXPECT_EQ(Get(b.get(), 99, y), OpaquePixel(white));
    }
    EXPECT_EQ(Get(b.get(), 50, 0), 0u);
    // An equal pair fills with the colour itself; an unknown mode or an empty rectangle paints nothing.
    PaintGrad(b.get(), win::RECT{0, 0, 100, 6}, "65280;65280;100;0;0");
    EXPECT_EQ(Get(b.get(), 42, 3), OpaquePixel(0x00FF00));
    PaintGrad(b.get(), win::RECT{0, 0, 100, 6}, "255;255;100;7;0");
    PaintGrad(b.get(), win::RECT{5, 5, 5, 6}, "255;255;100;0;0");
    EXPECT_EQ(Get(b.get(), 42, 3), OpaquePixel(0x00FF00));
    EXPECT_EQ(Get(b.get(), 5, 5), OpaquePixel(0x00FF00));
    // Bands are 32-bit pixels: a 24-bit bitmap is left as it is (and never overrun).
    fw::TBitmap b24;
    b24.SetPixelFormat(fw::pf24bit);
    b24.SetSize(4, 4);
    std::memset(b24.ScanLine(1), 0x5A, 12);
    PaintGrad(&b24, win::RECT{0, 0, 4, 4}, "255;16711680;100;1;0");
    PaintGrad(&b24, win::RECT{0, 0, 4, 4}, "255;16711680;100;0;0");
    EXPECT_EQ(static_cast<std::uint8_t*>(b24.ScanLine(1))[11], 0x5A);
}

TEST(Gradients, TrianglesNeedTheOptionalGradientFill) {
    GradientUnitStartup();
    const TsGradArray data{{0x0000FF, 0, 50, 2}, {0xFF0000, 0, 50, 2}};
    {
        win::optional::Remove("msimg32.dll", "GradientFill");
        GradientUnitShutdown();
        GradientUnitStartup();
        auto b = Bitmap32(20, 20, 0x01020304);
        PaintGrad(b.get(), win::RECT{0, 0, 20, 20}, data, 0, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(Get(b.get(), x, y), 0x01020304u);
        win::optional::Restore("msimg32.dll", "GradientFill");
        GradientUnitShutdown();
        GradientUnitStartup();
    }
    auto b = Bitmap32(20, 20, 0);
    PaintGrad(b.get(), win::RECT{0, 0, 20, 20}, data, 0, 0);
    // Vertex 0 (top-left) is red; the centre and the other corners take stop 1's blue.
    const std::uint32_t topLeft = Get(b.get(), 0, 0), bottomRight = Get(b.get(), 19, 19);
    EXPECT_GT(gfxtest::Channel(topLeft, 16), 200u);
    EXPECT_LT(gfxtest::Channel(bottomRight, 16), 40u);
    EXPECT_GT(gfxtest::Channel(bottomRight, 0), 200u);
    GradientUnitShutdown();
}

TEST(Gradients, TextureMixUsesTheTexturePeriod) {
    auto texture = Bitmap32(3, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            gfxtest::Set(texture.get(), x, y, static_cast<std::uint32_t>(0x00102030 + 0x40 * x + 0x4000 * y));
    for (int mode : {0, 1}) {
        auto b = Bitmap32(7, 5, 0);
        const std::uint32_t g = 0x000080;  // red 0x80
        PaintGradTxt(b.get(), win::RECT{0, 0, 7, 5}, TsGradArray{{g, g, 100, mode}}, texture.get(),
                     win::RECT{}, 64);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                // The tile is (3 - 1) x (3 - 1): texture pixel (x mod 2, y mod 2).
                const std::uint32_t t = Get(texture.get(), x % 2, y % 2);
                const std::uint32_t want = 0xFF000000u |
                                           (gfxtest::Mix(0x80, gfxtest::Channel(t, 16), 64) << 16) |
                                           (gfxtest::Mix(0, gfxtest::Channel(t, 8), 64) << 8) |
                                           gfxtest::Mix(0, gfxtest::Channel(t, 0), 64);
                ASSERT_EQ(Get(b.get(), x, y), want) << "mode " << mode << " at " << x << "," << y;
            }
    }
    auto b = Bitmap32(4, 4, 0x55);
    auto dot = Bitmap32(1, 1, 0);
    PaintGradTxt(b.get(), win::RECT{0, 0, 4, 4}, TsGradArray{{1, 1, 100, 0}}, dot.get(), win::RECT{}, 64);
    EXPECT_EQ(Get(b.get(), 2, 2), 0x55u);  // a texture tile of no pixels paints nothing
}
