// How long the final report takes, and how much memory it needs, at the default limits:
// 2,000 students over 500 course files, a tenth of them in 16 courses. Beside it, in the same
// run and on the same folder, the ASC export, which reads every file once and writes one
// target each; the report reads every file once too, and writes 20 report files. And its
// floors (bench_floor.h): the team's floor program, and `cat` reading every course file
// with the report files' bytes written by this process, each with the same promise as ORVU's.
// Also the report on a folder of half as many files and half as many students (each in as
// many courses as before): its time is about half when the work grows with the students'
// places in the courses, and about a quarter when every name is looked up by searching
// every student known.
// Then the report at the largest limits the limits block allows (1,489 course files, 2,978
// students, 11 courses each at most; a copy of ORVU with its block patched so), whose
// memory must stay small.
// Only ratios are printed, and memory in MiB. Programs are started with fork and exec,
// never through a shell.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_floor.h"
#include "bench/bench_folders.h"
#include "bench/bench_process.h"

namespace fs = std::filesystem;

namespace {

using bench::read_bytes;

constexpr int ROUNDS = 5;
const std::string BIN = ORVU_BIN_DIR;

// The limits block as ORVU ships it, and the largest values its tables allow.
const std::string LIMITS_BLOCK =
    "20<<Seconds pause  2000<<Max students  16<<Max courses/student  0500<<Max courses";
constexpr int LARGEST_STUDENTS = 2978, LARGEST_COURSES = 1489, LARGEST_PER_STUDENT = 11;
constexpr double MOST_MIB = 50;

struct Measure {
  double seconds = 1e9;  // the best of the rounds
  long peak_kib = 0;     // the child's largest resident set, in KiB
  int status = 0;
};

double mib(long kib) {
  return static_cast<double>(kib) / 1024.0;
}

// Runs `program` with `args` in `dir`, standard input from /dev/null and standard output
// dropped; its exit status and peak memory.
Measure run_once(const std::string& program, const std::vector<std::string>& args,
                 const std::string& dir) {
  Measure m;
  rusage usage{};
  m.seconds =
      bench::seconds_of([&] { m.status = bench::run(program, args, dir, "/dev/null", &usage); });
  m.peak_kib = usage.ru_maxrss;
  if (m.status < 0) return {0, 0, -1};
  return m;
}

bool has_suffix(const std::string& n, const std::string& suffix) {
  return n.size() > suffix.size() &&
         n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void remove_with_suffix(const std::string& dir, const std::string& suffix) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (has_suffix(e.path().filename().string(), suffix)) fs::remove(e.path());
  }
}

// The best of the rounds; earlier targets are removed before each (and the folder left for
// a moment), so that every round does the same work and no question is asked.
Measure best(const std::string& program, const std::vector<std::string>& args,
             const std::string& dir, const std::string& target_suffix) {
  Measure best_of;
  for (int round = 0; round < ROUNDS; ++round) {
    remove_with_suffix(dir, target_suffix);
    bench::settle(dir);
    const Measure m = run_once(program, args, dir);
    if (m.status != 0) return m;
    best_of.seconds = std::min(best_of.seconds, m.seconds);
    best_of.peak_kib = std::max(best_of.peak_kib, m.peak_kib);
  }
  return best_of;
}

