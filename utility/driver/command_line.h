// The command line: "ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]".
//
// The command tail is taken as DOS gave it: letters in capitals, the file pattern
// before the first blank and the switch after it ("/a", "-a" and "a" alike). Without a
// switch, or with one that is not in the table, the switch menu asks for it. Without any
// argument the help screens are shown.
//
// A shell usually expands *.ORX before ORVU sees it. When several arguments arrive of
// which all but the last are existing files of one directory, those files are the
// selection and the last argument is the switch (or one more file of the selection when
// it is no switch). The quoted form, orvu '*.ORX' a, reaches ORVU as typed.
#pragma once

#include <string>
#include <vector>

#include "utility/driver/run_context.h"

namespace orvu {

// The command tail as DOS would have passed it: the arguments joined with blanks.
std::string command_tail(const std::vector<std::string>& args);

// The command-line step: fills ctx.settings from the arguments. May end the run: the help
// screens (no argument), "Please do not use parent shorthand.", the file suffix message
// for T, X and P. Leaves the job at Job::None when the menu must ask for it.
void parse_command_line(RunContext& ctx, const std::vector<std::string>& args);

// The switch menu, in light cyan; any key that is no switch beeps and ends the run.
void choose_job_from_menu(RunContext& ctx);

// The checks before collecting: the conversions, the template and the roster imports need
// a file suffix in the file pattern.
void check_before_collecting(RunContext& ctx);

// The menu's lines, the last one (the prompt) without its line end.
const std::vector<std::string>& menu_lines();

}  // namespace orvu
