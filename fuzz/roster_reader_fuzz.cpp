// The roster file (.ROS) as the roster import reads it, over any bytes a roster may hold;
// then the course made of it, and the roster export of that course read back.
//
// An input is the bytes of one roster file. Promised: the line reader keeps at most as many
// lines as it is asked to, each of 1 to 255 characters with no blank at either end, counts
// at least as many as it keeps, and gives the same lines however the bytes reach it (read
// at once or in pieces of any size), read as code page 437 or as UTF-8; read as UTF-8, no
// kept line holds a byte below 0x20 that the bytes did not hold, and a lacking character
// is one of a kept line. For either edition the import either refuses the
// roster with one or two problem lines and no names, or gives 1 up to the edition's limit
// of names, none empty, none twice, each value within its width. The new course made of
// them writes a course file that reads back with exactly those students online. The roster
// export of that course (either form) holds one line per student, each line of the fixed
// width form 46 characters, and reads back as the same students, as far as the export's
// reading leaves them (a CR or LF of a name is a blank there, and a fixed-width line is
// read from its first non-blank character).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/convert/roster_import.h"
#include "utility/driver/job_table.h"
#include "utility/gradebook/course_file.h"
#include "utility/gradebook/roster_file.h"

namespace {

using namespace orvu;

constexpr char END_BYTE = 0x1A;

// Everything the line reader gives, to compare two readings.
struct Reading {
  std::vector<std::string> lines;
  std::size_t count = 0;
  bool ended = false;
  bool utf8 = false;
  std::optional<LackingCharacter> lacking;
  bool operator==(const Reading&) const = default;
};

Reading read_in_pieces(std::string_view bytes, std::size_t keep, std::size_t piece,
                       RosterText text) {
  RosterLineReader reader(keep, text);
  for (std::size_t at = 0; at < bytes.size() && !reader.ended(); at += piece)
    reader.feed(bytes.substr(at, piece));
  reader.finish();
  return {reader.lines(), reader.count(), reader.ended(), reader.utf8_text(), reader.lacking()};
}

void check_lines(const Reading& r, std::size_t keep) {
  FUZZ_CHECK(r.lines.size() <= keep);
  FUZZ_CHECK(r.count >= r.lines.size());
  // Lines are kept while there is room: fewer kept than counted means the room is used up.
  FUZZ_CHECK(r.count == r.lines.size() || r.lines.size() == keep);
  for (const std::string& line : r.lines) {
    FUZZ_CHECK(!line.empty() && line.size() <= ROSTER_PIECE_LIMIT);
    FUZZ_CHECK(line.front() != ' ' && line.back() != ' ');
  }
}

void check_entries(const RosterImport& import, Edition edition) {
  if (!import.ok()) {
    FUZZ_CHECK(import.problem.kind == ProblemKind::SkipFile);
    FUZZ_CHECK(!import.problem.lines.empty() && import.problem.lines.size() <= 2);
    FUZZ_CHECK(import.entries.empty());
    return;
  }
  FUZZ_CHECK(!import.entries.empty());
  FUZZ_CHECK(import.entries.size() <= static_cast<std::size_t>(max_roster_names(edition)));
  for (std::size_t i = 0; i < import.entries.size(); ++i) {
    const RosterEntry& e = import.entries[i];
    FUZZ_CHECK(!e.student_name.empty());
    FUZZ_CHECK(e.student_name.size() <= static_cast<std::size_t>(STUDENT_NAME_WIDTH));
    FUZZ_CHECK(e.homeroom.size() <= static_cast<std::size_t>(HOMEROOM_WIDTH));
    FUZZ_CHECK(e.student_number.size() <= static_cast<std::size_t>(STUDENT_NUMBER_WIDTH));
    for (const std::string* value : {&e.student_name, &e.homeroom, &e.student_number})
      FUZZ_CHECK(trim_blanks(*value) == *value);
    for (std::size_t j = 0; j < i; ++j)
      FUZZ_CHECK(import.entries[j].student_name != e.student_name);
  }
}

// A value as the roster export's reading gives it: CR and LF are blanks, a double quote an
// apostrophe, and the blanks at the end gone.
std::string as_exported(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c == '"') c = '\'';
  }
  return trim_blanks(text);
}

