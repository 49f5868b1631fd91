// Mixes, keyed copies, mask copies, shadows and the quarter turn of 32-bit bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gdi/gdi.h"
#include "skin/core/consts.h"
#include "skin/core/fast32.h"
#include "skin/core/utils.h"
#include "skin/graphics/blending.h"
#include "tests/skin/graphics/bitmap_test_support.h"

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Channel;
using gfxtest::Get;
using gfxtest::kKey;
using gfxtest::Mix;
using gfxtest::Set;

namespace {

// A bitmap of varied pixels (every colour and alpha byte different), with the key colour at every
// pixel where (x + 2y) mod 5 = 0 when withKeys is set.
std::unique_ptr<fw::TBitmap> Noise(int w, int h, std::uint32_t seed, bool withKeys = false) {
    auto b = Bitmap32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = (static_cast<std::uint32_t>(x) * 73856093u) ^
                              (static_cast<std::uint32_t>(y) * 19349663u) ^ seed;
            v *= 2654435761u;
            Set(b.get(), x, y, withKeys && (x + 2 * y) % 5 == 0 ? kKey : v);
        }
    return b;
}

std::vector<std::uint32_t> Pixels(fw::TBitmap* b) {
    std::vector<std::uint32_t> v;
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x) v.push_back(Get(b, x, y));
    return v;
}

// A strip copied as separate pieces, one CopyByMask each: whole pieces from its top-left corner,
// the last column and row of pieces shortened.
void CopyPieceByPiece(const win::RECT& strip, const win::RECT& piece, fw::TBitmap* dst, fw::TBitmap* src,
                      const TCacheInfo& ci, bool updateTrans, const win::RECT& image) {
    const int pw = piece.right - piece.left, ph = piece.bottom - piece.top;
    if (pw <= 0 || ph <= 0) return;
    for (int y = strip.top; y < strip.bottom; y += ph)
        for (int x = strip.left; x < strip.right; x += pw) {
            const int w = std::min(pw, strip.right - x), h = std::min(ph, strip.bottom - y);
            CopyByMask(win::RECT{x, y, x + w, y + h},
                       win::RECT{piece.left, piece.top, piece.left + w, piece.top + h}, dst, src, ci,
                       updateTrans, image);
        }
}

std::uint32_t Pack(int b, int g, int r, int a) {
    return static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(a) << 24;
}

// Where the keyed copies put source pixels: destination (x, y) shows source (x - X + R.left,
// y - Y + R.top) when that lies in the inclusive rectangle R and inside the source.
struct KeyedCase {
    int X, Y;
    win::RECT R;
};
const KeyedCase kKeyedCases[] = {
    {0, 0, {0, 0, 5, 4}},   {2, 1, {1, 1, 3, 3}},       {-2, -1, {0, 0, 9, 9}}, {4, 3, {0, 0, 9, 9}},
    {1, 1, {-3, -2, 2, 2}}, {-5, 0, {-2, 0, 100, 100}}, {7, 0, {0, 0, 5, 5}},   {0, 6, {0, 0, 5, 5}},
    {0, 0, {4, 3, 1, 1}},   {3, -4, {0, 0, 5, 5}},
};

bool KeyedSource(const KeyedCase& c, fw::TBitmap* src, int x, int y, int& sx, int& sy) {
    sx = x - c.X + c.R.left;
    sy = y - c.Y + c.R.top;
    return sx >= std::max<int>(0, c.R.left) && sx <= std::min<int>(c.R.right, src->Width() - 1) &&
           sy >= std::max<int>(0, c.R.top) && sy <= std::min<int>(c.R.bottom, src->Height() - 1);
}

}  // namespace

// ---- Mixing ----

TEST(BlendingMix, MaskBlendKeepsWhiteGivesColourOnBlackAndKeepsAlpha) {
    auto b = Noise(4, 3, 1);
    const auto before = Pixels(b.get());
    auto mask = Noise(4, 3, 2);
    Set(mask.get(), 0, 0, 0xFFFFFFFF);
    Set(mask.get(), 1, 0, 0x00000000);
    const TsColor colour{0x12, 0x34, 0x56, 0};  // R, G, B
    BlendBmpByMask(b.get(), mask.get(), colour);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t s = before[y * 4 + x], m = Get(mask.get(), x, y);
            const std::uint32_t want =
                Pack(Mix(0x56, Channel(s, 0), Channel(m, 0)), Mix(0x34, Channel(s, 8), Channel(m, 8)),
                     Mix(0x12, Channel(s, 16), Channel(m, 16)), Channel(s, 24));
            EXPECT_EQ(Get(b.get(), x, y), want) << x << "," << y;
        }
    EXPECT_EQ(Get(b.get(), 1, 0) & 0xFFFFFF, 0x123456u);  // black: the colour (mix of 0 keeps it)
    auto other = Noise(3, 3, 5);
    const auto otherBefore = Pixels(other.get());
    BlendBmpByMask(other.get(), mask.get(), colour);  // sizes differ: nothing
    EXPECT_EQ(Pixels(other.get()), otherBefore);
}

TEST(BlendingMix, TransRectangleClipsAndRoundsHalfToEven) {
    for (const KeyedCase& c : kKeyedCases)
        for (double blend : {0.0, 0.25, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " R " << c.R.left << "," << c.R.top << ","
                                            << c.R.right << "," << c.R.bottom << " blend " << blend);
            auto src = Noise(5, 4, 3, true), dst = Noise(6, 5, 4);
            const auto before = Pixels(dst.get());
            BlendTransRectangle(dst.get(), c.X, c.Y, src.get(), c.R, blend, kKey);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x) {
                    const std::uint32_t d = before[y * 6 + x];
                    std::uint32_t want = d;
                    int sx, sy;
                    if (KeyedSource(c, src.get(), x, y, sx, sy) && Get(src.get(), sx, sy) != kKey) {
                        const std::uint32_t s = Get(src.get(), sx, sy);
                        want = d & 0xFF000000;
                        for (int shift : {0, 8, 16}) {
                            const double v =
                                Channel(s, shift) -
                                (static_cast<double>(Channel(s, shift)) - Channel(d, shift)) * blend;
                            want |= static_cast<std::uint32_t>(std::nearbyint(v)) << shift;
                        }
                    }
                    ASSERT_EQ(Get(dst.get(), x, y), want) << x << "," << y;
                }
        }
    // 0.5 between 3 and 0 is 1.5, rounded to 2; between 5 and 0 it is 2.5, rounded to 2.
    auto src = Bitmap32(1, 1, 0xFF000305), dst = Bitmap32(1, 1, 0);
    BlendTransRectangle(dst.get(), 0, 0, src.get(), win::RECT{0, 0, 0, 0}, 0.5, kKey);
    EXPECT_EQ(Get(dst.get(), 0, 0), 0x00000202u);
}

