// List boxes, combo boxes with their drop-down list window, up-downs and scroll bars.
#include <algorithm>
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
using ctltest::Text;
namespace t = qorvel::test;

namespace {

// Drives list boxes, combo boxes, up-downs and scroll bars with window messages and with simulated
// mouse and keyboard input, then checks what the control answers and what it told its parent. The
// parent's side is read from the notes that the base fixture gathers; they pile up through a test,
// so a later count includes earlier steps unless the test clears them. The recurring contrast is
// that a selection made by message stays silent while the same change made by the user notifies.
// Combo, up-down and scroll bar fixtures build on the list one and share its helpers.
class Lists : public ControlsTest {
protected:
    // Serves list boxes and combo boxes alike, because LB_ADDSTRING and CB_ADDSTRING both take the
    // string in lParam. The result is dropped, so a failed add shows up in the checks that follow.
    void Add(HWND h, UINT msg, std::initializer_list<const char*> items) {
        for (const char* s : items) SendMessage(h, msg, 0, reinterpret_cast<LPARAM>(s));
    }
    static std::string LbText(HWND h, int i) {
        // LB_GETTEXT takes no buffer size, so an item read here must fit in 63 bytes plus the
        // terminator. The buffer starts zeroed: a call that writes nothing reads as an empty
        // string.
        char buf[64] = {};
        SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        return buf;
    }
};

TEST_F(Lists, ListBoxMessages) {
    HWND lb =
        Make(kListBoxClass, "", LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 10, 10, 120, 100, 5, WS_EX_CLIENTEDGE);
    // LBS_SORT puts them in as Apple, fig, pear, whatever order they are added in.
    Add(lb, LB_ADDSTRING, {"pear", "Apple", "fig"});
    EXPECT_EQ(LbText(lb, 0), "Apple");
    EXPECT_EQ(LbText(lb, 2), "pear");
    // Inserting at an index bypasses the sort order. The list is now Apple, kiwi, fig, pear, and
    // the indexes below rest on that.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("kiwi")), 1);
    // Index 9 lies beyond the four items, so nothing is inserted and the count stays 4.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("bad")), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 4);
    // A start of -1 searches from the top. The match is by prefix and ignores case, so "P" finds
    // pear at 3.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("P")), 3);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIG")),
              2);
    // "fi" is a prefix of fig, which is not enough for the exact search.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi")),
              LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    SendMessage(lb, LB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 77);
    // Removing Apple moves fig, the selected item, from index 2 to 1.
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1) << "the selection follows its item";
    // This time the selected item itself goes. Pear slides into index 1 but does not inherit the
    // selection.
    SendMessage(lb, LB_DELETESTRING, 1, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 7, 0), LB_ERR);
    // The box has LBS_NOTIFY, so the silence does not come from a missing style.
    EXPECT_TRUE(notes.empty()) << "messages do not notify";
}

TEST_F(Lists, ListBoxUserSelectionNotifies) {
    HWND lb = Make(kListBoxClass, "", LBS_NOTIFY | WS_VSCROLL, 10, 10, 120, 60, 5, WS_EX_CLIENTEDGE);
    // The temporary string lives until the end of the full expression, which covers the whole
    // SendMessage call.
    for (int i = 0; i < 20; ++i)
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    RECT r{};
    // The row's rectangle comes from the box in client coordinates, so the click hits the middle
    // of row 1 whatever the font height.
    SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    t::Click(t::ClientPoint(lb, 10, (r.top + r.bottom) / 2));
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(CountCode(lb, LBN_SELCHANGE), 1);
    // The test does not call SetFocus; it counts on the click having given the box the focus.
    t::PressKey(VK_END);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 19);
    // Only a few rows fit in 60 pixels, so having item 19 in view puts the top index well past 10.
    EXPECT_GT(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 10) << "the selection is scrolled into view";
    t::PressKey(VK_UP);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 18);
    // One notification each for the click, End and Up.
    EXPECT_EQ(CountCode(lb, LBN_SELCHANGE), 3);
}

TEST_F(Lists, ExtendedSelectionWithShiftAndCtrl) {
    HWND lb = Make(kListBoxClass, "", LBS_NOTIFY | LBS_EXTENDEDSEL, 10, 10, 120, 150, 5);
    // All six items have the same text, so the selection can be told apart by index alone.
    for (int i = 0; i < 6; ++i) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    RECT r1{}, r3{};
    SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
    SendMessage(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r3));
    // The plain click selects item 1 and makes it the anchor; the shift click on item 3 then
    // selects the run 1, 2, 3.
    t::Click(t::ClientPoint(lb, 5, r1.top + 2));
    t::KeyDown(VK_SHIFT);
    t::Click(t::ClientPoint(lb, 5, r3.top + 2));
    t::KeyUp(VK_SHIFT);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
    int items[8] = {};
    // wParam is the capacity of the array and the result is how many indexes were written, in
    // ascending order.
    EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 3);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[2], 3);
}

