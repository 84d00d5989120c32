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

int read_key(Console& console, int& default_key) {
  flush_keyboard(console);
  console.flush();
  platform::KeySource& keys = console.keys();
  platform::Clock& clock = console.clock();
  const double start = clock.seconds_since_midnight();
  int shown = -1;
  console.awaiting_key();

  std::optional<platform::Key> key;
  bool key_lacking_code_page = false;
  while (!key) {
    if (key_lacking_code_page) {
      // A character typed that the code page lacks answers nothing: a beep, and the
      // question waits on, its countdown with it.
      console.beep();
      console.flush();
      key_lacking_code_page = false;
    }
    if (default_key > 0) {
      // The countdown is written before each look at the keyboard, so a question shows
      // its full pause even when the answer is already waiting.
      const double elapsed = seconds_since(clock, start);
      const int whole = static_cast<int>(std::floor(elapsed));
      if (console.seconds_pause < whole || keys.at_end()) {
        // The countdown ran out, or no answer will ever come: the default is the key.
        key = platform::ordinary_key(static_cast<std::uint8_t>(default_key));
        if (default_key == KEY_ENTER) default_key = KEY_TIMED_OUT_ENTER;
        break;
      }
      const int remaining = console.seconds_pause - whole;
      if (remaining != shown) {
        const bool enter = default_key == KEY_ENTER;
        console.write_aside(format_number(static_cast<std::int16_t>(remaining)) + " ",
                            COLOUR_LIGHT_RED, enter ? 29 : 3,
                            enter ? AsideColumn::Absolute : AsideColumn::FromCursor);
        console.flush();
        shown = remaining;
      }
      key = keys.poll();
      // Sleep until the next whole second, when the countdown changes.
      if (!key) key = keys.wait(whole + 1 - elapsed + 1e-6);
    } else {
      key = keys.poll();
      if (!key && keys.at_end()) finish_run(console);
      if (!key) key = keys.wait(-1);
    }
    if (key && key->extended() && key->scan == platform::scan::NOT_IN_CODE_PAGE) {
      key.reset();
      key_lacking_code_page = true;
    }
  }
  // The countdown has done its work: it goes, so that the answer stands alone on its line.
  if (shown >= 0) console.clear_to_line_end();
  console.key_taken();
  end_on_interrupt(console, *key);

  int code = KEY_NONE;
  if (key->extended()) {
    default_key = key->scan;
  } else {
    code = default_key == KEY_ENTER ? key->code : upper_key(key->code);
  }
  if (default_key != KEY_ENTER) {
    // The answer is echoed as it counts (in capitals); an extended key as the PC printed
    // it, its two characters.
    if (key->extended()) {
      console.print(std::string{'\0', static_cast<char>(key->scan)});
    } else {
      console.print(std::string(1, static_cast<char>(code)));
    }
    console.end_line();
  }
  return code;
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
