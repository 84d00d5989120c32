/*
 * Shows a problem and turns its kind, with the keys pressed, into what the caller does next. Both
 * overloads end in one loop, which takes a second turn only after a declined retry. Paths that
 * stop the work leave by the exception finish_run throws, so nothing after those calls runs.
 */
#include "utility/base/problem_display.h"

#include "utility/base/console_helpers.h"

namespace orvu {
namespace {

// Asks a Y/N question with its default and countdown; true for Y.
bool ask_yes(Console& console, int default_key) {
  const int key = read_key(console, default_key).code;
  console.show_cursor(false);
  return key == KEY_Y;
}

}  // namespace

ProblemOutcome report_problem(Console& console, ProblemLines& lines, ProblemKind& kind,
                              bool last_file, bool any_file_selected) {
  console.end_line();
  for (std::string& line : lines.lines) {
    if (!line.empty()) console.print_line(line);
  }
  lines.clear();
  console.beep();
  while (true) {
    console.end_line();
    if (!last_file && kind == ProblemKind::SkipFile) {
      console.show_cursor(true);
      console.print("Try the next file? (Y/N) ");
      if (ask_yes(console, KEY_Y)) return ProblemOutcome::NextFile;
      finish_run(console);
    }
    if (kind == ProblemKind::WriteFailed) {
      console.print("Try this file again? (Y/N) ");
      console.show_cursor(true);
      if (ask_yes(console, KEY_N)) return ProblemOutcome::RetryFile;
      if (last_file) finish_run(console);
      // The caller sees this change through the reference. The file is not the last one here, so
      // the next turn is sure to ask the next-file question.
      kind = ProblemKind::SkipFile;
      continue;  // on to the next-file question, after an empty line
    }
    if (kind == ProblemKind::Notice) return ProblemOutcome::GoOn;
    if (!any_file_selected) return ProblemOutcome::GoOn;
    finish_run(console);
  }
}

ProblemOutcome report_problem(Console& console, ProblemLines& lines, Problem& problem,
                              bool last_file, bool any_file_selected) {
  // Lines that find no empty place are dropped: with five already in use, a problem of three loses
  // its last.
  lines.add_all(problem.lines);
  return report_problem(console, lines, problem.kind, last_file, any_file_selected);
}

}  // namespace orvu
