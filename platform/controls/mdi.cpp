/*
 * Keeps one ClientState for each MDI client window, keyed by the window handle, and runs whatever
 * concerns the child windows through it. Children join the state while they are created and leave
 * it while they are destroyed; in between, Activate is the one place that makes a child active,
 * and it ends by rebuilding the Window menu list and the child's buttons in the frame's bar. The
 * default procedures of frame and child turn ordinary window messages into those same operations
 * and pass the rest to DefWindowProc. Sent messages can destroy windows, so handles are tested and
 * states looked up again after them. The client class has to be registered before a frame can
 * create a client.
 */
#include "platform/controls/mdi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

// The place of a child in `children` decides its command: idFirst plus the index. With idFirst 100
// and three children the commands are 100, 101 and 102; when the second child goes away, the third
// becomes 101, and RefreshWindowMenu writes the new numbers.
struct ClientState {
    HWND frame = nullptr;
    HMENU windowMenu = nullptr;
    // Zero means that no range was given: no command is then matched to a child, and no menu item
    // is taken for part of an old list.
    UINT idFirst = 0;
    std::vector<HWND> children;  // in creation order
    // Null when no child is active. The handle can outlive its window until Prune clears it, so
    // code calls Prune or IsWindow before relying on it.
    HWND active = nullptr;
    bool calculating = false;  // the scroll ranges are being set (the client may change size)
};

// A std::map keeps its elements in place while others are added, so a ClientState pointer stays
// good until the entry of that very client is erased.
std::map<std::uintptr_t, ClientState>& Clients() {
    static std::map<std::uintptr_t, ClientState> c;
    return c;
}

// Also serves as the test for "is this window an MDI client": any other handle gives null.
ClientState* StateOf(HWND client) {
    auto it = Clients().find(reinterpret_cast<std::uintptr_t>(client));
    return it == Clients().end() ? nullptr : &it->second;
}

// Looks at the direct parent alone, so a control inside a child window is not taken for an MDI
// child itself.
HWND ClientOf(HWND child) {
    HWND parent = GetParent(child);
    return StateOf(parent) ? parent : nullptr;
}

// A child whose procedure does not pass WM_DESTROY to DefMDIChildProc leaves its handle behind, so
// dead windows are found here by asking IsWindow. Erasing shifts the later children down, and
// their window ids are out of step until RefreshWindowMenu runs.
void Prune(ClientState& s) {
    s.children.erase(
        std::remove_if(s.children.begin(), s.children.end(), [](HWND h) { return !IsWindow(h); }),
        s.children.end());
    if (s.active && !IsWindow(s.active)) s.active = nullptr;
}

// Called twice for an ordinary child: from DefMDIChildProc during WM_CREATE and from CreateChild
// once the window exists. The search makes the second call do nothing, while a child that does not
// forward WM_CREATE is still entered by it.
void Register(HWND client, HWND child) {
    ClientState* s = StateOf(client);
    if (!s || std::find(s->children.begin(), s->children.end(), child) != s->children.end()) return;
    s->children.push_back(child);
    // The child is in the list already, hence the minus one: with idFirst 100 the third child gets
    // 102.
    SetWindowLongPtr(child, GWLP_ID, static_cast<LONG_PTR>(s->idFirst + s->children.size() - 1));
}

