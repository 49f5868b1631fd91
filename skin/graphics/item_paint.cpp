// Section backgrounds and skin items.
#include "skin/graphics/item_paint.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/skin_host.h"
#include "skin/core/utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/gradients.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/scanline.h"

namespace skin {

// A texture's tile tinted once and kept with its image (see TintedTexture below).
struct TsTintedTile {
    // Copied holds the untinted pixels, not the tinted ones, so that a later paint can tell
    // whether the image was recoloured. It trades places with Fresh when they differ, which lets
    // the two bitmaps be reused.
    std::unique_ptr<fw::TBitmap> Copied;  // the tile as copied from the image for the kept tint
    std::unique_ptr<fw::TBitmap> Fresh;   // the tile as copied for this paint, to compare
    // Starts at -1, which is no percentage, so a tile not yet made matches no request.
    int Blend = -1;
    fw::TColor Colour = 0;
    TsMaskData Image;  // the tinted tile as an image of its own, in the image's fill mode
};

namespace {

// Everything the background of one state needs.
struct Background {
    fw::TColor Colour = 0;
    // At 0 the body is painted alone, at 100 the parent or the fallback colour shows alone, and
    // values between mix the two.
    int T = 0;                               // transparency percent
    int I = 0;                               // image percent
    int G = 0;                               // gradient percent
    // Image, Pattern and Grad point into the skin's own arrays and are not owned, so a Background
    // must not outlive a change of those arrays. ValuesOf sets at most one of Image and Pattern.
    const TsMaskData* Image = nullptr;       // a texture image of the mask array
    const TsPatternData* Pattern = nullptr;  // or a JPEG pattern
    const TsGradArray* Grad = nullptr;       // null without gradient text
};

// Right and bottom are exclusive, so a bitmap 100 wide accepts right == 100. An empty or inverted
// rectangle can pass, which is why the callers test for that separately.
bool InsideBitmap(const win::RECT& R, fw::TBitmap* b) {
    return R.left >= 0 && R.top >= 0 && R.right <= b->Width() && R.bottom <= b->Height();
}

// With 3 states a request for 5 gives 2. A section with no states gives 0, because the upper bound
// is held at 0 and std::clamp needs its bounds in order.
int ClampState(int state, const TsGeneralData& sec) {
    return std::clamp(state, 0, std::max(sec.States - 1, 0));
}

// Fills R of a bitmap with a colour (alpha 255 for 32-bit bitmaps).
void Fill(fw::TBitmap* b, const win::RECT& r, fw::TColor c) {
    // FillKept relies on this test: the strips it asks for may be empty or inverted.
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (scan::Is32(b))
        FillRect32(b, r, c);
    else
        FillDC(b->Canvas()->Handle(), r, c);
}

// The parent's pixels at (X + pP.x, Y + pP.y) copied into R.
void CopyParent(fw::TBitmap* dst, const win::RECT& R, const TCacheInfo& CI, win::POINT pP) {
    // A target that is its own parent already holds the parent's pixels, as when PaintSection
    // copies them in first, so there is nothing to copy.
    if (CI.Bmp == nullptr || CI.Bmp == dst) return;
    int w = R.right - R.left, h = R.bottom - R.top;
    int dx = R.left, dy = R.top, sx = CI.X + pP.x, sy = CI.Y + pP.y;
    // A source start left of the bitmap moves the target start right by the same amount and
    // shortens the run: sx = -5 with w = 20 becomes dx + 5, w = 15, sx = 0. The shift has to be
    // taken before sx is zeroed.
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    // The far edges are cut to what the parent has. The part of R with no parent pixels behind it
    // keeps what it held.
    w = std::min(w, CI.Bmp->Width() - sx);
    h = std::min(h, CI.Bmp->Height() - sy);
    if (w <= 0 || h <= 0) return;
    win::BitBlt(dst->Canvas()->Handle(), dx, dy, w, h, CI.Bmp->Canvas()->Handle(), sx, sy, win::SRCCOPY);
}

bool GradientHasBandStop(const TsGradArray& g) {
    return std::any_of(g.begin(), g.end(), [](const TsGradPie& p) { return p.Mode < 2; });
}

// The least width and height of a kept tinted tile that is plainly tiled.
constexpr int kWideTile = 256;

// Both bitmaps must be 32-bit, since a row is taken as four bytes a pixel. Sizes are compared
// first so that memcmp cannot run past a shorter row, and rows are fetched one by one so that
// their order in memory does not matter. The fourth byte counts as well.
bool SamePixels(fw::TBitmap* a, fw::TBitmap* b) {
    if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
    const auto row = static_cast<std::size_t>(a->Width()) * 4;
    for (int y = 0; y < a->Height(); ++y)
        if (std::memcmp(scan::At(a, 0, y), scan::At(b, 0, y), row) != 0) return false;
    return true;
}

// The tiling in force on this thread, set and restored by TsKeptTilingScope; null means that
// everything is painted in full. Being per thread, it does not affect painting done elsewhere at
// the same time.
thread_local TsKeptTiling* keptTiling = nullptr;

// Scratch bitmaps painted while a scope is active get null here, so their fills neither skip
// pixels nor overwrite the record kept for the real target.
TsKeptTiling* KeptTilingOf(fw::TBitmap* target) {
    return keptTiling != nullptr && keptTiling->Target == target ? keptTiling : nullptr;
}

// What a plain fill of colour C says it tiled with (TsKeptTiling::TiledWith): the colour under the
// top bit, which no bitmap's change stamp reaches.
std::uint64_t FillKey(fw::TColor C) {
    // Going through 32 bits first confines the colour to the low half even if its top bit is set.
    // The high bit also makes the key of black, colour 0, differ from the 0 that stands for
    // nothing tiled.
    return (std::uint64_t{1} << 63) | static_cast<std::uint32_t>(C);
}

// Rt of a 32-bit target filled with C: where a kept tiling is in force and the part it keeps holds
// the same fill of the same area already, that part is left as it stands.
void FillKept(fw::TBitmap* target, const win::RECT& Rt, fw::TColor C) {
    TsKeptTiling* kept = KeptTilingOf(target);
    if (kept == nullptr || !scan::Is32(target)) {
        Fill(target, Rt, C);
        return;
    }
    // All three must agree: the same colour, the same area and the same border centre laid over
    // it. If the overlay differed, the kept pixels would show the former one.
    const bool known = kept->KeptTile == FillKey(C) && kept->KeptArea == Rt && kept->Over == kept->KeptOver;
    // Recorded whether or not part of the fill is skipped, because PaintItem compares it
    // afterwards with the kept values to learn if the body was left alone.
    kept->TiledWith = FillKey(C);
    kept->TiledArea = Rt;
    win::RECT k{};
    // IntersectRect gives 0 when the kept part lies wholly outside Rt; then nothing can be spared
    // and the fill is done whole.
    if (!known || win::IntersectRect(&k, &kept->Keep, &Rt) == 0) {
        Fill(target, Rt, C);
        return;
    }
    // Four strips surround the kept part: full width above and below, and only its own height at
    // the sides. For Rt 0,0,100,50 and k 10,5,90,45 they measure 100x5, 10x40, 10x40 and 100x5, so
    // no pixel is filled twice.
    Fill(target, win::RECT{Rt.left, Rt.top, Rt.right, k.top}, C);
    Fill(target, win::RECT{Rt.left, k.top, k.left, k.bottom}, C);
    Fill(target, win::RECT{k.right, k.top, Rt.right, k.bottom}, C);
    Fill(target, win::RECT{Rt.left, k.bottom, Rt.right, Rt.bottom}, C);
}

// A plainly tiled texture whose tile is narrower or lower than kWideTile: tiled one copy per tile,
// it takes many copies; TintedTexture makes it a tile of whole tiles.
bool IsSmallTiledTexture(const TsMaskData& image) {
    // Other fill modes are not plain repetition, so joining several tiles into one could change
    // their result.
    if (image.DrawMode != fmTiled) return false;
    win::RECT tile = image.R;
    // An empty rectangle in the image stands for its whole bitmap; TintedTexture reads it the same
    // way.
    if (tile.right <= tile.left || tile.bottom <= tile.top) {
        fw::TBitmap* src = image.Bmp ? ImageSource(image) : nullptr;
        if (src == nullptr) return false;
        tile = win::RECT{0, 0, src->Width(), src->Height()};
    }
    // One short side is enough: a tile of 300 by 40 is small, one of 256 by 256 is not.
    return tile.right - tile.left < kWideTile || tile.bottom - tile.top < kWideTile;
}

// The image's tile tinted by Blend percent towards Colour, as an image to tile in its place; null
// where that would not give the pixels of tiling the image and tinting the area afterwards (modes
// that stretch or leave part of the area uncovered, a tile reaching out of its bitmap). A tint is per pixel,
// and tiling copies the 32-bit tile unchanged, so the tinted tile tiled is the tiled area tinted, at the cost
// of one tile instead of the whole area. The tint is kept with the image and made again when the tile's
// pixels (images can be recoloured in place), the blend or the colour differ from its own.
const TsMaskData* TintedTexture(const TsMaskData& image, int Blend, fw::TColor Colour) {
    // The mode is tested before any bitmap is touched, so a refused image gets no kept tile and
    // the caller paints it the ordinary way.
    const int mode = image.DrawMode;
    // Stretching changes the pixels; fmDisTiled leaves a last band of the area uncovered.
    if (mode == fmStretched || mode == fmStretchHorz || mode == fmStretchVert || mode == fmDisTiled)
        return nullptr;
    fw::TBitmap* src = ImageSource(image);
    if (src == nullptr) return nullptr;
    win::RECT tile = image.R;
    if ((tile.right <= tile.left || tile.bottom <= tile.top) && image.Bmp)
        tile = win::RECT{0, 0, src->Width(), src->Height()};
    const int tw = tile.right - tile.left, th = tile.bottom - tile.top;
    // A tile reaching past its bitmap would leave part of the copy without source pixels, and an
    // empty one would divide by zero further down, so both are refused.
    if (tw <= 0 || th <= 0 || !InsideBitmap(tile, src)) return nullptr;
    // The kept tile is made at first use and hangs on the image even though the image is passed as
    // const. It holds one tint at a time: two colours asked for in turn remake it at each call.
    if (!image.Tinted) image.Tinted = std::make_shared<TsTintedTile>();
    TsTintedTile& t = *image.Tinted;
    // The comparison bitmap is kept between calls and replaced only when the tile's size changes,
    // so a repeated paint costs one copy and one compare but no new bitmap.
    if (!t.Fresh || t.Fresh->Width() != tw || t.Fresh->Height() != th) t.Fresh = CreateBmp32(tw, th);
    win::BitBlt(t.Fresh->Canvas()->Handle(), 0, 0, tw, th, src->Canvas()->Handle(), tile.left, tile.top,
                win::SRCCOPY);
    // The pixels are compared last, since that is the costly test; a different blend or colour
    // already settles the matter.
    if (t.Copied && t.Image.Bmp && t.Blend == Blend && t.Colour == Colour &&
        SamePixels(t.Copied.get(), t.Fresh.get()))
        return &t.Image;
    // The pixels just read become the reference for later calls, and the former reference becomes
    // the next call's comparison bitmap. On the first call that one is null, and the size test
    // above makes it anew next time.
    std::swap(t.Copied, t.Fresh);
    std::shared_ptr<fw::TBitmap> tinted(CreateBmp32(tw, th));
    // The tint goes onto a second copy, because Copied must stay untinted to be compared with the
    // source.
    win::BitBlt(tinted->Canvas()->Handle(), 0, 0, tw, th, t.Copied->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    // BlendColorRect takes inclusive corners, hence the minus one. At 100 percent the tile is to
    // show its own pixels, so no blend is needed.
    if (Blend < 100) BlendColorRect(tinted.get(), win::RECT{0, 0, tw - 1, th - 1}, Blend, Colour);
    // Plainly tiled, a small tile repeated into a larger one of whole tiles tiles the same pixels
    // with far fewer copies.
    if (mode == fmTiled && (tw < kWideTile || th < kWideTile)) {
        // Both counts round up, so the result reaches at least kWideTile each way and still ends
        // on a tile boundary. A tile of 100 by 300 gives kx = 355 / 100 = 3 and ky = 555 / 300 =
        // 1, which makes a bitmap of 300 by 300.
        const int kx = (kWideTile + tw - 1) / tw, ky = (kWideTile + th - 1) / th;
        std::shared_ptr<fw::TBitmap> wide(CreateBmp32(tw * kx, th * ky));
        const win::HDC from = tinted->Canvas()->Handle(), to = wide->Canvas()->Handle();
        for (int j = 0; j < ky; ++j)
            for (int i = 0; i < kx; ++i) win::BitBlt(to, i * tw, j * th, tw, th, from, 0, 0, win::SRCCOPY);
        tinted = std::move(wide);
    }
    t.Blend = Blend;
    t.Colour = Colour;
    // Starting from a blank image drops the settings of the former tile. The rectangle is read
    // from the bitmap before the next line moves the pointer away.
    t.Image = TsMaskData{};
    t.Image.R = win::RECT{0, 0, tinted->Width(), tinted->Height()};
    t.Image.Bmp = std::move(tinted);
    t.Image.DrawMode = image.DrawMode;
    // The result belongs to the image's kept tile and changes with the next call that needs
    // another tint, so it should be used at once and not stored.
    return &t.Image;
}

// The opaque body of a background into Rt of target.
void PaintBody(fw::TBitmap* target, const win::RECT& Rt, const Background& v, const TCacheInfo& CI,
               bool fast) {
    // The record is cleared before anything is painted, so that a path which does not set it,
    // including the early return below, counts as not reusable. Only a plain tiling or a plain
    // fill sets it again.
    if (TsKeptTiling* kept = KeptTilingOf(target)) kept->TiledWith = 0, kept->TiledArea = win::RECT{};
    const int I = v.I, G = v.G;
    // Texture and gradient that share exactly 100 percent leave no room for the colour, so they
    // can be merged in a single pass. The texture's share is passed as a part of 255: 40 percent
    // becomes 102.
    if (!fast && I + G == 100 && G > 0 && G < 100 && v.Image != nullptr && v.Image->DrawMode == 0 &&
        v.Grad != nullptr && GradientHasBandStop(*v.Grad)) {
        PaintGradTxt(target, Rt, *v.Grad, ImageSource(*v.Image), v.Image->R, I * 255 / 100);
        return;
    }
    bool textured = false;
    // A texture alone, tinted afterwards, is tiled from a tile tinted beforehand. A small texture
    // laid whole is tiled the same way, from a tile "tinted" at 100 percent (its own pixels) and
    // made of whole tiles, rather than by one copy per tile.
    bool tinted = false;
    if (I > 0 && (v.Image != nullptr || v.Pattern != nullptr)) {
        // The tiling calls get this as a modifiable rectangle and leave in it the part they did
        // not cover; a right edge of -1 means that nothing is left.
        win::RECT left = Rt;
        const TsMaskData* pretinted = nullptr;
        // Tinting beforehand works only for an unmasked texture with no gradient: a gradient has
        // to be mixed in before the colour is blended over both. The 32-bit test matches the
        // blend, which is skipped on other bitmaps.
        if (v.Pattern == nullptr && v.Image->MaskType == 0 && G == 0 && scan::Is32(target) &&
            (I < 100 || IsSmallTiledTexture(*v.Image)))
            pretinted = TintedTexture(*v.Image, I, v.Colour);
        if (v.Pattern != nullptr) {
            TsMaskData none;
            TileBitmap(target->Canvas(), left, v.Pattern->Img.get(), none, fmTiled);
        } else if (pretinted != nullptr) {
            // The kept tile is its own whole bitmap. A plain tiling leaves what the target is known
            // to hold of it already.
            TsKeptTiling* kept = KeptTilingOf(target);
            // The stamp identifies the pixels of the tile. A remade tile is another bitmap with
            // its own stamp, so a changed tint is not taken for the kept one.
            const std::uint64_t stamp = kept != nullptr ? pretinted->Bmp->ChangeStamp() : 0;
            const bool known = kept != nullptr && stamp == kept->KeptTile && left == kept->KeptArea &&
                               kept->Over == kept->KeptOver;
            // TileRows32 may decline by returning false, and then TileBitmap does the work and the
            // record stays cleared. The rectangle it may leave alone is empty unless the tile,
            // area and overlay all match.
            if (pretinted->DrawMode == fmTiled &&
                TileRows32(target, left, pretinted->Bmp.get(), known ? kept->Keep : win::RECT{})) {
                if (kept != nullptr) kept->TiledWith = stamp, kept->TiledArea = left;
                // Marks the area as fully covered for the leftover test below, in the form the
                // other tiling calls use.
                left = win::RECT{-1, -1, -1, -1};
            } else {
                TileBitmap(target->Canvas(), left, nullptr, *pretinted, pretinted->DrawMode);
            }
            tinted = true;
        } else if (v.Image->MaskType > 0) {
            TileMasked(target, left, CI, v.Image->DrawMode, *v.Image);
        } else {
            TileBitmap(target->Canvas(), left, nullptr, *v.Image, v.Image->DrawMode);
        }
        // The uncovered part gets the plain colour. With a pretinted tile it is also blended here,
        // because the blend over the whole area at the end is skipped in that case.
        if (left.right != -1) {
            Fill(target, left, v.Colour);
            if (tinted)
                BlendColorRect(target, win::RECT{left.left, left.top, left.right - 1, left.bottom - 1}, I,
                               v.Colour);
        }
        textured = true;
    } else if (I > 0) {
        // A picture share without a picture falls back to the colour. textured stays false, so a
        // gradient is then painted straight onto the target and not mixed.
        Fill(target, Rt, v.Colour);
    }
    if (G > 0) {
        if (textured) {
            const int w = Rt.right - Rt.left, h = Rt.bottom - Rt.top;
            if (w > 0 && h > 0) {
                // The gradient is painted apart and mixed in, since painting it on the target
                // would wipe out the texture. Without gradient stops the plain colour takes its
                // share.
                std::unique_ptr<fw::TBitmap> scratch(CreateBmp32(w, h));
                if (v.Grad != nullptr)
                    PaintGrad(scratch.get(), win::RECT{0, 0, w, h}, *v.Grad, 0, 0);
                else
                    FillRect32(scratch.get(), win::RECT{0, 0, w, h}, v.Colour);
                // The texture's percentage is scaled to 255, so 60 becomes 153, and capped so that
                // the cast to one byte cannot wrap.
                SumBmpRect(target, scratch.get(), static_cast<std::uint8_t>(std::min(I * 255 / 100, 255)),
                           win::RECT{0, 0, w, h}, win::POINT{Rt.left, Rt.top});
            }
        } else if (v.Grad != nullptr) {
            PaintGrad(target, Rt, *v.Grad, 0, 0);
        } else {
            Fill(target, Rt, v.Colour);
        }
    }
    if (fast) {
        // The scroll-bar variant: a total of 100 stops, anything but 1 .. 99 is covered with the colour.
        if (tinted) return;
        // With I = 30 and G = 20 the picture keeps a share of 50 and the colour takes the rest. A
        // target that is not 32-bit cannot be blended here and is covered with the colour instead.
        if (I + G > 0 && I + G < 100 && scan::Is32(target))
            BlendColorRect(target, win::RECT{Rt.left, Rt.top, Rt.right - 1, Rt.bottom - 1}, I + G, v.Colour);
        else if (I + G != 100)
            Fill(target, Rt, !CI.Ready && v.T == 100 ? CI.FallbackColor : v.Colour);
        return;
    }
    // With neither picture nor gradient the body is one colour. The fallback colour enters only
    // while no parent is ready; with a parent ready, the callers mix its pixels in afterwards, so
    // the plain section colour is right here.
    if (I + G == 0) {
        fw::TColor c = v.Colour;
        if (!CI.Ready && v.T != 0)
            c = v.T == 100 ? CI.FallbackColor : MixColors(CI.FallbackColor, v.Colour, v.T / 100.0);
        FillKept(target, Rt, c);
    } else if (I + G < 100 && scan::Is32(target) && !tinted) {
        // BlendColorRect takes inclusive corners.
        BlendColorRect(target, win::RECT{Rt.left, Rt.top, Rt.right - 1, Rt.bottom - 1}, I + G, v.Colour);
    }
}

Background ValuesOf(TsSkinManager* m, int SkinIndex, const std::string& SkinSection, int state,
                    int TextureIndex, int HotTextureIndex, fw::TColor CustomColor, bool lookUp) {
    // SkinIndex must have been checked by the caller, because the section is dereferenced without
    // a test.
    const TsGeneralData& sec = *SkinOf(m)->SectionAt(SkinIndex);
    Background v;
    // A custom colour replaces the whole look of the section: the percentages stay 0, so no
    // texture, gradient or transparency is applied.
    if (CustomColor != kNoCustomColor) {
        v.Colour = CustomColor;
        return v;
    }
    // Only two sets of properties are used: state 0 takes the first, and every higher state shares
    // the second.
    const TsGenState& st = sec.Props[state == 0 ? 0 : 1];
    v.Colour = st.Color;
    v.T = st.Transparency;
    // A fully transparent state needs no body, so the image look-ups are spared and both
    // percentages stay 0.
    if (v.T == 100) return v;
    v.I = st.ImagePercent;
    v.G = st.GradientPercent;
    if (v.I > 0) {
        const int given = state == 0 ? TextureIndex : HotTextureIndex;
        const char* key = state == 0 ? "PATTERN" : "HOTPATTERN";
        int index = -1;
        // An index of -1 means that none was given. A given index that is invalid or has a mask is
        // refused without looking for a mask image by name, though the JPEG patterns are still
        // tried when look-ups are allowed. PaintItemBG draws one masked kind itself at its end.
        if (given != -1) {
            if (SkinOf(m)->IsValidImgIndex(given) && SkinOf(m)->MaskAt(given)->MaskType == 0) index = given;
        } else if (lookUp) {
            index = SkinOf(m)->GetMaskIndex(SkinIndex, SkinSection, key);
        }
        if (SkinOf(m)->IsValidImgIndex(index)) {
            v.Image = SkinOf(m)->MaskAt(index);
        } else if (lookUp) {
            // The pattern must lie inside the array and have its picture loaded; otherwise both
            // pointers stay null and PaintBody uses the colour for this share.
            const int p = SkinOf(m)->GetPatternIndex(SkinIndex, SkinSection, key);
            if (p >= 0 && p < static_cast<int>(SkinOf(m)->Patterns.size()) &&
                SkinOf(m)->Patterns[static_cast<std::size_t>(p)].Img)
                v.Pattern = &SkinOf(m)->Patterns[static_cast<std::size_t>(p)];
        }
    }
    // If the stops are missing, G keeps its value while Grad stays null, and PaintBody then gives
    // the gradient's share to the plain colour.
    if (v.G != 0 && st.GradientData.size() >= 2 && !st.GradientArray.empty()) v.Grad = &st.GradientArray;
    return v;
}

}  // namespace

// The former tiling is remembered so that scopes can nest. Only the address of Kept is stored, so
// it must outlive the scope.
TsKeptTilingScope::TsKeptTilingScope(TsKeptTiling& Kept) : previous_(keptTiling) {
    keptTiling = &Kept;
}

// Scopes have to end in the reverse order of their start and on the same thread, or a stale
// pointer would be put back.
TsKeptTilingScope::~TsKeptTilingScope() {
    keptTiling = previous_;
}

void PaintItemBG(int SkinIndex, const std::string& SkinSection, const TCacheInfo& CacheInfo, int State,
                 const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap, TsSkinManager* SkinManager,
                 int TextureIndex, int HotTextureIndex, fw::TColor CustomColor) {
    TsSkinManager* m = ManagerOrDefault(SkinManager);
    TsSkinArrays* skin = SkinOf(m);
    // The manager is tested first, so the skin pointer is not followed when there is no manager.
    if (m == nullptr || ItemBitmap == nullptr || !skin->IsValidSkinIndex(SkinIndex)) return;
    const TsGeneralData& sec = *skin->SectionAt(SkinIndex);
    const int state = ClampState(State, sec);
    const Background v =
        ValuesOf(m, SkinIndex, SkinSection, state, TextureIndex, HotTextureIndex, CustomColor, true);
    const int W = std::max<int>(R.right - R.left, 0), H = std::max<int>(R.bottom - R.top, 0);
    if (W == 0 || H == 0) return;
    const TCacheInfo& CI = CacheInfo;
    // Fuchsia as fallback, with no parent ready, counts as having no background at all, so the
    // body goes straight onto the target whatever its transparency.
    if ((!CI.Ready && CI.FallbackColor == sFuchsia) || v.T == 0) {
        PaintBody(ItemBitmap, R, v, CI, false);
    } else if (v.T == 100) {
        if (!CI.Ready)
            Fill(ItemBitmap, R, CI.FallbackColor);
        else
            CopyParent(ItemBitmap, R, CI, pP);
    } else if (CI.Ready || v.I + v.G != 0) {
        // The body is painted apart because R must first receive the parent or the fallback
        // colour, and only then can the two be mixed. Painting the body in place would lose it
        // under that copy.
        std::unique_ptr<fw::TBitmap> scratch(CreateBmp32(W, H));
        PaintBody(scratch.get(), win::RECT{0, 0, W, H}, v, CI, false);
        if (CI.Ready)
            CopyParent(ItemBitmap, R, CI, pP);
        else
            Fill(ItemBitmap, R, CI.FallbackColor);
        // Transparency is scaled from percent to 255: 25 becomes 63. The clamp keeps values
        // outside 0 to 100 from wrapping in the byte.
        SumBmpRect(ItemBitmap, scratch.get(), static_cast<std::uint8_t>(std::clamp(v.T * 255 / 100, 0, 255)),
                   win::RECT{0, 0, W, H}, win::POINT{R.left, R.top});
    } else {
        // Two flat colours mix to one, so a single fill replaces the scratch bitmap.
        Fill(ItemBitmap, R, MixColors(CI.FallbackColor, v.Colour, v.T / 100.0));
    }
    // ValuesOf refuses textures with a mask, so this kind is laid over the finished background
    // here. It applies to the normal state only, and the hot texture stands in when no normal one
    // is given.
    if (state == 0) {
        const int t = TextureIndex != -1 ? TextureIndex : HotTextureIndex;
        if (skin->IsValidImgIndex(t)) {
            const TsMaskData& md = *skin->MaskAt(t);
            if (md.MaskType > 0 && md.DrawMode == fmDisTiled) {
                // The target now holds more than the plain tiling, so it must not be reported as
                // one that a later paint can leave as it is.
                if (TsKeptTiling* kept = KeptTilingOf(ItemBitmap)) kept->TiledWith = 0;
                // CopyParent adds pP itself, but TileMasked has no such parameter, so the offset
                // is put into a copy of the cache position. The rectangle is copied too, since the
                // call takes a modifiable one.
                TCacheInfo ci = CI;
                ci.X += pP.x;
                ci.Y += pP.y;
                win::RECT r = R;
                TileMasked(ItemBitmap, r, ci, fmDisTiled, md);
            }
        }
    }
}

void PaintItemBG(TsCommonData* SkinData, const TCacheInfo& CacheInfo, int State, const win::RECT& R,
                 win::POINT pP, fw::TBitmap* ItemBitmap, int /*OffsetX*/, int /*OffsetY*/) {
    if (SkinData == nullptr) return;
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skinView = SkinOf(m);
    if (m == nullptr || !skinView->IsValidSkinIndex(SkinData->SectionIndex)) return;
    fw::TColor custom = kNoCustomColor;
    // If there is neither a form provider nor a host control to ask, the marker stays in place and
    // the section's own colour is used. ColorToRGB resolves system colours to real ones before
    // they are mixed.
    if (SkinData->CustomColor()) {
        // A form's skin provider paints with the colour of its form.
        const auto* host = dynamic_cast<const TsSkinHost*>(SkinData->HostObject);
        if (host != nullptr && host->IsFormProvider() && host->SkinnedForm() != nullptr)
            custom = fw::ColorToRGB(host->SkinnedForm()->Color());
        else if (SkinData->HostControl != nullptr)
            custom = fw::ColorToRGB(SkinData->HostControl->Color());
    }
    const TsGeneralData& sec = *skinView->SectionAt(SkinData->SectionIndex);
    PaintItemBG(SkinData->SectionIndex, SkinData->SkinSection(), CacheInfo, ClampState(State, sec), R, pP,
                ItemBitmap, m, SkinData->TextureIndex, SkinData->HotTextureIndex, custom);
}

void PaintItemBGFast(int SkinIndex, int TextureIndex, int HotTextureIndex, const std::string& SkinSection,
                     const TCacheInfo& CacheInfo, int State, const win::RECT& R, win::POINT pP,
                     fw::TBitmap* ItemBitmap, TsSkinManager* SkinManager) {
    TsSkinManager* m = ManagerOrDefault(SkinManager);
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || ItemBitmap == nullptr || !skin->IsValidSkinIndex(SkinIndex)) return;
    const TsGeneralData& sec = *skin->SectionAt(SkinIndex);
    const int state = ClampState(State, sec);
    // The last argument turns off look-ups by name, so only a texture index given by the caller
    // can supply a picture. Custom colours are not used on this path.
    const Background v =
        ValuesOf(m, SkinIndex, SkinSection, state, TextureIndex, HotTextureIndex, kNoCustomColor, false);
    const int W = std::max<int>(R.right - R.left, 0), H = std::max<int>(R.bottom - R.top, 0);
    if (W == 0 || H == 0) return;
    const TCacheInfo& CI = CacheInfo;
    auto body = [&](fw::TBitmap* target, const win::RECT& Rt) { PaintBody(target, Rt, v, CI, true); };
    // Transparency counts only when a parent is ready. Otherwise the body is painted directly, and
    // PaintBody itself turns to the fallback colour at 100 percent.
    if (CI.Ready && v.T == 100) {
        CopyParent(ItemBitmap, R, CI, pP);
    } else if (CI.Ready && v.T > 0 && v.T < 100) {
        // As in PaintItemBG, the body waits in a scratch bitmap while the parent is copied into R,
        // and then both are mixed.
        std::unique_ptr<fw::TBitmap> scratch(CreateBmp32(W, H));
        body(scratch.get(), win::RECT{0, 0, W, H});
        CopyParent(ItemBitmap, R, CI, pP);
        SumBmpRect(ItemBitmap, scratch.get(), static_cast<std::uint8_t>(std::clamp(v.T * 255 / 100, 0, 255)),
                   win::RECT{0, 0, W, H}, win::POINT{R.left, R.top});
    } else {
        body(ItemBitmap, R);
    }
}

namespace {

void PaintCorners(TsSkinManager* m, const TsGeneralData& sec, int state, const win::RECT& R,
                  fw::TBitmap* bmp) {
    // The bitmap serves as its own background, so see-through parts of a corner show the body just
    // painted and not the parent.
    const TCacheInfo self = MakeCacheInfo(bmp, 0, 0);
    // The order matters to the placing below: odd entries sit at the right edge, entries from 2 on
    // at the bottom.
    const int indexes[] = {sec.ImgTopLeft, sec.ImgTopRight, sec.ImgBottomLeft, sec.ImgBottomRight};
    for (int i = 0; i < 4; ++i) {
        if (!SkinOf(m)->IsValidImgIndex(indexes[i])) continue;
        const TsMaskData& md = *SkinOf(m)->MaskAt(indexes[i]);
        const int w = WidthOfImage(md), h = HeightOfImage(md);
        // Each picture is set flush with its corner: with R.right = 100 and a width of 12, it
        // starts at 88.
        const win::POINT p{(i == 1 || i == 3) ? R.right - w : R.left, (i >= 2) ? R.bottom - h : R.top};
        DrawSkinGlyph(bmp, p, state, 1, md, self);
    }
}

// Hue and saturation changes of R only.
void TintRect(fw::TBitmap* bmp, const win::RECT& R, int hue, int saturation) {
    // R must lie inside the bitmap, because the row copies below do not clip; PaintItem checks
    // this before it paints.
    if ((hue == 0 && saturation == 0) || !scan::Is32(bmp)) return;
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0) return;
    // The colour changes work on a whole bitmap, so the rectangle is lifted out, changed and put
    // back. Pixels outside R are thereby untouched.
    std::unique_ptr<fw::TBitmap> part(CreateBmp32(w, h));
    for (int y = 0; y < h; ++y)
        std::memcpy(scan::At(part.get(), 0, y), scan::At(bmp, R.left, R.top + y),
                    static_cast<std::size_t>(w) * 4);
    if (hue != 0) ChangeBmpHUE(part.get(), hue);
    if (saturation != 0) ChangeBmpSaturation(part.get(), saturation);
    for (int y = 0; y < h; ++y)
        std::memcpy(scan::At(bmp, R.left, R.top + y), scan::At(part.get(), 0, y),
                    static_cast<std::size_t>(w) * 4);
}

}  // namespace

