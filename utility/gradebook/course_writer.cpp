// Writing a course file.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "utility/gradebook/course_file.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

namespace {

// Fills the binary part of the file image, made beforehand at its size, from the front; the
// numbers come out little-endian on any machine.
class ImageWriter {
 public:
  explicit ImageWriter(char* at) : at_(at) {}
  void text(std::string_view text, int width) {
    const auto w = static_cast<std::size_t>(width);
    const std::size_t kept = std::min(text.size(), w);
    std::memcpy(at_, text.data(), kept);
    std::memset(at_ + kept, ' ', w - kept);
    at_ += w;
  }
  void int16(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    *at_++ = static_cast<char>(bits & 0xFF);
    *at_++ = static_cast<char>(bits >> 8);
  }
  void real(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) *at_++ = static_cast<char>((bits >> shift) & 0xFF);
  }
  // Marks in memory order, which is the file's on a little-endian machine.
  void reals(const std::vector<float>& values) {
    if constexpr (std::endian::native == std::endian::little && sizeof(float) == 4) {
      std::memcpy(at_, values.data(), values.size() * sizeof(float));
      at_ += values.size() * sizeof(float);
    } else {
      for (float value : values) real(value);
    }
  }

 private:
  char* at_;
};

// Why the reader would not take this text, written with CR LF, back as one header line.
std::optional<std::string> header_line_problem(int number, std::string_view line) {
  const std::string which = "Header line " + std::to_string(number);
  if (line.size() > static_cast<std::size_t>(MAX_HEADER_LINE_LENGTH))
    return which + " is longer than 60 characters.";
  // A CR or an LF alone passes; the pair would split this line in two when read, and shift every
  // line after it.
  if (line.find("\r\n") != std::string_view::npos) return which + " holds a line end.";
  if (!line.empty() && line.front() == END_OF_FILE_BYTE)
    return which + " starts with an end-of-file mark.";
  return std::nullopt;
}

}  // namespace

// Gives the first problem found, header lines before counts, or nothing when the course can be
// written in this edition. Header lines are numbered from 1.
std::optional<std::string> course_write_problem(const CourseData& course, Edition edition) {
  for (int number = 1; number <= HEADER_LINE_COUNT; ++number) {
    if (auto why = header_line_problem(number, course.header_line(number))) return why;
  }
  if (auto why = header_count_problem(STUDENTS_ONLINE_LINE, course.students_online, edition))
    return why;
  if (auto why = header_count_problem(TEST_COUNT_LINE, course.test_count, edition)) return why;
  return header_count_problem(STUDENTS_OFFLINE_LINE, course.students_offline, edition);
}

std::string course_file_image(const CourseData& course, Edition edition) {
  const EditionSizes sizes = edition_sizes(edition);
  const int s = sizes.student_slots;
  const int n = sizes.test_slots;

  std::string out;
  out.reserve(static_cast<std::size_t>(HEADER_LINE_COUNT * (MAX_HEADER_LINE_LENGTH + 2) +
                                       binary_part_size(edition)));
  for (const std::string& line : course.header_lines) {
    out += line;
    out += "\r\n";
  }
  const std::size_t header_size = out.size();
  out.resize(header_size + static_cast<std::size_t>(binary_part_size(edition)));

  ImageWriter put(out.data() + header_size);
  for (int i = 1; i <= s; ++i) put.text(course.student(i).student_name, STUDENT_NAME_WIDTH);
  for (int i = 1; i <= s; ++i) put.text(course.student(i).homeroom, HOMEROOM_WIDTH);
  for (int i = 1; i <= s; ++i) put.text(course.student(i).student_number, STUDENT_NUMBER_WIDTH);
  for (int i = 1; i <= s; ++i) put.int16(course.student(i).absences);
  for (int i = 1; i <= s; ++i) put.int16(course.student(i).unauthorised_absences);
  for (int i = 1; i <= s; ++i) put.int16(course.student(i).lates);
  for (int i = 1; i <= s; ++i) put.int16(course.student(i).student_average);

  for (int j = 1; j <= n; ++j) put.text(course.test(j).test_name, TEST_NAME_WIDTH);
  for (int j = 1; j <= n; ++j) put.text(course.test(j).test_description, TEST_DESCRIPTION_WIDTH);
  for (int j = 1; j <= n; ++j) put.text(course.test(j).test_extra, TEST_EXTRA_WIDTH);
  for (int j = 1; j <= n; ++j) put.real(course.test(j).weight);
  for (int j = 1; j <= n; ++j) put.int16(course.test(j).max_score);
  for (int j = 1; j <= n; ++j) put.int16(course.test(j).test_value);

  if (course.marks.student_slots() == s && course.marks.test_slots() == n) {
    put.reals(course.marks.test_major());
  } else {
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= s; ++i) put.real(course.mark(i, j));
  }
  return out;
}

// The check comes before the first byte, so a refused course leaves the target untouched. Closing
// the target is left to the caller.
Problem write_course_file(platform::File& target, const CourseData& course, Edition edition) {
  if (auto why = course_write_problem(course, edition))
    return Problem::write_failed({"Cannot write file.", *why});
  if (!target.write(course_file_image(course, edition))) return Problem::write_failed();
  return {};
}

Problem replace_course_file(JobTargets& targets, std::string_view target_name,
                            const CourseData& course, Edition edition) {
  const std::string name(target_name);
  const std::string target = targets.dir() + name;
  if (auto why = course_write_problem(course, edition))
    return Problem::write_failed({"Cannot write " + target, *why});
  // The new course is written beside the old one and takes its place only once it is all
  // on the disk; until then, and after any failure, the file is as it was. The teacher's file
  // reached through a link is the one filled.
  platform::File* file = targets.create_replacement(name, platform::LinkRule::ReplaceLinkedFile);
  if (!file) return Problem::write_failed({"Cannot write " + target});
  Problem problem = write_course_file(*file, course, edition);
  if (problem.none() && !file->close()) problem = Problem::write_failed();
  return problem;
}

}  // namespace orvu
