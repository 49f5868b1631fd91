// The X11 presenter: one X window per visible top-level window of the platform, only changed areas
// sent to the server, X input turned into the platform's input, the CLIPBOARD selection, and the
// screen facts of the display.
#include "platform/x11/presenter_x11.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

// Xlib names a constant like the platform's cursor-shape query.
#undef CursorShape

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/gdi/surface_dc.h"
#include "platform/sys/clock.h"
#include "platform/win/presenter.h"
#include "platform/x11/keymap.h"

namespace win::x11 {
namespace {

// ---- State -------------------------------------------------------------------------------------------------

struct XWin {
    HWND hwnd = nullptr;
    Window id = 0;
    GC gc = nullptr;
    XIC ic = nullptr;
    bool overrideRedirect = false;
    bool argb = false;
    Colormap colormap = 0;
    RECT rect{};                   // geometry last sent to (or learnt from) the server, screen coordinates
    unsigned long geomSerial = 0;  // configure events older than our last request are stale
    std::string title;
    bool titleSet = false;
    Window transientFor = 0;
    Window frame = 0;              // the window manager's frame around it (0: a child of the root)
    bool topmost = false;
    BYTE opacity = 255;
    bool clickThrough = false;
    bool mapped = false;     // shown (we asked for it)
    bool viewable = false;   // the server reported it mapped
    bool iconified = false;
    int expectUnmaps = 0;
    // Contents
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmImage = false;
    std::vector<RECT> exposed;  // window coordinates
    // Shape
    bool shaped = false;
    bool hadRegion = false;
    std::vector<RECT> region;
    bool pixelMask = false;
};

struct State {
    bool running = false;
    Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    int fd = -1;
    Visual* visual = nullptr;
    int depth = 0;
    Visual* argbVisual = nullptr;
    bool shmAvailable = false;
    bool shapeAvailable = false;
    bool randrAvailable = false;
    int randrEventBase = 0;
    bool compositing = false;
    bool wmPresent = false;  // a window manager that follows the desktop conventions runs
    bool wmMoveResize = false;
    bool wmActiveWindow = false;
    Window helper = 0;  // owns the selection, receives conversions
    XIM im = nullptr;
    PresenterOptions options;
    std::string programName;
    std::map<HWND, std::unique_ptr<XWin>> wins;
    std::unordered_map<Window, XWin*> byId;
    std::unordered_map<Window, XWin*> byFrame;
    std::vector<HWND> stacking;  // our mapped windows bottom first, as last restacked
    // Atoms
    Atom aProtocols = 0, aDelete = 0, aPing = 0, aMotif = 0, aNetName = 0, aUtf8 = 0, aPid = 0,
         aWinType = 0, aTypeNormal = 0, aTypeDialog = 0, aState = 0, aStateAbove = 0, aOpacity = 0,
         aWorkArea = 0, aCurrentDesktop = 0, aSupported = 0, aMoveResize = 0, aActiveWindow = 0,
         aClipboard = 0, aTargets = 0, aText = 0, aIncr = 0, aSelProp = 0, aCmSelection = 0,
         aSupportingCheck = 0, aTimestamp = 0, aWmState = 0;
    // Input
    Time lastTime = CurrentTime;
    POINT pressPoint{};
    bool leftDown = false;
    std::map<unsigned int, UINT> heldKeys;  // keycode -> virtual key sent
    std::map<unsigned int, unsigned int> keyGroups;  // keycode -> keyboard group at its last press
    HWND lastActive = nullptr;
    HWND focusWanted = nullptr;
    Window xFocus = 0;
    HHOOK cbtHook = nullptr;
    // Cursor
    std::map<unsigned int, Cursor> fontCursors;
    Cursor blankCursor = 0;
    Cursor currentCursor = 0;
    bool cursorChanged = true;
    // Clipboard
    std::string clipText;
    bool clipOwned = false;
    bool clipEmptyPending = false;
    // Screen
    std::vector<RECT> monitors;
    bool listChanged = true;
    std::uint64_t eventsHandled = 0;
    std::uint64_t eventsAtReconcile = 0;
};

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

int Width(const RECT& r) { return static_cast<int>(r.right - r.left); }
int Height(const RECT& r) { return static_cast<int>(r.bottom - r.top); }

// ---- Screen facts ------------------------------------------------------------------------------------------

std::vector<long> CardinalProperty(Window w, Atom prop) {
    State& g = G();
    std::vector<long> out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g.dpy, w, prop, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32) {
            const long* v = reinterpret_cast<const long*>(data);
            out.assign(v, v + count);
        }
        XFree(data);
    }
    return out;
}

void UpdateWmFacts() {
    State& g = G();
    g.wmPresent = false;
    g.wmMoveResize = false;
    g.wmActiveWindow = false;
    // A compositing manager may run without a window manager, or beside one.
    g.compositing = XGetSelectionOwner(g.dpy, g.aCmSelection) != None;
    std::vector<long> check = CardinalProperty(g.root, g.aSupportingCheck);
    if (check.empty() || check[0] == 0) return;  // no window manager that follows the conventions
    g.wmPresent = true;
    for (long a : CardinalProperty(g.root, g.aSupported)) {
        if (static_cast<Atom>(a) == g.aMoveResize) g.wmMoveResize = true;
        if (static_cast<Atom>(a) == g.aActiveWindow) g.wmActiveWindow = true;
    }
}

