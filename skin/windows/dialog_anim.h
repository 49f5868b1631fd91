// The show and hide animations of a dialog skinned by handle: as a form's (skin/forms/animations.h),
// from the dialog handler's own frame image, with its child windows printed in.
#pragma once

#include <cstdint>

#include "skin/core/effects.h"

namespace fw {
class TBitmap;
}

namespace skin {

class TmvDialogWnd;

/// Shows the dialog of Wnd animated: its frame image and client area are taken into an image that grows or
/// fades in over Duration milliseconds, to FinalAlpha (0-255) at the end, in the manner AnimType says.
void AnimShowDlg(TmvDialogWnd* Wnd, std::uint16_t Duration, int FinalAlpha, TmvAnimType AnimType);
/// The dialog's client area into Bmp at the handler's client offset, made opaque: from the screen
/// (CopyScreen) or printed from its child windows over the skinned background already in Bmp.
void PrindDlgClient(TmvDialogWnd* Wnd, fw::TBitmap* Bmp, bool CopyScreen);
/// Hides the dialog of Wnd animated, the way the skin's hide animation for dialogs says (nothing when the
/// skin wants none).
void AnimHideDlg(TmvDialogWnd* Wnd);

}  // namespace skin
