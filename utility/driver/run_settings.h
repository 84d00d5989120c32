// What one run of ORVU does, as the command line (and the switch menu) decided it, and
// the files the collection pass selected for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/driver/job_table.h"

namespace orvu {

struct RunSettings {
  Job job = Job::None;
  // First, second and third target suffix (the second and third for RAW, WTS and STA).
  std::array<std::string, 3> target_suffixes;
  // Free bytes the target drive must have before each file.
  std::int32_t required_space = 0;
  // The letter that chose the job, for a job that keeps it: "E" or "C" for the roster
  // export.
  std::string roster_style;
  // Directory part of the file pattern, ending in "\", "/" or ":", or empty (the
  // current directory). Upper-cased like the whole command tail.
  std::string source_dir;
  // Name part of the file pattern; may hold the wild cards * and ?.
  std::string file_spec;
  // Files named one by one on the command line (a shell expanded the pattern): these are
  // the selection instead of a search with file_spec. Empty when a pattern is searched.
  std::vector<std::string> named_files;
  // The selected source files (8.3 names, no directory), ascending.
  std::vector<std::string> file_list;
  // Each file's date as eight digits, year first, parallel to file_list; empty for a job
  // that keeps no dates (the final report).
  std::vector<std::string> file_dates;
};

// Sets job, target_suffixes, required_space and roster_style from a switch letter (in
// capitals), as the job's row says. The letter comes from the command line or, with
// `from_menu`, from the menu (where R asks for more free space). The file pattern
// (source_dir + file_spec) decides between conversion and roster import for X and P, and
// the template's suffix for T. False, with nothing changed, for a letter that is no switch.
bool apply_switch(RunSettings& settings, char letter, bool from_menu);

// A short description of the job, for messages: "ASC export (a)" and so on.
std::string job_description(Job job);

}  // namespace orvu
