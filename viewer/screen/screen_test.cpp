/*
 * Checks the text screen by drawing into its buffer and reading cells, rows and cursor state back.
 * No test attaches an output, so nothing here covers the frames sent to a terminal. Apart from the
 * attribute and helper checks, tests build their own Screen, mostly 25 rows of EGA/VGA, and start
 * from blank light grey cells, which compare equal to Cell{}. Calls take columns and rows from 1,
 * while row_text() gives a string indexed from 0, so column x is found at index x - 1.
 */
#include "viewer/screen/screen.h"

#include <gtest/gtest.h>

#include "testing/scripted_keys.h"

namespace orvuman {
namespace {

TEST(ScreenText, AttributesAndHelpers) {
  EXPECT_EQ(make_attr(15, 1), 0x1F);
  EXPECT_EQ(make_attr(0, 3), 0x30);
  // Background 9 goes into the high nibble and so sets bit 7, the bit that blinks while blinking
  // is on: 9 * 16 + 14 = 0x9E.
  EXPECT_EQ(make_attr(14, 9), 0x9E);
  EXPECT_EQ(repeat_char('\xC4', 3), "\xC4\xC4\xC4");
  EXPECT_EQ(repeat_char('x', 0), "");
  EXPECT_EQ(repeat_char('x', -4), "");
}

TEST(ScreenText, PutTextGoesOnIntoTheNextRowAndStopsAtTheBuffersEnd) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  // Columns 78 to 80 take "abc"; the remaining "de" lands in columns 1 and 2 of row 2 with the
  // same attribute.
  s.put_text(78, 1, 0x1E, "abcde");
  EXPECT_EQ(s.row_text(1).substr(77), "abc");
  EXPECT_EQ(s.row_text(2).substr(0, 2), "de");
  EXPECT_EQ(s.read_attr(1, 2), 0x1E);
  EXPECT_EQ(s.read_attr(77, 1), 0x07);

  s.put_text(79, 25, 0x70, "xyz");  // the last cell is the end of the buffer
  EXPECT_EQ(s.read_char(80, 25), 'y');
  // A start outside the rows drops the whole text, even though running on from row 0 could
  // otherwise lead into row 1.
  s.put_text(1, 0, 0x70, "qq");  // above the screen: nothing
  s.put_text(5, 40, 0x70, "qq");
  EXPECT_EQ(s.row_text(1).substr(0, 5), "     ");
  EXPECT_EQ(s.cell(0, 1), Cell{});
  EXPECT_EQ(s.cell(81, 1), Cell{});
}

TEST(ScreenText, CharactersAndAttributesApart) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  s.put_text(10, 3, 0x1F, "hello");
  s.put_chars(10, 3, "HE");
  EXPECT_EQ(s.row_text(3).substr(9, 5), "HEllo");
  EXPECT_EQ(s.read_attr(10, 3), 0x1F);
  s.put_attrs(12, 3, 0x30, 2);
  EXPECT_EQ(s.read_attr(11, 3), 0x1F);
  EXPECT_EQ(s.read_attr(12, 3), 0x30);
  EXPECT_EQ(s.read_attr(13, 3), 0x30);
  EXPECT_EQ(s.read_attr(14, 3), 0x1F);
  EXPECT_EQ(s.read_char(12, 3), 'l');
}

TEST(ScreenText, PutTextFbCutsAt80) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  // The 85 characters lose their last five before drawing; plain put_text() would carry them into
  // row 2.
  s.put_text_fb(1, 1, 15, 1, std::string(85, 'x'));
  EXPECT_EQ(s.row_text(1), std::string(80, 'x'));
  EXPECT_EQ(s.row_text(2), std::string(80, ' '));
  EXPECT_EQ(s.read_attr(80, 1), 0x1F);
}

