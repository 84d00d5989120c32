#include "utility/report/report_options.h"

#include <algorithm>
#include <memory>

#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"

namespace orvu {
namespace {

std::string_view strip_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : text.substr(0, last + 1));
}

// The text of an option: its argument up to the first "*", which starts a remark (the
// blanks before the remark stay).
std::string_view text_of(std::string_view argument) {
  return argument.substr(0, argument.find('*'));
}

std::string first(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

// The options that are a keyword alone, each of which switches one thing on.
struct SwitchOption {
  std::string_view keyword;
  bool ReportOptions::*on;
};
constexpr SwitchOption SWITCH_OPTIONS[] = {
    {"<SN>", &ReportOptions::show_student_number},
    {"<HRM>", &ReportOptions::show_homeroom},
    {"<ABSENCES BY CLASS>", &ReportOptions::absences_by_course},
    {"<COURSE DESCRIPTIONS>", &ReportOptions::course_descriptions},
    {"<LETTER GRADES>", &ReportOptions::letter_grades_shown},
    {"<CLIP AVERAGES AT 100%>", &ReportOptions::clip_course_marks},
    {"<CLIP OVERALL AVERAGES AT 100%>", &ReportOptions::clip_overall_average},
    {"<COURSE AVG W RAISED PASS>", &ReportOptions::course_raised_pass},
    {"<OVERALL AVERAGE>", &ReportOptions::overall_average},
    {"<OVERALL AVG W RAISED PASS>", &ReportOptions::overall_raised_pass},
    {"<TOTAL CREDITS>", &ReportOptions::total_credits},
    {"<EXPLAIN SYMBOLS>", &ReportOptions::explain_symbols},
    {"<TEACHER SIGNATURE>", &ReportOptions::teacher_signature},
    {"<GUIDANCE SIGNATURE>", &ReportOptions::guidance_signature},
    {"<VICE PRINCIPAL SIGNATURE>", &ReportOptions::vice_principal_signature},
    {"<PRINCIPAL SIGNATURE>", &ReportOptions::principal_signature},
    {"<PARENT/GUARDIAN SIGNATURE>", &ReportOptions::parent_signature},
    {"<ONE REPORT.FIN>", &ReportOptions::one_file},
    {"<PRINTER CODES ENABLED>", &ReportOptions::printer_codes_enabled},
};

// The options that choose how the reports are laid out on paper.
struct PageModeOption {
  std::string_view keyword;
  PageMode mode;
};
constexpr PageModeOption PAGE_MODE_OPTIONS[] = {
    {"<FF>", PageMode::OnePerPage},
    {"<FF2>", PageMode::TwoPerPage},
    {"<FF3>", PageMode::FitPerPage},
    {"<FF0>", PageMode::NoFormFeeds},
};

// The options that give a text or a count: the date, the header, title and footer lines,
// the pass and fail comments, the blank comment lines and the raised pass interval.
void apply_text_option(ReportOptions& o, std::string_view keyword, std::string_view argument) {
  const std::string_view text = text_of(argument);
  if (keyword == "<D>") {
    if (!text.empty()) {
      o.date_text = std::string(text);
      o.show_date = true;
    }
  } else if (keyword == "<H>") {
    if (o.header_lines.size() < MAX_HEADER_LINES && !text.empty()) {
      o.header_lines.push_back(first(text, REPORT_TEXT_WIDTH));
      // A date written before the first header must leave room beside it.
      if (o.header_lines.size() == 1 && !o.date_text.empty() &&
          o.header_lines[0].size() + o.date_text.size() > 63)
        o.show_date = false;
    }
  } else if (keyword == "<T>") {
    if (o.title_lines.size() < MAX_TITLE_LINES && !text.empty())
      o.title_lines.push_back(
          platform::upper_letters(without_trailing_blanks(first(text, REPORT_TEXT_WIDTH))));
  } else if (keyword == "<F>") {
    if (o.footer_lines.size() < MAX_FOOTER_LINES && !text.empty())
      o.footer_lines.push_back(without_trailing_blanks(first(text, REPORT_TEXT_WIDTH)));
  } else if (keyword == "<RAISED PASS INTERVAL>") {
    // One digit: "10" reads as 1, anything that is not a digit as 0.
    if (!argument.empty())
      o.raised_pass_interval = argument[0] >= '0' && argument[0] <= '9' ? argument[0] - '0' : 0;
  } else if (keyword == "<PASS>" || keyword == "<FAIL>") {
    // The comments go with the overall average, which must be asked for on an earlier line.
    if (o.overall_average && !text.empty()) {
      const bool pass = keyword == "<PASS>";
      (pass ? o.pass_text : o.fail_text) = first(without_trailing_blanks(text), COMMENT_TEXT_WIDTH);
      (pass ? o.pass_comment : o.fail_comment) = true;
    }
  } else if (keyword == "<BLANK COMMENT LINE>") {
    if (o.comment_lines < MAX_COMMENT_LINES) ++o.comment_lines;
  }
  // Any other keyword is no option of ORVU's and is passed over.
}

void apply_option(ReportOptions& o, std::string_view line) {
  const std::size_t close = line.find('>');
  if (close == std::string_view::npos) return;
  const std::string keyword = platform::upper_letters(line.substr(0, close + 1));
  std::string_view argument = line.substr(close + 1);
  argument.remove_prefix(std::min(argument.find_first_not_of(' '), argument.size()));

  for (const SwitchOption& option : SWITCH_OPTIONS) {
    if (keyword == option.keyword) {
      o.*option.on = true;
      return;
    }
  }
  for (const PageModeOption& option : PAGE_MODE_OPTIONS) {
    if (keyword == option.keyword) {
      o.page_mode = option.mode;
      return;
    }
  }
  apply_text_option(o, keyword, argument);
}

}  // namespace

