// The console of one ORVU test: a virtual clock, scripted keys and a recording console.
// Either a person at a terminal (`screen`): the keyboard never ends, pauses pass on the
// virtual clock, and keys scripted before the first pause count as typed ahead of the
// question; or a script through a pipe, whose keys are all there is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"

namespace orvu {

struct ConsoleFixture {
  platform::VirtualClock clock{36000.0};
  platform::ScriptedKeySource keys;
  RecordingConsole console;

  explicit ConsoleFixture(bool screen = false)
      : keys(&clock, /*interactive=*/screen), console(keys, clock, screen) {
    if (screen) keys.keep_open();
  }

  // Runs `step`; the exit status when it ended the run, nothing when it returned.
  template <typename Step>
  std::optional<int> ends(Step&& step) {
    try {
      step();
    } catch (const RunEnded& ended) {
      return ended.exit_status;
    }
    return std::nullopt;
  }

  // True when one of the lines shown is `line`.
  bool shows(const std::string& line) const {
    for (const std::string& text : console.texts())
      if (text == line) return true;
    return false;
  }
};

struct AtTerminal : ConsoleFixture {
  AtTerminal() : ConsoleFixture(/*screen=*/true) {}
};

struct FromPipe : ConsoleFixture {
  FromPipe() : ConsoleFixture(/*screen=*/false) {}
};

// Output into a file while a person answers at a terminal: a plain console whose lines go to
// `file` and which shows its questions on the person's terminal, `tty` (without colours,
// `rows` high). The keyboard never ends.
struct FileAndTerminal {
  platform::VirtualClock clock{36000.0};
  platform::ScriptedKeySource keys{&clock, /*interactive=*/true};
  std::string file, tty;
  PlainConsole console{keys, clock, [this](std::string_view b) {
                         file += b;
                         return true;
                       }};

  explicit FileAndTerminal(int rows = 25) {
    keys.keep_open();
    console.show_questions_on(std::make_unique<TerminalConsole>(
        keys, clock,
        [this](std::string_view b) {
          tty += b;
          return true;
        },
        /*colours=*/false, rows));
  }
};

}  // namespace orvu
