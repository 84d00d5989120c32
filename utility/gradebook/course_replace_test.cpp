/*
 * Runs replace_course_file against an in-memory disk: success swaps in the new image, while a
 * failed write, replace or create leaves the old bytes and no stray file. The new content goes
 * through a temporary name beside the target, taken from .$$$ and .$$0 to .$$9. Each test gets a
 * fresh fixture, so files and injected failures do not carry over to the next.
 */
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "testing/memory_file_system.h"
#include "utility/gradebook/course_file.h"
#include "utility/gradebook/course_fixtures.h"

namespace orvu {
namespace {

using Lines = std::vector<std::string>;

class ReplaceCourseFile : public testing::Test {
 protected:
  void SetUp() override {
    disk.add_file("GRADES/MATH2G1.ORX", original, "19950901");
    disk.add_file("GRADES/OTHER.ORX", "other");
  }
  // The template is as it was, and nothing but the two course files is on the disk.
  void expect_untouched() {
    EXPECT_EQ(disk.contents("GRADES/MATH2G1.ORX"), original);
    // Comparing the whole listing also catches a temporary left behind after a failure.
    EXPECT_EQ(disk.all_paths(), (Lines{"GRADES/MATH2G1.ORX", "GRADES/OTHER.ORX"}));
  }

  // Built before SetUp runs, which stores it on the disk; it then serves as the reference for the
  // unchanged bytes.
  const std::string original = fixtures::small_course_file(Edition::Base);
  const CourseData filled = fixtures::class_course(Edition::Base, 2, 0, 3);
  platform::MemoryFileSystem disk;
};

TEST_F(ReplaceCourseFile, TheNewContentTakesThePlaceOfTheOld) {
  ASSERT_TRUE(replace_course_file(disk, "GRADES/", "MATH2G1.ORX", filled, Edition::Base).none());
  EXPECT_EQ(disk.contents("GRADES/MATH2G1.ORX"), course_file_image(filled, Edition::Base));
  EXPECT_EQ(disk.all_paths(), (Lines{"GRADES/MATH2G1.ORX", "GRADES/OTHER.ORX"}));
}

TEST_F(ReplaceCourseFile, AFailureAnywhereLeavesTheTemplateAsItWas) {
  // The binary part alone is 14794 bytes, so the limit strikes after writing has begun.
  disk.fail_writes_after(5000);  // the disk fills up half-way through
  EXPECT_EQ(replace_course_file(disk, "GRADES/", "MATH2G1.ORX", filled, Edition::Base).kind,
            ProblemKind::WriteFailed);
  expect_untouched();
  disk.clear_write_failure();

  disk.fail_replace("GRADES/MATH2G1.ORX");
  EXPECT_EQ(replace_course_file(disk, "GRADES/", "MATH2G1.ORX", filled, Edition::Base).kind,
            ProblemKind::WriteFailed);
  expect_untouched();

  disk.fail_create("GRADES/MATH2G1.$$$");
  const Problem problem =
      replace_course_file(disk, "GRADES/", "MATH2G1.ORX", filled, Edition::Base);
  // The message names the course file, not the temporary that could not be created.
  EXPECT_EQ(problem.lines, Lines{"Cannot write GRADES/MATH2G1.ORX"});
  expect_untouched();
}

TEST_F(ReplaceCourseFile, NeverUsesAFileThatIsThereAlready) {
  disk.add_file("GRADES/MATH2G1.$$$", "mine");
  EXPECT_EQ(temporary_name(disk, "GRADES/", "MATH2G1.ORX"), "MATH2G1.$$0");
  ASSERT_TRUE(replace_course_file(disk, "GRADES/", "MATH2G1.ORX", filled, Edition::Base).none());
  EXPECT_EQ(disk.contents("GRADES/MATH2G1.$$$"), "mine");
  EXPECT_FALSE(disk.exists("GRADES/MATH2G1.$$0"));

  // With .$$$ still present from above, these ten take the remaining candidates, so no name is
  // given and the replacement fails.
  for (int k = 0; k <= 9; ++k) disk.add_file("GRADES/MATH2G1.$$" + std::to_string(k), "x");
  EXPECT_FALSE(temporary_name(disk, "GRADES/", "MATH2G1.ORX"));
  EXPECT_EQ(replace_course_file(disk, "GRADES/", "MATH2G1.ORX", filled, Edition::Base).kind,
            ProblemKind::WriteFailed);
}

}  // namespace
}  // namespace orvu
