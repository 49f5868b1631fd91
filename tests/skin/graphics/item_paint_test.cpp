// Section backgrounds and whole skin items on the diagnostic skin: textures tiled from the
// rectangle's corner, transparency over the parent's image, the background weights written out
// here, corner images and borders, hue changes limited to the item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_host.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"

namespace {

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;
using gfxtest::Rgb;

constexpr std::uint32_t kItemPaper = 0xFF405060;

class ItemPaintTest : public ::testing::Test {
protected:
    void SetUp() override { sm_ = diag::LoadDiagnostic(); }
    int Index(const std::string& name) const { return sm_->GetSkinIndex(name); }
    int Number(const std::string& name) const { return Index(name) + 1; }
    TsGeneralData& Sec(const std::string& name) {
        return sm_->Sections.at(static_cast<std::size_t>(Index(name)));
    }
    std::unique_ptr<TsSkinManager> sm_;
};

TCacheInfo MakeReady(fw::TBitmap* parent) {
    TCacheInfo ci;
    ci.Bmp = parent;
    ci.FallbackColor = 0xFF00FF;
    ci.Ready = true;
    return ci;
}

TEST_F(ItemPaintTest, TexturesAreTiledFromTheRectanglesCorner) {
    // PANEL: image percent 100, an 8 x 8 texture whose top-left pixel is marked.
    for (int state : {0, 1}) {
        SCOPED_TRACE(state);
        auto bmp = Bitmap32(45, 35, kItemPaper);
        const win::RECT r{3, 2, 40, 30};
        PaintItemBG(Index("PANEL"), "PANEL", EmptyCI, state, r, win::POINT{0, 0}, bmp.get(), sm_.get());
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 45; ++x) {
                std::uint32_t want = Rgb(kItemPaper);
                // PANEL has one state: state 1 paints state 0.
                if (x >= 3 && x < 40 && y >= 2 && y < 30)
                    want = diag::Code(Number("PANEL"), 0, diag::Whole, diag::Pattern,
                                      (x - 3) % 8 == 0 && (y - 2) % 8 == 0);
                ASSERT_EQ(Rgb(Get(bmp.get(), x, y)), want) << x << ", " << y;
            }
    }
    // COMBOBTN has a hot texture of its own.
    auto hot = Bitmap32(20, 20, kItemPaper);
    PaintItemBG(Index("COMBOBTN"), "COMBOBTN", EmptyCI, 1, win::RECT{0, 0, 20, 20}, win::POINT{0, 0},
                hot.get(), sm_.get());
    EXPECT_EQ(Rgb(Get(hot.get(), 9, 9)), diag::Code(Number("COMBOBTN"), 1, diag::Whole, diag::HotPattern));
    EXPECT_EQ(Rgb(Get(hot.get(), 8, 8)),
              diag::Code(Number("COMBOBTN"), 1, diag::Whole, diag::HotPattern, true));
}

TEST_F(ItemPaintTest, TransparencyShowsTheParent) {
    auto parent = gfxtest::Positions(16, 16, 0xFF);
    TCacheInfo ci = MakeReady(parent.get());
    Sec("EDIT").Props[0].Transparency = 100;
    auto bmp = Bitmap32(10, 10, kItemPaper);
    PaintItemBG(Index("EDIT"), "EDIT", ci, 0, win::RECT{1, 1, 6, 5}, win::POINT{4, 2}, bmp.get(), sm_.get());
    // Pixel i, j of the rectangle is the parent's pixel (X + pP.x + i, Y + pP.y + j).
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Rgb(Get(bmp.get(), 1 + i, 1 + j)), static_cast<std::uint32_t>((2 + j) * 16 + (4 + i)));
    EXPECT_EQ(Get(bmp.get(), 0, 0), kItemPaper);
}

TEST_F(ItemPaintTest, HalfTransparentColourMixesWithTheParent) {
    // A white parent and red at 50 %: the body is mixed in with the parent keeping 50 * 255 div
    // 100 = 127: channel = (parent * 127 + body * 128 + 127) shr 8.
    auto parent = Bitmap32(20, 20, 0xFFFFFFFF);
    TCacheInfo ci = MakeReady(parent.get());
    TsGeneralData& s = Sec("EDIT");
    s.Props[0].Transparency = 50;
    s.Props[0].Color = 0x0000FF;  // red
    auto bmp = Bitmap32(10, 10, kItemPaper);
    PaintItemBG(Index("EDIT"), "EDIT", ci, 0, win::RECT{2, 2, 8, 8}, win::POINT{0, 0}, bmp.get(), sm_.get());
    const std::uint32_t red = (255 * 127 + 255 * 128 + 127) >> 8, other = (255 * 127 + 0 * 128 + 127) >> 8;
    EXPECT_EQ(Rgb(Get(bmp.get(), 4, 4)), red << 16 | other << 8 | other);
    EXPECT_EQ(other, 127u);
    EXPECT_EQ(Get(bmp.get(), 8, 8), kItemPaper);
}