TEST(BlendingMix, TransBitmapMovesTowardTheColourAndSkipsTheKey) {
    auto b = Noise(5, 4, 7, true);
    const auto before = Pixels(b.get());
    const TsColor colour{200, 10, 128, 0};
    BlendTransBitmap(b.get(), 0.3, colour);
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t p = before[i];
        if (p == kKey) {
            EXPECT_EQ(Pixels(b.get())[i], kKey);
            continue;
        }
        std::uint32_t want = p & 0xFF000000;
        const int col[3] = {128, 10, 200};
        for (int c = 0; c < 3; ++c)
            want |= static_cast<std::uint32_t>(
                        std::nearbyint((static_cast<int>(Channel(p, 8 * c)) - col[c]) * 0.3 + col[c]))
                    << (8 * c);
        EXPECT_EQ(Pixels(b.get())[i], want) << i;
    }
}

TEST(BlendingMix, SumsMixEveryByteWithTheDestinationsShare) {
    // Widths whose rows end on a whole block of bytes and widths that leave bytes over, a button's
    // size, and white over white where every product is at its largest.
    struct Case {
        int W, H;
        std::uint8_t Weight;
        bool White;
    };
    for (const Case c : {Case{4, 3, 77, false}, Case{2, 2, 255, false}, Case{5, 3, 0, false},
                         Case{7, 2, 128, false}, Case{37, 3, 200, false}, Case{92, 24, 51, false},
                         Case{9, 2, 128, true}, Case{9, 2, 255, true}, Case{9, 2, 0, true}}) {
        auto dst = c.White ? Bitmap32(c.W, c.H, 0xFFFFFFFF) : Noise(c.W, c.H, 8);
        auto src = c.White ? Bitmap32(c.W, c.H, 0xFFFFFFFF) : Noise(c.W, c.H, 9);
        const auto d0 = Pixels(dst.get()), s0 = Pixels(src.get());
        SumBitmaps(dst.get(), src.get(), TsColor{c.Weight, 200, 1, 0});  // the low byte weighs
        const auto got = Pixels(dst.get());
        for (std::size_t i = 0; i < got.size(); ++i) {
            std::uint32_t want = 0;
            for (int shift : {0, 8, 16, 24})
                want |=
                    ((Channel(d0[i], shift) * c.Weight + Channel(s0[i], shift) * (255 - c.Weight) + 127) >> 8)
                    << shift;
            ASSERT_EQ(got[i], want) << c.W << "x" << c.H << " weight " << int{c.Weight} << " pixel " << i;
        }
    }
    // Bitmaps of different sizes are left as they are.
    auto src = Noise(4, 3, 9), small = Noise(3, 3, 1);
    const auto smallBefore = Pixels(small.get());
    SumBitmaps(small.get(), src.get(), TsColor{0, 0, 0, 0});
    EXPECT_EQ(Pixels(small.get()), smallBefore);
}

TEST(BlendingMix, SumIntoACopyOfTheSourceLeavesTheSourceAlone) {
    // The destination shares the source's pixels until it is written to; the source is only read.
    auto src = Noise(6, 3, 9);
    const auto s0 = Pixels(src.get());
    fw::TBitmap dst;
    dst.Assign(src.get());
    auto other = Noise(6, 3, 4);
    const auto o0 = Pixels(other.get());
    SumBitmaps(&dst, other.get(), TsColor{100, 0, 0, 0});
    EXPECT_EQ(Pixels(src.get()), s0);
    EXPECT_EQ(Pixels(other.get()), o0);
    SumBitmaps(&dst, src.get(), TsColor{100, 0, 0, 0});
    EXPECT_EQ(Pixels(src.get()), s0);
    for (std::size_t i = 0; i < s0.size(); ++i) {
        std::uint32_t twice = 0;
        for (int shift : {0, 8, 16, 24}) {
            const std::uint32_t m = (Channel(s0[i], shift) * 100 + Channel(o0[i], shift) * 155 + 127) >> 8;
            twice |= ((m * 100 + Channel(s0[i], shift) * 155 + 127) >> 8) << shift;
        }
        ASSERT_EQ(Pixels(&dst)[i], twice) << i;
    }
}

