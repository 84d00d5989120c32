// The signals that end a program, and what the program does on its way out when one comes.
// Every signal that ends a process by default (Ctrl+C, kill, a terminal closed under the
// program, timers and limits run out, the real-time signals, ...) runs the steps the program's
// units added, in order, then ends the program as the signal would have (its exit status,
// 128 + the signal's number). The signals that tell of a crash (a bad address, an illegal
// instruction, an abort, ...) run the steps as a crash, then end the program with the
// signal's own action, so that the core dump and the status stay. A signal the program was
// started with ignored (as under nohup) stays ignored.
#pragma once

#include <signal.h>

namespace platform {

enum class Ending {
  Signal,  // an ending signal: the steps put things in order
  Crash,   // the program itself failed: its memory may not be trusted
};

// A step on the way out: nothing but system calls, as a signal handler may make.
using EndingStep = void (*)(Ending);

// The order of the steps: the files first, then the terminal.
inline constexpr int ENDING_STEP_FILES = 0;
inline constexpr int ENDING_STEP_TERMINAL = 1;

// Adds the step of `rank` (one step for each rank).
void add_ending_step(int rank, EndingStep step);

// Installs the handlers, once.
void install_ending_signal_handlers();

// While one lives, the ending signals wait (a step that the handler would run too is under
// way); the crash signals never do.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_;  // the signal mask before
};

}  // namespace platform
