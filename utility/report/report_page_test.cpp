/*
 * Tests the report pages from the single rules up to whole reports compared byte by byte: raising
 * marks, letter grades, planning lines and pages, and then the text of the reports. The later
 * tests mostly work through Report, which reads the options, builds the tables from made-up
 * courses and plans the page, after which its write() gives the text of all students. That call
 * also counts the totals, so they are checked only after it. A mark of -1 stands for no score
 * throughout.
 */
#include "utility/report/report_page.h"

#include <gtest/gtest.h>

#include "testing/report_fixture.h"
#include "utility/base/format.h"

namespace orvu {
namespace {

using fixtures::report_course;
using fixtures::ReportStudentRow;
using Lines = std::vector<std::string>;

// With pass mark 50 and interval 5, the marks from 50 - 5 = 45 to 49 become 50, and a true 50
// becomes 51, so that the two stay apart on the report. 44 and 51 are the nearest marks left
// alone, and -1 passes through as it is.
TEST(RaiseMark, PassMark50Interval5) {
  const struct {
    int mark, shown;
    bool raised;
  } cases[] = {{44, 44, false}, {45, 50, true},  {49, 50, true},
               {50, 51, true},  {51, 51, false}, {-1, -1, false}};
  for (const auto& c : cases) {
    const RaisedMark r = raise_mark(c.mark, 50, 5);
    EXPECT_EQ(r.mark, c.shown) << c.mark;
    EXPECT_EQ(r.raised, c.raised) << c.mark;
  }
  // The pass mark less the interval below 0: nothing is raised, not even the pass mark.
  EXPECT_FALSE(raise_mark(3, 3, 5).raised);
  // 1 is a failing mark within five of the pass mark 3, yet it stays, since 3 - 5 = -2 turns
  // raising off.
  EXPECT_FALSE(raise_mark(1, 3, 5).raised);
  EXPECT_EQ(raise_mark(0, 3, 3).mark, 3);  // 3 - 3 = 0 is not below 0
}

// A mark above 100 must find the entry that ends at 100: 112 gives A although X spans 101 to 120.
// A mark in a gap between the entries, such as 60, and a negative mark find nothing, and the
// result is then null.
TEST(LetterGradeOf, FirstMatchingEntryAndMarksAbove100) {
  const std::vector<LetterGrade> grades = {{"A", 80, 100}, {"X", 101, 120}, {"F", 0, 49}};
  const struct {
    int mark;
    const char* symbol;  // nullptr: none
  } cases[] = {{100, "A"}, {80, "A"}, {112, "A"},    {500, "A"},
               {49, "F"},  {0, "F"},  {60, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    const LetterGrade* g = letter_grade_of(c.mark, grades);
    if (c.symbol) {
      // ASSERT leaves the test here on a null result, before the next line reads through the
      // pointer.
      ASSERT_NE(g, nullptr) << c.mark;
      EXPECT_EQ(g->symbol, c.symbol) << c.mark;
    } else {
      EXPECT_EQ(g, nullptr) << c.mark;
    }
  }
  // An empty list of grades is allowed and gives null too, even for a mark above 100.
  EXPECT_EQ(letter_grade_of(112, {}), nullptr);
}

// Fixes the argument type to Lines, so that a test can write its option lines as a braced list,
// even an empty one.
ReportOptions options_of(const Lines& lines) {
  return report_options_of(lines);
}

// A page has 62 lines. <FFn> asks for up to n reports on it, and fewer are planned when the report
// is too long: with <FF3>, 7 slots make 20 lines and three fit, but 8 slots make 21, and 3 x 21 =
// 63 is too many, so two are planned.
TEST(PlanPages, EveryPageMode) {
  // 11 + 2 (totals line) + slots: a report of 13 + slots lines.
  const struct {
    const char* keyword;
    int slots;
    // Where per_page is not 0, lines is 62 / per_page rounded down: 62, 31 or 20. With <SN> alone
    // the report keeps its own length, 13 + 17 = 30, and per_page is 0 although the pages still
    // end in a form feed.
    int lines, per_page;
    bool form_feed;
  } cases[] = {
      {"<SN>", 17, 30, 0, true},  {"<FF0>", 17, 0, 0, false}, {"<FF>", 17, 62, 1, true},
      {"<FF2>", 17, 31, 2, true}, {"<FF2>", 18, 31, 2, true}, {"<FF2>", 19, 62, 1, true},
      {"<FF3>", 7, 20, 3, true},  {"<FF3>", 8, 31, 2, true},  {"<FF>", 57, 62, 1, true},
      {"<FF3>", 49, 62, 1, true},
  };
  for (const auto& c : cases) {
    // Made anew for each case because plan_pages may change the set-up it is given, as the test of
    // the enlarged titles shows.
    SetUpData set_up;
    const PagePlanResult r = plan_pages(options_of({c.keyword}), set_up, c.slots);
    ASSERT_TRUE(r.plan) << c.keyword << " " << c.slots;
    EXPECT_EQ(r.plan->lines_per_report, c.lines) << c.keyword << " " << c.slots;
    EXPECT_EQ(r.plan->reports_per_page, c.per_page) << c.keyword << " " << c.slots;
    EXPECT_EQ(r.plan->page_end, c.form_feed ? "\f" : "") << c.keyword;
  }
}

// 13 + 49 = 62 lines is the longest report accepted, and one slot more is refused. The second line
// of the refusal appears only when the options hold a header, comment, signature or footer line
// that could be taken out. With <FF> a longer report is let through.
TEST(PlanPages, MoreThan62LinesIsRefusedUnlessOnePerPage) {
  SetUpData set_up;
  EXPECT_EQ(planned_report_lines(options_of({}), 49), 62);
  EXPECT_TRUE(plan_pages(options_of({}), set_up, 49).plan);
  const PagePlanResult plain = plan_pages(options_of({"<FF2>"}), set_up, 50);
  EXPECT_FALSE(plain.plan);
  EXPECT_EQ(plain.refusal, Lines{"More than 62 lines per report."});
  for (const char* extra : {"<H>x", "<BLANK COMMENT LINE>", "<PRINCIPAL SIGNATURE>", "<F>x"}) {
    const PagePlanResult hinted = plan_pages(options_of({extra}), set_up, 50);
    EXPECT_EQ(hinted.refusal,
              (Lines{"More than 62 lines per report.",
                     "Try removing a few of the Header/Comment/Signature/Footer lines."}))
        << extra;
  }
  EXPECT_TRUE(plan_pages(options_of({"<H>x", "<FF>"}), set_up, 70).plan);
}

// <ABSENCES BY CLASS> takes away the two lines that the totals need, which is why the sum starts
// from 11 and not from 13.
TEST(PlanPages, TheLinesEachOptionAdds) {
  const Lines all = {"<H>1",
                     "<H>2",
                     "<T>t",
                     "<ABSENCES BY CLASS>",
                     "<EXPLAIN SYMBOLS>",
                     "<BLANK COMMENT LINE>",
                     "<TEACHER SIGNATURE>",
                     "<PARENT/GUARDIAN SIGNATURE>",
                     "<F>f"};
  // 11 + (1 + 2 headers) + (1 + 1 title) + 3 slots + (1 + 2 x 2 signatures) + 1 + 2 + 1
  EXPECT_EQ(planned_report_lines(options_of(all), 3), 11 + 3 + 2 + 3 + 5 + 1 + 2 + 1);
  // The totals line comes back with the overall average or the credits.
  Lines with_average = all;
  // The average needs the totals line again, so its two lines return although the absences by
  // class stay on.
  with_average.push_back("<OVERALL AVERAGE>");
  EXPECT_EQ(planned_report_lines(options_of(with_average), 3), 28 + 2);
}

// A title divisor of 1 means enlarged titles and 2 means normal ones. 31 characters is the longest
// title that can be enlarged, and a single title of 32 makes all of them normal, the short one
// included.
TEST(PlanPages, TitlesAreEnlargedOnlyWhenEveryOneFits) {
  // Both of the next plans share this set-up, and the second one clears its enlarging code. The
  // titles that fit must therefore be planned first.
  SetUpData set_up;
  // The hex escape ends before W because W is no hex digit. A code that went on with a digit or a
  // letter from A to F would be read into the escape.
  set_up.printer_codes[ENLARGED_ON] = "\x1bW1";
  EXPECT_EQ(plan_pages(options_of({"<T>" + std::string(31, 't')}), set_up, 1).plan->title_divisor,
            1);
  EXPECT_EQ(set_up.enlarged_on(), "\x1bW1");
  EXPECT_EQ(plan_pages(options_of({"<T>short", "<T>" + std::string(32, 't')}), set_up, 1)
                .plan->title_divisor,
            2);
  EXPECT_EQ(set_up.enlarged_on(), "");  // for the rest of the run
  SetUpData none;
  // Without an enlarging code even a short title gets the divisor for normal size.
  EXPECT_EQ(plan_pages(options_of({"<T>short"}), none, 1).plan->title_divisor, 2);
}

// The school of the manual's example: pass mark 50, five letter grades, printer codes off.
SetUpData example_set_up() {
  SetUpData s;
  s.pass_mark = 50;
  s.field_labels = {"HR", "ID", "", ""};
  // The ranges meet without a gap from 0 to 100, so in the reports built on this set-up only a
  // negative mark is left without a letter grade.
  s.letter_grades = {{"A", 80, 100}, {"B", 70, 79}, {"C", 60, 69}, {"D", 50, 59}, {"F", 0, 49}};
  s.printer_name = "LaserJet";
  return s;
}

// Takes the data through the steps that come before writing, in the order in which they need each
// other, and keeps the results as members so that a test can look at the plan, the tables and the
// totals.
struct Report {
  ReportOptions options;
  SetUpData set_up;
  ReportTables tables;
  ReportTotals totals;
  PagePlan plan;

  Report(const Lines& option_lines, const std::vector<CourseData>& courses,
         SetUpData s = example_set_up())
      : options(report_options_of(option_lines)), set_up(std::move(s)) {
    // Must come before plan_pages, which chooses the title size by the enlarging code: when the
    // options leave printer codes off, this step takes them out of the set-up.
    apply_printer_codes(options, set_up);
    std::vector<CollectedCourse> kept(courses.size());
    int k = 0;
    for (std::size_t c = 0; c < courses.size(); ++c) {
      const std::string& name = courses[c].header_line(2);
      // A false result means that the course was accepted, so a refusal by either step fails the
      // test.
      EXPECT_FALSE(collect_course(tables, courses[c],
                                  name.empty() ? "C" + std::to_string(++k) : name, {}, kept[c]));
    }
    for (const CollectedCourse& c : kept) EXPECT_FALSE(gather_course(tables, c, {}));
    order_students(tables);
    // The plan needs the most slots used by any student, which is known only once all courses are
    // gathered. If the page is refused there is no plan, and value() throws instead of letting the
    // test go on with an empty one.
    plan = plan_pages(options, set_up, tables.max_slots_used).plan.value();
  }

  // The reports of every student in order, as one file holds them.
  std::string write() {
    std::string out;
    // The writer puts its counts into the totals and the averages into the tables of this Report,
    // so write() changes both. The tests call it once for each Report.
    ReportPageWriter writer(options, set_up, plan, tables, totals);
    // Follows student_order and not the order of the rows. The flag tells the writer which student
    // is the last, after whom no further report comes to fill the page.
    for (std::size_t k = 0; k < tables.student_order.size(); ++k)
      writer.write_student_report(tables.student_order[k], k + 1 == tables.student_order.size(),
                                  out);
    return out;
  }
};

CourseData named(const std::string& name, const std::string& description,
                 const std::vector<ReportStudentRow>& rows) {
  CourseData c = report_course(description, rows);
  c.set_header_line(2, name);  // the test's way of naming the course
  return c;
}

// Ends every line, the last one too, so that the text of two reports can be joined with a plain +.
std::string crlf(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Together with pass mark 50 these raise the course marks from 45 to 49 and turn a true 50 into
// 51. <FF> gives each report a page of 62 lines. The blank before the 5 is accepted, and another
// test leaves it out.
const Lines MANUAL_EXAMPLE = {
    "<H>Lakeview Secondary School",
    "<D>June 1995",
    "<T>Final Report",
    "<SN>",
    "<HRM>",
    "<ABSENCES BY CLASS>",
    "<COURSE DESCRIPTIONS>",
    "<LETTER GRADES>",
    "<CLIP AVERAGES AT 100%>",
    "<OVERALL AVERAGE>",
    "<RAISED PASS INTERVAL> 5",
    "<COURSE AVG W RAISED PASS>",
    "<EXPLAIN SYMBOLS>",
    "<PASS>Promoted to the next grade.",
    "<FAIL>Please see the principal about summer school.",
    "<TEACHER SIGNATURE>",
    "<PARENT/GUARDIAN SIGNATURE>",
    "<FF>",
};

// One student in six courses, with a mark for each rule: -1 has no score, 48 is raised, 50 is a
// true pass. A row holds name, mark, absences, homeroom and number. Only the first row has the
// last two, and that is enough for the report to show them.
std::vector<CourseData> manual_courses() {
  const std::string john = "Smith, John";
  return {
      named("ENG-2G2", "English, Grade 10", {{john, 72, 3, "A-309", "12345678"}}),
      named("GEOG1", "World Geography", {{john, -1, 0}}),
      named("HIS-AOC1", "Ancient Civilisations", {{john, 48, 5}}),
      named("MATH1G1", "Mathematics, Grade 10", {{john, 85, 2}}),
      named("PHE101", "Physical Education", {{john, 91, 0}}),
      named("SCI-2G1", "General Science, Grade 10", {{john, 50, 4}}),
  };
}

// Compares the whole output, so a change of a single blank fails it. The letter grade goes by the
// mark as raised: the 48 is shown as 50 and gets D, where 48 itself would be an F.
TEST(StudentReport, TheManualsExampleLineForLine) {
  Report r(MANUAL_EXAMPLE, manual_courses());
  Lines expected = {
      "",
      "",
      "",
      "       Lakeview Secondary School                               June 1995",
      "",
      "       Smith, John                HR: A-309             ID: 12345678",
      "",
      "                                 FINAL REPORT",
      "       " + std::string(65, '_'),
      "",
      "       COURSE   GRADE LG ABS COURSE_DESCRIPTION",
      "       " + std::string(65, '-'),
      "       ENG-2G2    72  B    3 English, Grade 10",
      "       GEOG1       *  *    0 World Geography",
      "       HIS-AOC1  50__ D    5 Ancient Civilisations",
      "       MATH1G1    85  A    2 Mathematics, Grade 10",
      "       PHE101     91  A    0 Physical Education",
      "       SCI-2G1   51__ D    4 General Science, Grade 10",
      "",
      "       OVERALL%   70  B  " + std::string(4 + 18, ' '),
      "       " + std::string(65, '-'),
      "       (* = No Score, _50_ = Raised Pass, _51_ = True Pass + 1)",
      "",
      "       COMMENT: " + pad_right("Promoted to the next grade.", 56),
      "",
      "       " + std::string(31, ' ') + "Teacher: " + std::string(25, '_'),
      "",
      "       " + std::string(23, ' ') + "Parent/Guardian: " + std::string(25, '_'),
  };
  while (expected.size() < 60) expected.push_back("");  // padded to 62 lines
  // These two bring the page from 60 to 62 lines, the full length that <FF> plans. The form feed
  // comes after the last CR LF and not in place of it.
  expected.push_back("");
  expected.push_back("");
  EXPECT_EQ(r.write(), crlf(expected) + "\f");
  // The average is taken from the raised marks, without the course that has no score: (72 + 50 +
  // 85 + 91 + 51) / 5 = 69.8, rounded to 70. The marks as entered would give 346 / 5 = 69.2 and so
  // 69.
  EXPECT_EQ(r.tables.overall, std::vector<std::int16_t>{70});
  EXPECT_EQ(r.totals.course_raised, 1);  // 48; the true pass of 50 is not counted
  EXPECT_EQ(r.totals.no_score_marks, 1);
  // The 48 is no failure because it was raised to the pass mark.
  EXPECT_EQ(r.totals.course_failures, 0);
  EXPECT_EQ(r.totals.overall_sum, 70);
  // There is one page of reports, so the count takes in one sheet more than the reports fill.
  EXPECT_EQ(r.totals.sheets, 2);
}

TEST(StudentReport, ACrOrLfOfACourseFileIsABlank) {
  // A damaged course file: line breaks inside the name, homeroom, number and description.
  Report r(MANUAL_EXAMPLE, {named("ENG-2G2", "English,\r\nGrade 10",
                                  {{"Smith,\nJohn", 72, 3, "A\r309", "123\n456"}})});
  const std::string out = r.write();
  EXPECT_NE(out.find("\r\n       Smith, John                HR: A 309             ID: 123 456\r\n"),
            std::string::npos)
      << out;
  // Each CR and each LF becomes a blank of its own, so the CR LF inside the description leaves two
  // more blanks after the comma.
  EXPECT_NE(out.find("ENG-2G2    72  B    3 English,  Grade 10\r\n"), std::string::npos) << out;
  // Every CR ends a line, and every LF is the end of one.
  for (std::size_t at = 0; (at = out.find_first_of("\r\n", at)) != std::string::npos; at += 2) {
    ASSERT_EQ(out.compare(at, 2, "\r\n"), 0) << at;
  }
}

// Two reports share a page here. Only the overall average is raised, with interval 3, so 47 to 49
// become 50 there while the course line keeps the mark as entered. The codes are short tags so
// that their places can be seen in the expected text.
TEST(StudentReport, PrinterCodesTwoPerPageFootersAndTheCuttingLine) {
  SetUpData s = example_set_up();
  s.printer_codes[NAME_ON] = "<b>";
  s.printer_codes[NAME_OFF] = "</b>";
  s.printer_codes[UNDERLINE_ON] = "<u>";
  s.printer_codes[UNDERLINE_OFF] = "</u>";
  s.printer_codes[ENLARGED_ON] = "<w>";
  s.printer_codes[ENLARGED_OFF] = "</w>";
  // The report shows only the first three letters of a label, so Room is printed as Roo.
  s.field_labels = {"Room", "", "", ""};
  const Lines options = {"<PRINTER CODES ENABLED>",
                         "<T>Report",
                         "<HRM>",
                         "<OVERALL AVERAGE>",
                         "<OVERALL AVG W RAISED PASS>",
                         "<RAISED PASS INTERVAL>3",
                         "<TOTAL CREDITS>",
                         "<EXPLAIN SYMBOLS>",
                         "<FAIL>Summer school",
                         "<F>Footer",
                         "<FF2>"};
  Report r(options, {named("ART", "Art", {{"Bo", 40, 1}, {"Ann", 47, 2, "B-1"}})}, s);
  // The report needs 11 + 2 for the title + 1 slot + 2 for the totals + 1 for the symbols + 2 for
  // the comment + 1 for the footer = 20 lines. Two of these fit on 62 lines, so each gets 31.
  ASSERT_EQ(r.plan.lines_per_report, 31);
  ASSERT_EQ(r.plan.title_divisor, 1);
  // The codes take no columns: the name is padded to its width inside its codes, so what follows
  // stays in place. The enlarged title counts double, so REPORT is centred as 12 columns of 65,
  // with 26 blanks before it. The fields for credits and absences are left empty, although the
  // rows carry absences.
  const Lines bo_top = {
      "",
      "",
      "",
      "       <b>Bo                    </b>    " + pad_right("Roo: ____________", 22),
      "",
      "       " + std::string(26, ' ') + "<w>REPORT</w>",
      "       <u>" + std::string(65, ' ') + "</u>",
      "",
      "       COURSE   GRADE" + std::string(8, ' '),
      "       " + std::string(65, '-'),
      "       ART        40" + std::string(9, ' '),
      "",
      "       OVERALL%   40" + std::string(9, ' ') +
          "TOTAL CREDITS: <u>   </u>   ABSENCES: <u>   </u>",
      "       " + std::string(65, '-'),
      "       (* = No Score, <u>50</u> = Raised Pass, <u>51</u> = True Pass + 1)",
      "",
      "       COMMENT: <u>" + pad_right("Summer school", 56) + "</u>",
  };
  // Ann comes first on the page although her row is the second, because the reports follow the
  // order of the students and not of the rows.
  Lines ann = bo_top;
  ann[3] = "       <b>Ann                   </b>    " + pad_right("Roo: B-1", 22);
  ann[10] = "       ART        47" + std::string(9, ' ');
  ann[12] = "       OVERALL%   <u>50</u>" + std::string(9, ' ') +
            "TOTAL CREDITS: <u>   </u>   ABSENCES: <u>   </u>";
  ann[16] = "       COMMENT: <u>" + std::string(56, ' ') + "</u>";  // a raised pass is no fail
  Lines bo = bo_top;
  // Filled up to 28 lines, the footer and the empty line after it make 30. The 31st is the cutting
  // line in the first report and empty in the second, so both have the planned length.
  for (Lines* l : {&ann, &bo}) {
    while (l->size() < 28) l->push_back("");
    l->push_back("       " + std::string(29, ' ') + "Footer");
    l->push_back("");
  }
  ann.push_back("       " + std::string(65, '.'));  // the first of the page
  bo.push_back("");
  // The single form feed stands after the second report, since it ends the page and not each
  // report.
  EXPECT_EQ(r.write(), crlf(ann) + crlf(bo) + "\f");
  // Ann's 47 counts as a raised pass of the year and Bo's 40 as a failure. No mark is counted in
  // both.
  EXPECT_EQ(r.totals.year_raised, 1);
  EXPECT_EQ(r.totals.year_failures, 1);
  EXPECT_EQ(r.totals.sheets, 2);
}

// With <FF0> each report is just its own 12 lines, and the next one follows straight after. No
// option clips the marks, so 112 is shown as it is and gets the top letter grade, while -1 is
// shown as stars.
TEST(StudentReport, WithoutFormFeedsNothingIsPaddedOrEnded) {
  Report r({"<FF0>", "<ABSENCES BY CLASS>", "<H>School", "<LETTER GRADES>"},
           {named("CHE", "Chemistry", {{"Ann", 112, 12}, {"Bo", -1, 0}})});
  const std::string out = r.write();
  EXPECT_EQ(out.find('\f'), std::string::npos);
  EXPECT_EQ(out, crlf({"", "       School", "       Ann" + std::string(23, ' '), "",
                       "       " + std::string(65, '_'), "", "       COURSE   GRADE LG ABS ",
                       "       " + std::string(65, '-'), "       CHE       112  A   12 ",
                       "       " + std::string(65, '-'), "", ""}) +
                     crlf({"", "       School", "       Bo" + std::string(24, ' '), "",
                           "       " + std::string(65, '_'), "", "       COURSE   GRADE LG ABS ",
                           "       " + std::string(65, '-'), "       CHE         *  *    0 ",
                           "       " + std::string(65, '-'), "", ""}));
  EXPECT_EQ(r.totals.no_score_marks, 1);
}

TEST(StudentReport, LineEndsInADamagedFilesTextsAreBlanks) {
  // Three students still (a name is known by its bytes), each on a line of its own.
  Report r({"<FF0>", "<SN>", "<HRM>", "<COURSE DESCRIPTIONS>"},
           {named("ART", "Art\rand\ncrafts\r\n",
                  {{"Ann\nLee", 60, 0, "A\r\n", "1\n2"}, {"Ann\rLee", 70}, {"Ann Lee", 80}})});
  ASSERT_EQ(r.tables.students.size(), 3u);
  const std::string out = r.write();
  std::size_t lines = 0;
  // Checks the pairs from both sides, each CR for the LF after it and each LF for the CR before
  // it, so a lone one of either kind is found. Counting the LFs then gives the number of lines.
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k] == '\r') {
      EXPECT_EQ(out.substr(k, 2), "\r\n") << k;
    } else if (out[k] == '\n') {
      EXPECT_EQ(out.substr(k - 1, 2), "\r\n") << k;
      ++lines;
    }
  }
  EXPECT_EQ(lines, 3 * 13u);  // as many as without the line ends
  // The rows of the other two students hold no homeroom or number, so the next check looks for
  // lines to write on in their place.
  EXPECT_NE(out.find("       Ann Lee                    HR: A                 ID: 1 2\r\n"),
            std::string::npos);
  EXPECT_NE(
      out.find("       Ann Lee                    HR: ____________      ID: ____________\r\n"),
      std::string::npos);
  // Line ends at the very end of the description leave nothing behind: the last word is followed
  // at once by the end of the report line.
  EXPECT_NE(out.find("       ART        60         Art and crafts\r\n"), std::string::npos);
}

// The field is five columns wide in either style, not counting the printer codes, so the columns
// after it stay in line whether or not a mark was raised. Only a mark of four digits makes it
// wider.
TEST(StudentReport, GradeFields) {
  SetUpData s = example_set_up();
  ReportOptions plain, coded;
  coded.printer_codes_enabled = true;
  s.printer_codes[UNDERLINE_ON] = "[";
  s.printer_codes[UNDERLINE_OFF] = "]";
  ReportTables t;
  ReportTotals totals;
  const PagePlan plan;
  // Copied after the underline codes are set, so the next call has codes to take out. The plain
  // writer then marks a raised pass with underscores, while the other one uses the codes that
  // remain in s.
  SetUpData none = s;
  apply_printer_codes(plain, none);
  const ReportPageWriter p(plain, none, plan, t, totals), c(coded, s, plan, t, totals);
  const struct {
    int mark;
    bool raised;
    const char *plain, *coded;
  } cases[] = {{50, true, "50__ ", " [50]  "},
               {100, true, "100_ ", "[100]  "},
               {5, true, " 5__ ", "  [5]  "},
               {7, false, "  7  ", "  7  "},
               {1234, false, "1234  ", "1234  "}};
  for (const auto& k : cases) {
    EXPECT_EQ(p.grade_field(k.mark, k.raised), k.plain) << k.mark;
    EXPECT_EQ(c.grade_field(k.mark, k.raised), k.coded) << k.mark;
  }
}

TEST(StudentReport, CourseLinesOfMarksAndAbsencesBeyondThreeDigitsOrBelowNaught) {
  // Unclipped bonus marks take the top letter grade; a number wider than its columns is shown
  // whole and the line runs on; a damaged negative mark has no letter grade.
  Report r({"<LETTER GRADES>", "<ABSENCES BY CLASS>", "<FF0>"},
           {named("BIG", "b", {{"Ann", 1234, 1500}}), named("NEG", "n", {{"Ann", -2, 7}}),
            named("SMALL", "s", {{"Ann", 7, 999}})});
  const std::string out = r.write();
  EXPECT_NE(out.find("\r\n       BIG       1234  A  1500 \r\n"), std::string::npos) << out;
  // Only -1 is shown as a star. -2 is printed as a number, and its letter grade column stays
  // blank.
  EXPECT_NE(out.find("\r\n       NEG        -2       7 \r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n       SMALL       7  F  999 \r\n"), std::string::npos) << out;
}

// Without one real mark there is nothing to average, so the student has neither passed nor failed,
// and neither of the two comment texts is used.
TEST(StudentReport, EveryMarkNoScoreGivesNoOverallAverageAndNoComment) {
  Report r({"<OVERALL AVERAGE>", "<PASS>Well done", "<FAIL>See me", "<LETTER GRADES>", "<FF0>"},
           {named("A", "a", {{"Ann", -1}}), named("B", "b", {{"Ann", -1}})});
  const std::string out = r.write();
  EXPECT_NE(out.find("       OVERALL%    *  *      "), std::string::npos);
  // The empty comment is as wide as a padded text, 56 columns. It is drawn with underscores here
  // because printer codes are off; with them on it is 56 underlined blanks.
  EXPECT_NE(out.find("       COMMENT: " + std::string(56, '_')), std::string::npos);
  // The average is kept as -1, the same value as a mark without a score, and the student is
  // counted in overall_no_score.
  EXPECT_EQ(r.tables.overall, std::vector<std::int16_t>{-1});
  EXPECT_EQ(r.totals.overall_no_score, 1);
  EXPECT_EQ(r.totals.no_score_marks, 2);
}

}  // namespace
}  // namespace orvu
