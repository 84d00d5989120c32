#include "utility/report/final_report.h"

#include <algorithm>
#include <memory>

#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"
#include "utility/base/format.h"
#include "utility/base/shell_text.h"
#include "utility/gradebook/course_file.h"
#include "utility/report/report_options.h"
#include "utility/report/report_page.h"
#include "utility/report/report_summary.h"

namespace orvu {
namespace {

// The text of a report file goes to the disk in pieces of about this size.
constexpr std::size_t WRITE_PIECE = 64 * 1024;

constexpr std::string_view NO_ANSWER =
    "No answer came (the input has ended); the REPORTnn.FIN files were left as they were.";

}  // namespace

// The folder is put straight in front of file names, so a non-empty one has to end with its
// separator, as in "G/".
FinalReport::FinalReport(platform::FileSystem& files, Console& console, std::string source_dir,
                         SetUpData set_up, ReportLimits limits)
    : files_(files),
      console_(console),
      dir_(std::move(source_dir)),
      set_up_(std::move(set_up)),
      limits_(limits) {}

void FinalReport::abort(const std::vector<std::string>& lines) {
  console_.set_colour(COLOUR_LIGHT_RED);
  for (const std::string& line : lines) console_.print_line(line);
  console_.beep();
  finish_run(console_);
}

void FinalReport::abort(const std::string& message) {
  abort(std::vector<std::string>{message});
}

void FinalReport::collect(const CourseData& course, std::string_view course_name) {
  CollectedCourse& kept = collected_.emplace_back();
  if (auto stop = collect_course(tables_, course, course_name, limits_, kept)) abort(*stop);
}

void FinalReport::gather_next() {
  if (gathered_ >= collected_.size()) return;
  // What the tables now hold of the course is not needed again.
  CollectedCourse kept = std::move(collected_[gathered_++]);
  if (auto stop = gather_course(tables_, kept, limits_)) abort(*stop);
}

void FinalReport::ask_to_overwrite(int file_count) {
  bool any = false;
  for (int k = 1; k <= file_count; ++k) {
    const std::string path = dir_ + report_file_name(k);
    if (!files_.exists(path)) continue;
    console_.set_colour(COLOUR_LIGHT_RED);
    console_.print_line(path + " already exists.");
    any = true;
  }
  if (!any) return;
  console_.end_line();
  while (true) {
    console_.print("Overwrite existing REPORTnn.FIN file(s)? (y/n) ");
    console_.beep();
    console_.show_cursor(true);
    flush_keyboard(console_);
    const auto key = next_key(console_);
    if (!key) {
      // A script whose answers have run out: no answer will ever come, and nothing is
      // replaced.
      console_.show_cursor(false);
      console_.end_line();
      console_.end_line();
      console_.set_colour(COLOUR_LIGHT_RED);
      console_.print_line(NO_ANSWER);
      finish_run(console_);
    }
    end_on_interrupt(console_, *key);
    const int answer = upper_key(key->extended() ? key->scan : key->code);
    console_.show_cursor(false);
    console_.print(std::string(1, static_cast<char>(answer)));
    console_.end_line();
    if (answer == KEY_Y) {
      console_.end_line();
      return;
    }
    if (answer == KEY_N) {
      console_.beep();
      finish_run(console_);
    }
  }
}

void FinalReport::write_failed(JobTargets& targets, const std::string& name,
                               platform::FileError why) {
  const std::string path = dir_ + name;
  // The free space is measured before the incomplete file is deleted, so that it tells
  // whether the disk was full.
  const auto free = files_.free_space(dir_);
  const std::vector<std::string> left = targets.discard();
  console_.end_line();
  console_.set_colour(COLOUR_LIGHT_RED);
  console_.print_line("Aborting -- error writing " + path);
  if (free && *free < REPORT_LOW_SPACE_BYTES)
    console_.print_line(" (Check amount of drive space free)");
  if (const std::string reason = write_reason_line(why); !reason.empty())
    console_.print_line(reason);
  for (const std::string& stuck : left) console_.print_line(incomplete_copy_left(dir_ + stuck));
  console_.beep();
  finish_run(console_);
}

platform::File& FinalReport::open_report_file(JobTargets& targets, const std::string& name) {
  console_.set_colour(COLOUR_YELLOW);
  console_.print_line("Printing " + dir_ + name + " to file...");
  // A report file of an earlier run stays as it was until its new text is all on the
  // disk: the new text is written beside it and then takes its place. A report name that
  // is a link is replaced by the new report, and what the link named is left alone. A new
  // report file takes its name, with the run's other targets, once it is complete and on
  // the disk.
  platform::File* file = files_.exists(dir_ + name)
                             ? targets.create_replacement(name, platform::LinkRule::ReplaceName)
                             : targets.create_new(name);
  if (!file) write_failed(targets, name, targets.failure());
  return *file;
}

bool FinalReport::write_reports(platform::File& file, ReportPageWriter& writer, std::size_t first,
                                std::size_t last, std::string& text) {
  for (std::size_t i = first; i < last; ++i) {
    writer.write_student_report(tables_.student_order[i], i + 1 == last, text);
    if (text.size() >= WRITE_PIECE) {
      if (!file.write(text)) return false;
      text.clear();
    }
  }
  return true;
}

void FinalReport::say_how_to_print(const ReportOptions& options, const ReportTotals& totals,
                                   int file_count) {
  console_.end_line();
  console_.set_colour(COLOUR_LIGHT_CYAN);
  if (options.page_mode != PageMode::NoFormFeeds) {
    console_.print_line(format_long(totals.sheets) + " sheets of paper required to print all " +
                        format_long(file_count) + " REPORTnn.FIN file(s).");
  }
  // The commands name the report's folder when it is not the current one, as the disk has
  // it and quoted for the shell, so that they work as typed.
  const std::string files = shell_quoted(folder_for_shell(files_, dir_) + "REPORTnn.FIN");
  for (const std::string& line :
       {std::string("To print a file, be sure the print head is at the perforation"),
        std::string("(if it's a dot matrix printer), and type at the shell prompt:"), std::string(),
        "lp -o raw " + files + "   (where nn is the file number, e.g. 01)", std::string(),
        std::string("Another printer than the default: lp -d NAME -- see manual."), std::string(),
        std::string("To view the same file on screen, type:"), std::string(),
        "iconv -f CP437 -t UTF-8 " + files + " | less"})
    console_.print_line(line);
}

bool FinalReport::finish(JobTargets& targets) {
  if (tables_.courses.empty()) return false;
  ReportOptions options = read_report_config(files_, console_, dir_, set_up_);
  // Course files without students online give nobody a report.
  if (tables_.students.empty()) abort("Aborting -- no students online in the course files.");
  order_students(tables_);

  const int file_count =
      report_file_count(static_cast<int>(tables_.students.size()), options.one_file);
  ask_to_overwrite(file_count);
  const PagePlanResult planned = plan_pages(options, set_up_, tables_.max_slots_used);
  if (!planned.plan) abort(planned.refusal);
  const PagePlan& plan = *planned.plan;

  ReportTotals totals;
  ReportPageWriter writer(options, set_up_, plan, tables_, totals);
  const std::size_t students = tables_.student_order.size();
  for (int k = 1; k <= file_count; ++k) {
    const std::string name = report_file_name(k);
    platform::File& file = open_report_file(targets, name);
    const std::size_t first =
        options.one_file ? 0 : static_cast<std::size_t>(k - 1) * STUDENTS_PER_FILE;
    const std::size_t last =
        options.one_file ? students : std::min(students, first + STUDENTS_PER_FILE);
    std::string text = set_up_.printer_init();
    bool ok = write_reports(file, writer, first, last, text);
    if (ok && k == file_count)
      text += report_summary(options, set_up_, tables_, totals, plan, file_count);
    if (ok && !text.empty()) ok = static_cast<bool>(file.write(text));
    if (!ok) write_failed(targets, name, file.error());
    const platform::FileOutcome closed = file.close();
    if (!closed) write_failed(targets, name, closed.error());
    targets.keep();  // complete: it stays whatever happens later
  }
  say_how_to_print(options, totals, file_count);
  return true;
}

std::unique_ptr<FinalReportSteps> make_final_report(const JobRun& run) {
  // A run without a set-up file works with a default SetUpData.
  return std::make_unique<FinalReport>(run.files, run.console, std::string(run.source_dir),
                                       run.set_up ? *run.set_up : SetUpData{},
                                       ReportLimits{run.max_students, run.max_courses_per_student});
}

}  // namespace orvu
