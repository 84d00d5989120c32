/*
 * Holds the operations behind a course in memory: sizing its tables, keeping header lines and
 * their values in step, reaching slots within bounds, checking counts and clearing for templates.
 * Numbers from header text are clamped to their field's type, so a damaged line cannot overflow
 * it; whether a count fits the edition is a separate check. The clearing functions go through the
 * bounded accessors, so they tolerate tables smaller than the edition's.
 */
#include "utility/gradebook/course_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "utility/base/format.h"

namespace orvu {

namespace {

// The accessors return references to these for a slot or line that does not exist, so they must
// live as long as the program and stay unchanged.
const StudentSlot BLANK_STUDENT{};
const TestSlot BLANK_TEST{};
const std::string NO_LINE{};

// The range is tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. NaN fails both comparisons and needs its own test. A count of 40000 becomes
// 32767.
std::int16_t clamp_to_16_bits(double value) {
  if (std::isnan(value)) return 0;
  if (value < std::numeric_limits<std::int16_t>::min())
    return std::numeric_limits<std::int16_t>::min();
  if (value > std::numeric_limits<std::int16_t>::max())
    return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(value);
}

std::int32_t clamp_to_32_bits(double value) {
  if (std::isnan(value)) return 0;
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// A line 8 value as the course keeps it: a single real, never beyond the largest one.
float to_single_real(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value,
                                       -static_cast<double>(std::numeric_limits<float>::max()),
                                       static_cast<double>(std::numeric_limits<float>::max())));
}

std::string count_text(double count) {
  // Counts of a thousand million and up get a phrase, which keeps a damaged header from filling
  // the message with digits and the text well inside the buffer.
  if (count >= 1e9) return "more than 999999999";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", count);
  return buffer;
}

}  // namespace

Marks::Marks(int student_slots, int test_slots, float fill) {
  // Negative sizes leave both members at -1, so contains() is false for every slot and the matrix
  // reads as NO_SCORE.
  if (student_slots < 0 || test_slots < 0) return;
  student_slots_ = student_slots;
  test_slots_ = test_slots;
  // Slot 0 exists in both directions, hence the + 1: a base course has 56 times 41, or 2296 marks.
  values_.assign(
      static_cast<std::size_t>(student_slots + 1) * static_cast<std::size_t>(test_slots + 1), fill);
}

// The negative test has to come before the casts to unsigned in the size comparison. On a mismatch
// nothing is taken over, so index() can never point past the values.
Marks::Marks(int student_slots, int test_slots, std::vector<float> test_major) {
  if (student_slots < 0 || test_slots < 0 ||
      test_major.size() !=
          static_cast<std::size_t>(student_slots + 1) * static_cast<std::size_t>(test_slots + 1))
    return;
  student_slots_ = student_slots;
  test_slots_ = test_slots;
  values_ = std::move(test_major);
}

double header_whole_number(std::string_view line) {
  return round_whole(decimal_value(line));
}

const std::string& CourseData::header_line(int number) const {
  if (number < 1 || number > HEADER_LINE_COUNT) return NO_LINE;
  return header_lines[static_cast<std::size_t>(number - 1)];
}

bool CourseData::set_header_line(int number, std::string text) {
  if (number < 1 || number > HEADER_LINE_COUNT) return false;
  switch (number) {
    case SCHOOL_NAME_LINE:
      // Only the value is cut to 50 characters; the header line keeps the whole text.
      school_name = text.substr(0, SCHOOL_NAME_WIDTH);
      break;
    case SCHOOL_TELEPHONE_LINE:
      school_telephone = text;
      break;
    case COURSE_DESCRIPTION_LINE:
      course_description = text;
      break;
    case STUDENTS_ONLINE_LINE:
      // Text and value can differ after clamping: "70000" stays in the line while the count
      // becomes 32767.
      students_online = clamp_to_16_bits(header_whole_number(text));
      break;
    case TEST_COUNT_LINE:
      test_count = clamp_to_16_bits(header_whole_number(text));
      break;
    case STUDENTS_OFFLINE_LINE:
      students_offline = clamp_to_16_bits(header_whole_number(text));
      break;
    case HEADER_VALUE_8_LINE:
      header_value_8 = to_single_real(decimal_value(text));
      break;
    case HEADER_VALUE_9_LINE:
      header_value_9 = clamp_to_32_bits(header_whole_number(text));
      break;
    default:
      break;
  }
  // Moved only after the switch, whose cases still read the text.
  header_lines[static_cast<std::size_t>(number - 1)] = std::move(text);
  return true;
}

const StudentSlot& CourseData::student(int slot) const {
  // The bound is the table's real length, not the edition's, as resize_students can make the two
  // differ.
  if (slot < 0 || static_cast<std::size_t>(slot) >= students.size()) return BLANK_STUDENT;
  return students[static_cast<std::size_t>(slot)];
}

// The pointer goes stale as soon as the table is resized.
StudentSlot* CourseData::edit_student(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= students.size()) return nullptr;
  return &students[static_cast<std::size_t>(slot)];
}

const TestSlot& CourseData::test(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= tests.size()) return BLANK_TEST;
  return tests[static_cast<std::size_t>(slot)];
}

TestSlot* CourseData::edit_test(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= tests.size()) return nullptr;
  return &tests[static_cast<std::size_t>(slot)];
}

