// The guide to modal dialogs and form descriptions (docs/dialogs.md) works as written: its C++
// blocks are this file's code word for word, the dialog they build answers the keys as the guide
// says, and its form description, compiled in, makes a dialog that does the same.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "skin/compound/spin_edit.h"
#include "skin/controls/check_box.h"
#include "skin/controls/glyph_routines.h"
#include "skin/controls/panel.h"
#include "skin/controls/radio_group.h"
#include "skin/controls/skinned_button.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/support/modal_input.h"

namespace qorvel::test {
namespace {

// ---- The guide's code -------------------------------------------------------------------------------

// An options dialog: a check box, a radio group, a number and the OK and Cancel buttons.
class TOptionsDialog : public fw::TForm {
    FW_CLASS(TOptionsDialog, fw::TForm)
public:
    explicit TOptionsDialog(fw::TComponent* owner) : fw::TForm(owner) {
        SetCaption("Options");
        SetBorderStyle(fw::bsDialog);
        SetBounds(100, 100, 340, 230);
        Wrap = Add<skin::TsCheckBox>(10, 10, 150, 20, "&Wrap lines");
        Units = Add<skin::TsRadioGroup>(10, 40, 150, 100, "&Units");
        Units->Items()->Add("Metric");
        Units->Items()->Add("Imperial");
        LineWidth = Add<skin::TsSpinEdit>(180, 40, 80, 22, "");
        LineWidth->SetMinValue(40);
        LineWidth->SetMaxValue(200);
        auto* ok = Add<skin::TsButton>(150, 190, 80, 25, "OK");
        ok->SetModalResult(fw::mrOk);  // a click ends ShowModal with mrOk
        ok->SetDefault(true);          // Enter clicks it (unless another button has the focus)
        auto* cancel = Add<skin::TsButton>(240, 190, 80, 25, "Cancel");
        cancel->SetModalResult(fw::mrCancel);
        cancel->SetCancel(true);  // Escape clicks it
    }

    skin::TsCheckBox* Wrap;
    skin::TsRadioGroup* Units;
    skin::TsSpinEdit* LineWidth;

private:
    template <class T>
    T* Add(int left, int top, int width, int height, const char* caption) {
        auto* c = new T(this);  // the form owns it and frees it
        c->SetParent(this);     // and shows it
        c->SetBounds(left, top, width, height);
        c->SetCaption(caption);
        return c;
    }
};

struct Options {
    bool wrap = false;
    int units = 0;
    int lineWidth = 80;
};

// Shows the dialog; true when the user chose OK (false: Cancel, Escape or the close box).
bool EditOptions(Options& options) {
    TOptionsDialog dialog(nullptr);
    dialog.Wrap->SetChecked(options.wrap);
    dialog.Units->SetItemIndex(options.units);
    dialog.LineWidth->SetValue(options.lineWidth);
    if (dialog.ShowModal() != fw::mrOk) return false;
    options.wrap = dialog.Wrap->Checked();
    options.units = dialog.Units->ItemIndex();
    options.lineWidth = dialog.LineWidth->Value();
    return true;
}

// The same dialog, its controls read from the description compiled in as TDescribedOptions.form.
class TDescribedOptions : public fw::TForm {
    FW_CLASS(TDescribedOptions, fw::TForm)
public:
    explicit TDescribedOptions(fw::TComponent* owner) : fw::TForm(owner) {
        InitInheritedForm();  // reads the description named after the class
        Wrap = Find<skin::TsCheckBox>("Wrap");
        LineWidth = Find<skin::TsSpinEdit>("LineWidth");
    }

    skin::TsCheckBox* Wrap;
    skin::TsSpinEdit* LineWidth;

private:
    template <class T>
    T* Find(const char* name) {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (c == nullptr) throw fw::EComponentError(std::string("Component not found: ") + name);
        return c;
    }
};

// ---- The checks -------------------------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fenced blocks of `doc` that start with "```" + `language`.
std::vector<std::string> Blocks(const std::string& doc, const std::string& language) {
    std::vector<std::string> blocks;
    const std::string open = "```" + language + "\n";
    for (std::size_t at = doc.find(open); at != std::string::npos; at = doc.find(open, at)) {
        const std::size_t from = at + open.size();
        const std::size_t close = doc.find("```\n", from);
        if (close == std::string::npos) break;
        blocks.push_back(doc.substr(from, close - from));
        at = close + 4;
    }
    return blocks;
}

class DialogGuide : public DiagnosticFormTest {
protected:
    void RegisterClasses() override {
        skin::RegisterSkinnedButtons();
        skin::RegisterSkinnedCheckControls();
        skin::RegisterSkinnedContainers();
        skin::RegisterSpinEdits();
    }
    const std::string doc = ReadFile(QORVEL_SOURCE_DIR "/docs/dialogs.md");
};

TEST_F(DialogGuide, TheCodeBlocksAreThisFilesCode) {
    ASSERT_FALSE(doc.empty());
    const std::string source = ReadFile(QORVEL_SOURCE_DIR "/tests/skin/controls/dialog_docs_test.cpp");
    const std::vector<std::string> blocks = Blocks(doc, "cpp");
    ASSERT_GE(blocks.size(), 3u);
    for (const std::string& block : blocks)
        EXPECT_NE(source.find(block), std::string::npos) << "docs/dialogs.md shows code not compiled here:\n"
                                                         << block;
}

TEST_F(DialogGuide, TheDialogAnswersAsTheGuideSays) {
    struct Case {
        const char* name;
        win::UINT key;
        bool accepted;
    } cases[] = {{"Enter", win::VK_RETURN, true}, {"Escape", win::VK_ESCAPE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.lineWidth = 120;
        Script script;
        // Alt+W ticks "&Wrap lines", Down moves the units' choice, then the key ends the dialog.
        script.Then([&] {
            AltKey('W');
            PostKey(win::VK_TAB);
            PostKey(win::VK_DOWN);
            PostKey(c.key);
        });
        EXPECT_EQ(EditOptions(options), c.accepted);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(script.overran);
        EXPECT_EQ(options.wrap, c.accepted);
        EXPECT_EQ(options.units, c.accepted ? 1 : 0);
        EXPECT_EQ(options.lineWidth, 120);
    }
}

TEST_F(DialogGuide, TheDescriptionIsCompiledInAndMakesAWorkingDialog) {
    std::string description;
    for (const std::string& block : Blocks(doc, "text"))
        if (block.rfind("object ", 0) == 0) description = block;
    EXPECT_EQ(description,
              ReadFile(QORVEL_SOURCE_DIR "/tests/skin/controls/resources/forms/TDescribedOptions.form"));
    TDescribedOptions dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), "Options");
    EXPECT_EQ(dialog.LineWidth->Value(), 80) << "the description's Value";
    EXPECT_EQ(dialog.LineWidth->MaxValue(), 200);
    EXPECT_TRUE(dialog.Wrap->Checked());
    EXPECT_EQ(RunModal(&dialog, {[] { PostKey(win::VK_RETURN); }}), fw::mrOk);
    EXPECT_EQ(RunModal(&dialog, {[] { PostKey(win::VK_ESCAPE); }}), fw::mrCancel);
}

}  // namespace
}  // namespace qorvel::test
