// The options ORVU takes as a Unix command, before the DOS command tail: --help (or -h) for
// the usage, --version for the version and the licence, and -- to end the options.
//
//   orvu --help, orvu -h         the usage on standard output, status 0
//   orvu --version               the version, the copyright and the licence, status 0
//   orvu --verison, orvu -V      "orvu: unknown option '--verison'" and "Try 'orvu --help'."
//                                on standard error, status 2
//   orvu -- -NOTES.ORX a         everything after the first -- is the command tail
//
// An argument that begins with "--" is an option wherever it stands before a "--", so a
// mistyped option never reaches the switch menu; one dash and letters (-V) are an option only
// as the whole command line, since "-a" after the file pattern is the switch written with a
// dash. What is left is the command tail of command_line.h, which keeps the DOS rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utility/base/console.h"

namespace orvu {

enum class ProgramOption { None, Help, Version, Unknown };

struct ProgramOptions {
  ProgramOption option = ProgramOption::None;
  std::string unknown;                // the option that is not ORVU's, as typed
  std::vector<std::string> operands;  // the arguments less the first "--" (option None)
};

// What the arguments (the program name left out) ask for. The first option decides.
ProgramOptions read_program_options(const std::vector<std::string>& args);

// What "orvu --help" prints: at most 60 lines of at most 79 columns, ASCII.
const std::vector<std::string>& usage_lines();

// What "orvu --version" prints: the name and version, the copyright, the licence.
const std::vector<std::string>& version_lines();

// The two lines, each with its line end, that refuse an option ORVU does not have. Characters
// below the blank in it are shown as "?", so that no control sequence reaches the terminal.
std::string unknown_option_text(std::string_view option);

// Prints the usage or the version on `console` (a plain one: no screen, no keys) and returns
// the exit status: 0, or 1 when the output could not be written.
int answer_program_option(ProgramOption option, Console& console);

}  // namespace orvu
