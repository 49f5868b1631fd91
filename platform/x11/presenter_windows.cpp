// The X windows of the presenter: screen facts, window contents, properties and shapes.
#include "platform/x11/presenter_internal.h"

#include <sys/mman.h>

namespace win::x11::detail {

// ---- Screen facts -----------------------------------------------------------------------------------------

std::vector<long> CardinalProperty(Window w, Atom prop) {
    // Gives an empty vector when the property is missing, the request fails or the items are not
    // 32 bits wide, so callers test the size before they index.
    State& g = G();
    std::vector<long> out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length limit counts 32-bit units, so at most 4096 values come back and a longer property
    // is cut there.
    if (XGetWindowProperty(g.dpy, w, prop, 0, 4096, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands format-32 items over as an array of long, even where long has 64 bits.
        // Reading them as 32-bit integers would give wrong values on such a host.
        if (format == 32) {
            const long* v = reinterpret_cast<const long*>(data);
            out.assign(v, v + count);
        }
        XFree(data);
    }
    return out;
}

// The three window manager flags are cleared first, so the early return below leaves them false
// when a window manager has gone away since the last call.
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

// Finds the monitors from three sources in turn: RandR, then Xinerama, then the whole screen as
// one monitor. The list handed to SetMonitors is therefore never empty.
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
        // The work area property holds four values per desktop. Desktop 2 needs (2 + 1) * 4 = 12
        // of them; with fewer, or with a negative index, the first desktop's values are used.
        if (!cur.empty() && cur[0] >= 0 && (static_cast<std::size_t>(cur[0]) + 1) * 4 <= area.size())
            desk = static_cast<std::size_t>(cur[0]);
        // The property gives position and size, while RECT wants edges: 0, 30, 1920, 1050 becomes
        // {0, 30, 1920, 1080}.
        RECT wa{static_cast<LONG>(area[desk * 4]), static_cast<LONG>(area[desk * 4 + 1]),
                static_cast<LONG>(area[desk * 4] + area[desk * 4 + 2]),
                static_cast<LONG>(area[desk * 4 + 1] + area[desk * 4 + 3])};
        RECT clipped;
        // A work area that misses the screen altogether is ignored: SetWorkArea is not called and
        // the monitors below are cut against the full screen.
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
                // The primary monitor goes to the front of the list and the others keep the order
                // in which the server reports them.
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
                g.monitors.push_back(
                    RECT{s[i].x_org, s[i].y_org, s[i].x_org + s[i].width, s[i].y_org + s[i].height});
            if (s) XFree(s);
        }
    }
    if (g.monitors.empty()) g.monitors.push_back(screen);
    // Each monitor's work area is its part of the desktop's work area.
    std::vector<MonitorDesc> descs;
    for (const RECT& m : g.monitors) {
        // The work area starts as the whole monitor and stays so if the desktop's work area does
        // not touch it. With monitors {0, 0, 1920, 1080} and {1920, 0, 3840, 1080} and a work area
        // {0, 30, 3840, 1080}, both get a top of 30.
        MonitorDesc d{m, m};
        RECT part;
        if (IntersectRect(&part, &m, &workBox)) d.work = part;
        descs.push_back(d);
    }
    SetMonitors(descs);
}

// ---- Images -----------------------------------------------------------------------------------------------

static void FreeImage(XWin* xw) {
    State& g = G();
    // Does nothing without an image, so MakeImage and DestroyXWindow can call it whatever state
    // the window is in.
    if (!xw->image) return;
    if (xw->shmImage) {
        XShmDetach(g.dpy, &xw->shm);
        // The pixels live in the shared segment and not on the heap, so the image lets go of them
        // before it is destroyed. The segment itself is unmapped by shmdt afterwards.
        xw->image->data = nullptr;
        XDestroyImage(xw->image);
        shmdt(xw->shm.shmaddr);
    } else {
        XDestroyImage(xw->image);  // frees the data too
    }
    xw->image = nullptr;
    xw->shmImage = false;
    // The next image starts out as one that has never been sent.
    xw->sentOnce = false;
}

