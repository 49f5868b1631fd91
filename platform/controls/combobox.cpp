/*
 * Builds a combo box from a frame window, a list window and, except in the drop-down list type, an
 * edit child. ComboState::sel is the selection the box reports; the list keeps its own, which can
 * differ while the list is open. Keys reach NavigateKey from the box or, through ComboEditSub,
 * from the edit, and the list reports the end of a click with CBLB_CLOSE. DropDown and CloseUp
 * form a pair around the open state. Notifications and focus changes can run code that destroys
 * the box, so the state is looked up again, or NotifyCommand's result tested, before it is used
 * further.
 */
#include "platform/controls/combobox.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

// One record per combo box, made at WM_NCCREATE and dropped at WM_NCDESTROY.
struct ComboState {
    // Null in a drop-down list; the code tests this handle, not the style, to learn whether there
    // is an edit.
    HWND edit = nullptr;
    // Null before WM_CREATE and again from WM_DESTROY on, hence the many tests.
    HWND list = nullptr;
    // The edit's own procedure, to which ComboEditSub forwards what it does not consume.
    WNDPROC editOld;
    WNDPROC editSub;
    // Index into the list, or -1 for none. Inserting or deleting items above it must shift it.
    int sel = -1;
    int dropSel = -1;  // the selection when the list opened
    // Cleared at the very start of CloseUp, so a nested close does nothing.
    bool dropped = false;
    bool focus = false;
    bool buttonDown = false;
    HFONT font = nullptr;
    // Both the most rows an open list shows and the page size of Page Up and Page Down;
    // CB_SETMINVISIBLE keeps it above zero.
    int minVisible = 8;
    // A minimum: the open list is never narrower than the box, and 0 means just the box's width.
    int droppedWidth = 0;
    // True while the code itself writes the text, so that the change is not reported as the user's
    // typing.
    bool inSetText = false;
};

stdctl::StateTable<ComboState>& ComboStates() {
    static stdctl::StateTable<ComboState> t;
    return t;
}

DWORD ComboType(HWND h) {
    return stdctl::StyleOf(h) & CBS_TYPEMASK;
}
// Falls back to 17 when the system metric is not positive.
int ButtonWidth() {
    return GetSystemMetrics(SM_CXVSCROLL) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 17;
}

// Keeps 2 pixels free for the sunken border: a 120 by 24 client area with a 17-pixel button gives
// 101, 2, 118, 22. A simple box has no button and gets an empty rectangle.
RECT ButtonRect(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    if (ComboType(h) == CBS_SIMPLE) return RECT{};
    int itemH = rc.bottom;
    // The lower limit keeps the rectangle from turning upside down in a very low window.
    return RECT{rc.right - ButtonWidth() - 2, 2, rc.right - 2, std::max(2, static_cast<int>(itemH) - 2)};
}

// The area for the edit or the drawn item. In a simple box it is a strip at the top, one text line
// plus 6 pixels; otherwise it is what the button leaves free, 2, 2, 101, 22 in a 120 by 24 box.
RECT ComboItemRect(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    RECT b = ButtonRect(h);
    if (ComboType(h) == CBS_SIMPLE) {
        int eh = stdctl::FontLineHeight(ComboStates().Get(h).font) + 6;
        return RECT{0, 0, rc.right, std::min(static_cast<int>(rc.bottom), eh)};
    }
    return RECT{2, 2, b.left, rc.bottom - 2};
}

// Returns an empty string for no selection, no list or an index the list refuses.
std::string ItemText(ComboState& s, int i) {
    if (!s.list || i < 0) return {};
    LRESULT len = SendMessage(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0) return {};
    // The extra character leaves room for the terminator the list writes; the resize then cuts the
    // string at it.
    std::string t(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(s.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(std::strlen(t.c_str()));
    return t;
}

// The shown text has two homes: the edit child or, in a drop-down list, the box's own window text,
// which PaintCombo reads.
void SetEditText(HWND h, ComboState& s, const std::string& text) {
    if (!s.edit) {
        s.inSetText = true;
        // Goes straight to DefWindowProc: a WM_SETTEXT sent to the box would land in OnSetText,
        // which selects an item and calls back here.
        DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        s.inSetText = false;
        InvalidateRect(h, nullptr, TRUE);
        return;
    }
    // The edit sends its change notices during SetWindowText, so the flag has to surround that
    // call.
    s.inSetText = true;
    SetWindowText(s.edit, text.c_str());
    s.inSetText = false;
    // The pair 0 and -1 selects the whole text, so the next typed character replaces it.
    SendMessage(s.edit, EM_SETSEL, 0, -1);
}

// Sets the selection (no notification).
void Select(HWND h, ComboState& s, int i) {
    int n = s.list ? static_cast<int>(SendMessage(s.list, LB_GETCOUNT, 0, 0)) : 0;
    // Checked against the list's current count; an index out of range clears the selection and the
    // text rather than being ignored.
    if (i < 0 || i >= n) i = -1;
    s.sel = i;
    // Widening through INT_PTR keeps -1 as -1 in the message parameter.
    if (s.list) SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(i)), 0);
    SetEditText(h, s, i >= 0 ? ItemText(s, i) : std::string());
    InvalidateRect(h, nullptr, TRUE);
}

