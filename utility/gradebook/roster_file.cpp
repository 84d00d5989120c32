#include "utility/gradebook/roster_file.h"

#include <algorithm>

#include "utility/base/format.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

namespace {

constexpr char QUOTE = '"';

std::string without_quotes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), QUOTE, '\'');
  return out;
}

// Characters `from` to `from + width - 1` (counted from 0) of the line, trimmed.
std::string column(std::string_view line, std::size_t from, std::size_t width) {
  if (from >= line.size()) return "";
  return trim_blanks(line.substr(from, width));
}

}  // namespace

RosterForm roster_form_of_style(std::string_view roster_style) {
  return roster_style == "C" ? RosterForm::Quoted : RosterForm::FixedWidth;
}

std::string roster_line(const RosterEntry& entry, RosterForm form) {
  const std::string name = without_quotes(entry.student_name);
  const std::string homeroom = without_quotes(entry.homeroom);
  const std::string number = without_quotes(entry.student_number);
  if (form == RosterForm::FixedWidth) {
    return pad_right(name, STUDENT_NAME_WIDTH) + pad_right(homeroom, HOMEROOM_WIDTH) +
           pad_right(number, STUDENT_NUMBER_WIDTH) + "\r\n";
  }
  auto cut = [](const std::string& text, int width) {
    return text.substr(0, static_cast<std::size_t>(width));
  };
  return "\"" + cut(name, STUDENT_NAME_WIDTH) + "\",\"" + cut(homeroom, HOMEROOM_WIDTH) + "\",\"" +
         cut(number, STUDENT_NUMBER_WIDTH) + "\"\r\n";
}

void RosterLineReader::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (ended_) return;
    add_byte(c);
  }
}

void RosterLineReader::add_byte(char c) {
  if (after_cr_) {
    after_cr_ = false;
    if (c == '\n') {
      end_line();
      return;
    }
    // A CR alone is part of the line.
    if (piece_.size() == ROSTER_PIECE_LIMIT) end_piece();
    piece_ += '\r';
  }
  if (c == '\r') {
    after_cr_ = true;
    line_started_ = true;
    return;
  }
  if (!line_started_ && c == END_OF_FILE_BYTE) {
    ended_ = true;
    return;
  }
  line_started_ = true;
  if (piece_.size() == ROSTER_PIECE_LIMIT) end_piece();
  piece_ += c;
}

void RosterLineReader::end_piece() {
  std::string trimmed = trim_blanks(piece_);
  piece_.clear();
  if (trimmed.empty()) return;
  ++pending_count_;
  if (kept_.size() + pending_.size() < keep_) pending_.push_back(std::move(trimmed));
}

void RosterLineReader::end_line() {
  end_piece();
  count_ += pending_count_;
  for (std::string& line : pending_) kept_.push_back(std::move(line));
  pending_.clear();
  pending_count_ = 0;
  line_started_ = false;
}

std::string trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

RosterForm roster_form_of_first_line(std::string_view first_line) {
  return !first_line.empty() && first_line.front() == QUOTE ? RosterForm::Quoted
                                                            : RosterForm::FixedWidth;
}

RosterEntry fixed_width_values(std::string_view line) {
  constexpr auto name = static_cast<std::size_t>(STUDENT_NAME_WIDTH);
  constexpr auto homeroom = static_cast<std::size_t>(HOMEROOM_WIDTH);
  constexpr auto number = static_cast<std::size_t>(STUDENT_NUMBER_WIDTH);
  return {column(line, 0, name), column(line, name, homeroom),
          column(line, name + homeroom, number)};
}

QuotedValues quoted_values(std::string_view line) {
  QuotedValues result;
  std::string* values[] = {&result.entry.student_name, &result.entry.homeroom,
                           &result.entry.student_number};
  const std::size_t widths[] = {static_cast<std::size_t>(STUDENT_NAME_WIDTH),
                                static_cast<std::size_t>(HOMEROOM_WIDTH),
                                static_cast<std::size_t>(STUDENT_NUMBER_WIDTH)};
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    const std::size_t open = line.find(QUOTE, at);
    if (open == std::string_view::npos) break;
    ++result.marks;
    const std::size_t close = line.find(QUOTE, open + 1);
    if (close == std::string_view::npos) break;
    ++result.marks;
    *values[k] = trim_blanks(line.substr(open + 1, close - open - 1).substr(0, widths[k]));
    at = close + 1;
  }
  return result;
}

}  // namespace orvu
