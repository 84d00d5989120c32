// ORVUMAN as a job of an interactive shell with job control: stopped (kill -TSTP, Ctrl+Z
// while a program it runs has the terminal) it gives the shell its terminal back, and after
// fg it takes it again, in whatever it was doing: the page, a prompt, the topic menu, a
// program it runs and the question after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/e2e/viewer_terminal.h"

namespace e2e {
namespace {

const std::string DOWN = "\x1b[B";
const std::string ENTER_ALTERNATE = "\x1b[?1049h";
const std::string LEAVE_ALTERNATE = "\x1b[?1049l";
const std::string SHELL_PROMPT = "jobshell$ ";

// The child of process `parent` whose program's name ends in `name`.
pid_t child_of(pid_t parent, const std::string& name) {
  std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                     "/children");
  for (pid_t pid = 0; list >> pid;) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    if (first.ends_with(name)) return pid;
  }
  return 0;
}

class ViewerAsAJob : public ViewerOnATerminal {
 protected:
  // An interactive shell on the terminal, and the viewer of the commands test manual started
  // from it, on its first topic.
  void start_under_a_shell() {
    env_.push_back("PS1=" + SHELL_PROMPT);
    env_.push_back("HISTFILE=/dev/null");
    start({"--norc", "--noprofile", "-i"}, 25, 80, "/bin/bash", SHELL_PROMPT);
    type_until(ORVUMAN_COMMANDS + "\r", "Q to quit");
    viewer_ = child_of(session_->pid(), "orvuman_commands");
    ASSERT_GT(viewer_, 0);
    viewers_modes_ = terminal_modes(session_->terminal_name());
    ASSERT_NE(viewers_modes_.find(" -icanon "), std::string::npos) << viewers_modes_;
  }
  // The shell reports the job stopped; when the viewer showed its screen, it left it
  // before (the user's screen shows while a program runs).
  void stopped_since(std::size_t from, bool viewers_screen = true) {
    ASSERT_TRUE(session_->read_until("Stopped", 5, from))
        << strip_escapes(session_->output().substr(from));
    const std::string& out = session_->output();
    const std::size_t left = out.find(LEAVE_ALTERNATE, from);
    if (viewers_screen) {
      EXPECT_LT(left, out.find("Stopped", from)) << "the shell wrote over the viewer's screen";
    } else {
      EXPECT_EQ(left, std::string::npos);
    }
    session_->read_until(SHELL_PROMPT, 5, from);
  }
  // fg: the viewer's modes, its screen, drawn anew as it was.
  void continued(const std::string& screen_before) {
    const std::size_t from = session_->output().size();
    ASSERT_TRUE(session_->send("fg\r"));
    ASSERT_TRUE(session_->read_until(ENTER_ALTERNATE, 5, from))
        << strip_escapes(session_->output().substr(from));
    settle();
    EXPECT_EQ(terminal_modes(session_->terminal_name()), viewers_modes_);
    EXPECT_TRUE(model_.alternate);
    EXPECT_EQ(model_.screen(), screen_before);
  }
  void stop_and_continue() {
    const std::string before = model_.screen();
    const std::size_t from = session_->output().size();
    ASSERT_EQ(::kill(viewer_, SIGTSTP), 0);
    stopped_since(from);
    continued(before);
  }

  pid_t viewer_ = 0;
  std::string viewers_modes_;
};

TEST_F(ViewerAsAJob, AStopAndAContinueGiveTheTerminalBackAndTakeItAgain) {
  start_under_a_shell();
  press("\r");  // the first topic
  press(DOWN);
  ASSERT_TRUE(row(25).starts_with(" L:   24 ")) << row(25);
  stop_and_continue();
  press(DOWN);  // a key at once, without Enter, and never echoed
  EXPECT_TRUE(row(25).starts_with(" L:   25 ")) << model_.screen();

  // In a prompt: what was typed, and the cursor, are there again, and typing goes on.
  press("fne");
  ASSERT_TRUE(row(25).starts_with(" Text to find: ne ")) << row(25);
  stop_and_continue();
  press("edle\r");
  EXPECT_TRUE(row(25).starts_with(" <G>lobal or <L>ocal search? G ")) << row(25);
  stop_and_continue();
  press("\r");
  EXPECT_EQ(row(12).substr(0, 30), "      The first needle is here") << model_.screen();

  // A question of the printout, and the topic menu.
  press("p");
  ASSERT_TRUE(row(25).starts_with(" <H>ewlett Packard laser compatible")) << row(25);
  stop_and_continue();
  press("\x1b");
  press("\x1b");
  ASSERT_NE(row(25).find("Q to quit"), std::string::npos) << model_.screen();
  stop_and_continue();
  press(DOWN + "\r");  // the second topic
  EXPECT_NE(row(1).find("-Searching"), std::string::npos) << row(1);

  const std::size_t from = session_->output().size();
  ASSERT_TRUE(session_->send("q"));
  ASSERT_TRUE(session_->read_until(SHELL_PROMPT, 5, from));
  EXPECT_NE(terminal_modes(session_->terminal_name()), viewers_modes_);
}

