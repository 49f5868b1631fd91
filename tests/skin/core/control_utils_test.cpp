// Small routines over the control tree: owners, names, text flags and layout, and actions on
// children.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/vcl_utils.h"
#include "tests/skin/library_state_test.h"

namespace qorvel::test {
namespace {

using namespace skin;

class ControlUtilsTest : public SkinLibraryTest {
protected:
    // The base set-up runs before the form is made, and TearDown deletes the form before the base
    // tears down, so the form lives wholly within the state the base fixture prepares. Keep this
    // nesting when adding to either method.
    void SetUp() override {
        SkinLibraryTest::SetUp();
        form = new fw::TForm(fw::Application);
        form->SetBounds(10, 10, 400, 300);
    }
    void TearDown() override {
        delete form;
        SkinLibraryTest::TearDown();
    }
    // Makes a control with its owner and parent given separately, since the tests need both: the
    // owner decides where a name is looked up, the parent where the control is laid out. The
    // rectangle holds edges, not a size, so {200, 0, 300, 100} becomes left 200, width 100. The
    // tests never delete what this returns; it belongs to its owner, which is the form or
    // something the form owns.
    template <class T>
    T* Add(fw::TComponent* owner, fw::TWinControl* parent, const std::string& name, const win::RECT& r) {
        T* c = new T(owner);
        c->SetName(name);
        if constexpr (std::is_base_of_v<fw::TLabel, T>) c->SetAutoSize(false);  // keeps the size given
        c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
        c->SetParent(parent);
        return c;
    }
    fw::TForm* form = nullptr;
};

TEST_F(ControlUtilsTest, NameLookUpAndOwners) {
    auto* frame = Add<fw::TFrame>(form, form, "TopFrame", {0, 0, 200, 100});
    auto* nameEdit = Add<fw::TEdit>(frame, frame, "NameEdit", {5, 5, 100, 25});
    auto* panel = Add<fw::TPanel>(form, form, "SidePanel", {200, 0, 300, 100});
    // The same name as the frame's edit is possible because the owner differs. It lets the rows
    // below show which of the two edits a lookup reaches.
    Add<fw::TEdit>(panel, panel, "NameEdit", {5, 5, 90, 25});
    struct Row {
        const char* name;
        fw::TComponent* expected;
    };
    // Names match without regard to case, and a dotted name goes through a frame. The panel owns a
    // NameEdit just as the frame does, yet "SidePanel.NameEdit" finds nothing, and a bare
    // "NameEdit" finds nothing because the form does not own either edit directly. An empty part
    // on either side of the dot gives null as well.
    const Row rows[] = {
        {"TopFrame.NameEdit", nameEdit},
        {"topframe.nameedit", nameEdit},
        {"SidePanel", panel},
        {"SIDEPANEL", panel},
        {"SidePanel.NameEdit", nullptr},
        {"NameEdit", nullptr},
        {".NameEdit", nullptr},
        {"TopFrame.", nullptr},
        {"Missing.NameEdit", nullptr},
        {"", nullptr},
    };
    for (const Row& r : rows) EXPECT_EQ(GetControlByName(form, r.name), r.expected) << r.name;
    EXPECT_EQ(GetControlByName(nullptr, "SidePanel"), nullptr);

    EXPECT_EQ(GetOwnerForm(nameEdit), form);
    EXPECT_EQ(GetOwnerFrame(nameEdit), frame);
    // A frame counts as its own owner frame, while the panel, owned straight by the form, has
    // none.
    EXPECT_EQ(GetOwnerFrame(frame), frame);
    EXPECT_EQ(GetOwnerFrame(panel), nullptr);
    EXPECT_EQ(GetOwnerForm(nullptr), nullptr);
    EXPECT_EQ(GetParentFormHandle(nameEdit->Handle()), form->Handle());
    // The form's own handle is answered with itself, so a caller need not check whether it already
    // holds the top one.
    EXPECT_EQ(GetParentFormHandle(form->Handle()), form->Handle());
}

TEST_F(ControlUtilsTest, AlignmentShiftsAndChildRanges) {
    auto* box = Add<fw::TPanel>(form, form, "Box", {0, 0, 200, 150});
    auto align = [&](fw::TControl* c, fw::TAlign a) { c->SetAlign(a); };
    align(Add<fw::TPanel>(form, box, "Top1", {0, 0, 10, 10}), fw::alTop);
    align(Add<fw::TPanel>(form, box, "Top2", {0, 0, 10, 13}), fw::alTop);
    auto* hiddenTop = Add<fw::TPanel>(form, box, "HiddenTop", {0, 0, 10, 100});
    // Hidden before it is aligned, so its height of 100 must not count; if it did, the top shift
    // would be 123 instead of 23.
    hiddenTop->SetVisible(false);
    align(hiddenTop, fw::alTop);
    align(Add<fw::TPanel>(form, box, "Bottom", {0, 0, 10, 7}), fw::alBottom);
    align(Add<fw::TLabel>(form, box, "LeftLabel", {0, 0, 5, 10}), fw::alLeft);
    align(Add<fw::TPanel>(form, box, "Right", {0, 0, 9, 10}), fw::alRight);
    struct Row {
        fw::TAlign align;
        bool graphic;
        int expected;
    };
    // Top and bottom add up heights, left and right add up widths: Top1 and Top2 give 10 + 13 =
    // 23. The label is a graphic control without a window of its own, so its width of 5 counts
    // only when the graphic flag is set. No child uses alClient or alNone, and both give 0.
    const Row rows[] = {{fw::alTop, false, 23}, {fw::alBottom, false, 7}, {fw::alLeft, false, 0},
                        {fw::alLeft, true, 5},  {fw::alRight, false, 9},  {fw::alClient, true, 0},
                        {fw::alNone, true, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(GetAlignShift(box, r.align, r.graphic), r.expected) << r.align << " " << r.graphic;

    auto* range = Add<fw::TPanel>(form, form, "Range", {0, 160, 200, 260});
    EXPECT_EQ(GetCtrlRange(range, 0), 0);
    Add<fw::TPanel>(form, range, "A", {15, 20, 40, 30});
    Add<fw::TLabel>(form, range, "B", {30, 5, 90, 12});
    // The range runs from the smallest near edge to the largest far edge, which may belong to
    // different children: A starts at 15 and B ends at 90, giving 75. Down the panel it is B's top
    // 5 to A's bottom 30, giving 25.
    EXPECT_EQ(GetCtrlRange(range, 0), 90 - 15);
    EXPECT_EQ(GetCtrlRange(range, 1), 30 - 5);
    // A direction other than 0 or 1 gives 0, even with children present.
    EXPECT_EQ(GetCtrlRange(range, 2), 0);
}

TEST_F(ControlUtilsTest, TextFlagsFollowAlignmentAndReadingOrder) {
    auto* label = Add<fw::TLabel>(form, form, "Label", {0, 0, 50, 20});
    struct Row {
        fw::TBiDiMode mode;
        fw::TAlignment alignment;
        unsigned expected;
    };
    constexpr unsigned base = 0x40 | 0x04;  // expand tabs, centred vertically
    constexpr unsigned rtl = 0x00020000;    // right-to-left reading
    // Right-to-left mode swaps left and right, so left-justified text gets the right-align bit:
    // 0x44 | 2 | 0x20000 = 0x20046. Right-justified text then carries no alignment bit, as left
    // alignment is the zero value. Centred text only gains the reading bit.
    const Row rows[] = {
        {fw::bdLeftToRight, fw::taLeftJustify, base},
        {fw::bdLeftToRight, fw::taRightJustify, base | 2},
        {fw::bdLeftToRight, fw::taCenter, base | 1},
        {fw::bdRightToLeft, fw::taLeftJustify, base | 2 | rtl},
        {fw::bdRightToLeft, fw::taRightJustify, base | rtl},
        {fw::bdRightToLeft, fw::taCenter, base | 1 | rtl},
    };
    for (const Row& r : rows) {
        label->SetBiDiMode(r.mode);
        EXPECT_EQ(GetStringFlags(label, r.alignment), r.expected) << r.mode << " " << r.alignment;
        // The second argument says whether the control's own direction is taken as it is or turned
        // round, so the two calls must always disagree.
        EXPECT_EQ(LeftToRight(label, true), r.mode == fw::bdLeftToRight);
        EXPECT_EQ(LeftToRight(label, false), r.mode != fw::bdLeftToRight);
    }
}

TEST_F(ControlUtilsTest, ActionsOnChildren) {
    auto* panel = Add<fw::TPanel>(form, form, "Panel", {0, 0, 300, 200});
    auto* inner = Add<fw::TPanel>(form, panel, "Inner", {0, 100, 100, 150});
    // The first two edits are each unfit for focus in one way, disabled or without a tab stop.
    // Wanted comes next, ahead of the combo box, so focus landing on it shows that both were
    // passed over.
    auto* disabled = Add<fw::TEdit>(form, panel, "Disabled", {5, 5, 100, 25});
    auto* noStop = Add<fw::TEdit>(form, panel, "NoStop", {5, 30, 100, 50});
    auto* wanted = Add<fw::TEdit>(form, panel, "Wanted", {5, 55, 100, 75});
    auto* combo = Add<fw::TComboBox>(form, panel, "Combo", {5, 80, 100, 100});
    disabled->SetEnabled(false);
    noStop->SetTabStop(false);
    // A control can take the focus only once its window is showing, so this must come before
    // SetPanelFocus.
    form->Show();
    SetPanelFocus(panel);
    EXPECT_TRUE(wanted->Focused());

    // Filled only when no edit or combo box is empty.
    for (fw::TControl* c : {static_cast<fw::TControl*>(disabled), static_cast<fw::TControl*>(noStop),
                            static_cast<fw::TControl*>(wanted), static_cast<fw::TControl*>(combo)})
        c->SetText("x");
    EXPECT_TRUE(CheckPanelFilled(panel));
    combo->SetText("");
    EXPECT_FALSE(CheckPanelFilled(panel));
    // The inner panel has no children, so nothing in it is empty and it counts as filled.
    EXPECT_TRUE(CheckPanelFilled(inner));

    wanted->SetText("abc");
    wanted->SelectAll();
    EXPECT_TRUE(AllEditSelected(wanted));
    // Selects "bc", which reaches the end of the text but misses its first character; a selection
    // counts as full only if it covers everything.
    wanted->SetSelStart(1);
    wanted->SetSelLength(2);
    EXPECT_FALSE(AllEditSelected(wanted));
    wanted->SetText("");
    // With no text, the empty selection already covers all of it.
    EXPECT_TRUE(AllEditSelected(wanted));

    SetControlsEnabled(panel, false);
    EXPECT_FALSE(wanted->Enabled());
    EXPECT_FALSE(combo->Enabled());
    // The edit and the combo box are switched off, but a nested panel keeps its state.
    EXPECT_TRUE(inner->Enabled());
    SetControlsEnabled(panel, true);
    // This edit was disabled before the first call, yet it ends up enabled: the routine sets the
    // state it is given and does not bring back an earlier one.
    EXPECT_TRUE(disabled->Enabled());

    // A child window without a frame: its client area starts at its top-left corner.
    win::RECT r{};
    MVClientRect(inner->Handle(), r);
    // The panel sits at top 100 in its parent, but the rectangle is measured from the panel
    // itself, so only its size of 100 by 50 remains.
    EXPECT_EQ(r, (win::RECT{0, 0, 100, 50}));
}

}  // namespace
}  // namespace qorvel::test
