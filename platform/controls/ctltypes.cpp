/*
 * Looks up direct children by the control id kept in GWLP_ID; with duplicate ids the child highest
 * in z-order wins.
 */
#include "platform/controls/ctltypes.h"

namespace win {

HWND GetDlgItem(HWND dialog, int id) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowLongPtr(c, GWLP_ID) == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    return static_cast<int>(GetWindowLongPtr(hwnd, GWLP_ID));
}

}  // namespace win
