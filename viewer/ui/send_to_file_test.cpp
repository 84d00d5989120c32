/*
 * Runs the T command from its questions to the finished file and checks the bytes written, the key
 * line and the name kept for next time. Keys are queued before the command is called, because the
 * call itself reads them: first the range, then the name, then any answer about overwriting. Keys
 * that remain are polled after each line written, which is how the tests place an Esc in the
 * middle of a file.
 */
#include "viewer/ui/send_to_file.h"

#include <gtest/gtest.h>

#include "testing/viewer_fixture.h"

namespace orvuman {
namespace {

using testing::padded;
using testing::TestManual;

class SendToFileTest : public testing::CommandsTest {
 protected:
  void open_lines(std::vector<std::string> lines) {
    TestManual m;
    m.lines = std::move(lines);
    open(m);
  }
  // T with a range key and a file name ("" keeps the one offered).
  void send(std::string_view range_key, std::string_view name) {
    // The range key needs no Enter, while the name does. With an empty name the Enter alone
    // accepts what the prompt offers.
    type(range_key);
    type(name);
    enter();
    viewer_->show(commands_.send_to_file(*viewer_));
  }
  std::string file(std::string_view name) const { return files_.contents(name).value_or("<none>"); }
};

TEST_F(SendToFileTest, TwoEmptyLinesThenEveryLineWithTheMargin) {
  // Some literals are split because a hex escape takes in each hex digit that follows: "\x06bold"
  // would read the b as part of the number. The string that starts with a zero byte needs its
  // length, 3, or it would end at once. Nine lines go in and eight come out, as the "-C-" line is
  // dropped.
  open_lines({"Plain text", "",
              "a\x06"
              "bold\x05 \x10it\x11 \x03un\x04",
              "page\x0C"
              "break~here",
              "-C-only on the screen", "[X:ORVU a]   run it", "\x01\xC9\xCD\xBB",
              std::string("\x00\xC4\x03", 3), "\tTab"});
  std::vector<std::string> key_line;
  // Polls happen between lines, so this catches row 25 while the file is being written, before the
  // status row returns.
  keys_.on_poll = [&] { key_line.push_back(row(25)); };
  send("w", "manual.txt");
  EXPECT_EQ(file("MANUAL.TXT"),
            "\r\n\r\n"
            "      Plain text\r\n"
            "      \r\n"
            "      a<bold> <it> <un>\r\n"
            "      page breakhere\r\n"
            "      [X:ORVU a]   run it\r\n"
            "      \xC9\xCD\xBB\r\n"
            "      \xC4\xC4\xC4\r\n"
            "              Tab\r\n");
  // A new file is named in capitals, as the key line says while it is written.
  EXPECT_EQ(files_.all_paths(), std::vector<std::string>{"MANUAL.TXT"});
  ASSERT_FALSE(key_line.empty());
  EXPECT_EQ(key_line.front(), padded(" . . . sending text to MANUAL.TXT "));
  EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
  EXPECT_EQ(commands_.last_file_name(), "manual.txt");
}

TEST_F(SendToFileTest, TheRangesAndTheNameOfferedAgain) {
  TestManual m;
  m.lines = testing::numbered_lines(60);
  testing::add_topics(m, 2, 30);
  open(m);
  viewer_->state().top = 35;
  send("c", "screen.txt");
  std::string screen = "\r\n\r\n";
  for (int i = 35; i <= 57; ++i) screen += "      Line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(file("SCREEN.TXT"), screen);

  send("\r", "");  // Enter: the section (lines 31..60); Enter takes the name offered
  EXPECT_EQ(waits_.back().row(25).substr(0, 41), " File already exists, Overwrite? (Y/N) Y ");
  std::string section = "\r\n\r\n";
  for (int i = 31; i <= 60; ++i) section += "      Line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(file("SCREEN.TXT"), screen) << "not replaced without an answer";
  // The name is stored before the overwrite question, so the run that got no answer still offers
  // it here. The small y is folded to Y.
  type("s\ry");
  viewer_->show(commands_.send_to_file(*viewer_));
  EXPECT_EQ(file("SCREEN.TXT"), section);
}

TEST_F(SendToFileTest, AnExistingFileIsReplacedOnlyAfterYes) {
  open_lines({"new text"});
  files_.add_file("Notes.TXT", "keep me");
  for (std::string_view answer : {"n", "\x1b"}) {
    type("w");
    type("notes.txt");
    enter();
    // One key settles the question, so no Enter follows.
    type(answer);
    viewer_->show(commands_.send_to_file(*viewer_));
    EXPECT_EQ(file("notes.txt"), "keep me") << answer;
  }
  const testing::Snapshot& asked = waits_.back();
  EXPECT_EQ(asked.row(25), padded(" File already exists, Overwrite? (Y/N) Y "));
  EXPECT_EQ(asked.cursor_x, 40);
  type("w\r\r");  // the name offered, and Enter for Yes
  viewer_->show(commands_.send_to_file(*viewer_));
  EXPECT_EQ(file("notes.txt"), "\r\n\r\n      new text\r\n");
  EXPECT_EQ(files_.all_paths(), std::vector<std::string>{"Notes.TXT"});  // the same file
}

TEST_F(SendToFileTest, EscAtTheQuestionsWritesNothing) {
  open_lines({"text"});
  esc();
  viewer_->show(commands_.send_to_file(*viewer_));
  type("w");
  type("x.txt");
  esc();
  viewer_->show(commands_.send_to_file(*viewer_));
  EXPECT_TRUE(files_.all_paths().empty());
  // The command stores the prompt's text before it looks at Esc, so this also shows that the
  // prompt does not hand back the abandoned "x.txt".
  EXPECT_EQ(commands_.last_file_name(), "");
}

TEST_F(SendToFileTest, EscWhileWritingLeavesNoFile) {
  open_lines(testing::numbered_lines(200));
  type("wpart.txt\r");
  // Each pause uses up one poll, after lines one and two, so the third poll finds the Esc.
  keys_.script.pause(1).pause(1);
  esc();  // after the third line
  viewer_->state().top = 50;
  viewer_->show(commands_.send_to_file(*viewer_));
  EXPECT_TRUE(files_.all_paths().empty());
  EXPECT_EQ(row(2), padded("      Line 50"));
  // An existing file replaced and then stopped is gone too.
  files_.add_file("OLD.TXT", "old");
  type("wold.txt\ry");
  keys_.script.pause(1);
  esc();
  viewer_->show(commands_.send_to_file(*viewer_));
  // The old contents were already gone when the new file was created, so stopping cannot bring
  // them back.
  EXPECT_FALSE(files_.exists("OLD.TXT"));
}

TEST_F(SendToFileTest, FilesThatCannotBeMadeOrWrittenAreReported) {
  std::vector<std::string> lines(100, std::string(60, 'x'));
  open_lines(lines);
  files_.fail_create("locked.txt");
  type("wlocked.txt\r");
  esc();
  viewer_->show(commands_.send_to_file(*viewer_));
  EXPECT_EQ(waits_.back().row(25), padded("  Cannot create locked.txt.  Press Esc.  "));

  // A full disk: what was written stays. (The keyboard is looked at after every line.)
  files_.fail_writes_after(3000);
  type("wfull.txt\r");
  // One pause for each line keeps the polls from taking the Esc, which has to close the error
  // message.
  for (int i = 0; i < 100; ++i) keys_.script.pause(1);
  esc();
  viewer_->show(commands_.send_to_file(*viewer_));
  EXPECT_EQ(waits_.back().row(25), padded("  File write error.  Press Esc.  "));
  EXPECT_EQ(file("FULL.TXT").size(), 3000u);
  EXPECT_TRUE(row(25).starts_with(" L: "));
}

TEST(FileLineBytes, EmphasisPageBreaksAndTildes) {
  // No margin appears because file_line_bytes only translates what it is given. The tilde vanishes
  // and the \x0C becomes the space before the line end.
  EXPECT_EQ(file_line_bytes("a\x03"
                            "b\x04\x06"
                            "c\x05\x10"
                            "d\x11~\x0C"),
            "a<b><c><d> \r\n");
  EXPECT_EQ(file_line_bytes(""), "\r\n");
}

}  // namespace
}  // namespace orvuman
