#include "utility/exports/asc_sdf_export.h"

#include <algorithm>
#include <array>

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

// The three texts of a student in the order of the ASC line and the SDF record, and its four
// numbers.
std::array<std::string_view, 3> student_texts(const StudentSlot& student) {
  return {student.student_name, student.student_number, student.homeroom};
}
std::array<std::int16_t, 4> student_numbers(const StudentSlot& student) {
  return {student.student_average, student.absences, student.unauthorised_absences, student.lates};
}

// The most characters a student's line can take beside the id and the course's part: the
// texts with their quotes and commas, the numbers with their commas, and the line end.
std::size_t asc_student_room(const StudentSlot& student) {
  std::size_t room = 4 * (1 + NUMBER_TEXT_MAX) + 2;
  for (const std::string_view text : student_texts(student)) room += 3 + text.size();
  return room;
}

// One student's ASC line (as append_asc_record writes its record), with the course's part of
// it made once for all of them.
char* put_asc_line(char* at, const StudentSlot& student, std::string_view id,
                   std::string_view course_part, bool exported) {
  at = put_text(at, id);
  for (const std::string_view text : student_texts(student)) {
    at = put_text(at, ",\"");
    at = put_student_text(at, text, exported);
    *at++ = '"';
  }
  at = put_text(at, course_part);
  for (const std::int16_t value : student_numbers(student)) {
    *at++ = ',';
    at = put_number(at, value);
  }
  return put_text(at, "\r\n");
}

// The fields of the fixed-width record the course gives every student, school to
// description, at their columns.
std::string sdf_course_part(const ExportRecord& shared) {
  std::string part;
  for (int f = SCHOOL; f <= CRS_DESCR; ++f) {
    const auto field = static_cast<std::size_t>(f);
    append_padded_right(part, shared.values[field], EXPORT_FIELDS[field].sdf_width);
  }
  return part;
}

// One student's fixed-width line (as append_sdf_record writes its record, and CR LF), with
// the course's part made once; false, and nothing appended, when a number does not fit.
bool append_sdf_line(std::string& out, const StudentSlot& student, std::string_view id,
                     std::string_view course_part, bool exported) {
  const std::size_t start = out.size();
  out.resize(start + SDF_RECORD_WIDTH + 2, ' ');
  char* at = out.data() + start;
  const auto width = [](ExportField field) {
    return static_cast<std::size_t>(EXPORT_FIELDS[field].sdf_width);
  };
  put_text(at + width(UNIQUE_ID) - id.size(), id);
  at += width(UNIQUE_ID);
  for (int f = STUDENT; const std::string_view text : student_texts(student)) {
    const std::size_t columns = width(static_cast<ExportField>(f++));
    put_student_text(at, text.substr(0, columns), exported);
    at += columns;
  }
  at = put_text(at, course_part);
  for (int f = AVERAGE; const std::int16_t value : student_numbers(student)) {
    const std::size_t columns = width(static_cast<ExportField>(f++));
    char digits[NUMBER_TEXT_MAX];
    const auto length = static_cast<std::size_t>(put_number(digits, value) - digits);
    if (length > columns) {
      out.resize(start);
      return false;
    }
    put_text(at + columns - length, {digits, length});
    at += columns;
  }
  put_text(at, "\r\n");
  return true;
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
  const std::string& id = shared.values[UNIQUE_ID];
  std::string bytes;
  // Room for every line as long as a course file's texts can make it, once.
  bytes.reserve(static_cast<std::size_t>(std::max<int>(course.students_online, 0)) *
                    (id.size() + course_part.size() + 4 * (1 + NUMBER_TEXT_MAX) + 2 + 3 * 3 +
                     STUDENT_NAME_WIDTH + STUDENT_NUMBER_WIDTH + HOMEROOM_WIDTH) +
                1);
  // Each line is written into room for the longest it can be, then cut to what it took.
  for (int slot = 1; slot <= course.students_online; ++slot) {
    const StudentSlot& student = course.student(slot);
    const std::size_t start = bytes.size();
    bytes.resize(start + id.size() + course_part.size() + asc_student_room(student));
    const char* end =
        put_asc_line(bytes.data() + start, student, id, course_part, course.student_texts_exported);
    bytes.resize(static_cast<std::size_t>(end - bytes.data()));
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
  const ExportRecord shared = course_export_record(course, info);
  const std::string course_part = sdf_course_part(shared);
  for (int slot = 1; slot <= course.students_online; ++slot) {
    if (!append_sdf_line(bytes, course.student(slot), shared.values[UNIQUE_ID], course_part,
                         course.student_texts_exported))
      return std::nullopt;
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
