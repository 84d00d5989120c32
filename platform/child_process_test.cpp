/*
 * Tests for starting, waiting for and stopping child processes, run against real shells on the
 * host system. Each test gets a fresh scratch folder from the fixture, and the small shell scripts
 * passed to /bin/sh report through their exit status or through files in that folder. Where a test
 * and its child could race, a marker file or the child stopping itself fixes the order. The last
 * test covers the search for programs on a path.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test programs that run side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("platform-child-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path make(const std::string& name, bool executable) {
    const fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // mode is set.
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
    return path;
  }
  fs::path dir_;
};

TEST_F(ChildProcessTest, ArgumentsFolderAndStreamsAsAsked) {
  const fs::path out = dir_ / "out";
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ChildOptions options;
  // With -c, the shell takes the argument after the script as $0, so "$HOME *" must come out
  // unexpanded. The first entry of its /proc command line is the name it was given, "shell". cat
  // ends at once because the input is null.
  options.args = {
      "-c",
      "pwd; tr '\\0' '\\n' < /proc/$$/cmdline | head -1; printf '%s|' \"$0\"; cat; echo oops >&2",
      "$HOME *"};
  options.name = "shell";
  options.working_dir = dir_.string();
  options.input = ChildStream::null();
  options.output = ChildStream::descriptor(fd);
  // Both streams share one open file and its offset, so "oops" lands after the earlier output
  // instead of overwriting it.
  options.errors = ChildStream::descriptor(fd);
  ChildProcess child = ChildProcess::start("/bin/sh", options);
  ::close(fd);
  ASSERT_TRUE(child.started());
  rusage usage{};
  EXPECT_EQ(child.wait(&usage), 0);
  EXPECT_GT(usage.ru_maxrss, 0);
  EXPECT_EQ(read(out), dir_.string() + "\nshell\n$HOME *|oops\n");
  EXPECT_EQ(child.wait(), 0);  // asked again: the same
}

TEST_F(ChildProcessTest, ExitStatusesAndWhyAProgramCouldNotStart) {
  ChildOptions options;
  options.args = {"-c", "exit 3"};
  EXPECT_EQ(ChildProcess::start("/bin/sh", options).wait(), 3);
  // $$ is the shell's own process id, so it ends by signal 15 and the status is 143.
  options.args = {"-c", "kill -TERM $$"};
  EXPECT_EQ(ChildProcess::start("/bin/sh", options).wait(), 128 + SIGTERM);
  ChildProcess missing = ChildProcess::start((dir_ / "missing").string(), {});
  EXPECT_FALSE(missing.started());
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_EQ(missing.wait(), -1);
  EXPECT_EQ(ChildProcess::start(make("plain", false).string(), {}).error(), EACCES);
}

TEST_F(ChildProcessTest, OneThatDoesNotEndIsStoppedAndNeverLeftBehind) {
  ChildOptions options;
  const fs::path ready = dir_ / "ready";
  // The marker is written after the trap is set. Without waiting for it, SIGTERM could arrive
  // while it still ends the shell, giving 143 instead of 137.
  options.args = {"-c", "trap '' TERM; : > " + ready.string() + "; while :; do sleep 0.01; done"};
  pid_t pid = 0;
  {
    ChildProcess child = ChildProcess::start("/bin/sh", options);
    pid = child.pid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(child.poll(), std::nullopt);
    while (!fs::exists(ready)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.stop(0.2), 128 + SIGKILL);  // it would not end when asked
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    options.args = {"-c", "sleep 30"};
    child = ChildProcess::start("/bin/sh", options);
    pid = child.pid();
  }
  // Signal 0 only checks that the process exists. An ended child not yet waited for would still be
  // found.
  EXPECT_NE(::kill(pid, 0), 0);  // the second went with its object, and was waited for
}

// A stop and a continue are told apart from the end, and the child goes on when resumed.
TEST_F(ChildProcessTest, StopsAndContinuesAreSeenWhileWaiting) {
  ChildOptions options;
  // The shell stops itself, so it reaches exit 7 only once it is continued.
  options.args = {"-c", "kill -STOP $$; exit 7"};
  ChildProcess child = ChildProcess::start("/bin/sh", options);
  ASSERT_TRUE(child.started());
  using Change = ChildProcess::Change;
  EXPECT_EQ(child.wait_for_change(), Change::Stopped);
  EXPECT_EQ(child.poll(), std::nullopt);
  child.resume();
  // A child that has ended by the time it is waited for is seen to end: its continuing is
  // told only while it runs.
  Change next = child.wait_for_change();
  if (next == Change::Continued) next = child.wait_for_change();
  EXPECT_EQ(next, Change::Ended);
  EXPECT_EQ(child.wait(), 7);
  EXPECT_EQ(child.wait_for_change(), Change::Ended);
}

TEST_F(ChildProcessTest, ProgramsOnThePath) {
  make("tool", true);
  make("data", false);
  const std::string path = "/nonexistent:" + dir_.string();
  EXPECT_EQ(find_on_path("tool", path), (dir_ / "tool").string());
  EXPECT_EQ(find_on_path("data", path), std::nullopt);
  EXPECT_EQ(find_on_path("TOOL", path), std::nullopt);  // exactly so named
  EXPECT_EQ(find_on_path("sh", "/bin"), "/bin/sh");
  EXPECT_EQ(find_on_path("a/b", path), std::nullopt);
  ASSERT_TRUE(own_folder());
  EXPECT_TRUE(fs::exists(fs::path(*own_folder()) / "platform_tests"));
}

}  // namespace
}  // namespace platform
