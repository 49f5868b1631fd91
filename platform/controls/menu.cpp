/*
 * Holds menus as plain records and runs the loop that lets the user pick from them. A menu handle
 * is a counter value that leads to a Menu record, and a sub-menu is an item holding another such
 * handle, so a handle of a destroyed menu simply fails its lookup. Tracking keeps a Tracker on the
 * stack, published through Current() for painting, and feeds mouse, key and character messages to
 * the handlers until one of them sets done. Painting, hit testing and popup placement share the
 * same layout rectangles. A chosen command is delivered after the loop has closed the popups, and
 * InstallMenuBarHandler ties all this to the window code.
 */
#include "platform/controls/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/controls/stdctl_common.h"
#include "platform/sys/utf8.h"

namespace win {
namespace {

// Type and state share `flags`, as in the MF_ constants. MF_POPUP decides which of `id` and `sub`
// counts, and code tests it before using either.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    // The menu owns its sub-menus: destroying it or deleting the item destroys them too.
    // RemoveMenu is the way to take one out alive.
    HMENU sub = nullptr;
    // The whole label, with the '&' of the mnemonic and, after a tab, the shortcut text.
    std::string text;
    // For an owner-drawn item this is the value the program gave in place of a text; for the icon
    // of a maximized MDI child it is the icon handle.
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;  // MIIM_BITMAP, kept for the caller
};

struct Menu {
    bool bar = false;
    std::vector<MenuItem> items;
};

// Adding other menus does not move a Menu, so its pointer stays good until that menu is destroyed.
// Pointers to items are weaker: a change to the item vector can invalidate them.
std::map<std::uintptr_t, Menu>& Menus() {
    static std::map<std::uintptr_t, Menu> m;
    return m;
}
// Only counts up, so the handle of a destroyed menu does not come to mean a newer one.
std::uintptr_t& NextMenuId() {
    static std::uintptr_t n = 0x2000;
    return n;
}

// Null for a destroyed, foreign or null handle; most functions here begin with this test and
// report failure from it.
Menu* FindMenu(HMENU h) {
    auto it = Menus().find(reinterpret_cast<std::uintptr_t>(h));
    return it == Menus().end() ? nullptr : &it->second;
}

HMENU NewMenu(bool bar) {
    std::uintptr_t id = NextMenuId()++;
    Menus()[id].bar = bar;
    return reinterpret_cast<HMENU>(id);
}

// Position of an item by command (searching sub-menus) or by position.
MenuItem* Locate(HMENU menu, UINT item, UINT flags, Menu** owner = nullptr, int* index = nullptr,
                 int depth = 0) {
    Menu* m = FindMenu(menu);
    // The depth limit ends the search when menus are nested in a circle.
    if (!m || depth > 32) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        if (index) *index = static_cast<int>(item);
        return &m->items[item];
    }
    // Goes depth first in display order and the first match wins. `owner` may come back as a
    // nested sub-menu, so a caller that removes the item has to erase it from there and not from
    // the menu it asked about. Items with a sub-menu do not match by command.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && it.id == item) {
            if (owner) *owner = m;
            if (index) *index = static_cast<int>(i);
            return &it;
        }
        if (it.flags & MF_POPUP) {
            if (MenuItem* r = Locate(it.sub, item, flags, owner, index, depth + 1)) return r;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    MenuItem it;
    // MF_BYPOSITION says how a place was given and is no property of the item.
    it.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(idOrSub);
    else
        it.id = static_cast<UINT>(idOrSub);
    // For an owner-drawn item the text argument is not read as a string: the pointer itself is
    // kept and handed back to the owner when it measures and draws.
    if (flags & MF_OWNERDRAW)
        it.data = reinterpret_cast<ULONG_PTR>(text);
    else if (text && !(flags & MF_SEPARATOR))
        it.text = text;
    return it;
}

// Greyed items can be selected, so the highlight moves over them; choosing one is stopped
// separately by ItemEnabled.
bool Selectable(const MenuItem& it) {
    return !(it.flags & MF_SEPARATOR);
}
bool ItemEnabled(const MenuItem& it) {
    return !(it.flags & (MF_GRAYED | MF_DISABLED));
}

// The mnemonic letter of a menu text (after a single '&'), lower-cased; 0 when none.
unsigned Mnemonic(const std::string& text) {
    // The loop stops one short of the end, so a trailing '&' counts for nothing, and "&&" is
    // skipped as a literal ampersand: "Save && E&xit" gives 'x'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // One code point (UTF-8) after '&'.
        std::size_t at = i + 1;
        unsigned cp = utf8::Next(text, at);
        // Small letters lie 32 above the capitals in both ranges: 'F' 0x46 becomes 0x66, and 0x416
        // becomes 0x436. U+0401 stands outside the Cyrillic range and needs its own line.
        if (cp >= 'A' && cp <= 'Z') cp += 32;
        if (cp >= 0x410 && cp <= 0x42F) cp += 32;  // Cyrillic capitals
        if (cp == 0x401) cp = 0x451;
        return cp;
    }
    return 0;
}

// Typed characters go through this before they are compared with the result of Mnemonic, which is
// in small letters already.
unsigned LowerKey(unsigned cp) {
    return stdctl::LowerCp(cp);
}

HFONT MenuFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

SIZE TextSize(const std::string& s) {
    SIZE sz{0, 0};
    HDC dc = GetDC(nullptr);
    if (!dc) return sz;
    HGDIOBJ old = SelectObject(dc, MenuFont());
    RECT r{0, 0, 0, 0};
    // An empty text is measured as one space, so that it still yields the height of a line.
    std::string t = s.empty() ? std::string(" ") : s;
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    sz.cx = r.right - r.left;
    sz.cy = r.bottom - r.top;
    return sz;
}

// ---- Tracking state ------------------------------------------------------------------------------

struct Level {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    // Index into the menu's items, -1 for none. In every level but the deepest it is the item
    // whose sub-menu is the next level.
    int sel = -1;
    // One rectangle per item in the same order, filled by Measure when the popup opens.
    std::vector<RECT> rects;  // client coordinates of the popup window
};

// The state of one run of a menu. levels[0] is the outermost popup and each further level was
// opened from the one before it. `bar` and `barWnd` are set only when a menu bar is being run;
// `done` ends the loop, and `chosen` tells a choice from a cancel.
struct Tracker {
    HWND owner = nullptr;
    bool done = false;
    bool chosen = false;
    UINT result = 0;
    std::vector<Level> levels;
    HWND barWnd = nullptr;
    HMENU bar = nullptr;
    // Stays set when Escape closes the item's popup, so the arrow keys can go on from there with
    // no menu open.
    int barSel = -1;
    HWND captureWnd = nullptr;
    HMENU sysMenu = nullptr;  // the window menu when the loop runs it
    HMENU selMenu = nullptr;  // the selection last told to the owner (WM_MENUSELECT)
    int selIndex = -1;
    bool byKeyboard = false;  // the bar was entered from the keyboard: its items show their mnemonics
    // A press that ended the loop with no menu open (the bar alone selected, after Escape closed
    // its menu, or after Alt): the window under the pointer gets it once the loop is over.
    bool returnPress = false;
};

// Points at a Tracker on some caller's stack, or is null when no menu runs. The tracking functions
// refuse to start while it is set, and painting reads the selection through it.
Tracker*& Current() {
    static Tracker* t = nullptr;
    return t;
}

constexpr int kSeparatorHeight = 8;
constexpr int kTextLeft = 22;
constexpr int kArrowSpace = 22;
constexpr int kBarPad = 8;
constexpr int kOwnerDrawExtra = 12;  // added to an owner-drawn item's width: the check-mark room
constexpr int kColumnGap = 4;        // between the columns of a popup

int MenuItemHeight() {
    return std::max(GetSystemMetrics(SM_CYMENU), TextSize("Ag").cy + 4);
}

// Finds nothing until OpenPopup has stored the window handle in its level; PaintLevel then paints
// just the background.
Level* LevelOf(HWND h) {
    Tracker* t = Current();
    if (!t) return nullptr;
    for (auto& l : t->levels)
        if (l.wnd == h) return &l;
    return nullptr;
}

void PaintLevel(HWND hwnd, HDC dc);

