// The harness itself, on ordinary system programs: what the other tests rely on.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace e2e {
namespace {

TEST(RunCaptured, FeedsInputCollectsOutputAndStatus) {
  const Captured cat = run_captured("/bin/cat", {}, "", "one\ntwo\n");
  EXPECT_EQ(cat.out, "one\ntwo\n");
  EXPECT_EQ(cat.status, 0);
  EXPECT_FALSE(cat.timed_out);

  const std::string dir = make_scratch_dir("harness_pwd");
  const Captured pwd = run_captured("/bin/pwd", {}, dir, "");
  EXPECT_NE(pwd.out.find("harness_pwd"), std::string::npos);

  const Captured failing = run_captured("/bin/ls", {"/no/such/folder"}, "", "");
  EXPECT_NE(failing.status, 0);
  EXPECT_FALSE(failing.err.empty());
}

TEST(RunCaptured, ChangesTheEnvironmentAndKillsWhatHangs) {
  const Captured env = run_captured("/usr/bin/env", {}, "", "", {"ORVU_PROBE=yes", "HOME"});
  EXPECT_NE(env.out.find("ORVU_PROBE=yes\n"), std::string::npos);
  // The leading newline ties the match to the start of a line, so a name that merely ends in HOME
  // does not count.
  EXPECT_EQ(env.out.find("\nHOME="), std::string::npos);

  const Captured sleeper = run_captured("/bin/sleep", {"30"}, "", "", {}, 0.3);
  EXPECT_TRUE(sleeper.timed_out);
}

TEST(RunInterrupted, SignalsAfterATimeOrAtATextOfTheOutput) {
  const Captured timed = run_interrupted("/bin/sleep", {"30"}, "", "", {SIGTERM, 0.2, "", 1});
  EXPECT_TRUE(timed.interrupted);
  EXPECT_EQ(timed.status, 128 + SIGTERM);
  EXPECT_FALSE(timed.timed_out);

  const Captured at_text =
      run_interrupted("/bin/sh", {"-c", "echo one; echo two; echo two; exec sleep 30"}, "", "",
                      {SIGKILL, 0, "two", 2});
  EXPECT_TRUE(at_text.interrupted);
  EXPECT_EQ(at_text.status, 128 + SIGKILL);
  EXPECT_EQ(at_text.out, "one\ntwo\ntwo\n");

  const Captured never = run_interrupted("/bin/echo", {"done"}, "", "", {SIGKILL, 0, "other", 1});
  EXPECT_FALSE(never.interrupted);
  EXPECT_EQ(never.status, 0);
}

TEST(PtySession, RunsAProgramOnATerminal) {
  // tty prints the terminal's device name and exits with 0 only when its standard input is a
  // terminal.
  PtySession tty("/usr/bin/tty", {}, "");
  ASSERT_TRUE(tty.started());
  EXPECT_EQ(tty.wait_exit(), 0);
  EXPECT_NE(tty.output().find("/dev/pts/"), std::string::npos);

  PtySession cat("/bin/cat", {}, "", 25, 80);
  ASSERT_TRUE(cat.send("hello\r"));
  EXPECT_TRUE(cat.read_until("hello"));
  // Ctrl-D ends the input only at the start of a line, which the \r sent before provides.
  ASSERT_TRUE(cat.send("\x04"));  // end of input at the terminal
  EXPECT_EQ(cat.wait_exit(), 0);
}

TEST(StripEscapes, LeavesTheTextOfTheScreen) {
  EXPECT_EQ(strip_escapes("\x1b[2J\x1b[HAB\x1b[1;91mC\x1b[0m\r\n\x1b"
                          "7D\x1b"
                          "8\a"),
            "\n\nABC\nD");
}

}  // namespace
}  // namespace e2e