TEST_F(ItemPaintTest, ColourOverTextureKeepsTheImagePercent) {
    // PANEL with image percent 40: the texture, then the colour blended with 40 % kept:
    // channel = round (0.4 * texture + 0.6 * colour), ties to even. The blend stays inside R.
    TsGeneralData& s = Sec("PANEL");
    s.Props[0].ImagePercent = 40;
    const std::uint32_t colour = 0x00C08040;  // TColor: red 0x40, green 0x80, blue 0xC0
    s.Props[0].Color = static_cast<std::int32_t>(colour);
    auto bmp = Bitmap32(30, 30, kItemPaper);
    const win::RECT r{2, 3, 20, 21};
    PaintItemBG(Index("PANEL"), "PANEL", EmptyCI, 0, r, win::POINT{0, 0}, bmp.get(), sm_.get());
    const std::uint32_t tex = diag::Code(Number("PANEL"), 0, diag::Whole, diag::Pattern);
    auto mix = [](double t, double c) {
        return static_cast<std::uint32_t>(std::nearbyint(0.4 * t + 0.6 * c));
    };
    const std::uint32_t want =
        mix((tex >> 16) & 0xFF, 0x40) << 16 | mix((tex >> 8) & 0xFF, 0x80) << 8 | mix(tex & 0xFF, 0xC0);
    EXPECT_EQ(Rgb(Get(bmp.get(), 5, 5)), want);
    EXPECT_EQ(Rgb(Get(bmp.get(), 19, 20)), want);
    // One past the rectangle: untouched.
    EXPECT_EQ(Get(bmp.get(), 20, 10), kItemPaper);
    EXPECT_EQ(Get(bmp.get(), 10, 21), kItemPaper);
}

// A texture with a colour blended over it: every pixel is the texture tiled, then the colour
// blended over it, in each fill mode, on the first paint and on the next ones, and again once the
// texture's pixels change in place, the blend or the colour.
TEST_F(ItemPaintTest, ColourOverTextureIsTheTextureTiledThenBlended) {
    TsGeneralData& s = Sec("PANEL");
    const int mask = sm_->GetMaskIndex(Index("PANEL"), "PANEL", "PATTERN");
    ASSERT_GE(mask, 0);
    TsMaskData& texture = sm_->Masks.at(static_cast<std::size_t>(mask));
    fw::TBitmap* source = ImageSource(texture);
    ASSERT_NE(source, nullptr);
    // A texture whose every pixel differs, so that a tile out of place shows.
    auto drawTexture = [&](std::uint32_t seed) {
        for (int y = texture.R.top; y < texture.R.bottom; ++y)
            for (int x = texture.R.left; x < texture.R.right; ++x)
                gfxtest::Set(source, x, y,
                             0xFF000000 | ((static_cast<std::uint32_t>(x * 37 + y * 101) * seed) & 0xFFFFFF));
    };
    // Larger than the tiles kept, so that they repeat and are cut.
    const int w = 600, h = 300;
    const win::RECT r{3, 2, 590, 291};
    auto paint = [&](int percent, fw::TColor colour) {
        s.Props[0].ImagePercent = percent;
        s.Props[0].Color = static_cast<std::int32_t>(colour);
        auto bmp = Bitmap32(w, h, kItemPaper);
        PaintItemBG(Index("PANEL"), "PANEL", EmptyCI, 0, r, win::POINT{0, 0}, bmp.get(), sm_.get());
        return bmp;
    };
    auto expected = [&](int percent, fw::TColor colour) {
        auto bmp = paint(100, colour);
        BlendColorRect(bmp.get(), win::RECT{r.left, r.top, r.right - 1, r.bottom - 1}, percent, colour);
        return bmp;
    };
    const struct {
        const char* what;
        int seed, percent;
        fw::TColor colour;
    } steps[] = {
        {"first paint", 3, 40, 0x00C08040},     {"next paint", 3, 40, 0x00C08040},
        {"texture changed", 7, 40, 0x00C08040}, {"blend changed", 7, 75, 0x00C08040},
        {"colour changed", 7, 75, 0x00102030},
    };
    for (const int mode :
         {fmTiled, fmTiledHorz, fmTileVertRight, fmDisTiled, fmStretched, fmStretchVertRight}) {
        texture.DrawMode = static_cast<std::int16_t>(mode);
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(mode) + ", " + step.what);
            drawTexture(static_cast<std::uint32_t>(step.seed));
            auto want = expected(step.percent, step.colour);
            auto got = paint(step.percent, step.colour);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(Get(got.get(), x, y), Get(want.get(), x, y)) << x << ", " << y;
        }
    }
}

