#include "utility/exports/roster_export.h"

#include <algorithm>

#include "platform/file_system.h"
#include "utility/base/job.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/course_data.h"

namespace orvu {

std::string roster_export_bytes(const CourseData& course, RosterForm form) {
  std::string bytes;
  const auto students = static_cast<std::size_t>(std::max<int>(course.students_online, 0));
  bytes.reserve(students * (STUDENT_NAME_WIDTH + HOMEROOM_WIDTH + STUDENT_NUMBER_WIDTH + 10));
  for (int slot = 1; slot <= course.students_online; ++slot) {
    const StudentSlot& student = course.student(slot);
    append_roster_line(bytes, student.student_name, student.homeroom, student.student_number, form);
  }
  return bytes;
}

Problem write_roster_export(const CourseData& course, RosterForm form, platform::File& target) {
  const std::string bytes = roster_export_bytes(course, form);
  if (!bytes.empty() && !target.write(bytes)) return Problem::write_failed();
  return {};
}

Problem write_roster_export_job(const JobInput& input, JobTargets& targets) {
  return write_roster_export(input.course, roster_form_of_style(input.run.roster_style),
                             targets.file(0));
}

}  // namespace orvu
