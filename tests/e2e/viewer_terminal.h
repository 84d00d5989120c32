// ORVUMAN on a pseudo-terminal as a person sees it: the bytes it writes are played on a
// small model of a terminal, and the tests read the model's rows.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

inline const std::string ORVUMAN = std::string(ORVU_BIN_DIR) + "/orvuman";
inline const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";
// The same viewer over a manual of a single topic, where Esc asks whether to quit.
inline const std::string ORVUMAN_ONE_TOPIC =
    std::string(ORVU_BIN_DIR) + "/../viewer/orvuman_one_topic";
// The same viewer over a manual of known lines for its commands.
inline const std::string ORVUMAN_COMMANDS =
    std::string(ORVU_BIN_DIR) + "/../viewer/orvuman_commands";

// The part of a VT terminal the viewer uses: cursor positioning and moves, erasing the
// screen, scroll regions with line insert and delete, the alternate screen, cursor
// visibility. Characters are kept as UTF-8 strings, one per cell; colours are ignored.
class TerminalModel {
 public:
  TerminalModel(int rows, int cols) : rows_(rows), cols_(cols), bottom_(rows - 1) { clear(); }

  void play(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        x_ = 0;
        ++i;
      } else if (b == '\n') {
        if (y_ < rows_ - 1) ++y_;
        ++i;
      } else if (b == '\a') {
        ++bells;
        ++i;
      } else if (b < 0x20) {
        ++i;
      } else {
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, n)));
        i += n;
      }
    }
  }
  std::string row(int y) const {  // 1-based
    std::string s;
    for (const std::string& c : cells_[static_cast<std::size_t>(y - 1)]) s += c;
    return s;
  }
  std::string screen() const {
    std::string s;
    for (int y = 1; y <= rows_; ++y) s += row(y) + "\n";
    return s;
  }
  bool alternate = false;
  bool cursor_visible = true;
  int bells = 0;

 private:
  void clear() {
    cells_.assign(static_cast<std::size_t>(rows_),
                  std::vector<std::string>(static_cast<std::size_t>(cols_), " "));
  }
  void put(const std::string& glyph) {
    if (x_ >= cols_) x_ = cols_ - 1;  // automatic wrap is off: the last column is rewritten
    cells_[static_cast<std::size_t>(y_)][static_cast<std::size_t>(x_)] = glyph;
    if (x_ < cols_) ++x_;
  }
  std::size_t escape(std::string_view b, std::size_t i) {
    if (i >= b.size()) return i;
    if (b[i] != '[') return i + 1;  // ESC 7, ESC 8 and the like: nothing the viewer needs
    ++i;
    bool priv = i < b.size() && b[i] == '?';
    if (priv) ++i;
    std::vector<int> params;
    int value = -1;
    std::string intermediate;
    while (i < b.size()) {
      char c = b[i];
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      } else if (c == ';') {
        params.push_back(value);
        value = -1;
      } else if (c == ' ') {
        intermediate += c;
      } else {
        break;
      }
      ++i;
    }
    params.push_back(value);
    if (i >= b.size()) return i;
    char final_byte = b[i];
    auto p = [&](std::size_t k, int def) {
      return k < params.size() && params[k] > 0 ? params[k] : def;
    };
    if (priv) {
      bool on = final_byte == 'h';
      if (p(0, 0) == 1049) {
        alternate = on;
        if (on) clear();
      }
      if (p(0, 0) == 25) cursor_visible = on;
      return i + 1;
    }
    if (!intermediate.empty()) return i + 1;  // cursor shape
    switch (final_byte) {
      case 'H':
      case 'f':
        y_ = std::min(p(0, 1), rows_) - 1;
        x_ = std::min(p(1, 1), cols_) - 1;
        break;
      case 'C':
        x_ = std::min(x_ + p(0, 1), cols_ - 1);
        break;
      case 'J':
        if (p(0, 0) == 2) clear();
        break;
      case 'K':
        for (int x = x_; x < cols_; ++x)
          cells_[static_cast<std::size_t>(y_)][static_cast<std::size_t>(x)] = " ";
        break;
      case 'r':
        top_ = p(0, 1) - 1;
        bottom_ = p(1, rows_) - 1;
        x_ = y_ = 0;
        break;
      case 'L':
      case 'M':
        if (y_ >= top_ && y_ <= bottom_) {
          for (int n = 0; n < p(0, 1); ++n) {
            auto first = cells_.begin() + y_;
            auto last = cells_.begin() + bottom_ + 1;
            if (final_byte == 'L') {
              cells_.insert(first, std::vector<std::string>(static_cast<std::size_t>(cols_), " "));
              cells_.erase(cells_.begin() + bottom_ + 1);
            } else {
              cells_.erase(first);
              cells_.insert(last - 1,
                            std::vector<std::string>(static_cast<std::size_t>(cols_), " "));
            }
          }
        }
        break;
      default:
        break;  // colours
    }
    return i + 1;
  }

  int rows_, cols_;
  int x_ = 0, y_ = 0;
  int top_ = 0, bottom_;
  std::vector<std::vector<std::string>> cells_;
};

