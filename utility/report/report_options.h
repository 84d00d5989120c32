// REPORT.CFG: the options file a school writes by hand to say what each student's final
// report shows. Every line that starts with "<" (after leading blanks) is an option: a
// keyword in angle brackets, for some followed by a text. Any other line is a remark, so an
// option is switched off by writing any character (such as "*") in front of its "<". ORVU
// never writes this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utility/gradebook/set_up_file.h"

namespace platform {
class FileSystem;
}

namespace orvu {

class Console;

// How the reports are laid out on paper.
enum class PageMode {
  Continuous,   // reports of one length one after another, a page end at the end of each file
  OnePerPage,   // <FF>: one report per page
  TwoPerPage,   // <FF2>: two reports per page when they fit in half a page
  FitPerPage,   // <FF3>: as many reports per page as fit
  NoFormFeeds,  // <FF0>: no page ends and no padding at all
};

// A physical line is read as at most this many characters (the rest goes on as the next
// line); an option line counts up to OPTION_LINE_WIDTH characters after its blanks are
// stripped; at most MAX_OPTION_LINES option lines are read.
inline constexpr std::size_t REPORT_CONFIG_LINE_LIMIT = 200;
inline constexpr std::size_t OPTION_LINE_WIDTH = 68;
inline constexpr std::size_t MAX_OPTION_LINES = 39;

inline constexpr std::size_t MAX_HEADER_LINES = 4;
inline constexpr std::size_t MAX_TITLE_LINES = 2;
inline constexpr std::size_t MAX_FOOTER_LINES = 2;
inline constexpr std::size_t REPORT_TEXT_WIDTH = 65;   // header, title and footer texts
inline constexpr std::size_t COMMENT_TEXT_WIDTH = 56;  // pass and fail comments
inline constexpr int MAX_COMMENT_LINES = 4;

struct ReportOptions {
  std::string date_text;  // shown at the right end of the first header line
  bool show_date = false;
  std::vector<std::string> header_lines;  // up to 4, of at most 65 characters
  std::vector<std::string> title_lines;   // up to 2, in capitals
  std::vector<std::string> footer_lines;  // up to 2
  bool show_student_number = false;
  bool show_homeroom = false;
  // Absences shown per course; without it the report has a blank total to fill in by hand.
  bool absences_by_course = false;
  bool course_descriptions = false;
  bool letter_grades_shown = false;
  bool clip_course_marks = false;     // course marks above 100 shown as 100
  bool clip_overall_average = false;  // overall averages above 100 shown as 100
  int raised_pass_interval = 0;       // 0 to 9; 0 = no raised passes
  bool course_raised_pass = false;
  bool overall_average = false;
  bool overall_raised_pass = false;
  bool total_credits = false;  // a blank "TOTAL CREDITS" field to fill in by hand
  bool explain_symbols = false;
  std::string pass_text, fail_text;  // at most 56 characters each
  bool pass_comment = false, fail_comment = false;
  int comment_lines = 0;  // 0 to 4
  bool teacher_signature = false;
  bool guidance_signature = false;
  bool vice_principal_signature = false;
  bool principal_signature = false;
  bool parent_signature = false;
  PageMode page_mode = PageMode::Continuous;
  bool one_file = false;  // every student in REPORT01.FIN
  bool printer_codes_enabled = false;

  int signature_count() const {
    return teacher_signature + guidance_signature + vice_principal_signature + principal_signature +
           parent_signature;
  }
  // Raised passes are in use for the course marks or the overall average.
  bool any_raised_pass() const {
    return raised_pass_interval != 0 && (course_raised_pass || overall_raised_pass);
  }
};

// The option lines of a REPORT.CFG, in file order: each line stripped of leading and
// trailing blanks and cut to 68 characters, only those that begin with "<", at most 39.
// A line ends at CR LF, at a lone LF or at a lone CR; a last line without a line end counts like
// any other (REPORT.CFG is written by hand, in editors of every kind).
class ReportConfigLines {
 public:
  // The next bytes of the file.
  void feed(std::string_view bytes);
  // The end of the file: the last line, if it has no line end, is taken too.
  void finish();
  // Nothing more is needed once 39 option lines are kept.
  bool full() const { return lines_.size() >= MAX_OPTION_LINES; }
  const std::vector<std::string>& option_lines() const { return lines_; }

 private:
  void add(char c);
  void end_line();

  std::string line_;
  bool cr_pending_ = false;  // the last byte was a CR: an LF now is its CR LF
  std::vector<std::string> lines_;
};

// The option lines of a whole file's bytes.
std::vector<std::string> report_option_lines(std::string_view bytes);

// The options that the kept lines give, applied in file order, with the steps that follow
// them (a date without a header gets a header line of one blank; a pass or fail comment
// takes a comment line).
ReportOptions report_options_of(const std::vector<std::string>& option_lines);

// Without <PRINTER CODES ENABLED> the report is plain text: every printer code of the
// set-up file is emptied.
void apply_printer_codes(const ReportOptions& options, SetUpData& set_up);

// Reads source_dir + REPORT.CFG and returns its options; empties the printer codes of
// `set_up` unless they are enabled. A file that cannot be read or that holds no option
// line ends the run with "Error reading ...REPORT.CFG, or every option was disabled."
ReportOptions read_report_config(platform::FileSystem& files, Console& console,
                                 std::string_view source_dir, SetUpData& set_up);

}  // namespace orvu
