/*
 * Reads the wall clock in local time and sleeps with nanosleep, wait_tick being a sleep of fixed
 * length under the same rules.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

double SystemClock::seconds_since_midnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  time_t whole = now.tv_sec;
  localtime_r(&whole, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

CalendarDate SystemClock::today() {
  const time_t now = time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SystemClock::wait_tick() {
  sleep(CLOCK_TICK_SECONDS);
}

void SystemClock::sleep(double seconds) {
  // Written as a negation so that NaN returns here too, before the casts below.
  if (!(seconds > 0)) return;
  timespec left{};
  left.tv_sec = static_cast<time_t>(seconds);
  // One tick, 1/18.2 s, gives tv_sec 0 and tv_nsec about 54945054.
  left.tv_nsec = static_cast<long>((seconds - static_cast<double>(left.tv_sec)) * 1e9);
  // A signal that interrupts the sleep does not shorten it.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
