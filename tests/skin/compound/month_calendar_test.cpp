// The month calendar on the diagnostic skin: the grid layout by the locale's first weekday (two
// locales' week data, with and without the week column), month and year steps with short months,
// the user's clicks and keys, read-only grids, date limits, the year menu and the today caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/sys/locale_info.h"
#include "platform/sys/ui_texts.h"
#include "platform/win/winuser.h"
#include "skin/compound/month_calendar.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;
using fw::EncodeDate;
using win::locale::WeekData;

// Counts the events it receives.
struct Counter : fw::TObject {
    int count = 0;
    void Hit(fw::TObject*) { ++count; }
};

const WeekData kEnUs{19971130, 1};  // weeks start on Sunday
const WeekData kDeDe{19971130, 2};  // weeks start on Monday

class MonthCalendarTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        MessagesStartup();
        MonthCalendarStartup();
        manager = diag::LoadDiagnostic();
        ASSERT_EQ(DefaultManager, manager.get());
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
    }
    void TearDown() override {
        delete form;
        Process();
        manager.reset();
        MonthCalendarShutdown();
        MessagesShutdown();
        SkinLibraryTest::TearDown();
    }
    TsMonthCalendar* Add() {
        auto* c = new TsMonthCalendar(form);
        c->SetLeft(20);
        c->SetTop(20);
        c->SetParent(form);
        Process();
        return c;
    }
    // The screen point in the middle of a grid cell.
    static win::POINT CellPoint(TsMonthCalendar* c, int col, int row) {
        const win::RECT r = c->Grid()->CellRect(col, row);
        return c->Grid()->ClientToScreen(win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // The (column, row) showing day 1 and the header texts.
    static std::pair<int, int> CellOfDay(TsMonthCalendar* c, int day) {
        for (int row = 1; row < c->Grid()->RowCount(); ++row)
            for (int col = 0; col < c->Grid()->ColCount(); ++col)
                if (!(c->ShowWeeks() && col == 0) && c->GetCellText(col, row) == std::to_string(day))
                    return {col, row};
        return {-1, -1};
    }
    static std::string Header(TsMonthCalendar* c) {
        std::string s;
        for (int col = 0; col < c->Grid()->ColCount(); ++col) s += (col ? " " : "") + c->GetCellText(col, 0);
        return s;
    }

    std::unique_ptr<TsSkinManager> manager;
    fw::TForm* form = nullptr;
};

// ---- Layout --------------------------------------------------------------------------------------

// The 3-pixel band of BorderWidth around the calendar's client area is painted by the skin: a
// pixel of each side comes from the calendar's own section, and a changed skin paints it again.
TEST_F(MonthCalendarTest, BorderBandIsPaintedFromTheSkin) {
    TsMonthCalendar* c = Add();
    ASSERT_EQ(c->BorderWidth(), 3);
    const int section = c->SkinData()->SectionIndex + 1;  // the colour code counts from 1
    ASSERT_GT(section, 1);
    const int w = c->Width(), h = c->Height();
    const win::POINT band[] = {{1, h / 2}, {w / 2, 1}, {w - 2, h / 2}, {w / 2, h - 2}};
    for (const win::POINT& p : band) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Decode(WindowPixel(c->Handle(), p.x, p.y)).section, section);
    }
    win::RedrawWindow(c->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN);
    Process();
    EXPECT_EQ(Decode(WindowPixel(c->Handle(), 1, h / 2)).section, section);
}

TEST_F(MonthCalendarTest, FirstColumnFollowsTheLocale) {
    struct Case {
        const char* locale;
        WeekData week;
        bool weeks;
        fw::TDateTime date;
        std::string header;
        std::pair<int, int> day1;
        std::pair<int, int> selected;
    } cases[] = {
        // 1 March 2026 is a Sunday.
        {"en_US", kEnUs, false, EncodeDate(2026, 3, 10), "Sun Mon Tue Wed Thu Fri Sat", {0, 1}, {2, 2}},
        {"de_DE", kDeDe, false, EncodeDate(2026, 3, 10), "Mon Tue Wed Thu Fri Sat Sun", {6, 1}, {1, 3}},
        {"de_DE", kDeDe, true, EncodeDate(2026, 3, 10), "№/w Mon Tue Wed Thu Fri Sat Sun", {7, 1}, {2, 3}},
        // 1 June 2026 is a Monday.
        {"en_US", kEnUs, true, EncodeDate(2026, 6, 1), "№/w Sun Mon Tue Wed Thu Fri Sat", {2, 1}, {2, 1}},
        {"de_DE", kDeDe, false, EncodeDate(2026, 6, 30), "Mon Tue Wed Thu Fri Sat Sun", {0, 1}, {1, 5}},
    };
    for (const Case& c : cases) {
        win::locale::ScopedWeekData week(c.week);
        auto* cal = Add();
        cal->SetShowWeeks(c.weeks);
        cal->SetCalendarDate(c.date);
        EXPECT_EQ(Header(cal), c.header) << c.locale;
        EXPECT_EQ(CellOfDay(cal, 1), c.day1) << c.locale;
        EXPECT_EQ((std::pair<int, int>{cal->Grid()->Col(), cal->Grid()->Row()}), c.selected) << c.locale;
        EXPECT_EQ(cal->Grid()->ColCount(), c.weeks ? 8 : 7);
        // Sunday is the weekend wherever its column is; the week column never is.
        const int sunday = (c.week == kEnUs ? 0 : 6) + (c.weeks ? 1 : 0);
        for (int col = 0; col < cal->Grid()->ColCount(); ++col)
            EXPECT_EQ(cal->IsWeekend(col, 1), col == sunday) << c.locale << " column " << col;
        delete cal;
    }
    // StartOfWeek names the first column whatever the locale says.
    win::locale::ScopedWeekData week(kEnUs);
    auto* cal = Add();
    cal->SetStartOfWeek(dowWednesday);
    EXPECT_EQ(Header(cal), "Wed Thu Fri Sat Sun Mon Tue");
}

