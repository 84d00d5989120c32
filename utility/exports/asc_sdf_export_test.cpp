#include "utility/exports/asc_sdf_export.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/exports/dbf_export.h"
#include "utility/exports/raw_export.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_file.h"

namespace orvu {
namespace {

const ExportCourseInfo INFO{"ALG", "Ms. Rivera", "19950317"};

// Splits a whole export into its CR LF lines and the end byte.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = bytes.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(bytes.substr(pos, end - pos));
  }
  lines.push_back(bytes.substr(pos));  // what follows the last CR LF
  return lines;
}

TEST(AscSdfExport, OneRecordPerOnlineStudentThenTheEndByte) {
  for (const Edition edition : {Edition::Base, Edition::Plus}) {
    // Three online students, two offline ones and a leftover name beyond the online count.
    const CourseData course = fixtures::small_course(edition);
    const auto asc = lines_of(asc_export_bytes(course, INFO));
    ASSERT_EQ(asc.size(), 4u);
    EXPECT_EQ(asc[0],
              "0,\"Abbott, Mary\",\"10000001\",\"A-301\",\"Lakeview Collegiate Institute\",\"(555) "
              "555-0142\","
              "\"ALG\",\"Ms. Rivera\",\"19950317\",\"Mathematics, Grade 9 Academic\",70,2,1,1");
    EXPECT_EQ(asc[2].substr(0, 16), "0,\"Chen, Wei\",\"1");
    EXPECT_EQ(asc[3], "\x1a");

    const std::string sdf = sdf_export_bytes(course, INFO).value();
    EXPECT_EQ(sdf.size(), 3u * 236 + 1);  // 236 bytes a line, then the end byte
    const auto lines = lines_of(sdf);
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].size(), 234u);
    // The first column is ten wide with its number at the right; the name follows, filled with
    // blanks to 22, which makes 32 characters.
    EXPECT_EQ(lines[1].substr(0, 32), "         0Barros, Luis          ");
    // The last 12 of the 234 characters are four number columns of three each.
    EXPECT_EQ(lines[1].substr(222), " 80  3  1  2");
    EXPECT_EQ(lines[3], "\x1a");
    for (const std::string& whole : {asc_export_bytes(course, INFO), sdf}) {
      for (const char* absent : {"Dube", "Evans", "Left, Over"})
        EXPECT_EQ(whole.find(absent), std::string::npos);
    }
  }
}

// The export's lines are the records' ASC lines, whatever the texts hold: quotation marks,
// line ends of a damaged file, numbers of every sign.
TEST(AscSdfExport, EachLineIsItsStudentsRecord) {
  CourseData course = fixtures::small_course(Edition::Base);
  course.school_name = "The \"Lakeview\"\r\nCollegiate";
  course.course_description = "Art, \"Crafts\"\n";
  auto* first = course.edit_student(1);
  first->student_name = "O\"Neil, \"Pat\"";
  first->student_number = "12\r\n34";
  first->homeroom = "\n";
  first->student_average = -1;
  first->absences = -32768;
  course.edit_student(2)->lates = 32767;
  std::string expected;
  for (int slot = 1; slot <= course.students_online; ++slot)
    expected += format_asc_record(build_export_record(course, slot, INFO));
  expected += '\x1a';
  EXPECT_EQ(asc_export_bytes(course, INFO), expected);

  // The same in fixed width, with numbers that fit and a name cut at its column.
  first->absences = -99;
  course.edit_student(2)->lates = 999;
  course.edit_student(3)->student_name = "Featherstonehaugh, \"Al\" Jr.";
  std::string fixed;
  for (int slot = 1; slot <= course.students_online; ++slot) {
    ASSERT_TRUE(append_sdf_record(fixed, build_export_record(course, slot, INFO)));
    fixed += "\r\n";
  }
  fixed += '\x1a';
  EXPECT_EQ(sdf_export_bytes(course, INFO), fixed);
}

TEST(AscSdfExport, OneStudentAndNoTests) {
  CourseData course = blank_course(Edition::Base);
  course.students_online = 1;
  course.edit_student(1)->student_name = "Solo, Sam";
  course.edit_student(1)->student_average = NO_AVERAGE;
  const std::string asc = asc_export_bytes(course, {"ONE", "", "20000101"});
  EXPECT_EQ(asc,
            "0,\"Solo, Sam\",\"\",\"\",\"\",\"\",\"ONE\",\"\",\"20000101\",\"\",-1,0,0,0\r\n\x1a");
  const std::string sdf = sdf_export_bytes(course, {"ONE", "", "20000101"}).value();
  // The blanks are the rest of the 22-wide name (22 - 9 = 13) and then the empty text columns of
  // 12, 12, 50 and 14. The missing average is written as -1, like any other number.
  EXPECT_EQ(sdf, std::string(9, ' ') + "0" + "Solo, Sam" +
                     std::string(13 + 12 + 12 + 50 + 14, ' ') + "ONE     " + std::string(26, ' ') +
                     "20000101" + std::string(60, ' ') + " -1  0  0  0\r\n\x1a");
}