// Blank means the slots' initial values, so averages and maximum scores are 0 here and not
// NO_AVERAGE or NO_TEST.
void CourseData::dimension_tables(Edition new_edition, bool with_tests) {
  edition = new_edition;
  const EditionSizes sizes = edition_sizes(new_edition);
  // Made blank in place, not copied from a blank slot: a copy of a text is a call each.
  students.clear();
  students.resize(static_cast<std::size_t>(sizes.student_slots + 1));
  if (with_tests) {
    tests.clear();
    tests.resize(static_cast<std::size_t>(sizes.test_slots + 1));
    marks = Marks(sizes.student_slots, sizes.test_slots);
  } else {
    tests.clear();
    marks = Marks();
  }
}

void CourseData::resize_students(int highest_slot) {
  // Highest slot 55 needs 56 entries because of slot 0; a negative one empties the table. Edition
  // and marks are not adjusted.
  students.resize(static_cast<std::size_t>(highest_slot < 0 ? 0 : highest_slot + 1));
}

void CourseData::resize_tests(int highest_slot) {
  tests.resize(static_cast<std::size_t>(highest_slot < 0 ? 0 : highest_slot + 1));
}

CourseData blank_course(Edition edition) {
  CourseData course;
  course.dimension_tables(edition);
  course.set_header_line(SIGNATURE_LINE, std::string(edition_sizes(edition).signature));
  return course;
}

// The count is a double so that a header value can be judged before it is clamped to 16 bits.
std::optional<std::string> header_count_problem(int line, double count, Edition edition) {
  const EditionSizes sizes = edition_sizes(edition);
  const char* what = line == STUDENTS_ONLINE_LINE ? "students online"
                     : line == TEST_COUNT_LINE    ? "tests"
                                                  : "students offline";
  // Tests and students online share one limit, 40 or 90; offline students have 15 or 30 slots.
  const int room = line == STUDENTS_OFFLINE_LINE ? sizes.offline_slots : sizes.test_slots;
  if (std::isnan(count)) count = 0;
  if (count < 0) return std::string("Its header lists a negative number of ") + what + ".";
  if (count > room) {
    const std::string edition_name(sizes.name);
    // The edition's name is cut at its blank, so "base edition" gives "base-edition file".
    return "Its header lists " + count_text(count) + " " + what + "; a " +
           edition_name.substr(0, edition_name.find(' ')) + "-edition file has room for " +
           std::to_string(room) + ".";
  }
  return std::nullopt;
}

// Only the first misfit is reported, in the order online, tests, offline.
std::optional<std::string> count_problem(const CourseData& course) {
  if (auto p = header_count_problem(STUDENTS_ONLINE_LINE, course.students_online, course.edition))
    return p;
  if (auto p = header_count_problem(TEST_COUNT_LINE, course.test_count, course.edition)) return p;
  return header_count_problem(STUDENTS_OFFLINE_LINE, course.students_offline, course.edition);
}

// The slots run over the `edition` argument, not the course's own; those the course lacks are
// skipped.
void clear_for_template(CourseData& course, const TemplateClearing& clearing, Edition edition) {
  const EditionSizes sizes = edition_sizes(edition);
  const int s = sizes.student_slots;
  const int n = sizes.test_slots;

  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= s; ++i) course.set_mark(i, j, NO_SCORE);

  for (int j = 1; j <= n; ++j) {
    TestSlot* test = course.edit_test(j);
    if (!test) continue;
    test->test_extra.clear();
    test->test_value = NO_TEST_VALUE;
    if (clearing.test_settings) {
      test->max_score = NO_TEST;
      test->weight = 0.0f;
      test->test_name.clear();
      test->test_description.clear();
    }
  }

  if (clearing.students) {
    // Runs to the last student slot, so offline students lose their names too.
    for (int i = 1; i <= s; ++i) {
      if (StudentSlot* student = course.edit_student(i)) {
        student->student_name.clear();
        student->homeroom.clear();
        student->student_number.clear();
      }
    }
    course.set_header_line(STUDENTS_ONLINE_LINE, "0");
  }

  // Has to follow the block above: with both flags set, the online count goes to 0 first and then
  // to the number of roster names.
  if (clearing.for_roster) {
    course.set_header_line(COURSE_DESCRIPTION_LINE, "<<NO COURSE DESCRIPTION YET>>");
    course.set_header_line(SCHOOL_NAME_LINE, "<<NO SCHOOL NAME YET>>");
    course.set_header_line(SCHOOL_TELEPHONE_LINE, "<<NO TEL YET>>");
    course.set_header_line(STUDENTS_ONLINE_LINE,
                           format_number(clamp_to_16_bits(clearing.roster_names)));
  }

  for (int i = 1; i <= s; ++i) {
    if (StudentSlot* student = course.edit_student(i)) {
      student->absences = 0;
      student->unauthorised_absences = 0;
      student->lates = 0;
      student->student_average = NO_AVERAGE;
    }
  }

  if (clearing.for_roster) {
    course.set_header_line(TEST_COUNT_LINE, "0");
    course.set_header_line(HEADER_VALUE_8_LINE, "0");
    course.set_header_line(HEADER_VALUE_9_LINE, "0");
  }
  // Unconditional, so even when the names are kept no student counts as offline.
  course.set_header_line(STUDENTS_OFFLINE_LINE, "0");
}

void clear_student_slots(CourseData& course, int first, int last) {
  first = std::max(first, 0);
  // The size becomes an int before 1 is taken off, so an empty table gives -1 and the loop does
  // not run.
  last = std::min(last, static_cast<int>(course.students.size()) - 1);
  for (int i = first; i <= last; ++i) {
    StudentSlot* student = course.edit_student(i);
    if (!student) continue;
    student->student_name.clear();
    student->homeroom.clear();
    student->student_number.clear();
    student->student_average = NO_AVERAGE;
    student->absences = 0;
    student->unauthorised_absences = 0;
    student->lates = 0;
  }
}

}  // namespace orvu
