// ORVU's console: the screen it prints on and the keyboard and clock it waits on.
//
// Everything ORVU shows goes through a Console: lines of code page 437 text in the PC's
// sixteen colours, the cursor, the beep, and the countdown digits written beside a
// question. A terminal on standard output gets colours and cursor control; output to a
// pipe or a file gets the text lines only, so that a script's log is clean. Tests use the
// RecordingConsole (testing/recording_console.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class KeySource;
class Clock;
}  // namespace platform

namespace orvu {

// The PC's text colours that ORVU prints in (background always black).
inline constexpr int COLOUR_NORMAL = 7;       // ordinary text
inline constexpr int COLOUR_LIGHT_BLUE = 9;   // reading, writing, start-up
inline constexpr int COLOUR_LIGHT_CYAN = 11;  // the menu, "Processing..."
inline constexpr int COLOUR_LIGHT_RED = 12;   // errors, countdowns
inline constexpr int COLOUR_YELLOW = 14;      // report file names
inline constexpr int COLOUR_WHITE = 15;       // the closing message

// Where write_aside puts its text on the cursor's row.
enum class AsideColumn {
  FromCursor,  // `column` columns to the right of the cursor
  Absolute,    // at column `column` (counted from 1)
};

class Console {
 public:
  Console(platform::KeySource& keys, platform::Clock& clock) : keys_(keys), clock_(clock) {}
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The foreground colour of the text printed from now on (0 to 15).
  void set_colour(int colour) {
    colour_ = colour & 15;
    colour_changed(colour_);
  }
  int colour() const { return colour_; }

  // Prints code page 437 text at the cursor, without ending the line.
  virtual void print(std::string_view text) = 0;
  // Ends the line: the cursor moves to the start of the next one.
  virtual void end_line() = 0;
  void print_line(std::string_view text) {
    print(text);
    end_line();
  }
  // Clears the screen; the cursor goes to row 1, column 1.
  virtual void clear_screen() = 0;
  // Moves the cursor to `row`, `column` (both counted from 1).
  virtual void move_cursor(int row, int column) = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual void beep() = 0;
  // Writes text in `colour` on the cursor's row without moving the cursor or changing
  // the colour in force: the countdown beside a question.
  virtual void write_aside(std::string_view text, int colour, int column, AsideColumn from) = 0;
  // Blanks the rest of the cursor's row (a countdown that has done its work); the cursor
  // stays. Only a screen has anything to blank.
  virtual void clear_to_line_end() {}
  // Sends whatever is buffered to the screen.
  virtual void flush() {}

  // True when a person watches a screen: pages pause, corners flash, countdowns show.
  // False for output to a pipe or a file.
  virtual bool is_screen() const = 0;
  // Rows of the screen (25 when unknown); what one screenful of a listing may hold.
  virtual int screen_rows() const { return 25; }

  // A question now waits for its key (read_key, and every wait for a key), and the key
  // has come. A console that nobody watches while a person must answer shows the question
  // where that person looks (PlainConsole::show_questions_on).
  virtual void awaiting_key() {}
  virtual void key_taken() {}
  // What a person types at a question that the output itself does not show (a name typed
  // while the output goes to a file): shown back to that person only, where the question is.
  virtual void show_typing(std::string_view) {}

  platform::KeySource& keys() { return keys_; }
  platform::Clock& clock() { return clock_; }

  // The length of every timed question's countdown in seconds, from the limits block.
  int seconds_pause = 20;

 protected:
  virtual void colour_changed(int colour) = 0;

 private:
  platform::KeySource& keys_;
  platform::Clock& clock_;
  int colour_ = COLOUR_NORMAL;
};

// Where a console's bytes go: standard output in the program, a string in tests.
// Returns false when the bytes could not be written. A writer may hold bytes back to write
// them together; it is called with no bytes when the console is flushed, to send on what
// it holds.
using ConsoleWriter = std::function<bool(std::string_view bytes)>;

// The console on a terminal: ANSI colours (none when `colours` is false, as NO_COLOR asks),
// cursor control, code page 437 text written as UTF-8, lines ended with CR LF.
class TerminalConsole : public Console {
 public:
  TerminalConsole(platform::KeySource& keys, platform::Clock& clock, ConsoleWriter writer,
                  bool colours = true, int rows = 25);