TEST(AscSdfExport, WritesIntoTheOpenTargetOrReportsAFailedWrite) {
  const CourseData course = fixtures::small_course(Edition::Base);
  platform::MemoryFileSystem disk;
  {
    auto target = disk.create("ALG.ASC");
    EXPECT_TRUE(write_asc_export(course, INFO, *target).none());
    ASSERT_TRUE(target->close());
    EXPECT_EQ(disk.contents("ALG.ASC"), asc_export_bytes(course, INFO));
    target = disk.create("ALG.SDF");
    EXPECT_TRUE(write_sdf_export(course, INFO, *target).none());
    ASSERT_TRUE(target->close());
    EXPECT_EQ(disk.contents("ALG.SDF"), sdf_export_bytes(course, INFO));
  }
  // The disk fills up half-way: a failed write with no lines (the batch loop names the
  // file and deletes it).
  for (const bool sdf : {false, true}) {
    disk.fail_writes_after(300);
    auto target = disk.create(sdf ? "FULL.SDF" : "FULL.ASC");
    const Problem p =
        sdf ? write_sdf_export(course, INFO, *target) : write_asc_export(course, INFO, *target);
    EXPECT_EQ(p.kind, ProblemKind::WriteFailed) << sdf;
    EXPECT_TRUE(p.lines.empty());
    disk.clear_write_failure();
  }
}

TEST(AscSdfExport, AnSdfNumberTooWideForItsColumnWritesNothing) {
  CourseData course = fixtures::small_course(Edition::Base);
  course.edit_student(3)->student_average = -100;
  EXPECT_FALSE(sdf_export_bytes(course, INFO).has_value());
  platform::MemoryFileSystem disk;
  auto target = disk.create("ALG.SDF");
  const Problem p = write_sdf_export(course, INFO, *target);
  target->close();
  EXPECT_EQ(p.kind, ProblemKind::SkipFile);
  EXPECT_EQ(p.lines, (std::vector<std::string>{"Error processing file."}));
  EXPECT_EQ(disk.contents("ALG.SDF"), "");  // not a byte written
  // Comma-delimited text has no columns to break: the number is written whole.
  EXPECT_NE(asc_export_bytes(course, INFO).find(",-100,4,1,3\r\n"), std::string::npos);
}

// The reader gives the exports the students' texts as they write them, and says so; the
// exports then write them as they are, which is what they would have made of them.
TEST(AscSdfExport, TextsTheReaderMadeExportableAreWrittenAsTheyAre) {
  CourseData course = fixtures::small_course(Edition::Base);
  course.edit_student(1)->student_name = "O\"Neil, \"Sean\"";
  course.edit_student(2)->homeroom = "A\r\n9";
  course.edit_student(3)->student_number = "\"7\"";
  platform::MemoryFileSystem files;
  files.add_file("C/MATH.ORX", course_file_image(course, Edition::Base));
  const CourseReading reading{.depth = ReadDepth::Whole,
                              .quotes = QuoteRule::AllTexts,
                              .needs_students = true,
                              .online_students_only = true};
  CourseData read;
  ASSERT_TRUE(read_course_file(files, "C/", "MATH.ORX", reading, read).ok());
  ASSERT_TRUE(read.student_texts_exported);
  CourseData unmarked = read;
  unmarked.student_texts_exported = false;
  const platform::CalendarDate today{1995, 3, 17};
  EXPECT_EQ(asc_export_bytes(read, INFO), asc_export_bytes(unmarked, INFO));
  EXPECT_EQ(sdf_export_bytes(read, INFO), sdf_export_bytes(unmarked, INFO));
  EXPECT_EQ(raw_export_bytes(read, INFO), raw_export_bytes(unmarked, INFO));
  EXPECT_EQ(dbf_export_bytes(read, INFO, today), dbf_export_bytes(unmarked, INFO, today));
  EXPECT_NE(asc_export_bytes(read, INFO).find("O'Neil, 'Sean'"), std::string::npos);
}

}  // namespace
}  // namespace orvu
