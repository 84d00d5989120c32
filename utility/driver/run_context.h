// Everything one run of ORVU shares from start-up to the end: the console, the files,
// the limits, the settings of the command line with the selected files, the problem lines
// and whether any target was completed.
#pragma once

#include <string>

#include "utility/driver/console.h"
#include "utility/driver/limits.h"
#include "utility/driver/problem.h"
#include "utility/driver/run_settings.h"

namespace platform {
class FileSystem;
}

namespace orvu {

struct RunContext {
  RunContext(Console& c, platform::FileSystem& f, Limits l = {}) : console(c), files(f), limits(l) {}

  Console& console;
  platform::FileSystem& files;
  Limits limits;
  RunSettings settings;
  ProblemLines problem_lines;
  // The teacher's name for the exports, settled by the preparation step.
  std::string teacher_name;
  // Set when a target file has been written completely; decides the closing "Done!".
  bool work_done = false;
};

}  // namespace orvu
