// Background requests and window regions from masks.
//
// A control that paints itself over its parent's image first asks the parent for its background
// (SKC_GETBGINFO): the answer names a cached bitmap and an offset in it, or a plain colour, or the
// parent paints itself into a given device context. BGInfoToCI turns the answer into the cache
// information the painting routines take. The region builders turn the transparent pixels of
// images into window regions for shaped forms and controls.
#pragma once

#include <vector>

#include "platform/sys/wintypes.h"
#include "skin/core/messages.h"

namespace fw {
class TBitmap;
class TControl;
}  // namespace fw

namespace skin {

class TsSkinManager;
struct TsMaskData;

// Runs of transparent pixels, one row high each, in scan order.
using TAOR = std::vector<win::RECT>;

// Asks a window (by handle) or a control for its background. True when it answered; otherwise
// BGInfo is a fill answer (AnswerKind btFill), or with DrawWanted the receiver painted itself into
// BGInfo.TargetDC.
bool GetBGInfo(TmvBGInfo* BGInfo, win::HWND Handle, bool Draw);
bool GetBGInfo(TmvBGInfo* BGInfo, fw::TControl* Control, bool Draw);
// A btCache answer becomes its bitmap and offset, ready, fallback 0xFF00FF; any other answer no
// bitmap, not ready, with the answer's colour (system colours resolved) as fallback.
TCacheInfo BGInfoToCI(const TmvBGInfo& BGInfo);

// Appends the runs of pixels whose whole 32-bit value (0xAARRGGBB) equals TransColor.
void AddRgnBmp(TAOR& Runs, fw::TBitmap* Bitmap, std::uint32_t TransColor);
// A region of the bitmap's size without its pixels of value TransColor (null without a bitmap).
void GetRgnFromBmp(win::HRGN& Region, fw::TBitmap* Bitmap, std::uint32_t TransColor);
// Appends the runs of transparent pixels of a mask's top (Bottom false) or bottom corner strips,
// placed for a window Width pixels wide, VerticalOffset rows down.
void AddRgn(TAOR& Runs, int Width, const TsMaskData& MaskData, int VerticalOffset, bool Bottom);
// A Width x Height region without the transparent corner pixels of a skin mask; 0 when the mask is
// not valid or has no transparent corner pixel. The caller owns the region.
win::HRGN GetRgnForMask(int MaskIndex, int Width, int Height, TsSkinManager* SkinManager);

}  // namespace skin
