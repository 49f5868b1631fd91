// 32-bit pixel access, the byte orders, the byte mixes, alpha copies and channel moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "skin/core/consts.h"
#include "skin/core/fast32.h"
#include "skin/core/utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "tests/skin/graphics/bitmap_test_support.h"

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;
using gfxtest::Set;

// One pixel in either direction is refused quietly, with false and a width of 0, while a wrong
// pixel format raises an assertion. The 24-bit bitmap is 10 x 10 so that its size cannot be the
// reason for the refusal.
TEST(Fast32, AttachRefusesSmallAndNon32BitBitmaps) {
    for (auto [w, h] : {std::pair{1, 100}, std::pair{100, 1}}) {
        auto b = Bitmap32(w, h);
        TmvFast32 f;
        EXPECT_FALSE(f.Attach(b.get()));
        EXPECT_EQ(f.Width(), 0);
    }
    fw::TBitmap b24;
    b24.SetPixelFormat(fw::pf24bit);
    b24.SetSize(10, 10);
    TmvFast32 f;
    try {
        f.Attach(&b24);
        // FAIL returns from the test and throws nothing here, so the handler below sees only what
        // Attach raises.
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Bitmap format is not supported");
    }
}

// In memory the pixel is B, G, R, A, which a little-endian word reads as 0x40302010, while TsColor
// gives 0x40102030 with red and blue exchanged. GetPixel and SetPixel must convert in opposite
// directions, so that a pixel read and written back keeps its bytes.
TEST(Fast32, PixelsReadAndWriteInTheirByteOrders) {
    auto b = Bitmap32(4, 3);
    const std::uint8_t bytes[4] = {0x10, 0x20, 0x30, 0x40};  // B, G, R, A
    // Four bytes into row 2 is pixel (1, 2); the comparison further down uses byte 12 of row 0,
    // which is pixel (3, 0).
    std::memcpy(static_cast<std::uint8_t*>(b->ScanLine(2)) + 4, bytes, 4);
    TmvFast32 f;
    ASSERT_TRUE(f.Attach(b.get()));
    const TsColor c = f.GetPixel(1, 2);
    EXPECT_EQ(c.C(), 0x40102030u);
    f.SetPixel(3, 0, c);
    EXPECT_EQ(std::memcmp(static_cast<std::uint8_t*>(b->ScanLine(0)) + 12, bytes, 4), 0);
    EXPECT_EQ(Get(b.get(), 3, 0), 0x40302010u);
}