void CloseUp(HWND h, ComboState& s, bool choose);

// Opens the list: notify, take the focus, then size, place and show it. Does nothing for a simple
// box, whose list is always visible.
void DropDown(HWND h, ComboState& s) {
    if (s.dropped || ComboType(h) == CBS_SIMPLE || !s.list) return;
    // Sent before the items are counted, so a handler may fill the list at this moment.
    if (!stdctl::NotifyCommand(h, CBN_DROPDOWN)) return;
    if (GetFocus() != h && GetFocus() != s.edit) {
        // The field losing the focus may destroy the combo box in its exit notice.
        SetFocus(s.edit ? s.edit : h);
        if (!IsWindow(h)) return;
    }
    s.dropped = true;
    // CloseUp compares against this, because arrow keys in the open list move sel along.
    s.dropSel = s.sel;
    SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(s.sel)), 0);
    RECT wr;
    GetWindowRect(h, &wr);
    int n = static_cast<int>(SendMessage(s.list, LB_GETCOUNT, 0, 0));
    int ih = static_cast<int>(SendMessage(s.list, LB_GETITEMHEIGHT, 0, 0));
    // An empty list still shows one row, and 20 items with a limit of 8 show eight. At 16 pixels a
    // row that makes 8 * 16 + 2 = 130, the 2 being the border.
    int rows = std::clamp(n, 1, std::max(1, s.minVisible));
    int height = rows * ih + 2;
    int width = std::max(static_cast<int>(wr.right - wr.left), s.droppedWidth);
    int y = wr.bottom;
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    // Opens upwards only if the list would pass the screen's bottom and fits above. On a 768-high
    // screen, a box from 676 to 700 with a 130-high list puts it at 546.
    if (screenH > 0 && y + height > screenH && wr.top - height >= 0) y = wr.top - height;
    DWORD st = stdctl::StyleOf(s.list);
    // A scroll bar appears only when rows are hidden; SWP_FRAMECHANGED in the next call makes the
    // style change take effect.
    SetWindowLongPtr(s.list, GWL_STYLE,
                     static_cast<LONG_PTR>(n > rows ? (st | WS_VSCROLL) : (st & ~WS_VSCROLL)));
    SetWindowPos(s.list, HWND_TOPMOST, wr.left, y, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    // Sized now: start from the top, then bring the selection into view (selecting it before the
    // list had its size may have scrolled it although every item fits).
    SendMessage(s.list, LB_SETTOPINDEX, 0, 0);
    SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(s.sel)), 0);
    // Tracking starts last, when the list has its final place, size and selection; CloseUp ends it
    // with LBCB_ENDTRACK.
    SendMessage(s.list, stdctl::LBCB_STARTTRACK, 0, 0);
    SendMessage(s.list, LBCB_BEGINTRACK, 0, 0);
    InvalidateRect(h, nullptr, TRUE);
}

// With choose set, the list's current row becomes the selection; otherwise the list is put back to
// sel.
void CloseUp(HWND h, ComboState& s, bool choose) {
    if (!s.dropped) return;
    s.dropped = false;
    if (GetCapture() == s.list) ReleaseCapture();
    SendMessage(s.list, LBCB_ENDTRACK, 0, 0);
    // The messages above may have run code that destroyed the box, and s would then refer to a
    // dropped record.
    if (!ComboStates().Find(h)) return;
    ShowWindow(s.list, SW_HIDE);
    int chosen = static_cast<int>(SendMessage(s.list, LB_GETCURSEL, 0, 0));
    InvalidateRect(h, nullptr, TRUE);
    if (choose && chosen >= 0) {
        // Both comparisons are needed. Opened at 2 and moved by arrow keys to 4, sel is already 4
        // and only dropSel shows the change; a click back on 2 then equals dropSel but differs
        // from sel.
        bool changed = chosen != s.dropSel || chosen != s.sel;
        // Comes before the notifications, so their handlers already read the new selection and
        // text.
        Select(h, s, chosen);
        // Either handler may destroy the box, and a false result stops the sequence before
        // anything more is sent.
        if (!stdctl::NotifyCommand(h, CBN_SELENDOK) || !stdctl::NotifyCommand(h, CBN_CLOSEUP)) return;
        if (changed) (void)stdctl::NotifyCommand(h, CBN_SELCHANGE);
    } else {
        // Drops a row that was merely highlighted in the list.
        SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(s.sel)), 0);
        if (!stdctl::NotifyCommand(h, CBN_SELENDCANCEL)) return;
        (void)stdctl::NotifyCommand(h, CBN_CLOSEUP);
    }
}