// The new course of the roster, written and read back; then its roster export in the form,
// read back by the import's own reading.
void check_course_and_export(const std::vector<RosterEntry>& entries, Edition edition) {
  platform::MemoryFileSystem files;
  const CourseData course = new_roster_course(entries, edition);
  FUZZ_CHECK(!course_write_problem(course, edition));
  const std::string name = edition == Edition::Base ? "R.ORX" : "R.ORP";
  files.add_file(name, course_file_image(course, edition));

  CourseData again;
  FUZZ_CHECK(read_course_file(files, "", name, {.written_back = true}, again).ok());
  FUZZ_CHECK(again.edition == edition);
  FUZZ_CHECK(again.students_online == static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const StudentSlot& s = again.student(static_cast<int>(i + 1));
    FUZZ_CHECK(s.student_name == entries[i].student_name);
    FUZZ_CHECK(s.homeroom == entries[i].homeroom);
    FUZZ_CHECK(s.student_number == entries[i].student_number);
  }

  const JobRow& row = job_row(Job::RosterExport);
  CourseData for_export;
  FUZZ_CHECK(read_course_file(files, "", name, row.reading, for_export).ok());
  platform::ScriptedKeySource keys;
  platform::VirtualClock clock;
  RecordingConsole console(keys, clock);
  const std::vector<std::string> file_list = {name};
  for (const char* style : {"E", "C"}) {
    const JobRun run{console, files, "", file_list, "", style, nullptr};
    const JobInput input{run, for_export, name, 0, "19950612", "R"};
    {
      JobTargets targets(files, "");
      FUZZ_CHECK(targets.create_new("R.ROS"));
      FUZZ_CHECK(row.writer(input, targets).none());
      FUZZ_CHECK(targets.close_all());
      targets.keep();
    }
    FUZZ_CHECK(files.commit().empty());
    const std::string written = *files.contents("R.ROS");
    files.remove("R.ROS");
    if (roster_form_of_style(style) == RosterForm::FixedWidth) {
      FUZZ_CHECK(written.size() == entries.size() * (ROSTER_LINE_WIDTH + 2));
    }
    // The fixed-width form is read from each line's first non-blank character, and a line
    // that begins with the end byte ends the file: a name that begins with a CR, an LF or
    // that byte does not come back in its columns.
    if (roster_form_of_style(style) == RosterForm::FixedWidth) {
      bool shifted = false;
      for (const RosterEntry& e : entries) {
        const char first = e.student_name.front();
        shifted |= first == '\r' || first == '\n' || first == END_BYTE;
      }
      if (shifted) continue;
    }

    RosterLineReader reader(entries.size() + 1);
    reader.feed(written);
    reader.finish();
    FUZZ_CHECK(reader.count() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string& line = reader.lines()[i];
      const RosterEntry back = roster_form_of_style(style) == RosterForm::FixedWidth
                                   ? fixed_width_values(line)
                                   : quoted_values(line).entry;
      FUZZ_CHECK(back.student_name == as_exported(entries[i].student_name));
      FUZZ_CHECK(back.homeroom == as_exported(entries[i].homeroom));
      FUZZ_CHECK(back.student_number == as_exported(entries[i].student_number));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  for (std::size_t keep : {std::size_t{40}, std::size_t{90}}) {
    for (RosterText text : {RosterText::CodePage437, RosterText::Utf8}) {
      const Reading whole = read_in_pieces(bytes, keep, bytes.size() + 1, text);
      check_lines(whole, keep);
      // Pieces of every small size, and pieces that cut the file around its 255-character
      // marks.
      for (std::size_t piece : {1, 2, 3, 7, 254, 255, 256}) {
        FUZZ_CHECK(read_in_pieces(bytes, keep, piece, text) == whole);
      }
      if (text == RosterText::CodePage437) {
        FUZZ_CHECK(!whole.lacking);
        continue;
      }
      if (whole.lacking) FUZZ_CHECK(whole.lacking->kept_line < whole.lines.size());
      for (const std::string& line : whole.lines) {
        for (char c : line) {
          if (static_cast<unsigned char>(c) < 0x20)
            FUZZ_CHECK(bytes.find(c) != std::string_view::npos);
        }
      }
    }
  }

  platform::MemoryFileSystem files;
  files.add_file("R.ROS", bytes);
  for (Edition edition : {Edition::Base, Edition::Plus}) {
    const RosterImport import = import_roster(files, "", "R.ROS", edition);
    check_entries(import, edition);
    FUZZ_CHECK(files.contents("R.ROS") == std::string(bytes));
    if (import.ok()) check_course_and_export(import.entries, edition);
  }
  return 0;
}
