// How long ORVU takes to export a folder of 500 course files to ASC, to dBase tables and to
// RAW, WTS and STA, each beside its floor: one `cat` reading every input byte, and one
// process that does nothing but create the same target files and write their bytes. Each
// job runs on the same 500 files twice: alone in their folder, and in a folder that also
// holds 5,000 other files (years of old exports kept beside the courses), whose time should
// be about the same.
// Beside the ASC export, its peer: the script a school's IT helper writes in Python with its
// standard library to export every course file of a folder to the same records, with no
// questions and no renaming. Its targets are checked to be ORVU's, byte for byte.
// Every run of ORVU and of the peer starts on a fresh copy of its folder (the copy is not
// timed), and the figure of each is the median of its rounds; only ratios are printed.
// Programs are started with fork and exec, never through a shell.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_folders.h"
#include "bench/bench_process.h"

namespace fs = std::filesystem;

namespace {

using bench::find_program;
using bench::read_bytes;
using bench::run;
using bench::seconds_of;

constexpr int COURSE_COUNT = 500;
constexpr int ROUNDS = 7;
const std::string BIN = ORVU_BIN_DIR;

bool has_suffix(const std::string& name, const std::string& suffix) {
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> files_with(const std::string& dir,
                                    const std::vector<std::string>& suffixes) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    for (const auto& s : suffixes) {
      if (has_suffix(n, s)) names.push_back(n);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The peer: what a school's IT helper writes to export a folder of course files to ASC.
const char* PEER_SCRIPT = R"(import os, struct, sys, time
folder, teacher = sys.argv[1], sys.argv[2].encode('latin-1')
def text(b):
    return b.replace(b'"', b"'")
for name in os.listdir(folder):
    stem, _, suffix = name.rpartition('.')
    if suffix not in ('ORX', 'ORP'):
        continue
    path = os.path.join(folder, name)
    with open(path, 'rb') as f:
        data = f.read()
    lines, pos = [], 0
    for _ in range(9):
        end = data.index(b'\r\n', pos)
        lines.append(data[pos:end])
        pos = end + 2
    S = 120 if lines[0].startswith(b'orvp') else 55
    online = int(float(lines[4].strip() or b'0'))
    date = time.strftime('%Y%m%d', time.localtime(os.stat(path).st_mtime)).encode()
    def field(block, width, i):
        start = pos + block * S + width * i
        return text(data[start:start + width].rstrip(b' '))
    absences, unauthorised, lates, average = (
        struct.unpack_from('<%dh' % S, data, pos + (46 + 2 * k) * S) for k in range(4))
    course = b'","'.join([text(lines[1][:50]), text(lines[2]), stem.encode(), teacher, date,
                          text(lines[3])])
    out = [b'0,"%s","%s","%s","%s",%d,%d,%d,%d\r\n' % (
               field(0, 22, i), field(34, 12, i), field(22, 12, i), course,
               average[i], absences[i], unauthorised[i], lates[i]) for i in range(online)]
    out.append(b'\x1a')
    with open(os.path.join(folder, stem + '.ASC'), 'wb') as f:
        f.write(b''.join(out))
)";

// What every job's measure shares: the programs and the two folders of the same courses.
struct Bench {
  std::string orvu, cat, python, peer, teacher;
  std::string plain, crowded;  // the 500 courses alone; with 5,000 other files
  std::string work, copies;    // where each round runs; where the floor writes
  std::vector<std::string> sources;
};

// The median times of ROUNDS runs of `program` on fresh copies of each of `folders`, the
// folders taking turns round by round; nothing when a run did not end well. The last
// round's targets of the last folder stay in b.work.
std::optional<std::vector<double>> measure(const Bench& b, const std::vector<std::string>& folders,
                                           const std::string& program,
                                           const std::vector<std::string>& args,
                                           const std::string& in_dir) {
  std::vector<std::vector<double>> times(folders.size());
  for (int round = 0; round < ROUNDS; ++round) {
    for (std::size_t f = 0; f < folders.size(); ++f) {
      bench::fresh_copy(folders[f], b.work);
      int status = 0;
      times[f].push_back(seconds_of([&] { status = run(program, args, in_dir, "/dev/null"); }));
      if (status != 0) {
        std::printf("%s ended with status %d.\n", fs::path(program).filename().c_str(), status);
        return std::nullopt;
      }
    }
  }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(bench::median(t));
  return medians;
}

struct Floor {
  double read = 0, create = 0;
  double total() const { return read + create; }
};

// The floor of a job whose targets now lie in b.work: one cat reading every input, and
// one process creating the same targets with their bytes, without waiting for the disk.
Floor floor_of(const Bench& b, const std::vector<std::string>& targets) {
  std::vector<std::string> source_paths, bytes;
  for (const auto& n : b.sources) source_paths.push_back((fs::path(b.work) / n).string());
  for (const auto& n : targets) bytes.push_back(read_bytes((fs::path(b.work) / n).string()));
  std::vector<double> reads, creates;
  for (int round = 0; round < ROUNDS; ++round) {
    reads.push_back(seconds_of([&] { run(b.cat, source_paths, "", "/dev/null"); }));
    std::error_code ec;
    fs::remove_all(b.copies, ec);
    fs::create_directories(b.copies);
    creates.push_back(seconds_of([&] {
      for (std::size_t k = 0; k < targets.size(); ++k) {
        const std::string path = b.copies + "/" + targets[k];
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) continue;
        const ssize_t n = write(fd, bytes[k].data(), bytes[k].size());
        (void)n;
        close(fd);
      }
    }));
  }
  return {bench::median(reads), bench::median(creates)};
}

// Measures ORVU's job `letter`, whose targets have `suffixes`, in both folders beside its
// floor (and, for ASC, beside the peer), and prints the ratios. False when it failed.
bool bench_job(const Bench& b, const std::string& letter,
               const std::vector<std::string>& suffixes) {
  const char* j = letter.c_str();
  const auto orvu = measure(b, {b.crowded, b.plain}, b.orvu, {"*.*", letter}, b.work);
  if (!orvu) return false;
  const double crowded = (*orvu)[0], plain = (*orvu)[1];
  const auto targets = files_with(b.work, suffixes);
  if (targets.size() != b.sources.size() * suffixes.size()) {
    std::printf("orvu %s wrote %zu targets for %zu courses.\n", j, targets.size(),
                b.sources.size());
    return false;
  }
  std::vector<std::string> orvu_bytes;
  for (const auto& n : targets) orvu_bytes.push_back(read_bytes((fs::path(b.work) / n).string()));
  const Floor floor = floor_of(b, targets);

  std::printf("\norvu '*.*' %s: %zu targets\n", j, targets.size());
  std::printf("  orvu %s / floor (cat read + direct creation):     %.2f (target: at most 2)\n", j,
              plain / floor.total());
  std::printf("  orvu %s, 5,000 other files / without them:        %.2f (target: at most 1.2)\n",
              j, crowded / plain);
  if (letter != "a") return true;
  if (b.python.empty()) {
    std::printf("  the Python peer: not measured (no python3).\n");
    return true;
  }
  const auto peer_times = measure(b, {b.crowded, b.plain}, b.python, {b.peer, b.work, b.teacher}, "");
  if (!peer_times) return false;
  const double peer_crowded = (*peer_times)[0], peer = (*peer_times)[1];
  std::size_t same = 0;
  for (std::size_t k = 0; k < targets.size(); ++k)
    same += read_bytes((fs::path(b.work) / targets[k]).string()) == orvu_bytes[k];
  std::printf("  Python peer / orvu %s:                            %.2f (target: at least 3)%s\n",
              j, peer / plain,
              same == targets.size() ? "; the same bytes" : "; THE BYTES DIFFER");
  std::printf("  Python peer / orvu %s, 5,000 other files:         %.2f\n", j,
              peer_crowded / crowded);
  std::printf("  Python peer / floor:                              %.2f\n", peer / floor.total());
  return same == targets.size();
}

// The teacher's name of the set-up file, which the peer is given as its helper would type it.
std::string teacher_of(const std::string& set_up) {
  std::ifstream in(set_up, std::ios::binary);
  std::string line;
  for (int k = 0; k < 13 && std::getline(in, line); ++k) {
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main() {
  Bench b;
  b.orvu = BIN + "/orvu";
  const std::string make_samples = BIN + "/make_samples";
  b.cat = find_program({"/bin/cat", "/usr/bin/cat"});
  b.python = find_program({"/usr/bin/python3", "/bin/python3"});
  const fs::path scratch = fs::path(BIN).parent_path() / "bench-scratch" / "orvu_export";
  b.plain = (scratch / "courses").string();
  b.crowded = (scratch / "crowded").string();
  b.work = (scratch / "work").string();
  b.copies = (scratch / "copies").string();
  b.peer = (scratch / "export_asc.py").string();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(b.plain);

  if (b.cat.empty() || access(b.orvu.c_str(), X_OK) != 0 ||
      access(make_samples.c_str(), X_OK) != 0) {
    std::printf("Cannot run: orvu, make_samples or cat is missing.\n");
    return 1;
  }
  if (run(make_samples, {"--bench", b.plain, std::to_string(COURSE_COUNT)}, "", "/dev/null") != 0) {
    std::printf("make_samples --bench failed.\n");
    return 1;
  }
  b.sources = files_with(b.plain, {".ORX", ".ORP"});
  b.teacher = teacher_of(b.plain + "/SET_UP.ORV");
  std::ofstream(b.peer) << PEER_SCRIPT;
  // The crowded folder: the same files, and 5,000 old exports and notes of other courses.
  bench::make_crowded_copy(b.plain, b.crowded);

  std::printf("%zu course files, %d rounds each on a fresh copy of the folder, medians; ratios only\n",
              b.sources.size(), ROUNDS);
  bool ok = true;
  for (const auto& [letter, suffixes] :
       std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"a", {".ASC"}}, {"d", {".DBF"}}, {"r", {".RAW", ".WTS", ".STA"}}}) {
    ok = bench_job(b, letter, suffixes) && ok;
  }
  fs::remove_all(scratch, ec);
  return ok ? 0 : 1;
}
