/*
 * Turns whatever was thrown into a failure code, the code into message lines, and prints those
 * before ending the run. failure_code and trap_message only translate; error_trap does the console
 * work and leaves through end_run.
 */
#include "utility/driver/error_trap.h"

#include <ios>
#include <new>
#include <stdexcept>

#include "utility/base/console_helpers.h"
#include "utility/base/format.h"

namespace orvu {

void raise_failure(int code) {
  throw UnexpectedFailure{code};
}

// Rethrowing is how the type behind the pointer is found, so the pointer must not be null.
int failure_code(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const UnexpectedFailure& f) {
    return f.code;
  } catch (const std::bad_alloc&) {
    return FAILURE_OUT_OF_MEMORY;
  } catch (const std::length_error&) {
    return FAILURE_OUT_OF_MEMORY;
  } catch (const std::out_of_range&) {
    return FAILURE_TABLE_SIZE;
  } catch (const std::overflow_error&) {
    return FAILURE_OVERFLOW;
  } catch (const std::ios_base::failure&) {
    return FAILURE_DEVICE;
  } catch (...) {
    return FAILURE_INTERNAL;
  }
}

std::vector<std::string> trap_message(int code) {
  if (code == FAILURE_OUT_OF_MEMORY || code == FAILURE_OUT_OF_TEXT_SPACE)
    return {"Not enough memory to run ORVU"};
  if (code == FAILURE_TABLE_SIZE)
    return {"An array has been dimensioned to a size greater than 64K.",
            "(Check value of Max Students * Max Courses Per Student * 2,",
            "and that Max Courses x 8 <= 64K if you have modified these)"};
  // The code is cut to 16 bits: 65587 would be shown as 51.
  return {"Error #" + format_number(static_cast<std::int16_t>(code)) + " has occurred.",
          "Please note the error number and circumstances under which it occurred."};
}

void error_trap(Console& console, int code) {
  console.set_colour(COLOUR_LIGHT_RED);
  console.show_cursor(true);
  console.end_line();
  for (const std::string& line : trap_message(code)) console.print_line(line);
  // Keys typed ahead are dropped first, or one of them would end the wait before the message was
  // read.
  flush_keyboard(console);
  next_key(console);  // no prompt; the end of piped input ends the wait too
  end_run(console, EXIT_TRAPPED);
}

}  // namespace orvu
