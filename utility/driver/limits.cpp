#include "utility/driver/limits.h"

#include "utility/base/format.h"

namespace orvu {

// The one copy of the limits block in the program file. It is volatile so that the
// compiler cannot fold the shipped digits into the code: every run reads the bytes that
// are in the file.
extern const volatile char LIMITS_BLOCK[LIMITS_BLOCK_SIZE + 1];
const volatile char LIMITS_BLOCK[LIMITS_BLOCK_SIZE + 1] =
    "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses";

namespace {

std::int16_t field(std::string_view block, std::size_t first, std::size_t length) {
  if (block.size() < first - 1 + length) return 0;
  return static_cast<std::int16_t>(round_whole(decimal_value(block.substr(first - 1, length))));
}

std::int16_t at_least_one(std::int16_t value) {
  return value == 0 ? 1 : value;
}

}  // namespace

Limits parse_limits(std::string_view block) {
  Limits limits;
  limits.seconds_pause = field(block, 1, 2);
  limits.max_students = at_least_one(field(block, 20, 4));
  limits.max_courses_per_student = at_least_one(field(block, 40, 2));
  limits.max_courses = at_least_one(field(block, 65, 4));
  limits.max_courses_from_zero = field(block, 65, 4) == 0;
  return limits;
}

std::string limits_block() {
  std::string block(LIMITS_BLOCK_SIZE, ' ');
  for (std::size_t i = 0; i < LIMITS_BLOCK_SIZE; ++i) block[i] = LIMITS_BLOCK[i];
  return block;
}

bool limits_fit_tables(const Limits& limits) {
  constexpr std::int64_t TABLE_BYTES = 65536, ENTRY_BYTES = 2;
  if (limits.max_students < 0 || limits.max_courses_per_student < 0 || limits.max_courses < 0)
    return false;
  const std::int64_t students = limits.max_students, courses = limits.max_courses;
  const std::int64_t entries[] = {
      22 * courses,
      4 * courses,                                // per-course figures
      students * limits.max_courses_per_student,  // per-student courses
      11 * students,
      6 * students,
      students,  // names, two fields, one figure
  };
  for (std::int64_t n : entries)
    if (n * ENTRY_BYTES > TABLE_BYTES) return false;
  return true;
}

}  // namespace orvu
