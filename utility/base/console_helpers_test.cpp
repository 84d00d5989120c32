/*
 * Checks how a question at the console is counted down, answered and echoed, and how a run ends,
 * with scripted keys and no person at the keyboard. A test scripts keys into an AtTerminal or
 * FromPipe fixture, calls the helper, and compares what the recording console kept with what is
 * expected. Elapsed seconds are read from the fixture's virtual clock. The choice of fixture
 * matters, because a person's typing and piped input are treated differently: stray keys and
 * Ctrl-C, for instance, have another outcome in each.
 */
#include "utility/base/console_helpers.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keys.h"
#include "testing/console_fixture.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"

namespace orvu {
namespace {

using platform::extended_key;
using platform::ordinary_key;

// The end of a run arrives here as a RunEnded exception, whose exit status is handed back; an
// exception of another type passes on to the test framework. If f simply returns, ADD_FAILURE
// marks the test as failed without stopping it, and the caller gets -1.
template <typename F>
int run_ends_with(F&& f) {
  try {
    f();
  } catch (const RunEnded& ended) {
    return ended.exit_status;
  }
  ADD_FAILURE() << "the run did not end";
  return -1;
}

TEST(ReadKey, TimedDefaultCountsDownAndAnswersItselfAfterThePause) {
  AtTerminal t;
  const double start = t.clock.seconds_since_midnight();
  const KeyAnswer answer = read_key(t.console, KEY_Y);
  EXPECT_EQ(answer.code, KEY_Y);
  EXPECT_TRUE(answer.timed_out);
  // 20, 19, ... 0, then the default once 21 whole seconds have passed.
  std::vector<std::string> expected;
  for (int s = 20; s >= 0; --s) expected.push_back(std::to_string(s) + " ");
  EXPECT_EQ(t.console.asides(), expected);
  EXPECT_GE(t.clock.seconds_since_midnight() - start, 21.0);
  EXPECT_LT(t.clock.seconds_since_midnight() - start, 22.0);
  EXPECT_EQ(t.console.texts(), std::vector<std::string>{"Y"});  // echoed
  // The echoed answer is among the events too, so whatever is not an aside is passed over.
  for (const auto& e : t.console.events()) {
    if (e.kind != EventKind::Aside) continue;
    EXPECT_EQ(e.colour, COLOUR_LIGHT_RED);
    EXPECT_EQ(e.column, 3);
    EXPECT_FALSE(e.flag);
  }
}

TEST(ReadKey, TypedKeysAreUpperCasedAndEchoed) {
  AtTerminal t;
  // The counts appear at 0, 1, 2 and 3 seconds, so a key at 3.5 seconds has seen 20, 19, 18 and 17
  // and comes before 16.
  t.keys.pause(3.5).text("n");
  int d = KEY_Y;
  EXPECT_EQ(read_key(t.console, d).code, KEY_N);
  EXPECT_EQ(t.console.asides(), (std::vector<std::string>{"20 ", "19 ", "18 ", "17 "}));
  EXPECT_EQ(t.console.transcript(), "N\n");

  // An answer already waiting still sees the countdown begin beside its question.
  FromPipe p;
  p.keys.text("y");
  int py = KEY_N;
  EXPECT_EQ(read_key(p.console, py).code, KEY_Y);
  EXPECT_EQ(p.console.asides(), std::vector<std::string>{"20 "});
}

TEST(ReadKey, EnterDefaultTimesOutAtColumn29) {
  AtTerminal t;
  t.console.seconds_pause = 2;
  const KeyAnswer answer = read_key(t.console, KEY_ENTER);
  EXPECT_EQ(answer.code, KEY_ENTER);
  EXPECT_TRUE(answer.timed_out);
  EXPECT_EQ(t.console.transcript(), "\r\n");  // a carriage return is echoed
  const auto& first = t.console.events().front();
  // An ASSERT, because the column and flag checked next mean something only if the first event is
  // an aside.
  ASSERT_EQ(first.kind, EventKind::Aside);
  EXPECT_EQ(first.column, 29);
  EXPECT_TRUE(first.flag);
}

TEST(ReadKey, TypedKeyWithEnterDefaultKeepsItsCaseAndIsNotEchoed) {
  AtTerminal t;
  t.keys.pause(0.5).text("b");
  const KeyAnswer answer = read_key(t.console, KEY_ENTER);
  EXPECT_EQ(answer.code, 'b');
  EXPECT_FALSE(answer.timed_out);
  EXPECT_TRUE(t.console.texts().empty());
}

TEST(ReadKey, ExtendedKeyGivesItsScanCode) {
  AtTerminal t;
  t.keys.pause(0.5).key(extended_key(platform::scan::F1));
  const KeyAnswer answer = read_key(t.console, 0);
  EXPECT_EQ(answer.code, KEY_NONE);
  EXPECT_EQ(answer.scan, 59);
  EXPECT_TRUE(t.console.asides().empty());  // no default, no countdown
}

// A character typed that the code page lacks (a euro sign, a Cyrillic letter) is no answer:
// a beep, and the question waits on, with its countdown or without one.
TEST(ReadKey, ACharacterTheCodePageLacksBeepsAndTheQuestionWaitsOn) {
  // KEY_N differs from the typed y, so a default taken too early would show; 0 stands for no
  // default. The three bytes scripted below are one character in UTF-8 and must give one beep, not
  // three.
  for (const int no_default : {KEY_N, 0}) {
    AtTerminal t;
    t.keys.pause(0.5).bytes("\xE2\x82\xAC").pause(1.5).text("y");
    const KeyAnswer answer = read_key(t.console, no_default);
    EXPECT_EQ(answer.code, KEY_Y);
    EXPECT_FALSE(answer.timed_out);
    EXPECT_EQ(t.console.beeps(), 1);
    EXPECT_EQ(t.console.transcript(), "Y\n");
  }
}

TEST(ReadKey, PauseOfZeroExpiresAfterAboutOneSecond) {
  AtTerminal t;
  // The wait lasts a second longer than the pause: 20 gives 21 seconds, and 0 still gives 1.
  t.console.seconds_pause = 0;
  const double start = t.clock.seconds_since_midnight();
  int d = KEY_N;
  EXPECT_EQ(read_key(t.console, d).code, KEY_N);
  const double waited = t.clock.seconds_since_midnight() - start;
  EXPECT_GE(waited, 1.0);
  EXPECT_LT(waited, 2.0);
}

TEST(ReadKey, CountsDownAcrossMidnight) {
  AtTerminal t;
  // Midnight comes 5.5 seconds into a wait of about 21, when the time of day falls back to 0. All
  // 21 counts, 20 down to 0, must still appear.
  t.clock.set(86400.0 - 5.5);
  int d = KEY_Y;
  EXPECT_EQ(read_key(t.console, d).code, KEY_Y);
  EXPECT_EQ(t.console.asides().size(), 21u);
}

TEST(ReadKey, TypeAheadAtATerminalIsDiscardedButPipedAnswersAreKept) {
  // Keys typed before the question at a terminal are stray typing; the next one counts.
  AtTerminal t;
  t.keys.text("x").pause(1).text("y");
  t.keys.poll();  // "x" was typed before the question was asked
  int d = KEY_N;
  EXPECT_EQ(read_key(t.console, d).code, KEY_Y);

  FromPipe p;
  p.keys.text("yn");
  // Each default is the opposite of the scripted answer, so a lost key would show. Both keys are
  // waiting at the first question, and the second question must still find its n.
  int d1 = KEY_N, d2 = KEY_Y;
  EXPECT_EQ(read_key(p.console, d1).code, KEY_Y);
  EXPECT_EQ(read_key(p.console, d2).code, KEY_N);
}

TEST(ReadKey, AtTheEndOfPipedInputTakesTheDefaultAtOnceOrEndsTheRun) {
  FromPipe p;
  const double start = p.clock.seconds_since_midnight();
  int d = KEY_Y;
  EXPECT_EQ(read_key(p.console, d).code, KEY_Y);
  EXPECT_EQ(p.clock.seconds_since_midnight(), start);  // no countdown waited out
  EXPECT_TRUE(p.console.asides().empty() || !p.console.is_screen());

  // Without a default there is nothing to fall back on, so the end of the input ends the run, with
  // the normal status.
  int none = 0;
  EXPECT_EQ(run_ends_with([&] { (void)read_key(p.console, none); }), EXIT_NORMAL);
}

TEST(ReadKey, CtrlCAtATerminalEndsTheRun) {
  AtTerminal t;
  t.keys.pause(0.5).key(ordinary_key(KEY_CTRL_C));
  int d = 0;
  EXPECT_EQ(run_ends_with([&] { (void)read_key(t.console, d); }), EXIT_INTERRUPTED);

  FromPipe p;  // a piped byte 3 is just an answer
  p.keys.key(ordinary_key(KEY_CTRL_C));
  int d2 = 0;
  EXPECT_EQ(read_key(p.console, d2).code, KEY_CTRL_C);
}

TEST(WaitForKey, DropsOneKeyOrEndsTheRunAtTheEndOfInput) {
  FromPipe p;
  // The first wait takes a and leaves one key, the flush leaves it there, the second wait takes b,
  // and the third finds the input at its end.
  p.keys.text("ab");
  wait_for_key(p.console);
  EXPECT_EQ(p.keys.remaining(), 1u);
  EXPECT_TRUE(p.console.texts().empty());
  flush_keyboard(p.console);  // piped answers are kept
  EXPECT_EQ(p.keys.remaining(), 1u);
  wait_for_key(p.console);
  EXPECT_EQ(run_ends_with([&] { wait_for_key(p.console); }), EXIT_NORMAL);
}

TEST(FinishRun, RestoresColourAndCursorAndEndsWithStatusZero) {
  FromPipe p;
  p.console.set_colour(COLOUR_WHITE);
  p.console.show_cursor(false);
  // No end_line follows, so the newline in the transcript below can only come from finish_run.
  p.console.print("Done!");
  EXPECT_EQ(run_ends_with([&] { finish_run(p.console); }), EXIT_NORMAL);
  EXPECT_EQ(p.console.colour(), COLOUR_NORMAL);
  EXPECT_TRUE(p.console.cursor_visible());
  EXPECT_EQ(p.console.transcript(), "Done!\n");
}

}  // namespace
}  // namespace orvu
