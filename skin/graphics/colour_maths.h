// Colour maths (brightness, saturation and hue of colours and pixels, RGB <-> HSV), the size and
// drawing of small check boxes, a small drop-down arrow and the layered-window test.
//
// A real result becomes a colour channel rounded to nearest with ties to even and limited to 0..255.
#pragma once

#include <cstdint>

#include "framework/graphics/colors.h"
#include "framework/vcl/stdctrls.h"
#include "platform/sys/wintypes.h"
#include "skin/graphics/fast32.h"

namespace fw {
class TBitmap;
}

namespace skin {

struct TCacheInfo;
class TsSkinManager;

// True when layered windows can be used: the system entry "UpdateLayeredWindow" of "user32.dll"
// is available.
bool mvLayered();

// ---- Brightness, saturation, hue ----

// Each of red, green and blue moves toward 255 by Delta percent of the remaining range (Delta > 0)
// or toward 0 by -Delta percent of itself (Delta < 0). The top byte is kept; Delta 0 returns Color.
fw::TColor ChangeBrightness(fw::TColor Color, int Delta);

// Pushes the colour channels of a pixel away from their mean (Delta > 0) or toward it (Delta < 0):
// c := clamp (Round (c - (mean - c) * Delta / 100)). Alpha kept; Delta 0 returns the pixel.
TsColor_ ChangeSaturation(int Delta, TsColor_ Color);
// The same for a colour; the top byte is kept.
fw::TColor ChangeSaturation(fw::TColor Color, int Delta);

// Rotates the hue of a pixel by Delta degrees (any integer; whole turns fall away), keeping its
// saturation and value. Greys and rotations by whole turns (Delta 0 included) come back unchanged;
// alpha kept.
TsColor_ ChangeHue(int Delta, TsColor_ Color);
// The same for a colour (red in the low byte); the top byte is kept.
fw::TColor ChangeHue(int Delta, fw::TColor Color);

// Red and blue of a colour exchanged; green and the top byte stay where they are.
int SwapInteger(int Value);

// ---- RGB <-> HSV ----

// Hue in whole degrees 0..359 (0 for greys), saturation and value 0..1.
struct TsHSV {
    std::int32_t h = 0;
    double s = 0;
    double v = 0;
};

// H in degrees (wrapped into 0..360; a non-finite hue gives the grey of V), S and V in 0..1. The
// channels are limited to 0..255 (a non-finite S or V counts as 0).
fw::TColor Hsv2Rgb(double H, double S, double V);
TsHSV Rgb2Hsv(TsColor Color);

// Double-precision conversions on channels of any scale. A saturation within 0..0.0002, or a hue
// that is not finite, gives the grey V; a hue outside 0..360 is wrapped.
void HSVtoRGB(double H, double S, double V, double& R, double& G, double& B);
// V is the largest channel, S = (V - min) / V (0 when V is 0); H (degrees, 0..360) is set only for
// coloured inputs and left as it is for greys.
void RGBToHSV(double R, double G, double B, double& H, double& S, double& V);

// ---- Check boxes and glyphs ----

// Measures one cell of the system check-box bitmap (4 x 3 cells) once; run by the unit start-up.
// Until it has run, the first use of CheckWidth / CheckHeight measures.
void MeasureCheckBoxCell();
// The width and height of a small check-box glyph: with an active skin manager whose small checked
// check box is a valid image, that image's frame width + 2 and its row height; otherwise the
// system cell size.
int CheckWidth(TsSkinManager* SkinManager = nullptr);
int CheckHeight(TsSkinManager* SkinManager = nullptr);

// Draws a small check box for State centred in R of Bitmap: the skin's small check-box image of
// the state when the manager has one (drawn over what is there), otherwise the system look in R
// taken as starting at 0, 0: first the background of a cell CheckWidth + 2 wide and as high as R is
// restored from CacheInfo (its bitmap at X + 1, Y + 1 when Ready, else its FallbackColor). A null
// bitmap or an empty R paints nothing.
void mvDrawCheck(win::RECT R, fw::TCheckBoxState State, bool Enabled, fw::TBitmap* Bitmap,
                 const TCacheInfo& CacheInfo, TsSkinManager* SkinManager = nullptr);

// A small downward triangle in Color, seven pixels wide and four rows high, in the middle of Bitmap.
void DrawColorArrow(fw::TBitmap* Bitmap, fw::TColor Color);

}  // namespace skin
