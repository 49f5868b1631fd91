/*
 * Takes dates apart, derives default formats and masks, and parses typed dates. InternalStrToDate
 * goes through ScanDateStr, which first reads each part from its place under the format's letters
 * (ExtractMask) and, if that gives no valid date, reads the text freely as separated numbers
 * (ScanDate). Both ways expand short years and end in IsValidDate. Texts are turned into code
 * points first, so that positions count characters and not UTF-8 bytes.
 */
#include "skin/controls/date_utils.h"

#include <climits>
#include <string_view>

namespace skin {

bool NormalYears = false;

namespace {

int g_startCount = 0;

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The most characters the fixed-position reading takes from under one field.
constexpr int kMaxFieldChars = 20;

// Folds ASCII letters only; bytes of a multi-byte character pass through and cannot match a format
// letter.
char Upper(char32_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c);
}

// The character at a 1-based position, 0 outside the text.
char32_t At(const std::u32string& s, int pos) {
    return pos >= 1 && pos <= static_cast<int>(s.size()) ? s[static_cast<std::size_t>(pos - 1)] : U'\0';
}

int Length(const std::u32string& s) {
    return static_cast<int>(s.size());
}

// At gives 0 past the end, which stops the loop without a length test.
void SkipBlanks(const std::u32string& s, int& pos) {
    while (At(s, pos) == U' ') ++pos;
}

// On failure number is untouched, but pos has still moved past the blanks. "12345" gives 1234 and
// leaves pos on the 5.
bool ReadNumber(const std::u32string& s, int maxLength, int& pos, int& number) {
    SkipBlanks(s, pos);
    int value = 0;
    int digits = 0;
    // At most four digits: a fifth digit is left unread, so the value stays below 10000.
    for (char32_t c = At(s, pos); c >= U'0' && c <= U'9' && digits < maxLength && value < 1000;
         c = At(s, pos)) {
        value = value * 10 + static_cast<int>(c - U'0');
        ++digits;
        ++pos;
    }
    if (digits == 0) return false;
    number = value;
    return true;
}

// A false result can still have moved pos past blanks; ScanDate relies on this only for optional
// separators.
bool ReadChar(const std::u32string& s, int& pos, char ch) {
    SkipBlanks(s, pos);
    if (At(s, pos) != static_cast<unsigned char>(ch)) return false;
    ++pos;
    return true;
}

// A field's digits as a number; -1 for anything else (signs, letters, more digits than a date
// part can have).
int FieldNumber(std::u32string_view chars) {
    // Nine digits at most keep the value within an int: 999999999 is below 2147483647.
    if (chars.size() > 9) return -1;
    int value = 0;
    for (char32_t c : chars) {
        if (c < U'0' || c > U'9') return -1;
        value = value * 10 + static_cast<int>(c - U'0');
    }
    return value;
}

}  // namespace

int GetKvartal(fw::TDateTime date) {
    // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
    return (ExtractMonth(date) - 1) / 3 + 1;
}

fw::TDateTime FirstDayOfCurrMonth(fw::TDateTime date) {
    int y, m, d;
    fw::DecodeDate(date, y, m, d);
    return fw::EncodeDate(y, m, 1);
}

fw::TDateTime LastDayOfPrMonth(fw::TDateTime date) {
    // Dates count days, so 15 March 2024 goes to 1 March and then to 29 February.
    return FirstDayOfCurrMonth(date) - 1;
}

int DaysPerMonth(int year, int month) {
    // Tested before the table is indexed with month - 1.
    if (month < 1 || month > 12) return 0;
    return kMonthDays[month - 1] + (month == 2 && fw::IsLeapYear(year) ? 1 : 0);
}

int ExtractDay(fw::TDateTime date) {
    int y, m, d;
    fw::DecodeDate(date, y, m, d);
    return d;
}

int ExtractMonth(fw::TDateTime date) {
    int y, m, d;
    fw::DecodeDate(date, y, m, d);
    return m;
}

int ExtractYear(fw::TDateTime date) {
    int y, m, d;
    fw::DecodeDate(date, y, m, d);
    return y;
}

