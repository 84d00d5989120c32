// ORVU's start-up, help, command line, menu and file selection as a teacher meets them:
// the built program on the sample gradebook and on small folders made here, through
// pipes and on a terminal, and a copy of the program with its limits patched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";
const std::string SAMPLES = ORVU_SAMPLES_DIR;
const std::string LIMITS_BLOCK =
    "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses";

const std::string MENU =
    "\n"
    "1. Export ORV/ORV Plus course data to [A]SC (comma-delimited), [R]AW\n"
    "   (larger comma-delimited files, see manual for details), [S]ystem\n"
    "   data format or [D]BF (dBase IV);\n"
    "\n"
    "2. Convert from Orvell to ORV [P]lus format, or ORV Plus to\n"
    "   ORV format [X];\n"
    "\n"
    "3. Create a tests/assignments [T]emplate file from an .ORX or .ORP data\n"
    "   file;\n"
    "\n"
    "4. Import a student roster in text format and create an .OR[X] or OR[P]\n"
    "   data file (source file must have an .ROS suffix);\n"
    "\n"
    "5. [E]xport a student roster in System Data Format, creating an .ROS\n"
    "   roster file ([C] exports in comma delimited format);\n"
    "\n"
    "6. Read all .ORX and .ORP files in the specified subdirectory and gen-\n"
    "   erate a [F]inal report for every student;\n"
    "\n"
    "\n"
    "   [Select appropriate switch a/r/s/d/p/x/t/e/c/f] ";

const char* const NO_MATCH =
    "No ORV data files found that match this file specification\n"
    "or you have tried to perform an invalid operation.\n";

// The terminal a person uses: colours on, whatever the test's own environment says.
const EnvChanges TERMINAL = {"NO_COLOR", "TERM=xterm"};

std::string samples_copy(const std::string& name) {
  const std::string dir = make_scratch_dir(name);
  for (const auto& entry : fs::directory_iterator(SAMPLES))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
  return dir;
}

std::string sample_course() {
  return read_file(SAMPLES + "/MATH1G1.ORX");
}

// The names after "Reading " in the order the run read them.
std::vector<std::string> files_read(const std::string& out) {
  std::vector<std::string> names;
  for (std::size_t at = out.find("Reading "); at != std::string::npos;
       at = out.find("Reading ", at + 1)) {
    const std::size_t end = out.find("...", at);
    names.push_back(out.substr(at + 8, end - at - 8));
  }
  return names;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// --- Help -------------------------------------------------------------------------------

TEST(OrvuSpine, WithoutArgumentsTheHelpPrintsThroughAPipe) {
  const std::string dir = make_scratch_dir("spine-help-pipe");
  const Captured run = run_captured(ORVU, {}, dir, "");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);  // text lines only
  EXPECT_EQ(run.out.find("Press any key"), std::string::npos);
  EXPECT_EQ(count_of(run.out, "Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]\n"), 4u);
  EXPECT_EQ(run.out.rfind("\n   \xE2\x94\x8C", 0), 0u);  // page 1 begins with its empty row, then ┌
  EXPECT_NE(run.out.find("   \xE2\x94\x82    ORVU 1.00"), std::string::npos);  // │ and the banner
  EXPECT_NE(run.out.find("\n\nSyntax"), std::string::npos);
  EXPECT_NE(run.out.find("ports. The final reports are named REPORT01.FIN, REPORT02.FIN, etc.\n"),
            std::string::npos);
  EXPECT_EQ(count_of(run.out, "\n"), 119u);
  // Keys on standard input change nothing: the whole help, once.
  const Captured keyed = run_captured(ORVU, {"  "}, dir, "\x1bxyz");
  EXPECT_EQ(keyed.status, 0);
  EXPECT_EQ(keyed.out, run.out);
}