std::vector<std::string> paths_with(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> paths;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (has_suffix(e.path().filename().string(), suffix)) paths.push_back(e.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A copy of `orvu` at `path` whose limits block holds the largest values, as a user patches
// it with a byte editor; false when the block is not found.
bool largest_limits_copy(const std::string& orvu, const std::string& path) {
  std::string bytes = read_bytes(orvu);
  const std::size_t at = bytes.find(LIMITS_BLOCK);
  if (at == std::string::npos) return false;
  bytes.replace(at + 19, 4, std::to_string(LARGEST_STUDENTS));
  bytes.replace(at + 39, 2, std::to_string(LARGEST_PER_STUDENT));
  bytes.replace(at + 64, 4, std::to_string(LARGEST_COURSES));
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

bool make_school(const std::string& make_samples, const std::string& dir, int count, int students,
                 int per_student) {
  fs::create_directories(dir);
  return run_once(make_samples,
                  {"--report-bench", dir, std::to_string(count), std::to_string(students),
                   std::to_string(per_student)},
                  "")
             .status == 0;
}

}  // namespace

// The orvu measured is the build's own, or the program named by the argument.
int main(int argc, char** argv) {
  const std::string orvu = argc > 1 ? fs::absolute(argv[1]).string() : BIN + "/orvu";
  const std::string make_samples = BIN + "/make_samples";
  const std::string floor = bench::shared_floor_program();
  const fs::path scratch = fs::path(BIN).parent_path() / "bench-scratch" / "orvu_report";
  const std::string full = (scratch / "full").string();
  const std::string half = (scratch / "half").string();
  const std::string largest = (scratch / "largest").string();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  if (access(orvu.c_str(), X_OK) != 0 || access(make_samples.c_str(), X_OK) != 0) {
    std::printf("Cannot run: orvu or make_samples is missing.\n");
    return 1;
  }
  if (!make_school(make_samples, full, 500, 2000, 16) ||
      !make_school(make_samples, half, 250, 1000, 16) ||
      !make_school(make_samples, largest, LARGEST_COURSES, LARGEST_STUDENTS, LARGEST_PER_STUDENT)) {
    std::printf("make_samples --report-bench failed.\n");
    return 1;
  }
  bench::settle(full);
  bench::settle(half);
  bench::settle(largest);

  const Measure asc = best(orvu, {"*.*", "a"}, full, ".ASC");
  remove_with_suffix(full, ".ASC");
  const Measure report = best(orvu, {"*.*", "f"}, full, ".FIN");
  const Measure report_half = best(orvu, {"*.*", "f"}, half, ".FIN");
  const std::string patched = (scratch / "orvu-largest").string();
  if (!largest_limits_copy(orvu, patched)) {
    std::printf("The limits block is not in %s.\n", orvu.c_str());
    return 1;
  }
  const Measure report_largest = best(patched, {"*.*", "f"}, largest, ".FIN");
  for (const Measure* m : {&asc, &report, &report_half, &report_largest}) {
    if (m->status != 0) {
      std::printf("orvu ended with status %d.\n", m->status);
      return 1;
    }
  }

  // The floors, with the report files' bytes as the targets.
  std::vector<bench::Target> report_files;
  for (const std::string& p : paths_with(full, ".FIN"))
    report_files.push_back({fs::path(p).filename().string(), read_bytes(p)});
  remove_with_suffix(full, ".FIN");
  std::string cat;
  for (const char* p : {"/bin/cat", "/usr/bin/cat"})
    if (cat.empty() && access(p, X_OK) == 0) cat = p;
  std::vector<std::string> inputs = paths_with(full, ".ORX");
  for (const std::string& p : paths_with(full, ".ORP")) inputs.push_back(p);
  const std::string blob = (scratch / "report.blob").string();
  const bool with_team_floor = !floor.empty() && bench::write_floor_blob(blob, report_files);
  double cat_best = 1e9, team_best = 1e9;
  const std::string copies = (scratch / "copies").string();
  fs::create_directories(copies);
  for (int round = 0; round < ROUNDS; ++round) {
    if (!cat.empty()) {
      for (const bench::Target& t : report_files) fs::remove(fs::path(copies) / t.name, ec);
      bench::settle(copies);
      cat_best = std::min(cat_best, bench::floor_seconds(cat, inputs, copies, report_files));
    }
    if (with_team_floor) {
      remove_with_suffix(full, ".FIN");
      bench::settle(full);
      const double t = bench::shared_floor_seconds(floor, full, blob);
      if (t >= 0) team_best = std::min(team_best, t);
    }
  }
  remove_with_suffix(full, ".FIN");

  std::printf("folder: 500 course files, 2000 students online, 200 of them in 16 courses\n");
  std::printf("best of %d rounds; ratios only, and memory in MiB\n", ROUNDS);
  if (with_team_floor && team_best < 1e9)
    std::printf("report / the team's floor, time:  %.2f (target: at most 1.3)\n",
                report.seconds / team_best);
  if (!cat.empty())
    std::printf("report / cat and writes, time:    %.2f\n", report.seconds / cat_best);
  std::printf("report / ASC export, time:        %.2f (target: at most 2)\n",
              report.seconds / asc.seconds);
  std::printf("report / ASC export, memory:      %.2f (%.1f MiB / %.1f MiB)\n",
              static_cast<double>(report.peak_kib) / static_cast<double>(asc.peak_kib),
              mib(report.peak_kib), mib(asc.peak_kib));
  std::printf(
      "twice the school / the school, time: %.2f (about 2 for a linear lookup, 4 for a "
      "quadratic one)\n",
      report.seconds / report_half.seconds);
  std::printf("at the largest limits (%d files, %d students, %d courses each at most):\n",
              LARGEST_COURSES, LARGEST_STUDENTS, LARGEST_PER_STUDENT);
  std::printf("  report's memory:                %.1f MiB (target: under %.0f)\n",
              mib(report_largest.peak_kib), MOST_MIB);
  std::printf("  time / at the default limits:   %.2f\n", report_largest.seconds / report.seconds);

  // The same report among 5,000 other files, beside it without them: each run on a fresh
  // copy of its folder, the two taking turns, medians.
  const std::string crowded = (scratch / "crowded").string();
  const std::string work = (scratch / "work").string();
  bench::make_crowded_copy(full, crowded);
  std::vector<double> alone, among;
  for (int round = 0; round < ROUNDS; ++round) {
    for (const auto& [from, times] : {std::pair{&full, &alone}, std::pair{&crowded, &among}}) {
      bench::fresh_copy(*from, work);
      const Measure m = run_once(orvu, {"*.*", "f"}, work);
      if (m.status != 0) {
        std::printf("orvu ended with status %d.\n", m.status);
        return 1;
      }
      times->push_back(m.seconds);
    }
  }
  std::printf("report, 5,000 other files / without them: %.2f (target: at most 1.1)\n",
              bench::median(among) / bench::median(alone));
  fs::remove_all(scratch, ec);
  return 0;
}
