// Cache fills, the disabled look, transparent corner pixels of form corners, 32-bit text and the
// channel maths they rest on, with every expected value computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/borders.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/check_glyphs.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"

namespace {

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Channel;
using gfxtest::Get;
using gfxtest::Set;

std::uint32_t RoundMix(double e, std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>(std::nearbyint(e * a + (1 - e) * b));
}

TEST(CachePaint, BlendColorRectTakesInclusiveCorners) {
    const struct {
        win::RECT r;
        int x0, y0, x1, y1;  // the blended pixels, inclusive
    } cases[] = {
        {{2, 2, 5, 5}, 2, 2, 5, 5},
        {{0, 0, 10, 8}, 0, 0, 9, 7},   // the whole bitmap, exactly once
        {{-3, -3, 1, 1}, 0, 0, 1, 1},  // clipped
        {{8, 6, 20, 20}, 8, 6, 9, 7},
    };
    for (const auto& c : cases) {
        auto bmp = Bitmap32(10, 8, 0x80336699);
        BlendColorRect(bmp.get(), c.r, 30, 0x00F0A010);  // TColor: red 0x10, green 0xA0, blue 0xF0
        const std::uint32_t want = 0x80000000 | RoundMix(0.3, 0x33, 0x10) << 16 |
                                   RoundMix(0.3, 0x66, 0xA0) << 8 | RoundMix(0.3, 0x99, 0xF0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool in = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                ASSERT_EQ(Get(bmp.get(), x, y), in ? want : 0x80336699u) << x << ", " << y;
            }
    }
}

// Every old channel value, at blends from none to all and at the odd stops where a product lands
// near a half, gets the rounding of the plain formula; the alpha stays. The row starts one pixel in,
// so that its length is no multiple of the pixels done together, and the pixel before it stays.
TEST(CachePaint, BlendColorRectRoundsEveryChannelValueAsTheFormula) {
    const fw::TColor colours[] = {0x00000000, 0x00FFFFFF, 0x00F0A010, 0x00017F80};
    const int blends[] = {0, 1, 13, 20, 29, 30, 50, 67, 99, 100};
    auto pixel = [](std::uint32_t v) { return 0x80000000 | ((v * 7) & 0xFF) << 16 | (255 - v) << 8 | v; };
    for (const fw::TColor colour : colours)
        for (const int blend : blends) {
            auto bmp = Bitmap32(259, 1, 0);
            Set(bmp.get(), 0, 0, 0x12345678);
            for (std::uint32_t x = 1; x < 259; ++x)
                Set(bmp.get(), static_cast<int>(x), 0, pixel((x - 1) & 0xFF));
            BlendColorRect(bmp.get(), win::RECT{1, 0, 258, 0}, blend, colour);
            const double e = blend / 100.0;
            const std::uint32_t cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
            ASSERT_EQ(Get(bmp.get(), 0, 0), 0x12345678u);
            for (std::uint32_t x = 1; x < 259; ++x) {
                const std::uint32_t v = (x - 1) & 0xFF;
                const std::uint32_t want = 0x80000000 | RoundMix(e, (v * 7) & 0xFF, cr) << 16 |
                                           RoundMix(e, 255 - v, cg) << 8 | RoundMix(e, v, cb);
                ASSERT_EQ(Get(bmp.get(), static_cast<int>(x), 0), want)
                    << "value " << v << ", blend " << blend << ", colour " << colour;
            }
        }
}

TEST(CachePaint, DisabledLookGreysThenBlends) {
    const std::uint32_t px = 0xFF305070;
    const std::uint32_t grey = (0x30 + 0x50 + 0x70) / 3;
    TCacheInfo ci;
    ci.FallbackColor = 0x00204060;  // red 0x60, green 0x40, blue 0x20
    const struct {
        TsDisabledKind kind;
        std::uint32_t want;
    } cases[] = {
        {0, px},
        {dkGrayed, 0xFF000000 | grey << 16 | grey << 8 | grey},
        {dkBlended, 0xFF000000 | RoundMix(0.5, 0x30, 0x60) << 16 | RoundMix(0.5, 0x50, 0x40) << 8 |
                        RoundMix(0.5, 0x70, 0x20)},
        {dkBlended | dkGrayed, 0xFF000000 | RoundMix(0.5, grey, 0x60) << 16 | RoundMix(0.5, grey, 0x40) << 8 |
                                   RoundMix(0.5, grey, 0x20)},
    };
    for (const auto& c : cases) {
        auto bmp = Bitmap32(4, 3, px);
        BmpDisabledKind(bmp.get(), c.kind, nullptr, ci, win::POINT{0, 0});
        EXPECT_EQ(Get(bmp.get(), 3, 2), c.want) << c.kind;
    }
    // Over a ready parent the image keeps 40 %: round (s - (s - d) * 0.4).
    auto parent = Bitmap32(8, 8, 0xFFC8C8C8);
    TCacheInfo ready;
    ready.Bmp = parent.get();
    ready.Ready = true;
    ready.FallbackColor = 0xFF00FF;
    auto bmp = Bitmap32(4, 3, px);
    BmpDisabledKind(bmp.get(), dkBlended, nullptr, ready, win::POINT{2, 2});
    EXPECT_EQ(Get(bmp.get(), 1, 1) & 0xFFFFFF,
              RoundMix(0.4, 0x30, 0xC8) << 16 | RoundMix(0.4, 0x50, 0xC8) << 8 | RoundMix(0.4, 0x70, 0xC8));
}

TEST(CachePaint, AlphaFillsAndOpaqueFills) {
    auto bmp = Bitmap32(4, 2, 0x00FF00FF);
    Set(bmp.get(), 1, 0, 0xFFFF00FF);
    FillAlphaRect(bmp.get(), win::RECT{0, 0, 4, 1}, 200, true);
    EXPECT_EQ(Get(bmp.get(), 0, 0), 0x00FF00FFu);
    EXPECT_EQ(Get(bmp.get(), 1, 0), 0xC8FF00FFu);
    FillAlphaRect(bmp.get(), win::RECT{-5, -5, 50, 50}, 7, false);  // clipped
    EXPECT_EQ(Get(bmp.get(), 3, 1), 0x07FF00FFu);
    FillRect32(bmp.get(), win::RECT{2, 0, 9, 9}, 0x00123456);
    EXPECT_EQ(Get(bmp.get(), 3, 1), 0xFF563412u);
    EXPECT_EQ(Get(bmp.get(), 1, 1), 0x07FF00FFu);
    FillDCBorder32(bmp.get(), win::RECT{0, 0, 4, 2}, 1, 1, 1, 1, 0x000000FF);
    EXPECT_EQ(Get(bmp.get(), 0, 1), 0xFFFF0000u);
}

TEST(CachePaint, MixOfFullWeightFollowsTheFormula) {
    // The channel formula divides by 256: a source of 255 at weight 255 over 0 gives
    // (255 * 255 + 0 * 256) shr 8 = 254, not 255 - the formula holds.
    auto src = Bitmap32(1, 1, 0xFFFFFFFF);
    auto dst = Bitmap32(1, 1, 0x00000000);
    CopyByMask(win::RECT{0, 0, 1, 1}, win::RECT{0, 0, 1, 1}, dst.get(), src.get(), EmptyCI, false);
    EXPECT_EQ(Get(dst.get(), 0, 0) & 0xFFFFFF, 0xFEFEFEu);
}

class CachePaintSkin : public ::testing::Test {
protected:
    void SetUp() override { sm_ = diag::LoadDiagnostic(); }
    std::unique_ptr<TsSkinManager> sm_;
};

TEST_F(CachePaintSkin, TransparentPixelsOfAFormCorner) {
    auto source = gfxtest::Positions(12, 12, 0xFF);
    // Tested on the destination itself: only its key pixels take the source.
    auto dest = Bitmap32(6, 6, 0xFF010203);
    Set(dest.get(), 2, 3, 0xFFFF00FF);
    FillTransPixels32(dest.get(), source.get(), win::RECT{0, 0, 6, 6}, win::POINT{1, 1}, -1, sm_.get(), 0);
    EXPECT_EQ(Get(dest.get(), 2, 3), 0xFF000000u | (4 * 16 + 3));
    EXPECT_EQ(Get(dest.get(), 2, 2), 0xFF010203u);
    // Corner 14 tests the top-right piece of the FORM border's first frame: its transparent pixel is
    // the frame's last column of row 0, so R's pixel (WR - 1, 0) takes the source.
    const int form = sm_->GetSkinIndex("FORM");
    const int mask = sm_->GetMaskIndex(form, "FORM", "BORDERSMASK");
    auto corner = Bitmap32(diag::WR, diag::WT, 0xFF010203);
    FillTransPixels32(corner.get(), source.get(), win::RECT{0, 0, diag::WR, diag::WT}, win::POINT{0, 0}, mask,
                      sm_.get(), 14);
    for (int y = 0; y < diag::WT; ++y)
        for (int x = 0; x < diag::WR; ++x)
            EXPECT_EQ(Get(corner.get(), x, y), (x == diag::WR - 1 && y == 0) ? 0xFF000000u | 5 : 0xFF010203u)
                << x << "," << y;
}

TEST_F(CachePaintSkin, Text32WritesContoursOnlyWhenEnabled) {
    // CAPTION has contours (green channel 12 .. 15 in its codes), its font colour has green 11.
    const int caption = sm_->GetSkinIndex("CAPTION");
    const std::string text = "Hamburg";
    auto maxGreen = [&](bool enabled) {
        auto bmp = Bitmap32(80, 30, 0x00000000);
        bmp->Canvas()->Font()->SetName("DejaVu Sans");
        bmp->Canvas()->Font()->SetHeight(-18);
        WriteText32(bmp.get(), &text, enabled, win::RECT{2, 2, 78, 28}, 0, caption, false, sm_.get());
        std::uint32_t g = 0, written = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x) {
                const std::uint32_t v = Get(bmp.get(), x, y);
                if (v >> 24 == 255) ++written;
                g = std::max(g, Channel(v, 8));
            }
        EXPECT_GT(written, 20u);
        return g;
    };
    EXPECT_EQ(maxGreen(false), 11u);
    EXPECT_EQ(maxGreen(true), 15u);  // the pure contour colours appear (the bottom one has green 15)
}

