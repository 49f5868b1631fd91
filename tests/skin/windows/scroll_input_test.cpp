// Mouse input on skinned scroll bars, checked by the scroll requests the window receives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/stdctrls.h"
#include "skin/core/common_data.h"

#include "skin/core/messages.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/sb_utils.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;
using Req = std::pair<int, int>;
using Reqs = std::vector<Req>;

class ScrollInputTest : public WindowSkinTest {
protected:
    // Screen points of the vertical bar of the test window.
    static constexpr int kX = kLeft + kWidth - kBar / 2;
    static constexpr int kBarTop = kTop, kBarBottom = kTop + kHeight - kBar;
    static constexpr int kThumbLen = 20;  // page 20 of 100 on a track of 102 pixels
    static constexpr int kWay = kBarBottom - kBarTop - 2 * kArrow - kThumbLen;  // 82
};

TEST_F(ScrollInputTest, ArrowPressRepeatsOnTheTestClock) {
    TestClock clock;
    win::HWND h = TopLevel();
    Hook(h);
    spy->Clear();
    MouseDown(win::POINT{kX, kBarBottom - 5});
    EXPECT_EQ(Requests(h), (Reqs{{win::SB_LINEDOWN, 0}}));
    EXPECT_EQ(win::GetCapture(), h);
    // The pressed arrow shows its pressed state.
    const int arrowX = kWidth - kBar + 1, arrowY = kHeight - kBar - kArrow + 1;
    EXPECT_EQ(At(h, arrowX, arrowY), Diag(kBtnBottom, 2, diag::TL, diag::BordersMask));
    clock.Advance(299);
    EXPECT_EQ(Requests(h).size(), 1u);
    clock.Advance(1 + 55);
    EXPECT_EQ(Requests(h).size(), 2u);
    clock.Advance(55);
    EXPECT_EQ(Requests(h).size(), 3u);
    // Off the arrow the repeat pauses; back on it, it goes on.
    MoveMouse(win::POINT{kX, kBarTop + 60});
    clock.Advance(110);
    EXPECT_EQ(Requests(h).size(), 3u);
    MoveMouse(win::POINT{kX, kBarBottom - 5});
    clock.Advance(55);
    EXPECT_EQ(Requests(h).size(), 4u);
    MouseUp(win::POINT{kX, kBarBottom - 5});
    EXPECT_EQ(Requests(h), (Reqs{{1, 0}, {1, 0}, {1, 0}, {1, 0}, {win::SB_ENDSCROLL, 0}}));
    EXPECT_NE(win::GetCapture(), h);
    EXPECT_EQ(At(h, arrowX, arrowY).state, 1);  // released, the pointer still over it
    clock.Advance(500);
    EXPECT_EQ(Requests(h).size(), 5u);
}

TEST_F(ScrollInputTest, RequestsAreFramedBySkinCommands) {
    win::HWND h = TopLevel();
    Hook(h);
    spy->Clear();
    Click(win::POINT{kX, kBarTop + 5});
    std::vector<std::string> seen;
    for (const auto& m : spy->Log()) {
        if (m.hwnd != h) continue;
        if (m.message == SM_MORVANTCMD) {
            const int cmd = SkinCommandOf(m.wParam);
            if (cmd == SKC_BEFORESCROLL || cmd == SKC_AFTERSCROLL) seen.push_back(SkinCommandName(cmd));
        } else if (m.message == win::WM_VSCROLL) {
            seen.push_back("WM_VSCROLL " + std::to_string(win::LOWORD(static_cast<win::DWORD>(m.wParam))));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"SKC_BEFORESCROLL", "WM_VSCROLL 0", "SKC_AFTERSCROLL",
                                              "SKC_BEFORESCROLL", "WM_VSCROLL 8", "SKC_AFTERSCROLL"}));
}

TEST_F(ScrollInputTest, TrackClicksPage) {
    win::HWND h = TopLevel();
    SetRange(h, win::SB_VERT, 99, 20, 40);
    Hook(h);
    const int thumbTop = kBarTop + kArrow + 41;  // 40 * 82 / 80
    spy->Clear();
    Click(win::POINT{kX, thumbTop - 5});
    Click(win::POINT{kX, thumbTop + kThumbLen + 5});
    EXPECT_EQ(
        Requests(h),
        (Reqs{{win::SB_PAGEUP, 0}, {win::SB_ENDSCROLL, 0}, {win::SB_PAGEDOWN, 0}, {win::SB_ENDSCROLL, 0}}));
    // The horizontal bar sends WM_HSCROLL.
    spy->Clear();
    Click(win::POINT{kLeft + 5, kTop + kHeight - 5});
    EXPECT_EQ(Requests(h, win::WM_HSCROLL), (Reqs{{win::SB_LINEUP, 0}, {win::SB_ENDSCROLL, 0}}));
    EXPECT_TRUE(Requests(h).empty());
}