void PaintItem(int SkinIndex, const std::string& SkinSection, TCacheInfo CacheInfo, bool Filling, int State,
               const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap, TsSkinManager* SkinManager,
               int TextureIndex, int HotTextureIndex) {
    TsSkinManager* m = ManagerOrDefault(SkinManager);
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || ItemBitmap == nullptr || !skin->IsValidSkinIndex(SkinIndex)) return;
    // Unlike the background alone, the whole item is refused when its rectangle is empty or
    // reaches outside the bitmap.
    if (!InsideBitmap(R, ItemBitmap) || R.left >= R.right || R.top >= R.bottom) return;
    const TsGeneralData& sec = *skin->SectionAt(SkinIndex);
    const int state = ClampState(State, sec);
    PaintItemBG(SkinIndex, SkinSection, CacheInfo, state, R, pP, ItemBitmap, m, TextureIndex,
                HotTextureIndex);
    PaintCorners(m, sec, state, R, ItemBitmap);
    // Shifted only after the background is painted, since PaintItemBG adds pP itself and would
    // otherwise count it twice. CacheInfo is a copy, so the caller's position does not move.
    CacheInfo.X += pP.x;
    CacheInfo.Y += pP.y;
    if (skin->IsValidImgIndex(sec.BorderIndex))
        DrawSkinRect(ItemBitmap, R, Filling, CacheInfo, *skin->MaskAt(sec.BorderIndex), state, true);
}