// Mixing into a third bitmap gives every byte the mix into a copy of the first gives it, at every
// width (whole blocks of bytes and bytes over) and weight; bitmaps it cannot mix are left alone.
TEST(BlendingMix, SumIntoAThirdBitmapEqualsTheSumIntoACopy) {
    struct Case {
        int W, H;
        std::uint8_t Weight;
    };
    for (const Case c : {Case{2, 2, 255}, Case{4, 3, 77}, Case{5, 3, 0}, Case{8, 2, 128}, Case{37, 3, 200},
                         Case{92, 24, 51}, Case{131, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " weight " << int{c.Weight});
        auto from = Noise(c.W, c.H, 21), source = Noise(c.W, c.H, 22), out = Noise(c.W, c.H, 23);
        const auto f0 = Pixels(from.get()), s0 = Pixels(source.get());
        ASSERT_TRUE(SumBitmapsInto(out.get(), from.get(), source.get(), c.Weight));
        fw::TBitmap copy;
        copy.Assign(from.get());
        SumBitmaps(&copy, source.get(), TsColor{c.Weight, 0, 0, 0});
        EXPECT_EQ(Pixels(out.get()), Pixels(&copy));
        EXPECT_EQ(Pixels(from.get()), f0);
        EXPECT_EQ(Pixels(source.get()), s0);
    }
    struct Refused {
        const char* Why;
        int OutW, FromW, SourceW, H;
    };
    for (const Refused r :
         {Refused{"out of another size", 5, 4, 4, 3}, Refused{"source of another size", 4, 4, 5, 3},
          Refused{"one row", 4, 4, 4, 1}, Refused{"one column", 1, 1, 1, 3}}) {
        SCOPED_TRACE(r.Why);
        auto out = Noise(r.OutW, r.H, 24), from = Noise(r.FromW, r.H, 25), source = Noise(r.SourceW, r.H, 26);
        const auto o0 = Pixels(out.get());
        EXPECT_FALSE(SumBitmapsInto(out.get(), from.get(), source.get(), 100));
        EXPECT_EQ(Pixels(out.get()), o0);
    }
    auto from = Noise(4, 3, 27), same = Noise(4, 3, 28);
    EXPECT_FALSE(SumBitmapsInto(from.get(), from.get(), same.get(), 100))
        << "out must be a bitmap of its own";
    auto grey = Noise(4, 3, 29);
    grey->SetPixelFormat(fw::pf24bit);
    EXPECT_FALSE(SumBitmapsInto(Noise(4, 3, 30).get(), grey.get(), same.get(), 100)) << "a 24-bit picture";
}

TEST(BlendingMix, SumRectUsesTheRectanglesOwnRowsAndClips) {
    struct Case {
        win::RECT R;
        win::POINT P;
    };
    const Case cases[] = {{{0, 10, 4, 14}, {1, 0}}, {{2, 3, 6, 8}, {-2, -1}}, {{-3, -2, 5, 5}, {0, 0}},
                          {{0, 0, 50, 50}, {3, 4}}, {{0, 0, 6, 16}, {6, 0}},  {{6, 0, 9, 3}, {0, 0}},
                          {{0, 0, 6, 16}, {-10, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.R.left << "," << c.R.top << " at " << c.P.x << "," << c.P.y);
        auto dst = Noise(6, 6, 10), src = Noise(6, 16, 11);
        const auto d0 = Pixels(dst.get());
        SumBmpRect(dst.get(), src.get(), 100, c.R, c.P);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Destination (x, y) shows source (x - P.x + R.left, y - P.y + R.top) when that lies in R
                // and in the source.
                const int sx = x - c.P.x + c.R.left, sy = y - c.P.y + c.R.top;
                const std::uint32_t d = d0[y * 6 + x];
                std::uint32_t want = d;
                if (sx >= std::max<int>(0, c.R.left) && sx < std::min<int>(c.R.right, 6) &&
                    sy >= std::max<int>(0, c.R.top) && sy < std::min<int>(c.R.bottom, 16)) {
                    const std::uint32_t s = Get(src.get(), sx, sy);
                    want = 0;
                    for (int shift : {0, 8, 16, 24})
                        want |= ((Channel(d, shift) * 100 + Channel(s, shift) * 155 + 127) >> 8) << shift;
                }
                ASSERT_EQ(Get(dst.get(), x, y), want) << x << "," << y;
            }
    }
}

TEST(BlendingMix, SumByMaskVariants) {
    auto s1 = Noise(4, 4, 12), s2 = Noise(4, 4, 13), mask = Noise(4, 4, 14), out = Noise(4, 4, 15);
    const auto o0 = Pixels(out.get());
    SumBitmapsByMask(out.get(), s1.get(), s2.get(), mask.get(), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t a = Get(s1.get(), x, y), b = Get(s2.get(), x, y), m = Get(mask.get(), x, y);
            std::uint32_t want = o0[y * 4 + x] & 0xFF000000;
            for (int shift : {0, 8, 16})
                want |= Mix(Channel(b, shift), Channel(a, shift), static_cast<int>(Channel(m, shift)))
                        << shift;
            EXPECT_EQ(Get(out.get(), x, y), want);
        }
    SumBitmapsByMask(out.get(), s1.get(), s2.get(), nullptr, 64);
    const std::uint32_t a = Get(s1.get(), 2, 3), b = Get(s2.get(), 2, 3);
    EXPECT_EQ(Get(out.get(), 2, 3) & 0xFFFFFF, Mix(Channel(b, 0), Channel(a, 0), 64) |
                                                   Mix(Channel(b, 8), Channel(a, 8), 64) << 8 |
                                                   Mix(Channel(b, 16), Channel(a, 16), 64) << 16);

    // SumByMask over a rectangle only, every coordinate the same in all three.
    auto b1 = Noise(5, 5, 16), b2 = Noise(5, 5, 17), m = Noise(5, 5, 18);
    const auto b10 = Pixels(b1.get());
    SumByMask(b1.get(), b2.get(), m.get(), win::RECT{1, 2, 4, 5});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint32_t d = b10[y * 5 + x];
            std::uint32_t want = d;
            if (x >= 1 && x < 4 && y >= 2) {
                const std::uint32_t s = Get(b2.get(), x, y), w = Get(m.get(), x, y);
                want = d & 0xFF000000;
                for (int shift : {0, 8, 16})
                    want |= Mix(Channel(s, shift), Channel(d, shift), static_cast<int>(Channel(w, shift)))
                            << shift;
            }
            EXPECT_EQ(Get(b1.get(), x, y), want) << x << "," << y;
        }
    // A rectangle reaching past the bitmaps (but no larger than Bitmap1) stops at their edges.
    SumByMask(b1.get(), b2.get(), m.get(), win::RECT{3, 3, 8, 8});
    const auto b11 = Pixels(b1.get());
    SumByMask(b1.get(), b2.get(), m.get(), win::RECT{0, 0, 6, 5});  // wider than Bitmap1: nothing
    EXPECT_EQ(Pixels(b1.get()), b11);
}

TEST(BlendingMix, SumByMaskWith32WeighsTheSourceAlphaByTheMask) {
    auto dst = Noise(3, 1, 19), src = Noise(3, 1, 20), mask = Bitmap32(3, 1);
    Set(mask.get(), 0, 0, 0x00000000);
    Set(mask.get(), 1, 0, 0x00FF0000);  // red 255: kept
    Set(mask.get(), 2, 0, 0x0040FFFF);  // red 64: only red counts
    const auto d0 = Pixels(dst.get());
    SumByMaskWith32(dst.get(), src.get(), mask.get(), win::RECT{0, 0, 3, 1});
    for (int x = 0; x < 3; ++x) {
        const std::uint32_t d = d0[x], s = Get(src.get(), 0 + x, 0);
        const int alpha = static_cast<int>(Channel(s, 24));
        const int w = x == 0 ? alpha : ((255 - 64) * alpha) >> 8;
        std::uint32_t want = d;
        if (x != 1) {
            want = d & 0xFF000000;
            for (int shift : {0, 8, 16}) want |= Mix(Channel(d, shift), Channel(s, shift), w) << shift;
        }
        EXPECT_EQ(Get(dst.get(), x, 0), want) << x;
    }
}

// ---- Alpha copies through a mask ----

TEST(BlendingMaskCopy, AlphaGrowsTowardOpaque) {
    struct Case {
        std::uint32_t d, s, want;
    };
    const Case cases[] = {
        {0x00000000, 0x80FF0000, 0x80000000u | Mix(0, 255, 128) << 16},
        {0xFF000000, 0x80FF0000, 0xFF000000u | Mix(0, 255, 128) << 16},
        {0x40102030, 0x00FFFFFF, 0x40102030},  // alpha 0: nothing
        {0x40000000, 0xC0000000, (0x40u + 0xC0u * (255u - 0x40u) / 255u) << 24},
    };
    for (const Case& c : cases) {
        auto dst = Bitmap32(2, 2, c.d), src = Bitmap32(2, 2, c.s);
        CopyByMask(win::RECT{0, 0, 2, 2}, win::RECT{0, 0, 2, 2}, dst.get(), src.get(), EmptyCI, false);
        EXPECT_EQ(Get(dst.get(), 1, 1), c.want) << std::hex << c.s << " over " << c.d;
    }
}

