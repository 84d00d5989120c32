#include "utility/report/report_page.h"

#include <algorithm>
#include <cmath>

#include "utility/base/format.h"

namespace orvu {
namespace {

const std::string INDENT(REPORT_INDENT);
const std::string RULE = INDENT + std::string(REPORT_WIDTH, '-');

std::string without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : text.substr(0, last + 1));
}

// A number right-justified in 3 columns. A number too wide for them is shown whole (its
// line then runs one column longer) rather than cut to its last digits.
std::string right_in_3(const std::string& digits) {
  return digits.size() >= 3 ? digits : std::string(3 - digits.size(), ' ') + digits;
}

std::string number(int value) {
  return format_long(value);
}

// A field label of the set-up file right-justified in 3 columns; a longer one is cut to its
// first three characters.
std::string label_of(const std::string& label) {
  return pad_left(label.substr(0, 3), 3);
}

// Centred on the page: its middle falls at column 39 or 40.
std::string centred(const std::string& text, int divisor) {
  const int blanks = 32 - static_cast<int>(text.size()) / divisor;
  return std::string(static_cast<std::size_t>(std::max(0, blanks)), ' ');
}

}  // namespace

RaisedMark raise_mark(int mark, int pass_mark, int interval) {
  if (pass_mark - interval < 0) return {mark, false};
  if (pass_mark - interval <= mark && mark < pass_mark) return {pass_mark, true};
  if (mark == pass_mark) return {pass_mark + 1, true};
  return {mark, false};
}

const LetterGrade* letter_grade_of(int mark, const std::vector<LetterGrade>& grades) {
  for (std::size_t k = 0; k < grades.size(); ++k) {
    const LetterGrade& grade = grades[k];
    if (grade.low <= mark && mark <= grade.high) return &grade;
    if (k == 0 && mark > 100) return &grade;  // bonus marks above the top grade's range
  }
  return nullptr;
}

int planned_report_lines(const ReportOptions& o, int max_slots_used) {
  const int h = static_cast<int>(o.header_lines.size());
  const int t = static_cast<int>(o.title_lines.size());
  const int f = static_cast<int>(o.footer_lines.size());
  const int g = o.signature_count();
  const bool totals_line = !o.absences_by_course || o.overall_average || o.total_credits;
  return 11 + (h > 0) + (t > 0) + (totals_line ? 2 : 0) + h + t + max_slots_used + (g > 0) + 2 * g +
         (o.explain_symbols ? 1 : 0) + 2 * o.comment_lines + f;
}

PagePlanResult plan_pages(const ReportOptions& o, SetUpData& set_up, int max_slots_used) {
  PagePlanResult result;
  PagePlan plan;
  plan.page_end = std::string(1, FORM_FEED);
  const int planned = planned_report_lines(o, max_slots_used);
  if (o.page_mode == PageMode::OnePerPage) {
    plan.lines_per_report = LINES_PER_PAGE;
    plan.reports_per_page = 1;
  } else {
    if (planned > LINES_PER_PAGE) {
      result.refusal.push_back("More than 62 lines per report.");
      if (!o.header_lines.empty() || o.comment_lines > 0 || o.signature_count() > 0 ||
          !o.footer_lines.empty())
        result.refusal.push_back(
            "Try removing a few of the Header/Comment/Signature/Footer lines.");
      return result;
    }
    switch (o.page_mode) {
      case PageMode::NoFormFeeds:
        plan.page_end.clear();
        break;
      case PageMode::TwoPerPage:
        plan.reports_per_page = LINES_PER_PAGE / planned >= 2 ? 2 : 1;
        plan.lines_per_report = LINES_PER_PAGE / plan.reports_per_page;
        break;
      case PageMode::FitPerPage:
        plan.reports_per_page = LINES_PER_PAGE / planned;
        plan.lines_per_report = LINES_PER_PAGE / plan.reports_per_page;
        break;
      default:  // Continuous
        plan.lines_per_report = planned;
        break;
    }
  }
  // An enlarged letter takes two columns: a title of more than 31 letters cannot be enlarged.
  const bool long_title = std::any_of(o.title_lines.begin(), o.title_lines.end(),
                                      [](const std::string& t) { return t.size() > 31; });
  std::string& enlarged_on = set_up.printer_codes[ENLARGED_ON];
  if (!o.title_lines.empty() && !enlarged_on.empty()) {
    if (long_title) {
      enlarged_on.clear();
    } else {
      plan.title_divisor = 1;
    }
  }
  result.plan = plan;
  return result;
}

