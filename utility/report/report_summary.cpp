/*
 * Names and counts the report files and builds the summary page as one string. The page goes from
 * the settings of the run to its figures, between two banners, and each line passes through the
 * same helper for its indent and line end. It reads the tables and totals that were filled while
 * the reports were written and changes none of them, so it has to be called after the last
 * student's report.
 */
#include "utility/report/report_summary.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "utility/base/format.h"

namespace orvu {
namespace {

const std::string INDENT(REPORT_INDENT);
// 28 + 9 + 28 = 65 columns.
const std::string BANNER = std::string(28, '%') + " SUMMARY " + std::string(28, '%');
const char* const NOT_APPLICABLE = "N/A";

std::string number(std::int32_t value) {
  return format_long(value);
}

}  // namespace

// At least two digits: 7 gives REPORT07.FIN and 100 gives REPORT100.FIN. The buffer has room for
// numbers of up to five digits, and snprintf would cut a longer name short instead of writing past
// the end.
std::string report_file_name(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "REPORT%02d.FIN", k);
  return name;
}

int report_file_count(int student_count, bool one_file) {
  if (one_file) return 1;
  // Rounds up: 100 students give 199 / 100 = 1 file and 101 give 200 / 100 = 2. Without students
  // the result is 0, whereas the single file above is counted even then.
  return (student_count + STUDENTS_PER_FILE - 1) / STUDENTS_PER_FILE;
}

// Adding 0.5 before floor rounds halves up: 12.46 becomes 124.6, then 125.1, then 125, and so
// 12.5. The value is narrowed to float only after the rounding.
std::string one_decimal(double v) {
  return format_real(static_cast<float>(std::floor(v * 10 + 0.5) / 10));
}

// Takes a share and not a percentage: 0.0526 x 1000 = 52.6 rounds to 53, which gives 5.3%. The
// factor 1000 is 100 for the percentage times 10 for the decimal that is kept.
std::string percent(double v) {
  return format_real(static_cast<float>(std::floor(v * 1000 + 0.5) / 10)) + "%";
}

