// Window skinning by handle: the thread's window-creation hook, which skins popup menus, system
// dialogs and forms without a skin provider as they appear, and the list of windows it skins.
#pragma once

#include <string>

#include "platform/win/winuser.h"

namespace fw {
class TList;
class TCustomForm;
class TStringList;
}  // namespace fw

namespace skin {

class TmvProvider;

/// The CBT hook handle set by the default skin manager (0 when no hook is installed).
extern win::HHOOK HookCallback;

/// The thread CBT hook procedure: the next hook runs first and its result is returned.
win::LRESULT SkinHookCBT(int code, win::WPARAM wParam, win::LPARAM lParam);
/// The default skin manager's hook (the creation hook service's Install): false, doing nothing,
/// while a hook is set; otherwise makes mvSupportedList when there is none and sets the hook.
bool InstallCreationHook();
/// The manager's removal (RemoveCreationHook): ClearMnuArray, the hook removed when one is set,
/// FreeSupportedList.
void RemoveCreationHook();
/// Decides whether a new or activated top-level window is skinned and gives it a provider.
bool AddSupportedForm(win::HWND Wnd, const win::CREATESTRUCT* CreateStruct);
/// Form class names the hook leaves alone: "TApplication" and "TfcPopup", sorted (made on first use
/// when the library's start-up did not make it).
fw::TStringList* ThirdPartySkipForms();
/// Makes the list anew; frees it.
void MakeSkipForms();
/// Frees the list of form class names the hook leaves alone.
void FreeSkipForms();
/// Frees the dialog providers whose handler has let go of its window.
void CleanArray();
/// Frees the popup-menu handlers made by the hook.
void ClearMnuArray();
/// Frees every provider of mvSupportedList (see dials.h) and the list itself.
void FreeSupportedList();
/// The class name of the window Wnd.
std::string GetWndClassName(win::HWND Wnd);
/// The provider in mvSupportedList that skins Wnd, or null.
TmvProvider* FindFormInList(win::HWND Wnd);
/// The form of the running program whose window is Wnd, or null.
fw::TCustomForm* FindFormOnScreen(win::HWND Wnd);
/// The number of visible dialogs skinned by handle.
int VisibleDlgCount();
/// A window of class Name (lower case) anywhere below Wnd.
bool ControlExists(win::HWND Wnd, const std::string& Name);
/// Sends the message Msg to Wnd and to every window below it.
void BroadCastHwnd(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);

/// Frees the page-window list, the popup-menu handlers and the list of run-time providers.
void SBUtilsShutdown();

}  // namespace skin
