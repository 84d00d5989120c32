#include "utility/report/report_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "utility/base/format.h"

namespace orvu {
namespace {

const std::string INDENT(REPORT_INDENT);
const std::string RULE = INDENT + std::string(REPORT_WIDTH, '-');
const std::string BLANKS(REPORT_WIDTH, ' ');
const std::string CUT_LINE(REPORT_WIDTH, '.');
// A mark's field for no score; its letter field is "*  " where letter grades are shown.
constexpr std::string_view NO_SCORE = "  *  ";

// The first `n` of the page's blanks (n from 0 to the page's width).
std::string_view blanks(std::size_t n) {
  return std::string_view(BLANKS).substr(0, n);
}

// Whether a number takes at most three columns of its own.
bool in_3(int value) {
  return 0 <= value && value < 1000;
}

// A number of at most three digits right-justified in the three columns at `field`.
void put_right_in_3(char* field, int value) {
  field[0] = value >= 100 ? static_cast<char>('0' + value / 100) : ' ';
  field[1] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ';
  field[2] = static_cast<char>('0' + value % 10);
}

// A number right-justified in 3 columns, appended to `out`. A number too wide for them is
// shown whole (its line then runs one column longer) rather than cut to its last digits.
void append_right_in_3(std::string& out, int value) {
  if (in_3(value)) {
    char field[3];
    put_right_in_3(field, value);
    out.append(field, sizeof field);
    return;
  }
  char digits[16];
  const auto length =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (length < 3) out.append(3 - length, ' ');
  out.append(digits, length);
}

// A text without its trailing blanks (and the CRs and LFs among them, which the report shows
// as blanks).
std::string_view trimmed(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  return text.substr(0, end);
}

std::string number(int value) {
  return format_long(value);
}

// A field label of the set-up file right-justified in 3 columns; a longer one is cut to its
// first three characters.
std::string label_of(const std::string& label) {
  return pad_left(on_one_line(label.substr(0, 3)), 3);
}

// Centred on the page: its middle falls at column 39 or 40.
std::string centred(const std::string& text, int divisor) {
  // Half the printed width is taken from 32. At normal size that is half the letters (divisor 2),
  // in enlarged type all of them (divisor 1): a title of 10 letters gets 27 or 22 blanks. The
  // limit at 0 keeps a negative number from turning into a huge unsigned length.
  const int blanks = 32 - static_cast<int>(text.size()) / divisor;
  return std::string(static_cast<std::size_t>(std::max(0, blanks)), ' ');
}

}  // namespace

// With a pass mark of 50 and an interval of 5, marks 45 to 49 become 50 and a true 50 becomes 51,
// so a printed 50 can only be a raised one; 44 and 51 stay as they are. An interval larger than
// the pass mark changes nothing. An interval of 0 would still move 50 to 51, so callers must not
// call this with 0.
RaisedMark raise_mark(int mark, int pass_mark, int interval) {
  if (pass_mark - interval < 0) return {mark, false};
  if (pass_mark - interval <= mark && mark < pass_mark) return {pass_mark, true};
  if (mark == pass_mark) return {pass_mark + 1, true};
  return {mark, false};
}

// The first range that holds the mark wins, so the order of the list matters, and its first entry
// is taken as the top grade: with A from 80 to 100 first, 105 gives A. A mark in a gap between
// ranges, or below them all, gives null. The pointer leads into the caller's list and is good only
// while that list is unchanged.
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
  // The same condition decides in write_student_report whether the totals line is printed; change
  // both together.
  const bool totals_line = !o.absences_by_course || o.overall_average || o.total_credits;
  // The conditions in brackets count as 0 or 1. The totals line, a comment and a signature cost
  // two lines each because a blank line goes before them. Two headers, one title and 8 courses,
  // with absences left to fill in and nothing else, plan 11 + 1 + 1 + 2 + 2 + 1 + 8 = 26 lines.
  return 11 + (h > 0) + (t > 0) + (totals_line ? 2 : 0) + h + t + max_slots_used + (g > 0) + 2 * g +
         (o.explain_symbols ? 1 : 0) + 2 * o.comment_lines + f;
}

