/*
 * Drives the command-line step, the switch menu and the check before collecting on a RunFixture,
 * whose in-memory disk, queued keys and recording console replace a real run. The calls go in the
 * order of a run: parse_command_line fills ctx.settings, choose_job_from_menu sets the job when
 * the parse left it at Job::None, and check_before_collecting judges the result. Files and keys
 * must be laid down before the call that uses them. The table tests build a fresh fixture for each
 * row, so no setting or message of one row reaches the next.
 */
#include "utility/driver/command_line.h"

#include <gtest/gtest.h>

#include "testing/run_fixture.h"

namespace orvu {
namespace {

// Keeps console order and drops empty lines, so comparing the whole vector with one expected text
// also proves that no second red message was printed.
std::vector<std::string> red_lines(const RecordingConsole& console) {
  std::vector<std::string> red;
  for (const auto& line : console.lines())
    if (line.colour() == COLOUR_LIGHT_RED && !line.text().empty()) red.push_back(line.text());
  return red;
}

// The folder keeps the case it was typed in while the file pattern is put in capitals:
// c:\grades\*.orx gives "c:\grades\" and "*.ORX". For x and p the pattern's suffix chooses the
// job: MATH.ROS with x is a roster import, MATH.ORP with x a conversion. For t it chooses the
// target: MATH.ORP needs 58368 and writes ORP, MATH.ORX needs 16384 and writes ORX.
TEST(CommandLine, SplitsTheTailIntoPatternAndSwitch) {
  const struct {
    std::vector<std::string> args;
    const char* source_dir;
    const char* file_spec;
    Job job;
    // Expected required_space. It is 0 while the job is unknown, and also for a template whose
    // pattern has no suffix, since the edition to write is then still open.
    std::int32_t space;
    // Compared with target_suffixes[0] alone; the three suffixes of the raw export are checked
    // after the loop.
    const char* first_suffix;
  } cases[] = {
      {{"c:\\grades\\*.orx", "a"}, "c:\\grades\\", "*.ORX", Job::AscExport, 20480, "ASC"},
      {{"C:\\GRADES\\*.ORX A"}, "C:\\GRADES\\", "*.ORX", Job::AscExport, 20480, "ASC"},
      {{"  *.ORX", "/a  "}, "", "*.ORX", Job::AscExport, 20480, "ASC"},
      {{"*.ORX", "-a"}, "", "*.ORX", Job::AscExport, 20480, "ASC"},
      {{"*.ORX", "a-b"}, "", "*.ORX", Job::None, 0, ""},  // "A B" is no switch
      {{"*.ORX", "q"}, "", "*.ORX", Job::None, 0, ""},
      {{"*.ORX"}, "", "*.ORX", Job::None, 0, ""},
      {{"grades/sub/*.orp", "s"}, "grades/sub/", "*.ORP", Job::SdfExport, 20480, "SDF"},
      {{"D:*.ORX", "d"}, "D:", "*.ORX", Job::DbfExport, 20480, "DBF"},
      {{"MATH.ORX", "r"}, "", "MATH.ORX", Job::RawExport, 61440, "RAW"},
      {{"MATH.ORX", "w"}, "", "MATH.ORX", Job::RawExport, 61440, "RAW"},
      {{"MATH.ROS", "x"}, "", "MATH.ROS", Job::RosterToBase, 16384, "ORX"},
      {{"MATH.ORP", "x"}, "", "MATH.ORP", Job::PlusToBase, 16384, "ORX"},
      {{"MATH.ROS", "p"}, "", "MATH.ROS", Job::RosterToPlus, 58368, "ORP"},
      {{"MATH.ORX", "p"}, "", "MATH.ORX", Job::BaseToPlus, 58368, "ORP"},
      {{"MATH.ORX", "t"}, "", "MATH.ORX", Job::Template, 16384, "ORX"},
      {{"MATH.ORP", "t"}, "", "MATH.ORP", Job::Template, 58368, "ORP"},
      {{"MATH", "t"}, "", "MATH", Job::Template, 0, ""},
      {{"*.ORX", "e"}, "", "*.ORX", Job::RosterExport, 4096, "ROS"},
      {{"*.ORX", "c"}, "", "*.ORX", Job::RosterExport, 4096, "ROS"},
      {{"*.*", "f"}, "", "*.*", Job::FinalReport, 409600, "FIN"},
      {{"D:..\\X\\*.ORX", "a"}, "D:..\\X\\", "*.ORX", Job::AscExport, 20480, "ASC"},
      // A leading ./ is the current folder, and the folder is shown as it was typed.
      {{"./*.orx", "a"}, "./", "*.ORX", Job::AscExport, 20480, "ASC"},
      {{".\\.\\Math.orx", "a"}, ".\\.\\", "MATH.ORX", Job::AscExport, 20480, "ASC"},
      {{"./grades/Été/*.ros", "x"}, "./grades/Été/", "*.ROS", Job::RosterToBase, 16384, "ORX"},
      {{"my.ros/*.orx", "x"}, "my.ros/", "*.ORX", Job::RosterToBase, 16384, "ORX"},
  };
  for (const auto& c : cases) {
    RunFixture f;
    // The parse must come back to its caller here, even for an unknown switch, because the menu
    // still has to ask.
    EXPECT_FALSE(f.ends([&] { parse_command_line(f.ctx, c.args); })) << c.args[0];
    const RunSettings& s = f.ctx.settings;
    EXPECT_EQ(s.source_dir, c.source_dir) << c.args[0];
    EXPECT_EQ(s.file_spec, c.file_spec) << c.args[0];
    EXPECT_EQ(s.job, c.job) << c.args[0];
    EXPECT_EQ(s.required_space, c.space) << c.args[0];
    EXPECT_EQ(s.target_suffixes[0], c.first_suffix) << c.args[0];
  }
  // One fixture is parsed twice on purpose of the second check only: e and c give the same job,
  // space and suffix in the table, so roster_style is what tells them apart.
  RunFixture f;
  parse_command_line(f.ctx, {"A.ORX", "r"});
  EXPECT_EQ(f.ctx.settings.target_suffixes, (std::array<std::string, 3>{"RAW", "WTS", "STA"}));
  parse_command_line(f.ctx, {"A.ORX", "c"});
  EXPECT_EQ(f.ctx.settings.roster_style, "C");
}

TEST(CommandLine, RefusesParentShorthandAndMissingSuffixes) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"..\\*.ORX", "a"}, "Please do not use parent shorthand."},
      {{"./../MATH.ORX", "a"}, "Please do not use parent shorthand."},
      {{".hidden/MATH.ORX", "a"}, "Please do not use parent shorthand."},
      {{"*.*", "t"}, "You must specify a file suffix when using the `T' switch."},
      {{"MATH.*", "/x"}, "You must specify a file suffix when using the `X' switch."},
      {{"*.*", "p"}, "You must specify a file suffix when using the `P' switch."},
  };
  for (const auto& c : cases) {
    RunFixture f;
    // A refusal is an ordinary end of the run with EXIT_NORMAL, not a failure status.
    EXPECT_EQ(f.ends([&] { parse_command_line(f.ctx, c.args); }), EXIT_NORMAL) << c.args[0];
    EXPECT_TRUE(f.shows(c.message)) << f.console.transcript();
  }
}