// --help and --version answer at once, on a terminal as through a pipe, and leave the
// terminal as it was: the usage a Unix user expects, and the version with its licence.
TEST(OrvuSpine, HelpAndVersionOptions) {
  const std::string dir = make_scratch_dir("spine-help-options");
  const Captured help = run_captured(ORVU, {"--help"}, dir, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: orvu [--] FILES [SWITCH]\n")) << help.out;
  EXPECT_LE(count_of(help.out, "\n"), 60u);
  for (const char* part : {"\n  a     export to comma-delimited text", "\nOptions:\n",
                           "\nExit status:\n", "\n  NO_COLOR ", "man orvu", "orvuman"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  // The same for -h, and for --help anywhere among the arguments.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"*.ORX", "--help"}, {"-h", "*.ORX", "a"}}) {
    const Captured run = run_captured(ORVU, args, dir, "");
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.out, help.out) << args[0];
  }
  // The bare command keeps the five help screens of the original.
  EXPECT_NE(run_captured(ORVU, {}, dir, "").out.find("Syntax: ORVU filename.ext"),
            std::string::npos);

  const Captured version = run_captured(ORVU, {"--version"}, dir, "");
  EXPECT_EQ(version.status, 0);
  // GNU style: the copyright line is the licence's own, then the licence.
  EXPECT_EQ(version.out, version_text_after("ORVU 1.00"));

  PtySession tty(ORVU, {"--help"}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.started());
  EXPECT_EQ(tty.wait_exit(), 0);
  EXPECT_EQ(tty.output().find('\x1b'), std::string::npos);  // no colours, no clearing
  EXPECT_NE(tty.output().find("Exit status:"), std::string::npos);
}

// An option ORVU does not have is refused on standard error, before anything else happens
// (no menu, no waiting for a key at a terminal); after "--" a name may begin with a dash.
TEST(OrvuSpine, UnknownOptionsAreRefusedAndDashDashEndsTheOptions) {
  const std::string dir = make_scratch_dir("spine-options");
  fs::copy_file(SAMPLES + "/MATH1G1.ORX", dir + "/--M.ORX");
  fs::copy_file(SAMPLES + "/MATH1G1.ORX", dir + "/MATH1G1.ORX");
  const struct {
    std::vector<std::string> args;
    std::string option;  // the one named
  } refused[] = {
      {{"--verison"}, "--verison"},  {{"-V"}, "-V"},
      {{"*.ORX", "--x"}, "--x"},     {{"MATH1G1.ORX", "a", "--dry-run"}, "--dry-run"},
      {{"--M.ORX", "a"}, "--M.ORX"},
  };
  for (const auto& [args, option] : refused) {
    const Captured run = run_captured(ORVU, args, dir, "");
    EXPECT_EQ(run.status, 2) << option;
    EXPECT_EQ(run.out, "") << option;
    EXPECT_EQ(run.err, "orvu: unknown option '" + option + "'\nTry 'orvu --help'.\n");
  }
  EXPECT_EQ(fs::exists(dir + "/MATH1G1.ASC") || fs::exists(dir + "/MATH1G1.ORP"), false);

  // At a terminal too it ends at once, without the switch menu and without waiting for a key.
  PtySession tty(ORVU, {"-V"}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.started());
  EXPECT_EQ(tty.wait_exit(), 2);
  EXPECT_EQ(tty.output(), "orvu: unknown option '-V'\r\nTry 'orvu --help'.\r\n");

  // After "--" the course file whose name begins with dashes is a file like any other.
  const Captured named = run_captured(ORVU, {"--", "--M.ORX", "a"}, dir, "");
  EXPECT_EQ(named.status, 0) << named.out << named.err;
  EXPECT_TRUE(fs::exists(dir + "/--M.ASC"));
  EXPECT_EQ(read_file(dir + "/--M.ORX"), read_file(SAMPLES + "/MATH1G1.ORX"));
}

TEST(OrvuSpine, WithoutArgumentsTheHelpPagesOnATerminal) {
  const std::string dir = make_scratch_dir("spine-help-tty");
  PtySession tty(ORVU, {}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.started());
  const char* prompt = "Press any key to continue, ESC to exit...";
  ASSERT_TRUE(tty.read_until(prompt));
  EXPECT_NE(tty.output().find("\x1b[91mORVU 1.00"), std::string::npos);  // the banner in light red
  EXPECT_NE(tty.output().find("\x1b[25;4H"), std::string::npos);         // the prompt's place
  const char* firsts[] = {"Examples: ORVU C:\\GRADES\\*.ORX", "Examples: ORVU MATH1G1.ORX r",
                          "Examples: ORVU MATH1G1.ORX t", "Examples: ORVU \\GRADES\\PHE101.ORX e",
                          "ORVU 1.00"};
  for (const char* first : firsts) {
    tty.read_for(0.1);  // pages 2 to 5 drop keys typed before they ask
    const std::size_t from = tty.output().size();
    ASSERT_TRUE(tty.send("x"));
    ASSERT_TRUE(tty.read_until(first, 10, from)) << first;
    ASSERT_TRUE(tty.read_until(prompt, 10, from)) << first;
  }
  ASSERT_TRUE(tty.send("\x1b"));
  EXPECT_EQ(tty.wait_exit(), 0);
  // The screen is cleared and the cursor shown again at the end.
  const std::string& out = tty.output();
  EXPECT_NE(out.rfind("\x1b[2J"), std::string::npos);
  EXPECT_GT(out.rfind("\x1b[?25h"), out.rfind("\x1b[2J"));
}

TEST(OrvuSpine, LeftAloneTheFirstHelpPageFlashesItsCornerMarkers) {
  const std::string dir = make_scratch_dir("spine-help-flash");
  PtySession tty(ORVU, {}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.read_until("Press any key to continue, ESC to exit..."));
  const std::size_t from = tty.output().size();
  // Four white diamonds at the corners after four seconds, then the light blue bullets.
  ASSERT_TRUE(tty.read_until("\x1b[22;75H\xE2\x99\xA6", 8, from));  // U+2666
  EXPECT_NE(tty.output().find("\x1b[97m\x1b[3;6H\xE2\x99\xA6", from), std::string::npos);
  ASSERT_TRUE(tty.read_until("\x1b[22;75H\xE2\x88\x99", 2, from));  // U+2219
  ASSERT_TRUE(tty.send("\x1b"));
  EXPECT_EQ(tty.wait_exit(), 0);
}

// --- Menu and selection ---------------------------------------------------------------------

TEST(OrvuSpine, AFilePatternWithoutSwitchShowsTheMenu) {
  const std::string dir = samples_copy("spine-menu");
  const Captured run = run_captured(ORVU, {"*.ORX"}, dir, "q");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 2);
  // The key echoed, an empty line, why nothing was done, the end.
  EXPECT_EQ(run.out, MENU + "Q\n\n`Q' is not one of the switches; nothing was done.\n\n");
  // A switch that is not in the table brings up the menu too, after a line that says so;
  // a menu key then chooses.
  const Captured chosen = run_captured(ORVU, {"*.orx", "/z"}, dir, "t");
  const std::string said = "\nORVU has no switch `/z'; choose one from the menu.\n";
  EXPECT_EQ(chosen.out.substr(0, said.size() + MENU.size()), said + MENU);
  EXPECT_NE(chosen.out.find(MENU + "T\n"), std::string::npos);
  EXPECT_EQ(chosen.status, 3);  // templates made, but FRE-1D1.ORX is too old for the job
}

