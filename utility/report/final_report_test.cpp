/*
 * Checks the report's name and number helpers, then runs whole final reports over courses held in
 * memory and compares files and console text with literal expectations. A ReportRun puts
 * REPORT.CFG on a memory disk; run() passes every course to collect, calls gather_next as often,
 * calls finish once and commits the disk. Limits, earlier files, keys and disk failures must be
 * set before run(), which builds the FinalReport from copies of the set-up and limits. An empty
 * result from run() means that finish returned, a value that the run was ended on the way.
 */
#include "utility/report/final_report.h"

#include <gtest/gtest.h>

#include "testing/console_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/report_fixture.h"
#include "utility/report/report_summary.h"

namespace orvu {
namespace {

using fixtures::report_course;
using fixtures::ReportStudentRow;
using Lines = std::vector<std::string>;

TEST(ReportFiles, NamesAndCounts) {
  EXPECT_EQ(report_file_name(1), "REPORT01.FIN");
  EXPECT_EQ(report_file_name(10), "REPORT10.FIN");
  // A file takes up to 100 students, so the 101st opens a second one; the one-file option gives 1
  // whatever the number of students.
  EXPECT_EQ(report_file_count(100, false), 1);
  EXPECT_EQ(report_file_count(101, false), 2);
  EXPECT_EQ(report_file_count(250, true), 1);
  // One decimal at most: 12.46 rounds to 12.5, a zero decimal is dropped with its point, and a
  // zero before the point is dropped too. The summary's expected figures rely on this form.
  EXPECT_EQ(one_decimal(12.46), "12.5");
  EXPECT_EQ(one_decimal(3.0), "3");
  EXPECT_EQ(one_decimal(0.5), ".5");
  EXPECT_EQ(percent(0.053), "5.3%");
  EXPECT_EQ(percent(1.0 / 3), "33.3%");
}

// No printer codes are set, so printer_init() adds nothing at the start of a file and the summary
// names its codes as NONE. The pass mark of 50 and the grade bounds decide the letters and
// failures expected below.
SetUpData school_set_up() {
  SetUpData s;
  s.pass_mark = 50;
  s.printer_name = "Dot matrix";
  s.field_labels = {"HR", "ID", "", ""};
  s.letter_grades = {{"A", 80, 100}, {"B", 65, 79}, {"C", 50, 64}, {"F", 0, 49}};
  return s;
}

std::string crlf(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A run of the report over courses in memory: both walks, then the final step.
struct ReportRun : ConsoleFixture {
  // Must stay declared before `report`, which keeps a reference to it: members are destroyed in
  // reverse order, so the FinalReport goes first.
  platform::MemoryFileSystem disk;
  SetUpData set_up = school_set_up();
  ReportLimits limits;
  // Empty until run() builds it, which lets a test change `set_up` and `limits` after the
  // constructor.
  std::optional<FinalReport> report;
  // Stays false when the run is ended inside finish, since the assignment in run() is then never
  // reached.
  bool written = false;

  // Joined directly to file names, here and in FinalReport, so it needs its closing separator
  // unless it is empty.
  std::string dir = "G/";

  explicit ReportRun(const std::string& config, bool screen = false,
                     const std::string& folder = "G/")
      : ConsoleFixture(screen), dir(folder) {
    disk.add_file(dir + "REPORT.CFG", config);
  }
  std::optional<int> run(const std::vector<CourseData>& courses) {
    report.emplace(disk, console, dir, set_up, limits);
    const std::optional<int> ended = ends([&] {
      int k = 0;
      for (const CourseData& c : courses) report->collect(c, "C" + std::to_string(++k));
      // Starts only after every course has been collected, as in a real run with its two walks:
      // gather_next takes the kept courses in the order of collect, one a call.
      for (std::size_t n = 0; n < courses.size(); ++n) report->gather_next();
      // Local to the callback, so on a normal return the targets are gone before the disk is
      // committed.
      JobTargets targets(disk, dir);
      written = report->finish(targets);
    });
    // However the run ends, the report files completed take their names.
    disk.commit();
    return ended;
  }
  std::string file(int k) const {
    return disk.contents(dir + report_file_name(k)).value_or("<none>");
  }
};

// Makes `count` students with one course mark each. Marks run from 40 to 99 and absences from 0 to
// 2, both repeating. The number in the name has three digits, so names sort in number order and
// "Student 100" matches just one of them.
std::vector<CourseData> students(int count) {
  std::vector<ReportStudentRow> rows;
  for (int k = 0; k < count; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "Student %03d", k);
    rows.push_back({name, 40 + k % 60, k % 3});
  }
  std::vector<CourseData> courses;
  // Courses take 40 students each and the last one the rest: 101 students give courses of 40, 40
  // and 21. The std::min keeps the end iterator inside `rows`. A count of 0 gives no course at
  // all, for which finish would return false.
  for (std::size_t at = 0; at < rows.size(); at += 40)
    courses.push_back(report_course(
        "Course", std::vector<ReportStudentRow>(
                      rows.begin() + static_cast<long>(at),
                      rows.begin() + static_cast<long>(std::min(rows.size(), at + 40)))));
  return courses;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search goes on one character after each hit, so overlapping matches would count as well.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FinalReport, AHundredStudentsToAFileAndTheSummaryInTheLast) {
  // With <FF> each student's page ends in a form feed, so counting form feeds counts pages: 100 in
  // the first file, then 1 + 1 in the second, which makes the 102 sheets.
  ReportRun r("<FF>\r\n");
  ASSERT_FALSE(r.run(students(101)));
  EXPECT_TRUE(r.written);
  EXPECT_EQ(count_of(r.file(1), "\f"), 100u);
  EXPECT_EQ(count_of(r.file(1), "SUMMARY"), 0u);
  EXPECT_EQ(count_of(r.file(2), "\f"), 2u);  // one student's page and the summary's
  EXPECT_EQ(count_of(r.file(2), "Student 100"), 1u);
  EXPECT_NE(r.file(2).find("       2 REPORTnn.FIN file(s), 102 sheets of paper required.\r\n"),
            std::string::npos);
  EXPECT_EQ(r.console.texts(),
            (Lines{"Printing G/REPORT01.FIN to file...", "Printing G/REPORT02.FIN to file...", "",
                   "102 sheets of paper required to print all 2 REPORTnn.FIN file(s).",
                   "To print a file, be sure the print head is at the perforation",
                   "(if it's a dot matrix printer), and type at the shell prompt:", "",
                   "lp -o raw G/REPORTnn.FIN   (where nn is the file number, e.g. 01)", "",
                   "Another printer than the default: lp -d NAME -- see manual.", "",
                   "To view the same file on screen, type:", "",
                   "iconv -f CP437 -t UTF-8 G/REPORTnn.FIN | less"}));
  EXPECT_EQ(r.console.lines()[0].colour(), COLOUR_YELLOW);
  EXPECT_EQ(r.console.lines()[3].colour(), COLOUR_LIGHT_CYAN);

  // <FF0> turns form feeds off, and with them the line about sheets of paper. The printing advice
  // therefore moves up to index 2, after the "Printing" line and a blank one.
  ReportRun one("<ONE REPORT.FIN>\r\n<FF0>\r\n");
  ASSERT_FALSE(one.run(students(250)));
  EXPECT_EQ(count_of(one.file(1), "Student "), 250u);
  EXPECT_EQ(one.file(2), "<none>");
  EXPECT_EQ(one.file(1).find('\f'), std::string::npos);
  EXPECT_EQ(one.console.texts()[2],
            "To print a file, be sure the print head is at the perforation");
}

TEST(FinalReport, TheClosingCommandsNameTheReportsFolderUnlessItIsTheCurrentOne) {
  // A current folder, written as nothing or as "./", disappears from the command, and a backslash
  // comes out as a slash. A blank or an apostrophe brings single quotes around the whole path; an
  // apostrophe inside closes the quotes, stands escaped and opens them again.
  const struct {
    const char* dir;
    const char* files;  // as the commands name them
  } cases[] = {
      {"", "REPORTnn.FIN"},
      {"./", "REPORTnn.FIN"},
      {"Marks/", "Marks/REPORTnn.FIN"},
      {"marks\\", "marks/REPORTnn.FIN"},
      {"Mes Notes/\x90t\x82 2027/", "'Mes Notes/\x90t\x82 2027/REPORTnn.FIN'"},
      {"Pat's/", "'Pat'\\''s/REPORTnn.FIN'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    ReportRun r("<FF>\r\n", false, c.dir);
    ASSERT_FALSE(r.run(students(2)));
    // Kept in a variable so that begin() and end() below belong to the same vector.
    const Lines texts = r.console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "lp -o raw " + std::string(c.files) +
                            "   (where nn is the file number, e.g. 01)"),
              texts.end());
    EXPECT_EQ(texts.back(), "iconv -f CP437 -t UTF-8 " + std::string(c.files) + " | less");
  }
}

// The interval of 5 below the pass mark of 50 gives the raised range 45 to 49. Several figures are
// quotients: 3 students / 2 courses = 1.5, 1 failure / 4 marks = 25%, 10 absences / 3 students =
// 3.3. The 1.3 courses per student is 4 / 3, so the -1 is not counted; 5 / 3 would show as 1.7.
// The 4 sheets are three students' pages and the summary.
TEST(FinalReport, TheSummaryOfASmallRun) {
  ReportRun r(
      "<CLIP AVERAGES AT 100%>\r\n<OVERALL AVERAGE>\r\n<RAISED PASS INTERVAL>5\r\n"
      "<COURSE AVG W RAISED PASS>\r\n<FF>\r\n");
  // Course marks 47 (raised to 50), 105 (clipped), -1, 30 (a failure), 50 (shown 51).
  ASSERT_FALSE(r.run({report_course("A", {{"Ann", 47, 2}, {"Bo", 105, 1}}),
                      report_course("B", {{"Ann", -1, 0}, {"Bo", 30, 4}, {"Cy", 50, 3}})}));
  const std::string file = r.file(1);
  // The file's last character is the form feed that ends the summary. Starting the backward search
  // at size - 2 skips it and finds the one that ends the last student's page.
  const std::size_t at = file.rfind("\f", file.size() - 2);
  ASSERT_NE(at, std::string::npos);
  // The deviation of 6.9 fits the whole-number mean of 55: the differences -5, 10 and -4 give
  // squares of 141 in sum, 141 / 3 = 47, and the root is 6.86. From the unrounded mean of 55.33 it
  // would be 6.85 before rounding to one decimal, more exactly 6.848, and show as 6.8.
  EXPECT_EQ(file.substr(at + 1),
            crlf({"",
                  "",
                  "       %%%%%%%%%%%%%%%%%%%%%%%%%%%% SUMMARY %%%%%%%%%%%%%%%%%%%%%%%%%%%%",
                  "",
                  "       Course averages clipped at 100%",
                  "       Clipping of overall averages at 100% DISABLED.",
                  "       Course averages from 45% - 49% raised to 50%, and",
                  "         a true pass of 50% raised to 51%",
                  "       Overall averages with `raised passes' DISABLED.",
                  "       (All raised scores are underlined)",
                  "       1 REPORTnn.FIN file(s), 4 sheets of paper required.",
                  "       Printer codes used in this file: NONE",
                  "",
                  "                  Number of students: 3",
                  "           Number of courses offered: 2",
                  "       Mean # of students per course: 1.5",
                  "       Mean # of courses per student: 1.3",
                  "        Total number of course marks: 5",
                  "         Number of course marks >= 0: 4",
                  "        Number of course `no scores': 1",
                  "           # of course raised passes: 1",
                  "           Number of course failures: 1",
                  "       Percentage of course failures: 25%",
                  "        Number of year raised passes: N/A",
                  "             Number of year failures: 0",
                  "         Percentage of year failures: 0%",
                  "       Num. of overall averages >= 0: 3",
                  "         Overall average `no scores': 0",
                  "                Mean overall average: 55%",
                  "                   Mean letter grade: C  ",  // left-justified in 2, and a blank
                  "       Std. Dev. of overall averages: 6.9",
                  "                      Total absences: 10",
                  "            Mean absences per course: 5",
                  "           Mean absences per student: 3.3",
                  "",
                  "       %%%%%%%%%%%%%%%%%%%%%%%%%%%% SUMMARY %%%%%%%%%%%%%%%%%%%%%%%%%%%%"}) +
                "\f");
  // Overall averages: Ann 50, Bo (100 + 30) / 2 = 65, Cy 51; their mean 166 / 3 is 55.
}

// The summary's figure lines (after the indent) that begin with `label`.
std::string figure(const std::string& file, const std::string& label) {
  // Takes the first match in the whole file, students' pages included. The ": " fixes where the
  // label ends but not where it begins, so a label that is the tail of a longer one could find the
  // wrong line.
  const std::size_t at = file.find(label + ": ");
  if (at == std::string::npos) return "<none>";
  const std::size_t start = at + label.size() + 2;
  // Blanks at the end of the value are kept. Without a CR LF after it, the length is still large
  // enough for substr to run to the end of the file.
  return file.substr(start, file.find("\r\n", start) - start);
}

TEST(FinalReport, FiguresThatHaveNoValue) {
  // Without the overall average every year figure is N/A.
  ReportRun plain("<FF0>\r\n");
  // Both marks are -1, so there are no marks of 0 or more to divide by, and the share of failures
  // is N/A instead of a percentage.
  ASSERT_FALSE(plain.run({report_course("A", {{"Ann", -1}, {"Bo", -1}})}));
  const std::string file = plain.file(1);
  for (const char* label :
       {"Number of year failures", "Percentage of year failures", "Num. of overall averages >= 0",
        "Overall average `no scores'", "Mean overall average", "Mean letter grade",
        "Std. Dev. of overall averages", "# of course raised passes",
        "Number of year raised passes"})
    EXPECT_EQ(figure(file, label), "N/A") << label;
  // No course mark at all: no share of course failures.
  EXPECT_EQ(figure(file, "Percentage of course failures"), "N/A");
  EXPECT_EQ(figure(file, "Number of course marks >= 0"), "0");
  EXPECT_EQ(file.find("sheets of paper required"), std::string::npos);

  // With it, students without any average give a mean of 0% and no deviation.
  ReportRun none("<OVERALL AVERAGE>\r\n<FF0>\r\n");
  ASSERT_FALSE(none.run({report_course("A", {{"Ann", -1}, {"Bo", -1}})}));
  EXPECT_EQ(figure(none.file(1), "Mean overall average"), "0%");
  EXPECT_EQ(figure(none.file(1), "Std. Dev. of overall averages"), "*");
  // The mean of 0% falls into the F entry of school_set_up, 0 to 49, so a letter is shown even
  // though nobody has an average.
  EXPECT_EQ(figure(none.file(1), "Mean letter grade"), "F  ");
  EXPECT_EQ(figure(none.file(1), "Overall average `no scores'"), "2");
}

TEST(FinalReport, EarlierReportFilesAreReplacedOnlyWhenTheUserSaysSo) {
  const auto prepared = [](const std::string& keys) {
    auto r = std::make_unique<ReportRun>("<FF>\r\n");
    r->disk.add_file("G/REPORT01.FIN", "old one");
    // Three students need one file, and ask_to_overwrite looks only at the names up to that count,
    // so this file is neither asked about nor touched.
    r->disk.add_file("G/REPORT05.FIN", "old five");  // more than this run needs
    r->keys.text(keys);
    return r;
  };
  // The x is neither Y nor N: it is echoed in upper case and the question comes again, until the n
  // ends the run.
  auto no = prepared("xn");
  EXPECT_EQ(no->run(students(3)), 0);
  EXPECT_EQ(no->file(1), "old one");
  EXPECT_EQ(no->console.texts(), (Lines{"G/REPORT01.FIN already exists.", "",
                                        "Overwrite existing REPORTnn.FIN file(s)? (y/n) X",
                                        "Overwrite existing REPORTnn.FIN file(s)? (y/n) N", ""}));
  EXPECT_EQ(no->console.lines()[0].colour(), COLOUR_LIGHT_RED);
  EXPECT_EQ(no->console.beeps(), 3);  // each question, and the refusal

  auto yes = prepared("y");
  ASSERT_FALSE(yes->run(students(3)));
  EXPECT_NE(yes->file(1).find("Student 002"), std::string::npos);
  EXPECT_EQ(yes->file(5), "old five");
  EXPECT_EQ(yes->console.texts()[2], "Overwrite existing REPORTnn.FIN file(s)? (y/n) Y");
  EXPECT_EQ(yes->console.texts()[3], "");
  EXPECT_EQ(yes->console.texts()[4], "Printing G/REPORT01.FIN to file...");

  // A script that gives no answer replaces nothing, and says so.
  auto silent = prepared("");
  // With no key left, waiting for another answer would loop forever, so the run ends as for a
  // refusal but with its own message.
  EXPECT_EQ(silent->run(students(3)), 0);
  EXPECT_EQ(silent->file(1), "old one");
  EXPECT_EQ(silent->console.texts(),
            (Lines{"G/REPORT01.FIN already exists.", "",
                   "Overwrite existing REPORTnn.FIN file(s)? (y/n) ", "",
                   "No answer came (the input has ended); the REPORTnn.FIN files were left as "
                   "they were.",
                   ""}));
}

TEST(FinalReport, AFailedWriteLeavesNoIncompleteReportFile) {
  // An undisturbed run of the same 250 students gives the file sizes for placing the failure, and
  // the text that the first file must still have.
  ReportRun whole("<FF>\r\n");
  ASSERT_FALSE(whole.run(students(250)));
  ReportRun r("<FF>\r\n");
  // The first file fits on the disk, the second does not.
  r.disk.fail_writes_after(whole.file(1).size() + whole.file(2).size() / 2);
  EXPECT_EQ(r.run(students(250)), 0);
  EXPECT_FALSE(r.written);
  // The first file was closed and kept before the second was begun, so discarding the failed
  // target does not take it away. The third was never opened. Comparing inside EXPECT_TRUE keeps a
  // mismatch from printing whole report files.
  EXPECT_TRUE(r.file(1) == whole.file(1));
  EXPECT_TRUE(r.file(2) == "<none>");
  EXPECT_TRUE(r.file(3) == "<none>");
  const Lines texts = r.console.texts();
  ASSERT_GE(texts.size(), 4u);
  // No hint about free space stands between these lines: it depends on the space measured by
  // free_space, not on the reason for the failed write.
  EXPECT_EQ(Lines(texts.end() - 4, texts.end()),
            (Lines{"", "Aborting -- error writing G/REPORT02.FIN",
                   "(The disk is full: no room for the data or for another file.)", ""}));
  EXPECT_EQ(r.console.beeps(), 1);

  // On a nearly full disk the message says so; a file that cannot be created is named too.
  ReportRun full("<FF>\r\n");
  // One byte under REPORT_LOW_SPACE_BYTES, the largest value that still brings the hint, as 4096
  // itself does not.
  full.disk.set_free_space(4095);
  // Fails in open_report_file, before any text is written, and ends through the same write_failed
  // as a failed write.
  full.disk.fail_create("G/REPORT01.FIN");
  EXPECT_EQ(full.run(students(3)), 0);
  EXPECT_TRUE(full.shows("Aborting -- error writing G/REPORT01.FIN"));
  EXPECT_TRUE(full.shows(" (Check amount of drive space free)"));

  // A file that cannot be deleted after the failure is named.
  ReportRun stuck("<FF>\r\n");
  stuck.disk.fail_writes_after(10);
  // discard() then returns this name as left behind, and write_failed prints a line for it.
  stuck.disk.fail_remove("G/REPORT01.FIN");
  EXPECT_EQ(stuck.run(students(3)), 0);
  EXPECT_TRUE(stuck.shows(
      "The incomplete copy of G/REPORT01.FIN could not be deleted yet; it never takes that name."));
  EXPECT_TRUE(stuck.file(1) == "<none>");  // never named
}

TEST(FinalReport, RefusalsLeaveEveryFileAsItWas) {
  // More than 62 lines.
  std::string config = "<H>a\r\n<H>b\r\n<H>c\r\n<H>d\r\n<T>t\r\n<T>u\r\n";
  for (int k = 0; k < 4; ++k) config += "<BLANK COMMENT LINE>\r\n";
  config += "<TEACHER SIGNATURE>\r\n<PRINCIPAL SIGNATURE>\r\n<PARENT/GUARDIAN SIGNATURE>\r\n";
  ReportRun lines(config);
  lines.disk.add_file("G/REPORT01.FIN", "old");
  // The overwrite question comes before the pages are planned, so a yes is needed to reach the
  // refusal. The old file survives even so, because no target is opened until the plan has been
  // accepted.
  lines.keys.text("y");
  std::vector<fixtures::ReportStudentRow> row = {{"Ann", 70}};
  std::vector<CourseData> courses;
  // Allows the single student all 30 courses, so that the run is stopped by the page length and
  // not by the course limit in gather_next.
  lines.limits.max_courses_per_student = 30;
  for (int k = 0; k < 30; ++k) courses.push_back(report_course("C", row));  // 66 lines
  EXPECT_EQ(lines.run(courses), 0);
  EXPECT_EQ(lines.file(1), "old");
  EXPECT_TRUE(lines.shows("More than 62 lines per report."));
  EXPECT_TRUE(lines.shows("Try removing a few of the Header/Comment/Signature/Footer lines."));

  // Courses without students online.
  ReportRun empty("<FF>\r\n");
  // One course with nobody in it: finish gets past its check for no courses, which would just
  // return false, and aborts at the check for no students.
  EXPECT_EQ(empty.run({report_course("A", {})}), 0);
  EXPECT_TRUE(empty.shows("Aborting -- no students online in the course files."));
  EXPECT_EQ(empty.file(1), "<none>");

  // The limits, met in the walks.
  ReportRun many("<FF>\r\n");
  // The third student exceeds the limit in collect, so the run ends in the first walk and the
  // console holds nothing but the message.
  many.limits.max_students = 2;
  EXPECT_EQ(many.run(students(3)), 0);
  EXPECT_EQ(many.console.texts(), (Lines{"Aborting -- more than 2 students.", ""}));
  EXPECT_EQ(many.console.lines()[0].colour(), COLOUR_LIGHT_RED);
  EXPECT_EQ(many.console.beeps(), 1);
  ReportRun busy("<FF>\r\n");
  busy.limits.max_courses_per_student = 1;
  // Both courses pass collect, as Ann is one student; her second mark exceeds the limit in
  // gather_next.
  EXPECT_EQ(busy.run({report_course("A", {{"Ann"}}), report_course("B", {{"Ann"}})}), 0);
  EXPECT_TRUE(busy.shows("Aborting -- Ann has more than 1 courses."));
  // Ending in a walk leaves only the configuration on the disk, since report files are first
  // opened in finish.
  EXPECT_EQ(busy.disk.all_paths(), Lines{"G/REPORT.CFG"});
}

}  // namespace
}  // namespace orvu