TEST_F(MonthCalendarTest, WeekColumnNumbersTheRows) {
    win::locale::ScopedWeekData week(kEnUs);
    auto* cal = Add();
    cal->SetShowWeeks(true);
    cal->SetCalendarDate(EncodeDate(2026, 3, 10));
    // Weeks counted from the one holding 1 January, starting on Sunday (1 January 2026 is a
    // Thursday): 1 March falls into the tenth.
    std::vector<std::string> numbers;
    for (int row = 1; row <= 7; ++row) numbers.push_back(cal->GetCellText(0, row));
    EXPECT_EQ(numbers, (std::vector<std::string>{"10", "11", "12", "13", "14", "15", ""}));
    // January 2026 starts on a Thursday: its first row ends in January, in week 1.
    cal->SetCalendarDate(EncodeDate(2026, 1, 15));
    EXPECT_EQ(cal->GetCellText(0, 1), "1");
    // With weeks from Monday, January 2023 (starting on a Sunday) shows the last days of December
    // in its first row, and that row takes December's number.
    win::locale::ScopedWeekData de(kDeDe);
    cal->SetCalendarDate(EncodeDate(2023, 1, 15));
    EXPECT_EQ(cal->GetCellText(1, 1), "");
    EXPECT_EQ(cal->GetCellText(7, 1), "1");
    EXPECT_EQ(cal->GetCellText(0, 1), std::to_string(WeekNum(EncodeDate(2022, 12, 31)) + 1));
    EXPECT_EQ(cal->GetCellText(0, 1), "53");
}

// ---- Steps ---------------------------------------------------------------------------------------

TEST_F(MonthCalendarTest, MonthAndYearStepsCutTheDayToShortMonths) {
    struct Case {
        fw::TDateTime from;
        void (TsMonthCalendar::*step)();
        fw::TDateTime to;
    } cases[] = {
        {EncodeDate(2024, 3, 31), &TsMonthCalendar::PrevMonth, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 3, 31), &TsMonthCalendar::PrevMonth, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 1, 31), &TsMonthCalendar::NextMonth, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 1, 31), &TsMonthCalendar::NextMonth, EncodeDate(2023, 2, 28)},
        {EncodeDate(2023, 12, 15), &TsMonthCalendar::NextMonth, EncodeDate(2024, 1, 15)},
        {EncodeDate(2024, 1, 15), &TsMonthCalendar::PrevMonth, EncodeDate(2023, 12, 15)},
        {EncodeDate(2024, 2, 29), &TsMonthCalendar::NextYear, EncodeDate(2025, 2, 28)},
        {EncodeDate(2024, 2, 29), &TsMonthCalendar::PrevYear, EncodeDate(2023, 2, 28)},
    };
    auto* cal = Add();
    for (const Case& c : cases) {
        cal->SetCalendarDate(c.from);
        (cal->*c.step)();
        EXPECT_EQ(cal->CalendarDate(), c.to) << fw::FormatDateTime("yyyy-mm-dd", c.from);
    }
    // A year set straight on 29 February is an error and the date stays.
    cal->SetCalendarDate(EncodeDate(2024, 2, 29));
    EXPECT_THROW(cal->SetYear(2023), fw::EConvertError);
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(cal->TitleBar()->Caption(), "February 2024");
}

// ---- The user ------------------------------------------------------------------------------------

