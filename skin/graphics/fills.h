// Border strips, templates, button glyphs and bitmap tints: device-context and bitmap utilities
// that the painting code shares. The solid fills of device contexts (FillDC, FillDCBorder) are in
// skin/core/dc_fills.h, which this header brings along for its callers.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"
#include "skin/core/dc_fills.h"

namespace fw {
class TCustomImageList;
class TBitmap;
class TWinControl;
}  // namespace fw

namespace skin {

/// How a disabled button glyph looks: a set of these bits.
/// Blended mixes the glyph into what lies below, grayed greys it.
enum TsDisabledGlyphKindItem : unsigned { dgBlended = 1, dgGrayed = 2 };
/// A set of TsDisabledGlyphKindItem bits.
using TsDisabledGlyphKind = unsigned;

/// The kind of the children ExcludeControls clips out: the graphic (non-windowed) ones.
enum TmvCtrlType { actGraphic };

/// Copies a Width x Height area from SourceDC (SRCCOPY).
void BitBltCopy(win::HDC DestDC, int X, int Y, int Width, int Height, win::HDC SourceDC, int SourceX,
                int SourceY);
/// The same from a bitmap that no DC needs to hold (win::BitBltFromBitmap): a kept picture.
void BitBltCopy(win::HDC DestDC, int X, int Y, int Width, int Height, win::HBITMAP Source, int SourceX,
                int SourceY);
/// Copies the four border strips (BorderWidth wide) of a Width x Height area from SourceDC.
void BitBltBorder(win::HDC DestDC, int X, int Y, int Width, int Height, win::HDC SourceDC, int SourceX,
                  int SourceY, int BorderWidth);
/// The same from a bitmap that no DC needs to hold (win::BitBltFromBitmap): a kept picture.
void BitBltBorder(win::HDC DestDC, int X, int Y, int Width, int Height, win::HBITMAP Source, int SourceX,
                  int SourceY, int BorderWidth);
/// Removes every rectangle of Rects (logical coordinates, either way round, as ExcludeClipRect takes
/// them) from the clip region of DC: the clip that ExcludeClipRect for each in turn leaves, made in
/// one step instead of one pass over the clip region per rectangle.
void ExcludeClipRects(win::HDC DC, const std::vector<win::RECT>& Rects);
/// Removes the bounds (moved by the offset) of the visible non-windowed children of Control from the
/// clip region of DC; skinned splitters stay. Nothing while StdTransparency is set.
void ExcludeControls(win::HDC DC, fw::TWinControl* Control, TmvCtrlType CtrlType, int OffsetX, int OffsetY);

/// Bitmap takes the image list's size, is filled with the list's background colour (sFuchsia when
/// it has none) and shows image Index drawn enabled at (0, 0).
void CopyImage(fw::TBitmap* Bitmap, fw::TCustomImageList* ImageList, int Index);

/// Byte Channel (0 blue, 1 green, 2 red, 3 alpha) of every pixel of Bitmap1 is taken from the same
/// pixel of Bitmap2 (both 32-bit; the area common to both).
void CopyChannel32(fw::TBitmap* Bitmap1, fw::TBitmap* Bitmap2, int Channel);

/// Moves one channel between a 32-bit bitmap and an 8-bit one over the area common to both: with
/// From32 the channel byte of each 32-bit pixel goes to the 8-bit bitmap, otherwise the 8-bit byte
/// goes into that channel.
void CopyChannel(fw::TBitmap* Bitmap32, fw::TBitmap* Bitmap8, int Channel, bool From32);

/// A nine-piece copy of SourceRect of a template onto DestRect: corners kept (their parts beyond
/// MaxBorderWidths narrowed to the limits), edges and centre stretched (mode 1) or tiled (mode 0).
/// EdgeModes holds the modes of the left, top, right and bottom edge.
void PaintControlByTemplate(fw::TBitmap* DestBitmap, fw::TBitmap* SourceBitmap, const win::RECT& DestRect,
                            const win::RECT& SourceRect, const win::RECT& BorderWidths,
                            const win::RECT& MaxBorderWidths, const win::RECT& EdgeModes, int CenterMode,
                            bool PaintCenter);

/// Draws a button glyph (NumGlyphs cells side by side) for a state (0 normal, 1 hot, 2 pressed) at
/// R's top-left of DestBitmap. Blend is the percentage the destination keeps in the blended looks.
void DrawGlyphEx(fw::TBitmap* Glyph, fw::TBitmap* DestBitmap, const win::RECT& R, int NumGlyphs, bool Enabled,
                 TsDisabledGlyphKind DisabledGlyphKind, int State, int Blend, bool Down = false,
                 bool Reserved = false);

/// Red = green = blue = (red + green + blue) div 3 for every pixel of a 32-bit bitmap; alpha kept.
void GrayScale(fw::TBitmap* Bitmap);
/// The same, leaving out pixels whose value (0xAARRGGBB) equals TransColor.
void GrayScaleTrans(fw::TBitmap* Bitmap, std::uint32_t TransColor);

}  // namespace skin
