/// @file
/// The framework's component messages (CM_*), reflected notifications (CN_*) and the message
/// record that travels through a control's message path.
#pragma once

#include "platform/win/winuser.h"

namespace fw {

/// A message as the framework dispatches it. Result is what the window procedure returns.
struct TMessage {
    win::UINT Msg = 0;
    win::WPARAM WParam = 0;
    win::LPARAM LParam = 0;
    win::LRESULT Result = 0;

    win::WORD WParamLo() const { return win::LOWORD(static_cast<win::DWORD>(WParam)); }
    win::WORD WParamHi() const { return win::HIWORD(static_cast<win::DWORD>(WParam)); }
    win::WORD LParamLo() const { return win::LOWORD(static_cast<win::DWORD>(LParam)); }
    win::WORD LParamHi() const { return win::HIWORD(static_cast<win::DWORD>(LParam)); }
    int XPos() const { return win::GET_X_LPARAM(LParam); }
    int YPos() const { return win::GET_Y_LPARAM(LParam); }
};

constexpr win::UINT CM_BASE = 0xB000;
constexpr win::UINT CM_ACTIVATE = CM_BASE + 0;
constexpr win::UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr win::UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr win::UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr win::UINT CM_CANCELMODE = CM_BASE + 4;
constexpr win::UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr win::UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr win::UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr win::UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr win::UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr win::UINT CM_HITTEST = CM_BASE + 10;
constexpr win::UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr win::UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr win::UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr win::UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr win::UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr win::UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr win::UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr win::UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr win::UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr win::UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr win::UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr win::UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr win::UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr win::UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr win::UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr win::UINT CM_ENTER = CM_BASE + 26;
constexpr win::UINT CM_EXIT = CM_BASE + 27;
constexpr win::UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr win::UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr win::UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr win::UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr win::UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr win::UINT CM_RELEASE = CM_BASE + 33;
constexpr win::UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr win::UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr win::UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr win::UINT CM_WININICHANGE = CM_BASE + 37;
constexpr win::UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr win::UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr win::UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr win::UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr win::UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr win::UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr win::UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr win::UINT CM_GETDATALINK = CM_BASE + 45;
constexpr win::UINT CM_CHILDKEY = CM_BASE + 46;
constexpr win::UINT CM_DRAG = CM_BASE + 47;
constexpr win::UINT CM_HINTSHOW = CM_BASE + 48;
constexpr win::UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr win::UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr win::UINT CM_RECREATEWND = CM_BASE + 51;
constexpr win::UINT CM_INVALIDATE = CM_BASE + 52;
constexpr win::UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr win::UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr win::UINT CM_CHANGED = CM_BASE + 55;
constexpr win::UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr win::UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr win::UINT CM_FLOAT = CM_BASE + 58;
constexpr win::UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr win::UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr win::UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr win::UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr win::UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr win::UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr win::UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr win::UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr win::UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr win::UINT CM_ISSHORTCUT = CM_BASE + 68;

constexpr win::UINT CN_BASE = 0xBC00;
constexpr win::UINT CN_CHARTOITEM = CN_BASE + 0x002F;
constexpr win::UINT CN_COMMAND = CN_BASE + win::WM_COMMAND;
constexpr win::UINT CN_COMPAREITEM = CN_BASE + 0x0039;
constexpr win::UINT CN_CTLCOLORBTN = CN_BASE + win::WM_CTLCOLORBTN;
constexpr win::UINT CN_CTLCOLORDLG = CN_BASE + win::WM_CTLCOLORDLG;
constexpr win::UINT CN_CTLCOLOREDIT = CN_BASE + win::WM_CTLCOLOREDIT;
constexpr win::UINT CN_CTLCOLORLISTBOX = CN_BASE + win::WM_CTLCOLORLISTBOX;
constexpr win::UINT CN_CTLCOLORMSGBOX = CN_BASE + win::WM_CTLCOLORMSGBOX;
constexpr win::UINT CN_CTLCOLORSCROLLBAR = CN_BASE + win::WM_CTLCOLORSCROLLBAR;
constexpr win::UINT CN_CTLCOLORSTATIC = CN_BASE + win::WM_CTLCOLORSTATIC;
constexpr win::UINT CN_DELETEITEM = CN_BASE + 0x002D;
constexpr win::UINT CN_DRAWITEM = CN_BASE + win::WM_DRAWITEM;
constexpr win::UINT CN_HSCROLL = CN_BASE + win::WM_HSCROLL;
constexpr win::UINT CN_MEASUREITEM = CN_BASE + win::WM_MEASUREITEM;
constexpr win::UINT CN_PARENTNOTIFY = CN_BASE + win::WM_PARENTNOTIFY;
constexpr win::UINT CN_VKEYTOITEM = CN_BASE + 0x002E;
constexpr win::UINT CN_VSCROLL = CN_BASE + win::WM_VSCROLL;
constexpr win::UINT CN_KEYDOWN = CN_BASE + win::WM_KEYDOWN;
constexpr win::UINT CN_KEYUP = CN_BASE + win::WM_KEYUP;
constexpr win::UINT CN_CHAR = CN_BASE + win::WM_CHAR;
constexpr win::UINT CN_SYSKEYDOWN = CN_BASE + win::WM_SYSKEYDOWN;
constexpr win::UINT CN_SYSCHAR = CN_BASE + win::WM_SYSCHAR;
constexpr win::UINT CN_NOTIFY = CN_BASE + win::WM_NOTIFY;

/// Typed views of a message, for handlers that read a message by its fields. Each view refers to
/// the TMessage it was made from; setting Result sets the message's result.
struct TMessageView {
    explicit TMessageView(TMessage& m) : message(m) {}
    win::UINT Msg() const { return message.Msg; }
    win::LRESULT Result() const { return message.Result; }
    void SetResult(win::LRESULT r) { message.Result = r; }
    TMessage& message;
};

/// Mouse messages (WM_MOUSEMOVE, WM_xBUTTONDOWN ...): key flags and the client position.
struct TWMMouse : TMessageView {
    using TMessageView::TMessageView;
    win::WPARAM Keys() const { return message.WParam; }
    int XPos() const { return message.XPos(); }
    int YPos() const { return message.YPos(); }
    win::POINT Pos() const { return win::POINT{XPos(), YPos()}; }
};

/// WM_NCHITTEST: the screen position; Result is the hit-test code.
struct TWMNCHitTest : TMessageView {
    using TMessageView::TMessageView;
    int XPos() const { return message.XPos(); }
    int YPos() const { return message.YPos(); }
    win::POINT Pos() const { return win::POINT{XPos(), YPos()}; }
};

/// WM_SETCURSOR: the window under the mouse, the hit-test code and the mouse message.
struct TWMSetCursor : TMessageView {
    using TMessageView::TMessageView;
    win::HWND CursorWnd() const { return reinterpret_cast<win::HWND>(message.WParam); }
    short HitTest() const { return static_cast<short>(message.LParamLo()); }
    win::WORD MouseMsg() const { return message.LParamHi(); }
};

/// WM_PAINT: the device context to paint on (null: BeginPaint).
struct TWMPaint : TMessageView {
    using TMessageView::TMessageView;
    win::HDC DC() const { return reinterpret_cast<win::HDC>(message.WParam); }
};

/// WM_INITMENUPOPUP: the menu that opens, its position in the parent, whether it is the system menu.
struct TWMInitMenuPopup : TMessageView {
    using TMessageView::TMessageView;
    win::HMENU MenuPopup() const { return reinterpret_cast<win::HMENU>(message.WParam); }
    win::WORD Pos() const { return message.LParamLo(); }
    bool SystemMenu() const { return message.LParamHi() != 0; }
};

/// CM_MOUSEWHEEL (and WM_MOUSEWHEEL): the MK_ key flags, wheel delta and the screen position.
struct TCMMouseWheel : TMessageView {
    using TMessageView::TMessageView;
    win::WORD Keys() const { return message.WParamLo(); }
    short WheelDelta() const { return static_cast<short>(message.WParamHi()); }
    int XPos() const { return message.XPos(); }
    int YPos() const { return message.YPos(); }
    win::POINT Pos() const { return win::POINT{XPos(), YPos()}; }
};

}  // namespace fw