TEST_F(MonthCalendarTest, ClicksAndKeysPickDaysUnlessReadOnly) {
    win::locale::ScopedWeekData week(kDeDe);
    auto* cal = Add();
    cal->SetCalendarDate(EncodeDate(2026, 3, 10));
    Counter changes;
    cal->OnChange = fw::TNotifyEvent(&changes, &Counter::Hit);
    // 20 March 2026 is a Friday: column 4 of the fourth row.
    Click(CellPoint(cal, 4, 4));
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 20));
    EXPECT_FALSE(cal->UseCurrentDate());
    EXPECT_EQ(changes.count, 1);
    Click(CellPoint(cal, 2, 6));  // after the month's end (31 March is in column 1): nothing to pick
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 20));

    ASSERT_EQ(win::GetFocus(), cal->Grid()->Handle());
    struct Key {
        win::UINT vk;
        bool ctrl;
        fw::TDateTime date;
    } keys[] = {
        {win::VK_DOWN, false, EncodeDate(2026, 3, 27)},     {win::VK_UP, false, EncodeDate(2026, 3, 20)},
        {win::VK_RIGHT, false, EncodeDate(2026, 3, 21)},    {win::VK_NEXT, false, EncodeDate(2026, 4, 21)},
        {win::VK_PRIOR, true, EncodeDate(2025, 4, 21)},     {win::VK_NEXT, true, EncodeDate(2026, 4, 21)},
        {win::VK_SUBTRACT, false, EncodeDate(2026, 4, 20)},
    };
    for (const Key& k : keys) {
        if (k.ctrl) KeyDown(win::VK_CONTROL);
        PressKey(k.vk);
        if (k.ctrl) KeyUp(win::VK_CONTROL);
        EXPECT_EQ(cal->CalendarDate(), k.date) << "key " << k.vk;
    }
    cal->SetCalendarDate(EncodeDate(2026, 4, 1));
    PressKey(win::VK_LEFT);
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 31)) << "Left on the 1st leaves the month";
    TypeText("t");
    EXPECT_EQ(cal->CalendarDate(), fw::Date());

    // Read-only: the user moves nothing, the program still does.
    cal->SetCalendarDate(EncodeDate(2026, 3, 10));
    cal->SetReadOnly(true);
    Click(CellPoint(cal, 4, 4));
    PressKey(win::VK_DOWN);
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 10));
    cal->SetCalendarDate(EncodeDate(2026, 3, 20));
    EXPECT_EQ((std::pair<int, int>{cal->Grid()->Col(), cal->Grid()->Row()}), (std::pair<int, int>{4, 4}));
}

TEST_F(MonthCalendarTest, LimitsFadeAndPullTheDate) {
    auto* cal = Add();
    cal->SetCalendarDate(EncodeDate(2026, 3, 20));
    cal->SetMaxDate(EncodeDate(2026, 3, 15));
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 15));
    cal->SetMinDate(EncodeDate(2026, 3, 5));
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 15)) << "inside the new limit: unchanged";
    EXPECT_FALSE(cal->IsValidDate(EncodeDate(2026, 3, 4)));
    EXPECT_TRUE(cal->IsValidDate(EncodeDate(2026, 3, 5)));
    EXPECT_FALSE(cal->IsValidDate(EncodeDate(2026, 3, 16)));
    cal->SetMinDate(EncodeDate(2026, 3, 18));  // above the date: pulled up
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 18));
}

TEST_F(MonthCalendarTest, YearMenuKeepsTheYearItWasBuiltIn) {
    auto* cal = Add();
    cal->SetCalendarDate(EncodeDate(2026, 3, 20));
    cal->MakePopup();
    fw::TPopupMenu* menu = cal->YearMenu();
    ASSERT_NE(menu, nullptr);
    fw::TMenuItem* items = menu->Items();
    ASSERT_EQ(items->Count(), 5 + 10 + 4);
    EXPECT_EQ(items->Items(0)->Caption(), "1972..1981");
    EXPECT_EQ(items->Items(4)->Caption(), "2012..2021");
    EXPECT_EQ(items->Items(5)->Caption(), "  2022");
    EXPECT_EQ(items->Items(14)->Caption(), "  2031");
    EXPECT_EQ(items->Items(18)->Caption(), "2062..2071");
    fw::TMenuItem* shown = items->Items(9);
    EXPECT_EQ(shown->Tag(), 2026);
    EXPECT_TRUE(shown->Checked());
    ASSERT_EQ(shown->Count(), 12);
    EXPECT_TRUE(shown->Items(2)->Checked()) << "March";
    EXPECT_EQ(shown->Items(2)->Caption(), "March");

    // A month of a year in a decade submenu.
    items->Items(0)->Items(3)->Items(6)->Click();
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(1975, 7, 20));
    cal->MakePopup();
    EXPECT_EQ(cal->YearMenu(), menu) << "made once";
    EXPECT_TRUE(menu->Items()->Items(9)->Checked()) << "the marks stay on the year it was built in";
}

TEST_F(MonthCalendarTest, TodayButtonNamesTodayInTheUsersLanguage) {
    auto* cal = Add();
    cal->SetShowTodayBtn(true);
    cal->SetCalendarDate(EncodeDate(2020, 5, 5));
    Process();
    const std::string expected = std::string(win::texts::Get(win::texts::Text::Today)) +
                                 fw::FormatDateTime(" mmmm d, yyyy", fw::Date());
    EXPECT_EQ(cal->TodayButton()->Caption(), expected);
    EXPECT_EQ(cal->TodayButton()->Parent(), cal);
    Click(cal->TodayButton()->ClientToScreen(win::POINT{10, cal->TodayButton()->Height() / 2}));
    EXPECT_EQ(cal->CalendarDate(), fw::Date());
    EXPECT_EQ(win::texts::Get(win::texts::Text::Today, win::texts::Language::Russian),
              std::string("Сегодня:"));
}

}  // namespace
}  // namespace qorvel::test
