/*
 * Turns the students of a course into records of text values and lays these out as comma-delimited
 * or fixed-width lines. course_export_record fills in what a course's records share,
 * set_student_fields puts one student's values beside it, and the append functions add the
 * finished record to the end of a string. Fixed columns cut long texts but refuse long numbers, so
 * check_fixed_width_numbers can go through a course beforehand and tell whose number is too wide.
 */
#include "utility/exports/export_record.h"

#include <utility>

#include "utility/base/format.h"
#include "utility/gradebook/course_data.h"

namespace orvu {

namespace {

constexpr int sdf_record_width() {
  int width = 0;
  for (const ExportFieldInfo& field : EXPORT_FIELDS) width += field.sdf_width;
  return width;
}
// Stops the build when a width in EXPORT_FIELDS changes without SDF_RECORD_WIDTH, which sizes the
// room append_sdf_record writes into.
static_assert(sdf_record_width() == SDF_RECORD_WIDTH);

// Whether every student's numbers fit their fixed-width columns, told from the numbers
// themselves, as the records write them: nearly every course's do.
bool numbers_fit(const CourseData& course) {
  // put_number returns the end of what it wrote, so the difference is the length with any minus
  // sign: -99 gives 3 and fits, -100 gives 4 and does not.
  const auto fits = [](std::int16_t value, ExportField field) {
    char room[NUMBER_TEXT_MAX];
    return put_number(room, value) - room <= EXPORT_FIELDS[field].sdf_width;
  };
  for (int slot = 1; slot <= course.students_online; ++slot) {
    const StudentSlot& student = course.student(slot);
    if (!fits(student.student_average, AVERAGE) || !fits(student.absences, ABSENCES) ||
        !fits(student.unauthorised_absences, UNAUTH_ABS) || !fits(student.lates, LATES))
      return false;
  }
  return true;
}

}  // namespace

ExportCourseInfo export_course_info(const JobInput& input) {
  return {std::string(input.course_name), std::string(input.run.teacher_name),
          std::string(input.file_date)};
}

ExportRecord course_export_record(const CourseData& course, const ExportCourseInfo& info) {
  ExportRecord record;
  auto& v = record.values;
  // Every record's id is 0 (made from a character, as GCC 12 warns wrongly about a literal).
  v[UNIQUE_ID] = std::string(1, '0');
  // Cut here rather than in the layout, so the comma-delimited form gets the short name too; the
  // other texts are cut only in fixed columns.
  v[SCHOOL] = export_text(std::string_view(course.school_name).substr(0, EXPORT_SCHOOL_WIDTH));
  v[TELEPHONE] = export_text(course.school_telephone);
  v[CRS_NAME] = export_text(info.course_name);
  v[INSTRUCTOR] = export_text(info.teacher_name);
  v[FILE_DATE] = export_text(info.file_date);
  v[CRS_DESCR] = export_text(course.course_description);
  return record;
}

// Replaces all seven student fields, so one record can serve a whole course without keeping
// anything of the student before.
void set_student_fields(ExportRecord& record, const CourseData& course, int slot) {
  const StudentSlot& student = course.student(slot);
  auto& v = record.values;
  // Assigned in place, so that the fields keep their room from one student to the next.
  v[STUDENT].assign(student.student_name);
  v[STUDENT_NO].assign(student.student_number);
  v[HOMEROOM].assign(student.homeroom);
  if (!course.student_texts_exported) {
    for (const ExportField field : {STUDENT, STUDENT_NO, HOMEROOM}) make_export_text(v[field]);
  }
  for (const auto& [field, value] : {std::pair{AVERAGE, student.student_average},
                                     {ABSENCES, student.absences},
                                     {UNAUTH_ABS, student.unauthorised_absences},
                                     {LATES, student.lates}}) {
    // append_number adds to the end: without the clear, 85 after 90 would read 9085.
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
      // Nothing is escaped here: the line depends on values whose double quotation marks were
      // already replaced when the record was filled.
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

// Goes in field order and stops at the first misfit: with AVERAGE 1000 and LATES 1200, AVERAGE is
// reported. Texts are passed over, since they may be cut.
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
  // Has to come before the resize: a failure then leaves out untouched, and width - value.size()
  // below cannot wrap around.
  if (find_unfit_number(record)) return false;
  // The record's room, blank, with each field put at its columns.
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(SDF_RECORD_WIDTH), ' ');
  // Taken after the resize, which may move the string's buffer.
  char* at = out.data() + start;
  for (int f = 0; f < EXPORT_FIELD_COUNT; ++f) {
    const auto width = static_cast<std::size_t>(EXPORT_FIELDS[f].sdf_width);
    const std::string_view value = record.values[f];
    if (EXPORT_FIELDS[f].number) {
      // A "7" in 3 columns goes 3 - 1 = 2 places in, behind two blanks.
      put_text(at + width - value.size(), value);  // it fits: looked at above
    } else {
      put_text(at, value.substr(0, width));
    }
    at += width;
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
  // The course name can stay empty: it comes from the target, which is not named yet, and neither
  // the check nor its message uses it.
  const ExportCourseInfo info{"", std::string(input.run.teacher_name),
                              std::string(input.file_date)};
  return check_fixed_width_numbers(input.course, info, input.run.source_dir, input.source_name);
}

std::optional<Problem> check_fixed_width_numbers(const CourseData& course,
                                                 const ExportCourseInfo& info,
                                                 std::string_view source_dir,
                                                 std::string_view source_name) {
  // This look makes no record; the loop below, which builds the texts, runs only when some number
  // is too wide.
  if (numbers_fit(course)) return std::nullopt;
  ExportRecord record = course_export_record(course, info);
  for (int slot = 1; slot <= course.students_online; ++slot) {
    set_student_fields(record, course, slot);
    const auto unfit = find_unfit_number(record);
    if (!unfit) continue;
    const ExportFieldInfo& field = EXPORT_FIELDS[unfit->field];
    // A student without a name is told by the slot, as in "Student 2".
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

char* put_student_text(char* at, std::string_view text, bool exported) {
  return exported ? put_text(at, text) : put_export_text(at, text);
}

}  // namespace orvu
