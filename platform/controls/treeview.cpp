/*
 * Implements the tree view window class on a map of items keyed by number. TreeProc finds the
 * window's TreeState and hands each message to a helper. Structural changes mark the row list
 * dirty, and BuildRows flattens the expanded items into rows again before scrolling, hit testing,
 * painting or keyboard moves use row numbers. Notifications run the parent's code in the middle of
 * an operation, and that code may delete items or destroy the window, so helpers look up the state
 * and the item again before going on. RegisterTreeViewClass has to run before a window of the
 * class can be created.
 */
#include "platform/controls/treeview.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/controls/edit.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/stdctl_common.h"

namespace win {
namespace {

using Id = std::uintptr_t;

constexpr int kLineStep = 8;  // pixels one horizontal line step scrolls

// One item of the tree. Parent and children are linked by id and not by pointer, so after a
// notification a deleted item shows up as a failed lookup.
struct Node {
    Id parent = 0;
    std::vector<Id> children;
    std::string text;
    // While this is set, the stored text stays empty and TextOf asks the parent with
    // TVN_GETDISPINFO.
    bool textCallback = false;
    LPARAM param = 0;
    // TVIS_ bits. TVIS_EXPANDED decides whether BuildRows descends into the children, and
    // TVIS_SELECTED mirrors TreeState::selected, so change that bit together with the field.
    UINT state = 0;
    int image = 0, selectedImage = 0;
    int childrenFlag = 0;  // cChildren: 1 shows a button without children, I_CHILDRENCALLBACK asks
    int textWidth = -1;    // measured label text width in pixels, -1 until measured
};

// Everything one tree window remembers, from WM_NCCREATE until WM_NCDESTROY drops it. The rows,
// levels and rowOf members describe one flattening of the tree: levels[i] is the depth of rows[i],
// and rowOf maps rows[i] back to i. They can be relied on only after BuildRows has cleared
// rowsDirty.
struct TreeState {
    std::unordered_map<Id, Node> nodes;  // 0 is the invisible root
    // Ids count up and are not handed out again after a deletion, so an old handle does not come
    // to mean a newer item. Counting starts at 1 because 0 is both the root and the null handle.
    Id nextId = 1;
    Id selected = 0;
    Id dropHilite = 0;
    int top = 0;      // first visible row
    int xOffset = 0;  // pixels scrolled to the left
    bool updatingScroll = false;
    int indent = 19;
    int itemHeight = 16;
    // Set by TVM_SETITEMHEIGHT with a positive height. While it is true, a new font or image list
    // leaves itemHeight alone.
    bool customHeight = false;
    HFONT font = nullptr;
    bool focus = false;
    bool rowsDirty = true;
    std::vector<Id> rows;  // visible items in display order
    // Depth of the row with the same index, 0 for top-level items.
    std::vector<int> levels;
    std::unordered_map<Id, int> rowOf;
    // The value -1 means no colour was set. Painting then asks for the system colour each time, so
    // a changed colour scheme is picked up at the next paint.
    COLORREF bk = static_cast<COLORREF>(-1), text = static_cast<COLORREF>(-1),
             line = static_cast<COLORREF>(-1);
    HIMAGELIST images = nullptr, stateImages = nullptr;
    Id clickItem = 0;  // the item a left button went down on
    // Set at the end of a left press and consumed by the release, so NM_CLICK is sent only for a
    // press that began in this window.
    bool clickPending = false;
    // Label editing: the edit child over the item's label, and a click that may start editing.
    HWND edit = nullptr;
    // The edit control's own window procedure, kept so that TreeEndEdit can put it back.
    WNDPROC editOld;
    WNDPROC editSub;
    Id editing = 0;
    // True while TreeEndEdit is at work. Its notification and the destruction of the edit child
    // can lead back into TreeEndEdit, and the nested call must return without ending the same edit
    // twice.
    bool editEnding = false;
    // The item whose label will be edited when the timer fires. Another button press sets it back
    // to 0.
    Id pendingEdit = 0;
    // The parent took the last right press's NM_RCLICK: its release opens no context menu.
    bool rightClickTaken = false;
};

constexpr UINT_PTR kTreeEditTimer = 9;
constexpr UINT kEditDelayMs = 500;  // the input layer's double-click time

// One table shared by all tree windows, built on first use. Find returns null once a window's
// entry is dropped, which is how the code notices that a window went away during a notification.
stdctl::StateTable<TreeState>& TreeStates() {
    static stdctl::StateTable<TreeState> t;
    return t;
}

// A handle is the item's id cast to a pointer and must not be dereferenced: item 5 has the handle
// value 5. The special TVI_ values are not ids and have to be tested for first.
Id IdOf(HTREEITEM h) {
    return reinterpret_cast<Id>(h);
}
// Id 0 becomes the null handle, so "no item" needs no special case in the callers.
HTREEITEM HandleOf(Id id) {
    return reinterpret_cast<HTREEITEM>(id);
}

// Checks a handle that came from outside. Null, TVI_ROOT and unknown or deleted items all give
// nullptr, so handlers can use one test. The pointer is good until the item is erased.
Node* NodeOf(TreeState& s, HTREEITEM item) {
    if (!item || item == TVI_ROOT) return nullptr;
    auto it = s.nodes.find(IdOf(item));
    return it == s.nodes.end() || IdOf(item) == 0 ? nullptr : &it->second;
}

// Tells whether the item gets an expand button. An item without children gets one if its flag is 1
// or I_CHILDRENCALLBACK, which lets a parent add the children only when the item is opened. The id
// must exist, because at() throws otherwise.
bool HasChildrenShown(const TreeState& s, Id id) {
    const Node& n = s.nodes.at(id);
    return !n.children.empty() || n.childrenFlag == 1 || n.childrenFlag == I_CHILDRENCALLBACK;
}

// Rebuilds rows, levels and rowOf if something changed, and costs nothing otherwise. Each stack
// entry holds an item and the index of its next child to visit. For an expanded A with child B,
// followed by its sibling C, the result is rows A, B, C with levels 0, 1, 0.
void BuildRows(TreeState& s) {
    if (!s.rowsDirty) return;
    s.rows.clear();
    s.levels.clear();
    s.rowOf.clear();
    // Iterative depth-first walk.
    std::vector<std::pair<Id, std::size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto& [id, next] = stack.back();
        const Node& n = s.nodes.at(id);
        if (next >= n.children.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below. That push may reallocate the stack, after
        // which the references id and next must not be used again.
        Id c = n.children[next++];
        s.rowOf[c] = static_cast<int>(s.rows.size());
        s.rows.push_back(c);
        // The root is at the bottom of the stack, so its direct children get level 0 and each open
        // ancestor adds one.
        s.levels.push_back(static_cast<int>(stack.size()) - 1);
        const Node& cn = s.nodes.at(c);
        if ((cn.state & TVIS_EXPANDED) && !cn.children.empty()) stack.push_back({c, 0});
    }
    s.rowsDirty = false;
}

// Number of whole rows that fit in the client area: 100 pixels with 16 pixel rows give 6. The
// result is at least 1, so paging and clamping still work in a window lower than one row.
int PageRows(HWND h, const TreeState& s) {
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(1, static_cast<int>(rc.bottom / std::max(1, s.itemHeight)));
}

// Marks the rows stale and asks for a repaint. The scroll bars need no call here, because painting
// begins with UpdateScroll.
void Changed(HWND h, TreeState& s) {
    s.rowsDirty = true;
    InvalidateRect(h, nullptr, TRUE);
}

// Number of extra indent columns before the top-level items. The column is where their lines and
// buttons go, so without it they have neither.
int RootIndent(HWND h) {
    return (stdctl::StyleOf(h) & TVS_LINESATROOT) ? 1 : 0;
}

// Returns the item's label, asking the parent for callback items. The parent may fill the buffer
// or point pszText at a string of its own. Since this can run the parent's code, callers must
// check that the item still exists before using it again.
std::string TextOf(HWND h, TreeState& s, Id id) {
    Node& n = s.nodes.at(id);
    if (!n.textCallback) return n.text;
    NMTVDISPINFO di;
    char buf[260] = {};
    di.item.mask = TVIF_TEXT;
    di.item.hItem = HandleOf(id);
    di.item.pszText = buf;
    di.item.cchTextMax = sizeof buf;
    di.item.lParam = n.param;
    stdctl::NotifyParent(h, &di.hdr, TVN_GETDISPINFO);
    // The parent may have filled the buffer to its last byte, so the terminator is put in before
    // the text is read as a C string.
    buf[sizeof buf - 1] = 0;
    return di.item.pszText ? std::string(di.item.pszText) : std::string();
}

// Measures the label once and keeps the width until the text, the font or an image list changes.
int TextWidthOf(HWND h, TreeState& s, Id id) {
    if (s.nodes.at(id).textWidth >= 0) return s.nodes.at(id).textWidth;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());
    int w = stdctl::TextWidth(dc, TextOf(h, s, id));
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // Fetching the text may have let the parent delete the item, so the width is stored only if a
    // new lookup finds it.
    auto it = s.nodes.find(id);
    if (it != s.nodes.end()) it->second.textWidth = w;
    return w;
}

// Widths the state image and the image take before an item's label (0 without their lists).
int ListWidth(HIMAGELIST list) {
    int cx = 0, cy = 0;
    return list && ImageList_GetIconSize(list, &cx, &cy) ? cx : 0;
}
int StateImageWidth(const TreeState& s) {
    return ListWidth(s.stateImages);
}
int ImageWidth(const TreeState& s) {
    int w = ListWidth(s.images);
    // The extra 3 pixels are the gap between the image and the label, left out when there is no
    // image list.
    return w ? w + 3 : 0;
}

// Horizontal start of an item's state image and image before scrolling.
int IconLeft(HWND h, const TreeState& s, int level) {
    // With an indent of 19, an item at level 2 under TVS_LINESATROOT starts at (2 + 1) * 19 + 3 =
    // 60.
    return (level + RootIndent(h)) * s.indent + 3;
}

// Horizontal start of an item's label before scrolling.
int LabelLeft(HWND h, const TreeState& s, int level) {
    return IconLeft(h, s, level) + StateImageWidth(s) + ImageWidth(s);
}

// Row height from the font and the images, when no height was set.
int NaturalHeight(const TreeState& s) {
    // A font line of 13 pixels gives 16, and an image 32 pixels high raises that to 33.
    int h = std::max(16, stdctl::FontLineHeight(s.font) + 3);
    for (HIMAGELIST list : {s.images, s.stateImages}) {
        int cx = 0, cy = 0;
        if (list && ImageList_GetIconSize(list, &cx, &cy)) h = std::max(h, cy + 1);
    }
    return h;
}

// Horizontal start of an item's label on screen.
int LabelX(HWND h, const TreeState& s, int level) {
    return LabelLeft(h, s, level) - s.xOffset;
}

// Width of the widest shown row: the right end of its label, unscrolled.
int ContentWidth(HWND h, TreeState& s) {
    // Only shown rows count, so collapsing a branch can make the content narrower. Widths already
    // measured are reused, and a device context is fetched only when the first unmeasured row
    // turns up.
    BuildRows(s);
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    int widest = 0;
    for (std::size_t row = 0; row < s.rows.size(); ++row) {
        Id id = s.rows[row];
        if (s.nodes.at(id).textWidth < 0) {
            if (!dc) {
                dc = GetDC(h);
                old = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());
            }
            std::string text = TextOf(h, s, id);
            auto it = s.nodes.find(id);
            if (it == s.nodes.end()) continue;
            it->second.textWidth = stdctl::TextWidth(dc, text);
        }
        // The 4 extra pixels are the same padding LabelRect adds, so the scroll range reaches the
        // full label rectangle.
        widest = std::max(widest, LabelLeft(h, s, s.levels[row]) + s.nodes.at(id).textWidth + 4);
    }
    if (dc) {
        SelectObject(dc, old);
        ReleaseDC(h, dc);
    }
    return widest;
}

