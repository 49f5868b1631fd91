// Skin mask painting: a skin image (TsMaskData) painted into a 32-bit cache bitmap as a resizable
// nine-piece frame (DrawSkinRect, DrawSmallSkinRect), as the glyph of one state (DrawSkinGlyph),
// and the per-pixel copies behind them for images that carry a mask row.
//
// A mask row mixes per channel: out = ((destination - image) * mask + image * 256) shr 8 (0 shows
// the image, 255 keeps the destination). An image pixel of exactly the key colour (kKeyPixel) is transparent.
// Every routine clips what it copies to every bitmap it reads or writes; unusable input (no
// manager, empty geometry, tiny rectangles) paints nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sys/wintypes.h"
#include "skin/core/messages.h"
#include "skin/core/skin_data.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsSkinManager;

/// The bitmap an image's pixels come from: its own bitmap, else its manager's master bitmap (null
/// when there is neither).
fw::TBitmap* ImageSource(const TsMaskData& MaskData);

/// Nine-piece frame of MaskData's state over R of Bitmap. CacheInfo is the parent background for
/// the corners; with UpdateCorners their transparent pixels take it. Filling and SkinManager are
/// accepted and not consulted (DrawMode bit 4 decides the centre; the image's own manager is used).
/// The centre leaves the pixels inside KeepCentre as they stand (where they hold it already).
void DrawSkinRect(fw::TBitmap* Bitmap, const win::RECT& R, bool Filling, const TCacheInfo& CacheInfo,
                  const TsMaskData& MaskData, int State, bool UpdateCorners,
                  TsSkinManager* SkinManager = nullptr, const win::RECT& KeepCentre = {});

/// The centre DrawSkinRect lays through the image's mask rows over R, with everything its pixels
/// come from: two of them that compare equal lay the same pixels over the same pixels.
struct TsSkinRectCentre {
    /// The bitmap the piece comes from (not owned); null where no centre is laid.
    const fw::TBitmap* Source = nullptr;
    /// The part of the target the piece is repeated over, from its top-left corner.
    win::RECT Strip{};
    /// The piece of the image that is repeated.
    win::RECT Piece{};
    /// The image's rectangle the piece's mask rows are found by.
    win::RECT Mask{};
    /// The source rows the piece and its mask are read from, as they were.
    std::vector<std::uint32_t> Pixels;
    /// Two centres are equal when every field is: they lay the same pixels.
    bool operator==(const TsSkinRectCentre&) const = default;
};
/// The centre DrawSkinRect(…, R, …, MaskData, State, …) lays; Source null when it lays none.
TsSkinRectCentre SkinRectCentre(const win::RECT& R, const TsMaskData& MaskData, int State);
/// The same for images of the master bitmap whose border pieces are thirds of the frame.
void DrawSmallSkinRect(fw::TBitmap* Bitmap, const win::RECT& R, bool Filling, const TCacheInfo& CacheInfo,
                       const TsMaskData& MaskData, int State);
/// Copies SourceRect of the image's bitmap (own, else master) into DestRect of Bitmap through the
/// image's mask row (half the height of MaskData.R below); transparent pixels take the parent
/// background, the fill colour, or stay (see CacheInfo).
void CopyMasterRect(const win::RECT& DestRect, const win::RECT& SourceRect, fw::TBitmap* Bitmap,
                    const TCacheInfo& CacheInfo, const TsMaskData& MaskData);
/// The same, leaving transparent pixels untouched.
void CopyMasterRectA(const win::RECT& DestRect, const win::RECT& SourceRect, fw::TBitmap* Bitmap,
                     const TCacheInfo& CacheInfo, const TsMaskData& MaskData);
/// The frame of State with its top-left corner at P. Mode 1 copies opaquely, any other mode paints
/// the glyph at about half strength.
void DrawSkinGlyph(fw::TBitmap* Bitmap, win::POINT P, int State, int Mode, const TsMaskData& MaskData,
                   const TCacheInfo& CacheInfo);
/// The per-pixel copy behind DrawSkinGlyph; both rectangles have inclusive right and bottom edges.
void BlendGlyphByMask(const win::RECT& DestRect, const win::RECT& SourceRect, fw::TBitmap* Bitmap,
                      fw::TBitmap* SourceBitmap, fw::TColor TransColor, int Mode, const TsMaskData& MaskData);

}  // namespace skin
