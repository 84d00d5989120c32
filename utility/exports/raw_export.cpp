#include "utility/exports/raw_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/format.h"
#include "utility/base/job.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {
namespace {

// The quoted texts every RAW and WTS line of a course gives alike, each with its comma:
// "course","teacher",
std::string course_part(const ExportCourseInfo& info) {
  std::string part;
  for (const std::string_view text : {info.course_name, info.teacher_name}) {
    part += '"';
    append_export_text(part, text);
    part += "\",";
  }
  return part;
}

// The quoted text with its comma, as the lines write their texts; `exported`: it is so
// already.
char* put_quoted(char* at, std::string_view text, bool exported = false) {
  *at++ = '"';
  at = put_student_text(at, text, exported);
  return put_text(at, "\",");
}

std::array<std::string_view, 3> raw_texts(const StudentSlot& student) {
  return {student.student_name, student.student_number, student.homeroom};
}

// The columns past the course's tests, -1 each: as many of them as a line needs.
std::string_view no_test_columns(int tests) {
  static const std::string COLUMNS = [] {
    std::string columns;
    for (int column = 1; column <= RAW_MARK_COLUMNS; ++column) columns += ",-1";
    return columns;
  }();
  return std::string_view(COLUMNS).substr(0,
                                          3 * static_cast<std::size_t>(RAW_MARK_COLUMNS - tests));
}

// The most characters a student's RAW line can take beside the course's part.
std::size_t raw_student_room(const StudentSlot& student, int tests) {
  std::size_t room = 2 + 4 * (1 + NUMBER_TEXT_MAX) +
                     static_cast<std::size_t>(tests) * (1 + REAL_TEXT_MAX) +
                     no_test_columns(tests).size() + 2;
  for (const std::string_view text : raw_texts(student)) room += 3 + text.size();
  return room;
}

// One student's RAW line, with the course's part of it made once for all of them.
char* put_raw_line(char* at, const CourseData& course, int slot, std::string_view course_part,
                   int tests) {
  const StudentSlot& student = course.student(slot);
  at = put_text(at, "0,");
  for (const std::string_view text : raw_texts(student))
    at = put_quoted(at, text, course.student_texts_exported);
  at = put_text(at, course_part);
  at = put_number(at, student.student_average);
  for (const std::int16_t value :
       {student.absences, student.unauthorised_absences, student.lates}) {
    *at++ = ',';
    at = put_number(at, value);
  }
  // The student's marks stand a row of the test-major matrix apart: read there at once
  // when all of them are in it.
  const bool in_matrix = course.marks.contains(slot, tests);
  const float* const marks = in_matrix ? course.marks.test_major().data() + slot : nullptr;
  const auto row = static_cast<std::size_t>(course.marks.student_slots()) + 1;
  for (int column = 1; column <= tests; ++column) {
    *at++ = ',';
    const float mark =
        in_matrix ? marks[static_cast<std::size_t>(column) * row] : course.mark(slot, column);
    // No score: a mark that is no number at all (a damaged file) is not greater than -1
    // either.
    at = std::isnan(mark) ? put_text(at, "-1") : put_real(at, mark);
  }
  at = put_text(at, no_test_columns(tests));
  return put_text(at, "\r\n");
}

// The line written into room for the longest it can be, then cut to what it took.
void append_student_line(std::string& out, const CourseData& course, int slot,
                         std::string_view course_part) {
  const int tests = std::clamp<int>(course.test_count, 0, RAW_MARK_COLUMNS);
  const std::size_t start = out.size();
  out.resize(start + course_part.size() + raw_student_room(course.student(slot), tests));
  const char* const end = put_raw_line(out.data() + start, course, slot, course_part, tests);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// The end every WTS line of a course gives alike: the header's values 8 and 9.
std::string wts_course_end(const CourseData& course) {
  std::string end = ",";
  append_real(end, course.header_value_8);
  end += ',';
  end += std::to_string(course.header_value_9);
  end += "\r\n";
  return end;
}

void append_wts_line(std::string& out, const TestSlot& test, std::string_view course_part,
                     std::string_view course_end) {
  const std::array<std::string_view, 3> texts = {test.test_name, test.test_extra,
                                                 test.test_description};
  std::size_t room =
      course_part.size() + 2 * (1 + NUMBER_TEXT_MAX) + REAL_TEXT_MAX + course_end.size();
  for (const std::string_view text : texts) room += 3 + text.size();
  const std::size_t start = out.size();
  out.resize(start + room);
  char* at = put_text(out.data() + start, course_part);
  for (const std::string_view text : texts) at = put_quoted(at, text);
  at = put_number(at, test.max_score);
  *at++ = ',';
  at = put_real(at, test.weight);
  *at++ = ',';
  at = put_number(at, test.test_value);
  at = put_text(at, course_end);
  out.resize(static_cast<std::size_t>(at - out.data()));
}

// One STA line: the value from column 1, the label from column 15, no trailing blanks.
void append_sta_line(std::string& out, std::string_view value, std::string_view label) {
  const std::size_t start = out.size();
  append_padded_right(out, value, STA_LABEL_COLUMN - 1);
  out += label;
  out.resize(std::min(out.size(), start + STA_LINE_WIDTH));
  while (out.size() > start && out.back() == ' ') out.pop_back();
  out += "\r\n";
}

void append_sta_whole(std::string& out, std::int32_t value, std::string_view label) {
  char text[12];
  append_sta_line(out, {text, std::to_chars(text, text + sizeof text, value).ptr}, label);
}

void append_sta_real(std::string& out, float value, std::string_view label) {
  char text[REAL_TEXT_MAX];
  append_sta_line(out, {text, put_real(text, value)}, label);
}

}  // namespace

std::string format_raw_line(const CourseData& course, int slot, const ExportCourseInfo& info) {
  std::string line;
  append_raw_line(line, course, slot, info);
  return line;
}

void append_raw_line(std::string& line, const CourseData& course, int slot,
                     const ExportCourseInfo& info) {
  append_student_line(line, course, slot, course_part(info));
}

std::string format_wts_line(const CourseData& course, int test, const ExportCourseInfo& info) {
  std::string line;
  append_wts_line(line, course.test(test), course_part(info), wts_course_end(course));
  return line;
}

std::string raw_export_bytes(const CourseData& course, const ExportCourseInfo& info) {
  const std::string part = course_part(info);
  std::string bytes;
  for (int slot = 1; slot <= course.students_online; ++slot) {
    append_student_line(bytes, course, slot, part);
    // The lines of a course are much alike: room for all of them once the first is made.
    if (slot == 1)
      bytes.reserve(bytes.size() * static_cast<std::size_t>(course.students_online) * 9 / 8 + 1);
  }
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

std::string wts_export_bytes(const CourseData& course, const ExportCourseInfo& info) {
  const std::string part = course_part(info);
  const std::string end = wts_course_end(course);
  std::string bytes;
  for (int test = 1; test <= course.test_count; ++test)
    append_wts_line(bytes, course.test(test), part, end);
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

std::string sta_export_bytes(const CourseData& course, const ClassStatistics& stats) {
  std::string bytes;
  bytes.reserve(STA_LINE_COUNT * (STA_LINE_WIDTH + 2));
  append_sta_whole(bytes, course.students_online, ";Total students online");
  append_sta_whole(bytes, course.students_offline, ";Total students offline");
  append_sta_whole(bytes, course.test_count, ";Total tests/assignments");
  append_sta_whole(bytes, stats.class_average, ";Class average");
  append_sta_real(bytes, stats.median, ";Class median");
  append_sta_real(bytes, stats.standard_deviation, ";SD of student averages");
  append_sta_whole(bytes, stats.range, ";Range of averages");
  append_sta_whole(bytes, stats.top, ";Top of range");
  append_sta_whole(bytes, stats.bottom, ";Bottom of range");
  append_sta_whole(bytes, stats.no_scores, ";Total `no scores' (plus ENS's)");
  append_sta_whole(bytes, stats.excused_no_scores, ";Total `excused no scores'");
  append_sta_whole(bytes, stats.absences, ";Total absences (plus UA's)");
  append_sta_whole(bytes, stats.unauthorised_absences, ";Total unauth'd absences");
  append_sta_whole(bytes, stats.lates, ";Total times late");
  return bytes;
}

Problem write_raw_export(const CourseData& course, const ExportCourseInfo& info,
                         const std::array<platform::File*, RAW_FILE_COUNT>& targets,
                         const AnnounceWriting& announce) {
  for (int k = 0; k < RAW_FILE_COUNT; ++k) {
    const auto which = static_cast<RawFile>(k);
    platform::File* target = targets[static_cast<std::size_t>(k)];
    // A null target ends the export at its turn, when the files before it are already written and
    // closed.
    if (target == nullptr) return Problem::write_failed();
    // Calling an empty std::function would throw, so the announcement is optional.
    if (announce) announce(which);
    const std::string bytes = which == RAW_FILE ? raw_export_bytes(course, info)
                              : which == WTS_FILE
                                  ? wts_export_bytes(course, info)
                                  : sta_export_bytes(course, compute_class_statistics(course));
    // A file counts as written once its close has succeeded too; after a failed write the close is
    // not tried.
    if (!target->write(bytes) || !target->close()) return Problem::write_failed();
  }
  return {};
}

Problem write_raw_job(const JobInput& input, JobTargets& targets) {
  // This has to come before the three targets are taken by index below.
  if (targets.count() < RAW_FILE_COUNT) return Problem::write_failed();
  // The batch loop has announced the RAW file; the WTS and STA files are announced as each
  // is begun.
  Console& console = input.run.console;
  const std::string dir(input.run.source_dir);
  // The lambda refers to locals of this function, which holds because write_raw_export calls it
  // before returning and keeps no copy.
  return write_raw_export(
      input.course, export_course_info(input),
      {&targets.file(RAW_FILE), &targets.file(WTS_FILE), &targets.file(STA_FILE)},
      [&](RawFile which) {
        if (which == RAW_FILE) return;
        console.set_colour(COLOUR_LIGHT_BLUE);
        console.print_line("Writing " + dir + targets.name(which) + "...");
      });
}

}  // namespace orvu
