// The frame model, positions and sizes, z-order, showing, minimizing and maximizing, coordinates
// and finding windows by point.
#include <algorithm>

#include "platform/win/internal.h"
#include "platform/win/presenter.h"

namespace win {
namespace detail {
namespace {

bool HasThickFrame(DWORD style) {
    return (style & WS_THICKFRAME) != 0;
}
// WS_DLGFRAME is one of the two bits in WS_CAPTION, so a captioned window without a sizing border
// lands here too.
bool HasDlgFrame(DWORD style, DWORD ex) {
    return (ex & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_THICKFRAME));
}
bool HasThinFrame(DWORD style) {
    return (style & WS_BORDER) != 0;
}

// The tests run from the thickest border down and the first match wins. A WS_OVERLAPPEDWINDOW
// style carries the thick, dialog and thin bits together and must get the SM_CXFRAME size, so the
// order matters.
SIZE FrameFor(DWORD style, DWORD ex) {
    if (HasThickFrame(style)) return SIZE{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
    if (HasDlgFrame(style, ex)) return SIZE{GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME)};
    if (HasThinFrame(style)) return SIZE{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
    return SIZE{0, 0};
}

}  // namespace

SIZE FrameSize(const Wnd* w) {
    return FrameFor(w->style, w->exStyle);
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A plain
// nonzero test would give a caption to a window that has just a thin border.
bool HasCaption(const Wnd* w) {
    return (w->style & WS_CAPTION) == WS_CAPTION;
}

int CaptionHeight(const Wnd* w) {
    if (!HasCaption(w)) return 0;
    return (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                           : GetSystemMetrics(SM_CYCAPTION);
}

// A WS_CHILD window has no bar, whatever its menu field holds; GetMenu and SetMenu turn child
// windows away in the same manner.
bool HasMenuBar(const Wnd* w) {
    return !(w->style & WS_CHILD) && w->menu != nullptr;
}

// Returned by reference so that the handler can be assigned through the call. It starts empty, and
// MenuBarHeight then falls back to a single row.
std::function<int(HWND, int)>& MenuBarHeightHandler() {
    static std::function<int(HWND, int)> h;
    return h;
}

// The width is passed on because the number of rows can depend on it. The result is at least one
// SM_CYMENU row: with a row of 20, a handler answer of 40 gives 40 and an answer of 0 gives 20.
int MenuBarHeight(const Wnd* w, int width) {
    const int row = GetSystemMetrics(SM_CYMENU);
    if (!MenuBarHeightHandler()) return row;
    return std::max(row, MenuBarHeightHandler()(w->handle, width));
}

// Peels the non-client parts off the window rectangle and answers in the same coordinates. With a
// frame of 4, a caption of 20 and a client edge of 2, {0,0,200,100} becomes {4,24,196,96} and then
// {6,26,194,94}. DefaultHitTest and AdjustWindowRectEx rely on the same order of parts, so change
// them together.
RECT DefaultClientRect(const Wnd* w, const RECT& wr) {
    RECT r = wr;
    // A minimized window has an empty client area at its top-left corner.
    if (w->minimized()) return RECT{r.left, r.top, r.left, r.top};
    SIZE f = FrameSize(w);
    InflateRect(&r, -f.cx, -f.cy);
    r.top += CaptionHeight(w);
    // The bar is measured after the frame is taken off, since that is the width it can fill. The
    // minimum stops a bar of many rows from pushing the top past the bottom.
    if (HasMenuBar(w)) r.top = std::min(r.bottom, r.top + MenuBarHeight(w, r.right - r.left));
    if (w->exStyle & WS_EX_CLIENTEDGE)
        InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    if (w->exStyle & WS_EX_STATICEDGE)
        InflateRect(&r, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
    if (w->style & WS_VSCROLL) {
        int cx = GetSystemMetrics(SM_CXVSCROLL);
        // The strip is taken only when it fits. With a bar of 17, a width of 17 leaves an empty
        // client area and a width of 16 is left as it is.
        if (r.right - r.left >= cx) {
            if (w->exStyle & WS_EX_LEFTSCROLLBAR)
                r.left += cx;
            else
                r.right -= cx;
        }
    }
    if (w->style & WS_HSCROLL) {
        int cy = GetSystemMetrics(SM_CYHSCROLL);
        if (r.bottom - r.top > cy) r.bottom -= cy;
    }
    // A negative InflateRect can turn a small rectangle inside out: a width of 6 with a frame of 4
    // gives left 4 and right 2. Pulling right and bottom back makes it empty, so widths and
    // heights are not negative.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Asks the window procedure for the client rectangle and stores it. The procedure may destroy the
// window, so w is looked up again after the message, and a caller must do the same before it uses
// its own pointer.
void RecalcClient(Wnd* w, WINDOWPOS* pos) {
    HWND h = w->handle;
    if (!pos) {
        // Without a WINDOWPOS the message carries one RECT: the window rectangle goes in and the
        // client rectangle comes back in the same place.
        RECT r = w->window;
        Send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
        if ((w = Find(h))) {
            w->client = r;
            NoteShapeChanged(w);
        }
        return;
    }
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = w->window;
    p.rgrc[1] = w->window;
    p.rgrc[2] = w->client;
    p.lppos = pos;
    // rgrc[0] holds the new window rectangle on the way in and the client rectangle on the way
    // out; the answer is read from there alone.
    Send(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if ((w = Find(h))) {
        w->client = p.rgrc[0];
        NoteShapeChanged(w);
    }
}

// Caption buttons right to left: close, maximize, minimize; help instead of min/max.
RECT CaptionButtonRect(const Wnd* w, LRESULT which) {
    // An empty rectangle means that the window has no such button. PtInRect fails for it, so
    // DefaultHitTest can try each button without asking first whether it exists.
    if (!HasCaption(w) || !(w->style & WS_SYSMENU)) return RECT{};
    SIZE f = FrameSize(w);
    int ww = w->window.right - w->window.left;
    int ch = CaptionHeight(w);
    // Coordinates count from the window's top-left corner. For a window 200 wide with a frame of 4
    // and a caption of 20, a button is 18 by 16 and its top is 6: close spans 176 to 194, maximize
    // 156 to 174 and minimize 138 to 156.
    int bh = ch - 4;
    int bw = bh + 2;
    int top = f.cy + 2;
    int right = ww - f.cx - 2;
    RECT close{right - bw, top, right, top + bh};
    if (which == HTCLOSE) return close;
    if (w->exStyle & WS_EX_TOOLWINDOW) return RECT{};
    // Either box style reserves the places of both buttons, so minimize does not slide right when
    // maximize is absent. Help shares the maximize place and therefore needs both styles to be
    // off.
    bool minmax = (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    if (which == HTHELP) {
        if (minmax || !(w->exStyle & WS_EX_CONTEXTHELP)) return RECT{};
        return RECT{close.left - 2 - bw, top, close.left - 2, top + bh};
    }
    if (!minmax) return RECT{};
    RECT max{close.left - 2 - bw, top, close.left - 2, top + bh};
    if (which == HTMAXBUTTON) return max;
    if (which == HTMINBUTTON) return RECT{max.left - bw, top, max.left, top + bh};
    return RECT{};
}

// Names the part of the window under a screen point. The tests depend on their order: client area
// first, then the frame, caption, menu bar and scroll bars, with HTBORDER for whatever is left
// over.
LRESULT DefaultHitTest(Wnd* w, POINT screen) {
    RECT wr = WindowRectScreen(w);
    if (!PtInRect(&wr, screen)) return HTNOWHERE;
    POINT p{screen.x - wr.left, screen.y - wr.top};
    int ww = wr.right - wr.left;
    int wh = wr.bottom - wr.top;
    if (w->minimized()) return HTCAPTION;
    // The stored client rectangle shares its coordinate space with w->window. Taking off the
    // window's corner brings it to the window-relative space of p, which CaptionButtonRect and
    // ScrollBarRect use as well.
    RECT client = w->client;
    OffsetRect(&client, -w->window.left, -w->window.top);
    if (PtInRect(&client, p)) return HTCLIENT;

    SIZE f = FrameSize(w);
    if (w->style & WS_THICKFRAME) {
        // The corner reaches further along the edge than the frame is thick, so that it is easy to
        // grab. With a caption of 20 and a frame of 4 it is 24: the point (10,2) is on the top
        // edge and within 24 of the left, so it gives HTTOPLEFT, as does (2,10).
        int corner = GetSystemMetrics(SM_CYCAPTION) + f.cy;
        bool left = p.x < f.cx, right = p.x >= ww - f.cx, top = p.y < f.cy, bottom = p.y >= wh - f.cy;
        if (left || right || top || bottom) {
            if (top) {
                if (p.x < corner) return HTTOPLEFT;
                if (p.x >= ww - corner) return HTTOPRIGHT;
                return HTTOP;
            }
            if (bottom) {
                if (p.x < corner) return HTBOTTOMLEFT;
                if (p.x >= ww - corner) return HTBOTTOMRIGHT;
                return HTBOTTOM;
            }
            if (left) {
                if (p.y < corner) return HTTOPLEFT;
                if (p.y >= wh - corner) return HTBOTTOMLEFT;
                return HTLEFT;
            }
            if (p.y < corner) return HTTOPRIGHT;
            if (p.y >= wh - corner) return HTBOTTOMRIGHT;
            return HTRIGHT;
        }
    } else if (p.x < f.cx || p.x >= ww - f.cx || p.y < f.cy || p.y >= wh - f.cy) {
        // A frame without WS_THICKFRAME cannot be dragged to size the window, so its edges give no
        // direction.
        return HTBORDER;
    }
    int ch = CaptionHeight(w);
    if (ch && p.y >= f.cy && p.y < f.cy + ch) {
        // Buttons are tried before the system menu and the bare caption, so in a narrow window
        // where they overlap the button wins.
        for (LRESULT b : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP}) {
            RECT r = CaptionButtonRect(w, b);
            if (PtInRect(&r, p)) return b;
        }
        // The system menu area is as wide as the caption is high, just inside the left frame.
        if ((w->style & WS_SYSMENU) && !(w->exStyle & WS_EX_TOOLWINDOW) && p.x < f.cx + ch) return HTSYSMENU;
        return HTCAPTION;
    }
    // The width passed here equals the one DefaultClientRect measures with, the window less both
    // side frames. A different width could give another number of rows and put the hit area out of
    // step with the layout.
    if (HasMenuBar(w) && p.y >= f.cy + ch && p.y < f.cy + ch + MenuBarHeight(w, ww - 2 * f.cx)) return HTMENU;
    RECT v = ScrollBarRect(w, SB_VERT);
    if (PtInRect(&v, p)) return HTVSCROLL;
    RECT hs = ScrollBarRect(w, SB_HORZ);
    if (PtInRect(&hs, p)) return HTHSCROLL;
    RECT sb = SizeBoxRect(w);
    if (PtInRect(&sb, p)) return HTGROWBOX;
    return HTBORDER;
}

// Works out the strip beside the stored client rectangle, in window-relative coordinates, so it is
// right only after RecalcClient has run for the present size. A missing bar gives an empty
// rectangle.
RECT ScrollBarRect(const Wnd* w, int bar) {
    RECT c = w->client;
    OffsetRect(&c, -w->window.left, -w->window.top);
    if (bar == SB_VERT && (w->style & WS_VSCROLL)) {
        int cx = GetSystemMetrics(SM_CXVSCROLL);
        if (w->exStyle & WS_EX_LEFTSCROLLBAR) return RECT{c.left - cx, c.top, c.left, c.bottom};
        return RECT{c.right, c.top, c.right + cx, c.bottom};
    }
    if (bar == SB_HORZ && (w->style & WS_HSCROLL)) {
        return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
    return RECT{};
}

// The corner between two bars takes its columns from the vertical bar and its rows from the
// horizontal one. It therefore moves to the bottom left by itself when WS_EX_LEFTSCROLLBAR is set.
RECT SizeBoxRect(const Wnd* w) {
    if ((w->style & (WS_VSCROLL | WS_HSCROLL)) != (WS_VSCROLL | WS_HSCROLL)) return RECT{};
    RECT v = ScrollBarRect(w, SB_VERT);
    RECT h = ScrollBarRect(w, SB_HORZ);
    return RECT{v.left, h.top, v.right, h.bottom};
}

namespace {

// Fills in the defaults and then lets the window procedure change them. That procedure may destroy
// the window, so callers look w up again afterwards.
void GetMinMax(Wnd* w, MINMAXINFO* mmi) {
    RECT work = GetWorkArea();
    SIZE f = FrameSize(w);
    // A maximized window hangs its frame outside the work area, so that its inside fills it. With
    // a work area of 800 by 600 at the origin and a frame of 4, the size is 808 by 608 at (-4,-4).
    mmi->ptMaxSize = POINT{work.right - work.left + 2 * f.cx, work.bottom - work.top + 2 * f.cy};
    mmi->ptMaxPosition = POINT{work.left - f.cx, work.top - f.cy};
    mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    SIZE scr = GetScreenSize();
    mmi->ptMaxTrackSize = POINT{scr.cx + 2 * f.cx, scr.cy + 2 * f.cy};
    HWND h = w->handle;
    Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(mmi));
}

bool IsTopmostPos(std::vector<HWND>& sib, std::size_t i) {
    // A handle that is no longer found counts as not topmost and so ends the topmost run in
    // ApplyZOrder.
    Wnd* o = Find(sib[i]);
    return o && (o->exStyle & WS_EX_TOPMOST);
}

// w took another place among its siblings. Child windows clip their siblings, so the place shapes
// what the window and its siblings show; top-level windows each draw on a surface of their own and
// clip no other, so their order shapes no window's visible region (and the kept regions of a window
// brought to the front stay good).
void NoteOrderChanged(Wnd* w) {
    if (w->parent) NoteLayoutChanged(w);
}

// Moves w in its sibling list. Returns true when the order changed.
bool ApplyZOrder(Wnd* w, HWND after) {
    auto& sib = SiblingsOf(w);
    // sib refers to the live list, so a copy is needed to tell at the end whether anything moved.
    // The window is taken out before positions are worked out; the indexes below are for the list
    // without it.
    std::vector<HWND> before = sib;
    sib.erase(std::remove(sib.begin(), sib.end(), w->handle), sib.end());
    bool topLevel = !w->parent;
    if (topLevel) {
        // The topmost bit has to change before it is read below, as it decides which part of the
        // list the window belongs to. Other values of after leave it alone.
        if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    // Index 0 is the top of the stack and topmost windows form an unbroken run there; firstNonTop
    // is the length of that run. With A and B topmost in [A,B,C,D], moving D to HWND_TOP gives
    // [A,B,D,C].
    std::size_t firstNonTop = 0;
    if (topLevel)
        while (firstNonTop < sib.size() && IsTopmostPos(sib, firstNonTop)) ++firstNonTop;
    std::size_t pos = 0;
    bool topmost = topLevel && (w->exStyle & WS_EX_TOPMOST);
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        pos = topmost ? 0 : firstNonTop;
    } else if (after == HWND_BOTTOM) {
        pos = sib.size();
        // Even at the bottom, a topmost window stays above the ordinary ones: it goes to the end
        // of the topmost run.
        if (topmost) pos = firstNonTop;
    } else {
        auto it = std::find(sib.begin(), sib.end(), after);
        // Places w directly below after. If after is not in the list, w goes to the top of its own
        // group instead.
        pos = it == sib.end() ? (topmost ? 0 : firstNonTop) : static_cast<std::size_t>(it - sib.begin()) + 1;
        if (topLevel) {
            // Keep topmost windows above the others.
            if (topmost && pos > firstNonTop) pos = firstNonTop;
            // An ordinary window asked to go behind a topmost one is pushed down to the first
            // place below the topmost run.
            if (!topmost && pos < firstNonTop) pos = firstNonTop;
        }
    }
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(std::min(pos, sib.size())), w->handle);
    // The result speaks of order only: a window whose topmost bit flips while it keeps its place
    // still returns false.
    if (before == sib) return false;
    NoteOrderChanged(w);
    return true;
}

}  // namespace

void ActivateOnShow(Wnd* w, bool activate);

}  // namespace detail

using namespace detail;

// The shared path for moving, sizing, stacking, showing and hiding. The procedure is asked first,
// then order, geometry and visibility are applied, then redraw and activation follow, and
// WM_WINDOWPOSCHANGED comes last. Messages can destroy the window, so w is looked up again after
// steps that send them.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    CheckWindowThread(w, "SetWindowPos");
    // These bits are worked out at the end for WM_WINDOWPOSCHANGED. If a caller's own bits were
    // left in, DefPos could hold back a WM_MOVE or WM_SIZE that is due.
    flags &= ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE | SWP_STATECHANGED);
    // A window cannot be placed behind itself, so such a request leaves the order alone.
    if (insertAfter == hwnd) flags |= SWP_NOZORDER;
    // Showing a visible window is no change. Dropping the flag prevents a second activation and
    // another window list notice.
    if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) {
        flags &= ~SWP_HIDEWINDOW;
        if (w->styleHidden) {  // left on screen by a cleared WS_VISIBLE: now it goes
            w->styleHidden = false;
            MarkScreenDirty(WindowRectScreen(w));
        }
    }
    if (!(flags & SWP_NOZORDER) && insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM &&
        insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
        Wnd* a = Find(insertAfter);
        // The window to go behind must exist and share the same parent, because the order is kept
        // per list of siblings.
        if (!a || a->parent != w->parent) return FALSE;
    }
    if (w->style & WS_CHILD) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) insertAfter = HWND_TOP;
    }
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;

