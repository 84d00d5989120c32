/*
 * Checks how the options file of the reports is read, in three stages that build on each other.
 * Raw bytes are first split into option lines, then ready-made lines are turned into
 * ReportOptions, and last a file on an in-memory disk goes through read_report_config with a
 * console that records what is shown. The middle tests hand their lines straight to
 * report_options_of, so stripping, cutting to 68 characters and the limit of 39 lines play no part
 * there. Order within a list of lines matters, since options are applied from first to last.
 */
#include "utility/report/report_options.h"

#include <gtest/gtest.h>

#include "testing/console_fixture.h"
#include "testing/memory_file_system.h"

namespace orvu {
namespace {

using Lines = std::vector<std::string>;

ReportOptions options_of(const Lines& lines) {
  return report_options_of(lines);
}

// In the "\n\r" and "\r\r" cases the second character ends an empty line, which is dropped because
// nothing is left after stripping.
TEST(ReportConfigLines, LinesEndAtCrLfOrALoneLfAndTheLastNeedsNoLineEnd) {
  const struct {
    const char* name;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"CR LF", "<SN>\r\n<HRM>\r\n", {"<SN>", "<HRM>"}},
      {"LF", "<SN>\n<HRM>\n", {"<SN>", "<HRM>"}},
      {"mixed", "<SN>\r\n<HRM>\n<FF>\r\n", {"<SN>", "<HRM>", "<FF>"}},
      {"no line end at the end", "<SN>\r\n<FF0>", {"<SN>", "<FF0>"}},
      {"CR alone, as an old Mac editor writes", "<SN>\r<T>a\r\r<FF>\r", {"<SN>", "<T>a", "<FF>"}},
      {"LF CR is two line ends", "<SN>\n\r<HRM>", {"<SN>", "<HRM>"}},
      {"blank lines and remarks", "\r\n* remark\r\n   \r\nword <SN>\r\n", {}},
      {"switched off", "*<SN>\r\nx<HRM>\r\n", {}},
      {"blanks stripped", "   <SN>   \r\n", {"<SN>"}},
      {"cut at 68", "<H>" + std::string(70, 'a') + "\r\n", {"<H>" + std::string(65, 'a')}},
      {"cut after stripping",
       "    <H>" + std::string(65, 'b') + "\r\n",
       {"<H>" + std::string(65, 'b')}},
  };
  for (const auto& c : cases) EXPECT_EQ(report_option_lines(c.bytes), c.expected) << c.name;
}

TEST(ReportConfigLines, APhysicalLineLongerThan200GoesOnAsTheNextLine) {
  // The first 200 characters are a remark; the rest begins with "<" and is an option.
  const std::string bytes = "*" + std::string(199, ' ') + "<FF>\r\n<SN>\r\n";
  // The 201st character finds the line full, so the 200 characters before it are ended as a line
  // of their own and dropped for starting with "*". The "<" then opens a new line.
  EXPECT_EQ(report_option_lines(bytes), (Lines{"<FF>", "<SN>"}));
  // Exactly 200 characters and then the line end: one line.
  EXPECT_EQ(report_option_lines("<H>" + std::string(197, 'x') + "\r\n<SN>\r\n"),
            (Lines{"<H>" + std::string(65, 'x'), "<SN>"}));
}

TEST(ReportConfigLines, AtMost39OptionLinesAreRead) {
  std::string bytes;
  // The remarks in between are not kept and so do not count towards the 39.
  for (int k = 1; k <= 39; ++k) bytes += "<BLANK COMMENT LINE>\r\n* between\r\n";
  bytes += "<FF>\r\n";
  const Lines lines = report_option_lines(bytes);
  ASSERT_EQ(lines.size(), 39u);
  EXPECT_EQ(lines.back(), "<BLANK COMMENT LINE>");
  EXPECT_EQ(options_of(lines).page_mode, PageMode::Continuous);  // the 40th is not read
}

TEST(ReportConfigLines, BytesFedInPiecesGiveTheSameLines) {
  const std::string bytes = "<SN>\r\n<T>Final\r\n* x\r\n<HRM>";
  ReportConfigLines lines;
  // One byte per call splits every line over many calls, so the unfinished line must be carried
  // from one feed to the next. The closing <HRM> has no line end and is kept only because finish()
  // takes it.
  for (char c : bytes) lines.feed(std::string_view(&c, 1));
  lines.finish();
  EXPECT_EQ(lines.option_lines(), report_option_lines(bytes));
}

TEST(ReportOptions, EveryFlagKeyword) {
  const struct {
    const char* keyword;
    bool ReportOptions::*flag;
  } flags[] = {
      {"<SN>", &ReportOptions::show_student_number},
      {"<HRM>", &ReportOptions::show_homeroom},
      {"<ABSENCES BY CLASS>", &ReportOptions::absences_by_course},
      {"<COURSE DESCRIPTIONS>", &ReportOptions::course_descriptions},
      {"<LETTER GRADES>", &ReportOptions::letter_grades_shown},
      {"<CLIP AVERAGES AT 100%>", &ReportOptions::clip_course_marks},
      {"<CLIP OVERALL AVERAGES AT 100%>", &ReportOptions::clip_overall_average},
      {"<COURSE AVG W RAISED PASS>", &ReportOptions::course_raised_pass},
      {"<OVERALL AVERAGE>", &ReportOptions::overall_average},
      {"<OVERALL AVG W RAISED PASS>", &ReportOptions::overall_raised_pass},
      {"<TOTAL CREDITS>", &ReportOptions::total_credits},
      {"<EXPLAIN SYMBOLS>", &ReportOptions::explain_symbols},
      {"<TEACHER SIGNATURE>", &ReportOptions::teacher_signature},
      {"<GUIDANCE SIGNATURE>", &ReportOptions::guidance_signature},
      {"<VICE PRINCIPAL SIGNATURE>", &ReportOptions::vice_principal_signature},
      {"<PRINCIPAL SIGNATURE>", &ReportOptions::principal_signature},
      {"<PARENT/GUARDIAN SIGNATURE>", &ReportOptions::parent_signature},
      {"<ONE REPORT.FIN>", &ReportOptions::one_file},
      {"<PRINTER CODES ENABLED>", &ReportOptions::printer_codes_enabled},
  };
  // Each keyword is tried as written, then in small letters with text behind it, which a switch
  // ignores. An unknown keyword must leave the flag at its default of false.
  for (const auto& f : flags) {
    std::string small = f.keyword;
    for (char& c : small) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(options_of({f.keyword}).*f.flag) << f.keyword;
    EXPECT_TRUE(options_of({small + "  anything"}).*f.flag) << small;
    EXPECT_FALSE(options_of({"<OTHER>"}).*f.flag) << f.keyword;
  }
  // A blank after the "<" makes another keyword, which ORVU does not know.
  EXPECT_FALSE(options_of({"< SN>"}).show_student_number);
  // Without a ">" the line has no keyword at all and is passed over.
  EXPECT_FALSE(options_of({"<SN"}).show_student_number);
}

TEST(ReportOptions, HeaderTitleAndFooterTexts) {
  // The empty <H> takes up no place, so "Five" is the header beyond the limit of four. Titles and
  // footers stop after two.
  const ReportOptions o = options_of({
      "<H>Lakeview Collegiate  * the two blanks stay",
      "<H>",
      "<H>Two",
      "<H>Three",
      "<H>Four",
      "<H>Five",
      "<T>final report \x82t\x82   * capitals for a to z only",
      "<T>Second",
      "<T>Third",
      "<F>Keep this report.   * blanks before a remark go",
      "<F>Two",
      "<F>Three",
  });
  EXPECT_EQ(o.header_lines, (Lines{"Lakeview Collegiate  ", "Two", "Three", "Four"}));
  // Titles and footers lose the blanks before a remark, while headers keep them. The \x82 bytes
  // must come through the change to capitals untouched.
  EXPECT_EQ(o.title_lines, (Lines{"FINAL REPORT \x82T\x82", "SECOND"}));
  EXPECT_EQ(o.footer_lines, (Lines{"Keep this report.", "Two"}));
}

TEST(ReportOptions, TheDateAndTheFirstHeader) {
  const std::string date = "June 27, 1995";  // 13 characters
  const std::string fits(50, 'h'), too_long(51, 'h');
  // Before the first header: a date and header of more than 63 characters drop the date.
  EXPECT_TRUE(options_of({"<D>" + date, "<H>" + fits}).show_date);
  // 51 + 13 = 64 is over 63, whereas 50 + 13 = 63 still passes. The check is made as the first
  // header is added, so it needs the date to be known by then.
  EXPECT_FALSE(options_of({"<D>" + date, "<H>" + too_long}).show_date);
  // After the first header only a date that cannot stand on the line at all is dropped.
  EXPECT_TRUE(options_of({"<H>" + too_long, "<D>" + date}).show_date);
  EXPECT_TRUE(options_of({"<H>" + std::string(52, 'h'), "<D>" + date}).show_date);
  // 53 + 13 = 66 is over the line width of 65; 52 + 13 = 65 just fits.
  EXPECT_FALSE(options_of({"<H>" + std::string(53, 'h'), "<D>" + date}).show_date);
  // A later date replaces an earlier one; an empty one changes nothing.
  const ReportOptions later = options_of({"<D>one", "<D>two  * remark", "<D>"});
  // The date is cut at the "*" but not trimmed, so its two blanks stay.
  EXPECT_EQ(later.date_text, "two  ");
  EXPECT_TRUE(later.show_date);
  // A date without any header gets a header line of one blank to stand on.
  EXPECT_EQ(later.header_lines, Lines{" "});
  EXPECT_TRUE(options_of({"<H>x"}).date_text.empty());
  EXPECT_FALSE(options_of({"<H>x"}).show_date);
}

TEST(ReportOptions, RaisedPassIntervalIsOneDigit) {
  const struct {
    const char* line;
    int interval;
  } cases[] = {{"<RAISED PASS INTERVAL> 5 or so", 5},
               {"<RAISED PASS INTERVAL>12", 1},
               {"<RAISED PASS INTERVAL> x", 0},
               {"<RAISED PASS INTERVAL>*5", 0},
               {"<RAISED PASS INTERVAL>9", 9}};
  // Blanks before the argument are skipped, then its first character alone decides. A remark is
  // not cut off here, so "*5" is read as "*" and gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(options_of({c.line}).raised_pass_interval, c.interval) << c.line;
  // An empty argument leaves the interval as it was.
  EXPECT_EQ(options_of({"<RAISED PASS INTERVAL>7", "<RAISED PASS INTERVAL>"}).raised_pass_interval,
            7);
}

TEST(ReportOptions, PassAndFailCommentsFollowTheOverallAverage) {
  // <PASS> is dropped when it is read, because the overall average is not yet on; the later
  // keyword does not bring it back.
  const ReportOptions before = options_of({"<PASS>Well done", "<OVERALL AVERAGE>"});
  EXPECT_FALSE(before.pass_comment);
  EXPECT_EQ(before.comment_lines, 0);

  const ReportOptions after = options_of({"<OVERALL AVERAGE>", "<PASS>Well done   * remark",
                                          "<FAIL>" + std::string(60, 'f'), "<BLANK COMMENT LINE>"});
  EXPECT_TRUE(after.pass_comment);
  EXPECT_EQ(after.pass_text, "Well done");
  EXPECT_TRUE(after.fail_comment);
  EXPECT_EQ(after.fail_text, std::string(56, 'f'));
  // Pass and fail comments share one line, so having both adds 1, not 2.
  EXPECT_EQ(after.comment_lines, 2);  // the blank line and the one the comment takes

  // An empty comment is no comment.
  EXPECT_FALSE(options_of({"<OVERALL AVERAGE>", "<PASS>  * nothing"}).pass_comment);
  // Four blank lines are all there is: the comment then goes on the first of them.
  Lines five = {"<OVERALL AVERAGE>", "<FAIL>See me"};
  // The fifth blank line is ignored at the limit of 4, and the comment adds none either.
  for (int k = 0; k < 5; ++k) five.push_back("<BLANK COMMENT LINE>");
  EXPECT_EQ(options_of(five).comment_lines, 4);
}

// Each page keyword overwrites the mode set before it.
TEST(ReportOptions, TheLastPageKeywordWins) {
  EXPECT_EQ(options_of({}).page_mode, PageMode::Continuous);
  EXPECT_EQ(options_of({"<FF2>", "<FF>"}).page_mode, PageMode::OnePerPage);
  EXPECT_EQ(options_of({"<FF>", "<FF2>"}).page_mode, PageMode::TwoPerPage);
  EXPECT_EQ(options_of({"<FF0>", "<FF3>"}).page_mode, PageMode::FitPerPage);
  EXPECT_EQ(options_of({"<ff3>", "<ff0>"}).page_mode, PageMode::NoFormFeeds);
}

struct ConfigFixture : ConsoleFixture {
  platform::MemoryFileSystem disk;
  SetUpData set_up;
  ConfigFixture() {
    // Every code gets a text of its own, so an emptied code shows and a kept one can be told by
    // its number.
    for (int k = 0; k < PRINTER_CODE_COUNT; ++k)
      set_up.printer_codes[k] = "\x1b" + std::to_string(k);
    set_up.printer_name = "Dot matrix";
  }
  // Gives no value when the reading returns normally, and the exit code when it ends the run.
  // `options` is assigned only in the first case.
  std::optional<int> read(ReportOptions& options) {
    return ends([&] { options = read_report_config(disk, console, "G/", set_up); });
  }
};

TEST(ReadReportConfig, ReadsTheFolderFileAndEmptiesPrinterCodesUnlessEnabled) {
  ConfigFixture f;
  // The name is stored in small letters while G/REPORT.CFG is asked for, so this relies on the
  // disk ignoring case.
  f.disk.add_file("G/report.cfg", "* options\r\n<SN>\r\n<T>Final");
  ReportOptions options;
  ASSERT_FALSE(f.read(options));
  EXPECT_TRUE(options.show_student_number);
  EXPECT_EQ(options.title_lines, Lines{"FINAL"});
  for (const std::string& code : f.set_up.printer_codes) EXPECT_EQ(code, "");
  EXPECT_TRUE(f.console.texts().empty());

  ConfigFixture enabled;
  enabled.disk.add_file("G/REPORT.CFG", "<PRINTER CODES ENABLED>\n");
  ASSERT_FALSE(enabled.read(options));
  // The code filled in for k = 10. The literal is in two parts because "1" and "0" would otherwise
  // be read as further hex digits of the escape.
  EXPECT_EQ(enabled.set_up.underline_on(),
            "\x1b"
            "10");
}

TEST(ReadReportConfig, NoOptionLineEndsTheRun) {
  for (const char* bytes : {"", "* only remarks\r\n\r\n", "*<SN>\r\n *<FF>\r\n"}) {
    // A new fixture for each content keeps the console lines and the count of beeps from adding
    // up.
    ConfigFixture f;
    f.disk.add_file("G/REPORT.CFG", bytes);
    ReportOptions options;
    EXPECT_EQ(f.read(options), 0) << bytes;
    // Stops here if nothing was printed, since front() needs at least one line.
    ASSERT_FALSE(f.console.lines().empty());
    EXPECT_EQ(f.console.lines().front().text(),
              "Error reading G/REPORT.CFG, or every option was disabled.");
    EXPECT_EQ(f.console.lines().front().colour(), COLOUR_LIGHT_RED);
    EXPECT_EQ(f.console.beeps(), 1);
  }
  // A file that is not there ends the run in the same way as one without options.
  ConfigFixture missing;
  ReportOptions options;
  EXPECT_EQ(missing.read(options), 0);
  EXPECT_TRUE(missing.shows("Error reading G/REPORT.CFG, or every option was disabled."));
  // Nothing was written or removed.
  EXPECT_TRUE(missing.disk.all_paths().empty());
}

}  // namespace
}  // namespace orvu
