// A control's own click, change or exit event that frees the control, its form or the form's skin
// provider: a program that does so unskinned must not crash skinned. One table over every library
// control class with such an event and every handler family (a framework standard control skinned by
// a window handler on a skinned form), each event reached by the user's input (mouse, Space, typing,
// arrows, focus leaving). Every row runs in a process of its own, so that the sanitizer build reports
// a use of freed memory to the row that made it and one row's freed heap never hides another's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/extctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/speedbtn.h"
#include "framework/vcl/stdctrls.h"
#include "framework/vcl/tabs.h"
#include "platform/controls/commctrl.h"
#include "platform/win/presenter.h"
#include "skin/compound/color_box.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/list_view.h"
#include "skin/compound/memo.h"
#include "skin/compound/month_calendar.h"
#include "skin/compound/page_control.h"
#include "skin/compound/spin_edit.h"
#include "skin/compound/status_bar.h"
#include "skin/compound/tab_control.h"
#include "skin/compound/tool_bar.h"
#include "skin/compound/tool_edit.h"
#include "skin/compound/tree_view.h"
#include "skin/compound/up_down.h"
#include "skin/controls/bit_button.h"
#include "skin/controls/check_box.h"
#include "skin/controls/combo_edit.h"
#include "skin/controls/gauge.h"
#include "skin/controls/glyph_routines.h"
#include "skin/controls/group_box.h"
#include "skin/controls/labels.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/controls/radio_group.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"
#include "skin/core/defaults.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/compound/free_rows.h"
#include "tests/skin/library_state_test.h"

