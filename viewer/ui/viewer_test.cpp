#include "viewer/ui/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "platform/keys.h"
#include "testing/viewer_fixture.h"
#include "viewer/store/embedded_manual.h"

namespace orvuman {
namespace {

using platform::extended_key;
using platform::Key;
using platform::ordinary_key;
namespace scan = platform::scan;
using testing::RecordingCommands;
using testing::Snapshot;
using testing::TestManual;
using testing::WatchedKeys;

class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() {
    keys_.on_wait = [this] {
      if (!screen_) return;
      waits_.push_back(
          {screen_->cells(), screen_->where_x(), screen_->where_y(), screen_->cursor_visible()});
    };
  }

  // Opens the viewer on a store; a manual with two or more topics starts on the topic
  // menu, which the scripted keys (Esc by default) leave.
  void open(const TestManual& manual, DisplayKind kind = DisplayKind::EgaVga,
            std::optional<int> scheme = std::nullopt, int rows = 25) {
    built_ = testing::make_store(manual);
    viewer_.reset();  // a viewer never outlives its screen
    screen_ = std::make_unique<Screen>(rows, kind, &keys_);
    viewer_ = std::make_unique<Viewer>(*built_->store, *screen_, commands_);
    viewer_->set_up(scheme);
    if (manual.topics.size() >= 2 && keys_.remaining() == 0) keys_.key(ordinary_key(27));
    ASSERT_TRUE(viewer_->show_first_page());
    waits_.clear();
  }
  void open_lines(int count, int margin = 6) {
    TestManual m;
    m.lines = testing::numbered_lines(count);
    m.margin = margin;
    open(m);
  }
  bool press(Key key) { return viewer_->handle_key(key); }
  bool press_ext(std::uint8_t code) { return press(extended_key(code)); }
  bool press_char(char c) { return press(ordinary_key(static_cast<std::uint8_t>(c))); }
  std::string row(int y) const { return screen_->row_text(y); }
  std::uint8_t ch(int x, int y) const { return screen_->read_char(x, y); }
  std::uint8_t attr(int x, int y) const { return screen_->read_attr(x, y); }
  int top() const { return viewer_->state().top; }
  int shift() const { return viewer_->state().shift; }
  // Row contents for line n of numbered_lines with a margin of 6 and no shift.
  static std::string numbered_row(int n) {
    std::string s = "      Line " + std::to_string(n);
    s.resize(80, ' ');
    return s;
  }
  std::vector<std::string> text_rows() const {
    std::vector<std::string> rows;
    for (int y = 2; y <= screen_->rows() - 1; ++y) rows.push_back(row(y));
    return rows;
  }
  // Draws one stored line on row 2 and returns the row.
  std::string drawn(const std::string& bytes, int shift_by = 0, int margin = 6,
                    std::vector<std::string> phrases = {}) {
    TestManual m;
    m.lines = {bytes};
    m.margin = margin;
    m.phrases = std::move(phrases);
    open(m);
    viewer_->state().shift = shift_by;
    viewer_->draw_line(1, 2);
    return row(2);
  }

