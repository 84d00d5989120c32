// The processing pass: the selected course files one at a time, in list order. For each
// file: the free-space check, reading the course as the job's row says, the job's checks,
// naming the target(s), creating every one of them beside the source, the job's writer,
// closing. A problem with one file is shown and answered (next file, try again, or stop).
// Source files are never changed, and a target that cannot be written completely never
// stays on disk. The final report instead walks the files twice (reading each in the first walk
// only) and then writes its files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "utility/driver/job_table.h"
#include "utility/driver/target_naming.h"

namespace orvu {

struct RunContext;

// At or below this many free bytes a failed write is blamed on a full drive.
inline constexpr std::uint64_t LOW_SPACE_BYTES = 2048;

// Runs the processing pass over the run's `file_list`, with `teacher_name` for the exports'
// INSTRUCTOR field. Sets the run's `work_done` when a target was written completely, and
// returns it. May end the run (RunEnded) where a problem or the user's answer stops it.
// `report` stands in for the final report's own steps (tests give their own).
bool process_files(RunContext& run, std::string_view teacher_name,
                   FinalReportSteps* report = nullptr);

// Puts the targets completed so far on the disk (one flush for them all, not one per file).
// A target the disk failed to keep is deleted and named on the screen, and its source no
// longer counts as completed. Called before "Done!" and whenever a run ends.
void commit_targets(RunContext& run);

}  // namespace orvu
