// The windowing API: window classes and windows, window procedures, messages and loops, timers,
// hooks, positions and z-order, painting, input, focus and activation, scroll bars, clipboard and
// monitors. One GUI thread owns the windows; other threads may only post messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "platform/sys/clock.h"
#include "platform/sys/wintypes.h"
#include "platform/win/messages.h"

namespace win {

// ---- Window procedures -------------------------------------------------------------------------
// A window procedure is a value with identity: an id into the registry of callables. The same
// plain function always gives the same id; a bound callable gets a new id when registered. Ids fit
// in 32 bits, so a procedure survives a trip through GetWindowLong/SetWindowLong.
using WndProcFunction = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WndProcCallable = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

class WNDPROC {
public:
    constexpr WNDPROC() = default;
    constexpr WNDPROC(std::nullptr_t) {}
    WNDPROC(WndProcFunction fn);  // NOLINT: a plain function converts to its procedure
    explicit constexpr WNDPROC(LONG_PTR id) : id_(static_cast<std::uint32_t>(id)) {}
    explicit constexpr operator LONG_PTR() const { return static_cast<LONG_PTR>(id_); }
    explicit constexpr operator bool() const { return id_ != 0; }
    constexpr std::uint32_t Id() const { return id_; }
    friend constexpr bool operator==(WNDPROC a, WNDPROC b) { return a.id_ == b.id_; }
    friend constexpr bool operator==(WNDPROC a, std::nullptr_t) { return a.id_ == 0; }

private:
    std::uint32_t id_ = 0;
};

// Registers a bound callable (an object's procedure) and returns its procedure value.
WNDPROC MakeWndProc(WndProcCallable fn);
// Retires a bound procedure when its object goes away: later calls pass straight to `passTo`
// (DefWindowProc when null). The callable itself is released once no call of it is running.
void RetireWndProc(WNDPROC proc, WNDPROC passTo);

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT m, WPARAM w, LPARAM l) {
    return CallWindowProc(proc, h, m, w, l);
}
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProcA(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

// ---- Styles --------------------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;
constexpr UINT CS_DROPSHADOW = 0x00020000;

// ---- Classes and windows -------------------------------------------------------------------------
struct WNDCLASSEX {
    UINT cbSize = sizeof(WNDCLASSEX);
    UINT style = 0;
    WNDPROC lpfnWndProc;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};
using WNDCLASSEXA = WNDCLASSEX;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};
using WNDCLASSA = WNDCLASS;

struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using CREATESTRUCTA = CREATESTRUCT;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Class atoms travel as "names": MAKEINTATOM gives a pointer whose value is below 0x10000.
inline LPCSTR MAKEINTATOM(ATOM a) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(a));
}
inline bool IS_INTRESOURCE(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) < 0x10000;
}

ATOM RegisterClassEx(const WNDCLASSEX* wc);
inline ATOM RegisterClassExA(const WNDCLASSEX* wc) {
    return RegisterClassEx(wc);
}
ATOM RegisterClass(const WNDCLASS* wc);
inline ATOM RegisterClassA(const WNDCLASS* wc) {
    return RegisterClass(wc);
}
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
inline BOOL UnregisterClassA(LPCSTR c, HINSTANCE i) {
    return UnregisterClass(c, i);
}
BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, WNDCLASSEX* out);
inline BOOL GetClassInfoExA(HINSTANCE i, LPCSTR c, WNDCLASSEX* o) {
    return GetClassInfoEx(i, c, o);
}
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
inline BOOL GetClassInfoA(HINSTANCE i, LPCSTR c, WNDCLASS* o) {
    return GetClassInfo(i, c, o);
}
int GetClassName(HWND hwnd, LPSTR buffer, int size);
inline int GetClassNameA(HWND h, LPSTR b, int s) {
    return GetClassName(h, b, s);
}
std::string GetClassNameString(HWND hwnd);

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowExA(DWORD ex, LPCSTR c, LPCSTR n, DWORD s, int x, int y, int w, int h, HWND p,
                            HMENU m, HINSTANCE i, LPVOID param) {
    return CreateWindowEx(ex, c, n, s, x, y, w, h, p, m, i, param);
}
inline HWND CreateWindow(LPCSTR c, LPCSTR n, DWORD s, int x, int y, int w, int h, HWND p, HMENU m,
                         HINSTANCE i, LPVOID param) {
    return CreateWindowEx(0, c, n, s, x, y, w, h, p, m, i, param);
}
BOOL DestroyWindow(HWND hwnd);

