#include "utility/base/console.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/pc_colours.h"
#include "platform/terminal.h"
#include "utility/base/run_end.h"

namespace orvu {
namespace {

// Text for a pipe or a file: the UTF-8 of the code page 437 glyphs, without the carriage
// returns a DOS screen would have been given (the line end is the plain console's own).
std::string plain_text(std::string_view text) {
  std::string out = platform::cp437_to_utf8(text);
  std::erase(out, '\r');
  return out;
}

// Whether `text` is the same as plain text: printable ASCII and line feeds only (most of
// what a run prints), which need no conversion.
bool is_plain_already(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\n'; });
}

}  // namespace

bool colours_wanted(const char* no_color) {
  return no_color == nullptr || *no_color == '\0';
}

TerminalConsole::TerminalConsole(platform::KeySource& keys, platform::Clock& clock,
                                 ConsoleWriter writer, bool colours, int rows)
    : Console(keys, clock),
      writer_(std::move(writer)),
      colours_(colours),
      rows_(rows > 0 ? rows : 25) {}

void TerminalConsole::emit(std::string_view bytes) {
  if (writer_ && !bytes.empty()) writer_(bytes);
}

void TerminalConsole::flush() {
  if (writer_) writer_({});
}

std::string TerminalConsole::colour_sequence(int colour) const {
  if (!colours_) return "";
  colour &= 15;
  // Colour 7 is the terminal's own text colour, so ordinary text stays readable on any
  // background.
  if (colour == COLOUR_NORMAL) return "\x1b[39m";
  return "\x1b[" + std::to_string(platform::ansi_foreground(colour)) + "m";
}

void TerminalConsole::colour_changed(int colour) {
  emit(colour_sequence(colour));
}

void TerminalConsole::line_open(bool open) {
  if (open == line_open_) return;
  line_open_ = open;
  if (signal_fd_ >= 0) platform::set_open_line(open ? signal_fd_ : -1);
}

void TerminalConsole::print(std::string_view text) {
  emit(platform::cp437_to_utf8(text));
  if (!text.empty()) line_open(text.back() != '\n');
}

void TerminalConsole::end_line() {
  emit("\r\n");
  line_open(false);
}

void TerminalConsole::clear_screen() {
  emit("\x1b[2J\x1b[H");
  line_open(false);
}

void TerminalConsole::move_cursor(int row, int column) {
  emit("\x1b[" + std::to_string(row < 1 ? 1 : row) + ";" + std::to_string(column < 1 ? 1 : column) +
       "H");
}

void TerminalConsole::show_cursor(bool visible) {
  emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void TerminalConsole::beep() {
  emit("\a");
}

void TerminalConsole::write_aside(std::string_view text, int colour, int column, AsideColumn from) {
  // Save the cursor, go to the column on the same row, write, and come back: the cursor
  // stays where the question left it.
  std::string bytes =
      "\x1b"
      "7";
  if (from == AsideColumn::Absolute) {
    bytes += "\x1b[" + std::to_string(column < 1 ? 1 : column) + "G";
  } else if (column > 0) {
    bytes += "\x1b[" + std::to_string(column) + "C";
  }
  bytes += colour_sequence(colour);
  bytes += platform::cp437_to_utf8(text);
  bytes += colour_sequence(this->colour());
  bytes +=
      "\x1b"
      "8";
  emit(bytes);
}

void TerminalConsole::clear_to_line_end() {
  emit("\x1b[K");
}

PlainConsole::PlainConsole(platform::KeySource& keys, platform::Clock& clock, ConsoleWriter writer)
    : Console(keys, clock), writer_(std::move(writer)) {}

void PlainConsole::show_questions_on(std::unique_ptr<Console> terminal) {
  terminal_ = std::move(terminal);
  recent_.assign(1, "");
}

void PlainConsole::flush() {
  if (writer_) writer_({});
}

void PlainConsole::print(std::string_view text) {
  if (writer_ && !text.empty()) {
    if (is_plain_already(text)) {
      writer_(text);
    } else {
      writer_(plain_text(text));
    }
  }
  if (!terminal_) return;
  if (asking_) {
    terminal_->print(text);
  } else {
    recent_.back() += text;
  }
}

void PlainConsole::end_line() {
  if (writer_) writer_("\n");
  if (!terminal_) return;
  if (asking_) {
    terminal_->end_line();
    if (answered_) {
      // The answer stands on its line: the question is over.
      asking_ = answered_ = false;
      recent_.assign(1, "");
    }
    return;
  }
  recent_.emplace_back();
  // What was printed since the last answer, as much as one screen holds with the question.
  const auto most = static_cast<std::size_t>(std::max(2, terminal_->screen_rows() - 1));
  if (recent_.size() > most)
    recent_.erase(recent_.begin(), recent_.end() - static_cast<long>(most));
}

void PlainConsole::write_aside(std::string_view text, int colour, int column, AsideColumn from) {
  if (asking_) terminal_->write_aside(text, colour, column, from);
}

void PlainConsole::clear_to_line_end() {
  if (asking_) terminal_->clear_to_line_end();
}

void PlainConsole::awaiting_key() {
  // Only a person at a terminal needs to see the question; piped answers come anyway.
  if (!terminal_ || !keys().interactive()) return;
  answered_ = false;
  if (asking_) return;
  asking_ = true;
  for (std::size_t i = 0; i < recent_.size(); ++i) {
    terminal_->print(recent_[i]);
    if (i + 1 < recent_.size()) terminal_->end_line();
  }
  recent_.assign(1, "");
  terminal_->flush();
}

void PlainConsole::show_typing(std::string_view text) {
  if (asking_) terminal_->print(text);
}

void PlainConsole::key_taken() {
  if (asking_) answered_ = true;
}

ConsoleWriter stdout_writer() {
  // Output that cannot be written (the reader of a pipe has gone, a full disk) ends the
  // run: nobody would see another question or message.
  // The bytes are held and written together: a file's lines at once.
  auto lost = std::make_shared<bool>(false);
  return [lost](std::string_view bytes) {
    if (*lost) return false;
    if (bytes.empty() ? platform::flush_stdout() : platform::hold_stdout(bytes)) return true;
    *lost = true;
    throw RunEnded{EXIT_TRAPPED};
  };
}

std::unique_ptr<Console> make_standard_console(platform::KeySource& keys, platform::Clock& clock) {
  const ConsoleWriter to_stdout = stdout_writer();
  if (platform::stdout_is_terminal()) {
    platform::set_restore_sequence(TERMINAL_RESTORE_SEQUENCE);
    platform::enter_raw_mode(platform::InterruptKey::AsSignal);
    const auto size = platform::window_size();
    auto terminal = std::make_unique<TerminalConsole>(keys, clock, to_stdout,
                                                      colours_wanted(std::getenv("NO_COLOR")),
                                                      size && size->rows > 0 ? size->rows : 25);
    terminal->end_lines_on_signal(STDOUT_FILENO);
    return terminal;
  }
  platform::set_restore_sequence("");
  platform::enter_raw_mode(platform::InterruptKey::AsSignal);
  auto plain = std::make_unique<PlainConsole>(keys, clock, to_stdout);
  if (platform::stdin_is_terminal() && platform::question_terminal() >= 0) {
    // Its colours are the terminal's own but for the countdown, which puts them back at
    // once, so that no way out leaves the terminal in a colour.
    const auto size = platform::window_size();
    auto questions = std::make_unique<TerminalConsole>(
        keys, clock,
        [](std::string_view bytes) { return platform::write_question_terminal(bytes); },
        colours_wanted(std::getenv("NO_COLOR")), size && size->rows > 0 ? size->rows : 25);
    questions->end_lines_on_signal(platform::question_terminal());
    plain->show_questions_on(std::move(questions));
  }
  return plain;
}

}  // namespace orvu
