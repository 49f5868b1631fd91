// Textures laid over a rectangle in the skin's fill modes: what each mode covers and the part it
// hands back to be filled with the section colour.
#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "skin/core/consts.h"
#include "skin/core/skin_data.h"
#include "skin/core/skin_manager.h"
#include "skin/graphics/graph_utils.h"
#include "tests/skin/graphics/bitmap_test_support.h"

namespace {

using namespace skin;
using gfxtest::Bitmap32;
using gfxtest::Get;

constexpr std::uint32_t kTilePaper = 0xFF000001;

// A 4 x 3 texture of its own whose pixel (x, y) is 0xFF0000A0 + y * 4 + x.
TsMaskData Texture(TsSkinManager* m, bool emptyRect = false) {
    TsMaskData md;
    md.Bmp = std::shared_ptr<fw::TBitmap>(Bitmap32(4, 3).release());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            gfxtest::Set(md.Bmp.get(), x, y, 0xFF0000A0u + static_cast<std::uint32_t>(y * 4 + x));
    md.R = emptyRect ? win::RECT{0, 0, 0, 0} : win::RECT{0, 0, 4, 3};
    md.ImageCount = 1;
    md.ImgType = itisaTexture;
    md.Manager = m;
    return md;
}

TEST(FillModes, FillModesCoverTheirPartAndHandBackTheRest) {
    TsSkinManager m(nullptr);
    const TsMaskData md = Texture(&m);
    const win::RECT R{2, 1, 12, 9};  // 10 x 8
    const win::RECT none{-1, -1, -1, -1};
    const struct {
        int mode;
        win::RECT left;
        win::POINT tiled;  // a pixel that shows the texture's top-left pixel
        win::POINT kept;   // a pixel inside R left untouched, or (-1, -1)
    } cases[] = {
        {fmTiled, none, {6, 4}, {-1, -1}},
        {fmTiledHorz, {2, 4, 12, 9}, {10, 1}, {-1, -1}},
        {fmTiledVert, {6, 1, 12, 9}, {2, 7}, {-1, -1}},
        {fmTileHorBtm, {2, 1, 12, 6}, {6, 6}, {6, 1}},
        {fmTileVertRight, {2, 1, 8, 9}, {6, 4}, {-1, -1}},
        {fmStretchHorz, {2, 4, 12, 9}, {2, 1}, {2, 5}},
        {fmStretchVert, {6, 1, 12, 9}, {2, 1}, {7, 1}},
        {fmDisTiled, none, {6, 4}, {2, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto bmp = Bitmap32(14, 11, kTilePaper);
        win::RECT r = R;
        TileBitmap(bmp->Canvas(), r, nullptr, md, c.mode);
        EXPECT_EQ(r, c.left);
        EXPECT_EQ(Get(bmp.get(), c.tiled.x, c.tiled.y), 0xFF0000A0u);
        if (c.kept.x >= 0) {
            EXPECT_EQ(Get(bmp.get(), c.kept.x, c.kept.y), kTilePaper);
        }
        EXPECT_EQ(Get(bmp.get(), 1, 1), kTilePaper);
        EXPECT_EQ(Get(bmp.get(), 12, 9), kTilePaper);
    }
}

TEST(FillModes, ATextureWithoutRectangleUsesItsWholeBitmap) {
    TsSkinManager m(nullptr);
    const TsMaskData md = Texture(&m, true);
    auto bmp = Bitmap32(9, 7, kTilePaper);
    win::RECT r{0, 0, 9, 7};
    TileBitmap(bmp->Canvas(), r, nullptr, md, fmTiled);
    EXPECT_EQ(Get(bmp.get(), 4, 3), 0xFF0000A0u);
    EXPECT_EQ(Get(bmp.get(), 8, 6), 0xFF0000A0u);
}

TEST(FillModes, RowsTiledInMemoryOrderMatchTheTileCopies) {
    // A 5 x 3 tile whose pixel (x, y) is 0xFF0000A0 + y * 5 + x, laid over areas that start inside
    // the bitmap, reach out of it on every side, or lie wholly outside it.
    auto tile = Bitmap32(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            gfxtest::Set(tile.get(), x, y, 0xFF0000A0u + static_cast<std::uint32_t>(y * 5 + x));
    const win::RECT areas[] = {
        {2, 1, 12, 9}, {-3, -2, 9, 7}, {6, 4, 20, 15}, {0, 0, 14, 11}, {20, 20, 25, 25}};
    for (const win::RECT& area : areas) {
        SCOPED_TRACE(testing::Message()
                     << area.left << "," << area.top << "," << area.right << "," << area.bottom);
        auto byRows = Bitmap32(14, 11, kTilePaper), byTiles = Bitmap32(14, 11, kTilePaper);
        ASSERT_TRUE(TileRows32(byRows.get(), area, tile.get()));
        TileBitmap(byTiles->Canvas(), area, tile.get());
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 14; ++x)
                ASSERT_EQ(Get(byRows.get(), x, y), Get(byTiles.get(), x, y)) << x << "," << y;
    }
    // A kept rectangle keeps its pixels; every other pixel is the whole tiling's, whether the kept
    // one lies inside the area, across its edges, beyond it, or is empty.
    const win::RECT area{-3, -2, 12, 9};
    auto whole = Bitmap32(14, 11, kTilePaper);
    ASSERT_TRUE(TileRows32(whole.get(), area, tile.get()));
    const win::RECT keeps[] = {{4, 3, 9, 7}, {-5, 5, 3, 20}, {10, -1, 30, 4}, {12, 9, 14, 11}, {6, 6, 6, 9}};
    for (const win::RECT& keep : keeps) {
        SCOPED_TRACE(testing::Message()
                     << "keep " << keep.left << "," << keep.top << "," << keep.right << "," << keep.bottom);
        auto kept = Bitmap32(14, 11, kTilePaper);
        ASSERT_TRUE(TileRows32(kept.get(), area, tile.get(), keep));
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 14; ++x) {
                const bool inKeep = x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom;
                ASSERT_EQ(Get(kept.get(), x, y), inKeep ? kTilePaper : Get(whole.get(), x, y))
                    << x << "," << y;
            }
    }
    // A clipped canvas or a moved origin is left to the tile copies, untouched.
    auto clipped = Bitmap32(14, 11, kTilePaper);
    win::IntersectClipRect(clipped->Canvas()->Handle(), 0, 0, 5, 5);
    EXPECT_FALSE(TileRows32(clipped.get(), win::RECT{0, 0, 14, 11}, tile.get()));
    auto moved = Bitmap32(14, 11, kTilePaper);
    win::SetViewportOrgEx(moved->Canvas()->Handle(), 2, 0, nullptr);
    EXPECT_FALSE(TileRows32(moved.get(), win::RECT{0, 0, 14, 11}, tile.get()));
    EXPECT_EQ(Get(clipped.get(), 0, 0), kTilePaper);
    EXPECT_EQ(Get(moved.get(), 0, 0), kTilePaper);
}

TEST(FillModes, MaskedTilesLeaveTheLastBandsToTheBackground) {
    TsSkinManager m(nullptr);
    // One 2 x 2 frame with its black mask row: the tiles show the image.
    TsMaskData md;
    md.Bmp = std::shared_ptr<fw::TBitmap>(Bitmap32(2, 4, 0xFF000000).release());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) gfxtest::Set(md.Bmp.get(), x, y, 0xFF123456);
    md.R = win::RECT{0, 0, 2, 4};
    md.ImageCount = 1;
    md.MaskType = 1;
    md.Manager = &m;
    TCacheInfo ci;
    ci.FallbackColor = 0x000000FF;
    auto bmp = Bitmap32(7, 5, kTilePaper);
    win::RECT r{0, 0, 7, 5};
    TileMasked(bmp.get(), r, ci, fmDisTiled, md);
    EXPECT_EQ(r, (win::RECT{-1, -1, -1, -1}));
    EXPECT_EQ(Get(bmp.get(), 0, 0), 0xFF123456u);
    EXPECT_EQ(Get(bmp.get(), 3, 1), 0xFF123456u);
    // Columns while x < right - 2 (0, 2, 4), rows while y < bottom - 2 (0, 2): the bands from
    // x = 6 and from y = 4 take the fallback colour.
    EXPECT_EQ(Get(bmp.get(), 6, 0), 0xFFFF0000u);
    EXPECT_EQ(Get(bmp.get(), 0, 4), 0xFFFF0000u);
    // Any other mode paints nothing and keeps the rectangle.
    win::RECT other{0, 0, 7, 5};
    auto clean = Bitmap32(7, 5, kTilePaper);
    TileMasked(clean.get(), other, ci, fmStretched, md);
    EXPECT_EQ(other, (win::RECT{0, 0, 7, 5}));
    EXPECT_EQ(Get(clean.get(), 0, 0), kTilePaper);
}

}  // namespace