int ClientWidth(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(0, static_cast<int>(rc.right));
}

// Brings the scroll bars, their ranges and both scroll positions into line with the current rows
// and client size. The order matters: first the rows and content width, then which bars are shown,
// then the clamping, because a bar changes the client area the limits come from.
void UpdateScroll(HWND h, TreeState& s) {
    if (s.updatingScroll) return;  // showing a bar resizes the client area and comes back here
    s.updatingScroll = true;
    BuildRows(s);
    DWORD st = stdctl::StyleOf(h);
    int n = static_cast<int>(s.rows.size());
    bool horizontal = !(st & TVS_NOHSCROLL);
    int content = horizontal ? ContentWidth(h, s) : 0;
    if (!(st & TVS_NOSCROLL)) {
        // Each bar narrows the room left for the other, so the second round settles what the first changed.
        for (int round = 0; round < 2; ++round) {
            // Take 10 rows of 16 pixels in a client 165 pixels high. Round one needs no vertical
            // bar, but if it then shows a horizontal bar 17 pixels high, the remaining 148 pixels
            // hold 9 rows and round two adds the vertical bar.
            bool needV = n > PageRows(h, s);
            // ShowScrollBar is called only when the bar's state really differs, as the call
            // resizes the client area.
            if (needV != ((stdctl::StyleOf(h) & WS_VSCROLL) != 0))
                ShowScrollBar(h, SB_VERT, needV ? TRUE : FALSE);
            bool needH = horizontal && content > ClientWidth(h);
            if (needH != ((stdctl::StyleOf(h) & WS_HSCROLL) != 0))
                ShowScrollBar(h, SB_HORZ, needH ? TRUE : FALSE);
        }
    }
    int page = PageRows(h, s), width = ClientWidth(h);
    // Pulls the view back when rows vanished below it. With 20 rows and a page of 6 the last
    // allowed top row is 14.
    s.top = std::clamp(s.top, 0, std::max(0, n - page));
    s.xOffset = horizontal ? std::clamp(s.xOffset, 0, std::max(0, content - width)) : 0;
    if (!(st & TVS_NOSCROLL)) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // The style is read again, because st was taken before ShowScrollBar could change the
        // scroll bar bits.
        if (stdctl::StyleOf(h) & WS_VSCROLL) {
            // The range is inclusive. With 20 rows nMax is 19, and a page of 6 lets the thumb
            // reach 19 - 6 + 1 = 14, the same limit as the clamp above.
            si.nMax = n - 1;
            si.nPage = static_cast<UINT>(page);
            si.nPos = s.top;
            SetScrollInfo(h, SB_VERT, &si, TRUE);
        }
        if (stdctl::StyleOf(h) & WS_HSCROLL) {
            si.nMax = content - 1;
            si.nPage = static_cast<UINT>(width);
            si.nPos = s.xOffset;
            SetScrollInfo(h, SB_HORZ, &si, TRUE);
        }
    }
    s.updatingScroll = false;
}

// Rectangle of a row across the whole client width. Row 5 with top 3 and a height of 16 spans 32
// to 48, and rows above the top get negative coordinates.
RECT RowRect(HWND h, TreeState& s, int row) {
    RECT rc;
    GetClientRect(h, &rc);
    int y = (row - s.top) * s.itemHeight;
    return RECT{0, y, rc.right, y + s.itemHeight};
}

// Rectangle of a row's label in client coordinates. The rows must be built and the row in range.
// The 4 extra pixels leave 2 on each side of the text, matching the inset used when painting.
// Measuring may ask the parent for the text.
RECT LabelRect(HWND h, TreeState& s, int row) {
    RECT r = RowRect(h, s, row);
    Id id = s.rows[static_cast<std::size_t>(row)];
    int x = LabelX(h, s, s.levels[static_cast<std::size_t>(row)]);
    return RECT{x, r.top, x + TextWidthOf(h, s, id) + 4, r.bottom};
}

// Finds the item and the part of its row under a client point. Points outside the client area are
// settled first and leave the item 0, as does the empty space below the last row. The button is
// tested before the parts to the left of the label, since it lies inside the indent.
UINT HitTest(HWND h, TreeState& s, POINT p, Id* item) {
    BuildRows(s);
    *item = 0;
    RECT rc;
    GetClientRect(h, &rc);
    if (p.y < 0) return TVHT_ABOVE;
    if (p.y >= rc.bottom) return TVHT_BELOW;
    if (p.x < 0) return TVHT_TOLEFT;
    if (p.x >= rc.right) return TVHT_TORIGHT;
    int row = s.top + p.y / std::max(1, s.itemHeight);
    if (row >= static_cast<int>(s.rows.size())) return TVHT_NOWHERE;
    *item = s.rows[static_cast<std::size_t>(row)];
    int level = s.levels[static_cast<std::size_t>(row)];
    // The button fills the column just left of the icons. At level 1 with TVS_LINESATROOT and an
    // indent of 19 that is 19 up to 38, while the icons start at 41.
    int buttonLeft = (level + RootIndent(h) - 1) * s.indent - s.xOffset;
    // Without TVS_LINESATROOT a top-level item's column would be -1, so such items have no button
    // to hit.
    bool buttons = (stdctl::StyleOf(h) & TVS_HASBUTTONS) && (level > 0 || RootIndent(h));
    RECT lr = LabelRect(h, s, row);
    if (buttons && HasChildrenShown(s, *item) && p.x >= buttonLeft && p.x < buttonLeft + s.indent)
        return TVHT_ONITEMBUTTON;
    if (p.x < lr.left) {
        int icon = IconLeft(h, s, level) - s.xOffset, stateW = StateImageWidth(s);
        if (stateW && p.x >= icon && p.x < icon + stateW) return TVHT_ONITEMSTATEICON;
        if (ImageWidth(s) && p.x >= icon + stateW && p.x < lr.left) return TVHT_ONITEMICON;
        return TVHT_ONITEMINDENT;
    }
    if (p.x < lr.right) return TVHT_ONITEMLABEL;
    return TVHT_ONITEMRIGHT;
}

// Fills the item part of a notification. For id 0 only the null handle is written. Any other id
// must exist, since at() throws for an unknown one.
void FillTvItem(TreeState& s, Id id, TVITEM* it) {
    it->hItem = HandleOf(id);
    if (id == 0) return;
    const Node& n = s.nodes.at(id);
    it->state = n.state;
    it->lParam = n.param;
    it->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
}

// Declared ahead because the calls form a circle: SelectItem scrolls the new item into view,
// EnsureVisible expands its parents, and Expand can move the selection.
void EnsureVisible(HWND h, TreeState& s, Id id, bool expandParents);

