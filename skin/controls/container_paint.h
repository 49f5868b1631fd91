// The painting every skinned container shares: its graphic children are painted into the same
// picture as its own background, its children ask it for that background (SKC_GETBGINFO) and hear
// SKC_PARENTUPDATED after it has repainted.
#pragma once

#include "framework/vcl/messages.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TWinControl;
}

namespace skin {

class TsCommonData;

/// Answers a child's background request (lParam: the TmvBGInfo) from the container's skin data.
/// ClientShift is added to both offsets of a cache answer when the container's client area does
/// not start at its window's corner (its width differs from the client width). False when the
/// container has no manager or no valid section: the request is not answered.
bool AnswerChildBackground(fw::TWinControl* Container, TsCommonData* SkinData, fw::TMessage& Message,
                           int ClientShift);

/// Copies the container's cache to DC with its opaque and graphic children clipped out, then
/// paints the graphic children over it (Refresh: they rebuild their own images).
void PaintCachedContainer(fw::TWinControl* Container, TsCommonData* SkinData, win::HDC DC, bool Refresh);

/// Tells the windowed children that the container has repainted, unless it is painted as a copy.
void NotifyChildrenRepainted(fw::TWinControl* Container);

}  // namespace skin
