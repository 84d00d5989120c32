// Find and repeat: a text looked for line by line, without regard to the case of the letters
// a..z, in the whole manual or in the section on the screen. The first line that holds it
// comes to row 12 with the text marked; repeat goes on from the line after it.
#pragma once

#include <string>

#include "platform/clock.h"
#include "viewer/ui/commands.h"

namespace orvuman {

class Viewer;

// What the search keeps for the whole run.
struct FindState {
  std::string text;    // the last text entered (empty at start)
  std::string folded;  // the same with a..z turned into A..Z
  bool global = true;  // the whole manual, else the section that was on the screen
  int range_start = 1;
  int range_end = 0;
  int resume = 0;  // the line after the last match
};

// The row of the page that a found line is brought to, when the manual allows.
inline constexpr int FOUND_ROW = 12;
// How long an unsuccessful search is reported on the key line.
inline constexpr double UNSUCCESSFUL_SECONDS = 1.5;
// The search looks for Esc and shows how far it has got every this many lines.
inline constexpr int FIND_PROGRESS_LINES = 80;

// F (`repeating` false): asks for the text and the scope, then searches the range from its
// start. R, and Enter right after a find (`repeating` true): searches again with the same
// text, scope and range from the line after the last match. A text found comes into view
// marked; a text not found is reported on the key line for 1.5 seconds of `clock`. Gives
// the page as it is then to be shown.
PageUpdate find_text(Viewer& viewer, FindState& state, platform::Clock& clock, bool repeating);

// The key-line texts of an unsuccessful search.
std::string unsuccessful_message(bool repeating, bool global);

}  // namespace orvuman
