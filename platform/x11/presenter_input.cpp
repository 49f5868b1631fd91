// X input turned into the platform's input, and moving and sizing through the window manager.
#include "platform/x11/presenter_internal.h"

namespace win::x11::detail {

// ---- Input ------------------------------------------------------------------------------------------------

// The screen point of a pointer event: the root window's coordinates, which are the platform's
// screen coordinates. (The event's own coordinates are relative to where the X window was when the
// server made the event; the platform window may have moved since, inside a move loop say, and
// adding its new place would count that move twice.)
static POINT ScreenPoint(int xRoot, int yRoot) {
    return POINT{xRoot, yRoot};
}

static void ReleaseHeldKeys() {
    State& g = G();
    for (auto& [code, vk] : g.heldKeys) presenter::KeyWithScanCode(vk, false, code);
    g.heldKeys.clear();
}

// The character that `keycode` types in keyboard group `group` with Shift and Caps Lock as given
// (0 for none).
static std::uint32_t LayoutCharacter(unsigned int keycode, unsigned int group, bool shift, bool caps) {
    State& g = G();
    XKeyEvent ev{};
    ev.type = KeyPress;
    ev.display = g.dpy;
    ev.root = ev.window = g.root;
    ev.keycode = keycode;
    ev.state = (shift ? ShiftMask : 0u) | (caps ? LockMask : 0u) | ((group & 3u) << 13);
    ev.same_screen = True;
    KeySym ks = NoSymbol;
    char buf[32];
    XLookupString(&ev, buf, sizeof buf, &ks, nullptr);
    return CodePointFromKeysym(ks);
}

// The keyboard layout behind TranslateMessage: the character of one of our keys (the scan code is
// the X key code) in the group it was pressed in. Keys we did not send, keypad keys and keys that
// type control characters are left to the built-in layout.
std::optional<std::uint32_t> TranslateKey(UINT vk, UINT scanCode, UINT group, const BYTE* keyState) {
    State& g = G();
    if (!g.running || scanCode < 8 || !keyState) return std::nullopt;
    auto code = static_cast<KeyCode>(scanCode);
    if (VirtualKeyFromKeysym(XkbKeycodeToKeysym(g.dpy, code, 0, 0)) != vk) return std::nullopt;
    std::uint32_t cp =
        LayoutCharacter(scanCode, group, (keyState[VK_SHIFT] & 0x80) != 0, (keyState[VK_CAPITAL] & 1) != 0);
    if (cp < 0x20 || cp == 0x7F) return std::nullopt;
    return cp;
}

static void HandleKey(XWin* xw, XKeyEvent& ev) {
    State& g = G();
    g.lastTime = ev.time;
    if (ev.type == KeyRelease) {
        auto it = g.heldKeys.find(ev.keycode);
        if (it != g.heldKeys.end()) {
            presenter::KeyWithScanCode(it->second, false, ev.keycode, XkbGroupForCoreState(ev.state));
            g.heldKeys.erase(it);
        }
        return;
    }
    unsigned int group = XkbGroupForCoreState(ev.state);
    KeySym ks = NoSymbol;
    std::string text;
    if (xw->ic) {
        char buf[64];
        Status st = 0;
        int n = Xutf8LookupString(xw->ic, &ev, buf, sizeof buf, &ks, &st);
        if (st == XBufferOverflow) {
            std::vector<char> big(static_cast<std::size_t>(n) + 1);
            n = Xutf8LookupString(xw->ic, &ev, big.data(), n, &ks, &st);
            if (st == XLookupChars || st == XLookupBoth)
                text.assign(big.data(), static_cast<std::size_t>(std::max(0, n)));
        } else if (st == XLookupChars || st == XLookupBoth) {
            text.assign(buf, static_cast<std::size_t>(std::max(0, n)));
        }
        if (st != XLookupKeySym && st != XLookupBoth) ks = NoSymbol;
    } else {
        char buf[32];
        XLookupString(&ev, buf, sizeof buf, &ks, nullptr);
        if (std::uint32_t cp = CodePointFromKeysym(ks)) text = Utf8Encode(cp);
    }
    // The key's own virtual key comes from its unshifted symbol of the first group (so a Cyrillic
    // layout still gives the letter keys their Latin names); keypad keys follow Num Lock.
    UINT vk = 0;
    bool keypad = ks >= XK_KP_Space && ks <= XK_KP_9;
    if (!keypad) vk = VirtualKeyFromKeysym(XkbKeycodeToKeysym(g.dpy, static_cast<KeyCode>(ev.keycode), 0, 0));
    if (!vk && ks != NoSymbol) vk = VirtualKeyFromKeysym(ks);
    bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
    // A held AltGr key (ISO_Level3_Shift, sent as the right Alt) selects characters, it makes no
    // chord: what it types is text.
    if (alt && !ctrl && !text.empty()) {
        bool altGr = false, plainAlt = false;
        for (const auto& [code, held] : g.heldKeys) {
            if (held != VK_RMENU && held != VK_LMENU && held != VK_MENU) continue;
            if (XkbKeycodeToKeysym(g.dpy, static_cast<KeyCode>(code), 0, 0) == XK_ISO_Level3_Shift)
                altGr = true;
            else
                plainAlt = true;
        }
        if (altGr && !plainAlt) alt = false;
    }
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    // What translating the key message will type: the layout's character for this key where the
    // layout (TranslateKey) answers for it, otherwise the built-in one.
    std::uint32_t translated = vk ? PlatformTranslation(vk, shift, caps) : 0;
    BYTE state[256] = {};
    if (shift) state[VK_SHIFT] = 0x80;
    if (caps) state[VK_CAPITAL] = 1;
    if (vk)
        if (std::optional<std::uint32_t> own = TranslateKey(vk, ev.keycode, group, state)) translated = *own;
    KeyDelivery d = PlanKeyPressTranslated(vk, text, translated, ctrl, alt);
    if (d.vk) {
        UINT scan = d.vk == vk ? ev.keycode : 0;  // a packet is no key of the layout
        presenter::KeyWithScanCode(d.vk, true, scan, group);
        auto it = g.heldKeys.find(ev.keycode);
        if (it != g.heldKeys.end() && it->second != d.vk)
            presenter::KeyWithScanCode(it->second, false, ev.keycode, group);
        g.heldKeys[ev.keycode] = d.vk;
    }
    if (!d.text.empty()) presenter::TypeText(d.text);
}

static void HandleButton(XWin* xw, const XButtonEvent& ev) {
    State& g = G();
    g.lastTime = ev.time;
    POINT pt = ScreenPoint(ev.x_root, ev.y_root);
    bool down = ev.type == ButtonPress;
    switch (ev.button) {
        case Button1:
            if (down) g.pressPoint = pt;
            g.leftDown = down;
            presenter::MouseButtonEvent(presenter::MouseButton::Left, down, pt);
            break;
        case Button2:
            presenter::MouseButtonEvent(presenter::MouseButton::Middle, down, pt);
            break;
        case Button3:
            presenter::MouseButtonEvent(presenter::MouseButton::Right, down, pt);
            break;
        case Button4:
            if (down) presenter::MouseWheel(WHEEL_DELTA, pt);
            break;
        case Button5:
            if (down) presenter::MouseWheel(-WHEEL_DELTA, pt);
            break;
        default:
            break;
    }
}

// What focus events of one batch amount to (handles, not pointers: handlers run program code).
struct FocusBatch {
    HWND gained = nullptr;
    Window gainedId = 0;
    bool lost = false;
};

// The server has the window at (x, y) in root coordinates with the given size: the platform follows.
static void FollowServerGeometry(XWin* xw, int x, int y, int width, int height) {
    RECT now{x, y, x + width, y + height};
    if (SameRect(now, xw->rect)) return;
    xw->rect = now;
    RECT platform{};
    if (!GetWindowRect(xw->hwnd, &platform) || SameRect(platform, now)) return;
    bool sized = Width(platform) != width || Height(platform) != height;
    SetWindowPos(xw->hwnd, nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE));
}

