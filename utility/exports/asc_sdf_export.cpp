#include "utility/exports/asc_sdf_export.h"

#include "platform/file_system.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

std::string asc_export_bytes(const CourseData& course, const ExportCourseInfo& info) {
  std::string bytes;
  ExportRecord record = course_export_record(course, info);
  for (int slot = 1; slot <= course.students_online; ++slot) {
    set_student_fields(record, course, slot);
    append_asc_record(bytes, record);
    // The records of a course are much alike: room for all of them once the first is made.
    if (slot == 1)
      bytes.reserve(bytes.size() * static_cast<std::size_t>(course.students_online) * 9 / 8 + 1);
  }
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

std::optional<std::string> sdf_export_bytes(const CourseData& course,
                                            const ExportCourseInfo& info) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(course.students_online > 0 ? course.students_online : 0) *
                    (SDF_RECORD_WIDTH + 2) +
                1);
  ExportRecord record = course_export_record(course, info);
  for (int slot = 1; slot <= course.students_online; ++slot) {
    set_student_fields(record, course, slot);
    if (!append_sdf_record(bytes, record)) return std::nullopt;
    bytes += "\r\n";
  }
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

Problem write_asc_export(const CourseData& course, const ExportCourseInfo& info,
                         platform::File& target) {
  if (!target.write(asc_export_bytes(course, info))) return Problem::write_failed();
  return {};
}

Problem write_sdf_export(const CourseData& course, const ExportCourseInfo& info,
                         platform::File& target) {
  const auto bytes = sdf_export_bytes(course, info);
  if (!bytes) return Problem::skip({"Error processing file."});
  if (!target.write(*bytes)) return Problem::write_failed();
  return {};
}

Problem write_asc_job(const JobInput& input, JobTargets& targets) {
  return write_asc_export(input.course, export_course_info(input), targets.file(0));
}

Problem write_sdf_job(const JobInput& input, JobTargets& targets) {
  return write_sdf_export(input.course, export_course_info(input), targets.file(0));
}

}  // namespace orvu
