// The viewer's commands that live outside the page itself: find and repeat, print, send to
// file and the program launcher. The key loop calls them through this interface; each one
// asks its questions on the key line and returns what it wants shown on the page.
#pragma once

#include <optional>

namespace orvuman {

class Viewer;

// Text a search found, to be marked on the page: `length` cells from column `column` of
// the row that shows line `line`.
struct TextMark {
  int line = 0;
  int column = 0;
  int length = 0;
};

// What a command wants shown when it returns to the key loop. The status rows always come
// back; the text rows are drawn anew when asked, and always from a new top line.
struct PageUpdate {
  std::optional<int> top;
  bool redraw_text = false;
  std::optional<TextMark> mark;
  // Whether Enter repeats the search from now on (set by a new search only).
  std::optional<bool> repeat_on_enter;

  // The page as it was, drawn again.
  static PageUpdate redraw() {
    PageUpdate update;
    update.redraw_text = true;
    return update;
  }
};

class Commands {
 public:
  virtual ~Commands() = default;

  // F: asks for a text and a scope and brings the first match into view.
  virtual PageUpdate find(Viewer& viewer) = 0;
  // R, and Enter right after a find: looks for the same text again.
  virtual PageUpdate repeat_find(Viewer& viewer) = 0;
  // Whether a text has been searched for, so that R has something to repeat.
  virtual bool has_search_text() const = 0;
  // P: prints the whole manual, a section or the screen.
  virtual PageUpdate print(Viewer& viewer) = 0;
  // T: sends the same ranges to a text file.
  virtual PageUpdate send_to_file(Viewer& viewer) = 0;
  // X: runs a program named by a launch line on the screen.
  virtual PageUpdate launch(Viewer& viewer) = 0;
};

}  // namespace orvuman
