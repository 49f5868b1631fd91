/*
 * Steps an integer within a range from two arrow buttons and can mirror it in the text of a buddy
 * window. Each window has one UpDownState, made at WM_NCCREATE and dropped at WM_NCDESTROY;
 * messages outside that span go to DefWindowProc. Mouse presses, timer ticks and arrow keys all
 * end in StepValue, which reads the buddy's text, asks the parent, then stores, writes and reports
 * the new position. Bind subclasses the buddy so that its arrow keys can step too, and Unbind
 * undoes this. Notifications and focus changes can run code that destroys the control, so the
 * state is looked up again after them.
 */
#include "platform/controls/updown.h"

#include <algorithm>
#include <cstdlib>

#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

constexpr UINT_PTR kUpDownRepeatTimer = 1;
// The longer first wait lets a short click give a single step before the 100 ms repeat sets in.
constexpr UINT kFirstDelayMs = 400;
constexpr UINT kRepeatMs = 100;

struct UpDownState {
    int min = 0, max = 100, pos = 0;
    HWND buddy = nullptr;
    // The procedure the buddy had before Bind; BuddySub hands it the messages it does not handle
    // itself.
    WNDPROC buddyOld;
    WNDPROC buddySub;
    // Seconds held and step size, ascending by seconds because CurrentIncrement takes the last
    // entry reached. With these defaults a press held for 3 seconds steps by 5.
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    int base = 10;
    int pressed = 0;  // +1 up arrow held, -1 down arrow held
    bool tracking = false;
    // Zero means that no press is being timed, which CurrentIncrement counts as zero seconds.
    std::uint64_t pressStart = 0;
    bool inBuddyUpdate = false;
};

stdctl::StateTable<UpDownState>& UpDownStates() {
    static stdctl::StateTable<UpDownState> t;
    return t;
}

bool Horz(HWND h) {
    return (stdctl::StyleOf(h) & UDS_HORZ) != 0;
}

// The arrow under a point: +1 the increasing arrow (top or right), -1 the other, 0 none.
int ArrowAt(HWND h, POINT p) {
    // The split is at the same midpoint as in PaintUpDown, so the arrow hit is the arrow drawn. In
    // a width of 17 the midpoint is 8: x from 0 to 7 gives -1, x from 8 to 16 gives +1.
    RECT rc;
    GetClientRect(h, &rc);
    if (!PtInRect(&rc, p)) return 0;
    if (Horz(h)) return p.x >= rc.right / 2 ? 1 : -1;
    return p.y < rc.bottom / 2 ? 1 : -1;
}

std::string FormatPos(HWND h, const UpDownState& s, int v) {
    if (s.base == 16) {
        char buf[16];
        // A negative position appears as its 32-bit two's complement, so -1 becomes 0xFFFFFFFF.
        std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
        return buf;
    }
    // Widened before the negation because -INT_MIN does not fit in an int.
    std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : static_cast<long long>(v));
    if (!(stdctl::StyleOf(h) & UDS_NOTHOUSANDS)) {
        std::string grouped;
        int n = static_cast<int>(digits.size());
        for (int i = 0; i < n; ++i) {
            grouped += digits[static_cast<std::size_t>(i)];
            // A space goes in when the digits still to come are a multiple of three: in 1234567
            // that is after the 1 (6 left) and after the 4 (3 left), giving "1 234 567".
            int rest = n - 1 - i;
            if (rest > 0 && rest % 3 == 0) grouped += ' ';
        }
        digits = grouped;
    }
    return (v < 0 ? "-" : "") + digits;
}