TEST_F(ItemPaintTest, CustomColourIsOpaque) {
    Sec("EDIT").Props[0].Transparency = 60;
    auto bmp = Bitmap32(10, 10, kItemPaper);
    PaintItemBG(Index("EDIT"), "EDIT", EmptyCI, 0, win::RECT{0, 0, 10, 10}, win::POINT{0, 0}, bmp.get(),
                sm_.get(), -1, -1, 0x00123456);
    EXPECT_EQ(Get(bmp.get(), 5, 5), 0xFF563412u);
}

TEST_F(ItemPaintTest, ItemsPaintBackgroundCornersAndBorder) {
    // GROUPBOX: colour background, corner images, a border without mask row and without centre.
    const int n = Number("GROUPBOX");
    auto bmp = Bitmap32(40, 30, kItemPaper);
    PaintItem(Index("GROUPBOX"), "GROUPBOX", EmptyCI, true, 0, win::RECT{0, 0, 40, 30}, win::POINT{0, 0},
              bmp.get(), sm_.get());
    EXPECT_EQ(Rgb(Get(bmp.get(), 20, 15)), diag::Code(n, 0, diag::Back, diag::Colours));
    // The top-left corner image (6 x 6) shows where the border leaves the middle open.
    EXPECT_EQ(Rgb(Get(bmp.get(), 5, 5)), diag::Code(n, 0, diag::Whole, diag::ImgTopLeft));
    EXPECT_EQ(Rgb(Get(bmp.get(), 6, 6)), diag::Code(n, 0, diag::Back, diag::Colours));
    EXPECT_EQ(Rgb(Get(bmp.get(), 1, 1)), diag::Code(n, 0, diag::TL, diag::BordersMask));
    EXPECT_EQ(Rgb(Get(bmp.get(), 38, 28)), diag::Code(n, 0, diag::BR, diag::BordersMask));
    // A rectangle one pixel beyond the bitmap paints nothing.
    auto none = Bitmap32(40, 30, kItemPaper);
    PaintItem(Index("GROUPBOX"), "GROUPBOX", EmptyCI, true, 0, win::RECT{0, 0, 41, 30}, win::POINT{0, 0},
              none.get(), sm_.get());
    EXPECT_EQ(Get(none.get(), 20, 15), kItemPaper);
}

TEST_F(ItemPaintTest, HueChangeStaysInsideTheItem) {
    TsCommonData sd(nullptr, false);
    sd.SetSkinManager(sm_.get());
    sd.SetSkinSection("BUTTON");
    ASSERT_EQ(sd.SectionIndex, Index("BUTTON"));
    sd.SetHUEOffset(120);
    auto bmp = Bitmap32(40, 30, 0xFF2060C0);
    PaintItem(&sd, EmptyCI, true, 1, win::RECT{5, 5, 35, 25}, win::POINT{0, 0}, bmp.get(), false);
    EXPECT_EQ(Get(bmp.get(), 2, 2), 0xFF2060C0u);
    EXPECT_EQ(Get(bmp.get(), 36, 26), 0xFF2060C0u);
    // Inside, the pixels differ from the unrotated item.
    auto plain = Bitmap32(40, 30, 0xFF2060C0);
    PaintItem(Index("BUTTON"), "BUTTON", EmptyCI, true, 1, win::RECT{5, 5, 35, 25}, win::POINT{0, 0},
              plain.get(), sm_.get());
    EXPECT_NE(Get(bmp.get(), 20, 15), Get(plain.get(), 20, 15));
}

TEST_F(ItemPaintTest, SectionsFallBackToTheSecondName) {
    auto bmp = Bitmap32(30, 30, kItemPaper);
    const int i =
        PaintSection(bmp.get(), "NOSUCHSECTION", "GROUPBOX", 0, sm_.get(), win::POINT{0, 0}, 0, nullptr);
    EXPECT_EQ(i, Index("GROUPBOX"));
    EXPECT_EQ(Rgb(Get(bmp.get(), 15, 15)), diag::Code(Number("GROUPBOX"), 0, diag::Back, diag::Colours));
}

