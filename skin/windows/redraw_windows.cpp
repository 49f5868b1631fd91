/*
 * Walks the shared provider list and repaints the window of each filled slot, passing over emptied
 * slots and windows that are missing or hidden.
 */
#include "skin/windows/redraw_windows.h"

#include "platform/win/winuser.h"
#include "skin/windows/dials.h"

namespace skin {

void RedrawHookedWindows() {
    if (mvSupportedList == nullptr) return;
    for (int i = 0; i < mvSupportedList->Count(); ++i) {
        auto* provider = static_cast<TmvProvider*>(mvSupportedList->Items(i));
        if (provider == nullptr) continue;
        const win::HWND wnd = provider->SkinnedWindow();
        if (wnd != nullptr && win::IsWindowVisible(wnd)) win::RedrawWindow(wnd, nullptr, nullptr, 0x585);
    }
}

}  // namespace skin
