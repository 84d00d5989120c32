// One student's final report: the lines of text (for a printer) that show the student's
// name, the school's header, title and footer texts, one line per course with its mark,
// the overall average, comments and signature blanks, filled out with empty lines to the
// planned length. Also the rules for the marks (clipping at 100, raised passes, letter
// grades, the overall average) and the planning of the pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utility/gradebook/set_up_file.h"
#include "utility/report/report_options.h"
#include "utility/report/report_tables.h"

namespace orvu {

// A page holds this many lines.
inline constexpr int LINES_PER_PAGE = 62;
inline constexpr char FORM_FEED = '\f';
// Every printed line starts with this.
inline constexpr std::string_view REPORT_INDENT = "       ";
inline constexpr int REPORT_WIDTH = 65;  // columns after the indent (up to column 72)

struct RaisedMark {
  int mark = 0;
  bool raised = false;
};

// A mark from `interval` below the pass mark up to just below it is raised to the pass mark
// (a raised pass); a mark equal to the pass mark is shown one higher (so that a printed pass
// mark always means a raised pass). Nothing is raised when the pass mark less the interval
// is below 0.
RaisedMark raise_mark(int mark, int pass_mark, int interval);

// The first letter grade whose bounds hold the mark; a mark above 100 that the first
// (top) grade does not hold takes it too. Nothing when no grade holds the mark.
const LetterGrade* letter_grade_of(int mark, const std::vector<LetterGrade>& grades);

struct PagePlan {
  int lines_per_report = 0;  // every report is padded to this many lines; 0 = no padding
  int reports_per_page = 0;  // 0 = no page structure
  std::string page_end;      // a form feed, or nothing with <FF0>
  int title_divisor = 2;     // 1 when titles are printed enlarged (two columns a letter)
};

// The lines a report is planned to take, for the student with the most courses.
int planned_report_lines(const ReportOptions& options, int max_slots_used);

struct PagePlanResult {
  std::optional<PagePlan> plan;
  std::vector<std::string> refusal;  // the lines shown when the report cannot be planned
};

// Plans the pages: the length of every report and how many go on a page. A report of more
// than 62 lines is refused unless each goes on a page of its own (<FF>). Titles longer than
// 31 characters cannot be printed enlarged: the enlarged-print code of `set_up` is then
// emptied for the whole run.
PagePlanResult plan_pages(const ReportOptions& options, SetUpData& set_up, int max_slots_used);

// The figures of the whole run that the summary shows.
struct ReportTotals {
  int sheets = 1;                     // pages, the summary's page included
  std::int32_t no_score_marks = 0;    // course marks of -1
  std::int32_t course_raised = 0;     // course marks raised to a pass
  std::int32_t course_failures = 0;   // printed course marks from 0 to the pass mark - 1
  std::int32_t overall_no_score = 0;  // students without an overall average
  std::int32_t year_raised = 0;       // overall averages raised to a pass
  std::int32_t year_failures = 0;     // printed overall averages below the pass mark
  std::int32_t overall_sum = 0;       // of the printed overall averages
};

// Writes the reports of the students, one after another, into the text of the report files.
class ReportPageWriter {
 public:
  ReportPageWriter(const ReportOptions& options, const SetUpData& set_up, const PagePlan& plan,
                   ReportTables& tables, ReportTotals& totals);

  // Appends the report of student `s` (an index into tables.students) to `out`; `last_of_file`
  // ends the page after it whatever the page holds. Sets the student's overall average in the
  // tables and adds to the totals.
  void write_student_report(int s, bool last_of_file, std::string& out);

  // A blank of `width` to be filled in by hand: underlined spaces with printer codes,
  // underscores without them.
  std::string ruled_blank(int width) const;
  // The mark's 5-character field; a raised mark is underlined (followed by "_" without
  // printer codes).
  std::string grade_field(int mark, bool raised) const;

 private:
  class Lines;

  // A mark's two fields as the report prints them.
  struct PrintedMark {
    std::string grade;           // grade_field, or "  *  " for no score
    std::string letter = "   ";  // the letter grade's field, when letter grades are shown
  };
  // What one student's report shows of the marks, worked out before a line is written.
  struct StudentMarks {
    std::vector<PrintedMark> courses;  // one for each of the student's slots, in order
    PrintedMark overall;               // with an overall average only
    int shown_average = -1;            // the overall average as printed; -1 for none
  };

  // The mark as printed: raised to a pass (raise_mark) when `raise` and the interval is set,
  // a mark below the pass mark that was raised counted in `raised_count`.
  RaisedMark printed_mark(int mark, bool raise, std::int32_t& raised_count) const;
  // The letter grade's 3-character field; `none` when no grade holds the mark.
  std::string letter_field(int mark, const char* none) const;
  // The marks of student `s` as printed; counts them in the totals and keeps the overall
  // average in the tables.
  StudentMarks work_out_marks(int s);

  // The parts of one report, top to bottom.
  void write_header(Lines& lines) const;
  void write_student(const ReportStudent& student, Lines& lines) const;
  void write_courses(const ReportStudent& student, const StudentMarks& marks, Lines& lines) const;
  void write_overall(const StudentMarks& marks, Lines& lines) const;
  void write_comments(const StudentMarks& marks, Lines& lines) const;
  void write_signatures(Lines& lines) const;
  // Fills the report out to its planned length, with the footers and the page end.
  void end_report(bool last_of_file, Lines& lines);

  const ReportOptions& o_;
  const SetUpData& set_up_;
  const PagePlan& plan_;
  ReportTables& tables_;
  ReportTotals& totals_;
  char fill_;
  int page_count_ = 0;  // reports on the current page so far
};

}  // namespace orvu
