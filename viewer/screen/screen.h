// ORVUMAN's text screen: a video buffer of 80 columns by R rows, each cell a code page 437
// character and a PC text attribute (background in the high nibble, foreground in the low
// one). Everything the viewer shows is drawn into this buffer with the routines below; a
// terminal, or a test, sees it only through present(), which sends what changed.
//
// Columns run 1..80 and rows 1..R, as on the PC. Writes that fall outside the buffer are
// dropped; nothing ever writes past it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "viewer/screen/video_buffer.h"

namespace orvuman {

// n copies of ch (nothing when n <= 0).
std::string repeat_char(char ch, int n);
// `text` cut or filled with blanks to `width` characters.
std::string pad_right(std::string_view text, std::size_t width);
// `value` in decimal, right-aligned in `width` characters (longer when it needs more).
std::string pad_left(long long value, std::size_t width);

// The six characters of a frame style: corners top-left, top-right, bottom-left,
// bottom-right, then horizontal and vertical. Styles 0..4 are blank, single, double,
// double sides with single top and bottom, single sides with double top and bottom; any
// other value is that character all round.
struct FrameChars {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
FrameChars frame_chars(int style);

// Where presented frames go: the terminal, or memory in tests (testing/memory_output.h).
class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  // Writes one frame's bytes; false when they could not be written.
  virtual bool write(std::string_view bytes) = 0;
  // Hands the terminal back to the user's normal screen (before another program runs, or
  // at the end), and takes it again. In memory these only record the state.
  virtual bool leave() { return true; }
  virtual bool enter() { return true; }
  // While the terminal is handed back: reads keys one by one again (raw mode), so that a
  // key can be asked for on the user's own screen. enter() keeps it so.
  virtual bool take_keyboard() { return true; }
  // True once after the terminal's size changed, so the whole screen is drawn again.
  virtual bool size_changed() { return false; }
  // True once after the program was stopped and continued (a job of the user's shell): the
  // terminal was handed back meanwhile, so it is to be taken again (enter(), or
  // take_keyboard() while it is handed back for an answer) and everything drawn anew.
  virtual bool continued() { return false; }
  // The terminal's size as last found: columns, and rows (0 when it does not tell).
  virtual int columns() const { return SCREEN_COLUMNS; }
  virtual int rows() const { return 0; }
  // Presents the buffer in monochrome (bright, underline, reverse) instead of colours.
  virtual bool monochrome() const { return false; }
  // While the terminal is handed back: whether it turns each line feed into CR LF itself.
  virtual bool adds_carriage_return() const { return false; }
};

class Presenter;

class Screen {
 public:
  // A screen of `rows` rows (clamped to 1..MAX_SCREEN_ROWS), cleared to light grey spaces,
  // reading keys from `keys` (may be null: no key ever comes). Blinking starts on, as on
  // the PC; the cursor starts normal at (1, 1); insert mode starts on.
  Screen(int rows, DisplayKind kind, platform::KeySource* keys);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // --- the display
  int rows() const { return rows_; }
  DisplayKind display_kind() const { return kind_; }
  bool is_colour_display() const { return kind_ != DisplayKind::Monochrome; }
  bool has_ega_vga() const { return kind_ == DisplayKind::EgaVga; }
  int video_mode() const { return kind_ == DisplayKind::Monochrome ? 7 : 3; }

  // --- the size
  // Makes the buffer `rows` rows high (1..MAX_SCREEN_ROWS): rows that stay keep their
  // cells, new rows are light grey spaces, the cursor stays on the screen, and the next
  // present() draws everything. Refused (false) while a saved window is open.
  bool resize(int rows);
  // The fewest rows the program's layout can use. A terminal below it, or narrower than 80
  // columns, is shown a short request to enlarge it instead of the screen, until it grows.
  void set_minimum_rows(int rows) { minimum_rows_ = rows; }
  int minimum_rows() const { return minimum_rows_; }
  // Called from get_key() when the terminal's height changed to one the layout can use:
  // the handler resizes the screen and draws it anew, and returns true; it returns false
  // to be asked again at the next key wait (while a prompt or window is up). Without a
  // handler the screen keeps its size.
  using ResizeHandler = std::function<bool(int rows)>;
  void set_resize_handler(ResizeHandler handler) { resize_handler_ = std::move(handler); }
  // Looks at the terminal's size now and offers a new height to the resize handler at once
  // (after another program had the terminal).
  void follow_terminal_size();
  // True while the terminal is too small to show the screen.
  bool terminal_too_small() const { return too_small_; }

