#include "viewer/ui/print.h"

#include <gtest/gtest.h>

#include "testing/viewer_fixture.h"

namespace orvuman {
namespace {

using platform::ordinary_key;
using testing::padded;
using testing::TestManual;

const std::string CRLF = "\r\n";
const std::string ESC = "\x1b";

std::string line_ends(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += CRLF;
  return s;
}

// The six lines at the top of page n.
std::string header(int page) {
  // The number is set to end in column 73, so a header is 74 characters and 12 bytes of line ends;
  // tests that skip the header count on that.
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + line_ends(6);
}

// The six blanks are the margin that output_line() puts before a line.
std::string text_line(const std::string& text) {
  return "      " + text + CRLF;
}

class PrintTest : public testing::CommandsTest {
 protected:
  void open_lines(std::vector<std::string> lines, std::vector<int> sections = {}) {
    TestManual m;
    m.lines = std::move(lines);
    for (std::size_t i = 0; i < sections.size(); ++i)
      m.topics.push_back("Topic " + std::to_string(i + 1));
    m.section_starts = std::move(sections);
    open(m);
  }
  // P with these answers: printer type, range, page length ("" keeps 66), pause, alternative
  // line drawing ("" keeps the answer offered).
  void print(std::string_view type_key, std::string_view range_key, std::string_view length = "",
             std::string_view pause = "", std::string_view alternative = "") {
    type(type_key);
    type(range_key);
    type(length);
    enter();
    type(pause.empty() ? "\r" : pause);
    type(alternative.empty() ? "\r" : alternative);
    viewer_->show(commands_.print(*viewer_));
  }
};

TEST_F(PrintTest, AShortRangeIsOnePageFilledOutToItsLength) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("Line " + std::to_string(i));
  open_lines(lines);
  print("h", "c");
  std::string expected = ESC + "&l66P" + header(1);
  for (const std::string& l : lines) expected += text_line(l);
  // Ten lines on a 66-line page leave 66 - 6 - 10 = 50 line ends; with the header's six lines and
  // the ten of text that makes 66.
  expected += line_ends(50);
  EXPECT_EQ(printer_.bytes, expected);
  EXPECT_EQ(printer_.finished, 1);

  printer_.bytes.clear();
  print("e", "w");
  EXPECT_EQ(printer_.bytes.substr(0, 3), ESC + "C\x42");  // the length as one byte
  // The HP sequence is six bytes long and the Epson one three. After them the two printouts agree,
  // as a single page has no page end between pages.
  EXPECT_EQ(printer_.bytes.substr(3), expected.substr(6));
  EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
}

TEST_F(PrintTest, PagesHoldFiftyFourLinesAtLength66) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 120; ++i) lines.push_back("L" + std::to_string(i));
  open_lines(lines);
  auto pages = [&](const std::string& page_end) {
    std::string expected = header(1);
    for (int i = 1; i <= 120; ++i) {
      if (i == 55 || i == 109) expected += page_end + header(i == 55 ? 2 : 3);
      expected += text_line("L" + std::to_string(i));
    }
    // The third page holds the last 12 lines, so 66 - 6 - 12 = 48 line ends fill it out.
    return expected + line_ends(54 - 12 + 6);
  };
  print("h", "w");
  EXPECT_EQ(printer_.bytes, ESC + "&l66P" + pages(line_ends(6)));
  printer_.bytes.clear();
  print("\r", "w");  // Enter: Epson, whose pages end with a form feed
  EXPECT_EQ(printer_.bytes, ESC + "C\x42" + pages("\x0C"));
}

TEST_F(PrintTest, PageLengthsFrom13To199AndNumbersOnly) {
  open_lines({"one", "two"});
  // 12 and 200 are asked again with the number offered; "abc" becomes 66 and is asked again.
  type("h");
  for (std::string_view answer : {"12", "200", "abc", "13"}) {
    type("w");
    type(answer);
    enter();
  }
  type("\r\r");
  viewer_->show(commands_.print(*viewer_));
  // What each page-length prompt offered when it came up.
  std::vector<std::string> offered;
  bool in_prompt = false;
  for (const testing::Snapshot& s : waits_) {
    const std::string r = s.row(25);
    const bool prompt = r.starts_with(" Printing page length: ");
    if (prompt && !in_prompt) offered.push_back(r.substr(23, 3));
    in_prompt = prompt;
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"66 ", "12 ", "200", "66 "}));
  // Length 13: one text line on each page.
  EXPECT_EQ(printer_.bytes, ESC + "&l13P" + header(1) + text_line("one") + line_ends(6) +
                                header(2) + text_line("two") + line_ends(6));
  EXPECT_EQ(parse_page_length(" 42 "), 42);
  EXPECT_EQ(parse_page_length("-5"), -5);
  EXPECT_EQ(parse_page_length("4 2"), std::nullopt);
  EXPECT_EQ(parse_page_length(""), std::nullopt);
  EXPECT_GT(*parse_page_length("99999999999999999999"), LONGEST_PAGE);
}

