// Input: the raw input queue and its conversion to window messages, keyboard state, capture,
// focus and activation, mouse tracking, cursors, the caret and beeps.
#include <algorithm>
#include <cstdlib>

#include "platform/sys/utf8.h"
#include "platform/win/internal.h"
#include "platform/win/presenter.h"

namespace win {
namespace detail {
namespace {

enum class RawKind { Move, Button, Wheel, Key, Char };

// One event as it was handed in, before a window is chosen for it. The kind decides which fields
// count: button and down for Button, delta for Wheel, vk, scan, group and down for Key, ch for
// Char.
struct RawInput {
    RawKind kind = RawKind::Move;
    POINT pt;
    presenter::MouseButton button = presenter::MouseButton::Left;
    bool down = false;
    int delta = 0;
    UINT vk = 0;
    UINT scan = 0;
    UINT group = 0;
    UINT ch = 0;
};

// Events enter raw and leave as messages through cooked. The two key tables differ in time:
// asyncKeys changes when an event arrives, keys when it is converted, so GetKeyState agrees with
// the messages read so far. The window handles kept here can outlive their windows, which is why
// they are looked up with Find before use.
struct InputState {
    std::deque<RawInput> raw;
    std::deque<MSG> cooked;
    POINT cursor{0, 0};
    POINT leftPress{0, 0};     // where the left button went down, as last read
    BYTE keys[256] = {};       // GetKeyState: bit 0x80 down, bit 0x01 toggled
    BYTE asyncKeys[256] = {};  // GetAsyncKeyState
    UINT keyGroup = 0;         // the keyboard group of the last key read
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    bool clipCursor = false;
    RECT clip{};
    // Double clicks
    UINT lastClickMsg = 0;
    HWND lastClickHwnd = nullptr;
    LRESULT lastClickHt = 0;
    std::uint64_t lastClickTime = 0;
    POINT lastClickPt{};
    // Mouse tracking
    HWND overHwnd = nullptr;
    LRESULT overHt = HTNOWHERE;
    HWND trackHwnd = nullptr;
    DWORD trackFlags = 0;
    DWORD hoverTime = 400;
    POINT hoverStart{};
    UINT_PTR hoverTimer = 0;
    // Cursor
    HCURSOR cursorShape = nullptr;
    int cursorShowCount = 0;
    // Caret
    HWND caretHwnd = nullptr;
    int caretW = 0;
    int caretH = 0;
    POINT caretPos{};
    int caretHide = 1;  // a new caret starts hidden
    bool caretOn = false;
    UINT_PTR caretTimer = 0;
    std::vector<UINT> beeps;
    presenter::KeyboardLayout layout;
    std::function<void()> cursorListener;
};

InputState& S() {
    // Allocated once and not deleted, so no destructor takes the state away from code that still
    // runs at program exit.
    static InputState* s = new InputState;
    return *s;
}

WPARAM MouseKeyFlags() {
    InputState& s = S();
    WPARAM f = 0;
    if (s.keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (s.keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

// Sets the down bit, and flips the toggle bit only on a real press, so auto-repeat does not
// disturb Caps Lock. From 0x00 a press gives 0x81, a repeat leaves 0x81, the release gives 0x01,
// the next press 0x80 and its release 0x00.
void SetKey(BYTE* table, UINT vk, bool down) {
    vk &= 0xFF;
    if (down) {
        if (!(table[vk] & 0x80)) table[vk] ^= 0x01;
        table[vk] |= 0x80;
    } else {
        table[vk] &= static_cast<BYTE>(~0x80);
    }
    // The generic key is down while either side is. With both Shift keys held, releasing the left
    // one leaves VK_SHIFT down because the right still has 0x80. The toggle bit of the generic key
    // is kept as it was.
    auto side = [&](UINT generic, UINT l, UINT r) {
        if (vk == l || vk == r) {
            bool any = (table[l] & 0x80) || (table[r] & 0x80);
            table[generic] = static_cast<BYTE>((table[generic] & 0x01) | (any ? 0x80 : 0));
        }
    };
    side(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    side(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    side(VK_MENU, VK_LMENU, VK_RMENU);
}

// Finds the window under a screen point and its hit-test code (WM_NCHITTEST sent to candidates).
HWND TargetAt(HWND parent, POINT screen, LRESULT* ht) {
    // Works on its own list, because the hit-test messages sent below run window procedures that
    // may create or destroy windows. The first window that accepts the point wins, so the order of
    // the list decides between overlapping ones.
    std::vector<HWND> list = ChildList(parent);
    for (HWND h : list) {
        Wnd* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        // A top-level window lets the mouse through only when it has both styles; one of them
        // alone is not enough.
        if (!w->parent &&
            (w->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        RECT wr = WindowRectScreen(w);
        if (!PtInRect(&wr, screen)) continue;
        // The region is held relative to the window's corner, so the screen point is shifted
        // before the test.
        if (w->hasWindowRgn && !w->windowRgnArea.Contains(POINT{screen.x - wr.left, screen.y - wr.top}))
            continue;
        if (w->style & WS_DISABLED) {
            if (w->style & WS_CHILD) continue;  // the point belongs to the parent
            *ht = HTERROR;
            return h;
        }
        // Children are searched only inside the client area of a window that is not minimized, and
        // before the window's own hit test, so the deepest match wins.
        if (!w->minimized()) {
            POINT co = ClientOriginOnScreen(w);
            RECT cr{co.x, co.y, co.x + (w->client.right - w->client.left),
                    co.y + (w->client.bottom - w->client.top)};
            if (PtInRect(&cr, screen)) {
                HWND deeper = TargetAt(h, screen, ht);
                if (deeper) return deeper;
            }
        }
        LRESULT code =
            Send(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        // The search goes on with the next sibling. If none takes the point, null goes back to the
        // caller's level, where the parent is then asked itself.
        if (code == HTTRANSPARENT) continue;
        *ht = code;
        return h;
    }
    return nullptr;
}

// Keeps the low 16 bits of each coordinate, so a point left of or above the origin survives: -1 is
// stored as 0xFFFF and GET_X_LPARAM reads it back as -1.
LPARAM PackPoint(POINT p) {
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

void PushCooked(HWND h, UINT msg, WPARAM wp, LPARAM lp, POINT pt) {
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    // This is the time of conversion, not the time the raw event came in.
    m.time = GetTickCount();
    m.pt = pt;
    S().cooked.push_back(m);
}

void PostTracking(HWND h, UINT msg) {
    PostMessage(h, msg, 0, 0);
}

// Ends tracking without telling the window; callers that owe it a leave message must save the
// handle and flags first.
void CancelTracking() {
    InputState& s = S();
    if (s.hoverTimer) KillTimer(nullptr, s.hoverTimer);
    s.hoverTimer = 0;
    s.trackHwnd = nullptr;
    s.trackFlags = 0;
}

void HoverTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    InputState& s = S();
    // SetTimer repeats, so the timer is stopped here to make the hover fire once.
    KillTimer(nullptr, id);
    // A late call from a replaced timer must not wipe the id of the newer one.
    if (id == s.hoverTimer) s.hoverTimer = 0;
    if (!s.trackHwnd || !(s.trackFlags & TME_HOVER) || !Find(s.trackHwnd)) return;
    POINT c = s.cursor;
    bool nc = (s.trackFlags & TME_NONCLIENT) != 0;
    // The non-client message carries the hit code and screen coordinates, the client one the key
    // flags and client coordinates.
    if (nc) {
        PostMessage(s.trackHwnd, WM_NCMOUSEHOVER, static_cast<WPARAM>(s.overHt), PackPoint(c));
    } else {
        ScreenToClient(s.trackHwnd, &c);
        PostMessage(s.trackHwnd, WM_MOUSEHOVER, MouseKeyFlags(), PackPoint(c));
    }
    // The hover request is used up and the window must ask again for another; a pending leave
    // request stays.
    s.trackFlags &= ~TME_HOVER;
    if (!s.trackFlags) s.trackHwnd = nullptr;
}

// Mouse leave/hover bookkeeping when the mouse is over (h, ht).
void UpdateTracking(HWND h, LRESULT ht) {
    InputState& s = S();
    s.overHwnd = h;
    s.overHt = ht;
    if (!s.trackHwnd) return;
    bool nc = (s.trackFlags & TME_NONCLIENT) != 0;
    // Client tracking ends when the mouse moves onto the frame of the same window, and non-client
    // tracking ends when it enters the client area.
    bool inside = h == s.trackHwnd && (nc ? ht != HTCLIENT : ht == HTCLIENT);
    if (!inside) {
        // Copied because CancelTracking clears both fields. Cancelling first also means that one
        // request gives one leave message.
        HWND t = s.trackHwnd;
        DWORD f = s.trackFlags;
        CancelTracking();
        if (f & TME_LEAVE) PostTracking(t, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE);
        return;
    }
    if (s.trackFlags & TME_HOVER) {
        int dx = std::abs(s.cursor.x - s.hoverStart.x), dy = std::abs(s.cursor.y - s.hoverStart.y);
        // Movement of up to 2 pixels counts as resting. With a start at (100, 100), a move to
        // (102, 101) lets the timer run on, while (103, 100) takes a new start point and begins
        // the wait again.
        if (dx > 2 || dy > 2) {
            s.hoverStart = s.cursor;
            if (s.hoverTimer) KillTimer(nullptr, s.hoverTimer);
            s.hoverTimer = SetTimer(nullptr, 0, s.hoverTime, HoverTimerProc);
        }
    }
}

// Relies on the Win32 numbering, where the release is the press plus 1 and the double click the
// press plus 2: 0x0201, 0x0202 and 0x0203 for the left button. A release ignores dbl.
UINT ButtonMessage(presenter::MouseButton b, bool down, bool client, bool dbl) {
    UINT base;
    switch (b) {
        case presenter::MouseButton::Left:
            base = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN;
            break;
        case presenter::MouseButton::Right:
            base = client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN;
            break;
        default:
            base = client ? WM_MBUTTONDOWN : WM_NCMBUTTONDOWN;
            break;
    }
    if (!down) return base + 1;
    return dbl ? base + 2 : base;
}

UINT ButtonVk(presenter::MouseButton b) {
    switch (b) {
        case presenter::MouseButton::Left:
            return VK_LBUTTON;
        case presenter::MouseButton::Right:
            return VK_RBUTTON;
        default:
            return VK_MBUTTON;
    }
}

// Converts a move or button event: picks the target, updates the key state, offers activation,
// asks for the cursor, updates tracking and last of all queues the message. The messages sent on
// the way run window code that can destroy the target, so it is looked up again after them.
void CookMouse(const RawInput& e) {
    InputState& s = S();
    POINT pt = e.pt;
    HWND target = nullptr;
    LRESULT ht = HTNOWHERE;
    // A live capture window receives the event wherever the mouse is, as if over its client area,
    // with no hit test. A capture whose window is gone is dropped.
    if (s.capture && Find(s.capture)) {
        target = s.capture;
        ht = HTCLIENT;
    } else {
        s.capture = nullptr;
        target = TargetAt(GetDesktopWindow(), pt, &ht);
    }
    if (e.kind == RawKind::Button) {
        // Done before any early return, so the button state is right even when no window gets the
        // event. It also puts MK_LBUTTON into the flags of the press message itself.
        SetKey(s.keys, ButtonVk(e.button), e.down);
        if (e.button == presenter::MouseButton::Left && e.down) s.leftPress = e.pt;
    }
    if (!target) {
        // Leaving every window still has to end tracking, so a tracked window gets its leave
        // message.
        UpdateTracking(nullptr, HTNOWHERE);
        return;
    }
    UINT mouseMsg = e.kind == RawKind::Move ? WM_MOUSEMOVE : ButtonMessage(e.button, e.down, true, false);
    if (ht == HTERROR) {
        // A disabled top-level window: the click is refused.
        if (e.kind == RawKind::Button && e.down) {
            Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(mouseMsg)));
        }
        return;
    }
    if (e.kind == RawKind::Button && e.down && !s.capture) {
        Wnd* w = Find(target);
        Wnd* top = TopLevelOf(w);
        // Activation is considered only for a press outside the active top-level window. A
        // WS_EX_NOACTIVATE window is not asked, and the click goes on to it.
        if (top && top->handle != s.active && !(top->exStyle & WS_EX_NOACTIVATE)) {
            HWND th = top->handle;  // `top` may be gone after the next call
            LRESULT ma = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(th),
                              MAKELPARAM(static_cast<WORD>(ht), static_cast<WORD>(mouseMsg)));
            // Zero counts as consent, so a window procedure that returns 0 for WM_MOUSEACTIVATE is
            // still activated.
            if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && Find(th)) {
                // The hook is called here because fMouse must be TRUE; ActivateWindow then gets
                // hook = false, so it is not asked twice. A nonzero answer turns the result into
                // MA_NOACTIVATE, which stops the activation but lets the click through.
                if (HasCbtHooks()) {
                    CBTACTIVATESTRUCT cbt;
                    cbt.fMouse = TRUE;
                    cbt.hWndActive = s.active;
                    if (CallCbt(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(th), reinterpret_cast<LPARAM>(&cbt)))
                        ma = MA_NOACTIVATE;
                }
                if (ma != MA_NOACTIVATE) {
                    ActivateWindow(th, WA_CLICKACTIVE, false);
                }
            }
            // The press is eaten: no message is queued, though the key state above already shows
            // the button down.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
            if (!Find(target)) return;
        }
    }
    // While the mouse is captured no window is asked to set the cursor.
    if (!s.capture && e.kind != RawKind::Wheel) {
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
             MAKELPARAM(static_cast<WORD>(ht), static_cast<WORD>(mouseMsg)));
        if (!Find(target)) return;
    }
    UpdateTracking(target, ht);
    bool client = ht == HTCLIENT;
    if (e.kind == RawKind::Move) {
        if (client) {
            POINT c = pt;
            ScreenToClient(target, &c);
            PushCooked(target, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(c), pt);
        } else {
            PushCooked(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(ht), PackPoint(pt), pt);
        }
        return;
    }
    bool dbl = false;
    if (e.down) {
        UINT plain = ButtonMessage(e.button, true, client, false);
        Wnd* w = Find(target);
        // Frame areas take double clicks regardless of class; in the client area the window class
        // must have CS_DBLCLKS.
        bool allowDbl = !client || (w && w->cls && (w->cls->style & CS_DBLCLKS));
        std::uint64_t now = clock::NowMs();
        int dx = std::abs(pt.x - s.lastClickPt.x), dy = std::abs(pt.y - s.lastClickPt.y);
        // A second press counts when the message, window and hit code match, at most 500 ms have
        // passed and the distance is within half the system metric. A metric of 4 allows 2 pixels
        // in each direction.
        if (allowDbl && s.lastClickMsg == plain && s.lastClickHwnd == target && s.lastClickHt == ht &&
            now - s.lastClickTime <= 500 && dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
            dbl = true;
            // Forgetting the click makes a third quick press a plain one, so four presses give
            // down, double, down, double.
            s.lastClickMsg = 0;
        } else {
            s.lastClickMsg = plain;
            s.lastClickHwnd = target;
            s.lastClickHt = ht;
            s.lastClickTime = now;
            s.lastClickPt = pt;
        }
    }
    UINT msg = ButtonMessage(e.button, e.down, client, dbl);
    if (client) {
        POINT c = pt;
        ScreenToClient(target, &c);
        PushCooked(target, msg, MouseKeyFlags(), PackPoint(c), pt);
    } else {
        PushCooked(target, msg, static_cast<WPARAM>(ht), PackPoint(pt), pt);
    }
}

// The built-in US layout, returning 0 for a key without a character. With Ctrl only letters give
// one, their control code: 'C' (0x43) becomes 3. TranslateMessage falls back on it when no layout
// answers.
UINT CharFor(UINT vk, bool shift, bool ctrl) {
    if (ctrl) {
        if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
        return 0;
    }
    // Virtual-key codes of letters equal the capitals, so the unshifted letter is shifted into the
    // lower-case range: 65 becomes 97.
    if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so Shift with '2' picks element 2, '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? static_cast<UINT>(shifted[vk - '0']) : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return '\b';
        case VK_TAB:
            return '\t';
        case VK_ESCAPE:
            return 0x1B;
        case VK_OEM_1:
            return shift ? ':' : ';';
        case VK_OEM_PLUS:
            return shift ? '+' : '=';
        case VK_OEM_COMMA:
            return shift ? '<' : ',';
        case VK_OEM_MINUS:
            return shift ? '_' : '-';
        case VK_OEM_PERIOD:
            return shift ? '>' : '.';
        case VK_OEM_2:
            return shift ? '?' : '/';
        case VK_OEM_3:
            return shift ? '~' : '`';
        case VK_OEM_4:
            return shift ? '{' : '[';
        case VK_OEM_5:
            return shift ? '|' : '\\';
        case VK_OEM_6:
            return shift ? '}' : ']';
        case VK_OEM_7:
            return shift ? '"' : '\'';
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        default:
            return 0;
    }
}

void CookKey(const RawInput& e) {
    InputState& s = S();
    // Read before SetKey changes the table; it becomes bit 30 of lParam, which tells a repeat from
    // a first press.
    bool wasDown = (s.keys[e.vk & 0xFF] & 0x80) != 0;
    SetKey(s.keys, e.vk, e.down);
    s.keyGroup = e.group;
    // Read after SetKey, so pressing Alt already counts as Alt held, and releasing it as not held.
    bool alt = (s.keys[VK_MENU] & 0x80) != 0;
    bool ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
    HWND target = s.focus && Find(s.focus) ? s.focus : nullptr;
    // Alt alone makes a system key, Alt together with Ctrl does not, so combinations with both
    // arrive as ordinary keys. F10 and Alt itself are system keys.
    bool sys = (alt && !ctrl) || e.vk == VK_MENU || e.vk == VK_F10 || e.vk == VK_LMENU || e.vk == VK_RMENU;
    if (!target) {
        // Without a focus window the active window gets the keys, and they are sent as system
        // keys.
        target = s.active && Find(s.active) ? s.active : nullptr;
        if (target) sys = true;
    }
    // With no focus and no active window (a minimized window's menu), keys go to the capture.
    if (!target && s.capture && Find(s.capture)) target = s.capture;
    if (!target) return;
    // Key up of the Alt key itself that began as a system key stays a system key.
    if (!e.down && (e.vk == VK_MENU || e.vk == VK_LMENU || e.vk == VK_RMENU)) sys = !ctrl;
    // Bits 0 to 15 are a repeat count of 1, 16 to 23 the scan code, 29 Alt, 30 the previous state
    // and 31 the release. With scan code 0x41 and no Alt, a first press gives 0x00410001 and the
    // release 0xC0410001.
    LPARAM lp = 1;
    lp |= static_cast<LPARAM>((e.scan & 0xFF)) << 16;
    if (alt) lp |= LPARAM{1} << 29;
    if (wasDown || !e.down) lp |= LPARAM{1} << 30;
    if (!e.down) lp |= LPARAM{1} << 31;
    UINT msg = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    UINT vk = e.vk;
    // Messages carry the generic code. Which side was pressed can still be read from the key table
    // through GetKeyState.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
    PushCooked(target, msg, vk, lp, s.cursor);
}

void Cook(const RawInput& e) {
    switch (e.kind) {
        case RawKind::Move:
        case RawKind::Button:
            CookMouse(e);
            break;
        case RawKind::Wheel: {
            InputState& s = S();
            // The wheel follows the focus, then the active window; only without both does the
            // window under the mouse get it.
            HWND target =
                s.focus && Find(s.focus) ? s.focus : (s.active && Find(s.active) ? s.active : nullptr);
            if (!target) {
                LRESULT ht = 0;
                target = TargetAt(GetDesktopWindow(), e.pt, &ht);
            }
            if (!target) return;
            // The low word holds the key flags and the high word the signed delta, so -120 travels
            // as 0xFF88. The point stays in screen coordinates.
            PushCooked(target, WM_MOUSEWHEEL,
                       MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()),
                                  static_cast<WORD>(static_cast<SHORT>(e.delta))),
                       PackPoint(e.pt), e.pt);
            break;
        }
        case RawKind::Key:
            CookKey(e);
            break;
        case RawKind::Char: {
            InputState& s = S();
            HWND target = s.focus && Find(s.focus) ? s.focus : nullptr;
            // Typed text goes to the focus window as WM_CHAR, with no key messages around it;
            // without a focus it is dropped.
            if (target) PushCooked(target, WM_CHAR, e.ch, 1, s.cursor);
            break;
        }
    }
}

void CaretDraw();
void CaretErase();

}  // namespace

// True also for raw events that may end up without a message, for example a key with no window to
// take it, so CookedInput can still return false afterwards.
bool HasInput() {
    return !S().raw.empty() || !S().cooked.empty();
}

bool CookedInput(MSG* msg, HWND filter, UINT lo, UINT hi, bool remove) {
    InputState& s = S();
    // Convert raw events one at a time, so each sees the effect of the ones before it.
    for (int guard = 0; guard < 4096; ++guard) {
        // Rescans from the front after each conversion, because Cook can add messages and the
        // window code it runs can remove some. Messages that fail the filter stay queued for a
        // later call.
        for (auto it = s.cooked.begin(); it != s.cooked.end(); ++it) {
            if (!InRange(it->message, lo, hi)) continue;
            if (filter) {
                // A filter of -1 asks for messages that belong to no window, so nothing in this
                // queue matches.
                if (filter == reinterpret_cast<HWND>(std::intptr_t{-1})) continue;
                if (it->hwnd != filter && !IsChild(filter, it->hwnd)) continue;
            }
            *msg = *it;
            // When only peeking, the message stays and the next call with the same filter finds it
            // again.
            if (remove) s.cooked.erase(it);
            return true;
        }
        if (s.raw.empty()) return false;
        RawInput e = s.raw.front();
        // Taken off the queue before Cook runs, since a window procedure called from there may
        // read input itself and would otherwise convert the same event twice.
        s.raw.pop_front();
        Cook(e);
    }
    // After 4096 conversions without a match the call gives up, even if raw events remain.
    return false;
}

// Exposes the stored handle itself: assigning through it changes the focus without the messages
// and checks of SetFocus.
HWND& FocusRef() {
    return S().focus;
}
HWND& ActiveRef() {
    return S().active;
}
HWND& CaptureRef() {
    return S().capture;
}

void OnWindowHiddenInput(HWND h) {
    InputState& s = S();
    if (s.capture == h || IsChild(h, s.capture)) {
        HWND old = s.capture;
        // Cleared before the message is sent, so a handler that asks for the capture already gets
        // null.
        s.capture = nullptr;
        if (Find(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
    }
    if (s.focus && (s.focus == h || IsChild(h, s.focus))) {
        Wnd* w = Find(h);
        // A hidden child passes the focus to its parent; for a top-level window nobody gets it.
        HWND next = w && (w->style & WS_CHILD) ? w->parent : nullptr;
        SetFocus(next);
    }
    if (s.trackHwnd == h) CancelTracking();
}

void OnWindowDestroyedInput(HWND h) {
    InputState& s = S();
    OnWindowHiddenInput(h);
    // SetFocus can refuse, for example through a hook or because the parent is disabled, so a
    // handle about to die is dropped here without messages.
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) {
        s.active = nullptr;
    }
    if (s.caretHwnd == h) DestroyCaret();
    if (s.overHwnd == h) s.overHwnd = nullptr;
    if (s.lastClickHwnd == h) s.lastClickHwnd = nullptr;
    // Messages already addressed to the window are discarded. Raw events need no such pass, as
    // they name no window until they are converted.
    s.cooked.erase(
        std::remove_if(s.cooked.begin(), s.cooked.end(), [h](const MSG& m) { return m.hwnd == h; }),
        s.cooked.end());
}

// Makes h active, or nothing when h is null, and returns the previously active window. Null comes
// back for an unknown window or a hook's refusal. The value of how goes into WM_ACTIVATE; hook is
// false when the caller has already asked the hook or wants no veto.
HWND ActivateWindow(HWND h, WORD how, bool hook) {
    InputState& s = S();
    HWND old = s.active;
    if (h == old) return old;
    if (h) {
        Wnd* w = Find(h);
        if (!w) return nullptr;
        if (hook && HasCbtHooks()) {
            CBTACTIVATESTRUCT cbt;
            cbt.fMouse = FALSE;
            cbt.hWndActive = old;
            if (CallCbt(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt)))
                return nullptr;
        }
    }
    // Changed before any message goes out, so handlers see the new state. It also lets the check
    // below notice when one of them activates something else.
    s.active = h;
    // A window's handler of each message may destroy it (a form freed by its paint of the new
    // look): the window is found again before every send, never read through an older lookup.
    if (old && Find(old)) {
        Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(h));
        if (Wnd* ow = Find(old))
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, ow->minimized() ? 1 : 0),
                 reinterpret_cast<LPARAM>(h));
        // WM_ACTIVATEAPP is sent only on the way to or from having no active window; a switch
        // between two windows does not send it.
        if (!h && Find(old)) Send(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (s.active != h) return old;  // activation moved again while deactivating
    // Focus does not stay in a window that is no longer active.
    if (s.focus) {
        Wnd* f = Find(s.focus);
        Wnd* ftop = TopLevelOf(f);
        if (!f || !ftop || ftop->handle != h) {
            HWND lost = s.focus;
            // Cleared before the send, so a handler of WM_KILLFOCUS that asks for the focus gets
            // null.
            s.focus = nullptr;
            if (Find(lost)) Send(lost, WM_KILLFOCUS, 0, 0);
        }
    }
    if (!h) return old;
    if (!old) Send(h, WM_ACTIVATEAPP, TRUE, 0);
    if (!Find(h)) return old;
    // The active window comes to the top of the z-order.
    auto& tops = TopLevels();
    auto it = std::find(tops.begin(), tops.end(), h);
    if (it != tops.end() && it != tops.begin()) {
        // A hidden window keeps its place in the order. SWP_NOACTIVATE keeps the reordering from
        // starting another activation.
        Wnd* w = Find(h);
        if (w && (w->style & WS_VISIBLE))
            SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (!Find(h)) return old;
    Send(h, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    if (!Find(h)) return old;
    Wnd* w = Find(h);
    Send(h, WM_ACTIVATE, MAKEWPARAM(how, w->minimized() ? 1 : 0), reinterpret_cast<LPARAM>(old));
    return old;
}

void ActivateOnShow(Wnd* w, bool activate) {
    if (!activate || !w || (w->style & WS_CHILD)) return;
    if (w->exStyle & WS_EX_NOACTIVATE) return;
    ActivateWindow(w->handle, WA_ACTIVE, true);
}

// Picks a successor when the active window goes away: its owner if that is visible, enabled and
// not minimized, otherwise the first such top-level window in z-order that is neither a tool
// window nor WS_EX_NOACTIVATE. With none left, nothing is active.
void DeactivateOnHide(HWND h) {
    InputState& s = S();
    if (s.active != h) return;
    Wnd* w = Find(h);
    HWND next = nullptr;
    if (w && w->owner) {
        Wnd* o = Find(w->owner);
        if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->minimized()) next = o->handle;
    }
    if (!next) {
        for (HWND t : TopLevels()) {
            if (t == h) continue;
            Wnd* c = Find(t);
            if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED) || c->minimized()) continue;
            if (c->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) continue;
            next = t;
            break;
        }
    }
    ActivateWindow(next, WA_ACTIVE, false);
}

