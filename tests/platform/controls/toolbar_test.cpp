// Tool bars: buttons and their states, clicks that report the command, check groups, drop-down
// buttons, hot tracking on flat bars, custom draw of each button, wrapping, and the pixels of
// raised, pressed and image-carrying buttons.
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

// Builds a button record. iString carries either the text pointer or -1 for no text, and dwData is
// ten times the id, so a record read back can be matched to its button: id 2 gives 20.
TBBUTTON Btn(int id, BYTE style = BTNS_BUTTON, int image = -1, const char* text = nullptr,
             BYTE state = TBSTATE_ENABLED) {
    TBBUTTON b;
    b.idCommand = id;
    b.fsStyle = style;
    b.iBitmap = image;
    b.fsState = state;
    b.iString = text ? reinterpret_cast<INT_PTR>(text) : -1;
    b.dwData = static_cast<DWORD_PTR>(id * 10);
    return b;
}

// Shared helpers for the bar tests. Item and Centre take a button's index, while the state
// messages and Commands deal in command ids, so the two numbers must not be mixed.
class Bars : public ControlsTest {
protected:
    // Created with no size, as the bar takes its width from the parent on TB_AUTOSIZE.
    // CCS_NODIVIDER leaves out the line above the buttons, so the bar is exactly as high as its
    // rows.
    HWND MakeBar(DWORD style) { return Make(TOOLBARCLASSNAME, "", style | CCS_NODIVIDER, 0, 0, 0, 0, 50); }
    void Add(HWND bar, std::initializer_list<TBBUTTON> list) {
        std::vector<TBBUTTON> v(list);
        SendMessage(bar, TB_ADDBUTTONSA, v.size(), reinterpret_cast<LPARAM>(v.data()));
        // Lays the bar out again after the buttons are added, so the rectangles read by Item are
        // current.
        SendMessage(bar, TB_AUTOSIZE, 0, 0);
    }
    RECT Item(HWND bar, int index) {
        RECT r{};
        SendMessage(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    POINT Centre(HWND bar, int index) {
        RECT r = Item(bar, index);
        return t::ClientPoint(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Gives the command ids the host received, in order and with repeats. The id is the low word
    // of wParam. The spy must be watching the host before the clicks.
    std::vector<int> Commands(const t::MessageSpy& spy) {
        std::vector<int> ids;
        for (const auto& m : spy.Log())
            if (m.message == WM_COMMAND && m.hwnd == host)
                ids.push_back(LOWORD(static_cast<DWORD>(m.wParam)));
        return ids;
    }
};

TEST_F(Bars, ButtonsLayOutInARowAndTheBarFitsItsParent) {
    HWND bar = MakeBar(0);
    Add(bar, {Btn(1), Btn(2), Btn(0, BTNS_SEP), Btn(3, BTNS_BUTTON, -1, "Пуск")});
    SendMessage(bar, TB_AUTOSIZE, 0, 0);
    EXPECT_EQ(SendMessage(bar, TB_BUTTONCOUNT, 0, 0), 4);
    RECT a = Item(bar, 0), b = Item(bar, 1), sep = Item(bar, 2), c = Item(bar, 3);
    EXPECT_EQ(a.right, b.left);
    // The separator has no width of its own (iBitmap is -1), so it gets the default of 8 pixels.
    EXPECT_EQ(sep.right - sep.left, 8);
    EXPECT_EQ(b.right, sep.left);
    EXPECT_EQ(c.left, sep.right);
    EXPECT_EQ(a.bottom - a.top, c.bottom - c.top);
    RECT hc, wr;
    GetClientRect(host, &hc);
    GetWindowRect(bar, &wr);
    // The window rectangle is in screen coordinates and the client one starts at 0, so the width
    // is a difference on one side and simply the right edge on the other.
    EXPECT_EQ(wr.right - wr.left, hc.right);
    EXPECT_EQ(wr.bottom - wr.top, a.bottom);
    char text[32] = {};
    // The length is in bytes, not letters: the four Cyrillic letters take eight bytes in UTF-8.
    EXPECT_EQ(SendMessage(bar, TB_GETBUTTONTEXTA, 3, reinterpret_cast<LPARAM>(text)),
              static_cast<LRESULT>(std::strlen("Пуск")));
    EXPECT_STREQ(text, "Пуск");
    // Separators count as items: command 3 is the third real button but has index 3.
    EXPECT_EQ(SendMessage(bar, TB_COMMANDTOINDEX, 3, 0), 3);
    TBBUTTON got;
    ASSERT_TRUE(SendMessage(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.idCommand, 2);
    EXPECT_EQ(got.dwData, 20u);
    EXPECT_FALSE(SendMessage(bar, TB_GETBUTTON, 9, reinterpret_cast<LPARAM>(&got)));
    // Hiding a button closes its gap; deleting tells the parent first.
    SendMessage(bar, TB_HIDEBUTTON, 1, TRUE);
    // TB_HIDEBUTTON takes a command id, so the button at index 0 is hidden. Button 2 moves to the
    // left edge, and the separator at index 2 starts where the first button used to end.
    EXPECT_EQ(Item(bar, 2).left, a.right);
    EXPECT_TRUE(SendMessage(bar, TB_DELETEBUTTON, 0, 0));
    EXPECT_EQ(CountCode(bar, TBN_DELETINGBUTTON), 1);
    // TB_DELETEBUTTON takes an index. With item 0 gone, the rest move down by one and command 3
    // goes from index 3 to 2.
    EXPECT_EQ(SendMessage(bar, TB_COMMANDTOINDEX, 3, 0), 2);
}

TEST_F(Bars, ClickReportsTheCommandAndChecksFollowTheirGroup) {
    HWND bar = MakeBar(0);
    // The last button is made with state 0, without TBSTATE_ENABLED, so it is disabled.
    Add(bar, {Btn(11), Btn(12, BTNS_CHECK), Btn(13, BTNS_CHECKGROUP), Btn(14, BTNS_CHECKGROUP),
              Btn(15, BTNS_BUTTON, -1, nullptr, 0)});
    t::MessageSpy spy;
    spy.Watch(host);
    // Pressed while the button is down, released on the button: a command.
    t::MouseDown(Centre(bar, 0));
    EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONPRESSED, 11, 0));
    t::MouseUp(Centre(bar, 0));
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONPRESSED, 11, 0));
    // Released off the button: none.
    t::MouseDown(Centre(bar, 0));
    // x = 300 lies beyond the five buttons. Leaving the button lifts it even though the mouse
    // button is still held.
    t::MoveMouse(t::ClientPoint(bar, 300, 5));
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONPRESSED, 11, 0));
    t::MouseUp(t::ClientPoint(bar, 300, 5));
    t::Click(Centre(bar, 1));
    EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, 12, 0));
    t::Click(Centre(bar, 1));
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONCHECKED, 12, 0));
    t::Click(Centre(bar, 2));
    t::Click(Centre(bar, 3));
    // Buttons 13 and 14 stand side by side as one check group, so checking 14 clears 13.
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONCHECKED, 13, 0));
    EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, 14, 0));
    t::Click(Centre(bar, 4));  // disabled
    // 11 comes from the first click only, as the release off the button sends nothing. 12 appears
    // twice because unchecking is a command too, and the disabled 15 is missing.
    std::vector<int> expected{11, 12, 12, 13, 14};
    EXPECT_EQ(Commands(spy), expected);
    EXPECT_EQ(CountCode(bar, NM_CLICK), 5);
    // An unknown id answers -1, which tells it apart from 0 for a button that is not checked.
    EXPECT_EQ(SendMessage(bar, TB_ISBUTTONCHECKED, 99, 0), -1);
}

