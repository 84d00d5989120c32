// The final report over course files of any bytes: the processing pass of the job f (two
// walks over the course files, the first collecting the students and the second gathering
// their marks, then the final step that writes the report files), with a school's set-up
// file and one of two fixed REPORT.CFG files.
//
// An input is a byte of choices followed by up to four course files, separated by
// fuzzing::PIECE_SEPARATOR. The choices: bit 0 the REPORT.CFG (a school's, with form feeds,
// or one REPORT01.FIN with the printer codes and no form feeds), bit 1 an earlier
// REPORT01.FIN in the folder, bits 2-3 the answers piped in (none, Y, many Y, N), bits 4-7
// which of the four files are of the Plus edition (.ORP rather than .ORX).
//
// Promised: the run either goes through or ends with RunEnded at its ordinary end (no
// other exception escapes); the course files, the set-up file and REPORT.CFG stay as they
// were; after the commit no temporary file is left, nothing waits for a name, and the
// folder holds only those files and REPORT01.FIN, REPORT02.FIN, ... in a row; in every
// report file written, every CR begins a CR LF and every LF ends one, and after the last
// line end only a form feed may follow; a report that was written ends with its summary.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pieces.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/set_up_fixture.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"
#include "utility/driver/batch_loop.h"
#include "utility/driver/run_context.h"
#include "utility/driver/set_up_step.h"
#include "utility/gradebook/set_up_file.h"
#include "utility/report/report_summary.h"

namespace {

using namespace orvu;

constexpr std::size_t MOST_FILES = 4;
const char* const CLASS_NAMES[MOST_FILES] = {"ART-1O1", "BIO-3U1", "ENG-2G2", "MATH1G1"};

// A school's options: most of them on, two reports to a page.
constexpr std::string_view SCHOOL_OPTIONS =
    "* Final report options\r\n"
    "<D>June 27, 1995\r\n<H>Lakeview Collegiate Institute\r\n<H>1250 Shoreline Drive\r\n"
    "<T>Final report\r\n<T>Semester two, 1994-95\r\n<SN>\r\n<HRM>\r\n<ABSENCES BY CLASS>\r\n"
    "<COURSE DESCRIPTIONS>\r\n<LETTER GRADES>\r\n<CLIP AVERAGES AT 100%>\r\n"
    "<RAISED PASS INTERVAL> 5\r\n<COURSE AVG W RAISED PASS>\r\n<OVERALL AVERAGE>\r\n"
    "<OVERALL AVG W RAISED PASS>\r\n<TOTAL CREDITS>\r\n<EXPLAIN SYMBOLS>\r\n"
    "<PASS>Congratulations on a successful year!\r\n<FAIL>Please see your counsellor.\r\n"
    "<BLANK COMMENT LINE>\r\n<Teacher Signature>\r\n<PARENT/GUARDIAN SIGNATURE>\r\n"
    "<F>Please keep this report with your records.\r\n<FF2>\r\n";
// Every report in one file, with the printer's codes and without form feeds.
constexpr std::string_view ONE_FILE_OPTIONS =
    "<ONE REPORT.FIN>\r\n<PRINTER CODES ENABLED>\r\n<FF0>\r\n<H>Lakeview C.I.\r\n"
    "<T>Final report\r\n<SN>\r\n<HRM>\r\n<COURSE DESCRIPTIONS>\r\n<LETTER GRADES>\r\n"
    "<OVERALL AVERAGE>\r\n<RAISED PASS INTERVAL> 3\r\n<OVERALL AVG W RAISED PASS>\r\n"
    "<EXPLAIN SYMBOLS>\r\n<PRINCIPAL SIGNATURE>\r\n";
constexpr std::string_view EARLIER_REPORT = "An earlier run's report\r\n\f";

// Every CR begins a CR LF and every LF ends one; after the last, only the page end.
void check_report_lines(const std::string& text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r') FUZZ_CHECK(k + 1 < text.size() && text[k + 1] == '\n');
    if (text[k] == '\n') FUZZ_CHECK(k > 0 && text[k - 1] == '\r');
  }
  const std::size_t last_end = text.rfind('\n');
  const std::string_view rest = std::string_view(text).substr(last_end + 1);
  FUZZ_CHECK(rest.empty() || rest == "\f");
}

// The processing pass as the run does it, from the preparation step to the commit. Any
// exception but the run's end is a broken promise.
void run_report(RunContext& ctx) {
  try {
    try {
      ctx.set_up = read_set_up_file(ctx.files, ctx.console, "", SetUpNeed::Report);
      process_files(ctx, ctx.set_up.teacher_name);
    } catch (const RunEnded& ended) {
      FUZZ_CHECK(ended.exit_status == EXIT_NORMAL);
    }
    commit_targets(ctx);
  } catch (const RunEnded&) {
    FUZZ_CHECK(!"the commit ended the run");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "escaped: %s\n", e.what());
    FUZZ_CHECK(!"an exception escaped the final report");
  } catch (...) {
    FUZZ_CHECK(!"an exception escaped the final report");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned choices = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string_view> courses = fuzzing::pieces_of(bytes, MOST_FILES);
  const std::string_view options = (choices & 1) ? ONE_FILE_OPTIONS : SCHOOL_OPTIONS;
  const bool earlier_report = choices & 2;
  static const char* const ANSWERS[] = {"", "Y", "YYYYYYYYYYYY", "N"};

  platform::MemoryFileSystem files;
  std::vector<std::pair<std::string, std::string>> sources = {
      {std::string(SET_UP_FILE_NAME), std::string(fixtures::SCHOOL_SET_UP_FILE)},
      {std::string(REPORT_CONFIG_FILE_NAME), std::string(options)},
  };
  std::vector<std::string> file_list;
  for (std::size_t k = 0; k < courses.size(); ++k) {
    const bool plus = (choices >> (4 + k)) & 1;
    file_list.push_back(std::string(CLASS_NAMES[k]) + (plus ? ".ORP" : ".ORX"));
    sources.emplace_back(file_list.back(), std::string(courses[k]));
  }
  for (const auto& [name, contents] : sources) files.add_file(name, contents);
  if (earlier_report) files.add_file(report_file_name(1), EARLIER_REPORT);

  platform::VirtualClock clock;
  platform::ScriptedKeySource keys(&clock);
  keys.text(ANSWERS[(choices >> 2) & 3]);
  RecordingConsole console(keys, clock);
  RunContext ctx(console, files);
  ctx.settings.job = Job::FinalReport;
  ctx.settings.file_list = file_list;  // in ascending order, as the collection lists them
  run_report(ctx);
  FUZZ_CHECK(files.commit().empty());

  for (const auto& [name, contents] : sources) FUZZ_CHECK(files.contents(name) == contents);
  int report_files = 0;
  for (const std::string& path : files.all_paths()) {
    FUZZ_CHECK(!fuzzing::is_temporary(path));
    if (path == report_file_name(report_files + 1)) ++report_files;
  }
  FUZZ_CHECK(files.all_paths().size() == sources.size() + static_cast<std::size_t>(report_files));
  const bool written = ctx.work_done;
  FUZZ_CHECK(!written || report_files > 0);
  for (int k = 1; k <= report_files; ++k) {
    const std::string text = *files.contents(report_file_name(k));
    if (k == 1 && earlier_report && text == EARLIER_REPORT) {
      FUZZ_CHECK(!written);
      continue;
    }
    check_report_lines(text);
    if (written && k == report_files) FUZZ_CHECK(text.find(" SUMMARY ") != std::string::npos);
  }
  return 0;
}
