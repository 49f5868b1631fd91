// Blending and bitmap copies: soft shadows, weighted mixes of one bitmap into another, alpha copies
// of 32-bit images onto cached backgrounds, colour-keyed copies, a quarter turn and the creators of
// the library's scratch bitmaps (CreateBmp32 itself is in skin/core/fast32.h).
//
// Pixels are 32-bit (bytes blue, green, red, alpha). mix (d, s, w) = ((s - d) * w + d * 256) shr 8:
// the divisor is 256, so w = 255 does not reproduce s exactly. Routines that read 32-bit pixels do
// nothing for a bitmap of another pixel format, and no routine reads or writes outside a bitmap
// whatever rectangle or position it is given.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"
#include "skin/core/fast32.h"
#include "skin/core/messages.h"

namespace fw {
class TBitmap;
class TCanvas;
}  // namespace fw

namespace skin {

/// The same 32-bit bitmap as CreateBmp32 (skin/core/fast32.h).
std::unique_ptr<fw::TBitmap> CreateBmp24(int width, int height);
/// A new bitmap with the width, height and pixel format of the given one, contents empty.
std::unique_ptr<fw::TBitmap> CreateBmpLike(fw::TBitmap* bitmap);

/// Copies SrcRect of a 32-bit image onto DstRect of Dst through the image's alpha:
///   every colour channel d := ((s - d) * a + d * 256) shr 8, a = (100 - Blend) * alpha div 100.
/// The copied area is the part of both rectangles inside both bitmaps (aligned at their top-left
/// corners). With a Ready cache the key colour sFuchsia (whole pixel, alpha 0) is skipped, or taken
/// from the background when UpdateTrans is set. GrayedColor (clNone for none) copies a tinted grey.
/// Reflected adds a fading mirror image below DstRect. Src is switched to pf32bit first.
void CopyBmp32(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
               const TCacheInfo& CI, bool UpdateTrans, fw::TColor GrayedColor, int Blend, bool Reflected);

/// Alpha copy with the area rules of CopyBmp32: d := mix (d, s, S.A) per colour channel, and for
/// S.A > 0 the destination alpha grows to D.A + S.A * (255 - D.A) div 255. With a Ready cache the key
/// pixel is skipped, or taken from the background (alpha 255) when UpdateTrans is set.
void CopyByMask(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
                const TCacheInfo& CI, bool UpdateTrans);
/// Copy of a skin image that keeps its mask in its own lower half: MaskRect is the image's rectangle
/// (the mask of source row y lies MaskRect's height div 2 rows lower). Per colour channel
/// d := mix (s, d, mask) - a white mask shows the destination, black the source.
void CopyByMask(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
                const TCacheInfo& CI, bool UpdateTrans, const win::RECT& MaskRect);
/// The same for a strip: the source piece PieceRect repeated over DstRect from its top-left corner,
/// destination (x, y) taking piece pixel ((x - DstRect.left) mod pw, (y - DstRect.top) mod ph); the
/// pieces at the right and bottom ends are their top-left parts. The result is that of one call of
/// the overload above per piece, each clipped and given its mask rows on its own. The pixels inside
/// Keep are left as they stand (where they hold the result already).
void CopyByMaskTiled(const win::RECT& DstRect, const win::RECT& PieceRect, fw::TBitmap* Dst, fw::TBitmap* Src,
                     const TCacheInfo& CI, bool UpdateTrans, const win::RECT& MaskRect,
                     const win::RECT& Keep = {});

// ---- Shadows ----

/// The shape of a soft shadow: a rectangle (with rounded corners) or an ellipse.
enum TsShadowingShape { ssRectangle, ssEllipse };

/// A soft shadow of Color over the area SrcRect of Canvas, written to DstDC at DstPoint. Transparency
/// (0..100) is the share of the source in the shape's middle; 0 fills the area with Color, 100 copies
/// it unchanged. Blur is the width of the soft edge, Radius the corner size of ssRectangle.
void FadeRect(fw::TCanvas* Canvas, const win::RECT& SrcRect, win::HDC DstDC, win::POINT DstPoint,
              int Transparency, fw::TColor Color, int Blur, TsShadowingShape Shape, int Radius = 0);
/// The same in place on rectangle R of a bitmap, always with a rounded rectangle.
void FadeBmp(fw::TBitmap* Bitmap, const win::RECT& R, int Transparency, TsColor Color, int Blur, int Radius);

// ---- Mixing ----

/// Mixes the inclusive rectangle R of Src into Dst at (X, Y): every colour channel
/// d := Round (s - (s - d) * Blend), Blend the destination's share (0..1). Source pixels whose whole
/// value equals TransColor (a pixel value, 0xAARRGGBB) are left out. Alpha untouched.
void BlendTransRectangle(fw::TBitmap* Dst, int X, int Y, fw::TBitmap* Src, const win::RECT& R, double Blend,
                         std::uint32_t TransColor);
/// Every pixel but the key: c := Round ((c - Color.c) * Blend + Color.c) per colour channel.
void BlendTransBitmap(fw::TBitmap* Bitmap, double Blend, TsColor Color);
/// Same-sized bitmaps: c := mix (Color.c, c, Mask.c) per colour channel (white keeps the bitmap,
/// black gives Color).
void BlendBmpByMask(fw::TBitmap* Bitmap, fw::TBitmap* Mask, TsColor Color);
/// Same-sized bitmaps: every byte mixed with the low byte of Weight as the destination's share.
void SumBitmaps(fw::TBitmap* Dst, fw::TBitmap* Src, TsColor Weight);
/// Mixes SrcRect of Src into Dst at DstPoint (Weight the destination's share), clipped to both.
void SumBmpRect(fw::TBitmap* Dst, fw::TBitmap* Src, std::uint8_t Weight, const win::RECT& SrcRect,
                win::POINT DstPoint);
/// Output.c := mix (Source2.c, Source1.c, w), w the mask's channel or Weight without a mask.
void SumBitmapsByMask(fw::TBitmap* Output, fw::TBitmap* Source1, fw::TBitmap* Source2, fw::TBitmap* Mask,
                      std::uint16_t Weight);
/// Over R (same coordinates in all three): Bitmap1.c := mix (Bitmap2.c, Bitmap1.c, Mask.c).
void SumByMask(fw::TBitmap* Bitmap1, fw::TBitmap* Bitmap2, fw::TBitmap* Mask, const win::RECT& R);
/// Over R: the source mixed in through its alpha, reduced by the red byte of the mask (255 keeps the
/// destination).
void SumByMaskWith32(fw::TBitmap* Dst, fw::TBitmap* Src, fw::TBitmap* Mask, const win::RECT& R);

/// Every pixel's colour channels scaled by its own alpha, c := (c * a + 127) div 255: the straight
/// alpha of skin images turned into the premultiplied pixels a layered window is given. Opaque pixels
/// stay as they are, fully transparent ones become 0.
void PremultiplyAlpha(fw::TBitmap* Bitmap);

// ---- Keyed copies ----

/// Src placed at (X, Y); pixels that differ from TransColor (red in the low byte) are written with
/// alpha 255. A source of another format than pf32bit is switched to pf24bit first.
void CopyTransBitmaps(fw::TBitmap* Dst, fw::TBitmap* Src, int X, int Y, TsColor TransColor);
/// The inclusive rectangle R of Src copied to Dst at (X, Y); pixels equal to TransColor (red in the
/// low byte, the top byte compared as alpha) are the key: left, taken from the background or given
/// the cache's fallback colour, depending on the cache info and UpdateTrans.
void CopyTransRect(fw::TBitmap* Dst, fw::TBitmap* Src, int X, int Y, const win::RECT& R,
                   fw::TColor TransColor, const TCacheInfo& CI, bool UpdateTrans);
/// The same without background: pixels equal to TransColor with alpha 0 leave the destination, the
/// others are copied with all four bytes. CI is not used.
void CopyTransRectA(fw::TBitmap* Dst, fw::TBitmap* Src, int X, int Y, const win::RECT& R,
                    fw::TColor TransColor, const TCacheInfo& CI);

/// A new 32-bit bitmap holding Bmp turned by a quarter (null when Bmp is not pf32bit). With FreeSource
/// Bmp is freed and set to null.
fw::TBitmap* MakeRotated90(fw::TBitmap*& Bmp, bool Clockwise, bool FreeSource);

}  // namespace skin
