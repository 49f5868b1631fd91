/*
 * Gives the program its command line, tick counts, resource strings and date handling.
 * SetCommandLine must run before the parameter functions can see any arguments; they share one
 * list behind a mutex. Dates are doubles that count days from 30 December 1899, with the time of
 * day as the fraction. Clock and file times pass through local time into EncodeDate and
 * EncodeTime, and FormatDateTime splits such a value again with DecodeDate and DecodeTime.
 */
#include "framework/rtl/sysutils.h"

#include "platform/sys/resources.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <thread>

#if __has_include("platform/sys/clock.h")
#include "platform/sys/clock.h"
#endif

namespace fw {

// ---------------------------------------------------------------------------------------------
// Command line, ticks

namespace {
// Guards gArgs. It is not recursive, so code that holds it must not call ParamCount or ParamStr.
std::mutex gCmdMutex;
std::vector<std::string> gArgs;
}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
    std::lock_guard lock(gCmdMutex);
    gArgs.clear();
    // A null entry is stored as an empty string so that later indexes keep their positions.
    for (int i = 0; i < argc; ++i) gArgs.emplace_back(argv[i] ? argv[i] : "");
}

int ParamCount() {
    std::lock_guard lock(gCmdMutex);
    // The program name at index 0 is not counted, so valid arguments run from 1 to ParamCount()
    // inclusive.
    return gArgs.empty() ? 0 : static_cast<int>(gArgs.size()) - 1;
}

std::string ParamStr(int index) {
    if (index == 0) {
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink adds no terminating zero, so the length has to come from n.
        if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
        std::lock_guard lock(gCmdMutex);
        // Fallback when the link cannot be read. The lock is still held while ExpandFileName runs.
        return gArgs.empty() ? std::string() : ExpandFileName(gArgs[0]);
    }
    std::lock_guard lock(gCmdMutex);
    if (index < 0 || index >= static_cast<int>(gArgs.size())) return {};
    return gArgs[static_cast<std::size_t>(index)];
}

// Takes no lock itself, since ParamCount and ParamStr each lock for the duration of their call.
// The text after '/' or '-' must match as a whole: "-debug" matches "debug", but "-debug=1" does
// not.
bool FindCmdLineSwitch(const std::string& name, bool ignoreCase) {
    for (int i = 1; i <= ParamCount(); ++i) {
        std::string p = ParamStr(i);
        if (p.size() < 2 || (p[0] != '/' && p[0] != '-')) continue;
        std::string body = p.substr(1);
        if (ignoreCase ? AnsiSameText(body, name) : body == name) return true;
    }
    return false;
}