// Replaces the window's image by one of the given size, in shared memory if possible and on the
// heap otherwise. The old image is gone even when this fails, so after false xw->image is null.
// Either kind starts with all bytes zero.
bool MakeImage(XWin* xw, int w, int h) {
    State& g = G();
    FreeImage(xw);
    Visual* visual = xw->argb ? g.argbVisual : g.visual;
    int depth = xw->argb ? 32 : g.depth;
    // An empty window still gets an image of one pixel, since an image without pixels cannot be
    // created.
    w = std::max(1, w);
    h = std::max(1, h);
    if (g.shmAvailable) {
        XImage* img = XShmCreateImage(g.dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &xw->shm,
                                      static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (img) {
            // The size comes from the row length Xlib chose, which may include padding, and not
            // from the width times the pixel size.
            std::size_t bytes = static_cast<std::size_t>(img->bytes_per_line) * static_cast<std::size_t>(h);
            xw->shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            // A failed shmget is turned into the same -1 address that a failed shmat returns, so
            // one test covers both.
            void* addr = xw->shm.shmid >= 0 ? shmat(xw->shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (addr != reinterpret_cast<void*>(-1)) {
                xw->shm.shmaddr = static_cast<char*>(addr);
#ifdef MADV_POPULATE_WRITE
                // The whole image is written right away: its pages are made present at once.
                madvise(addr, bytes, MADV_POPULATE_WRITE);
#endif
                xw->shm.readOnly = False;
                img->data = xw->shm.shmaddr;
                // XShmAttach only queues a request, and a refusal by the server comes back later
                // as an X error. The error code is cleared first and XSync waits for the server,
                // so the test below sees the outcome of this very request.
                g_lastError = 0;
                Status ok = XShmAttach(g.dpy, &xw->shm);
                XSync(g.dpy, False);
                // This must follow the XSync: by then the server has attached, or has refused.
                // Marking the segment now also means that it does not outlive the program after a
                // crash.
                shmctl(xw->shm.shmid, IPC_RMID, nullptr);  // goes away once both sides detach
                if (ok && g_lastError == 0) {
                    xw->image = img;
                    xw->shmImage = true;
                    return true;
                }
                // The segment is already marked for removal here, so detaching our side is enough
                // to free it.
                shmdt(addr);
            } else if (xw->shm.shmid >= 0) {
                // The segment exists but was never mapped, so no detach will ever release it and
                // it has to be removed explicitly.
                shmctl(xw->shm.shmid, IPC_RMID, nullptr);
            }
            img->data = nullptr;
            XDestroyImage(img);
        }
        g.shmAvailable = false;  // the server cannot share memory with us: plain requests from now on
    }
    // Rows are padded to a multiple of this many bits: 32 for depth 24, 16 for depth 16, 8 for
    // depth 8. The final 0 passed to XCreateImage lets Xlib work out the bytes per row from it.
    int pad = depth > 16 ? 32 : (depth > 8 ? 16 : 8);
    XImage* img = XCreateImage(g.dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), pad, 0);
    if (!img) return false;
    // The buffer has to come from the malloc family, because XDestroyImage in FreeImage releases
    // it along with the image.
    img->data = static_cast<char*>(
        std::calloc(static_cast<std::size_t>(img->bytes_per_line), static_cast<std::size_t>(h)));
    if (!img->data) {
        XDestroyImage(img);
        return false;
    }
    xw->image = img;
    return true;
}

// Number of the lowest set bit and the width of a colour mask.
static void MaskShape(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    // A mask of zero has no lowest set bit, and the loop below would never end on it. As an
    // example of the normal case, 0xF800 gives shift 11 and 5 bits.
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

// True when a pixel of the image is the same 32-bit value in memory as a pixel of the surface, so
// that rows can be copied and compared as raw memory. The byte order must match the host's:
// LSBFirst on a little-endian machine, MSBFirst on a big-endian one.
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
            // The two row lengths have different units: v.stride counts pixels, bytes_per_line
            // counts bytes. Hence the factor 4 for the left edge on the image side only.
            const std::uint32_t* src = v.pixels +
                                       static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) +
                                       static_cast<std::size_t>(r.left);
            char* dst = img->data +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(img->bytes_per_line) +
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
        // Fits an 8-bit channel to the width of the mask. For 5 bits, 255 >> 3 = 31, which a shift
        // of 11 turns into 0xF800; for 10 bits, 255 << 2 = 1020.
        unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(c) << (bits - 8) : c >> (8 - bits);
        return scaled << shift;
    };
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            std::uint32_t p = v.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) +
                                       static_cast<std::size_t>(x)];
            unsigned long px =
                scale((p >> 16) & 0xFF, rs, rb) | scale((p >> 8) & 0xFF, gs, gb) | scale(p & 0xFF, bs, bb);
            // The three colour masks do not cover alpha, so a 32-bit window gets it added in the
            // top byte.
            if (xw->argb) px |= static_cast<unsigned long>(p >> 24) << 24;
            // XPutPixel takes care of the image's byte order and pixel size, which makes this path
            // work for layouts that the row copy above cannot serve.
            XPutPixel(img, static_cast<int>(x), static_cast<int>(y), px);
        }
}

