/*
 * Carries skin commands, packed into SM_MORVANTCMD messages, to controls and windows, and answers
 * questions about colour and readiness. A windowed control is normally reached by SendMessage on
 * its handle, a graphic one by Perform, since it has no window. The yes-or-no answer to
 * SKC_ISSKINNED steers other routines: it decides who supplies a colour, and whether a tree
 * broadcast hands a control the message or walks its children itself. Broadcasts exist in two
 * forms, one following the control tree and one following window handles.
 */
#include "skin/core/vcl_utils.h"

#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_host.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/third_party.h"

namespace skin {

namespace {

bool IsWindowed(fw::TControl* control) {
    return control->Is<fw::TWinControl>();
}

bool BeingDestroyed(const fw::TComponent* c) {
    return c->HasState(fw::csDestroying);
}

// Walks the children of `control`; false when a child being destroyed ended the whole walk.
bool BroadcastTree(fw::TWinControl* control, fw::TMessage& message) {
    // The count is read again at each step, as a handler may add or remove children.
    for (int i = 0; i < control->ControlCount(); ++i) {
        fw::TControl* child = control->Controls(i);
        // The false travels up through every level of the recursion, so later siblings of the
        // ancestors miss the message too.
        if (BeingDestroyed(child)) return false;
        // Without a handle SendMessage has no target, so Perform delivers the message directly.
        // The children of such a control are not visited.
        if (!IsWindowed(child) || !static_cast<fw::TWinControl*>(child)->HandleAllocated()) {
            child->Perform(message.Msg, message.WParam, message.LParam);
            continue;
        }
        auto* win = static_cast<fw::TWinControl*>(child);
        if (GetBoolMsg(win, SKC_ISSKINNED)) {
            // A skinned control passes the message on to its own children.
            win::SendMessage(win->Handle(), message.Msg, message.WParam, message.LParam);
            continue;
        }
        // The hook may be unset, hence the test before the call. A control it accepts is skipped
        // together with its whole subtree.
        if (CheckDevEx && CheckDevEx(win)) continue;
        // An unskinned container does not get the message itself; only its descendants are tried.
        if (!BroadcastTree(win, message)) return false;
    }
    return true;
}

struct DirectChildSend {
    win::HWND parent;
    fw::TMessage* message;
};

// EnumChildWindows visits descendants at every depth, so comparing the parent is what limits
// delivery to direct children.
win::BOOL SendToDirectChild(win::HWND child, win::LPARAM data) {
    auto* d = reinterpret_cast<DirectChildSend*>(data);
    if (win::GetParent(child) == d->parent)
        win::SendMessage(child, d->message->Msg, d->message->WParam, d->message->LParam);
    return 1;  // the enumeration always continues
}

bool HasChildStyle(win::HWND wnd) {
    return (static_cast<win::DWORD>(win::GetWindowLong(wnd, win::GWL_STYLE)) & win::WS_CHILD) != 0;
}

}  // namespace

win::LRESULT SendAMessage(win::HWND Handle, int Cmd, win::LPARAM LParam) {
    if (Handle == nullptr) return 0;
    return win::SendMessage(Handle, SM_MORVANTCMD, MakeSkinCommand(Cmd), LParam);
}

// A windowed control that is being destroyed or has no handle yields 0, the same as an answer of
// 0, so callers cannot tell the two apart.
win::LRESULT SendAMessage(fw::TControl* Control, int Cmd, win::LPARAM LParam) {
    if (Control == nullptr) return 0;
    if (IsWindowed(Control)) {
        auto* win = static_cast<fw::TWinControl*>(Control);
        if (BeingDestroyed(win) || !win->HandleAllocated()) return 0;
        return win::SendMessage(win->Handle(), SM_MORVANTCMD, MakeSkinCommand(Cmd), LParam);
    }
    return Control->Perform(SM_MORVANTCMD, MakeSkinCommand(Cmd), LParam);
}

void SetBoolMsg(win::HWND Handle, int Cmd, bool Value) {
    if (Handle == nullptr) return;
    win::SendMessage(Handle, SM_MORVANTCMD, MakeSkinCommand(Cmd, Value ? 1 : 0), 0);
}

// Only the low byte of the answer counts: 0x100 reads as false, 2 as true.
bool GetBoolMsg(fw::TControl* Control, int Cmd) {
    return (SendAMessage(Control, Cmd, 0) & 0xFF) != 0;
}

// Stricter than the overload for controls: the answer must be exactly 1, so 2 reads as false here.
bool GetBoolMsg(win::HWND Handle, int Cmd) {
    return SendAMessage(Handle, Cmd, 0) == 1;
}

void TrySetSkinSection(fw::TControl* Control, const std::string& Section) {
    if (Control == nullptr) return;
    // The record lives on this stack frame and is passed by address, so a receiver must copy what
    // it wants to keep before Perform returns.
    TmvSectionInfo info;
    info.SectionName = Section;
    Control->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SETSECTION), reinterpret_cast<win::LPARAM>(&info));
}

