// Radio buttons driven by real keys on an X server: Tab enters a group of radio buttons at its
// checked button only (the others are no tab stops), the arrow keys move and choose inside the
// group, and Tab then enters the group at the new choice. Loose radio buttons of one parent and
// the buttons of a radio group alike.
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/radiogroup.h"
#include "framework/vcl/stdctrls.h"
#include "tests/support/x11_fixture.h"

namespace qorvel::test::radio_keys {
namespace {

using namespace fw;
using qorvel::x11test::PumpUntil;
using qorvel::x11test::RunTool;

class RadioKeysOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    RadioKeysOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        InitApplicationObjects();
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(60, 60, 420, 340);
        form_->SetCaption("Единицы");
        edit_ = Add<TEdit>(16, 16, 160, 24);
        // Three loose radio buttons, the middle one checked.
        for (int i = 0; i < 3; ++i) {
            radios_.push_back(Add<TRadioButton>(16, 52 + 24 * i, 160, 20));
            radios_.back()->SetCaption(std::string("Вариант ") + std::to_string(i + 1));
        }
        radios_[1]->SetChecked(true);
        group_ = Add<TRadioGroup>(200, 16, 180, 110);
        group_->SetCaption("Размер");
        for (const char* s : {"Малый", "Средний", "Большой"}) group_->Items()->Add(s);
        group_->SetItemIndex(0);
        button_ = Add<TButton>(16, 140, 120, 28);
        button_->SetCaption("Применить");
        form_->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form_->Handle()));
        ASSERT_TRUE(PumpUntil([&] { return win::GetActiveWindow() == form_->Handle(); }));
    }
    void TearDown() override {
        if (ServerUp()) form_.reset();
        OnScreenTest::TearDown();
    }
    template <class T>
    T* Add(int left, int top, int width, int height) {
        auto* c = new T(form_.get());
        c->SetParent(form_.get());
        c->SetBounds(left, top, width, height);
        return c;
    }
    static void Keys(const std::string& keys) { ASSERT_EQ(RunTool({"xdotool", "key", keys}).exitCode, 0); }
    // Presses `keys` and waits until `control` has the focus.
    void FocusAfter(const std::string& keys, TWinControl* control, const char* what) {
        Keys(keys);
        EXPECT_TRUE(PumpUntil([&] {
            return control->HandleAllocated() && win::GetFocus() == control->Handle();
        })) << keys
            << ": " << what;
    }

    std::unique_ptr<TForm> form_;
    TEdit* edit_ = nullptr;
    std::vector<TRadioButton*> radios_;
    TRadioGroup* group_ = nullptr;
    TButton* button_ = nullptr;
};

TEST_F(RadioKeysOnScreen, TabEntersAGroupAtItsChoiceAndArrowsMoveInside) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(radios_[i]->TabStop(), i == 1) << "radio " << i;
    edit_->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return win::GetFocus() == edit_->Handle(); }));

    FocusAfter("Tab", radios_[1], "Tab enters the loose buttons at the checked one");
    FocusAfter("Tab", group_->Button(0), "the next Tab leaves them for the radio group's choice");
    FocusAfter("Tab", button_, "and the one after leaves the radio group");
    FocusAfter("shift+Tab", group_->Button(0), "Shift+Tab comes back to the group's choice");
    FocusAfter("Down", group_->Button(1), "Down moves inside the group");
    EXPECT_EQ(group_->ItemIndex(), 1) << "and chooses";
    FocusAfter("shift+Tab", radios_[1], "Shift+Tab goes back to the loose buttons' choice");
    FocusAfter("Down", radios_[2], "Down moves to the next loose button");
    EXPECT_TRUE(radios_[2]->Checked());
    EXPECT_FALSE(radios_[1]->Checked());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(radios_[i]->TabStop(), i == 2) << "radio " << i;
    FocusAfter("shift+Tab", edit_, "Shift+Tab leaves the loose buttons");
    FocusAfter("Tab", radios_[2], "and Tab enters them at the new choice");
    FocusAfter("Tab", group_->Button(1), "and the radio group at its new choice");
}

}  // namespace
}  // namespace qorvel::test::radio_keys
