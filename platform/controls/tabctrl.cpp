/*
 * Implements the tab control as a window procedure over one TabState per window. Messages that
 * change tabs, sizes, images or style go through Relayout, which settles the scroll arrows first
 * and then the tab rectangles; painting, hit tests and size queries call Ensure and read those
 * cached rectangles. Clicks and arrow keys end in ChangeByUser, which asks the parent before
 * SetSel and tells it afterwards, while TCM_SETCURSEL calls SetSel directly and sends no
 * notification. A parent may destroy the control or edit its tabs inside a notification, so state
 * is looked up again after one before it is used further.
 */
#include "platform/controls/tabctrl.h"

#include <algorithm>
#include <vector>

#include "platform/controls/comctl_paint.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/updown.h"

namespace win {
namespace {

constexpr int kArrowsId = 1;

// One tab. rc, row and shown are results of Layout and hold only while TabState::layoutValid is
// true; the other fields come from the caller through ApplyItem.
struct Tab {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
    // A tab scrolled out of a single row still has a rectangle, possibly with negative
    // coordinates, so its length can be measured; test shown before drawing or hit testing it.
    RECT rc{};  // client rectangle (not expanded for the selected tab)
    int row = 0;
    bool shown = true;
};

// State of one control. Indexes into tabs use -1 for none and have to be shifted when tabs are
// inserted or erased. The font and the image list belong to the program: nothing here deletes
// them.
struct TabState {
    std::vector<Tab> tabs;
    // focus follows sel in SetSel, but with button styles TCM_SETCURFOCUS can move it alone. hot
    // is the tab under the mouse and is tracked only with TCS_HOTTRACK.
    int sel = -1, focus = -1, hot = -1;
    HFONT font = nullptr;
    LPARAM images = 0;
    int imageCx = 0, imageCy = 0;  // size of the images, when a list is set
    // Set by TCM_SETITEMSIZE. fixedCx counts only together with TCS_FIXEDWIDTH, whereas a positive
    // fixedCy replaces the measured row thickness in every style.
    int fixedCx = 0, fixedCy = 0;
    int padX = 6, padY = 3;
    // A negative value selects the default minimum of 42 pixels.
    int minWidth = -1;
    int first = 0;  // first shown tab of a scrolled single row
    int rows = 1;
    int thick = 0;  // extent of one row across the strip
    HWND arrows = nullptr;
    bool hasFocus = false;
    // Set false by whatever changes an input of Layout; the next Ensure then recomputes.
    // Forgetting it leaves painting and hit testing on old rectangles.
    bool layoutValid = false;
};

stdctl::StateTable<TabState>& TabStates() {
    static stdctl::StateTable<TabState> t;
    return t;
}

// Where the tabs are: 0 top, 1 bottom, 2 left, 3 right.
int Side(DWORD st) {
    // TCS_RIGHT is read only with TCS_VERTICAL and TCS_BOTTOM only without it, so the vertical
    // test has to come first.
    if (st & TCS_VERTICAL) return (st & TCS_RIGHT) ? 3 : 2;
    return (st & TCS_BOTTOM) ? 1 : 0;
}
bool Vertical(DWORD st) {
    return (st & TCS_VERTICAL) != 0;
}
bool Buttons(DWORD st) {
    return (st & (TCS_BUTTONS | TCS_FLATBUTTONS)) != 0;
}
// Vertical tabs always wrap, even without TCS_MULTILINE. Scrolling and its arrows therefore exist
// only for horizontal tabs, which is why that code measures widths alone.
bool IsMultiRow(DWORD st) {
    return (st & (TCS_MULTILINE | TCS_VERTICAL)) != 0;
}

// Length of a tab along the strip; the control's font must already be selected in dc. With padX 6,
// a text 30 pixels wide gives 30 + 12 = 42, and a 16 pixel image adds 16 + 3 to make 61.
int TabLength(HDC dc, DWORD st, const TabState& s, const Tab& t) {
    if ((st & TCS_FIXEDWIDTH) && s.fixedCx > 0) return s.fixedCx;
    int len = stdctl::TextWidth(dc, t.text) + 2 * s.padX;
    if (s.images && t.image >= 0) len += s.imageCx + s.padX / 2;
    int minW = s.minWidth >= 0 ? s.minWidth : 42;
    if (s.fixedCx > 0 && !(st & TCS_FIXEDWIDTH)) minW = std::max(minW, 0);
    return std::max(len, minW);
}

// Extent of the strip across its rows (0 without tabs).
int StripDepth(const TabState& s) {
    // The extra 2 pixels are the margin at the outer edge, into which the selected tab grows. Two
    // rows of 19 give 40. Without tabs the depth is 0 and the page takes the whole client area.
    return s.tabs.empty() ? 0 : s.rows * s.thick + 2;
}

// Width of both arrows together. A row thickness of 19 gives 2 * 15 = 30; thin rows stop at 2 * 12
// = 24.
int ArrowsWidth(const TabState& s) {
    return 2 * std::max(12, s.thick - 4);
}

// Recomputes thickness, rows, rectangles and visibility from the tabs, style, font and client
// size. It reads s.arrows but never creates or removes the arrows; UpdateArrows does that and then
// invalidates the layout again.
void Layout(HWND h, TabState& s) {
    DWORD st = stdctl::StyleOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    int line = stdctl::LineHeight(dc);
    // The taller of text line and image decides. A 13 pixel line with padY 3 gives 19, and a 16
    // pixel image raises that to 22.
    s.thick = s.fixedCy > 0 ? s.fixedCy : std::max(line, s.imageCy) + 2 * s.padY;
    std::vector<int> len;
    for (const Tab& t : s.tabs) len.push_back(TabLength(dc, st, s, t));
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    int gap = Buttons(st) ? 3 : 0;
    bool vert = Vertical(st);
    // Two pixels stay free at each end of a row, matching the start position 2 used below.
    int avail = (vert ? rc.bottom : rc.right) - 4;
    int n = static_cast<int>(s.tabs.size());
    // Rows: a single row, or wrapped rows.
    std::vector<int> rowOf(static_cast<std::size_t>(n), 0);
    s.rows = 1;
    if (IsMultiRow(st)) {
        int at = 0;
        for (int i = 0; i < n; ++i) {
            int l = len[static_cast<std::size_t>(i)];
            // The at > 0 test keeps a tab longer than the whole row alone in its row instead of
            // leaving an empty row before it. With 196 pixels available and tabs of 80, the third
            // would reach 240 and starts row 1.
            if (at > 0 && at + l > avail) {
                ++s.rows;
                at = 0;
            }
            rowOf[static_cast<std::size_t>(i)] = s.rows - 1;
            at += l + gap;
        }
        // The row of the selected tab moves next to the page.
        if (s.sel >= 0 && s.sel < n && !Buttons(st)) {
            // The rows are rotated so that the selected one gets the highest number and their
            // cyclic order is kept. With three rows and the selection in row 0, rows 0, 1 and 2
            // become 2, 0 and 1. Adding 2 * s.rows keeps the operand of % from going negative.
            // Buttons stay in their rows.
            int selRow = rowOf[static_cast<std::size_t>(s.sel)];
            for (int& r : rowOf) r = (r - selRow - 1 + 2 * s.rows) % s.rows;
        }
        s.first = 0;
    } else {
        // The inner max keeps the upper bound at 0 for an empty control, since std::clamp needs
        // its bounds in order.
        s.first = std::clamp(s.first, 0, std::max(0, n - 1));
    }
    // Row 0 is the farthest from the page.
    int depth = StripDepth(s);
    int side = Side(st);
    // Each row has its own running position, because tabs are placed in index order while their
    // rows may have been rotated.
    std::vector<int> at(static_cast<std::size_t>(s.rows), 2);
    if (!IsMultiRow(st)) {
        // Starting left of the strip by the length of the skipped tabs puts tab s.first at 2. If
        // the one skipped tab is 60 wide without a gap, it runs from -58 to 2.
        for (int i = 0; i < s.first; ++i) at[0] -= len[static_cast<std::size_t>(i)] + gap;
    }
    for (int i = 0; i < n; ++i) {
        Tab& t = s.tabs[static_cast<std::size_t>(i)];
        int r = rowOf[static_cast<std::size_t>(i)];
        int l = len[static_cast<std::size_t>(i)];
        int a = at[static_cast<std::size_t>(r)];
        at[static_cast<std::size_t>(r)] += l + gap;
        t.row = r;
        int across = 2 + r * s.thick;  // distance of the row's outer edge from the control's edge
        switch (side) {
            case 0:
                t.rc = RECT{a, across, a + l, across + s.thick};
                break;
            case 1:
                t.rc = RECT{a, rc.bottom - across - s.thick, a + l, rc.bottom - across};
                break;
            case 2:
                t.rc = RECT{across, rc.bottom - a - l, across + s.thick, rc.bottom - a};
                break;
            default:
                t.rc = RECT{rc.right - across - s.thick, a, rc.right - across, a + l};
                break;
        }
        if (side == 2) t.rc = RECT{across, a, across + s.thick, a + l};
        // In a single row a tab counts as shown only when it fits entirely: in a client area 200
        // wide it may end at 198, or at 168 beside arrows 30 wide. Wrapped tabs are all marked
        // shown.
        t.shown = IsMultiRow(st) || (i >= s.first && a + l <= avail + 2 - (s.arrows ? ArrowsWidth(s) : 0));
    }
    (void)depth;
    s.layoutValid = true;
}

void Ensure(HWND h, TabState& s) {
    if (!s.layoutValid) Layout(h, s);
}

// Total length of tabs i.. in the single row.
int LengthFrom(HWND h, TabState& s, int i) {
    // The lengths come from the rectangles, which keep their size when the row is scrolled, so
    // s.first does not affect the result.
    Ensure(h, s);
    int total = 0;
    for (int k = i; k < static_cast<int>(s.tabs.size()); ++k) {
        const RECT& r = s.tabs[static_cast<std::size_t>(k)].rc;
        total += Vertical(stdctl::StyleOf(h)) ? r.bottom - r.top : r.right - r.left;
    }
    return total;
}

// Shows or hides the scroll arrows of a single row that does not fit.
void UpdateArrows(HWND h, TabState& s) {
    DWORD st = stdctl::StyleOf(h);
    // A fresh layout is needed before measuring, as the callers have just changed tabs, font, size
    // or style.
    s.layoutValid = false;
    Ensure(h, s);
    RECT rc;
    GetClientRect(h, &rc);
    int n = static_cast<int>(s.tabs.size());
    // The test uses the full width without arrows, so it does not depend on whether arrows exist
    // now, and they cannot flip on and off between calls.
    bool need = !IsMultiRow(st) && n > 0 && LengthFrom(h, s, 0) > rc.right - 4;
    if (!need) {
        if (s.arrows) {
            // The handle is cleared before DestroyWindow so that code run by messages during the
            // destruction no longer sees a window that is going away.
            HWND a = s.arrows;
            s.arrows = nullptr;
            DestroyWindow(a);
        }
        if (s.first != 0) {
            s.first = 0;
            s.layoutValid = false;
        }
        return;
    }
    int w = ArrowsWidth(s);
    int hgt = std::max(8, s.thick - 2);
    // Finds the smallest first tab from which the rest fits beside the arrows, which is how far
    // scrolling may go. Four tabs of 60 in a client width of 200 with arrows 30 wide leave 166
    // pixels: 240 and 180 are too long, 120 fits, so maxFirst is 2. A last tab that is too long
    // still ends the search at n - 1.
    int maxFirst = 0;
    while (maxFirst < n - 1 && LengthFrom(h, s, maxFirst) > rc.right - 4 - w) ++maxFirst;
    int y = Side(st) == 1 ? rc.bottom - 2 - hgt : 2 + (s.thick - 2 - hgt) / 2;
    if (!s.arrows) {
        s.arrows =
            CreateWindowEx(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | UDS_HORZ, rc.right - w, y, w, hgt, h,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kArrowsId)), nullptr, nullptr);
    } else {
        MoveWindow(s.arrows, rc.right - w, y, w, hgt, TRUE);
    }
    // After tabs are deleted or the control is widened the old scroll position may lie past the
    // new end. It is cut back before the up-down control gets its range and position, so both
    // agree.
    s.first = std::min(s.first, maxFirst);
    SendMessage(s.arrows, UDM_SETRANGE32, 0, maxFirst);
    SendMessage(s.arrows, UDM_SETPOS32, 0, s.first);
    // The arrows take room from the row and s.first may have moved, so visibility has to be worked
    // out again.
    s.layoutValid = false;
}

