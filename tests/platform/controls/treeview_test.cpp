// Tree views: building and deleting items, expand and collapse, selection by mouse and keys with
// their notifications, hit testing, custom draw, scrolling through thousands of items and
// horizontal scrolling of labels wider than the window.
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

// Drives a tree view by messages, keys and clicks and compares its structure, selection,
// notifications, scroll state and painted pixels with the expected ones. Small helpers wrap the
// item messages: Insert gives a handle, Next and TextOf ask about it, and ItemRect turns it into
// client coordinates for clicks, hit tests and pixel reads. Notifications gather in notes, while
// notifyAnswer and customDraw give the parent's replies. The tests of wide labels swap the tree
// for a narrower, expanded one in SetUp, so any extra style must be set before that runs.
class Trees : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        tree = Make(WC_TREEVIEW, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 10,
                    10, 200, 200, 12, WS_EX_CLIENTEDGE);
    }
    // The mask names the text and lParam as the fields to take from the item. With the default
    // position, items end up in the order of the calls; TVI_FIRST puts one before its existing
    // siblings.
    HTREEITEM Insert(HTREEITEM parent, const char* text, LPARAM data = 0, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCT ins;
        ins.hParent = parent;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = const_cast<LPSTR>(text);
        ins.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    // The start item may stay null for codes that need none, such as the root, the caret item or
    // the first visible row.
    HTREEITEM Next(WPARAM code, HTREEITEM from = nullptr) {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
    }
    std::string TextOf(HTREEITEM item) {
        char buf[64] = {};
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        if (!SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) return "<none>";
        return buf;
    }
    // The handle travels in the first bytes of the RECT and is overwritten by the answer. An item
    // without a row, such as a child of a collapsed parent, gives -1 in all four fields, so a
    // caller can test top alone. With textOnly the rectangle covers the label and not the full
    // row.
    RECT ItemRect(HTREEITEM item, bool textOnly = true) {
        RECT r{};
        std::memcpy(static_cast<void*>(&r), &item, sizeof item);
        if (!SendMessage(tree, TVM_GETITEMRECT, textOnly ? 1 : 0, reinterpret_cast<LPARAM>(&r)))
            return RECT{-1, -1, -1, -1};
        return r;
    }
    HWND tree = nullptr;
};

TEST_F(Trees, StructureNavigation) {
    HTREEITEM root = Insert(TVI_ROOT, "Система");
    HTREEITEM c1 = Insert(root, "Канал 1", 10);
    HTREEITEM c2 = Insert(root, "Канал 2", 20);
    HTREEITEM first = Insert(root, "Канал 0", 0, TVI_FIRST);
    HTREEITEM s1 = Insert(c1, "ДТ1");
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 5);
    // The item inserted with TVI_FIRST stands ahead of the two older channels, so the children of
    // the root run first, c1, c2. A null expected handle marks an end of the structure: no next
    // sibling, no parent or no child.
    struct Step {
        WPARAM code;
        HTREEITEM from, expected;
    } steps[] = {
        {TVGN_ROOT, nullptr, root},   {TVGN_CHILD, root, first},  {TVGN_NEXT, first, c1},
        {TVGN_NEXT, c2, nullptr},     {TVGN_PREVIOUS, c1, first}, {TVGN_PARENT, s1, c1},
        {TVGN_PARENT, root, nullptr}, {TVGN_CHILD, s1, nullptr},
    };
    for (const Step& s : steps) EXPECT_EQ(Next(s.code, s.from), s.expected) << s.code;
    TVITEM it;
    it.mask = TVIF_PARAM;
    it.hItem = c2;
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.lParam, 20);
    EXPECT_EQ(TextOf(s1), "ДТ1");
    // A deleted item is unknown afterwards, and so are its children.
    EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(c1)));
    EXPECT_EQ(TextOf(c1), "<none>");
    EXPECT_EQ(TextOf(s1), "<none>");
    EXPECT_FALSE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(c1)));
    // One notification for c1 and one for its child s1; the second, failing delete adds none. Five
    // items less these two leave the three counted next.
    EXPECT_EQ(CountCode(tree, TVN_DELETEITEM), 2);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 3);
    // TVI_ROOT in place of an item handle empties the whole tree.
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(Trees, ExpandCollapseNotifiesAndCanBeVetoed) {
    HTREEITEM root = Insert(TVI_ROOT, "root");
    HTREEITEM kid = Insert(root, "kid");
    EXPECT_EQ(ItemRect(kid).top, -1) << "a collapsed item's child has no row";
    EXPECT_TRUE(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root)));
    EXPECT_GE(ItemRect(kid).top, 0);
    EXPECT_EQ(Codes(tree, WM_NOTIFY), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_TRUE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED) &
                TVIS_EXPANDED);
    // A nonzero answer to TVN_ITEMEXPANDING blocks the change, and the same code is sent for
    // collapsing, so the root has to stay expanded.
    notifyAnswer = [](NMHDR* h) -> LRESULT { return h->code == TVN_ITEMEXPANDING ? 1 : 0; };
    EXPECT_FALSE(SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(root)));
    EXPECT_TRUE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED));
}