  WatchedKeys keys_;
  std::vector<Snapshot> waits_;
  RecordingCommands commands_;
  std::unique_ptr<testing::TestStore> built_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Viewer> viewer_;
};

std::string padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

// ---------------------------------------------------------------- paging

TEST_F(ViewerTest, PagesOfTwentyThreeLinesStepByTwentyTwo) {
  open_lines(2034);
  EXPECT_EQ(row(2), numbered_row(1));
  EXPECT_EQ(row(24), numbered_row(23));
  EXPECT_EQ(row(25).substr(0, 14), " L:   23   1% ");

  press_ext(scan::PGDN);
  EXPECT_EQ(top(), 23);  // consecutive pages share one line
  EXPECT_EQ(row(2), numbered_row(23));

  press_ext(scan::PGUP);
  EXPECT_EQ(top(), 1);
  viewer_->state().top = 45;
  press_ext(scan::PGUP);
  EXPECT_EQ(top(), 23);
  viewer_->state().top = 22;  // less than a page from the start: back to line 1
  press_ext(scan::PGUP);
  EXPECT_EQ(top(), 1);
}

TEST_F(ViewerTest, EndShowsTheLastTwentyThreeLinesOfALongManual) {
  open_lines(2034);
  press_ext(scan::END);
  EXPECT_EQ(top(), 2012);
  EXPECT_EQ(row(2), numbered_row(2012));
  EXPECT_EQ(row(24), numbered_row(2034));
  EXPECT_EQ(row(25).substr(0, 14), " L: 2034 100% ");

  // PgDn and Down on the last page change nothing; Home and Ctrl+PgUp go back to line 1.
  auto before = text_rows();
  press_ext(scan::PGDN);
  press_ext(scan::DOWN);
  press_char(' ');
  EXPECT_EQ(top(), 2012);
  EXPECT_EQ(text_rows(), before);
  press_ext(scan::CTRL_PGUP);
  EXPECT_EQ(top(), 1);
  press_ext(0x76);  // Ctrl+PgDn folds onto the same binding as End
  EXPECT_EQ(top(), 2012);
  press_ext(scan::HOME);
  EXPECT_EQ(top(), 1);
}

TEST_F(ViewerTest, EndDoesNothingWhenTheManualFitsOnOnePage) {
  open_lines(23);
  press_ext(scan::END);
  EXPECT_EQ(top(), 1);
  press_ext(scan::PGDN);
  EXPECT_EQ(top(), 1);
}

TEST_F(ViewerTest, AShortManualLeavesBlankRowsBelowItsEnd) {
  open_lines(3);
  EXPECT_EQ(row(4), numbered_row(3));
  EXPECT_EQ(row(5), std::string(80, ' '));
  EXPECT_EQ(attr(1, 24), colour_scheme(17).text);
  EXPECT_EQ(row(25).substr(0, 14), " L:    3 100% ");
}

TEST_F(ViewerTest, UpAndDownScrollOneLineAndKeepEveryRowRight) {
  open_lines(100);
  auto first_page = text_rows();
  press_ext(scan::UP);  // at line 1: nothing moves
  EXPECT_EQ(text_rows(), first_page);
  press_ext(scan::PGUP);
  EXPECT_EQ(text_rows(), first_page);

  press_ext(scan::DOWN);
  press_char(' ');
  EXPECT_EQ(top(), 3);
  for (int y = 2; y <= 24; ++y) EXPECT_EQ(row(y), numbered_row(y + 1)) << "row " << y;
  press_ext(scan::UP);
  EXPECT_EQ(top(), 2);
  for (int y = 2; y <= 24; ++y) EXPECT_EQ(row(y), numbered_row(y)) << "row " << y;
  EXPECT_EQ(row(25).substr(0, 14), " L:   24  24% ");
}

TEST_F(ViewerTest, TheViewFollowsTheTerminalHeight) {
  TestManual m;
  m.lines = testing::numbered_lines(200);
  open(m, DisplayKind::EgaVga, std::nullopt, 40);
  EXPECT_EQ(row(39), numbered_row(38));
  press_ext(scan::PGDN);
  EXPECT_EQ(top(), 38);
  press_ext(scan::END);
  EXPECT_EQ(top(), 200 - 40 + 3);
  EXPECT_EQ(row(39), numbered_row(200));
  EXPECT_EQ(row(40).substr(0, 14), " L:  200 100% ");
}

TEST_F(ViewerTest, ANewTerminalHeightLaysThePageOutAgainButWaitsForAPrompt) {
  open_lines(200);
  press_ext(scan::PGDN);
  ASSERT_EQ(top(), 23);
  ASSERT_TRUE(viewer_->fit_to_terminal(24));
  EXPECT_EQ(screen_->rows(), 24);
  EXPECT_EQ(row(2), numbered_row(23));
  EXPECT_EQ(row(23), numbered_row(44));
  EXPECT_EQ(row(24).substr(0, 14), " L:   44  22% ");
  EXPECT_TRUE(row(1).starts_with("TEST MANUAL")) << row(1);
  EXPECT_TRUE(row(1).ends_with("<I>nfo ")) << row(1);
  press_ext(scan::PGDN);  // pages of 21 lines now
  EXPECT_EQ(top(), 44);
  press_ext(scan::END);
  EXPECT_EQ(top(), 200 - 24 + 3);
  EXPECT_EQ(row(23), numbered_row(200));

  // The info window keeps the height until it is closed.
  std::vector<bool> taken;
  keys_.on_wait = [&] { taken.push_back(viewer_->fit_to_terminal(30)); };
  keys_.key(ordinary_key(' '));
  EXPECT_TRUE(press_char('i'));
  EXPECT_EQ(taken, std::vector<bool>{false});
  EXPECT_EQ(screen_->open_windows(), 0);
  EXPECT_EQ(screen_->rows(), 24);
  ASSERT_TRUE(viewer_->fit_to_terminal(30));
  EXPECT_EQ(row(30).substr(0, 9), " L:  200 ");
  EXPECT_EQ(row(29), std::string(80, ' '));  // past the manual's end

  // A question on the key line moves to the new key line at once, the page laid out anew.
  taken.clear();
  keys_.on_wait = [&] {
    if (taken.empty()) taken.push_back(viewer_->fit_to_terminal(26));
  };
  keys_.key(ordinary_key('y'));
  EXPECT_TRUE(viewer_->ask_yes_no("Go on", false));
  EXPECT_EQ(taken, std::vector<bool>{true});
  EXPECT_EQ(screen_->rows(), 26);
  EXPECT_EQ(row(26).substr(0, 9), " L:  200 ");  // the status rows after the answer
}

// A terminal that gets a new height while a question waits on the key line: the page is
// laid out for it at once, with the question, what was typed and the cursor on the new
// bottom row; the question then goes on as if nothing had happened.
class PromptsFollowTheTerminal : public testing::CommandsTest {
 protected:
  PromptsFollowTheTerminal() {
    keys_.on_wait = [this] {
      waits_.push_back(snapshot());
      if (resize_when.empty() || !row(rows()).starts_with(resize_when)) return;
      resize_when.clear();
      resized_at = waits_.size();  // the next snapshot shows the new layout
      output_.rows_now = 40;
      output_.resized = true;
    };
  }
  // A manual of one topic with two launch lines on its first screen (lines 3 and 5).
  void open_manual() {
    TestManual m;
    m.lines = testing::numbered_lines(100);
    m.lines[2] = "[X:one]  the first program";
    m.lines[4] = "[X:two]  the second program";
    open(m);
  }
  std::string resize_when;  // the key line that the new height comes at
  std::size_t resized_at = 0;
};

TEST_F(PromptsFollowTheTerminal, EveryPromptIsLaidOutAgainAtOnce) {
  struct Case {
    std::string keys;    // up to the prompt, with what is typed into it
    std::string prompt;  // the key line then
    int cursor_x;        // where the cursor waits on it (0: it is hidden)
    std::string finish;  // keys that end the command
  };
  const std::string pause = "Pause after each page ? (Y/N) N";
  const std::string lines = "Use alternative line drawing characters ? (Y/N) N";
  for (const Case& c : std::vector<Case>{
           {"fab", " Text to find: ab ", 18, "\x1b"},
           {"fab\r", " <G>lobal or <L>ocal search? G ", 30, "\x1b"},
           {"p", " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ", 72,
            "\x1b"},
           {"ph", " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ", 66,
            "\x1b"},
           {"phw5", " Printing page length: 5 ", 25, "\x1b"},
           {"phw\r", " " + pause, 32, "\r\r"},
           {"phw\r\r", " " + lines, 50, "\r"},
           {"twout.txt", " Filename to send to: out.txt ", 30, "\x1b"},
           {"twold.txt\r", " File already exists, Overwrite? (Y/N) Y ", 40, "n"},
           {"x", " Select program to execute with arrow keys", 0, "\x1b"},
           {"\x1b", "  Quit? (Y/N) Y  ", 15, "n"},
       }) {
    SCOPED_TRACE(c.keys);
    open_manual();
    files_.add_file("old.txt", "kept");
    output_.rows_now = 25;
    waits_.clear();
    resize_when = c.prompt;
    resized_at = 0;
    type(c.keys.substr(1));
    keys_.script.pause(0.5);  // a moment without keys, in which the terminal grows
    type(c.finish);
    if (c.keys[0] == '\x1b') {
      EXPECT_TRUE(viewer_->handle_key(ordinary_key(27)));
    } else {
      viewer_->handle_key(ordinary_key(static_cast<std::uint8_t>(c.keys[0])));
    }
    ASSERT_GT(resized_at, 0u) << "the prompt never showed";
    ASSERT_LT(resized_at, waits_.size());
    const testing::Snapshot& after = waits_[resized_at];
    EXPECT_TRUE(after.row(40).starts_with(c.prompt)) << after.row(40);
    EXPECT_EQ(after.cursor_visible, c.cursor_x > 0);
    if (c.cursor_x > 0) {
      EXPECT_EQ(after.cursor_x, c.cursor_x);
      EXPECT_EQ(after.cursor_y, 40);
    }
    EXPECT_TRUE(after.row(1).starts_with("TEST MANUAL")) << after.row(1);
    EXPECT_EQ(after.row(25), padded("      Line 24"));  // the old key line is text now
    EXPECT_EQ(after.row(39), padded("      Line 38"));
    // Afterwards the key line is the new bottom row's.
    EXPECT_EQ(screen_->rows(), 40);
    EXPECT_TRUE(row(40).starts_with(" L:   38 ")) << row(40);
    EXPECT_EQ(keys_.remaining(), 0u);
  }
}

// The launcher's choice keeps its mark, and a message waits on the new key line.
TEST_F(PromptsFollowTheTerminal, TheMarkOfALaunchLineAndAMessageToo) {
  open_manual();
  output_.rows_now = 25;
  resize_when = " Select program";
  key(extended_key(scan::DOWN));  // the second launch line
  keys_.script.pause(0.5);
  esc();
  waits_.clear();
  viewer_->show(commands_.launch(*viewer_));
  ASSERT_GT(resized_at, 0u);
  const testing::Snapshot& after = waits_.at(resized_at);
  EXPECT_EQ(after.attr(1, 6), 0x30);  // line 5 is marked
  EXPECT_EQ(after.attr(1, 4), viewer_->text_attr());

  open_manual();
  printer_.ready = false;
  output_.rows_now = 25;
  resize_when = "  Printer not ready.  Press Esc.";
  resized_at = 0;
  waits_.clear();
  keys_.script.pause(0.5);
  esc();
  viewer_->show(commands_.print(*viewer_));
  ASSERT_GT(resized_at, 0u);
  EXPECT_EQ(waits_.at(resized_at).row(40), padded("  Printer not ready.  Press Esc.  "));
  EXPECT_TRUE(row(40).starts_with(" L: "));
}

TEST(ViewerLayout, MinimumRowsComeFromTheInfoWindowAndTheMenu) {
  auto rows_for = [](int topics) {
    TestManual m;
    m.lines = testing::numbered_lines(100);
    for (int i = 1; i <= topics; ++i) m.topics.push_back("Topic " + std::to_string(i));
    auto built = testing::make_store(m);
    return minimum_rows(*built->store);
  };
  EXPECT_EQ(rows_for(0), 21);  // the info window's rows 6..20 and the key line
  EXPECT_EQ(rows_for(1), 21);
  EXPECT_EQ(rows_for(16), 24);  // names on rows 8..23
  EXPECT_EQ(rows_for(28), 22);  // two columns of 14 on rows 8..21
  EXPECT_EQ(rows_for(56), 25);  // three columns of 19 on rows 6..24
  EXPECT_EQ(minimum_rows(embedded_manual()), 22);

  // The manual names the smallest terminal it can be read in; topics added or taken away can
  // change it.
  const DocumentStore manual = embedded_manual();
  bool named = false;
  for (int n = 1; n < manual.line_count(); ++n) {
    if (manual.expand_line(n, false).ends_with("in a terminal of at least 80 columns and")) {
      EXPECT_TRUE(manual.expand_line(n + 1, false)
                      .starts_with(std::to_string(minimum_rows(manual)) + " rows"))
          << manual.expand_line(n + 1, false);
      named = true;
    }
  }
  EXPECT_TRUE(named);
}

// ---------------------------------------------------------------- shifting

TEST_F(ViewerTest, ShiftStopsAt186ByRightAnd193ByCtrlRight) {
  open_lines(30);
  press_ext(scan::LEFT);  // nothing to take back
  EXPECT_EQ(shift(), 0);
  for (int i = 0; i < 200; ++i) press_ext(scan::RIGHT);
  EXPECT_EQ(shift(), 186);
  press_ext(0x74);  // Ctrl+Right from 186: nothing
  EXPECT_EQ(shift(), 186);
  viewer_->state().shift = 185;
  press_ext(0x74);
  EXPECT_EQ(shift(), 193);
  viewer_->state().shift = 185;
  press_char('\t');  // TAB moves as Ctrl+Right
  EXPECT_EQ(shift(), 193);
  press_ext(0x54);  // Shift+F1 folds onto Ctrl+Right's binding
  EXPECT_EQ(shift(), 193);

  viewer_->state().shift = 5;
  press_ext(0x73);  // Ctrl+Left
  EXPECT_EQ(shift(), 0);
  viewer_->state().shift = 20;
  press_ext(scan::SHIFT_TAB);
  EXPECT_EQ(shift(), 12);
  press_ext(scan::DEL);  // Del acts as Ctrl+Left
  EXPECT_EQ(shift(), 4);
  press_ext(scan::RIGHT);
  EXPECT_EQ(shift(), 5);
  press_ext(scan::LEFT);
  EXPECT_EQ(shift(), 4);
}

TEST_F(ViewerTest, EveryShiftedRowStartsWithTheLeftMark) {
  TestManual m;
  m.lines = {"Short", std::string(120, 'x'), "", std::string("\x00\xC4\x05", 3), "-C-Screen only"};
  open(m);
  press_ext(scan::RIGHT);
  press_ext(scan::RIGHT);
  for (int y = 2; y <= 6; ++y) EXPECT_EQ(ch(1, y), MORE_LEFT_MARK) << "row " << y;
  // Lines past the end of the manual are plain blank rows.
  EXPECT_EQ(row(7), std::string(80, ' '));
  // Shifted by 2 the margin of 6 shrinks to 4: the text starts in column 5.
  EXPECT_EQ(row(2), padded("\xAE   Short"));
  press_ext(0x74);
  press_ext(0x74);  // 18: everything of "Short" is off the screen
  EXPECT_EQ(row(2), padded("\xAE"));
}

// ---------------------------------------------------------------- drawing one line

TEST_F(ViewerTest, PlainLinesAreIndentedByTheMargin) {
  EXPECT_EQ(drawn("Hello"), padded("      Hello"));
  EXPECT_EQ(drawn("Hello", 0, 0), padded("Hello"));
  EXPECT_EQ(attr(1, 2), colour_scheme(17).text);
}

TEST_F(ViewerTest, ScreenOnlyMarksAndLaunchTagsAreNotDrawn) {
  EXPECT_EQ(drawn("-C-Press F1"), padded("      Press F1"));
  EXPECT_EQ(drawn("[X -P:ORVU /?]  Show the help"), padded("        Show the help"));
  // A "[X" without its "]" is no tag: the text shows as it is.
  EXPECT_EQ(drawn("[X no end"), padded("      [X no end"));
  // In a literal line the marks follow the 0x01.
  EXPECT_EQ(drawn("\x01-C-\xC9\xCD\xBB"), padded("      \xC9\xCD\xBB"));
}

TEST_F(ViewerTest, EmphasisSwitchesToTheHighlightColour) {
  drawn(
      "a\x06"
      "bold\x05"
      "b\x03u\x04\x10i\x11");
  const ColourScheme s = colour_scheme(17);
  EXPECT_EQ(row(2), padded("      aboldbui"));
  EXPECT_EQ(attr(7, 2), s.text);
  for (int x = 8; x <= 11; ++x) EXPECT_EQ(attr(x, 2), s.highlight);
  EXPECT_EQ(attr(12, 2), s.text);
  EXPECT_EQ(attr(13, 2), s.highlight);
  EXPECT_EQ(attr(14, 2), s.highlight);
  EXPECT_EQ(attr(20, 2), s.text);
}

TEST_F(ViewerTest, TabsPhrasesPageBreaksAndTildes) {
  // A TAB is eight columns; "~" takes none; FF shows as a blank; phrase codes expand.
  EXPECT_EQ(drawn("a\tb~c\x0C"
                  "d\x7F!",
                  0, 6, {"the "}),
            padded("      a        bc dthe !"));
  // A line that is not abbreviated keeps bytes 127..254 as characters.
  EXPECT_EQ(drawn("\x01\x7F\xC8", 0, 6, {"the "}), padded("      \x7F\xC8"));
}

TEST_F(ViewerTest, PhraseExpansionOffShowsTheBytesThemselves) {
  TestManual m;
  m.phrase_expansion = false;
  m.phrases = {"the "};
  m.lines = {"\x01\x7F\xC8"};
  open(m);
  EXPECT_EQ(row(2), padded("      \x01\x7F\xC8"));
}

TEST_F(ViewerTest, TabAtColumn76FillsToTheEdgeAndPushesTheNextCharacterOff) {
  // Margin 0: 75 characters, so the TAB starts in column 76.
  std::string line = std::string(75, 'a') + "\tZ";
  std::string row2 = drawn(line, 0, 0);
  EXPECT_EQ(row2.substr(75, 4), "    ");
  // The next character would be in column 84: the line goes on past the edge.
  EXPECT_EQ(static_cast<std::uint8_t>(row2[79]), MORE_RIGHT_MARK);
  // Ending with that TAB leaves column 80 blank, whatever the row showed before.
  TestManual m;
  m.margin = 0;
  m.lines = {std::string(75, 'a') + "\t"};
  open(m);
  screen_->put_text(1, 2, 0x07, std::string(80, '#'));
  viewer_->draw_line(1, 2);
  EXPECT_EQ(row(2), std::string(75, 'a') + "     ");
}

TEST_F(ViewerTest, LongLinesEndWithTheRightMark) {
  std::string exact = drawn(std::string(74, 'b'));  // 6 + 74 = 80: fits exactly
  EXPECT_EQ(exact, "      " + std::string(74, 'b'));
  std::string longer = drawn(std::string(75, 'b'));
  EXPECT_EQ(longer.substr(0, 79), "      " + std::string(73, 'b'));
  EXPECT_EQ(static_cast<std::uint8_t>(longer[79]), MORE_RIGHT_MARK);
  // A phrase that does not fit whole is cut at the edge, and the line marked.
  std::string cut = drawn(std::string(70, 'c') + "\x7F", 0, 6, {"phrase"});
  EXPECT_EQ(cut.substr(76, 3), "phr");
  EXPECT_EQ(static_cast<std::uint8_t>(cut[79]), MORE_RIGHT_MARK);
}

TEST_F(ViewerTest, RunLinesDrawFromColumnOneWithTheirColours) {
  // NUL runs: five 0xC4 and two blanks in the text colour; a count 0x00 0x00 "3" is 13.
  std::string plain = std::string("\x00\xC4\x05\x20\x02", 5) + std::string(
                                                                   "=\x00\x00"
                                                                   "3",
                                                                   4);
  EXPECT_EQ(drawn(plain), padded("\xC4\xC4\xC4\xC4\xC4  " + std::string(13, '=')));
  EXPECT_EQ(attr(1, 2), colour_scheme(17).text);
  // ESC runs carry their attribute; a run past column 80 is cut there, without a mark.
  std::string coloured = std::string("\x1B\x1E\xDB\x0A\x4F\x20\xC8", 7);
  EXPECT_EQ(drawn(coloured), std::string(10, '\xDB') + std::string(70, ' '));
  EXPECT_EQ(attr(10, 2), 0x1E);
  EXPECT_EQ(attr(11, 2), 0x4F);
  EXPECT_EQ(attr(80, 2), 0x4F);
}

TEST_F(ViewerTest, ShiftedRunLinesShowTheVisiblePartOfACutRun) {
  std::string line = std::string(
      "\x1B\x1E"
      "A\x0A\x4F"
      "B\x05",
      7);
  std::string r = drawn(line, 7);  // 3 of the ten A's remain, then five B's
  EXPECT_EQ(r, padded("\xAE"
                      "AABBBBB"));
  EXPECT_EQ(attr(2, 2), 0x1E);
  EXPECT_EQ(attr(4, 2), 0x4F);
}

TEST_F(ViewerTest, ShiftedTextKeepsColumnsAndDropsSkippedEmphasis) {
  // Margin 6, shift 6: the first character sits under the left mark.
  EXPECT_EQ(drawn("ABCDEF", 6), padded("\xAE"
                                       "BCDEF"));
  // Emphasis opened left of the screen does not carry over.
  drawn(
      "\x06"
      "ABCDEFGH",
      8);
  EXPECT_EQ(row(2), padded("\xAE"
                           "DEFGH"));
  EXPECT_EQ(attr(3, 2), colour_scheme(17).text);
  // A TAB cut by the left edge leaves blanks.
  EXPECT_EQ(drawn("\tX", 10), padded("\xAE   X"));
}

// Shifting shows every character that lies on the screen, also those of a phrase that the
// left edge cuts (column 1 holds the left mark).
TEST_F(ViewerTest, APhraseCutByTheLeftEdgeShowsItsVisibleEnd) {
  struct Case {
    std::string bytes;
    int shift;
    std::vector<std::string> phrases;
    std::string row;
  };
  const Case cases[] = {
      {"\x7FZ",
       9,
       {"abcdef"},
       "\xAE"
       "efZ"},
      // "line" is one phrase: at shift 19 its "l" is off the screen, "i" under the mark.
      {"Here is the \x7F of",
       19,
       {"line"},
       "\xAE"
       "ne of"},
      {"\x7F, John",
       7,
       {"Smith"},
       "\xAE"
       "ith, John"},
      // A phrase that starts right at the edge is whole on the screen.
      {"\x7F"
       "7890",
       6,
       {"123456"},
       "\xAE"
       "234567890"},
      // A phrase that ends right at the edge is wholly off it.
      {"\x7F"
       "7890",
       12,
       {"123456"},
       "\xAE"
       "890"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drawn(c.bytes, c.shift, 6, c.phrases), padded(c.row)) << c.bytes;
    EXPECT_EQ(attr(2, 2), colour_scheme(17).text) << c.bytes;
  }
}

// ---------------------------------------------------------------- status rows

TEST_F(ViewerTest, StatusRowAndKeyLine) {
  TestManual m;
  m.title = "ORVU Manual";
  m.lines = testing::numbered_lines(50);
  testing::add_topics(m, 1);
  open(m);
  const ColourScheme s = colour_scheme(17);
  EXPECT_EQ(row(1).substr(0, 64 + 16).substr(64), " <I>nfo, <M>enu ");
  EXPECT_EQ(row(1).substr(0, 11), "ORVU Manual");
  // The topic, padded to the names' width, is centred between columns 23 and 64.
  EXPECT_EQ(row(1).substr(38, 9), "\x15-Topic 1");
  EXPECT_EQ(attr(1, 1), s.status);
  EXPECT_EQ(
      row(25),
      " L:   23  46% \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit ");
  EXPECT_EQ(attr(80, 25), s.status);
}

TEST_F(ViewerTest, KeyLineOffersTheOutputsOfTheStore) {
  struct Case {
    int options;
    std::string part;
  };
  for (const Case& c : {Case{0, ""}, Case{1, "<P>rint, "}, Case{2, "<T>o file,"},
                        Case{3, "<P>rint, <T>o file,"}, Case{7, ""}}) {
    std::string line = key_line_text(c.options);
    ASSERT_EQ(line.size(), 80u);
    std::string part = c.part;
    part.resize(19, ' ');
    EXPECT_EQ(line.substr(53, 19), part) << c.options;
  }
  EXPECT_EQ(status_row_text("T", 0).substr(64), "         <I>nfo ");
}

TEST_F(ViewerTest, TheStatusRowNamesTheTopicOfTheTopLine) {
  TestManual m;
  m.lines = testing::numbered_lines(100);
  m.topics = {"First", "Second topic", "Third"};
  m.section_starts = {5, 30, 60};
  open(m);
  // Names are padded to the widest (12), so the label is 14 cells from column 37.
  EXPECT_EQ(row(1).substr(36, 14), "\x15-First       ");  // line 1 lies before section 1
  viewer_->state().top = 30;
  viewer_->update_position();
  EXPECT_EQ(row(1).substr(36, 14), "\x15-Second topic");
  press_ext(scan::END);
  EXPECT_EQ(row(1).substr(36, 14), "\x15-Third       ");
}

// ---------------------------------------------------------------- keys and commands

TEST_F(ViewerTest, CommandKeysReachTheirCommandsWhenOffered) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  m.output_options = 0;
  open(m);
  for (char c : std::string("fFpPtTrRxX")) press_char(c);
  EXPECT_EQ(commands_.calls, "FFXX");  // nothing to print, to send or to repeat
  commands_.calls.clear();
  commands_.search_text = true;
  press_char('r');
  EXPECT_EQ(commands_.calls, "R");

