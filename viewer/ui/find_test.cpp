#include "viewer/ui/find.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/viewer_fixture.h"

namespace orvuman {
namespace {

using platform::extended_key;
using platform::ordinary_key;
using testing::padded;
using testing::TestManual;

class FindTest : public testing::CommandsTest {
 protected:
  // A manual of `count` lines "Line n", with texts put on some of them.
  void open_numbered(int count, const std::vector<std::pair<int, std::string>>& texts = {},
                     int topics = 0, int step = 100) {
    TestManual m;
    m.lines = testing::numbered_lines(count);
    for (const auto& [line, text] : texts) m.lines[static_cast<std::size_t>(line - 1)] = text;
    if (topics > 0) testing::add_topics(m, topics, step);
    open(m);
  }
  // F, the text, Enter, then the scope ("" keeps it).
  void find(std::string_view text, std::string_view scope = "") {
    type(text);
    enter();
    if (scope.empty()) {
      enter();
    } else {
      type(scope);
    }
    viewer_->show(commands_.find(*viewer_));
  }
  void repeat() { viewer_->show(commands_.repeat_find(*viewer_)); }
  // Columns of `y` in the found-text colour.
  std::string marked(int y) const {
    std::string s;
    for (int x = 1; x <= 80; ++x) {
      if (attr(x, y) == viewer_->state().found_attr)
        s += static_cast<char>(screen_->read_char(x, y));
    }
    return s;
  }
  const FindState& state() const { return commands_.find_state(); }
};

TEST_F(FindTest, AMatchComesToRowTwelveWithItsTextMarked) {
  open_numbered(600, {{5, "The word Apple"}, {500, "An apple a day"}});
  find("apple");
  EXPECT_EQ(top(), 1);  // line 5 can show on its own row 6
  EXPECT_EQ(marked(6), "Apple");
  // Margin 6 + "The word ": the text starts in column 16.
  EXPECT_EQ(attr(15, 6), viewer_->text_attr());
  for (int x = 16; x <= 20; ++x) EXPECT_EQ(attr(x, 6), viewer_->state().found_attr) << x;
  EXPECT_EQ(attr(21, 6), viewer_->text_attr());
  EXPECT_EQ(state().resume, 6);
  EXPECT_TRUE(viewer_->state().find_pending);
  // The key line is back.
  EXPECT_TRUE(row(25).starts_with(" L:   23 ")) << row(25);

  repeat();
  EXPECT_EQ(top(), 490);
  EXPECT_EQ(row(12), padded("      An apple a day"));
  EXPECT_EQ(marked(12), "apple");
  EXPECT_EQ(marked(6), "");  // the old mark went with the redrawn page
  EXPECT_EQ(state().resume, 501);
}

TEST_F(FindTest, TheMarkSitsOnTheTextAsTheScreenShowsIt) {
  // Columns the screen does not show (a "-C-", a launch tag, a "~") or shows wider (a TAB,
  // a phrase) move the mark with them.
  TestManual m;
  m.phrases = {"the "};
  m.lines = {"-C-Press key",  "[X -P:ORVU]  run key",
             "a~b key",       "\tkey",
             "\x7Fkey",       std::string("\x00k\x01", 3) + "e\x01y\x01",
             "pre\x06key\x05"};
  open(m);
  find("key");
  for (int line = 1; line <= 7; ++line) {
    if (line > 1) repeat();
    EXPECT_EQ(state().resume, line + 1);
    EXPECT_EQ(marked(line + 1), "key") << "line " << line << ": " << row(line + 1);
  }
}

TEST_F(FindTest, AMatchOnTheLastLineStillComesToRowTwelve) {
  open_numbered(300, {{300, "the end"}});
  find("END");
  EXPECT_EQ(top(), 290);
  EXPECT_EQ(row(12), padded("      the end"));
  EXPECT_EQ(row(13), std::string(80, ' '));
}

TEST_F(FindTest, LettersAToZAreFoldedAndNothingElse) {
  open_numbered(50,
                {{10, "A Section here"}, {20, "SECTION"}, {30, "[X] marks"}, {40, "{x} marks"}});
  find("sECtion");
  EXPECT_EQ(state().resume, 11);
  repeat();
  EXPECT_EQ(state().resume, 21);
  // "{" is no small "[": only a..z are folded.
  find("{x}");
  EXPECT_EQ(state().resume, 41);
  EXPECT_EQ(state().folded, "{X}");
}

TEST_F(FindTest, ASecondPlaceInTheSameLineIsNotFound) {
  open_numbered(30, {{3, "dog and dog"}, {9, "dog"}});
  find("dog");
  EXPECT_EQ(state().resume, 4);
  repeat();
  EXPECT_EQ(state().resume, 10);
}

TEST_F(FindTest, UnsuccessfulSearchesSayWhichForOneAndAHalfSeconds) {
  open_numbered(300, {{150, "rare word"}}, 3, 100);
  viewer_->state().top = 120;  // in the second section, lines 101..200
  find("rare", "l");
  EXPECT_EQ(state().range_start, 101);
  EXPECT_EQ(state().range_end, 200);
  EXPECT_EQ(state().resume, 151);
  const int top_after_match = top();

  repeat();  // nothing more in the section
  repeat();
  find("nowhere", "g");
  find("nowhere", "l");
  ASSERT_EQ(sleeps_.size(), 4u);
  const char* messages[] = {"- Repeat (local) search unsuccessful -",
                            "- Repeat (local) search unsuccessful -",
                            "- Global search unsuccessful -", "- Local search unsuccessful -"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string line = sleeps_[i].row(25);
    const std::string text = messages[i];
    const std::size_t at = (80 - text.size()) / 2;
    EXPECT_EQ(line, std::string(at, ' ') + text + std::string(80 - at - text.size(), ' '));
    EXPECT_EQ(sleeps_[i].attr(static_cast<int>(at) + 1, 25), 0x0E);  // yellow on black
    EXPECT_EQ(sleeps_[i].attr(1, 25), viewer_->text_attr());
  }
  EXPECT_DOUBLE_EQ(clock_.slept, 6.0);
  // A failed search leaves the page and the place to resume where they were.
  EXPECT_EQ(top(), top_after_match);
  EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
}

TEST_F(FindTest, RepeatAfterAFailureResumesWhereTheLastMatchLeftIt) {
  open_numbered(400, {{300, "cat"}, {350, "cat"}});
  find("cat");
  EXPECT_EQ(state().resume, 301);
  find("zebra");
  EXPECT_EQ(state().resume, 301);
  find("cat", "g");
  EXPECT_EQ(state().resume, 301);  // a new find starts at the top again
  repeat();
  EXPECT_EQ(state().resume, 351);
}

TEST_F(FindTest, RepeatBeforeAnyMatchSearchesFromLineOne) {
  open_numbered(20, {{1, "first"}});
  find("nothing like it");
  EXPECT_EQ(state().resume, 0);
  viewer_->show(commands_.find(*viewer_));  // no keys: the text prompt ends as with Esc
  type("first");
  enter();
  esc();  // the scope question is left: the text stays, the range too
  viewer_->show(commands_.find(*viewer_));
  EXPECT_TRUE(viewer_->state().find_pending);
  repeat();  // from line 0, which holds nothing, to line 1
  EXPECT_EQ(state().resume, 2);
  EXPECT_EQ(top(), 1);
}

// A repeat keeps to the section of a local search even when the last match (or none, at
// line 0) lies before it.
TEST_F(FindTest, ARepeatOfALocalSearchStaysInItsSection) {
  open_numbered(300, {{20, "owl"}, {50, "heron"}}, 3, 100);
  viewer_->state().top = 230;
  find("heron", "l");  // nothing in lines 201..300
  repeat();            // nor from line 0 on, since the section begins at 201
  EXPECT_EQ(state().resume, 0);
  find("owl", "g");
  EXPECT_EQ(state().resume, 21);
  viewer_->state().top = 230;
  find("heron", "l");
  repeat();  // not from line 21 on either
  EXPECT_EQ(state().resume, 21);
  EXPECT_EQ(top(), 230);
  EXPECT_EQ(sleeps_.size(), 4u);
}

TEST_F(FindTest, ALocalSearchBeforeTheFirstSectionSearchesTheFirstSection) {
  TestManual m;
  m.lines = testing::numbered_lines(90);
  m.lines[59] = "target";
  m.lines[79] = "target";
  m.topics = {"One", "Two"};
  m.section_starts = {40, 70};
  open(m);
  find("target", "l");  // top line 1 lies before section 1 (lines 40..69)
  EXPECT_EQ(state().range_start, 40);
  EXPECT_EQ(state().range_end, 69);
  EXPECT_EQ(state().resume, 61);
  repeat();  // line 80 is in the other section
  EXPECT_EQ(state().resume, 61);
  EXPECT_EQ(sleeps_.size(), 1u);
}

TEST_F(FindTest, EmptyTextFailsAndTheFieldTakesThirtySevenCharacters) {
  open_numbered(10);
  find("");
  EXPECT_EQ(sleeps_.size(), 1u);
  EXPECT_FALSE(commands_.has_search_text());
  find(std::string(40, 'x'));
  EXPECT_EQ(state().text, std::string(37, 'x'));
}

TEST_F(FindTest, EscAtTheTextPromptChangesNothing) {
  open_numbered(100, {{50, "here"}});
  find("here");
  const int t = top();
  type("else");
  esc();
  viewer_->show(commands_.find(*viewer_));
  EXPECT_EQ(state().text, "here");
  EXPECT_FALSE(viewer_->state().find_pending);
  EXPECT_EQ(top(), t);
  EXPECT_TRUE(row(25).starts_with(" L: "));
}

TEST_F(FindTest, TheScopeQuestionShowsTheScopeUnderTheCursor) {
  open_numbered(100);
  type("word");
  enter();
  esc();
  viewer_->show(commands_.find(*viewer_));
  const testing::Snapshot& asked = waits_.back();
  EXPECT_EQ(asked.row(25), padded(" <G>lobal or <L>ocal search? G "));
  EXPECT_EQ(asked.cursor_x, 30);
  EXPECT_TRUE(asked.cursor_visible);
  EXPECT_EQ(asked.attr(1, 25), viewer_->state().prompt_attr);
  EXPECT_FALSE(screen_->cursor_visible());
  type("word");
  enter();
  type("l");
  viewer_->show(commands_.find(*viewer_));
  type("word");
  enter();
  esc();
  viewer_->show(commands_.find(*viewer_));
  EXPECT_EQ(waits_.back().row(25).substr(0, 31), " <G>lobal or <L>ocal search? L ");
}

TEST_F(FindTest, EscDuringALongSearchLeavesThePageAsItWas) {
  open_numbered(2000, {{1900, "needle"}});
  viewer_->state().top = 23;
  viewer_->redraw_text();
  const std::vector<Cell> page = screen_->cells();
  std::vector<std::string> progress;
  keys_.on_poll = [&] { progress.push_back(row(25).substr(0, 18)); };
  type("needle");
  enter();
  enter();
  type("x");              // read at line 80 and dropped
  keys_.script.pause(1);  // nothing at line 160
  esc();                  // Esc at line 240
  viewer_->show(commands_.find(*viewer_));
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0], " Searching (    ) ");
  EXPECT_EQ(progress[1], " Searching (  4%) ");  // 79 of 2000 lines
  EXPECT_EQ(progress[2], " Searching (  8%) ");
  EXPECT_EQ(top(), 23);
  const std::vector<Cell> now = screen_->cells();
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + 24 * 80, page.begin()));
  EXPECT_EQ(row(2), padded("      Line 23"));
  EXPECT_TRUE(row(25).starts_with(" L:   45 "));
  EXPECT_EQ(state().resume, 0);
}

