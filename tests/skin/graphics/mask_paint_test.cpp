// Nine-piece borders, glyphs and masked copies, checked pixel by pixel on the diagnostic skin: the
// colour of every painted pixel names the section, state and piece that painted it, and the
// expected picture is built here from the skin's geometry alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "skin/core/consts.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/mask_paint.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/graphics/png_oracle.h"

namespace {

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;

constexpr std::uint32_t kMaskPaper = 0xFF102030;  // what the destination holds before painting

class MaskPaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sm_ = diag::LoadDiagnostic().release(); }
    static void TearDownTestSuite() {
        delete sm_;
        sm_ = nullptr;
    }
    int Section(const std::string& name) const { return sm_->GetSkinIndex(name) + 1; }
    const TsMaskData& Border(const std::string& name) const {
        const int i = sm_->GetMaskIndex(sm_->GetSkinIndex(name), name, "BORDERSMASK");
        EXPECT_TRUE(sm_->IsValidImgIndex(i)) << name;
        return sm_->Masks.at(static_cast<std::size_t>(std::max(i, 0)));
    }
    static TsSkinManager* sm_;
};
TsSkinManager* MaskPaintTest::sm_ = nullptr;

// One axis of the nine-piece model: where a destination coordinate takes its source coordinate
// inside the frame (size n, borders a and b, already shrunk to the destination size N).
int SourceOf(int x, int N, int n, int a, int b) {
    if (x < a) return x;
    if (x >= N - b) return n - b + (x - (N - b));
    const int c = n - a - b;
    return a + (x - a) % c;
}

// The colour code a frame pixel carries (or 0 for a transparent corner pixel).
std::uint32_t FramePixel(int section, int state, int key, int sx, int sy) {
    using namespace diag;
    if ((sx == 0 || sx == FW - 1) && (sy == 0 || sy == FH - 1)) return 0;
    const int col = sx < WL ? 0 : sx >= FW - WR ? 2 : 1;
    const int row = sy < WT ? 0 : sy >= FH - WB ? 2 : 1;
    static const int pieces[3][3] = {{TL, T, TR}, {L, C, R}, {BL, B, BR}};
    const int piece = pieces[row][col];
    const bool origin = ((piece == T || piece == B) && sx == WL) ||
                        ((piece == L || piece == R) && sy == WT) || (piece == C && (sx == WL || sy == WT));
    return Code(section, state, piece, key, origin);
}

// The expected nine-piece picture of a W x H rectangle with the skin's borders shrunk as the
// painter shrinks them; transparent corner pixels keep the paper.
struct Cut {
    int wl, wt, wr, wb;
};
constexpr Cut kSkinBorders{diag::WL, diag::WT, diag::WR, diag::WB};

void ExpectNinePiece(fw::TBitmap* bmp, int x0, int y0, int W, int H, int section, int state, bool centre,
                     std::uint32_t keyPixel = kMaskPaper, Cut cut = kSkinBorders) {
    using namespace diag;
    int wl = cut.wl, wr = cut.wr, wt = cut.wt, wb = cut.wb;
    if (cut.wl == kSkinBorders.wl) {
        if (W < wl + wr) {
            const int d = (wl + wr - W) / 2;
            wl -= d, wr -= d + W % 2;
        }
        if (H < wt + wb) {
            const int d = (wt + wb - H) / 2;
            wt -= d, wb -= d + H % 2;
        }
        wl = std::max(wl, 0), wr = std::max(wr, 0), wt = std::max(wt, 0), wb = std::max(wb, 0);
    } else {
        // Thirds: a size under two thirds splits in halves, the odd pixel on the right (bottom).
        if (W < 2 * wl) wl = W / 2, wr = wl + W % 2;
        if (H < 2 * wt) wt = H / 2, wb = wt + H % 2;
    }
    int failures = 0;
    for (int y = 0; y < H && failures < 5; ++y)
        for (int x = 0; x < W && failures < 5; ++x) {
            const int sx = SourceOf(x, W, FW, wl, wr), sy = SourceOf(y, H, FH, wt, wb);
            const bool inCentre = x >= wl && x < W - wr && y >= wt && y < H - wb;
            std::uint32_t want = FramePixel(section, state, BordersMask, sx, sy);
            if (want == 0) want = keyPixel;
            if (inCentre && !centre) want = kMaskPaper;
            const std::uint32_t got = Get(bmp, x0 + x, y0 + y) & 0xFFFFFF;
            if (got != (want & 0xFFFFFF)) {
                ++failures;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") of " << W << " x " << H << ": got "
                              << std::hex << got << " want " << (want & 0xFFFFFF);
            }
        }
}