// A program run from the manual: Ctrl+Z stops it and the viewer with it, fg continues both;
// the program stopped alone stops the viewer too; a stop at the question after it keeps the
// question; and the viewer's screen comes back whole when the program is done.
TEST_F(ViewerAsAJob, AProgramRunFromTheManualStopsAndGoesOnWithTheViewer) {
  const std::string bin = make_scratch_dir("orvuman_job_program");
  // STTY of the launch line: a program that reads two lines from the terminal.
  write_file(bin + "/stty",
             "#!/bin/sh\necho $$ > \"$0.pid\"\necho reading; read a; echo \"got $a\"; read b;"
             " echo \"got $b\"\n");
  ::chmod((bin + "/stty").c_str(), 0755);
  env_ = {"PATH=" + bin + ":/usr/bin:/bin"};
  start_under_a_shell();
  press(DOWN + DOWN + "\r");  // the topic "Terminal modes"
  const std::string page = model_.screen();
  type_until("x", "reading");

  // Ctrl+Z at the terminal reaches both: the job stops; fg lets both go on.
  std::size_t from = session_->output().size();
  ASSERT_TRUE(session_->send("\x1a"));
  stopped_since(from, false);
  from = session_->output().size();
  type_until("fg\r", "orvuman_commands");
  type_until("one\r", "got one");
  EXPECT_EQ(session_->output().find(ENTER_ALTERNATE, from), std::string::npos)
      << "the viewer took the terminal from the program";

  // The program stopped alone: the viewer stops with it, as one job.
  const pid_t program = static_cast<pid_t>(std::stol(read_file(bin + "/stty.pid")));
  from = session_->output().size();
  ASSERT_EQ(::kill(program, SIGTSTP), 0);
  stopped_since(from, false);
  type_until("fg\r", "orvuman_commands");
  type_until("two\r", "Press any key to return to text viewer");

  // Stopped at the question: it is asked again after fg, and one key answers it.
  from = session_->output().size();
  ASSERT_EQ(::kill(viewer_, SIGTSTP), 0);
  stopped_since(from, false);
  type_until("fg\r", "Press any key to return to text viewer");
  type_until("z", ENTER_ALTERNATE);
  EXPECT_EQ(model_.screen(), page);
  EXPECT_EQ(terminal_modes(session_->terminal_name()), viewers_modes_);
  press(DOWN);
  EXPECT_NE(model_.screen(), page);
  ASSERT_TRUE(session_->send("q"));
  EXPECT_TRUE(session_->read_until(SHELL_PROMPT, 5, from));
}

// Started where no shell controls jobs (the session's own first process), a stop cannot
// stop the viewer: it gives the terminal back and takes it again at once, and goes on.
TEST_F(ViewerAsAJob, WithoutJobControlAStopChangesNothing) {
  start({}, 25, 80, ORVUMAN_COMMANDS);
  press("\r");
  const std::string page = model_.screen();
  const std::string modes = terminal_modes(session_->terminal_name());
  const std::size_t from = session_->output().size();
  ASSERT_TRUE(session_->signal(SIGTSTP));
  ASSERT_TRUE(session_->read_until(ENTER_ALTERNATE, 5, from));
  EXPECT_LT(session_->output().find(LEAVE_ALTERNATE, from),
            session_->output().find(ENTER_ALTERNATE, from));
  settle();
  EXPECT_EQ(model_.screen(), page);
  EXPECT_EQ(terminal_modes(session_->terminal_name()), modes);
  press(DOWN);
  EXPECT_TRUE(row(25).starts_with(" L:   24 ")) << row(25);
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

}  // namespace
}  // namespace e2e
