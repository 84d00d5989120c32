// For tests of the driver: a run on a virtual clock, scripted keys, a recording console
// and an in-memory disk.
#pragma once

#include "utility/base/console_fixture.h"
#include "utility/driver/run_context.h"

namespace orvu {

struct RunFixture : ConsoleFixture {
  RunContext ctx{console, disk};

  explicit RunFixture(bool screen = false) : ConsoleFixture(screen) {}
};

}  // namespace orvu
