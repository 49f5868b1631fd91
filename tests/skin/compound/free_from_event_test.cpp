// A program's handler frees, through Free(), the control whose event it is, its form or the form's
// skin provider, on a skinned form, by the input that raises the event: Tab out of a control, the
// pointer coming and going, a day clicked, a form's OnPaint during a resize or a caption change.
// The frames above the event (key handling, inner windows, the provider's form messages) go on over
// live objects, and the message loop frees the victim afterwards. Every row runs in a process of
// its own, so that the sanitizer build reports a use of freed memory to the row that made it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/commctrl.h"
#include "platform/win/presenter.h"
#include "skin/compound/month_calendar.h"
#include "skin/controls/check_box.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/library_state_test.h"

namespace qorvel::test::free_from_event {
namespace {

using namespace skin;

enum class Victim { Control, Form, Provider };

// Frees its victim through Free() once, whatever the event's signature.
struct Freer {
    fw::TComponent* victim = nullptr;
    bool ran = false;
    template <class... A>
    void Free(A...) {
        if (victim == nullptr) return;
        ran = true;
        std::exchange(victim, nullptr)->Free();
    }
};

template <class... A>
void Bind(fw::TMethod<void(A...)>& event, Freer& f) {
    event = fw::TMethod<void(A...)>(&f, &Freer::Free<A...>);
}

void Process() {
    fw::Application->ProcessMessages();
    Pump();
    fw::Application->ProcessMessages();
}

void Press(win::UINT vk) {
    win::presenter::Key(vk, true);
    Process();
    win::presenter::Key(vk, false);
    Process();
}

void MoveTo(fw::TControl* c, int x, int y) {
    win::presenter::MouseMove(c->ClientToScreen(win::POINT{x, y}));
    Process();
}

void ClickAt(fw::TControl* c, int x, int y) {
    const win::POINT at = c->ClientToScreen(win::POINT{x, y});
    win::presenter::MouseMove(at);
    Process();
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, at);
    Process();
    win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, at);
    Process();
}

struct Scenario {
    const char* name;
    // Makes the control on the form, at (20, 20).
    std::function<fw::TControl*(fw::TForm*)> make;
    // Binds the event to the freer (the form's events through the form).
    std::function<void(fw::TForm*, fw::TControl*, Freer&)> bind;
    // What the user does; `away` is a control of the form far from the control.
    std::function<void(fw::TForm*, fw::TControl*, fw::TControl* away)> act;
};

template <class T>
T* Place(fw::TForm* form, int w = 120, int h = 26) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(20, 20, w, h);
    return c;
}

void BindExit(fw::TForm*, fw::TControl* c, Freer& f) {
    Bind(static_cast<fw::TWinControl*>(c)->OnExit, f);
}
void TabOut(fw::TForm*, fw::TControl* c, fw::TControl*) {
    static_cast<fw::TWinControl*>(c)->SetFocus();
    Process();
    Press(win::VK_TAB);
}
void BindLeave(fw::TForm*, fw::TControl* c, Freer& f) {
    Bind(c->OnMouseLeave, f);
}
// The pointer comes from the far control over the control's left part (an edit's text), then goes.
void PointerInAndOut(fw::TForm*, fw::TControl* c, fw::TControl* away) {
    MoveTo(away, 5, 5);
    MoveTo(c, 10, c->Height() / 2);
    MoveTo(away, 5, 5);
}
void BindPaint(fw::TForm* f, fw::TControl*, Freer& freer) {
    Bind(f->OnPaint, freer);
}

template <class T>
fw::TControl* Editable(fw::TForm* f) {
    auto* c = Place<T>(f);
    c->SetStyle(fw::csDropDown);
    c->Items()->Add("One");
    return c;
}

