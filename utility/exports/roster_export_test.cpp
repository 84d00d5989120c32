#include "utility/exports/roster_export.h"

#include <gtest/gtest.h>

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

TEST(RosterExport, NoStudentsOnlineGiveAnEmptyFileAndAFailedWriteIsReported) {
  platform::MemoryFileSystem disk;
  CourseData empty = fixtures::small_course(Edition::Base);
  empty.students_online = 0;
  auto file = disk.create("EMPTY.ROS");
  EXPECT_TRUE(write_roster_export(empty, RosterForm::Quoted, *file).none());
  EXPECT_TRUE(file->close());
  EXPECT_EQ(disk.contents("EMPTY.ROS"), "");

  disk.fail_writes_after(50);
  auto full = disk.create("FULL.ROS");
  const Problem problem =
      write_roster_export(fixtures::small_course(Edition::Base), RosterForm::FixedWidth, *full);
  EXPECT_EQ(problem.kind, ProblemKind::WriteFailed);
  EXPECT_TRUE(problem.lines.empty());
}

}  // namespace
}  // namespace orvu
