/*
 * Table-driven checks of the skin date helpers: calendar arithmetic, default formats and masks,
 * two-digit years, text parsing and the start-up flag. Much of the expected behaviour depends on
 * the global fw::FormatSettings, so the tests share a fixture that sets a known day-month-year
 * format and puts the old settings back afterwards. Parsing is tested twice over: whole texts go
 * through InternalStrToDate, while ExtractMask, MonthFromName, the scanners and ScanDate are
 * pinned separately, which narrows down a broken text to one step. Output arguments are preset to
 * odd values so that a call which writes nothing on success, or writes something on refusal, is
 * noticed.
 */
#include "skin/controls/date_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>

#include "framework/rtl/sysutils.h"
#include "skin/library.h"

using namespace skin;

namespace {

// The local year, read from the C library rather than the framework's clock.
int LocalYear() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // tm_year counts from 1900, so 2024 is held as 124.
    return tm.tm_year + 1900;
}

// Restores the date settings each test changes.
class DateUtils : public ::testing::Test {
protected:
    // The copy must be taken before the two assignments, otherwise TearDown would restore the
    // test's own values. Fixing the order and separator here keeps the expectations independent of
    // the machine's locale.
    void SetUp() override {
        saved_ = fw::FormatSettings;
        fw::FormatSettings.DateSeparator = '/';
        fw::FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    }
    // GoogleTest calls this even when an ASSERT has ended the test body early. The whole record is
    // restored, so a test may also replace other settings, as MonthNames does with LongMonthNames.
    void TearDown() override { fw::FormatSettings = saved_; }
    fw::TFormatSettings saved_;
};

struct Ymd {
    int Year, Month, Day;
};

// Compares calendar parts only and says nothing about a time of day; callers that need a whole-day
// result compare the value with its floor themselves. The checks are non-fatal, so one wrong date
// reports each part that differs, together with the context naming the row.
void ExpectDate(fw::TDateTime date, Ymd expected, const std::string& context) {
    int y = 0, m = 0, d = 0;
    fw::DecodeDate(date, y, m, d);
    EXPECT_EQ(y, expected.Year) << context;
    EXPECT_EQ(m, expected.Month) << context;
    EXPECT_EQ(d, expected.Day) << context;
}

}  // namespace

TEST_F(DateUtils, QuartersAndDateParts) {
    const int quarter[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int m = 1; m <= 12; ++m) {
        // Day 30 exists in every month but February, and 2024 is a leap year, so February can use
        // 29. The added 0.75 is 18:00, which must not push the date to the next day: 30 April
        // stays in month 4, quarter 2.
        const fw::TDateTime date = fw::EncodeDate(2024, m, m == 2 ? 29 : 30) + 0.75;
        EXPECT_EQ(GetKvartal(date), quarter[m - 1]) << m;
        EXPECT_EQ(ExtractMonth(date), m);
        EXPECT_EQ(ExtractYear(date), 2024);
        EXPECT_EQ(ExtractDay(date), m == 2 ? 29 : 30);
    }
    // The empty date is the framework's day zero.
    EXPECT_EQ(ExtractDay(NullDate), 30);
    EXPECT_EQ(ExtractMonth(NullDate), 12);
    EXPECT_EQ(ExtractYear(NullDate), 1899);
    EXPECT_EQ(GetKvartal(NullDate), 4);
}

TEST_F(DateUtils, MonthStartsAndEndsAcrossLeapYears) {
    struct Case {
        Ymd Date, First, LastOfPrevious;
    };
    // The March rows exercise the Gregorian rule: 2024 is leap, 2000 is leap because 400 divides
    // it, and 1900 is not because only 100 does. The January row has to step back into December of
    // the year before.
    const Case cases[] = {
        {{2024, 3, 15}, {2024, 3, 1}, {2024, 2, 29}},  {{2023, 3, 1}, {2023, 3, 1}, {2023, 2, 28}},
        {{2000, 3, 31}, {2000, 3, 1}, {2000, 2, 29}},  {{1900, 3, 10}, {1900, 3, 1}, {1900, 2, 28}},
        {{2024, 1, 31}, {2024, 1, 1}, {2023, 12, 31}}, {{2024, 5, 2}, {2024, 5, 1}, {2024, 4, 30}},
    };
    for (const Case& c : cases) {
        const std::string ctx = std::to_string(c.Date.Year) + "-" + std::to_string(c.Date.Month);
        // The time of day does not survive.
        const fw::TDateTime date = fw::EncodeDate(c.Date.Year, c.Date.Month, c.Date.Day) + 0.5;
        const fw::TDateTime first = FirstDayOfCurrMonth(date);
        // Equal to its own floor means no fraction is left: an input at noon, n + 0.5, must come
        // back as a whole day number. ExpectDate alone would not show a leftover fraction.
        EXPECT_EQ(first, std::floor(first)) << ctx;
        ExpectDate(first, c.First, ctx);
        ExpectDate(LastDayOfPrMonth(date), c.LastOfPrevious, ctx);
    }
    // NaN stands for no day at all, so the function must throw rather than return some date.
    EXPECT_THROW(FirstDayOfCurrMonth(std::numeric_limits<double>::quiet_NaN()), fw::EConvertError);
}