TEST(BlendingMaskCopy, KeyFromBackgroundIsOpaqueAndClipsLikeTheAlphaCopy) {
    auto cache = gfxtest::Positions(4, 4, 0x11);
    const TCacheInfo ci = MakeCacheInfo(cache.get(), 1, 1);
    auto src = Bitmap32(5, 3, kKey);
    Set(src.get(), 4, 0, 0xFF123456);
    for (bool fromBackground : {false, true}) {
        auto dst = Bitmap32(4, 3, 0x22222222);
        // The destination rectangle starts 2 columns left of the bitmap: source columns 2.. land at 0..
        CopyByMask(win::RECT{-2, 0, 4, 3}, win::RECT{0, 0, 6, 3}, dst.get(), src.get(), ci, fromBackground);
        EXPECT_EQ(Get(dst.get(), 2, 0),
                  Pack(Mix(0x22, 0x56, 255), Mix(0x22, 0x34, 255), Mix(0x22, 0x12, 255), 0xFF));
        // Background position x 1 + 0.. ; columns past the cache's right edge (x 3 -> 4) end the row.
        EXPECT_EQ(Get(dst.get(), 0, 1), fromBackground ? 0xFF000000u | (2 * 16 + 1) : 0x22222222u);
        EXPECT_EQ(Get(dst.get(), 3, 1), 0x22222222u);
    }
}

TEST(BlendingMaskCopy, OwnMaskRowsSelectSourceOrDestination) {
    // A 3 x 4 skin image: rows 0..1 the picture, rows 2..3 its mask.
    auto src = Bitmap32(3, 4);
    Set(src.get(), 0, 0, 0x00102030);
    Set(src.get(), 1, 0, 0x00405060);
    Set(src.get(), 2, 0, kKey);
    Set(src.get(), 0, 1, 0x00708090);
    Set(src.get(), 1, 1, 0x00A0B0C0);
    Set(src.get(), 2, 1, 0x00D0E0F0);
    Set(src.get(), 0, 2, 0x00000000);  // black: the source
    Set(src.get(), 1, 2, 0x00FFFFFF);  // white: the destination (nearly)
    Set(src.get(), 2, 2, 0x00000000);
    Set(src.get(), 0, 3, 0x00808080);
    Set(src.get(), 1, 3, 0x00FF0000);
    Set(src.get(), 2, 3, 0x00000000);
    const win::RECT image{0, 0, 3, 4};
    auto expected = [&](std::uint32_t d, int x, int y, std::uint32_t alpha) {
        const std::uint32_t s = Get(src.get(), x, y), m = Get(src.get(), x, y + 2);
        std::uint32_t want = alpha;
        for (int shift : {0, 8, 16})
            want |= Mix(Channel(s, shift), Channel(d, shift), static_cast<int>(Channel(m, shift))) << shift;
        return want;
    };
    {
        TCacheInfo ci;
        ci.FallbackColor = 0x00332211;
        auto dst = Bitmap32(3, 2, 0x44556677);
        CopyByMask(win::RECT{0, 0, 3, 2}, win::RECT{0, 0, 3, 2}, dst.get(), src.get(), ci, true, image);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                if (!(x == 2 && y == 0)) {
                    EXPECT_EQ(Get(dst.get(), x, y), expected(0x44556677, x, y, 0x44000000)) << x << "," << y;
                }
        EXPECT_EQ(Get(dst.get(), 2, 0), 0x00112233u);  // the key: the fallback colour as a pixel
    }
    {
        auto cache = Bitmap32(3, 2, 0x10ABCDEF);
        const TCacheInfo ci = MakeCacheInfo(cache.get(), 0, 0);
        auto dst = Bitmap32(3, 2, 0x00556677);
        CopyByMask(win::RECT{0, 0, 3, 2}, win::RECT{0, 0, 3, 2}, dst.get(), src.get(), ci, true, image);
        EXPECT_EQ(Get(dst.get(), 0, 1), expected(0x00556677, 0, 1, 0xFF000000));
        EXPECT_EQ(Get(dst.get(), 2, 0), 0xFFABCDEFu);  // the key: the background, opaque
    }
    // A mask rectangle taller than the image cannot send the mask rows below the bitmap.
    auto dst = Bitmap32(3, 2, 0x00556677);
    CopyByMask(win::RECT{0, 0, 3, 2}, win::RECT{0, 0, 3, 2}, dst.get(), src.get(), EmptyCI, false,
               win::RECT{0, 0, 3, 40});
    EXPECT_EQ(Get(dst.get(), 0, 0), expected(0x00556677, 0, 0, 0));
}

// Wide rows: long runs under a black mask, broken by mixed pixels and keys anywhere in them, copied
// into the middle of a taller destination over a ready background and without one.
TEST(BlendingMaskCopy, LongRowsMatchThePixelByPixelMix) {
    constexpr int kW = 37, kH = 5;
    // The picture's pixels are half opaque: their alpha never reaches the destination.
    auto src = Bitmap32(kW, 2 * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool key = (x * 7 + y * 3) % 11 == 0;
            Set(src.get(), x, y, key ? kKey : 0x80102030u + static_cast<std::uint32_t>(x * 0x010305 + y));
            // Mostly black masks, a mixed pixel every few, a white one now and then.
            const std::uint32_t mask = (x + y) % 6 == 0 ? 0x00406080u : (x % 13 == 5 ? 0x00FFFFFFu : 0u);
            Set(src.get(), x, y + kH, mask);
        }
    const win::RECT image{0, 0, kW, 2 * kH};
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready ? "over a ready background" : "without a background");
        // Every background pixel differs, so a key shows which one it took.
        auto cache = Noise(kW + 10, kH + 10, 0xB4C6);
        TCacheInfo ci = ready ? MakeCacheInfo(cache.get(), 0, 0) : TCacheInfo{};
        ci.FallbackColor = 0x00332211;
        auto dst = Bitmap32(kW + 6, kH + 4, 0x44556677);
        CopyByMask(win::RECT{3, 2, 3 + kW, 2 + kH}, win::RECT{0, 0, kW, kH}, dst.get(), src.get(), ci, true,
                   image);
        for (int y = 0; y < kH + 4; ++y)
            for (int x = 0; x < kW + 6; ++x) {
                const int sx = x - 3, sy = y - 2;
                std::uint32_t want = 0x44556677;
                if (sx >= 0 && sx < kW && sy >= 0 && sy < kH) {
                    const std::uint32_t sp = Get(src.get(), sx, sy), m = Get(src.get(), sx, sy + kH);
                    if (sp == kKey) {
                        want = ready ? 0xFF000000u | (Get(cache.get(), x, y) & 0xFFFFFFu) : 0x00112233u;
                    } else {
                        want = ready ? 0xFF000000u : 0x44000000u;
                        for (int shift : {0, 8, 16})
                            want |= Mix(Channel(sp, shift), Channel(0x44556677, shift),
                                        static_cast<int>(Channel(m, shift)))
                                    << shift;
                    }
                }
                ASSERT_EQ(Get(dst.get(), x, y), want) << x << "," << y;
            }
    }
}

