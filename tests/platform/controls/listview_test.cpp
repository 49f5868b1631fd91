// List views and their headers: items and sub-items in report view, selection by mouse and keys
// with the parent's veto, column clicks and sorting, dragging a header divider, items the parent
// owns, custom draw of items and sub-items, label editing, the other views' layouts, and the
// painted selection and check boxes.
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

// Exercises list views and the headers inside them through messages, simulated input and the
// pixels they paint. The helpers build a list, fill it and read it back; most tests start from the
// same small report with two columns and three rows. Where the parent has a say, a test installs a
// callback that answers notifications or custom draw, and then checks both what was asked and what
// the control did with the answer. Row and column positions are asked from the control before
// clicking, and painting is forced before pixels are read.
class ListViews : public ControlsTest {
protected:
    HWND MakeList(DWORD style, int w = 300, int h = 200) {
        return Make(WC_LISTVIEW, "", style | WS_TABSTOP, 10, 10, w, h, 60);
    }
    // Index 99 is past the last column, so the new one goes at the end. The text pointer is not
    // const because the same structure also serves for reading; inserting does not write through
    // it.
    void AddColumn(HWND lv, const char* text, int width, int fmt = LVCFMT_LEFT) {
        LVCOLUMN c;
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.pszText = const_cast<LPSTR>(text);
        c.cx = width;
        c.fmt = fmt;
        SendMessage(lv, LVM_INSERTCOLUMNA, 99, reinterpret_cast<LPARAM>(&c));
    }
    // Adds an item at the end and fills its further columns, returning the index the control gave
    // it.
    int AddItem(HWND lv, const char* text, LPARAM data = 0, std::initializer_list<const char*> subs = {}) {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        // An index far beyond the count means "after the last item".
        it.iItem = 1 << 20;
        it.pszText = const_cast<LPSTR>(text);
        it.lParam = data;
        int i = static_cast<int>(SendMessage(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
        // Sub-item 0 is the item's own text, so the extra texts start at 1.
        int k = 1;
        for (const char* sub : subs) {
            LVITEM si;
            si.iSubItem = k++;
            si.pszText = const_cast<LPSTR>(sub);
            SendMessage(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&si));
        }
        return i;
    }
    // Holds up to 127 bytes of text. The zeroed buffer makes a call that writes nothing read as an
    // empty string.
    std::string TextOf(HWND lv, int i, int sub = 0) {
        char buf[128] = {};
        LVITEM it;
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        SendMessage(lv, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    RECT ItemRect(HWND lv, int i, int code = LVIR_BOUNDS) {
        RECT r{};
        // The left field carries the code for the wanted part into the call and is overwritten by
        // the result.
        r.left = code;
        SendMessage(lv, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    void ClickItem(HWND lv, int i, int dx = 30) {
        // Measures from the label, not from the whole row, so an icon or check box in front is not
        // hit by accident. The item has to be in view, as nothing is scrolled here.
        RECT r = ItemRect(lv, i, LVIR_LABEL);
        t::Click(t::ClientPoint(lv, r.left + dx, (r.top + r.bottom) / 2));
    }
    std::vector<int> Selected(HWND lv) {
        std::vector<int> r;
        // The search starts after the index given, so -1 begins at the top and each hit becomes
        // the next start. With items 1 and 2 selected the calls give 1, 2, -1, and the last ends
        // the loop.
        for (int i = -1; (i = static_cast<int>(
                              SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            r.push_back(i);
        return r;
    }
    // The rows are in order neither by text nor by item data (10, 30, 20), so a sort has a visible
    // effect. The columns span 0 to 100 and 100 to 160.
    HWND Report(DWORD style = 0) {
        HWND lv = MakeList(LVS_REPORT | LVS_SHOWSELALWAYS | style);
        AddColumn(lv, "Канал", 100);
        AddColumn(lv, "Адрес", 60, LVCFMT_RIGHT);
        AddItem(lv, "COM1", 10, {"1"});
        AddItem(lv, "COM3", 30, {"3"});
        AddItem(lv, "COM2", 20, {"2"});
        return lv;
    }
};

TEST_F(ListViews, ReportKeepsItemsSubItemsAndColumnsInItsHeader) {
    HWND lv = Report();
    HWND hdr = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(hdr);
    EXPECT_EQ(SendMessage(hdr, HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(IsWindowVisible(hdr));
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(TextOf(lv, 1), "COM3");
    EXPECT_EQ(TextOf(lv, 1, 1), "3");
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 1, 0), 60);
    char buf[32] = {};
    LVCOLUMN c;
    // For reading, the mask says which fields to fill, and the text goes into the caller's buffer.
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = buf;
    c.cchTextMax = sizeof buf;
    ASSERT_TRUE(SendMessage(lv, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&c)));
    EXPECT_STREQ(buf, "Канал");
    // Rows start under the header, one below the other; sub-item rectangles follow the columns.
    RECT hr;
    GetWindowRect(hdr, &hr);
    RECT r0 = ItemRect(lv, 0), r1 = ItemRect(lv, 1);
    // Item rectangles are in client coordinates, so the first row's top equals the header's
    // height.
    EXPECT_EQ(r0.top, hr.bottom - hr.top);
    EXPECT_EQ(r1.top, r0.bottom);
    RECT sub{};
    // For this message the top field carries the sub-item number in and left carries the part;
    // both are replaced by the rectangle.
    sub.top = 1;
    sub.left = LVIR_BOUNDS;
    SendMessage(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub));
    EXPECT_EQ(sub.left, 100);
    EXPECT_EQ(sub.right, 160);
    // Deleting tells the parent which item goes.
    EXPECT_TRUE(SendMessage(lv, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(CountCode(lv, LVN_DELETEITEM), 1);
    // The rows below the deleted one move up, so COM3 is now first.
    EXPECT_EQ(TextOf(lv, 0), "COM3");
    // Two items are left, so index 7 fails and no item is removed.
    EXPECT_FALSE(SendMessage(lv, LVM_DELETEITEM, 7, 0));
    // Other views hide the header.
    SendMessage(lv, LVM_SETVIEW, LV_VIEW_LIST, 0);
    EXPECT_FALSE(IsWindowVisible(hdr));
    EXPECT_EQ(SendMessage(lv, LVM_GETVIEW, 0, 0), static_cast<LRESULT>(LV_VIEW_LIST));
}

TEST_F(ListViews, MouseSelectionAsksAndReportsEachChange) {
    HWND lv = Report();
    std::vector<std::pair<UINT, int>> changes;
    bool refuse = false;
    notifyAnswer = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_ITEMCHANGING || h->code == LVN_ITEMCHANGED) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
            // Focus changes arrive through the same two notifications. Comparing the old and new
            // state keeps just those that flip the selected bit, or the exact sequence below would
            // not hold.
            if ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) changes.emplace_back(h->code, nm->iItem);
            // TRUE refuses the change; it has a meaning for the "changing" notification, which
            // comes before the state is altered.
            if (h->code == LVN_ITEMCHANGING && refuse) return TRUE;
        }
        return 0;
    };
    ClickItem(lv, 1);
    EXPECT_EQ(Selected(lv), std::vector<int>{1});
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    // The question comes before the report, once each, for the one item whose selection changes.
    std::vector<std::pair<UINT, int>> expected{{LVN_ITEMCHANGING, 1}, {LVN_ITEMCHANGED, 1}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(CountCode(lv, NM_CLICK), 1);
    // Control adds, shift extends from the mark.
    t::KeyDown(VK_CONTROL);
    ClickItem(lv, 2);
    t::KeyUp(VK_CONTROL);
    EXPECT_EQ(Selected(lv), (std::vector<int>{1, 2}));
    // A plain click drops the other selected items and sets the mark at 0, from which the shift
    // click then extends to 2.
    ClickItem(lv, 0);
    t::KeyDown(VK_SHIFT);
    ClickItem(lv, 2);
    t::KeyUp(VK_SHIFT);
    EXPECT_EQ(Selected(lv), (std::vector<int>{0, 1, 2}));
    // A parent that refuses keeps the old selection.
    refuse = true;
    // Without the refusal this click would leave item 1 alone selected. Taking items 0 and 2 out
    // of the selection is a change too, and the parent refuses that as well.
    ClickItem(lv, 1);
    EXPECT_EQ(Selected(lv), (std::vector<int>{0, 1, 2}));
    refuse = false;
    // A click on empty space clears the selection; a double click activates.
    RECT last = ItemRect(lv, 2);
    // Twenty pixels below the last row there is no item to hit.
    t::Click(t::ClientPoint(lv, 50, last.bottom + 20));
    EXPECT_TRUE(Selected(lv).empty());
    RECT r = ItemRect(lv, 0, LVIR_LABEL);
    POINT p = t::ClientPoint(lv, r.left + 10, (r.top + r.bottom) / 2);
    // Two clicks on the same point with no time between them make a double click. The counts cover
    // the whole test, so the earlier clicks on different rows must not have paired up.
    t::Click(p);
    t::Click(p);
    EXPECT_EQ(CountCode(lv, LVN_ITEMACTIVATE), 1);
    EXPECT_EQ(CountCode(lv, NM_DBLCLK), 1);
}

TEST_F(ListViews, KeysMoveFocusAndSelection) {
    HWND lv = Report(LVS_SINGLESEL);
    // With the three rows of the report this makes 23 items, so End leads to index 22.
    for (int i = 0; i < 20; ++i) AddItem(lv, "Регистр");
    SetFocus(lv);
    struct Step {
        UINT vk;
        int expected;
    } steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 22}, {VK_UP, 21}, {VK_HOME, 0}};
    // Takes the focus off item 0, so that the first Down lands on 0 and not on 1. The structure is
    // static because the lambda returns its address, which must still be valid when the message is
    // handled.
    SendMessage(lv, LVM_SETITEMSTATE, 0, [] {
        static LVITEM it;
        it.stateMask = LVIS_FOCUSED;
        it.state = 0;
        return reinterpret_cast<LPARAM>(&it);
    }());
    for (const Step& s : steps) {
        t::PressKey(s.vk);
        EXPECT_EQ(Selected(lv), std::vector<int>{s.expected}) << s.vk;
    }
    // One notification for each of the five keys pressed so far.
    EXPECT_EQ(CountCode(lv, LVN_KEYDOWN), 5);
    // The end of the list scrolled into view and back.
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 0);
    t::PressKey(VK_END);
    EXPECT_GT(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 0);
    RECT rc;
    GetClientRect(lv, &rc);
    // The last row must be wholly visible, not just its upper part.
    EXPECT_LE(ItemRect(lv, 22).bottom, rc.bottom);
    // Typing a letter finds the next item that starts with it.
    AddItem(lv, "Дискрет");
    // The new item has index 23 and starts with a capital letter, so the search has to ignore case
    // for Cyrillic too.
    t::TypeText("д");
    EXPECT_EQ(Selected(lv), std::vector<int>{23});
}

// Gets the data values of two items, not their indexes. The values here are 10 to 30, so the
// difference fits an int.
int CompareDescending(LPARAM a, LPARAM b, LPARAM) {
    return static_cast<int>(b - a);
}

TEST_F(ListViews, ColumnClicksAndSorting) {
    HWND lv = Report();
    HWND hdr = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    int clicked = -1;
    notifyAnswer = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_COLUMNCLICK) clicked = reinterpret_cast<NMLISTVIEW*>(h)->iSubItem;
        return 0;
    };
    RECT c1{};
    SendMessage(hdr, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&c1));
    // The middle of the header item is clicked, well away from the dividers, where a press would
    // start a resize.
    t::Click(t::ClientPoint(hdr, (c1.left + c1.right) / 2, (c1.top + c1.bottom) / 2));
    EXPECT_EQ(clicked, 1);
    // By data, descending: 30, 20, 10, which is COM3, COM2, COM1.
    SendMessage(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CompareDescending));
    EXPECT_EQ(TextOf(lv, 0), "COM3");
    EXPECT_EQ(TextOf(lv, 1), "COM2");
    // The sub-item text travels with its row, so "1" is found beside COM1 in the last place.
    EXPECT_EQ(TextOf(lv, 2, 1), "1");
    // A sorted list places new items by their text.
    HWND sorted = Make(WC_LISTVIEW, "", LVS_LIST | LVS_SORTASCENDING, 320, 10, 200, 100, 61);
    for (const char* s : {"в", "а", "б"}) {
        LVITEM it;
        it.mask = LVIF_TEXT;
        it.pszText = const_cast<LPSTR>(s);
        SendMessage(sorted, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    }
    // They were added out of order, and the style alone puts them in order.
    EXPECT_EQ(TextOf(sorted, 0), "а");
    EXPECT_EQ(TextOf(sorted, 2), "в");
}

