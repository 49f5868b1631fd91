// Every skin painting routine given rectangles partly or wholly outside its bitmaps, 1-pixel
// bitmaps and empty sizes: nothing is read or written outside a bitmap (the sanitizer build checks
// every access).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "framework/graphics/graphics.h"
#include "skin/core/consts.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/borders.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"
#include "tests/skin/graphics/bitmap_test_support.h"
#include "tests/skin/graphics/diagnostic_skin.h"

namespace {

using namespace skin;

// Each of the 400 rounds draws a bitmap, an image, a section, a cache info and two rectangles,
// then hands them to the painting routines in turn, so later routines paint over what earlier ones
// left. No pixel is compared: a round passes when its calls return without a bad access. The seed
// is fixed so that a failing round can be repeated; adding or moving a rnd call changes the values
// drawn after it.
TEST(PaintBounds, RandomRectanglesNeverLeaveTheBitmaps) {
    auto sm = diag::LoadDiagnostic();
    ASSERT_FALSE(sm->Masks.empty());
    std::mt19937 rng(20261212);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // For w = 40 the left edge runs from -45 to 45 and the right edge from left - 3 to left + 50.
    // That yields inverted, empty, overlapping and wholly outside rectangles from one formula.
    auto rect = [&](int w, int h) {
        const int l = rnd(-w - 5, w + 5), t = rnd(-h - 5, h + 5);
        return win::RECT{l, t, l + rnd(-3, w + 10), t + rnd(-3, h + 10)};
    };
    const int sections = static_cast<int>(sm->Sections.size());
    const int masks = static_cast<int>(sm->Masks.size());
    auto parent = gfxtest::Positions(30, 20, 0xFF);
    const std::string text = "Aq";
    for (int round = 0; round < 400; ++round) {
        // About a quarter of the draws for each side take 0 to 2 pixels, so empty and one-pixel
        // bitmaps turn up often. The sides are drawn separately, which also gives shapes such as 0
        // x 30.
        const int w = rnd(0, 3) == 0 ? rnd(0, 2) : rnd(1, 40), h = rnd(0, 3) == 0 ? rnd(0, 2) : rnd(1, 30);
        auto bmp = gfxtest::Bitmap32(w, h, 0xFF808080);
        const TsMaskData& md = sm->Masks[static_cast<std::size_t>(rnd(0, masks - 1))];
        // Both ends, -1 and sections, lie just outside the valid indices. The name stays empty for
        // them, since indexing Sections there would itself overrun.
        const int section = rnd(-1, sections);
        const std::string name = section >= 0 && section < sections
                                     ? sm->Sections[static_cast<std::size_t>(section)].SectionName
                                     : "";
        TCacheInfo ci;
        if (rnd(0, 1)) {
            ci.Bmp = parent.get();
            ci.Ready = true;
            ci.FallbackColor = 0xFF00FF;
        } else {
            ci.FallbackColor = rnd(0, 1) ? 0xFF00FF : 0x123456;
        }
        // The parent is 30 x 20, so offsets up to 40 either way can move a lookup completely off
        // it.
        ci.X = rnd(-40, 40);
        ci.Y = rnd(-40, 40);
        const int state = rnd(-1, 5);
        const win::RECT r = rect(w, h), r2 = rect(w, h);
        const win::POINT p{rnd(-30, 30), rnd(-30, 30)};
        DrawSkinRect(bmp.get(), r, true, ci, md, state, rnd(0, 1) != 0);
        DrawSmallSkinRect(bmp.get(), r, true, ci, md, state);
        CopyMasterRect(r, r2, bmp.get(), ci, md);
        CopyMasterRectA(r, r2, bmp.get(), ci, md);
        DrawSkinGlyph(bmp.get(), p, state, rnd(0, 2), md, ci);
        BlendGlyphByMask(r, r2, bmp.get(), ImageSource(md), 0xFF00FF, rnd(0, 2), md);
        FillRect32(bmp.get(), r, 0x00334455);
        FillDCBorder32(bmp.get(), r, rnd(-2, 5), rnd(-2, 5), rnd(-2, 5), rnd(-2, 5), 0x00334455);
        FillAlphaRect(bmp.get(), r, 99, rnd(0, 1) != 0);
        BlendColorRect(bmp.get(), r, rnd(0, 100), 0x00AABBCC);
        BmpDisabledKind(bmp.get(), static_cast<TsDisabledKind>(rnd(0, 3)), nullptr, ci, p);
        FillTransPixels32(bmp.get(), parent.get(), r, p, rnd(-1, masks), sm.get(), rnd(12, 18));
        // A working copy, set again from r before the second tiling, so that r stays the same for
        // the calls below whatever tiling does to its rectangle.
        win::RECT left = r;
        if (w > 0 && h > 0) TileBitmap(bmp->Canvas(), left, nullptr, md, rnd(0, 14));
        left = r;
        TileMasked(bmp.get(), left, ci, rnd(0, 1) ? fmTiled : fmDisTiled, md);
        PaintItemBG(section, name, ci, state, r, p, bmp.get(), sm.get(), rnd(-1, masks), rnd(-1, masks));
        PaintItemBGFast(section, rnd(-1, masks), rnd(-1, masks), name, ci, state, r, p, bmp.get(), sm.get());
        PaintItem(section, name, ci, true, state, r, p, bmp.get(), sm.get());
        PaintItemFast(section, rnd(-1, masks), rnd(-1, masks), rnd(-1, masks), name, ci, true, state, r, p,
                      bmp.get(), sm.get());
        PaintSmallItem(section, name, ci, true, state, r, p, bmp.get(), sm.get());
        CopyMask(r.left, r.top, r.right, r.bottom, r2.left, r2.top, r2.right, r2.bottom, bmp.get(), nullptr,
                 md, rnd(0, 1) != 0);
        PaintRgnBorder(bmp.get(), nullptr, true, md, state);
        if (w > 0 && h > 0) {
            WriteText32(bmp.get(), &text, rnd(0, 1) != 0, r, 0, section, rnd(0, 1) != 0, sm.get());
            TGlowMask mask;
            mvDrawGlowForText(bmp.get(), text, r, 0, 15, rnd(0, 4), 0x00FFFFFF, mask);
        }
        // A region that comes back belongs to this loop and is deleted in the same round;
        // otherwise the handles would pile up over 400 rounds.
        win::HRGN rgn = GetRgnForMask(rnd(-1, masks), w, h, sm.get());
        if (rgn != nullptr) win::DeleteObject(rgn);
        // The same list goes through both calls, so AddRgnBmp also starts from a list that may
        // already hold runs.
        TAOR runs;
        AddRgn(runs, w, md, rnd(-5, 5), rnd(0, 1) != 0);
        AddRgnBmp(runs, bmp.get(), 0x00FF00FF);
    }
}

}  // namespace