  for (int options : {1, 2, 3}) {
    m.output_options = options;
    open(m);
    commands_.calls.clear();
    press_char('p');
    press_char('t');
    EXPECT_EQ(commands_.calls, options == 1 ? "P" : options == 2 ? "T" : "PT");
  }
}

TEST_F(ViewerTest, EnterRepeatsAFindUntilAnotherKeyIsPressed) {
  open_lines(30);
  commands_.search_text = true;
  viewer_->state().find_pending = true;
  press_char('\r');
  press_char('\r');
  EXPECT_EQ(commands_.calls, "RR");
  press_ext(scan::F10);  // F10 leaves the flag alone (one topic: the menu stays shut)
  press_char('\r');
  EXPECT_EQ(commands_.calls, "RRR");
  press_char(' ');
  press_char('\r');
  EXPECT_EQ(commands_.calls, "RRR");
  EXPECT_FALSE(viewer_->state().find_pending);
}

TEST_F(ViewerTest, QuitKeys) {
  open_lines(30);
  EXPECT_FALSE(press_char('q'));
  EXPECT_FALSE(press_char('Q'));
  EXPECT_TRUE(press_char('z'));  // other keys do nothing
  EXPECT_TRUE(press_ext(0x3C));  // F2
}

TEST_F(ViewerTest, EscWithOneTopicAsksWhetherToQuit) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  testing::add_topics(m, 1);
  open(m);
  keys_.key(ordinary_key('n'));
  EXPECT_TRUE(press_char(27));
  EXPECT_EQ(row(25).substr(0, 4), " L: ");  // the key line is back
  EXPECT_FALSE(screen_->cursor_visible());

  keys_.key(ordinary_key('x')).key(ordinary_key(27));  // x is no answer; Esc means no
  EXPECT_TRUE(press_char(27));
  keys_.key(ordinary_key('\r'));
  EXPECT_FALSE(press_char(27));
  keys_.key(ordinary_key('y'));
  EXPECT_FALSE(press_char(27));
}