// The process of ours running `name` (a pseudo-terminal's child).
inline pid_t child_named(const std::string& name) {
  std::ifstream list("/proc/self/task/" + std::to_string(getpid()) + "/children");
  pid_t pid = 0;
  while (list >> pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    if (first.size() >= name.size() && first.substr(first.size() - name.size()) == name) return pid;
  }
  return 0;
}

// Gives the terminal of a child a new size, as a user dragging the window does: the child
// is sent SIGWINCH by the kernel.
inline bool resize_terminal_of(pid_t pid, int rows, int cols) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  const bool ok = ioctl(fd, TIOCSWINSZ, &size) == 0;
  close(fd);
  return ok;
}

// ORVUMAN (or one of its test builds) on a pseudo-terminal, as a person sees it.
class ViewerOnATerminal : public ::testing::Test {
 protected:
  // Starts `program` on a terminal of the given size in `working_dir_` with `env_`, and
  // waits until `ready` has appeared (the topic menu's hint by default).
  void start(const std::vector<std::string>& args = {}, int rows = 25, int cols = 80,
             const std::string& program = ORVUMAN, std::string_view ready = "Q to quit") {
    rows_ = rows;
    cols_ = cols;
    program_ = program;
    session_ = std::make_unique<PtySession>(program, args, working_dir_, rows, cols, env_);
    ASSERT_TRUE(session_->started());
    ASSERT_TRUE(session_->read_until(ready, 10)) << strip_escapes(session_->output());
    settle();
  }
  // Sends a key and lets the frame arrive.
  void press(std::string_view bytes) {
    std::size_t from = session_->output().size();
    ASSERT_TRUE(session_->send(bytes));
    // Every key is answered by one frame; a key that changes nothing may send nothing.
    session_->read_until("\x1b", 1, from);
    settle();
  }
  // Sends keys and waits until `text` has been written after them.
  void type_until(std::string_view keys, std::string_view text, double seconds = 5) {
    const std::size_t from = session_->output().size();
    ASSERT_TRUE(session_->send(keys));
    EXPECT_TRUE(session_->read_until(text, seconds, from))
        << "waiting for " << text << " in\n"
        << strip_escapes(session_->output().substr(from));
    settle();
  }
  void settle() {
    session_->read_for(0.15);
    model_ = TerminalModel(rows_, cols_);
    model_.play(session_->output());
  }
  // The terminal changes size; the model is played again from where the new size began.
  void resize(int rows, int cols) {
    const pid_t pid = child_named(program_.substr(program_.rfind('/')));
    ASSERT_GT(pid, 0);
    resized_at_ = session_->output().size();
    ASSERT_TRUE(resize_terminal_of(pid, rows, cols));
    rows_ = rows;
    cols_ = cols;
    // The viewer looks at the size at least every quarter second and then draws everything
    // anew, beginning with a clear screen.
    EXPECT_TRUE(session_->read_until("\x1b[2J", 5, resized_at_));
    session_->read_for(0.15);
    model_ = TerminalModel(rows_, cols_);
    model_.play(session_->output());
  }
  std::string row(int y) const { return model_.row(y); }

  std::string working_dir_;  // "" keeps the test's own
  EnvChanges env_;
  std::unique_ptr<PtySession> session_;
  std::string program_;
  int rows_ = 25, cols_ = 80;
  std::size_t resized_at_ = 0;
  TerminalModel model_{25, 80};
};

}  // namespace e2e