// The end of a click in the always shown list of a simple combo box: the list gives the mouse back
// and, released over an item, that item becomes the box's selection.
void ChooseFromSimpleList(HWND h, ComboState& s, bool choose) {
    if (s.list && GetCapture() == s.list) ReleaseCapture();
    // Releasing the capture sends messages, hence the new lookup of the state.
    if (!choose || !s.list || !ComboStates().Find(h)) return;
    const int chosen = static_cast<int>(SendMessage(s.list, LB_GETCURSEL, 0, 0));
    // A click on the row already selected is no change and sends no notification.
    if (chosen < 0 || chosen == s.sel) return;
    Select(h, s, chosen);
    (void)stdctl::NotifyCommand(h, CBN_SELCHANGE);
}

// Arrow keys on a closed box (or in the open list) move the selection.
bool NavigateKey(HWND h, ComboState& s, WPARAM vk) {
    // Returns true when the key is used up; on false the caller passes it on to the edit or
    // DefWindowProc. The high bit of GetKeyState means the key is down.
    bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    // F4 and Alt with an arrow toggle the list, and closing it this way accepts the highlighted
    // row.
    if (vk == VK_F4 || ((vk == VK_DOWN || vk == VK_UP) && alt)) {
        if (s.dropped)
            CloseUp(h, s, true);
        else
            DropDown(h, s);
        return true;
    }
    // Enter and Escape are taken only while the list is open, so a closed box leaves them to its
    // surroundings.
    if (s.dropped) {
        if (vk == VK_RETURN) {
            CloseUp(h, s, true);
            return true;
        }
        if (vk == VK_ESCAPE) {
            CloseUp(h, s, false);
            return true;
        }
    }
    int n = s.list ? static_cast<int>(SendMessage(s.list, LB_GETCOUNT, 0, 0)) : 0;
    // With no items the vertical arrows are still swallowed, while other keys go on to the caller.
    if (n == 0) return vk == VK_UP || vk == VK_DOWN;
    // In an open list the step starts from the highlighted row, which can differ from sel.
    int cur = s.dropped ? static_cast<int>(SendMessage(s.list, LB_GETCURSEL, 0, 0)) : s.sel;
    int to = cur;
    switch (vk) {
        case VK_UP:
            // Starting from no selection (-1), Up and Down both land on item 0.
            to = cur <= 0 ? 0 : cur - 1;
            break;
        case VK_DOWN:
            to = std::min(n - 1, cur + 1);
            break;
        case VK_PRIOR:
            // A page is one row less than the visible count, so one row stays as context: with 8
            // rows, 20 goes to 13.
            to = std::max(0, cur - s.minVisible + 1);
            break;
        case VK_NEXT:
            // No selection counts as row 0, so the first Page Down lands on row 7 if the list is
            // long enough.
            to = std::min(n - 1, std::max(0, cur) + s.minVisible - 1);
            break;
        case VK_HOME:
            // With an edit, Home and End belong to the text caret.
            if (s.edit) return false;
            to = 0;
            break;
        case VK_END:
            if (s.edit) return false;
            to = n - 1;
            break;
        default:
            return false;
    }
    // At either end the key is used up without a notification.
    if (to == cur) return true;
    if (s.dropped) {
        // The open list follows each step and sel moves at once, but dropSel stays at the row from
        // the opening so that CloseUp can still tell a change.
        SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
        SetEditText(h, s, ItemText(s, to));
        s.sel = to;
        InvalidateRect(h, nullptr, TRUE);
    } else {
        Select(h, s, to);
    }
    (void)stdctl::NotifyCommand(h, CBN_SELCHANGE);
    return true;
}