// Moves the selection, with TVN_SELCHANGING before and TVN_SELCHANGED after. Id 0 clears it.
// Selecting the current item succeeds without notifications. The result is false when the parent
// refuses or when the item disappeared while it was being asked.
bool SelectItem(HWND h, TreeState& s, Id id, UINT action) {
    if (id == s.selected) return true;
    NMTREEVIEW nm;
    nm.action = action;
    FillTvItem(s, s.selected, &nm.itemOld);
    FillTvItem(s, id, &nm.itemNew);
    if (stdctl::NotifyParent(h, &nm.hdr, TVN_SELCHANGING)) return false;
    TreeState* again = TreeStates().Find(h);
    if (!again || (id && !again->nodes.count(id))) return false;
    // Read only now, because the parent may have changed the selection while handling
    // TVN_SELCHANGING.
    Id old = s.selected;
    if (old && s.nodes.count(old)) s.nodes[old].state &= ~TVIS_SELECTED;
    s.selected = id;
    if (id) s.nodes[id].state |= TVIS_SELECTED;
    InvalidateRect(h, nullptr, TRUE);
    if (id) EnsureVisible(h, s, id, true);
    // Both items are filled in again so that TVN_SELCHANGED carries the state bits as they are
    // after the change.
    FillTvItem(s, old, &nm.itemOld);
    FillTvItem(s, id, &nm.itemNew);
    stdctl::NotifyParent(h, &nm.hdr, TVN_SELCHANGED);
    return true;
}

// Expands, collapses or toggles an item. The low two bits of code hold the action. Asking for the
// state the item already has succeeds without notifications, while an item that has no children
// and a childrenFlag of 0 fails. The parent can refuse through TVN_ITEMEXPANDING.
bool Expand(HWND h, TreeState& s, Id id, WPARAM code) {
    if (id == 0 || !s.nodes.count(id)) return false;
    Node* n = &s.nodes[id];
    UINT action = static_cast<UINT>(code & 3);
    bool expanded = (n->state & TVIS_EXPANDED) != 0;
    // The toggle is resolved first, so the parent is told the actual action.
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action == TVE_EXPAND && expanded) return true;
    if (action == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET)) return true;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE) return false;
    if (n->children.empty() && n->childrenFlag == 0) return false;
    NMTREEVIEW nm;
    nm.action = action;
    FillTvItem(s, id, &nm.itemNew);
    if (stdctl::NotifyParent(h, &nm.hdr, TVN_ITEMEXPANDING)) return false;
    // Children the parent inserted during TVN_ITEMEXPANDING are in place by now. It may also have
    // deleted the item or destroyed the window.
    if (!TreeStates().Find(h) || !s.nodes.count(id)) return false;
    n = &s.nodes[id];
    if (action == TVE_EXPAND)
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        n->state &= ~TVIS_EXPANDED;
    Changed(h, s);
    // A selected item hidden by the collapse gives the selection to the collapsed item.
    if (action == TVE_COLLAPSE && s.selected && s.selected != id) {
        // Walks up from the selected item. Meeting the collapsed item on the way means the
        // selection is now hidden below it.
        for (Id p = s.nodes[s.selected].parent; p; p = s.nodes[p].parent)
            if (p == id) {
                SelectItem(h, s, id, TVC_UNKNOWN);
                break;
            }
    }
    if (!TreeStates().Find(h) || !s.nodes.count(id)) return true;
    FillTvItem(s, id, &nm.itemNew);
    stdctl::NotifyParent(h, &nm.hdr, TVN_ITEMEXPANDED);
    if (TreeState* again = TreeStates().Find(h)) UpdateScroll(h, *again);
    return true;
}

// Scrolls as little as needed to show the item, opening collapsed parents first if asked. If the
// parent window refuses one of those expansions, the item has no row and nothing scrolls.
void EnsureVisible(HWND h, TreeState& s, Id id, bool expandParents) {
    if (!s.nodes.count(id) || id == 0) return;
    if (expandParents) {
        std::vector<Id> chain;
        for (Id p = s.nodes[id].parent; p; p = s.nodes[p].parent) chain.push_back(p);
        // The chain was collected from the item upwards, so walking it backwards opens the
        // outermost parent first.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (!(s.nodes[*it].state & TVIS_EXPANDED)) Expand(h, s, *it, TVE_EXPAND);
    }
    BuildRows(s);
    auto r = s.rowOf.find(id);
    if (r == s.rowOf.end()) return;
    int page = PageRows(h, s), old = s.top, oldX = s.xOffset;
    // A row above the view becomes the first row and a row below it becomes the last whole one:
    // with a page of 6 and top 0, row 9 gives top 4.
    if (r->second < s.top)
        s.top = r->second;
    else if (r->second >= s.top + page)
        s.top = r->second - page + 1;
    if (!(stdctl::StyleOf(h) & TVS_NOHSCROLL)) {
        // The label comes into view horizontally too: its right end if it fits, its start always.
        int left = LabelLeft(h, s, s.levels[static_cast<std::size_t>(r->second)]);
        int right = left + TextWidthOf(h, s, id) + 4, width = ClientWidth(h);
        if (!TreeStates().Find(h) || !s.nodes.count(id)) return;
        if (right - s.xOffset > width) s.xOffset = right - width;
        // The start of the label wins if the label is wider than the window. With a width of 100
        // and a label from 50 to 180, the line above scrolls to 80, which would hide the start, so
        // the offset becomes 50.
        if (left - s.xOffset < 0 || left - s.xOffset >= width) s.xOffset = left;
        s.xOffset = std::max(0, s.xOffset);
    }
    if (old != s.top || oldX != s.xOffset) {
        InvalidateRect(h, nullptr, TRUE);
        UpdateScroll(h, s);
    }
}

// Removes an item and everything below it. Id 0 empties the tree but keeps the root. The selection
// is not dealt with here, so outside of window destruction go through DeleteItem, which picks a
// new one.
void Delete(HWND h, TreeState& s, Id id) {
    // Children first, then the item itself; each gets TVN_DELETEITEM.
    std::vector<Id> kids = s.nodes[id].children;
    // The loop runs over a copy, since each nested call removes its item from the real child list.
    // The lookup skips items the parent already deleted in a notification.
    for (Id c : kids)
        if (s.nodes.count(c)) Delete(h, s, c);
    if (id == 0) return;
    NMTREEVIEW nm;
    nm.action = 0;
    FillTvItem(s, id, &nm.itemOld);
    stdctl::NotifyParent(h, &nm.hdr, TVN_DELETEITEM);
    if (!TreeStates().Find(h) || !s.nodes.count(id)) return;
    Id parent = s.nodes[id].parent;
    auto& siblings = s.nodes[parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    if (s.dropHilite == id) s.dropHilite = 0;
    if (s.clickItem == id) s.clickItem = 0;
    s.nodes.erase(id);
    s.rowsDirty = true;
}

// Deletes an item with its subtree and repairs the selection, the rows and the scroll bars. Id 0
// deletes all items.
void DeleteItem(HWND h, TreeState& s, Id id) {
    bool selGone = false;
    if (s.selected) {
        // Climbs from the selected item to the root to see whether the item to delete is the
        // selection itself or one of its ancestors.
        for (Id p = s.selected;; p = s.nodes[p].parent) {
            if (p == id) {
                selGone = true;
                break;
            }
            if (p == 0) break;
        }
    }
    Id replacement = 0;
    if (selGone && id != 0) {
        // The successor has to be chosen before the deletion, while the links still exist.
        // Deleting B from A, B, C selects C, deleting C selects B, and an only child passes the
        // selection to its parent. For an only top-level item that is 0, so nothing is selected.
        auto& sib = s.nodes[s.nodes[id].parent].children;
        auto it = std::find(sib.begin(), sib.end(), id);
        if (it != sib.end() && it + 1 != sib.end())
            replacement = *(it + 1);
        else if (it != sib.begin() && it != sib.end())
            replacement = *(it - 1);
        else
            replacement = s.nodes[id].parent;
    }
    Id oldSel = s.selected;
    Delete(h, s, id);
    if (!TreeStates().Find(h)) return;
    if (selGone) {
        s.selected = 0;
        // The replacement may itself have been deleted by the parent during TVN_DELETEITEM.
        if (replacement && s.nodes.count(replacement)) {
            s.selected = replacement;
            s.nodes[replacement].state |= TVIS_SELECTED;
        }
        NMTREEVIEW nm;
        nm.action = TVC_UNKNOWN;
        // The old item is gone, so only its handle is reported. TVN_SELCHANGING is not sent,
        // because the change can no longer be refused.
        nm.itemOld.hItem = HandleOf(oldSel);
        FillTvItem(s, s.selected, &nm.itemNew);
        stdctl::NotifyParent(h, &nm.hdr, TVN_SELCHANGED);
        if (!TreeStates().Find(h)) return;
    }
    Changed(h, s);
    UpdateScroll(h, s);
}

// Draws a horizontal or vertical dotted line whose end is not included. Dots go only where x and y
// are both even or both odd, so pieces drawn row by row join into one pattern: a vertical line at
// x 10 from y 5 puts its first dot at 6.
void DottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
    if (x1 == x2) {
        for (int y = y1 + ((y1 ^ x1) & 1); y < y2; y += 2) SetPixelV(dc, x1, y, c);
    } else {
        for (int x = x1 + ((x1 ^ y1) & 1); x < x2; x += 2) SetPixelV(dc, x, y1, c);
    }
}

// An item's image index, asked of the parent for I_IMAGECALLBACK.
int ImageOf(HWND h, TreeState& s, Id id, bool selected) {
    Node& n = s.nodes.at(id);
    int index = selected ? n.selectedImage : n.image;
    if (index != I_IMAGECALLBACK) return index;
    NMTVDISPINFO di;
    di.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
    di.item.hItem = HandleOf(id);
    di.item.lParam = n.param;
    // Stays negative if the parent does not answer, and DrawItemImages draws no image for a
    // negative index.
    di.item.iImage = di.item.iSelectedImage = -2;
    stdctl::NotifyParent(h, &di.hdr, TVN_GETDISPINFO);
    return selected ? di.item.iSelectedImage : di.item.iImage;
}