TEST_F(Bars, DropDownsAskTheParent) {
    HWND bar = MakeBar(0);
    // With this extended style a BTNS_DROPDOWN button gets an arrow part of its own, which is what
    // lets the two clicks below have different results.
    SendMessage(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    Add(bar, {Btn(21, BTNS_DROPDOWN), Btn(22, BTNS_WHOLEDROPDOWN)});
    int dropped = 0;
    bool pressedDuring = false;
    notifyAnswer = [&](NMHDR* h) -> LRESULT {
        if (h->code == TBN_DROPDOWN) {
            dropped = reinterpret_cast<NMTOOLBAR*>(h)->iItem;
            // Asked from inside the notice, as the button is pressed only while the parent handles
            // the drop-down; after the click it is up again.
            pressedDuring = SendMessage(bar, TB_ISBUTTONPRESSED, static_cast<WPARAM>(dropped), 0) != 0;
        }
        return 0;
    };
    t::MessageSpy spy;
    spy.Watch(host);
    RECT r = Item(bar, 0);
    // The arrow part drops down; the face is an ordinary button.
    t::Click(t::ClientPoint(bar, r.right - 3, (r.top + r.bottom) / 2));
    EXPECT_EQ(dropped, 21);
    EXPECT_TRUE(pressedDuring);
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONPRESSED, 21, 0));
    EXPECT_TRUE(Commands(spy).empty());
    t::Click(t::ClientPoint(bar, r.left + 4, (r.top + r.bottom) / 2));
    EXPECT_EQ(Commands(spy), std::vector<int>{21});
    // Cleared so that the 22 below can only come from the next click.
    dropped = 0;
    t::Click(Centre(bar, 1));
    EXPECT_EQ(dropped, 22);
    // Still just the 21 from the face click: a whole drop-down button sends no command, even when
    // clicked in its centre.
    EXPECT_EQ(Commands(spy), std::vector<int>{21});
}

