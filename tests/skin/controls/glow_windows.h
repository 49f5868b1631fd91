// The glow windows a test finds on the screen.
#pragma once

#include <vector>

#include "platform/win/winuser.h"

namespace qorvel::test::glow_windows {

// The glow windows shown: top-level windows that let the mouse through and take their pixels from
// UpdateLayeredWindow.
inline std::vector<win::RECT> ShownGlowWindows() {
    std::vector<win::RECT> found;
    win::EnumWindows(
        [](win::HWND h, win::LPARAM l) -> win::BOOL {
            const auto ex = static_cast<win::DWORD>(win::GetWindowLong(h, win::GWL_EXSTYLE));
            constexpr win::DWORD kGlow = win::WS_EX_LAYERED | win::WS_EX_TRANSPARENT;
            if (win::IsWindowVisible(h) && (ex & kGlow) == kGlow) {
                win::RECT r{};
                win::GetWindowRect(h, &r);
                reinterpret_cast<std::vector<win::RECT>*>(l)->push_back(r);
            }
            return win::TRUE;
        },
        reinterpret_cast<win::LPARAM>(&found));
    return found;
}

}  // namespace qorvel::test::glow_windows
