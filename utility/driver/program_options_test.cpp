#include "utility/driver/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/driver/job_table.h"

namespace orvu {
namespace {

using Args = std::vector<std::string>;

struct OptionCase {
  Args args;
  ProgramOption option;
  std::string unknown;  // for ProgramOption::Unknown
  Args operands;        // for ProgramOption::None
};

TEST(ProgramOptions, WhatTheArgumentsAskFor) {
  const OptionCase cases[] = {
      {{}, ProgramOption::None, "", {}},
      {{"--help"}, ProgramOption::Help, "", {}},
      {{"-h"}, ProgramOption::Help, "", {}},
      {{"-h", "*.ORX"}, ProgramOption::Help, "", {}},
      {{"--version"}, ProgramOption::Version, "", {}},
      // Help or version anywhere before a "--", as a Unix command takes them.
      {{"*.ORX", "--help"}, ProgramOption::Help, "", {}},
      {{"*.ORX", "a", "--version"}, ProgramOption::Version, "", {}},
      // Any other double-dash word is refused, wherever it stands; the first option decides.
      {{"--verison"}, ProgramOption::Unknown, "--verison", {}},
      {{"*.ORX", "--x"}, ProgramOption::Unknown, "--x", {}},
      {{"--help=all"}, ProgramOption::Unknown, "--help=all", {}},
      {{"--nope", "--help"}, ProgramOption::Unknown, "--nope", {}},
      // A dash and letters alone are an option; with more after them, a file pattern.
      {{"-V"}, ProgramOption::Unknown, "-V", {}},
      {{"-abc"}, ProgramOption::Unknown, "-abc", {}},
      {{"-a"}, ProgramOption::Unknown, "-a", {}},
      {{"-NOTES", "a"}, ProgramOption::None, "", {"-NOTES", "a"}},
      {{"-"}, ProgramOption::None, "", {"-"}},
      {{"-1"}, ProgramOption::None, "", {"-1"}},
      {{"-X.ORX"}, ProgramOption::None, "", {"-X.ORX"}},
      // The switch written with a dash is no option.
      {{"*.ORX", "-a"}, ProgramOption::None, "", {"*.ORX", "-a"}},
      {{"*.ORX", "/a"}, ProgramOption::None, "", {"*.ORX", "/a"}},
      // The first "--" ends the options and is left out; everything after it is the tail.
      {{"--", "-V"}, ProgramOption::None, "", {"-V"}},
      {{"--", "--X.ORX", "a"}, ProgramOption::None, "", {"--X.ORX", "a"}},
      {{"--", "--help"}, ProgramOption::None, "", {"--help"}},
      {{"*.ORX", "--", "a"}, ProgramOption::None, "", {"*.ORX", "a"}},
      {{"--", "-h", "--"}, ProgramOption::None, "", {"-h", "--"}},
      {{"--"}, ProgramOption::None, "", {}},
  };
  for (const OptionCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    const ProgramOptions got = read_program_options(c.args);
    EXPECT_EQ(got.option, c.option) << shown;
    EXPECT_EQ(got.unknown, c.unknown) << shown;
    if (c.option == ProgramOption::None) {
      EXPECT_EQ(got.operands, c.operands) << shown;
    }
  }
}

TEST(ProgramOptions, AnUnknownOptionIsNamedAndTheHelpOffered) {
  EXPECT_EQ(unknown_option_text("--verison"),
            "orvu: unknown option '--verison'\nTry 'orvu --help'.\n");
  // Typed bytes beyond ASCII are named as typed; control characters never reach the terminal.
  EXPECT_EQ(unknown_option_text("--\xC3\xA9t\xC3\xA9"),
            "orvu: unknown option '--\xC3\xA9t\xC3\xA9'\nTry 'orvu --help'.\n");
  EXPECT_EQ(unknown_option_text("--x\x1b[2J\x7f"),
            "orvu: unknown option '--x?[2J?'\nTry 'orvu --help'.\n");
}

// The usage fits a terminal and names every switch of the job table on a line of its own.
TEST(ProgramOptions, TheUsageFitsAScreenAndNamesEverySwitch) {
  const auto& lines = usage_lines();
  EXPECT_LE(lines.size(), 60u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 79u) << line;
    for (const char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    EXPECT_FALSE(line.ends_with(' ')) << line;
  }
  std::string letters;  // every letter that has a switch line: "  a     ..." or "  r, w  ..."
  for (const std::string& line : lines) {
    if (line.size() < 8 || !line.starts_with("  ") || line[2] < 'a' || line[2] > 'z') continue;
    if (line[3] == ' ') letters += line[2];
    if (line.compare(3, 4, ", w ") == 0) letters += std::string(1, line[2]) + "w";
  }
  for (const JobRow& row : job_table()) {
    std::string all = std::string(row.letters) + std::string(row.hidden_letters);
    for (const char upper : all) {
      const char lower = static_cast<char>(upper - 'A' + 'a');
      EXPECT_NE(letters.find(lower), std::string::npos) << "no line for switch " << lower;
    }
  }
  EXPECT_EQ(lines.front(), "Usage: orvu [--] FILES [SWITCH]");
}

}  // namespace
}  // namespace orvu
