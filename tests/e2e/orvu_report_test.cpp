// ORVU's final report (switch f) as a school runs it: small folders of hand-made course files
// with a set-up file and a REPORT.CFG, and the sample gradebook. The expected report files
// are written out here line by line, as a teacher would check them on paper.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The built program itself is under test: it is run as a separate process, copied into an
// installed layout, and patched byte by byte, so the build must define ORVU_BIN_DIR as the folder
// that holds it.
const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";
using Lines = std::vector<std::string>;

// --- Course files, set-up files and folders -----------------------------------------------

struct Pupil {
  // The defaults describe a student with nothing entered: blank homeroom and number, no absences,
  // and -1 as the average, which stands for `no score'. An average of 0 is a real mark, so the two
  // must not be mixed up.
  std::string name, homeroom = "", number = "";
  int absences = 0, average = -1;
};

// Writes the low byte first whatever the machine's own byte order: 112 becomes 70 00 in hex. The
// cast to an unsigned type makes -1 come out as FF FF, the form in which a missing average is
// stored.
void put_int16(std::string& bytes, int value) {
  const auto u = static_cast<std::uint16_t>(value);
  bytes += static_cast<char>(u & 0xFF);
  bytes += static_cast<char>(u >> 8);
}

// A course file with these students online: base edition (40 tests by 55 students), or the
// Plus edition (90 by 120) for more than 40 students.
std::string course_file(const std::string& description, const std::vector<Pupil>& pupils) {
  // The number of students alone picks the edition, so the caller has to give the file the
  // matching extension: big_school names its files of 45 students .ORP and its file of 11 .ORX. A
  // list of exactly 40 still gives the base layout.
  const bool plus = pupils.size() > 40;
  // Here s is the number of student slots and n the number of test slots. Every block below is
  // sized from them and not from the students present, so a base file has 14794 bytes after its
  // nine text lines however few students it holds.
  const int s = plus ? 120 : 55, n = plus ? 90 : 40;
  std::string bytes;
  for (const std::string& line :
       {std::string(plus ? "orvp22" : "ab"), std::string("Lakeview School"),
        std::string("555-0100"), description, std::to_string(pupils.size()), std::string("1"),
        std::string("0"), std::string("0"), std::string("0")})
    bytes += line + "\r\n";
  // Writes one field for all s slots, one fixed-width column after another, without separators. A
  // shorter text is filled up with blanks, a longer one is cut at the width, and slots past the
  // last student are all blank, so later blocks keep their offsets.
  const auto texts = [&](int width, std::string Pupil::*field) {
    for (int i = 0; i < s; ++i) {
      std::string t = i < static_cast<int>(pupils.size()) ? pupils[i].*field : "";
      t.resize(static_cast<std::size_t>(width), ' ');
      bytes += t;
    }
  };
  texts(22, &Pupil::name);
  texts(12, &Pupil::homeroom);
  texts(12, &Pupil::number);
  // Four blocks of s numbers each, and their order is the file format. The second and third are
  // zero for everybody; they must still be written, or the averages would be read from the wrong
  // place.
  for (int block = 0; block < 4; ++block) {  // absences, unauthorised, lates, averages
    for (int i = 0; i < s; ++i) {
      const bool used = i < static_cast<int>(pupils.size());
      // The test for an unused slot has to come first, because the later branches index pupils[i]
      // and would read past the end of the list. Unused slots hold 0, not the -1 of a student
      // without marks.
      put_int16(bytes, !used        ? 0
                       : block == 0 ? pupils[i].absences
                       : block == 3 ? pupils[i].average
                                    : 0);
    }
  }
  // Nothing in these tests uses the rest of the file, but its space is kept: for the base edition
  // 2320 blanks, 320 zero bytes and 9184 zero bytes. The two extra rows and columns come from s +
  // 1 and n + 1.
  bytes += std::string(static_cast<std::size_t>(58 * n), ' ');
  bytes += std::string(static_cast<std::size_t>(8 * n), '\0');
  bytes += std::string(static_cast<std::size_t>(4 * (s + 1) * (n + 1)), '\0');
  return bytes;
}