TEST_F(ViewerTest, TheQuitPromptShowsItsAnswerUnderTheCursor) {
  open_lines(30);
  keys_.script.key(ordinary_key('n'));
  viewer_->quit_prompt();
  ASSERT_EQ(waits_.size(), 1u);
  const Snapshot& asking = waits_[0];
  // Only the prompt's own 17 cells change; the rest of the key line stays.
  EXPECT_EQ(asking.row(25).substr(0, 23), "  Quit? (Y/N) Y  , PgUp");
  EXPECT_EQ(asking.attr(1, 25), 0x07);
  EXPECT_EQ(asking.cursor_x, 15);
  EXPECT_EQ(asking.cursor_y, 25);
  EXPECT_TRUE(asking.cursor_visible);
  EXPECT_FALSE(screen_->cursor_visible());
  // When the keys run out there is nobody left to read the manual.
  EXPECT_TRUE(viewer_->quit_prompt());
}

TEST_F(ViewerTest, EscWithTwoTopicsOpensTheMenuAndF10AndCtrlF7Too) {
  TestManual m;
  m.lines = testing::numbered_lines(60);
  testing::add_topics(m, 2, 20);
  open(m);
  for (Key k : {ordinary_key(27), extended_key(scan::F10), extended_key(0x64), ordinary_key('m')}) {
    keys_.key(extended_key(scan::DOWN)).key(ordinary_key('\r'));
    EXPECT_TRUE(press(k));
    EXPECT_EQ(top(), viewer_->state().menu_selection == 2 ? 21 : 1);
    EXPECT_EQ(row(2), numbered_row(top()));
  }
  keys_.key(ordinary_key('q'));
  EXPECT_FALSE(press_char(27));  // Q in the menu ends the program
}

