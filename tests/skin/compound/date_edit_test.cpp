// The date edit on the diagnostic skin: the popup calendar dropped down by the button picks a day
// with the mouse (and honours the edit's limits and OnAcceptDate), typed dates follow the short
// date format, text that is no date gives "Invalid Date", the empty date, the day keys, and the
// mask following a change of the date settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/win/winuser.h"
#include "skin/compound/date_edit.h"
#include "skin/compound/popup_calendar.h"
#include "skin/compound/spin_edit.h"
#include "skin/controls/date_utils.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/library.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"
#include "tests/support/png_writer.h"

namespace qorvel::test {
namespace {

using namespace skin;
using fw::EncodeDate;

// Records the dates offered to OnAcceptDate and answers with `accept`.
struct AcceptLog : fw::TObject {
    // Tests set this to false to refuse the day that is offered.
    bool accept = true;
    std::vector<fw::TDateTime> offered;
    // Action carries the answer back to the edit. Date could be changed through its reference too,
    // but is only recorded here.
    void Accept(fw::TObject*, fw::TDateTime& Date, bool& Action) {
        offered.push_back(Date);
        Action = accept;
    }
};

// Starts the library, loads the diagnostic skin and shows a form with two controls: the date edit
// under test, and a plain edit that gives the focus somewhere to go when a test leaves the date
// edit.
class DateEditTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        // The format settings are global and one test rewrites them, so a copy is kept and put
        // back in TearDown.
        saved = fw::FormatSettings;
        SkinLibraryStartup();
        manager = diag::LoadDiagnostic();
        // The controls made below are not told which manager to use, so the loaded one has to be
        // the default.
        ASSERT_EQ(DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 320);
        form->Show();
        other = new fw::TEdit(form);
        other->SetBounds(10, 250, 100, 24);
        other->SetParent(form);
        edit = new TsDateEdit(form);
        edit->SetBounds(20, 20, 120, 24);
        edit->SetParent(form);
        Process();
    }
    void TearDown() override {
        // Reverse order of SetUp: the controls go first, then the messages still queued, then the
        // skin manager, and the library shuts down last.
        delete form;
        Process();
        manager.reset();
        SkinLibraryShutdown();
        fw::FormatSettings = saved;
        SkinLibraryTest::TearDown();
    }
    void Focus(fw::TWinControl* c) {
        c->SetFocus();
        Process();
    }
    // Drops the calendar down with a click on the edit's button.
    TsPopupCalendar* DropDown() {
        // Clicks the middle of the button, converted to screen coordinates, and runs the queue so
        // that the popup has opened before it is returned.
        TsEditButton* b = edit->Button();
        Click(b->ClientToScreen(win::POINT{b->Width() / 2, b->Height() / 2}));
        Process();
        return edit->Popup();
    }
    // Finds a day by its cell text, searching rows 1 to 6 from the top left, and returns the
    // middle of the first match in screen coordinates, ready for Click. Without a match the test
    // is marked as failed and the point is 0, 0.
    static win::POINT DayPoint(TsPopupCalendar* popup, int day) {
        TsMonthCalendar* cal = popup->Calendar();
        for (int row = 1; row < 7; ++row)
            for (int col = 0; col < cal->Grid()->ColCount(); ++col)
                if (cal->GetCellText(col, row) == std::to_string(day)) {
                    const win::RECT r = cal->Grid()->CellRect(col, row);
                    return cal->Grid()->ClientToScreen(
                        win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                }
        ADD_FAILURE() << "no cell for day " << day;
        return {};
    }

    fw::TFormatSettings saved;
    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
    fw::TEdit* other = nullptr;
    TsDateEdit* edit = nullptr;
};

TEST_F(DateEditTest, PopupCalendarPicksADayWithTheMouse) {
    // Gives the popup a known month to open on, so the day numbers clicked later belong to March
    // 2024.
    edit->SetDate(EncodeDate(2024, 3, 5));
    TsPopupCalendar* popup = DropDown();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->Visible());
    EXPECT_EQ(popup->Tag(), -98);
    EXPECT_EQ(popup->Calendar()->CalendarDate(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(popup->Width(), 197);
    EXPECT_EQ(popup->Height(), 166);
    // The popup lies under the edit, right-aligned with it.
    const win::POINT editBottom = edit->ClientToScreen(win::POINT{0, edit->Height()});
    EXPECT_GE(popup->Top(), editBottom.y - edit->Height());

    // A click on a day does four things at once, checked below: it sets the date, rewrites the
    // text, closes the popup and hands the focus back to the edit.
    Click(DayPoint(popup, 21));
    Process();
    EXPECT_EQ(edit->Date(), EncodeDate(2024, 3, 21));
    EXPECT_EQ(edit->Text(), "21.03.2024");
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(win::GetFocus(), edit->Handle());

    // Dropped again, the arrows move the month and Enter takes the day.
    DropDown();
    ASSERT_TRUE(popup->Visible());
    // Page Down moves one month on and keeps the day: 21 March becomes 21 April. The edit itself
    // changes only when Enter takes the day.
    PressKey(win::VK_NEXT);
    EXPECT_EQ(popup->Calendar()->CalendarDate(), EncodeDate(2024, 4, 21));
    PressKey(win::VK_RETURN);
    Process();
    EXPECT_EQ(edit->Date(), EncodeDate(2024, 4, 21));
    EXPECT_FALSE(popup->Visible());

    // Esc closes without taking anything.
    DropDown();
    // The calendar moves on from 21 April, but Esc drops that move, so the edit still reads 21
    // April afterwards.
    PressKey(win::VK_NEXT);
    PressKey(win::VK_ESCAPE);
    Process();
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(edit->Date(), EncodeDate(2024, 4, 21));
}

TEST_F(DateEditTest, PopupHonoursLimitsAndTheAcceptEvent) {
    // The limit and the date share a month, so the popup shows days on both sides of the limit: 5
    // lies before it and 10 is the limit itself.
    edit->SetMinDate(EncodeDate(2020, 1, 10));
    edit->SetDate(EncodeDate(2020, 1, 20));
    TsPopupCalendar* popup = DropDown();
    ASSERT_NE(popup, nullptr);
    Click(DayPoint(popup, 5));
    Process();
    EXPECT_TRUE(popup->Visible()) << "a day before MinDate is no choice";
    EXPECT_EQ(edit->Date(), EncodeDate(2020, 1, 20));
    // MinDate is inclusive: 10 January equals the limit and is accepted.
    Click(DayPoint(popup, 10));
    Process();
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(edit->Date(), EncodeDate(2020, 1, 10));

    AcceptLog log;
    log.accept = false;
    // Attached only after the click on day 10, so the log holds nothing but the offer of day 15.
    edit->OnAcceptDate = TAcceptDateEvent(&log, &AcceptLog::Accept);
    DropDown();
    Click(DayPoint(popup, 15));
    Process();
    EXPECT_TRUE(popup->Visible()) << "refused: the popup stays";
    EXPECT_EQ(edit->Date(), EncodeDate(2020, 1, 10));
    ASSERT_EQ(log.offered.size(), 1u);
    EXPECT_EQ(log.offered[0], EncodeDate(2020, 1, 15));
    // The refusing handler is still attached, so Enter closes the popup but the date stays at 10
    // January.
    PressKey(win::VK_RETURN);
    Process();
    EXPECT_FALSE(popup->Visible()) << "Enter closes even when refused";
    EXPECT_EQ(edit->Date(), EncodeDate(2020, 1, 10));
}

TEST_F(DateEditTest, TypedDatesFollowTheShortDateFormat) {
    struct Case {
        const char* shortFormat;
        char separator;
        // The mask follows the order and length of the date parts but not the separator: it is
        // written with "/" in all three cases, while the empty text shows the separator in use.
        std::string mask;
        std::string empty;  // the text shown without a date
        // Digits only; the mask supplies the separators. "05032024" under dd.mm.yyyy and
        // "03052024" under mm/dd/yyyy both mean 5 March 2024.
        std::string typed;
        fw::TDateTime date;
        std::string text;
    } cases[] = {
        {"dd.mm.yyyy", '.', "!99/99/9999;1; ", "  .  .    ", "05032024", EncodeDate(2024, 3, 5),
         "05.03.2024"},
        {"mm/dd/yyyy", '/', "!99/99/9999;1; ", "  /  /    ", "03052024", EncodeDate(2024, 3, 5),
         "03/05/2024"},
        {"yyyy-mm-dd", '-', "!9999/99/99;1; ", "    -  -  ", "20240305", EncodeDate(2024, 3, 5),
         "2024-03-05"},
    };
    for (const Case& c : cases) {
        fw::FormatSettings.ShortDateFormat = c.shortFormat;
        fw::FormatSettings.DateSeparator = c.separator;
        // Called once both settings are in place, so the edit takes its new mask from a matching
        // format and separator.
        DateFormatChanged();
        EXPECT_EQ(edit->DateMask(), c.mask) << c.shortFormat;
        // Removes the date left by the previous case; the placeholder text and the typing both
        // need an empty field.
        edit->SetDate(NullDate);
        EXPECT_EQ(edit->EditText(), c.empty) << c.shortFormat;
        Focus(edit);
        // With the caret at the start, the first digit lands in the first position of the mask.
        edit->SetSelStart(0);
        TypeText(c.typed);
        EXPECT_EQ(edit->Date(), c.date) << c.shortFormat;
        // Sets the date that was just typed once more, this time to check the other direction,
        // from date to text.
        edit->SetDate(c.date);
        EXPECT_EQ(edit->Text(), c.text) << c.shortFormat;
    }
}

TEST_F(DateEditTest, TextThatIsNoDateGivesInvalidDateOnLeaving) {
    // The check on leaving is what raises the message below, so it is switched on first.
    edit->SetCheckOnExit(true);
    edit->SetMaxDate(EncodeDate(2024, 12, 31));
    Focus(edit);
    edit->SetSelStart(0);
    // 31 February fills every position of the mask and still is no date, so the text is complete
    // but invalid.
    TypeText("31022024");
    EXPECT_EQ(edit->Date(), NullDate) << "a text that is no date reads as the empty date";
    other->SetFocus();
    Process();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid Date.");
    EXPECT_EQ(win::GetFocus(), edit->Handle()) << "the focus stays in the edit";
    // The conversion function throws for the same day, whereas the edit's Date() quietly returns
    // NullDate.
    EXPECT_THROW(StrToDateFmt("DD/MM/YYYY", "31.02.2024"), fw::EConvertError);

    // A valid date above MaxDate becomes MaxDate on leaving.
    edit->SetText("15.06.2025");
    other->SetFocus();
    Process();
    EXPECT_EQ(edit->Date(), EncodeDate(2024, 12, 31));
    // Still the one box from before: a date past the limit is corrected without a message.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DateEditTest, EmptyDateAndTheDayKeys) {
    EXPECT_EQ(edit->Date(), NullDate) << "an empty edit";
    // TextStored is false whenever the edit holds no valid date: here when new, further down after
    // NullDate and after a value before year 1.
    EXPECT_FALSE(edit->TextStored());
    edit->SetDefaultToday(true);
    // Only the flag has changed since the first check; the same empty edit now reads as today.
    EXPECT_EQ(edit->Date(), fw::Date()) << "an empty edit means today";
    edit->SetDefaultToday(false);

    edit->SetDate(EncodeDate(2024, 3, 5));
    edit->SetDate(NullDate);
    EXPECT_EQ(edit->Date(), NullDate);
    EXPECT_FALSE(edit->TextStored());
    // Dates count days from 30 December 1899, which puts 1 January of year 1 at -693593; -700000
    // lies before that.
    edit->SetDate(-700000.0);  // before year 1: no valid date
    EXPECT_FALSE(edit->TextStored());
    edit->SetDefaultToday(true);
    // With DefaultToday on, setting the empty date writes today's date into the text instead of
    // clearing it.
    edit->SetDate(NullDate);
    EXPECT_EQ(edit->Text(), fw::FormatDateTime(edit->DateFormat(), fw::Date()));
    edit->SetDefaultToday(false);
    edit->SetDate(NullDate);

    Focus(edit);
    PressKey(win::VK_ADD);
    EXPECT_EQ(edit->Date(), fw::Date() + 1) << "plus on an empty edit gives tomorrow";
    // From tomorrow, two steps back give yesterday, which shows that the day keys now count from
    // the date in the edit.
    PressKey(win::VK_SUBTRACT);
    PressKey(win::VK_SUBTRACT);
    EXPECT_EQ(edit->Date(), fw::Date() - 1);
    // The letter is a command for today and does not go into the mask as text.
    TypeText("t");
    EXPECT_EQ(edit->Date(), fw::Date());

    // Limits: MinDate after MaxDate is refused; MinDate fills an empty edit.
    edit->SetDate(NullDate);
    edit->SetMaxDate(EncodeDate(2024, 1, 1));
    // 1 January 2025 lies after the MaxDate of 1 January 2024, so the call changes nothing and
    // MinDate stays NullDate.
    edit->SetMinDate(EncodeDate(2025, 1, 1));
    EXPECT_EQ(edit->MinDate(), NullDate);
    // This one lies before MaxDate and is taken. The edit is still empty, so it receives the limit
    // as its date.
    edit->SetMinDate(EncodeDate(2023, 6, 1));
    EXPECT_EQ(edit->Date(), EncodeDate(2023, 6, 1));

    fw::TStringList hints;
    // Six hints are offered and four are kept.
    for (const char* h : {"a", "b", "c", "d", "e", "f"}) hints.Add(h);
    edit->SetCalendarHints(&hints);
    EXPECT_EQ(edit->CalendarHints()->Count(), 4);
}

// The open popup calendar on the Daylight skin, saved as <build>/screenshots/popup_calendar.png:
// the chosen day is filled with the skin's highlight colour and the calendar is painted in many
// colours from the skin.
TEST_F(DateEditTest, OpenPopupCalendarOnDaylight) {
    // Destroys the diagnostic manager before the new one loads. The assignment alone would load
    // Daylight while the old manager was still alive.
    manager.reset();
    manager = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(manager->Active());
    edit->SetDate(EncodeDate(2024, 3, 5));
    TsPopupCalendar* popup = DropDown();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->Visible());
    Process();

    // All checks on pixels read this one picture, so they agree with each other and with the saved
    // file.
    const Image screen = CaptureScreen();
    const win::POINT editAt = edit->ClientToScreen(win::POINT{0, 0});
    // Covers the edit and the popup with a margin of 8 pixels. Either of them can reach further to
    // the left or right, so the outer edge of the two is taken on both sides.
    const win::RECT area{std::min(editAt.x, static_cast<int>(popup->Left())) - 8, editAt.y - 8,
                         std::max(editAt.x + edit->Width(), popup->Left() + popup->Width()) + 8,
                         popup->Top() + popup->Height() + 8};
    std::vector<std::uint32_t> pixels;
    std::set<std::uint32_t> colours;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const win::COLORREF c = screen.At(x, y);
            // A COLORREF keeps red in its lowest byte; this packs red highest instead. Red 0x12,
            // green 0x34 and blue 0x56 arrive as 0x563412 and are stored as 0x123456.
            const std::uint32_t p = (static_cast<std::uint32_t>(win::GetRValue(c)) << 16) |
                                    (static_cast<std::uint32_t>(win::GetGValue(c)) << 8) | win::GetBValue(c);
            // Pixels are added row by row from the top, so the vector's length is the width times
            // the height given to WritePng.
            pixels.push_back(p);
            // Keeps the edit above the popup and the margins at its sides out of the colour count.
            if (y >= popup->Top() && x >= popup->Left() && x < popup->Left() + popup->Width())
                colours.insert(p);
        }
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    EXPECT_TRUE(WritePng(QORVEL_BINARY_DIR "/screenshots/popup_calendar.png", pixels.data(),
                         area.right - area.left, area.bottom - area.top));
    EXPECT_GE(colours.size(), 12u) << "the calendar is painted from the skin";

