// The collection pass: which files of the source directory the run works on.
//
// Files qualify by the suffixes the job selects (.ORX and .ORP; .ROS too for the
// conversions, templates and roster imports), narrowed to the suffix the file pattern
// names. They are listed in ascending order of their names, each with its date. A run may
// select at most `max_courses` files, and the final report refuses two course files with
// the same class name. When nothing qualifies, the user is told so and shown what the
// directory holds.
#pragma once

#include <string>
#include <vector>

#include "utility/driver/run_context.h"

namespace orvu {

// The suffixes (".ORX", ...) that qualify a file for the job and file pattern.
std::vector<std::string> qualifying_suffixes(Job job, const std::string& file_spec);

// Fills ctx.settings.file_list (and file_dates, for a job that keeps them), or ends the
// run with its message.
void collect_files(RunContext& ctx);

// Lists the names in `dir` several to a line, as a wide directory listing does, pausing
// after every screenful on a terminal.
void list_directory(RunContext& ctx, const std::string& dir);

}  // namespace orvu
