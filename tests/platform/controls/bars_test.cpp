// Tab controls, status bars and track bars: their messages, the notifications a click or a key
// sends (and a parent's veto), the scroll arrows of a tab row that does not fit, and the frames
// drawn where their layout puts them.
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

class Tabs : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        tab = Make(WC_TABCONTROL, "", WS_TABSTOP, 10, 10, 300, 200, 21);
        for (const char* name : {"Общие", "Порт", "Регистры"}) Insert(name);
    }
    int Insert(const char* text, int at = 1000, LPARAM data = 0) {
        TCITEM it;
        it.mask = TCIF_TEXT | TCIF_PARAM;
        it.pszText = const_cast<LPSTR>(text);
        it.lParam = data;
        return static_cast<int>(
            SendMessage(tab, TCM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&it)));
    }
    RECT ItemRect(int i) {
        RECT r{};
        SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    std::string TextOf(int i) {
        char buf[64] = {};
        TCITEM it;
        it.mask = TCIF_TEXT;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        if (!SendMessage(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it)))
            return "<none>";
        return buf;
    }
    void ClickTab(int i) {
        RECT r = ItemRect(i);
        t::Click(t::ClientPoint(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    HWND tab = nullptr;
};

TEST_F(Tabs, ItemsKeepTextDataAndOrder) {
    EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Insert("Первая", 0, 77), 0);
    EXPECT_EQ(TextOf(0), "Первая");
    EXPECT_EQ(TextOf(3), "Регистры");
    TCITEM it;
    it.mask = TCIF_PARAM;
    ASSERT_TRUE(SendMessage(tab, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.lParam, 77);
    // The first tab inserted became current; inserting before it moved it along.
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(SendMessage(tab, TCM_DELETEITEM, 9, 0));
    EXPECT_EQ(TextOf(9), "<none>");
    // A short buffer gets whole code points only.
    char small[4] = {};
    it.mask = TCIF_TEXT;
    it.pszText = small;
    it.cchTextMax = sizeof small;
    SendMessage(tab, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_STREQ(small, "П");
    // Tabs of one row lie side by side, left to right.
    RECT a = ItemRect(0), b = ItemRect(1);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.left);
    EXPECT_EQ(SendMessage(tab, TCM_GETROWCOUNT, 0, 0), 1);
}

TEST_F(Tabs, ClickAsksTheParentAndReportsTheChange) {
    ClickTab(2);
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);
    auto codes = Codes(tab, WM_NOTIFY);
    std::vector<UINT> expected{NM_SETFOCUS, TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(GetFocus(), tab);
    // A parent that answers TCN_SELCHANGING with TRUE keeps the old tab.
    notes.clear();
    notifyAnswer = [](NMHDR* h) -> LRESULT { return h->code == TCN_SELCHANGING ? 1 : 0; };
    ClickTab(0);
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(CountCode(tab, TCN_SELCHANGE), 0);
    // TCM_SETCURSEL changes silently and answers the previous tab.
    notifyAnswer = nullptr;
    notes.clear();
    EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 1, 0), 2);
    EXPECT_TRUE(notes.empty());
}

TEST_F(Tabs, ArrowKeysMoveThroughTheTabs) {
    SetFocus(tab);
    struct Step {
        UINT vk;
        int expected;
    } steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_HOME, 0}, {VK_LEFT, 0}, {VK_END, 2}};
    for (const Step& s : steps) {
        t::PressKey(s.vk);
        EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), s.expected) << s.vk;
    }
    EXPECT_EQ(CountCode(tab, TCN_SELCHANGE), 4);  // the moves at either end change nothing
    EXPECT_EQ(CountCode(tab, TCN_KEYDOWN), 6);
}

TEST_F(Tabs, DisplayAreaAndItsInverse) {
    RECT rc{0, 0, 300, 200};
    RECT d = rc;
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&d));
    RECT tabRect = ItemRect(0);
    EXPECT_GT(d.top, tabRect.bottom);
    EXPECT_GT(d.left, 0);
    EXPECT_LT(d.right, 300);
    SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&d));
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.top, 0);
    EXPECT_EQ(d.right, 300);
    EXPECT_EQ(d.bottom, 200);
    // Tabs at the bottom move the display area up.
    HWND bottom = Make(WC_TABCONTROL, "", TCS_BOTTOM, 320, 10, 200, 150, 22);
    TCITEM it;
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPSTR>("Низ");
    SendMessage(bottom, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    RECT bd{0, 0, 200, 150};
    SendMessage(bottom, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&bd));
    RECT br{};
    SendMessage(bottom, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&br));
    EXPECT_LT(bd.bottom, br.top);
    EXPECT_GT(br.top, 100);
}