TEST_F(ListViews, DraggingAHeaderDividerResizesTheColumn) {
    HWND lv = Report();
    HWND hdr = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    RECT c0{};
    SendMessage(hdr, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&c0));
    int y = (c0.top + c0.bottom) / 2;
    HDHITTESTINFO ht;
    // One pixel inside the right edge of column 0 still counts as its divider.
    ht.pt = POINT{c0.right - 1, y};
    EXPECT_EQ(SendMessage(hdr, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 0);
    EXPECT_EQ(ht.flags, HHT_ONDIVIDER);
    // This press is a pixel further right, already within column 1, and must still take hold of
    // the divider of column 0.
    t::MouseDown(t::ClientPoint(hdr, c0.right, y));
    t::MoveMouse(t::ClientPoint(hdr, c0.right + 40, y));
    t::MouseUp(t::ClientPoint(hdr, c0.right + 40, y));
    // 100 plus the 40 pixels dragged.
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 140);
    EXPECT_EQ(CountCode(hdr, HDN_BEGINTRACK), 1);
    EXPECT_EQ(CountCode(hdr, HDN_ENDTRACK), 1);
    // The number of change reports during a drag is left open; at least one has to come.
    EXPECT_GE(CountCode(hdr, HDN_ITEMCHANGED), 1);
    RECT sub{};
    sub.top = 1;
    SendMessage(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub));
    // The list takes its column positions from the header, so the second column now starts at 140.
    EXPECT_EQ(sub.left, 140);
    // A parent that refuses HDN_BEGINTRACK keeps the width.
    notifyAnswer = [](NMHDR* h) -> LRESULT { return h->code == HDN_BEGINTRACK ? TRUE : 0; };
    t::MouseDown(t::ClientPoint(hdr, 140, y));
    t::MoveMouse(t::ClientPoint(hdr, 180, y));
    t::MouseUp(t::ClientPoint(hdr, 180, y));
    // The same 40 pixel drag would have given 180.
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 140);
    // The display order moves columns apart from their indexes.
    int order[] = {1, 0};
    // The array lists column indexes from left to right, so {1, 0} shows column 1 first and
    // position 0 maps to index 1.
    EXPECT_TRUE(SendMessage(lv, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
    EXPECT_EQ(SendMessage(hdr, HDM_ORDERTOINDEX, 0, 0), 1);
    int bad[] = {0, 0};
    // Column 0 is named twice and column 1 not at all. Such an array is no order, so it is
    // refused.
    EXPECT_FALSE(SendMessage(lv, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(bad)));
}

TEST_F(ListViews, OwnerDataAsksTheParentForEveryText) {
    HWND lv = MakeList(LVS_REPORT | LVS_OWNERDATA);
    AddColumn(lv, "N", 120);
    int hints = 0;
    notifyAnswer = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(h);
            // The list may ask for other parts than text, and the buffer matters just when text is
            // wanted. It belongs to the list, so the write is limited to the size the list states.
            if (di->item.mask & LVIF_TEXT)
                std::snprintf(di->item.pszText, static_cast<std::size_t>(di->item.cchTextMax), "Строка %d",
                              di->item.iItem);
        }
        if (h->code == LVN_ODCACHEHINT) ++hints;
        return 0;
    };
    SendMessage(lv, LVM_SETITEMCOUNT, 100000, 0);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 100000);
    // No text is stored for any of the 100000 items; this one is made up when asked for.
    EXPECT_EQ(TextOf(lv, 77777), "Строка 77777");
    // Painting at once makes the list announce the range of rows it is about to ask for.
    UpdateWindow(lv);
    EXPECT_GE(hints, 1);
    // Inserting does nothing in such a list; states are kept by the list.
    LVITEM it;
    it.mask = LVIF_TEXT;
    it.pszText = const_cast<LPSTR>("x");
    EXPECT_EQ(SendMessage(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)), -1);
    ClickItem(lv, 2);
    EXPECT_EQ(Selected(lv), std::vector<int>{2});
    // The valid indexes are now 0 and 1, so the selection kept for item 2 has to go with it.
    SendMessage(lv, LVM_SETITEMCOUNT, 2, 0);
    EXPECT_TRUE(Selected(lv).empty());
}