TEST_F(ViewerTest, MenuKeyNeedsTwoTopics) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  testing::add_topics(m, 1);
  open(m);
  auto before = text_rows();
  EXPECT_TRUE(press_char('m'));
  EXPECT_EQ(text_rows(), before);
  EXPECT_EQ(keys_.remaining(), 0u);
}

// ---------------------------------------------------------------- colours

TEST_F(ViewerTest, AltCStepsThroughTheSchemesFromTheStoresNumber) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  m.scheme = 18;
  open(m, DisplayKind::EgaVga, 5);  // the command line asked for scheme 5
  EXPECT_EQ(attr(1, 1), colour_scheme(5).status);
  press_ext(0x2E);
  EXPECT_EQ(built_->store->scheme_number(), 0);  // 18 wraps round to 0
  EXPECT_EQ(attr(1, 1), colour_scheme(0).status);
  EXPECT_EQ(attr(1, 2), colour_scheme(0).text);
  EXPECT_EQ(attr(1, 25), colour_scheme(0).status);
  for (int i = 0; i < 4; ++i) press_ext(0x2E);
  EXPECT_EQ(built_->store->scheme_number(), 4);
  EXPECT_EQ(viewer_->state().prompt_attr, 0x0F);  // schemes 4 and 7 prompt on black
  press_ext(0x2E);
  EXPECT_EQ(viewer_->state().prompt_attr, 0x1F);
}