// A folder named as the pattern means all of it; a file of that name, a missing folder or a
// pattern with wild cards stay what they were. Only the file name is a DOS name: folders are
// the system's, blanks and all, and the first argument is the pattern whole. In one
// argument that names nothing, a blank in the file name still starts the switch, as in the
// DOS command tail.
TEST(CommandLine, AFolderAsThePatternMeansEveryFileInIt) {
  const struct {
    std::vector<std::string> args;
    const char* source_dir;
    const char* file_spec;
    Job job;
  } cases[] = {
      {{"marks", "a"}, "marks/", "*.*", Job::AscExport},
      {{"marks/", "s"}, "marks/", "*.*", Job::SdfExport},
      {{"MARKS\\", "f"}, "MARKS\\", "*.*", Job::FinalReport},
      {{"school/marks", "e"}, "school/marks/", "*.*", Job::RosterExport},
      {{"marks"}, "marks/", "*.*", Job::None},
      {{"./", "a"}, "./", "*.*", Job::AscExport},
      {{"math.orx", "a"}, "", "MATH.ORX", Job::AscExport},  // a file, not a folder
      {{"absent", "a"}, "", "ABSENT", Job::AscExport},
      {{"absent/", "a"}, "absent/", "", Job::AscExport},
      {{"mark?", "a"}, "", "MARK?", Job::AscExport},
      {{"My Marks/*.orx", "a"}, "My Marks/", "*.ORX", Job::AscExport},
      {{"/home/pat/My Marks/*.ORX", "s"}, "/home/pat/My Marks/", "*.ORX", Job::SdfExport},
      {{"my marks", "a"}, "my marks/", "*.*", Job::AscExport},
      {{"My Marks"}, "My Marks/", "*.*", Job::None},
      {{"My Marks/*.ORX a"}, "My Marks/", "*.ORX", Job::AscExport},
      {{"My Marks/MATH.ORX", "/d"}, "My Marks/", "MATH.ORX", Job::DbfExport},
      {{"No Such/*.ORX", "a"}, "No Such/", "*.ORX", Job::AscExport},
  };
  for (const auto& c : cases) {
    RunFixture f;
    // The folders of the table exist only through these files; without marks/A.ORX, "marks" would
    // be read as the file pattern MARKS.
    f.disk.add_file("marks/A.ORX", "x");
    f.disk.add_file("school/marks/B.ORX", "x");
    f.disk.add_file("MATH.ORX", "x");
    f.disk.add_file("My Marks/MATH.ORX", "x");
    EXPECT_FALSE(f.ends([&] { parse_command_line(f.ctx, c.args); })) << c.args[0];
    EXPECT_EQ(f.ctx.settings.source_dir, c.source_dir) << c.args[0];
    EXPECT_EQ(f.ctx.settings.file_spec, c.file_spec) << c.args[0];
    EXPECT_EQ(f.ctx.settings.job, c.job) << c.args[0];
    EXPECT_TRUE(f.console.texts().empty()) << c.args[0];  // nothing said: all understood
  }
  // The jobs that need a suffix refuse a folder as they refuse *.*.
  for (const char* letter : {"t", "x", "p"}) {
    RunFixture f;
    f.disk.add_file("marks/A.ORX", "x");
    EXPECT_EQ(f.ends([&] { parse_command_line(f.ctx, {"marks", letter}); }), EXIT_NORMAL);
    // The message names the switch in capitals; in ASCII 't' is 116, and 116 - 32 = 84 is 'T'.
    EXPECT_TRUE(f.shows(std::string("You must specify a file suffix when using the `") +
                        static_cast<char>(letter[0] - 32) + "' switch."))
        << f.console.transcript();
  }
}

