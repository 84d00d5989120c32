// The topic menu: a full screen listing the manual's topics in one, two or three columns
// under the manual's title lines. Enter moves the page to the chosen topic.
#pragma once

#include <optional>

#include "viewer/screen/screen.h"
#include "viewer/store/document_store.h"
#include "viewer/ui/menu_layout.h"
#include "viewer/ui/view_state.h"

namespace orvuman {

enum class MenuResult {
  Accepted,   // a topic was chosen: the page goes to its first line
  Cancelled,  // Esc: the page stays where it was
  Quit,       // Q (or the keys ran out): the program ends
};

// What the user did in the menu, for the viewer to show.
struct MenuChoice {
  MenuResult result = MenuResult::Quit;
  int selection = 1;       // the topic marked when the menu closed, offered next time
  std::optional<int> top;  // the chosen topic's first line, when it has one
};

// The menu while it is open, starting on topic `selection`.
class TopicMenu {
 public:
  // Drawn on `screen`, of the manual `store`, as the viewer's `state` says (its height may
  // change while the menu is open).
  TopicMenu(Screen& screen, DocumentStore& store, const ViewState& state, int selection);
  // Draws the menu and lets the user choose.
  MenuChoice run();
  // Draws the whole menu again with its current selection (after the terminal's height
  // changed while it was open).
  void draw();

 private:
  void draw_item(int item, std::uint8_t attr);
  // The arrow keys, Home and End move the selection.
  void move_by_key(std::uint8_t code);
  // Enter, Esc and Q close the menu with their choice (true); other keys do nothing.
  bool choose_by_key(std::uint8_t code, MenuChoice& choice);

  Screen& screen_;
  DocumentStore& store_;
  const ViewState& state_;
  MenuColours colours_;
  MenuLayout layout_;
  int selection_;
};

}  // namespace orvuman