// The part of an area (window coordinates) whose pixels differ from what was last sent, copied
// into the image on the way; false when nothing changed. The platform may report more than it
// changed; only real changes go out.
bool TakeChangedPart(XWin* xw, const presenter::TopLevelView& v, const RECT& r, RECT* out) {
    XImage* img = xw->image;
    // In another layout the stored pixels cannot be compared with the surface's directly, so the
    // whole area is converted and reported as changed.
    if (!NativeLayout(img)) {
        CopyArea(xw, v, r);
        *out = r;
        return true;
    }
    // A window of the screen's own depth shows no alpha, and its pixels are not cut by it: a pixel
    // whose alpha alone changed (painted once by a routine that leaves alpha 0, once copied from an
    // opaque 32-bit picture) looks the same on the screen.
    const std::uint32_t shown = xw->argb || v.perPixelAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // The bounds start inside out, the minimum at the far edge and the maximum at the near one. If
    // no row widens them they stay crossed, and the test after the loop reads that as no change.
    LONG minX = r.right, maxX = r.left, minY = r.bottom, maxY = r.top;
    std::size_t width = static_cast<std::size_t>(r.right - r.left);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* src = v.pixels +
                                   static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride) +
                                   static_cast<std::size_t>(r.left);
        auto* dst = reinterpret_cast<std::uint32_t*>(
            img->data + static_cast<std::size_t>(y) * static_cast<std::size_t>(img->bytes_per_line) +
            static_cast<std::size_t>(r.left) * 4);
        if (std::memcmp(src, dst, width * 4) == 0) continue;
        // first is inclusive and last exclusive. If pixels 3 and 6 of a 10-pixel row differ, first
        // stops at 3 and last at 7; with r.left = 100 the row contributes 103 to 107.
        std::size_t first = 0, last = width;
        while (first < width && ((src[first] ^ dst[first]) & shown) == 0) ++first;
        while (last > first && ((src[last - 1] ^ dst[last - 1]) & shown) == 0) --last;
        // The row goes into the image whole, so that an alpha-only change is not compared again.
        std::memcpy(dst, src, width * 4);
        // Only hidden alpha bits differed: the image is up to date now, but the row adds nothing
        // to the area to send.
        if (first == width) continue;
        minX = std::min<LONG>(minX, r.left + static_cast<LONG>(first));
        maxX = std::max<LONG>(maxX, r.left + static_cast<LONG>(last));
        minY = std::min(minY, y);
        maxY = std::max(maxY, y + 1);
    }
    if (minX >= maxX || minY >= maxY) return false;
    *out = RECT{minX, minY, maxX, maxY};
    return true;
}

// ---- Window properties ------------------------------------------------------------------------------------

bool IsPopupStyle(DWORD style, DWORD exStyle) {
    // The order of the tests matters: a tool window counts as a popup even when it carries
    // WS_EX_APPWINDOW as well.
    if (exStyle & WS_EX_TOOLWINDOW) return true;
    if (exStyle & WS_EX_APPWINDOW) return false;  // asks for a place on the task bar: a real window
    // WS_CAPTION consists of two bits, one of which is the plain border. Comparing against the
    // full value keeps a popup with just a border a popup; testing for any bit would not.
    return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
}

