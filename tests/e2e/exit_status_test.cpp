// The exit statuses a script sees, over real runs of the built programs: for each row a
// folder, a command, what standard input holds, and the status the run must end with.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string BIN = ORVU_BIN_DIR;
const std::string SAMPLES = ORVU_SAMPLES_DIR;
const std::string LIMITS_BLOCK =
    "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses";

std::string sample(const std::string& name) {
  return read_file(SAMPLES + "/" + name);
}

// The folders the rows run in, each made afresh for its row.
using Folder = std::function<void(const std::string& dir)>;

void samples_folder(const std::string& dir) {
  for (const auto& entry : fs::directory_iterator(SAMPLES))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
}

void empty_folder(const std::string&) {}

// A course ORVU exports and one it cannot read, in this order or the other.
void good_then_bad(const std::string& dir) {
  write_file(dir + "/SET_UP.ORV", sample("SET_UP.ORV"));
  write_file(dir + "/A.ORX", sample("MATH1G1.ORX"));
  write_file(dir + "/B.ORX", "not a course file\r\n");
}
void bad_then_good(const std::string& dir) {
  write_file(dir + "/SET_UP.ORV", sample("SET_UP.ORV"));
  write_file(dir + "/A.ORX", "not a course file\r\n");
  write_file(dir + "/B.ORX", sample("MATH1G1.ORX"));
}
void only_bad(const std::string& dir) {
  write_file(dir + "/SET_UP.ORV", sample("SET_UP.ORV"));
  write_file(dir + "/A.ORX", "not a course file\r\n");
  write_file(dir + "/B.ORX", "nor is this one\r\n");
}
// A course whose export exists already.
void exported(const std::string& dir) {
  write_file(dir + "/SET_UP.ORV", sample("SET_UP.ORV"));
  write_file(dir + "/MATH1G1.ORX", sample("MATH1G1.ORX"));
  write_file(dir + "/MATH1G1.ASC", "an older export");
}
void one_class_twice(const std::string& dir) {
  samples_folder(dir);
  write_file(dir + "/MATH1G1.ORP", sample("GEOG101.ORP"));
}
void no_set_up(const std::string& dir) {
  write_file(dir + "/MATH1G1.ORX", sample("MATH1G1.ORX"));
}
void two_folders(const std::string& dir) {
  fs::create_directory(dir + "/A");
  fs::create_directory(dir + "/B");
  write_file(dir + "/A/X.ORX", sample("MATH1G1.ORX"));
  write_file(dir + "/B/Y.ORX", sample("MATH1G1.ORX"));
}
void marks_folder(const std::string& dir) {
  fs::create_directory(dir + "/marks");
  samples_folder(dir + "/marks");
}

// A copy of ORVU in `dir` with `digits` written over its limits block at `position`.
std::string patched_orvu(const std::string& dir, std::size_t position, const std::string& digits) {
  std::string bytes = read_file(BIN + "/orvu");
  const std::size_t at = bytes.find(LIMITS_BLOCK);
  EXPECT_NE(at, std::string::npos);
  bytes.replace(at + position - 1, digits.size(), digits);
  const std::string path = dir + "/orvu-patched";
  write_file(path, bytes);
  chmod(path.c_str(), 0755);
  return path;
}

struct Row {
  const char* what;
  Folder folder;
  std::string program;  // "orvu" or "orvuman" in the build, or "orvu 9999@20": a patched copy
  std::vector<std::string> args;
  std::string input;
  int status;
};

template <std::size_t N>
void check_rows(const Row (&rows)[N], const std::string& scratch) {
  int n = 0;
  for (const Row& row : rows) {
    const std::string dir = make_scratch_dir(scratch + std::to_string(++n));
    row.folder(dir);
    std::string program = BIN + "/" + row.program;
    if (const std::size_t blank = row.program.find(' '); blank != std::string::npos) {
      const std::string patch = row.program.substr(blank + 1);
      const std::size_t at = patch.find('@');
      program = patched_orvu(dir, std::stoul(patch.substr(at + 1)), patch.substr(0, at));
    }
    const Captured run = run_captured(program, row.args, dir, row.input);
    ASSERT_FALSE(run.timed_out) << row.what;
    EXPECT_EQ(run.status, row.status) << row.what << "\n" << run.out << run.err;
  }
}

