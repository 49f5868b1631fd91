// The spin editors on the diagnostic skin: the arrows' repeat timing on the test clock, typed keys
// each editor takes or refuses (with the beep), limits applied on leaving, decimal formatting and
// the time picker's stepping and digit checks, and every numeric edit's value read from a form
// description.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/compound/spin_edit.h"
#include "skin/controls/num_edit.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

class SpinEditTest : public DiagnosticFormTest {
protected:
    void Populate() override {
        other = new fw::TEdit(form);
        other->SetBounds(10, 200, 100, 24);
        other->SetParent(form);
        Process();
        win::TakeRecordedBeeps();
    }
    template <class T>
    T* Add() {
        auto* e = new T(form);
        e->SetBounds(100, 60, 120, 24);
        e->SetParent(form);
        Process();
        return e;
    }
    // The screen point in the middle of an arrow.
    static win::POINT ArrowPoint(spin::TsTimerSpeedButton* b) {
        const win::POINT p = b->ClientToScreen(win::POINT{b->Width() / 2, b->Height() / 2});
        return p;
    }
    // Types text into the focused edit; returns the beeps it caused.
    static std::vector<win::UINT> Type(const std::string& text) {
        win::TakeRecordedBeeps();
        TypeText(text);
        return win::TakeRecordedBeeps();
    }
    void Focus(fw::TWinControl* c) {
        c->SetFocus();
        Process();
        ASSERT_EQ(win::GetFocus(), c->Handle());
    }
    // Leaves the edit for the other control (the exit handling runs).
    void Leave() {
        other->SetFocus();
        Process();
    }

    fw::TEdit* other = nullptr;
};

// ---- The arrows --------------------------------------------------------------------------------------

TEST_F(SpinEditTest, HeldArrowStepsAtOnceThenAfter400ThenEvery100Ms) {
    auto* e = Add<TsSpinEdit>();
    e->SetValue(0);
    spin::TsTimerSpeedButton* up = e->Button()->UpButton();
    ASSERT_TRUE(up->SkinData()->Skinned());
    MouseDown(ArrowPoint(up));
    EXPECT_EQ(e->Value(), 1) << "the press steps at once";
    struct Step {
        int advance;
        int value;
    } steps[] = {{399, 1}, {1, 2}, {99, 2}, {1, 3}, {100, 4}, {250, 6}};
    int elapsed = 0;
    for (const Step& s : steps) {
        clock.Advance(static_cast<std::uint64_t>(s.advance));
        elapsed += s.advance;
        EXPECT_EQ(e->Value(), s.value) << "after " << elapsed << " ms";
    }
    MouseUp(ArrowPoint(up));
    EXPECT_EQ(e->Value(), 6) << "the release adds no step";
    clock.Advance(1000);
    EXPECT_EQ(e->Value(), 6) << "no repeat after the release";

    // The down arrow repeats the same way; losing the capture ends the hold.
    spin::TsTimerSpeedButton* down = e->Button()->DownButton();
    MouseDown(ArrowPoint(down));
    EXPECT_EQ(e->Value(), 5);
    clock.Advance(400);
    EXPECT_EQ(e->Value(), 4);
    win::ReleaseCapture();
    Process();
    clock.Advance(1000);
    EXPECT_EQ(e->Value(), 4);
    MouseUp(ArrowPoint(down));
}

TEST_F(SpinEditTest, ReadOnlyArrowsBeepAndEditorDisabledStillSteps) {
    auto* e = Add<TsSpinEdit>();
    e->SetValue(3);
    e->SetReadOnly(true);
    win::TakeRecordedBeeps();
    e->Button()->UpButton()->Click();
    EXPECT_EQ(e->Value(), 3);
    EXPECT_EQ(win::TakeRecordedBeeps(), std::vector<win::UINT>{0});

    e->SetReadOnly(false);
    e->SetEditorEnabled(false);
    Focus(e);
    EXPECT_FALSE(Type("7").empty()) << "typing is refused";
    EXPECT_EQ(e->Value(), 3);
    PressKey(win::VK_UP);
    EXPECT_EQ(e->Value(), 4);
    PressKey(win::VK_DOWN);
    PressKey(win::VK_DOWN);
    EXPECT_EQ(e->Value(), 2);
    e->Perform(win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, static_cast<win::WORD>(240)), 0);
    Process();
    EXPECT_EQ(e->Value(), 4) << "two notches of the wheel";
}