void SetTitle(XWin* xw, const std::string& title) {
    State& g = G();
    // Format 8 counts bytes, so the length is that of the UTF-8 text, without a terminating zero.
    XChangeProperty(g.dpy, xw->id, g.aNetName, g.aUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // WM_NAME for older tools: the text as the locale-independent compound text when it converts.
    XTextProperty tp{};
    char* list[1] = {const_cast<char*>(title.c_str())};
    // The conversion returns a negative value on failure and a positive one when some characters
    // could not be converted. The comparison accepts the second case, so a partly converted title
    // still reaches older tools.
    if (Xutf8TextListToTextProperty(g.dpy, list, 1, XStdICCTextStyle, &tp) >= Success && tp.value) {
        XSetWMName(g.dpy, xw->id, &tp);
        XFree(tp.value);
    }
    xw->title = title;
    xw->titleSet = true;
}

// Asks the window manager to change one state of a mapped window. The message goes to the root
// window with the substructure masks, which is how it reaches the window manager. The second state
// slot, l[2], stays 0 from the initialiser.
static void SendNetWmState(XWin* xw, bool add, Atom state) {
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
    // The window manager does not manage an override-redirect window and would not act on the
    // request, so the wish is only recorded.
    if (xw->overrideRedirect) {
        xw->topmost = topmost;
        return;
    }
    // Once a window is mapped its state is the window manager's to change, so it is asked by
    // message. Before that the property is written directly, for the window manager to read when
    // the window is mapped.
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
    // A window without the property counts as opaque, so full opacity removes it.
    if (alpha == 255) {
        XDeleteProperty(g.dpy, xw->id, g.aOpacity);
    } else {
        // Repeating the byte four times spreads 0 to 255 evenly over the 32-bit range: 128 becomes
        // 0x80808080. The variable is an unsigned long because Xlib reads format-32 data in units
        // of long.
        unsigned long v = static_cast<unsigned long>(alpha) * 0x01010101ul;
        XChangeProperty(g.dpy, xw->id, g.aOpacity, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&v), 1);
    }
    xw->opacity = alpha;
}