// Reads the buddy's text as the position; false when it is not a number in the range.
bool ReadBuddy(HWND h, UpDownState& s, int* out) {
    if (!s.buddy || !(stdctl::StyleOf(h) & UDS_SETBUDDYINT)) return false;
    std::string t = GetWindowTextString(s.buddy);
    std::string clean;
    // Removes the grouping that FormatPos adds, since strtol would stop at it.
    for (char c : t)
        if (c != ' ' && c != ',' && c != '\xA0') clean += c;
    if (clean.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(clean.c_str(), &end, s.base == 16 ? 16 : 10);
    // The whole text has to be a number: "12px" leaves `end` at the p and is refused.
    if (!end || *end) return false;
    int lo = std::min(s.min, s.max), hi = std::max(s.min, s.max);
    // Compared while still a long, so a value too big for int is refused instead of being cut down
    // into the range.
    if (v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

void WriteBuddy(HWND h, UpDownState& s) {
    if (!s.buddy || !(stdctl::StyleOf(h) & UDS_SETBUDDYINT)) return;
    s.inBuddyUpdate = true;
    SetWindowText(s.buddy, FormatPos(h, s, s.pos).c_str());
    s.inBuddyUpdate = false;
}

int Clamp(const UpDownState& s, int v) {
    // std::clamp requires low <= high, while min may be larger than max here.
    return std::clamp(v, std::min(s.min, s.max), std::max(s.min, s.max));
}

int CurrentIncrement(const UpDownState& s) {
    // Whole seconds, rounded down: 1999 ms counts as 1.
    std::uint64_t elapsed = s.pressStart ? (clock::NowMs() - s.pressStart) / 1000 : 0;
    int inc = 1;
    for (const UDACCEL& a : s.accel)
        if (elapsed >= a.nSec) inc = static_cast<int>(a.nInc);
    // An entry with an increment of 0 would otherwise make the arrows do nothing.
    return std::max(1, inc);
}

// One step in `dir` (+1 towards max, -1 towards min).
void StepValue(HWND h, int dir) {
    UpDownState* sp = UpDownStates().Find(h);
    if (!sp) return;
    UpDownState& s = *sp;
    int fromBuddy = 0;
    // Takes up what the user typed since the last step; text that does not parse leaves the stored
    // position as the base.
    if (ReadBuddy(h, s, &fromBuddy)) s.pos = fromBuddy;
    int inc = CurrentIncrement(s);
    // The increasing arrow moves towards max even when max < min.
    int delta = (s.max >= s.min ? dir : -dir) * inc;
    NMUPDOWN nm;
    nm.iPos = s.pos;
    nm.iDelta = delta;
    LRESULT veto = stdctl::NotifyParent(h, &nm.hdr, UDN_DELTAPOS);
    // The parent's handler may have destroyed the control, so the state must be found again before
    // it is used. A nonzero answer cancels the step, and iDelta is read back below, so the handler
    // can also change the step size.
    sp = UpDownStates().Find(h);
    if (!sp || veto) return;
    int lo = std::min(s.min, s.max), hi = std::max(s.min, s.max);
    // Computed in 64 bits because a position near INT_MAX plus the delta would overflow an int.
    long long target = static_cast<long long>(s.pos) + nm.iDelta;
    int next;
    // Wrapping lands on the opposite limit and drops the excess: with 0 to 100, position 98 and
    // delta 5, the target 103 becomes 0 with UDS_WRAP and 100 without it.
    if (target > hi)
        next = (stdctl::StyleOf(h) & UDS_WRAP) ? lo : hi;
    else if (target < lo)
        next = (stdctl::StyleOf(h) & UDS_WRAP) ? hi : lo;
    else
        next = static_cast<int>(target);
    // Holding an arrow at a limit therefore sends no further scroll messages.
    if (next == s.pos) return;
    s.pos = next;
    WriteBuddy(h, s);
    // The message has room for the low 16 bits only: 70000 arrives as 4464. UDM_GETPOS32 returns
    // the full value.
    if (HWND p = GetParent(h))
        SendMessage(p, Horz(h) ? WM_HSCROLL : WM_VSCROLL,
                    MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(h));
}

void EndScroll(HWND h) {
    if (HWND p = GetParent(h))
        SendMessage(p, Horz(h) ? WM_HSCROLL : WM_VSCROLL,
                    MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(UpDownStates().Get(h).pos)),
                    reinterpret_cast<LPARAM>(h));
}

void PaintUpDown(HWND h, HDC dc) {
    UpDownState& s = UpDownStates().Get(h);
    RECT rc;
    GetClientRect(h, &rc);
    bool disabled = !IsWindowEnabled(h);
    RECT a = rc, b = rc;
    UINT inactive = disabled ? DFCS_INACTIVE : 0;
    if (Horz(h)) {
        a.right = rc.right / 2;  // decreasing (left)
        b.left = a.right;        // increasing (right)
        DrawFrameControl(dc, &a, DFC_SCROLL, DFCS_SCROLLLEFT | inactive | (s.pressed < 0 ? DFCS_PUSHED : 0));
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLRIGHT | inactive | (s.pressed > 0 ? DFCS_PUSHED : 0));
    } else {
        a.bottom = rc.bottom / 2;  // increasing (up)
        b.top = a.bottom;
        DrawFrameControl(dc, &a, DFC_SCROLL, DFCS_SCROLLUP | inactive | (s.pressed > 0 ? DFCS_PUSHED : 0));
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLDOWN | inactive | (s.pressed < 0 ? DFCS_PUSHED : 0));
    }
}