// The state image (index from the state bits 12..15) and the image (the selected one for the
// selected item, with the overlay of state bits 8..11), centred in the row.
void DrawItemImages(HWND h, TreeState& s, HDC dc, Id id, int level, const RECT& rr, bool selected) {
    int x = IconLeft(h, s, level) - s.xOffset;
    UINT state = s.nodes.at(id).state;
    int cx = 0, cy = 0;
    if (s.stateImages && ImageList_GetIconSize(s.stateImages, &cx, &cy)) {
        // Index 0 means the item has no state image: state bits 0x2000 give index 2, and 0x0000
        // draws nothing.
        int index = static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
        if (index > 0)
            ImageList_Draw(s.stateImages, index, dc, x, rr.top + (rr.bottom - rr.top - cy) / 2,
                           ILD_TRANSPARENT);
        // The space is kept even when no state image was drawn, so images and labels at one level
        // line up.
        x += cx;
    }
    if (s.images && ImageList_GetIconSize(s.images, &cx, &cy)) {
        int index = ImageOf(h, s, id, selected);
        // ImageOf may have asked the parent, which can delete the item or the window.
        if (!TreeStates().Find(h) || !s.nodes.count(id)) return;
        // The overlay bits sit in the same place in the item state and in the draw flags, so they
        // pass through without a shift.
        UINT overlay = (state & TVIS_OVERLAYMASK);
        if (index >= 0)
            ImageList_Draw(s.images, index, dc, x, rr.top + (rr.bottom - rr.top - cy) / 2,
                           ILD_TRANSPARENT | overlay);
    }
}

// Paints the background, then each row in view from back to front: lines, button, images and
// label. The parent can take part through NM_CUSTOMDRAW at every stage it asked for in its answer
// to the first one.
void PaintTreeView(HWND h, HDC dc) {
    TreeState& s = TreeStates().Get(h);
    // Builds the rows and clamps the scroll position first, which the row loop needs for valid
    // indexes.
    UpdateScroll(h, s);
    RECT rc;
    GetClientRect(h, &rc);
    DWORD st = stdctl::StyleOf(h);
    bool enabled = IsWindowEnabled(h) != 0;
    COLORREF bk = s.bk != static_cast<COLORREF>(-1) ? s.bk : GetSysColor(COLOR_WINDOW);
    COLORREF textColor = s.text != static_cast<COLORREF>(-1) ? s.text : GetSysColor(COLOR_WINDOWTEXT);
    COLORREF lineColor = s.line != static_cast<COLORREF>(-1) ? s.line : GetSysColor(COLOR_GRAYTEXT);
    HBRUSH bkBrush = CreateSolidBrush(bk);
    FillRect(dc, &rc, bkBrush);
    DeleteObject(bkBrush);
    HGDIOBJ oldFont = SelectObject(dc, s.font ? s.font : stdctl::DefaultFont());

    NMCUSTOMDRAW pre;
    pre.dwDrawStage = CDDS_PREPAINT;
    pre.hdc = dc;
    pre.rc = rc;
    LRESULT cd = stdctl::NotifyParent(h, &pre.hdr, NM_CUSTOMDRAW);
    if (!TreeStates().Find(h)) return;
    if (cd & CDRF_SKIPDEFAULT) {
        SelectObject(dc, oldFont);
        return;
    }
    // One more than the whole rows, for the row cut off at the bottom edge.
    int page = PageRows(h, s) + 1;
    int last = std::min(static_cast<int>(s.rows.size()), s.top + page);
    for (int row = s.top; row < last; ++row) {
        Id id = s.rows[static_cast<std::size_t>(row)];
        int level = s.levels[static_cast<std::size_t>(row)];
        RECT rr = RowRect(h, s, row);
        int mid = rr.top + s.itemHeight / 2;
        // This is -1 for top-level items without TVS_LINESATROOT, and then no button is drawn.
        int col = level + RootIndent(h) - 1;  // column of this item's button
        // Lines: the vertical lines of the ancestors that have later siblings, then this item's own.
        if (st & TVS_HASLINES) {
            Id a = id;
            // The level l and the item a climb together, so a is the item's own ancestor at level
            // l and the column follows from l.
            for (int l = level; l >= 0; --l) {
                Id parent = s.nodes[a].parent;
                const auto& sib = s.nodes[parent].children;
                bool hasNext = !sib.empty() && sib.back() != a;
                int x = (l + RootIndent(h) - 1) * s.indent + s.indent / 2 - s.xOffset;
                if (l + RootIndent(h) - 1 >= 0) {
                    if (l == level) {
                        // Nothing lies above the very first top-level item, so its line starts at
                        // the middle of the row and not at the top.
                        bool first = parent == 0 && !sib.empty() && sib.front() == a;
                        // The last sibling's line stops at the middle and forms a corner with the
                        // horizontal piece. With a later sibling it runs on to the bottom of the
                        // row.
                        DottedLine(dc, x, first ? mid : rr.top, x, hasNext ? rr.bottom : mid + 1, lineColor);
                        DottedLine(dc, x, mid, x + s.indent / 2 + 1, mid, lineColor);
                    } else if (hasNext) {
                        DottedLine(dc, x, rr.top, x, rr.bottom, lineColor);
                    }
                }
                a = parent;
            }
        }
        // Drawn after the lines, so the filled box covers the dots behind it.
        if ((st & TVS_HASBUTTONS) && col >= 0 && HasChildrenShown(s, id)) {
            int cx = col * s.indent + s.indent / 2 - s.xOffset;
            // The box in the tree's own colours: its background, its line colour (the 3D shadow
            // while none is set) and the sign in its text colour.
            RECT b{cx - 4, mid - 4, cx + 5, mid + 5};
            HBRUSH fill = CreateSolidBrush(bk);
            FillRect(dc, &b, fill);
            DeleteObject(fill);
            HBRUSH frame =
                CreateSolidBrush(s.line != static_cast<COLORREF>(-1) ? s.line : GetSysColor(COLOR_3DSHADOW));
            FrameRect(dc, &b, frame);
            DeleteObject(frame);
            for (int x = cx - 2; x <= cx + 2; ++x) SetPixelV(dc, x, mid, textColor);
            // The horizontal stroke is there for both signs. A collapsed item gets the upright
            // stroke too, which turns the minus into a plus.
            if (!(s.nodes[id].state & TVIS_EXPANDED))
                for (int y = mid - 2; y <= mid + 2; ++y) SetPixelV(dc, cx, y, textColor);
        }
        bool selected = id == s.selected || id == s.dropHilite;
        // A selection in a window without the focus is hidden unless TVS_SHOWSELALWAYS is set. The
        // drop target is highlighted in either case.
        bool showSel = selected && (s.focus || (st & TVS_SHOWSELALWAYS) || id == s.dropHilite);
        NMTVCUSTOMDRAW item;
        item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        item.nmcd.hdc = dc;
        item.nmcd.rc = rr;
        item.nmcd.dwItemSpec = id;
        item.nmcd.uItemState = (showSel ? CDIS_SELECTED : 0) |
                               (s.focus && id == s.selected ? CDIS_FOCUS : 0) | (enabled ? 0 : CDIS_DISABLED);
        item.nmcd.lItemlParam = s.nodes[id].param;
        item.iLevel = level;
        COLORREF selBk =
            s.focus || id == s.dropHilite ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DFACE);
        COLORREF selText =
            s.focus || id == s.dropHilite ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
        // The colours travel in the notification structure, where the parent may change them. The
        // drawing below must therefore read them from item and not from the local variables.
        item.clrText = showSel ? selText : (enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
        item.clrTextBk = showSel ? selBk : bk;
        LRESULT icd = CDRF_DODEFAULT;
        if (cd & CDRF_NOTIFYITEMDRAW) {
            icd = stdctl::NotifyParent(h, &item.nmcd.hdr, NM_CUSTOMDRAW);
            if (!TreeStates().Find(h)) return;
        }
        if (!(icd & CDRF_SKIPDEFAULT)) {
            DrawItemImages(h, s, dc, id, level, rr, selected);
            std::string text = TextOf(h, s, id);
            int x = LabelX(h, s, level);
            int tw = stdctl::TextWidth(dc, text);
            RECT lr{x, rr.top, x + tw + 4, rr.bottom};
            if (st & TVS_FULLROWSELECT) lr.right = rr.right;
            // The background was already filled with bk, so the label needs its own fill only when
            // it is highlighted or the parent chose another colour.
            if (showSel || item.clrTextBk != bk) {
                HBRUSH b = CreateSolidBrush(item.clrTextBk);
                FillRect(dc, &lr, b);
                DeleteObject(b);
            }
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, item.clrText);
            RECT tr{x + 2, rr.top, lr.right, rr.bottom};
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (s.focus && id == s.selected) DrawFocusRect(dc, &lr);
        }
        if ((cd & CDRF_NOTIFYITEMDRAW) && (icd & CDRF_NOTIFYPOSTPAINT)) {
            item.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            stdctl::NotifyParent(h, &item.nmcd.hdr, NM_CUSTOMDRAW);
            if (!TreeStates().Find(h)) return;
        }
    }
    if (cd & CDRF_NOTIFYPOSTPAINT) {
        pre.dwDrawStage = CDDS_POSTPAINT;
        stdctl::NotifyParent(h, &pre.hdr, NM_CUSTOMDRAW);
    }
    SelectObject(dc, oldFont);
}

