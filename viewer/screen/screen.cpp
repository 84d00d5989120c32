/*
 * Holds the screen as a buffer of character and attribute cells and brings it to the terminal on
 * demand. Drawing calls change only the buffer, and scrolls are noted as well; present() passes
 * both to the Presenter and writes the bytes it returns. get_key() presents before it waits and
 * follows changes of the terminal's size between slices. From release_terminal() to
 * reclaim_terminal() the terminal belongs to others: present() sends no frame, and the console
 * calls write directly. When the terminal's contents become uncertain, the presenter is made to
 * forget them and the next frame draws everything.
 */
#include "viewer/screen/screen.h"

#include <algorithm>

#include "viewer/screen/presenter.h"

namespace orvuman {

namespace {

// A key is waited for in slices, so that a resized terminal is drawn again while the
// user is not typing.
constexpr double KEY_WAIT_SLICE = 0.25;

int clamp_int(int v, int lo, int hi) {
  return std::min(std::max(v, lo), hi);
}

}  // namespace

std::string repeat_char(char ch, int n) {
  return n > 0 ? std::string(n, ch) : std::string();
}

// The result has exactly `width` characters, so longer text is cut: width 4 turns "ab" into "ab  "
// and "abcdef" into "abcd".
std::string pad_right(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// Unlike pad_right, this does not cut: 1234 at width 3 stays "1234", and -5 at width 4 becomes "
// -5".
std::string pad_left(long long value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Style 1 has single lines, 2 double ones, 3 double verticals with single horizontals, and 4 the
// reverse. Any other style is itself the character for the whole frame, so 0xDB gives a solid
// border.
FrameChars frame_chars(int style) {
  switch (style) {
    case 0:
      return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1:
      return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    case 2:
      return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    case 3:
      return {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA};
    case 4:
      return {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};
    default: {
      auto c = static_cast<std::uint8_t>(style & 0xFF);
      return {c, c, c, c, c, c};
    }
  }
}

// ---- Screen

Screen::Screen(int rows, DisplayKind kind, platform::KeySource* keys)
    : rows_(clamp_int(rows, 1, MAX_SCREEN_ROWS)),
      kind_(kind),
      cells_(static_cast<std::size_t>(rows_) * SCREEN_COLUMNS),
      shape_(kind == DisplayKind::Monochrome ? CURSOR_NORMAL_MONO : CURSOR_NORMAL_COLOUR),
      keys_(keys) {}

Screen::~Screen() = default;

bool Screen::resize(int rows) {
  // A saved window holds cells for a rectangle of the present size, and close_window() writes them
  // back unclipped, so the size must not change while one is open.
  if (!windows_.empty()) return false;
  rows = clamp_int(rows, 1, MAX_SCREEN_ROWS);
  if (rows != rows_) {
    // Rows lie one after another at a fixed width, so a change at the vector's end keeps the upper
    // rows in place: shrinking drops the bottom rows, growing adds blank ones.
    cells_.resize(static_cast<std::size_t>(rows) * SCREEN_COLUMNS, Cell{});
    rows_ = rows;
    cursor_y_ = std::min(cursor_y_, rows_);
    // A Presenter is built for a fixed number of rows, so a new height needs a new one.
    if (presenter_) presenter_ = std::make_unique<Presenter>(rows_, output_->monochrome());
  }
  scrolls_.clear();
  if (pending_rows_ == rows_) pending_rows_ = 0;
  repaint_all();
  return true;
}

// Coordinates count from 1. Outside the buffer the result is null, which callers must check unless
// they have clipped first.
Cell* Screen::at(int x, int y) {
  if (x < 1 || x > SCREEN_COLUMNS || y < 1 || y > rows_) return nullptr;
  return &cells_[static_cast<std::size_t>(y - 1) * SCREEN_COLUMNS + (x - 1)];
}

Cell Screen::cell(int x, int y) const {
  if (x < 1 || x > SCREEN_COLUMNS || y < 1 || y > rows_) return Cell{};
  return cells_[static_cast<std::size_t>(y - 1) * SCREEN_COLUMNS + (x - 1)];
}

std::string Screen::row_text(int y) const {
  std::string out;
  for (int x = 1; x <= SCREEN_COLUMNS; ++x) out.push_back(static_cast<char>(cell(x, y).ch));
  return out;
}

namespace {

// The cell offsets of a run of n cells from (x, y), going on past column 80 into the next
// row as the PC's buffer does; offsets outside the buffer are skipped by the callers.
long long cell_offset(int x, int y) {
  return static_cast<long long>(y - 1) * SCREEN_COLUMNS + (x - 1);
}

}  // namespace

// Text runs on into the next row: "ABC" at (79, 1) fills offsets 78, 79 and 80, the last being
// column 1 of row 2. Characters before or after the buffer are dropped but still counted, so the
// rest keep their places.
void Screen::put_text(int x, int y, std::uint8_t attr, std::string_view text) {
  long long off = cell_offset(x, y);
  const long long size = static_cast<long long>(cells_.size());
  for (char c : text) {
    if (off >= 0 && off < size) cells_[off] = Cell{static_cast<std::uint8_t>(c), attr};
    ++off;
  }
}

void Screen::put_chars(int x, int y, std::string_view text) {
  long long off = cell_offset(x, y);
  const long long size = static_cast<long long>(cells_.size());
  for (char c : text) {
    if (off >= 0 && off < size) cells_[off].ch = static_cast<std::uint8_t>(c);
    ++off;
  }
}

void Screen::put_attrs(int x, int y, std::uint8_t attr, int n) {
  long long off = cell_offset(x, y);
  const long long size = static_cast<long long>(cells_.size());
  for (int i = 0; i < n; ++i, ++off) {
    if (off >= 0 && off < size) cells_[off].attr = attr;
  }
}

void Screen::put_text_fb(int x, int y, int f, int b, std::string_view text) {
  put_text(x, y, make_attr(f, b), text.substr(0, SCREEN_COLUMNS));
}

void Screen::put_centred(int x1, int x2, int y, int f, int b, std::string_view text) {
  put_centred_attr(x1, x2, y, make_attr(f, b), text.substr(0, SCREEN_COLUMNS));
}

// An odd spare cell goes to the right: 5 characters in columns 1 to 80 leave 75, so the text
// starts at 1 + 37 = 38. Text as wide as the range or wider starts at x1 and is not cut at x2.
void Screen::put_centred_attr(int x1, int x2, int y, std::uint8_t attr, std::string_view text) {
  const long long w = static_cast<long long>(x2) - x1 + 1;
  const long long n = static_cast<long long>(text.size());
  const int x = n < w ? static_cast<int>(x1 + (w - n) / 2) : x1;
  put_text(x, y, attr, text);
}

void Screen::fill_rect(int x1, int y1, int x2, int y2, int f, int b, std::uint8_t ch) {
  const std::uint8_t attr = make_attr(f, b);
  // After this clipping every position exists, so at() cannot return null in the loops; reversed
  // corners leave them empty.
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, SCREEN_COLUMNS);
  y2 = std::min(y2, rows_);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) *at(x, y) = Cell{ch, attr};
  }
}

