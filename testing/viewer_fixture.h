// The viewer's stand-ins: commands that record their keys, and a viewer with the commands
// of ORVUMAN over stand-ins of their services, for the tests of find, print, send to file
// and the launcher: a virtual clock, files in memory, a printer that keeps what it is sent
// and a runner that records the programs it is asked to start.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "testing/memory_file_system.h"
#include "testing/memory_output.h"
#include "testing/viewer_keys.h"
#include "testing/viewer_store.h"
#include "testing/virtual_clock.h"
#include "viewer/launch/run_program.h"
#include "viewer/ui/printer.h"
#include "viewer/ui/viewer.h"
#include "viewer/ui/viewer_commands.h"

namespace orvuman::testing {

// Commands that only remember which of their keys reached them.
struct RecordingCommands : Commands {
  PageUpdate find(Viewer&) override { return call("F"); }
  PageUpdate repeat_find(Viewer&) override { return call("R"); }
  bool has_search_text() const override { return search_text; }
  PageUpdate print(Viewer&) override { return call("P"); }
  PageUpdate send_to_file(Viewer&) override { return call("T"); }
  PageUpdate launch(Viewer&) override { return call("X"); }
  PageUpdate call(const char* key) {
    calls += key;
    return {};
  }
  std::string calls;
  bool search_text = false;
};

// A printer that keeps what it is sent; it can also stop taking bytes after `takes` of
// them, as a printer out of paper does, until the user stops the printout.
class MemoryPrinter : public Printer {
 public:
  std::unique_ptr<PrinterJob> open() override {
    if (!ready) return nullptr;
    ++jobs;
    return std::make_unique<Job>(*this);
  }
  bool ready = true;
  std::string bytes;                      // everything sent, all printouts
  std::string finish_message;             // what finishing a printout reports
  std::size_t takes = std::string::npos;  // bytes taken before the printer stops
  bool stops_for_good = false;            // past `takes`, fail instead of waiting
  int jobs = 0;
  int finished = 0;
  int cancelled = 0;
  int waits = 0;  // looks at the keyboard while the printer was not taking bytes

 private:
  struct Job : PrinterJob {
    explicit Job(MemoryPrinter& p) : printer(p) {}
    SendResult send(std::string_view b, const StopCheck& stop) override {
      const std::size_t room =
          printer.takes == std::string::npos ? b.size() : printer.takes - printer.bytes.size();
      printer.bytes.append(b.substr(0, std::min(room, b.size())));
      if (room >= b.size()) return SendResult::Sent;
      if (printer.stops_for_good) return SendResult::Failed;
      for (;;) {
        ++printer.waits;
        if (stop()) return SendResult::Stopped;
      }
    }
    std::string finish(const StopCheck&) override {
      ++printer.finished;
      return printer.finish_message;
    }
    void cancel() override { ++printer.cancelled; }
    MemoryPrinter& printer;
  };
};

struct ProgramRun {
  std::string path;
  std::string parameters;
};

class RecordingRunner : public ProgramRunner {
 public:
  int run(const std::string& path, std::string_view parameters) override {
    runs.push_back({path, std::string(parameters)});
    if (while_running) while_running();
    return result;
  }
  int result = RUN_OK;
  std::vector<ProgramRun> runs;
  std::function<void()> while_running;
};

// A virtual clock that lets a test look at the screen while the program sleeps.
class WatchedClock : public platform::VirtualClock {
 public:
  void sleep(double seconds) override {
    slept += seconds;
    if (on_sleep) on_sleep();
    advance(seconds);
  }
  double slept = 0;
  std::function<void()> on_sleep;
};

// Program files the launcher finds beside ORVUMAN (empty, never run: the runner records
// them), in a folder of their own for each test.
struct StandInPrograms {
  StandInPrograms() {
    folder = (std::filesystem::temp_directory_path() /
              ("orvuman-programs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    std::filesystem::create_directories(folder);
    for (const char* name : {"orvu", "one", "two", "three", "prog", "nosuch"}) {
      const std::filesystem::path file = std::filesystem::path(folder) / name;
      std::ofstream{file};
      std::filesystem::permissions(file, std::filesystem::perms(0755));
    }
  }
  ~StandInPrograms() { std::filesystem::remove_all(folder); }
  ProgramSearch search() const { return ProgramSearch{"", {folder}}; }
  std::string folder;
};

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest()
      : commands_(CommandServices{clock_, files_, printer_, runner_, programs_.search()}) {
    keys_.on_wait = [this] { waits_.push_back(snapshot()); };
    clock_.on_sleep = [this] { sleeps_.push_back(snapshot()); };
  }

  // Opens the viewer on a store, leaving the topic menu with Esc when it opens.
  void open(const TestManual& manual, int rows = 25, DisplayKind kind = DisplayKind::EgaVga) {
    built_ = make_store(manual);
    viewer_.reset();
    screen_ = std::make_unique<Screen>(rows, kind, &keys_);
    screen_->attach_output(output_);
    viewer_ = std::make_unique<Viewer>(*built_->store, *screen_, commands_);
    viewer_->set_up();
    if (manual.topics.size() >= 2) {
      platform::ScriptedKeySource later = std::move(keys_.script);
      keys_.script = platform::ScriptedKeySource();
      keys_.key(platform::ordinary_key(27));
      ASSERT_TRUE(viewer_->show_first_page());
      keys_.script = std::move(later);
    } else {
      ASSERT_TRUE(viewer_->show_first_page());
    }
    waits_.clear();
  }

  Snapshot snapshot() const {
    return {screen_->cells(), screen_->where_x(), screen_->where_y(), screen_->cursor_visible()};
  }
  void type(std::string_view text) { keys_.script.text(text); }
  void key(platform::Key k) { keys_.key(k); }
  void enter() { type("\r"); }
  void esc() { key(platform::ordinary_key(27)); }
  // Keys given to the viewer's key loop, one by one, as a user presses them.
  void press(platform::Key k) { viewer_->handle_key(k); }
  void press_char(char c) { press(platform::ordinary_key(static_cast<std::uint8_t>(c))); }

  std::string row(int y) const { return screen_->row_text(y); }
  std::uint8_t attr(int x, int y) const { return screen_->read_attr(x, y); }
  int top() const { return viewer_->state().top; }
  int rows() const { return screen_->rows(); }
  // The text of the key line at the moment the viewer waited for its n-th key.
  std::string key_line_at_wait(std::size_t n) const { return waits_.at(n).row(rows()); }

  WatchedKeys keys_;
  std::vector<Snapshot> waits_;
  std::vector<Snapshot> sleeps_;
  WatchedClock clock_;
  platform::MemoryFileSystem files_;
  MemoryPrinter printer_;
  RecordingRunner runner_;
  StandInPrograms programs_;
  ViewerCommands commands_;
  MemoryOutput output_;
  std::unique_ptr<TestStore> built_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Viewer> viewer_;
};

inline std::string padded(std::string s, std::size_t width = 80) {
  s.resize(width, ' ');
  return s;
}

}  // namespace orvuman::testing
