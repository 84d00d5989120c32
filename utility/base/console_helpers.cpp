#include "utility/base/console_helpers.h"

#include <cmath>
#include <string>

#include "platform/clock.h"
#include "utility/base/format.h"

namespace orvu {
namespace {

constexpr double SECONDS_PER_DAY = 86400.0;

}  // namespace

void end_on_interrupt(Console& console, const platform::Key& key) {
  if (!key.extended() && key.code == KEY_CTRL_C && console.keys().interactive())
    end_run(console, EXIT_INTERRUPTED);
}

double seconds_since(platform::Clock& clock, double start) {
  double elapsed = clock.seconds_since_midnight() - start;
  // The time of day starts again at midnight; a question open across it still counts
  // down instead of waiting for ever.
  if (elapsed < 0) elapsed += SECONDS_PER_DAY;
  return elapsed;
}

void flush_keyboard(Console& console) {
  console.keys().discard_type_ahead();
}

std::optional<platform::Key> next_key(Console& console) {
  console.flush();
  console.awaiting_key();
  platform::KeySource& keys = console.keys();
  while (true) {
    std::optional<platform::Key> key = keys.poll();
    if (!key && keys.at_end()) return std::nullopt;
    if (!key) key = keys.wait(-1);
    if (key) {
      console.key_taken();
      return key;
    }
  }
}

void wait_for_key(Console& console) {
  const auto key = next_key(console);
  if (!key) finish_run(console);
  end_on_interrupt(console, *key);
}

namespace {

// The countdown of a question with a default, while it waits for a key.
class Countdown {
 public:
  Countdown(Console& console, int default_key)
      : console_(console),
        default_key_(default_key),
        start_(console.clock().seconds_since_midnight()) {}

  // The next key: typed, or the default once the pause has run out or no answer will ever
  // come (then `timed_out`).
  std::optional<platform::Key> next(bool& timed_out) {
    platform::KeySource& keys = console_.keys();
    // The countdown is written before each look at the keyboard, so a question shows its
    // full pause even when the answer is already waiting.
    const double elapsed = seconds_since(console_.clock(), start_);
    const int whole = static_cast<int>(std::floor(elapsed));
    if (console_.seconds_pause < whole || keys.at_end()) {
      timed_out = true;
      return platform::ordinary_key(static_cast<std::uint8_t>(default_key_));
    }
    show(console_.seconds_pause - whole);
    std::optional<platform::Key> key = keys.poll();
    // Sleep until the next whole second, when the countdown changes.
    if (!key) key = keys.wait(whole + 1 - elapsed + 1e-6);
    return key;
  }
  // The countdown has done its work: it goes, so that the answer stands alone on its line.
  void clear() {
    if (shown_ >= 0) console_.clear_to_line_end();
  }

 private:
  void show(int remaining) {
    if (remaining == shown_) return;
    const bool enter = default_key_ == KEY_ENTER;
    console_.write_aside(format_number(static_cast<std::int16_t>(remaining)) + " ",
                         COLOUR_LIGHT_RED, enter ? 29 : 3,
                         enter ? AsideColumn::Absolute : AsideColumn::FromCursor);
    console_.flush();
    shown_ = remaining;
  }

  Console& console_;
  int default_key_;
  double start_;
  int shown_ = -1;
};

// The next key of a question without a default; at the end of piped input the run ends.
std::optional<platform::Key> next_answer_key(Console& console) {
  platform::KeySource& keys = console.keys();
  std::optional<platform::Key> key = keys.poll();
  if (!key && keys.at_end()) finish_run(console);
  if (!key) key = keys.wait(-1);
  return key;
}

// The answer of `key`, echoed as it counts (in capitals) unless it was typed at a line input
// (a default of Enter); an extended key as the PC printed it, its two characters.
KeyAnswer answer_of(Console& console, const platform::Key& key, int default_key, bool timed_out) {
  KeyAnswer answer;
  answer.timed_out = timed_out;
  const bool typed_line = default_key == KEY_ENTER && !timed_out;
  if (key.extended()) {
    answer.scan = key.scan;
  } else {
    answer.code = typed_line ? key.code : upper_key(key.code);
  }
  if (!typed_line) {
    if (key.extended()) {
      console.print(std::string{'\0', static_cast<char>(key.scan)});
    } else {
      console.print(std::string(1, static_cast<char>(answer.code)));
    }
    console.end_line();
  }
  return answer;
}

}  // namespace

KeyAnswer read_key(Console& console, int default_key) {
  flush_keyboard(console);
  console.flush();
  console.awaiting_key();
  Countdown countdown(console, default_key);
  bool timed_out = false;
  std::optional<platform::Key> key;
  while (!key) {
    key = default_key > 0 ? countdown.next(timed_out) : next_answer_key(console);
    if (key && key->extended() && key->scan == platform::scan::NOT_IN_CODE_PAGE) {
      // A character typed that the code page lacks answers nothing: a beep, and the
      // question waits on, its countdown with it.
      key.reset();
      console.beep();
      console.flush();
    }
  }
  countdown.clear();
  console.key_taken();
  end_on_interrupt(console, *key);
  return answer_of(console, *key, default_key, timed_out);
}

void end_run(Console& console, int exit_status) {
  console.set_colour(COLOUR_NORMAL);
  console.end_line();
  console.show_cursor(true);
  console.flush();
  throw RunEnded{exit_status};
}

void finish_run(Console& console) {
  end_run(console, EXIT_NORMAL);
}

}  // namespace orvu
