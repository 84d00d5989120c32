// The topic menu: a full screen listing the manual's topics in one, two or three columns
// under the manual's title lines. Enter moves the page to the chosen topic.
#pragma once

#include <optional>

#include "viewer/ui/menu_layout.h"

namespace orvuman {

class Viewer;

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
  TopicMenu(Viewer& viewer, int selection);
  // Draws the menu and lets the user choose.
  MenuChoice run();
  // Draws the whole menu again with its current selection (after the terminal's height
  // changed while it was open).
  void draw();

 private:
  void draw_item(int item, std::uint8_t attr);

  Viewer& viewer_;
  MenuColours colours_;
  MenuLayout layout_;
  int selection_;
};

}  // namespace orvuman