// The colour is passed by reference and comes back with its alpha set to 0xFF, even when the
// rectangle holds no pixels. Callers that reuse the variable afterwards therefore get the opaque
// value. Right and bottom are exclusive: filling 1 to 3 writes columns and rows 1 and 2.
TEST(Fast32, FillsForceOpaqueAndWriteOnlyTheirRectangle) {
    auto b = Bitmap32(5, 4, 0x11111111);
    TmvFast32 f;
    ASSERT_TRUE(f.Attach(b.get()));
    std::uint32_t color = 0x00123456;
    f.FillRect(win::RECT{3, 1, 1, 3}, color);  // inverted: nothing
    f.FillRect(win::RECT{2, 2, 2, 4}, color);  // empty: nothing
    EXPECT_EQ(color, 0xFF123456u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(Get(b.get(), x, y), 0x11111111u);
    color = 0x00ABCDEF;
    f.FillRect(win::RECT{1, 1, 3, 3}, color);
    EXPECT_EQ(Get(b.get(), 1, 1), 0xFFABCDEFu);
    EXPECT_EQ(Get(b.get(), 2, 2), 0xFFABCDEFu);
    EXPECT_EQ(Get(b.get(), 3, 2), 0x11111111u);
    EXPECT_EQ(Get(b.get(), 1, 3), 0x11111111u);
    color = 0x7F000001;
    f.FillBitmap(color);
    EXPECT_EQ(Get(b.get(), 4, 3), 0xFF000001u);
}

// Weight is the destination's share out of 255, the source gets the rest, and 127 is added before
// the shift by 8. Alpha is blended like the colour bytes. Attach takes the source first and the
// destination second, and the width it reports here is that of the narrower source.
TEST(Fast32, SumBlendsEveryByteWithItsRounding) {
    auto d = Bitmap32(4, 4, 0xC8C8C8C8);  // 200 in every byte
    auto s = Bitmap32(3, 3, 0x64646464);  // 100
    TmvFastSum32 sum;
    ASSERT_TRUE(sum.Attach(s.get(), d.get()));
    EXPECT_EQ(sum.Width(), 3);
    sum.Weight = 128;
    sum.DestRect = win::RECT{1, 1, 3, 3};
    sum.SrcRect = win::RECT{0, 0, 2, 3};
    sum.BlendBitmapsRect();
    EXPECT_EQ(Get(d.get(), 1, 1), 0x96969696u);  // (200 * 128 + 100 * 127 + 127) >> 8 = 150
    EXPECT_EQ(Get(d.get(), 2, 2), 0x96969696u);
    EXPECT_EQ(Get(d.get(), 0, 0), 0xC8C8C8C8u);
    EXPECT_EQ(Get(d.get(), 3, 1), 0xC8C8C8C8u);

    auto white = Bitmap32(2, 2, 0xFFFFFFFF), black = Bitmap32(2, 2, 0);
    TmvFastSum32 keep;
    ASSERT_TRUE(keep.Attach(black.get(), white.get()));
    keep.Weight = 255;
    keep.BlendBitmaps();
    // 255 * 255 + 0 * 0 + 127 = 65152, and shifted right by 8 that is 254, or 0xFE.
    EXPECT_EQ(Get(white.get(), 1, 1), 0xFEFEFEFEu);  // weight 255 keeps the destination only nearly
    auto tiny = Bitmap32(1, 5);
    EXPECT_FALSE(keep.Attach(tiny.get(), white.get()));
}

// SwapRedBlue carries the top byte through, while CorrectColor32 replaces it with 0xFF.
TEST(Fast32, ColourOrderConversionsAndMixes) {
    EXPECT_EQ(SwapColor(0x00123456), 0x00563412u);
    EXPECT_EQ(SwapRedBlue(0x01123456), 0x01563412u);
    EXPECT_EQ(CorrectColor32(0x80123456), 0xFF123456u);
    struct Case {
        int D, S, W, Result;
    };
    // W is the source's share out of 256, the reverse of Weight in TmvFastSum32. The result is D +
    // floor((S - D) * W / 256): for 255, 0, 255 the product -65025 floors to -255 and gives 0,
    // where rounding toward zero would give 1. Only W = 256 reaches the source exactly.
    for (const Case c : {Case{0, 255, 255, 254}, Case{255, 0, 255, 0}, Case{10, 200, 0, 10},
                         Case{0, 255, 256, 255}, Case{100, 50, 128, 75}}) {
        EXPECT_EQ(MixByte(c.D, c.S, c.W), c.Result) << c.D << " " << c.S << " " << c.W;
    }
    std::uint32_t words[3] = {0, 0, 0};
    FillLongword(words, 2, 0xDEADBEEF);
    // A negative count must write nothing, so the third word keeps its 0.
    FillLongword(words + 2, -1, 1);
    EXPECT_EQ(words[1], 0xDEADBEEFu);
    EXPECT_EQ(words[2], 0u);
}

// A fill writes exactly its words, whatever the length against the wide stores and wherever the
// start lies (rows of a bitmap need not start on a word): not one byte before or after.
TEST(Blending, FillLongwordWritesExactlyItsWords) {
    struct Case {
        int Offset, Count;
    };
    for (const Case c : {Case{0, 1}, Case{0, 3}, Case{0, 4}, Case{0, 5}, Case{0, 8}, Case{0, 31},
                         Case{0, 1341}, Case{1, 7}, Case{2, 16}, Case{3, 1341}}) {
        // Offset bytes before the fill and eight after it hold 0x55, a value that occurs in no
        // byte of the fill word, so a stray store shows up.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.Offset + c.Count * 4 + 8), 0x55);
        FillLongword(bytes.data() + c.Offset, c.Count, 0xA1B2C3D4u);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const int at = static_cast<int>(i) - c.Offset;
            const bool inside = at >= 0 && at < c.Count * 4;
            // The lowest byte comes first in memory: D4, C3, B2, A1, counted from the start of the
            // fill and not from the start of the buffer.
            const std::uint8_t want =
                inside ? static_cast<std::uint8_t>(0xA1B2C3D4u >> (8 * (at % 4))) : 0x55;
            ASSERT_EQ(bytes[i], want) << "offset " << c.Offset << " count " << c.Count << " byte " << i;
        }
    }
}