void Screen::clear_rect(int x1, int y1, int x2, int y2, int f, int b) {
  fill_rect(x1, y1, x2, y2, f, b, ' ');
}

void Screen::draw_box(int x1, int y1, int x2, int y2, int f, int b, int style) {
  const std::uint8_t attr = make_attr(f, b);
  const FrameChars fc = frame_chars(style);
  auto put = [&](int x, int y, std::uint8_t ch) {
    if (Cell* c = at(x, y)) *c = Cell{ch, attr};
  };
  // Only the columns and rows that exist are drawn; the loops never run beyond them.
  const int hx1 = std::max(x1 + 1, 1), hx2 = std::min(x2 - 1, SCREEN_COLUMNS);
  const int vy1 = std::max(y1 + 1, 1), vy2 = std::min(y2 - 1, rows_);
  put(x1, y1, fc.top_left);
  for (int x = hx1; x <= hx2; ++x) put(x, y1, fc.horizontal);
  put(x2, y1, fc.top_right);
  for (int y = vy1; y <= vy2; ++y) {
    put(x1, y, fc.vertical);
    put(x2, y, fc.vertical);
  }
  put(x1, y2, fc.bottom_left);
  for (int x = hx1; x <= hx2; ++x) put(x, y2, fc.horizontal);
  put(x2, y2, fc.bottom_right);
}