TEST_F(ItemPaintTest, ItemsOntoADeviceContext) {
    auto target = Bitmap32(40, 30, kItemPaper);
    win::HDC dc = target->Canvas()->Handle();
    PaintItem(Index("GROUPBOX"), "GROUPBOX", EmptyCI, true, 0, win::RECT{5, 5, 25, 15}, win::POINT{0, 0}, dc,
              sm_.get());
    EXPECT_EQ(Get(target.get(), 4, 4), kItemPaper);
    EXPECT_EQ(Rgb(Get(target.get(), 6, 6)), diag::Code(Number("GROUPBOX"), 0, diag::TL, diag::BordersMask));
    EXPECT_EQ(Get(target.get(), 25, 15), kItemPaper);
}

class TColouredBox : public fw::TWinControl {
    FW_CLASS(TColouredBox, fw::TWinControl)
public:
    explicit TColouredBox(fw::TComponent* owner) : TWinControl(owner) {}
};

TEST_F(ItemPaintTest, AControlsCustomColourReplacesTheSection) {
    TColouredBox box(nullptr);
    box.SetColor(0x00345678);
    TsCommonData sd(&box, false);
    sd.SetSkinManager(sm_.get());
    sd.SetSkinSection("PANEL");
    sd.SetCustomColor(true);
    auto bmp = Bitmap32(20, 20, kItemPaper);
    PaintItemBG(&sd, EmptyCI, 0, win::RECT{0, 0, 20, 20}, win::POINT{0, 0}, bmp.get());
    EXPECT_EQ(Get(bmp.get(), 9, 9), 0xFF785634u);
    sd.SetCustomColor(false);
    PaintItemBG(&sd, EmptyCI, 0, win::RECT{0, 0, 20, 20}, win::POINT{0, 0}, bmp.get());
    EXPECT_EQ(Rgb(Get(bmp.get(), 9, 9)), diag::Code(Number("PANEL"), 0, diag::Whole, diag::Pattern));
}

// A skin host standing in for a form's provider (or for another kind of host) that skins Form.
class THostStandIn : public fw::TComponent, public TsSkinHost {
    FW_CLASS(THostStandIn, fw::TComponent)
public:
    THostStandIn(fw::TCustomForm* form, bool formProvider)
        : TComponent(nullptr), form_(form), provider_(formProvider) {}
    bool IsFormProvider() const override { return provider_; }
    fw::TCustomForm* SkinnedForm() const override { return form_; }

private:
    fw::TCustomForm* form_;
    bool provider_;
};

// Whose colour a custom-coloured skin state paints with, by its owner: a form's provider paints with
// its form's colour; any other owner with its control's colour, or with the section when it is none.
TEST_F(ItemPaintTest, ACustomColourComesFromTheProvidersForm) {
    fw::TForm form(nullptr);
    form.SetColor(0x00102030);
    constexpr std::uint32_t kFormColour = 0xFF302010u;
    const std::uint32_t kSection = diag::Code(Number("PANEL"), 0, diag::Whole, diag::Pattern);
    struct Case {
        const char* owner;
        bool formProvider;
        bool withForm;
        bool hostControl;  // the skin state also names a control (colour 0x00345678)
        std::uint32_t expected;
        bool rgbOnly;
    };
    const Case cases[] = {
        {"a form's provider", true, true, false, kFormColour, false},
        {"a form's provider, also naming a control", true, true, true, kFormColour, false},
        {"a provider without its form yet", true, false, false, kSection, true},
        {"a provider without its form, naming a control", true, false, true, 0xFF785634u, false},
        {"another kind of host", false, true, false, kSection, true},
        {"another kind of host naming a control", false, true, true, 0xFF785634u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        THostStandIn host(c.withForm ? &form : nullptr, c.formProvider);
        TColouredBox box(nullptr);
        box.SetColor(0x00345678);
        TsCommonData sd(&host, false);
        if (c.hostControl) sd.HostControl = &box;
        sd.SetSkinManager(sm_.get());
        sd.SetSkinSection("PANEL");
        sd.SetCustomColor(true);
        auto bmp = Bitmap32(20, 20, kItemPaper);
        PaintItemBG(&sd, EmptyCI, 0, win::RECT{0, 0, 20, 20}, win::POINT{0, 0}, bmp.get());
        EXPECT_EQ(c.rgbOnly ? Rgb(Get(bmp.get(), 9, 9)) : Get(bmp.get(), 9, 9), c.expected);
    }
}

}  // namespace