TEST(ScreenText, Centring) {
  struct Case {
    int x1, x2;
    std::size_t length;
    int start;
  };
  // The division drops the remainder: 79 characters in 80 columns give (80 - 79) / 2 = 0 and start
  // at column 1. Lengths 80 and 61 fill their ranges exactly, so they start at x1.
  const Case cases[] = {
      {1, 80, 17, 32},  // 1 + (80 - 17) / 2
      {1, 80, 80, 1},   {1, 80, 79, 1},
      {23, 64, 10, 39},  // the status row's topic: 23 + (42 - 10) / 2
      {10, 70, 61, 10},
  };
  for (const Case& c : cases) {
    Screen s(25, DisplayKind::EgaVga, nullptr);
    s.put_centred(c.x1, c.x2, 5, 14, 0, std::string(c.length, 'T'));
    const std::string row = s.row_text(5);
    EXPECT_EQ(static_cast<int>(row.find('T')) + 1, c.start)
        << c.x1 << ".." << c.x2 << " n=" << c.length;
    EXPECT_EQ(s.read_attr(c.start, 5), 0x0E);
  }
  // put_centred cuts to 80 characters; put_centred_attr does not.
  Screen s(25, DisplayKind::EgaVga, nullptr);
  // Both texts are longer than the 80 columns and start at x1. The first is cut and leaves row 6
  // blank; the second keeps its 90 characters, so ten run on into row 6.
  s.put_centred(1, 80, 5, 7, 0, std::string(90, 'a'));
  EXPECT_EQ(s.row_text(6), std::string(80, ' '));
  s.put_centred_attr(1, 80, 5, 0x70, std::string(90, 'b'));
  EXPECT_EQ(s.row_text(6).substr(0, 10), std::string(10, 'b'));
}

TEST(ScreenRects, FillAndClearStayOnTheScreen) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  // Only columns 78..80 of rows 24..25 are on the screen. Foreground 1 on background 7 gives
  // attribute 0x71.
  s.fill_rect(78, 24, 90, 30, 1, 7, 0xB0);
  EXPECT_EQ(s.cell(78, 24), (Cell{0xB0, 0x71}));
  EXPECT_EQ(s.cell(80, 25), (Cell{0xB0, 0x71}));
  EXPECT_EQ(s.cell(1, 25), Cell{});  // nothing wrapped into the next row
  EXPECT_EQ(s.cell(77, 24), Cell{});

  s.clear_rect(79, 25, 200, 25, 0, 4);
  EXPECT_EQ(s.cell(79, 25), (Cell{' ', 0x40}));
  EXPECT_EQ(s.cell(78, 25), (Cell{0xB0, 0x71}));
  // Clamping both corners into the screen would turn this into the single cell (1, 1) and paint
  // it; a rectangle with no cell on the screen has to draw nothing.
  s.fill_rect(-5, -5, 0, 0, 0, 0, 'x');  // wholly off the screen
  EXPECT_EQ(s.cell(1, 1), Cell{});
}

TEST(ScreenRects, FrameStyles) {
  struct Case {
    int style;
    FrameChars want;
  };
  // The last two styles lie outside 0..4, so the value itself becomes all six frame characters.
  const Case cases[] = {
      {0, {' ', ' ', ' ', ' ', ' ', ' '}},          {1, {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}},
      {2, {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA}},    {3, {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}},
      {4, {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3}},    {'*', {'*', '*', '*', '*', '*', '*'}},
      {0xDB, {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}},
  };
  for (const Case& c : cases) {
    Screen s(25, DisplayKind::EgaVga, nullptr);
    // Written before the box, so that a draw_box() that filled its inside would be caught.
    s.put_text(11, 5, 0x07, "inside");
    s.draw_box(10, 4, 20, 8, 15, 1, c.style);
    SCOPED_TRACE(c.style);
    EXPECT_EQ(s.read_char(10, 4), c.want.top_left);
    EXPECT_EQ(s.read_char(20, 4), c.want.top_right);
    EXPECT_EQ(s.read_char(10, 8), c.want.bottom_left);
    EXPECT_EQ(s.read_char(20, 8), c.want.bottom_right);
    for (int x = 11; x <= 19; ++x) {
      EXPECT_EQ(s.read_char(x, 4), c.want.horizontal);
      EXPECT_EQ(s.read_char(x, 8), c.want.horizontal);
    }
    for (int y = 5; y <= 7; ++y) {
      EXPECT_EQ(s.read_char(10, y), c.want.vertical);
      EXPECT_EQ(s.read_char(20, y), c.want.vertical);
    }
    EXPECT_EQ(s.read_attr(20, 8), 0x1F);
    EXPECT_EQ(s.row_text(5).substr(10, 6), "inside");  // the inside is left alone
    EXPECT_EQ(s.read_attr(11, 5), 0x07);
  }
}

