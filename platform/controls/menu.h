// Menus: menu handles with items, the popup-menu window class ("#32768") and the modal menu loop
// that drives popup menus and the menu bar of top-level windows with the mouse and the keyboard.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/ctltypes.h"
#include "platform/win/winuser.h"

namespace win {

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_RADIOCHECK = 0x0200;  // MFT_RADIOCHECK
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;  // WM_MENUSELECT: the item belongs to the window menu
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;  // WM_MENUSELECT: selected with the mouse

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

// Item types (fType) and states (fState) of MENUITEMINFO: the MF_ values of the same meaning.
constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

// WM_ENTERIDLE: the loop that is idle (wParam).
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr WPARAM MSGF_MENU = 2;

// The frame of popup-menu windows: items start this far inside the window on every side.
constexpr int kPopupMenuFrame = 3;

struct MENUITEMINFO {
    UINT cbSize = sizeof(MENUITEMINFO);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    HBITMAP hbmpChecked = nullptr;
    HBITMAP hbmpUnchecked = nullptr;
    ULONG_PTR dwItemData = 0;
    LPSTR dwTypeData = nullptr;  // text (UTF-8); on reading, a buffer of cch bytes
    UINT cch = 0;
    HBITMAP hbmpItem = nullptr;
};
using MENUITEMINFOA = MENUITEMINFO;

// The class name of popup-menu windows.
inline constexpr const char* kPopupMenuClass = "#32768";

HMENU CreateMenu();       // a menu bar
HMENU CreatePopupMenu();  // a drop-down or context menu
// Destroys the menu and its sub-menus. Calls on a destroyed handle fail safely.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// Appends an item. With MF_POPUP `idOrSub` is the sub-menu handle; with MF_OWNERDRAW `text` is
// the item data value, not text. The text may hold "&" before a mnemonic letter and a tab before
// the shortcut text.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR text);
inline BOOL AppendMenuA(HMENU m, UINT f, UINT_PTR id, LPCSTR t) {
    return AppendMenu(m, f, id, t);
}
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a removed sub-menu
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a removed sub-menu
// Replaces an item (by command or by position) with a new one made as AppendMenu makes it.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text);
inline BOOL ModifyMenuA(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR t) {
    return ModifyMenu(m, p, f, id, t);
}
// Reads or changes the members of an item named by fMask; `byPosition` names it by position, else
// by command. Reading the text copies at most cch - 1 bytes and sets cch to the text's length (with
// a null buffer only the length). MIIM_TYPE reads and sets type and text together.
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);
inline BOOL GetMenuItemInfoA(HMENU m, UINT i, BOOL p, MENUITEMINFO* mi) {
    return GetMenuItemInfo(m, i, p, mi);
}
inline BOOL SetMenuItemInfoA(HMENU m, UINT i, BOOL p, const MENUITEMINFO* mi) {
    return SetMenuItemInfo(m, i, p, mi);
}
inline BOOL InsertMenuItemA(HMENU m, UINT i, BOOL p, const MENUITEMINFO* mi) {
    return InsertMenuItem(m, i, p, mi);
}
int GetMenuItemCount(HMENU menu);              // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for sub-menus and bad positions
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // the item's MF_ flags, 0xFFFFFFFF when absent
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
std::string GetMenuText(HMENU menu, int position);
ULONG_PTR GetMenuItemData(HMENU menu, int position);
BOOL SetMenuItemData(HMENU menu, int position, ULONG_PTR data);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Screen rectangle of a menu-bar item (the menu must be the window's bar) or of an item of an
// open popup menu.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect);
// The screen rectangles of all items of a menu, by position, as GetMenuItemRect gives them one at a
// time, from a single layout (a bar's owner-drawn items are measured once): those of an open popup
// menu, else those of the window's bar. Empty when GetMenuItemRect would fail for every position.
std::vector<RECT> GetMenuItemRects(HWND hwnd, HMENU menu);
// The menu-bar item at a screen point, or -1.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen);

// Shows a popup menu at a screen point and runs the menu loop until an item is chosen or the
// menu is cancelled (Esc, a click outside, WM_CANCELMODE, EndMenu). The chosen command goes to
// `owner` as WM_COMMAND (posted) or, with TPM_RETURNCMD, is returned (0 when cancelled).
// Timers, painting and posted messages of every window go on while the loop runs.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void* params);
// The window menu ("system menu") of a window. With `revert` FALSE: the window's own copy of the
// window menu, made on first use for a window with WS_SYSMENU (null for a window that has neither a
// copy nor WS_SYSMENU); changes to the copy change what the window shows. With `revert` TRUE: the
// window's copy is destroyed and the default menu is shown again; returns null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Opens the window menu of `hwnd` at a screen point and runs the menu loop: the items are enabled
// and greyed by the window's state first, WM_INITMENU and WM_INITMENUPOPUP (system-menu flag set)
// go to the window, and the chosen command is posted to it as WM_SYSCOMMAND. `byKeyboard` selects
// the first item. Returns the command chosen, 0 when cancelled or when the window has no menu.
UINT TrackSystemMenu(HWND hwnd, POINT screen, bool byKeyboard);
// The screen point where the window menu of `hwnd` drops from its icon: the left edge inside the
// frame, just below the caption.
POINT SystemMenuAnchor(HWND hwnd);

// The owner's answers to WM_MENUCHAR (wParam: the letter typed in a menu loop that no item's text
// has as its mnemonic, MF_POPUP in the high word for a drop-down; lParam: the menu), sent when the
// menu has owner-drawn items: MAKELRESULT(position, MNC_EXECUTE) chooses or opens that item,
// MNC_SELECT selects it, MNC_CLOSE ends the loop, MNC_IGNORE beeps.
constexpr WORD MNC_IGNORE = 0;
constexpr WORD MNC_CLOSE = 1;
constexpr WORD MNC_EXECUTE = 2;
constexpr WORD MNC_SELECT = 3;

// Ends the running menu loop (cancel).
BOOL EndMenu();
// True while a menu loop runs.
bool InMenuLoop();

// The menu bar. Paints the items of the window's bar into its non-client area (the bar line of
// the default frame) and draws the highlighted item when the bar is being tracked. With itemsOnly
// only the items are painted, each over its own rectangle (the selection moved; owner-drawn items
// are left wholly to their owner), and the rest of the bar stays as it is.
void PaintMenuBar(HWND hwnd, HDC windowDc, bool itemsOnly = false);
// Enters the menu bar of a top-level window: by mouse at a screen point (opens that item's
// drop-down or chooses a plain item), or by keyboard (`key` = 0 selects the first item; a
// character chooses the item with that mnemonic). Commands reach the window as WM_COMMAND.
void TrackMenuBar(HWND hwnd, bool byMouse, POINT screen, UINT key);
// Installs the handler of SC_KEYMENU/SC_MOUSEMENU that runs TrackMenuBar (idempotent).
void InstallMenuBarHandler();

// Owner-draw: WM_MEASUREITEM and WM_DRAWITEM (CtlType ODT_MENU, hwndItem = the menu handle)
// go to the menu's owner window for items with MF_OWNERDRAW, in popup menus and on the menu bar.
// In a popup, a column is as wide as its widest owner-drawn item's itemWidth + 12 (room for the
// check mark), columns after a break stand 4 pixels further right, and the items start at
// (kPopupMenuFrame, kPopupMenuFrame) in the window: the drawing DC is the popup's client DC.
// The menu loop tells the owner each change of selection (WM_MENUSELECT: item id, or position for
// an item with a sub-menu, and MF_ flags in wParam, the menu in lParam; 0xFFFF flags and no menu
// when the loop ends) and that it waits for input (WM_ENTERIDLE, MSGF_MENU, the popup window).

}  // namespace win
