// Showing the platform's top-level windows as X windows.
#include "platform/x11/presenter_internal.h"

namespace win::x11::detail {

// ---- Showing the windows ----------------------------------------------------------------------------------

struct WindowFacts {
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    std::string title;
    // The title its X window shows is still the window's text (`title` was not read then).
    bool titleKnown = false;
};

// Exposures the server sent before a put of the whole window (`width` x `height`) are stale once
// it is handled.
static void NoteWholePut(XWin* xw, const RECT& r, int width, int height) {
    if (r.left == 0 && r.top == 0 && r.right >= width && r.bottom >= height)
        xw->wholeSerial = NextRequest(G().dpy);
}

static void PutArea(XWin* xw, const RECT& r, bool* usedShm) {
    State& g = G();
    NoteWholePut(xw, r, xw->image->width, xw->image->height);
    // The first picture of a new image goes in the request itself: the server would first have to
    // map every page of the fresh shared segment, which costs it about twice as long, and the
    // first picture is the one a person waits for. Later puts share the memory, a few rows at a
    // time, except small ones (a fade's frame, a caret): copied into the request, they leave the
    // shared image free at once, where a shared put would make the round wait for the server to
    // read it (the XSync at the end of Reconcile).
    constexpr std::size_t kInRequestBytes = 16384;
    const std::size_t bytes =
        static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top) * 4;
    const bool share = xw->shmImage && xw->sentOnce && bytes > kInRequestBytes;
    xw->sentOnce = true;
    if (share) {
        XShmPutImage(g.dpy, xw->id, xw->gc, xw->image, static_cast<int>(r.left), static_cast<int>(r.top),
                     static_cast<int>(r.left), static_cast<int>(r.top),
                     static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top), False);
        *usedShm = true;
    } else {
        XPutImage(g.dpy, xw->id, xw->gc, xw->image, static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<unsigned>(r.right - r.left),
                  static_cast<unsigned>(r.bottom - r.top));
    }
}

// The first picture of a new image, sent straight from the window's pixels where the server takes
// them as they are: the image's fresh pages are then written while the server draws, instead of
// before, and a new window's image (shared memory the server attaches) is made after its first
// picture has gone out. False when the pixels need converting first (nothing is sent then).
static bool PutPixels(XWin* xw, const presenter::TopLevelView& v, const std::vector<RECT>& areas) {
    State& g = G();
    if (xw->image && !NativeLayout(xw->image)) return false;
    const int depth = xw->image ? xw->image->depth : (xw->argb ? 32 : g.depth);
    XImage* pixels =
        XCreateImage(g.dpy, xw->argb ? g.argbVisual : g.visual, static_cast<unsigned>(depth), ZPixmap, 0,
                     reinterpret_cast<char*>(const_cast<std::uint32_t*>(v.pixels)),
                     static_cast<unsigned>(v.width), static_cast<unsigned>(v.height), 32, v.stride * 4);
    if (pixels == nullptr) return false;
    if (!NativeLayout(pixels)) {
        pixels->data = nullptr;
        XDestroyImage(pixels);
        return false;
    }
    for (const RECT& r : areas) {
        NoteWholePut(xw, r, v.width, v.height);
        XPutImage(g.dpy, xw->id, xw->gc, pixels, static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<unsigned>(r.right - r.left),
                  static_cast<unsigned>(r.bottom - r.top));
    }
    pixels->data = nullptr;  // the window's own pixels
    XDestroyImage(pixels);
    xw->sentOnce = true;
    return true;
}

