// Blending and bitmap copies: the creators of the library's scratch bitmaps and the alpha copy of
// 32-bit images onto cached backgrounds.
#pragma once

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"
#include "skin/core/messages.h"

namespace fw {
class TBitmap;
}

namespace skin {

// A new 32-bit device-independent bitmap of the given size; the caller frees it.
fw::TBitmap* CreateBmp32(int width, int height);
// The same 32-bit bitmap as CreateBmp32.
fw::TBitmap* CreateBmp24(int width, int height);
// A new bitmap with the width, height and pixel format of the given one, contents empty.
fw::TBitmap* CreateBmpLike(fw::TBitmap* bitmap);

// Copies SrcRect of a 32-bit image onto DstRect of Dst through the image's alpha:
//   every colour channel d := ((s - d) * a + d * 256) shr 8, a = (100 - Blend) * alpha div 100.
// The copied area is the part of both rectangles inside both bitmaps (aligned at their top-left
// corners). With a Ready cache the key colour 0xFF00FF (whole pixel, alpha 0) is skipped, or taken
// from the background when UpdateTrans is set. GrayedColor (clNone for none) copies a tinted grey.
// Reflected adds a fading mirror image below DstRect. Src is switched to pf32bit first.
void CopyBmp32(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
               const TCacheInfo& CI, bool UpdateTrans, fw::TColor GrayedColor, int Blend, bool Reflected);

}  // namespace skin
