// ORVU from start to end: start-up with the limits and the screen, the command line and
// the switch menu, the collection pass, the preparation and processing stages, and the
// closing steps; every unexpected failure ends in the error trap.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "utility/driver/run_context.h"

namespace orvu {

// The stages after the collection pass, which other parts of ORVU supply.
struct RunStages {
  // The preparation step: the conversion jobs' confirmation and, for the exports and the
  // final report, the set-up file and the teacher's name. May end the run.
  std::function<void(RunContext&)> prepare;
  // The processing pass over ctx.settings.file_list; returns whether at least one target
  // was written completely (work_done), and keeps ctx.progress.
  std::function<bool(RunContext&)> process;
};

// The stages of the full program: the processing pass of batch_loop.h.
RunStages standard_stages();

// Runs ORVU with the command-line arguments (the program name left out, in code page 437)
// and returns the exit status: what the run did when it ended the ordinary way
// (exit_status_of: 0, 2, 3 or 4), 1 when the error trap ended it, 130 when Ctrl+C ended it
// at a terminal. `limits_text` is the limits block, as the program file holds it unless a
// test gives another.
int run_orvu(const std::vector<std::string>& args, Console& console, platform::FileSystem& files,
             const RunStages& stages, const std::string& limits_text);
int run_orvu(const std::vector<std::string>& args, Console& console, platform::FileSystem& files,
             const RunStages& stages);

}  // namespace orvu
