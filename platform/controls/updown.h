// The "msctls_updown32" window class: two arrow buttons that step a position within a range,
// optionally bound to a buddy window whose text shows the position. Holding an arrow repeats on
// a timer and accelerates. Every step first asks the parent with UDN_DELTAPOS (also at the limits);
// a changed position is reported with WM_VSCROLL (WM_HSCROLL for UDS_HORZ) and SB_THUMBPOSITION.
#pragma once

#include "platform/controls/commctrl.h"

namespace win {

void RegisterUpDownClass();

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst,
                         HWND buddy, int upper, int lower, int pos);

}  // namespace win
