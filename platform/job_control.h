// A full-screen program as a job of the user's shell (ORVUMAN). Stopped (kill -TSTP, or Ctrl+Z
// while a program it runs has the terminal) it hands the terminal back as the shell had it: the
// keyboard modes and the restore sequence (terminal.h), the normal screen; then it stops.
// Continued (fg), it is told so, and takes the terminal again itself: raw keys, the alternate
// screen, everything drawn anew. Kept apart from terminal.h, whose handlers end a program.
#pragma once

#include <signal.h>

namespace platform::job_control {

// Handles SIGTSTP and SIGCONT for as long as it lives (one at a time). A program started with
// SIGTSTP ignored keeps it ignored, as a shell without job control asked.
class StopHandlers {
 public:
  StopHandlers();
  ~StopHandlers();
  StopHandlers(const StopHandlers&) = delete;
  StopHandlers& operator=(const StopHandlers&) = delete;

 private:
  struct sigaction previous_stop_ {};
  struct sigaction previous_continue_ {};
  bool installed_ = false;
};

// True once after each continue since the last call: the terminal is to be taken again.
bool take_continued();
// How many times the viewer was continued so far.
unsigned continues();

// Stops the viewer as a job, as a stop from outside does (its handler hands the terminal back
// first), and returns once it is continued; at once where nothing can continue it (a process
// group no shell controls, a stop ignored).
void stop_self();

// Keeps a stop off while it lives: a stop that comes meanwhile waits until it ends, so that it
// never falls in the middle of what is written to the terminal or of a change of its modes.
class StopsDeferred {
 public:
  StopsDeferred();
  ~StopsDeferred();
  StopsDeferred(const StopsDeferred&) = delete;
  StopsDeferred& operator=(const StopsDeferred&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace platform::job_control