// Window and class longs
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_ID = -12;
constexpr int GWL_ID = -12;
constexpr int GCL_MENUNAME = -8;
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCL_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCL_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCL_HICON = -14;
constexpr int GCLP_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;
constexpr int GCLP_HICONSM = -34;

LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongPtrA(HWND h, int i) {
    return GetWindowLongPtr(h, i);
}
inline LONG_PTR SetWindowLongPtrA(HWND h, int i, LONG_PTR v) {
    return SetWindowLongPtr(h, i, v);
}
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
inline LONG GetWindowLongA(HWND h, int i) {
    return GetWindowLong(h, i);
}
inline LONG SetWindowLongA(HWND h, int i, LONG v) {
    return SetWindowLong(h, i, v);
}
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);
inline DWORD GetClassLongA(HWND h, int i) {
    return GetClassLong(h, i);
}
inline DWORD SetClassLongA(HWND h, int i, LONG v) {
    return SetClassLong(h, i, v);
}
// The procedure of a window (GWLP_WNDPROC) as a value.
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);

// Text (UTF-8)
BOOL SetWindowText(HWND hwnd, LPCSTR text);
inline BOOL SetWindowTextA(HWND h, LPCSTR t) {
    return SetWindowText(h, t);
}
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
inline int GetWindowTextA(HWND h, LPSTR b, int s) {
    return GetWindowText(h, b, s);
}
int GetWindowTextLength(HWND hwnd);
inline int GetWindowTextLengthA(HWND h) {
    return GetWindowTextLength(h);
}
std::string GetWindowTextString(HWND hwnd);
// UTF-16 views of the same text (lengths in UTF-16 units).
int GetWindowTextLengthW(HWND hwnd);
int GetWindowTextW(HWND hwnd, WCHAR* buffer, int size);

// Properties
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
inline BOOL SetPropA(HWND h, LPCSTR n, HANDLE d) {
    return SetProp(h, n, d);
}
inline HANDLE GetPropA(HWND h, LPCSTR n) {
    return GetProp(h, n);
}
inline HANDLE RemovePropA(HWND h, LPCSTR n) {
    return RemoveProp(h, n);
}
using PROPENUMPROC = BOOL (*)(HWND, LPCSTR, HANDLE);
// Calls `fn` for each property (newest first); returns the last value returned or -1 if none.
int EnumProps(HWND hwnd, PROPENUMPROC fn);
inline int EnumPropsA(HWND h, PROPENUMPROC fn) {
    return EnumProps(h, fn);
}

ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);
UINT RegisterWindowMessage(LPCSTR name);
inline UINT RegisterWindowMessageA(LPCSTR n) {
    return RegisterWindowMessage(n);
}

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// ---- Tree, z-order, positions ----------------------------------------------------------------------
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t{1});
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t{-1});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t{-2});
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(std::intptr_t{-3});
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(std::intptr_t{0xFFFF});

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;

constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

HWND GetDesktopWindow();
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC fn, LPARAM lParam);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
inline HWND FindWindowA(LPCSTR c, LPCSTR n) {
    return FindWindow(c, n);
}
inline HWND FindWindowExA(HWND p, HWND a, LPCSTR c, LPCSTR n) {
    return FindWindowEx(p, a, c, n);
}

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;  // in WM_WINDOWPOSCHANGED: the client size did not change
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;  // in WM_WINDOWPOSCHANGED: the client did not move
constexpr UINT SWP_STATECHANGED = 0x8000;  // in WM_WINDOWPOSCHANGED: minimized/maximized state changed

struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct STYLESTRUCT {
    DWORD styleOld = 0;
    DWORD styleNew = 0;
};

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
// Shows or hides a window; the effect is reached at once (no frames are drawn in between).
// Also an optional entry of "user32".
constexpr DWORD AW_HOR_POSITIVE = 0x00000001;
constexpr DWORD AW_HOR_NEGATIVE = 0x00000002;
constexpr DWORD AW_VER_POSITIVE = 0x00000004;
constexpr DWORD AW_VER_NEGATIVE = 0x00000008;
constexpr DWORD AW_CENTER = 0x00000010;
constexpr DWORD AW_HIDE = 0x00010000;
constexpr DWORD AW_ACTIVATE = 0x00020000;
constexpr DWORD AW_SLIDE = 0x00040000;
constexpr DWORD AW_BLEND = 0x00080000;
BOOL AnimateWindow(HWND hwnd, DWORD timeMs, DWORD flags);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
// Where the client area starts inside the window rectangle: the client's top-left corner minus the
// window's, so the width and height of whatever frame lies left of and above the client area
// (borders, edges, caption, menu bar, a scroll bar on the left). {0, 0} for an unknown window.
POINT GetClientOffset(HWND hwnd);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT screenPt);
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);
HWND ChildWindowFromPointEx(HWND parent, POINT clientPt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT clientPt);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// Menus attached to windows: a window with a menu handle (top-level, not a child) has a menu bar
// in its frame. The bar's contents belong to the menu layer; here it is a line of fixed height.
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);

