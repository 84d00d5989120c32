// The completion of orvu's words for bash, run by bash itself in a folder of course files as a
// teacher's would be: called as bash calls it (COMP_WORDS, COMP_CWORD), and typed with Tab in
// an interactive bash on a terminal. The package test loads it through bash-completion from
// where it is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string COMPLETION = std::string(ORVU_SOURCE_DIR) + "/packaging/orvu.bash-completion";

// A folder of the samples with a folder, a course file in small letters and files ORVU does
// not read beside them.
std::string course_folder(const std::string& name) {
  const std::string dir = make_scratch_dir(name);
  fs::copy(ORVU_SAMPLES_DIR, dir, fs::copy_options::recursive);
  fs::create_directory(dir + "/marks");
  fs::create_directory(dir + "/My Marks");
  write_file(dir + "/marks/ENG-3G2.ORX", read_file(dir + "/ENG-2G2.ORX"));
  write_file(dir + "/mus-1a1.orp", read_file(dir + "/GEOG101.ORP"));
  write_file(dir + "/MEMO.TXT", "not a course file\n");
  write_file(dir + "/MATH1G1.ASC", "an export\n");
  return dir;
}

// What _orvu offers for the words (the last one the word being completed), sorted, one per
// line.
std::string offered(const std::string& dir, const std::vector<std::string>& words) {
  std::string script = "source \"$0\"; COMP_WORDS=(";
  for (const std::string& word : words) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    script += quoted + "' ";
  }
  script +=
      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _orvu; "
      "[ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
  const Captured run = run_captured("/bin/bash", {"--norc", "-c", script, COMPLETION}, dir, "");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return run.out;
}

TEST(Completion, CourseFilesThenTheSwitchesThatSuitThem) {
  const std::string dir = course_folder("completion-words");
  const std::string all = "a\nc\nd\ne\nf\np\nr\ns\nt\nw\nx\n";
  const std::string no_suffix_needed = "a\nc\nd\ne\nf\nr\ns\nw\n";
  const struct {
    std::vector<std::string> words;
    std::string offered;
  } cases[] = {
      // The first word: course files and rosters in any case, and folders; nothing else.
      {{"orvu", ""},
       "BIO-3U1.ORP\nCHE-3A1!.ORX\nDRA-1O1.ROS\nENG-2G2.ORX\nFRE-1D1.ORX\nGEOG101.ORP\n"
       "HIS-AOC1.ORX\nLAW-4M1.ORP\nMATH1G1.ORX\nMUS-2A1.ROS\nMy Marks\nPHE-2O1.ORX\n"
       "PHYS-4U1.ORP\nmarks\nmus-1a1.orp\n"},
      {{"orvu", "M"}, "MATH1G1.ORX\nMUS-2A1.ROS\nMy Marks\n"},
      {{"orvu", "marks/"}, "marks/ENG-3G2.ORX\n"},
      {{"orvu", "MEMO"}, ""},
      // After a dash, the options; after --, files again, whatever they begin with.
      {{"orvu", "-"}, "--\n--help\n--version\n"},
      {{"orvu", "--v"}, "--version\n"},
      {{"orvu", "--", "D"}, "DRA-1O1.ROS\n"},
      {{"orvu", "--", "-"}, ""},
      // Then the switch letters: all of them for course files, p and x for rosters, none
      // that needs a suffix for *.* or a folder.
      {{"orvu", "MATH1G1.ORX", ""}, all},
      {{"orvu", "'*.ORX'", ""}, all},
      {{"orvu", "DRA-1O1.ROS", "", ""}, ""},
      {{"orvu", "DRA-1O1.ROS", ""}, "p\nx\n"},
      {{"orvu", "\"*.ros\"", ""}, "p\nx\n"},
      {{"orvu", "'*.*'", ""}, no_suffix_needed},
      {{"orvu", "marks", ""}, no_suffix_needed},
      {{"orvu", "'My Marks'", ""}, no_suffix_needed},
      {{"orvu", "--", "MATH1G1.ORX", ""}, all},
      // Written with a dash, a slash or a capital, as ORVU takes them.
      {{"orvu", "MATH1G1.ORX", "-"}, "-a\n-c\n-d\n-e\n-f\n-p\n-r\n-s\n-t\n-w\n-x\n"},
      {{"orvu", "DRA-1O1.ROS", "/"}, "/p\n/x\n"},
      {{"orvu", "MATH1G1.ORX", "T"}, "t\n"},
      // The names the shell made of *.ORX go on, then the switch comes.
      {{"orvu", "MATH1G1.ORX", "EN"}, "ENG-2G2.ORX\n"},
      {{"orvu", "MATH1G1.ORX", "ENG-2G2.ORX", ""}, all},
      // Nothing after the switch.
      {{"orvu", "'*.ORX'", "a", ""}, ""},
  };
  for (const auto& [words, expected] : cases) {
    std::string shown;
    for (const std::string& word : words) shown += " [" + word + "]";
    EXPECT_EQ(offered(dir, words), expected) << shown;
  }
}

// Typed at an interactive bash, Tab completes the name and lists the switches.
TEST(Completion, TabAtATerminal) {
  const std::string dir = course_folder("completion-tty");
  PtySession bash("/bin/bash", {"--norc", "--noprofile", "-i"}, dir, 25, 80,
                  {"PS1=ready> ", "INPUTRC=/dev/null", "HISTFILE=/dev/null"});
  ASSERT_TRUE(bash.started());
  ASSERT_TRUE(bash.read_until("ready> "));
  std::size_t from = bash.output().size();
  ASSERT_TRUE(bash.send("source '" + COMPLETION + "'\n"));
  ASSERT_TRUE(bash.read_until("ready> ", 10, from)) << bash.output();
  from = bash.output().size();
  ASSERT_TRUE(bash.send("orvu DRA\t"));
  EXPECT_TRUE(bash.read_until("orvu DRA-1O1.ROS ", 10, from)) << bash.output().substr(from);
  from = bash.output().size();
  ASSERT_TRUE(bash.send("\t\t"));
  EXPECT_TRUE(bash.read_until("p  x", 10, from)) << strip_escapes(bash.output().substr(from));
  // Ctrl+U takes back the line typed; then the shell is left.
  ASSERT_TRUE(
      bash.send("\x15"
                "exit\n"));
  EXPECT_EQ(bash.wait_exit(), 0);
}

}  // namespace
}  // namespace e2e
