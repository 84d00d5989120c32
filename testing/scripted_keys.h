// The keys the tests type: a script of keys and pauses.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace platform {

class VirtualClock;

// Keys for tests: a script of keys and pauses. A pause makes no key available for that
// many seconds of the virtual clock (which `wait` advances instead of sleeping; a caller
// that polls moves the clock itself). Without a clock a pause lasts one `poll`, or as
// many seconds of `wait` timeouts. When the script is used up, the source is at its end,
// as piped input is. An interactive script stands for a person at a terminal:
// `discard_type_ahead` drops the keys up to the next pause that has not yet run out.
class ScriptedKeySource : public KeySource {
 public:
  explicit ScriptedKeySource(VirtualClock* clock = nullptr, bool interactive = false)
      : clock_(clock), interactive_(interactive) {}
  ScriptedKeySource& key(Key k);
  ScriptedKeySource& text(std::string_view chars);            // ordinary keys, one per byte
  ScriptedKeySource& bytes(std::string_view terminal_bytes);  // decoded as a terminal sends them
  ScriptedKeySource& pause(double seconds);
  // When true, the source never reaches its end: once the script is used up it behaves
  // like an idle keyboard (waits time out). For tests of countdowns in a terminal.
  ScriptedKeySource& keep_open(bool open = true);

  std::optional<Key> poll() override;
  std::optional<Key> wait(double timeout_seconds) override;
  bool at_end() override;
  bool interactive() const override { return interactive_; }
  void discard_type_ahead() override;
  std::size_t remaining() const { return items_.size(); }

 private:
  struct Item {
    Key key;
    double pause = 0;  // > 0: a pause item
  };
  VirtualClock* clock_;
  bool interactive_;
  bool keep_open_ = false;
  std::deque<Item> items_;
  double pause_started_ = -1;

  double pause_left();  // seconds still to run of the pause at the front
  void end_pause();
};

}  // namespace platform
