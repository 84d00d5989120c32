#include "utility/driver/batch_loop.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"
#include "utility/base/format.h"
#include "utility/base/problem_display.h"
#include "utility/driver/run_context.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_file.h"

namespace orvu {
namespace {

class ProcessingPass {
 public:
  ProcessingPass(RunContext& run, std::string_view teacher_name, FinalReportSteps* report)
      : files_(run.files),
        console_(run.console),
        s_(run.settings),
        row_(job_row(run.settings.job)),
        teacher_name_(teacher_name),
        job_run_{run.console,
                 run.files,
                 run.settings.source_dir,
                 run.settings.file_list,
                 teacher_name_,
                 s_.roster_style,
                 &run.set_up,
                 run.limits.max_students,
                 run.limits.max_courses_per_student},
        report_(report),
        lines_(run.problem_lines),
        progress_(run.progress),
        used_(run.settings.file_list.size()) {
    for (const std::string& source : s_.file_list) sources_.insert(platform::dos_upper(source));
  }

  bool run() {
    std::unique_ptr<FinalReportSteps> own_report;
    if (row_.pass == JobPass::Report && !report_) {
      own_report = row_.report(job_run_);
      report_ = own_report.get();
    }
    // From here on the run works on the selected files: its end tells how many it completed.
    progress_.processing = true;
    if (row_.pass == JobPass::Report) {
      // Each file is read in the first walk only; the second shows for it what the first
      // showed (its "Reading " line, and again the problem of a file that could not be
      // read, with its question) and hands the report the course it kept.
      std::vector<std::optional<Problem>> unread(s_.file_list.size());
      for (std::size_t i = 0; i < s_.file_list.size(); ++i) {
        unread[i] = collect_file(i);
        show_progress();
      }
      // Nothing is read in the second walk: its lines go out together (a question shows
      // what came before it first).
      std::size_t gathered = 0;
      for (std::size_t i = 0; i < s_.file_list.size(); ++i) gathered += gather_file(i, unread[i]);
      console_.flush();
      console_.end_line();
      // The report names and creates its own files; any it leaves incomplete are deleted.
      JobTargets targets(files_, s_.source_dir);
      if (report_->report_finish(targets)) {
        work_done_ = true;
        // Every course that went into the written report is done.
        progress_.files_completed = gathered;
      }
    } else {
      for (std::size_t i = 0; i < s_.file_list.size(); ++i) {
        process_file(i);
        show_progress();
      }
      console_.flush();
    }
    return work_done_;
  }

 private:
  // Each file's lines are shown together, once its work is done, and at most every
  // PROGRESS_SECONDS: a file done sooner after the last showing waits for the next, so that a
  // quick run does not cost a write for every file. A question shows what came before it
  // first, and so does the end of the run, whatever ends it.
  static constexpr double PROGRESS_SECONDS = 0.05;
  void show_progress() {
    const double now = console_.clock().seconds_since_midnight();
    if (shown_at_ >= 0 && now >= shown_at_ && now - shown_at_ < PROGRESS_SECONDS) return;
    console_.flush();
    shown_at_ = now;
  }

  bool last(std::size_t i) const { return i + 1 == s_.file_list.size(); }
  // File i's date, for the exports that carry it; empty for a job that keeps none.
  std::string date_of(std::size_t i) const {
    return i < s_.file_dates.size() ? s_.file_dates[i] : "";
  }

  // Shows a problem of file i and answers it.
  ProblemOutcome show(Problem& problem, std::size_t i) {
    return report_problem(console_, lines_, problem, last(i), true);
  }

  // Before each file the drive must have room for the job's targets (equal is enough).
  void check_free_space() {
    const auto free = files_.free_space(s_.source_dir);
    if (!free || *free >= static_cast<std::uint64_t>(s_.required_space)) return;
    console_.end_line();
    console_.set_colour(COLOUR_LIGHT_RED);
    console_.print_line("Not enough room to process another file.");
    console_.print_line("(Free up a minimum of " +
                        format_number(static_cast<std::int16_t>(s_.required_space / 1024)) +
                        "K on your drive)");
    console_.beep();
    console_.end_line();
    finish_run(console_);
  }

  void announce_reading(std::size_t i) {
    console_.end_line();
    console_.set_colour(COLOUR_LIGHT_BLUE);
    console_.print_line("Reading " + s_.source_dir + s_.file_list[i] + "...");
  }
  void announce_processing() {
    console_.set_colour(COLOUR_LIGHT_CYAN);
    console_.print_line("Processing...");
  }

