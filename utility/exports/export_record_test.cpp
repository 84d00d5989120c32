/*
 * Builds export records from a one-student course and compares their values, the comma-delimited
 * line and the fixed-width line with texts written out by hand. Apart from the test of
 * course_name_of, the tests start from the same fixture and change only the fields they are about.
 * The last two take numbers past their three columns, where the formatter, find_unfit_number and
 * check_fixed_width_numbers have to agree, and read the message the user would get.
 */
#include "utility/exports/export_record.h"

#include <gtest/gtest.h>

#include "utility/gradebook/course_data.h"

namespace orvu {
namespace {

CourseData one_student_course() {
  CourseData course = blank_course(Edition::Base);
  course.school_name = "Northfield School";
  course.school_telephone = "555-0100";
  course.course_description = "Chemistry 11";
  // The course check looks at slots 1 to students_online, so this count has to cover the student
  // filled in below.
  course.students_online = 1;
  StudentSlot* s = course.edit_student(1);
  s->student_name = "Smith, John";
  s->homeroom = "A-309";
  s->student_number = "12345678";
  s->student_average = 85;
  s->absences = 4;
  s->unauthorised_absences = 1;
  s->lates = 0;
  return course;
}

const ExportCourseInfo INFO{"CHE-3A1!", "Ms. Rivera", "19941215"};

TEST(ExportRecord, TakesTheValuesOfTheSlotAndTheRun) {
  const ExportRecord r = build_export_record(one_student_course(), 1, INFO);
  // In ExportField order, so the student number comes before the homeroom.
  const std::array<std::string, EXPORT_FIELD_COUNT> expected = {
      "0",        "Smith, John", "12345678",   "A-309",    "Northfield School",
      "555-0100", "CHE-3A1!",    "Ms. Rivera", "19941215", "Chemistry 11",
      "85",       "4",           "1",          "0"};
  EXPECT_EQ(r.values, expected);
  EXPECT_EQ(
      format_asc_record(r),
      "0,\"Smith, John\",\"12345678\",\"A-309\",\"Northfield School\",\"555-0100\",\"CHE-3A1!\","
      "\"Ms. Rivera\",\"19941215\",\"Chemistry 11\",85,4,1,0\r\n");
}

TEST(ExportRecord, NoExportedTextHoldsADoubleQuote) {
  CourseData course = one_student_course();
  course.school_name = "\"Best\" School";
  course.school_telephone = "\"555\"";
  course.course_description = "Chem \"A\"";
  StudentSlot* s = course.edit_student(1);
  s->student_name = "O\"Neil, Pat";
  s->homeroom = "\"H\"";
  s->student_number = "1\"2";
  // The set-up file's teacher name is kept as typed there; the export must not break on it.
  const ExportRecord r = build_export_record(course, 1, {"MATH", "Jo \"JJ\" Lee", "19950102"});
  for (int f = 0; f < EXPORT_FIELD_COUNT; ++f) {
    EXPECT_EQ(r.values[f].find('"'), std::string::npos) << EXPORT_FIELDS[f].name;
  }
  // Each double quotation mark becomes one single one, so the text keeps its length.
  EXPECT_EQ(r[STUDENT], "O'Neil, Pat");
  EXPECT_EQ(r[INSTRUCTOR], "Jo 'JJ' Lee");
  const std::string sdf = format_sdf_record(r).value();
  // UNIQUE_ID takes the first 10 columns, so STUDENT starts at offset 10; its 11 characters are
  // followed by 11 blanks.
  EXPECT_EQ(sdf.substr(10, 22), "O'Neil, Pat           ");
}

TEST(ExportRecord, SchoolNameIsCutToFiftyCharacters) {
  CourseData course = one_student_course();
  // 55 characters, of which the last five must go.
  course.school_name = std::string(50, 'S') + "EXTRA";
  EXPECT_EQ(build_export_record(course, 1, INFO)[SCHOOL], std::string(50, 'S'));
}

TEST(ExportRecord, CourseNameIsTheTargetNameBeforeItsFirstDot) {
  EXPECT_EQ(course_name_of("CHE-3A1!.AS0"), "CHE-3A1!");
  EXPECT_EQ(course_name_of("MATH.ASC"), "MATH");
  // Without a dot the whole name is taken.
  EXPECT_EQ(course_name_of("NOSUFFIX"), "NOSUFFIX");
}

TEST(SdfRecord, FixedColumnsWithNumbersRightAligned) {
  CourseData course = one_student_course();
  course.course_description = std::string(60, 'D') + "XY";  // 62 characters: cut to 60
  StudentSlot* s = course.edit_student(1);
  s->student_average = -1;
  s->absences = 100;
  s->unauthorised_absences = 7;
  s->lates = 0;
  const std::string sdf =
      format_sdf_record(build_export_record(course, 1, {"CHE-3A1!", "", "19941215"})).value();
  // Neighbouring columns have no gap between them: an average of -1 and 100 absences come out as "
  // -1100", and only the widths tell them apart.
  const std::string expected =
      std::string(9, ' ') + "0" + "Smith, John           " + "12345678    " + "A-309       " +
      "Northfield School" + std::string(33, ' ') + "555-0100      " + "CHE-3A1!" +
      std::string(26, ' ') + "19941215" + std::string(60, 'D') + " -1" + "100" + "  7" + "  0";
  ASSERT_EQ(sdf.size(), static_cast<std::size_t>(SDF_RECORD_WIDTH));
  EXPECT_EQ(sdf, expected);
}

TEST(SdfRecord, ANumberThatDoesNotFitItsColumnIsNeverFormatted) {
  // 999 and -99 are the outermost values for three columns, as the minus sign takes one of them;
  // the two LATES values are the ends of the int16_t range.
  const struct {
    ExportField field;
    std::int16_t value;
    bool fits;
  } cases[] = {
      {AVERAGE, 999, true},   {AVERAGE, 1000, false},  {AVERAGE, -99, true},
      {AVERAGE, -100, false}, {ABSENCES, 1000, false}, {UNAUTH_ABS, -100, false},
      {LATES, 32767, false},  {LATES, -32768, false},
  };
  for (const auto& c : cases) {
    CourseData course = one_student_course();
    StudentSlot* s = course.edit_student(1);
    // Only the chosen field changes. The other three keep their small values from the fixture, so
    // a misfit can come from nowhere else.
    std::int16_t* target = c.field == AVERAGE      ? &s->student_average
                           : c.field == ABSENCES   ? &s->absences
                           : c.field == UNAUTH_ABS ? &s->unauthorised_absences
                                                   : &s->lates;
    *target = c.value;
    const ExportRecord r = build_export_record(course, 1, INFO);
    EXPECT_EQ(format_sdf_record(r).has_value(), c.fits)
        << EXPORT_FIELDS[c.field].name << " " << c.value;
    const auto unfit = find_unfit_number(r);
    EXPECT_EQ(!unfit.has_value(), c.fits);
    // The course check first measures the numbers themselves and builds a record only after a
    // misfit, so this also shows that both ways of measuring agree.
    EXPECT_EQ(!check_fixed_width_numbers(course, INFO, "", "CHE-3A1!.ORX").has_value(), c.fits);
    if (unfit) {
      EXPECT_EQ(unfit->field, c.field);
      EXPECT_EQ(unfit->value, std::to_string(c.value));
    }
  }
}

TEST(SdfRecord, TheCheckNamesTheStudentAndTheField) {
  CourseData course = one_student_course();
  // The first student's numbers all fit, so the check must go on to slot 2 to find anything.
  course.students_online = 2;
  course.edit_student(2)->student_name = "Young, Ann";
  course.edit_student(2)->lates = 1200;
  const auto problem = check_fixed_width_numbers(course, INFO, "C:\\GRADES\\", "CHE-3A1!.ORX");
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->kind, ProblemKind::SkipFile);
  ASSERT_EQ(problem->lines.size(), 2u);
  EXPECT_EQ(problem->lines[0], "Cannot export C:\\GRADES\\CHE-3A1!.ORX:");
  EXPECT_EQ(problem->lines[1], "Young, Ann has LATES 1200, which does not fit its 3 columns.");
  // Two columns are enough for 12, so the same course now passes.
  course.edit_student(2)->lates = 12;
  EXPECT_FALSE(check_fixed_width_numbers(course, INFO, "", "CHE-3A1!.ORX").has_value());
}

}  // namespace
}  // namespace orvu
