// make_samples DIR                 writes the sample gradebook of one school into DIR
// make_samples --bench DIR COUNT   writes COUNT course files and a set-up file for a benchmark
// make_samples --report-bench DIR COUNT [STUDENTS [MOST]]   the same for the final report's
//                                  benchmark: 2,000 students (or STUDENTS), some in 16 courses
//                                  (or MOST)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/disk_file_system.h"
#include "tools/sample_school.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: make_samples DIR\n"
               "       make_samples --bench DIR COUNT   (COUNT from 1 to 99999)\n"
               "       make_samples --report-bench DIR COUNT [STUDENTS [MOST]]   (COUNT from 1\n"
               "                     to 1489, STUDENTS from 10 to 2978, MOST from 1 to 16)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool report_bench = argc >= 4 && argc <= 6 && std::string(argv[1]) == "--report-bench";
  const bool bench = report_bench || (argc == 4 && std::string(argv[1]) == "--bench");
  if (!bench && argc != 2) return usage();
  const std::string dir = bench ? argv[2] : argv[1];
  if (dir.empty() || dir[0] == '-') return usage();

  int count = 0;
  if (bench) {
    char* end = nullptr;
    const long value = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || value < 1 ||
        value > (report_bench ? orvu::samples::REPORT_BENCH_COURSES : 99999))
      return usage();
    count = static_cast<int>(value);
  }
  // A whole number from `low` to `high`, or nothing.
  auto number = [](const char* text, long low, long high) -> std::optional<int> {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
  };
  int students = 2000, most_courses = 16;
  if (argc >= 5) {
    const auto value = number(argv[4], 10, orvu::samples::REPORT_BENCH_STUDENTS);
    if (!value) return usage();
    students = *value;
  }
  if (argc == 6) {
    const auto value = number(argv[5], 1, 16);
    if (!value) return usage();
    most_courses = *value;
  }

  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "make_samples: cannot make the folder %s\n", dir.c_str());
    return 1;
  }

  const orvu::samples::SampleSchool school =
      report_bench ? orvu::samples::report_bench_school(count, students, most_courses)
      : bench      ? orvu::samples::bench_school(count)
                   : orvu::samples::sample_school();
  platform::DiskFileSystem files;
  if (auto problem = orvu::samples::write_school(files, dir + "/", school)) {
    std::fprintf(stderr, "make_samples: %s\n", problem->c_str());
    return 1;
  }
  std::printf("Wrote %zu course files and %zu other files into %s\n", school.courses.size(),
              school.other_files.size(), dir.c_str());
  return 0;
}