  void print(std::string_view text) override;
  void end_line() override;
  void clear_screen() override;
  void move_cursor(int row, int column) override;
  void show_cursor(bool visible) override;
  void beep() override;
  void write_aside(std::string_view text, int colour, int column, AsideColumn from) override;
  void clear_to_line_end() override;
  void flush() override;
  bool is_screen() const override { return true; }
  int screen_rows() const override { return rows_; }

  // The escape sequence that selects a PC colour on an ANSI terminal ("" without colours).
  std::string colour_sequence(int colour) const;

  // The descriptor of the terminal the writer writes to: a signal that ends the run while
  // a line is unfinished there (Ctrl+C at a question) ends that line first.
  void end_lines_on_signal(int terminal_fd) { signal_fd_ = terminal_fd; }

 protected:
  void colour_changed(int colour) override;

 private:
  void emit(std::string_view bytes);
  void line_open(bool open);

  ConsoleWriter writer_;
  bool colours_;
  int rows_;
  int signal_fd_ = -1;
  bool line_open_ = false;
};

// The console for output that is not a terminal: the text lines only, each ended with a
// line feed; no escape sequences, no countdown digits, no beeps.
class PlainConsole : public Console {
 public:
  PlainConsole(platform::KeySource& keys, platform::Clock& clock, ConsoleWriter writer);

  // While a person types the answers at a terminal but the output goes to a file or a pipe
  // (orvu '*.ORX' a > log.txt), each question is shown on `terminal` as well: what was
  // printed since the last answer (a screenful at most), the question with its countdown,
  // and the answer. The output itself stays as it is.
  void show_questions_on(std::unique_ptr<Console> terminal);

  void print(std::string_view text) override;
  void end_line() override;
  void clear_screen() override {}
  void move_cursor(int, int) override {}
  void show_cursor(bool) override {}
  void beep() override {}
  void write_aside(std::string_view text, int colour, int column, AsideColumn from) override;
  void clear_to_line_end() override;
  void flush() override;
  bool is_screen() const override { return false; }
  void awaiting_key() override;
  void key_taken() override;
  void show_typing(std::string_view text) override;

 protected:
  void colour_changed(int) override {}

 private:
  ConsoleWriter writer_;
  std::unique_ptr<Console> terminal_;
  std::vector<std::string> recent_;  // lines since the last answer; the last one unfinished
  bool asking_ = false;              // a question is open on the terminal
  bool answered_ = false;            // its key has come; the question closes with its line
};

// The terminal sequence that puts the terminal back as ORVU found it: cursor shown,
// colours reset. Written on every way out.
inline constexpr std::string_view TERMINAL_RESTORE_SEQUENCE = "\x1b[0m\x1b[?25h";

// Whether colours are wanted: not when the environment variable NO_COLOR is set to
// anything but the empty text. `no_color` is its value, or nullptr when unset.
bool colours_wanted(const char* no_color);

// Standard output as a console's writer, which holds the bytes until the console is flushed
// (or the program ends). A failed write ends the run (RunEnded with exit status 1): nobody
// would see another question or message.
ConsoleWriter stdout_writer();

// The console of the running program. Standard output a terminal: a TerminalConsole
// (colours unless NO_COLOR is set), with the restore sequence arranged for every way out.
// Otherwise a PlainConsole. A terminal on standard input is put into raw mode either way,
// so that single keys answer questions at once; its interrupt key (Ctrl+C) still sends
// SIGINT, so that it stops a run at once wherever it is, also while files are processed and
// the keyboard is not read.
std::unique_ptr<Console> make_standard_console(platform::KeySource& keys, platform::Clock& clock);

}  // namespace orvu