// A list box made with WS_VSCROLL shows its bar exactly while its items overflow, however often
// the bar was hidden before (an empty list on its first size or font, items cleared and added
// again, items added after the box is shown); made without it, no bar ever appears.
TEST_F(Lists, VerticalBarComesBackWhenItemsOverflowAgain) {
    // The style bits are added to LBS_NOTIFY, and the two flags say whether WS_VSCROLL should be
    // set with no items and with twenty.
    struct Case {
        DWORD style;
        bool barWhenEmpty;  // LBS_DISABLENOSCROLL keeps a disabled bar
        bool barWhenFull;
    };
    for (const Case c : {Case{WS_VSCROLL, false, true}, Case{WS_VSCROLL | LBS_DISABLENOSCROLL, true, true},
                         Case{0, false, false}}) {
        SCOPED_TRACE(c.style);
        HWND lb = Make(kListBoxClass, "", LBS_NOTIFY | c.style, 10, 10, 120, 60, 5, WS_EX_CLIENTEDGE);
        // Reads the live window style, where the WS_VSCROLL bit goes away and comes back as the
        // bar is hidden and shown. It therefore tells the current state, not the style asked for
        // at creation.
        auto bar = [&] { return (GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL) != 0; };
        SendMessage(lb, WM_SETFONT, 0, 1);
        ShowWindow(lb, SW_SHOW);
        EXPECT_EQ(bar(), c.barWhenEmpty) << "an empty list";
        // The second round fills a box whose bar has already been hidden by the reset of the
        // first.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 20; ++i)
                SendMessage(lb, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
            EXPECT_EQ(bar(), c.barWhenFull) << "round " << round;
            if (c.barWhenFull) {
                SCROLLINFO si;
                si.fMask = SIF_RANGE | SIF_PAGE;
                ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
                // The range counts items from 0, so twenty items end at 19. A page smaller than 20
                // is what makes the bar necessary.
                EXPECT_EQ(si.nMax, 19);
                EXPECT_LT(si.nPage, 20u);
                RECT client{};
                GetClientRect(lb, &client);
                // The box is 120 wide and the client edge takes 2 pixels on either side. With a
                // bar 17 wide the limit is 120 - 4 - 17 + 1 = 100, so the client area may be 99 at
                // most.
                EXPECT_LT(client.right, 120 - 4 - GetSystemMetrics(SM_CXVSCROLL) + 1)
                    << "the bar takes its width";
            }
            SendMessage(lb, LB_RESETCONTENT, 0, 0);
            EXPECT_EQ(bar(), c.barWhenEmpty) << "cleared, round " << round;
        }
    }
}

class Combos : public Lists {
protected:
    // Makes a box of the given type with three items and nothing selected.
    HWND MakeCombo(DWORD type) {
        HWND cb = Make(kComboBoxClass, "", type | WS_VSCROLL, 20, 20, 150, 24, 9);
        // Without CBS_SORT the items keep this order, so indexes 0, 1 and 2 are fixed for the
        // tests that compare text with index.
        Add(cb, CB_ADDSTRING, {"Норма", "Отказ", "Нет связи"});
        return cb;
    }
    static HWND ListOf(HWND cb) {
        COMBOBOXINFO ci;
        // The ASSERT macros need a function returning void, so this helper uses EXPECT and lets
        // the test go on.
        EXPECT_TRUE(GetComboBoxInfo(cb, &ci));
        return ci.hwndList;
    }
};

TEST_F(Combos, ProgramSelectionDoesNotNotify) {
    HWND cb = MakeCombo(CBS_DROPDOWNLIST);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(cb), "Отказ");
    // An index past the end does more than fail: it clears the selection, which is why the index
    // is then -1 and the text empty.
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(Text(cb), "");
    EXPECT_TRUE(notes.empty());
}