    WINDOWPOS wp;
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    // Parts that are not to change are filled with the present values, so the procedure sees a
    // full rectangle whatever flags were passed.
    wp.x = (flags & SWP_NOMOVE) ? w->window.left : x;
    wp.y = (flags & SWP_NOMOVE) ? w->window.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? w->window.right - w->window.left : cx;
    wp.cy = (flags & SWP_NOSIZE) ? w->window.bottom - w->window.top : cy;
    wp.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        w = Find(hwnd);
        if (!w) return FALSE;
    }
    // The procedure may have edited the flags and sizes in wp, so they are read back and limited
    // in the same way as the caller's.
    flags = wp.flags & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE | SWP_STATECHANGED);
    if (wp.cx < 0) wp.cx = 0;
    if (wp.cy < 0) wp.cy = 0;

    // Taken after WM_WINDOWPOSCHANGING because its handler may itself have moved the window; older
    // values would give wrong differences.
    RECT oldWindow = w->window;
    RECT oldClient = w->client;
    RECT oldScreen = WindowRectScreen(w);
    bool wasVisible = IsVisibleChain(w);
    RECT newWindow = oldWindow;
    if (!(flags & SWP_NOMOVE)) OffsetRect(&newWindow, wp.x - oldWindow.left, wp.y - oldWindow.top);
    if (!(flags & SWP_NOSIZE)) {
        newWindow.right = newWindow.left + wp.cx;
        newWindow.bottom = newWindow.top + wp.cy;
    }
    // A move or size that changes nothing is turned into the matching no-change flag. MoveWindow
    // with the same size, for instance, then goes on as a pure move and does not recalculate the
    // client area.
    if (newWindow.left == oldWindow.left && newWindow.top == oldWindow.top) flags |= SWP_NOMOVE;
    if (newWindow.right - newWindow.left == oldWindow.right - oldWindow.left &&
        newWindow.bottom - newWindow.top == oldWindow.bottom - oldWindow.top)
        flags |= SWP_NOSIZE;

    bool zChanged = false;
    // The procedure may have replaced hwndInsertAfter, and it is not checked a second time;
    // ApplyZOrder copes with a handle that is not a sibling.
    if (!(flags & SWP_NOZORDER)) zChanged = ApplyZOrder(w, wp.hwndInsertAfter);
    if (!(flags & SWP_NOOWNERZORDER) && !(flags & SWP_NOZORDER) && !w->parent) {
        // Owned windows stay above their owner: bring them along.
        std::vector<HWND> ownedList;
        // Collected into a separate list first, because the loop below reorders the list that
        // TopLevels returns.
        for (HWND t : TopLevels())
            if (Wnd* o = Find(t); o && o->owner == hwnd) ownedList.push_back(t);
        for (auto it = ownedList.rbegin(); it != ownedList.rend(); ++it) {
            Wnd* o = Find(*it);
            auto& sib = TopLevels();
            auto me = std::find(sib.begin(), sib.end(), hwnd);
            auto pos = std::find(sib.begin(), sib.end(), *it);
            // A larger index means lower in the stack, so just those owned windows that are now
            // below the owner move. Those already above it keep their places.
            if (o && me != sib.end() && pos != sib.end() && pos > me) {
                sib.erase(pos);
                me = std::find(sib.begin(), sib.end(), hwnd);
                sib.insert(me, *it);
                NoteOrderChanged(o);
                zChanged = true;
            }
        }
    }

    // Compared before w->window is overwritten; afterwards the two rectangles would be equal every
    // time.
    const bool placeChanged = !EqualRect(&w->window, &newWindow);
    if (placeChanged) NoteLayoutChanged(w);
    w->window = newWindow;
    if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
        RecalcClient(w, &wp);
        w = Find(hwnd);
        if (!w) return FALSE;
    } else {
        // A pure move sends no WM_NCCALCSIZE; the client rectangle shifts with the window. From
        // (10,10) to (30,15) both move by 20 and 5.
        OffsetRect(&w->client, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
    }
    if (placeChanged || (flags & SWP_FRAMECHANGED)) NoteLookChanged(w);

    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) NoteShapeChanged(w);
    if (flags & SWP_SHOWWINDOW) {
        w->style |= WS_VISIBLE;
        // A shown window no longer counts as hidden through its owner, so TellOwnedWindows passes
        // over it when the owner reopens.
        w->hiddenByOwner = false;
        w->styleHidden = false;
    }
    if (flags & SWP_HIDEWINDOW) {
        w->style &= ~WS_VISIBLE;
        OnWindowHiddenInput(hwnd);
    }

    // The rectangles are compared, not the flags, because a procedure can return a new client area
    // for an unchanged window size, or the old one for a new size.
    bool clientSizeSame = (w->client.right - w->client.left == oldClient.right - oldClient.left) &&
                          (w->client.bottom - w->client.top == oldClient.bottom - oldClient.top);
    bool clientMoveSame = w->client.left == oldClient.left && w->client.top == oldClient.top;
    bool sizeChanged = !(flags & SWP_NOSIZE);
    bool nowVisible = IsVisibleChain(w);
    // Showing and hiding go through OnWindowGeometryChanged even with SWP_NOREDRAW, which is then
    // passed on as an argument. Otherwise a top-level window marks just its old and new places on
    // the screen.
    if (!(flags & SWP_NOREDRAW) || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
        if (wasVisible || nowVisible || zChanged)
            OnWindowGeometryChanged(w, oldScreen, sizeChanged || !clientSizeSame,
                                    (flags & SWP_FRAMECHANGED) != 0, !(flags & SWP_NOREDRAW),
                                    (flags & SWP_SHOWWINDOW) != 0, zChanged);
    } else if (!w->parent) {
        MarkScreenDirty(oldScreen);
        MarkScreenDirty(WindowRectScreen(w));
    }
    // A top-level window gives up its surface when its size changes; a pure move keeps it.
    if (!w->parent && sizeChanged) ReleaseSurface(w);
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
        NotifyWindowListChanged();
    } else if (!w->parent) {
        // A presenter follows top-level geometry and stacking even where nothing on the screen changed.
        RECT nowScreen = WindowRectScreen(w);
        if (zChanged || !EqualRect(&nowScreen, &oldScreen)) NotifyWindowListChanged();
    }

    // Activation of top-level windows.
    if (!(w->style & WS_CHILD)) {
        // Showing activates, hiding deactivates, and a changed order activates a window that is
        // already visible. SWP_NOACTIVATE holds back both activating cases but not the
        // deactivation.
        if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE))
            ActivateOnShow(w, true);
        else if (flags & SWP_HIDEWINDOW)
            DeactivateOnHide(hwnd);
        else if (zChanged && !(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE))
            ActivateOnShow(w, true);
        w = Find(hwnd);
        // The new position was applied before the window went away, so this still counts as
        // success, unlike the earlier exits.
        if (!w) return TRUE;
    }

    // Procedures that ran since then may have moved the window again, so the message reports where
    // it is now.
    wp.x = w->window.left;
    wp.y = w->window.top;
    wp.cx = w->window.right - w->window.left;
    wp.cy = w->window.bottom - w->window.top;
    wp.flags = flags;
    // DefPos reads these two bits to decide between sending and leaving out WM_SIZE and WM_MOVE.
    if (clientSizeSame) wp.flags |= SWP_NOCLIENTSIZE;
    if (clientMoveSame) wp.flags |= SWP_NOCLIENTMOVE;
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

