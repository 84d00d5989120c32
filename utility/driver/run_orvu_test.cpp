/*
 * Runs ORVU from start to end against a test disk and a recording console, then checks the exit
 * status, the messages with their colours, and the files left behind. Each whole run starts with
 * two course files and takes the test's own function as its processing pass, wrapped so that the
 * progress counts the exit status is worked out from are kept. No preparation stage is given, so
 * run_steps skips it. Failures are thrown from inside the pass, and the limits are varied by
 * overwriting digits in a copy of the block.
 */
#include "utility/driver/run_orvu.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "testing/run_fixture.h"
#include "utility/base/job_targets.h"
#include "utility/driver/error_trap.h"

namespace orvu {
namespace {

// Counted from 1, the four numbers start at positions 1, 20, 40 and 65. The tests patch by these
// positions, so rewording a label moves every number after it.
const std::string SHIPPED =
    "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses";

// Overwrites exactly as many characters as `digits` has, so the later numbers keep their places:
// patched(20, "9999") turns 2000 into 9999. `position` counts from 1, hence the subtraction.
std::string patched(std::size_t position, const std::string& digits) {
  std::string block = SHIPPED;
  block.replace(position - 1, digits.size(), digits);
  return block;
}

// A run over two course files whose processing pass is `process`.
struct WholeRun : RunFixture {
  WholeRun() {
    disk.add_file("MATH.ORX", "x");
    disk.add_file("ART.ORX", "x");
  }
  std::vector<std::string> files_seen;
  int run(std::function<bool(RunContext&)> process,
          const std::vector<std::string>& args = {"*.ORX", "a"},
          const std::string& limits = SHIPPED) {
    RunStages stages;
    // `process` is copied into the stage; files_seen is reached by reference, which holds because
    // run_orvu returns before this call does.
    stages.process = [&, process](RunContext& ctx) {
      files_seen = ctx.settings.file_list;
      // As the processing pass does: a pass that wrote its targets completed every file.
      ctx.progress.processing = true;
      // A pass that throws leaves from here, so files_completed then stays as the pass itself set
      // it.
      const bool done = process(ctx);
      if (done) ctx.progress.files_completed = ctx.settings.file_list.size();
      return done;
    };
    return run_orvu(args, console, disk, stages, limits);
  }
  std::vector<std::string> lines_in(int colour) const {
    std::vector<std::string> result;
    // A line without parts is passed over before its colour is asked for.
    for (const RecordedLine& line : console.lines())
      if (!line.parts.empty() && line.colour() == colour) result.push_back(line.text());
    return result;
  }
};

TEST(RunOrvu, PreparesTheScreenThenEndsWithDoneWhenATargetWasWritten) {
  WholeRun r;
  EXPECT_EQ(r.run([](RunContext&) { return true; }), EXIT_NORMAL);
  // ART.ORX was added second but comes first, because the pass receives the list in ascending
  // order.
  EXPECT_EQ(r.files_seen, (std::vector<std::string>{"ART.ORX", "MATH.ORX"}));
  const auto& events = r.console.events();
  // Stops the test when there are fewer than four events, as the indexes below would run past the
  // end.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0].kind, EventKind::Clear);
  EXPECT_EQ(events[1].kind, EventKind::Colour);
  EXPECT_EQ(events[1].colour, COLOUR_LIGHT_BLUE);
  EXPECT_EQ(events[2].kind, EventKind::Move);
  EXPECT_EQ(events[2].row, 1);
  EXPECT_EQ(events[2].column, 1);
  EXPECT_EQ(events[3].kind, EventKind::Cursor);
  EXPECT_FALSE(events[3].flag);
  // An empty line, "Done!" in bright white and an empty line; then the closing steps.
  EXPECT_EQ(r.console.texts(), (std::vector<std::string>{"", "Done!", "", ""}));
  EXPECT_EQ(r.lines_in(COLOUR_WHITE), std::vector<std::string>{"Done!"});
  EXPECT_EQ(r.console.colour(), COLOUR_NORMAL);
  EXPECT_TRUE(r.console.cursor_visible());

  WholeRun nothing;  // every file skipped: no "Done!"
  // The pass was reached but completed 0 of 2 files, which gives EXIT_NOTHING_DONE and not
  // EXIT_REFUSED.
  EXPECT_EQ(nothing.run([](RunContext&) { return false; }), EXIT_NOTHING_DONE);
  EXPECT_EQ(nothing.console.texts(), (std::vector<std::string>{"", ""}));
}

// Whatever type is thrown, even a plain int, must leave run_orvu as a status and never as an
// exception. The trap is called from inside run's own handler, so its status is not replaced by
// one worked out from the progress.
TEST(RunOrvu, UnexpectedFailuresEndInTheTrap) {
  const struct {
    std::function<void()> fail;
    std::vector<std::string> message;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, {"Not enough memory to run ORVU"}},
      {[] { raise_failure(FAILURE_OUT_OF_TEXT_SPACE); }, {"Not enough memory to run ORVU"}},
      {[] { throw std::out_of_range("index"); },
       {"An array has been dimensioned to a size greater than 64K.",
        "(Check value of Max Students * Max Courses Per Student * 2,",
        "and that Max Courses x 8 <= 64K if you have modified these)"}},
      {[] { raise_failure(62); },
       {"Error #62 has occurred.",
        "Please note the error number and circumstances under which it occurred."}},
      {[] { throw 3; },
       {"Error #51 has occurred.",
        "Please note the error number and circumstances under which it occurred."}},
  };
  for (const auto& c : cases) {
    WholeRun r;
    r.keys.text("zq");  // the trap waits for one key, which it drops
    EXPECT_EQ(r.run([&](RunContext&) -> bool {
      c.fail();
      return true;
    }),
              EXIT_TRAPPED)
        << c.message[0];
    EXPECT_EQ(r.lines_in(COLOUR_LIGHT_RED), c.message);
    EXPECT_FALSE(r.shows("Done!"));
    // The trap took "z"; "q" must still be waiting.
    EXPECT_EQ(r.keys.remaining(), 1u) << c.message[0];
    EXPECT_TRUE(r.console.cursor_visible());
    EXPECT_EQ(r.console.colour(), COLOUR_NORMAL);
  }
}

TEST(RunOrvu, TheTrapComesAfterTheCompletedTargetsAreOnTheDiskAndTheirLossesSaid) {
  WholeRun r;
  r.keys.text("z");
  r.disk.fail_commit("ART.ASC", platform::TargetFate::NotKept);
  EXPECT_EQ(r.run([](RunContext& ctx) -> bool {
    for (const char* name : {"ART.ASC", "MATH.ASC"}) {
      JobTargets targets(ctx.files, "");
      platform::File* file = targets.create_new(name);
      // A target is kept only after its write and its close have both succeeded.
      if (!file || !file->write("export") || !targets.close_all()) return false;
      targets.keep();
    }
    {
      // This target is neither closed nor kept when the exception destroys `half`, so HALF.ASC
      // must be gone afterwards.
      JobTargets half(ctx.files, "");
      if (platform::File* file = half.create_new("HALF.ASC")) file->write("part");
      throw std::bad_alloc();
    }
  }),
            EXIT_TRAPPED);
  EXPECT_EQ(r.disk.contents("MATH.ASC"), "export");
  EXPECT_FALSE(r.disk.exists("ART.ASC"));
  EXPECT_FALSE(r.disk.exists("HALF.ASC"));
  EXPECT_EQ(r.disk.all_paths(), (std::vector<std::string>{"ART.ORX", "MATH.ASC", "MATH.ORX"}));
  // What the disk did not keep is said first, then the failure.
  EXPECT_EQ(r.lines_in(COLOUR_LIGHT_RED),
            (std::vector<std::string>{"Cannot write ART.ASC -- the disk did not keep it; it was "
                                      "deleted.",
                                      "Not enough memory to run ORVU"}));
  EXPECT_TRUE(r.disk.commit().empty());  // nothing is left for a later commit
}

// The shipped numbers need 2000 * 16 * 2 = 64,000 bytes, while 9999 students need 319,968. That
// check fails before a RunContext exists, so the failure is trapped in run_orvu and not in run.
TEST(RunOrvu, TheLimitsBlockSizesTheRun) {
  // 9999 students with 16 courses each: the tables would pass 64K. The message comes
  // before the screen is prepared, and nothing else runs.
  WholeRun big;
  bool processed = false;
  EXPECT_EQ(
      big.run([&](RunContext&) { return processed = true; }, {"*.ORX", "a"}, patched(20, "9999")),
      EXIT_TRAPPED);
  EXPECT_FALSE(processed);
  EXPECT_EQ(
      big.lines_in(COLOUR_LIGHT_RED),
      (std::vector<std::string>{"An array has been dimensioned to a size greater than 64K.",
                                "(Check value of Max Students * Max Courses Per Student * 2,",
                                "and that Max Courses x 8 <= 64K if you have modified these)"}));
  for (const RecordedEvent& e : big.console.events()) EXPECT_NE(e.kind, EventKind::Clear);

  // max_courses 0000 reads as 1: two files are too many.
  WholeRun one;
  // The run ends before the pass sets `processing`, hence EXIT_REFUSED.
  EXPECT_EQ(
      one.run([&](RunContext&) { return processed = true; }, {"*.ORX", "a"}, patched(65, "0000")),
      EXIT_REFUSED);
  EXPECT_FALSE(processed);
  EXPECT_TRUE(one.shows("Cannot proceed -- more than 1 class."));
  EXPECT_TRUE(one.shows("(Max courses in ORVU's limits block is 0, which counts as 1.)"));

  // The countdown of every question takes its length from the block.
  WholeRun pause;
  // The pass reports success only if the pause is 7, so "Done!" below proves that the patched
  // value arrived.
  pause.run([](RunContext& ctx) { return ctx.console.seconds_pause == 7; }, {"*.ORX", "a"},
            patched(1, "07"));
  EXPECT_TRUE(pause.shows("Done!"));
}

TEST(RunOrvu, WithoutArgumentsShowsTheHelpAndEndsNormally) {
  // No arguments, one blank argument and several blank ones must all count as an empty command
  // line.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"   "}, {"", " "}}) {
    WholeRun r;
    bool processed = false;
    EXPECT_EQ(r.run([&](RunContext&) { return processed = true; }, args), EXIT_NORMAL);
    EXPECT_FALSE(processed);
    EXPECT_TRUE(r.shows("Syntax: ORVU filename.ext [a|r|s|d|x|p|t|e|c|f]"));
  }
}