TEST_F(ListViews, CustomDrawReachesItemsAndSubItems) {
    HWND lv = Report();
    std::vector<std::pair<DWORD, int>> stages;
    customDraw = [&](LPARAM lp) -> LRESULT {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
        // The header inside the list draws with notifications of its own, which would otherwise
        // mix into the stages.
        if (cd->nmcd.hdr.hwndFrom != lv) return CDRF_DODEFAULT;
        DWORD st = cd->nmcd.dwDrawStage;
        int item = static_cast<int>(cd->nmcd.dwItemSpec);
        // Without this answer the list would not ask about the single items at all.
        if (st == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (st == CDDS_ITEMPREPAINT) {
            stages.emplace_back(st, item);
            if (item == 1) cd->clrText = RGB(255, 0, 0);
            // Item 0 alone asks for its sub-items, so the other two show that the answer holds per
            // item.
            return item == 0 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        }
        if (st == (CDDS_SUBITEM | CDDS_ITEMPREPAINT)) stages.emplace_back(st, cd->iSubItem);
        return CDRF_DODEFAULT;
    };
    InvalidateRect(lv, nullptr, TRUE);
    // The painting happens inside this call, so the stages are complete when compared. Expected
    // are item 0, its sub-item 1, item 1 and item 2, each once.
    UpdateWindow(lv);
    std::vector<std::pair<DWORD, int>> expected{{CDDS_ITEMPREPAINT, 0},
                                                {CDDS_SUBITEM | CDDS_ITEMPREPAINT, 1},
                                                {CDDS_ITEMPREPAINT, 1},
                                                {CDDS_ITEMPREPAINT, 2}};
    EXPECT_EQ(stages, expected);
    // The colour the parent gave is the colour of the item's text.
    t::Pump();
    RECT r = ItemRect(lv, 1, LVIR_LABEL);
    bool red = false;
    // One pixel of exactly the given red is proof enough, and the search stops there. Forty pixels
    // from the label's left edge cover the start of the text.
    for (int x = r.left; x < r.left + 40 && !red; ++x)
        for (int y = r.top; y < r.bottom && !red; ++y) red = t::ClientPixel(lv, x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST_F(ListViews, LabelEditingAsksAndTakesTheNewText) {
    HWND lv = Report(LVS_EDITLABELS);
    bool accept = true;
    std::string ended = "<none>";
    notifyAnswer = [&](NMHDR* h) -> LRESULT {
        if (h->code == LVN_ENDLABELEDIT) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(h);
            // A null text pointer is how the list reports a cancelled edit.
            ended = di->item.pszText ? di->item.pszText : "<cancel>";
            return accept ? TRUE : FALSE;
        }
        return 0;
    };
    // The result is the edit window itself, which already has the focus, so typing can start at
    // once.
    HWND edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABELA, 1, 0));
    ASSERT_TRUE(edit);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetFocus(), edit);
    // The label becomes exactly this text, so the typing must replace the old "COM3" and not add
    // to it.
    t::TypeText("Порт 5");
    t::PressKey(VK_RETURN);
    // Finishing the edit destroys its window, and the focus goes back to the list.
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(ended, "Порт 5");
    EXPECT_EQ(TextOf(lv, 1), "Порт 5");
    EXPECT_EQ(GetFocus(), lv);
    // Escape cancels; a parent that answers FALSE keeps the text.
    SendMessage(lv, LVM_EDITLABELA, 1, 0);
    t::TypeText("x");
    t::PressKey(VK_ESCAPE);
    EXPECT_EQ(ended, "<cancel>");
    EXPECT_EQ(TextOf(lv, 1), "Порт 5");
    accept = false;
    SendMessage(lv, LVM_EDITLABELA, 1, 0);
    t::TypeText("y");
    t::PressKey(VK_RETURN);
    EXPECT_EQ(TextOf(lv, 1), "Порт 5");
    // A parent that refuses to begin leaves no edit.
    notifyAnswer = [](NMHDR* h) -> LRESULT { return h->code == LVN_BEGINLABELEDIT ? TRUE : 0; };
    // TRUE to the begin notification refuses the edit, and the result is a null handle.
    EXPECT_EQ(SendMessage(lv, LVM_EDITLABELA, 0, 0), 0);
}

