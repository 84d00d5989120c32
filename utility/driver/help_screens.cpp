/*
 * Builds the five pages of built-in help as coloured text and either shows them one at a time,
 * waiting for a key, or prints them all in a row. Page 1 is drawn inside a frame at run time while
 * pages 2 to 5 are stored tables; help_page_lines gives both the same shape, so print_page treats
 * them alike. usage_screens runs the loop: print a page, show the prompt, wait, clear the screen,
 * then leave on Esc or turn the page. Page 1 has its own wait because its corner markers flash,
 * and the flashing relies on the exact rows and columns of the frame.
 */
#include "utility/driver/help_screens.h"

#include "platform/clock.h"
#include "platform/keys.h"
#include "utility/base/console_helpers.h"
#include "utility/base/format.h"

namespace orvu {

// The banner below spells this text out again instead of building on it, so a new version number
// has to be entered in both strings.
const char* const PROGRAM_VERSION = "ORVU 1.00";
// Page 1 sets the banner between two runs of four spaces without padding it: 4 + 64 + 4 fills the
// 72 columns of the frame. A banner of another length would push the right border out of line.
const char* const PROGRAM_BANNER =
    "ORVU 1.00  Copyright (c) the ORVU developers. Course file tools.";

namespace {

// A macro rather than a constant, because the last line of page 2 joins it to "own risk." as
// adjacent string literals. The leading space keeps the two sentences apart.
#define DISCLAIMER " Its developers accept no liability for any loss or damage."

// The texts inside the frame of page 1, rows 6 to 21.
const char* const PAGE_1_TEXTS[] = {
    "    This utility can:",
    "",
    "    1. Export data from Orvell data files to comma delim-",
    "       ited format, .SDF (system data format suitable for importing",
    "       into dBase IV), or directly to dBase IV (.DBF) format.",
    "    2. Convert Orvell data files to ORV Plus format, and",
    "       vice versa (40 x 40 format <--> 90 x 90 format).",
    "    3. Create `template' files from ORV & ORV Plus data files, with",
    "       only test names, descriptions, weights, max scores, etc.",
    "    4. Import a student roster in text format and create an ORV or",
    "       ORV Plus data file (optionally include homeroom, ID number),",
    "       or import a roster directly into a `template' file (see #3).",
    "    5. Export a student roster in text format, creating a .ROS file",
    "       in System Data Format or comma-delimited (the reverse of #4).",
    "    6. From one or more ORV data files, generate a final report for",
    "       every student, containing grades from all classes.",
};

// Pages 2 to 5, line by line.
const std::vector<PageLine> PAGES[] = {
    {
        {COLOUR_LIGHT_RED, "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]"},
        {COLOUR_LIGHT_RED,
         "(Target files are always created in the same directory as source files.)"},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "Examples: ORVU C:\\GRADES\\*.ORX  (without a command line switch)"},
        {COLOUR_LIGHT_BLUE,
         "            Exports or converts all .ORX files to one of 9 file types;"},
        {COLOUR_LIGHT_BLUE,
         "            enter a, r, s, d, x, p, t, e, c at the prompt that follows."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU *.ORP s"},
        {COLOUR_LIGHT_BLUE,
         "            Exports all .ORP files (from ORV Plus) in current directory"},
        {COLOUR_LIGHT_BLUE, "            to .SDF files (System Data Format)."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU HIS-AOC1.ORX a"},
        {COLOUR_LIGHT_BLUE,
         "            Exports HIS-AOC1.ORX to .ASC format, comma-delimited, each"},
        {COLOUR_LIGHT_BLUE, "            character field enclosed in double quotation marks."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU GEOG???.ORP d"},
        {COLOUR_LIGHT_BLUE, "            Exports matching ORV Plus files to files in .DBF format,"},
        {COLOUR_LIGHT_BLUE, "            which can be read directly by dBase III or later."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_RED,
         "To make the best use of this utility, be sure to run ORVUMAN.EXE and read"},
        {COLOUR_LIGHT_RED,
         "the documentation. While ORVU has been well-tested, you use it at your"},
        {COLOUR_LIGHT_RED, "own risk." DISCLAIMER},
    },
    {
        {COLOUR_LIGHT_RED, "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]"},
        {COLOUR_LIGHT_RED,
         "(Target files are always created in the same directory as source files.)"},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "Examples: ORVU MATH1G1.ORX r"},
        {COLOUR_LIGHT_BLUE, "            Exports test and student data in comma-delimited format"},
        {COLOUR_LIGHT_BLUE, "            to three files: MATH1G1.RAW, MATH1G1.WTS, & MATH1G1.STA."},
        {COLOUR_LIGHT_BLUE, "            Complements the data in an .ASC/.SDF/.DBF file."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU ENG-2G2.ORX p"},
        {COLOUR_LIGHT_BLUE, "            Converts this Orvell file to an ORV Plus file,"},
        {COLOUR_LIGHT_BLUE, "            which has an .ORP file suffix (40 x 40 --> 90 x 90)."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU \\MARKS\\*.ORP x"},
        {COLOUR_LIGHT_BLUE, "            Converts all ORV Plus files to Orvell files,"},
        {COLOUR_LIGHT_BLUE, "            which have an .ORX suffix (90 x 90 --> 40 x 40). This"},
        {COLOUR_LIGHT_BLUE, "            works only if an ORP file has <= 40 students online,"},
        {COLOUR_LIGHT_BLUE, "            <= 40 tests, and <= 15 students offline."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_RED,
         "Source files (.ORX & .ORP) are never deleted or altered. If a target file"},
        {COLOUR_LIGHT_RED,
         "already exists (e.g. CHE-3A1!.ASC), the file suffix is optionally renamed"},
        {COLOUR_LIGHT_RED,
         ".AS0, .AS1, .AS2, etc. Run ORVUMAN.EXE for information on the structure"},
        {COLOUR_LIGHT_RED,
         "of each these file types: .ASC, .SDF, .RAW, .WTS, .STA, .DBF, .ORX, .ORP,"},
        {COLOUR_LIGHT_RED, ".ROS, and .FIN."},
    },
    {
        {COLOUR_LIGHT_RED, "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]"},
        {COLOUR_LIGHT_RED,
         "(Target files are always created in the same directory as source files.)"},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "Examples: ORVU MATH1G1.ORX t"},
        {COLOUR_LIGHT_BLUE, "            Creates a new .ORX data file that serves as a `template'"},
        {COLOUR_LIGHT_BLUE,
         "            for future classes; only test names, weights, max scores,"},
        {COLOUR_LIGHT_BLUE,
         "            etc. are replicated. The new template file in this example"},
        {COLOUR_LIGHT_BLUE, "            would have the name: MATH1G1@.ORX"},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU \\MARKS\\*.ORP t"},
        {COLOUR_LIGHT_BLUE,
         "            Creates template files for all ORV Plus data files in this"},
        {COLOUR_LIGHT_BLUE,
         "            directory. (A roster can then be imported directly into it.)"},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU HOMEC9.ROS x"},
        {COLOUR_LIGHT_BLUE,
         "            Imports a student roster from the .ROS text file and creates"},
        {COLOUR_LIGHT_BLUE, "            an ORV data file named HOMEC9.ORX"},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU D:\\GRADES\\FALL94\\*.ROS p"},
        {COLOUR_LIGHT_BLUE, "            Imports student rosters from all .ROS files and creates"},
        {COLOUR_LIGHT_BLUE, "            ORV Plus data files from the data."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_RED,
         "ROS files can be in one of two formats: student names only, or with I.D."},
        {COLOUR_LIGHT_RED,
         "numbers and homerooms (or any 2 data categories). ORVUMAN has more details."},
    },
    {
        {COLOUR_LIGHT_RED, "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]"},
        {COLOUR_LIGHT_RED,
         "(Target files are always created in the same directory as source files.)"},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "Examples: ORVU \\GRADES\\PHE101.ORX e"},
        {COLOUR_LIGHT_BLUE,
         "            Exports a student roster, including homerooms and ID numbers"},
        {COLOUR_LIGHT_BLUE, "            to a file named PHE101.ROS. The file is in System Data"},
        {COLOUR_LIGHT_BLUE,
         "            Format and can be imported by dBase or imported into an ORV"},
        {COLOUR_LIGHT_BLUE, "            or ORV Plus `template' file."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU *.ORP c  (an alternative to the e switch)"},
        {COLOUR_LIGHT_BLUE,
         "            Exports student rosters from every ORV Plus data file to .ROS"},
        {COLOUR_LIGHT_BLUE, "            roster files in comma-delimited format."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_BLUE, "          ORVU \\MARKS\\*.* f"},
        {COLOUR_LIGHT_BLUE,
         "            Creates a final report containing all course grades for all"},
        {COLOUR_LIGHT_BLUE,
         "            students found in the subdirectory. Read the ORVUMAN manual"},
        {COLOUR_LIGHT_BLUE,
         "            for details on what files need to be where, and how to con-"},
        {COLOUR_LIGHT_BLUE, "            figure the REPORT.CFG file for your requirements."},
        {KEEP_COLOUR, ""},
        {COLOUR_LIGHT_RED,
         "The `f' option for `Final Report' requires several files to be present in"},
        {COLOUR_LIGHT_RED,
         "the same directory: a SET_UP.ORV or SET_UPO.RVP file; the REPORT.CFG file;"},
        {COLOUR_LIGHT_RED,
         "and all ORV & ORV Plus data files you wish to use in generating final re-"},
        {COLOUR_LIGHT_RED, "ports. The final reports are named REPORT01.FIN, REPORT02.FIN, etc."},
    },
};

#undef DISCLAIMER

// Page 1 plus the four entries of PAGES. The loops below count up to this number, so it has to
// change together with the table; too large a value would make help_page_lines index past its end.
constexpr int PAGE_COUNT = 5;
// Columns between the two borders: a whole frame line is 3 + 1 + 72 + 1 = 77 columns wide, indent
// included.
constexpr int FRAME_WIDTH = 72;
constexpr double FLASH_SECONDS = 4.0;

// Code page 437 frame and markers.
constexpr char TOP_LEFT = '\xDA', TOP_RIGHT = '\xBF', BOTTOM_LEFT = '\xC0', BOTTOM_RIGHT = '\xD9';
constexpr char HORIZONTAL = '\xC4', VERTICAL = '\xB3', TEE_RIGHT = '\xC3', TEE_LEFT = '\xB4';
// The bullet is a marker at rest, the diamond its flashing state. Both fill one cell, so drawing
// one over the other leaves the rest of the row alone.
constexpr char BULLET = '\xF9', DIAMOND = '\x04';

// Where the four corner markers of page 1 sit (row, column).
constexpr int MARKERS[4][2] = {{3, 6}, {3, 75}, {22, 6}, {22, 75}};

// Puts the left border in column 4. MARKERS holds its columns as plain numbers, so a change here
// has to be carried over there.
const std::string INDENT = "   ";

std::string frame_line(char left, char fill, char right) {
  return INDENT + left + std::string(FRAME_WIDTH, fill) + right;
}

// The inner 72 columns are 1 + 1 + 68 + 1 + 1. Behind the indent and the border, the bullets land
// in columns 6 and 75, where MARKERS expects them.
std::string marker_row() {
  return INDENT + VERTICAL + " " + BULLET + std::string(68, ' ') + BULLET + " " + VERTICAL;
}

// Page 1 as lines of parts: each inner vector is one line, each part a colour and text.
std::vector<std::vector<PageLine>> first_page() {
  std::vector<std::vector<PageLine>> page;
  // Adds a line made of a single light blue part; only the banner row mixes colours and is pushed
  // by hand.
  auto line = [&](std::string text) { page.push_back({{COLOUR_LIGHT_BLUE, std::move(text)}}); };
  // This empty row moves the frame down to row 2, which puts the marker rows at 3 and 22: the
  // banner is row 4, the divider row 5, the sixteen texts rows 6 to 21. Without it the flash would
  // draw one row too low.
  line("");
  line(frame_line(TOP_LEFT, HORIZONTAL, TOP_RIGHT));
  line(marker_row());
  // Three parts on one line, since the banner is light red between light blue borders. The last
  // part also returns to light blue for what follows.
  page.push_back({{COLOUR_LIGHT_BLUE, INDENT + VERTICAL + "    "},
                  {COLOUR_LIGHT_RED, PROGRAM_BANNER},
                  {COLOUR_LIGHT_BLUE, std::string("    ") + VERTICAL}});
  line(frame_line(TEE_RIGHT, HORIZONTAL, TEE_LEFT));
  for (const char* text : PAGE_1_TEXTS)
    line(INDENT + VERTICAL + pad_right(text, FRAME_WIDTH) + VERTICAL);
  line(marker_row());
  line(frame_line(BOTTOM_LEFT, HORIZONTAL, BOTTOM_RIGHT));
  return page;
}

// Prints from wherever the cursor stands and clears nothing itself. No page has more than 23
// lines, so a page begun at the top ends above row 25, which the prompt uses.
void print_page(Console& console, int number) {
  for (const auto& line : help_page_lines(number)) {
    for (const PageLine& part : line) {
      // KEEP_COLOUR is a marker and not a colour, so it must not reach set_colour. Such a part
      // appears in the colour set before it; the empty lines of pages 2 to 5 use this.
      if (part.colour != KEEP_COLOUR) console.set_colour(part.colour);
      console.print(part.text);
    }
    console.end_line();
  }
}

// Sets no colour, so the prompt takes that of the page's last part: light blue on page 1, light
// red on the others. Column 4 lines it up with the left border of page 1.
void show_prompt(Console& console) {
  console.move_cursor(25, 4);
  console.print("Press any key to continue, ESC to exit...");
  console.move_cursor(1, 1);
}

// The corner markers flash: white diamonds for a clock tick, then the light blue bullets.
void flash_markers(Console& console) {
  console.set_colour(COLOUR_WHITE);
  for (const auto& m : MARKERS) {
    console.move_cursor(m[0], m[1]);
    console.print(std::string(1, DIAMOND));
  }
  // The diamonds have to reach the screen before the pause, or the bullets could replace them
  // unseen.
  console.flush();
  console.clock().wait_tick();
  console.set_colour(COLOUR_LIGHT_BLUE);
  for (const auto& m : MARKERS) {
    console.move_cursor(m[0], m[1]);
    console.print(std::string(1, BULLET));
  }
  console.flush();
}

// An extended key is identified by its scan code, any other key by its character code; both go
// through upper_key.
int key_code(const platform::Key& key) {
  return upper_key(key.extended() ? key.scan : key.code);
}

// Page 1 waits with the corner markers flashing every 4 seconds.
int wait_on_first_page(Console& console) {
  platform::KeySource& keys = console.keys();
  platform::Clock& clock = console.clock();
  // The loop below asks the key source directly, so the page and its prompt are pushed out before
  // the first poll.
  console.flush();
  double t0 = clock.seconds_since_midnight();
  while (true) {
    // Polling before any wait also picks up a key that was pressed during a flash.
    std::optional<platform::Key> key = keys.poll();
    if (!key) {
      // No key is waiting and none can come any more. Without this exit the loop would go on
      // flashing for ever.
      if (keys.at_end()) finish_run(console);
      const double elapsed = seconds_since(clock, t0);
      if (elapsed > FLASH_SECONDS) {
        flash_markers(console);
        // Counting restarts after the flash, so the tick it took is not part of the next 4
        // seconds.
        t0 = clock.seconds_since_midnight();
        continue;
      }
      // Waits for the rest of the interval and a hundredth of a second more. With 1.5 seconds gone
      // it waits 2.51, so a wait that runs out finds about 4.01 elapsed, which is over the limit,
      // and the next round flashes. Without the extra, a wait ending at exactly 4.0 would not pass
      // the test.
      key = keys.wait(FLASH_SECONDS - elapsed + 0.01);
      if (!key) continue;
    }
    // An interrupt key is dealt with before the key is returned, since the caller turns the page
    // for anything but Esc.
    end_on_interrupt(console, *key);
    return key_code(*key);
  }
}

}  // namespace

// Page 1 is built anew on each call and the stored pages are copied, so the caller owns the
// result. Each stored line becomes an inner vector with one part. The number must be from 1 to 5:
// pages 2 to 5 map to indexes 0 to 3 of PAGES.
std::vector<std::vector<PageLine>> help_page_lines(int number) {
  if (number == 1) return first_page();
  std::vector<std::vector<PageLine>> page;
  for (const PageLine& line : PAGES[number - 2]) page.push_back({line});
  return page;
}

void print_whole_help(Console& console) {
  for (int page = 1; page <= PAGE_COUNT; ++page) {
    // Puts a blank line between pages but none before the first, which brings its own empty top
    // row.
    if (page > 1) console.end_line();
    print_page(console, page);
  }
}

void usage_screens(Console& console) {
  if (!console.is_screen()) {
    // Through a pipe or into a file: the whole help, page after page.
    print_whole_help(console);
    // finish_run must not come back here, or the interactive loop would start on an output that is
    // no screen.
    finish_run(console);
  }
  int page = 1;
  while (true) {
    print_page(console, page);
    show_prompt(console);
    int key = 0;
    if (page == 1) {
      key = wait_on_first_page(console);
    } else {
      key = read_key(console, 0).code;
    }
    // Clearing comes before the test for Esc, so the screen is cleared both when the program ends
    // and when another page follows.
    console.clear_screen();
    if (key == KEY_ESC) finish_run(console);
    // From 5 back to 1, otherwise one further, which keeps the number within the range
    // help_page_lines accepts.
    page = page == PAGE_COUNT ? 1 : page + 1;
  }
}

}  // namespace orvu