LRESULT CALLBACK_PopupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            PaintLevel(h, dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // PaintLevel fills the whole client area itself, so nothing is erased beforehand.
            return 1;
        case WM_MOUSEACTIVATE:
            // A click in the popup must not activate it: the owner stays the active window while
            // its menu is open.
            return MA_NOACTIVATE;
        case WM_NCCALCSIZE: {
            // The frame: kPopupMenuFrame pixels on every side.
            auto* r = reinterpret_cast<RECT*>(lp);
            if (r) InflateRect(r, -kPopupMenuFrame, -kPopupMenuFrame);
            return 0;
        }
        case WM_NCPAINT: {
            HDC dc = GetWindowDC(h);
            if (!dc) return 0;
            RECT wr;
            GetWindowRect(h, &wr);
            // A window DC starts at the window's own corner, so the screen rectangle is reduced to
            // its size.
            RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
            HBRUSH menu = GetSysColorBrush(COLOR_MENU);
            // The raised edge takes two pixels, which BF_ADJUST has already removed from `r`; the
            // loop starts at 2 and paints the rest of the frame one ring at a time.
            for (int i = 2; i < kPopupMenuFrame; ++i) {
                FrameRect(dc, &r, menu);
                InflateRect(&r, -1, -1);
            }
            ReleaseDC(h, dc);
            return 0;
        }
        default:
            return DefWindowProc(h, msg, wp, lp);
    }
}

void EnsurePopupClass() {
    stdctl::RegisterSystemClass(kPopupMenuClass, &CALLBACK_PopupProc, CS_SAVEBITS | CS_DROPSHADOW);
}

// "&Close\tAlt+F4" gives "&Close" and "Alt+F4". Without a tab the whole text goes to the left
// part.
void SplitText(const std::string& text, std::string& left, std::string& right) {
    auto tab = text.find('\t');
    left = text.substr(0, tab);
    right = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Lays out a popup: items go down in a column; an item with MF_MENUBREAK or MF_MENUBARBREAK
// starts a new column to the right.
void Measure(Tracker& t, Level& l, SIZE& total) {
    Menu* m = FindMenu(l.menu);
    l.rects.clear();
    // Works in two rounds: first the size of every item, asking the owner where it draws the item,
    // then the placing in columns.
    std::vector<SIZE> sizes;
    for (auto& it : m->items) {
        int h = 0, w = 0;
        if (it.flags & MF_OWNERDRAW) {
            MEASUREITEMSTRUCT mi;
            mi.CtlType = ODT_MENU;
            mi.itemID = it.id;
            mi.itemData = it.data;
            mi.itemHeight = static_cast<UINT>(MenuItemHeight());
            if (t.owner) SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
            h = static_cast<int>(mi.itemHeight);
            w = static_cast<int>(mi.itemWidth) + kOwnerDrawExtra;
        } else if (it.flags & MF_SEPARATOR) {
            h = kSeparatorHeight;
        } else {
            std::string a, b;
            SplitText(it.text, a, b);
            h = MenuItemHeight();
            // A label 60 wide with a shortcut 40 wide needs 22 + 60 + 24 + 40 + 22 = 168.
            w = kTextLeft + TextSize(a).cx + (b.empty() ? 0 : 24 + TextSize(b).cx) + kArrowSpace;
        }
        sizes.push_back(SIZE{w, h});
    }
    constexpr int kMinWidth = 80;  // for columns of items the menu draws itself
    // An owner-drawn item keeps the width its owner asked for, so only the other items widen a
    // column to the minimum.
    auto minWidth = [&](std::size_t i) { return (m->items[i].flags & MF_OWNERDRAW) ? 0 : kMinWidth; };
    int x = 0, y = 0, bottom = 0, columnWidth = 0;
    std::size_t columnFirst = 0;
    // The width of a column is known only after its last item, so left and right are filled in
    // when the column ends.
    auto closeColumn = [&](std::size_t end) {
        for (std::size_t i = columnFirst; i < end; ++i) {
            l.rects[i].left = x;
            l.rects[i].right = x + columnWidth;
        }
        x += columnWidth;
    };
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // A break on the very first item has no column to end and is ignored. Columns 100 and 80
        // wide with the gap of 4 put the second at 104 and make the popup 184 wide.
        if (i > 0 && (m->items[i].flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
            closeColumn(i);
            x += kColumnGap;
            columnFirst = i;
            columnWidth = 0;
            y = 0;
        }
        columnWidth = std::max(columnWidth, minWidth(i));
        l.rects.push_back(RECT{0, y, 0, y + sizes[i].cy});
        y += sizes[i].cy;
        bottom = std::max(bottom, y);
        columnWidth = std::max(columnWidth, static_cast<int>(sizes[i].cx));
    }
    closeColumn(sizes.size());
    total.cx = x;
    total.cy = bottom;
}

void InvalidateLevel(const Level& l) {
    if (l.wnd) InvalidateRect(l.wnd, nullptr, FALSE);
}

void RepaintBar(Tracker& t) {
    if (!t.barWnd) return;
    HDC dc = GetWindowDC(t.barWnd);
    if (!dc) return;
    // Only the items change with the selection: the bar around them stays as its frame painted it.
    PaintMenuBar(t.barWnd, dc, true);
    ReleaseDC(t.barWnd, dc);
}

void CloseLevelsFrom(Tracker& t, std::size_t from) {
    // Closes the deepest popup first. The level leaves the list before its window is destroyed, so
    // messages during the destruction no longer find it. With `from` 1 only the outermost popup
    // stays; with 0 none does.
    while (t.levels.size() > from) {
        HWND w = t.levels.back().wnd;
        t.levels.pop_back();
        if (w) DestroyWindow(w);
    }
    if (!t.levels.empty()) InvalidateLevel(t.levels.back());
}

void OpenPopup(Tracker& t, HMENU menu, POINT at, int indexInParent, bool selectFirst) {
    if (!FindMenu(menu)) return;
    // The owner may fill or change the menu in this message, so it is sent before anything is
    // measured, and the menu is looked up again after it.
    if (t.owner)
        SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                    MAKELPARAM(static_cast<WORD>(indexInParent), menu == t.sysMenu ? 1 : 0));
    Menu* m = FindMenu(menu);
    // Nothing opens for an empty menu; callers notice it by the level that was not added.
    if (!m || m->items.empty()) return;
    EnsurePopupClass();
    Level l;
    l.menu = menu;
    SIZE size{0, 0};
    Measure(t, l, size);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const int ww = size.cx + 2 * kPopupMenuFrame, wh = size.cy + 2 * kPopupMenuFrame;
    // A popup that would cross the right or bottom edge is pushed back: 200 wide at 900 on a
    // screen of 1024 it moves to 824. One larger than the screen starts at 0.
    if (at.x + ww > sw) at.x = std::max(0, sw - ww);
    if (at.y + wh > sh) at.y = std::max(0, sh - wh);
    // Used when the keyboard opens the popup. Separators are passed over, greyed items are not.
    if (selectFirst) {
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (Selectable(m->items[i])) {
                l.sel = static_cast<int>(i);
                break;
            }
    }
    // The level goes in first and gets its window handle as soon as the window exists. It has to
    // be there before UpdateWindow, since the paint looks up its items by that handle.
    t.levels.push_back(l);
    HWND w = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupMenuClass, "", WS_POPUP, at.x, at.y,
                            size.cx + 2 * kPopupMenuFrame, size.cy + 2 * kPopupMenuFrame, nullptr, nullptr,
                            nullptr, nullptr);
    t.levels.back().wnd = w;
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(w);
}