TEST_F(PrintTest, TheQuestionsAndTheBanner) {
  open_lines({"one"});
  std::vector<std::string> banner;
  // The banner is up only while lines are being printed, when no prompt waits for a key, so the
  // row is caught as the printout polls the keyboard.
  keys_.on_poll = [&] { banner.push_back(row(25)); };
  print("x\r", "s", "", "", "");  // x is no answer; Enter takes the Epson
  // The waits are two for the printer type (x, then Enter) and one each for the range, the length,
  // the pause and the line drawing.
  ASSERT_GE(waits_.size(), 6u);
  EXPECT_EQ(waits_[0].row(25),
            padded(" <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E "));
  EXPECT_EQ(waits_[0].cursor_x, 72);
  EXPECT_EQ(waits_[2].row(25),
            padded(" <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S "));
  EXPECT_EQ(waits_[2].cursor_x, 66);
  EXPECT_TRUE(waits_[3].row(25).starts_with(" Printing page length: 66 "));
  EXPECT_TRUE(waits_[4].row(25).starts_with(" Pause after each page ? (Y/N) N "));
  EXPECT_TRUE(waits_[5].row(25).starts_with(" Use alternative line drawing characters ? (Y/N) N "));
  ASSERT_FALSE(banner.empty());
  EXPECT_TRUE(banner[0].starts_with("  PRINTING (press Esc to cancel)  ")) << banner[0];
  EXPECT_EQ(printer_.bytes.substr(0, 2), ESC + "C");
}

TEST_F(PrintTest, SoftPageBreaksBreakOnlyWhereTextIsAlreadyOnThePage) {
  // Section 1 starts on line 3: "~" breaks no page on line 1 (nothing printed yet on the
  // page) nor on line 2 (just before the first section); on line 3 it does, and every FF.
  open_lines({"Title~", "before~", "a~b",
              "c\x0C"
              "d",
              "~"},
             {3});
  viewer_->state().top = 1;
  print("h", "w");
  const std::string ff = "\x0C";
  EXPECT_EQ(printer_.bytes, ESC + "&l66P" + header(1) + text_line("Title") + text_line("before") +
                                "      a" + ff + header(2) + "b" + CRLF + "      c" + ff +
                                header(3) + "d" + CRLF + "      " + ff + header(4) + CRLF +
                                line_ends(54 - 1 + 6));
}

// The printout of the first line after the page-length sequence and the first header.
std::string first_line_of(const std::string& printout, PrinterType type) {
  // Skips the page-length sequence, the 74 characters of the number's line and the header's six
  // two-byte line ends.
  const std::size_t body = page_length_sequence(type, 66).size() + 74 + 12;
  return printout.substr(body, printout.find(CRLF, body) + 2 - body);
}

TEST_F(PrintTest, EmphasisBecomesThePrintersCodes) {
  open_lines(
      {"a\x06"
       "bold\x05 \x10it\x11 \x03un\x04"});
  print("h", "w");
  EXPECT_EQ(first_line_of(printer_.bytes, PrinterType::Hp),
            "      a" + ESC + "(s5Bbold" + ESC + "(s0B " + ESC + "(s1Sit" + ESC + "(s0S " + ESC +
                "&dDun" + ESC + "&d@" + CRLF);
  printer_.bytes.clear();
  print("e", "w");
  EXPECT_EQ(first_line_of(printer_.bytes, PrinterType::Epson),
            "      a" + ESC + "Ebold" + ESC + "F " + ESC + "4it" + ESC + "5 " + ESC + "-\x01un" +
                ESC + std::string("-\0", 2) + CRLF);
}