TEST_F(Combos, PickAnItemWithTheMouseFromTheDropDownList) {
    HWND cb = MakeCombo(CBS_DROPDOWNLIST);
    HWND list = ListOf(cb);
    EXPECT_EQ(GetClassNameString(list), kComboLBoxClass);
    EXPECT_FALSE(IsWindowVisible(list));
    // A drop-down list type has no edit part, so a click on its text area opens the list too.
    t::Click(t::ClientPoint(cb, 30, 10));
    ASSERT_TRUE(IsWindowVisible(list));
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(GetWindowLongPtr(list, GWL_STYLE) & WS_POPUP) << "the list is a popup window";
    // As a popup, the list has the desktop as parent and is not clipped to the host window.
    EXPECT_EQ(GetAncestor(list, GA_PARENT), GetDesktopWindow());
    RECT lr, cr;
    GetWindowRect(list, &lr);
    GetWindowRect(cb, &cr);
    EXPECT_EQ(lr.top, cr.bottom) << "it opens below the box";
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    // The pointer first hovers over the item and then clicks it. The single CBN_SELCHANGE expected
    // below covers both steps, so hovering must not report a choice.
    t::MoveMouse(t::ClientPoint(list, 10, item.top + 3));
    t::Click(t::ClientPoint(list, 10, item.top + 3));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(cb), "Нет связи");
    auto codes = Codes(cb, WM_COMMAND);
    auto drop = std::find(codes.begin(), codes.end(), CBN_DROPDOWN);
    auto change = std::find(codes.begin(), codes.end(), CBN_SELCHANGE);
    // The iterators compare by position in the order of arrival. A missing CBN_DROPDOWN gives
    // end() and fails here; a missing CBN_SELCHANGE would pass, and the count below catches that.
    EXPECT_TRUE(drop < change) << "the box announces the drop-down before anything is chosen";
    EXPECT_EQ(CountCode(cb, CBN_SELCHANGE), 1);
    EXPECT_EQ(CountCode(cb, CBN_CLOSEUP), 1);
}

TEST_F(Combos, ClickingOutsideTheOpenListClosesItWithoutChoosing) {
    HWND cb = MakeCombo(CBS_DROPDOWNLIST);
    // Starting from item 0, not from an empty selection, shows that the cancelled list leaves the
    // earlier choice in place.
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    t::Click(t::ClientPoint(cb, 30, 10));
    HWND list = ListOf(cb);
    ASSERT_TRUE(IsWindowVisible(list));
    // This point is well clear of the box and of the list under it.
    t::Click(t::ClientPoint(host, 400, 300));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(CountCode(cb, CBN_SELCHANGE), 0);
    EXPECT_EQ(CountCode(cb, CBN_SELENDCANCEL), 1);
}

TEST_F(Combos, PickWithTheKeyboard) {
    HWND cb = MakeCombo(CBS_DROPDOWNLIST);
    SetFocus(cb);
    // With nothing selected, the first Down lands on item 0 and the second on item 1. The list is
    // closed, yet each step notifies.
    t::PressKey(VK_DOWN);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
    t::PressKey(VK_DOWN);
    EXPECT_EQ(Text(cb), "Отказ");
    EXPECT_EQ(CountCode(cb, CBN_SELCHANGE), 2);
    // F4 opens, arrows move, Enter chooses.
    t::PressKey(VK_F4);
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    // Moves from item 1 to 2 inside the open list; Enter then closes it and keeps 2.
    t::PressKey(VK_DOWN);
    t::PressKey(VK_RETURN);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    // Esc closes and goes back to the selection it had when it opened.
    t::PressKey(VK_F4);
    t::PressKey(VK_UP);
    t::PressKey(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    // The list opened with item 2 selected, Up moved to 1, and after Escape the selection is
    // expected to be still 1.
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1) << "arrow keys in the open list select as they go";
}

TEST_F(Combos, DropDownHasAnEditChildThatReportsTyping) {
    HWND cb = MakeCombo(CBS_DROPDOWN);
    COMBOBOXINFO ci;
    ASSERT_TRUE(GetComboBoxInfo(cb, &ci));
    // For this type the item window is a separate edit child, not the combo box itself.
    ASSERT_NE(ci.hwndItem, cb);
    EXPECT_EQ(GetClassNameString(ci.hwndItem), kEditClass);
    EXPECT_EQ(GetDlgCtrlID(ci.hwndItem), kComboEditId);
    SetFocus(cb);
    // The combo box passes the focus on to its edit, so the typing below arrives there.
    EXPECT_EQ(GetFocus(), ci.hwndItem);
    t::TypeText("ab");
    EXPECT_EQ(Text(cb), "ab");
    // One notification for each typed character.
    EXPECT_EQ(CountCode(cb, CBN_EDITCHANGE), 2);
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(ci.hwndItem), "Отказ");
    EXPECT_EQ(CountCode(cb, CBN_EDITCHANGE), 2) << "selection by the program is not an edit change";
    // The edit has the focus, yet Down still moves the list selection from 1 to 2, so the key has
    // to find its way to the combo box.
    t::PressKey(VK_DOWN);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
}