TEST(OrvuSpine, AnUnknownMenuKeyBeepsAndEnds) {
  const std::string dir = samples_copy("spine-menu-tty");
  for (const char* key : {"q", "\x1bOP" /* F1 */}) {
    PtySession tty(ORVU, {"*.ORX"}, dir, 25, 80, TERMINAL);
    ASSERT_TRUE(tty.read_until("[Select appropriate switch a/r/s/d/p/x/t/e/c/f] "));
    tty.read_for(0.2);  // a key typed before the question is asked is dropped, as on the PC
    const std::size_t from = tty.output().size();
    ASSERT_TRUE(tty.send(key));
    EXPECT_EQ(tty.wait_exit(), 2);
    const std::string after = tty.output().substr(from);
    EXPECT_NE(after.find('\a'), std::string::npos) << "no beep after " << key;
    // The menu is light cyan.
    const std::size_t cyan = tty.output().find("\x1b[96m"),
                      text = tty.output().find("1. Export ORV");
    ASSERT_LT(cyan, text);
    EXPECT_EQ(tty.output().substr(cyan + 5, text - cyan - 5).find_first_not_of("\r\n"),
              std::string::npos);
  }
  // Nothing was written beside the samples.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}),
            std::distance(fs::directory_iterator(SAMPLES), fs::directory_iterator{}));
}