// The window list at the end of the Window menu: a separator, then "&1 Title" ... with the active
// child checked. Items of an earlier list (their commands in the children's range, the separator
// just before it) are taken out first.
void RefreshWindowMenu(HWND client) {
    ClientState* s = StateOf(client);
    if (!s) return;
    Prune(*s);
    // Indices may have shifted since the last call. The ids are rewritten before the menu is
    // looked at, so they are right even for a client without a Window menu.
    for (std::size_t i = 0; i < s->children.size(); ++i)
        SetWindowLongPtr(s->children[i], GWLP_ID, static_cast<LONG_PTR>(s->idFirst + i));
    HMENU m = s->windowMenu;
    if (!IsMenu(m)) return;
    // Runs backwards, so that removing an item does not move the ones still to be visited.
    for (int i = GetMenuItemCount(m) - 1; i >= 0; --i) {
        const UINT id = GetMenuItemID(m, i);
        // The separator has the command idFirst - 1, which `id + 1 >= idFirst` lets through: with
        // idFirst 100, commands 99 to 355 are taken out. 0xFFFFFFFF stands for a sub-menu and must
        // be excluded first, since adding one to it would wrap to zero.
        if (id != 0xFFFFFFFFu && s->idFirst && id + 1 >= s->idFirst && id < s->idFirst + 0x100)
            RemoveMenu(m, static_cast<UINT>(i), MF_BYPOSITION);
    }
    // WM_MDISETMENU relies on this: it empties the list for a moment so that the call strips the
    // old menu and adds nothing.
    if (s->children.empty()) return;
    AppendMenu(m, MF_SEPARATOR, s->idFirst - 1, nullptr);
    for (std::size_t i = 0; i < s->children.size(); ++i) {
        std::string text = "&" + std::to_string(i + 1) + " " + GetWindowTextString(s->children[i]);
        AppendMenu(m, MF_STRING | (s->children[i] == s->active ? MF_CHECKED : 0), s->idFirst + i,
                   text.c_str());
    }
}

// For a sub-menu GetMenuState puts the item count in the bits from 8 up and keeps the low eight
// flag bits, where MF_BITMAP lies, so one test finds both the icon and the buttons. The failure
// value has every bit set and must be ruled out first.
bool IsChildButton(HMENU bar, int position) {
    const UINT st = GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION);
    return st != 0xFFFFFFFFu && (st & MF_BITMAP);
}

// A copy of the child's window menu for the frame's bar (the bar owns it).
HMENU ChildMenuCopy(HWND child) {
    HMENU copy = CreatePopupMenu();
    // A copy is needed because deleting the bar item destroys the menu attached to it; the child's
    // own window menu would go with it. A child without a window menu gives null here and the copy
    // stays empty.
    HMENU sys = GetSystemMenu(child, FALSE);
    for (int i = 0; sys && i < GetMenuItemCount(sys); ++i) {
        const UINT st = GetMenuState(sys, static_cast<UINT>(i), MF_BYPOSITION);
        if (st & MF_SEPARATOR)
            AppendMenu(copy, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenu(copy, st & (MF_GRAYED | MF_DISABLED | MF_CHECKED), GetMenuItemID(sys, i),
                       GetMenuText(sys, i).c_str());
    }
    return copy;
}

// The maximized active child's icon and buttons stand in the frame's menu bar; otherwise not.
void UpdateFrameBar(HWND client) {
    ClientState* s = StateOf(client);
    if (!s || !IsWindow(s->frame)) return;
    HMENU bar = GetMenu(s->frame);
    if (!IsMenu(bar)) return;
    // Earlier buttons are cleared each time and put back below if still wanted, so repeated calls
    // do not pile them up. DeleteMenu, unlike RemoveMenu, also destroys the copied window menu.
    // Any item with MF_BITMAP in the bar counts as one of these.
    for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i)
        if (IsChildButton(bar, i)) DeleteMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
    HWND child = s->active;
    if (child && IsZoomed(child)) {
        HMENU sys = ChildMenuCopy(child);
        // The icon takes position 0, so while a child is maximized the program's own bar items are
        // found one position higher.
        InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, reinterpret_cast<UINT_PTR>(sys), nullptr);
        // PaintMenuBar reads the icon handle from the item data and draws no icon when it is zero.
        SetMenuItemData(bar, 0, static_cast<ULONG_PTR>(SendMessage(child, WM_GETICON, ICON_SMALL2, 0)));
        // The flag on the first button is enough: the bar layout moves that item and the ones
        // after it to the right end together.
        AppendMenu(bar, MF_BITMAP | MF_RIGHTJUSTIFY, SC_MINIMIZE, nullptr);
        AppendMenu(bar, MF_BITMAP, SC_RESTORE, nullptr);
        AppendMenu(bar, MF_BITMAP, SC_CLOSE, nullptr);
    }
    DrawMenuBar(s->frame);
}