void UpdateScreenFacts() {
    State& g = G();
    int w = DisplayWidth(g.dpy, g.screen), h = DisplayHeight(g.dpy, g.screen);
    SetScreenSize(w, h);
    RECT screen{0, 0, w, h};
    RECT workBox = screen;
    std::vector<long> area = CardinalProperty(g.root, g.aWorkArea);
    if (area.size() >= 4) {
        std::size_t desk = 0;
        std::vector<long> cur = CardinalProperty(g.root, g.aCurrentDesktop);
        if (!cur.empty() && cur[0] >= 0 && (static_cast<std::size_t>(cur[0]) + 1) * 4 <= area.size())
            desk = static_cast<std::size_t>(cur[0]);
        RECT wa{static_cast<LONG>(area[desk * 4]), static_cast<LONG>(area[desk * 4 + 1]),
                static_cast<LONG>(area[desk * 4] + area[desk * 4 + 2]),
                static_cast<LONG>(area[desk * 4 + 1] + area[desk * 4 + 3])};
        RECT clipped;
        if (IntersectRect(&clipped, &wa, &screen)) {
            SetWorkArea(clipped);
            workBox = clipped;
        }
    }
    g.monitors.clear();
    if (g.randrAvailable) {
        int n = 0;
        XRRMonitorInfo* mons = XRRGetMonitors(g.dpy, g.root, True, &n);
        if (mons) {
            for (int i = 0; i < n; ++i) {
                RECT r{mons[i].x, mons[i].y, mons[i].x + mons[i].width, mons[i].y + mons[i].height};
                if (mons[i].primary)
                    g.monitors.insert(g.monitors.begin(), r);
                else
                    g.monitors.push_back(r);
            }
            XRRFreeMonitors(mons);
        }
    }
    if (g.monitors.empty()) {
        int ev = 0, err = 0;
        if (XineramaQueryExtension(g.dpy, &ev, &err) && XineramaIsActive(g.dpy)) {
            int n = 0;
            XineramaScreenInfo* s = XineramaQueryScreens(g.dpy, &n);
            for (int i = 0; s && i < n; ++i)
                g.monitors.push_back(RECT{s[i].x_org, s[i].y_org, s[i].x_org + s[i].width, s[i].y_org + s[i].height});
            if (s) XFree(s);
        }
    }
    if (g.monitors.empty()) g.monitors.push_back(screen);
    // Each monitor's work area is its part of the desktop's work area.
    std::vector<MonitorDesc> descs;
    for (const RECT& m : g.monitors) {
        MonitorDesc d{m, m};
        RECT part;
        if (IntersectRect(&part, &m, &workBox)) d.work = part;
        descs.push_back(d);
    }
    SetMonitors(descs);
}

// ---- Images ------------------------------------------------------------------------------------------------

void FreeImage(XWin* xw) {
    State& g = G();
    if (!xw->image) return;
    if (xw->shmImage) {
        XShmDetach(g.dpy, &xw->shm);
        xw->image->data = nullptr;
        XDestroyImage(xw->image);
        shmdt(xw->shm.shmaddr);
    } else {
        XDestroyImage(xw->image);  // frees the data too
    }
    xw->image = nullptr;
    xw->shmImage = false;
}

bool MakeImage(XWin* xw, int w, int h) {
    State& g = G();
    FreeImage(xw);
    Visual* visual = xw->argb ? g.argbVisual : g.visual;
    int depth = xw->argb ? 32 : g.depth;
    w = std::max(1, w);
    h = std::max(1, h);
    if (g.shmAvailable) {
        XImage* img = XShmCreateImage(g.dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &xw->shm,
                                      static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (img) {
            std::size_t bytes = static_cast<std::size_t>(img->bytes_per_line) * static_cast<std::size_t>(h);
            xw->shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* addr = xw->shm.shmid >= 0 ? shmat(xw->shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (addr != reinterpret_cast<void*>(-1)) {
                xw->shm.shmaddr = static_cast<char*>(addr);
                xw->shm.readOnly = False;
                img->data = xw->shm.shmaddr;
                g_lastError = 0;
                Status ok = XShmAttach(g.dpy, &xw->shm);
                XSync(g.dpy, False);
                shmctl(xw->shm.shmid, IPC_RMID, nullptr);  // goes away once both sides detach
                if (ok && g_lastError == 0) {
                    xw->image = img;
                    xw->shmImage = true;
                    return true;
                }
                shmdt(addr);
            } else if (xw->shm.shmid >= 0) {
                shmctl(xw->shm.shmid, IPC_RMID, nullptr);
            }
            img->data = nullptr;
            XDestroyImage(img);
        }
        g.shmAvailable = false;  // the server cannot share memory with us: plain requests from now on
    }
    int pad = depth > 16 ? 32 : (depth > 8 ? 16 : 8);
    XImage* img = XCreateImage(g.dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), pad, 0);
    if (!img) return false;
    img->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(img->bytes_per_line), static_cast<std::size_t>(h)));
    if (!img->data) {
        XDestroyImage(img);
        return false;
    }
    xw->image = img;
    return true;
}

// Number of the lowest set bit and the width of a colour mask.
void MaskShape(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    if (!mask) return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

bool NativeLayout(const XImage* img) {
    static const std::uint32_t probe = 1;
    bool littleHost = *reinterpret_cast<const unsigned char*>(&probe) == 1;
    return img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
           img->blue_mask == 0xFF && (img->byte_order == LSBFirst) == littleHost;
}

// Copies an area (window coordinates, inside both the surface and the image) into the image.
void CopyArea(XWin* xw, const presenter::TopLevelView& v, const RECT& r) {
    XImage* img = xw->image;
    if (NativeLayout(img)) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* src = v.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) +
                                       static_cast<std::size_t>(r.left);
            char* dst = img->data + static_cast<std::size_t>(y) * static_cast<std::size_t>(img->bytes_per_line) +
                        static_cast<std::size_t>(r.left) * 4;
            std::memcpy(dst, src, static_cast<std::size_t>(r.right - r.left) * 4);
        }
        return;
    }
    int rs, rb, gs, gb, bs, bb;
    MaskShape(img->red_mask, &rs, &rb);
    MaskShape(img->green_mask, &gs, &gb);
    MaskShape(img->blue_mask, &bs, &bb);
    auto scale = [](unsigned c, int shift, int bits) -> unsigned long {
        if (bits <= 0) return 0;
        unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(c) << (bits - 8) : c >> (8 - bits);
        return scaled << shift;
    };
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            std::uint32_t p = v.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) + static_cast<std::size_t>(x)];
            unsigned long px = scale((p >> 16) & 0xFF, rs, rb) | scale((p >> 8) & 0xFF, gs, gb) | scale(p & 0xFF, bs, bb);
            if (xw->argb) px |= static_cast<unsigned long>(p >> 24) << 24;
            XPutPixel(img, static_cast<int>(x), static_cast<int>(y), px);
        }
}

// The part of an area (window coordinates) whose pixels differ from what was last sent; false when
// nothing changed. The platform may report more than it changed; only real changes go out.
bool ChangedPart(XWin* xw, const presenter::TopLevelView& v, const RECT& r, RECT* out) {
    XImage* img = xw->image;
    if (!NativeLayout(img)) {
        *out = r;
        return true;
    }
    LONG minX = r.right, maxX = r.left, minY = r.bottom, maxY = r.top;
    std::size_t width = static_cast<std::size_t>(r.right - r.left);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* src = v.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) +
                                   static_cast<std::size_t>(r.left);
        const auto* dst = reinterpret_cast<const std::uint32_t*>(
            img->data + static_cast<std::size_t>(y) * static_cast<std::size_t>(img->bytes_per_line) +
            static_cast<std::size_t>(r.left) * 4);
        if (std::memcmp(src, dst, width * 4) == 0) continue;
        std::size_t first = 0, last = width;
        while (first < width && src[first] == dst[first]) ++first;
        while (last > first && src[last - 1] == dst[last - 1]) --last;
        minX = std::min<LONG>(minX, r.left + static_cast<LONG>(first));
        maxX = std::max<LONG>(maxX, r.left + static_cast<LONG>(last));
        minY = std::min(minY, y);
        maxY = std::max(maxY, y + 1);
    }
    if (minX >= maxX || minY >= maxY) return false;
    *out = RECT{minX, minY, maxX, maxY};
    return true;
}

