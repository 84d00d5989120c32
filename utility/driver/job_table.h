// The jobs ORVU can do, one row each in one table (job_table.cpp): the switch letters that
// choose a job, its line in the switch menu, the files it selects and the targets it makes,
// whether it reads the set-up file, how the course reader reads for it, and its writer.
// Every rule of the driver that depends on the job reads the job's row; nothing else lists
// the jobs. A job's own code sees only the types of utility/base/job.h, never this table.
//
// ADDING A JOB
//
// 1. Write the writer beside the job's own code (utility/exports/, utility/convert/,
//    utility/report/), with the signature of `JobWriter` (utility/base/job.h), and declare
//    it in the job's own header:
//
//        Problem write_dbf_job(const JobInput& input, JobTargets& targets);
//
//    The batch loop has already read the course as the row's `reading` says, named the
//    targets (`targets` suffixes, `naming` rule), created every one of them (open, empty, in
//    `targets` order: RAW, WTS, STA) and printed "Writing " with the first one's name. The
//    writer writes all of its targets and returns `Problem{}` when they are complete; the
//    batch loop closes them and keeps them. Any other problem deletes every target:
//    `Problem::write_failed()` with no lines for a failed write (the batch loop says "Cannot
//    write file." and offers to try again), `Problem::skip(lines)` to skip this course, a
//    `ProblemKind::Notice` to tell and go on. A writer never closes, deletes or renames its
//    targets, and prints nothing of its own unless its job says so.
//
// 2. Fill the job's row in job_table.cpp, which includes the job's header: set `writer` (and
//    change whatever else the job needs). Every row has its writer (or, for the final
//    report, its `report`); the table's test holds every row to that.
//
// 3. List any new source in utility/CMakeLists.txt (each library names its sources; a new
//    job folder such as utility/convert/ joins orvu_jobs there).
//
// 4. Test the writer on its own (a JobTargets on the in-memory file system gives the
//    targets), and the job end to end in tests/e2e/ on the samples.
//
// What a writer needs of the run beyond JobRun and JobInput goes into those structs, filled
// where the batch loop fills them. A job that needs a step the row has no field for yet
// adds that field to JobRow and its one use in the driver, so that the next job of its kind
// is a row again: so have the conversions their confirmation before the first file
// (`confirm`) and their check before anything is created (`check`), and the roster imports
// their reading of a roster rather than a course file (`make_course`).
//
// The final report works on the whole school rather than on each file: its row's `report`
// makes the FinalReportSteps that collect every course in a first walk, gather what they
// kept of it in a second (without reading it again), and then write the report
// files, which `report_finish` creates itself through its JobTargets.
//
// The table's rows point at the writers of every job folder, so the table is the driver's:
// it sits above the jobs, which never include it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "utility/base/course_reading.h"
#include "utility/base/job.h"

namespace orvu {

// What a job needs of the set-up file (SET_UP.ORV or SET_UPO.RVP) before the first file.
enum class SetUpNeed {
  None,
  TeacherName,  // the teacher's name for the exports; asked for when the file has none
  Report,       // everything the final report uses; without it (or REPORT.CFG) no report
};

// How a job names its targets after the source, and what it does when one exists.
enum class TargetNaming {
  AskToRename,   // the source's stem with each target suffix; an existing target: the user may
                 // agree to a renamed suffix (.AS0, .AS1, ... .AS9)
  Cancel,        // the source's stem with the suffix; an existing target: "Conversion
                 // cancelled." and the next file
  Markers,       // the source's base name with a marker character, ten markers tried
  NeverReplace,  // the source's stem with the suffix; an existing target: "Cannot proceed --"
                 // and the next file, never renamed
  RosterCourse,  // the roster's base name with the edition's suffix
};

// How the processing pass goes through the selected files.
enum class JobPass {
  EachFile,  // each file is read, its targets named and created, and written
  Report,    // every file is handed to the final report twice, then the report is written
};

// Free bytes a course file of each edition needs: the conversions and the templates.
inline constexpr std::int32_t BASE_COURSE_SPACE = 16384;
inline constexpr std::int32_t PLUS_COURSE_SPACE = 58368;

struct JobRow {
  Job job = Job::None;
  // For messages: "ASC export (a)".
  std::string_view description = {};

  // Choosing the job. `letters` (capitals) are the switches the menu's prompt offers,
  // `hidden_letters` further ones it accepts without showing them. X and P each choose
  // two jobs: the one whose `roster_source` is set when the file pattern names .ROS files.
  std::string_view letters = {};
  std::string_view hidden_letters = {};
  bool roster_source = false;
  // The letter that chose the job is kept in the run (the roster export's E or C).
  bool keeps_letter = false;
  // The item of the switch menu that offers the job (menu_items()).
  int menu_item = 0;
  // The file pattern must name a suffix (not ".*").
  bool needs_suffix = false;

  // The source suffixes the job selects, narrowed to the one the file pattern names.
  std::array<std::string_view, 3> selects = {};
  // The target suffixes (first, second, third), and the free bytes the drive must have
  // before each file (from the menu, `menu_required_space` when it is not 0). With
  // `targets_like_pattern` the target suffix is the pattern's (ORX or ORP) and the space
  // that edition's.
  std::array<std::string_view, 3> targets = {};
  std::int32_t required_space = 0;
  std::int32_t menu_required_space = 0;
  bool targets_like_pattern = false;
  TargetNaming naming = TargetNaming::AskToRename;

  SetUpNeed set_up = SetUpNeed::None;
  CourseReading reading = {};
  // Whether the course can be written at all, checked before anything is named or created
  // (the fixed-width exports: every student's numbers must fit their columns).
  CourseCheck pre_check = nullptr;
  // The selection keeps each file's date (the exports' FILE_DATE).
  bool keeps_dates = true;
  // Two selected files may not share a class name (the text before the ".").
  bool unique_class_names = false;

  // Asked before the first file (the conversions' caution).
  Confirmation confirm = nullptr;
  // The sources are read by the job itself rather than by the course reader (rosters).
  CourseMaker make_course = nullptr;
  // Whether the course can be written, checked once the targets are named.
  CourseCheck check = nullptr;

  JobPass pass = JobPass::EachFile;
  JobWriter writer = nullptr;    // JobPass::EachFile
  ReportMaker report = nullptr;  // JobPass::Report
};

// Every job but Job::None, in the order the switch menu's prompt lists their letters.
std::span<const JobRow> job_table();
// The row of a job; Job::None has an empty row (no letters, no writer).
const JobRow& job_row(Job job);
// The job a switch letter (a capital) chooses with a file pattern that does or does not
// name .ROS files; nothing for a letter that is no switch.
const JobRow* job_for_letter(char letter, bool roster_pattern);

// One item of the switch menu: its lines, the first starting with its number.
struct MenuItem {
  int number;
  std::vector<std::string_view> lines;
};
std::span<const MenuItem> menu_items();

}  // namespace orvu