PagePlanResult plan_pages(const ReportOptions& o, SetUpData& set_up, int max_slots_used) {
  PagePlanResult result;
  PagePlan plan;
  plan.page_end = std::string(1, FORM_FEED);
  const int planned = planned_report_lines(o, max_slots_used);
  if (o.page_mode == PageMode::OnePerPage) {
    // The planned length plays no part in this mode, so it is never refused.
    plan.lines_per_report = LINES_PER_PAGE;
    plan.reports_per_page = 1;
  } else {
    if (planned > LINES_PER_PAGE) {
      result.refusal.push_back("More than 62 lines per report.");
      // The advice is given only when there is at least one such line to remove.
      if (!o.header_lines.empty() || o.comment_lines > 0 || o.signature_count() > 0 ||
          !o.footer_lines.empty())
        result.refusal.push_back(
            "Try removing a few of the Header/Comment/Signature/Footer lines.");
      // A refusal returns before the set-up is touched.
      return result;
    }
    switch (o.page_mode) {
      case PageMode::NoFormFeeds:
        plan.page_end.clear();
        break;
      case PageMode::TwoPerPage:
        // Two reports fit when each plans at most 31 lines; 28 gives two of 31 lines, 40 gives one
        // of 62.
        plan.reports_per_page = LINES_PER_PAGE / planned >= 2 ? 2 : 1;
        plan.lines_per_report = LINES_PER_PAGE / plan.reports_per_page;
        break;
      case PageMode::FitPerPage:
        // The planned length is at least 11 and, after the check above, at most a page, so neither
        // division can be by zero. With 20 planned lines, three reports fit and each gets 62 / 3 =
        // 20 lines.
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
  // A reference into the caller's set-up, so clearing it also changes what the writer prints
  // later.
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

// The lines of one report as they are written, counted so that the report can be filled
// out to its planned length.
class ReportPageWriter::Lines {
 public:
  explicit Lines(std::string& out) : out_(out) {}
  void line(std::string_view text) {
    out_ += text;
    out_ += "\r\n";
    ++count_;
  }
  // A line of these parts after the indent, put together where it is written.
  void indented(std::initializer_list<std::string_view> parts) {
    out_ += INDENT;
    for (const std::string_view part : parts) out_ += part;
    out_ += "\r\n";
    ++count_;
  }
  // A line that is put together in the text itself: what start() gives is the text, to
  // which the line's parts after the indent are added, and end() closes the line.
  std::string& start() {
    out_ += INDENT;
    return out_;
  }
  void end() {
    out_ += "\r\n";
    ++count_;
  }
  void empty() {
    out_ += "\r\n";
    ++count_;
  }
  // A line whose own parts hold its indent, closed by `end`, which holds its line end.
  std::string& start_bare() { return out_; }
  void end_with(std::string_view end) {
    out_ += end;
    ++count_;
  }
  // `n` empty lines.
  void empty(int n) {
    static const std::string PAGE_OF_LINE_ENDS = [] {
      std::string ends;
      for (int k = 0; k < LINES_PER_PAGE; ++k) ends += "\r\n";
      return ends;
    }();
    for (; n > 0; n -= LINES_PER_PAGE) {
      const int now = std::min(n, LINES_PER_PAGE);
      out_.append(PAGE_OF_LINE_ENDS, 0, 2 * static_cast<std::size_t>(now));
      count_ += now;
    }
  }
  // Lines made once for every report.
  void add(const Block& block) {
    out_ += block.text;
    count_ += block.lines;
  }
  int count() const { return count_; }
  // Text that is no line of the report (the page end).
  void append(std::string_view text) { out_ += text; }

 private:
  std::string& out_;
  int count_ = 0;
};

ReportPageWriter::ReportPageWriter(const ReportOptions& options, const SetUpData& set_up,
                                   const PagePlan& plan, ReportTables& tables, ReportTotals& totals)
    : o_(options),
      set_up_(set_up),
      plan_(plan),
      tables_(tables),
      totals_(totals),
      fill_(options.printer_codes_enabled ? ' ' : '_') {
  const auto block = [](auto&& write) {
    Block made;
    Lines lines(made.text);
    write(lines);
    made.lines = lines.count();
    return made;
  };
  header_ = block([&](Lines& lines) { write_header(lines); });
  above_courses_ = block([&](Lines& lines) { write_titles(lines); });
  below_overall_ = block([&](Lines& lines) { write_symbols(lines); });
  for (const CommentKind kind : {PASS_COMMENT, FAIL_COMMENT, BLANK_COMMENT}) {
    closing_[kind] = block([&](Lines& lines) {
      write_comments(kind, lines);
      write_signatures(lines);
    });
  }
  footers_ = block([&](Lines& lines) {
    for (const std::string& footer : o_.footer_lines) lines.indented({centred(footer, 2), footer});
    lines.empty();
  });

  // The overall line, but for the average's own fields.
  totals_head_ = INDENT + (o_.overall_average ? "OVERALL%  " : std::string(22, ' '));
  if (o_.overall_average) totals_tail_ = "    ";
  totals_tail_ += o_.total_credits ? "TOTAL CREDITS: " + ruled_blank(3) : std::string(18, ' ');
  if (!o_.absences_by_course) totals_tail_ += "   ABSENCES: " + ruled_blank(3);
  totals_tail_ += "\r\n";

  homeroom_label_ = label_of(set_up_.field_labels[0]) + ": ";
  number_label_ = label_of(set_up_.field_labels[1]) + ": ";

  // A course line's parts that are the course's: its name, and its description as the report
  // shows it (a CR or an LF of a damaged course file as a blank).
  for (const ReportCourse& course : tables_.courses) {
    course_heads_.push_back(INDENT + course.course_name + "  ");
    std::string& tail = course_tails_.emplace_back();
    if (o_.course_descriptions) append_on_one_line(tail, trimmed(course.description));
    tail += "\r\n";
  }

  // The letter fields of the marks of up to three digits.
  if (o_.letter_grades_shown) {
    constexpr int MOST_MARKS = 1000;
    for (int mark = 0; mark < MOST_MARKS; ++mark) {
      const LetterGrade* grade = letter_grade_of(mark, set_up_.letter_grades);
      letter_fields_.push_back(grade ? pad_right(grade->symbol, 2) + " " : std::string());
    }
  }
}

std::string ReportPageWriter::ruled_blank(int width) const {
  return set_up_.underline_on() + std::string(static_cast<std::size_t>(width), fill_) +
         set_up_.underline_off();
}

std::string ReportPageWriter::grade_field(int mark, bool raised) const {
  std::string field;
  append_grade_field(field, mark, raised);
  return field;
}

void ReportPageWriter::append_grade_field(std::string& out, int mark, bool raised) const {
  if (!raised) {
    append_right_in_3(out, mark);
    out += "  ";
    return;
  }
  std::string t = number(mark);
  const bool plain = !o_.printer_codes_enabled;
  if (plain && mark < 100) t += "_";
  if (t.size() < 3) out.append(3 - t.size(), ' ');
  out += set_up_.underline_on();
  out += t;
  out += set_up_.underline_off();
  out += plain ? "_ " : "  ";
}

void ReportPageWriter::append_letter_field(std::string& out, int mark,
                                           std::string_view none) const {
  if (mark >= 0 && static_cast<std::size_t>(mark) < letter_fields_.size()) {
    const std::string& field = letter_fields_[static_cast<std::size_t>(mark)];
    out += field.empty() ? none : std::string_view(field);
    return;
  }
  const LetterGrade* grade = letter_grade_of(mark, set_up_.letter_grades);
  if (!grade) {
    out += none;
    return;
  }
  append_padded_right(out, grade->symbol, 2);
  out += ' ';
}

RaisedMark ReportPageWriter::printed_mark(int mark, bool raise, std::int32_t& raised_count) const {
  if (!raise || o_.raised_pass_interval == 0) return {mark, false};
  const RaisedMark r = raise_mark(mark, set_up_.pass_mark, o_.raised_pass_interval);
  if (r.mark != mark && mark < set_up_.pass_mark) ++raised_count;
  return r;
}

void ReportPageWriter::write_header(Lines& lines) const {
  // Room for the printer to take the page, then the header lines, the date on the first.
  const bool no_form_feeds = o_.page_mode == PageMode::NoFormFeeds;
  if (!no_form_feeds) lines.empty(2);
  lines.empty();
  for (std::size_t k = 0; k < o_.header_lines.size(); ++k) {
    const std::string& header = o_.header_lines[k];
    if (k == 0 && o_.show_date) {
      const std::size_t used = header.size() + o_.date_text.size();
      const std::size_t width = REPORT_WIDTH;
      lines.indented({header, blanks(used < width ? width - used : 0), o_.date_text});
    } else {
      lines.indented({header});
    }
  }
  if (!o_.header_lines.empty() && !no_form_feeds) lines.empty();
}

void ReportPageWriter::write_student(const ReportStudent& student, Lines& lines) const {
  // The student: name, homeroom and student number. A CR or LF of a damaged course file is a
  // blank here, as in the exports, so that every line of the report ends with CR LF.
  std::string& name = lines.start();
  name += set_up_.name_on();
  append_on_one_line(name, student.name_key);
  name += set_up_.name_off();
  name += "    ";
  if (o_.show_homeroom || o_.show_student_number) {
    // An empty field is a blank to fill in.
    static const std::string unknown(REPORT_FIELD_WIDTH, '_');
    const auto field = [](const std::string& value) {
      const std::string_view shown = trimmed(value);
      return shown.empty() ? std::string_view(unknown) : shown;
    };
    if (o_.show_homeroom) {
      // The homeroom and its label take 22 columns, cut or filled with blanks.
      const std::size_t at = name.size();
      name += homeroom_label_;
      append_on_one_line(name, field(student.homeroom));
      name.resize(at + 22, ' ');
    } else {
      name.append(22, ' ');
    }
    if (o_.show_student_number) {
      name += number_label_;
      append_on_one_line(name, field(student.student_number));
    }
  }
  lines.end();
}

void ReportPageWriter::write_titles(Lines& lines) const {
  // Under the student's line: the titles under a rule, and the head of the courses.
  lines.empty();
  for (const std::string& title : o_.title_lines)
    lines.indented({centred(title, plan_.title_divisor), set_up_.enlarged_on(), title,
                    set_up_.enlarged_off()});
  std::string& rule = lines.start();
  rule += set_up_.underline_on();
  rule.append(REPORT_WIDTH, fill_);
  rule += set_up_.underline_off();
  lines.end();
  lines.empty();
  lines.indented({"COURSE   GRADE ", o_.letter_grades_shown ? "LG " : "   ",
                  o_.absences_by_course ? "ABS " : "    ",
                  o_.course_descriptions ? "COURSE_DESCRIPTION" : ""});
  lines.line(RULE);
}

ReportPageWriter::CourseSum ReportPageWriter::write_courses(const ReportStudent& student,
                                                            Lines& lines) {
  const int pass = set_up_.pass_mark;
  CourseSum sum;
  for (const CourseSlot& slot : student.slots) {
    const auto c = static_cast<std::size_t>(slot.course - 1);
    std::string& line = lines.start_bare();
    line += course_heads_[c];
    RaisedMark printed{-1, false};
    if (slot.mark == -1) {
      ++totals_.no_score_marks;
    } else {
      printed = printed_mark(o_.clip_course_marks ? std::min<int>(slot.mark, 100) : slot.mark,
                             o_.course_raised_pass, totals_.course_raised);
      const int m = printed.mark;
      if (0 <= m && m < pass) ++totals_.course_failures;
      if (m >= 0 && o_.overall_average) {
        sum.total += m;
        ++sum.count;
      }
    }
    append_course_fields(line, slot.mark == -1, printed, slot.absences);
    lines.end_with(course_tails_[c]);
  }
  return sum;
}

void ReportPageWriter::append_course_fields(std::string& line, bool no_score,
                                            const RaisedMark& printed, int absences) const {
  // Mostly a mark printed as it is and numbers of up to three digits: the twelve columns
  // are made here and added at once.
  const int m = printed.mark;
  if ((no_score || (!printed.raised && in_3(m))) && (!o_.absences_by_course || in_3(absences))) {
    char fields[12];
    if (no_score) {
      std::memcpy(fields, NO_SCORE.data(), NO_SCORE.size());
      std::memcpy(fields + 5, no_score_letter().data(), 3);
    } else {
      put_right_in_3(fields, m);
      fields[3] = fields[4] = ' ';
      const std::string* letter = o_.letter_grades_shown ? &letter_fields_[m] : nullptr;
      std::memcpy(fields + 5, letter && !letter->empty() ? letter->data() : "   ", 3);
    }
    if (o_.absences_by_course) {
      put_right_in_3(fields + 8, absences);
      fields[11] = ' ';
    } else {
      std::memset(fields + 8, ' ', 4);
    }
    line.append(fields, sizeof fields);
    return;
  }
  if (no_score) {
    line += NO_SCORE;
    line += no_score_letter();
  } else {
    append_grade_field(line, m, printed.raised);
    if (o_.letter_grades_shown) {
      append_letter_field(line, m, "   ");
    } else {
      line += "   ";
    }
  }
  if (o_.absences_by_course) {
    append_right_in_3(line, absences);
    line += ' ';
  } else {
    line += "    ";
  }
}

int ReportPageWriter::write_overall(int s, const CourseSum& sum, Lines& lines) {
  // The overall average: the rounded mean of the course marks as printed.
  int shown = -1;
  std::string average_fields;
  if (o_.overall_average) {
    if (sum.count == 0) {
      tables_.overall[static_cast<std::size_t>(s)] = -1;
      ++totals_.overall_no_score;
      average_fields = NO_SCORE;
      average_fields += no_score_letter();
    } else {
      const int mean =
          static_cast<int>(std::floor(static_cast<double>(sum.total) / sum.count + 0.5));
      const RaisedMark printed = printed_mark(o_.clip_overall_average ? std::min(mean, 100) : mean,
                                              o_.overall_raised_pass, totals_.year_raised);
      shown = printed.mark;
      totals_.overall_sum += shown;
      if (shown < set_up_.pass_mark) ++totals_.year_failures;
      tables_.overall[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(shown);
      append_grade_field(average_fields, shown, printed.raised);
      if (o_.letter_grades_shown) {
        append_letter_field(average_fields, shown, "*  ");
      } else {
        average_fields += "   ";
      }
    }
  }
  if (!o_.absences_by_course || o_.overall_average || o_.total_credits) {
    lines.empty();
    std::string& line = lines.start_bare();
    line += totals_head_;
    line += average_fields;
    lines.end_with(totals_tail_);
  }
  lines.add(below_overall_);
  return shown;
}

void ReportPageWriter::write_symbols(Lines& lines) const {
  lines.line(RULE);
  if (!o_.explain_symbols) return;
  const int pass = set_up_.pass_mark;
  if (o_.any_raised_pass()) {
    const std::string u1 = o_.printer_codes_enabled ? set_up_.underline_on() : "_";
    const std::string u2 = o_.printer_codes_enabled ? set_up_.underline_off() : "_";
    lines.line(INDENT + "(* = No Score, " + u1 + number(pass) + u2 + " = Raised Pass, " + u1 +
               number(pass + 1) + u2 + " = True Pass + 1)");
  } else {
    lines.line(INDENT + "(* = No Score)");
  }
}

ReportPageWriter::CommentKind ReportPageWriter::comment_of(int average) const {
  // The first comment line carries the pass or fail comment when there is one for the
  // student.
  const int pass = set_up_.pass_mark;
  if (o_.pass_comment && average >= pass) return PASS_COMMENT;
  if (o_.fail_comment && 0 <= average && average < pass) return FAIL_COMMENT;
  return BLANK_COMMENT;
}

void ReportPageWriter::write_comments(CommentKind first, Lines& lines) const {
  for (int k = 1; k <= o_.comment_lines; ++k) {
    lines.empty();
    std::string field;
    if (k == 1 && first == PASS_COMMENT) {
      field = set_up_.underline_on() + pad_right(o_.pass_text, 56) + set_up_.underline_off();
    } else if (k == 1 && first == FAIL_COMMENT) {
      field = set_up_.underline_on() + pad_right(o_.fail_text, 56) + set_up_.underline_off();
    } else {
      field = ruled_blank(56);
    }
    lines.indented({k == 1 ? "COMMENT: " : "         ", field});
  }
}

void ReportPageWriter::write_signatures(Lines& lines) const {
  // Every blank from column 48 to column 72.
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
    lines.empty();
    std::string& line = lines.start();
    line += signature.label;
    line += set_up_.underline_on();
    line.append(25, fill_);
    line += set_up_.underline_off();
    lines.end();
  }
}

void ReportPageWriter::end_report(bool last_of_file, Lines& lines) {
  // Filled out to the planned length, with the footers at its end.
  const int footers = static_cast<int>(o_.footer_lines.size());
  if (plan_.lines_per_report > 0) lines.empty(plan_.lines_per_report - footers - 2 - lines.count());
  lines.add(footers_);
  if (plan_.reports_per_page > 1 && page_count_ + 1 != plan_.reports_per_page) {
    lines.indented({CUT_LINE});  // where to cut between two reports
  } else {
    lines.empty();
  }
  ++page_count_;
  if (page_count_ == plan_.reports_per_page || last_of_file) {
    lines.append(plan_.page_end);
    ++totals_.sheets;
    page_count_ = 0;
  }
}

void ReportPageWriter::write_student_report(int s, bool last_of_file, std::string& out) {
  const ReportStudent& student = tables_.students[static_cast<std::size_t>(s)];
  Lines lines(out);
  lines.add(header_);
  write_student(student, lines);
  lines.add(above_courses_);
  const CourseSum sum = write_courses(student, lines);
  const int average = write_overall(s, sum, lines);
  lines.add(closing_[comment_of(average)]);
  end_report(last_of_file, lines);
}

}  // namespace orvu
