#include "utility/driver/limits.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

// The shipped block with `digits` patched in at `position` (counted from 1).
std::string patched(std::size_t position, std::string digits) {
  std::string block =
      "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses";
  block.replace(position - 1, digits.size(), digits);
  return block;
}

TEST(Limits, TheProgramFileHoldsTheShippedBlock) {
  const std::string block = limits_block();
  EXPECT_EQ(block,
            "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses");
  EXPECT_EQ(block.size(), LIMITS_BLOCK_SIZE);
  const Limits limits = parse_limits(block);
  EXPECT_EQ(limits.seconds_pause, 20);
  EXPECT_EQ(limits.max_students, 2000);
  EXPECT_EQ(limits.max_courses_per_student, 16);
  EXPECT_EQ(limits.max_courses, 500);
  EXPECT_TRUE(limits_fit_tables(limits));
}

TEST(Limits, PatchedDigitsAreReadAtTheirPlaces) {
  EXPECT_EQ(parse_limits(patched(65, "0000")).max_courses, 1);            // 0 becomes 1
  EXPECT_EQ(parse_limits(patched(1, "00")).seconds_pause, 0);             // 0 stays 0
  EXPECT_EQ(parse_limits(patched(1, " 5")).seconds_pause, 5);             // leading blank skipped
  EXPECT_EQ(parse_limits(patched(40, "ab")).max_courses_per_student, 1);  // letters read 0
  EXPECT_EQ(parse_limits(patched(20, "12.6")).max_students, 13);          // rounded
  EXPECT_EQ(parse_limits(patched(20, "9999")).max_students, 9999);
  EXPECT_EQ(parse_limits(patched(65, "-1<<")).max_courses, -1);
  EXPECT_EQ(parse_limits("").max_courses, 1);  // a block cut short reads as 0
}

TEST(Limits, EveryTableMustFitIn64K) {
  const struct {
    std::int16_t students, per_student, courses;
    bool fits;
  } cases[] = {
      {2000, 16, 500, true},                            // 64,000 bytes, the largest shipped table
      {2048, 16, 500, true},                            // exactly 65,536
      {2049, 16, 500, false},  {9999, 16, 500, false},  // the per-student course tables
      {2978, 1, 500, true},                             // 22 x 2978 = 65,516
      {2979, 1, 500, false},                            // the packed names pass 64K
      {2000, 16, 1489, true},                           // 44 x 1489 = 65,516
      {2000, 16, 1490, false},                          // the per-course figures pass 64K
      {-1, 16, 500, false},    {2000, 16, -5, false},
  };
  for (const auto& c : cases) {
    Limits l;
    l.max_students = c.students;
    l.max_courses_per_student = c.per_student;
    l.max_courses = c.courses;
    EXPECT_EQ(limits_fit_tables(l), c.fits)
        << c.students << " " << c.per_student << " " << c.courses;
  }
}

}  // namespace
}  // namespace orvu