// Deferred positions are collected and applied in order.
namespace {
struct DeferInfo {
    std::vector<WINDOWPOS> list;
};
// Open batches, keyed by the number that the HDWP carries. The handle is an id and not a pointer,
// so an unknown one is simply not found.
std::map<std::uintptr_t, DeferInfo>& Defers() {
    static std::map<std::uintptr_t, DeferInfo> d;
    return d;
}
std::uintptr_t g_nextDefer = 0x200;
}  // namespace

HDWP BeginDeferWindowPos(int count) {
    if (count < 0) return nullptr;
    std::uintptr_t id = g_nextDefer;
    // Ids only go up, by 4 each time, so a finished batch's handle does not come to name a later
    // batch.
    g_nextDefer += 4;
    // The count is a hint for reserving memory, capped at 1024; a batch can take more entries than
    // were announced. Indexing the map also creates the batch, so a count of 0 works.
    Defers()[id].list.reserve(static_cast<std::size_t>(std::min(count, 1024)));
    return reinterpret_cast<HDWP>(id);
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto it = Defers().find(reinterpret_cast<std::uintptr_t>(info));
    if (it == Defers().end()) return nullptr;
    if (!Find(hwnd)) {
        Defers().erase(it);  // the whole batch fails, as the platform does
        return nullptr;
    }
    for (WINDOWPOS& p : it->second.list)
        if (p.hwnd == hwnd) {
            // A later entry for the same window merges into the earlier one.
            if (!(flags & SWP_NOMOVE)) p.x = x, p.y = y, p.flags &= ~SWP_NOMOVE;
            if (!(flags & SWP_NOSIZE)) p.cx = cx, p.cy = cy, p.flags &= ~SWP_NOSIZE;
            if (!(flags & SWP_NOZORDER)) p.hwndInsertAfter = insertAfter, p.flags &= ~SWP_NOZORDER;
            // These flags add up and a later call cannot take them back. A move with SWP_NOSIZE
            // followed by a sizing with SWP_NOMOVE ends as one entry with neither flag, and so as
            // a single SetWindowPos.
            p.flags |=
                flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOREDRAW);
            return info;
        }
    WINDOWPOS p;
    p.hwnd = hwnd;
    p.hwndInsertAfter = insertAfter;
    p.x = x;
    p.y = y;
    p.cx = cx;
    p.cy = cy;
    p.flags = flags;
    it->second.list.push_back(p);
    return info;
}

