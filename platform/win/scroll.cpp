// The system scroll bars of windows (WS_HSCROLL / WS_VSCROLL): state, geometry, painting and
// mouse tracking.
#include <algorithm>

#include "platform/sys/optional_entries.h"
#include "platform/win/internal.h"

namespace win {
namespace detail {
namespace {

// Gives null for a bar other than SB_HORZ and SB_VERT, SB_BOTH included, which the public calls
// turn into a failure result. The pointer leads into the Wnd and dies with it.
ScrollState* StateOf(Wnd* w, int bar) {
    if (bar == SB_HORZ) return &w->hscroll;
    if (bar == SB_VERT) return &w->vscroll;
    return nullptr;
}

// Lengths and offsets run along the bar from its start, so one set of formulas serves both
// directions. Without a thumb, thumbPos and thumbLen stay 0.
struct Geometry {
    RECT bar{};  // window coordinates
    bool vertical = false;
    int arrow = 0;     // arrow button length
    int thumbPos = 0;  // offset of the thumb from the bar start
    int thumbLen = 0;
    bool hasThumb = false;
};

// Lays out the bar for position pos. A bar 200 long and 16 thick with range 0 to 99 and page 20
// has arrows of 16, a shaft of 168 and a thumb of 168 * 20 / 100 = 33. Position 40 puts the thumb
// at 16 + 40 * 135 / 80 = 83.
Geometry Measure(const Wnd* w, int bar, const ScrollState& s, int pos) {
    Geometry g;
    g.bar = ScrollBarRect(w, bar);
    g.vertical = bar == SB_VERT;
    int len = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    int thick = g.vertical ? g.bar.right - g.bar.left : g.bar.bottom - g.bar.top;
    // On a short bar the arrows share the length: 20 long and 16 thick gives two arrows of 10 and
    // no shaft, hence no thumb.
    g.arrow = std::min(thick, len / 2);
    int shaft = len - 2 * g.arrow;
    // Computed in 64 bits, since max - min + 1 can exceed an int.
    long long range = static_cast<long long>(s.max) - s.min + 1;
    if (shaft <= 0 || range <= 0 || (s.page && static_cast<long long>(s.page) >= range) ||
        s.disabledArrows == ESB_DISABLE_BOTH)
        return g;
    int minThumb = std::max(6, thick / 2);
    int thumb = s.page ? static_cast<int>(static_cast<long long>(shaft) * s.page / range) : thick;
    // The lower bound is itself held to the shaft, because std::clamp needs its low bound not to
    // exceed its high one.
    thumb = std::clamp(thumb, std::min(minThumb, shaft), shaft);
    // The number of steps between the first and the last reachable position: 80 for range 0 to 99
    // with page 20, and 99 with page 0.
    long long span = range - std::max<long long>(s.page, 1);
    int travel = shaft - thumb;
    if (travel < 0) return g;
    g.hasThumb = true;
    g.thumbLen = thumb;
    g.thumbPos =
        g.arrow + (span > 0 ? static_cast<int>((static_cast<long long>(pos) - s.min) * travel / span) : 0);
    return g;
}

// The inverse of Measure, rounded to the nearest position. With the numbers given there, thumb
// offset 83 is 67 into a travel of 135, and (67 * 80 + 67) / 135 gives back 40. Offsets beyond the
// shaft are clamped to its ends.
int PosFromThumb(const ScrollState& s, const Geometry& g, int thumbOffset) {
    int len = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    int travel = len - 2 * g.arrow - g.thumbLen;
    long long range = static_cast<long long>(s.max) - s.min + 1;
    long long span = range - std::max<long long>(s.page, 1);
    if (travel <= 0 || span <= 0) return s.min;
    int off = std::clamp(thumbOffset - g.arrow, 0, travel);
    return static_cast<int>(s.min + (static_cast<long long>(off) * span + travel / 2) / travel);
}

// The last position that still shows a full page: range 0 to 99 with page 20 ends at 80. It is
// held at or above min, so that it can serve as the upper bound of a clamp.
int MaxPos(const ScrollState& s) {
    long long m = static_cast<long long>(s.max) - std::max<long long>(static_cast<long long>(s.page) - 1, 0);
    return static_cast<int>(std::max<long long>(m, s.min));
}

// Paints at once through a window DC. It takes a handle and does nothing for a window that is gone
// or hidden, so callers may use it after running a window procedure.
void RedrawBar(HWND h) {
    Wnd* w = Find(h);
    if (!w || !IsVisibleChain(w)) return;
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    PaintScrollBars(w, dc);
    ReleaseDC(h, dc);
}

// The bar must be SB_HORZ or SB_VERT, as the state is used without a null check. During a thumb
// drag trackPos is drawn in place of pos, so the thumb follows the mouse even if the application
// leaves pos alone.
void PaintOne(Wnd* w, HDC dc, int bar) {
    ScrollState& s = *StateOf(w, bar);
    Geometry g = Measure(w, bar, s, s.tracking ? s.trackPos : s.pos);
    if (IsRectEmpty(&g.bar)) return;
    bool disabled = !g.hasThumb || (w->style & WS_DISABLED);
    RECT a1 = g.bar, a2 = g.bar, shaft = g.bar;
    if (g.vertical) {
        a1.bottom = a1.top + g.arrow;
        a2.top = a2.bottom - g.arrow;
        shaft.top = a1.bottom;
        shaft.bottom = a2.top;
    } else {
        a1.right = a1.left + g.arrow;
        a2.left = a2.right - g.arrow;
        shaft.left = a1.right;
        shaft.right = a2.left;
    }
    UINT inactive = disabled ? DFCS_INACTIVE : 0;
    DrawFrameControl(dc, &a1, DFC_SCROLL, (g.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    DrawFrameControl(dc, &a2, DFC_SCROLL, (g.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    FillRect(dc, &shaft, GetSysColorBrush(COLOR_SCROLLBAR));
    if (g.hasThumb) {
        RECT t = g.bar;
        if (g.vertical) {
            t.top = g.bar.top + g.thumbPos;
            t.bottom = t.top + g.thumbLen;
        } else {
            t.left = g.bar.left + g.thumbPos;
            t.right = t.left + g.thumbLen;
        }
        FillRect(dc, &t, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
    }
}

}  // namespace

void PaintScrollBars(Wnd* w, HDC dc) {
    if (w->style & WS_VSCROLL) PaintOne(w, dc, SB_VERT);
    if (w->style & WS_HSCROLL) PaintOne(w, dc, SB_HORZ);
    RECT box = SizeBoxRect(w);
    if (!IsRectEmpty(&box)) FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
}

// Runs a message loop of its own from the button press until the button is released, the capture
// is lost, the window is destroyed or WM_QUIT arrives. Arrow and page presses repeat on a timer; a
// thumb press follows the mouse.
void TrackScrollBar(Wnd* w, int bar, POINT screen) {
    HWND h = w->handle;
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    ScrollState* s = StateOf(w, bar);
    Geometry g = Measure(w, bar, *s, s->pos);
    if (!g.hasThumb) return;
    POINT wo = WindowOriginOnScreen(w);
    // Turns a screen point into an offset along the bar, comparable with the arrow and thumb
    // offsets in Geometry.
    auto along = [&](POINT p) { return g.vertical ? p.y - wo.y - g.bar.top : p.x - wo.x - g.bar.left; };
    int at = along(screen);
    int len = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    WORD code;
    bool thumb = false;
    // With a bar of 200, arrows of 16 and the thumb from 83 to 116, offset 10 is a line up, 50 a
    // page up, 150 a page down and 190 a line down. The horizontal codes have the same values.
    if (at < g.arrow)
        code = SB_LINEUP;
    else if (at >= len - g.arrow)
        code = SB_LINEDOWN;
    else if (at < g.thumbPos)
        code = SB_PAGEUP;
    else if (at >= g.thumbPos + g.thumbLen)
        code = SB_PAGEDOWN;
    else {
        code = SB_THUMBTRACK;
        thumb = true;
    }
    // The distance from the thumb's start to the pointer, subtracted during the drag so that the
    // thumb does not jump to the pointer.
    int grab = at - g.thumbPos;
    SetCapture(h);
    // The first step happens on the press itself; repeats start after 200 ms and then come every
    // 50 ms.
    if (!thumb) Send(h, msg, code, 0);
    UINT_PTR timer = SetTimer(h, 0xFFF0, 200, nullptr);
    MSG m;
    int lastPos = s->pos;
    for (;;) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // The quit message was consumed here, so it is posted again for the loop that called
            // this one.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        // A procedure run for the previous message may have destroyed the window or taken the
        // capture, so the window and its state are looked up afresh.
        if (!(w = Find(h)) || GetCapture() != h) break;
        s = StateOf(w, bar);
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
        if (m.message == WM_MOUSEMOVE && thumb) {
            // Measured again for each move, because the application may change the range or page
            // while it handles the tracking messages.
            Geometry g2 = Measure(w, bar, *s, s->pos);
            int pos = PosFromThumb(*s, g2, along(m.pt) - grab);
            if (pos != lastPos || !s->tracking) {
                s->tracking = true;
                s->trackPos = pos;
                lastPos = pos;
                RedrawBar(h);
                // The message has room for 16 bits of the position: 70000 arrives as 4464. The
                // full value can be read through GetScrollInfo with SIF_TRACKPOS.
                Send(h, msg, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(pos)), 0);
            }
            continue;
        }
        if (m.message == WM_TIMER && m.hwnd == h && m.wParam == 0xFFF0) {
            if (!thumb) {
                // Setting a timer with the same id replaces it, which switches from the first
                // delay to the repeat rate.
                SetTimer(h, 0xFFF0, 50, nullptr);
                Send(h, msg, code, 0);
            }
            continue;
        }
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (Find(h)) KillTimer(h, timer ? 0xFFF0 : 0);
    if ((w = Find(h))) {
        s = StateOf(w, bar);
        if (thumb) {
            // A press released without a move has no trackPos and reports the current position.
            int pos = s->tracking ? s->trackPos : s->pos;
            s->tracking = false;
            Send(h, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
        }
        if (Find(h)) Send(h, msg, SB_ENDSCROLL, 0);
    }
    if (GetCapture() == h) ReleaseCapture();
    RedrawBar(h);
}

}  // namespace detail

using namespace detail;

// Applies range, page and position in that order, as each is limited by the one before, and
// returns the position after clamping. With range 0 to 99 and page 20, a request for 95 yields 80.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
    Wnd* w = Find(hwnd);
    if (!w || !si) return 0;
    ScrollState* s = StateOf(w, bar);
    if (!s) return 0;
    if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE) {
        long long range = static_cast<long long>(s->max) - s->min + 1;
        s->page = static_cast<UINT>(std::min<long long>(si->nPage, range));
    }
    if (si->fMask & SIF_POS) s->pos = si->nPos;
    // Done even when SIF_POS is not given, since a new range or page may leave the old position
    // out of bounds.
    s->pos = std::clamp(s->pos, s->min, MaxPos(*s));
    // The bar shows while there is something to scroll (or SIF_DISABLENOSCROLL keeps it).
    long long range = static_cast<long long>(s->max) - s->min + 1;
    bool scrollable = s->max > s->min && (!s->page || static_cast<long long>(s->page) < range);
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool want = scrollable || (si->fMask & SIF_DISABLENOSCROLL);
        if (want != ((w->style & bit) != 0)) {
            ShowScrollBar(hwnd, bar, want);
            // Showing or hiding the bar changes the frame and can run window procedures, which may
            // destroy the window.
            w = Find(hwnd);
            if (!w) return 0;
            s = StateOf(w, bar);
        }
    }
    if (redraw) RedrawBar(hwnd);
    return s->pos;
}

// Fills just the fields named in fMask and leaves the others as the caller had them. Outside a
// thumb drag the tracking position equals the position.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
    Wnd* w = Find(hwnd);
    if (!w || !si) return FALSE;
    ScrollState* s = StateOf(w, bar);
    if (!s) return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
    }
    if (si->fMask & SIF_PAGE) si->nPage = s->page;
    if (si->fMask & SIF_POS) si->nPos = s->pos;
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->tracking ? s->trackPos : s->pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Wnd* w = Find(hwnd);
    if (!w || !StateOf(w, bar)) return 0;
    int old = StateOf(w, bar)->pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Wnd* w = Find(hwnd);
    ScrollState* s = w ? StateOf(w, bar) : nullptr;
    return s ? s->pos : 0;
}

// Passes the range alone: the page is kept, the position is clamped to the new range, and the bar
// may appear or vanish.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Wnd* w = Find(hwnd);
    if (!w || !StateOf(w, bar)) return FALSE;
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    Wnd* w = Find(hwnd);
    ScrollState* s = w ? StateOf(w, bar) : nullptr;
    if (!s) return FALSE;
    if (minPos) *minPos = s->min;
    if (maxPos) *maxPos = s->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    DWORD bits = bar == SB_VERT   ? WS_VSCROLL
                 : bar == SB_HORZ ? WS_HSCROLL
                 : bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL)
                                  : 0;
    if (!bits) return FALSE;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style) return TRUE;
    // The style is stored before SetWindowPos, so that the frame change it asks for is worked out
    // with the new set of bars.
    w->style = style;
    NoteShapeChanged(w);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