// The scroll-bar styles a creator passes are the list's business: the combo box itself has no system
// scroll bar (its client area is its whole window), while its list still scrolls when it holds more
// items than it shows.
TEST_F(Combos, ScrollBarStylesGoToTheListNotTheComboBox) {
    // A simple combo box has its list inside its own window and so is made 120 high; the other two
    // types get just the height of the box.
    for (DWORD type : {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST}) {
        SCOPED_TRACE(type);
        HWND cb = Make(kComboBoxClass, "", type | WS_VSCROLL | WS_HSCROLL, 20, 20, 150,
                       type == CBS_SIMPLE ? 120 : 24, 9);
        RECT wr, cr;
        GetWindowRect(cb, &wr);
        GetClientRect(cb, &cr);
        // A client rectangle starts at 0, so its right and bottom are its width and height.
        // Equality with the window's size leaves no room for a bar or a border.
        EXPECT_EQ(cr.right, wr.right - wr.left);
        EXPECT_EQ(cr.bottom, wr.bottom - wr.top);
        EXPECT_EQ(GetWindowLongPtr(cb, GWL_STYLE) & static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL), 0);
        // The next type is made at the same place with the same id, so this one has to go first.
        DestroyWindow(cb);
    }
    HWND cb = MakeCombo(CBS_DROPDOWNLIST);
    // Together with the three items from MakeCombo this makes fifteen, more than the open list
    // shows at once.
    for (int i = 0; i < 12; ++i) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ДТ"));
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_NE(GetWindowLongPtr(ListOf(cb), GWL_STYLE) & static_cast<LONG_PTR>(WS_VSCROLL), 0);
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
}

// The list asks the combo box for its colours, naming itself; the combo box asks its parent.
TEST_F(Combos, OpenListAsksTheComboBoxForItsColours) {
    HWND cb = MakeCombo(CBS_DROPDOWNLIST);
    HWND list = ListOf(cb);
    t::MessageSpy spy;
    // The spy has to be watching before the list opens, because the colour request comes with the
    // list's painting.
    spy.Watch(cb);
    spy.Watch(host);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    t::Pump();
    // Matches receiver, message and the window named in lParam. The host must see the list's
    // handle as well, so a combo box that put its own handle there would fail the second check.
    auto asked = [&](HWND who) {
        for (const auto& m : spy.Log())
            if (m.hwnd == who && m.message == WM_CTLCOLORLISTBOX && reinterpret_cast<HWND>(m.lParam) == list)
                return true;
        return false;
    };
    EXPECT_TRUE(asked(cb));
    EXPECT_TRUE(asked(host));
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
}

// A press on the open list's own scroll bar scrolls the list; the list stays open and keeps the
// mouse, so a click elsewhere still closes it.
TEST_F(Combos, PressOnTheOpenListsScrollBarScrollsIt) {
    HWND cb = Make(kComboBoxClass, "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, 20, 150, 24, 9);
    for (int i = 0; i < 40; ++i)
        SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    HWND list = ListOf(cb);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    t::Pump();
    ASSERT_TRUE(IsWindowVisible(list));
    ASSERT_NE(GetWindowLongPtr(list, GWL_STYLE) & static_cast<LONG_PTR>(WS_VSCROLL), 0);
    RECT lr;
    GetWindowRect(list, &lr);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // Aims in screen coordinates at the lower arrow button: one pixel in for the border, then half
    // a button from the right and bottom edges. With a bar 17 wide and a right edge at 300, x is
    // 300 - 1 - 8 = 291.
    t::Click(POINT{lr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2, lr.bottom - 1 - arrow / 2});
    // One press on the arrow scrolls by a single item, from 0 to 1.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(GetCapture(), list);
    EXPECT_EQ(CountCode(cb, CBN_CLOSEUP), 0);
    t::Click(t::ClientPoint(host, 400, 300));
    EXPECT_FALSE(IsWindowVisible(list));
    // Closing has to give the mouse back, or later clicks would still go to the hidden list.
    EXPECT_NE(GetCapture(), list);
}

// The list of a simple combo box: a click chooses the item and gives the mouse back; moving over
// the list without a press chooses nothing.
TEST_F(Combos, ClickInTheSimpleListChoosesAndLetsTheMouseGo) {
    HWND cb = Make(kComboBoxClass, "", CBS_SIMPLE, 20, 20, 150, 120, 9);
    Add(cb, CB_ADDSTRING, {"one", "two", "three"});
    HWND list = ListOf(cb);
    // The list of a simple combo box is visible from the start, with no drop-down step.
    ASSERT_TRUE(IsWindowVisible(list));
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    t::MoveMouse(t::ClientPoint(list, 10, item.top + 3));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), -1);
    t::Click(t::ClientPoint(list, 10, item.top + 3));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(cb), "three");
    EXPECT_NE(GetCapture(), list);
    EXPECT_EQ(CountCode(cb, CBN_SELCHANGE), 1);
    // The same item again changes nothing.
    t::Click(t::ClientPoint(list, 10, item.top + 3));
    EXPECT_EQ(CountCode(cb, CBN_SELCHANGE), 1);
}

