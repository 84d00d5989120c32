// The processing pass: the selected course files one at a time, in list order. For each
// file: the free-space check, reading the course, the job's checks, naming the target(s),
// creating them beside the source, writing, closing. A problem with one file is shown
// and answered (next file, try again, or stop). Source files are never changed, and a
// target that cannot be written completely never stays on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "utility/base/job.h"
#include "utility/driver/target_naming.h"

namespace orvu {

struct CourseData;
struct RunContext;

// The final report reads every course file twice: once to collect the students, once to
// gather their marks; then it writes the report files.
enum class ReportPhase { Collect, Gather, Finish };

// The final report's share of the processing pass.
class FinalReportSteps {
 public:
  virtual ~FinalReportSteps() = default;
  // One course file read in the given walk (Collect or Gather), with its course name (the
  // file name before its first ".").
  virtual void report_course(ReportPhase phase, const CourseData& course,
                             std::string_view course_name) = 0;
  // After the second walk: writes the report files. True when at least one was completed.
  virtual bool report_finish() = 0;
};

inline constexpr std::string_view JOB_NOT_AVAILABLE = "This job is not available yet.";
// At or below this many free bytes a failed write is blamed on a full drive.
inline constexpr std::uint64_t LOW_SPACE_BYTES = 2048;

// True when this build can do the job (its writer exists; the final report also needs
// its steps).
bool job_available(Job job, const FinalReportSteps* report);

// Runs the processing pass over the run's `file_list`, with `teacher_name` for the exports'
// INSTRUCTOR field. Sets the run's `work_done` when a target was written completely, and
// returns it. May end the run (RunEnded) where a problem or the user's answer stops it; a
// job this build cannot do ends the run before any file is read, with JOB_NOT_AVAILABLE.
bool process_files(RunContext& run, std::string_view teacher_name,
                   FinalReportSteps* report = nullptr);

}  // namespace orvu
