/*
 * Checks that a callable handed to OnScopeExit runs once when its scope ends, by falling off the
 * end or by an exception, and not after Dismiss. Errors thrown by the clean-up itself are covered
 * too, as is the string list's update count after a failed bulk add.
 */
#include "framework/rtl/scope_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/rtl/classes.h"

namespace {

TEST(ScopeGuard, CleansUpOnEveryWayOut) {
    int runs = 0;
    {
        const auto guard = fw::OnScopeExit([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(
        {
            const auto guard = fw::OnScopeExit([&] { ++runs; });
            throw std::runtime_error("body");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 2);
    {
        auto guard = fw::OnScopeExit([&] { ++runs; });
        guard.Dismiss();
    }
    EXPECT_EQ(runs, 2);
}

TEST(ScopeGuard, ACleanUpErrorReachesTheCallerUnlessAnotherIsUnderWay) {
    try {
        const auto guard = fw::OnScopeExit([] { throw std::logic_error("clean-up"); });
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "clean-up");
    }
    try {
        const auto guard = fw::OnScopeExit([] { throw std::logic_error("clean-up"); });
        // This starts unwinding, during which the guard's action throws as well. An exception
        // leaving a destructor at that point would end the program through std::terminate, so the
        // guard has to hold it back.
        throw std::runtime_error("body");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "body") << "the body's error goes on";
    }
}

// The string list's bulk operations end their update also when one step fails.
TEST(ScopeGuard, StringListUpdatesEndWhenAStepFails) {
    fw::TStringList list;
    list.SetDuplicates(fw::dupError);
    list.SetSorted(true);
    fw::TStringList more;
    more.Add("a");
    // The repeated entry makes AddStrings fail halfway, after its update has begun.
    more.Add("a");
    EXPECT_THROW(list.AddStrings(&more), fw::Exception);
    EXPECT_EQ(list.UpdateCount(), 0);
}

}  // namespace
