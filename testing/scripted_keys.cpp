#include "testing/scripted_keys.h"

#include "testing/virtual_clock.h"

namespace platform {

ScriptedKeySource& ScriptedKeySource::key(Key k) {
  items_.push_back(Item{k, 0});
  return *this;
}

ScriptedKeySource& ScriptedKeySource::text(std::string_view chars) {
  for (char c : chars) key(ordinary_key(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedKeySource& ScriptedKeySource::bytes(std::string_view terminal_bytes) {
  KeyDecoder decoder;
  decoder.feed(terminal_bytes);
  while (decoder.has_pending_bytes()) {
    if (auto k = decoder.next(false)) {
      key(*k);
    } else if (auto last = decoder.next(true)) {
      key(*last);
    }
  }
  return *this;
}

ScriptedKeySource& ScriptedKeySource::pause(double seconds) {
  if (seconds > 0) items_.push_back(Item{Key{}, seconds});
  return *this;
}

ScriptedKeySource& ScriptedKeySource::keep_open(bool open) {
  keep_open_ = open;
  return *this;
}

namespace {
// Seconds of the time of day from `from` to `to`, across midnight too.
double elapsed_between(double from, double to) {
  double d = to - from;
  if (d < 0) d += 86400.0;
  return d;
}
}  // namespace

double ScriptedKeySource::pause_left() {
  Item& front = items_.front();
  if (!clock_) return front.pause;
  double now = clock_->seconds_since_midnight();
  if (pause_started_ < 0) pause_started_ = now;
  return front.pause - elapsed_between(pause_started_, now);
}

void ScriptedKeySource::end_pause() {
  items_.pop_front();
  pause_started_ = -1;
}

std::optional<Key> ScriptedKeySource::poll() {
  while (!items_.empty()) {
    Item& front = items_.front();
    if (front.pause <= 0) {
      Key k = front.key;
      items_.pop_front();
      return k;
    }
    if (!clock_) {
      // Without a clock a pause lasts one look at the keyboard.
      end_pause();
      return std::nullopt;
    }
    if (pause_left() > 1e-9) return std::nullopt;
    end_pause();
  }
  return std::nullopt;
}

std::optional<Key> ScriptedKeySource::wait(double timeout_seconds) {
  bool unlimited = timeout_seconds < 0;
  double budget = unlimited ? 0 : timeout_seconds;
  while (!items_.empty()) {
    Item& front = items_.front();
    if (front.pause <= 0) return poll();
    double left = pause_left();
    if (!unlimited && left > budget + 1e-9) {
      // The wait runs out during the pause.
      if (clock_) {
        clock_->advance(budget);
      } else {
        front.pause -= budget;
      }
      return std::nullopt;
    }
    if (left > 0) {
      if (clock_) clock_->advance(left);
      budget -= left;
    }
    end_pause();
  }
  // Nothing more in the script: an idle keyboard times out, ended input answers at once.
  if (keep_open_ && !unlimited && clock_) clock_->advance(budget);
  return std::nullopt;
}

bool ScriptedKeySource::at_end() {
  return !keep_open_ && items_.empty();
}

void ScriptedKeySource::discard_type_ahead() {
  if (!interactive_) return;
  // What has been typed already goes; keys that come after a pause still to run remain.
  while (!items_.empty()) {
    Item& front = items_.front();
    if (front.pause > 0) {
      if (!clock_ || pause_left() > 1e-9) return;
      end_pause();
    } else {
      items_.pop_front();
    }
  }
}

}  // namespace platform
