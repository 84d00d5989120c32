#include "utility/exports/raw_export.h"

#include <algorithm>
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

void add_quoted(std::string& line, std::string_view text) {
  line += '"';
  append_export_text(line, text);
  line += '"';
}

void add_bare(std::string& line, std::string_view value) {
  line += ',';
  line += value;
}

// One STA line: the value from column 1, the label from column 15, no trailing blanks.
std::string sta_line(const std::string& value, std::string_view label) {
  std::string line = pad_right(value, STA_LABEL_COLUMN - 1);
  line += label;
  line.resize(std::min(line.size(), static_cast<std::size_t>(STA_LINE_WIDTH)));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\r\n";
}

}  // namespace

std::string format_raw_line(const CourseData& course, int slot, const ExportCourseInfo& info) {
  std::string line;
  append_raw_line(line, course, slot, info);
  return line;
}

void append_raw_line(std::string& line, const CourseData& course, int slot,
                     const ExportCourseInfo& info) {
  const StudentSlot& student = course.student(slot);
  line += "0,";
  for (const std::string_view text :
       {std::string_view(student.student_name), std::string_view(student.student_number),
        std::string_view(student.homeroom), std::string_view(info.course_name),
        std::string_view(info.teacher_name)}) {
    add_quoted(line, text);
    line += ',';
  }
  append_number(line, student.student_average);
  for (const std::int16_t value :
       {student.absences, student.unauthorised_absences, student.lates}) {
    line += ',';
    append_number(line, value);
  }
  const int tests = std::clamp<int>(course.test_count, 0, RAW_MARK_COLUMNS);
  for (int column = 1; column <= tests; ++column) {
    line += ',';
    const float mark = course.mark(slot, column);
    if (!std::isnan(mark)) {
      append_real(line, mark);
    } else {
      // No score: a mark that is no number at all (a damaged file) is not greater than -1
      // either.
      line += "-1";
    }
  }
  // The columns past the course's tests, -1 each, in one piece.
  static const std::string NO_TEST_COLUMNS = [] {
    std::string columns;
    for (int column = 1; column <= RAW_MARK_COLUMNS; ++column) columns += ",-1";
    return columns;
  }();
  line.append(NO_TEST_COLUMNS, 0, 3 * static_cast<std::size_t>(RAW_MARK_COLUMNS - tests));
  line += "\r\n";
}

std::string format_wts_line(const CourseData& course, int test, const ExportCourseInfo& info) {
  const TestSlot& t = course.test(test);
  std::string line;
  for (const std::string_view text :
       {std::string_view(info.course_name), std::string_view(info.teacher_name),
        std::string_view(t.test_name), std::string_view(t.test_extra),
        std::string_view(t.test_description)}) {
    add_quoted(line, text);
    line += ',';
  }
  line += format_number(t.max_score);
  add_bare(line, format_real(t.weight));
  add_bare(line, format_number(t.test_value));
  add_bare(line, format_real(course.header_value_8));
  add_bare(line, format_long(course.header_value_9));
  line += "\r\n";
  return line;
}

std::string raw_export_bytes(const CourseData& course, const ExportCourseInfo& info) {
  std::string bytes;
  for (int slot = 1; slot <= course.students_online; ++slot) {
    append_raw_line(bytes, course, slot, info);
    // The lines of a course are much alike: room for all of them once the first is made.
    if (slot == 1)
      bytes.reserve(bytes.size() * static_cast<std::size_t>(course.students_online) * 9 / 8 + 1);
  }
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

std::string wts_export_bytes(const CourseData& course, const ExportCourseInfo& info) {
  std::string bytes;
  for (int test = 1; test <= course.test_count; ++test)
    bytes += format_wts_line(course, test, info);
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

std::string sta_export_bytes(const CourseData& course, const ClassStatistics& stats) {
  std::string bytes;
  bytes += sta_line(format_number(course.students_online), ";Total students online");
  bytes += sta_line(format_number(course.students_offline), ";Total students offline");
  bytes += sta_line(format_number(course.test_count), ";Total tests/assignments");
  bytes += sta_line(format_number(stats.class_average), ";Class average");
  bytes += sta_line(format_real(stats.median), ";Class median");
  bytes += sta_line(format_real(stats.standard_deviation), ";SD of student averages");
  bytes += sta_line(format_number(stats.range), ";Range of averages");
  bytes += sta_line(format_number(stats.top), ";Top of range");
  bytes += sta_line(format_number(stats.bottom), ";Bottom of range");
  bytes += sta_line(format_long(stats.no_scores), ";Total `no scores' (plus ENS's)");
  bytes += sta_line(format_long(stats.excused_no_scores), ";Total `excused no scores'");
  bytes += sta_line(format_long(stats.absences), ";Total absences (plus UA's)");
  bytes += sta_line(format_long(stats.unauthorised_absences), ";Total unauth'd absences");
  bytes += sta_line(format_long(stats.lates), ";Total times late");
  return bytes;
}

Problem write_raw_export(const CourseData& course, const ExportCourseInfo& info,
                         const std::array<platform::File*, RAW_FILE_COUNT>& targets,
                         const AnnounceWriting& announce) {
  for (int k = 0; k < RAW_FILE_COUNT; ++k) {
    const auto which = static_cast<RawFile>(k);
    platform::File* target = targets[static_cast<std::size_t>(k)];
    if (target == nullptr) return Problem::write_failed();
    if (announce) announce(which);
    const std::string bytes = which == RAW_FILE ? raw_export_bytes(course, info)
                              : which == WTS_FILE
                                  ? wts_export_bytes(course, info)
                                  : sta_export_bytes(course, compute_class_statistics(course));
    if (!target->write(bytes) || !target->close()) return Problem::write_failed();
  }
  return {};
}

Problem write_raw_job(const JobInput& input, JobTargets& targets) {
  if (targets.count() < RAW_FILE_COUNT) return Problem::write_failed();
  // The batch loop has announced the RAW file; the WTS and STA files are announced as each
  // is begun.
  Console& console = input.run.console;
  const std::string dir(input.run.source_dir);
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
