// The preparation step that reads the set-up file before the first course file: what the
// exports and the final report need of it, and the question for the teacher's name when
// the file has none.
#pragma once

#include <string>
#include <string_view>

#include "utility/driver/job_table.h"
#include "utility/gradebook/set_up_file.h"

namespace platform {
class FileSystem;
}

namespace orvu {

class Console;

// The longest teacher's name that can be typed in at the prompt.
inline constexpr int TEACHER_NAME_WIDTH = 26;

// The preparation step of the exports and the final report: reads the set-up file of
// `source_dir` for what the job needs of it. For SetUpNeed::Report it also checks that
// REPORT.CFG exists: a final report without a readable set-up file or without REPORT.CFG
// cannot run, so the message is shown and the run ends. For SetUpNeed::TeacherName a
// missing teacher's name is asked for (`ask_teacher_name`). Returns the data the run keeps.
SetUpData read_set_up_file(platform::FileSystem& files, Console& console,
                           std::string_view source_dir, SetUpNeed need);

// Asks for the teacher's name at the console (at most 26 characters; Esc clears what was
// typed, Esc or Enter on an empty field leave it blank, and so does the countdown).
// Returns the name typed, or empty after printing "No teacher name.".
std::string ask_teacher_name(Console& console);

}  // namespace orvu