RECT ClientArea(HWND client) {
    RECT r{};
    GetClientRect(client, &r);
    return r;
}

// Makes `child` the active one, or leaves none active when it is null; a window that is not in the
// list is ignored. The new value is stored before any message goes out, so that the
// WM_CHILDACTIVATE and WM_SETFOCUS caused below find the child active already and do not start
// another activation.
void Activate(HWND client, HWND child) {
    ClientState* s = StateOf(client);
    if (!s) return;
    Prune(*s);
    if (child && std::find(s->children.begin(), s->children.end(), child) == s->children.end()) return;
    HWND old = s->active;
    // Already active: the focus is brought back only if it lies outside the child, so a control
    // inside that has it keeps it.
    if (old == child) {
        if (child && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
        return;
    }
    // Read now, because the old child is restored further down and the new one takes over its
    // maximized state.
    const bool wasMaximized = old && IsZoomed(old);
    s->active = child;
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        // Both children get the same pair, the one losing activation in wParam and the one gaining
        // it in lParam, and tell their part by comparing with their own handle.
        SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    }
    if (child) {
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (wasMaximized) {
            // The new child is maximized before the old one is restored, so the client does not
            // show two restored windows in between. The old child's WM_SIZE leaves the frame's bar
            // alone, as it is no longer the active one.
            if (!IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
            if (IsWindow(old)) ShowWindow(old, SW_RESTORE);
        }
        SendMessage(child, WM_NCACTIVATE, TRUE, 0);
        SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        SendMessage(child, WM_CHILDACTIVATE, 0, 0);
        // The handlers of the messages above may have destroyed the child.
        if (IsWindow(child)) SetFocus(child);
    }
    // Both calls find the state by handle again and do nothing if the client has gone meanwhile.
    RefreshWindowMenu(client);
    UpdateFrameBar(client);
}

// Registered children in z-order, front first.
std::vector<HWND> ZOrder(HWND client, const ClientState& s) {
    // Hidden children are left out, so tiling, cascading and WM_MDINEXT pass over them; minimized
    // ones are included and the arranging functions drop them.
    std::vector<HWND> r;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(s.children.begin(), s.children.end(), h) != s.children.end() && IsWindowVisible(h))
            r.push_back(h);
    return r;
}

void RestoreMaximized(ClientState& s) {
    if (s.active && IsZoomed(s.active)) ShowWindow(s.active, SW_RESTORE);
}