// The common end of each change to contents, metrics or size. UpdateArrows must come first,
// because Layout subtracts the arrows' width and UpdateArrows leaves the layout invalid.
void Relayout(HWND h, TabState& s) {
    UpdateArrows(h, s);
    Ensure(h, s);
    InvalidateRect(h, nullptr, TRUE);
}

// The selected tab sticks out of its row by two pixels on three sides.
RECT Expanded(DWORD st, const RECT& r) {
    // On the fourth side, towards the page, the tab grows by one pixel, enough to cover the outer
    // line of the page frame. A top tab from x 2 to 62 becomes 0 to 64. Buttons keep their size.
    RECT e = r;
    if (Buttons(st)) return e;
    switch (Side(st)) {
        case 0:
            e.left -= 2, e.right += 2, e.top -= 2, e.bottom += 1;
            break;
        case 1:
            e.left -= 2, e.right += 2, e.bottom += 2, e.top -= 1;
            break;
        case 2:
            e.top -= 2, e.bottom += 2, e.left -= 2, e.right += 1;
            break;
        default:
            e.top -= 2, e.bottom += 2, e.right += 2, e.left -= 1;
            break;
    }
    return e;
}

// The area under the tabs (client coordinates).
RECT PageRect(HWND h, TabState& s) {
    Ensure(h, s);
    RECT rc;
    GetClientRect(h, &rc);
    int d = StripDepth(s);
    switch (Side(stdctl::StyleOf(h))) {
        case 0:
            rc.top += d;
            break;
        case 1:
            rc.bottom -= d;
            break;
        case 2:
            rc.left += d;
            break;
        default:
            rc.right -= d;
            break;
    }
    return rc;
}

