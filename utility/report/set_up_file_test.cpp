#include "utility/report/set_up_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "testing/console_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"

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

// The console of one run: keys from a script (a person at a terminal when `screen`).
using OneRun = ConsoleFixture;

std::string ended_message(const std::function<void()>& step, OneRun& run) {
  try {
    step();
  } catch (const RunEnded&) {
    for (const auto& line : run.console.lines()) {
      if (line.text().rfind("Aborting", 0) == 0) return line.text();
    }
    return "(ended without a message)";
  }
  return "(did not end)";
}

TEST(AskTeacherName, TypingEditingAndTheKeysThatLeaveItBlank) {
  const struct {
    const char* keys;
    const char* name;
  } cases[] = {
      {"Ms. Rivera\r", "Ms. Rivera"},
      {"Mx\bs Lee\r", "Ms Lee"},      // Backspace takes back the last character
      {"\bAl\r", "Al"},               // Backspace on an empty field only beeps
      {"Wrong\x1bRight\r", "Right"},  // Esc after typing starts the field again
      {"\x1b", ""},                   // Esc on an empty field
      {"\r", ""},                     // Enter on an empty field
      {"Abc\x1b\x1b", ""},
      {"", ""},  // piped input has ended: the default at once
  };
  for (const auto& c : cases) {
    OneRun run;
    run.keys.text(c.keys);
    EXPECT_EQ(ask_teacher_name(run.console), c.name) << c.keys;
    const auto texts = run.console.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "Teacher name not found. Type in a name or press Esc/Enter to leave blank:");
    EXPECT_EQ(texts[1], "");
    const bool blank = std::string(c.name).empty();
    EXPECT_EQ(run.console.transcript().find("No teacher name.") != std::string::npos, blank)
        << c.keys;
  }
}

// Typed as UTF-8: each letter of the code page is stored as its byte there; a character
// the code page lacks (a Cyrillic zhe, a euro sign) only beeps.
TEST(AskTeacherName, AccentedLettersAreTheCodePagesBytes) {
  OneRun run;
  run.keys.bytes("Mme C\xC3\xB4t\xC3\xA9\xD0\x96\xE2\x82\xAC\r");
  EXPECT_EQ(ask_teacher_name(run.console), "Mme C\x93t\x82");
  EXPECT_EQ(run.console.beeps(), 2);
}

TEST(AskTeacherName, HoldsTwentySixCharacters) {
  OneRun run;
  run.keys.text(std::string(30, 'x') + "\r");
  EXPECT_EQ(ask_teacher_name(run.console), std::string(TEACHER_NAME_WIDTH, 'x'));
  EXPECT_EQ(run.console.beeps(), 4);
}

TEST(AskTeacherName, TheCountdownLeavesTheNameBlankEvenWhenTyped) {
  OneRun run(/*screen=*/true);
  run.console.seconds_pause = 3;
  run.keys.text("Half a na");
  EXPECT_EQ(ask_teacher_name(run.console), "");
  const auto texts = run.console.texts();
  EXPECT_EQ(texts.back(), "No teacher name.");
  // The countdown stands at column 29, beside the 26 positions of the field.
  const auto asides = run.console.asides();
  ASSERT_FALSE(asides.empty());
  EXPECT_EQ(asides.back(), "0 ");
  EXPECT_FALSE(run.console.cursor_visible());
}

TEST(AskTeacherName, OnAScreenTheFieldIsEditedInPlace) {
  OneRun run(/*screen=*/true);
  run.keys.text("Ab\bc\r");
  EXPECT_EQ(ask_teacher_name(run.console), "Ac");
  // What the screen shows: the field blanked, the typing, the erased character blanked.
  const std::string shown = run.console.lines().back().text();
  EXPECT_EQ(shown, "\r" + std::string(26, ' ') + "\rAb\rA  \rAc");
}

