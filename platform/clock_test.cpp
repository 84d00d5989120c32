/*
 * Checks the virtual clock by exact arithmetic, and the system clock against the C library's own
 * date and a measured stretch of real time.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <ctime>

#include "testing/virtual_clock.h"

namespace platform {
namespace {

TEST(VirtualClock, MovesOnlyWhenToldAndWrapsAtMidnight) {
  VirtualClock clock(86399.5);
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 86399.5);
  // 86399.5 + 1 passes 86400 and comes round to 0.5.
  clock.advance(1);
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 0.5);
  clock.sleep(2);
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 2.5);
  clock.wait_tick();
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 2.5 + VirtualClock::TICK);
  clock.set(10);
  // Wrapping works backwards too: 10 - 11 = -1 becomes 86399.
  clock.advance(-11);
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 86399);
}

TEST(VirtualClock, KeepsTheDateItWasGiven) {
  VirtualClock clock(86399.5);
  EXPECT_EQ(clock.today(), (CalendarDate{2026, 1, 5}));
  clock.set_date({1999, 12, 31});
  // Crosses midnight, yet the date must stay as set.
  clock.advance(1);
  EXPECT_EQ(clock.today(), (CalendarDate{1999, 12, 31}));
}

TEST(SystemClock, TodayIsTheLocalDate) {
  SystemClock clock;
  for (int attempt = 0; attempt < 2; ++attempt) {  // once more if midnight passed between
    const time_t now = time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const CalendarDate today = clock.today();
    // A differing day only costs an attempt; the test fails here after two in a row.
    if (today.day != local.tm_mday) continue;
    EXPECT_EQ(today, (CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
    return;
  }
  ADD_FAILURE() << "the date changed twice while it was read";
}

TEST(SystemClock, TimeOfDayAndSleeping) {
  SystemClock clock;
  double t = clock.seconds_since_midnight();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400);
  timespec start{}, end{};
  // The monotonic clock keeps changes to the system time out of the measurement.
  clock_gettime(CLOCK_MONOTONIC, &start);
  clock.sleep(0.05);
  clock.wait_tick();
  // A negative length must return at once, adding nothing to the total.
  clock.sleep(-1);
  clock_gettime(CLOCK_MONOTONIC, &end);
  double slept = (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  // The lower bound allows a millisecond of slack; the upper one is loose because a busy machine
  // may wake late.
  EXPECT_GE(slept, 0.05 + VirtualClock::TICK - 0.001);
  EXPECT_LT(slept, 1.0);
}

}  // namespace
}  // namespace platform
