#include "tests/e2e/course_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Low byte first and signed: FE FF gives -2. The unsigned casts keep a byte of 128 or more from
// spreading its sign over the other one. Both bytes must lie inside the string.
int int16_at(const std::string& bytes, std::size_t at) {
  const auto lo = static_cast<unsigned char>(bytes[at]);
  const auto hi = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

float real_at(const std::string& bytes, std::size_t at) {
  std::uint32_t bits = 0;
  // Runs from the last byte to the first, so the first byte ends up lowest, the order real_bytes()
  // writes.
  for (int k = 3; k >= 0; --k)
    bits = bits << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return std::bit_cast<float>(bits);
}

std::string int16_bytes(int v) {
  // Keeps the low 16 bits, so -2 becomes FE FF and int16_at() reads it back as -2.
  const auto u = static_cast<std::uint16_t>(v);
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

std::string real_bytes(float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  std::string out;
  for (int k = 0; k < 4; ++k) out += static_cast<char>(bits >> (8 * k) & 0xFF);
  return out;
}

// Text that doesn't start with a number counts as 0, and a fraction is rounded: "12.5" gives 13.
long whole_number(const std::string& line) {
  return std::lround(std::strtod(line.c_str(), nullptr));
}

}  // namespace

int slots_of(const std::string& signature) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. Every other signature gets the smaller edition.
  return signature.rfind("orvp", 0) == 0 ? 120 : 55;
}
int tests_of(const std::string& signature) {
  return signature.rfind("orvp", 0) == 0 ? 90 : 40;
}

