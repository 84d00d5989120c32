// The per-student record of the ASC, SDF and DBF exports: 14 values under the DBF field
// names, always in the same order, one record per online student of a course.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "utility/base/format.h"  // export_text
#include "utility/base/job.h"
#include "utility/base/problem.h"

namespace orvu {

struct CourseData;

enum ExportField {
  UNIQUE_ID = 0,
  STUDENT,
  STUDENT_NO,
  HOMEROOM,
  SCHOOL,
  TELEPHONE,
  CRS_NAME,
  INSTRUCTOR,
  FILE_DATE,
  CRS_DESCR,
  AVERAGE,
  ABSENCES,
  UNAUTH_ABS,
  LATES,
};

inline constexpr int EXPORT_FIELD_COUNT = 14;

struct ExportFieldInfo {
  std::string_view name;  // the DBF field name
  bool number;            // numbers are written bare, texts quoted (ASC)
  int sdf_width;          // columns in the fixed-width form
};

inline constexpr std::array<ExportFieldInfo, EXPORT_FIELD_COUNT> EXPORT_FIELDS = {{
    {"UNIQUE_ID", true, 10},
    {"STUDENT", false, 22},
    {"STUDENT_NO", false, 12},
    {"HOMEROOM", false, 12},
    {"SCHOOL", false, 50},
    {"TELEPHONE", false, 14},
    {"CRS_NAME", false, 8},
    {"INSTRUCTOR", false, 26},
    {"FILE_DATE", false, 8},
    {"CRS_DESCR", false, 60},
    {"AVERAGE", true, 3},
    {"ABSENCES", true, 3},
    {"UNAUTH_ABS", true, 3},
    {"LATES", true, 3},
}};

// Width of a fixed-width record without its line end.
inline constexpr int SDF_RECORD_WIDTH = 234;
// The school name is exported with its first 50 characters only.
inline constexpr std::size_t EXPORT_SCHOOL_WIDTH = 50;

// The 14 values of one student as text, numbers written with format_number.
struct ExportRecord {
  std::array<std::string, EXPORT_FIELD_COUNT> values;
  const std::string& operator[](ExportField field) const { return values[field]; }
};

// What the record takes from the run rather than from the course.
struct ExportCourseInfo {
  std::string course_name;   // the target name before its first "."
  std::string teacher_name;  // the run's teacher's name, as the set-up file or the user gave it
  std::string file_date;     // the source file's date: eight digits, year first
};

// The run's share of the record, for the writer of an export job.
ExportCourseInfo export_course_info(const JobInput& input);

// The record of online student `slot` (1 to `students_online`).
ExportRecord build_export_record(const CourseData& course, int slot, const ExportCourseInfo& info);

// The same in two steps, for an export that writes every student of a course: the fields all
// its records share (the student fields left empty), then those of one student put in.
ExportRecord course_export_record(const CourseData& course, const ExportCourseInfo& info);
void set_student_fields(ExportRecord& record, const CourseData& course, int slot);

// The comma-delimited form: texts in double quotation marks, numbers bare, CR LF at the end.
std::string format_asc_record(const ExportRecord& record);
// The same, appended to `out`.
void append_asc_record(std::string& out, const ExportRecord& record);

// A number of the record that does not fit its fixed-width column (AVERAGE of 1000, or
// LATES of -100, need four columns where the layout has three).
struct UnfitNumber {
  ExportField field = AVERAGE;
  std::string value;
};
std::optional<UnfitNumber> find_unfit_number(const ExportRecord& record);

// The 234-character fixed-width form, without line end: texts from the first column of
// their field and cut at its width, numbers right-aligned. Nothing when a number does not
// fit its field: such a record is never written with shifted or cut columns.
std::optional<std::string> format_sdf_record(const ExportRecord& record);
// The same, appended to `out`; false, and nothing appended, when a number does not fit.
bool append_sdf_record(std::string& out, const ExportRecord& record);

// The problem that stops a fixed-width export (SDF, DBF) of `source_dir` + `source_name`
// when a student's number does not fit its column; nothing when every record fits.
// `ProblemKind::SkipFile`, naming the student and the field.
std::optional<Problem> check_fixed_width_numbers(const CourseData& course,
                                                 const ExportCourseInfo& info,
                                                 std::string_view source_dir,
                                                 std::string_view source_name);
// The same as the fixed-width jobs check each course, before its targets are named.
std::optional<Problem> check_fixed_width_job(const JobInput& input);

// A student's name, homeroom or number put at `at` as the exports write it; as it is when
// the reader gave it so already (`exported`: CourseData::student_texts_exported).
char* put_student_text(char* at, std::string_view text, bool exported);

}  // namespace orvu
