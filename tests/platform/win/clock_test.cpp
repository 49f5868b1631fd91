// The replaceable clock.
#include <gtest/gtest.h>

#include "platform/sys/clock.h"

using namespace win;

namespace {

// Checks the replaceable clock through nested manual clocks: the tick functions and NowMs read
// whichever scoped clock is innermost, and a Set to an earlier time is ignored. Leaving a scope
// brings back the clock current before it, ending with the system's.
TEST(Clock, ManualClockMovesOnlyForwardAndIsRestored) {
    std::uint64_t systemBefore = clock::NowMs();
    EXPECT_FALSE(clock::IsManual());
    {
        clock::ScopedManualClock scoped(5000);
        EXPECT_TRUE(clock::IsManual());
        EXPECT_EQ(GetTickCount(), 5000u);
        scoped.clock().Advance(250);
        EXPECT_EQ(GetTickCount64(), 5250u);
        scoped.clock().Set(5100);  // never back
        EXPECT_EQ(clock::NowMs(), 5250u);
        scoped.clock().Set(6000);
        EXPECT_EQ(clock::NowMs(), 6000u);
        {
            clock::ScopedManualClock inner(1);
            EXPECT_EQ(clock::NowMs(), 1u);
        }
        EXPECT_EQ(clock::NowMs(), 6000u);  // the outer clock is back
    }
    EXPECT_FALSE(clock::IsManual());
    EXPECT_GE(clock::NowMs(), systemBefore);
}

}  // namespace