TEST_F(Tabs, RowThatDoesNotFitGetsScrollArrows) {
    HWND arrows = GetWindow(tab, GW_CHILD);
    EXPECT_EQ(arrows, nullptr);
    for (int i = 0; i < 8; ++i) Insert("Длинная вкладка");
    arrows = GetWindow(tab, GW_CHILD);
    ASSERT_TRUE(arrows);
    char cls[64] = {};
    GetClassName(arrows, cls, sizeof cls);
    EXPECT_STREQ(cls, UPDOWN_CLASS);
    RECT before = ItemRect(1);
    // The right arrow scrolls the row by one tab.
    RECT ar;
    GetClientRect(arrows, &ar);
    t::Click(t::ClientPoint(arrows, ar.right - 3, ar.bottom / 2));
    RECT after = ItemRect(1);
    EXPECT_LT(after.left, before.left);
    EXPECT_EQ(after.left, 2);  // where the first tab was
    // Making every tab fit again removes the arrows.
    SendMessage(tab, TCM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(GetWindow(tab, GW_CHILD), nullptr);
    // Multi-line tab controls wrap instead.
    HWND multi = Make(WC_TABCONTROL, "", TCS_MULTILINE, 320, 10, 200, 200, 23);
    TCITEM it;
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPSTR>("Вкладка");
    for (int i = 0; i < 6; ++i) SendMessage(multi, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&it));
    EXPECT_GT(SendMessage(multi, TCM_GETROWCOUNT, 0, 0), 1);
    EXPECT_EQ(GetWindow(multi, GW_CHILD), nullptr);
}

TEST_F(Tabs, SelectedTabOpensThePageFrame) {
    SendMessage(tab, TCM_SETCURSEL, 1, 0);
    UpdateWindow(host);
    t::Pump();
    RECT sel = ItemRect(1);
    int pageTop = sel.bottom;  // the page frame starts where the row of tabs ends
    COLORREF face = GetSysColor(COLOR_3DFACE), light = GetSysColor(COLOR_3DHILIGHT);
    // The frame's top line is light beside the tabs, and open under the selected one.
    EXPECT_EQ(t::ClientPixel(tab, 290, pageTop), light);
    EXPECT_EQ(t::ClientPixel(tab, (sel.left + sel.right) / 2, pageTop), face);
    EXPECT_EQ(t::ClientPixel(tab, (ItemRect(0).left + ItemRect(0).right) / 2, pageTop), light);
    // The selected tab sticks out two pixels above its neighbours.
    EXPECT_EQ(t::ClientPixel(tab, (sel.left + sel.right) / 2, sel.top - 2), light);
    EXPECT_EQ(t::ClientPixel(tab, (ItemRect(0).left + ItemRect(0).right) / 2, sel.top - 2), face);
}

TEST_F(Tabs, OwnerDrawnTabsAreDrawnByTheParent) {
    HWND od = Make(WC_TABCONTROL, "", TCS_OWNERDRAWFIXED, 320, 10, 200, 100, 24);
    TCITEM it;
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = const_cast<LPSTR>("a");
    it.lParam = 5;
    SendMessage(od, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    it.lParam = 6;
    SendMessage(od, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&it));
    t::MessageSpy spy;
    spy.Watch(host);
    InvalidateRect(od, nullptr, TRUE);
    UpdateWindow(od);
    EXPECT_EQ(spy.Count(host, WM_DRAWITEM), 2);
}