TEST_F(MaskPaintTest, TheDiagnosticSkinLoaded) {
    ASSERT_GE(sm_->GetSkinIndex("BUTTON"), 0);
    // The numbers of the colour code (resources/skins/README.md) follow the file order.
    EXPECT_EQ(Section("GLOBALINFO"), 1);
    EXPECT_EQ(Section("BUTTON"), 16);
    EXPECT_EQ(Section("EDIT"), 23);
    EXPECT_EQ(Border("BUTTON").ImageCount, 4);
}

TEST_F(MaskPaintTest, NinePiecesTiledFromTheCornersInward) {
    // Sizes around and far beyond the frame: edges and centre are tiled from the inner edge of the
    // first corner, the last tile shortened.
    const struct {
        int w, h, state;
    } cases[] = {{60, 40, 2}, {24, 24, 0}, {25, 31, 1}, {100, 13, 3},
                 {10, 12, 1}, {7, 30, 0},  {30, 11, 2}, {2, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " state " << c.state);
        auto bmp = Bitmap32(c.w + 6, c.h + 6, kMaskPaper);
        DrawSkinRect(bmp.get(), win::RECT{3, 3, 3 + c.w, 3 + c.h}, true, EmptyCI, Border("BUTTON"), c.state,
                     false);
        ExpectNinePiece(bmp.get(), 3, 3, c.w, c.h, Section("BUTTON"), c.state, true);
        // Nothing outside the rectangle.
        for (int x = 0; x < c.w + 6; ++x) EXPECT_EQ(Get(bmp.get(), x, 0), kMaskPaper);
        for (int y = 0; y < c.h + 6; ++y) EXPECT_EQ(Get(bmp.get(), c.w + 5, y), kMaskPaper);
    }
}

TEST_F(MaskPaintTest, StateIsClippedAndTheNormalStateMayPaintNothing) {
    auto bmp = Bitmap32(40, 30, kMaskPaper);
    DrawSkinRect(bmp.get(), win::RECT{0, 0, 40, 30}, true, EmptyCI, Border("BUTTON"), 9, false);
    ExpectNinePiece(bmp.get(), 0, 0, 40, 30, Section("BUTTON"), 3, true);
    // SPEEDBUTTON: draw mode 6 (no border in state 0, centre painted).
    auto flat = Bitmap32(40, 30, kMaskPaper);
    DrawSkinRect(flat.get(), win::RECT{0, 0, 40, 30}, true, EmptyCI, Border("SPEEDBUTTON"), 0, false);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(Get(flat.get(), x, y), kMaskPaper);
    DrawSkinRect(flat.get(), win::RECT{0, 0, 40, 30}, true, EmptyCI, Border("SPEEDBUTTON"), 1, false);
    ExpectNinePiece(flat.get(), 0, 0, 40, 30, Section("SPEEDBUTTON"), 1, true);
}

// The centre a frame lays through its mask rows is told by what it is made of, so that a caller
// that kept it can leave it: the same frame tells the same centre; another state, another place
// of the strip or a piece recoloured in place tells another; a frame that lays no centre tells
// none. Laid with a part kept, the frame leaves that part and paints the rest as without it.
TEST_F(MaskPaintTest, TheCentreLaidIsToldAndAPartOfItKept) {
    const TsMaskData& md = Border("SPEEDBUTTON");
    const win::RECT r{0, 0, 40, 30};
    const TsSkinRectCentre centre = SkinRectCentre(r, md, 1);
    ASSERT_NE(centre.Source, nullptr);
    EXPECT_FALSE(centre.Pixels.empty());
    EXPECT_TRUE(SkinRectCentre(r, md, 1) == centre);
    EXPECT_FALSE(SkinRectCentre(r, md, 2) == centre);
    EXPECT_FALSE(SkinRectCentre(win::RECT{1, 0, 41, 30}, md, 1) == centre);
    EXPECT_EQ(SkinRectCentre(r, md, 0).Source, nullptr);              // nothing in state 0
    EXPECT_EQ(SkinRectCentre(r, Border("EDIT"), 1).Source, nullptr);  // no centre bit
    {
        auto* source = const_cast<fw::TBitmap*>(centre.Source);
        auto* pixel = static_cast<std::uint32_t*>(source->ScanLine(centre.Piece.top)) + centre.Piece.left;
        const std::uint32_t was = *pixel;
        *pixel = was ^ 0x00010101u;
        EXPECT_FALSE(SkinRectCentre(r, md, 1) == centre);
        *pixel = was;
        EXPECT_TRUE(SkinRectCentre(r, md, 1) == centre);
    }
    auto whole = Bitmap32(40, 30, kMaskPaper), kept = Bitmap32(40, 30, kMaskPaper);
    DrawSkinRect(whole.get(), r, true, EmptyCI, md, 1, false);
    const win::RECT keep{9, 7, 27, 21};
    DrawSkinRect(kept.get(), r, true, EmptyCI, md, 1, false, nullptr, keep);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inKeep = x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom;
            ASSERT_EQ(Get(kept.get(), x, y), inKeep ? kMaskPaper : Get(whole.get(), x, y)) << x << "," << y;
        }
}

