/*
 * Checks the dBase table byte by byte against a layout worked out by hand. Courses go through
 * dbf_export_bytes, or a bare count and date through dbf_header, and the returned string is read
 * at fixed offsets: the header fills bytes 0 to 480 and the records follow, 235 bytes apiece. The
 * last test sends a course through write_dbf_export to an in-memory disk, where the file can be
 * compared with that string and failing writes can be forced.
 */
#include "utility/exports/dbf_export.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/gradebook/course_data.h"

namespace orvu {
namespace {

const ExportCourseInfo INFO{"ALG", "Ms. Rivera", "19950317"};
const platform::CalendarDate JAN_5_2026{2026, 1, 5};

// The cast keeps bytes above 127 positive: where char is signed, 0xE1 would otherwise come back as
// a huge number.
unsigned byte_at(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at));
}

// The table's fields as a dBase user would define them, written out here by hand.
struct Descriptor {
  const char* name;
  char type;
  int width;
};
// Independent of EXPORT_FIELDS, so a changed name, order or width there fails the test. The widths
// add up to 234.
constexpr Descriptor FIELDS[] = {
    {"UNIQUE_ID", 'N', 10}, {"STUDENT", 'C', 22},    {"STUDENT_NO", 'C', 12},
    {"HOMEROOM", 'C', 12},  {"SCHOOL", 'C', 50},     {"TELEPHONE", 'C', 14},
    {"CRS_NAME", 'C', 8},   {"INSTRUCTOR", 'C', 26}, {"FILE_DATE", 'D', 8},
    {"CRS_DESCR", 'C', 60}, {"AVERAGE", 'N', 3},     {"ABSENCES", 'N', 3},
    {"UNAUTH_ABS", 'N', 3}, {"LATES", 'N', 3},
};

TEST(DbfExport, OneStudentGivesA717ByteTable) {
  CourseData course = blank_course(Edition::Base);
  course.school_name = "Northfield School";
  course.students_online = 1;
  StudentSlot& s = *course.edit_student(1);
  s.student_name = "Smith, John";
  s.student_number = "12345678";
  s.homeroom = "A-309";
  s.student_average = -1;
  s.absences = 100;
  s.lates = 7;
  const std::string table =
      dbf_export_bytes(course, {"CHE-3A1!", "", "19941215"}, JAN_5_2026).value();

  std::string expected;
  // After the date comes the record count, then 0x01E1 = 481, the header length, and 0x00EB = 235,
  // the record length, all with the low byte first.
  for (const int b : {3, 126, 1, 5, 1, 0, 0, 0, 0xE1, 0x01, 0xEB, 0x00})
    expected += static_cast<char>(b);
  // 12 bytes are there already, so 17 zeros lead up to byte 29 and two more complete the 32.
  expected += std::string(17, '\0') + '\x01' + std::string(2, '\0');  // byte 29: code page 437
  for (const Descriptor& d : FIELDS) {
    std::string descriptor = d.name;
    descriptor.resize(11, '\0');
    descriptor += d.type;
    descriptor += std::string(4, '\0');
    descriptor += static_cast<char>(d.width);
    descriptor += std::string(15, '\0');
    ASSERT_EQ(descriptor.size(), 32u);
    expected += descriptor;
  }
  expected += '\r';
  ASSERT_EQ(expected.size(), 481u);
  // The blank in front is the deletion flag. The telephone is empty, so its 14 blanks follow the
  // 33 that fill up the school name; the unauthorised absences were not set and come out as 0.
  expected += " " + std::string(9, ' ') + "0" + "Smith, John           " + "12345678    " +
              "A-309       " + "Northfield School" + std::string(33 + 14, ' ') + "CHE-3A1!" +
              std::string(26, ' ') + "19941215" + std::string(60, ' ') + " -1100  0  7";
  expected += '\x1a';
  ASSERT_EQ(expected.size(), 717u);
  EXPECT_EQ(table, expected);
}

