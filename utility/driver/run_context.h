// Everything one run of ORVU shares from start-up to the end: the console, the files,
// the limits, the settings of the command line with the selected files, the problem lines
// and whether any target was completed.
#pragma once

#include <string>

#include "utility/base/console.h"
#include "utility/driver/limits.h"
#include "utility/base/problem.h"
#include "utility/driver/run_settings.h"
#include "utility/report/set_up_file.h"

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
  // The set-up file as the preparation step read it, and the teacher's name for the
  // exports (from the file or typed in at the prompt).
  SetUpData set_up;
  std::string teacher_name;
  // Set when a target file has been written completely; decides the closing "Done!".
  bool work_done = false;
};

}  // namespace orvu