  // --- cells
  Cell cell(int x, int y) const;  // a blank light grey cell outside the buffer
  std::uint8_t read_char(int x, int y) const { return cell(x, y).ch; }
  std::uint8_t read_attr(int x, int y) const { return cell(x, y).attr; }
  const std::vector<Cell>& cells() const { return cells_; }
  std::string row_text(int y) const;  // the 80 characters of a row (for tests)

  // Text from (x, y) in one attribute, without clipping: past column 80 it goes on at the
  // start of the next row.
  void put_text(int x, int y, std::uint8_t attr, std::string_view text);
  void put_chars(int x, int y, std::string_view text);     // characters only
  void put_attrs(int x, int y, std::uint8_t attr, int n);  // attributes of n cells only
  // put_text with at most 80 characters.
  void put_text_fb(int x, int y, int f, int b, std::string_view text);
  // Text cut to 80 characters, centred between columns x1 and x2 of row y: from
  // x1 + (w - n) / 2 when its length n is below w = x2 - x1 + 1, else from x1.
  void put_centred(int x1, int x2, int y, int f, int b, std::string_view text);
  // The same in a whole attribute, without the cut.
  void put_centred_attr(int x1, int x2, int y, std::uint8_t attr, std::string_view text);
  // Rectangles are kept to columns 1..80 and rows 1..R.
  void fill_rect(int x1, int y1, int x2, int y2, int f, int b, std::uint8_t ch);
  void clear_rect(int x1, int y1, int x2, int y2, int f, int b);
  void draw_box(int x1, int y1, int x2, int y2, int f, int b, int style);

  // One-line scroll of rows y1..y2: up moves every row one up and frees row y2, down moves
  // them one down and frees row y1; the freed row is spaces in `attr`. The terminal does
  // the same with a line delete or insert instead of drawing the rows again.
  void scroll_up(int y1, int y2, std::uint8_t attr);
  void scroll_down(int y1, int y2, std::uint8_t attr);

  // --- saved windows
  // Saves the rectangle's cells and the cursor (position and shape), clears the rectangle to
  // (f, b) and draws the frame. Refused (false, nothing changes) when ten windows are open
  // or the rectangle lies outside the screen.
  bool open_window(int x1, int y1, int x2, int y2, int f, int b, int style);
  // Puts back the top window's cells, cursor position and shape. False when none is open.
  bool close_window();
  int open_windows() const { return static_cast<int>(windows_.size()); }

  // --- console cursor and attribute
  void goto_xy(int x, int y);
  int where_x() const { return cursor_x_; }
  int where_y() const { return cursor_y_; }
  void set_cursor_shape(int start, int end);
  void cursor_normal();  // lines 6..7 on colour, 12..13 on monochrome
  void cursor_hidden();  // start 14, end 0
  CursorShape cursor_shape() const { return shape_; }
  // Whether a shape shows at all: its start lies within the cell and not below its end.
  bool cursor_visible() const;
  // The console's current attribute (the line editor's starting colours).
  std::uint8_t text_attr() const { return text_attr_; }
  void set_text_attr(std::uint8_t attr) { text_attr_ = attr; }

  // --- blinking: on, attribute bit 7 blinks; off, it gives a bright background.
  // Acts for colour kinds (CGA, EGA/VGA); a monochrome kind leaves it as it is.
  void set_blink(DisplayKind kind, bool on);
  bool blink_enabled() const { return blink_; }

