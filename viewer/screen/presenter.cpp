#include "viewer/screen/presenter.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/pc_colours.h"

namespace orvuman {

const std::string_view TERMINAL_ENTER_SEQUENCE = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
const std::string_view TERMINAL_LEAVE_SEQUENCE =
    "\x1b[0m\x1b[r\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";

namespace {

// Cells of a row that have not changed but lie between changed ones are written again
// when the gap is at most this wide: cheaper than moving the cursor over them.
constexpr int REWRITE_GAP = 4;

std::array<std::string, 256> make_glyph_table() {
  std::array<std::string, 256> table;
  for (int c = 0; c < 256; ++c) {
    char32_t u = platform::cp437_to_unicode(static_cast<unsigned char>(c));
    // A cell may never send the terminal a control character (nor an invalid code point).
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || (u >= 0xD800 && u < 0xE000) || u > 0x10FFFF) {
      u = c == 0 ? U' ' : U'?';
    }
    table[c] = platform::unicode_to_utf8(u);
  }
  return table;
}

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

bool mono_invisible(std::uint8_t attr) {
  return (attr & 0x77) == 0;
}

}  // namespace

std::string_view cp437_glyph_utf8(std::uint8_t c) {
  static const std::array<std::string, 256> table = make_glyph_table();
  return table[c];
}

std::string attr_sgr(std::uint8_t attr, bool monochrome, bool blink) {
  std::string out = "\x1b[";
  if (monochrome) {
    out += '0';
    const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    if (bg == 7 && fg == 0) {
      out += ";7";
    } else if (bg == 0 && fg == 1) {
      out += ";4";
    }
    if (attr & 0x08) out += ";1";
    if ((attr & 0x80) && blink) out += ";5";
  } else {
    const int f = attr & 0x0F, b = (attr >> 4) & 0x0F;
    append_number(out, platform::ansi_foreground(f));
    out += ';';
    if (blink) {
      // Bit 7 blinks: the background is one of the eight dark colours.
      append_number(out, platform::ansi_background(b & 7));
      out += (b & 8) ? ";5" : ";25";
    } else {
      append_number(out, platform::ansi_background(b));
    }
  }
  out += 'm';
  return out;
}

int cursor_style_number(CursorShape shape, int cell_lines) {
  const int start = shape.start;
  const int end = std::min<int>(shape.end, cell_lines - 1);
  const int thickness = end - start + 1;
  // A thin shape at the foot of the cell is an underline; anything taller is a block.
  if (end >= cell_lines - 2 && thickness <= std::max(2, cell_lines / 4)) return 3;
  return 1;
}

Presenter::Presenter(int rows, bool monochrome)
    : rows_(rows),
      monochrome_(monochrome),
      shown_(static_cast<std::size_t>(rows) * SCREEN_COLUMNS, -1) {}

void Presenter::forget() {
  cleared_ = false;
  std::fill(shown_.begin(), shown_.end(), -1);
  attr_ = -1;
  at_x_ = at_y_ = -1;
  cursor_shown_ = -1;
  cursor_style_ = -1;
}

void Presenter::move_to(std::string& out, int x, int y) {
  if (at_x_ == x && at_y_ == y) return;
  if (at_y_ == y && at_x_ > 0 && x > at_x_) {
    out += "\x1b[";
    if (x - at_x_ > 1) append_number(out, x - at_x_);
    out += 'C';
  } else {
    out += "\x1b[";
    append_number(out, y);
    if (x > 1) {
      out += ';';
      append_number(out, x);
    }
    out += 'H';
  }
  at_x_ = x;
  at_y_ = y;
}

void Presenter::set_attr(std::string& out, std::uint8_t attr) {
  if (attr_ == attr) return;
  std::string sgr = attr_sgr(attr, monochrome_, blink_);
  if (attr_ < 0 || sgr != attr_sgr(static_cast<std::uint8_t>(attr_), monochrome_, blink_))
    out += sgr;
  attr_ = attr;
}

void Presenter::apply_scroll(std::string& out, const Scroll& s, int count) {
  const int height = s.y2 - s.y1 + 1;
  count = std::min(count, height);
  auto row = [&](int y) { return shown_.begin() + static_cast<long>(y - 1) * SCREEN_COLUMNS; };
  if (count < height) {
    // The freed rows take the terminal's plain background; they are drawn afterwards.
    out += "\x1b[0m\x1b[";
    append_number(out, s.y1);
    out += ';';
    append_number(out, s.y2);
    out += "r\x1b[";
    append_number(out, s.y1);
    out += "H\x1b[";
    if (count > 1) append_number(out, count);
    out += s.up ? 'M' : 'L';
    out += "\x1b[r";
    attr_ = -1;
    at_x_ = at_y_ = -1;
    if (s.up) {
      std::copy(row(s.y1 + count), row(s.y2 + 1), row(s.y1));
      std::fill(row(s.y2 - count + 1), row(s.y2 + 1), -1);
    } else {
      std::copy_backward(row(s.y1), row(s.y2 - count + 1), row(s.y2 + 1));
      std::fill(row(s.y1), row(s.y1 + count), -1);
    }
  } else {
    std::fill(row(s.y1), row(s.y2 + 1), -1);
  }
}

