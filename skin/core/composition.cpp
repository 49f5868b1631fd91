#include "skin/core/composition.h"

#include <cstdint>

#include "platform/sys/optional_entries.h"
#include "platform/win/dwm.h"
#include "skin/core/core_state.h"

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

void UpdatePreview(win::HWND wnd, bool value) {
    if (!CoreState().mv_ChangeThumbPreviews) return;
    using TSetAttr = decltype(&win::DwmSetWindowAttribute);
    using TInvalidate = decltype(&win::DwmInvalidateIconicBitmaps);
    InitDwmApi();
    if (hDWMAPI == nullptr) return;
    auto set = reinterpret_cast<TSetAttr>(win::GetProcAddress(hDWMAPI, "DwmSetWindowAttribute"));
    auto invalidate =
        reinterpret_cast<TInvalidate>(win::GetProcAddress(hDWMAPI, "DwmInvalidateIconicBitmaps"));
    const std::int32_t v = value ? 1 : 0;
    if (set != nullptr && set(wnd, 10, &v, 4) == 0) set(wnd, 7, &v, 4);
    if (invalidate != nullptr) invalidate(wnd);
}

}  // namespace skin
