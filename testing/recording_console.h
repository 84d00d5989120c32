// A console for tests: it records what ORVU shows instead of showing it. Lines keep the
// colours their parts were printed in, and every beep, cursor change, screen clearing and
// countdown write is kept in order, so a test can check what a person would have seen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utility/base/console.h"

namespace orvu {

struct RecordedPart {
  std::string text;
  int colour = COLOUR_NORMAL;
  bool operator==(const RecordedPart&) const = default;
};

struct RecordedLine {
  std::vector<RecordedPart> parts;
  bool ended = false;  // false for the last line while it is still open

  std::string text() const;
  // The colour of the line's first printed character (of the colour in force at the line
  // end for an empty line).
  int colour() const { return parts.empty() ? end_colour : parts.front().colour; }
  int end_colour = COLOUR_NORMAL;
};

enum class EventKind { Text, LineEnd, Colour, Clear, Move, Cursor, Beep, Aside };

struct RecordedEvent {
  EventKind kind;
  std::string text;   // Text, Aside
  int colour = 0;     // Text, Colour, Aside
  int row = 0;        // Move
  int column = 0;     // Move, Aside
  bool flag = false;  // Cursor: shown; Aside: absolute column
};

class RecordingConsole : public Console {
 public:
  // `screen` decides whether the console passes for a terminal (pages pause, corners
  // flash) or for a pipe.
  RecordingConsole(platform::KeySource& keys, platform::Clock& clock, bool screen = false,
                   int rows = 25)
      : Console(keys, clock), screen_(screen), rows_(rows) {}

  void print(std::string_view text) override;
  void end_line() override;
  void clear_screen() override;
  void move_cursor(int row, int column) override;
  void show_cursor(bool visible) override;
  void beep() override;
  void write_aside(std::string_view text, int colour, int column, AsideColumn from) override;
  bool is_screen() const override { return screen_; }
  int screen_rows() const override { return rows_; }

  const std::vector<RecordedEvent>& events() const { return events_; }
  // Every line printed so far (the open last line included when it has text).
  std::vector<RecordedLine> lines() const;
  // The texts of lines(), in order.
  std::vector<std::string> texts() const;
  // All text as a pipe would carry it: the lines joined with "\n".
  std::string transcript() const;
  int beeps() const;
  bool cursor_visible() const { return cursor_visible_; }
  // The texts written beside the cursor (the countdown), in order.
  std::vector<std::string> asides() const;
  void clear_record() { events_.clear(); }

 protected:
  void colour_changed(int colour) override;

 private:
  bool screen_;
  int rows_;
  bool cursor_visible_ = true;
  std::vector<RecordedEvent> events_;
};

}  // namespace orvu