std::string Presenter::frame(const Frame& screen, const std::vector<Scroll>& scrolls, bool bell) {
  std::string body;
  if (screen.blink_enabled != blink_) {
    // Bit 7 means something else now: every cell is drawn again, starting from plain
    // attributes so that no blinking is left over.
    blink_ = screen.blink_enabled;
    std::fill(shown_.begin(), shown_.end(), -1);
    if (cleared_) body += "\x1b[0m";
    attr_ = -1;
  }
  if (!cleared_) {
    body += "\x1b[0m\x1b[H\x1b[2J";
    std::fill(shown_.begin(), shown_.end(), -1);
    attr_ = -1;
    at_x_ = at_y_ = 1;
    cleared_ = true;
  } else {
    apply_scrolls(body, scrolls);
  }
  for (int y = 1; y <= rows_; ++y) draw_row(body, screen.cells, y);

  std::string out;
  if (!body.empty() && cursor_shown_ != 0) {
    out += "\x1b[?25l";  // no cursor flying about while the frame is drawn
    cursor_shown_ = 0;
  }
  out += body;
  show_cursor(out, screen);
  if (bell) out += '\a';
  return out;
}

void Presenter::apply_scrolls(std::string& out, const std::vector<Scroll>& scrolls) {
  // Consecutive scrolls of the same rows in the same direction become one operation.
  for (std::size_t i = 0; i < scrolls.size();) {
    std::size_t j = i + 1;
    while (j < scrolls.size() && scrolls[j].y1 == scrolls[i].y1 && scrolls[j].y2 == scrolls[i].y2 &&
           scrolls[j].up == scrolls[i].up) {
      ++j;
    }
    const Scroll& s = scrolls[i];
    if (s.y1 >= 1 && s.y2 <= rows_ && s.y1 <= s.y2) apply_scroll(out, s, static_cast<int>(j - i));
    i = j;
  }
}

void Presenter::draw_row(std::string& out, const std::vector<Cell>& cells, int y) {
  auto wanted = [&](std::size_t i) {
    return static_cast<std::int32_t>(cells[i].ch | (cells[i].attr << 8));
  };
  const std::size_t base = static_cast<std::size_t>(y - 1) * SCREEN_COLUMNS;
  int x = 0;
  while (x < SCREEN_COLUMNS) {
    if (shown_[base + x] == wanted(base + x)) {
      ++x;
      continue;
    }
    int last = x;
    for (int j = x + 1; j < SCREEN_COLUMNS && j - last <= REWRITE_GAP; ++j) {
      if (shown_[base + j] != wanted(base + j)) last = j;
    }
    move_to(out, x + 1, y);
    for (int k = x; k <= last; ++k) {
      const Cell& c = cells[base + k];
      set_attr(out, c.attr);
      out +=
          (monochrome_ && mono_invisible(c.attr)) ? std::string_view(" ") : cp437_glyph_utf8(c.ch);
      shown_[base + k] = wanted(base + k);
    }
    at_x_ += last - x + 1;
    // At the last column the terminal's cursor waits there (wrapping is off); take it as
    // unknown rather than rely on how each terminal counts it.
    if (at_x_ > SCREEN_COLUMNS) at_x_ = at_y_ = -1;
    x = last + 1;
  }
}

void Presenter::show_cursor(std::string& out, const Frame& screen) {
  if (!screen.cursor_visible) {
    if (cursor_shown_ != 0) {
      out += "\x1b[?25l";
      cursor_shown_ = 0;
    }
    return;
  }
  const int lines = screen.display == DisplayKind::Monochrome ? 14 : 8;
  const int style = cursor_style_number(screen.cursor_shape, lines);
  if (style != cursor_style_) {
    out += "\x1b[";
    append_number(out, style);
    out += " q";
    cursor_style_ = style;
  }
  move_to(out, std::clamp(screen.cursor_x, 1, SCREEN_COLUMNS),
          std::clamp(screen.cursor_y, 1, rows_));
  if (cursor_shown_ != 1) {
    out += "\x1b[?25h";
    cursor_shown_ = 1;
  }
}

}  // namespace orvuman