void AlignToBuddy(HWND h, UpDownState& s) {
    DWORD st = stdctl::StyleOf(h);
    if (!s.buddy || !(st & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
    HWND parent = GetParent(h);
    RECT br;
    GetWindowRect(s.buddy, &br);
    POINT tl{br.left, br.top}, rb{br.right, br.bottom};
    // GetWindowRect gives screen coordinates, but MoveWindow on a child takes those of the
    // parent's client area.
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &rb);
    RECT mine;
    GetWindowRect(h, &mine);
    int w = mine.right - mine.left;
    if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 17;
    int bw = rb.x - tl.x, bh = rb.y - tl.y;
    // The buddy gives up the width the control takes, so the pair fills the buddy's old rectangle.
    // With UDS_ALIGNRIGHT, a buddy at x 10 and 100 wide next to a control 17 wide becomes 83 wide,
    // and the control goes to x 93. A buddy no wider than the control keeps its width.
    if (bw > w) bw -= w;
    if (st & UDS_ALIGNRIGHT) {
        MoveWindow(s.buddy, tl.x, tl.y, bw, bh, TRUE);
        MoveWindow(h, tl.x + bw, tl.y, w, bh, TRUE);
    } else {
        MoveWindow(s.buddy, tl.x + w, tl.y, bw, bh, TRUE);
        MoveWindow(h, tl.x, tl.y, w, bh, TRUE);
    }
}

LRESULT BuddySub(HWND b, UINT msg, WPARAM wp, LPARAM lp, HWND ud) {
    // Looked up by handle for each message, because the control's state may already be gone while
    // this procedure is still called.
    UpDownState* s = UpDownStates().Find(ud);
    WNDPROC old = s ? s->buddyOld : WNDPROC(&DefWindowProc);
    if (s && msg == WM_KEYDOWN && (stdctl::StyleOf(ud) & UDS_ARROWKEYS) && IsWindowEnabled(ud)) {
        if (wp == VK_UP || wp == VK_DOWN) {
            // Bit 30 is set on auto-repeated key messages. Restarting the clock on those would
            // keep the elapsed time near zero and the step would never accelerate.
            if (!(lp & (LPARAM{1} << 30))) s->pressStart = clock::NowMs();
            StepValue(ud, wp == VK_UP ? 1 : -1);
            return 0;
        }
    }
    if (s && msg == WM_KEYUP && (wp == VK_UP || wp == VK_DOWN) && (stdctl::StyleOf(ud) & UDS_ARROWKEYS)) {
        s->pressStart = 0;
        EndScroll(ud);
        return 0;
    }
    // Without DLGC_WANTARROWS a dialog would use the arrow keys to move the focus and they would
    // not arrive here.
    if (s && msg == WM_GETDLGCODE && (stdctl::StyleOf(ud) & UDS_ARROWKEYS))
        return CallWindowProc(old, b, msg, wp, lp) | DLGC_WANTARROWS;
    return CallWindowProc(old, b, msg, wp, lp);
}

void Unbind(UpDownState& s) {
    if (s.buddy && s.buddySub) {
        // Another subclass may have been installed on top since Bind. Restoring the old procedure
        // then would cut that one out, so it is restored only while ours is still the outermost.
        if (IsWindow(s.buddy) && GetWindowProc(s.buddy) == s.buddySub) SetWindowProc(s.buddy, s.buddyOld);
        RetireWndProc(s.buddySub, s.buddyOld);
    }
    s.buddySub = WNDPROC();
    s.buddy = nullptr;
}

void Bind(HWND h, UpDownState& s, HWND buddy) {
    // Releasing the old buddy first means that a null or dead `buddy` simply detaches.
    Unbind(s);
    if (!buddy || !IsWindow(buddy)) return;
    s.buddy = buddy;
    s.buddyOld = GetWindowProc(buddy);
    // Captures the handle and not the state, which can be dropped before the procedure is.
    s.buddySub = MakeWndProc([h](HWND b, UINT m, WPARAM w, LPARAM l) { return BuddySub(b, m, w, l, h); });
    SetWindowProc(buddy, s.buddySub);
    AlignToBuddy(h, s);
}

void StopPress(HWND h, UpDownState& s) {
    if (!s.tracking) return;
    // Cleared before ReleaseCapture, so that a WM_CAPTURECHANGED arriving from it finds nothing to
    // stop and SB_ENDSCROLL is not sent twice.
    s.tracking = false;
    s.pressed = 0;
    s.pressStart = 0;
    KillTimer(h, kUpDownRepeatTimer);
    if (GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, TRUE);
    EndScroll(h);
}

LRESULT UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        // Creates the state, which the Find below then relies on.
        UpDownStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    UpDownState* sp = UpDownStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    UpDownState& s = *sp;
    switch (msg) {
        case WM_CREATE:
            if (stdctl::StyleOf(h) & UDS_AUTOBUDDY) {
                // The previous sibling in z-order becomes the buddy.
                if (HWND prev = GetWindow(h, GW_HWNDPREV)) Bind(h, s, prev);
            }
            return 0;
        case WM_DESTROY:
            // Done here because the state, with the buddy's old procedure in it, is gone after
            // WM_NCDESTROY.
            Unbind(s);
            break;
        case WM_NCDESTROY:
            UpDownStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintUpDown, r);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int dir = ArrowAt(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            if (!dir) return 0;
            if (s.buddy && GetFocus() != s.buddy && IsWindowEnabled(s.buddy)) SetFocus(s.buddy);
            // Moving the focus runs other windows' handlers, which may have destroyed this
            // control.
            if (!UpDownStates().Find(h)) return 0;
            s.pressed = dir;
            s.tracking = true;
            s.pressStart = clock::NowMs();
            SetCapture(h);
            InvalidateRect(h, nullptr, TRUE);
            StepValue(h, dir);
            if (UpDownStates().Find(h)) SetTimer(h, kUpDownRepeatTimer, kFirstDelayMs, nullptr);
            return 0;
        }
        case WM_TIMER:
            if (wp == kUpDownRepeatTimer && s.tracking) {
                // Setting the same timer id again replaces the 400 ms first delay with the repeat
                // interval.
                SetTimer(h, kUpDownRepeatTimer, kRepeatMs, nullptr);
                // Repeats only while the mouse stays over the pressed arrow.
                POINT p;
                // WM_TIMER carries no position. Off the arrow the steps pause, but the timer and
                // the acceleration clock keep running.
                GetCursorPos(&p);
                ScreenToClient(h, &p);
                if (ArrowAt(h, p) == s.pressed) StepValue(h, s.pressed);
            }
            return 0;
        case WM_LBUTTONUP:
            StopPress(h, s);
            return 0;
        case WM_CAPTURECHANGED:
            if (s.tracking && reinterpret_cast<HWND>(lp) != h) StopPress(h, s);
            return 0;
        case WM_KEYDOWN:
            if ((stdctl::StyleOf(h) & UDS_ARROWKEYS) && (wp == VK_UP || wp == VK_DOWN)) {
                // Keys sent to the control itself do not start the clock, so they do not
                // accelerate as the buddy's do.
                StepValue(h, wp == VK_UP ? 1 : -1);
                return 0;
            }
            break;
        case UDM_SETRANGE:
            // Both limits are signed 16-bit values, max in the low word and min in the high word.
            // The stored position is not adjusted to a new range until the next set or step.
            s.max = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp)));
            s.min = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lp)));
            return 0;
        case UDM_GETRANGE:
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s.max), static_cast<WORD>(s.min)));
        case UDM_SETRANGE32:
            s.min = static_cast<int>(static_cast<INT_PTR>(wp));
            s.max = static_cast<int>(lp);
            return 0;
        case UDM_GETRANGE32:
            if (wp) *reinterpret_cast<int*>(wp) = s.min;
            if (lp) *reinterpret_cast<int*>(lp) = s.max;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int old = s.pos;
            int v =
                msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<DWORD>(lp))) : static_cast<int>(lp);
            s.pos = Clamp(s, v);
            WriteBuddy(h, s);
            return old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            bool error = false;
            // The buddy's text takes precedence. When it cannot be read, the last stored position
            // is returned together with the error flag.
            if (s.buddy && (stdctl::StyleOf(h) & UDS_SETBUDDYINT)) {
                int v = 0;
                if (ReadBuddy(h, s, &v))
                    s.pos = v;
                else
                    error = true;
            }
            if (msg == UDM_GETPOS32) {
                if (lp) *reinterpret_cast<BOOL*>(lp) = error ? TRUE : FALSE;
                return s.pos;
            }
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s.pos), error ? 1 : 0));
        }
        case UDM_SETBUDDY: {
            HWND old = s.buddy;
            Bind(h, s, reinterpret_cast<HWND>(wp));
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(s.buddy);
        case UDM_SETACCEL: {
            if (!lp || wp == 0) return FALSE;
            auto* a = reinterpret_cast<const UDACCEL*>(lp);
            s.accel.assign(a, a + std::min<WPARAM>(wp, 64));
            // CurrentIncrement scans forward and keeps the last match, so an unsorted table would
            // give wrong steps.
            std::sort(s.accel.begin(), s.accel.end(),
                      [](const UDACCEL& x, const UDACCEL& y) { return x.nSec < y.nSec; });
            return TRUE;
        }
        case UDM_GETACCEL: {
            auto* out = reinterpret_cast<UDACCEL*>(lp);
            std::size_t n = std::min<std::size_t>(wp, s.accel.size());
            for (std::size_t i = 0; out && i < n; ++i) out[i] = s.accel[i];
            // Reports the full table size even if fewer entries were copied, so a caller can ask
            // with a count of 0 first.
            return static_cast<LRESULT>(s.accel.size());
        }
        case UDM_SETBASE: {
            if (wp != 10 && wp != 16) return 0;
            int old = s.base;
            s.base = static_cast<int>(wp);
            WriteBuddy(h, s);
            return old;
        }
        case UDM_GETBASE:
            return s.base;
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterUpDownClass() {
    stdctl::RegisterSystemClass(UPDOWN_CLASS, &UpDownProc, CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS);
}

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst,
                         HWND buddy, int upper, int lower, int pos) {
    RegisterUpDownClass();
    HWND h = CreateWindowEx(0, UPDOWN_CLASS, "", style, x, y, cx, cy, parent,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), inst, nullptr);
    if (!h) return nullptr;
    // The order matters: UDM_SETPOS32 clamps to the range and writes to the buddy. With the
    // position sent first, 500 in a range of 0 to 1000 would be clamped to 100, the default
    // maximum.
    SendMessage(h, UDM_SETRANGE32, static_cast<WPARAM>(static_cast<INT_PTR>(lower)), upper);
    if (buddy) SendMessage(h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessage(h, UDM_SETPOS32, 0, pos);
    return h;
}

}  // namespace win