TEST_F(CachePaintSkin, SmallCheckBoxesComeFromTheSkin) {
    // SMALLCHECKED of the diagnostic skin: 12 x 12 frames.
    EXPECT_EQ(CheckWidth(sm_.get()), 14);
    EXPECT_EQ(CheckHeight(sm_.get()), 12);
    EXPECT_EQ(CheckWidth(nullptr), CheckWidth());
    const struct {
        fw::TCheckBoxState state;
        int key;
    } cases[] = {{fw::cbChecked, 28}, {fw::cbUnchecked, 29}, {fw::cbGrayed, 30}};
    for (const auto& c : cases) {
        auto bmp = Bitmap32(30, 20, 0xFF010203);
        mvDrawCheck(win::RECT{2, 0, 30, 20}, c.state, true, bmp.get(), EmptyCI, sm_.get());
        // Centred: left 2 + (28 - 14) div 2 = 9, top (20 - 12) div 2 = 4; the frame's top-left
        // pixel is marked.
        EXPECT_EQ(Get(bmp.get(), 9, 4) & 0xFFFFFF, diag::Code(1, 0, diag::Whole, c.key, true));
        EXPECT_EQ(Get(bmp.get(), 15, 10) & 0xFFFFFF, diag::Code(1, 0, diag::Whole, c.key));
        EXPECT_EQ(Get(bmp.get(), 8, 4), 0xFF010203u);
        EXPECT_EQ(Get(bmp.get(), 9, 3), 0xFF010203u);
    }
}

}  // namespace