TEST(OrvuSpine, CtrlCAtAQuestionEndsTheRunWithStatus130) {
  const std::string dir = samples_copy("spine-ctrl-c");
  PtySession tty(ORVU, {"*.ORX"}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.read_until("[Select appropriate switch a/r/s/d/p/x/t/e/c/f] "));
  tty.read_for(0.2);
  ASSERT_TRUE(tty.send("\x03"));
  EXPECT_EQ(tty.wait_exit(), 130);
  EXPECT_NE(tty.output().rfind("\x1b[?25h"), std::string::npos);  // the cursor shown again
}

// orvu MATH1G1.ORX a > log.txt at a terminal: the log gets the run as through any pipe,
// and the person who must answer sees the question and its countdown on the terminal, on
// standard error or, when that goes to the log too, on the process's own terminal.
TEST(OrvuSpine, AQuestionIsSeenAtTheTerminalWhenTheOutputGoesToAFile) {
  for (const char* redirect : {" > log.txt", " > log.txt 2>&1"}) {
    const std::string dir = make_scratch_dir("spine-question-tty");
    write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
    write_file(dir + "/MATH1G1.ORX", sample_course());
    write_file(dir + "/MATH1G1.ASC", "an older export");
    PtySession tty("/bin/sh", {"-c", std::string("exec \"$0\" MATH1G1.ORX a") + redirect, ORVU},
                   dir, 25, 80, TERMINAL);
    ASSERT_TRUE(tty.started());
    const char* question =
        "Create a new target file with a renamed file suffix (e.g. .AS0)? [Y/N] ";
    ASSERT_TRUE(tty.read_until(question)) << redirect << strip_escapes(tty.output());
    ASSERT_TRUE(tty.read_until("20 ")) << redirect;  // the countdown beside it
    EXPECT_NE(tty.output().find("MATH1G1.ASC already exists."), std::string::npos);
    ASSERT_TRUE(tty.send("n"));
    EXPECT_EQ(tty.wait_exit(), 4) << redirect;
    EXPECT_NE(tty.output().find("N\r", tty.output().find(question)),
              std::string::npos);  // the answer
    const std::string log = read_file(dir + "/log.txt");
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(question) + "N\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("20 "), std::string::npos) << log;
  }
}

TEST(OrvuSpine, NoColorLeavesTheTerminalItsOwnColours) {
  const std::string dir = samples_copy("spine-no-color");
  PtySession tty(ORVU, {"*.ORX"}, dir, 25, 80, {"NO_COLOR=1", "TERM=xterm"});
  ASSERT_TRUE(tty.read_until("[Select appropriate switch a/r/s/d/p/x/t/e/c/f] "));
  tty.read_for(0.2);
  ASSERT_TRUE(tty.send("q"));
  EXPECT_EQ(tty.wait_exit(), 2);
  const std::string& out = tty.output();
  for (const char* colour : {"\x1b[3", "\x1b[9"})
    EXPECT_EQ(out.find(colour), std::string::npos) << colour;
  EXPECT_NE(out.find('\a'), std::string::npos);  // the beep still sounds
}

TEST(OrvuSpine, TheFilesOfARunAreTakenInAscendingOrder) {
  const std::string samples = samples_copy("spine-order-samples");
  const Captured run = run_captured(ORVU, {"*.ORX", "a"}, samples, "");
  EXPECT_EQ(files_read(run.out),
            (std::vector<std::string>{"CHE-3A1!.ORX", "ENG-2G2.ORX", "FRE-1D1.ORX", "HIS-AOC1.ORX",
                                      "MATH1G1.ORX", "PHE-2O1.ORX"}));
  EXPECT_EQ(run.status, 0);

  // Forty courses made in a shuffled order, in lower and upper case.
  const std::string dir = make_scratch_dir("spine-order");
  write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    std::string name = "C" + std::to_string(1000 + i * 7919 % 9000) + (i % 3 ? ".ORX" : ".orx");
    names.push_back(name);
  }
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  for (const std::string& name : names) write_file(dir + "/" + name, sample_course());
  std::vector<std::string> expected;
  for (std::string name : names) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
  const Captured many = run_captured(ORVU, {"*.ORX", "a"}, dir, "");
  EXPECT_EQ(files_read(many.out), expected);
  EXPECT_NE(many.out.find("Done!"), std::string::npos);
}