ReportPageWriter::ReportPageWriter(const ReportOptions& options, const SetUpData& set_up,
                                   const PagePlan& plan, ReportTables& tables, ReportTotals& totals)
    : o_(options),
      set_up_(set_up),
      plan_(plan),
      tables_(tables),
      totals_(totals),
      fill_(options.printer_codes_enabled ? ' ' : '_') {}

std::string ReportPageWriter::ruled_blank(int width) const {
  return set_up_.underline_on() + std::string(static_cast<std::size_t>(width), fill_) +
         set_up_.underline_off();
}

std::string ReportPageWriter::grade_field(int mark, bool raised) const {
  std::string t = number(mark);
  if (!raised) return right_in_3(t) + "  ";
  const bool plain = !o_.printer_codes_enabled;
  if (plain && mark < 100) t += "_";
  const std::size_t blanks = t.size() < 3 ? 3 - t.size() : 0;
  return std::string(blanks, ' ') + set_up_.underline_on() + t + set_up_.underline_off() +
         (plain ? "_ " : "  ");
}

RaisedMark ReportPageWriter::printed_mark(int mark, bool raise, std::int32_t& raised_count) const {
  if (!raise || o_.raised_pass_interval == 0) return {mark, false};
  const RaisedMark r = raise_mark(mark, set_up_.pass_mark, o_.raised_pass_interval);
  if (r.mark != mark && mark < set_up_.pass_mark) ++raised_count;
  return r;
}