// A switch that is not in the table is named, as typed, before the menu comes.
TEST(CommandLine, SaysWhichArgumentWasNotUnderstood) {
  // The argument after the pattern decides the wording. If it is a switch, whatever follows it is
  // blamed: `extra' after `a'. If it is not and more follows, it is blamed itself as a second
  // pattern: `z' before `a'.
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"MATH1G1.ORX", "z"}, "ORVU has no switch `z'; choose one from the menu."},
      {{"MATH1G1.ORX", "aa"}, "ORVU has no switch `aa'; choose one from the menu."},
      {{"*.ORX", "a-b"}, "ORVU has no switch `a-b'; choose one from the menu."},
      {{"MATH1G1.ORX", "a", "extra"},
       "ORVU takes one switch: `extra' after `a' was not understood."},
      {{"MATH1G1.ORX", "/s", "-a"}, "ORVU takes one switch: `-a' after `/s' was not understood."},
      {{"A.ORX", "x", "a"}, "ORVU takes one switch: `a' after `x' was not understood."},
      {{"MATH1G1.ORX", "z", "a"},
       "ORVU takes one file pattern, then one switch: `z' was not understood."},
      {{"*.ORP", "*.ROS", "x"},
       "ORVU takes one file pattern, then one switch: `*.ROS' was not understood."},
  };
  for (const auto& c : cases) {
    RunFixture f;
    // With A.ORX on the disk, the row "A.ORX x a" shows that one real file followed by two
    // switches is not taken for a list of files.
    f.disk.add_file("A.ORX", "x");
    EXPECT_FALSE(f.ends([&] { parse_command_line(f.ctx, c.args); }));
    // The job stays open even where the first switch was valid, as in "/s -a", so the menu asks
    // and no half-understood line starts a job.
    EXPECT_EQ(f.ctx.settings.job, Job::None);
    EXPECT_EQ(red_lines(f.console), std::vector<std::string>{c.said});
  }
}