BOOL EndDeferWindowPos(HDWP info) {
    auto it = Defers().find(reinterpret_cast<std::uintptr_t>(info));
    if (it == Defers().end()) return FALSE;
    // The batch leaves the map before anything is applied. SetWindowPos runs window procedures,
    // which may begin or end batches themselves, and ending this one again then just returns
    // FALSE.
    std::vector<WINDOWPOS> list = std::move(it->second.list);
    Defers().erase(it);
    for (const WINDOWPOS& p : list)
        if (Find(p.hwnd)) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is left out on purpose of the call: a visible top-level window that really
    // changes place is also activated by SetWindowPos.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// Tells the windows owned by `owner` that it is being minimized (they hide) or restored (those
// hidden that way come back); their procedures may refuse.
void TellOwnedWindows(HWND owner, bool opening) {
    // The handles are gathered before any message goes out, since procedures may create, destroy
    // or reorder top-level windows. On reopening just those marked hiddenByOwner are told, so a
    // window the program hid itself stays hidden.
    std::vector<HWND> owned;
    for (HWND t : TopLevels())
        if (Wnd* o = Find(t);
            o && o->owner == owner && (opening ? o->hiddenByOwner : (o->style & WS_VISIBLE) != 0))
            owned.push_back(t);
    for (HWND t : owned)
        if (Find(t))
            Send(t, WM_SHOWWINDOW, opening ? TRUE : FALSE, opening ? SW_PARENTOPENING : SW_PARENTCLOSING);
}

RECT MinimizedRect(Wnd* w) {
    int cw = 160;
    int ch = GetSystemMetrics(SM_CYCAPTION) + 2 * FrameSize(w).cy;
    POINT p = w->minPos;
    // The pair (-1,-1) stands for no chosen position and parks the window far off the screen. With
    // a caption of 20 and a frame of 4 the result is {-32000,-32000,-31840,-31972}.
    if (p.x == -1 && p.y == -1) p = POINT{-32000, -32000};
    return RECT{p.x, p.y, p.x + cw, p.y + ch};
}

}  // namespace