void ReportConfigLines::feed(std::string_view bytes) {
  // CR LF, LF alone and CR alone (as old Mac editors write) all end a line.
  for (char c : bytes) {
    if (full()) return;
    const bool after_cr = cr_pending_;
    cr_pending_ = c == '\r';
    if (c == '\n' && after_cr) continue;  // the LF of a CR LF
    if (c == '\r' || c == '\n') {
      end_line();
    } else {
      add(c);
    }
  }
}

void ReportConfigLines::finish() {
  if (full()) return;
  if (!line_.empty()) end_line();
}

void ReportConfigLines::add(char c) {
  // A physical line longer than the limit goes on as the next line.
  if (line_.size() == REPORT_CONFIG_LINE_LIMIT) end_line();
  if (full()) return;
  line_ += c;
}

void ReportConfigLines::end_line() {
  const std::string_view stripped = strip_blanks(line_);
  if (!stripped.empty() && stripped.front() == '<')
    lines_.emplace_back(stripped.substr(0, OPTION_LINE_WIDTH));
  line_.clear();
}

std::vector<std::string> report_option_lines(std::string_view bytes) {
  ReportConfigLines lines;
  lines.feed(bytes);
  lines.finish();
  return lines.option_lines();
}

ReportOptions report_options_of(const std::vector<std::string>& option_lines) {
  ReportOptions o;
  for (const std::string& line : option_lines) apply_option(o, line);
  // The date is printed on the first header line: without a header it gets one of its own.
  if (o.show_date && o.header_lines.empty()) o.header_lines.push_back(" ");
  // A date that cannot stand beside the first header on the line is left out (this happens
  // when the date comes after the first header in the file).
  if (o.show_date && o.header_lines[0].size() + o.date_text.size() > REPORT_TEXT_WIDTH)
    o.show_date = false;
  // The pass or fail comment is printed on a comment line of its own.
  if ((o.pass_comment || o.fail_comment) && o.comment_lines < MAX_COMMENT_LINES) ++o.comment_lines;
  return o;
}

void apply_printer_codes(const ReportOptions& options, SetUpData& set_up) {
  if (options.printer_codes_enabled) return;
  for (std::string& code : set_up.printer_codes) code.clear();
}

ReportOptions read_report_config(platform::FileSystem& files, Console& console,
                                 std::string_view source_dir, SetUpData& set_up) {
  const std::string path = std::string(source_dir) + std::string(REPORT_CONFIG_FILE_NAME);
  ReportConfigLines lines;
  if (std::unique_ptr<platform::File> file = files.open_read(path)) {
    char buffer[4096];
    bool ended = false;
    while (!lines.full()) {
      const long count = file->read(buffer, sizeof buffer);
      if (count < 0) break;  // what was read in full still counts
      if (count == 0) {
        ended = true;
        break;
      }
      lines.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
    }
    if (ended) lines.finish();
    file->close();
  }
  if (lines.option_lines().empty()) {
    console.set_colour(COLOUR_LIGHT_RED);
    console.print_line("Error reading " + path + ", or every option was disabled.");
    console.beep();
    finish_run(console);
  }
  ReportOptions options = report_options_of(lines.option_lines());
  apply_printer_codes(options, set_up);
  return options;
}

}  // namespace orvu
