// Everything one run of ORVU shares from start-up to the end: the console, the files,
// the limits, the settings of the command line with the selected files, the problem lines
// and whether any target was completed.
#pragma once

#include <cstddef>
#include <string>

#include "utility/base/console.h"
#include "utility/base/problem.h"
#include "utility/driver/limits.h"
#include "utility/driver/run_settings.h"
#include "utility/gradebook/set_up_file.h"

namespace platform {
class FileSystem;
}

namespace orvu {

// How far a run got: what its exit status tells a script.
struct RunProgress {
  bool help_shown = false;          // the run was the help screens
  bool processing = false;          // the processing pass began on the selected files
  std::size_t files_completed = 0;  // selected files whose targets were all completed
};

// The exit status of a run that ended the ordinary way (finish_run), from how far it got:
// EXIT_NORMAL for the help and for a run that completed every one of its `files_selected`;
// EXIT_REFUSED when it ended before the processing pass (nothing matched, a refusal, the
// menu left, a question before the first file declined); EXIT_PARTLY_DONE when some files
// were completed and EXIT_NOTHING_DONE when none was.
int exit_status_of(const RunProgress& progress, std::size_t files_selected);

struct RunContext {
  RunContext(Console& c, platform::FileSystem& f, Limits l = {})
      : console(c), files(f), limits(l) {}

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
  RunProgress progress;
};

}  // namespace orvu
