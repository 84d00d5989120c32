// What the viewer keeps for the whole run (the screen's height and display, the page's place,
// the colours, the topic last chosen), and how its commands read key codes.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/screen/video_buffer.h"
#include "viewer/ui/colour_schemes.h"

namespace orvuman {

// Key codes fold like letters (a..z to A..Z) before they are looked at, extended keys too,
// so several extended keys share a binding (Ctrl+Left 0x73 acts as Del 0x53).
constexpr std::uint8_t fold_key_code(std::uint8_t code) {
  return (code >= 0x61 && code <= 0x7A) ? static_cast<std::uint8_t>(code - 0x20) : code;
}

// What the viewer keeps for the whole run.
struct ViewState {
  int rows = 25;  // R: row 1 the status row, rows 2..R-1 the text, row R the key line
  DisplayKind display = DisplayKind::EgaVga;
  int top = 1;    // the manual line on row 2
  int shift = 0;  // h: columns scrolled off to the left, 0..193
  ColourScheme colours = colour_scheme(0);
  std::uint8_t found_attr = 0x30;   // text found by a search
  std::uint8_t prompt_attr = 0x1F;  // prompts, progress, messages that wait for Esc
  std::uint8_t start_attr = 0x07;   // the console colour before the viewer started
  std::string indent;               // the margin's blanks
  int menu_selection = 1;           // the topic last chosen in the topic menu
  bool find_pending = false;        // Enter repeats the last search
};

}  // namespace orvuman
