// Background requests.
//
// A control that paints itself over its parent's image first asks the parent for its background
// (SKC_GETBGINFO): the answer names a cached bitmap and an offset in it, or a plain colour, or the
// parent paints itself into a given device context. BGInfoToCI turns the answer into the cache
// information the painting routines take.
#pragma once

#include "platform/sys/wintypes.h"
#include "skin/core/messages.h"

namespace fw {
class TControl;
}

namespace skin {

/// Asks a window (by handle) or a control for its background. True when it answered; otherwise
/// BGInfo is a fill answer (AnswerKind btFill), or with DrawWanted the receiver painted itself into
/// BGInfo.TargetDC.
bool GetBGInfo(TmvBGInfo* BGInfo, win::HWND Handle, bool Draw);
/// The same, asking a control.
bool GetBGInfo(TmvBGInfo* BGInfo, fw::TControl* Control, bool Draw);
/// A btCache answer becomes its bitmap and offset, ready, fallback sFuchsia; any other answer no
/// bitmap, not ready, with the answer's colour (system colours resolved) as fallback.
TCacheInfo BGInfoToCI(const TmvBGInfo& BGInfo);

}  // namespace skin
