// ORVU where a DOS rule meets a Unix desktop, as a new user tries it: folders with blanks
// and names in other scripts, switches ORVU does not have, accented letters typed at a
// prompt (in ORVU and in ORVUMAN's find), Esc in a script's keys, REPORT.CFG from an old
// Mac editor, a damaged mark. The built programs, through pipes and on a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/e2e/course_files.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/viewer_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLES = ORVU_SAMPLES_DIR;
const std::string CYRILLIC = "\xD0\x9C\xD0\xB0\xD1\x82\xD0\xB5\xD0\xBC";  // Матем

void copy_sample(const std::string& name, const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(SAMPLES + "/" + name, to, fs::copy_options::overwrite_existing);
}

// A teacher's folder: "My Marks" and a folder named in Cyrillic with two courses and the
// set-up file each, and at the top a course named in Cyrillic, a roster and a Plus course.
std::string desktop_folder(const std::string& name) {
  const std::string dir = make_scratch_dir(name);
  for (const std::string& folder : {std::string("My Marks"), CYRILLIC}) {
    for (const char* file : {"MATH1G1.ORX", "ENG-2G2.ORX", "SET_UP.ORV"})
      copy_sample(file, dir + "/" + folder + "/" + file);
  }
  copy_sample("MATH1G1.ORX", dir + "/" + CYRILLIC + ".ORX");
  copy_sample("DRA-1O1.ROS", dir + "/DRA-1O1.ROS");
  copy_sample("PHYS-4U1.ORP", dir + "/PHYS-4U1.ORP");
  copy_sample("SET_UP.ORV", dir + "/SET_UP.ORV");
  return dir;
}

TEST(OrvuDesktop, CommandLinesATeacherTypes) {
  const struct {
    const char* what;
    std::string cwd;  // below the folder
    std::vector<std::string> args;
    std::string keys;
    int status;
    std::vector<std::string> said;  // texts the output holds, in order
    std::vector<std::string> made;  // files there afterwards, below the folder
  } rows[] = {
      {"a folder with a blank",
       "",
       {"My Marks/*.ORX", "a"},
       "",
       0,
       {"Reading My Marks/ENG-2G2.ORX...", "Writing My Marks/MATH1G1.ASC...", "Done!"},
       {"My Marks/ENG-2G2.ASC", "My Marks/MATH1G1.ASC"}},
      {"the folder in other capitals, shown as typed",
       "",
       {"my marks/*.orx", "a"},
       "",
       0,
       {"Reading my marks/ENG-2G2.ORX...", "Writing my marks/MATH1G1.ASC...", "Done!"},
       {"My Marks/ENG-2G2.ASC", "My Marks/MATH1G1.ASC"}},
      {"the folder alone",
       "",
       {"My Marks", "a"},
       "",
       0,
       {"Reading My Marks/ENG-2G2.ORX...", "Done!"},
       {"My Marks/MATH1G1.ASC"}},
      {"the current folder as ./",
       "My Marks",
       {"./*.ORX", "d"},
       "",
       0,
       {"Reading ./ENG-2G2.ORX...", "Writing ./MATH1G1.DBF...", "Done!"},
       {"My Marks/ENG-2G2.DBF", "My Marks/MATH1G1.DBF"}},
      {"./ as the shell expands ./*.ORX",
       "My Marks",
       {"./ENG-2G2.ORX", "./MATH1G1.ORX", "e"},
       "",
       0,
       {"Writing ./ENG-2G2.ROS...", "Writing ./MATH1G1.ROS...", "Done!"},
       {"My Marks/ENG-2G2.ROS", "My Marks/MATH1G1.ROS"}},
      {"the whole path, as \"$PWD/*.ORX\" gives it",
       "My Marks",
       {"@/My Marks/*.ORX", "s"},
       "",
       0,
       {"Done!"},
       {"My Marks/ENG-2G2.SDF", "My Marks/MATH1G1.SDF"}},
      {"the DOS command tail in one piece",
       "",
       {"My Marks/*.ORX e"},
       "",
       0,
       {"Done!"},
       {"My Marks/MATH1G1.ROS"}},
      {"a folder named in Cyrillic",
       "",
       {CYRILLIC + "/MATH1G1.ORX", "e"},
       "",
       0,
       {"Reading " + CYRILLIC + "/MATH1G1.ORX...", "Done!"},
       {CYRILLIC + "/MATH1G1.ROS"}},
      {"a file named in Cyrillic",
       "",
       {CYRILLIC + ".ORX", "a"},
       "",
       2,
       {"(" + CYRILLIC + ".ORX is not a DOS name of up to 8 characters"},
       {}},
      {"a switch ORVU does not have",
       "",
       {"MATH1G1.ORX", "z"},
       "",
       2,
       {"\nORVU has no switch `z'; choose one from the menu.\n\n1. Export",
        "No switch was chosen (the input has ended); nothing was done."},
       {}},
      {"two letters",
       "",
       {"PHYS-4U1.ORP", "aa"},
       "a",
       0,
       {"ORVU has no switch `aa'; choose one from the menu.", "switch a/r/s/d/p/x/t/e/c/f] A\n",
        "Done!"},
       {"PHYS-4U1.ASC"}},
      {"one argument too many",
       "",
       {"PHYS-4U1.ORP", "a", "extra"},
       "q",
       2,
       {"ORVU takes one switch: `extra' after `a' was not understood.",
        "`Q' is not one of the switches; nothing was done."},
       {}},
      {"a roster and a course for x",
       "",
       {"DRA-1O1.ROS", "PHYS-4U1.ORP", "x"},
       "",
       2,
       {"The `X' switch takes one kind of file at a time: DRA-1O1.ROS and PHYS-4U1.ORP\n"
        "have different suffixes. Name each kind in a run of its own."},
       {}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string dir = desktop_folder("desktop-command-" + std::to_string(++n));
    std::vector<std::string> args = row.args;
    for (std::string& arg : args)
      if (arg.starts_with("@")) arg = dir + arg.substr(1);
    const Captured run = run_captured(ORVU, args, dir + "/" + row.cwd, row.keys);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, row.status) << run.out;
    std::size_t at = 0;
    for (const std::string& text : row.said) {
      at = run.out.find(text, at);
      EXPECT_NE(at, std::string::npos) << text << "\nin\n" << run.out;
    }
    for (const std::string& file : row.made) EXPECT_TRUE(fs::exists(dir + "/" + file)) << file;
  }
}

