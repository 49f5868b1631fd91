// The size and drawing of small check boxes: the skin's small check-box images, else the system
// look.
#pragma once

#include "framework/vcl/stdctrls.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
}

namespace skin {

struct TCacheInfo;
class TsSkinManager;

/// Measures one cell of the system check-box bitmap (4 x 3 cells) once; run by the unit start-up.
/// Until it has run, the first use of CheckWidth / CheckHeight measures.
void MeasureCheckBoxCell();
/// The width and height of a small check-box glyph: with an active skin manager whose small checked
/// check box is a valid image, that image's frame width + 2 and its row height; otherwise the
/// system cell size.
/// The width in pixels.
int CheckWidth(TsSkinManager* SkinManager = nullptr);
/// The height of a small check-box glyph, in pixels.
int CheckHeight(TsSkinManager* SkinManager = nullptr);

/// Draws a small check box for State centred in R of Bitmap: the skin's small check-box image of
/// the state when the manager has one (drawn over what is there), otherwise the system look in R
/// taken as starting at 0, 0: first the background of a cell CheckWidth + 2 wide and as high as R is
/// restored from CacheInfo (its bitmap at X + 1, Y + 1 when Ready, else its FallbackColor). A null
/// bitmap or an empty R paints nothing.
void mvDrawCheck(win::RECT R, fw::TCheckBoxState State, bool Enabled, fw::TBitmap* Bitmap,
                 const TCacheInfo& CacheInfo, TsSkinManager* SkinManager = nullptr);

}  // namespace skin