void AddToAdapter(fw::TWinControl* Control) {
    if (Control == nullptr) return;
    if (Control->HasState(fw::csDesigning) || Control->HasState(fw::csLoading)) return;
    fw::TCustomForm* form = Control->GetParentForm();
    // A form is not announced to itself, and the form's window must already exist to receive the
    // command.
    if (form == nullptr || form == Control || !form->HandleAllocated()) return;
    SendAMessage(form->Handle(), SKC_ADDTOADAPTER, reinterpret_cast<win::LPARAM>(Control));
}

fw::TColor GetControlColor(fw::TControl* Control) {
    if (Control == nullptr) return static_cast<fw::TColor>(sFuchsia);
    // An unskinned control is not asked by message; its own Color is used, with system colours
    // resolved to RGB.
    if (!GetBoolMsg(Control, SKC_ISSKINNED)) return fw::ColorToRGB(Control->Color());
    return fw::ColorToRGB(static_cast<fw::TColor>(
        Control->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_GETCOLOR), static_cast<win::LPARAM>(sFuchsia))));
}

fw::TColor GetControlColor(win::HWND Handle) {
    if (Handle == nullptr) return static_cast<fw::TColor>(sFuchsia);
    if (!GetBoolMsg(Handle, SKC_ISSKINNED)) {
        // Not skinned: its own colour, never the 0 of a window that does not know the command.
        if (fw::TWinControl* control = fw::TWinControl::FindControl(Handle))
            return fw::ColorToRGB(control->Color());
        return fw::ColorToRGB(fw::clBtnFace);
    }
    return fw::ColorToRGB(static_cast<fw::TColor>(SendAMessage(Handle, SKC_GETCOLOR, sFuchsia)));
}

void SetParentUpdated(fw::TWinControl* Control) {
    if (Control == nullptr || CoreState().InAnimationProcess) return;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        fw::TControl* child = Control->Controls(i);
        // Graphic controls are dropped here, so the else branch below serves only windowless
        // controls of other classes.
        if (BeingDestroyed(child) || child->Is<fw::TGraphicControl>()) continue;
        if (IsWindowed(child)) {
            auto* win = static_cast<fw::TWinControl*>(child);
            if (win->HandleAllocated() && win->Showing()) SendAMessage(win->Handle(), SKC_PARENTUPDATED, 0);
        } else {
            SendAMessage(child, SKC_PARENTUPDATED, 0);
        }
    }
}

void SetParentUpdated(win::HWND Handle) {
    if (Handle == nullptr) return;
    for (win::HWND child = win::GetTopWindow(Handle); child != nullptr;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        if (HasChildStyle(child)) SendAMessage(child, SKC_PARENTUPDATED, 0);
    }
}

namespace {

// The checks after the handle's: not being read, created, loaded or destroyed, and with a parent.
bool ReadyOtherwise(fw::TControl* Control) {
    if ((Control->ControlState() & (fw::csReadingState | fw::csCreating)) != 0) return false;
    if (Control->HasState(fw::csLoading) || BeingDestroyed(Control)) return false;
    // A form without a Parent therefore never counts as ready, even while it is on screen.
    return Control->Parent() != nullptr;
}

}  // namespace

bool ControlIsReady(fw::TControl* Control) {
    if (Control == nullptr) return false;
    // The handle is demanded of windowed controls only; a graphic control goes straight to the
    // remaining checks.
    if (IsWindowed(Control) && !static_cast<fw::TWinControl*>(Control)->HandleAllocated()) return false;
    return ReadyOtherwise(Control);
}

bool ControlIsReady(fw::TWinControl* Control) {
    if (Control == nullptr || !Control->HandleAllocated()) return false;
    return ReadyOtherwise(Control);
}

void MorvantBroadCast(fw::TWinControl* Control, fw::TMessage& Message) {
    if (Control == nullptr) return;
    // Control itself is not sent the message, and whether the walk ended early is not reported.
    BroadcastTree(Control, Message);
}

void MorvantBroadCast(win::HWND Handle, fw::TMessage& Message) {
    if (Handle == nullptr) return;
    // A local is enough here, because EnumChildWindows returns only after the last callback has
    // run.
    DirectChildSend data{Handle, &Message};
    win::EnumChildWindows(Handle, &SendToDirectChild, reinterpret_cast<win::LPARAM>(&data));
}

void BroadCastMsg(win::HWND Handle, fw::TMessage& Message) {
    if (Handle == nullptr) return;
    // Goes through the siblings from the top of the Z-order down. The next one is looked up from
    // the current child after the send, so that window has to outlive its handler.
    for (win::HWND child = win::GetTopWindow(Handle); child != nullptr;
         child = win::GetWindow(child, win::GW_HWNDNEXT)) {
        if (HasChildStyle(child)) win::SendMessage(child, Message.Msg, Message.WParam, Message.LParam);
    }
}

void SendToProvider(fw::TCustomForm* Form, fw::TMessage& Message) {
    if (Form == nullptr) return;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        fw::TComponent* c = Form->Components(i);
        auto* host = dynamic_cast<TsSkinHost*>(c);
        if (host == nullptr || !host->IsFormProvider() || BeingDestroyed(c)) continue;
        // The first live form provider among the form's components takes the message and ends the
        // search. It receives the caller's own record, so changes it makes there are seen by the
        // caller.
        host->DsgnWndProc(Message);
        return;
    }
}

}  // namespace skin
