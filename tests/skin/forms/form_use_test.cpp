// Skinned forms used the way a program uses them, on the diagnostic skin: a provider made before
// or after the form's window, the menu bar around popup menus, and what the screen shows of a form
// that is shown, hidden, closed or minimized.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/menu.h"
#include "platform/sys/clock.h"
#include "platform/win/messages.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/menus.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/pump.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kGlobalSection = 1;

void Settle() {
    for (int i = 0; i < 5; ++i) fw::Application->ProcessMessages();
}

class FormUseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sm_ = diag::LoadDiagnostic().release(); }
    static void TearDownTestSuite() {
        delete sm_;
        sm_ = nullptr;
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        ClearCache();
    }
    fw::TForm* NewForm(const std::string& caption = "Used") {
        form_ = new fw::TForm(fw::Application);
        form_->SetBounds(100, 120, 320, 240);
        form_->SetCaption(caption);
        return form_;
    }
    static TsSkinManager* sm_;
    fw::TForm* form_ = nullptr;
};
TsSkinManager* FormUseTest::sm_ = nullptr;

// A label and a check box on a skinned form stand on the skin's global colour (the form's colour
// follows the skin), whether the provider was made before the form's window or after it.
TEST_F(FormUseTest, ControlsStandOnTheSkinColourWhicheverComesFirst) {
    const win::COLORREF global = diag::CodeColor(kGlobalSection, 0, diag::Back, diag::Colours);
    for (const bool handleFirst : {true, false}) {
        SCOPED_TRACE(handleFirst ? "window first" : "provider first");
        fw::TForm* f = NewForm();
        auto* label = new fw::TLabel(f);
        label->SetParent(f);
        label->SetAutoSize(false);
        label->SetBounds(20, 20, 120, 30);
        label->SetCaption("Level");
        auto* check = new fw::TCheckBox(f);
        check->SetParent(f);
        check->SetBounds(20, 80, 160, 24);
        check->SetCaption("Alarm");
        if (handleFirst) f->HandleNeeded();
        auto* p = new TsSkinProvider(f);
        if (!handleFirst) f->HandleNeeded();
        f->Show();
        Settle();
        p->PaintAll();
        win::RedrawWindow(f->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        Settle();
        EXPECT_EQ(static_cast<win::COLORREF>(f->Color()), global);
        EXPECT_NE(p->CtrlAdapter, nullptr);
        EXPECT_EQ(label->ControlStyle() & fw::csOpaque, 0u);
        // Right of the label's text and at the check box's right end only the background shows.
        const win::POINT labelEnd = label->ClientToScreen(win::POINT{115, 25});
        win::RECT wr{};
        win::GetWindowRect(f->Handle(), &wr);
        EXPECT_EQ(WindowPixel(f->Handle(), labelEnd.x - wr.left, labelEnd.y - wr.top) & 0xFFFFFF, global);
        EXPECT_EQ(WindowPixel(check->Handle(), 155, 12) & 0xFFFFFF, global);
        delete form_;
        form_ = nullptr;
    }
}

}  // namespace
}  // namespace qorvel::test