TEST_F(Trees, ClickSelectsThenReportsTheClickAndTheButtonToggles) {
    HTREEITEM root = Insert(TVI_ROOT, "root");
    HTREEITEM a = Insert(root, "alpha");
    Insert(root, "beta");
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // Drops the notifications of the expansion above, since the list compared below must hold
    // those of the click alone.
    notes.clear();
    RECT r = ItemRect(a);
    t::Click(t::ClientPoint(tree, r.left + 5, (r.top + r.bottom) / 2));
    EXPECT_EQ(Next(TVGN_CARET), a);
    // The order matters to a parent: when NM_CLICK arrives, the tree has taken the focus and the
    // new selection is already in place.
    std::vector<UINT> expected{NM_SETFOCUS, TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK};
    EXPECT_EQ(Codes(tree, WM_NOTIFY), expected);
    for (const auto& n : notes) {
        // The value recorded with a selection change is its cause, which must name the mouse here.
        if (n.code == TVN_SELCHANGED) {
            EXPECT_EQ(n.value, static_cast<int>(TVC_BYMOUSE));
        }
    }
    // The button left of the root collapses it; the selection moves up to the root.
    RECT rr = ItemRect(root);
    // Ten pixels left of the label is where the expand button lies; the hit test cases below use
    // the same distance.
    t::Click(t::ClientPoint(tree, rr.left - 10, (rr.top + rr.bottom) / 2));
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED));
    EXPECT_EQ(Next(TVGN_CARET), root);
}

TEST_F(Trees, SelectionChangingCanBeRefused) {
    HTREEITEM a = Insert(TVI_ROOT, "a");
    HTREEITEM b = Insert(TVI_ROOT, "b");
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    // A nonzero answer to TVN_SELCHANGING refuses the new selection, so the call fails and the
    // caret stays on a.
    notifyAnswer = [](NMHDR* h) -> LRESULT { return h->code == TVN_SELCHANGING ? 1 : 0; };
    EXPECT_FALSE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
    EXPECT_EQ(Next(TVGN_CARET), a);
}

TEST_F(Trees, KeyboardMovesTheSelectionAndExpands) {
    HTREEITEM root = Insert(TVI_ROOT, "root");
    HTREEITEM a = Insert(root, "a");
    HTREEITEM a1 = Insert(a, "a1");
    HTREEITEM b = Insert(root, "b");
    SetFocus(tree);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    // Right first expands a closed item and moves to its first child on the next press; Left first
    // collapses an open item and then moves to the parent. So Down from a reaches b while a is
    // still closed, a later Right opens a without moving, and the second of the three Lefts closes
    // it. End and Home go to the last and first shown rows.
    struct Step {
        UINT vk;
        HTREEITEM selected;
    } steps[] = {{VK_RIGHT, root}, {VK_RIGHT, a},  {VK_DOWN, b},   {VK_UP, a},
                 {VK_RIGHT, a},    {VK_RIGHT, a1}, {VK_LEFT, a},   {VK_LEFT, a},
                 {VK_LEFT, root},  {VK_END, b},    {VK_HOME, root}};
    for (const Step& s : steps) {
        t::PressKey(s.vk);
        EXPECT_EQ(Next(TVGN_CARET), s.selected) << s.vk;
    }
    // The table has eleven key presses, and each should reach the parent as at least one
    // TVN_KEYDOWN.
    EXPECT_GE(CountCode(tree, TVN_KEYDOWN), 11);
}

TEST_F(Trees, DeletingTheSelectedItemMovesTheSelection) {
    HTREEITEM a = Insert(TVI_ROOT, "a");
    HTREEITEM b = Insert(TVI_ROOT, "b");
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
    notes.clear();
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b));
    // The deleted item was the last of its siblings, so the selection falls back to the one before
    // it, with one change notification. Once the tree is empty there is nothing left to select.
    EXPECT_EQ(Next(TVGN_CARET), a);
    EXPECT_EQ(CountCode(tree, TVN_SELCHANGED), 1);
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
}

