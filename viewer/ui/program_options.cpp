/*
 * Decides whether the command line asks about the program itself and builds the reply as one
 * string. program_option turns the parameters into a ProgramOption, and program_option_text turns
 * that into finished text. Neither prints nor ends the program, so both stay with the caller, who
 * must also treat None as "go on with the normal start".
 */
#include "viewer/ui/program_options.h"

namespace orvuman {
namespace {

// The command line and the keys, for a terminal or a script that wants to know before it
// starts the full screen.
constexpr std::string_view HELP_TEXT =
    "ORVUMAN shows the user's manual of ORVU, page by page, in the terminal.\n"
    "\n"
    "Usage: orvuman [SCHEME]\n"
    "       orvuman --help | -h\n"
    "       orvuman --version\n"
    "\n"
    "SCHEME is a colour scheme from 0 to 18 (Alt+C changes it while you read).\n"
    "ORVUMAN needs a terminal of at least 80 columns and 22 rows; without one it\n"
    "says so and ends with exit status 1. A bad command line ends it with exit\n"
    "status 2; otherwise it ends with 0.\n"
    "\n"
    "Keys in the manual:\n"
    "  Up, Down, Space                          one line back or on\n"
    "  PgUp, PgDn                               one page back or on\n"
    "  Home or Ctrl+PgUp, End or Ctrl+PgDn      start or end of the manual\n"
    "  Left, Right                              shift the text one column\n"
    "  Tab or Ctrl+Right, Shift+Tab or Ctrl+Left  shift it eight columns\n"
    "  F, R (or Enter right after a find)       find text, find it again\n"
    "  P                                        print the manual, a topic or the screen\n"
    "  T                                        send the same to a file\n"
    "  X                                        run the program a marked line names\n"
    "  I                                        information window\n"
    "  M, F10, Esc                              topic menu\n"
    "  Alt+C                                    next colour scheme\n"
    "  Q                                        quit\n"
    "\n"
    "The printout goes to the file or device that ORVUMAN_PRINTER names, otherwise\n"
    "to the lp command in raw mode.\n";

// After the name and version: the copyright and the licence.
constexpr std::string_view VERSION_TEXT =
    "Copyright (c) 2026 The ORVU developers\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

ProgramOption program_option(const std::vector<std::string_view>& parameters) {
  // Exactly one parameter is needed, so "--help 3" is None just like an empty command line. The
  // test also makes parameters[0] below valid. The comparisons are exact and respect case: "-H"
  // gives None.
  if (parameters.size() != 1) return ProgramOption::None;
  if (parameters[0] == "--help" || parameters[0] == "-h") return ProgramOption::Help;
  if (parameters[0] == "--version") return ProgramOption::Version;
  return ProgramOption::None;
}

std::string program_option_text(ProgramOption option) {
  switch (option) {
    case ProgramOption::Help:
      // Both parts are string views and become strings before they are joined. Help leaves an
      // empty line after the version; the version text follows directly on the second line.
      return std::string(PROGRAM_VERSION) + "\n\n" + std::string(HELP_TEXT);
    case ProgramOption::Version:
      return std::string(PROGRAM_VERSION) + "\n" + std::string(VERSION_TEXT);
    // None has its own case in place of a default label, so a compiler that checks switches can
    // point out an option added later. It ends in the empty string below.
    case ProgramOption::None:
      break;
  }
  return "";
}

}  // namespace orvuman
