/*
 * Checks what the consoles make of the same calls: TerminalConsole turns them into UTF-8 text and
 * escape sequences, PlainConsole keeps only the text lines, and RecordingConsole stores parts,
 * colours and events for other tests to look at. The first two hand their bytes to a writer
 * function, which here appends them to a string that is compared with the expected output. Where a
 * question is involved, read_key drives the console, so countdown, erasing and echo are checked in
 * the order they reach the screen or the file.
 */
#include "utility/base/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/keys.h"
#include "testing/console_fixture.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"

namespace orvu {
namespace {

// Holds what a console is built from and must outlive it. The writer keeps a pointer to this
// object and the keys one to its clock, so a copy would still write into the first object's bytes;
// use it where it is declared.
struct Fixture {
  platform::VirtualClock clock;
  // Declared after the clock whose address it takes, so that the clock is built first and
  // destroyed last.
  platform::ScriptedKeySource keys{&clock};
  std::string bytes;
  ConsoleWriter writer = [this](std::string_view b) {
    bytes += b;
    return true;
  };
};

TEST(TerminalConsole, MapsThePcColoursToAnsi) {
  Fixture f;
  TerminalConsole console(f.keys, f.clock, f.writer);
  // PC colours count blue as 1 and red as 4, ANSI the other way round; green is 2 in both. So 6
  // (red and green) becomes 1 + 2 = 3, written as 33, and 12 (bright 8 and red 4) becomes 90 + 1 =
  // 91. Colour 7 is the exception: it gives 39, the terminal's own default, not 37.
  const struct {
    int pc;
    const char* ansi;
  } cases[] = {{1, "\x1b[34m"},  {2, "\x1b[32m"},  {4, "\x1b[31m"},  {6, "\x1b[33m"},
               {7, "\x1b[39m"},  {8, "\x1b[90m"},  {9, "\x1b[94m"},  {11, "\x1b[96m"},
               {12, "\x1b[91m"}, {14, "\x1b[93m"}, {15, "\x1b[97m"}, {0, "\x1b[30m"}};
  for (const auto& c : cases) {
    f.bytes.clear();
    console.set_colour(c.pc);
    EXPECT_EQ(f.bytes, c.ansi) << c.pc;
    EXPECT_EQ(console.colour(), c.pc);
  }
}

TEST(TerminalConsole, WritesUtf8TextCrLfAndCursorControl) {
  Fixture f;
  TerminalConsole console(f.keys, f.clock, f.writer);
  // The three bytes are box-drawing characters of the PC code page and must come out as their
  // Unicode forms. The cursor call gives the row first, 25 and then 4, and clearing the screen
  // also sends the cursor home.
  console.print("\xDA\xC4\xBF ok");
  console.end_line();
  console.move_cursor(25, 4);
  console.show_cursor(false);
  console.clear_screen();
  console.beep();
  EXPECT_EQ(f.bytes, "\u250C\u2500\u2510 ok\r\n\x1b[25;4H\x1b[?25l\x1b[2J\x1b[H\a");
}

TEST(TerminalConsole, AnAnsweredQuestionLeavesNoCountdownBehind) {
  platform::VirtualClock clock{36000.0};
  platform::ScriptedKeySource keys{&clock, /*interactive=*/true};
  keys.keep_open();
  keys.pause(1.5).text("n");
  std::string bytes;
  TerminalConsole console(keys, clock, [&](std::string_view b) {
    bytes += b;
    return true;
  });
  int d = KEY_Y;
  console.print("Try the next file? (Y/N) ");
  EXPECT_EQ(read_key(console, d).code, 'N');
  // "20 " and "19 " were shown beside the question; the rest of the line is blanked
  // before the answer is echoed.
  const auto last_count = bytes.rfind("19 ");
  // The search starts at the last count, so an erase sent earlier does not satisfy it. If no count
  // was found, this gives npos too, and the assertions below stop the test before the positions
  // are used.
  const auto erase = bytes.find("\x1b[K", last_count);
  ASSERT_NE(last_count, std::string::npos);
  ASSERT_NE(erase, std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "N\r\n");
  EXPECT_LT(erase, bytes.size() - 3);
}

TEST(TerminalConsole, WritesTheCountdownBesideTheCursorWithoutMovingIt) {
  Fixture f;
  TerminalConsole console(f.keys, f.clock, f.writer);
  console.set_colour(COLOUR_LIGHT_CYAN);
  f.bytes.clear();
  console.write_aside("20 ", COLOUR_LIGHT_RED, 3, AsideColumn::FromCursor);
  // The cursor is saved (ESC 7), moved three columns right, and restored afterwards (ESC 8); the
  // colour goes back to light cyan, 96, in between. The literal is split after the escape because
  // a hex escape takes in every hex digit that follows, and 7 or 8 would become part of it.
  EXPECT_EQ(f.bytes,
            "\x1b"
            "7\x1b[3C\x1b[91m20 \x1b[96m\x1b"
            "8");
  f.bytes.clear();
  console.write_aside("5 ", COLOUR_LIGHT_RED, 29, AsideColumn::Absolute);
  EXPECT_EQ(f.bytes,
            "\x1b"
            "7\x1b[29G\x1b[91m5 \x1b[96m\x1b"
            "8");
  EXPECT_EQ(console.colour(), COLOUR_LIGHT_CYAN);
}

TEST(TerminalConsole, WithoutColoursSendsNoColourSequences) {
  Fixture f;
  TerminalConsole console(f.keys, f.clock, f.writer, /*colours=*/false);
  console.set_colour(COLOUR_LIGHT_RED);
  console.write_aside("3 ", COLOUR_LIGHT_RED, 3, AsideColumn::FromCursor);
  // Colour sequences end in m and the aside's own text has none, so a single m in the output would
  // betray one.
  EXPECT_EQ(f.bytes.find("m"), std::string::npos) << f.bytes;
  EXPECT_TRUE(colours_wanted(nullptr));
  EXPECT_TRUE(colours_wanted(""));
  EXPECT_FALSE(colours_wanted("1"));
}

TEST(PlainConsole, CarriesTheTextLinesOnly) {
  Fixture f;
  PlainConsole console(f.keys, f.clock, f.writer);
  console.clear_screen();
  console.set_colour(COLOUR_LIGHT_BLUE);
  console.move_cursor(3, 6);
  console.show_cursor(false);
  console.print("Reading \x82t\xE9.ORX...");
  console.end_line();
  console.write_aside("20 ", COLOUR_LIGHT_RED, 3, AsideColumn::FromCursor);
  console.beep();
  console.print("\r");  // a timed-out Enter is echoed as a carriage return
  console.end_line();
  // The code page bytes 82 and E9 become é and Θ. Lines end in a bare LF, and the lone carriage
  // return is dropped, which leaves an empty second line. Colours, cursor moves, the aside and the
  // beep leave nothing.
  EXPECT_EQ(f.bytes, "Reading \u00e9t\u0398.ORX...\n\n");
  EXPECT_FALSE(console.is_screen());
}

// Output into a file while a person answers at the terminal: the questions, with what led
// to them, their countdown and their answers, are shown on the terminal too; the file gets
// exactly what it would get anyway.
TEST(PlainConsole, ShowsEachQuestionOnThePersonsTerminal) {
  FileAndTerminal run(/*rows=*/5);
  // The first key comes after 1.5 seconds, long enough for a countdown to be seen on the terminal,
  // though none may reach the file.
  run.keys.pause(1.5).text("y").pause(0.5).text("n");
  PlainConsole& console = run.console;
  const std::string& file = run.file;
  const std::string& tty = run.tty;
  for (const char* line : {"Reading A.ORX...", "Writing A.ASC...", "Reading B.ORX...",
                           "Processing...", "B.ASC already exists."})
    console.print_line(line);
  console.print("Rename? [Y/N] ");
  int d = KEY_Y;
  EXPECT_EQ(read_key(console, d).code, 'Y');
  console.print_line("Renaming to B.AS0...");
  console.print_line("Try the next file? (Y/N) ");  // a line that is no question
  console.print("Try the next file? (Y/N) ");
  d = KEY_Y;
  EXPECT_EQ(read_key(console, d).code, 'N');

  EXPECT_EQ(file,
            "Reading A.ORX...\nWriting A.ASC...\nReading B.ORX...\nProcessing...\n"
            "B.ASC already exists.\nRename? [Y/N] Y\nRenaming to B.AS0...\n"
            "Try the next file? (Y/N) \nTry the next file? (Y/N) N\n");
  // A screen of 5 rows: the question and the three lines before it.
  EXPECT_EQ(tty.find("Writing A.ASC"), std::string::npos) << tty;
  const std::string first =
      "Reading B.ORX...\r\nProcessing...\r\nB.ASC already exists.\r\nRename? [Y/N] ";
  // Searching backwards from position 0 can match only there, so this asks whether the terminal
  // output starts with that text.
  ASSERT_EQ(tty.rfind(first, 0), 0u) << tty;
  EXPECT_NE(tty.find("20 ", first.size()), std::string::npos);  // the countdown beside it
  // The Y inside [Y/N] is followed by a slash, so the first match is the echoed answer. Three
  // characters on, the 20 of the renaming line must follow directly.
  const std::size_t answer = tty.find("Y\r\n");
  ASSERT_NE(answer, std::string::npos);
  EXPECT_EQ(tty.substr(answer + 3, 20), "Renaming to B.AS0...");
  EXPECT_EQ(tty.substr(tty.size() - 3), "N\r\n");

  // Keys from a script need nobody to see the questions.
  platform::ScriptedKeySource piped{&run.clock};
  piped.text("y");
  // Declared before the console whose inner writer refers to it, so it is still there when that
  // console is destroyed.
  std::string quiet;
  PlainConsole plain(piped, run.clock, [](std::string_view) { return true; });
  plain.show_questions_on(
      std::make_unique<TerminalConsole>(piped, run.clock, [&](std::string_view b) {
        quiet += b;
        return true;
      }));
  plain.print("Rename? [Y/N] ");
  d = KEY_Y;
  EXPECT_EQ(read_key(plain, d).code, 'Y');
  EXPECT_EQ(quiet, "");
}

TEST(RecordingConsole, KeepsLinesWithTheirColoursAndEvents) {
  Fixture f;
  RecordingConsole console(f.keys, f.clock);
  console.set_colour(COLOUR_LIGHT_BLUE);
  console.print("   \xB3    ");
  console.set_colour(COLOUR_LIGHT_RED);
  console.print("ORVU");
  console.end_line();
  console.beep();
  console.print("open");
  const auto lines = console.lines();
  // The unfinished line counts as a line as well. Within a line, a change of colour between prints
  // starts a new part.
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].parts.size(), 2u);
  EXPECT_EQ(lines[0].parts[1], (RecordedPart{"ORVU", COLOUR_LIGHT_RED}));
  // The line ends in red, but its colour is that of its first part.
  EXPECT_EQ(lines[0].colour(), COLOUR_LIGHT_BLUE);
  EXPECT_FALSE(lines[1].ended);
  EXPECT_EQ(console.transcript(), "   \xB3    ORVU\nopen");
  EXPECT_EQ(console.beeps(), 1);
}

}  // namespace
}  // namespace orvu
