#include "utility/exports/asc_sdf_export.h"

#include "platform/file_system.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

namespace {

// The record's fields in the order the ASC line gives them: the id, the student's three
// texts, the course's six, the student's four numbers.
constexpr bool asc_fields_in_order() {
  for (int f = 0; f < EXPORT_FIELD_COUNT; ++f) {
    const bool text = f >= STUDENT && f <= CRS_DESCR;
    if (EXPORT_FIELDS[static_cast<std::size_t>(f)].number == text) return false;
  }
  return STUDENT == 1 && HOMEROOM == 3 && SCHOOL == 4 && CRS_DESCR == 9 && LATES == 13;
}
static_assert(asc_fields_in_order());

// One student's ASC line (as append_asc_record writes its record), with the course's part of
// it made once for all of them.
void append_asc_line(std::string& bytes, const StudentSlot& student, const std::string& id,
                     const std::string& course_part) {
  bytes += id;
  for (const std::string* text :
       {&student.student_name, &student.student_number, &student.homeroom}) {
    bytes += ",\"";
    append_export_text(bytes, *text);
    bytes += '"';
  }
  bytes += course_part;
  for (const std::int16_t value :
       {student.student_average, student.absences, student.unauthorised_absences, student.lates}) {
    bytes += ',';
    append_number(bytes, value);
  }
  bytes += "\r\n";
}

}  // namespace

std::string asc_export_bytes(const CourseData& course, const ExportCourseInfo& info) {
  const ExportRecord shared = course_export_record(course, info);
  std::string course_part;
  for (int f = SCHOOL; f <= CRS_DESCR; ++f) {
    course_part += ",\"";
    course_part += shared.values[static_cast<std::size_t>(f)];
    course_part += '"';
  }
  std::string bytes;
  for (int slot = 1; slot <= course.students_online; ++slot) {
    append_asc_line(bytes, course.student(slot), shared.values[UNIQUE_ID], course_part);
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
