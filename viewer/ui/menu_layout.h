// Where the topic menu puts its names, which colours and side bars it uses, and how the
// arrow keys move its selection. Pure arithmetic; drawing is in topic_menu.
#pragma once

#include <cstdint>
#include <string>

namespace orvuman {

// The widest a name may be in three columns.
inline constexpr int THREE_COLUMN_NAME_WIDTH = 22;

struct MenuLayout {
  int count = 0;         // N topics
  int columns = 1;       // 1, 2 or 3
  int x[3] = {0, 0, 0};  // first column of each menu column
  int y0 = 0;            // the row above the first item
  int split_a = 0;       // two columns: items in the left column
  int split_c1 = 0;      // three columns: items in the first column
  int split_c2 = 0;      // three columns: the last item of the second column
  int width = 0;         // name width W the layout was made for
};

struct MenuPosition {
  int x = 0;
  int y = 0;
};

// The layout for N topics of width W. Rows do not depend on the screen's height.
// For three columns the caller cuts the names to 22 characters first and passes 22 when
// W is wider.
MenuLayout menu_layout(int count, int width);

// The lowest row a name of the layout takes (the first column is never shorter than the
// others). The frame's bottom edge and the key hint need the row below it.
int menu_bottom_row(const MenuLayout& layout);

// Screen position of item i (1..N).
MenuPosition menu_item_position(const MenuLayout& layout, int item);

enum class MenuMove { Up, Down, Left, Right, Home, End };

// The selection after a move from s (1..N).
int move_selection(const MenuLayout& layout, int s, MenuMove move);

struct MenuColours {
  std::uint8_t frame;      // the screen, the frame, the names
  std::uint8_t selection;  // the selected name
};

// Colours of a menu style (1..50; the last digit picks the colours, 0 counting as 10).
// A monochrome display always gets bright white on black with a black-on-grey selection.
MenuColours menu_colours(int style, bool monochrome);

// The side bars of the title block in code page 437: the left one 20 cells wide, the
// right one 19.
struct SideBars {
  std::string left;
  std::string right;
};
SideBars menu_side_bars(int style);

}  // namespace orvuman