TEST_F(ListViews, ListAndIconViewsLayTheirCells) {
    HWND lv = MakeList(LVS_LIST, 300, 100);
    for (int i = 0; i < 12; ++i) AddItem(lv, "Элемент");
    int per = static_cast<int>(SendMessage(lv, LVM_GETCOUNTPERPAGE, 0, 0));
    RECT a = ItemRect(lv, 0), b = ItemRect(lv, 1);
    EXPECT_EQ(b.left, a.left);
    EXPECT_EQ(b.top, a.bottom);
    // The number of whole rows that fit in the height. With rows 16 high, 100 / 16 = 6, so items 0
    // to 5 fill the first column and item 6 heads the second. The twelve items must outnumber the
    // rows for this to work.
    int rows = 100 / (a.bottom - a.top);
    RECT next = ItemRect(lv, rows);
    EXPECT_EQ(next.top, 0);
    EXPECT_EQ(next.left, a.right);
    EXPECT_GT(per, 0);
    SendMessage(lv, LVM_SETVIEW, LV_VIEW_ICON, 0);
    RECT i0 = ItemRect(lv, 0), i1 = ItemRect(lv, 1);
    // In icon view the cells run across first, so item 1 stands beside item 0 and not below it.
    EXPECT_EQ(i1.top, i0.top);
    EXPECT_EQ(i1.left, i0.right);
    RECT icon = ItemRect(lv, 0, LVIR_ICON), label = ItemRect(lv, 0, LVIR_LABEL);
    EXPECT_EQ(icon.right - icon.left, 32);
    EXPECT_GE(label.top, icon.bottom);
}

