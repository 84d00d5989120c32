/*
 * Runs the help screens against scripted keys, a virtual clock and a console that records events,
 * then compares the result with page texts written out here. The recorded events are replayed into
 * an 80 x 25 grid of characters and colours, and a copy of that grid is kept whenever the key
 * prompt appears, so a test can look at a page as it stood at that moment. The run ends by an
 * exception, which is turned into an exit status for the tests to check. Timing and the final
 * clean-up are read from the raw event list instead, and the piped case compares printed lines
 * without the grid.
 */
#include "utility/driver/help_screens.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "testing/console_fixture.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"

namespace orvu {
namespace {

// Page 1 as a teacher sees it, rows 1 to 23; the banner's row is checked on its own.
constexpr std::string_view PAGE_1 = R"(
   ┌────────────────────────────────────────────────────────────────────────┐
   │ ∙                                                                    ∙ │
   │    ORVU 1.00  Copyright (c) the ORVU developers. Course file tools.    │
   ├────────────────────────────────────────────────────────────────────────┤
   │    This utility can:                                                   │
   │                                                                        │
   │    1. Export data from Orvell data files to comma delim-               │
   │       ited format, .SDF (system data format suitable for importing     │
   │       into dBase IV), or directly to dBase IV (.DBF) format.           │
   │    2. Convert Orvell data files to ORV Plus format, and                │
   │       vice versa (40 x 40 format <--> 90 x 90 format).                 │
   │    3. Create `template' files from ORV & ORV Plus data files, with     │
   │       only test names, descriptions, weights, max scores, etc.         │
   │    4. Import a student roster in text format and create an ORV or      │
   │       ORV Plus data file (optionally include homeroom, ID number),     │
   │       or import a roster directly into a `template' file (see #3).     │
   │    5. Export a student roster in text format, creating a .ROS file     │
   │       in System Data Format or comma-delimited (the reverse of #4).    │
   │    6. From one or more ORV data files, generate a final report for     │
   │       every student, containing grades from all classes.               │
   │ ∙                                                                    ∙ │
   └────────────────────────────────────────────────────────────────────────┘)";

// Row r (from 1) of page 1 in code page 437, with the program's banner on row 4.
std::string page_1_row(int r) {
  // The raw string opens with a line break, so row 1 is the empty text before it and row 2, the
  // top of the frame, starts at index 1. Each pass of the loop steps over one line break. Row 23
  // has none after it: find gives npos, and substr cuts the oversized length at the end of the
  // text. r must stay within 1 to 23.
  std::size_t begin = 0;
  for (int i = 1; i < r; ++i) begin = PAGE_1.find('\n', begin) + 1;
  const std::string_view row = PAGE_1.substr(begin, PAGE_1.find('\n', begin) - begin);
  // The banner comes from the program's own constant, so the text of row 4 in PAGE_1 is never
  // compared. Three blanks, the frame in column 4 and four more blanks put the banner's first
  // character in column 9.
  if (r == 4) return std::string("   \xB3    ") + PROGRAM_BANNER + "    \xB3";
  // The page is written in UTF-8 here, where a frame character takes several bytes. After
  // conversion it is one byte per screen column, which is what the recorded text and the column
  // numbers in the tests rely on.
  return platform::utf8_to_cp437(row);
}

// Pages 2 to 5, line by line.
const std::vector<std::string> PAGE_TEXTS[] = {
    {
        "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]",
        "(Target files are always created in the same directory as source files.)",
        "",
        "Examples: ORVU C:\\GRADES\\*.ORX  (without a command line switch)",
        "            Exports or converts all .ORX files to one of 9 file types;",
        "            enter a, r, s, d, x, p, t, e, c at the prompt that follows.",
        "",
        "          ORVU *.ORP s",
        "            Exports all .ORP files (from ORV Plus) in current directory",
        "            to .SDF files (System Data Format).",
        "",
        "          ORVU HIS-AOC1.ORX a",
        "            Exports HIS-AOC1.ORX to .ASC format, comma-delimited, each",
        "            character field enclosed in double quotation marks.",
        "",
        "          ORVU GEOG???.ORP d",
        "            Exports matching ORV Plus files to files in .DBF format,",
        "            which can be read directly by dBase III or later.",
        "",
        "To make the best use of this utility, be sure to run ORVUMAN.EXE and read",
        "the documentation. While ORVU has been well-tested, you use it at your",
        "own risk. Its developers accept no liability for any loss or damage.",
    },
    {
        "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]",
        "(Target files are always created in the same directory as source files.)",
        "",
        "Examples: ORVU MATH1G1.ORX r",
        "            Exports test and student data in comma-delimited format",
        "            to three files: MATH1G1.RAW, MATH1G1.WTS, & MATH1G1.STA.",
        "            Complements the data in an .ASC/.SDF/.DBF file.",
        "",
        "          ORVU ENG-2G2.ORX p",
        "            Converts this Orvell file to an ORV Plus file,",
        "            which has an .ORP file suffix (40 x 40 --> 90 x 90).",
        "",
        "          ORVU \\MARKS\\*.ORP x",
        "            Converts all ORV Plus files to Orvell files,",
        "            which have an .ORX suffix (90 x 90 --> 40 x 40). This",
        "            works only if an ORP file has <= 40 students online,",
        "            <= 40 tests, and <= 15 students offline.",
        "",
        "Source files (.ORX & .ORP) are never deleted or altered. If a target file",
        "already exists (e.g. CHE-3A1!.ASC), the file suffix is optionally renamed",
        ".AS0, .AS1, .AS2, etc. Run ORVUMAN.EXE for information on the structure",
        "of each these file types: .ASC, .SDF, .RAW, .WTS, .STA, .DBF, .ORX, .ORP,",
        ".ROS, and .FIN.",
    },
    {
        "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]",
        "(Target files are always created in the same directory as source files.)",
        "",
        "Examples: ORVU MATH1G1.ORX t",
        "            Creates a new .ORX data file that serves as a `template'",
        "            for future classes; only test names, weights, max scores,",
        "            etc. are replicated. The new template file in this example",
        "            would have the name: MATH1G1@.ORX",
        "",
        "          ORVU \\MARKS\\*.ORP t",
        "            Creates template files for all ORV Plus data files in this",
        "            directory. (A roster can then be imported directly into it.)",
        "",
        "          ORVU HOMEC9.ROS x",
        "            Imports a student roster from the .ROS text file and creates",
        "            an ORV data file named HOMEC9.ORX",
        "",
        "          ORVU D:\\GRADES\\FALL94\\*.ROS p",
        "            Imports student rosters from all .ROS files and creates",
        "            ORV Plus data files from the data.",
        "",
        "ROS files can be in one of two formats: student names only, or with I.D.",
        "numbers and homerooms (or any 2 data categories). ORVUMAN has more details.",
    },
    {
        "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]",
        "(Target files are always created in the same directory as source files.)",
        "",
        "Examples: ORVU \\GRADES\\PHE101.ORX e",
        "            Exports a student roster, including homerooms and ID numbers",
        "            to a file named PHE101.ROS. The file is in System Data",
        "            Format and can be imported by dBase or imported into an ORV",
        "            or ORV Plus `template' file.",
        "",
        "          ORVU *.ORP c  (an alternative to the e switch)",
        "            Exports student rosters from every ORV Plus data file to .ROS",
        "            roster files in comma-delimited format.",
        "",
        "          ORVU \\MARKS\\*.* f",
        "            Creates a final report containing all course grades for all",
        "            students found in the subdirectory. Read the ORVUMAN manual",
        "            for details on what files need to be where, and how to con-",
        "            figure the REPORT.CFG file for your requirements.",
        "",
        "The `f' option for `Final Report' requires several files to be present in",
        "the same directory: a SET_UP.ORV or SET_UPO.RVP file; the REPORT.CFG file;",
        "and all ORV & ORV Plus data files you wish to use in generating final re-",
        "ports. The final reports are named REPORT01.FIN, REPORT02.FIN, etc.",
    },
};
// How many lines of each page's closing paragraph are light red.
constexpr int CLOSING_RED_LINES[] = {3, 5, 2, 4};

// pages_shown compares this with the whole text of one event, so the wording must match exactly
// and the prompt must be written in a single piece. Otherwise no page is recognised.
const char* const PROMPT = "Press any key to continue, ESC to exit...";

// A cell that was never written is a blank in the normal colour, the same state that a Clear
// brings back.
struct Cell {
  char c = ' ';
  int colour = COLOUR_NORMAL;
};

// The 80 x 25 text screen as the recorded events drew it.
struct Screen {
  // Indexed by row and then column from 0, while the cursor and the parameters of the reading
  // functions count from 1 as the console does. The readers do not check their range, so callers
  // must stay within 25 rows and 80 columns.
  std::array<std::array<Cell, 80>, 25> cells{};
  int row = 1, column = 1;

