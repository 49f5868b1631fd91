// Frame painters, texture tiling, the glyph-and-caption placement of buttons, font
// measuring and the picture loader for JPEG or BMP files.
//
// Colour channels are the red, green and blue bytes; a real result becomes a channel rounded to
// nearest with ties to even.
#pragma once

#include <string>

#include "framework/graphics/colors.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/stdctrls.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/wintypes.h"
#include "skin/core/fast32.h"

namespace fw {
class TCanvas;
class TGraphic;
class TPicture;
}  // namespace fw

namespace skin {

struct TsMaskData;
struct TCacheInfo;

// ---- Frames ----

/// Draws Width one-pixel frames inside R, the top and left edges in TopLeftColor and the right and
/// bottom edges in BottomRightColor (system colours resolved). Afterwards R is the area inside the
/// frames and Width is 0. The device context's objects are restored.
void DrawRectangleOnDC(win::HDC DC, win::RECT& R, fw::TColor TopLeftColor, fw::TColor BottomRightColor,
                       int& Width);
/// A dotted frame on the edges of R (right and bottom edges one pixel in): every third pixel from the
/// top-left corner in Second, the pixel before it in First. Only pixels inside R are set.
void FocusRect(fw::TCanvas* Canvas, const win::RECT& R, fw::TColor First, fw::TColor Second);

// ---- Tiling ----

/// Covers R with copies of Graphic from R's top-left (the last column and row cut to R). A TBitmap
/// is copied tile by tile, a TJPEGImage is drawn with the canvas clipped to R; other classes and
/// empty graphics paint nothing.
void TileBitmap(fw::TCanvas* Canvas, const win::RECT& R, fw::TGraphic* Graphic);

/// Lays a texture over R in a fill mode (TmvFillMode, 0 .. 14). With a non-empty Graphic it is
/// tiled like the overload above; otherwise the tile is MaskData's rectangle (its whole own bitmap
/// when the rectangle is empty) in its own bitmap or the master bitmap. On return R holds the part
/// still uncovered, or (-1, -1, -1, -1) when nothing is left; the caller fills it.
void TileBitmap(fw::TCanvas* Canvas, win::RECT& R, fw::TGraphic* Graphic, const TsMaskData& MaskData,
                int Mode);
/// Covers R of a 32-bit Target with copies of the 32-bit Tile from R's top-left (the last column and
/// row cut to R, R cut to the bitmap), as TileBitmap does tile by tile, but row by row in the order
/// the rows lie in memory: for a large area the same pixels at a fraction of the memory traffic.
/// Returns false, painting nothing, where that order cannot stand in for the tile copies: either
/// bitmap not 32-bit, or the target's canvas clipped or its origin moved. The pixels inside Keep
/// (empty: none) are left as they stand, as where they hold these tiles already.
bool TileRows32(fw::TBitmap* Target, const win::RECT& R, fw::TBitmap* Tile, const win::RECT& Keep = {});
/// Tiles an image that carries its mask row (fmTiled or fmDisTiled; fmDisTiled fills the bands
/// left over from CacheInfo's background or its fallback colour). Other modes paint nothing and
/// leave R as it is.
void TileMasked(fw::TBitmap* Bitmap, win::RECT& R, const TCacheInfo& CacheInfo, int Mode,
                const TsMaskData& MaskData);

// ---- Layout and measuring ----

/// Bit of the bidi flags that asks for right-to-left reading.
constexpr int bfRightToLeftReading = 2;

/// Places a glyph and a caption in the client rectangle (see the skinned buttons): Margin -1 and a
/// negative Spacing are automatic. GlyphPos gets the glyph's top-left, TextBounds the caption's
/// rectangle, both in the client rectangle's coordinates.
void CalcButtonLayout(const win::RECT& Client, win::POINT GlyphSize, win::SIZE TextSize,
                      fw::TButtonLayout Layout, fw::TAlignment Alignment, int Margin, int Spacing,
                      win::POINT& GlyphPos, win::RECT& TextBounds, int BiDiFlags);

/// The text-metric height of the font plus 6.
int GetFontHeight(win::HFONT Font);
/// The extent of Text in the font; 0 x 0 when it cannot be measured.
win::SIZE GetStringSize(win::HFONT Font, const std::string& Text);

// ---- Loading ----

/// Loads a ".jpg"/".jpeg" file (greyscale flag set to Grey) or a ".bmp" file (made pf32bit, turned to
/// grey with Grey) into Picture. A missing file clears the picture; other extensions leave it as it
/// is. Damaged files raise the framework's invalid-graphic exception.
void LoadJpegOrBmp(fw::TPicture* Picture, const std::string& FileName, bool Grey);

// ---- Layered-window entries ----

/// The type of the system's UpdateLayeredWindow.
using TUpdateLayeredWindow = win::BOOL (*)(win::HWND, win::HDC, win::POINT*, win::SIZE*, win::HDC,
                                           win::POINT*, win::COLORREF, win::BLENDFUNCTION*, win::DWORD);
/// The type of the system's SetLayeredWindowAttributes.
using TSetLayeredWindowAttributes = win::BOOL (*)(win::HWND, win::COLORREF, win::BYTE, win::DWORD);

/// The system module "user32.dll" and its layered-window entries, looked up at start-up (null when
/// the module or the entry is missing).
/// Null when missing.
extern win::HMODULE User32Lib;
/// The system's UpdateLayeredWindow (null when missing).
extern TUpdateLayeredWindow UpdateLayeredWindow;
/// The system's SetLayeredWindowAttributes (null when missing).
extern TSetLayeredWindowAttributes SetLayeredWindowAttributes;

/// Looks the entries up unless UpdateLayeredWindow is already set; shutdown frees the module.
void GraphUtilsStartup();
/// Frees the module.
void GraphUtilsShutdown();

}  // namespace skin
