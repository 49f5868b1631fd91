/*
 * Runs a scroll bar or size grip as a window procedure over per-window state. Mouse, timer and key
 * input is turned into scroll codes sent to the parent. The stored position changes through the
 * SBM_ messages, so the parent must answer a code by setting the new position, or the thumb goes
 * back to the old one after a drag. Painting, hit testing and dragging take their layout from the
 * same measuring function, which keeps what is drawn and what is clicked in step. Sending to the
 * parent can destroy the control, so state is looked up again before it is used after a send.
 */
#include "platform/controls/scrollbar.h"

#include <algorithm>

#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

constexpr UINT_PTR kScrollRepeatTimer = 1;

enum ScrollPart { kNoPart, kArrowDec, kPageDec, kThumb, kPageInc, kArrowInc };

// Positions run from min to MaxPos, both inclusive. A page of 0 means no proportional thumb.
struct ScrollBarState {
    int min = 0, max = 100, page = 0, pos = 0;
    // Position under the mouse during a thumb drag. It is kept apart from pos, which stays as the
    // parent last set it.
    int trackPos = 0;
    bool tracking = false;
    // The part held down by the mouse. kNoPart also marks a press as finished, which makes a
    // second end-of-press message harmless.
    ScrollPart pressed = kNoPart;
    int grab = 0;  // mouse offset into the thumb
    // Bit 1 is the up or left arrow, bit 2 the down or right arrow.
    UINT arrowsDisabled = 0;
};

stdctl::StateTable<ScrollBarState>& ScrollBarStates() {
    static stdctl::StateTable<ScrollBarState> t;
    return t;
}

bool IsVertScrollBar(HWND h) {
    return (stdctl::StyleOf(h) & SBS_VERT) != 0;
}
bool IsGrip(HWND h) {
    return (stdctl::StyleOf(h) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0;
}

// Distances in pixels along the bar's long axis, measured from its top or left end. The thumb
// fields stay 0 when hasThumb is false.
struct ScrollGeo {
    int length = 0, arrow = 0, thumbPos = 0, thumbLen = 0;
    bool hasThumb = false;
};

// The last position still shows a full page, so it lies page - 1 below max. With max 100 and page
// 10 it is 91; with page 0 or 1 it is 100. A page larger than the range gives a result below min,
// which callers must handle.
int MaxPos(const ScrollBarState& s) {
    return s.max - std::max(0, s.page - 1);
}

// Lays out the bar for a given position. A bar 16 wide and 200 high with range 0 to 100, page 10
// and position 45 has arrows of 16 and a shaft of 168. Its thumb is 168 * 10 / 101 = 16 long and
// starts at 16 + 152 * 45 / 91 = 91.
ScrollGeo Measure(HWND h, const ScrollBarState& s, int pos) {
    RECT rc;
    GetClientRect(h, &rc);
    ScrollGeo g;
    int thick = IsVertScrollBar(h) ? rc.right : rc.bottom;
    g.length = IsVertScrollBar(h) ? rc.bottom : rc.right;
    // On a short bar the arrows share the length: 20 long and 16 thick gives two arrows of 10 and
    // no shaft.
    g.arrow = std::min(thick, g.length / 2);
    int shaft = g.length - 2 * g.arrow;
    int range = s.max - s.min + 1;
    // No thumb when the shaft is too short, when there is nothing to scroll, or when the window is
    // disabled. Leaving here for page >= range also keeps MaxPos at or above min for the clamp
    // below.
    if (shaft < 8 || range <= 1 || (s.page > 0 && s.page >= range) || !IsWindowEnabled(h)) return g;
    // The product is taken in 64 bits because a large page times the shaft length can overflow an
    // int.
    g.thumbLen = s.page > 0 ? std::max(8, static_cast<int>(static_cast<long long>(shaft) * s.page / range))
                            : std::min(thick, shaft);
    g.thumbLen = std::min(g.thumbLen, shaft);
    int span = MaxPos(s) - s.min;
    int room = shaft - g.thumbLen;
    g.thumbPos = g.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(room) *
                                                        (std::clamp(pos, s.min, MaxPos(s)) - s.min) / span)
                                     : 0);
    g.hasThumb = true;
    return g;
}

// The ends are tested first, so the arrows work even when there is no thumb. Without a thumb the
// shaft counts as no part, and a click there does nothing.
ScrollPart ScrollPartAt(HWND h, const ScrollBarState& s, POINT p) {
    ScrollGeo g = Measure(h, s, s.pos);
    int a = IsVertScrollBar(h) ? p.y : p.x;
    if (a < 0 || a >= g.length) return kNoPart;
    if (a < g.arrow) return kArrowDec;
    if (a >= g.length - g.arrow) return kArrowInc;
    if (!g.hasThumb) return kNoPart;
    if (a < g.thumbPos) return kPageDec;
    if (a < g.thumbPos + g.thumbLen) return kThumb;
    return kPageInc;
}