TEST_F(Bars, FlatBarsTrackTheHotButton) {
    HWND bar = MakeBar(TBSTYLE_FLAT);
    Add(bar, {Btn(31), Btn(32), Btn(33, BTNS_BUTTON, -1, nullptr, 0)});
    std::vector<std::pair<int, int>> changes;
    notifyAnswer = [&](NMHDR* h) -> LRESULT {
        if (h->code == TBN_HOTITEMCHANGE) {
            auto* nm = reinterpret_cast<NMTBHOTITEM*>(h);
            changes.emplace_back(nm->idOld, nm->idNew);
        }
        return 0;
    };
    t::MoveMouse(Centre(bar, 0));
    // TB_GETHOTITEM answers with an index, so the first button is 0 and none is -1. The notices
    // carry command ids instead.
    EXPECT_EQ(SendMessage(bar, TB_GETHOTITEM, 0, 0), 0);
    t::MoveMouse(Centre(bar, 1));
    t::MoveMouse(Centre(bar, 2));  // disabled buttons are never hot
    EXPECT_EQ(SendMessage(bar, TB_GETHOTITEM, 0, 0), -1);
    // Here 0 stands for no button: onto 31, from 31 to 32, then off 32 when the pointer reaches
    // the disabled 33.
    std::vector<std::pair<int, int>> expected{{0, 31}, {31, 32}, {32, 0}};
    EXPECT_EQ(changes, expected);
}

TEST_F(Bars, CustomDrawSeesEveryButtonWithItsState) {
    HWND bar = MakeBar(TBSTYLE_FLAT);
    Add(bar, {Btn(41), Btn(0, BTNS_SEP), Btn(42, BTNS_CHECK, -1, nullptr, TBSTATE_ENABLED | TBSTATE_CHECKED),
              Btn(43, 0, -1, nullptr, 0)});
    std::vector<std::pair<DWORD_PTR, UINT>> items;
    std::vector<DWORD> stages;
    customDraw = [&](LPARAM lp) -> LRESULT {
        auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(lp);
        stages.push_back(cd->nmcd.dwDrawStage);
        // Both flags are needed: without the first there are no notices for single buttons, and
        // without the second no CDDS_POSTPAINT at the end.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            items.emplace_back(cd->nmcd.dwItemSpec, cd->nmcd.uItemState);
        return CDRF_DODEFAULT;
    };
    InvalidateRect(bar, nullptr, TRUE);
    // Paints at once, so the lists are filled before they are compared.
    UpdateWindow(bar);
    // The separator between 41 and 42 gets no item notice, and the disabled button is still drawn
    // and reported.
    std::vector<std::pair<DWORD_PTR, UINT>> expected{{41, 0}, {42, CDIS_CHECKED}, {43, CDIS_DISABLED}};
    EXPECT_EQ(items, expected);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), CDDS_PREPAINT);
    EXPECT_EQ(stages.back(), CDDS_POSTPAINT);
}

