// Solid fills of device contexts: a rectangle, or the four border strips of one.
#pragma once

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"

namespace skin {

/// Fills R with a solid brush of the colour; the device context's state is kept.
void FillDC(win::HDC DC, const win::RECT& R, fw::TColor Color);
/// Fills the four border strips of R (widths left, top, right, bottom) with a solid brush.
void FillDCBorder(win::HDC DC, const win::RECT& R, int wl, int wt, int wr, int wb, fw::TColor Color);

}  // namespace skin
