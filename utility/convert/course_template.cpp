/*
 * Writes a copy of a course without its students as a new course file; the clearing works on the
 * copy that template_of makes, so the source can go on being used.
 */
#include "utility/convert/course_template.h"

#include "utility/base/job.h"
#include "utility/base/job_targets.h"
#include "utility/gradebook/course_file.h"

namespace orvu {

CourseData template_of(const CourseData& source) {
  CourseData out = source;
  clear_for_template(out, TEMPLATE_CLEARING, source.edition);
  return out;
}

Problem write_template(const CourseData& source, platform::File& target) {
  return write_course_file(target, template_of(source), source.edition);
}

Problem write_template_job(const JobInput& input, JobTargets& targets) {
  return write_template(input.course, targets.file(0));
}

}  // namespace orvu