TEST_F(Bars, WrapableBarsWrapAtTheirWidth) {
    // CCS_NORESIZE keeps the width at 60; otherwise the TB_AUTOSIZE in Add would stretch the bar
    // to the parent and nothing would wrap.
    HWND bar = Make(TOOLBARCLASSNAME, "", TBSTYLE_WRAPABLE | CCS_NORESIZE | CCS_NODIVIDER, 0, 0, 60, 100, 51);
    Add(bar, {Btn(1), Btn(2), Btn(3), Btn(4)});
    RECT a = Item(bar, 0), c = Item(bar, 2);
    // The third button opens the second row, so two fit across and four buttons make two rows.
    EXPECT_EQ(c.top, a.bottom);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(SendMessage(bar, TB_GETROWS, 0, 0), 2);
}

TEST_F(Bars, RaisedPressedAndImagePixels) {
    HWND bar = MakeBar(0);
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 16, 16};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, red);
    DeleteObject(red);
    // The bitmap must be out of the device context before ImageList_Add can use it.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(ImageList_Add(il, bmp, nullptr), 0);
    // The image list keeps its own copy of the pixels, so the bitmap can go.
    DeleteObject(bmp);
    SendMessage(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
    Add(bar, {Btn(61, BTNS_BUTTON, 0), Btn(62, BTNS_BUTTON, 0, nullptr, TBSTATE_ENABLED | TBSTATE_PRESSED)});
    UpdateWindow(host);
    t::Pump();
    RECT a = Item(bar, 0), b = Item(bar, 1);
    COLORREF light = GetSysColor(COLOR_3DHILIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    EXPECT_EQ(t::ClientPixel(bar, a.left + 1, a.top + 5), light);  // raised: light inner edge
    EXPECT_EQ(t::ClientPixel(bar, a.right - 1, a.top + 5), dark);  // and the darkest at the right
    EXPECT_EQ(t::ClientPixel(bar, b.left, b.top + 5), GetSysColor(COLOR_3DSHADOW));  // pressed: sunken
    EXPECT_EQ(t::ClientPixel(bar, b.right - 1, b.top + 5), light);
    // The image sits centred across the button, three pixels from its top (four when pressed).
    int w = a.right - a.left;
    // Half of the width left over goes on each side of the 16-pixel image: a button 24 wide would
    // have it start 4 pixels in.
    int ix = a.left + (w - 16) / 2, iy = a.top + 3;
    EXPECT_EQ(t::ClientPixel(bar, ix, iy), RGB(255, 0, 0));
    EXPECT_EQ(t::ClientPixel(bar, ix + 15, iy + 15), RGB(255, 0, 0));
    EXPECT_NE(t::ClientPixel(bar, ix - 1, iy), RGB(255, 0, 0));
    // The pressed image moves one pixel right and one down, so its old corner, checked next, is no
    // longer red.
    EXPECT_EQ(t::ClientPixel(bar, b.left + (w - 16) / 2 + 1, iy + 1), RGB(255, 0, 0));
    EXPECT_NE(t::ClientPixel(bar, b.left + (w - 16) / 2, iy), RGB(255, 0, 0));
    // The bar goes first because it draws from the list; destroying the bar does not free the
    // list, so the test does.
    DestroyWindow(bar);
    ImageList_Destroy(il);
}

}  // namespace
