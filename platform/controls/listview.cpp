/*
 * Implements the list view control as a window procedure over a per-window LvState, covering icon,
 * small-icon, list and report views, selection, scrolling and label editing. ListViewProc finds
 * the state and passes each message to a handler; handlers change the state, and Refresh or
 * InvalidateItem then leads to PaintListView. Drawing, hit testing and scrolling share one
 * geometry built on Bounds, while column widths and order are read from the header child.
 * Notifications run parent code that may change or destroy the list, so many paths look the state
 * up again after sending one.
 */
#include "platform/controls/listview.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/controls/comctl_paint.h"
#include "platform/controls/edit.h"

namespace win {
namespace {

constexpr int kHeaderId = 0;
constexpr int kEditId = 1;
constexpr UINT_PTR kEditTimer = 7;
constexpr UINT kDoubleClickMs = 500;       // the input layer's double-click time
// The top byte is non-zero here and in kNone, so neither can equal a colour made by RGB(), which
// leaves that byte zero.
constexpr COLORREF kDefault = 0xFF000000;  // the system colour
constexpr COLORREF kNone = 0xFFFFFFFF;     // no background behind the texts
constexpr int kIconCellW = 75;
constexpr int kCheckSize = 13;

// One row of an ordinary list. An owner-data list has none of these: InsertItem refuses it, and
// its texts and images come from the parent through ShownOf.
struct LvItem {
    // Empty while textCallback is set, because ApplyItem clears it; SortedPosition then compares
    // such an item as an empty string.
    std::string text;
    bool textCallback = false;
    int image = 0;
    // LVIS_ bits. Bits 12 to 15 hold the state image index, and with check boxes 1 means unchecked
    // and 2 means checked.
    UINT state = 0;
    LPARAM param = 0;
    // Counted in small-icon widths, not pixels: an indent of 2 with 16-pixel icons moves the row's
    // contents 32 pixels to the right.
    int indent = 0;
    std::vector<std::string> sub;  // sub-item texts, index 1.. at 0..
};

// The part of a column that the header child does not supply. The vector index equals the header's
// item index, so both sides must be inserted into and deleted from together.
struct LvColumn {
    int fmt = LVCFMT_LEFT;
    // Which text of the item the column shows. It need not equal the column's own index, so
    // drawing and measuring go through it.
    int subItem = 0;
    int image = -1;
};

// Everything one list view window remembers. It is created at WM_NCCREATE and dropped at
// WM_NCDESTROY.
struct LvState {
    std::vector<LvItem> items;
    int odCount = 0;                // item count of an owner-data list
    std::map<int, UINT> odStates;   // states of owner-data items (only non-zero ones)
    std::vector<LvColumn> columns;  // widths, texts and order live in the header
    HWND header = nullptr;
    HIMAGELIST large = nullptr, small = nullptr, stateList = nullptr;
    COLORREF bk = kDefault, text = kDefault, textBk = kDefault;
    DWORD ex = 0;
    UINT callbackMask = 0;
    HFONT font = nullptr;
    int top = 0;   // first row (report, icons) or first column (list)
    int xOff = 0;  // report: pixels scrolled sideways
    // Item indices, -1 for none. mark is the fixed end of a shift selection and hot the item under
    // the mouse when tracking is on. Inserting or deleting an item shifts all three, so they stay
    // on the same item.
    int focus = -1, mark = -1, hot = -1;
    bool hasFocus = false;
    HWND edit = nullptr;
    // The editor's own procedure, which ListViewEditSub needs for each message it passes on and
    // which is put back when editing ends.
    WNDPROC editOld;
    WNDPROC editSub;
    // Index of the item being edited. It becomes -1 when that item is deleted, which tells
    // ListViewEndEdit not to ask the parent about it.
    int editing = -1;
    // Set while ListViewEndEdit runs, so that a focus change or a parent call during it cannot end
    // the same edit twice.
    bool editEnding = false;
    // The item whose label will be edited when kEditTimer fires, or -1. A further click resets it.
    int pendingEdit = -1;
    // Stops UpdateScroll from entering itself when showing a scroll bar resizes the window.
    bool updatingScroll = false;
    int lineH = 0;  // of the font, measured once per font
    int cellW = 0;  // list and small-icon cell width, measured again after changes
};

// The single table from window to state. The function-local static is built on first use, so it
// does not depend on the order in which globals are initialised.
stdctl::StateTable<LvState>& ListViewStates() {
    static stdctl::StateTable<LvState> t;
    return t;
}

DWORD View(HWND h) {
    return stdctl::StyleOf(h) & LVS_TYPEMASK;
}
bool OwnerData(HWND h) {
    return (stdctl::StyleOf(h) & LVS_OWNERDATA) != 0;
}
// Code that walks the items must take its limit from here, since s.items is empty in an owner-data
// list.
int Count(HWND h, const LvState& s) {
    return OwnerData(h) ? s.odCount : static_cast<int>(s.items.size());
}

// In an ordinary list i must be in range, as nothing is checked here. In an owner-data list an
// index without an entry simply has state 0.
UINT GetState(HWND h, const LvState& s, int i) {
    if (OwnerData(h)) {
        auto it = s.odStates.find(i);
        return it == s.odStates.end() ? 0 : it->second;
    }
    return s.items[static_cast<std::size_t>(i)].state;
}
// Writes the bits only: it sends no notes, repaints nothing and leaves s.focus alone. SetItemState
// is the way to change a state with all of that.
void PutState(HWND h, LvState& s, int i, UINT v) {
    if (OwnerData(h)) {
        // Zero is stored as no entry, so the map grows with the number of items that have a state
        // and not with the item count.
        if (v)
            s.odStates[i] = v;
        else
            s.odStates.erase(i);
        return;
    }
    s.items[static_cast<std::size_t>(i)].state = v;
}

LRESULT ListViewNotify(HWND h, NMHDR* hdr, UINT code) {
    return stdctl::NotifyParent(h, hdr, code);
}

// ---- Texts and images, from the item or from the parent ------------------------------------------------
struct Shown {
    std::string text;
    int image = -1;
};

// Works out what one cell shows. Stored text and image are taken first, and the parent is asked
// once, with LVN_GETDISPINFO, for whatever is missing. i must be in range in an ordinary list.
Shown ShownOf(HWND h, LvState& s, int i, int sub) {
    Shown r;
    bool ask = OwnerData(h);
    const LvItem* it = ask ? nullptr : &s.items[static_cast<std::size_t>(i)];
    // An item whose text the parent supplies has its sub-item texts supplied by the parent too.
    bool textCb = ask || it->textCallback;
    bool imageCb = ask || (it && it->image == I_IMAGECALLBACK);
    if (!ask) {
        // Sub-item 1 is sub[0]. A sub-item beyond the stored vector was not given a text, and the
        // cell stays empty.
        if (sub == 0)
            r.text = it->text;
        else if (static_cast<std::size_t>(sub - 1) < it->sub.size())
            r.text = it->sub[static_cast<std::size_t>(sub - 1)];
        r.image = sub == 0 ? it->image : -1;
    }
    // Sub-items show images of their own only in a list view that asks for them, always from the parent.
    const bool askImage = imageCb && (sub == 0 || (s.ex & LVS_EX_SUBITEMIMAGES) != 0);
    if (textCb || askImage) {
        char buf[1024] = {};
        NMLVDISPINFO di;
        di.item.iItem = i;
        di.item.iSubItem = sub;
        di.item.iImage = -1;
        di.item.mask = (textCb ? LVIF_TEXT : 0) | (askImage ? LVIF_IMAGE : 0);
        di.item.pszText = buf;
        di.item.cchTextMax = sizeof buf;
        // The item is read for the last time here, before the parent runs, because the parent
        // could insert or delete items and move the vector's storage.
        di.item.lParam = it ? it->param : 0;
        ListViewNotify(h, &di.hdr, LVN_GETDISPINFO);
        // The parent may fill buf or point pszText at a string of its own. The length is bounded
        // either way, by 1024 bytes for buf and 4096 for a foreign pointer, and the text is copied
        // before buf goes away.
        if (textCb && di.item.pszText)
            r.text.assign(di.item.pszText,
                          strnlen(di.item.pszText, di.item.pszText == buf ? sizeof buf : 4096));
        if (askImage) r.image = di.item.iImage;
    }
    return r;
}

// ---- Geometry ---------------------------------------------------------------------------------------------
int LineH(const LvState& s) {
    if (!s.lineH) const_cast<LvState&>(s).lineH = stdctl::FontLineHeight(s.font);
    return s.lineH;
}

int SmallCx(const LvState& s) {
    int cx = 0, cy = 0;
    if (s.small && ImageList_GetIconSize(s.small, &cx, &cy)) return cx;
    return 0;
}
int SmallCy(const LvState& s) {
    int cx = 0, cy = 0;
    if (s.small && ImageList_GetIconSize(s.small, &cx, &cy)) return cy;
    return 0;
}
// Without a large image list the 32 by 32 defaults stand, so icon cells still have a sensible
// size.
int LargeCx(const LvState& s) {
    int cx = 32, cy = 32;
    if (s.large) ImageList_GetIconSize(s.large, &cx, &cy);
    return cx;
}
int LargeCy(const LvState& s) {
    int cx = 32, cy = 32;
    if (s.large) ImageList_GetIconSize(s.large, &cx, &cy);
    return cy;
}

// The tallest of text, icon and check box, each with its spacing. A 13-pixel line without images
// gives max(16, 1, 0) = 16, and adding 16-pixel icons gives 17.
int RowH(const LvState& s) {
    return std::max({LineH(s) + 3, SmallCy(s) + 1, (s.ex & LVS_EX_CHECKBOXES) ? kCheckSize + 3 : 0});
}

// The strip at the top that rows must stay clear of. It is measured from the real header window
// and is 0 whenever the header is not shown, so callers can add it in every view.
int HeaderH(HWND h, const LvState& s) {
    if (View(h) != LVS_REPORT || !s.header || (stdctl::StyleOf(h) & LVS_NOCOLUMNHEADER)) return 0;
    RECT r;
    GetWindowRect(s.header, &r);
    return r.bottom - r.top;
}

RECT ClientR(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

int ColumnCount(const LvState& s) {
    return static_cast<int>(s.columns.size());
}

// Asks the header, which owns the widths. A missing header or a refused index counts as width 0.
int ColumnWidth(const LvState& s, int c) {
    HDITEM it;
    it.mask = HDI_WIDTH;
    if (!s.header ||
        !SendMessage(s.header, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&it)))
        return 0;
    return it.cxy;
}

// Left edge (content coordinates) and width of column c.
std::pair<int, int> ColumnSpan(const LvState& s, int c) {
    // The header answers with the place of the column as displayed, so after the user drags
    // columns the left edges no longer grow with c.
    RECT r{};
    if (!s.header ||
        !SendMessage(s.header, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&r)))
        return {0, 0};
    return {r.left, r.right - r.left};
}

int TotalColumnsWidth(const LvState& s) {
    int w = 0;
    for (int c = 0; c < ColumnCount(s); ++c) w += ColumnWidth(s, c);
    return w;
}

// Space kept before the icon for a check box or state image: 13 pixels plus a gap of 3, or 0 when
// the list has neither.
int StateImageW(const LvState& s) {
    return (s.ex & LVS_EX_CHECKBOXES) || s.stateList ? kCheckSize + 3 : 0;
}

// Width of a cell in list and small-icon views.
int CellW(HWND h, LvState& s) {
    // Zero means not measured. Refresh, SetItem and LVM_UPDATE reset it after changes, and the
    // next caller measures again.
    if (s.cellW) return s.cellW;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    int w = 0;
    // Items the parent owns are only sampled: asking for every one would ask for all of them.
    int n = std::min(Count(h, s), OwnerData(h) ? 100 : 2000);
    for (int i = 0; i < n; ++i) w = std::max(w, stdctl::TextWidth(dc, ShownOf(h, s, i, 0).text));
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // Long texts are cut at 300 pixels so that one of them cannot blow up all the cells. With a
    // widest text of 80, 16-pixel icons and check boxes the cell is 80 + 16 + 16 + 12 = 124.
    s.cellW = std::min(w, 300) + SmallCx(s) + StateImageW(s) + 12;
    return s.cellW;
}

// The icon, two lines of label and 10 pixels of spacing: a 32-pixel icon and a 13-pixel line give
// 32 + 26 + 10 = 68.
int IconCellH(const LvState& s) {
    return LargeCy(s) + 2 * LineH(s) + 10;
}

// Items per column (list) or per row (icons).
int PerLine(HWND h, LvState& s) {
    // The result is at least 1 in every view, because callers divide by it even when the window
    // has no size yet.
    RECT rc = ClientR(h);
    switch (View(h)) {
        case LVS_LIST:
            return std::max(1, static_cast<int>(rc.bottom) / RowH(s));
        case LVS_SMALLICON:
            return std::max(1, static_cast<int>(rc.right) / CellW(h, s));
        case LVS_ICON:
            return std::max(1, static_cast<int>(rc.right) / kIconCellW);
        default:
            return 1;
    }
}

// Size of one line in the direction the view scrolls: a column's width in list view, a row's
// height in the others.
int LineExtent(HWND h, LvState& s) {
    switch (View(h)) {
        case LVS_LIST:
            return CellW(h, s);
        case LVS_ICON:
            return IconCellH(s);
        default:
            return RowH(s);
    }
}

int Lines(HWND h, LvState& s) {
    int n = Count(h, s);
    int per = PerLine(h, s);
    // Rounds up, so a partly filled last line counts: 10 items at 4 per line give (10 + 3) / 4 = 3
    // lines.
    return (n + per - 1) / per;
}

int LinesPerPage(HWND h, LvState& s) {
    RECT rc = ClientR(h);
    int ext = std::max(1, LineExtent(h, s));
    // List view scrolls sideways by columns, so its page is measured across the window. The other
    // views lose the header's height first.
    int room = View(h) == LVS_LIST ? rc.right : rc.bottom - HeaderH(h, s);
    // Counts whole lines only; LastVisible adds the one that is partly cut off.
    return std::max(1, room / ext);
}

// The whole cell of an item in client coordinates.
RECT Bounds(HWND h, LvState& s, int i) {
    int per = PerLine(h, s);
    int line = i / per, k = i % per;
    switch (View(h)) {
        case LVS_REPORT: {
            // top counts rows, so with a 20-pixel header, 16-pixel rows and top 3, item 5 starts
            // at 20 + 2 * 16 = 52. Items above top get places above the first visible row, and it
            // is up to callers to clip them.
            int y = HeaderH(h, s) + (i - s.top) * RowH(s);
            return RECT{-s.xOff, y, -s.xOff + std::max(TotalColumnsWidth(s), 1), y + RowH(s)};
        }
        case LVS_LIST: {
            int w = CellW(h, s);
            int x = (line - s.top) * w;
            return RECT{x, k * RowH(s), x + w, (k + 1) * RowH(s)};
        }
        case LVS_SMALLICON: {
            int w = CellW(h, s);
            int y = (line - s.top) * RowH(s);
            return RECT{k * w, y, (k + 1) * w, y + RowH(s)};
        }
        default: {
            int y = (line - s.top) * IconCellH(s);
            return RECT{k * kIconCellW, y, (k + 1) * kIconCellW, y + IconCellH(s)};
        }
    }
}

// Where the check box or state image goes. Without one, and in icon view, the result has no width,
// so a hit test cannot land in it.
RECT StateRect(HWND h, LvState& s, int i) {
    RECT b = Bounds(h, s, i);
    if (!StateImageW(s) || View(h) == LVS_ICON) return RECT{b.left, b.top, b.left, b.bottom};
    int indent = OwnerData(h) ? 0 : s.items[static_cast<std::size_t>(i)].indent * SmallCx(s);
    // In report view column 0 may have been dragged away from the left edge, so its own left edge
    // is added.
    int x = b.left + 2 + indent + (View(h) == LVS_REPORT ? ColumnSpan(s, 0).first : 0);
    int y = (b.top + b.bottom - kCheckSize) / 2;
    return RECT{x, y, x + kCheckSize, y + kCheckSize};
}

// In icon view the image is centred in the cell's width. Elsewhere it follows the state image if
// there is one, and otherwise starts where the state image would have. Without a small image list
// its width is 0 and the label begins there.
RECT IconRect(HWND h, LvState& s, int i) {
    RECT b = Bounds(h, s, i);
    if (View(h) == LVS_ICON) {
        int x = b.left + (kIconCellW - LargeCx(s)) / 2;
        return RECT{x, b.top + 2, x + LargeCx(s), b.top + 2 + LargeCy(s)};
    }
    RECT st = StateRect(h, s, i);
    int left = StateImageW(s) ? st.right + 3 : st.left + 2;
    if (!StateImageW(s)) {
        int indent = OwnerData(h) ? 0 : s.items[static_cast<std::size_t>(i)].indent * SmallCx(s);
        // Example without check boxes: indent 2 and 16-pixel icons in report view put the icon 2 +
        // 32 = 34 pixels right of the start of column 0.
        left = b.left + 2 + indent + (View(h) == LVS_REPORT ? ColumnSpan(s, 0).first : 0);
    }
    return RECT{left, b.top, left + SmallCx(s), b.bottom};
}

RECT LabelRect(HWND h, LvState& s, int i) {
    RECT b = Bounds(h, s, i);
    RECT ic = IconRect(h, s, i);
    if (View(h) == LVS_ICON) return RECT{b.left + 1, ic.bottom + 2, b.right - 1, b.bottom - 2};
    // In report view the label ends with column 0 and does not run on into the next column.
    int right =
        View(h) == LVS_REPORT ? b.left + ColumnSpan(s, 0).first + ColumnSpan(s, 0).second : b.right - 2;
    // The right edge is held at the icon's right edge or beyond, for a column narrower than its
    // indent and icon.
    return RECT{ic.right + (SmallCx(s) ? 2 : 0), b.top, std::max(static_cast<int>(ic.right), right),
                b.bottom};
}

RECT SubItemRect(HWND h, LvState& s, int i, int col) {
    RECT b = Bounds(h, s, i);
    auto span = ColumnSpan(s, col);
    return RECT{b.left + span.first, b.top, b.left + span.first + span.second, b.bottom};
}

// ---- Scrolling --------------------------------------------------------------------------------------------
void PlaceHeader(HWND h, LvState& s) {
    if (!s.header) return;
    bool show = View(h) == LVS_REPORT && !(stdctl::StyleOf(h) & LVS_NOCOLUMNHEADER);
    if (!show) {
        ShowWindow(s.header, SW_HIDE);
        return;
    }
    RECT rc = ClientR(h);
    // Starting the area at -xOff makes HDM_LAYOUT place the header's left edge as far out of view
    // as the columns.
    RECT room{-s.xOff, 0, rc.right, rc.bottom};
    WINDOWPOS wp;
    HDLAYOUT l;
    l.prc = &room;
    l.pwpos = &wp;
    SendMessage(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&l));
    // The extra client width keeps the strip filled to the right when scrolled. Columns of 500 in
    // a 300-pixel window at xOff 200 give a header of at least 800, reaching from -200 to 600.
    SetWindowPos(s.header, nullptr, wp.x, wp.y,
                 std::max(wp.cx, TotalColumnsWidth(s) + static_cast<int>(rc.right)), wp.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Brings scroll bars, top, xOff and the header into line with the contents. Callers may set top or
// xOff to any value first, since this is where they are clamped.
void UpdateScroll(HWND h, LvState& s) {
    // ShowScrollBar can send WM_SIZE, which comes back here through Refresh. The inner call leaves
    // at once and the outer one finishes with the new size.
    if (s.updatingScroll) return;
    s.updatingScroll = true;
    DWORD st = stdctl::StyleOf(h);
    bool list = View(h) == LVS_LIST;
    // Two rounds, because a bar takes room from the other direction: showing the horizontal one
    // can leave too few rows in view and make the vertical one necessary.
    for (int round = 0; round < 2 && !(st & LVS_NOSCROLL); ++round) {
        int lines = Lines(h, s);
        int page = LinesPerPage(h, s);
        bool needMain = lines > page;
        bool needSide = View(h) == LVS_REPORT && TotalColumnsWidth(s) > ClientR(h).right;
        bool needV = list ? false : needMain;
        bool needH = list ? needMain : needSide;
        // The style is read afresh and compared first, so a bar that is already right is not
        // touched and causes no needless resizing.
        if (needV != ((stdctl::StyleOf(h) & WS_VSCROLL) != 0))
            ShowScrollBar(h, SB_VERT, needV ? TRUE : FALSE);
        if (needH != ((stdctl::StyleOf(h) & WS_HSCROLL) != 0))
            ShowScrollBar(h, SB_HORZ, needH ? TRUE : FALSE);
    }
    int lines = Lines(h, s), page = LinesPerPage(h, s);
    // The last page stays full: with 20 lines and a page of 8, top goes no further than 12. When
    // everything fits it is 0.
    s.top = std::clamp(s.top, 0, std::max(0, lines - page));
    int side = std::max(0, TotalColumnsWidth(s) - static_cast<int>(ClientR(h).right));
    s.xOff = View(h) == LVS_REPORT ? std::clamp(s.xOff, 0, side) : 0;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    if (stdctl::StyleOf(h) & (list ? WS_HSCROLL : WS_VSCROLL)) {
        // Ranges are inclusive, so the last position is lines - 1. Together with nPage this lets
        // the thumb travel exactly as far as the clamp above allows.
        si.nMax = lines - 1;
        si.nPage = static_cast<UINT>(page);
        si.nPos = s.top;
        SetScrollInfo(h, list ? SB_HORZ : SB_VERT, &si, TRUE);
    }
    // In list view the horizontal bar counts columns of items and was set above. This one is for
    // report view, where it counts pixels.
    if (!list && (stdctl::StyleOf(h) & WS_HSCROLL)) {
        si.nMax = TotalColumnsWidth(s) - 1;
        si.nPage = static_cast<UINT>(ClientR(h).right);
        si.nPos = s.xOff;
        SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
    PlaceHeader(h, s);
    s.updatingScroll = false;
}

// To be called after anything that may change item count, sizes or view. The cached cell width
// goes first, because UpdateScroll needs a fresh one to count the lines.
void Refresh(HWND h, LvState& s) {
    s.cellW = 0;
    UpdateScroll(h, s);
    InvalidateRect(h, nullptr, TRUE);
}

void ScrollLines(HWND h, LvState& s, int delta) {
    int old = s.top;
    // May leave the valid range for a moment; UpdateScroll clamps it, and the comparison
    // afterwards avoids a repaint when nothing moved.
    s.top += delta;
    UpdateScroll(h, s);
    if (s.top != old) InvalidateRect(h, nullptr, TRUE);
}

void ScrollSide(HWND h, LvState& s, int dx) {
    int old = s.xOff;
    s.xOff += dx;
    UpdateScroll(h, s);
    if (s.xOff != old) InvalidateRect(h, nullptr, TRUE);
}

// Scrolls by the smallest amount that shows the item's whole line, and ignores an index outside
// the list.
void EnsureVisible(HWND h, LvState& s, int i) {
    if (i < 0 || i >= Count(h, s)) return;
    int line = i / PerLine(h, s);
    int page = LinesPerPage(h, s);
    if (line < s.top)
        ScrollLines(h, s, line - s.top);
    else if (line >= s.top + page)
        ScrollLines(h, s, line - s.top - page + 1);
}

void OnScroll(HWND h, LvState& s, bool vertical, WORD code) {
    // Two units are in use. Vertical scrolling and list view count lines; sideways scrolling in
    // report view counts pixels and moves 16 at a time.
    bool lines = vertical || View(h) == LVS_LIST;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(h, vertical ? SB_VERT : SB_HORZ, &si);
    int step = lines ? 1 : 16;
    int page = lines ? LinesPerPage(h, s) : static_cast<int>(ClientR(h).right);
    int pos = lines ? s.top : s.xOff;
    int next = pos;
    switch (code) {
        case SB_LINEUP:
            next -= step;
            break;
        case SB_LINEDOWN:
            next += step;
            break;
        case SB_PAGEUP:
            next -= page;
            break;
        case SB_PAGEDOWN:
            next += page;
            break;
        case SB_THUMBTRACK:
            // Read from the scroll bar and not from the message, whose position field has only 16
            // bits and would wrap in long lists.
            next = si.nTrackPos;
            break;
        case SB_THUMBPOSITION:
            next = si.nTrackPos;
            break;
        case SB_TOP:
            next = 0;
            break;
        case SB_BOTTOM:
            // Beyond the last full page on purpose; UpdateScroll brings it back to the end.
            next = si.nMax;
            break;
        default:
            return;
    }
    if (lines)
        ScrollLines(h, s, next - pos);
    else
        ScrollSide(h, s, next - pos);
}

// ---- Hit testing ------------------------------------------------------------------------------------------
int FirstVisible(HWND h, LvState& s) {
    return std::min(Count(h, s), s.top * PerLine(h, s));
}
int LastVisible(HWND h, LvState& s) {
    // The added line is the one only partly in view. Top 2, a page of 5 and 4 items per line give
    // (2 + 5 + 1) * 4 = 32 as the end.
    return std::min(Count(h, s), (s.top + LinesPerPage(h, s) + 1) * PerLine(h, s));
}

// Finds the item under a client point, or -1, and sets flags either way. sub may be null; when
// given, it receives the column, which is found in report view only.
int HitTest(HWND h, LvState& s, POINT p, UINT* flags, int* sub) {
    if (sub) *sub = 0;
    RECT rc = ClientR(h);
    // Rows scrolled away lie under the header strip by their coordinates, so points there are
    // turned down before any row is tried.
    if (p.y < HeaderH(h, s)) {
        *flags = LVHT_NOWHERE;
        return -1;
    }
    for (int i = FirstVisible(h, s); i < LastVisible(h, s); ++i) {
        RECT b = Bounds(h, s, i);
        if (!PtInRect(&b, p)) continue;
        RECT st = StateRect(h, s, i), ic = IconRect(h, s, i), lb = LabelRect(h, s, i);
        if (View(h) == LVS_REPORT && sub) {
            for (int c = 0; c < ColumnCount(s); ++c) {
                RECT sr = SubItemRect(h, s, i, c);
                if (PtInRect(&sr, p)) *sub = c;
            }
        }
        // The order matters: in full-row mode the label test accepts the whole cell, so the state
        // image and icon have to be tried first.
        if (StateImageW(s) && PtInRect(&st, p))
            *flags = LVHT_ONITEMSTATEICON;
        else if (PtInRect(&ic, p))
            *flags = LVHT_ONITEMICON;
        else if (PtInRect(&lb, p) || (s.ex & LVS_EX_FULLROWSELECT) || View(h) != LVS_REPORT)
            *flags = LVHT_ONITEMLABEL;
        else if (sub && *sub > 0)
            *flags = LVHT_ONITEMLABEL;
        else
            continue;
        return i;
    }
    *flags = p.y >= rc.bottom ? LVHT_BELOW : p.x >= rc.right ? LVHT_TORIGHT : LVHT_NOWHERE;
    return -1;
}

// ---- States
// -----------------------------------------------------------------------------------------------------
void InvalidateItem(HWND h, LvState& s, int i) {
    if (i < 0 || i >= Count(h, s)) return;
    RECT b = Bounds(h, s, i);
    // Report rows are drawn and selected across the window, but Bounds ends at the last column, so
    // the rest of the row is added.
    if (View(h) == LVS_REPORT) b.right = std::max(b.right, ClientR(h).right);
    InvalidateRect(h, &b, TRUE);
}

// Changes the state bits `mask` of item i to `value`, asking and telling the parent.
bool SetItemState(HWND h, int i, UINT value, UINT mask) {
    // The one path for a state change that the parent hears of. It asks with LVN_ITEMCHANGING,
    // settles focus and single selection, stores the bits and then sends LVN_ITEMCHANGED. False
    // means a bad index, a refusal or a list that went away.
    LvState* s = ListViewStates().Find(h);
    if (!s || i < 0 || i >= Count(h, *s)) return false;
    UINT old = GetState(h, *s, i);
    // Bits outside the mask survive. Old state selected and focused, value 0 and mask
    // LVIS_SELECTED leave focused.
    UINT next = (old & ~mask) | (value & mask);
    // Nothing to change counts as success and sends no notes, which also ends the nested calls
    // below quickly.
    if (next == old) return true;
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.uNewState = next;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = OwnerData(h) ? 0 : s->items[static_cast<std::size_t>(i)].param;
    // A non-zero answer refuses the change. Owner-data lists do not ask.
    if (!OwnerData(h) && ListViewNotify(h, &nm.hdr, LVN_ITEMCHANGING)) return false;
    s = ListViewStates().Find(h);
    if (!s || i >= Count(h, *s)) return false;
    // One focused item at a time; a single-selection list has one selected item.
    if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        int was = s->focus;
        // Must be set before the old item is unfocused. The nested call clears s.focus when it
        // still names its own item, and would otherwise wipe out the new focus.
        s->focus = i;
        if (was >= 0 && was != i && was < Count(h, *s)) SetItemState(h, was, 0, LVIS_FOCUSED);
        s = ListViewStates().Find(h);
        if (!s) return false;
    }
    if (!(next & LVIS_FOCUSED) && s->focus == i) s->focus = -1;
    if ((next & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (stdctl::StyleOf(h) & LVS_SINGLESEL)) {
        for (int k = 0; k < Count(h, *s); ++k)
            if (k != i && (GetState(h, *s, k) & LVIS_SELECTED)) {
                // The others are deselected through SetItemState, so the parent gets a note for
                // each. Every such call can change the list, which is why the state is fetched
                // again and the count is read in the loop.
                SetItemState(h, k, 0, LVIS_SELECTED);
                s = ListViewStates().Find(h);
                if (!s) return false;
            }
    }
    // Stored only after the other items have been settled, so the parent sees the old holder lose
    // the state before it hears that this one has it.
    PutState(h, *s, i, next);
    InvalidateItem(h, *s, i);
    nm.uOldState = old;
    nm.uNewState = next;
    ListViewNotify(h, &nm.hdr, LVN_ITEMCHANGED);
    return true;
}

// Applies one change to all items. An ordinary list does it item by item, with the parent able to
// refuse each; an owner-data list rewrites its map in one go.
void SetAllStates(HWND h, UINT value, UINT mask) {
    LvState* s = ListViewStates().Find(h);
    if (!s) return;
    if (OwnerData(h)) {
        // One note for the whole range.
        std::map<int, UINT> next;
        // First the items that already have a state. Clearing the selection turns {3: selected and
        // focused, 5: selected} into {3: focused}, and item 5 loses its entry.
        for (auto& [i, v] : s->odStates) {
            UINT n = (v & ~mask) | (value & mask);
            if (n) next[i] = n;
        }
        // Bits being set apply to items without an entry too, so the map then holds one for each
        // item in the list.
        if (value & mask)
            for (int i = 0; i < s->odCount; ++i) next[i] = (next.count(i) ? next[i] : 0) | (value & mask);
        s->odStates = next;
        NMLISTVIEW nm;
        // An index of -1 tells the parent that the note is about all items.
        nm.iItem = -1;
        nm.uNewState = value & mask;
        nm.uChanged = LVIF_STATE;
        InvalidateRect(h, nullptr, TRUE);
        ListViewNotify(h, &nm.hdr, LVN_ITEMCHANGED);
        return;
    }
    for (int i = 0; i < Count(h, *s); ++i) {
        if (!SetItemState(h, i, value, mask)) continue;
        s = ListViewStates().Find(h);
        if (!s) return;
    }
}

int SelectedCount(HWND h, const LvState& s) {
    int n = 0;
    // The map holds just the items with some state, so counting does not walk a list that may have
    // a huge count.
    if (OwnerData(h)) {
        for (auto& [i, v] : s.odStates)
            if (v & LVIS_SELECTED) ++n;
        return n;
    }
    for (const LvItem& it : s.items)
        if (it.state & LVIS_SELECTED) ++n;
    return n;
}

// Moves focus and selection to item i as a plain click or arrow key does.
void SelectOnly(HWND h, int i) {
    LvState* s = ListViewStates().Find(h);
    if (!s) return;
    // The old selection is cleared before the new item is set, so the parent is not shown both
    // selected. Item i is skipped, which avoids a needless change if it is already selected. With
    // i = -1 the selection is only cleared.
    for (int k = 0; k < Count(h, *s); ++k) {
        if (k == i || !(GetState(h, *s, k) & LVIS_SELECTED)) continue;
        SetItemState(h, k, 0, LVIS_SELECTED);
        s = ListViewStates().Find(h);
        if (!s) return;
    }
    if (i >= 0) SetItemState(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    s = ListViewStates().Find(h);
    if (s) {
        // The next shift selection starts from here. SelectRange leaves mark as it is.
        s->mark = i;
        EnsureVisible(h, *s, i);
    }
}

// Makes the selection exactly the items between from and to, in either order, and puts the focus
// on to. mark does not move, so repeated shift clicks all turn around the same item.
void SelectRange(HWND h, int from, int to) {
    LvState* s = ListViewStates().Find(h);
    if (!s) return;
    int lo = std::min(from, to), hi = std::max(from, to);
    for (int k = 0; k < Count(h, *s); ++k) {
        bool want = k >= lo && k <= hi;
        // Items already in the wanted state are passed over, so growing a range from 3..5 to 3..7
        // changes only 6 and 7.
        if (((GetState(h, *s, k) & LVIS_SELECTED) != 0) == want) continue;
        SetItemState(h, k, want ? LVIS_SELECTED : 0, LVIS_SELECTED);
        s = ListViewStates().Find(h);
        if (!s) return;
    }
    SetItemState(h, to, LVIS_FOCUSED, LVIS_FOCUSED);
}

// The index sits in bits 12 to 15: a state of 0x2000 shifted by 12 gives 2, which is checked.
bool Checked(HWND h, const LvState& s, int i) {
    return ((GetState(h, s, i) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Goes through SetItemState, so the parent may refuse the tick and is told about it like any other
// state change.
void ToggleCheck(HWND h, int i) {
    LvState* s = ListViewStates().Find(h);
    if (!s) return;
    UINT next = INDEXTOSTATEIMAGEMASK(Checked(h, *s, i) ? 1 : 2);
    SetItemState(h, i, next, LVIS_STATEIMAGEMASK);
}

// ---- Painting ---------------------------------------------------------------------------------------------
COLORREF BkColor(const LvState& s) {
    return s.bk == kDefault ? GetSysColor(COLOR_WINDOW) : s.bk;
}
COLORREF TextColor(const LvState& s) {
    return s.text == kDefault ? GetSysColor(COLOR_WINDOWTEXT) : s.text;
}

void DrawCheck(HDC dc, RECT r, bool checked) {
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
}

// Draws one cell to the right of the label column. cd brings the colours as the parent left them,
// and selectedLook is true when the row is drawn as selected.
void DrawSubItem(HWND h, LvState& s, HDC dc, int i, int col, const NMLVCUSTOMDRAW& cd, bool selectedLook) {
    RECT r = SubItemRect(h, s, i, col);
    const LvColumn& c = s.columns[static_cast<std::size_t>(col)];
    Shown sh = ShownOf(h, s, i, c.subItem);
    RECT t = r;
    InflateRect(&t, -6, 0);
    bool fullRow = (s.ex & LVS_EX_FULLROWSELECT) != 0;
    // The window background is painted already, so the cell is filled only when its colour differs
    // or the selection covers the full row.
    if (cd.clrTextBk != kNone && (cd.clrTextBk != BkColor(s) || (selectedLook && fullRow))) {
        stdctl::FillSolid(dc, r, cd.clrTextBk);
    }
    if (sh.image >= 0 && s.small && (s.ex & LVS_EX_SUBITEMIMAGES)) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.small, &cx, &cy);
        ImageList_Draw(s.small, sh.image, dc, r.left + 2, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
        t.left = r.left + 2 + cx + 2;
    }
    UINT align = (c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                 : (c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                 : DT_LEFT;
    stdctl::DrawLabel(dc, sh.text, t, cd.clrText, align | DT_VCENTER | DT_END_ELLIPSIS);
}

// Draws one row or cell from the colours in cd, which the parent may have changed. itemAnswer is
// its reply to the item's pre-paint note and decides whether the columns ask again.
void DrawItem(HWND h, LvState& s, HDC dc, int i, NMLVCUSTOMDRAW& cd, LRESULT itemAnswer) {
    DWORD view = View(h);
    UINT state = GetState(h, s, i);
    bool selected = (state & LVIS_SELECTED) || (state & LVIS_DROPHILITED);
    // A selected item without keyboard focus looks selected only if the style asks for it. A drop
    // target is shown in any case.
    bool showSel =
        selected && (s.hasFocus || (stdctl::StyleOf(h) & LVS_SHOWSELALWAYS) || (state & LVIS_DROPHILITED));
    // With this style in report view the parent draws the whole row itself, and none of the
    // drawing below happens.
    if (stdctl::StyleOf(h) & LVS_OWNERDRAWFIXED && view == LVS_REPORT) {
        DRAWITEMSTRUCT di;
        di.CtlType = ODT_LISTVIEW;
        di.CtlID = static_cast<UINT>(stdctl::CtlId(h));
        di.itemID = static_cast<UINT>(i);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = (selected ? ODS_SELECTED : 0) | (s.hasFocus && i == s.focus ? ODS_FOCUS : 0);
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = Bounds(h, s, i);
        di.itemData = OwnerData(h) ? 0 : static_cast<ULONG_PTR>(s.items[static_cast<std::size_t>(i)].param);
        if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    Shown sh = ShownOf(h, s, i, 0);
    if (StateImageW(s) && view != LVS_ICON) {
        RECT st = StateRect(h, s, i);
        UINT idx = (state & LVIS_STATEIMAGEMASK) >> 12;
        // State image indices count from 1 and 0 means none, while image lists count from 0, hence
        // the minus 1. A state image list takes precedence over the built-in check box.
        if (s.stateList && idx > 0)
            ImageList_Draw(s.stateList, static_cast<int>(idx) - 1, dc, st.left, st.top, ILD_TRANSPARENT);
        else if (s.ex & LVS_EX_CHECKBOXES)
            DrawCheck(dc, st, idx == 2);
    }
    RECT ic = IconRect(h, s, i);
    HIMAGELIST list = view == LVS_ICON ? s.large : s.small;
    if (list && sh.image >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        // The overlay index occupies the same bits, 8 to 11, in the item state and in the drawing
        // style, so it can be passed on unshifted.
        UINT style = ILD_TRANSPARENT | (showSel && s.hasFocus ? ILD_BLEND50 : 0) | (state & LVIS_OVERLAYMASK);
        ImageList_Draw(list, sh.image, dc, ic.left, (ic.top + ic.bottom - cy) / 2, style);
    }
    RECT lb = LabelRect(h, s, i);
    HDC tdc = dc;
    int tw = stdctl::TextWidth(tdc, sh.text);
    RECT sel = lb;
    if (view == LVS_ICON) {
        // The highlight hugs the text but stays inside the cell, and is then centred under the
        // icon. It allows two lines of text, as IconCellH does.
        int w = std::min(tw + 4, static_cast<int>(lb.right - lb.left));
        sel.left = (lb.left + lb.right - w) / 2;
        sel.right = sel.left + w;
        sel.bottom = std::min(static_cast<int>(lb.bottom), static_cast<int>(lb.top) + 2 * LineH(s) + 2);
    } else if (view != LVS_REPORT || !(s.ex & LVS_EX_FULLROWSELECT)) {
        sel.right = std::min(static_cast<int>(lb.right), static_cast<int>(lb.left) + tw + 6);
    } else {
        // In full-row mode the highlight runs over all columns. DrawSubItem fills the later cells
        // again with its own colour.
        sel.right = Bounds(h, s, i).right;
    }
    if (cd.clrTextBk != kNone && (showSel || cd.clrTextBk != BkColor(s)))
        stdctl::FillSolid(dc, sel, cd.clrTextBk);
    RECT t = lb;
    t.left += 2;
    if (view == LVS_ICON) {
        RECT wr = sel;
        if (!sh.text.empty()) {
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, cd.clrText);
            DrawText(dc, sh.text.c_str(), static_cast<int>(sh.text.size()), &wr,
                     DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    } else {
        stdctl::DrawLabel(dc, sh.text, t, cd.clrText, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
    }
    if (s.hasFocus && i == s.focus) DrawFocusRect(dc, &sel);
    if (view == LVS_REPORT) {
        for (int c = 1; c < ColumnCount(s); ++c) {
            // Each column gets its own copy, so colours the parent sets for one cell do not carry
            // over to the next.
            NMLVCUSTOMDRAW sub = cd;
            LRESULT a = CDRF_DODEFAULT;
            if (itemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
                sub.nmcd.dwDrawStage = CDDS_SUBITEM | CDDS_ITEMPREPAINT;
                sub.iSubItem = c;
                sub.nmcd.rc = SubItemRect(h, s, i, c);
                a = ListViewNotify(h, &sub.nmcd.hdr, NM_CUSTOMDRAW);
                // The parent may have destroyed the list while answering, and s would then refer
                // to a state that is gone.
                if (!ListViewStates().Find(h)) return;
            }
            if (!(a & CDRF_SKIPDEFAULT)) DrawSubItem(h, s, dc, i, c, sub, showSel);
        }
    }
}

// Paints in stages: background, a cache hint for owner-data lists, the pre-paint note, the visible
// items, the grid and the post-paint note. Each note may end the window, so the state is checked
// before painting goes on.
void PaintListView(HWND h, HDC dc) {
    LvState& s = ListViewStates().Get(h);
    RECT rc = ClientR(h);
    // The header child keeps its strip, even in a list view without WS_CLIPCHILDREN.
    RECT below = rc;
    below.top = HeaderH(h, s);
    stdctl::FillSolid(dc, below, BkColor(s));
    HGDIOBJ oldFont = SelectObject(dc, stdctl::FontOr(s.font));
    int first = FirstVisible(h, s), last = LastVisible(h, s);
    if (OwnerData(h) && last > first) {
        NMLVCACHEHINT hint;
        hint.iFrom = first;
        // The hint's range is inclusive while last is one past the end, hence the minus 1. It lets
        // the parent load the visible rows at once before it is asked for them singly.
        hint.iTo = last - 1;
        ListViewNotify(h, &hint.hdr, LVN_ODCACHEHINT);
        if (!ListViewStates().Find(h)) return;
    }
    NMLVCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    LRESULT pre = ListViewNotify(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    if (!ListViewStates().Find(h)) return;
    if (!(pre & CDRF_SKIPDEFAULT)) {
        int top = HeaderH(h, s);
        RECT list{rc.left, top, rc.right, rc.bottom};
        // Keeps partly scrolled rows and anything the parent draws out of the header's strip.
        HRGN clip = CreateRectRgnIndirect(&list);
        SelectClipRgn(dc, clip);
        for (int i = first; i < last; ++i) {
            UINT state = GetState(h, s, i);
            bool selected = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
            bool showSel = selected && (s.hasFocus || (stdctl::StyleOf(h) & LVS_SHOWSELALWAYS) ||
                                        (state & LVIS_DROPHILITED));
            NMLVCUSTOMDRAW item;
            item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item.nmcd.hdc = dc;
            item.nmcd.rc = Bounds(h, s, i);
            item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
            item.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) |
                                   (s.hasFocus && i == s.focus ? CDIS_FOCUS : 0) |
                                   (i == s.hot ? CDIS_HOT : 0) | (IsWindowEnabled(h) ? 0 : CDIS_DISABLED);
            item.nmcd.lItemlParam = OwnerData(h) ? 0 : s.items[static_cast<std::size_t>(i)].param;
            COLORREF textBk = s.textBk == kDefault ? BkColor(s) : s.textBk;
            // These are suggestions: the parent can change both in its answer to the note below,
            // and DrawItem uses what it finds afterwards. A selected row is grey instead of
            // highlighted when the list lacks the focus.
            item.clrText =
                showSel ? (s.hasFocus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT))
                        : TextColor(s);
            item.clrTextBk =
                showSel ? (s.hasFocus ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DFACE)) : textBk;
            LRESULT a = CDRF_DODEFAULT;
            if (pre & CDRF_NOTIFYITEMDRAW) {
                a = ListViewNotify(h, &item.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ListViewStates().Find(h)) return;
            }
            if (!(a & CDRF_SKIPDEFAULT)) {
                if (a & CDRF_NEWFONT) SelectObject(dc, GetCurrentObject(dc, OBJ_FONT));
                DrawItem(h, s, dc, i, item, a);
                if (!ListViewStates().Find(h)) return;
                // Custom drawing may have left another font in the device context, which the next
                // item would inherit.
                SelectObject(dc, stdctl::FontOr(s.font));
            }
            if ((pre & CDRF_NOTIFYITEMDRAW) && (a & CDRF_NOTIFYPOSTPAINT)) {
                item.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                ListViewNotify(h, &item.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ListViewStates().Find(h)) return;
            }
        }
        if (View(h) == LVS_REPORT && (s.ex & LVS_EX_GRIDLINES)) {
            HBRUSH grid = GetSysColorBrush(COLOR_3DFACE);
            int x = -s.xOff;
            for (int c = 0; c < ColumnCount(s); ++c) {
                x = -s.xOff + ColumnSpan(s, c).first + ColumnSpan(s, c).second;
                // The line takes the column's last pixel, so a column from 0 to 100 has it at 99.
                RECT v{x - 1, top, x, rc.bottom};
                FillRect(dc, &v, grid);
            }
            // Lines continue below the last item to the bottom of the window. With a 20-pixel
            // header and 16-pixel rows they are at 35, 51, 67 and so on.
            for (int y = top + RowH(s) - 1; y < rc.bottom; y += RowH(s)) {
                RECT hr{rc.left, y, std::min(static_cast<int>(rc.right), x), y + 1};
                FillRect(dc, &hr, grid);
            }
        }
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        ListViewNotify(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
    SelectObject(dc, oldFont);
}

// ---- Items and columns ------------------------------------------------------------------------------------
void DeleteNote(HWND h, LvState& s, int i) {
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.lParam = OwnerData(h) ? 0 : s.items[static_cast<std::size_t>(i)].param;
    ListViewNotify(h, &nm.hdr, LVN_DELETEITEM);
}

// Ascending order stops at the first greater text, descending at the first smaller one, so an
// equal text goes after those already there. The comparison is by bytes and case matters. The
// items must already be in order for the result to fit.
int SortedPosition(HWND h, const LvState& s, const std::string& text) {
    bool desc = (stdctl::StyleOf(h) & LVS_SORTDESCENDING) != 0;
    for (std::size_t k = 0; k < s.items.size(); ++k) {
        int c = text.compare(s.items[k].text);
        if (desc ? c > 0 : c < 0) return static_cast<int>(k);
    }
    return static_cast<int>(s.items.size());
}

// Copies just the fields named in the mask. The state is left out, since inserting and changing
// treat it differently.
void ApplyItem(LvItem& it, const LVITEM& in) {
    if (in.mask & LVIF_TEXT) {
        // LPSTR_TEXTCALLBACK is a marker and not a string, so it must be recognised before any
        // attempt to copy the text. A null text becomes an empty one.
        it.textCallback = in.pszText == LPSTR_TEXTCALLBACK;
        it.text = !in.pszText || it.textCallback ? std::string() : std::string(in.pszText);
    }
    if (in.mask & LVIF_IMAGE) it.image = in.iImage;
    if (in.mask & LVIF_PARAM) it.param = in.lParam;
    if (in.mask & LVIF_INDENT) it.indent = in.iIndent;
}

int InsertItem(HWND h, LvState& s, const LVITEM* in) {
    if (!in || OwnerData(h)) return -1;
    LvItem it;
    ApplyItem(it, *in);
    // Focus is not accepted here: SetItemState keeps a single focused item and s.focus in step,
    // and this path goes round it.
    if (in->mask & LVIF_STATE) it.state = in->state & in->stateMask & ~LVIS_FOCUSED;
    if (s.ex & LVS_EX_CHECKBOXES && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
    // An index past the end appends. A sorting style overrides the wish altogether.
    int at = std::clamp(in->iItem, 0, static_cast<int>(s.items.size()));
    if (stdctl::StyleOf(h) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) at = SortedPosition(h, s, it.text);
    s.items.insert(s.items.begin() + at, it);
    // Items from at onwards moved up by one. Inserting at 2 turns a focus of 2 into 3, while -1 is
    // smaller than any place and stays.
    if (s.focus >= at) ++s.focus;
    if (s.mark >= at) ++s.mark;
    if (s.hot >= at) ++s.hot;
    Refresh(h, s);
    NMLISTVIEW nm;
    nm.iItem = at;
    // it is a local copy, so it still holds the right param if the items have moved.
    nm.lParam = it.param;
    ListViewNotify(h, &nm.hdr, LVN_INSERTITEM);
    return at;
}

bool DeleteListItem(HWND h, int i) {
    LvState* s = ListViewStates().Find(h);
    if (!s || i < 0 || i >= Count(h, *s)) return false;
    // An editor may be open on this item. Clearing the index makes ListViewEndEdit close it
    // without asking the parent to rename something that is gone.
    if (s->editing == i) s->editing = -1;
    DeleteNote(h, *s, i);
    s = ListViewStates().Find(h);
    // The parent may have deleted items while handling the note, so the index is checked again
    // before erasing.
    if (!s || i >= Count(h, *s)) return false;
    if (OwnerData(h)) {
        --s->odCount;
    } else {
        s->items.erase(s->items.begin() + i);
    }
    // Indices on the deleted item become -1 and later ones move down: deleting item 3 turns a
    // focus of 5 into 4.
    auto shift = [&](int& v) {
        if (v == i)
            v = -1;
        else if (v > i)
            --v;
    };
    shift(s->focus);
    shift(s->mark);
    shift(s->hot);
    Refresh(h, *s);
    return true;
}

void DeleteAll(HWND h, LvState& s) {
    NMLISTVIEW nm;
    nm.iItem = -1;
    // A parent that answers TRUE wants no LVN_DELETEITEM per item.
    bool quiet = ListViewNotify(h, &nm.hdr, LVN_DELETEALLITEMS) != 0;
    LvState* sp = ListViewStates().Find(h);
    if (!sp) return;
    if (!quiet && !OwnerData(h))
        for (int i = 0; i < static_cast<int>(sp->items.size()); ++i) {
            DeleteNote(h, *sp, i);
            sp = ListViewStates().Find(h);
            if (!sp) return;
        }
    sp->items.clear();
    sp->odCount = 0;
    sp->odStates.clear();
    // Cleared together with the items, as nothing is left for these indices to name.
    sp->focus = sp->mark = sp->hot = -1;
    sp->top = 0;
    Refresh(h, *sp);
}

bool GetItem(HWND h, LvState& s, LVITEM* out) {
    if (!out || out->iItem < 0 || out->iItem >= Count(h, s)) return false;
    int i = out->iItem;
    // Text and image are worked out together, so the parent is asked at most once for both.
    if (out->mask & (LVIF_TEXT | LVIF_IMAGE)) {
        Shown sh = ShownOf(h, s, i, out->iSubItem);
        if (out->mask & LVIF_TEXT) stdctl::CopyOut(sh.text, out->pszText, out->cchTextMax);
        if ((out->mask & LVIF_IMAGE) && out->iSubItem == 0) out->iImage = sh.image;
    }
    // Only the bits the caller named in stateMask are returned.
    if (out->mask & LVIF_STATE) out->state = GetState(h, s, i) & out->stateMask;
    // An owner-data list stores neither param nor indent, and the caller's fields stay untouched.
    if (!OwnerData(h)) {
        const LvItem& it = s.items[static_cast<std::size_t>(i)];
        if (out->mask & LVIF_PARAM) out->lParam = it.param;
        if (out->mask & LVIF_INDENT) out->iIndent = it.indent;
    }
    return true;
}

// Stores the fields the mask names. An owner-data list keeps no texts or images, so there only the
// repaint and the state change have an effect.
bool SetItem(HWND h, LvState& s, const LVITEM* in) {
    if (!in || in->iItem < 0 || in->iItem >= Count(h, s)) return false;
    int i = in->iItem;
    if (!OwnerData(h)) {
        LvItem& it = s.items[static_cast<std::size_t>(i)];
        if (in->iSubItem > 0) {
            if ((in->mask & LVIF_TEXT)) {
                // The vector grows on demand: setting sub-item 3 first makes three entries, the
                // first two empty, and writes the one at index 2.
                if (it.sub.size() < static_cast<std::size_t>(in->iSubItem))
                    it.sub.resize(static_cast<std::size_t>(in->iSubItem));
                it.sub[static_cast<std::size_t>(in->iSubItem - 1)] =
                    in->pszText && in->pszText != LPSTR_TEXTCALLBACK ? in->pszText : "";
            }
        } else {
            ApplyItem(it, *in);
        }
    }
    s.cellW = 0;
    InvalidateItem(h, s, i);
    // Comes last and through SetItemState, so the parent is asked and told. Its refusal becomes
    // the result, although the other fields are already stored.
    if ((in->mask & LVIF_STATE) && in->iSubItem == 0) return SetItemState(h, i, in->state, in->stateMask);
    return true;
}

void InsertColumn(HWND h, LvState& s, int at, const LVCOLUMN& c) {
    at = std::clamp(at, 0, ColumnCount(s));
    LvColumn col;
    if (c.mask & LVCF_FMT) col.fmt = c.fmt;
    // Without an explicit sub-item the column shows the one with the number of the place where it
    // is inserted.
    col.subItem = (c.mask & LVCF_SUBITEM) ? c.iSubItem : at;
    if (c.mask & LVCF_IMAGE) col.image = c.iImage;
    // Inserted here and in the header at the same index. If one of the two were skipped, formats
    // would belong to the wrong widths from then on.
    s.columns.insert(s.columns.begin() + at, col);
    HDITEM hi;
    hi.mask = HDI_WIDTH | HDI_FORMAT | HDI_TEXT | ((c.mask & LVCF_IMAGE) ? HDI_IMAGE : 0) |
              ((c.mask & LVCF_ORDER) ? HDI_ORDER : 0);
    hi.cxy = (c.mask & LVCF_WIDTH) ? c.cx : 50;
    hi.fmt = (col.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING | ((col.fmt & LVCFMT_IMAGE) ? HDF_IMAGE : 0);
    hi.pszText = (c.mask & LVCF_TEXT) && c.pszText ? c.pszText : const_cast<LPSTR>("");
    hi.iImage = c.iImage;
    hi.iOrder = c.iOrder;
    SendMessage(s.header, HDM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&hi));
    Refresh(h, s);
}

bool GetColumn(LvState& s, int c, LVCOLUMN* out) {
    if (!out || c < 0 || c >= ColumnCount(s)) return false;
    char buf[260] = {};
    // Width, text and order are fetched from the header, while format, sub-item and image come
    // from the list's own record. Column titles are read through a 260-byte buffer.
    HDITEM hi;
    hi.mask = HDI_WIDTH | HDI_TEXT | HDI_ORDER | HDI_FORMAT | HDI_IMAGE;
    hi.pszText = buf;
    hi.cchTextMax = sizeof buf;
    SendMessage(s.header, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hi));
    const LvColumn& col = s.columns[static_cast<std::size_t>(c)];
    if (out->mask & LVCF_FMT) out->fmt = col.fmt;
    if (out->mask & LVCF_WIDTH) out->cx = hi.cxy;
    if (out->mask & LVCF_TEXT) stdctl::CopyOut(buf, out->pszText, out->cchTextMax);
    if (out->mask & LVCF_SUBITEM) out->iSubItem = col.subItem;
    if (out->mask & LVCF_IMAGE) out->iImage = col.image;
    if (out->mask & LVCF_ORDER) out->iOrder = hi.iOrder;
    return true;
}

bool SetColumn(HWND h, LvState& s, int c, const LVCOLUMN* in) {
    if (!in || c < 0 || c >= ColumnCount(s)) return false;
    LvColumn& col = s.columns[static_cast<std::size_t>(c)];
    HDITEM hi;
    // hi.mask collects just the fields the caller named, so the header leaves the others as they
    // are.
    if (in->mask & LVCF_FMT) {
        col.fmt = in->fmt;
        hi.mask |= HDI_FORMAT;
        hi.fmt = (in->fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING | ((in->fmt & LVCFMT_IMAGE) ? HDF_IMAGE : 0);
    }
    if (in->mask & LVCF_WIDTH) hi.mask |= HDI_WIDTH, hi.cxy = in->cx;
    if ((in->mask & LVCF_TEXT) && in->pszText) hi.mask |= HDI_TEXT, hi.pszText = in->pszText;
    if (in->mask & LVCF_SUBITEM) col.subItem = in->iSubItem;
    if (in->mask & LVCF_IMAGE) col.image = in->iImage, hi.mask |= HDI_IMAGE, hi.iImage = in->iImage;
    if (in->mask & LVCF_ORDER) hi.mask |= HDI_ORDER, hi.iOrder = in->iOrder;
    if (hi.mask) SendMessage(s.header, HDM_SETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hi));
    Refresh(h, s);
    return true;
}

// Width that shows the texts of column c in full, and its title if withHeader is set. c must be a
// valid column.
int AutoWidth(HWND h, LvState& s, int c, bool withHeader) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    int w = 0;
    int sub = s.columns[static_cast<std::size_t>(c)].subItem;
    // A limit of 5000 rows keeps the cost bounded, as each may mean a question to the parent.
    // Wider texts further down are not noticed.
    for (int i = 0; i < std::min(Count(h, s), 5000); ++i)
        w = std::max(w, stdctl::TextWidth(dc, ShownOf(h, s, i, sub).text));
    // Column 0 also holds the state image and the icon.
    if (c == 0) w += SmallCx(s) + StateImageW(s) + 2;
    if (withHeader) {
        char buf[260] = {};
        HDITEM hi;
        hi.mask = HDI_TEXT;
        hi.pszText = buf;
        hi.cchTextMax = sizeof buf;
        SendMessage(s.header, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hi));
        w = std::max(w, stdctl::TextWidth(dc, buf) + 6);
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // Matches the 6 pixels that DrawSubItem leaves free on each side. A widest text of 80 in
    // column 1 gives 92.
    return w + 12;
}

bool SetColumnWidth(HWND h, LvState& s, int c, int cx) {
    if (View(h) == LVS_LIST) return false;
    if (c < 0 || c >= ColumnCount(s)) return false;
    if (cx == LVSCW_AUTOSIZE)
        cx = AutoWidth(h, s, c, false);
    else if (cx == LVSCW_AUTOSIZE_USEHEADER)
        cx = AutoWidth(h, s, c, true);
    HDITEM hi;
    hi.mask = HDI_WIDTH;
    hi.cxy = cx;
    SendMessage(s.header, HDM_SETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hi));
    Refresh(h, s);
    return true;
}

// Searches from start, which is itself not tested, for an item having all the wanted states. With
// no state asked for, any item matches. Passing -1 without a direction begins at item 0.
int NextItem(HWND h, LvState& s, int start, UINT flags) {
    int n = Count(h, s);
    UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    auto matches = [&](int i) { return (GetState(h, s, i) & want) == want; };
    int per = PerLine(h, s);
    int step = 1;
    if (flags & LVNI_ABOVE)
        step = View(h) == LVS_LIST || View(h) == LVS_REPORT ? -1 : -per;
    else if (flags & LVNI_BELOW)
        step = View(h) == LVS_LIST || View(h) == LVS_REPORT ? 1 : per;
    else if (flags & LVNI_TOLEFT)
        step = View(h) == LVS_LIST ? -per : -1;
    else if (flags & LVNI_TORIGHT)
        step = View(h) == LVS_LIST ? per : 1;
    bool directional = (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) != 0;
    if (directional) {
        for (int i = start + step; i >= 0 && i < n; i += step)
            if (matches(i)) return i;
        return -1;
    }
    for (int i = std::max(0, start + 1); i < n; ++i)
        if (matches(i)) return i;
    return -1;
}

// Begins after start and, with LVFI_WRAP, goes on from the top up to and including start. Returns
// -1 if nothing fits.
int FindItem(HWND h, LvState& s, int start, const LVFINDINFO* fi) {
    if (!fi) return -1;
    int n = Count(h, s);
    // The list does not know the texts of such items, so the parent does the search, and its
    // answer is the result.
    if (OwnerData(h)) {
        NMLVFINDITEM nm;
        nm.iStart = start + 1;
        nm.lvfi = *fi;
        return static_cast<int>(ListViewNotify(h, &nm.hdr, LVN_ODFINDITEM));
    }
    auto test = [&](int i) {
        const LvItem& it = s.items[static_cast<std::size_t>(i)];
        if (fi->flags & LVFI_PARAM) return it.param == fi->lParam;
        if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz) {
            // Both sides are lowered, so case does not matter. ShownOf is used so that texts
            // supplied by the parent can be found as well.
            std::string t = stdctl::LowerText(ShownOf(h, s, i, 0).text), want = stdctl::LowerText(fi->psz);
            return (fi->flags & LVFI_PARTIAL) ? t.compare(0, want.size(), want) == 0 : t == want;
        }
        return false;
    };
    for (int i = start + 1; i < n; ++i)
        if (test(i)) return i;
    if (fi->flags & LVFI_WRAP)
        for (int i = 0; i <= std::min(start, n - 1); ++i)
            if (test(i)) return i;
    return -1;
}

// ---- Label editing ----------------------------------------------------------------------------------------
void ListViewEndEdit(HWND h, bool accept);

// Procedure of the label editor while it belongs to a list. The old procedure is looked up for
// each message, and once the list's state is gone DefWindowProc takes its place.
LRESULT ListViewEditSub(HWND e, UINT msg, WPARAM wp, LPARAM lp, HWND lv) {
    LvState* s = ListViewStates().Find(lv);
    return stdctl::LabelEditorProc(e, msg, wp, lp, lv, s ? s->editOld : WNDPROC(&DefWindowProc), s != nullptr,
                                   &ListViewEndEdit);
}

// Opens an edit control over the item's label and returns it, or null if the index is bad or the
// parent refuses.
HWND ListViewBeginEdit(HWND h, int i) {
    LvState* s = ListViewStates().Find(h);
    if (!s || i < 0 || i >= Count(h, *s)) return nullptr;
    // There is one editor per list, so an open one is accepted and closed first. Its notes reach
    // the parent, hence the fresh lookup.
    if (s->edit) ListViewEndEdit(h, true);
    s = ListViewStates().Find(h);
    if (!s) return nullptr;
    if (GetFocus() != h) SetFocus(h);
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = i;
    std::string text = ShownOf(h, *s, i, 0).text;
    di.item.pszText = text.data();
    di.item.lParam = OwnerData(h) ? 0 : s->items[static_cast<std::size_t>(i)].param;
    // A non-zero answer forbids the edit; nothing has been created at this point.
    if (ListViewNotify(h, &di.hdr, LVN_BEGINLABELEDIT)) return nullptr;
    s = ListViewStates().Find(h);
    if (!s || i >= Count(h, *s)) return nullptr;
    // Scrolling has to come before LabelRect, or the editor would open at the place the item had
    // before.
    EnsureVisible(h, *s, i);
    RECT lb = LabelRect(h, *s, i);
    // The icon label has room for two lines, but the editor has one, so its height is cut to a
    // line plus the border.
    if (View(h) == LVS_ICON) lb.bottom = lb.top + LineH(*s) + 4;
    s->edit =
        CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, lb.left,
                       lb.top, std::max(60, static_cast<int>(lb.right - lb.left)), lb.bottom - lb.top, h,
                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kEditId)), nullptr, nullptr);
    if (!s->edit) return nullptr;
    SendMessage(s->edit, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), 0);
    s->editing = i;
    s->editEnding = false;
    // Must be stored before SetWindowProc, because ListViewEditSub reads it from the state for the
    // first message it gets.
    s->editOld = GetWindowProc(s->edit);
    // The lambda carries the list's handle, so the editor's procedure can find its list without
    // any data on the editor window.
    s->editSub =
        MakeWndProc([h](HWND e, UINT m, WPARAM w, LPARAM l) { return ListViewEditSub(e, m, w, l, h); });
    SetWindowProc(s->edit, s->editSub);
    SendMessage(s->edit, EM_SETSEL, 0, -1);
    SetFocus(s->edit);
    return s->edit;
}

void ListViewEndEdit(HWND h, bool accept) {
    // Closes the editor. Accepting offers the text to the parent, cancelling offers null; the item
    // changes only if the parent answers non-zero to an accepted text.
    LvState* s = ListViewStates().Find(h);
    if (!s || !s->edit || s->editEnding) return;
    s->editEnding = true;
    HWND e = s->edit;
    int i = s->editing;
    std::string text = GetWindowTextString(e);
    NMLVDISPINFO di;
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    di.item.pszText = accept ? text.data() : nullptr;
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    bool take = i >= 0 && ListViewNotify(h, &di.hdr, LVN_ENDLABELEDIT) != 0;
    s = ListViewStates().Find(h);
    if (!s) return;
    // The index is checked again after the note. A label supplied by the parent is not stored,
    // since ShownOf would go on asking the parent for it.
    if (take && accept && i < Count(h, *s) && !OwnerData(h) &&
        !s->items[static_cast<std::size_t>(i)].textCallback)
        s->items[static_cast<std::size_t>(i)].text = text;
    // Cleared before the window is destroyed, so calls that arrive during the destruction find no
    // editor to close.
    s->edit = nullptr;
    s->editing = -1;
    // Put back only if the editor still has our procedure; if someone else replaced it since,
    // theirs stays.
    if (IsWindow(e) && GetWindowProc(e) == s->editSub) SetWindowProc(e, s->editOld);
    RetireWndProc(s->editSub, s->editOld);
    // Has to be read before DestroyWindow, which takes the focus away from the editor.
    bool hadFocus = GetFocus() == e;
    DestroyWindow(e);
    s = ListViewStates().Find(h);
    if (!s) return;
    s->editEnding = false;
    if (hadFocus) SetFocus(h);
    InvalidateRect(h, nullptr, TRUE);
}

// ---- Input ------------------------------------------------------------------------------------------------
void NotifyActivate(HWND h, UINT code, int i, int sub, POINT p) {
    NMITEMACTIVATE nm;
    nm.iItem = i;
    nm.iSubItem = sub;
    nm.ptAction = p;
    if (GetKeyState(VK_CONTROL) & 0x8000) nm.uKeyFlags |= 0x0002;  // LVKF_CONTROL
    if (GetKeyState(VK_SHIFT) & 0x8000) nm.uKeyFlags |= 0x0004;    // LVKF_SHIFT
    ListViewNotify(h, &nm.hdr, code);
}

// Handles all four button messages in one order: close the editor, take the focus, change the
// selection, then notify. The parent therefore sees the new selection when it gets the click.
void ListViewButtonDown(HWND h, LPARAM lp, bool right, bool dbl) {
    LvState* s = ListViewStates().Find(h);
    if (!s) return;
    if (s->edit) ListViewEndEdit(h, true);
    if (GetFocus() != h) SetFocus(h);
    s = ListViewStates().Find(h);
    if (!s) return;
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    UINT flags = 0;
    int sub = 0;
    int i = HitTest(h, *s, p, &flags, &sub);
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0, shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool multi = !(stdctl::StyleOf(h) & LVS_SINGLESEL);
    // Noted before the selection changes, because afterwards the clicked item is usually selected
    // and focused, and a first click would look like a second.
    bool wasSelectedFocus = i >= 0 && i == s->focus && (GetState(h, *s, i) & LVIS_SELECTED);
    // Each press cancels a rename that is still waiting. This is what keeps a double click from
    // also opening the editor.
    KillTimer(h, kEditTimer);
    s->pendingEdit = -1;
    if (i < 0) {
        // A click on empty space clears the selection, unless Ctrl is held to keep adding to it.
        if (!ctrl) SetAllStates(h, 0, LVIS_SELECTED);
    } else if (flags == LVHT_ONITEMSTATEICON && (s->ex & LVS_EX_CHECKBOXES) && !right) {
        ToggleCheck(h, i);
    } else if (right && (GetState(h, *s, i) & LVIS_SELECTED)) {
        // A right click inside a selection moves the focus only, so a menu opened by it can still
        // act on all selected items.
        SetItemState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (multi && ctrl && !right) {
        bool sel = (GetState(h, *s, i) & LVIS_SELECTED) != 0;
        SetItemState(h, i, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (LvState* again = ListViewStates().Find(h)) again->mark = i;
    } else if (multi && shift && s->mark >= 0 && !right) {
        // Extends from the mark, which stays, so the next shift click starts from the same item.
        SelectRange(h, s->mark, i);
    } else {
        SelectOnly(h, i);
    }
    if (!ListViewStates().Find(h)) return;
    if (dbl) {
        NotifyActivate(h, right ? NM_RDBLCLK : NM_DBLCLK, i, sub, p);
        // The parent may have closed the list in answer to the double click, so the activation is
        // sent only if the state is still there.
        if (i >= 0 && !right && ListViewStates().Find(h)) NotifyActivate(h, LVN_ITEMACTIVATE, i, sub, p);
        return;
    }
    NotifyActivate(h, right ? NM_RCLICK : NM_CLICK, i, sub, p);
    s = ListViewStates().Find(h);
    if (!s) return;
    // A second click on the focused item's label starts editing, unless a double click follows.
    if (!right && wasSelectedFocus && flags == LVHT_ONITEMLABEL && (stdctl::StyleOf(h) & LVS_EDITLABELS) &&
        !ctrl && !shift) {
        s->pendingEdit = i;
        // Waits as long as a double click may take. If no second press comes, WM_TIMER opens the
        // editor.
        SetTimer(h, kEditTimer, kDoubleClickMs, nullptr);
    }
}

// The parent hears of the key first and may change the list, so the state is looked up after that.
// The switch then works out a target item, and the modifiers at the end decide what happens to it.
void ListViewKey(HWND h, WPARAM vk) {
    NMLVKEYDOWN kd;
    kd.wVKey = static_cast<WORD>(vk);
    ListViewNotify(h, &kd.hdr, LVN_KEYDOWN);
    LvState* s = ListViewStates().Find(h);
    if (!s) return;
    int n = Count(h, *s);
    if (n == 0) return;
    int cur = s->focus >= 0 ? s->focus : 0;
    int per = PerLine(h, *s);
    // Items per page: lines times items per line, except in report view, where a line is one item.
    int page = LinesPerPage(h, *s) * (View(h) == LVS_REPORT ? 1 : per);
    DWORD view = View(h);
    int next = cur;
    switch (vk) {
        case VK_UP:
            next = cur - (view == LVS_REPORT || view == LVS_LIST ? 1 : per);
            break;
        case VK_DOWN:
            next = cur + (view == LVS_REPORT || view == LVS_LIST ? 1 : per);
            break;
        case VK_LEFT:
            if (view == LVS_REPORT) {
                // Report view has nothing beside a row, so left and right scroll the columns by 16
                // pixels and leave the focus alone.
                ScrollSide(h, *s, -16);
                return;
            }
            next = cur - (view == LVS_LIST ? per : 1);
            break;
        case VK_RIGHT:
            if (view == LVS_REPORT) {
                ScrollSide(h, *s, 16);
                return;
            }
            next = cur + (view == LVS_LIST ? per : 1);
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = n - 1;
            break;
        case VK_PRIOR:
            // One less than a page, so an item stays in view for orientation: with 10 rows the
            // focus moves by 9. At least one item is moved in tiny windows.
            next = cur - std::max(1, page - 1);
            break;
        case VK_NEXT:
            next = cur + std::max(1, page - 1);
            break;
        case VK_SPACE:
            if (s->ex & LVS_EX_CHECKBOXES && s->focus >= 0)
                ToggleCheck(h, s->focus);
            else if (s->focus >= 0)
                SetItemState(h, s->focus, LVIS_SELECTED, LVIS_SELECTED);
            return;
        case VK_F2:
            if ((stdctl::StyleOf(h) & LVS_EDITLABELS) && s->focus >= 0) ListViewBeginEdit(h, s->focus);
            return;
        case VK_RETURN: {
            NMHDR hdr;
            ListViewNotify(h, &hdr, NM_RETURN);
            if (ListViewStates().Find(h) && s->focus >= 0)
                NotifyActivate(h, LVN_ITEMACTIVATE, s->focus, 0, POINT{});
            return;
        }
        default:
            return;
    }
    if (s->focus < 0 && vk != VK_END) next = 0;  // with nothing focused, keys start at the top
    // Moves past either end stop at the first or last item; n is at least 1 here.
    next = std::clamp(next, 0, n - 1);
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (shift && !(stdctl::StyleOf(h) & LVS_SINGLESEL)) {
        // Without a mark the range starts at the item that had the focus.
        SelectRange(h, s->mark >= 0 ? s->mark : cur, next);
        if (LvState* again = ListViewStates().Find(h)) EnsureVisible(h, *again, next);
    } else if (ctrl) {
        // Ctrl moves the focus and leaves the selection, so separate items can then be picked with
        // the space bar.
        SetItemState(h, next, LVIS_FOCUSED, LVIS_FOCUSED);
        if (LvState* again = ListViewStates().Find(h)) EnsureVisible(h, *again, next);
    } else {
        SelectOnly(h, next);
    }
}

// Typing a letter moves to the next item whose text starts with it.
void ListViewChar(HWND h, WPARAM ch) {
    LvState* s = ListViewStates().Find(h);
    // Codes below 0x20 are control characters such as Enter, Tab and Escape, and do not search.
    if (!s || ch < 0x20 || Count(h, *s) == 0) return;
    std::string key = stdctl::EncodeCp(static_cast<unsigned>(ch));
    LVFINDINFO fi;
    fi.flags = LVFI_PARTIAL | LVFI_WRAP;
    fi.psz = key.c_str();
    // The search starts after the focused item, so typing the same letter again steps through all
    // matches, and wrapping leads back to the first.
    int i = FindItem(h, *s, s->focus, &fi);
    if (i >= 0) SelectOnly(h, i);
}

// The header's notes come here: widths change the layout, clicks become column clicks. All are
// passed on to the parent as well.
LRESULT OnHeaderNotify(HWND h, LvState& s, NMHDR* hdr) {
    HWND parent = GetParent(h);
    // The parent sees the note first, and its answer goes back to the header whatever the list
    // does with it.
    LRESULT r = parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
    LvState* sp = ListViewStates().Find(h);
    if (!sp) return r;
    auto* nm = reinterpret_cast<NMHEADER*>(hdr);
    if (hdr->code == HDN_ITEMCHANGED || hdr->code == HDN_ENDTRACK || hdr->code == HDN_ENDDRAG) {
        // A changed width or order moves the cells and may change the sideways range. UpdateScroll
        // is enough, as the cached cell width does not depend on columns.
        UpdateScroll(h, *sp);
        InvalidateRect(h, nullptr, TRUE);
    } else if (hdr->code == HDN_ITEMCLICK && !(stdctl::StyleOf(h) & LVS_NOSORTHEADER)) {
        NMLISTVIEW lv;
        // The note is about a column, so there is no item, and the column travels in iSubItem.
        lv.iItem = -1;
        lv.iSubItem = nm->iItem;
        ListViewNotify(h, &lv.hdr, LVN_COLUMNCLICK);
    } else if (hdr->code == HDN_DIVIDERDBLCLICKA && nm->iItem >= 0 && nm->iItem < ColumnCount(*sp)) {
        SetColumnWidth(h, *sp, nm->iItem, LVSCW_AUTOSIZE_USEHEADER);
    }
    (void)s;
    return r;
}

// The callback compares the params of two items, not their indices. Equal items keep their order,
// so sorting by one column and then another combines the two.
void SortItems(HWND h, LvState& s, LPARAM sortParam, PFNLVCOMPARE cmp) {
    if (!cmp || OwnerData(h)) return;
    std::stable_sort(s.items.begin(), s.items.end(),
                     [&](const LvItem& a, const LvItem& b) { return cmp(a.param, b.param, sortParam) < 0; });
    // Indices no longer name the same items. The focus is found again by its state bit, which
    // moved with the item, while the mark is dropped.
    s.focus = s.mark = -1;
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        if (s.items[static_cast<std::size_t>(i)].state & LVIS_FOCUSED) s.focus = i;
    InvalidateRect(h, nullptr, TRUE);
}

LRESULT OnCreate(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    RegisterHeaderClass();
    DWORD hs =
        WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((stdctl::StyleOf(h) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
    // Created hidden and without size; PlaceHeader shows and places it when the view calls for it.
    s.header =
        CreateWindowEx(0, WC_HEADER, "", hs, 0, 0, 0, 0, h,
                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kHeaderId)), nullptr, nullptr);
    // Looked up again, because creating a child window can run other code before it returns.
    if (LvState* again = ListViewStates().Find(h)) UpdateScroll(h, *again);
    return 0;
}

LRESULT OnSetFont(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    s.font = reinterpret_cast<HFONT>(wp);
    s.lineH = 0;
    if (s.header) SendMessage(s.header, WM_SETFONT, wp, lp);
    Refresh(h, s);
    return 0;
}

LRESULT OnFocusChange(HWND h, LvState& s, UINT msg, WPARAM wp, LPARAM lp) {
    s.hasFocus = msg == WM_SETFOCUS;
    // All of it, since every selected item changes its colours with the focus.
    InvalidateRect(h, nullptr, TRUE);
    NMHDR hdr;
    ListViewNotify(h, &hdr, s.hasFocus ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

LRESULT OnMouseMove(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    if (s.ex & LVS_EX_TRACKSELECT) {
        UINT flags = 0;
        // Without a sub pointer HitTest counts only the label column as a hit in report view,
        // unless the full row is selectable.
        int i = HitTest(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &flags, nullptr);
        if (i != s.hot) {
            InvalidateItem(h, s, s.hot);
            s.hot = i;
            InvalidateItem(h, s, i);
        }
    }
    return 0;
}

LRESULT OnMouseWheel(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    int delta = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wp)));
    // One notch is 120, and turning away from the user is positive, so the sign is reversed. A
    // delta of -120 in report view gives 120 / 120 * 3 = 3 rows down; the other views move one
    // line.
    ScrollLines(h, s, -delta / 120 * (View(h) == LVS_REPORT ? 3 : 1));
    return 0;
}

LRESULT OnNotify(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr && hdr->hwndFrom == s.header) return OnHeaderNotify(h, s, hdr);
    return 0;
}

LRESULT OnGetImageList(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    return reinterpret_cast<LRESULT>(wp == LVSIL_NORMAL  ? s.large
                                     : wp == LVSIL_SMALL ? s.small
                                     : wp == LVSIL_STATE ? s.stateList
                                                         : nullptr);
}

LRESULT OnSetImageList(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    HIMAGELIST* slot = wp == LVSIL_NORMAL  ? &s.large
                       : wp == LVSIL_SMALL ? &s.small
                       : wp == LVSIL_STATE ? &s.stateList
                                           : nullptr;
    if (!slot) return 0;
    HIMAGELIST old = *slot;
    *slot = reinterpret_cast<HIMAGELIST>(lp);
    Refresh(h, s);
    // The previous list goes back to the caller and is not destroyed here.
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetItemRect(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* r = reinterpret_cast<RECT*>(lp);
    int i = static_cast<int>(wp);
    if (!r || i < 0 || i >= Count(h, s)) return FALSE;
    // On entry left holds the code of the wanted part; it has to be read before the rectangle is
    // overwritten.
    switch (r->left) {
        case LVIR_ICON:
            *r = IconRect(h, s, i);
            break;
        case LVIR_LABEL:
            *r = LabelRect(h, s, i);
            break;
        case LVIR_SELECTBOUNDS: {
            RECT ic = IconRect(h, s, i), lb = LabelRect(h, s, i);
            UnionRect(r, &ic, &lb);
            break;
        }
        default:
            *r = Bounds(h, s, i);
            break;
    }
    return TRUE;
}

LRESULT OnGetSubItemRect(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    // On entry top names the column and left the wanted part. With no columns at all, index 0 is
    // still accepted.
    auto* r = reinterpret_cast<RECT*>(lp);
    int i = static_cast<int>(wp);
    if (!r || i < 0 || i >= Count(h, s) || r->top < 0 || r->top >= std::max(1, ColumnCount(s))) return FALSE;
    if (r->top == 0 && r->left != LVIR_BOUNDS) {
        *r = r->left == LVIR_ICON ? IconRect(h, s, i) : LabelRect(h, s, i);
        return TRUE;
    }
    *r = ColumnCount(s) ? SubItemRect(h, s, i, r->top) : Bounds(h, s, i);
    if (r->top == 0) *r = Bounds(h, s, i);
    return TRUE;
}

LRESULT OnGetItemPosition(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* p = reinterpret_cast<POINT*>(lp);
    int i = static_cast<int>(wp);
    if (!p || i < 0 || i >= Count(h, s)) return FALSE;
    RECT b = Bounds(h, s, i);
    *p = POINT{b.left, b.top};
    return TRUE;
}

LRESULT OnGetStringWidth(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    int w = lp ? stdctl::TextWidth(dc, reinterpret_cast<const char*>(lp)) : 0;
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return w;
}

LRESULT OnHitTest(HWND h, LvState& s, UINT msg, WPARAM wp, LPARAM lp) {
    auto* ht = reinterpret_cast<LVHITTESTINFO*>(lp);
    if (!ht) return -1;
    // Only the sub-item message passes a place for the column, which also makes cells right of the
    // label count as hits.
    ht->iItem = HitTest(h, s, ht->pt, &ht->flags, msg == LVM_SUBITEMHITTEST ? &ht->iSubItem : nullptr);
    return ht->iItem;
}

LRESULT OnScrollBy(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    int dx = static_cast<int>(static_cast<INT_PTR>(wp)), dy = static_cast<int>(lp);
    switch (View(h)) {
        case LVS_REPORT:
            // Pixels are turned into lines, rounded away from zero so that a small distance still
            // moves. With 16-pixel rows 30 gives 1 + 1 = 2 and -30 gives -2.
            if (dy) ScrollLines(h, s, dy / RowH(s) + (dy % RowH(s) != 0 ? (dy > 0 ? 1 : -1) : 0));
            if (dx) ScrollSide(h, s, dx);
            break;
        case LVS_LIST: {
            int w = std::max(1, CellW(h, s));
            if (dx) ScrollLines(h, s, dx / w + (dx % w != 0 ? (dx > 0 ? 1 : -1) : 0));
            break;
        }
        default: {
            int ext = std::max(1, LineExtent(h, s));
            if (dy) ScrollLines(h, s, dy / ext + (dy % ext != 0 ? (dy > 0 ? 1 : -1) : 0));
            break;
        }
    }
    return TRUE;
}

LRESULT OnEditLabel(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    // A negative index is the request to cancel the current edit.
    if (i < 0) {
        ListViewEndEdit(h, false);
        return 0;
    }
    return reinterpret_cast<LRESULT>(ListViewBeginEdit(h, i));
}

LRESULT OnInsertColumn(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    if (!lp) return -1;
    // Clamped here as well, so the index returned is the one the column really gets.
    int at = std::clamp(static_cast<int>(wp), 0, ColumnCount(s));
    InsertColumn(h, s, at, *reinterpret_cast<const LVCOLUMN*>(lp));
    return at;
}

LRESULT OnDeleteColumn(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    int c = static_cast<int>(wp);
    if (c < 0 || c >= ColumnCount(s)) return FALSE;
    // The record and the header item go together, keeping the indices of both in step.
    s.columns.erase(s.columns.begin() + c);
    SendMessage(s.header, HDM_DELETEITEM, static_cast<WPARAM>(c), 0);
    Refresh(h, s);
    return TRUE;
}

LRESULT OnGetViewRect(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* r = reinterpret_cast<RECT*>(lp);
    if (!r || View(h) == LVS_REPORT) return FALSE;
    int n = Count(h, s);
    RECT u{0, 0, 0, 0};
    if (n > 0) {
        RECT a = Bounds(h, s, 0), b = Bounds(h, s, n - 1);
        UnionRect(&u, &a, &b);
    }
    *r = u;
    return TRUE;
}

LRESULT OnGetOrigin(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* p = reinterpret_cast<POINT*>(lp);
    if (!p || View(h) == LVS_REPORT || View(h) == LVS_LIST) return FALSE;
    *p = POINT{0, s.top * LineExtent(h, s)};
    return TRUE;
}

LRESULT OnSetItemState(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* it = reinterpret_cast<const LVITEM*>(lp);
    if (!it) return FALSE;
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    // An index of -1 stands for all items.
    if (i == -1) {
        SetAllStates(h, it->state, it->stateMask);
        return TRUE;
    }
    return SetItemState(h, i, it->state, it->stateMask) ? TRUE : FALSE;
}

LRESULT OnGetItemState(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(wp);
    if (i < 0 || i >= Count(h, s)) return 0;
    return GetState(h, s, i) & static_cast<UINT>(lp);
}

LRESULT OnGetItemText(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* it = reinterpret_cast<LVITEM*>(lp);
    int i = static_cast<int>(wp);
    if (!it || i < 0 || i >= Count(h, s)) return 0;
    std::string t = ShownOf(h, s, i, it->iSubItem).text;
    stdctl::CopyOut(t, it->pszText, it->cchTextMax);
    // The length is taken from the caller's buffer, so it is that of the text as copied and not of
    // the full one.
    return it->pszText ? static_cast<LRESULT>(std::strlen(it->pszText)) : 0;
}

LRESULT OnSetItemText(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    auto* it = reinterpret_cast<LVITEM*>(lp);
    if (!it) return FALSE;
    // Works on a copy, so the caller's structure keeps its own index and mask, and fields other
    // than the text cannot be set by accident.
    LVITEM copy = *it;
    copy.iItem = static_cast<int>(wp);
    copy.mask = LVIF_TEXT;
    return SetItem(h, s, &copy) ? TRUE : FALSE;
}

LRESULT OnSetItemCount(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    if (OwnerData(h)) {
        s.odCount = std::max(0, static_cast<int>(wp));
        // States of items past the new end are dropped; otherwise they would reappear, and be
        // counted as selected, if the list grew again.
        for (auto it = s.odStates.begin(); it != s.odStates.end();)
            it = it->first >= s.odCount ? s.odStates.erase(it) : std::next(it);
        if (s.focus >= s.odCount) s.focus = -1;
        Refresh(h, s);
    }
    return TRUE;
}

LRESULT OnSetExtendedStyle(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    DWORD old = s.ex;
    // A mask of 0 means that all bits are replaced; otherwise bits outside the mask keep their
    // value.
    DWORD mask = wp ? static_cast<DWORD>(wp) : ~DWORD{0};
    s.ex = (s.ex & ~mask) | (static_cast<DWORD>(lp) & mask);
    // When check boxes are switched on, items without a state image get index 1, unchecked.
    // InsertItem does the same for items added later.
    if ((s.ex & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (LvItem& it : s.items)
            if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
    Refresh(h, s);
    return old;
}

LRESULT OnSetColumnOrder(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    LRESULT r = SendMessage(s.header, HDM_SETORDERARRAY, wp, lp);
    // Reordering leaves the total width as it was, so a repaint is enough and the scroll range
    // stays valid.
    InvalidateRect(h, nullptr, TRUE);
    return r;
}

LRESULT OnSetHotItem(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    int old = s.hot;
    s.hot = static_cast<int>(static_cast<INT_PTR>(wp));
    // The old and new item are both repainted; InvalidateItem ignores an index of -1.
    InvalidateItem(h, s, old);
    InvalidateItem(h, s, s.hot);
    return old;
}

LRESULT OnSetSelectionMark(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    int old = s.mark;
    s.mark = static_cast<int>(lp);
    return old;
}

LRESULT OnSetView(HWND h, LvState& s, WPARAM wp, LPARAM lp) {
    // The first four view codes have the same values as the type bits of the style, so they can be
    // put there directly. Later views have no such bits and are refused.
    if (wp > LV_VIEW_LIST) return -1;
    SetWindowLongPtr(h, GWL_STYLE,
                     static_cast<LONG_PTR>((stdctl::StyleOf(h) & ~LVS_TYPEMASK) | static_cast<DWORD>(wp)));
    // top counts rows in one view and columns in another, so a position cannot be carried over.
    s.top = 0;
    s.xOff = 0;
    Refresh(h, s);
    return 1;
}

LRESULT ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The first moment at which the state may be created. Messages that arrive earlier, or after
    // WM_NCDESTROY dropped it, find no state and go to DefWindowProc.
    if (msg == WM_NCCREATE) {
        ListViewStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    LvState* sp = ListViewStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    LvState& s = *sp;
    switch (msg) {
        case WM_CREATE:
            return OnCreate(h, s, wp, lp);
        case WM_DESTROY:
            // Done here and not at WM_NCDESTROY, while the editor window and the state both still
            // exist. The edit is cancelled.
            if (s.edit) ListViewEndEdit(h, false);
            break;
        case WM_NCDESTROY:
            if (LvState* again = ListViewStates().Find(h); again && again->editSub)
                RetireWndProc(again->editSub, again->editOld);
            ListViewStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintListView, r);
            return r;
        }
        case WM_SIZE:
        case WM_STYLECHANGED:
            Refresh(h, s);
            return 0;
        case WM_SETFONT:
            return OnSetFont(h, s, wp, lp);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return OnFocusChange(h, s, msg, wp, lp);
        case WM_GETDLGCODE:
            // Inside a dialog the arrow keys and typed characters would otherwise be used for
            // moving between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            ListViewKey(h, wp);
            return 0;
        case WM_CHAR:
            ListViewChar(h, wp);
            return 0;
        case WM_LBUTTONDOWN:
            ListViewButtonDown(h, lp, false, false);
            return 0;
        case WM_LBUTTONDBLCLK:
            ListViewButtonDown(h, lp, false, true);
            return 0;
        case WM_RBUTTONDOWN:
            ListViewButtonDown(h, lp, true, false);
            return 0;
        case WM_RBUTTONDBLCLK:
            ListViewButtonDown(h, lp, true, true);
            return 0;
        case WM_TIMER:
            if (wp == kEditTimer) {
                KillTimer(h, kEditTimer);
                int i = s.pendingEdit;
                // The timer is stopped and the index cleared before the edit begins, because
                // BeginEdit runs parent code and a further tick must not start a second edit.
                s.pendingEdit = -1;
                if (i >= 0) ListViewBeginEdit(h, i);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            return OnMouseMove(h, s, wp, lp);
        case WM_VSCROLL:
            OnScroll(h, s, true, LOWORD(static_cast<DWORD>(wp)));
            return 0;
        case WM_HSCROLL:
            OnScroll(h, s, false, LOWORD(static_cast<DWORD>(wp)));
            return 0;
        case WM_MOUSEWHEEL:
            return OnMouseWheel(h, s, wp, lp);
        case WM_NOTIFY:
            return OnNotify(h, s, wp, lp);
        case WM_COMMAND:
            // The label editor reports its changes to its parent, which is this list. They end
            // here.
            if (reinterpret_cast<HWND>(lp) == s.edit) return 0;
            break;
        case LVM_GETBKCOLOR:
            return static_cast<LRESULT>(BkColor(s));
        case LVM_SETBKCOLOR:
            // "No colour" is replaced by the window colour of this moment, since PaintListView
            // always fills the background with BkColor.
            s.bk = static_cast<COLORREF>(lp) == kNone ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lp);
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        case LVM_GETTEXTCOLOR:
            return static_cast<LRESULT>(TextColor(s));
        case LVM_SETTEXTCOLOR:
            s.text = static_cast<COLORREF>(lp);
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        case LVM_GETTEXTBKCOLOR:
            return static_cast<LRESULT>(s.textBk == kDefault ? BkColor(s) : s.textBk);
        case LVM_SETTEXTBKCOLOR:
            s.textBk = static_cast<COLORREF>(lp);
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        case LVM_GETIMAGELIST:
            return OnGetImageList(h, s, wp, lp);
        case LVM_SETIMAGELIST:
            return OnSetImageList(h, s, wp, lp);
        case LVM_GETITEMCOUNT:
            return Count(h, s);
        case LVM_GETITEMA:
            return GetItem(h, s, reinterpret_cast<LVITEM*>(lp)) ? TRUE : FALSE;
        case LVM_SETITEMA:
            return SetItem(h, s, reinterpret_cast<const LVITEM*>(lp)) ? TRUE : FALSE;
        case LVM_INSERTITEMA:
            return InsertItem(h, s, reinterpret_cast<const LVITEM*>(lp));
        case LVM_DELETEITEM:
            return DeleteListItem(h, static_cast<int>(wp)) ? TRUE : FALSE;
        case LVM_DELETEALLITEMS:
            DeleteAll(h, s);
            return TRUE;
        case LVM_GETCALLBACKMASK:
            return s.callbackMask;
        case LVM_SETCALLBACKMASK:
            s.callbackMask = static_cast<UINT>(wp);
            return TRUE;
        case LVM_GETNEXTITEM:
            // The search flags are in the low word only.
            return NextItem(h, s, static_cast<int>(static_cast<INT_PTR>(wp)), LOWORD(static_cast<DWORD>(lp)));
        case LVM_FINDITEMA:
            return FindItem(h, s, static_cast<int>(static_cast<INT_PTR>(wp)),
                            reinterpret_cast<const LVFINDINFO*>(lp));
        case LVM_GETITEMRECT:
            return OnGetItemRect(h, s, wp, lp);
        case LVM_GETSUBITEMRECT:
            return OnGetSubItemRect(h, s, wp, lp);
        case LVM_GETITEMPOSITION:
            return OnGetItemPosition(h, s, wp, lp);
        case LVM_SETITEMPOSITION:
            return FALSE;  // items keep their arranged places
        case LVM_GETSTRINGWIDTHA:
            return OnGetStringWidth(h, s, wp, lp);
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST:
            return OnHitTest(h, s, msg, wp, lp);
        case LVM_ENSUREVISIBLE:
            EnsureVisible(h, s, static_cast<int>(wp));
            return TRUE;
        case LVM_SCROLL:
            return OnScrollBy(h, s, wp, lp);
        case LVM_REDRAWITEMS:
            // Both ends belong to the range, and the count limits it, so a very large end index
            // costs nothing.
            for (int i = static_cast<int>(wp); i <= static_cast<int>(lp) && i < Count(h, s); ++i)
                InvalidateItem(h, s, i);
            return TRUE;
        case LVM_ARRANGE:
            Refresh(h, s);
            return TRUE;
        case LVM_EDITLABELA:
            return OnEditLabel(h, s, wp, lp);
        case LVM_GETEDITCONTROL:
            return reinterpret_cast<LRESULT>(s.edit);
        case LVM_GETCOLUMNA:
            return GetColumn(s, static_cast<int>(wp), reinterpret_cast<LVCOLUMN*>(lp)) ? TRUE : FALSE;
        case LVM_SETCOLUMNA:
            return SetColumn(h, s, static_cast<int>(wp), reinterpret_cast<const LVCOLUMN*>(lp)) ? TRUE
                                                                                                : FALSE;
        case LVM_INSERTCOLUMNA:
            return OnInsertColumn(h, s, wp, lp);
        case LVM_DELETECOLUMN:
            return OnDeleteColumn(h, s, wp, lp);
        case LVM_GETCOLUMNWIDTH:
            // List view has no columns to measure, so the width of its cells is the answer.
            if (View(h) == LVS_LIST) return CellW(h, s);
            return ColumnWidth(s, static_cast<int>(wp));
        case LVM_SETCOLUMNWIDTH:
            return SetColumnWidth(h, s, static_cast<int>(wp),
                                  static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp))))
                       ? TRUE
                       : FALSE;
        case LVM_GETHEADER:
            return reinterpret_cast<LRESULT>(s.header);
        case LVM_GETVIEWRECT:
            return OnGetViewRect(h, s, wp, lp);
        case LVM_GETTOPINDEX:
            return View(h) == LVS_REPORT || View(h) == LVS_LIST ? FirstVisible(h, s) : 0;
        case LVM_GETCOUNTPERPAGE:
            // In items, not lines: 3 columns of 10 rows in list view give 30.
            return LinesPerPage(h, s) * (View(h) == LVS_LIST     ? PerLine(h, s)
                                         : View(h) == LVS_REPORT ? 1
                                                                 : PerLine(h, s));
        case LVM_GETORIGIN:
            return OnGetOrigin(h, s, wp, lp);
        case LVM_UPDATE:
            // The item's text may have changed at the parent, so the cell width has to be measured
            // again.
            s.cellW = 0;
            InvalidateItem(h, s, static_cast<int>(wp));
            return TRUE;
        case LVM_SETITEMSTATE:
            return OnSetItemState(h, s, wp, lp);
        case LVM_GETITEMSTATE:
            return OnGetItemState(h, s, wp, lp);
        case LVM_GETITEMTEXTA:
            return OnGetItemText(h, s, wp, lp);
        case LVM_SETITEMTEXTA:
            return OnSetItemText(h, s, wp, lp);
        case LVM_SETITEMCOUNT:
            return OnSetItemCount(h, s, wp, lp);
        case LVM_SORTITEMS:
            SortItems(h, s, static_cast<LPARAM>(wp), reinterpret_cast<PFNLVCOMPARE>(lp));
            return TRUE;
        case LVM_GETSELECTEDCOUNT:
            return SelectedCount(h, s);
        case LVM_SETEXTENDEDLISTVIEWSTYLE:
            return OnSetExtendedStyle(h, s, wp, lp);
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return s.ex;
        case LVM_SETCOLUMNORDERARRAY:
            return OnSetColumnOrder(h, s, wp, lp);
        case LVM_GETCOLUMNORDERARRAY:
            return SendMessage(s.header, HDM_GETORDERARRAY, wp, lp);
        case LVM_GETHOTITEM:
            return s.hot;
        case LVM_SETHOTITEM:
            return OnSetHotItem(h, s, wp, lp);
        case LVM_GETSELECTIONMARK:
            return s.mark;
        case LVM_SETSELECTIONMARK:
            return OnSetSelectionMark(h, s, wp, lp);
        case LVM_GETVIEW:
            return View(h);
        case LVM_SETVIEW:
            return OnSetView(h, s, wp, lp);
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// To be called before a list view is created. CS_DBLCLKS is needed, because without it the window
// gets no double-click messages, and neither NM_DBLCLK nor activation by mouse would be sent.
void RegisterListViewClass() {
    RegisterHeaderClass();
    stdctl::RegisterSystemClass(WC_LISTVIEW, &ListViewProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

}  // namespace win