TEST(DbfExport, TheHeaderDateCountsYearsSince1900) {
  const struct {
    platform::CalendarDate date;
    unsigned year_byte;
  } cases[] = {
      {{2026, 1, 5}, 126}, {{2000, 2, 29}, 100}, {{1999, 12, 31}, 99}, {{2155, 6, 1}, 255}};
  // 2155 is the last year the byte can hold: 2155 - 1900 = 255.
  for (const auto& c : cases) {
    const std::string header = dbf_header(0, c.date);
    EXPECT_EQ(byte_at(header, 1), c.year_byte) << c.date.year;
    EXPECT_EQ(byte_at(header, 2), static_cast<unsigned>(c.date.month));
    EXPECT_EQ(byte_at(header, 3), static_cast<unsigned>(c.date.day));
  }
}

TEST(DbfExport, RecordCountAndRecordsFollowTheHeader) {
  for (const Edition edition : {Edition::Base, Edition::Plus}) {
    const CourseData course = fixtures::small_course(edition);  // 3 online, 2 offline
    const std::string table = dbf_export_bytes(course, INFO, JAN_5_2026).value();
    ASSERT_EQ(table.size(), 481u + 3 * 235 + 1);
    // Four bytes, lowest first; << binds tighter than |, so each byte is shifted before they are
    // joined.
    EXPECT_EQ(byte_at(table, 4) | byte_at(table, 5) << 8 | byte_at(table, 6) << 16 |
                  byte_at(table, 7) << 24,
              3u);
    for (int slot = 1; slot <= 3; ++slot) {
      const std::size_t at = 481 + 235 * static_cast<std::size_t>(slot - 1);
      EXPECT_EQ(table[at], ' ');
      EXPECT_EQ(table.substr(at + 1, 234),
                format_sdf_record(build_export_record(course, slot, INFO)).value());
    }
    EXPECT_EQ(table.back(), '\x1a');
    EXPECT_EQ(table.find("Dube"), std::string::npos);  // offline students stay out
  }
  // 256 records need the second byte of the count.
  const std::string header = dbf_header(300, JAN_5_2026);
  // 300 = 1 * 256 + 44, so byte 4 holds 44 and byte 5 holds 1.
  EXPECT_EQ(byte_at(header, 4), 300u % 256);
  EXPECT_EQ(byte_at(header, 5), 1u);
}

TEST(DbfExport, WritesIntoTheOpenTargetOrStops) {
  const CourseData course = fixtures::small_course(Edition::Base);
  platform::MemoryFileSystem disk;
  auto target = disk.create("ALG.DBF");
  EXPECT_TRUE(write_dbf_export(course, INFO, JAN_5_2026, *target).none());
  ASSERT_TRUE(target->close());
  EXPECT_EQ(disk.contents("ALG.DBF"), dbf_export_bytes(course, INFO, JAN_5_2026));

  // The disk fills up in the header, or in a record.
  for (const std::uint64_t budget : {100u, 700u}) {
    // The header is 481 bytes long and the first record ends at 716, so 100 bytes run out in the
    // header and 700 in that record.
    disk.fail_writes_after(budget);
    target = disk.create("FULL.DBF");
    const Problem p = write_dbf_export(course, INFO, JAN_5_2026, *target);
    EXPECT_EQ(p.kind, ProblemKind::WriteFailed) << budget;
    EXPECT_TRUE(p.lines.empty());
    disk.clear_write_failure();
  }

  // A number too wide for its three columns: the table is never begun.
  CourseData wide = course;
  wide.edit_student(2)->absences = 1000;
  target = disk.create("WIDE.DBF");
  const Problem p = write_dbf_export(wide, INFO, JAN_5_2026, *target);
  target->close();
  // SkipFile, not WriteFailed: the number is found before any write, and the file stays empty.
  EXPECT_EQ(p.kind, ProblemKind::SkipFile);
  EXPECT_EQ(p.lines, (std::vector<std::string>{"Error processing file."}));
  EXPECT_EQ(disk.contents("WIDE.DBF"), "");
  EXPECT_FALSE(dbf_export_bytes(wide, INFO, JAN_5_2026).has_value());
}

}  // namespace
}  // namespace orvu