int HitTest(HWND h, TabState& s, POINT p, UINT* flags) {
    Ensure(h, s);
    DWORD st = stdctl::StyleOf(h);
    // The selected tab is tried first and with its enlarged rectangle, since it is painted over
    // its neighbours and takes the pixels it covers from them.
    if (s.sel >= 0 && s.sel < static_cast<int>(s.tabs.size()) &&
        s.tabs[static_cast<std::size_t>(s.sel)].shown) {
        RECT e = Expanded(st, s.tabs[static_cast<std::size_t>(s.sel)].rc);
        if (PtInRect(&e, p)) {
            if (flags) *flags = TCHT_ONITEMLABEL;
            return s.sel;
        }
    }
    for (int i = 0; i < static_cast<int>(s.tabs.size()); ++i) {
        const Tab& t = s.tabs[static_cast<std::size_t>(i)];
        if (t.shown && PtInRect(&t.rc, p)) {
            if (flags) {
                bool onIcon = s.images && t.image >= 0 && p.x < t.rc.left + s.padX + s.imageCx;
                *flags = onIcon ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
            }
            return i;
        }
    }
    if (flags) *flags = TCHT_NOWHERE;
    return -1;
}

// Scrolls a single row by the least amount that shows tab i: back to i if it lies before s.first,
// otherwise forward until tabs s.first to i fit beside the arrows. Without arrows there is nothing
// to scroll.
void MakeVisible(HWND h, TabState& s, int i) {
    DWORD st = stdctl::StyleOf(h);
    if (IsMultiRow(st) || !s.arrows || i < 0) return;
    if (i < s.first) s.first = i;
    RECT rc;
    GetClientRect(h, &rc);
    int avail = rc.right - 4 - ArrowsWidth(s);
    s.layoutValid = false;
    Ensure(h, s);
    // The loop ends at s.first == i at the latest, so a tab wider than the free space becomes the
    // first one.
    while (s.first < i) {
        int len = 0;
        for (int k = s.first; k <= i; ++k) {
            const RECT& r = s.tabs[static_cast<std::size_t>(k)].rc;
            len += r.right - r.left;
        }
        if (len <= avail) break;
        ++s.first;
    }
    // The up-down control keeps its own position; without this the next arrow click would step
    // from the old one.
    SendMessage(s.arrows, UDM_SETPOS32, 0, s.first);
    s.layoutValid = false;
}

