// Time of day as the PC gave it: seconds since midnight, with fractions.
#pragma once

namespace platform {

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

// A clock that moves only when told to, so tests of countdowns take no real time.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start = 36000.0) : now_(start) {}
  double seconds_since_midnight() override { return now_; }
  void wait_tick() override { advance(TICK); }
  void sleep(double seconds) override { advance(seconds); }
  // Wraps at midnight (86,400 s) as the real time of day does.
  void advance(double seconds);
  void set(double seconds) { now_ = seconds; }

  static constexpr double TICK = 1.0 / 18.2;

 private:
  double now_;
};

}  // namespace platform
