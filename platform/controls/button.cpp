/*
 * Drives a button-like window from one record of state per window handle. ButtonProc turns mouse,
 * keyboard and BM_ messages into changes of that record and invalidates the window; PaintButton
 * later draws from the record and the window style. A mouse release inside, a space release and
 * BM_CLICK all end in Click, which changes the check through BM_SETCHECK and then notifies the
 * parent. The record lives from WM_NCCREATE to WM_NCDESTROY, so a reference to it must not be used
 * after a call that may destroy the window.
 */
#include "platform/controls/button.h"

#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

// Holds what the window itself does not keep; the button type and the text are read from the style
// and the window text whenever they are needed.
struct ButtonState {
    // Written only by BM_SETCHECK, which reduces the value to one the button type can show.
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;    // drawn pressed (mouse or space held, or BM_SETSTATE)
    // Separate from pushed: dragging out of the button clears pushed while the press goes on, and
    // dragging back sets it again.
    bool tracking = false;  // mouse button held after a press inside
    // Filters out key repeat and makes a key-up count only when its key-down was seen here.
    bool spaceDown = false;
    bool focus = false;
    HFONT font = nullptr;
    // Borrowed: no code here deletes the handle, so it must stay valid while the button can paint
    // it.
    HANDLE image = nullptr;
    // Says how the handle in image is to be read, so the two are set together.
    WPARAM imageType = IMAGE_BITMAP;
};

stdctl::StateTable<ButtonState>& ButtonStates() {
    static stdctl::StateTable<ButtonState> t;
    return t;
}

