// The locale query: the first day of the week from the week data of the locale files (a table of
// the data real locales carry), the real "C" locale read through the system, the user's locale
// taken from the environment, and the buffer rules of GetLocaleInfoA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sys/locale_info.h"

namespace qorvel::test {
namespace {

using win::locale::WeekData;

// Sets or clears an environment variable while alive.
class ScopedEnv {
public:
    // The old value is copied before the change, since setenv and unsetenv may invalidate the
    // pointer getenv returned. A null value clears the variable, while an empty string sets it to
    // empty.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Held as a pointer and used again in the destructor, so the name must outlive the object; the
    // tests pass literals.
    const char* name_;
    // Empty when the variable was not set before, which is different from being set to an empty
    // string.
    std::optional<std::string> old_;
};

// The week data is a date and a weekday number counted from 1 on that date. 19971130 was a Sunday,
// so 2 means Monday, giving 0, and 7 means Saturday, giving 5. 19971201 was a Monday, so 1 gives 0
// there. A number of 0 is treated like 1 and gives Sunday, 6.
TEST(LocaleInfoTest, FirstDayOfWeekFollowsTheWeekDataOfTheLocaleFiles) {
    struct Case {
        const char* locale;
        WeekData data;
        int first;  // 0 Monday .. 6 Sunday
    } cases[] = {
        {"en_US", {19971130, 1}, 6},
        {"de_DE", {19971130, 2}, 0},
        {"ru_RU", {19971130, 2}, 0},
        {"ISO-style week data", {19971201, 1}, 0},
        {"ar_EG", {19971130, 7}, 5},  // Saturday
        {"a broken first weekday", {19971130, 0}, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::locale::FirstDayOfWeek(c.data), c.first) << c.locale;
        // Puts the case's data in place of the user's for this turn of the loop, so the query does
        // not depend on the machine's locale.
        win::locale::ScopedWeekData scoped(c.data);
        char buffer[2] = {'x', 'x'};
        // The result 2 counts the digit and its closing zero. The buffer starts as two x
        // characters, so the zero seen below must have been written by the call.
        ASSERT_EQ(win::GetLocaleInfoA(win::LOCALE_USER_DEFAULT, win::LOCALE_IFIRSTDAYOFWEEK, buffer, 2), 2)
            << c.locale;
        EXPECT_EQ(buffer[0], '0' + c.first) << c.locale;
        EXPECT_EQ(buffer[1], 0) << c.locale;
    }
}

TEST(LocaleInfoTest, TheCLocaleIsReadFromTheSystemAndStartsOnSunday) {
    WeekData data{0, 0};
    ASSERT_TRUE(win::locale::ReadWeekData("C", data));
    EXPECT_EQ(data, (WeekData{19971130, 1}));
    ASSERT_TRUE(win::locale::ReadWeekData("C.UTF-8", data));
    EXPECT_EQ(win::locale::FirstDayOfWeek(data), 6);

    // A failed read must leave the caller's data as it was.
    WeekData untouched{1, 2};
    EXPECT_FALSE(win::locale::ReadWeekData("xx_NOWHERE.UTF-8", untouched));
    EXPECT_EQ(untouched, (WeekData{1, 2}));

    // A user locale that does not exist reads as "C".
    ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
    // The name is reported as set, even for a locale that does not exist; the fall back to "C"
    // happens when the week data is read.
    EXPECT_EQ(win::locale::UserTimeLocaleName(), "xx_NOWHERE.UTF-8");
    EXPECT_EQ(win::locale::UserWeekData(), (WeekData{19971130, 1}));
    char buffer[2] = {};
    EXPECT_EQ(win::GetLocaleInfoA(win::LOCALE_USER_DEFAULT, win::LOCALE_IFIRSTDAYOFWEEK, buffer, 2), 2);
    EXPECT_STREQ(buffer, "6");
}

// LC_ALL goes before LC_TIME, and LC_TIME before LANG. An empty value counts as not set, and with
// none left the name is "C".
TEST(LocaleInfoTest, UserLocaleNameComesFromTheFirstVariableSet) {
    struct Case {
        const char* all;
        const char* time;
        const char* lang;
        std::string name;
    } cases[] = {
        {"de_DE.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
        {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8"},
        {"", "", "en_US.UTF-8", "en_US.UTF-8"},
        {nullptr, nullptr, nullptr, "C"},
    };
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.all), time("LC_TIME", c.time), lang("LANG", c.lang);
        EXPECT_EQ(win::locale::UserTimeLocaleName(), c.name);
    }
}

TEST(LocaleInfoTest, BufferRules) {
    win::locale::ScopedWeekData de(WeekData{19971130, 2});
    EXPECT_EQ(win::GetLocaleInfoA(win::LOCALE_USER_DEFAULT, win::LOCALE_IFIRSTDAYOFWEEK, nullptr, 0), 2)
        << "size 0 asks for the size";
    char small[1] = {'x'};
    EXPECT_EQ(win::GetLocaleInfoA(win::LOCALE_USER_DEFAULT, win::LOCALE_IFIRSTDAYOFWEEK, small, 1), 0);
    EXPECT_EQ(small[0], 'x') << "a short buffer is left alone";
    char buffer[8] = {};
    EXPECT_EQ(win::GetLocaleInfoA(win::LOCALE_USER_DEFAULT, 0x7777, buffer, 8), 0) << "unknown query";
}

}  // namespace
}  // namespace qorvel::test