// ---- Window properties -------------------------------------------------------------------------------------

bool IsPopupStyle(DWORD style, DWORD exStyle) {
    if (exStyle & WS_EX_TOOLWINDOW) return true;
    if (exStyle & WS_EX_APPWINDOW) return false;  // asks for a place on the task bar: a real window
    return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
}

void SetTitle(XWin* xw, const std::string& title) {
    State& g = G();
    XChangeProperty(g.dpy, xw->id, g.aNetName, g.aUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // WM_NAME for older tools: the text as the locale-independent compound text when it converts.
    XTextProperty tp{};
    char* list[1] = {const_cast<char*>(title.c_str())};
    if (Xutf8TextListToTextProperty(g.dpy, list, 1, XStdICCTextStyle, &tp) >= Success && tp.value) {
        XSetWMName(g.dpy, xw->id, &tp);
        XFree(tp.value);
    }
    xw->title = title;
    xw->titleSet = true;
}

void SendNetWmState(XWin* xw, bool add, Atom state) {
    State& g = G();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xw->id;
    e.xclient.message_type = g.aState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = add ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(state);
    e.xclient.data.l[3] = 1;
    XSendEvent(g.dpy, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void ApplyTopmost(XWin* xw, bool topmost) {
    State& g = G();
    if (xw->overrideRedirect) {
        xw->topmost = topmost;
        return;
    }
    if (xw->mapped) {
        SendNetWmState(xw, topmost, g.aStateAbove);
    } else if (topmost) {
        XChangeProperty(g.dpy, xw->id, g.aState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&g.aStateAbove), 1);
    } else {
        XDeleteProperty(g.dpy, xw->id, g.aState);
    }
    xw->topmost = topmost;
}

void ApplyOpacity(XWin* xw, BYTE alpha) {
    State& g = G();
    if (alpha == 255) {
        XDeleteProperty(g.dpy, xw->id, g.aOpacity);
    } else {
        unsigned long v = static_cast<unsigned long>(alpha) * 0x01010101ul;
        XChangeProperty(g.dpy, xw->id, g.aOpacity, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&v), 1);
    }
    xw->opacity = alpha;
}

void ApplyClickThrough(XWin* xw, bool on) {
    State& g = G();
    if (!g.shapeAvailable) return;
    if (on)
        XShapeCombineRectangles(g.dpy, xw->id, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(g.dpy, xw->id, ShapeInput, 0, 0, None, ShapeSet);
    xw->clickThrough = on;
}

Cursor CursorFor(int shape, bool hidden) {
    State& g = G();
    if (hidden) {
        if (!g.blankCursor) {
            static const char zero[1] = {0};
            Pixmap p = XCreateBitmapFromData(g.dpy, g.root, zero, 1, 1);
            XColor black{};
            g.blankCursor = XCreatePixmapCursor(g.dpy, p, p, &black, &black, 0, 0);
            XFreePixmap(g.dpy, p);
        }
        return g.blankCursor;
    }
    unsigned int glyph = CursorFontGlyph(shape);
    auto it = g.fontCursors.find(glyph);
    if (it != g.fontCursors.end()) return it->second;
    Cursor c = XCreateFontCursor(g.dpy, glyph);
    g.fontCursors[glyph] = c;
    return c;
}

void DestroyXWindow(XWin* xw) {
    State& g = G();
    if (!xw->id) return;
    if (xw->ic) XDestroyIC(xw->ic);
    xw->ic = nullptr;
    FreeImage(xw);
    if (xw->gc) XFreeGC(g.dpy, xw->gc);
    xw->gc = nullptr;
    XDestroyWindow(g.dpy, xw->id);
    if (xw->colormap) XFreeColormap(g.dpy, xw->colormap);
    xw->colormap = 0;
    g.byId.erase(xw->id);
    if (xw->frame) g.byFrame.erase(xw->frame);
    xw->frame = 0;
    if (g.xFocus == xw->id) g.xFocus = 0;
    xw->id = 0;
    xw->mapped = xw->viewable = xw->iconified = false;
    xw->titleSet = false;
    xw->transientFor = 0;
    xw->shaped = xw->hadRegion = xw->pixelMask = false;
    xw->region.clear();
    xw->exposed.clear();
    g.stacking.erase(std::remove(g.stacking.begin(), g.stacking.end(), xw->hwnd), g.stacking.end());
}

void CreateXWindow(XWin* xw, const presenter::TopLevelView& v, bool overrideRedirect, bool argb, bool owned) {
    State& g = G();
    xw->overrideRedirect = overrideRedirect;
    xw->argb = argb;
    XSetWindowAttributes a{};
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWOverrideRedirect;
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.override_redirect = overrideRedirect ? True : False;
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                   PropertyChangeMask;
    if (overrideRedirect) {
        a.save_under = True;
        mask |= CWSaveUnder;
    }
    Visual* visual = g.visual;
    int depth = g.depth;
    if (argb) {
        visual = g.argbVisual;
        depth = 32;
        xw->colormap = XCreateColormap(g.dpy, g.root, visual, AllocNone);
        a.colormap = xw->colormap;
        mask |= CWColormap;
    }
    int w = std::max(1, Width(v.screenRect)), h = std::max(1, Height(v.screenRect));
    xw->id = XCreateWindow(g.dpy, g.root, static_cast<int>(v.screenRect.left), static_cast<int>(v.screenRect.top),
                           static_cast<unsigned>(w), static_cast<unsigned>(h), 0, depth, InputOutput, visual, mask, &a);
    xw->rect = v.screenRect;
    g.byId[xw->id] = xw;
    xw->gc = XCreateGC(g.dpy, xw->id, 0, nullptr);

    Atom protocols[2] = {g.aDelete, g.aPing};
    XSetWMProtocols(g.dpy, xw->id, protocols, 2);
    // Our own frame is drawn into the window: no decorations from the window manager.
    long motif[5] = {2 /* decorations field valid */, 0, 0, 0, 0};
    XChangeProperty(g.dpy, xw->id, g.aMotif, g.aMotif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    XClassHint cls;
    std::string resClass = g.programName;
    if (!resClass.empty()) resClass[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(resClass[0])));
    cls.res_name = const_cast<char*>(g.programName.c_str());
    cls.res_class = const_cast<char*>(resClass.c_str());
    XSetClassHint(g.dpy, xw->id, &cls);
    long pid = static_cast<long>(getpid());
    XChangeProperty(g.dpy, xw->id, g.aPid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    XSizeHints* sh = XAllocSizeHints();
    if (sh) {
        sh->flags = USPosition | USSize | PPosition | PSize;
        sh->x = static_cast<int>(v.screenRect.left);
        sh->y = static_cast<int>(v.screenRect.top);
        sh->width = w;
        sh->height = h;
        XSetWMNormalHints(g.dpy, xw->id, sh);
        XFree(sh);
    }
    XWMHints* wh = XAllocWMHints();
    if (wh) {
        wh->flags = InputHint | StateHint;
        wh->input = True;
        wh->initial_state = NormalState;
        XSetWMHints(g.dpy, xw->id, wh);
        XFree(wh);
    }
    Atom type = owned ? g.aTypeDialog : g.aTypeNormal;
    XChangeProperty(g.dpy, xw->id, g.aWinType, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    if (g.currentCursor) XDefineCursor(g.dpy, xw->id, g.currentCursor);
    if (g.im) {
        xw->ic = XCreateIC(g.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xw->id,
                           XNFocusWindow, xw->id, nullptr);
        if (xw->ic) {
            unsigned long filter = 0;
            if (!XGetICValues(xw->ic, XNFilterEvents, &filter, nullptr) && filter)
                XSelectInput(g.dpy, xw->id, a.event_mask | static_cast<long>(filter));
        }
    }
    MakeImage(xw, w, h);
}

// ---- Shapes ------------------------------------------------------------------------------------------------

void ApplyShape(XWin* xw, const presenter::TopLevelView& v, bool needMask, bool contentChanged) {
    State& g = G();
    if (!g.shapeAvailable) return;
    bool regionChanged = v.hasRegion != xw->hadRegion || (v.hasRegion && v.region != xw->region);
    if (!regionChanged && !needMask && !xw->pixelMask) return;
    if (!regionChanged && needMask == xw->pixelMask && !contentChanged) return;
    int w = v.width, h = v.height;
    if (!v.hasRegion && !needMask) {
        XShapeCombineMask(g.dpy, xw->id, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        if (v.hasRegion) {
            for (const RECT& r : v.region) {
                RECT c;
                RECT all{0, 0, w, h};
                if (!IntersectRect(&c, &r, &all)) continue;
                rects.push_back(XRectangle{static_cast<short>(c.left), static_cast<short>(c.top),
                                           static_cast<unsigned short>(c.right - c.left),
                                           static_cast<unsigned short>(c.bottom - c.top)});
            }
        } else {
            rects.push_back(XRectangle{0, 0, static_cast<unsigned short>(w), static_cast<unsigned short>(h)});
        }
        XShapeCombineRectangles(g.dpy, xw->id, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                                ShapeSet, Unsorted);
        if (needMask && v.pixels && w > 0 && h > 0) {
            // One bit per pixel, least significant bit first, rows padded to bytes.
            std::size_t bpl = (static_cast<std::size_t>(w) + 7) / 8;
            std::vector<char> bits(bpl * static_cast<std::size_t>(h), 0);
            std::uint32_t key = ((v.colorKey & 0xFF) << 16) | (v.colorKey & 0xFF00) | ((v.colorKey >> 16) & 0xFF);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint32_t p = v.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) + static_cast<std::size_t>(x)];
                    bool shown = true;
                    if (v.colorKeyed && (p & 0xFFFFFF) == key) shown = false;
                    if (v.perPixelAlpha && (p >> 24) == 0) shown = false;
                    if (shown) bits[static_cast<std::size_t>(y) * bpl + static_cast<std::size_t>(x) / 8] |= static_cast<char>(1 << (x % 8));
                }
            Pixmap pm = XCreateBitmapFromData(g.dpy, xw->id, bits.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
            XShapeCombineMask(g.dpy, xw->id, ShapeBounding, 0, 0, pm, ShapeIntersect);
            XFreePixmap(g.dpy, pm);
        }
    }
    xw->hadRegion = v.hasRegion;
    xw->region = v.region;
    xw->pixelMask = needMask;
    xw->shaped = v.hasRegion || needMask;
}

// ---- Clipboard ---------------------------------------------------------------------------------------------

void ClearProgramClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
        G().clipEmptyPending = false;
    } else {
        G().clipEmptyPending = true;  // the program has it open: later
    }
}

void PublishClipboard(const std::string& text) {
    State& g = G();
    if (!g.running) return;
    g.clipText = text;
    // The server's current time: a copy made without recent input (or after another program's
    // later copy) must still take the clipboard.
    XSetSelectionOwner(g.dpy, g.aClipboard, g.helper, CurrentTime);
    g.clipOwned = XGetSelectionOwner(g.dpy, g.aClipboard) == g.helper;
    XFlush(g.dpy);
}

// Waits for an event of `type` on the helper window for which `match` holds.
template <typename Match>
bool WaitHelperEvent(int type, XEvent* ev, int timeoutMs, Match match) {
    State& g = G();
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        while (XCheckTypedWindowEvent(g.dpy, g.helper, type, ev))
            if (match(*ev)) return true;
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (spent >= timeoutMs) return false;
        pollfd p{g.fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(timeoutMs - spent));
        XEventsQueued(g.dpy, QueuedAfterReading);
    }
}

