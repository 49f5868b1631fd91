// Dialogs driven the way desktop users drive them: a button's ModalResult ends ShowModal (click,
// Enter on the default button, Escape on the cancel button), Alt + the letter after `&` acts on
// the control with that caption, and the arrow keys in a radio group choose as they move.
#include <functional>
#include <memory>
#include <string>

#include "framework/vcl/buttons.h"
#include "framework/vcl/radiogroup.h"
#include "framework/vcl/stdctrls.h"
#include "tests/framework/vcl/vcl_test_support.h"
#include "tests/support/modal_input.h"

namespace qorvel::test {
namespace {

using namespace fw;

// Builds small forms in code, sends them keys and clicks, and checks the modal result, the focus
// and the checked state that follow. The modal cases make a fresh dialog for each run, because a
// run ends by setting a result on the form. The accelerator and arrow-key cases share a modeless
// form built by their fixture, so they pump messages themselves after each input and the
// accelerator table puts the state back before each entry. Both kinds of form get their controls
// from one helper, which leaves ownership with the form.
template <class T>
T* AddTo(TWinControl* parent, int left, int top, int width, int height, const std::string& caption = {}) {
    // A form made with a null owner owns its direct children, and a control inside a group box
    // gets that same form as its owner. Freeing the form therefore frees them all, and the raw
    // pointers kept by the tests own nothing.
    auto* c = new T(parent->Owner() != nullptr ? parent->Owner() : parent);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// An options dialog: an edit, OK (default) and Cancel (cancel) buttons of a chosen kind.
struct Dialog {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TEdit* edit = nullptr;
    TButton* ok = nullptr;
    TButton* cancel = nullptr;

    // With bit buttons, SetKind alone has to supply the result and the default or cancel role that
    // plain buttons are given one by one; the same table of cases is run on both.
    explicit Dialog(bool bitButtons) {
        form->SetBounds(60, 60, 320, 200);
        form->SetCaption("Options");
        edit = AddTo<TEdit>(form.get(), 10, 10, 200, 21);
        if (bitButtons) {
            auto* o = AddTo<TBitBtn>(form.get(), 140, 100, 75, 25);
            o->SetKind(bkOK);
            auto* c = AddTo<TBitBtn>(form.get(), 230, 100, 75, 25);
            c->SetKind(bkCancel);
            ok = o;
            cancel = c;
        } else {
            ok = AddTo<TButton>(form.get(), 140, 100, 75, 25, "OK");
            ok->SetModalResult(mrOk);
            ok->SetDefault(true);
            cancel = AddTo<TButton>(form.get(), 230, 100, 75, 25, "Cancel");
            cancel->SetModalResult(mrCancel);
            cancel->SetCancel(true);
        }
        // Starting in the edit means Enter and Escape have to find their button through its
        // default or cancel role, not through the focus.
        form->SetActiveControl(edit);
    }
};

class DialogInput : public VclTest {};

TEST_F(DialogInput, ButtonsEndShowModalWithTheirResult) {
    enum How { ClickOk, ClickCancel, EnterInEdit, EscapeInEdit, EnterOnFocusedCancel };
    struct Case {
        How how;
        TModalResult expected;
        const char* name;
    } cases[] = {
        {ClickOk, mrOk, "click OK"},
        {ClickCancel, mrCancel, "click Cancel"},
        {EnterInEdit, mrOk, "Enter presses the default button"},
        {EscapeInEdit, mrCancel, "Escape presses the cancel button"},
        {EnterOnFocusedCancel, mrCancel, "Enter presses the focused button, not the default one"},
    };
    // Two kinds of button times five cases makes ten dialogs, each new, so no result or focus
    // carries over.
    for (bool bitButtons : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bitButtons ? " (bit buttons)" : " (buttons)"));
            Dialog d(bitButtons);
            // OK is still the default button here, so a result of mrOk would show that the default
            // had won over the focused button.
            if (c.how == EnterOnFocusedCancel) d.form->SetActiveControl(d.cancel);
            // Returns a callable, so the screen point is worked out when that is called and not
            // while the case is being prepared. The inner lambda copies b, which keeps it usable
            // after the outer one returns.
            const auto at = [](TButton* b) { return [b] { return ClientPoint(b->Handle(), 10, 10); }; };
            TModalResult r = mrNone;
            switch (c.how) {
                case ClickOk:
                    r = RunModalClick(d.form.get(), at(d.ok));
                    break;
                case ClickCancel:
                    r = RunModalClick(d.form.get(), at(d.cancel));
                    break;
                case EnterInEdit:
                // Shares the key press with the case above; only the focus set earlier makes the
                // results differ.
                case EnterOnFocusedCancel:
                    r = RunModal(d.form.get(), {[] { PostKey(win::VK_RETURN); }});
                    break;
                case EscapeInEdit:
                    r = RunModal(d.form.get(), {[] { PostKey(win::VK_ESCAPE); }});
                    break;
            }
            EXPECT_EQ(r, c.expected);
            // Ending the modal run hides the form but doesn't free it; the Dialog still owns it.
            EXPECT_FALSE(d.form->Visible());
        }
    }
}

