// Multiple-document windows: the "MDICLIENT" class that holds the child windows of a frame, the
// default procedures of frames and children, and the WM_MDI* messages. A maximized child fills the
// client with its frame outside it; its window icon and its minimize, restore and close buttons
// then stand in the frame's menu bar. The window menu lists the children, the active one checked.
#pragma once

#include "platform/controls/menu.h"
#include "platform/win/winuser.h"

namespace win {

inline constexpr const char* kMdiClientClass = "MDICLIENT";

struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu = nullptr;  // the frame's Window menu, where the children are listed
    UINT idFirstChild = 0;        // the command of the first child's item
};

struct MDICREATESTRUCT {
    LPCSTR szClass = nullptr;
    LPCSTR szTitle = nullptr;
    HANDLE hOwner = nullptr;
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int cx = CW_USEDEFAULT;
    int cy = CW_USEDEFAULT;
    DWORD style = 0;
    LPARAM lParam = 0;
};

// Sent (posted) to the client when a child moved, changed size or went away: the client's scroll
// bars then cover the children that lie outside its visible area.
constexpr UINT WM_MDICALCCHILDSCROLL = 0x003F;

constexpr WPARAM MDITILE_VERTICAL = 0x0000;
constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;

void RegisterMdiClientClass();

// Default handling of a frame window whose client is `client`: child commands of the Window menu,
// the maximized child's buttons, sizing the client, focus.
LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefFrameProcA(HWND f, HWND c, UINT m, WPARAM w, LPARAM l) {
    return DefFrameProc(f, c, m, w, l);
}
// Default handling of an MDI child: activation, maximizing inside the client, closing, its entry
// in the window menu.
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefMDIChildProcA(HWND c, UINT m, WPARAM w, LPARAM l) {
    return DefMDIChildProc(c, m, w, l);
}

}  // namespace win
