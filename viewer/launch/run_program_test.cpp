/*
 * Covers the launcher in three steps: splitting a command tail into arguments, turning errno
 * values into DOS results, and whole launches of real child processes. The launch tests share a
 * fixture that gives each one a temporary directory, where small scripts leave what they saw in
 * files. Those files can be read at once because run_program returns only after the child has
 * ended.
 */
#include "viewer/launch/run_program.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvuman {
namespace {

namespace fs = std::filesystem;

TEST(SplitParameters, BlanksSeparateAndQuotesKeepThem) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split_parameters(""), V{});
  EXPECT_EQ(split_parameters("  "), V{});
  EXPECT_EQ(split_parameters("*.ORX a"), (V{"*.ORX", "a"}));
  EXPECT_EQ(split_parameters("  C:\\GRADES\\*.ORX   f "), (V{"C:\\GRADES\\*.ORX", "f"}));
  EXPECT_EQ(split_parameters("\"My Marks/*.ORX\" a"), (V{"My Marks/*.ORX", "a"}));
  // A quoted part joins the text it touches, so the first argument here is ab cd, and an empty
  // pair of quotes still yields an argument, an empty one.
  EXPECT_EQ(split_parameters("a\"b c\"d \"\""), (V{"ab cd", ""}));
  EXPECT_EQ(split_parameters("/?\tx"), (V{"/?", "x"}));
}

TEST(RunResult, TheSystemsReasonsInDosTerms) {
  EXPECT_EQ(run_result_of_error(ENOENT), RUN_FILE_NOT_FOUND);
  EXPECT_EQ(run_result_of_error(ENOTDIR), RUN_PATH_NOT_FOUND);
  EXPECT_EQ(run_result_of_error(EACCES), RUN_ACCESS_DENIED);
  EXPECT_EQ(run_result_of_error(ENOMEM), RUN_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(run_result_of_error(E2BIG), RUN_BAD_ENVIRONMENT);
  EXPECT_EQ(run_result_of_error(ENOEXEC), RUN_BAD_FORMAT);
  EXPECT_EQ(run_result_of_error(EIO), RUN_FAILED);
}

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orvuman-run-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path script(const std::string& name, const std::string& body, bool executable = true) {
    const fs::path path = dir_ / name;
    // The unnamed stream closes at the end of this statement, so the script is complete before it
    // is started; Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << body;
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
    return path;
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path dir_;
};

TEST_F(RunProgramTest, TheProgramGetsItsParametersAsTheyStandWithoutAShell) {
  const fs::path out = dir_ / "args";
  const fs::path prog =
      script("prog", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$0.out\"\n");
  std::ofstream(dir_ / "A.ORX") << "x";  // a shell would put this name in place of *.ORX
  const fs::path old = fs::current_path();
  // The pattern would match A.ORX only from inside this directory. The old one must be restored
  // before TearDown removes it.
  fs::current_path(dir_);
  EXPECT_EQ(run_program(prog.string(), "*.ORX a \"two words\" $HOME;x"), RUN_OK);
  fs::current_path(old);
  EXPECT_EQ(read(prog.string() + ".out"), "*.ORX|a|two words|$HOME;x|");
}

TEST_F(RunProgramTest, AProgramThatRanIsZeroWhateverItReported) {
  EXPECT_EQ(run_program("/bin/sh", "-c \"exit 3\""), RUN_OK);
  // sh itself replaces $$ with its own process id, so the child dies of a signal, which counts as
  // having run just as exit code 3 does.
  EXPECT_EQ(run_program("/bin/sh", "-c \"kill -TERM $$\""), RUN_OK);
}

TEST_F(RunProgramTest, WhatCannotBeStartedSaysWhy) {
  EXPECT_EQ(run_program((dir_ / "missing").string(), ""), RUN_FILE_NOT_FOUND);
  EXPECT_EQ(run_program(script("plain", "text", false).string(), ""), RUN_ACCESS_DENIED);
  EXPECT_EQ(run_program(dir_.string(), ""), RUN_ACCESS_DENIED);
  EXPECT_EQ(run_program(script("junk", std::string("\x7f\x01\x02garbage", 10)).string(), ""),
            RUN_BAD_FORMAT);
  // "plain" exists by now as an ordinary file, made by an earlier check, so a path below it gives
  // ENOTDIR and not ENOENT.
  EXPECT_EQ(run_program((dir_ / "plain" / "below").string(), ""), RUN_PATH_NOT_FOUND);
}

// Ctrl+C at the terminal reaches the viewer too: while the program runs the viewer ignores
// it, and the program has it as usual.
TEST_F(RunProgramTest, CtrlCIsTheProgramsWhileItRuns) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  const fs::path status = dir_ / "status";
  // The program interrupts its parent, the viewer, and notes its own ignored signals.
  EXPECT_EQ(run_program("/bin/sh", "-c \"kill -INT $PPID; grep SigIgn /proc/$$/status > " +
                                       status.string() + "\""),
            RUN_OK);
  std::string ignored = read(status);
  ASSERT_TRUE(ignored.starts_with("SigIgn:")) << ignored;
  // The mask is hexadecimal with signal n at bit n - 1: SIGINT (2) is 0x2, SIGQUIT (3) is 0x4.
  // Ignored signals stay ignored across exec, so a clear bit shows the child did not inherit the
  // viewer's setting.
  const unsigned long long mask = std::stoull(ignored.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGINT - 1)), 0u) << ignored;
  EXPECT_EQ(mask & (1ull << (SIGQUIT - 1)), 0u) << ignored;
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace orvuman