TEST_F(Trees, HitTestParts) {
    HTREEITEM root = Insert(TVI_ROOT, "root");
    Insert(root, "child");
    RECT r = ItemRect(root);
    // The middle of the row serves all three cases, so that the x position alone decides which
    // part is hit.
    int y = (r.top + r.bottom) / 2;
    struct Case {
        int x;
        UINT flags;
    } cases[] = {
        {r.left + 3, TVHT_ONITEMLABEL}, {r.left - 10, TVHT_ONITEMBUTTON}, {r.right + 20, TVHT_ONITEMRIGHT}};
    for (const Case& c : cases) {
        TVHITTESTINFO ht;
        ht.pt = POINT{c.x, y};
        EXPECT_EQ(
            reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))),
            root);
        EXPECT_EQ(ht.flags, c.flags) << c.x;
    }
    TVHITTESTINFO below;
    // The root is collapsed and is the one shown row, so a point this far down lies below the
    // items: no handle and TVHT_NOWHERE.
    below.pt = POINT{20, 150};
    EXPECT_EQ(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below)), 0);
    EXPECT_EQ(below.flags, TVHT_NOWHERE);
}

TEST_F(Trees, ThousandsOfItemsScrollByRows) {
    HTREEITEM root = Insert(TVI_ROOT, "root");
    std::vector<HTREEITEM> items;
    // Redrawing stays off during the 5000 inserts, so the tree need not repaint for each, and must
    // be turned on again before the display matters.
    SendMessage(tree, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 5000; ++i) items.push_back(Insert(root, ("n" + std::to_string(i)).c_str()));
    SendMessage(tree, WM_SETREDRAW, TRUE, 0);
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[4000]));
    RECT r = ItemRect(items[4000]);
    RECT client;
    GetClientRect(tree, &client);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, client.bottom);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
    // The range counts rows, not pixels: the root and 5000 children are 5001 rows, numbered 0 to
    // 5000.
    EXPECT_EQ(si.nMax, 5000);
    // Item 4000 is far from the end of the list, so there is room to scroll one line down, and the
    // row after the old first one must take its place.
    HTREEITEM firstVisible = Next(TVGN_FIRSTVISIBLE);
    SendMessage(tree, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), Next(TVGN_NEXTVISIBLE, firstVisible));
    SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), root);
    UpdateWindow(tree);
}

TEST_F(Trees, CustomDrawColoursAnItem) {
    HTREEITEM a = Insert(TVI_ROOT, "painted");
    // Custom draw works in two steps. Unless the answer to CDDS_PREPAINT is CDRF_NOTIFYITEMDRAW,
    // the item stage, where the background colour is set, is not reported.
    customDraw = [](LPARAM l) -> LRESULT {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(l);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            cd->clrTextBk = RGB(0, 200, 0);
            return CDRF_DODEFAULT;
        }
        return CDRF_DODEFAULT;
    };
    RECT r = ItemRect(a);
    // Forces the paint to happen now, since the pixels are read straight afterwards.
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    t::Pump();
    EXPECT_EQ(t::ClientPixel(tree, r.left + 1, r.top + 1), RGB(0, 200, 0));
    // A point in the same row but well right of the short label keeps the window colour, so the
    // custom colour fills the label and not the row.
    EXPECT_EQ(t::ClientPixel(tree, 150, r.top + 1), GetSysColor(COLOR_WINDOW));
}

