// The pointer over a skinned numeric edit (a calc edit, a currency edit): coming in shows the edit
// hovered and raises the program's OnMouseEnter, as every control does; going out raises
// OnMouseLeave; and an edit freed by its OnMouseEnter is not touched again.
#include <gtest/gtest.h>

#include <string>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/win/presenter.h"
#include "skin/controls/num_edit.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

struct HoverCount {
    int enters = 0;
    int leaves = 0;
    bool freeOnEnter = false;
    void Enter(fw::TObject* sender) {
        ++enters;
        if (freeOnEnter) static_cast<fw::TComponent*>(sender)->Free();
    }
    void Leave(fw::TObject*) { ++leaves; }
};

class NumEditHover : public DiagnosticFormTest {
protected:
    void RegisterClasses() override { RegisterNumEdits(); }
    template <class Edit>
    Edit* Add(HoverCount& count) {
        auto* e = new Edit(form);
        e->SetBounds(40, 40, 140, 24);
        e->SetParent(form);
        e->OnMouseEnter = fw::TNotifyEvent(&count, &HoverCount::Enter);
        e->OnMouseLeave = fw::TNotifyEvent(&count, &HoverCount::Leave);
        Process();
        return e;
    }

public:
    void Away() {
        win::presenter::MouseMove(form->ClientToScreen(win::POINT{300, 250}));
        Process();
    }
    static void Over(fw::TControl* c) {
        win::presenter::MouseMove(c->ClientToScreen(win::POINT{10, c->Height() / 2}));
        Process();
    }
};

template <class Edit>
void CheckEnterAndLeave(NumEditHover& t, Edit* e, HoverCount& count, const char* name) {
    ASSERT_TRUE(e->SkinData()->Skinned()) << name;
    t.Away();
    t.Over(e);
    EXPECT_EQ(count.enters, 1) << name;
    EXPECT_TRUE(e->SkinData()->Hovered) << name;
    t.Away();
    EXPECT_EQ(count.leaves, 1) << name;
}

TEST_F(NumEditHover, ThePointerComingInRaisesOnMouseEnter) {
    HoverCount calc, currency;
    CheckEnterAndLeave(*this, Add<TsCalcEdit>(calc), calc, "TsCalcEdit");
    CheckEnterAndLeave(*this, Add<TsCurrencyEdit>(currency), currency, "TsCurrencyEdit");
}

TEST_F(NumEditHover, AnEditFreedByItsOnMouseEnterIsNotTouchedAgain) {
    HoverCount count;
    count.freeOnEnter = true;
    auto* e = Add<TsCalcEdit>(count);
    Away();
    const fw::TFreeWatch watch(e);
    Over(e);
    EXPECT_EQ(count.enters, 1);
    EXPECT_TRUE(watch.Freed());
    Away();
    EXPECT_EQ(count.leaves, 0);
}

}  // namespace
}  // namespace qorvel::test