// Item rectangles are relative to the popup's client area; only the corner is converted and the
// size carried over.
RECT ScreenItemRect(const Level& l, int i) {
    RECT r = l.rects[static_cast<std::size_t>(i)];
    POINT p{r.left, r.top};
    ClientToScreen(l.wnd, &p);
    return RECT{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
}

void OpenSubOf(Tracker& t, std::size_t levelIndex, bool selectFirst) {
    Level& l = t.levels[levelIndex];
    Menu* m = FindMenu(l.menu);
    if (!m || l.sel < 0) return;
    // The item lives in the menu's own record, so closing deeper levels below does not disturb
    // this reference.
    MenuItem& it = m->items[static_cast<std::size_t>(l.sel)];
    if (!(it.flags & MF_POPUP) || !ItemEnabled(it)) return;
    CloseLevelsFrom(t, levelIndex + 1);
    RECT r = ScreenItemRect(t.levels[levelIndex], t.levels[levelIndex].sel);
    // The popup opens one frame width higher than the item, so that its first item, which lies
    // inside the frame, lines up with the parent item.
    OpenPopup(t, it.sub, POINT{r.right, r.top - kPopupMenuFrame}, t.levels[levelIndex].sel, selectFirst);
}

// The bar's items laid out in rows of a bar `width` pixels wide, relative to the bar's top-left
// corner: an item that does not fit beside the ones before it starts the next row.
// Owner-drawn items are as wide as their owner measures them plus the check-mark room, as in popups.
std::vector<RECT> BarLayout(HWND owner, const Menu& m, int width) {
    // The result depends on the menu, the width and what the owner measures. Height, painting and
    // hit testing all come from this one layout, so they cannot disagree on where a row breaks.
    std::vector<RECT> r;
    const int row = GetSystemMetrics(SM_CYMENU);
    int x = 0, y = 0;
    for (const auto& it : m.items) {
        std::string a, b;
        SplitText(it.text, a, b);
        int w = 0;
        if (it.flags & MF_OWNERDRAW) {
            MEASUREITEMSTRUCT mi;
            mi.CtlType = ODT_MENU;
            mi.itemID = (it.flags & MF_POPUP) ? 0 : it.id;
            mi.itemData = it.data;
            mi.itemHeight = static_cast<UINT>(row);
            if (owner) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
            w = static_cast<int>(mi.itemWidth) + kOwnerDrawExtra;
        } else if (it.flags & MF_BITMAP) {
            w = row;  // a window icon or caption button of a maximized MDI child
        } else {
            w = (it.flags & MF_SEPARATOR) ? 4 : TextSize(a).cx + 2 * kBarPad;
        }
        // In a bar 300 wide, three items of 120 put the third in a second row, as 240 + 120
        // exceeds the width. An item wider than the bar gets a row to itself, because the break
        // needs x > 0.
        if (x > 0 && x + w > width) {
            x = 0;
            y += row;
        }
        r.push_back(RECT{x, y, x + w, y + row});
        x += w;
    }
    // From the first right-justified item on, the items of the last row stand at its right end.
    for (std::size_t i = 0; i < m.items.size(); ++i) {
        if (!(m.items[i].flags & MF_RIGHTJUSTIFY)) continue;
        const LONG lastRow = r.back().top;
        if (r[i].top != lastRow) break;
        // If the last item ends at 300 in a bar 400 wide, the items move by 100. A full row gives
        // a shift of 0, and a flagged item above the last row moves nothing.
        const LONG shift = std::max<LONG>(0, width - r.back().right);
        for (std::size_t k = i; k < r.size(); ++k) OffsetRect(&r[k], shift, 0);
        break;
    }
    return r;
}

int BarHeight(HWND owner, const Menu& m, int width) {
    const int row = GetSystemMetrics(SM_CYMENU);
    auto rects = BarLayout(owner, m, width);
    // An empty menu still takes one row.
    return rects.empty() ? row : static_cast<int>(rects.back().bottom);
}

// Bar geometry (screen coordinates): the strip between the caption and the client area, as wide
// as the window inside its frame; `items`, when given, receives the bar's items laid out in it
// (screen coordinates too), from the same layout that gave the bar its height.
bool BarRect(HWND hwnd, RECT* out, std::vector<RECT>* items = nullptr) {
    if (!GetMenu(hwnd)) return false;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The bar's bottom-left corner inside the window: the client's, outside a client edge.
    POINT inset = GetClientOffset(hwnd);
    if (GetWindowLong(hwnd, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_CLIENTEDGE)) {
        inset.x -= 2;
        inset.y -= 2;
    }
    // The bottom is fixed by the client area, and the top follows from the height of the layout:
    // two rows of 20 ending at 62 start at 22.
    const int bottom = static_cast<int>(wr.top + inset.y), left = static_cast<int>(wr.left + inset.x);
    const int width = std::max(0, static_cast<int>(wr.right - wr.left - 2 * inset.x));
    Menu* m = FindMenu(GetMenu(hwnd));
    std::vector<RECT> laid = m ? BarLayout(hwnd, *m, width) : std::vector<RECT>{};
    const int h = laid.empty() ? GetSystemMetrics(SM_CYMENU) : static_cast<int>(laid.back().bottom);
    out->left = left;
    out->right = left + width;
    out->top = bottom - h;
    out->bottom = bottom;
    if (items != nullptr) {
        for (RECT& x : laid) OffsetRect(&x, out->left, out->top);
        *items = std::move(laid);
    }
    return true;
}

std::vector<RECT> BarItemRects(HWND hwnd, HMENU menu) {
    std::vector<RECT> r;
    RECT bar;
    Menu* m = FindMenu(menu);
    if (!m) return r;
    // The window's own bar: its items come with its rectangle.
    if (GetMenu(hwnd) == menu) return BarRect(hwnd, &bar, &r) ? r : std::vector<RECT>{};
    // A menu that is not the window's bar is laid out in the strip of the bar that is.
    if (!BarRect(hwnd, &bar)) return r;
    r = BarLayout(hwnd, *m, bar.right - bar.left);
    for (RECT& x : r) OffsetRect(&x, bar.left, bar.top);
    return r;
}

void OpenBarItem(Tracker& t, int index, bool selectFirst) {
    // The previous drop-down goes first, and barSel has to change before the repaint, because
    // PaintMenuBar takes the highlighted item from the Tracker. An item without a drop-down, or a
    // greyed one, ends up selected with nothing open.
    CloseLevelsFrom(t, 0);
    t.barSel = index;
    RepaintBar(t);
    Menu* m = FindMenu(t.bar);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
    MenuItem& it = m->items[static_cast<std::size_t>(index)];
    if (!(it.flags & MF_POPUP) || !ItemEnabled(it)) return;
    auto rects = BarItemRects(t.barWnd, t.bar);
    RECT r = rects[static_cast<std::size_t>(index)];
    OpenPopup(t, it.sub, POINT{r.left, r.bottom}, index, selectFirst);
}

// Only notes the choice; the command is sent on after the loop has ended and the popups are gone.
void Choose(Tracker& t, const MenuItem& it) {
    t.result = it.id;
    t.chosen = true;
    t.done = true;
}

// Moves a selection in a list of items (skipping separators), wrapping around.
int Step(const Menu& m, int sel, int dir) {
    int n = static_cast<int>(m.items.size());
    if (n == 0) return -1;
    int i = sel;
    for (int k = 0; k < n; ++k) {
        // With no selection the first try is the first or the last item, by direction. In a menu
        // of four with a separator at 2, Down goes from 1 to 3 and from 3 to 0. A menu of
        // separators only returns `sel` as it was.
        i = sel < 0 && k == 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (Selectable(m.items[static_cast<std::size_t>(i)])) return i;
    }
    return sel;
}

void HandleMouse(Tracker& t, UINT msg, POINT pt) {
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_NCLBUTTONDOWN ||
                msg == WM_NCRBUTTONDOWN || msg == WM_MBUTTONDOWN;
    bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_NCLBUTTONUP || msg == WM_NCRBUTTONUP;
    bool move = msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE;
    // Deepest popup under the point.
    for (std::size_t li = t.levels.size(); li-- > 0;) {
        Level& l = t.levels[li];
        RECT wr;
        GetWindowRect(l.wnd, &wr);
        if (!PtInRect(&wr, pt)) continue;
        Menu* m = FindMenu(l.menu);
        if (!m) return;
        POINT cp = pt;
        ScreenToClient(l.wnd, &cp);
        // Stays -1 over a separator or the popup's frame, which clears the highlight on a move.
        int hit = -1;
        for (std::size_t i = 0; i < l.rects.size(); ++i)
            if (PtInRect(&l.rects[i], cp) && Selectable(m->items[i])) hit = static_cast<int>(i);
        if (hit != l.sel && (move || down)) {
            // Hovering is enough to open a sub-menu; moving to an item without one closes the
            // deeper popups.
            l.sel = hit;
            InvalidateLevel(l);
            if (hit >= 0 && (m->items[static_cast<std::size_t>(hit)].flags & MF_POPUP))
                OpenSubOf(t, li, false);
            else
                CloseLevelsFrom(t, li + 1);
        } else if (hit >= 0 && (move || down) && t.levels.size() == li + 1 &&
                   (m->items[static_cast<std::size_t>(hit)].flags & MF_POPUP)) {
            // The selected item's sub-menu was closed meanwhile, for example with the Left key,
            // and pointing at the item opens it again.
            OpenSubOf(t, li, false);
        }
        // The choice falls on the release, so click and click work as well as press, drag and
        // release. Releasing over a greyed item or one with a sub-menu leaves the menu open.
        if (up && hit >= 0) {
            const MenuItem& it = m->items[static_cast<std::size_t>(hit)];
            if (!(it.flags & MF_POPUP) && ItemEnabled(it)) Choose(t, it);
        }
        return;
    }
    // Over the bar?
    if (t.barWnd) {
        auto rects = BarItemRects(t.barWnd, t.bar);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (!PtInRect(&rects[i], pt)) continue;
            int idx = static_cast<int>(i);
            Menu* m = FindMenu(t.bar);
            const MenuItem& it = m->items[i];
            bool hasDrop = (it.flags & MF_POPUP) != 0;
            if (move) {
                // The pointer switches bar items only when a menu is open; with none open it moves
                // an existing selection to an item without a drop-down and otherwise leaves it
                // alone.
                if (idx != t.barSel && (!t.levels.empty() || !hasDrop)) {
                    if (!t.levels.empty() || t.barSel >= 0) OpenBarItem(t, idx, false);
                }
            } else if (down) {
                if (idx == t.barSel && !t.levels.empty()) {
                    t.done = true;  // a second click on the open item closes the menu
                } else {
                    OpenBarItem(t, idx, false);
                }
            } else if (up) {
                // Items without a drop-down behave like buttons: the press selects and the release
                // on the same item chooses.
                if (!hasDrop && idx == t.barSel && ItemEnabled(it)) Choose(t, it);
            }
            return;
        }
    }
    // A click outside cancels. With a menu open that is all it does; with none open the bar alone
    // looks selected, the menu looks closed, and the click goes on to where it was made.
    if (down) {
        t.done = true;
        t.returnPress = t.levels.empty();
    }
}

