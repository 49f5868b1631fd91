// A program's handler frees the control whose event it is, its form or the form's skin provider, on
// a skinned form, by the input that raises the event: Tab out of a control, the pointer coming and
// going, a day clicked or taken from a popup calendar, "=" typed into a calculator, a column's
// header clicked, a splitter dragged, a form's OnPaint or the program's own WindowProc during a
// resize, a caption change, a maximize or an activation change. Freed through Free() (or a form's
// Release()), the frames above the event go on over live objects and the message loop frees the
// victim afterwards; freed by a plain delete, the frames survive it in every build. Every row runs in a
// process of its own (tests/skin/compound/free_rows.h).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/comboex.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/splitter.h"
#include "framework/vcl/stdctrls.h"
#include "skin/compound/calc_form.h"
#include "skin/compound/color_box.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/list_view.h"
#include "skin/compound/month_calendar.h"
#include "skin/compound/popup_calendar.h"
#include "skin/controls/check_box.h"
#include "skin/controls/labels.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"
#include "tests/skin/compound/free_rows.h"
#include "tests/skin/library_state_test.h"

namespace qorvel::test::free_from_event {
namespace {

using namespace skin;
using namespace free_rows;

struct Scenario {
    const char* name;
    // Makes the control on the form, at (20, 20).
    std::function<fw::TControl*(fw::TForm*)> make;
    // Binds the event to the freer (the form's events through the form).
    std::function<void(Stage&, Freer&)> bind;
    // What the user does.
    std::function<void(Stage&)> act;
};

template <class T>
fw::TControl* Plain(fw::TForm* f) {
    return Place<T>(f);
}

void BindExit(Stage& s, Freer& f) {
    Bind(static_cast<fw::TWinControl*>(s.control)->OnExit, f);
}
void TabOut(Stage& s) {
    static_cast<fw::TWinControl*>(s.control)->SetFocus();
    Process();
    Press(win::VK_TAB);
}
void BindEnter(Stage& s, Freer& f) {
    Bind(s.control->OnMouseEnter, f);
}
void BindLeave(Stage& s, Freer& f) {
    Bind(s.control->OnMouseLeave, f);
}
// The pointer comes from the far button over the control's left part (an edit's text), then goes
// back (the points are taken first: the event may free the form).
void PointerInAndOut(Stage& s) {
    const win::POINT away = s.away->ClientToScreen(win::POINT{5, 5});
    const win::POINT over = s.control->ClientToScreen(win::POINT{10, s.control->Height() / 2});
    for (const win::POINT& at : {away, over, away}) {
        win::presenter::MouseMove(at);
        Process();
    }
}
// The pointer comes over the control, then leaves the form for the desktop.
void PointerInAndOffTheForm(Stage& s) {
    const win::POINT away = s.away->ClientToScreen(win::POINT{5, 5});
    const win::POINT over = s.control->ClientToScreen(win::POINT{10, s.control->Height() / 2});
    const win::POINT off = s.form->ClientToScreen(win::POINT{s.form->Width() + 60, 10});
    for (const win::POINT& at : {away, over, off}) {
        win::presenter::MouseMove(at);
        Process();
    }
}
void BindPaint(Stage& s, Freer& freer) {
    Bind(s.form->OnPaint, freer);
}
void Resize(Stage& s) {
    s.form->SetBounds(s.form->Left(), s.form->Top(), s.form->Width() + 40, s.form->Height() + 30);
    Process();
}

fw::TControl* Label(fw::TForm* f) {
    auto* l = new TsLabel(f);
    l->SetCaption("Label");
    l->SetAutoSize(false);
    l->SetBounds(20, 20, 120, 26);
    l->SetParent(f);
    return l;
}

template <class T>
fw::TControl* Editable(fw::TForm* f) {
    auto* c = Place<T>(f);
    c->SetStyle(fw::csDropDown);
    c->Items()->Add("One");
    return c;
}

template <class T>
fw::TControl* EditableEx(fw::TForm* f) {
    auto* c = Place<T>(f);
    c->SetStyle(fw::csExDropDown);
    if (c->ItemsEx()->Count() == 0) c->ItemsEx()->AddItem("One", -1, -1, -1, 0, nullptr);
    return c;
}

template <class T>
void BindChange(Stage& s, Freer& f) {
    Bind(static_cast<T*>(s.control)->OnChange, f);
}

// A day of the middle row of a calendar's grid, one column off the selected day's.
void ClickADay(TsMonthCalendar* calendar) {
    TsCalendGrid* grid = calendar->Grid();
    const int col = (grid->Col() + 1) % grid->ColCount();
    const win::RECT r = grid->CellRect(col, 3);
    ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

fw::TControl* DateEdit(fw::TForm* f) {
    auto* e = Place<TsDateEdit>(f);
    e->SetDate(fw::EncodeDate(2024, 3, 5));
    return e;
}
// The calendar dropped down by a click on the date edit's button.
TsPopupCalendar* DropCalendar(Stage& s) {
    auto* edit = static_cast<TsDateEdit*>(s.control);
    edit->SetFocus();
    Process();
    TsEditButton* b = edit->Button();
    ClickAt(b, b->Width() / 2, b->Height() / 2);
    return edit->Popup();
}

// The program's own window procedure, put before the form's: the form's handling first, then the
// freer on WM_SIZE.
struct SizeHook {
    fw::TWndMethod previous;
    Freer* freer = nullptr;
    void Proc(fw::TMessage& m) {
        const win::UINT msg = m.Msg;
        previous(m);
        if (msg == win::WM_SIZE) freer->Run(m);
    }
};
SizeHook g_sizeHook;

std::vector<Scenario> Scenarios() {
    return {
        {"TsEdit_TabOut", Plain<TsEdit>, BindExit, TabOut},
        {"TsButton_TabOut", Plain<TsButton>, BindExit, TabOut},
        {"TsCheckBox_TabOut", Plain<TsCheckBox>, BindExit, TabOut},
        {"TsComboBox_TabOut", Editable<TsComboBox>, BindExit, TabOut},
        {"TEdit_TabOut", Plain<fw::TEdit>, BindExit, TabOut},
        {"TsSpeedButton_MouseEnter", Plain<TsSpeedButton>, BindEnter, PointerInAndOut},
        {"TsSpeedButton_MouseLeave", Plain<TsSpeedButton>, BindLeave, PointerInAndOut},
        {"TsLabel_MouseEnter", Label, BindEnter, PointerInAndOut},
        {"TsLabel_MouseLeave", Label, BindLeave, PointerInAndOut},
        {"TsSpeedButton_MouseLeaveOffTheForm", Plain<TsSpeedButton>, BindLeave, PointerInAndOffTheForm},
        {"TsLabel_MouseLeaveOffTheForm", Label, BindLeave, PointerInAndOffTheForm},
        {"TsComboBox_MouseEnter", Editable<TsComboBox>, BindEnter, PointerInAndOut},
        {"TsComboBoxEx_MouseEnter", EditableEx<TsComboBoxEx>, BindEnter, PointerInAndOut},
        {"TsColorBox_MouseEnter", EditableEx<TsColorBox>, BindEnter, PointerInAndOut},
        {"TsMonthCalendar_DayClick", [](fw::TForm* f) { return Place<TsMonthCalendar>(f, 220, 180); },
         BindChange<TsMonthCalendar>, [](Stage& s) { ClickADay(static_cast<TsMonthCalendar*>(s.control)); }},
        {"TsDateEdit_PopupDayClick", DateEdit, BindChange<fw::TCustomEdit>,
         [](Stage& s) {
             if (TsPopupCalendar* popup = DropCalendar(s)) ClickADay(popup->Calendar());
         }},
        {"TsDateEdit_PopupEnter", DateEdit, BindChange<fw::TCustomEdit>,
         [](Stage& s) {
             if (DropCalendar(s) == nullptr) return;
             Press(win::VK_RIGHT);
             Press(win::VK_RETURN);
         }},
        {"TsCalcEdit_PopupEquals",
         [](fw::TForm* f) {
             auto* e = Place<TsCalcEdit>(f);
             e->SetValue(7);
             return e;
         },
         BindChange<fw::TCustomEdit>,
         [](Stage& s) {
             auto* edit = static_cast<TsCalcEdit*>(s.control);
             edit->SetFocus();
             Process();
             edit->DoClick();
             Process();
             for (const char* key : {"+", "2", "="}) {
                 TypeText(key);
                 Process();
             }
         }},
        {"TsListView_ColumnClick",
         [](fw::TForm* f) {
             auto* c = Place<TsListView>(f, 240, 120);
             c->SetViewStyle(fw::vsReport);
             for (const char* caption : {"Name", "Value"}) {
                 fw::TListColumn* column = c->Columns()->Add();
                 column->SetCaption(caption);
                 column->SetWidth(100);
             }
             c->Items()->Add()->SetCaption("One");
             return c;
         },
         [](Stage& s, Freer& f) { Bind(static_cast<fw::TCustomListView*>(s.control)->OnColumnClick, f); },
         [](Stage& s) { ClickAt(s.control, 40, 8); }},
        {"TSplitter_Moved",
         [](fw::TForm* f) -> fw::TControl* {
             auto* panel = new fw::TPanel(f);
             panel->SetParent(f);
             panel->SetAlign(fw::alLeft);
             panel->SetWidth(100);
             auto* splitter = new fw::TSplitter(f);
             splitter->SetParent(f);
             splitter->SetLeft(panel->Width() + 1);
             splitter->SetAlign(fw::alLeft);
             return splitter;
         },
         [](Stage& s, Freer& f) { Bind(static_cast<fw::TSplitter*>(s.control)->OnMoved, f); },
         [](Stage& s) {
             fw::TControl* splitter = s.control;
             const win::POINT from = splitter->ClientToScreen(win::POINT{1, 100});
             MoveTo(splitter, 1, 100);
             win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, from);
             Process();
             win::presenter::MouseMove(win::POINT{from.x + 30, from.y});
             Process();
             win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false,
                                              win::POINT{from.x + 30, from.y});
             Process();
         }},
        // The keys go to the box's inner edit, and from there to the control's events.
        {"ComboBoxEx_OnKeyDown", Plain<fw::TComboBoxEx>,
         [](Stage& s, Freer& f) { Bind(static_cast<fw::TComboBoxEx*>(s.control)->OnKeyDown, f); },
         [](Stage& s) {
             Focus(s.control);
             Press('A');
         }},
        // A grid scrolls its rows by the wheel itself: the program's OnMouseWheel comes first.
        {"StringGrid_OnMouseWheel",
         [](fw::TForm* f) -> fw::TControl* { return Place<fw::TStringGrid>(f, 200, 120); },
         [](Stage& s, Freer& f) { Bind(static_cast<fw::TStringGrid*>(s.control)->OnMouseWheel, f); },
         [](Stage& s) {
             Focus(s.control);
             const win::POINT at = s.control->ClientToScreen(win::POINT{60, 60});
             win::presenter::MouseMove(at);
             Process();
             win::presenter::MouseWheel(-1, at);
             Process();
         }},
        {"Form_OnPaint_Resize", Plain<TsButton>, BindPaint, Resize},
        {"Form_OnPaint_Caption", Plain<TsButton>, BindPaint,
         [](Stage& s) {
             s.form->SetCaption("Another caption");
             Process();
         }},
        {"Form_OnPaint_Maximize", Plain<TsButton>, BindPaint,
         [](Stage& s) {
             s.form->SetWindowState(fw::wsMaximized);
             Process();
         }},
        {"Form_OnPaint_Activation", Plain<TsButton>, BindPaint,
         [](Stage& s) {
             // Another form takes the activation, then the form takes it back.
             auto* other = new fw::TForm(nullptr);
             other->SetBounds(600, 40, 200, 120);
             other->Show();
             Process();
             if (!s.formWatch->Freed()) {
                 s.form->SetFocus();
                 Process();
             }
             delete other;
             Process();
         }},
        {"Form_WindowProc_Size", Plain<TsButton>,
         [](Stage& s, Freer& f) {
             g_sizeHook.previous = s.form->WindowProc;
             g_sizeHook.freer = &f;
             s.form->WindowProc = fw::TWndMethod(&g_sizeHook, &SizeHook::Proc);
         },
         Resize},
    };
}

struct Row {
    Scenario scenario;
    Victim victim;
    How how;
};

std::string RowName(const Row& r) {
    std::string name = std::string(r.scenario.name) + "_Frees" + VictimName(r.victim);
    if (r.how != How::Free) name += std::string("_By") + HowName(r.how);
    return name;
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << RowName(r);
}

// Every victim freed by Free() and by a plain delete, a form by Release() too.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const Scenario& s : Scenarios())
        for (How h : {How::Free, How::Release, How::Delete})
            for (Victim v : {Victim::Control, Victim::Form, Victim::Provider})
                if (h != How::Release || v == Victim::Form) rows.push_back(Row{s, v, h});
    return rows;
}