void PaintItem(TsCommonData* SkinData, TCacheInfo CacheInfo, bool /*Filling*/, int State, const win::RECT& R,
               win::POINT pP, fw::TBitmap* ItemBitmap, bool UpdateCorners, int /*TextureIndex*/,
               int /*HotTextureIndex*/) {
    if (SkinData == nullptr || ItemBitmap == nullptr) return;
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || !skin->IsValidSkinIndex(SkinData->SectionIndex)) return;
    if (!InsideBitmap(R, ItemBitmap) || R.left >= R.right || R.top >= R.bottom) return;
    const TsGeneralData& sec = *skin->SectionAt(SkinData->SectionIndex);
    const int state = ClampState(State, sec);
    // A mask flagged dmNoNormal has no border in state 0 but does have one in every higher state.
    const bool border = skin->IsValidImgIndex(SkinData->BorderMaskIndex) &&
                        !(state == 0 && (skin->MaskAt(SkinData->BorderMaskIndex)->DrawMode & dmNoNormal));
    // Where a kept tiling is in force, what the border lays over the body decides with the tiling
    // whether the body holds what it would be painted with.
    TsKeptTiling* kept = KeptTilingOf(ItemBitmap);
    // This has to be set before PaintItemBG, because the body code compares it with KeptOver to
    // decide if pixels may be left. With no border it is reset, so that the centre of an earlier
    // item is not carried over.
    if (kept != nullptr)
        kept->Over =
            border ? SkinRectCentre(R, *skin->MaskAt(SkinData->BorderMaskIndex), state) : TsSkinRectCentre{};
    PaintItemBG(SkinData, CacheInfo, state, R, pP, ItemBitmap);
    CacheInfo.X += pP.x;
    CacheInfo.Y += pP.y;
    PaintCorners(m, sec, state, R, ItemBitmap);
    if (!border) {
        // Without a border, a body that lets the parent through is left untinted, so the parent's
        // pixels do not change hue.
        if (sec.Props[state == 0 ? 0 : 1].Transparency != 0) return;
    } else {
        // A body left as it stood holds the border's centre already.
        const bool bodyKept = kept != nullptr && kept->Over.Source != nullptr && kept->TiledWith != 0 &&
                              kept->TiledWith == kept->KeptTile && kept->TiledArea == kept->KeptArea &&
                              kept->Over == kept->KeptOver;
        // The border may skip its centre only where the body was really left alone; otherwise it
        // gets an empty rectangle and lays the centre again over the fresh body.
        DrawSkinRect(ItemBitmap, R, true, CacheInfo, *skin->MaskAt(SkinData->BorderMaskIndex), state,
                     UpdateCorners, nullptr, bodyKept ? kept->Keep : win::RECT{});
    }
    // The tint comes last so that the body, corners and border all shift together.
    TintRect(ItemBitmap, R, SkinData->HUEOffset(), SkinData->Saturation());
}