TEST(Blending, CreatedBitmapsAre32BitOfTheirSize) {
    // The caller owns the bitmap that CreateBmp32 or CreateBmpLike returns, hence the unique_ptr
    // around each.
    std::unique_ptr<fw::TBitmap> b(CreateBmp32(7, 5));
    EXPECT_EQ(b->PixelFormat(), fw::pf32bit);
    EXPECT_EQ(b->HandleType(), fw::bmDIB);
    EXPECT_EQ(b->Width(), 7);
    EXPECT_EQ(b->Height(), 5);
    std::unique_ptr<fw::TBitmap> like(CreateBmpLike(b.get()));
    EXPECT_EQ(like->PixelFormat(), fw::pf32bit);
    EXPECT_EQ(like->Width(), 7);
}

// With an empty cache info the destination keeps its own alpha, and 0x00FF00FF is no special key:
// its alpha of 0 simply leaves the destination as it was.
TEST(Blending, AlphaCopyMixesColourChannelsOnly) {
    const std::uint32_t sources[] = {0xFFFFFFFF, 0x80FF0000, 0x00FF00FF, 0x40123456, 0xFF000000};
    const std::uint32_t destinations[] = {0x00000000, 0xFF808080, 0x7F10E020};
    for (std::uint32_t s : sources)
        for (std::uint32_t d : destinations)
            for (int blend : {0, 50}) {
                auto src = Bitmap32(2, 2, s), dst = Bitmap32(2, 2, d);
                CopyBmp32(win::RECT{0, 0, 2, 2}, win::RECT{0, 0, 2, 2}, dst.get(), src.get(), EmptyCI, false,
                          fw::clNone, blend, false);
                // Blend is a percentage taken off the source alpha, rounded down: alpha 0x80 with
                // Blend 50 gives 50 * 128 / 100 = 64.
                const int a = (100 - blend) * static_cast<int>(s >> 24) / 100;
                std::uint32_t want = d & 0xFF000000;
                for (int shift : {0, 8, 16})
                    want |= gfxtest::Mix(gfxtest::Channel(d, shift), gfxtest::Channel(s, shift), a) << shift;
                EXPECT_EQ(Get(dst.get(), 1, 1), want)
                    << std::hex << s << " over " << d << " blend " << std::dec << blend;
            }
}

// Cutting three columns off the left of the destination must also advance the source by three, or
// the picture would shift. The source then ends after column 5, which leaves destination column 3
// unwritten although it lies inside the rectangle.
TEST(Blending, AlphaCopyClipsNegativeStartsAndBothBitmaps) {
    auto src = Bitmap32(6, 2, 0);
    for (int x = 0; x < 6; ++x) Set(src.get(), x, 0, 0xFF000000u | static_cast<std::uint32_t>(x + 1));
    auto dst = Bitmap32(4, 2, 0);
    CopyBmp32(win::RECT{-3, 0, 6, 1}, win::RECT{0, 0, 9, 1}, dst.get(), src.get(), EmptyCI, false, fw::clNone,
              0, false);
    // Source columns 3, 4, 5 land on destination columns 0, 1, 2; nothing else is written.
    for (int x = 0; x < 4; ++x) {
        const std::uint32_t s = x < 3 ? static_cast<std::uint32_t>(x + 4) : 0;
        EXPECT_EQ(Get(dst.get(), x, 0) & 0xFF, gfxtest::Mix(0, s, 255)) << x;
    }
    EXPECT_EQ(Get(dst.get(), 0, 1), 0u);
}

TEST(Blending, ReadyCacheSkipsOrReplacesTheKeyColour) {
    auto cache = gfxtest::Positions(6, 6, 0xFF);
    // The offset (1, 2) makes destination pixel (0, 0) look up cache pixel (1, 2), whose position
    // value is 2 * 16 + 1 = 33.
    const TCacheInfo ci = MakeCacheInfo(cache.get(), 1, 2);
    auto src = Bitmap32(2, 2, 0x00FF00FF);
    Set(src.get(), 1, 1, 0x80204060);
    for (bool fromBackground : {false, true}) {
        auto dst = Bitmap32(2, 2, 0x10101010);
        CopyBmp32(win::RECT{0, 0, 2, 2}, win::RECT{0, 0, 2, 2}, dst.get(), src.get(), ci, fromBackground,
                  fw::clNone, 0, false);
        // Key pixel: left alone, or the background's colour with the destination's alpha.
        EXPECT_EQ(Get(dst.get(), 0, 0), fromBackground ? 0x10000000u | (2 * 16 + 1) : 0x10101010u);
        // Other pixels: mixed, and with Blend 0 the larger alpha kept.
        const std::uint32_t mixed = 0x80000000u | (gfxtest::Mix(0x10, 0x20, 0x80) << 16) |
                                    (gfxtest::Mix(0x10, 0x40, 0x80) << 8) | gfxtest::Mix(0x10, 0x60, 0x80);
        EXPECT_EQ(Get(dst.get(), 1, 1), mixed);
    }
}

