/*
 * Checks how target names are chosen, from the pure string helpers up to make_target_name with its
 * messages, its question and its refusals. The disk, the keys, the clock and the console are
 * in-memory doubles, so a scenario is set up by adding files, filling the used-targets table or
 * scripting keys. Most tests then compare the returned names together with the printed lines,
 * since the lines show which path was taken. The naming state carries over between calls that
 * share a fixture, so independent scenarios start from a fresh one.
 */
#include "utility/driver/target_naming.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "testing/console_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/driver/help_screens.h"

namespace orvu {
namespace {

TEST(TargetNames, StemsRenamedSuffixesAndTemplateMarkers) {
  EXPECT_EQ(target_stem("CHE-3A1!.ORX"), "CHE-3A1!.");
  EXPECT_EQ(with_rename_digit("CHE-3A1!.ASC", 0), "CHE-3A1!.AS0");
  EXPECT_EQ(with_rename_digit("A.AS0", 7), "A.AS7");
  EXPECT_EQ(roster_import_target("MATH.ROS", "ORP"), "MATH.ORP");

  // A 7-character base still has room, so MATH1G1 grows to MATH1G1@. An 8-character base is full
  // and gives up its last character, so ABCDEFGH becomes ABCDEFG@. ABCDEFG@ with '@' would yield
  // the source's own name, hence no result.
  const struct {
    const char* source;
    char marker;
    const char* target;  // nullptr: the marker cannot be used
  } cases[] = {
      {"MATH1G1.ORX", '@', "MATH1G1@.ORX"},  {"MATH1G1.ORX", ')', "MATH1G1).ORX"},
      {"ABCDEFGH.ORX", '@', "ABCDEFG@.ORX"}, {"ABCDEFG@.ORX", '@', nullptr},
      {"ABCDEFG@.ORX", '#', "ABCDEFG#.ORX"}, {"A.ORP", '$', "A$.ORP"},
  };
  for (const auto& c : cases) {
    // The last three characters of the source serve as the suffix, so an ORP source expects an ORP
    // template.
    const auto suffix = std::string_view(c.source).substr(std::string_view(c.source).size() - 3);
    const auto t = template_target(c.source, c.marker, suffix);
    if (c.target) {
      EXPECT_EQ(t, std::optional<std::string>(c.target)) << c.source << c.marker;
    } else {
      EXPECT_FALSE(t.has_value()) << c.source << c.marker;
    }
  }
}

// One naming of one file, with the console and keys of a script.
struct Naming : FromPipe {
  platform::MemoryFileSystem files;
  // Room for the file indexes used below. An empty slot is in no name table and so never blocks a
  // target.
  UsedTargets used{4};
  // Shared by successive name() calls on one fixture: an agreed rename, the last digit and the
  // last marker tried all persist, as they do for a retry of the same file.
  NamingState state;

