// make_samples DIR                 writes the sample gradebook of one school into DIR
// make_samples --bench DIR COUNT   writes COUNT course files and a set-up file for a benchmark
// make_samples --report-bench DIR COUNT [STUDENTS]   the same for the final report's
//                                  benchmark: 2,000 students (or STUDENTS), some in 16 courses
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/disk_file_system.h"
#include "tools/sample_school.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: make_samples DIR\n"
               "       make_samples --bench DIR COUNT   (COUNT from 1 to 99999)\n"
               "       make_samples --report-bench DIR COUNT [STUDENTS]   (COUNT from 1 to 500,\n"
               "                                      STUDENTS from 10 to 2000)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool report_bench = (argc == 4 || argc == 5) && std::string(argv[1]) == "--report-bench";
  const bool bench = report_bench || (argc == 4 && std::string(argv[1]) == "--bench");
  if (!bench && argc != 2) return usage();
  const std::string dir = bench ? argv[2] : argv[1];
  if (dir.empty() || dir[0] == '-') return usage();

  int count = 0;
  if (bench) {
    char* end = nullptr;
    const long value = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || value < 1 || value > (report_bench ? 500 : 99999))
      return usage();
    count = static_cast<int>(value);
  }
  int students = 2000;
  if (argc == 5) {
    char* end = nullptr;
    const long value = std::strtol(argv[4], &end, 10);
    if (end == argv[4] || *end != '\0' || value < 10 || value > 2000) return usage();
    students = static_cast<int>(value);
  }

  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "make_samples: cannot make the folder %s\n", dir.c_str());
    return 1;
  }

  const orvu::samples::SampleSchool school =
      report_bench ? orvu::samples::report_bench_school(count, students)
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
