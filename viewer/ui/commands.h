// The viewer's commands that live outside the page itself: find and repeat, print, send to
// file and the program launcher. The key loop calls them through this interface; each one
// draws what it needs and returns with the page as it wants it shown. A command that is not
// there yet does nothing, so its key is simply ignored.
#pragma once

namespace orvuman {

class Viewer;

class Commands {
 public:
  virtual ~Commands() = default;

  // F: asks for a text and a scope and brings the first match into view.
  virtual void find(Viewer&) {}
  // R, and Enter right after a find: looks for the same text again.
  virtual void repeat_find(Viewer&) {}
  // Whether a text has been searched for, so that R has something to repeat.
  virtual bool has_search_text() const { return false; }
  // P: prints the whole manual, a section or the screen.
  virtual void print(Viewer&) {}
  // T: sends the same ranges to a text file.
  virtual void send_to_file(Viewer&) {}
  // X: runs a program named by a launch line on the screen.
  virtual void launch(Viewer&) {}
};

}  // namespace orvuman