TEST_F(DialogInput, OnClickMayKeepTheDialogOpen) {
    // The button hands its result to the form before OnClick, which can take it back.
    struct Refuser : TObject {
        TForm* form = nullptr;
        int clicks = 0;
        void Click(TObject*) {
            ++clicks;
            // Clears the mrOk that the button has already put on the form, so the modal loop finds
            // nothing to end on.
            form->SetModalResult(mrNone);
        }
    } refuser;
    Dialog d(false);
    refuser.form = d.form.get();
    d.ok->OnClick = TNotifyEvent(&refuser, &Refuser::Click);
    EXPECT_EQ(RunModal(d.form.get(), {[] { PostKey(win::VK_RETURN); }}), kStayedOpen);
    // Shows that Enter did reach the button, so the dialog stayed open because of the handler and
    // not because the key was lost.
    EXPECT_EQ(refuser.clicks, 1);
}

TEST_F(DialogInput, ButtonsEndAModalFormOfAnMdiProgram) {
    auto* main = new TForm(Application);
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(20, 20, 640, 480);
    // The MDI form is made the main form before the child is created, so the modal dialogs below
    // run over a real MDI frame with an open child.
    Application->SetMainForm(main);
    main->Show();
    auto* child = new TForm(Application);
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(0, 0, 300, 200);
    child->Show();
    Process();
    // Both keys must reach the modal dialog's buttons even though an MDI child is open behind it.
    for (win::UINT key : {win::VK_RETURN, win::VK_ESCAPE}) {
        Dialog d(false);
        const TModalResult r = RunModal(d.form.get(), {[key] { PostKey(key); }});
        EXPECT_EQ(r, key == win::VK_RETURN ? mrOk : mrCancel);
    }
    Dialog d(false);
    EXPECT_EQ(RunModalClick(d.form.get(), [&] { return ClientPoint(d.ok->Handle(), 10, 10); }), mrOk);
    // Application owns both forms and lives on after the case, so they're deleted here, the child
    // before its frame.
    delete child;
    delete main;
}

// A dialog with one control of each kind that has an accelerator in its caption.
class AcceleratorDialog : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 480, 360);
        TForm* f = form.get();
        edit = AddTo<TEdit>(f, 10, 10, 150, 21);
        nameEdit = AddTo<TEdit>(f, 10, 40, 150, 21);
        auto* label = AddTo<TLabel>(f, 200, 40, 60, 17, "&Name");
        // A label can't take the focus itself, so its accelerator needs this link to have
        // somewhere to go.
        label->SetFocusControl(nameEdit);
        apply = AddTo<TButton>(f, 10, 300, 75, 25, "&Apply");
        apply->OnClick = TNotifyEvent(&applied, &Counter::Click);
        wrap = AddTo<TCheckBox>(f, 10, 70, 120, 17, "&Wrap");
        metric = AddTo<TRadioButton>(f, 10, 95, 120, 17, "&Metric");
        imperial = AddTo<TRadioButton>(f, 10, 115, 120, 17, "&Imperial");
        // Leaves Metric unchecked, so choosing it by its letter is a visible change.
        imperial->SetChecked(true);
        units = AddTo<TGroupBox>(f, 200, 80, 200, 80, "&Units");
        unitsEdit = AddTo<TEdit>(units, 10, 30, 100, 21);
        size = AddTo<TRadioGroup>(f, 200, 170, 200, 100, "&Size");
        for (const char* s : {"Small", "Medium", "Large"}) size->Items()->Add(s);
        // Choosing the middle button lets the checks tell "the chosen button" from "the first
        // button".
        size->SetItemIndex(1);
        form->Show();
        Process();
    }
    void TearDown() override {
        // Frees the form while the counter its button points to still exists. Left to the members'
        // own destruction, the counter, declared later, would go first.
        form.reset();
        VclTest::TearDown();
    }

public:  // read by the cases' checks
    struct Counter : TObject {
        int clicks = 0;
        void Click(TObject*) { ++clicks; }
    };
    std::unique_ptr<TForm> form;
    Counter applied;
    TEdit* edit = nullptr;
    TEdit* nameEdit = nullptr;
    TEdit* unitsEdit = nullptr;
    TButton* apply = nullptr;
    TCheckBox* wrap = nullptr;
    TRadioButton* metric = nullptr;
    TRadioButton* imperial = nullptr;
    TGroupBox* units = nullptr;
    TRadioGroup* size = nullptr;
};

