// Border painting and region cutting: the skinned frame of a windowed control painted into its
// cache and copied to its window as strips (PaintBorderFast), and a border mask painted over a
// whole bitmap while its transparent corner pixels are cut out of a window region (PaintRgnBorder,
// CopyMask).
#pragma once

#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TsCommonData;
struct TsMaskData;

/// Paints the control's border inside R into its cache and copies the MaxWidth-wide strips to DC.
/// Returns R reduced by MaxWidth on every side (never inverted).
win::RECT PaintBorderFast(win::HDC DC, const win::RECT& R, int MaxWidth, TsCommonData* SkinData, int State);
/// Paints a border mask for State over the whole Bitmap and removes the transparent pixels of its
/// corners from Region (0 for none).
void PaintRgnBorder(fw::TBitmap* Bitmap, win::HRGN Region, bool Filling, const TsMaskData& MaskData,
                    int State);
/// Copies one piece of a mask image (inclusive corners) into Bitmap; with CutRegion its transparent
/// pixels are cut out of Region instead of being copied.
void CopyMask(int DestX1, int DestY1, int DestX2, int DestY2, int SourceX1, int SourceY1, int SourceX2,
              int SourceY2, fw::TBitmap* Bitmap, win::HRGN Region, const TsMaskData& MaskData,
              bool CutRegion);

}  // namespace skin