// Selects tab i, or none for -1, without notifying the parent; the caller checks the index. The
// layout is invalidated even in wrapped styles because the selected row has to move next to the
// page.
void SetSel(HWND h, TabState& s, int i) {
    s.sel = i;
    s.focus = i;
    s.layoutValid = false;
    MakeVisible(h, s, i);
    InvalidateRect(h, nullptr, TRUE);
}

// A change asked for by the user: the parent may refuse it.
void ChangeByUser(HWND h, int i) {
    TabState* s = TabStates().Find(h);
    if (!s || i < 0 || i >= static_cast<int>(s->tabs.size()) || i == s->sel) return;
    NMHDR hdr;
    // A nonzero answer refuses the change. The parent may also destroy the control or delete tabs
    // while answering, so both the state and the index are checked again before use.
    if (stdctl::NotifyParent(h, &hdr, TCN_SELCHANGING)) return;
    s = TabStates().Find(h);
    if (!s || i >= static_cast<int>(s->tabs.size())) return;
    SetSel(h, *s, i);
    // Paints the new selection at once, before the parent starts its possibly slow work in
    // TCN_SELCHANGE. That notification comes last because the control may be gone after it.
    UpdateWindow(h);
    NMHDR done;
    stdctl::NotifyParent(h, &done, TCN_SELCHANGE);
}

// Copy of the font turned by escapement, in tenths of a degree counterclockwise. The caller owns
// the result and must delete it.
HFONT RotatedFont(HFONT base, int escapement) {
    LOGFONT lf;
    GetObject(stdctl::FontOr(base), sizeof lf, &lf);
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    return CreateFontIndirect(&lf);
}