// The tint holds red in its low byte, so 0x0000FF80 means red 0x80, green 0xFF and blue 0. Grey 80
// then becomes red 40 and green 80, and mixing with alpha 255 over black stores 39 and 79. The
// destination is four rows taller than the image to leave room for the reflection.
TEST(Blending, GreyTintAndMirrorImage) {
    auto src = Bitmap32(2, 8, 0xFF0000F0);  // opaque blue 240: grey level 80
    auto dst = Bitmap32(2, 12, 0);
    CopyBmp32(win::RECT{0, 0, 2, 8}, win::RECT{0, 0, 2, 8}, dst.get(), src.get(), EmptyCI, false, 0x0000FF80,
              0, true);
    // v = min(255, Round(80 * tint / 255)) per channel; d := d + floor((v - d) * 255 / 256).
    const int vr = (80 * 0x80 + 127) / 255, vg = (80 * 0xFF + 127) / 255, vb = 0;
    EXPECT_EQ(Get(dst.get(), 0, 3),
              static_cast<std::uint32_t>(((vr * 255) >> 8) << 16 | ((vg * 255) >> 8) << 8 | vb));
    // Below the image: row 8 untouched, rows 9, 10, 11 (min(12 - 8 - 1, 8 div 2 - 1) = 3 rows) mirror
    // source rows 6, 5, 4 with weight (alpha div 3) * fade div 255, fade 255, 192, 129.
    EXPECT_EQ(Get(dst.get(), 0, 8), 0u);
    // The division by 3 comes first, 255 / 3 = 85, and the fade drops by 63 a row, which gives
    // weights 85, 64 and 43.
    const int weights[3] = {85 * 255 / 255, 85 * 192 / 255, 85 * 129 / 255};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(9 + i);
        const std::uint32_t p = Get(dst.get(), 1, 9 + i);
        EXPECT_EQ(gfxtest::Channel(p, 16), gfxtest::Mix(0, static_cast<std::uint32_t>(vr), weights[i]));
        EXPECT_EQ(gfxtest::Channel(p, 8), gfxtest::Mix(0, static_cast<std::uint32_t>(vg), weights[i]));
        EXPECT_EQ(gfxtest::Channel(p, 0), 0u);
    }
}

// Channels are numbered by byte from the low end: 0 is blue, 2 red and 3 alpha. The last argument
// of CopyChannel sets the direction, true from 32 to 8 bits and false back. The steps build on
// each other: the alpha bytes saved first are what later lands in blue.
TEST(Fills, ChannelsMoveBetween32And8BitBitmaps) {
    auto b32 = Bitmap32(3, 2, 0x11223344);
    Set(b32.get(), 2, 1, 0xAA223344);
    fw::TBitmap b8;
    b8.SetPixelFormat(fw::pf8bit);
    b8.SetSize(3, 2);
    CopyChannel(b32.get(), &b8, 3, true);
    EXPECT_EQ(static_cast<std::uint8_t*>(b8.ScanLine(1))[2], 0xAA);
    EXPECT_EQ(static_cast<std::uint8_t*>(b8.ScanLine(0))[0], 0x11);
    static_cast<std::uint8_t*>(b8.ScanLine(0))[1] = 0x5C;
    CopyChannel(b32.get(), &b8, 0, false);
    EXPECT_EQ(Get(b32.get(), 1, 0), 0x1122335Cu);
    // The 0xAA in the low byte is this pixel's own alpha, which went through the 8-bit bitmap.
    EXPECT_EQ(Get(b32.get(), 2, 1), 0xAA2233AAu);
    auto other = Bitmap32(3, 2, 0x99887766);
    CopyChannel32(b32.get(), other.get(), 2);
    // Blue is already 0x11 from the copy before; only byte 2 now changes, from 0x22 to the 0x88 of
    // the second argument.
    EXPECT_EQ(Get(b32.get(), 0, 0), 0x11883311u);
}
