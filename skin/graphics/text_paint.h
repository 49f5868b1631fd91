// Text output in the colours of skin sections, contours, the glow behind a text with its blur,
// embossed disabled text and text cutting with an ellipsis.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"
#include "skin/core/common_data.h"

namespace fw {
class TBitmap;
class TCanvas;
class TControl;
}  // namespace fw

namespace skin {

class TsSkinManager;
class TsCommonData;

/// Text in the colours of section SkinIndex: enabled with the state's contours (left, top, right,
/// bottom, one pixel off each) and its font colour; disabled in 40 % font colour over the section
/// colour. A null manager means the default manager.
void WriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                 int SkinIndex, bool Hot, TsSkinManager* SkinManager = nullptr);
/// Text of a skinned control: its glow first (into its cache bitmap, the blurred mask kept in the
/// skin data for the next paint of the same text), contours and font colour after
/// the control's hue and saturation changes; unskinned or own-font controls write in the canvas
/// font (embossed when disabled).
void WriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                 TsCommonData* SkinData, bool Hot);
/// The same as WriteTextEx for a control.
void mvWriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                   TsCommonData* SkinData, bool Hot);
/// The same as WriteTextEx for a section.
void mvWriteTextEx(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT R, win::UINT Flags,
                   int SkinIndex, bool Hot, TsSkinManager* SkinManager = nullptr);

/// Draws the glow of a text behind R of a 32-bit bitmap: the text (in the bitmap's canvas font) and
/// its one-pixel copies for the Sides bits (1 left, 2 up, 4 right, 8 down) blurred by BlurSize, then
/// every glow pixel mixed in Color (black mask pixels give the pure colour, alpha raised).
void mvDrawGlowForText(fw::TBitmap* DestBitmap, const std::string& Text, const win::RECT& R, win::UINT Flags,
                       int Sides, int BlurSize, fw::TColor Color, TGlowMask& MaskBitmap);
/// Gaussian blur of an 8-bit bitmap in place; nothing for other formats or a radius of 0 or less.
void Blur8(fw::TBitmap* Bitmap, double Radius);

/// Plain text (embossed when disabled) centred in the text's box; R becomes the box grown by 1.
void WriteText(fw::TCanvas* Canvas, const std::string* Text, bool Enabled, win::RECT& R, win::UINT Flags);
/// The same on a device context, in its selected font.
void WriteTextOnDC(win::HDC DC, const std::string* Text, bool Enabled, win::RECT& R, win::UINT Flags);
/// The text, or its longest head followed by "..." that fits MaxWidth pixels in the canvas font.
std::string CutText(fw::TCanvas* Canvas, const std::string& Text, int MaxWidth);

/// Thin wrappers of the platform's text functions.
/// DrawText of Text (UTF-8) within R on DC with the DT_* Flags; its answer (the text's height).
int mvDrawText(win::HDC DC, const std::string& Text, win::RECT& R, win::UINT Flags);
/// DrawText of Text within R on the canvas with the DT_* Flags (Enabled is not used); its answer.
int mvWriteText(fw::TCanvas* Canvas, const std::string& Text, bool Enabled, win::RECT& R, win::UINT Flags);
/// The width of Text in the canvas font, in pixels.
int mvTextWidth(fw::TCanvas* Canvas, const std::string& Text);
/// The height of Text in the canvas font, in pixels.
int mvTextHeight(fw::TCanvas* Canvas, const std::string& Text);
/// The extent of Text in the canvas font, in pixels.
win::SIZE mvTextExtent(fw::TCanvas* Canvas, const std::string& Text);
/// TextRect of the canvas: Text at (X, Y) clipped to R.
void mvTextRect(fw::TCanvas* Canvas, const win::RECT& R, int X, int Y, const std::string& Text);
/// GetTextExtentPoint32 of Text on DC; false when it failed.
bool mvGetTextExtent(win::HDC DC, const std::string& Text, win::SIZE& Size);

}  // namespace skin
