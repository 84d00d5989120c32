// The last resort: an unexpected failure anywhere in ORVU ends here. The run's work is
// abandoned (target files already completed stay), a message in light red says what
// happened, a key is awaited and the program ends with exit status 1.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "utility/base/console.h"

namespace orvu {

// Failure codes.
inline constexpr int FAILURE_OVERFLOW = 6;
inline constexpr int FAILURE_OUT_OF_MEMORY = 7;
inline constexpr int FAILURE_TABLE_SIZE = 9;  // a table beyond its bounds or beyond 64 KiB
inline constexpr int FAILURE_OUT_OF_TEXT_SPACE = 14;
inline constexpr int FAILURE_DEVICE = 57;    // the console or a device failed
inline constexpr int FAILURE_INTERNAL = 51;  // any other unexpected failure

// An unexpected failure with its code, on its way to the trap. Only the program's entry
// catches it.
struct UnexpectedFailure {
  int code = FAILURE_INTERNAL;
};
[[noreturn]] void raise_failure(int code);

// The failure code of whatever was thrown: std::bad_alloc and std::length_error are out of
// memory (7), std::out_of_range a table indexed beyond its bounds (9), std::overflow_error
// an overflow (6), an UnexpectedFailure its own code, anything else 51.
int failure_code(std::exception_ptr failure);

// The lines the trap prints for a code.
std::vector<std::string> trap_message(int code);

// Colour 12, cursor shown, an empty line, the message; then the key wait and the end of
// the run with EXIT_TRAPPED. Never returns (throws RunEnded).
[[noreturn]] void error_trap(Console& console, int code);

}  // namespace orvu