// Draws in layers and stops early: a simple box needs just the background, a box with an edit
// stops after field and button, and a drop-down list also draws its selected item.
void PaintCombo(HWND h, HDC dc) {
    ComboState& s = ComboStates().Get(h);
    RECT rc;
    GetClientRect(h, &rc);
    bool enabled = IsWindowEnabled(h) != 0;
    HBRUSH face = stdctl::ControlBrush(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, face);
    if (ComboType(h) == CBS_SIMPLE) return;
    // The sunken field.
    RECT field = rc;
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    HBRUSH br = stdctl::ControlBrush(h, dc, WM_CTLCOLOREDIT);
    // Taken right after ControlBrush, which may have set it, and used below for an enabled box.
    COLORREF text = GetTextColor(dc);
    FillRect(dc, &field, br);
    RECT b = ButtonRect(h);
    DrawFrameControl(
        dc, &b, DFC_SCROLL,
        DFCS_SCROLLCOMBOBOX | (s.buttonDown ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
    if (s.edit) return;
    RECT item = ComboItemRect(h);
    InflateRect(&item, -1, -1);
    DWORD st = stdctl::StyleOf(h);
    // While the list is open, the highlight belongs to the row in the list, not to the field.
    bool highlight = s.focus && !s.dropped;
    // The parent paints the field. Without a selection itemID is -1 converted to unsigned and
    // itemData is 0, so the handler must expect both.
    if (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        DRAWITEMSTRUCT di;
        di.CtlType = ODT_COMBOBOX;
        di.CtlID = static_cast<UINT>(stdctl::CtlId(h));
        di.itemID = static_cast<UINT>(s.sel);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED) |
                       0x1000 /* ODS_COMBOBOXEDIT */;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = item;
        di.itemData =
            s.sel >= 0 && s.list
                ? static_cast<ULONG_PTR>(SendMessage(s.list, LB_GETITEMDATA, static_cast<WPARAM>(s.sel), 0))
                : 0;
        if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    if (highlight) {
        FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
    }
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());
    SetBkMode(dc, TRANSPARENT);
    std::string t = GetWindowTextString(h);
    RECT tr = item;
    tr.left += 2;
    // DT_NOPREFIX shows an ampersand in an item as it is, without turning it into an underline.
    DrawText(dc, t.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (highlight) DrawFocusRect(dc, &item);
    SelectObject(dc, oldFont);
}

// Must run after anything that changes the client size or the font. The popup list is not placed
// here; DropDown does that at each opening.
void LayoutChildren(HWND h, ComboState& s) {
    RECT item = ComboItemRect(h);
    if (s.edit) {
        if (ComboType(h) == CBS_SIMPLE)
            MoveWindow(s.edit, item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
        else
            MoveWindow(s.edit, item.left + 1, item.top + 1, item.right - item.left - 2,
                       item.bottom - item.top - 2, TRUE);
    }
    if (s.list && ComboType(h) == CBS_SIMPLE) {
        RECT rc;
        GetClientRect(h, &rc);
        // A simple box gives its list all the height below the edit, or none when the window is
        // too low.
        MoveWindow(s.list, 0, item.bottom, rc.right, std::max(0, static_cast<int>(rc.bottom - item.bottom)),
                   TRUE);
    }
}

LRESULT ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The edit child passes navigation keys to its combo box.
LRESULT ComboEditSub(HWND e, UINT msg, WPARAM wp, LPARAM lp, HWND combo) {
    // Looked up by handle for each message, since the edit may still get messages when the box has
    // no record; they then go to DefWindowProc.
    ComboState* s = ComboStates().Find(combo);
    WNDPROC old = s ? s->editOld : WNDPROC(&DefWindowProc);
    if (s) {
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
            // May destroy the box through a notification, so nothing but the return follows when
            // the key was used.
            if (NavigateKey(combo, *s, wp)) return 0;
        } else if (msg == WM_CHAR && (wp == VK_RETURN || wp == VK_ESCAPE) && s->dropped) {
            return 0;
        } else if (msg == WM_GETDLGCODE && s->dropped) {
            // Asks for Enter and Escape too, which a dialog would otherwise treat as its default
            // and cancel buttons.
            return CallWindowProc(old, e, msg, wp, lp) | DLGC_WANTALLKEYS;
        }
    }
    return CallWindowProc(old, e, msg, wp, lp);
}

// Creates the list first, then the edit if the type has one, and lays them out at the end. It
// returns 0 even if a child could not be made, so creation goes on and later code relies on the
// null tests.
LRESULT OnCreate(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    DWORD st = stdctl::StyleOf(h);
    DWORD t = st & CBS_TYPEMASK;
    // LBS_NOINTEGRALHEIGHT makes the list keep the exact height it is given instead of rounding to
    // whole rows.
    DWORD lbStyle = LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (st & CBS_SORT) lbStyle |= LBS_SORT;
    if (st & CBS_OWNERDRAWFIXED) lbStyle |= LBS_OWNERDRAWFIXED;
    if (st & CBS_OWNERDRAWVARIABLE) lbStyle |= LBS_OWNERDRAWVARIABLE;
    if (st & CBS_HASSTRINGS || !(st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
        lbStyle |= LBS_HASSTRINGS;
    if (t == CBS_SIMPLE) {
        // Made with no size; LayoutChildren below gives it one.
        s.list = CreateWindowEx(WS_EX_CLIENTEDGE, kComboLBoxClass, "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | lbStyle, 0, 0, 0, 0, h, nullptr, nullptr,
                                nullptr);
    } else {
        // A popup is not clipped by the box or its parent. It lacks WS_VISIBLE and so stays hidden
        // until DropDown shows it.
        s.list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboLBoxClass, "",
                                WS_POPUP | WS_BORDER | lbStyle, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
    }
    // Gives the list the handle of the box it works for.
    if (s.list) SendMessage(s.list, stdctl::LBCB_SETOWNER, reinterpret_cast<WPARAM>(h), 0);
    if (t != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ((st & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
        s.edit = CreateWindowEx(t == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, kEditClass, "", es, 0, 0, 0, 0, h,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kComboEditId)), nullptr,
                                nullptr);
        if (s.edit) {
            // Dropping into the edit is harmless: with no combo state the subclass passes through.
            s.editOld = GetWindowProc(s.edit);
            // Captures the handle by value and not the state, whose life ends before that of the
            // closure may.
            s.editSub =
                MakeWndProc([h](HWND e, UINT m, WPARAM w, LPARAM l) { return ComboEditSub(e, m, w, l, h); });
            SetWindowProc(s.edit, s.editSub);
        }
    }
    LayoutChildren(h, s);
    return 0;
}

// While the list is open the box also wants Enter and Escape, which close it.
LRESULT OnGetDlgCode(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    LRESULT r = DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (s.dropped) r |= DLGC_WANTALLKEYS;
    return r;
}

LRESULT OnSetFont(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    // Stored before the layout, which takes the edit strip's height from it in a simple box.
    s.font = reinterpret_cast<HFONT>(wp);
    if (s.edit) SendMessage(s.edit, WM_SETFONT, wp, lp);
    if (s.list) SendMessage(s.list, WM_SETFONT, wp, lp);
    LayoutChildren(h, s);
    if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnSetText(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (s.edit) return SendMessage(s.edit, WM_SETTEXT, wp, lp);
    // A drop-down list shows only its items: the text selects the matching item.
    std::string t = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    // Starting at -1 searches the whole list for an exact match.
    int i = s.list ? static_cast<int>(SendMessage(s.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(t.c_str())))
                   : -1;
    // Text that matches no item changes nothing.
    if (i < 0) return CB_ERR;
    Select(h, s, i);
    return TRUE;
}

LRESULT OnEnable(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (s.edit) EnableWindow(s.edit, wp != 0);
    // A popup list needs no such call, as a simple box alone keeps its list on show.
    if (s.list && ComboType(h) == CBS_SIMPLE) EnableWindow(s.list, wp != 0);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnSetFocus(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (s.edit) {
        // The edit's EN_SETFOCUS then sets the flag and notifies in OnCommand, so the parent is
        // not told twice.
        SetFocus(s.edit);
        return 0;
    }
    s.focus = true;
    InvalidateRect(h, nullptr, TRUE);
    (void)stdctl::NotifyCommand(h, CBN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    HWND to = reinterpret_cast<HWND>(wp);
    // Focus going to the box's own edit has not left the combo box. The second test matters when
    // both handles are null: losing the focus to no window is still a loss.
    if (to == s.edit && s.edit) return 0;
    // Leaving the box closes the list without accepting the highlighted row.
    if (s.dropped) CloseUp(h, s, false);
    if (!ComboStates().Find(h)) return 0;
    s.focus = false;
    InvalidateRect(h, nullptr, TRUE);
    (void)stdctl::NotifyCommand(h, CBN_KILLFOCUS);
    return 0;
}

// Translates the edit's notices into the combo box's own, so the parent deals with one control.
LRESULT OnCommand(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (s.edit && reinterpret_cast<HWND>(lp) == s.edit) {
        switch (HIWORD(static_cast<DWORD>(wp))) {
            case EN_CHANGE:
                // Text written by SetEditText is left out; the code that changed the selection
                // reports it separately where needed.
                if (!s.inSetText) (void)stdctl::NotifyCommand(h, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (!s.inSetText) (void)stdctl::NotifyCommand(h, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                s.focus = true;
                (void)stdctl::NotifyCommand(h, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS: {
                // Focus that moved to the box itself is still inside the control, so no loss is
                // reported.
                HWND now = GetFocus();
                if (now != h) {
                    if (s.dropped) CloseUp(h, s, false);
                    if (!ComboStates().Find(h)) return 0;
                    s.focus = false;
                    (void)stdctl::NotifyCommand(h, CBN_KILLFOCUS);
                }
                break;
            }
            default:
                break;
        }
    }
    return 0;
}

// A press on an open box just closes it. Otherwise a drop-down list opens from anywhere in the
// box, a box with an edit only from its button.
LRESULT OnLButtonDown(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT b = ButtonRect(h);
    if (ComboType(h) == CBS_SIMPLE) return 0;
    if (s.dropped) {
        CloseUp(h, s, false);
        return 0;
    }
    if (ComboType(h) == CBS_DROPDOWNLIST || PtInRect(&b, p)) {
        if (GetFocus() != h && GetFocus() != s.edit) SetFocus(s.edit ? s.edit : h);
        // The focus change may have destroyed the box through another window's handler.
        if (!ComboStates().Find(h)) return 0;
        DropDown(h, s);
    }
    return 0;
}

LRESULT OnChar(HWND h, ComboState& s, UINT msg, WPARAM wp, LPARAM lp) {
    // Control characters such as Enter and Escape are below 0x20 and do not search.
    if (!s.edit && wp >= 0x20) {
        // Typing selects the next item that starts with the character.
        std::string ch = stdctl::EncodeCp(static_cast<unsigned>(wp));
        // The search begins after the current item and wraps round, so repeating a letter steps
        // through its matches: with Apple, Avocado and Banana, the key a moves from 0 to 1 and
        // back to 0.
        int i = static_cast<int>(SendMessage(s.list, LB_FINDSTRING,
                                             static_cast<WPARAM>(static_cast<INT_PTR>(s.sel)),
                                             reinterpret_cast<LPARAM>(ch.c_str())));
        if (i >= 0 && i != s.sel) {
            if (s.dropped) SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            Select(h, s, i);
            (void)stdctl::NotifyCommand(h, CBN_SELCHANGE);
        }
        return 0;
    }
    if (s.edit) return SendMessage(s.edit, msg, wp, lp);
    return 0;
}

LRESULT OnAddString(HWND h, ComboState& s, UINT msg, WPARAM wp, LPARAM lp) {
    if (!s.list) return CB_ERR;
    LRESULT r = SendMessage(s.list, msg == CB_ADDSTRING ? LB_ADDSTRING : LB_INSERTSTRING, wp, lp);
    // An item placed at or before the selection pushes it down: with sel 2, inserting at 1 gives
    // 3, while inserting at 3 leaves it. Negative results are errors and change nothing.
    if (r >= 0 && s.sel >= r) s.sel++;
    return r;
}

LRESULT OnDeleteString(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (!s.list) return CB_ERR;
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    LRESULT r = SendMessage(s.list, LB_DELETESTRING, wp, lp);
    if (r >= 0) {
        // Deleting the selected item clears selection and text; deleting one before it shifts the
        // index, so sel 3 becomes 2 when item 1 goes.
        if (s.sel == i)
            Select(h, s, -1);
        else if (s.sel > i)
            s.sel--;
    }
    return r;
}

LRESULT OnResetContent(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (s.list) SendMessage(s.list, LB_RESETCONTENT, 0, 0);
    // Set directly, as the emptied list has no selection left to clear; the text goes too,
    // including anything typed.
    s.sel = -1;
    SetEditText(h, s, std::string());
    return CB_OKAY;
}

LRESULT OnSetCurSel(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    Select(h, s, i);
    // Passing -1 clears the selection and still answers CB_ERR, as does an index out of range.
    return i >= 0 && s.sel == i ? i : CB_ERR;
}

LRESULT OnSelectString(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (!s.list) return CB_ERR;
    int i = static_cast<int>(SendMessage(s.list, LB_FINDSTRING, wp, lp));
    // Without a match the old selection stays and the negative search result is returned.
    if (i >= 0) Select(h, s, i);
    return i;
}

LRESULT OnSetEditSel(HWND h, ComboState& s, WPARAM wp, LPARAM lp) {
    if (!s.edit) return CB_ERR;
    // The message packs start and end into the two words of lp, while EM_SETSEL wants them apart.
    // They are sign-extended so that 0xFFFF arrives as -1.
    SendMessage(s.edit, EM_SETSEL,
                static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp))))),
                static_cast<SHORT>(HIWORD(static_cast<DWORD>(lp))));
    return TRUE;
}

// Sends each message to its handler. Before WM_NCCREATE and after WM_NCDESTROY there is no record,
// and DefWindowProc answers.
LRESULT ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        ComboStates().Get(h);
        // The scroll bars a caller asks for belong to the drop-down list, which shows its own; the
        // combo box itself never has a system scroll bar beside its edit and button.
        DWORD st = stdctl::StyleOf(h);
        if (st & (WS_VSCROLL | WS_HSCROLL))
            SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(st & ~(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProc(h, msg, wp, lp);
    }
    ComboState* sp = ComboStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    ComboState& s = *sp;
    switch (msg) {
        case WM_STYLECHANGING:
            // The new style is edited before it is applied, so a later style change cannot bring
            // the scroll bars back.
            if (static_cast<int>(static_cast<INT_PTR>(wp)) == GWL_STYLE && lp)
                reinterpret_cast<STYLESTRUCT*>(lp)->styleNew &= ~(WS_VSCROLL | WS_HSCROLL);
            break;
        case WM_CREATE:
            return OnCreate(h, s, wp, lp);
        case WM_DESTROY:
            if (s.list) DestroyWindow(s.list);
            // Later messages of the teardown then skip the list.
            s.list = nullptr;
            break;
        case WM_NCDESTROY:
            // Needs the record, so it precedes Drop; after that s must not be touched.
            if (s.editSub) RetireWndProc(s.editSub, s.editOld);
            ComboStates().Drop(h);
            break;
        case WM_SIZE:
            LayoutChildren(h, s);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return OnGetDlgCode(h, s, wp, lp);
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintCombo, r);
            return r;
        }
        case WM_SETFONT:
            return OnSetFont(h, s, wp, lp);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_SETTEXT:
            return OnSetText(h, s, wp, lp);
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            // Without an edit, DefWindowProc returns the window text that SetEditText stored.
            if (s.edit) return SendMessage(s.edit, msg, wp, lp);
            break;
        case WM_ENABLE:
            return OnEnable(h, s, wp, lp);
        case WM_SETFOCUS:
            return OnSetFocus(h, s, wp, lp);
        case WM_KILLFOCUS:
            return OnKillFocus(h, s, wp, lp);
        case WM_COMMAND:
            return OnCommand(h, s, wp, lp);
        case WM_CTLCOLORLISTBOX: {
            // Its list's colours come from the combo box's parent.
            HWND parent = GetParent(h);
            LRESULT r = parent ? SendMessage(parent, msg, wp, lp) : 0;
            return r ? r : DefWindowProc(h, msg, wp, lp);
        }
        case stdctl::CBLB_CLOSE:
            // The list sends this when a click in it ends; a nonzero wp means a row was chosen.
            if (ComboType(h) == CBS_SIMPLE)
                ChooseFromSimpleList(h, s, wp != 0);
            else
                CloseUp(h, s, wp != 0);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnLButtonDown(h, s, wp, lp);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (NavigateKey(h, s, wp)) return 0;
            break;
        case WM_CHAR:
            return OnChar(h, s, msg, wp, lp);
        case WM_MOUSEWHEEL:
            // Each wheel message moves one item whatever its size, and is ignored while the list
            // is open.
            if (!s.dropped) NavigateKey(h, s, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? VK_UP : VK_DOWN);
            return 0;
        case CB_ADDSTRING:
        case CB_INSERTSTRING:
            return OnAddString(h, s, msg, wp, lp);
        case CB_DELETESTRING:
            return OnDeleteString(h, s, wp, lp);
        case CB_RESETCONTENT:
            return OnResetContent(h, s, wp, lp);
        case CB_GETCOUNT:
            return s.list ? SendMessage(s.list, LB_GETCOUNT, 0, 0) : 0;
        case CB_GETCURSEL:
            return s.sel;
        case CB_SETCURSEL:
            return OnSetCurSel(h, s, wp, lp);
        case CB_GETLBTEXT:
            return s.list ? SendMessage(s.list, LB_GETTEXT, wp, lp) : CB_ERR;
        case CB_GETLBTEXTLEN:
            return s.list ? SendMessage(s.list, LB_GETTEXTLEN, wp, lp) : CB_ERR;
        case CB_FINDSTRING:
            return s.list ? SendMessage(s.list, LB_FINDSTRING, wp, lp) : CB_ERR;
        case CB_FINDSTRINGEXACT:
            return s.list ? SendMessage(s.list, LB_FINDSTRINGEXACT, wp, lp) : CB_ERR;
        case CB_SELECTSTRING:
            return OnSelectString(h, s, wp, lp);
        case CB_GETITEMDATA:
            return s.list ? SendMessage(s.list, LB_GETITEMDATA, wp, lp) : CB_ERR;
        case CB_SETITEMDATA:
            return s.list ? SendMessage(s.list, LB_SETITEMDATA, wp, lp) : CB_ERR;
        case CB_GETITEMHEIGHT:
            // Item -1 stands for the field itself rather than a list row.
            if (static_cast<int>(static_cast<INT_PTR>(wp)) == -1)
                return ComboItemRect(h).bottom - ComboItemRect(h).top;
            return s.list ? SendMessage(s.list, LB_GETITEMHEIGHT, wp, 0) : CB_ERR;
        case CB_SETITEMHEIGHT:
            // A height for the field is accepted but has no effect, since the field follows the
            // window size.
            if (static_cast<int>(static_cast<INT_PTR>(wp)) == -1) return 0;
            return s.list ? SendMessage(s.list, LB_SETITEMHEIGHT, wp, lp) : CB_ERR;
        case CB_SHOWDROPDOWN:
            // Hiding the list this way does not accept the highlighted row. The answer is TRUE
            // even when nothing changed.
            if (wp)
                DropDown(h, s);
            else
                CloseUp(h, s, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return s.dropped ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT:
            if (lp && s.list) GetWindowRect(s.list, reinterpret_cast<RECT*>(lp));
            return TRUE;
        case CB_GETEDITSEL:
            return s.edit ? SendMessage(s.edit, EM_GETSEL, wp, lp) : CB_ERR;
        case CB_SETEDITSEL:
            return OnSetEditSel(h, s, wp, lp);
        case CB_LIMITTEXT:
            if (s.edit) SendMessage(s.edit, EM_LIMITTEXT, wp, 0);
            return TRUE;
        case CB_GETTOPINDEX:
            return s.list ? SendMessage(s.list, LB_GETTOPINDEX, 0, 0) : CB_ERR;
        case CB_SETTOPINDEX:
            return s.list ? SendMessage(s.list, LB_SETTOPINDEX, wp, 0) : CB_ERR;
        case CB_SETDROPPEDWIDTH:
            s.droppedWidth = static_cast<int>(wp);
            return s.droppedWidth;
        case CB_GETDROPPEDWIDTH:
            return s.droppedWidth;
        case CB_SETMINVISIBLE:
            // Zero or less is refused, because the paging steps rely on at least one row.
            if (static_cast<int>(wp) <= 0) return FALSE;
            s.minVisible = static_cast<int>(wp);
            return TRUE;
        case CB_GETMINVISIBLE:
            return s.minVisible;
        case CB_SETEXTENDEDUI:
        case CB_GETEXTENDEDUI:
            return 0;
        case CB_GETCOMBOBOXINFO:
            return GetComboBoxInfo(h, reinterpret_cast<COMBOBOXINFO*>(lp));
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// Fails for a handle without a combo record as well as for a null info.
BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
    ComboState* s = ComboStates().Find(combo);
    if (!s || !info) return FALSE;
    info->rcItem = ComboItemRect(combo);
    info->rcButton = ButtonRect(combo);
    info->stateButton = s->dropped ? STATE_SYSTEM_PRESSED : 0;
    info->hwndCombo = combo;
    // In a drop-down list the box itself plays the part of the item window.
    info->hwndItem = s->edit ? s->edit : combo;
    info->hwndList = s->list;
    return TRUE;
}

void RegisterComboBoxClass() {
    // The box is made of an edit and a list window.
    RegisterEditClass();
    // OnCreate makes its children by class name, so these classes have to exist before the first
    // combo box is created.
    RegisterListBoxClasses();
    stdctl::RegisterSystemClass(kComboBoxClass, &ComboProc,
                                CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace win