// Returns the item delta rows away in display order, or 0 past either end or for an item inside a
// collapsed branch. Rows scrolled out of the window count as visible here.
Id NextVisible(TreeState& s, Id id, int delta) {
    BuildRows(s);
    auto r = s.rowOf.find(id);
    if (r == s.rowOf.end()) return 0;
    int row = r->second + delta;
    if (row < 0 || row >= static_cast<int>(s.rows.size())) return 0;
    return s.rows[static_cast<std::size_t>(row)];
}

// Answers TVM_GETNEXTITEM. The codes in the first switch ignore the given item, while those in the
// second need one that exists. A result of 0 turns into the null handle.
Id GetNext(TreeState& s, WPARAM code, Id id) {
    BuildRows(s);
    switch (code) {
        case TVGN_ROOT:
            return s.nodes[0].children.empty() ? 0 : s.nodes[0].children.front();
        case TVGN_CARET:
            return s.selected;
        case TVGN_DROPHILITE:
            return s.dropHilite;
        case TVGN_FIRSTVISIBLE:
            // The scroll position may still be from before items were removed, so it is limited to
            // the last row.
            return s.rows.empty() ? 0
                                  : s.rows[static_cast<std::size_t>(
                                        std::min(s.top, static_cast<int>(s.rows.size()) - 1))];
        case TVGN_LASTVISIBLE:
            // This is the last row of the whole expanded tree, not the last one that fits in the
            // window.
            return s.rows.empty() ? 0 : s.rows.back();
        default:
            break;
    }
    if (!id || !s.nodes.count(id)) return 0;
    const Node& n = s.nodes[id];
    switch (code) {
        case TVGN_PARENT:
            return n.parent;
        case TVGN_CHILD:
            return n.children.empty() ? 0 : n.children.front();
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            const auto& sib = s.nodes[n.parent].children;
            auto it = std::find(sib.begin(), sib.end(), id);
            if (it == sib.end()) return 0;
            if (code == TVGN_NEXT) return it + 1 == sib.end() ? 0 : *(it + 1);
            return it == sib.begin() ? 0 : *(it - 1);
        }
        case TVGN_NEXTVISIBLE:
            return NextVisible(s, id, 1);
        case TVGN_PREVIOUSVISIBLE:
            return NextVisible(s, id, -1);
        default:
            return 0;
    }
}

// Orders two strings byte by byte, folding only A to Z. Other bytes compare as unsigned values,
// and a string that is the beginning of the other comes first: "ab" before "ABC", while "Item"
// equals "ITEM".
int CompareNoCase(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Adds an item and returns its handle, or 0 for a null structure or an unknown parent. Fields
// whose mask bit is not set keep the defaults of Node.
LRESULT InsertItem(HWND h, TreeState& s, const TVINSERTSTRUCT* ins) {
    if (!ins) return 0;
    Id parent = (ins->hParent == nullptr || ins->hParent == TVI_ROOT) ? 0 : IdOf(ins->hParent);
    if (!s.nodes.count(parent)) return 0;
    Id id = s.nextId++;
    Node n;
    n.parent = parent;
    const TVITEM& it = ins->item;
    if (it.mask & TVIF_TEXT) {
        if (it.pszText == LPSTR_TEXTCALLBACK)
            n.textCallback = true;
        else if (it.pszText)
            n.text = it.pszText;
    }
    if (it.mask & TVIF_PARAM) n.param = it.lParam;
    // The selected bit is dropped, since the selection has to move through SelectItem to keep the
    // bit and TreeState::selected in step.
    if (it.mask & TVIF_STATE) n.state = it.state & it.stateMask & ~TVIS_SELECTED;
    if (it.mask & TVIF_IMAGE) n.image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE) n.selectedImage = it.iSelectedImage;
    if (it.mask & TVIF_CHILDREN) n.childrenFlag = it.cChildren;
    auto& sib = s.nodes[parent].children;
    HTREEITEM after = ins->hInsertAfter;
    // The end of the list is the default, and it also serves an hInsertAfter that is not a child
    // of this parent.
    std::size_t pos = sib.size();
    if (after == TVI_FIRST) {
        pos = 0;
    } else if (after == TVI_SORT) {
        // Finds the first sibling whose stored text sorts after the new one, so equal texts keep
        // their order of insertion. Adding "Banana" to "Apple", "Cherry" gives position 1. The
        // result is a sorted list only if the siblings were sorted before.
        pos = 0;
        while (pos < sib.size() && CompareNoCase(s.nodes[sib[pos]].text, n.text) <= 0) ++pos;
    } else if (after != TVI_LAST && after != nullptr) {
        auto f = std::find(sib.begin(), sib.end(), IdOf(after));
        if (f != sib.end()) pos = static_cast<std::size_t>(f - sib.begin()) + 1;
    }
    s.nodes.emplace(id, std::move(n));
    auto& sib2 = s.nodes[parent].children;  // emplace may rehash
    sib2.insert(sib2.begin() + static_cast<std::ptrdiff_t>(pos), id);
    // Only a visible change needs painting.
    bool visible = parent == 0 || (s.nodes[parent].state & TVIS_EXPANDED);
    if (visible || parent != 0) Changed(h, s);
    return reinterpret_cast<LRESULT>(HandleOf(id));
}

void ScrollXTo(HWND h, TreeState& s, int x);

HWND TreeBeginEdit(HWND h, Id id);

// Handles a key after offering it to the parent as TVN_KEYDOWN, where a nonzero answer swallows
// it. Moves work on row numbers and end in SelectItem, so the parent can still refuse the new
// selection.
void KeyDown(HWND h, TreeState& s, WPARAM vk) {
    NMTVKEYDOWN kd;
    kd.wVKey = static_cast<WORD>(vk);
    if (stdctl::NotifyParent(h, &kd.hdr, TVN_KEYDOWN)) return;
    if (!TreeStates().Find(h)) return;
    if (vk == VK_F2 && (stdctl::StyleOf(h) & TVS_EDITLABELS) && s.selected) {
        TreeBeginEdit(h, s.selected);
        return;
    }
    BuildRows(s);
    if (s.rows.empty()) return;
    Id cur = s.selected;
    // The row is -1 without a selection or when it lies in a collapsed branch. Down then lands on
    // row 0.
    int row = cur && s.rowOf.count(cur) ? s.rowOf[cur] : -1;
    int n = static_cast<int>(s.rows.size()), page = PageRows(h, s);
    // Limits the target to the existing rows, so a page move beyond either end lands on the first
    // or last item.
    auto go = [&](int r) {
        r = std::clamp(r, 0, n - 1);
        SelectItem(h, s, s.rows[static_cast<std::size_t>(r)], TVC_BYKEYBOARD);
    };
    switch (vk) {
        case VK_UP:
            go(row < 0 ? 0 : row - 1);
            break;
        case VK_DOWN:
            go(row + 1);
            break;
        case VK_HOME:
            go(0);
            break;
        case VK_END:
            go(n - 1);
            break;
        case VK_PRIOR:
            // Paging moves one row less than a page to keep one row of context: from row 10 with a
            // page of 6 it goes to row 5, or to row 15 for the other direction.
            go(row - page + 1);
            break;
        case VK_NEXT:
            go(row + page - 1);
            break;
        // Left and right open, close and walk the tree; where the selection cannot move they scroll.
        case VK_LEFT:
            if (cur && !(GetKeyState(VK_CONTROL) & 0x8000) && (s.nodes[cur].state & TVIS_EXPANDED) &&
                !s.nodes[cur].children.empty())
                Expand(h, s, cur, TVE_COLLAPSE);
            else if (cur && !(GetKeyState(VK_CONTROL) & 0x8000) && s.nodes[cur].parent)
                SelectItem(h, s, s.nodes[cur].parent, TVC_BYKEYBOARD);
            else
                ScrollXTo(h, s, s.xOffset - kLineStep);
            break;
        case VK_RIGHT:
            if (cur && !(GetKeyState(VK_CONTROL) & 0x8000) && !(s.nodes[cur].state & TVIS_EXPANDED) &&
                HasChildrenShown(s, cur))
                Expand(h, s, cur, TVE_EXPAND);
            else if (cur && !(GetKeyState(VK_CONTROL) & 0x8000) && !s.nodes[cur].children.empty())
                SelectItem(h, s, s.nodes[cur].children.front(), TVC_BYKEYBOARD);
            else
                ScrollXTo(h, s, s.xOffset + kLineStep);
            break;
        case VK_ADD:
            if (cur) Expand(h, s, cur, TVE_EXPAND);
            break;
        case VK_SUBTRACT:
            if (cur) Expand(h, s, cur, TVE_COLLAPSE);
            break;
        case VK_MULTIPLY:
            if (cur) {
                // Opens the whole branch with a stack of its own instead of recursion. Each
                // expansion notifies the parent, so the window and the item are checked on every
                // round.
                std::vector<Id> stack{cur};
                while (!stack.empty()) {
                    Id x = stack.back();
                    stack.pop_back();
                    if (!TreeStates().Find(h) || !s.nodes.count(x)) return;
                    Expand(h, s, x, TVE_EXPAND);
                    // The children are read after the expansion, so those the parent added while
                    // it was notified are opened as well.
                    if (s.nodes.count(x))
                        for (Id c : s.nodes[x].children) stack.push_back(c);
                }
            }
            break;
        case VK_RETURN: {
            NMHDR hdr;
            stdctl::NotifyParent(h, &hdr, NM_RETURN);
            break;
        }
        default:
            break;
    }
}