// Takes off the blanks that pad a fixed-width field; blanks at the front or inside stay.
std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The binary part after line 9: for s student places and n test places, the student blocks
// (names 22, homerooms 12, numbers 12, then four blocks of integers) take 54 bytes a
// place; the test blocks (names 6, descriptions 44, extras 8, weights 4, maximum scores 2,
// values 2) 66 bytes a test place; then the marks, test by test, places 0 to s each.
Course decode(const std::string& bytes) {
  Course c;
  std::size_t pos = 0;
  for (int i = 0; i < 9; ++i) {
    // Expects nine lines that each end in CR LF; the line ends are not kept in the header.
    const std::size_t end = bytes.find("\r\n", pos);
    c.header.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  const auto s = static_cast<std::size_t>(slots_of(c.header[0]));
  const auto n = static_cast<std::size_t>(tests_of(c.header[0]));
  const long online = whole_number(c.header[4]);
  const long tests = whole_number(c.header[5]);
  c.offline = static_cast<int>(whole_number(c.header[6]));
  c.value_8 = static_cast<float>(std::strtod(c.header[7].c_str(), nullptr));
  c.value_9 = whole_number(c.header[8]);
  for (std::size_t i = 0; i < static_cast<std::size_t>(online); ++i) {
    Student st;
    st.name = trim_right(bytes.substr(pos + 22 * i, 22));
    // A block holds one field for all s places, so its start is the sum of the widths before it
    // times s. With s = 55, the homeroom of student i = 2 is at pos + 22 * 55 + 12 * 2 = pos +
    // 1234.
    st.homeroom = trim_right(bytes.substr(pos + 22 * s + 12 * i, 12));
    st.number = trim_right(bytes.substr(pos + 34 * s + 12 * i, 12));
    st.absences = int16_at(bytes, pos + 46 * s + 2 * i);
    st.unauthorised = int16_at(bytes, pos + 48 * s + 2 * i);
    st.lates = int16_at(bytes, pos + 50 * s + 2 * i);
    st.average = int16_at(bytes, pos + 52 * s + 2 * i);
    c.online.push_back(st);
  }
  const std::size_t t0 = pos + 54 * s;                               // the test blocks
  // With s = 55 and n = 40 the binary part needs 2970 + 2640 + 4 * 56 * 41 = 14,794 bytes. A
  // shorter one returns the students with no tests or marks.
  if (bytes.size() < t0 + 66 * n + 4 * (s + 1) * (n + 1)) return c;  // no tests to decode
  for (std::size_t j = 0; j < static_cast<std::size_t>(tests); ++j) {
    Test t;
    t.name = trim_right(bytes.substr(t0 + 6 * j, 6));
    t.description = trim_right(bytes.substr(t0 + 6 * n + 44 * j, 44));
    t.extra = trim_right(bytes.substr(t0 + 50 * n + 8 * j, 8));
    t.weight = real_at(bytes, t0 + 58 * n + 4 * j);
    t.max_score = int16_at(bytes, t0 + 62 * n + 2 * j);
    t.value = int16_at(bytes, t0 + 64 * n + 2 * j);
    c.tests.push_back(t);
  }
  const std::size_t m0 = t0 + 66 * n;
  // Counts from 1 because place 0 of both students and tests holds no mark. With s = 55, the first
  // student's mark in the first test is real number 1 * 56 + 1 = 57, at m0 + 228. The file runs
  // test by test, but the rows built here run student by student.
  for (std::size_t i = 1; i <= c.online.size(); ++i) {
    std::vector<float> row;
    for (std::size_t j = 1; j <= c.tests.size(); ++j)
      row.push_back(real_at(bytes, m0 + 4 * (j * (s + 1) + i)));
    c.marks.push_back(row);
  }
  return c;
}

std::string encode(const Course& c) {
  const int s = slots_of(c.header[0]), n = tests_of(c.header[0]);
  std::string bytes;
  for (const std::string& line : c.header) bytes += line + "\r\n";
  auto text_block = [&](auto& items, int places, int width, auto field) {
    for (int i = 0; i < places; ++i) {
      std::string t = i < static_cast<int>(items.size()) ? field(items[i]) : "";
      // The resize both pads a short text with blanks and cuts a long one, so the blocks after it
      // keep their offsets.
      t.resize(static_cast<std::size_t>(width), ' ');
      bytes += t;
    }
  };
  // Unused places are filled with zeros, again to hold the later offsets.
  auto number_block = [&](auto& items, int places, auto field) {
    for (int i = 0; i < places; ++i)
      bytes += i < static_cast<int>(items.size()) ? field(items[i]) : int16_bytes(0);
  };
  text_block(c.online, s, 22, [](const Student& st) { return st.name; });
  text_block(c.online, s, 12, [](const Student& st) { return st.homeroom; });
  text_block(c.online, s, 12, [](const Student& st) { return st.number; });
  number_block(c.online, s, [](const Student& st) { return int16_bytes(st.absences); });
  number_block(c.online, s, [](const Student& st) { return int16_bytes(st.unauthorised); });
  number_block(c.online, s, [](const Student& st) { return int16_bytes(st.lates); });
  number_block(c.online, s, [](const Student& st) { return int16_bytes(st.average); });
  text_block(c.tests, n, 6, [](const Test& t) { return t.name; });
  text_block(c.tests, n, 44, [](const Test& t) { return t.description; });
  text_block(c.tests, n, 8, [](const Test& t) { return t.extra; });
  for (int j = 0; j < n; ++j)
    bytes += real_bytes(j < static_cast<int>(c.tests.size()) ? c.tests[j].weight : 0.0f);
  number_block(c.tests, n, [](const Test& t) { return int16_bytes(t.max_score); });
  number_block(c.tests, n, [](const Test& t) { return int16_bytes(t.value); });
  // Place 0 of each direction is written as 0.0, giving (n + 1) * (s + 1) reals. A mark missing
  // from a short row is written as 0.0 as well.
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= s; ++i) {
      const bool held = i >= 1 && j >= 1 && i <= static_cast<int>(c.marks.size()) &&
                        j <= static_cast<int>(c.marks[i - 1].size());
      bytes += real_bytes(held ? c.marks[i - 1][j - 1] : 0.0f);
    }
  }
  return bytes;
}

