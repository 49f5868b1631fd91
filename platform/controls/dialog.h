// The dialog window class ("#32770"), modal dialog loops and the message box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/ctltypes.h"
#include "platform/win/winuser.h"

namespace win {

inline constexpr const char* kDialogClass = "#32770";

// Dialog styles (the low word of a "#32770" window's style). DS_MODALFRAME: the frame of a modal
// dialog, which message boxes carry too.
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_MODALFRAME = 0x00000080;

// Message box types (MB_OK and the icon values of MessageBeep are in winuser.h).
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_HELP = 0x00004000;  // adds a Help button (IDHELP) that does not close the box

// Help asked for in a window (WM_HELP, lParam = HELPINFO*, and the message box's help callback).
constexpr UINT WM_HELP = 0x0053;
constexpr int HELPINFO_WINDOW = 1;
struct HELPINFO {
    UINT cbSize = sizeof(HELPINFO);
    int iContextType = HELPINFO_WINDOW;
    int iCtrlId = 0;
    HANDLE hItemHandle = nullptr;
    DWORD_PTR dwContextId = 0;
    POINT MousePos{};
};
using MSGBOXCALLBACK = void (*)(HELPINFO* info);

// The parameter record of MessageBoxIndirect. cbSize must be sizeof(MSGBOXPARAMS).
struct MSGBOXPARAMS {
    UINT cbSize = 0;
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCSTR lpszText = nullptr;
    LPCSTR lpszCaption = nullptr;
    DWORD dwStyle = 0;
    LPCSTR lpszIcon = nullptr;
    DWORD_PTR dwContextHelpId = 0;
    MSGBOXCALLBACK lpfnMsgBoxCallback = nullptr;
    DWORD dwLanguageId = 0;
};
using MSGBOXPARAMSA = MSGBOXPARAMS;

// Dialog messages: the default push button's id (DM_GETDEFID answers MAKELONG(id, DC_HASDEFID)).
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Registers the dialog class (done on first use by everything below).
void EnsureDialogClass();

// Shows a modal message box: a dialog window holding an icon ("Static", SS_ICON, id 0x14), the
// text ("Static", id 0xFFFF) and one "Button" per answer with the answer's id. Enter presses the
// default button, Esc and closing the box answer IDCANCEL (IDOK for a box with only OK; a Yes/No
// box cannot be cancelled). While it is open the other top-level windows of the program are
// disabled; timers and painting of every window go on. Returns the id of the button pressed.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
inline int MessageBoxA(HWND o, LPCSTR t, LPCSTR c, UINT type) {
    return MessageBox(o, t, c, type);
}
// MessageBox from a parameter record. With MB_HELP the box has a Help button after the others
// (also F1): pressing it leaves the box open and calls lpfnMsgBoxCallback with a HELPINFO whose
// dwContextId is dwContextHelpId, or, without a callback, sends WM_HELP with it to the owner.
// 0 (no box) for a null record or a wrong cbSize.
int MessageBoxIndirect(const MSGBOXPARAMS* params);
inline int MessageBoxIndirectA(const MSGBOXPARAMSA* params) {
    return MessageBoxIndirect(params);
}

// Facts of an open message box, for tests and the skinning layer.
std::string MessageBoxText(HWND box);
std::vector<int> MessageBoxButtons(HWND box);
UINT MessageBoxType(HWND box);
bool IsMessageBox(HWND box);

// The keyboard of a dialog: for a key or character typed in `dialog` or one of its children,
// Tab and Shift+Tab (and the arrows) move the focus among the children with WS_TABSTOP, Enter
// presses the focused push button or else the default one (DM_GETDEFID, IDOK without one), Esc
// sends IDCANCEL, and a character presses the button whose "&" mnemonic it is. A control that asks
// for the key through WM_GETDLGCODE keeps it. TRUE when the message was used up; the caller
// dispatches the others as usual.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
inline BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    return IsDialogMessage(dialog, msg);
}
// The next (or previous) visible, enabled child with WS_TABSTOP after `control`, going round, in
// the order the children were made (the bottom of the z-order first).
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// Modal dialogs: RunModalDialog disables the other enabled top-level windows of the program,
// shows and activates `dialog` and runs a message loop until EndDialog is called for it, the
// dialog is destroyed (result IDCANCEL) or WM_QUIT arrives (it is posted again). The windows are
// enabled again and the previously active window reactivated before it returns.
INT_PTR RunModalDialog(HWND dialog);
BOOL EndDialog(HWND dialog, INT_PTR result);
// True while `dialog` runs its modal loop and EndDialog was not yet called.
bool IsDialogRunning(HWND dialog);

// Called with each modal dialog (message boxes and every RunModalDialog) once it is shown and
// before its loop waits for input; tests answer dialogs through it (EndDialog, WM_COMMAND with a
// button id, or injected keys). One hook; an empty function removes it. Returns the old hook.
using DialogHook = std::function<void(HWND dialog)>;
DialogHook SetDialogHook(DialogHook hook);
// Runs the dialog hook for a modal window whose loop is run by someone else (a modal form).
void NotifyDialogHook(HWND dialog);

}  // namespace win
