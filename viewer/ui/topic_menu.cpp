/*
 * Shows the topic menu and turns keys into a MenuChoice. The constructor settles colours, layout
 * and first selection, and may change the store on the way: a style above 50 is replaced on a
 * colour display, and long names are cut for three columns. run then draws once and repaints just
 * the marked name around each key until Enter, Esc, Q or the end of the keys. It leaves the page
 * alone and reports the chosen line in the result.
 */
#include "viewer/ui/topic_menu.h"

#include <string>
#include <utility>

namespace orvuman {

namespace {

constexpr std::string_view MENU_HINT =
    " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";
// With a left bar of 20 cells and a right bar of 19 this fills the 80 columns.
constexpr int TITLE_BLOCK_MIDDLE = 41;  // cells between the side bars
constexpr int TITLE_COLOUR = 14;        // yellow

// Three columns leave room for 22 characters a name: longer names are cut for the rest of
// the run (the status row shows them cut too). Every name has the width of the longest.
MenuLayout layout_for(DocumentStore& store) {
  const int n = store.topic_count();
  // Names share one width, so the first stands for them all.
  int width = n > 0 ? static_cast<int>(store.topic_name(1).size()) : 0;
  MenuLayout layout = menu_layout(n, width);
  if (layout.columns == 3 && width > THREE_COLUMN_NAME_WIDTH) {
    for (int i = 1; i <= n; ++i) {
      // The cut name is copied out before the store replaces the name it came from.
      std::string name(store.topic_name(i).substr(0, THREE_COLUMN_NAME_WIDTH));
      store.set_topic_name(i, name);
    }
    width = THREE_COLUMN_NAME_WIDTH;
    layout = menu_layout(n, width);
  }
  return layout;
}

}  // namespace

TopicMenu::TopicMenu(Screen& screen, DocumentStore& store, const ViewState& state, int selection)
    : screen_(screen), store_(store), state_(state) {
  // Frame colours such as 0x9F have the top bit set, which means a bright background only while
  // blinking is off.
  screen.set_blink(state.display, false);
  if (screen.is_colour_display() && store.menu_style() > 50) store.set_menu_style(1);
  colours_ = menu_colours(store.menu_style(), state.display == DisplayKind::Monochrome);
  layout_ = layout_for(store);
  // Topics count from 1; a remembered selection outside the list falls back to the first.
  selection_ = selection < 1 || selection > store.topic_count() ? 1 : selection;
}

void TopicMenu::draw_item(int item, std::uint8_t attr) {
  MenuPosition at = menu_item_position(layout_, item);
  screen_.put_text(at.x, at.y, attr, store_.topic_name(item));
}

void TopicMenu::draw() {
  Screen& screen = screen_;
  DocumentStore& store = store_;
  const int rows = state_.rows;
  const int f = colours_.frame & 0x0F;
  const int b = colours_.frame >> 4;

  screen.fill_rect(1, 1, SCREEN_COLUMNS, rows, f, b, ' ');
  screen.draw_box(1, 1, SCREEN_COLUMNS, rows, f, b, 1);

  const int titles = store.title_line_count();
  if (titles > 0) {
    SideBars bars = menu_side_bars(store.menu_style());
    auto bar_row = [&](int y, char middle) {
      screen.put_text(1, y, colours_.frame,
                      bars.left + std::string(TITLE_BLOCK_MIDDLE, middle) + bars.right);
    };
    bar_row(1, '\xDF');  // upper half blocks
    for (int k = 1; k <= titles; ++k) {
      bar_row(k + 1, ' ');
      // The text goes on after bar_row, which blanks the middle of the same row.
      screen.put_centred(1, SCREEN_COLUMNS, k + 1, TITLE_COLOUR, b, store.title_line(k));
    }
    bar_row(titles + 2, '\xDC');  // lower half blocks
  }

  for (int i = 1; i <= layout_.count; ++i) draw_item(i, colours_.frame);
  draw_item(selection_, colours_.selection);
  screen.put_centred_attr(1, SCREEN_COLUMNS, rows, colours_.frame, MENU_HINT);
}

MenuChoice TopicMenu::run() {
  draw();
  MenuChoice choice;
  bool done = false;
  while (!done) {
    std::optional<platform::Key> key = screen_.get_key();
    // The choice still holds its default result here, so running out of keys counts as Quit.
    if (!key) break;  // the keys ran out
    // The mark is taken off before the key is handled, since selection_ may change. A key without
    // effect simply gets the same name marked again below.
    draw_item(selection_, colours_.frame);
    if (key->extended()) {
      move_by_key(fold_key_code(key->scan));
    } else {
      done = choose_by_key(fold_key_code(key->code), choice);
    }
    draw_item(selection_, colours_.selection);
  }
  screen_.cursor_hidden();
  choice.selection = selection_;
  return choice;
}

void TopicMenu::move_by_key(std::uint8_t code) {
  namespace scan = platform::scan;
  static constexpr std::pair<std::uint8_t, MenuMove> MOVES[] = {
      {scan::UP, MenuMove::Up},       {scan::DOWN, MenuMove::Down}, {scan::LEFT, MenuMove::Left},
      {scan::RIGHT, MenuMove::Right}, {scan::HOME, MenuMove::Home}, {scan::END, MenuMove::End},
  };
  for (const auto& [key, move] : MOVES) {
    if (code == key) selection_ = move_selection(layout_, selection_, move);
  }
}

bool TopicMenu::choose_by_key(std::uint8_t code, MenuChoice& choice) {
  switch (code) {
    case 13:  // Enter
      // A topic without a start line is still accepted, but top stays empty.
      if (int start = store_.section_start(selection_); start > 0) choice.top = start;
      choice.result = MenuResult::Accepted;
      return true;
    case 27:  // Esc
      choice.result = MenuResult::Cancelled;
      return true;
    case 'Q':
      choice.result = MenuResult::Quit;
      return true;
    default:
      return false;
  }
}

}  // namespace orvuman