// WM_COPYDATA
struct COPYDATASTRUCT {
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    LPVOID lpData = nullptr;
};

// ---- Messages and loops --------------------------------------------------------------------------
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
constexpr UINT PM_QS_INPUT = 0x04070000;
constexpr UINT PM_QS_POSTMESSAGE = 0x00980000;
constexpr UINT PM_QS_PAINT = 0x00200000;
constexpr UINT PM_QS_SENDMESSAGE = 0x00400000;

constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY;
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
    return SendMessage(h, m, w, l);
}
inline LRESULT SendMessageW(HWND h, UINT m, WPARAM w, LPARAM l) {
    return SendMessage(h, m, w, l);
}
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                           DWORD_PTR* result);
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Thread-safe: any thread may post.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessageA(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PostMessage(h, m, w, l);
}
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostThreadMessageA(DWORD t, UINT m, WPARAM w, LPARAM l) {
    return PostThreadMessage(t, m, w, l);
}
void PostQuitMessage(int exitCode);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
inline BOOL GetMessageA(MSG* m, HWND h, UINT a, UINT b) {
    return GetMessage(m, h, a, b);
}
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
inline BOOL PeekMessageA(MSG* m, HWND h, UINT a, UINT b, UINT r) {
    return PeekMessage(m, h, a, b, r);
}
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
inline LRESULT DispatchMessageA(const MSG* m) {
    return DispatchMessage(m);
}
BOOL WaitMessage();
BOOL InSendMessage();
LONG GetMessageTime();
DWORD GetMessagePos();
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();

// Waiting on the queue together with file descriptors and events.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD MWMO_WAITALL = 0x0001;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;
// Waits until one of `fds` is readable (returns WAIT_OBJECT_0 + index), the queue holds input of
// the `wakeMask` kinds (returns WAIT_OBJECT_0 + count) or the timeout passes (WAIT_TIMEOUT).
DWORD MsgWaitForFileDescriptors(DWORD count, const int* fds, DWORD timeoutMs, DWORD wakeMask, DWORD flags);

// A manual- or auto-reset event that any thread can set and the GUI thread can wait on together
// with its queue (MsgWaitForEvents). It is a file descriptor inside, so it mixes with fds too.
class QueueEvent {
public:
    explicit QueueEvent(bool manualReset = false, bool initialState = false);
    ~QueueEvent();
    QueueEvent(const QueueEvent&) = delete;
    QueueEvent& operator=(const QueueEvent&) = delete;
    void Set();
    void Reset();
    bool IsSet() const;
    int Fd() const { return fd_; }
    // Consumes the signal of an auto-reset event after a wait reported it.
    void Consume();
    bool ManualReset() const { return manual_; }

private:
    int fd_ = -1;
    bool manual_ = false;
};
DWORD MsgWaitForEvents(DWORD count, QueueEvent* const* events, DWORD timeoutMs, DWORD wakeMask);

