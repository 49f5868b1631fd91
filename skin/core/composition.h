// Desktop composition: the desktop window manager's library, loaded on demand.
#pragma once

#include "platform/sys/wintypes.h"

namespace skin {

/// The module handle of "DWMAPI.DLL" (null until InitDwmApi loaded it).
extern win::HMODULE hDWMAPI;

/// Loads "DWMAPI.DLL" when it is not loaded yet.
void InitDwmApi();
/// Desktop composition is on: platform major version 6 or later, and the library's
/// "DwmIsCompositionEnabled" exists, succeeds and reports true.
bool AeroIsEnabled();
/// The system's own window animations must be kept out: composition is off.
bool ForbidSysAnimating();
/// Switches the taskbar's iconic representation of a window (when mv_ChangeThumbPreviews is on).
void UpdatePreview(win::HWND wnd, bool value);
/// Frees the library (unit shutdown).
void DoneDwmApi();

}  // namespace skin
