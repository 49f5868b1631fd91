// The services the skinned controls offer the folders below them (skin/core/services.h): frame
// adapters and the hover state of skinned speed buttons.
#pragma once

namespace skin {

/// Registers this folder's implementation; the library's start-up calls it.
void RegisterControlsServices();

}  // namespace skin
