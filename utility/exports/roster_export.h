// The roster export (switches e and c): the students online of one course, in slot order, as
// a roster file NAME.ROS beside the course file. Students offline are never exported; a
// course without students online gives an empty roster.
#pragma once

#include <string>

#include "utility/base/job.h"
#include "utility/base/problem.h"
#include "utility/gradebook/roster_file.h"

namespace platform {
class File;
}

namespace orvu {

struct CourseData;

// The whole roster file: one line per student online, no title line, no end byte.
std::string roster_export_bytes(const CourseData& course, RosterForm form);

// Writes the roster of `course` into the open, empty `target`. A failed or short write is
// `ProblemKind::WriteFailed` with no lines (the caller names the file and deletes it).
Problem write_roster_export(const CourseData& course, RosterForm form, platform::File& target);

// The writer of the jobs e and c: its one target with write_roster_export, in the form of the
// letter that chose the job.
Problem write_roster_export_job(const JobInput& input, JobTargets& targets);

}  // namespace orvu