TEST_F(FindTest, AShiftedViewMarksTheTextWhereItShows) {
  open_numbered(20, {{4, "abcdefghij match"}});
  viewer_->state().shift = 8;
  find("match");
  // Margin 6 + 11 characters: column 18 unshifted, column 10 shifted by 8.
  EXPECT_EQ(marked(5), "match");
  EXPECT_EQ(attr(10, 5), viewer_->state().found_attr);
  // A text left of the screen is not marked at all, nor the left mark.
  find("abc");
  EXPECT_EQ(marked(5), "");
}

// Enter repeats the search right after a find; any other key ends that.
TEST_F(FindTest, EnterRepeatsThroughTheKeyLoop) {
  open_numbered(200, {{30, "fox"}, {60, "fox"}, {90, "fox"}});
  type("fox");
  enter();
  enter();
  press_char('F');
  EXPECT_EQ(state().resume, 31);
  press_char('\r');
  EXPECT_EQ(state().resume, 61);
  press(extended_key(platform::scan::F10));  // the menu key: no menu here, and still pending
  press_char('\r');
  EXPECT_EQ(state().resume, 91);
  press_char(' ');
  press_char('\r');  // no longer a repeat
  EXPECT_TRUE(sleeps_.empty());
  press_char('r');  // R still is: nothing more to find
  EXPECT_EQ(sleeps_.size(), 1u);
  EXPECT_EQ(state().resume, 91);
}

}  // namespace
}  // namespace orvuman
