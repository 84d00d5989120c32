// The one-line editor of the viewer's prompts (text to find, file names).
#pragma once

#include <string>
#include <string_view>

#include "platform/keys.h"
#include "viewer/screen/screen.h"

namespace orvuman {

struct InputResult {
  std::string text;          // the edited text; the starting text again after Esc
  platform::Key end_key;     // Enter (13), Esc (27), or extended Up (0x48) or Down (0x50)
  bool input_ended = false;  // the keys ran out: treated as Esc
};

// Writes `prompt` at (x, y) in bright white on the console's background, a field of
// `width` cells after it (black on light grey on monochrome, bright white on blue on
// colour) holding `text`, and edits there until Enter, Esc, Up or Down. Afterwards prompt
// and result are written again in the console attribute, with spaces over the rest of the
// field. Insert mode is the screen's and survives between inputs.
InputResult input_field(Screen& screen, int x, int y, int width, std::string_view prompt,
                        std::string_view text);

}  // namespace orvuman
