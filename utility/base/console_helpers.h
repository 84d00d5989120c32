// The small routines every part of ORVU asks its questions and ends its run with.
//
// Questions take one key. A question with a timed default counts down beside itself in
// light red and answers itself with the default when the time is up; piped input that has
// ended answers it with the default at once. A wait without a default that meets the end
// of piped input ends the run, so a script never hangs.
#pragma once

#include <optional>

#include "platform/keys.h"
#include "utility/base/console.h"
#include "utility/base/run_end.h"

namespace orvu {

// Key codes the questions use.
inline constexpr int KEY_NONE = 0;
inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_CTRL_C = 3;
inline constexpr int KEY_Y = 'Y';
inline constexpr int KEY_N = 'N';

// The answer to a question (read_key).
struct KeyAnswer {
  int code = KEY_NONE;     // an ordinary key's code, upper-cased unless the default is 13;
                           // KEY_NONE for an extended key
  int scan = 0;            // an extended key's scan code (a function or cursor key), or 0
  bool timed_out = false;  // the countdown ran out, or no answer will come: `code` is the default
};

// Waits for a key and gives the answer.
//
// `default_key` 0: no countdown, no timeout; at the end of piped input the run ends.
// `default_key` > 0: the countdown of seconds_pause seconds runs in light red at the
// cursor's row, 3 columns right of the cursor (at column 29 for a default of 13), without
// moving the cursor; when it runs out (or piped input has ended) the default is the key.
// The key is echoed with a line end, unless it was typed at a line input (a default of 13).
KeyAnswer read_key(Console& console, int default_key);

// Discards the keys typed ahead at a terminal. Piped input keeps every byte: its keys are
// the answers to the questions still to come.
void flush_keyboard(Console& console);

// Waits for one key and drops it; nothing is printed. At the end of piped input the run
// ends as finish_run does.
void wait_for_key(Console& console);

// The next key, waiting as long as it takes; nothing once no key will ever come.
std::optional<platform::Key> next_key(Console& console);

// Ends the run: colour 7, an empty line, the cursor shown. Never returns (throws RunEnded).
[[noreturn]] void finish_run(Console& console);
// The same with another exit status (the error trap, an interrupt).
[[noreturn]] void end_run(Console& console, int exit_status);

// Ctrl+C typed at a terminal ends the run (exit status 130), as Ctrl+Break did on the PC.
// The terminal normally sends it as SIGINT (make_standard_console); where it arrives as a
// key (a terminal whose interrupt key is another one) it ends the run here, at the next
// question. Piped bytes never interrupt.
void end_on_interrupt(Console& console, const platform::Key& key);

// Seconds since `start` on the time of day of `clock`, across midnight too.
double seconds_since(platform::Clock& clock, double start);

// Letters a to z in capitals; every other code as it is.
constexpr int upper_key(int code) {
  return code >= 'a' && code <= 'z' ? code - 32 : code;
}

}  // namespace orvu