  // Replays one event. The colour travels with the text event itself, so colour changes need no
  // handling of their own, and events that draw nothing fall through to the default.
  void apply(const RecordedEvent& e) {
    switch (e.kind) {
      case EventKind::Text:
        for (char ch : e.text) {
          // Characters outside the grid are dropped, but the column still advances. Text running
          // past column 80 is therefore cut off and does not wrap to the next row.
          if (row >= 1 && row <= 25 && column >= 1 && column <= 80)
            cells[row - 1][column - 1] = {ch, e.colour};
          ++column;
        }
        break;
      case EventKind::LineEnd:
        // There is no scrolling: after row 25 the cursor leaves the grid, and later text is
        // ignored until a Move or a Clear brings it back.
        ++row;
        column = 1;
        break;
      case EventKind::Clear:
        *this = Screen{};
        break;
      case EventKind::Move:
        row = e.row;
        column = e.column;
        break;
      default:
        break;
    }
  }
  // Trailing blanks are removed, so blanks written at the end of a row look the same as cells
  // never written, and an untouched row gives an empty string. Expected rows must carry no
  // trailing blanks.
  std::string text(int r) const {
    std::string s;
    for (const Cell& cell : cells[r - 1]) s += cell.c;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  int colour(int r, int c) const { return cells[r - 1][c - 1].colour; }
  char at(int r, int c) const { return cells[r - 1][c - 1].c; }
};

// Every page as it stood on the screen when it asked for a key: once the prompt was
// written and the cursor went back to the top corner.
std::vector<Screen> pages_shown(const RecordingConsole& console) {
  std::vector<Screen> shown;
  Screen screen;
  // Remembers the event just before the current one, because a page counts as shown only when the
  // prompt's text is followed directly by the move to row 1, column 1. A move to the corner at any
  // other time is not taken for a page.
  const RecordedEvent* previous = nullptr;
  for (const RecordedEvent& e : console.events()) {
    screen.apply(e);
    if (e.kind == EventKind::Move && e.row == 1 && e.column == 1 && previous &&
        previous->kind == EventKind::Text && previous->text == PROMPT)
      shown.push_back(screen);
    previous = &e;
  }
  return shown;
}

// Shows the help on `console`; the run's exit status.
int show_help(RecordingConsole& console) {
  // The help is expected to end by throwing RunEnded, whose status is passed on. If it returns
  // normally the result is -1, which lets a test notice that the run was not ended.
  try {
    usage_screens(console);
  } catch (const RunEnded& ended) {
    return ended.exit_status;
  }
  return -1;
}

// A person at a terminal, who pages through the help.
struct PagingAtTerminal : AtTerminal {
  // Keys typed one by one after a look at each page (a question drops what was typed
  // ahead of it).
  PagingAtTerminal& typed(std::initializer_list<platform::Key> typed_keys) {
    // The one-second pause before each key is also short enough to leave page 1 before its markers
    // flash for the first time, after four seconds.
    for (const platform::Key& k : typed_keys) keys.pause(1).key(k);
    return *this;
  }