  // The naming rule comes from the job's real table row, while the suffixes are passed in by the
  // test. The index matters only against the used table, where entries with a lower index block a
  // name.
  std::optional<TargetNames> name(Job job, std::string source, std::size_t index = 0,
                                  std::array<std::string, 3> suffixes = {"ASC", "", ""}) {
    return make_target_name(files, console,
                            {job_row(job).naming, suffixes, "G/", std::move(source), index}, used,
                            state);
  }
};

TEST(MakeTargetName, AFreeNameIsTakenWithoutAWord) {
  Naming n;
  n.files.add_file("G/CHE-3A1!.ORX", "course");
  EXPECT_EQ(n.name(Job::AscExport, "CHE-3A1!.ORX"), (TargetNames{"CHE-3A1!.ASC", "", ""}));
  EXPECT_TRUE(n.console.texts().empty());
}

// The rename counter starts at -1, so the first step gives digit 0. AS0 is on the disk too, and
// the loop goes on to AS1 without asking again, because the agreement is kept in the state.
TEST(MakeTargetName, OneQuestionThenRenamingUntilANameIsFree) {
  for (const bool by_countdown : {false, true}) {
    Naming n;
    n.files.add_file("G/che-3a1!.asc", "old");  // found without regard to case
    n.files.add_file("G/CHE-3A1!.AS0", "older");
    if (!by_countdown) n.keys.text("y");  // at the end of the piped keys the default Y answers
    EXPECT_EQ(n.name(Job::AscExport, "CHE-3A1!.ORX"), (TargetNames{"CHE-3A1!.AS1", "", ""}));
    EXPECT_EQ(n.console.texts(),
              (std::vector<std::string>{
                  "G/CHE-3A1!.ASC already exists.",
                  "Create a new target file with a renamed file suffix (e.g. .AS0)? [Y/N] Y",
                  "Renaming to G/CHE-3A1!.AS0...",
                  "Renaming to G/CHE-3A1!.AS1...",
              }));
  }
}

TEST(MakeTargetName, TheQuestionAnswersItselfWhenTheCountdownRunsOut) {
  // A person at a terminal who types nothing: 20, 19, ... 0 in light red three columns
  // right of the cursor, then the default Y after 21 whole seconds.
  platform::VirtualClock clock{36000.0};
  platform::ScriptedKeySource keys{&clock, /*interactive=*/true};
  keys.keep_open();
  RecordingConsole console{keys, clock, /*screen=*/true};
  platform::MemoryFileSystem files;
  files.add_file("G/CHE-3A1!.ASC", "old");
  UsedTargets used{1};
  NamingState state;
  EXPECT_EQ(make_target_name(files, console,
                             {TargetNaming::AskToRename, {"ASC", "", ""}, "G/", "CHE-3A1!.ORX", 0},
                             used, state),
            (TargetNames{"CHE-3A1!.AS0", "", ""}));
  // The 21 numbers from 20 down to 0 each stand for one second, so the answer falls between 21 and
  // 22 seconds after the start.
  EXPECT_GE(clock.seconds_since_midnight() - 36000.0, 21.0);
  EXPECT_LT(clock.seconds_since_midnight() - 36000.0, 22.0);
  const auto asides = console.asides();
  ASSERT_EQ(asides.size(), 21u);
  EXPECT_EQ(asides.front(), "20 ");
  EXPECT_EQ(asides.back(), "0 ");
  for (const RecordedEvent& e : console.events()) {
    if (e.kind != EventKind::Aside) continue;
    EXPECT_EQ(e.colour, COLOUR_LIGHT_RED);
    EXPECT_EQ(e.column, 3);
    EXPECT_FALSE(e.flag);  // counted from the cursor
  }
  EXPECT_EQ(console.texts(),
            (std::vector<std::string>{
                "G/CHE-3A1!.ASC already exists.",
                "Create a new target file with a renamed file suffix (e.g. .AS0)? [Y/N] Y",
                "Renaming to G/CHE-3A1!.AS0...",
            }));
  // The cursor is shown just for the question and must be hidden again once it is answered, also
  // when the countdown gives the answer.
  EXPECT_FALSE(console.cursor_visible());
}

TEST(MakeTargetName, TheQuestionNamesTheJobsOwnSuffix) {
  // The example suffix is the first two letters of the job's first suffix and a 0. For the raw
  // export only the RAW file exists here, so the message names that one file and not the WTS and
  // STA pair.
  const struct {
    Job job;
    std::array<std::string, 3> suffixes;
    const char* existing;
    const char* bracket;
  } cases[] = {
      {Job::SdfExport, {"SDF", "", ""}, "G/MATH.SDF", "(e.g. .SD0)"},
      {Job::DbfExport, {"DBF", "", ""}, "G/MATH.DBF", "(e.g. .DB0)"},
      {Job::RawExport, {"RAW", "WTS", "STA"}, "G/MATH.RAW", "(e.g. .RA0)"},
  };
  for (const auto& c : cases) {
    Naming n;
    n.files.add_file(c.existing, "old");
    n.keys.text("n");
    EXPECT_FALSE(n.name(c.job, "MATH.ORX", 0, c.suffixes).has_value());
    // Two lines and no "Renaming to" line: a refusal ends the naming before any new name is made.
    ASSERT_EQ(n.console.texts().size(), 2u);
    EXPECT_EQ(n.console.texts()[0], std::string(c.existing) + " already exists.");
    EXPECT_EQ(n.console.texts()[1], "Create a new target file with a renamed file suffix " +
                                        std::string(c.bracket) + "? [Y/N] N");
  }
}

TEST(MakeTargetName, AnyAnswerButYesSkipsTheFile) {
  // Enter counts as a refusal. The default Y applies when no key comes, not when Enter is pressed.
  for (const char* answer : {"n", "x", "\r"}) {
    Naming n;
    n.files.add_file("G/MATH.SDF", "old");
    n.keys.text(answer);
    EXPECT_FALSE(n.name(Job::SdfExport, "MATH.ORX", 0, {"SDF", "", ""}).has_value()) << answer;
    EXPECT_EQ(n.console.texts().size(), 2u);
  }
}

TEST(MakeTargetName, TargetsOfEarlierFilesOfTheRunCountAsExisting) {
  Naming n;
  n.used.set(0, TargetNames{"MATH.ASC", "", ""});
  // MATH.ORP shares its stem with an earlier MATH source, so both would be exported to MATH.ASC.
  // The disk is still empty; the used table alone makes the name count as taken, and the default Y
  // agrees to the rename.
  EXPECT_EQ(n.name(Job::AscExport, "MATH.ORP", 1), (TargetNames{"MATH.AS0", "", ""}));
  EXPECT_EQ(n.console.texts().front(), "G/MATH.ASC already exists.");
  // Only earlier files count: the file's own entry does not.
  Naming own;
  own.used.set(1, TargetNames{"MATH.ASC", "", ""});
  EXPECT_EQ(own.name(Job::AscExport, "MATH.ORP", 1), (TargetNames{"MATH.ASC", "", ""}));
}

TEST(MakeTargetName, TenRenamesAreTheLimit) {
  Naming n;
  n.files.add_file("G/X.ASC", "");
  // With X.ASC and AS0 to AS9 all taken, the counter runs from 0 to 9. The next step makes it 10,
  // which reaches the limit before another name is built, so AS9 is the last rename announced.
  for (int d = 0; d <= 9; ++d) n.files.add_file("G/X.AS" + std::to_string(d), "");
  EXPECT_FALSE(n.name(Job::AscExport, "X.ORX").has_value());
  const auto texts = n.console.texts();
  EXPECT_EQ(texts.back(), "Cannot create a new file -- tried renaming 10 times.");
  EXPECT_EQ(texts[texts.size() - 2], "Renaming to G/X.AS9...");
  EXPECT_EQ(n.console.beeps(), 1);

  // A name ending in 9 that an earlier file of the run took ends the renaming at once.
  Naming used;
  // Here the unrenamed target itself ends in 9. The check for that comes before the question, so
  // neither "already exists" nor a prompt is printed.
  used.used.set(0, TargetNames{"Y.AS9", "", ""});
  EXPECT_FALSE(used.name(Job::AscExport, "Y.ORX", 1, {"AS9", "", ""}).has_value());
  EXPECT_EQ(used.console.texts(),
            std::vector<std::string>{"Cannot create a new file -- tried renaming 10 times."});
}

TEST(MakeTargetName, ConversionsAreCancelledWithoutAQuestion) {
  Naming n;
  n.files.add_file("G/MATH.ORP", "target");
  n.keys.text("y");
  EXPECT_FALSE(n.name(Job::BaseToPlus, "MATH.ORX", 0, {"ORP", "", ""}).has_value());
  EXPECT_EQ(n.console.texts(),
            (std::vector<std::string>{"G/MATH.ORP already exists.", "Conversion cancelled."}));
  EXPECT_EQ(n.console.beeps(), 1);
  // The scripted "y" is still waiting, which proves that the cancelling rule returns before
  // reading a key.
  EXPECT_EQ(n.keys.remaining(), 1u);  // nothing was asked
}

TEST(MakeTargetName, RawExportRenamesItsThreeTargetsTogether) {
  Naming n;
  n.files.add_file("G/MATH.STA", "old");
  // Names are compared per target number: MATH.WTS is taken as file 0's second target, MATH.STA is
  // taken on the disk, and MATH.RAW is free. One taken name is enough to rename all three with the
  // same digit, which keeps the set recognisable as one export.
  n.used.set(0, TargetNames{"OTHER.RAW", "MATH.WTS", "OTHER.STA"});
  EXPECT_EQ(n.name(Job::RawExport, "MATH.ORX", 1, {"RAW", "WTS", "STA"}),
            (TargetNames{"MATH.RA0", "MATH.WT0", "MATH.ST0"}));
  EXPECT_EQ(n.console.texts().front(), "G/MATH.WTS or G/MATH.STA already exists.");
  EXPECT_EQ(n.console.texts().back(), "Renaming to G/MATH.RA0...");
}

// The help's example of a template names the file a teacher really gets.
TEST(MakeTargetName, TheHelpsTemplateExampleIsTheFirstNameTried) {
  Naming n;
  const auto names = n.name(Job::Template, "MATH1G1.ORX", 0, {"ORX", "", ""});
  ASSERT_TRUE(names.has_value());
  std::string example;
  for (const auto& line : help_page_lines(4)) {
    const std::string& text = line.front().text;
    // The offset 21 is the length of the searched phrase, and the rest of the line is taken as the
    // name. If the help text loses the phrase, the example stays empty and the comparison below
    // fails.
    if (const auto at = text.find("would have the name: "); at != std::string::npos)
      example = text.substr(at + 21);
  }
  EXPECT_EQ(example, (*names)[0]);
}

TEST(MakeTargetName, TemplatesTryTheTenMarkers) {
  Naming n;
  n.files.add_file("G/MATH1G1@.ORX", "");
  n.used.set(0, TargetNames{"MATH1G1#.ORX", "", ""});
  // '@' is taken on the disk and '#' by file 0, so the third marker '$' wins. Templates print a
  // line for each taken name but never ask.
  EXPECT_EQ(n.name(Job::Template, "MATH1G1.ORX", 1, {"ORX", "", ""}),
            (TargetNames{"MATH1G1$.ORX", "", ""}));
  EXPECT_EQ(n.console.texts(), (std::vector<std::string>{"G/MATH1G1@.ORX already exists.",
                                                         "G/MATH1G1#.ORX already exists."}));

  Naming all;
  for (char m : TEMPLATE_MARKERS) all.files.add_file(std::string("G/ABCDEFG") + m + ".ORP", "");
  EXPECT_FALSE(all.name(Job::Template, "ABCDEFGH.ORP", 0, {"ORP", "", ""}).has_value());
  const auto texts = all.console.texts();
  // Ten "already exists" lines, one per marker, and the closing message. The tenth taken name
  // gives up at once.
  EXPECT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[9], "G/ABCDEFG).ORP already exists.");
  EXPECT_EQ(texts[10], "Cannot create a new file -- tried renaming 10 times.");

