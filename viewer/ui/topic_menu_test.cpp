/*
 * Checks the menu in two layers: first the arithmetic for positions, moves and colours, then the
 * real menu opened through a Viewer with scripted keys. The fixture copies the screen whenever the
 * menu waits for a key, so waits_[k] is the picture after k keys of the current opening. Most
 * screen tests read colours as well as text, because the selection shows only in the attributes.
 * Results are read from the viewer's state, where the selection lasts from one opening to the
 * next.
 */
#include "viewer/ui/topic_menu.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/viewer_fixture.h"
#include "viewer/ui/commands.h"
#include "viewer/ui/menu_layout.h"
#include "viewer/ui/viewer.h"

namespace orvuman {
namespace {

using platform::extended_key;
using platform::ordinary_key;
namespace scan = platform::scan;
using testing::Snapshot;
using testing::TestManual;

// ---------------------------------------------------------------- layout arithmetic

TEST(MenuLayout, PlacesOneTwoOrThreeColumns) {
  // A column that a layout does not use has 0 here, and the loop skips its check. y0 is the row
  // above the first item, so item 1 stands on y0 + 1.
  struct Case {
    int n, width;
    int columns, x1, x2, x3, y0;
    int last_item_x, last_item_y;
  };
  // The x values follow from centring the name: one column of width 10 starts at 41 - 5 = 36, two
  // of width 20 at 21 - 10 = 11 and 61 - 10 = 51.
  const Case cases[] = {
      {5, 10, 1, 36, 0, 0, 11, 36, 16},  // under 7 topics: one row higher
      {6, 10, 1, 36, 0, 0, 10, 36, 16},
      {7, 10, 1, 36, 0, 0, 11, 36, 18},
      {16, 11, 1, 36, 0, 0, 7, 36, 23},    // 16 topics: one row lower
      {17, 20, 2, 11, 51, 0, 10, 51, 18},  // the left column holds the extra item
      {22, 38, 2, 2, 42, 0, 9, 42, 20},
      {31, 10, 2, 16, 56, 0, 7, 56, 22},  // over 30: one row lower
      {34, 22, 3, 6, 30, 54, 8, 54, 19},
      {56, 22, 3, 6, 30, 54, 5, 54, 23},
  };
  for (const Case& c : cases) {
    MenuLayout m = menu_layout(c.n, c.width);
    EXPECT_EQ(m.columns, c.columns) << c.n;
    EXPECT_EQ(m.x[0], c.x1) << c.n;
    if (c.columns > 1) {
      EXPECT_EQ(m.x[1], c.x2) << c.n;
    }
    if (c.columns > 2) {
      EXPECT_EQ(m.x[2], c.x3) << c.n;
    }
    EXPECT_EQ(m.y0, c.y0) << c.n;
    MenuPosition first = menu_item_position(m, 1);
    EXPECT_EQ(first.x, c.x1) << c.n;
    EXPECT_EQ(first.y, c.y0 + 1) << c.n;
    MenuPosition last = menu_item_position(m, c.n);
    EXPECT_EQ(last.x, c.last_item_x) << c.n;
    EXPECT_EQ(last.y, c.last_item_y) << c.n;
  }
  // Seventeen topics split into 9 and 8, so item 10 opens the right column on the same row as item
  // 1.
  MenuLayout two = menu_layout(17, 10);
  EXPECT_EQ(two.split_a, 9);
  EXPECT_EQ(menu_item_position(two, 10).y, two.y0 + 1);
  MenuLayout three = menu_layout(34, 22);
  // The splits are the numbers of the last items in the first and second columns: 1 to 12, 13 to
  // 23 and 24 to 34.
  EXPECT_EQ(three.split_c1, 12);
  EXPECT_EQ(three.split_c2, 23);
  EXPECT_EQ(menu_item_position(three, 13).x, 30);
  EXPECT_EQ(menu_item_position(three, 24).x, 54);
  EXPECT_EQ(menu_item_position(three, 24).y, three.y0 + 1);
}

TEST(MenuLayout, ArrowKeysMoveBetweenColumns) {
  struct Case {
    int n;
    int from;
    MenuMove move;
    int to;
  };
  // Sideways moves add or subtract a column's length, and a result past the end is cut to the last
  // topic. With 34 topics the columns hold 12, 11 and 11, so Right from 12 gives 12 + 12 = 24,
  // which skips the shorter middle column.
  const Case cases[] = {
      {5, 1, MenuMove::Up, 5},
      {5, 5, MenuMove::Down, 1},
      {5, 3, MenuMove::Left, 3},
      {5, 3, MenuMove::Right, 3},
      {5, 3, MenuMove::Home, 1},
      {5, 3, MenuMove::End, 5},
      {17, 9, MenuMove::Right, 17},  // 9 + 9 = 18, cut to 17
      {17, 1, MenuMove::Right, 10},
      {17, 10, MenuMove::Left, 1},
      {17, 17, MenuMove::Right, 8},
      {22, 11, MenuMove::Left, 22},
      {22, 12, MenuMove::Right, 1},
      {34, 12, MenuMove::Right, 24},  // to the top of the third column
      {34, 13, MenuMove::Right, 24},
      {34, 23, MenuMove::Right, 34},
      {34, 24, MenuMove::Right, 1},
      {34, 34, MenuMove::Right, 11},
      {34, 1, MenuMove::Left, 24},
      {34, 13, MenuMove::Left, 1},
      {34, 24, MenuMove::Left, 13},
      {34, 12, MenuMove::Left, 34},  // 35, cut to 34
      {35, 23, MenuMove::Right, 35},
      {35, 24, MenuMove::Right, 35},
      {35, 25, MenuMove::Right, 1},
  };
  for (const Case& c : cases) {
    MenuLayout m = menu_layout(c.n, 10);
    EXPECT_EQ(move_selection(m, c.from, c.move), c.to)
        << c.n << " topics, from " << c.from << " move " << static_cast<int>(c.move);
  }
}

TEST(MenuLayout, StylesGiveColoursAndSideBars) {
  struct Case {
    int style;
    std::uint8_t frame, selection;
  };
  // The high half of each byte is the background and the low half the text colour: 0x1F is 15 on
  // 1. Styles 0, 10 and 20 share one pair, and 41 looks like style 1.
  const Case cases[] = {{1, 0x1F, 0x30}, {2, 0x07, 0x30},  {3, 0x07, 0x40},  {4, 0x4F, 0x30},
                        {5, 0x2F, 0x02}, {6, 0x02, 0x70},  {7, 0x02, 0x20},  {8, 0x6F, 0xE0},
                        {9, 0x9F, 0x0F}, {10, 0x9F, 0xF0}, {20, 0x9F, 0xF0}, {41, 0x1F, 0x30},
                        {0, 0x9F, 0xF0}};
  for (const Case& c : cases) {
    MenuColours colours = menu_colours(c.style, false);
    EXPECT_EQ(colours.frame, c.frame) << c.style;
    EXPECT_EQ(colours.selection, c.selection) << c.style;
  }
  // The monochrome flag outweighs the style: style 8 loses its 0x6F and 0xE0.
  EXPECT_EQ(menu_colours(8, true).frame, 0x0F);
  EXPECT_EQ(menu_colours(8, true).selection, 0x70);

  // The left bar has 11 + 5 + 3 + 1 = 20 cells. The right one mirrors it with one light cell
  // fewer, 19, which leaves 41 of 80 columns for the titles.
  SideBars shaded = menu_side_bars(10);
  EXPECT_EQ(shaded.left,
            std::string(11, '\xB0') + std::string(5, '\xB1') + std::string(3, '\xB2') + "\xDB");
  EXPECT_EQ(shaded.right,
            "\xDB" + std::string(3, '\xB2') + std::string(5, '\xB1') + std::string(10, '\xB0'));
  struct Bar {
    int style;
    char c;
  };
  // These styles repeat one character across both bars. 21 and 30 are the two ends of a range with
  // the same character.
  for (Bar b :
       {Bar{11, '\xB0'}, Bar{21, '\xB1'}, Bar{30, '\xB1'}, Bar{31, '\xB2'}, Bar{41, '\xDB'}}) {
    EXPECT_EQ(menu_side_bars(b.style).left, std::string(20, b.c)) << b.style;
    EXPECT_EQ(menu_side_bars(b.style).right, std::string(19, b.c)) << b.style;
  }
}

// ---------------------------------------------------------------- the menu on screen

class TopicMenuTest : public ::testing::Test {
 protected:
  // The hook can run only once a screen exists, hence the test of the pointer. The cursor position
  // is not recorded: the two zeros stand in its place, so these snapshots can be asked only
  // whether the cursor was visible.
  TopicMenuTest() {
    keys_.on_wait = [this] {
      if (screen_) waits_.push_back({screen_->cells(), 0, 0, screen_->cursor_visible()});
    };
  }
  void open(const TestManual& manual, DisplayKind kind = DisplayKind::EgaVga) {
    built_ = testing::make_store(manual);
    viewer_.reset();  // a viewer never outlives its screen
    // The new screen must exist before the viewer, which is built on a reference to it, and set_up
    // comes last.
    screen_ = std::make_unique<Screen>(25, kind, &keys_);
    viewer_ = std::make_unique<Viewer>(*built_->store, *screen_, commands_);
    viewer_->set_up();
  }
  // Topics of `width` characters, section i starting on line 1 + 10 (i - 1).
  void open_topics(int n, int width = 12, int style = 1) {
    TestManual m;
    m.lines = testing::numbered_lines(n * 10);
    m.menu_style = style;
    testing::add_topics(m, n, 10, width);
    open(m);
  }
  MenuResult menu(std::string_view terminal_bytes) {
    // Clearing here makes the indices in waits_ count from this opening; the first entry is the
    // menu before any key.
    waits_.clear();
    keys_.script.bytes(terminal_bytes);
    return viewer_->choose_topic();
  }
  DocumentStore& store() { return *built_->store; }