void PaintItem(int SkinIndex, const std::string& SkinSection, TCacheInfo CacheInfo, bool Filling, int State,
               const win::RECT& R, win::POINT pP, win::HDC DC, TsSkinManager* SkinManager) {
    const int w = R.right - R.left, h = R.bottom - R.top;
    // The bitmap is sized from R, so the sides are limited to 1 to 16384 before it is made.
    if (DC == nullptr || R.left < 0 || R.top < 0 || w < 1 || h < 1 || w > 16384 || h > 16384) return;
    const int saved = win::SaveDC(DC);
    std::unique_ptr<fw::TBitmap> scratch(CreateBmp32(w, h));
    // The item is painted at 0,0 of the scratch bitmap. pP can be passed unchanged, because the
    // parent's pixels are found from the cache position and pP and do not depend on R.
    PaintItem(SkinIndex, SkinSection, CacheInfo, Filling, State, win::RECT{0, 0, w, h}, pP, scratch.get(),
              SkinManager);
    win::BitBlt(DC, R.left, R.top, w, h, scratch->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    win::RestoreDC(DC, saved);
}

void PaintItemFast(int SkinIndex, int MaskIndex, int TextureIndex, int HotTextureIndex,
                   const std::string& SkinSection, TCacheInfo& CacheInfo, bool Filling, int State,
                   const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap, TsSkinManager* SkinManager) {
    TsSkinManager* m = ManagerOrDefault(SkinManager);
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || ItemBitmap == nullptr || !skin->IsValidSkinIndex(SkinIndex)) return;
    if (!InsideBitmap(R, ItemBitmap) || R.left >= R.right || R.top >= R.bottom) return;
    const int state = ClampState(State, *skin->SectionAt(SkinIndex));
    // The state is already clamped; clamping it again inside changes nothing. Corner pictures are
    // not drawn on this path.
    PaintItemBGFast(SkinIndex, TextureIndex, HotTextureIndex, SkinSection, CacheInfo, state, R, pP,
                    ItemBitmap, m);
    // CacheInfo is the caller's own object here, so the shift is undone below. All early returns
    // come before it, which leaves the caller's position unchanged on each path.
    CacheInfo.X += pP.x;
    CacheInfo.Y += pP.y;
    if (skin->IsValidImgIndex(MaskIndex))
        DrawSkinRect(ItemBitmap, R, Filling, CacheInfo, *skin->MaskAt(MaskIndex), state, true);
    CacheInfo.X -= pP.x;
    CacheInfo.Y -= pP.y;
}