TEST(OrvuSpine, ShellExpandedFileNamesAreTheSelection) {
  const std::string dir = make_scratch_dir("spine-shell");
  write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
  for (const char* name : {"ZED.ORX", "ALPHA.ORX", "MID.ORX"})
    write_file(dir + "/" + name, sample_course());
  const std::string shell = "/bin/sh";
  // orvu *.ORX unquoted: only file names arrive, and the menu asks for the switch.
  const Captured menu = run_captured(shell, {"-c", "exec \"$0\" *.ORX", ORVU}, dir, "a");
  EXPECT_EQ(menu.out.substr(0, MENU.size()), MENU);
  EXPECT_EQ(files_read(menu.out), (std::vector<std::string>{"ALPHA.ORX", "MID.ORX", "ZED.ORX"}));
  EXPECT_EQ(menu.status, 0);
  // orvu *.ORX a unquoted: the last argument is the switch.
  const Captured typed = run_captured(shell, {"-c", "exec \"$0\" *.ORX a", ORVU}, dir, "YYY");
  EXPECT_EQ(files_read(typed.out), (std::vector<std::string>{"ALPHA.ORX", "MID.ORX", "ZED.ORX"}));
  EXPECT_EQ(typed.out.find("[Select appropriate switch"), std::string::npos);
  // Two names and a switch select those two only, in order.
  const Captured two = run_captured(ORVU, {"ZED.ORX", "alpha.orx", "-s"}, dir, "");
  EXPECT_EQ(files_read(two.out), (std::vector<std::string>{"ALPHA.ORX", "ZED.ORX"}));
  EXPECT_TRUE(fs::exists(dir + "/ALPHA.SDF"));
  EXPECT_FALSE(fs::exists(dir + "/MID.SDF"));
}

// Names are UTF-8 on the disk: file names shown as they stand, upper-cased as DOS did
// (letters a-z only), folders as they were typed, and the target beside the source named in UTF-8
// too; the course name inside the export is in the code page of the rest of the file.
TEST(OrvuSpine, Utf8FileNamesAreShownAsTheyAre) {
  const std::string dir = make_scratch_dir("spine-utf8");
  fs::create_directory(dir + "/K\xC3\xB6ln");
  write_file(dir + "/K\xC3\xB6ln/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
  write_file(dir + "/K\xC3\xB6ln/M\xC3\xA4th.ORX", sample_course());
  write_file(dir + "/K\xC3\xB6ln/MATH.ORX", sample_course());
  const Captured run = run_captured(ORVU, {"k\xC3\xB6ln/M*.ORX", "a"}, dir, "");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(files_read(run.out),
            (std::vector<std::string>{"k\xC3\xB6ln/MATH.ORX", "k\xC3\xB6ln/M\xC3\xA4TH.ORX"}));
  EXPECT_NE(run.out.find("Writing k\xC3\xB6ln/M\xC3\xA4TH.ASC..."), std::string::npos) << run.out;
  std::string expected = read_file(dir + "/K\xC3\xB6ln/MATH.ASC");
  for (std::size_t at = expected.find(",\"MATH\","); at != std::string::npos;
       at = expected.find(",\"MATH\",", at + 1))
    expected.replace(at, 8, ",\"M\x84TH\",");
  EXPECT_EQ(read_file(dir + "/K\xC3\xB6ln/M\xC3\xA4TH.ASC"), expected);
  // Named by the shell, one by one, the name is the same.
  const Captured named =
      run_captured(ORVU, {"K\xC3\xB6ln/M\xC3\xA4th.ORX", "K\xC3\xB6ln/MATH.ORX", "s"}, dir, "");
  EXPECT_EQ(files_read(named.out),
            (std::vector<std::string>{"K\xC3\xB6ln/MATH.ORX", "K\xC3\xB6ln/M\xC3\xA4TH.ORX"}));
  EXPECT_TRUE(fs::exists(dir + "/K\xC3\xB6ln/M\xC3\xA4TH.SDF"));
}

TEST(OrvuSpine, TheFinalReportRefusesTwoFilesOfOneClass) {
  const std::string dir = make_scratch_dir("spine-same-class");
  fs::create_directory(dir + "/grades");
  write_file(dir + "/grades/math.orx", sample_course());
  write_file(dir + "/grades/MATH.ORP", read_file(SAMPLES + "/GEOG101.ORP"));
  write_file(dir + "/grades/ART.ORX", sample_course());
  const Captured run = run_captured(ORVU, {"grades/*.*", "f"}, dir, "");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            "Aborting -- \n grades/MATH.ORP and grades/MATH.ORX have the same class name.\n\n");
}