// ---- Loop facts for test drivers and the presenter ----------------------------------------------
namespace loop {
// The clock time (ms) when the next timer of the calling thread falls due, or 0 when there is none.
std::uint64_t NextTimerDueMs();
// Called on the GUI thread when a message wait is about to block with nothing to do. With a manual
// clock and no hook, a wait that has a timer pending moves the clock to that timer's due time.
void SetIdleHook(std::function<void()> hook);
// How many DispatchMessage calls of the calling thread are running now.
int DispatchDepth();
// Called on the calling thread each time one of its DispatchMessage calls returns, with
// DispatchDepth() already lowered, and when PumpPending ends (the framework frees there what was
// freed later while the message ran). One hook per program; null removes it.
void SetDispatchEndHook(void (*hook)());
// Dispatches everything that is ready now (posted, input, paint, due timers) without waiting.
// Inside a loop that reads the keyboard and the mouse itself (see InputLoopScope) key and mouse
// messages stay queued for that loop.
void PumpPending();
// Sends what changed on the screen to the display now, as a wait about to block would (the
// `beforeWait` callbacks of the watched fds below), without reading the queue or dispatching
// anything: for code that holds the thread while it shows frames, such as an animation's steps.
void FlushDisplay();
// Held by a modal loop that takes the keyboard and mouse messages out of the queue itself (a menu,
// moving or sizing a window) while it runs, so that a pump run from inside it (a timer procedure,
// a test driver waiting for a tool) does not dispatch that input past the loop. Nests.
class InputLoopScope {
public:
    InputLoopScope();
    ~InputLoopScope();
    InputLoopScope(const InputLoopScope&) = delete;
    InputLoopScope& operator=(const InputLoopScope&) = delete;
};
// Gives a mouse press that a modal loop took out of the queue and does not use (the click that ends
// a menu mode with no menu open) back to the input, ahead of all that waits there: it is read again
// once the loop has let the capture go, for the window under the pointer.
void ReturnMousePress(const MSG& press);
// Extra file descriptors that every message wait of the calling thread watches (GetMessage,
// WaitMessage, the modal loops, MsgWaitForFileDescriptors). When `fd` becomes readable (or reports
// an error or hang-up) the wait calls `onReadable` on that thread and then looks at the queue again,
// so whatever the callback posted or injected is read at once. `beforeWait`, when given, runs each
// time a wait is about to block (a display connection flushes its output and handles events it has
// already read there); returning true means it did work and the wait looks at the queue again
// instead of blocking. Adding an fd that is already there replaces its callbacks. An fd that turns
// out to be closed (POLLNVAL) is dropped. Callbacks may add or remove fds.
void AddWaitFd(int fd, std::function<void()> onReadable);
void AddWaitFd(int fd, std::function<void()> onReadable, std::function<bool()> beforeWait);
// Stops watching `fd`; false when it was not watched.
bool RemoveWaitFd(int fd);
}  // namespace loop

// ---- Timers --------------------------------------------------------------------------------------
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC fn);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- Hooks ------------------------------------------------------------------------------------------
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
constexpr int WH_CBT = 5;
constexpr int HCBT_MOVESIZE = 0;
constexpr int HCBT_MINMAX = 1;
constexpr int HCBT_QS = 2;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CLICKSKIPPED = 6;
constexpr int HCBT_KEYSKIPPED = 7;
constexpr int HCBT_SYSCOMMAND = 8;
constexpr int HCBT_SETFOCUS = 9;
struct CBT_CREATEWND {
    CREATESTRUCT* lpcs = nullptr;
    HWND hwndInsertAfter = nullptr;
};
using CBT_CREATEWNDA = CBT_CREATEWND;
struct CBTACTIVATESTRUCT {
    BOOL fMouse = FALSE;
    HWND hWndActive = nullptr;
};
// Only WH_CBT hooks on the calling thread are supported (threadId 0 means the calling thread).
HHOOK SetWindowsHookEx(int idHook, HOOKPROC fn, HINSTANCE module, DWORD threadId);
inline HHOOK SetWindowsHookExA(int id, HOOKPROC fn, HINSTANCE m, DWORD t) {
    return SetWindowsHookEx(id, fn, m, t);
}
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- Painting ----------------------------------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_EXCLUDEUPDATE = 0x00000100;
constexpr DWORD DCX_INTERSECTUPDATE = 0x00000200;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
// The box GetClipBox gives for GetWindowDC(hwnd) (with `windowArea`) or GetDC(hwnd), in that DC's
// coordinates, found without making the DC: empty where the window shows nowhere. FALSE if there
// is no such window.
BOOL GetVisibleBox(HWND hwnd, BOOL windowArea, RECT* rc);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL LockWindowUpdate(HWND hwnd);
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// Layered windows
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;
BOOL UpdateLayeredWindow(HWND hwnd, HDC screenDc, POINT* dstPt, SIZE* size, HDC srcDc, POINT* srcPt,
                         COLORREF key, BLENDFUNCTION* blend, DWORD flags);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);

// A number that changes whenever something happens that may change how the window looks: an
// invalidation reaching its area (asked of it or of an ancestor, whatever the flags say about
// children), a move or a size of it or of an ancestor, a new window region or parent, a new text,
// style or enabled state. A picture of the window stays right while the number stays the same, as
// far as the windowing layer can tell (a program's own state is the program's to compare). No two
// windows, and no two changes, share a number; 0 for no window.
std::uint64_t WindowLookStamp(HWND hwnd);

// ---- Input ---------------------------------------------------------------------------------------------
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state256);
BOOL SetKeyboardState(const BYTE* state256);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
BOOL DragDetect(HWND hwnd, POINT pt);

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);

