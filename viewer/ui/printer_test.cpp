#include "viewer/ui/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace orvuman {
namespace {

namespace fs = std::filesystem;

class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orvuman-printer-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // FilePrinter appends, so a file left over from an earlier run would put old bytes in front of
    // the expected ones.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"ORVUMAN_PRINTER", "PATH"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept as nullopt, apart from an empty one, so that TearDown unsets it
      // again.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    fs::remove_all(dir_);
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PrinterTest, AFileCollectsPrintoutsOneAfterAnother) {
  const fs::path file = dir_ / "manual.prn";
  FilePrinter printer(file.string());
  for (std::string_view bytes :
       {std::string_view("\x1b&l66P\r\n"), std::string_view("\x00\xff\x0c", 3)}) {
    std::unique_ptr<PrinterJob> job = printer.open();
    ASSERT_TRUE(job);
    job->send(bytes, {});
    EXPECT_EQ(job->finish({}), "");
  }
  EXPECT_EQ(read(file), std::string("\x1b&l66P\r\n\x00\xff\x0c", 11));
  // A printout left before its first byte leaves no file of its own.
  const fs::path other = dir_ / "other.prn";
  FilePrinter("" + other.string()).open();
  EXPECT_FALSE(fs::exists(other));
  std::unique_ptr<PrinterJob> job = printer.open();
  job.reset();
  EXPECT_TRUE(fs::exists(file));  // but one that was there stays
}

TEST_F(PrinterTest, APrinterThatCannotBeOpenedIsNotReady) {
  EXPECT_FALSE(FilePrinter((dir_ / "no" / "such.prn").string()).open());
  // A directory cannot be opened for writing.
  EXPECT_FALSE(FilePrinter(dir_.string()).open());
  // A pipe that nobody reads would never take the bytes: not ready, and no waiting.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(FilePrinter(fifo.string()).open());
  EXPECT_FALSE(CommandPrinter((dir_ / "lp").string(), {}).open());
}

TEST_F(PrinterTest, ACommandTakesThePrintoutOnItsInput) {
  const fs::path out = dir_ / "out";
  CommandPrinter printer("/bin/sh", {"-c", "cat > " + out.string()});
  std::unique_ptr<PrinterJob> job = printer.open();
  ASSERT_TRUE(job);
  std::string big(300000, 'x');
  big[0] = '\x1b';
  job->send(big, {});
  job->send(std::string("\x00\r\n", 3), {});
  EXPECT_EQ(job->finish({}), "");
  EXPECT_EQ(read(out), big + std::string("\x00\r\n", 3));
}

TEST_F(PrinterTest, ACommandThatFailsSaysWhy) {
  CommandPrinter failing(
      "/bin/sh",
      {"-c",
       "cat >/dev/null; echo 'lp: Error - no default destination.' >&2; echo more >&2; exit 1"});
  std::unique_ptr<PrinterJob> job = failing.open();
  job->send("text", {});
  EXPECT_EQ(job->finish({}), "Not printed: lp: Error - no default destination");
  // One that goes away without reading ends the printout, not the viewer.
  CommandPrinter gone("/bin/sh", {"-c", "exit 2"});
  job = gone.open();
  for (int i = 0; i < 50; ++i) job->send(std::string(65536, 'y'), {});
  EXPECT_EQ(job->finish({}), "Not printed: /bin/sh did not take the printout");
  // A printout never begun starts nothing.
  CommandPrinter never("/bin/sh", {"-c", "exit 1"});
  EXPECT_EQ(never.open()->finish({}), "");
}

TEST(FitComplaint, KeepsTheReasonWholeOrCutsItAfterAWord) {
  const std::string no_queue =
      "lp: Error - LPDEST environment variable names default destination that does not exist";
  struct Case {
    std::string said;
    std::size_t room;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           // What fits stays as it was said.
           {"lp: Error - no default destination", 50, "lp: Error - no default destination"},
           {"lp: Destination \"orvuman\" is not accepting jobs", 50,
            "lp: Destination \"orvuman\" is not accepting jobs"},
           // Too long: the prefix goes first, then words from the end.
           {"lp: Error - the printer named by LPDEST is not there", 40,
            "the printer named by LPDEST is not there"},
           {no_queue, 50, "LPDEST environment variable names default.."},
           {no_queue, 43, "LPDEST environment variable names default.."},
           {no_queue, 42, "LPDEST environment variable names.."},
           {"lp: Error - a list, of words", 11, "a list.."},
           // Another program's prefix is not lp's, and a word longer than the room is cut.
           {"cups: Error - unknown queue", 20, "cups: Error.."},
           {"lp: Error - /a/very/long/path/that/has/no/blanks", 12, "/a/very/lo.."},
       }) {
    SCOPED_TRACE(c.said);
    const std::string shown = fit_complaint(c.said, "lp", c.room);
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(shown.size(), c.room);
  }
}

