/*
 * Builds a dBase table as one string in memory: a header that describes the fields, a fixed-width
 * record for each online student, and an end byte. The job writer takes the date from the
 * console's clock and hands it down to the header. The target is written only after the whole
 * table is made, so a number too wide for its column leaves it untouched.
 */
#include "utility/exports/dbf_export.h"

#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/job.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {
namespace {

void put_byte(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
}

// Little-endian, as every number of the header.
void put_number(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  // The lowest byte goes first: 300 in two bytes is 0x2C, 0x01.
  for (int k = 0; k < size; ++k)
    put_byte(bytes, at + static_cast<std::size_t>(k), value >> (8 * k));
}

}  // namespace

char dbf_field_type(ExportField field) {
  if (field == FILE_DATE) return 'D';  // eight digits, year first: dBase's own date form
  return EXPORT_FIELDS[field].number ? 'N' : 'C';
}

std::string dbf_header(std::uint32_t record_count, const platform::CalendarDate& today) {
  std::string header(static_cast<std::size_t>(DBF_HEADER_LENGTH), '\0');
  put_byte(header, 0, DBF_VERSION);
  // dBase counts the year from 1900: 2026 is 126, 1999 is 99.
  put_byte(header, 1, static_cast<unsigned>(today.year - 1900));
  put_byte(header, 2, static_cast<unsigned>(today.month));
  put_byte(header, 3, static_cast<unsigned>(today.day));
  put_number(header, 4, record_count, 4);
  put_number(header, 8, DBF_HEADER_LENGTH, 2);
  // This must equal what one record really takes, the deletion flag and the fixed-width fields (1
  // + 234 = 235 bytes), because readers find a record by multiplying.
  put_number(header, 10, DBF_RECORD_LENGTH, 2);
  put_byte(header, DBF_LANGUAGE_DRIVER_OFFSET, DBF_CODE_PAGE_437);
  for (int f = 0; f < EXPORT_FIELD_COUNT; ++f) {
    const auto at = static_cast<std::size_t>(32 + f * DBF_FIELD_DESCRIPTOR_LENGTH);
    const std::string_view name = EXPORT_FIELDS[f].name;  // at most 10 letters: 0 follows
    header.replace(at, name.size(), name);
    header[at + 11] = dbf_field_type(static_cast<ExportField>(f));
    put_byte(header, at + 16, static_cast<unsigned>(EXPORT_FIELDS[f].sdf_width));
    // Byte 17, the decimals, stays 0: no number of the record has any.
  }
  // The last byte of the fixed length, so DBF_HEADER_LENGTH must leave one byte after the last
  // descriptor.
  header.back() = DBF_HEADER_TERMINATOR;
  return header;
}

std::optional<std::string> dbf_export_bytes(const CourseData& course, const ExportCourseInfo& info,
                                            const platform::CalendarDate& today) {
  // A negative count becomes 0; cast to unsigned it would announce billions of records.
  const int students = course.students_online > 0 ? course.students_online : 0;
  std::string bytes = dbf_header(static_cast<std::uint32_t>(students), today);
  bytes.reserve(bytes.size() + static_cast<std::size_t>(students) * DBF_RECORD_LENGTH + 1);
  // One record is reused: the course's values are filled in once, the student's at every slot.
  ExportRecord fields = course_export_record(course, info);
  for (int slot = 1; slot <= students; ++slot) {
    set_student_fields(fields, course, slot);
    bytes += DBF_RECORD_NOT_DELETED;
    // The -100 of an average needs four characters in a column of three; the records made so far
    // are then dropped.
    if (!append_sdf_record(bytes, fields)) return std::nullopt;
  }
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

Problem write_dbf_export(const CourseData& course, const ExportCourseInfo& info,
                         const platform::CalendarDate& today, platform::File& target) {
  const auto bytes = dbf_export_bytes(course, info, today);
  if (!bytes) return Problem::skip({"Error processing file."});
  if (!target.write(*bytes)) return Problem::write_failed();
  return {};
}

Problem write_dbf_job(const JobInput& input, JobTargets& targets) {
  // The header carries the day the table is written.
  return write_dbf_export(input.course, export_course_info(input),
                          input.run.console.clock().today(), targets.file(0));
}

}  // namespace orvu