  // Reads file i for the job. Nothing when it was read; otherwise its problem was shown
  // (and the user chose to go on), and is given back as it was before it was shown.
  std::optional<Problem> read(std::size_t i, CourseData& course) {
    announce_reading(i);
    CourseReadResult result =
        read_course_file(files_, s_.source_dir, s_.file_list[i], row_.reading, course);
    if (!result.ok()) {
      Problem shown = result.problem;
      show(shown, i);
      return std::move(result.problem);
    }
    announce_processing();
    return std::nullopt;
  }

  // The report's first walk over file i: the course read and collected. The problem of a
  // file that could not be read, for the second walk to show again.
  std::optional<Problem> collect_file(std::size_t i) {
    check_free_space();
    lines_.clear();
    CourseData course;
    std::optional<Problem> unread = read(i, course);
    if (!unread) report_->report_collect(course, course_name_of(s_.file_list[i]));
    return unread;
  }

  // The report's second walk over file i; false when the first could not read it.
  bool gather_file(std::size_t i, const std::optional<Problem>& unread) {
    check_free_space();
    lines_.clear();
    announce_reading(i);
    if (unread) {
      Problem again = *unread;
      show(again, i);
      return false;
    }
    announce_processing();
    report_->report_gather();
    return true;
  }

  void process_file(std::size_t i) {
    check_free_space();
    lines_.clear();
    NamingState naming;
    CourseData course;
    if (row_.make_course) return process_made_course(i, naming, course);
    if (read(i, course)) return;  // it could not be read

    const std::string& name = s_.file_list[i];
    const std::string date = date_of(i);
    if (row_.pre_check) {
      // A course that cannot be written at all stops before anything is named or created.
      if (auto refused = row_.pre_check({job_run_, course, name, i, date, ""})) {
        show(*refused, i);
        return;
      }
    }

    // A template is named with the suffix of the pattern; a pattern that names none gives
    // it the suffix of its course's edition.
    std::array<std::string, TARGET_COUNT> suffixes = s_.target_suffixes;
    if (row_.targets_like_pattern && suffixes[0].empty())
      suffixes[0] = std::string(edition_sizes(course.edition).suffix);

    // Naming and writing; a retry after a failed write comes back here with the course
    // exactly as it was read.
    while (true) {
      const auto names = make_target_name(
          files_, console_, {row_.naming, suffixes, s_.source_dir, name, i}, used_, naming);
      if (!names) return;
      const std::string course_name = course_name_of((*names)[0]);
      const JobInput input{job_run_, course, name, i, date, course_name};
      if (row_.check) {
        if (auto refused = row_.check(input)) {
          show(*refused, i);
          return;
        }
      }
      JobTargets targets(files_, s_.source_dir);
      Problem problem = create_and_write(i, *names, input, targets);
      if (targets.clashed()) {
        name_again(i, naming, targets);
        continue;
      }
      if (!settle(i, problem, targets)) return;
    }
  }

  // Another program made a file of a target's name after the naming looked: what was
  // created of this attempt goes, and the naming goes on as its rules say, with the folder
  // read again (a template tries the marker that clashed once more, so that it is named as
  // existing).
  void name_again(std::size_t i, NamingState& naming, JobTargets& targets) {
    targets.discard();
    used_.set(i, TargetNames{});
    if (row_.naming == TargetNaming::Markers && naming.marker_index > 0) --naming.marker_index;
  }

  // A source the job reads itself (a roster): it makes the course, which is then written as
  // a new target or, when it fills an existing template, put in that file's place only once
  // it is complete.
  void process_made_course(std::size_t i, NamingState& naming, CourseData& course) {
    const std::string& name = s_.file_list[i];
    const auto names = make_target_name(
        files_, console_, {row_.naming, s_.target_suffixes, s_.source_dir, name, i}, used_, naming);
    if (!names) return;
    MadeCourse made = row_.make_course(job_run_, row_.reading, name, (*names)[0], course);
    if (!made.problem.none()) {
      show(made.problem, i);
      return;
    }
    const std::string date = date_of(i);
    const std::string course_name = course_name_of((*names)[0]);
    const JobInput input{job_run_, course, name, i, date, course_name};
    while (true) {
      JobTargets targets(files_, s_.source_dir);
      Problem problem;
      std::string after_reason;
      if (made.replaces_target) {
        console_.set_colour(COLOUR_LIGHT_BLUE);
        console_.print_line("Writing " + s_.source_dir + (*names)[0] + "...");
        problem = replace_course_file(targets, (*names)[0], course, course.edition);
        after_reason = "(" + s_.source_dir + (*names)[0] + " is left as it was.)";
      } else {
        problem = create_and_write(i, *names, input, targets);
        if (targets.clashed()) {
          // The course file appeared meanwhile: the import starts again and fills it, as
          // it fills any course file that is there.
          name_again(i, naming, targets);
          NamingState fresh;
          CourseData again;
          return process_made_course(i, fresh, again);
        }
      }
      if (!settle(i, problem, targets, after_reason)) return;
    }
  }