TEST_F(ListViews, SelectionAndCheckBoxesArePainted) {
    HWND lv = Report();
    // wParam is the mask of styles to change and lParam their new values.
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The highlight colour checked below is the one for a list that has the focus.
    SetFocus(lv);
    ClickItem(lv, 1, 40);
    UpdateWindow(host);
    t::Pump();
    RECT r = ItemRect(lv, 1);
    // A full row of the highlight colour, out into the second column.
    EXPECT_EQ(t::ClientPixel(lv, 150, r.top + 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(t::ClientPixel(lv, 150, ItemRect(lv, 0).top + 1), GetSysColor(COLOR_WINDOW));
    // A click on the box checks it.
    LVITEM it;
    RECT box = ItemRect(lv, 0);
    // The box sits at the left end of the row, and eight pixels in is within it.
    t::Click(t::ClientPoint(lv, box.left + 2 + 6, (box.top + box.bottom) / 2));
    UINT st = static_cast<UINT>(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK));
    // State image 1 is the empty box and 2 the checked one.
    EXPECT_EQ(st, INDEXTOSTATEIMAGEMASK(2));
    (void)it;
    t::PressKey(VK_SPACE);  // the focused item (still 1) toggles too
    EXPECT_EQ(static_cast<UINT>(SendMessage(lv, LVM_GETITEMSTATE, 1, LVIS_STATEIMAGEMASK)),
              INDEXTOSTATEIMAGEMASK(2));
}

}  // namespace