TEST_F(AcceleratorDialog, AltLetterActsOnTheControlWithThatCaption) {
    struct Case {
        win::UINT letter;
        const char* name;
        // Takes the fixture as an argument because the table's lambdas capture nothing. Access
        // through a plain AcceleratorDialog reference is also why the members it reads are public.
        std::function<void(AcceleratorDialog&)> check;
    } cases[] = {
        {'A', "a button clicks",
         [](AcceleratorDialog& t) {
             EXPECT_EQ(t.applied.clicks, 1);
             EXPECT_EQ(t.form->ActiveControl(), t.edit) << "a push button clicks without taking the focus";
         }},
        {'W', "a check box toggles",
         [](AcceleratorDialog& t) {
             EXPECT_TRUE(t.wrap->Checked());
             EXPECT_EQ(t.form->ActiveControl(), t.wrap);
         }},
        {'M', "a radio button is chosen",
         [](AcceleratorDialog& t) {
             EXPECT_TRUE(t.metric->Checked());
             EXPECT_FALSE(t.imperial->Checked());
             EXPECT_EQ(t.form->ActiveControl(), t.metric);
         }},
        {'U', "a group box moves the focus into itself",
         [](AcceleratorDialog& t) { EXPECT_EQ(t.form->ActiveControl(), t.unitsEdit); }},
        {'S', "a radio group moves the focus to its chosen button",
         [](AcceleratorDialog& t) {
             // Focus goes to Medium, index 1, and arriving there must not change the choice.
             EXPECT_EQ(t.form->ActiveControl(), t.size->Button(1));
             EXPECT_EQ(t.size->ItemIndex(), 1);
         }},
        {'N', "a label focuses its control",
         [](AcceleratorDialog& t) { EXPECT_EQ(t.form->ActiveControl(), t.nameEdit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entries share one form, so what earlier ones changed is undone: the click count, the
        // check box and, by checking Imperial again, the radio choice.
        applied.clicks = 0;
        wrap->SetChecked(false);
        imperial->SetChecked(true);
        edit->SetText("typed");
        edit->SetFocus();
        Process();
        // Stops if the focus isn't back in the edit, since a focus left over from the previous
        // entry could make a check pass by itself.
        ASSERT_EQ(form->ActiveControl(), edit);
        AltKey(c.letter);
        Process();
        c.check(*this);
        EXPECT_EQ(edit->Text(), "typed") << "Alt + a letter is not typed into the edit";
    }
}

TEST_F(AcceleratorDialog, WithoutAltALetterIsTypedAndAnUnknownLetterDoesNothing) {
    edit->SetText("");
    edit->SetFocus();
    Process();
    Key('A');
    Process();
    // The key is given as 'A', but without Shift it types a small letter.
    EXPECT_EQ(edit->Text(), "a");
    // No caption in this dialog marks Q, so neither the click count nor the focus may change.
    AltKey('Q');
    Process();
    EXPECT_EQ(applied.clicks, 0);
    EXPECT_EQ(form->ActiveControl(), edit);
    // A disabled control does not answer its accelerator.
    apply->SetEnabled(false);
    AltKey('A');
    Process();
    EXPECT_EQ(applied.clicks, 0);
}

TEST_F(AcceleratorDialog, ArrowKeysInARadioGroupChooseAsTheyMove) {
    // Starts on Medium, so the steps go 1, 2, 1, 0, 1, 0: Down and Right move to the next button,
    // Up and Left to the one before.
    size->Button(1)->SetFocus();
    Process();
    struct Step {
        win::UINT key;
        int index;
    } steps[] = {{win::VK_DOWN, 2}, {win::VK_UP, 1}, {win::VK_UP, 0}, {win::VK_RIGHT, 1}, {win::VK_LEFT, 0}};
    for (const Step& s : steps) {
        Key(s.key);
        Process();
        EXPECT_EQ(size->ItemIndex(), s.index);
        // Focus and choice must move together; the loop below then checks that exactly one of the
        // three buttons is checked.
        EXPECT_EQ(form->ActiveControl(), size->Button(s.index));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(size->Button(i)->Checked(), i == s.index);
    }
    // Loose radio buttons of one parent choose the same way.
    imperial->SetFocus();
    Process();
    // Metric was created just before Imperial and sits above it, so Up moves there and must
    // uncheck Imperial.
    Key(win::VK_UP);
    Process();
    EXPECT_TRUE(metric->Checked());
    EXPECT_FALSE(imperial->Checked());
}

}  // namespace
}  // namespace qorvel::test