TEST(ScreenRects, FullScreenFrame) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  s.draw_box(1, 1, 80, 25, 15, 1, 1);
  EXPECT_EQ(s.read_char(1, 1), 0xDA);
  EXPECT_EQ(s.read_char(80, 25), 0xD9);
  EXPECT_EQ(s.row_text(1), std::string("\xDA") + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(s.row_text(25), std::string("\xC0") + std::string(78, '\xC4') + "\xD9");
  // A box reaching past the screen draws what lies on it and nothing elsewhere.
  Screen t(25, DisplayKind::EgaVga, nullptr);
  // The right and bottom edges fall at column 90 and row 30 and are not pulled in to the screen's
  // border. Column 80 of row 20 therefore holds the horizontal character and not a corner, row 25
  // still shows the left side, and row 21 stays blank up to column 80.
  t.draw_box(70, 20, 90, 30, 7, 0, 2);
  EXPECT_EQ(t.read_char(70, 20), 0xC9);
  EXPECT_EQ(t.read_char(80, 20), 0xCD);
  EXPECT_EQ(t.read_char(70, 25), 0xBA);
  EXPECT_EQ(t.row_text(21).substr(70), std::string(10, ' '));
}

TEST(ScreenScroll, RowsMoveAndTheFreedRowTakesTheAttribute) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  for (int y = 1; y <= 25; ++y) s.put_text(1, y, 0x07, "row " + std::to_string(y));
  // Rows 3..24 move to 2..23, "row 2" is lost and row 24 is freed; rows 1 and 25 lie outside the
  // range and stay.
  s.scroll_up(2, 24, 0x1F);
  EXPECT_EQ(s.row_text(1).substr(0, 5), "row 1");
  EXPECT_EQ(s.row_text(2).substr(0, 5), "row 3");
  EXPECT_EQ(s.row_text(23).substr(0, 6), "row 24");
  EXPECT_EQ(s.row_text(24), std::string(80, ' '));
  EXPECT_EQ(s.read_attr(40, 24), 0x1F);
  EXPECT_EQ(s.row_text(25).substr(0, 6), "row 25");

  // The blank row 24 is pushed out, and the text that had moved up returns to its own row, leaving
  // row 2 as the freed one.
  s.scroll_down(2, 24, 0x2E);
  EXPECT_EQ(s.row_text(2), std::string(80, ' '));
  EXPECT_EQ(s.read_attr(1, 2), 0x2E);
  EXPECT_EQ(s.row_text(3).substr(0, 5), "row 3");
  EXPECT_EQ(s.row_text(24).substr(0, 6), "row 24");
  EXPECT_EQ(s.row_text(25).substr(0, 6), "row 25");
}

TEST(ScreenWindows, ClosingRestoresCellsAndCursor) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  s.put_text(1, 10, 0x1E, std::string(80, 'm'));
  s.goto_xy(33, 12);
  s.cursor_hidden();
  const std::vector<Cell> before = s.cells();

  ASSERT_TRUE(s.open_window(8, 6, 72, 20, 15, 1, 1));
  EXPECT_EQ(s.read_char(8, 6), 0xDA);
  EXPECT_EQ(s.read_char(72, 20), 0xD9);
  EXPECT_EQ(s.cell(40, 10), (Cell{' ', 0x1F}));  // cleared inside
  EXPECT_EQ(s.read_char(7, 10), 'm');            // untouched outside
  // Position, shape and contents all change while the window is open, so closing has to restore
  // each of them from what open_window() saved.
  s.goto_xy(20, 15);
  s.cursor_normal();
  s.put_text(10, 8, 0x1F, "info");

  ASSERT_TRUE(s.close_window());
  EXPECT_EQ(s.cells(), before);
  EXPECT_EQ(s.where_x(), 33);
  EXPECT_EQ(s.where_y(), 12);
  EXPECT_EQ(s.cursor_shape(), CURSOR_HIDDEN);
  EXPECT_FALSE(s.close_window());  // nothing left to close
  EXPECT_EQ(s.cells(), before);
}

TEST(ScreenWindows, TenDeepAndTheEleventhRefused) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  // layers[i] is the whole buffer with i windows open, layers[0] being the blank screen. Closing
  // window i must therefore bring back layers[i - 1].
  std::vector<std::vector<Cell>> layers{s.cells()};
  for (int i = 0; i < MAX_SAVED_WINDOWS; ++i) {
    // Each window overlaps the one before it, so the saved cells include parts of earlier windows
    // and come out right only when closed in reverse order. The last, at i = 9, spans columns
    // 19..58 and rows 10..19, still on the screen.
    ASSERT_TRUE(s.open_window(1 + i * 2, 1 + i, 40 + i * 2, 10 + i, i, 7 - (i % 8), i % 5)) << i;
    layers.push_back(s.cells());
  }
  EXPECT_EQ(s.open_windows(), 10);
  // This rectangle fits the screen, so the number of open windows alone causes the refusal.
  EXPECT_FALSE(s.open_window(30, 5, 50, 15, 15, 4, 2));
  EXPECT_EQ(s.open_windows(), 10);
  EXPECT_EQ(s.cells(), layers.back());  // the refused window drew nothing

  for (int i = MAX_SAVED_WINDOWS; i > 0; --i) {
    ASSERT_TRUE(s.close_window());
    EXPECT_EQ(s.cells(), layers[i - 1]) << "after closing window " << i;
  }
  EXPECT_EQ(s.open_windows(), 0);
}

