// Framework tool bars skinned through their custom-draw events, checked by the diagnostic skin's
// pixels: buttons from the tool-button section in their states, the drop-down button's arrow part,
// hot tracking by injected mouse moves, and the bar's own drawing given back on detaching.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"
#include "skin/core/common_data.h"
#include "skin/windows/bar_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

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

// Images of the bar's list are drawn in the buttons keyed by the list's background colour, centred
// above the caption, one pixel further right and lower on a pressed button.
TEST_F(ToolBarVCLHandlerTest, ImagesSitAboveTheCaption) {
    constexpr win::COLORREF kImage = 0x00204060;
    fw::TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    fw::TBitmap pic;
    pic.SetSize(16, 16);
    pic.Canvas()->Brush()->SetColor(0xFF00FF);
    pic.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    pic.Canvas()->Brush()->SetColor(kImage);
    pic.Canvas()->FillRect(win::RECT{2, 2, 14, 14});
    images.AddMasked(&pic, 0xFF00FF);
    bar->SetButtonHeight(40);
    bar->SetImages(&images);
    Button(0)->SetImageIndex(0);
    Button(1)->SetImageIndex(0);
    Button(1)->SetStyle(fw::tbsCheck);
    Button(1)->SetDown(true);
    Pump();
    Attach();
    // The box of the image's pixels in each button (button coordinates).
    auto box = [&](int i) {
        fw::TToolButton* b = Button(i);
        win::RECT r{1000, 1000, -1, -1};
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x)
                if (WindowPixel(bar->Handle(), ClientX(b->Left() + x), ClientY(b->Top() + y)) == kImage) {
                    r.left = std::min<int>(r.left, x);
                    r.top = std::min<int>(r.top, y);
                    r.right = std::max<int>(r.right, x + 1);
                    r.bottom = std::max<int>(r.bottom, y + 1);
                }
        return r;
    };
    fw::TBitmap measure;
    measure.Canvas()->Font()->Assign(bar->Font());
    const int text = measure.Canvas()->TextHeight("A") + 3;
    fw::TToolButton* b = Button(0);
    const int left = (b->Width() - 16) / 2 + 1 + 2, top = (b->Height() - 16 - text) / 2 + 2;
    const win::RECT normal = box(0);
    EXPECT_EQ(normal.left, left);
    EXPECT_EQ(normal.top, top);
    EXPECT_EQ(normal.right, left + 12);
    EXPECT_EQ(normal.bottom, top + 12);
    const win::RECT pressed = box(1);
    EXPECT_EQ(pressed.left, left + 1);
    EXPECT_EQ(pressed.top, top + 1);
    // The key colour never shows.
    EXPECT_EQ(
        Decode(WindowPixel(bar->Handle(), ClientX(b->Left() + left - 1), ClientY(b->Top() + top))).section,
        kToolButton);
    TmvMainWnd::DestroyHandler(handler);
    handler = nullptr;
    bar->SetImages(nullptr);
}

// A disabled button is mixed with the bar's background: its section number lies strictly between
// the face's and the bar's.
TEST_F(ToolBarVCLHandlerTest, DisabledButtonIsDimmed) {
    Attach();
    const DiagPixel face = Edge(0);
    ASSERT_EQ(face.section, kToolButton);
    Button(0)->SetEnabled(false);
    Pump();
    Redraw();
    const DiagPixel dim = Edge(0);
    EXPECT_GT(dim.section, kToolButton);
    EXPECT_LT(dim.section, 29);  // TOOLBAR
    EXPECT_EQ(Edge(1), face);    // the others are untouched
}

}  // namespace
}  // namespace qorvel::test
