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
// Made once the tables hold every course and the pages are planned: what every report shows
// alike is put together then, once.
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

  // Text that every report holds the same, made once for the run, and the lines it takes.
  struct Block {
    std::string text;
    int lines = 0;
  };
  // Which text the first comment line carries.
  enum CommentKind { PASS_COMMENT, FAIL_COMMENT, BLANK_COMMENT, COMMENT_KINDS };
  // What the course lines of a report add up to, for the overall average.
  struct CourseSum {
    std::int32_t total = 0;  // of the printed marks of 0 or more
    int count = 0;
  };

  // The mark as printed: raised to a pass (raise_mark) when `raise` and the interval is set,
  // a mark below the pass mark that was raised counted in `raised_count`.
  RaisedMark printed_mark(int mark, bool raise, std::int32_t& raised_count) const;
  void append_grade_field(std::string& out, int mark, bool raised) const;
  // The letter grade's 3-character field; `none` when no grade holds the mark.
  void append_letter_field(std::string& out, int mark, std::string_view none) const;
  // The letter field beside a mark with no score.
  std::string_view no_score_letter() const { return o_.letter_grades_shown ? "*  " : "   "; }
  // A course line's grade, letter and absences fields.
  void append_course_fields(std::string& line, bool no_score, const RaisedMark& printed,
                            int absences) const;

  // The parts of one report, top to bottom. The parts that are the same in every report are
  // made once, by the write_ functions marked so, into the blocks below.
  void write_header(Lines& lines) const;   // the same in every report
  void write_titles(Lines& lines) const;   // the same in every report
  void write_symbols(Lines& lines) const;  // the same in every report
  // Which comment the first comment line of a student with this overall average carries.
  CommentKind comment_of(int average) const;
  void write_comments(CommentKind first, Lines& lines) const;  // one of three
  void write_signatures(Lines& lines) const;                   // the same in every report
  void write_student(const ReportStudent& student, Lines& lines) const;
  // A line for each of the student's courses, with its mark as printed; counts the marks.
  CourseSum write_courses(const ReportStudent& student, Lines& lines);
  // The overall average of student `s` from the course marks, kept in the tables and counted,
  // and the line that shows it; returns the average as printed, -1 for none.
  int write_overall(int s, const CourseSum& sum, Lines& lines);
  // Fills the report out to its planned length, with the footers and the page end.
  void end_report(bool last_of_file, Lines& lines);

  const ReportOptions& o_;
  const SetUpData& set_up_;
  const PagePlan& plan_;
  ReportTables& tables_;
  ReportTotals& totals_;
  char fill_;
  int page_count_ = 0;  // reports on the current page so far

  Block header_;                            // write_header
  Block above_courses_;                     // write_titles
  Block below_overall_;                     // write_symbols
  Block closing_[COMMENT_KINDS];            // write_comments and write_signatures
  Block footers_;                           // the footer lines and the empty line after them
  std::string totals_head_;                 // the overall line up to the average's fields
  std::string totals_tail_;                 // and after them
  std::string homeroom_label_;              // the homeroom's label on the student's line, and ": "
  std::string number_label_;                // the student number's
  std::vector<std::string> course_heads_;   // per course: the indent and the course's name
  std::vector<std::string> course_tails_;   // per course: the description and the line end
  std::vector<std::string> letter_fields_;  // marks 0 to 999: the letter field, empty for none
};

}  // namespace orvu