// An owner-drawn item has no text of its own: for a letter that no item's text has, the owner
// says which item it means (WM_MENUCHAR). -1 for none; `close` set when the owner asks to end,
// `selectOnly` when the item is to be selected and not chosen.
int AskOwnerForMnemonic(Tracker& t, HMENU menu, bool popup, unsigned cp, bool& close, bool& selectOnly) {
    close = false;
    selectOnly = false;
    Menu* m = FindMenu(menu);
    if (!m || !t.owner || !IsWindow(t.owner)) return -1;
    // A menu with no owner-drawn item has all its letters in its texts, so the owner is not asked.
    if (std::none_of(m->items.begin(), m->items.end(),
                     [](const MenuItem& it) { return it.flags & MF_OWNERDRAW; }))
        return -1;
    const LRESULT r = SendMessage(t.owner, WM_MENUCHAR,
                                  MAKEWPARAM(static_cast<WORD>(cp), static_cast<WORD>(popup ? MF_POPUP : 0)),
                                  reinterpret_cast<LPARAM>(menu));
    // The action is in the high word and the item's position in the low word: position 2 with
    // MNC_EXECUTE runs the third item.
    const UINT action = HIWORD(static_cast<DWORD>(r));
    const int index = LOWORD(static_cast<DWORD>(r));
    m = FindMenu(menu);  // the owner may have changed the menu
    if (action == MNC_CLOSE) close = true;
    selectOnly = action == MNC_SELECT;
    // The position comes from the owner, so it is checked against the menu as it is after the
    // message.
    if ((action != MNC_EXECUTE && action != MNC_SELECT) || !m || index >= static_cast<int>(m->items.size()))
        return -1;
    return index;
}

bool HandleChar(Tracker& t, unsigned cp) {
    cp = LowerKey(cp);
    bool close = false, selectOnly = false;
    // While a popup is open the letter is looked for in the deepest one alone; the bar is searched
    // only when none is open.
    if (!t.levels.empty()) {
        std::size_t li = t.levels.size() - 1;
        Menu* m = FindMenu(t.levels[li].menu);
        if (!m) return false;
        std::size_t found = m->items.size();
        // The first item with the letter wins and is run at once, even if a later one has the same
        // letter.
        for (std::size_t i = 0; i < m->items.size() && found == m->items.size(); ++i)
            if (Selectable(m->items[i]) && Mnemonic(m->items[i].text) == cp) found = i;
        if (found == m->items.size()) {
            const int asked = AskOwnerForMnemonic(t, t.levels[li].menu, true, cp, close, selectOnly);
            // The owner's handler may have changed the menu or closed levels, so both are looked
            // up again before the answer is used.
            m = li < t.levels.size() ? FindMenu(t.levels[li].menu) : nullptr;
            if (asked >= 0 && m && Selectable(m->items[static_cast<std::size_t>(asked)]))
                found = static_cast<std::size_t>(asked);
        }
        // When the owner asks to end, the loop stops without a command and without the beep for an
        // unknown letter.
        if (close) t.done = true;
        if (!m || found >= m->items.size()) {
            if (!close) MessageBeep(0);
            return true;
        }
        const MenuItem& it = m->items[found];
        t.levels[li].sel = static_cast<int>(found);
        InvalidateLevel(t.levels[li]);
        // The owner asked for a selection only: the highlight moves and the menu stays open.
        if (selectOnly) return true;
        if (it.flags & MF_POPUP)
            OpenSubOf(t, li, true);
        else if (ItemEnabled(it))
            Choose(t, it);
        return true;
    }
    if (t.bar) {
        Menu* m = FindMenu(t.bar);
        int found = -1;
        for (std::size_t i = 0; m && i < m->items.size() && found < 0; ++i)
            if (Mnemonic(m->items[i].text) == cp) found = static_cast<int>(i);
        if (found < 0) {
            found = AskOwnerForMnemonic(t, t.bar, false, cp, close, selectOnly);
            m = FindMenu(t.bar);
        }
        if (close) t.done = true;
        // The letter belongs to no item: a beep, and the selection stays where it was.
        if (!m || found < 0) {
            if (!close) MessageBeep(0);
            return true;
        }
        const MenuItem& it = m->items[static_cast<std::size_t>(found)];
        if (it.flags & MF_POPUP)
            OpenBarItem(t, found, true);
        else if (ItemEnabled(it))
            Choose(t, it);
    }
    return true;
}