[[noreturn]] void RunRow(const Row& r) {
    Stage stage(r.scenario.make);
    Freer freer{stage.VictimOf(r.victim), r.how};
    const fw::TFreeWatch victimWatch(freer.victim);
    r.scenario.bind(stage, freer);
    r.scenario.act(stage);
    Process();
    stage.End(!freer.ran ? kEventNotRaised : !victimWatch.Freed() ? kNotFreed : kPassed);
}

class FreeFromOwnEvent : public SkinLibraryTest, public ::testing::WithParamInterface<Row> {};

TEST_P(FreeFromOwnEvent, FreesTheVictimOnceTheEventIsDone) {
    const Row& r = GetParam();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunRow(r), ::testing::ExitedWithCode(kPassed), "")
        << "exit code " << kEventNotRaised << ": the event was never raised; " << kNotFreed
        << ": the victim was not freed";
}

std::string NameOf(const ::testing::TestParamInfo<Row>& row) {
    return RowName(row.param);
}

INSTANTIATE_TEST_SUITE_P(Table, FreeFromOwnEvent, ::testing::ValuesIn(Rows()), NameOf);

// A hovered captioned button, the skin switched off: the caption is measured without a cache.
TEST_F(SkinLibraryTest, HoveredButtonSurvivesTheSkinSwitchedOff) {
    std::unique_ptr<TsSkinManager> manager = diag::LoadDiagnostic();
    auto form = std::make_unique<fw::TForm>(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* provider = new TsSkinProvider(form.get());
    static_cast<void>(provider);
    auto* button = Place<TsButton>(form.get());
    button->SetCaption("Caption");
    form->Show();
    Process();
    MoveTo(button, button->Width() / 2, button->Height() / 2);
    manager->SetActive(false);
    Process();
    MoveTo(button, 5, 5);
    win::RedrawWindow(form->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    Process();
    EXPECT_FALSE(button->SkinData()->Skinned());
    form.reset();
    Process();
}

}  // namespace
}  // namespace qorvel::test::free_from_event
