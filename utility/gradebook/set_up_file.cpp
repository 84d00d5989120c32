#include "utility/gradebook/set_up_file.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/file_system.h"
#include "utility/base/format.h"

namespace orvu {
namespace {

// A whole number as the set-up file's number lines give it, kept within 16 bits.
std::int16_t whole_value(std::string_view line) {
  const double value = round_whole(decimal_value(line));
  if (value > std::numeric_limits<std::int16_t>::max())
    return std::numeric_limits<std::int16_t>::max();
  if (value < std::numeric_limits<std::int16_t>::min())
    return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(value);
}

// The number of letter grades that line 1 announces; a negative count means none.
int letter_grade_count_of(std::string_view first_line) {
  return std::max<int>(0, whole_value(first_line));
}

// Reads one line of at most `limit` characters starting at `pos`. A line ends at CR LF;
// when `limit` characters have been taken, a CR LF right after them still ends the line,
// otherwise the rest of the line is read as the next line. False when the bytes end before
// the line has ended (a line that ends the file without CR LF is not read).
bool take_line(std::string_view bytes, std::size_t& pos, std::size_t limit, std::string& line) {
  line.clear();
  std::size_t i = pos;
  while (true) {
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') {
      pos = i + 2;
      return true;
    }
    if (i >= bytes.size()) return false;
    if (line.size() == limit) {
      pos = i;
      return true;
    }
    line += bytes[i++];
  }
}

}  // namespace

SetUpLines split_set_up_lines(std::string_view bytes) {
  SetUpLines result;
  std::size_t pos = 0;
  std::string line;
  if (!take_line(bytes, pos, SET_UP_FIRST_LINE_LIMIT, line)) return result;
  result.lines.push_back(line);
  const std::size_t needed = static_cast<std::size_t>(SET_UP_FIXED_LINES) +
                             3u * static_cast<std::size_t>(letter_grade_count_of(line));
  while (result.lines.size() < needed) {
    if (!take_line(bytes, pos, SET_UP_LINE_LIMIT, line)) return result;
    result.lines.push_back(line);
  }
  result.complete = true;
  return result;
}

SetUpData set_up_fields(const std::vector<std::string>& lines) {
  static const std::string empty;
  const auto line = [&](int number) -> const std::string& {
    return number >= 1 && static_cast<std::size_t>(number) <= lines.size() ? lines[number - 1]
                                                                           : empty;
  };

  SetUpData data;
  const int count = letter_grade_count_of(line(1));
  data.letter_grade_count = static_cast<std::int16_t>(count);
  if (!line(5).empty()) data.printer_name = line(5).substr(1);
  for (int k = 0; k < 7; ++k) data.printer_codes[k] = line(6 + k);  // lines 6-12
  data.printer_codes[7] = line(14);
  for (int k = 0; k < 4; ++k) data.printer_codes[8 + k] = line(15 + k);  // lines 15-18
  const std::string& teacher = line(13);
  if (!teacher.empty() && static_cast<unsigned char>(teacher[0]) >= 32) data.teacher_name = teacher;
  data.pass_mark = whole_value(line(19));
  for (int k = 0; k < FIELD_LABEL_COUNT; ++k) data.field_labels[k] = line(20 + k);
  data.letter_grades.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const int first = SET_UP_FIXED_LINES + 1 + 3 * k;
    data.letter_grades.push_back(
        {line(first), whole_value(line(first + 1)), whole_value(line(first + 2))});
  }
  return data;
}

SetUpFile load_set_up_file(platform::FileSystem& files, std::string_view source_dir) {
  SetUpFile result;
  std::unique_ptr<platform::File> file;
  for (std::string_view name : {SET_UP_FILE_NAME, SET_UP_FILE_NAME_PLUS}) {
    file = files.open_read(std::string(source_dir) + std::string(name));
    if (file) {
      result.file_name = name;
      break;
    }
  }
  if (!file) return result;

  // Only the needed lines are read; the rest of the file is never looked at.
  std::string bytes;
  SetUpLines lines;
  char buffer[4096];
  while (true) {
    const long count = file->read(buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
    lines = split_set_up_lines(bytes);
    if (lines.complete) break;
  }
  file->close();
  lines = split_set_up_lines(bytes);
  result.status = lines.complete ? SetUpStatus::Read : SetUpStatus::Unreadable;
  result.data = set_up_fields(lines.lines);
  return result;
}

}  // namespace orvu