void ReportPageWriter::write_student_report(int s, bool last_of_file, std::string& out) {
  const ReportStudent& student = tables_.students[static_cast<std::size_t>(s)];
  const int pass = set_up_.pass_mark;
  const bool no_form_feeds = o_.page_mode == PageMode::NoFormFeeds;
  const auto& grades = set_up_.letter_grades;
  int lines_written = 0;
  const auto line = [&](const std::string& text) {
    out += text;
    out += "\r\n";
    ++lines_written;
  };
  const auto empty = [&] { line(""); };
  const auto letter_field = [&](int mark, const char* none) -> std::string {
    const LetterGrade* grade = letter_grade_of(mark, grades);
    return grade ? pad_right(grade->symbol, 2) + " " : none;
  };

  // The top of the report: room for the printer to take the page, then the header.
  if (!no_form_feeds) {
    empty();
    empty();
  }
  empty();
  for (std::size_t k = 0; k < o_.header_lines.size(); ++k) {
    const std::string& header = o_.header_lines[k];
    if (k == 0 && o_.show_date) {
      const std::size_t used = header.size() + o_.date_text.size();
      const std::size_t width = REPORT_WIDTH;
      line(INDENT + header + std::string(used < width ? width - used : 0, ' ') + o_.date_text);
    } else {
      line(INDENT + header);
    }
  }
  if (!o_.header_lines.empty() && !no_form_feeds) empty();

  // The student: name, homeroom and student number.
  std::string name = INDENT + set_up_.name_on() + student.name_key + set_up_.name_off() + "    ";
  if (o_.show_homeroom || o_.show_student_number) {
    const auto field = [](const std::string& value) {
      const std::string shown = without_trailing_blanks(value);
      return shown.empty() ? std::string(REPORT_FIELD_WIDTH, '_') : shown;
    };
    if (o_.show_homeroom) {
      name += pad_right(label_of(set_up_.field_labels[0]) + ": " + field(student.homeroom), 22);
    } else {
      name += std::string(22, ' ');
    }
    if (o_.show_student_number)
      name += label_of(set_up_.field_labels[1]) + ": " + field(student.student_number);
  }
  line(name);
  empty();

  for (const std::string& title : o_.title_lines)
    line(INDENT + centred(title, plan_.title_divisor) + set_up_.enlarged_on() + title +
         set_up_.enlarged_off());
  line(INDENT + ruled_blank(REPORT_WIDTH));
  empty();

  // The courses.
  line(INDENT + "COURSE   GRADE " + (o_.letter_grades_shown ? "LG " : "   ") +
       (o_.absences_by_course ? "ABS " : "    ") +
       (o_.course_descriptions ? "COURSE_DESCRIPTION" : ""));
  line(RULE);
  std::int32_t overall_total = 0;
  int overall_count = 0;
  for (const CourseSlot& slot : student.slots) {
    std::string grade, letter = "   ";
    if (slot.mark == -1) {
      grade = "  *  ";
      if (o_.letter_grades_shown) letter = "*  ";
      ++totals_.no_score_marks;
    } else {
      const RaisedMark printed =
          printed_mark(o_.clip_course_marks ? std::min<int>(slot.mark, 100) : slot.mark,
                       o_.course_raised_pass, totals_.course_raised);
      const int m = printed.mark;
      if (0 <= m && m < pass) ++totals_.course_failures;
      if (m >= 0 && o_.overall_average) {
        overall_total += m;
        ++overall_count;
      }
      grade = grade_field(m, printed.raised);
      if (o_.letter_grades_shown) letter = letter_field(m, "   ");
    }
    const ReportCourse& course = tables_.courses[static_cast<std::size_t>(slot.course - 1)];
    line(INDENT + course.course_name + "  " + grade + letter +
         (o_.absences_by_course ? right_in_3(number(slot.absences)) + " " : "    ") +
         (o_.course_descriptions ? without_trailing_blanks(course.description) : ""));
  }

  // The overall average: the rounded mean of the course marks as printed.
  int shown_average = -1;
  std::string overall_grade, overall_letter = "   ";
  if (o_.overall_average) {
    if (overall_count == 0) {
      tables_.overall[static_cast<std::size_t>(s)] = -1;
      ++totals_.overall_no_score;
      overall_grade = "  *  ";
      if (o_.letter_grades_shown) overall_letter = "*  ";
    } else {
      const int mean =
          static_cast<int>(std::floor(static_cast<double>(overall_total) / overall_count + 0.5));
      const RaisedMark printed = printed_mark(o_.clip_overall_average ? std::min(mean, 100) : mean,
                                              o_.overall_raised_pass, totals_.year_raised);
      const int m = printed.mark;
      totals_.overall_sum += m;
      if (m < pass) ++totals_.year_failures;
      shown_average = m;
      tables_.overall[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(m);
      overall_grade = grade_field(m, printed.raised);
      if (o_.letter_grades_shown) overall_letter = letter_field(m, "*  ");
    }
  }

  if (!o_.absences_by_course || o_.overall_average || o_.total_credits) {
    empty();
    std::string totals = INDENT;
    totals += o_.overall_average ? "OVERALL%  " + overall_grade + overall_letter + "    "
                                 : std::string(22, ' ');
    totals += o_.total_credits ? "TOTAL CREDITS: " + ruled_blank(3) : std::string(18, ' ');
    if (!o_.absences_by_course) totals += "   ABSENCES: " + ruled_blank(3);
    line(totals);
  }
  line(RULE);

  if (o_.explain_symbols) {
    if (o_.any_raised_pass()) {
      const std::string u1 = o_.printer_codes_enabled ? set_up_.underline_on() : "_";
      const std::string u2 = o_.printer_codes_enabled ? set_up_.underline_off() : "_";
      line(INDENT + "(* = No Score, " + u1 + number(pass) + u2 + " = Raised Pass, " + u1 +
           number(pass + 1) + u2 + " = True Pass + 1)");
    } else {
      line(INDENT + "(* = No Score)");
    }
  }

  // Comments: the first carries the pass or fail comment when there is one for the student.
  for (int k = 1; k <= o_.comment_lines; ++k) {
    empty();
    std::string field;
    if (k == 1 && o_.pass_comment && shown_average >= pass) {
      field = set_up_.underline_on() + pad_right(o_.pass_text, 56) + set_up_.underline_off();
    } else if (k == 1 && o_.fail_comment && 0 <= shown_average && shown_average < pass) {
      field = set_up_.underline_on() + pad_right(o_.fail_text, 56) + set_up_.underline_off();
    } else {
      field = ruled_blank(56);
    }
    line(INDENT + (k == 1 ? "COMMENT: " : "         ") + field);
  }

  // Signatures: every blank from column 48 to column 72.
  const struct {
    bool wanted;
    const char* label;
  } signatures[] = {
      {o_.teacher_signature, "                               Teacher: "},
      {o_.guidance_signature, "                              Guidance: "},
      {o_.vice_principal_signature, "                        Vice Principal: "},
      {o_.principal_signature, "                             Principal: "},
      {o_.parent_signature, "                       Parent/Guardian: "},
  };
  for (const auto& signature : signatures) {
    if (!signature.wanted) continue;
    empty();
    line(INDENT + signature.label + ruled_blank(25));
  }

  // Filled out to the planned length, with the footers at its end.
  const int footers = static_cast<int>(o_.footer_lines.size());
  if (plan_.lines_per_report > 0) {
    while (lines_written < plan_.lines_per_report - footers - 2) empty();
  }
  for (const std::string& footer : o_.footer_lines) line(INDENT + centred(footer, 2) + footer);
  empty();
  if (plan_.reports_per_page > 1 && page_count_ + 1 != plan_.reports_per_page) {
    line(INDENT + std::string(REPORT_WIDTH, '.'));  // where to cut between two reports
  } else {
    empty();
  }
  ++page_count_;
  if (page_count_ == plan_.reports_per_page || last_of_file) {
    out += plan_.page_end;
    ++totals_.sheets;
    page_count_ = 0;
  }
}

}  // namespace orvu
