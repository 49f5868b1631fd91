// Framework tool bars skinned through their custom-draw events, checked by the diagnostic skin's
// pixels: buttons from the tool-button section in their states, the drop-down button's arrow part,
// hot tracking by injected mouse moves, and the bar's own drawing given back on detaching.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "skin/core/common_data.h"
#include "skin/windows/bar_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kToolButton = 19;

class ToolBarVCLHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(40, 40, 400, 200);
        bar = new fw::TToolBar(form.get());
        bar->SetParent(form.get());
        bar->SetShowCaptions(true);
        bar->SetButtonWidth(70);
        menu = new fw::TPopupMenu(form.get());
        for (const char* name : {"Open", "Save", "More"}) {
            auto* b = new fw::TToolButton(form.get());
            b->SetParent(bar);
            b->SetText(name);
        }
        Button(2)->SetStyle(fw::tbsDropDown);
        Button(2)->SetDropdownMenu(menu);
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
    fw::TToolButton* Button(int i) const { return bar->Buttons(i); }
    void Attach() {
        handler = TmvMainWnd::Create<TmvToolBarVCLWnd>(bar->Handle(), data.get(), manager.get(), "", true);
        Redraw();
    }
    void Redraw() {
        win::RedrawWindow(bar->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
        Pump();
    }
    // The left border of button i, half-way down (window coordinates from the bar's client ones).
    DiagPixel Edge(int i) {
        fw::TToolButton* b = Button(i);
        return At(bar->Handle(), ClientX(b->Left() + 1), ClientY(b->Top() + b->Height() / 2));
    }
    int ClientX(int x) const { return x + Offset().x; }
    int ClientY(int y) const { return y + Offset().y; }
    win::POINT Offset() const {
        win::POINT p{0, 0};
        win::ClientToScreen(bar->Handle(), &p);
        win::RECT w{};
        win::GetWindowRect(bar->Handle(), &w);
        return {p.x - w.left, p.y - w.top};
    }

    std::unique_ptr<fw::TForm> form;
    fw::TToolBar* bar = nullptr;
    fw::TPopupMenu* menu = nullptr;
    std::unique_ptr<TsCommonData> data;
    TmvToolBarVCLWnd* handler = nullptr;
};

// Each button comes from the tool-button section; a down button shows the pressed state; the
// drop-down button has an arrow part of its own at its right end, pressed while its menu is open.
TEST_F(ToolBarVCLHandlerTest, ButtonsAndDropDownPartComeFromTheSkin) {
    Button(1)->SetStyle(fw::tbsCheck);
    Button(1)->SetDown(true);
    Attach();
    EXPECT_EQ(handler->HostToolBar, bar);
    EXPECT_EQ(data->SkinSection(), "TOOLBAR");
    EXPECT_EQ(Edge(0).section, kToolButton);
    EXPECT_EQ(Edge(0).state, 0);
    EXPECT_EQ(Edge(1).section, kToolButton);
    EXPECT_EQ(Edge(1).state, 2);
    // The arrow part of the drop-down button whose menu is open is pressed; the rest of it is not.
    handler->DroppedButton = Button(2);
    Redraw();
    fw::TToolButton* b = Button(2);
    const int arrow = win::GetSystemMetrics(win::SM_CXVSCROLL) - 2;
    const int midY = ClientY(b->Top() + b->Height() / 2);
    const DiagPixel part = At(bar->Handle(), ClientX(b->Left() + b->Width() - arrow + 1), midY);
    EXPECT_EQ(part.section, kToolButton);
    EXPECT_EQ(part.state, 2);
    const DiagPixel body = At(bar->Handle(), ClientX(b->Left() + 1), midY);
    EXPECT_EQ(body.section, kToolButton);
    EXPECT_EQ(body.state, 0);
}

// The button under an injected mouse turns hot and cools when the mouse moves on.
TEST_F(ToolBarVCLHandlerTest, HotButtonFollowsTheMouse) {
    Attach();
    auto screen = [&](int i) {
        win::POINT p{Button(i)->Left() + 10, Button(i)->Top() + 4};
        win::ClientToScreen(bar->Handle(), &p);
        return p;
    };
    auto states = [&] {
        std::vector<int> s;
        for (int i = 0; i < 3; ++i) s.push_back(Edge(i).state);
        return s;
    };
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0}));
    MoveMouse(screen(0));
    EXPECT_EQ(handler->HotIndex, 0);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
    MoveMouse(screen(2));
    EXPECT_EQ(handler->HotIndex, 2);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1}));
}

// Letting go clears the custom-draw events and gives back the procedure and property.
TEST_F(ToolBarVCLHandlerTest, DetachesCleanly) {
    const win::WNDPROC proc = win::GetWindowProc(bar->Handle());
    Attach();
    EXPECT_TRUE(static_cast<bool>(bar->OnAdvancedCustomDrawButton));
    TmvMainWnd::DestroyHandler(handler);
    handler = nullptr;
    Redraw();
    EXPECT_FALSE(static_cast<bool>(bar->OnAdvancedCustomDraw));
    EXPECT_FALSE(static_cast<bool>(bar->OnAdvancedCustomDrawButton));
    EXPECT_EQ(win::GetWindowProc(bar->Handle()), proc);
    EXPECT_EQ(win::GetProp(bar->Handle(), kHandlerProp), nullptr);
    EXPECT_NE(Edge(0).section, kToolButton);
}

}  // namespace
}  // namespace qorvel::test
