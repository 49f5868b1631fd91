// Finishing a control's 32-bit cache bitmap: opaque fills that set alpha, alpha fills, colour
// blending for the disabled look, the parent background restored in the transparent corners of a
// border mask, background pixels copied into the transparent parts of form corners, text written
// so that its pixels get alpha, and the finished cache copied to the screen around the children.
//
// Every routine clips its rectangle to every bitmap it reads or writes.
#pragma once

#include <cstdint>
#include <string>

#include "framework/graphics/colors.h"
#include "platform/sys/wintypes.h"
#include "skin/core/messages.h"

namespace fw {
class TBitmap;
class TControl;
class TWinControl;
}  // namespace fw

namespace skin {

class TsSkinManager;
class TsCommonData;

/// How a disabled control looks: a set of these bits.
/// Blended mixes in the parent's background, grayed greys the image.
enum TsDisabledKindItem : unsigned { dkBlended = 1, dkGrayed = 2 };
/// A set of TsDisabledKindItem bits.
using TsDisabledKind = unsigned;
/// Corners of a control: a set of these bits.
enum TsCorner : unsigned { scLeftTop = 1, scLeftBottom = 2, scRightTop = 4, scRightBottom = 8 };
/// A set of TsCorner bits.
using TsCorners = unsigned;

/// Fills R (clipped to the bitmap) with the colour made opaque. Bitmaps under 2 x 2 stay as they
/// are; a bitmap that is not 32-bit raises EAssertionFailed.
void FillRect32(fw::TBitmap* Bitmap, const win::RECT& R, fw::TColor Color);
/// The four border strips of R (widths wl, wt, wr, wb) filled with FillRect32.
void FillDCBorder32(fw::TBitmap* Bitmap, const win::RECT& R, int wl, int wt, int wr, int wb,
                    fw::TColor Color);
/// Sets the alpha byte of every pixel of R to Value; with KeepKey a pixel of the key colour (kKeyPixel) stays
/// at 0.
void FillAlphaRect(fw::TBitmap* Bitmap, const win::RECT& R, std::uint8_t Value, bool KeepKey);
/// Mixes Color into R, whose right and bottom edges are inclusive: every colour channel becomes
/// round (e * channel + (1 - e) * colour), e = Blend / 100 (the share the pixel keeps); alpha kept.
void BlendColorRect(fw::TBitmap* Bitmap, win::RECT R, int Blend, fw::TColor Color);
/// The disabled look of a control image: dkGrayed greys it, then dkBlended mixes in the parent's
/// background (60 %) or, without a ready background, half of the fallback or the parent's colour.
void BmpDisabledKind(fw::TBitmap* Bitmap, TsDisabledKind DisabledKind, fw::TControl* Parent,
                     const TCacheInfo& CacheInfo, win::POINT Offset);
/// Restores the parent background in the transparent corner pixels of the control's border mask.
void UpdateCorners(TsCommonData* SkinData, int State);
/// The same for the corners in Corners only.
void UpdateCorners(TsCommonData* SkinData, int State, TsCorners Corners);
/// Copies source pixels into the transparent pixels of R: tested on R itself (MaskIndex -1) or on a
/// corner (Corner: 13 top-left, 14 top-right, 16 bottom-left, 17 bottom-right) of a skin image.
void FillTransPixels32(fw::TBitmap* DestBitmap, fw::TBitmap* SourceBitmap, const win::RECT& R,
                       win::POINT SourcePoint, int MaskIndex, TsSkinManager* SkinManager, int Corner);
/// Writes a text into a 32-bit bitmap in the font colours of a section (contours first when
/// enabled), giving the written pixels alpha 255.
void WriteText32(fw::TBitmap* Bitmap, const std::string* Text, bool Enabled, const win::RECT& R,
                 win::UINT Flags, int SkinIndex, bool Hot, TsSkinManager* SkinManager = nullptr,
                 bool UseZeroTerminated = false);

/// Copies Target's size of the cache from Source's top-left corner to Target's in DC without
/// painting over the control's children: every child shown in Target is clipped out (moved by
/// ShiftX, ShiftY), except graphic children while StdTransparency is set, splitters, and windowed
/// children that do not paint opaquely (outside design time). With FixCorners the cache's corners
/// first take the parent background.
void CopyWinControlCache(fw::TWinControl* Control, TsCommonData* SkinData, const win::RECT& Source,
                         const win::RECT& Target, win::HDC DC, bool FixCorners, int ShiftX, int ShiftY);
/// The same for a window skinned by handle: its visible child windows are clipped out, but of a
/// group box only its frame (caption strip and the GROUPBOX borders), so its inside gets the
/// background.
void CopyHwndCache(win::HWND Handle, TsCommonData* SkinData, const win::RECT& Source, const win::RECT& Target,
                   win::HDC DC, bool FixCorners, int ShiftX, int ShiftY);

}  // namespace skin