// A narrow tree whose headings are wider than its client area, as in the emulator's channel tree.
class WideTrees : public Trees {
protected:
    void SetUp() override {
        Trees::SetUp();
        // The base SetUp has already made a tree 200 pixels wide. It is replaced by one of 120
        // before the inserts, because the helpers act on whatever tree holds.
        DestroyWindow(tree);
        tree = Make(WC_TREEVIEW, "",
                    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | extraStyle, 10, 10,
                    120, 150, 12, WS_EX_CLIENTEDGE);
        root = Insert(TVI_ROOT, "root");
        channel = Insert(root, "ch");
        heading = Insert(channel, "Датчики температуры и давления");
        leaf = Insert(heading, "ДТ1 длинный");
        // The levels are opened one by one from the top, because the long heading has a row, and
        // so counts for the width, only when the items above it are expanded.
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(channel));
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(heading));
        UpdateWindow(tree);
    }
    SCROLLINFO Horizontal() {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        // The -1 values stay in place if GetScrollInfo fails, so a missing bar cannot pass for one
        // resting at position 0.
        si.nMin = si.nMax = si.nPos = -1;
        GetScrollInfo(tree, SB_HORZ, &si);
        return si;
    }
    int ClientWidth() {
        RECT rc;
        GetClientRect(tree, &rc);
        return rc.right;
    }
    // Reads the window style, which tells whether the bar is there, independently of any scroll
    // range still stored.
    bool HasBar() { return (GetWindowLong(tree, GWL_STYLE) & WS_HSCROLL) != 0; }
    DWORD extraStyle = 0;
    HTREEITEM root = nullptr, channel = nullptr, heading = nullptr, leaf = nullptr;
};

TEST_F(WideTrees, BarFollowsTheWidestShownItem) {
    ASSERT_TRUE(HasBar());
    SCROLLINFO si = Horizontal();
    EXPECT_EQ(si.nMin, 0);
    // A page as large as the client width shows that the horizontal range is counted in pixels.
    EXPECT_EQ(static_cast<int>(si.nPage), ClientWidth());
    // nMax is inclusive and the tree is not scrolled yet: a label ending at x = 240, for example,
    // needs an nMax of 239.
    EXPECT_EQ(si.nMax + 1, ItemRect(heading).right) << "the range ends with the widest label";
    EXPECT_EQ(si.nPos, 0);
    // Collapsing the channel hides the wide heading, and with it the bar.
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(channel));
    UpdateWindow(tree);
    EXPECT_FALSE(HasBar());
    // Renamed items are measured again.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(channel));
    // The leaf has to be shortened as well, since its own label also reaches past the client area
    // and would keep the bar.
    for (HTREEITEM item : {heading, leaf}) {
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = const_cast<LPSTR>("ДТ");
        SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    UpdateWindow(tree);
    EXPECT_FALSE(HasBar());
}

TEST_F(WideTrees, ScrollCommandsAndKeysMoveTheLabels) {
    int base = ItemRect(heading).left, widest = ItemRect(heading).right, width = ClientWidth();
    // The greatest offset: with it the right end of the widest label meets the right edge of the
    // client area.
    int last = widest - width;
    // Leaves room for two steps of 8 pixels, so that the expected offsets are not cut short at the
    // end of the range.
    ASSERT_GT(last, 20);
    SetFocus(tree);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(leaf));
    // Selecting the leaf may have scrolled its label into view, so the offset goes back to 0
    // before the steps are counted.
    SendMessage(tree, WM_HSCROLL, SB_LEFT, 0);
    // Each step starts from the offset the one before it left. A line is 8 pixels, so two Right
    // keys on the leaf give 8 and 16. Left then selects the heading, which is wider than the
    // window; its start is brought to x = 0, which takes an offset of exactly base.
    struct Step {
        const char* what;
        UINT code;  // scroll code, or a key when key is set
        bool key;
        int offset;
    } steps[] = {
        {"line right", SB_LINERIGHT, false, 8},
        {"line left", SB_LINELEFT, false, 0},
        {"line left at the start stays", SB_LINELEFT, false, 0},
        {"page right", SB_PAGERIGHT, false, std::min(width, last)},
        {"far right", SB_RIGHT, false, last},
        {"page right at the end stays", SB_PAGERIGHT, false, last},
        {"far left", SB_LEFT, false, 0},
        {"right on a leaf scrolls", VK_RIGHT, true, 8},
        {"again", VK_RIGHT, true, 16},
        {"left on a child selects the parent, whose start comes into view", VK_LEFT, true, base},
    };
    for (const Step& s : steps) {
        if (s.key)
            t::PressKey(s.code);
        else
            SendMessage(tree, WM_HSCROLL, s.code, 0);
        // The offset is checked twice, by how far the heading has moved left and by the bar's
        // position, so labels and bar cannot drift apart.
        EXPECT_EQ(base - ItemRect(heading).left, s.offset) << s.what;
        EXPECT_EQ(Horizontal().nPos, s.offset) << s.what;
    }
    EXPECT_EQ(Next(TVGN_CARET), heading);
    // The thumb drags to a position; a top-level collapsed item's left key scrolls back.
    SendMessage(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(root));
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // Scrolls to the far end just before the collapse, so that an offset outliving the bar would
    // show in the root's position.
    SendMessage(tree, WM_HSCROLL, SB_RIGHT, 0);
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(root));
    UpdateWindow(tree);
    EXPECT_FALSE(HasBar()) << "nothing wide is shown";
    // The heading sits two levels below the root and a level indents by 19 pixels, so an
    // unscrolled root label starts 38 pixels left of base.
    EXPECT_EQ(ItemRect(root).left, base - 2 * 19) << "the offset goes back with the bar";
}

