// The skinned controls in dialogs, as desktop users drive them: the skinned and bit buttons'
// ModalResult ends ShowModal (click, Enter, Escape), also for a modal form of an MDI program;
// Alt + the letter after `&` clicks, toggles, chooses or focuses the skinned control with that
// caption, also from a skinned edit or combo box; the arrows in a skinned radio group choose.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/bit_button.h"
#include "skin/controls/check_box.h"
#include "skin/controls/group_box.h"
#include "skin/controls/radio_group.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_edit.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/support/modal_input.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Exercises skinned controls with posted keys and clicks and checks what a user would notice: the
// modal result, the focus, the choice made. AddTo builds a control from a separate parent and
// owner, because an edit inside a group box has the box as parent while the form owns and frees
// it. The modal test makes a new dialog for each combination of program kind, button class and
// action. The accelerator tests share one form filled by Populate, so state is put back before
// each case. Input goes through the message queue, hence the calls to Process() before results are
// read.
template <class T>
T* AddTo(fw::TWinControl* parent, fw::TComponent* owner, int left, int top, int width, int height,
         const std::string& caption = {}) {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    // Without a caption the setter is not called, so the control keeps whatever caption it already
    // has.
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// Event target for the buttons. The events hold its address, so it has to outlive the control it
// is attached to; as a fixture member it does, because TearDown deletes the form first.
struct Counter : fw::TObject {
    int clicks = 0;
    void Click(fw::TObject*) { ++clicks; }
};

// Populate is not overridden, so the shown form stays empty; it is only the background program, or
// the MDI frame, behind the dialogs.
class SkinnedDialogInput : public DiagnosticFormTest {};

// Runs 2 program kinds x 2 button classes x 4 actions, 16 dialogs in all, and expects the same
// results in each combination.
TEST_F(SkinnedDialogInput, SkinnedButtonsEndShowModalWithTheirResult) {
    enum How { ClickOk, ClickCancel, Enter, Escape };
    struct Case {
        How how;
        fw::TModalResult expected;
        const char* name;
    } cases[] = {
        {ClickOk, fw::mrOk, "click OK"},
        {ClickCancel, fw::mrCancel, "click Cancel"},
        {Enter, fw::mrOk, "Enter in the edit presses the default button"},
        {Escape, fw::mrCancel, "Escape in the edit presses the cancel button"},
    };
    // The MDI pass comes second because it turns the fixture's form into a frame and does not turn
    // it back.
    for (bool mdi : {false, true}) {
        // The fixture's form becomes the frame of an MDI program with one child.
        fw::TForm* child = nullptr;
        if (mdi) {
            // The form becomes the MDI frame and the application's main form before the child is
            // created, since an MDI child lives inside a frame.
            form->Hide();
            form->SetFormStyle(fw::fsMDIForm);
            fw::Application->SetMainForm(form);
            form->Show();
            child = new fw::TForm(fw::Application);
            child->SetFormStyle(fw::fsMDIChild);
            child->SetBounds(0, 0, 200, 120);
            child->Show();
            Process();
        }
        for (bool bitButtons : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (bitButtons ? ", bit buttons" : ", buttons") +
                             (mdi ? ", MDI program" : ""));
                // The dialog has no owner, so the unique_ptr frees it, with the controls it owns,
                // at the end of the iteration; no case sees a dialog used before.
                auto dialog = std::make_unique<fw::TForm>(nullptr);
                fw::TForm* d = dialog.get();
                d->SetBounds(80, 80, 320, 200);
                auto* edit = AddTo<TsEdit>(d, d, 10, 10, 200, 22);
                // Held as the common base, so the actions below need not know which button class
                // is under test.
                fw::TButton* ok = nullptr;
                fw::TButton* cancel = nullptr;
                // The bit buttons are given nothing but a kind. Their modal result and their
                // answer to Enter or Escape must follow from it, while the plain buttons have all
                // three set by hand.
                if (bitButtons) {
                    auto* o = AddTo<TsBitBtn>(d, d, 140, 100, 75, 25);
                    o->SetKind(fw::bkOK);
                    auto* x = AddTo<TsBitBtn>(d, d, 230, 100, 75, 25);
                    x->SetKind(fw::bkCancel);
                    ok = o;
                    cancel = x;
                } else {
                    ok = AddTo<TsButton>(d, d, 140, 100, 75, 25, "OK");
                    ok->SetModalResult(fw::mrOk);
                    ok->SetDefault(true);
                    cancel = AddTo<TsButton>(d, d, 230, 100, 75, 25, "Cancel");
                    cancel->SetModalResult(fw::mrCancel);
                    cancel->SetCancel(true);
                }
                // The focus starts in the edit, so Enter and Escape have to reach the default and
                // cancel buttons from another control instead of being handled by a focused
                // button.
                d->SetActiveControl(edit);
                // Gives back a function instead of a point: the dialog is not shown yet, so the
                // button's place is worked out when RunModalClick asks for it. The button pointer
                // is captured by value because the outer parameter is gone by then.
                const auto at = [](fw::TButton* b) {
                    return [b] { return ClientPoint(b->Handle(), 10, 10); };
                };
                fw::TModalResult r = fw::mrNone;
                switch (c.how) {
                    case ClickOk:
                        r = RunModalClick(d, at(ok));
                        break;
                    case ClickCancel:
                        r = RunModalClick(d, at(cancel));
                        break;
                    case Enter:
                        // The key is handed over as a step to run during the modal loop; ShowModal
                        // does not return until the dialog ends, so nothing could be posted after
                        // calling it.
                        r = RunModal(d, {[] { PostKey(win::VK_RETURN); }});
                        break;
                    case Escape:
                        r = RunModal(d, {[] { PostKey(win::VK_ESCAPE); }});
                        break;
                }
                EXPECT_EQ(r, c.expected);
                // Ending the loop must also hide the dialog, not just return the result.
                EXPECT_FALSE(d->Visible());
            }
        }
        if (mdi) {
            // The child goes before its frame, and the application lets go of the main form while
            // it still exists; TearDown deletes that form later.
            delete child;
            fw::Application->SetMainForm(nullptr);
        }
    }
}

