// The ASC (comma-delimited, every text in double quotation marks) and SDF (fixed-width
// columns) exports of one course: one record per online student, in slot order, and the
// end byte 0x1A. No title line, no field names.
#pragma once

#include <string>
#include <string_view>

#include "utility/base/job.h"
#include "utility/base/problem.h"
#include "utility/exports/export_record.h"

namespace platform {
class File;
}

namespace orvu {

// The whole file as it is written.
std::string asc_export_bytes(const CourseData& course, const ExportCourseInfo& info);
// Nothing when a student's number does not fit its column (see check_fixed_width_numbers).
std::optional<std::string> sdf_export_bytes(const CourseData& course, const ExportCourseInfo& info);

// Write the export of `course` into the open, empty `target`. A failed or short write is
// `ProblemKind::WriteFailed` with no lines (the caller names the file and deletes it).
// The SDF export makes every record before it writes a byte: a number that does not fit
// its column stops the file, "Error processing file." (the batch loop checks the course
// with check_fixed_width_numbers before the target is even named, and names the number).
Problem write_asc_export(const CourseData& course, const ExportCourseInfo& info,
                         platform::File& target);
Problem write_sdf_export(const CourseData& course, const ExportCourseInfo& info,
                         platform::File& target);

// The writers of the jobs a and s: each writes its one target with the functions above.
Problem write_asc_job(const JobInput& input, JobTargets& targets);
Problem write_sdf_job(const JobInput& input, JobTargets& targets);

}  // namespace orvu
