// How long ORVU takes to export a folder of 500 course files to ASC, to dBase tables and to
// RAW, WTS and STA, each beside its floor: the time `cat` needs to read the same input
// bytes and to write the same output bytes, once into one file and once file by file (a
// process for each), and beside what creating the same target files costs a process that
// does nothing else.
// Programs are started with fork and exec, never through a shell.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int COURSE_COUNT = 500;
constexpr int ROUNDS = 5;
const std::string BIN = ORVU_BIN_DIR;

// Runs `program` with `args` in `dir`, standard input from /dev/null and standard output
// into `out` (a path; /dev/null to drop it). Returns the exit status, -1 if it could not run.
int run(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
        const std::string& out) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double seconds_of(const auto& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> files_with(const std::string& dir,
                                    const std::vector<std::string>& suffixes) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    for (const auto& s : suffixes) {
      if (n.size() > s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0)
        names.push_back(n);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::uintmax_t bytes_of(const std::string& dir, const std::vector<std::string>& names) {
  std::uintmax_t total = 0;
  for (const auto& n : names) total += fs::file_size(fs::path(dir) / n);
  return total;
}

std::string read_bytes(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

std::string cat_program() {
  for (const char* p : {"/bin/cat", "/usr/bin/cat"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return "";
}

// What every job's measure shares: the programs and the folder of 500 courses.
struct Bench {
  std::string orvu, cat, dir, copies;
  std::vector<std::string> sources;
  std::uintmax_t input_bytes = 0;
};

// Measures ORVU's job `letter`, whose targets have `suffixes`, beside its floor, and prints
// the times and ratios. False when the job did not do its work.
bool bench_job(const Bench& b, const std::string& letter,
               const std::vector<std::string>& suffixes) {
  // ORVU: every course to the job's targets. Earlier targets are removed first, so every
  // round does the same work (no rename questions).
  const std::string& dir = b.dir;
  const std::string& copies = b.copies;
  const std::string& cat = b.cat;
  const auto& sources = b.sources;
  double orvu_best = 1e9;
  int status = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    for (const auto& n : files_with(dir, suffixes)) fs::remove(fs::path(dir) / n);
    orvu_best = std::min(orvu_best, seconds_of([&] {
                           status = run(b.orvu, {"*.*", letter}, dir, "/dev/null");
                         }));
    if (status != 0) {
      std::printf("orvu %s ended with status %d.\n", letter.c_str(), status);
      return false;
    }
  }
  const auto targets = files_with(dir, suffixes);
  const auto output_bytes = bytes_of(dir, targets);
  if (targets.size() != sources.size() * suffixes.size()) {
    std::printf("orvu %s wrote %zu targets for %zu courses.\n", letter.c_str(), targets.size(),
                sources.size());
    return false;
  }

  // The floor: one cat reads every input byte; then one cat per target writes its bytes to
  // a new file (a file cannot be created without a process of its own in this measure).
  double read_best = 1e9, write_best = 1e9, single_write_best = 1e9;
  std::vector<std::string> target_paths;
  for (const auto& n : targets) target_paths.push_back((fs::path(dir) / n).string());
  std::vector<std::string> source_paths;
  for (const auto& n : sources) source_paths.push_back((fs::path(dir) / n).string());
  for (int round = 0; round < ROUNDS; ++round) {
    read_best = std::min(read_best, seconds_of([&] { run(cat, source_paths, "", "/dev/null"); }));
    write_best = std::min(write_best, seconds_of([&] {
                            for (std::size_t k = 0; k < target_paths.size(); ++k) {
                              run(cat, {target_paths[k]}, "", copies + "/" + targets[k]);
                            }
                          }));
    single_write_best = std::min(
        single_write_best, seconds_of([&] { run(cat, target_paths, "", copies + "/ALL.OUT"); }));
  }
  const double floor = read_best + single_write_best;
  const double floor_per_file = read_best + write_best;

  // What creating the same target files costs one process that does nothing else: each
  // target's bytes written into a new file and closed, without waiting for the disk.
  double direct_best = 1e9;
  std::vector<std::string> target_bytes;
  for (const auto& path : target_paths) target_bytes.push_back(read_bytes(path));
  for (int round = 0; round < ROUNDS; ++round) {
    for (std::size_t k = 0; k < targets.size(); ++k) fs::remove(fs::path(copies) / targets[k]);
    direct_best =
        std::min(direct_best, seconds_of([&] {
                   for (std::size_t k = 0; k < targets.size(); ++k) {
                     const std::string path = copies + "/" + targets[k];
                     const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                     if (fd < 0) continue;
                     const ssize_t n = write(fd, target_bytes[k].data(), target_bytes[k].size());
                     (void)n;
                     close(fd);
                   }
                 }));
  }

  const char* j = letter.c_str();
  std::printf("\norvu '*.*' %s: %zu targets (%zu input bytes, %zu output bytes)\n", j,
              targets.size(), static_cast<std::size_t>(b.input_bytes),
              static_cast<std::size_t>(output_bytes));
  std::printf("orvu %s, wall time:          %.4f s (best of %d)\n", j, orvu_best, ROUNDS);
  std::printf("cat floor, two processes:   %.4f s (read %.4f s + write into one file %.4f s)\n",
              floor, read_best, single_write_best);
  std::printf("cat floor, file by file:    %.4f s (read %.4f s + %zu writes %.4f s)\n",
              floor_per_file, read_best, targets.size(), write_best);
  std::printf(
      "direct creation of targets: %.4f s (%zu files opened, written, closed by one process)\n",
      direct_best, targets.size());
  std::printf("orvu %s / file-by-file floor:  %.2f (target: at most 2)\n", j,
              orvu_best / floor_per_file);
  std::printf("orvu %s / two-process floor:   %.2f (target: at most 2)\n", j, orvu_best / floor);
  std::printf("orvu %s / cat read + direct creation: %.2f\n", j,
              orvu_best / (read_best + direct_best));
  // The next job starts from the courses alone.
  for (const auto& n : targets) fs::remove(fs::path(dir) / n);
  for (const auto& n : targets) fs::remove(fs::path(copies) / n);
  return true;
}

}  // namespace

int main() {
  const std::string orvu = BIN + "/orvu";
  const std::string make_samples = BIN + "/make_samples";
  const std::string cat = cat_program();
  const fs::path scratch = fs::path(BIN).parent_path() / "bench-scratch" / "orvu_export";
  const std::string dir = (scratch / "courses").string();
  const std::string copies = (scratch / "copies").string();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(dir);
  fs::create_directories(copies);

  if (cat.empty() || access(orvu.c_str(), X_OK) != 0 || access(make_samples.c_str(), X_OK) != 0) {
    std::printf("Cannot run: orvu, make_samples or cat is missing.\n");
    return 1;
  }
  if (run(make_samples, {"--bench", dir, std::to_string(COURSE_COUNT)}, "", "/dev/null") != 0) {
    std::printf("make_samples --bench failed.\n");
    return 1;
  }
  const auto sources = files_with(dir, {".ORX", ".ORP"});
  const auto input_bytes = bytes_of(dir, sources);

  // The exports side by side on the same courses: ASC, dBase, RAW with WTS and STA.
  const Bench b{orvu, cat, dir, copies, sources, input_bytes};
  std::printf("courses exported:           %zu (%zu input bytes)\n", sources.size(),
              static_cast<std::size_t>(input_bytes));
  for (const auto& [letter, suffixes] :
       std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"a", {".ASC"}}, {"d", {".DBF"}}, {"r", {".RAW", ".WTS", ".STA"}}}) {
    if (!bench_job(b, letter, suffixes)) return 1;
  }
  fs::remove_all(scratch, ec);
  return 0;
}