// A list box made empty with WS_VSCROLL shows its bar once its items need it.
TEST_F(Lists, VerticalBarComesWithTheItems) {
    // LBS_NOINTEGRALHEIGHT keeps the height at 60 instead of trimming it to whole rows, so a
    // partly visible row is possible here.
    HWND lb =
        Make(kListBoxClass, "", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10, 120, 60, 5, WS_EX_CLIENTEDGE);
    EXPECT_EQ(GetWindowLongPtr(lb, GWL_STYLE) & static_cast<LONG_PTR>(WS_VSCROLL), 0);
    for (int i = 0; i < 20; ++i) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    EXPECT_NE(GetWindowLongPtr(lb, GWL_STYLE) & static_cast<LONG_PTR>(WS_VSCROLL), 0);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(GetWindowLongPtr(lb, GWL_STYLE) & static_cast<LONG_PTR>(WS_VSCROLL), 0);
}

// An edit with an up-down as its partner, range 0 to 5 and position 4, so that a single step up
// reaches the limit.
class UpDowns : public Lists {
protected:
    // The order matters: the base makes the host first, the buddy is set before the position so
    // that UDS_SETBUDDYINT can write the number into it, and the range comes before the position,
    // which is held within it.
    void SetUp() override {
        Lists::SetUp();
        edit = Make(kEditClass, "", ES_AUTOHSCROLL, 10, 10, 80, 22, 3);
        ud = Make(UPDOWN_CLASS, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 16, 22, 4);
        SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        SendMessage(ud, UDM_SETRANGE32, 0, 5);
        SendMessage(ud, UDM_SETPOS32, 0, 4);
    }
    // The upper half of the control steps up and the lower half down; the click lands close to the
    // top or bottom edge to stay clear of the middle.
    void ClickArrow(bool up) {
        RECT rc;
        GetClientRect(ud, &rc);
        t::Click(t::ClientPoint(ud, rc.right / 2, up ? 2 : rc.bottom - 3));
    }
    HWND edit = nullptr, ud = nullptr;
};

TEST_F(UpDowns, BuddyIsAlignedAndShowsThePosition) {
    RECT er, ur;
    GetWindowRect(edit, &er);
    GetWindowRect(ud, &ur);
    EXPECT_EQ(ur.left, er.right);
    // The up-down takes its room from the edit, so both together keep the edit's original 80. If
    // the up-down stays 16 wide, the edit is left with 64.
    EXPECT_EQ(er.right - er.left + ur.right - ur.left, 80);
    EXPECT_EQ(Text(edit), "4");
}

TEST_F(UpDowns, EveryPressAsksEvenAtTheLimitsButOnlyChangesScroll) {
    ClickArrow(true);
    ClickArrow(true);  // at the limit: asked, nothing changes
    EXPECT_EQ(Text(edit), "5");
    std::vector<ctltest::Note> deltas;
    int scrolls = 0;
    for (const auto& n : notes) {
        if (n.msg == WM_NOTIFY && n.code == UDN_DELTAPOS) deltas.push_back(n);
        // This message goes out when the position really changes, so the two presses give just
        // one.
        if (n.msg == WM_VSCROLL && n.code == SB_THUMBPOSITION) ++scrolls;
    }
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(scrolls, 1);
    // The value is the position before the step and the delta is the step proposed. The second
    // question is therefore 5 and +1, although 6 is out of range.
    EXPECT_EQ(deltas[0].value, 4);
    EXPECT_EQ(deltas[0].delta, 1);
    EXPECT_EQ(deltas[1].value, 5);
    EXPECT_EQ(deltas[1].delta, 1);
}