static void HandleConfigure(XWin* xw, const XConfigureEvent& ev) {
    State& g = G();
    if (ev.serial < xw->geomSerial) return;  // older than our last request
    int x = ev.x, y = ev.y;
    if (!ev.send_event && !xw->overrideRedirect) {
        Window child = 0;
        XTranslateCoordinates(g.dpy, xw->id, g.root, 0, 0, &x, &y, &child);
    }
    FollowServerGeometry(xw, x, y, ev.width, ev.height);
}

// The window manager moved the frame around our window (while it moves the window for the user it
// tells the window itself only at the end): the window's own place on the screen follows it.
static void HandleFrameConfigure(XWin* xw, const XConfigureEvent& ev) {
    State& g = G();
    if (ev.serial < xw->geomSerial) return;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(g.dpy, xw->id, g.root, 0, 0, &x, &y, &child)) return;
    FollowServerGeometry(xw, x, y, Width(xw->rect), Height(xw->rect));
}

// Our window went into a window manager's frame (or back to the root): watch the frame's moves.
static void HandleReparent(XWin* xw, const XReparentEvent& ev) {
    State& g = G();
    if (xw->frame) g.byFrame.erase(xw->frame);
    xw->frame = 0;
    Window top = ev.parent;
    for (int depth = 0; top != g.root && depth < 16; ++depth) {
        Window rootRet = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(g.dpy, top, &rootRet, &parent, &children, &n)) return;  // already gone
        if (children) XFree(children);
        if (parent == g.root) break;
        top = parent;
    }
    if (top == g.root) return;
    xw->frame = top;
    g.byFrame[top] = xw;
    XSelectInput(g.dpy, top, StructureNotifyMask);
}