// A strip copied in one call matches the same strip copied piece by piece, pixel for pixel.
TEST(BlendingMaskCopy, TiledStripMatchesThePieceByPieceCopy) {
    // A 23 x 16 skin image: rows 0..7 the picture (half opaque, keys scattered), rows 8..15 its mask:
    // mostly black, every row's mixed and white pixels elsewhere and of their own value, so a mask
    // read from another row shows.
    constexpr int kW = 23, kH = 16;
    auto src = Noise(kW, kH, 0x5EED);
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW; ++x) {
            if ((x * 7 + y * 3) % 11 == 0)
                Set(src.get(), x, y, kKey);
            else
                Set(src.get(), x, y, (Get(src.get(), x, y) & 0xFFFFFF) | 0x80000000u);
            const auto row = static_cast<std::uint32_t>(y);
            const std::uint32_t mask = (x + 2 * y) % 7 == 0 ? 0x00406080u + row * 0x00010305u
                                       : x % 10 == 9        ? 0x00FFFFFFu - row
                                                            : 0u;
            Set(src.get(), x, y + kH / 2, mask);
        }
    const win::RECT image{0, 0, kW, kH};
    // Half again as tall: the mask offset is then limited by the source's bottom, by how much depends
    // on the height of the piece after clipping.
    const win::RECT tallImage{0, 0, kW, kH + kH / 2};
    struct Case {
        const char* what;
        win::RECT strip, piece, image;
    };
    const Case cases[] = {
        {"a whole number of pieces", {2, 1, 22, 4}, {3, 0, 8, 3}, image},
        {"shortened last pieces across and down", {1, 0, 24, 11}, {4, 1, 13, 5}, image},
        {"pieces one pixel wide", {0, 2, 30, 5}, {7, 2, 8, 5}, image},
        {"one-pixel pieces down a column", {5, 0, 7, 12}, {11, 3, 12, 4}, image},
        {"a strip starting above and left of the bitmap", {-7, -5, 17, 8}, {2, 1, 11, 6}, image},
        {"a strip reaching past the right and bottom edges", {19, 6, 45, 20}, {1, 2, 8, 6}, image},
        {"a shortened last band reading lower mask rows", {3, 0, 7, 13}, {2, 1, 6, 6}, tallImage},
        {"a band cut by the bitmap's bottom reading lower mask rows",
         {10, 4, 20, 15},
         {0, 0, 10, 6},
         tallImage},
        {"a piece reaching past the image's left and top", {0, 0, 25, 9}, {-3, -2, 4, 3}, image},
        {"a piece reaching past the image's right edge", {1, 1, 29, 7}, {18, 2, 27, 5}, image},
        {"a strip wholly right of the bitmap", {31, 0, 40, 5}, {0, 0, 4, 4}, image},
    };
    // The pieces of a frame copy without a background; keys may also take the fallback colour or a
    // background that ends left of the strip's right end and starts below its first row.
    auto cache = Noise(14, 9, 0xCAC4E);
    TCacheInfo fallback;
    fallback.FallbackColor = 0x00332211;
    const struct {
        const char* what;
        TCacheInfo ci;
        bool updateTrans;
    } modes[] = {
        {"without a background", EmptyCI, false},
        {"keys given the fallback colour", fallback, true},
        {"keys from a background", MakeCacheInfo(cache.get(), 1, -1), true},
    };
    for (const Case& c : cases)
        for (const auto& mode : modes) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << mode.what);
            auto want = Noise(30, 12, 0xD57), got = Noise(30, 12, 0xD57);
            CopyPieceByPiece(c.strip, c.piece, want.get(), src.get(), mode.ci, mode.updateTrans, c.image);
            CopyByMaskTiled(c.strip, c.piece, got.get(), src.get(), mode.ci, mode.updateTrans, c.image);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 30; ++x)
                    ASSERT_EQ(Get(got.get(), x, y), Get(want.get(), x, y)) << "pixel " << x << "," << y;
            // With a part to keep, cutting pieces in the middle: that part is left as it was, the
            // rest is copied as without it.
            const win::RECT keep{4, 2, 13, 7};
            auto kept = Noise(30, 12, 0xD57), before = Noise(30, 12, 0xD57);
            CopyByMaskTiled(c.strip, c.piece, kept.get(), src.get(), mode.ci, mode.updateTrans, c.image,
                            keep);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 30; ++x) {
                    const bool inKeep = x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom;
                    ASSERT_EQ(Get(kept.get(), x, y), Get(inKeep ? before.get() : want.get(), x, y))
                        << "kept, pixel " << x << "," << y;
                }
        }
}

// ---- Tiled mask copy against a plain reference ----

