// The separable resampler and its filters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "skin/graphics/stretch.h"
#include "tests/skin/graphics/bitmap_test_support.h"

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;
using gfxtest::Set;

namespace {

const TFilterType kAllFilters[] = {ftBox, ftTriangle, ftHermite, ftBell, ftSpline, ftLanczos3, ftMitchell};

// A 32-bit bitmap with one row pattern repeated on every row; the value goes to every byte.
std::unique_ptr<fw::TBitmap> Rows(const std::vector<int>& row, int height) {
    auto b = Bitmap32(static_cast<int>(row.size()), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < static_cast<int>(row.size()); ++x)
            Set(b.get(), x, y, 0x01010101u * static_cast<std::uint32_t>(row[x]));
    return b;
}

}  // namespace

TEST(StretchFilters, WeightsMatchTheirFormulas) {
    EXPECT_FLOAT_EQ(FilterRadius[ftBox], 0.51f);
    EXPECT_FLOAT_EQ(FilterRadius[ftLanczos3], 3.0f);
    EXPECT_EQ(FilterWeight(ftBox, 0.5, 0.5), 1.0);
    EXPECT_EQ(FilterWeight(ftBox, 0.5, -0.5), 0.0);
    EXPECT_DOUBLE_EQ(FilterWeight(ftTriangle, 0.25, 0.25), 0.75);
    EXPECT_DOUBLE_EQ(FilterWeight(ftHermite, 0.5, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(FilterWeight(ftBell, 1.0, 1.0), 0.125);
    EXPECT_DOUBLE_EQ(FilterWeight(ftSpline, 0.0, 0.0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(FilterWeight(ftSpline, 1.5, 1.5), 0.125 / 6.0);
    // sin (pi x) * sin (x) / (pi x^2): the second factor is sin (x) / x.
    EXPECT_DOUBLE_EQ(FilterWeight(ftLanczos3, 0.5, 0.5),
                     std::sin(M_PI * 0.5) * std::sin(0.5) / (M_PI * 0.25));
    EXPECT_DOUBLE_EQ(FilterWeight(ftLanczos3, 0.0, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(FilterWeight(ftMitchell, 0.0, 0.0), 8.0 / 9.0);
    EXPECT_NEAR(FilterWeight(ftMitchell, 1.0, 1.0), 1.0 / 18.0, 1e-12);
}

TEST(Stretch, SameSizeCopiesTheSource) {
    auto src = gfxtest::Positions(5, 4, 0x80);
    fw::TBitmap dst;
    Stretch(src.get(), &dst, 5, 4, ftLanczos3);
    ASSERT_EQ(dst.Width(), 5);
    ASSERT_EQ(dst.Height(), 4);
    EXPECT_EQ(dst.PixelFormat(), fw::pf32bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(Get(&dst, x, y), Get(src.get(), x, y));
    Stretch(src.get(), src.get(), 5, 4, ftBox);  // onto itself: unchanged
    EXPECT_EQ(Get(src.get(), 3, 2), 0x80000023u);
}

// Integer scales put every output sample on a source pixel or half way between two, where the
// weights of all filters but Lanczos3 add up to one: a flat image stays flat up to the rounding of
// the fixed-point weights and the truncation of each pass (one step per pass at most), and Lanczos3
// stays flat on the samples that fall on source pixels.
TEST(Stretch, AFlatImageStaysFlatForEveryFilter) {
    struct Size {
        int W, H, NW, NH;
    };
    const Size sizes[] = {{4, 4, 8, 8}, {8, 6, 4, 3}, {2, 2, 6, 4}, {6, 6, 6, 12}, {7, 5, 1, 1}};
    for (TFilterType f : kAllFilters)
        for (const Size& s : sizes) {
            SCOPED_TRACE(testing::Message()
                         << "filter " << f << " " << s.W << "x" << s.H << " -> " << s.NW << "x" << s.NH);
            auto src = Bitmap32(s.W, s.H, 0xC8C8C8C8);
            fw::TBitmap dst;
            Stretch(src.get(), &dst, s.NW, s.NH, f);
            ASSERT_EQ(dst.Width(), s.NW);
            ASSERT_EQ(dst.Height(), s.NH);
            const bool upscale = s.NW >= s.W && s.NH >= s.H;
            for (int y = 0; y < s.NH; ++y)
                for (int x = 0; x < s.NW; ++x) {
                    if (f == ftLanczos3 && ((x * s.W) % s.NW != 0 || (y * s.H) % s.NH != 0)) continue;
                    if (f == ftLanczos3 && !upscale) continue;
                    const std::uint32_t p = Get(&dst, x, y);
                    for (int shift = 0; shift < 32; shift += 8)
                        ASSERT_NEAR(static_cast<int>((p >> shift) & 0xFF), 200, 2) << x << "," << y;
                }
        }
}

// Triangle filter doubling a row: samples on source pixels copy them, samples half way take the
// mean; past the right edge the row is mirrored. Height kept, so the vertical pass copies.
TEST(Stretch, TriangleDoublingInterpolatesAndMirrorsAtTheEdge) {
    const std::vector<int> row{0, 100, 200, 40};
    auto src = Rows(row, 2);
    fw::TBitmap dst;
    Stretch(src.get(), &dst, 8, 2, ftTriangle);
    ASSERT_EQ(dst.Width(), 8);
    for (int i = 0; i < 8; ++i) {
        const int a = row[i / 2];
        const int next = i / 2 + 1 < 4 ? row[i / 2 + 1] : row[2 * 4 - 1 - (i / 2 + 1)];
        const int expected = i % 2 == 0 ? a : (a * 32768 + next * 32768) >> 16;
        for (int y = 0; y < 2; ++y)
            ASSERT_EQ(Get(&dst, i, y), 0x01010101u * static_cast<std::uint32_t>(expected)) << i;
    }
}

// Box filter halving a row: each output is (s[2i-1] + s[2i]) * 0.5 (the sample at +0.5 is left out),
// index -1 mirrored to 1.
TEST(Stretch, BoxHalvingTakesThePixelBeforeAndTheCentre) {
    const std::vector<int> row{10, 30, 50, 71, 90, 110, 131, 150};
    auto src = Rows(row, 4);
    fw::TBitmap dst;
    Stretch(src.get(), &dst, 4, 4, ftBox);
    for (int i = 0; i < 4; ++i) {
        const int before = row[i == 0 ? 1 : 2 * i - 1];
        const int expected = (before * 32768 + row[2 * i] * 32768) >> 16;
        ASSERT_EQ(Get(&dst, i, 1), 0x01010101u * static_cast<std::uint32_t>(expected)) << i;
    }
}

TEST(Stretch, TwentyFourBitSourcesGiveTwentyFourBitResults) {
    auto src = gfxtest::Flat24(4, 3, 0x204060);
    fw::TBitmap dst;
    Stretch(src.get(), &dst, 8, 6, ftTriangle);
    EXPECT_EQ(src->PixelFormat(), fw::pf24bit);
    ASSERT_EQ(dst.PixelFormat(), fw::pf24bit);
    ASSERT_EQ(dst.Width(), 8);
    ASSERT_EQ(dst.Height(), 6);
    EXPECT_EQ(dst.Canvas()->Pixel(0, 0), 0x204060u);
    EXPECT_EQ(dst.Canvas()->Pixel(6, 4), 0x204060u);
}

TEST(Stretch, DegenerateSizes) {
    auto thin = Bitmap32(1, 5, 0xFFFFFFFF);
    fw::TBitmap dst;
    try {
        Stretch(thin.get(), &dst, 3, 3, ftTriangle);
        ADD_FAILURE() << "no exception";
    } catch (const fw::Exception& e) {
        EXPECT_EQ(e.Message(), "Source bitmap is too small");
    }
    auto flat = Bitmap32(5, 1, 0xFFFFFFFF);
    EXPECT_THROW(Stretch(flat.get(), &dst, 3, 3, ftBox), fw::Exception);
    EXPECT_EQ(dst.Width(), 0);

    Stretch(thin.get(), &dst, 3, 0, ftTriangle);  // no height wanted: nothing, not even the size check
    EXPECT_EQ(dst.Width(), 0);

    auto src = Bitmap32(4, 4, 0x40404040);
    Stretch(src.get(), &dst, 1, 1, ftSpline);
    ASSERT_EQ(dst.Width(), 1);
    ASSERT_EQ(dst.Height(), 1);
    Stretch(src.get(), &dst, 0, 3, ftMitchell);
    EXPECT_EQ(dst.Width(), 0);
    EXPECT_EQ(dst.Height(), 3);
    // The widest filter on the smallest image reaches past both edges and back: all reads stay inside.
    auto tiny = Bitmap32(2, 2, 0x10203040);
    Stretch(tiny.get(), &dst, 9, 7, ftLanczos3);
    EXPECT_EQ(dst.Width(), 9);
    EXPECT_EQ(Get(&dst, 0, 0), 0x10203040u);
}
