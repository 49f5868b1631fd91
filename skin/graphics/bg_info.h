// Window regions from masks: the region builders turn the transparent pixels of images into window
// regions for shaped forms and controls. The background requests (GetBGInfo, BGInfoToCI) are in
// skin/core/bg_request.h, which this header brings along for its callers.
#pragma once

#include <vector>

#include "platform/sys/wintypes.h"
#include "skin/core/bg_request.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsSkinManager;
struct TsMaskData;

/// Runs of transparent pixels, one row high each, in scan order.
using TAOR = std::vector<win::RECT>;

/// Appends the runs of pixels whose whole 32-bit value (0xAARRGGBB) equals TransColor.
void AddRgnBmp(TAOR& Runs, fw::TBitmap* Bitmap, std::uint32_t TransColor);
/// A region of the bitmap's size without its pixels of value TransColor (null without a bitmap).
void GetRgnFromBmp(win::HRGN& Region, fw::TBitmap* Bitmap, std::uint32_t TransColor);
/// Appends the runs of transparent pixels of a mask's top (Bottom false) or bottom corner strips,
/// placed for a window Width pixels wide, VerticalOffset rows down.
void AddRgn(TAOR& Runs, int Width, const TsMaskData& MaskData, int VerticalOffset, bool Bottom);
/// A Width x Height region without the transparent corner pixels of a skin mask; 0 when the mask is
/// not valid or has no transparent corner pixel. The caller owns the region.
win::HRGN GetRgnForMask(int MaskIndex, int Width, int Height, TsSkinManager* SkinManager);

}  // namespace skin