// The integer and the decimal editor answer an arrow click and the wheel alike: a read-only editor
// beeps and keeps its value, an assigned click event runs instead of the step, and the wheel steps
// by its notches times the increment.
template <class Edit>
void CheckArrowsAndWheel(Edit* e, const char* name) {
    struct Counter {
        int hits = 0;
        void Hit(fw::TObject*) { ++hits; }
    } ups, downs;
    const auto wheel = [&](int notches) {
        e->Perform(win::WM_MOUSEWHEEL, win::MAKEWPARAM(0, static_cast<win::WORD>(notches * 120)), 0);
    };
    e->SetIncrement(2);
    e->SetValue(10);
    e->Button()->UpButton()->Click();
    EXPECT_EQ(e->Value(), 12) << name;
    e->Button()->DownButton()->Click();
    e->Button()->DownButton()->Click();
    EXPECT_EQ(e->Value(), 8) << name;
    wheel(-1);
    EXPECT_EQ(e->Value(), 6) << name << ": one notch towards the user";
    wheel(2);
    EXPECT_EQ(e->Value(), 10) << name << ": two notches away";

    e->SetReadOnly(true);
    win::TakeRecordedBeeps();
    e->Button()->UpButton()->Click();
    e->Button()->DownButton()->Click();
    wheel(1);
    EXPECT_EQ(e->Value(), 10) << name << ": read-only";
    EXPECT_EQ(win::TakeRecordedBeeps(), (std::vector<win::UINT>{0, 0})) << name << ": a beep a click";

    e->SetReadOnly(false);
    e->OnUpClick = fw::TNotifyEvent(&ups, &Counter::Hit);
    e->OnDownClick = fw::TNotifyEvent(&downs, &Counter::Hit);
    e->Button()->UpButton()->Click();
    e->Button()->DownButton()->Click();
    e->Button()->DownButton()->Click();
    EXPECT_EQ(e->Value(), 10) << name << ": the events step instead";
    EXPECT_EQ(ups.hits, 1) << name;
    EXPECT_EQ(downs.hits, 2) << name;
    EXPECT_TRUE(win::TakeRecordedBeeps().empty()) << name;
}

TEST_F(SpinEditTest, IntegerAndDecimalEditorsStepReadOnlyAndEventsAlike) {
    CheckArrowsAndWheel(Add<TsSpinEdit>(), "integer");
    CheckArrowsAndWheel(Add<TsDecimalSpinEdit>(), "decimal");
}

// ---- Typed keys --------------------------------------------------------------------------------------

TEST_F(SpinEditTest, IntegerEditTakesDigitsAndBeepsForEverythingElse) {
    struct Case {
        std::string typed;
        std::string text;  // starting from "12", caret at the end
        bool beeps;
    } cases[] = {
        {"3", "123", false}, {"a", "12", true},  // refused and dropped
        {"-", "12", true},                       // signs too
        {".", "12.", true},                      // beeps, but still reaches the edit
        {"\b", "1", true},                       // beeps, but still deletes
        {"\r", "12", true},                      // Enter never reaches the edit
    };
    auto* e = Add<TsSpinEdit>();
    Focus(e);
    for (const Case& c : cases) {
        e->SetText("12");
        e->SetSelStart(2);
        const std::vector<win::UINT> beeps = Type(c.typed);
        EXPECT_EQ(e->Text(), c.text) << "typed " << static_cast<int>(c.typed[0]);
        EXPECT_EQ(beeps, c.beeps ? std::vector<win::UINT>{0} : std::vector<win::UINT>{})
            << "typed " << static_cast<int>(c.typed[0]);
    }
}