// --- Refusals -----------------------------------------------------------------------------

TEST(OrvuSpine, CommandLinesThatAreRefused) {
  const std::string dir = samples_copy("spine-refused");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"../*.ORX", "a"}, "\nPlease do not use parent shorthand.\n\n"},
      {{".\\..\\MATH1G1.ORX"}, "\nPlease do not use parent shorthand.\n\n"},
      {{"./../*.ORX", "a"}, "\nPlease do not use parent shorthand.\n\n"},
      {{".hidden/*.ORX", "a"}, "\nPlease do not use parent shorthand.\n\n"},
      {{"*.*", "t"}, "\nYou must specify a file suffix when using the `T' switch.\n\n"},
      {{"math1g1.*", "-x"}, "\nYou must specify a file suffix when using the `X' switch.\n\n"},
      {{"*.*", "/p"}, "\nYou must specify a file suffix when using the `P' switch.\n\n"},
  };
  for (const auto& c : cases) {
    const Captured run = run_captured(ORVU, c.args, dir, "");
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.status, 2) << c.args[0];
  }
  // After the menu the conversions ask for a suffix in their own words.
  const Captured menu = run_captured(ORVU, {"*.*"}, dir, "x");
  EXPECT_EQ(menu.out,
            MENU + "X\n\n\nYou must specify a file suffix when using the x, p, or t switch.\n\n");
  // A dot further on is no parent shorthand: this directory just does not exist.
  const Captured inner = run_captured(ORVU, {"D:..\\X\\*.ORX", "a"}, dir, "");
  EXPECT_EQ(inner.out.find("parent shorthand"), std::string::npos);
  EXPECT_NE(inner.out.find(NO_MATCH), std::string::npos);
}

TEST(OrvuSpine, AMissingDirectoryIsNamed) {
  const std::string dir = samples_copy("spine-missing");
  const Captured run = run_captured(ORVU, {"NOWHERE/TERM1/*.ORX", "a"}, dir, "x");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            std::string("\n") + NO_MATCH + "(The directory NOWHERE/TERM1/ does not exist.)\n\n\n");
}

TEST(OrvuSpine, NoMatchListsTheDirectoryWithoutAnyCommandInterpreter) {
  const std::string dir = samples_copy("spine-no-match");
  // Roster files only qualify for the roster imports.
  const Captured run = run_captured(ORVU, {"*.ROS", "a"}, dir, "k");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out.rfind(std::string("\n") + NO_MATCH + "\n", 0), 0u);
  // Names only, several to a line, after the key.
  EXPECT_NE(run.out.find("BIO-3U1.ORP     CHE-3A1!.ORX    DRA-1O1.ROS"), std::string::npos);
  EXPECT_NE(run.out.find("REPORT.CFG"), std::string::npos);
  // With no key left in the script the run ends after the two lines, and never waits.
  const Captured ended = run_captured(ORVU, {"*.ROS", "a"}, dir, "");
  EXPECT_EQ(ended.out, std::string("\n") + NO_MATCH + "\n\n");
  // A roster import names .ROS files in its message.
  const Captured roster = run_captured(ORVU, {"NONE*.ROS", "x"}, dir, "");
  EXPECT_NE(roster.out.find("No .ROS data files found that match this file specification"),
            std::string::npos);
}