namespace qorvel::test::blending_tiled {

// One piece's row part [from, to) of destination row y, source pixels from column sx0 (at from) on
// source row sy, mask on row sy + maskOffset: the rules of the mask copy written out pixel by pixel.
void ReferenceSegment(fw::TBitmap* dst, fw::TBitmap* src, const TCacheInfo& ci, bool updateTrans, int from,
                      int to, int y, int sx0, int sy, int maskOffset) {
    for (int x = from; x < to; ++x) {
        const int sx = sx0 + (x - from);
        const std::uint32_t s = Get(src, sx, sy), m = Get(src, sx, sy + maskOffset), d = Get(dst, x, y);
        if (s == kKey) {
            if (!updateTrans) continue;
            if (!ci.Ready) {
                Set(dst, x, y, SwapColor(ci.FallbackColor));
                continue;
            }
            const int bx = ci.X + x, by = ci.Y + y;
            if (by < 0 || bx >= ci.Bmp->Width()) return;  // the rest of the piece's row is left
            if (by >= ci.Bmp->Height() || bx < 0) continue;
            Set(dst, x, y, 0xFF000000u | (Get(ci.Bmp, bx, by) & 0xFFFFFFu));
            continue;
        }
        std::uint32_t out = ci.Ready ? 0xFF000000u : (d & 0xFF000000u);
        for (int shift : {0, 8, 16}) {
            const int sc = static_cast<int>(Channel(s, shift)), dc = static_cast<int>(Channel(d, shift));
            const int mc = static_cast<int>(Channel(m, shift));
            out |= static_cast<std::uint32_t>(((dc - sc) * mc + sc * 256) >> 8) << shift;
        }
        Set(dst, x, y, out);
    }
}

// The strip as pieces laid from its top-left corner, each clipped to both bitmaps on its own, its
// mask rows found from its clipped height, the part inside Keep left.
void ReferenceTiled(const win::RECT& strip, const win::RECT& piece, fw::TBitmap* dst, fw::TBitmap* src,
                    const TCacheInfo& ci, bool updateTrans, const win::RECT& image, const win::RECT& keep) {
    const int pw = piece.right - piece.left, ph = piece.bottom - piece.top;
    if (pw <= 0 || ph <= 0) return;
    for (int py = strip.top; py < strip.bottom; py += ph)
        for (int px = strip.left; px < strip.right; px += pw) {
            int dx = px, dy = py, sx = piece.left, sy = piece.top;
            int w = std::min(pw, strip.right - px), h = std::min(ph, strip.bottom - py);
            if (dx < 0) sx -= dx, w += dx, dx = 0;
            if (sx < 0) dx -= sx, w += sx, sx = 0;
            if (dy < 0) sy -= dy, h += dy, dy = 0;
            if (sy < 0) dy -= sy, h += sy, sy = 0;
            w = std::min({w, dst->Width() - dx, src->Width() - sx});
            h = std::min({h, dst->Height() - dy, src->Height() - sy});
            if (w <= 0 || h <= 0) continue;
            const int maskOffset = std::min<int>((image.bottom - image.top) / 2, src->Height() - sy - h);
            for (int r = 0; r < h; ++r) {
                const int y = dy + r, maskRow = sy + r + maskOffset;
                if (maskRow < 0 || maskRow >= src->Height()) continue;
                if (y >= keep.top && y < keep.bottom && keep.left < keep.right) {
                    const int leftEnd = std::min<int>(dx + w, keep.left),
                              rightStart = std::max<int>(dx, keep.right);
                    if (dx < leftEnd)
                        ReferenceSegment(dst, src, ci, updateTrans, dx, leftEnd, y, sx, sy + r, maskOffset);
                    if (rightStart < dx + w)
                        ReferenceSegment(dst, src, ci, updateTrans, rightStart, dx + w, y,
                                         sx + rightStart - dx, sy + r, maskOffset);
                } else {
                    ReferenceSegment(dst, src, ci, updateTrans, dx, dx + w, y, sx, sy + r, maskOffset);
                }
            }
        }
}

// A 48 x 20 skin image: rows 0..9 the picture, rows 10..19 its mask. The mask has long runs of
// black (the source), white (nearly the destination) and partial values, single pixels of each in
// between, channels of their own value, and every run starting at another column on every row; the
// picture has opaque, half and fully transparent pixels and keys, including keys under a black mask.
std::unique_ptr<fw::TBitmap> SkinImage() {
    constexpr int kW = 48, kRows = 10;
    auto src = Noise(kW, 2 * kRows, 0x7A11ED);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t alpha = (x + y) % 3 == 0 ? 0xFF000000u : (x + y) % 3 == 1 ? 0x80000000u : 0u;
            const bool key = (x * 5 + y * 3) % 17 == 0;
            Set(src.get(), x, y, key ? kKey : (Get(src.get(), x, y) & 0xFFFFFFu) | alpha);
            const int run = ((x + 3 * y) / 9) % 4;  // runs of 9 pixels, shifted by 3 columns per row
            std::uint32_t mask = 0;
            if (x % 11 == 7)
                mask = 0x00FF0080u;  // a lone pixel of mixed channels
            else if (run == 1)
                mask = 0x00FFFFFFu;
            else if (run == 2)
                mask = 0x00406080u + static_cast<std::uint32_t>(x * 0x010203);
            else if (run == 3)
                mask = static_cast<std::uint32_t>(x * 37 + y) & 0x00FFFFFFu;  // any value
            // Mask alpha bytes of every kind: only the colour channels weigh.
            mask |= static_cast<std::uint32_t>((x * 29) & 0xFF) << 24;
            Set(src.get(), x, y + kRows, mask);
        }
    return src;
}

}  // namespace qorvel::test::blending_tiled

// The tiled copy gives, pixel for pixel, what the rules give written out one pixel at a time.
TEST(BlendingMaskCopy, TiledCopyMatchesThePlainReference) {
    namespace ref = qorvel::test::blending_tiled;
    auto src = ref::SkinImage();
    const win::RECT image{0, 0, 48, 20};
    const win::RECT tallImage{0, 0, 48, 28};  // mask offset limited by the image's bottom
    struct Case {
        const char* what;
        int dstW, dstH;
        win::RECT strip, piece, image, keep;
    };
    const Case cases[] = {
        {"one piece as wide as a row", 64, 12, {0, 0, 48, 10}, {0, 0, 48, 10}, image, {}},
        {"wide piece, not dividing the strip", 100, 24, {3, 1, 97, 23}, {5, 2, 44, 9}, image, {}},
        {"narrow pieces of every short width", 70, 9, {0, 0, 70, 9}, {13, 1, 16, 8}, image, {}},
        {"pieces one pixel wide", 40, 6, {2, 0, 39, 6}, {20, 3, 21, 7}, image, {}},
        {"pieces of five columns past the destination's right",
         41,
         10,
         {6, 2, 90, 9},
         {1, 0, 6, 4},
         image,
         {}},
        {"strip starting above and left of the destination",
         50,
         14,
         {-9, -7, 44, 12},
         {4, 1, 21, 8},
         image,
         {}},
        {"strip reaching past the bottom right corner", 33, 15, {10, 8, 60, 40}, {7, 3, 24, 10}, image, {}},
        {"piece past the image's left and top", 60, 12, {0, 0, 60, 12}, {-4, -3, 17, 6}, image, {}},
        {"piece past the image's right edge", 60, 12, {2, 1, 58, 11}, {40, 0, 60, 7}, image, {}},
        {"shortened last band reading lower mask rows", 40, 17, {0, 0, 40, 17}, {3, 2, 38, 8}, tallImage, {}},
        {"the middle kept", 80, 20, {0, 0, 80, 20}, {2, 1, 19, 7}, image, {7, 3, 61, 15}},
        {"kept part past the strip", 50, 12, {5, 2, 45, 12}, {0, 0, 33, 5}, image, {-5, 4, 30, 40}},
        {"destination one pixel", 1, 1, {0, 0, 5, 5}, {0, 0, 48, 10}, image, {}},
        {"rows too long to keep every source row laid out",
         27000,
         23,
         {0, 0, 27000, 23},
         {9, 0, 14, 10},
         image,
         {}},
    };
    auto cache = Noise(70, 30, 0xBAC6);
    TCacheInfo fallback;
    fallback.FallbackColor = 0x00332211;
    const struct {
        const char* what;
        TCacheInfo ci;
        bool updateTrans;
    } modes[] = {
        {"without a background", EmptyCI, false},
        {"keys given the fallback colour", fallback, true},
        {"over a ready background, keys left", MakeCacheInfo(cache.get(), 2, 1), false},
        {"keys from a background ending inside the strip", MakeCacheInfo(cache.get(), 25, -2), true},
    };
    for (const Case& c : cases)
        for (const auto& mode : modes) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << mode.what);
            auto want = Noise(c.dstW, c.dstH, 0xD5), got = Noise(c.dstW, c.dstH, 0xD5);
            ref::ReferenceTiled(c.strip, c.piece, want.get(), src.get(), mode.ci, mode.updateTrans, c.image,
                                c.keep);
            CopyByMaskTiled(c.strip, c.piece, got.get(), src.get(), mode.ci, mode.updateTrans, c.image,
                            c.keep);
            for (int y = 0; y < c.dstH; ++y)
                for (int x = 0; x < c.dstW; ++x)
                    ASSERT_EQ(Get(got.get(), x, y), Get(want.get(), x, y)) << "pixel " << x << "," << y;
        }
}

