// ORVUMAN on a pseudo-terminal of 80 x 25, as a person sees it: start, paging, the menu,
// the info window, resizing and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/viewer_terminal.h"

namespace e2e {
namespace {

class OrvumanOnATerminal : public ViewerOnATerminal {};

TEST_F(OrvumanOnATerminal, OpensOnTheTopicMenuAndPagesThroughTheManual) {
  start();
  EXPECT_TRUE(model_.alternate);
  EXPECT_FALSE(model_.cursor_visible);
  EXPECT_NE(row(25).find("Select with arrow keys, Enter to accept, Esc to cancel, Q to quit"),
            std::string::npos)
      << model_.screen();
  EXPECT_EQ(row(25).substr(0, 3), "└");  // the frame's corner
  EXPECT_NE(model_.screen().find("Welcome to ORVU"), std::string::npos) << model_.screen();

  press("\r");  // the first topic
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();
  EXPECT_NE(row(1).find("§-Welcome to ORVU"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ") << model_.screen();
  EXPECT_EQ(row(25).substr(12, 2), "% ");
  EXPECT_NE(row(25).find("↑/↓, PgUp/Dn,Hm,End, <F>ind, <R>epeat,"), std::string::npos);
  EXPECT_NE(row(25).find("<Q>uit"), std::string::npos);
  const std::string line_23 = row(24);
  EXPECT_EQ(row(2).substr(0, 6), "      ");  // the margin

  press("\x1b[6~");  // PgDn: 22 lines on, so the last line of the page comes to the top
  EXPECT_EQ(row(25).substr(0, 9), " L:   45 ") << model_.screen();
  EXPECT_EQ(row(2), line_23);

  press("\x1b[B");  // Down: one line scrolls in at the bottom
  EXPECT_EQ(row(25).substr(0, 9), " L:   46 ");
  press("\x1b[A");  // and back
  EXPECT_EQ(row(2), line_23);

  press("\x1b[F");  // End
  EXPECT_NE(row(25).find("100%"), std::string::npos) << model_.screen();
  const std::string last_page = model_.screen();
  press("\x1b[6~");  // nothing further down
  EXPECT_EQ(model_.screen(), last_page);

  press("\x1b[H");  // Home
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ");
}

TEST_F(OrvumanOnATerminal, EscOpensTheMenuAgainAndQQuitsCleanly) {
  start();
  press("\r");
  press("\x1b[6~");
  press("\x1b");  // Esc alone: the topic menu, with the last choice still selected
  EXPECT_NE(row(25).find("Q to quit"), std::string::npos) << model_.screen();
  press("\x1b[B\r");  // the second topic
  EXPECT_NE(row(1).find("§-"), std::string::npos);
  EXPECT_EQ(row(1).find("§-Welcome to ORVU"), std::string::npos) << row(1);

  std::size_t before_quit = session_->output().size();
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
  model_ = TerminalModel(25, 80);
  model_.play(session_->output());
  // The user's own screen is back, with its cursor, and nothing is drawn after that.
  EXPECT_FALSE(model_.alternate);
  EXPECT_TRUE(model_.cursor_visible);
  const std::string tail = session_->output().substr(before_quit);
  const std::size_t leave = tail.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(tail.substr(leave), "\x1b[?1049l");
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(tail.find("\x1b[r"), std::string::npos);    // whole-screen scrolling
  EXPECT_NE(tail.find("\x1b[?7h"), std::string::npos);  // automatic wrap back on
}

TEST_F(OrvumanOnATerminal, QuitsFromTheMenuAndShowsTheInfoWindow) {
  start({"5"});  // colour scheme 5
  press("\r");
  press("i");
  EXPECT_NE(row(6).find("┌"), std::string::npos) << model_.screen();
  EXPECT_NE(row(20).find("┘"), std::string::npos) << model_.screen();
  press("x");  // any key closes it
  EXPECT_EQ(row(6).find("┌"), std::string::npos) << model_.screen();
  press("m");
  EXPECT_NE(row(25).find("Q to quit"), std::string::npos);
  ASSERT_TRUE(session_->send("Q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

// With one topic there is no menu: the first page comes at once, and Esc asks whether to quit.
TEST_F(OrvumanOnATerminal, EscAsksWhetherToQuitWhenTheManualHasOneTopic) {
  start({}, 25, 80, ORVUMAN_ONE_TOPIC, "<Q>uit");
  EXPECT_TRUE(row(1).starts_with("ONE TOPIC MANUAL")) << model_.screen();
  EXPECT_NE(row(1).find("§-Everything"), std::string::npos) << row(1);
  EXPECT_TRUE(row(2).starts_with("      Line 1 of the one-topic manual.")) << model_.screen();
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ");
  // No output options: the key line keeps their place blank.
  EXPECT_NE(row(25).find("<R>epeat, " + std::string(19, ' ') + " <Q>uit "), std::string::npos)
      << row(25);
  press("m");  // no menu to open
  EXPECT_TRUE(row(2).starts_with("      Line 1 of")) << model_.screen();

  press("\x1b");
  EXPECT_TRUE(row(25).starts_with("  Quit? (Y/N) Y  ")) << row(25);
  EXPECT_TRUE(model_.cursor_visible);
  press("n");  // no: the key line comes back
  EXPECT_EQ(row(25).substr(0, 9), " L:   23 ") << row(25);
  EXPECT_FALSE(model_.cursor_visible);

  press("\x1b[6~");
  EXPECT_EQ(row(25).substr(0, 9), " L:   45 ");
  press("\x1b");
  EXPECT_TRUE(row(25).starts_with("  Quit? (Y/N) Y  ")) << row(25);
  ASSERT_TRUE(session_->send("\r"));  // Enter takes the Y
  EXPECT_EQ(session_->wait_exit(5), 0);
  model_ = TerminalModel(25, 80);
  model_.play(session_->output());
  EXPECT_FALSE(model_.alternate);
  EXPECT_TRUE(model_.cursor_visible);
}

// The common default terminal of 80 x 24, and a large one: the page takes the height there
// is, with the status row on top and the key line at the bottom.
TEST_F(OrvumanOnATerminal, TheLayoutFollowsTheTerminalsHeight) {
  start({}, 24, 80);
  EXPECT_NE(row(24).find("Q to quit"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(24).substr(0, 3), "└");
  press("\r");
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(24).substr(0, 9), " L:   22 ") << model_.screen();
  const std::string last_of_page = row(23);
  press("\x1b[6~");  // a page is 21 lines: the last line comes to the top
  EXPECT_EQ(row(24).substr(0, 9), " L:   43 ") << model_.screen();
  EXPECT_EQ(row(2), last_of_page);
  press("i");  // the info window still fits
  EXPECT_NE(row(6).find("┌"), std::string::npos) << model_.screen();
  EXPECT_NE(row(20).find("┘"), std::string::npos) << model_.screen();
  press(" ");
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);

  start({}, 40, 100);
  EXPECT_NE(row(40).find("Q to quit"), std::string::npos) << model_.screen();
  press("\r");
  EXPECT_EQ(row(40).substr(0, 9), " L:   38 ") << model_.screen();
  EXPECT_NE(row(1).find("<M>enu"), std::string::npos);
  // The page is 80 columns wide: the status row ends at column 80.
  EXPECT_TRUE(row(1).ends_with("<I>nfo, <M>enu " + std::string(20, ' '))) << row(1);
  press("\x1b[F");  // End
  EXPECT_NE(row(40).find("100%"), std::string::npos) << model_.screen();
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

TEST_F(OrvumanOnATerminal, AResizedTerminalIsDrawnAgainAtItsNewSize) {
  start();
  press("\r");
  press("\x1b[6~");
  EXPECT_EQ(row(25).substr(0, 9), " L:   45 ");
  resize(30, 90);  // line 23 stays on top
  EXPECT_EQ(row(30).substr(0, 9), " L:   50 ") << model_.screen();
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();
  press("\x1b[6~");  // pages are 27 lines now
  EXPECT_EQ(row(30).substr(0, 9), " L:   77 ") << model_.screen();

  resize(15, 80);  // too small for the page: the viewer asks for room and waits
  EXPECT_NE(strip_escapes(session_->output().substr(resized_at_)).find("Please enlarge the window"),
            std::string::npos);
  press("\x1b[B");  // keys still work meanwhile: line 51 on top
  resize(24, 80);
  EXPECT_EQ(row(24).substr(0, 9), " L:   72 ") << model_.screen();
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();

  press("m");  // the menu is laid out again too
  resize(25, 80);
  EXPECT_NE(row(25).find("Q to quit"), std::string::npos) << model_.screen();
  EXPECT_EQ(row(25).substr(0, 3), "└");
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

// A new size while a prompt waits lays the whole screen out at once, the prompt with what
// was typed on the new bottom row; the prompt goes on there.
TEST_F(OrvumanOnATerminal, APromptMovesToTheNewBottomRowAtOnce) {
  start();
  press("\r");
  press("fab");
  EXPECT_TRUE(row(25).starts_with(" Text to find: ab ")) << row(25);
  resize(40, 100);
  EXPECT_TRUE(row(40).starts_with(" Text to find: ab ")) << model_.screen();
  EXPECT_NE(row(1).find("<I>nfo, <M>enu"), std::string::npos) << model_.screen();
  std::vector<std::string> page;
  for (int y = 2; y <= 39; ++y) page.push_back(row(y));
  press("c\r");  // the scope question comes on the bottom row too
  EXPECT_TRUE(row(40).starts_with(" <G>lobal or <L>ocal search? G ")) << row(40);
  press("\x1b");
  // The text rows were the page's at the new height all the while.
  EXPECT_EQ(row(40).substr(0, 9), " L:   38 ") << row(40);
  for (int y = 2; y <= 39; ++y) EXPECT_EQ(row(y), page[static_cast<std::size_t>(y - 2)]);

  press("p");
  resize(30, 80);
  EXPECT_TRUE(row(30).starts_with(" <H>ewlett Packard laser compatible or <E>pson dot matrix"))
      << model_.screen();
  press("\x1b");
  EXPECT_EQ(row(30).substr(0, 9), " L:   28 ") << row(30);
  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
}

// What the user's shell finds after ORVUMAN: its own screen, the cursor, and a terminal that
// echoes and edits lines again.
TEST(Orvuman, LeavesTheTerminalAsItFoundIt) {
  PtySession session("/bin/sh", {"-c", "\"$0\"; echo status $?; stty -a", ORVUMAN}, "", 25, 80);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.read_until("Q to quit", 10)) << strip_escapes(session.output());
  ASSERT_TRUE(session.send("\r"));
  ASSERT_TRUE(session.read_until("<Q>uit", 5));
  ASSERT_TRUE(session.send("q"));
  EXPECT_EQ(session.wait_exit(5), 0);
  const std::string& out = session.output();
  const std::size_t status = out.find("status 0");
  ASSERT_NE(status, std::string::npos) << strip_escapes(out);
  const std::string before = out.substr(0, status);
  EXPECT_NE(before.rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_GT(before.rfind("\x1b[?25h"), before.rfind("\x1b[?25l"));
  std::istringstream settings(out.substr(status));
  std::vector<std::string> words;
  for (std::string w; settings >> w;) words.push_back(w);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), mode), words.end()) << mode << "\n"
                                                                        << out.substr(status);
  }
}

// A bad command line, on a terminal and through pipes: the valid schemes, the usage line
// on standard error, exit status 2, and the terminal left alone.
TEST(Orvuman, ABadCommandLineNamesTheValidSchemesAndEndsWithStatusTwo) {
  const std::string usage = "Usage: orvuman [SCHEME]   (SCHEME 0..18; orvuman --help)\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"19"}, {"abc"}, {"-x"}, {"1", "2"}, {"275"}}) {
    const std::string what = args[0] + (args.size() > 1 ? " " + args[1] : "");
    Captured run = run_captured(ORVUMAN, args, "", "");
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_EQ(run.out, "\nValid colours 0..18\n") << what;
    EXPECT_EQ(run.err, usage) << what;

    PtySession session(ORVUMAN, args, "", 25, 80);
    ASSERT_TRUE(session.started());
    EXPECT_EQ(session.wait_exit(5), 2) << what;
    EXPECT_EQ(session.output(),
              "\r\nValid colours 0..18\r\n" + usage.substr(0, usage.size() - 1) + "\r\n")
        << what;
  }
  // 5, 261 and 256 (5 and 0 modulo 256) are good schemes: the manual opens.
  for (const char* good : {"5", "261", "256"}) {
    PtySession session(ORVUMAN, {good}, "", 25, 80);
    EXPECT_TRUE(session.read_until("Q to quit", 10)) << good;
  }
}

// --help and --version answer on standard output without taking the screen, on a terminal
// as through a pipe; the help names every command key of the key line.
TEST(Orvuman, HelpAndVersionOptions) {
  const Captured version = run_captured(ORVUMAN, {"--version"}, "", "");
  EXPECT_EQ(version.status, 0);
  // GNU style: the copyright line is the licence's own, then the licence.
  EXPECT_EQ(version.out, version_text_after("ORVUMAN 1.00"));
  for (const char* option : {"--help", "-h"}) {
    const Captured help = run_captured(ORVUMAN, {option}, "", "");
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_EQ(help.out.rfind("ORVUMAN 1.00\n", 0), 0u) << help.out;
    for (const char* part : {"Usage: orvuman [SCHEME]", "0 to 18", "PgUp, PgDn", "F, R", "Alt+C",
                             "ORVUMAN_PRINTER", "  Q "})
      EXPECT_NE(help.out.find(part), std::string::npos) << option << " " << part;
  }
  PtySession tty(ORVUMAN, {"--help"}, "", 25, 80);
  ASSERT_TRUE(tty.started());
  EXPECT_EQ(tty.wait_exit(5), 0);
  EXPECT_EQ(tty.output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(tty.output().find("Usage: orvuman [SCHEME]"), std::string::npos);
}

TEST(Orvuman, RefusesAPipeAndANarrowTerminalWithAClearMessage) {
  Captured piped = run_captured(ORVUMAN, {}, "", "q");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.out, "");
  EXPECT_NE(piped.err.find("needs a terminal"), std::string::npos) << piped.err;

  PtySession narrow(ORVUMAN, {}, "", 25, 60);
  ASSERT_TRUE(narrow.started());
  EXPECT_EQ(narrow.wait_exit(5), 1);
  EXPECT_NE(narrow.output().find("at least 80 columns"), std::string::npos) << narrow.output();
  EXPECT_EQ(narrow.output().find("\x1b[?1049h"), std::string::npos);  // the screen was never taken

  PtySession low(ORVUMAN, {}, "", 21, 80);
  ASSERT_TRUE(low.started());
  EXPECT_EQ(low.wait_exit(5), 1);
  EXPECT_NE(low.output().find("at least 22 rows high; this one has 21"), std::string::npos)
      << low.output();
}

}  // namespace
}  // namespace e2e