TEST(OrvuSpine, NamesThatAreNotDosNamesAreNotSelected) {
  const std::string dir = make_scratch_dir("spine-long-names");
  write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
  for (const char* name : {"LONGNAME123.ORX", "my class.orx", "A.B.ORX", "ok.orx"})
    write_file(dir + "/" + name, sample_course());
  const Captured run = run_captured(ORVU, {"*.ORX", "a"}, dir, "");
  EXPECT_EQ(files_read(run.out), std::vector<std::string>{"OK.ORX"});
  EXPECT_TRUE(fs::exists(dir + "/OK.ASC"));
  EXPECT_FALSE(fs::exists(dir + "/LONGNAME123.ASC"));
  // Named on its own, such a file is said to be out of reach.
  const Captured named = run_captured(ORVU, {"LONGNAME123.ORX", "a"}, dir, "");
  EXPECT_NE(named.out.find(NO_MATCH), std::string::npos);
  EXPECT_NE(named.out.find("(LONGNAME123.ORX is not a DOS name"), std::string::npos);
  EXPECT_EQ(named.status, 2);
}

TEST(OrvuSpine, ThousandsOfFilesNeitherHangNorOverflow) {
  const std::string dir = make_scratch_dir("spine-thousands");
  for (int i = 0; i < 3000; ++i) write_file(dir + "/N" + std::to_string(10000 + i) + ".TXT", "");
  // Nothing qualifies: the listing of 3000 names goes through the pipe without a pause.
  const Captured listing = run_captured(ORVU, {"*.ORX", "a"}, dir, "k");
  ASSERT_FALSE(listing.timed_out);
  EXPECT_EQ(listing.status, 2);
  EXPECT_EQ(count_of(listing.out, ".TXT"), 3000u);
  EXPECT_EQ(listing.out.find("Press any key"), std::string::npos);
  EXPECT_NE(listing.out.find(
                "N10000.TXT      N10001.TXT      N10002.TXT      N10003.TXT      N10004.TXT\n"),
            std::string::npos);

  // 501 course files are one more than a run may take.
  for (int i = 0; i < 501; ++i) write_file(dir + "/C" + std::to_string(1000 + i) + ".ORX", "");
  const Captured many = run_captured(ORVU, {"*.ORX", "a"}, dir, "");
  ASSERT_FALSE(many.timed_out);
  EXPECT_EQ(many.out, "\nCannot proceed -- more than 500 classes.\n\n\n");
  EXPECT_EQ(many.status, 2);
}

TEST(OrvuSpine, TheDirectoryListingPausesAfterEachScreenful) {
  const std::string dir = make_scratch_dir("spine-listing-tty");
  for (int i = 0; i < 200; ++i) write_file(dir + "/N" + std::to_string(10000 + i) + ".TXT", "");
  PtySession tty(ORVU, {"*.ORX", "a"}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.read_until("or you have tried to perform an invalid operation."));
  tty.read_for(0.2);
  ASSERT_TRUE(tty.send("k"));  // the key after the two lines
  const char* pause = "Press any key to continue . . .";
  ASSERT_TRUE(tty.read_until(pause));
  tty.read_for(0.3);
  EXPECT_EQ(count_of(strip_escapes(tty.output()), pause), 1u);  // it waits there
  EXPECT_FALSE(tty.exited());
  ASSERT_TRUE(tty.send(" "));
  ASSERT_TRUE(tty.read_until("N10199.TXT"));
  EXPECT_EQ(tty.wait_exit(), 2);
  EXPECT_EQ(count_of(strip_escapes(tty.output()), pause),
            1u);  // 40 lines and the header: two screens
}

TEST(OrvuSpine, AnUnreadableDirectoryIsSaidSo) {
  // The superuser reads every directory, so the run is made as nobody then; the program
  // and the folder sit where nobody may reach them.
  char templ[] = "/tmp/orvu-spine-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string top = templ;
  chmod(top.c_str(), 0755);
  const std::string locked = top + "/locked";
  fs::create_directory(locked);
  write_file(locked + "/MATH.ORX", sample_course());
  fs::copy_file(ORVU, top + "/orvu");
  chmod((top + "/orvu").c_str(), 0755);
  chmod(locked.c_str(), 0311);  // no reading, entering still allowed
  std::string program = top + "/orvu";
  std::vector<std::string> args = {locked + "/*.ORX", "a"};
  if (geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) {
      fs::remove_all(top);
      GTEST_SKIP() << "no setpriv to run as an ordinary user";
    }
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  const Captured run = run_captured(program, args, top, "k");
  chmod(locked.c_str(), 0755);
  fs::remove_all(top);
  ASSERT_FALSE(run.timed_out);
  if (run.status == 126 || run.status == 127)
    GTEST_SKIP() << "the program could not be started there: " << run.err;
  EXPECT_EQ(run.status, 2) << run.err;
  const std::string shown = locked + "/";
  EXPECT_EQ(run.out,
            std::string("\n") + NO_MATCH + "(The directory " + shown + " cannot be read.)\n\n\n");
}

