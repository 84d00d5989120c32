// A school's worth of gradebook files, made up for the demo, the end-to-end tests and the
// benchmarks: course files of both editions, the set-up file, REPORT.CFG and roster files.
// The same call always gives the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "utility/gradebook/course_data.h"

namespace orvu::samples {

struct SampleCourse {
  std::string file_name;  // e.g. "CHE-3A1!.ORX"
  CourseData course;      // written in its own edition
};

struct SampleFile {
  std::string file_name;  // e.g. "SET_UP.ORV"
  std::string bytes;
};

struct SampleSchool {
  std::vector<SampleCourse> courses;
  std::vector<SampleFile> other_files;  // set-up file, REPORT.CFG, rosters
};

// The sample gradebook of one school: ten course files of both editions whose students
// overlap, SET_UP.ORV, REPORT.CFG and two rosters, one in each form.
SampleSchool sample_school();

// `count` course files for a benchmark, B0001.ORX, P0002.ORP, B0003.ORX, ... (half of each
// edition), with SET_UP.ORV and REPORT.CFG. Up to 500 files (the most one run takes) the
// students stay within the final report's default limits.
SampleSchool bench_school(int count);

// The most students and course files the final report's tables can hold (the limits block's
// largest values; then a student may have 11 courses at most).
inline constexpr int REPORT_BENCH_STUDENTS = 2978;
inline constexpr int REPORT_BENCH_COURSES = 1489;

// `count` course files (as bench_school names them) for a benchmark of the final report:
// `students` different students online (10 to 2,978), a tenth of them in `most_courses`
// courses (1 to 16) and none in more. At the default limits: 500 files, 2,000 students and
// 16 courses; no more than 250 files for every 1,000 students. Where the courses have more
// seats than the students can take, every course is made smaller.
SampleSchool report_bench_school(int count, int students = 2000, int most_courses = 16);

// Writes every file of the school into `dir` ("" or ending with "/"); course files go through
// the course file writer. A message naming the file when one cannot be written.
std::optional<std::string> write_school(platform::FileSystem& files, std::string_view dir,
                                        const SampleSchool& school);

}  // namespace orvu::samples
