/*
 * Walks the shared list of skin providers and sends one message synchronously to the visible
 * dialogs found there, ignoring their answers.
 */
#include "skin/windows/dialog_broadcast.h"

#include "framework/vcl/messages.h"
#include "platform/win/winuser.h"
#include "skin/windows/dialog_wnd.h"
#include "skin/windows/dials.h"

namespace skin {

void SendToSkinnedDialogs(fw::TMessage& Message) {
    if (mvSupportedList == nullptr) return;
    // Count is read again on each pass, so the index stays in range if a receiver shortens the
    // list.
    for (int i = 0; i < mvSupportedList->Count(); ++i) {
        auto* provider = static_cast<TmvProvider*>(mvSupportedList->Items(i));
        if (provider == nullptr || provider->DlgWnd == nullptr) continue;
        win::HWND wnd = provider->DlgWnd->WndHandle;
        if (wnd != nullptr && win::IsWindowVisible(wnd))
            win::SendMessage(wnd, Message.Msg, Message.WParam, Message.LParam);
    }
}

}  // namespace skin
