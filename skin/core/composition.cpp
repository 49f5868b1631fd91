#include "skin/core/composition.h"

#include "platform/sys/optional_entries.h"
#include "platform/win/dwm.h"

namespace skin {

win::HMODULE hDWMAPI = nullptr;

namespace {
// The entry is called through a pointer of exactly its own type (its result is a 32-bit HRESULT).
using DwmIsCompositionEnabledFn = decltype(&win::DwmIsCompositionEnabled);
}  // namespace

void InitDwmApi() {
    if (hDWMAPI == nullptr) hDWMAPI = win::LoadLibraryA("DWMAPI.DLL");
}

bool AeroIsEnabled() {
    InitDwmApi();
    if (hDWMAPI == nullptr) return false;
    // Looked up on every call, so that an entry the platform withdraws is never called.
    auto fn =
        reinterpret_cast<DwmIsCompositionEnabledFn>(win::GetProcAddress(hDWMAPI, "DwmIsCompositionEnabled"));
    if (fn == nullptr) return false;
    win::BOOL enabled = win::FALSE;
    if (fn(&enabled) < 0) return false;
    return enabled != win::FALSE;
}

bool ForbidSysAnimating() {
    return !AeroIsEnabled();
}

void DoneDwmApi() {
    if (hDWMAPI != nullptr) {
        win::FreeLibrary(hDWMAPI);
        hDWMAPI = nullptr;
    }
}

}  // namespace skin
