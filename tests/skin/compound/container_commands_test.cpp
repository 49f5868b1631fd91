// The skinned containers answer the plain skin questions through their own window procedures: "is
// skinned" with 1 and "which application" with the application object.
#include <gtest/gtest.h>

#include "framework/vcl/forms.h"
#include "skin/compound/page_control.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/tab_control.h"
#include "skin/controls/group_box.h"
#include "skin/controls/panel.h"
#include "skin/core/messages.h"
#include "skin/core/vcl_utils.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Owns nothing beyond what the base fixture gives it: each control a test makes is constructed
// with `form` and set on it as parent, apart from the tab sheet, which goes into a page control.
class ContainerCommands : public DiagnosticFormTest {
protected:
    void RegisterClasses() override {
        RegisterSkinnedCompounds();
        RegisterPageControl();
        RegisterTabControl();
        RegisterSkinnedContainers();
    }
    // Every placed control is 150 by 40 at x 10, so only the top varies. Callers step it by 50
    // (10, 60, 110, 160, 210), which leaves 10 pixels between neighbours.
    template <class T>
    T* Place(int top) {
        auto* c = new T(form);
        c->SetBounds(10, top, 150, 40);
        c->SetParent(form);
        return c;
    }
};

TEST_F(ContainerCommands, AnswerIsSkinnedAndTheApplication) {
    auto* pc = Place<TsPageControl>(10);
    auto* sheet = new TsTabSheet(form);
    // The sheet gets no bounds or parent here; it joins through the page control, and as its only
    // page it is index 0 in the next call.
    sheet->SetPageControl(pc);
    pc->SetActivePageIndex(0);
    fw::TWinControl* const controls[] = {Place<TsScrollBox>(60),
                                         Place<TsPanel>(110),
                                         Place<TsGroupBox>(160),
                                         Place<TsTabControl>(210),
                                         pc,
                                         sheet};
    Process();
    for (fw::TWinControl* c : controls) {
        SCOPED_TRACE(c->ClassName());
        // A fatal check, because the messages below need a window to go to.
        ASSERT_TRUE(c->HandleAllocated());
        EXPECT_EQ(SendAMessage(c->Handle(), SKC_ISSKINNED), 1);
        // The object pointer travels as a plain message result, hence the cast before comparing.
        EXPECT_EQ(SendAMessage(c->Handle(), SKC_GETAPPLICATION),
                  reinterpret_cast<win::LRESULT>(fw::Application));
    }
}

}  // namespace
}  // namespace qorvel::test
