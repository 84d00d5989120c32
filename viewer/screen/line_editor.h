// The one-line editor of the viewer's prompts (text to find, file names).
#pragma once

#include <cstdint>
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

// The same editor for a caller that lays the screen out anew while the user types (the
// terminal got a new height): move_to_row draws the prompt, the field with what has been
// typed so far and the cursor again on another row, and the editing goes on there.
class LineEditor {
 public:
  LineEditor(Screen& screen, int x, int y, int width, std::string_view prompt,
             std::string_view text);
  InputResult run();
  void move_to_row(int y);

 private:
  int length() const { return static_cast<int>(t_.size()); }
  void draw_field();
  void draw_prompt();
  // What a key does to the field; true when it ends the input.
  bool take_ordinary(std::uint8_t c, bool first_key);
  bool take_extended(std::uint8_t scan);
  // A typeable character put in at the cursor (over the starting text on the first key).
  void type(std::uint8_t c, bool first_key);
  // Prompt and result written again in the console attribute, the field's rest blank.
  void show_result(const std::string& text);

  Screen& screen_;
  int x_, y_, width_;
  std::string prompt_, start_text_;
  std::uint8_t console_attr_, prompt_attr_, field_attr_;
  int f_;          // the field's first column
  std::string t_;  // the text as it stands
  int i_ = 1;      // the cursor's place in the field, 1..width
  bool running_ = false;
};

}  // namespace orvuman