TEST_F(ScrollInputTest, ThumbDragSendsPositions) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    const int grab = kBarTop + kArrow + 10;
    struct Case {
        const char* name;
        int moveBy;    // pixels the pointer moves (0: never moves)
        int expected;  // the position sent
    };
    const Case cases[] = {
        {"no move", 0, 0},
        {"41 pixels", 41, static_cast<int>(std::lround(41.0 * (99 - 20 + 2) / kWay))},
        // The vertical scale runs one further than the horizontal one: the bottom end sends
        // max - page + 2 (the window clamps it).
        {"to the end", 500, 99 - 20 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRange(h, win::SB_VERT, 99, 20, 0);
        UpdateScrolls(s, true);
        spy->Clear();
        MouseDown(win::POINT{kX, grab});
        EXPECT_TRUE(Requests(h).empty());
        // The thumb shows pressed while dragged.
        EXPECT_EQ(At(h, kWidth - 8, kArrow + 1).state, 2);
        if (c.moveBy != 0) MoveMouse(win::POINT{kX, grab + c.moveBy});
        MouseUp(win::POINT{kX, grab + c.moveBy});
        Reqs expected;
        if (c.moveBy != 0) expected.push_back({win::SB_THUMBTRACK, c.expected});
        expected.push_back({win::SB_THUMBPOSITION, c.expected});
        expected.push_back({win::SB_ENDSCROLL, c.expected});
        EXPECT_EQ(Requests(h), expected);
    }
}

TEST_F(ScrollInputTest, HorizontalThumbEndsAtMaxMinusPagePlusOne) {
    win::HWND h = TopLevel();
    Hook(h);
    const int y = kTop + kHeight - 8;
    const int grab = kLeft + kArrow + 10;
    spy->Clear();
    MouseDown(win::POINT{grab, y});
    MoveMouse(win::POINT{grab + 500, y});
    MouseUp(win::POINT{grab + 500, y});
    const Reqs r = Requests(h, win::WM_HSCROLL);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), (Req{win::SB_ENDSCROLL, 99 - 20 + 1}));
}

TEST_F(ScrollInputTest, HoverHighlightsThePartUnderThePointer) {
    TestClock clock;
    win::HWND h = TopLevel();
    Hook(h);
    EXPECT_EQ(At(h, kWidth - kBar + 1, 1).state, 0);
    MoveMouse(win::POINT{kX, kBarTop + 5});
    clock.Advance(20);
    EXPECT_EQ(At(h, kWidth - kBar + 1, 1), Diag(kBtnTop, 1, diag::TL, diag::BordersMask));
    EXPECT_EQ(At(h, kWidth - kBar + 1, kHeight - kBar - 15).state, 0);  // the other arrow stays normal
    MoveMouse(win::POINT{20, 20});
    clock.Advance(20);
    EXPECT_EQ(At(h, kWidth - kBar + 1, 1).state, 0);
    EXPECT_EQ(FormsState().ScrollState.HoverBar, -1);
}

TEST_F(ScrollInputTest, RefusedPressLeavesNoPressBehind) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    // Both arrows disabled: the bar is inactive and a press on its thumb is refused.
    win::EnableScrollBar(h, win::SB_VERT, win::ESB_DISABLE_BOTH);
    s->VertBar->ScrollFlags |= 3;
    spy->Clear();
    const int y = kBarTop + kArrow + 5;
    win::SendMessage(h, win::WM_NCLBUTTONDOWN, win::HTVSCROLL, win::MAKELPARAM(kX, y));
    EXPECT_EQ(FormsState().ScrollState.ClickedPart, -1);
    EXPECT_NE(win::GetCapture(), h);
    EXPECT_EQ(spy->Count(h, win::WM_NCLBUTTONDOWN), 1);  // passed on
    win::SendMessage(h, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 10));
    win::SendMessage(h, win::WM_LBUTTONUP, 0, win::MAKELPARAM(10, 10));
    EXPECT_EQ(spy->Count(h, win::WM_MOUSEMOVE), 1);
    EXPECT_EQ(spy->Count(h, win::WM_LBUTTONUP), 1);
    EXPECT_TRUE(Requests(h).empty());
}