// The output goes to a file while a person types the name at the terminal: the file gets
// the name alone, the terminal shows the typing as it goes.
TEST(AskTeacherName, APersonAtTheTerminalSeesTheTypingWhileTheOutputGoesToAFile) {
  FileAndTerminal run;
  run.keys.pause(0.5).text("Ab\bc\r");
  PlainConsole& console = run.console;
  const std::string& file = run.file;
  const std::string& tty = run.tty;
  EXPECT_EQ(ask_teacher_name(console), "Ac");
  console.end_line();
  EXPECT_EQ(file,
            "Teacher name not found. Type in a name or press Esc/Enter to leave blank:\n\nAc\n");
  EXPECT_EQ(tty.rfind("Teacher name not found.", 0), 0u) << tty;
  EXPECT_NE(tty.find("Ab\rA  \rAc"), std::string::npos) << tty;
  const std::string end = "\r" + std::string(TEACHER_NAME_WIDTH, ' ') + "\rAc\r\n";
  ASSERT_GE(tty.size(), end.size());
  EXPECT_EQ(tty.substr(tty.size() - end.size()), end);
}

TEST(ReadSetUpFile, AnExportAsksForAMissingNameOnce) {
  OneRun run;
  platform::MemoryFileSystem fs;
  run.keys.text("Mr. Typed\r");
  EXPECT_EQ(read_set_up_file(fs, run.console, "", SetUpNeed::TeacherName).teacher_name,
            "Mr. Typed");
  EXPECT_EQ(run.keys.remaining(), 0u);

  // A set-up file with an empty teacher line asks too; one with a name does not.
  auto lines = typical_lines();
  lines[12] = "";
  fs.add_file("SET_UP.ORV", file_of(lines));
  OneRun second;
  second.keys.text("\r");
  const SetUpData d = read_set_up_file(fs, second.console, "", SetUpNeed::TeacherName);
  EXPECT_EQ(d.teacher_name, "");
  EXPECT_EQ(d.letter_grades.size(), 2u);
  EXPECT_EQ(second.console.texts().back(), "No teacher name.");

  fs.add_file("SET_UP.ORV", file_of(typical_lines()));
  OneRun third;
  EXPECT_EQ(read_set_up_file(fs, third.console, "", SetUpNeed::TeacherName).teacher_name,
            "Ms. Rivera");
  EXPECT_TRUE(third.console.texts().empty());
}

TEST(ReadSetUpFile, AFinalReportStopsWithoutItsFiles) {
  auto lines = typical_lines();
  {
    OneRun run;
    platform::MemoryFileSystem fs;
    fs.add_file("G/REPORT.CFG", "options\r\n");
    EXPECT_EQ(
        ended_message([&] { read_set_up_file(fs, run.console, "G/", SetUpNeed::Report); }, run),
        "Aborting, no SET_UP.ORV or SET_UPO.RVP file found.");
    EXPECT_EQ(run.console.beeps(), 1);
  }
  {
    OneRun run;
    platform::MemoryFileSystem fs;
    fs.add_file("G/SET_UPO.RVP", file_of(lines));
    EXPECT_EQ(
        ended_message([&] { read_set_up_file(fs, run.console, "G/", SetUpNeed::Report); }, run),
        "Aborting, no G/REPORT.CFG file found.");
  }
  {
    OneRun run;
    platform::MemoryFileSystem fs;
    fs.add_file("G/REPORT.CFG", "options\r\n");
    fs.add_file("G/SET_UPO.RVP", file_of(lines).substr(0, 40));
    EXPECT_EQ(
        ended_message([&] { read_set_up_file(fs, run.console, "G/", SetUpNeed::Report); }, run),
        "Aborting, can't read G/SET_UPO.RVP file.");
  }
  {
    // With both files the report goes on, and never asks for a teacher's name.
    OneRun run;
    platform::MemoryFileSystem fs;
    fs.add_file("G/REPORT.CFG", "options\r\n");
    lines[12] = "";
    fs.add_file("G/SET_UP.ORV", file_of(lines));
    const SetUpData d = read_set_up_file(fs, run.console, "G/", SetUpNeed::Report);
    EXPECT_EQ(d.pass_mark, 50);
    EXPECT_TRUE(run.console.texts().empty());
  }
}

}  // namespace
}  // namespace orvu
