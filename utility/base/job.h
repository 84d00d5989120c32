// What every job of ORVU is and is given, and what it gives back: the contract between the
// jobs (utility/exports/, utility/convert/, utility/report/) and the driver that runs them.
// A job is one row of the job table (utility/driver/job_table.h), which says how to add one;
// its code sees only these types, never the table.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/base/course_reading.h"
#include "utility/base/job_targets.h"
#include "utility/base/problem.h"

namespace platform {
class FileSystem;
}

namespace orvu {

class Console;
struct CourseData;
struct SetUpData;

// The jobs, each the key of its row. The order means nothing.
enum class Job {
  None,          // no job chosen yet
  RawExport,     // r (or w): .RAW, .WTS and .STA
  AscExport,     // a: .ASC
  SdfExport,     // s: .SDF
  DbfExport,     // d: .DBF
  PlusToBase,    // x: .ORP to .ORX
  BaseToPlus,    // p: .ORX to .ORP
  Template,      // t: a template of the same edition
  RosterToBase,  // x with .ROS files: a roster into an .ORX file
  RosterToPlus,  // p with .ROS files: a roster into an .ORP file
  RosterExport,  // e or c: .ROS
  FinalReport,   // f: REPORT01.FIN, REPORT02.FIN, ...
};

// Everything of the run a job may use.
struct JobRun {
  Console& console;
  platform::FileSystem& files;
  std::string_view source_dir;  // ends in "\", "/" or ":", or is empty
  const std::vector<std::string>& file_list;
  std::string_view teacher_name;  // from the set-up file or typed in; may be empty
  std::string_view roster_style;  // "E" or "C": the letter that chose the roster export
  const SetUpData* set_up;        // the set-up file as read, for a job that reads it
  // The final report's table sizes, from the limits block.
  int max_students = 2000;
  int max_courses_per_student = 16;
};

// What a writer is given for one course file.
struct JobInput {
  const JobRun& run;
  const CourseData& course;      // read as the row's `reading` says
  std::string_view source_name;  // the 8.3 name, without the directory
  std::size_t file_index;        // in run.file_list
  std::string_view file_date;    // the source's date: eight digits, year first
  std::string_view course_name;  // the first target's name before its first "."
};

// The course name of a target: its name up to, not including, the first ".".
inline std::string course_name_of(std::string_view target_name) {
  return std::string(target_name.substr(0, target_name.find('.')));
}

using JobWriter = Problem (*)(const JobInput& input, JobTargets& targets);

// Checks of a course before anything is created: a problem (a notice, as the conversions
// give for a course that does not fit) passes the file over, and nothing is created. Nothing
// when the course can be written. A check made before the targets are named is given an
// empty `course_name`.
using CourseCheck = std::optional<Problem> (*)(const JobInput& input);

// Asked once, after the files were selected and before the first is read (the conversions'
// caution); may end the run.
using Confirmation = void (*)(Console& console, ProblemLines& lines);

// What a job whose sources are not course files (the roster imports) made of one source.
struct MadeCourse {
  // ProblemKind::None: the course is ready to write; otherwise the source is skipped with
  // this problem (shown as a course file's would be).
  Problem problem;
  // The course goes over the existing target (a template filled with the roster), which
  // keeps what it was until the new file is complete; otherwise the target is created new.
  bool replaces_target = false;
};
// Reads source `source_name` of the run and makes of it the course to be written as
// `target_name` in the source's directory; an existing target is read as `target_reading`
// says (the row's reading). Prints what it reads, as the batch loop prints "Reading " for a
// course file.
using CourseMaker = MadeCourse (*)(const JobRun& run, const CourseReading& target_reading,
                                   std::string_view source_name, std::string_view target_name,
                                   CourseData& course);

// The final report's share of the processing pass, which walks the course files twice:
// the first walk reads each one and collects its students, the second hands the courses
// over again in the same order, without reading them again, for their marks.
class FinalReportSteps {
 public:
  virtual ~FinalReportSteps() = default;
  // The first walk: a course file read, with its course name (the file name before its
  // first "."). The report keeps what the second walk needs of it.
  virtual void report_collect(const CourseData& course, std::string_view course_name) = 0;
  // The second walk: the next of the courses the first walk collected, in the same order.
  virtual void report_gather() = 0;
  // After the second walk: creates and writes the report files through `targets`, closing
  // and keeping each one it completes (what is left incomplete is deleted). True when at
  // least one was completed.
  virtual bool report_finish(JobTargets& targets) = 0;
};

using ReportMaker = std::unique_ptr<FinalReportSteps> (*)(const JobRun& run);

}  // namespace orvu