// Asked while a printer keeps the viewer waiting: says stop after `looks` looks.
struct StopAfter {
  int looks;
  int asked = 0;
  bool operator()() { return ++asked >= looks; }
};

TEST_F(PrinterTest, APrinterThatStopsTakingBytesNeverHoldsTheViewer) {
  const std::string big(200000, 'x');
  // A pipe whose reader stops reading: the printout waits, asking, until it is stopped.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FilePrinter device(fifo.string());
  std::unique_ptr<PrinterJob> job = device.open();
  ASSERT_TRUE(job);
  StopAfter stop{5};
  EXPECT_EQ(job->send(big, std::ref(stop)), SendResult::Stopped);
  EXPECT_EQ(stop.asked, 5);
  job->cancel();
  // Its reader gone, the next printout is cut short, and says so.
  ::close(reader);
  const int again = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  job = device.open();
  ASSERT_TRUE(job);
  ::close(again);
  EXPECT_EQ(job->send(big, StopAfter{1000}), SendResult::Failed);
  EXPECT_EQ(job->finish({}), "Printout incomplete: the printer stopped taking it");

  // A command that neither reads nor ends, and one that reads all but does not end: Esc
  // ends either within a moment.
  for (const char* script : {"sleep 30", "cat > /dev/null; sleep 30"}) {
    CommandPrinter stalled("/bin/sh", {"-c", script});
    job = stalled.open();
    const auto start = std::chrono::steady_clock::now();
    const SendResult sent = job->send(big, StopAfter{3});
    if (sent == SendResult::Sent) {
      EXPECT_EQ(job->finish(StopAfter{3}), "") << script;
    } else {
      EXPECT_EQ(sent, SendResult::Stopped) << script;
      job->cancel();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << script;
  }
}

TEST_F(PrinterTest, ACommandThatTakesOnlyPartOfThePrintoutIsReported) {
  // It ends having read 100 bytes, before or after the rest was handed over.
  for (std::size_t size : {std::size_t(1000), std::size_t(128333)}) {
    CommandPrinter part("/bin/sh", {"-c", "head -c 100 > " + (dir_ / "part").string()});
    std::unique_ptr<PrinterJob> job = part.open();
    job->send(std::string(size, 'p'), StopAfter{1000000});
    EXPECT_EQ(job->finish({}), "Printout incomplete: sh stopped taking it") << size;
    EXPECT_EQ(read(dir_ / "part"), std::string(100, 'p'));
  }
}

TEST_F(PrinterTest, TheEnvironmentChoosesThePrinter) {
  const fs::path file = dir_ / "p.prn";
  ::setenv("ORVUMAN_PRINTER", file.c_str(), 1);
  std::unique_ptr<PrinterJob> job = printer_from_environment()->open();
  ASSERT_TRUE(job);
  job->send("abc", {});
  job->finish({});
  EXPECT_EQ(read(file), "abc");

  // Unset (or empty): lp along PATH, given the printout raw on its input.
  ::setenv("ORVUMAN_PRINTER", "", 1);
  const fs::path lp = dir_ / "lp";
  std::ofstream(lp) << "#!/bin/sh\necho \"$@\" > \"$0.args\"\n/bin/cat > \"$0.data\"\n";
  fs::permissions(lp, fs::perms(0755));
  ::setenv("PATH", dir_.c_str(), 1);
  job = printer_from_environment()->open();
  ASSERT_TRUE(job);
  job->send("raw\x0c", {});
  EXPECT_EQ(job->finish({}), "");
  EXPECT_EQ(read(dir_ / "lp.args"), "-s -o raw\n");
  EXPECT_EQ(read(dir_ / "lp.data"), "raw\x0c");

  ::unsetenv("ORVUMAN_PRINTER");
  ::setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(printer_from_environment()->open());
}

}  // namespace
}  // namespace orvuman