void PaintSmallItem(int SkinIndex, const std::string& SkinSection, TCacheInfo CacheInfo, bool Filling,
                    int State, const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap,
                    TsSkinManager* SkinManager) {
    TsSkinManager* m = ManagerOrDefault(SkinManager);
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || ItemBitmap == nullptr || !skin->IsValidSkinIndex(SkinIndex)) return;
    if (!InsideBitmap(R, ItemBitmap) || R.left >= R.right || R.top >= R.bottom) return;
    const int state = ClampState(State, *skin->SectionAt(SkinIndex));
    PaintItemBG(SkinIndex, SkinSection, CacheInfo, state, R, pP, ItemBitmap, m);
    // The border is looked up by name at each call, because this form takes no mask index. An item
    // without one keeps just its background.
    const int mask = skin->GetMaskIndex(SkinIndex, SkinSection, "BORDERSMASK");
    CacheInfo.X += pP.x;
    CacheInfo.Y += pP.y;
    if (skin->IsValidImgIndex(mask))
        DrawSmallSkinRect(ItemBitmap, R, Filling, CacheInfo, *skin->MaskAt(mask), state);
}

void PaintSkinControl(TsCommonData* SkinData, fw::TControl* Parent, bool /*Filling*/, int State,
                      const win::RECT& R, win::POINT pP, fw::TBitmap* ItemBitmap, bool UpdateCorners,
                      int /*TextureIndex*/, int /*HotTextureIndex*/) {
    if (SkinData == nullptr || ItemBitmap == nullptr) return;
    TsSkinManager* m = SkinData->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (m == nullptr || !skin->IsValidSkinIndex(SkinData->SectionIndex)) return;
    if (!InsideBitmap(R, ItemBitmap) || R.left >= R.right || R.top >= R.bottom) return;
    const TsGeneralData& sec = *skin->SectionAt(SkinData->SectionIndex);
    const int state = ClampState(State, sec);
    TmvBGInfo info;
    // Without a parent the background info stays as constructed, and the cache made from it
    // describes no parent control.
    if (Parent != nullptr) GetBGInfo(&info, Parent, false);
    TCacheInfo ci = BGInfoToCI(info);
    PaintItemBG(SkinData, ci, state, R, pP, ItemBitmap);
    ci.X += pP.x;
    ci.Y += pP.y;
    if (skin->IsValidImgIndex(SkinData->BorderMaskIndex)) {
        const TsMaskData& md = *skin->MaskAt(SkinData->BorderMaskIndex);
        // The border is left out in the normal state when the mask is flagged so, by the same rule
        // as in PaintItem.
        if (state != 0 || (md.DrawMode & dmNoNormal) == 0)
            DrawSkinRect(ItemBitmap, R, true, ci, md, state, UpdateCorners);
    }
    // Here the corners go on after the border and so lie over it, whereas PaintItem draws them
    // before it.
    PaintCorners(m, sec, state, R, ItemBitmap);
}