std::string encode(const std::string& signature, const std::string& school,
                   const std::string& description, const std::vector<Student>& students) {
  Course c;
  c.header = {signature, school, "555-0199", description, std::to_string(students.size()),
              "0",       "0",    "0",        "0"};
  c.online = students;
  return encode(c);
}

std::string apostrophes(std::string s) {
  std::replace(s.begin(), s.end(), '"', '\'');
  return s;
}

std::string file_date(const std::string& path) {
  struct stat st {};
  // A file that can't be examined gives an empty date.
  if (::stat(path.c_str(), &st) != 0) return "";
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

std::string expected_asc(const Course& c, const Export& e) {
  std::string out;
  for (const Student& st : c.online) {
    // Texts stand between double quotation marks, so one inside a name would end its field early;
    // apostrophes() prevents that. The school is cut to 50 characters, the width it has in the SDF
    // form.
    out += "0,\"" + apostrophes(st.name) + "\",\"" + apostrophes(st.number) + "\",\"" +
           apostrophes(st.homeroom) + "\",\"" + apostrophes(c.header[1].substr(0, 50)) + "\",\"" +
           apostrophes(c.header[2]) + "\",\"" + e.course_name + "\",\"" + apostrophes(e.teacher) +
           "\",\"" + e.date + "\",\"" + apostrophes(c.header[3]) + "\"," +
           std::to_string(st.average) + "," + std::to_string(st.absences) + "," +
           std::to_string(st.unauthorised) + "," + std::to_string(st.lates) + "\r\n";
  }
  // The closing byte 1A is the DOS end-of-file mark, present even with no students.
  return out + "\x1a";
}

std::string expected_sdf(const Course& c, const Export& e) {
  std::string out;
  for (const Student& st : c.online) {
    char line[300];
    std::snprintf(
        line, sizeof line,
        "%10s%-22.22s%-12.12s%-12.12s%-50.50s%-14.14s%-8.8s%-26.26s%-8.8s%-60.60s%3d%3d%3d%3d\r\n",
        "0", apostrophes(st.name).c_str(), apostrophes(st.number).c_str(),
        apostrophes(st.homeroom).c_str(), apostrophes(c.header[1]).c_str(),
        apostrophes(c.header[2]).c_str(), e.course_name.c_str(), apostrophes(e.teacher).c_str(),
        e.date.c_str(), apostrophes(c.header[3]).c_str(), st.average, st.absences, st.unauthorised,
        st.lates);
    // The texts take 222 characters, the four numbers 12 and the line end 2. The precisions cut
    // long texts, but a number of more than three digits would widen the line and fail here.
    EXPECT_EQ(std::string(line).size(), 236u);
    out += line;
  }
  return out + "\x1a";
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Subfolders are left out, and files are keyed by bare name.
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = read_file(entry.path().string());
  }
  return files;
}

std::string samples_copy(const std::string& name) {
  const std::string dir = make_scratch_dir(name);
  for (const auto& entry : fs::directory_iterator(ORVU_SAMPLES_DIR)) {
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
  }
  return dir;
}

// Compares the last four characters, so the suffix must be four long, such as ".ORX". The names
// are sorted because a directory is listed in no set order.
std::vector<std::string> names_with_suffix(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.size() > 4 && name.substr(name.size() - 4) == suffix)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string teacher_of(const std::string& dir) {
  const std::string bytes = read_file(dir + "/SET_UP.ORV");
  std::size_t pos = 0;
  for (int line = 1; line < 13; ++line) pos = bytes.find("\r\n", pos) + 2;
  const std::string name = bytes.substr(pos, bytes.find("\r\n", pos) - pos);
  // A name starting with a control character counts as none; the cast keeps bytes above 127 from
  // looking negative and so below 32.
  return name.empty() || static_cast<unsigned char>(name[0]) < 32 ? "" : name;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Moves on by one character, so overlapping matches count: "aa" is found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace e2e