// ESB_DISABLE_BOTH makes Measure report no thumb, so the bar is painted inactive and
// TrackScrollBar returns at once.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    if (bar == static_cast<UINT>(SB_VERT) || bar == static_cast<UINT>(SB_BOTH))
        w->vscroll.disabledArrows = arrows;
    if (bar == static_cast<UINT>(SB_HORZ) || bar == static_cast<UINT>(SB_BOTH))
        w->hscroll.disabledArrows = arrows;
    RedrawBar(hwnd);
    return TRUE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG object, SCROLLBARINFO* info) {
    Wnd* w = Find(hwnd);
    if (!w || !info) return FALSE;
    int bar = object == OBJID_VSCROLL ? SB_VERT : object == OBJID_HSCROLL ? SB_HORZ : -1;
    if (bar < 0) return FALSE;
    ScrollState& s = *StateOf(w, bar);
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    *info = SCROLLBARINFO{};
    // A bar the window does not have is still a successful query: the state says invisible and the
    // other fields keep their initial values.
    if (!(w->style & bit)) {
        info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
        return TRUE;
    }
    Geometry g = Measure(w, bar, s, s.tracking ? s.trackPos : s.pos);
    POINT o = WindowOriginOnScreen(w);
    // The bar rectangle is in screen coordinates, while the thumb's top and bottom stay offsets
    // from the start of the bar.
    info->rcScrollBar = RectOffset(g.bar, o.x, o.y);
    info->dxyLineButton = g.arrow;
    info->xyThumbTop = g.hasThumb ? g.thumbPos : 0;
    info->xyThumbBottom = g.hasThumb ? g.thumbPos + g.thumbLen : 0;
    if (!g.hasThumb) info->rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
    if (!IsVisibleChain(w)) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    return TRUE;
}

namespace {
// Callers look this one up at run time from "user32".
const optional::Provider kScrollBarInfo{"user32", "GetScrollBarInfo", optional::AsFarProc(&GetScrollBarInfo)};
}  // namespace

}  // namespace win
