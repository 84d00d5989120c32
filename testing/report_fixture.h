// Courses as the final report reads them (students and their averages only), for the
// report's tests. The set-up files are set_up_fixture.h's.
#pragma once

#include <string>
#include <vector>

#include "utility/gradebook/course_data.h"

namespace orvu::fixtures {

struct ReportStudentRow {
  std::string name;
  int average = -1;
  int absences = 0;
  std::string homeroom = "";
  std::string number = "";
};

// A base-edition course with these students online (and one offline student, whom the
// report never shows).
inline CourseData report_course(const std::string& description,
                                const std::vector<ReportStudentRow>& online) {
  CourseData course = blank_course(online.size() > 40 ? Edition::Plus : Edition::Base);
  course.dimension_tables(course.edition, false);
  course.set_header_line(4, description);
  course.set_header_line(5, std::to_string(online.size()));
  course.set_header_line(7, "1");
  for (std::size_t k = 0; k < online.size(); ++k) {
    StudentSlot& slot = *course.edit_student(static_cast<int>(k + 1));
    slot.student_name = online[k].name;
    slot.student_average = static_cast<std::int16_t>(online[k].average);
    slot.absences = static_cast<std::int16_t>(online[k].absences);
    slot.homeroom = online[k].homeroom;
    slot.student_number = online[k].number;
  }
  StudentSlot& away = *course.edit_student(course.offline_slot(1));
  away.student_name = "Offline, Olga";
  away.student_average = 77;
  return course;
}

}  // namespace orvu::fixtures
