/*
 * Drives the problem display with scripted keys and checks what the recording console took down:
 * the text, the beeps and the questions asked. The Display fixture turns the exception that ends a
 * run into an empty optional, so a table of cases can compare ended runs and returned outcomes
 * alike. The last test covers the line store by itself.
 */
#include "utility/base/problem_display.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keys.h"
#include "testing/console_fixture.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"

namespace orvu {
namespace {

struct Display : FromPipe {
  ProblemLines lines;

  // With no answers scripted, each question falls to its default key, which is how the cases with
  // "" test the defaults.
  explicit Display(std::string answers = "") { keys.text(answers); }

  // Runs the display; the outcome, or nothing when it ended the run.
  std::optional<ProblemOutcome> report(ProblemKind& kind, bool last, bool any = true) {
    try {
      return report_problem(console, lines, kind, last, any);
    } catch (const RunEnded&) {
      return std::nullopt;
    }
  }
};

TEST(ReportProblem, PrintsAndEmptiesTheLinesThenBeeps) {
  Display d("Y");
  d.lines.line(1) = "Cannot read MATH.ORX";
  d.lines.line(3) = "(third line)";
  ProblemKind kind = ProblemKind::SkipFile;
  EXPECT_EQ(d.report(kind, /*last=*/false), ProblemOutcome::NextFile);
  EXPECT_EQ(d.console.transcript(),
            "\nCannot read MATH.ORX\n(third line)\n\nTry the next file? (Y/N) Y\n");
  EXPECT_TRUE(d.lines.empty());
  EXPECT_EQ(d.console.beeps(), 1);
  // The beep comes after the lines, before the question.
  const auto& events = d.console.events();
  const auto beep = std::find_if(events.begin(), events.end(),
                                 [](const RecordedEvent& e) { return e.kind == EventKind::Beep; });
  // Three line ends come before the beep: the one that opens the display and one for each of the
  // two printed lines.
  EXPECT_EQ(std::count_if(events.begin(), beep,
                          [](const RecordedEvent& e) { return e.kind == EventKind::LineEnd; }),
            3);
}

TEST(ReportProblem, AnswersDecideWhatHappensNext) {
  const struct {
    ProblemKind kind;
    bool last;
    const char* answers;
    std::optional<ProblemOutcome> outcome;  // nothing: the run ended
    ProblemKind kind_after;
    const char* questions;  // Y for the next-file question, A for the try-again one
  } cases[] = {
      {ProblemKind::SkipFile, false, "Y", ProblemOutcome::NextFile, ProblemKind::SkipFile, "Y"},
      {ProblemKind::SkipFile, false, "N", std::nullopt, ProblemKind::SkipFile, "Y"},
      {ProblemKind::SkipFile, false, "", ProblemOutcome::NextFile, ProblemKind::SkipFile, "Y"},
      {ProblemKind::SkipFile, true, "Y", std::nullopt, ProblemKind::SkipFile, ""},
      {ProblemKind::WriteFailed, false, "Y", ProblemOutcome::RetryFile, ProblemKind::WriteFailed,
       "A"},
      {ProblemKind::WriteFailed, false, "NY", ProblemOutcome::NextFile, ProblemKind::SkipFile,
       "AY"},
      {ProblemKind::WriteFailed, false, "NN", std::nullopt, ProblemKind::SkipFile, "AY"},
      {ProblemKind::WriteFailed, false, "", ProblemOutcome::NextFile, ProblemKind::SkipFile, "AY"},
      {ProblemKind::WriteFailed, true, "N", std::nullopt, ProblemKind::WriteFailed, "A"},
      {ProblemKind::WriteFailed, true, "", std::nullopt, ProblemKind::WriteFailed, "A"},
      {ProblemKind::Notice, false, "", ProblemOutcome::GoOn, ProblemKind::Notice, ""},
      {ProblemKind::Notice, true, "", ProblemOutcome::GoOn, ProblemKind::Notice, ""},
      {ProblemKind::None, false, "", std::nullopt, ProblemKind::None, ""},
  };
  // For example, "NN" on a failed write before the last file: the first N declines the retry and
  // makes the kind SkipFile, the second ends the run, so the questions are "AY". On the last file
  // the run ends before the kind changes, and it stays WriteFailed.
  for (const auto& c : cases) {
    Display d(c.answers);
    d.lines.add("Problem");
    ProblemKind kind = c.kind;
    EXPECT_EQ(d.report(kind, c.last), c.outcome) << static_cast<int>(c.kind) << c.last << c.answers;
    EXPECT_EQ(kind, c.kind_after);
    std::string asked;
    // Only the start of a line is compared, because the echoed answer follows the question on the
    // same line.
    for (const std::string& line : d.console.texts()) {
      if (line.starts_with("Try the next file? (Y/N) ")) asked += 'Y';
      if (line.starts_with("Try this file again? (Y/N) ")) asked += 'A';
    }
    EXPECT_EQ(asked, c.questions) << static_cast<int>(c.kind) << c.last << c.answers;
  }
}

TEST(ReportProblem, WithNoFileSelectedTheDisplayReturns) {
  Display d;
  d.lines.add("No ORV data files found that match this file specification");
  d.lines.add("or you have tried to perform an invalid operation.");
  // None asks no question and is no notice, so only the missing selection lets the display return.
  // The same kind with a file selected ends the run in the table above.
  ProblemKind kind = ProblemKind::None;
  EXPECT_EQ(d.report(kind, true, /*any=*/false), ProblemOutcome::GoOn);
  EXPECT_EQ(d.console.beeps(), 1);
}

TEST(ReportProblem, TakesTheLinesOfAProblemValue) {
  // A small y must count as Y too.
  Display d("y");
  Problem problem = Problem::skip({"Cannot read B.ORX"});
  // Called directly, to reach the overload that takes a Problem; the fixture's report passes only
  // a kind.
  EXPECT_EQ(report_problem(d.console, d.lines, problem, false, true), ProblemOutcome::NextFile);
  // Text 0 is the empty line that opens the display.
  EXPECT_EQ(d.console.texts()[1], "Cannot read B.ORX");
}

TEST(ProblemLines, HoldSevenLines) {
  ProblemLines lines;
  for (int i = 1; i <= MAX_PROBLEM_LINES; ++i) EXPECT_TRUE(lines.add("line"));
  // A full store refuses the text and keeps its seven lines.
  EXPECT_FALSE(lines.add("eighth"));
  lines.clear();
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace orvu