TEST_F(DateUtils, DaysPerMonthAndValidDates) {
    struct Case {
        int Year, Month, Days;
    };
    // A month outside 1 to 12 gives a length of 0 instead of an error, as the rows for months 0,
    // 13 and -1 require.
    const Case lengths[] = {
        {2024, 1, 31},  {2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {1900, 2, 28},
        {2100, 2, 28},  {2024, 4, 30}, {2024, 6, 30}, {2024, 9, 30}, {2024, 11, 30},
        {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0}, {2024, -1, 0},
    };
    for (const Case& c : lengths)
        EXPECT_EQ(DaysPerMonth(c.Year, c.Month), c.Days) << c.Year << "-" << c.Month;

    struct Valid {
        int Year, Month, Day;
        bool Ok;
    };
    // The accepted years run from 1 to 9999, with both ends and their neighbours listed. In the
    // last row 67536 - 65536 = 2000, and 1 January 2000 is a real date, so a narrowed year would
    // pass unnoticed.
    const Valid valid[] = {
        {2024, 2, 29, true},
        {2023, 2, 29, false},
        {1, 1, 1, true},
        {9999, 12, 31, true},
        {0, 1, 1, false},
        {10000, 1, 1, false},
        {2024, 0, 1, false},
        {2024, 13, 1, false},
        {2024, 1, 0, false},
        {2024, 4, 31, false},
        {-1, 1, 1, false},
        // A year that would wrap into 2000 if it were cut to 16 bits.
        {67536, 1, 1, false},
    };
    for (const Valid& v : valid)
        EXPECT_EQ(IsValidDate(v.Year, v.Month, v.Day), v.Ok) << v.Year << "-" << v.Month << "-" << v.Day;

    // These values are day counts from 30 December 1899 with the time as the fraction, so 0.25 is
    // 06:00 and must not affect validity.
    EXPECT_TRUE(ValidDate(fw::EncodeDate(2024, 2, 29) + 0.25));
    EXPECT_TRUE(ValidDate(NullDate));
    EXPECT_FALSE(ValidDate(-700000.0));  // before year 1
    EXPECT_FALSE(ValidDate(2958466.0));  // 1 January 10000
    // Every ordered comparison with NaN is false, so a range test that only rejects values below
    // the minimum or above the maximum would let it through.
    EXPECT_FALSE(ValidDate(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(ValidDate(std::numeric_limits<double>::infinity()));
}

TEST_F(DateUtils, DateOrderOfFormats) {
    struct Case {
        const char* Format;
        TDateOrder Order;
    };
    // The first field letter decides the order, in either case, after blanks and separators are
    // passed over: "  mmm d, yyyy" starts with m and gives doMDY. With no letter at all, as in ""
    // and " - / ", the result is doDMY.
    const Case cases[] = {
        {"dd.MM.yyyy", doDMY}, {"yyyy-MM-dd", doYMD}, {"", doDMY},      {"M/d/yy", doMDY},
        {"m/d/y", doMDY},      {"YY.MM.DD", doYMD},   {" - / ", doDMY}, {"  mmm d, yyyy", doMDY},
    };
    for (const Case& c : cases) EXPECT_EQ(GetDateOrder(c.Format), c.Order) << c.Format;
}

TEST_F(DateUtils, DefaultFormatsAndMasksFollowTheShortDateFormat) {
    struct Case {
        const char* ShortDateFormat;
        const char* Four;
        const char* Two;
        const char* FourMask;
    };
    // Only the order of the fields is carried over from the short format. "yyyy-mm-dd" becomes
    // "YYYY/MM/DD": upper case, two-digit day and month, and '/' whatever separator was there.
    const Case cases[] = {
        {"MM/dd/yyyy", "MM/DD/YYYY", "MM/DD/YY", "!99/99/9999;1;_"},
        {"dd.mm.yyyy", "DD/MM/YYYY", "DD/MM/YY", "!99/99/9999;1;_"},
        {"yyyy-mm-dd", "YYYY/MM/DD", "YY/MM/DD", "!9999/99/99;1;_"},
        {"", "DD/MM/YYYY", "DD/MM/YY", "!99/99/9999;1;_"},
    };
    for (const Case& c : cases) {
        fw::FormatSettings.ShortDateFormat = c.ShortDateFormat;
        EXPECT_EQ(DefDateFormat(true), c.Four) << c.ShortDateFormat;
        EXPECT_EQ(DefDateFormat(false), c.Two) << c.ShortDateFormat;
        EXPECT_EQ(DefDateMask('_', true), c.FourMask) << c.ShortDateFormat;
        // One literal serves every row because with a two-digit year each field is two wide, so
        // the order no longer shows. The last part of the mask is the blank character passed in,
        // here a space.
        EXPECT_EQ(DefDateMask(' ', false), "!99/99/99;1; ") << c.ShortDateFormat;
    }
    // The '/' of the default format is where the date separator goes.
    fw::FormatSettings.ShortDateFormat = "dd.mm.yyyy";
    fw::FormatSettings.DateSeparator = '.';
    EXPECT_EQ(fw::FormatDateTime(DefDateFormat(true), fw::EncodeDate(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(fw::FormatDateTime(DefDateFormat(false), fw::EncodeDate(2024, 3, 5)), "05.03.24");
}

TEST_F(DateUtils, TwoDigitYearsFallIntoTheSixtyYearWindow) {
    struct Case {
        int Year, Current, Expanded;
    };
    // The window runs from Current - 60 to Current + 39. For 2026 that is 1966 to 2065, so 66
    // becomes 1966 while 65 becomes 2065; for 2060 it is 2000 to 2099. Years of 100 and above pass
    // through unchanged.
    const Case cases[] = {
        {66, 2026, 1966},
        {65, 2026, 2065},
        {0, 2026, 2000},
        {99, 2026, 1999},
        {100, 2026, 100},
        {2024, 2026, 2024},
        {40, 2000, 1940},
        {39, 2000, 2039},
        {60, 2060, 2060},
        {0, 2060, 2000},
        {99, 2060, 2099},
        // A field that held no number stays refused.
        {-1, 2026, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandYear(c.Year, c.Current), c.Expanded) << c.Year << " in " << c.Current;
    const int year = LocalYear();
    EXPECT_EQ(CurrentYear(), year);
    // The one-argument form must agree with the two-argument form given the current year. The
    // samples are compared with each other, not with fixed years, because the window moves on each
    // year.
    for (int y : {0, 30, 59, 61, 99}) EXPECT_EQ(ExpandYear(y), ExpandYear(y, year)) << y;
}

TEST_F(DateUtils, ParserAcceptsDates) {
    const int year = LocalYear();
    struct Case {
        char Separator;
        const char* Format;
        const char* Text;
        Ymd Expected;
    };
    // Two-digit years are expected through ExpandYear and missing years as the current one, so the
    // table does not age. Without a year the remaining two fields keep the format's order: "3/5"
    // is 5 March under YYYY/MM/DD, but "5/3" is needed for it under DD/MM/YYYY.
    const Case cases[] = {
        // Read under the format's fields.
        {'/', "DD/MM/YYYY", "05/03/2024", {2024, 3, 5}},
        {'/', "DD/MM/YYYY", "31/12/99", {ExpandYear(99, year), 12, 31}},
        {'/', "DD/MM/YYYY", " 5/ 3/2024", {2024, 3, 5}},
        {'/', "MM/DD/YYYY", "12/25/2024", {2024, 12, 25}},
        {'/', "YYYY/MM/DD", "2024/02/29", {2024, 2, 29}},
        {'/', "DD/MMM/YYYY", "05/mar/2024", {2024, 3, 5}},
        {'/', "DD/MMM/YYYY", "05/DEC/1999", {1999, 12, 5}},
        {'-', "dd-mm-yy", "07-08-09", {ExpandYear(9, year), 8, 7}},
        // Free-form when the fields do not hold a date.
        {'/', "DD/MM/YYYY", "5/3", {year, 3, 5}},
        {'/', "MM/DD/YYYY", "3/5", {year, 3, 5}},
        {'/', "YYYY/MM/DD", "3/5", {year, 3, 5}},
        {'/', "DD/MM/YYYY", "1/2/2024/", {2024, 2, 1}},
        {'/', "DD/MM/YYYY", "1 / 2 / 24  ", {ExpandYear(24, year), 2, 1}},
        {'/', "YYYY/MM/DD", "2024/2/29", {2024, 2, 29}},
        {'/', "MM/DD/YYYY", "2/29/2024", {2024, 2, 29}},
        {'.', "dd.mm.yyyy", "1.2.2024", {2024, 2, 1}},
        {'/', "DD/MM/YYYY          x", "31/12/2024", {2024, 12, 31}},
    };
    for (const Case& c : cases) {
        // The separator is a global setting and not an argument of InternalStrToDate, so it has to
        // be set for each row before the call.
        fw::FormatSettings.DateSeparator = c.Separator;
        const std::string ctx = std::string(c.Format) + " '" + c.Text + "'";
        fw::TDateTime date = -1;
        // Fatal on purpose: after a refusal there is no parsed date for the checks below to
        // decode.
        ASSERT_TRUE(InternalStrToDate(c.Format, c.Text, date)) << ctx;
        ExpectDate(date, c.Expected, ctx);
        EXPECT_EQ(date, std::floor(date)) << ctx;
    }
    // Empty text counts as success and must overwrite the old value with NullDate. A mask with
    // nothing typed in, "  /  /    ", is a different case and is refused in the next test.
    fw::TDateTime date = 12345;
    EXPECT_TRUE(InternalStrToDate("DD/MM/YYYY", "", date));
    EXPECT_EQ(date, NullDate);
}

TEST_F(DateUtils, ParserRefusesTexts) {
    const bool leap = fw::IsLeapYear(LocalYear());
    struct Case {
        const char* Format;
        const char* Text;
    };
    // A blank year under the mask is refused, whereas a year left out together with its separator,
    // as in "2/29", means the current year.
    const Case cases[] = {
        {"DD/MM/YYYY", "31/04/2024"},  // no such day
        {"DD/MM/YYYY", "29/02/2023"},
        {"DD/MM/YYYY", "31/12/    "},  // blank year
        {"DD/MM/YYYY", "  /  /    "},  // blank mask
        {"DD/MM/YYYY", "1/2/"},        // separator without a number
        {"DD/MM/YYYY", "1/2/20245"},   // a fifth digit is left unread
        {"DD/MM/YYYY", "1/2/2024 x"},  // text left over
        {"DD/MM/YYYY", "1"},
        {"DD/MM/YYYY", "/1/2"},
        {"DD/MM/YYYY", "$A/03/2024"},  // no hexadecimal parts
        {"DD/MM/YYYY", "+5/03/2024"},
        {"DD/MM/YYYYYY", "01/01/067536"},  // would wrap into 2000 in 16 bits
        {"DD/MM/YYYY", "01/01/10000"},
        {"DD/MMM/YYYY", "05/xyz/2024"},
        {"DD/MMM/YYYY", "05/мая/2024"},
        {"DD/MM/YYYY", "0/0/0"},
        {"DD/MM/YYYY", "99999999999999999999999"},
        {"", "x"},
    };
    for (const Case& c : cases) {
        // A refused text must leave the caller's date alone, so the 777 has to survive the call.
        fw::TDateTime date = 777;
        EXPECT_FALSE(InternalStrToDate(c.Format, c.Text, date)) << c.Format << " '" << c.Text << "'";
        EXPECT_EQ(date, 777) << c.Text;
    }
    // 29 February of the current year: only in a leap year.
    fw::TDateTime date = 0;
    // The text names no year, so the expected answer changes with the year in which the test runs.
    EXPECT_EQ(InternalStrToDate("MM/DD/YYYY", "2/29", date), leap);
}

TEST_F(DateUtils, FieldsUnderTheFormat) {
    struct Case {
        const char* Format;
        const char* Text;
        char Letter;
        int Count;
        int Expected;
    };
    // Count is the least run length that qualifies: 1 accepts "MM", while 3 wants a month-name
    // field and then looks up the name. "05/ju /2024" gives 6, the blank being dropped. A
    // two-digit year comes back as written, 99, without being expanded.
    const Case cases[] = {
        {"DD/MM/YYYY", "31/12/1999", 'd', 1, 31},
        {"dd/mm/yyyy", "31/12/1999", 'M', 1, 12},
        {"DD/MM/YYYY", "31/12/1999", 'y', 1, 1999},
        {"DD/MM/YYYY", "31/12/99", 'y', 1, 99},       // shorter text: what stands under the run
        {"DD/MM/YYYY", "31/12/1999 ", 'd', 1, 1000},  // longer than the format: the default
        {"DD/MM", "31/12", 'y', 1, 1000},             // no such field: the default
        {"DD/MM/YYYY", "31/  /1999", 'm', 1, -5},     // only blanks: the blank value
        {"DD/MM/YYYY", "31/1 /1999", 'm', 1, 1},
        {"DD/MM/YYYY", "31/ab/1999", 'm', 1, -1},    // no number
        {"DD/MM/YYYY", "31/12/1999", 'm', 3, 1000},  // no month-name field
        {"DD/MMM/YYYY", "05/Dec/2024", 'm', 3, 12},
        {"DD/MMM/YYYY", "05/ju /2024", 'm', 3, 6},
        {"DD/MMM/YYYY", "05/xyz/2024", 'm', 3, -1},
    };
    for (const Case& c : cases) {
        // No row expects 0, so a call that fails to set the value is caught.
        int value = 0;
        // The last two arguments are the value for a field holding only blanks and the default for
        // a field that cannot be located; -5 and 1000 are chosen apart from -1, which reports
        // unreadable text.
        ExtractMask(c.Format, c.Text, c.Letter, c.Count, value, -5, 1000);
        EXPECT_EQ(value, c.Expected) << c.Format << " '" << c.Text << "' " << c.Letter << c.Count;
    }
}

TEST_F(DateUtils, MonthNames) {
    struct Case {
        const char* Text;
        int Length;
        int Month;
    };
    // Length says how many characters must match, and the earliest month wins: "ju" is June, not
    // July. "Marc" with length 5 fails because the text is too short, while "Septembers" with
    // length 9 matches since the tenth letter is not looked at.
    const Case cases[] = {
        {"mar", 3, 3},  {"MAR", 3, 3}, {"ju", 2, 6}, {"jul", 3, 7}, {"March", 5, 3},
        {"Marc", 5, 0}, {"xyz", 3, 0}, {"", 3, 0},   {"mar", 0, 0}, {"Septembers", 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonthFromName(c.Text, c.Length), c.Month) << c.Text << " " << c.Length;

    // Names of another language, compared without regard to case; empty names never match.
    fw::FormatSettings.LongMonthNames = {"",     "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                         "Июль", "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Length counts letters, not bytes: in UTF-8 these three letters take six bytes.
    EXPECT_EQ(MonthFromName("фев", 3), 2);
    EXPECT_EQ(MonthFromName("ИЮЛ", 3), 7);
    EXPECT_EQ(MonthFromName("янв", 3), 0);
    fw::FormatSettings.DateSeparator = '.';
    fw::TDateTime date = 0;
    // Fields must be located by character as well. The text has 11 characters, like the format,
    // but 14 bytes in UTF-8, so byte offsets would misplace the year.
    ASSERT_TRUE(InternalStrToDate("dd.mmm.yyyy", "05.авг.2024", date));
    ExpectDate(date, {2024, 8, 5}, "Cyrillic month");
}

TEST_F(DateUtils, Scanners) {
    struct Number {
        const char* Text;
        int MaxLength;
        int Pos;
        bool Ok;
        int Value;
        int PosAfter;
    };
    // Positions start at 1 and count characters. Blanks are skipped first, then at most four
    // digits are read, fewer if MaxLength is smaller: "12345" gives 1234 and stops at 5. On
    // failure the value stays as it was, but skipped blanks remain consumed, so "  x" ends at 3. A
    // start outside the text leaves the position unchanged.
    const Number numbers[] = {
        {"  42/", 100, 1, true, 42, 5},  {"12345", 100, 1, true, 1234, 5}, {"123", 2, 1, true, 12, 3},
        {"  x", 100, 1, false, -7, 3},   {"", 100, 1, false, -7, 1},       {"7", 100, 2, false, -7, 2},
        {"7", 100, 0, false, -7, 0},     {"0009", 100, 1, true, 9, 5},     {"мм  5", 100, 3, true, 5, 6},
        {"9999", 100, 1, true, 9999, 5},
    };
    for (const Number& n : numbers) {
        int pos = n.Pos, value = -7;
        EXPECT_EQ(ScanNumber(n.Text, n.MaxLength, pos, value), n.Ok) << n.Text;
        EXPECT_EQ(value, n.Value) << n.Text;
        EXPECT_EQ(pos, n.PosAfter) << n.Text;
    }
    struct Char {
        const char* Text;
        int Pos;
        bool Ok;
        int PosAfter;
    };
    // Blanks before the wanted character are skipped and stay skipped when it is not found: "   "
    // fails with the position at 4. On success the position is one past the character.
    const Char chars[] = {
        {" /", 1, true, 3}, {"/", 1, true, 2},  {"a/", 1, false, 1}, {"   ", 1, false, 4},
        {"", 1, false, 1},  {"/", 5, false, 5}, {"я /", 2, true, 4},
    };
    for (const Char& c : chars) {
        int pos = c.Pos;
        EXPECT_EQ(ScanChar(c.Text, pos, '/'), c.Ok) << c.Text;
        EXPECT_EQ(pos, c.PosAfter) << c.Text;
    }
    // A start beyond the end, 9 in a one-letter text, must stay where it is and not be pulled
    // back.
    for (auto [text, start, after] :
         {std::tuple{"  a", 1, 3}, {"   ", 1, 4}, {"a  ", 2, 4}, {"", 1, 1}, {"a", 9, 9}}) {
        int pos = start;
        ScanBlanks(text, pos);
        EXPECT_EQ(pos, after) << text;
    }
}

TEST_F(DateUtils, ScanDateReportsItsParts) {
    int pos = 1, d = -1, m = -1, y = -1;
    fw::FormatSettings.DateSeparator = '.';
    EXPECT_TRUE(ScanDate("2024.02.29", "yyyy.mm.dd", pos, d, m, y));
    // One past the last of the ten characters, which is how a caller can tell that nothing is left
    // unread.
    EXPECT_EQ(pos, 11);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    // The position is both input and output, so it must go back to 1 before each new scan.
    pos = 1;
    EXPECT_FALSE(ScanDate("2023.02.29", "yyyy.mm.dd", pos, d, m, y));
    EXPECT_EQ(d, 29);  // the parts read are still reported
    // The other separator does not count.
    pos = 1;
    EXPECT_FALSE(ScanDate("2024/02/29", "yyyy.mm.dd", pos, d, m, y));
}

TEST_F(DateUtils, StartUpReadsTheYearDigits) {
    struct Case {
        const char* Format;
        bool Four;
    };
    // NormalYears is true when the short date format writes the year with four letters, in either
    // case; an empty format gives false.
    for (const Case& c :
         {Case{"dd.MM.yy", false}, Case{"dd.mm.yyyy", true}, Case{"YYYY-MM-DD", true}, Case{"", false}}) {
        fw::FormatSettings.ShortDateFormat = c.Format;
        DateUtilsStartup();
        EXPECT_EQ(NormalYears, c.Four) << c.Format;
        // Computed once: a nested start-up does not read the settings again.
        fw::FormatSettings.ShortDateFormat = c.Four ? "d.m.yy" : "yyyy";
        DateUtilsStartup();
        EXPECT_EQ(NormalYears, c.Four) << c.Format;
        // Start-ups are counted, so two of them need two shutdowns. With one missing, the next
        // row's start-up would count as nested and keep this row's value, for example false from
        // "dd.MM.yy" where "dd.mm.yyyy" needs true.
        DateUtilsShutdown();
        DateUtilsShutdown();
    }
    // The library's start-up runs it.
    fw::FormatSettings.ShortDateFormat = "dd.mm.yy";
    // Works only because the loop has balanced its calls. Running the library once with two year
    // digits and once with four shows that a full shutdown lets the next start-up read the
    // settings afresh.
    SkinLibraryStartup();
    EXPECT_FALSE(NormalYears);
    SkinLibraryShutdown();
    fw::FormatSettings.ShortDateFormat = "dd.mm.yyyy";
    SkinLibraryStartup();
    EXPECT_TRUE(NormalYears);
    SkinLibraryShutdown();
}