// Cursors: the IDC_ shapes are integer resources; the cursor handle records its shape.
inline LPCSTR MAKEINTRESOURCE(int id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id & 0xFFFF));
}
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const LPCSTR IDC_NO = MAKEINTRESOURCE(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCE(32649);
inline const LPCSTR IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline const LPCSTR IDC_HELP = MAKEINTRESOURCE(32651);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursorA(HINSTANCE i, LPCSTR n) {
    return LoadCursor(i, n);
}
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
// The IDC_ number of a cursor from LoadCursor (0 for others).
int CursorShape(HCURSOR cursor);

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pt);
UINT GetCaretBlinkTime();

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
BOOL MessageBeep(UINT type);
// The beeps made so far (oldest first); the record is emptied.
std::vector<UINT> TakeRecordedBeeps();

// The menu layer handles SC_KEYMENU and SC_MOUSEMENU (keyboard and mouse entry into the menu bar or
// the system menu) by installing this handler: (window, command, lParam of WM_SYSCOMMAND).
void SetSystemMenuHandler(std::function<void(HWND, WPARAM, LPARAM)> handler);
// The menu layer tells how tall a window's menu bar is at a given width of the bar (its items wrap
// onto more rows when they do not fit); without a handler the bar is one row of SM_CYMENU.
void SetMenuBarHeightHandler(std::function<int(HWND, int)> handler);
// The menu layer paints the items of a window's menu bar into a window DC (the default frame, and
// WM_PRINT with PRF_NONCLIENT, call it after filling the bar's line).
void SetMenuBarPaintHandler(std::function<void(HWND, HDC)> handler);

// ---- Scroll bars of windows --------------------------------------------------------------------------
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
constexpr LONG OBJID_HSCROLL = -6;
constexpr LONG OBJID_VSCROLL = -5;
constexpr LONG OBJID_CLIENT = -4;
constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001;
constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;
constexpr DWORD STATE_SYSTEM_OFFSCREEN = 0x00010000;
struct SCROLLBARINFO {
    DWORD cbSize = sizeof(SCROLLBARINFO);
    RECT rcScrollBar;
    int dxyLineButton = 0;
    int xyThumbTop = 0;
    int xyThumbBottom = 0;
    int reserved = 0;
    DWORD rgstate[6] = {};
};
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
BOOL GetScrollBarInfo(HWND hwnd, LONG object, SCROLLBARINFO* info);

// ---- Clipboard (text) -----------------------------------------------------------------------------
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The data handle is a text handle made by the clipboard from UTF-8 (see ClipboardText helpers).
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// Text handles: MakeClipboardText copies UTF-8 into a handle SetClipboardData accepts;
// ClipboardTextOf reads any text handle (valid until the clipboard changes).
HANDLE MakeClipboardText(const std::string& utf8);
const char* ClipboardTextOf(HANDLE data);
// The connection to the display's clipboard (set by the presenter): `publish` is told each new
// text; `fetch` supplies text when the program has none of its own.
struct ClipboardBridge {
    std::function<void(const std::string&)> publish;
    std::function<bool(std::string*)> fetch;
};
void SetClipboardBridge(ClipboardBridge bridge);

// ---- Monitors ------------------------------------------------------------------------------------------
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
};
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
inline BOOL GetMonitorInfoA(HMONITOR m, MONITORINFO* i) {
    return GetMonitorInfo(m, i);
}
using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, RECT* rect, LPARAM data);
// Calls `proc` for each monitor (primary first) that meets `clip` (screen coordinates; null: all),
// with the monitor rectangle clipped to it. With a DC, only monitors under the DC's window are
// given, in the DC's client coordinates. Stops when `proc` returns FALSE (and returns FALSE then).
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);

// The screens of the display (set by the presenter): each monitor's rectangle and work area in
// screen coordinates, the primary first. Monitor handles of an earlier list stop working. The
// system metrics follow (SM_CMONITORS, the virtual screen SM_XVIRTUALSCREEN..SM_CYVIRTUALSCREEN
// as the union of the monitors, SM_CXSCREEN/SM_CYSCREEN as the primary monitor) and the work
// area (SPI_GETWORKAREA) becomes the primary's. Empty monitor rectangles are ignored; an empty
// list returns to one monitor covering the whole screen. A work area outside its monitor is
// clipped to it (the monitor itself when nothing is left).
struct MonitorDesc {
    RECT monitor;
    RECT work;
};
void SetMonitors(const std::vector<MonitorDesc>& monitors);
std::vector<MonitorDesc> GetMonitors();

// The screen rectangle of a top-level window's button on the desktop's panel, as the display
// publishes it (an X11 panel sets _NET_WM_ICON_GEOMETRY on the window). FALSE with an empty
// rectangle when the display tells nothing; no other process is read.
BOOL GetTaskbarButtonRect(HWND hwnd, RECT* rect);

}  // namespace win
