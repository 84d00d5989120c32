/*
 * Turns a roster, a text file with one student per line, into a course: a new one without tests,
 * or an existing template filled with the names. make_roster_course leads the way: import_roster
 * reads the file, roster_entries checks and splits its lines, and the entries go to
 * new_roster_course or, when the target exists, to fill_template. A roster is taken whole or not
 * at all, since the first fault ends the import with a message and no entries. Writing is a
 * separate step, write_roster_course_job, which works on the course made before.
 */
#include "utility/convert/roster_import.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/format.h"
#include "utility/base/job.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/course_file.h"

namespace orvu {

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

Problem refused(std::vector<std::string> lines) {
  return Problem::skip(std::move(lines));
}

RosterImport refusal(std::vector<std::string> lines) {
  RosterImport result;
  result.problem = refused(std::move(lines));
  return result;
}

}  // namespace

namespace {

// Changed is kept apart from Unreadable because only a changed file is worth another reading.
enum class RosterRead { Read, Unreadable, Changed };

// One reading of the roster into `reader`, to the end of the file.
RosterRead read_roster(platform::FileSystem& files, const std::string& path,
                       RosterLineReader& reader) {
  std::unique_ptr<platform::File> file = files.open_read(path);
  if (!file) return RosterRead::Unreadable;
  std::string buffer(READ_CHUNK, '\0');
  bool failed = false;
  while (!reader.ended()) {
    const long got = file->read(buffer.data(), buffer.size());
    // A negative count is a failure and 0 the end of the file; both leave the loop, and only the
    // first is remembered.
    failed = got < 0;
    if (got <= 0) break;
    reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  // Asked before the file is closed. A change outranks a failed read, so a read that broke off
  // while the file was being changed leads to another try and not straight to a refusal.
  const bool changed = file->changed_since_open();
  file->close();
  if (changed) return RosterRead::Changed;
  if (failed) return RosterRead::Unreadable;
  reader.finish();
  return RosterRead::Read;
}

// U+20AC, as a character's code is written.
std::string code_point(char32_t code) {
  char text[16];
  // At least four digits, with longer codes in full: 0xE9 gives U+00E9 and 0x1F600 gives U+1F600.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// Whether a character shows as something of its own where it is printed alone: not a
// control, a blank of some width, a mark that sits on the character before it, or one that
// changes the direction or the joining of the text around it.
bool shows_alone(char32_t c) {
  const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  // Starting at 0xA1 leaves out ASCII, the controls after it and the no-break space. U+20AC
  // passes, as it lies between the ranges that end at 0x206F and begin at 0x20D0; the combining
  // accent U+0301 does not.
  return c >= 0xA1 && !in(0x0300, 0x036F) && !in(0x1AB0, 0x1AFF) && !in(0x1DC0, 0x1DFF) &&
         !in(0x2000, 0x200F) && !in(0x2028, 0x202F) && !in(0x205F, 0x206F) && !in(0x20D0, 0x20FF) &&
         !in(0xFE00, 0xFE0F) && !in(0xFE20, 0xFE2F) && c != 0xFEFF && !in(0xFFF0, 0xFFFC) &&
         !in(0xE0000, 0xE0FFF);
}

std::string lacking_message(const LackingCharacter& lacking, const std::string& path) {
  // The code is given in either case; the character itself goes in front only where it can be seen
  // alone. The two markers enclose just its UTF-8 bytes, not the message around them.
  std::string character = code_point(lacking.code);
  if (shows_alone(lacking.code)) {
    character = "\"" + std::string(platform::SYSTEM_TEXT_BEGIN) +
                platform::unicode_to_utf8(lacking.code) + std::string(platform::SYSTEM_TEXT_END) +
                "\" (" + character + ")";
  }
  return "Line " + std::to_string(lacking.line_number) + " of " + path + " holds " + character +
         ", a character the gradebook cannot store.";
}

}  // namespace

RosterImport import_roster(platform::FileSystem& files, std::string_view source_dir,
                           std::string_view name, Edition edition) {
  const std::string path = std::string(source_dir) + std::string(name);
  const auto keep = static_cast<std::size_t>(max_roster_names(edition));
  // A roster that another program changes while it is read is read again once.
  for (int reading = 1; reading <= 2; ++reading) {
    // Every line is counted to the end of the file; only as many as may be imported are kept.
    RosterLineReader reader(keep);
    RosterRead outcome = read_roster(files, path, reader);
    if (outcome == RosterRead::Unreadable) return refusal({"Cannot read " + path});
    // Uses up one of the two rounds; after the second, the refusal at the end is given.
    if (outcome == RosterRead::Changed) continue;
    if (!reader.utf8_text())
      return roster_entries(reader.lines(), reader.count(), reader.lacking(), source_dir, name,
                            edition);
    // Saved as UTF-8 (by an editor of these systems): read again, each character as the
    // byte the gradebook keeps for it.
    RosterLineReader as_utf8(keep, RosterText::Utf8);
    outcome = read_roster(files, path, as_utf8);
    if (outcome == RosterRead::Unreadable) return refusal({"Cannot read " + path});
    // Text that was UTF-8 in the first reading and is not now was changed between the two
    // openings, so the whole round starts again with the plain reading.
    if (outcome == RosterRead::Changed || !as_utf8.utf8_text()) continue;
    return roster_entries(as_utf8.lines(), as_utf8.count(), as_utf8.lacking(), source_dir, name,
                          edition);
  }
  return refusal({"Cannot read " + path + " -- another program changed it while ORVU read it."});
}

RosterImport roster_entries(const std::vector<std::string>& lines, std::size_t count,
                            const std::optional<LackingCharacter>& lacking,
                            std::string_view source_dir, std::string_view name, Edition edition) {
  const std::string path = std::string(source_dir) + std::string(name);
  const auto limit = static_cast<std::size_t>(max_roster_names(edition));
  if (count == 0 || lines.empty()) return refusal({path + " is an empty file."});
  // `count` covers the whole file while `lines` holds no more than may be imported, so a roster
  // that is too long is refused instead of being cut short.
  if (count > limit)
    return refusal({"There are more than " +
                    format_number(static_cast<std::int16_t>(max_roster_names(edition))) +
                    " names in " + path});

  const RosterForm form = roster_form_of_first_line(lines.front());
  RosterImport result;
  for (std::size_t i = 0; i < lines.size() && i < limit; ++i) {
    const std::string& line = lines[i];
    // Checked when the loop reaches that line, so a fault on an earlier line is reported first.
    // kept_line is an index into `lines`; the message uses the separate line_number.
    if (lacking && lacking->kept_line == i) return refusal({lacking_message(*lacking, path)});
    RosterEntry entry;
    bool name_found = true;
    bool complete = true;
    if (form == RosterForm::FixedWidth) {
      if (line.find('"') != std::string::npos)
        return refusal({"Must use either quotes or no quotes, not a combination."});
      entry = fixed_width_values(line);
    } else {
      const QuotedValues values = quoted_values(line);
      entry = values.entry;
      // Two quote marks enclose the name, so from then on it can be checked even if the rest of
      // the line is broken.
      name_found = values.marks >= 2;
      complete = values.complete();
    }
    // A name is checked as soon as it is found, before the values after it.
    if (name_found) {
      if (entry.student_name.empty()) return refusal({"There is a blank line in the file."});
      // The comparison with the names before it is exact, so names that differ only in case count
      // as different students.
      const bool twice = std::any_of(
          result.entries.begin(), result.entries.end(),
          [&](const RosterEntry& earlier) { return earlier.student_name == entry.student_name; });
      if (twice) return refusal({path + " contains more than one: " + entry.student_name});
    }
    if (!complete)
      return refusal({"Each string must be enclosed in double quotes, e.g.:",
                      "\"Smith, John\",\"A-309\",\"12345678\""});
    result.entries.push_back(std::move(entry));
  }
  return result;
}

CourseData new_roster_course(const std::vector<RosterEntry>& entries, Edition edition) {
  CourseData course = blank_course(edition);
  const int count = static_cast<int>(
      std::min(entries.size(), static_cast<std::size_t>(max_roster_names(edition))));
  // No tests in either edition: nothing of a course read before may stay in the test slots.
  clear_for_template(course, {.test_settings = true, .for_roster = true, .roster_names = count},
                     edition);
  fill_template(course, entries);
  return course;
}

// Only the name, homeroom and number are replaced; the other figures of a slot, and the slots
// after the last entry, stay as the caller left them. Entries beyond the online slots are not
// taken.
void fill_template(CourseData& template_course, const std::vector<RosterEntry>& entries) {
  const int count = static_cast<int>(
      std::min(entries.size(), static_cast<std::size_t>(template_course.online_slots())));
  for (int i = 1; i <= count; ++i) {
    StudentSlot* student = template_course.edit_student(i);
    if (!student) break;
    const RosterEntry& entry = entries[static_cast<std::size_t>(i - 1)];
    student->student_name = entry.student_name;
    student->homeroom = entry.homeroom;
    student->student_number = entry.student_number;
  }
  // The header must give as many students as there are names filled in: 25 entries give "25".
  template_course.set_header_line(STUDENTS_ONLINE_LINE,
                                  format_number(static_cast<std::int16_t>(count)));
}

namespace {

MadeCourse make_roster_course(const JobRun& run, const CourseReading& target_reading,
                              std::string_view source_name, std::string_view target_name,
                              CourseData& course, Edition edition) {
  Console& console = run.console;
  const std::string dir(run.source_dir);
  console.end_line();
  console.set_colour(COLOUR_LIGHT_BLUE);
  console.print_line("Reading " + dir + std::string(source_name) + "...");
  // The roster is judged first, so a faulty one ends the job before the target is looked at and
  // with `course` untouched.
  const RosterImport roster = import_roster(run.files, run.source_dir, source_name, edition);
  if (!roster.ok()) return {roster.problem};

  const std::string target = dir + std::string(target_name);
  if (!run.files.exists(target)) {
    course = new_roster_course(roster.entries, edition);
    return {};
  }
  // The course file is there already: a template to fill, or a class to leave alone.
  console.print_line(target + " already exists...");
  console.end_line();
  console.print_line("Reading " + target + "...");
  const auto count = static_cast<int>(roster.entries.size());
  CourseReadResult read =
      read_course_file(run.files, run.source_dir, target_name, target_reading, course, count);
  if (!read.ok()) return {std::move(read.problem)};
  console.print_line(TEMPLATE_NOTICE);
  console.set_colour(COLOUR_LIGHT_CYAN);
  console.print_line("Processing...");
  fill_template(course, roster.entries);
  // The true tells the caller that an existing course file was filled; the return for a new course
  // leaves it out.
  return {{}, true};
}

}  // namespace

MadeCourse make_base_roster_course(const JobRun& run, const CourseReading& target_reading,
                                   std::string_view source_name, std::string_view target_name,
                                   CourseData& course) {
  return make_roster_course(run, target_reading, source_name, target_name, course, Edition::Base);
}

MadeCourse make_plus_roster_course(const JobRun& run, const CourseReading& target_reading,
                                   std::string_view source_name, std::string_view target_name,
                                   CourseData& course) {
  return make_roster_course(run, target_reading, source_name, target_name, course, Edition::Plus);
}

Problem write_roster_course_job(const JobInput& input, JobTargets& targets) {
  // The course carries its edition, so one writer serves the rosters of both editions.
  return write_course_file(targets.file(0), input.course, input.course.edition);
}

}  // namespace orvu