TEST_F(PrintTest, AlternativeLineDrawingAndTheLinesLeftOut) {
  open_lines({"\x01\xC9\xCD\xCD\xBB\xC2\xB3", "-C-only on the screen", "[X:ORVU a]  run it",
              std::string("\x00\xC4\x03", 3)});
  print("h", "w", "", "", "y");
  const std::string lines =
      "      +--+\xC2|" + CRLF + "      [X:ORVU a]  run it" + CRLF + "      ---" + CRLF;
  EXPECT_EQ(printer_.bytes.substr(6 + 74 + 12, lines.size()), lines);
  EXPECT_TRUE(commands_.print_settings().alternative_lines);
  printer_.bytes.clear();
  print("h", "w");  // the answer is offered again: Enter keeps it
  EXPECT_EQ(first_line_of(printer_.bytes, PrinterType::Hp), "      +--+\xC2|" + CRLF);
  printer_.bytes.clear();
  print("h", "w", "", "", "n");
  EXPECT_EQ(first_line_of(printer_.bytes, PrinterType::Hp),
            "      \xC9\xCD\xCD\xBB\xC2\xB3" + CRLF);
}

TEST_F(PrintTest, APrinterThatIsNotReadyIsSaidSoBeforeAnyQuestion) {
  open_lines({"one"});
  printer_.ready = false;
  output_.take();
  esc();
  viewer_->show(commands_.print(*viewer_));
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_EQ(waits_[0].row(25), padded("  Printer not ready.  Press Esc.  "));
  EXPECT_NE(output_.bytes.find('\a'), std::string::npos);  // the bell
  EXPECT_EQ(printer_.jobs, 0);
  EXPECT_TRUE(row(25).starts_with(" L: "));
}

TEST_F(PrintTest, EscAtAnyQuestionPrintsNothing) {
  open_lines({"one"});
  for (int question = 0; question < 3; ++question) {
    if (question > 0) type("h");
    if (question > 1) type("w");
    esc();
    viewer_->show(commands_.print(*viewer_));
  }
  EXPECT_EQ(printer_.jobs, 3);
  EXPECT_EQ(printer_.bytes, "");
  EXPECT_EQ(printer_.finished, 0);
}

TEST_F(PrintTest, EscWhilePrintingStopsAtOnceWithoutEndingThePage) {
  open_lines({"one", "two", "three"});
  type("hw\r\r\r");
  keys_.script.pause(1);  // nothing waiting before line 1
  esc();                  // Esc before line 2
  viewer_->show(commands_.print(*viewer_));
  EXPECT_EQ(printer_.bytes, ESC + "&l66P" + header(1) + text_line("one"));
  // The printout is cancelled, not finished: nothing is waited for.
  EXPECT_EQ(printer_.finished, 0);
  EXPECT_EQ(printer_.cancelled, 1);
  EXPECT_TRUE(row(25).starts_with(" L: "));
}

TEST_F(PrintTest, PauseAsksBeforeEachNewPageAndNoEndsThePrintout) {
  open_lines({"one", "two", "three"});
  // The printout looks at the keyboard before each line (a key other than Esc is dropped
  // there), so each answer comes after a pause.
  type("hw13\ry\r");
  keys_.script.pause(1).pause(1);
  type("\r");  // Continue with next page: Yes
  keys_.script.pause(1);
  type("n");  // and then No
  viewer_->show(commands_.print(*viewer_));
  EXPECT_EQ(printer_.bytes, ESC + "&l13P" + header(1) + text_line("one") + line_ends(6) +
                                header(2) + text_line("two") + line_ends(6));
  EXPECT_FALSE(commands_.print_settings().continue_pages);
  // The last answer is offered the next time; a break inside a line asks too.
  open_lines(
      {"a\x0C"
       "b"});
  printer_.bytes.clear();
  waits_.clear();
  type("hw\ry\r");
  keys_.script.pause(1);
  enter();
  viewer_->show(commands_.print(*viewer_));
  EXPECT_EQ(printer_.bytes, ESC + "&l66P" + header(1) + "      a\x0C");
  EXPECT_TRUE(waits_.back().row(25).starts_with(" Continue with next page ? (Y/N) N "));
}

TEST_F(PrintTest, TheScreenRangeStopsAtTheLastLine) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back(std::to_string(i));
  open_lines(lines);
  viewer_->state().top = 25;
  print("h", "c");
  std::string expected = ESC + "&l66P" + header(1);
  for (int i = 25; i <= 30; ++i) expected += text_line(std::to_string(i));
  EXPECT_EQ(printer_.bytes, expected + line_ends(54));
}

TEST_F(PrintTest, APrintoutThePrinterDidNotTakeIsReported) {
  open_lines({"one"});
  printer_.finish_message = "Not printed: lp: No default destination";
  type("hw\r\r\r");
  keys_.script.pause(1);  // nothing waiting before line 1
  esc();                  // the message waits for Esc
  viewer_->show(commands_.print(*viewer_));
  EXPECT_EQ(waits_.back().row(25),
            padded("  Not printed: lp: No default destination.  Press Esc.  "));
}

