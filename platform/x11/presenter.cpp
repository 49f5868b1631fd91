// The X11 presenter: one X window per visible top-level window of the platform, only changed areas
// sent to the server, X input turned into the platform's input, the CLIPBOARD selection, and the
// screen facts of the display.
#include "platform/x11/presenter_x11.h"

#include <algorithm>

#include "platform/x11/flush.h"
#include "platform/x11/presenter_internal.h"

namespace win::x11 {
namespace detail {

State& G() {
    static State* s = new State;
    return *s;
}

int g_lastError = 0;

int OnXError(Display*, XErrorEvent* e) {
    g_lastError = e->error_code;
    return 0;
}

XWin* ById(Window id) {
    auto it = G().byId.find(id);
    return it == G().byId.end() ? nullptr : it->second;
}

XWin* ByHwnd(HWND h) {
    auto it = G().wins.find(h);
    return it == G().wins.end() ? nullptr : it->second.get();
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int Width(const RECT& r) {
    return static_cast<int>(r.right - r.left);
}
int Height(const RECT& r) {
    return static_cast<int>(r.bottom - r.top);
}

// ---- The connection ---------------------------------------------------------------------------------------

// Xlib reads from the socket while it sends and while it waits for a reply, and keeps what it read
// where a poll of the socket cannot see it; it hands it over when asked for events. Asking costs
// system calls even when nothing came, so the presenter asks only when something could be there:
// after its own requests or replies, when the connection read anything (a press and its release
// that came while a window's picture went out wait there, and nothing else would wake the loop
// for them), or when the socket is readable.
void NoteQuiet() {
    State& g = G();
    g.quiet = true;
    g.quietNext = NextRequest(g.dpy);
    g.quietRead = XLastKnownRequestProcessed(g.dpy);
    g.quietBytes = BytesRead(g.dpy);
}

bool StillQuiet() {
    State& g = G();
    return g.quiet && NextRequest(g.dpy) == g.quietNext && XLastKnownRequestProcessed(g.dpy) == g.quietRead &&
           BytesRead(g.dpy) == g.quietBytes && XEventsQueued(g.dpy, QueuedAlready) == 0;
}

bool SocketReadable() {
    pollfd p{G().fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// ---- Loop integration -------------------------------------------------------------------------------------

static void Shutdown();

// The rectangle a panel published for the window's button (_NET_WM_ICON_GEOMETRY: x, y, width,
// height in root coordinates).
static bool PanelButtonRect(HWND hwnd, RECT* out) {
    State& g = G();
    if (!g.running || !out) return false;
    XWin* xw = ByHwnd(hwnd);
    if (!xw) return false;
    const Atom geometry = XInternAtom(g.dpy, "_NET_WM_ICON_GEOMETRY", False);
    std::vector<long> v = CardinalProperty(xw->id, geometry);
    if (v.size() < 4 || v[2] <= 0 || v[3] <= 0) return false;
    *out = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                static_cast<LONG>(v[1] + v[3])};
    return true;
}

// The message loop calls this when it is about to block: handle what Xlib has already read, send
// what changed, and flush. True when it handled events or more are queued, so the loop looks at its
// queue again before it blocks (what is queued already never makes the connection readable).
static bool BeforeWait() {
    State& g = G();
    if (!g.running) return false;
    std::uint64_t before = g.eventsHandled;
    g.waitLooks = true;  // the wait watches the connection next
    Sync();
    if (!g.running) return false;
    // Once a window shows, the input method opens while the program would wait anyway.
    if (!g.imAsked &&
        std::any_of(g.wins.begin(), g.wins.end(), [](const auto& w) { return w.second->viewable; })) {
        OpenInputMethod(g.xFocus);
        XFlush(g.dpy);
    }
    return g.eventsHandled != before || XEventsQueued(g.dpy, QueuedAlready) > 0;
}

static void Shutdown() {
    State& g = G();
    ResetDnd();
    presenter::SetTaskbarButtonSource(nullptr);
    if (!g.running) return;
    loop::RemoveWaitFd(g.fd);
    presenter::SetChangeListener(nullptr);
    presenter::SetCursorListener(nullptr);
    presenter::SetKeyboardLayout(nullptr);
    SetMonitors({});
    SetClipboardBridge(ClipboardBridge{});
    if (g.cbtHook) UnhookWindowsHookEx(g.cbtHook);
    g.cbtHook = nullptr;
    for (auto& [h, xw] : g.wins) DestroyXWindow(xw.get());
    for (auto& [glyph, c] : g.fontCursors) XFreeCursor(g.dpy, c);
    if (g.blankCursor) XFreeCursor(g.dpy, g.blankCursor);
    if (g.im) XCloseIM(g.im);
    if (g.helper) XDestroyWindow(g.dpy, g.helper);
    XCloseDisplay(g.dpy);
    g.wins.clear();
    g.byId.clear();
    g.byFrame.clear();
    g.fontCursors.clear();
    g.stacking.clear();
    g.heldKeys.clear();
    g.blankCursor = g.currentCursor = 0;
    g.im = nullptr;
    g.imAsked = false;
    g.helper = 0;
    g.dpy = nullptr;
    g.fd = -1;
    g.running = false;
    g.clipOwned = false;
    g.clipText.clear();
    g.lastActive = g.focusWanted = nullptr;
    g.xFocus = 0;
    g.leftDown = false;
}

}  // namespace detail

using namespace detail;

bool StartPresenter(const PresenterOptions& options) {
    State& g = G();
    if (g.running) return true;
    const char* headless = std::getenv("QORVEL_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) return false;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    static bool threadsInitialised = false;
    if (!threadsInitialised) {
        XInitThreads();
        threadsInitialised = true;
    }
    // Text input needs a character type that knows UTF-8; numbers keep the "C" rules (only the
    // character type is set).
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    g = State{};
    g.dpy = dpy;
    g.options = options;
    g.programName =
        options.programName.empty() ? std::string(program_invocation_short_name) : options.programName;
    XSetErrorHandler(OnXError);
    g.screen = DefaultScreen(dpy);
    g.root = RootWindow(dpy, g.screen);
    g.fd = ConnectionNumber(dpy);
    g.visual = DefaultVisual(dpy, g.screen);
    g.depth = DefaultDepth(dpy, g.screen);
    XVisualInfo vi{};
    if (XMatchVisualInfo(dpy, g.screen, 32, TrueColor, &vi) && vi.red_mask == 0xFF0000 &&
        vi.green_mask == 0xFF00 && vi.blue_mask == 0xFF)
        g.argbVisual = vi.visual;
    g.shmAvailable = options.allowSharedMemory && XShmQueryExtension(dpy);
    int shapeEvent = 0, shapeError = 0;
    g.shapeAvailable = XShapeQueryExtension(dpy, &shapeEvent, &shapeError);
    int rrError = 0;
    if (XRRQueryExtension(dpy, &g.randrEventBase, &rrError)) {
        int major = 0, minor = 0;
        XRRQueryVersion(dpy, &major, &minor);
        g.randrAvailable = major > 1 || (major == 1 && minor >= 5);
    }
    // All atoms in one round trip, the compositing manager's selection of this screen too.
    const std::string cm = "_NET_WM_CM_S" + std::to_string(g.screen);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_PING",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_PID",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_WINDOW_OPACITY",
                           "_NET_WORKAREA",
                           "_NET_CURRENT_DESKTOP",
                           "_NET_SUPPORTED",
                           "_NET_WM_MOVERESIZE",
                           "_NET_ACTIVE_WINDOW",
                           "CLIPBOARD",
                           "TARGETS",
                           "TEXT",
                           "INCR",
                           "QORVEL_SELECTION",
                           "_NET_SUPPORTING_WM_CHECK",
                           "TIMESTAMP",
                           "WM_STATE",
                           cm.c_str()};
    constexpr int kAtoms = sizeof names / sizeof names[0];
    Atom atoms[kAtoms];
    XInternAtoms(dpy, const_cast<char**>(names), kAtoms, False, atoms);
    Atom* dst[kAtoms] = {
        &g.aProtocols, &g.aDelete,   &g.aPing,           &g.aMotif,      &g.aNetName,    &g.aUtf8,
        &g.aPid,       &g.aWinType,  &g.aTypeNormal,     &g.aTypeDialog, &g.aState,      &g.aStateAbove,
        &g.aOpacity,   &g.aWorkArea, &g.aCurrentDesktop, &g.aSupported,  &g.aMoveResize, &g.aActiveWindow,
        &g.aClipboard, &g.aTargets,  &g.aText,           &g.aIncr,       &g.aSelProp,    &g.aSupportingCheck,
        &g.aTimestamp, &g.aWmState,  &g.aCmSelection};
    for (int i = 0; i < kAtoms; ++i) *dst[i] = atoms[i];
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);
    g.helper = XCreateSimpleWindow(dpy, g.root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, g.helper, PropertyChangeMask);
    XSelectInput(dpy, g.root, PropertyChangeMask);
    if (g.randrAvailable) XRRSelectInput(dpy, g.root, RRScreenChangeNotifyMask);
    UpdateWmFacts();
    UpdateScreenFacts();
    g.running = true;
    g.cbtHook = SetWindowsHookEx(WH_CBT, &CbtProc, nullptr, 0);
    presenter::SetChangeListener([] { G().listChanged = true; });
    ClipboardBridge bridge;
    bridge.publish = [](const std::string& text) { PublishClipboard(text); };
    bridge.fetch = [](std::string* out) { return FetchClipboard(out); };
    SetClipboardBridge(std::move(bridge));
    presenter::SetCursorListener([] { G().cursorChanged = true; });
    presenter::SetKeyboardLayout(&TranslateKey);
    presenter::SetTaskbarButtonSource(&PanelButtonRect);
    // X events and the program's own wake-ups end the same wait.
    loop::AddWaitFd(
        g.fd, [] { Sync(); }, &BeforeWait);
    Sync();
    return true;
}

void StopPresenter() {
    Shutdown();
}

bool PresenterRunning() {
    return G().running;
}

void Sync() {
    State& g = G();
    if (!g.running) return;
    ProcessEvents();
    if (!g.running) return;
    if (g.clipEmptyPending) ClearProgramClipboard();
    // Changes announce themselves: the windowing layer's change and cursor listeners, and X events.
    if (g.listChanged || g.eventsHandled != g.eventsAtReconcile) Reconcile();
    if (g.cursorChanged) UpdateCursor();
    UpdateFocus();
    // Sends what was asked for and takes in what the server sent meanwhile; nothing to do when no
    // request was made since the connection was last quiet.
    if (!StillQuiet()) {
        FlushRequests(g.dpy, g.quietBytes);
        NoteQuiet();
    }
}

void RoundTrip() {
    State& g = G();
    if (g.running) XSync(g.dpy, False);
}

bool WaitForEvents(int timeoutMs) {
    State& g = G();
    if (!g.running) return false;
    if (XEventsQueued(g.dpy, QueuedAlready) > 0) return true;
    if (!StillQuiet()) {
        if (XPending(g.dpy)) return true;
        NoteQuiet();
    }
    int timeout = std::max(0, timeoutMs);
    std::uint64_t due = loop::NextTimerDueMs();
    if (due && !clock::IsManual()) {
        std::uint64_t now = clock::NowMs();
        timeout =
            due <= now
                ? 0
                : static_cast<int>(std::min<std::uint64_t>(due - now, static_cast<std::uint64_t>(timeout)));
    }
    pollfd p{g.fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout);
    g.waitLooks = r == 0;
    return r > 0;
}

unsigned long XWindowOf(HWND hwnd) {
    XWin* xw = ByHwnd(hwnd);
    return xw ? xw->id : 0;
}

std::vector<RECT> MonitorRects() {
    if (!G().running) {
        SIZE s = GetScreenSize();
        return {RECT{0, 0, s.cx, s.cy}};
    }
    return G().monitors;
}

PresenterFacts Facts() {
    State& g = G();
    PresenterFacts f;
    if (!g.running) return f;
    f.sharedMemory = g.shmAvailable;
    f.argbVisual = g.argbVisual != nullptr;
    f.compositing = g.compositing;
    f.moveResizeByWm = g.wmMoveResize;
    f.inputMethod = g.im != nullptr;
    return f;
}

}  // namespace win::x11