TEST_F(MaskPaintTest, WithoutTheCentreBitTheMiddleStays) {
    // EDIT: no mask row, draw mode 0: corners keyed, edges tiled, no centre. Without a ready
    // background the keyed corner pixels take the cache info's fallback colour.
    auto bmp = Bitmap32(50, 33, kMaskPaper);
    TCacheInfo ci;
    ci.FallbackColor = 0x00332211;
    DrawSkinRect(bmp.get(), win::RECT{0, 0, 50, 33}, false, ci, Border("EDIT"), 1, false);
    ExpectNinePiece(bmp.get(), 0, 0, 50, 33, Section("EDIT"), 1, false, 0x112233);
}

TEST_F(MaskPaintTest, StretchedEdgesKeepTheirPieces) {
    // SCROLLBAR1H: no mask row, draw mode 5 (stretch, centre). Stretching shows each piece's
    // colours only inside its own strip.
    const int W = 80, H = 29;
    auto bmp = Bitmap32(W, H, kMaskPaper);
    DrawSkinRect(bmp.get(), win::RECT{0, 0, W, H}, true, EmptyCI, Border("SCROLLBAR1H"), 1, false);
    const int sec = Section("SCROLLBAR1H");
    auto pieceAt = [&](int x, int y) {
        const std::uint32_t v = Get(bmp.get(), x, y);
        EXPECT_EQ((v >> 16) & 0xFF, static_cast<std::uint32_t>(sec));
        EXPECT_EQ(v & 0x7F, static_cast<std::uint32_t>(diag::BordersMask));
        return static_cast<int>((v >> 8) & 0xFF) - 16;  // state 1
    };
    for (int x = diag::WL; x < W - diag::WR; ++x) {
        EXPECT_EQ(pieceAt(x, 0), diag::T) << x;
        EXPECT_EQ(pieceAt(x, diag::WT + 3), diag::C) << x;
        EXPECT_EQ(pieceAt(x, H - 1), diag::B) << x;
    }
    for (int y = diag::WT; y < H - diag::WB; ++y) {
        EXPECT_EQ(pieceAt(0, y), diag::L) << y;
        EXPECT_EQ(pieceAt(W - 1, y), diag::R) << y;
    }
}

TEST_F(MaskPaintTest, TransparentCornerPixelsShowTheParent) {
    // A ready cache info: the transparent corner pixels take the parent's pixel at the same place
    // moved by the offset; without UpdateCorners they keep what was there.
    auto parent = gfxtest::Positions(16, 16, 0xFF);
    TCacheInfo ci;
    ci.Bmp = parent.get();
    ci.X = 2;
    ci.Y = 3;
    ci.FallbackColor = 0xFF00FF;
    ci.Ready = true;
    auto bmp = Bitmap32(12, 10, kMaskPaper);
    DrawSkinRect(bmp.get(), win::RECT{0, 0, 12, 10}, true, ci, Border("BUTTON"), 0, true);
    EXPECT_EQ(Get(bmp.get(), 0, 0) & 0xFFFFFF, static_cast<std::uint32_t>(3 * 16 + 2));
    EXPECT_EQ(Get(bmp.get(), 11, 9) & 0xFFFFFF, static_cast<std::uint32_t>(12 * 16 + 13));
    auto kept = Bitmap32(12, 10, kMaskPaper);
    DrawSkinRect(kept.get(), win::RECT{0, 0, 12, 10}, true, ci, Border("BUTTON"), 0, false);
    EXPECT_EQ(Get(kept.get(), 0, 0), kMaskPaper);
}

