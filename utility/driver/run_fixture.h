// For tests of the driver: a run on the console of testing/console_fixture.h and an
// in-memory disk.
#pragma once

#include <string>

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

namespace fixtures {

// A set-up file with no letter grades, a pass mark of 50 and `teacher` on line 13.
inline std::string set_up_file(const std::string& teacher) {
  std::string bytes = "0\r\n";
  for (int line = 2; line <= 23; ++line)
    bytes += (line == 13 ? teacher : line == 19 ? "50" : "x") + "\r\n";
  return bytes;
}

}  // namespace fixtures
}  // namespace orvu