// Moves rows y1..y2 by one in the buffer, blanks the freed row and notes the scroll, so that
// present() can have the terminal move its own rows instead of drawing them again. Text written
// afterwards needs no note, since the presenter compares the cells.
void Screen::scroll(int y1, int y2, std::uint8_t attr, bool up) {
  y1 = std::max(y1, 1);
  y2 = std::min(y2, rows_);
  if (y1 > y2) return;
  auto row = [&](int y) { return cells_.begin() + static_cast<long>(y - 1) * SCREEN_COLUMNS; };
  // A range of one row has nothing to move and is only blanked.
  if (y1 < y2) {
    if (up) {
      std::copy(row(y1 + 1), row(y2 + 1), row(y1));
    } else {
      // The ranges overlap while moving down, so the copy starts at the end; otherwise the first
      // row would be repeated over the others.
      std::copy_backward(row(y1), row(y2), row(y2 + 1));
    }
  }
  const int freed = up ? y2 : y1;
  std::fill(row(freed), row(freed + 1), Cell{' ', attr});
  scrolls_.push_back(Scroll{y1, y2, up});
}

void Screen::scroll_up(int y1, int y2, std::uint8_t attr) {
  scroll(y1, y2, attr, true);
}
void Screen::scroll_down(int y1, int y2, std::uint8_t attr) {
  scroll(y1, y2, attr, false);
}

bool Screen::open_window(int x1, int y1, int x2, int y2, int f, int b, int style) {
  // A refusal happens before anything is saved or drawn, so the caller must not close a window
  // that did not open.
  if (open_windows() >= MAX_SAVED_WINDOWS) return false;
  if (x1 < 1 || y1 < 1 || x2 > SCREEN_COLUMNS || y2 > rows_ || x1 > x2 || y1 > y2) return false;
  SavedWindow w{x1, y1, x2, y2, {}, cursor_x_, cursor_y_, shape_};
  w.cells.reserve(static_cast<std::size_t>(x2 - x1 + 1) * (y2 - y1 + 1));
  // The cells are saved row by row from the left, the order in which close_window() reads them
  // back.
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) w.cells.push_back(*at(x, y));
  }
  windows_.push_back(std::move(w));
  clear_rect(x1, y1, x2, y2, f, b);
  draw_box(x1, y1, x2, y2, f, b, style);
  return true;
}

bool Screen::close_window() {
  if (windows_.empty()) return false;
  // w refers into windows_, so the entry is removed only after its cells, cursor and shape have
  // been put back.
  const SavedWindow& w = windows_.back();
  std::size_t i = 0;
  for (int y = w.y1; y <= w.y2; ++y) {
    for (int x = w.x1; x <= w.x2; ++x) *at(x, y) = w.cells[i++];
  }
  cursor_x_ = w.cursor_x;
  cursor_y_ = w.cursor_y;
  shape_ = w.shape;
  windows_.pop_back();
  return true;
}

void Screen::goto_xy(int x, int y) {
  cursor_x_ = clamp_int(x, 1, SCREEN_COLUMNS);
  cursor_y_ = clamp_int(y, 1, rows_);
}

void Screen::set_cursor_shape(int start, int end) {
  shape_ =
      CursorShape{static_cast<std::uint8_t>(start & 0xFF), static_cast<std::uint8_t>(end & 0xFF)};
}

void Screen::cursor_normal() {
  shape_ = kind_ == DisplayKind::Monochrome ? CURSOR_NORMAL_MONO : CURSOR_NORMAL_COLOUR;
}

void Screen::cursor_hidden() {
  shape_ = CURSOR_HIDDEN;
}

bool Screen::cursor_visible() const {
  // The PC hides the cursor when bit 5 of the start line is set, when the start lies
  // below the cell's last line, or when it lies below the end.
  const int lines = kind_ == DisplayKind::Monochrome ? 14 : 8;
  return (shape_.start & 0x20) == 0 && shape_.start < lines && shape_.start <= shape_.end;
}

void Screen::set_blink(DisplayKind kind, bool on) {
  if (kind == DisplayKind::Monochrome) return;
  blink_ = on;
}

// ---- keys

