// The viewer's screen on the user's terminal: alternate screen, raw keyboard, the video
// buffer presented as UTF-8 text with colours. Opening checks that the terminal can show
// the 80-column screen; when it cannot, the caller prints the message and ends.
#pragma once

#include <memory>
#include <string>

#include "viewer/screen/screen.h"

namespace orvuman {

enum class TerminalStatus {
  Ready,
  NotATerminal,  // standard output is not a terminal
  TooNarrow,     // fewer than 80 columns
  TooFewRows,    // fewer rows than the layout needs
  WriteFailed,   // the terminal could not be written to
};

struct TerminalOpening {
  TerminalStatus status = TerminalStatus::NotATerminal;
  int columns = 0;  // the terminal's size as found
  int rows = 0;
  int minimum_rows = PC_SCREEN_ROWS;  // the fewest rows the caller's layout can use
  std::unique_ptr<Screen> screen;     // set when status is Ready
  bool ready() const { return status == TerminalStatus::Ready; }
  // A clear line for the user when the screen could not be opened (empty when Ready).
  std::string message() const;
};

// Opens the viewer's screen on the terminal of standard output, with keys from standard
// input: R is the terminal's height (at most MAX_SCREEN_ROWS), refused below
// `minimum_rows`. When the environment sets
// NO_COLOR, the screen is monochrome. The terminal is restored when the screen is
// destroyed, at exit and on SIGINT, SIGTERM and SIGHUP; release_terminal() and
// reclaim_terminal() hand it to a child program and back.
TerminalOpening open_terminal_screen(int minimum_rows);

// The message for a status and a terminal size.
std::string terminal_status_message(TerminalStatus status, int columns, int rows, int minimum_rows);

}  // namespace orvuman
