/*
 * Implements the toolbar window class: a child window that lays out a row or rows of buttons,
 * paints them and turns clicks into WM_COMMAND for its parent. ToolProc finds the per-window state
 * and dispatches each message; changes to buttons or metrics go through Changed, which runs Layout
 * and repaints, and Layout fills the rectangles that painting and hit testing read. A press sets
 * the tracked button, mouse moves follow it, and the release sends the command. Notifications run
 * parent code that may destroy the bar or change its buttons, so the state is looked up again
 * after many of them.
 */
#include "platform/controls/toolbar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/comctl_paint.h"

namespace win {
namespace {

// Used when a separator's iBitmap gives no positive width, and as the extra gap below a separator
// that ends a row.
constexpr int kSeparatorWidth = 8;
constexpr int kArrowPart = 14;  // width of the separate drop-down arrow part

// One button as the bar stores it: the caller's record plus what the bar derives from it.
struct Button {
    // The field iString has three readings: -1 is no text, 0 to 0xFFFF is an index into the bar's
    // string list, and other values mean the text is in the copy below.
    TBBUTTON b;
    std::string text;  // the text of a pointer iString, kept as a copy
    int cx = 0;        // fixed width (TBIF_SIZE), 0 = automatic
    // Client coordinates from the last Layout; stale until Layout runs again after a change.
    RECT rc{};
};

// All data of one toolbar window. ToolProc creates it at WM_NCCREATE and drops it at WM_NCDESTROY.
// Its fields hb hold settings, the interaction state (hot, tracking, mouseTracked) and the results
// of Layout (rows, total).
struct ToolBarState {
    // Display order. Both hot and tracking are indexes into this vector, so Insert and Delete
    // shift them along with the buttons.
    std::vector<Button> buttons;
    std::vector<std::string> strings;
    // Handles set by the caller; nothing here destroys them. Without a hot or disabled list,
    // DrawButton falls back to the normal one.
    HIMAGELIST images = nullptr, hotImages = nullptr, disabledImages = nullptr;
    // Image size used for the layout even when no image list is set; TB_SETIMAGELIST replaces it
    // with the list's icon size.
    int bitmapCx = 16, bitmapCy = 15;
    int buttonCx = 0, buttonCy = 0;  // TB_SETBUTTONSIZE (0 = from the contents)
    // Limits for the common button width set by TB_SETBUTTONWIDTH; 0 means no limit.
    int minWidth = 0, maxWidth = 0;
    int padX = 7, padY = 6;
    int indent = 0;
    // Zero turns off the text of all buttons; other values do not change the layout.
    int maxTextRows = 1;
    DWORD exStyle = 0;
    HFONT font = nullptr;
    HWND notify = nullptr;  // TB_SETPARENT
    // Index of the button under the mouse, or -1. SetHot changes it after asking the parent;
    // Insert and Delete only keep it on the same button.
    int hot = -1;
    int tracking = -1;  // index of the button the left mouse button went down on
    // True while a TME_LEAVE request is pending, so that OnMouseMove asks for it once per visit of
    // the mouse.
    bool mouseTracked = false;
    int rows = 1;
    SIZE total{0, 0};
};

// The table is a function-local static, so it is constructed on first use and shared by all
// toolbars, keyed by window handle.
stdctl::StateTable<ToolBarState>& ToolBarStates() {
    static stdctl::StateTable<ToolBarState> t;
    return t;
}

DWORD StyleOf(HWND h) {
    return stdctl::StyleOf(h);
}
bool Flat(HWND h) {
    return (StyleOf(h) & TBSTYLE_FLAT) != 0;
}
bool IsSep(const Button& b) {
    return (b.b.fsStyle & BTNS_SEP) != 0;
}
bool Hidden(const Button& b) {
    return (b.b.fsState & TBSTATE_HIDDEN) != 0;
}
bool Enabled(const Button& b) {
    return (b.b.fsState & TBSTATE_ENABLED) != 0;
}

// A window set by TB_SETPARENT takes over both the notifications and WM_COMMAND; the real parent
// still governs position and size in AutoSize.
HWND NotifyTarget(HWND h, const ToolBarState& s) {
    return s.notify ? s.notify : GetParent(h);
}

// Fills in the common header and sends WM_NOTIFY synchronously, returning the target's answer, or
// 0 without a target. The target's code runs inside this call and can send messages back to the
// bar or destroy it, so references to buttons taken before the call must not be relied on
// afterwards.
LRESULT Notify(HWND h, ToolBarState& s, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = h;
    hdr->idFrom = static_cast<UINT_PTR>(stdctl::CtlId(h));
    hdr->code = code;
    HWND target = NotifyTarget(h, s);
    return target ? SendMessage(target, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// Resolves the three readings of iString. With two strings in the list, iString 1 gives the second
// string, iString 5 gives empty text, and a pointer value gives the button's own copy without
// following the pointer again.
std::string TextOf(const ToolBarState& s, const Button& b) {
    if (b.b.iString == -1) return {};
    if (b.b.iString >= 0 && b.b.iString < 0x10000) {
        auto i = static_cast<std::size_t>(b.b.iString);
        return i < s.strings.size() ? s.strings[i] : std::string();
    }
    return b.text;
}

// Decides whether text takes part in layout and painting, so both must ask here to agree. With
// mixed buttons in a list-style bar, a button needs BTNS_SHOWTEXT to show its text; without it the
// text stays stored and can still be queried.
bool ShowsText(const ToolBarState& s, const Button& b, DWORD st) {
    if (s.maxTextRows == 0) return false;
    if ((s.exStyle & TBSTYLE_EX_MIXEDBUTTONS) && (st & TBSTYLE_LIST) && !(b.b.fsStyle & BTNS_SHOWTEXT))
        return false;
    return !TextOf(s, b).empty();
}

// True when the arrow is a part of its own, with its own edge and click area. BTNS_WHOLEDROPDOWN
// rules this out, as there the entire button opens the menu.
bool HasArrowPart(const ToolBarState& s, const Button& b) {
    return (b.b.fsStyle & BTNS_DROPDOWN) && (s.exStyle & TBSTYLE_EX_DRAWDDARROWS) &&
           !(b.b.fsStyle & BTNS_WHOLEDROPDOWN);
}

// Extra width Layout adds for the arrow: 14 for a separate part, 10 for an arrow drawn inside a
// whole drop-down button, 0 otherwise.
int ArrowExtra(const ToolBarState& s, const Button& b) {
    if (HasArrowPart(s, b)) return kArrowPart;
    if (b.b.fsStyle & BTNS_WHOLEDROPDOWN) return kArrowPart - 4;
    return 0;
}

// Computes the rectangle of every button, the row count and the total size. It first measures the
// texts to find the common button size, then places the buttons from left to right, breaking rows
// where needed. It depends on the current client width, style and font, so it must run again after
// any of them changes.
void Layout(HWND h, ToolBarState& s) {
    DWORD st = StyleOf(h);
    bool list = (st & TBSTYLE_LIST) != 0;
    HDC dc = GetDC(h);
    // Text must be measured in the font used for painting, or the widths would not fit the labels.
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    int line = stdctl::LineHeight(dc);
    int maxText = 0;
    bool anyText = false;
    // Text width per button; 0 stands for a button that shows no text.
    std::vector<int> tw(s.buttons.size(), 0);
    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        const Button& b = s.buttons[i];
        // Hidden buttons are still measured, so hiding the one with the longest text does not
        // shrink the common width of the others.
        if (IsSep(b) || !ShowsText(s, b, st)) continue;
        tw[i] = stdctl::TextWidth(dc, TextOf(s, b));
        maxText = std::max(maxText, tw[i]);
        anyText = true;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    int imgCx = s.bitmapCx, imgCy = s.bitmapCy;
    // The common button size: image plus padding, with the text below (or beside, for lists).
    int bw = imgCx + s.padX, bh = imgCy + s.padY + 1;
    // Text below the image widens the button and adds a line. With the default 16x15 image and
    // padding 7 and 6, the size starts at 23x22; a longest text of 40 and a line height of 13 make
    // it 46x36.
    if (anyText && !list) {
        bw = std::max(bw, maxText + 6);
        bh += line + 1;
    }
    // Text beside the image shares its height, so the taller of the two decides.
    if (anyText && list) bh = std::max(bh, line + s.padY);
    // The size set by TB_SETBUTTONSIZE only enlarges: a requested width of 24 leaves a computed
    // width of 46 as it is.
    if (s.buttonCx > 0) bw = std::max(bw, s.buttonCx);
    if (s.buttonCy > 0) bh = std::max(bh, s.buttonCy);
    if (s.minWidth > 0) bw = std::max(bw, s.minWidth);
    // The maximum is applied last and so wins over the minimum, but it never cuts below the image
    // with its padding. With a 16-pixel image and padding 7, a maximum of 10 still gives 23.
    if (s.maxWidth > 0) bw = std::min(bw, std::max(s.maxWidth, imgCx + s.padX));
    RECT rc;
    GetClientRect(h, &rc);
    // Leaves room for the two-pixel divider line that PaintToolBar draws at the top.
    int top = (st & CCS_NODIVIDER) ? 0 : 2;
    int x = s.indent, y = top;
    s.rows = 1;
    int right = 0;
    bool wrapable = (st & TBSTYLE_WRAPABLE) != 0;
    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        Button& b = s.buttons[i];
        // A hidden button gets an empty rectangle and does not advance x. Its wrap flag is skipped
        // too, so it cannot end a row.
        if (Hidden(b)) {
            b.rc = RECT{x, y, x, y};
            continue;
        }
        int w;
        // For a separator iBitmap is a width, not an image index. This case comes first, so a
        // width set through TBIF_SIZE has no effect on separators.
        if (IsSep(b)) {
            w = b.b.iBitmap > 0 ? b.b.iBitmap : kSeparatorWidth;
        } else if (b.cx > 0) {
            w = b.cx;
        } else if (list || (b.b.fsStyle & BTNS_AUTOSIZE)) {
            // Width from the button's own content: a 16-pixel image, padding 7 and a text of 30
            // give 16 + 7 + 34 = 57 in a list bar. The image space is kept for a button without
            // text even if it has no image.
            w = (b.b.iBitmap >= 0 || !ShowsText(s, b, st) ? imgCx : 0) + s.padX + (tw[i] ? tw[i] + 4 : 0);
            // Outside list bars the text is below the image, so the wider of the two counts
            // instead of their sum: the same button gets max(23, 36) = 36.
            if (!list && (b.b.fsStyle & BTNS_AUTOSIZE)) w = std::max(imgCx + s.padX, tw[i] + 6);
            if (s.buttonCx > 0 && !(b.b.fsStyle & BTNS_AUTOSIZE)) w = std::max(w, s.buttonCx);
        } else {
            w = bw;
        }
        w += IsSep(b) ? 0 : ArrowExtra(s, b);
        // Breaks the row before a button that would pass the right edge. Four 23-pixel buttons end
        // at 92, so in a client width of 100 the fifth starts a new row. The first test keeps a
        // button wider than the window from leaving an empty row before it, and a separator stays
        // at the end of its row.
        if (wrapable && x > s.indent && x + w > rc.right && !IsSep(b)) {
            x = s.indent;
            y += bh;
            ++s.rows;
        }
        b.rc = RECT{x, y, x + w, y + bh};
        x += w;
        right = std::max(right, x);
        // An explicit wrap flag ends the row after this button whether or not the bar is wrapable.
        if (b.b.fsState & TBSTATE_WRAP) {
            x = s.indent;
            y += bh + (IsSep(b) ? kSeparatorWidth : 0);
            ++s.rows;
        }
    }
    // The top margin is counted above and below the buttons: one row of height 22 with a divider
    // starts at y = 2 and gives 2 + 22 + 2 = 26.
    s.total = SIZE{right, (s.buttons.empty() ? 0 : y + bh) + top};
    // A wrap flag on the last button has already moved y to a row that holds nothing, so that
    // row's height is taken off again.
    if (!s.buttons.empty() && (s.buttons.back().b.fsState & TBSTATE_WRAP)) s.total.cy -= bh;
}

// Linear search; if several buttons share a command id, the first one is found. Separators are
// searched as well.
int IndexOfCommand(const ToolBarState& s, int id) {
    for (std::size_t i = 0; i < s.buttons.size(); ++i)
        if (s.buttons[i].b.idCommand == id) return static_cast<int>(i);
    return -1;
}

// The pointer goes into the button vector and is valid only until a button is inserted, deleted or
// moved.
Button* ByCommand(ToolBarState& s, WPARAM id) {
    int i = IndexOfCommand(s, static_cast<int>(id));
    return i < 0 ? nullptr : &s.buttons[static_cast<std::size_t>(i)];
}

// Uses the rectangles of the last Layout, so a caller that needs current positions must run Layout
// first. Separators count as hits, and callers filter them out where it matters.
int HitTest(const ToolBarState& s, POINT p) {
    for (std::size_t i = 0; i < s.buttons.size(); ++i) {
        const Button& b = s.buttons[i];
        if (!Hidden(b) && PtInRect(&b.rc, p)) return static_cast<int>(i);
    }
    return -1;
}

// Fits the window height to its buttons and, unless the style forbids it, stretches it across the
// parent's top or bottom edge. CCS_NORESIZE or a missing parent leaves the window alone after the
// layout.
void AutoSize(HWND h, ToolBarState& s) {
    Layout(h, s);
    DWORD st = StyleOf(h);
    HWND p = GetParent(h);
    if (!p || (st & CCS_NORESIZE)) return;
    RECT pr;
    GetClientRect(p, &pr);
    RECT wr;
    GetWindowRect(h, &wr);
    // SetWindowPos takes a child's position in parent coordinates, while GetWindowRect reports it
    // in screen coordinates.
    POINT tl{wr.left, wr.top};
    ScreenToClient(p, &tl);
    // A client edge takes two pixels at the top and two at the bottom, which the window height
    // must include.
    int height = s.total.cy + (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE ? 4 : 0);
    int x = tl.x, y = tl.y, w = wr.right - wr.left;
    if (!(st & CCS_NOPARENTALIGN)) {
        x = 0;
        w = pr.right;
        // CCS_BOTTOM consists of several bits, one of them shared with CCS_NOMOVEY, so the full
        // mask is compared and this test comes before the other. With CCS_NOMOVEY alone the
        // current y stays.
        if ((st & CCS_BOTTOM) == CCS_BOTTOM)
            y = pr.bottom - height;
        else if (!(st & CCS_NOMOVEY))
            y = 0;
    }
    SetWindowPos(h, nullptr, x, y, w, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The width may have changed, and with it the row breaks.
    Layout(h, s);
}

// For changes that can move or resize buttons. Changes of look alone need only InvalidateRect.
void Changed(HWND h, ToolBarState& s) {
    Layout(h, s);
    InvalidateRect(h, nullptr, TRUE);
}

// Translates the button's state into the CDIS_ flags of custom draw. A checked button under the
// mouse, for example, reports CDIS_CHECKED and CDIS_HOT together.
UINT ItemState(const ToolBarState& s, int i, const Button& b) {
    UINT st = 0;
    if (b.b.fsState & TBSTATE_PRESSED) st |= CDIS_SELECTED;
    if (b.b.fsState & TBSTATE_CHECKED) st |= CDIS_CHECKED;
    if (!Enabled(b)) st |= CDIS_DISABLED;
    if (b.b.fsState & TBSTATE_INDETERMINATE) st |= CDIS_INDETERMINATE;
    if (b.b.fsState & TBSTATE_MARKED) st |= CDIS_MARKED;
    if (i == s.hot) st |= CDIS_HOT;
    return st;
}

// Draws rows of 5, 3 and 1 pixels centred on cx, from cy - 1 down to cy + 1.
void DrawArrow(HDC dc, int cx, int cy, COLORREF c) {
    // A small down-pointing triangle, 5 pixels wide.
    for (int row = 0; row < 3; ++row)
        for (int x = cx - 2 + row; x <= cx + 2 - row; ++x) SetPixelV(dc, x, cy - 1 + row, c);
}

// Draws one button from back to front: background, edges, image, text, arrow. The parent's answer
// to the item notification switches off single steps through its TBCDRF_ bits, and the text colour
// comes from cd, where the parent may have changed it.
void DrawButton(HWND h, ToolBarState& s, HDC dc, int i, NMTBCUSTOMDRAW& cd, LRESULT itemAnswer) {
    const Button& b = s.buttons[static_cast<std::size_t>(i)];
    DWORD st = StyleOf(h);
    RECT r = b.rc;
    bool flat = Flat(h);
    // A separator shows a line only in a flat bar; elsewhere it is just a gap.
    if (IsSep(b)) {
        if (flat) {
            int mx = (r.left + r.right) / 2 - 1;
            RECT line{mx, r.top + 2, mx + 2, r.bottom - 2};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        }
        return;
    }
    bool pressed = (b.b.fsState & TBSTATE_PRESSED) != 0;
    bool checked = (b.b.fsState & TBSTATE_CHECKED) != 0;
    bool enabled = Enabled(b);
    bool hot = i == s.hot && enabled;
    RECT face = r;
    RECT arrow{};
    // The arrow part is cut off the right side, so the image and text are placed within the
    // remaining face.
    if (HasArrowPart(s, b)) {
        arrow = RECT{r.right - kArrowPart, r.top, r.right, r.bottom};
        face.right = arrow.left;
    }
    if (checked && !pressed && !(itemAnswer & TBCDRF_NOBACKGROUND))
        stdctl::FillSolid(dc, face, GetSysColor(COLOR_3DHILIGHT));
    if (!(itemAnswer & TBCDRF_NOEDGES)) {
        UINT edge = 0;
        // Raised and flat bars differ here: a flat button has no edge until it is hot, pressed or
        // checked.
        if (pressed || checked)
            edge = flat ? BDR_SUNKENOUTER : EDGE_SUNKEN;
        else if (!flat)
            edge = EDGE_RAISED;
        else if (hot)
            edge = BDR_RAISEDINNER;
        if (edge) {
            DrawEdge(dc, &face, edge, BF_RECT);
            if (arrow.right > arrow.left) DrawEdge(dc, &arrow, edge, BF_RECT);
        }
    }
    // A pressed or checked button moves its content one pixel right and down to look pushed in.
    int shift = (pressed || checked) && !(itemAnswer & TBCDRF_NOOFFSET) ? 1 : 0;
    bool list = (st & TBSTYLE_LIST) != 0;
    bool text = ShowsText(s, b, st);
    int imgX, imgY;
    // Only a whole drop-down reserves arrow space here, since a separate arrow part is already
    // outside the face.
    int contentRight = face.right - ((b.b.fsStyle & BTNS_WHOLEDROPDOWN) ? kArrowPart - 4 : 0);
    if (list) {
        imgX = face.left + s.padX / 2;
        imgY = face.top + (face.bottom - face.top - s.bitmapCy) / 2;
    } else {
        imgX = face.left + (contentRight - face.left - s.bitmapCx) / 2;
        imgY = face.top + s.padY / 2;
    }
    // A disabled button prefers the disabled list, a hot one the hot list; each falls back to the
    // normal list when its own is not set.
    HIMAGELIST list32 = !enabled && s.disabledImages ? s.disabledImages
                        : hot && s.hotImages         ? s.hotImages
                                                     : s.images;
    if (list32 && b.b.iBitmap >= 0) {
        UINT style = ILD_TRANSPARENT;
        // With no disabled list the normal image is drawn with ILS_SATURATE, which takes out its
        // colour.
        if (!enabled && !s.disabledImages) {
            IMAGELISTDRAWPARAMS p;
            p.himl = list32;
            p.i = b.b.iBitmap;
            p.hdcDst = dc;
            p.x = imgX + shift;
            p.y = imgY + shift;
            p.fStyle = style;
            p.fState = ILS_SATURATE;
            ImageList_DrawIndirect(&p);
        } else {
            ImageList_Draw(list32, b.b.iBitmap, dc, imgX + shift, imgY + shift,
                           style | ((itemAnswer & TBCDRF_BLENDICON) ? ILD_BLEND50 : 0));
        }
    }
    if (text) {
        std::string t = TextOf(s, b);
        // List text starts right of the image, or at the image position if the button has none,
        // and uses the full height; otherwise it goes in the space below the image.
        RECT tr = list ? RECT{imgX + (b.b.iBitmap >= 0 ? s.bitmapCx : 0) + 2, face.top, contentRight - 2,
                              face.bottom}
                       : RECT{face.left + 2, imgY + s.bitmapCy + 1, contentRight - 2, face.bottom - 2};
        OffsetRect(&tr, shift, shift);
        cd.rcText = tr;
        UINT flags = (list ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_END_ELLIPSIS;
        if (b.b.fsStyle & BTNS_NOPREFIX) flags |= DT_NOPREFIX;
        // The etched look is the text in the highlight colour one pixel down and right, then the
        // shadow colour over it; the order matters because the second must cover the first.
        if (!enabled && !(itemAnswer & TBCDRF_NOETCHEDEFFECT)) {
            RECT e = tr;
            OffsetRect(&e, 1, 1);
            stdctl::DrawLabel(dc, t, e, GetSysColor(COLOR_3DHILIGHT), flags);
            stdctl::DrawLabel(dc, t, tr, GetSysColor(COLOR_3DSHADOW), flags);
        } else {
            stdctl::DrawLabel(dc, t, tr, enabled ? cd.clrText : GetSysColor(COLOR_GRAYTEXT), flags);
        }
    }
    COLORREF ac = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    if (arrow.right > arrow.left)
        DrawArrow(dc, (arrow.left + arrow.right) / 2 + shift, (arrow.top + arrow.bottom) / 2 + shift, ac);
    else if (b.b.fsStyle & BTNS_WHOLEDROPDOWN)
        DrawArrow(dc, face.right - (kArrowPart - 4) / 2 - 2 + shift, (face.top + face.bottom) / 2 + shift,
                  ac);
}

// Paints the whole bar and runs the custom draw protocol: an optional pre-erase stage, then
// pre-paint, a pair of stages per button if the parent asked for them, and post-paint. Layout runs
// first so that the rectangles match the current size.
void PaintToolBar(HWND h, HDC dc) {
    ToolBarState& s = ToolBarStates().Get(h);
    Layout(h, s);
    RECT rc;
    GetClientRect(h, &rc);
    DWORD st = StyleOf(h);
    HGDIOBJ oldFont = SelectObject(dc, stdctl::FontOr(s.font));
    NMTBCUSTOMDRAW cd;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    cd.clrText = GetSysColor(COLOR_BTNTEXT);
    cd.clrBtnFace = GetSysColor(COLOR_3DFACE);
    cd.clrBtnHighlight = GetSysColor(COLOR_3DHILIGHT);
    cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
    cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
    cd.nStringBkMode = TRANSPARENT;
    bool erase = true;
    // Only a bar with this style asks the parent about the background; CDRF_SKIPDEFAULT then means
    // the parent has painted it.
    if (st & TBSTYLE_CUSTOMERASE) {
        cd.nmcd.dwDrawStage = CDDS_PREERASE;
        LRESULT r = Notify(h, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
        // The parent may have destroyed the bar while handling the notification, in which case s
        // no longer refers to a live state.
        if (!ToolBarStates().Find(h)) return;
        erase = !(r & CDRF_SKIPDEFAULT);
    }
    if (erase && !(st & TBSTYLE_TRANSPARENT)) stdctl::FillSolid(dc, rc, GetSysColor(COLOR_3DFACE));
    if (erase && (st & TBSTYLE_TRANSPARENT)) {
        // A transparent bar shows its parent's background.
        HWND p = GetParent(h);
        // The class brush can be null, and then the plain button face colour is used.
        HBRUSH b = p ? reinterpret_cast<HBRUSH>(GetClassLongPtr(p, GCLP_HBRBACKGROUND)) : nullptr;
        if (b)
            FillRect(dc, &rc, b);
        else
            stdctl::FillSolid(dc, rc, GetSysColor(COLOR_3DFACE));
    }
    if (!(st & CCS_NODIVIDER)) {
        RECT top{rc.left, rc.top, rc.right, rc.top + 2};
        DrawEdge(dc, &top, EDGE_ETCHED, BF_TOP);
    }
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    LRESULT pre = Notify(h, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    if (!ToolBarStates().Find(h)) return;
    // Skipping the default drawing leaves out all buttons and their notifications, but a requested
    // post-paint stage is still sent.
    if (!(pre & CDRF_SKIPDEFAULT)) {
        for (int i = 0; i < static_cast<int>(s.buttons.size()); ++i) {
            const Button& b = s.buttons[static_cast<std::size_t>(i)];
            if (Hidden(b)) continue;
            // Each button gets a fresh copy, so colours the parent changes for one button do not
            // carry over to the next.
            NMTBCUSTOMDRAW item = cd;
            item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item.nmcd.rc = b.rc;
            item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(static_cast<UINT>(b.b.idCommand));
            item.nmcd.uItemState = ItemState(s, i, b);
            item.nmcd.lItemlParam = static_cast<LPARAM>(b.b.dwData);
            LRESULT a = CDRF_DODEFAULT;
            // Separators are drawn without asking the parent, even when it wants item
            // notifications.
            if ((pre & CDRF_NOTIFYITEMDRAW) && !IsSep(b)) {
                a = Notify(h, s, &item.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ToolBarStates().Find(h)) return;
            }
            if (!(a & CDRF_SKIPDEFAULT)) DrawButton(h, s, dc, i, item, a);
            if ((pre & CDRF_NOTIFYITEMDRAW) && (a & CDRF_NOTIFYPOSTPAINT)) {
                item.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                Notify(h, s, &item.nmcd.hdr, NM_CUSTOMDRAW);
                if (!ToolBarStates().Find(h)) return;
            }
        }
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.rc = rc;
        Notify(h, s, &cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
    SelectObject(dc, oldFont);
}

// Moves the hot mark to button i, or removes it for -1. The parent is asked first with
// TBN_HOTITEMCHANGE, and a non-zero answer keeps the old hot button. Callers must pass -1 or a
// valid index.
void SetHot(HWND h, ToolBarState& s, int i, DWORD flags) {
    if (i == s.hot) return;
    NMTBHOTITEM nm;
    // The stored index is checked against the current button count; command id 0 stands for no
    // button on either side.
    nm.idOld = s.hot >= 0 && s.hot < static_cast<int>(s.buttons.size())
                   ? s.buttons[static_cast<std::size_t>(s.hot)].b.idCommand
                   : 0;
    nm.idNew = i >= 0 ? s.buttons[static_cast<std::size_t>(i)].b.idCommand : 0;
    nm.dwFlags = flags | (i < 0 ? HICF_LEAVING : 0);
    if (Notify(h, s, &nm.hdr, TBN_HOTITEMCHANGE)) return;  // the parent refused
    ToolBarState* sp = ToolBarStates().Find(h);
    if (!sp) return;
    sp->hot = i;
    InvalidateRect(h, nullptr, TRUE);
}

// Copies the button's data into the notification; i must be a valid index. The rectangle is the
// one from the last Layout.
void FillToolbarNote(const ToolBarState& s, int i, NMTOOLBAR& nm) {
    const Button& b = s.buttons[static_cast<std::size_t>(i)];
    nm.iItem = b.b.idCommand;
    nm.tbButton = b.b;
    nm.rcButton = b.rc;
}

// The drop-down part was pressed: the parent shows its menu while the button looks pressed.
void DropDown(HWND h, ToolBarState& s, int i) {
    Button& b = s.buttons[static_cast<std::size_t>(i)];
    b.b.fsState |= TBSTATE_PRESSED;
    InvalidateRect(h, nullptr, TRUE);
    // Paints the pressed look now, because a parent that shows a menu does not return from the
    // notification until the menu closes.
    UpdateWindow(h);
    NMTOOLBAR nm;
    FillToolbarNote(s, i, nm);
    // The command id is kept because the parent may add or remove buttons during the notification,
    // which would make both the index and the reference b out of date.
    int id = b.b.idCommand;
    LRESULT r = Notify(h, s, &nm.hdr, TBN_DROPDOWN);
    ToolBarState* sp = ToolBarStates().Find(h);
    if (!sp) return;
    int k = IndexOfCommand(*sp, id);
    if (k < 0) return;
    // The parent wants an ordinary press instead of a menu: the button stays down with the mouse
    // captured, and OnLButtonUp later sends the command.
    if (r == TBDDRET_TREATPRESSED) {
        sp->tracking = k;
        SetCapture(h);
        return;
    }
    sp->buttons[static_cast<std::size_t>(k)].b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    InvalidateRect(h, nullptr, TRUE);
}

// Starts a press, or opens the drop-down if the click landed on a part that has one. Separators,
// disabled buttons and empty space do nothing.
void OnLButtonDown(HWND h, ToolBarState& s, POINT p) {
    int i = HitTest(s, p);
    if (i < 0) return;
    Button& b = s.buttons[static_cast<std::size_t>(i)];
    if (IsSep(b) || !Enabled(b)) return;
    // With the right edge at 60 the arrow part covers x from 46 on; a click left of that is a
    // normal press.
    bool arrowHit = HasArrowPart(s, b) && p.x >= b.rc.right - kArrowPart;
    // A BTNS_DROPDOWN button without drawn arrows has no separate part to aim at, so a click
    // anywhere on it opens the menu.
    bool whole = (b.b.fsStyle & BTNS_WHOLEDROPDOWN) ||
                 ((b.b.fsStyle & BTNS_DROPDOWN) && !(s.exStyle & TBSTYLE_EX_DRAWDDARROWS));
    if ((b.b.fsStyle & BTNS_DROPDOWN || b.b.fsStyle & BTNS_WHOLEDROPDOWN) && (arrowHit || whole)) {
        DropDown(h, s, i);
        return;
    }
    s.tracking = i;
    b.b.fsState |= TBSTATE_PRESSED;
    // The capture brings the release here even if the mouse leaves the window; without it the
    // button could stay pressed.
    SetCapture(h);
    InvalidateRect(h, nullptr, TRUE);
}

// During a press this only makes the tracked button look up or down as the mouse leaves and
// re-enters it. The hot button is not updated until the press is over.
void OnMouseMove(HWND h, ToolBarState& s, POINT p) {
    int i = HitTest(s, p);
    if (s.tracking >= 0 && s.tracking < static_cast<int>(s.buttons.size())) {
        Button& b = s.buttons[static_cast<std::size_t>(s.tracking)];
        bool inside = i == s.tracking;
        BYTE want =
            inside ? (b.b.fsState | TBSTATE_PRESSED) : (b.b.fsState & static_cast<BYTE>(~TBSTATE_PRESSED));
        if (want != b.b.fsState) {
            b.b.fsState = want;
            InvalidateRect(h, nullptr, TRUE);
        }
        return;
    }
    // Every bar tracks its hot button (flat bars show it; custom draw sees CDIS_HOT on all).
    int hot = i >= 0 && !IsSep(s.buttons[static_cast<std::size_t>(i)]) &&
                      Enabled(s.buttons[static_cast<std::size_t>(i)])
                  ? i
                  : -1;
    // TrackMouseEvent sends a single WM_MOUSELEAVE and then stops, so the flag is set here and
    // cleared by that message.
    if (!s.mouseTracked) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = h;
        TrackMouseEvent(&tme);
        s.mouseTracked = true;
    }
    SetHot(h, s, hot, HICF_MOUSE);
}

// The run reaches both ways from button i until a button without the group style. With group
// buttons at 2 to 4 and a separator at 5, checking 3 clears 2 to 4 and then sets 3. Callers make
// sure that i is itself a group button.
void CheckInGroup(ToolBarState& s, int i) {
    // Checking a button of a group unchecks the others of its run of group buttons.
    int lo = i, hi = i;
    // BTNS_CHECKGROUP combines the check and group bits, so a single matching bit is not enough.
    auto inGroup = [&](int k) {
        const Button& b = s.buttons[static_cast<std::size_t>(k)];
        return (b.b.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP;
    };
    while (lo > 0 && inGroup(lo - 1)) --lo;
    while (hi + 1 < static_cast<int>(s.buttons.size()) && inGroup(hi + 1)) ++hi;
    for (int k = lo; k <= hi; ++k)
        s.buttons[static_cast<std::size_t>(k)].b.fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
    s.buttons[static_cast<std::size_t>(i)].b.fsState |= TBSTATE_CHECKED;
}

// Ends a press. The button acts only if the mouse is released over it; dragging off it cancels the
// click.
void OnLButtonUp(HWND h, ToolBarState& s, POINT p) {
    int i = s.tracking;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once and its handler treats a tracked button as a cancelled press.
    s.tracking = -1;
    if (GetCapture() == h) ReleaseCapture();
    if (i < 0 || i >= static_cast<int>(s.buttons.size())) return;
    Button& b = s.buttons[static_cast<std::size_t>(i)];
    bool inside = HitTest(s, p) == i;
    b.b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    InvalidateRect(h, nullptr, TRUE);
    if (!inside) return;
    // The group test comes first since group buttons also carry the check bit. A click on a
    // checked group button leaves it checked, while a plain check button toggles.
    if ((b.b.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
        CheckInGroup(s, i);
    else if (b.b.fsStyle & BTNS_CHECK)
        b.b.fsState ^= TBSTATE_CHECKED;
    // Taken before the notification, as the parent may change the buttons while handling NM_CLICK.
    int id = b.b.idCommand;
    NMMOUSE nm;
    nm.dwItemSpec = static_cast<DWORD_PTR>(static_cast<UINT>(id));
    nm.dwItemData = b.b.dwData;
    nm.pt = p;
    Notify(h, s, &nm.hdr, NM_CLICK);
    if (!ToolBarStates().Find(h)) return;
    if (HWND target = NotifyTarget(h, s))
        SendMessage(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), reinterpret_cast<LPARAM>(h));
}

// Copies the record and, if iString is a pointer, the text behind it, so the caller may free its
// string afterwards. Such a pointer must lead to a NUL-terminated string.
void StoreButton(ToolBarState& s, Button& b, const TBBUTTON& src) {
    b.b = src;
    if (src.iString != -1 && !(src.iString >= 0 && src.iString < 0x10000))
        b.text = reinterpret_cast<const char*>(src.iString);
    (void)s;
}

// Inserts before position at, clamped to the range from 0 to the button count, so a position past
// the end appends. A null src changes nothing and returns false.
bool Insert(HWND h, ToolBarState& s, int at, const TBBUTTON* src) {
    if (!src) return false;
    at = std::clamp(at, 0, static_cast<int>(s.buttons.size()));
    Button b;
    StoreButton(s, b, *src);
    s.buttons.insert(s.buttons.begin() + at, b);
    // Indexes at or after the new button move up by one; -1 is below any position and stays as it
    // is.
    if (s.hot >= at) ++s.hot;
    if (s.tracking >= at) ++s.tracking;
    Changed(h, s);
    return true;
}

// Tells the parent with TBN_DELETINGBUTTON while the button still exists, then removes it. The
// state and the index are checked again after the notification, and false means nothing was
// erased.
bool Delete(HWND h, ToolBarState& s, int i) {
    if (i < 0 || i >= static_cast<int>(s.buttons.size())) return false;
    NMTOOLBAR nm;
    FillToolbarNote(s, i, nm);
    Notify(h, s, &nm.hdr, TBN_DELETINGBUTTON);
    ToolBarState* sp = ToolBarStates().Find(h);
    if (!sp || i >= static_cast<int>(sp->buttons.size())) return false;
    sp->buttons.erase(sp->buttons.begin() + i);
    // Keeps the indexes on the same buttons: deleting 2 turns a hot index 4 into 3, and deleting
    // the hot button itself leaves none.
    if (sp->hot == i)
        sp->hot = -1;
    else if (sp->hot > i)
        --sp->hot;
    if (sp->tracking == i)
        sp->tracking = -1;
    else if (sp->tracking > i)
        --sp->tracking;
    Changed(h, *sp);
    return true;
}

// Sets or clears one state bit of the button with this command id and returns FALSE if there is
// none. Setting the check on a group button also unchecks its neighbours, as a click would.
LRESULT SetStateBit(HWND h, ToolBarState& s, WPARAM id, BYTE bit, bool on) {
    Button* b = ByCommand(s, id);
    if (!b) return FALSE;
    BYTE before = b->b.fsState;
    b->b.fsState = on ? (b->b.fsState | bit) : (b->b.fsState & static_cast<BYTE>(~bit));
    if (bit == TBSTATE_CHECKED && on && (b->b.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
        CheckInGroup(s, IndexOfCommand(s, static_cast<int>(id)));
    if (before != b->b.fsState) {
        // Only these bits affect positions; for the rest a repaint is enough.
        if (bit == TBSTATE_HIDDEN || bit == TBSTATE_WRAP)
            Changed(h, s);
        else
            InvalidateRect(h, nullptr, TRUE);
    }
    return TRUE;
}

// Answers -1 for an unknown command id, so callers can tell that from a cleared bit.
LRESULT IsStateBit(ToolBarState& s, WPARAM id, BYTE bit) {
    Button* b = ByCommand(s, id);
    if (!b) return -1;
    return (b->b.fsState & bit) ? TRUE : FALSE;
}

// TBIF_BYINDEX makes wp a position in the bar; otherwise it is a command id. A null info, a bad
// index or an unknown id gives null.
Button* ByInfo(ToolBarState& s, WPARAM wp, const TBBUTTONINFO* info) {
    if (!info) return nullptr;
    if (info->dwMask & TBIF_BYINDEX) {
        return wp < s.buttons.size() ? &s.buttons[wp] : nullptr;
    }
    return ByCommand(s, wp);
}

// Fills only the fields named in dwMask and returns the button's index, or -1 if it is not found.
LRESULT GetInfo(ToolBarState& s, WPARAM wp, TBBUTTONINFO* info) {
    Button* b = ByInfo(s, wp, info);
    if (!b) return -1;
    if (info->dwMask & TBIF_COMMAND) info->idCommand = b->b.idCommand;
    if (info->dwMask & TBIF_IMAGE) info->iImage = b->b.iBitmap;
    if (info->dwMask & TBIF_STATE) info->fsState = b->b.fsState;
    if (info->dwMask & TBIF_STYLE) info->fsStyle = b->b.fsStyle;
    if (info->dwMask & TBIF_LPARAM) info->lParam = b->b.dwData;
    // Reports the width from the last Layout, including any arrow part, not the fixed width that
    // was set.
    if (info->dwMask & TBIF_SIZE) info->cx = static_cast<WORD>(b->rc.right - b->rc.left);
    if (info->dwMask & TBIF_TEXT) stdctl::CopyOut(TextOf(s, *b), info->pszText, info->cchText);
    return static_cast<LRESULT>(b - s.buttons.data());
}

// Changes only the fields named in dwMask, then lays out again. A cx of 0 returns the button to
// automatic width.
LRESULT SetInfo(HWND h, ToolBarState& s, WPARAM wp, const TBBUTTONINFO* info) {
    Button* b = ByInfo(s, wp, info);
    if (!b) return FALSE;
    if (info->dwMask & TBIF_COMMAND) b->b.idCommand = info->idCommand;
    if (info->dwMask & TBIF_IMAGE) b->b.iBitmap = info->iImage;
    if (info->dwMask & TBIF_STATE) b->b.fsState = info->fsState;
    if (info->dwMask & TBIF_STYLE) b->b.fsStyle = info->fsStyle;
    if (info->dwMask & TBIF_LPARAM) b->b.dwData = info->lParam;
    if (info->dwMask & TBIF_SIZE) b->cx = info->cx;
    if ((info->dwMask & TBIF_TEXT) && info->pszText) {
        b->text = info->pszText;
        // The address only has to mark the text as a pointer; TextOf then reads the copy in
        // b->text.
        b->b.iString = reinterpret_cast<INT_PTR>(b->text.c_str());
        // A value this low would be read as a string index, so it is replaced by the mark for no
        // text.
        if (b->b.iString >= 0 && b->b.iString < 0x10000) b->b.iString = -1;
    }
    Changed(h, s);
    return TRUE;
}

// Appends the strings and returns the index of the first. With three strings stored, adding "Open"
// and "Save" returns 3, and buttons then use 3 and 4 as iString. The first string is stored even
// if it is empty.
LRESULT AddStrings(ToolBarState& s, LPARAM lp) {
    if (!lp) return -1;
    auto first = static_cast<LRESULT>(s.strings.size());
    // Several strings, each ended by a NUL, the last by two.
    const char* p = reinterpret_cast<const char*>(lp);
    do {
        std::string one(p);
        s.strings.push_back(one);
        p += one.size() + 1;
    } while (*p);
    return first;
}

// Window procedure. State exists only between WM_NCCREATE and WM_NCDESTROY; messages outside that
// span go to DefWindowProc. Cases that break out of the switch also end there.
LRESULT ToolProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        ToolBarStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    ToolBarState* sp = ToolBarStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    ToolBarState& s = *sp;
    switch (msg) {
        case WM_CREATE:
            AutoSize(h, s);
            return 0;
        case WM_NCDESTROY:
            // The reference s is dead after this, so the case must leave without using it.
            ToolBarStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintToolBar, r);
            return r;
        }
        case WM_SIZE:
            Layout(h, s);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFONT:
            s.font = reinterpret_cast<HFONT>(wp);
            Changed(h, s);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick clicks arrives as a double click; treating it as
        // a press makes each click count.
        case WM_LBUTTONDBLCLK:
            OnLButtonDown(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the capture during a press, so the press is cancelled without a
            // command. After a normal release tracking is already -1 and nothing happens here.
            if (s.tracking >= 0 && reinterpret_cast<HWND>(lp) != h) {
                if (s.tracking < static_cast<int>(s.buttons.size()))
                    s.buttons[static_cast<std::size_t>(s.tracking)].b.fsState &=
                        static_cast<BYTE>(~TBSTATE_PRESSED);
                s.tracking = -1;
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        case WM_MOUSELEAVE:
            // Lets the next mouse move ask for leave tracking again.
            s.mouseTracked = false;
            SetHot(h, s, -1, HICF_MOUSE);
            return 0;
        case WM_RBUTTONUP: {
            NMMOUSE nm;
            nm.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            int i = HitTest(s, nm.pt);
            // A right click outside the buttons reports -1 as its item.
            nm.dwItemSpec = i >= 0 ? static_cast<DWORD_PTR>(static_cast<UINT>(
                                         s.buttons[static_cast<std::size_t>(i)].b.idCommand))
                                   : static_cast<DWORD_PTR>(-1);
            // A right click the parent did not take opens the context menu (WM_CONTEXTMENU).
            if (Notify(h, s, &nm.hdr, NM_RCLICK) != 0 || !IsWindow(h)) return 0;
            return DefWindowProc(h, msg, wp, lp);
        }
        case TB_ENABLEBUTTON:
            // The new setting is in the low word of lp; the high word is ignored, here and in the
            // similar messages below.
            return SetStateBit(h, s, wp, TBSTATE_ENABLED, LOWORD(static_cast<DWORD>(lp)) != 0);
        case TB_CHECKBUTTON:
            return SetStateBit(h, s, wp, TBSTATE_CHECKED, LOWORD(static_cast<DWORD>(lp)) != 0);
        case TB_PRESSBUTTON:
            return SetStateBit(h, s, wp, TBSTATE_PRESSED, LOWORD(static_cast<DWORD>(lp)) != 0);
        case TB_HIDEBUTTON:
            return SetStateBit(h, s, wp, TBSTATE_HIDDEN, LOWORD(static_cast<DWORD>(lp)) != 0);
        case TB_INDETERMINATE:
            return SetStateBit(h, s, wp, TBSTATE_INDETERMINATE, LOWORD(static_cast<DWORD>(lp)) != 0);
        case TB_MARKBUTTON:
            return SetStateBit(h, s, wp, TBSTATE_MARKED, LOWORD(static_cast<DWORD>(lp)) != 0);
        case TB_ISBUTTONENABLED:
            return IsStateBit(s, wp, TBSTATE_ENABLED);
        case TB_ISBUTTONCHECKED:
            return IsStateBit(s, wp, TBSTATE_CHECKED);
        case TB_ISBUTTONPRESSED:
            return IsStateBit(s, wp, TBSTATE_PRESSED);
        case TB_ISBUTTONHIDDEN:
            return IsStateBit(s, wp, TBSTATE_HIDDEN);
        case TB_ISBUTTONINDETERMINATE:
            return IsStateBit(s, wp, TBSTATE_INDETERMINATE);
        case TB_ISBUTTONHIGHLIGHTED:
            return IsStateBit(s, wp, TBSTATE_MARKED);
        case TB_SETSTATE: {
            Button* b = ByCommand(s, wp);
            if (!b) return FALSE;
            BYTE old = b->b.fsState;
            // Replaces the whole state byte, so bits missing from lp are cleared. Unlike
            // TB_CHECKBUTTON it does not touch the other buttons of a check group.
            b->b.fsState = static_cast<BYTE>(LOWORD(static_cast<DWORD>(lp)));
            // The exclusive or leaves the bits that changed, so a new layout is made only if the
            // hidden or wrap bit is among them.
            if ((old ^ b->b.fsState) & (TBSTATE_HIDDEN | TBSTATE_WRAP))
                Changed(h, s);
            else
                InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        case TB_GETSTATE: {
            Button* b = ByCommand(s, wp);
            return b ? b->b.fsState : -1;
        }
        case TB_ADDBUTTONSA: {
            const auto* arr = reinterpret_cast<const TBBUTTON*>(lp);
            if (!arr) return FALSE;
            // The count is read anew for each button, so they are appended in array order.
            for (WPARAM k = 0; k < wp; ++k) Insert(h, s, static_cast<int>(s.buttons.size()), &arr[k]);
            return TRUE;
        }
        case TB_INSERTBUTTONA: {
            int at = static_cast<int>(static_cast<INT_PTR>(wp));
            // A negative position means at the end.
            if (at < 0) at = static_cast<int>(s.buttons.size());
            return Insert(h, s, at, reinterpret_cast<const TBBUTTON*>(lp)) ? TRUE : FALSE;
        }
        case TB_DELETEBUTTON:
            return Delete(h, s, static_cast<int>(wp)) ? TRUE : FALSE;
        case TB_GETBUTTON: {
            if (!lp || wp >= s.buttons.size()) return FALSE;
            *reinterpret_cast<TBBUTTON*>(lp) = s.buttons[wp].b;
            return TRUE;
        }
        case TB_BUTTONCOUNT:
            return static_cast<LRESULT>(s.buttons.size());
        case TB_COMMANDTOINDEX:
            return IndexOfCommand(s, static_cast<int>(wp));
        case TB_ADDSTRINGA:
            return wp ? -1 : AddStrings(s, lp);
        case TB_GETITEMRECT: {
            // Brings the rectangles up to date before one is returned.
            Layout(h, s);
            if (!lp || wp >= s.buttons.size() || Hidden(s.buttons[wp])) return FALSE;
            *reinterpret_cast<RECT*>(lp) = s.buttons[wp].rc;
            return TRUE;
        }
        case TB_GETRECT: {
            Layout(h, s);
            Button* b = ByCommand(s, wp);
            if (!lp || !b) return FALSE;
            *reinterpret_cast<RECT*>(lp) = b->rc;
            return TRUE;
        }
        case TB_BUTTONSTRUCTSIZE:
            // The size is not used: button records are read with the TBBUTTON layout this code is
            // built with.
            return 0;
        case TB_SETBUTTONSIZE:
            s.buttonCx = LOWORD(static_cast<DWORD>(lp));
            s.buttonCy = HIWORD(static_cast<DWORD>(lp));
            Changed(h, s);
            return TRUE;
        case TB_SETBITMAPSIZE:
            s.bitmapCx = LOWORD(static_cast<DWORD>(lp));
            s.bitmapCy = HIWORD(static_cast<DWORD>(lp));
            Changed(h, s);
            return TRUE;
        case TB_AUTOSIZE:
            AutoSize(h, s);
            return 0;
        case TB_SETPARENT: {
            // The answer is the window that received notifications until now, which is the real
            // parent if none was set.
            HWND old = NotifyTarget(h, s);
            s.notify = reinterpret_cast<HWND>(wp);
            return reinterpret_cast<LRESULT>(old);
        }
        case TB_GETROWS:
            Layout(h, s);
            return s.rows;
        case TB_SETROWS:
            return 0;
        case TB_SETCMDID: {
            if (wp >= s.buttons.size()) return FALSE;
            s.buttons[wp].b.idCommand = static_cast<int>(lp);
            return TRUE;
        }
        case TB_GETBUTTONTEXTA: {
            Button* b = ByCommand(s, wp);
            if (!b) return -1;
            std::string t = TextOf(s, *b);
            // The buffer must hold the text and its NUL, one byte more than the returned length. A
            // null lp asks for the length alone.
            if (lp) std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case TB_SETINDENT:
            s.indent = static_cast<int>(wp);
            Changed(h, s);
            return TRUE;
        case TB_SETIMAGELIST:
        case TB_SETHOTIMAGELIST:
        case TB_SETDISABLEDIMAGELIST: {
            // The reference lets the three messages share the swap below; the previous list is
            // returned to the caller.
            HIMAGELIST& slot = msg == TB_SETIMAGELIST      ? s.images
                               : msg == TB_SETHOTIMAGELIST ? s.hotImages
                                                           : s.disabledImages;
            HIMAGELIST old = slot;
            slot = reinterpret_cast<HIMAGELIST>(lp);
            // Only the normal list sets the image size, so hot and disabled images are laid out at
            // that size too.
            if (msg == TB_SETIMAGELIST && slot) ImageList_GetIconSize(slot, &s.bitmapCx, &s.bitmapCy);
            Changed(h, s);
            return reinterpret_cast<LRESULT>(old);
        }
        case TB_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(s.images);
        case TB_GETHOTIMAGELIST:
            return reinterpret_cast<LRESULT>(s.hotImages);
        case TB_GETDISABLEDIMAGELIST:
            return reinterpret_cast<LRESULT>(s.disabledImages);
        case TB_SETSTYLE:
            SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(lp));
            Changed(h, s);
            return 0;
        case TB_GETSTYLE:
            return static_cast<LRESULT>(StyleOf(h));
        case TB_GETBUTTONSIZE: {
            Layout(h, s);
            // The first visible button stands for all. Without one the answer is the image plus
            // padding, 23x22 with the defaults.
            for (const Button& b : s.buttons)
                if (!IsSep(b) && !Hidden(b))
                    return MAKELONG(static_cast<WORD>(b.rc.right - b.rc.left),
                                    static_cast<WORD>(b.rc.bottom - b.rc.top));
            return MAKELONG(static_cast<WORD>(s.bitmapCx + s.padX),
                            static_cast<WORD>(s.bitmapCy + s.padY + 1));
        }
        case TB_SETBUTTONWIDTH:
            s.minWidth = LOWORD(static_cast<DWORD>(lp));
            s.maxWidth = HIWORD(static_cast<DWORD>(lp));
            Changed(h, s);
            return TRUE;
        case TB_SETMAXTEXTROWS:
            s.maxTextRows = static_cast<int>(wp);
            Changed(h, s);
            return TRUE;
        case TB_GETTEXTROWS:
            return s.maxTextRows;
        case TB_GETBUTTONINFOA:
            return GetInfo(s, wp, reinterpret_cast<TBBUTTONINFO*>(lp));
        case TB_SETBUTTONINFOA:
            return SetInfo(h, s, wp, reinterpret_cast<const TBBUTTONINFO*>(lp));
        case TB_HITTEST: {
            if (!lp) return -1;
            Layout(h, s);
            int i = HitTest(s, *reinterpret_cast<const POINT*>(lp));
            if (i < 0) return -1;
            // A separator is reported as a negative number made from its index: index 2 gives -3.
            return IsSep(s.buttons[static_cast<std::size_t>(i)]) ? -1 - i : i;
        }
        case TB_GETHOTITEM:
            return s.hot;
        case TB_SETHOTITEM: {
            int old = s.hot;
            int i = static_cast<int>(static_cast<INT_PTR>(wp));
            // An index outside the bar removes the hot mark. The parent can still refuse the
            // change, and the old index is returned either way.
            SetHot(h, s, i >= 0 && i < static_cast<int>(s.buttons.size()) ? i : -1, 0);
            return old;
        }
        case TB_MOVEBUTTON: {
            int from = static_cast<int>(wp), to = static_cast<int>(lp);
            int n = static_cast<int>(s.buttons.size());
            if (from < 0 || from >= n || to < 0 || to >= n) return FALSE;
            // Copied first because erase destroys the original. The target is the final index:
            // moving 0 to 2 in A B C D gives B C A D.
            Button b = s.buttons[static_cast<std::size_t>(from)];
            s.buttons.erase(s.buttons.begin() + from);
            s.buttons.insert(s.buttons.begin() + to, b);
            Changed(h, s);
            return TRUE;
        }
        case TB_GETMAXSIZE:
            Layout(h, s);
            if (lp) *reinterpret_cast<SIZE*>(lp) = s.total;
            return TRUE;
        case TB_SETEXTENDEDSTYLE: {
            DWORD old = s.exStyle;
            s.exStyle = static_cast<DWORD>(lp);
            Changed(h, s);
            return old;
        }
        case TB_GETEXTENDEDSTYLE:
            return s.exStyle;
        case TB_GETPADDING:
            return MAKELONG(static_cast<WORD>(s.padX), static_cast<WORD>(s.padY));
        case TB_SETPADDING: {
            LRESULT old = MAKELONG(static_cast<WORD>(s.padX), static_cast<WORD>(s.padY));
            s.padX = LOWORD(static_cast<DWORD>(lp));
            s.padY = HIWORD(static_cast<DWORD>(lp));
            Changed(h, s);
            return old;
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// CS_GLOBALCLASS makes the class available to all modules of the process. It must be registered
// before a toolbar window can be created.
void RegisterToolBarClass() {
    stdctl::RegisterSystemClass(TOOLBARCLASSNAME, &ToolProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

}  // namespace win