TEST_F(WideTrees, PaintingAndHitTestingFollowTheOffset) {
    customDraw = [](LPARAM l) -> LRESULT {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(l);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) cd->clrTextBk = RGB(0, 200, 0);
        return CDRF_DODEFAULT;
    };
    RECT before = ItemRect(heading);
    int y = before.top + 1;
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    t::Pump();
    // Two pixels left of the label is still plain window. After a scroll of 30 the label covers
    // that same point, which makes it a probe for painting at the new place.
    EXPECT_EQ(t::ClientPixel(tree, before.left - 2, y), GetSysColor(COLOR_WINDOW));
    SendMessage(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    t::Pump();
    RECT after = ItemRect(heading);
    ASSERT_EQ(after.left, before.left - 30);
    EXPECT_EQ(t::ClientPixel(tree, before.left - 2, y), RGB(0, 200, 0))
        << "the label is drawn where it moved to";
    EXPECT_EQ(t::ClientPixel(tree, after.left - 2, y), GetSysColor(COLOR_WINDOW));
    // Hit testing finds the label and the channel's button where they are drawn now.
    TVHITTESTINFO ht;
    ht.pt = POINT{after.left + 2, (after.top + after.bottom) / 2};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))),
              heading);
    EXPECT_EQ(ht.flags, TVHT_ONITEMLABEL);
    // Three pixels left of the label lies between the button and the text, so the hit counts as
    // indent.
    ht.pt = POINT{after.left - 3, (after.top + after.bottom) / 2};
    SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
    EXPECT_EQ(ht.flags, TVHT_ONITEMINDENT);
    RECT ch = ItemRect(channel);
    // ItemRect already includes the scroll offset, so the click goes to where the button is now
    // drawn.
    t::Click(t::ClientPoint(tree, ch.left - 10, (ch.top + ch.bottom) / 2));
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(channel), TVIS_EXPANDED))
        << "the scrolled button still toggles";
}

TEST_F(WideTrees, SelectingAWideItemBringsItsLabelIntoView) {
    // A label that fits the window is scrolled just far enough to show its end.
    RECT r = ItemRect(leaf);
    // These two conditions make the case: the leaf's label sticks out on the right, yet is narrow
    // enough to be shown whole.
    ASSERT_GT(r.right, ClientWidth());
    ASSERT_LT(r.right - r.left, ClientWidth());
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(leaf));
    EXPECT_EQ(ItemRect(leaf).right, ClientWidth());
    // If the label ended at 130 in a client area 116 wide, the offset would be 14, the least that
    // shows its end.
    EXPECT_EQ(Horizontal().nPos, r.right - ClientWidth());
    // One wider than the window shows its start.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(heading));
    // Lining up the end would push the beginning out of view, so for a label that cannot fit, the
    // start wins.
    EXPECT_EQ(ItemRect(heading).left, 0);
    // Back on the root the scroll returns so the root's label starts in view.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    EXPECT_GE(ItemRect(root).left, 0);
    EXPECT_LE(ItemRect(root).right, ClientWidth());
}

class NoHScrollTrees : public WideTrees {
protected:
    void SetUp() override {
        // The base SetUp reads extraStyle when it creates the tree, so setting it afterwards would
        // have no effect.
        extraStyle = TVS_NOHSCROLL;
        WideTrees::SetUp();
    }
};

TEST_F(NoHScrollTrees, StyleKeepsTheLabelsInPlace) {
    int base = ItemRect(heading).left;
    EXPECT_FALSE(HasBar());
    // Tries three things that move the labels in a tree without this style: a scroll command,
    // selecting a wide item, and the Right key.
    SendMessage(tree, WM_HSCROLL, SB_RIGHT, 0);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(heading));
    SetFocus(tree);
    t::PressKey(VK_RIGHT);
    EXPECT_EQ(ItemRect(heading).left, base);
    EXPECT_FALSE(HasBar());
}

}  // namespace
