// The gradebook's set-up file (SET_UP.ORV for the base edition, SET_UPO.RVP for the Plus
// edition), which the gradebook program writes into the folder of the course files. ORVU
// reads a fixed selection of its lines: the letter-grade table, the printer name and
// printer-control codes, the teacher's name, the pass mark and the labels of the two extra
// student fields. ORVU never writes this file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileSystem;
}

namespace orvu {

inline constexpr std::string_view SET_UP_FILE_NAME = "SET_UP.ORV";
inline constexpr std::string_view SET_UP_FILE_NAME_PLUS = "SET_UPO.RVP";
inline constexpr std::string_view REPORT_CONFIG_FILE_NAME = "REPORT.CFG";

// Line 1 is read as at most this many characters, every later line as at most the other.
inline constexpr std::size_t SET_UP_FIRST_LINE_LIMIT = 4;
inline constexpr std::size_t SET_UP_LINE_LIMIT = 62;
// Lines 2 to 23 come before the letter grades; each letter grade takes three lines.
inline constexpr int SET_UP_FIXED_LINES = 23;

inline constexpr int PRINTER_CODE_COUNT = 12;
inline constexpr int FIELD_LABEL_COUNT = 4;

// Positions in `printer_codes` of the codes the final report writes (the others are read
// and kept, but have no use in ORVU).
enum PrinterCode {
  PRINTER_INIT = 0,    // line 6, at the start of every report file
  ENLARGED_ON = 1,     // line 7, before each title line
  ENLARGED_OFF = 2,    // line 8, after each title line
  NAME_ON = 8,         // line 15, before the student's name
  NAME_OFF = 9,        // line 16, after the student's name
  UNDERLINE_ON = 10,   // line 17, before every underlined item
  UNDERLINE_OFF = 11,  // line 18, after every underlined item
};

struct LetterGrade {
  std::string symbol;    // at most 2 characters are printed
  std::int16_t low = 0;  // inclusive bounds, whole-number percentages
  std::int16_t high = 0;
};

struct SetUpData {
  std::int16_t letter_grade_count = 0;  // as line 1 gives it; `letter_grades` has the entries
  std::string printer_name;
  // Lines 6-12 and 14-18 in file order; see PrinterCode.
  std::array<std::string, PRINTER_CODE_COUNT> printer_codes;
  std::string teacher_name;  // may be empty
  std::int16_t pass_mark = 0;
  // 1 labels the homeroom field, 2 the student-number field; 3 and 4 are not used.
  std::array<std::string, FIELD_LABEL_COUNT> field_labels;
  std::vector<LetterGrade> letter_grades;  // the first entry is the top grade

  const std::string& printer_init() const { return printer_codes[PRINTER_INIT]; }
  const std::string& enlarged_on() const { return printer_codes[ENLARGED_ON]; }
  const std::string& enlarged_off() const { return printer_codes[ENLARGED_OFF]; }
  const std::string& name_on() const { return printer_codes[NAME_ON]; }
  const std::string& name_off() const { return printer_codes[NAME_OFF]; }
  const std::string& underline_on() const { return printer_codes[UNDERLINE_ON]; }
  const std::string& underline_off() const { return printer_codes[UNDERLINE_OFF]; }
};

// The lines of a set-up file as ORVU reads them: line 1 cut at 4 characters and every
// later one at 62, a longer line going on as the next line. `complete` is false when the
// file ended (or could not be read further) before every needed line had its CR LF.
struct SetUpLines {
  std::vector<std::string> lines;  // lines[0] is line 1; only lines read in full
  bool complete = false;
};

// Splits the bytes of a set-up file into the lines 1 to 23 + 3n, where n is line 1's
// value. `bytes` may be only the start of the file; the result is then incomplete.
SetUpLines split_set_up_lines(std::string_view bytes);

// The fields of a set-up file from its lines; a missing line counts as empty.
SetUpData set_up_fields(const std::vector<std::string>& lines);

enum class SetUpStatus {
  Read,        // a set-up file was found and read in full
  Missing,     // neither set-up file can be opened
  Unreadable,  // the set-up file found could not be read in full
};

struct SetUpFile {
  SetUpStatus status = SetUpStatus::Missing;
  std::string file_name;  // SET_UP.ORV or SET_UPO.RVP; empty when missing
  SetUpData data;         // what could be read; lines not read are empty
};

// Finds and reads the set-up file of `source_dir`, preferring SET_UP.ORV. Nothing is shown.
SetUpFile load_set_up_file(platform::FileSystem& files, std::string_view source_dir);

}  // namespace orvu
