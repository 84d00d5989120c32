// The course file reader, as every job of the job table reads, over any bytes a course file
// may hold; then each job's writer on what was read. A job added to the table is fuzzed
// with the others.
//
// An input is the bytes of one course file. Promised for every job: the file is refused
// with one to seven problem lines and no course left behind, or read into a course whose
// counts fit its edition's tables and whose header lines were read whole (60 characters at
// most). A course read for an export holds no double quote, CR or LF in the texts it
// exports; one read whole for a job that writes it back gives back exactly the bytes it was
// read from. Each job's writer then runs as the batch loop runs it (the job's check first,
// a roster import's template filled with names): it either completes or reports its problem
// and leaves no target behind; no text file it writes holds a CR or LF outside a line end;
// the ASC, SDF and roster files have a line for each student online; every course file it
// writes (conversion, template, roster import) reads back whole; the source stays as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/convert/roster_import.h"
#include "utility/driver/job_table.h"
#include "utility/exports/export_record.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_file.h"
#include "utility/gradebook/set_up_file.h"

namespace {

using namespace orvu;

// The longest header line a course file may hold: the reader reads it whole.
constexpr std::size_t LONGEST_HEADER_LINE = 60;
// Where the writers' targets go.
const std::string TARGET_DIR = "T/";

bool holds(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// What the export promises of the texts it writes.
void check_exportable(std::string_view text) {
  FUZZ_CHECK(!holds(text, std::string_view("\"\r\n", 3)));
}

void check_course(const CourseData& course, const CourseReading& reading) {
  FUZZ_CHECK(!count_problem(course));
  FUZZ_CHECK(course.students.size() == static_cast<std::size_t>(course.student_slots() + 1));
  for (int line = 1; line <= HEADER_LINE_COUNT; ++line) {
    FUZZ_CHECK(course.header_line(line).size() <= LONGEST_HEADER_LINE);
  }
  if (reading.quotes != QuoteRule::AsStored) {
    for (int i = 1; i <= course.student_slots(); ++i) {
      check_exportable(course.student(i).student_name);
      check_exportable(course.student(i).homeroom);
      check_exportable(course.student(i).student_number);
    }
  }
  if (reading.quotes == QuoteRule::AllTexts) {
    check_exportable(course.school_name);
    check_exportable(course.school_telephone);
    check_exportable(course.course_description);
    if (reading.depth == ReadDepth::Whole) {
      for (int j = 1; j <= course.test_slots(); ++j) {
        check_exportable(course.test(j).test_name);
        check_exportable(course.test(j).test_description);
        check_exportable(course.test(j).test_extra);
      }
    }
  }
}

// Every CR is followed by an LF and every LF follows a CR; the number of line ends.
std::size_t line_ends(std::string_view bytes) {
  std::size_t ends = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\r') {
      FUZZ_CHECK(k + 1 < bytes.size() && bytes[k + 1] == '\n');
      ++ends;
    } else if (bytes[k] == '\n') {
      FUZZ_CHECK(k > 0 && bytes[k - 1] == '\r');
    }
  }
  return ends;
}

// A course file a job wrote reads back whole, as the next job would read it.
void check_reads_back(platform::MemoryFileSystem& files, const std::string& name) {
  CourseData again;
  FUZZ_CHECK(read_course_file(files, TARGET_DIR, name, {.written_back = true}, again).ok());
}

