// Window skinning by handle: the thread's window-creation hook and the list of windows it skins.
#pragma once

#include "platform/win/winuser.h"

namespace fw {
class TList;
}

namespace skin {

// The CBT hook handle set by the default skin manager (0 when no hook is installed).
extern win::HHOOK HookCallback;
// Handlers of the windows skinned by handle (null while no hook is installed); owns its objects.
extern fw::TList* mvSupportedList;

// The thread CBT hook procedure: passes every notification on to the next hook.
win::LRESULT SkinHookCBT(int code, win::WPARAM wParam, win::LPARAM lParam);
// Frees the popup-menu handlers made by the hook.
void ClearMnuArray();
// Frees every object of mvSupportedList and the list itself.
void FreeSupportedList();

}  // namespace skin