TEST_F(MaskPaintTest, GlyphsPaintTheirStateFrame) {
    const int gi = sm_->GetMaskIndex(sm_->GetSkinIndex("BUTTON"), "BUTTON", "GLYPHMASK");
    ASSERT_TRUE(sm_->IsValidImgIndex(gi));
    const TsMaskData& g = sm_->Masks[static_cast<std::size_t>(gi)];
    const int sec = Section("BUTTON");
    auto bmp = Bitmap32(30, 20, kMaskPaper);
    DrawSkinGlyph(bmp.get(), win::POINT{5, 4}, 2, 1, g, EmptyCI);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            std::uint32_t want = kMaskPaper & 0xFFFFFF;
            if (x >= 5 && x < 17 && y >= 4 && y < 16 && !(x == 16 && y == 15))
                want = diag::Code(sec, 2, diag::Whole, diag::GlyphMask, x == 5 && y == 4);
            ASSERT_EQ(Get(bmp.get(), x, y) & 0xFFFFFF, want) << x << ", " << y;
        }
    // A glyph that starts left of the bitmap shows its frame from the fourth column onward, and
    // only up to the frame's own right edge (nothing of the next frame).
    auto left = Bitmap32(30, 20, kMaskPaper);
    DrawSkinGlyph(left.get(), win::POINT{-3, 0}, 1, 1, g, EmptyCI);
    for (int x = 0; x < 30; ++x) {
        const std::uint32_t want =
            x < 9 ? diag::Code(sec, 1, diag::Whole, diag::GlyphMask) : kMaskPaper & 0xFFFFFF;
        EXPECT_EQ(Get(left.get(), x, 1) & 0xFFFFFF, want) << x;
    }
}

TEST_F(MaskPaintTest, MaskRowMixesPerChannel) {
    // An own image of one 3 x 1 frame with its mask row below; the formula is written out here:
    // out = ((destination - image) * mask + image * 256) shr 8.
    TsMaskData md;
    md.Bmp = std::shared_ptr<fw::TBitmap>(Bitmap32(3, 2).release());
    md.R = win::RECT{0, 0, 3, 2};
    md.ImageCount = 1;
    md.MaskType = 1;
    md.Manager = sm_;
    const std::uint32_t image[3] = {0xFF204080, 0xFFFFFFFF, 0x00FF00FF};
    const std::uint32_t mask[3] = {0xFF00FF80, 0xFF3C7FFF, 0xFF000000};
    for (int x = 0; x < 3; ++x) {
        gfxtest::Set(md.Bmp.get(), x, 0, image[x]);
        gfxtest::Set(md.Bmp.get(), x, 1, mask[x]);
    }
    const std::uint32_t dest = 0x7F90A0B0;
    auto bmp = Bitmap32(3, 1, dest);
    CopyMasterRectA(win::RECT{0, 0, 3, 1}, win::RECT{0, 0, 3, 1}, bmp.get(), EmptyCI, md);
    for (int x = 0; x < 2; ++x) {
        std::uint32_t want = dest & 0xFF000000;
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((dest >> shift) & 0xFF),
                      s = static_cast<int>((image[x] >> shift) & 0xFF),
                      m = static_cast<int>((mask[x] >> shift) & 0xFF);
            want |= static_cast<std::uint32_t>(std::clamp(((d - s) * m + s * 256) >> 8, 0, 255)) << shift;
        }
        EXPECT_EQ(Get(bmp.get(), x, 0), want) << x;
    }
    EXPECT_EQ(Get(bmp.get(), 2, 0), dest);  // the key pixel is left alone
    // CopyMasterRect fills it: without a ready cache with the fill colour as a whole pixel.
    TCacheInfo ci;
    ci.FallbackColor = 0x00112233;
    CopyMasterRect(win::RECT{0, 0, 3, 1}, win::RECT{0, 0, 3, 1}, bmp.get(), ci, md);
    EXPECT_EQ(Get(bmp.get(), 2, 0), 0x00332211u);
}

TEST_F(MaskPaintTest, HalfStrengthGlyphsRaiseTheMaskBy100) {
    TsMaskData md;
    md.Bmp = std::shared_ptr<fw::TBitmap>(Bitmap32(1, 2).release());
    md.R = win::RECT{0, 0, 1, 2};
    md.ImageCount = 1;
    md.MaskType = 1;
    md.Manager = sm_;
    gfxtest::Set(md.Bmp.get(), 0, 0, 0xFF000000);  // black image
    gfxtest::Set(md.Bmp.get(), 0, 1, 0xFF000000);  // fully showing
    auto bmp = Bitmap32(1, 1, 0x80C8C8C8);
    BlendGlyphByMask(win::RECT{0, 0, 0, 0}, win::RECT{0, 0, 0, 0}, bmp.get(), md.Bmp.get(), 0xFF00FF, 0, md);
    // Mask 0 + 100: ((200 - 0) * 100 + 0) shr 8 = 78; alpha 128 + 255 * 127 div 255 = 255.
    EXPECT_EQ(Get(bmp.get(), 0, 0), 0xFF4E4E4Eu);
}