// Types are numbers, not flags, and must be compared for equality: BS_AUTORADIOBUTTON (9) contains
// the bit of BS_DEFPUSHBUTTON (1).
DWORD ButtonType(HWND h) {
    return stdctl::StyleOf(h) & BS_TYPEMASK;
}
bool IsCheckType(DWORD t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(DWORD t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
// Owner-drawn buttons do not count: PaintButton takes them out first, and WM_GETDLGCODE answers
// plain DLGC_BUTTON for them.
bool IsPushType(DWORD t) {
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX;
}

// Unchecks the other automatic radio buttons of the group `h` belongs to (siblings between
// WS_GROUP marks).
void UncheckGroupMates(HWND h) {
    HWND parent = GetParent(h);
    if (!parent) return;
    // The handles are collected before any message is sent, so handlers that run during
    // BM_SETCHECK cannot disturb the walk.
    std::vector<HWND> sibs;
    // Creation order: new child windows go on top of their siblings, so walk up from the bottom.
    for (HWND c = GetWindow(parent, GW_CHILD) ? GetWindow(GetWindow(parent, GW_CHILD), GW_HWNDLAST) : nullptr;
         c; c = GetWindow(c, GW_HWNDPREV))
        sibs.push_back(c);
    std::size_t me = 0;
    while (me < sibs.size() && sibs[me] != h) ++me;
    if (me == sibs.size()) return;
    // Goes back to the nearest WS_GROUP mark, which may be h itself; without a mark the group
    // starts at index 0. With marks at 0 and 3 and h at 2, the loop below covers 0 to 2.
    std::size_t first = me;
    while (first > 0 && !(stdctl::StyleOf(sibs[first]) & WS_GROUP)) --first;
    for (std::size_t i = first; i < sibs.size(); ++i) {
        // The mark at first opens the group, so only a later one ends it.
        if (i > first && (stdctl::StyleOf(sibs[i]) & WS_GROUP)) break;
        HWND c = sibs[i];
        if (c == h || GetClassNameString(c) != kButtonClass) continue;
        // Plain radio buttons are left to their owner. Unchecking also takes WS_TABSTOP from the
        // button, see BM_SETCHECK.
        if (ButtonType(c) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The check changes before BN_CLICKED goes out, so a handler that asks for it gets the new value.
// The notification comes last because the handler may destroy the button; callers return right
// after this call too.
void Click(HWND h) {
    DWORD t = ButtonType(h);
    ButtonState& s = ButtonStates().Get(h);
    switch (t) {
        case BS_AUTOCHECKBOX:
            SendMessage(h, BM_SETCHECK, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            break;
        case BS_AUTO3STATE:
            // Cycles unchecked (0), checked (1), indeterminate (2) and back to unchecked.
            SendMessage(h, BM_SETCHECK,
                        s.check == BST_UNCHECKED ? BST_CHECKED
                        : s.check == BST_CHECKED ? BST_INDETERMINATE
                                                 : BST_UNCHECKED,
                        0);
            break;
        case BS_AUTORADIOBUTTON:
            SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
            UncheckGroupMates(h);
            break;
        default:
            break;
    }
    (void)stdctl::NotifyCommand(h, BN_CLICKED);
}

// Repaints only on a real change, so a stream of mouse moves inside a held button costs nothing.
void SetPushed(HWND h, bool pushed) {
    ButtonState& s = ButtonStates().Get(h);
    if (s.pushed == pushed) return;
    s.pushed = pushed;
    InvalidateRect(h, nullptr, TRUE);
}

// Expects the font and text colour to be set in dc already. The image needs both a style bit and a
// handle; with either missing, the text is drawn.
void DrawImageOrText(HWND h, HDC dc, RECT rc, UINT dtAlign, bool disabled) {
    ButtonState& s = ButtonStates().Get(h);
    DWORD style = stdctl::StyleOf(h);
    if ((style & (BS_BITMAP | BS_ICON)) && s.image) {
        // Used to centre an icon, whose size is not queried; a bitmap replaces both numbers with
        // its own.
        int w = 16, hh = 16;
        if (s.imageType == IMAGE_BITMAP) {
            BITMAP bm{};
            GetObject(s.image, sizeof bm, &bm);
            w = bm.bmWidth;
            hh = bm.bmHeight;
        }
        // A 16-pixel image in a rectangle from 0 to 100 starts at (100 - 16) / 2 = 42.
        int x = rc.left + (rc.right - rc.left - w) / 2, y = rc.top + (rc.bottom - rc.top - hh) / 2;
        if (s.imageType == IMAGE_ICON) {
            DrawIconEx(dc, x, y, static_cast<HICON>(s.image), 0, 0, 0, nullptr, 3);
        } else {
            // A bitmap can be copied only from a memory DC, and it is selected out again before
            // that DC is deleted.
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s.image);
            BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    std::string text = GetWindowTextString(h);
    // DT_VCENTER works only together with DT_SINGLELINE, which is why wrapped text is centred by
    // hand further down.
    UINT fmt = dtAlign | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    SetBkMode(dc, TRANSPARENT);
    // The highlight copy goes first so that the gray text wins where the two overlap.
    if (disabled) {
        RECT r2 = rc;
        OffsetRect(&r2, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
        DrawText(dc, text.c_str(), -1, &r2, fmt);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    if ((style & BS_MULTILINE) && !(fmt & DT_SINGLELINE)) {
        RECT calc = rc;
        // DT_CALCRECT draws nothing but changes its rectangle, hence the copy. Text 26 high in a
        // space of 40 moves down by 7.
        int th = DrawText(dc, text.c_str(), -1, &calc, fmt | DT_CALCRECT);
        rc.top += (rc.bottom - rc.top - th) / 2;
    }
    DrawText(dc, text.c_str(), -1, &rc, fmt);
}

// Takes one of four paths: owner-drawn, push-like, group box, or box with text beside it. The font
// is selected for all of them, and both exits must put the old one back.
void PaintButton(HWND h, HDC dc) {
    ButtonState& s = ButtonStates().Get(h);
    DWORD style = stdctl::StyleOf(h);
    DWORD t = style & BS_TYPEMASK;
    RECT rc;
    GetClientRect(h, &rc);
    bool disabled = !IsWindowEnabled(h);
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());

    if (t == BS_OWNERDRAW) {
        DRAWITEMSTRUCT di;
        di.CtlType = ODT_BUTTON;
        di.CtlID = static_cast<UINT>(stdctl::CtlId(h));
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState =
            (s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0);
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = rc;
        // The parent does all the drawing, with the button's font already selected in the DC; a
        // button without a parent stays undrawn.
        if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        SelectObject(dc, oldFont);
        return;
    }

    // BS_PUSHLIKE matters only for check boxes and radio buttons; it has no effect on a group box.
    bool pushLike = IsPushType(t) || ((style & BS_PUSHLIKE) && (IsCheckType(t) || IsRadioType(t)));
    if (pushLike) {
        HBRUSH br = stdctl::ControlBrush(h, dc, WM_CTLCOLORBTN);
        FillRect(dc, &rc, br);
        RECT face = rc;
        // The black frame takes one pixel from each side of face, and the text and focus
        // rectangles derived from face shrink with it.
        if (t == BS_DEFPUSHBUTTON || (s.focus && IsPushType(t))) {
            FrameRect(dc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&face, -1, -1);
        }
        // A check box or radio button drawn as a push button stays down while checked or
        // indeterminate, not just while held.
        bool down = s.pushed || (!IsPushType(t) && s.check != BST_UNCHECKED);
        if (down && IsPushType(t)) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_3DSHADOW));
            RECT inner = face;
            InflateRect(&inner, -1, -1);
            FillRect(dc, &inner, GetSysColorBrush(COLOR_3DFACE));
        } else {
            DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
        }
        RECT textRc = face;
        InflateRect(&textRc, -3, -3);
        // The label moves with the pressed face.
        if (down) OffsetRect(&textRc, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        // BS_CENTER is BS_LEFT and BS_RIGHT together (0x100 | 0x200 = 0x300), so the masked value
        // is compared. Neither bit set also means centred.
        UINT align = (style & BS_CENTER) == BS_LEFT    ? DT_LEFT
                     : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT
                                                       : DT_CENTER;
        DrawImageOrText(h, dc, textRc, align, disabled);
        if (s.focus) {
            RECT f = face;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    } else if (t == BS_GROUPBOX) {
        HBRUSH br = stdctl::ControlBrush(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, br);
        std::string text = GetWindowTextString(h);
        int lh = stdctl::LineHeight(dc);
        RECT frame = rc;
        // Puts the top line through the middle of the caption: 8 pixels down for a line height of
        // 16.
        frame.top += lh / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            int tw = stdctl::TextWidth(dc, text);
            // Erases the line behind the caption with a margin of 2 pixels on each side: text 50
            // wide clears 8 to 62 and is drawn from 10.
            RECT tr{rc.left + 8, rc.top, rc.left + 8 + tw + 4, rc.top + lh};
            FillRect(dc, &tr, br);
            tr.left += 2;
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
            DrawText(dc, text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE | DT_TOP);
        }
    } else {
        // Check box or radio button: a 13-pixel box and the text beside it.
        HBRUSH br = stdctl::ControlBrush(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, br);
        constexpr int kBox = 13;
        bool leftText = (style & BS_LEFTTEXT) != 0;
        // In a client area 25 high the box starts at (25 - 13) / 2 = 6.
        int top = rc.top + (rc.bottom - rc.top - kBox) / 2;
        RECT box{leftText ? rc.right - kBox : rc.left, top, 0, top + kBox};
        box.right = box.left + kBox;
        UINT st = IsRadioType(t) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        // Indeterminate replaces the shape bits, while checked, pushed and inactive are added to
        // whatever shape was chosen.
        if (s.check == BST_INDETERMINATE)
            st = DFCS_BUTTON3STATE | DFCS_CHECKED;
        else if (s.check == BST_CHECKED)
            st |= DFCS_CHECKED;
        if (s.pushed) st |= DFCS_PUSHED;
        if (disabled) st |= DFCS_INACTIVE;
        DrawFrameControl(dc, &box, DFC_BUTTON, st);
        RECT textRc = rc;
        if (leftText)
            textRc.right = box.left - 4;
        else
            textRc.left = box.right + 4;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawImageOrText(h, dc, textRc, leftText ? DT_RIGHT : DT_LEFT, disabled);
        if (s.focus) {
            std::string text = GetWindowTextString(h);
            // Both measurements depend on the button's font, so the old font may return to dc only
            // after this.
            int tw = stdctl::TextWidth(dc, text), lh = stdctl::LineHeight(dc);
            int ty = rc.top + (rc.bottom - rc.top - lh) / 2;
            // The width is capped at the text area. Text 40 wide starting at 17 gives 16 to 58.
            RECT f{textRc.left - 1, ty - 1, std::min(textRc.left + tw + 1, textRc.right), ty + lh + 1};
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, oldFont);
}

// A case that breaks goes on to DefWindowProc; one that returns is finished here. Cases using Find
// do nothing or answer zero when the window has no record.
LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCREATE:
            // Called for its effect of creating the record; DefWindowProc must still run, as its
            // answer decides whether creation goes on.
            ButtonStates().Get(h);
            break;
        case WM_NCDESTROY:
            ButtonStates().Drop(h);
            break;
        case WM_GETDLGCODE: {
            DWORD t = ButtonType(h);
            // The dialog manager uses these codes to move the default button and, for DLGC_STATIC,
            // to treat a group box as plain decoration.
            if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (IsPushType(t)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (t == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        }
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintButton, r);
            return r;
        }
        case WM_SETFONT:
            ButtonStates().Get(h).font = reinterpret_cast<HFONT>(wp);
            if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(ButtonStates().Get(h).font);
        case WM_SETTEXT: {
            // The text is stored first, because painting reads it back from the window.
            LRESULT r = DefWindowProc(h, msg, wp, lp);
            InvalidateRect(h, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
            ButtonStates().Get(h).focus = true;
            InvalidateRect(h, nullptr, TRUE);
            if (stdctl::StyleOf(h) & BS_NOTIFY) (void)stdctl::NotifyCommand(h, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS: {
            ButtonState& s = ButtonStates().Get(h);
            // Losing the focus abandons a press by mouse or space: with both flags cleared, a
            // later release does not click.
            s.focus = false;
            s.spaceDown = false;
            if (s.tracking && GetCapture() == h) ReleaseCapture();
            s.tracking = false;
            SetPushed(h, false);
            InvalidateRect(h, nullptr, TRUE);
            if (stdctl::StyleOf(h) & BS_NOTIFY) (void)stdctl::NotifyCommand(h, BN_KILLFOCUS);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONDOWN: {
            if (ButtonType(h) == BS_GROUPBOX) return 0;
            // This second press sets no tracking, so its release does not click. Other types fall
            // through, and each fast click on a check box toggles it.
            if (msg == WM_LBUTTONDBLCLK && (IsRadioType(ButtonType(h)) || (stdctl::StyleOf(h) & BS_NOTIFY))) {
                (void)stdctl::NotifyCommand(h, BN_DBLCLK);
                return 0;
            }
            // Moving the focus runs handlers in other windows, so the state reference is fetched
            // only afterwards.
            if (GetFocus() != h) SetFocus(h);
            ButtonState& s = ButtonStates().Get(h);
            s.tracking = true;
            SetCapture(h);
            SetPushed(h, true);
            return 0;
        }
        case WM_MOUSEMOVE: {
            ButtonState& s = ButtonStates().Get(h);
            if (s.tracking && GetCapture() == h) {
                RECT rc;
                GetClientRect(h, &rc);
                // The coordinates are signed: with the mouse captured, the pointer can be left of
                // or above the button.
                POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                SetPushed(h, PtInRect(&rc, p) != 0);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            ButtonState* s = ButtonStates().Find(h);
            if (!s || !s->tracking) return 0;
            // Cleared before the capture is released, so WM_CAPTURECHANGED finds no press to
            // cancel. Click comes last because it may end the window.
            s->tracking = false;
            RECT rc;
            GetClientRect(h, &rc);
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            bool inside = PtInRect(&rc, p) != 0;
            SetPushed(h, false);
            if (GetCapture() == h) ReleaseCapture();
            if (inside) Click(h);
            return 0;
        }
        case WM_CAPTURECHANGED: {
            // Another window taking the mouse cancels the press; a plain release (by an owner that
            // releases the capture before the button sees the button-up) does not.
            ButtonState* s = ButtonStates().Find(h);
            HWND taker = reinterpret_cast<HWND>(lp);
            if (s && s->tracking && taker && taker != h) {
                s->tracking = false;
                SetPushed(h, false);
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wp == VK_SPACE && ButtonType(h) != BS_GROUPBOX) {
                ButtonState& s = ButtonStates().Get(h);
                // Key repeat sends further key-downs, which are swallowed here.
                if (!s.spaceDown) {
                    s.spaceDown = true;
                    SetPushed(h, true);
                }
                return 0;
            }
            break;
        case WM_KEYUP:
            if (wp == VK_SPACE) {
                ButtonState* s = ButtonStates().Find(h);
                if (s && s->spaceDown) {
                    // The press is fully undone before Click runs the parent's handler.
                    s->spaceDown = false;
                    SetPushed(h, false);
                    Click(h);
                }
                return 0;
            }
            break;
        case BM_GETCHECK: {
            ButtonState* s = ButtonStates().Find(h);
            return s ? static_cast<LRESULT>(s->check) : 0;
        }
        case BM_SETCHECK: {
            DWORD t = ButtonType(h);
            if (!IsCheckType(t) && !IsRadioType(t)) return 0;
            WPARAM v = wp;
            // Types with two states turn indeterminate into checked, and values above 2 become
            // checked for all: 5 is stored as 1.
            if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
            if (v > BST_INDETERMINATE) v = BST_CHECKED;
            ButtonState& s = ButtonStates().Get(h);
            if (s.check != v) {
                s.check = v;
                InvalidateRect(h, nullptr, TRUE);
            }
            // A checked radio button becomes a tab stop of its group.
            if (IsRadioType(t)) {
                DWORD st = stdctl::StyleOf(h);
                // Done even when the check did not change; an unchecked radio button loses its tab
                // stop.
                DWORD ns = v == BST_CHECKED ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP);
                if (ns != st) SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(ns));
            }
            return 0;
        }
        case BM_GETSTATE: {
            ButtonState* s = ButtonStates().Find(h);
            if (!s) return 0;
            // The parts use separate bits: checked (1) with the focus (8) reads as 9.
            return static_cast<LRESULT>(s->check) | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
        }
        case BM_SETSTATE:
            // Changes the look only; no click follows.
            SetPushed(h, wp != 0);
            return 0;
        case BM_SETSTYLE: {
            DWORD st = stdctl::StyleOf(h);
            // Replaces the low word, which holds the BS_ styles, and keeps the WS_ bits above:
            // 0x50010001 with wp 0 becomes 0x50010000, a plain push button.
            DWORD ns = (st & ~0xFFFFu) | static_cast<DWORD>(wp & 0xFFFF);
            SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(ns));
            if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case BM_CLICK:
            if (!IsWindowEnabled(h)) return 0;
            Click(h);
            return 0;
        case BM_GETIMAGE: {
            ButtonState* s = ButtonStates().Find(h);
            return s && s->imageType == wp ? reinterpret_cast<LRESULT>(s->image) : 0;
        }
        case BM_SETIMAGE: {
            if (wp != IMAGE_BITMAP && wp != IMAGE_ICON) return 0;
            ButtonState& s = ButtonStates().Get(h);
            // One slot serves both image types; the previous handle is returned when its type
            // matches the new one.
            HANDLE old = s.imageType == wp ? s.image : nullptr;
            s.image = reinterpret_cast<HANDLE>(lp);
            s.imageType = wp;
            InvalidateRect(h, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterButtonClass() {
    // Without CS_DBLCLKS the double-click case would never arrive; the redraw flags repaint the
    // centred contents after a resize.
    stdctl::RegisterSystemClass(kButtonClass, &ButtonProc,
                                CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND b = GetDlgItem(dialog, id);
    if (!b) return FALSE;
    SendMessage(b, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing control reads as 0, the same as unchecked.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    return b ? static_cast<UINT>(SendMessage(b, BM_GETCHECK, 0, 0)) : 0;
}

// Works on the range of ids, not on WS_GROUP marks, and skips ids without a control. A checkId
// outside the range unchecks them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND b = GetDlgItem(dialog, id))
            SendMessage(b, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

}  // namespace win