// ---- Keyed copies ----

TEST(BlendingKeyed, TransBitmapsWriteOpaqueAndClip) {
    const std::pair<int, int> positions[] = {{0, 0}, {2, 1}, {-2, -1}, {5, 3}, {6, 0}, {-4, 0}};
    for (auto [X, Y] : positions) {
        SCOPED_TRACE(testing::Message() << X << "," << Y);
        auto src = Noise(4, 3, 21, true), dst = Noise(6, 4, 22);
        const auto d0 = Pixels(dst.get());
        CopyTransBitmaps(dst.get(), src.get(), X, Y, TsColor::FromC(0xFF00FF));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                std::uint32_t want = d0[y * 6 + x];
                const int sx = x - X, sy = y - Y;
                if (sx >= 0 && sy >= 0 && sx < 4 && sy < 3 && Get(src.get(), sx, sy) != kKey)
                    want = Get(src.get(), sx, sy) | 0xFF000000;
                ASSERT_EQ(Get(dst.get(), x, y), want) << x << "," << y;
            }
    }
    // A 24-bit source: pixels compared as blue + green * 256 + red * 65536, written opaque.
    fw::TBitmap src24;
    src24.SetPixelFormat(fw::pf24bit);
    src24.SetSize(2, 1);
    auto* line = static_cast<std::uint8_t*>(src24.ScanLine(0));
    const std::uint8_t bytes[6] = {0x01, 0x02, 0x03, 0xFF, 0x00, 0xFF};
    std::memcpy(line, bytes, 6);
    auto dst = Bitmap32(2, 1, 0x12121212);
    CopyTransBitmaps(dst.get(), &src24, 0, 0, TsColor::FromC(0xFF00FF));
    EXPECT_EQ(Get(dst.get(), 0, 0), 0xFF030201u);
    EXPECT_EQ(Get(dst.get(), 1, 0), 0x12121212u);
}

TEST(BlendingKeyed, TransRectModes) {
    auto cache = gfxtest::Positions(6, 5, 0x05);
    const TCacheInfo ready = MakeCacheInfo(cache.get(), 0, 0);
    TCacheInfo notReady;
    notReady.FallbackColor = 0x00654321;
    enum Mode { Background, KeepKey, Fallback, IntoCache, NoAlphaKey };
    for (const KeyedCase& c : kKeyedCases)
        for (Mode mode : {Background, KeepKey, Fallback, IntoCache, NoAlphaKey}) {
            SCOPED_TRACE(testing::Message()
                         << c.X << "," << c.Y << " R " << c.R.left << "," << c.R.top << " mode " << mode);
            auto src = Noise(5, 4, 31, true);
            auto own = Noise(6, 5, 32);
            fw::TBitmap* dst = own.get();
            auto cacheCopy = Bitmap32(6, 5);
            if (mode == IntoCache) {
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 6; ++x) Set(cacheCopy.get(), x, y, Get(cache.get(), x, y));
                dst = cacheCopy.get();
            }
            const auto d0 = Pixels(dst);
            const TCacheInfo ci = mode == IntoCache ? MakeCacheInfo(cacheCopy.get(), 0, 0) : ready;
            if (mode == NoAlphaKey)
                CopyTransRectA(dst, src.get(), c.X, c.Y, c.R, 0xFF00FF, EmptyCI);
            else
                CopyTransRect(dst, src.get(), c.X, c.Y, c.R, 0xFF00FF, mode == Fallback ? notReady : ci,
                              mode != KeepKey);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x) {
                    const std::uint32_t d = d0[y * 6 + x];
                    std::uint32_t want = d;
                    int sx, sy;
                    if (KeyedSource(c, src.get(), x, y, sx, sy)) {
                        const std::uint32_t s = Get(src.get(), sx, sy);
                        const bool key = s == kKey;
                        switch (mode) {
                            case Background:
                                want = key ? (Get(cache.get(), x, y) | 0xFF000000) : (s | 0xFF000000);
                                break;
                            case IntoCache:
                                want = key ? d : (s | 0xFF000000);
                                break;
                            case KeepKey:
                            case NoAlphaKey:
                                want = key ? d : s;
                                break;
                            case Fallback:
                                want = key ? 0xFF214365u : s;
                                break;
                        }
                    }
                    ASSERT_EQ(Get(dst, x, y), want) << x << "," << y;
                }
        }
}

TEST(BlendingKeyed, AlphaKeyedCopyNeedsAlphaZeroForTheKey) {
    auto src = Bitmap32(2, 1);
    Set(src.get(), 0, 0, 0x00FF00FF);
    Set(src.get(), 1, 0, 0xFFFF00FF);  // opaque magenta is not the key
    auto dst = Bitmap32(2, 1, 0x01010101);
    CopyTransRectA(dst.get(), src.get(), 0, 0, win::RECT{0, 0, 1, 0}, 0xFF00FF, EmptyCI);
    EXPECT_EQ(Get(dst.get(), 0, 0), 0x01010101u);
    EXPECT_EQ(Get(dst.get(), 1, 0), 0xFFFF00FFu);
}

// ---- Quarter turn ----

TEST(BlendingRotate, QuarterTurnsMoveEveryPixel) {
    for (bool clockwise : {true, false}) {
        auto src = Noise(3, 2, 40);
        fw::TBitmap* raw = src.get();
        std::unique_ptr<fw::TBitmap> r(MakeRotated90(raw, clockwise, false));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(raw, src.get());
        ASSERT_EQ(r->Width(), 2);
        ASSERT_EQ(r->Height(), 3);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const int rx = clockwise ? 2 - 1 - y : y, ry = clockwise ? x : 3 - 1 - x;
                EXPECT_EQ(Get(r.get(), rx, ry), Get(src.get(), x, y)) << clockwise << " " << x << "," << y;
            }
        if (clockwise) {
            EXPECT_EQ(Get(r.get(), 1, 0),
                      Get(src.get(), 0, 0));  // top-right of the result: top-left of the source
        }
    }
}