// Turns the command into three choices, show, state and activate, and lets SetWindowPos carry them
// out. The result tells whether WS_VISIBLE was set before the call, not whether the call
// succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    CheckWindowThread(w, "ShowWindow");
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    UINT swp = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    bool show = true;
    int state = 0;  // 1 minimize, 2 maximize, 3 restore
    bool activate = true;
    switch (cmd) {
        case SW_HIDE:
            show = false;
            activate = false;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            state = (w->minimized() || w->maximized()) ? 3 : 0;
            break;
        case SW_SHOWMINIMIZED:
            state = 1;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            state = 1;
            activate = false;
            break;
        case SW_SHOWMAXIMIZED:
            state = 2;
            break;
        case SW_SHOWNOACTIVATE:
            activate = false;
            // A maximized window stays maximized here; just a minimized one is restored.
            state = w->minimized() ? 3 : 0;
            break;
        case SW_SHOW:
            break;
        case SW_SHOWNA:
            activate = false;
            break;
        default:
            return wasVisible;
    }
    // A window already in the wanted state needs no new rectangle, so the command becomes a plain
    // show.
    if (state == 1 && w->minimized()) state = 0;
    if (state == 2 && w->maximized()) state = 0;
    // A window minimized while maximized goes back to maximized, but for SW_RESTORE alone.
    // SW_SHOWNORMAL takes the same window to its normal rectangle.
    if (state == 3 && w->minimized() && w->restoreToMaximized && cmd == SW_RESTORE) state = 2;

    RECT target{};
    bool reopenOwned = false;
    if (state) {
        if (HasCbtHooks()) {
            // A hook that returns nonzero refuses the change, and nothing has been altered at this
            // point.
            if (CallCbt(HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd), cmd)) return wasVisible;
            w = Find(hwnd);
            if (!w) return FALSE;
        }
        // Both are read before the style bits change below, since those bits are what they look
        // at.
        bool wasRestored = !w->minimized() && !w->maximized();
        bool wasMinimized = w->minimized();
        if (state == 1 && !(w->style & WS_CHILD)) {
            TellOwnedWindows(hwnd, false);
            w = Find(hwnd);
            if (!w) return FALSE;
        } else if (wasMinimized && !(w->style & WS_CHILD)) {
            reopenOwned = true;
        }
        if (wasRestored) {
            // Saved only when leaving the restored state. A window at (100,100) that is maximized
            // and then minimized thus keeps (100,100) as its normal place, not the maximized one.
            w->normalRect = w->window;
            w->hasNormalRect = true;
        }
        if (state == 1) {
            // Must come before the style line below, which clears WS_MAXIMIZE and with it the
            // answer.
            w->restoreToMaximized = w->maximized();
            if (w->maximized()) w->maxPos = POINT{w->window.left, w->window.top};
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            NoteShapeChanged(w);
            target = MinimizedRect(w);
            if (!activate || cmd == SW_MINIMIZE) activate = false;
        } else if (state == 2) {
            MINMAXINFO mmi;
            GetMinMax(w, &mmi);
            w = Find(hwnd);
            if (!w) return FALSE;
            // The two state bits exclude each other, so setting one clears the other.
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            NoteShapeChanged(w);
            // Built from the values as the window procedure left them in WM_GETMINMAXINFO, not
            // from the defaults.
            target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                          mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        } else {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            NoteShapeChanged(w);
            // Without a saved rectangle, as for a window that was never in the restored state, it
            // stays where it is.
            target = w->hasNormalRect ? w->normalRect : w->window;
        }
        // Replaces the flags set at the top, so the move and size now take effect.
        // SWP_FRAMECHANGED forces a new client area and lets DefPos send WM_SIZE for a minimized
        // or maximized window even if the client size stays the same.
        swp = SWP_NOZORDER | SWP_FRAMECHANGED | SWP_STATECHANGED;
    }
    // Sent only when visibility really flips, and before it does. The zero lParam marks a direct
    // call, unlike the owner notices from TellOwnedWindows.
    if (show != wasVisible) {
        Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        w = Find(hwnd);
        if (!w) return FALSE;
    }
    if (!activate || (w->style & WS_CHILD))
        swp |= SWP_NOACTIVATE;
    else if (show)
        swp &= ~SWP_NOZORDER;
    swp |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    if (state) {
        SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left,
                     target.bottom - target.top, swp & ~SWP_STATECHANGED);
        // WM_SIZE for a state change is sent even when the size stays the same.
    } else {
        // No rectangle is needed here: swp still holds SWP_NOMOVE and SWP_NOSIZE, so the zeros are
        // ignored.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, swp);
    }
    w = Find(hwnd);
    // Minimizing does not pass SWP_HIDEWINDOW, so SetWindowPos does not deactivate the window; an
    // active one gives that up here.
    if (w && state == 1 && ActiveRef() == hwnd) DeactivateOnHide(hwnd);
    // Owned windows come back after their owner has its new place, whereas on minimizing they are
    // told before it goes.
    if (w && reopenOwned) TellOwnedWindows(hwnd, true);
    return wasVisible ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    Wnd* w = Find(hwnd);
    if (!w || !wp) return FALSE;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    if (w->minimized())
        wp->showCmd = SW_SHOWMINIMIZED;
    else if (w->maximized())
        wp->showCmd = SW_SHOWMAXIMIZED;
    else
        wp->showCmd = SW_SHOWNORMAL;
    wp->ptMinPosition = w->minPos;
    wp->ptMaxPosition = w->maxPos;
    // The saved rectangle counts only while the window is minimized or maximized. In the restored
    // state it may be from an earlier time, so the present one is given.
    wp->rcNormalPosition = (w->minimized() || w->maximized()) && w->hasNormalRect ? w->normalRect : w->window;
    return TRUE;
}