void HandleKey(Tracker& t, UINT vk) {
    Menu* barMenu = t.bar ? FindMenu(t.bar) : nullptr;
    switch (vk) {
        case VK_ESCAPE:
            // Escape goes back one step at a time: a sub-menu closes, then the drop-down of a bar
            // item, leaving that item selected, and the next Escape ends the loop. A popup without
            // a bar ends with its first level.
            if (t.levels.size() > 1) {
                CloseLevelsFrom(t, t.levels.size() - 1);
            } else if (t.barWnd && !t.levels.empty()) {
                CloseLevelsFrom(t, 0);
                RepaintBar(t);
            } else {
                t.done = true;
            }
            return;
        case VK_MENU:
        case VK_F10:
            // Alt and F10 leave a menu bar; in a popup menu that was opened by itself they do
            // nothing.
            if (t.barWnd) t.done = true;
            return;
        case VK_UP:
        case VK_DOWN: {
            // With only the bar selected, both Up and Down open the selected item's drop-down.
            if (t.levels.empty()) {
                if (barMenu && t.barSel >= 0) OpenBarItem(t, t.barSel, true);
                return;
            }
            Level& l = t.levels.back();
            Menu* m = FindMenu(l.menu);
            if (!m) return;
            l.sel = Step(*m, l.sel, vk == VK_DOWN ? 1 : -1);
            InvalidateLevel(l);
            return;
        }
        case VK_RIGHT: {
            if (!t.levels.empty()) {
                Level& l = t.levels.back();
                Menu* m = FindMenu(l.menu);
                // Right enters a sub-menu if the selected item has one. If that item is greyed
                // nothing opens, and the key does not move along the bar either.
                if (m && l.sel >= 0 && (m->items[static_cast<std::size_t>(l.sel)].flags & MF_POPUP)) {
                    OpenSubOf(t, t.levels.size() - 1, true);
                    return;
                }
            }
            if (barMenu) {
                // The next bar item opens if one was open before; otherwise only the highlight
                // moves. The state is read before anything is closed.
                bool wasOpen = !t.levels.empty();
                int next = Step(*barMenu, t.barSel, 1);
                if (wasOpen)
                    OpenBarItem(t, next, true);
                else {
                    t.barSel = next;
                    RepaintBar(t);
                }
            }
            return;
        }
        case VK_LEFT: {
            // Left closes one sub-menu; in the first level it goes to the bar item before instead.
            if (t.levels.size() > 1) {
                CloseLevelsFrom(t, t.levels.size() - 1);
                return;
            }
            if (barMenu) {
                bool wasOpen = !t.levels.empty();
                int prev = Step(*barMenu, t.barSel, -1);
                if (wasOpen)
                    OpenBarItem(t, prev, true);
                else {
                    t.barSel = prev;
                    RepaintBar(t);
                }
            }
            return;
        }
        case VK_RETURN: {
            if (t.levels.empty()) {
                // Return acts on the bar item when no popup is open, as it does on a popup's
                // selected item below.
                if (barMenu && t.barSel >= 0) {
                    const MenuItem& it = barMenu->items[static_cast<std::size_t>(t.barSel)];
                    if (it.flags & MF_POPUP)
                        OpenBarItem(t, t.barSel, true);
                    else if (ItemEnabled(it))
                        Choose(t, it);
                }
                return;
            }
            Level& l = t.levels.back();
            Menu* m = FindMenu(l.menu);
            if (!m || l.sel < 0) return;
            const MenuItem& it = m->items[static_cast<std::size_t>(l.sel)];
            if (it.flags & MF_POPUP)
                OpenSubOf(t, t.levels.size() - 1, true);
            else if (ItemEnabled(it))
                Choose(t, it);
            return;
        }
        default:
            break;
    }
}

// Tells the owner when the selection changed: the deepest selected item, else the bar's.
void NotifySelection(Tracker& t, bool byMouse) {
    HMENU menu = nullptr;
    int sel = -1;
    // Walks from the innermost popup outwards. A popup with nothing selected yet leaves the
    // parent's item as the current one, so opening a sub-menu by pointing reports no change.
    for (auto it = t.levels.rbegin(); it != t.levels.rend(); ++it)
        if (it->sel >= 0) {
            menu = it->menu;
            sel = it->sel;
            break;
        }
    if (!menu && t.bar && t.barSel >= 0) {
        menu = t.bar;
        sel = t.barSel;
    }
    // Called after every input message, so a repeat of the same selection is filtered out here.
    if (menu == t.selMenu && sel == t.selIndex) return;
    t.selMenu = menu;
    t.selIndex = sel;
    Menu* m = FindMenu(menu);
    if (!t.owner || !m || sel < 0 || sel >= static_cast<int>(m->items.size())) return;
    const MenuItem& it = m->items[static_cast<std::size_t>(sel)];
    UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_OWNERDRAW | MF_SEPARATOR |
                              MF_BITMAP)) |
                 MF_HILITE;
    if (t.sysMenu) flags |= MF_SYSMENU;
    if (byMouse) flags |= MF_MOUSESELECT;
    // An item with a sub-menu has no command, so its position is reported in that place.
    const UINT idOrPosition = (it.flags & MF_POPUP) ? static_cast<UINT>(sel) : it.id;
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(idOrPosition), static_cast<WORD>(flags)),
                reinterpret_cast<LPARAM>(menu));
}

bool IsMouseMsg(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Runs the loop until done. Returns the command (0 when cancelled).
UINT RunLoop(Tracker& t) {
    loop::InputLoopScope ownInput;  // keys and clicks are the menu's while it runs
    // Kept so the former value can be put back at the end; the callers have cleared it after
    // opening the first popup.
    Tracker* saved = Current();
    Current() = &t;
    // Captured so that moves and clicks outside the menu arrive here as well: by the window of the
    // bar, or by the outermost popup when there is no bar.
    t.captureWnd = t.barWnd ? t.barWnd : (!t.levels.empty() ? t.levels.front().wnd : nullptr);
    if (t.captureWnd) SetCapture(t.captureWnd);
    if (t.owner) SendMessage(t.owner, WM_ENTERMENULOOP, 0, 0);
    NotifySelection(t, false);
    bool idleTold = false;
    MSG returned{};
    while (!t.done) {
        // A handler may have destroyed either window in the last round. Leaving here yields 0,
        // because nothing was chosen.
        if (t.barWnd && !IsWindow(t.barWnd)) break;
        if (t.owner && !IsWindow(t.owner)) break;
        MSG m;
        // Looks without removing, so that an empty queue can be told apart before GetMessage
        // blocks. Any message that arrives starts a new quiet spell.
        if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            // Nothing to do: the owner hears once per quiet spell that the menu waits.
            if (!idleTold && t.owner) {
                idleTold = true;
                HWND popup = t.levels.empty() ? t.barWnd : t.levels.back().wnd;
                SendMessage(t.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(popup));
                // Goes round once more before blocking, because the owner's handler may have ended
                // the menu.
                continue;
            }
        }
        // WM_QUIT belongs to the program's own loop, so it is posted again before this one ends.
        if (!GetMessage(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        idleTold = false;
        if (IsMouseMsg(m.message)) {
            HandleMouse(t, m.message, m.pt);
            // The press is kept as it came; it is handed back at the very end, when the menu no
            // longer takes the input.
            if (t.returnPress) returned = m;
            NotifySelection(t, true);
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            UINT vk = static_cast<UINT>(m.wParam);
            // These keys steer the menu. The others are translated and come back as WM_CHAR or
            // WM_SYSCHAR, where HandleChar matches them with the mnemonics.
            if (vk == VK_ESCAPE || vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT ||
                vk == VK_RETURN || vk == VK_MENU || vk == VK_F10)
                HandleKey(t, vk);
            else
                TranslateMessage(&m);
            NotifySelection(t, false);
            continue;
        }
        // The releases belong to key presses the menu has used, so no window gets to see them.
        if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) continue;
        if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            HandleChar(t, static_cast<unsigned>(m.wParam));
            NotifySelection(t, false);
            continue;
        }
        // Paints, timers and the like still go to their windows, so the program keeps running
        // behind the menu.
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (t.captureWnd && IsWindow(t.captureWnd) && GetCapture() != t.captureWnd)
            break;  // capture taken away
    }
    // The windows go before the owner is told. WM_MENUSELECT with the flags 0xFFFF and no menu
    // says that the menu is closed, and WM_EXITMENULOOP follows it. The owner is tested before
    // each message, since the one before may have destroyed it.
    CloseLevelsFrom(t, 0);
    if (GetCapture() == t.captureWnd) ReleaseCapture();
    if (t.owner && IsWindow(t.owner)) SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    if (t.owner && IsWindow(t.owner)) SendMessage(t.owner, WM_EXITMENULOOP, 0, 0);
    // Put back before the bar is repainted, so that PaintMenuBar finds no running menu and draws
    // the item without its highlight.
    Current() = saved;
    int barSel = t.barSel;
    t.barSel = -1;
    if (t.barWnd && IsWindow(t.barWnd) && barSel >= 0) RepaintBar(t);
    if (t.returnPress) loop::ReturnMousePress(returned);
    return t.chosen ? t.result : 0;
}