// The position a scroll bar request asks for, from the current one; the caller clamps it.
int ScrollRequest(HWND h, int bar, WPARAM wp, int pos, int line, int page, int end) {
    switch (LOWORD(static_cast<DWORD>(wp))) {
        case SB_LINEUP:
            return pos - line;
        case SB_LINEDOWN:
            return pos + line;
        case SB_PAGEUP:
            return pos - page;
        case SB_PAGEDOWN:
            return pos + page;
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            // This is a full page beyond the last valid position, which the caller's clamping
            // brings back.
            return end;
        case SB_THUMBTRACK: {
            // The bar is asked for the drag position because the message has room for only 16 bits
            // of it.
            SCROLLINFO si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(h, bar, &si);
            return si.nTrackPos;
        }
        case SB_THUMBPOSITION: {
            // The message carries 16 bits of the position; the bar itself has all of it once the
            // thumb was dragged there.
            int at = GetScrollPos(h, bar);
            int sent = HIWORD(static_cast<DWORD>(wp));
            // If the bar stands at 70000, the message carries the low 16 bits, 4464. They match,
            // so 70000 is used. When they differ, the position in the message is taken as it is.
            return (at & 0xFFFF) == sent ? at : sent;
        }
        default:
            return pos;
    }
}

// Scrolls sideways to x, limited to what the widest row needs, and repaints only if the offset
// changed. With TVS_NOHSCROLL it does nothing.
void ScrollXTo(HWND h, TreeState& s, int x) {
    if (stdctl::StyleOf(h) & TVS_NOHSCROLL) return;
    int old = s.xOffset;
    s.xOffset = std::clamp(x, 0, std::max(0, ContentWidth(h, s) - ClientWidth(h)));
    if (old != s.xOffset) {
        InvalidateRect(h, nullptr, TRUE);
        UpdateScroll(h, s);
    }
}

// Makes the given row the first one shown, as far as the last full page allows. Callers may pass a
// value out of range.
void ScrollTo(HWND h, TreeState& s, int top) {
    BuildRows(s);
    int old = s.top;
    s.top = std::clamp(top, 0, std::max(0, static_cast<int>(s.rows.size()) - PageRows(h, s)));
    if (old != s.top) {
        InvalidateRect(h, nullptr, TRUE);
        UpdateScroll(h, s);
    }
}

// ---- Label editing ----------------------------------------------------------------------------------------
void TreeEndEdit(HWND h, bool accept);

// Window procedure of the label editor. It looks up the tree's state for each message, because the
// tree can be gone while the editor still receives some.
LRESULT TreeEditSub(HWND e, UINT msg, WPARAM wp, LPARAM lp, HWND tree) {
    TreeState* s = TreeStates().Find(tree);
    return stdctl::LabelEditorProc(e, msg, wp, lp, tree, s ? s->editOld : WNDPROC(&DefWindowProc),
                                   s != nullptr, &TreeEndEdit);
}

// Opens an edit control over the item's label and returns it, or null if the item does not exist,
// the parent refuses or the label has no row. A label edit already open is finished first and its
// text offered to the parent.
HWND TreeBeginEdit(HWND h, Id id) {
    TreeState* s = TreeStates().Find(h);
    if (!s || !id || !s->nodes.count(id)) return nullptr;
    if (s->edit) TreeEndEdit(h, true);
    s = TreeStates().Find(h);
    if (!s || !s->nodes.count(id)) return nullptr;
    std::string text = TextOf(h, *s, id);
    NMTVDISPINFO di;
    di.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
    di.item.hItem = HandleOf(id);
    di.item.pszText = text.data();
    di.item.lParam = s->nodes[id].param;
    if (stdctl::NotifyParent(h, &di.hdr, TVN_BEGINLABELEDIT)) return nullptr;
    s = TreeStates().Find(h);
    if (!s || !s->nodes.count(id)) return nullptr;
    // The item must be scrolled into place before its rectangle is taken, or the editor would
    // appear where the label used to be.
    EnsureVisible(h, *s, id, true);
    BuildRows(*s);
    if (!s->rowOf.count(id)) return nullptr;
    RECT lr = LabelRect(h, *s, s->rowOf[id]);
    // At least 80 pixels wide, and 20 wider than the label, so there is room to type.
    s->edit = CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                             lr.left, lr.top, std::max(80, static_cast<int>(lr.right - lr.left) + 20),
                             lr.bottom - lr.top, h, nullptr, nullptr, nullptr);
    if (!s->edit) return nullptr;
    SendMessage(s->edit, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), 0);
    s->editing = id;
    s->editEnding = false;
    s->editOld = GetWindowProc(s->edit);
    // The procedure captures the tree's window handle and not its state, as the state may be
    // dropped before the edit control is finished.
    s->editSub = MakeWndProc([h](HWND e, UINT m, WPARAM w, LPARAM l) { return TreeEditSub(e, m, w, l, h); });
    SetWindowProc(s->edit, s->editSub);
    SendMessage(s->edit, EM_SETSEL, 0, -1);
    SetFocus(s->edit);
    return s->edit;
}

// Closes the label editor. The parent gets TVN_ENDLABELEDIT with the new text, or with null when
// the edit is cancelled, and its nonzero answer lets the text be stored. Nothing happens without
// an open editor or when the edit is already ending.
void TreeEndEdit(HWND h, bool accept) {
    TreeState* s = TreeStates().Find(h);
    if (!s || !s->edit || s->editEnding) return;
    s->editEnding = true;
    HWND e = s->edit;
    Id id = s->editing;
    std::string text = GetWindowTextString(e);
    NMTVDISPINFO di;
    di.item.mask = TVIF_TEXT | TVIF_HANDLE;
    di.item.hItem = HandleOf(id);
    di.item.pszText = accept ? text.data() : nullptr;
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    bool take = stdctl::NotifyParent(h, &di.hdr, TVN_ENDLABELEDIT) != 0;
    s = TreeStates().Find(h);
    if (!s) return;
    // A callback item's text belongs to the parent, so nothing is stored for it.
    if (take && accept && s->nodes.count(id) && !s->nodes[id].textCallback) {
        s->nodes[id].text = text;
        s->nodes[id].textWidth = -1;
    }
    // Cleared before the control is destroyed, so code reached from its destruction finds no open
    // editor.
    s->edit = nullptr;
    s->editing = 0;
    // The old procedure is put back only if ours is still the current one. Otherwise another
    // subclass on top of it would be cut out.
    if (IsWindow(e) && GetWindowProc(e) == s->editSub) SetWindowProc(e, s->editOld);
    RetireWndProc(s->editSub, s->editOld);
    // Has to be asked before the control is destroyed. The tree takes the focus back only from its
    // own editor, so a focus the user already moved elsewhere stays there.
    bool hadFocus = GetFocus() == e;
    DestroyWindow(e);
    s = TreeStates().Find(h);
    if (!s) return;
    s->editEnding = false;
    if (hadFocus) SetFocus(h);
    InvalidateRect(h, nullptr, TRUE);
}

// Cancels an open edit and deletes the items while the state still exists. The state itself goes
// later, in WM_NCDESTROY.
void OnDestroy(HWND h, TreeState& s) {
    if (s.edit) TreeEndEdit(h, false);
    if (!TreeStates().Find(h)) return;
    // Every item is deleted (with TVN_DELETEITEM) before the window goes.
    std::vector<Id> kids = s.nodes[0].children;
    for (Id c : kids) {
        if (!TreeStates().Find(h)) break;
        if (s.nodes.count(c)) Delete(h, s, c);
    }
}

