// The skinned combo boxes' hot and focused looks by injected input on the diagnostic skin: the
// whole box turns hot with the mouse over any part of it (the text part, an inner window of its own,
// as well as the button) and cold again outside it, and a click into the text gives it the focused
// look, which stays when the mouse leaves; so do Tab, SetFocus and ActiveControl.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/vcl/forms.h"
#include "skin/compound/color_box.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kBoxW = 160, kBoxH = 24;

struct ComboCase {
    const char* name;
    // Makes the box on the form; it returns the box and its skin state.
    std::function<fw::TWinControl*(fw::TForm*, TsCommonData**)> make;
};

template <class T>
T* Place(fw::TForm* form, TsCommonData** skin) {
    auto* c = new T(form);
    c->SetBounds(60, 50, kBoxW, kBoxH);
    c->SetParent(form);
    *skin = c->SkinData();
    return c;
}

class ComboStatesTest : public DiagnosticFormTest, public ::testing::WithParamInterface<ComboCase> {
protected:
    void RegisterClasses() override {
        RegisterSkinnedEdits();
        RegisterColorBox();
    }
    // The section and state of the box's frame (the left edge, half way down), as the screen
    // shows it.
    DiagPixel Frame() const { return Decode(WindowPixel(box->Handle(), 1, kBoxH / 2)); }
    int Section() const { return manager->GetSkinIndex("COMBOBOX") + 1; }

    fw::TWinControl* box = nullptr;
    TsCommonData* skin = nullptr;
};

TEST_P(ComboStatesTest, HotOverEveryPartAndFocusedAfterAClickIntoTheText) {
    box = GetParam().make(form, &skin);
    Process();
    ASSERT_TRUE(skin->Skinned());
    MoveMouse(ClientPoint(form->Handle(), 10, 10));
    Process();
    ASSERT_EQ(Frame().section, Section());
    ASSERT_EQ(Frame().state, 0) << "cold before the mouse comes";

    // The text part, the middle and the button: every part of the box makes it hot.
    for (const int x : {8, kBoxW / 2, kBoxW - 8}) {
        SCOPED_TRACE(x);
        MoveMouse(ClientPoint(box->Handle(), x, kBoxH / 2));
        Process();
        EXPECT_TRUE(skin->Hovered);
        EXPECT_EQ(Frame().state, 1);
    }
    MoveMouse(ClientPoint(form->Handle(), 10, 10));
    Process();
    EXPECT_FALSE(skin->Hovered);
    EXPECT_EQ(Frame().state, 0) << "cold again outside";

    // A click into the text: the box is focused, and stays so without the mouse over it. (A box
    // without an edit part drops its list down: a second click closes it.)
    Click(ClientPoint(box->Handle(), 12, kBoxH / 2));
    if (win::SendMessage(box->Handle(), win::CB_GETDROPPEDSTATE, 0, 0) != 0)
        Click(ClientPoint(box->Handle(), 12, kBoxH / 2));
    MoveMouse(ClientPoint(form->Handle(), 10, 10));
    Process();
    EXPECT_TRUE(skin->HasFocus);
    EXPECT_EQ(form->ActiveControl(), box);
    EXPECT_EQ(Frame().state, 1) << "focused look";

    // The focus goes elsewhere: the box looks normal again.
    auto* other = new TsEdit(form);
    other->SetBounds(60, 120, 100, 22);
    other->SetParent(form);
    Process();
    Click(ClientPoint(other->Handle(), 10, 10));
    MoveMouse(ClientPoint(form->Handle(), 10, 10));
    Process();
    EXPECT_FALSE(skin->HasFocus);
    EXPECT_EQ(Frame().state, 0);
}

TEST_P(ComboStatesTest, FocusedLookByTabSetFocusAndActiveControl) {
    // An edit before the box in the tab order, and one after it to take the focus away again.
    auto* before = new TsEdit(form);
    before->SetBounds(60, 10, 100, 22);
    before->SetParent(form);
    box = GetParam().make(form, &skin);
    auto* after = new TsEdit(form);
    after->SetBounds(60, 120, 100, 22);
    after->SetParent(form);
    Process();
    ASSERT_TRUE(skin->Skinned());
    const struct {
        const char* how;
        std::function<void()> focus;
    } ways[] = {
        {"Tab",
         [&] {
             before->SetFocus();
             Process();
             PressKey(win::VK_TAB);
         }},
        {"SetFocus", [&] { box->SetFocus(); }},
        {"ActiveControl", [&] { form->SetActiveControl(box); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        after->SetFocus();
        Process();
        ASSERT_EQ(Frame().state, 0);
        way.focus();
        Process();
        EXPECT_EQ(form->ActiveControl(), box);
        EXPECT_TRUE(skin->HasFocus);
        EXPECT_EQ(Frame().section, Section());
        EXPECT_EQ(Frame().state, 1) << "focused look";
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, ComboStatesTest,
                         ::testing::Values(ComboCase{"ComboBox",
                                                     [](fw::TForm* f, TsCommonData** s) {
                                                         auto* c = Place<TsComboBox>(f, s);
                                                         c->SetStyle(fw::csDropDown);
                                                         c->Items()->Add("Probe");
                                                         c->SetItemIndex(0);
                                                         return c;
                                                     }},
                                           ComboCase{"ComboBoxEx",
                                                     [](fw::TForm* f, TsCommonData** s) {
                                                         auto* c = Place<TsComboBoxEx>(f, s);
                                                         c->ItemsEx()->AddItem("Probe", -1, -1, -1, 0,
                                                                               nullptr);
                                                         c->SetItemIndex(0);
                                                         return c;
                                                     }},
                                           ComboCase{"ColorBox",
                                                     [](fw::TForm* f, TsCommonData** s) {
                                                         auto* c = Place<TsColorBox>(f, s);
                                                         c->SetItemIndex(0);
                                                         return c;
                                                     }}),
                         [](const ::testing::TestParamInfo<ComboCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace qorvel::test