LRESULT Tile(HWND client, WPARAM how) {
    ClientState* s = StateOf(client);
    if (!s) return FALSE;
    Prune(*s);
    RestoreMaximized(*s);
    std::vector<HWND> list;
    for (HWND h : ZOrder(client, *s))
        if (!IsIconic(h) && (!(how & MDITILE_SKIPDISABLED) || IsWindowEnabled(h))) list.push_back(h);
    if (list.empty()) return FALSE;
    const RECT area = ClientArea(client);
    const int n = static_cast<int>(list.size());
    // For 5 windows major is 3 and lines is (5 + 2) / 3 = 2. Tiled vertically that makes two
    // columns, the first with three windows and the second with two taller ones, since each line
    // is shared out among the windows actually in it.
    const int major = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const int lines = (n + major - 1) / major;  // columns for vertical tiling, rows for horizontal
    const bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
    const int w = area.right - area.left, h = area.bottom - area.top;
    int index = 0;
    for (int line = 0; line < lines; ++line) {
        const int inLine = std::min(major, n - index);
        for (int k = 0; k < inLine; ++k, ++index) {
            RECT r{};
            if (horizontal) {
                // Multiplying before dividing gives neighbours the same edge and ends the last one
                // exactly at the border: a width of 100 in three parts has its edges at 0, 33, 66
                // and 100.
                r = RECT{w * k / inLine, h * line / lines, w * (k + 1) / inLine, h * (line + 1) / lines};
            } else {
                r = RECT{w * line / lines, h * k / inLine, w * (line + 1) / lines, h * (k + 1) / inLine};
            }
            SetWindowPos(list[static_cast<std::size_t>(index)], nullptr, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

LRESULT Cascade(HWND client) {
    ClientState* s = StateOf(client);
    if (!s) return FALSE;
    Prune(*s);
    RestoreMaximized(*s);
    std::vector<HWND> list;
    for (HWND h : ZOrder(client, *s))
        if (!IsIconic(h)) list.push_back(h);
    if (list.empty()) return FALSE;
    const RECT area = ClientArea(client);
    const int areaW = std::max(1, static_cast<int>(area.right - area.left));
    const int areaH = std::max(1, static_cast<int>(area.bottom - area.top));
    const int step = std::max(1, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME));
    const int n = static_cast<int>(list.size());
    // The steps take at most half the area; more windows start again at the top left. Each
    // window then ends inside the area, its title bar and its bottom edge visible and in reach.
    const int places = std::max(1, std::min({n, 1 + areaW / 2 / step, 1 + areaH / 2 / step}));
    // With an area of 800 by 600, a step of 24 and 3 windows, places is 3 and span 48. The width
    // is 752 * 3 / 4 + 24 = 588 and the height 552 * 3 / 4 + 24 = 438, so the window moved
    // furthest ends at 636 and 486.
    const int span = step * (places - 1);
    const int w = std::max(1, std::min(areaW - span, (areaW - span) * 3 / 4 + step));
    const int h = std::max(1, std::min(areaH - span, (areaH - span) * 3 / 4 + step));
    // The window at the back comes first, so the front one ends lowest and on top.
    for (int i = 0; i < n; ++i) {
        HWND c = list[static_cast<std::size_t>(n - 1 - i)];
        // The offsets are shifted so that the front window lands on the last place even after a
        // wrap. For 5 windows on 3 places the places are 1, 2, 0, 1, 2.
        const int at = step * ((i + places - n % places) % places);
        SetWindowPos(c, nullptr, area.left + at, area.top + at, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

HWND CreateChild(HWND client, const MDICREATESTRUCT* mcs) {
    ClientState* s = StateOf(client);
    if (!s || !mcs || !mcs->szClass) return nullptr;
    Prune(*s);
    // Taken before the new window exists: a child created while the active one is maximized comes
    // up maximized too.
    const bool maximize = s->active && IsZoomed(s->active);
    const RECT area = ClientArea(client);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // Default positions go down a diagonal of eight places: with a step of 24 the third child
    // starts at 48, 48, and the ninth is back at 0, 0.
    const int k = static_cast<int>(s->children.size() % 8);
    int x = mcs->x == CW_USEDEFAULT ? step * k : mcs->x;
    int y = mcs->y == CW_USEDEFAULT ? step * k : mcs->y;
    int cx = mcs->cx == CW_USEDEFAULT ? (area.right - area.left) * 3 / 4 : mcs->cx;
    int cy = mcs->cy == CW_USEDEFAULT ? (area.bottom - area.top) * 3 / 4 : mcs->cy;
    const DWORD style = (mcs->style & ~(WS_POPUP | WS_MAXIMIZE | WS_MINIMIZE)) | WS_CHILD | WS_CLIPSIBLINGS |
                        WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // Created hidden and shown only after it is in the list, so the messages that showing causes
    // find a registered child. For a child window the menu argument carries the window id.
    HWND child = CreateWindowEx(
        WS_EX_MDICHILD | WS_EX_WINDOWEDGE, mcs->szClass, mcs->szTitle, style & ~WS_VISIBLE, x, y, cx, cy,
        client, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(s->idFirst + s->children.size())),
        static_cast<HINSTANCE>(mcs->hOwner), const_cast<MDICREATESTRUCT*>(mcs));
    if (!child) return nullptr;
    Register(client, child);
    if (maximize || (mcs->style & WS_MAXIMIZE))
        ShowWindow(child, SW_SHOWMAXIMIZED);
    else if (mcs->style & WS_MINIMIZE)
        ShowWindow(child, SW_SHOWMINNOACTIVE);
    else
        ShowWindow(child, SW_SHOW);
    // Creation and showing run the program's own handlers, which may have destroyed the window
    // again.
    if (IsWindow(child)) Activate(client, child);
    return IsWindow(child) ? child : nullptr;
}

// The scroll bars of the client cover the union of its visible area and its children's (client
// coordinates, one position per pixel; the visible area always starts at position 0). No bars while
// a child is maximized.
void CalcChildScroll(HWND client) {
    ClientState* s = StateOf(client);
    if (!s || s->calculating) return;
    s->calculating = true;
    Prune(*s);
    const bool maximized = s->active && IsZoomed(s->active);
    // Twice: a bar that appears narrows the visible area, which may call for the other bar.
    for (int pass = 0; pass < 2; ++pass) {
        RECT view = ClientArea(client);
        RECT box = view;
        if (!maximized) {
            for (HWND c : s->children) {
                if (!IsWindowVisible(c) || IsIconic(c)) continue;
                RECT r;
                GetWindowRect(c, &r);
                MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
                UnionRect(&box, &box, &r);
            }
        }
        for (int bar : {SB_HORZ, SB_VERT}) {
            const bool horz = bar == SB_HORZ;
            SCROLLINFO si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            // The range follows the union. In a view 400 wide, a child from -50 to 200 gives the
            // range -50 to 399 with page 400 and position 0, so the bar can move 50 to the left
            // and not at all to the right.
            si.nMin = horz ? box.left : box.top;
            si.nMax = (horz ? box.right : box.bottom) - 1;
            si.nPage = static_cast<UINT>(horz ? view.right - view.left : view.bottom - view.top);
            si.nPos = 0;
            if (maximized) si.nMin = si.nMax = 0;
            SetScrollInfo(client, bar, &si, TRUE);
            // Setting a scroll bar can send messages. If they ended the client, its state is
            // erased and `s` must not be touched again.
            if (!StateOf(client)) return;
        }
    }
    s = StateOf(client);
    if (s) s->calculating = false;
}

// Moves the children for a scroll request; the ranges follow from their new places.
LRESULT ScrollChildren(HWND client, UINT msg, WPARAM wp) {
    const int bar = msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    if (!GetScrollInfo(client, bar, &si)) return 0;
    const int page = static_cast<int>(si.nPage);
    const int line = 8;
    int pos = si.nPos;
    switch (LOWORD(static_cast<DWORD>(wp))) {
        case SB_LINEUP:
            pos -= line;
            break;
        case SB_LINEDOWN:
            pos += line;
            break;
        case SB_PAGEUP:
            pos -= page;
            break;
        case SB_PAGEDOWN:
            pos += page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // Positions can be negative, so the 16 bits are read as a signed number: 0xFFCE is
            // -50.
            pos = static_cast<short>(HIWORD(static_cast<DWORD>(wp)));
            break;
        case SB_TOP:
            pos = si.nMin;
            break;
        case SB_BOTTOM:
            pos = si.nMax;
            break;
        default:
            return 0;
    }
    // The last position that can be reached is nMax - page + 1: for -50 to 399 with page 400 that
    // is 0. The outer max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - std::max(page, 1) + 1));
    const int delta = pos - si.nPos;
    if (delta == 0) return 0;
    if (bar == SB_HORZ)
        ScrollWindow(client, -delta, 0, nullptr, nullptr);
    else
        ScrollWindow(client, 0, -delta, nullptr, nullptr);
    // The position is not remembered: the children have moved, and the visible area starts at 0
    // again. After scrolling to -50, a child that began at -50 stands at 0 and the range shrinks
    // to match.
    CalcChildScroll(client);
    return 0;
}

LRESULT CALLBACK_MdiClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
            // Creates the entry. From here on StateOf and ClientOf recognize this window as a
            // client.
            ClientState& s = Clients()[reinterpret_cast<std::uintptr_t>(h)];
            s.frame = GetParent(h);
            if (cs && cs->lpCreateParams) {
                const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
                s.windowMenu = ccs->hWindowMenu;
                s.idFirst = ccs->idFirstChild;
            }
            return 0;
        }
        case WM_DESTROY:
            // Pointers to this state dangle afterwards. A child that receives its WM_DESTROY later
            // finds no client and is handled by DefWindowProc alone.
            Clients().erase(reinterpret_cast<std::uintptr_t>(h));
            return 0;
        case WM_ERASEBKGND: {
            RECT r = ClientArea(h);
            FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
            return 1;
        }
        case WM_MDICREATE:
            return reinterpret_cast<LRESULT>(CreateChild(h, reinterpret_cast<const MDICREATESTRUCT*>(lp)));
        case WM_MDIDESTROY:
            // The parent test keeps the message from destroying a window that is not a child of
            // this client.
            if (ClientOf(reinterpret_cast<HWND>(wp)) == h) DestroyWindow(reinterpret_cast<HWND>(wp));
            return 0;
        case WM_MDIACTIVATE:
            Activate(h, reinterpret_cast<HWND>(wp));
            return 0;
        case WM_MDINEXT: {
            ClientState* s = StateOf(h);
            if (!s) return 0;
            Prune(*s);
            std::vector<HWND> z = ZOrder(h, *s);
            if (z.size() < 2) return 0;
            HWND from = wp ? reinterpret_cast<HWND>(wp) : s->active;
            if (lp == 0) {
                auto it = std::find(z.begin(), z.end(), from);
                // From the z-order A, B, C with A active, B comes to the front and A goes to the
                // back, leaving B, C, A; repeating the command thus visits every listed child in
                // turn.
                HWND next = (it == z.end() || it + 1 == z.end()) ? z.front() : *(it + 1);
                Activate(h, next);
                if (IsWindow(from) && from != next)
                    SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            } else {
                // The other direction brings the rearmost child forward: A, B, C becomes C, A, B.
                Activate(h, z.back());
            }
            return 0;
        }
        case WM_MDIMAXIMIZE:
            if (ClientOf(reinterpret_cast<HWND>(wp)) == h)
                ShowWindow(reinterpret_cast<HWND>(wp), SW_MAXIMIZE);
            return 0;
        case WM_MDIRESTORE:
            if (ClientOf(reinterpret_cast<HWND>(wp)) == h) ShowWindow(reinterpret_cast<HWND>(wp), SW_RESTORE);
            return 0;
        case WM_MDITILE:
            return Tile(h, wp);
        case WM_MDICASCADE:
            return Cascade(h);
        case WM_MDIICONARRANGE:
            return TRUE;
        case WM_MDIGETACTIVE: {
            ClientState* s = StateOf(h);
            if (!s) return 0;
            Prune(*s);
            if (lp) *reinterpret_cast<BOOL*>(lp) = s->active && IsZoomed(s->active) ? TRUE : FALSE;
            return reinterpret_cast<LRESULT>(s->active);
        }
        case WM_MDISETMENU: {
            ClientState* s = StateOf(h);
            if (!s) return 0;
            HMENU old = GetMenu(s->frame);
            if (lp && reinterpret_cast<HMENU>(lp) != s->windowMenu) {
                // The list leaves the old Window menu.
                std::vector<HWND> keep = s->children;
                s->children.clear();
                RefreshWindowMenu(h);
                s->children = keep;
                s->windowMenu = reinterpret_cast<HMENU>(lp);
            }
            // The new bar has to be in place before UpdateFrameBar, which adds the child's buttons
            // to whatever bar the frame has at that moment.
            if (wp) SetMenu(s->frame, reinterpret_cast<HMENU>(wp));
            RefreshWindowMenu(h);
            UpdateFrameBar(h);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_MDIREFRESHMENU: {
            ClientState* s = StateOf(h);
            if (!s) return 0;
            RefreshWindowMenu(h);
            UpdateFrameBar(h);
            return reinterpret_cast<LRESULT>(GetMenu(s->frame));
        }
        case WM_MDICALCCHILDSCROLL:
            CalcChildScroll(h);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            return ScrollChildren(h, msg, wp);
        case WM_SIZE: {
            ClientState* s = StateOf(h);
            // Posted, so the ranges are worked out after the size change has been dealt with, not
            // in the middle of it.
            PostMessage(h, WM_MDICALCCHILDSCROLL, 0, 0);
            if (s && s->active && IsZoomed(s->active)) {
                // A maximized child keeps filling the client.
                MINMAXINFO mmi{};
                // The child is asked for its maximized place, which DefMDIChildProc derives from
                // the client's new size.
                SendMessage(s->active, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
                SetWindowPos(s->active, nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                             mmi.ptMaxSize.y, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return DefWindowProc(h, msg, wp, lp);
        }
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

}  // namespace

void RegisterMdiClientClass() {
    stdctl::RegisterSystemClass(kMdiClientClass, &CALLBACK_MdiClientProc, 0);
}

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
    ClientState* s = StateOf(client);
    switch (msg) {
        case WM_COMMAND: {
            // A nonzero lParam means that a control sent the command; only menu and accelerator
            // commands are looked at here.
            if (!s || lp) break;
            const UINT id = LOWORD(static_cast<DWORD>(wp));
            Prune(*s);
            // System commands start at 0xF000. They are taken over only while the active child is
            // maximized; otherwise they go the ordinary way.
            if (id >= 0xF000 && s->active && IsZoomed(s->active)) {
                // A button or window-menu item of the maximized child.
                SendMessage(s->active, WM_SYSCOMMAND, id, 0);
                return 0;
            }
            // With idFirst 100 and three children, commands 100 to 102 activate a child; other
            // commands fall through to DefWindowProc.
            if (s->idFirst && id >= s->idFirst && id < s->idFirst + s->children.size()) {
                HWND child = s->children[id - s->idFirst];
                if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
                Activate(client, child);
                return 0;
            }
            break;
        }
        case WM_SIZE:
            // The client is given the whole client area of the frame, so a frame with a toolbar or
            // status bar has to place the client itself and not pass WM_SIZE here.
            if (s && IsWindow(client))
                MoveWindow(client, 0, 0, LOWORD(static_cast<DWORD>(lp)), HIWORD(static_cast<DWORD>(lp)),
                           TRUE);
            return 0;
        case WM_SETFOCUS:
            if (s) {
                Prune(*s);
                SetFocus(s->active ? s->active : client);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProc(frame, msg, wp, lp);
}

LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wp, LPARAM lp) {
    HWND client = ClientOf(child);
    if (!client) return DefWindowProc(child, msg, wp, lp);
    switch (msg) {
        case WM_CREATE:
            // Entered while the window is still being created, so the client knows the child
            // before CreateWindowEx returns.
            Register(client, child);
            return DefWindowProc(child, msg, wp, lp);
        case WM_GETMINMAXINFO: {
            LRESULT r = DefWindowProc(child, msg, wp, lp);
            // Maximized, the frame lies outside the client: the client area fills it exactly.
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
            // The client rectangle is grown by the child's frame. For 800 by 600 with a 4 pixel
            // frame and a 20 pixel caption it becomes -4, -24 to 804, 604: position -4, -24 and
            // size 808 by 628. These values replace what DefWindowProc filled in.
            RECT r0 = ClientArea(client);
            AdjustWindowRectEx(
                &r0, static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & ~(WS_MAXIMIZE | WS_MINIMIZE),
                FALSE, static_cast<DWORD>(GetWindowLong(child, GWL_EXSTYLE)));
            mmi->ptMaxPosition = POINT{r0.left, r0.top};
            mmi->ptMaxSize = POINT{r0.right - r0.left, r0.bottom - r0.top};
            return r;
        }
        case WM_SIZE: {
            LRESULT r = DefWindowProc(child, msg, wp, lp);
            ClientState* s = StateOf(client);
            // Maximizing and restoring both arrive as a size change, so this is where the buttons
            // in the frame's bar come and go.
            if (s && s->active == child) UpdateFrameBar(client);
            return r;
        }
        case WM_WINDOWPOSCHANGED: {
            LRESULT r = DefWindowProc(child, msg, wp, lp);
            PostMessage(client, WM_MDICALCCHILDSCROLL, 0, 0);
            return r;
        }
        case WM_CHILDACTIVATE:
        case WM_SETFOCUS: {
            ClientState* s = StateOf(client);
            // The comparison stops a loop, because Activate itself sends WM_CHILDACTIVATE and sets
            // the focus.
            if (s && s->active != child) Activate(client, child);
            return DefWindowProc(child, msg, wp, lp);
        }
        case WM_MOUSEACTIVATE: {
            LRESULT r = DefWindowProc(child, msg, wp, lp);
            ClientState* s = StateOf(client);
            if (s && s->active != child) Activate(client, child);
            return r;
        }
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_NEXTWINDOW || (wp & 0xFFF0) == SC_PREVWINDOW) {
                SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child),
                            (wp & 0xFFF0) == SC_PREVWINDOW);
                return 0;
            }
            return DefWindowProc(child, msg, wp, lp);
        case WM_CLOSE:
            SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
            return 0;
        case WM_SETTEXT: {
            // The default handling stores the new title first; the menu list then reads it back
            // from the window.
            LRESULT r = DefWindowProc(child, msg, wp, lp);
            RefreshWindowMenu(client);
            return r;
        }
        case WM_DESTROY: {
            ClientState* s = StateOf(client);
            if (s) {
                const bool wasActive = s->active == child;
                // The window still exists while it handles WM_DESTROY, so Prune would keep it; it
                // has to be taken out by hand.
                s->children.erase(std::remove(s->children.begin(), s->children.end(), child),
                                  s->children.end());
                if (wasActive) {
                    // Cleared first, so that Activate sees no old child and sends no deactivation
                    // to the window that is going away.
                    s->active = nullptr;
                    HWND next = nullptr;
                    for (HWND h = GetWindow(client, GW_CHILD); h && !next; h = GetWindow(h, GW_HWNDNEXT))
                        if (h != child &&
                            std::find(s->children.begin(), s->children.end(), h) != s->children.end() &&
                            IsWindowVisible(h))
                            next = h;
                    const bool maximized = IsZoomed(child);
                    if (next) {
                        // With no old child, Activate cannot pass the maximized state on, so the
                        // next child is maximized here beforehand.
                        if (maximized && !IsZoomed(next)) ShowWindow(next, SW_SHOWMAXIMIZED);
                        Activate(client, next);
                    }
                }
                RefreshWindowMenu(client);
                UpdateFrameBar(client);
                PostMessage(client, WM_MDICALCCHILDSCROLL, 0, 0);
            }
            return DefWindowProc(child, msg, wp, lp);
        }
        default:
            return DefWindowProc(child, msg, wp, lp);
    }
}

}  // namespace win
