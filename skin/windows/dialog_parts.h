// Small readings of a dialog's window shared by the dialog handler's files
// (skin/windows/dialog_wnd.cpp, skin/windows/dialog_wnd_messages.cpp).
#pragma once

#include <cstdint>

#include "platform/win/winuser.h"

namespace skin::dialog_parts {

/// The dialog window's style bits (GWL_STYLE).
inline win::DWORD DialogStyle(win::HWND w) {
    return static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_STYLE));
}
/// The dialog window's extended style bits (GWL_EXSTYLE).
inline win::DWORD DialogExStyle(win::HWND w) {
    return static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_EXSTYLE));
}
/// The signed x coordinate packed in a mouse message's lParam, in pixels.
inline std::int16_t SignedX(win::LPARAM l) {
    return static_cast<std::int16_t>(win::LOWORD(static_cast<win::DWORD>(l)));
}
/// The signed y coordinate packed in a mouse message's lParam, in pixels.
inline std::int16_t SignedY(win::LPARAM l) {
    return static_cast<std::int16_t>(win::HIWORD(static_cast<win::DWORD>(l)));
}

}  // namespace skin::dialog_parts
