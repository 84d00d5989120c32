#include "utility/exports/class_statistics.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/course_fixture.h"
#include "utility/gradebook/course_data.h"

namespace orvu {
namespace {

// A base-edition course with one online student per average, in this order, and
// `tests` tests in use (all marks scores).
CourseData course_with_averages(const std::vector<int>& averages, int tests = 3) {
  CourseData course = blank_course(Edition::Base);
  course.students_online = static_cast<std::int16_t>(averages.size());
  course.test_count = static_cast<std::int16_t>(tests);
  for (std::size_t k = 0; k < averages.size(); ++k)
    course.edit_student(static_cast<int>(k) + 1)->student_average =
        static_cast<std::int16_t>(averages[k]);
  return course;
}

TEST(ClassStatistics, AveragesMedianDeviationAndRange) {
  const struct {
    std::vector<int> averages;
    int tests;
    int average;
    float median;
    float deviation;
    int range, top, bottom;
  } cases[] = {
      {{70, 80, 90, -1}, 3, 80, 80.0f, 8.2f, 20, 90, 70},   // sqrt(200 / 3) = 8.165
      {{70, 81}, 3, 76, 75.5f, 5.5f, 11, 81, 70},           // 75.5 rounds up to 76
      {{-1, -1, -1}, 3, -1, -1.0f, -1.0f, 0, 0, 0},         // nobody has an average
      {{0, 0, 0}, 3, -1, 0.0f, 1.0f, 0, 0, 0},              // a sum of 0: no class average
      {{91, 60, 80, 70}, 3, 75, 75.0f, 11.5f, 31, 91, 60},  // even count, out of order
      {{90, -1, 70, 80, -5}, 3, 80, 80.0f, 8.2f, 20, 90, 70},
      {{85}, 1, 85, 85.0f, 0.0f, 0, 85, 85},
      // Without tests nothing is sorted: the bottom is the first student's average.
      {{90, 70}, 0, 80, -1.0f, 10.0f, 0, 90, 90},
      {{-1}, 0, -1, -1.0f, -1.0f, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const ClassStatistics s = compute_class_statistics(course_with_averages(c.averages, c.tests));
    SCOPED_TRACE(::testing::PrintToString(c.averages) + " tests " + std::to_string(c.tests));
    EXPECT_EQ(s.class_average, c.average);
    EXPECT_EQ(s.median, c.median);
    EXPECT_EQ(s.standard_deviation, c.deviation);
    EXPECT_EQ(s.range, c.range);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.bottom, c.bottom);
  }
}

TEST(ClassStatistics, OnlyOnlineStudentsOnTestsInUseCount) {
  CourseData course = fixtures::small_course(Edition::Plus);  // 3 online, 4 tests
  // Fixture: student 2 has an excused no score on test 3, student 3 a no score on test 4;
  // the offline student, slot 0 and the tests beyond the fourth hold other marks.
  course.set_mark(1, 1, -5.0f);             // below -1: a no score too
  course.set_mark(1, 5, EXCUSED_NO_SCORE);  // test 5 is not in use
  course.edit_student(course.offline_slot(1))->student_average = 10;
  course.edit_student(course.offline_slot(1))->absences = 99;
  const ClassStatistics s = compute_class_statistics(course);
  EXPECT_EQ(s.no_scores, 3);
  EXPECT_EQ(s.excused_no_scores, 1);
  EXPECT_EQ(s.absences, 2 + 3 + 4);
  EXPECT_EQ(s.unauthorised_absences, 3);
  EXPECT_EQ(s.lates, 1 + 2 + 3);
  EXPECT_EQ(s.class_average, 80);
  EXPECT_EQ(s.bottom, 70);
}

// Counts beyond the course's slots (a damaged file): the marks outside the matrix are no
// scores, those inside count as they are, whichever the run of the matrix they stand in.
TEST(ClassStatistics, CountsBeyondTheSlotsReadNoScoresThere) {
  CourseData course = blank_course(Edition::Base);  // 55 student slots, 40 test slots, marks 0
  course.set_mark(55, 40, EXCUSED_NO_SCORE);
  course.set_mark(1, 1, -1.0f);
  course.students_online = 60;
  course.test_count = 42;
  ClassStatistics s = compute_class_statistics(course);
  // Slots 56 to 60 on every test, slots 1 to 55 on tests 41 and 42, and the two set inside.
  EXPECT_EQ(s.no_scores, 5 * 42 + 55 * 2 + 2);
  EXPECT_EQ(s.excused_no_scores, 1);
  course.students_online = 55;
  course.test_count = 40;
  s = compute_class_statistics(course);
  EXPECT_EQ(s.no_scores, 2);
  EXPECT_EQ(s.excused_no_scores, 1);
}

TEST(ClassStatistics, SumsGoBeyondSixteenBits) {
  CourseData course = blank_course(Edition::Plus);
  course.students_online = 90;
  course.test_count = 90;
  for (int slot = 1; slot <= 90; ++slot) {
    StudentSlot& st = *course.edit_student(slot);
    st.student_average = static_cast<std::int16_t>(slot);
    st.absences = 32767;
    st.unauthorised_absences = 1000;
    st.lates = -1;
    for (int test = 1; test <= 90; ++test) course.set_mark(slot, test, EXCUSED_NO_SCORE);
  }
  const ClassStatistics s = compute_class_statistics(course);
  EXPECT_EQ(s.absences, 90 * 32767);
  EXPECT_EQ(s.unauthorised_absences, 90000);
  EXPECT_EQ(s.lates, -90);
  EXPECT_EQ(s.no_scores, 8100);
  EXPECT_EQ(s.excused_no_scores, 8100);
  EXPECT_EQ(s.class_average, 46);  // 45.5 rounded up
  EXPECT_EQ(s.median, 45.5f);
  EXPECT_EQ(s.standard_deviation, 26.0f);  // sqrt(sum of (k - 46)^2 / 90) = 25.98
  EXPECT_EQ(s.range, 89);
}

}  // namespace
}  // namespace orvu