TEST(OrvuSpine, AnyCommandTailIsTakenSafely) {
  const std::string dir = samples_copy("spine-tail");
  std::string binary;
  for (int c = 1; c < 256; ++c) binary += static_cast<char>(c);
  const std::vector<std::vector<std::string>> tails = {
      {std::string(100000, 'A') + ".ORX", "a"},
      {std::string(5000, 'q'), std::string(5000, '/')},
      {"X\x1b]0;TITLE\x07/\x1b[2J*.ORX", "a"},
      {binary, binary},
      {"*.ORX", binary},
  };
  for (const auto& args : tails) {
    const Captured run = run_captured(ORVU, args, dir, "");
    ASSERT_FALSE(run.timed_out) << args[0].substr(0, 20);
    EXPECT_EQ(run.status, 2) << args[0].substr(0, 20);
    // Bytes of the command line never reach the output as control characters.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << args[0].substr(0, 20);
    EXPECT_EQ(run.out.find('\x07'), std::string::npos) << args[0].substr(0, 20);
    EXPECT_TRUE(run.err.empty()) << run.err.substr(0, 200);
  }
}

// --- The limits block in the program file --------------------------------------------------

// A copy of the program with `digits` written over the limits block at `position`
// (counted from 1 within the block).
std::string patched_program(const std::string& dir, std::size_t position,
                            const std::string& digits) {
  std::string bytes = read_file(ORVU);
  const std::size_t at = bytes.find(LIMITS_BLOCK);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.find(LIMITS_BLOCK, at + 1), std::string::npos);  // exactly one copy
  bytes.replace(at + position - 1, digits.size(), digits);
  const std::string path = dir + "/orvu-" + std::to_string(position) + "-" + digits;
  write_file(path, bytes);
  chmod(path.c_str(), 0755);
  return path;
}

TEST(OrvuSpine, PatchedLimitsInACopyOfTheProgramChangeTheRun) {
  const std::string dir = samples_copy("spine-patched");
  // max_courses 0000 reads as 1: two files are too many.
  const std::string one_course = patched_program(dir, 65, "0000");
  const Captured two = run_captured(one_course, {"*.ORP", "a"}, dir, "");
  EXPECT_EQ(two.out,
            "\nCannot proceed -- more than 1 class.\n"
            "(Max courses in ORVU's limits block is 0, which counts as 1.)\n\n\n");
  EXPECT_EQ(two.status, 2);
  const Captured single = run_captured(one_course, {"MATH1G1.ORX", "a"}, dir, "");
  EXPECT_EQ(files_read(single.out), std::vector<std::string>{"MATH1G1.ORX"});
  ASSERT_TRUE(fs::remove(dir + "/MATH1G1.ASC"));

  // 9999 students of 16 courses each pass 64K: the run stops at start-up.
  const std::string too_many = patched_program(dir, 20, "9999");
  const Captured big = run_captured(too_many, {"*.ORX", "a"}, dir, "");
  EXPECT_EQ(big.out,
            "\nAn array has been dimensioned to a size greater than 64K.\n"
            "(Check value of Max Students * Max Courses Per Student * 2,\n"
            "and that Max Courses x 8 <= 64K if you have modified these)\n\n");
  EXPECT_EQ(big.status, 1);
  EXPECT_FALSE(fs::exists(dir + "/MATH1G1.ASC"));

  // On a terminal the message is light red and waits for a key.
  PtySession tty(too_many, {"*.ORX", "a"}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.read_until("if you have modified these)"));
  EXPECT_NE(tty.output().find("\x1b[91m"), std::string::npos);
  tty.read_for(0.3);
  EXPECT_FALSE(tty.exited());
  ASSERT_TRUE(tty.send(" "));
  EXPECT_EQ(tty.wait_exit(), 1);
}

}  // namespace
}  // namespace e2e