TEST_F(SpinEditTest, IntegerLimitsApplyOnLeavingAndToBadText) {
    struct Case {
        int min, max;
        std::string typed;
        int value;
        std::string text;
    } cases[] = {
        {0, 10, "15", 10, "10"}, {0, 0, "15", 15, "15"},
        {5, 0, "3", 5, "5"},  // no upper limit, but the lower one holds
        {0, 0, "", 0, ""},    // empty reads as MinValue and stays empty
        {7, 20, "", 7, ""},   // empty reads as MinValue, which is within the limits
    };
    for (const Case& c : cases) {
        auto* e = Add<TsSpinEdit>();
        e->SetMinValue(c.min);
        e->SetMaxValue(c.max);
        Focus(e);
        Type(c.typed);
        Leave();
        EXPECT_EQ(e->Value(), c.value) << c.min << ".." << c.max << " typed " << c.typed;
        EXPECT_EQ(e->Text(), c.text) << c.min << ".." << c.max << " typed " << c.typed;
        delete e;
    }
    auto* e = Add<TsSpinEdit>();
    e->SetMinValue(-4);
    e->SetText("1-2");
    EXPECT_EQ(e->Value(), -4) << "text that is no number reads as MinValue";
    e->SetMinValue(0);
    e->SetMaxValue(10);
    e->SetValue(-3);
    EXPECT_EQ(e->Text(), "0") << "negative values are lifted to 0 with a set MaxValue";
}

TEST_F(SpinEditTest, DecimalEditFormatsAndRefusesASecondSeparator) {
    auto* e = Add<TsDecimalSpinEdit>();
    e->SetValue(1.5);
    EXPECT_EQ(e->Text(), "1.50");
    e->UpClick(e);
    EXPECT_EQ(e->Text(), "2.50");
    Focus(e);
    struct Case {
        std::string start;
        int caret;
        int places;
        std::string typed;
        std::string text;
        bool beeps;
    } cases[] = {
        {"2", 1, 2, ".", "2.", false}, {"2.5", 3, 2, ".", "2.5", true},  // a second separator
        {"2", 1, 0, ".", "2", true},                                     // no decimals
        {"", 0, 2, "-", "-", false},                                     // a sign at the start
        {"-2", 2, 2, "-", "-2", true},                                   // a second sign
        {"2", 1, 2, "-", "2", true},                                     // a sign after the start
        {"2", 1, 2, "x", "2", true},
    };
    for (const Case& c : cases) {
        e->SetDecimalPlaces(c.places);
        e->SetText(c.start);
        e->SetSelStart(c.caret);
        const std::vector<win::UINT> beeps = Type(c.typed);
        EXPECT_EQ(e->Text(), c.text) << c.start << " + " << c.typed;
        EXPECT_EQ(!beeps.empty(), c.beeps) << c.start << " + " << c.typed;
    }
    e->SetDecimalPlaces(2);
    e->SetMinValue(1);
    e->SetMaxValue(3);
    e->SetText("7.25");
    EXPECT_DOUBLE_EQ(e->Value(), 3.0) << "the typed value is kept within the limits";
    Leave();
    EXPECT_EQ(e->Text(), "3.00");

    // A text that is no number (pasted) is a clear error and the value stays; a lone sign, the
    // start of a negative number, is none.
    e->SetText("-");
    EXPECT_TRUE(boxes.empty());
    EXPECT_DOUBLE_EQ(e->Value(), 3.0);
    e->SetText("abc");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'abc' is not a valid floating point value.");
    EXPECT_DOUBLE_EQ(e->Value(), 3.0);
}

// ---- The time picker ---------------------------------------------------------------------------------

