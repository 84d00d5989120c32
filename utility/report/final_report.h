// The final report (switch f) over a whole run: every course file read in the first walk
// adds its students and is kept as far as the second walk needs it, so that no file is
// read twice; in the second walk every course kept adds its marks; and the final step
// writes every student's report into REPORT01.FIN, REPORT02.FIN, ... in the folder of the
// course files, with a summary of the run at the end of the last file.
//
// Nothing is written before the final step. There, a report file that cannot be written
// completely is deleted again, and the run ends with "Aborting -- error writing ": a
// report file on the disk is always whole. A report file of an earlier run that the user
// agreed to replace stays as it was until its new text is complete (written under a
// temporary name, which then takes its place), so a failure never loses it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utility/base/job.h"
#include "utility/gradebook/set_up_file.h"
#include "utility/report/report_tables.h"

namespace platform {
class File;
class FileSystem;
}  // namespace platform

namespace orvu {

class Console;
struct CourseData;
class ReportPageWriter;
struct ReportOptions;
struct ReportTotals;

// Fewer than this many free bytes after a failed write: the message blames the disk.
inline constexpr std::uint64_t REPORT_LOW_SPACE_BYTES = 4096;

class FinalReport : public FinalReportSteps {
 public:
  // `set_up` is the set-up file as the preparation step read it.
  FinalReport(platform::FileSystem& files, Console& console, std::string source_dir,
              SetUpData set_up, ReportLimits limits);

  // The first walk: the course's online students, and what the second walk needs of the
  // course, which is kept. Ends the run when there are too many students.
  void collect(const CourseData& course, std::string_view course_name);
  // The second walk: the next course the first walk kept, in the same order, and its
  // students' marks. Ends the run when a student has too many courses.
  void gather_next();
  // The final step: reads REPORT.CFG, asks before replacing earlier report files, writes the
  // report files through `targets` (each one kept once it is complete) and says how to
  // print them. True when they were written; may end the run.
  bool finish(JobTargets& targets);

  void report_collect(const CourseData& course, std::string_view course_name) override {
    collect(course, course_name);
  }
  void report_gather() override { gather_next(); }
  bool report_finish(JobTargets& targets) override { return finish(targets); }

  const ReportTables& tables() const { return tables_; }

 private:
  // Ends the run with `lines` (or `message`) in red.
  [[noreturn]] void abort(const std::vector<std::string>& lines);
  [[noreturn]] void abort(const std::string& message);
  void ask_to_overwrite(int file_count);
  // Report file `name`, made through `targets` and open for writing; ends the run when it
  // cannot be made.
  platform::File& open_report_file(JobTargets& targets, const std::string& name);
  // The reports of the students from `first` to before `last` in their order, after `text`,
  // written to `file` a piece at a time; what is not written yet stays in `text`. False when
  // a write failed.
  bool write_reports(platform::File& file, ReportPageWriter& writer, std::size_t first,
                     std::size_t last, std::string& text);
  // The paper the reports need, and the commands that print or show them.
  void say_how_to_print(const ReportOptions& options, const ReportTotals& totals, int file_count);
  // Ends the run: the report file `name` could not be written, for the reason `why`.
  [[noreturn]] void write_failed(JobTargets& targets, const std::string& name,
                                 platform::FileError why);

  platform::FileSystem& files_;
  Console& console_;
  std::string dir_;
  SetUpData set_up_;
  ReportLimits limits_;
  ReportTables tables_;
  std::vector<CollectedCourse> collected_;  // by the first walk, in its order
  std::size_t gathered_ = 0;                // of them, by the second walk
};

// The steps of the job f over the whole run: a FinalReport on the run's set-up file.
std::unique_ptr<FinalReportSteps> make_final_report(const JobRun& run);

}  // namespace orvu
