/*
 * Implements the list box and the drop-down list of a combo box as two window classes that share
 * one window procedure. The procedure looks up the window's state in a table and passes it by
 * reference to a handler for the message, so a reference must not be used after a notice has
 * destroyed the window. Input in an ordinary list ends in UserSelect, which changes the selection,
 * scrolls and notifies, while mouse input in a combo box's list only moves the current item and
 * reports the close to its owner. Scrolling counts in items, not pixels, and goes through SetTop,
 * which keeps the bar in step. Changes only invalidate the window, and PaintListBox later draws
 * from the state.
 */
#include "platform/controls/listbox.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/ctltypes.h"
#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

// One row. Insert fills either the text or data with the caller's value, depending on HasStrings.
// The selected flag counts only in multi-selection lists, and a height of 0 means that the list's
// common itemHeight applies.
struct ListBoxItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;
};

// State of one window, made at WM_NCCREATE and dropped at WM_NCDESTROY. A single-selection list
// keeps its selection in cur, a multi-selection list in the selected flags of its items, so code
// that reads the selection must first ask MultiSel.
struct ListState {
    std::vector<ListBoxItem> items;
    int cur = -1;   // single-selection: the selected item
    int caret = 0;  // focus item
    // Fixed end of a Shift range in an extended-selection list; a selection made without Shift
    // moves it.
    int anchor = 0;
    // Index of the first item shown, which is also the position of the scroll bar.
    int top = 0;
    // Pixels per item. WM_NCCREATE replaces this start value with the line height of the default
    // font.
    int itemHeight = 13;
    HFONT font = nullptr;
    bool focus = false;
    // The list follows a mouse drag; cleared on button up and when the capture goes elsewhere.
    bool tracking = false;
    bool combo = false;  // a combo box's drop-down list
    // Made with WS_VSCROLL: the bar comes and goes with the items, though the style bit goes with
    // the bar while it is hidden.
    bool vscroll = false;
    // The combo box this list belongs to, null until LBCB_SETOWNER sets it.
    HWND owner = nullptr;
    // Text typed so far for the search in OnChar; a pause of more than a second after searchTime
    // (milliseconds) starts it anew.
    std::string search;
    DWORD searchTime = 0;
};

// The table is a function-local static, so it is built on first use and does not depend on the
// order in which static objects are initialised.
stdctl::StateTable<ListState>& ListBoxStates() {
    static stdctl::StateTable<ListState> t;
    return t;
}