// A skinned dialog with one control of each kind that has an accelerator in its caption, and a
// skinned edit and combo box to start from.
class SkinnedAccelerators : public DiagnosticFormTest {
protected:
    // The default 400 x 300 would be too small: the bottom buttons reach down to 300 + 25 = 325.
    win::SIZE FormSize() const override { return win::SIZE{480, 360}; }
    // Each accelerator letter occurs once on the form, so Alt + letter has a single possible
    // target. The edit and the combo box have no letter, being the places the focus starts from.
    void Populate() override {
        fw::TForm* f = form;
        edit = AddTo<TsEdit>(f, f, 10, 10, 150, 22);
        combo = AddTo<TsComboBox>(f, f, 10, 40, 150, 22);
        combo->SetStyle(fw::csDropDown);
        combo->Items()->Add("Probe");
        apply = AddTo<TsButton>(f, f, 10, 300, 75, 25, "&Apply");
        apply->OnClick = fw::TNotifyEvent(&applied, &Counter::Click);
        help = AddTo<TsBitBtn>(f, f, 100, 300, 75, 25, "&Help");
        help->OnClick = fw::TNotifyEvent(&helped, &Counter::Click);
        wrap = AddTo<TsCheckBox>(f, f, 10, 70, 120, 20, "&Wrap");
        metric = AddTo<TsRadioButton>(f, f, 10, 95, 120, 20, "&Metric");
        imperial = AddTo<TsRadioButton>(f, f, 10, 120, 120, 20, "&Imperial");
        // Imperial starts out chosen, so that choosing Metric shows as a change in both buttons.
        imperial->SetChecked(true);
        locked = AddTo<TsCheckBox>(f, f, 10, 145, 120, 20, "&Locked");
        locked->SetReadOnly(true);
        units = AddTo<TsGroupBox>(f, f, 200, 80, 200, 80, "&Units");
        // Owned by the form but placed in the group box. It is the one control in there, so it is
        // where the focus must land on Alt+U.
        unitsEdit = AddTo<TsEdit>(units, f, 10, 30, 100, 22);
        size = AddTo<TsRadioGroup>(f, f, 200, 170, 200, 100, "&Size");
        for (const char* s : {"Small", "Medium", "Large"}) size->Items()->Add(s);
        // The middle item is chosen so that Alt+S can tell "the chosen button" from "the first
        // button".
        size->SetItemIndex(1);
        Process();
    }

public:  // read by the cases' checks
    // The checks get the fixture as a SkinnedAccelerators&, and through such a reference a test's
    // own class may not reach protected members. This wraps the base's protected form for them.
    fw::TWinControl* Active() const { return form->ActiveControl(); }
    Counter applied, helped;
    TsEdit* edit = nullptr;
    TsComboBox* combo = nullptr;
    TsEdit* unitsEdit = nullptr;
    TsButton* apply = nullptr;
    TsBitBtn* help = nullptr;
    TsCheckBox* wrap = nullptr;
    TsCheckBox* locked = nullptr;
    TsRadioButton* metric = nullptr;
    TsRadioButton* imperial = nullptr;
    TsGroupBox* units = nullptr;
    TsRadioGroup* size = nullptr;
};

