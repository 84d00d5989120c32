// Writing a course file.

#include <bit>
#include <cstdint>

#include "utility/gradebook/course_file.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

namespace {

void put_text(std::string& out, std::string_view text, int width) {
  const auto w = static_cast<std::size_t>(width);
  const std::string_view kept = text.substr(0, w);
  out += kept;
  out.append(w - kept.size(), ' ');
}

void put_int16(std::string& out, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out += static_cast<char>(bits & 0xFF);
  out += static_cast<char>(bits >> 8);
}

void put_real(std::string& out, float value) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k, bits >>= 8) out += static_cast<char>(bits & 0xFF);
}

// Why the reader would not take this text, written with CR LF, back as one header line.
std::optional<std::string> header_line_problem(int number, std::string_view line) {
  const std::string which = "Header line " + std::to_string(number);
  if (line.size() > static_cast<std::size_t>(MAX_HEADER_LINE_LENGTH))
    return which + " is longer than 60 characters.";
  if (line.find("\r\n") != std::string_view::npos) return which + " holds a line end.";
  if (!line.empty() && line.front() == END_OF_FILE_BYTE) return which + " starts with an end-of-file mark.";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> course_write_problem(const CourseData& course, Edition edition) {
  for (int number = 1; number <= HEADER_LINE_COUNT; ++number) {
    if (auto why = header_line_problem(number, course.header_line(number))) return why;
  }
  if (auto why = header_count_problem(STUDENTS_ONLINE_LINE, course.students_online, edition)) return why;
  if (auto why = header_count_problem(TEST_COUNT_LINE, course.test_count, edition)) return why;
  return header_count_problem(STUDENTS_OFFLINE_LINE, course.students_offline, edition);
}

std::string course_file_image(const CourseData& course, Edition edition) {
  const EditionSizes sizes = edition_sizes(edition);
  const int s = sizes.student_slots;
  const int n = sizes.test_slots;

  std::string out;
  out.reserve(static_cast<std::size_t>(HEADER_LINE_COUNT * (MAX_HEADER_LINE_LENGTH + 2) + binary_part_size(edition)));
  for (const std::string& line : course.header_lines) {
    out += line;
    out += "\r\n";
  }

  for (int i = 1; i <= s; ++i) put_text(out, course.student(i).student_name, STUDENT_NAME_WIDTH);
  for (int i = 1; i <= s; ++i) put_text(out, course.student(i).homeroom, HOMEROOM_WIDTH);
  for (int i = 1; i <= s; ++i) put_text(out, course.student(i).student_number, STUDENT_NUMBER_WIDTH);
  for (int i = 1; i <= s; ++i) put_int16(out, course.student(i).absences);
  for (int i = 1; i <= s; ++i) put_int16(out, course.student(i).unauthorised_absences);
  for (int i = 1; i <= s; ++i) put_int16(out, course.student(i).lates);
  for (int i = 1; i <= s; ++i) put_int16(out, course.student(i).student_average);

  for (int j = 1; j <= n; ++j) put_text(out, course.test(j).test_name, TEST_NAME_WIDTH);
  for (int j = 1; j <= n; ++j) put_text(out, course.test(j).test_description, TEST_DESCRIPTION_WIDTH);
  for (int j = 1; j <= n; ++j) put_text(out, course.test(j).test_extra, TEST_EXTRA_WIDTH);
  for (int j = 1; j <= n; ++j) put_real(out, course.test(j).weight);
  for (int j = 1; j <= n; ++j) put_int16(out, course.test(j).max_score);
  for (int j = 1; j <= n; ++j) put_int16(out, course.test(j).test_value);

  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= s; ++i) put_real(out, course.mark(i, j));
  return out;
}

Problem write_course_file(platform::File& target, const CourseData& course, Edition edition) {
  if (auto why = course_write_problem(course, edition)) return Problem::write_failed({"Cannot write file.", *why});
  if (!target.write(course_file_image(course, edition))) return Problem::write_failed();
  return {};
}

}  // namespace orvu