  // The base name already ends in the tenth marker: nine tries, and the tenth is skipped.
  Naming last;
  for (char m : TEMPLATE_MARKERS.substr(0, 9))
    last.files.add_file(std::string("G/ABCDEFG") + m + ".ORX", "");
  // The tenth marker yields no name, so the loop goes round once more and stops because the marker
  // index has passed ten. Both ways of running out must end in the same message.
  EXPECT_FALSE(last.name(Job::Template, "ABCDEFG).ORX", 0, {"ORX", "", ""}).has_value());
  EXPECT_EQ(last.console.texts().back(), "Cannot create a new file -- tried renaming 10 times.");
}

TEST(MakeTargetName, RosterTargets) {
  Naming n;
  EXPECT_EQ(n.name(Job::RosterExport, "MATH.ORX", 0, {"ROS", "", ""}),
            (TargetNames{"MATH.ROS", "", ""}));
  n.files.add_file("G/MATH.ROS", "");
  // An unrelated name, so the refusal below comes from MATH.ROS on the disk.
  n.used.set(0, TargetNames{"NEVER.ROS", "", ""});
  EXPECT_FALSE(n.name(Job::RosterExport, "MATH.ORX", 1, {"ROS", "", ""}).has_value());
  // A single line in all: the first, successful call printed nothing, and the refusal asks no
  // question.
  EXPECT_EQ(n.console.texts(),
            std::vector<std::string>{"Cannot proceed -- G/MATH.ROS already exists."});

  // A roster import fills an existing course file, so its target is named as it is.
  Naming import;
  import.files.add_file("G/MATH.ORX", "template");
  EXPECT_EQ(import.name(Job::RosterToBase, "MATH.ROS", 0, {"ORX", "", ""}),
            (TargetNames{"MATH.ORX", "", ""}));
}

}  // namespace
}  // namespace orvu
