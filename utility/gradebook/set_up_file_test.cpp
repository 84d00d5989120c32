#include "utility/gradebook/set_up_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_file_system.h"

namespace orvu {
namespace {

// A set-up file of the given lines, each ended with CR LF.
std::string file_of(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Lines 1 to 23 + 3n of a typical set-up file with two letter grades.
std::vector<std::string> typical_lines() {
  return {
      "2",
      "x2",
      "x3",
      "x4",
      "*LaserJet",
      "\x1b"
      "E",
      "\x1b(s10H",
      "\x1b(s12H",
      "c9",
      "c10",
      "c11",
      "c12",
      "Ms. Rivera",
      "c14",
      "\x1b(s3B",
      "\x1b(s0B",
      "\x1b&d0D",
      "\x1b&d@",
      "50.4",
      "HR",
      "ID#",
      "L3",
      "L4",
      "A",
      "80",
      "100",
      "B",
      "65.5",
      "79",
  };
}

TEST(SetUpLines, ReadsExactlyTheNeededLines) {
  auto lines = typical_lines();
  const std::string bytes = file_of(lines) + "extra line\r\nmore\r\n";
  const SetUpLines read = split_set_up_lines(bytes);
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(read.lines, lines);  // 23 + 3 * 2 = 29 lines, nothing after them
}

TEST(SetUpLines, LongLinesAreCutAndGoOnAsTheNextLine) {
  // Line 1 is read as 4 characters: "0002x" gives "0002" and a line 2 of "x".
  std::vector<std::string> lines(23, "");
  lines[0] = "0000x";
  lines[4] = "*" + std::string(61, 'P') + "QR";  // line 5 of 64 characters
  SetUpLines read = split_set_up_lines(file_of(lines));
  // The extra characters are lines of their own, so two lines from the end are not reached.
  ASSERT_TRUE(read.complete);
  ASSERT_EQ(read.lines.size(), 23u);
  EXPECT_EQ(read.lines[0], "0000");
  EXPECT_EQ(read.lines[1], "x");
  EXPECT_EQ(read.lines[5], "*" + std::string(61, 'P'));
  EXPECT_EQ(read.lines[6], "QR");

  // A line of exactly 62 characters is read whole and shifts nothing.
  lines[0] = "0";
  lines[4] = std::string(62, 'P');
  read = split_set_up_lines(file_of(lines));
  ASSERT_TRUE(read.complete);
  EXPECT_EQ(read.lines[4], std::string(62, 'P'));
  EXPECT_EQ(read.lines[5], "");
}

TEST(SetUpLines, ALineThatEndsTheFileWithoutCrLfIsNotRead) {
  std::vector<std::string> lines(23, "t");
  lines[0] = "0";
  std::string bytes = file_of(lines);
  EXPECT_TRUE(split_set_up_lines(bytes).complete);
  bytes.resize(bytes.size() - 2);  // the last line loses its CR LF
  const SetUpLines read = split_set_up_lines(bytes);
  EXPECT_FALSE(read.complete);
  EXPECT_EQ(read.lines.size(), 22u);
  EXPECT_FALSE(split_set_up_lines("").complete);
}

TEST(SetUpFields, TakesEveryFieldFromItsLine) {
  const SetUpData d = set_up_fields(typical_lines());
  EXPECT_EQ(d.letter_grade_count, 2);
  EXPECT_EQ(d.printer_name, "LaserJet");
  EXPECT_EQ(d.printer_init(),
            "\x1b"
            "E");
  EXPECT_EQ(d.enlarged_on(), "\x1b(s10H");
  EXPECT_EQ(d.enlarged_off(), "\x1b(s12H");
  EXPECT_EQ(d.printer_codes[3], "c9");
  EXPECT_EQ(d.printer_codes[6], "c12");
  EXPECT_EQ(d.printer_codes[7], "c14");
  EXPECT_EQ(d.name_on(), "\x1b(s3B");
  EXPECT_EQ(d.name_off(), "\x1b(s0B");
  EXPECT_EQ(d.underline_on(), "\x1b&d0D");
  EXPECT_EQ(d.underline_off(), "\x1b&d@");
  EXPECT_EQ(d.teacher_name, "Ms. Rivera");
  EXPECT_EQ(d.pass_mark, 50);
  EXPECT_EQ(d.field_labels, (std::array<std::string, 4>{"HR", "ID#", "L3", "L4"}));
  ASSERT_EQ(d.letter_grades.size(), 2u);
  EXPECT_EQ(d.letter_grades[0].symbol, "A");
  EXPECT_EQ(d.letter_grades[0].low, 80);
  EXPECT_EQ(d.letter_grades[0].high, 100);
  EXPECT_EQ(d.letter_grades[1].symbol, "B");
  EXPECT_EQ(d.letter_grades[1].low, 66);  // 65.5 rounds up
  EXPECT_EQ(d.letter_grades[1].high, 79);
}

TEST(SetUpFields, TeacherNameStartingBelowBlankIsEmpty) {
  auto lines = typical_lines();
  for (const std::string teacher : {"", "\x01Ms. Rivera", "\tTab"}) {
    lines[12] = teacher;
    EXPECT_EQ(set_up_fields(lines).teacher_name, "") << teacher;
  }
  lines[12] = " Mr. Blank";  // a blank is not below blank: kept as it stands
  EXPECT_EQ(set_up_fields(lines).teacher_name, " Mr. Blank");
  // Missing lines count as empty; a negative count means no letter grades.
  const SetUpData none = set_up_fields({"-3"});
  EXPECT_EQ(none.letter_grade_count, 0);
  EXPECT_TRUE(none.letter_grades.empty());
  EXPECT_EQ(none.teacher_name, "");
}

TEST(LoadSetUpFile, PrefersTheBaseEditionFile) {
  platform::MemoryFileSystem fs;
  auto lines = typical_lines();
  fs.add_file("GRADES/SET_UPO.RVP", file_of(lines));
  lines[12] = "From SET_UP";
  fs.add_file("GRADES/set_up.orv", file_of(lines));
  SetUpFile f = load_set_up_file(fs, "GRADES/");
  EXPECT_EQ(f.status, SetUpStatus::Read);
  EXPECT_EQ(f.file_name, "SET_UP.ORV");
  EXPECT_EQ(f.data.teacher_name, "From SET_UP");

  platform::MemoryFileSystem plus_only;
  plus_only.add_file("SET_UPO.RVP", file_of(typical_lines()));
  f = load_set_up_file(plus_only, "");
  EXPECT_EQ(f.file_name, "SET_UPO.RVP");
  EXPECT_EQ(f.data.teacher_name, "Ms. Rivera");
}

TEST(LoadSetUpFile, MissingAndUnreadableFiles) {
  platform::MemoryFileSystem fs;
  EXPECT_EQ(load_set_up_file(fs, "").status, SetUpStatus::Missing);

  fs.add_file("SET_UP.ORV", "x");
  fs.fail_open("SET_UP.ORV");
  fs.add_file("SET_UPO.RVP", file_of(typical_lines()));
  // A set-up file that cannot be opened is passed over for the other one.
  EXPECT_EQ(load_set_up_file(fs, "").file_name, "SET_UPO.RVP");

  platform::MemoryFileSystem short_file;
  auto lines = typical_lines();
  lines.resize(20);  // the letter grades and lines 21-23 are missing
  short_file.add_file("SET_UP.ORV", file_of(lines));
  const SetUpFile f = load_set_up_file(short_file, "");
  EXPECT_EQ(f.status, SetUpStatus::Unreadable);
  EXPECT_EQ(f.data.teacher_name, "Ms. Rivera");  // what was read is kept
}

}  // namespace
}  // namespace orvu
