// The final report's tables over all course files of a run: every student found online in
// any course, every course, and each student's mark, course and absences in each of the
// student's courses. A student is known by name alone: the same name (all 22 characters,
// capitals and small letters as typed) in two course files is the same student.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvu {

struct CourseData;

// A course slot of a student that holds no course.
inline constexpr std::int16_t EMPTY_SLOT = -3;
inline constexpr int NAME_KEY_WIDTH = 22;
inline constexpr int REPORT_FIELD_WIDTH = 12;  // homeroom and student number
inline constexpr int REPORT_COURSE_NAME_WIDTH = 8;
inline constexpr int REPORT_DESCRIPTION_LENGTH = 43;  // kept of a course description
inline constexpr int REPORT_DESCRIPTION_WIDTH = 44;   // and stored padded to this

struct CourseSlot {
  std::int16_t mark = EMPTY_SLOT;    // the student's average in the course; -1 = none
  std::int16_t course = EMPTY_SLOT;  // course number, from 1
  std::int16_t absences = 0;
};

struct ReportStudent {
  std::string name_key;           // the name padded with blanks to 22 characters
  std::string homeroom;           // 12 characters, from the first course file with the student
  std::string student_number;     // the same
  std::vector<CourseSlot> slots;  // the used slots, slot 1 first
};

struct ReportCourse {
  std::string course_name;  // 8 characters, padded
  std::string description;  // at most 43 characters, without trailing blanks, padded to 44
};

// The sizes the limits block gives the tables.
struct ReportLimits {
  int max_students = 2000;
  int max_courses_per_student = 16;
};

struct ReportTables {
  std::vector<ReportStudent> students;  // students[k] is student k + 1, in order of appearance
  std::vector<ReportCourse> courses;    // courses[c] is course c + 1, in the order gathered
  // Indexes into `students` in ascending byte order of the name keys (capitals before small
  // letters, a blank before any letter).
  std::vector<int> student_order;
  int max_slots_used = 0;             // the most courses any student has
  std::int32_t marks_present = 0;     // course marks of 0 or more
  std::int32_t total_absences = 0;    // over all course slots
  std::vector<std::int16_t> overall;  // per student, the printed overall average; -1 = none

  // The student whose name key is `key`, or nothing.
  std::optional<int> find(std::string_view key) const;
  // Adds a student (the key must be new); returns its index.
  int add(std::string key, std::string_view homeroom, std::string_view student_number);

 private:
  // The students' indexes by the hash of their name keys, with open addressing: -1 marks a
  // free place; the places are a power of two, at most half of them used.
  std::vector<int> places_;
  std::size_t place_of(std::string_view key) const;  // where the search for a key starts
  void place(int s);                                 // student s into a free place
};

// The name key of a student name: padded with blanks (and cut) to 22 characters.
std::string name_key_of(std::string_view student_name);

// What the second walk needs of a course, kept from the first, so that no course file is
// read twice: the course as the tables list it, and each online student's average and
// absences with the student they belong to.
struct CollectedCourse {
  struct Seat {
    int student = 0;  // index into ReportTables::students
    std::int16_t mark = 0;
    std::int16_t absences = 0;
  };
  ReportCourse course;
  std::vector<Seat> seats;  // the online slots, in slot order
};

// First walk: every online student of the course not known yet is added, with the homeroom
// and student number of this course, and `kept` becomes what the second walk needs of the
// course (named `course_name`). The message that ends the run when there are more
// students than the limit allows ("Aborting -- more than 2000 students.").
std::optional<std::string> collect_course(ReportTables& tables, const CourseData& course,
                                          std::string_view course_name, const ReportLimits& limits,
                                          CollectedCourse& kept);

// Second walk: the course the first walk kept becomes the next course of the tables, and
// every online student gets a slot with the course, the student's average and absences in
// it. The message that ends the run when a student would have more courses than the limit.
std::optional<std::string> gather_course(ReportTables& tables, const CollectedCourse& kept,
                                         const ReportLimits& limits);

// Puts the students in order of their name keys (student_order) and gives every student an
// overall average of -1 until the report pages fill it in.
void order_students(ReportTables& tables);

}  // namespace orvu
