// Time of day as the PC gave it: seconds since midnight, with fractions.
#pragma once

namespace platform {

// One tick of the PC's clock: 1/18.2 of a second.
inline constexpr double CLOCK_TICK_SECONDS = 1.0 / 18.2;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double seconds_since_midnight() = 0;
  // Sleeps for about one clock tick (1/18.2 s on the PC): the time of day moves on.
  virtual void wait_tick() = 0;
  virtual void sleep(double seconds) = 0;
};

// Local time of day from the system clock.
class SystemClock : public Clock {
 public:
  double seconds_since_midnight() override;
  void wait_tick() override;
  void sleep(double seconds) override;
};

}  // namespace platform
