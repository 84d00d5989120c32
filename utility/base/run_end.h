// How a run of ORVU ends, and the exit statuses it ends with.
#pragma once

namespace orvu {

// How a run ends: finish_run throws this, and only the program's entry (run_orvu) catches
// it. It is no error and deliberately not a std::exception, so that no handler for
// failures takes it by mistake. Code that must clean up lets it pass (RAII).
struct RunEnded {
  int exit_status = 0;
};

// Exit statuses, for scripts. finish_run ends a run with EXIT_NORMAL, which the program's
// entry turns into what the run did: EXIT_NORMAL when every selected file was completed (or
// the help was shown), EXIT_REFUSED when nothing was done because of the command line or the
// folder, EXIT_PARTLY_DONE or EXIT_NOTHING_DONE when files were selected and some, or none,
// were completed. The others are given as they are.
inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_TRAPPED = 1;        // the error trap ended the run
inline constexpr int EXIT_REFUSED = 2;        // nothing done: the command line or the folder
inline constexpr int EXIT_PARTLY_DONE = 3;    // some selected files completed, not all
inline constexpr int EXIT_NOTHING_DONE = 4;   // files selected, none completed
inline constexpr int EXIT_INTERRUPTED = 130;  // Ctrl+C at a terminal (128 + SIGINT)

}  // namespace orvu