TEST_F(ViewerTest, MonochromeStartsInSchemeZeroUnlessTheCommandLineSaysOtherwise) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  open(m, DisplayKind::Monochrome);
  EXPECT_EQ(attr(1, 1), colour_scheme(0).status);
  EXPECT_EQ(viewer_->state().prompt_attr, 0x0F);
  EXPECT_EQ(viewer_->state().found_attr, 0x70);
  press_ext(0x2E);  // no colours to step through
  EXPECT_EQ(built_->store->scheme_number(), 17);
  EXPECT_EQ(attr(1, 1), colour_scheme(0).status);

  open(m, DisplayKind::Monochrome, 5);
  EXPECT_EQ(attr(1, 1), colour_scheme(5).status);
  open(m, DisplayKind::EgaVga);
  EXPECT_EQ(attr(1, 1), colour_scheme(17).status);
  EXPECT_EQ(viewer_->state().found_attr, 0x30);
  EXPECT_FALSE(screen_->blink_enabled());  // bit 7 is a bright background
}

// ---------------------------------------------------------------- windows and prompts

TEST_F(ViewerTest, InfoWindowShowsTheInfoLinesAndPutsThePageBack) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  m.info_lines = {"ORVU 1.00", "", "Written for teachers"};
  open(m);
  auto before = text_rows();
  keys_.key(ordinary_key('k'));
  EXPECT_TRUE(press_char('i'));
  ASSERT_EQ(waits_.size(), 1u);
  const Snapshot& open_window = waits_[0];
  EXPECT_EQ(open_window.row(6).substr(7, 65), "\xDA" + std::string(63, '\xC4') + "\xBF");
  EXPECT_EQ(open_window.row(20).substr(7, 65), "\xC0" + std::string(63, '\xC4') + "\xD9");
  // Centred between columns 10 and 70: nine characters from column 36.
  EXPECT_EQ(open_window.row(8).substr(7, 40), "\xB3                           ORVU 1.00   ");
  EXPECT_EQ(open_window.row(9).substr(8, 63), std::string(63, ' '));
  EXPECT_EQ(open_window.row(10).substr(29, 20), "Written for teachers");
  EXPECT_EQ(open_window.attr(36, 8), 0x1F);
  EXPECT_EQ(open_window.row(12).substr(0, 7), "      L");  // outside the window
  // Any key closes it and puts back what it covered.
  EXPECT_EQ(text_rows(), before);
  EXPECT_EQ(screen_->open_windows(), 0);
}

