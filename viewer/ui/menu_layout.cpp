/*
 * Places a list of topic names in one, two or three columns, finds the screen cell of a name and
 * moves the selection between names. menu_layout() fixes the columns and the items where they
 * split; the position, bottom-row and move functions read those splits, with items counted from 1
 * down one column and on into the next. Colours and side bars come from the menu style, apart from
 * the layout.
 */
#include "viewer/ui/menu_layout.h"

#include <algorithm>

namespace orvuman {

MenuLayout menu_layout(int count, int width) {
  MenuLayout m;
  m.count = count;
  m.width = width;
  if (count <= 16) {
    m.columns = 1;
    m.x[0] = 41 - width / 2;
    m.y0 = 14 - count / 2;
    if (count < 7) --m.y0;
    // Sixteen names would begin on row 7; one row lower they take rows 8 to 23.
    if (count == 16) ++m.y0;
  } else if (count <= 32) {
    m.columns = 2;
    int a = count / 2;
    int b = count - a;
    // The left column takes the odd name, since menu_bottom_row() measures that column alone: 17
    // names split into 9 and 8.
    if (b > a) {
      ++a;
      --b;
    }
    m.split_a = a;
    m.x[0] = 21 - width / 2;
    m.x[1] = 61 - width / 2;
    m.y0 = 14 - a / 2;
    if (count > 30) ++m.y0;
  } else {
    m.columns = 3;
    int c1 = count / 3;
    // Both divisions round up, so a column is not longer than the one before it: 35 names give c1
    // = 12, c2 = 24 and 11 names in the third.
    if (count % 3 != 0) ++c1;
    int rest = count - c1;
    int c2 = c1 + rest / 2;
    if (rest % 2 != 0) ++c2;
    m.split_c1 = c1;
    m.split_c2 = c2;
    m.x[0] = 17 - width / 2;
    m.x[1] = 41 - width / 2;
    m.x[2] = 65 - width / 2;
    m.y0 = 14 - c1 / 2;
  }
  return m;
}

int menu_bottom_row(const MenuLayout& m) {
  const int first_column = m.columns == 1 ? m.count : m.columns == 2 ? m.split_a : m.split_c1;
  return m.y0 + first_column;
}

MenuPosition menu_item_position(const MenuLayout& m, int i) {
  switch (m.columns) {
    case 1:
      return {m.x[0], m.y0 + i};
    case 2:
      if (i <= m.split_a) return {m.x[0], m.y0 + i};
      return {m.x[1], m.y0 + i - m.split_a};
    default:
      if (i <= m.split_c1) return {m.x[0], m.y0 + i};
      if (i <= m.split_c2) return {m.x[1], m.y0 + i - m.split_c1};
      return {m.x[2], m.y0 + i - m.split_c2};
  }
}

int move_selection(const MenuLayout& m, int s, MenuMove move) {
  const int n = m.count;
  if (n < 1) return s;
  switch (move) {
    case MenuMove::Up:
      return s <= 1 ? n : s - 1;
    case MenuMove::Down:
      return s >= n ? 1 : s + 1;
    case MenuMove::Home:
      return 1;
    case MenuMove::End:
      return n;
    case MenuMove::Left:
    case MenuMove::Right:
      break;
  }
  const int a = m.split_a, c1 = m.split_c1, c2 = m.split_c2;
  if (m.columns == 1) return s;
  // Left and Right are the same step here. A row the right column lacks gives the last item: of 17
  // names, 9 goes to min(18, 17) = 17.
  if (m.columns == 2) return std::min(s > a ? s - a : s + a, n);
  if (move == MenuMove::Left) {
    int t = s > c2 ? s - c2 + c1 : s > c1 ? s - c1 : s + c2;
    return std::min(t, n);
  }
  if (s > c2) return s - c2;
  if (s > c1) return std::min(s - c1 + c2, n);
  return s + c1;
}

MenuColours menu_colours(int style, bool monochrome) {
  if (monochrome) return {0x0F, 0x70};
  // Foreground, background pairs of the frame and the selection for each last digit.
  static constexpr std::uint8_t TABLE[10][4] = {
      {15, 1, 0, 3}, {7, 0, 0, 3}, {7, 0, 0, 4},   {15, 4, 0, 3},  {15, 2, 2, 0},
      {2, 0, 0, 7},  {2, 0, 0, 2}, {15, 6, 0, 14}, {15, 9, 15, 0}, {15, 9, 0, 15},
  };
  // Adding 10 brings a negative remainder into 0..9; 0 then means the tenth row, so style 30 gives
  // 0x9F and 0xF0.
  int digit = ((style % 10) + 10) % 10;
  if (digit == 0) digit = 10;
  const std::uint8_t* row = TABLE[digit - 1];
  return {static_cast<std::uint8_t>(row[1] * 16 + row[0]),
          static_cast<std::uint8_t>(row[3] * 16 + row[2])};
}

SideBars menu_side_bars(int style) {
  const char LIGHT = '\xB0', MEDIUM = '\xB1', DARK = '\xB2', FULL = '\xDB';
  if (style <= 10) {
    // Light shade growing to a full block towards the middle, and back again.
    return {std::string(11, LIGHT) + std::string(5, MEDIUM) + std::string(3, DARK) + FULL,
            FULL + std::string(3, DARK) + std::string(5, MEDIUM) + std::string(10, LIGHT)};
  }
  char c = style > 40 ? FULL : style > 30 ? DARK : style > 20 ? MEDIUM : LIGHT;
  return {std::string(20, c), std::string(19, c)};
}

}  // namespace orvuman
