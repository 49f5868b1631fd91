// The skinned extended combo box (or its form) deleted by a plain delete from the box's own
// OnCloseUp, raised while its inner window loses the focus with the list dropped down, and from
// its OnMouseLeave, raised as the skin moves the hover to another control: nothing
// of what went is touched afterwards; run under the address sanitizer, a use of freed memory
// fails the case.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/core/skin_look.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// The box's event: deletes its victim the first time it runs.
struct ComboDeleter {
    fw::TComponent* victim = nullptr;
    int calls = 0;
    void Run(fw::TObject*) {
        ++calls;
        delete std::exchange(victim, nullptr);
    }
};

enum class ComboVictim { Box, Form };

class DeleteFromComboExTest : public DiagnosticFormTest, public ::testing::WithParamInterface<ComboVictim> {
protected:
    void Populate() override {
        box = new TsComboBoxEx(form);
        box->SetParent(form);
        box->SetBounds(20, 20, 180, 24);
        for (const char* s : {"One", "Two", "Three"}) box->ItemsEx()->Add()->SetCaption(s);
        away = new fw::TButton(form);
        away->SetParent(form);
        away->SetBounds(20, 200, 80, 26);
        Process();
    }
    TsComboBoxEx* box = nullptr;
    fw::TButton* away = nullptr;
};

TEST_P(DeleteFromComboExTest, CloseUpAsTheFocusLeavesDeletesTheBoxOrItsForm) {
    const fw::TFreeWatch formGone(form);
    ComboDeleter deleter{GetParam() == ComboVictim::Box ? static_cast<fw::TComponent*>(box) : form};
    const fw::TFreeWatch watch(deleter.victim);
    box->SetFocus();
    Process();
    box->SetDroppedDown(true);
    Process();
    ASSERT_TRUE(box->DroppedDown());
    box->OnCloseUp = fw::TNotifyEvent(&deleter, &ComboDeleter::Run);
    away->SetFocus();
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    if (formGone.Freed()) form = nullptr;
}

// The skin's hover tracker moves the hover to another control: the box hears of it as a skin
// command and raises OnMouseLeave, which deletes it; the command is answered, nothing of the box is
// touched afterwards.
TEST_P(DeleteFromComboExTest, MouseLeaveFromTheHoverTrackerDeletesTheBoxOrItsForm) {
    const fw::TFreeWatch formGone(form);
    ComboDeleter deleter{GetParam() == ComboVictim::Box ? static_cast<fw::TComponent*>(box) : form};
    const fw::TFreeWatch watch(deleter.victim);
    box->Perform(fw::CM_MOUSEENTER, 0, 0);
    ASSERT_TRUE(box->SkinData()->Hovered);
    box->OnMouseLeave = fw::TNotifyEvent(&deleter, &ComboDeleter::Run);
    LookOf(manager.get())->SetActiveControl(away->Handle());
    Process();
    EXPECT_EQ(deleter.calls, 1);
    EXPECT_TRUE(watch.Freed());
    if (formGone.Freed()) form = nullptr;
}

std::string ComboVictimName(const ::testing::TestParamInfo<ComboVictim>& param) {
    return param.param == ComboVictim::Box ? "Box" : "Form";
}

INSTANTIATE_TEST_SUITE_P(Victims, DeleteFromComboExTest,
                         ::testing::Values(ComboVictim::Box, ComboVictim::Form), ComboVictimName);

}  // namespace
}  // namespace qorvel::test