// Stores the values first and then applies the command through ShowWindow. A minimized or
// maximized window is not moved here; it uses the new normal rectangle when it is next restored.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
    Wnd* w = Find(hwnd);
    if (!w || !wp) return FALSE;
    if (wp->flags & WPF_SETMINPOSITION) w->minPos = wp->ptMinPosition;
    w->maxPos = wp->ptMaxPosition;
    w->normalRect = wp->rcNormalPosition;
    w->hasNormalRect = true;
    w->restoreToMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
    if (!w->minimized() && !w->maximized()) {
        const RECT& r = wp->rcNormalPosition;
        // This has to come before ShowWindow: if the command then maximizes or minimizes,
        // ShowWindow saves the present rectangle as the normal one and would overwrite the new
        // values with the old place.
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd, static_cast<int>(wp->showCmd));
    return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Wnd* w = FindAny(hwnd);
    if (!w) return FALSE;
    if (IsDesktop(hwnd)) return TRUE;
    if (!IsVisibleChain(w)) return FALSE;
    // While drawing is switched off (WM_SETREDRAW FALSE) on the window or an ancestor it counts as
    // hidden, although it stays on screen and keeps WS_VISIBLE in its style.
    for (Wnd* c = w; c; c = c->parent ? Find(c->parent) : nullptr)
        if (c->redrawOff) return FALSE;
    return TRUE;
}

