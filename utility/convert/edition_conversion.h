// Conversion between the editions: switch p makes a Plus-edition course file (.ORP, 90 tests
// by 90 students online, 30 offline) of a base-edition one (.ORX, 40 by 40, 15 offline), and
// switch x the other way, when the course fits the smaller edition. The new file has the
// source's name with the other suffix; the source is never changed. Every header line but the
// first, every student online and offline with their figures, every test with its settings
// and every used mark is carried; the offline students move to the offline area of the new
// edition. The gradebook's separate notes files are not converted, which the user is warned
// about once before the first file.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "utility/base/job.h"
#include "utility/base/problem.h"
#include "utility/gradebook/course_data.h"

namespace platform {
class File;
}

namespace orvu {

inline constexpr std::array<std::string_view, 7> CONVERSION_CAUTION = {
    "CAUTION! When converting from .ORX to .ORP or from .ORP to .ORX,",
    "NOTES FILES ARE NOT CONVERTED! If you have been using the Notes",
    "editor, and need to convert from ORV to ORV Plus or vice versa,",
    "and you wish to still access the information in Notes files, you must",
    "first run ORV (or ORV Plus) and EXPORT Notes data to ASCII text",
    "format before deleting the original file, or better still, just keep",
    "the original ORX/ORP file so the Notes data can still be accessed.",
};
inline constexpr std::string_view CONVERSION_QUESTION =
    "Do you wish to continue with this conversion(s)? [Y/N] ";

// The steps of the jobs p and x. Before the first file: the caution, a beep, and whether to
// go on, Y after the countdown; any other answer ends the run.
void confirm_conversion(Console& console, ProblemLines& lines);
// Once the target is named: conversion_problem for each direction.
std::optional<Problem> check_base_to_plus(const JobInput& input);
std::optional<Problem> check_plus_to_base(const JobInput& input);
// Their writers: write_conversion into the one target.
Problem write_base_to_plus_job(const JobInput& input, JobTargets& targets);
Problem write_plus_to_base_job(const JobInput& input, JobTargets& targets);

// The edition Job::BaseToPlus or Job::PlusToBase makes.
constexpr Edition conversion_target(Job job) {
  return job == Job::PlusToBase ? Edition::Base : Edition::Plus;
}

// Why the job cannot convert this course, as a notice (the file is passed over): a source
// whose suffix is not the one the job converts from, or, for Job::PlusToBase, a course with
// more students online, students offline or tests than the base edition holds, with the
// user's way out where there is one. Nothing when the course can be converted.
std::optional<Problem> conversion_problem(const CourseData& course, Job job,
                                          std::string_view source_dir,
                                          std::string_view source_name);

// The course as a file of the `target` edition: line 1 the edition's mark, lines 2 to 9 as
// read; the students online in slots 1.., the k-th offline student in the target's offline
// slot k; every test slot as read up to the target's last, with no test and no test value
// beyond `test_count`; every mark of a used student on a used test, -1 elsewhere, and 0 in
// the slot-0 row and column. Every other student slot is empty. The source's slots are
// taken from the edition it was read as. The course must fit the target (conversion_problem).
CourseData convert_course(const CourseData& source, Edition target);

// Converts the course for the job and writes it to the open, empty target. A course the job
// cannot convert gives its notice and nothing is written; a failed write is
// ProblemKind::WriteFailed.
Problem write_conversion(const CourseData& course, Job job, std::string_view source_dir,
                         std::string_view source_name, platform::File& target);

}  // namespace orvu