TDateOrder GetDateOrder(const std::string& format) {
    for (char c : format) {
        switch (Upper(static_cast<unsigned char>(c))) {
            case 'D':
                return doDMY;
            case 'M':
                return doMDY;
            case 'Y':
                return doYMD;
            default:
                break;
        }
    }
    return doDMY;
}

std::string DefDateFormat(bool fourDigitYear) {
    switch (GetDateOrder(fw::FormatSettings.ShortDateFormat)) {
        case doMDY:
            return fourDigitYear ? "MM/DD/YYYY" : "MM/DD/YY";
        case doYMD:
            return fourDigitYear ? "YYYY/MM/DD" : "YY/MM/DD";
        case doDMY:
            break;
    }
    return fourDigitYear ? "DD/MM/YYYY" : "DD/MM/YY";
}

std::string DefDateMask(char blanksChar, bool fourDigitYear) {
    // With two-digit years all orders look alike; only a four-digit year makes its place in the
    // mask matter.
    std::string mask = "!99/99/99;1;";
    if (fourDigitYear)
        mask =
            GetDateOrder(fw::FormatSettings.ShortDateFormat) == doYMD ? "!9999/99/99;1;" : "!99/99/9999;1;";
    mask += blanksChar;
    return mask;
}

bool ValidDate(fw::TDateTime date) {
    // Anything thrown while decoding counts as an invalid date.
    try {
        int y, m, d;
        fw::DecodeDate(date, y, m, d);
        return IsValidDate(y, m, d);
    } catch (...) {
        return false;
    }
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysPerMonth(year, month);
}

bool InternalStrToDate(const std::string& format, const std::string& text, fw::TDateTime& date) {
    if (text.empty()) {
        date = NullDate;
        return true;
    }
    int d = 0, m = 0, y = 0;
    if (!ScanDateStr(format, text, d, m, y)) return false;
    try {
        // The assignment happens after EncodeDate has returned, so a throw leaves date untouched.
        date = fw::EncodeDate(y, m, d);
        return true;
    } catch (const fw::EConvertError&) {
        return false;
    }
}

bool ScanDateStr(const std::string& format, const std::string& text, int& day, int& month, int& year) {
    // A run of three letters is read as a month name. "DD/MM/YYYY" has no such run, so month stays
    // 0 and the next line reads it as a number; a name that was not recognised gives -1 and is not
    // tried again.
    ExtractMask(format, text, 'm', 3, month, -1, 0);
    if (month == 0) ExtractMask(format, text, 'm', 1, month, -1, 0);
    // A format without a day reads as day 1, and one without a year as the current year.
    ExtractMask(format, text, 'd', 1, day, -1, 1);
    ExtractMask(format, text, 'y', 1, year, -1, CurrentYear());
    year = ExpandYear(year);
    if (month > 0 && day > 0 && IsValidDate(year, month, day)) return true;
    // With '/' as separator, "1/5/2024" under "DD/MM/YYYY" has "1/" in the day's place, which is
    // no number; the free reading then finds 1, 5 and 2024.
    int pos = 1;
    return ScanDate(text, format, pos, day, month, year);
}

void ExtractMask(const std::string& format, const std::string& text, char letter, int count, int& value,
                 int blank, int def) {
    value = def;
    const char up = Upper(static_cast<unsigned char>(letter));
    const std::u32string fmt = fw::Utf8ToCodePoints(fw::UpperCase(format));
    const std::u32string txt = fw::Utf8ToCodePoints(text);
    if (count < 1 || Length(txt) > Length(fmt)) return;
    const std::u32string run(static_cast<std::size_t>(count), static_cast<char32_t>(up));
    const std::size_t found = fmt.find(run);
    if (found == std::u32string::npos) return;
    const int p = static_cast<int>(found) + 1;
    std::u32string field;
    if (Length(fmt) >= count && Length(fmt) >= p && Length(fmt) < kMaxFieldChars) {
        // The run may be longer than count: asking for one 'y' takes all four places of "YYYY".
        // Blanks are dropped, so " 5" reads as 5.
        for (int i = p;
             At(fmt, i) == static_cast<char32_t>(up) && i <= Length(txt) && Length(field) < kMaxFieldChars;
             ++i) {
            if (At(txt, i) != U' ') field += At(txt, i);
        }
    }
    if (field.empty()) {
        value = blank;
    } else if (count < 2) {
        value = FieldNumber(field);
    } else {
        const int month = MonthFromName(fw::CodePointsToUtf8(field), Length(field));
        value = month == 0 ? -1 : month;
    }
}

