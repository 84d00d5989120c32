// ORVU's limits: four numbers kept as text inside the program file itself, so that a user
// can change them with a byte editor without rebuilding the program. Only the digits at
// four fixed places count; the labels and "<<" marks are there for the person patching.
//
//   20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses
//   ^^ 1-2             ^^^^ 20-23          ^^ 40-41                 ^^^^ 65-68
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvu {

// The block's length. The program file holds exactly one copy of it (limits.cpp), so
// that a user who searches the file for it finds the one that counts.
inline constexpr std::size_t LIMITS_BLOCK_SIZE = 81;

struct Limits {
  std::int16_t seconds_pause = 20;            // length of every timed question's countdown
  std::int16_t max_students = 2000;           // students the final report can hold
  std::int16_t max_courses_per_student = 16;  // courses kept per student by the final report
  std::int16_t max_courses = 500;             // source files one run may select
  bool max_courses_from_zero = false;         // the block says 0 courses, taken as 1
};

// The four values of a block: each field's decimal value rounded to a whole number; the
// three maxima become 1 when they read as 0 (letters read as 0).
Limits parse_limits(std::string_view block);

// The block as this program file holds it now, read through a volatile access so that a
// patched copy of the program reads its patched digits.
std::string limits_block();

// Whether every table sized from the limits fits in 65,536 bytes and no maximum is
// negative. The tables hold 2-byte entries: per course 22 and 4 figures, per student
// `max_courses_per_student` courses in three tables, the 22-character name packed in 11
// entries, two 12-character fields in 6 entries each, and one figure.
bool limits_fit_tables(const Limits& limits);

}  // namespace orvu
