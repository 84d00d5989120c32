// For tests: a console on a virtual clock with scripted keys that records what it shows,
// and an in-memory disk.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "utility/base/console_helpers.h"
#include "utility/base/console_recording.h"

namespace orvu {

struct ConsoleFixture {
  platform::VirtualClock clock{36000.0};
  platform::ScriptedKeySource keys;
  RecordingConsole console;
  platform::MemoryFileSystem disk;

  // `screen`: a person at a terminal (keys typed, the keyboard never ends) rather than a
  // script with piped input.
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

  bool shows(const std::string& line) const {
    for (const std::string& text : console.texts())
      if (text == line) return true;
    return false;
  }
};

}  // namespace orvu
