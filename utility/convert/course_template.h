// Templates (switch t): from a course, a course file for the classes to come that keeps the
// tests and their settings (names, descriptions, weights, maximum scores) and nothing of the
// students: no names, no marks, no figures. It is of the same edition as its source and named
// after it with a marker character (MATH1G1.ORX gives MATH1G1@.ORX); a roster can later be
// imported into it.
#pragma once

#include "utility/base/job.h"
#include "utility/base/problem.h"
#include "utility/gradebook/course_data.h"

namespace platform {
class File;
}

namespace orvu {

// The template of a course read for Job::Template: lines 1 to 4, 6, 8 and 9 as read, lines 5
// and 7 "0"; every student slot empty (no names, 0 absences and lates, no average); every
// test slot's name, description, weight and maximum score as read, no extra text and no test
// value; no score for any student on any test; the slot-0 row and column of the marks as read.
CourseData template_of(const CourseData& source);

// Writes the template of `source`, in the edition it was read as, to the open, empty target.
// A failed write is ProblemKind::WriteFailed.
Problem write_template(const CourseData& source, platform::File& target);

// The writer of the job t: its one target with write_template.
Problem write_template_job(const JobInput& input, JobTargets& targets);

}  // namespace orvu