// The job's writer as the batch loop runs it: the course check, the targets created (in a
// folder of their own, so that no target can be the source), the writer, the close.
void check_writer(const JobRow& row, CourseData& course, platform::MemoryFileSystem& files,
                  const std::string& source_name, const std::string& source, int roster_names) {
  platform::ScriptedKeySource keys;
  platform::VirtualClock clock;
  RecordingConsole console(keys, clock);
  const std::vector<std::string> file_list = {source_name};
  SetUpData set_up;
  set_up.teacher_name = "R. \"Okafor\"\r\n";
  const std::string_view style = (source.size() & 1) ? "C" : "E";
  const JobRun run{console, files, "", file_list, set_up.teacher_name, style, &set_up};
  if (row.pre_check && row.pre_check({run, course, source_name, 0, "19950612", ""})) {
    return;  // the batch loop skips such a course before naming or creating anything
  }
  if (row.reading.roster_target) {
    // The roster import fills the template it read with the roster's names.
    std::vector<RosterEntry> entries;
    for (int k = 1; k <= roster_names; ++k)
      entries.push_back({"Student " + std::to_string(k), "H", std::to_string(k)});
    fill_template(course, entries);
  }
  const JobInput input{run, course, source_name, 0, "19950612", "F"};
  if (row.check) {
    if (const auto refused = row.check(input)) {
      FUZZ_CHECK(!refused->none());
      FUZZ_CHECK(refused->lines.size() <= static_cast<std::size_t>(MAX_PROBLEM_LINES));
      return;  // passed over before anything is created
    }
  }
  std::vector<std::string> names;
  for (std::string_view suffix : row.targets) {
    if (!suffix.empty()) names.push_back("F." + std::string(suffix));
  }
  // A template takes the suffix of its course's edition.
  if (names.empty()) names.push_back("F." + std::string(edition_sizes(course.edition).suffix));
  {
    JobTargets targets(files, TARGET_DIR);
    for (const std::string& name : names) FUZZ_CHECK(targets.create_new(name));
    const Problem problem = row.writer(input, targets);
    FUZZ_CHECK(problem.lines.size() <= static_cast<std::size_t>(MAX_PROBLEM_LINES));
    if (!problem.none()) {
      FUZZ_CHECK(targets.discard().empty());
      for (const std::string& name : names) FUZZ_CHECK(!files.exists(TARGET_DIR + name));
      return;
    }
    FUZZ_CHECK(targets.close_all());
    targets.keep();
  }
  FUZZ_CHECK(files.commit().empty());
  FUZZ_CHECK(files.contents(source_name) == source);
  for (const std::string& name : names) {
    const auto written = files.contents(TARGET_DIR + name);
    FUZZ_CHECK(written.has_value());
    const std::string suffix = name.substr(2);
    if (suffix == "ORX" || suffix == "ORP") {
      check_reads_back(files, name);
    } else if (suffix != "DBF") {
      const std::size_t lines = line_ends(*written);
      if (suffix == "ASC" || suffix == "SDF" || suffix == "ROS") {
        FUZZ_CHECK(lines == static_cast<std::size_t>(course.students_online));
      }
    }
    files.remove(TARGET_DIR + name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  // A roster import brings its own count of names, here one the file's size chooses (most
  // of them fit a template of either edition).
  const int roster_names = static_cast<int>(size % 46);
  platform::MemoryFileSystem files;
  // The same bytes under either suffix: the conversion from the Plus edition takes only a
  // source named .ORP.
  files.add_file("F.ORX", source);
  files.add_file("F.ORP", source);
  files.add_directory("T");
  for (const JobRow& row : job_table()) {
    const std::string source_name = row.job == Job::PlusToBase ? "F.ORP" : "F.ORX";
    CourseData course;
    const CourseReadResult result =
        read_course_file(files, "", source_name, row.reading, course, roster_names);
    if (!result.ok()) {
      FUZZ_CHECK(result.problem.kind == ProblemKind::SkipFile);
      FUZZ_CHECK(!result.problem.lines.empty());
      FUZZ_CHECK(result.problem.lines.size() <= static_cast<std::size_t>(MAX_PROBLEM_LINES));
      FUZZ_CHECK(course.students.empty());
      continue;
    }
    check_course(course, row.reading);
    if (row.reading.depth == ReadDepth::Whole && row.reading.written_back &&
        !row.reading.roster_target) {
      FUZZ_CHECK(!course_write_problem(course, course.edition));
      const std::string image = course_file_image(course, course.edition);
      FUZZ_CHECK(source.compare(0, image.size(), image) == 0);
    }
    if (row.pass == JobPass::EachFile && row.writer)
      check_writer(row, course, files, source_name, source, roster_names);
  }
  return 0;
}