TEST(RunOrvu, TheExitStatusTellsWhatTheRunDid) {
  const struct {
    RunProgress progress;
    std::size_t selected;
    int status;
  } cases[] = {
      {{.help_shown = true}, 0, EXIT_NORMAL},
      {{}, 0, EXIT_REFUSED},                                         // before the first file
      {{}, 3, EXIT_REFUSED},                                         // a question declined
      {{.processing = true, .files_completed = 3}, 3, EXIT_NORMAL},  // every file
      {{.processing = true, .files_completed = 1}, 3, EXIT_PARTLY_DONE},
      {{.processing = true, .files_completed = 0}, 3, EXIT_NOTHING_DONE},
  };
  // The second row shows why `processing` is tested before the counts: 0 completed of 0 selected
  // would otherwise pass for a full success.
  for (const auto& c : cases) {
    EXPECT_EQ(exit_status_of(c.progress, c.selected), c.status)
        << c.progress.processing << " " << c.progress.files_completed << " of " << c.selected;
  }

  // A run ended at a question in the processing pass tells how far it got.
  for (std::size_t completed : {0u, 1u}) {
    WholeRun r;
    // finish_run leaves by throwing, so the wrapper never raises the count to 2, and 1 of 2 files
    // gives EXIT_PARTLY_DONE.
    EXPECT_EQ(r.run([&](RunContext& ctx) -> bool {
      ctx.progress.processing = true;
      ctx.progress.files_completed = completed;
      finish_run(ctx.console);
    }),
              completed ? EXIT_PARTLY_DONE : EXIT_NOTHING_DONE);
  }
}

}  // namespace
}  // namespace orvu