namespace {

// A line of the summary: indented unless it is empty, and ended with CR LF.
void put_line(std::string& out, std::string_view text) {
  if (!text.empty()) out += INDENT;
  out += text;
  out += "\r\n";
}

// How the averages of `what` ("Course" or "Overall") were raised to a pass, or that they
// were not.
void put_raised_lines(std::string& out, const char* what, bool on, int pass, int interval) {
  // With pass 50 and interval 5 the lines say that 45% - 49% were raised to 50%, and a true pass
  // of 50% to 51%.
  if (on) {
    put_line(out, std::string(what) + " averages from " + number(pass - interval) + "% - " +
                      number(pass - 1) + "% raised to " + number(pass) + "%, and");
    put_line(out, "  a true pass of " + number(pass) + "% raised to " + number(pass + 1) + "%");
  } else {
    put_line(out, std::string(what) + " averages with `raised passes' DISABLED.");
  }
}

// What the reports were written with: the clipping, the raised passes, the paper and the
// printer codes.
void put_settings(std::string& out, const ReportOptions& o, const SetUpData& set_up,
                  const ReportTotals& totals, int file_count) {
  // An interval of 0 turns raising off for both kinds of average, whatever their own options say.
  const int interval = o.raised_pass_interval;
  const int pass = set_up.pass_mark;
  put_line(out, o.clip_course_marks ? "Course averages clipped at 100%"
                                    : "Clipping of course averages at 100% DISABLED.");
  // Clipping the overall averages means something only when they are worked out, so without that
  // option the line says DISABLED even if clipping was asked for. The raised overall averages
  // below follow the same rule.
  put_line(out, o.overall_average && o.clip_overall_average
                    ? "Overall averages clipped at 100%"
                    : "Clipping of overall averages at 100% DISABLED.");
  put_raised_lines(out, "Course", interval != 0 && o.course_raised_pass, pass, interval);
  put_raised_lines(out, "Overall", interval != 0 && o.overall_raised_pass && o.overall_average,
                   pass, interval);
  if (o.any_raised_pass()) put_line(out, "(All raised scores are underlined)");
  // Without form feeds the reports are not divided into pages, so there is no number of sheets to
  // give.
  if (o.page_mode != PageMode::NoFormFeeds) {
    put_line(out, number(file_count) + " REPORTnn.FIN file(s), " + number(totals.sheets) +
                      " sheets of paper required.");
  }
  put_line(out, "Printer codes used in this file: " +
                    (o.printer_codes_enabled ? set_up.printer_name : std::string("NONE")));
}

// The students' overall averages taken together: their mean, its letter grade, and the
// standard deviation of the averages that are not `no scores' ("*" where there is none).
struct OverallFigures {
  std::int32_t mean = 0;
  std::string mean_grade = "*";
  std::string deviation = "*";
};

OverallFigures overall_figures(const ReportTables& tables, const ReportTotals& totals,
                               const SetUpData& set_up) {
  OverallFigures figures;
  const int students = static_cast<int>(tables.students.size());
  // Without students the mean stays 0 and nothing is divided by zero. Otherwise it is rounded to a
  // whole number, halves up: a sum of 145 for two students is 72.5 and gives 73.
  if (students > 0)
    figures.mean = static_cast<std::int32_t>(
        std::floor(static_cast<double>(totals.overall_sum) / students + 0.5));
  // The star stays when no entry covers the mean, as with an empty list of grades.
  if (const LetterGrade* grade = letter_grade_of(figures.mean, set_up.letter_grades))
    figures.mean_grade = pad_right(grade->symbol, 2) + " ";
  // Sums the squared distances from the rounded mean and divides by the number of averages, not by
  // one less. For 70 and 75 the mean is 73, so (9 + 4) / 2 = 6.5, and its root is shown as 2.5.
  double squares = 0;
  int averaged = 0;
  for (std::int16_t average : tables.overall) {
    if (average < 0) continue;
    squares += static_cast<double>(average - figures.mean) * (average - figures.mean);
    ++averaged;
  }
  // When each average is a `no score' there is nothing to divide by, and the star stays.
  if (averaged > 0) figures.deviation = one_decimal(std::sqrt(squares / averaged));
  return figures;
}

// The figures of the run, one to a line.
void put_figures(std::string& out, const ReportOptions& o, const ReportTables& tables,
                 const ReportTotals& totals, const OverallFigures& averages) {
  const int students = static_cast<int>(tables.students.size());
  const int courses = static_cast<int>(tables.courses.size());
  const int interval = o.raised_pass_interval;
  const bool overall = o.overall_average;
  // Both arguments are worked out before the call, so a figure is computed even when its option is
  // off, and then replaced by N/A.
  const auto when = [](bool on, const std::string& value) {
    return on ? value : std::string(NOT_APPLICABLE);
  };
  // The labels are padded on the left to one width so that the values start in the same column,
  // and a new label has to keep to it. The means divide as double because int division would lose
  // the fraction: 25 students in 10 courses is 2.5 and not 2.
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
      {"         Mean overall average: ", when(overall, number(averages.mean) + "%")},
      {"            Mean letter grade: ", when(overall, averages.mean_grade)},
      {"Std. Dev. of overall averages: ", when(overall, averages.deviation)},
      {"               Total absences: ", number(tables.total_absences)},
      {"     Mean absences per course: ",
       one_decimal(static_cast<double>(tables.total_absences) / courses)},
      {"    Mean absences per student: ",
       one_decimal(static_cast<double>(tables.total_absences) / students)},
  };
  for (const auto& [label, value] : figures) put_line(out, label + value);
}

}  // namespace

std::string report_summary(const ReportOptions& o, const SetUpData& set_up,
                           const ReportTables& tables, const ReportTotals& totals,
                           const PagePlan& plan, int file_count) {
  std::string out;
  put_line(out, "");
  put_line(out, "");
  put_line(out, BANNER);
  put_line(out, "");
  put_settings(out, o, set_up, totals, file_count);
  put_line(out, "");
  // The overall figures are worked out even if the option for them is off, as put_figures then
  // shows N/A in their place.
  put_figures(out, o, tables, totals, overall_figures(tables, totals, set_up));
  put_line(out, "");
  put_line(out, BANNER);
  // Ends the summary as the plan ends a page of reports, with a form feed, or with nothing under
  // <FF0>.
  out += plan.page_end;
  return out;
}

}  // namespace orvu