void RecordBeep(UINT type) {
    S().beeps.push_back(type);
}

}  // namespace detail

using namespace detail;

// ---- Presenter input path ---------------------------------------------------------------------------------

namespace presenter {

UINT BuiltInLayoutChar(UINT vk, bool shift, bool capsLock) {
    const bool letter = vk >= 'A' && vk <= 'Z';
    // Caps Lock reverses Shift for letters only: 'A' with both gives 'a', while '1' with Caps Lock
    // stays '1'.
    return CharFor(vk, letter && capsLock ? !shift : shift, false);
}

}  // namespace presenter

namespace presenter {

void MouseMove(POINT screen) {
    InputState& s = S();
    if (s.clipCursor) {
        // The right edge is exclusive, so a clip from 0 to 100 allows at most 99. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp does not allow:
        // an empty clip at 50 pins the cursor to 50.
        screen.x = std::clamp<LONG>(screen.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
        screen.y = std::clamp<LONG>(screen.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
    }
    // GetCursorPos follows at once; windows learn of the move only when the raw event is
    // converted.
    s.cursor = screen;
    RawInput e;
    e.kind = RawKind::Move;
    e.pt = screen;
    // Only the newest entry is replaced, so a move made before a button press is not merged with
    // one made after it.
    if (!s.raw.empty() && s.raw.back().kind == RawKind::Move)
        s.raw.back() = e;  // moves coalesce
    else
        s.raw.push_back(e);
    WakeGuiQueue();
}

void MouseButtonEvent(MouseButton button, bool down, POINT screen) {
    InputState& s = S();
    // A press at a new position is preceded by a move, so the window there sees the mouse arrive
    // first.
    if (screen.x != s.cursor.x || screen.y != s.cursor.y) MouseMove(screen);
    // MouseMove may have clipped the position, so the stored one is used for the event.
    screen = s.cursor;
    SetKey(s.asyncKeys, ButtonVk(button), down);
    RawInput e;
    e.kind = RawKind::Button;
    e.pt = screen;
    e.button = button;
    e.down = down;
    s.raw.push_back(e);
    WakeGuiQueue();
}

void MouseWheel(int delta, POINT screen) {
    InputState& s = S();
    if (screen.x != s.cursor.x || screen.y != s.cursor.y) MouseMove(screen);
    RawInput e;
    e.kind = RawKind::Wheel;
    e.pt = s.cursor;
    e.delta = delta;
    s.raw.push_back(e);
    WakeGuiQueue();
}

void Key(UINT vk, bool down) {
    // The virtual-key code also serves as the scan code when the caller has none.
    KeyWithScanCode(vk, down, vk);
}

void KeyWithScanCode(UINT vk, bool down, UINT scanCode, UINT group) {
    InputState& s = S();
    SetKey(s.asyncKeys, vk, down);
    RawInput e;
    e.kind = RawKind::Key;
    e.vk = vk & 0xFF;
    e.scan = scanCode & 0xFF;
    // Kept with the event, so TranslateMessage later works with the group that was in force for
    // the last key read.
    e.group = group;
    e.down = down;
    s.raw.push_back(e);
    WakeGuiQueue();
}

void SetKeyboardLayout(KeyboardLayout layout) {
    S().layout = std::move(layout);
}

void SetCursorListener(std::function<void()> listener) {
    S().cursorListener = std::move(listener);
}

void TypeText(const std::string& text) {
    InputState& s = S();
    for (std::size_t i = 0; i < text.size();) {
        RawInput e;
        e.kind = RawKind::Char;
        // Next moves i past the sequence it decodes, which is what drives this loop. Each code
        // point becomes one event, also above 0xFFFF, where it is not split into surrogates.
        e.ch = static_cast<UINT>(utf8::Next(text, i));
        s.raw.push_back(e);
    }
    WakeGuiQueue();
}

}  // namespace presenter

namespace loop {

// Puts a press that was already read back as a raw event, so it goes through hit testing and
// activation again and may reach a different window. A double-click message returns as a plain
// press; other messages are ignored.
void ReturnMousePress(const MSG& press) {
    RawInput e;
    e.kind = RawKind::Button;
    e.pt = press.pt;
    e.down = true;
    switch (press.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            e.button = presenter::MouseButton::Left;
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK:
            e.button = presenter::MouseButton::Right;
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONDBLCLK:
            e.button = presenter::MouseButton::Middle;
            break;
        default:
            return;
    }
    // At the front, so the press is converted ahead of the raw events that came after it.
    S().raw.push_front(e);
    WakeGuiQueue();
}

}  // namespace loop

namespace presenter {

std::size_t PendingInput() {
    return S().raw.size() + S().cooked.size();
}

}  // namespace presenter

// ---- Keyboard ---------------------------------------------------------------------------------------------

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    InputState& s = S();
    bool shift = (s.keys[VK_SHIFT] & 0x80) != 0;
    bool ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
    bool caps = (s.keys[VK_CAPITAL] & 0x01) != 0;
    UINT vk = static_cast<UINT>(msg->wParam);
    bool effectiveShift = shift;
    if (vk >= 'A' && vk <= 'Z' && caps) effectiveShift = !shift;
    UINT ch = 0;
    std::optional<std::uint32_t> fromLayout;
    // The installed layout is skipped while Ctrl is down, so control characters come from CharFor.
    if (s.layout && !ctrl) {
        auto layout = s.layout;  // the layout may replace itself
        // Undoes the packing of CookKey: bits 16 to 23 of 0x00410001 give 0x41.
        UINT scan = static_cast<UINT>((static_cast<std::uintptr_t>(msg->lParam) >> 16) & 0xFF);
        fromLayout = layout(vk, scan, s.keyGroup, s.keys);
    }
    if (fromLayout) {
        // A value above 0x10FFFF or in the surrogate range is no character and becomes U+FFFD. A
        // layout that answers 0 ends with no character, whereas one that gives no answer leaves
        // the key to CharFor.
        ch =
            *fromLayout > 0x10FFFF || (*fromLayout >= 0xD800 && *fromLayout <= 0xDFFF) ? 0xFFFD : *fromLayout;
    } else {
        ch = CharFor(vk, effectiveShift, ctrl && msg->message == WM_KEYDOWN);
    }
    if (!ch) return FALSE;
    // The character is posted rather than sent, and it keeps the lParam of its key.
    PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
    return TRUE;
}

SHORT GetKeyState(int vk) {
    BYTE b = S().keys[vk & 0xFF];
    // A down key makes the result negative and the toggle shows in bit 0: 0x81 in the table gives
    // 0x8001.
    SHORT r = 0;
    if (b & 0x80) r = static_cast<SHORT>(0x8000);
    if (b & 0x01) r = static_cast<SHORT>(r | 1);
    return r;
}

SHORT GetAsyncKeyState(int vk) {
    BYTE b = S().asyncKeys[vk & 0xFF];
    return (b & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* state256) {
    if (!state256) return FALSE;
    std::copy(std::begin(S().keys), std::end(S().keys), state256);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256) {
    if (!state256) return FALSE;
    // Replaces the table behind GetKeyState only; GetAsyncKeyState keeps reporting what the
    // devices did.
    std::copy(state256, state256 + 256, S().keys);
    return TRUE;
}

bool detail::LeftButtonPressPoint(POINT* out) {
    const InputState& s = S();
    // The point has meaning only while the button is held; otherwise out is left untouched.
    if (!(s.keys[VK_LBUTTON] & 0x80)) return false;
    *out = s.leftPress;
    return true;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    *pt = S().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Takes the same path as a move from the display, so the position is clipped and a mouse move
    // is queued.
    presenter::MouseMove(POINT{x, y});
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    InputState& s = S();
    if (!rect) {
        s.clipCursor = false;
        return TRUE;
    }
    s.clipCursor = true;
    s.clip = *rect;
    POINT c = s.cursor;
    // The clip is already in force here, so moving the cursor to its own position pulls it to the
    // nearest edge inside.
    if (!PtInRect(&s.clip, c)) presenter::MouseMove(c);
    return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) return FALSE;
    InputState& s = S();
    if (s.clipCursor) {
        *rect = s.clip;
    } else {
        SIZE scr = GetScreenSize();
        *rect = RECT{0, 0, scr.cx, scr.cy};
    }
    return TRUE;
}

// Waits until the mouse leaves a small box around pt, which gives TRUE, or until the left button
// is released, Escape is pressed or the program quits, which give FALSE. The release or the
// deciding move is consumed here and not dispatched.
BOOL DragDetect(HWND hwnd, POINT pt) {
    if (!Find(hwnd)) return FALSE;
    int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
    loop::InputLoopScope ownInput;  // the moves and the release are this loop's
    // Lets moves outside the window reach this loop as well.
    SetCapture(hwnd);
    MSG m;
    BOOL result = FALSE;
    for (;;) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // The quit message was taken off the queue, so it is posted again for the outer loop.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONUP) break;
        if (m.message == WM_MOUSEMOVE) {
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            // The message is relative to its own window and pt to hwnd, so both are compared in
            // screen coordinates.
            ClientToScreen(m.hwnd, &p);
            POINT q = pt;
            ClientToScreen(hwnd, &q);
            // The extra 1 makes up for the exclusive right and bottom edges. With cx 4 and a start
            // at 100 the box covers 96 to 104, four pixels to either side.
            RECT rs{q.x - cx, q.y - cy, q.x + cx + 1, q.y + cy + 1};
            if (!PtInRect(&rs, p)) {
                result = TRUE;
                break;
            }
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    ReleaseCapture();
    return result;
}

// ---- Capture ----------------------------------------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
    InputState& s = S();
    HWND old = s.capture;
    // An unknown window leaves the present capture alone; null releases it.
    if (hwnd && !Find(hwnd)) return old;
    s.capture = hwnd;
    // Sent after the change, and skipped when the same window captures again.
    if (old && old != hwnd && Find(old)) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    InputState& s = S();
    HWND old = s.capture;
    s.capture = nullptr;
    if (old && Find(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    InputState& s = S();
    if (s.capture && !Find(s.capture)) s.capture = nullptr;
    return s.capture;
}

// ---- Focus and activation ---------------------------------------------------------------------------------

HWND SetFocus(HWND hwnd) {
    InputState& s = S();
    HWND old = s.focus;
    if (old && !Find(old)) old = s.focus = nullptr;
    if (!hwnd) {
        // A nonzero answer from the hook keeps the focus where it is.
        if (HasCbtHooks() && CallCbt(HCBT_SETFOCUS, 0, reinterpret_cast<LPARAM>(old))) return nullptr;
        s.focus = nullptr;
        if (old) Send(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Wnd* w = Find(hwnd);
    if (!w) return nullptr;
    if (hwnd == old) return old;
    // A window in a minimized or disabled chain does not take the focus.
    for (Wnd* c = w; c; c = ParentOf(c))
        if (c->minimized() || (c->style & WS_DISABLED)) return nullptr;
    if (HasCbtHooks() &&
        CallCbt(HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)))
        return nullptr;
    // The hook may have destroyed the window.
    if (!Find(hwnd)) return nullptr;
    Wnd* top = TopLevelOf(Find(hwnd));
    if (top && top->handle != s.active) {
        ActivateWindow(top->handle, WA_ACTIVE, true);
        if (!Find(hwnd) || s.active != top->handle) return nullptr;
        // A handler of WM_ACTIVATE often sets the focus itself; repeating it would send
        // WM_SETFOCUS twice.
        if (s.focus == hwnd) return old;  // the activation gave it the focus already
        // Activation may already have taken the focus from the earlier window and told it so;
        // reading it again avoids a second WM_KILLFOCUS.
        old = s.focus;
    }
    s.focus = hwnd;
    if (old && Find(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The handler of WM_KILLFOCUS may have moved the focus on, in which case hwnd must not be told
    // it has it.
    if (s.focus == hwnd && Find(hwnd)) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    InputState& s = S();
    if (s.focus && !Find(s.focus)) s.focus = nullptr;
    return s.focus;
}

HWND SetActiveWindow(HWND hwnd) {
    Wnd* w = Find(hwnd);
    // Null is allowed and leaves no window active; a child window is refused, unlike in
    // SetForegroundWindow, which activates the child's top-level window.
    if (hwnd && (!w || (w->style & WS_CHILD))) return nullptr;
    HWND old = S().active;
    ActivateWindow(hwnd, WA_ACTIVE, true);
    return old;
}

HWND GetActiveWindow() {
    InputState& s = S();
    if (s.active && !Find(s.active)) s.active = nullptr;
    return s.active;
}

BOOL SetForegroundWindow(HWND hwnd) {
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    Wnd* top = TopLevelOf(w);
    ActivateWindow(top->handle, WA_ACTIVE, true);
    return TRUE;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

// ---- Mouse tracking ---------------------------------------------------------------------------------------

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
    InputState& s = S();
    if (tme->dwFlags & TME_QUERY) {
        tme->dwFlags = s.trackFlags;
        tme->hwndTrack = s.trackHwnd;
        tme->dwHoverTime = s.hoverTime;
        return TRUE;
    }
    if (!Find(tme->hwndTrack)) return FALSE;
    if (tme->dwFlags & TME_CANCEL) {
        // Cancelling affects only the window being tracked; for another window the call succeeds
        // without doing anything.
        if (s.trackHwnd == tme->hwndTrack) {
            s.trackFlags &= ~(tme->dwFlags & (TME_HOVER | TME_LEAVE));
            if (!(s.trackFlags & TME_HOVER) && s.hoverTimer) {
                KillTimer(nullptr, s.hoverTimer);
                s.hoverTimer = 0;
            }
            if (!(s.trackFlags & (TME_HOVER | TME_LEAVE))) CancelTracking();
        }
        return TRUE;
    }
    bool nc = (tme->dwFlags & TME_NONCLIENT) != 0;
    // The mouse must be over the window (client or non-client as asked) now.
    LRESULT ht = HTNOWHERE;
    HWND over = TargetAt(GetDesktopWindow(), s.cursor, &ht);
    if (s.capture) {
        // Under capture, events are booked to the capture window as client area, so the last
        // recorded place counts instead of a fresh hit test.
        over = s.overHwnd;
        ht = s.overHt;
    }
    bool inside = over == tme->hwndTrack && (nc ? ht != HTCLIENT : ht == HTCLIENT);
    if (!inside) {
        // The mouse is already elsewhere, so the leave message is posted at once and nothing is
        // tracked.
        if (tme->dwFlags & TME_LEAVE) PostMessage(tme->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // One window is tracked at a time; a new one replaces the old, which gets no leave message.
    if (s.trackHwnd != tme->hwndTrack) CancelTracking();
    s.trackHwnd = tme->hwndTrack;
    // Adds to the requests still pending, while the client or non-client choice is taken from this
    // call.
    s.trackFlags = (s.trackFlags & ~TME_NONCLIENT) | (tme->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT));
    s.overHwnd = over;
    s.overHt = ht;
    if (tme->dwFlags & TME_HOVER) {
        // The default is 400 ms, and shorter waits than 10 ms are raised to 10.
        s.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(tme->dwHoverTime, 10);
        s.hoverStart = s.cursor;
        if (s.hoverTimer) KillTimer(nullptr, s.hoverTimer);
        s.hoverTimer = SetTimer(nullptr, 0, s.hoverTime, HoverTimerProc);
    }
    return TRUE;
}

// ---- Cursors ----------------------------------------------------------------------------------------------

namespace {
// A cursor handle is this base plus the resource number, so CursorShape can recover the number
// without a table: 32512 gives 0x7FFE7F00, and subtracting the base returns 32512.
constexpr std::uintptr_t kCursorBase = 0x7FFE0000;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    switch (id) {
        case 32512:
        case 32513:
        case 32514:
        case 32515:
        case 32516:
        case 32642:
        case 32643:
        case 32644:
        case 32645:
        case 32646:
        case 32648:
        case 32649:
        case 32650:
        case 32651:
            return reinterpret_cast<HCURSOR>(kCursorBase + static_cast<std::uintptr_t>(id));
        default:
            return nullptr;
    }
}

int CursorShape(HCURSOR cursor) {
    auto v = reinterpret_cast<std::uintptr_t>(cursor);
    // Null and handles outside this range have no number and give 0.
    if (v > kCursorBase && v < kCursorBase + 0x10000) return static_cast<int>(v - kCursorBase);
    return 0;
}

namespace {
void CursorChanged() {
    if (S().cursorListener) {
        auto listener = S().cursorListener;  // the listener may replace itself
        listener();
    }
}
}  // namespace

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = S().cursorShape;
    S().cursorShape = cursor;
    // The new shape is stored first, so the listener can read it with GetCursor.
    if (old != cursor) CursorChanged();
    return old;
}

HCURSOR GetCursor() {
    return S().cursorShape;
}

int ShowCursor(BOOL show) {
    int before = S().cursorShowCount;
    int after = show ? ++S().cursorShowCount : --S().cursorShowCount;
    // The cursor shows while the count is 0 or more, so the listener hears of the step from 0 to
    // -1 but not of the one from -1 to -2.
    if ((before >= 0) != (after >= 0)) CursorChanged();
    return after;
}

// ---- Caret ------------------------------------------------------------------------------------------------

namespace detail {
namespace {

// Inverts the caret's rectangle. Doing it twice restores the pixels, so drawing and erasing are
// the same operation and caretOn must say exactly which state the screen is in.
void CaretInvert() {
    InputState& s = S();
    if (!s.caretHwnd || !Find(s.caretHwnd)) return;
    HDC dc = GetDC(s.caretHwnd);
    if (!dc) return;
    PatBlt(dc, s.caretPos.x, s.caretPos.y, std::max(1, s.caretW), std::max(1, s.caretH), DSTINVERT);
    ReleaseDC(s.caretHwnd, dc);
}

void CaretDraw() {
    InputState& s = S();
    // The check of caretOn matters, since a second inversion would remove the caret instead of
    // drawing it.
    if (s.caretOn || s.caretHide > 0 || !s.caretHwnd) return;
    CaretInvert();
    s.caretOn = true;
}

void CaretErase() {
    InputState& s = S();
    if (!s.caretOn) return;
    CaretInvert();
    s.caretOn = false;
}

void CaretBlink(HWND, UINT, UINT_PTR, DWORD) {
    InputState& s = S();
    // The timer runs on while the caret is hidden; its ticks then do nothing.
    if (s.caretHide > 0 || !s.caretHwnd) return;
    if (s.caretOn)
        CaretErase();
    else
        CaretDraw();
}

}  // namespace

// Painting hides the caret of the window it paints and shows it again afterwards.
void CaretHideForPaint(HWND h) {
    if (S().caretHwnd == h) CaretErase();
}
void CaretShowAfterPaint(HWND h) {
    if (S().caretHwnd == h) CaretDraw();
}

}  // namespace detail

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!Find(hwnd)) return FALSE;
    // There is one caret for all windows, so the previous one goes first, whichever window had it.
    DestroyCaret();
    InputState& s = S();
    s.caretHwnd = hwnd;
    // A width or height of zero or less falls back to the border metric.
    s.caretW = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    s.caretH = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    s.caretPos = POINT{0, 0};
    s.caretHide = 1;
    s.caretOn = false;
    s.caretTimer = SetTimer(nullptr, 0, GetCaretBlinkTime(), CaretBlink);
    return TRUE;
}

BOOL DestroyCaret() {
    InputState& s = S();
    if (!s.caretHwnd) return FALSE;
    // Must come before caretHwnd is cleared, because the inversion needs the window to restore its
    // pixels.
    CaretErase();
    if (s.caretTimer) KillTimer(nullptr, s.caretTimer);
    s.caretTimer = 0;
    s.caretHwnd = nullptr;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    InputState& s = S();
    // Null stands for whichever window has the caret.
    if (!s.caretHwnd || (hwnd && hwnd != s.caretHwnd)) return FALSE;
    // Calls to HideCaret add up and need as many calls here. The count stops at 0, so extra calls
    // are not saved against a later hide.
    if (s.caretHide > 0) --s.caretHide;
    if (s.caretHide == 0) CaretDraw();
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    InputState& s = S();
    if (!s.caretHwnd || (hwnd && hwnd != s.caretHwnd)) return FALSE;
    CaretErase();
    ++s.caretHide;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    InputState& s = S();
    if (!s.caretHwnd) return FALSE;
    bool wasOn = s.caretOn;
    // Erased at the old position first; changing caretPos earlier would leave an inverted block
    // behind.
    CaretErase();
    s.caretPos = POINT{x, y};
    // A shown caret is drawn at once even if it was in the dark half of its blink, so it can be
    // seen as it moves.
    if (wasOn || s.caretHide == 0) CaretDraw();
    return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
    if (!pt || !S().caretHwnd) return FALSE;
    *pt = S().caretPos;
    return TRUE;
}

UINT GetCaretBlinkTime() {
    // Milliseconds between two changes of the caret, so a full blink takes 1060.
    return 530;
}

BOOL MessageBeep(UINT type) {
    // No sound is made; the type is kept until TakeRecordedBeeps collects it.
    RecordBeep(type);
    return TRUE;
}

std::vector<UINT> TakeRecordedBeeps() {
    std::vector<UINT> r;
    // The swap hands the list over and leaves an empty one, so each beep is reported once.
    r.swap(S().beeps);
    return r;
}

}  // namespace win
