/// @file
/// State shared by the control classes (not for callers outside framework/vcl).
#pragma once

#include "framework/vcl/controls.h"

namespace fw::detail {

/// The control that holds the mouse capture (null: none); a reference to change it.
TControl*& CaptureCtl();
/// The control under the mouse (see CaptureCtl).
TControl*& MouseCtl();

}  // namespace fw::detail
