#include "utility/exports/class_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "utility/gradebook/course_data.h"

namespace orvu {

namespace {

// The marks of the online students on the tests in use that are no scores, and those of
// them that are excused. The marks of a test are one row of the test-major matrix, read in
// one run when every online student's slot is in it.
void count_no_scores(const CourseData& course, ClassStatistics& stats) {
  const int online = course.students_online;
  const int tests = course.test_count;
  const auto count = [&stats](float mark) {
    stats.no_scores += is_no_score(mark) ? 1 : 0;
    stats.excused_no_scores += is_excused_no_score(mark) ? 1 : 0;
  };
  if (online < 1 || tests < 1) return;
  if (!course.marks.contains(online, tests)) {  // a damaged file's counts: slot by slot
    for (int test = 1; test <= tests; ++test) {
      for (int slot = 1; slot <= online; ++slot) count(course.mark(slot, test));
    }
    return;
  }
  const auto row = static_cast<std::size_t>(course.marks.student_slots()) + 1;
  const float* const matrix = course.marks.test_major().data();
  for (std::size_t test = 1; test <= static_cast<std::size_t>(tests); ++test) {
    const float* const marks = matrix + test * row;
    for (std::size_t slot = 1; slot <= static_cast<std::size_t>(online); ++slot) count(marks[slot]);
  }
}

}  // namespace

ClassStatistics compute_class_statistics(const CourseData& course) {
  ClassStatistics stats;
  const int online = course.students_online;

  std::vector<std::int16_t> averages;  // in slot order until they are sorted
  averages.reserve(static_cast<std::size_t>(std::max(online, 0)));
  for (int slot = 1; slot <= online; ++slot) {
    const StudentSlot& student = course.student(slot);
    if (student.student_average > NO_AVERAGE) averages.push_back(student.student_average);
    stats.absences += student.absences;
    stats.unauthorised_absences += student.unauthorised_absences;
    stats.lates += student.lates;
  }
  count_no_scores(course, stats);
  const auto n = static_cast<int>(averages.size());
  const auto count = static_cast<float>(n);

  float sum = 0.0f;
  for (const std::int16_t a : averages) sum += static_cast<float>(a);
  if (n > 0 && sum != 0.0f)
    stats.class_average = static_cast<std::int16_t>(std::floor(sum / count + 0.5f));

  if (course.test_count > 0 && n > 0) {
    std::sort(averages.begin(), averages.end());
    const auto middle = static_cast<std::size_t>(n / 2);
    if (n % 2 == 1) {
      stats.median = static_cast<float>(averages[middle]);
    } else {
      const float pair =
          static_cast<float>(averages[middle - 1]) + static_cast<float>(averages[middle]);
      stats.median = std::floor(pair * 10.0f / 2.0f + 0.5f) / 10.0f;
    }
    stats.range = static_cast<std::int16_t>(averages.back() - averages.front());
  }
  stats.bottom = averages.empty() ? std::int16_t{0} : averages.front();
  stats.top = static_cast<std::int16_t>(stats.bottom + stats.range);

  if (n > 0) {
    const auto mean = static_cast<float>(stats.class_average);
    float squares = 0.0f;
    for (const std::int16_t a : averages) {
      const float d = static_cast<float>(a) - mean;
      squares += d * d;
    }
    const float root = std::sqrt(squares / count);
    stats.standard_deviation = std::floor(root * 10.0f + 0.5f) / 10.0f;
  }
  return stats;
}

}  // namespace orvu