// Tries 7 letters from 2 starting controls, 14 cases on one form. Each check looks at the effect
// on its own control, and the loop then makes sure that no letter was typed as text.
TEST_F(SkinnedAccelerators, AltLetterActsOnTheControlWithThatCaption) {
    struct Case {
        win::UINT letter;
        const char* name;
        std::function<void(SkinnedAccelerators&)> check;
    } cases[] = {
        {'A', "a skinned button clicks", [](SkinnedAccelerators& t) { EXPECT_EQ(t.applied.clicks, 1); }},
        {'H', "a skinned bit button clicks", [](SkinnedAccelerators& t) { EXPECT_EQ(t.helped.clicks, 1); }},
        {'W', "a skinned check box toggles",
         [](SkinnedAccelerators& t) {
             EXPECT_TRUE(t.wrap->Checked());
             EXPECT_EQ(t.Active(), t.wrap);
         }},
        {'L', "a read-only skinned check box takes the focus and keeps its state",
         [](SkinnedAccelerators& t) {
             // This box is not reset between cases; it must stay unticked through all of them.
             EXPECT_FALSE(t.locked->Checked());
             EXPECT_EQ(t.Active(), t.locked);
         }},
        {'M', "a skinned radio button is chosen",
         [](SkinnedAccelerators& t) {
             EXPECT_TRUE(t.metric->Checked());
             EXPECT_FALSE(t.imperial->Checked());
             EXPECT_EQ(t.Active(), t.metric);
         }},
        {'U', "a skinned group box moves the focus into itself",
         [](SkinnedAccelerators& t) { EXPECT_EQ(t.Active(), t.unitsEdit); }},
        {'S', "a skinned radio group moves the focus to its chosen button",
         [](SkinnedAccelerators& t) {
             EXPECT_EQ(t.Active(), t.size->Buttons(1));
             EXPECT_EQ(t.size->ItemIndex(), 1);
         }},
    };
    for (fw::TWinControl* start :
         {static_cast<fw::TWinControl*>(edit), static_cast<fw::TWinControl*>(combo)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (start == edit ? ", from a skinned edit" : ", from a skinned combo"));
            // Cases share the form, so earlier effects are undone first. Otherwise the second
            // round's Alt+A would count 2 clicks and Alt+W would untick the box ticked in the
            // first round.
            applied.clicks = helped.clicks = 0;
            wrap->SetChecked(false);
            imperial->SetChecked(true);
            edit->SetText("typed");
            combo->SetText("typed");
            start->SetFocus();
            Process();
            // If the focus is not where the case starts from, the key would test something else,
            // so the test stops here.
            ASSERT_EQ(form->ActiveControl(), start);
            AltKey(c.letter);
            Process();
            c.check(*this);
            EXPECT_EQ(edit->Text(), "typed") << "Alt + a letter is not typed";
            EXPECT_EQ(combo->Text(), "typed") << "Alt + a letter is not typed";
        }
    }
}

TEST_F(SkinnedAccelerators, ArrowKeysInASkinnedRadioGroupChooseAsTheyMove) {
    size->Buttons(1)->SetFocus();
    Process();
    // Each step goes on from the last: from index 1, Down gives 2, then Up gives 1 and Up again
    // gives 0.
    struct Step {
        win::UINT key;
        int index;
    } steps[] = {{win::VK_DOWN, 2}, {win::VK_UP, 1}, {win::VK_UP, 0}};
    for (const Step& s : steps) {
        PressKey(s.key);
        Process();
        EXPECT_EQ(size->ItemIndex(), s.index);
        EXPECT_EQ(form->ActiveControl(), size->Buttons(s.index));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(size->Buttons(i)->Checked(), i == s.index);
    }
    // OnChanging may refuse: the focus moves, the choice stays.
    struct Refuse : fw::TObject {
        void Changing(fw::TObject*, int, bool& allow) { allow = false; }
    } refuse;
    size->OnChanging = TmvIndexChangingEvent(&refuse, &Refuse::Changing);
    // From index 0 the key moves the focus on to button 1, but with the change refused the index
    // stays 0, so focus and choice now differ.
    PressKey(win::VK_DOWN);
    Process();
    EXPECT_EQ(size->ItemIndex(), 0);
    EXPECT_EQ(form->ActiveControl(), size->Buttons(1));
}

}  // namespace
}  // namespace qorvel::test