namespace qorvel::test::freed_by_event {
namespace {

using namespace skin;
using namespace free_rows;

// How the user raises the event.
enum class Way {
    // The values index the name table in RowName, which starts at 0 in this same order, so a new
    // way needs its word added there at the same position.
    Click,   // a left click in the control's middle
    Space,   // Space pressed and released on the focused control
    Change,  // the control's own change: typing, an arrow key, a click on an item
    Exit,    // the focus moves on to another control of the form
};

// One line of the table, filled by position: the order of the members is the order of the values
// in Kinds(). A library control's line stops after `change` and keeps the handler list of -1,
// which RunRow takes as no window handler at all.
struct Kind {
    // Used twice: as the first part of the test's name, so it must be a plain identifier, and, for
    // a row with a handler list, as the class name written into that list. There it has to be the
    // framework's own class name.
    const char* name;
    // Makes the control on the form (its owner), at (20, 20).
    std::function<fw::TControl*(fw::TForm*)> make;
    // The ways the row set takes for this class.
    std::vector<Way> ways;
    // Binds the class's change event (Way::Change).
    std::function<void(fw::TControl*, Freer&)> bindChange;
    // Raises the change (Way::Change); null: type a letter into the focused control.
    std::function<void(fw::TControl*)> change;
    // The class list of the skin manager that gives it a window handler (handler families only).
    int handlerList = -1;
};

// T can't be deduced and is named in the table: it is the base class that declares OnChange, so
// one instance serves a library control and a standard one alike (TsEdit and TEdit both use
// TCustomEdit). The cast is unchecked, so a T the control doesn't derive from is undefined
// behaviour.
template <class T>
std::function<void(fw::TControl*, Freer&)> ChangeOf() {
    return [](fw::TControl* c, Freer& f) { Bind(static_cast<T*>(c)->OnChange, f); };
}

// A tool bar's own click is its button's.
template <class T>
fw::TControl* ToolBarWithButton(fw::TForm* f) {
    // The row's control is the bar, while the event belongs to the button inside it. The button is
    // owned by the form and only parented to the bar, and being the first one added it is what
    // ButtonOf finds at index 0.
    auto* bar = Place<T>(f, 200, 40);
    auto* button = new fw::TToolButton(f);
    button->SetParent(bar);
    return bar;
}
fw::TToolButton* ButtonOf(fw::TControl* bar) {
    return static_cast<fw::TToolBar*>(bar)->Buttons(0);
}
// Stands in the bindChange place of the table, which is why the tool bar rows use Way::Change:
// Way::Click would bind the bar's own OnClick and aim at the middle of the bar instead of at the
// button.
void ToolButtonClick(fw::TControl* bar, Freer& f) {
    Bind(ButtonOf(bar)->OnClick, f);
}
void ClickToolButton(fw::TControl* bar) {
    fw::TToolButton* b = ButtonOf(bar);
    // The width and height are read before the call starts. The click may free the bar, the button
    // or the form, so `b` must not be touched once ClickAt has returned.
    ClickAt(b, b->Width() / 2, b->Height() / 2);
}

// Builds the table anew on each call and creates no control, since the `make` functions are only
// stored. A line that lists Way::Change must give a bindChange, as RunRow calls it without a test;
// a null `change` is fine there and means that the letter A is typed.
std::vector<Kind> Kinds() {
    // Space and Exit both need a control that can hold the focus, and Exit is bound through a cast
    // to TWinControl. Classes without a window, such as the speed buttons and labels, therefore
    // take the click list alone.
    const std::vector<Way> button{Way::Click, Way::Space, Way::Exit};
    const std::vector<Way> edit{Way::Change, Way::Exit};
    const std::vector<Way> click{Way::Click};
    // The key goes to whatever has the focus, so the control passed in is ignored; these two work
    // only because RunRow focuses the control before it calls `change`.
    auto down = [](fw::TControl*) { Press(win::VK_DOWN); };
    auto right = [](fw::TControl*) { Press(win::VK_RIGHT); };
    return {
        // The library's controls.
        {"TsButton", [](fw::TForm* f) { return Place<TsButton>(f); }, button, nullptr, nullptr},
        {"TsBitBtn", [](fw::TForm* f) { return Place<TsBitBtn>(f); }, button, nullptr, nullptr},
        {"TsSpeedButton", [](fw::TForm* f) { return Place<TsSpeedButton>(f); }, click, nullptr, nullptr},
        {"TsCheckBox", [](fw::TForm* f) { return Place<TsCheckBox>(f); }, button, nullptr, nullptr},
        {"TsRadioButton", [](fw::TForm* f) { return Place<TsRadioButton>(f); }, button, nullptr, nullptr},
        {"TsEdit", [](fw::TForm* f) { return Place<TsEdit>(f); }, edit, ChangeOf<fw::TCustomEdit>(), nullptr},
        {"TsMaskEdit", [](fw::TForm* f) { return Place<TsMaskEdit>(f); }, edit, ChangeOf<fw::TCustomEdit>(),
         nullptr},
        {"TsMemo", [](fw::TForm* f) { return Place<TsMemo>(f, 120, 60); }, edit, ChangeOf<fw::TCustomEdit>(),
         nullptr},
        {"TsComboEdit", [](fw::TForm* f) { return Place<TsComboEdit>(f); }, edit, ChangeOf<fw::TCustomEdit>(),
         nullptr},
        {"TsCalcEdit", [](fw::TForm* f) { return Place<TsCalcEdit>(f); }, edit, ChangeOf<fw::TCustomEdit>(),
         [](fw::TControl*) { Press('7'); }},
        {"TsCurrencyEdit", [](fw::TForm* f) { return Place<TsCurrencyEdit>(f); }, edit,
         ChangeOf<fw::TCustomEdit>(), [](fw::TControl*) { Press('7'); }},
        {"TsDateEdit", [](fw::TForm* f) { return Place<TsDateEdit>(f); }, edit, ChangeOf<fw::TCustomEdit>(),
         [](fw::TControl*) { Press('1'); }},
        {"TsSpinEdit", [](fw::TForm* f) { return Place<TsSpinEdit>(f); }, edit, ChangeOf<fw::TCustomEdit>(),
         [](fw::TControl*) { Press('7'); }},
        {"TsDecimalSpinEdit", [](fw::TForm* f) { return Place<TsDecimalSpinEdit>(f); }, edit,
         ChangeOf<fw::TCustomEdit>(), [](fw::TControl*) { Press('7'); }},
        {"TsTimePicker", [](fw::TForm* f) { return Place<TsTimePicker>(f); }, edit,
         ChangeOf<fw::TCustomEdit>(), [](fw::TControl*) { Press(win::VK_UP); }},
        {"TsFilenameEdit", [](fw::TForm* f) { return Place<TsFilenameEdit>(f); }, edit,
         ChangeOf<fw::TCustomEdit>(), nullptr},
        {"TsDirectoryEdit", [](fw::TForm* f) { return Place<TsDirectoryEdit>(f); }, edit,
         ChangeOf<fw::TCustomEdit>(), nullptr},
        {"TsComboBox",
         [](fw::TForm* f) {
             // A drop-down list has no edit field to type into, so its change comes from the arrow
             // key, which needs an item to move to. The items are added while the stage is being
             // built, before RunRow binds the event, so filling the list can't set off the free.
             auto* c = Place<TsComboBox>(f);
             c->SetStyle(fw::csDropDownList);
             c->Items()->Add("One");
             c->Items()->Add("Two");
             return c;
         },
         edit, ChangeOf<fw::TCustomComboBox>(), down},
        {"TsComboBoxEx",
         [](fw::TForm* f) {
             auto* c = Place<TsComboBoxEx>(f);
             // The three -1 values mean no image, no selected image and no overlay; 0 is the
             // indent and the null pointer the item's data.
             c->ItemsEx()->AddItem("One", -1, -1, -1, 0, nullptr);
             c->ItemsEx()->AddItem("Two", -1, -1, -1, 0, nullptr);
             return c;
         },
         edit, ChangeOf<fw::TCustomComboBoxEx>(), down},
        {"TsColorBox", [](fw::TForm* f) { return Place<TsColorBox>(f); }, edit,
         ChangeOf<fw::TCustomComboBoxEx>(), down},
        {"TsPageControl",
         [](fw::TForm* f) {
             auto* c = Place<TsPageControl>(f, 200, 120);
             // Two pages are the least that works: the right arrow goes from the first tab to the
             // second, and with a single page it would have nowhere to go and the change would not
             // be raised.
             for (const char* caption : {"First", "Second"}) {
                 auto* page = new TsTabSheet(f);
                 page->SetPageControl(c);
                 page->SetCaption(caption);
             }
             return c;
         },
         edit, ChangeOf<fw::TCustomTabControl>(), right},
        {"TsTabControl",
         [](fw::TForm* f) {
             auto* c = Place<TsTabControl>(f, 200, 120);
             c->Tabs()->Add("First");
             c->Tabs()->Add("Second");
             return c;
         },
         edit, ChangeOf<fw::TCustomTabControl>(), right},
        {"TsListView",
         [](fw::TForm* f) {
             auto* c = Place<TsListView>(f, 200, 120);
             // In list style the items stand below one another, so the down arrow has a neighbour
             // to reach. In icon style they would lie side by side.
             c->SetViewStyle(fw::vsList);
             c->Items()->Add()->SetCaption("One");
             c->Items()->Add()->SetCaption("Two");
             return c;
         },
         edit, [](fw::TControl* c, Freer& f) { Bind(static_cast<fw::TCustomListView*>(c)->OnChange, f); },
         down},
        {"TsTreeView",
         [](fw::TForm* f) {
             auto* c = Place<TsTreeView>(f, 200, 120);
             // A null parent makes a top-level node. Both nodes are siblings, so the down arrow
             // moves between them without one having to be expanded first.
             c->Items()->Add(nullptr, "One");
             c->Items()->Add(nullptr, "Two");
             return c;
         },
         edit, [](fw::TControl* c, Freer& f) { Bind(static_cast<fw::TCustomTreeView*>(c)->OnChange, f); },
         down},
        {"TsRadioGroup",
         [](fw::TForm* f) {
             auto* c = Place<TsRadioGroup>(f, 200, 120);
             c->Items()->Add("One");
             c->Items()->Add("Two");
             return c;
         },
         {Way::Change},
         [](fw::TControl* c, Freer& f) { Bind(c->OnClick, f); },
         [](fw::TControl* c) {
             auto* group = static_cast<fw::TWinControl*>(c);
             // The last child is taken as the button of the last item: with two items that is
             // index 1, "Two". The click lands 8 pixels from its left edge, halfway down, and
             // picks it, which the group reports through its own OnClick.
             fw::TControl* second = group->Controls(group->ControlCount() - 1);
             ClickAt(second, 8, second->Height() / 2);
         }},
        {"TsUpDown",
         [](fw::TForm* f) { return Place<TsUpDown>(f, 20, 40); },
         {Way::Change},
         [](fw::TControl* c, Freer& f) { Bind(static_cast<fw::TCustomUpDown*>(c)->OnClick, f); },
         [](fw::TControl* c) { ClickAt(c, 10, 8); }},
        {"TsPanel", [](fw::TForm* f) { return Place<TsPanel>(f); }, click, nullptr, nullptr},
        {"TsGroupBox", [](fw::TForm* f) { return Place<TsGroupBox>(f, 120, 60); }, click, nullptr, nullptr},
        {"TsStatusBar", [](fw::TForm* f) { return Place<TsStatusBar>(f); }, click, nullptr, nullptr},
        {"TsToolBar", ToolBarWithButton<TsToolBar>, {Way::Change}, ToolButtonClick, ClickToolButton},
        {"TsLabel", [](fw::TForm* f) { return Place<TsLabel>(f); }, click, nullptr, nullptr},
        {"TsGauge", [](fw::TForm* f) { return Place<TsGauge>(f); }, click, nullptr, nullptr},
        {"TsMonthCalendar", [](fw::TForm* f) { return Place<TsMonthCalendar>(f, 220, 180); }, click, nullptr,
         nullptr},
        // The framework's standard controls, skinned by the window handlers of the form's adapter.
        {"TButton", [](fw::TForm* f) { return Place<fw::TButton>(f); }, button, nullptr, nullptr, tpButton},
        {"TBitBtn", [](fw::TForm* f) { return Place<fw::TBitBtn>(f); }, button, nullptr, nullptr, tpBitBtn},
        {"TCheckBox", [](fw::TForm* f) { return Place<fw::TCheckBox>(f); }, button, nullptr, nullptr,
         tpCheckBox},
        {"TRadioButton", [](fw::TForm* f) { return Place<fw::TRadioButton>(f); }, button, nullptr, nullptr,
         tpCheckBox},
        {"TSpeedButton", [](fw::TForm* f) { return Place<fw::TSpeedButton>(f); }, click, nullptr, nullptr,
         tpSpeedButton},
        {"TEdit", [](fw::TForm* f) { return Place<fw::TEdit>(f); }, edit, ChangeOf<fw::TCustomEdit>(),
         nullptr, tpEdit},
        {"TMemo", [](fw::TForm* f) { return Place<fw::TMemo>(f, 120, 60); }, edit,
         ChangeOf<fw::TCustomEdit>(), nullptr, tpEdit},
        {"TListBox",
         [](fw::TForm* f) {
             // The list box row binds OnClick as its change: moving the selection with an arrow
             // key raises that event too. Without items the key would select nothing.
             auto* c = Place<fw::TListBox>(f, 120, 60);
             c->Items()->Add("One");
             c->Items()->Add("Two");
             return c;
         },
         {Way::Change, Way::Exit},
         [](fw::TControl* c, Freer& f) { Bind(c->OnClick, f); },
         down,
         tpEdit},
        {"TComboBox",
         [](fw::TForm* f) {
             auto* c = Place<fw::TComboBox>(f);
             // Set up like the TsComboBox row. The difference lies in the last value of the line:
             // tpComboBox makes RunRow write "TComboBox" into that list of the manager.
             c->SetStyle(fw::csDropDownList);
             c->Items()->Add("One");
             c->Items()->Add("Two");
             return c;
         },
         edit, ChangeOf<fw::TCustomComboBox>(), down, tpComboBox},
        {"TGroupBox", [](fw::TForm* f) { return Place<fw::TGroupBox>(f, 120, 60); }, click, nullptr, nullptr,
         tpGroupBox},
        {"TPanel", [](fw::TForm* f) { return Place<fw::TPanel>(f); }, click, nullptr, nullptr, tpPanel},
        {"TStringGrid",
         [](fw::TForm* f) { return Place<fw::TStringGrid>(f, 200, 120); },
         {Way::Click, Way::Exit},
         nullptr,
         nullptr,
         tpGrid},
        {"TListView",
         [](fw::TForm* f) {
             auto* c = Place<fw::TListView>(f, 200, 120);
             c->SetViewStyle(fw::vsList);
             c->Items()->Add()->SetCaption("One");
             c->Items()->Add()->SetCaption("Two");
             return c;
         },
         edit, [](fw::TControl* c, Freer& f) { Bind(static_cast<fw::TCustomListView*>(c)->OnChange, f); },
         down, tpListView},
        {"TTreeView",
         [](fw::TForm* f) {
             auto* c = Place<fw::TTreeView>(f, 200, 120);
             c->Items()->Add(nullptr, "One");
             c->Items()->Add(nullptr, "Two");
             return c;
         },
         edit, [](fw::TControl* c, Freer& f) { Bind(static_cast<fw::TCustomTreeView*>(c)->OnChange, f); },
         down, tpTreeView},
        {"TTabControl",
         [](fw::TForm* f) {
             auto* c = Place<fw::TTabControl>(f, 200, 120);
             c->Tabs()->Add("First");
             c->Tabs()->Add("Second");
             return c;
         },
         edit, ChangeOf<fw::TCustomTabControl>(), right, tpTabControl},
        {"TPageControl",
         [](fw::TForm* f) {
             auto* c = Place<fw::TPageControl>(f, 200, 120);
             for (const char* caption : {"First", "Second"}) {
                 // A plain framework sheet, not the library's. RunRow lists only "TPageControl",
                 // so the sheet's own class is in none of the manager's lists.
                 auto* page = new fw::TTabSheet(f);
                 page->SetPageControl(c);
                 page->SetCaption(caption);
             }
             return c;
         },
         edit, ChangeOf<fw::TCustomTabControl>(), right, tpPageControl},
        {"TStatusBar", [](fw::TForm* f) { return Place<fw::TStatusBar>(f); }, click, nullptr, nullptr,
         tpStatusBar},
        {"TToolBar",
         ToolBarWithButton<fw::TToolBar>,
         {Way::Change},
         ToolButtonClick,
         ClickToolButton,
         tpToolBar},
    };
}

// Holds its Kind by value: the table that Kinds() returns is gone once Rows() ends, while the test
// framework keeps the rows for the whole run.
struct Row {
    Kind kind;
    Way way;
    Victim victim;
};

// Gives names such as TsButton_Space_Frees followed by the victim's name. They serve as test
// names, so they must be unique and hold only letters, digits and underscores.
std::string RowName(const Row& r) {
    static const char* const ways[] = {"Click", "Space", "Change", "Exit"};
    return std::string(r.kind.name) + "_" + ways[static_cast<int>(r.way)] + "_Frees" + VictimName(r.victim);
}

// Rows are named in failures, not dumped as bytes.
void PrintTo(const Row& r, std::ostream* os) {
    *os << RowName(r);
}

// Crosses each class's ways with the three victims: TsButton with three ways gives 9 rows, TsLabel
// with its click alone gives 3.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const Kind& k : Kinds())
        for (Way w : k.ways)
            for (Victim v : {Victim::Control, Victim::Form, Victim::Provider}) rows.push_back(Row{k, w, v});
    return rows;
}

// The whole row, in the row's own process: the control on the skinned stage, with a window handler
// only where the row names its list; the event deletes the victim.
[[noreturn]] void RunRow(const Row& r) {
    Stage stage(r.kind.make, [&r](TsSkinManager& manager) {
        // Every list is emptied before one is filled, so a library control's row runs with no
        // window handler listed and a standard control's row with its own class and no other.
        for (auto& list : manager.ThirdPartyLists) list->Clear();
        // The test must come before the index is used: -1 cast to an unsigned size would point far
        // outside the lists.
        if (r.kind.handlerList >= 0)
            manager.ThirdPartyLists[static_cast<std::size_t>(r.kind.handlerList)]->SetText(r.kind.name);
    });
    // Dangling as soon as the event has freed the control or its form. Each branch below raises
    // the event as its last use of this pointer.
    fw::TControl* control = stage.control;
    // Lives on this stack frame and not in the form, so `ran` can still be read after the victim
    // is gone. It has to be bound before any input is sent, hence the two separate switches.
    Freer freer{stage.VictimOf(r.victim), How::Delete};
    switch (r.way) {
        case Way::Click:
        case Way::Space:
            Bind(control->OnClick, freer);
            break;
        case Way::Change:
            r.kind.bindChange(control, freer);
            break;
        case Way::Exit:
            // An unchecked cast: only a windowed class may list Way::Exit.
            Bind(static_cast<fw::TWinControl*>(control)->OnExit, freer);
            break;
    }

    switch (r.way) {
        case Way::Click:
            ClickAt(control, control->Width() / 2, control->Height() / 2);
            break;
        case Way::Space:
            // A key press goes to the focused control, so without this the Space would land
            // elsewhere and OnClick would not be raised.
            Focus(control);
            Press(win::VK_SPACE);
            break;
        case Way::Change:
            Focus(control);
            if (r.kind.change)
                r.kind.change(control);
            else
                Press('A');
            break;
        case Way::Exit:
            // The control must have the focus first, or moving it to `stage.away` would not be an
            // exit from this control.
            Focus(control);
            stage.away->SetFocus();
            Process();
            break;
    }
    // Ends the process, as a function marked noreturn must never come back. Input that missed the
    // control gives a different exit code, so a row whose event was never raised fails instead of
    // passing for lack of a crash.
    stage.End(freer.ran ? kPassed : kEventNotRaised);
}

class FreedByOwnEvent : public SkinLibraryTest, public ::testing::WithParamInterface<Row> {};

// The parent process only waits for the child and checks its exit code; the stage is built in the
// child. The empty pattern accepts any error output, so the code alone decides, and death by a
// signal fails the row as well.
TEST_P(FreedByOwnEvent, LeavesTheFreedObjectsAlone) {
    const Row& r = GetParam();
    // This style starts the test program again for each row and runs just this test up to
    // EXPECT_EXIT, where a plain fork would copy the parent's heap. The child finds its row by
    // name, so Rows() must give the same table in every run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunRow(r), ::testing::ExitedWithCode(kPassed), "")
        << "exit code " << kEventNotRaised << ": the event was never raised";
}

std::string NameOf(const ::testing::TestParamInfo<Row>& row) {
    return RowName(row.param);
}

// Without NameOf the rows would be numbered, and both a failure and a test filter would show an
// index instead of class, way and victim.
INSTANTIATE_TEST_SUITE_P(Table, FreedByOwnEvent, ::testing::ValuesIn(Rows()), NameOf);

}  // namespace
}  // namespace qorvel::test::freed_by_event
