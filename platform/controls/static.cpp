/*
 * Draws a passive control whose style picks one of several looks: owner-drawn, filled or framed
 * box, etched line, image or text. The window procedure keeps a font and an image handle for each
 * window and invalidates the window when what it shows changes; painting then reads the style,
 * state and window text afresh. Mouse input passes through to what lies beneath unless the style
 * asks for notifications.
 */
#include "platform/controls/static.h"

#include "platform/controls/button.h"
#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

// Both handles belong to the caller: they are stored and drawn with, but not deleted here.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    // The type given along with the image. It decides which queries and replacements return the
    // handle, while painting goes by the window style.
    WPARAM imageType = IMAGE_BITMAP;
};

stdctl::StateTable<StaticState>& StaticStates() {
    static stdctl::StateTable<StaticState> t;
    return t;
}

void PaintStatic(HWND h, HDC dc) {
    StaticState& s = StaticStates().Get(h);
    DWORD style = stdctl::StyleOf(h);
    // The low bits hold one number, not separate flags, so the type must be masked out and
    // compared as a whole.
    DWORD t = style & SS_TYPEMASK;
    RECT rc;
    GetClientRect(h, &rc);
    // The parent draws everything, so this comes before any background fill.
    if (t == SS_OWNERDRAW) {
        DRAWITEMSTRUCT di;
        di.CtlType = ODT_STATIC;
        di.CtlID = static_cast<UINT>(stdctl::CtlId(h));
        di.itemAction = ODA_DRAWENTIRE;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = rc;
        // SendMessage returns only after the parent has drawn, so the structure can live on the
        // stack.
        if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    switch (t) {
        case SS_BLACKRECT:
            FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
            return;
        case SS_GRAYRECT:
            FillRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
            return;
        case SS_WHITERECT:
            FillRect(dc, &rc, GetSysColorBrush(COLOR_3DHIGHLIGHT));
            return;
        case SS_BLACKFRAME:
            FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
            return;
        case SS_GRAYFRAME:
            FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
            return;
        case SS_WHITEFRAME:
            FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DHIGHLIGHT));
            return;
        case SS_ETCHEDHORZ: {
            // An etched line is two pixels thick and lies along the top edge, whatever the
            // control's height.
            RECT r{rc.left, rc.top, rc.right, rc.top + 2};
            DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
            return;
        }
        case SS_ETCHEDVERT: {
            RECT r{rc.left, rc.top, rc.left + 2, rc.bottom};
            DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
            return;
        }
        case SS_ETCHEDFRAME:
            DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
            return;
        default:
            break;
    }
    // Fetched before any text is drawn, since a handler for this message may also set text colours
    // in the DC.
    HBRUSH br = stdctl::ControlBrush(h, dc, WM_CTLCOLORSTATIC);
    // A transparent control leaves in place what is already drawn behind it.
    if (!(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) FillRect(dc, &rc, br);
    // BF_ADJUST shrinks rc by the edge, so the image or text below is placed inside it.
    if (style & SS_SUNKEN) DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (t == SS_ICON || t == SS_BITMAP) {
        if (!s.image) return;
        // This icon size is used for centring only; bitmaps replace it with their real size.
        int w = 32, hh = 32;
        if (t == SS_BITMAP) {
            // Zeroed first, so if GetObject fails the size is 0 by 0 and nothing is copied.
            BITMAP bm{};
            GetObject(s.image, sizeof bm, &bm);
            w = bm.bmWidth;
            hh = bm.bmHeight;
        }
        int x = rc.left, y = rc.top;
        if (style & SS_CENTERIMAGE) {
            // A 32 pixel icon in a control 100 wide starts at 34. An image wider than the control
            // gets a negative offset and loses equal amounts on both sides.
            x += (rc.right - rc.left - w) / 2;
            y += (rc.bottom - rc.top - hh) / 2;
        }
        if (t == SS_ICON) {
            DrawIconEx(dc, x, y, static_cast<HICON>(s.image), 0, 0, 0, nullptr, 3);
        } else {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s.image);
            BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCCOPY);
            // The bitmap must be taken out of the memory DC before that DC is deleted, and so that
            // it can be selected elsewhere.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    std::string text = GetWindowTextString(h);
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());
    UINT fmt = DT_EXPANDTABS;
    switch (t) {
        case SS_CENTER:
            fmt |= DT_CENTER | DT_WORDBREAK;
            break;
        case SS_RIGHT:
            fmt |= DT_RIGHT | DT_WORDBREAK;
            break;
        case SS_SIMPLE:
            fmt |= DT_SINGLELINE;
            break;
        case SS_LEFTNOWORDWRAP:
            break;
        // SS_LEFT lands here: left-aligned with wrapping.
        default:
            fmt |= DT_WORDBREAK;
            break;
    }
    if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so centring turns wrapping off.
    if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
    SetBkMode(dc, TRANSPARENT);
    // Set after the brush call so that grey wins over a text colour chosen there.
    if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), -1, &rc, fmt);
    SelectObject(dc, oldFont);
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCREATE:
            StaticStates().Get(h);
            break;
        case WM_NCDESTROY:
            StaticStates().Drop(h);
            break;
        case WM_NCHITTEST:
            // Without SS_NOTIFY the mouse goes to the window underneath, often the parent.
            if (!(stdctl::StyleOf(h) & SS_NOTIFY)) return HTTRANSPARENT;
            break;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintStatic, r);
            return r;
        }
        case WM_SETFONT:
            StaticStates().Get(h).font = reinterpret_cast<HFONT>(wp);
            if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(StaticStates().Get(h).font);
        case WM_SETTEXT:
        case WM_ENABLE: {
            // The default handler stores the new text first; the repaint then reads it back from
            // the window.
            LRESULT r = DefWindowProc(h, msg, wp, lp);
            InvalidateRect(h, nullptr, TRUE);
            return msg == WM_SETTEXT ? r : 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (stdctl::StyleOf(h) & SS_NOTIFY)
                (void)stdctl::NotifyCommand(h, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            return 0;
        case STM_SETICON:
        case STM_SETIMAGE: {
            StaticState& s = StaticStates().Get(h);
            WPARAM type = msg == STM_SETICON ? IMAGE_ICON : wp;
            // STM_SETICON carries the icon in wParam. STM_SETIMAGE has the type there and the
            // handle in lParam.
            HANDLE img = reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wp) : lp);
            // The old handle goes back to the caller only if it has the type being set: replacing
            // an icon with another icon returns the first, replacing it with a bitmap returns 0.
            HANDLE old = s.imageType == type ? s.image : nullptr;
            s.image = img;
            s.imageType = type;
            InvalidateRect(h, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
        case STM_GETIMAGE: {
            // Uses Find and a null check, so asking a window without state gives 0.
            StaticState* s = StaticStates().Find(h);
            WPARAM type = msg == STM_GETICON ? IMAGE_ICON : wp;
            return s && s->imageType == type ? reinterpret_cast<LRESULT>(s->image) : 0;
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS is needed for STN_DBLCLK, as without it the window receives no double-click messages.
void RegisterStaticClass() {
    stdctl::RegisterSystemClass(kStaticClass, &StaticProc,
                                CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace win
