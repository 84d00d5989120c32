#include "utility/exports/roster_export.h"

#include <algorithm>
#include <cstring>

#include "platform/file_system.h"
#include "utility/base/format.h"
#include "utility/base/job.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

namespace {

static_assert(ROSTER_LINE_WIDTH == STUDENT_NAME_WIDTH + HOMEROOM_WIDTH + STUDENT_NUMBER_WIDTH);

// The most characters a line takes: the quoted form's three texts, their quotes and commas,
// and CR LF (the fixed form takes fewer).
constexpr std::size_t ROSTER_LINE_ROOM =
    STUDENT_NAME_WIDTH + HOMEROOM_WIDTH + STUDENT_NUMBER_WIDTH + 3 * 2 + 2 + 2;

// A text cut to its width, with its double quotes apostrophes (most texts have none).
char* put_roster_text(char* at, std::string_view text, int width) {
  const std::string_view kept = text.substr(0, static_cast<std::size_t>(width));
  char* const end = put_text(at, kept);
  if (kept.find('"') != std::string_view::npos) std::replace(at, end, '"', '\'');
  return end;
}

// One student's line as append_roster_line writes it, put at `at`.
char* put_roster_line(char* at, const StudentSlot& student, RosterForm form) {
  if (form == RosterForm::FixedWidth) {
    std::memset(at, ' ', ROSTER_LINE_WIDTH);
    put_roster_text(at, student.student_name, STUDENT_NAME_WIDTH);
    put_roster_text(at + STUDENT_NAME_WIDTH, student.homeroom, HOMEROOM_WIDTH);
    put_roster_text(at + STUDENT_NAME_WIDTH + HOMEROOM_WIDTH, student.student_number,
                    STUDENT_NUMBER_WIDTH);
    at += ROSTER_LINE_WIDTH;
  } else {
    *at++ = '"';
    at = put_roster_text(at, student.student_name, STUDENT_NAME_WIDTH);
    at = put_text(at, "\",\"");
    at = put_roster_text(at, student.homeroom, HOMEROOM_WIDTH);
    at = put_text(at, "\",\"");
    at = put_roster_text(at, student.student_number, STUDENT_NUMBER_WIDTH);
    *at++ = '"';
  }
  return put_text(at, "\r\n");
}

}  // namespace

std::string roster_export_bytes(const CourseData& course, RosterForm form) {
  // Room for every line at its longest, once; cut to what the lines took.
  const auto students = static_cast<std::size_t>(std::max<int>(course.students_online, 0));
  std::string bytes(students * ROSTER_LINE_ROOM, '\0');
  char* at = bytes.data();
  for (int slot = 1; slot <= course.students_online; ++slot)
    at = put_roster_line(at, course.student(slot), form);
  bytes.resize(static_cast<std::size_t>(at - bytes.data()));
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
