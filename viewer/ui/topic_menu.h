// The topic menu: a full screen listing the manual's topics in one, two or three columns
// under the manual's title lines. Enter moves the page to the chosen topic.
#pragma once

namespace orvuman {

class Viewer;

enum class MenuResult {
  Accepted,   // the page's top line is now the chosen topic's first line
  Cancelled,  // Esc: the page stays where it was
  Quit,       // Q (or the keys ran out): the program ends
};

// Draws the menu, lets the user choose, and on Enter sets the view's top line. The caller
// redraws the page afterwards. The selection is kept in the view between openings.
MenuResult open_topic_menu(Viewer& viewer);

// Draws the whole menu again with its current selection (after the terminal's height
// changed while it was open).
void draw_topic_menu(Viewer& viewer);

}  // namespace orvuman
