// The problem display: every problem with one file is shown here and answered.
//
// The lines are printed, the speaker beeps, and the kind of the problem decides the
// question: a file that cannot be processed asks "Try the next file? (Y/N) " (default Y),
// a target that cannot be written asks "Try this file again? (Y/N) " (default N), a
// notice asks nothing. An answer that stops the work ends the run through finish_run.
#pragma once

#include "utility/base/console.h"
#include "utility/base/problem.h"

namespace orvu {

// What the caller does after report_problem returned.
enum class ProblemOutcome {
  GoOn,       // a notice, or the collection pass's display when no file was selected
  NextFile,   // go on with the next file
  RetryFile,  // try the same file again (after a failed write)
};

// Prints and empties `lines`, beeps, and asks what the kind calls for. `kind` may change:
// a failed write that is not retried on a file before the last becomes SkipFile and asks
// the next-file question. Ends the run (throws RunEnded) when the answer, or the case,
// stops the work:
//   SkipFile, not the last file: Y next file, anything else ends;
//   WriteFailed: Y retry; otherwise the next-file question, or the end on the last file;
//   Notice: goes on;
//   None, or SkipFile on the last file: goes on when no file was selected at all (the
//   collection pass's no-match display), ends otherwise.
ProblemOutcome report_problem(Console& console, ProblemLines& lines, ProblemKind& kind,
                              bool last_file, bool any_file_selected);

// The same for a Problem that a module returned: its lines go after any already in
// `lines`, and its kind is updated as above.
ProblemOutcome report_problem(Console& console, ProblemLines& lines, Problem& problem,
                              bool last_file, bool any_file_selected);

}  // namespace orvu
