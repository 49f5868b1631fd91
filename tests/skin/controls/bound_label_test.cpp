// The caption label of an edit-like control: creation, the four layouts, the maximum width, and
// who frees the label.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/bound_label.h"
#include "skin/controls/labels.h"
#include "skin/core/common_data.h"
#include "tests/skin/library_state_test.h"

namespace qorvel::test {
namespace {

using namespace skin;

class BoundLabelTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        form = new fw::TForm(fw::Application);
        form->SetBounds(0, 0, 400, 300);
        edit = new fw::TEdit(form);
        edit->SetName("Edit1");
        edit->SetParent(form);
        edit->SetBounds(100, 50, 120, 21);
        skinData = std::make_unique<TsCommonData>(edit, false);
        bound = std::make_unique<TsBoundLabel>(edit, skinData.get());
    }
    void TearDown() override {
        bound.reset();
        skinData.reset();
        delete form;
        SkinLibraryTest::TearDown();
    }
    fw::TForm* form = nullptr;
    fw::TEdit* edit = nullptr;
    std::unique_ptr<TsCommonData> skinData;
    std::unique_ptr<TsBoundLabel> bound;
};

TEST_F(BoundLabelTest, ActivatingMakesALabelNamedAfterTheControl) {
    EXPECT_EQ(bound->TheLabel(), nullptr);
    EXPECT_TRUE(bound->UseSkinColor());
    bound->SetActive(true);
    TsEditLabel* label = bound->TheLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Name(), "Edit1Label");
    EXPECT_EQ(label->Caption(), "Edit1");
    EXPECT_EQ(bound->Caption(), "Edit1");
    EXPECT_EQ(label->Owner(), edit);
    EXPECT_EQ(label->Parent(), form);
    EXPECT_EQ(label->FocusControl(), edit);
    EXPECT_EQ(label->BoundLabel(), bound.get());
    EXPECT_TRUE(label->Visible());
    EXPECT_EQ(label->Alignment(), fw::taRightJustify);  // sclLeft

    bound->SetCaption("Name:");
    EXPECT_EQ(label->Caption(), "Name:");
    bound->SetUseSkinColor(false);
    EXPECT_FALSE(bound->UseSkinColor());

    bound->SetActive(false);
    EXPECT_EQ(bound->TheLabel(), nullptr);
    EXPECT_EQ(edit->FindComponent("Edit1Label"), nullptr);
    EXPECT_TRUE(bound->UseSkinColor());
}

TEST_F(BoundLabelTest, FourLayouts) {
    bound->SetCaption("Port");
    bound->SetActive(true);
    TsEditLabel* label = bound->TheLabel();
    const int w = label->Width(), h = label->Height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    struct Row {
        TsCaptionLayout layout;
        int indent;
        int left, top;
        fw::TAlignment alignment;
    };
    // The edit: Left 100, Top 50, Width 120, Height 21.
    const Row rows[] = {
        {sclLeft, 0, 100 - w - 4, 50 + (21 - h) / 2 - 1, fw::taRightJustify},
        {sclLeft, 6, 100 - w - 4 - 6, 50 + (21 - h) / 2 - 1, fw::taRightJustify},
        {sclTopLeft, 0, 100, 50 - h, fw::taLeftJustify},
        {sclTopLeft, 3, 100, 50 - h - 3, fw::taLeftJustify},
        {sclTopCenter, 2, 100 + (120 - w) / 2, 50 - h - 2, fw::taCenter},
        {sclTopRight, 0, 100 + 120 - w, 50 - h, fw::taRightJustify},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.layout));
        bound->SetLayout(r.layout);
        bound->SetIndent(r.indent);
        EXPECT_EQ(label->Left(), r.left);
        EXPECT_EQ(label->Top(), r.top);
        EXPECT_EQ(label->Alignment(), r.alignment);
        EXPECT_EQ(label->Parent(), form);
    }
    // The control moves: the label follows when the control aligns it.
    bound->SetLayout(sclLeft);
    bound->SetIndent(0);
    edit->SetBounds(200, 80, 120, 21);
    bound->AlignLabel();
    EXPECT_EQ(label->Left(), 200 - w - 4);
    EXPECT_EQ(label->Top(), 80 + (21 - h) / 2 - 1);
}

TEST_F(BoundLabelTest, MaximumWidthWrapsAndKeepsTheLabelBesideTheControl) {
    bound->SetCaption("A caption that is much longer than forty pixels");
    bound->SetActive(true);
    TsEditLabel* label = bound->TheLabel();
    bound->SetMaxWidth(40);
    EXPECT_FALSE(label->AutoSize());
    EXPECT_TRUE(label->WordWrap());
    EXPECT_EQ(label->Width(), 40);
    EXPECT_GE(label->Height(), edit->Height());
    // Left of the control with the usual gap, never over it.
    EXPECT_EQ(label->Left() + label->Width(), 100 - 4);
    for (TsCaptionLayout layout : {sclTopLeft, sclTopCenter, sclTopRight}) {
        bound->SetLayout(layout);
        EXPECT_EQ(label->Top() + label->Height(), 50);
        EXPECT_EQ(label->Width(), 40);
    }
    // Back to a self-sizing label.
    bound->SetMaxWidth(0);
    bound->SetLayout(sclTopLeft);
    EXPECT_TRUE(label->AutoSize());
}

TEST_F(BoundLabelTest, FontWhileInactiveIsNotKept) {
    fw::TFont font;
    font.SetSize(20);
    bound->SetFont(&font);
    bound->SetActive(true);
    EXPECT_NE(bound->TheLabel()->Font()->Size(), 20);
    bound->SetFont(&font);
    EXPECT_EQ(bound->TheLabel()->Font()->Size(), 20);
    EXPECT_EQ(bound->Font(), bound->TheLabel()->Font());
}

TEST_F(BoundLabelTest, InvisibleControlHidesTheLabelAndAligningDoesNothing) {
    edit->SetVisible(false);
    bound->SetActive(true);
    TsEditLabel* label = bound->TheLabel();
    EXPECT_FALSE(label->Visible());
    const win::RECT before = label->BoundsRect();
    bound->SetIndent(30);
    EXPECT_EQ(label->BoundsRect().left, before.left);
}

TEST_F(BoundLabelTest, LabelFreedWithItsParentIsNotFreedAgain) {
    // The label is owned by the edit but sits on the edit's parent: freeing that parent frees it
    // first; the bound label must not free it a second time (checked by the address sanitizer).
    auto* panel = new fw::TPanel(form);
    panel->SetParent(form);
    edit->SetParent(panel);
    bound->SetActive(true);
    ASSERT_EQ(bound->TheLabel()->Parent(), panel);
    bound.reset();  // the bound label goes first, as when the edit is freed
    EXPECT_EQ(edit->FindComponent("Edit1Label"), nullptr);

    bound = std::make_unique<TsBoundLabel>(edit, skinData.get());
    bound->SetActive(true);
    ASSERT_NE(bound->TheLabel(), nullptr);
    // Now the parent goes first: it frees its children, the edit and the label among them.
    skinData->HostControl = nullptr;
    delete panel;
    edit = nullptr;
    EXPECT_EQ(bound->TheLabel(), nullptr);
    EXPECT_FALSE(bound->Active());
}

}  // namespace
}  // namespace qorvel::test
