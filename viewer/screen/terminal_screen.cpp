#include "viewer/screen/terminal_screen.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include "platform/job_control.h"
#include "platform/terminal.h"
#include "viewer/screen/presenter.h"

namespace orvuman {

namespace {

void window_changed(int) {}

// A window-size change interrupts the wait for a key, so the screen is drawn at its new size
// at once rather than at the next look at the size. Nothing else happens in the handler.
class WindowChangeWakeUp {
 public:
  WindowChangeWakeUp() {
    struct sigaction wake {};
    wake.sa_handler = window_changed;
    sigemptyset(&wake.sa_mask);
    wake.sa_flags = 0;  // no restart: the wait returns
    installed_ = sigaction(SIGWINCH, &wake, &previous_) == 0;
  }
  ~WindowChangeWakeUp() {
    if (installed_) sigaction(SIGWINCH, &previous_, nullptr);
  }
  WindowChangeWakeUp(const WindowChangeWakeUp&) = delete;
  WindowChangeWakeUp& operator=(const WindowChangeWakeUp&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// The user's terminal: frames go to standard output in one write each. While the viewer
// holds the terminal, every way out (normal end, signals) leaves the alternate screen and
// restores the keyboard, and so does a stop (Ctrl+Z, kill -TSTP) until the viewer is
// continued. A stop never falls in the middle of a frame or of a change of modes.
class TerminalOutput : public ScreenOutput {
 public:
  TerminalOutput(int columns, int rows, bool monochrome)
      : columns_(columns), rows_(rows), monochrome_(monochrome) {}
  ~TerminalOutput() override { leave(); }

  bool write(std::string_view bytes) override {
    platform::job_control::StopsDeferred whole;
    return platform::write_stdout(bytes);
  }

  bool enter() override {
    platform::job_control::StopsDeferred whole;
    platform::set_restore_sequence(TERMINAL_LEAVE_SEQUENCE);
    platform::enter_raw_mode();
    entered_ = true;
    return platform::write_stdout(TERMINAL_ENTER_SEQUENCE);
  }

  bool leave() override {
    if (!entered_) return true;
    platform::job_control::StopsDeferred whole;
    entered_ = false;
    // The keyboard modes are put back first; the screen sequence is written here, so it is
    // sent once whether or not standard input was a terminal.
    platform::set_restore_sequence("");
    platform::restore_terminal();
    return platform::write_stdout(TERMINAL_LEAVE_SEQUENCE);
  }

  bool take_keyboard() override {
    platform::job_control::StopsDeferred whole;
    return platform::enter_raw_mode();
  }

  bool continued() override { return platform::job_control::take_continued(); }

  bool size_changed() override {
    std::optional<platform::WindowSize> now = platform::window_size();
    if (!now || (now->cols == columns_ && now->rows == rows_)) return false;
    columns_ = now->cols;
    rows_ = now->rows;
    return true;
  }

  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  bool monochrome() const override { return monochrome_; }
  bool adds_carriage_return() const override { return platform::stdout_adds_carriage_return(); }

 private:
  int columns_, rows_;
  bool monochrome_;
  bool entered_ = false;
  WindowChangeWakeUp wake_up_;
  platform::job_control::StopHandlers stops_;
};

bool no_color_requested() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

}  // namespace

std::string terminal_status_message(TerminalStatus status, int columns, int rows,
                                    int minimum_rows) {
  switch (status) {
    case TerminalStatus::Ready:
      return "";
    case TerminalStatus::NotATerminal:
      return "ORVUMAN shows the manual full-screen and needs a terminal; standard output is "
             "not a terminal.";
    case TerminalStatus::TooNarrow:
      return "ORVUMAN needs a terminal at least 80 columns wide; this one has " +
             std::to_string(columns) + ". Please widen the window and start ORVUMAN again.";
    case TerminalStatus::TooFewRows:
      return "ORVUMAN needs a terminal at least " + std::to_string(minimum_rows) +
             " rows high; this one has " + std::to_string(rows) +
             ". Please enlarge the window and start ORVUMAN again.";
    case TerminalStatus::WriteFailed:
      return "ORVUMAN could not write to the terminal.";
  }
  return "";
}

std::string TerminalOpening::message() const {
  return terminal_status_message(status, columns, rows, minimum_rows);
}

TerminalOpening open_terminal_screen(int minimum_rows) {
  TerminalOpening r;
  r.minimum_rows = std::clamp(minimum_rows, 1, MAX_SCREEN_ROWS);
  if (!platform::stdout_is_terminal()) {
    r.status = TerminalStatus::NotATerminal;
    return r;
  }
  std::optional<platform::WindowSize> size = platform::window_size();
  r.columns = size ? size->cols : 0;
  r.rows = size ? size->rows : 0;
  if (r.columns <= 0 || r.rows <= 0) {
    // A terminal that does not tell its size is taken to be the PC's screen.
    r.columns = SCREEN_COLUMNS;
    r.rows = PC_SCREEN_ROWS;
  }
  if (r.columns < SCREEN_COLUMNS) {
    r.status = TerminalStatus::TooNarrow;
    return r;
  }
  if (r.rows < r.minimum_rows) {
    r.status = TerminalStatus::TooFewRows;
    return r;
  }
  const bool mono = no_color_requested();
  auto output = std::make_unique<TerminalOutput>(r.columns, r.rows, mono);
  if (!output->enter()) {
    r.status = TerminalStatus::WriteFailed;
    return r;  // the output's end restores the terminal
  }
  auto screen =
      std::make_unique<Screen>(std::min(r.rows, MAX_SCREEN_ROWS),
                               mono ? DisplayKind::Monochrome : DisplayKind::EgaVga, nullptr);
  screen->set_minimum_rows(r.minimum_rows);
  screen->own_key_source(platform::make_stdin_key_source());
  screen->attach_output(std::move(output));
  r.screen = std::move(screen);
  r.status = TerminalStatus::Ready;
  return r;
}

}  // namespace orvuman
