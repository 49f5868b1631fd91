// The numeric edits: keys that would not keep the text a number within the limits and decimal
// places are refused with MessageBeep(0); the limit rule; value and text in step both ways; the
// display format while the edit has no focus; paste; the currency edit without a button. And the
// calculator a calc edit opens: key sequences typed into it give the edit its result.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/clipbrd.h"
#include "framework/vcl/forms.h"
#include "platform/controls/edit.h"
#include "skin/compound/calc_form.h"
#include "skin/controls/glyph_mode.h"
#include "skin/controls/glyph_routines.h"
#include "skin/controls/num_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/panel_extras.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/glow.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/service_doubles.h"
#include "tests/skin/windows/window_skin_fixture.h"
#include "tests/support/png_writer.h"

namespace qorvel::test {
namespace {

using namespace skin;

// A shared fixture builds a fresh skinned form for each test and tears it down afterwards, and the
// tests put numeric edits on it and drive them with keys, clipboard messages, clicks and direct
// calls. What they check is the edit's text, its value and the list of recorded beeps. Reading
// that list also empties it, so a test drains it just before the action it counts. The calculator
// tests open the popup with DoClick, fetch it through PopupWindow and then type into it or press
// its buttons.
class NumEditTest : public SkinLibraryTest {
protected:
    // The library's startup and registration calls come before the skin is loaded and the form is
    // made, so that no control exists until its classes and services are ready. TearDown undoes
    // the startups in reverse.
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        ThirdPartyStartup();
        RegisterSkinnedContainers();
        GlyphUtilsStartup();
        RegisterComboEdits();
        RegisterNumEdits();
        CalcUnitStartup();
        manager = diag::LoadDiagnostic();
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
        // Beeps made while the form was being built and shown are thrown away, so the first count
        // in a test starts at zero.
        win::TakeRecordedBeeps();
    }
    // The form goes first, taking the edits it owns with it, while the skin manager and the
    // started units are still there for their destructors. The manager follows, and only then are
    // the units shut down, in the reverse order of SetUp.
    void TearDown() override {
        ResetLibraryState();
        delete form;
        Process();
        manager.reset();
        CalcUnitShutdown();
        GlyphUtilsShutdown();
        ThirdPartyShutdown();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    // The form owns the new edit, so a test may delete it early or leave it to TearDown. A second
    // edit needs another y, or it would lie exactly on top of the first.
    template <class T = TsCalcEdit>
    T* Add(int y = 60) {
        auto* e = new T(form);
        e->SetBounds(100, y, 120, 21);
        e->SetParent(form);
        Process();
        return e;
    }
    // Types keys: \b backspace, \r Enter, \x1b Esc, anything else as a character.
    static void Keys(const std::string& keys) {
        // No target window is named, so the keys go wherever the focus is. A caller must first
        // focus the edit or open the calculator.
        for (char c : keys) {
            if (c == '\b')
                PressKey(win::VK_BACK);
            else if (c == '\r')
                PressKey(win::VK_RETURN);
            else if (c == '\x1b')
                PressKey(win::VK_ESCAPE);
            else
                TypeText(std::string(1, c));
        }
    }

    // The manager is held by pointer so that a test can replace it with one for another skin. The
    // form is a plain pointer because TearDown has to delete it at a fixed point, before the
    // manager.
    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
};

// ---- Typing ------------------------------------------------------------------------------------------

TEST_F(NumEditTest, KeysThatBreakTheNumberAreRefusedWithABeep) {
    // Limits of 0 and 0 mean no limits. A refused key is dropped and typing goes on: in "1.234"
    // with two decimals the 4 is refused, which leaves "1.23" and one beep. With no decimals
    // allowed the point itself still gets in and only the digit after it is refused, so "1.5" ends
    // as "1.".
    struct Case {
        const char* what;
        double minValue, maxValue;
        unsigned decimals;
        bool beepOnError;
        const char* typed;  // typed over the whole text
        const char* text;
        int beeps;
    } cases[] = {
        {"digits and a point", 0, 0, 2, true, "12.5", "12.5", 0},
        {"a letter", 0, 0, 2, true, "1a2", "12", 1},
        {"a third decimal", 0, 0, 2, true, "1.234", "1.23", 1},
        {"no decimals allowed", 0, 0, 0, true, "1.5", "1.", 1},
        {"a second point", 0, 0, 2, true, "1..5", "1.5", 1},
        {"minus without limits", 0, 0, 2, true, "-5", "-5", 0},
        {"minus below a lower limit of 0", 0, 100, 2, true, "-5", "5", 1},
        {"minus with a negative lower limit", -10, 10, 2, true, "-5", "-5", 0},
        {"a plus sign", 0, 0, 2, true, "+5", "5", 1},
        {"refused quietly", 0, 0, 2, false, "x1", "1", 0},
        {"backspace is no typed character", 0, 0, 2, true, "12\b3", "13", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* e = Add();
        e->SetMinValue(c.minValue);
        e->SetMaxValue(c.maxValue);
        e->SetDecimalPlaces(c.decimals);
        e->SetBeepOnError(c.beepOnError);
        // The focus comes before SelectAll because the keys need it. With the whole text selected,
        // the first accepted key replaces the initial text instead of adding to it.
        e->SetFocus();
        Process();
        e->SelectAll();
        win::TakeRecordedBeeps();
        Keys(c.typed);
        EXPECT_EQ(e->GetText(), c.text);
        // The list is taken once and kept, because a second call would return it empty and the
        // check of the beep type would have nothing to look at.
        const std::vector<win::UINT> beeps = win::TakeRecordedBeeps();
        EXPECT_EQ(static_cast<int>(beeps.size()), c.beeps);
        for (win::UINT b : beeps) EXPECT_EQ(b, 0u);
        // Each row gets a new edit, so limits, decimals and text from one row cannot leak into the
        // next.
        delete e;
        Process();
    }
}

// Enter keeps the typed "7" as text but does not make it the value. Esc shows this, since it
// brings back "4.5". The beeps are read after each of the two keys, so a failure tells which one
// beeped.
TEST_F(NumEditTest, EnterAndEscapeNeitherBeepNorBreakTheText) {
    auto* e = Add();
    e->SetValue(4.5);
    e->SetFocus();
    Process();
    e->SelectAll();
    win::TakeRecordedBeeps();
    Keys("7");
    PressKey(win::VK_RETURN);
    EXPECT_EQ(e->GetText(), "7");
    EXPECT_TRUE(win::TakeRecordedBeeps().empty());
    // Esc puts the text back to the value (still 4.5: nothing has taken the typed text yet).
    PressKey(win::VK_ESCAPE);
    EXPECT_EQ(e->GetText(), "4.5");
    EXPECT_TRUE(win::TakeRecordedBeeps().empty());
}

// ---- Value and text ----------------------------------------------------------------------------------

TEST_F(NumEditTest, LimitsFollowTheRule) {
    // Limits apply as a pair when the lower is below the upper. When they are the other way round,
    // a limit of 0 counts as not set and the other one works alone: with 5 and 0, setting 3 gives
    // 5, while 1e6 passes. With 10 and 5 neither is 0, so both are ignored.
    struct Case {
        double minValue, maxValue, set, value;
    } cases[] = {
        {0, 0, -1e9, -1e9},  // equal limits: none
        {0, 100, 150, 100},  // both
        {0, 100, -7, 0},     //
        {5, 0, 3, 5},        // only the lower limit
        {5, 0, 1e6, 1e6},    //
        {0, -5, 0, -5},      // only the upper limit
        {0, -5, -10, -10},   //
        {10, 5, 7, 7},       // both set the wrong way round: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minValue << ".." << c.maxValue << " set " << c.set);
        // The edit has no owner and no parent, so the rule is tested without a form around it. The
        // value is set last, when both limits are already in place.
        TsCalcEdit e(nullptr);
        e.SetMinValue(c.minValue);
        e.SetMaxValue(c.maxValue);
        e.SetValue(c.set);
        EXPECT_EQ(e.Value(), c.value);
    }
}

TEST_F(NumEditTest, ValueAndTextStayInStep) {
    auto* e = Add();
    e->SetValue(1234.5);
    EXPECT_EQ(e->GetText(), "1234.5") << "no trailing zero, no thousand separator";
    // Fewer decimals round the text, and a half goes up here: 1234.5 becomes "1235", where
    // rounding to the even digit would give "1234".
    e->SetDecimalPlaces(0);
    EXPECT_EQ(e->GetText(), "1235");
    e->SetDecimalPlaces(3);
    // Outer spaces and the thousand separator are accepted on input and dropped, though the edit
    // never writes a separator into this text itself.
    e->SetText(" 2,500.125 ");
    EXPECT_DOUBLE_EQ(e->Value(), 2500.125);
    EXPECT_EQ(e->AsInteger(), 2500);
    EXPECT_THROW(e->SetText("abc"), fw::EConvertError);
    e->SetText("");
    EXPECT_EQ(e->Value(), 0);
    // A text that does not convert gives MinValue.
    e->SetMinValue(-3);
    // Writing to the window directly goes round SetText, which would throw for such a text. The
    // bad text therefore stays in the edit, and Value has to cope with it when it is read.
    win::SetWindowTextA(e->Handle(), "1-2");
    EXPECT_EQ(e->Value(), -3);
    // Clear writes "0" and not the lower limit. The limits are now -3 and 0, so 0 is still within
    // them.
    e->Clear();
    EXPECT_EQ(e->GetText(), "0");
}

TEST_F(NumEditTest, UnfocusedEditShowsTheValueInTheDisplayFormat) {
    auto* e = Add();
    // The second edit is there only to take the focus away from the first one later.
    auto* other = Add(150);
    e->SetValue(1234.5);
    EXPECT_EQ(e->GetDisplayText(), " 1 234.50") << "the default format groups by spaces";
    e->SetValue(-1234.5);
    // The minus goes in front of the whole formatted number, whose own leading space stays: " 1
    // 234.50" becomes "- 1 234.50".
    EXPECT_EQ(e->GetDisplayText(), "- 1 234.50");
    e->SetDisplayFormat("0.00");
    e->SetValue(1234.5);
    Process();
    EXPECT_EQ(e->GetDisplayText(), "1234.50");
    e->SetFocus();
    Process();
    EXPECT_EQ(e->GetDisplayText(), "1234.5") << "the edit text while focused";
    // Losing the focus is enough to bring the format back; the value is not set again.
    other->SetFocus();
    Process();
    EXPECT_EQ(e->GetDisplayText(), "1234.50");
    e->SetDisplayFormat("");
    EXPECT_EQ(e->GetDisplayText(), "1234.5");
}

TEST_F(NumEditTest, PasteThatIsNoNumberPutsTheTextBackWithABeep) {
    // The limits do not refuse a paste. With 0 to 100, "-7" stays as the text without a beep,
    // while Value reads it as 0. Only a text that is no number is undone, back to the "3" from
    // before.
    struct Case {
        const char* clip;
        double minValue, maxValue;
        const char* text;
        double value;
        int beeps;
    } cases[] = {
        {"12.75", 0, 0, "12.75", 12.75, 0},
        {"-7", 0, 100, "-7", 0, 0},  // the limits apply to the signed value
        {"seven", 0, 0, "3", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        auto* e = Add();
        e->SetMinValue(c.minValue);
        e->SetMaxValue(c.maxValue);
        e->SetValue(3);
        e->SetFocus();
        Process();
        // Without the selection the pasted text would be joined to the "3" already there, and
        // "12.75" would not come out as expected.
        e->SelectAll();
        fw::Clipboard()->SetAsText(c.clip);
        win::TakeRecordedBeeps();
        // SendMessage returns only after the edit has handled the paste, so the checks can follow
        // without Process.
        win::SendMessage(e->Handle(), win::WM_PASTE, 0, 0);
        EXPECT_EQ(e->GetText(), c.text);
        EXPECT_EQ(e->Value(), c.value);
        EXPECT_EQ(static_cast<int>(win::TakeRecordedBeeps().size()), c.beeps);
        delete e;
        Process();
    }
}

TEST_F(NumEditTest, CurrencyEditShowsNoButtonAndIsSingleLine) {
    auto* e = Add<TsCurrencyEdit>();
    EXPECT_EQ(e->Button()->Width(), 0);
    EXPECT_EQ(e->GlyphMode()->Width(), 0);
    // ES_MULTILINE is a bit in the window style, so it is masked out of the full style word before
    // the comparison.
    EXPECT_EQ(win::GetWindowLongA(e->Handle(), win::GWL_STYLE) & win::ES_MULTILINE, 0);
    e->SetFocus();
    Process();
    // Alt is held down around the Down key, the usual shortcut for opening a drop-down. The
    // currency edit must not react to it.
    KeyDown(win::VK_MENU);
    PressKey(win::VK_DOWN);
    KeyUp(win::VK_MENU);
    EXPECT_EQ(e->PopupWindow(), nullptr);
    // A calc edit on the same form gives the opposite answers, which shows that the checks above
    // can tell the two kinds apart.
    auto* calc = Add<TsCalcEdit>(150);
    EXPECT_EQ(calc->Button()->Width(), 18);
    EXPECT_NE(win::GetWindowLongA(calc->Handle(), win::GWL_STYLE) & win::ES_MULTILINE, 0);
}

// The numeric edit (controls) opens the calculator (compound) through the popup calculator service:
// a double in its place is asked for the edit's popup, and the edit drops down nothing when it
// answers none. Without the service the button is an error that says so, not a silent no-op.
TEST_F(NumEditTest, TheCalculatorComesThroughItsService) {
    auto* e = Add();
    {
        FakeCalculatorPopup calculator;
        // The double stands in for the real service only until the end of this block. It is
        // declared before the registration, so it outlives it.
        const ScopedService<TsCalculatorPopup> registered(&calculator);
        e->DoClick();
        Process();
        // Comparing the whole list checks two things at once: the service was asked exactly once,
        // and for this edit.
        EXPECT_EQ(calculator.Asked, std::vector<TsCustomNumEdit*>{e});
        EXPECT_EQ(e->PopupWindow(), nullptr);
        EXPECT_FALSE(e->DroppedDown());
    }
    {
        const ScopedService<TsCalculatorPopup> none(nullptr);
        EXPECT_THROW(e->DoClick(), ESkinServiceMissing);
        EXPECT_FALSE(e->DroppedDown());
        EXPECT_FALSE(CoreState().FadingForbidden) << "the failed click leaves fading allowed";
    }
    // Both scopes have ended, so the real service answers again. The same edit opens its
    // calculator, so neither the empty answer nor the exception has left it stuck.
    e->DoClick();
    Process();
    EXPECT_NE(dynamic_cast<TsCalcForm*>(e->PopupWindow()), nullptr);
    EXPECT_TRUE(e->DroppedDown());
}

TEST_F(NumEditTest, FormDescriptionsRoundTripTheNumericEdits) {
    fw::TForm first(nullptr);
    auto* calc = new TsCalcEdit(&first);
    calc->SetName("Calc1");
    calc->SetParent(&first);
    // The limits and the three decimals are set before the value, so 12.125 is neither clamped nor
    // rounded when it arrives.
    calc->SetMinValue(-5);
    calc->SetMaxValue(50);
    calc->SetDecimalPlaces(3);
    calc->SetValue(12.125);
    auto* money = new TsCurrencyEdit(&first);
    money->SetName("Money1");
    money->SetParent(&first);
    money->SetDisplayFormat("0.0");
    money->SetAlignment(fw::taCenter);
    const std::string written = fw::WriteComponentToText(&first);
    // The default display format is not stored; a changed one is.
    EXPECT_EQ(written.find("DisplayFormat = '###"), std::string::npos) << written;
    EXPECT_NE(written.find("DisplayFormat = '0.0'"), std::string::npos) << written;
    // The second form starts empty, so both edits have to be created from the text and are then
    // found by their names.
    fw::TForm second(nullptr);
    fw::ReadComponentFromText(&second, written, "written.form");
    auto* calc2 = dynamic_cast<TsCalcEdit*>(second.FindComponent("Calc1"));
    auto* money2 = dynamic_cast<TsCurrencyEdit*>(second.FindComponent("Money1"));
    ASSERT_NE(calc2, nullptr);
    ASSERT_NE(money2, nullptr);
    EXPECT_EQ(calc2->MinValue(), -5);
    EXPECT_EQ(calc2->MaxValue(), 50);
    EXPECT_EQ(calc2->DecimalPlaces(), 3u);
    EXPECT_DOUBLE_EQ(calc2->Value(), 12.125);
    // The text is checked as well as the value, because all three decimals show only if
    // DecimalPlaces was applied too.
    EXPECT_EQ(calc2->GetText(), "12.125");
    EXPECT_EQ(money2->DisplayFormat(), "0.0");
    EXPECT_EQ(money2->Alignment(), fw::taCenter);
}

// ---- The calculator ----------------------------------------------------------------------------------

TEST_F(NumEditTest, CalculatorComputesKeySequencesIntoTheEdit) {
    // Each edit starts at 7, so a value of 7 afterwards means the calculator wrote nothing back.
    // Writing and closing are separate: "12+3" with Enter computes 15 and stays open without
    // writing, while a second Esc closes without writing.
    struct Case {
        const char* keys;
        double value;       // the edit's value afterwards
        const char* shown;  // the calculator's display afterwards
        bool open;          // the calculator still open
        int beeps;
    } cases[] = {
        {"12+30=", 42, "42", false, 0},
        {"200+5%=", 210, "210", false, 0},  // 5 % of 200 added
        {"1.5*4=", 6, "6", false, 0},
        {"9_=", -9, "-9", false, 0},         // sign
        {"9q=", 3, "3", false, 0},           // square root
        {"0.1+0.2=", 0.3, "0.3", false, 0},  // sixteen digits round the sum
        {"5/0=", 7, "Error", true, 1},       // division by zero: the edit keeps its value
        {"5/0=3C", 7, "0", true, 1},         // digits are ignored until C
        {"4_q", 7, "Error", true, 1},        // no square root of a negative number
        {"123\b\b", 7, "1", true, 0},        // backspace
        {"5_\b", 7, "0", true, 0},           // backspace on "-5"
        {"12+\r", 12, "12", false, 0},       // Enter right after an operator writes the shown value
        {"12+3\r", 7, "15", true, 0},        // Enter while typing is an operator
        {"12\x1b", 7, "0", true, 0},         // Esc clears...
        {"12\x1b\x1b", 7, "0", false, 0},    // ...and closes once "0" shows
        {"12345678901234567", 7, "1234567890123456", true, 1},  // sixteen digits at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys " << testing::PrintToString(std::string(c.keys)));
        auto* e = Add();
        e->SetValue(7);
        e->DoClick();
        Process();
        auto* calc = dynamic_cast<TsCalcForm*>(e->PopupWindow());
        ASSERT_NE(calc, nullptr);
        ASSERT_TRUE(e->DroppedDown());
        EXPECT_EQ(calc->Tag(), -98);
        EXPECT_EQ(calc->Precision(), 16);
        EXPECT_EQ(calc->DisplayText(), "7");
        win::TakeRecordedBeeps();
        // The first digit replaces the 7 on the display: "12+30=" gives 42, not 742 or 712+30.
        Keys(c.keys);
        EXPECT_DOUBLE_EQ(e->Value(), c.value);
        // In many rows the calculator has closed by now. Its form still exists and keeps its last
        // display, so it can be read.
        EXPECT_EQ(calc->DisplayText(), c.shown);
        EXPECT_EQ(e->DroppedDown(), c.open);
        EXPECT_EQ(static_cast<int>(win::TakeRecordedBeeps().size()), c.beeps);
        // Some rows leave the calculator open, so this also deletes an edit while its popup is
        // showing.
        delete e;
        Process();
    }
}

TEST_F(NumEditTest, CalculatorButtonsSendTheirKeys) {
    auto* e = Add();
    e->DoClick();
    Process();
    auto* calc = dynamic_cast<TsCalcForm*>(e->PopupWindow());
    ASSERT_NE(calc, nullptr);
    // The asserts leave only this lambda, not the test, so a missing button is reported by name
    // and the test then runs on.
    auto press = [&](const char* name) {
        auto* b = dynamic_cast<fw::TControl*>(calc->FindComponent(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->Visible()) << name;
        // Left and Top count from the button's parent, which need not be the calculator form
        // itself, so the centre is converted through the parent's window.
        Click(ClientPoint(b->Parent()->Handle(), b->Left() + b->Width() / 2, b->Top() + b->Height() / 2));
    };
    // The sign key acts on the number being entered and not on the pending product: the display
    // goes to -3, and "=" then computes 12 * -3 = -36.
    for (const char* name : {"Digit1Button", "Digit2Button", "MulButton", "Digit3Button", "SignButton"})
        press(name);
    EXPECT_EQ(calc->DisplayText(), "-3");
    press("EqualButton");
    EXPECT_EQ(calc->DisplayText(), "-36");
    EXPECT_EQ(e->Value(), -36);
    EXPECT_FALSE(e->DroppedDown());
    // The memory buttons: store, then recall after clearing.
    e->DoClick();
    Process();
    // The pointer from the first opening is still used, as the edit opens the same form again.
    // Clearing empties the display but not the memory, which is why "MRButton" can bring the 3
    // back.
    for (const char* name : {"Digit3Button", "MSButton", "ClearButton"}) press(name);
    EXPECT_EQ(calc->MemoryPanel->Caption(), "M");
    EXPECT_EQ(calc->DisplayText(), "0");
    press("MRButton");
    EXPECT_EQ(calc->DisplayText(), "3");
    press("MCButton");
    EXPECT_EQ(calc->MemoryPanel->Caption(), "");
    press("BackButton");
    EXPECT_EQ(calc->DisplayText(), "0");
    // The edit still holds -36 from the first round, so a value of 0 shows that this press did
    // write the result.
    press("EqualButton");
    EXPECT_EQ(e->Value(), 0);
}

TEST_F(NumEditTest, CalculatorKeyRulesWithoutAnEdit) {
    struct Case {
        // A precision of 0 is raised to two digits, so the third digit of "123" is refused. The
        // sign does not use up a digit: "1_23" takes 1, the minus and 2, and ends as "-12".
        int precision;
        const char* keys;
        const char* shown;
        double memory;
    } cases[] = {
        {0, "123", "12", 0},   // at least two digits
        {0, "_123", "12", 0},  // the sign key does not start a number
        {0, "1_23", "-12", 0},  {16, "1..2", "1.2", 0},
        {16, "1,2", "1.2", 0},                          // ',' gives the decimal separator too
        {16, ".5", "0.5", 0},   {16, "4r", "0.25", 0},  // the reciprocal
        {16, "0r", "Error", 0}, {16, "Cc", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.precision << " " << c.keys);
        // The form has no owner, so the smart pointer is what frees it. Keys go straight to
        // CalcKey, with no edit or focus involved.
        std::unique_ptr<TsCalcForm> calc(fw::CreateForm<TsCalcForm>(nullptr));
        calc->SetBeepOnError(false);
        calc->SetPrecision(c.precision);
        for (const char* k = c.keys; *k != 0; ++k) calc->CalcKey(*k);
        EXPECT_EQ(calc->DisplayText(), c.shown);
        // The panel shows the same text with one space after it, so the two are compared
        // separately.
        EXPECT_EQ(calc->DisplayPanel->Caption(), std::string(c.shown) + " ");
    }
    // Memory: store, add, recall, clear.
    std::unique_ptr<TsCalcForm> calc(fw::CreateForm<TsCalcForm>(nullptr));
    // Storing ends the entry of the number, so the 2 starts a new one. If it were appended, 52
    // would be added and the memory would hold 57 instead of 7.
    calc->CalcKey('5');
    calc->MemoryStore();
    calc->CalcKey('2');
    calc->MemoryAdd();
    EXPECT_EQ(calc->Memory(), 7);
    // Clearing the display first makes sure that the "7" seen afterwards comes from the memory.
    calc->CalcKey('C');
    calc->MemoryRecall();
    EXPECT_EQ(calc->DisplayText(), "7");
    calc->MemoryClear();
    EXPECT_EQ(calc->MemoryPanel->Caption(), "");
}

TEST_F(NumEditTest, CalculatorIsALibraryPopupShapedByItsPanel) {
    auto* e = Add();
    e->DoClick();
    Process();
    auto* calc = dynamic_cast<TsCalcForm*>(e->PopupWindow());
    ASSERT_NE(calc, nullptr);
    EXPECT_NE(win::GetClassLongA(calc->Handle(), win::GCL_STYLE) & win::CS_DROPSHADOW, 0u);
    EXPECT_FALSE(calc->DragBar->Visible());
    win::RECT r{};
    win::GetWindowRect(calc->Handle(), &r);
    EXPECT_EQ(r.right - r.left, 213);
    EXPECT_EQ(r.bottom - r.top, 149);
    // The diagnostic skin's corner pixels are transparent: the region leaves them out.
    win::SendMessage(calc->Handle(), win::WM_NCPAINT, 1, 0);
    // GetWindowRgn copies into a region that must already exist, so an empty one is made here. It
    // belongs to the test, which deletes it after the checks.
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(calc->Handle(), rgn), win::ERROR);
    EXPECT_FALSE(win::PtInRegion(rgn, 0, 0));
    // Region points count from the window's own corner, not the screen's. The last pixel is
    // therefore the width and height less one.
    EXPECT_FALSE(win::PtInRegion(rgn, r.right - r.left - 1, r.bottom - r.top - 1));
    EXPECT_TRUE(win::PtInRegion(rgn, 1, 1));
    EXPECT_TRUE(win::PtInRegion(rgn, 100, 70));
    win::DeleteObject(rgn);
    // Erasing is left to the skinned panels.
    EXPECT_EQ(win::SendMessage(calc->Handle(), win::WM_ERASEBKGND, 0, 0), 1);
}

// The open calculator on the Daylight skin, saved as <build>/screenshots/popup_calculator.png: it
// stands under its edit and is painted in many colours from the skin.
TEST_F(NumEditTest, OpenCalculatorOnDaylight) {
    // The old manager is destroyed before the new one is loaded. Assigning directly would build
    // the second while the first still existed.
    manager.reset();
    manager = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(manager->Active());
    auto* e = Add();
    e->SetValue(1250.5);
    e->DoClick();
    Process();
    auto* calc = dynamic_cast<TsCalcForm*>(e->PopupWindow());
    ASSERT_NE(calc, nullptr);
    ASSERT_TRUE(calc->Visible());
    const win::POINT editAt = e->ClientToScreen(win::POINT{0, 0});
    // The calculator may overlap the edit's lower edge by up to two pixels.
    EXPECT_GE(calc->Top(), editAt.y + e->Height() - 2) << "the calculator opens below its edit";
    const Image screen = CaptureScreen();
    // The picture takes in the edit and the calculator, whichever reaches further left or right,
    // with a margin of 8 pixels on each side.
    const win::RECT area{std::min(editAt.x, static_cast<int>(calc->Left())) - 8, editAt.y - 8,
                         std::max(editAt.x + e->Width(), calc->Left() + calc->Width()) + 8,
                         calc->Top() + calc->Height() + 8};
    std::vector<std::uint32_t> pixels;
    std::set<std::uint32_t> colours;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const win::COLORREF c = screen.At(x, y);
            // A COLORREF keeps red in its lowest byte, while the picture wants it highest, so the
            // channels are put together again: pure red, 0x0000FF, becomes 0xFF0000.
            const std::uint32_t p = (static_cast<std::uint32_t>(win::GetRValue(c)) << 16) |
                                    (static_cast<std::uint32_t>(win::GetGValue(c)) << 8) | win::GetBValue(c);
            pixels.push_back(p);
            // Only the calculator's columns, from its top edge down, count towards the colours.
            // The edit above and the margins at the sides go into the picture but cannot help the
            // count.
            if (y >= calc->Top() && x >= calc->Left() && x < calc->Left() + calc->Width()) colours.insert(p);
        }
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    // The result of mkdir is not checked, since the directory may exist from an earlier run. If it
    // really cannot be used, writing the picture fails here.
    EXPECT_TRUE(WritePng(QORVEL_BINARY_DIR "/screenshots/popup_calculator.png", pixels.data(),
                         area.right - area.left, area.bottom - area.top));
    // A window left unpainted or filled with one colour would give far fewer distinct colours.
    EXPECT_GE(colours.size(), 12u) << "the calculator is painted from the skin";
}

}  // namespace
}  // namespace qorvel::test
