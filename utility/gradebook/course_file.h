// Reading a course file into the one CourseData for the job at hand, and writing a
// CourseData back out as a course file of either edition.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "utility/base/course_reading.h"
#include "utility/base/job_targets.h"
#include "utility/base/problem.h"
#include "utility/gradebook/course_data.h"

namespace orvu {

// Printed by the batch loop after a roster import has found that its existing target course
// file holds no students and can be filled.
inline constexpr std::string_view TEMPLATE_NOTICE = "Proceeding, it's a template file...";

struct CourseReadResult {
  // ProblemKind::None when the course was read; otherwise ProblemKind::SkipFile with the
  // lines to show.
  Problem problem;
  // Set when the reading is a roster import's (`roster_target`) and the existing course
  // file is a template the roster can fill: the caller prints TEMPLATE_NOTICE right after
  // the reader returns (before "Processing..."). Line 5 then already holds the roster's
  // name count.
  bool template_notice = false;

  bool ok() const { return problem.none(); }
};

// Reads source_dir + name into `course`, re-dimensioned for the file's edition, reading as
// `reading` says: as far as its depth (the names, homerooms and numbers only; those and the
// students' figures up to their averages, with no test tables; or the whole file), with the
// double quotes of its quote rule turned into apostrophes, and with its refusals.
//
// With `roster_target` the file is the existing target of a roster import:
// `roster_name_count` is the number of names the roster supplied, which replaces line 5 when
// the file holds no students (a file with fewer online slots than that is refused).
//
// A refusal leaves `course` empty. A course that is read always has counts on lines 5 to 7
// that fit its edition (0 up to its slots), a line 9 that fits 32 bits and a line 8 that
// fits a single real; any other file is refused with "Cannot read " and the reason.
//
// A file that another program changes while it is read (saving it, say) is read again once;
// when it changes again, it is refused with a line that says so.
CourseReadResult read_course_file(platform::FileSystem& files, std::string_view source_dir,
                                  std::string_view name, const CourseReading& reading,
                                  CourseData& course, int roster_name_count = 0);

// Why this course cannot be written as a file of the edition that reads back as the same
// course: a header line that the reader would not take as one line (more than 60 characters,
// a CR LF inside, or 0x1A first), or counts beyond the edition's slots. Nothing when it can.
std::optional<std::string> course_write_problem(const CourseData& course, Edition edition);

// The bytes of the course file: lines 1 to 9 with CR LF, then blocks 1 to 13 from slots 1..S
// and 1..N of the edition (texts blank-padded and cut to their widths, numbers as stored;
// a slot the course has no table entry for is written blank), then the marks of slots 0..S
// by 0..N, test-major (NO_SCORE where the course has no mark).
std::string course_file_image(const CourseData& course, Edition edition);

// Writes the course to the open target as a file of the edition. Prints nothing (the batch
// loop prints the "Writing " line). On success the kind is ProblemKind::None; a failed write
// gives ProblemKind::WriteFailed with no lines; a course that cannot be written safely
// (course_write_problem) gives ProblemKind::WriteFailed with "Cannot write file." and the
// reason, and nothing is written.
Problem write_course_file(platform::File& target, const CourseData& course, Edition edition);

// Writes the course over the existing course file `target_name` of the targets' folder as a
// file of the edition, without ever putting the teacher's file at risk: the new content is a
// replacement among `targets`, which takes the place of the old file only once the targets
// are kept and committed (a course file that is a link stays one: the file it names is
// replaced). On any failure the old file stays exactly as it was; the kind is then
// ProblemKind::WriteFailed (with "Cannot write " and the name when the replacement could not
// be made; the reason is the targets' failure()), and the targets are to be discarded.
Problem replace_course_file(JobTargets& targets, std::string_view target_name,
                            const CourseData& course, Edition edition);

}  // namespace orvu
