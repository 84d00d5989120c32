/*
 * Turns console calls into events in one ordered list and works out the views of the output from
 * that list on demand. lines() folds text and line-end events into coloured parts and texts()
 * builds on it, while transcript(), beeps() and asides() scan the events themselves. Cursor
 * visibility is held apart from the list, so clear_record() leaves it as it was.
 */
#include "testing/recording_console.h"

namespace orvu {

std::string RecordedLine::text() const {
  std::string all;
  for (const RecordedPart& part : parts) all += part.text;
  return all;
}

void RecordingConsole::print(std::string_view text) {
  // An empty print leaves no event, so lines() never builds a part without text.
  if (!text.empty()) events_.push_back({EventKind::Text, std::string(text), colour()});
}

void RecordingConsole::end_line() {
  // The colour is kept because an empty line has no part to take one from.
  events_.push_back({EventKind::LineEnd, "", colour()});
}

void RecordingConsole::clear_screen() {
  events_.push_back({EventKind::Clear, ""});
}

void RecordingConsole::move_cursor(int row, int column) {
  RecordedEvent e{EventKind::Move, ""};
  e.row = row;
  e.column = column;
  events_.push_back(e);
}

void RecordingConsole::show_cursor(bool visible) {
  cursor_visible_ = visible;
  RecordedEvent e{EventKind::Cursor, ""};
  e.flag = visible;
  events_.push_back(e);
}

void RecordingConsole::beep() {
  events_.push_back({EventKind::Beep, ""});
}

void RecordingConsole::write_aside(std::string_view text, int colour, int column,
                                   AsideColumn from) {
  RecordedEvent e{EventKind::Aside, std::string(text), colour};
  e.column = column;
  e.flag = from == AsideColumn::Absolute;
  events_.push_back(e);
}

void RecordingConsole::colour_changed(int colour) {
  events_.push_back({EventKind::Colour, "", colour});
}

std::vector<RecordedLine> RecordingConsole::lines() const {
  std::vector<RecordedLine> result;
  RecordedLine current;
  for (const RecordedEvent& e : events_) {
    if (e.kind == EventKind::Text) {
      // Neighbouring prints in one colour merge: "ab" then "c" give a single part "abc".
      if (!current.parts.empty() && current.parts.back().colour == e.colour) {
        current.parts.back().text += e.text;
      } else {
        current.parts.push_back({e.text, e.colour});
      }
    } else if (e.kind == EventKind::LineEnd) {
      current.ended = true;
      current.end_colour = e.colour;
      result.push_back(std::move(current));
      // A moved-from line has unspecified contents, so a new one replaces it before the next
      // event.
      current = RecordedLine{};
    }
  }
  // An open line with text is returned with ended still false; without text it is left out.
  if (!current.parts.empty()) {
    current.end_colour = current.parts.back().colour;
    result.push_back(std::move(current));
  }
  return result;
}

std::vector<std::string> RecordingConsole::texts() const {
  std::vector<std::string> result;
  for (const RecordedLine& line : lines()) result.push_back(line.text());
  return result;
}

std::string RecordingConsole::transcript() const {
  std::string all;
  for (const RecordedEvent& e : events_) {
    if (e.kind == EventKind::Text) all += e.text;
    if (e.kind == EventKind::LineEnd) all += '\n';
  }
  return all;
}

int RecordingConsole::beeps() const {
  int count = 0;
  for (const RecordedEvent& e : events_) count += e.kind == EventKind::Beep;
  return count;
}

std::vector<std::string> RecordingConsole::asides() const {
  std::vector<std::string> result;
  for (const RecordedEvent& e : events_)
    if (e.kind == EventKind::Aside) result.push_back(e.text);
  return result;
}

}  // namespace orvu
