// The skinned frame of a form outside the provider's members: the caption-only repaint, the
// window region cut from the skin's corners and the size grip.
#pragma once

#include "platform/sys/wintypes.h"

namespace skin {

class TsSkinProvider;

/// Repaints only the caption of the provider's form (when it is visible and skinned). TextOnly
/// (a new caption text): only the part of the caption that the text changes, where the frame
/// allows (TsSkinProvider::RepaintCaptionTextOnly), the frame built whole otherwise.
void UpdateSkinCaption(TsSkinProvider* Provider, bool TextOnly = false);
/// Collects the transparent corner runs of the frame into the provider's RegionRects.
void FillArOR(TsSkinProvider* Provider);
/// The frame rectangle at (X, Y) minus the corner runs; the caller owns the region.
win::HRGN GetRgnFromArOR(TsSkinProvider* Provider, int X, int Y);
/// Gives the form its window region.
/// Repaint redraws the frame.
void UpdateRgn(TsSkinProvider* Provider, bool Repaint);
/// Paints the size grip into DC (the cache's coordinates).
void PaintGrip(win::HDC DC, TsSkinProvider* Provider);
/// A DC of the window's whole area (as GetWindowDC gives) that reaches its non-client area only:
/// the frame, the menu line and the scroll bars. Released with ReleaseDC.
win::HDC NonClientFrameDC(win::HWND Wnd);
/// Stops painting of the form (and of its MDI parent with MDIAlso), and lets it paint again.
void ForbidDrawing(TsSkinProvider* Provider, bool MDIAlso = false);
/// Lets the form (and its MDI parent with MDIAlso) paint again and repaints it.
void PermitDrawing(TsSkinProvider* Provider, bool MDIAlso = false);

}  // namespace skin
