// Sending skin commands to one window or control, and broadcasting messages down control trees.
//
// All sends are synchronous (SendMessage or the control's Perform) on the GUI thread. Nothing here
// raises: a window that does not know the command answers 0, which every sender reads as "not
// skinned", "not answered" or "no colour". Sending never creates a window handle.
#pragma once

#include <array>
#include <string>

#include "framework/graphics/colors.h"
#include "framework/vcl/messages.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
class TComponent;
class TControl;
class TWinControl;
class TCustomEdit;
class TCustomForm;
class TCustomFrame;
}  // namespace fw

namespace skin {

// ---- Single sends ------------------------------------------------------------------------------------

/// SM_MORVANTCMD with wParam = Cmd << 16 and LParam to the window; the result (0 for a null or dead
/// window).
win::LRESULT SendAMessage(win::HWND Handle, int Cmd, win::LPARAM LParam = 0);
/// To a control: a windowed control gets it by handle, but 0 without sending while it is being
/// destroyed or has no handle yet (none is created); a graphic control gets it through Perform.
win::LRESULT SendAMessage(fw::TControl* Control, int Cmd, win::LPARAM LParam = 0);
/// The command with the low word of wParam = ord(Value) and lParam 0.
void SetBoolMsg(win::HWND Handle, int Cmd, bool Value);
/// SendAMessage(Control, Cmd, 0); true when the low byte of the result is not 0.
bool GetBoolMsg(fw::TControl* Control, int Cmd);
/// Sends with lParam 0; true when the result equals 1.
bool GetBoolMsg(win::HWND Handle, int Cmd);
/// SKC_SETSECTION through Perform with a TmvSectionInfo whose SectionName is Section (nothing for
/// a null control).
void TrySetSkinSection(fw::TControl* Control, const std::string& Section);
/// Asks the control's parent form to take the control into its adapter (SKC_ADDTOADAPTER); nothing
/// while the control is designed or loaded, or when it has no parent form.
void AddToAdapter(fw::TWinControl* Control);
/// The background colour of a control as RGB: sFuchsia for null; an unskinned control gives its own
/// Color; a skinned one its answer to SKC_GETCOLOR.
fw::TColor GetControlColor(fw::TControl* Control);
/// The background colour of a window as RGB: sFuchsia for 0. A window that does not answer
/// SKC_GETCOLOR gives the colour of its control when it is a framework control, else the button
/// face (a window that does not know the command is never taken as black).
fw::TColor GetControlColor(win::HWND Handle);
/// Tells the children that the control repainted its background (SKC_PARENTUPDATED).
void SetParentUpdated(fw::TWinControl* Control);
/// The same for a window (by handle).
void SetParentUpdated(win::HWND Handle);

/// A control that can be painted now: it exists, has a window handle when windowed, is not being
/// read, created, loaded or destroyed, and has a parent.
bool ControlIsReady(fw::TControl* Control);
/// The same for a windowed control, known to be one without asking its class (every message of a
/// windowed library control asks it).
bool ControlIsReady(fw::TWinControl* Control);

// ---- Broadcasts (the receivers' results are not collected) ------------------------------------------

/// The control tree below Control, by child index, re-reading the child count after every child:
/// a child being destroyed ends the walk; a graphic child or one without a handle gets the message
/// through Perform; a windowed child that answers SKC_ISSKINNED gets it by handle and passes it on
/// itself; any other windowed child is descended into unless CheckDevEx says to skip it.
void MorvantBroadCast(fw::TWinControl* Control, fw::TMessage& Message);
/// The direct child windows of a window.
void MorvantBroadCast(win::HWND Handle, fw::TMessage& Message);
/// The direct child windows of a window that have the WS_CHILD style.
void BroadCastMsg(win::HWND Handle, fw::TMessage& Message);
/// Hands the message to the form's first skin provider that is not being destroyed.
void SendToProvider(fw::TCustomForm* Form, fw::TMessage& Message);

// AppBroadCastS and SendToHooked (the broadcasts to all forms and to the forms and windows skinned
// at run time) are declared in skin/core/skinned_forms.h.

// ---- Control utilities -------------------------------------------------------------------------------

/// Text flags by alignment (left, right, centre): DT_LEFT, DT_RIGHT, DT_CENTER.
extern const std::array<unsigned, 3> AlignToInt;
/// The visual-styles library and its SetWindowTheme entry (null when missing), looked up at start-up.
/// Null when missing.
extern win::HMODULE uxthemeLib;
/// The type of the SetWindowTheme entry.
using TSetWindowTheme = long (*)(win::HWND, const wchar_t*, const wchar_t*);
/// The visual-styles library's SetWindowTheme (null when missing).
extern TSetWindowTheme Mv_SetWindowTheme;
/// Looks the visual-styles library up (unit start-up).
void VclUtilsStartup();
/// Frees the visual-styles library (unit shutdown).
void VclUtilsShutdown();

/// The first form (frame) up the owner chain, starting with the component itself; null when none.
fw::TCustomForm* GetOwnerForm(fw::TComponent* Component);
/// The first frame up the owner chain, starting with the component itself; null when none.
fw::TCustomFrame* GetOwnerFrame(fw::TComponent* Component);
/// The top-most ancestor window (the window itself when it has no parent).
win::HWND GetParentFormHandle(win::HWND Handle);
/// The first component owned by Owner whose name equals Name, case-insensitively. "Frame.Name"
/// looks for Name among the components of the frame Frame; null when the first part is not a
/// frame or either part is empty.
fw::TComponent* GetControlByName(fw::TWinControl* Owner, const std::string& Name);
/// With Direct: the control reads left to right; without: right-to-left reading applies.
bool LeftToRight(fw::TControl* Control, bool Direct = true);
/// The whole text of the edit is selected.
bool AllEditSelected(fw::TCustomEdit* Edit);
/// False when a child edit or combo box of the panel has an empty text.
bool CheckPanelFilled(fw::TWinControl* Panel);
/// The client rectangle of a window in window coordinates.
void MVClientRect(win::HWND Handle, win::RECT& R);
/// The cursor position on the screen.
void mvMousePos(win::POINT& P);
/// Text flags for a control's text with the alignment: the alignment's flag, DT_EXPANDTABS and
/// DT_VCENTER, mirrored for a right-to-left control.
unsigned GetStringFlags(fw::TControl* Control, int Alignment);
/// The sum of the heights (alTop, alBottom) or widths (alLeft, alRight) of the visible children
/// with that alignment; graphic children count only with CountGraphic; 0 for other alignments.
int GetAlignShift(fw::TWinControl* Control, int Align, bool CountGraphic = false);
/// The extent of the children: Direction 0 horizontal, 1 vertical; 0 without children.
int GetCtrlRange(fw::TWinControl* Control, int Direction);
/// Focuses the first enabled tab stop in the tab order.
void SetPanelFocus(fw::TWinControl* Control);
/// Enables or disables every child that is not a panel.
void SetControlsEnabled(fw::TWinControl* Control, bool Value);
/// Invalidates every ready windowed child (Flag is not used).
void RepaintsControls(fw::TWinControl* Control, bool Flag);
/// Repaints every ready graphic child.
void RepaintsGraphicControls(fw::TWinControl* Control);

// ---- Control painting -------------------------------------------------------------------------------

/// Paints the graphic children of Owner into DC over Owner's background (Offset: Owner's client
/// origin in DC). Each child paints into an off-screen image pre-filled with what lies behind it;
/// only children that painted something other than the transparent key at their top-left pixel are
/// copied. A child that throws or changes the child list does not stop the others. Refresh and Wnd
/// are not used.
void PaintControls(win::HDC DC, fw::TWinControl* Owner, bool Refresh, const win::POINT& Offset, win::HWND Wnd,
                   bool VisibleOnly);
/// Renders Control and all its child windows into Target (Left, Top: the control's place in Target
/// when it is hidden and only its background is drawn). Provider: the skin provider of a form being
/// rendered, or null.
void SkinPaintTo(fw::TBitmap* Target, fw::TControl* Control, int Left = 0, int Top = 0,
                 fw::TComponent* Provider = nullptr);

}  // namespace skin