namespace {

using namespace skin;

// A parent that answers background requests with its cache bitmap.
class TCachedParent : public fw::TWinControl {
    FW_CLASS(TCachedParent, fw::TWinControl)
public:
    explicit TCachedParent(fw::TComponent* owner) : TWinControl(owner) {}
    fw::TBitmap* Cache = nullptr;
    void WndProc(fw::TMessage& message) override {
        if (message.Msg == SM_MORVANTCMD && SkinCommandOf(message.WParam) == SKC_GETBGINFO) {
            auto* info = reinterpret_cast<TmvBGInfo*>(message.LParam);
            info->AnswerKind = btCache;
            info->Bmp = Cache;
            info->Offset = win::POINT{0, 0};
            return;
        }
        TWinControl::WndProc(message);
    }
};

class TChild : public fw::TGraphicControl {
    FW_CLASS(TChild, fw::TGraphicControl)
public:
    explicit TChild(fw::TComponent* owner) : TGraphicControl(owner) {}
};

TEST_F(CachePaintSkin, CornersTakeTheParentsPixelsBehindTheControl) {
    auto parentImage = gfxtest::Positions(40, 30, 0xFF);
    TCachedParent parent(nullptr);
    parent.Cache = parentImage.get();
    parent.SetBounds(0, 0, 40, 30);
    auto* child = new TChild(&parent);
    child->SetParent(&parent);
    child->SetBounds(5, 4, 30, 20);
    TsCommonData sd(child, true);
    sd.SetSkinManager(sm_.get());
    sd.SetSkinSection("BUTTON");
    ASSERT_TRUE(sm_->IsValidImgIndex(sd.BorderMaskIndex));
    sd.CacheBitmap->SetSize(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) Set(sd.CacheBitmap.get(), x, y, 0xFF0A0B0C);
    UpdateCorners(&sd, 1);
    // The frame's transparent pixels sit in the four outermost corners.
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 0, 0), 0xFF000000u | (4 * 16 + 5));
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 29, 0), 0xFF000000u | (4 * 16 + 34));
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 0, 19), 0xFF000000u | (23 * 16 + 5));
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 29, 19), 0xFF000000u | (23 * 16 + 34));
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 1, 0), 0xFF0A0B0Cu);
    // Only the named corners.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) Set(sd.CacheBitmap.get(), x, y, 0xFF0A0B0C);
    UpdateCorners(&sd, 1, scRightBottom);
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 0, 0), 0xFF0A0B0Cu);
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 29, 19), 0xFF000000u | (23 * 16 + 34));
}

}  // namespace

