/*
 * Builds the roster of the students online in memory and hands it to the target in a single write.
 * The job entry point picks the line form from the run's roster style and passes its first target
 * on.
 */
#include "utility/exports/roster_export.h"

#include <algorithm>

#include "platform/file_system.h"
#include "utility/base/job.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/roster_file.h"

namespace orvu {

// A negative online count is taken as 0, since converted to an unsigned size it would ask for an
// enormous buffer.
std::string roster_export_bytes(const CourseData& course, RosterForm form) {
  // Room for every line at its longest, once; cut to what the lines took.
  const auto students = static_cast<std::size_t>(std::max<int>(course.students_online, 0));
  std::string bytes(students * ROSTER_LINE_ROOM, '\0');
  char* at = bytes.data();
  for (int slot = 1; slot <= course.students_online; ++slot) {
    const StudentSlot& student = course.student(slot);
    // Each call returns the end of its line, where the next begins.
    at = put_roster_line(at, student.student_name, student.homeroom, student.student_number, form);
  }
  bytes.resize(static_cast<std::size_t>(at - bytes.data()));
  return bytes;
}

Problem write_roster_export(const CourseData& course, RosterForm form, platform::File& target) {
  const std::string bytes = roster_export_bytes(course, form);
  // An empty roster skips the write and still succeeds.
  if (!bytes.empty() && !target.write(bytes)) return Problem::write_failed();
  return {};
}

Problem write_roster_export_job(const JobInput& input, JobTargets& targets) {
  return write_roster_export(input.course, roster_form_of_style(input.run.roster_style),
                             targets.file(0));
}

}  // namespace orvu
