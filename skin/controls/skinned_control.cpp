/*
 * Sorts messages for skinned controls and guards the window state they change. The predicates only
 * classify a message, while AnswerPlainSkinCommand may also act on it, and a false answer leaves
 * the message to the caller. The redraw guard and the pending region each hold a Windows handle
 * between calls, the region until a window accepts it or it is deleted.
 */
#include "skin/controls/skinned_control.h"

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"

namespace skin {

int SkinCommandOfMessage(const fw::TMessage& Message) {
    return Message.Msg == SM_MORVANTCMD ? SkinCommandOf(Message.WParam) : 0;
}

bool IsOwnSkinChange(const fw::TMessage& Message, const TsCommonData* SkinData) {
    const int cmd = SkinCommandOfMessage(Message);
    // Other commands are refused before LParam is compared, since only for these three is it read
    // as the sending manager.
    if (cmd != SKC_NEWSKIN && cmd != SKC_REMOVESKIN && cmd != SKC_REFRESH) return false;
    return SkinData != nullptr && Message.LParam == reinterpret_cast<win::LPARAM>(SkinData->GetSkinManager());
}

bool AnswerPlainSkinCommand(fw::TMessage& Message, TsCommonData* SkinData) {
    if (SkinCommandOfMessage(Message) == SKC_NEWSKIN) {
        // A new skin from another manager stays unanswered, so the caller can pass it on.
        if (!IsOwnSkinChange(Message, SkinData)) return false;
        CommonWndProc(Message, SkinData);
        return true;
    }
    return AnswerSkinQuery(Message);
}

bool SkinTakesNoPart(const fw::TMessage& Message) {
    switch (Message.Msg) {
        case win::WM_NCHITTEST:
        case win::WM_SETCURSOR:
        case win::WM_MOUSEMOVE:
        case win::WM_MOUSELEAVE:
            return true;
        default:
            break;
    }
    if (Message.Msg != SM_MORVANTCMD) return false;
    const int command = SkinCommandOf(Message.WParam);
    return command == SKC_MOUSEENTER || command == SKC_MOUSELEAVE;
}

bool WholePaintPending(fw::TWinControl* Control) {
    if (Control == nullptr || !Control->HandleAllocated()) return false;
    win::HRGN update = win::CreateRectRgn(0, 0, 0, 0);
    const int kind = win::GetUpdateRgn(Control->Handle(), update, win::FALSE);
    win::RECT box{};
    win::GetRgnBox(update, &box);
    win::DeleteObject(update);
    const win::RECT client = Control->ClientRect();
    // The box alone is not enough: an L-shaped region in a 100x20 client can also have the box
    // 0,0,100,20, but it is a COMPLEXREGION.
    return kind == win::SIMPLEREGION && box.left <= client.left && box.top <= client.top &&
           box.right >= client.right && box.bottom >= client.bottom;
}

TRedrawSuspended::TRedrawSuspended(fw::TWinControl* Control)
    : handle_(Control != nullptr && Control->HandleAllocated() ? Control->Handle() : nullptr) {
    if (handle_ != nullptr) win::SendMessage(handle_, win::WM_SETREDRAW, win::FALSE, 0);
}

TRedrawSuspended::~TRedrawSuspended() {
    // The window may have been destroyed during the guard's lifetime.
    if (handle_ != nullptr && win::IsWindow(handle_))
        win::SendMessage(handle_, win::WM_SETREDRAW, win::TRUE, 0);
}

void TPendingRegion::Drop() {
    if (region_ != nullptr) win::DeleteObject(region_);
    region_ = nullptr;
    first_ = false;
}

void TPendingRegion::Replace(int Width, int Height) {
    if (region_ != nullptr) win::DeleteObject(region_);
    region_ = win::CreateRectRgn(0, 0, Width, Height);
}

void TPendingRegion::Take(win::HRGN Region) {
    // Taking the region already held must not delete it.
    if (region_ != nullptr && region_ != Region) win::DeleteObject(region_);
    region_ = Region;
}

void TPendingRegion::Apply(win::HWND Handle, bool Redraw) {
    if (region_ == nullptr) return;
    win::HRGN r = region_;
    // Cleared before the call, because SetWindowRgn sends messages to the window and their
    // handlers must not find this region still pending.
    region_ = nullptr;
    first_ = false;
    // Windows owns the region only after success; on 0 it is still ours to delete.
    if (win::SetWindowRgn(Handle, r, Redraw ? win::TRUE : win::FALSE) == 0) win::DeleteObject(r);
}

}  // namespace skin
