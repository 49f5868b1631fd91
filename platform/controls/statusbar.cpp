/*
 * Keeps a bar of text parts, plus one separate part shown alone in simple mode, and docks the bar
 * to an edge of its parent. One function computes the part rectangles for painting, hit testing,
 * partial repaints and rectangle queries, so they agree. Messages change the stored parts and
 * invalidate the bar. Font and minimum height also set the bar's height, so changing them refits
 * it to the parent. Mouse clicks are reported to the parent together with the part they hit.
 */
#include "platform/controls/statusbar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/comctl_paint.h"

namespace win {
namespace {

// Pixels left of the first part, above the parts, and between neighbouring parts.
constexpr int kBorderX = 0, kBorderY = 2, kBetween = 2;
constexpr int kMaxParts = 256;
// RGB colours have a zero top byte, so no ordinary colour equals this marker.
constexpr COLORREF kDefaultColor = 0xFF000000;  // the system's face colour

struct Part {
    // Right edge in client pixels. A negative value stretches the part to the end of the bar.
    int right = -1;
    std::string text;
    UINT type = 0;    // SBT_ bits
    LPARAM data = 0;  // the value of an owner-drawn part
};

struct StatusBarState {
    // Holds at least one part at all times: it starts with one and SB_SETPARTS refuses a count of
    // 0. Code here indexes parts[0] without checking.
    std::vector<Part> parts{Part{}};
    // Kept beside the parts, so switching modes loses neither text.
    Part simple;
    bool isSimple = false;
    HFONT font = nullptr;
    int minHeight = 0;
    COLORREF bk = kDefaultColor;
};

stdctl::StateTable<StatusBarState>& StatusBarStates() {
    static stdctl::StateTable<StatusBarState> t;
    return t;
}

// A maximized top-level window can't be sized by dragging, so the grip disappears while it is
// zoomed.
bool HasGrip(HWND h) {
    if (!(stdctl::StyleOf(h) & SBARS_SIZEGRIP)) return false;
    HWND p = GetParent(h);
    return !p || !IsZoomed(GetAncestor(h, GA_ROOT));
}

// The grip is a square with the width of a scroll bar, limited to the bar's height so that it does
// not stick out.
int GripSize(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return std::min<int>(rc.bottom, GetSystemMetrics(SM_CXVSCROLL) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 17);
}

// A line height of 16 gives 16 + 4 + 4 = 24. The minimum applies to the whole bar, borders
// included.
int BarHeight(const StatusBarState& s) {
    int line = stdctl::FontLineHeight(s.font);
    return std::max(s.minHeight, line + 2 * kBorderY + 4);
}

// The rectangle of part i (the whole bar in simple mode).
RECT PartRect(HWND h, const StatusBarState& s, int i) {
    RECT rc;
    GetClientRect(h, &rc);
    // The grip's width is taken off here, so the last stretched part and simple mode stop short of
    // it.
    int right = rc.right - (HasGrip(h) ? GripSize(h) : 0);
    if (s.isSimple || i < 0) return RECT{rc.left + kBorderX, rc.top + kBorderY, right, rc.bottom};
    // Each part starts just after the one before it. With a client width of 400, a grip of 17 and
    // right edges 100, 250 and -1, the parts cover 0 to 100, 102 to 250 and 252 to 383.
    int left = kBorderX;
    for (int k = 0; k < i; ++k) {
        int r = s.parts[static_cast<std::size_t>(k)].right;
        left = (r < 0 ? right : r) + kBetween;
    }
    int r = s.parts[static_cast<std::size_t>(i)].right;
    int pr = r < 0 ? std::max(left, static_cast<int>(rc.right)) : r;
    if (r < 0 && i == static_cast<int>(s.parts.size()) - 1) pr = std::max(left, right);
    // Edges may run backwards: right edges 100 and 50 would start the second part at 102. Taking
    // the smaller value gives an empty rectangle at 50 instead of an inverted one.
    return RECT{std::min(left, pr), rc.top + kBorderY, pr, rc.bottom};
}

// Compares only the horizontal position. The gaps between parts belong to none of them and give
// -1.
int PartAt(HWND h, const StatusBarState& s, POINT p) {
    if (s.isSimple) return SB_SIMPLEID;
    for (int i = 0; i < static_cast<int>(s.parts.size()); ++i) {
        RECT r = PartRect(h, s, i);
        if (p.x >= r.left && p.x < r.right) return i;
    }
    return -1;
}

void DrawPart(HWND h, StatusBarState& s, HDC dc, const Part& part, RECT r, int index) {
    if (!(part.type & SBT_NOBORDERS))
        DrawEdge(dc, &r, (part.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    // Moves inside the one-pixel edge so the content does not paint over it.
    RECT in = r;
    InflateRect(&in, -1, -1);
    // The parent draws the content, but the border above is still drawn here unless the type turns
    // it off.
    if (part.type & SBT_OWNERDRAW) {
        DRAWITEMSTRUCT di;
        di.CtlID = static_cast<UINT>(stdctl::CtlId(h));
        di.itemID = static_cast<UINT>(index);
        di.itemAction = ODA_DRAWENTIRE;
        di.hwndItem = h;
        di.hDC = dc;
        di.rcItem = in;
        di.itemData = static_cast<ULONG_PTR>(part.data);
        if (HWND p = GetParent(h)) SendMessage(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    // Tabs split the text into a left, a centred and a right piece.
    std::string pieces[3];
    // The first two tabs move on to the next piece, and later ones stay in the text: "a\tb\tc\td"
    // splits into "a", "b" and "c\td". A single leading tab centres the text.
    int k = 0;
    for (char c : part.text) {
        if (c == '\t' && k < 2 && !(part.type & SBT_NOTABPARSING))
            ++k;
        else
            pieces[k] += c;
    }
    RECT t = in;
    t.left += 2;
    t.right -= 2;
    COLORREF color = GetSysColor(COLOR_BTNTEXT);
    UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    // Clipping keeps long text from running into the next part. SelectClipRgn works on a copy, so
    // the region still has to be deleted here.
    HRGN clip = CreateRectRgnIndirect(&in);
    SelectClipRgn(dc, clip);
    for (int i = 0; i < 3; ++i) stdctl::DrawLabel(dc, pieces[i], t, color, align[i] | DT_VCENTER);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void PaintStatusBar(HWND h, HDC dc) {
    StatusBarState& s = StatusBarStates().Get(h);
    RECT rc;
    GetClientRect(h, &rc);
    stdctl::FillSolid(dc, rc, s.bk == kDefaultColor ? GetSysColor(COLOR_3DFACE) : s.bk);
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    if (s.isSimple) {
        DrawPart(h, s, dc, s.simple, PartRect(h, s, -1), SB_SIMPLEID);
    } else {
        for (int i = 0; i < static_cast<int>(s.parts.size()); ++i)
            DrawPart(h, s, dc, s.parts[static_cast<std::size_t>(i)], PartRect(h, s, i), i);
    }
    // The grip is drawn last because a part with a fixed right edge may reach under it.
    if (HasGrip(h)) {
        int g = GripSize(h);
        RECT gr{rc.right - g, rc.bottom - g, rc.right, rc.bottom};
        DrawFrameControl(dc, &gr, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    SelectObject(dc, old);
}

// Keeps the bar along its parent's bottom (or top) edge at its own height.
void FitToParent(HWND h, StatusBarState& s) {
    DWORD st = stdctl::StyleOf(h);
    HWND p = GetParent(h);
    if (!p || (st & CCS_NORESIZE)) return;
    RECT pr;
    GetClientRect(p, &pr);
    int height = BarHeight(s);
    RECT wr;
    GetWindowRect(h, &wr);
    POINT tl{wr.left, wr.top};
    ScreenToClient(p, &tl);
    int x = tl.x, y = tl.y, w = wr.right - wr.left;
    if (!(st & CCS_NOPARENTALIGN)) {
        x = 0;
        w = pr.right;
        // CCS_BOTTOM contains the bit of CCS_TOP, so both bits are masked and compared. With
        // neither set the bar goes to the bottom: a parent 400 high and a bar of 24 give y = 376.
        bool top = (st & CCS_BOTTOM) == CCS_TOP;
        y = top ? 0 : pr.bottom - height;
    }
    // A size change brings WM_SIZE back to this function. The second pass works out the same
    // rectangle, so it settles. With CCS_NOPARENTALIGN the position and width stay and only the
    // height is set.
    SetWindowPos(h, nullptr, x, y, w, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT NotifyMouse(HWND h, StatusBarState& s, UINT code, LPARAM lp) {
    NMMOUSE nm;
    nm.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    int i = PartAt(h, s, nm.pt);
    // Going through UINT makes a miss 0xFFFFFFFF, without sign extension to 64 bits.
    nm.dwItemSpec = static_cast<DWORD_PTR>(static_cast<UINT>(i));
    if (i >= 0 && i != SB_SIMPLEID)
        nm.dwItemData = static_cast<DWORD_PTR>(s.parts[static_cast<std::size_t>(i)].data);
    return stdctl::NotifyParent(h, &nm.hdr, code);
}

// The low byte of wParam is the part index, the next byte its drawing type. A null pointer clears
// the text.
LRESULT SetText(HWND h, StatusBarState& s, WPARAM wp, LPARAM lp) {
    int i = static_cast<int>(wp & 0xFF);
    UINT type = static_cast<UINT>(wp) & 0xFF00;
    Part* part =
        i == SB_SIMPLEID
            ? &s.simple
            : (i < static_cast<int>(s.parts.size()) ? &s.parts[static_cast<std::size_t>(i)] : nullptr);
    if (!part) return FALSE;
    part->type = type;
    part->data = lp;
    // The characters are copied, so the caller's buffer need not outlive the call. For an
    // owner-drawn part lParam is a plain value and must not be read as a string.
    part->text =
        (type & SBT_OWNERDRAW) || !lp ? std::string() : std::string(reinterpret_cast<const char*>(lp));
    // Text for the mode not on show is stored without a repaint and appears when the mode changes.
    if (i == SB_SIMPLEID ? s.isSimple : !s.isSimple) {
        RECT r = PartRect(h, s, i == SB_SIMPLEID ? -1 : i);
        InvalidateRect(h, &r, TRUE);
    }
    return TRUE;
}

// In simple mode each index reads the simple part, so reading follows what is shown. Writing
// differs: SetText goes by the index alone.
const Part* PartOf(StatusBarState& s, WPARAM wp) {
    int i = static_cast<int>(wp & 0xFF);
    if (s.isSimple && i == SB_SIMPLEID) return &s.simple;
    if (s.isSimple) return &s.simple;
    if (i < 0 || i >= static_cast<int>(s.parts.size())) return nullptr;
    return &s.parts[static_cast<std::size_t>(i)];
}

LRESULT StatusProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        StatusBarStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    StatusBarState* sp = StatusBarStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    StatusBarState& s = *sp;
    switch (msg) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            // The window's creation text becomes the text of the first part.
            if (cs && cs->lpszName) s.parts[0].text = cs->lpszName;
            FitToParent(h, s);
            return 0;
        }
        case WM_NCDESTROY:
            StatusBarStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintStatusBar, r);
            return r;
        }
        case WM_SIZE:
            // The parent forwards its own WM_SIZE here; the bar refits itself.
            FitToParent(h, s);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFONT:
            s.font = reinterpret_cast<HFONT>(wp);
            // A new font can change the line height and with it the height of the bar.
            FitToParent(h, s);
            if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_SETTEXT:
            // The window's text is the text it shows: the simple text in simple mode, as read back.
            SetText(h, s, s.isSimple ? SB_SIMPLEID : 0, lp);
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>((s.isSimple ? s.simple : s.parts[0]).text.size());
        case WM_GETTEXT: {
            const std::string& t = (s.isSimple ? s.simple : s.parts[0]).text;
            stdctl::CopyOut(t, reinterpret_cast<char*>(lp), static_cast<int>(wp));
            // Returns the characters copied without the terminator: 9 characters into a buffer of
            // 5 give 4. The test for 0 keeps wp - 1 from wrapping around.
            return wp ? static_cast<LRESULT>(std::min(t.size(), static_cast<std::size_t>(wp - 1))) : 0;
        }
        case WM_NCHITTEST: {
            LRESULT r = DefWindowProc(h, msg, wp, lp);
            if (r == HTCLIENT && HasGrip(h)) {
                POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                // Hit-test messages carry screen coordinates, while the grip is measured in client
                // ones.
                ScreenToClient(h, &p);
                RECT rc;
                GetClientRect(h, &rc);
                int g = GripSize(h);
                if (p.x >= rc.right - g && p.y >= rc.bottom - g) return HTBOTTOMRIGHT;
            }
            return r;
        }
        case WM_NCLBUTTONDOWN:
            // Dragging the grip sizes the top-level window.
            if (wp == HTBOTTOMRIGHT) {
                HWND top = GetAncestor(h, GA_ROOT);
                // The non-client message already has screen coordinates in lParam, as the size
                // command expects, so they pass through unchanged.
                return SendMessage(top, WM_SYSCOMMAND, SC_SIZE + 8, lp);
            }
            break;
        case WM_LBUTTONUP:
            NotifyMouse(h, s, NM_CLICK, lp);
            return 0;
        case WM_LBUTTONDBLCLK:
            NotifyMouse(h, s, NM_DBLCLK, lp);
            return 0;
        case WM_RBUTTONUP:
            // A right click the parent did not take opens the context menu (WM_CONTEXTMENU).
            if (NotifyMouse(h, s, NM_RCLICK, lp) != 0 || !IsWindow(h)) return 0;
            return DefWindowProc(h, msg, wp, lp);
        case WM_RBUTTONDBLCLK:
            NotifyMouse(h, s, NM_RDBLCLK, lp);
            return 0;
        case SB_SETTEXTA:
            return SetText(h, s, wp, lp);
        case SB_GETTEXTA: {
            const Part* p = PartOf(s, wp);
            if (!p) return 0;
            // For an owner-drawn part the reply is the stored value itself, not a length and type.
            if (p->type & SBT_OWNERDRAW) return p->data;
            if (lp) {
                std::string t = p->text;
                // The message carries no buffer size, so the caller must provide room for the
                // length from SB_GETTEXTLENGTHA plus one for the terminator.
                std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
            }
            // Length in the low word, type in the high word: 5 characters with type 0x0200 give
            // 0x02000005.
            return MAKELONG(static_cast<WORD>(p->text.size()), static_cast<WORD>(p->type));
        }
        case SB_GETTEXTLENGTHA: {
            const Part* p = PartOf(s, wp);
            if (!p) return 0;
            return MAKELONG(static_cast<WORD>(p->text.size()), static_cast<WORD>(p->type));
        }
        case SB_SETPARTS: {
            int n = static_cast<int>(wp);
            if (n <= 0 || n > kMaxParts || !lp) return FALSE;
            const int* rights = reinterpret_cast<const int*>(lp);
            // Parts that remain keep their text and type, added ones start empty, and those beyond
            // the new count are lost.
            s.parts.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) s.parts[static_cast<std::size_t>(i)].right = rights[i];
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        case SB_GETPARTS: {
            int n = static_cast<int>(s.parts.size());
            if (int* out = reinterpret_cast<int*>(lp))
                for (int i = 0; i < std::min(n, static_cast<int>(wp)); ++i)
                    out[i] = s.parts[static_cast<std::size_t>(i)].right;
            // Returns the full count even if fewer edges were copied, so a caller can pass a null
            // pointer first to learn the size it needs.
            return n;
        }
        case SB_GETBORDERS: {
            if (int* out = reinterpret_cast<int*>(lp))
                out[0] = kBorderX, out[1] = kBorderY, out[2] = kBetween;
            return TRUE;
        }
        case SB_SETMINHEIGHT:
            s.minHeight = static_cast<int>(wp);
            FitToParent(h, s);
            return 0;
        case SB_SIMPLE: {
            bool v = wp != 0;
            if (v == s.isSimple) return 0;
            // Changed before the notification, so a parent that queries the bar in its handler
            // sees the new mode. Setting the current mode again sends nothing.
            s.isSimple = v;
            NMHDR hdr;
            stdctl::NotifyParent(h, &hdr, SBN_SIMPLEMODECHANGE);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        case SB_ISSIMPLE:
            return s.isSimple ? TRUE : FALSE;
        case SB_GETRECT: {
            int i = static_cast<int>(wp);
            if (!lp) return FALSE;
            if (s.isSimple) {
                *reinterpret_cast<RECT*>(lp) = PartRect(h, s, -1);
                return TRUE;
            }
            if (i < 0 || i >= static_cast<int>(s.parts.size())) return FALSE;
            *reinterpret_cast<RECT*>(lp) = PartRect(h, s, i);
            return TRUE;
        }
        case SB_SETICON:
            return TRUE;
        case SB_SETBKCOLOR: {
            COLORREF old = s.bk;
            // Passing kDefaultColor brings back the system colour. The previous setting is
            // returned, so the caller can restore it.
            s.bk = static_cast<COLORREF>(lp);
            InvalidateRect(h, nullptr, TRUE);
            return static_cast<LRESULT>(old);
        }
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterStatusBarClass() {
    stdctl::RegisterSystemClass(STATUSCLASSNAME, &StatusProc,
                                CS_DBLCLKS | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW);
}

// Registers the class itself, so callers need no separate step. The window is created with no
// size; WM_CREATE then fits it to the parent, unless CCS_NORESIZE is set or there is no parent.
HWND CreateStatusWindow(LONG style, LPCSTR text, HWND parent, UINT id) {
    RegisterStatusBarClass();
    return CreateWindowEx(0, STATUSCLASSNAME, text ? text : "", static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

}  // namespace win