TEST(CommandLine, TakesShellExpandedFilesAsTheSelection) {
  RunFixture f;
  f.disk.add_file("grades/b.orx", "x");
  f.disk.add_file("grades/A.ORX", "x");
  f.disk.add_file("grades/C.ORP", "x");
  f.disk.add_file("other/D.ORX", "x");

  parse_command_line(f.ctx, {"grades/b.orx", "grades/A.ORX", "a"});
  // The names come in the order of the arguments, not sorted, in capitals and without their
  // folder, which goes to source_dir.
  EXPECT_EQ(f.ctx.settings.named_files, (std::vector<std::string>{"B.ORX", "A.ORX"}));
  EXPECT_EQ(f.ctx.settings.source_dir, "grades/");
  // Both files end in ORX, so the pattern keeps that suffix.
  EXPECT_EQ(f.ctx.settings.file_spec, "*.ORX");
  EXPECT_EQ(f.ctx.settings.job, Job::AscExport);

  // Every argument a file: no switch, the menu will ask; mixed suffixes make "*.*".
  RunFixture g;
  // Assigning the disk gives each later fixture the same four files to start from.
  g.disk = f.disk;
  parse_command_line(g.ctx, {"grades/A.ORX", "grades/C.ORP"});
  EXPECT_EQ(g.ctx.settings.named_files.size(), 2u);
  EXPECT_EQ(g.ctx.settings.file_spec, "*.*");
  EXPECT_EQ(g.ctx.settings.job, Job::None);

  // The usual two-argument form stays as it was.
  RunFixture h;
  h.disk = f.disk;
  parse_command_line(h.ctx, {"grades/A.ORX", "t"});
  // A single file and its switch go the pattern way, so no selection is made.
  EXPECT_TRUE(h.ctx.settings.named_files.empty());
  EXPECT_EQ(h.ctx.settings.file_spec, "A.ORX");
  EXPECT_EQ(h.ctx.settings.job, Job::Template);

  // The jobs that need a suffix take files of one kind only, and say so for a mixture.
  RunFixture t;
  t.disk = f.disk;
  EXPECT_EQ(t.ends([&] { parse_command_line(t.ctx, {"grades/A.ORX", "grades/C.ORP", "t"}); }), 0);
  EXPECT_TRUE(t.shows("The `T' switch takes one kind of file at a time: A.ORX and C.ORP"));
  EXPECT_TRUE(t.shows("have different suffixes. Name each kind in a run of its own."));

  // A name among them that is no file (a pattern the shell found nothing for) is named.
  RunFixture unmatched;
  unmatched.disk = f.disk;
  // The first name is an existing file, so the arguments count as a list and a name without a file
  // ends the run. In "*.ORP *.ROS x" above the first name is no file, and the parse goes on to the
  // menu instead.
  EXPECT_EQ(unmatched.ends([&] {
    parse_command_line(unmatched.ctx, {"grades/A.ORX", "*.ROS", "x"});
  }),
            0);
  EXPECT_TRUE(
      unmatched.shows("`*.ROS' names no file here; a list of names (as the shell makes of *.ORX) "
                      "must name files only."));

  RunFixture apart;
  apart.disk = f.disk;
  // The settings hold one source_dir for the whole selection and named_files holds bare names, so
  // files of two folders could not be told apart later.
  EXPECT_EQ(apart.ends([&] {
    parse_command_line(apart.ctx, {"grades/A.ORX", "other/D.ORX", "a"});
  }),
            0);
  EXPECT_TRUE(apart.shows("Files named one by one must all be in the same directory."));
}