// The cached widths belong to the old font and the row height may depend on it, so both are reset
// before the scroll bars are worked out again.
LRESULT OnSetFont(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    s.font = reinterpret_cast<HFONT>(wp);
    for (auto& entry : s.nodes) entry.second.textWidth = -1;
    if (!s.customHeight) s.itemHeight = NaturalHeight(s);
    UpdateScroll(h, s);
    if (LOWORD(static_cast<DWORD>(lp))) InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// The highlight colours depend on the focus, so the rows are repainted before the parent is told.
LRESULT OnFocusChange(HWND h, TreeState& s, UINT msg, WPARAM wp, LPARAM lp) {
    s.focus = msg == WM_SETFOCUS;
    InvalidateRect(h, nullptr, TRUE);
    NMHDR hdr;
    stdctl::NotifyParent(h, &hdr, s.focus ? NM_SETFOCUS : NM_KILLFOCUS);
    return 0;
}

// Handles left presses, left double clicks and right presses. An open label edit is accepted
// first, then the tree takes the focus. Both can run the parent's code, hence the checks after
// each of them. A right press only notifies the parent and leaves the selection as it is.
LRESULT OnButtonDown(HWND h, TreeState& s, UINT msg, WPARAM wp, LPARAM lp) {
    if (s.edit) TreeEndEdit(h, true);
    if (!TreeStates().Find(h)) return 0;
    if (GetFocus() != h) SetFocus(h);
    if (!TreeStates().Find(h)) return 0;
    Id id = 0;
    UINT where = HitTest(h, s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &id);
    // Any new press cancels a waiting label edit. This is how the second press of a double click
    // keeps the editor from opening.
    KillTimer(h, kTreeEditTimer);
    s.pendingEdit = 0;
    // A second click on the selected item's label edits it, unless a double click follows.
    bool editClick = msg == WM_LBUTTONDOWN && id && id == s.selected && (where & TVHT_ONITEMLABEL) &&
                     (stdctl::StyleOf(h) & TVS_EDITLABELS);
    if (msg == WM_RBUTTONDOWN) {
        NMHDR hdr;
        const bool taken = stdctl::NotifyParent(h, &hdr, NM_RCLICK) != 0;
        if (TreeState* again = TreeStates().Find(h)) again->rightClickTaken = taken;
        return 0;
    }
    if (where == TVHT_ONITEMBUTTON) {
        Expand(h, s, id, TVE_TOGGLE);
    } else if (id && (where & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT))) {
        // A click in the indent selects the item only with TVS_FULLROWSELECT, while a click to the
        // right of the label does so in any case.
        bool rowHit =
            (where & TVHT_ONITEM) || (stdctl::StyleOf(h) & TVS_FULLROWSELECT) || where == TVHT_ONITEMRIGHT;
        if (rowHit) SelectItem(h, s, id, TVC_BYMOUSE);
        if (!TreeStates().Find(h)) return 0;
        if (msg == WM_LBUTTONDBLCLK && s.nodes.count(id)) {
            NMHDR hdr;
            // A nonzero answer to NM_DBLCLK stops the default action of opening or closing the
            // item.
            if (!stdctl::NotifyParent(h, &hdr, NM_DBLCLK) && TreeStates().Find(h) && s.nodes.count(id))
                Expand(h, s, id, TVE_TOGGLE);
            return 0;
        }
    }
    if (!TreeStates().Find(h)) return 0;
    // This was decided before SelectItem ran, so the click that first selects an item does not
    // start an edit.
    if (editClick) {
        s.pendingEdit = id;
        SetTimer(h, kTreeEditTimer, kEditDelayMs, nullptr);
    }
    s.clickPending = true;
    s.clickItem = id;
    // With the capture, the release arrives here even if the mouse has left the window by then.
    SetCapture(h);
    return 0;
}

LRESULT OnLButtonUp(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    if (GetCapture() == h) ReleaseCapture();
    if (s.clickPending) {
        s.clickPending = false;
        NMHDR hdr;
        stdctl::NotifyParent(h, &hdr, NM_CLICK);
    }
    return 0;
}

// Jumps to the next shown item that begins with the typed character, ignoring ASCII case. Control
// characters are skipped, as are the signs whose number pad keys KeyDown uses to expand and
// collapse.
LRESULT OnChar(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    if (wp < 0x20 || wp == '+' || wp == '-' || wp == '*') return 0;
    // Incremental search by the first character among the visible items after the selection.
    BuildRows(s);
    std::string ch = stdctl::EncodeCp(static_cast<unsigned>(wp));
    int n = static_cast<int>(s.rows.size());
    int start = s.selected && s.rowOf.count(s.selected) ? s.rowOf[s.selected] : -1;
    for (int k = 1; k <= n; ++k) {
        // Starts after the selection, wraps around and tries the selected row last. With 5 rows
        // and row 3 selected the order is 4, 0, 1, 2, 3, and without a selection it begins at row
        // 0.
        Id id = s.rows[static_cast<std::size_t>((start + k + n) % n)];
        std::string t = TextOf(h, s, id);
        if (!t.empty() && CompareNoCase(t.substr(0, ch.size()), ch) == 0) {
            SelectItem(h, s, id, TVC_BYKEYBOARD);
            break;
        }
    }
    return 0;
}

// A null handle or TVI_ROOT deletes all items. An unknown handle fails without changing anything.
LRESULT OnDeleteItem(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
    if (item == TVI_ROOT || item == nullptr) {
        DeleteItem(h, s, 0);
        return TRUE;
    }
    if (!NodeOf(s, item)) return FALSE;
    DeleteItem(h, s, IdOf(item));
    return TRUE;
}

LRESULT OnExpand(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    if (!NodeOf(s, reinterpret_cast<HTREEITEM>(lp))) return FALSE;
    return Expand(h, s, IdOf(reinterpret_cast<HTREEITEM>(lp)), wp) ? TRUE : FALSE;
}

// The caller puts the item's handle at the start of the same RECT that receives the answer, so the
// handle is copied out before the result overwrites it. A nonzero wp asks for the label only,
// otherwise the whole row is returned. Items in a collapsed branch have no rectangle and give
// FALSE.
LRESULT OnGetItemRect(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    if (!lp) return FALSE;
    HTREEITEM item;
    std::memcpy(&item, reinterpret_cast<void*>(lp), sizeof item);
    if (!NodeOf(s, item)) return FALSE;
    BuildRows(s);
    auto r = s.rowOf.find(IdOf(item));
    if (r == s.rowOf.end()) return FALSE;
    RECT out = wp ? LabelRect(h, s, r->second) : RowRect(h, s, r->second);
    *reinterpret_cast<RECT*>(lp) = out;
    return TRUE;
}

