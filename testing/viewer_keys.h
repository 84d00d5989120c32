// Keys for the viewer's tests, and what the screen showed each time the viewer waited for
// one: prompts and windows can be looked at while they wait.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "testing/scripted_keys.h"
#include "viewer/screen/screen.h"

namespace orvuman::testing {

// Keys from a script; every time the viewer waits for one, the screen is photographed, so
// a test sees what a prompt or window showed while it waited (and, when asked, every time
// it looks at the keyboard without waiting, as a search or a printout does).
struct Snapshot {
  std::vector<Cell> cells;
  int cursor_x = 0, cursor_y = 0;
  bool cursor_visible = false;
  std::string row(int y) const {
    std::string s;
    for (int x = 1; x <= 80; ++x) s += static_cast<char>(cells[(y - 1) * 80 + x - 1].ch);
    return s;
  }
  std::uint8_t attr(int x, int y) const { return cells[(y - 1) * 80 + x - 1].attr; }
};

class WatchedKeys : public platform::KeySource {
 public:
  std::optional<platform::Key> poll() override {
    if (on_poll) on_poll();
    return script.poll();
  }
  std::optional<platform::Key> wait(double timeout) override {
    if (on_wait) on_wait();
    return script.wait(timeout);
  }
  bool at_end() override { return script.at_end(); }
  bool interactive() const override { return false; }
  void discard_type_ahead() override {}
  std::size_t remaining() const { return script.remaining(); }
  WatchedKeys& key(platform::Key k) {
    script.key(k);
    return *this;
  }

  platform::ScriptedKeySource script;
  std::function<void()> on_wait;
  std::function<void()> on_poll;  // a look at the keyboard without waiting
};

}  // namespace orvuman::testing