TEST_F(SpinEditTest, TimePickerStepsThePartAtTheCaretWithCarries) {
    struct Case {
        std::string start;
        int caret;
        bool up;
        bool use12;
        std::string text;
    } cases[] = {
        {"23:59:59", 7, true, false, "00:00:00"}, {"00:00:00", 7, false, false, "23:59:59"},
        {"10:59:00", 4, true, false, "11:00:00"}, {"23:00:00", 0, true, false, "00:00:00"},
        {"11:00:00", 0, true, true, "00:00:00"},  // 12-hour steps wrap at 12
        {"00:30:00", 1, false, true, "11:30:00"},
    };
    auto* e = Add<TsTimePicker>();
    for (const Case& c : cases) {
        e->SetUse12Hour(c.use12);
        e->SetText(c.start);
        e->SetSelStart(c.caret);
        if (c.up)
            e->UpClick(e);
        else
            e->DownClick(e);
        EXPECT_EQ(e->Text(), c.text) << c.start << (c.up ? " up" : " down") << " at " << c.caret;
        EXPECT_EQ(e->SelLength(), 2) << "the stepped part is selected";
    }
    e->SetUse12Hour(false);
    e->SetValue(fw::EncodeTime(7, 8, 9, 0));
    EXPECT_EQ(e->Text(), "07:08:09");
    e->SetShowSeconds(false);
    EXPECT_EQ(e->Text(), "07:08");
    EXPECT_DOUBLE_EQ(e->Value(), fw::EncodeTime(7, 8, 0, 0));
    e->SetText("7:8");
    EXPECT_EQ(e->Value(), 0.0) << "text of the wrong length reads as 0";
}

// The time picker's arrows and arrow keys raise OnUpClick and OnDownClick as the other editors'
// do: an assigned event runs instead of the step, a read-only picker raises none and keeps its time.
TEST_F(SpinEditTest, TimePickerArrowsRaiseTheirClickEventsInsteadOfStepping) {
    struct Counter {
        int hits = 0;
        void Hit(fw::TObject*) { ++hits; }
    } ups, downs;
    auto* e = Add<TsTimePicker>();
    e->SetText("10:20:30");
    e->OnUpClick = fw::TNotifyEvent(&ups, &Counter::Hit);
    e->OnDownClick = fw::TNotifyEvent(&downs, &Counter::Hit);
    Click(ArrowPoint(e->Button()->UpButton()));
    Click(ArrowPoint(e->Button()->DownButton()));
    Click(ArrowPoint(e->Button()->DownButton()));
    Focus(e);
    PressKey(win::VK_UP);
    PressKey(win::VK_DOWN);
    EXPECT_EQ(ups.hits, 2) << "the upper arrow and the up key";
    EXPECT_EQ(downs.hits, 3) << "the lower arrow twice and the down key";
    EXPECT_EQ(e->Text(), "10:20:30") << "the events step instead";

    e->SetReadOnly(true);
    e->Button()->UpButton()->Click();
    PressKey(win::VK_DOWN);
    EXPECT_EQ(ups.hits, 2) << "read-only";
    EXPECT_EQ(downs.hits, 3) << "read-only";
    EXPECT_EQ(e->Text(), "10:20:30");

    e->SetReadOnly(false);
    e->OnUpClick = nullptr;
    e->SetSelStart(0);
    e->Button()->UpButton()->Click();
    EXPECT_EQ(e->Text(), "11:20:30") << "without its event, the arrow steps the hour";
}