int CurrentYear() {
    return ExtractYear(fw::Date());
}

int ExpandYear(int year) {
    return ExpandYear(year, CurrentYear());
}

int ExpandYear(int year, int currentYear) {
    if (year < 0 || year >= 100) return year;
    // For 2024 the window starts at 1964: 64 becomes 1964, while 63 first becomes 1963, falls
    // before the window and moves on to 2063.
    const int windowStart = currentYear - 60;
    year += windowStart / 100 * 100;
    if (year < windowStart) year += 100;
    return year;
}

bool ScanDate(const std::string& text, const std::string& format, int& pos, int& day, int& month, int& year) {
    // The parts are written even when the result is false, so callers must not use them then.
    day = month = year = 0;
    const std::u32string s = fw::Utf8ToCodePoints(text);
    const TDateOrder order = GetDateOrder(format);
    const char sep = fw::FormatSettings.DateSeparator;
    int a = 0, b = 0, c = 0;
    if (!(ReadNumber(s, INT_MAX, pos, a) && ReadChar(s, pos, sep) && ReadNumber(s, INT_MAX, pos, b)))
        return false;
    if (ReadChar(s, pos, sep)) {
        if (!ReadNumber(s, INT_MAX, pos, c)) return false;
        switch (order) {
            case doMDY:
                month = a, day = b, year = c;
                break;
            case doDMY:
                day = a, month = b, year = c;
                break;
            case doYMD:
                year = a, month = b, day = c;
                break;
        }
        year = ExpandYear(year);
    } else {
        // Two numbers only: the year is the current one, and every order but doDMY takes the month
        // first.
        year = CurrentYear();
        if (order == doDMY)
            day = a, month = b;
        else
            month = a, day = b;
    }
    // One trailing separator is let pass, as in "1/5/2024/". Other leftover text keeps pos inside
    // the text and makes the result false.
    ReadChar(s, pos, sep);
    SkipBlanks(s, pos);
    return IsValidDate(year, month, day) && pos > Length(s);
}

int MonthFromName(const std::string& text, int length) {
    if (text.empty() || length < 1) return 0;
    const std::string head = fw::Copy(text, 1, length);
    // Months are tried in calendar order, so with English names "Ma" gives 3 for March and never
    // reaches May.
    for (int m = 1; m <= 12; ++m) {
        const std::string& name = fw::FormatSettings.LongMonthNames[static_cast<std::size_t>(m - 1)];
        if (!name.empty() && fw::AnsiCompareText(fw::Copy(name, 1, length), head) == 0) return m;
    }
    return 0;
}

bool ScanNumber(const std::string& text, int maxLength, int& pos, int& number) {
    return ReadNumber(fw::Utf8ToCodePoints(text), maxLength, pos, number);
}

bool ScanChar(const std::string& text, int& pos, char ch) {
    return ReadChar(fw::Utf8ToCodePoints(text), pos, ch);
}

void ScanBlanks(const std::string& text, int& pos) {
    SkipBlanks(fw::Utf8ToCodePoints(text), pos);
}

void DateUtilsStartup() {
    // Once the count is back at zero, the next start-up reads the format afresh.
    if (g_startCount++ != 0) return;
    NormalYears = fw::Pos("YYYY", fw::UpperCase(fw::FormatSettings.ShortDateFormat)) > 0;
}

void DateUtilsShutdown() {
    // Kept from going below zero, or the next start-up would not see a zero count and would skip
    // its work.
    if (g_startCount > 0) --g_startCount;
}

}  // namespace skin
