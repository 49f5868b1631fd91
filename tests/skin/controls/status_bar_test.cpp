// The skinned status bar on the diagnostic skin: panel frames from the panel mask, the last panel
// reaching the grip area, the grip image, and an owner-drawn panel painted by its event.
#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/status_bar.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kGlobalInfo = 1;  // GLOBALINFO in the diagnostic skin
constexpr int kStatusBar = 33;  // STATUSBAR
constexpr int kPanelMask = 11;  // key STATUSPANELMASK
constexpr int kGripImage = 21;  // key GRIPIMAGE
constexpr int kBarWidth = 300, kBarHeight = 30;
constexpr win::COLORREF kOwnerColour = 0x00123456;

class StatusBarTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 200);
        form->Show();
        bar = new TsStatusBar(form);
        bar->SetSizeGrip(true);
        bar->Panels()->Add()->SetWidth(100);
        bar->Panels()->Add()->SetWidth(50);
        bar->SetAlign(fw::alNone);
        bar->SetBounds(10, 20, kBarWidth, kBarHeight);
        bar->SetParent(form);
        Process();
        ASSERT_EQ(kBarWidth, bar->Width());
    }
    void TearDown() override {
        delete form;
        Process();
        manager.reset();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }

public:
    void DrawPanel(fw::TStatusBar* Bar, fw::TStatusPanel*, const win::RECT& R) {
        win::HBRUSH brush = win::CreateSolidBrush(kOwnerColour);
        win::FillRect(Bar->Canvas()->Handle(), &R, brush);
        win::DeleteObject(brush);
        ++ownerDraws;
    }

protected:
    DiagPixel At(int x, int y) {
        Process();
        return Decode(ClientPixel(bar->Handle(), x, y));
    }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
    TsStatusBar* bar = nullptr;
    int ownerDraws = 0;
};

TEST_F(StatusBarTest, PanelsAreFramedAndTheLastReachesTheGrip) {
    EXPECT_EQ(0, bar->PanelOffset(0));
    EXPECT_EQ(100, bar->PanelOffset(1));
    const int mid = kBarHeight / 2;
    const int lastRight = kBarWidth - 18;  // the grip keeps 18 pixels
    struct Case {
        int x, y, section, piece, key;
    } cases[] = {
        {1, mid, kStatusBar, diag::L, kPanelMask},              // first panel, left border
        {98, mid, kStatusBar, diag::R, kPanelMask},             // first panel, right border
        {101, mid, kStatusBar, diag::L, kPanelMask},            // second panel starts at 100
        {lastRight - 2, mid, kStatusBar, diag::R, kPanelMask},  // ... and ends at the grip area
        {lastRight + 2, 2, kStatusBar, diag::T, 1},             // the bar's own border there
        {kBarWidth - 3, kBarHeight - 3, kGlobalInfo, diag::Whole, kGripImage},  // the grip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        const DiagPixel p = At(c.x, c.y);
        EXPECT_EQ(c.section, p.section);
        EXPECT_EQ(c.piece, p.piece);
        EXPECT_EQ(c.key, p.key);
    }
}

TEST_F(StatusBarTest, WithoutGripTheLastPanelReachesTheEdge) {
    bar->SetSizeGrip(false);
    bar->SkinData()->Invalidate();
    const DiagPixel p = At(kBarWidth - 2, kBarHeight / 2);
    EXPECT_EQ(kStatusBar, p.section);
    EXPECT_EQ(diag::R, p.piece);
    EXPECT_EQ(kPanelMask, p.key);
}

TEST_F(StatusBarTest, OwnerDrawnPanelIsPaintedByItsEvent) {
    bar->OnDrawPanel = fw::TDrawPanelEvent(this, &StatusBarTest::DrawPanel);
    bar->Panels()->Items(0)->SetStyle(fw::psOwnerDraw);
    bar->SkinData()->Invalidate();
    Process();
    EXPECT_GT(ownerDraws, 0);
    EXPECT_EQ(kOwnerColour, ClientPixel(bar->Handle(), 50, kBarHeight / 2));
    // The other panel keeps its skinned frame.
    EXPECT_EQ(kPanelMask, At(101, kBarHeight / 2).key);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// A simple bar shows its text over the whole bar framed by the panel mask, the grip kept.
TEST_F(StatusBarTest, SimpleBarIsOneFramedPanel) {
    bar->SetSimplePanel(true);
    bar->SkinData()->Invalidate();
    const DiagPixel left = At(1, kBarHeight / 2);
    EXPECT_EQ(kStatusBar, left.section);
    EXPECT_EQ(diag::L, left.piece);
    EXPECT_EQ(kPanelMask, left.key);
    EXPECT_EQ(kPanelMask, At(150, kBarHeight / 2).key);  // no divider at the first panel's edge
    EXPECT_EQ(kGripImage, At(kBarWidth - 3, kBarHeight - 3).key);
}

// Without the skin the bar no longer paints the panel mask.
TEST_F(StatusBarTest, RemovingTheSkinReturnsTheNativeLook) {
    manager->SetActive(false);
    Process();
    win::RedrawWindow(bar->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    EXPECT_NE(kStatusBar, At(1, kBarHeight / 2).section);
}

}  // namespace
}  // namespace qorvel::test