std::uint64_t GetTickCount64() {
#if __has_include("platform/sys/clock.h")
    return win::clock::NowMs();
#else
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

// Keeps the low 32 bits, which wrap to zero after about 49.7 days. Compare two readings by
// unsigned subtraction, which stays correct across one wrap.
win::DWORD GetTickCount() {
    return static_cast<win::DWORD>(GetTickCount64());
}

void Sleep(win::DWORD ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string LoadStr(int ident) {
    const char* text = nullptr;
    // Resource identifiers are 16-bit; anything outside that range gives an empty string, as does
    // a failed load.
    if (ident < 0 || ident > 0xFFFF) return {};
    // With a buffer size of 0 the buffer argument serves as the place for a pointer to the text,
    // hence the cast of &text. The string is then built from that pointer and the returned length.
    int n = win::LoadStringA(win::ProgramInstance(), static_cast<win::UINT>(ident),
                             reinterpret_cast<char*>(&text), 0);
    return n > 0 && text ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

std::string FmtLoadStr(int ident, const std::vector<TVarRec>& args) {
    return Format(LoadStr(ident), args);
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {
// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months of the previous year, so the year starts in March and
    // the leap day falls at its end.
    y -= m <= 2;
    // Works in blocks of 400 years, after which the calendar repeats. Subtracting 399 first makes
    // the division round down for negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 is the number of days before month mp, counted from March = 0: 0 for
    // March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A block has 146097 days, and 719468 is the day number of 1970-01-01 counted from 1 March of
    // year 0. That date gives 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day number before dividing by 365, so the last day of a leap
    // year does not spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March start: January and February belong to the following calendar year.
    y = static_cast<int>(yy + (m <= 2));
}
constexpr long long kDelta1970 = 25569;  // days from 1899-12-30 to 1970-01-01

TDateTime FromLocalTimeT(std::time_t t, int ms) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}
}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

TDateTime EncodeDate(int year, int month, int day) {
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = IsLeapYear(year);
    // The month test has to come before the table lookup, which would otherwise read outside
    // mdays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > mdays[month - 1] + (month == 2 && leap ? 1 : 0))
        throw EConvertError("Invalid argument to date encode");
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                               kDelta1970);
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    // The fraction of a day: 06:00 is 21600000 / 86400000 = 0.25. Hour 24 is refused, so the
    // result stays below 1.
    return (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    // NaN, infinity and values beyond three million days would not convert to sensible integers;
    // all fields become 0, which callers can recognise because no real month or day is 0.
    if (!std::isfinite(dt) || std::fabs(dt) > 3e6) {
        year = month = day = 0;
        return;
    }
    long long days = static_cast<long long>(std::floor(dt + 1e-9)) - kDelta1970;
    CivilFromDays(days, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    if (!std::isfinite(dt) || std::fabs(dt) > 3e6) {
        hour = min = sec = msec = 0;
        return;
    }
    double frac = std::fabs(dt - std::trunc(dt));
    // Rounds to the nearest millisecond because most times have no exact binary fraction, and
    // cutting off could lose one.
    long long ms = static_cast<long long>(std::llround(frac * 86400000.0));
    // A time just before midnight can round up to a full day, which would decode as hour 24.
    if (ms >= 86400000) ms = 86399999;
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

TDateTime Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto t = system_clock::to_time_t(now);
    // Taken from the same clock reading as t, so the milliseconds belong to that second.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return FromLocalTimeT(t, ms);
}

// Date and Time each read the clock, so adding their results around midnight can be a day off;
// call Now when both parts are needed.
TDateTime Date() {
    return std::floor(Now());
}
TDateTime Time() {
    TDateTime n = Now();
    return n - std::floor(n);
}

// fileDate is in seconds since 1970, as time_t is on this platform; the result is in local time.
TDateTime FileDateToDateTime(std::int64_t fileDate) {
    return FromLocalTimeT(static_cast<std::time_t>(fileDate), 0);
}

std::string FormatDateTime(const std::string& format, TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string out;
    std::size_t i = 0;
    bool lastWasHour = false;
    while (i < format.size()) {
        char c = format[i];
        char lc = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::size_t run = 1;
        // Counts repeats regardless of case, so "Yy" is one run of two.
        while (i + run < format.size() &&
               (format[i + run] == c || format[i + run] == (lc == c ? c - 32 : lc)))
            ++run;
        // Quotes ignore the run length: two in a row are an empty literal, not a run.
        if (c == '"' || c == '\'') {
            std::size_t e = format.find(c, i + 1);
            std::size_t end = e == std::string::npos ? format.size() : e;
            out.append(format, i + 1, end - i - 1);
            i = e == std::string::npos ? format.size() : e + 1;
            continue;
        }
        switch (lc) {
            case 'y':
                out += run >= 3 ? std::to_string(y) : two(y % 100);
                break;
            case 'm':
                // One or two m directly after an hour are minutes, so "hh:mm" shows 14:05, while
                // "mm" elsewhere is the month. Use n for minutes in any position.
                if (lastWasHour && run <= 2)
                    out += run >= 2 ? two(mi) : std::to_string(mi);
                else if (run >= 4)
                    out += FormatSettings.LongMonthNames[static_cast<std::size_t>(mo - 1)];
                else if (run == 3)
                    out += FormatSettings.ShortMonthNames[static_cast<std::size_t>(mo - 1)];
                else
                    out += run >= 2 ? two(mo) : std::to_string(mo);
                break;
            // The day names start with Sunday at index 0. Day 0 gives 13 % 7 = 6, Saturday, and
            // day 25569 gives (5 + 13) % 7 = 4, Thursday. The 13 also keeps the index from going
            // negative for earlier dates.
            case 'd': {
                // 30 December 1899 was a Saturday.
                const auto weekday =
                    static_cast<std::size_t>(((static_cast<long long>(std::floor(dt)) % 7) + 13) % 7);
                if (run >= 4)
                    out += FormatSettings.LongDayNames[weekday];
                else if (run == 3)
                    out += FormatSettings.ShortDayNames[weekday];
                else
                    out += run >= 2 ? two(d) : std::to_string(d);
                break;
            }
            case 'h':
                out += run >= 2 ? two(h) : std::to_string(h);
                break;
            case 'n':
                out += run >= 2 ? two(mi) : std::to_string(mi);
                break;
            case 's':
                out += run >= 2 ? two(s) : std::to_string(s);
                break;
            // Only three or more z pad with zeros: 5 ms is "5" under "z" and "005" under "zzz".
            case 'z': {
                std::string z = std::to_string(ms);
                if (run >= 3)
                    while (z.size() < 3) z.insert(z.begin(), '0');
                out += z;
                break;
            }
            case '/':
                out += std::string(run, FormatSettings.DateSeparator);
                break;
            case ':':
                out += std::string(run, FormatSettings.TimeSeparator);
                break;
            // Other characters are copied as they are. Literal words that contain y, m, d, h, n, s
            // or z must be quoted, or those letters are replaced.
            default:
                out.append(run, c);
                break;
        }
        // The hour is remembered across ':' and blanks only and is used up by the next m, so in
        // "hh:mm mm" the second pair is the month.
        if (lc == 'h')
            lastWasHour = true;
        else if (lc != ':' && lc != ' ' && lc != 'm')
            lastWasHour = false;
        if (lc == 'm') lastWasHour = false;
        i += run;
    }
    return out;
}

std::string DateToStr(TDateTime dt) {
    return FormatDateTime(FormatSettings.ShortDateFormat, dt);
}
std::string TimeToStr(TDateTime dt) {
    return FormatDateTime(FormatSettings.LongTimeFormat, dt);
}
std::string DateTimeToStr(TDateTime dt) {
    return DateToStr(dt) + " " + TimeToStr(dt);
}

}  // namespace fw
