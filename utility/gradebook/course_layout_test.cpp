#include "utility/gradebook/course_layout.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

TEST(CourseLayout, BlockOffsetsAndSizesMatchTheFormatTable) {
  const struct {
    Block block;
    int base_offset, base_size, plus_offset, plus_size;
  } table[] = {
      {Block::StudentName, 0, 1210, 0, 2640},
      {Block::Homeroom, 1210, 660, 2640, 1440},
      {Block::StudentNumber, 1870, 660, 4080, 1440},
      {Block::Absences, 2530, 110, 5520, 240},
      {Block::UnauthorisedAbsences, 2640, 110, 5760, 240},
      {Block::Lates, 2750, 110, 6000, 240},
      {Block::StudentAverage, 2860, 110, 6240, 240},
      {Block::TestName, 2970, 240, 6480, 540},
      {Block::TestDescription, 3210, 1760, 7020, 3960},
      {Block::TestExtra, 4970, 320, 10980, 720},
      {Block::Weight, 5290, 160, 11700, 360},
      {Block::MaxScore, 5450, 80, 12060, 180},
      {Block::TestValue, 5530, 80, 12240, 180},
      {Block::Marks, 5610, 9184, 12420, 44044},
  };
  // An offset is the sum of the sizes before it, so a wrong size also shifts later rows: Homeroom
  // starts at 1210 because StudentName takes 55 slots of 22 bytes.
  for (const auto& row : table) {
    SCOPED_TRACE(static_cast<int>(row.block));
    EXPECT_EQ(block_offset(row.block, Edition::Base), row.base_offset);
    EXPECT_EQ(block_size(row.block, Edition::Base), row.base_size);
    EXPECT_EQ(block_offset(row.block, Edition::Plus), row.plus_offset);
    EXPECT_EQ(block_size(row.block, Edition::Plus), row.plus_size);
  }
  EXPECT_EQ(binary_part_size(Edition::Base), 14794);
  EXPECT_EQ(binary_part_size(Edition::Plus), 56464);
}

TEST(CourseLayout, FileSizeAndMarkPositions) {
  // 100 characters, 18 bytes for nine CR LF pairs, and 14794 binary bytes.
  EXPECT_EQ(course_file_size(Edition::Base, 100), 14912);
  // Slot 0 is stored too: 5610 + (1 * 56 + 1) * 4 = 5838.
  EXPECT_EQ(mark_offset(Edition::Base, 1, 1), 5838);
  EXPECT_EQ(mark_offset(Edition::Base, 41, 3), 6446);  // first offline student, third test
  // The last mark must end exactly where the binary part does.
  EXPECT_EQ(mark_offset(Edition::Plus, 120, 90) + 4, binary_part_size(Edition::Plus));
}

TEST(CourseLayout, SignaturesAreComparedExactly) {
  const struct {
    const char* line;
    Signature kind;
  } cases[] = {
      {"rp", Signature::OlderFormat},   {"ab", Signature::Base},
      {"cp", Signature::EarlyBase},     {"orvp22", Signature::Plus},
      {"orvp21", Signature::Plus},      {"orvp", Signature::Plus},
      {"AB", Signature::Unrecognised},  {"ORVP22", Signature::Unrecognised},
      {"ab ", Signature::Unrecognised}, {"orv", Signature::Unrecognised},
      {"", Signature::Unrecognised},    {"rp2", Signature::Unrecognised},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_signature(c.line), c.kind) << c.line;
}

}  // namespace
}  // namespace orvu