TEST(BlendingRotate, NarrowAndForeignSourcesAndFreeing) {
    fw::TBitmap* line = CreateBmp32(5, 1).release();  // freed by the rotation
    std::unique_ptr<fw::TBitmap> r(MakeRotated90(line, true, true));
    EXPECT_EQ(line, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Width(), 1);
    EXPECT_EQ(r->Height(), 5);
    auto* b24 = new fw::TBitmap();
    b24->SetPixelFormat(fw::pf24bit);
    b24->SetSize(4, 4);
    EXPECT_EQ(MakeRotated90(b24, false, true), nullptr);
    EXPECT_EQ(b24, nullptr);
}

// ---- Shadows ----

TEST(BlendingShadow, FadeRectCopiesFillsOrShadesByTransparency) {
    auto src = Noise(8, 8, 50);
    auto dst = Bitmap32(12, 12, 0x00000000);
    const win::RECT area{1, 1, 7, 7};
    FadeRect(src->Canvas(), area, dst->Canvas()->Handle(), win::POINT{2, 3}, 100, 0x000000FF, 2, ssRectangle);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Get(dst.get(), 2 + x, 3 + y) & 0xFFFFFF, Get(src.get(), 1 + x, 1 + y) & 0xFFFFFF);
    EXPECT_EQ(Get(dst.get(), 8, 3) & 0xFFFFFF, 0u);
    FadeRect(src->Canvas(), area, dst->Canvas()->Handle(), win::POINT{2, 3}, 0, 0x000000FF, 2, ssRectangle);
    EXPECT_EQ(Get(dst.get(), 2, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Get(dst.get(), 7, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Get(dst.get(), 8, 8) & 0xFFFFFF, 0u);

    // In between: the middle of the shape has the grey Base = 40 * 255 div 100 = 102.
    auto plain = Bitmap32(20, 20, 0xFF408020);
    auto out = Bitmap32(20, 20);
    FadeRect(plain->Canvas(), win::RECT{0, 0, 20, 20}, out->Canvas()->Handle(), win::POINT{0, 0}, 40,
             0x00FF0000, 3, ssEllipse);
    const std::uint32_t mid = Get(out.get(), 10, 10);
    EXPECT_EQ(Channel(mid, 0), Mix(0xFF, 0x20, 102));
    EXPECT_EQ(Channel(mid, 8), Mix(0x00, 0x80, 102));
    EXPECT_EQ(Channel(mid, 16), Mix(0x00, 0x40, 102));
}

TEST(BlendingShadow, FadeBmpShadesTheMiddleAndKeepsTheOutside) {
    auto b = Bitmap32(24, 16, 0xFF808080);
    FadeBmp(b.get(), win::RECT{2, 2, 22, 14}, 20, TsColor{0, 0, 0, 0}, 3, 0);
    // The innermost grey is Base = 51: middle pixels keep 51/256 of themselves.
    EXPECT_EQ(Get(b.get(), 12, 8) & 0xFFFFFF, Pack(Mix(0, 0x80, 51), Mix(0, 0x80, 51), Mix(0, 0x80, 51), 0));
    // Outside the rectangle nothing changes; its outermost ring is drawn in white (weight 255 of 256).
    EXPECT_EQ(Get(b.get(), 1, 1), 0xFF808080u);
    EXPECT_EQ(Get(b.get(), 22, 14), 0xFF808080u);
    EXPECT_EQ(Get(b.get(), 2, 2) & 0xFFFFFF,
              Pack(Mix(0, 0x80, 255), Mix(0, 0x80, 255), Mix(0, 0x80, 255), 0));
    // An empty rectangle or one beyond the bitmap paints nothing and does not fail.
    FadeBmp(b.get(), win::RECT{5, 5, 5, 9}, 20, TsColor{}, 3, 0);
    FadeBmp(b.get(), win::RECT{20, 10, 40, 30}, 20, TsColor{}, 3, 2);
    EXPECT_EQ(Get(b.get(), 12, 8) & 0xFFFFFF, Pack(Mix(0, 0x80, 51), Mix(0, 0x80, 51), Mix(0, 0x80, 51), 0));
}

TEST(BlendingShadow, FadeBmpWithoutBlurDimsUniformlyEvenWhenOneBeyondTheBitmap) {
    // Dimming of a disabled control: a rectangle one pixel larger than the bitmap, transparency 60.
    auto b = Noise(7, 5, 70);
    const auto before = Pixels(b.get());
    FadeBmp(b.get(), win::RECT{0, 0, 8, 6}, 60, TsColor{0x10, 0x80, 0xF0, 0}, 0, 0);
    const int base = 60 * 255 / 100;
    for (int i = 0; i < 35; ++i) {
        const std::uint32_t p = before[i];
        const std::uint32_t want = Pack(Mix(0xF0, Channel(p, 0), base), Mix(0x80, Channel(p, 8), base),
                                        Mix(0x10, Channel(p, 16), base), 0);
        EXPECT_EQ(Pixels(b.get())[i] & 0xFFFFFF, want) << i;
    }
}

TEST(BlendingSafety, ForeignFormatsAndNullsAreIgnored) {
    fw::TBitmap b24;
    b24.SetPixelFormat(fw::pf24bit);
    b24.SetSize(4, 4);
    auto b = Noise(4, 4, 60);
    const auto before = Pixels(b.get());
    BlendBmpByMask(&b24, b.get(), TsColor{});
    BlendTransRectangle(b.get(), 0, 0, &b24, win::RECT{0, 0, 3, 3}, 0.5, kKey);
    BlendTransBitmap(&b24, 0.5, TsColor{});
    SumBitmaps(b.get(), &b24, TsColor{});
    SumBmpRect(b.get(), &b24, 0, win::RECT{0, 0, 4, 4}, win::POINT{0, 0});
    SumBitmapsByMask(b.get(), b.get(), &b24, nullptr, 10);
    SumByMask(b.get(), &b24, b.get(), win::RECT{0, 0, 4, 4});
    SumByMaskWith32(b.get(), &b24, b.get(), win::RECT{0, 0, 4, 4});
    CopyByMask(win::RECT{0, 0, 4, 4}, win::RECT{0, 0, 4, 4}, b.get(), &b24, EmptyCI, false);
    CopyTransRect(b.get(), &b24, 0, 0, win::RECT{0, 0, 3, 3}, 0xFF00FF, EmptyCI, false);
    CopyTransRectA(b.get(), nullptr, 0, 0, win::RECT{0, 0, 3, 3}, 0xFF00FF, EmptyCI);
    CopyTransBitmaps(b.get(), nullptr, 0, 0, TsColor{});
    EXPECT_EQ(Pixels(b.get()), before);
}
