#include "ui/TimerSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnweld::ui {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Ids = std::vector<unsigned>;

const TimerSet::Clock::time_point t0{};

// Two ticks are never less than an interval apart: the next is due an interval after the last
// was handled, however late that was.
TEST(TimerSetTest, NextTickIsAnIntervalAfterTheLastWasHandledAndTheWaitIsRoundedUp) {
    TimerSet timers;
    EXPECT_EQ(timers.WaitMilliseconds(t0), -1);
    timers.Set(1, 2000, t0);
    EXPECT_EQ(timers.WaitMilliseconds(t0), 2000);
    EXPECT_EQ(timers.WaitMilliseconds(t0 + microseconds(1'500'300)), 500);
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(1999)), Ids{});
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(2030)), Ids{1});
    EXPECT_EQ(timers.WaitMilliseconds(t0 + milliseconds(2030)), -1) << "not due while ticking";
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(9000)), Ids{});
    timers.Rearm(1, t0 + milliseconds(2045));
    EXPECT_EQ(timers.WaitMilliseconds(t0 + milliseconds(2045)), 2000);  // at 4045, not 4000
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(4044)), Ids{});
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(9000)), Ids{1});  // late: once, not three times
    timers.Rearm(1, t0 + milliseconds(9000));
    EXPECT_EQ(timers.WaitMilliseconds(t0 + milliseconds(9000)), 2000);
}

TEST(TimerSetTest, ATimerSetAgainOrKilledWhileTickingKeepsWhatWasDone) {
    TimerSet timers;
    timers.Set(1, 2000, t0);
    timers.Set(2, 2000, t0);
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(2000)), (Ids{1, 2}));
    timers.Set(1, 500, t0 + milliseconds(2001));
    timers.Kill(2);
    timers.Rearm(1, t0 + milliseconds(2010));
    timers.Rearm(2, t0 + milliseconds(2010));
    EXPECT_FALSE(timers.Has(2));
    EXPECT_EQ(timers.WaitMilliseconds(t0 + milliseconds(2010)), 491);
}

TEST(TimerSetTest, DueTimersComeInIdOrderAndKillOrResetTakesEffect) {
    TimerSet timers;
    timers.Set(5, 100, t0);
    timers.Set(1, 100, t0);
    timers.Set(3, 100, t0);
    timers.Kill(3);
    EXPECT_FALSE(timers.Has(3));
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(100)), (Ids{1, 5}));
    timers.Rearm(1, t0 + milliseconds(100));
    timers.Set(5, 1000, t0 + milliseconds(100));  // a new interval from now
    EXPECT_EQ(timers.TakeDue(t0 + milliseconds(200)), Ids{1});
    timers.Set(7, 0, t0);  // never more often than every 10 ms
    EXPECT_EQ(timers.WaitMilliseconds(t0), 10);
}

}  // namespace
}  // namespace tarnweld::ui
