// One course file in memory: the nine header lines with their values, the student and test
// slots, and the marks of every student slot on every test slot.
//
// There is one CourseData at a time; the reader re-dimensions it for every file to the sizes
// of that file's edition, so nothing of one course survives into the next.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvu {

// The two editions of the gradebook. The base edition keeps 40 tests by 40 students online
// (suffix ORX), the Plus edition 90 by 90 (suffix ORP).
enum class Edition { Base, Plus };

struct EditionSizes {
  int test_slots;              // N: test slots 1..N, and also the online-student slots 1..N
  int offline_slots;           // S - N: offline students sit in slots N+1..S
  int student_slots;           // S
  std::string_view suffix;     // "ORX" or "ORP"
  std::string_view signature;  // what ORVU writes on line 1: "ab" or "orvp22"
  std::string_view name;       // "base edition" or "Plus edition", for messages
};

constexpr EditionSizes edition_sizes(Edition edition) {
  return edition == Edition::Base ? EditionSizes{40, 15, 55, "ORX", "ab", "base edition"}
                                  : EditionSizes{90, 30, 120, "ORP", "orvp22", "Plus edition"};
}

// Marks. A mark greater than -1 is a score; -2 is an excused no score; any other value not
// greater than -1 is a no score, and ORVU writes exactly -1.
inline constexpr float NO_SCORE = -1.0f;
inline constexpr float EXCUSED_NO_SCORE = -2.0f;
constexpr bool is_score(float mark) {
  return mark > -1.0f;
}
constexpr bool is_excused_no_score(float mark) {
  return mark == EXCUSED_NO_SCORE;
}
// Every mark that is not a score, the excused ones included.
constexpr bool is_no_score(float mark) {
  return !is_score(mark);
}

// -1 in a student's average: no average; in a maximum score: no test in the slot; in a
// test value: none.
inline constexpr std::int16_t NO_AVERAGE = -1;
inline constexpr std::int16_t NO_TEST = -1;
inline constexpr std::int16_t NO_TEST_VALUE = -1;

// Widths of the text fields in the file. In memory the texts carry no trailing blanks.
inline constexpr int STUDENT_NAME_WIDTH = 22;
inline constexpr int HOMEROOM_WIDTH = 12;
inline constexpr int STUDENT_NUMBER_WIDTH = 12;
inline constexpr int TEST_NAME_WIDTH = 6;
inline constexpr int TEST_DESCRIPTION_WIDTH = 44;
inline constexpr int TEST_EXTRA_WIDTH = 8;
// The exports use only this much of the school name on line 2.
inline constexpr int SCHOOL_NAME_WIDTH = 50;

inline constexpr int HEADER_LINE_COUNT = 9;
// Header lines by their number in the file.
inline constexpr int SIGNATURE_LINE = 1;
inline constexpr int SCHOOL_NAME_LINE = 2;
inline constexpr int SCHOOL_TELEPHONE_LINE = 3;
inline constexpr int COURSE_DESCRIPTION_LINE = 4;
inline constexpr int STUDENTS_ONLINE_LINE = 5;
inline constexpr int TEST_COUNT_LINE = 6;
inline constexpr int STUDENTS_OFFLINE_LINE = 7;
inline constexpr int HEADER_VALUE_8_LINE = 8;
inline constexpr int HEADER_VALUE_9_LINE = 9;

struct StudentSlot {
  std::string student_name;    // as the teacher typed it, e.g. "Smith, John"
  std::string homeroom;        // second roster column
  std::string student_number;  // third roster column
  std::int16_t absences = 0;   // unauthorised ones included
  std::int16_t unauthorised_absences = 0;
  std::int16_t lates = 0;
  std::int16_t student_average = 0;  // whole-number percentage; NO_AVERAGE = none
};

struct TestSlot {
  std::string test_name;         // short name of the test or assignment
  std::string test_description;  //
  std::string test_extra;        // carried unchanged; blanked in templates and new files
  float weight = 0.0f;
  std::int16_t max_score = 0;   // full marks; NO_TEST = no test in this slot
  std::int16_t test_value = 0;  // carried unchanged; NO_TEST_VALUE = none
};

// The marks of a course: student slots 0..S by test slots 0..N, slot 0 included in both.
// Reading outside the matrix gives NO_SCORE and writing outside it changes nothing, so no
// job can reach beyond the course's slots.
class Marks {
 public:
  Marks() = default;  // no marks at all (a course read for the final report)
  Marks(int student_slots, int test_slots, float fill = 0.0f);
  // From the marks in file order, test-major; an empty matrix when their number is not
  // (S + 1) * (N + 1).
  Marks(int student_slots, int test_slots, std::vector<float> test_major);

  int student_slots() const { return student_slots_; }  // S, the highest student slot
  int test_slots() const { return test_slots_; }        // N, the highest test slot
  bool empty() const { return values_.empty(); }
  bool contains(int student_slot, int test_slot) const {
    return student_slot >= 0 && student_slot <= student_slots_ && test_slot >= 0 &&
           test_slot <= test_slots_;
  }
  float at(int student_slot, int test_slot) const {
    return contains(student_slot, test_slot) ? values_[index(student_slot, test_slot)] : NO_SCORE;
  }
  bool set(int student_slot, int test_slot, float mark) {  // false outside the matrix
    if (!contains(student_slot, test_slot)) return false;
    values_[index(student_slot, test_slot)] = mark;
    return true;
  }
  // Every mark in file order: test slot 0 with student slots 0..S, then test slot 1, ...
  const std::vector<float>& test_major() const { return values_; }
  // The same, to be filled in place (by the reader).
  std::span<float> test_major_in_place() { return values_; }

