// An MDI child read from a form description, its skin provider inside it (so the provider is there
// before the child's window), shown on a skinned MDI parent on a real X server: its frame has the
// system menu and the title buttons, as the X server shows them.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/skin_provider.h"
#include "skin/forms/system_menu.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/x11_fixture.h"

namespace {

using qorvel::x11test::PumpUntil;

// The key numbers of the big title buttons' pictures in the diagnostic skin's GLOBALINFO (section 1).
constexpr int kBigClose = 32, kBigMax = 33, kBigMin = 34;

constexpr const char* kChildText =
    "object Child: TForm\n"
    "  Left = 12\n"
    "  Top = 12\n"
    "  Width = 260\n"
    "  Height = 180\n"
    "  Caption = 'Channel'\n"
    "  FormStyle = fsMDIChild\n"
    "  object SkinProvider1: TsSkinProvider\n"
    "  end\n"
    "end\n";

class MdiChildOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    MdiChildOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Size(800, 600)) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        savedMain_ = fw::Application->MainForm();
    }
    void TearDown() override {
        if (ServerUp()) {
            child_.reset();
            parent_.reset();
            fw::Application->SetMainForm(savedMain_);
            manager_.reset();
        }
        OnScreenTest::TearDown();
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> parent_, child_;
    fw::TCustomForm* savedMain_ = nullptr;
};

TEST_F(MdiChildOnScreen, ChildReadFromADescriptionHasItsTitleButtonsAndSystemMenu) {
    manager_ = diag::LoadDiagnostic();
    parent_ = std::make_unique<fw::TForm>(nullptr);
    parent_->SetFormStyle(fw::fsMDIForm);
    parent_->SetBounds(20, 20, 560, 420);
    parent_->SetCaption("Emulator");
    fw::Application->SetMainForm(parent_.get());
    new skin::TsSkinProvider(parent_.get());
    parent_->Show();
    ASSERT_TRUE(PumpUntil([&] { return win::x11::XWindowOf(parent_->Handle()) != 0; }));
    ASSERT_NE(skin::FormsState().MDISkinProvider, nullptr);

    child_ = std::make_unique<fw::TForm>(nullptr);
    fw::ReadComponentFromText(child_.get(), kChildText, "child.form");
    auto* p = dynamic_cast<skin::TsSkinProvider*>(child_->FindComponent("SkinProvider1"));
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(child_->HandleAllocated()) << "the provider comes before the window";
    child_->Show();
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(parent_->Handle()));
    EXPECT_TRUE(child_->FormState() & fw::FormStateBit(fw::fsCreatedMDIChild));

    ASSERT_NE(p->SysMenu, nullptr) << "no system menu";
    EXPECT_TRUE(p->SysMenu->VisibleClose());
    const win::RECT close = p->CloseButton.BtnRect;
    ASSERT_LT(close.left, close.right) << "no close button";
    win::RECT wr{};
    win::GetWindowRect(child_->Handle(), &wr);
    // Each button shows its picture of the skin on the screen, right to left.
    for (const auto& [rect, key] : {std::pair{close, kBigClose}, std::pair{p->MaxButton.BtnRect, kBigMax},
                                    std::pair{p->MinButton.BtnRect, kBigMin}}) {
        SCOPED_TRACE(key);
        const int x = wr.left + (rect.left + rect.right) / 2, y = wr.top + (rect.top + rect.bottom) / 2;
        const std::vector<std::uint32_t> px = qorvel::x11test::ServerPixels(win::RECT{x, y, x + 1, y + 1});
        ASSERT_EQ(px.size(), 1u);
        EXPECT_EQ(px[0] >> 16, 1u) << std::hex << px[0] << ": not the skin's title button";
        EXPECT_EQ(px[0] & 0x7Fu, static_cast<std::uint32_t>(key)) << std::hex << px[0];
    }
}

}  // namespace