TEST_F(UpDowns, TheBuddyTextIsReadBeforeEachStep) {
    // The up-down is not told of the new text. Stepping down from its own 4 would give 3, so the 0
    // below shows that it read the 1.
    SetWindowText(edit, "1");
    ClickArrow(false);
    EXPECT_EQ(Text(edit), "0");
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 0);
    SetWindowText(edit, "junk");
    BOOL err = FALSE;
    // lParam points to a flag that is set when the buddy's text is not a usable number.
    SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err));
    EXPECT_TRUE(err);
}

TEST_F(UpDowns, ParentCanVetoAStep) {
    // A nonzero answer to UDN_DELTAPOS cancels the step, so neither the position nor the text
    // moves.
    notifyAnswer = [](NMHDR* h) -> LRESULT { return h->code == UDN_DELTAPOS ? 1 : 0; };
    ClickArrow(false);
    EXPECT_EQ(Text(edit), "4");
}

TEST_F(UpDowns, WrapAndArrowKeysAndRepeat) {
    SetWindowLongPtr(ud, GWL_STYLE, GetWindowLongPtr(ud, GWL_STYLE) | UDS_WRAP);
    SetFocus(edit);
    // The keys go to the focused edit, and UDS_ARROWKEYS makes the up-down act on them: 4 to 5,
    // then around to 0.
    t::PressKey(VK_UP);
    t::PressKey(VK_UP);
    EXPECT_EQ(Text(edit), "0") << "5 wraps to 0";
    // Holding the arrow repeats on a timer.
    t::TestClock clock;
    // The wrap style is still on, so a wide range keeps the repeat from running around to 0 while
    // it is being counted.
    SendMessage(ud, UDM_SETRANGE32, 0, 1000);
    SendMessage(ud, UDM_SETPOS32, 0, 0);
    RECT rc;
    GetClientRect(ud, &rc);
    POINT p = t::ClientPoint(ud, rc.right / 2, 2);
    t::MoveMouse(p);
    t::MouseDown(p);
    clock.Advance(400 + 100 * 5 + 10);
    t::MouseUp(p);
    int pos = static_cast<int>(SendMessage(ud, UDM_GETPOS32, 0, 0));
    // The clock moved 910 ms in all. Accepting 6 to 8 leaves room for exactly where the timer
    // ticks fall.
    EXPECT_GE(pos, 6);
    EXPECT_LE(pos, 8);
    clock.Advance(1000);
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), pos) << "releasing stops the repeat";
}

// Adds nothing to the list fixture; it gives these tests a group of their own.
class ScrollBars : public Lists {};

TEST_F(ScrollBars, MessagesAndMouse) {
    HWND sb = Make(kScrollBarClass, "", SBS_VERT, 10, 10, 17, 200, 6);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 95;
    SendMessage(sb, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
    // The highest position is nMax - nPage + 1 = 99 - 10 + 1 = 90, so the 95 asked for is cut to
    // 90.
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 90) << "the position stops one page before the end";
    // The bar is 200 high, so y = 195 lies on the bottom arrow.
    t::Click(t::ClientPoint(sb, 8, 195));
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].msg, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(notes[0].code, SB_LINEDOWN);
    EXPECT_EQ(notes.back().code, SB_ENDSCROLL);
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 90) << "the owner moves the bar, not the click";
    // Moves the thumb to the top so that the drag has room downwards; the notes are cleared so
    // that the loop sees the drag alone.
    SendMessage(sb, SBM_SETPOS, 0, TRUE);
    notes.clear();
    SCROLLBARINFO info;
    SendMessage(sb, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    int thumbMid = (info.xyThumbTop + info.xyThumbBottom) / 2;
    t::MouseDown(t::ClientPoint(sb, 8, thumbMid));
    t::MoveMouse(t::ClientPoint(sb, 8, thumbMid + 60));
    t::MouseUp(t::ClientPoint(sb, 8, thumbMid + 60));
    bool tracked = false, positioned = false;
    for (const auto& n : notes) {
        // Tracking is reported while the thumb moves and the final position on release. A bound of
        // 20 is loose on purpose of not fixing the thumb's exact size.
        if (n.code == SB_THUMBTRACK && n.value > 20) tracked = true;
        if (n.code == SB_THUMBPOSITION && n.value > 20) positioned = true;
    }
    EXPECT_TRUE(tracked);
    EXPECT_TRUE(positioned);
}

}  // namespace