    // The chosen day's cell: its fill starts 2 pixels inside the cell's left edge plus one.
    TsCalendGrid* grid = popup->Calendar()->Grid();
    const win::RECT cell = grid->CellRect(grid->Col(), grid->Row());
    // Makes sure the grid's current cell is the chosen 5 March before its colour is judged.
    EXPECT_EQ(popup->Calendar()->GetCellText(grid->Col(), grid->Row()), "5");
    // The fill starts at left + 3, so left + 4 is already inside it.
    const win::POINT inFill = grid->ClientToScreen(win::POINT{cell.left + 4, cell.top + 2});
    EXPECT_EQ(screen.At(inFill.x, inFill.y), static_cast<win::COLORREF>(manager->GetHighLightColor(true)));
}

// The library's start-up makes the spin edits, the date edit and the month calendar known to
// form descriptions, with their published properties.
TEST_F(DateEditTest, FormDescriptionsReadTheDateAndNumberControls) {
    // Sets values that the checks below can trace to a property line, and the object names are the
    // keys used with FindComponent.
    const std::string text =
        "object Form1: TForm\n"
        "  Width = 400\n"
        "  Height = 300\n"
        "  object Spin1: TsSpinEdit\n"
        "    Left = 8\n"
        "    Top = 8\n"
        "    Width = 80\n"
        "    Height = 22\n"
        "    MaxValue = 10\n"
        "    Increment = 2\n"
        "  end\n"
        "  object Time1: TsTimePicker\n"
        "    Left = 100\n"
        "    Top = 8\n"
        "    Width = 80\n"
        "    Height = 22\n"
        "    ShowSeconds = False\n"
        "  end\n"
        "  object Date1: TsDateEdit\n"
        "    Left = 8\n"
        "    Top = 40\n"
        "    Width = 100\n"
        "    Height = 22\n"
        "    CheckOnExit = True\n"
        "    YearDigits = dyTwo\n"
        "  end\n"
        "  object Calendar1: TsMonthCalendar\n"
        "    Left = 8\n"
        "    Top = 70\n"
        "    StartOfWeek = dowMonday\n"
        "    ShowWeeks = True\n"
        "    Weekends = [dowSaturday, dowSunday]\n"
        "  end\n"
        "end\n";
    fw::TForm loaded(nullptr);
    fw::ReadComponentFromText(&loaded, text, "dates.form");
    // The cast gives null both when the component is missing and when it has another class, so the
    // null checks below cover both.
    auto* spin = dynamic_cast<TsSpinEdit*>(loaded.FindComponent("Spin1"));
    auto* time = dynamic_cast<TsTimePicker*>(loaded.FindComponent("Time1"));
    auto* date = dynamic_cast<TsDateEdit*>(loaded.FindComponent("Date1"));
    auto* calendar = dynamic_cast<TsMonthCalendar*>(loaded.FindComponent("Calendar1"));
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(date, nullptr);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(spin->MaxValue(), 10);
    EXPECT_EQ(spin->Increment(), 2);
    EXPECT_FALSE(time->ShowSeconds());
    EXPECT_TRUE(date->CheckOnExit());
    // dyTwo shortens the year to two positions: 99/99/99 instead of 99/99/9999.
    EXPECT_EQ(date->DateMask(), "!99/99/99;1; ");
    // Day 0 is Monday here, as StartOfWeek = dowMonday asks.
    EXPECT_EQ(calendar->FirstDay(), 0);
    // Seven days plus the column of week numbers that ShowWeeks adds.
    EXPECT_EQ(calendar->Grid()->ColCount(), 8);
    // The week numbers take column 0 and Monday column 1, so Saturday is column 6, Sunday 7 and
    // Friday, which is no weekend day, 5.
    EXPECT_TRUE(calendar->IsWeekend(6, 1));
    EXPECT_TRUE(calendar->IsWeekend(7, 1));
    EXPECT_FALSE(calendar->IsWeekend(5, 1));
}

}  // namespace
}  // namespace qorvel::test