constexpr std::size_t kMaxPasteBytes = std::size_t{64} << 20;

bool ReadSelection(Atom target, std::string* out) {
    State& g = G();
    XDeleteProperty(g.dpy, g.helper, g.aSelProp);
    XConvertSelection(g.dpy, g.aClipboard, target, g.aSelProp, g.helper, CurrentTime);
    XFlush(g.dpy);
    XEvent ev;
    if (!WaitHelperEvent(SelectionNotify, &ev, 1000, [&](const XEvent& e) {
            return e.xselection.selection == g.aClipboard;
        }))
        return false;
    if (ev.xselection.property == None) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g.dpy, g.helper, g.aSelProp, 0, static_cast<long>(kMaxPasteBytes / 4), True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    std::string bytes;
    bool incr = type == g.aIncr;
    if (data) {
        if (!incr && format == 8) bytes.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (incr) {
        // The owner sends the text in pieces, each when we deleted the previous one.
        for (;;) {
            if (!WaitHelperEvent(PropertyNotify, &ev, 1000, [&](const XEvent& e) {
                    return e.xproperty.atom == g.aSelProp && e.xproperty.state == PropertyNewValue;
                }))
                return false;
            data = nullptr;
            if (XGetWindowProperty(g.dpy, g.helper, g.aSelProp, 0, static_cast<long>(kMaxPasteBytes / 4), True, AnyPropertyType, &type, &format,
                                   &count, &after, &data) != Success)
                return false;
            std::size_t n = data && format == 8 ? count : 0;
            if (data) {
                bytes.append(reinterpret_cast<char*>(data), n);
                XFree(data);
            }
            XFlush(g.dpy);
            if (n == 0) break;
            if (bytes.size() > kMaxPasteBytes) return false;  // an owner that never ends its text
        }
    }
    *out = target == XA_STRING ? Utf8FromLatin1(bytes) : bytes;
    return true;
}

bool FetchClipboard(std::string* out) {
    State& g = G();
    if (!g.running || !out) return false;
    if (g.clipOwned) return false;  // ours, and the program emptied its own clipboard since
    if (XGetSelectionOwner(g.dpy, g.aClipboard) == None) return false;
    if (ReadSelection(g.aUtf8, out)) return true;
    return ReadSelection(XA_STRING, out);
}

void AnswerSelectionRequest(const XSelectionRequestEvent& req) {
    State& g = G();
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.time = req.time;
    reply.xselection.property = None;
    Atom prop = req.property != None ? req.property : req.target;
    long maxUnits = XExtendedMaxRequestSize(g.dpy);
    if (maxUnits <= 0) maxUnits = XMaxRequestSize(g.dpy);
    std::size_t limit = static_cast<std::size_t>(maxUnits) * 4 - 256;
    if (req.selection == g.aClipboard && g.clipOwned) {
        if (req.target == g.aTargets) {
            Atom targets[5] = {g.aTargets, g.aUtf8, XA_STRING, g.aText, g.aTimestamp};
            XChangeProperty(g.dpy, req.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 5);
            reply.xselection.property = prop;
        } else if (req.target == g.aUtf8 || req.target == g.aText || req.target == XA_STRING) {
            bool latin = req.target == XA_STRING;
            std::string bytes = latin ? Latin1FromUtf8(g.clipText) : g.clipText;
            if (bytes.size() <= limit) {
                XChangeProperty(g.dpy, req.requestor, prop, latin ? XA_STRING : g.aUtf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
                reply.xselection.property = prop;
            }
        } else if (req.target == g.aTimestamp) {
            long t = static_cast<long>(g.lastTime);
            XChangeProperty(g.dpy, req.requestor, prop, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&t), 1);
            reply.xselection.property = prop;
        }
    }
    XSendEvent(g.dpy, req.requestor, False, NoEventMask, &reply);
}

// ---- Input -------------------------------------------------------------------------------------------------

POINT ScreenPoint(XWin* xw, int x, int y) {
    RECT r{};
    if (!GetWindowRect(xw->hwnd, &r)) r = xw->rect;
    return POINT{r.left + x, r.top + y};
}

void ReleaseHeldKeys() {
    State& g = G();
    for (auto& [code, vk] : g.heldKeys) presenter::KeyWithScanCode(vk, false, code);
    g.heldKeys.clear();
}

// The character that `keycode` types in keyboard group `group` with Shift and Caps Lock as given
// (0 for none).
std::uint32_t LayoutCharacter(unsigned int keycode, unsigned int group, bool shift, bool caps) {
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
std::optional<std::uint32_t> TranslateKey(UINT vk, UINT scanCode, const BYTE* keyState) {
    State& g = G();
    if (!g.running || scanCode < 8 || !keyState) return std::nullopt;
    auto code = static_cast<KeyCode>(scanCode);
    if (VirtualKeyFromKeysym(XkbKeycodeToKeysym(g.dpy, code, 0, 0)) != vk) return std::nullopt;
    auto it = g.keyGroups.find(scanCode);
    unsigned int group = it == g.keyGroups.end() ? 0 : it->second;
    std::uint32_t cp = LayoutCharacter(scanCode, group, (keyState[VK_SHIFT] & 0x80) != 0, (keyState[VK_CAPITAL] & 1) != 0);
    if (cp < 0x20 || cp == 0x7F) return std::nullopt;
    return cp;
}

void HandleKey(XWin* xw, XKeyEvent& ev) {
    State& g = G();
    g.lastTime = ev.time;
    if (ev.type == KeyRelease) {
        auto it = g.heldKeys.find(ev.keycode);
        if (it != g.heldKeys.end()) {
            presenter::KeyWithScanCode(it->second, false, ev.keycode);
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
            if (st == XLookupChars || st == XLookupBoth) text.assign(big.data(), static_cast<std::size_t>(std::max(0, n)));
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
    g.keyGroups[ev.keycode] = group;
    std::uint32_t translated = vk ? PlatformTranslation(vk, shift, caps) : 0;
    BYTE state[256] = {};
    if (shift) state[VK_SHIFT] = 0x80;
    if (caps) state[VK_CAPITAL] = 1;
    if (vk)
        if (std::optional<std::uint32_t> own = TranslateKey(vk, ev.keycode, state)) translated = *own;
    KeyDelivery d = PlanKeyPressTranslated(vk, text, translated, ctrl, alt);
    if (d.vk) {
        UINT scan = d.vk == vk ? ev.keycode : 0;  // a packet is no key of the layout
        presenter::KeyWithScanCode(d.vk, true, scan);
        auto it = g.heldKeys.find(ev.keycode);
        if (it != g.heldKeys.end() && it->second != d.vk) presenter::KeyWithScanCode(it->second, false, ev.keycode);
        g.heldKeys[ev.keycode] = d.vk;
    }
    if (!d.text.empty()) presenter::TypeText(d.text);
}

void HandleButton(XWin* xw, const XButtonEvent& ev) {
    State& g = G();
    g.lastTime = ev.time;
    POINT pt = ScreenPoint(xw, ev.x, ev.y);
    bool down = ev.type == ButtonPress;
    switch (ev.button) {
        case Button1:
            if (down) g.pressPoint = pt;
            g.leftDown = down;
            presenter::MouseButtonEvent(presenter::MouseButton::Left, down, pt);
            break;
        case Button2: presenter::MouseButtonEvent(presenter::MouseButton::Middle, down, pt); break;
        case Button3: presenter::MouseButtonEvent(presenter::MouseButton::Right, down, pt); break;
        case Button4:
            if (down) presenter::MouseWheel(WHEEL_DELTA, pt);
            break;
        case Button5:
            if (down) presenter::MouseWheel(-WHEEL_DELTA, pt);
            break;
        default: break;
    }
}

// What focus events of one batch amount to (handles, not pointers: handlers run program code).
struct FocusBatch {
    HWND gained = nullptr;
    Window gainedId = 0;
    bool lost = false;
};

// The server has the window at (x, y) in root coordinates with the given size: the platform follows.
void FollowServerGeometry(XWin* xw, int x, int y, int width, int height) {
    RECT now{x, y, x + width, y + height};
    if (SameRect(now, xw->rect)) return;
    xw->rect = now;
    RECT platform{};
    if (!GetWindowRect(xw->hwnd, &platform) || SameRect(platform, now)) return;
    bool sized = Width(platform) != width || Height(platform) != height;
    SetWindowPos(xw->hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE));
}

void HandleConfigure(XWin* xw, const XConfigureEvent& ev) {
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
void HandleFrameConfigure(XWin* xw, const XConfigureEvent& ev) {
    State& g = G();
    if (ev.serial < xw->geomSerial) return;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(g.dpy, xw->id, g.root, 0, 0, &x, &y, &child)) return;
    FollowServerGeometry(xw, x, y, Width(xw->rect), Height(xw->rect));
}

// Our window went into a window manager's frame (or back to the root): watch the frame's moves.
void HandleReparent(XWin* xw, const XReparentEvent& ev) {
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
bool IconicByWm(XWin* xw) {
    std::vector<long> state = CardinalProperty(xw->id, G().aWmState);
    return !state.empty() && state[0] == IconicState;
}

void HandleClientMessage(XWin* xw, const XClientMessageEvent& ev) {
    State& g = G();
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

void HandleEvent(XEvent& ev, FocusBatch& focus) {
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
                if (ev.xproperty.atom == g.aWorkArea || ev.xproperty.atom == g.aCurrentDesktop) UpdateScreenFacts();
                if (ev.xproperty.atom == g.aSupported || ev.xproperty.atom == g.aSupportingCheck) UpdateWmFacts();
            }
            if (ev.xproperty.time) g.lastTime = ev.xproperty.time;
            return;
        default: break;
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
            xw->exposed.push_back(RECT{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                                       ev.xexpose.y + ev.xexpose.height});
            break;
        case ConfigureNotify: HandleConfigure(xw, ev.xconfigure); break;
        case ReparentNotify: HandleReparent(xw, ev.xreparent); break;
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
        case ButtonRelease: HandleButton(xw, ev.xbutton); break;
        case MotionNotify: {
            XEvent next;
            // Only the latest position of a run of motions matters.
            while (XCheckTypedWindowEvent(g.dpy, xw->id, MotionNotify, &next)) ev = next;
            g.lastTime = ev.xmotion.time;
            presenter::MouseMove(ScreenPoint(xw, ev.xmotion.x, ev.xmotion.y));
            break;
        }
        case EnterNotify:
        case LeaveNotify:
            if (ev.xcrossing.mode != NotifyNormal || ev.xcrossing.detail == NotifyInferior) break;
            g.lastTime = ev.xcrossing.time;
            presenter::MouseMove(ScreenPoint(xw, ev.xcrossing.x, ev.xcrossing.y));
            break;
        case KeyPress:
        case KeyRelease: HandleKey(xw, ev.xkey); break;
        case FocusIn:
            if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer) break;
            focus.gained = xw->hwnd;
            focus.gainedId = xw->id;
            focus.lost = false;
            if (xw->ic) XSetICFocus(xw->ic);
            break;
        case FocusOut:
            if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer ||
                ev.xfocus.detail == NotifyInferior)
                break;
            if (xw->ic) XUnsetICFocus(xw->ic);
            if (focus.gained == xw->hwnd) focus.gained = nullptr;
            if (g.xFocus == xw->id || !focus.gained) focus.lost = true;
            break;
        case ClientMessage: HandleClientMessage(xw, ev.xclient); break;
        default: break;
    }
}

void ProcessEvents() {
    State& g = G();
    FocusBatch focus;
    // A handler runs program code, which may stop the presenter (and close the connection).
    while (g.running && XPending(g.dpy)) {
        XEvent ev;
        XNextEvent(g.dpy, &ev);
        ++g.eventsHandled;
        if (XFilterEvent(&ev, None)) continue;
        HandleEvent(ev, focus);
    }
    if (!g.running) return;
    if (focus.gained) {
        HWND h = focus.gained;
        g.xFocus = focus.gainedId;
        if (IsWindow(h) && IsWindowEnabled(h) && GetActiveWindow() != h && !(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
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

// ---- Moving and sizing through the window manager ------------------------------------------------------------

LRESULT CbtProc(int code, WPARAM wp, LPARAM lp) {
    State& g = G();
    if (code == HCBT_MOVESIZE && g.running && g.wmMoveResize && g.leftDown) {
        HWND h = reinterpret_cast<HWND>(wp);
        XWin* xw = ByHwnd(h);
        if (xw && xw->id && !xw->overrideRedirect && xw->viewable) {
            LRESULT ht = SendMessage(h, WM_NCHITTEST, 0,
                                     MAKELPARAM(static_cast<WORD>(g.pressPoint.x), static_cast<WORD>(g.pressPoint.y)));
            long dir = -1;
            switch (ht) {
                case HTCAPTION: dir = 8; break;
                case HTTOPLEFT: dir = 0; break;
                case HTTOP: dir = 1; break;
                case HTTOPRIGHT: dir = 2; break;
                case HTRIGHT: dir = 3; break;
                case HTBOTTOMRIGHT: dir = 4; break;
                case HTBOTTOM: dir = 5; break;
                case HTBOTTOMLEFT: dir = 6; break;
                case HTLEFT: dir = 7; break;
                default: break;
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

// ---- Showing the windows -------------------------------------------------------------------------------------

struct WindowFacts {
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    std::string title;
};

void PutArea(XWin* xw, const RECT& r, bool* usedShm) {
    State& g = G();
    if (xw->shmImage) {
        XShmPutImage(g.dpy, xw->id, xw->gc, xw->image, static_cast<int>(r.left), static_cast<int>(r.top),
                     static_cast<int>(r.left), static_cast<int>(r.top), static_cast<unsigned>(r.right - r.left),
                     static_cast<unsigned>(r.bottom - r.top), False);
        *usedShm = true;
    } else {
        XPutImage(g.dpy, xw->id, xw->gc, xw->image, static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<unsigned>(r.right - r.left),
                  static_cast<unsigned>(r.bottom - r.top));
    }
}

void UpdateCursor() {
    State& g = G();
    g.cursorChanged = false;
    HCURSOR c = GetCursor();
    int count = ShowCursor(TRUE);
    ShowCursor(FALSE);
    bool hidden = !c || count - 1 < 0;
    Cursor want = CursorFor(CursorShape(c), hidden);
    if (want == g.currentCursor) return;
    g.currentCursor = want;
    for (auto& [h, xw] : g.wins)
        if (xw->id) XDefineCursor(g.dpy, xw->id, want);
}

void UpdateFocus() {
    State& g = G();
    HWND active = GetActiveWindow();
    if (active != g.lastActive) {
        g.lastActive = active;
        g.focusWanted = active;
    }
    if (!g.focusWanted) return;
    if (!IsWindow(g.focusWanted) || g.focusWanted != active) {
        g.focusWanted = nullptr;
        return;
    }
    XWin* xw = ByHwnd(g.focusWanted);
    if (!xw || !xw->id || !xw->viewable) return;  // once it is on the screen
    if (g.xFocus != xw->id) {
        if (g.wmActiveWindow && !xw->overrideRedirect) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = xw->id;
            e.xclient.message_type = g.aActiveWindow;
            e.xclient.format = 32;
            e.xclient.data.l[0] = 1;
            e.xclient.data.l[1] = static_cast<long>(g.lastTime);
            XSendEvent(g.dpy, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XSetInputFocus(g.dpy, xw->id, RevertToParent, CurrentTime);
        }
        g.xFocus = xw->id;
    }
    g.focusWanted = nullptr;
}

void Reconcile() {
    State& g = G();
    g.listChanged = false;
    g.eventsAtReconcile = g.eventsHandled;
    std::vector<presenter::TopLevelView> first = presenter::VisibleTopLevels();
    std::map<HWND, WindowFacts> facts;
    for (const auto& v : first) {
        WindowFacts f;
        f.style = static_cast<DWORD>(GetWindowLong(v.hwnd, GWL_STYLE));
        f.exStyle = static_cast<DWORD>(GetWindowLong(v.hwnd, GWL_EXSTYLE));
        f.owner = GetWindow(v.hwnd, GW_OWNER);
        f.title = GetWindowTextString(v.hwnd);
        facts[v.hwnd] = std::move(f);
    }
    std::vector<RECT> dirty = presenter::TakeDirtyRects();
    // From here on only X calls: the pixels stay valid until the next call into the windowing layer.
    std::vector<presenter::TopLevelView> views = presenter::VisibleTopLevels();
    std::vector<HWND> order;
    bool usedShm = false;
    for (const auto& v : views) {
        auto fi = facts.find(v.hwnd);
        if (fi == facts.end() || !v.pixels) continue;
        const WindowFacts& f = fi->second;
        bool popup = IsPopupStyle(f.style, f.exStyle);
        bool argb = v.perPixelAlpha && g.argbVisual != nullptr;
        bool minimized = (f.style & WS_MINIMIZE) != 0;
        auto& slot = g.wins[v.hwnd];
        if (!slot) {
            slot = std::make_unique<XWin>();
            slot->hwnd = v.hwnd;
        }
        XWin* xw = slot.get();
        if (xw->id && (xw->overrideRedirect != popup || xw->argb != argb)) DestroyXWindow(xw);
        bool fresh = false;
        if (!xw->id) {
            CreateXWindow(xw, v, popup, argb, f.owner != nullptr);
            fresh = true;
        }
        // A minimized window keeps its X window's place, size and pixels (the platform's place for
        // it means nothing on this desktop) until it is restored.
        bool frozen = minimized && !fresh;
        // Geometry
        if (!frozen && !SameRect(v.screenRect, xw->rect)) {
            xw->geomSerial = NextRequest(g.dpy);
            XMoveResizeWindow(g.dpy, xw->id, static_cast<int>(v.screenRect.left), static_cast<int>(v.screenRect.top),
                              static_cast<unsigned>(std::max(1, Width(v.screenRect))),
                              static_cast<unsigned>(std::max(1, Height(v.screenRect))));
            xw->rect = v.screenRect;
        }
        // The image follows the window's size, whoever sized it (the program, or the window
        // manager for the user, where the server has the new size already).
        if (!frozen && xw->image &&
            (xw->image->width != std::max(1, Width(v.screenRect)) || xw->image->height != std::max(1, Height(v.screenRect)))) {
            MakeImage(xw, Width(v.screenRect), Height(v.screenRect));
            fresh = true;
        }
        if (!xw->image) continue;
        // Properties
        if (!xw->titleSet || xw->title != f.title) SetTitle(xw, f.title);
        Window transient = 0;
        if (f.owner)
            if (XWin* o = ByHwnd(f.owner)) transient = o->id;
        if (transient != xw->transientFor) {
            if (transient)
                XSetTransientForHint(g.dpy, xw->id, transient);
            else
                XDeleteProperty(g.dpy, xw->id, XA_WM_TRANSIENT_FOR);
            xw->transientFor = transient;
        }
        if (v.topmost != xw->topmost) ApplyTopmost(xw, v.topmost);
        if (v.constantAlpha != xw->opacity) ApplyOpacity(xw, v.constantAlpha);
        if (v.clickThrough != xw->clickThrough) ApplyClickThrough(xw, v.clickThrough);
        // Contents: the changed areas of this window, and what the server asked to have repainted.
        std::vector<RECT> areas;
        RECT all{0, 0, std::min(v.width, xw->image->width), std::min(v.height, xw->image->height)};
        if (frozen) {
            // nothing to send while it is away
        } else if (fresh) {
            areas.push_back(all);
        } else {
            for (const RECT& d : dirty) {
                RECT local{d.left - v.screenRect.left, d.top - v.screenRect.top, d.right - v.screenRect.left,
                           d.bottom - v.screenRect.top};
                RECT c, changed;
                if (IntersectRect(&c, &local, &all) && ChangedPart(xw, v, c, &changed)) {
                    CopyArea(xw, v, changed);  // later dirty rectangles compare against it
                    areas.push_back(changed);
                }
            }
        }
        bool contentChanged = !areas.empty();
        if (!frozen) {
            for (const RECT& e : xw->exposed) {
                RECT c;
                if (IntersectRect(&c, &e, &all)) areas.push_back(c);
            }
            xw->exposed.clear();
        }
        // Per-pixel alpha blends only through a 32-bit visual with a compositing manager; otherwise
        // the fully transparent pixels are cut out.
        bool needMask = v.colorKeyed || (v.perPixelAlpha && (!argb || !g.compositing));
        if (!frozen) ApplyShape(xw, v, needMask, contentChanged);
        for (const RECT& r : areas) CopyArea(xw, v, r);
        if (xw->viewable)
            for (const RECT& r : areas) PutArea(xw, r, &usedShm);
        // Showing, minimizing
        if (minimized) {
            if (xw->mapped && !xw->iconified) {
                if (xw->overrideRedirect || !g.wmPresent) {
                    // Nobody would iconify it: it leaves the screen until restored.
                    XUnmapWindow(g.dpy, xw->id);
                    xw->mapped = false;
                } else {
                    XIconifyWindow(g.dpy, xw->id, g.screen);
                    xw->iconified = true;
                }
                ++xw->expectUnmaps;
            }
        } else if (!xw->mapped || xw->iconified) {
            XMapWindow(g.dpy, xw->id);
            xw->mapped = true;
            xw->iconified = false;
        }
        if (xw->mapped && !xw->iconified) order.push_back(v.hwnd);
    }
    // Windows no longer shown: hidden ones are withdrawn, destroyed ones go.
    for (auto it = g.wins.begin(); it != g.wins.end();) {
        XWin* xw = it->second.get();
        bool shown = std::find(order.begin(), order.end(), it->first) != order.end() ||
                     std::any_of(views.begin(), views.end(), [&](const presenter::TopLevelView& v) { return v.hwnd == it->first; });
        if (shown) {
            ++it;
            continue;
        }
        if (!facts.count(it->first) && !IsWindow(it->first)) {
            DestroyXWindow(xw);
            if (g.focusWanted == it->first) g.focusWanted = nullptr;
            it = g.wins.erase(it);
            continue;
        }
        if (xw->id && xw->mapped) {
            if (xw->overrideRedirect) XUnmapWindow(g.dpy, xw->id);
            else XWithdrawWindow(g.dpy, xw->id, g.screen);
            ++xw->expectUnmaps;
            xw->mapped = false;
        }
        ++it;
    }
    // Stacking follows the platform's z-order.
    if (order != g.stacking) {
        std::size_t same = 0;
        while (same < order.size() && same < g.stacking.size() && order[same] == g.stacking[same]) ++same;
        for (std::size_t i = same; i < order.size(); ++i)
            if (XWin* xw = ByHwnd(order[i])) XRaiseWindow(g.dpy, xw->id);
        g.stacking = order;
    }
    if (usedShm) XSync(g.dpy, False);  // the shared images may be written again once the server has read them
}

// ---- Loop integration ----------------------------------------------------------------------------------------

void Shutdown();

// The rectangle a panel published for the window's button (_NET_WM_ICON_GEOMETRY: x, y, width,
// height in root coordinates).
bool PanelButtonRect(HWND hwnd, RECT* out) {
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
bool BeforeWait() {
    State& g = G();
    if (!g.running) return false;
    std::uint64_t before = g.eventsHandled;
    Sync();
    if (!g.running) return false;
    return g.eventsHandled != before || XEventsQueued(g.dpy, QueuedAlready) > 0;
}

void Shutdown() {
    State& g = G();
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
    g.keyGroups.clear();
    g.blankCursor = g.currentCursor = 0;
    g.im = nullptr;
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

}  // namespace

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
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    g = State{};
    g.dpy = dpy;
    g.options = options;
    g.programName = options.programName.empty() ? std::string(program_invocation_short_name) : options.programName;
    XSetErrorHandler(OnXError);
    g.screen = DefaultScreen(dpy);
    g.root = RootWindow(dpy, g.screen);
    g.fd = ConnectionNumber(dpy);
    g.visual = DefaultVisual(dpy, g.screen);
    g.depth = DefaultDepth(dpy, g.screen);
    XVisualInfo vi{};
    if (XMatchVisualInfo(dpy, g.screen, 32, TrueColor, &vi) && vi.red_mask == 0xFF0000 && vi.green_mask == 0xFF00 &&
        vi.blue_mask == 0xFF)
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
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_MOTIF_WM_HINTS", "_NET_WM_NAME",
                           "UTF8_STRING", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                           "_NET_WM_WINDOW_OPACITY", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_SUPPORTED",
                           "_NET_WM_MOVERESIZE", "_NET_ACTIVE_WINDOW", "CLIPBOARD", "TARGETS", "TEXT", "INCR",
                           "QORVEL_SELECTION", "_NET_SUPPORTING_WM_CHECK", "TIMESTAMP", "WM_STATE"};
    constexpr int kAtoms = sizeof names / sizeof names[0];
    Atom atoms[kAtoms];
    XInternAtoms(dpy, const_cast<char**>(names), kAtoms, False, atoms);
    Atom* dst[kAtoms] = {&g.aProtocols, &g.aDelete, &g.aPing, &g.aMotif, &g.aNetName, &g.aUtf8, &g.aPid,
                         &g.aWinType, &g.aTypeNormal, &g.aTypeDialog, &g.aState, &g.aStateAbove, &g.aOpacity,
                         &g.aWorkArea, &g.aCurrentDesktop, &g.aSupported, &g.aMoveResize, &g.aActiveWindow,
                         &g.aClipboard, &g.aTargets, &g.aText, &g.aIncr, &g.aSelProp, &g.aSupportingCheck,
                         &g.aTimestamp, &g.aWmState};
    for (int i = 0; i < kAtoms; ++i) *dst[i] = atoms[i];
    std::string cm = "_NET_WM_CM_S" + std::to_string(g.screen);
    g.aCmSelection = XInternAtom(dpy, cm.c_str(), False);
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);
    g.helper = XCreateSimpleWindow(dpy, g.root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, g.helper, PropertyChangeMask);
    XSelectInput(dpy, g.root, PropertyChangeMask);
    if (g.randrAvailable) XRRSelectInput(dpy, g.root, RRScreenChangeNotifyMask);
    XSetLocaleModifiers("");
    if (XSupportsLocale()) g.im = XOpenIM(dpy, nullptr, nullptr, nullptr);
    if (!g.im) {
        XSetLocaleModifiers("@im=none");
        g.im = XOpenIM(dpy, nullptr, nullptr, nullptr);
    }
    UpdateWmFacts();
    UpdateScreenFacts();
    g.currentCursor = CursorFor(CursorShape(GetCursor()), false);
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
    loop::AddWaitFd(g.fd, [] { Sync(); }, &BeforeWait);
    Sync();
    return true;
}

void StopPresenter() { Shutdown(); }

bool PresenterRunning() { return G().running; }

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
    XFlush(g.dpy);
}

bool WaitForEvents(int timeoutMs) {
    State& g = G();
    if (!g.running) return false;
    if (XPending(g.dpy)) return true;
    int timeout = std::max(0, timeoutMs);
    std::uint64_t due = loop::NextTimerDueMs();
    if (due && !clock::IsManual()) {
        std::uint64_t now = clock::NowMs();
        timeout = due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(due - now, static_cast<std::uint64_t>(timeout)));
    }
    pollfd p{g.fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout);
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
