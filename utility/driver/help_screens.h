// The help screens ORVU shows when it is started without any argument: five pages, the
// program's built-in summary of its switches. Any key turns the page (after the fifth
// comes the first again); Esc ends the program. Through a pipe the five pages are printed
// one after another as plain lines, and the program ends.
#pragma once

#include <string>
#include <vector>

#include "utility/base/console.h"

namespace orvu {

// Shows the pages until Esc; never returns (ends the run with exit status 0).
[[noreturn]] void usage_screens(Console& console);

// The five pages one after another as plain lines, without prompts: the help through a
// pipe, and what "orvu --help" prints.
void print_whole_help(Console& console);

// The program's name and version, as "orvu --version" prints it; the banner begins with it.
extern const char* const PROGRAM_VERSION;

// The 64-character banner on page 1.
extern const char* const PROGRAM_BANNER;

struct PageLine {
  int colour;  // KEEP_COLOUR: the colour in force
  std::string text;
};
inline constexpr int KEEP_COLOUR = -1;

// Page `number` (1 to 5) as printed lines; page 1 begins with its empty top row.
std::vector<std::vector<PageLine>> help_page_lines(int number);

}  // namespace orvu