TEST_F(ViewerTest, InfoWindowIsGreyOnMonochrome) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  m.info_lines = {"Info"};
  open(m, DisplayKind::Monochrome);
  keys_.key(ordinary_key(' '));
  press_char('I');
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_EQ(waits_[0].attr(39, 8), 0x07);
}

TEST_F(ViewerTest, ShowMessageWaitsForEscAndBringsTheKeyLineBack) {
  open_lines(30);
  keys_.key(ordinary_key('\r'))
      .key(extended_key(0x01))
      .key(ordinary_key(27))
      .key(ordinary_key('z'));
  viewer_->show_message("Printer not ready");
  EXPECT_EQ(keys_.remaining(), 1u);  // Enter and an extended key do not end it
  ASSERT_EQ(waits_.size(), 3u);
  EXPECT_EQ(waits_[0].row(25), padded("  Printer not ready.  Press Esc.  "));
  EXPECT_EQ(waits_[0].attr(1, 25), 0x1F);
  EXPECT_EQ(waits_[0].attr(80, 25), 0x1F);
  EXPECT_EQ(row(25).substr(0, 4), " L: ");

  // A long text is shortened so that "Press Esc" always shows (the z left over is read
  // and ignored first).
  waits_.clear();
  keys_.key(ordinary_key(27));
  viewer_->show_message(std::string(90, 'w'));
  ASSERT_EQ(waits_.size(), 2u);
  EXPECT_EQ(waits_[0].row(25), "  " + std::string(63, 'w') + ".  Press Esc.  ");
}

TEST_F(ViewerTest, PromptLineEditsInAFieldOf37Characters) {
  open_lines(30);
  keys_.script.text("abc\r");
  PromptAnswer typed = viewer_->prompt_line("Text to find: ", "old");
  EXPECT_EQ(typed.text, "abc");
  EXPECT_FALSE(typed.escaped);
  ASSERT_FALSE(waits_.empty());
  const Snapshot& asking = waits_[0];
  EXPECT_EQ(asking.row(25), padded(" Text to find: old"));
  EXPECT_EQ(asking.attr(2, 25), 0x1F);
  EXPECT_TRUE(asking.cursor_visible);
  EXPECT_EQ(asking.cursor_x, 19);  // after the offered text
  // Afterwards: the cursor hidden, the console colour the text's, the key line back.
  EXPECT_FALSE(screen_->cursor_visible());
  EXPECT_EQ(screen_->text_attr(), colour_scheme(17).text);
  EXPECT_EQ(row(25).substr(0, 4), " L: ");

  keys_.script.text("zz").key(ordinary_key(27));
  PromptAnswer cancelled = viewer_->prompt_line("Filename to send to: ", "OUT.TXT");
  EXPECT_TRUE(cancelled.escaped);
  EXPECT_EQ(cancelled.text, "OUT.TXT");

  keys_.script.text(std::string(40, 'q') + "\r");
  EXPECT_EQ(viewer_->prompt_line("Text to find: ", "").text, std::string(37, 'q'));

  // Keys that run out count as Esc.
  PromptAnswer ended = viewer_->prompt_line("Text to find: ", "kept");
  EXPECT_TRUE(ended.escaped);
  EXPECT_EQ(ended.text, "kept");
}

TEST_F(ViewerTest, AskYesNoTakesYNOrEnter) {
  open_lines(30);
  struct Case {
    std::string keys;
    bool start;
    bool answer;
  };
  for (const Case& c :
       {Case{"y", false, true}, Case{"N", true, false}, Case{"\r", true, true},
        Case{"\r", false, false}, Case{"x\x1bY", false, true}, Case{"", true, true}}) {
    waits_.clear();
    keys_.script.text(c.keys);
    EXPECT_EQ(viewer_->ask_yes_no("Pause after each page", c.start), c.answer) << c.keys;
    EXPECT_FALSE(screen_->cursor_visible());
    EXPECT_EQ(row(25).substr(0, 4), " L: ");
  }
  keys_.script.text("\r");
  waits_.clear();
  viewer_->ask_yes_no("Continue with next page", false);
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_EQ(waits_[0].row(25), padded(" Continue with next page ? (Y/N) N "));
  EXPECT_EQ(waits_[0].cursor_x, 34);
  EXPECT_TRUE(waits_[0].cursor_visible);
  EXPECT_EQ(waits_[0].attr(1, 25), 0x1F);
}

// ---------------------------------------------------------------- the whole run

TEST_F(ViewerTest, RunViewerEndsWithTheScreenRestored) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  built_ = testing::make_store(m);
  viewer_.reset();  // a viewer never outlives its screen
  screen_ = std::make_unique<Screen>(25, DisplayKind::EgaVga, &keys_);
  keys_.script.bytes("\x1b[6~q");  // PgDn, then Q
  EXPECT_EQ(run_viewer(*built_->store, *screen_, commands_, std::nullopt), 0);
  ASSERT_EQ(waits_.size(), 2u);
  EXPECT_EQ(waits_[1].row(2), numbered_row(23));
  EXPECT_TRUE(screen_->blink_enabled());
  EXPECT_TRUE(screen_->cursor_visible());
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(row(y), std::string(80, ' '));
  EXPECT_EQ(attr(40, 12), 0x07);
}

