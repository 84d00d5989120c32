#include "viewer/ui/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/viewer_fixture.h"
#include "viewer/store/embedded_manual.h"

namespace orvuman {
namespace {

namespace fs = std::filesystem;
using platform::extended_key;
using platform::ordinary_key;
namespace scan = platform::scan;
using testing::padded;
using testing::TestManual;

TEST(LaunchTag, OptionsProgramAndParameters) {
  struct Case {
    std::string tag;
    std::string program, parameters;
    bool no_pause;
  };
  const Case cases[] = {
      {"[X:ORVU /?]  help", "ORVU", "/?", false},
      {"[X -p -S:orvu a *.ORX]  export", "ORVU", "a *.ORX", true},
      {"[X:orvu]", "ORVU", "", false},
      {"[X  -s   :Prog   Two  Words]", "PROG", "Two  Words", false},
      // Options after the second are not read: the third is passed over to the ":".
      {"[X -P -S -Q:orvu x]", "ORVU", "x", true},
      {"[X-S-P:a.b c]", "A.B", "c", true},
      {"[X other text:cmd]", "CMD", "", false},
  };
  for (const Case& c : cases) {
    LaunchRequest r = parse_launch_tag(c.tag);
    EXPECT_EQ(r.program, c.program) << c.tag;
    EXPECT_EQ(r.parameters, c.parameters) << c.tag;
    EXPECT_EQ(r.no_pause, c.no_pause) << c.tag;
  }
  EXPECT_EQ(parse_launch_tag("[X:p " + std::string(100, 'a') + "]").parameters.size(),
            MAX_PARAMETERS);
}

class LauncherTest : public testing::CommandsTest {
 protected:
  // With 25 rows the page shows 23 lines on rows 2 to 24, so line n of a fresh page is on row n +
  // 1.
  void open_lines(std::vector<std::string> lines, DisplayKind kind = DisplayKind::EgaVga) {
    TestManual m;
    m.lines = std::move(lines);
    open(m, 25, kind);
  }
  std::vector<std::string> filler(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("text " + std::to_string(i));
    return lines;
  }
};

TEST_F(LauncherTest, OneLaunchLineOnTheScreenRunsAtOnce) {
  std::vector<std::string> lines = filler(40);
  lines[4] = "[X -S:orvu a *.ORX]   Export";
  open_lines(lines);
  output_.take();
  bool released_while_running = false;
  std::string shown_before_run;
  runner_.while_running = [&] {
    released_while_running = output_.left;
    shown_before_run = output_.bytes;
  };
  output_.returns_on_line_feed = true;  // as a terminal in its usual modes does
  enter();                              // "Press any key to return to text viewer"
  viewer_->show(commands_.launch(*viewer_));
  ASSERT_EQ(runner_.runs.size(), 1u);
  EXPECT_EQ(runner_.runs[0].parameters, "a *.ORX");
  EXPECT_TRUE(released_while_running);
  EXPECT_EQ(runner_.runs[0].path, programs_.folder + "/orvu");
  // The program sees the user's screen, told what is being run, in one line end.
  EXPECT_TRUE(shown_before_run.ends_with("Executing ORVU\n")) << shown_before_run;
  EXPECT_TRUE(screen_->blink_enabled() == false);
  // Afterwards the prompt on the bottom row of the user's screen, centred, in yellow on
  // black, the cursor hidden, and taken away again; then the viewer's screen.
  const std::string after = output_.bytes.substr(shown_before_run.size());
  EXPECT_TRUE(
      after.starts_with("\x1b"
                        "7\x1b[?25l\x1b[999;22H\x1b[93;40m"
                        "Press any key to return to text viewer\x1b[0m"
                        "\x1b[999;1H\x1b[K\x1b"
                        "8\x1b[?25h"))
      << after;
  EXPECT_EQ(waits_.size(), 1u);
  EXPECT_FALSE(output_.left);
  EXPECT_FALSE(screen_->cursor_visible());
  EXPECT_EQ(row(6), padded("         Export"));
  EXPECT_TRUE(row(25).starts_with(" L:   23 "));
}

TEST_F(LauncherTest, NoPauseWithDashPAndNothingWithoutALaunchLine) {
  std::vector<std::string> lines = filler(60);
  lines[2] = "[X -P:orvu]   Help";
  lines[40] = "[X:orvu]   later";  // not on the screen
  lines[23] = "[X:orvu]   just below the last row";
  open_lines(lines);
  viewer_->show(commands_.launch(*viewer_));
  EXPECT_EQ(runner_.runs.size(), 1u);
  EXPECT_TRUE(waits_.empty());  // no key was asked for
  viewer_->state().top = 26;
  viewer_->redraw_text();
  viewer_->show(commands_.launch(*viewer_));  // line 41 is on the screen now: it runs
  EXPECT_EQ(runner_.runs.size(), 2u);
  viewer_->state().top = 42;
  viewer_->redraw_text();
  viewer_->show(commands_.launch(*viewer_));  // nothing on lines 42..60
  EXPECT_EQ(runner_.runs.size(), 2u);
}

TEST_F(LauncherTest, SeveralLaunchLinesAreOfferedToChooseFrom) {
  std::vector<std::string> lines = filler(30);
  lines[3] = "[X:one]   first";
  lines[9] = "[X:two]   second";
  lines[15] = "[X:three]   third";
  open_lines(lines);
  std::vector<int> marked_rows;
  keys_.on_wait = [&] {
    waits_.push_back(snapshot());
    for (int y = 2; y <= 24; ++y) {
      if (attr(40, y) == 0x30) marked_rows.push_back(y);
    }
  };
  key(extended_key(scan::UP));     // from the first to the last
  key(extended_key(scan::DOWN));   // and round to the first
  key(extended_key(scan::RIGHT));  // the second
  type("x");
  type("\r");  // the pause after the program
  viewer_->show(commands_.launch(*viewer_));
  EXPECT_EQ(marked_rows, (std::vector<int>{5, 17, 5, 11}));
  EXPECT_EQ(waits_[0].row(25),
            " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ");
  EXPECT_EQ(waits_[0].attr(1, 25), 0x4E);  // yellow on red
  // The line left behind is drawn again normally.
  EXPECT_EQ(waits_[1].attr(40, 5), viewer_->text_attr());
  ASSERT_EQ(runner_.runs.size(), 1u);
  EXPECT_EQ(runner_.runs[0].path, programs_.folder + "/two");
  EXPECT_EQ(attr(40, 11), viewer_->text_attr());

  // Esc, and the extended keys of codes 13, 27 and 88, cancel.
  for (platform::Key cancel : {ordinary_key(27), extended_key(88), extended_key(13)}) {
    key(cancel);
    viewer_->show(commands_.launch(*viewer_));
  }
  EXPECT_EQ(runner_.runs.size(), 1u);
  EXPECT_TRUE(row(25).starts_with(" L: "));
}

TEST_F(LauncherTest, TheSelectionIsGreyOnMonochrome) {
  open_lines({"[X:a]  one", "[X:b]  two"}, DisplayKind::Monochrome);
  esc();
  viewer_->show(commands_.launch(*viewer_));
  EXPECT_EQ(waits_[0].attr(1, 25), 0x70);
  EXPECT_EQ(waits_[0].attr(80, 2), 0x70);
}

TEST_F(LauncherTest, WhyAProgramCouldNotRunIsShownUntilAKey) {
  open_lines({"[X:nosuch x]   a program"});
  struct Case {
    int result;
    std::vector<std::string> lines;  // rows 10..
  };
  const Case cases[] = {
      {RUN_FILE_NOT_FOUND, {"NOSUCH not found.  Press any key."}},
      {RUN_NOT_ENOUGH_MEMORY,
       {"Not enough memory to run program.", "Consider increasing the availability of",
        "either EMS memory or disk space on current drive.", "Press any key."}},
      {RUN_ACCESS_DENIED, {"Cannot execute NOSUCH   Press any key."}},
      {RUN_FAILED, {"Cannot execute NOSUCH   Press any key."}},
  };
  for (const Case& c : cases) {
    runner_.result = c.result;
    waits_.clear();
    type("x");
    viewer_->show(commands_.launch(*viewer_));
    ASSERT_EQ(waits_.size(), 1u) << c.result;
    const testing::Snapshot& s = waits_[0];
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const std::string& text = c.lines[i];
      const std::size_t at = (80 - text.size()) / 2;
      EXPECT_EQ(s.row(10 + static_cast<int>(i)), padded(std::string(at, ' ') + text)) << c.result;
      EXPECT_EQ(s.attr(static_cast<int>(at) + 1, 10 + static_cast<int>(i)), 0x0E);
    }
    EXPECT_EQ(s.row(9), std::string(80, ' '));
    EXPECT_EQ(s.attr(1, 9), 0x07);
    EXPECT_FALSE(output_.left);  // on the viewer's own screen
    EXPECT_EQ(row(2), padded("         a program")) << c.result;
  }
  // A program found nowhere is not tried at all.
  const std::size_t runs = runner_.runs.size();
  open_lines({"[X:missing x]   gone"});
  waits_.clear();
  type("x");
  commands_.launch(*viewer_);
  EXPECT_EQ(runner_.runs.size(), runs);
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_EQ(waits_[0].row(10), padded(std::string(23, ' ') + "MISSING not found.  Press any key."));
}

TEST_F(LauncherTest, ThePageIsLaidOutForTheTerminalAsItIsAfterTheProgram) {
  open_lines(filler(100));
  viewer_->state().top = 10;
  viewer_->redraw_text();
  LaunchRequest request{"PROG", "", true};
  runner_.while_running = [&] {
    output_.rows_now = 30;
    output_.resized = true;
  };
  run_launch_request(*viewer_, request, runner_, programs_.search());
  EXPECT_EQ(screen_->rows(), 30);
  EXPECT_EQ(viewer_->state().rows, 30);
  EXPECT_EQ(top(), 10);
  EXPECT_TRUE(row(30).starts_with(" L:   37 ")) << row(30);
  EXPECT_EQ(row(2), padded("      text 10"));
}

// A folder of its own for each test, as the current folder.
class ProgramSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("orvuman-search-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "own");
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void make(const fs::path& path, bool executable) {
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
  }
  ProgramSearch search() const {
    return ProgramSearch{"/nonexistent:" + (dir_ / "bin").string(), {(dir_ / "own").string()}};
  }
  fs::path old_, dir_;
};

TEST_F(ProgramSearchTest, BesideOrvumanThenPathNeverTheCurrentFolderOfItself) {
  EXPECT_EQ(resolve_program("ORVU", search()), std::nullopt);
  // Programs planted in the current folder, executable or not, are never found of themselves.
  make(dir_ / "orvu", true);
  make(dir_ / "Orvu", false);
  EXPECT_EQ(resolve_program("ORVU", search()), std::nullopt);
  make(dir_ / "bin" / "Orvu", true);
  EXPECT_EQ(resolve_program("ORVU", search()), (dir_ / "bin" / "Orvu").string());
  // Beside ORVUMAN comes first; a file there that cannot be run is passed over, also when
  // another spelling of the name can.
  make(dir_ / "own" / "orvu", false);
  EXPECT_EQ(resolve_program("ORVU", search()), (dir_ / "bin" / "Orvu").string());
  make(dir_ / "own" / "ORVU", true);
  EXPECT_EQ(resolve_program("ORVU", search()), (dir_ / "own" / "ORVU").string());
  make(dir_ / "own" / "orvu", true);
  EXPECT_EQ(resolve_program("orvu", search()), (dir_ / "own" / "orvu").string());  // exact first
  fs::create_directories(dir_ / "bin" / "folder");
  EXPECT_EQ(resolve_program("FOLDER", search()), std::nullopt);
  // The current folder where PATH names it: an empty entry or ".".
  make(dir_ / "tool", true);
  EXPECT_EQ(resolve_program("TOOL", search()), std::nullopt);
  for (const std::string path : {":/nonexistent", "/nonexistent::", ".", "/nonexistent:."}) {
    EXPECT_EQ(resolve_program("TOOL", ProgramSearch{path, {}}), "./tool") << path;
  }
}

TEST_F(ProgramSearchTest, SuffixesOnlyForNamesWithoutADot) {
  make(dir_ / "bin" / "prog.COM", true);
  make(dir_ / "bin" / "other.exe", true);
  // The suffix is matched without regard to case as well: ".com" finds "prog.COM".
  EXPECT_EQ(resolve_program("PROG", search()), (dir_ / "bin" / "prog.COM").string());
  EXPECT_EQ(resolve_program("OTHER", search()), (dir_ / "bin" / "other.exe").string());
  make(dir_ / "bin" / "v1.2.exe", true);
  // "v1.2.exe" is there and executable, but the dot in "V1.2" rules out trying suffixes.
  EXPECT_EQ(resolve_program("V1.2", search()), std::nullopt);
  // A name with a folder is not looked for along the path.
  fs::create_directories(dir_ / "sub");
  make(dir_ / "sub" / "tool", true);
  // The result already has a folder in it, so no "./" is put in front.
  EXPECT_EQ(resolve_program("SUB/TOOL", search()), "sub/tool");
  EXPECT_EQ(resolve_program("TOOL", search()), std::nullopt);
  EXPECT_EQ(resolve_program("", search()), std::nullopt);
}

// Every launch line of ORVUMAN's own manual runs the ORVU of this build, with parameters
// ORVU takes.
TEST(ManualLaunchLines, EveryOneRunsOrvu) {
  DocumentStore store = embedded_manual();
  // With no usable PATH, the expected path can come from the build's own folder alone.
  const ProgramSearch search{"/nonexistent", {ORVU_BIN_DIR}};
  int count = 0;
  for (int line = 1; line <= store.line_count(); ++line) {
    if (!is_launch_line(store, line)) continue;
    ++count;
    const LaunchRequest r = parse_launch_tag(store.expand_line(line, true));
    EXPECT_EQ(r.program, "ORVU") << "line " << line;
    EXPECT_EQ(resolve_program(r.program, search), std::string(ORVU_BIN_DIR) + "/orvu");
    std::vector<std::string> args = split_parameters(r.parameters);
    // At most a file argument and one switch letter are allowed.
    EXPECT_LE(args.size(), 2u) << r.parameters;
    if (args.size() == 2) {
      EXPECT_EQ(args[1].size(), 1u) << "a switch letter: " << r.parameters;
    }
  }
  // Without a lower bound the test would pass even if no launch line were recognised.
  EXPECT_GE(count, 8);
}

}  // namespace
}  // namespace orvuman
