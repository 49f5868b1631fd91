// The wheel over a focused spin editor raises the program's OnMouseWheel first, as the framework's
// grid, trees and lists do: a wheel the handler takes leaves the value alone, one it leaves steps
// the value by its notches (a read-only editor keeps it), and a handler that frees the editor (or
// its form) ends the wheel's handling without touching it again.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/win/presenter.h"
#include "skin/compound/spin_edit.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// What the handler does with the wheel.
enum class WheelAnswer { Leave, Take, FreeEditor, FreeForm };

struct WheelHandler {
    WheelAnswer answer = WheelAnswer::Leave;
    fw::TForm* form = nullptr;
    std::vector<double> seen;  // the value as each wheel reached the handler
    std::function<double()> value;
    void Wheel(fw::TObject* sender, fw::TShiftState, int, win::POINT, bool& handled) {
        seen.push_back(value());
        switch (answer) {
            case WheelAnswer::Leave:
                break;
            case WheelAnswer::Take:
                handled = true;
                break;
            case WheelAnswer::FreeEditor:
                static_cast<fw::TComponent*>(sender)->Free();
                break;
            case WheelAnswer::FreeForm:
                form->Free();
                break;
        }
    }
};

class SpinEditWheelTest : public DiagnosticFormTest {
protected:
    template <class T>
    T* Add() {
        auto* e = new T(form);
        e->SetBounds(100, 60, 120, 24);
        e->SetParent(form);
        e->SetIncrement(2);
        e->SetValue(10);
        Process();
        e->SetFocus();
        Process();
        return e;
    }
    // Turns the wheel over the control's middle by `notches` (positive: away from the user).
    static void Wheel(fw::TControl* c, int notches) {
        const win::POINT at = c->ClientToScreen(win::POINT{c->Width() / 3, c->Height() / 2});
        win::presenter::MouseMove(at);
        win::presenter::MouseWheel(notches * 120, at);
        Process();
    }

    template <class Edit>
    void CheckSpinWheelOrder(Edit* e, fw::TForm* owner, const char* name, void (*wheel)(fw::TControl*, int)) {
        WheelHandler h;
        h.form = owner;
        h.value = [e] { return static_cast<double>(e->Value()); };
        e->OnMouseWheel = fw::TMouseWheelEvent(&h, &WheelHandler::Wheel);

        wheel(e, 1);
        EXPECT_EQ(h.seen, (std::vector<double>{10})) << name << ": the handler comes before the step";
        EXPECT_EQ(e->Value(), 12) << name << ": a wheel the handler leaves steps the value";

        h.answer = WheelAnswer::Take;
        wheel(e, -2);
        EXPECT_EQ(e->Value(), 12) << name << ": a wheel the handler takes does not step";

        h.answer = WheelAnswer::Leave;
        e->SetReadOnly(true);
        wheel(e, 1);
        EXPECT_EQ(h.seen.size(), 3u) << name << ": raised for a read-only editor too";
        EXPECT_EQ(e->Value(), 12) << name << ": read-only";
        e->SetReadOnly(false);
    }

    template <class Edit>
    void CheckSpinFreedByWheel(fw::TForm* owner, WheelAnswer answer, const char* name,
                               void (*wheel)(fw::TControl*, int)) {
        Edit* e = new Edit(owner);
        e->SetBounds(100, 100, 120, 24);
        e->SetParent(form);
        Process();
        e->SetFocus();
        Process();
        WheelHandler h;
        h.answer = answer;
        h.form = owner;
        h.value = [e] { return static_cast<double>(e->Value()); };
        e->OnMouseWheel = fw::TMouseWheelEvent(&h, &WheelHandler::Wheel);
        const fw::TFreeWatch watch(e);
        wheel(e, 1);
        EXPECT_TRUE(watch.Freed()) << name;
        EXPECT_EQ(h.seen.size(), 1u) << name;
    }
};

TEST_F(SpinEditWheelTest, TheProgramsHandlerComesBeforeTheStep) {
    CheckSpinWheelOrder(Add<TsSpinEdit>(), form, "TsSpinEdit", &SpinEditWheelTest::Wheel);
    CheckSpinWheelOrder(Add<TsDecimalSpinEdit>(), form, "TsDecimalSpinEdit", &SpinEditWheelTest::Wheel);
}

TEST_F(SpinEditWheelTest, AHandlerThatFreesTheEditorEndsTheWheel) {
    CheckSpinFreedByWheel<TsSpinEdit>(form, WheelAnswer::FreeEditor, "TsSpinEdit", &SpinEditWheelTest::Wheel);
    CheckSpinFreedByWheel<TsDecimalSpinEdit>(form, WheelAnswer::FreeEditor, "TsDecimalSpinEdit",
                                             &SpinEditWheelTest::Wheel);
}

TEST_F(SpinEditWheelTest, AHandlerThatFreesTheFormEndsTheWheel) {
    CheckSpinFreedByWheel<TsSpinEdit>(form, WheelAnswer::FreeForm, "TsSpinEdit", &SpinEditWheelTest::Wheel);
    form = nullptr;  // freed by the handler
}

}  // namespace
}  // namespace qorvel::test