  int show() { return show_help(console); }
};

TEST(HelpScreens, PageOneIsTheFramedSummaryInLightBlueWithTheBannerInLightRed) {
  PagingAtTerminal t;
  t.keys.key(platform::ordinary_key(KEY_ESC));
  EXPECT_EQ(t.show(), EXIT_NORMAL);
  const auto shown = pages_shown(t.console);
  // Stops the test here if the count is wrong, since the next line reads the first element.
  ASSERT_EQ(shown.size(), 1u);
  const Screen& page = shown[0];

  // Row 1 is expected to be empty and row 23 holds the bottom of the frame. Row 24 is left free
  // between the frame and the prompt.
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(page.text(r), page_1_row(r)) << "row " << r;
  EXPECT_EQ(page.text(24), "");
  // The frame in code page 437, the markers at their four places.
  EXPECT_EQ(page.at(2, 4), '\xDA');
  EXPECT_EQ(page.at(2, 77), '\xBF');
  EXPECT_EQ(page.at(5, 4), '\xC3');
  EXPECT_EQ(page.at(5, 77), '\xB4');
  EXPECT_EQ(page.at(23, 4), '\xC0');
  EXPECT_EQ(page.at(23, 77), '\xD9');
  EXPECT_EQ(page.at(12, 4), '\xB3');
  EXPECT_EQ(page.at(23, 40), '\xC4');
  for (const auto& [r, c] :
       {std::pair{3, 6}, std::pair{3, 75}, std::pair{22, 6}, std::pair{22, 75}})
    EXPECT_EQ(page.at(r, c), '\xF9') << r << "," << c;

  // Row 4: the banner of 64 characters in light red between light blue frame parts.
  const std::string row4 = page.text(4);
  // The width is 8 columns before the banner, 64 of banner and 5 after it, which makes 77. It has
  // to hold before the pieces are cut out, because substr throws when its start lies beyond the
  // end of the string.
  ASSERT_EQ(row4.size(), 77u);
  EXPECT_EQ(row4.substr(0, 8), "   \xB3    ");
  EXPECT_EQ(row4.substr(72), "    \xB3");
  EXPECT_EQ(std::string(PROGRAM_BANNER).size(), 64u);
  EXPECT_EQ(row4.substr(8, 64), PROGRAM_BANNER);
  // The expected banner elsewhere is the same constant the program supplies, so this literal is
  // what pins down its opening words.
  EXPECT_EQ(row4.substr(8, 9), "ORVU 1.00");
  // The banner starts in column 9 and is 64 characters long, so its last column is 9 + 64 - 1 =
  // 72.
  for (int c = 9; c <= 72; ++c) EXPECT_EQ(page.colour(4, c), COLOUR_LIGHT_RED) << c;
  for (int r = 2; r <= 23; ++r) {
    for (int c = 1; c <= 77; ++c) {
      if (r == 4 && c >= 9 && c <= 72) continue;
      // The colour of a blank is not visible and is left unchecked.
      if (page.at(r, c) != ' ') {
        EXPECT_EQ(page.colour(r, c), COLOUR_LIGHT_BLUE) << r << "," << c;
      }
    }
  }
  // The prompt at row 25, column 4, in the colour in force.
  EXPECT_EQ(page.text(25), "   " + std::string(PROMPT));
  EXPECT_EQ(page.colour(25, 4), COLOUR_LIGHT_BLUE);
}

// The closing Esc comes on the second showing of page 1. Six keys therefore answer six prompts,
// and the order of the captured pages shows both the sequence and the return to the start.
TEST(HelpScreens, PagesTwoToFiveThenPageOneAgainUntilEsc) {
  PagingAtTerminal t;
  // A key on each page; the one on page 1 is a function key; then Esc on page 1 again.
  using platform::ordinary_key;
  t.typed({platform::extended_key(platform::scan::F1), ordinary_key('a'), ordinary_key('b'),
           ordinary_key('c'), ordinary_key('d'), ordinary_key(KEY_ESC)});
  EXPECT_EQ(t.show(), EXIT_NORMAL);
  const auto shown = pages_shown(t.console);
  ASSERT_EQ(shown.size(), 6u);  // pages 1 to 5, page 1
  for (int p = 0; p < 4; ++p) {
    // PAGE_TEXTS starts with page 2 and the captured pages start with page 1, so entry p of the
    // texts belongs to capture p + 1 and to page p + 2 in the messages.
    const Screen& page = shown[static_cast<std::size_t>(p + 1)];
    const std::vector<std::string>& texts = PAGE_TEXTS[p];
    const int n = static_cast<int>(texts.size());
    for (int r = 1; r <= n; ++r) {
      EXPECT_EQ(page.text(r), texts[static_cast<std::size_t>(r - 1)])
          << "page " << p + 2 << " row " << r;
      // An empty line has no visible character whose colour could be checked, and the search below
      // would find no position in it.
      if (texts[static_cast<std::size_t>(r - 1)].empty()) continue;
      // Red are the two heading lines and the closing paragraph. Page 2 has 22 lines with 3
      // closing ones, so rows above 19 are red: 20, 21 and 22. The rows between the heading and
      // the closing paragraph are light blue.
      const bool red = r <= 2 || r > n - CLOSING_RED_LINES[p];
      // The screen column of the first visible character, counted from 1: a line indented by 12
      // blanks is checked in column 13. One character stands for the colour of the whole line.
      const int first =
          static_cast<int>(texts[static_cast<std::size_t>(r - 1)].find_first_not_of(' ')) + 1;
      EXPECT_EQ(page.colour(r, first), red ? COLOUR_LIGHT_RED : COLOUR_LIGHT_BLUE)
          << "page " << p + 2 << " row " << r;
    }
    // The rows below the text must be empty, which also shows that nothing of a longer page before
    // it was left behind. On page 2 these are rows 23 and 24.
    for (int r = n + 1; r <= 24; ++r)
      EXPECT_EQ(page.text(r), "") << "page " << p + 2 << " row " << r;
    // The prompt takes the colour of the closing paragraph.
    EXPECT_EQ(page.text(25), "   " + std::string(PROMPT)) << "page " << p + 2;
    EXPECT_EQ(page.colour(25, 4), COLOUR_LIGHT_RED);
  }
  // After page 5 comes page 1, with its empty top row.
  EXPECT_EQ(shown[5].text(1), "");
  EXPECT_EQ(shown[5].text(2), page_1_row(2));
  EXPECT_EQ(shown[5].text(4).substr(8, 64), PROGRAM_BANNER);
}

// Esc is given on page 3, with one more key scripted after it to show that reading stops there.
TEST(HelpScreens, EscEndsAtOnceOnAnyPage) {
  PagingAtTerminal t;
  using platform::ordinary_key;
  t.typed({ordinary_key('x'), ordinary_key('y'), ordinary_key(KEY_ESC), ordinary_key('z')});
  EXPECT_EQ(t.show(), EXIT_NORMAL);
  const auto shown = pages_shown(t.console);
  ASSERT_EQ(shown.size(), 3u);  // pages 1, 2 and 3
  // Capture 2 is page 3, whose text is entry 1 of PAGE_TEXTS.
  EXPECT_EQ(shown[2].text(1), PAGE_TEXTS[1][0]);
  EXPECT_EQ(shown[2].text(4), "Examples: ORVU MATH1G1.ORX r");
  // The screen was cleared and the run ended as finish_run ends it.
  const auto& events = t.console.events();
  // Needed before counting back from the end: the size is unsigned, and subtracting 4 from a
  // smaller one would wrap round to a huge index.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[events.size() - 4].kind, EventKind::Clear);
  EXPECT_EQ(events.back().kind, EventKind::Cursor);
  // The last thing recorded is the cursor being switched on again, so the terminal is left usable
  // after the help.
  EXPECT_TRUE(events.back().flag);
  EXPECT_EQ(t.console.colour(), COLOUR_NORMAL);
  // The script counts a pause as an item of its own, so the two left over are the pause before 'z'
  // and 'z' itself.
  EXPECT_EQ(t.keys.remaining(), 2u);  // nothing after Esc was read
}

// How many times the four corner markers of page 1 flashed, and whether each flash was
// four white diamonds at their places followed by four light blue bullets.
int flashes(const RecordingConsole& console) {
  const auto& events = console.events();
  const int places[4][2] = {{3, 6}, {3, 75}, {22, 6}, {22, 75}};
  int count = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != EventKind::Text || events[i].text != "\x04") continue;
    // Diamonds are written at Move events just before them.
    const RecordedEvent& move = events[i - 1];
    EXPECT_EQ(move.kind, EventKind::Move);
    EXPECT_EQ(events[i].colour, COLOUR_WHITE);
    // The diamonds must come in the order of the table: top left, top right, bottom left, bottom
    // right. The running count modulo 4 says which corner is due, and it starts over with each
    // flash.
    const int k = count % 4;
    EXPECT_EQ(move.row, places[k][0]);
    EXPECT_EQ(move.column, places[k][1]);
    ++count;
  }
  // A remainder would mean that a flash was broken off before all four corners were drawn.
  EXPECT_EQ(count % 4, 0);
  return count / 4;
}

TEST(HelpScreens, PageOneFlashesItsCornerMarkersEveryFourSeconds) {
  const struct {
    double idle;
    int flashes;
  } cases[] = {{3.9, 0}, {4.5, 1}, {8.5, 2}, {13.0, 3}, {41.0, 10}};
  for (const auto& c : cases) {
    PagingAtTerminal t;
    // The pause passes on the virtual clock, so the 41-second case does not need 41 real seconds.
    t.keys.pause(c.idle).key(platform::ordinary_key(KEY_ESC));
    EXPECT_EQ(t.show(), EXIT_NORMAL);
    EXPECT_EQ(flashes(t.console), c.flashes) << c.idle;
    // Once the markers have flashed they show as light blue bullets again.
    Screen screen;
    for (const RecordedEvent& e : t.console.events()) {
      // Esc clears the screen when the run ends. Replaying beyond that point would wipe the
      // markers this check is looking for.
      if (e.kind == EventKind::Clear) break;
      screen.apply(e);
    }
    for (const auto& place :
         {std::pair{3, 6}, std::pair{3, 75}, std::pair{22, 6}, std::pair{22, 75}}) {
      EXPECT_EQ(screen.at(place.first, place.second), '\xF9') << c.idle;
      EXPECT_EQ(screen.colour(place.first, place.second), COLOUR_LIGHT_BLUE) << c.idle;
    }
  }
  // Pages 2 to 5 do not flash.
  PagingAtTerminal t;
  t.typed({platform::ordinary_key('a')});
  // Page 1 was left after one second, so these 20 seconds fall on page 2. On page 1 the same wait
  // would have brought five flashes.
  t.keys.pause(20).key(platform::ordinary_key(KEY_ESC));
  EXPECT_EQ(t.show(), EXIT_NORMAL);
  EXPECT_EQ(flashes(t.console), 0);
}

// The interrupt is given on page 2 and must yield a status of its own, where Esc at the same
// prompt yields EXIT_NORMAL.
TEST(HelpScreens, CtrlCAtTheTerminalEndsTheRun) {
  PagingAtTerminal t;
  t.typed({platform::ordinary_key('a'), platform::ordinary_key(KEY_CTRL_C)});
  EXPECT_EQ(t.show(), EXIT_INTERRUPTED);
}

TEST(HelpScreens, ThroughAPipeThePagesArePrintedOneAfterAnother) {
  // The key source is given the clock's address and the console is built on both, so they are
  // declared in this order and destroyed in the reverse one.
  platform::VirtualClock clock;
  platform::ScriptedKeySource keys{&clock, /*interactive=*/false};
  // These keys exist only to show that they stay untouched when the console is not a screen.
  keys.text("abc");
  RecordingConsole console{keys, clock, /*screen=*/false};
  EXPECT_EQ(show_help(console), EXIT_NORMAL);
  EXPECT_EQ(keys.remaining(), 3u);  // no key is asked for

  std::vector<std::string> expected;
  for (int r = 1; r <= 23; ++r) expected.push_back(page_1_row(r));
  for (const auto& page : PAGE_TEXTS) {
    // In print, an empty line separates the pages, in place of the clearing done on a screen. With
    // 23 rows of page 1, 91 lines on the other pages, four separators and the final empty line,
    // 119 lines are expected.
    expected.push_back("");
    expected.insert(expected.end(), page.begin(), page.end());
  }
  expected.push_back("");  // the empty line with which every run ends
  EXPECT_EQ(console.texts(), expected);
  // Cursor moves and clears make no sense in piped output, so none may be recorded.
  for (const RecordedEvent& e : console.events()) {
    EXPECT_NE(e.kind, EventKind::Move);
    EXPECT_NE(e.kind, EventKind::Clear);
  }
  EXPECT_EQ(console.transcript().find(PROMPT), std::string::npos);
}

TEST(HelpScreens, AtTheEndOfPipedKeysTheScreensEnd) {
  // A terminal shows the pages, but the keys come from a script that has ended.
  for (const char* keys_given : {"", "a", "abcd"}) {
    platform::VirtualClock clock;
    platform::ScriptedKeySource keys{&clock, /*interactive=*/false};
    keys.text(keys_given);
    // The console has to be a screen here, because pages_shown recognises a page by the prompt and
    // the cursor move after it, which the printed form does not have.
    RecordingConsole console{keys, clock, /*screen=*/true};
    EXPECT_EQ(show_help(console), EXIT_NORMAL) << keys_given;
    // Each key turns one page and the end of the keys acts like Esc at the next prompt. No keys
    // show page 1 alone, and "abcd" shows pages 1 to 5.
    EXPECT_EQ(pages_shown(console).size(), std::string(keys_given).size() + 1) << keys_given;
  }
}

}  // namespace
}  // namespace orvu
