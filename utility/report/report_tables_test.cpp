/*
 * Builds small courses in memory and drives the report tables through their two walks, then checks
 * what the tables hold. Collecting a course adds its unknown students and fills a kept record;
 * gathering that record appends the course and gives its students their slots. The kept seats
 * refer to students by index, so each record is gathered into the same tables it was collected
 * with. Sorting comes after collecting, because it sizes the order and the overall averages by the
 * students known at that moment.
 */
#include "utility/report/report_tables.h"

#include <gtest/gtest.h>

#include "testing/report_fixture.h"

namespace orvu {
namespace {

using fixtures::report_course;

// Names come out padded to 22 characters, and the list stays empty until order_students has filled
// student_order.
std::vector<std::string> ordered_names(const ReportTables& t) {
  std::vector<std::string> names;
  for (int s : t.student_order) names.push_back(t.students[static_cast<std::size_t>(s)].name_key);
  return names;
}

TEST(ReportTables, StudentsAreKnownByTheirWholeNameAndKeepTheirFirstHomeroom) {
  ReportTables t;
  const ReportLimits limits;
  const CourseData math = report_course(
      "Mathematics", {{"Smith, John", 71, 2, "A-101", "111"}, {"Lee, Ann", 64, 0, "", ""}});
  const CourseData art = report_course("Art", {{"Smith, John   ", 80, 1, "B-200", "999"},
                                               {"smith, john", 55, 3, "C-3", "3"},
                                               {"Lee, Ann", -1, 4}});
  CollectedCourse kept_math, kept_art;
  EXPECT_FALSE(collect_course(t, math, "MATH", limits, kept_math));
  EXPECT_FALSE(collect_course(t, art, "ART", limits, kept_art));
  ASSERT_EQ(t.students.size(), 3u);  // different capitals: another student; the blanks do not count
  EXPECT_EQ(t.students[0].name_key, "Smith, John           ");
  EXPECT_EQ(t.students[0].homeroom, "A-101       ");
  EXPECT_EQ(t.students[0].student_number, "111         ");
  // Ann's homeroom was empty in the first course: the empty field is still padded to 12 blanks.
  EXPECT_EQ(t.students[1].homeroom, std::string(12, ' '));

  EXPECT_FALSE(gather_course(t, kept_math, limits));
  EXPECT_FALSE(gather_course(t, kept_art, limits));
  order_students(t);
  EXPECT_EQ(ordered_names(t),
            (std::vector<std::string>{"Lee, Ann              ", "Smith, John           ",
                                      "smith, john           "}));
  ASSERT_EQ(t.courses.size(), 2u);
  EXPECT_EQ(t.courses[1].course_name, "ART     ");
  // 3 characters and 41 blanks make the stored width of 44.
  EXPECT_EQ(t.courses[1].description, "Art" + std::string(41, ' '));
  const std::vector<CourseSlot>& john = t.students[0].slots;
  ASSERT_EQ(john.size(), 2u);
  EXPECT_EQ(john[0].mark, 71);
  EXPECT_EQ(john[0].course, 1);
  EXPECT_EQ(john[1].mark, 80);
  EXPECT_EQ(john[1].course, 2);
  EXPECT_EQ(john[1].absences, 1);
  EXPECT_EQ(t.max_slots_used, 2);
  EXPECT_EQ(t.marks_present, 4);  // Ann's -1 in art is no mark
  // Absences count even where the mark is -1, so Ann's 4 in art are in the sum.
  EXPECT_EQ(t.total_absences, 2 + 0 + 1 + 3 + 4);
  EXPECT_EQ(t.overall, (std::vector<std::int16_t>{-1, -1, -1}));
}

TEST(ReportTables, OrderIsPlainByteOrder) {
  ReportTables t;
  // The names differ where byte order matters: "Lee, Ann" and "Lee,Ann" part at the fifth byte,
  // blank before A, and the comma puts both ahead of "Leeds, Bo". Byte 0x82 sorts last only
  // because bytes compare unsigned; as a signed char it would come first.
  const CourseData c = report_course(
      "C", {{"b"}, {"B"}, {"Lee, Ann"}, {"Leeds, Bo"}, {"\x82mile"}, {"Zed"}, {"Lee,Ann"}});
  CollectedCourse kept;
  ASSERT_FALSE(collect_course(t, c, "C", {}, kept));
  order_students(t);
  std::vector<std::string> names;
  for (const std::string& key : ordered_names(t))
    names.push_back(key.substr(0, key.find_last_not_of(' ') + 1));
  EXPECT_EQ(names, (std::vector<std::string>{"B", "Lee, Ann", "Lee,Ann", "Leeds, Bo", "Zed", "b",
                                             "\x82mile"}));
}

TEST(ReportTables, DescriptionsAreCutTo43Characters) {
  ReportTables t;
  // The trailing blanks go first, then 50 characters are cut to 43, and padding to 44 leaves one
  // blank at the end.
  const CourseData c = report_course(std::string(50, 'd') + "   ", {});
  CollectedCourse kept;
  ASSERT_FALSE(collect_course(t, c, "LONGNAME", {}, kept));
  ASSERT_FALSE(gather_course(t, kept, {}));
  EXPECT_EQ(t.courses[0].description, std::string(43, 'd') + " ");
  EXPECT_EQ(t.courses[0].course_name, "LONGNAME");
}

TEST(ReportTables, TheStudentLimit) {
  ReportLimits limits;
  limits.max_students = 3;
  const CourseData three = report_course("A", {{"A"}, {"B"}, {"C"}});
  ReportTables t;
  CollectedCourse kept;
  EXPECT_FALSE(collect_course(t, three, "A", limits, kept));
  // The limit is checked only for a name that is not found, so full tables still accept known
  // students.
  EXPECT_FALSE(collect_course(t, three, "A2", limits, kept));  // the same students again
  const CourseData four = report_course("B", {{"A"}, {"D"}});
  EXPECT_EQ(collect_course(t, four, "B", limits, kept), "Aborting -- more than 3 students.");
}

TEST(ReportTables, TheCoursesPerStudentLimit) {
  ReportLimits limits;
  limits.max_courses_per_student = 2;
  ReportTables t;
  const CourseData once = report_course("A", {{"Ann"}, {"Bo"}});
  const CourseData twice = report_course("B", {{"Ann"}, {"Ann"}});
  std::vector<CollectedCourse> kept(3);
  for (std::size_t k = 0; k < kept.size(); ++k)
    ASSERT_FALSE(collect_course(t, once, std::string(1, 'A' + k), limits, kept[k]));
  EXPECT_FALSE(gather_course(t, kept[0], limits));
  EXPECT_FALSE(gather_course(t, kept[1], limits));  // exactly two: no abort
  // Ann already has 2 slots, so the check stops before a third is added; the message drops the
  // key's padding.
  EXPECT_EQ(gather_course(t, kept[2], limits), "Aborting -- Ann has more than 2 courses.");

  // A name twice in one course takes two slots.
  ReportTables u;
  CollectedCourse kept_twice;
  ASSERT_FALSE(collect_course(u, twice, "B", limits, kept_twice));
  EXPECT_FALSE(gather_course(u, kept_twice, limits));
  // The second Ann is found by her key, so both seats carry the same student index.
  EXPECT_EQ(u.students.size(), 1u);
  EXPECT_EQ(u.students[0].slots.size(), 2u);
}

// The second walk takes what the first kept: the course file is not needed again, and what
// the tables hold matches the one reading of it.
TEST(ReportTables, TheSecondWalkTakesWhatTheFirstKept) {
  ReportTables t;
  CollectedCourse kept;
  {
    const CourseData read = report_course("Art " + std::string(45, 'x'),
                                          {{"Ann", 50, 2}, {"Bo", 60, 0, "H", "N"}, {"Ann", 70}});
    ASSERT_FALSE(collect_course(t, read, "ART", {}, kept));
  }
  ASSERT_EQ(t.students.size(), 2u);
  EXPECT_TRUE(t.courses.empty());
  ASSERT_FALSE(gather_course(t, kept, {}));
  ASSERT_EQ(t.courses.size(), 1u);
  EXPECT_EQ(t.courses[0].course_name, "ART     ");
  // "Art " and 39 of the 45 x's fill the 43 characters kept.
  EXPECT_EQ(t.courses[0].description, "Art " + std::string(39, 'x') + " ");
  ASSERT_EQ(t.students[0].slots.size(), 2u);
  EXPECT_EQ(t.students[0].slots[1].mark, 70);
  EXPECT_EQ(t.students[1].homeroom, "H           ");
  EXPECT_EQ(t.total_absences, 2);
  EXPECT_EQ(t.marks_present, 3);
}

}  // namespace
}  // namespace orvu