// Every line gets its CR LF, the last one too, so pages joined as text never run into each other.
// An empty entry in the list becomes a bare CR LF, that is, a blank line.
std::string crlf(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The school's set-up file: pass mark 50, five letter grades, printer codes written as tags so
// that they can be read in the expected files.
std::string set_up_file() {
  Lines lines = {"5",   "2.2",  "1",   "0",   "1Epson FX-80", "<I>", "<W>", "</W>",
                 "c9",  "c10",  "c11", "c12", "Ms. Rivera",   "c14", "<B>", "</B>",
                 "<U>", "</U>", "50",  "HR",  "ID",           "L3",  "L4"};
  // Each letter grade takes three lines: the letter, its lowest mark and its highest. Ann's 112
  // lies above the highest range and is still expected as an A in the plain report.
  for (const char* grade :
       {"A", "80", "100", "B", "70", "79", "C", "60", "69", "D", "50", "59", "F", "0", "49"})
    lines.push_back(grade);
  return crlf(lines);
}

// Ann has a bonus mark above 100 and a true pass of 50; Bo a mark just below the pass mark and
// a failure; Cy no marks yet, and no homeroom or number.
const std::vector<Pupil> ART = {{"Ames, Ann", "A-1", "1001", 2, 112},
                                {"Bell, Bo", "B-2", "1002", 0, 47},
                                {"Cruz, Cy", "", "", 5, -1}};
// Read with ART, these marks cover each case of raising with an interval of 5: Bo's 47 becomes 50,
// Ann's 50 becomes 51, and Bo's 44 lies one below the interval and stays a failure. Changing a
// mark or an absence changes the expected pages and both sets of summary figures.
const std::vector<Pupil> MATH = {{"Ames, Ann", "A-1", "1001", 1, 50},
                                 {"Bell, Bo", "B-2", "1002", 3, 44},
                                 {"Cruz, Cy", "", "", 0, -1}};

// Builds the folder that most tests start from. An empty report_cfg means that no REPORT.CFG is
// written at all, which the refusal test relies on; the set-up file is written in any case, and a
// test that wants it missing removes it afterwards.
std::string school(const std::string& name, const std::string& report_cfg) {
  const std::string dir = make_scratch_dir(name);
  write_file(dir + "/ART.ORX", course_file("Visual Arts, Grade 10", ART));
  write_file(dir + "/MATH.ORX", course_file("Mathematics, Grade 10", MATH));
  write_file(dir + "/SET_UP.ORV", set_up_file());
  if (!report_cfg.empty()) write_file(dir + "/REPORT.CFG", report_cfg);
  return dir;
}

// The keys are the answers to questions ORVU may ask. With none given, a question meets the end of
// the input, so a second run in a folder that already has REPORT01.FIN needs a "y" to replace it.
Captured report(const std::string& dir, const std::string& keys = "") {
  return run_captured(ORVU, {"*.*", "f"}, dir, keys);
}

std::string report_file(const std::string& dir, int k) {
  char name[16];
  std::snprintf(name, sizeof name, "/REPORT%02d.FIN", k);
  return fs::exists(dir + name) ? read_file(dir + name) : "<none>";
}

// --- Pieces of the expected pages -----------------------------------------------------------

const std::string IN = "       ";  // every printed line starts with 7 blanks
std::string sp(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
std::string rep(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}
// Also cuts: a text longer than n loses its end. The expected pages keep trailing blanks, since
// the files are compared byte for byte, and that is why so many pieces go through here.
std::string pad(std::string s, int n) {
  s.resize(static_cast<std::size_t>(n), ' ');
  return s;
}
Lines blanks(int n) {
  return Lines(static_cast<std::size_t>(n), "");
}
// Joins blocks of lines in reading order. The left side is taken by value, so a named block can be
// used again unchanged, and the expected pages can be put together in one expression.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The printed width is 65 columns after the margin, and the banner keeps to it as 28 + 9 + 28. IN
// has to stay above these two, because constants at this level are set up in the order in which
// they stand in the file.
const std::string RULE = IN + rep(65, '-');
const std::string BANNER = IN + rep(28, '%') + " SUMMARY " + rep(28, '%');

// The summary of a run on the school of three (ART and MATH): how the marks were treated,
// and the figures from the course raised passes to the deviation; the counts before them and
// the absences after them are the same in every run.
std::string school_summary(const Lines& treatment, const Lines& figures) {
  return crlf(
      Lines{"", "", BANNER, ""} + treatment +
      Lines{"", IN + "           Number of students: 3", IN + "    Number of courses offered: 2",
            IN + "Mean # of students per course: 1.5", IN + "Mean # of courses per student: 1.3",
            IN + " Total number of course marks: 6", IN + "  Number of course marks >= 0: 4",
            IN + " Number of course `no scores': 2"} +
      figures +
      Lines{IN + "               Total absences: 11", IN + "     Mean absences per course: 5.5",
            IN + "    Mean absences per student: 3.7", "", BANNER});
}

// Covers the comment forms as well as the options: a whole line after a star, a remark behind a
// value, and an option switched off by a star before it. The last line has to stay the footer with
// its CR LF, because the test of line ends cuts off exactly those two characters.
const std::string PLAIN_CFG =
    "* Final report of Lakeview School\r\n"
    "<H>Lakeview School\r\n"
    "<D>June 1995\r\n"
    "<T>Final Report\r\n"
    "<SN>\r\n"
    "<HRM>\r\n"
    "<ABSENCES BY CLASS>\r\n"
    "<COURSE DESCRIPTIONS>\r\n"
    "<LETTER GRADES>\r\n"
    "<OVERALL AVERAGE>\r\n"
    "<RAISED PASS INTERVAL> 5   * 45 to 49 are raised to 50\r\n"
    "<COURSE AVG W RAISED PASS>\r\n"
    "<EXPLAIN SYMBOLS>\r\n"
    "<PASS>Promoted.\r\n"
    "<FAIL>See the principal.\r\n"
    "*<PRINCIPAL SIGNATURE>   switched off\r\n"
    "<TEACHER SIGNATURE>\r\n"
    "<F>Keep this report.\r\n";

// The report of one student for PLAIN_CFG: 26 lines each, one after another.
Lines plain_page(const std::string& name, const std::string& ids, const Lines& courses,
                 const std::string& overall, const std::string& comment) {
  // The layout adds up to 65 columns: 15 + 41 + 9 for the school and the date, 31 + 9 + 25 for the
  // teacher's line. Centred texts round down, so the 12 letters of the title start after 26
  // blanks. With two courses the page comes to 12 + 2 + 12 = 26 lines.
  return Lines{"",
               "",
               "",
               IN + "Lakeview School" + sp(41) + "June 1995",
               "",
               IN + pad(name, 22) + sp(4) + ids,
               "",
               IN + sp(26) + "FINAL REPORT",
               IN + rep(65, '_'),
               "",
               IN + "COURSE   GRADE LG ABS COURSE_DESCRIPTION",
               RULE} +
         courses + Lines{"",   IN + "OVERALL%  " + overall + sp(4) + sp(18),
                         RULE, IN + "(* = No Score, _50_ = Raised Pass, _51_ = True Pass + 1)",
                         "",   IN + "COMMENT: " + pad(comment, 56),
                         "",   IN + sp(31) + "Teacher: " + rep(25, '_'),
                         "",   IN + sp(24) + "Keep this report.",
                         "",   ""};
}

// Overall averages come from the marks after raising: Ann (112 + 51) / 2 = 81.5, shown as 82, and
// Bo (50 + 44) / 2 = 47. Bo's 47 is not raised, as that option is off for overall averages, so he
// gets the failure comment. Cy has no average and gets ruled blanks in place of a comment.
std::string plain_report() {
  return crlf(plain_page("Ames, Ann", pad(" HR: A-1", 22) + " ID: 1001",
                         {IN + "ART       112  A    2 Visual Arts, Grade 10",
                          IN + "MATH      51__ D    1 Mathematics, Grade 10"},
                         " 82  A  ", "Promoted.") +
              plain_page("Bell, Bo", pad(" HR: B-2", 22) + " ID: 1002",
                         {IN + "ART       50__ D    0 Visual Arts, Grade 10",
                          IN + "MATH       44  F    3 Mathematics, Grade 10"},
                         " 47  F  ", "See the principal.") +
              plain_page("Cruz, Cy", pad(" HR: " + rep(12, '_'), 22) + " ID: " + rep(12, '_'),
                         {IN + "ART         *  *    5 Visual Arts, Grade 10",
                          IN + "MATH        *  *    0 Mathematics, Grade 10"},
                         "  *  *  ", rep(56, '_'))) +
         "\f" +
         school_summary(
             {IN + "Clipping of course averages at 100% DISABLED.",
              IN + "Clipping of overall averages at 100% DISABLED.",
              IN + "Course averages from 45% - 49% raised to 50%, and",
              IN + "  a true pass of 50% raised to 51%",
              IN + "Overall averages with `raised passes' DISABLED.",
              IN + "(All raised scores are underlined)",
              IN + "1 REPORTnn.FIN file(s), 2 sheets of paper required.",
              IN + "Printer codes used in this file: NONE"},
             {IN + "    # of course raised passes: 1", IN + "    Number of course failures: 1",
              IN + "Percentage of course failures: 25%", IN + " Number of year raised passes: N/A",
              IN + "      Number of year failures: 1", IN + "  Percentage of year failures: 33.3%",
              IN + "Num. of overall averages >= 0: 2", IN + "  Overall average `no scores': 1",
              IN + "         Mean overall average: 43%", IN + "            Mean letter grade: F  ",
              IN + "Std. Dev. of overall averages: 27.7"}) +
         "\f";
}

const std::string CLOSING =
    "To print a file, be sure the print head is at the perforation\n"
    "(if it's a dot matrix printer), and type at the shell prompt:\n"
    "\n"
    "lp -o raw REPORTnn.FIN   (where nn is the file number, e.g. 01)\n"
    "\n"
    "Another printer than the default: lp -d NAME -- see manual.\n"
    "\n"
    "To view the same file on screen, type:\n"
    "\n"
    "iconv -f CP437 -t UTF-8 REPORTnn.FIN | less\n"
    "\n"
    "Done!\n"
    "\n"
    "\n";

// ORVU goes through all the courses twice, so every file is named twice, in the same order both
// times. The tests use this to tell a refusal before the first course from one after the reading.
std::string walks(const Lines& names) {
  std::string out;
  for (int walk = 0; walk < 2; ++walk)
    for (const std::string& name : names) out += "\nReading " + name + "...\nProcessing...\n";
  return out;
}

// --- The reports --------------------------------------------------------------------------

TEST(OrvuReport, RaisedPassesLetterGradesAndBonusMarksWithoutPrinterCodes) {
  // The course file is read before the run so that it can be compared afterwards: making the
  // report must not change its sources.
  const std::string dir = school("report-plain", PLAIN_CFG);
  const std::string art = read_file(dir + "/ART.ORX");
  const Captured run = report(dir);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, walks({"ART.ORX", "MATH.ORX"}) +
                         "\nPrinting REPORT01.FIN to file...\n\n"
                         "2 sheets of paper required to print all 1 REPORTnn.FIN file(s).\n" +
                         CLOSING);
  EXPECT_EQ(report_file(dir, 1), plain_report());
  EXPECT_EQ(read_file(dir + "/ART.ORX"), art);  // sources stay as they were
}

TEST(OrvuReport, LfLineEndsAndALastLineWithoutItsLineEndReadAsCrLf) {
  // Each turn removes just the CR of the first pair left and keeps its LF, so the search finds
  // that pair no more and the loop ends when no CR LF remains.
  const std::string lf = [] {
    std::string text = PLAIN_CFG;
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  }();
  const std::string unended = PLAIN_CFG.substr(0, PLAIN_CFG.size() - 2);  // the footer's line
  for (const std::string* cfg : {&lf, &unended}) {
    const std::string dir = school("report-line-ends", *cfg);
    const Captured run = report(dir);
    EXPECT_EQ(run.status, 0);
    // Both variants must give the very bytes of the plain report: line ends in REPORT.CFG have no
    // effect on those written to the report, which stay CR LF. The pointer comparison only picks
    // the label shown on a failure.
    EXPECT_EQ(report_file(dir, 1), plain_report()) << (cfg == &lf ? "LF" : "no last line end");
  }
}

TEST(OrvuReport, PrinterCodesTwoReportsToAPageAndRaisedOverallAverages) {
  // The file also uses bare LF line ends. <FF2> puts two reports on a page, and with overall
  // averages raised as well, Bo's 47 now becomes 50.
  const std::string dir = school("report-codes",
                                 "<PRINTER CODES ENABLED>\n<T>Report Card\n<HRM>\n"
                                 "<OVERALL AVERAGE>\n<CLIP OVERALL AVERAGES AT 100%>\n"
                                 "<OVERALL AVG W RAISED PASS>\n<RAISED PASS INTERVAL>5\n"
                                 "<COURSE AVG W RAISED PASS>\n<FF>\n<FF2>\n");
  const auto page = [](const std::string& name, const std::string& hr, const std::string& art,
                       const std::string& math, const std::string& overall, bool first) {
    // Columns that are switched off stay as blanks: 3 for the letter grade and 4 for the absences
    // make the sp(7). The title starts after 21 blanks, (65 - 2 * 11) / 2 rounded down, as its 11
    // letters count double. The page has 15 + 14 + 2 = 31 lines, half of 62, and only the upper
    // one ends with the dotted line.
    return Lines{"",
                 "",
                 "",
                 IN + "<B>" + pad(name, 22) + "</B>" + sp(4) + pad(hr, 22),
                 "",
                 IN + sp(21) + "<W>REPORT CARD</W>",
                 IN + "<U>" + sp(65) + "</U>",
                 "",
                 IN + "COURSE   GRADE " + sp(7),
                 RULE,
                 IN + "ART       " + art + sp(7),
                 IN + "MATH      " + math + sp(7),
                 "",
                 IN + "OVERALL%  " + overall + sp(3 + 4 + 18) + "   ABSENCES: <U>   </U>",
                 RULE} +
           blanks(14) + Lines{"", first ? IN + rep(65, '.') : ""};
  };
  // The opening printer code appears once, at the very start of the file. Cy is alone on the
  // second page and is still an upper report, so he gets the dotted line. The two pages and the
  // summary make up the 3 sheets.
  const std::string expected =
      "<I>" +
      crlf(page("Ames, Ann", " HR: A-1", "112  ", " <U>51</U>  ", " 82  ", true) +
           page("Bell, Bo", " HR: B-2", " <U>50</U>  ", " 44  ", " <U>50</U>  ", false)) +
      "\f" + crlf(page("Cruz, Cy", " HR: " + rep(12, '_'), "  *  ", "  *  ", "  *  ", true)) +
      "\f" +
      school_summary(
          {IN + "Clipping of course averages at 100% DISABLED.",
           IN + "Overall averages clipped at 100%",
           IN + "Course averages from 45% - 49% raised to 50%, and",
           IN + "  a true pass of 50% raised to 51%",
           IN + "Overall averages from 45% - 49% raised to 50%, and",
           IN + "  a true pass of 50% raised to 51%", IN + "(All raised scores are underlined)",
           IN + "1 REPORTnn.FIN file(s), 3 sheets of paper required.",
           IN + "Printer codes used in this file: Epson FX-80"},
          {IN + "    # of course raised passes: 1", IN + "    Number of course failures: 1",
           IN + "Percentage of course failures: 25%", IN + " Number of year raised passes: 1",
           IN + "      Number of year failures: 0", IN + "  Percentage of year failures: 0%",
           IN + "Num. of overall averages >= 0: 2", IN + "  Overall average `no scores': 1",
           IN + "         Mean overall average: 44%", IN + "            Mean letter grade: F  ",
           IN + "Std. Dev. of overall averages: 27.2"}) +
      "\f";
  const Captured run = report(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\n3 sheets of paper required to print all 1 REPORTnn.FIN file(s).\n"),
            std::string::npos);
  EXPECT_EQ(report_file(dir, 1), expected);
}

TEST(OrvuReport, WithoutFormFeedsOrOverallAverageTheYearFiguresAreNotApplicable) {
  const std::string dir =
      school("report-no-form-feeds", "<FF0>\r\n<LETTER GRADES>\r\n<CLIP AVERAGES AT 100%>\r\n");
  // Without an overall average its whole area stays blank: 10 for the label, 8 for mark and
  // letter, 4 and 18 for the rest make the sp(40). The header and title options are absent, so the
  // page is shorter than the plain one.
  const auto page = [](const std::string& name, const std::string& art, const std::string& math) {
    return Lines{"",
                 IN + pad(name, 22) + sp(4),
                 "",
                 IN + rep(65, '_'),
                 "",
                 IN + "COURSE   GRADE LG " + sp(4),
                 RULE,
                 IN + "ART       " + art + sp(4),
                 IN + "MATH      " + math + sp(4),
                 "",
                 IN + sp(40) + "   ABSENCES: ___",
                 RULE,
                 "",
                 ""};
  };
  // Clipping turns Ann's 112 into 100. As nothing is raised, Ann keeps her 50 and Bo his 47, which
  // makes two failures in 4 marks, or 50%. The lines on raised scores and on sheets of paper are
  // gone from the summary too.
  const std::string expected =
      crlf(page("Ames, Ann", "100  A  ", " 50  D  ") + page("Bell, Bo", " 47  F  ", " 44  F  ") +
           page("Cruz, Cy", "  *  *  ", "  *  *  ")) +
      school_summary(
          {IN + "Course averages clipped at 100%",
           IN + "Clipping of overall averages at 100% DISABLED.",
           IN + "Course averages with `raised passes' DISABLED.",
           IN + "Overall averages with `raised passes' DISABLED.",
           IN + "Printer codes used in this file: NONE"},
          {IN + "    # of course raised passes: N/A", IN + "    Number of course failures: 2",
           IN + "Percentage of course failures: 50%", IN + " Number of year raised passes: N/A",
           IN + "      Number of year failures: N/A", IN + "  Percentage of year failures: N/A",
           IN + "Num. of overall averages >= 0: N/A", IN + "  Overall average `no scores': N/A",
           IN + "         Mean overall average: N/A", IN + "            Mean letter grade: N/A",
           IN + "Std. Dev. of overall averages: N/A"});  // and no page end
  const Captured run = report(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("sheets"), std::string::npos);
  EXPECT_EQ(report_file(dir, 1), expected);
}

TEST(OrvuReport, StudentsWithoutAnyAverageGiveNoMeanToDeviateFrom) {
  const std::string dir = make_scratch_dir("report-no-averages");
  write_file(dir + "/SET_UP.ORV", set_up_file());
  write_file(dir + "/REPORT.CFG", "<OVERALL AVERAGE>\r\n<PASS>Promoted.\r\n<FF3>\r\n");
  // Both students are given by name alone and so keep the default average of -1. The overall
  // average is switched on, which separates this case from the one where the figures are N/A
  // because the option is missing: here the count is 0, the mean 0% and the deviation a star.
  write_file(dir + "/NEW.ORX", course_file("New class", {{"Doe, Di"}, {"Eng, Ed"}}));
  const Captured run = report(dir);
  EXPECT_EQ(run.status, 0);
  const std::string file = report_file(dir, 1);
  // Each report shows the ruled comment line; the pass comment needs an average.
  EXPECT_EQ(file.find("Promoted."), std::string::npos);
  for (const char* line :
       {"       Num. of overall averages >= 0: 0\r\n", "       Overall average `no scores': 2\r\n",
        "                Mean overall average: 0%\r\n",
        "                   Mean letter grade: F  \r\n",
        "       Std. Dev. of overall averages: *\r\n",
        "       Percentage of course failures: N/A\r\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
}

// 101 students in one course each, five reports to a page (<FF3>).
std::string big_school(const std::string& name, const std::string& report_cfg) {
  const std::string dir = make_scratch_dir(name);
  write_file(dir + "/SET_UP.ORV", set_up_file());
  write_file(dir + "/REPORT.CFG", report_cfg);
  std::vector<Pupil> all;
  // The three digits keep the names in the same order whether compared as text or as numbers. The
  // averages run from 1 to 99, then 0 for student 100 and 1 for student 101, so a real mark of 0
  // is covered too. big_page repeats these formulas and must change with them.
  for (int k = 1; k <= 101; ++k) {
    char pupil[32];
    std::snprintf(pupil, sizeof pupil, "Student %03d", k);
    all.push_back({pupil, "", "", k % 4, k % 100});
  }
  // The students are split 45, 45 and 11, so that two Plus files and one base file feed the same
  // report and 101 students pass the limit of 100 to a file by one.
  write_file(dir + "/G1.ORP", course_file("One", {all.begin(), all.begin() + 45}));
  write_file(dir + "/G2.ORP", course_file("Two", {all.begin() + 45, all.begin() + 90}));
  write_file(dir + "/G3.ORX", course_file("Three", {all.begin() + 90, all.end()}));
  return dir;
}

Lines big_page(int k, bool cut) {
  char pupil[32];
  std::snprintf(pupil, sizeof pupil, "Student %03d", k);
  char line[64];
  std::snprintf(line, sizeof line, "%-8s  %3d     %3d ",
                k <= 45   ? "G1"
                : k <= 90 ? "G2"
                          : "G3",
                k % 100, k % 4);
  return Lines{"",
               "",
               "",
               IN + pad(pupil, 22) + sp(4),
               "",
               IN + rep(65, '_'),
               "",
               IN + "COURSE   GRADE " + sp(3) + "ABS ",
               RULE,
               IN + line,
               RULE,
               "",
               cut ? IN + rep(65, '.') : ""};
}

// Places on a page are counted from first, so each file begins a new page. Every fifth report ends
// the page and has no dotted line. A last report that does not fill its page keeps the dotted line
// and still gets the form feed; if it is also a fifth, there is just one form feed.
std::string big_reports(int first, int last) {
  std::string out;
  for (int k = first; k <= last; ++k) {
    const bool fifth = (k - first) % 5 == 4;
    out += crlf(big_page(k, !fifth));
    if (fifth || k == last) out += "\f";
  }
  return out;
}

TEST(OrvuReport, AHundredStudentsToAFileOrAllInOne) {
  const std::string cfg = "<ABSENCES BY CLASS>\r\n<FF3>\r\n";
  const std::string dir = big_school("report-101", cfg);
  const Captured run = report(dir);
  EXPECT_EQ(run.status, 0);
  // The 22 sheets are 20 for the first hundred students at five to a page, one for student 101 and
  // one for the summary.
  EXPECT_NE(run.out.find("Printing REPORT01.FIN to file...\nPrinting REPORT02.FIN to file...\n\n"
                         "22 sheets of paper required to print all 2 REPORTnn.FIN file(s).\n"),
            std::string::npos);
  EXPECT_EQ(report_file(dir, 1), big_reports(1, 100));
  const std::string second = report_file(dir, 2);
  const std::string last_page = big_reports(101, 101);
  // Has to stop the test on a mismatch: the next step cuts the file at this length, which throws
  // if the file is shorter.
  ASSERT_EQ(second.substr(0, last_page.size()), last_page);
  const std::string summary = second.substr(last_page.size());
  // The first 4 bytes are the CR LF of two blank lines; the last 4 are the one that ends the
  // banner and the blank line after it.
  EXPECT_EQ(summary.substr(0, 4 + BANNER.size() + 4), crlf({"", "", BANNER, ""}));
  EXPECT_NE(summary.find(IN + "2 REPORTnn.FIN file(s), 22 sheets of paper required.\r\n"),
            std::string::npos);
  EXPECT_NE(summary.find(IN + "           Number of students: 101\r\n"), std::string::npos);

  // <ONE REPORT.FIN>: the same pages in one file, and an old REPORT02.FIN is left alone.
  const std::string one = big_school("report-one-file", "<ONE REPORT.FIN>\r\n" + cfg);
  write_file(one + "/REPORT02.FIN", "from an earlier run");
  const Captured single = report(one);
  EXPECT_EQ(single.status, 0);
  // The single file must equal the two joined together, apart from the number of files named in
  // the summary; the number of sheets stays at 22. A plain true or false check keeps a failure
  // from printing both long texts.
  std::string joined = report_file(dir, 1) + second;
  const std::string two_files = "2 REPORTnn.FIN file(s)";
  joined.replace(joined.find(two_files), two_files.size(), "1 REPORTnn.FIN file(s)");
  EXPECT_TRUE(report_file(one, 1) == joined);
  EXPECT_EQ(report_file(one, 2), "from an earlier run");
  EXPECT_EQ(single.out.find("already exists"), std::string::npos);
}

TEST(OrvuReport, EarlierReportFilesAreReplacedOnlyOnYes) {
  const std::string dir = school("report-overwrite", PLAIN_CFG);
  write_file(dir + "/REPORT01.FIN", "last year's");
  const Captured no = report(dir, "n");
  // The question comes after both walks and before any printing. A key is echoed as a capital, and
  // "n" ends the run with the old file in place.
  EXPECT_EQ(no.out, walks({"ART.ORX", "MATH.ORX"}) +
                        "\nREPORT01.FIN already exists.\n\n"
                        "Overwrite existing REPORTnn.FIN file(s)? (y/n) N\n\n");
  EXPECT_EQ(report_file(dir, 1), "last year's");
  // The first key is no answer, so it is echoed and the question is asked again; only the "y"
  // after it lets the file be replaced.
  const Captured yes = report(dir, "?y");
  EXPECT_NE(yes.out.find("(y/n) ?\nOverwrite existing REPORTnn.FIN file(s)? (y/n) Y\n\n"
                         "Printing REPORT01.FIN to file..."),
            std::string::npos);
  EXPECT_EQ(report_file(dir, 1), plain_report());
}

// --- Refusals -------------------------------------------------------------------------------

TEST(OrvuReport, RefusalsWriteNoReportFile) {
  const std::string both = walks({"ART.ORX", "MATH.ORX"});
  // The expected output also fixes the order of the checks: without a set-up file or REPORT.CFG no
  // course is read, while a REPORT.CFG with nothing switched on is refused after both walks. In
  // the last case one option is starred and the other does not begin its line with the bracket, so
  // neither counts.
  const struct {
    const char* name;
    std::string cfg;
    bool set_up;
    std::string out;
    int status;  // refused before the first course, or after both walks with nothing written
  } cases[] = {
      {"no-set-up", PLAIN_CFG, false, "Aborting, no SET_UP.ORV or SET_UPO.RVP file found.\n\n", 2},
      {"no-cfg", "", true,
       "Aborting, no REPORT.CFG file found.\n"
       "ORVU's sample is in share/doc/orvu/samples where it is installed.\n"
       "The manual's chapter \"The REPORT.CFG file\" explains it (man orvu).\n\n",
       2},
      {"all-off", "* every option is switched off\r\n*<SN>\r\n x<FF>\r\n", true,
       both + "\nError reading REPORT.CFG, or every option was disabled.\n\n", 4},
  };
  for (const auto& c : cases) {
    const std::string dir = school(std::string("report-refusal-") + c.name, c.cfg);
    if (!c.set_up) fs::remove(dir + "/SET_UP.ORV");
    const Captured run = report(dir);
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(report_file(dir, 1), "<none>") << c.name;
  }
}

// A school in a folder with blanks and accents, run from the folder above it, as a teacher
// keeps it: the commands ORVU gives name the folder, quoted for the shell and as the disk has
// it, and they work; a CR or LF inside a course's texts is a blank in the report.
TEST(OrvuReport, AFolderWithBlanksAndAccentsFromTheFolderAbove) {
  const std::string top = make_scratch_dir("report-elsewhere");
  // A hex escape takes in every hex digit that follows it, so the character right after each one
  // matters: here they are a backslash, a t and a blank. Putting a letter from a to f or a digit
  // there would change the bytes.
  const std::string folder = "Mes Notes/\xC3\x89t\xC3\xA9 2027";  // Mes Notes/Été 2027
  const std::string dir = top + "/" + folder;
  fs::create_directories(dir);
  // Without REPORT.CFG, an ORVU installed with its documents says where the sample is, and
  // how to copy it there.
  fs::create_directories(top + "/usr/bin");
  fs::create_directories(top + "/usr/share/doc/orvu/samples");
  // ORVU has to find the sample from where its own program file lies, so the copy sits in usr/bin
  // with the documents beside it in usr/share. Run from the build folder, it gives the other
  // message, the one checked in the refusal test.
  fs::copy_file(ORVU, top + "/usr/bin/orvu");
  fs::copy_file(std::string(ORVU_SAMPLES_DIR) + "/REPORT.CFG",
                top + "/usr/share/doc/orvu/samples/REPORT.CFG");
  std::vector<Pupil> damaged = ART;
  // Each CR or LF becomes one blank, so "100\n1" is expected as "100 1" and the CR LF in the name
  // as two blanks, which leaves the columns in place.
  damaged[0].number = "100\n1";     // an LF inside the student number,
  damaged[1].name = "Bell,\r\nBo";  // a CR LF inside a name
  write_file(dir + "/ART.ORX", course_file("Visual\rArts", damaged));
  write_file(dir + "/MATH.ORX", course_file("Mathematics, Grade 10", MATH));
  write_file(dir + "/SET_UP.ORV", set_up_file());
  const std::string typed = "mes notes/\xC3\x89t\xC3\xA9 2027/*.*";  // in other capitals
  const Captured none = run_captured(top + "/usr/bin/orvu", {typed, "f"}, top, "");
  EXPECT_EQ(none.status, 2);
  // The command uses the folder's spelling on disk, while messages repeat it as typed. Only the
  // folder is expected in quotes, so the path of the scratch folder must be free of characters
  // that the shell treats specially.
  const std::string cp = "cp " + top + "/usr/share/doc/orvu/samples/REPORT.CFG '" + folder + "/'";
  EXPECT_EQ(none.out,
            "Aborting, no mes notes/\xC3\x89t\xC3\xA9 2027/REPORT.CFG file found.\n"
            "Copy ORVU's sample and change it to suit:\n\n" +
                cp +
                "\n\nThe manual's chapter \"The REPORT.CFG file\" explains it (man "
                "orvu).\n\n");
  const Captured copied = run_captured("/bin/sh", {"-c", cp}, top, "");
  ASSERT_EQ(copied.status, 0) << copied.err;
  // Replaces the sample just copied, so the report that follows has the layout of PLAIN_CFG and
  // the checks do not depend on what the sample contains.
  write_file(dir + "/REPORT.CFG", PLAIN_CFG);  // the school's own

  const Captured run = run_captured(ORVU, {typed, "f"}, top, "");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Printing mes notes/\xC3\x89t\xC3\xA9 2027/REPORT01.FIN to file...\n"),
            std::string::npos)
      << run.out;
  const std::string files = "'" + folder + "/REPORTnn.FIN'";
  EXPECT_NE(run.out.find("\nlp -o raw " + files + "   (where nn is the file number, e.g. 01)\n"),
            std::string::npos)
      << run.out;
  const std::string view = "iconv -f CP437 -t UTF-8 " + files + " | less";
  ASSERT_NE(run.out.find("\n" + view + "\n"), std::string::npos) << run.out;
  // The command as given, with the number in it, shows the report from the folder above.
  std::string command = view.substr(0, view.find(" | less"));
  command.replace(command.find("nn"), 2, "01");
  const Captured shown = run_captured("/bin/sh", {"-c", command}, top, "");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Bell,  Bo"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("HR: A-1               ID: 100 1\r\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Visual Arts"), std::string::npos);
  // Every line of the report ends with CR LF; a form feed is no line.
  const std::string bytes = report_file(dir, 1);
  // Stops at each CR or LF and demands the pair there, then moves on by 2. A lone LF, a lone CR or
  // a pair in the wrong order fails at its position, and so does a single one as the last byte.
  for (std::size_t at = 0; (at = bytes.find_first_of("\r\n", at)) != std::string::npos; at += 2)
    ASSERT_EQ(bytes.compare(at, 2, "\r\n"), 0) << at;

  // A second run whose script gives no answer to the overwrite question replaces nothing.
  const Captured again = run_captured(ORVU, {typed, "f"}, top, "");
  EXPECT_EQ(again.status, 4);
  EXPECT_NE(again.out.find("Overwrite existing REPORTnn.FIN file(s)? (y/n) \n\n"
                           "No answer came (the input has ended); the REPORTnn.FIN files were "
                           "left as they were.\n"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(report_file(dir, 1), bytes);
}

// Must match the text inside the program exactly, since it is how the block is found. Counted from
// 1, the number of students starts at 20 and the number of courses for each student at 40.
const std::string LIMITS_BLOCK =
    "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses";

// A copy of the program with digits written over its limits block, each at its position
// (counted from 1 in the block), as a user patches it with a byte editor.
std::string patched_program(const std::string& dir,
                            const std::vector<std::pair<std::size_t, std::string>>& patches) {
  std::string bytes = read_file(ORVU);
  const std::size_t at = bytes.find(LIMITS_BLOCK);
  EXPECT_NE(at, std::string::npos);
  std::string path = dir + "/orvu";
  // The digits are written over as many bytes as they have, so nothing in the program moves; they
  // have to be as wide as the field, hence "0002" and "01". They also go into the file name, which
  // keeps copies in the same folder apart.
  for (const auto& [position, digits] : patches) {
    bytes.replace(at + position - 1, digits.size(), digits);
    path += "-" + digits;
  }
  write_file(path, bytes);
  // The copy is written as an ordinary file, so it needs the right to be executed before it can be
  // run.
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

TEST(OrvuReport, ThePatchedLimitsBlockDecidesWhereTheRunStops) {
  const std::string dir = school("report-limits", PLAIN_CFG);
  // Two students at most: the third stops the first walk in the first file.
  const std::string two = patched_program(dir, {{20, "0002"}});
  Captured run = run_captured(two, {"*.*", "f"}, dir, "");
  EXPECT_EQ(run.out, "\nReading ART.ORX...\nProcessing...\nAborting -- more than 2 students.\n\n");
  // One course per student: Ann's second course stops the second walk.
  const std::string one = patched_program(dir, {{40, "01"}});
  run = run_captured(one, {"*.*", "f"}, dir, "");
  EXPECT_EQ(run.out,
            "\nReading ART.ORX...\nProcessing...\n\nReading MATH.ORX...\nProcessing...\n"
            "\nReading ART.ORX...\nProcessing...\n\nReading MATH.ORX...\nProcessing...\n"
            "Aborting -- Ames, Ann has more than 1 courses.\n\n");
  EXPECT_EQ(report_file(dir, 1), "<none>");

  // With sixteen courses a report has at most 59 lines; with more courses for each student
  // (and fewer students, so that the tables fit) it can pass the 62 lines of a page.
  std::string long_cfg;
  for (const char* line : {"<H>a", "<H>b", "<H>c", "<H>d", "<T>t", "<T>u", "<BLANK COMMENT LINE>",
                           "<BLANK COMMENT LINE>", "<BLANK COMMENT LINE>", "<BLANK COMMENT LINE>",
                           "<TEACHER SIGNATURE>", "<GUIDANCE SIGNATURE>",
                           "<VICE PRINCIPAL SIGNATURE>", "<PRINCIPAL SIGNATURE>",
                           "<PARENT/GUARDIAN SIGNATURE>", "<EXPLAIN SYMBOLS>", "<F>f", "<F>g"})
    long_cfg += std::string(line) + "\r\n";
  write_file(dir + "/REPORT.CFG", long_cfg);
  // With ART and MATH, the 18 extra files bring Ann to 20 courses. The other lines of her report
  // come to 43, so 16 courses give 59 and 20 give 63, one more than a page takes.
  for (int k = 1; k <= 18; ++k)  // Ann in 20 courses: 63 lines
    write_file(dir + "/X" + std::to_string(k) + ".ORX", course_file("Extra", {MATH[0]}));
  // The limits are changed together: 1000 students by 30 courses make 30000 entries, below the
  // 32000 of the shipped 2000 by 16.
  const std::string wide = patched_program(dir, {{20, "1000"}, {40, "30"}});
  run = run_captured(wide, {"*.*", "f"}, dir, "");
  EXPECT_NE(run.out.find("\nMore than 62 lines per report.\n"
                         "Try removing a few of the Header/Comment/Signature/Footer lines.\n\n"),
            std::string::npos);
  EXPECT_EQ(report_file(dir, 1), "<none>");
  // The unpatched program in the same folder stops earlier, at the number of courses, and never
  // gets as far as the length of the report.
  EXPECT_NE(report(dir).out.find("\nAborting -- Ames, Ann has more than 16 courses.\n"),
            std::string::npos);
  for (int k = 1; k <= 18; ++k) fs::remove(dir + "/X" + std::to_string(k) + ".ORX");
  write_file(dir + "/REPORT.CFG", PLAIN_CFG);

  // Sixteen, as shipped: the same folder gives its report.
  EXPECT_EQ(report(dir).status, 0);
  EXPECT_EQ(report_file(dir, 1), plain_report());
}

// --- The sample gradebook ------------------------------------------------------------------

TEST(OrvuReport, TheSampleSchoolGetsAReportForEveryStudent) {
  const std::string dir = make_scratch_dir("report-samples");
  // Keeps the bytes of each sample file under its name, so that the end of the test can show that
  // the run changed none of the copies.
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(ORVU_SAMPLES_DIR)) {
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
    before[entry.path().filename().string()] = read_file(entry.path().string());
  }
  const Captured run = report(dir);
  EXPECT_EQ(run.status, 3);  // the version 2.0 course is not in the report
  // The version 2.0 course cannot be reported on; it is passed over in both walks.
  std::size_t refused = 0;
  // The search goes on one character after each hit. Two hits mean one message in each walk, since
  // the same file is met twice.
  for (std::size_t at = run.out.find("Cannot process .ORX files prior to version 2.2");
       at != std::string::npos;
       at = run.out.find("Cannot process .ORX files prior to version 2.2", at + 1))
    ++refused;
  EXPECT_EQ(refused, 2u);
  const std::string file = report_file(dir, 1);
  ASSERT_NE(file, "<none>");
  // "MacDonald, Ian" and "Macdonald, Ian" are two students; Smith, John is in nine classes.
  EXPECT_NE(file.find("       MacDonald, Ian "), std::string::npos);
  EXPECT_NE(file.find("       Macdonald, Ian "), std::string::npos);
  const std::size_t john = file.find("       Smith, John ");
  ASSERT_NE(john, std::string::npos);
  // Takes the text from the name to the next form feed, so that the courses are looked for on
  // Smith, John's page and not in the whole file.
  const std::string page = file.substr(john, file.find('\f', john) - john);
  for (const char* course : {"BIO-3U1 ", "CHE-3A1!", "ENG-2G2 ", "GEOG101 ", "HIS-AOC1", "LAW-4M1 ",
                             "MATH1G1 ", "PHE-2O1 ", "PHYS-4U1"})
    EXPECT_NE(page.find("\r\n       " + std::string(course) + "  "), std::string::npos) << course;
  EXPECT_NE(file.find("                  Number of students: 76\r\n"), std::string::npos);
  for (const auto& [name, bytes] : before) EXPECT_EQ(read_file(dir + "/" + name), bytes) << name;
}

}  // namespace
}  // namespace e2e
