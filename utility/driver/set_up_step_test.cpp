// The preparation step's reading of the set-up file: the question for the teacher's name,
// and the final report's refusal to start without its files.
#include "utility/driver/set_up_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/child_process.h"
#include "testing/console_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/set_up_fixture.h"
#include "utility/base/shell_text.h"

namespace orvu {
namespace {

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
  fs.add_file("SET_UP.ORV", fixtures::set_up_file(""));
  OneRun second;
  second.keys.text("\r");
  const SetUpData d = read_set_up_file(fs, second.console, "", SetUpNeed::TeacherName);
  EXPECT_EQ(d.teacher_name, "");
  EXPECT_EQ(d.pass_mark, 50);  // the rest of the file is kept
  EXPECT_EQ(second.console.texts().back(), "No teacher name.");

  fs.add_file("SET_UP.ORV", fixtures::set_up_file("Ms. Rivera"));
  OneRun third;
  EXPECT_EQ(read_set_up_file(fs, third.console, "", SetUpNeed::TeacherName).teacher_name,
            "Ms. Rivera");
  EXPECT_TRUE(third.console.texts().empty());
}

TEST(ReadSetUpFile, AFinalReportStopsWithoutItsFiles) {
  const std::string set_up = fixtures::set_up_file("Ms. Rivera");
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
    fs.add_file("G/SET_UPO.RVP", set_up);
    EXPECT_EQ(
        ended_message([&] { read_set_up_file(fs, run.console, "G/", SetUpNeed::Report); }, run),
        "Aborting, no G/REPORT.CFG file found.");
  }
  {
    OneRun run;
    platform::MemoryFileSystem fs;
    fs.add_file("G/REPORT.CFG", "options\r\n");
    fs.add_file("G/SET_UPO.RVP", set_up.substr(0, 40));
    EXPECT_EQ(
        ended_message([&] { read_set_up_file(fs, run.console, "G/", SetUpNeed::Report); }, run),
        "Aborting, can't read G/SET_UPO.RVP file.");
  }
  {
    // With both files the report goes on, and never asks for a teacher's name.
    OneRun run;
    platform::MemoryFileSystem fs;
    fs.add_file("G/REPORT.CFG", "options\r\n");
    fs.add_file("G/SET_UP.ORV", fixtures::set_up_file(""));
    const SetUpData d = read_set_up_file(fs, run.console, "G/", SetUpNeed::Report);
    EXPECT_EQ(d.pass_mark, 50);
    EXPECT_TRUE(run.console.texts().empty());
  }
}

TEST(ReadSetUpFile, WithoutREPORTCFGItSaysWhereTheSampleIsAndWhatExplainsIt) {
  const std::string set_up = fixtures::set_up_file("Ms. Rivera");
  // The sample as an installed ORVU has it: PREFIX/share/doc/orvu/samples beside PREFIX/bin.
  const std::string programs = *platform::own_folder();
  const std::string sample =
      programs.substr(0, programs.rfind('/')) + "/share/doc/orvu/samples/REPORT.CFG";
  const std::string chapter =
      "The manual's chapter \"The REPORT.CFG file\" explains it (man orvu).";
  const struct {
    bool installed;
    const char* dir;
    std::vector<std::string> said;
  } cases[] = {
      {true,
       "Mes Notes/",
       {"Aborting, no Mes Notes/REPORT.CFG file found.",
        "Copy ORVU's sample and change it to suit:", "",
        "cp " + shell_quoted(sample) + " 'Mes Notes/'", "", chapter, ""}},
      {true,
       "",
       {"Aborting, no REPORT.CFG file found.", "Copy ORVU's sample and change it to suit:", "",
        "cp " + shell_quoted(sample) + " .", "", chapter, ""}},
      {false,
       "G/",
       {"Aborting, no G/REPORT.CFG file found.",
        "ORVU's sample is in share/doc/orvu/samples where it is installed.", chapter, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    OneRun run;
    platform::MemoryFileSystem fs;
    fs.add_file(std::string(c.dir) + "SET_UP.ORV", set_up);
    if (c.installed) fs.add_file(sample, "<FF>\r\n");
    EXPECT_TRUE(run.ends([&] { read_set_up_file(fs, run.console, c.dir, SetUpNeed::Report); }));
    EXPECT_EQ(run.console.texts(), c.said);
    EXPECT_EQ(run.console.lines()[0].colour(), COLOUR_LIGHT_RED);
    EXPECT_EQ(run.console.beeps(), 1);
  }
}

}  // namespace
}  // namespace orvu
