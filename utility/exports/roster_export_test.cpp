/*
 * Compares the roster export with literal lines, with the line formatter used on its own, and with
 * what reaches a memory disk. The first test fixes the layout in both forms, the second the
 * treatment of awkward texts, the third an empty roster and a full disk.
 */
#include "utility/exports/roster_export.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/gradebook/course_data.h"

namespace orvu {
namespace {

TEST(RosterExport, TheStudentsOnlineInSlotOrder) {
  for (const Edition edition : {Edition::Base, Edition::Plus}) {
    // Three online, two offline and a leftover name beyond the online count.
    const CourseData course = fixtures::small_course(edition);
    // Name, homeroom and number are padded to 22, 12 and 12 columns, so with CR LF a line takes 48
    // bytes.
    EXPECT_EQ(roster_export_bytes(course, RosterForm::FixedWidth),
              "Abbott, Mary          A-301       10000001    \r\n"
              "Barros, Luis          A-302       10000002    \r\n"
              "Chen, Wei             A-303       10000003    \r\n");
    EXPECT_EQ(roster_export_bytes(course, RosterForm::Quoted),
              "\"Abbott, Mary\",\"A-301\",\"10000001\"\r\n"
              "\"Barros, Luis\",\"A-302\",\"10000002\"\r\n"
              "\"Chen, Wei\",\"A-303\",\"10000003\"\r\n");
  }
}

// Texts that are cut, hold quotes or line ends, or are empty: each line is the roster
// format's own, in both forms, and one after another they stay apart.
TEST(RosterExport, EveryLineIsTheRosterFormatsOwn) {
  // The second entry is too long in all three fields, while the last fills its widths of 22, 12
  // and 12 exactly, so a cut that is off by one shows up.
  const RosterEntry entries[] = {
      {"Wong, Li \"Lily\"", "\"B\"", ""},
      {"Featherstonehaugh-Smythe, Anne", "Room 1234567890", "1234567890123456"},
      {"", "", ""},
      {"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"", "A\r\nB", "\x1a\xe9"},
      {"Exactly twenty-two ch.", "twelve chars", "1234567890\"2"},
  };
  CourseData course = fixtures::small_course(Edition::Base);
  course.students_online = static_cast<std::int16_t>(std::size(entries));
  std::string fixed, quoted;
  for (std::size_t k = 0; k < std::size(entries); ++k) {
    StudentSlot& student = *course.edit_student(static_cast<int>(k) + 1);
    student.student_name = entries[k].student_name;
    student.homeroom = entries[k].homeroom;
    student.student_number = entries[k].student_number;
    fixed += roster_line(entries[k], RosterForm::FixedWidth);
    quoted += roster_line(entries[k], RosterForm::Quoted);
  }
  EXPECT_EQ(roster_export_bytes(course, RosterForm::FixedWidth), fixed);
  EXPECT_EQ(roster_export_bytes(course, RosterForm::Quoted), quoted);
}

TEST(RosterExport, NoStudentsOnlineGiveAnEmptyFileAndAFailedWriteIsReported) {
  platform::MemoryFileSystem disk;
  CourseData empty = fixtures::small_course(Edition::Base);
  empty.students_online = 0;
  auto file = disk.create("EMPTY.ROS");
  EXPECT_TRUE(write_roster_export(empty, RosterForm::Quoted, *file).none());
  EXPECT_TRUE(file->close());
  EXPECT_EQ(disk.contents("EMPTY.ROS"), "");

  // The full roster takes 3 times 48, or 144 bytes, so the disk gives out two bytes into the
  // second line.
  disk.fail_writes_after(50);
  auto full = disk.create("FULL.ROS");
  const Problem problem =
      write_roster_export(fixtures::small_course(Edition::Base), RosterForm::FixedWidth, *full);
  EXPECT_EQ(problem.kind, ProblemKind::WriteFailed);
  EXPECT_TRUE(problem.lines.empty());
}

}  // namespace
}  // namespace orvu
