// Roster import (switch x or p given .ROS files): a roster file becomes a course file of the
// job's edition, NAME.ORX or NAME.ORP beside it. Where no course file of that name exists, a
// new, empty course is made with the roster's students online; where one exists and is a
// template (tests but no students), the students are put into it and it keeps its tests and
// settings. The roster is never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/base/job.h"
#include "utility/base/problem.h"
#include "utility/gradebook/course_data.h"
#include "utility/gradebook/roster_file.h"

namespace platform {
class FileSystem;
}

namespace orvu {

// The most names a roster may hold: the online slots of the edition (40 or 90).
constexpr int max_roster_names(Edition edition) {
  return edition_sizes(edition).test_slots;
}

struct RosterImport {
  // ProblemKind::None when the roster was read; otherwise ProblemKind::SkipFile with the
  // lines to show, and no entries.
  Problem problem;
  std::vector<RosterEntry> entries;  // in file order: student slots 1, 2, ...

  bool ok() const { return problem.none(); }
};

// Reads source_dir + name as a roster for a course file of the edition, and checks it. A
// roster is read as code page 437, as ORVU writes it, unless its bytes are UTF-8 text with
// characters of several bytes, as an editor of these systems saves it: then each character
// becomes its code page 437 byte, and a line with a character the code page lacks refuses
// the roster, naming the line and the character. The roster must hold at least one name
// and at most max_roster_names, in one form throughout, with every line's quotation marks
// complete (quoted form), and every name there and different from every other (capitals
// and small letters count).
RosterImport import_roster(platform::FileSystem& files, std::string_view source_dir,
                           std::string_view name, Edition edition);

// The checks of import_roster on the lines a RosterLineReader kept (at most the edition's
// limit), the number of lines it counted and the first character it could not keep.
RosterImport roster_entries(const std::vector<std::string>& lines, std::size_t count,
                            const std::optional<LackingCharacter>& lacking,
                            std::string_view source_dir, std::string_view name, Edition edition);

// A new course of the edition holding the roster's students online: line 1 the edition's
// mark, the placeholders "<<NO SCHOOL NAME YET>>", "<<NO TEL YET>>" and "<<NO COURSE
// DESCRIPTION YET>>", the number of students on line 5, "0" on lines 6 to 9; empty test
// slots (no name, weight 0, no test, no test value), no marks, no figures, no averages.
CourseData new_roster_course(const std::vector<RosterEntry>& entries, Edition edition);

// Puts the roster's students into student slots 1, 2, ... of a template that the course
// reader read for the import, which already holds their number on line 5; everything else
// the template holds stays as it is.
void fill_template(CourseData& template_course, const std::vector<RosterEntry>& entries);

// The steps of the roster imports (x and p with .ROS files). They make their course of
// each edition: the roster read and checked (import_roster, printing its "Reading " line),
// then either a new course (new_roster_course) or, when the target exists, the target read
// as a template and filled (fill_template) to replace it.
MadeCourse make_base_roster_course(const JobRun& run, const CourseReading& target_reading,
                                   std::string_view source_name, std::string_view target_name,
                                   CourseData& course);
MadeCourse make_plus_roster_course(const JobRun& run, const CourseReading& target_reading,
                                   std::string_view source_name, std::string_view target_name,
                                   CourseData& course);
// Their writer writes the course as it is, in its edition.
Problem write_roster_course_job(const JobInput& input, JobTargets& targets);

}  // namespace orvu