// True for both kinds of multi-selection; code that treats extended selection differently tests
// LBS_EXTENDEDSEL itself.
bool MultiSel(HWND h) {
    return (stdctl::StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool OwnerDraw(HWND h) {
    return (stdctl::StyleOf(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
// An owner-drawn list without LBS_HASSTRINGS stores just the caller's value for an item, so
// inserting, reading and finding items all branch on this.
bool HasStrings(HWND h) {
    return !OwnerDraw(h) || (stdctl::StyleOf(h) & LBS_HASSTRINGS);
}
int Count(const ListState& s) {
    return static_cast<int>(s.items.size());
}

// Owner-draw messages of a combo box's list carry the id of the combo box and go to the parent of
// the combo box, as if it had sent them itself.
HWND NotifyTarget(HWND h, const ListState& s) {
    return s.combo ? s.owner : h;
}

// False when the notice destroyed the list (see stdctl::NotifyCommand).
[[nodiscard]] bool Notify(HWND h, const ListState& s, WORD code) {
    if (s.combo) return true;  // the combo box sends its own notifications
    // Without LBS_NOTIFY nothing is sent, so the list cannot have been destroyed and the answer is
    // true.
    return !(stdctl::StyleOf(h) & LBS_NOTIFY) || stdctl::NotifyCommand(h, code);
}

// Accepts any index: one outside the list gets the common height, which is why LB_GETITEMHEIGHT
// can pass its parameter unchecked.
int ItemHeight(HWND h, const ListState& s, int i) {
    if ((stdctl::StyleOf(h) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < Count(s) &&
        s.items[static_cast<std::size_t>(i)].height > 0)
        return s.items[static_cast<std::size_t>(i)].height;
    return s.itemHeight;
}

// Number of whole items shown from the top on, at least 1. In a client area 100 pixels high with
// items of 13, seven fit (91) and the eighth (104) does not, so the result is 7. Where the items
// end sooner, the result is the number of items left.
int PageSize(HWND h, const ListState& s) {
    RECT rc;
    GetClientRect(h, &rc);
    int y = 0, n = 0;
    for (int i = s.top; i < Count(s); ++i) {
        y += ItemHeight(h, s, i);
        if (y > rc.bottom) break;
        ++n;
    }
    // Nothing was counted, either because the list has no items from the top on or because the
    // first one is taller than the window, so the page is estimated from the common height.
    if (n == 0) n = std::max(1, static_cast<int>(rc.bottom / std::max(1, s.itemHeight)));
    return std::max(1, n);
}

// Adds up the heights between the top and the item, so items scrolled out above get negative
// coordinates. With top 2 and a height of 13, item 4 spans 26 to 39 and item 0 spans -26 to -13.
RECT ItemRect(HWND h, const ListState& s, int i) {
    RECT rc;
    GetClientRect(h, &rc);
    int y = 0;
    if (i >= s.top) {
        for (int k = s.top; k < i; ++k) y += ItemHeight(h, s, k);
    } else {
        for (int k = i; k < s.top; ++k) y -= ItemHeight(h, s, k);
    }
    return RECT{0, y, rc.right, y + ItemHeight(h, s, i)};
}

// Returns the nearest item even for a point beside the list, and reports through outside whether
// the point missed the client area or lay below the last item. The result is -1 only for an empty
// list, so callers must check both answers.
int ItemAt(HWND h, const ListState& s, POINT p, bool* outside) {
    RECT rc;
    GetClientRect(h, &rc);
    *outside = !PtInRect(&rc, p);
    if (Count(s) == 0) return -1;
    int y = 0;
    // Above the window the answer is the item before the top, which lets a drag scroll up one item
    // at a time through EnsureVisible.
    if (p.y < 0) return std::max(0, s.top - 1);
    for (int i = s.top; i < Count(s); ++i) {
        int ih = ItemHeight(h, s, i);
        if (p.y < y + ih) return i;
        y += ih;
    }
    *outside = true;
    return Count(s) - 1;
}

void UpdateScroll(HWND h, ListState& s) {
    if (stdctl::StyleOf(h) & WS_VSCROLL) s.vscroll = true;
    // A list created without a scroll bar must not reach SetScrollInfo, which could make one
    // appear.
    if (!s.vscroll) return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS |
               ((stdctl::StyleOf(h) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    // The range holds item indices. With 10 items and a page of 7 the bar runs from 0 to 9 and its
    // last position is 9 - 7 + 1 = 3, the same limit that SetTop computes as 10 - 7.
    si.nMax = std::max(0, Count(s) - 1);
    si.nPage = static_cast<UINT>(PageSize(h, s));
    si.nPos = s.top;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Clamps the top, so callers may pass values before the start or past the end. An unchanged top
// returns early without touching the scroll bar; code that changed the number of items or the
// window size must therefore call UpdateScroll itself.
void SetTop(HWND h, ListState& s, int top) {
    int maxTop = std::max(0, Count(s) - PageSize(h, s));
    // The page size depends on the top for variable heights; the last page is approximate then.
    top = std::clamp(top, 0, std::max(0, maxTop));
    if (top == s.top) return;
    s.top = top;
    InvalidateRect(h, nullptr, TRUE);
    UpdateScroll(h, s);
}

// Scrolls no further than needed: an item above the top becomes the top, one below the page
// becomes the last on it. With top 0 and a page of 7, item 9 moves the top to 9 - 7 + 1 = 3.
void EnsureVisible(HWND h, ListState& s, int i) {
    if (i < 0 || i >= Count(s)) return;
    if (i < s.top) {
        SetTop(h, s, i);
        return;
    }
    int page = PageSize(h, s);
    if (i >= s.top + page) SetTop(h, s, i - page + 1);
}

// Sets the single selection without notifying anyone, which suits program messages and the combo
// box's list; user input in an ordinary list goes through UserSelect. An index outside the list
// clears the selection and leaves the caret where it was.
void SetCur(HWND h, ListState& s, int i) {
    if (i < -1 || i >= Count(s)) i = -1;
    if (s.cur == i) return;
    s.cur = i;
    if (i >= 0) s.caret = i;
    InvalidateRect(h, nullptr, TRUE);
}

// The index must be valid, because the multi-selection branch reads the item directly.
bool IsSelected(HWND h, const ListState& s, int i) {
    if (MultiSel(h)) return s.items[static_cast<std::size_t>(i)].selected;
    return i == s.cur;
}

// Asks for the background brush first, fills the client area, then draws from the top item down to
// the last one that is at least partly visible.
void PaintListBox(HWND h, HDC dc) {
    ListState& s = ListBoxStates().Get(h);
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH br = nullptr;
    if (s.combo && s.owner) {
        // The list of a combo box asks the combo box, which tells who asks (the list itself).
        br = reinterpret_cast<HBRUSH>(SendMessage(s.owner, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(h)));
        if (!br)
            br = reinterpret_cast<HBRUSH>(DefWindowProc(h, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(h)));
    } else {
        br = stdctl::ControlBrush(h, dc, WM_CTLCOLORLISTBOX);
    }
    // Read after the colour message, because the window that answered it may have set both colours
    // in the DC. The loop changes the DC colours for each item and needs these values for the
    // unselected ones.
    COLORREF text = GetTextColor(dc), bk = GetBkColor(dc);
    FillRect(dc, &rc, br);
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());
    bool enabled = IsWindowEnabled(h) != 0;
    for (int i = s.top; i < Count(s); ++i) {
        RECT ir = ItemRect(h, s, i);
        if (ir.top >= rc.bottom) break;
        bool sel = IsSelected(h, s, i);
        bool focusItem = s.focus && i == s.caret;
        // For owner-drawn items the parent draws everything, highlight and focus included, from
        // the state bits given here.
        if (OwnerDraw(h)) {
            DRAWITEMSTRUCT di;
            di.CtlType = s.combo ? ODT_COMBOBOX : ODT_LISTBOX;
            di.CtlID = static_cast<UINT>(stdctl::CtlId(NotifyTarget(h, s)));
            di.itemID = static_cast<UINT>(i);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState =
                (sel ? ODS_SELECTED : 0) | (focusItem ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            di.hwndItem = NotifyTarget(h, s);
            di.hDC = dc;
            di.rcItem = ir;
            di.itemData = s.items[static_cast<std::size_t>(i)].data;
            if (HWND p = GetParent(NotifyTarget(h, s)))
                SendMessage(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
            continue;
        }
        if (sel) {
            FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
        }
        SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : bk);
        SetBkMode(dc, TRANSPARENT);
        RECT tr = ir;
        tr.left += 2;
        // The text is drawn with its explicit length, and DT_NOPREFIX keeps an ampersand from
        // being taken as an underline mark.
        const std::string& t = s.items[static_cast<std::size_t>(i)].text;
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        if (focusItem && !s.combo) DrawFocusRect(dc, &ir);
    }
    // The DC must not keep the list's font selected after painting.
    SelectObject(dc, oldFont);
}

// Three-way order for sorting and searching. When one text is the start of the other the shorter
// comes first, so "Ab" against "abc" gives -1.
int CompareText(const std::string& a, const std::string& b) {
    // Case-insensitive for ASCII letters, bytewise otherwise.
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned bytes make values from 0x80 up sort after ASCII whether or not plain char is
        // signed.
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// An empty prefix matches every text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && CompareText(text.substr(0, prefix.size()), prefix) == 0;
}

// Searches from the item after the given one, wraps round, and looks at the given item last. With
// 5 items and after = 3 the order is 4, 0, 1, 2, 3. An index outside the list starts the search at
// item 0, as does -1.
int Find(const ListState& s, int after, const std::string& str, bool exact) {
    int n = Count(s);
    if (n == 0) return static_cast<int>(LB_ERR);
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::string& t = s.items[static_cast<std::size_t>(i)].text;
        if (exact ? CompareText(t, str) == 0 : StartsWithNoCase(t, str)) return i;
    }
    return static_cast<int>(LB_ERR);
}

// Shared by LB_ADDSTRING and LB_INSERTSTRING; returns the index where the item ended up.
int Insert(HWND h, ListState& s, int index, LPARAM lp, bool sorted) {
    ListBoxItem it;
    if (HasStrings(h))
        it.text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    else
        it.data = static_cast<ULONG_PTR>(lp);
    // Stepping past equal texts puts a new item behind its equals, so they keep the order in which
    // they were added.
    if (sorted && HasStrings(h)) {
        index = 0;
        while (index < Count(s) && CompareText(s.items[static_cast<std::size_t>(index)].text, it.text) <= 0)
            ++index;
    } else if (index < 0 || index > Count(s)) {
        index = Count(s);
    }
    // The parent is asked for the height before the item is in the list, so itemID is the index it
    // is about to get. The common height is filled in first and stays if the parent does not
    // answer.
    if ((stdctl::StyleOf(h) & LBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT mi;
        mi.CtlType = s.combo ? ODT_COMBOBOX : ODT_LISTBOX;
        mi.CtlID = static_cast<UINT>(stdctl::CtlId(NotifyTarget(h, s)));
        mi.itemID = static_cast<UINT>(index);
        mi.itemHeight = static_cast<UINT>(s.itemHeight);
        mi.itemData = static_cast<ULONG_PTR>(lp);
        if (HWND p = GetParent(NotifyTarget(h, s)))
            SendMessage(p, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
        it.height = static_cast<int>(mi.itemHeight);
    }
    s.items.insert(s.items.begin() + index, std::move(it));
    // Keeps the selection on the same item: with cur 2, an insertion at 1 makes it 3. A cur of -1
    // stays, since the index is never negative here.
    if (s.cur >= index) ++s.cur;
    // The count already includes the new item, so the first item of an empty list leaves the caret
    // at 0.
    if (s.caret >= index && Count(s) > 1) ++s.caret;
    InvalidateRect(h, nullptr, TRUE);
    UpdateScroll(h, s);
    return index;
}

// Selection change by the user: sets the selection and notifies. False when the notice destroyed
// the list.
[[nodiscard]] bool UserSelect(HWND h, ListState& s, int i, bool shift, bool ctrl) {
    // True here means only that no notice destroyed the list, not that the selection changed.
    if (i < 0 || i >= Count(s) || (stdctl::StyleOf(h) & LBS_NOSEL)) return true;
    DWORD st = stdctl::StyleOf(h);
    // A plain click selects one item and sets the anchor; Ctrl toggles one item and keeps the
    // others; Shift selects from the anchor to the item and leaves the anchor in place. With the
    // anchor at 2, Shift on 5 selects 2 to 5 and then Shift on 1 selects 1 to 2. Ctrl with Shift
    // adds the range to what is selected.
    if (st & LBS_EXTENDEDSEL) {
        if (!ctrl)
            for (auto& it : s.items) it.selected = false;
        if (shift) {
            for (int k = std::min(s.anchor, i); k <= std::max(s.anchor, i); ++k)
                s.items[static_cast<std::size_t>(k)].selected = true;
        } else {
            s.items[static_cast<std::size_t>(i)].selected =
                ctrl ? !s.items[static_cast<std::size_t>(i)].selected : true;
            s.anchor = i;
        }
        s.caret = i;
    } else if (st & LBS_MULTIPLESEL) {
        s.items[static_cast<std::size_t>(i)].selected = !s.items[static_cast<std::size_t>(i)].selected;
        s.caret = i;
    } else {
        // Choosing the current item again sends no notice, so a drag within one item does not
        // repeat LBN_SELCHANGE on every mouse move.
        if (s.cur == i) {
            EnsureVisible(h, s, i);
            return true;
        }
        SetCur(h, s, i);
    }
    InvalidateRect(h, nullptr, TRUE);
    EnsureVisible(h, s, i);
    // The notice comes last because the parent may destroy the list while handling it; nothing may
    // use the state after a false result.
    return Notify(h, s, LBN_SELCHANGE);
}

LRESULT OnSize(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    SetTop(h, s, s.top);
    // The page size follows the window height, so the bar needs an update even when SetTop left
    // the top unchanged.
    UpdateScroll(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// Keeps the handle without ever deleting it; a null font means the default one when painting.
// Owner-drawn lists keep their item height, which does not come from the font.
LRESULT OnSetFont(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    s.font = reinterpret_cast<HFONT>(wp);
    if (!OwnerDraw(h)) s.itemHeight = stdctl::FontLineHeight(s.font);
    UpdateScroll(h, s);
    if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// The focus rectangle depends on the flag, so the window is invalidated. The result of Notify can
// be dropped because nothing uses the state afterwards.
LRESULT OnSetFocus(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    s.focus = true;
    InvalidateRect(h, nullptr, TRUE);
    (void)Notify(h, s, LBN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    s.focus = false;
    InvalidateRect(h, nullptr, TRUE);
    (void)Notify(h, s, LBN_KILLFOCUS);
    return 0;
}

// A negative index appends, as does one equal to the count; a larger one fails. The item goes
// exactly there even in a list with LBS_SORT.
LRESULT OnInsertString(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int idx = static_cast<int>(static_cast<INT_PTR>(wp));
    if (idx > Count(s)) return LB_ERR;
    return Insert(h, s, idx, lp, false);
}

// Returns the number of items left. No selection notice is sent, even if the selected item goes.
LRESULT OnDeleteString(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) return LB_ERR;
    s.items.erase(s.items.begin() + i);
    // Deleting the selected item clears the selection; deleting one before it shifts it along, so
    // cur 4 becomes 3 when item 1 goes.
    if (s.cur == i)
        s.cur = -1;
    else if (s.cur > i)
        --s.cur;
    if (s.caret >= Count(s)) s.caret = std::max(0, Count(s) - 1);
    SetTop(h, s, s.top);
    InvalidateRect(h, nullptr, TRUE);
    UpdateScroll(h, s);
    return Count(s);
}

// Clears the items and every index into them, but the font, the item height and the owner stay.
LRESULT OnResetContent(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    s.items.clear();
    s.cur = -1;
    s.caret = s.anchor = s.top = 0;
    InvalidateRect(h, nullptr, TRUE);
    UpdateScroll(h, s);
    return 0;
}

// The caller's buffer must hold the text and its final zero, one byte more than the length
// returned here and by LB_GETTEXTLEN. Without strings the item's value is copied as raw bytes
// instead. A null buffer just returns the size.
LRESULT OnGetText(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) return LB_ERR;
    if (!HasStrings(h)) {
        if (lp)
            std::memcpy(reinterpret_cast<void*>(lp), &s.items[static_cast<std::size_t>(i)].data,
                        sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    const std::string& t = s.items[static_cast<std::size_t>(i)].text;
    if (lp) std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

LRESULT OnGetTextLen(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) return LB_ERR;
    return HasStrings(h) ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(i)].text.size())
                         : sizeof(ULONG_PTR);
}

// Sends no LBN_SELCHANGE, unlike a choice by the user. An index of -1 clears the selection and
// returns 0; any other index outside the list clears it too but returns LB_ERR.
LRESULT OnSetCurSel(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    if (MultiSel(h)) return LB_ERR;
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) {
        SetCur(h, s, -1);
        return i == -1 ? 0 : LB_ERR;
    }
    SetCur(h, s, i);
    EnsureVisible(h, s, i);
    return i;
}

// The parameters are the other way round from most list messages: wp is the new state and lp the
// index. Index -1 sets all items and leaves the caret alone.
LRESULT OnSetSel(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    if (!MultiSel(h)) return LB_ERR;
    int i = static_cast<int>(lp);
    if (i == -1) {
        for (auto& it : s.items) it.selected = wp != 0;
    } else if (i >= 0 && i < Count(s)) {
        s.items[static_cast<std::size_t>(i)].selected = wp != 0;
        s.caret = i;
    } else {
        return LB_ERR;
    }
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnGetSel(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) return LB_ERR;
    return IsSelected(h, s, i) ? 1 : 0;
}

// Writes at most wp indices in ascending order and returns how many; with a null buffer it only
// counts, up to the same limit.
LRESULT OnGetSelItems(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    if (!MultiSel(h)) return LB_ERR;
    int max = static_cast<int>(wp), n = 0;
    auto* out = reinterpret_cast<int*>(lp);
    for (int i = 0; i < Count(s) && n < max; ++i)
        if (s.items[static_cast<std::size_t>(i)].selected) {
            if (out) out[n] = i;
            ++n;
        }
    return n;
}

// LB_SELITEMRANGE packs both ends into lp and takes the new state from wp. The extended form has
// one end in each parameter and tells the state by their order: 2 and 5 selects items 2 to 5, 5
// and 2 deselects the same items.
LRESULT OnSelItemRange(HWND h, ListState& s, UINT msg, WPARAM wp, LPARAM lp) {
    if (!MultiSel(h)) return LB_ERR;
    int a =
        msg == LB_SELITEMRANGE ? LOWORD(static_cast<DWORD>(lp)) : static_cast<int>(static_cast<INT_PTR>(wp));
    int b = msg == LB_SELITEMRANGE ? HIWORD(static_cast<DWORD>(lp)) : static_cast<int>(lp);
    bool sel = msg == LB_SELITEMRANGE ? wp != 0 : a <= b;
    // Clamping both ends lets a range reach past the list without touching anything outside it.
    for (int i = std::max(0, std::min(a, b)); i <= std::min(Count(s) - 1, std::max(a, b)); ++i)
        s.items[static_cast<std::size_t>(i)].selected = sel;
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// In a multi-selection list this only finds the item and changes no selection.
LRESULT OnSelectString(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i =
        Find(s, static_cast<int>(static_cast<INT_PTR>(wp)), lp ? reinterpret_cast<LPCSTR>(lp) : "", false);
    if (i < 0) return LB_ERR;
    if (!MultiSel(h)) {
        SetCur(h, s, i);
        EnsureVisible(h, s, i);
    }
    return i;
}

// Without strings the items are compared by value from the first one on, and the start index in wp
// is not used.
LRESULT OnFindString(HWND h, ListState& s, UINT msg, WPARAM wp, LPARAM lp) {
    if (!HasStrings(h)) {
        for (int i = 0; i < Count(s); ++i)
            if (s.items[static_cast<std::size_t>(i)].data == static_cast<ULONG_PTR>(lp)) return i;
        return LB_ERR;
    }
    return Find(s, static_cast<int>(static_cast<INT_PTR>(wp)), lp ? reinterpret_cast<LPCSTR>(lp) : "",
                msg == LB_FINDSTRINGEXACT);
}

LRESULT OnSetTopIndex(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    // An empty list accepts any index that is not negative; SetTop then limits the top, so the new
    // top can be lower than the one asked for.
    if (i < 0 || (i >= Count(s) && Count(s))) return LB_ERR;
    SetTop(h, s, i);
    return 0;
}

LRESULT OnGetItemData(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) return LB_ERR;
    return static_cast<LRESULT>(s.items[static_cast<std::size_t>(i)].data);
}

LRESULT OnSetItemData(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) return LB_ERR;
    s.items[static_cast<std::size_t>(i)].data = static_cast<ULONG_PTR>(lp);
    return 0;
}

// In a list of variable heights a valid index changes that item alone; otherwise the common height
// changes. Heights outside 1 to 255 are refused, so a height is never set to 0 here.
LRESULT OnSetItemHeight(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int hh = LOWORD(static_cast<DWORD>(lp));
    if (hh <= 0 || hh > 255) return LB_ERR;
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if ((stdctl::StyleOf(h) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < Count(s))
        s.items[static_cast<std::size_t>(i)].height = hh;
    else
        s.itemHeight = hh;
    InvalidateRect(h, nullptr, TRUE);
    UpdateScroll(h, s);
    return 0;
}

LRESULT OnGetItemRect(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s) || !lp) return LB_ERR;
    *reinterpret_cast<RECT*>(lp) = ItemRect(h, s, i);
    return 1;
}

// Packs the nearest item into the low word and 1 into the high word when the point is outside;
// item 3 outside gives 0x10003. An empty list answers as item 0, outside.
LRESULT OnItemFromPoint(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    bool outside = false;
    int i = ItemAt(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &outside);
    if (i < 0) return MAKELONG(0, 1);
    return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(i), outside ? 1 : 0));
}

// In a single-selection list the caret and the selection move together, and no notice is sent.
LRESULT OnSetCaretIndex(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    if (i < 0 || i >= Count(s)) return LB_ERR;
    s.caret = i;
    if (!MultiSel(h)) SetCur(h, s, i);
    EnsureVisible(h, s, i);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// Puts the list in the same state as a press inside it, so the following moves and the release
// arrive here through the capture.
LRESULT OnStartTrack(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    s.tracking = true;
    SetCapture(h);
    return 0;
}

// A press of the combo box's list on its own scroll bar (the list holds the mouse, so the press
// comes as a client message): the bar gets it as the non-client press it is, and an open drop-down
// list takes the mouse back afterwards to see the next click.
bool OnOwnScrollBar(HWND h, UINT msg, POINT client) {
    // The hit test and the non-client messages take screen coordinates, while the press came in
    // client coordinates.
    POINT sp = client;
    ClientToScreen(h, &sp);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(sp.x), static_cast<WORD>(sp.y));
    const LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, at);
    if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
    SendMessage(h, msg == WM_LBUTTONDBLCLK ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
                at);
    // Handling the bar's press can take the capture away, hide the list or destroy it, hence the
    // tests before taking the mouse back. A list with WS_CHILD, such as that of a simple combo
    // box, does not hold the mouse between clicks.
    if (IsWindow(h) && IsWindowVisible(h) && !(stdctl::StyleOf(h) & WS_CHILD) && GetCapture() != h)
        SetCapture(h);
    return true;
}

LRESULT OnLButtonDown(HWND h, ListState& s, UINT msg, WPARAM wp, LPARAM lp) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    bool outside = false;
    int i = ItemAt(h, s, p, &outside);
    // In a combo box's list a press only highlights the item; the choice is made in OnLButtonUp.
    if (s.combo) {
        if (outside && OnOwnScrollBar(h, msg, p)) return 0;
        if (outside) {  // a click beside the open list closes it
            if (s.owner) SendMessage(s.owner, stdctl::CBLB_CLOSE, 0, 0);
            return 0;
        }
        s.tracking = true;
        SetCapture(h);
        if (i >= 0) SetCur(h, s, i);
        return 0;
    }
    if (GetFocus() != h) SetFocus(h);
    // Moving the focus sends notices, and a parent may destroy the list while handling one, so the
    // state is looked up again before it is used.
    if (!ListBoxStates().Find(h)) return 0;
    if (i >= 0 && !outside) {
        if (!UserSelect(h, s, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0)) return 0;
        if (msg == WM_LBUTTONDBLCLK && !Notify(h, s, LBN_DBLCLK)) return 0;
    }
    // A list with LBS_MULTIPLESEL alone toggles an item on each UserSelect, so following a drag
    // would flip items back and forth; it reacts to the press only.
    if (!MultiSel(h) || (stdctl::StyleOf(h) & LBS_EXTENDEDSEL)) {
        s.tracking = true;
        SetCapture(h);
    }
    return 0;
}

LRESULT OnMouseMove(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    bool outside = false;
    int i = ItemAt(h, s, p, &outside);
    if (s.combo) {
        // The open list follows the mouse; the always shown list of a simple box only while pressed.
        if (i >= 0 && !outside && (s.tracking || !(stdctl::StyleOf(h) & WS_CHILD))) SetCur(h, s, i);
        return 0;
    }
    if (s.tracking && GetCapture() == h && i >= 0) {
        // Outside the window ItemAt returns a neighbour of the visible items, so this scrolls the
        // list during a drag: with top 5 and the mouse above, item 4 becomes the top.
        if (p.y < 0 || outside) EnsureVisible(h, s, i);
        // A single selection follows the mouse. An extended one passes Shift as pressed, so the
        // range stretches from the anchor set by the press.
        if (!MultiSel(h))
            (void)UserSelect(h, s, i, false, false);
        else if (stdctl::StyleOf(h) & LBS_EXTENDEDSEL)
            (void)UserSelect(h, s, i, true, false);
    }
    return 0;
}

// In a combo box's list the close message carries 1 when an item was chosen, against the 0 sent by
// OnLButtonDown for a click beside the list.
LRESULT OnLButtonUp(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    s.tracking = false;
    if (s.combo) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        bool outside = false;
        ItemAt(h, s, p, &outside);
        // Releasing over the list chooses the item under the mouse; released elsewhere
        // (the click that opened it), the open list keeps the mouse to see the next click.
        if (!outside && s.owner) SendMessage(s.owner, stdctl::CBLB_CLOSE, 1, 0);
        return 0;
    }
    if (GetCapture() == h) ReleaseCapture();
    return 0;
}

// Works out the wanted top and leaves the limits to SetTop; that is why SB_BOTTOM can simply ask
// for the item count. Codes not listed leave the top as it is.
LRESULT OnVScroll(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    int page = PageSize(h, s), t = s.top;
    switch (LOWORD(static_cast<DWORD>(wp))) {
        case SB_LINEUP:
            --t;
            break;
        case SB_LINEDOWN:
            ++t;
            break;
        case SB_PAGEUP:
            t -= page;
            break;
        case SB_PAGEDOWN:
            t += page;
            break;
        case SB_TOP:
            t = 0;
            break;
        case SB_BOTTOM:
            t = Count(s);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            t = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wp)));
            break;
        default:
            break;
    }
    SetTop(h, s, t);
    return 0;
}

LRESULT OnKeyDown(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    if ((stdctl::StyleOf(h) & LBS_WANTKEYBOARDINPUT) && !s.combo) {
        if (HWND p = GetParent(h)) {
            // An answer of -2 means that the parent has dealt with the key; any other lets the
            // normal handling below go on.
            LRESULT r =
                SendMessage(p, WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(wp), static_cast<WORD>(s.caret)),
                            reinterpret_cast<LPARAM>(h));
            // The parent may have destroyed the list in its answer, and its state with it.
            if (r == -2 || !IsWindow(h)) return 0;
        }
    }
    int n = Count(s);
    if (n == 0) return 0;
    // Movement starts from the caret in a multi-selection list and from the selection otherwise,
    // where -1 stands for no selection.
    int from = MultiSel(h) ? s.caret : (s.cur < 0 ? -1 : s.cur);
    int to = from;
    int page = PageSize(h, s);
    switch (wp) {
        case VK_UP:
            to = from <= 0 ? 0 : from - 1;
            break;
        case VK_DOWN:
            to = from < 0 ? 0 : std::min(n - 1, from + 1);
            break;
        case VK_PRIOR:
            // A page step keeps one item of overlap: with a page of 7, going up from item 10 leads
            // to 4 and going down leads to 16.
            to = std::max(0, from - page + 1);
            break;
        case VK_NEXT:
            to = std::min(n - 1, std::max(0, from) + page - 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        case VK_SPACE:
            if (stdctl::StyleOf(h) & LBS_MULTIPLESEL) (void)UserSelect(h, s, s.caret, false, false);
            return 0;
        default:
            return 0;
    }
    if (to == from && from >= 0) return 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // With LBS_MULTIPLESEL the keys move the caret only, and the space bar toggles the item there.
    // Other lists select the item they move to, and Shift extends the range in an
    // extended-selection list.
    if (stdctl::StyleOf(h) & LBS_MULTIPLESEL) {
        s.caret = to;
        EnsureVisible(h, s, to);
        InvalidateRect(h, nullptr, TRUE);
    } else {
        (void)UserSelect(h, s, to, shift, false);
    }
    return 0;
}

LRESULT OnChar(HWND h, ListState& s, WPARAM wp, LPARAM lp) {
    // Typing selects the next item starting with the typed text.
    if (wp < 0x20) return 0;
    DWORD now = GetMessageTime() >= 0 ? static_cast<DWORD>(GetMessageTime()) : 0;
    // Starts a new search after a pause of more than 1000 ms, or when the message time has gone
    // backwards, as it does when the counter wraps.
    if (now - s.searchTime > 1000 || now < s.searchTime) s.search.clear();
    s.searchTime = now;
    s.search += stdctl::EncodeCp(static_cast<unsigned>(wp));
    // The first character searches from the item after the current one, so typing it again after a
    // pause moves on to the next match. Further characters start one earlier so that the current
    // item is tested first: after "b" chose "Banana" at 4, "a" starts at 3, Find begins at 4, and
    // "ba" stays there. The sizes are compared because one character may encode to several bytes.
    int start = s.search.size() == stdctl::EncodeCp(static_cast<unsigned>(wp)).size() ? s.cur : s.cur - 1;
    int i = Find(s, start, s.search, false);
    if (i >= 0) (void)UserSelect(h, s, i, false, false);
    return 0;
}

LRESULT ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The state is created here, before any other message needs it, and the class name decides
    // once whether this is a combo box's list.
    if (msg == WM_NCCREATE) {
        ListState& s = ListBoxStates().Get(h);
        s.itemHeight = stdctl::FontLineHeight(nullptr);
        s.combo = GetClassNameString(h) == kComboLBoxClass;
        if (const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp))
            s.vscroll = (cs->style & WS_VSCROLL) != 0;
        return DefWindowProc(h, msg, wp, lp);
    }
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the
    // default handling.
    ListState* sp = ListBoxStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    ListState& s = *sp;
    switch (msg) {
        case WM_NCDESTROY:
            // The reference to the state is dead after this; the message only goes on to
            // DefWindowProc.
            ListBoxStates().Drop(h);
            break;
        case stdctl::LBCB_SETOWNER:
            s.owner = reinterpret_cast<HWND>(wp);
            return 0;
        // Makes a dialog leave the arrow keys and characters to the list instead of using them for
        // navigation.
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintListBox, r);
            return r;
        }
        case WM_SIZE:
            return OnSize(h, s, wp, lp);
        case WM_SETFONT:
            return OnSetFont(h, s, wp, lp);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_SETFOCUS:
            return OnSetFocus(h, s, wp, lp);
        case WM_KILLFOCUS:
            return OnKillFocus(h, s, wp, lp);
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case LB_ADDSTRING:
            return Insert(h, s, -1, lp, (stdctl::StyleOf(h) & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            return OnInsertString(h, s, wp, lp);
        case LB_DELETESTRING:
            return OnDeleteString(h, s, wp, lp);
        case LB_RESETCONTENT:
            return OnResetContent(h, s, wp, lp);
        case LB_GETCOUNT:
            return Count(s);
        case LB_GETTEXT:
            return OnGetText(h, s, wp, lp);
        case LB_GETTEXTLEN:
            return OnGetTextLen(h, s, wp, lp);
        case LB_SETCURSEL:
            return OnSetCurSel(h, s, wp, lp);
        case LB_GETCURSEL:
            // A multi-selection list has no single current item, so the caret is returned, or
            // LB_ERR when the list is empty.
            if (MultiSel(h)) return s.caret < Count(s) && Count(s) ? s.caret : LB_ERR;
            return s.cur;
        case LB_SETSEL:
            return OnSetSel(h, s, wp, lp);
        case LB_GETSEL:
            return OnGetSel(h, s, wp, lp);
        case LB_GETSELCOUNT: {
            if (!MultiSel(h)) return LB_ERR;
            return std::count_if(s.items.begin(), s.items.end(),
                                 [](const ListBoxItem& it) { return it.selected; });
        }
        case LB_GETSELITEMS:
            return OnGetSelItems(h, s, wp, lp);
        case LB_SELITEMRANGE:
        case LB_SELITEMRANGEEX:
            return OnSelItemRange(h, s, msg, wp, lp);
        case LB_SELECTSTRING:
            return OnSelectString(h, s, wp, lp);
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return OnFindString(h, s, msg, wp, lp);
        case LB_GETTOPINDEX:
            return s.top;
        case LB_SETTOPINDEX:
            return OnSetTopIndex(h, s, wp, lp);
        case LB_GETITEMDATA:
            return OnGetItemData(h, s, wp, lp);
        case LB_SETITEMDATA:
            return OnSetItemData(h, s, wp, lp);
        case LB_GETITEMHEIGHT:
            return ItemHeight(h, s, static_cast<int>(static_cast<INT_PTR>(wp)));
        case LB_SETITEMHEIGHT:
            return OnSetItemHeight(h, s, wp, lp);
        case LB_GETITEMRECT:
            return OnGetItemRect(h, s, wp, lp);
        case LB_ITEMFROMPOINT:
            return OnItemFromPoint(h, s, wp, lp);
        case LB_SETCARETINDEX:
            return OnSetCaretIndex(h, s, wp, lp);
        case LB_GETCARETINDEX:
            return Count(s) ? s.caret : (MultiSel(h) ? 0 : LB_ERR);
        case LB_SETANCHORINDEX:
            s.anchor = static_cast<int>(static_cast<INT_PTR>(wp));
            return 0;
        case LB_GETANCHORINDEX:
            return s.anchor;
        case LB_INITSTORAGE:
            // The cap limits how much memory one message can reserve; the list can still grow past
            // it when items are added.
            s.items.reserve(s.items.size() + std::min<std::size_t>(wp, 100000));
            return static_cast<LRESULT>(s.items.capacity());
        case LB_SETHORIZONTALEXTENT:
        case LB_GETHORIZONTALEXTENT:
            return 0;
        case stdctl::LBCB_STARTTRACK:
            return OnStartTrack(h, s, wp, lp);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnLButtonDown(h, s, msg, wp, lp);
        case WM_MOUSEMOVE:
            return OnMouseMove(h, s, wp, lp);
        case WM_LBUTTONUP:
            return OnLButtonUp(h, s, wp, lp);
        case WM_CAPTURECHANGED:
            s.tracking = false;
            return 0;
        case WM_MOUSEWHEEL:
            // One wheel notch (120) moves three items: a delta of 120 lowers the top by 3 and -240
            // raises it by 6. SetTop handles the ends.
            SetTop(h, s, s.top - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3);
            return 0;
        case WM_VSCROLL:
            return OnVScroll(h, s, wp, lp);
        case WM_KEYDOWN:
            return OnKeyDown(h, s, wp, lp);
        case WM_CHAR:
            return OnChar(h, s, wp, lp);
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// Both classes use the same procedure, which tells them apart by class name, so kComboLBoxClass
// must stay the name registered for the drop-down list. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK
// to arrive, and with it LBN_DBLCLK.
void RegisterListBoxClasses() {
    stdctl::RegisterSystemClass(kListBoxClass, &ListBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS);
    stdctl::RegisterSystemClass(kComboLBoxClass, &ListBoxProc,
                                CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS | CS_DROPSHADOW);
}

}  // namespace win