void PaintLevel(HWND hwnd, HDC dc) {
    Level* l = LevelOf(hwnd);
    RECT cr;
    GetClientRect(hwnd, &cr);
    FillRect(dc, &cr, GetSysColorBrush(COLOR_MENU));
    if (!l) return;
    Menu* m = FindMenu(l->menu);
    if (!m) return;
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    // The menu may have gained or lost items since it was laid out, so both lengths bound the
    // loop.
    for (std::size_t i = 0; i < m->items.size() && i < l->rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = l->rects[i];
        bool sel = static_cast<int>(i) == l->sel;
        if (it.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT di;
            di.CtlType = ODT_MENU;
            di.itemID = it.id;
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (sel ? ODS_SELECTED : 0) | (ItemEnabled(it) ? 0 : ODS_GRAYED | ODS_DISABLED) |
                           ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0) |
                           ((it.flags & MF_DEFAULT) ? ODS_DEFAULT : 0);
            // The owner finds the menu's handle in the place of a window handle, as Win32 does it
            // for menus.
            di.hwndItem = reinterpret_cast<HWND>(l->menu);
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = it.data;
            if (Current() && Current()->owner)
                SendMessage(Current()->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
            continue;
        }
        if (it.flags & MF_SEPARATOR) {
            // The line sits in the middle: a separator from 0 to 8 gives the strip from 3 to 5.
            RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Grey text goes before the highlight colour, so a greyed item keeps it even when
        // selected.
        COLORREF tc = !ItemEnabled(it) ? GetSysColor(COLOR_GRAYTEXT)
                                       : GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        SetTextColor(dc, tc);
        if (it.flags & MF_CHECKED) {
            // The mark is drawn in the room that kTextLeft keeps free to the left of every label.
            RECT cr2{r.left + 2, r.top + 2, r.left + kTextLeft - 4, r.bottom - 2};
            DrawFrameControl(dc, &cr2, DFC_MENU,
                             (it.flags & MF_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
        }
        std::string a, b;
        SplitText(it.text, a, b);
        RECT tr{r.left + kTextLeft, r.top, r.right - kArrowSpace, r.bottom};
        DrawText(dc, a.c_str(), static_cast<int>(a.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        // The shortcut shares the rectangle of the label and stands at its right end. An '&' in it
        // is drawn as it is, not taken for a mnemonic.
        if (!b.empty())
            DrawText(dc, b.c_str(), static_cast<int>(b.size()), &tr,
                     DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        if (it.flags & MF_POPUP) {
            RECT ar{r.right - kArrowSpace + 4, r.top + 2, r.right - 4, r.bottom - 2};
            DrawFrameControl(dc, &ar, DFC_MENU, DFCS_MENUARROW);
        }
    }
    SelectObject(dc, oldFont);
}

}  // namespace

HMENU CreateMenu() {
    return NewMenu(true);
}
HMENU CreatePopupMenu() {
    return NewMenu(false);
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    std::vector<HMENU> subs;
    for (auto& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.sub);
    // The menu's own record goes before its sub-menus, whose handles were copied out for that. If
    // menus are nested in a circle, the next visit finds nothing and the recursion ends.
    Menus().erase(reinterpret_cast<std::uintptr_t>(menu));
    for (HMENU s : subs) DestroyMenu(s);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return FindMenu(menu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    // A sub-menu has to exist and may not be the menu itself. Once attached, it is destroyed along
    // with this menu.
    if ((flags & MF_POPUP) &&
        (!FindMenu(reinterpret_cast<HMENU>(idOrSub)) || reinterpret_cast<HMENU>(idOrSub) == menu))
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrSub, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    if ((flags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(idOrSub))) return FALSE;
    // `position` is an index or a command, depending on the flags. An index past the end or a
    // command that is not found appends the item. The command is looked for in this menu alone,
    // not in its sub-menus.
    std::size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < at) at = position;
    } else {
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (!(m->items[i].flags & MF_POPUP) && m->items[i].id == position) {
                at = i;
                break;
            }
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, idOrSub, text));
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner = nullptr;
    int index = -1;
    // By command the item may be found in a nested sub-menu, so it is erased from the menu that
    // Locate reports. A sub-menu it held stays alive and is again the caller's to destroy.
    if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
    owner->items.erase(owner->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Menu* owner = nullptr;
    int index = -1;
    MenuItem* it = Locate(menu, position, flags, &owner, &index);
    if (!it) return FALSE;
    // Read before the erase, after which `it` no longer points at this item.
    HMENU sub = (it->flags & MF_POPUP) ? it->sub : nullptr;
    owner->items.erase(owner->items.begin() + index);
    if (sub) DestroyMenu(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = FindMenu(menu);
    // -1 for an unknown menu: a loop that counts down from the count minus one then does not run
    // at all.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    // The same value is returned for a bad position and for an item with a sub-menu, so a caller
    // cannot tell them apart by it.
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? 0xFFFFFFFFu : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return 0xFFFFFFFFu;
    if (it->flags & MF_POPUP) {
        // A sub-menu's item count goes above the low eight flag bits: three items and MF_POPUP
        // (0x10) give 0x310. Flags above the low byte are not reported for such an item.
        int n = GetMenuItemCount(it->sub);
        return (static_cast<UINT>(std::max(n, 0)) << 8) | (it->flags & 0xFF);
    }
    return it->flags;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return 0;
    int n = static_cast<int>(it->text.size());
    // Without a buffer the full length in bytes is returned, so a caller can ask first and
    // allocate one more for the terminating zero.
    if (!buffer || size <= 0) return n;
    // A buffer of 4 for "Open" receives "Ope" and the zero, and 3 is returned.
    int c = std::min(n, size - 1);
    std::memcpy(buffer, it->text.data(), static_cast<std::size_t>(c));
    buffer[c] = '\0';
    return c;
}

std::string GetMenuText(HMENU menu, int position) {
    MenuItem* it = Locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return it ? it->text : std::string();
}

ULONG_PTR GetMenuItemData(HMENU menu, int position) {
    MenuItem* it = Locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return it ? it->data : 0;
}

BOOL SetMenuItemData(HMENU menu, int position, ULONG_PTR data) {
    MenuItem* it = Locate(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (!it) return FALSE;
    it->data = data;
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return 0xFFFFFFFFu;
    // Returns the state from before the change; 0xFFFFFFFF cannot be mistaken for one, as only the
    // MF_CHECKED bit is ever returned.
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return -1;
    BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together. MF_ENABLED is zero, so passing it clears them.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text) {
    MenuItem* it = Locate(menu, position, flags);
    if (!it) return FALSE;
    if ((flags & MF_POPUP) &&
        (!FindMenu(reinterpret_cast<HMENU>(idOrSub)) || reinterpret_cast<HMENU>(idOrSub) == menu))
        return FALSE;
    // The item is rebuilt from the arguments: check mark, grey state and data are not carried
    // over, only the bitmap is. The old sub-menu is remembered here because the assignment
    // overwrites it.
    HMENU oldSub = (it->flags & MF_POPUP) ? it->sub : nullptr;
    const HBITMAP bitmap = it->bitmap;
    *it = MakeItem(flags, idOrSub, text);
    it->bitmap = bitmap;
    // A sub-menu that the item no longer holds is destroyed, as DeleteMenu does.
    if (oldSub && oldSub != it->sub) DestroyMenu(oldSub);
    return TRUE;
}

namespace {

// MENUITEMINFO splits the one flags word into a type and a state part. MF_POPUP is in neither
// mask, because it follows from the sub-menu field.
constexpr UINT kTypeBits = MF_BITMAP | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_RADIOCHECK |
                           MF_SEPARATOR | MF_RIGHTJUSTIFY;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// Changes just the fields the mask names, so it serves both an existing item and a fresh one. A
// sub-menu handle that is null or unknown turns the item into a plain one.
void ApplyInfo(MenuItem& it, const MENUITEMINFO& mi) {
    if (mi.fMask & (MIIM_FTYPE | MIIM_TYPE)) it.flags = (it.flags & ~kTypeBits) | (mi.fType & kTypeBits);
    if (mi.fMask & MIIM_STATE) it.flags = (it.flags & ~kStateBits) | (mi.fState & kStateBits);
    if (mi.fMask & MIIM_ID) it.id = mi.wID;
    if (mi.fMask & MIIM_SUBMENU) {
        if (mi.hSubMenu && FindMenu(mi.hSubMenu)) {
            it.sub = mi.hSubMenu;
            it.flags |= MF_POPUP;
        } else {
            it.sub = nullptr;
            it.flags &= ~MF_POPUP;
        }
    }
    if (mi.fMask & MIIM_DATA) it.data = mi.dwItemData;
    if (mi.fMask & MIIM_BITMAP) it.bitmap = mi.hbmpItem;
    // MIIM_TYPE brings a text only for a plain string item; for the other types the text member is
    // not read as a string and the stored text stays.
    const bool textual = (mi.fMask & MIIM_STRING) ||
                         ((mi.fMask & MIIM_TYPE) && !(mi.fType & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP)));
    if (textual) it.text = mi.dwTypeData ? std::string(mi.dwTypeData) : std::string();
}

}  // namespace

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info) {
    if (!info) return FALSE;
    MenuItem* it = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it) return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = it->flags & kTypeBits;
    if (info->fMask & MIIM_STATE) {
        info->fState = it->flags & kStateBits;
        // Either bit counts as greyed to the caller, so a merely disabled item is reported with
        // the full MFS_GRAYED state.
        if (info->fState & (MF_GRAYED | MF_DISABLED)) info->fState |= MFS_GRAYED;
    }
    if (info->fMask & MIIM_ID) info->wID = (it->flags & MF_POPUP) ? 0xFFFFFFFFu : it->id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = (it->flags & MF_POPUP) ? it->sub : nullptr;
    if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
    if (info->fMask & MIIM_BITMAP) info->hbmpItem = it->bitmap;
    const bool textual =
        (info->fMask & MIIM_STRING) ||
        ((info->fMask & MIIM_TYPE) && !(it->flags & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP)));
    if (textual) {
        const UINT length = static_cast<UINT>(it->text.size());
        // On the way in cch is the size of the buffer, on the way out the number of characters
        // copied: a text of 12 with cch 5 yields 4 characters, a zero and cch 4. Without a buffer
        // cch receives the full length.
        if (info->dwTypeData && info->cch > 0) {
            const UINT n = std::min(length, info->cch - 1);
            std::memcpy(info->dwTypeData, it->text.data(), n);
            info->dwTypeData[n] = '\0';
            info->cch = n;
        } else {
            info->cch = length;
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
    if (!info) return FALSE;
    MenuItem* it = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it) return FALSE;
    // A menu cannot become its own sub-menu; checked before the item is touched, so a refusal
    // changes nothing.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu == menu) return FALSE;
    ApplyInfo(*it, *info);
    return TRUE;
}

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
    Menu* m = FindMenu(menu);
    if (!m || !info) return FALSE;
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu == menu) return FALSE;
    MenuItem fresh;
    ApplyInfo(fresh, *info);
    // Same rule for the place as in InsertMenu: a position past the end or an unknown command
    // appends.
    std::size_t at = m->items.size();
    if (byPosition) {
        if (item < at) at = item;
    } else {
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (!(m->items[i].flags & MF_POPUP) && m->items[i].id == item) {
                at = i;
                break;
            }
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), fresh);
    return TRUE;
}

