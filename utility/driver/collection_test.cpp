/*
 * Checks which files a run selects and what the user is told when files are refused or left out.
 * Most tests fill an in-memory disk, parse a command line into the run's settings, collect the
 * files from those settings, and then look at the file list, the dates, the exit code and the
 * console text. The suffix rule is tested by itself, and the directory listing is called directly
 * with a folder name. The parse has to come first, because collecting reads the job, folder,
 * pattern and named files it stores.
 */
#include "utility/driver/collection.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"
#include "testing/run_fixture.h"
#include "utility/driver/command_line.h"

namespace orvu {
namespace {

// A disk whose directory search returns the files in the reverse of their name order, as
// a real directory may return them in any order.
class ReversedDisk : public platform::MemoryFileSystem {
 public:
  platform::FindResult find(std::string_view dir, std::string_view pattern) override {
    platform::FindResult r = MemoryFileSystem::find(dir, pattern);
    // Only the order of the entries changes; the status and the list of names that are not DOS
    // names pass through as found.
    std::reverse(r.entries.begin(), r.entries.end());
    return r;
  }
};

// The tests use TEST rather than TEST_F and build their own Collection objects, so one test can
// hold several runs side by side.
struct Collection : RunFixture {
  using RunFixture::RunFixture;
  // Gives the exit code when the parse or the collection ended the run, and an empty optional when
  // both returned normally. EXPECT_FALSE on the result therefore means that the run may go on.
  std::optional<int> collect(std::vector<std::string> args) {
    return ends([&] {
      parse_command_line(ctx, args);
      collect_files(ctx);
    });
  }
};

TEST(Collection, QualifyingSuffixesDependOnTheJobAndThePattern) {
  using V = std::vector<std::string>;
  EXPECT_EQ(qualifying_suffixes(Job::AscExport, "*.ORX"), V{".ORX"});
  EXPECT_EQ(qualifying_suffixes(Job::AscExport, "*.ORP"), V{".ORP"});
  // The export does not take .ROS, so the pattern narrows nothing and both of the job's suffixes
  // come back, just as for "*.*".
  EXPECT_EQ(qualifying_suffixes(Job::AscExport, "*.ROS"), (V{".ORX", ".ORP"}));
  EXPECT_EQ(qualifying_suffixes(Job::FinalReport, "*.*"), (V{".ORX", ".ORP"}));
  EXPECT_EQ(qualifying_suffixes(Job::RosterToBase, "*.ROS"), V{".ROS"});
  EXPECT_EQ(qualifying_suffixes(Job::BaseToPlus, "*.ORX"), V{".ORX"});
  EXPECT_EQ(qualifying_suffixes(Job::Template, "MATH"), (V{".ORX", ".ORP", ".ROS"}));
}

// C.ROS and ZZ.TXT fall to the suffix check, and the long name has more than the 12 characters an
// 8.3 name can fill. The dates must follow their names through the sort.
TEST(Collection, SelectsQualifyingFilesInAscendingOrderWithTheirDates) {
  ReversedDisk disk;
  disk.add_file("B.ORP", "x", "19941102");
  disk.add_file("c.ros", "x", "19941103");
  disk.add_file("a.orx", "x", "19941101");
  disk.add_file("ZZ.TXT", "x", "19941104");
  disk.add_file("averylongname.orx", "x", "19941105");
  Collection f;
  // A context of its own is needed here, to put the reversed disk in place of the fixture's.
  RunContext ctx(f.console, disk);
  parse_command_line(ctx, {"*.*", "a"});
  collect_files(ctx);
  EXPECT_EQ(ctx.settings.file_list, (std::vector<std::string>{"A.ORX", "B.ORP"}));
  EXPECT_EQ(ctx.settings.file_dates, (std::vector<std::string>{"19941101", "19941102"}));

  RunContext report(f.console, disk);
  parse_command_line(report, {"*.*", "f"});
  collect_files(report);
  EXPECT_EQ(report.settings.file_list.size(), 2u);
  EXPECT_TRUE(report.settings.file_dates.empty());  // not kept for the final report
}

TEST(Collection, NamedFilesAreTheSelection) {
  Collection f;
  f.disk.add_file("g/C.ORX", "x", "19940103");
  f.disk.add_file("g/A.ORX", "x", "19940101");
  f.disk.add_file("g/B.ORX", "x", "19940102");
  f.disk.add_file("g/notes.txt", "x");
  // The differing suffixes make the pattern "*.*", so NOTES.TXT is found by name and then dropped
  // for its suffix. A.ORX is named twice but listed once, and B.ORX stays out because it was not
  // named.
  EXPECT_FALSE(f.collect({"g/C.ORX", "g/A.ORX", "g/notes.txt", "g/A.ORX", "a"}));
  EXPECT_EQ(f.ctx.settings.file_list, (std::vector<std::string>{"A.ORX", "C.ORX"}));
  EXPECT_EQ(f.ctx.settings.file_dates, (std::vector<std::string>{"19940101", "19940103"}));
}

TEST(Collection, RefusesMoreFilesThanMaxCourses) {
  Collection f;
  f.ctx.limits.max_courses = 1;
  f.disk.add_file("A.ORX", "x");
  f.disk.add_file("B.ORX", "x");
  EXPECT_EQ(f.collect({"*.ORX", "a"}), EXIT_NORMAL);
  EXPECT_TRUE(f.shows("Cannot proceed -- more than 1 class."));
  EXPECT_EQ(f.console.beeps(), 1);

  // The limit is tested before a file is added: with a limit of 2 the second file finds one
  // selected and passes, and only a third would be refused.
  Collection enough;  // as many as allowed is fine
  enough.ctx.limits.max_courses = 2;
  enough.disk = f.disk;
  EXPECT_FALSE(enough.collect({"*.ORX", "a"}));
}

// Sorting gives ART.ORX, MATH.ORP, MATH.ORX. Names with the same text before the dot end up next
// to each other, so comparing neighbours finds the clash, and the message names .ORP first.
TEST(Collection, FinalReportRefusesTwoFilesOfOneClass) {
  Collection f;
  f.disk.add_file("G/MATH.ORX", "x");
  f.disk.add_file("G/MATH.ORP", "x");
  f.disk.add_file("G/ART.ORX", "x");
  EXPECT_EQ(f.collect({"G\\*.*", "f"}), EXIT_NORMAL);
  EXPECT_TRUE(f.shows("Aborting -- "));
  EXPECT_TRUE(f.shows(" G\\MATH.ORP and G\\MATH.ORX have the same class name."));
  EXPECT_EQ(f.console.beeps(), 1);

  Collection other_job;  // only the final report minds
  other_job.disk = f.disk;
  EXPECT_FALSE(other_job.collect({"G\\*.*", "a"}));
}

TEST(Collection, NoMatchShowsTheLinesThenListsTheDirectory) {
  Collection f;
  f.keys.text(" ");  // the key after the lines
  f.disk.add_file("G/NOTES.TXT", "x");
  f.disk.add_file("G/MATH.ORX", "x");
  f.disk.add_directory("G/OLD");
  EXPECT_EQ(f.collect({"G/*.ORP", "a"}), EXIT_NORMAL);
  const std::string out = f.console.transcript();
  EXPECT_NE(out.find("No ORV data files found that match this file specification\n"
                     "or you have tried to perform an invalid operation.\n"),
            std::string::npos);
  EXPECT_NE(out.find(" Directory of G/"), std::string::npos);
  EXPECT_NE(out.find("MATH.ORX"), std::string::npos);
  EXPECT_NE(out.find("NOTES.TXT"), std::string::npos);
  EXPECT_NE(out.find("[OLD]"), std::string::npos);
  EXPECT_EQ(f.console.beeps(), 1);

  // No key is queued for this run, so it ends at the wait for a key, before the listing is
  // reached.
  Collection roster;
  roster.disk = f.disk;
  EXPECT_EQ(roster.collect({"G/*.ROS", "x"}), EXIT_NORMAL);
  EXPECT_TRUE(roster.shows("No .ROS data files found that match this file specification"));
  EXPECT_EQ(roster.console.transcript().find("Directory of"), std::string::npos);  // input ended
}

// A missing or unreadable folder ends the run right after the message, with no key wait and no
// listing. The long name has no wild cards, so it is looked up on the disk directly and shown in
// the capitals the parser gave it.
TEST(Collection, SaysWhyNothingCouldBeFound) {
  Collection missing;
  EXPECT_EQ(missing.collect({"NOWHERE/*.ORX", "a"}), EXIT_NORMAL);
  EXPECT_TRUE(missing.shows("(The directory NOWHERE/ does not exist.)"));

  Collection locked;
  locked.disk.add_file("LOCKED/A.ORX", "x");
  locked.disk.make_unreadable_directory("LOCKED");
  EXPECT_EQ(locked.collect({"LOCKED/*.ORX", "a"}), EXIT_NORMAL);
  EXPECT_TRUE(locked.shows("(The directory LOCKED/ cannot be read.)"));

  Collection long_name;
  long_name.disk.add_file("gradebook2024.orx", "x");
  EXPECT_EQ(long_name.collect({"gradebook2024.orx", "a"}), EXIT_NORMAL);
  EXPECT_TRUE(
      long_name.shows("(GRADEBOOK2024.ORX is not a DOS name of up to 8 characters, a dot and 3 "
                      "more; ORVU cannot select it.)"));
}

TEST(Collection, NamesTheFilesItLeavesOutForTheirNamesBeforeTheWork) {
  const std::string two =
      "(Geography 10.ORP and long name here.ORX are not DOS names of up to 8 characters, a "
      "dot and 3 more; ORVU cannot select them.)";
  const auto disk = [] {
    platform::MemoryFileSystem d;
    d.add_file("G/MATH1G1.ORX", "x");
    d.add_file("G/long name here.ORX", "x");
    d.add_file("G/Geography 10.ORP", "x");
    d.add_file("G/notes long.txt", "x");  // a suffix no job takes: nothing said
    d.add_file("G/.hidden long.ORX", "x");
    return d;
  }();
  // Wild-card cases report the names the search set aside, while the shell-named case checks each
  // name given and its suffix. That case names the long .ORX before Geography, yet expects the
  // same text, because the names are sorted before they are joined. "G/M*.ORX" says nothing, since
  // no long name fits the pattern.
  const struct {
    std::vector<std::string> args;
    std::optional<int> ends;
    std::string said;  // "" for nothing
  } cases[] = {
      {{"G/*.*", "a"}, std::nullopt, two},
      {{"G/*.ORX", "a"},
       std::nullopt,
       "(long name here.ORX is not a DOS name of up to 8 characters, a dot and 3 more; ORVU "
       "cannot select it.)"},
      {{"G/M*.ORX", "a"}, std::nullopt, ""},
      {{"G/*.ROS", "x"}, EXIT_NORMAL, ""},
      // Named by the shell: as the names were given.
      {{"G/MATH1G1.ORX", "G/long name here.ORX", "G/notes long.txt", "G/Geography 10.ORP", "s"},
       std::nullopt,
       two},
      // Nothing else: the same line as the third one of the no-match lines.
      {{"G/*.ORP", "a"},
       EXIT_NORMAL,
       "(Geography 10.ORP is not a DOS name of up to 8 characters, a dot and 3 more; ORVU "
       "cannot select it.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Collection f;
    f.disk = disk;
    EXPECT_EQ(f.collect(c.args), c.ends);
    // The warning must be the only red text of a run that goes on; the blank lines around it are
    // skipped.
    std::vector<std::string> red;
    for (const auto& line : f.console.lines())
      if (line.colour() == COLOUR_LIGHT_RED && !line.text().empty()) red.push_back(line.text());
    if (c.said.empty()) {
      // This text is part of both the singular and the plural wording, so neither can slip
      // through.
      EXPECT_EQ(f.console.transcript().find("DOS name"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(f.shows(c.said)) << f.console.transcript();
    if (!c.ends) {
      // MATH1G1.ORX is the one file on this disk with both a DOS name and a suffix the job takes.
      EXPECT_EQ(f.ctx.settings.file_list.size(), 1u);
      EXPECT_EQ(red, std::vector<std::string>{c.said});
    }
  }
}

TEST(DirectoryListing, PutsNamesSeveralToALineAndPausesOnlyOnAScreen) {
  const auto fill = [](platform::MemoryFileSystem& disk) {
    // Counting from 1000 keeps the names equally long and in numeric order.
    for (int i = 0; i < 300; ++i) disk.add_file("BIG/F" + std::to_string(1000 + i) + ".TXT", "x");
  };
  Collection piped;
  fill(piped.disk);
  list_directory(piped.ctx, "BIG/");
  const auto lines = piped.console.texts();
  ASSERT_GT(lines.size(), 60u);
  // A 9-character name takes one 16-character column, so five fill the 80 and a sixth starts a new
  // row. A blank line, the heading and another blank line come first, and trailing blanks are
  // trimmed.
  EXPECT_EQ(lines[3], "F1000.TXT       F1001.TXT       F1002.TXT       F1003.TXT       F1004.TXT");
  EXPECT_EQ(lines.back(), "    300 file(s)    0 dir(s)");
  EXPECT_EQ(piped.console.transcript().find("Press any key"), std::string::npos);

  Collection screen(/*screen=*/true);
  fill(screen.disk);
  // More keys than the two pauses need, so a listing that paused too often would fail on the count
  // below rather than run out of input.
  for (int i = 0; i < 5; ++i) screen.keys.pause(1).text(" ");
  list_directory(screen.ctx, "BIG/");
  int pauses = 0;
  for (const std::string& text : screen.console.texts())
    pauses += text.starts_with("Press any key to continue . . .");
  EXPECT_EQ(pauses, 2);  // 65 lines on screens of 24
}

// The 35-character name takes (35 / 16 + 1) * 16 = 48 characters, three columns, instead of being
// cut to one.
TEST(DirectoryListing, KeepsLongNamesWhole) {
  Collection f;
  f.disk.add_file("D/a-name-much-longer-than-sixteen.txt", "x");
  f.disk.add_file("D/B.TXT", "x");
  f.disk.add_file("D/caf\x82.txt", "x");  // file systems give names in code page 437
  list_directory(f.ctx, "D/");
  const std::string out = f.console.transcript();
  EXPECT_NE(out.find("a-name-much-longer-than-sixteen.txt"), std::string::npos);
  EXPECT_NE(out.find("caf\x82.txt"), std::string::npos);  // shown in code page 437

  // Called directly, the listing prints its message and returns; it does not end the run.
  Collection gone;
  list_directory(gone.ctx, "NOWHERE/");
  EXPECT_TRUE(gone.shows("The directory NOWHERE/ cannot be read."));
}

}  // namespace
}  // namespace orvu