int PaintSection(fw::TBitmap* Bitmap, const std::string& Section, const std::string& SecondSection, int State,
                 TsSkinManager* Manager, win::POINT ParentOffset, fw::TColor BackgroundColor,
                 win::HDC ParentDC) {
    TsSkinManager* m = ManagerOrDefault(Manager);
    TsSkinArrays* skin = SkinOf(m);
    // Without a manager no section can be looked up, and -1 is returned with the bitmap untouched.
    if (m == nullptr) return -1;
    int index = skin->GetSkinIndex(Section);
    std::string name = Section;
    // The name is changed along with the index, because PaintItem uses both and they must mean the
    // same section.
    if (!skin->IsValidSkinIndex(index)) {
        index = skin->GetSkinIndex(SecondSection);
        name = SecondSection;
    }
    if (skin->IsValidSkinIndex(index) && Bitmap != nullptr) {
        TCacheInfo ci;
        ci.FallbackColor = BackgroundColor;
        if (ParentDC != nullptr) {
            // The parent's pixels are copied into the bitmap first, and the bitmap then acts as
            // its own background. This replaces the whole cache record, including the fallback
            // colour set above.
            win::BitBlt(Bitmap->Canvas()->Handle(), 0, 0, Bitmap->Width(), Bitmap->Height(), ParentDC,
                        ParentOffset.x, ParentOffset.y, win::SRCCOPY);
            ci = MakeCacheInfo(Bitmap, 0, 0);
        }
        PaintItem(index, name, ci, true, State, win::RECT{0, 0, Bitmap->Width(), Bitmap->Height()},
                  win::POINT{0, 0}, Bitmap, m);
    }
    // The index is returned even when there was no bitmap to paint, so a call with a null bitmap
    // just tells which section would be used.
    return index;
}

}  // namespace skin
