// For tests of the driver: a run on the console of testing/console_fixture.h and an
// in-memory disk.
#pragma once

#include "testing/console_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/driver/run_context.h"

namespace orvu {

struct RunFixture : ConsoleFixture {
  platform::MemoryFileSystem disk;
  RunContext ctx{console, disk};

  // `screen`: a person at a terminal (keys typed, the keyboard never ends) rather than a
  // script with piped input.
  explicit RunFixture(bool screen = false) : ConsoleFixture(screen) {}
};

}  // namespace orvu
