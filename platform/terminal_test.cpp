// Raw mode and its restoration are tried in child processes on a pseudo-terminal, so
// the terminal the tests run in is never touched.
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace platform {
namespace {

// Runs `body` in a child whose standard input and output are the given descriptors; the
// child ends with the body's result through exit(), so exit handlers run.
pid_t start_child(int in_fd, int out_fd, const std::function<int()>& body) {
  // What the test program has printed but not written yet would be written by the child too.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The tests may run where these signals are ignored (a background job, say); a handler
    // an earlier test installed in this process stays, as the program would have it.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction old {};
      if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) signal(sig, SIG_DFL);
    }
    dup2(in_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    std::exit(body());
  }
  return pid;
}

// Waits until the child has ended and gives the raw wait status, to be taken apart with WIFEXITED
// or WIFSIGNALED. What the child wrote is by then in the terminal or pipe.
int wait_child(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Collects output until `quiet_ms` pass without any, or the other end is closed. The limit is on
// each silence, not on the whole read, so output in several pieces comes back as one string.
std::string read_available(int fd, int quiet_ms = 200) {
  std::string out;
  char chunk[1024];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0 || !(p.revents & POLLIN)) break;
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  return out;
}

// A pseudo-terminal: the child uses the slave as its terminal, and the test types and reads on the
// master. The slave stays open here too, so its modes can be looked at after the child has gone.
struct Pty {
  int master = -1, slave = -1;
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    close(master);
    close(slave);
  }
  // Modes belong to the terminal, not to a process, so this sees what the child left behind.
  bool cooked() const {
    termios t{};
    tcgetattr(slave, &t);
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
  }
};

// 0 when standard input is in raw mode as the programs need it.
int check_raw() {
  termios t{};
  // Each check returns its own number, which becomes the child's exit status and tells which one
  // failed.
  if (tcgetattr(STDIN_FILENO, &t) != 0) return 10;
  if (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) return 11;
  if (t.c_iflag & (ICRNL | IXON)) return 12;
  if (t.c_cc[VMIN] != 1 || t.c_cc[VTIME] != 0) return 13;
  return 0;
}

TEST(Terminal, RawModeIsRestoredAtNormalExit) {
  Pty t;
  ASSERT_TRUE(t.cooked());
  pid_t pid = start_child(t.slave, t.slave, [] {
    if (!stdin_is_terminal() || !stdout_is_terminal()) return 20;
    set_restore_sequence("<restored>");
    // The second entry, while already raw, must not save the raw modes as those to restore; the
    // last check of the test would show it.
    if (!enter_raw_mode() || !enter_raw_mode()) return 21;
    if (int bad = check_raw()) return bad;
    if (!write_stdout("hello\n")) return 22;
    return 0;
  });
  int status = wait_child(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string shown = read_available(t.master);
  // LF comes out as CR LF because raw mode leaves output processing on, and two entries without a
  // restore between them give one sequence.
  EXPECT_EQ(shown, "hello\r\n<restored>");
  EXPECT_TRUE(t.cooked());
}

TEST(Terminal, RawModeIsRestoredWhenASignalEndsTheProgram) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Pty t;
    pid_t pid = start_child(t.slave, t.slave, [] {
      set_restore_sequence("<restored>");
      if (!enter_raw_mode()) return 21;
      // Tells the parent that raw mode and the handlers are in place; a signal sent earlier could
      // end the child before there was anything to restore.
      write_stdout("ready");
      for (;;) pause();
    });
    std::string shown;
    for (int i = 0; i < 50 && shown.find("ready") == std::string::npos; ++i) {
      shown += read_available(t.master, 100);
    }
    ASSERT_EQ(shown, "ready") << sig;
    kill(pid, sig);
    int status = wait_child(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(read_available(t.master), "<restored>") << sig;
    EXPECT_TRUE(t.cooked()) << sig;
  }
}

