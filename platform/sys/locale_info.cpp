/*
 * Works out which weekday starts the user's week and hands it to GetLocaleInfoA as one digit, 0
 * for Monday to 6 for Sunday. An override set by ScopedWeekData wins; without one, the locale
 * named by the environment is read through the C library and kept until that name changes.
 */
#include "platform/sys/locale_info.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace win {
namespace locale {
namespace {

std::optional<WeekData>& Override() {
    static std::optional<WeekData> data;
    return data;
}

// Days from 1 March of year 0 (proleptic Gregorian), for the weekday of a yyyymmdd day.
long DayNumber(int y, int m, int d) {
    // January and February become months 13 and 14 of the year before, so a leap day comes last
    // and shifts no later month.
    if (m <= 2) {
        --y;
        m += 12;
    }
    // With March first, (153 * (m - 3) + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May.
    return 365L * y + y / 4 - y / 100 + y / 400 + (153L * (m - 3) + 2) / 5 + d - 1;
}

// 0 Monday .. 6 Sunday.
int WeekdayOf(int yyyymmdd) {
    const int y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
    if (m < 1 || m > 12 || d < 1 || d > 31) return 6;  // the usual Sunday
    // 1 March 0000 was a Wednesday (2).
    return static_cast<int>((DayNumber(y, m, d) + 2) % 7);
}

}  // namespace

std::string UserTimeLocaleName() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != 0) return v;
    }
    return "C";
}

bool ReadWeekData(const std::string& name, WeekData& data) {
    locale_t loc = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    WeekData read;
#ifdef _NL_TIME_WEEK_1STDAY
    // The day is stored as a number in place of the text pointer.
    read.week1stDay =
        static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc)));
    const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);
    if (first != nullptr && first[0] >= 1 && first[0] <= 7) read.firstWeekday = first[0];
#endif
    freelocale(loc);
    data = read;
    return true;
}

int FirstDayOfWeek(const WeekData& data) {
    const int first = data.firstWeekday >= 1 && data.firstWeekday <= 7 ? data.firstWeekday : 1;
    // firstWeekday counts from 1 at the weekday of week1stDay: 19971130 is a Sunday (6), so 2
    // gives (6 + 2 - 1) % 7 = 0, Monday.
    return (WeekdayOf(data.week1stDay) + first - 1) % 7;
}

WeekData UserWeekData() {
    if (Override()) return *Override();
    // Calendars ask for every cell they paint: the data of the last locale read is kept.
    static std::mutex mutex;
    static std::optional<std::pair<std::string, WeekData>> last;
    const std::string name = UserTimeLocaleName();
    std::lock_guard lock(mutex);
    if (last && last->first == name) return last->second;
    WeekData data;
    // A name that cannot be loaded falls back to C, and the result is stored under the requested
    // name, so the failed load is not repeated.
    if (!ReadWeekData(name, data)) ReadWeekData("C", data);
    last.emplace(name, data);
    return data;
}

ScopedWeekData::ScopedWeekData(const WeekData& data)
    : hadPrevious_(Override().has_value()), previous_(Override().value_or(WeekData{})) {
    Override() = data;
}

ScopedWeekData::~ScopedWeekData() {
    if (hadPrevious_)
        Override() = previous_;
    else
        Override().reset();
}

}  // namespace locale

int GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int size) {
    std::string answer;
    switch (type) {
        case LOCALE_IFIRSTDAYOFWEEK:
            answer = std::string(1, static_cast<char>('0' + locale::FirstDayOfWeek(locale::UserWeekData())));
            break;
        default:
            return 0;
    }
    const int needed = static_cast<int>(answer.size()) + 1;
    // Size 0 only asks for the room needed: 2, the digit and its terminator.
    if (size == 0) return needed;
    if (data == nullptr || size < needed) return 0;
    std::memcpy(data, answer.c_str(), static_cast<std::size_t>(needed));
    return needed;
}

}  // namespace win
