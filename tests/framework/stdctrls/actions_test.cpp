// Actions in an action list from a form description: a button shows its action's caption and
// state and runs it when clicked; the list may handle an action first; checked groups, shortcuts,
// and a freed action that its button lets go of.
#include "framework/rtl/formstream.h"
#include "framework/vcl/actnlist.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// Supplies the handlers named in the form text and logs each run, so that tests can compare the
// order of calls and not just their effects.
class ActionForm : public TForm {
    FW_CLASS(ActionForm, TForm)
public:
    explicit ActionForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::string> log;
    bool listHandles = false;
    void SaveExecute(TObject* s) { log.push_back("save " + static_cast<TComponent*>(s)->Name()); }
    // Runs ahead of the action's own handler. Leaving handled false lets SaveExecute follow; true
    // stops there.
    void ListExecute(TBasicAction* a, bool& handled) {
        log.push_back("list " + a->Name());
        handled = listHandles;
    }
    // Ties the handler names to methods, so that a line such as OnExecute = SaveExecute in the
    // form text can be resolved.
    static void Publish(TPublisher<ActionForm>& p) {
        p.Method("SaveExecute", &ActionForm::SaveExecute);
        p.Method("ListExecute", &ActionForm::ListExecute);
    }
};

// ShortCut 16467 is the value that scCtrl | 'S' yields in the shortcut test; its low part, 83, is
// the code of 'S'. ActRtu and ActAscii share group 1, and ActRtu starts checked.
const char* kActionFormText = R"(object ActionForm1: ActionForm
  Left = 40
  Top = 40
  Width = 300
  Height = 200
  object Actions: TActionList
    OnExecute = ListExecute
    object ActSave: TAction
      Caption = 'Сохранить'
      Hint = 'Записать конфигурацию'
      ShortCut = 16467
      OnExecute = SaveExecute
    end
    object ActRtu: TAction
      Caption = 'RTU'
      GroupIndex = 1
      AutoCheck = True
      Checked = True
    end
    object ActAscii: TAction
      Caption = 'ASCII'
      GroupIndex = 1
      AutoCheck = True
    end
  end
  object RtuCheck: TCheckBox
    Left = 10
    Top = 40
    Width = 100
    Height = 20
    Action = ActRtu
  end
  object Save: TButton
    Left = 10
    Top = 10
    Width = 100
    Height = 25
    Action = ActSave
  end
end
)";

class Actions : public StdCtrlsTest {
protected:
    // Classes are registered before the text is read, because the reader has to create components
    // from class names.
    void SetUp() override {
        StdCtrlsTest::SetUp();
        RegisterVisualClasses();
        RegisterClasses<ActionForm>();
        af = new ActionForm(nullptr);
        ReadComponentFromText(af, kActionFormText, "actions.form");
        af->Show();
        Process();
    }
    void TearDown() override {
        // The form was created without an owner, so the fixture deletes it, before the base
        // fixture is torn down.
        delete af;
        Process();
        StdCtrlsTest::TearDown();
    }
    template <class T>
    T* Find(const char* name) {
        // Gives null both for an unknown name and for a component of another type.
        return dynamic_cast<T*>(af->FindComponent(name));
    }
    ActionForm* af = nullptr;
};

TEST_F(Actions, AButtonShowsAndRunsItsAction) {
    auto* list = Find<TActionList>("Actions");
    auto* save = Find<TAction>("ActSave");
    auto* button = Find<TButton>("Save");
    ASSERT_TRUE(list && save && button);
    EXPECT_EQ(list->ActionCount(), 3);
    EXPECT_EQ(save->ActionList(), list);
    EXPECT_EQ(button->Action(), save);
    EXPECT_EQ(button->GetText(), "Сохранить");
    EXPECT_EQ(button->Hint(), "Записать конфигурацию");
    t::Click(At(button, 10, 10));
    Process();
    // listHandles is false here, so one click logs the list's handler first and then the action's.
    std::vector<std::string> expected{"list ActSave", "save ActSave"};
    EXPECT_EQ(af->log, expected);
    // The action's changes reach the button.
    save->SetCaption("Записать");
    save->SetEnabled(false);
    EXPECT_EQ(button->GetText(), "Записать");
    EXPECT_FALSE(button->Enabled());
    // Enabled again, so that the following click depends on listHandles alone.
    save->SetEnabled(true);
    // A list that handles the action keeps its own handler from running.
    af->log.clear();
    af->listHandles = true;
    button->Click();
    EXPECT_EQ(af->log, std::vector<std::string>{"list ActSave"});
}

TEST_F(Actions, GroupsShortcutsAndAFreedAction) {
    auto* list = Find<TActionList>("Actions");
    auto* rtu = Find<TAction>("ActRtu");
    auto* ascii = Find<TAction>("ActAscii");
    EXPECT_TRUE(rtu->Checked());
    auto* check = Find<TCheckBox>("RtuCheck");
    EXPECT_TRUE(dynamic_cast<TButtonActionLink*>(check->ActionLink()));
    EXPECT_EQ(check->GetText(), "RTU");
    EXPECT_TRUE(check->Checked());
    // AutoCheck checks ActAscii, and the shared group unchecks ActRtu. RtuCheck has ActRtu as its
    // action, so it loses its mark too.
    ascii->Execute();
    EXPECT_FALSE(check->Checked());  // the check box follows its action
    EXPECT_TRUE(ascii->Checked());
    EXPECT_FALSE(rtu->Checked());
    ascii->Execute();  // a checked group action stays checked
    EXPECT_TRUE(ascii->Checked());
    // Drops whatever the Execute calls above logged through the list's handler.
    af->log.clear();
    // IsShortCut does more than test the key: on a match it runs the action, as the two log
    // entries show.
    EXPECT_TRUE(list->IsShortCut(scCtrl | 'S'));
    EXPECT_EQ(af->log, (std::vector<std::string>{"list ActSave", "save ActSave"}));
    EXPECT_FALSE(list->IsShortCut(scCtrl | 'Q'));
    Find<TAction>("ActSave")->SetEnabled(false);
    // The key still matches, but a disabled action does not take it.
    EXPECT_FALSE(list->IsShortCut(scCtrl | 'S'));
    // Fetched before the deletion; the button outlives its action and must end up with a null
    // link.
    auto* button = Find<TButton>("Save");
    delete Find<TAction>("ActSave");
    EXPECT_EQ(button->Action(), nullptr);
    // Of the three actions in the form text, the two grouped ones remain.
    EXPECT_EQ(list->ActionCount(), 2);
    button->Click();  // no action, no handler: nothing happens
}

}  // namespace
