// What the screen's video buffer is made of, and what a frame of it gives the presenter: the
// cells of 80 columns by R rows, the display kind, the cursor and the scrolls waiting.
#pragma once

#include <cstdint>
#include <vector>

namespace orvuman {

inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int PC_SCREEN_ROWS = 25;  // the PC's screen, and a terminal that tells no size
inline constexpr int MAX_SCREEN_ROWS = 255;
inline constexpr int MAX_SAVED_WINDOWS = 10;

// The viewer's display kinds, numbered as the viewer counts them.
enum class DisplayKind : std::uint8_t {
  Monochrome = 1,  // video mode 7: bright, underlined and reverse text, no colours
  Cga = 2,         // colour without EGA/VGA
  EgaVga = 3,      // colour with EGA/VGA (what a colour terminal is)
};

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Cursor shape as the start and end scan line of the character cell.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  bool operator==(const CursorShape&) const = default;
};
inline constexpr CursorShape CURSOR_NORMAL_COLOUR{6, 7};
inline constexpr CursorShape CURSOR_NORMAL_MONO{12, 13};
inline constexpr CursorShape CURSOR_HIDDEN{14, 0};

// Attribute of foreground f and background b (0..15 each): b x 16 + f.
constexpr std::uint8_t make_attr(int f, int b) {
  return static_cast<std::uint8_t>((b * 16 + f) & 0xFF);
}

// A one-line scroll waiting to be presented.
struct Scroll {
  int y1, y2;
  bool up;
};

// What the presenter shows of the screen.
struct Frame {
  const std::vector<Cell>& cells;  // row by row
  bool blink_enabled;
  bool cursor_visible;
  CursorShape cursor_shape;
  DisplayKind display;
  int cursor_x, cursor_y;
};

}  // namespace orvuman
