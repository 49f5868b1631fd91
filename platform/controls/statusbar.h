// The "msctls_statusbar32" window class: a bar of parts (each right edge given with SB_SETPARTS,
// -1 reaching to the end) with sunken frames, texts split by tabs into left, centred and right
// pieces, owner-drawn parts (WM_DRAWITEM), a simple mode with one text, and a size grip that acts
// as the parent's bottom-right sizing corner. Unless told otherwise it keeps itself along the
// bottom (or top) of its parent at the height of its font.
#pragma once

#include "platform/controls/commctrl.h"

namespace win {

inline constexpr const char* STATUSCLASSNAME = "msctls_statusbar32";

// Styles shared by the bars (status bar, tool bar).
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NOMOVEY = 0x0002;
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_ADJUSTABLE = 0x0020;
constexpr DWORD CCS_NODIVIDER = 0x0040;
constexpr DWORD CCS_VERT = 0x0080;

constexpr UINT CCM_FIRST = 0x2000;
constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1;

constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr DWORD SBARS_TOOLTIPS = 0x0800;

constexpr UINT SB_SETTEXTA = WM_USER + 1;
constexpr UINT SB_SETTEXT = SB_SETTEXTA;
constexpr UINT SB_GETTEXTA = WM_USER + 2;
constexpr UINT SB_GETTEXT = SB_GETTEXTA;
constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
constexpr UINT SB_GETTEXTLENGTH = SB_GETTEXTLENGTHA;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETBORDERS = WM_USER + 7;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SETICON = WM_USER + 15;
constexpr UINT SB_SETBKCOLOR = CCM_SETBKCOLOR;

// Drawing types in the high word of SB_SETTEXT's wParam.
constexpr UINT SBT_OWNERDRAW = 0x1000;
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr UINT SBT_RTLREADING = 0x0400;
constexpr UINT SBT_NOTABPARSING = 0x0800;
constexpr int SB_SIMPLEID = 0x00FF;

constexpr UINT SBN_FIRST = static_cast<UINT>(-880);
constexpr UINT SBN_SIMPLEMODECHANGE = SBN_FIRST - 0;

struct NMMOUSE {
    NMHDR hdr;
    DWORD_PTR dwItemSpec = 0;
    DWORD_PTR dwItemData = 0;
    POINT pt;
    LPARAM dwHitInfo = 0;
};

void RegisterStatusBarClass();

HWND CreateStatusWindow(LONG style, LPCSTR text, HWND parent, UINT id);

}  // namespace win