TEST(Menu, ShowsTheSwitchesAndTakesOneKey) {
  RunFixture f;
  f.keys.text("r");
  parse_command_line(f.ctx, {"*.ORX"});
  choose_job_from_menu(f.ctx);
  EXPECT_EQ(f.ctx.settings.job, Job::RawExport);
  // The same switch typed on the command line asks for 61440, which is 2048 less, so the two ways
  // to choose a job need their own expectations.
  EXPECT_EQ(f.ctx.settings.required_space, 63488);  // R from the menu asks for more room
  const auto lines = f.console.lines();
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[1].text(),
            "1. Export ORV/ORV Plus course data to [A]SC (comma-delimited), [R]AW");
  // The prompt has no line end, so the echoed key, turned into a capital, lands on the same line.
  EXPECT_EQ(lines[21].text(), "   [Select appropriate switch a/r/s/d/p/x/t/e/c/f] R");  // echoed
  EXPECT_EQ(lines[21].colour(), COLOUR_LIGHT_CYAN);
  EXPECT_EQ(lines[22].text(), "");

  RunFixture t;  // T takes its suffix from the file pattern
  t.keys.text("t");
  parse_command_line(t.ctx, {"GRADES\\*.ORP"});
  choose_job_from_menu(t.ctx);
  EXPECT_EQ(t.ctx.settings.target_suffixes[0], "ORP");
  // The same figure as for MATH.ORP with t on the command line.
  EXPECT_EQ(t.ctx.settings.required_space, 58368);
}

TEST(Menu, AnyOtherKeyBeepsAndEnds) {
  for (const platform::Key key :
       {platform::ordinary_key('q'), platform::ordinary_key('1'),
        platform::extended_key(platform::scan::F1), platform::ordinary_key(0xE9)}) {
    RunFixture f;
    f.keys.key(key);
    // The unknown switch q leaves the job at Job::None, which is the state the menu is called in.
    parse_command_line(f.ctx, {"*.ORX", "q"});
    EXPECT_EQ(f.ends([&] { choose_job_from_menu(f.ctx); }), EXIT_NORMAL);
    // One beep in all: the unknown switch itself makes no sound, only the wrong key.
    EXPECT_EQ(f.console.beeps(), 1);
    EXPECT_EQ(f.ctx.settings.job, Job::None);
  }
  RunFixture none;  // the end of piped input at the menu ends the run without a job
  EXPECT_EQ(none.ends([&] { choose_job_from_menu(none.ctx); }), EXIT_NORMAL);
  EXPECT_TRUE(none.shows("No switch was chosen (the input has ended); nothing was done."));
}

TEST(Menu, AWrongKeySaysSo) {
  RunFixture f;
  f.keys.text("q");
  EXPECT_EQ(f.ends([&] { choose_job_from_menu(f.ctx); }), EXIT_NORMAL);
  // A key with a character is named in capitals; F1 below has no character to quote and gets the
  // general wording.
  EXPECT_EQ(red_lines(f.console),
            std::vector<std::string>{"`Q' is not one of the switches; nothing was done."});
  RunFixture key;
  key.keys.key(platform::extended_key(platform::scan::F1));
  EXPECT_EQ(key.ends([&] { choose_job_from_menu(key.ctx); }), EXIT_NORMAL);
  EXPECT_TRUE(key.shows("That key is not one of the switches; nothing was done."));
}

// With no switch on the line, the parse cannot know that *.* will not do, so the suffix is checked
// again once the menu has set the job. The wording differs from the parse's: it lists x, p and t
// together instead of naming one.
TEST(CheckBeforeCollecting, ConversionsNeedASuffixAfterTheMenu) {
  for (const char key : {'x', 'p', 't'}) {
    RunFixture f;
    f.keys.text(std::string(1, key));
    parse_command_line(f.ctx, {"*.*"});
    choose_job_from_menu(f.ctx);
    EXPECT_EQ(f.ends([&] { check_before_collecting(f.ctx); }), EXIT_NORMAL);
    EXPECT_TRUE(f.shows("You must specify a file suffix when using the x, p, or t switch."));
  }
  // The final report accepts files of any suffix, so *.* must pass both steps.
  RunFixture ok;
  parse_command_line(ok.ctx, {"*.*", "f"});
  EXPECT_FALSE(ok.ends([&] { check_before_collecting(ok.ctx); }));
}

}  // namespace
}  // namespace orvu
