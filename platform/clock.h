// Time of day as the PC gave it: seconds since midnight, with fractions; and the date.
#pragma once

namespace platform {

// One tick of the PC's clock: 1/18.2 of a second.
inline constexpr double CLOCK_TICK_SECONDS = 1.0 / 18.2;

// A day of the calendar: the year in full (2026), the month 1 to 12, the day 1 to 31.
struct CalendarDate {
  int year = 1995;
  int month = 1;
  int day = 1;
  bool operator==(const CalendarDate&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double seconds_since_midnight() = 0;
  // Today's date in local time.
  virtual CalendarDate today() = 0;
  // Sleeps for about one clock tick (1/18.2 s on the PC): the time of day moves on.
  virtual void wait_tick() = 0;
  virtual void sleep(double seconds) = 0;
};

// Local time of day from the system clock.
class SystemClock : public Clock {
 public:
  double seconds_since_midnight() override;
  CalendarDate today() override;
  void wait_tick() override;
  void sleep(double seconds) override;
};

}  // namespace platform
