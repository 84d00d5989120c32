// The clock the tests use: the time of day moves only when told to.
#pragma once

#include "platform/clock.h"

namespace platform {

// A clock that moves only when told to, so tests of countdowns take no real time. Its
// date stays where it is set (5 January 2026 at first), whatever the time of day does.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start = 36000.0) : now_(start) {}
  double seconds_since_midnight() override { return now_; }
  CalendarDate today() override { return date_; }
  void set_date(CalendarDate date) { date_ = date; }
  void wait_tick() override { advance(TICK); }
  void sleep(double seconds) override { advance(seconds); }
  // Wraps at midnight (86,400 s) as the real time of day does.
  void advance(double seconds);
  void set(double seconds) { now_ = seconds; }

  static constexpr double TICK = CLOCK_TICK_SECONDS;

 private:
  double now_;
  CalendarDate date_{2026, 1, 5};
};

}  // namespace platform
