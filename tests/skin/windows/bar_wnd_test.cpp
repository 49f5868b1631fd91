// Status bars skinned by handle, checked by the diagnostic skin's pixels: the panel frames from the
// section's panel mask, the texts, owner-drawn panels left to the bar's own event, and detaching.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/toolbar.h"
#include "skin/core/common_data.h"
#include "skin/windows/bar_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kStatusBar = 33, kDivider = 14;
constexpr win::COLORREF kOwnColour = 0x00123456;

class StatusBarHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(40, 40, 400, 200);
        bar = new fw::TStatusBar(form.get());
        bar->SetParent(form.get());
        for (int w : {120, 120, 100}) bar->Panels()->Add()->SetWidth(w);
        bar->Panels()->Items(0)->SetText("Ready");
        bar->Panels()->Items(2)->SetStyle(fw::psOwnerDraw);
        bar->OnDrawPanel = fw::TDrawPanelEvent(this, &StatusBarHandlerTest::DrawPanel);
        form->Show();
        Pump();
        data = std::make_unique<TsCommonData>(bar, true);
    }
    void TearDown() override {
        TmvMainWnd::DestroyHandler(handler);
        data.reset();
        form.reset();
        WindowSkinTest::TearDown();
    }
    void DrawPanel(fw::TStatusBar* sb, fw::TStatusPanel*, const win::RECT& r) {
        ++ownDraws;
        sb->Canvas()->Brush()->SetColor(static_cast<fw::TColor>(kOwnColour));
        sb->Canvas()->FillRect(r);
    }
    void Attach() {
        handler = TmvMainWnd::Create<TmvStatusBarWnd>(bar->Handle(), data.get(), manager.get(), "", true);
        win::RedrawWindow(bar->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
        Pump();
    }
    // Pixels of the first panel's inside (its text area) unlike the middle of the empty second panel.
    int TextPixels() {
        const win::RECT p0 = Part(0), p1 = Part(1);
        const DiagPixel empty = At(bar->Handle(), (p1.left + p1.right) / 2, (p1.top + p1.bottom) / 2);
        EXPECT_EQ(empty.section, kStatusBar);
        int n = 0;
        for (int y = p0.top + 1 + diag::WT; y < p0.bottom - 1 - diag::WB; ++y)
            for (int x = p0.left + 1 + diag::WL; x < p0.right - 1 - diag::WR; ++x)
                n += At(bar->Handle(), x, y) != empty;
        return n;
    }
    win::RECT Part(int i) {
        win::RECT r{};
        win::SendMessage(bar->Handle(), win::SB_GETRECT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(&r));
        return r;
    }

    std::unique_ptr<fw::TForm> form;
    fw::TStatusBar* bar = nullptr;
    std::unique_ptr<TsCommonData> data;
    TmvStatusBarWnd* handler = nullptr;
    int ownDraws = 0;
};

// Every panel gets the section's panel frame; text panels are written in the section's font
// colour; the owner-drawn panel shows only what the bar's event painted inside its frame.
TEST_F(StatusBarHandlerTest, PanelsAreFramedFromTheSkinAndOwnerDrawnOnesLeftToTheEvent) {
    Attach();
    EXPECT_EQ(data->SkinSection(), "STATUSBAR");
    EXPECT_EQ(handler->HostStatusBar, bar);
    const int midY = (Part(0).top + Part(0).bottom) / 2;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DiagPixel edge = At(bar->Handle(), Part(i).left + 1, midY);
        EXPECT_EQ(edge.section, kStatusBar);
        EXPECT_EQ(edge.piece, diag::L);
    }
    // The text of the first panel: pixels that differ from the empty inside of the second one.
    EXPECT_GT(TextPixels(), 5);
    EXPECT_GT(ownDraws, 0);
    EXPECT_EQ(WindowPixel(bar->Handle(), (Part(2).left + Part(2).right) / 2, midY), kOwnColour);
}

// A bar without a host control shows the skinned panels but writes no texts.
TEST_F(StatusBarHandlerTest, ForeignBarShowsPanelsWithoutTexts) {
    data->HostControl = nullptr;
    data->HostObject = nullptr;
    Attach();
    EXPECT_EQ(handler->HostStatusBar, nullptr);
    EXPECT_EQ(handler->PartText(0), "");
    EXPECT_EQ(TextPixels(), 0);
}

