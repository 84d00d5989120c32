// The viewer's commands that live outside the page itself: find and repeat, print, send to
// file and the program launcher. The key loop calls them through this interface; each one
// draws what it needs and returns with the page as it wants it shown.
#pragma once

namespace orvuman {

class Viewer;

class Commands {
 public:
  virtual ~Commands() = default;

  // F: asks for a text and a scope and brings the first match into view.
  virtual void find(Viewer& viewer) = 0;
  // R, and Enter right after a find: looks for the same text again.
  virtual void repeat_find(Viewer& viewer) = 0;
  // Whether a text has been searched for, so that R has something to repeat.
  virtual bool has_search_text() const = 0;
  // P: prints the whole manual, a section or the screen.
  virtual void print(Viewer& viewer) = 0;
  // T: sends the same ranges to a text file.
  virtual void send_to_file(Viewer& viewer) = 0;
  // X: runs a program named by a launch line on the screen.
  virtual void launch(Viewer& viewer) = 0;
};

}  // namespace orvuman
