// Date utilities of the date edits and the month calendar: parts of a date, month lengths, the
// default date format and edit mask derived from the short date format, and a tolerant parser that
// turns a text into a date by a format.
//
// Dates are the framework's TDateTime (days since 30 December 1899). The settings read here are
// fw::FormatSettings.ShortDateFormat, DateSeparator and LongMonthNames. Day, month and year parts
// are plain ints, so an out-of-range part is refused instead of wrapping into a valid one.
// Positions are 1-based character (code point) indexes into UTF-8 texts.
#pragma once

#include <string>

#include "framework/rtl/sysutils.h"

namespace skin {

/// The empty date: an empty text parses to it and the date edits show it as an empty text.
inline constexpr fw::TDateTime NullDate = 0.0;

/// True when the short date format shows four-digit years (set by the unit's start-up).
extern bool NormalYears;

/// The order of day, month and year in a date format.
enum TDateOrder { doMDY, doDMY, doYMD };

/// Quarter of the year, 1..4.
int GetKvartal(fw::TDateTime date);
/// Day 1 of the date's month, and the last day of the month before it.
fw::TDateTime FirstDayOfCurrMonth(fw::TDateTime date);
/// The last day of the month before the date's month.
fw::TDateTime LastDayOfPrMonth(fw::TDateTime date);
/// Days in the month (February has 29 in a leap year); 0 for a month outside 1..12.
int DaysPerMonth(int year, int month);
/// The day of the month of the date, 1..31.
int ExtractDay(fw::TDateTime date);
/// The month of the date, 1..12.
int ExtractMonth(fw::TDateTime date);
/// The year of the date.
int ExtractYear(fw::TDateTime date);

/// The order of day, month and year in a date format: the first 'D', 'M' or 'Y' (any case) decides;
/// doDMY when there is none.
TDateOrder GetDateOrder(const std::string& format);
/// "DD/MM/YYYY", "MM/DD/YY"... in the order of the short date format; '/' stands for the separator.
std::string DefDateFormat(bool fourDigitYear);
/// The edit mask of the default date format, ending in the blank character.
std::string DefDateMask(char blanksChar, bool fourDigitYear);

/// True when the date decodes to a valid calendar date.
bool ValidDate(fw::TDateTime date);
/// 1 <= year <= 9999, 1 <= month <= 12, 1 <= day <= DaysPerMonth(year, month).
bool IsValidDate(int year, int month, int day);

/// Parses a text by a format: an empty text gives NullDate; otherwise the text is read under the
/// format's fields, or else freely as numbers separated by the date separator. False when the text
/// is no valid date (date is then left as it was).
bool InternalStrToDate(const std::string& format, const std::string& text, fw::TDateTime& date);
/// Reads day, month and year from a text by a format, under the format's fields or else freely; false when
/// the text holds no date.
bool ScanDateStr(const std::string& format, const std::string& text, int& day, int& month, int& year);
/// The part of a fixed-position text under the run of `count` letters `letter` in the format:
/// `def` when the run is absent or the text is longer than the format, `blank` when only blanks
/// stand under it, -1 when it is no number (count < 2) or no month name (count >= 2). Formats of
/// 20 characters or more have no fixed positions (their fields read as blank).
void ExtractMask(const std::string& format, const std::string& text, char letter, int count, int& value,
                 int blank, int def);
/// The present year, from the system clock.
int CurrentYear();
/// A two-digit year (0..99) moved into the 100 years that start 60 years before the current year;
/// other values are returned unchanged.
int ExpandYear(int year);
/// The same, moved into the 100 years that start 60 years before currentYear.
int ExpandYear(int year, int currentYear);
/// Free-form reading from `pos`: "a/b" or "a/b/c" with the date separator, in the format's order.
bool ScanDate(const std::string& text, const std::string& format, int& pos, int& day, int& month, int& year);
/// The month whose long name starts like the first `length` characters of the text (any case);
/// 0 when none does.
int MonthFromName(const std::string& text, int length);
/// Blanks, then at most `maxLength` decimal digits (never more than four) from `pos`.
bool ScanNumber(const std::string& text, int maxLength, int& pos, int& number);
/// Blanks, then `ch` at `pos`: true and `pos` moved past it.
bool ScanChar(const std::string& text, int& pos, char ch);
/// Moves `pos` past spaces.
void ScanBlanks(const std::string& text, int& pos);

/// Unit start-up and shut-down (counted; the first start-up sets NormalYears).
void DateUtilsStartup();
/// Ends the date utilities (counted: the last shut-down of as many as there were start-ups).
void DateUtilsShutdown();

}  // namespace skin
