// The "ComboBoxEx32" window class: a frame around an owner-drawn "ComboBox" child whose items carry
// an image, a selected image, an overlay and an indent. The frame draws the items (WM_DRAWITEM of
// its child reaches the frame's procedure first, so subclassers can draw them instead), passes the
// combo box messages to the child and the child's notifications to its own parent.
#pragma once

#include "platform/controls/combobox.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/imagelist.h"

namespace win {

inline constexpr const char* WC_COMBOBOXEX = "ComboBoxEx32";

constexpr UINT CBEIF_TEXT = 0x00000001;
constexpr UINT CBEIF_IMAGE = 0x00000002;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x00000004;
constexpr UINT CBEIF_OVERLAY = 0x00000008;
constexpr UINT CBEIF_INDENT = 0x00000010;
constexpr UINT CBEIF_LPARAM = 0x00000020;
constexpr UINT CBEIF_DI_SETITEM = 0x10000000;

struct COMBOBOXEXITEM {
    UINT mask = 0;
    INT_PTR iItem = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int iOverlay = 0;
    int iIndent = 0;
    LPARAM lParam = 0;
};
using COMBOBOXEXITEMA = COMBOBOXEXITEM;

constexpr DWORD CBES_EX_NOEDITIMAGE = 0x00000001;
constexpr DWORD CBES_EX_NOEDITIMAGEINDENT = 0x00000002;
constexpr DWORD CBES_EX_PATHWORDBREAKPROC = 0x00000004;
constexpr DWORD CBES_EX_NOSIZELIMIT = 0x00000008;
constexpr DWORD CBES_EX_CASESENSITIVE = 0x00000010;

constexpr UINT CBEM_INSERTITEMA = WM_USER + 1;
constexpr UINT CBEM_INSERTITEM = CBEM_INSERTITEMA;
constexpr UINT CBEM_SETIMAGELIST = WM_USER + 2;
constexpr UINT CBEM_GETIMAGELIST = WM_USER + 3;
constexpr UINT CBEM_GETITEMA = WM_USER + 4;
constexpr UINT CBEM_GETITEM = CBEM_GETITEMA;
constexpr UINT CBEM_SETITEMA = WM_USER + 5;
constexpr UINT CBEM_SETITEM = CBEM_SETITEMA;
constexpr UINT CBEM_DELETEITEM = CB_DELETESTRING;
constexpr UINT CBEM_GETCOMBOCONTROL = WM_USER + 6;
constexpr UINT CBEM_GETEDITCONTROL = WM_USER + 7;
constexpr UINT CBEM_SETEXSTYLE = WM_USER + 8;
constexpr UINT CBEM_GETEXSTYLE = WM_USER + 9;
constexpr UINT CBEM_GETEXTENDEDSTYLE = WM_USER + 9;
constexpr UINT CBEM_HASEDITCHANGED = WM_USER + 10;
constexpr UINT CBEM_SETEXTENDEDSTYLE = WM_USER + 14;

constexpr UINT CBEN_FIRST = static_cast<UINT>(-800);
constexpr UINT CBEN_GETDISPINFOA = CBEN_FIRST - 0;
constexpr UINT CBEN_GETDISPINFO = CBEN_GETDISPINFOA;
constexpr UINT CBEN_INSERTITEM = CBEN_FIRST - 1;
constexpr UINT CBEN_DELETEITEM = CBEN_FIRST - 2;
constexpr UINT CBEN_BEGINEDIT = CBEN_FIRST - 4;
constexpr UINT CBEN_ENDEDITA = CBEN_FIRST - 5;
constexpr UINT CBEN_ENDEDIT = CBEN_ENDEDITA;

struct NMCOMBOBOXEX {
    NMHDR hdr;
    COMBOBOXEXITEM ceItem;
};

constexpr int CBENF_KILLFOCUS = 1;
constexpr int CBENF_RETURN = 2;
constexpr int CBENF_ESCAPE = 3;
constexpr int CBENF_DROPDOWN = 4;

struct NMCBEENDEDIT {
    NMHDR hdr;
    BOOL fChanged = FALSE;
    int iNewSelection = -1;
    char szText[260] = {};
    int iWhy = 0;
};

constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

void RegisterComboBoxExClass();

}  // namespace win