// The window manager's record of the window's state (WM_STATE): true when it iconified the window.
static bool IconicByWm(XWin* xw) {
    std::vector<long> state = CardinalProperty(xw->id, G().aWmState);
    return !state.empty() && state[0] == IconicState;
}

static void HandleClientMessage(XWin* xw, const XClientMessageEvent& ev) {
    State& g = G();
    if (ev.format == 32 && HandleDndMessage(xw, ev)) return;
    if (ev.message_type != g.aProtocols || ev.format != 32) return;
    Atom what = static_cast<Atom>(ev.data.l[0]);
    if (what == g.aDelete) {
        // The window manager's close button: what our own close button does.
        if (IsWindowEnabled(xw->hwnd)) PostMessage(xw->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (what == g.aPing) {
        XEvent reply{};
        reply.xclient = ev;
        reply.xclient.window = g.root;
        XSendEvent(g.dpy, g.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    }
}

static void HandleEvent(XEvent& ev, FocusBatch& focus) {
    State& g = G();
    if (ev.type == g.randrEventBase + RRScreenChangeNotify && g.randrAvailable) {
        XRRUpdateConfiguration(&ev);
        UpdateScreenFacts();
        return;
    }
    switch (ev.type) {
        case MappingNotify:
            XRefreshKeyboardMapping(&ev.xmapping);
            return;
        case SelectionRequest:
            AnswerSelectionRequest(ev.xselectionrequest);
            return;
        case SelectionClear:
            if (ev.xselectionclear.selection == g.aClipboard && ev.xselectionclear.window == g.helper) {
                g.clipOwned = false;
                g.clipText.clear();
                ClearProgramClipboard();  // another program's text is the clipboard now
            }
            return;
        case PropertyNotify:
            if (ev.xproperty.window == g.root) {
                if (ev.xproperty.atom == g.aWorkArea || ev.xproperty.atom == g.aCurrentDesktop)
                    UpdateScreenFacts();
                if (ev.xproperty.atom == g.aSupported || ev.xproperty.atom == g.aSupportingCheck)
                    UpdateWmFacts();
            }
            if (ev.xproperty.time) g.lastTime = ev.xproperty.time;
            return;
        default:
            break;
    }
    if (auto fr = g.byFrame.find(ev.xany.window); fr != g.byFrame.end()) {
        XWin* owner = fr->second;
        if (ev.type == ConfigureNotify && IsWindow(owner->hwnd)) HandleFrameConfigure(owner, ev.xconfigure);
        if (ev.type == DestroyNotify) {
            owner->frame = 0;
            g.byFrame.erase(fr);
        }
        return;
    }
    XWin* xw = ById(ev.xany.window);
    if (!xw || !IsWindow(xw->hwnd)) return;
    switch (ev.type) {
        case Expose:
            // What the server lost before the whole window was sent again is there already.
            if (xw->wholeSerial != 0 && ev.xexpose.serial < xw->wholeSerial) break;
            xw->exposed.push_back(RECT{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                                       ev.xexpose.y + ev.xexpose.height});
            break;
        case ConfigureNotify:
            HandleConfigure(xw, ev.xconfigure);
            break;
        case ReparentNotify:
            HandleReparent(xw, ev.xreparent);
            break;
        case MapNotify:
            xw->viewable = true;
            if (xw->iconified) {
                // Brought back from the task bar.
                xw->iconified = false;
                if (IsIconic(xw->hwnd)) ShowWindow(xw->hwnd, SW_RESTORE);
            }
            break;
        case UnmapNotify:
            xw->viewable = false;
            if (xw->expectUnmaps > 0) {
                --xw->expectUnmaps;
            } else if (!xw->overrideRedirect && xw->mapped && !IsIconic(xw->hwnd) && IconicByWm(xw)) {
                // The window manager iconified it (a manager taking the window into its frame
                // unmaps it too, without iconifying it).
                xw->iconified = true;
                ShowWindow(xw->hwnd, SW_SHOWMINNOACTIVE);
            }
            break;
        case ButtonPress:
        case ButtonRelease:
            HandleButton(xw, ev.xbutton);
            break;
        case MotionNotify: {
            // Only the latest position of a run of motions matters. The run ends at the first
            // other event: a press and release between two motions (a quick click) keep their
            // place, and the motion after them still comes after them.
            XEvent next;
            while (XEventsQueued(g.dpy, QueuedAlready) > 0) {
                XPeekEvent(g.dpy, &next);
                if (next.type != MotionNotify || next.xmotion.window != xw->id) break;
                XNextEvent(g.dpy, &next);
                ev = next;
            }
            g.lastTime = ev.xmotion.time;
            presenter::MouseMove(ScreenPoint(ev.xmotion.x_root, ev.xmotion.y_root));
            break;
        }
        case EnterNotify:
        case LeaveNotify:
            if (ev.xcrossing.mode != NotifyNormal || ev.xcrossing.detail == NotifyInferior) break;
            g.lastTime = ev.xcrossing.time;
            presenter::MouseMove(ScreenPoint(ev.xcrossing.x_root, ev.xcrossing.y_root));
            break;
        case KeyPress:
        case KeyRelease:
            HandleKey(xw, ev.xkey);
            break;
        case FocusIn:
            if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab ||
                ev.xfocus.detail == NotifyPointer)
                break;
            if (xw->ic) XSetICFocus(xw->ic);
            // Older than our last focus request: the server's answer to that request follows.
            if (ev.xfocus.serial < g.focusSerial) break;
            focus.gained = xw->hwnd;
            focus.gainedId = xw->id;
            focus.lost = false;
            break;
        case FocusOut:
            if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab ||
                ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior)
                break;
            if (xw->ic) XUnsetICFocus(xw->ic);
            if (ev.xfocus.serial < g.focusSerial) break;
            if (focus.gained == xw->hwnd) focus.gained = nullptr;
            // A window the program has already made inactive (a popup it hid) losing the focus is
            // no news: the program's active window gets the focus next (UpdateFocus).
            if ((g.xFocus == xw->id || !focus.gained) && GetActiveWindow() == xw->hwnd) focus.lost = true;
            break;
        case ClientMessage:
            HandleClientMessage(xw, ev.xclient);
            break;
        case SelectionNotify:
            HandleDndSelection(xw, ev.xselection);
            break;
        default:
            break;
    }
}

void ProcessEvents() {
    State& g = G();
    FocusBatch focus;
    // Nothing to read while the connection is quiet and the socket is not readable. Right before
    // or after a wait's own look at the socket (the message loop's, WaitForEvents) it is not looked
    // at again here: what comes meanwhile wakes that wait, which handles it.
    const bool waitLooks = std::exchange(g.waitLooks, false);
    if (StillQuiet() && (waitLooks || !SocketReadable())) return;
    // A handler runs program code, which may stop the presenter (and close the connection).
    while (g.running && XPending(g.dpy)) {
        XEvent ev;
        XNextEvent(g.dpy, &ev);
        // A property of one of our own windows (its title, opacity or state as set for it) changes
        // nothing that is shown: it leaves the windows as they were reconciled.
        const bool ownProperty = ev.type == PropertyNotify && ev.xproperty.window != g.root &&
                                 ById(ev.xproperty.window) != nullptr;
        if (!ownProperty) ++g.eventsHandled;
        // A key before any window showed: the input method opens now, to see this key already.
        if ((ev.type == KeyPress || ev.type == KeyRelease) && !g.imAsked) OpenInputMethod(ev.xkey.window);
        if (XFilterEvent(&ev, None)) continue;
        HandleEvent(ev, focus);
    }
    if (!g.running) return;
    NoteQuiet();  // the last XPending sent everything and found nothing more
    if (focus.gained) {
        HWND h = focus.gained;
        // The focus came to the window we last gave it to, but the program has activated another
        // window since (not yet given the focus): this is the server answering our own request,
        // older than the program's choice, which goes to the server next (UpdateFocus). The
        // choice may be noted already and wait for its window to be mapped (a window just shown,
        // whose focus is asked for once it is on the screen).
        const bool ourOwnAnswer =
            focus.gainedId == g.xFocus &&
            (GetActiveWindow() != g.lastActive || (g.focusWanted != nullptr && g.focusWanted != h));
        g.xFocus = focus.gainedId;
        if (ourOwnAnswer) return;
        if (IsWindow(h) && IsWindowEnabled(h) && GetActiveWindow() != h &&
            !(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
            SetActiveWindow(h);
        g.lastActive = GetActiveWindow();
        if (g.lastActive != h) g.focusWanted = g.lastActive;  // a modal dialog keeps the focus
    } else if (focus.lost) {
        g.xFocus = 0;
        ReleaseHeldKeys();
        if (g.leftDown) {
            g.leftDown = false;
        }
        if (GetActiveWindow()) SetActiveWindow(nullptr);
        g.lastActive = nullptr;
    }
}

// ---- Moving and sizing through the window manager ---------------------------------------------------------

LRESULT CbtProc(int code, WPARAM wp, LPARAM lp) {
    State& g = G();
    if (code == HCBT_MOVESIZE && g.running && g.wmMoveResize && g.leftDown) {
        HWND h = reinterpret_cast<HWND>(wp);
        XWin* xw = ByHwnd(h);
        if (xw && xw->id && !xw->overrideRedirect && xw->viewable) {
            LRESULT ht =
                SendMessage(h, WM_NCHITTEST, 0,
                            MAKELPARAM(static_cast<WORD>(g.pressPoint.x), static_cast<WORD>(g.pressPoint.y)));
            long dir = -1;
            switch (ht) {
                case HTCAPTION:
                    dir = 8;
                    break;
                case HTTOPLEFT:
                    dir = 0;
                    break;
                case HTTOP:
                    dir = 1;
                    break;
                case HTTOPRIGHT:
                    dir = 2;
                    break;
                case HTRIGHT:
                    dir = 3;
                    break;
                case HTBOTTOMRIGHT:
                    dir = 4;
                    break;
                case HTBOTTOM:
                    dir = 5;
                    break;
                case HTBOTTOMLEFT:
                    dir = 6;
                    break;
                case HTLEFT:
                    dir = 7;
                    break;
                default:
                    break;
            }
            if (dir >= 0) {
                XUngrabPointer(g.dpy, g.lastTime);
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = xw->id;
                e.xclient.message_type = g.aMoveResize;
                e.xclient.format = 32;
                e.xclient.data.l[0] = g.pressPoint.x;
                e.xclient.data.l[1] = g.pressPoint.y;
                e.xclient.data.l[2] = dir;
                e.xclient.data.l[3] = Button1;
                e.xclient.data.l[4] = 1;
                XSendEvent(g.dpy, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
                XFlush(g.dpy);
                // The window manager has the pointer now: the button's release will not reach us.
                g.leftDown = false;
                presenter::MouseButtonEvent(presenter::MouseButton::Left, false, g.pressPoint);
                return 1;
            }
        }
    }
    return CallNextHookEx(g.cbtHook, code, wp, lp);
}

}  // namespace win::x11::detail
