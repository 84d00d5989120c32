/*
 * Draws the list of topics over the whole screen and runs its own key loop until the user accepts,
 * cancels or quits. Opening settles the style, colours, column layout and selection in that order,
 * paints everything once, and from then on repaints only the items a key affects. The selection,
 * the name width and the page's top line live in the viewer's state, so they outlast the menu. The
 * drawing helpers are shared with the redraw entry point, which handles no keys.
 */
#include "viewer/ui/topic_menu.h"

#include <string>

#include "viewer/ui/menu_layout.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

namespace {

constexpr std::string_view MENU_HINT =
    " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";
constexpr int TITLE_BLOCK_MIDDLE = 41;  // cells between the side bars
constexpr int TITLE_COLOUR = 14;        // yellow

// Three columns leave room for 22 characters a name: longer names are cut for the rest of
// the run (the status row shows them cut too).
MenuLayout layout_for(Viewer& viewer) {
  DocumentStore& store = viewer.store();
  const int n = store.topic_count();
  // A reference, so the cut width is remembered in the view: the next call finds 22 and leaves the
  // names alone.
  int& width = viewer.state().menu_width;
  MenuLayout layout = menu_layout(n, width);
  if (layout.columns == 3 && width > THREE_COLUMN_NAME_WIDTH) {
    for (int i = 1; i <= n; ++i) {
      std::string name(store.topic_name(i).substr(0, THREE_COLUMN_NAME_WIDTH));
      store.set_topic_name(i, name);
    }
    width = THREE_COLUMN_NAME_WIDTH;
    // The first layout was worked out from the wide names, so the positions are computed again for
    // the cut ones.
    layout = menu_layout(n, width);
  }
  return layout;
}

void draw_item(Viewer& viewer, const MenuLayout& layout, int item, std::uint8_t attr) {
  MenuPosition at = menu_item_position(layout, item);
  viewer.screen().put_text(at.x, at.y, attr, viewer.store().topic_name(item));
}

void draw_menu(Viewer& viewer, const MenuLayout& layout, MenuColours colours) {
  Screen& screen = viewer.screen();
  DocumentStore& store = viewer.store();
  const int rows = viewer.state().rows;
  // An attribute holds the foreground in its low four bits and the background in the high ones:
  // 0x1F gives 15 on 1.
  const int f = colours.frame & 0x0F;
  const int b = colours.frame >> 4;

  screen.fill_rect(1, 1, SCREEN_COLUMNS, rows, f, b, ' ');
  screen.draw_box(1, 1, SCREEN_COLUMNS, rows, f, b, 1);

  const int titles = store.title_line_count();
  if (titles > 0) {
    // The title block is painted over the top of the frame. Two title lines take rows 1 to 4: the
    // upper edge, the titles on rows 2 and 3, and the lower edge on row titles + 2.
    SideBars bars = menu_side_bars(store.menu_style());
    auto bar_row = [&](int y, char middle) {
      screen.put_text(1, y, colours.frame,
                      bars.left + std::string(TITLE_BLOCK_MIDDLE, middle) + bars.right);
    };
    bar_row(1, '\xDF');  // upper half blocks
    for (int k = 1; k <= titles; ++k) {
      bar_row(k + 1, ' ');
      screen.put_centred(1, SCREEN_COLUMNS, k + 1, TITLE_COLOUR, b, store.title_line(k));
    }
    bar_row(titles + 2, '\xDC');  // lower half blocks
  }

  for (int i = 1; i <= layout.count; ++i) draw_item(viewer, layout, i, colours.frame);
  // Drawn after the plain items so that the highlight stays on top. The selection must already lie
  // between 1 and the topic count, which open_topic_menu sees to.
  draw_item(viewer, layout, viewer.state().menu_selection, colours.selection);
  screen.put_centred_attr(1, SCREEN_COLUMNS, rows, colours.frame, MENU_HINT);
}

}  // namespace

void draw_topic_menu(Viewer& viewer) {
  const MenuColours colours = menu_colours(viewer.store().menu_style(), viewer.monochrome());
  draw_menu(viewer, layout_for(viewer), colours);
}

MenuResult open_topic_menu(Viewer& viewer) {
  Screen& screen = viewer.screen();
  DocumentStore& store = viewer.store();
  ViewState& state = viewer.state();
  const int n = store.topic_count();

  // Some styles have a frame colour with the top bit set, such as 0x9F. On EGA and VGA that bit
  // means blinking text or a bright background, depending on this mode.
  screen.set_blink(state.display, false);
  if (screen.is_colour_display() && store.menu_style() > 50) store.set_menu_style(1);
  const MenuColours colours = menu_colours(store.menu_style(), viewer.monochrome());
  const MenuLayout layout = layout_for(viewer);
  int& s = state.menu_selection;
  // The kept selection may be unset or out of range for this manual; it then starts at the first
  // topic.
  if (s < 1 || s > n) s = 1;

  draw_menu(viewer, layout, colours);

  MenuResult result = MenuResult::Quit;
  bool done = false;
  while (!done) {
    std::optional<platform::Key> key = screen.get_key();
    if (!key) break;  // the keys ran out
    // The old item loses its highlight before a move changes s, and the item s then names gets it
    // at the end of the loop. A key without a meaning just restores the same item.
    draw_item(viewer, layout, s, colours.frame);
    if (key->extended()) {
      namespace scan = platform::scan;
      switch (fold_key_code(key->scan)) {
        case scan::UP:
          s = move_selection(layout, s, MenuMove::Up);
          break;
        case scan::DOWN:
          s = move_selection(layout, s, MenuMove::Down);
          break;
        case scan::LEFT:
          s = move_selection(layout, s, MenuMove::Left);
          break;
        case scan::RIGHT:
          s = move_selection(layout, s, MenuMove::Right);
          break;
        case scan::HOME:
          s = move_selection(layout, s, MenuMove::Home);
          break;
        case scan::END:
          s = move_selection(layout, s, MenuMove::End);
          break;
        default:
          break;
      }
    } else {
      switch (fold_key_code(key->code)) {
        case 13:
          // A topic without a positive start line leaves the page where it is, though the choice
          // still counts as accepted.
          if (int start = store.section_start(s); start > 0) state.top = start;
          result = MenuResult::Accepted;
          done = true;
          break;
        case 27:
          result = MenuResult::Cancelled;
          done = true;
          break;
        case 'Q':
          result = MenuResult::Quit;
          done = true;
          break;
        default:
          break;
      }
    }
    draw_item(viewer, layout, s, colours.selection);
  }
  screen.cursor_hidden();
  return result;
}

}  // namespace orvuman