// The teacher's name asked for in a folder without a set-up file: what was typed, as the
// ASC export's instructor field holds it.
std::string teacher_field(const std::string& dir) {
  const std::string asc = read_file(dir + "/MATH1G1.ASC");
  std::size_t quote = 0;
  for (int field = 0; field < 7; ++field) quote = asc.find(",\"", quote) + 2;  // the 8th
  return asc.substr(quote, asc.find('"', quote) - quote);
}

// Files a pattern would take but for their long names are named in one line before the
// work, quoted or expanded by the shell alike; the others are done.
TEST(OrvuDesktop, FilesLeftOutForTheirNamesAreNamedFirst) {
  const std::string dir = make_scratch_dir("desktop-long-names");
  const std::string notes = "Mes Notes/\xC3\x89t\xC3\xA9 2027";
  for (const std::string& name : {std::string("MATH1G1.ORX"), std::string("long name here.ORX"),
                                  CYRILLIC + ".ORX", std::string("notes long.txt")})
    copy_sample("MATH1G1.ORX", dir + "/" + notes + "/" + name);
  copy_sample("SET_UP.ORV", dir + "/" + notes + "/SET_UP.ORV");
  const std::string said = "(long name here.ORX and " + CYRILLIC +
                           ".ORX are not DOS names of up to 8 characters, a dot and 3 more; "
                           "ORVU cannot select them.)\n\nReading ";
  const Captured quoted = run_captured(ORVU, {notes + "/*.ORX", "a"}, dir, "");
  EXPECT_EQ(quoted.status, 0) << quoted.out;
  EXPECT_EQ(quoted.out.substr(0, said.size() + 1), "\n" + said) << quoted.out;
  EXPECT_NE(quoted.out.find("Writing " + notes + "/MATH1G1.ASC...\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir + "/" + notes + "/MATH1G1.ASC"));

  const Captured expanded =
      run_captured("/bin/sh", {"-c", "exec \"$0\" *.ORX s", ORVU}, dir + "/" + notes, "");
  EXPECT_EQ(expanded.status, 0) << expanded.out;
  EXPECT_NE(expanded.out.find(said), std::string::npos) << expanded.out;
  EXPECT_TRUE(fs::exists(dir + "/" + notes + "/MATH1G1.SDF"));
}

TEST(OrvuDesktop, AccentedLettersAtTheTeacherPromptThroughAPipe) {
  const struct {
    const char* what;
    std::string keys;
    std::string name;  // in code page 437
  } cases[] = {
      {"UTF-8, with a letter the code page lacks", "Mme C\xC3\xB4t\xC3\xA9\xD0\x96\r",
       "Mme C\x93t\x82"},
      {"Esc in a script's keys is one key", "ab\x1bxy\r", "xy"},
      {"code page bytes that are no UTF-8", "M\x81ller\r", "M\x81ller"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = make_scratch_dir("desktop-teacher-" + std::to_string(++n));
    copy_sample("MATH1G1.ORX", dir + "/MATH1G1.ORX");
    const Captured run = run_captured(ORVU, {"MATH1G1.ORX", "a"}, dir, c.keys);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(teacher_field(dir), c.name);
  }
}

TEST(OrvuDesktop, AccentedLettersAtTheTeacherPromptOnATerminal) {
  const std::string dir = make_scratch_dir("desktop-teacher-tty");
  copy_sample("MATH1G1.ORX", dir + "/MATH1G1.ORX");
  PtySession tty(ORVU, {"MATH1G1.ORX", "a"}, dir, 25, 80, {"TERM=xterm"});
  ASSERT_TRUE(tty.read_until("to leave blank:"));
  // Keys typed before the question waits are type-ahead, dropped as on the PC: type once
  // its countdown shows.
  ASSERT_TRUE(tty.read_until("20 ", 10, tty.output().find("to leave blank:")));
  const std::size_t from = tty.output().size();
  ASSERT_TRUE(tty.send("Mme C\xC3\xB4t\xC3\xA9"));
  ASSERT_TRUE(tty.read_until("C\xC3\xB4t\xC3\xA9", 5, from));  // echoed as typed
  ASSERT_TRUE(tty.send("\xE2\x82\xAC"));                       // a euro sign: a beep
  ASSERT_TRUE(tty.read_until("\a", 5, from));
  ASSERT_TRUE(tty.send("\r"));
  EXPECT_EQ(tty.wait_exit(), 0);
  EXPECT_EQ(teacher_field(dir), "Mme C\x93t\x82");
}

class FindOnATerminal : public ViewerOnATerminal {};

// ORVUMAN's find prompt takes the letters of its code page typed in UTF-8 and finds them;
// a character the code page lacks beeps and is not typed.
TEST_F(FindOnATerminal, AccentedLettersAreFound) {
  start();
  press("\r");
  const int bells = model_.bells;
  press("f");
  press("\xD0\x96");  // Cyrillic zhe
  EXPECT_GT(model_.bells, bells);
  press("C\xC3\xB4t\xC3\xA9");
  EXPECT_TRUE(row(25).starts_with(" Text to find: C\xC3\xB4t\xC3\xA9 ")) << row(25);
  press("\rg");
  EXPECT_NE(row(12).find("C\xC3\xB4t\xC3\xA9"), std::string::npos) << model_.screen();
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

// REPORT.CFG as an old Mac editor writes it, with CR alone at every line end: the report
// is the same as with the sample's own CR LF.
TEST(OrvuDesktop, AReportConfigWithCrLineEndsGivesTheSameReport) {
  std::string reports[2];
  int statuses[2];
  for (int mac = 0; mac < 2; ++mac) {
    const std::string dir = make_scratch_dir("desktop-cfg-" + std::to_string(mac));
    for (const auto& entry : fs::directory_iterator(SAMPLES))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
    if (mac) {
      std::string cfg = read_file(dir + "/REPORT.CFG");
      std::erase(cfg, '\n');
      write_file(dir + "/REPORT.CFG", cfg);
    }
    statuses[mac] = run_captured(ORVU, {"*.*", "f"}, dir, "").status;
    reports[mac] = read_file(dir + "/REPORT01.FIN");
  }
  EXPECT_FALSE(reports[0].empty());
  EXPECT_EQ(reports[1], reports[0]);
  EXPECT_EQ(statuses[1], statuses[0]);
}

// A mark that is no number at all (a damaged course file) is no score: RAW writes it as it
// writes a no score, -1.
TEST(OrvuDesktop, ADamagedMarkIsNoScoreInRaw) {
  std::string raws[2];
  for (int damaged = 0; damaged < 2; ++damaged) {
    const std::string dir = make_scratch_dir("desktop-nan-" + std::to_string(damaged));
    Course course = decode(read_file(SAMPLES + "/MATH1G1.ORX"));
    ASSERT_FALSE(course.marks.empty());
    ASSERT_FALSE(course.marks[0].empty());
    course.marks[0][0] = damaged ? std::numeric_limits<float>::quiet_NaN() : -1.0f;
    write_file(dir + "/MATH1G1.ORX", encode(course));
    copy_sample("SET_UP.ORV", dir + "/SET_UP.ORV");
    const Captured run = run_captured(ORVU, {"MATH1G1.ORX", "r"}, dir, "");
    EXPECT_EQ(run.status, 0) << run.out;
    raws[damaged] = read_file(dir + "/MATH1G1.RAW");
  }
  EXPECT_FALSE(raws[0].empty());
  EXPECT_EQ(raws[1], raws[0]);
}

}  // namespace
}  // namespace e2e
