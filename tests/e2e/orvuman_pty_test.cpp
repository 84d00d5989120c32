// ORVUMAN on a pseudo-terminal of 80 x 25, as a person sees it: the bytes it writes are
// played on a small model of a terminal, and the tests read the model's rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

const std::string ORVUMAN = std::string(ORVU_BIN_DIR) + "/orvuman";
// The same viewer over a manual of a single topic, where Esc asks whether to quit.
const std::string ORVUMAN_ONE_TOPIC = std::string(ORVU_BIN_DIR) + "/../viewer/orvuman_one_topic";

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
pid_t child_named(const std::string& name) {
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
bool resize_terminal_of(pid_t pid, int rows, int cols) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  const bool ok = ioctl(fd, TIOCSWINSZ, &size) == 0;
  close(fd);
  return ok;
}

class OrvumanOnATerminal : public ::testing::Test {
 protected:
  // Starts ORVUMAN on a terminal of the given size and waits until its topic menu is
  // complete.
  void start(const std::vector<std::string>& args = {}, int rows = 25, int cols = 80,
             const std::string& program = ORVUMAN, std::string_view ready = "Q to quit") {
    rows_ = rows;
    cols_ = cols;
    session_ = std::make_unique<PtySession>(program, args, "", rows, cols);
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
  void settle() {
    session_->read_for(0.15);
    model_ = TerminalModel(rows_, cols_);
    model_.play(session_->output());
  }
  // The terminal changes size; the model is played again from where the new size began.
  void resize(int rows, int cols) {
    const pid_t pid = child_named("/orvuman");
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

  std::unique_ptr<PtySession> session_;
  int rows_ = 25, cols_ = 80;
  std::size_t resized_at_ = 0;
  TerminalModel model_{25, 80};
};

TEST_F(OrvumanOnATerminal, OpensOnTheTopicMenuAndPagesThroughTheManual) {
  start();
  EXPECT_TRUE(model_.alternate);
  EXPECT_FALSE(model_.cursor_visible);
  EXPECT_NE(row(25).find("Select with arrow keys, Enter to accept, Esc to cancel, Q to quit"),
            std::string::npos)
      << model_.screen();
  EXPECT_EQ(row(25).substr(0, 3), "└");  // the frame's corner
  EXPECT_NE(model_.screen().find("Welcome to ORVU"), std::string::npos) << model_.screen();

  press("\r");  // the first topic
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();
  EXPECT_NE(row(1).find("§-Welcome to ORVU"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ") << model_.screen();
  EXPECT_EQ(row(25).substr(12, 2), "% ");
  EXPECT_NE(row(25).find("↑/↓, PgUp/Dn,Hm,End, <F>ind, <R>epeat,"), std::string::npos);
  EXPECT_NE(row(25).find("<Q>uit"), std::string::npos);
  const std::string line_23 = row(24);
  EXPECT_EQ(row(2).substr(0, 6), "      ");  // the margin

  press("\x1b[6~");  // PgDn: 22 lines on, so the last line of the page comes to the top
  EXPECT_EQ(row(25).substr(0, 9), " L:   45 ") << model_.screen();
  EXPECT_EQ(row(2), line_23);

  press("\x1b[B");  // Down: one line scrolls in at the bottom
  EXPECT_EQ(row(25).substr(0, 9), " L:   46 ");
  press("\x1b[A");  // and back
  EXPECT_EQ(row(2), line_23);

  press("\x1b[F");  // End
  EXPECT_NE(row(25).find("100%"), std::string::npos) << model_.screen();
  const std::string last_page = model_.screen();
  press("\x1b[6~");  // nothing further down
  EXPECT_EQ(model_.screen(), last_page);

  press("\x1b[H");  // Home
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ");
}

TEST_F(OrvumanOnATerminal, EscOpensTheMenuAgainAndQQuitsCleanly) {
  start();
  press("\r");
  press("\x1b[6~");
  press("\x1b");  // Esc alone: the topic menu, with the last choice still selected
  EXPECT_NE(row(25).find("Q to quit"), std::string::npos) << model_.screen();
  press("\x1b[B\r");  // the second topic
  EXPECT_NE(row(1).find("§-"), std::string::npos);
  EXPECT_EQ(row(1).find("§-Welcome to ORVU"), std::string::npos) << row(1);

  std::size_t before_quit = session_->output().size();
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
  model_ = TerminalModel(25, 80);
  model_.play(session_->output());
  // The user's own screen is back, with its cursor, and nothing is drawn after that.
  EXPECT_FALSE(model_.alternate);
  EXPECT_TRUE(model_.cursor_visible);
  const std::string tail = session_->output().substr(before_quit);
  const std::size_t leave = tail.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(tail.substr(leave), "\x1b[?1049l");
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[r"), std::string::npos);    // whole-screen scrolling
  EXPECT_NE(tail.find("\x1b[?7h"), std::string::npos);  // automatic wrap back on
}

TEST_F(OrvumanOnATerminal, QuitsFromTheMenuAndShowsTheInfoWindow) {
  start({"5"});  // colour scheme 5
  press("\r");
  press("i");
  EXPECT_NE(row(6).find("┌"), std::string::npos) << model_.screen();
  EXPECT_NE(row(20).find("┘"), std::string::npos) << model_.screen();
  press("x");  // any key closes it
  EXPECT_EQ(row(6).find("┌"), std::string::npos) << model_.screen();
  press("m");
  EXPECT_NE(row(25).find("Q to quit"), std::string::npos);
  ASSERT_TRUE(session_->send("Q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

// With one topic there is no menu: the first page comes at once, and Esc asks whether to quit.
TEST_F(OrvumanOnATerminal, EscAsksWhetherToQuitWhenTheManualHasOneTopic) {
  start({}, 25, 80, ORVUMAN_ONE_TOPIC, "<Q>uit");
  EXPECT_TRUE(row(1).starts_with("ONE TOPIC MANUAL")) << model_.screen();
  EXPECT_NE(row(1).find("§-Everything"), std::string::npos) << row(1);
  EXPECT_TRUE(row(2).starts_with("      Line 1 of the one-topic manual.")) << model_.screen();
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ");
  // No output options: the key line keeps their place blank.
  EXPECT_NE(row(25).find("<R>epeat, " + std::string(19, ' ') + " <Q>uit "), std::string::npos)
      << row(25);
  press("m");  // no menu to open
  EXPECT_TRUE(row(2).starts_with("      Line 1 of")) << model_.screen();

  press("\x1b");
  EXPECT_TRUE(row(25).starts_with("  Quit? (Y/N) Y  ")) << row(25);
  EXPECT_TRUE(model_.cursor_visible);
  press("n");  // no: the key line comes back
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ") << row(25);
  EXPECT_FALSE(model_.cursor_visible);

  press("\x1b[6~");
  EXPECT_EQ(row(25).substr(0, 9), " L:   45 ");
  press("\x1b");
  EXPECT_TRUE(row(25).starts_with("  Quit? (Y/N) Y  ")) << row(25);
  ASSERT_TRUE(session_->send("\r"));  // Enter takes the Y
  EXPECT_EQ(session_->wait_exit(5), 0);
  model_ = TerminalModel(25, 80);
  model_.play(session_->output());
  EXPECT_FALSE(model_.alternate);
  EXPECT_TRUE(model_.cursor_visible);
}

// The common default terminal of 80 x 24, and a large one: the page takes the height there
// is, with the status row on top and the key line at the bottom.
TEST_F(OrvumanOnATerminal, TheLayoutFollowsTheTerminalsHeight) {
  start({}, 24, 80);
  EXPECT_NE(row(24).find("Q to quit"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(24).substr(0, 3), "└");
  press("\r");
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(24).substr(0, 9), " L:   22 ") << model_.screen();
  const std::string last_of_page = row(23);
  press("\x1b[6~");  // a page is 21 lines: the last line comes to the top
  EXPECT_EQ(row(24).substr(0, 9), " L:   43 ") << model_.screen();
  EXPECT_EQ(row(2), last_of_page);
  press("i");  // the info window still fits
  EXPECT_NE(row(6).find("┌"), std::string::npos) << model_.screen();
  EXPECT_NE(row(20).find("┘"), std::string::npos) << model_.screen();
  press(" ");
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);

  start({}, 40, 100);
  EXPECT_NE(row(40).find("Q to quit"), std::string::npos) << model_.screen();
  press("\r");
  EXPECT_EQ(row(40).substr(0, 9), " L:   38 ") << model_.screen();
  EXPECT_NE(row(1).find("<M>enu"), std::string::npos);
  // The page is 80 columns wide: the status row ends at column 80.
  EXPECT_TRUE(row(1).ends_with("<I>nfo, <M>enu " + std::string(20, ' '))) << row(1);
  press("\x1b[F");  // End
  EXPECT_NE(row(40).find("100%"), std::string::npos) << model_.screen();
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

TEST_F(OrvumanOnATerminal, AResizedTerminalIsDrawnAgainAtItsNewSize) {
  start();
  press("\r");
  press("\x1b[6~");
  EXPECT_EQ(row(25).substr(0, 9), " L:   45 ");
  resize(30, 90);  // line 23 stays on top
  EXPECT_EQ(row(30).substr(0, 9), " L:   50 ") << model_.screen();
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();
  press("\x1b[6~");  // pages are 27 lines now
  EXPECT_EQ(row(30).substr(0, 9), " L:   77 ") << model_.screen();

  resize(15, 80);  // too small for the page: the viewer asks for room and waits
  EXPECT_NE(strip_escapes(session_->output().substr(resized_at_)).find("Please enlarge the window"),
            std::string::npos);
  press("\x1b[B");  // keys still work meanwhile: line 51 on top
  resize(24, 80);
  EXPECT_EQ(row(24).substr(0, 9), " L:   72 ") << model_.screen();
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();

  press("m");  // the menu is laid out again too
  resize(25, 80);
  EXPECT_NE(row(25).find("Q to quit"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(25).substr(0, 3), "└");
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

// What the user's shell finds after ORVUMAN: its own screen, the cursor, and a terminal that
// echoes and edits lines again.
TEST(Orvuman, LeavesTheTerminalAsItFoundIt) {
  PtySession session("/bin/sh", {"-c", "\"$0\"; echo status $?; stty -a", ORVUMAN}, "", 25, 80);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.read_until("Q to quit", 10)) << strip_escapes(session.output());
  ASSERT_TRUE(session.send("\r"));
  ASSERT_TRUE(session.read_until("<Q>uit", 5));
  ASSERT_TRUE(session.send("q"));
  EXPECT_EQ(session.wait_exit(5), 0);
  const std::string& out = session.output();
  const std::size_t status = out.find("status 0");
  ASSERT_NE(status, std::string::npos) << strip_escapes(out);
  const std::string before = out.substr(0, status);
  EXPECT_NE(before.rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_GT(before.rfind("\x1b[?25h"), before.rfind("\x1b[?25l"));
  std::istringstream settings(out.substr(status));
  std::vector<std::string> words;
  for (std::string w; settings >> w;) words.push_back(w);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), mode), words.end()) << mode << "\n"
                                                                        << out.substr(status);
  }
}

TEST(Orvuman, AnInvalidColourSchemeNamesTheValidOnes) {
  for (const char* arg : {"19", "x"}) {
    Captured run = run_captured(ORVUMAN, {arg}, "", "");
    EXPECT_EQ(run.status, 0) << arg;
    EXPECT_EQ(run.out, "\nValid colours 0..18\n") << arg;
  }
}

TEST(Orvuman, RefusesAPipeAndANarrowTerminalWithAClearMessage) {
  Captured piped = run_captured(ORVUMAN, {}, "", "q");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out, "");
  EXPECT_NE(piped.err.find("needs a terminal"), std::string::npos) << piped.err;

  PtySession narrow(ORVUMAN, {}, "", 25, 60);
  ASSERT_TRUE(narrow.started());
  EXPECT_EQ(narrow.wait_exit(5), 1);
  EXPECT_NE(narrow.output().find("at least 80 columns"), std::string::npos) << narrow.output();
  EXPECT_EQ(narrow.output().find("\x1b[?1049h"), std::string::npos);  // the screen was never taken

  PtySession low(ORVUMAN, {}, "", 21, 80);
  ASSERT_TRUE(low.started());
  EXPECT_EQ(low.wait_exit(5), 1);
  EXPECT_NE(low.output().find("at least 22 rows high; this one has 21"), std::string::npos)
      << low.output();
}

}  // namespace
}  // namespace e2e
