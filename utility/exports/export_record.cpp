#include "utility/exports/export_record.h"

#include <utility>

#include "utility/base/format.h"
#include "utility/gradebook/course_data.h"

namespace orvu {

ExportCourseInfo export_course_info(const JobInput& input) {
  return {std::string(input.course_name), std::string(input.run.teacher_name),
          std::string(input.file_date)};
}

ExportRecord course_export_record(const CourseData& course, const ExportCourseInfo& info) {
  ExportRecord record;
  auto& v = record.values;
  // Every record's id is 0 (made from a character, as GCC 12 warns wrongly about a literal).
  v[UNIQUE_ID] = std::string(1, '0');
  v[SCHOOL] = export_text(std::string_view(course.school_name).substr(0, EXPORT_SCHOOL_WIDTH));
  v[TELEPHONE] = export_text(course.school_telephone);
  v[CRS_NAME] = export_text(info.course_name);
  v[INSTRUCTOR] = export_text(info.teacher_name);
  v[FILE_DATE] = export_text(info.file_date);
  v[CRS_DESCR] = export_text(course.course_description);
  return record;
}

void set_student_fields(ExportRecord& record, const CourseData& course, int slot) {
  const StudentSlot& student = course.student(slot);
  auto& v = record.values;
  // Assigned in place, so that the fields keep their room from one student to the next.
  v[STUDENT].assign(student.student_name);
  v[STUDENT_NO].assign(student.student_number);
  v[HOMEROOM].assign(student.homeroom);
  for (const ExportField field : {STUDENT, STUDENT_NO, HOMEROOM}) make_export_text(v[field]);
  for (const auto& [field, value] : {std::pair{AVERAGE, student.student_average},
                                     {ABSENCES, student.absences},
                                     {UNAUTH_ABS, student.unauthorised_absences},
                                     {LATES, student.lates}}) {
    v[field].clear();
    append_number(v[field], value);
  }
}

ExportRecord build_export_record(const CourseData& course, int slot, const ExportCourseInfo& info) {
  ExportRecord record = course_export_record(course, info);
  set_student_fields(record, course, slot);
  return record;
}

void append_asc_record(std::string& line, const ExportRecord& record) {
  for (int f = 0; f < EXPORT_FIELD_COUNT; ++f) {
    if (f > 0) line += ',';
    if (EXPORT_FIELDS[f].number) {
      line += record.values[f];
    } else {
      line += '"';
      line += record.values[f];
      line += '"';
    }
  }
  line += "\r\n";
}

std::string format_asc_record(const ExportRecord& record) {
  std::string line;
  append_asc_record(line, record);
  return line;
}

std::optional<UnfitNumber> find_unfit_number(const ExportRecord& record) {
  for (int f = 0; f < EXPORT_FIELD_COUNT; ++f) {
    if (!EXPORT_FIELDS[f].number) continue;
    if (record.values[f].size() > static_cast<std::size_t>(EXPORT_FIELDS[f].sdf_width)) {
      return UnfitNumber{static_cast<ExportField>(f), record.values[f]};
    }
  }
  return std::nullopt;
}

bool append_sdf_record(std::string& out, const ExportRecord& record) {
  if (find_unfit_number(record)) return false;
  for (int f = 0; f < EXPORT_FIELD_COUNT; ++f) {
    const int width = EXPORT_FIELDS[f].sdf_width;
    if (EXPORT_FIELDS[f].number) {
      append_padded_left(out, record.values[f], width);
    } else {
      append_padded_right(out, record.values[f], width);
    }
  }
  return true;
}

std::optional<std::string> format_sdf_record(const ExportRecord& record) {
  std::string line;
  line.reserve(SDF_RECORD_WIDTH);
  if (!append_sdf_record(line, record)) return std::nullopt;
  return line;
}

std::optional<Problem> check_fixed_width_job(const JobInput& input) {
  const ExportCourseInfo info{"", std::string(input.run.teacher_name),
                              std::string(input.file_date)};
  return check_fixed_width_numbers(input.course, info, input.run.source_dir, input.source_name);
}

std::optional<Problem> check_fixed_width_numbers(const CourseData& course,
                                                 const ExportCourseInfo& info,
                                                 std::string_view source_dir,
                                                 std::string_view source_name) {
  ExportRecord record = course_export_record(course, info);
  for (int slot = 1; slot <= course.students_online; ++slot) {
    set_student_fields(record, course, slot);
    const auto unfit = find_unfit_number(record);
    if (!unfit) continue;
    const ExportFieldInfo& field = EXPORT_FIELDS[unfit->field];
    const std::string who =
        record[STUDENT].empty() ? "Student " + std::to_string(slot) : record[STUDENT];
    return Problem::skip({
        "Cannot export " + std::string(source_dir) + std::string(source_name) + ":",
        who + " has " + std::string(field.name) + " " + unfit->value + ", which does not fit its " +
            std::to_string(field.sdf_width) + " columns.",
    });
  }
  return std::nullopt;
}

}  // namespace orvu
