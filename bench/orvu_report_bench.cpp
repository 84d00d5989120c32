// How long the final report takes, and how much memory it needs, at the default limits:
// 2,000 students over 500 course files, a tenth of them in 16 courses. Beside it, in the same
// run and on the same folder, the ASC export, which reads every file once and writes one
// target each; the report reads every file twice and writes 20 report files. And the floor:
// `cat` reading every course file twice, and the report files' bytes written into new files
// with the same promise as ORVU's (bench_floor.h) by one process that does nothing else.
// Also the report on a folder of half as many files and half as many students (each in as
// many courses as before): its time is about half when the work grows with the students'
// places in the courses, and about a quarter when every name is looked up by searching
// every student known.
// Programs are started with fork and exec, never through a shell.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

struct Measure {
  double seconds = 1e9;  // the best of the rounds
  long peak_kib = 0;     // the child's largest resident set, in KiB
  int status = 0;
};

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

void remove_with_suffix(const std::string& dir, const std::string& suffix) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      fs::remove(e.path());
  }
}

// The best of the rounds; earlier targets are removed before each, so that every round does
// the same work and no question is asked.
Measure best(const std::string& program, const std::vector<std::string>& args,
             const std::string& dir, const std::string& target_suffix) {
  Measure best_of;
  for (int round = 0; round < ROUNDS; ++round) {
    remove_with_suffix(dir, target_suffix);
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
    const std::string n = e.path().filename().string();
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      paths.push_back(e.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::uintmax_t bytes_with(const std::string& dir, const std::string& suffix) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      total += e.file_size();
  }
  return total;
}

}  // namespace

int main() {
  const std::string orvu = BIN + "/orvu";
  const std::string make_samples = BIN + "/make_samples";
  const fs::path scratch = fs::path(BIN).parent_path() / "bench-scratch" / "orvu_report";
  const std::string full = (scratch / "full").string();
  const std::string half = (scratch / "half").string();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  if (access(orvu.c_str(), X_OK) != 0 || access(make_samples.c_str(), X_OK) != 0) {
    std::printf("Cannot run: orvu or make_samples is missing.\n");
    return 1;
  }
  for (const auto& [dir, count, students] :
       {std::tuple{full, 500, 2000}, std::tuple{half, 250, 1000}}) {
    fs::create_directories(dir);
    if (run_once(make_samples,
                 {"--report-bench", dir, std::to_string(count), std::to_string(students)}, "")
            .status != 0) {
      std::printf("make_samples --report-bench failed.\n");
      return 1;
    }
  }

  const Measure asc = best(orvu, {"*.*", "a"}, full, ".ASC");
  const Measure report = best(orvu, {"*.*", "f"}, full, ".FIN");
  const std::uintmax_t report_bytes = bytes_with(full, ".FIN");
  const Measure report_half = best(orvu, {"*.*", "f"}, half, ".FIN");
  for (const Measure* m : {&asc, &report, &report_half}) {
    if (m->status != 0) {
      std::printf("orvu ended with status %d.\n", m->status);
      return 1;
    }
  }

  // The floor.
  std::string cat;
  for (const char* p : {"/bin/cat", "/usr/bin/cat"})
    if (cat.empty() && access(p, X_OK) == 0) cat = p;
  std::vector<std::string> inputs = paths_with(full, ".ORX");
  for (const std::string& p : paths_with(full, ".ORP")) inputs.push_back(p);
  std::vector<std::string> twice = inputs;
  twice.insert(twice.end(), inputs.begin(), inputs.end());
  double read_best = 1e9, write_best = 1e9;
  std::vector<bench::Target> report_files;
  for (const std::string& p : paths_with(full, ".FIN"))
    report_files.push_back({"R" + std::to_string(report_files.size()), read_bytes(p)});
  const std::string copies = (scratch / "copies").string();
  fs::create_directories(copies);
  for (int round = 0; round < ROUNDS && !cat.empty(); ++round) {
    read_best = std::min(read_best, run_once(cat, twice, "").seconds);
    for (const bench::Target& t : report_files) fs::remove(fs::path(copies) / t.name);
    write_best = std::min(write_best,
                          bench::seconds_of([&] { bench::write_durably(copies, report_files); }));
  }

  std::printf("folder: 500 course files, 2000 students online, 200 of them in 16 courses\n");
  std::printf("orvu '*.*' a (ASC export):    %.4f s, peak %ld KiB (best of %d)\n", asc.seconds,
              asc.peak_kib, ROUNDS);
  std::printf("orvu '*.*' f (final report):  %.4f s, peak %ld KiB (%zu bytes in 20 files)\n",
              report.seconds, report.peak_kib, static_cast<std::size_t>(report_bytes));
  std::printf("report, 250 files, 1000 students: %.4f s, peak %ld KiB\n", report_half.seconds,
              report_half.peak_kib);
  if (!cat.empty()) {
    std::printf("floor (cat reads twice + writes): %.4f s (%.4f s + %.4f s)\n",
                read_best + write_best, read_best, write_best);
    std::printf("report / floor, time:         %.2f\n", report.seconds / (read_best + write_best));
  }
  std::printf("report / ASC export, time:    %.2f (target: at most 2)\n",
              report.seconds / asc.seconds);
  std::printf("report / ASC export, memory:  %.2f\n",
              static_cast<double>(report.peak_kib) / static_cast<double>(asc.peak_kib));
  std::printf(
      "twice the school / the school, time: %.2f (about 2 for a linear lookup, 4 for a "
      "quadratic one)\n",
      report.seconds / report_half.seconds);

  // The same report among 5,000 other files, beside it without them: each run on a fresh
  // copy of its folder, the two taking turns, medians.
  remove_with_suffix(full, ".FIN");
  remove_with_suffix(full, ".ASC");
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
  std::printf("report, 5,000 other files / without them: %.2f (target: at most 1.2)\n",
              bench::median(among) / bench::median(alone));
  fs::remove_all(scratch, ec);
  return 0;
}
