#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/ending_signals.h"

namespace platform {

namespace {

// Everything here may be read by a signal handler, so it is plain data.
termios saved_modes;
volatile sig_atomic_t modes_saved = 0;    // saved_modes holds the modes before raw mode
volatile sig_atomic_t raw_on = 0;         // the terminal is in raw mode now
volatile sig_atomic_t restore_due = 0;    // the restore sequence is still to be written
volatile sig_atomic_t handlers_set = 0;   // the exit and signal handlers are in place
volatile sig_atomic_t open_line_fd = -1;  // a terminal whose last line is not ended

constexpr std::size_t RESTORE_CAPACITY = 255;
char restore_bytes[RESTORE_CAPACITY];
volatile sig_atomic_t restore_length = 0;

// Standard output held back until flush_stdout, so that a screenful of lines costs one write.
constexpr std::size_t HELD_CAPACITY = 65536;
char held_bytes[HELD_CAPACITY];
volatile sig_atomic_t held_length = 0;
volatile sig_atomic_t held_writing = 0;  // flush_stdout is writing them

// Writes with nothing but write(2), as a signal handler may.
bool write_all_fd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The terminal's step on the way out when a signal ends the program: the line a question
// left open is ended, so that the shell's prompt starts on a line of its own, then the
// terminal is restored.
void on_ending(Ending ending) {
  if (ending == Ending::Signal && open_line_fd >= 0) write_all_fd(open_line_fd, "\r\n", 2);
  restore_terminal();
}

void restore_at_exit() {
  restore_terminal();
}

void install_handlers() {
  if (handlers_set) return;
  handlers_set = 1;
  std::atexit(restore_at_exit);
  add_ending_step(ENDING_STEP_TERMINAL, on_ending);
  install_ending_signal_handlers();
}

}  // namespace

bool stdin_is_terminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool stdout_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

bool stdout_adds_carriage_return() {
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) != 0) return false;
  return (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
}

std::optional<WindowSize> window_size() {
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      return WindowSize{ws.ws_row, ws.ws_col};
    }
  }
  return std::nullopt;
}

bool enter_raw_mode(InterruptKey interrupt) {
  if (!stdin_is_terminal()) return false;
  if (raw_on) return true;
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  if (!modes_saved) {
    saved_modes = modes;
    modes_saved = 1;
  }
  install_handlers();
  termios raw = saved_modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  if (interrupt == InterruptKey::AsSignal) {
    // Only the interrupt key, as the user's terminal defines it, and a break (BRKINT as the
    // user had it) signal; the keys for quit and suspend are turned into plain bytes.
    raw.c_lflag |= ISIG;
    raw.c_iflag |= saved_modes.c_iflag & BRKINT;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  }
  // Output processing stays on, so a line end written as LF alone still starts the
  // next line at its first column.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW keeps what was typed before: it is type-ahead, not noise.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  raw_on = 1;
  restore_due = 1;
  return true;
}

void restore_terminal() {
  // What was held back comes first, as it was written (unless a signal stopped the program
  // while it was being written: the rest of it is lost).
  if (held_length > 0 && !held_writing) {
    write_all_fd(STDOUT_FILENO, held_bytes, static_cast<std::size_t>(held_length));
    held_length = 0;
  }
  if (restore_due) {
    restore_due = 0;
    if (restore_length > 0) {
      write_all_fd(STDOUT_FILENO, restore_bytes, static_cast<std::size_t>(restore_length));
    }
  }
  if (raw_on && modes_saved) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  }
  raw_on = 0;
}

void set_restore_sequence(std::string_view bytes) {
  std::size_t n = bytes.size() < RESTORE_CAPACITY ? bytes.size() : RESTORE_CAPACITY;
  // The length goes to 0 while the bytes change, so a handler never writes half of them.
  restore_length = 0;
  if (n > 0) std::memcpy(restore_bytes, bytes.data(), n);
  restore_length = static_cast<sig_atomic_t>(n);
  if (n > 0) {
    install_handlers();
    restore_due = 1;
  }
}

void set_open_line(int fd) {
  open_line_fd = fd;
}

bool write_stdout(std::string_view bytes) {
  return flush_stdout() && write_all_fd(STDOUT_FILENO, bytes.data(), bytes.size());
}

bool hold_stdout(std::string_view bytes) {
  const auto held = static_cast<std::size_t>(held_length);
  if (held + bytes.size() > HELD_CAPACITY) {
    if (!flush_stdout()) return false;
    if (bytes.size() > HELD_CAPACITY)
      return write_all_fd(STDOUT_FILENO, bytes.data(), bytes.size());
  }
  std::memcpy(held_bytes + held_length, bytes.data(), bytes.size());
  // Counted only once they are all there: a handler never writes half of them.
  held_length = static_cast<sig_atomic_t>(static_cast<std::size_t>(held_length) + bytes.size());
  return true;
}

bool flush_stdout() {
  if (held_length == 0) return true;
  held_writing = 1;
  const bool written =
      write_all_fd(STDOUT_FILENO, held_bytes, static_cast<std::size_t>(held_length));
  held_length = 0;
  held_writing = 0;
  return written;
}

int question_terminal() {
  static const int fd = [] {
    if (isatty(STDERR_FILENO) == 1) return STDERR_FILENO;
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0 && isatty(tty) != 1) {
      ::close(tty);
      return -1;
    }
    return tty;
  }();
  return fd;
}

bool write_question_terminal(std::string_view bytes) {
  const int fd = question_terminal();
  return fd >= 0 && write_all_fd(fd, bytes.data(), bytes.size());
}

}  // namespace platform