// A printer that stops taking bytes: the viewer goes on reading the keyboard, and Esc ends
// the printout at once, with the key line back and nothing more waited for.
TEST_F(PrintTest, EscEndsAPrintoutThePrinterStoppedTaking) {
  open_lines({"one", "two", "three"});
  printer_.takes = 100;
  type("hw\r\r\r");
  for (int i = 0; i < 3 + 2; ++i) keys_.script.pause(1);  // before each line, then 2 looks
  esc();
  viewer_->show(commands_.print(*viewer_));
  EXPECT_EQ(printer_.bytes.size(), 100u);
  EXPECT_EQ(printer_.waits, 3);
  EXPECT_EQ(printer_.cancelled, 1);
  EXPECT_EQ(printer_.finished, 0);
  EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
}

TEST_F(PrintTest, APrintoutCutShortIsReportedAsIncomplete) {
  open_lines({"one", "two", "three"});
  printer_.takes = 100;
  printer_.stops_for_good = true;
  type("hw\r\r\r");
  for (int i = 0; i < 3; ++i) keys_.script.pause(1);
  esc();  // the message waits for Esc
  viewer_->show(commands_.print(*viewer_));
  EXPECT_EQ(waits_.back().row(25),
            padded("  Printout incomplete: the printer stopped taking it.  Press Esc.  "));
  EXPECT_TRUE(row(25).starts_with(" L: "));
}

// No byte of the text below 0x20 reaches the printer as a control code: those that are
// not emphasis, TABs or page breaks are printed as characters that look like them, on
// both printers and whatever the answer to alternative line drawing.
TEST_F(PrintTest, ControlBytesOfTheTextArePrintedAsCharacters) {
  // The second line is literal: its bytes above 0x7F are characters, not phrases.
  open_lines({"x \x1b back \x1a on \x18\x19 \x07 item \x01\x1f\x0b",
              "\x01\xC9\xCD\xBB \x1b\x1a \xB3\x07\xB3"});
  struct Case {
    std::string_view type_key, alternative;
    std::string boxes;
  };
  const std::string as_they_are = "\xC9\xCD\xBB <> \xB3*\xB3";
  const std::string plain = "+-+ <> |*|";
  for (const Case& c : {Case{"e", "n", as_they_are}, Case{"e", "y", plain},
                        Case{"h", "n", as_they_are}, Case{"h", "y", plain}}) {
    SCOPED_TRACE(std::string(c.type_key) + std::string(c.alternative));
    printer_.bytes.clear();
    print(c.type_key, "w", "", "", c.alternative);
    const PrinterType type = c.type_key == "h" ? PrinterType::Hp : PrinterType::Epson;
    const std::string expected = text_line("x < back > on ^v * item ovo") + text_line(c.boxes);
    EXPECT_EQ(printer_.bytes.substr(page_length_sequence(type, 66).size() + header(1).size(),
                                    expected.size()),
              expected);
  }
  EXPECT_EQ(printable_control(0), ' ');
  for (int c = 1; c < 0x20; ++c) EXPECT_GE(printable_control(static_cast<std::uint8_t>(c)), 0x21);
  EXPECT_EQ(printable_control(0x20), 0x20);
  EXPECT_EQ(printable_control(0xC4), 0xC4);
}

TEST(PrinterCodes, TheTwoPrintersSequences) {
  EXPECT_EQ(page_length_sequence(PrinterType::Hp, 66), "\x1b&l66P");
  EXPECT_EQ(page_length_sequence(PrinterType::Epson, 199),
            "\x1b"
            "C\xC7");
  for (std::uint8_t c : {0xC4, 0xCD}) EXPECT_EQ(plain_line_drawing(c), '-');
  for (std::uint8_t c : {0xB3, 0xBA}) EXPECT_EQ(plain_line_drawing(c), '|');
  for (std::uint8_t c :
       {0xBF, 0xBB, 0xDA, 0xC9, 0xC0, 0xC8, 0xD9, 0xBC, 0xC5, 0xCE, 0xCC, 0xB9, 0xC3, 0xB4}) {
    EXPECT_EQ(plain_line_drawing(c), '+') << int(c);
  }
  for (std::uint8_t c : {0xC2, 0xCB, 0x41, 0xDB}) EXPECT_EQ(plain_line_drawing(c), c);
}

}  // namespace
}  // namespace orvuman
