/*
 * Steps the time of day, backwards too.
 */
#include "testing/virtual_clock.h"

#include <cmath>

namespace platform {
namespace {
constexpr double SECONDS_PER_DAY = 86400.0;
}

void VirtualClock::advance(double seconds) {
  now_ = std::fmod(now_ + seconds, SECONDS_PER_DAY);
  // fmod keeps the sign: 10 - 20 gives -10, then 86,390.
  if (now_ < 0) now_ += SECONDS_PER_DAY;
}

}  // namespace platform