std::vector<RECT> GetMenuItemRects(HWND hwnd, HMENU menu) {
    // Position by position: the first open popup of the menu that has the position, else the
    // window's bar, laid out once for all the positions left.
    std::vector<RECT> r;
    if (Tracker* t = Current()) {
        for (const auto& l : t->levels)
            if (l.menu == menu)
                for (std::size_t i = r.size(); i < l.rects.size(); ++i)
                    r.push_back(ScreenItemRect(l, static_cast<int>(i)));
    }
    if (GetMenu(hwnd) != menu) return r;
    const Menu* m = FindMenu(menu);
    if (m == nullptr || r.size() >= m->items.size()) return r;
    const auto bar = BarItemRects(hwnd, menu);
    for (std::size_t i = r.size(); i < bar.size(); ++i) r.push_back(bar[i]);
    return r;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
    if (!rect) return FALSE;
    const std::vector<RECT> rects = GetMenuItemRects(hwnd, menu);
    if (position >= rects.size()) return FALSE;
    *rect = rects[position];
    return TRUE;
}

int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen) {
    // Only the bar's strip is searched. Separators and greyed items count as hits, and -1 means
    // the point is on no item.
    auto rects = BarItemRects(hwnd, menu);
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], screen)) return static_cast<int>(i);
    return -1;
}

// ---- The window menu ---------------------------------------------------------------------------------

namespace {

// The windows' own copies of the window menu, by window handle.
std::map<std::uintptr_t, HMENU>& SystemMenus() {
    static std::map<std::uintptr_t, HMENU> m;
    return m;
}

// Copies of windows that are gone are destroyed (handles are never reused, so this only frees).
void ForgetDeadSystemMenus() {
    auto& m = SystemMenus();
    for (auto it = m.begin(); it != m.end();) {
        if (!IsWindow(reinterpret_cast<HWND>(it->first))) {
            DestroyMenu(it->second);
            it = m.erase(it);
        } else {
            ++it;
        }
    }
}

bool Sizeable(DWORD style) {
    return (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
}

// The default window menu for a window of this style: windows that can neither be sized nor
// minimized nor maximized (dialogs) get only Move and Close.
HMENU MakeDefaultSystemMenu(DWORD style) {
    HMENU m = CreatePopupMenu();
    if (Sizeable(style)) {
        AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
        AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
        AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    } else {
        AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    }
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return m;
}

// Enables and greys the standard commands by the window's state. Close keeps what the program set,
// unless the class has no close.
void UpdateSystemMenuStates(HWND hwnd, HMENU m) {
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    const bool minimized = (style & WS_MINIMIZE) != 0, maximized = (style & WS_MAXIMIZE) != 0;
    // A standard command that the program has removed from its copy is passed over.
    auto set = [&](UINT cmd, bool on) {
        if (GetMenuState(m, cmd, MF_BYCOMMAND) != 0xFFFFFFFFu)
            EnableMenuItem(m, cmd, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, minimized || maximized);
    set(SC_MOVE, !maximized);
    set(SC_SIZE, (style & WS_THICKFRAME) && !minimized && !maximized);
    set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !minimized);
    set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !maximized);
    // For a maximized window this leaves Restore enabled and greys Move, Size and Maximize;
    // Minimize depends on the minimize box. Close is only ever greyed here, not enabled again.
    if (GetClassLong(hwnd, GCL_STYLE) & CS_NOCLOSE) set(SC_CLOSE, false);
}

}  // namespace

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd)) return nullptr;
    // Asking for a window menu also connects the bar and window-menu handlers; further calls cost
    // only a flag test.
    InstallMenuBarHandler();
    ForgetDeadSystemMenus();
    auto& m = SystemMenus();
    const auto key = reinterpret_cast<std::uintptr_t>(hwnd);
    auto it = m.find(key);
    // Reverting drops the window's own copy and returns null; the next request makes a new default
    // menu.
    if (revert) {
        if (it != m.end()) {
            DestroyMenu(it->second);
            m.erase(it);
        }
        return nullptr;
    }
    // The program may have destroyed the menu through its handle, in which case a new copy takes
    // its place in the map.
    if (it != m.end() && IsMenu(it->second)) return it->second;
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if (!(style & WS_SYSMENU)) return nullptr;
    HMENU copy = MakeDefaultSystemMenu(style);
    m[key] = copy;
    return copy;
}

POINT SystemMenuAnchor(HWND hwnd) {
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    RECT frame{0, 0, 0, 0};
    // Grown from an empty rectangle, left and top come out as minus the frame's thickness. With -4
    // and -24, a window at 100, 100 gives the point 104, 124, just below the caption.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)));
    return POINT{wr.left - frame.left, wr.top - frame.top};
}

