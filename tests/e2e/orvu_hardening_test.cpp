// ORVU facing what a teacher may throw at it: damaged course files, and Ctrl+C in the middle
// of a long run at a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";
const std::string SAMPLES = ORVU_SAMPLES_DIR;
const EnvChanges TERMINAL = {"NO_COLOR", "TERM=xterm"};

// The course file `bytes` with its header line `number` (1..9) replaced by `text`.
std::string with_header_line(const std::string& bytes, int number, const std::string& text) {
  std::size_t start = 0;
  for (int k = 1; k < number; ++k) start = bytes.find("\r\n", start) + 2;
  const std::size_t end = bytes.find("\r\n", start);
  return bytes.substr(0, start) + text + bytes.substr(end);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(OrvuHardening, AHeaderLineLongerThanSixtyCharactersIsRefusedAndNoExportBreaksARecord) {
  const std::string original = read_file(SAMPLES + "/MATH1G1.ORX");
  ASSERT_FALSE(original.empty());
  for (const char* job : {"a", "s"}) {
    const std::string suffix = job == std::string("a") ? "ASC" : "SDF";
    for (std::size_t length : {60u, 61u, 62u, 70u}) {
      SCOPED_TRACE(std::string(job) + " " + std::to_string(length));
      const std::string dir = make_scratch_dir("hardening-header");
      write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
      // A school name of `length` characters, of which the exports keep the first 50.
      const std::string school = "Lakeview Collegiate Institute " + std::string(length - 30, 'x');
      const std::string course = with_header_line(original, 2, school);
      write_file(dir + "/MATH1G1.ORX", course);

      const Captured run = run_captured(ORVU, {"MATH1G1.ORX", job}, dir, "");
      EXPECT_EQ(read_file(dir + "/MATH1G1.ORX"), course);
      const std::string target = dir + "/MATH1G1." + suffix;
      if (length > 60) {
        EXPECT_NE(run.out.find("Cannot read MATH1G1.ORX\n"
                               "Its header line 2 is longer than 60 characters, so the file "
                               "cannot be read.\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("Done!"), std::string::npos);
        EXPECT_FALSE(fs::exists(target));
        continue;
      }
      ASSERT_TRUE(fs::exists(target)) << run.out;
      const std::string exported = read_file(target);
      // Every record is one line of its own with the school's first 50 characters: no CR or
      // LF inside a field.
      const std::string school_50 = school.substr(0, 50);
      std::size_t records = 0;
      for (std::size_t at = 0; (at = exported.find("\r\n", at)) != std::string::npos; at += 2) {
        ++records;
      }
      EXPECT_EQ(std::count(exported.begin(), exported.end(), '\r'), records);
      EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), records);
      for (const std::string& record : lines_of(exported)) {
        if (record.size() <= 1) continue;  // the end byte
        EXPECT_NE(record.find(school_50), std::string::npos) << record;
      }
      EXPECT_GT(records, 0u);
    }
  }
}

}  // namespace
}  // namespace e2e
