/*
 * Runs the key source made by make_key_source on real descriptors: pipes, /dev/null and
 * pseudo-terminals. Bytes written at one end pass through its polling, reading and decoding, and
 * come back as keys. The fixtures own the descriptors and are declared before the source, so they
 * outlive it. Some tests also measure elapsed time, to tell a real wait from an immediate return.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/keys.h"

namespace platform {
namespace {

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close_writer();
    if (read_end >= 0) close(read_end);
  }
  void put(std::string_view bytes) {
    ASSERT_EQ(write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    // End of input shows at the read end only once the writer is closed. The -1 keeps the
    // destructor from closing the same number twice.
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
};

TEST(PipedKeys, AnswersAreDecodedAndTheEndIsSeen) {
  Pipe p;
  auto keys = make_key_source(p.read_end);
  EXPECT_FALSE(keys->interactive());
  p.put("y\r\n\x1b[A");
  p.close_writer();
  keys->discard_type_ahead();  // piped answers are no type-ahead
  EXPECT_EQ(keys->poll(), ordinary_key('y'));
  EXPECT_EQ(keys->wait(1), ordinary_key(13));
  // The line feed is still buffered here. The next poll swallows it, since it follows a CR, and
  // goes on to the Esc.
  EXPECT_FALSE(keys->at_end());
  // A script's bytes hold no escape sequences: Esc, "[" and "A" are three keys.
  EXPECT_EQ(keys->poll(), ordinary_key(27));
  EXPECT_EQ(keys->poll(), ordinary_key('['));
  EXPECT_EQ(keys->poll(), ordinary_key('A'));
  EXPECT_TRUE(keys->at_end());
  double start = now();
  // Without a limit, this would hang if the end of the input had not been noted.
  EXPECT_FALSE(keys->wait(-1).has_value());
  EXPECT_LT(now() - start, 0.5);
}

TEST(PipedKeys, EscAtTheEndOfInputIsTheEscKey) {
  Pipe p;
  auto keys = make_key_source(p.read_end);
  p.put("\x1b");
  p.close_writer();
  EXPECT_EQ(keys->poll(), ordinary_key(27));
  EXPECT_TRUE(keys->at_end());
}

TEST(PipedKeys, AnOpenPipeWithoutBytesTimesOut) {
  Pipe p;
  auto keys = make_key_source(p.read_end);
  EXPECT_FALSE(keys->poll().has_value());
  EXPECT_FALSE(keys->at_end());
  double start = now();
  EXPECT_FALSE(keys->wait(0.2).has_value());
  double waited = now() - start;
  EXPECT_GE(waited, 0.19);
  EXPECT_LT(waited, 1.0);
  p.put("k");
  EXPECT_EQ(keys->wait(1), ordinary_key('k'));
}

TEST(PipedKeys, EmptyInputEndsAtOnce) {
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  auto keys = make_key_source(fd);
  // Nothing was polled before: at_end itself makes the read that finds the end.
  EXPECT_TRUE(keys->at_end());
  EXPECT_FALSE(keys->wait(-1).has_value());
  close(fd);
}

// A pseudo-terminal stands for the person's terminal.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios t{};
    tcgetattr(slave, &t);
    // In the default line mode the bytes would be held until a newline, and a CR would arrive as a
    // line feed.
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

TEST(TerminalKeys, SequencesAndTheShortEscWait) {
  Pty t;
  auto keys = make_key_source(t.slave);
  EXPECT_TRUE(keys->interactive());
  // Parameter 5 is 1 + 4, so Ctrl with the Right arrow.
  t.type("\x1b[1;5C");
  EXPECT_EQ(keys->wait(1), extended_key(scan::CTRL_RIGHT));
  t.type("\x1b");
  double start = now();
  EXPECT_EQ(keys->poll(), ordinary_key(27));
  double waited = now() - start;
  // The lone Esc is held for ESC_WAIT_MS, 50 ms; the bound leaves 10 ms of slack.
  EXPECT_GE(waited, 0.04);
  EXPECT_LT(waited, 0.5);
  EXPECT_FALSE(keys->poll().has_value());
  EXPECT_FALSE(keys->at_end());
}

TEST(TerminalKeys, TypeAheadIsDiscarded) {
  Pty t;
  auto keys = make_key_source(t.slave);
  t.type("abc");
  // Lets the bytes reach the slave side first; any arriving after the discard would count as fresh
  // keys.
  usleep(20000);
  keys->discard_type_ahead();
  EXPECT_FALSE(keys->poll().has_value());
  t.type("d");
  EXPECT_EQ(keys->wait(1), ordinary_key('d'));
}

TEST(TerminalKeys, HangUpEndsTheInput) {
  Pty t;
  auto keys = make_key_source(t.slave);
  close(t.master);
  t.master = open("/dev/null", O_RDONLY);  // keep the destructor's close harmless
  EXPECT_FALSE(keys->wait(1).has_value());
  EXPECT_TRUE(keys->at_end());
}

}  // namespace
}  // namespace platform
