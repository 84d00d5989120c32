// The texts of "orvu --help" and "orvu --version" (program_options.h). The usage says in a
// screenful what the manual's chapters Starting ORVU and Running ORVU from scripts say at
// length; the manual page's OPTIONS, EXIT STATUS and ENVIRONMENT say the same.
#include <iterator>

#include "utility/driver/help_screens.h"
#include "utility/driver/program_options.h"

namespace orvu {

namespace {

constexpr const char* USAGE[] = {
    "Usage: orvu [--] FILES [SWITCH]",
    "       orvu -h | --help | --version",
    "",
    "ORVU works on the Orvell gradebook's course files (.ORX, .ORP) of one folder:",
    "it exports them, converts them between the two editions, makes templates,",
    "exports and imports class rosters (.ROS), and writes a final report for every",
    "student. Source files are never changed; each new file goes beside its source.",
    "",
    "FILES is a course file, a pattern with the wild cards * and ? (quote it, as in",
    "'*.ORX', and ORVU matches it as the gradebook does, without regard to case),",
    "a folder, or the names the shell expanded. SWITCH is one letter (A, /a, -a):",
    "",
    "  a     export to comma-delimited text             NAME.ASC",
    "  s     export to System Data Format               NAME.SDF",
    "  d     export to a dBase table                    NAME.DBF",
    "  r, w  export every mark, test and statistic      NAME.RAW .WTS .STA",
    "  p     convert Orvell to ORV Plus; import .ROS    NAME.ORP",
    "  x     convert ORV Plus to Orvell; import .ROS    NAME.ORX",
    "  t     make templates: the tests, no students     NAME@.ORX or NAME@.ORP",
    "  e     export the class lists in fixed columns    NAME.ROS",
    "  c     export the class lists, comma-delimited    NAME.ROS",
    "  f     write a final report for every student     REPORT01.FIN ...",
    "",
    "Without a SWITCH a menu asks for one; without any argument ORVU shows its five",
    "help screens.",
    "",
    "Options:",
    "  -h, --help   print this help, and end",
    "  --version    print the version and the licence, and end",
    "  --           end the options: FILES may begin with a dash after it",
    "",
    "Examples:",
    "  orvu '*.ORX' a          export every Orvell file of this folder to .ASC",
    "  orvu 'marks/*.ORP' s    export the ORV Plus files of the folder marks to .SDF",
    "  orvu HOMEC9.ROS x       import a roster into the new Orvell file HOMEC9.ORX",
    "  orvu '*.*' f            a final report over every course file of this folder",
    "",
    "Questions take their usual answer when their countdown runs out. When standard",
    "input is not a terminal its bytes are the answers, one key each (printf 'y' |",
    "orvu '*.ORP' x), and once it ends every question takes its usual answer.",
    "",
    "Exit status:",
    "  0     every selected file was completed (also --help and --version)",
    "  1     an error ended ORVU at once, or its output could not be written",
    "  2     nothing was done: the command line, the folder, or a refusal before",
    "        the first file",
    "  3     some files were completed, and at least one was refused, failed or",
    "        left alone",
    "  4     files were selected, but none was completed",
    "  130   Ctrl+C; 128+N: signal N",
    "",
    "Environment:",
    "  NO_COLOR   set and not empty: no colours on the terminal",
    "  TZ         the time zone of the file dates the exports write",
    "",
    "The manual: man orvu, or orvuman to read it on the screen, find in it and",
    "print it.",
};

}  // namespace

// The vector is made on the first call and lives until the program ends, so callers may hold the
// reference and need not copy it. Later calls return the same object, and the language makes that
// first construction safe when threads race for it.
const std::vector<std::string>& usage_lines() {
  // std::begin and std::end take the length from the array's type, so a line added to or removed
  // from USAGE needs no count changed here. Each pointer becomes a std::string of its own, in the
  // array's order.
  static const std::vector<std::string> lines(std::begin(USAGE), std::end(USAGE));
  return lines;
}

// Made once and kept like the usage lines, with the same lifetime for the reference.
const std::vector<std::string>& version_lines() {
  // PROGRAM_VERSION stands first, so a new version number changes the opening line through that
  // constant alone; the lines after it are fixed text.
  static const std::vector<std::string> lines = {
      PROGRAM_VERSION,
      "Copyright (c) 2026 The ORVU developers",
      "License MIT: <https://opensource.org/license/mit>.",
      "This is free software: you are free to change and redistribute it.",
      "There is NO WARRANTY, to the extent permitted by law.",
  };
  return lines;
}

}  // namespace orvu