std::optional<platform::Key> Screen::get_key() {
  // The size comes first, so that a handler can resize the screen before it is drawn, and the user
  // sees the current screen before the wait.
  check_terminal_size();
  offer_pending_resize();
  present();
  if (!keys_) return std::nullopt;
  for (;;) {
    // Slices are needed only with an output attached, as there is otherwise no terminal to follow.
    std::optional<platform::Key> k = keys_->wait(output_ ? KEY_WAIT_SLICE : -1.0);
    if (k) return k;
    // A wait without a key is either a slice that ran out or the end of the keys; only the end
    // leaves the loop.
    if (keys_->at_end()) return std::nullopt;
    // A resized terminal is drawn again, at its new height when the layout allows.
    check_terminal_size();
    offer_pending_resize();
    present();
  }
}

void Screen::check_terminal_size() {
  if (!output_ || !presenter_ || released_ || !output_->size_changed()) return;
  // A terminal may rearrange its contents when resized, so nothing shown before can be relied on,
  // even if the height turns out the same.
  presenter_->forget();
  too_small_shown_ = false;
  const int columns = output_->columns();
  const int rows = output_->rows();
  // A row count of 0 or less is taken as unknown and neither makes the terminal too small nor
  // offers a resize. With a minimum of 22, 80 x 20 is too small, while 100 x 30 leaves 30 rows
  // pending for a screen of 25.
  too_small_ = columns < SCREEN_COLUMNS || (rows > 0 && rows < minimum_rows_);
  pending_rows_ = (!too_small_ && rows > 0) ? std::min(rows, MAX_SCREEN_ROWS) : 0;
  if (pending_rows_ == rows_) pending_rows_ = 0;
}

void Screen::follow_terminal_size() {
  check_terminal_size();
  offer_pending_resize();
}

void Screen::offer_pending_resize() {
  if (pending_rows_ == 0 || !resize_handler_) return;
  // A handler that returns false leaves the size pending, so it is offered again at the next key
  // wait or slice.
  if (resize_handler_(pending_rows_)) pending_rows_ = 0;
}

std::optional<platform::Key> Screen::poll_key() {
  present();
  if (!keys_) return std::nullopt;
  return keys_->poll();
}

bool Screen::keys_ended() {
  return !keys_ || keys_->at_end();
}

void Screen::own_key_source(std::unique_ptr<platform::KeySource> keys) {
  owned_keys_ = std::move(keys);
  keys_ = owned_keys_.get();
}

// ---- presentation

void Screen::attach_output(ScreenOutput& output) {
  output_ = &output;
  owned_output_.reset();
  presenter_ = std::make_unique<Presenter>(rows_, output.monochrome());
  scrolls_.clear();
}

void Screen::attach_output(std::unique_ptr<ScreenOutput> output) {
  ScreenOutput& o = *output;
  // The call drops any owned output, so the new one is stored in owned_output_ only afterwards;
  // the other order would destroy it at once.
  attach_output(o);
  owned_output_ = std::move(output);
}

void Screen::take_terminal_after_stop() {
  if (!output_ || !output_->continued()) return;
  if (!released_) {
    // The shell had the terminal meanwhile: raw keys, the alternate screen, and every
    // cell drawn again, whatever prompt or window is on the screen.
    output_->enter();
    if (presenter_) presenter_->forget();
    too_small_shown_ = false;
  } else if (keyboard_taken_) {
    // Waiting for an answer on the user's own screen: the keys are read one by one again,
    // and the question shows on the bottom row as before.
    output_->take_keyboard();
    if (console_prompt_) {
      // show_console_prompt() assigns console_prompt_ anew while its text is only a view, so it
      // must be given a copy and not the string being replaced.
      const ConsolePrompt prompt = *console_prompt_;
      show_console_prompt(prompt.x, prompt.text, prompt.attr);
    }
  }
  // While another program has the terminal, it is that program's: it is taken back when
  // the program ends.
}

