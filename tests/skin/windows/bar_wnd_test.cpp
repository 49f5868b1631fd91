// Status bars skinned by handle, checked by the diagnostic skin's pixels: the panel frames from the
// section's panel mask, the texts, owner-drawn panels left to the bar's own event, and detaching.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/vcl/bars.h"
#include "framework/vcl/forms.h"
#include "platform/controls/statusbar.h"
#include "skin/core/common_data.h"
#include "skin/windows/bar_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kStatusBar = 33;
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

}  // namespace
}  // namespace qorvel::test
