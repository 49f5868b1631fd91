// Facts of the user's locale in the shape of the platform's locale query (GetLocaleInfoA), read
// from the Linux locale without touching the program's own locale (never setlocale): the time
// category named by the first one given of LC_ALL, LC_TIME and LANG, opened with newlocale and
// read with nl_langinfo_l. A locale that does not exist on the system reads as "C".
#pragma once

#include <string>

#include "platform/sys/wintypes.h"

namespace win {

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
// The first day of the week: "0" Monday .. "6" Sunday.
constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;

// Copies the answer (with its terminating zero) into data and returns the characters written,
// terminator included; with size 0 returns the size needed. 0 when the query is unknown or the
// buffer is too small (data is then left untouched).
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);

namespace locale {

// The week of a locale as the locale files state it: week_1stday is a day (yyyymmdd) falling on
// the weekday that counts as day 1; first_weekday (1..7) counts from it to the first day of the
// week shown in calendars.
struct WeekData {
    int week1stDay = 19971130;  // a Sunday
    int firstWeekday = 1;
    friend bool operator==(const WeekData&, const WeekData&) = default;
};

// The name of the user's time locale: LC_ALL, LC_TIME or LANG (the first one set), else "C".
std::string UserTimeLocaleName();
// Reads a locale's week data; false (and data untouched) when the locale does not exist.
bool ReadWeekData(const std::string& name, WeekData& data);
// The first day of the week of the data: 0 Monday .. 6 Sunday.
int FirstDayOfWeek(const WeekData& data);
// The user's week data: the override when one is set, else the user's time locale's (the "C"
// locale's when that one does not exist).
WeekData UserWeekData();

// Replaces the user's week data while alive (tests, a program with a setting of its own).
class ScopedWeekData {
public:
    explicit ScopedWeekData(const WeekData& data);
    ~ScopedWeekData();
    ScopedWeekData(const ScopedWeekData&) = delete;
    ScopedWeekData& operator=(const ScopedWeekData&) = delete;

private:
    bool hadPrevious_;
    WeekData previous_;
};

}  // namespace locale
}  // namespace win
