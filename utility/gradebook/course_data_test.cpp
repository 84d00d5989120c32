/*
 * Checks the in-memory course at its limits: slot access at and past the table ends, header lines
 * against the values taken from them, the count checks, and the clearing functions. Each test
 * builds its own courses, blank or from the fixture, changes them through setters or a clearing
 * call and reads them back, so no state passes from one test to the next. The expected sizes
 * follow from 40 online and 15 offline places in the base edition and 90 and 30 in the Plus
 * edition, with one more table entry for slot 0.
 */
#include "utility/gradebook/course_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "testing/course_fixture.h"

namespace orvu {
namespace {

// A mark below zero is not by itself a missing one: -0.5 still counts as a score while -3 does
// not. Code that asks whether a mark exists must call is_score instead of comparing with 0.
TEST(Marks, SentinelsTellScoresFromNoScores) {
  EXPECT_TRUE(is_score(-0.5f));
  EXPECT_TRUE(is_score(0.0f));
  EXPECT_FALSE(is_score(NO_SCORE));
  EXPECT_TRUE(is_no_score(-3.0f));
  EXPECT_FALSE(is_excused_no_score(-3.0f));
  EXPECT_TRUE(is_excused_no_score(EXCUSED_NO_SCORE));
  EXPECT_TRUE(is_no_score(EXCUSED_NO_SCORE));  // counted among the no scores too
}

TEST(CourseData, SlotAccessNeverReachesOutsideTheTables) {
  CourseData course = blank_course(Edition::Base);
  // 40 online and 15 offline places make 55 student slots; the table has 56 entries because slot 0
  // takes one too.
  EXPECT_EQ(course.student_slots(), 55);
  EXPECT_EQ(course.test_slots(), 40);
  EXPECT_EQ(course.students.size(), 56u);
  EXPECT_EQ(course.tests.size(), 41u);

  EXPECT_TRUE(course.set_mark(55, 40, 9.5f));
  EXPECT_EQ(course.mark(55, 40), 9.5f);
  // The first pair leaves the student range by one with a valid test, the second does the reverse.
  // The negative and the very large ones must be caught before they are turned into a table
  // position.
  for (auto [i, j] : {std::pair{56, 0}, {0, 41}, {-1, 1}, {1, -1}, {30000, 30000}}) {
    EXPECT_FALSE(course.set_mark(i, j, 1.0f)) << i << "," << j;
    EXPECT_EQ(course.mark(i, j), NO_SCORE);
  }
  EXPECT_EQ(course.edit_student(56), nullptr);
  EXPECT_EQ(course.edit_test(41), nullptr);
  EXPECT_EQ(course.edit_student(-1), nullptr);
  // Reading outside the tables gives a blank slot, whereas the edit functions above give nullptr,
  // so a caller that wants to change a slot has to test the pointer first.
  EXPECT_EQ(course.student(999).student_name, "");
  EXPECT_EQ(course.test(-5).max_score, 0);
  EXPECT_EQ(course.header_line(0), "");
  EXPECT_EQ(course.header_line(10), "");
  EXPECT_FALSE(course.set_header_line(10, "x"));

  // A course read for the final report has no test tables and no marks.
  course.dimension_tables(Edition::Plus, false);
  EXPECT_EQ(course.students.size(), 121u);
  EXPECT_TRUE(course.tests.empty());
  EXPECT_TRUE(course.marks.empty());
  EXPECT_EQ(course.mark(0, 0), NO_SCORE);
  EXPECT_EQ(course.edit_test(1), nullptr);
}

// offline_slot(k) is the number of online places plus k: 40 + 1 = 41 in the base edition, 90 + 1 =
// 91 in the Plus edition.
TEST(CourseData, OfflineStudentsFollowTheOnlineSlots) {
  EXPECT_EQ(blank_course(Edition::Base).offline_slot(1), 41);
  EXPECT_EQ(blank_course(Edition::Base).offline_slot(2), 42);
  EXPECT_EQ(blank_course(Edition::Plus).offline_slot(1), 91);
}

TEST(CourseData, HeaderLinesKeepTheirValuesInStep) {
  CourseData course = blank_course(Edition::Plus);
  EXPECT_EQ(course.header_line(1), "orvp22");
  course.set_header_line(2, std::string(55, 'S'));
  course.set_header_line(5, " 27");
  course.set_header_line(6, "12.5");
  course.set_header_line(7, "no number");
  course.set_header_line(8, "2.25");
  course.set_header_line(9, "-3.5");
  EXPECT_EQ(course.header_line(2).size(), 55u);
  // The line keeps all 55 characters while the value taken from it stops at 50.
  EXPECT_EQ(course.school_name, std::string(50, 'S'));
  EXPECT_EQ(course.header_line(5), " 27");
  EXPECT_EQ(course.students_online, 27);
  EXPECT_EQ(course.test_count, 13);  // halves away from zero
  EXPECT_EQ(course.students_offline, 0);
  EXPECT_EQ(course.header_value_8, 2.25f);
  // -3.5 becomes -4 by the same rounding that makes 13 of 12.5.
  EXPECT_EQ(course.header_value_9, -4);

  // Numbers beyond what the values hold stop at their limits.
  course.set_header_line(5, "99999");
  course.set_header_line(8, std::string(39, '9'));
  course.set_header_line(9, "-3000000000");
  EXPECT_EQ(course.students_online, 32767);
  EXPECT_EQ(course.header_value_8, std::numeric_limits<float>::max());
  EXPECT_EQ(course.header_value_9, std::numeric_limits<std::int32_t>::min());
}

TEST(CourseData, CountProblemsSayWhichCountIsOutOfRange) {
  const struct {
    int line;
    // A double can hold a header number far beyond the counts' own range, so it is judged before
    // it is narrowed: 1e40 is reported as more than 999999999 and not printed in full.
    double count;
    Edition edition;
    const char* why;  // nullptr: fits
  } cases[] = {
      {5, 40, Edition::Base, nullptr},
      {5, 41, Edition::Base,
       "Its header lists 41 students online; a base-edition file has room for 40."},
      {6, 91, Edition::Plus, "Its header lists 91 tests; a Plus-edition file has room for 90."},
      {7, 15, Edition::Base, nullptr},
      {7, 16, Edition::Base,
       "Its header lists 16 students offline; a base-edition file has room for 15."},
      {7, 31, Edition::Plus,
       "Its header lists 31 students offline; a Plus-edition file has room for 30."},
      {5, -1, Edition::Plus, "Its header lists a negative number of students online."},
      {6, 1e40, Edition::Base,
       "Its header lists more than 999999999 tests; a base-edition file has room for 40."},
  };
  for (const auto& c : cases) {
    const auto why = header_count_problem(c.line, c.count, c.edition);
    if (c.why)
      EXPECT_EQ(why.value_or("(fits)"), c.why);
    else
      EXPECT_FALSE(why) << *why;
  }
}

TEST(ClearForTemplate, KeepsTheTestsAndEmptiesTheStudents) {
  CourseData course = fixtures::small_course(Edition::Base);
  clear_for_template(course, TEMPLATE_CLEARING, Edition::Base);

  EXPECT_EQ(course.header_line(5), "0");
  EXPECT_EQ(course.header_line(6), "4");
  EXPECT_EQ(course.header_line(7), "0");
  EXPECT_EQ(course.header_line(2), "Lakeview Collegiate Institute");
  EXPECT_EQ(course.students_online, 0);
  EXPECT_EQ(course.students_offline, 0);
  for (int i = 1; i <= 55; ++i) {
    const StudentSlot& s = course.student(i);
    // Joined together, the three texts are empty only when each of them is.
    EXPECT_EQ(s.student_name + s.homeroom + s.student_number, "") << i;
    EXPECT_EQ(s.absences + s.unauthorised_absences + s.lates, 0) << i;
    EXPECT_EQ(s.student_average, NO_AVERAGE) << i;
  }
  EXPECT_EQ(course.test(2).test_name, "Unit 1");
  EXPECT_EQ(course.test(2).test_extra, "");
  EXPECT_EQ(course.test(2).max_score, 40);
  EXPECT_EQ(course.test(4).weight, 3.5f);
  EXPECT_EQ(course.test(3).test_value, NO_TEST_VALUE);
  for (int j = 1; j <= 40; ++j)
    for (int i = 1; i <= 55; ++i) ASSERT_EQ(course.mark(i, j), NO_SCORE) << i << "," << j;
  EXPECT_EQ(course.mark(0, 2), 31.25f);  // slot 0 left alone
  EXPECT_EQ(course.mark(2, 0), -7.0f);
}

TEST(ClearForTemplate, NewCoursesFromARosterGetPlaceholders) {
  // A roster imported into the base edition gets no test settings either.
  for (Edition edition : {Edition::Base, Edition::Plus}) {
    const bool into_base = edition == Edition::Base;
    CourseData course = fixtures::small_course(edition);
    // Both runs are for a roster of 17 names. The base edition run also clears the test settings,
    // which is the difference the branch below looks for.
    clear_for_template(course, {.test_settings = into_base, .for_roster = true, .roster_names = 17},
                       edition);
    SCOPED_TRACE(into_base ? "into the base edition" : "into the Plus edition");
    EXPECT_EQ(course.header_line(2), "<<NO SCHOOL NAME YET>>");
    EXPECT_EQ(course.header_line(3), "<<NO TEL YET>>");
    EXPECT_EQ(course.header_line(4), "<<NO COURSE DESCRIPTION YET>>");
    EXPECT_EQ(course.header_line(5), "17");
    EXPECT_EQ(course.students_online, 17);
    for (int line : {6, 7, 8, 9}) EXPECT_EQ(course.header_line(line), "0") << line;
    EXPECT_EQ(course.test_count, 0);
    EXPECT_EQ(course.test(1).test_extra, "");
    EXPECT_EQ(course.test(1).test_value, NO_TEST_VALUE);
    if (into_base) {
      EXPECT_EQ(course.test(1).max_score, NO_TEST);
      EXPECT_EQ(course.test(4).weight, 0.0f);
      EXPECT_EQ(course.test(1).test_name, "");
      EXPECT_EQ(course.test(1).test_description, "");
    } else {  // the Plus edition leaves these as they were
      EXPECT_EQ(course.test(1).max_score, 10);
      EXPECT_EQ(course.test(1).test_name, "Quiz 1");
    }
    EXPECT_EQ(course.student(1).student_name, "Abbott, Mary");  // the import fills the names
    EXPECT_EQ(course.student(1).student_average, NO_AVERAGE);
    EXPECT_EQ(course.mark(1, 1), NO_SCORE);
  }
}

TEST(ClearStudentSlots, EmptiesOnlyTheSlotsAskedFor) {
  CourseData course = fixtures::small_course(Edition::Base);
  clear_student_slots(course, 2, 3);
  EXPECT_EQ(course.student(1).student_name, "Abbott, Mary");
  for (int i : {2, 3}) {
    const StudentSlot& s = course.student(i);
    EXPECT_EQ(s.student_name + s.homeroom + s.student_number, "");
    EXPECT_EQ(s.absences + s.unauthorised_absences + s.lates, 0);
    EXPECT_EQ(s.student_average, NO_AVERAGE);
  }
  EXPECT_EQ(course.mark(2, 1), 7.5f);  // the marks are not part of the student slots

  const CourseData before = course;
  // The copy taken first gives the empty range something to be compared with: slot 41 must still
  // hold what it held before the call.
  clear_student_slots(course, 5, 4);  // first after last: nothing
  EXPECT_EQ(course.student(41).student_name, before.student(41).student_name);
  clear_student_slots(course, -100, 1000);  // beyond the tables: only the slots there are
  EXPECT_EQ(course.student(41).student_name, "");
  EXPECT_EQ(course.students.size(), 56u);
}

}  // namespace
}  // namespace orvu