  // Members are destroyed from the bottom up, so the viewer goes before the screen and store it
  // uses, and the screen before the keys it points to.
  testing::WatchedKeys keys_;
  std::vector<Snapshot> waits_;
  testing::RecordingCommands commands_;
  std::unique_ptr<testing::TestStore> built_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Viewer> viewer_;
};

TEST_F(TopicMenuTest, TwentyTwoTopicsInTwoColumnsInsideAFrame) {
  open_topics(22, 38);
  EXPECT_EQ(menu("\x1b"), MenuResult::Cancelled);
  ASSERT_EQ(waits_.size(), 1u);
  const Snapshot& shown = waits_[0];
  // No title lines: the frame's top edge shows.
  EXPECT_EQ(shown.row(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
  // Row 9 is y0 for 22 topics and stays empty; the eleven names of each column fill rows 10 to 20.
  EXPECT_EQ(shown.row(9), "\xB3" + std::string(78, ' ') + "\xB3");
  // Strings count from 0 and screen columns from 1, so substr(1, 38) covers columns 2 to 39.
  EXPECT_EQ(shown.row(10).substr(1, 38), store().topic_name(1));
  EXPECT_EQ(shown.row(20).substr(1, 38), store().topic_name(11));
  EXPECT_EQ(shown.row(10).substr(41, 38), store().topic_name(12));
  EXPECT_EQ(shown.row(20).substr(41, 38), store().topic_name(22));
  EXPECT_EQ(shown.attr(2, 10), 0x30);  // the selection
  EXPECT_EQ(shown.attr(39, 10), 0x30);
  EXPECT_EQ(shown.attr(2, 11), 0x1F);
  EXPECT_EQ(shown.attr(42, 10), 0x1F);
  EXPECT_EQ(shown.attr(1, 1), 0x1F);
  std::string hint = " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";
  // The hint has 67 characters, so it starts after (80 - 67) / 2 = 6 cells and leaves both bottom
  // corners of the frame visible.
  std::size_t from = (80 - hint.size()) / 2;
  EXPECT_EQ(shown.row(25).substr(from, hint.size()), hint);
  EXPECT_EQ(shown.row(25)[0], '\xC0');
  EXPECT_EQ(shown.row(25)[79], '\xD9');
  EXPECT_FALSE(shown.cursor_visible);
}

TEST_F(TopicMenuTest, TitleLinesSitBetweenTheSideBars) {
  TestManual m;
  m.lines = testing::numbered_lines(40);
  m.title_lines = {"ORVU 1.00", "User's Manual"};
  testing::add_topics(m, 4);
  open(m);
  menu("\x1b");
  ASSERT_EQ(waits_.size(), 1u);
  const Snapshot& shown = waits_[0];
  SideBars bars = menu_side_bars(1);
  EXPECT_EQ(shown.row(1), bars.left + std::string(41, '\xDF') + bars.right);
  // Two title lines make a block of four rows: upper edge, two texts, lower edge.
  EXPECT_EQ(shown.row(4), bars.left + std::string(41, '\xDC') + bars.right);
  std::string second = shown.row(3);
  EXPECT_EQ(second.substr(0, 20), bars.left);
  EXPECT_EQ(second.substr(33, 13), "User's Manual");  // centred: from column 34
  EXPECT_EQ(shown.attr(34, 3), 0x1E);                 // yellow on the frame's blue
  // Only the title's own cells turn yellow; the blank cells beside it keep the frame colour.
  EXPECT_EQ(shown.attr(21, 3), 0x1F);
  EXPECT_EQ(shown.row(5)[0], '\xB3');  // the frame goes on below the block
}

TEST_F(TopicMenuTest, EnterMovesThePageToTheChosenTopic) {
  open_topics(17, 10);
  // A line that is no topic's start, so a page that did not move would be noticed.
  viewer_->state().top = 77;
  // Right on item 9 (the last of the left column) gives 18, cut to 17.
  std::string keys;
  // Eight times Down leads from topic 1 to topic 9.
  for (int i = 0; i < 8; ++i) keys += "\x1b[B";
  EXPECT_EQ(menu(keys + "\x1b[C\r"), MenuResult::Accepted);
  EXPECT_EQ(viewer_->state().menu_selection, 17);
  // Sections are 10 lines long, so topic 17 starts at 1 + 16 * 10 = 161.
  EXPECT_EQ(viewer_->state().top, 161);
  // Each move draws the old name back in the frame colour.
  const Snapshot& after_downs = waits_[8];
  MenuLayout layout = menu_layout(17, 10);
  MenuPosition nine = menu_item_position(layout, 9);
  MenuPosition one = menu_item_position(layout, 1);
  EXPECT_EQ(after_downs.attr(nine.x, nine.y), 0x30);
  EXPECT_EQ(after_downs.attr(one.x, one.y), 0x1F);

  // The selection is kept for the next opening; Esc leaves the page where it was.
  EXPECT_EQ(menu("\x1b"), MenuResult::Cancelled);
  MenuPosition seventeen = menu_item_position(layout, 17);
  EXPECT_EQ(waits_[0].attr(seventeen.x, seventeen.y), 0x30);
  EXPECT_EQ(viewer_->state().top, 161);
  // Home, then Enter on topic 1: its section start.
  EXPECT_EQ(menu("\x1b[H\r"), MenuResult::Accepted);
  EXPECT_EQ(viewer_->state().top, 1);
  // End goes to the last topic before Enter accepts it.
  EXPECT_EQ(menu("\x1b[F\r"), MenuResult::Accepted);
  EXPECT_EQ(viewer_->state().menu_selection, 17);
}

TEST_F(TopicMenuTest, UpAndDownWrapRound) {
  open_topics(5);
  menu("\x1b[A\r");
  EXPECT_EQ(viewer_->state().menu_selection, 5);
  // The menu opens on topic 5, kept from the Enter above, so one Down wraps to 1.
  menu("\x1b[B\r");
  EXPECT_EQ(viewer_->state().menu_selection, 1);
  // Extended codes fold like letters: Alt+F1 (0x68) acts as Up.
  waits_.clear();
  // Folding takes 0x20 off, and 0x68 becomes 0x48, the scan code of Up. The key is queued
  // directly, without going through terminal bytes.
  keys_.key(extended_key(0x68)).key(ordinary_key('\r'));
  viewer_->choose_topic();
  EXPECT_EQ(viewer_->state().menu_selection, 5);
}

TEST_F(TopicMenuTest, QOrTheEndOfTheKeysEndsTheProgram) {
  open_topics(5);
  // The x and PgDn mean nothing to the menu and leave it open; the small q then counts as Q.
  EXPECT_EQ(menu("x\x1b[6~q"), MenuResult::Quit);
  EXPECT_EQ(menu("Q"), MenuResult::Quit);
  EXPECT_EQ(menu(""), MenuResult::Quit);
}

TEST_F(TopicMenuTest, ThreeColumnsCutNamesTo22ForTheRestOfTheRun) {
  TestManual m;
  m.lines = testing::numbered_lines(400);
  testing::add_topics(m, 40, 10);
  // Index 6 is topic 7. One long name is enough, since the store pads the others to its 30
  // characters.
  m.topics[6] = "A topic name of thirty letters";
  ASSERT_EQ(m.topics[6].size(), 30u);
  open(m);
  EXPECT_EQ(static_cast<int>(store().topic_name(1).size()), 30);
  std::string keys;
  for (int i = 0; i < 6; ++i) keys += "\x1b[B";
  EXPECT_EQ(menu(keys + "\r"), MenuResult::Accepted);
  // The cut is made in the store, so it is still there after the menu has closed.
  EXPECT_EQ(static_cast<int>(store().topic_name(1).size()), 22);
  EXPECT_EQ(store().topic_name(7), "A topic name of thirty");
  EXPECT_EQ(store().topic_name(1), "Topic 1" + std::string(15, ' '));
  // C1 = 14: the columns start at 17 - 11, 41 - 11 and 65 - 11, below row 14 - 7.
  MenuPosition seventh = menu_item_position(menu_layout(40, 22), 7);
  EXPECT_EQ(seventh.x, 6);
  EXPECT_EQ(seventh.y, 14);
  // The 24 cells from column 6 hold the 22 characters left of the name and the two-cell gap before
  // the next column at 30.
  EXPECT_EQ(waits_[0].row(14).substr(5, 24), "A topic name of thirty  ");

  // Drawn again after the menu to show that the status row takes the shortened name too.
  viewer_->draw_status_rows();
  EXPECT_EQ(screen_->row_text(1).substr(31, 24), "\x15-A topic name of thirty");
}

TEST_F(TopicMenuTest, StylesAbove50FallBackToStyle1OnColour) {
  open_topics(3, 12, 77);
  menu("\x1b");
  // The replacement is written back to the store, not just used for this drawing.
  EXPECT_EQ(store().menu_style(), 1);
  EXPECT_EQ(waits_[0].attr(1, 1), 0x1F);

  TestManual m;
  m.lines = testing::numbered_lines(30);
  m.menu_style = 77;
  testing::add_topics(m, 3);
  open(m, DisplayKind::Monochrome);
  menu("\x1b");
  // On a monochrome display the style number stays as it was, because the colours there do not
  // depend on it.
  EXPECT_EQ(store().menu_style(), 77);
  EXPECT_EQ(waits_[0].attr(1, 1), 0x0F);
  MenuPosition first =
      menu_item_position(menu_layout(3, static_cast<int>(store().topic_name(1).size())), 1);
  EXPECT_EQ(waits_[0].attr(first.x, first.y), 0x70);
}

TEST_F(TopicMenuTest, EveryMenuStyleFillsTheScreenInItsFrameColour) {
  // Stops at 50 because higher styles are replaced by 1 on a colour display and would not show
  // their own colours.
  for (int style = 1; style <= 50; ++style) {
    open_topics(34, 12, style);
    menu("\x1b");
    MenuColours colours = menu_colours(style, false);
    ASSERT_EQ(waits_.size(), 1u);
    // Row 24 lies below the last of the 34 names, on row 19, so this cell shows the plain fill;
    // the next check takes the left edge of the frame.
    EXPECT_EQ(waits_[0].attr(40, 24), colours.frame) << style;
    EXPECT_EQ(waits_[0].attr(1, 12), colours.frame) << style;
  }
}

}  // namespace
}  // namespace orvuman
