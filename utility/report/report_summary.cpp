/*
 * Builds the summary page that closes a run: the settings in force, then a column of figures about
 * students, courses, marks and absences, between two banners. The figures come from the tables and
 * from the totals that the report writer adds to, so the summary can be made only after the last
 * report is written. It changes none of its inputs and returns the text. Small helpers name and
 * count the report files and round the numbers.
 */
#include "utility/report/report_summary.h"

#include <cmath>
#include <cstdio>

#include "utility/base/format.h"

namespace orvu {
namespace {

const std::string INDENT(REPORT_INDENT);
// 28 + 9 + 28 = 65 columns, the full report width.
const std::string BANNER = std::string(28, '%') + " SUMMARY " + std::string(28, '%');
// Stands for a figure whose option is off; "*" is used where the option is on but there is no
// value.
const char* const NOT_APPLICABLE = "N/A";

std::string number(std::int32_t value) {
  return format_long(value);
}

}  // namespace

std::string report_file_name(int k) {
  char name[16];
  // At least two digits: 1 gives REPORT01.FIN and 100 gives REPORT100.FIN. The buffer has room for
  // five digits, and `snprintf` cuts off what is longer.
  std::snprintf(name, sizeof name, "REPORT%02d.FIN", k);
  return name;
}

int report_file_count(int student_count, bool one_file) {
  if (one_file) return 1;
  // Rounds up, so one student beyond a full file opens another. No students give 0 files here, but
  // 1 with `one_file`.
  return (student_count + STUDENTS_PER_FILE - 1) / STUDENTS_PER_FILE;
}

// Rounds halves upwards: 2.25 becomes 22.5, then 23, then 2.3.
std::string one_decimal(double v) {
  return format_real(static_cast<float>(std::floor(v * 10 + 0.5) / 10));
}

// Takes a share, not a percentage: 0.1234 becomes 123.4, is rounded to 123 and shown as 12.3%.
std::string percent(double v) {
  return format_real(static_cast<float>(std::floor(v * 1000 + 0.5) / 10)) + "%";
}

std::string report_summary(const ReportOptions& o, const SetUpData& set_up,
                           const ReportTables& tables, const ReportTotals& totals,
                           const PagePlan& plan, int file_count) {
  std::string out;
  const auto line = [&](const std::string& text) {
    // Blank lines get no indent, so they hold nothing but the line end.
    if (!text.empty()) out += INDENT;
    out += text;
    out += "\r\n";
  };
  const int interval = o.raised_pass_interval;
  const int pass = set_up.pass_mark;
  // With pass mark 50 and interval 5 this prints the band 45% - 49% raised to 50%, and the true
  // pass of 50% raised to 51%. Callers pass `on` as false for an interval of 0, since the band
  // would then be empty.
  const auto raised_lines = [&](const char* what, bool on) {
    if (on) {
      line(std::string(what) + " averages from " + number(pass - interval) + "% - " +
           number(pass - 1) + "% raised to " + number(pass) + "%, and");
      line("  a true pass of " + number(pass) + "% raised to " + number(pass + 1) + "%");
    } else {
      line(std::string(what) + " averages with `raised passes' DISABLED.");
    }
  };

  line("");
  line("");
  line(BANNER);
  line("");
  line(o.clip_course_marks ? "Course averages clipped at 100%"
                           : "Clipping of course averages at 100% DISABLED.");
  line(o.overall_average && o.clip_overall_average
           ? "Overall averages clipped at 100%"
           : "Clipping of overall averages at 100% DISABLED.");
  raised_lines("Course", interval != 0 && o.course_raised_pass);
  raised_lines("Overall", interval != 0 && o.overall_raised_pass && o.overall_average);
  if (o.any_raised_pass()) line("(All raised scores are underlined)");
  // Without form feeds there are no pages, so a number of sheets would mean nothing.
  if (o.page_mode != PageMode::NoFormFeeds) {
    line(number(file_count) + " REPORTnn.FIN file(s), " + number(totals.sheets) +
         " sheets of paper required.");
  }
  line("Printer codes used in this file: " +
       (o.printer_codes_enabled ? set_up.printer_name : std::string("NONE")));
  line("");

  const int students = static_cast<int>(tables.students.size());
  const int courses = static_cast<int>(tables.courses.size());
  const bool overall = o.overall_average;
  const std::int32_t mean =
      students > 0 ? static_cast<std::int32_t>(
                         std::floor(static_cast<double>(totals.overall_sum) / students + 0.5))
                   : 0;
  // Stays "*" when no letter grade holds the mean.
  std::string mean_grade = "*";
  if (const LetterGrade* grade = letter_grade_of(mean, set_up.letter_grades))
    mean_grade = pad_right(grade->symbol, 2) + " ";
  std::string deviation = "*";
  double squares = 0;
  int averaged = 0;
  for (std::int16_t average : tables.overall) {
    // A negative average marks a student without one, who is left out of both the squares and the
    // count.
    if (average < 0) continue;
    squares += static_cast<double>(average - mean) * (average - mean);
    ++averaged;
  }
  // The squares are taken around the rounded mean: averages 50 and 70 with mean 60 give 200 / 2 =
  // 100 and a deviation of 10. With nobody averaged the "*" stays and nothing is divided by zero.
  if (averaged > 0) deviation = one_decimal(std::sqrt(squares / averaged));
  // The value is worked out before the call even when `on` is false. A share of 0 / 0 is then a
  // floating-point NaN that is dropped in favour of N/A.
  const auto when = [](bool on, const std::string& value) {
    return on ? value : std::string(NOT_APPLICABLE);
  };

  // The labels are padded on the left to 31 characters so that the values line up. `marks_present`
  // counts only marks of 0 or more, which is why the total adds the missing scores.
  const std::pair<const char*, std::string> figures[] = {
      {"           Number of students: ", number(students)},
      {"    Number of courses offered: ", number(courses)},
      {"Mean # of students per course: ", one_decimal(static_cast<double>(students) / courses)},
      {"Mean # of courses per student: ",
       one_decimal(static_cast<double>(tables.marks_present) / students)},
      {" Total number of course marks: ", number(totals.no_score_marks + tables.marks_present)},
      {"  Number of course marks >= 0: ", number(tables.marks_present)},
      {" Number of course `no scores': ", number(totals.no_score_marks)},
      {"    # of course raised passes: ",
       when(interval != 0 && o.course_raised_pass, number(totals.course_raised))},
      {"    Number of course failures: ", number(totals.course_failures)},
      // Without any course mark there is no share of failures to give.
      {"Percentage of course failures: ",
       when(tables.marks_present > 0,
            percent(static_cast<double>(totals.course_failures) / tables.marks_present))},
      {" Number of year raised passes: ",
       when(interval != 0 && o.overall_raised_pass, number(totals.year_raised))},
      {"      Number of year failures: ", when(overall, number(totals.year_failures))},
      {"  Percentage of year failures: ",
       when(overall, percent(static_cast<double>(totals.year_failures) / students))},
      {"Num. of overall averages >= 0: ",
       when(overall, number(students - totals.overall_no_score))},
      {"  Overall average `no scores': ", when(overall, number(totals.overall_no_score))},
      {"         Mean overall average: ", when(overall, number(mean) + "%")},
      {"            Mean letter grade: ", when(overall, mean_grade)},
      {"Std. Dev. of overall averages: ", when(overall, deviation)},
      {"               Total absences: ", number(tables.total_absences)},
      {"     Mean absences per course: ",
       one_decimal(static_cast<double>(tables.total_absences) / courses)},
      {"    Mean absences per student: ",
       one_decimal(static_cast<double>(tables.total_absences) / students)},
  };
  for (const auto& [label, value] : figures) line(label + value);

  line("");
  line(BANNER);
  // Ends the summary's own page, the one sheet that `totals.sheets` starts with; empty with <FF0>.
  out += plan.page_end;
  return out;
}

}  // namespace orvu