TEST_F(SpinEditTest, TimePickerChecksEachDigitAgainstItsPart) {
    auto* e = Add<TsTimePicker>();
    e->SetDoBeep(true);
    Focus(e);
    struct Case {
        int caret;  // 0-based position of the digit
        std::string typed;
        std::string text;
        bool beeps;
    } cases[] = {
        {0, "7", "12:00:00", true},   // 72 is no hour
        {0, "2", "22:00:00", false},  // 22 is
        {3, "6", "12:00:00", true},   // 60 is no minute
        {3, "5", "12:50:00", false}, {7, "9", "12:00:09", false}, {0, "x", "12:00:00", true},
    };
    for (const Case& c : cases) {
        e->SetText("12:00:00");
        e->SetSelStart(c.caret);
        e->SetSelLength(0);
        e->Perform(win::WM_LBUTTONUP, 0, 0);  // the caret position follows the click
        Process();
        const std::vector<win::UINT> beeps = Type(c.typed);
        EXPECT_EQ(e->Text(), c.text) << "typed " << c.typed << " at " << c.caret;
        EXPECT_EQ(!beeps.empty(), c.beeps) << "typed " << c.typed << " at " << c.caret;
    }
    // Typing over the whole selection starts at the first digit and moves on past the colon.
    e->SetText("12:34:56");
    e->SelectAll();
    Type("0915");
    EXPECT_EQ(e->Text(), "09:15:56");
}

// A value written in a form description takes effect once loading ends, within the limits read
// with it (whatever their order); a Text in the description still works.
TEST_F(SpinEditTest, FormDescriptionValuesTakeEffectOnceLoaded) {
    RegisterSpinEdits();
    RegisterNumEdits();
    using Read = std::function<double(fw::TComponent*)>;
    const Read spinValue = [](fw::TComponent* c) { return static_cast<TsSpinEdit*>(c)->Value(); };
    const Read decimalValue = [](fw::TComponent* c) { return static_cast<TsDecimalSpinEdit*>(c)->Value(); };
    const Read timeValue = [](fw::TComponent* c) { return static_cast<TsTimePicker*>(c)->Value(); };
    const Read numValue = [](fw::TComponent* c) { return static_cast<TsCustomNumEdit*>(c)->Value(); };
    struct Case {
        const char* name;
        const char* cls;
        const char* properties;
        Read read;
        double expected;
        const char* text;
    } cases[] = {
        {"spin value", "TsSpinEdit", "Value = 42\n", spinValue, 42, "42"},
        {"spin value within later limits", "TsSpinEdit", "Value = 80\nMinValue = 1\nMaxValue = 50\n",
         spinValue, 50, "50"},
        {"spin text", "TsSpinEdit", "Text = '7'\n", spinValue, 7, "7"},
        {"decimal value", "TsDecimalSpinEdit", "Value = 2.5\nDecimalPlaces = 2\n", decimalValue, 2.5, "2.50"},
        {"decimal value within later limits", "TsDecimalSpinEdit",
         "Value = 9.5\nMinValue = 1\nMaxValue = 5\nDecimalPlaces = 1\n", decimalValue, 5, "5.0"},
        {"time value", "TsTimePicker", "Value = 0.5\n", timeValue, 0.5, "12:00:00"},
        {"calculator edit value", "TsCalcEdit", "Value = 3.25\n", numValue, 3.25, nullptr},
        {"calculator edit value within later limits", "TsCalcEdit", "Value = 30\nMaxValue = 20\n", numValue,
         20, nullptr},
        {"currency edit value", "TsCurrencyEdit", "Value = 12.5\n", numValue, 12.5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string properties;
        for (std::string rest = c.properties; !rest.empty();) {
            const std::size_t end = rest.find('\n');
            properties += "    " + rest.substr(0, end + 1);
            rest.erase(0, end + 1);
        }
        const std::string text = std::string("object Form1: TForm\n  object Edit1: ") + c.cls +
                                 "\n    Left = 8\n    Top = 8\n    Width = 90\n    Height = 22\n" +
                                 properties + "  end\nend\n";
        fw::TForm loaded(nullptr);
        fw::ReadComponentFromText(&loaded, text, "values.form");
        fw::TComponent* edit = loaded.FindComponent("Edit1");
        ASSERT_NE(edit, nullptr);
        EXPECT_DOUBLE_EQ(c.read(edit), c.expected);
        if (c.text != nullptr) {
            EXPECT_EQ(static_cast<fw::TControl*>(edit)->Text(), c.text);
        }
    }
}

}  // namespace
}  // namespace qorvel::test