namespace {

TEST_F(CachePaintSkin, BorderFastFillsTheBandAndCopiesOnlyTheStrips) {
    auto parentImage = gfxtest::Positions(60, 40, 0xFF);
    TCachedParent parent(nullptr);
    parent.Cache = parentImage.get();
    parent.SetBounds(0, 0, 60, 40);
    auto* child = new TChild(&parent);
    child->SetParent(&parent);
    child->SetBounds(2, 3, 40, 30);
    TsCommonData sd(child, true);
    sd.SetSkinManager(sm_.get());
    sd.SetSkinSection("EDIT");
    ASSERT_TRUE(sm_->IsValidImgIndex(sd.BorderMaskIndex));
    auto window = Bitmap32(40, 30, 0xFF0A0B0C);
    const win::RECT inner = PaintBorderFast(window->Canvas()->Handle(), win::RECT{0, 0, 40, 30}, 8, &sd, 0);
    EXPECT_EQ(inner, (win::RECT{8, 8, 32, 22}));
    const int n = sm_->GetSkinIndex("EDIT") + 1;
    const std::uint32_t bg = diag::Code(n, 0, diag::Back, diag::Colours);
    // The mask's own border, then the band up to MaxWidth in the background colour; both reach the
    // window, its middle stays.
    EXPECT_EQ(Get(window.get(), 1, 15) & 0xFFFFFF, diag::Code(n, 0, diag::L, diag::BordersMask));
    EXPECT_EQ(Get(window.get(), 6, 15) & 0xFFFFFF, bg);
    EXPECT_EQ(Get(window.get(), 20, 6) & 0xFFFFFF, bg);
    EXPECT_EQ(Get(window.get(), 20, 15), 0xFF0A0B0Cu);
    // Without MaxWidth nothing reaches the window.
    auto untouched = Bitmap32(40, 30, 0xFF0A0B0C);
    PaintBorderFast(untouched->Canvas()->Handle(), win::RECT{0, 0, 40, 30}, 0, &sd, 0);
    EXPECT_EQ(Get(untouched.get(), 1, 15), 0xFF0A0B0Cu);
    EXPECT_EQ(Get(sd.CacheBitmap.get(), 1, 15) & 0xFFFFFF, Get(window.get(), 1, 15) & 0xFFFFFF);
}

}  // namespace
