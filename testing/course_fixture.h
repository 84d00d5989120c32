// Small courses and their files, for the tests of the course files and of every job that
// builds on them.
#pragma once

#include <string>

#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_file.h"

namespace orvu::fixtures {

// A course of either edition with 3 students online, 2 offline and 4 tests: scores with
// fractions, no scores and excused no scores, numbers in the slot-0 row and column, and
// leftovers in slots beyond the counts (which every job must carry as they are).
inline CourseData small_course(Edition edition) {
  CourseData course = blank_course(edition);
  const int n = course.test_slots();
  const int s = course.student_slots();
  course.set_header_line(2, "Lakeview Collegiate Institute");
  course.set_header_line(3, "(555) 555-0142");
  course.set_header_line(4, "Mathematics, Grade 9 Academic");
  course.set_header_line(5, "3");
  course.set_header_line(6, "4");
  course.set_header_line(7, "2");
  course.set_header_line(8, "2.5");
  course.set_header_line(9, " 17");

  const char* names[] = {"Abbott, Mary", "Barros, Luis", "Chen, Wei"};
  for (int i = 1; i <= 3; ++i) {
    StudentSlot& student = *course.edit_student(i);
    student.student_name = names[i - 1];
    student.homeroom = "A-30" + std::to_string(i);
    student.student_number = "1000000" + std::to_string(i);
    student.absences = static_cast<std::int16_t>(i + 1);
    student.unauthorised_absences = 1;
    student.lates = static_cast<std::int16_t>(i);
    student.student_average = static_cast<std::int16_t>(60 + 10 * i);
  }
  const char* offline[] = {"Dube, Thandiwe", "Evans, Rhys"};
  for (int k = 1; k <= 2; ++k) {
    StudentSlot& student = *course.edit_student(course.offline_slot(k));
    student.student_name = offline[k - 1];
    student.homeroom = "B-110";
    student.student_number = "2000000" + std::to_string(k);
    student.student_average = NO_AVERAGE;
  }
  // Left over in a slot beyond the online count.
  course.edit_student(n)->student_name = "Left, Over";

  const char* test_names[] = {"Quiz 1", "Unit 1", "Lab", "Exam"};
  const std::int16_t max_scores[] = {10, 40, 25, 100};
  for (int j = 1; j <= 4; ++j) {
    TestSlot& test = *course.edit_test(j);
    test.test_name = test_names[j - 1];
    test.test_description = std::string("Description of ") + test_names[j - 1];
    test.test_extra = j == 2 ? "KU" : "";
    test.weight = j == 4 ? 3.5f : 1.0f;
    test.max_score = max_scores[j - 1];
    test.test_value = j == 3 ? 7 : NO_TEST_VALUE;
  }
  for (int j = 5; j <= n; ++j) {
    course.edit_test(j)->max_score = NO_TEST;
    course.edit_test(j)->test_value = NO_TEST_VALUE;
  }

  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= s; ++i) course.set_mark(i, j, NO_SCORE);
  for (int j = 1; j <= 4; ++j) {
    for (int i = 1; i <= 3; ++i)
      course.set_mark(i, j, static_cast<float>(max_scores[j - 1]) * (0.5f + 0.125f * i));
    course.set_mark(course.offline_slot(1), j, 5.5f);
  }
  course.set_mark(2, 3, EXCUSED_NO_SCORE);
  course.set_mark(3, 4, NO_SCORE);
  course.set_mark(0, 0, 0.0f);
  course.set_mark(0, 2, 31.25f);  // slot-0 row and column carried as they are
  course.set_mark(2, 0, -7.0f);
  course.set_mark(s, n, 0.75f);  // the very last mark
  return course;
}

// A course of `online` students online, `offline` offline and `tests` tests, every slot in use
// distinct (names, figures, settings, marks), with leftovers beyond the counts and numbers in
// the slot-0 row and column. Marks: student i on test j scores i + j / 4, the k-th offline
// student 100 + k + j / 4; every third one is an excused no score.
inline CourseData class_course(Edition edition, int online, int offline, int tests) {
  CourseData course = blank_course(edition);
  const int n = course.test_slots();
  const int s = course.student_slots();
  course.set_header_line(2, "Lakeview Collegiate Institute");
  course.set_header_line(3, "(555) 555-0142");
  course.set_header_line(4, "Geography of Canada");
  course.set_header_line(5, std::to_string(online));
  course.set_header_line(6, std::to_string(tests));
  course.set_header_line(7, " " + std::to_string(offline));
  course.set_header_line(8, "0.75");
  course.set_header_line(9, "1995");
  auto fill_student = [&](int slot, const std::string& name) {
    StudentSlot& student = *course.edit_student(slot);
    student.student_name = name;
    student.homeroom = "HR" + std::to_string(slot);
    student.student_number = "30" + std::to_string(41000 + slot);
    student.absences = static_cast<std::int16_t>(slot % 7);
    student.unauthorised_absences = static_cast<std::int16_t>(slot % 3);
    student.lates = static_cast<std::int16_t>(slot % 5);
    student.student_average = static_cast<std::int16_t>(50 + slot % 50);
  };
  for (int i = 1; i <= s; ++i) fill_student(i, "Leftover " + std::to_string(i));
  for (int i = 1; i <= online; ++i) fill_student(i, "Student " + std::to_string(i));
  for (int k = 1; k <= offline; ++k) fill_student(n + k, "Offline " + std::to_string(k));
  for (int j = 1; j <= n; ++j) {
    TestSlot& test = *course.edit_test(j);
    test.test_name = (j <= tests ? "T" : "X") + std::to_string(j);
    test.test_description = "Test number " + std::to_string(j);
    test.test_extra = "K/U";
    test.weight = 0.5f * static_cast<float>(j);
    test.max_score = static_cast<std::int16_t>(10 + j);
    test.test_value = static_cast<std::int16_t>(j);
  }
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= s; ++i) course.set_mark(i, j, 900.0f + static_cast<float>(i));
  for (int j = 1; j <= tests; ++j) {
    for (int i = 1; i <= online; ++i)
      course.set_mark(i, j, (i + j) % 3 == 0 ? EXCUSED_NO_SCORE : i + 0.25f * j);
    for (int k = 1; k <= offline; ++k) course.set_mark(n + k, j, 100 + k + 0.25f * j);
  }
  return course;
}

inline std::string small_course_file(Edition edition) {
  return course_file_image(small_course(edition), edition);
}

}  // namespace orvu::fixtures