TEST(Terminal, TheInterruptKeyCanStopTheProgramWhateverItIsDoing) {
  Pty t;
  pid_t pid = start_child(t.slave, t.slave, [] {
    // The terminal's signals go to the programs it controls: make it this child's.
    if (setsid() < 0 || ioctl(STDIN_FILENO, TIOCSCTTY, 0) != 0) return 20;
    set_restore_sequence("<restored>");
    if (!enter_raw_mode(InterruptKey::AsSignal)) return 21;
    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    if (!(modes.c_lflag & ISIG) || (modes.c_lflag & (ICANON | ECHO))) return 22;
    // ISIG has to stay on for Ctrl+C, so the quit and suspend characters are disabled one by one.
    if (modes.c_cc[VQUIT] != _POSIX_VDISABLE || modes.c_cc[VSUSP] != _POSIX_VDISABLE) return 23;
    // Ctrl+Z and Ctrl+\ are keys: read them, then wait without reading for the interrupt.
    char keys[2] = {};
    write_stdout("ready");
    if (read(STDIN_FILENO, keys, 1) != 1 || read(STDIN_FILENO, keys + 1, 1) != 1) return 24;
    if (keys[0] != '\x1a' || keys[1] != '\x1c') return 25;
    write_stdout("busy");
    for (;;) pause();
  });
  std::string shown;
  for (int i = 0; i < 50 && shown.find("ready") == std::string::npos; ++i) {
    shown += read_available(t.master, 100);
  }
  ASSERT_EQ(shown, "ready");
  ASSERT_EQ(write(t.master, "\x1a\x1c", 2), 2);
  for (int i = 0; i < 50 && shown.find("busy") == std::string::npos; ++i) {
    shown += read_available(t.master, 100);
  }
  ASSERT_EQ(shown, "readybusy");
  // The terminal turns this byte into SIGINT for its foreground process group, which is the
  // child's since it took the terminal as session leader. The child sits in pause() and reads
  // nothing, so only a signal can end it.
  ASSERT_EQ(write(t.master, "\x03", 1), 1);
  int status = wait_child(pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(read_available(t.master), "<restored>");
  EXPECT_TRUE(t.cooked());
}

TEST(Terminal, RestoreWritesTheSequenceOnceForEachEntry) {
  Pty t;
  pid_t pid = start_child(t.slave, t.slave, [] {
    set_restore_sequence("<R>");
    enter_raw_mode();
    restore_terminal();
    restore_terminal();
    termios cooked{};
    tcgetattr(STDIN_FILENO, &cooked);
    if (!(cooked.c_lflag & ICANON)) return 30;
    // Back from a child program: raw again, and restored again at the end.
    if (!enter_raw_mode()) return 31;
    return check_raw();
  });
  int status = wait_child(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // One for the explicit restore, none for the repeated one, and one at exit after the second
  // entry.
  EXPECT_EQ(read_available(t.master), "<R><R>");
  EXPECT_TRUE(t.cooked());
}

TEST(Terminal, WithoutATerminalNothingIsRawButTheSequenceStillComesOut) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int null_in = open("/dev/null", O_RDONLY);
  pid_t pid = start_child(null_in, fds[1], [] {
    if (stdin_is_terminal() || stdout_is_terminal()) return 40;
    if (enter_raw_mode()) return 41;
    if (window_size().has_value()) return 42;
    set_restore_sequence("<R>");
    write_stdout("text");
    return 0;
  });
  // With the parent's write end closed too, the pipe reports its end once the child has gone,
  // instead of only falling silent.
  close(fds[1]);
  close(null_in);
  int status = wait_child(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_available(fds[0]), "text<R>");
  close(fds[0]);
}

// Output held back comes out whole and in order whichever way the program goes on or ends:
// flushed, before a direct write, at exit, and when a signal ends it.
TEST(Terminal, HeldOutputComesOutInOrderOnEveryWayOut) {
  const std::string large(70000, 'L');  // more than the room for held bytes
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int null_in = open("/dev/null", O_RDONLY);
    pid_t pid = start_child(null_in, fds[1], [signalled, &large] {
      set_restore_sequence("<R>");
      if (!hold_stdout("a") || !hold_stdout("b") || !flush_stdout()) return 60;
      if (!hold_stdout("c") || !write_stdout("d")) return 61;
      if (!hold_stdout("e") || !hold_stdout(large) || !hold_stdout("f")) return 62;
      if (signalled) raise(SIGTERM);
      return 0;
    });
    close(fds[1]);
    close(null_in);
    // Read while the child writes: the pipe holds less than the large piece.
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    const int status = wait_child(pid);
    if (signalled) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(out, "abcde" + large + "f<R>");
    close(fds[0]);
  }
}

TEST(Terminal, WindowSizeOfTheTerminal) {
  Pty t;
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  ASSERT_EQ(ioctl(t.master, TIOCSWINSZ, &ws), 0);
  int null_in = open("/dev/null", O_RDONLY);
  // Standard input is not a terminal here, so the size can only come from standard output.
  pid_t pid = start_child(null_in, t.slave, [] {
    auto size = window_size();
    if (!size) return 50;
    return size->rows == 30 && size->cols == 100 ? 0 : 51;
  });
  close(null_in);
  int status = wait_child(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Terminal, RestoreSequenceIsKeptToItsLimit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int null_in = open("/dev/null", O_RDONLY);
  pid_t pid = start_child(null_in, fds[1], [] {
    set_restore_sequence(std::string(300, 'x'));
    return 0;
  });
  close(fds[1]);
  close(null_in);
  wait_child(pid);
  // Of the 300 bytes set, 255 are kept, and exit writes them although raw mode was never entered.
  EXPECT_EQ(read_available(fds[0]), std::string(255, 'x'));
  close(fds[0]);
}

}  // namespace
}  // namespace platform
