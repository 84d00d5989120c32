// REPORT.CFG, the final report's options, over any bytes a school's options file may hold;
// then the report files of a small school written with the options read.
//
// An input is the bytes of one REPORT.CFG. Promised: at most 39 option lines are kept, each
// of at most 68 characters and beginning with "<", the same however the bytes reach the
// reader (at once or in pieces of any size); the options keep their bounds (4 header lines,
// 2 titles without small letters, 2 footers, texts of 65 and comments of 56 characters at
// most, 0 to 4 comment lines, a raised-pass interval of 0 to 9, a date shown only beside a
// first header line it fits); reading the file gives those options, or ends the run with
// the one "Error reading" line when it holds no option; the printer codes are emptied
// unless they are enabled. With the options read, the final report of two courses either
// ends the run before it writes anything or writes REPORT01.FIN whole: every LF ends a CR LF
// line, and no printer code is in it unless they are enabled (or the school's own texts
// hold the byte that begins one).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/report_fixture.h"
#include "testing/scripted_keys.h"
#include "testing/set_up_fixture.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/set_up_file.h"
#include "utility/report/final_report.h"
#include "utility/report/report_options.h"

namespace {

using namespace orvu;

std::vector<std::string> lines_in_pieces(std::string_view bytes, std::size_t piece) {
  ReportConfigLines lines;
  for (std::size_t at = 0; at < bytes.size() && !lines.full(); at += piece)
    lines.feed(bytes.substr(at, piece));
  lines.finish();
  return lines.option_lines();
}

bool has_small_letter(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

void check_options(const ReportOptions& o) {
  FUZZ_CHECK(o.header_lines.size() <= MAX_HEADER_LINES);
  FUZZ_CHECK(o.title_lines.size() <= MAX_TITLE_LINES);
  FUZZ_CHECK(o.footer_lines.size() <= MAX_FOOTER_LINES);
  for (const auto* texts : {&o.header_lines, &o.title_lines, &o.footer_lines}) {
    for (const std::string& text : *texts) {
      FUZZ_CHECK(!text.empty() && text.size() <= REPORT_TEXT_WIDTH);
      FUZZ_CHECK(text.find('*') == std::string::npos);
    }
  }
  for (const std::string& title : o.title_lines) FUZZ_CHECK(!has_small_letter(title));
  for (const std::string& footer : o.footer_lines) FUZZ_CHECK(footer.back() != ' ');
  FUZZ_CHECK(o.pass_text.size() <= COMMENT_TEXT_WIDTH && o.fail_text.size() <= COMMENT_TEXT_WIDTH);
  FUZZ_CHECK(o.pass_comment == !o.pass_text.empty() && o.fail_comment == !o.fail_text.empty());
  FUZZ_CHECK(!(o.pass_comment || o.fail_comment) || o.overall_average);
  FUZZ_CHECK(o.comment_lines >= 0 && o.comment_lines <= MAX_COMMENT_LINES);
  FUZZ_CHECK(o.raised_pass_interval >= 0 && o.raised_pass_interval <= 9);
  if (o.show_date) {
    FUZZ_CHECK(!o.date_text.empty() && !o.header_lines.empty());
    FUZZ_CHECK(o.header_lines[0].size() + o.date_text.size() <= REPORT_TEXT_WIDTH);
  }
}

// Two courses that share a student, the report of the school written with the options.
void check_report(platform::MemoryFileSystem& files, const SetUpData& set_up,
                  const ReportOptions& options, bool escape_in_texts) {
  platform::ScriptedKeySource keys;
  platform::VirtualClock clock;
  RecordingConsole console(keys, clock);
  const CourseData math = fixtures::report_course("Principles of Mathematics",
                                                  {{"Okafor, Ruth", 47, 2, "A-309", "12345678"},
                                                   {"Lindqvist, Per", 88, 0, "A-310", "2"},
                                                   {"Nguyen, An", -1, 5}});
  const CourseData art = fixtures::report_course(
      "Visual Arts", {{"Okafor, Ruth", 103, 1, "A-309", "12345678"}, {"Moreau, Luc", 49}});
  FinalReport report(files, console, "", set_up, ReportLimits{});
  try {
    report.report_collect(math, "MATH1G1");
    report.report_collect(art, "ART-1O1");
    report.report_gather();
    report.report_gather();
    {
      JobTargets targets(files, "");
      FUZZ_CHECK(report.report_finish(targets));
    }
    FUZZ_CHECK(files.commit().empty());
  } catch (const RunEnded& ended) {
    // A report that would not fit its page ends the run before anything is written.
    FUZZ_CHECK(ended.exit_status == EXIT_NORMAL);
    FUZZ_CHECK(!files.exists("REPORT01.FIN"));
    return;
  }
  const auto written = files.contents("REPORT01.FIN");
  FUZZ_CHECK(written.has_value());
  FUZZ_CHECK(!files.exists("REPORT02.FIN"));
  const std::string& text = *written;
  // (A lone CR is part of an option's text, as the school wrote it.)
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') FUZZ_CHECK(k > 0 && text[k - 1] == '\r');
    if (!options.printer_codes_enabled && !escape_in_texts) FUZZ_CHECK(text[k] != '\x1b');
  }
  FUZZ_CHECK(text.find("Okafor, Ruth") != std::string::npos);
  files.remove("REPORT01.FIN");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = report_option_lines(bytes);
  FUZZ_CHECK(lines.size() <= MAX_OPTION_LINES);
  for (const std::string& line : lines) {
    FUZZ_CHECK(!line.empty() && line.size() <= OPTION_LINE_WIDTH && line.front() == '<');
  }
  for (std::size_t piece : {1, 2, 3, 67, 199, 200, 201}) {
    FUZZ_CHECK(lines_in_pieces(bytes, piece) == lines);
  }
  const ReportOptions expected = report_options_of(lines);
  check_options(expected);

  platform::MemoryFileSystem files;
  files.add_file(SET_UP_FILE_NAME, fixtures::SCHOOL_SET_UP_FILE);
  files.add_file(REPORT_CONFIG_FILE_NAME, bytes);
  const SetUpFile set_up = load_set_up_file(files, "");
  FUZZ_CHECK(set_up.status == SetUpStatus::Read);

  platform::ScriptedKeySource keys;
  platform::VirtualClock clock;
  RecordingConsole console(keys, clock);
  SetUpData read_set_up = set_up.data;
  try {
    const ReportOptions read = read_report_config(files, console, "", read_set_up);
    FUZZ_CHECK(!lines.empty());
    FUZZ_CHECK(read.header_lines == expected.header_lines && read.date_text == expected.date_text &&
               read.page_mode == expected.page_mode &&
               read.comment_lines == expected.comment_lines);
    for (const std::string& code : read_set_up.printer_codes) {
      FUZZ_CHECK(read.printer_codes_enabled || code.empty());
    }
    check_report(files, set_up.data, read, bytes.find('\x1b') != std::string_view::npos);
  } catch (const RunEnded& ended) {
    FUZZ_CHECK(lines.empty());
    FUZZ_CHECK(ended.exit_status == EXIT_NORMAL);
    FUZZ_CHECK(console.texts().size() >= 1);
  }
  FUZZ_CHECK(files.contents(REPORT_CONFIG_FILE_NAME) == std::string(bytes));
  return 0;
}
