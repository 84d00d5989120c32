// The terminal presentation of the video buffer: ANSI/VT escape sequences that make the
// terminal show what the buffer holds, sending only what differs from what it already
// shows. Code page 437 characters go out as UTF-8, attributes as the PC's 16 foreground
// and 16 background colours (or bright, underline and reverse in monochrome), the cursor
// shape through DECSCUSR, and a one-line scroll as a scroll region with a line delete or
// insert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/screen/video_buffer.h"

namespace orvuman {

// Sent once when the viewer takes the terminal: alternate screen, no automatic wrap at the
// last column, plain colours, a clear screen.
extern const std::string_view TERMINAL_ENTER_SEQUENCE;
// Sent on every way out: plain colours, whole-screen scrolling, automatic wrap, the
// terminal's own cursor shape, the cursor shown, the normal screen back.
extern const std::string_view TERMINAL_LEAVE_SEQUENCE;

// The UTF-8 of the glyph the PC shows for byte c. Never a control character.
std::string_view cp437_glyph_utf8(std::uint8_t c);

// The SGR sequence selecting attribute `attr`. In colour, bit 7 is a bright background
// while blinking is off and blinking while it is on; monochrome follows the PC's
// monochrome display (0x70 reverse, foreground 1 underlined, bit 3 bright).
std::string attr_sgr(std::uint8_t attr, bool monochrome, bool blink);

// DECSCUSR's number for a cursor shape (1 blinking block, 3 blinking underline), from the
// shape's scan lines on a cell of `cell_lines` lines (8 colour, 14 monochrome).
int cursor_style_number(CursorShape shape, int cell_lines);

class Presenter {
 public:
  Presenter(int rows, bool monochrome);
  // The bytes that bring the terminal from what it shows to what `screen` holds, applying
  // the pending one-line scrolls first. Afterwards the presenter takes the terminal to
  // show exactly the screen.
  std::string frame(const Frame& screen, const std::vector<Scroll>& scrolls, bool bell);
  // The terminal shows something unknown (a fresh start, a resize, a failed write): the
  // next frame clears it and draws every cell.
  void forget();

 private:
  void move_to(std::string& out, int x, int y);
  void set_attr(std::string& out, std::uint8_t attr);
  void apply_scroll(std::string& out, const Scroll& s, int count);
  // The frame's steps: the pending scrolls, the changed cells of row y, the cursor.
  void apply_scrolls(std::string& out, const std::vector<Scroll>& scrolls);
  void draw_row(std::string& out, const std::vector<Cell>& cells, int y);
  void show_cursor(std::string& out, const Frame& screen);

  int rows_;
  bool monochrome_;
  bool blink_ = true;
  bool cleared_ = false;             // false: the terminal must be cleared first
  std::vector<std::int32_t> shown_;  // ch | attr << 8 per cell; -1 unknown
  int attr_ = -1;                    // attribute last selected; -1 unknown
  int at_x_ = -1, at_y_ = -1;        // terminal cursor; -1 unknown
  int cursor_shown_ = -1;            // 1 shown, 0 hidden, -1 unknown
  int cursor_style_ = -1;            // DECSCUSR number last sent
};

}  // namespace orvuman