 private:
  std::size_t index(int student_slot, int test_slot) const {
    return static_cast<std::size_t>(test_slot) * static_cast<std::size_t>(student_slots_ + 1) +
           static_cast<std::size_t>(student_slot);
  }

  int student_slots_ = -1;
  int test_slots_ = -1;
  std::vector<float> values_;  // test-major, as in the file: [test * (S + 1) + student]
};

struct CourseData {
  Edition edition = Edition::Base;  // from line 1

  // The nine lines exactly as read, without CR LF (header_lines[0] is line 1).
  std::array<std::string, HEADER_LINE_COUNT> header_lines;

  // Their values.
  std::string school_name;         // first 50 characters of line 2
  std::string school_telephone;    // line 3
  std::string course_description;  // line 4
  std::int16_t students_online = 0;
  std::int16_t test_count = 0;
  std::int16_t students_offline = 0;
  float header_value_8 = 0.0f;
  std::int32_t header_value_9 = 0;

  std::vector<StudentSlot> students;  // slots 0..S (slot 0 is never stored in the file)
  std::vector<TestSlot> tests;        // slots 0..N; empty for the final report
  Marks marks;                        // (0..S, 0..N); empty for the final report
  // The students' names, homerooms and numbers are as the exports write them (no double
  // quote, no CR or LF): the reader made them so for the exports, which then need not. Whoever
  // changes one of those texts afterwards clears it.
  bool student_texts_exported = false;

  // The sizes of the course's edition.
  int test_slots() const { return edition_sizes(edition).test_slots; }        // N
  int online_slots() const { return edition_sizes(edition).test_slots; }      // N
  int student_slots() const { return edition_sizes(edition).student_slots; }  // S
  // Slot of the k-th offline student (k from 1): N + k.
  int offline_slot(int k) const { return test_slots() + k; }

  // Line 1 to 9; an empty text for any other number.
  const std::string& header_line(int number) const;
  // Replaces a header line and keeps its value in step with it (lines 2 to 9 as the reader
  // converts them, with no quote replacement). False for a number outside 1..9.
  bool set_header_line(int number, std::string text);

  // Slot access that cannot reach outside the tables: a blank slot (or NO_SCORE) for a slot
  // the course does not have, and nullptr (or false) when asked to change one.
  const StudentSlot& student(int slot) const;
  StudentSlot* edit_student(int slot);
  const TestSlot& test(int slot) const;
  TestSlot* edit_test(int slot);
  float mark(int student_slot, int test_slot) const { return marks.at(student_slot, test_slot); }
  bool set_mark(int student_slot, int test_slot, float mark) {
    return marks.set(student_slot, test_slot, mark);
  }

  // Re-dimensions every table for the edition, all slots blank, numbers 0, marks 0. Without
  // tests the test tables and marks are released. The header is left as it is.
  void dimension_tables(Edition new_edition, bool with_tests = true);
  // Keeps the contents of the slots that remain (conversion between editions).
  void resize_students(int highest_slot);
  void resize_tests(int highest_slot);
};

// The whole number a header line holds (lines 5, 6, 7 and 9): its decimal value as a person
// types it, rounded; a line that does not start with a number holds 0.
double header_whole_number(std::string_view line);

// A new course of the edition: line 1 is the edition's signature, every other line empty,
// every table blank.
CourseData blank_course(Edition edition);

// Why a count of header line 5 (students online), 6 (tests) or 7 (students offline) does not
// fit the edition, as a sentence for the problem display ("Its header lists 45 students
// online; a base-edition file has room for 40."), or nothing when it fits.
std::optional<std::string> header_count_problem(int line, double count, Edition edition);
// The same for the counts the course holds. Every job may rely on a course it gets from the
// reader having counts that fit its edition.
std::optional<std::string> count_problem(const CourseData& course);

// What clear_for_template clears besides what it always clears: the marks, the students'
// absences, lates and averages, and each test's extra text and value.
struct TemplateClearing {
  // A template: the students' names, homerooms and numbers, and no student online.
  bool students = false;
  // Each test's maximum score, weight, name and description too (a new course from a
  // roster, in either edition, so that nothing of a course read before stays in it).
  bool test_settings = false;
  // A new course for a roster: placeholders for the school, telephone and course
  // description, no tests, lines 8 and 9 at 0, and `roster_names` students online.
  bool for_roster = false;
  int roster_names = 0;
};

inline constexpr TemplateClearing TEMPLATE_CLEARING{.students = true};

// Clears a course as `clearing` says, with the edition's slots, and sets no students
// offline. Slot 0 of the marks is left alone.
void clear_for_template(CourseData& course, const TemplateClearing& clearing, Edition edition);

// Empties the student slots first..last (names, homerooms, numbers, figures, no average).
// Nothing happens when first is greater than last; slots the course does not have are skipped.
void clear_student_slots(CourseData& course, int first, int last);

}  // namespace orvu