TEST_F(ScrollInputTest, OwnTimersReachTheWindowOnce) {
    TestClock clock;
    win::HWND h = TopLevel();
    Hook(h);
    win::SetTimer(h, 7, 30, nullptr);
    MouseDown(win::POINT{kX, kBarBottom - 5});  // a press with its repeat timers running
    spy->Clear();
    clock.Advance(400);
    MouseUp(win::POINT{kX, kBarBottom - 5});
    win::KillTimer(h, 7);
    int own = 0, engine = 0;
    for (const auto& m : spy->Log())
        if (m.hwnd == h && m.message == win::WM_TIMER) (m.wParam == 7 ? own : engine)++;
    EXPECT_EQ(own, 13);  // 400 / 30
    EXPECT_EQ(engine, 0);
}

TEST_F(ScrollInputTest, SetScrollInfoClampsAndShowsOrHidesTheBar) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    win::SCROLLINFO si{};
    si.fMask = win::SIF_POS;
    si.nPos = 500;
    EXPECT_EQ(Mv_SetScrollInfo(h, win::SB_VERT, si, true), 99 - 20 + 1);
    si.fMask = win::SIF_RANGE | win::SIF_PAGE;
    si.nMin = 0;
    si.nMax = 10;
    si.nPage = 50;  // more than the range: the bar goes
    Mv_SetScrollInfo(h, win::SB_VERT, si, true);
    Pump();
    EXPECT_FALSE(s->VertBar->Visible);
    EXPECT_EQ(win::GetWindowLongPtr(h, win::GWL_STYLE) & win::WS_VSCROLL, 0);
    // A window without a handler gets the system's answer.
    win::HWND plain = TopLevel();
    si.fMask = win::SIF_POS;
    si.nPos = 500;
    EXPECT_EQ(Mv_SetScrollInfo(plain, win::SB_VERT, si, false), 80);
}

// The framework's notices of wheel and focus changes make the bars read the window's scroll
// information again.
TEST_F(ScrollInputTest, FrameworkNoticesRefreshTheBars) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    int pos = 0;
    for (win::UINT msg : {win::WM_MOUSEWHEEL, fw::CM_MOUSEWHEEL, fw::CM_FOCUSCHANGED}) {
        SCOPED_TRACE(MessageName(msg));
        pos += 10;
        SetRange(h, win::SB_VERT, 99, 20, pos);
        EXPECT_NE(s->VertBar->ScrollInfo.nPos, pos);
        win::SendMessage(h, msg, 0, 0);
        EXPECT_EQ(s->VertBar->ScrollInfo.nPos, pos);
    }
}

// The framework asking a window to take its place again sizes it back to the extent the handler
// recorded.
TEST_F(ScrollInputTest, UiActivationRestoresTheRecordedExtent) {
    win::HWND h = TopLevel();
    TmvScrollWnd* s = Hook(h);
    s->WndExtent = win::SIZE{120, 90};
    win::SendMessage(h, fw::CM_UIACTIVATE, 0, 0);
    win::RECT wr;
    win::GetWindowRect(h, &wr);
    EXPECT_EQ(wr.right - wr.left, 120);
    EXPECT_EQ(wr.bottom - wr.top, 90);
    EXPECT_EQ(wr.left, kLeft);
    EXPECT_EQ(spy->Count(h, fw::CM_UIACTIVATE), 1);
}

// A hidden combo box is not recreated under its handler; any other window gets the notice.
TEST_F(ScrollInputTest, HiddenComboIsNotRecreated) {
    auto form = std::make_unique<fw::TForm>(fw::Application);
    auto* combo = new fw::TComboBox(form.get());
    combo->SetParent(form.get());
    combo->HandleNeeded();
    const win::HWND before = combo->Handle();
    TsCommonData sd(combo, true);
    sd.SetSkinSection("COMBOBOX");
    TmvScrollWnd* s = TmvMainWnd::Create<TmvScrollWnd>(before, &sd, manager.get(), "", false);
    combo->Perform(fw::CM_RECREATEWND, 0, 0);
    Pump();
    EXPECT_EQ(combo->Handle(), before);
    EXPECT_EQ(Mv_GetScrollWndFromHwnd(before), s);
    TmvMainWnd::DestroyHandler(s);

    win::HWND h = TopLevel();
    Hook(h);
    win::SendMessage(h, fw::CM_RECREATEWND, 0, 0);
    EXPECT_EQ(spy->Count(h, fw::CM_RECREATEWND), 1);
}

}  // namespace
}  // namespace qorvel::test