// Draws what lies inside the tab's edge: the parent's drawing for TCS_OWNERDRAWFIXED, otherwise
// image, text and focus rectangle. r is already enlarged for the selected tab, and the control's
// font must be selected in dc.
void DrawTabFace(HWND h, TabState& s, HDC dc, int i, RECT r, bool selected) {
    DWORD st = stdctl::StyleOf(h);
    Tab& t = s.tabs[static_cast<std::size_t>(i)];
    if (st & TCS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT di;
        di.CtlType = ODT_TAB;
        di.CtlID = static_cast<UINT>(stdctl::CtlId(h));
        di.itemID = static_cast<UINT>(i);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = selected ? ODS_SELECTED : 0;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = r;
        InflateRect(&di.rcItem, -3, -3);
        di.itemData = static_cast<ULONG_PTR>(t.param);
        if (HWND p = GetParent(h))
            SendMessage(p, WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
        return;
    }
    // The order is the priority: a disabled control is grey throughout, and a highlighted tab
    // keeps its colour even under the mouse.
    COLORREF color = !IsWindowEnabled(h)                   ? GetSysColor(COLOR_GRAYTEXT)
                     : (t.state & TCIS_HIGHLIGHTED)        ? GetSysColor(COLOR_HIGHLIGHT)
                     : ((st & TCS_HOTTRACK) && i == s.hot) ? GetSysColor(COLOR_HOTLIGHT)
                                                           : GetSysColor(COLOR_BTNTEXT);
    RECT c = r;
    InflateRect(&c, -s.padX / 2, -2);
    // A selected button's contents move by one pixel to the right and down, so that it looks
    // pressed in.
    if (selected && Buttons(st)) OffsetRect(&c, 1, 1);
    int side = Side(st);
    if (side >= 2) {
        HFONT rot = RotatedFont(s.font, side == 2 ? 900 : 2700);
        HGDIOBJ old = SelectObject(dc, rot);
        int tw = stdctl::TextWidth(dc, t.text);
        int th = stdctl::LineHeight(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, color);
        // The text's origin turns with the font, so half the line height is applied across the tab
        // and half the text width along it. On the left the text starts at the bottom, on the
        // right at the top.
        int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
        // Text along the tab: upward on the left, downward on the right.
        if (side == 2)
            TextOut(dc, cx - th / 2, cy + tw / 2, t.text.c_str(), static_cast<int>(t.text.size()));
        else
            TextOut(dc, cx + th / 2, cy - tw / 2, t.text.c_str(), static_cast<int>(t.text.size()));
        // The old font goes back into dc first, because a font must not be deleted while it is
        // selected.
        SelectObject(dc, old);
        DeleteObject(rot);
    } else {
        if (s.images && t.image >= 0) {
            // The image leads the text; both are centred together.
            int tw = stdctl::TextWidth(dc, t.text);
            // In 80 pixels, text of 30, an image of 16 and a gap of 3 leave 31, so the image
            // starts 15 pixels in. When they do not fit, max keeps the image at the left edge and
            // the text loses its end.
            int x = c.left + std::max(0, (c.right - c.left - tw - s.imageCx - s.padX / 2) / 2);
            ImageList_Draw(reinterpret_cast<HIMAGELIST>(s.images), t.image, dc, x,
                           (c.top + c.bottom - s.imageCy) / 2, ILD_TRANSPARENT);
            c.left = x + s.imageCx + s.padX / 2;
            stdctl::DrawLabel(dc, t.text, c, color, DT_LEFT | DT_VCENTER);
        } else {
            stdctl::DrawLabel(dc, t.text, c, color, DT_CENTER | DT_VCENTER);
        }
    }
    if (s.hasFocus && i == s.focus && !(st & TCS_FOCUSNEVER)) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

void DrawTab(HWND h, TabState& s, HDC dc, int i) {
    DWORD st = stdctl::StyleOf(h);
    Tab& t = s.tabs[static_cast<std::size_t>(i)];
    bool selected = i == s.sel;
    RECT r = selected ? Expanded(st, t.rc) : t.rc;
    stdctl::FillSolid(dc, r, GetSysColor(COLOR_3DFACE));
    if (Buttons(st)) {
        bool down = selected || (t.state & TCIS_BUTTONPRESSED);
        if (down)
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        else if (!(st & TCS_FLATBUTTONS))
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    } else {
        // Indexed by Side, each entry leaves out the edge towards the page, so that tab and page
        // look like one surface.
        UINT sides[] = {BF_LEFT | BF_TOP | BF_RIGHT, BF_LEFT | BF_BOTTOM | BF_RIGHT,
                        BF_LEFT | BF_TOP | BF_BOTTOM, BF_RIGHT | BF_TOP | BF_BOTTOM};
        DrawEdge(dc, &r, EDGE_RAISED, sides[Side(st)] | BF_SOFT);
    }
    DrawTabFace(h, s, dc, i, r, selected);
}

void PaintTab(HWND h, HDC dc) {
    TabState& s = TabStates().Get(h);
    Ensure(h, s);
    DWORD st = stdctl::StyleOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    stdctl::FillSolid(dc, rc, GetSysColor(COLOR_3DFACE));
    HGDIOBJ oldFont = SelectObject(dc, stdctl::FontOr(s.font));
    // The page frame is drawn before the tabs so that the selected tab can cover part of it. The
    // client area under the strip belongs to this control's painting as well, since WM_ERASEBKGND
    // erases nothing.
    RECT page = PageRect(h, s);
    if (!Buttons(st)) DrawEdge(dc, &page, EDGE_RAISED, BF_RECT | BF_SOFT);
    RECT strip = rc;
    if (s.arrows) {
        RECT ar;
        GetWindowRect(s.arrows, &ar);
        strip.right -= ar.right - ar.left;
    }
    // Keeps tabs from being painted into the column of the scroll arrows. SelectClipRgn works on a
    // copy, so the region is deleted here after use.
    HRGN clip = CreateRectRgnIndirect(&strip);
    SelectClipRgn(dc, clip);
    for (int i = 0; i < static_cast<int>(s.tabs.size()); ++i)
        if (i != s.sel && s.tabs[static_cast<std::size_t>(i)].shown) DrawTab(h, s, dc, i);
    // The selected tab comes last because it overlaps its neighbours and the page frame.
    if (s.sel >= 0 && s.sel < static_cast<int>(s.tabs.size()) &&
        s.tabs[static_cast<std::size_t>(s.sel)].shown)
        DrawTab(h, s, dc, s.sel);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    SelectObject(dc, oldFont);
}

// TCM_ADJUSTRECT: the display area of a window rectangle, or the window rectangle of a display area.
void AdjustRect(HWND h, TabState& s, bool larger, RECT* r) {
    Ensure(h, s);
    DWORD st = stdctl::StyleOf(h);
    int d = StripDepth(s);
    int frame = Buttons(st) ? 0 : 4;
    // One set of sums serves both directions, the sign turning insets into outsets. With tabs on
    // top and a strip depth of 21, {0, 0, 200, 100} becomes {4, 23, 196, 96}, the top being 4 + 21
    // - 2, and with larger set it goes back again.
    int sign = larger ? -1 : 1;
    r->left += sign * frame;
    r->top += sign * frame;
    r->right -= sign * frame;
    r->bottom -= sign * frame;
    int tabGap = Buttons(st) ? 2 : -2;  // the frame at the tab side is shared with the tabs
    switch (Side(st)) {
        case 0:
            r->top += sign * (d + tabGap);
            break;
        case 1:
            r->bottom -= sign * (d + tabGap);
            break;
        case 2:
            r->left += sign * (d + tabGap);
            break;
        default:
            r->right -= sign * (d + tabGap);
            break;
    }
    // A rectangle too small for strip and frame gives an empty display area instead of an inverted
    // one.
    if (!larger) {
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
    }
}

bool GetItem(TabState& s, int i, TCITEM* it) {
    if (!it || i < 0 || i >= static_cast<int>(s.tabs.size())) return false;
    const Tab& t = s.tabs[static_cast<std::size_t>(i)];
    if (it->mask & TCIF_TEXT) stdctl::CopyOut(t.text, it->pszText, it->cchTextMax);
    if (it->mask & TCIF_IMAGE) it->iImage = t.image;
    if (it->mask & TCIF_PARAM) it->lParam = t.param;
    // A zero dwStateMask reads all state bits. ApplyItem differs: there a zero mask changes none.
    if (it->mask & TCIF_STATE) it->dwState = t.state & (it->dwStateMask ? it->dwStateMask : ~DWORD{0});
    return true;
}

// Changes just the fields named in the mask, for new and existing tabs alike. A null text pointer
// leaves the text as it was, and the caller must relayout since text and image affect the length.
void ApplyItem(Tab& t, const TCITEM& it) {
    if ((it.mask & TCIF_TEXT) && it.pszText) t.text = it.pszText;
    if (it.mask & TCIF_IMAGE) t.image = it.iImage;
    if (it.mask & TCIF_PARAM) t.param = it.lParam;
    if (it.mask & TCIF_STATE) t.state = (t.state & ~it.dwStateMask) | (it.dwState & it.dwStateMask);
}

void KeyMove(HWND h, TabState& s, WPARAM vk) {
    NMTCKEYDOWN kd;
    kd.wVKey = static_cast<WORD>(vk);
    stdctl::NotifyParent(h, &kd.hdr, TCN_KEYDOWN);
    // The parent has just handled TCN_KEYDOWN and may have destroyed the control or changed its
    // tabs, so everything below is read from the state found now.
    TabState* sp = TabStates().Find(h);
    if (!sp) return;
    int n = static_cast<int>(sp->tabs.size());
    if (n == 0) return;
    bool vert = Vertical(stdctl::StyleOf(h));
    int cur = sp->sel >= 0 ? sp->sel : 0;
    int next = cur;
    if (vk == VK_HOME)
        next = 0;
    else if (vk == VK_END)
        next = n - 1;
    else if ((!vert && vk == VK_LEFT) || (vert && vk == VK_UP))
        next = cur - 1;
    else if ((!vert && vk == VK_RIGHT) || (vert && vk == VK_DOWN))
        next = cur + 1;
    else
        return;
    (void)s;
    // Moves stop at the ends instead of wrapping round. With no selection the walk starts from tab
    // 0, and the sp->sel < 0 test lets Left or Home select tab 0 although next equals cur.
    next = std::clamp(next, 0, n - 1);
    if (sp->sel < 0 || next != cur) ChangeByUser(h, next);
}

LRESULT OnButtonDown(HWND h, TabState& s, LPARAM lp) {
    DWORD st = stdctl::StyleOf(h);
    if (!(st & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
    // SetFocus makes the control notify its parent, which may destroy it, so the state is looked
    // up again before the hit test.
    TabState* sp = TabStates().Find(h);
    if (!sp) return 0;
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    int i = HitTest(h, *sp, p, nullptr);
    (void)s;
    if (i >= 0) ChangeByUser(h, i);
    return 0;
}

void OnMouseMove(HWND h, TabState& s, LPARAM lp) {
    if (!(stdctl::StyleOf(h) & TCS_HOTTRACK)) return;
    int i = HitTest(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, nullptr);
    if (i == s.hot) return;
    s.hot = i;
    // Leave tracking is requested at each change of the hot tab, because without WM_MOUSELEAVE the
    // last tab would stay hot after the mouse has left the control.
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = h;
    TrackMouseEvent(&tme);
    InvalidateRect(h, nullptr, FALSE);
}

// State is created at WM_NCCREATE and dropped at WM_NCDESTROY; messages outside that span get
// default handling. The reference s stays valid while tabs change but not once the window is
// destroyed, so cases that notify the parent do not touch it afterwards.
LRESULT TabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        TabStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    TabState* sp = TabStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    TabState& s = *sp;
    switch (msg) {
        case WM_NCDESTROY:
            // From here on s refers to freed memory; the case leaves the switch and goes straight
            // to DefWindowProc.
            TabStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintTab, r);
            return r;
        }
        case WM_SIZE:
        case WM_STYLECHANGED:
            Relayout(h, s);
            return 0;
        case WM_SETFONT:
            s.font = reinterpret_cast<HFONT>(wp);
            Relayout(h, s);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            s.hasFocus = msg == WM_SETFOCUS;
            if (s.hasFocus && s.focus < 0) s.focus = s.sel;
            InvalidateRect(h, nullptr, FALSE);
            NMHDR hdr;
            stdctl::NotifyParent(h, &hdr, s.hasFocus ? NM_SETFOCUS : NM_KILLFOCUS);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            // Without this a dialog would use the arrow keys to move between its controls and
            // KeyMove would not see them.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            KeyMove(h, s, wp);
            return 0;
        case WM_LBUTTONDOWN:
        // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click;
        // treating it as a plain press keeps fast clicking on different tabs working.
        case WM_LBUTTONDBLCLK:
            return OnButtonDown(h, s, lp);
        case WM_LBUTTONUP: {
            NMHDR hdr;
            stdctl::NotifyParent(h, &hdr, NM_CLICK);
            return 0;
        }
        case WM_RBUTTONUP: {
            // A right click the parent did not take opens the context menu (WM_CONTEXTMENU).
            NMHDR hdr;
            // The parent may destroy the control while handling NM_RCLICK, hence the IsWindow test
            // before the default handling.
            if (stdctl::NotifyParent(h, &hdr, NM_RCLICK) != 0 || !IsWindow(h)) return 0;
            return DefWindowProc(h, msg, wp, lp);
        }
        case WM_MOUSEMOVE:
            OnMouseMove(h, s, lp);
            return 0;
        case WM_MOUSELEAVE:
            if (s.hot >= 0) s.hot = -1, InvalidateRect(h, nullptr, FALSE);
            return 0;
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lp) == s.arrows &&
                LOWORD(static_cast<DWORD>(wp)) == SB_THUMBPOSITION) {
                // The up-down position is the index of the first shown tab, as its range was set
                // to 0 to maxFirst. Layout clamps it again.
                s.first = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wp)));
                s.layoutValid = false;
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        case WM_NOTIFY:
            // The scroll arrows ask before each step: always allowed.
            return 0;
        case TCM_GETIMAGELIST:
            return s.images;
        case TCM_SETIMAGELIST: {
            LPARAM old = s.images;
            s.images = lp;
            s.imageCx = s.imageCy = 0;
            if (lp) ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(lp), &s.imageCx, &s.imageCy);
            Relayout(h, s);
            return old;
        }
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(s.tabs.size());
        case TCM_GETITEMA:
            return GetItem(s, static_cast<int>(wp), reinterpret_cast<TCITEM*>(lp)) ? TRUE : FALSE;
        case TCM_SETITEMA: {
            int i = static_cast<int>(wp);
            if (!lp || i < 0 || i >= static_cast<int>(s.tabs.size())) return FALSE;
            ApplyItem(s.tabs[static_cast<std::size_t>(i)], *reinterpret_cast<const TCITEM*>(lp));
            Relayout(h, s);
            return TRUE;
        }
        case TCM_INSERTITEMA: {
            if (!lp) return -1;
            // A negative index inserts at the front and one past the end appends.
            int i =
                std::clamp(static_cast<int>(static_cast<INT_PTR>(wp)), 0, static_cast<int>(s.tabs.size()));
            Tab t;
            ApplyItem(t, *reinterpret_cast<const TCITEM*>(lp));
            s.tabs.insert(s.tabs.begin() + i, t);
            // The selection and the focus stay on the same tabs: with tab 2 selected, inserting at
            // 1 makes it tab 3. An index of -1 is never shifted, as i is at least 0.
            if (s.sel >= i) ++s.sel;
            if (s.focus >= i) ++s.focus;
            // The first tab of an empty control becomes the current one.
            if (s.sel < 0 && s.tabs.size() == 1) s.sel = s.focus = 0;
            Relayout(h, s);
            return i;
        }
        case TCM_DELETEITEM: {
            int i = static_cast<int>(wp);
            if (i < 0 || i >= static_cast<int>(s.tabs.size())) return FALSE;
            s.tabs.erase(s.tabs.begin() + i);
            // Deleting the selected tab leaves nothing selected and sends no notification;
            // choosing another tab is left to the program. A selection behind the deleted tab
            // moves down by one.
            if (s.sel == i)
                s.sel = -1;
            else if (s.sel > i)
                --s.sel;
            if (s.focus == i)
                s.focus = -1;
            else if (s.focus > i)
                --s.focus;
            if (s.hot >= static_cast<int>(s.tabs.size())) s.hot = -1;
            Relayout(h, s);
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            s.tabs.clear();
            s.sel = s.focus = s.hot = -1;
            s.first = 0;
            Relayout(h, s);
            return TRUE;
        case TCM_GETITEMRECT: {
            int i = static_cast<int>(wp);
            Ensure(h, s);
            if (!lp || i < 0 || i >= static_cast<int>(s.tabs.size())) return FALSE;
            *reinterpret_cast<RECT*>(lp) = s.tabs[static_cast<std::size_t>(i)].rc;
            return TRUE;
        }
        case TCM_GETCURSEL:
            return s.sel;
        case TCM_SETCURSEL: {
            int i = static_cast<int>(static_cast<INT_PTR>(wp));
            // An index past the end changes nothing, while a negative one clears the selection.
            // The result is the previous selection, so -1 can also mean that there was none.
            if (i >= static_cast<int>(s.tabs.size())) return -1;
            int old = s.sel;
            SetSel(h, s, i < 0 ? -1 : i);
            return old;
        }
        case TCM_GETCURFOCUS:
            return s.focus;
        case TCM_SETCURFOCUS: {
            int i = static_cast<int>(static_cast<INT_PTR>(wp));
            if (i < 0 || i >= static_cast<int>(s.tabs.size())) return 0;
            // With buttons the focus can move without selecting. With tabs, focus and selection go
            // together, so this becomes a change the parent is asked about and can refuse.
            if (Buttons(stdctl::StyleOf(h))) {
                s.focus = i;
                InvalidateRect(h, nullptr, FALSE);
            } else {
                ChangeByUser(h, i);
            }
            return 0;
        }
        case TCM_HITTEST: {
            auto* ht = reinterpret_cast<TCHITTESTINFO*>(lp);
            if (!ht) return -1;
            return HitTest(h, s, ht->pt, &ht->flags);
        }
        case TCM_SETITEMEXTRA:
            return s.tabs.empty() ? TRUE : FALSE;
        case TCM_ADJUSTRECT:
            if (lp) AdjustRect(h, s, wp != 0, reinterpret_cast<RECT*>(lp));
            return 0;
        case TCM_SETITEMSIZE: {
            // The old size is taken before Relayout overwrites s.thick; its high word is the
            // actual row thickness, even when that was measured from the font.
            LRESULT old = MAKELPARAM(static_cast<WORD>(s.fixedCx), static_cast<WORD>(s.thick));
            s.fixedCx = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp)));
            s.fixedCy = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lp)));
            Relayout(h, s);
            return old;
        }
        case TCM_REMOVEIMAGE: {
            int img = static_cast<int>(wp);
            // Keeps tabs on the same pictures once the list has closed the gap: after image 2 is
            // removed, tabs with 2 have none, 3 becomes 2, and 1 stays.
            for (Tab& t : s.tabs) {
                if (t.image == img)
                    t.image = -1;
                else if (t.image > img)
                    --t.image;
            }
            Relayout(h, s);
            return 0;
        }
        case TCM_SETPADDING:
            s.padX = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp)));
            s.padY = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lp)));
            Relayout(h, s);
            return 0;
        case TCM_GETROWCOUNT:
            Ensure(h, s);
            return s.rows;
        case TCM_SETMINTABWIDTH: {
            // The default is reported as 42, not as the negative marker stored for it.
            int old = s.minWidth < 0 ? 42 : s.minWidth;
            s.minWidth = static_cast<int>(lp);
            Relayout(h, s);
            return old;
        }
        case TCM_DESELECTALL:
            for (int i = 0; i < static_cast<int>(s.tabs.size()); ++i)
                if (!wp || i != s.sel) s.tabs[static_cast<std::size_t>(i)].state &= ~TCIS_BUTTONPRESSED;
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TCM_HIGHLIGHTITEM: {
            int i = static_cast<int>(wp);
            if (i < 0 || i >= static_cast<int>(s.tabs.size())) return FALSE;
            DWORD& state = s.tabs[static_cast<std::size_t>(i)].state;
            state = LOWORD(static_cast<DWORD>(lp)) ? (state | TCIS_HIGHLIGHTED) : (state & ~TCIS_HIGHLIGHTED);
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterTabControlClass() {
    // The scroll arrows are created from this class when a row first overflows, so it has to be
    // registered by then.
    RegisterUpDownClass();
    stdctl::RegisterSystemClass(WC_TABCONTROL, &TabProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

}  // namespace win