class Status : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        bar = Make(STATUSCLASSNAME, "Готово", SBARS_SIZEGRIP, 0, 0, 0, 0, 31);
    }
    RECT PartRect(int i) {
        RECT r{};
        SendMessage(bar, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    HWND bar = nullptr;
};

TEST_F(Status, SitsAlongTheParentsBottomAndFollowsIt) {
    RECT hc, br;
    GetClientRect(host, &hc);
    GetWindowRect(bar, &br);
    POINT tl{br.left, br.top};
    ScreenToClient(host, &tl);
    EXPECT_EQ(tl.x, 0);
    EXPECT_EQ(br.right - br.left, hc.right);
    EXPECT_EQ(tl.y + (br.bottom - br.top), hc.bottom);
    EXPECT_GT(br.bottom - br.top, 12);
    SetWindowPos(host, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(host, &hc);
    SendMessage(bar, WM_SIZE, 0, 0);  // parents forward their WM_SIZE
    GetWindowRect(bar, &br);
    EXPECT_EQ(br.right - br.left, hc.right);
    EXPECT_EQ(win::GetWindowTextString(bar), "Готово");
}

TEST_F(Status, PartsTextsAndSimpleMode) {
    int rights[] = {100, 220, -1};
    ASSERT_TRUE(SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
    int back[3] = {};
    EXPECT_EQ(SendMessage(bar, SB_GETPARTS, 3, reinterpret_cast<LPARAM>(back)), 3);
    EXPECT_EQ(back[1], 220);
    SendMessage(bar, SB_SETTEXTA, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("Порт\tCOM1\t9600"));
    LRESULT len = SendMessage(bar, SB_GETTEXTLENGTHA, 1, 0);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(len)), std::strlen("Порт\tCOM1\t9600"));
    EXPECT_EQ(HIWORD(static_cast<DWORD>(len)), SBT_POPOUT);
    char buf[64] = {};
    SendMessage(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "Порт\tCOM1\t9600");
    EXPECT_FALSE(SendMessage(bar, SB_SETTEXTA, 7, reinterpret_cast<LPARAM>("x")));
    int borders[3] = {};
    SendMessage(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    RECT p0 = PartRect(0), p1 = PartRect(1), p2 = PartRect(2);
    EXPECT_EQ(p0.right, 100);
    EXPECT_EQ(p1.left, 100 + borders[2]);
    RECT bc;
    GetClientRect(bar, &bc);
    EXPECT_EQ(p2.right, bc.right - GetSystemMetrics(SM_CXVSCROLL));  // the grip keeps its corner
    // Simple mode shows one text over the whole bar and reports the switch.
    SendMessage(bar, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessage(bar, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(CountCode(bar, SBN_SIMPLEMODECHANGE), 1);
    RECT s = PartRect(0);
    EXPECT_EQ(s.left, 0);
    // The window's text is the simple text there, written and read alike; the parts keep theirs.
    SendMessage(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Part"));
    SetWindowTextA(bar, "Simple");
    EXPECT_EQ(win::GetWindowTextString(bar), "Simple");
    SetWindowTextA(bar, "");
    EXPECT_EQ(win::GetWindowTextString(bar), "");
    SendMessage(bar, SB_SIMPLE, FALSE, 0);
    EXPECT_EQ(PartRect(1).right, 220);
    EXPECT_EQ(win::GetWindowTextString(bar), "Part");
}

TEST_F(Status, FramesAndGripArePaintedWhereThePartsAre) {
    int rights[] = {100, -1};
    SendMessage(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    UpdateWindow(host);
    t::Pump();
    RECT bc;
    GetClientRect(bar, &bc);
    int mid = (bc.bottom + 2) / 2;
    COLORREF shadow = GetSysColor(COLOR_3DSHADOW), light = GetSysColor(COLOR_3DHILIGHT),
             face = GetSysColor(COLOR_3DFACE);
    EXPECT_EQ(t::ClientPixel(bar, 0, mid), shadow);    // part 0: sunken, shadow at the left
    EXPECT_EQ(t::ClientPixel(bar, 99, mid), light);    // and light at the right
    EXPECT_EQ(t::ClientPixel(bar, 100, mid), face);    // the gap between parts
    EXPECT_EQ(t::ClientPixel(bar, 102, mid), shadow);  // part 1 starts after the gap
    // Clicks report the part under the mouse; the grip is the parent's sizing corner.
    t::Click(t::ClientPoint(bar, 150, mid));
    EXPECT_EQ(CountCode(bar, NM_CLICK), 1);
    POINT corner = t::ClientPoint(bar, bc.right - 2, bc.bottom - 2);
    EXPECT_EQ(SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    POINT inside = t::ClientPoint(bar, 50, mid);
    EXPECT_EQ(SendMessage(bar, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
}

class Track : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        track = Make(TRACKBAR_CLASS, "", TBS_AUTOTICKS | WS_TABSTOP, 10, 10, 220, 40, 41);
        SendMessage(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
        SendMessage(track, TBM_SETPAGESIZE, 0, 3);
    }
    int Pos() { return static_cast<int>(SendMessage(track, TBM_GETPOS, 0, 0)); }
    RECT Thumb() {
        RECT r{};
        SendMessage(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    std::vector<std::pair<UINT, int>> Scrolls() {
        std::vector<std::pair<UINT, int>> r;
        for (const auto& n : notes)
            if (n.msg == WM_HSCROLL && n.from == track) r.emplace_back(n.code, n.value);
        return r;
    }
    HWND track = nullptr;
};

TEST_F(Track, KeysMoveByLineAndPageAndReportEachMove) {
    SetFocus(track);
    t::PressKey(VK_RIGHT);
    t::PressKey(VK_NEXT);
    t::PressKey(VK_END);
    t::PressKey(VK_LEFT);
    t::PressKey(VK_HOME);
    EXPECT_EQ(Pos(), 0);
    std::vector<std::pair<UINT, int>> expected{
        {TB_LINEDOWN, 1},  {TB_ENDTRACK, 1}, {TB_PAGEDOWN, 4}, {TB_ENDTRACK, 4}, {TB_BOTTOM, 10},
        {TB_ENDTRACK, 10}, {TB_LINEUP, 9},   {TB_ENDTRACK, 9}, {TB_TOP, 0},      {TB_ENDTRACK, 0}};
    EXPECT_EQ(Scrolls(), expected);
}

TEST_F(Track, DraggingTheThumbTracksAndEndsWithThePosition) {
    RECT chan{};
    SendMessage(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&chan));
    RECT th = Thumb();
    int cy = (th.top + th.bottom) / 2;
    POINT start = t::ClientPoint(track, (th.left + th.right) / 2, cy);
    t::MouseDown(start);
    // The thumb's centre travels over the channel less one thumb width: the middle is 5.
    int span = (chan.right - chan.left) - (th.right - th.left);
    int midX = chan.left + (th.right - th.left) / 2 + span / 2;
    t::MoveMouse(t::ClientPoint(track, midX, cy));
    t::MouseUp(t::ClientPoint(track, midX, cy));
    EXPECT_EQ(Pos(), 5);
    auto s = Scrolls();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0], (std::pair<UINT, int>{TB_THUMBTRACK, 5}));
    EXPECT_EQ(s[s.size() - 2], (std::pair<UINT, int>{TB_THUMBPOSITION, 5}));
    EXPECT_EQ(s.back(), (std::pair<UINT, int>{TB_ENDTRACK, 5}));
    // A click on the channel after the thumb pages once.
    notes.clear();
    t::Click(t::ClientPoint(track, chan.right - 2, cy));
    EXPECT_EQ(Pos(), 8);
    std::vector<std::pair<UINT, int>> page{{TB_PAGEDOWN, 8}, {TB_ENDTRACK, 8}};
    EXPECT_EQ(Scrolls(), page);
}

TEST_F(Track, TicsThumbAndChannelGeometry) {
    EXPECT_EQ(SendMessage(track, TBM_GETNUMTICS, 0, 0), 11);
    SendMessage(track, TBM_SETTICFREQ, 5, 0);
    EXPECT_EQ(SendMessage(track, TBM_GETNUMTICS, 0, 0), 3);
    EXPECT_EQ(SendMessage(track, TBM_GETTIC, 0, 0), 5);
    RECT chan{};
    SendMessage(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&chan));
    RECT th = Thumb();
    int tic = static_cast<int>(SendMessage(track, TBM_GETTICPOS, 0, 0));
    // The middle tic lies halfway between the thumb centres at the two ends.
    int lo = chan.left + (th.right - th.left) / 2;
    int hi = lo + (chan.right - chan.left) - (th.right - th.left);
    EXPECT_EQ(tic, (lo + hi) / 2);
    // A vertical bar reports its channel transposed.
    HWND vert = Make(TRACKBAR_CLASS, "", TBS_VERT, 300, 10, 40, 200, 42);
    RECT vc{};
    SendMessage(vert, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&vc));
    EXPECT_GT(vc.right - vc.left, vc.bottom - vc.top);
    UpdateWindow(host);
    t::Pump();
    // Paint: the channel's inside is the window colour, the thumb's middle the face colour.
    SendMessage(track, TBM_SETPOS, TRUE, 0);
    UpdateWindow(track);
    t::Pump();
    th = Thumb();
    EXPECT_EQ(t::ClientPixel(track, chan.right - 5, (chan.top + chan.bottom) / 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(t::ClientPixel(track, (th.left + th.right) / 2, (th.top + th.bottom) / 2),
              GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(t::ClientPixel(track, lo, th.bottom + 3), GetSysColor(COLOR_BTNTEXT));  // the first tic below
}

}  // namespace
