#include "utility/convert/course_template.h"

#include "utility/gradebook/course_file.h"

namespace orvu {

CourseData template_of(const CourseData& source) {
  CourseData out = source;
  clear_for_template(out, Job::Template, source.edition);
  return out;
}

Problem write_template(const CourseData& source, platform::File& target) {
  return write_course_file(target, template_of(source), source.edition);
}

}  // namespace orvu