// The position travels in the high word of wParam, so only its low 16 bits arrive. During a drag
// the parent can read the full value with SBM_GETSCROLLINFO and SIF_TRACKPOS.
void Send(HWND h, WORD code, int pos) {
    if (HWND p = GetParent(h))
        SendMessage(p, IsVertScrollBar(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                    reinterpret_cast<LPARAM>(h));
}

// Turns a held part into one scroll step. It serves both the first press and the timer repeats;
// the thumb has no step and falls to the default.
void Act(HWND h, ScrollPart part) {
    switch (part) {
        case kArrowDec:
            Send(h, SB_LINEUP, 0);
            break;
        case kArrowInc:
            Send(h, SB_LINEDOWN, 0);
            break;
        case kPageDec:
            Send(h, SB_PAGEUP, 0);
            break;
        case kPageInc:
            Send(h, SB_PAGEDOWN, 0);
            break;
        default:
            break;
    }
}

void PaintScrollBar(HWND h, HDC dc) {
    ScrollBarState& s = ScrollBarStates().Get(h);
    RECT rc;
    GetClientRect(h, &rc);
    if (IsGrip(h)) {
        FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
        if (stdctl::StyleOf(h) & SBS_SIZEGRIP) DrawFrameControl(dc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        return;
    }
    // During a drag the thumb is drawn at the mouse position, even if the parent has not moved
    // pos.
    ScrollGeo g = Measure(h, s, s.tracking ? s.trackPos : s.pos);
    bool disabled = !IsWindowEnabled(h) || !g.hasThumb;
    // Maps a stretch along the long axis to a rectangle across the full thickness, so the drawing
    // below serves both directions.
    auto span = [&](int from, int to) {
        return IsVertScrollBar(h) ? RECT{0, from, rc.right, to} : RECT{from, 0, to, rc.bottom};
    };
    HBRUSH shaftBrush = stdctl::ControlBrush(h, dc, WM_CTLCOLORSCROLLBAR);
    RECT shaft = span(g.arrow, g.length - g.arrow);
    FillRect(dc, &shaft, shaftBrush ? shaftBrush : GetSysColorBrush(COLOR_SCROLLBAR));
    if (s.pressed == kPageDec && g.hasThumb) {
        RECT r = span(g.arrow, g.thumbPos);
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
    } else if (s.pressed == kPageInc && g.hasThumb) {
        RECT r = span(g.thumbPos + g.thumbLen, g.length - g.arrow);
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    RECT a1 = span(0, g.arrow), a2 = span(g.length - g.arrow, g.length);
    UINT dis1 = disabled || (s.arrowsDisabled & 1) ? DFCS_INACTIVE : 0;
    UINT dis2 = disabled || (s.arrowsDisabled & 2) ? DFCS_INACTIVE : 0;
    DrawFrameControl(dc, &a1, DFC_SCROLL,
                     (IsVertScrollBar(h) ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | dis1 |
                         (s.pressed == kArrowDec ? DFCS_PUSHED | DFCS_FLAT : 0));
    DrawFrameControl(dc, &a2, DFC_SCROLL,
                     (IsVertScrollBar(h) ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | dis2 |
                         (s.pressed == kArrowInc ? DFCS_PUSHED | DFCS_FLAT : 0));
    if (g.hasThumb) {
        RECT t = span(g.thumbPos, g.thumbPos + g.thumbLen);
        DrawFrameControl(dc, &t, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
}

// Applies the fields named in the mask and returns the resulting position. Range goes first,
// because the page limit and the position clamp depend on it.
int SetInfo(HWND h, ScrollBarState& s, const SCROLLINFO* si, bool redraw) {
    if (!si) return s.pos;
    if (si->fMask & SIF_RANGE) {
        s.min = si->nMin;
        s.max = std::max(si->nMin, si->nMax);
    }
    // A page can't exceed the number of positions: with range 0 to 100, a page of 500 becomes 101
    // and the only position left is 0.
    if (si->fMask & SIF_PAGE)
        s.page = static_cast<int>(std::min<UINT>(si->nPage, static_cast<UINT>(s.max - s.min + 1)));
    if (si->fMask & SIF_POS) s.pos = si->nPos;
    // Runs even without SIF_POS, since a new range or page can leave the old position outside. A
    // range shrunk to 0 to 10 under an old page of 50 makes MaxPos -39; raising the upper bound to
    // min keeps the clamp's bounds in order.
    s.pos = std::clamp(s.pos, s.min, std::max(s.min, MaxPos(s)));
    if (redraw) InvalidateRect(h, nullptr, TRUE);
    return s.pos;
}

LRESULT BarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        ScrollBarStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    // State exists from WM_NCCREATE to WM_NCDESTROY. Messages outside that span get default
    // handling.
    ScrollBarState* sp = ScrollBarStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    ScrollBarState& s = *sp;
    switch (msg) {
        case WM_NCDESTROY:
            // The reference s is dead after this, so the code only breaks out to the default
            // handler.
            ScrollBarStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintScrollBar, r);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_NCHITTEST:
            // A size grip is the bottom-right sizing corner of its top-level window.
            if ((stdctl::StyleOf(h) & SBS_SIZEGRIP) && IsWindowEnabled(h)) return HTBOTTOMRIGHT;
            break;
        case WM_SETCURSOR:
            if (IsGrip(h)) {
                SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick clicks arrives as a double click. Treating it as
        // a press keeps fast clicking from losing steps.
        case WM_LBUTTONDBLCLK: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (IsGrip(h)) {
                // The grip resizes the top-level window from its bottom-right corner.
                HWND top = GetAncestor(h, GA_ROOT);
                // The size command takes screen coordinates, while the button message carries
                // client ones.
                POINT sp2 = p;
                ClientToScreen(h, &sp2);
                if (top && top != h)
                    SendMessage(top, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT,
                                MAKELPARAM(static_cast<WORD>(sp2.x), static_cast<WORD>(sp2.y)));
                return 0;
            }
            ScrollPart part = ScrollPartAt(h, s, p);
            if (part == kNoPart) return 0;
            if ((part == kArrowDec && (s.arrowsDisabled & 1)) ||
                (part == kArrowInc && (s.arrowsDisabled & 2)))
                return 0;
            s.pressed = part;
            SetCapture(h);
            if (part == kThumb) {
                ScrollGeo g = Measure(h, s, s.pos);
                // Remembering where in the thumb the mouse went down keeps the thumb from jumping
                // when the drag starts.
                s.grab = (IsVertScrollBar(h) ? p.y : p.x) - g.thumbPos;
                s.tracking = true;
                s.trackPos = s.pos;
            } else {
                Act(h, part);
                // The first step comes at once and repeats start after 400 ms. The parent may have
                // destroyed the control while handling that step, hence the lookup.
                if (ScrollBarStates().Find(h)) SetTimer(h, kScrollRepeatTimer, 400, nullptr);
            }
            if (ScrollBarStates().Find(h)) InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case WM_TIMER:
            if (wp == kScrollRepeatTimer && s.pressed != kNoPart && s.pressed != kThumb) {
                // Setting the same timer again shortens the delay from 400 to 80 ms. It comes
                // before Act, after which the window may be gone.
                SetTimer(h, kScrollRepeatTimer, 80, nullptr);
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(h, &p);
                // Steps pause while the pointer is off the pressed part and resume when it
                // returns. Paging also stops once the thumb arrives under the pointer, as the part
                // there is then kThumb.
                if (ScrollPartAt(h, s, p) == s.pressed) Act(h, s.pressed);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (s.tracking && s.pressed == kThumb) {
                ScrollGeo g = Measure(h, s, s.pos);
                int a = (IsVertScrollBar(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp)) - s.grab;
                int room = g.length - 2 * g.arrow - g.thumbLen;
                int span = MaxPos(s) - s.min;
                // Reverses the thumb formula in Measure, and adding room / 2 rounds to the nearest
                // position. With room 152 and span 91, an offset of 75 gives (6825 + 76) / 152 =
                // 45, the position that had put the thumb there.
                int pos = room > 0
                              ? s.min + static_cast<int>(
                                            (static_cast<long long>(std::clamp(a - g.arrow, 0, room)) * span +
                                             room / 2) /
                                            room)
                              : s.min;
                if (pos != s.trackPos) {
                    // Stored before the send, so a parent that asks for the track position while
                    // handling the message gets the new one.
                    s.trackPos = pos;
                    InvalidateRect(h, nullptr, TRUE);
                    Send(h, SB_THUMBTRACK, pos);
                }
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            if (s.pressed == kNoPart) return 0;
            ScrollPart was = s.pressed;
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case;
            // the nested call then returns at the check above. Losing the capture some other way
            // ends the press with the same closing messages.
            s.pressed = kNoPart;
            KillTimer(h, kScrollRepeatTimer);
            if (msg == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
            if (!ScrollBarStates().Find(h)) return 0;
            if (was == kThumb && s.tracking) {
                s.tracking = false;
                Send(h, SB_THUMBPOSITION, s.trackPos);
            }
            if (!ScrollBarStates().Find(h)) return 0;
            Send(h, SB_ENDSCROLL, 0);
            if (ScrollBarStates().Find(h)) InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case WM_KEYDOWN: {
            // Stands for a key that does not scroll.
            WORD code = 0xFFFF;
            switch (wp) {
                case VK_UP:
                case VK_LEFT:
                    code = SB_LINEUP;
                    break;
                case VK_DOWN:
                case VK_RIGHT:
                    code = SB_LINEDOWN;
                    break;
                case VK_PRIOR:
                    code = SB_PAGEUP;
                    break;
                case VK_NEXT:
                    code = SB_PAGEDOWN;
                    break;
                case VK_HOME:
                    code = SB_TOP;
                    break;
                case VK_END:
                    code = SB_BOTTOM;
                    break;
                default:
                    break;
            }
            if (code != 0xFFFF && !IsGrip(h)) {
                Send(h, code, 0);
                if (ScrollBarStates().Find(h)) Send(h, SB_ENDSCROLL, 0);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            // Asks the dialog manager to leave the arrow keys to the bar instead of moving the
            // focus with them.
            return IsGrip(h) ? 0 : DLGC_WANTARROWS;
        case SBM_SETPOS: {
            int old = s.pos;
            // The cast through INT_PTR keeps negative positions negative. The reply is the
            // position before the change.
            s.pos = std::clamp(static_cast<int>(static_cast<INT_PTR>(wp)), s.min, std::max(s.min, MaxPos(s)));
            if (lp) InvalidateRect(h, nullptr, TRUE);
            return old;
        }
        case SBM_GETPOS:
            return s.pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            SCROLLINFO si;
            // With only SIF_RANGE in the mask, SetInfo does not read the page and position fields,
            // which are not filled in here.
            si.fMask = SIF_RANGE;
            si.nMin = static_cast<int>(static_cast<INT_PTR>(wp));
            si.nMax = static_cast<int>(lp);
            int old = s.pos;
            SetInfo(h, s, &si, msg == SBM_SETRANGEREDRAW);
            return old;
        }
        case SBM_GETRANGE:
            if (wp) *reinterpret_cast<int*>(wp) = s.min;
            if (lp) *reinterpret_cast<int*>(lp) = s.max;
            return 0;
        case SBM_ENABLE_ARROWS:
            // 0 enables both arrows and 3 disables both. The bits affect clicks on the arrows and
            // their look; the arrow keys still scroll.
            s.arrowsDisabled = static_cast<UINT>(wp) & 3;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        case SBM_SETSCROLLINFO:
            return SetInfo(h, s, reinterpret_cast<const SCROLLINFO*>(lp), wp != 0);
        case SBM_GETSCROLLINFO: {
            auto* si = reinterpret_cast<SCROLLINFO*>(lp);
            if (!si) return FALSE;
            if (si->fMask & SIF_RANGE) {
                si->nMin = s.min;
                si->nMax = s.max;
            }
            if (si->fMask & SIF_PAGE) si->nPage = static_cast<UINT>(s.page);
            if (si->fMask & SIF_POS) si->nPos = s.pos;
            if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.tracking ? s.trackPos : s.pos;
            return TRUE;
        }
        case SBM_GETSCROLLBARINFO: {
            auto* info = reinterpret_cast<SCROLLBARINFO*>(lp);
            if (!info) return FALSE;
            GetWindowRect(h, &info->rcScrollBar);
            // Thumb offsets are measured along the bar from its own start, unlike the rectangle
            // above, which is in screen coordinates. They follow pos, not a drag in progress.
            ScrollGeo g = Measure(h, s, s.pos);
            info->dxyLineButton = g.arrow;
            info->xyThumbTop = g.hasThumb ? g.thumbPos : 0;
            info->xyThumbBottom = g.hasThumb ? g.thumbPos + g.thumbLen : 0;
            info->rgstate[0] = IsWindowEnabled(h) ? 0 : STATE_SYSTEM_UNAVAILABLE;
            return TRUE;
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// The redraw styles repaint the whole bar on a resize, since the arrows, shaft and thumb all
// depend on its size.
void RegisterScrollBarClass() {
    stdctl::RegisterSystemClass(kScrollBarClass, &BarProc,
                                CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS);
}

}  // namespace win
