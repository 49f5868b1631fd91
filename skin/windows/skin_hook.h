// Window skinning by handle: the thread's window-creation hook and the list of windows it skins.
#pragma once

#include "platform/win/winuser.h"

namespace fw {
class TList;
}

namespace skin {

// The CBT hook handle set by the default skin manager (0 when no hook is installed).
extern win::HHOOK HookCallback;

// The thread CBT hook procedure: passes every notification on to the next hook.
win::LRESULT SkinHookCBT(int code, win::WPARAM wParam, win::LPARAM lParam);
// Frees the popup-menu handlers made by the hook.
void ClearMnuArray();
// Frees every provider of mvSupportedList (see dials.h) and the list itself.
void FreeSupportedList();

}  // namespace skin
