/*
 * Writes templates to a disk in memory, reads them back and compares them slot by slot with the
 * course they came from, so that writer and reader are tested together. A second test limits the
 * disk to see a failed write come back as a problem.
 */
#include "utility/convert/course_template.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/gradebook/course_file.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {
namespace {

TEST(CourseTemplate, KeepsTheTestsAndNothingOfTheStudents) {
  for (const Edition edition : {Edition::Base, Edition::Plus}) {
    // 25 online students, 2 offline ones and 12 tests leave some slots free, so both used and
    // unused slots are compared below.
    const CourseData source = fixtures::class_course(edition, 25, 2, 12);
    platform::MemoryFileSystem disk;
    auto file = disk.create("MATH1G1@.ORX");
    ASSERT_TRUE(write_template(source, *file).none());
    ASSERT_TRUE(file->close());
    // The template is a course file ORVU reads back, of the source's edition.
    CourseData read;
    ASSERT_TRUE(read_course_file(disk, "", "MATH1G1@.ORX", {.written_back = true}, read).ok());
    EXPECT_EQ(read.edition, edition);
    // The expected size follows from the edition and the total length of the nine header texts, so
    // it needs their sum.
    long header = 0;
    for (int line = 1; line <= 9; ++line)
      header += static_cast<long>(read.header_line(line).size());
    EXPECT_EQ(static_cast<long>(disk.contents("MATH1G1@.ORX")->size()),
              course_file_size(edition, header));

    EXPECT_EQ(read.header_line(1), edition == Edition::Base ? "ab" : "orvp22");
    for (int line : {2, 3, 4, 6, 8, 9}) EXPECT_EQ(read.header_line(line), source.header_line(line));
    EXPECT_EQ(read.header_line(5), "0");
    EXPECT_EQ(read.header_line(7), "0");
    const int n = read.test_slots();
    const int s = read.student_slots();
    for (int i = 1; i <= s; ++i) {
      const StudentSlot& st = read.student(i);
      // Joined, the three texts are empty only if each of them is.
      ASSERT_EQ(st.student_name + st.homeroom + st.student_number, "") << i;
      ASSERT_EQ(st.absences + st.unauthorised_absences + st.lates, 0) << i;
      ASSERT_EQ(st.student_average, NO_AVERAGE) << i;
    }
    for (int j = 1; j <= n; ++j) {
      const TestSlot& t = read.test(j);
      const TestSlot& was = source.test(j);
      EXPECT_EQ(t.test_name, was.test_name);  // every slot, the unused ones too
      EXPECT_EQ(t.test_description, was.test_description);
      EXPECT_EQ(t.weight, was.weight);
      EXPECT_EQ(t.max_score, was.max_score);
      EXPECT_EQ(t.test_extra, "");
      EXPECT_EQ(t.test_value, NO_TEST_VALUE);
    }
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= s; ++i) {
        // Slot 0 belongs to no student and no test, so its row and column are carried over and not
        // cleared.
        const float expected = (i == 0 || j == 0) ? source.mark(i, j) : NO_SCORE;
        ASSERT_EQ(read.mark(i, j), expected) << i << "," << j;
      }
    }
  }
}

TEST(CourseTemplate, AFailedWriteIsReported) {
  platform::MemoryFileSystem disk;
  // The limit is low enough for the write of a whole course to run into it.
  disk.fail_writes_after(10);
  auto file = disk.create("T@.ORX");
  EXPECT_EQ(write_template(fixtures::small_course(Edition::Base), *file).kind,
            ProblemKind::WriteFailed);
}

}  // namespace
}  // namespace orvu
