/// @file
/// The framework's component messages (CM_*), reflected notifications (CN_*) and the message
/// record that travels through a control's message path.
#pragma once

#include "platform/win/winuser.h"

namespace fw {

/// A message as the framework dispatches it. Result is what the window procedure returns.
struct TMessage {
    /// The message number (WM_*, CM_*, CN_* or a program's own).
    win::UINT Msg = 0;
    /// The first parameter.
    win::WPARAM WParam = 0;
    /// The second parameter.
    win::LPARAM LParam = 0;
    /// The answer of the handler, returned by the window procedure or Perform.
    win::LRESULT Result = 0;

    /// The low word of WParam.
    win::WORD WParamLo() const { return win::LOWORD(static_cast<win::DWORD>(WParam)); }
    /// The high word of WParam.
    win::WORD WParamHi() const { return win::HIWORD(static_cast<win::DWORD>(WParam)); }
    /// The low word of LParam.
    win::WORD LParamLo() const { return win::LOWORD(static_cast<win::DWORD>(LParam)); }
    /// The high word of LParam.
    win::WORD LParamHi() const { return win::HIWORD(static_cast<win::DWORD>(LParam)); }
    /// The signed x coordinate packed in LParam (mouse messages).
    int XPos() const { return win::GET_X_LPARAM(LParam); }
    /// The signed y coordinate packed in LParam (mouse messages).
    int YPos() const { return win::GET_Y_LPARAM(LParam); }
};

/// The first component message number; CM_* messages are the framework's own notifications between controls.
constexpr win::UINT CM_BASE = 0xB000;
/// The application became active.
constexpr win::UINT CM_ACTIVATE = CM_BASE + 0;
/// The application stopped being active.
constexpr win::UINT CM_DEACTIVATE = CM_BASE + 1;
/// A control of the form got the focus.
constexpr win::UINT CM_GOTFOCUS = CM_BASE + 2;
/// A control of the form lost the focus.
constexpr win::UINT CM_LOSTFOCUS = CM_BASE + 3;
/// Cancels a mode the control is in (a drag, a pressed button) because another window takes over.
constexpr win::UINT CM_CANCELMODE = CM_BASE + 4;
/// A dialog key (Enter, Escape, Tab, arrows) offered to the form and its controls before the focused control;
/// a non-zero result takes it.
constexpr win::UINT CM_DIALOGKEY = CM_BASE + 5;
/// A character offered as an accelerator (an '&' letter) to the controls; a non-zero result takes it.
constexpr win::UINT CM_DIALOGCHAR = CM_BASE + 6;
/// Sent to a form when the focus moved to another of its controls (LParam: the control).
constexpr win::UINT CM_FOCUSCHANGED = CM_BASE + 7;
/// The parent's font changed; a control with ParentFont takes it.
constexpr win::UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
/// The parent's colour changed; a control with ParentColor takes it.
constexpr win::UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
/// Asks whether a point (LParam, client coordinates) hits the control; non-zero means yes.
constexpr win::UINT CM_HITTEST = CM_BASE + 10;
/// Visible changed.
constexpr win::UINT CM_VISIBLECHANGED = CM_BASE + 11;
/// Enabled changed.
constexpr win::UINT CM_ENABLEDCHANGED = CM_BASE + 12;
/// Color changed.
constexpr win::UINT CM_COLORCHANGED = CM_BASE + 13;
/// Font changed.
constexpr win::UINT CM_FONTCHANGED = CM_BASE + 14;
/// Cursor changed.
constexpr win::UINT CM_CURSORCHANGED = CM_BASE + 15;
/// Ctl3D changed.
constexpr win::UINT CM_CTL3DCHANGED = CM_BASE + 16;
/// The parent's Ctl3D changed.
constexpr win::UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
/// The text (caption) changed.
constexpr win::UINT CM_TEXTCHANGED = CM_BASE + 18;
/// The mouse entered the control.
constexpr win::UINT CM_MOUSEENTER = CM_BASE + 19;
/// The mouse left the control.
constexpr win::UINT CM_MOUSELEAVE = CM_BASE + 20;
/// A form's menu changed.
constexpr win::UINT CM_MENUCHANGED = CM_BASE + 21;
/// A key offered to the application's shortcuts before the focused control.
constexpr win::UINT CM_APPKEYDOWN = CM_BASE + 22;
/// A system command key (Alt+letter) offered to the application.
constexpr win::UINT CM_APPSYSCOMMAND = CM_BASE + 23;
/// A button of a group was pressed; the others of the group release.
constexpr win::UINT CM_BUTTONPRESSED = CM_BASE + 24;
/// The control's showing state changed.
constexpr win::UINT CM_SHOWINGCHANGED = CM_BASE + 25;
/// The control is getting the focus within its form (before OnEnter).
constexpr win::UINT CM_ENTER = CM_BASE + 26;
/// The control is losing the focus within its form (before OnExit).
constexpr win::UINT CM_EXIT = CM_BASE + 27;
/// Asks whether a design-time click hits an interactive part of the control.
constexpr win::UINT CM_DESIGNHITTEST = CM_BASE + 28;
/// The icon changed.
constexpr win::UINT CM_ICONCHANGED = CM_BASE + 29;
/// Asks whether the control takes a key that would otherwise be a dialog key; non-zero keeps it.
constexpr win::UINT CM_WANTSPECIALKEY = CM_BASE + 30;
/// Asks the control to show help (WParam: the command, LParam: the data).
constexpr win::UINT CM_INVOKEHELP = CM_BASE + 31;
/// Adds or removes a hook of the application window (see TApplication::HookMainWindow).
constexpr win::UINT CM_WINDOWHOOK = CM_BASE + 32;
/// Posted to a form by Release: frees it once its messages have been handled.
constexpr win::UINT CM_RELEASE = CM_BASE + 33;
/// ShowHint changed.
constexpr win::UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
/// The parent's ShowHint changed.
constexpr win::UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
/// The system colours changed.
constexpr win::UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
/// The system settings changed.
constexpr win::UINT CM_WININICHANGE = CM_BASE + 37;
/// The installed fonts changed.
constexpr win::UINT CM_FONTCHANGE = CM_BASE + 38;
/// The system time changed.
constexpr win::UINT CM_TIMECHANGE = CM_BASE + 39;
/// TabStop changed.
constexpr win::UINT CM_TABSTOPCHANGED = CM_BASE + 40;
/// Activation of an embedded user interface.
constexpr win::UINT CM_UIACTIVATE = CM_BASE + 41;
/// Deactivation of an embedded user interface.
constexpr win::UINT CM_UIDEACTIVATE = CM_BASE + 42;
/// A document window was activated.
constexpr win::UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
/// A control is added to or removed from the parent (WParam: the control, LParam: non-zero when added).
constexpr win::UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
/// Asks a data-aware control for its data link.
constexpr win::UINT CM_GETDATALINK = CM_BASE + 45;
/// A key pressed in a child, offered to its parents first; non-zero swallows it.
constexpr win::UINT CM_CHILDKEY = CM_BASE + 46;
/// The drag engine's question to a control under the pointer (WParam: TDragMessage, LParam: TDragRec*).
constexpr win::UINT CM_DRAG = CM_BASE + 47;
/// Asks the control under the pointer about its hint (LParam: THintInfo*); non-zero suppresses the hint.
constexpr win::UINT CM_HINTSHOW = CM_BASE + 48;
/// Sent to a control whose form runs as a dialog.
constexpr win::UINT CM_DIALOGHANDLE = CM_BASE + 49;
/// Asks whether the control is a tool bar control; non-zero means yes.
constexpr win::UINT CM_ISTOOLCONTROL = CM_BASE + 50;
/// Asks a windowed control to recreate its window.
constexpr win::UINT CM_RECREATEWND = CM_BASE + 51;
/// Asks a control to invalidate itself.
constexpr win::UINT CM_INVALIDATE = CM_BASE + 52;
/// The system font changed.
constexpr win::UINT CM_SYSFONTCHANGED = CM_BASE + 53;
/// A control changed (WParam: the control, LParam: non-zero when inserted).
constexpr win::UINT CM_CONTROLCHANGE = CM_BASE + 54;
/// A child changed (its size or content); the parent realigns.
constexpr win::UINT CM_CHANGED = CM_BASE + 55;
/// Docks a control (WParam: the TDragDockObject); result 1 when docked.
constexpr win::UINT CM_DOCKCLIENT = CM_BASE + 56;
/// Undocks a client (WParam: the client).
constexpr win::UINT CM_UNDOCKCLIENT = CM_BASE + 57;
/// Makes a control float.
constexpr win::UINT CM_FLOAT = CM_BASE + 58;
/// The border changed.
constexpr win::UINT CM_BORDERCHANGED = CM_BASE + 59;
/// BiDiMode changed.
constexpr win::UINT CM_BIDIMODECHANGED = CM_BASE + 60;
/// The parent's BiDiMode changed.
constexpr win::UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
/// The children were all mirrored by FlipChildren.
constexpr win::UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
/// Asks a control to update an action; non-zero when handled.
constexpr win::UINT CM_ACTIONUPDATE = CM_BASE + 63;
/// Asks a control to execute an action; non-zero when handled.
constexpr win::UINT CM_ACTIONEXECUTE = CM_BASE + 64;
/// Asks the control for the pause before its hint shows.
constexpr win::UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
/// A docking notification from a dock client to its host.
constexpr win::UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
/// A mouse wheel turn offered to the control and its parents (see TCMMouseWheel).
constexpr win::UINT CM_MOUSEWHEEL = CM_BASE + 67;
/// Asks whether a key is a shortcut of the control's form; non-zero when it is.
constexpr win::UINT CM_ISSHORTCUT = CM_BASE + 68;

/// The first reflected notification number: CN_* = CN_BASE + the WM_* message a parent got from a child, sent
/// back to the child control itself.
constexpr win::UINT CN_BASE = 0xBC00;
/// Reflected WM_CHARTOITEM.
constexpr win::UINT CN_CHARTOITEM = CN_BASE + 0x002F;
/// Reflected WM_COMMAND: a notification of a child control's window (BN_CLICKED, EN_CHANGE, ...).
constexpr win::UINT CN_COMMAND = CN_BASE + win::WM_COMMAND;
/// Reflected WM_COMPAREITEM.
constexpr win::UINT CN_COMPAREITEM = CN_BASE + 0x0039;
/// Reflected WM_CTLCOLORBTN: return the brush a button is painted with.
constexpr win::UINT CN_CTLCOLORBTN = CN_BASE + win::WM_CTLCOLORBTN;
/// Reflected WM_CTLCOLORDLG.
constexpr win::UINT CN_CTLCOLORDLG = CN_BASE + win::WM_CTLCOLORDLG;
/// Reflected WM_CTLCOLOREDIT: return the brush an edit is painted with.
constexpr win::UINT CN_CTLCOLOREDIT = CN_BASE + win::WM_CTLCOLOREDIT;
/// Reflected WM_CTLCOLORLISTBOX: return the brush a list box is painted with.
constexpr win::UINT CN_CTLCOLORLISTBOX = CN_BASE + win::WM_CTLCOLORLISTBOX;
/// Reflected WM_CTLCOLORMSGBOX.
constexpr win::UINT CN_CTLCOLORMSGBOX = CN_BASE + win::WM_CTLCOLORMSGBOX;
/// Reflected WM_CTLCOLORSCROLLBAR.
constexpr win::UINT CN_CTLCOLORSCROLLBAR = CN_BASE + win::WM_CTLCOLORSCROLLBAR;
/// Reflected WM_CTLCOLORSTATIC: return the brush a static control is painted with.
constexpr win::UINT CN_CTLCOLORSTATIC = CN_BASE + win::WM_CTLCOLORSTATIC;
/// Reflected WM_DELETEITEM.
constexpr win::UINT CN_DELETEITEM = CN_BASE + 0x002D;
/// Reflected WM_DRAWITEM: an owner-drawn item to draw.
constexpr win::UINT CN_DRAWITEM = CN_BASE + win::WM_DRAWITEM;
/// Reflected WM_HSCROLL.
constexpr win::UINT CN_HSCROLL = CN_BASE + win::WM_HSCROLL;
/// Reflected WM_MEASUREITEM: an owner-drawn item's size.
constexpr win::UINT CN_MEASUREITEM = CN_BASE + win::WM_MEASUREITEM;
/// Reflected WM_PARENTNOTIFY.
constexpr win::UINT CN_PARENTNOTIFY = CN_BASE + win::WM_PARENTNOTIFY;
/// Reflected WM_VKEYTOITEM.
constexpr win::UINT CN_VKEYTOITEM = CN_BASE + 0x002E;
/// Reflected WM_VSCROLL.
constexpr win::UINT CN_VSCROLL = CN_BASE + win::WM_VSCROLL;
/// WM_KEYDOWN offered to the control before its window handles it; non-zero swallows it.
constexpr win::UINT CN_KEYDOWN = CN_BASE + win::WM_KEYDOWN;
/// WM_KEYUP offered to the control before its window handles it.
constexpr win::UINT CN_KEYUP = CN_BASE + win::WM_KEYUP;
/// WM_CHAR offered to the control before its window handles it.
constexpr win::UINT CN_CHAR = CN_BASE + win::WM_CHAR;
/// WM_SYSKEYDOWN offered to the control before its window handles it.
constexpr win::UINT CN_SYSKEYDOWN = CN_BASE + win::WM_SYSKEYDOWN;
/// WM_SYSCHAR offered to the control before its window handles it.
constexpr win::UINT CN_SYSCHAR = CN_BASE + win::WM_SYSCHAR;
/// Reflected WM_NOTIFY: a notification of a common control (NMHDR in LParam).
constexpr win::UINT CN_NOTIFY = CN_BASE + win::WM_NOTIFY;

/// Typed views of a message, for handlers that read a message by its fields. Each view refers to
/// the TMessage it was made from; setting Result sets the message's result.
struct TMessageView {
    /// A view of m.
    explicit TMessageView(TMessage& m) : message(m) {}
    /// The message number.
    win::UINT Msg() const { return message.Msg; }
    /// The message's result.
    win::LRESULT Result() const { return message.Result; }
    /// Sets the message's result.
    void SetResult(win::LRESULT r) { message.Result = r; }
    /// The message viewed.
    TMessage& message;
};

/// Mouse messages (WM_MOUSEMOVE, WM_xBUTTONDOWN ...): key flags and the client position.
struct TWMMouse : TMessageView {
    /// A view of a mouse message.
    using TMessageView::TMessageView;
    /// The MK_* key flags.
    win::WPARAM Keys() const { return message.WParam; }
    /// The x position in client coordinates.
    int XPos() const { return message.XPos(); }
    /// The y position in client coordinates.
    int YPos() const { return message.YPos(); }
    /// The position in client coordinates.
    win::POINT Pos() const { return win::POINT{XPos(), YPos()}; }
};

/// WM_NCHITTEST: the screen position; Result is the hit-test code.
struct TWMNCHitTest : TMessageView {
    /// A view of WM_NCHITTEST.
    using TMessageView::TMessageView;
    /// The x position in screen coordinates.
    int XPos() const { return message.XPos(); }
    /// The y position in screen coordinates.
    int YPos() const { return message.YPos(); }
    /// The position in screen coordinates.
    win::POINT Pos() const { return win::POINT{XPos(), YPos()}; }
};

/// WM_SETCURSOR: the window under the mouse, the hit-test code and the mouse message.
struct TWMSetCursor : TMessageView {
    /// A view of WM_SETCURSOR.
    using TMessageView::TMessageView;
    /// The window under the mouse.
    win::HWND CursorWnd() const { return reinterpret_cast<win::HWND>(message.WParam); }
    /// The hit-test code (HTCLIENT, ...).
    short HitTest() const { return static_cast<short>(message.LParamLo()); }
    /// The mouse message that caused the request.
    win::WORD MouseMsg() const { return message.LParamHi(); }
};

/// WM_PAINT: the device context to paint on (null: BeginPaint).
struct TWMPaint : TMessageView {
    /// A view of WM_PAINT.
    using TMessageView::TMessageView;
    /// The device context given with the message, or null (then BeginPaint gives one).
    win::HDC DC() const { return reinterpret_cast<win::HDC>(message.WParam); }
};

/// WM_INITMENUPOPUP: the menu that opens, its position in the parent, whether it is the system menu.
struct TWMInitMenuPopup : TMessageView {
    /// A view of WM_INITMENUPOPUP.
    using TMessageView::TMessageView;
    /// The menu that opens.
    win::HMENU MenuPopup() const { return reinterpret_cast<win::HMENU>(message.WParam); }
    /// The menu's position in its parent menu.
    win::WORD Pos() const { return message.LParamLo(); }
    /// True for the system menu.
    bool SystemMenu() const { return message.LParamHi() != 0; }
};

/// CM_MOUSEWHEEL (and WM_MOUSEWHEEL): the MK_ key flags, wheel delta and the screen position.
struct TCMMouseWheel : TMessageView {
    /// A view of a mouse-wheel message.
    using TMessageView::TMessageView;
    /// The MK_* key flags.
    win::WORD Keys() const { return message.WParamLo(); }
    /// The wheel turn: a multiple of 120 per notch, positive away from the user.
    short WheelDelta() const { return static_cast<short>(message.WParamHi()); }
    /// The x position in screen coordinates.
    int XPos() const { return message.XPos(); }
    /// The y position in screen coordinates.
    int YPos() const { return message.YPos(); }
    /// The position in screen coordinates.
    win::POINT Pos() const { return win::POINT{XPos(), YPos()}; }
};

}  // namespace fw
