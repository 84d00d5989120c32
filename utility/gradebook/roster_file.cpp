#include "utility/gradebook/roster_file.h"

#include <algorithm>

#include "platform/cp437.h"
#include "utility/base/format.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

namespace {

constexpr char QUOTE = '"';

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
  std::string line;
  append_roster_line(line, entry.student_name, entry.homeroom, entry.student_number, form);
  return line;
}

void append_roster_line(std::string& out, std::string_view student_name, std::string_view homeroom,
                        std::string_view student_number, RosterForm form) {
  const std::size_t start = out.size();
  out.resize(start + ROSTER_LINE_ROOM);
  const char* end =
      put_roster_line(out.data() + start, student_name, homeroom, student_number, form);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

namespace {

// A text cut to its width, with its double quotes apostrophes (most texts have none).
char* put_roster_text(char* at, std::string_view text, int width) {
  const std::string_view kept = text.substr(0, static_cast<std::size_t>(width));
  char* const end = put_text(at, kept);
  if (kept.find(QUOTE) != std::string_view::npos) std::replace(at, end, QUOTE, '\'');
  return end;
}

}  // namespace

char* put_roster_line(char* at, std::string_view student_name, std::string_view homeroom,
                      std::string_view student_number, RosterForm form) {
  static_assert(ROSTER_LINE_WIDTH == STUDENT_NAME_WIDTH + HOMEROOM_WIDTH + STUDENT_NUMBER_WIDTH);
  if (form == RosterForm::FixedWidth) {
    // Each text at its columns, the rest of them blanks.
    std::fill_n(at, ROSTER_LINE_WIDTH, ' ');
    put_roster_text(at, student_name, STUDENT_NAME_WIDTH);
    put_roster_text(at + STUDENT_NAME_WIDTH, homeroom, HOMEROOM_WIDTH);
    put_roster_text(at + STUDENT_NAME_WIDTH + HOMEROOM_WIDTH, student_number, STUDENT_NUMBER_WIDTH);
    at += ROSTER_LINE_WIDTH;
  } else {
    *at++ = QUOTE;
    at = put_roster_text(at, student_name, STUDENT_NAME_WIDTH);
    at = put_text(at, "\",\"");
    at = put_roster_text(at, homeroom, HOMEROOM_WIDTH);
    at = put_text(at, "\",\"");
    at = put_roster_text(at, student_number, STUDENT_NUMBER_WIDTH);
    *at++ = QUOTE;
  }
  return put_text(at, "\r\n");
}

namespace {

constexpr char32_t BYTE_ORDER_MARK = 0xFEFF;
constexpr char32_t NOT_UTF8 = 0xFFFD;  // bytes that are no UTF-8 character

// How many bytes a UTF-8 character that begins with `lead` takes; 0 when no character of
// several bytes begins with it.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

void RosterLineReader::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (ended_) return;
    take_byte(static_cast<unsigned char>(c));
  }
}

void RosterLineReader::finish() {
  if (ended_) return;
  if (!sequence_.empty()) {  // the file ends inside a character
    sequence_.clear();
    utf8_valid_ = false;
    take_character(NOT_UTF8);
  }
  // A CR as the last byte is a line end cut short, and an end byte there ends the file
  // after its last line.
  after_cr_ = false;
  if (last_byte_ == END_OF_FILE_BYTE && !piece_.empty() && piece_.back() == END_OF_FILE_BYTE)
    piece_.pop_back();
  if (line_started_) end_line();
}

void RosterLineReader::take_byte(unsigned char b) {
  last_byte_ = b;
  if (text_ == RosterText::CodePage437) add_byte(static_cast<char>(b));
  if (!sequence_.empty()) {
    if (is_continuation(b)) {
      sequence_ += static_cast<char>(b);
      if (sequence_.size() == sequence_length_) take_sequence_end();
      return;
    }
    // A character cut short; the byte after it begins anew.
    sequence_.clear();
    utf8_valid_ = false;
    take_character(NOT_UTF8);
  }
  if (b < 0x80) {
    take_character(b);
    return;
  }
  sequence_length_ = utf8_length(b);
  if (sequence_length_ == 0) {
    utf8_valid_ = false;
    take_character(NOT_UTF8);
    return;
  }
  sequence_.assign(1, static_cast<char>(b));
}

void RosterLineReader::take_sequence_end() {
  const std::optional<platform::Utf8Char> decoded = platform::decode_utf8(sequence_);
  sequence_.clear();
  if (!decoded) {  // an overlong form, a surrogate, beyond U+10FFFF
    utf8_valid_ = false;
    take_character(NOT_UTF8);
    return;
  }
  multi_byte_ = true;
  take_character(decoded->code);
}

void RosterLineReader::take_character(char32_t code) {
  const bool first = at_file_start_;
  at_file_start_ = false;
  if (text_ != RosterText::Utf8) return;  // the bytes went in as they are
  if (code < 0x80) {
    add_byte(static_cast<char>(code));
    return;
  }
  if (first && code == BYTE_ORDER_MARK) return;
  // The gradebook keeps the byte of code page 437; a glyph the PC shows for a control byte
  // (a smiling face for 0x01, an arrow for 0x1A) would be that control byte in the file.
  const std::optional<unsigned char> byte = platform::unicode_to_cp437(code);
  if (byte && *byte >= 0x80) {
    add_byte(static_cast<char>(*byte));
    return;
  }
  add_byte('?');
  if (piece_lacking_ == 0) piece_lacking_ = code;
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
  if (c == '\n') {  // an LF alone ends the line as CR LF does
    end_line();
    return;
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
  const char32_t lacking = piece_lacking_;
  piece_lacking_ = 0;
  if (trimmed.empty()) return;
  ++pending_count_;
  const std::size_t kept = kept_.size() + pending_.size();
  if (kept >= keep_) return;
  if (lacking != 0 && !pending_lacking_) pending_lacking_ = {kept, line_number_, lacking};
  pending_.push_back(std::move(trimmed));
}

void RosterLineReader::end_line() {
  end_piece();
  count_ += pending_count_;
  for (std::string& line : pending_) kept_.push_back(std::move(line));
  if (!lacking_) lacking_ = pending_lacking_;
  pending_lacking_.reset();
  pending_.clear();
  pending_count_ = 0;
  line_started_ = false;
  ++line_number_;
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