std::vector<Scenario> Scenarios() {
    return {
        {"TsEdit_TabOut", [](fw::TForm* f) { return Place<TsEdit>(f); }, BindExit, TabOut},
        {"TsButton_TabOut", [](fw::TForm* f) { return Place<TsButton>(f); }, BindExit, TabOut},
        {"TsCheckBox_TabOut", [](fw::TForm* f) { return Place<TsCheckBox>(f); }, BindExit, TabOut},
        {"TsComboBox_TabOut", Editable<TsComboBox>, BindExit, TabOut},
        {"TEdit_TabOut", [](fw::TForm* f) { return Place<fw::TEdit>(f); }, BindExit, TabOut},
        {"TsSpeedButton_MouseLeave", [](fw::TForm* f) { return Place<TsSpeedButton>(f); }, BindLeave,
         PointerInAndOut},
        {"TsMonthCalendar_DayClick", [](fw::TForm* f) { return Place<TsMonthCalendar>(f, 220, 180); },
         [](fw::TForm*, fw::TControl* c, Freer& f) { Bind(static_cast<TsMonthCalendar*>(c)->OnChange, f); },
         [](fw::TForm*, fw::TControl* c, fw::TControl*) {
             // A day of the middle row of the grid, one column off the selected day's.
             TsCalendGrid* grid = static_cast<TsMonthCalendar*>(c)->Grid();
             const int col = (grid->Col() + 1) % grid->ColCount();
             const win::RECT r = grid->CellRect(col, 3);
             ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
         }},
        {"Form_OnPaint_Resize", [](fw::TForm* f) { return Place<TsButton>(f); }, BindPaint,
         [](fw::TForm* f, fw::TControl*, fw::TControl*) {
             f->SetBounds(f->Left(), f->Top(), f->Width() + 40, f->Height() + 30);
             Process();
         }},
        {"Form_OnPaint_Caption", [](fw::TForm* f) { return Place<TsButton>(f); }, BindPaint,
         [](fw::TForm* f, fw::TControl*, fw::TControl*) {
             f->SetCaption("Another caption");
             Process();
         }},
        {"Form_OnPaint_Maximize", [](fw::TForm* f) { return Place<TsButton>(f); }, BindPaint,
         [](fw::TForm* f, fw::TControl*, fw::TControl*) {
             f->SetWindowState(fw::wsMaximized);
             Process();
         }},
    };
}

struct Row {
    Scenario scenario;
    Victim victim;
};

std::string RowName(const Row& r) {
    static const char* const victims[] = {"Control", "Form", "Provider"};
    return std::string(r.scenario.name) + "_Frees" + victims[static_cast<int>(r.victim)];
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << RowName(r);
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const Scenario& s : Scenarios())
        for (Victim v : {Victim::Control, Victim::Form, Victim::Provider}) rows.push_back(Row{s, v});
    return rows;
}

constexpr int kPassed = 0, kEventNotRaised = 3, kNotFreed = 4;

[[noreturn]] void RunRow(const Row& r) {
    MessagesStartup();
    ThirdPartyStartup();
    win::InitCommonControls();
    std::unique_ptr<TsSkinManager> manager = diag::LoadDiagnostic();
    manager->SetAllowGlowing(false);

    auto* form = new fw::TForm(fw::Application);
    form->SetBounds(40, 40, 480, 360);
    auto* provider = new TsSkinProvider(form);
    auto* away = new fw::TButton(form);
    away->SetParent(form);
    away->SetBounds(300, 280, 80, 26);
    fw::TControl* control = r.scenario.make(form);
    away->SetTabOrder(1);
    form->Show();
    Process();

    const fw::TFreeWatch formWatch(form);
    Freer freer;
    freer.victim = r.victim == Victim::Control ? static_cast<fw::TComponent*>(control)
                   : r.victim == Victim::Form  ? static_cast<fw::TComponent*>(form)
                                               : provider;
    const fw::TFreeWatch victimWatch(freer.victim);
    r.scenario.bind(form, control, freer);
    r.scenario.act(form, control, away);
    Process();
    const bool ran = freer.ran;
    const bool freed = victimWatch.Freed();
    if (!formWatch.Freed()) {
        // What is left answers a repaint.
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
        Process();
        delete form;
    }
    Process();
    manager.reset();
    ThirdPartyShutdown();
    MessagesShutdown();
    std::exit(!ran ? kEventNotRaised : !freed ? kNotFreed : kPassed);
}

class FreeFromOwnEvent : public SkinLibraryTest, public ::testing::WithParamInterface<Row> {};

TEST_P(FreeFromOwnEvent, FreesTheVictimOnceTheEventIsDone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunRow(GetParam()), ::testing::ExitedWithCode(kPassed), "")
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