TEST(ScreenWindows, RectangleMustLieOnTheScreen) {
  Screen s(25, DisplayKind::EgaVga, nullptr);
  // Unlike fill_rect(), open_window() does not clip: column 0, column 81, row 26 and a right edge
  // left of the left one are each refused, and none counts as open.
  EXPECT_FALSE(s.open_window(0, 1, 10, 10, 7, 0, 1));
  EXPECT_FALSE(s.open_window(1, 1, 81, 10, 7, 0, 1));
  EXPECT_FALSE(s.open_window(1, 20, 10, 26, 7, 0, 1));
  EXPECT_FALSE(s.open_window(10, 1, 5, 10, 7, 0, 1));
  EXPECT_EQ(s.open_windows(), 0);
  EXPECT_TRUE(s.open_window(1, 1, 80, 25, 7, 0, 1));
}

TEST(ScreenCursor, ShapesByDisplayKind) {
  Screen colour(25, DisplayKind::EgaVga, nullptr);
  Screen mono(25, DisplayKind::Monochrome, nullptr);
  EXPECT_EQ(colour.cursor_shape(), (CursorShape{6, 7}));
  EXPECT_EQ(mono.cursor_shape(), (CursorShape{12, 13}));
  mono.cursor_hidden();
  EXPECT_FALSE(mono.cursor_visible());
  mono.cursor_normal();
  EXPECT_TRUE(mono.cursor_visible());
  colour.cursor_hidden();
  EXPECT_EQ(colour.cursor_shape(), (CursorShape{14, 0}));
  EXPECT_FALSE(colour.cursor_visible());
  colour.set_cursor_shape(0, 7);
  EXPECT_TRUE(colour.cursor_visible());
  colour.set_cursor_shape(0x20, 7);
  EXPECT_FALSE(colour.cursor_visible());
  // Each coordinate is clamped by itself: 90 becomes 80 and 0 becomes 1.
  colour.goto_xy(90, 0);  // kept on the screen
  EXPECT_EQ(colour.where_x(), 80);
  EXPECT_EQ(colour.where_y(), 1);
}

TEST(ScreenDisplay, KindsAndBlinking) {
  Screen mono(25, DisplayKind::Monochrome, nullptr);
  Screen cga(25, DisplayKind::Cga, nullptr);
  Screen vga(43, DisplayKind::EgaVga, nullptr);
  EXPECT_FALSE(mono.is_colour_display());
  EXPECT_EQ(mono.video_mode(), 7);
  EXPECT_TRUE(cga.is_colour_display());
  EXPECT_FALSE(cga.has_ega_vga());
  EXPECT_TRUE(vga.has_ega_vga());
  EXPECT_EQ(vga.video_mode(), 3);
  EXPECT_EQ(vga.rows(), 43);

  EXPECT_TRUE(vga.blink_enabled());  // as the PC starts
  vga.set_blink(DisplayKind::EgaVga, false);
  EXPECT_FALSE(vga.blink_enabled());
  cga.set_blink(DisplayKind::Cga, false);
  EXPECT_FALSE(cga.blink_enabled());
  mono.set_blink(DisplayKind::Monochrome, false);  // nothing to switch on monochrome
  EXPECT_TRUE(mono.blink_enabled());
}

TEST(ScreenKeys, KeysInOrderThenTheEnd) {
  platform::ScriptedKeySource keys;
  keys.text("a").key(platform::extended_key(platform::scan::F10));
  Screen s(25, DisplayKind::EgaVga, &keys);
  EXPECT_EQ(s.get_key(), platform::ordinary_key('a'));
  // The scan code is written out as 0x44, so the value behind scan::F10 is checked as well.
  EXPECT_EQ(s.poll_key(), platform::extended_key(0x44));
  EXPECT_FALSE(s.poll_key().has_value());
  // With the script used up, get_key() returns nothing instead of waiting; a screen without a key
  // source does the same.
  EXPECT_FALSE(s.get_key().has_value());
  EXPECT_TRUE(s.keys_ended());

  Screen none(25, DisplayKind::EgaVga, nullptr);
  EXPECT_FALSE(none.get_key().has_value());
}

}  // namespace
}  // namespace orvuman