  // After an attempt to write file i's targets: keeps them when they are complete, or
  // abandons them and shows the problem (a failed write with the system's reason, then
  // `after_reason`). True when the user asked to try the file again.
  bool settle(std::size_t i, Problem& problem, JobTargets& targets,
              const std::string& after_reason = "") {
    if (problem.none()) {
      targets.keep();
      work_done_ = true;
      ++progress_.files_completed;
      return false;
    }
    if (problem.kind == ProblemKind::WriteFailed) {
      if (problem.lines.empty() && lines_.empty()) problem.lines.push_back("Cannot write file.");
      // The system's reason, in words of ours.
      if (!problem.lines.empty()) add_reason(problem, targets.failure());
      if (!after_reason.empty()) problem.lines.push_back(after_reason);
      const auto free = files_.free_space(s_.source_dir);
      if (free && *free <= LOW_SPACE_BYTES) console_.print_line("Not enough drive space left.");
    }
    for (const std::string& left : targets.discard())
      problem.lines.push_back(incomplete_copy_left(s_.source_dir + left));
    return show(problem, i) == ProblemOutcome::RetryFile;
  }

  Problem create_and_write(std::size_t i, const TargetNames& names, const JobInput& input,
                           JobTargets& targets) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k].empty()) continue;
      // Never write over a file this run reads.
      if (sources_.count(platform::dos_upper(names[k]))) {
        return Problem::skip(
            {"Cannot write " + s_.source_dir + names[k] + " -- it is a source file."});
      }
      if (!targets.create_new(names[k])) {
        return Problem::write_failed({"Cannot write " + s_.source_dir + names[k]});
      }
      used_.set(i, static_cast<int>(k), names[k]);
    }
    console_.set_colour(COLOUR_LIGHT_BLUE);
    console_.print_line("Writing " + s_.source_dir + names[0] + "...");
    Problem problem = row_.writer(input, targets);
    if (!problem.none()) return problem;
    if (!targets.close_all()) return Problem::write_failed();
    return {};
  }

  platform::FileSystem& files_;
  Console& console_;
  const RunSettings& s_;
  const JobRow& row_;
  std::string teacher_name_;
  JobRun job_run_;
  FinalReportSteps* report_;
  ProblemLines& lines_;
  RunProgress& progress_;
  UsedTargets used_;
  std::unordered_set<std::string> sources_;  // the names of `file_list`, upper-cased
  bool work_done_ = false;
  double shown_at_ = -1;  // when the lines were last shown; -1 never
};

}  // namespace

void commit_targets(RunContext& run) {
  const std::vector<platform::UnkeptFile> lost = run.files.commit();
  if (lost.empty()) return;
  Console& console = run.console;
  console.end_line();
  console.set_colour(COLOUR_LIGHT_RED);
  // The targets of one course share the name before the suffix.
  std::vector<std::string> courses;
  bool unsure = false;
  for (const platform::UnkeptFile& file : lost) {
    bool lost_course = true;
    switch (file.fate) {
      case platform::TargetFate::NameTaken:
        console.print_line("Cannot write " + file.path +
                           " -- another program made a file of that name meanwhile.");
        console.print_line("(That file was left alone and ORVU's copy deleted.)");
        break;
      case platform::TargetFate::NameUnsure:
        console.print_line("The disk may not keep " + file.path +
                           " -- it reported an error for its folder.");
        unsure = true;
        break;
      case platform::TargetFate::Abandoned:
        console.print_line(incomplete_copy_stays(file.path, file.temporary_left));
        lost_course = false;  // counted already when it was abandoned
        break;
      case platform::TargetFate::Named:
        lost_course = false;
        break;
      default:
        console.print_line("Cannot write " + file.path +
                           " -- the disk did not keep it; it was deleted.");
        break;
    }
    if (!file.temporary_left.empty() && file.fate != platform::TargetFate::Abandoned)
      console.print_line("(A second name of it, " + file.temporary_left +
                         ", could not be deleted; the next run here removes it.)");
    if (!lost_course) continue;
    const std::string course = platform::dos_upper(file.path.substr(0, file.path.rfind('.')));
    if (std::find(courses.begin(), courses.end(), course) == courses.end())
      courses.push_back(course);
  }
  if (unsure)
    console.print_line(
        "(Those files are whole; after a power failure, look whether they are there.)");
  console.beep();
  std::size_t& completed = run.progress.files_completed;
  completed = completed > courses.size() ? completed - courses.size() : 0;
  if (completed == 0) run.work_done = false;
}

bool process_files(RunContext& run, std::string_view teacher_name, FinalReportSteps* report) {
  if (ProcessingPass(run, teacher_name, report).run()) run.work_done = true;
  return run.work_done;
}

}  // namespace orvu
