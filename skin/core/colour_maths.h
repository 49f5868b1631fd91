// Colour maths (mixing colours; brightness, saturation and hue of colours, pixels and whole
// bitmaps; RGB <-> HSV), a small drop-down arrow and the layered-window test. The small check boxes are in
// skin/graphics/check_glyphs.h.
//
// A real result becomes a colour channel rounded to nearest with ties to even and limited to 0..255.
#pragma once

#include <cstdint>

#include "framework/graphics/colors.h"
#include "framework/vcl/stdctrls.h"
#include "platform/sys/wintypes.h"
#include "skin/core/fast32.h"

namespace fw {
class TBitmap;
}

namespace skin {

/// True when layered windows can be used: the system entry "UpdateLayeredWindow" of "user32.dll"
/// is available.
bool mvLayered();

// ---- Mixing ----

/// Per channel Round (c1 - (c1 - c2) * Factor): Factor 0 gives First, 1 gives Second. Results above
/// 255 become 255 and below 0 become 0; the top byte is 0.
fw::TColor ChangeColor(fw::TColor First, fw::TColor Second, double Factor);
/// Per channel (c1 * 127 + c2 * 129) shr 8 (the second colour weighs a little more); top byte 0.
TsColor AverageColor(TsColor First, TsColor Second);
/// The same for two colours (0x00BBGGRR); top byte 0.
fw::TColor AverageColor(fw::TColor First, fw::TColor Second);
/// Per channel Round (c1 * Weight + c2 * (1 - Weight)), clamped to 0..255; the top byte of First kept.
fw::TColor MixColors(fw::TColor First, fw::TColor Second, double Weight);

/// The contrast ratio of two colours (0x00BBGGRR, system colours resolved), from 1 (the same
/// lightness) to 21 (black and white): (L1 + 0.05) / (L2 + 0.05) of their relative luminances in sRGB,
/// the lighter over the darker. 4.5 is the usual legibility threshold for body text.
double ContrastRatio(fw::TColor First, fw::TColor Second);
/// Text, or where it reaches less than MinContrast over Background, Text mixed toward black (over
/// a light background) or white (over a dark one) in the smallest of 64 steps that reaches it: the
/// hue of a colour chosen for meaning (a red weekend) kept as far as legibility allows.
fw::TColor LegibleOver(fw::TColor Text, fw::TColor Background, double MinContrast = 4.5);

// ---- Brightness, saturation, hue ----

/// Each of red, green and blue moves toward 255 by Delta percent of the remaining range (Delta > 0)
/// or toward 0 by -Delta percent of itself (Delta < 0). The top byte is kept; Delta 0 returns Color.
fw::TColor ChangeBrightness(fw::TColor Color, int Delta);

/// Pushes the colour channels of a pixel away from their mean (Delta > 0) or toward it (Delta < 0):
/// c := clamp (Round (c - (mean - c) * Delta / 100)). Alpha kept; Delta 0 returns the pixel.
TsColor_ ChangeSaturation(int Delta, TsColor_ Color);
/// The same for a colour; the top byte is kept.
fw::TColor ChangeSaturation(fw::TColor Color, int Delta);

/// Rotates the hue of a pixel by Delta degrees (any integer; whole turns fall away), keeping its
/// saturation and value. Greys and rotations by whole turns (Delta 0 included) come back unchanged;
/// alpha kept.
TsColor_ ChangeHue(int Delta, TsColor_ Color);
/// The same for a colour (red in the low byte); the top byte is kept.
fw::TColor ChangeHue(int Delta, fw::TColor Color);

/// Hue and saturation changes of every pixel of a 32-bit bitmap but the key colour and greys
/// (nothing for another pixel format or no bitmap).
void ChangeBmpHUE(fw::TBitmap* Bitmap, int Delta);
/// Saturation changes of every pixel of a 32-bit bitmap but the key colour and greys.
void ChangeBmpSaturation(fw::TBitmap* Bitmap, int Delta);

/// Red and blue of a colour exchanged; green and the top byte stay where they are.
int SwapInteger(int Value);

// ---- RGB <-> HSV ----

/// Hue in whole degrees 0..359 (0 for greys), saturation and value 0..1.
struct TsHSV {
    std::int32_t h = 0;  ///< Hue in whole degrees, 0..359.
    double s = 0;        ///< Saturation, 0..1.
    double v = 0;        ///< Value, 0..1.
};

/// H in degrees (wrapped into 0..360; a non-finite hue gives the grey of V), S and V in 0..1. The
/// channels are limited to 0..255 (a non-finite S or V counts as 0).
fw::TColor Hsv2Rgb(double H, double S, double V);
/// The hue, saturation and value of a pixel.
TsHSV Rgb2Hsv(TsColor Color);

/// Double-precision conversions on channels of any scale. A saturation within 0..0.0002, or a hue
/// that is not finite, gives the grey V; a hue outside 0..360 is wrapped.
void HSVtoRGB(double H, double S, double V, double& R, double& G, double& B);
/// V is the largest channel, S = (V - min) / V (0 when V is 0); H (degrees, 0..360) is set only for
/// coloured inputs and left as it is for greys.
void RGBToHSV(double R, double G, double B, double& H, double& S, double& V);

// ---- Glyphs ----

/// A small downward triangle in Color, seven pixels wide and four rows high, in the middle of Bitmap.
void DrawColorArrow(fw::TBitmap* Bitmap, fw::TColor Color);

}  // namespace skin
