// A summary of one class, as the STA file gives it: the class average, median, standard
// deviation and range of the students' averages, the marks without a score, and the
// absences and lates added up. Only the students online count.
#pragma once

#include <cstdint>

namespace orvu {

struct CourseData;

struct ClassStatistics {
  std::int16_t class_average = -1;   // whole number; -1 when no student has an average
  float median = -1.0f;              // a whole number or one ending in .5; -1 for none
  float standard_deviation = -1.0f;  // one decimal; -1 when no student has an average
  std::int16_t range = 0;
  std::int16_t top = 0;
  std::int16_t bottom = 0;
  std::int32_t no_scores = 0;  // every mark not above -1, excused ones included
  std::int32_t excused_no_scores = 0;
  std::int32_t absences = 0;  // unauthorised ones included
  std::int32_t unauthorised_absences = 0;
  std::int32_t lates = 0;
};

// The statistics of the online students (slots 1 to `students_online`) on the tests in use
// (1 to `test_count`). The averages taken are those above -1. Reals are worked out in single
// precision, as the gradebook keeps its marks:
//   class average  the mean rounded half up; -1 when there is no average, or all are 0;
//   median         the middle average, or the mean of the two middle ones; -1 (and a
//                  range of 0) when there is no average or no test;
//   deviation      the population standard deviation around the rounded class average
//                  (even when that is -1), rounded half up to one decimal;
//   range          highest less lowest; bottom the lowest (0 when there is none), top
//                  bottom plus range. Without tests the averages are not sorted and the
//                  bottom is the first student's.
ClassStatistics compute_class_statistics(const CourseData& course);

}  // namespace orvu