bool Screen::present() {
  take_terminal_after_stop();
  if (!output_ || !presenter_ || released_) {
    // Dropping the scrolls loses nothing: attaching an output or taking the terminal back leads to
    // a full redraw from the buffer.
    scrolls_.clear();
    bell_pending_ = false;
    last_present_bytes_ = 0;
    return true;
  }
  check_terminal_size();
  if (too_small_) {
    // Nothing of the screen would show properly: ask for room instead, once, and keep the
    // screen for when the terminal is large enough again.
    scrolls_.clear();
    bell_pending_ = false;
    last_present_bytes_ = 0;
    if (too_small_shown_) return true;
    std::string request = "\x1b[0m\x1b[H\x1b[2J\x1b[?25lPlease enlarge the window\r\nto " +
                          std::to_string(SCREEN_COLUMNS) + " x " + std::to_string(minimum_rows_) +
                          " or more.";
    // Counts as shown only if the write succeeds, so a failed request is sent again at the next
    // present.
    too_small_shown_ = output_->write(request);
    last_present_bytes_ = request.size();
    bytes_presented_ += request.size();
    return too_small_shown_;
  }
  const Frame shown{cells(),        blink_enabled(), cursor_visible(), cursor_shape(),
                    display_kind(), where_x(),       where_y()};
  // The presenter now takes the terminal to show this frame although nothing is written yet, which
  // is why a failed write below must make it forget.
  std::string frame = presenter_->frame(shown, scrolls_, bell_pending_);
  scrolls_.clear();
  bell_pending_ = false;
  last_present_bytes_ = frame.size();
  if (frame.empty()) return true;
  bytes_presented_ += frame.size();
  if (!output_->write(frame)) {
    presenter_->forget();
    return false;
  }
  return true;
}

void Screen::repaint_all() {
  if (presenter_) presenter_->forget();
}

bool Screen::release_terminal() {
  if (released_) return true;
  // Changes still waiting go out first, since present() sends nothing once released_ is set.
  present();
  released_ = true;
  keyboard_taken_ = false;
  console_prompt_.reset();
  return output_ ? output_->leave() : true;
}

bool Screen::write_console(std::string_view text, std::optional<std::uint8_t> attr) {
  if (!released_ || !output_) return false;
  const bool terminal_returns = output_->adds_carriage_return();
  std::string out;
  if (attr) out += attr_sgr(*attr, output_->monochrome(), false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The carriage return before a newline is dropped when the output adds one itself: "a\r\nb"
    // goes out as "a\nb". A lone one is kept.
    if (c == '\r' && terminal_returns && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n') {
      out += c;
    } else {
      // Other control codes go out as their glyphs, so an ESC byte in the text shows a character
      // and starts no sequence.
      out += cp437_glyph_utf8(static_cast<std::uint8_t>(c));
    }
  }
  if (attr) out += "\x1b[0m";
  return output_->write(out);
}

bool Screen::show_console_prompt(int x, std::string_view text, std::uint8_t attr) {
  if (!released_ || !output_) return false;
  // The cursor is saved, hidden and taken to the last row (a row beyond the screen's end
  // stops at its last one, whatever the height).
  console_prompt_ = ConsolePrompt{x, std::string(text), attr};
  // The literal is split after \x1b because a hexadecimal escape takes every hex digit that
  // follows, and the 7 would become part of it.
  std::string out =
      "\x1b"
      "7\x1b[?25l\x1b[999;" +
      std::to_string(std::max(1, x)) + "H";
  out += attr_sgr(attr, output_->monochrome(), false);
  for (char c : text) out += cp437_glyph_utf8(static_cast<std::uint8_t>(c));
  out += "\x1b[0m";
  return output_->write(out);
}

bool Screen::clear_console_prompt() {
  // The question is forgotten first, so a later continue does not show it again. The cursor
  // returns to the place that show_console_prompt() saved.
  console_prompt_.reset();
  if (!released_ || !output_) return false;
  return output_->write(
      "\x1b[999;1H\x1b[K\x1b"
      "8\x1b[?25h");
}

bool Screen::take_keyboard() {
  if (!released_ || !output_) return false;
  keyboard_taken_ = true;
  output_->continued();  // a continue before now is answered by this very taking
  return output_->take_keyboard();
}

void Screen::discard_type_ahead() {
  if (keys_) keys_->discard_type_ahead();
}

bool Screen::reclaim_terminal() {
  if (!released_) return true;
  released_ = false;
  keyboard_taken_ = false;
  console_prompt_.reset();
  if (output_) output_->continued();  // a continue meanwhile is answered by this very entry
  bool ok = output_ ? output_->enter() : true;
  // Another program may have drawn meanwhile, so the next present() clears the terminal and draws
  // every cell, even if entering it failed.
  repaint_all();
  return ok;
}

}  // namespace orvuman