LRESULT OnSetIndent(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    s.indent = std::max(8, static_cast<int>(wp));
    UpdateScroll(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
}

// Installs the normal list for wp 0 and the state image list otherwise, and returns the previous
// one. The old list is not destroyed here, so it remains the caller's to deal with.
LRESULT OnSetImageList(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    HIMAGELIST& slot = wp == 0 ? s.images : s.stateImages;
    HIMAGELIST old = slot;
    slot = reinterpret_cast<HIMAGELIST>(lp);
    if (!s.customHeight) s.itemHeight = NaturalHeight(s);
    for (auto& [id, n] : s.nodes) n.textWidth = -1;
    UpdateScroll(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT OnGetNextItem(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
    Id from = NodeOf(s, item) ? IdOf(item) : 0;
    return reinterpret_cast<LRESULT>(HandleOf(GetNext(s, wp, from)));
}

// A null handle clears the selection or the drop target, while a handle that is not null but names
// no item is refused.
LRESULT OnSelectItem(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
    Id id = NodeOf(s, item) ? IdOf(item) : 0;
    if (item && !id) return FALSE;
    switch (wp & 0xFF) {
        case TVGN_CARET:
            return SelectItem(h, s, id, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            s.dropHilite = id;
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            // Opens collapsed parents first, so that the item has a row to scroll to. Near the end
            // of the tree it may not reach the top, since ScrollTo stops at the last full page.
            EnsureVisible(h, s, id, true);
            BuildRows(s);
            if (s.rowOf.count(id)) ScrollTo(h, s, s.rowOf[id]);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

LRESULT OnGetItem(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    auto* it = reinterpret_cast<TVITEM*>(lp);
    if (!it) return FALSE;
    Node* n = NodeOf(s, it->hItem);
    if (!n) return FALSE;
    if (it->mask & TVIF_TEXT) {
        std::string t = TextOf(h, s, IdOf(it->hItem));
        // TextOf may have let the parent delete the item, so the pointer from before must not be
        // used.
        n = NodeOf(s, it->hItem);
        if (!n) return FALSE;
        if (it->pszText && it->cchTextMax > 0) {
            // One byte is held back for the terminator, so a buffer of 10 takes at most 9 bytes of
            // text.
            std::size_t m = utf8::FitBytes(t, static_cast<std::size_t>(it->cchTextMax - 1));
            std::memcpy(it->pszText, t.data(), m);
            it->pszText[m] = 0;
        }
    }
    if (it->mask & TVIF_PARAM) it->lParam = n->param;
    // A stateMask of 0 returns all state bits.
    if (it->mask & TVIF_STATE) it->state = n->state & (it->stateMask ? it->stateMask : 0xFFFFFFFFu);
    if (it->mask & TVIF_IMAGE) it->iImage = n->image;
    if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = n->selectedImage;
    if (it->mask & TVIF_CHILDREN) it->cChildren = n->children.empty() ? (n->childrenFlag == 1 ? 1 : 0) : 1;
    return TRUE;
}

LRESULT OnSetItem(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    auto* it = reinterpret_cast<const TVITEM*>(lp);
    if (!it) return FALSE;
    Node* n = NodeOf(s, it->hItem);
    if (!n) return FALSE;
    if (it->mask & TVIF_TEXT) {
        n->textCallback = it->pszText == LPSTR_TEXTCALLBACK;
        n->text = (it->pszText && !n->textCallback) ? it->pszText : "";
        n->textWidth = -1;
    }
    if (it->mask & TVIF_PARAM) n->param = it->lParam;
    if (it->mask & TVIF_STATE) {
        // The selected bit is ignored, as only SelectItem may move it. The expanded bit is applied
        // separately below, because it also changes the rows. No expand notifications are sent
        // from here.
        UINT mask = it->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
        // Replaces only the masked bits: state 0x2020 with mask 0xF000 and new state 0x1000
        // becomes 0x1020.
        n->state = (n->state & ~mask) | (it->state & mask);
        if (it->stateMask & TVIS_EXPANDED) {
            bool want = (it->state & TVIS_EXPANDED) != 0;
            if (want)
                n->state |= TVIS_EXPANDED;
            else
                n->state &= ~TVIS_EXPANDED;
            s.rowsDirty = true;
        }
    }
    if (it->mask & TVIF_IMAGE) n->image = it->iImage;
    if (it->mask & TVIF_SELECTEDIMAGE) n->selectedImage = it->iSelectedImage;
    if (it->mask & TVIF_CHILDREN) n->childrenFlag = it->cChildren;
    Changed(h, s);
    return TRUE;
}

LRESULT OnGetItemState(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    Node* n = NodeOf(s, reinterpret_cast<HTREEITEM>(wp));
    return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lp)) : 0;
}

LRESULT OnHitTest(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    auto* ht = reinterpret_cast<TVHITTESTINFO*>(lp);
    if (!ht) return 0;
    Id id = 0;
    ht->flags = HitTest(h, s, ht->pt, &id);
    ht->hItem = HandleOf(id);
    return reinterpret_cast<LRESULT>(ht->hItem);
}

// Sorts the direct children of one item, or the top-level items for a null handle or TVI_ROOT, by
// their stored text. Deeper levels keep their order, and so do children with equal texts. The id
// -1 marks an unknown handle.
LRESULT OnSortChildren(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
    Id id = (item == TVI_ROOT || !item) ? 0 : (NodeOf(s, item) ? IdOf(item) : static_cast<Id>(-1));
    if (id == static_cast<Id>(-1)) return FALSE;
    auto& kids = s.nodes[id].children;
    std::stable_sort(kids.begin(), kids.end(),
                     [&](Id a, Id b) { return CompareNoCase(s.nodes[a].text, s.nodes[b].text) < 0; });
    Changed(h, s);
    return TRUE;
}

LRESULT OnEnsureVisible(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(lp);
    if (!NodeOf(s, item)) return FALSE;
    EnsureVisible(h, s, IdOf(item), true);
    return TRUE;
}

// Sets the row height and returns the old one. The value -1 goes back to the natural height, while
// 0 and other negative values change nothing. Without TVS_NONEVENHEIGHT odd heights are rounded
// down, so 21 becomes 20, and 1 would become 0 and is raised to 2.
LRESULT OnSetItemHeight(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    int old = s.itemHeight;
    int v = static_cast<int>(static_cast<INT_PTR>(wp));
    if (v == -1) {
        s.customHeight = false;
        s.itemHeight = NaturalHeight(s);
    } else if (v > 0) {
        s.customHeight = true;
        s.itemHeight = (stdctl::StyleOf(h) & TVS_NONEVENHEIGHT) ? v : (v & ~1);
        if (s.itemHeight <= 0) s.itemHeight = 2;
    }
    UpdateScroll(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return old;
}

// Stores one of the three colours and returns the previous one. Passing -1 goes back to the system
// colour. The cast through int makes an unset colour come back as -1 in a 64-bit result too.
LRESULT OnSetColor(HWND h, TreeState& s, UINT msg, WPARAM wp, LPARAM lp) {
    COLORREF& slot = msg == TVM_SETBKCOLOR ? s.bk : msg == TVM_SETTEXTCOLOR ? s.text : s.line;
    COLORREF old = slot;
    slot = static_cast<COLORREF>(lp);
    InvalidateRect(h, nullptr, TRUE);
    return static_cast<LRESULT>(static_cast<int>(old));
}

// A nonzero wp cancels the edit, and zero offers the text to the parent.
LRESULT OnEndEditLabelNow(HWND h, TreeState& s, WPARAM wp, LPARAM lp) {
    if (!s.edit) return FALSE;
    TreeEndEdit(h, wp == 0);
    return TRUE;
}

LRESULT TreeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The state is created here and only looked up for later messages. Messages that arrive before
    // this one, or after WM_NCDESTROY, go to the default handling.
    if (msg == WM_NCCREATE) {
        TreeState& s = TreeStates().Get(h);
        // The root entry must exist from the start, because BuildRows and InsertItem look up item
        // 0 without creating it.
        s.nodes[0] = Node{};
        s.nodes[0].state = TVIS_EXPANDED;
        s.itemHeight = std::max(16, stdctl::FontLineHeight(nullptr) + 3);
        return DefWindowProc(h, msg, wp, lp);
    }
    TreeState* sp = TreeStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    TreeState& s = *sp;
    switch (msg) {
        case WM_DESTROY:
            OnDestroy(h, s);
            break;
        case WM_NCDESTROY:
            if (s.editSub) RetireWndProc(s.editSub, s.editOld);
            // The reference s is invalid from here on. Leaving the switch leads only to
            // DefWindowProc, which does not use it.
            TreeStates().Drop(h);
            break;
        case WM_GETDLGCODE:
            // Inside a dialog the arrow keys and typed characters come to the tree, while Tab is
            // left to the dialog.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_ERASEBKGND:
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            LRESULT r = 0;
            stdctl::HandlePaintMessages(h, msg, wp, &PaintTreeView, r);
            return r;
        }
        case WM_SIZE:
            UpdateScroll(h, s);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFONT:
            return OnSetFont(h, s, wp, lp);
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_ENABLE:
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return OnFocusChange(h, s, msg, wp, lp);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
            return OnButtonDown(h, s, msg, wp, lp);
        case WM_LBUTTONUP:
            return OnLButtonUp(h, s, wp, lp);
        case WM_RBUTTONUP:
            // A right click the parent did not take opens the context menu (WM_CONTEXTMENU).
            if (std::exchange(s.rightClickTaken, false)) return 0;
            return DefWindowProc(h, msg, wp, lp);
        case WM_CAPTURECHANGED:
            return 0;
        case WM_KEYDOWN:
            KeyDown(h, s, wp);
            return 0;
        case WM_CHAR:
            return OnChar(h, s, wp, lp);
        case WM_MOUSEWHEEL:
            // Three rows for each full wheel step. The division is in whole numbers, so a delta
            // smaller than WHEEL_DELTA does not scroll.
            ScrollTo(h, s, s.top - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3);
            return 0;
        case WM_VSCROLL:
            BuildRows(s);
            ScrollTo(
                h, s,
                ScrollRequest(h, SB_VERT, wp, s.top, 1, PageRows(h, s), static_cast<int>(s.rows.size())));
            return 0;
        case WM_HSCROLL:
            ScrollXTo(
                h, s,
                ScrollRequest(h, SB_HORZ, wp, s.xOffset, kLineStep, ClientWidth(h), ContentWidth(h, s)));
            return 0;
        case TVM_INSERTITEM:
            return InsertItem(h, s, reinterpret_cast<const TVINSERTSTRUCT*>(lp));
        case TVM_DELETEITEM:
            return OnDeleteItem(h, s, wp, lp);
        case TVM_EXPAND:
            return OnExpand(h, s, wp, lp);
        case TVM_GETITEMRECT:
            return OnGetItemRect(h, s, wp, lp);
        case TVM_GETCOUNT:
            // The invisible root is in the map too and is not counted.
            return static_cast<LRESULT>(s.nodes.size() - 1);
        case TVM_GETINDENT:
            return s.indent;
        case TVM_SETINDENT:
            return OnSetIndent(h, s, wp, lp);
        case TVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(wp == 0 ? s.images : s.stateImages);
        case TVM_SETIMAGELIST:
            return OnSetImageList(h, s, wp, lp);
        case TVM_GETNEXTITEM:
            return OnGetNextItem(h, s, wp, lp);
        case TVM_SELECTITEM:
            return OnSelectItem(h, s, wp, lp);
        case TVM_GETITEM:
            return OnGetItem(h, s, wp, lp);
        case TVM_SETITEM:
            return OnSetItem(h, s, wp, lp);
        case TVM_GETITEMSTATE:
            return OnGetItemState(h, s, wp, lp);
        case TVM_GETVISIBLECOUNT:
            // The number of whole rows that fit, whether or not there are items to fill them.
            return PageRows(h, s);
        case TVM_HITTEST:
            return OnHitTest(h, s, wp, lp);
        case TVM_SORTCHILDREN:
            return OnSortChildren(h, s, wp, lp);
        case TVM_ENSUREVISIBLE:
            return OnEnsureVisible(h, s, wp, lp);
        case TVM_SETITEMHEIGHT:
            return OnSetItemHeight(h, s, wp, lp);
        case TVM_GETITEMHEIGHT:
            return s.itemHeight;
        case TVM_SETBKCOLOR:
        case TVM_SETTEXTCOLOR:
        case TVM_SETLINECOLOR:
            return OnSetColor(h, s, msg, wp, lp);
        case TVM_GETBKCOLOR:
            return static_cast<LRESULT>(static_cast<int>(s.bk));
        case TVM_GETTEXTCOLOR:
            return static_cast<LRESULT>(static_cast<int>(s.text));
        case TVM_GETLINECOLOR:
            return static_cast<LRESULT>(static_cast<int>(s.line));
        case TVM_EDITLABEL:
            return reinterpret_cast<LRESULT>(TreeBeginEdit(h, IdOf(reinterpret_cast<HTREEITEM>(lp))));
        case TVM_GETEDITCONTROL:
            return reinterpret_cast<LRESULT>(s.edit);
        case TVM_ENDEDITLABELNOW:
            return OnEndEditLabelNow(h, s, wp, lp);
        case WM_TIMER:
            if (wp == kTreeEditTimer) {
                // A window timer repeats until it is stopped, and this one is meant to fire once.
                KillTimer(h, kTreeEditTimer);
                Id id = s.pendingEdit;
                s.pendingEdit = 0;
                // During the delay the item may have been deleted or the selection may have moved,
                // and then no edit starts.
                if (id && s.nodes.count(id) && id == s.selected) TreeBeginEdit(h, id);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterTreeViewClass() {
    // Without CS_DBLCLKS the window would get a second WM_LBUTTONDOWN in place of
    // WM_LBUTTONDBLCLK, and OnButtonDown could not tell a double click from two single ones.
    stdctl::RegisterSystemClass(WC_TREEVIEW, &TreeProc, CS_DBLCLKS | CS_GLOBALCLASS);
}

}  // namespace win