UINT TrackSystemMenu(HWND hwnd, POINT screen, bool byKeyboard) {
    if (Current() || !IsWindow(hwnd)) return 0;
    // A window with its own copy shows the copy; any other window with WS_SYSMENU a fresh default.
    HMENU menu = nullptr;
    bool temporary = false;
    auto it = SystemMenus().find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it != SystemMenus().end() && IsMenu(it->second)) {
        menu = it->second;
    } else {
        const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        if (!(style & WS_SYSMENU)) return 0;
        menu = MakeDefaultSystemMenu(style);
        temporary = true;
    }
    // States are set before WM_INITMENU goes out, so the owner's handler has the last word on
    // them.
    UpdateSystemMenuStates(hwnd, menu);
    Tracker t;
    t.owner = hwnd;
    t.sysMenu = menu;
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    UINT cmd = 0;
    // The handler of WM_INITMENU may have destroyed the menu or the window.
    if (IsMenu(menu) && IsWindow(hwnd)) {
        // Set for the time of opening, because the popup paints at once and finds its level
        // through Current(). RunLoop sets it again for itself.
        Current() = &t;
        OpenPopup(t, menu, screen, 0, byKeyboard);
        Current() = nullptr;
        if (!t.levels.empty()) cmd = RunLoop(t);
    }
    // Destroyed only after the loop, which needs the items to paint and to choose from.
    if (temporary) DestroyMenu(menu);
    if (cmd && IsWindow(hwnd)) {
        POINT cursor{};
        GetCursorPos(&cursor);
        PostMessage(hwnd, WM_SYSCOMMAND, cmd,
                    byKeyboard ? 0 : MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
    }
    return cmd;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, void*) {
    // Only one menu runs at a time: a second request during tracking, for example from a handler
    // of the owner, is refused.
    if (!FindMenu(menu) || Current()) return FALSE;
    Tracker t;
    t.owner = owner;
    POINT at{x, y};
    Current() = &t;  // the first paint of the popup draws its items
    OpenPopup(t, menu, at, 0, false);
    Current() = nullptr;
    if (t.levels.empty()) return FALSE;
    // Alignment relative to the point.
    RECT wr;
    GetWindowRect(t.levels[0].wnd, &wr);
    // The popup's size is known only after it has been laid out, so it opens at the point first
    // and is moved afterwards. A popup 120 wide for x = 300 goes to 180 when right-aligned and to
    // 240 when centred.
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    int nx = x, ny = y;
    if (flags & TPM_RIGHTALIGN)
        nx = x - w;
    else if (flags & TPM_CENTERALIGN)
        nx = x - w / 2;
    if (flags & TPM_BOTTOMALIGN)
        ny = y - h;
    else if (flags & TPM_VCENTERALIGN)
        ny = y - h / 2;
    if (nx != x || ny != y)
        SetWindowPos(t.levels[0].wnd, nullptr, std::max(0, nx), std::max(0, ny), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UINT cmd = RunLoop(t);
    // With TPM_RETURNCMD the result is the command, and 0 means cancelled; nothing is posted then.
    // Without it the result is TRUE even after a cancel.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
    if (cmd && owner && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, cmd, 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
    if (!Current()) return FALSE;
    Current()->done = true;
    // The loop may be waiting in GetMessage; the empty message wakes it so that it looks at
    // `done`.
    PostMessage(nullptr, WM_NULL, 0, 0);
    return TRUE;
}

bool InMenuLoop() {
    return Current() != nullptr;
}

void PaintMenuBar(HWND hwnd, HDC dc, bool itemsOnly) {
    HMENU menu = GetMenu(hwnd);
    Menu* m = FindMenu(menu);
    RECT bar;
    std::vector<RECT> rects;
    if (!m || !dc || !BarRect(hwnd, &bar, &rects)) return;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The rectangles come in screen coordinates, while the device context starts at the window's
    // corner.
    auto toWindow = [&](RECT r) {
        return RECT{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top};
    };
    RECT br = toWindow(bar);
    if (!itemsOnly) FillRect(dc, &br, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    Tracker* t = Current();
    // The highlight belongs to the window whose bar is being run; the bars of other windows paint
    // without one.
    int sel = t && t->barWnd == hwnd ? t->barSel : -1;
    for (std::size_t i = 0; i < rects.size() && i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR) continue;
        RECT r = toWindow(rects[i]);
        if (it.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT di;
            di.CtlType = ODT_MENU;
            di.itemID = (it.flags & MF_POPUP) ? 0 : it.id;
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = (static_cast<int>(i) == sel ? ODS_SELECTED : 0) |
                           (ItemEnabled(it) ? 0 : ODS_GRAYED | ODS_DISABLED) |
                           (t && t->barWnd == hwnd && t->byKeyboard ? 0 : ODS_NOACCEL);
            di.hwndItem = reinterpret_cast<HWND>(menu);
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = it.data;
            SendMessage(hwnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
            continue;
        }
        if (it.flags & MF_BITMAP) {
            // The maximized MDI child's window icon (its handle in the item data) and buttons.
            RECT b = r;
            InflateRect(&b, -1, -1);
            if (it.flags & MF_POPUP) {
                if (it.data)
                    DrawIconEx(dc, b.left, b.top, reinterpret_cast<HICON>(it.data), b.right - b.left,
                               b.bottom - b.top, 0, nullptr, DI_NORMAL);
            } else {
                // Any command other than minimize and close draws the restore button.
                UINT glyph = it.id == SC_MINIMIZE ? DFCS_CAPTIONMIN
                             : it.id == SC_CLOSE  ? DFCS_CAPTIONCLOSE
                                                  : DFCS_CAPTIONRESTORE;
                if (static_cast<int>(i) == sel) glyph |= DFCS_PUSHED;
                DrawFrameControl(dc, &b, DFC_CAPTION, glyph);
            }
            continue;
        }
        // When the strip was not filled above, each plain item paints its own background, or an
        // old highlight would stay.
        if (static_cast<int>(i) == sel)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        else if (itemsOnly)
            FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        SetTextColor(dc, !ItemEnabled(it) ? GetSysColor(COLOR_GRAYTEXT)
                                          : GetSysColor(static_cast<int>(i) == sel ? COLOR_HIGHLIGHTTEXT
                                                                                   : COLOR_MENUTEXT));
        std::string a, b;
        SplitText(it.text, a, b);
        // Only the part before a tab is shown in the bar, the same part that BarLayout measured.
        DrawText(dc, a.c_str(), static_cast<int>(a.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, oldFont);
}

void TrackMenuBar(HWND hwnd, bool byMouse, POINT screen, UINT key) {
    HMENU bar = GetMenu(hwnd);
    Menu* m = FindMenu(bar);
    if (!m || Current() || m->items.empty()) return;
    Tracker t;
    t.owner = hwnd;
    t.barWnd = hwnd;
    t.bar = bar;
    t.byKeyboard = !byMouse;
    // The owner may change or destroy the bar here, so the handle is checked again before use.
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    if (!FindMenu(bar)) return;
    if (byMouse) {
        // A press on the empty part of the strip starts nothing.
        int idx = MenuItemFromPoint(hwnd, bar, screen);
        if (idx < 0) return;
        Current() = &t;
        OpenBarItem(t, idx, false);
        Current() = nullptr;
    } else if (key) {
        Current() = &t;
        HandleChar(t, key);
        Current() = nullptr;
        // The letter can settle everything at once, by an item without a drop-down or an owner
        // that asks to close. The loop then never runs, so the command is posted from here.
        if (t.done) {
            if (t.chosen) PostMessage(hwnd, WM_COMMAND, t.result, 0);
            return;
        }
        if (t.levels.empty()) return;  // no item has that mnemonic
    } else {
        // Entered with no letter: the first item that is no separator is highlighted, and nothing
        // opens until the next key.
        t.barSel = Step(*m, -1, 1);
    }
    UINT cmd = RunLoop(t);
    if (cmd && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, cmd, 0);
}

void InstallMenuBarHandler() {
    // The handlers are set once for the whole process; later calls return at once.
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetMenuBarPaintHandler([](HWND h, HDC dc) { PaintMenuBar(h, dc); });
    SetMenuBarHeightHandler([](HWND h, int width) {
        // A handle without a menu record still gets the height of one row.
        Menu* m = FindMenu(GetMenu(h));
        return m ? BarHeight(h, *m, width) : GetSystemMetrics(SM_CYMENU);
    });
    SetSystemMenuHandler([](HWND h, WPARAM cmd, LPARAM lp) {
        const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if ((cmd & 0xFFF0) == SC_MOUSEMENU) {
            // The low four bits of the command carry the hit-test code of the place that was
            // clicked, which selects the menu to open.
            const auto where = static_cast<LRESULT>(cmd & 0x000F);
            if (where == HTSYSMENU) {
                TrackSystemMenu(h, SystemMenuAnchor(h), false);  // a click on the icon
            } else if (where == HTCAPTION) {
                TrackSystemMenu(h, at, false);  // a right click on the caption, or WM_POPUPSYSTEMMENU
            } else if (where == HTMENU && GetMenu(h)) {
                TrackMenuBar(h, true, at, 0);
            }
            return;
        }
        if (lp == ' ') {  // Alt+Space
            TrackSystemMenu(h, SystemMenuAnchor(h), true);
            return;
        }
        // From the keyboard lParam is the letter typed, or zero when the bar was entered without
        // one; TrackMenuBar treats the two cases differently.
        if (GetMenu(h)) TrackMenuBar(h, false, POINT{0, 0}, static_cast<UINT>(lp));
    });
}

}  // namespace win
