// The gradebook's set-up file (SET_UP.ORV) over any bytes it may hold.
//
// An input is the bytes of one set-up file. Promised: line 1 is read as at most 4
// characters and every later line as at most 62; no more lines than line 1 asks for (23 and
// three for each letter grade), all of them when the file is complete; the start of a file,
// wherever it is cut, never reads as complete with other lines than the whole file gives,
// so reading it in pieces gives what reading it at once gives; the fields come from those
// lines (as many letter grades as line 1 announces, the teacher's name empty or starting
// with a printable character); and the preparation step of the exports and of the final
// report takes any such file in its stride.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"
#include "utility/driver/set_up_step.h"
#include "utility/gradebook/set_up_file.h"

namespace {

using namespace orvu;

bool same_fields(const SetUpData& a, const SetUpData& b) {
  if (a.letter_grade_count != b.letter_grade_count || a.printer_name != b.printer_name ||
      a.printer_codes != b.printer_codes || a.teacher_name != b.teacher_name ||
      a.pass_mark != b.pass_mark || a.field_labels != b.field_labels ||
      a.letter_grades.size() != b.letter_grades.size())
    return false;
  for (std::size_t k = 0; k < a.letter_grades.size(); ++k) {
    const LetterGrade &x = a.letter_grades[k], &y = b.letter_grades[k];
    if (x.symbol != y.symbol || x.low != y.low || x.high != y.high) return false;
  }
  return true;
}

// The preparation step as a run with no keys left to give would meet it.
void prepare(platform::MemoryFileSystem& files, SetUpNeed need) {
  platform::ScriptedKeySource keys;
  platform::VirtualClock clock;
  RecordingConsole console(keys, clock);
  try {
    const SetUpData data = read_set_up_file(files, console, "", need);
    FUZZ_CHECK(data.teacher_name.empty() || static_cast<unsigned char>(data.teacher_name[0]) >= 32);
  } catch (const RunEnded& ended) {
    // The final report stops before any course file when its files cannot be read.
    FUZZ_CHECK(need == SetUpNeed::Report);
    FUZZ_CHECK(ended.exit_status == EXIT_NORMAL);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SetUpLines whole = split_set_up_lines(bytes);
  std::size_t needed = SET_UP_FIXED_LINES;
  if (!whole.lines.empty()) {
    FUZZ_CHECK(whole.lines[0].size() <= SET_UP_FIRST_LINE_LIMIT);
    const SetUpData fields = set_up_fields(whole.lines);
    needed += 3u * static_cast<std::size_t>(std::max<int>(0, fields.letter_grade_count));
    FUZZ_CHECK(fields.letter_grades.size() ==
               static_cast<std::size_t>(std::max<int>(0, fields.letter_grade_count)));
    FUZZ_CHECK(fields.teacher_name.empty() ||
               static_cast<unsigned char>(fields.teacher_name[0]) >= 32);
  }
  for (std::size_t k = 1; k < whole.lines.size(); ++k) {
    FUZZ_CHECK(whole.lines[k].size() <= SET_UP_LINE_LIMIT);
  }
  FUZZ_CHECK(whole.lines.size() <= needed);
  FUZZ_CHECK(!whole.complete || whole.lines.size() == needed);

  // Starts of the file: a few spread over it, and every cut next to a line end.
  std::vector<std::size_t> cuts;
  for (std::size_t k = 1; k <= 16; ++k) cuts.push_back(size * k / 17);
  for (std::size_t at = 0; at < size && cuts.size() < 64; ++at) {
    if (bytes[at] == '\r' || bytes[at] == '\n') cuts.insert(cuts.end(), {at, at + 1});
  }
  for (std::size_t cut : cuts) {
    const SetUpLines start = split_set_up_lines(bytes.substr(0, std::min(cut, size)));
    FUZZ_CHECK(start.lines.size() <= needed);
    if (start.complete) {
      FUZZ_CHECK(whole.complete);
      FUZZ_CHECK(start.lines == whole.lines);
    }
  }

  platform::MemoryFileSystem files;
  files.add_file("SET_UP.ORV", bytes);
  const SetUpFile loaded = load_set_up_file(files, "");
  FUZZ_CHECK(loaded.status == (whole.complete ? SetUpStatus::Read : SetUpStatus::Unreadable));
  FUZZ_CHECK(loaded.file_name == SET_UP_FILE_NAME);
  FUZZ_CHECK(same_fields(loaded.data, set_up_fields(whole.lines)));

  prepare(files, SetUpNeed::TeacherName);
  prepare(files, SetUpNeed::Report);
  files.add_file("REPORT.CFG", "");
  prepare(files, SetUpNeed::Report);
  return 0;
}
