/*
 * Converts a course between the two editions in memory and writes the result as a new course file.
 * confirm_conversion asks once and may end the run; conversion_problem decides by suffix and slot
 * counts whether a course can go over, and convert_course builds the converted copy without
 * altering the source. The check steps and write_conversion share conversion_problem, so a writer
 * refuses the same courses as the check before it. Offline students follow a different number of
 * online slots in each edition, so they are moved by their position in the offline area and not by
 * slot number.
 */
#include "utility/convert/edition_conversion.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"
#include "utility/base/format.h"
#include "utility/base/job_targets.h"
#include "utility/base/problem_display.h"
#include "utility/gradebook/course_file.h"

namespace orvu {

namespace {

std::string count_text(int count) {
  return format_number(static_cast<std::int16_t>(count));
}

}  // namespace

void confirm_conversion(Console& console, ProblemLines& lines) {
  lines.clear();
  for (std::string_view line : CONVERSION_CAUTION) lines.add(std::string(line));
  console.set_colour(COLOUR_LIGHT_RED);
  ProblemKind kind = ProblemKind::Notice;
  report_problem(console, lines, kind, /*last_file=*/false, /*any_file_selected=*/true);
  console.show_cursor(true);
  console.print(CONVERSION_QUESTION);
  // When the countdown runs out, read_key gives KEY_Y, so an unattended run goes on; N or Enter
  // ends it.
  const int answer = read_key(console, KEY_Y).code;
  console.show_cursor(false);
  if (answer != KEY_Y) finish_run(console);
}

std::optional<Problem> conversion_problem(const CourseData& course, Job job,
                                          std::string_view source_dir,
                                          std::string_view source_name) {
  const std::string from = job == Job::PlusToBase ? "ORP" : "ORX";
  // The length is tested first, since size() - 3 would wrap for a shorter name and substr would
  // throw. The dot is not compared, and upper and lower case count as different.
  if (source_name.size() < 3 || source_name.substr(source_name.size() - 3) != from) {
    return Problem{ProblemKind::Notice,
                   {"Source file " + std::string(source_dir) + std::string(source_name) +
                        " is not in ." + from + " format.",
                    "Conversion cancelled."}};
  }
  // The Plus edition has more slots of each kind than the base edition, so only the way down needs
  // the counts checked.
  if (job != Job::PlusToBase) return std::nullopt;

  // Each check that fails replaces what an earlier one said: the last one is shown.
  const EditionSizes base = edition_sizes(Edition::Base);
  // Cut at the first dot, so GEOG.2.ORP is called GEOG.ORP in the messages.
  const std::string file = std::string(source_name.substr(0, source_name.find('.'))) + ".ORP";
  const int online = course.students_online;
  const int offline = course.students_offline;
  std::vector<std::string> lines;
  // With 41 online and 2 offline, 41 - 39 = 2 is within the 15 - 2 = 13 free offline slots and the
  // advice is given; with 52 and 5, 13 exceeds the 10 free and only the refusal is shown.
  if (online > base.test_slots) {
    lines = {"Can't do it -- more than 40 students online in " + file};
    // One more than the excess over 40, as the gradebook's own advice has it.
    if (online - (base.test_slots - 1) <= base.offline_slots - offline)
      lines.push_back("First move " + count_text(online - (base.test_slots - 1)) +
                      " students offline.");
  }
  if (offline > base.offline_slots) {
    lines = {"Can't do it -- more than 15 students offline in " + file};
    if (offline - (base.offline_slots - 1) <= base.test_slots - online)
      lines.push_back("First move " + count_text(offline - (base.offline_slots - 1)) +
                      " students online.");
  }
  if (course.test_count > base.test_slots) {
    lines = {"Can't do it -- more than 40 tests in " + file,
             "Suggestion: First consolidate all test marks by",
             "using the `Duplicate an existing roster' method.", "Then try again."};
  }
  if (lines.empty()) return std::nullopt;
  return Problem{ProblemKind::Notice, std::move(lines)};
}

CourseData convert_course(const CourseData& source, Edition target) {
  const EditionSizes to = edition_sizes(target);
  const int from_n = source.test_slots();
  CourseData out;
  out.dimension_tables(target);
  // Lines 2 to 9 as read; set_header_line keeps their values in step.
  for (int number = 1; number <= HEADER_LINE_COUNT; ++number)
    out.set_header_line(number, source.header_line(number));
  out.set_header_line(SIGNATURE_LINE, std::string(to.signature));
  out.students_online = source.students_online;
  out.test_count = source.test_count;
  out.students_offline = source.students_offline;
  out.header_value_8 = source.header_value_8;
  out.header_value_9 = source.header_value_9;

  // Never beyond the target's slots, whatever the counts say.
  const int online = std::min<int>(source.students_online, to.test_slots);
  const int offline = std::min<int>(source.students_offline, to.offline_slots);
  const int tests = std::min<int>(source.test_count, to.test_slots);
  clear_student_slots(out, 1, to.student_slots);
  for (int i = 1; i <= online; ++i) *out.edit_student(i) = source.student(i);
  // The source's offline area starts after from_n slots and the target's after its own number:
  // going to Plus, offline student 2 moves from slot 42 to slot 92.
  for (int k = 1; k <= offline; ++k)
    *out.edit_student(out.offline_slot(k)) = source.student(from_n + k);

  for (int j = 1; j <= to.test_slots; ++j) {
    TestSlot& test = *out.edit_test(j);
    if (j <= from_n) test = source.test(j);
    // The name, description, weight and extra text of an unused slot stay as copied; only its
    // maximum score and test value are reset.
    if (j > tests) {
      test.max_score = NO_TEST;
      test.test_value = NO_TEST_VALUE;
    }
  }

  // A new matrix: 0 in the slot-0 row and column, no score elsewhere, and the marks of the
  // students and tests in use.
  const auto rows = static_cast<std::size_t>(to.student_slots + 1);
  std::vector<float> marks(rows * static_cast<std::size_t>(to.test_slots + 1), NO_SCORE);
  // The marks of one test lie together, slot 0 included: for Plus, with 121 rows, student 91 on
  // test 2 is at 2 * 121 + 91 = 333.
  const auto mark = [&marks, rows](int i, int j) -> float& {
    return marks[static_cast<std::size_t>(j) * rows + static_cast<std::size_t>(i)];
  };
  for (int i = 0; i <= to.student_slots; ++i) mark(i, 0) = 0.0f;
  for (int j = 1; j <= to.test_slots; ++j) mark(0, j) = 0.0f;
  for (int j = 1; j <= tests; ++j) {
    for (int i = 1; i <= online; ++i) mark(i, j) = source.mark(i, j);
    for (int k = 1; k <= offline; ++k) mark(out.offline_slot(k), j) = source.mark(from_n + k, j);
  }
  out.marks = Marks(to.student_slots, to.test_slots, std::move(marks));
  return out;
}

Problem write_conversion(const CourseData& course, Job job, std::string_view source_dir,
                         std::string_view source_name, platform::File& target) {
  // Checked before anything is built or written, so a refused course leaves the target empty.
  if (auto refused = conversion_problem(course, job, source_dir, source_name)) return *refused;
  const Edition edition = conversion_target(job);
  return write_course_file(target, convert_course(course, edition), edition);
}

std::optional<Problem> check_base_to_plus(const JobInput& input) {
  return conversion_problem(input.course, Job::BaseToPlus, input.run.source_dir, input.source_name);
}

std::optional<Problem> check_plus_to_base(const JobInput& input) {
  return conversion_problem(input.course, Job::PlusToBase, input.run.source_dir, input.source_name);
}

Problem write_base_to_plus_job(const JobInput& input, JobTargets& targets) {
  return write_conversion(input.course, Job::BaseToPlus, input.run.source_dir, input.source_name,
                          targets.file(0));
}

Problem write_plus_to_base_job(const JobInput& input, JobTargets& targets) {
  return write_conversion(input.course, Job::PlusToBase, input.run.source_dir, input.source_name,
                          targets.file(0));
}

}  // namespace orvu
