/// @file
/// State shared by the control classes (not for callers outside framework/vcl).
#pragma once

#include "framework/vcl/controls.h"

namespace fw::detail {

/// The control that holds the mouse capture, and the control under the mouse.
TControl*& CaptureCtl();
TControl*& MouseCtl();

}  // namespace fw::detail
