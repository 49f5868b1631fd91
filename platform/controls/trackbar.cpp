/*
 * Implements a slider window class: TrackProc keeps one TrackState per window, from WM_NCCREATE to
 * WM_NCDESTROY, and answers the TBM_ messages from it. Geometry turns the client size and styles
 * into a layout along (u) and across (v) the bar, which painting, hit testing and dragging share
 * so that they agree. Keys and channel presses go through Move, thumb drags through OnMouseMove;
 * both change the position first and then report it to the parent as WM_HSCROLL or WM_VSCROLL. The
 * parent may destroy the window during such a call, so code that goes on afterwards looks the
 * state up again.
 */
#include "platform/controls/trackbar.h"

#include <algorithm>
#include <set>

#include "platform/controls/comctl_paint.h"

namespace win {
namespace {

constexpr UINT_PTR kPageTimer = 1;
constexpr int kTickLen = 4;
constexpr int kTickGap = 2;
constexpr int kChannelThick = 6;

// State of one track bar. pos stays within min and max: SetPos, SetRange and TBM_SETPOS each clamp
// it, so new code that writes these fields must do so too.
struct TrackState {
    int min = 0, max = 100, pos = 0;
    int line = 1, page = 20;
    int selStart = -1, selEnd = -1;
    int freq = 1;
    std::set<int> tics;  // explicit tics (TBS_AUTOTICKS adds the frequency's)
    int thumbLength = 21;
    HWND buddies[2] = {nullptr, nullptr};
    bool dragging = false;
    int dragOffset = 0;
    int paging = 0;  // -1/+1 while the mouse is held on the channel
    bool hasFocus = false;
};

stdctl::StateTable<TrackState>& TrackBarStates() {
    static stdctl::StateTable<TrackState> t;
    return t;
}

bool IsVertTrackBar(HWND h) {
    return (stdctl::StyleOf(h) & TBS_VERT) != 0;
}

// Ticks before the channel (top/left) and after it (bottom/right).
bool TicksBefore(DWORD st) {
    return !(st & TBS_NOTICKS) && (st & (TBS_TOP | TBS_BOTH));
}
// TBS_BOTTOM and TBS_RIGHT are 0 in the Windows API, so ticks on that side are the default,
// recognised by TBS_TOP being absent.
bool TicksAfter(DWORD st) {
    return !(st & TBS_NOTICKS) && (!(st & TBS_TOP) || (st & TBS_BOTH));
}

// Geometry in "bar" coordinates: u along the bar, v across it. Converted for vertical bars.
struct TrackGeo {
    int length = 0;  // client extent along
    int thumbAlong = 11;
    int thumbAcross = 21;
    int thumbV = 0;  // top of the thumb across the bar
    int chanStart = 0, chanEnd = 0;
    int chanV = 0;  // top of the channel across the bar
};

// Computed afresh on each call, so a resize or style change leaves no stale layout behind. A
// horizontal 200 x 40 bar with default state and no style bits: tickSpace is 7, room is 40 - 7 - 4
// = 29, the thumb is 21 across and 11 along, thumbV is 2, the channel runs from 7 to 193, and
// chanV is 2 + 15 / 2 = 9.
TrackGeo Geometry(HWND h, const TrackState& s) {
    DWORD st = stdctl::StyleOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    bool vert = IsVertTrackBar(h);
    int along = vert ? rc.bottom : rc.right;
    int across = vert ? rc.right : rc.bottom;
    TrackGeo g;
    g.length = along;
    int tickSpace = kTickLen + kTickGap + 1;
    int room = across - (TicksBefore(st) ? tickSpace : 0) - (TicksAfter(st) ? tickSpace : 0) - 4;
    g.thumbAcross = (st & TBS_FIXEDLENGTH) ? s.thumbLength : std::clamp(room, 8, s.thumbLength);
    g.thumbAlong = std::max(5, g.thumbAcross / 2 + 1);
    g.thumbV = 2 + (TicksBefore(st) ? tickSpace : 0);
    g.chanStart = g.thumbAlong / 2 + 2;
    g.chanEnd = std::max(g.chanStart, along - g.thumbAlong / 2 - 2);
    g.chanV = g.thumbV + (g.thumbAcross - kChannelThick) / 2;
    return g;
}

// UOf divides by this, so an empty range (min equal to max) counts as 1.
int Range(const TrackState& s) {
    return std::max(1, s.max - s.min);
}

// Position along the bar (centre of the thumb) of a value.
int UOf(HWND h, const TrackState& s, const TrackGeo& g, int v) {
    int span = g.chanEnd - g.chanStart - g.thumbAlong;
    if (span < 0) span = 0;
    long long off = static_cast<long long>(std::clamp(v, s.min, s.max) - s.min) * span / Range(s);
    if (stdctl::StyleOf(h) & TBS_REVERSED) off = span - off;
    return g.chanStart + g.thumbAlong / 2 + static_cast<int>(off);
}

// Inverse of UOf. Adding span / 2 rounds to the nearest value: u = 99 gives off = 87 and (8700 +
// 87) / 175 = 50, where plain division would give 49 and a thumb that was just grabbed would slip
// back. span is at least 1 here because it's the divisor.
int ValueOf(HWND h, const TrackState& s, const TrackGeo& g, int u) {
    int span = std::max(1, g.chanEnd - g.chanStart - g.thumbAlong);
    int off = std::clamp(u - g.chanStart - g.thumbAlong / 2, 0, span);
    if (stdctl::StyleOf(h) & TBS_REVERSED) off = span - off;
    return s.min + static_cast<int>((static_cast<long long>(off) * Range(s) + span / 2) / span);
}

RECT ToClient(HWND h, int u0, int v0, int u1, int v1) {
    return IsVertTrackBar(h) ? RECT{v0, u0, v1, u1} : RECT{u0, v0, u1, v1};
}

RECT ThumbRect(HWND h, const TrackState& s) {
    TrackGeo g = Geometry(h, s);
    int u = UOf(h, s, g, s.pos);
    return ToClient(h, u - g.thumbAlong / 2, g.thumbV, u - g.thumbAlong / 2 + g.thumbAlong,
                    g.thumbV + g.thumbAcross);
}

RECT ChannelRect(HWND h, const TrackState& s) {
    TrackGeo g = Geometry(h, s);
    return ToClient(h, g.chanStart, g.chanV, g.chanEnd, g.chanV + kChannelThick);
}

// Every tic value between the ends (the ends themselves always have a tic).
std::vector<int> InnerTics(HWND h, const TrackState& s) {
    // The set sorts the values and merges an explicit tic with an automatic one at the same value,
    // so the index in TBM_GETTIC and TBM_GETTICPOS runs in rising order.
    std::set<int> all = s.tics;
    if ((stdctl::StyleOf(h) & TBS_AUTOTICKS) && s.freq > 0)
        for (long long v = static_cast<long long>(s.min) + s.freq; v < s.max; v += s.freq)
            all.insert(static_cast<int>(v));
    std::vector<int> r;
    // TBM_SETTIC accepts the ends too, so they're filtered here; DrawTics and TBM_GETNUMTICS add
    // the two ends themselves.
    for (int v : all)
        if (v > s.min && v < s.max) r.push_back(v);
    return r;
}

// The scroll messages carry the position in 16 bits, so 70000 arrives as 4464; a parent that uses
// a wide range has to ask with TBM_GETPOS. SendMessage waits for the parent, which may destroy
// this window before the call returns.
void TrackNotify(HWND h, WORD code, int pos) {
    if (HWND p = GetParent(h))
        SendMessage(p, IsVertTrackBar(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                    reinterpret_cast<LPARAM>(h));
}

void SetPos(HWND h, TrackState& s, int v) {
    v = std::clamp(v, s.min, s.max);
    if (v == s.pos) return;
    s.pos = v;
    InvalidateRect(h, nullptr, TRUE);
}

// Notifies even when clamping leaves the position where it was, for example TB_LINEUP at min. The
// parent gets the clamped position, not the requested one.
void Move(HWND h, TrackState& s, WORD code) {
    int v = s.pos;
    switch (code) {
        case TB_LINEUP:
            v -= s.line;
            break;
        case TB_LINEDOWN:
            v += s.line;
            break;
        case TB_PAGEUP:
            v -= s.page;
            break;
        case TB_PAGEDOWN:
            v += s.page;
            break;
        case TB_TOP:
            v = s.min;
            break;
        case TB_BOTTOM:
            v = s.max;
            break;
        default:
            break;
    }
    SetPos(h, s, v);
    TrackNotify(h, code, s.pos);
}

LRESULT CustomDraw(HWND h, NMCUSTOMDRAW& cd, DWORD stage, DWORD_PTR item, const RECT& r) {
    cd.dwDrawStage = stage;
    cd.dwItemSpec = item;
    cd.rc = r;
    return stdctl::NotifyParent(h, &cd.hdr, NM_CUSTOMDRAW);
}

void DrawTics(HWND h, const TrackState& s, HDC dc, const TrackGeo& g) {
    DWORD st = stdctl::StyleOf(h);
    if (st & TBS_NOTICKS) return;
    std::vector<int> us{UOf(h, s, g, s.min), UOf(h, s, g, s.max)};
    for (int v : InnerTics(h, s)) us.push_back(UOf(h, s, g, v));
    HBRUSH b = GetSysColorBrush(COLOR_BTNTEXT);
    for (int u : us) {
        if (TicksBefore(st)) {
            RECT r = ToClient(h, u, g.thumbV - kTickGap - kTickLen, u + 1, g.thumbV - kTickGap);
            FillRect(dc, &r, b);
        }
        if (TicksAfter(st)) {
            int v0 = g.thumbV + g.thumbAcross + kTickGap;
            RECT r = ToClient(h, u, v0, u + 1, v0 + kTickLen);
            FillRect(dc, &r, b);
        }
    }
}

// Paints tics, channel and thumb in that order, so the thumb covers the channel. Each part is
// offered to the parent first if it asked for CDRF_NOTIFYITEMDRAW at the pre-paint stage, and
// CDRF_SKIPDEFAULT suppresses the default drawing.
void PaintTrackBar(HWND h, HDC dc) {
    TrackState& s = TrackBarStates().Get(h);
    DWORD st = stdctl::StyleOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    stdctl::FillSolid(dc, rc, GetSysColor(COLOR_3DFACE));
    TrackGeo g = Geometry(h, s);
    NMCUSTOMDRAW cd;
    cd.hdc = dc;
    cd.uItemState = (s.hasFocus ? CDIS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : CDIS_DISABLED);
    LRESULT pre = CustomDraw(h, cd, CDDS_PREPAINT, 0, rc);
    // The parent may have destroyed the window inside the notification; s would then refer to
    // dropped state, so the lookup must come before anything else touches it.
    if (!TrackBarStates().Find(h) || (pre & CDRF_SKIPDEFAULT)) return;
    auto item = [&](DWORD_PTR which, const RECT& r, auto&& draw) {
        LRESULT a = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW) a = CustomDraw(h, cd, CDDS_ITEMPREPAINT, which, r);
        if (!TrackBarStates().Find(h)) return false;
        if (!(a & CDRF_SKIPDEFAULT)) draw();
        if ((pre & CDRF_NOTIFYITEMDRAW) && (a & CDRF_NOTIFYPOSTPAINT))
            CustomDraw(h, cd, CDDS_ITEMPOSTPAINT, which, r);
        return TrackBarStates().Find(h) != nullptr;
    };
    if (!item(TBCD_TICS, rc, [&] { DrawTics(h, s, dc, g); })) return;
    RECT chan = ChannelRect(h, s);
    if (!item(TBCD_CHANNEL, chan, [&] {
            RECT c = chan;
            DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            stdctl::FillSolid(dc, c, GetSysColor(COLOR_WINDOW));
            if ((st & TBS_ENABLESELRANGE) && s.selStart >= 0 && s.selEnd > s.selStart) {
                // With TBS_REVERSED the start of the selection lies at the larger u, so the ends
                // are put in order for the rectangle.
                int u0 = UOf(h, s, g, s.selStart), u1 = UOf(h, s, g, s.selEnd);
                RECT sel = ToClient(h, std::min(u0, u1), g.chanV + 1, std::max(u0, u1) + 1,
                                    g.chanV + kChannelThick - 1);
                stdctl::FillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
            }
        }))
        return;
    RECT thumb = ThumbRect(h, s);
    if (!(st & TBS_NOTHUMB)) {
        if (!item(TBCD_THUMB, thumb, [&] {
                RECT t = thumb;
                stdctl::FillSolid(dc, t, GetSysColor(s.dragging ? COLOR_3DHILIGHT : COLOR_3DFACE));
                DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
            }))
            return;
    }
    if (s.hasFocus) {
        RECT f = rc;
        DrawFocusRect(dc, &f);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(h, cd, CDDS_POSTPAINT, 0, rc);
}

void OnButtonDown(HWND h, TrackState& s, POINT p) {
    if (GetFocus() != h) SetFocus(h);
    if (!TrackBarStates().Find(h)) return;
    RECT thumb = ThumbRect(h, s);
    SetCapture(h);
    bool vert = IsVertTrackBar(h);
    if (PtInRect(&thumb, p) && !(stdctl::StyleOf(h) & TBS_NOTHUMB)) {
        s.dragging = true;
        int centre = vert ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
        // Remembers where on the thumb it was grabbed. With the centre at 99 and a press at 102
        // the offset is 3, and OnMouseMove subtracts it, so the thumb doesn't jump to the mouse.
        s.dragOffset = (vert ? p.y : p.x) - centre;
        InvalidateRect(h, nullptr, TRUE);
        return;
    }
    int u = vert ? p.y : p.x;
    int tu = vert ? thumb.top : thumb.left;
    bool before = u < tu;
    if (stdctl::StyleOf(h) & TBS_REVERSED) before = !before;
    s.paging = before ? -1 : 1;
    Move(h, s, before ? TB_PAGEUP : TB_PAGEDOWN);
    if (TrackBarStates().Find(h)) SetTimer(h, kPageTimer, 300, nullptr);
}

void OnMouseMove(HWND h, TrackState& s, POINT p) {
    if (!s.dragging) return;
    TrackGeo g = Geometry(h, s);
    int v = ValueOf(h, s, g, (IsVertTrackBar(h) ? p.y : p.x) - s.dragOffset);
    if (v == s.pos) return;
    SetPos(h, s, v);
    TrackNotify(h, TB_THUMBTRACK, s.pos);
}

// Both flags are copied and cleared before ReleaseCapture, because it sends WM_CAPTURECHANGED at
// once, which would otherwise enter this function again and report the end twice. A finished drag
// sends TB_THUMBPOSITION and then TB_ENDTRACK; paging sends just TB_ENDTRACK, and without either
// nothing is sent.
void EndTracking(HWND h, TrackState& s) {
    KillTimer(h, kPageTimer);
    bool dragged = s.dragging;
    bool paged = s.paging != 0;
    s.dragging = false;
    s.paging = 0;
    if (GetCapture() == h) ReleaseCapture();
    if (!dragged && !paged) return;
    InvalidateRect(h, nullptr, TRUE);
    if (dragged) TrackNotify(h, TB_THUMBPOSITION, s.pos);
    if (TrackBarStates().Find(h)) TrackNotify(h, TB_ENDTRACK, s.pos);
}

bool OnKey(HWND h, TrackState& s, WPARAM vk) {
    bool vert = IsVertTrackBar(h);
    // TBS_DOWNISLEFT matters on a horizontal bar only: VK_DOWN then acts like VK_LEFT and VK_UP
    // like VK_RIGHT.
    bool down = (stdctl::StyleOf(h) & TBS_DOWNISLEFT) != 0;
    WORD code;
    switch (vk) {
        case VK_LEFT:
            code = TB_LINEUP;
            break;
        case VK_UP:
            code = vert || !down ? TB_LINEUP : TB_LINEDOWN;
            break;
        case VK_RIGHT:
            code = TB_LINEDOWN;
            break;
        case VK_DOWN:
            code = vert || !down ? TB_LINEDOWN : TB_LINEUP;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            break;
        case VK_HOME:
            code = TB_TOP;
            break;
        case VK_END:
            code = TB_BOTTOM;
            break;
        default:
            return false;
    }
    // On a reversed bar larger values lie towards the left or top, so the line codes are swapped
    // to keep an arrow moving the thumb in its own direction.
    if (stdctl::StyleOf(h) & TBS_REVERSED) {
        if (code == TB_LINEUP)
            code = TB_LINEDOWN;
        else if (code == TB_LINEDOWN)
            code = TB_LINEUP;
    }
    Move(h, s, code);
    return true;
}

// A max below min is raised to min, because std::clamp requires ordered bounds. Raising min above
// the old max moves max too: range 0 to 100 with a new min of 150 becomes 150 to 150, and pos
// becomes 150.
void SetRange(HWND h, TrackState& s, int lo, int hi, bool redraw) {
    s.min = lo;
    s.max = std::max(lo, hi);
    s.pos = std::clamp(s.pos, s.min, s.max);
    if (redraw) InvalidateRect(h, nullptr, TRUE);
}

LRESULT TrackProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The state is made here, ahead of the messages that need it; one that arrives without state,
    // such as a message sent before WM_NCCREATE, goes to DefWindowProc.
    if (msg == WM_NCCREATE) {
        TrackBarStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    TrackState* sp = TrackBarStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    TrackState& s = *sp;
    switch (msg) {
        case WM_NCDESTROY:
            TrackBarStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintTrackBar, r);
            return r;
        }
        case WM_SIZE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            s.hasFocus = msg == WM_SETFOCUS;
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            // Without this the dialog manager would take the arrow keys to move the focus between
            // controls.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if (OnKey(h, s, wp)) return 0;
            break;
        case WM_KEYUP:
            if (wp == VK_LEFT || wp == VK_RIGHT || wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR ||
                wp == VK_NEXT || wp == VK_HOME || wp == VK_END) {
                TrackNotify(h, TB_ENDTRACK, s.pos);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        // The class has CS_DBLCLKS, so the second of two quick presses arrives as this message;
        // treating it as a press makes quick clicks page each time.
        case WM_LBUTTONDBLCLK:
            OnButtonDown(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        case WM_LBUTTONUP:
            EndTracking(h, s);
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lp) != h && (s.dragging || s.paging)) EndTracking(h, s);
            return 0;
        case WM_TIMER:
            if (wp == kPageTimer && s.paging) {
                SetTimer(h, kPageTimer, 100, nullptr);
                POINT p;
                // A mouse held still sends no move messages, so its place is polled on each tick.
                GetCursorPos(&p);
                ScreenToClient(h, &p);
                RECT thumb = ThumbRect(h, s);
                int u = IsVertTrackBar(h) ? p.y : p.x;
                bool before = u < (IsVertTrackBar(h) ? thumb.top : thumb.left);
                bool after = u >= (IsVertTrackBar(h) ? thumb.bottom : thumb.right);
                if (stdctl::StyleOf(h) & TBS_REVERSED) std::swap(before, after);
                // Paging stops once the thumb reaches the mouse.
                if ((s.paging < 0 && before) || (s.paging > 0 && after))
                    Move(h, s, s.paging < 0 ? TB_PAGEUP : TB_PAGEDOWN);
            }
            return 0;
        case TBM_GETPOS:
            return s.pos;
        case TBM_GETRANGEMIN:
            return s.min;
        case TBM_GETRANGEMAX:
            return s.max;
        case TBM_GETTIC: {
            std::vector<int> t = InnerTics(h, s);
            int i = static_cast<int>(wp);
            return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i)] : -1;
        }
        case TBM_SETTIC: {
            int v = static_cast<int>(lp);
            if (v < s.min || v > s.max) return FALSE;
            s.tics.insert(v);
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        case TBM_SETPOS:
            // Doesn't notify the parent, so a parent can set the position from its own scroll
            // handler without a loop.
            s.pos = std::clamp(static_cast<int>(lp), s.min, s.max);
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETRANGE:
            // Both ends are signed 16-bit halves of lParam, so this form covers -32768 to 32767;
            // TBM_SETRANGEMIN and TBM_SETRANGEMAX take wider values.
            SetRange(h, s, static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp))),
                     static_cast<SHORT>(HIWORD(static_cast<DWORD>(lp))), wp != 0);
            return 0;
        case TBM_SETRANGEMIN:
            SetRange(h, s, static_cast<int>(lp), s.max, wp != 0);
            return 0;
        case TBM_SETRANGEMAX:
            SetRange(h, s, s.min, static_cast<int>(lp), wp != 0);
            return 0;
        case TBM_CLEARTICS:
            s.tics.clear();
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETSEL:
            s.selStart = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp)));
            s.selEnd = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lp)));
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETSELSTART:
            s.selStart = static_cast<int>(lp);
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETSELEND:
            s.selEnd = static_cast<int>(lp);
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_GETSELSTART:
            return s.selStart;
        case TBM_GETSELEND:
            return s.selEnd;
        case TBM_CLEARSEL:
            s.selStart = s.selEnd = -1;
            if (wp) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_GETPTICS:
            return 0;
        case TBM_GETNUMTICS: {
            if (stdctl::StyleOf(h) & TBS_NOTICKS) return 0;
            // The two ends count as well: 0 to 100 with TBS_AUTOTICKS and a frequency of 25 gives
            // 3 inner tics and a result of 5.
            return static_cast<LRESULT>(InnerTics(h, s).size() + 2);
        }
        case TBM_GETTICPOS: {
            std::vector<int> t = InnerTics(h, s);
            int i = static_cast<int>(wp);
            if (i < 0 || i >= static_cast<int>(t.size())) return -1;
            return UOf(h, s, Geometry(h, s), t[static_cast<std::size_t>(i)]);
        }
        case TBM_SETTICFREQ:
            s.freq = std::max(1, static_cast<int>(wp));
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_SETPAGESIZE: {
            int old = s.page;
            s.page = static_cast<int>(lp);
            return old;
        }
        case TBM_GETPAGESIZE:
            return s.page;
        case TBM_SETLINESIZE: {
            int old = s.line;
            s.line = static_cast<int>(lp);
            return old;
        }
        case TBM_GETLINESIZE:
            return s.line;
        case TBM_GETTHUMBRECT:
            if (lp) *reinterpret_cast<RECT*>(lp) = ThumbRect(h, s);
            return 0;
        case TBM_GETCHANNELRECT:
            if (lp) {
                // A vertical bar reports its channel transposed, as if it were horizontal.
                RECT r = ChannelRect(h, s);
                if (IsVertTrackBar(h)) r = RECT{r.top, r.left, r.bottom, r.right};
                *reinterpret_cast<RECT*>(lp) = r;
            }
            return 0;
        case TBM_SETTHUMBLENGTH:
            s.thumbLength = std::max(4, static_cast<int>(wp));
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case TBM_GETTHUMBLENGTH:
            // Reports the length as laid out, which may differ from the one set when the bar is
            // too narrow for it.
            return Geometry(h, s).thumbAcross;
        case TBM_SETBUDDY: {
            HWND old = s.buddies[wp ? 0 : 1];
            s.buddies[wp ? 0 : 1] = reinterpret_cast<HWND>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        case TBM_GETBUDDY:
            return reinterpret_cast<LRESULT>(s.buddies[wp ? 0 : 1]);
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterTrackBarClass() {
    stdctl::RegisterSystemClass(TRACKBAR_CLASS, &TrackProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

}  // namespace win