void ApplyClickThrough(XWin* xw, bool on) {
    State& g = G();
    // An empty input shape lets pointer events fall through to what lies below, while the visible
    // shape stays. A mask of None brings back the default input area. Without the extension
    // clickThrough keeps its old value.
    if (!g.shapeAvailable) return;
    if (on)
        XShapeCombineRectangles(g.dpy, xw->id, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(g.dpy, xw->id, ShapeInput, 0, 0, None, ShapeSet);
    xw->clickThrough = on;
}

// The cursors are made on first use and kept in the shared state for all windows, so a caller must
// not free what it gets.
Cursor CursorFor(int shape, bool hidden) {
    State& g = G();
    if (hidden) {
        if (!g.blankCursor) {
            // X has no cursor that means none, so a single pixel stands in. The same bitmap serves
            // as picture and as mask, and a clear mask bit leaves the pixel undrawn.
            static const char zero[1] = {0};
            Pixmap p = XCreateBitmapFromData(g.dpy, g.root, zero, 1, 1);
            XColor black{};
            g.blankCursor = XCreatePixmapCursor(g.dpy, p, p, &black, &black, 0, 0);
            // The server no longer needs the pixmap once the cursor is made from it.
            XFreePixmap(g.dpy, p);
        }
        return g.blankCursor;
    }
    unsigned int glyph = CursorFontGlyph(shape);
    // The cache is keyed by glyph and not by shape, so shapes that map to the same glyph share one
    // cursor.
    auto it = g.fontCursors.find(glyph);
    if (it != g.fontCursors.end()) return it->second;
    Cursor c = XCreateFontCursor(g.dpy, glyph);
    g.fontCursors[glyph] = c;
    return c;
}

void DestroyXWindow(XWin* xw) {
    State& g = G();
    // A second call returns here, because the id is zeroed below. The XWin itself is not freed:
    // its fields are reset so that CreateXWindow can use it again.
    if (!xw->id) return;
    // The input context names this window as its client, so it goes before the window does.
    if (xw->ic) XDestroyIC(xw->ic);
    xw->ic = nullptr;
    FreeImage(xw);
    if (xw->gc) XFreeGC(g.dpy, xw->gc);
    xw->gc = nullptr;
    XDestroyWindow(g.dpy, xw->id);
    // The colormap is freed only after the window that uses it.
    if (xw->colormap) XFreeColormap(g.dpy, xw->colormap);
    xw->colormap = 0;
    // The entries in the shared maps are found by the id and the frame, so they are removed before
    // those fields are zeroed.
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
    xw->maskBits.clear();
    xw->maskWidth = xw->maskHeight = 0;
    xw->exposed.clear();
    xw->blend.Clear();
    xw->blendedLast = false;
    xw->sentVersion = 0;
    g.stacking.erase(std::remove(g.stacking.begin(), g.stacking.end(), xw->hwnd), g.stacking.end());
}

// The events every window of ours selects (an input context may add its own).
constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                               PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask |
                               KeyReleaseMask | FocusChangeMask | PropertyChangeMask;

// The events a window selects. Nobody but us sets a property of a window the window manager does
// not manage (a popup: a fade, a glow, a menu), so its property changes would only echo our own
// requests back: a fade's opacity, changed at every frame, would wake the program once more for
// each.
static long WindowEvents(const XWin* xw) {
    return xw->overrideRedirect ? kWindowEvents & ~PropertyChangeMask : kWindowEvents;
}

// The window's input context, once the input method is open.
static void CreateInputContext(XWin* xw) {
    State& g = G();
    // Does nothing until both the input method and the window exist, or when there already is a
    // context. CreateXWindow and OpenInputMethod can therefore both call it, whichever runs first.
    if (!g.im || !xw->id || xw->ic) return;
    xw->ic = XCreateIC(g.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xw->id,
                       XNFocusWindow, xw->id, nullptr);
    if (!xw->ic) return;
    unsigned long filter = 0;
    // XGetICValues returns null on success. XSelectInput replaces the whole event mask, so the
    // window's own events are passed again together with those the input method needs.
    if (!XGetICValues(xw->ic, XNFilterEvents, &filter, nullptr) && filter)
        XSelectInput(g.dpy, xw->id, WindowEvents(xw) | static_cast<long>(filter));
}

// Creates the window with its properties, hints and graphics context, but does not map it.
void CreateXWindow(XWin* xw, const presenter::TopLevelView& v, bool overrideRedirect, bool argb, bool owned) {
    State& g = G();
    // Must be set before WindowEvents is called below, which picks the event mask by it.
    xw->overrideRedirect = overrideRedirect;
    xw->argb = argb;
    XSetWindowAttributes a{};
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWOverrideRedirect;
    // With no background the server does not fill the window when it is exposed, which avoids a
    // flash before the picture arrives. The border pixel has to be given because the inherited
    // border is an error for a window whose depth differs from its parent's.
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.override_redirect = overrideRedirect ? True : False;
    a.event_mask = WindowEvents(xw);
    // Hints that the server may keep what a popup covers, so that the windows below need not
    // repaint when it closes.
    if (overrideRedirect) {
        a.save_under = True;
        mask |= CWSaveUnder;
    }
    Visual* visual = g.visual;
    int depth = g.depth;
    if (argb) {
        visual = g.argbVisual;
        depth = 32;
        // A window with a visual other than its parent's needs a colormap made for that visual, or
        // its creation fails. DestroyXWindow frees it.
        xw->colormap = XCreateColormap(g.dpy, g.root, visual, AllocNone);
        a.colormap = xw->colormap;
        mask |= CWColormap;
    }
    // X rejects a window of zero width or height.
    int w = std::max(1, Width(v.screenRect)), h = std::max(1, Height(v.screenRect));
    xw->id = XCreateWindow(g.dpy, g.root, static_cast<int>(v.screenRect.left),
                           static_cast<int>(v.screenRect.top), static_cast<unsigned>(w),
                           static_cast<unsigned>(h), 0, depth, InputOutput, visual, mask, &a);
    xw->rect = v.screenRect;
    // The map holds a plain pointer to the XWin, so DestroyXWindow has to take it out again.
    g.byId[xw->id] = xw;
    xw->gc = XCreateGC(g.dpy, xw->id, 0, nullptr);

    Atom protocols[2] = {g.aDelete, g.aPing};
    XSetWMProtocols(g.dpy, xw->id, protocols, 2);
    MarkDndAware(xw->id);
    // Our own frame is drawn into the window: no decorations from the window manager.
    long motif[5] = {2 /* decorations field valid */, 0, 0, 0, 0};
    XChangeProperty(g.dpy, xw->id, g.aMotif, g.aMotif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    XClassHint cls;
    std::string resClass = g.programName;
    // The class is the program name with a capital first letter: "notes" gives "Notes". The cast
    // to unsigned char is needed because toupper is undefined for negative values.
    if (!resClass.empty())
        resClass[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(resClass[0])));
    cls.res_name = const_cast<char*>(g.programName.c_str());
    cls.res_class = const_cast<char*>(resClass.c_str());
    XSetClassHint(g.dpy, xw->id, &cls);
    long pid = static_cast<long>(getpid());
    XChangeProperty(g.dpy, xw->id, g.aPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XSizeHints* sh = XAllocSizeHints();
    if (sh) {
        // The user-specified flags ask the window manager to keep this position and size instead
        // of placing the window by its own policy.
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
    XChangeProperty(g.dpy, xw->id, g.aWinType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // A new window takes over the cursor in use, since each X window has its own.
    if (g.currentCursor) XDefineCursor(g.dpy, xw->id, g.currentCursor);
    CreateInputContext(xw);
    // The image is made with the first picture (Reconcile), which goes out without it.
}

void OpenInputMethod(Window focused) {
    State& g = G();
    // The input method is opened at most once. The flag is set before the attempt, so a failure is
    // not tried again.
    if (g.imAsked) return;
    g.imAsked = true;
    XSetLocaleModifiers("");
    if (XSupportsLocale()) g.im = XOpenIM(g.dpy, nullptr, nullptr, nullptr);
    if (!g.im) {
        // Falls back to the input handling built into Xlib, which needs no input method server.
        XSetLocaleModifiers("@im=none");
        g.im = XOpenIM(g.dpy, nullptr, nullptr, nullptr);
    }
    // Windows created before the input method was open get their contexts now. The one that
    // already has the focus will get no new focus event for it, so its context is told here.
    for (auto& [h, xw] : g.wins) {
        CreateInputContext(xw.get());
        if (xw->ic && xw->id && xw->id == focused) XSetICFocus(xw->ic);
    }
}

// ---- Shapes -----------------------------------------------------------------------------------------------

// The window's pixel mask: one bit per pixel, least significant bit first, every row padded to
// whole 32-bit units as the server pads a bitmap's rows, padding bits clear (the image goes out as
// it stands, every byte of it set).
static std::vector<char> PixelMask(const presenter::TopLevelView& v) {
    const int w = v.width, h = v.height;
    // Rounds the row up to whole 32-bit units, in bytes: a width of 32 takes 4 bytes, a width of
    // 33 takes 8.
    const std::size_t bpl = (static_cast<std::size_t>(w) + 31) / 32 * 4;
    std::vector<char> bits(bpl * static_cast<std::size_t>(h), 0);
    // The colour key has red in its lowest byte, while the pixels have blue there, so the two are
    // swapped: 0x332211 becomes 0x112233.
    const std::uint32_t key =
        ((v.colorKey & 0xFF) << 16) | (v.colorKey & 0xFF00) | ((v.colorKey >> 16) & 0xFF);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row =
            v.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride);
        char* out = bits.data() + static_cast<std::size_t>(y) * bpl;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            bool shown = true;
            if (v.colorKeyed && (p & 0xFFFFFF) == key) shown = false;
            // Only fully transparent pixels are cut away; an alpha of 1 still belongs to the
            // window.
            if (v.perPixelAlpha && (p >> 24) == 0) shown = false;
            // Pixel 10, for instance, is bit 2 of byte 1.
            if (shown) out[x / 8] |= static_cast<char>(1 << (x % 8));
        }
    }
    return bits;
}

void ApplyShape(XWin* xw, const presenter::TopLevelView& v, bool needMask, bool contentChanged) {
    State& g = G();
    if (!g.shapeAvailable) return;
    bool regionChanged = v.hasRegion != xw->hadRegion || (v.hasRegion && v.region != xw->region);
    // Nothing to do for a window that had no mask and needs none while its region stays the same.
    if (!regionChanged && !needMask && !xw->pixelMask) return;
    // With the region and the need for a mask unchanged, only new pixels could alter the shape.
    if (!regionChanged && needMask == xw->pixelMask && !contentChanged) return;
    int w = v.width, h = v.height;
    // A mask may be wanted before there are pixels to derive it from. The region or the full
    // rectangle is used then, and the mask size is stored as 0, so that the first real mask counts
    // as different.
    const bool withMask = needMask && v.pixels && w > 0 && h > 0;
    std::vector<char> bits;
    if (withMask) {
        bits = PixelMask(v);
        // New pixels with the same mask (a fade's next frame, a repaint) leave the shape as it is.
        if (!regionChanged && xw->pixelMask && xw->maskWidth == w && xw->maskHeight == h &&
            bits == xw->maskBits)
            return;
    }
    // A mask of None gives the window back its default, unshaped outline.
    if (!v.hasRegion && !needMask) {
        XShapeCombineMask(g.dpy, xw->id, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        if (v.hasRegion) {
            for (const RECT& r : v.region) {
                RECT c;
                RECT all{0, 0, w, h};
                // Parts outside the window are dropped. If none remain, the empty list gives an
                // empty shape and nothing of the window shows.
                if (!IntersectRect(&c, &r, &all)) continue;
                rects.push_back(XRectangle{static_cast<short>(c.left), static_cast<short>(c.top),
                                           static_cast<unsigned short>(c.right - c.left),
                                           static_cast<unsigned short>(c.bottom - c.top)});
            }
        } else {
            // Without a region the shape starts as the full window, so that the intersection below
            // leaves exactly the mask.
            rects.push_back(XRectangle{0, 0, static_cast<unsigned short>(w), static_cast<unsigned short>(h)});
        }
        XShapeCombineRectangles(g.dpy, xw->id, ShapeBounding, 0, 0, rects.data(),
                                static_cast<int>(rects.size()), ShapeSet, Unsorted);
        if (withMask) {
            // A temporary image around the memory of bits, without a copy. The vector keeps
            // ownership, so the image is never given to XDestroyImage. The layout fields must
            // agree with the rows PixelMask builds, bytes_per_line above all.
            XImage image{};
            image.width = w;
            image.height = h;
            image.format = XYPixmap;
            image.data = bits.data();
            image.byte_order = LSBFirst;
            image.bitmap_unit = 32;
            image.bitmap_bit_order = LSBFirst;
            image.bitmap_pad = 32;
            image.depth = 1;
            image.bytes_per_line = static_cast<int>((static_cast<std::size_t>(w) + 31) / 32 * 4);
            image.bits_per_pixel = 1;
            Pixmap pm = XCreatePixmap(g.dpy, xw->id, static_cast<unsigned>(w), static_cast<unsigned>(h), 1);
            // A graphics context works only with drawables of its own depth, so the window's
            // cannot be used on this one-bit pixmap.
            GC gc = XCreateGC(g.dpy, pm, 0, nullptr);
            if (XInitImage(&image) != 0 && gc != nullptr)
                XPutImage(g.dpy, pm, gc, &image, 0, 0, 0, 0, static_cast<unsigned>(w),
                          static_cast<unsigned>(h));
            if (gc != nullptr) XFreeGC(g.dpy, gc);
            // Intersecting keeps what both the region and the mask allow. The server takes the
            // pixmap's contents over into the shape, so the pixmap can be freed right away.
            XShapeCombineMask(g.dpy, xw->id, ShapeBounding, 0, 0, pm, ShapeIntersect);
            XFreePixmap(g.dpy, pm);
        }
    }
    // What was applied is stored for the comparisons at the top of the next call. The move of bits
    // has to come after XPutImage, which reads the same memory.
    xw->hadRegion = v.hasRegion;
    xw->region = v.region;
    xw->pixelMask = needMask;
    xw->shaped = v.hasRegion || needMask;
    xw->maskBits = std::move(bits);
    xw->maskWidth = withMask ? w : 0;
    xw->maskHeight = withMask ? h : 0;
}

}  // namespace win::x11::detail