void UpdateCursor() {
    State& g = G();
    // The cursor is made once a window shows it, after that window's first picture has gone out:
    // making it loads the cursor theme, which the first picture need not wait for.
    if (std::none_of(g.wins.begin(), g.wins.end(), [](const auto& w) { return w.second->id != 0; })) return;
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
        g.focusSerial = NextRequest(g.dpy);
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
    // Texts are asked for (a message to each window) only when one may have changed.
    const bool titlesChanged = presenter::TitlesVersion() != g.titlesRead;
    g.titlesRead = presenter::TitlesVersion();
    bool asked = false;
    for (const auto& v : first) {
        WindowFacts f;
        f.style = static_cast<DWORD>(GetWindowLong(v.hwnd, GWL_STYLE));
        f.exStyle = static_cast<DWORD>(GetWindowLong(v.hwnd, GWL_EXSTYLE));
        f.owner = GetWindow(v.hwnd, GW_OWNER);
        const XWin* known = ByHwnd(v.hwnd);
        f.titleKnown = !titlesChanged && known != nullptr && known->titleSet;
        if (!f.titleKnown) {
            f.title = GetWindowTextString(v.hwnd);
            asked = true;
        }
        facts[v.hwnd] = std::move(f);
    }
    std::vector<RECT> dirty = presenter::TakeDirtyRects();
    // From here on only X calls: the pixels stay valid until the next call into the windowing layer.
    // Asking a window for its text may have changed any of them; nothing else above does.
    std::vector<presenter::TopLevelView> views = asked ? presenter::VisibleTopLevels() : std::move(first);
    // Without a compositing manager nobody blends a translucent window over what lies below it: it
    // goes out blended over the program's own windows below it and the desktop colour, its fully
    // transparent pixels still cut out by the shape. The blend is kept between rounds and made
    // again only where its window or the windows below it changed; the rectangles (window
    // coordinates) whose blended pixels may have changed are returned.
    auto blended = [&](const presenter::TopLevelView& v) {
        return !g.compositing && v.pixels && (v.perPixelAlpha || v.constantAlpha != 255);
    };
    auto blend = [&](presenter::TopLevelView& v, XWin* xw) {
        std::vector<RECT> changed = xw->blend.Update(v.hwnd, g.shapeAvailable);
        const std::size_t size = static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height);
        if (xw->blend.Pixels().size() != size) {
            xw->blend.Clear();
            return std::vector<RECT>{};
        }
        v.pixels = xw->blend.Pixels().data();
        v.stride = v.width;
        return changed;
    };
    auto touched = [&](const presenter::TopLevelView& v) {
        return std::any_of(dirty.begin(), dirty.end(), [&](const RECT& d) {
            RECT c;
            return IntersectRect(&c, &d, &v.screenRect) != FALSE;
        });
    };
    std::vector<HWND> order;
    bool usedShm = false;
    for (auto& v : views) {
        auto fi = facts.find(v.hwnd);
        if (fi == facts.end() || !v.pixels) continue;
        const WindowFacts& f = fi->second;
        bool popup = IsPopupStyle(f.style, f.exStyle);
        // A 32-bit window only helps a compositing manager: without one the server shows its
        // pixels as they are, fully transparent ones black even where the shape cuts them out.
        bool argb = v.perPixelAlpha && g.argbVisual != nullptr && g.compositing;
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
            XMoveResizeWindow(g.dpy, xw->id, static_cast<int>(v.screenRect.left),
                              static_cast<int>(v.screenRect.top),
                              static_cast<unsigned>(std::max(1, Width(v.screenRect))),
                              static_cast<unsigned>(std::max(1, Height(v.screenRect))));
            xw->rect = v.screenRect;
        }
        // The image follows the window's size, whoever sized it (the program, or the window
        // manager for the user, where the server has the new size already).
        if (!frozen && xw->image &&
            (xw->image->width != std::max(1, Width(v.screenRect)) ||
             xw->image->height != std::max(1, Height(v.screenRect)))) {
            MakeImage(xw, Width(v.screenRect), Height(v.screenRect));
            fresh = true;
        }
        // A new window's image is made with its first picture, below.
        const bool imageLater = !xw->image && fresh && !frozen;
        if (!xw->image && !imageLater) continue;
        const bool shapeAgain = v.hasRegion != xw->hadRegion || (v.hasRegion && v.region != xw->region) ||
                                (v.colorKeyed || v.perPixelAlpha) != xw->pixelMask;
        // The window's own pixels changed since they were last sent (or nobody knows), or they go
        // out blended now and did not before, or the other way round.
        const bool isBlended = blended(v);
        const bool ownChanged = fresh || xw->sentVersion == 0 || xw->sentVersion != v.contentVersion ||
                                isBlended != xw->blendedLast;
        if (!isBlended) xw->blend.Clear();
        std::vector<RECT> blendChanged;
        if (isBlended && (fresh || !xw->blendedLast || !xw->exposed.empty() || shapeAgain || touched(v)))
            blendChanged = blend(v, xw);
        // Properties
        // (A window made again keeps the title it showed.)
        const std::string& title = f.titleKnown ? xw->title : f.title;
        if (!xw->titleSet || xw->title != title) SetTitle(xw, title);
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
        // The leading areas whose pixels are in the image already (copied as they were found).
        std::size_t copied = 0;
        // (The image is as large as the window, at least one pixel.)
        const int imageWidth = xw->image ? xw->image->width : std::max(1, Width(v.screenRect));
        const int imageHeight = xw->image ? xw->image->height : std::max(1, Height(v.screenRect));
        RECT all{0, 0, std::min(v.width, imageWidth), std::min(v.height, imageHeight)};
        if (frozen) {
            // nothing to send while it is away
        } else if (fresh) {
            areas.push_back(all);
        } else if (isBlended) {
            // What the blend says changed, and only that: a blended window that only moved over
            // what it lay over before has nothing to send.
            for (const RECT& d : blendChanged) {
                RECT c, changed;
                if (IntersectRect(&c, &d, &all) && TakeChangedPart(xw, v, c, &changed))
                    areas.push_back(changed);
            }
            copied = areas.size();
        } else if (ownChanged) {
            for (const RECT& d : dirty) {
                RECT local{d.left - v.screenRect.left, d.top - v.screenRect.top, d.right - v.screenRect.left,
                           d.bottom - v.screenRect.top};
                RECT c, changed;
                // (Later dirty rectangles compare against the pixels taken into the image.)
                if (IntersectRect(&c, &local, &all) && TakeChangedPart(xw, v, c, &changed))
                    areas.push_back(changed);
            }
            copied = areas.size();
        }
        // The image holds the window's own pixels as they are now where the server shows them;
        // what lies off the screen or under other programs' windows comes with its exposure,
        // copied afresh.
        if (!frozen) {
            xw->sentVersion = v.contentVersion;
            xw->blendedLast = isBlended;
        }
        // The shape follows the window's own pixels, not what they are blended over.
        bool contentChanged = ownChanged && (!areas.empty() || isBlended);
        if (!frozen) {
            for (const RECT& e : xw->exposed) {
                RECT c;
                if (IntersectRect(&c, &e, &all)) areas.push_back(c);
            }
            xw->exposed.clear();
        }
        // Per-pixel alpha blends only through a 32-bit visual with a compositing manager; otherwise
        // (the pixels blended above) the fully transparent pixels are cut out.
        bool needMask = v.colorKeyed || (v.perPixelAlpha && (!argb || !g.compositing));
        if (!frozen) ApplyShape(xw, v, needMask, contentChanged);
        // A window shown now is mapped before its pixels are copied into its image: the server maps
        // it meanwhile. Its pixels follow the map at once, and so do its changes until the server
        // reports it mapped, rather than waiting for its first exposure: on a server without a
        // window manager the window is on the screen as soon as the map is handled. Where a manager
        // maps it later, these puts find it unmapped and are dropped, and its exposure, newer than
        // them, brings the pixels again (exposures older than a put of the whole window are dropped
        // in turn, so everything copied into the image must have been sent).
        if (!minimized && (!xw->mapped || xw->iconified)) {
            XMapWindow(g.dpy, xw->id);
            XFlush(g.dpy);
            xw->mapped = true;
            xw->iconified = false;
            if (!fresh) areas.push_back(all);
        }
        const bool put = xw->viewable || (xw->mapped && !xw->iconified);
        // Each area's pixels go into the image once: the changed parts found above are there
        // already (a new image holds none).
        auto copyRest = [&] {
            for (std::size_t i = imageLater ? 0 : copied; i < areas.size(); ++i) CopyArea(xw, v, areas[i]);
        };
        if (put && !xw->sentOnce && !areas.empty() && PutPixels(xw, v, areas)) {
            // The image holds what was sent, for the comparisons of later changes.
            XFlush(g.dpy);
            if (imageLater && !MakeImage(xw, Width(v.screenRect), Height(v.screenRect))) continue;
            copyRest();
        } else {
            if (imageLater && !MakeImage(xw, Width(v.screenRect), Height(v.screenRect))) continue;
            copyRest();
            if (put)
                for (const RECT& r : areas) PutArea(xw, r, &usedShm);
        }
        // Minimizing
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
        }
        if (xw->mapped && !xw->iconified) order.push_back(v.hwnd);
    }
    // Windows no longer shown: hidden ones are withdrawn, destroyed ones go.
    for (auto it = g.wins.begin(); it != g.wins.end();) {
        XWin* xw = it->second.get();
        bool shown = std::find(order.begin(), order.end(), it->first) != order.end() ||
                     std::any_of(views.begin(), views.end(),
                                 [&](const presenter::TopLevelView& v) { return v.hwnd == it->first; });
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
            if (xw->overrideRedirect)
                XUnmapWindow(g.dpy, xw->id);
            else
                XWithdrawWindow(g.dpy, xw->id, g.screen);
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

}  // namespace win::x11::detail