namespace {

// Shadow-coloured pixels inside a header item, its frame left out.
int ShadowPixels(HWND hdr, const RECT& r) {
    int n = 0;
    // The pixels are read from what is on the window, so the header must have been painted before
    // this runs.
    for (int y = r.top + 3; y < r.bottom - 3; ++y)
        for (int x = r.left + 3; x < r.right - 3; ++x)
            if (t::ClientPixel(hdr, x, y) == GetSysColor(COLOR_3DSHADOW)) ++n;
    return n;
}

TEST_F(ListViews, HeaderShowsSortArrowsAndOwnerDrawnItems) {
    HWND lv = Report();
    HWND hdr = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessage(hdr, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    UpdateWindow(host);
    t::Pump();
    // The header's text may hold some pixels of this colour already, so the arrow is judged by the
    // increase over this count.
    int plain = ShadowPixels(hdr, r);
    HDITEM it;
    it.mask = HDI_FORMAT;
    it.fmt = HDF_LEFT | HDF_STRING | HDF_SORTUP;
    SendMessage(hdr, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    UpdateWindow(hdr);
    t::Pump();
    int up = ShadowPixels(hdr, r);
    EXPECT_GE(up, plain + 9);  // a triangle four rows high
    // Item 0 alone becomes owner-drawn; the second column keeps its normal drawing, which is why
    // one request is expected.
    it.fmt = HDF_OWNERDRAW;
    SendMessage(hdr, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    t::MessageSpy spy;
    spy.Watch(lv);
    // Marks the header for a full repaint after the spy is in place, so the request falls within
    // the count.
    InvalidateRect(hdr, nullptr, TRUE);
    UpdateWindow(hdr);
    EXPECT_EQ(spy.Count(lv, WM_DRAWITEM), 1);  // the header's parent draws the item
}

}  // namespace