TEST(ExitStatus, EveryWayARunEndsTellsAScriptWhatHappened) {
  const Row rows[] = {
      // 0: every selected file completed, and the help.
      {"every file exported", samples_folder, "orvu", {"*.ORX", "a"}, "", 0},
      {"a renamed target", exported, "orvu", {"MATH1G1.ORX", "a"}, "", 0},
      {"the help through a pipe", empty_folder, "orvu", {}, "", 0},
      // 1: the error trap.
      {"limits too large", samples_folder, "orvu 9999@20", {"*.ORX", "a"}, "", 1},
      // 2: nothing done because of the command line or the folder.
      {"nothing matched", empty_folder, "orvu", {"*.ORX", "a"}, "", 2},
      {"nothing matched, listing", samples_folder, "orvu", {"*.ROS", "a"}, "k", 2},
      {"parent shorthand", samples_folder, "orvu", {"../*.ORX", "a"}, "", 2},
      {"no suffix for t", samples_folder, "orvu", {"*.*", "t"}, "", 2},
      {"menu left with a key", samples_folder, "orvu", {"*.ORX"}, "q", 2},
      {"menu at the end of input", samples_folder, "orvu", {"*.ORX"}, "", 2},
      {"too many files", samples_folder, "orvu 0000@65", {"*.ORX", "a"}, "", 2},
      {"named files in two folders", two_folders, "orvu", {"A/X.ORX", "B/Y.ORX", "a"}, "", 2},
      {"one class name twice", one_class_twice, "orvu", {"*.*", "f"}, "", 2},
      {"no set-up file for f", no_set_up, "orvu", {"*.*", "f"}, "", 2},
      {"conversion caution declined", samples_folder, "orvu", {"*.ORX", "p"}, "n", 2},
      // 3: some files completed, at least one not.
      {"a bad file before a good one", bad_then_good, "orvu", {"*.ORX", "a"}, "", 3},
      {"a bad last file", good_then_bad, "orvu", {"*.ORX", "a"}, "", 3},
      // 4: files selected, none completed.
      {"every file unreadable", only_bad, "orvu", {"*.ORX", "a"}, "", 4},
      {"stopped at the first question", only_bad, "orvu", {"*.ORX", "a"}, "n", 4},
      {"renaming declined", exported, "orvu", {"MATH1G1.ORX", "a"}, "n", 4},
      // ORVUMAN: 0 for every normal end, 1 for a terminal it cannot use, 2 for a bad
      // command line.
      {"orvuman, a scheme out of range", empty_folder, "orvuman", {"19"}, "", 2},
      {"orvuman through a pipe", empty_folder, "orvuman", {}, "", 1},
  };
  check_rows(rows, "exit-status-");
}

// --help, -h and --version for both programs, options neither has, and a folder given as
// the pattern.
TEST(ExitStatus, HelpVersionAndAFolderAsThePattern) {
  const Row rows[] = {
      {"--help", empty_folder, "orvu", {"--help"}, "", 0},
      {"-h", empty_folder, "orvu", {"-h"}, "", 0},
      {"--version", empty_folder, "orvu", {"--version"}, "", 0},
      {"an unknown option", empty_folder, "orvu", {"--verison"}, "", 2},
      {"an unknown short option", empty_folder, "orvu", {"-V"}, "", 2},
      {"a folder as the pattern", marks_folder, "orvu", {"marks", "s"}, "", 0},
      {"orvuman --version", empty_folder, "orvuman", {"--version"}, "", 0},
      {"orvuman --help", empty_folder, "orvuman", {"--help"}, "", 0},
      {"orvuman -h", empty_folder, "orvuman", {"-h"}, "", 0},
  };
  check_rows(rows, "exit-status-later-");
}

TEST(ExitStatus, CtrlCAndSignalsAtATerminal) {
  const std::string dir = make_scratch_dir("exit-status-signals");
  samples_folder(dir);
  // Ctrl+C typed at the menu: 130, as the shell reports SIGINT.
  {
    PtySession tty(BIN + "/orvu", {"*.ORX"}, dir);
    ASSERT_TRUE(tty.read_until("[Select appropriate switch"));
    tty.read_for(0.2);
    ASSERT_TRUE(tty.send("\x03"));
    EXPECT_EQ(tty.wait_exit(), 130);
    // The line of the question is ended, so that the shell's prompt starts on its own.
    const std::string& out = tty.output();
    const std::size_t asked = out.rfind("f] ");
    ASSERT_NE(asked, std::string::npos);
    EXPECT_NE(out.find("\r\n", asked), std::string::npos) << out.substr(asked);
  }
  // The same at a Y/N question that is shown on the terminal while the output goes to a
  // file: the line ends there.
  {
    PtySession tty("/bin/sh", {"-c", "\"$0\" PHYS-4U1.ORP x > log.txt", BIN + "/orvu"}, dir);
    ASSERT_TRUE(tty.read_until("[Y/N] "));
    tty.read_for(0.2);
    ASSERT_TRUE(tty.send("\x03"));
    EXPECT_EQ(tty.wait_exit(), 130);
    const std::string& out = tty.output();
    EXPECT_NE(out.find("\r\n", out.rfind("[Y/N] ")), std::string::npos) << out;
  }
  // A signal while the run waits: 128 + its number.
  for (int sig : {SIGTERM, SIGHUP}) {
    PtySession tty(BIN + "/orvu", {"*.ORX"}, dir);
    ASSERT_TRUE(tty.read_until("[Select appropriate switch"));
    ASSERT_TRUE(tty.signal(sig));
    EXPECT_EQ(tty.wait_exit(), 128 + sig) << sig;
  }
  // The same in a script, with a pipe that stays open for standard input.
  const Captured run =
      run_captured("/bin/sh",
                   {"-c",
                    "sleep 2 2>/dev/null | \"$0\" '*.ORX' >/dev/null 2>&1 & pid=$!; sleep 0.3; "
                    "kill -TERM $pid; wait $pid",
                    BIN + "/orvu"},
                   dir, "");
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.out << run.err;
}

}  // namespace
}  // namespace e2e
