// DefWindowProc: the platform's default handling of messages, the classic non-client painting,
// system commands and the modal move/size loop.
#include <algorithm>
#include <cstring>

#include "platform/win/internal.h"

namespace win {
namespace detail {

// Answers the messages a window procedure leaves unhandled. Mouse and keyboard input on the frame
// is turned into WM_SYSCOMMAND and sent to the window, so its own procedure can intercept a
// command before HandleSysCommand acts on it. Moving, sizing and pressing a caption button run
// nested message loops that hold the mouse capture and give up when they find it gone. Frame
// painting works in window coordinates on one rectangle that shrinks with each layer. Menus are
// left to callbacks held in function-local statics. Sends, hooks and callbacks can destroy the
// window, which is why Wnd pointers are looked up again with Find after them.
LRESULT DefText(Wnd* w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DefPos(Wnd* w, UINT msg, WPARAM wp, LPARAM lp);

namespace {

// Returns a reference, so SetSystemMenuHandler assigns to the same object the callers read. The
// static is built on first use, so a handler can be set even during static initialization. An
// empty function means no window menu, and callers test for that before calling.
std::function<void(HWND, WPARAM, LPARAM)>& MenuHandler() {
    static std::function<void(HWND, WPARAM, LPARAM)> h;
    return h;
}

// Same scheme as MenuHandler, for drawing the items of a menu bar. While it is empty,
// PaintDefaultFrame leaves the bar as a plain strip in the menu color.
std::function<void(HWND, HDC)>& MenuBarPainter() {
    static std::function<void(HWND, HDC)> p;
    return p;
}

HBRUSH SysBrush(int index) {
    return GetSysColorBrush(index);
}

// Top and bottom strips take the full width and the side strips only the height between them, so
// no pixel is filled twice. With outer 0,0,100,50 and thick 2, the sides run from y 2 to 48. A
// zero or negative thickness draws nothing, which lets callers pass a frame width minus its edge
// unchecked.
void FillRing(HDC dc, const RECT& outer, int thick, HBRUSH br) {
    if (thick <= 0) return;
    RECT t{outer.left, outer.top, outer.right, outer.top + thick};
    RECT b{outer.left, outer.bottom - thick, outer.right, outer.bottom};
    RECT l{outer.left, outer.top + thick, outer.left + thick, outer.bottom - thick};
    RECT r{outer.right - thick, outer.top + thick, outer.right, outer.bottom - thick};
    FillRect(dc, &t, br);
    FillRect(dc, &b, br);
    FillRect(dc, &l, br);
    FillRect(dc, &r, br);
}

// The caption font (or the small one of tool windows), made once and again only when the system's
// caption font changes: a frame paint costs no font creation.
HFONT CaptionFont(bool small) {
    NONCLIENTMETRICS ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    const LOGFONT& wanted = small ? ncm.lfSmCaptionFont : ncm.lfCaptionFont;
    struct Cached {
        LOGFONT lf{};
        HFONT font = nullptr;
    };
    // One slot for each caption size, so painting a tool window and a normal window in turn
    // doesn't evict the other's font. The cache owns the fonts: callers select them but must not
    // delete them.
    static Cached cache[2];
    Cached& c = cache[small ? 1 : 0];
    // GetObjectType catches a handle that something else has deleted meanwhile; without it a dead
    // font would be handed out for as long as the metrics stay the same. The memcmp notices a
    // changed caption font.
    if (c.font != nullptr && GetObjectType(c.font) == OBJ_FONT &&
        std::memcmp(&c.lf, &wanted, sizeof wanted) == 0)
        return c.font;
    if (c.font != nullptr) DeleteObject(c.font);
    c.lf = wanted;
    c.font = CreateFontIndirect(&wanted);
    return c.font;
}

// Paints in the order background, icon, text, buttons. The cap rectangle is in window coordinates,
// and so are the rectangles from CaptionButtonRect, as both are drawn on the same DC without an
// offset. The colors follow ncActive, which WM_NCACTIVATE sets before it repaints.
void PaintCaption(Wnd* w, HDC dc, const RECT& cap) {
    bool active = w->ncActive;
    RECT bar = cap;
    // The last row of the caption is kept out of the bar and drawn in the face color below, as a
    // line between the caption and what follows. The icon slot and the text are measured from the
    // shortened bar.
    bar.bottom -= 1;
    FillRect(dc, &bar, SysBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{cap.left, cap.bottom - 1, cap.right, cap.bottom};
    FillRect(dc, &line, SysBrush(COLOR_3DFACE));
    // Text
    HFONT font = CaptionFont((w->exStyle & WS_EX_TOOLWINDOW) != 0);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text = bar;
    text.left += 2;
    if ((w->style & WS_SYSMENU) && !(w->exStyle & WS_EX_TOOLWINDOW)) {
        // The window's small icon in its slot at the left, where a click opens the window menu.
        const int slot = bar.bottom - bar.top;
        HICON icon = w->iconSmall;
        if (!icon && w->cls) icon = w->cls->iconSm ? w->cls->iconSm : w->cls->icon;
        if (!icon) icon = w->iconBig;
        if (icon) {
            const int size = std::min(GetSystemMetrics(SM_CXSMICON), slot);
            DrawIconEx(dc, text.left + (slot - size) / 2, bar.top + (slot - size) / 2, icon, size, size, 0,
                       nullptr, DI_NORMAL);
        }
        text.left += slot;
    }
    // An empty rectangle means the button isn't there. The text ends 2 pixels before the leftmost
    // button present: with buttons starting at 150, 132 and 114, it ends at 112 and
    // DT_END_ELLIPSIS shortens what doesn't fit.
    int rightmost = text.right;
    for (LRESULT b : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP}) {
        RECT r = CaptionButtonRect(w, b);
        if (!IsRectEmpty(&r)) rightmost = std::min<int>(rightmost, r.left);
    }
    text.right = rightmost - 2;
    // DT_NOPREFIX shows an ampersand in a title as it is, instead of underlining the next letter.
    if (!w->text.empty())
        DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
    // The cached font must leave the DC before this returns, since CaptionFont may later delete
    // it, and a font can't be deleted properly while it is selected.
    if (old) SelectObject(dc, old);
    // Buttons
    RECT close = CaptionButtonRect(w, HTCLOSE);
    if (!IsRectEmpty(&close)) {
        UINT st = DFCS_CAPTIONCLOSE;
        // A window class without close keeps the button but draws it disabled; HandleSysCommand
        // refuses SC_CLOSE by the same class style.
        if (w->cls && (w->cls->style & CS_NOCLOSE)) st |= DFCS_INACTIVE;
        DrawFrameControl(dc, &close, DFC_CAPTION, st);
    }
    RECT mx = CaptionButtonRect(w, HTMAXBUTTON);
    // A button whose rectangle exists but whose style bit is missing is drawn disabled. The click
    // code in WM_NCLBUTTONDOWN tests the same bit, so look and behavior must be changed together.
    if (!IsRectEmpty(&mx))
        DrawFrameControl(dc, &mx, DFC_CAPTION,
                         (w->maximized() ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                             ((w->style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
    RECT mn = CaptionButtonRect(w, HTMINBUTTON);
    if (!IsRectEmpty(&mn))
        DrawFrameControl(dc, &mn, DFC_CAPTION,
                         (w->minimized() ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) |
                             ((w->style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
    RECT help = CaptionButtonRect(w, HTHELP);
    if (!IsRectEmpty(&help)) DrawFrameControl(dc, &help, DFC_CAPTION, DFCS_CAPTIONHELP);
}

// Waits for the mouse button to come up over a caption button; true when released over it.
bool TrackCaptionButton(Wnd* w, LRESULT which) {
    HWND h = w->handle;
    loop::InputLoopScope ownInput;  // the release is this loop's
    SetCapture(h);
    bool inside = true;
    MSG m;
    for (;;) {
        // GetMessage returns 0 for WM_QUIT. The quit is posted again so that the loop outside this
        // one sees it too; otherwise the application would keep running.
        if (!GetMessage(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            inside = false;
            break;
        }
        // A message dispatched earlier may have destroyed the window. There is nothing left to
        // release then, and w must not be used again.
        if (!Find(h)) return false;
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            RECT wr;
            GetWindowRect(h, &wr);
            // The button's place is computed anew for each mouse message, as the window may have
            // moved meanwhile. It comes in window coordinates and is shifted to the screen, where
            // m.pt is.
            RECT br = CaptionButtonRect(Find(h), which);
            OffsetRect(&br, wr.left, wr.top);
            inside = PtInRect(&br, m.pt) != 0;
            if (m.message == WM_LBUTTONUP) break;
            // Mouse messages end here and are not dispatched, so windows don't react to the
            // pointer while the button is held.
            continue;
        }
        // Something else took or released the capture, for example through WM_CANCELMODE. The
        // press counts as abandoned and no command follows.
        if (GetCapture() != h) {
            inside = false;
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == h) ReleaseCapture();
    return inside;
}

// Returns TRUE when a cursor was set, which tells the sender of WM_SETCURSOR that the matter is
// settled. FALSE comes back only for the client area of a window whose class has no cursor.
LRESULT SetCursorForHit(LRESULT ht, Wnd* w) {
    LPCSTR shape = nullptr;
    switch (ht) {
        case HTLEFT:
        case HTRIGHT:
            shape = IDC_SIZEWE;
            break;
        case HTTOP:
        case HTBOTTOM:
            shape = IDC_SIZENS;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            shape = IDC_SIZENWSE;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            shape = IDC_SIZENESW;
            break;
        case HTCLIENT:
            if (w->cls && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        default:
            shape = IDC_ARROW;
            break;
    }
    // Sizing arrows are shown only where a drag can size something. The exception is a child
    // answering HTBOTTOMRIGHT: it is a size grip and keeps the diagonal arrow even without a
    // sizing frame, matching the rule in WM_NCLBUTTONDOWN.
    if (ht >= HTLEFT && ht <= HTBOTTOMRIGHT && !(w->style & WS_THICKFRAME) &&
        !(ht == HTBOTTOMRIGHT && (w->style & WS_CHILD)))
        shape = IDC_ARROW;
    SetCursor(LoadCursor(nullptr, shape));
    return TRUE;
}

void PrintWindowTo(HWND h, HDC dc, LPARAM flags);

// Sends WM_PRINT to each visible child with the DC's origin moved to the child's corner, so every
// window draws as if it started at 0,0. The call expects the origin at this window's own corner,
// not at its client area.
void PrintChildren(Wnd* w, HDC dc, LPARAM flags) {
    // Bottom of the z-order first, so higher windows cover lower ones.
    std::vector<HWND> kids = w->children;
    POINT clientOff{w->client.left - w->window.left, w->client.top - w->window.top};
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Wnd* k = Find(*it);
        if (!k || !(k->style & WS_VISIBLE)) continue;
        int saved = SaveDC(dc);
        POINT org{};
        GetViewportOrgEx(dc, &org);
        // Child rectangles are relative to the parent's client area, so the client offset is
        // added. With a client offset of 4,23 and a child at 10,10, the child is printed at 14,33.
        // The clip is set before the origin moves because it is given in the parent's coordinates.
        int x = clientOff.x + k->window.left, y = clientOff.y + k->window.top;
        IntersectClipRect(dc, x, y, x + (k->window.right - k->window.left),
                          y + (k->window.bottom - k->window.top));
        OffsetViewportOrgEx(dc, x, y, nullptr);
        // PRF_CHECKVISIBLE is dropped because the child's own visible bit was tested above; the
        // check for the whole chain was made, if wanted, by the first window printed.
        Send(*it, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags & ~PRF_CHECKVISIBLE);
        RestoreDC(dc, saved);
        (void)org;
    }
}

// Default work for WM_PRINT: frame, then background and client content, then children, so later
// layers lie on top. The first layer is drawn with the origin at the window's corner, the client
// layer with the origin shifted to the client area. SaveDC and RestoreDC undo that shift and the
// clip before the children are placed.
void PrintWindowTo(HWND h, HDC dc, LPARAM flags) {
    Wnd* w = Find(h);
    if (!w || !dc) return;
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(h)) return;
    if (flags & PRF_NONCLIENT) PaintDefaultFrame(w, dc);
    // The frame can call the menu bar painter, which is outside code and may destroy the window,
    // so the pointer is fetched again.
    w = Find(h);
    if (!w) return;
    POINT off{w->client.left - w->window.left, w->client.top - w->window.top};
    if (flags & (PRF_ERASEBKGND | PRF_CLIENT)) {
        int saved = SaveDC(dc);
        IntersectClipRect(dc, off.x, off.y, off.x + (w->client.right - w->client.left),
                          off.y + (w->client.bottom - w->client.top));
        OffsetViewportOrgEx(dc, off.x, off.y, nullptr);
        if (flags & PRF_ERASEBKGND) Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if ((flags & PRF_CLIENT) && Find(h)) Send(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
        RestoreDC(dc, saved);
    }
    w = Find(h);
    if (w && (flags & PRF_CHILDREN)) PrintChildren(w, dc, flags);
}

}  // namespace

// Draws from the outside in: border, caption, menu bar, inner edges, scroll bars. The rectangle r
// is what remains after each step, so the order can't be changed without moving the later parts.
// The DC's origin must be the window's top left corner.
void PaintDefaultFrame(Wnd* w, HDC dc) {
    RECT r{0, 0, w->window.right - w->window.left, w->window.bottom - w->window.top};
    SIZE f = FrameSize(w);
    if (w->style & WS_THICKFRAME) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge takes 2 pixels and BF_ADJUST has already shrunk r by them. With a frame
        // 4 wide, rest is 2, so a ring 2 thick is filled and r shrinks by 2 more. The max keeps a
        // frame thinner than the edge from growing r again.
        int rest = f.cx - 2;
        FillRing(dc, r, rest, SysBrush(w->ncActive ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
        InflateRect(&r, -std::max(0, rest), -std::max(0, rest));
    } else if ((w->exStyle & WS_EX_DLGMODALFRAME) || ((w->style & WS_DLGFRAME) && f.cx > 1)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        int rest = f.cx - 2;
        FillRing(dc, r, rest, SysBrush(COLOR_3DFACE));
        InflateRect(&r, -std::max(0, rest), -std::max(0, rest));
    } else if (w->style & WS_BORDER) {
        FrameRect(dc, &r, SysBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    int ch = CaptionHeight(w);
    if (ch > 0) {
        RECT cap{r.left, r.top, r.right, r.top + ch};
        PaintCaption(w, dc, cap);
        r.top += ch;
    }
    if (HasMenuBar(w)) {
        // The bar's height depends on the width available, and it is cut off at the bottom of what
        // is left, so a very low window doesn't get a bar outside its frame.
        RECT mb{r.left, r.top, r.right, std::min(r.bottom, r.top + MenuBarHeight(w, r.right - r.left))};
        FillRect(dc, &mb, SysBrush(COLOR_MENU));
        r.top = mb.bottom;
        if (MenuBarPainter()) {
            HWND h = w->handle;
            MenuBarPainter()(h, dc);
            if (!(w = Find(h))) return;
        }
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (w->exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    PaintScrollBars(w, dc);
}

// The low four bits of a system command carry extra detail and are masked off to find the command:
// 0xF012 gives 0xF010, SC_MOVE, with 2 left over. For move and size, a leftover of zero means the
// keyboard started it.
void HandleSysCommand(Wnd* w, WPARAM cmd, LPARAM lp) {
    HWND h = w->handle;
    switch (cmd & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE: {
            // A move or size by the mouse starts where the left button went down (0xF012 is often
            // sent with no point at all): input that arrived after the press, not read yet when the
            // loop starts, then still moves the window. By the keyboard, or with the button up,
            // the loop starts from the cursor.
            POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // The short circuit matters: for a keyboard command the press point isn't asked for at
            // all. The point from lp is only a starting value, replaced either by the press point
            // or by the cursor position.
            if ((cmd & 0x000F) == 0 || !LeftButtonPressPoint(&pt)) GetCursorPos(&pt);
            RunMoveSizeLoop(w, cmd, pt);
            break;
        }
        case SC_MINIMIZE:
            ShowWindow(h, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(h, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(h, SW_RESTORE);
            break;
        case SC_CLOSE:
            // Only a request to close: the window's procedure may refuse it or ask the user first,
            // and the default for WM_CLOSE then destroys the window.
            if (!(w->cls && (w->cls->style & CS_NOCLOSE))) Send(h, WM_CLOSE, 0, 0);
            break;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
            if (MenuHandler()) MenuHandler()(h, cmd, lp);
            break;
        case SC_VSCROLL:
        case SC_HSCROLL:
            TrackScrollBar(w, (cmd & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ,
                           POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            break;
        default:
            break;
    }
}

// The modal move/size loop. Timers, painting and posted messages keep running inside it.
void RunMoveSizeLoop(Wnd* w, WPARAM cmd, POINT start) {
    HWND h = w->handle;
    bool moving = (cmd & 0xFFF0) == SC_MOVE;
    int code = static_cast<int>(cmd & 0x000F);
    if (w->maximized() && moving) return;
    if (w->minimized()) return;
    RECT orig = w->window;
    if (HasCbtHooks()) {
        RECT proposal = orig;
        // A hook that returns nonzero forbids the operation, before capture is taken or
        // WM_ENTERSIZEMOVE is sent, so nothing has to be undone.
        if (CallCbt(HCBT_MOVESIZE, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&proposal))) return;
        if (!(w = Find(h))) return;
    }
    bool keyboard = code == 0;
    // Stays 0 for a keyboard sizing until the first arrow key picks the edge. For the mouse it is
    // the low part of the command, for example 8 for the bottom right corner.
    int edge = moving ? 0 : code;  // WMSZ_ value
    BOOL full = TRUE;
    SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    // A child's rectangle is relative to its parent's client area, while the pointer, the outline
    // and the sizing messages use the screen. This offset converts between the two; it is zero
    // without a parent.
    POINT parentOrigin = w->parent ? ClientOriginOnScreen(ParentOf(w)) : POINT{0, 0};
    RECT current = orig;  // parent coordinates
    HDC overlay = nullptr;
    // Inverting the same pixels twice restores them, so one call shows the outline and a second
    // with the same rectangle removes it. The side strips leave out the corners, which would
    // otherwise be inverted twice and vanish.
    auto drawOutline = [&](const RECT& r) {
        if (!overlay) return;
        RECT s = RectOffset(r, parentOrigin.x, parentOrigin.y);
        int t = 3;
        PatBlt(overlay, s.left, s.top, s.right - s.left, t, DSTINVERT);
        PatBlt(overlay, s.left, s.bottom - t, s.right - s.left, t, DSTINVERT);
        PatBlt(overlay, s.left, s.top + t, t, s.bottom - s.top - 2 * t, DSTINVERT);
        PatBlt(overlay, s.right - t, s.top + t, t, s.bottom - s.top - 2 * t, DSTINVERT);
    };
    if (keyboard) {
        GetCursorPos(&start);
    }
    loop::InputLoopScope ownInput;  // the pointer and the arrow keys move the window meanwhile
    SetCapture(h);
    Send(h, WM_ENTERSIZEMOVE, 0, 0);
    if (!full) {
        overlay = GetDCEx(nullptr, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
        drawOutline(current);
    }
    bool cancel = false;
    MSG m;
    POINT last = start;
    // Moves or sizes to match a pointer at now. The window's procedure can change both the minimum
    // size and the rectangle before anything is shown.
    auto apply = [&](POINT now) {
        Wnd* cw = Find(h);
        if (!cw) return;
        int dx = now.x - start.x, dy = now.y - start.y;
        RECT r = orig;
        if (moving) {
            OffsetRect(&r, dx, dy);
        } else {
            if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left += dx;
            if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right += dx;
            if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top += dy;
            if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.bottom += dy;
            MINMAXINFO mmi{};
            SIZE scr = GetScreenSize();
            mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            mmi.ptMaxTrackSize = POINT{scr.cx + 12, scr.cy + 12};
            Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            int minW = mmi.ptMinTrackSize.x, minH = mmi.ptMinTrackSize.y;
            if (r.right - r.left < minW) {
                // The edge being dragged gives way and the opposite one stays put. With left 100,
                // right 300 and a minimum width of 120, dragging the left edge by 150 gives 250 to
                // 300, which is corrected to 180 to 300.
                if (r.left != orig.left)
                    r.left = r.right - minW;
                else
                    r.right = r.left + minW;
            }
            if (r.bottom - r.top < minH) {
                if (r.top != orig.top)
                    r.top = r.bottom - minH;
                else
                    r.bottom = r.top + minH;
            }
        }
        // Handlers of WM_MOVING and WM_SIZING get screen coordinates and may edit the rectangle,
        // for example to snap it. With a parent origin of 50, a left of 10 is sent as 60; if the
        // handler makes it 64, 14 is used.
        RECT screenRect = RectOffset(r, parentOrigin.x, parentOrigin.y);
        Send(h, moving ? WM_MOVING : WM_SIZING, moving ? 0 : static_cast<WPARAM>(edge),
             reinterpret_cast<LPARAM>(&screenRect));
        r = RectOffset(screenRect, -parentOrigin.x, -parentOrigin.y);
        // Without a change there is nothing to redraw or position. This also filters mouse moves
        // that a handler has snapped back to the same place.
        if (r == current) return;
        if (overlay) {
            // The old outline has to be removed with the old rectangle before current changes, or
            // its lines would stay on the screen.
            drawOutline(current);
            current = r;
            drawOutline(current);
        } else {
            current = r;
            SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
            // Paints at once. WM_PAINT is otherwise delivered only when no other message waits, so
            // the content would lag behind a fast drag.
            UpdateWindow(h);
        }
    };
    for (;;) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            cancel = true;
            break;
        }
        if (!Find(h)) break;
        // Capture lost means the operation was ended from elsewhere. The message just read is
        // still delivered, so it isn't swallowed, and the window keeps the place it has reached.
        if (GetCapture() != h) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            break;
        }
        if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
            last = m.pt;
            if (!keyboard) apply(last);
            continue;
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
        // In keyboard mode a click accepts the position, as Return does. In mouse mode the button
        // is already down and its release ends the loop.
        if (m.message == WM_LBUTTONDOWN && keyboard) break;
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            UINT vk = static_cast<UINT>(m.wParam);
            if (vk == VK_ESCAPE) {
                cancel = true;
                break;
            }
            if (vk == VK_RETURN) break;
            if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) {
                // The first arrow key chooses which edge moves and also moves it by one step.
                // Left, for instance, picks the left edge and widens the window by 8. Later keys
                // keep that edge, so a following Right narrows it again.
                if (!moving && edge == 0) {
                    edge = vk == VK_LEFT    ? WMSZ_LEFT
                           : vk == VK_RIGHT ? WMSZ_RIGHT
                           : vk == VK_UP    ? WMSZ_TOP
                                            : WMSZ_BOTTOM;
                }
                int step = 8;
                last.x += vk == VK_LEFT ? -step : vk == VK_RIGHT ? step : 0;
                last.y += vk == VK_UP ? -step : vk == VK_DOWN ? step : 0;
                apply(last);
            }
            continue;
        }
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
            continue;  // input is consumed by the loop
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (overlay) {
        // The outline is erased before the window is moved, while the pixels under it are still
        // those that were inverted.
        drawOutline(current);
        ReleaseDC(nullptr, overlay);
    }
    // Escape or a quit restores the original rectangle. After a drag with the full window shown,
    // an accepted position is already in place; only the outline mode still has to apply it.
    if (Find(h)) {
        if (cancel) {
            SetWindowPos(h, nullptr, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (overlay) {
            SetWindowPos(h, nullptr, current.left, current.top, current.right - current.left,
                         current.bottom - current.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (GetCapture() == h) ReleaseCapture();
    if (Find(h)) Send(h, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace detail

using namespace detail;

// Replaces the handler for the window menu. It is called with the window, the system command
// including its low bits, and lp: a screen point for mouse commands, or a character code or 0 for
// SC_KEYMENU. Passing an empty function turns the menu off.
void SetSystemMenuHandler(std::function<void(HWND, WPARAM, LPARAM)> handler) {
    MenuHandler() = std::move(handler);
}

void SetMenuBarHeightHandler(std::function<int(HWND, int)> handler) {
    MenuBarHeightHandler() = std::move(handler);
}

// The handler draws on the DC of the whole window, after the bar's background has been filled. It
// may destroy the window: the frame painting checks for that when it returns.
void SetMenuBarPaintHandler(std::function<void(HWND, HDC)> handler) {
    MenuBarPainter() = std::move(handler);
}

// A handle that isn't known gets 0 for every message. The desktop is accepted too, but the cases
// that concern a frame leave it out, as it has none to paint or hit.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Wnd* w = FindAny(hwnd);
    if (!w) return 0;
    bool desktop = IsDesktop(hwnd);
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            // With IS_INTRESOURCE the name is a small number and not a pointer to text, so reading
            // it as a string would crash. Returning TRUE lets the creation continue.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_NCCALCSIZE:
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
        case WM_GETMINMAXINFO:
            if (desktop) return 0;
            return DefPos(w, msg, wp, lp);
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return DefText(w, msg, wp, lp);
        case WM_NCHITTEST:
            if (desktop) return HTNOWHERE;
            return DefaultHitTest(w, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        case WM_NCPAINT:
            if (!desktop) DoNcPaint(w, reinterpret_cast<HRGN>(wp));
            return 0;
        case WM_NCACTIVATE:
            // Stored before painting, since the frame colors are chosen from it, and stored even
            // when nothing is painted, so a later frame paint shows the right state.
            w->ncActive = wp != 0;
            // -1: the caller paints the frame in its new state itself.
            if (lp != -1 && !desktop && (w->style & WS_VISIBLE) &&
                (HasCaption(w) || (w->style & WS_THICKFRAME)))
                DoNcPaint(w, nullptr);
            return TRUE;
        case WM_ERASEBKGND: {
            HBRUSH br = w->cls ? w->cls->background : nullptr;
            // Returning 0 reports that the background was not erased; BeginPaint passes that on to
            // the program in fErase.
            if (!br || !wp) return 0;
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wp), &rc, br);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Nothing is drawn, but the pair marks the window as up to date. Without it the update
            // region would stay and WM_PAINT would keep coming.
            if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINT:
            PrintWindowTo(hwnd, reinterpret_cast<HDC>(wp), lp);
            return 0;
        case WM_PRINTCLIENT:
            return 0;
        case WM_SETREDRAW:
            // Reported only when the flag really flips, so repeated calls with the same value cost
            // nothing.
            if (w->redrawOff != (wp == 0)) NoteShapeChanged(w);
            w->redrawOff = wp == 0;
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            HandleSysCommand(w, wp, lp);
            return 0;
        case WM_NCLBUTTONDOWN: {
            LRESULT ht = static_cast<LRESULT>(wp);
            if (ht == HTCAPTION) {
                // SC_MOVE with HTCAPTION, which is 2, gives 0xF012. The nonzero low part is what
                // makes the move loop follow the mouse instead of the arrow keys.
                Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
            } else if (ht >= HTLEFT && ht <= HTBOTTOMRIGHT) {
                // A child without a sizing frame that answers HTBOTTOMRIGHT is a size grip: it sizes
                // its top-level window from that corner.
                HWND target = hwnd;
                if (ht == HTBOTTOMRIGHT && (w->style & WS_CHILD) && !(w->style & WS_THICKFRAME)) {
                    Wnd* top = TopLevelOf(w);
                    if (top) target = top->handle;
                }
                // Hit codes run from HTLEFT, 10, to HTBOTTOMRIGHT, 17, in the same order as the
                // WMSZ_ values from 1 to 8. HTLEFT gives 1 and HTBOTTOMRIGHT gives 8, so the
                // subtraction does the whole translation.
                Send(target, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(ht - HTLEFT + 1), lp);
            } else if (ht == HTCLOSE || ht == HTMINBUTTON || ht == HTMAXBUTTON || ht == HTHELP) {
                // The tracking loop dispatches other messages, so the window may be gone or
                // changed when it returns. Whether to restore or to minimize and maximize is
                // decided from the state at release.
                if (TrackCaptionButton(w, ht) && (w = Find(hwnd))) {
                    WPARAM sc = ht == HTCLOSE       ? SC_CLOSE
                                : ht == HTHELP      ? SC_CONTEXTHELP
                                : ht == HTMINBUTTON ? (w->minimized() ? SC_RESTORE : SC_MINIMIZE)
                                                    : (w->maximized() ? SC_RESTORE : SC_MAXIMIZE);
                    // A button drawn as disabled still tracks the mouse but sends no command.
                    // Close isn't tested here, because HandleSysCommand does that.
                    if ((ht == HTMAXBUTTON && !(w->style & WS_MAXIMIZEBOX)) ||
                        (ht == HTMINBUTTON && !(w->style & WS_MINIMIZEBOX)))
                        return 0;
                    Send(hwnd, WM_SYSCOMMAND, sc, lp);
                }
            } else if (ht == HTVSCROLL || ht == HTHSCROLL) {
                Send(hwnd, WM_SYSCOMMAND,
                     (ht == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | static_cast<WPARAM>(ht), lp);
            } else if (ht == HTSYSMENU || ht == HTMENU) {
                Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | static_cast<WPARAM>(ht), lp);
            }
            return 0;
        }
        case WM_NCLBUTTONDBLCLK: {
            LRESULT ht = static_cast<LRESULT>(wp);
            if (ht == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
                Send(hwnd, WM_SYSCOMMAND, (w->maximized() || w->minimized()) ? SC_RESTORE : SC_MAXIMIZE, lp);
            else if (ht == HTSYSMENU)
                Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
            else if (ht == HTMENU)  // the second of two quick clicks on the bar is a click of its own
                Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | static_cast<WPARAM>(ht), lp);
            else if (ht == HTVSCROLL || ht == HTHSCROLL)
                Send(hwnd, WM_SYSCOMMAND,
                     (ht == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) | static_cast<WPARAM>(ht), lp);
            return 0;
        }
        case WM_RBUTTONUP: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            ClientToScreen(hwnd, &p);
            Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                 MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
            return 0;
        }
        case WM_NCRBUTTONUP:
            // Non-client mouse messages carry screen coordinates already, so lp goes on
            // unconverted.
            Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lp);
            return 0;
        case WM_CONTEXTMENU: {
            // A right click on the caption opens the window menu at the cursor.
            if (!desktop && lp != -1 && HasCaption(w)) {
                LRESULT ht = Send(hwnd, WM_NCHITTEST, 0, lp);
                if (!(w = Find(hwnd))) return 0;
                if (ht == HTCAPTION || ht == HTSYSMENU || ht == HTMINBUTTON || ht == HTMAXBUTTON ||
                    ht == HTCLOSE) {
                    if (MenuHandler()) MenuHandler()(hwnd, SC_MOUSEMENU | static_cast<WPARAM>(HTCAPTION), lp);
                    return 0;
                }
            }
            // Goes up the chain of parents until one handles it. The wp stays as it was, so the
            // ancestor can tell which window was clicked.
            if ((w->style & WS_CHILD) && w->parent) return Send(w->parent, WM_CONTEXTMENU, wp, lp);
            return 0;
        }
        case WM_POPUPSYSTEMMENU:
            if (!desktop && MenuHandler())
                MenuHandler()(hwnd, SC_MOUSEMENU | static_cast<WPARAM>(HTCAPTION), lp);
            return 0;
        case WM_SETCURSOR: {
            // The parent gets the first say, and a nonzero answer means it has set the cursor.
            // Since a parent's default asks its own parent in turn, the outermost one decides
            // first.
            if ((w->style & WS_CHILD) && w->parent) {
                if (Send(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
                if (!(w = Find(hwnd))) return FALSE;
            }
            // The hit code must be sign extended: HTERROR is -2 and arrives as 0xFFFE, which would
            // never compare equal as an unsigned word.
            LRESULT ht = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
            if (ht == HTERROR) {
                UINT mouse = HIWORD(static_cast<std::uintptr_t>(lp));
                if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
                    MessageBeep(0);
                return FALSE;
            }
            return SetCursorForHit(ht, w);
        }
        case WM_MOUSEACTIVATE:
            if ((w->style & WS_CHILD) && w->parent) {
                LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wp, lp);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE && !w->minimized()) {
                HWND f = GetFocus();
                // Focus that already lies in this window or one of its children is kept, so
                // activating a window again doesn't take the caret from an inner control.
                if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
            }
            return 0;
        case WM_MOUSEWHEEL:
            if ((w->style & WS_CHILD) && w->parent) return Send(w->parent, WM_MOUSEWHEEL, wp, lp);
            return 0;
        case WM_SYSKEYDOWN:
            // Bit 29 of lp is set while Alt is held. The close command goes to the top-level
            // window, since the focus is often in a child.
            if (wp == VK_F4 && (lp & (LPARAM{1} << 29))) {
                Wnd* top = TopLevelOf(w);
                if (top) Send(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            // Letting go of Alt or F10 moves to the menu bar. With Ctrl down it is skipped,
            // because AltGr arrives as Ctrl plus Alt and would otherwise open the menu after
            // typing a character.
            if ((wp == VK_MENU || wp == VK_F10) && !(GetKeyState(VK_CONTROL) & 0x8000)) {
                Wnd* top = TopLevelOf(w);
                if (top) Send(top->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR: {
            Wnd* top = TopLevelOf(w);
            if (top && (lp & (LPARAM{1} << 29)))
                Send(top->handle, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
            return 0;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            bool edit = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_3DFACE));
            // The control fills its background with the returned brush, and the text background
            // set above has the same color, so the text doesn't stand in a differently colored
            // box. It is a system brush and must not be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_3DFACE));
        }
        case WM_CANCELMODE:
            // Releasing the capture is also how the caption button and move/size loops are told to
            // stop: they compare GetCapture with their window as messages arrive.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_GETICON: {
            // ICON_SMALL and ICON_BIG report exactly what WM_SETICON stored, possibly null. Only
            // ICON_SMALL2 looks further, in the same order as the caption painting, so it returns
            // the icon the user sees.
            if (wp != ICON_SMALL2)
                return reinterpret_cast<LRESULT>(wp == ICON_SMALL ? w->iconSmall : w->iconBig);
            HICON icon = w->iconSmall;
            if (!icon && w->cls) icon = w->cls->iconSm ? w->cls->iconSm : w->cls->icon;
            if (!icon) icon = w->iconBig;
            return reinterpret_cast<LRESULT>(icon);
        }
        case WM_SHOWWINDOW:
            // An owner being minimized hides its owned windows, and brings them back when restored.
            if (lp == SW_PARENTCLOSING && !wp && (w->style & WS_VISIBLE) && !(w->style & WS_CHILD)) {
                w->hiddenByOwner = true;
                SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            } else if (lp == SW_PARENTOPENING && wp && w->hiddenByOwner) {
                // Cleared before the window is shown, so each hiding is answered by one showing at
                // most. The visible test skips a window that the program has shown again
                // meanwhile.
                w->hiddenByOwner = false;
                if (!(w->style & WS_VISIBLE))
                    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        case WM_SETICON: {
            // The old handle is returned and not destroyed: icons set this way belong to the
            // caller, who may still use the old one elsewhere.
            HICON old = wp == ICON_SMALL ? w->iconSmall : w->iconBig;
            (wp == ICON_SMALL ? w->iconSmall : w->iconBig) = reinterpret_cast<HICON>(lp);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
    }
}

}  // namespace win
