// Sending skin commands to one window or control, and broadcasting messages down control trees.
//
// All sends are synchronous (SendMessage or the control's Perform) on the GUI thread. Nothing here
// raises: a window that does not know the command answers 0, which every sender reads as "not
// skinned", "not answered" or "no colour". Sending never creates a window handle.
#pragma once

#include <string>

#include "framework/graphics/colors.h"
#include "framework/vcl/messages.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TControl;
class TWinControl;
class TCustomForm;
}  // namespace fw

namespace skin {

// Set while a form, dialog or control animation prepares or runs: skinned controls then count as
// cached and paint only into print device contexts, and SetParentUpdated does nothing.
extern bool InAnimationProcess;

// ---- Single sends ------------------------------------------------------------------------------------

// SM_MORVANTCMD with wParam = Cmd << 16 and LParam to the window; the result (0 for a null or dead
// window).
win::LRESULT SendAMessage(win::HWND Handle, int Cmd, win::LPARAM LParam = 0);
// To a control: a windowed control gets it by handle, but 0 without sending while it is being
// destroyed or has no handle yet (none is created); a graphic control gets it through Perform.
win::LRESULT SendAMessage(fw::TControl* Control, int Cmd, win::LPARAM LParam = 0);
// The command with the low word of wParam = ord(Value) and lParam 0.
void SetBoolMsg(win::HWND Handle, int Cmd, bool Value);
// SendAMessage(Control, Cmd, 0); true when the low byte of the result is not 0.
bool GetBoolMsg(fw::TControl* Control, int Cmd);
// Sends with lParam 0; true when the result equals 1.
bool GetBoolMsg(win::HWND Handle, int Cmd);
// SKC_SETSECTION through Perform with a TmvSectionInfo whose SectionName is Section (nothing for
// a null control).
void TrySetSkinSection(fw::TControl* Control, const std::string& Section);
// Asks the control's parent form to take the control into its adapter (SKC_ADDTOADAPTER); nothing
// while the control is designed or loaded, or when it has no parent form.
void AddToAdapter(fw::TWinControl* Control);
// The background colour of a control as RGB: 0xFF00FF for null; an unskinned control gives its own
// Color; a skinned one its answer to SKC_GETCOLOR.
fw::TColor GetControlColor(fw::TControl* Control);
// The background colour of a window as RGB: 0xFF00FF for 0. A window that does not answer
// SKC_GETCOLOR gives the colour of its control when it is a framework control, else the button
// face (a window that does not know the command is never taken as black).
fw::TColor GetControlColor(win::HWND Handle);
// Tells the children that the control repainted its background (SKC_PARENTUPDATED).
void SetParentUpdated(fw::TWinControl* Control);
void SetParentUpdated(win::HWND Handle);

// A control that can be painted now: it exists, has a window handle when windowed, is not being
// read, created, loaded or destroyed, and has a parent.
bool ControlIsReady(fw::TControl* Control);

// ---- Broadcasts (the receivers' results are not collected) ------------------------------------------

// The control tree below Control, by child index, re-reading the child count after every child:
// a child being destroyed ends the walk; a graphic child or one without a handle gets the message
// through Perform; a windowed child that answers SKC_ISSKINNED gets it by handle and passes it on
// itself; any other windowed child is descended into unless CheckDevEx says to skip it.
void MorvantBroadCast(fw::TWinControl* Control, fw::TMessage& Message);
// The direct child windows of a window.
void MorvantBroadCast(win::HWND Handle, fw::TMessage& Message);
// The direct child windows of a window that have the WS_CHILD style.
void BroadCastMsg(win::HWND Handle, fw::TMessage& Message);
// Hands the message to the form's first skin provider that is not being destroyed.
void SendToProvider(fw::TCustomForm* Form, fw::TMessage& Message);

// AppBroadCastS and SendToHooked (the broadcasts to all forms and to the forms and windows skinned
// at run time) are declared in skin/core/skinned_forms.h.

}  // namespace skin