// Looks at the window's own WS_DISABLED bit; a disabled parent makes no difference.
BOOL IsWindowEnabled(HWND hwnd) {
    Wnd* w = FindAny(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// The result is the earlier state, TRUE if the window was disabled, and not a sign of success.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Wnd* w = Find(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // True exactly when the state will change: disabled and now enabled, or enabled and now
    // disabled.
    if (wasDisabled == (enable != FALSE)) NoteLookChanged(w);
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        NoteShapeChanged(w);
        Send(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so that it can end a drag or menu first. It may
        // also destroy itself, hence the new lookup.
        Send(hwnd, WM_CANCELMODE, 0, 0);
        w = Find(hwnd);
        if (!w) return FALSE;
        w->style |= WS_DISABLED;
        NoteShapeChanged(w);
        // Focus is taken away when it is on the window or on anything inside it, but capture just
        // when the window itself holds it. w is not used from here on, as these calls may run
        // window procedures.
        if (FocusRef() == hwnd || IsChild(hwnd, FocusRef())) SetFocus(nullptr);
        if (CaptureRef() == hwnd) ReleaseCapture();
        Send(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    Wnd* w = Find(hwnd);
    return w && w->minimized() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    Wnd* w = Find(hwnd);
    return w && w->maximized() ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Wnd* w = FindAny(hwnd);
    if (!w || !rect) return FALSE;
    *rect = WindowRectScreen(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Wnd* w = FindAny(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    Wnd* w = FindAny(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

// Distance from the window's corner to its client area: a window at (100,100) with its client
// origin at (104,124) gives (4,24). An unknown window gives (0,0), the same as one without a
// frame.
POINT GetClientOffset(HWND hwnd) {
    Wnd* w = FindAny(hwnd);
    if (!w) return POINT{0, 0};
    const POINT client = ClientOriginOnScreen(w);
    const RECT window = WindowRectScreen(w);
    return POINT{client.x - window.left, client.y - window.top};
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    Wnd* w = FindAny(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A null window stands for the screen, with its origin at (0,0). From a client origin of (104,124)
// to one of (4,24) the shift is 100 and 100, so (5,5) becomes (105,105). An unknown window returns
// 0 and leaves the points alone, but 0 is also the answer for equal origins.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Wnd* w = FindAny(from);
        if (!w) return 0;
        a = ClientOriginOnScreen(w);
    }
    if (to) {
        Wnd* w = FindAny(to);
        if (!w) return 0;
        b = ClientOriginOnScreen(w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed as two signed 16-bit halves, x low and y high. A shift of -10 is stored
    // as 0xFFF6, so a reader must take each half as signed.
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

namespace detail {

// The window region (if any) decides which points belong to a window.
bool InWindowShape(Wnd* w, POINT screen) {
    RECT wr = WindowRectScreen(w);
    if (!PtInRect(&wr, screen)) return false;
    // The region is kept relative to the window's corner, so the point is moved there before the
    // test.
    if (w->hasWindowRgn) return w->windowRgnArea.Contains(POINT{screen.x - wr.left, screen.y - wr.top});
    return true;
}

// Finds the deepest visible, enabled-or-not child under the point; hit tests with WM_NCHITTEST
// skipping HTTRANSPARENT windows among siblings.
HWND HitWindow(HWND parent, POINT screen, bool sendHitTest) {
    Wnd* p = FindAny(parent);
    if (!p) return nullptr;
    // A copy of the child list, front to back, so the first match is the topmost one. The copy
    // matters because WM_NCHITTEST can run code that changes the list during the loop.
    std::vector<HWND> list = ChildList(parent);
    for (HWND h : list) {
        Wnd* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (!w->parent &&
            (w->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;  // click-through
        if (!InWindowShape(w, screen)) continue;
        if (w->style & WS_DISABLED) return h;  // disabled windows take the point but no further
        if (!w->minimized()) {
            POINT co = ClientOriginOnScreen(w);
            RECT cr{co.x, co.y, co.x + (w->client.right - w->client.left),
                    co.y + (w->client.bottom - w->client.top)};
            // Children are searched only under the client area; a point on the frame or caption
            // belongs to w itself.
            if (PtInRect(&cr, screen)) {
                HWND deeper = HitWindow(h, screen, sendHitTest);
                if (deeper) return deeper;
            }
        }
        if (sendHitTest) {
            LRESULT ht = Send(h, WM_NCHITTEST, 0,
                              MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
            // The search goes on with the next sibling below. If all the children refuse, the
            // recursive call returns null and their parent is tested in its own right.
            if (ht == HTTRANSPARENT) continue;
        }
        return h;
    }
    return nullptr;
}

}  // namespace detail

HWND WindowFromPoint(POINT screenPt) {
    return HitWindow(GetDesktopWindow(), screenPt, true);
}

// Looks at direct children only and sends no messages. A point in the client area that no child
// takes gives the parent itself, while null means that the point is outside or the parent is
// unknown.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    Wnd* p = FindAny(parent);
    if (!p) return nullptr;
    RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!PtInRect(&cr, pt)) return nullptr;
    POINT screen = pt;
    ClientToScreen(parent, &screen);
    for (HWND h : ChildList(parent)) {
        Wnd* w = Find(h);
        if (!w) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
        if (InWindowShape(w, screen)) return h;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    return ChildWindowFromPointEx(parent, pt, CWP_ALL);
}

HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
    return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE);
}

// The reverse of DefaultClientRect, but without scroll bars and with the menu counted as one row.
// With a frame of 4 and a caption and menu of 20 each, {0,0,300,200} becomes {-4,-44,304,204}.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // A temporary Wnd that just carries the styles, so that CaptionHeight can be used without a
    // real window.
    Wnd probe;
    probe.style = style;
    // A style with neither WS_CHILD nor WS_POPUP is an overlapped window, which has a caption even
    // if the bits are not given.
    if (!(style & (WS_CHILD | WS_POPUP))) probe.style |= WS_CAPTION;
    probe.exStyle = exStyle;
    SIZE f = FrameFor(probe.style, exStyle);
    InflateRect(rect, f.cx, f.cy);
    rect->top -= CaptionHeight(&probe);
    if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
    if (exStyle & WS_EX_CLIENTEDGE)
        InflateRect(rect, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    if (exStyle & WS_EX_STATICEDGE)
        InflateRect(rect, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

HMENU GetMenu(HWND hwnd) {
    Wnd* w = Find(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Wnd* w = Find(hwnd);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    // The earlier menu is replaced, not destroyed, and a null menu removes the bar.
    // SWP_FRAMECHANGED then makes the client area follow.
    w->menu = menu;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    Wnd* w = Find(hwnd);
    if (!w || !HasMenuBar(w)) return FALSE;
    // Changed items may need another number of rows: the client area follows the bar's height.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (!Find(hwnd)) return FALSE;
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

namespace detail {
// DefWindowProc parts that deal with positions.
LRESULT DefPos(Wnd* w, UINT msg, WPARAM wp, LPARAM lp) {
    // Kept because w may no longer be valid after the messages sent below.
    HWND h = w->handle;
    switch (msg) {
        case WM_NCCALCSIZE: {
            if (wp) {
                auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
                RECT wr = p->rgrc[0];
                p->rgrc[0] = DefaultClientRect(w, wr);
            } else if (lp) {
                auto* r = reinterpret_cast<RECT*>(lp);
                *r = DefaultClientRect(w, *r);
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGING: {
            auto* p = reinterpret_cast<WINDOWPOS*>(lp);
            // Size limits apply to windows with a sizing border and to overlapped ones. Minimized
            // windows are left out, since their small fixed size could fall below the minimum.
            if (!(p->flags & SWP_NOSIZE) &&
                ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) && !w->minimized()) {
                MINMAXINFO mmi;
                GetMinMax(w, &mmi);
                w = Find(h);
                if (w && !w->maximized()) {
                    // std::clamp needs its lower bound to be no greater than the upper. If the
                    // procedure asks for a minimum of 120 and a maximum of 100, the lower bound
                    // becomes 100 and the maximum wins.
                    p->cx = std::clamp<int>(p->cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x),
                                            mmi.ptMaxTrackSize.x);
                    p->cy = std::clamp<int>(p->cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y),
                                            mmi.ptMaxTrackSize.y);
                }
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            auto* p = reinterpret_cast<WINDOWPOS*>(lp);
            if (!(p->flags & SWP_NOCLIENTMOVE))
                Send(h, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
            w = Find(h);
            if (!w) return 0;
            // The second condition covers a change to minimized or maximized that leaves the
            // client size as it was: the program still learns of the new state through the type.
            if (!(p->flags & SWP_NOCLIENTSIZE) ||
                (p->flags & SWP_FRAMECHANGED && (w->minimized() || w->maximized()))) {
                WPARAM type = w->minimized()   ? SIZE_MINIMIZED
                              : w->maximized() ? SIZE_MAXIMIZED
                                               : SIZE_RESTORED;
                Send(h, WM_SIZE, type,
                     MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                                static_cast<WORD>(w->client.bottom - w->client.top)));
            }
            return 0;
        }
        case WM_GETMINMAXINFO:
            // GetMinMax has filled in the defaults before it sends this message, so there is
            // nothing to add.
            return 0;
        default:
            return 0;
    }
}
}  // namespace detail

}  // namespace win