TEST_F(MaskPaintTest, SmallFramesAreCutInThirds) {
    // BUTTON: 4 frames in 96 x 48 with a mask row: thirds of 96 div 12 = 8 and 48 div 6 = 8. The
    // transparent corner pixels take the cache info's fill colour (0 in EmptyCI) as whole pixels.
    const struct { int w, h, state; } cases[] = {{50, 30, 1}, {20, 17, 2}, {13, 9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto bmp = Bitmap32(c.w, c.h, kMaskPaper);
        DrawSmallSkinRect(bmp.get(), win::RECT{0, 0, c.w, c.h}, true, EmptyCI, Border("BUTTON"), c.state);
        ExpectNinePiece(bmp.get(), 0, 0, c.w, c.h, Section("BUTTON"), c.state, true, 0, Cut{8, 8, 8, 8});
    }
    // Images with their own bitmap are not painted this way.
    auto own = Bitmap32(20, 20, kMaskPaper);
    const int gi = sm_->GetMaskIndex("BUTTON", "IMGTOPLEFT");
    ASSERT_TRUE(sm_->IsValidImgIndex(gi));
    DrawSmallSkinRect(own.get(), win::RECT{0, 0, 20, 20}, true, EmptyCI,
                      sm_->Masks[static_cast<std::size_t>(gi)], 0);
    EXPECT_EQ(Get(own.get(), 0, 0), kMaskPaper);
}

// The title-button glyphs of the complete skin are copied onto the caption by the transparent key,
// alpha included: over an opaque caption every pixel stays opaque, the key colour leaves the caption
// and every other pixel is the image's own (the image read here by libpng).
TEST(DaylightTitleGlyphs, LeaveTheCaptionOpaqueAndShowItThroughTheKey) {
    std::unique_ptr<TsSkinManager> sm = diag::LoadDiagnostic("Daylight");
    const int gi = sm->GetSkinIndex("GLOBALINFO");
    ASSERT_TRUE(sm->IsValidSkinIndex(gi));
    for (const char* key : {"BICONCLOSE", "BICONMAX", "BICONMIN", "BICONNORM", "BICONHELP", "BICLOSEALONE",
                            "SICONCLOSE", "SICONMAX", "SICONMIN", "SICONNORM", "SICONHELP"}) {
        SCOPED_TRACE(key);
        const int mi = sm->GetMaskIndex(gi, "GLOBALINFO", key);
        ASSERT_TRUE(sm->IsValidImgIndex(mi));
        const TsMaskData& md = sm->Masks[static_cast<std::size_t>(mi)];
        const qorvel::test::png::RawPng png = qorvel::test::png::DecodeWithLibpng(qorvel::test::png::ReadFile(
            std::string(QORVEL_SOURCE_DIR) + "/resources/skins/Daylight/" + key + ".PNG"));
        ASSERT_EQ(png.ColorType, PNG_COLOR_TYPE_RGBA);
        ASSERT_EQ(png.BitDepth, 8);
        ASSERT_EQ(md.ImageCount, 3);
        const int w = png.Width / md.ImageCount, h = png.Height;
        for (int state = 0; state < md.ImageCount; ++state) {
            auto caption = Bitmap32(w + 4, h + 4, kMaskPaper);
            DrawSkinGlyph(caption.get(), win::POINT{2, 2}, state, 1, md, EmptyCI);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int sx = state * w + x;
                    const std::uint32_t r = png.Sample(sx, y, 0), g = png.Sample(sx, y, 1),
                                        b = png.Sample(sx, y, 2), a = png.Sample(sx, y, 3);
                    const bool transparentKey = r == 255 && g == 0 && b == 255 && a == 0;
                    const std::uint32_t want =
                        transparentKey ? kMaskPaper : 0xFF000000u | (r << 16) | (g << 8) | b;
                    const std::uint32_t got = Get(caption.get(), x + 2, y + 2);
                    if (got != want && wrong++ == 0)
                        ADD_FAILURE() << "state " << state << " pixel (" << x << ", " << y << "): got "
                                      << std::hex << got << " want " << want;
                }
            EXPECT_EQ(wrong, 0) << "state " << state;
        }
    }
}

}  // namespace