TEST_F(ViewerTest, RunViewerEndsWhenTheKeysRunOut) {
  TestManual m;
  m.lines = testing::numbered_lines(30);
  testing::add_topics(m, 3);
  built_ = testing::make_store(m);
  viewer_.reset();  // a viewer never outlives its screen
  screen_ = std::make_unique<Screen>(25, DisplayKind::EgaVga, &keys_);
  keys_.script.text("\r");  // accept the first topic in the menu, then nothing more
  EXPECT_EQ(run_viewer(*built_->store, *screen_, commands_, std::nullopt), 0);
  EXPECT_EQ(waits_.size(), 2u);
}

// The embedded manual drawn line by line agrees with what the store expands: the margin,
// then the text without marks, emphasis, page breaks and tildes, cut at column 80.
TEST_F(ViewerTest, EveryLineOfTheEmbeddedManualIsDrawnAsItExpands) {
  DocumentStore store = embedded_manual();
  ASSERT_GT(store.line_count(), 100);
  viewer_.reset();  // a viewer never outlives its screen
  screen_ = std::make_unique<Screen>(25, DisplayKind::EgaVga, &keys_);
  Viewer viewer(store, *screen_, commands_);
  viewer.set_up();
  const std::string indent(static_cast<std::size_t>(store.margin()), ' ');
  for (int n = 1; n <= store.line_count(); ++n) {
    viewer.draw_line(n, 2);
    std::string want;
    if (store.line_kind(n) == LineKind::Run) {
      // Runs show their own glyphs from column 1, also those of bytes below 32, which the
      // expansion gives as blanks.
      std::string runs = padded(store.expand_line(n, false).substr(0, 80));
      std::string row2 = screen_->row_text(2);
      for (int x = 0; x < 80; ++x) {
        if (runs[x] == ' ' && static_cast<std::uint8_t>(row2[x]) < 32) continue;
        ASSERT_EQ(row2[x], runs[x]) << "line " << n << " column " << x + 1;
      }
      continue;
    }
    std::string text = store.expand_line(n, false);
    if (text.starts_with("-C-")) {
      text.erase(0, 3);
    } else if (text.starts_with("[X")) {
      text.erase(0, text.find(']') + 1);
    }
    std::string shown;
    for (char c : text) {
      if (c == '~') continue;
      shown += c == '\x0C' ? ' ' : c;
    }
    want = indent + shown;
    if (want.size() > 80) {
      want.resize(80);
      want[79] = static_cast<char>(MORE_RIGHT_MARK);
    }
    ASSERT_EQ(screen_->row_text(2), padded(want)) << "line " << n;
  }
}

TEST_F(ViewerTest, TheEmbeddedManualOpensOnItsMenuAndEndsOnItsLastPage) {
  DocumentStore store = embedded_manual();
  viewer_.reset();  // a viewer never outlives its screen
  screen_ = std::make_unique<Screen>(25, DisplayKind::EgaVga, &keys_);
  keys_.key(ordinary_key('\r')).key(extended_key(scan::END)).key(ordinary_key('q'));
  EXPECT_EQ(run_viewer(store, *screen_, commands_, std::nullopt), 0);
  ASSERT_EQ(waits_.size(), 3u);
  const int lines = store.line_count();
  if (store.topic_count() >= 2) {
    EXPECT_NE(waits_[0].row(25).find("Select with arrow keys"), std::string::npos);
  }
  EXPECT_NE(waits_[2].row(25).find(std::to_string(lines) + " 100%"), std::string::npos);
}

// Thousands of keys at random, of every kind the keyboard gives (but Q), over the real
// manual, on screens of several heights that change on the way: the view stays inside the
// manual and its shift limits, the page keeps its status row and key line, and nothing breaks.
TEST_F(ViewerTest, RandomKeysNeverTakeTheViewOutsideTheManual) {
  DocumentStore store = embedded_manual();
  viewer_.reset();  // a viewer never outlives its screen
  screen_ = std::make_unique<Screen>(25, DisplayKind::EgaVga, &keys_);
  std::mt19937 random(2026);
  const std::uint8_t extended[] = {scan::UP,  scan::DOWN, scan::PGUP,  scan::PGDN, scan::HOME,
                                   scan::END, scan::LEFT, scan::RIGHT, 0x73,       0x74,
                                   0x76,      0x84,       0x0F,        0x2E,       scan::F10,
                                   scan::INS, scan::DEL,  0x3B,        0x64,       0x54};
  for (int i = 0; i < 6000; ++i) {
    if (random() % 3 == 0) {
      std::uint8_t c = static_cast<std::uint8_t>(random() % 256);
      if (c == 'q' || c == 'Q' || c == 0) c = ' ';
      keys_.key(ordinary_key(c));
    } else {
      keys_.key(extended_key(extended[random() % std::size(extended)]));
    }
  }
  Viewer viewer(store, *screen_, commands_);
  int waits = 0;
  keys_.on_wait = [&] {
    const ViewState& v = viewer.state();
    ASSERT_GE(v.top, 1);
    ASSERT_LE(v.top, std::max(1, store.line_count() - 1));
    ASSERT_GE(v.shift, 0);
    ASSERT_LE(v.shift, 193);
    ASSERT_EQ(v.rows, screen_->rows());
    ASSERT_LE(screen_->open_windows(), 1);  // the info window at most
    if (++waits % 500 == 0)
      viewer.fit_to_terminal(22 + waits / 500 % 20);  // a new height now and then
  };
  viewer.set_up();
  if (viewer.show_first_page()) viewer.run_key_loop();
  EXPECT_EQ(keys_.remaining(), 0u);
  EXPECT_GT(waits, 5000);
}

}  // namespace
}  // namespace orvuman