// Letting go gives the bar back its procedure and property; it paints itself again.
TEST_F(StatusBarHandlerTest, DetachesCleanly) {
    const win::WNDPROC proc = win::GetWindowProc(bar->Handle());
    Attach();
    TmvMainWnd::DestroyHandler(handler);
    handler = nullptr;
    win::RedrawWindow(bar->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(win::GetWindowProc(bar->Handle()), proc);
    EXPECT_EQ(win::GetProp(bar->Handle(), kHandlerProp), nullptr);
    EXPECT_NE(At(bar->Handle(), Part(0).left + 1, (Part(0).top + Part(0).bottom) / 2).section, kStatusBar);
}

// ---- Tool bars --------------------------------------------------------------------------------------------

class ToolBarHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        win::RegisterStandardControls();
        parent = win::CreateWindowEx(0, kClass, "parent", win::WS_POPUP | win::WS_VISIBLE, 50, 50, 400, 200,
                                     nullptr, nullptr, nullptr, nullptr);
        windows.push_back(parent);
        bar =
            win::CreateWindowEx(0, win::TOOLBARCLASSNAME, "",
                                win::WS_CHILD | win::WS_VISIBLE | win::CCS_NORESIZE | win::CCS_NOPARENTALIGN,
                                0, 0, 400, 40, parent, nullptr, nullptr, nullptr);
        windows.insert(windows.begin(), bar);
        win::SendMessage(bar, win::TB_BUTTONSTRUCTSIZE, sizeof(win::TBBUTTON), 0);
        static char open[] = "Open", save[] = "Save", gone[] = "Gone";
        win::TBBUTTON b[4]{};
        b[0] = {-1, 1, win::TBSTATE_ENABLED, 0, {}, 0, reinterpret_cast<win::INT_PTR>(open)};
        b[1] = {-1,
                2,
                static_cast<win::BYTE>(win::TBSTATE_ENABLED | win::TBSTATE_PRESSED),
                0,
                {},
                0,
                reinterpret_cast<win::INT_PTR>(save)};
        b[2] = {0, 0, 0, win::BTNS_SEP, {}, 0, -1};
        b[3] = {-1, 3, 0, 0, {}, 0, reinterpret_cast<win::INT_PTR>(gone)};
        win::SendMessage(bar, win::TB_ADDBUTTONS, 4, reinterpret_cast<win::LPARAM>(b));
        Pump();
    }
    void TearDown() override {
        TmvMainWnd::DestroyHandler(handler);
        WindowSkinTest::TearDown();
    }
    void Attach() {
        handler = TmvMainWnd::Create<TmvToolBarWnd>(bar, nullptr, manager.get(), "BAR", true);
        Redraw();
    }
    void Redraw() {
        win::RedrawWindow(bar, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
        Pump();
    }
    win::RECT Item(int i) const {
        win::RECT r{};
        win::SendMessage(bar, win::TB_GETITEMRECT, static_cast<win::WPARAM>(i),
                         reinterpret_cast<win::LPARAM>(&r));
        return r;
    }
    // The left edge of button i, half-way down.
    DiagPixel Edge(int i) { return At(bar, Item(i).left + 1, (Item(i).top + Item(i).bottom) / 2); }

    win::HWND parent = nullptr, bar = nullptr;
    TmvToolBarWnd* handler = nullptr;
};

// Buttons are painted from TOOLBUTTON in their states, a separator from DIVIDER; the button under the
// mouse turns hot and cools when the mouse leaves it.
TEST_F(ToolBarHandlerTest, ButtonsShowTheirStatesAndFollowTheMouse) {
    Attach();
    EXPECT_EQ(Edge(0).section, kToolButton);
    EXPECT_EQ(Edge(0).state, 0);
    EXPECT_EQ(Edge(1).section, kToolButton);
    EXPECT_EQ(Edge(1).state, 2);
    // The disabled button is dimmed against the bar: neither a plain button nor the bar itself.
    const DiagPixel dimmed = Edge(3);
    EXPECT_NE(dimmed, Edge(0));
    EXPECT_NE(dimmed, At(bar, Item(3).right + 3, 1));
    const win::RECT sep = Item(2);
    EXPECT_EQ(At(bar, (sep.left + sep.right) / 2, (sep.top + sep.bottom) / 2).section, kDivider);
    win::POINT over{(Item(0).left + Item(0).right) / 2, (Item(0).top + Item(0).bottom) / 2};
    win::ClientToScreen(bar, &over);
    MoveMouse(over);
    Redraw();
    EXPECT_EQ(Edge(0).state, 1);
    win::POINT away{10, 150};
    win::ClientToScreen(parent, &away);
    MoveMouse(away);
    Redraw();
    EXPECT_EQ(Edge(0).state, 0);
}

// Letting go gives the tool bar its procedure back.
TEST_F(ToolBarHandlerTest, DetachesCleanly) {
    const win::WNDPROC proc = win::GetWindowProc(bar);
    Attach();
    EXPECT_NE(win::GetWindowProc(bar), proc);
    TmvMainWnd::DestroyHandler(handler);
    handler = nullptr;
    Redraw();
    EXPECT_EQ(win::GetWindowProc(bar), proc);
    EXPECT_EQ(win::GetProp(bar, kHandlerProp), nullptr);
    EXPECT_NE(Edge(0).section, kToolButton);
}

}  // namespace
}  // namespace qorvel::test
