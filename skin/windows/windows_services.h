// The services the window skinning by handle offers the folders below it (skin/core/services.h):
// the window handler factory and the window-creation hook.
#pragma once

namespace skin {

/// Registers this folder's implementations; the library's start-up calls it.
void RegisterWindowsServices();

}  // namespace skin