  // --- keys (each of these presents the screen first)
  // Waits for the next key. Nothing when no key will ever come again (end of piped input).
  std::optional<platform::Key> get_key();
  // A key that is already waiting, without waiting for one.
  std::optional<platform::Key> poll_key();
  // True once the key source has ended.
  bool keys_ended();
  // The bell, sounded with the next present().
  void beep() { bell_pending_ = true; }

  // --- the line editor's lasting state: insert mode, on at start, kept between inputs.
  bool insert_mode() const { return insert_mode_; }
  void set_insert_mode(bool on) { insert_mode_ = on; }

  // --- presentation
  // Sends frames to `output` (owned by the caller, or by the screen); the first present()
  // draws everything.
  void attach_output(ScreenOutput& output);
  void attach_output(std::unique_ptr<ScreenOutput> output);
  ScreenOutput* output() const { return output_; }
  // Writes what changed since the last present in one write. False when the write failed
  // (everything is then drawn again next time). Without an output it does nothing.
  bool present();
  // Forgets what the terminal shows, so the next present() draws every cell.
  void repaint_all();
  std::uint64_t bytes_presented() const { return bytes_presented_; }
  std::size_t last_present_bytes() const { return last_present_bytes_; }
  // Gives the terminal back to the user's normal screen (before a child program runs,
  // and at the end) and takes it again afterwards, drawing everything anew.
  bool release_terminal();
  bool reclaim_terminal();
  bool terminal_released() const { return released_; }
  // While the terminal is released: writes code page 437 text on the user's screen (CR and
  // LF move as they do there; a CR LF is sent as one line end), in attribute `attr` when one
  // is given and in the terminal's plain colours otherwise.
  bool write_console(std::string_view text, std::optional<std::uint8_t> attr = std::nullopt);
  // While the terminal is released: shows `text` from column x of the bottom row of the
  // user's screen in `attr`, the cursor hidden, over whatever the row held; and takes it
  // away again, the cursor back where it was and shown.
  bool show_console_prompt(int x, std::string_view text, std::uint8_t attr);
  bool clear_console_prompt();
  // While the terminal is released: keys are read one by one again, for an answer given on
  // the user's screen.
  bool take_keyboard();
  // Drops keys typed before now at a terminal (piped keys are answers and stay).
  void discard_type_ahead();

  // Lets the screen own its key source (the terminal's).
  void own_key_source(std::unique_ptr<platform::KeySource> keys);

  using Scroll = orvuman::Scroll;

 private:
  struct SavedWindow {
    int x1, y1, x2, y2;
    std::vector<Cell> cells;
    int cursor_x, cursor_y;
    CursorShape shape;
  };
  Cell* at(int x, int y);
  void scroll(int y1, int y2, std::uint8_t attr, bool up);
  void check_terminal_size();
  void offer_pending_resize();
  void take_terminal_after_stop();

  int rows_;
  DisplayKind kind_;
  std::vector<Cell> cells_;
  std::vector<SavedWindow> windows_;
  int cursor_x_ = 1, cursor_y_ = 1;
  CursorShape shape_;
  std::uint8_t text_attr_ = 0x07;
  bool blink_ = true;
  bool insert_mode_ = true;
  bool bell_pending_ = false;
  bool released_ = false;
  bool keyboard_taken_ = false;  // while released: keys are read one by one for an answer
  struct ConsolePrompt {
    int x;
    std::string text;
    std::uint8_t attr;
  };
  std::optional<ConsolePrompt> console_prompt_;  // shown on the user's screen now
  std::vector<Scroll> scrolls_;
  int minimum_rows_ = 1;
  int pending_rows_ = 0;          // a height the terminal has and the buffer not yet
  bool too_small_ = false;        // the terminal cannot show the screen now
  bool too_small_shown_ = false;  // the request to enlarge it is on the terminal
  ResizeHandler resize_handler_;

  platform::KeySource* keys_;
  std::unique_ptr<platform::KeySource> owned_keys_;
  ScreenOutput* output_ = nullptr;
  std::unique_ptr<ScreenOutput> owned_output_;
  std::unique_ptr<Presenter> presenter_;
  std::uint64_t bytes_presented_ = 0;
  std::size_t last_present_bytes_ = 0;
};

}  // namespace orvuman
