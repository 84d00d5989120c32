#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/gradebook/course_file.h"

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

  // The replacement as the batch loop makes it: kept and committed when it is complete,
  // abandoned otherwise; a failure with the system's reason after its lines.
  Problem replace() {
    Problem problem;
    {
      JobTargets targets(disk, "GRADES/");
      problem = replace_course_file(targets, "MATH2G1.ORX", filled, Edition::Base);
      if (problem.none()) {
        targets.keep();
      } else {
        add_reason(problem, targets.failure());
      }
    }
    for (const platform::UnkeptFile& lost : disk.commit()) ADD_FAILURE() << lost.path;
    return problem;
  }

  // Built before SetUp runs, which stores it on the disk; it then serves as the reference for the
  // unchanged bytes.
  const std::string original = fixtures::small_course_file(Edition::Base);
  const CourseData filled = fixtures::class_course(Edition::Base, 2, 0, 3);
  platform::MemoryFileSystem disk;
};

TEST_F(ReplaceCourseFile, TheNewContentTakesThePlaceOfTheOld) {
  ASSERT_TRUE(replace().none());
  EXPECT_EQ(disk.contents("GRADES/MATH2G1.ORX"), course_file_image(filled, Edition::Base));
  EXPECT_EQ(disk.all_paths(), (Lines{"GRADES/MATH2G1.ORX", "GRADES/OTHER.ORX"}));
}

TEST_F(ReplaceCourseFile, AFailureAnywhereLeavesTheTemplateAsItWas) {
  disk.fail_writes_after(5000);  // the disk fills up half-way through
  EXPECT_EQ(replace().kind, ProblemKind::WriteFailed);
  expect_untouched();
  disk.clear_write_failure();

  disk.fail_replace("GRADES/MATH2G1.ORX");
  EXPECT_EQ(replace().kind, ProblemKind::WriteFailed);
  expect_untouched();

  using Op = platform::MemoryFileSystem::Operation;
  disk.fail_operation(Op::Create, disk.operation_count(Op::Create) + 1);  // no room for it
  const Problem problem = replace();
  EXPECT_EQ(problem.lines,
            (Lines{"Cannot write GRADES/MATH2G1.ORX",
                   "(The disk is full: no room for the data or for another file.)"}));
  expect_untouched();
}

TEST_F(ReplaceCourseFile, FilesOfEveryOtherNameStayAndNeverBlockIt) {
  // Names an earlier version of the program used for its temporary files, and files of the
  // teacher's: none of them is this run's to use or remove.
  Lines others{"GRADES/MATH2G1.$$$", "GRADES/MATH2G1.ORX", "GRADES/OTHER.ORX"};
  for (int k = 0; k <= 9; ++k) others.push_back("GRADES/MATH2G1.$$" + std::to_string(k));
  for (const std::string& path : others) {
    if (!disk.exists(path)) disk.add_file(path, "mine");
  }
  ASSERT_TRUE(replace().none());
  EXPECT_EQ(disk.contents("GRADES/MATH2G1.ORX"), course_file_image(filled, Edition::Base));
  Lines paths = disk.all_paths();
  std::sort(paths.begin(), paths.end());
  std::sort(others.begin(), others.end());
  EXPECT_EQ(paths, others);
  EXPECT_EQ(disk.contents("GRADES/MATH2G1.$$9"), "mine");
}

}  // namespace
}  // namespace orvu
