// The services the skinned forms offer the folders below them (skin/core/services.h): the form
// services (locking, the main window's animations, glows) and the menu painter factory.
#pragma once

namespace skin {

/// Registers this folder's implementations; the library's start-up calls it.
void RegisterFormsServices();

}  // namespace skin
