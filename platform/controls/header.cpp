/*
 * Implements the column header control: a row of items whose widths can be dragged, with clicks,
 * hot tracking, sort arrows, images and a display order separate from the item index. HeaderProc
 * receives the messages and keeps one HeaderState per window, created at WM_NCCREATE and dropped
 * at WM_NCDESTROY. Mouse messages go through HitTest to find an item or divider, and width changes
 * then pass through ChangeItem, which asks the parent first. Painting walks the display order and
 * offers the parent custom draw stages. Since a notification runs parent code that may destroy the
 * window, the state is looked up again before it is used afterwards.
 */
#include "platform/controls/header.h"

#include <algorithm>
#include <vector>

#include "platform/controls/comctl_paint.h"

namespace win {
namespace {

constexpr int kDividerGrip = 4;  // pixels either side of a divider that grab it
// Room kept for the sort arrow, whose widest row is 7 pixels; DrawItem reserves 6 more as the gap
// before it.
constexpr int kArrowWidth = 9;

// The defaults stand for whatever an insert leaves out of its mask, so an item inserted without
// HDI_WIDTH is 50 pixels wide.
struct HeaderItem {
    std::string text;
    int width = 50;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
    int image = -1;
};

// The order vector must stay a permutation of 0 to items.size() - 1, because painting and hit
// testing index items with its values unchecked. The font and image list are borrowed handles that
// the control does not delete.
struct HeaderState {
    std::vector<HeaderItem> items;
    std::vector<int> order;  // display position -> item index
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    int pressed = -1;  // item pressed with the left button
    // Item index drawn as hot; it stays -1 unless the window has HDS_HOTTRACK.
    int hot = -1;
    int tracking = -1;  // item whose divider is dragged
    // Pointer x and item width when the drag began; the new width is worked out from these, not
    // from the previous mouse move.
    int trackStartX = 0, trackStartWidth = 0;
    // Set while a leave request is pending, so that mouse moves don't ask for it again.
    bool mouseTracked = false;
};

stdctl::StateTable<HeaderState>& HeaderStates() {
    static stdctl::StateTable<HeaderState> t;
    return t;
}

// Returns the parent's answer; for HDN_ITEMCHANGING, HDN_BEGINTRACK and HDN_TRACK the callers take
// nonzero as a refusal. The struct lives on the stack, so it is valid only during the call.
LRESULT NotifyHeader(HWND h, UINT code, int item, int button = 0, HDITEM* pitem = nullptr) {
    NMHEADER nm;
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = pitem;
    return stdctl::NotifyParent(h, &nm.hdr, code);
}

// Adds up widths in display order until the item is reached. With order {1, 0}, item 1 80 wide and
// item 0 50 wide, item 0 spans x 80 to 130. An index that is not in the order gives an empty
// rectangle.
RECT ItemRect(HWND h, const HeaderState& s, int item) {
    RECT rc;
    GetClientRect(h, &rc);
    int x = 0;
    for (int idx : s.order) {
        int w = s.items[static_cast<std::size_t>(idx)].width;
        if (idx == item) return RECT{x, 0, x + w, rc.bottom};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

// The item under a point, and whether the point is on a divider (the right edge of that item).
int HitTest(HWND h, const HeaderState& s, POINT p, UINT* flags) {
    // Above and below are decided first, so a point outside vertically never reports an item or a
    // side.
    RECT rc;
    GetClientRect(h, &rc);
    if (p.y < 0 || p.y >= rc.bottom) {
        *flags = p.y < 0 ? HHT_ABOVE : HHT_BELOW;
        return -1;
    }
    int x = 0;
    // Dividers take precedence, the last one of zero-width items first.
    for (std::size_t pos = 0; pos < s.order.size(); ++pos) {
        int idx = s.order[pos];
        x += s.items[static_cast<std::size_t>(idx)].width;
        // The grip reaches into both neighbours: a divider at x = 100 catches 96 to 103. Where the
        // grips of narrow items overlap, the first in display order wins.
        if (p.x >= x - kDividerGrip && p.x < x + kDividerGrip) {
            // Zero-width items share this divider's position, so the last of the run is taken,
            // which lets a collapsed column be dragged open again. With widths 100, 0, 0 a hit at
            // x = 98 gives the third item and HHT_ONDIVOPEN.
            std::size_t last = pos;
            while (last + 1 < s.order.size() &&
                   s.items[static_cast<std::size_t>(s.order[last + 1])].width == 0)
                ++last;
            *flags = last != pos ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
            return s.order[last];
        }
    }
    x = 0;
    for (int idx : s.order) {
        int w = s.items[static_cast<std::size_t>(idx)].width;
        if (p.x >= x && p.x < x + w) {
            *flags = HHT_ONHEADER;
            return idx;
        }
        x += w;
    }
    *flags = p.x < 0 ? HHT_TOLEFT : HHT_NOWHERE;
    // Overrides HHT_NOWHERE, which remains for the blank stretch between the last item and the
    // window's right edge.
    if (p.x >= rc.right) *flags = HHT_TORIGHT;
    return -1;
}

// Draws four rows 1, 3, 5 and 7 pixels wide, centred on x + 4 and covering cy - 2 to cy + 1. The
// one-pixel tip is at the top for up and at the bottom for down.
void DrawSortArrow(HDC dc, int x, int cy, bool up) {
    COLORREF c = GetSysColor(COLOR_3DSHADOW);
    for (int row = 0; row < 4; ++row) {
        int y = up ? cy - 2 + row : cy + 1 - row;
        for (int k = 4 - row; k <= 4 + row; ++k) SetPixelV(dc, x + k, y, c);
    }
}

void DrawItem(HWND h, HeaderState& s, HDC dc, int idx, RECT r) {
    const HeaderItem& it = s.items[static_cast<std::size_t>(idx)];
    DWORD st = stdctl::StyleOf(h);
    bool pressed = idx == s.pressed && (st & HDS_BUTTONS);
    stdctl::FillSolid(dc, r, GetSysColor(COLOR_3DFACE));
    DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : EDGE_RAISED,
             pressed ? BF_RECT | BF_FLAT : BF_RECT | BF_SOFT);
    // An owner-drawn item still gets its background and edge from here; the parent adds just the
    // content. Nothing may touch the item after SendMessage, as the parent's handler can change
    // the state.
    if (it.fmt & HDF_OWNERDRAW) {
        DRAWITEMSTRUCT di;
        di.CtlType = ODT_HEADER;
        di.CtlID = static_cast<UINT>(stdctl::CtlId(h));
        di.itemID = static_cast<UINT>(idx);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = pressed ? ODS_SELECTED : 0;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = r;
        di.itemData = static_cast<ULONG_PTR>(it.param);
        if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    RECT t = r;
    InflateRect(&t, -6, -1);
    if (pressed) OffsetRect(&t, 1, 1);
    int iw = 0, ih = 0;
    bool image =
        s.images && (it.fmt & HDF_IMAGE) && it.image >= 0 && ImageList_GetIconSize(s.images, &iw, &ih);
    int reserve = image ? iw + 3 : 0;
    bool arrow = (it.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
    int aw = arrow ? kArrowWidth + 6 : 0;
    // The text gets what the image and arrow leave. In a 100 pixel item the inset leaves 88, an
    // arrow takes 15 and a 16 pixel image 19, so text over 54 pixels is cut with an ellipsis. The
    // max keeps a very narrow item from giving a negative width.
    int tw = std::min(stdctl::TextWidth(dc, it.text),
                      std::max(0, static_cast<int>(t.right - t.left) - reserve - aw));
    int left;
    // Image, text and arrow are placed as one group. For an item from 0 to 100, right-aligned with
    // an arrow and 30 pixels of text, left is 94 - 15 - 30 = 49, and the arrow starts at 85.
    switch (it.fmt & HDF_JUSTIFYMASK) {
        case HDF_RIGHT:
            left = t.right - aw - tw - reserve;
            break;
        case HDF_CENTER:
            left = t.left + (t.right - t.left - tw - reserve - aw) / 2;
            break;
        default:
            left = t.left;
            break;
    }
    // When even the image and arrow don't fit, the group starts at the left edge and the clip
    // region cuts off its right side.
    left = std::max(static_cast<int>(t.left), left);
    // Without the clip, an image or arrow wider than the item would run into the next one.
    // SelectClipRgn takes a copy, so the region can be deleted afterwards.
    HRGN clip = CreateRectRgnIndirect(&r);
    SelectClipRgn(dc, clip);
    if (image) ImageList_Draw(s.images, it.image, dc, left, (t.top + t.bottom - ih) / 2, ILD_TRANSPARENT);
    RECT tr{left + reserve, t.top, left + reserve + tw, t.bottom};
    stdctl::DrawLabel(dc, it.text, tr, GetSysColor(COLOR_BTNTEXT), DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
    if (arrow) DrawSortArrow(dc, tr.right + 6, (t.top + t.bottom) / 2, (it.fmt & HDF_SORTUP) != 0);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

// Runs the custom draw protocol around DrawItem: the answer to the prepaint stage decides whether
// items are announced one by one and whether a final stage is sent.
void PaintHeader(HWND h, HDC dc) {
    HeaderState& s = HeaderStates().Get(h);
    RECT rc;
    GetClientRect(h, &rc);
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    NMCUSTOMDRAW cd;
    cd.dwDrawStage = CDDS_PREPAINT;
    cd.hdc = dc;
    cd.rc = rc;
    LRESULT pre = stdctl::NotifyParent(h, &cd.hdr, NM_CUSTOMDRAW);
    // The parent may have destroyed the control while handling the notification, and s would then
    // refer to dropped state. The same check follows the item notifications below.
    if (!HeaderStates().Find(h)) return;
    int right = 0;
    if (!(pre & CDRF_SKIPDEFAULT)) {
        for (int idx : s.order) {
            RECT r = ItemRect(h, s, idx);
            right = std::max(right, static_cast<int>(r.right));
            // Collapsed items are neither drawn nor announced to the parent.
            if (r.right <= r.left) continue;
            LRESULT a = CDRF_DODEFAULT;
            if (pre & CDRF_NOTIFYITEMDRAW) {
                NMCUSTOMDRAW item = cd;
                item.dwDrawStage = CDDS_ITEMPREPAINT;
                item.rc = r;
                item.dwItemSpec = static_cast<DWORD_PTR>(idx);
                item.lItemlParam = s.items[static_cast<std::size_t>(idx)].param;
                // Pressed takes precedence over hot when an item is both.
                item.uItemState = idx == s.pressed ? CDIS_SELECTED : idx == s.hot ? CDIS_HOT : 0;
                a = stdctl::NotifyParent(h, &item.hdr, NM_CUSTOMDRAW);
                if (!HeaderStates().Find(h)) return;
                if (!(a & CDRF_SKIPDEFAULT)) DrawItem(h, s, dc, idx, r);
                if (a & CDRF_NOTIFYPOSTPAINT) {
                    item.dwDrawStage = CDDS_ITEMPOSTPAINT;
                    stdctl::NotifyParent(h, &item.hdr, NM_CUSTOMDRAW);
                    if (!HeaderStates().Find(h)) return;
                }
            } else {
                DrawItem(h, s, dc, idx, r);
            }
        }
    }
    // The part right of the last item looks like an empty item.
    if (right < rc.right) {
        RECT rest{right, 0, rc.right, rc.bottom};
        stdctl::FillSolid(dc, rest, GetSysColor(COLOR_3DFACE));
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        cd.dwDrawStage = CDDS_POSTPAINT;
        stdctl::NotifyParent(h, &cd.hdr, NM_CUSTOMDRAW);
    }
    SelectObject(dc, old);
}

// Copies out just the fields the caller's mask asks for. The position is passed in because an item
// does not know its own place in the order.
void FillItem(const HeaderItem& it, int order, HDITEM* out) {
    if (out->mask & HDI_WIDTH) out->cxy = it.width;
    if (out->mask & HDI_TEXT) stdctl::CopyOut(it.text, out->pszText, out->cchTextMax);
    if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
    if (out->mask & HDI_LPARAM) out->lParam = it.param;
    if (out->mask & HDI_IMAGE) out->iImage = it.image;
    if (out->mask & HDI_ORDER) out->iOrder = order;
}

// The inverse of the order vector: item index to display position, or -1 if absent.
int OrderOf(const HeaderState& s, int idx) {
    auto it = std::find(s.order.begin(), s.order.end(), idx);
    return it == s.order.end() ? -1 : static_cast<int>(it - s.order.begin());
}

// The item is taken out before pos is clamped and applied, so pos is its final place. Moving item
// 0 to 2 in {0, 1, 2} gives {1, 2} and then {1, 2, 0}; a larger pos also lands at the end, a
// negative one at the front.
void SetOrder(HeaderState& s, int idx, int pos) {
    auto it = std::find(s.order.begin(), s.order.end(), idx);
    if (it == s.order.end()) return;
    s.order.erase(it);
    pos = std::clamp(pos, 0, static_cast<int>(s.order.size()));
    s.order.insert(s.order.begin() + pos, idx);
}

// Applies an item change after asking the parent with HDN_ITEMCHANGING; reports HDN_ITEMCHANGED.
bool ChangeItem(HWND h, int idx, const HDITEM& in, bool notify) {
    HeaderState* s = HeaderStates().Find(h);
    if (!s || idx < 0 || idx >= static_cast<int>(s->items.size())) return false;
    // The parent is handed a copy, and the values applied below come from in, so what it writes
    // into the struct has no effect on the item.
    HDITEM copy = in;
    if (notify && NotifyHeader(h, HDN_ITEMCHANGING, idx, 0, &copy)) return false;
    // Looked up and range-checked again, because the parent may have destroyed the window or
    // deleted items while answering.
    s = HeaderStates().Find(h);
    if (!s || idx >= static_cast<int>(s->items.size())) return false;
    HeaderItem& it = s->items[static_cast<std::size_t>(idx)];
    if (in.mask & HDI_WIDTH) it.width = std::max(0, in.cxy);
    // A null text pointer leaves the old text in place, even with HDI_TEXT set.
    if ((in.mask & HDI_TEXT) && in.pszText) it.text = in.pszText;
    if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
    if (in.mask & HDI_LPARAM) it.param = in.lParam;
    if (in.mask & HDI_IMAGE) it.image = in.iImage;
    if (in.mask & HDI_ORDER) SetOrder(*s, idx, in.iOrder);
    InvalidateRect(h, nullptr, TRUE);
    if (notify) NotifyHeader(h, HDN_ITEMCHANGED, idx, 0, &copy);
    return true;
}

// The width is the starting width plus the pointer's travel. An 80 pixel item grabbed at x = 100
// becomes 110 at x = 130 and stops at 0 at x = 10; back at 100 it is 80 again, since clamping
// loses nothing.
void SetWidthByTrack(HWND h, HeaderState& s, int x, UINT code) {
    int w = std::max(0, s.trackStartWidth + x - s.trackStartX);
    HDITEM it;
    it.mask = HDI_WIDTH;
    it.cxy = w;
    // Copied before the notification, after which s may no longer exist.
    int idx = s.tracking;
    if (code == HDN_TRACK) {
        if (NotifyHeader(h, HDN_TRACK, idx, 0, &it)) return;
        // Without HDS_FULLDRAG the moves are only announced, and the width changes when the button
        // is released.
        if (!(stdctl::StyleOf(h) & HDS_FULLDRAG)) return;
    }
    ChangeItem(h, idx, it, true);
}

LRESULT HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Get creates the state here. Messages that come before this, or after WM_NCDESTROY, find none
    // and go to DefWindowProc.
    if (msg == WM_NCCREATE) {
        HeaderStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    HeaderState* sp = HeaderStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    HeaderState& s = *sp;
    switch (msg) {
        case WM_NCDESTROY:
            HeaderStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintHeader, r);
            return r;
        }
        case WM_SETFONT:
            s.font = reinterpret_cast<HFONT>(wp);
            // The low word of lp is the sender's redraw flag.
            if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_SETCURSOR: {
            // WM_SETCURSOR carries no position, so the pointer is fetched and converted to the
            // client coordinates HitTest expects. Away from a divider, DefWindowProc sets the
            // cursor.
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(h, &p);
            UINT flags = 0;
            HitTest(h, s, p, &flags);
            if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
                SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                return TRUE;
            }
            break;
        }
        case WM_LBUTTONDOWN: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            UINT flags = 0;
            int idx = HitTest(h, s, p, &flags);
            if (idx < 0) return 0;
            if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
                // A nonzero answer forbids the drag, for instance for a column of fixed width.
                if (NotifyHeader(h, HDN_BEGINTRACK, idx)) return 0;
                HeaderState* again = HeaderStates().Find(h);
                if (!again) return 0;
                again->tracking = idx;
                again->trackStartX = p.x;
                again->trackStartWidth = again->items[static_cast<std::size_t>(idx)].width;
                SetCapture(h);
                return 0;
            }
            // Without HDS_BUTTONS no item becomes pressed, so the release sends no HDN_ITEMCLICK
            // either.
            if (stdctl::StyleOf(h) & HDS_BUTTONS) {
                s.pressed = idx;
                SetCapture(h);
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        }
        // The second press of a double click arrives here instead of as WM_LBUTTONDOWN, so it
        // starts neither a drag nor a press, and its release sends no second click.
        case WM_LBUTTONDBLCLK: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            UINT flags = 0;
            int idx = HitTest(h, s, p, &flags);
            if (idx >= 0 && (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)))
                NotifyHeader(h, HDN_DIVIDERDBLCLICKA, idx);
            else if (idx >= 0)
                NotifyHeader(h, HDN_ITEMDBLCLICKA, idx);
            return 0;
        }
        case WM_MOUSEMOVE: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // With the capture held, p.x can be negative or beyond the window; the signed
            // coordinate and the clamp in SetWidthByTrack cope with that.
            if (s.tracking >= 0) {
                SetWidthByTrack(h, s, p.x, HDN_TRACK);
                return 0;
            }
            UINT flags = 0;
            int idx = HitTest(h, s, p, &flags);
            // Over a divider no item counts as hot.
            if (!(flags & HHT_ONHEADER)) idx = -1;
            if (idx != s.hot && (stdctl::StyleOf(h) & HDS_HOTTRACK)) {
                s.hot = idx;
                InvalidateRect(h, nullptr, FALSE);
            }
            // A leave request is used up once WM_MOUSELEAVE arrives, so it is made again on the
            // first move after the pointer returns.
            if (!s.mouseTracked) {
                TRACKMOUSEEVENT tme;
                tme.dwFlags = TME_LEAVE;
                tme.hwndTrack = h;
                TrackMouseEvent(&tme);
                s.mouseTracked = true;
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            s.mouseTracked = false;
            if (s.hot >= 0) s.hot = -1, InvalidateRect(h, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            int trackingItem = s.tracking, pressedItem = s.pressed;
            s.tracking = s.pressed = -1;  // before the capture goes, which would cancel them
            if (GetCapture() == h) ReleaseCapture();
            HeaderState* again = HeaderStates().Find(h);
            if (!again) return 0;
            if (trackingItem >= 0) {
                int idx = trackingItem;
                // SetWidthByTrack reads the item from the state, so it is put back for this one
                // call; the start position and width are still there.
                again->tracking = idx;
                // A code other than HDN_TRACK skips the tracking notification and applies the
                // width at once, with or without HDS_FULLDRAG.
                SetWidthByTrack(h, *again, p.x, HDN_ITEMCHANGED);
                again = HeaderStates().Find(h);
                if (!again) return 0;
                again->tracking = -1;
                HDITEM it;
                it.mask = HDI_WIDTH;
                // Read back from the item, so HDN_ENDTRACK reports the width it really has even if
                // the parent refused the change.
                it.cxy = again->items[static_cast<std::size_t>(idx)].width;
                NotifyHeader(h, HDN_ENDTRACK, idx, 0, &it);
                return 0;
            }
            int pressed = pressedItem;
            InvalidateRect(h, nullptr, TRUE);
            UINT flags = 0;
            // A click counts only if the button is released over the body of the item it was
            // pressed on; sliding to another item or a divider cancels it.
            if (pressed >= 0 && HitTest(h, *again, p, &flags) == pressed && (flags & HHT_ONHEADER))
                NotifyHeader(h, HDN_ITEMCLICK, pressed);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window, or to none, drops the press or drag without
            // HDN_ENDTRACK. A width already applied by full dragging stays.
            if (reinterpret_cast<HWND>(lp) != h) {
                s.pressed = -1;
                s.tracking = -1;
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        case HDM_GETITEMCOUNT:
            return static_cast<LRESULT>(s.items.size());
        case HDM_INSERTITEMA: {
            if (!lp) return -1;
            const auto* in = reinterpret_cast<const HDITEM*>(lp);
            // An index past the end appends and a negative one inserts at the front.
            int at =
                std::clamp(static_cast<int>(static_cast<INT_PTR>(wp)), 0, static_cast<int>(s.items.size()));
            HeaderItem it;
            if (in->mask & HDI_WIDTH) it.width = std::max(0, in->cxy);
            if ((in->mask & HDI_TEXT) && in->pszText) it.text = in->pszText;
            if (in->mask & HDI_FORMAT) it.fmt = in->fmt;
            if (in->mask & HDI_LPARAM) it.param = in->lParam;
            if (in->mask & HDI_IMAGE) it.image = in->iImage;
            s.items.insert(s.items.begin() + at, it);
            // Items from at onward have moved up by one, so the indices in the order follow. With
            // order {1, 0}, inserting at 1 gives {2, 0}, and placing the new item at position 1
            // gives {2, 1, 0}.
            for (int& o : s.order)
                if (o >= at) ++o;
            int pos =
                (in->mask & HDI_ORDER) ? std::clamp(in->iOrder, 0, static_cast<int>(s.order.size())) : at;
            pos = std::min(pos, static_cast<int>(s.order.size()));
            s.order.insert(s.order.begin() + pos, at);
            InvalidateRect(h, nullptr, TRUE);
            return at;
        }
        case HDM_DELETEITEM: {
            int idx = static_cast<int>(wp);
            if (idx < 0 || idx >= static_cast<int>(s.items.size())) return FALSE;
            s.items.erase(s.items.begin() + idx);
            // The search must succeed, since erasing end() is undefined; the permutation rule
            // guarantees it. Deleting item 0 from {2, 0, 1} leaves {2, 1}, and closing the gap
            // gives {1, 0}.
            s.order.erase(std::find(s.order.begin(), s.order.end(), idx));
            for (int& o : s.order)
                if (o > idx) --o;
            // These hold item indices that may now mean another item, so a press or drag in
            // progress ends here.
            s.pressed = s.hot = s.tracking = -1;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        case HDM_GETITEMA: {
            int idx = static_cast<int>(wp);
            if (!lp || idx < 0 || idx >= static_cast<int>(s.items.size())) return FALSE;
            FillItem(s.items[static_cast<std::size_t>(idx)], OrderOf(s, idx), reinterpret_cast<HDITEM*>(lp));
            return TRUE;
        }
        case HDM_SETITEMA:
            if (!lp) return FALSE;
            return ChangeItem(h, static_cast<int>(wp), *reinterpret_cast<const HDITEM*>(lp), true) ? TRUE
                                                                                                   : FALSE;
        // Works out where the header belongs at the top of the given rectangle but does not move
        // it; the caller applies the WINDOWPOS. With a line height of 16 it is 22 high, and the
        // rectangle's top moves down by 22 for the content below.
        case HDM_LAYOUT: {
            auto* l = reinterpret_cast<HDLAYOUT*>(lp);
            if (!l || !l->prc || !l->pwpos) return FALSE;
            int height = (stdctl::StyleOf(h) & HDS_HIDDEN) ? 0 : stdctl::FontLineHeight(s.font) + 6;
            RECT& r = *l->prc;
            *l->pwpos = WINDOWPOS{};
            l->pwpos->hwnd = h;
            l->pwpos->x = r.left;
            l->pwpos->y = r.top;
            l->pwpos->cx = r.right - r.left;
            l->pwpos->cy = height;
            l->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
            // Must come after y has been taken from r.top.
            r.top += height;
            return TRUE;
        }
        case HDM_HITTEST: {
            auto* ht = reinterpret_cast<HDHITTESTINFO*>(lp);
            if (!ht) return -1;
            ht->iItem = HitTest(h, s, ht->pt, &ht->flags);
            return ht->iItem;
        }
        case HDM_GETITEMRECT: {
            int idx = static_cast<int>(wp);
            if (!lp || idx < 0 || idx >= static_cast<int>(s.items.size())) return FALSE;
            *reinterpret_cast<RECT*>(lp) = ItemRect(h, s, idx);
            return TRUE;
        }
        // Hands the previous list back to the caller, who remains responsible for it.
        case HDM_SETIMAGELIST: {
            HIMAGELIST old = s.images;
            s.images = reinterpret_cast<HIMAGELIST>(lp);
            InvalidateRect(h, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case HDM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(s.images);
        case HDM_ORDERTOINDEX:
            // A position out of range is returned unchanged.
            return wp < s.order.size() ? s.order[wp] : static_cast<LRESULT>(wp);
        case HDM_GETORDERARRAY: {
            // Here wp is the number of ints the buffer can hold; a buffer too small for all items
            // is refused, not partly filled.
            if (!lp || wp < s.order.size()) return FALSE;
            std::copy(s.order.begin(), s.order.end(), reinterpret_cast<int*>(lp));
            return TRUE;
        }
        case HDM_SETORDERARRAY: {
            if (!lp || wp != s.order.size()) return FALSE;
            const int* in = reinterpret_cast<const int*>(lp);
            std::vector<int> next(in, in + wp);
            // A sorted permutation must read 0, 1, 2 and so on, so duplicates and bad indices show
            // up: {0, 2, 2} fails at position 1. The current order is replaced only after the
            // check passes.
            std::vector<int> sorted = next;
            std::sort(sorted.begin(), sorted.end());
            for (std::size_t k = 0; k < sorted.size(); ++k)
                if (sorted[k] != static_cast<int>(k)) return FALSE;  // not a permutation of the items
            s.order = next;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterHeaderClass() {
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and with it the double-click
    // notifications.
    stdctl::RegisterSystemClass(WC_HEADER, &HeaderProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

}  // namespace win
