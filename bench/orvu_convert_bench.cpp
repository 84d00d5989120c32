// How long ORVU takes to convert, template and export the rosters of a folder of 500 course
// files (half of each edition), and to import the rosters again, beside:
//   - the floor (bench_floor.h): `cat` reading the same input bytes, and the same output
//     files written with their bytes with the same promise as ORVU's (one flush, names that
//     replace nothing);
//   - the peer a teacher would write instead: a short Python script that converts the
//     base-edition files to the Plus edition, checked here to give the same bytes as ORVU.
// Programs are started with fork and exec, never through a shell. Only ratios are printed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_floor.h"
#include "bench/bench_process.h"

namespace fs = std::filesystem;

namespace {

using bench::find_program;
using bench::read_bytes;
using bench::run;
using bench::seconds_of;

constexpr int COURSE_COUNT = 500;
constexpr int ROUNDS = 5;
const std::string BIN = ORVU_BIN_DIR;

std::vector<std::string> files_with(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void remove_all_with(const std::string& dir, const std::string& suffix) {
  for (const auto& n : files_with(dir, suffix)) fs::remove(fs::path(dir) / n);
}

// The floor for one job (bench_floor.h): `cat` reads every source once, and every target is
// written with its bytes with the same promise as ORVU's.
double floor_of(const std::string& cat, const std::string& dir,
                const std::vector<std::string>& sources, const std::vector<std::string>& targets,
                const std::string& copies) {
  std::vector<std::string> source_paths;
  std::vector<bench::Target> made;
  for (const auto& n : sources) source_paths.push_back((fs::path(dir) / n).string());
  for (const auto& n : targets) made.push_back({n, read_bytes((fs::path(dir) / n).string())});
  double best = 1e9;
  for (int round = 0; round < ROUNDS; ++round) {
    for (const auto& n : targets) fs::remove(fs::path(copies) / n);
    best = std::min(best, bench::floor_seconds(cat, source_paths, copies, made));
  }
  return best;
}

// What a teacher comfortable with Python might write instead of switch p: every .ORX file
// of the folder to .ORP, students online kept, offline ones moved, tests and used marks
// carried, the rest emptied.
const char* PEER_SCRIPT = R"(import os, struct, sys
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.endswith('.ORX'):
        continue
    data = open(os.path.join(folder, name), 'rb').read()
    lines, pos = [], 0
    for _ in range(9):
        end = data.index(b'\r\n', pos)
        lines.append(data[pos:end]); pos = end + 2
    if lines[0] != b'ab':
        continue
    num = lambda l: int(round(float(l.strip() or b'0')))
    online, tests, offline = num(lines[4]), num(lines[5]), num(lines[6])
    S, N, s, n = 55, 40, 120, 90
    def block(width, count):
        global pos
        part = data[pos:pos + width * count]; pos += width * count
        return [part[k * width:(k + 1) * width] for k in range(count)]
    names, rooms, numbers = block(22, S), block(12, S), block(12, S)
    figures = [struct.unpack('<%dh' % S, b''.join(block(2, S))) for _ in range(4)]
    tnames, tdesc, textra = block(6, N), block(44, N), block(8, N)
    weights = struct.unpack('<%df' % N, b''.join(block(4, N)))
    maxes = list(struct.unpack('<%dh' % N, b''.join(block(2, N))))
    values = list(struct.unpack('<%dh' % N, b''.join(block(2, N))))
    marks = struct.unpack('<%df' % ((S + 1) * (N + 1)), data[pos:pos + 4 * (S + 1) * (N + 1)])
    slot = {i: i for i in range(1, online + 1)}
    slot.update({n + k: N + k for k in range(1, offline + 1)})
    out = [b'orvp22'] + lines[1:]
    body = bytearray(b''.join(l + b'\r\n' for l in out))
    for width, table in ((22, names), (12, rooms), (12, numbers)):
        body += b''.join(table[slot[i] - 1] if i in slot else b' ' * width for i in range(1, s + 1))
    for f, fig in enumerate(figures):
        empty = -1 if f == 3 else 0
        body += struct.pack('<%dh' % s, *[fig[slot[i] - 1] if i in slot else empty for i in range(1, s + 1)])
    for width, table in ((6, tnames), (44, tdesc), (8, textra)):
        body += b''.join(table[j - 1] if j <= N else b' ' * width for j in range(1, n + 1))
    body += struct.pack('<%df' % n, *[weights[j - 1] if j <= N else 0.0 for j in range(1, n + 1)])
    for table in (maxes, values):
        body += struct.pack('<%dh' % n, *[table[j - 1] if j <= tests else -1 for j in range(1, n + 1)])
    new = [0.0] * ((s + 1) * (n + 1))
    for j in range(1, n + 1):
        for i in range(1, s + 1):
            new[j * (s + 1) + i] = marks[j * (S + 1) + slot[i]] if (i in slot and j <= tests) else -1.0
    body += struct.pack('<%df' % len(new), *new)
    open(os.path.join(folder, name[:-3] + 'ORP'), 'wb').write(bytes(body))
)";

struct Measured {
  const char* what;
  double orvu;
  double floor;
};

}  // namespace

int main() {
  const std::string orvu = BIN + "/orvu";
  const std::string make_samples = BIN + "/make_samples";
  const std::string cat = find_program({"/bin/cat", "/usr/bin/cat"});
  const std::string python = find_program({"/usr/bin/python3", "/bin/python3"});
  const fs::path scratch = fs::path(BIN).parent_path() / "bench-scratch" / "orvu_convert";
  const std::string dir = (scratch / "courses").string();
  const std::string rosters = (scratch / "rosters").string();
  const std::string peer_dir = (scratch / "peer").string();
  const std::string copies = (scratch / "copies").string();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  for (const auto& d : {dir, rosters, peer_dir, copies}) fs::create_directories(d);

  if (cat.empty() || access(orvu.c_str(), X_OK) != 0 || access(make_samples.c_str(), X_OK) != 0) {
    std::printf("Cannot run: orvu, make_samples or cat is missing.\n");
    return 1;
  }
  if (run(make_samples, {"--bench", dir, std::to_string(COURSE_COUNT)}, "") != 0) {
    std::printf("make_samples --bench failed.\n");
    return 1;
  }
  const auto base_sources = files_with(dir, ".ORX");
  const auto all_sources = [&] {
    auto v = base_sources;
    for (const auto& n : files_with(dir, ".ORP")) v.push_back(n);
    return v;
  }();

  // One job of ORVU, best of ROUNDS, its targets removed before each round.
  auto time_orvu = [&](const std::vector<std::string>& args, const std::string& where,
                       const std::string& target_suffix) {
    double best = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
      remove_all_with(where, target_suffix);
      best = std::min(best, seconds_of([&] { run(orvu, args, where); }));
    }
    return best;
  };

  std::vector<Measured> results;
  // p writes beside the Plus-edition sources: only the targets of this run are removed
  // before each round, so that every round converts every file.
  std::vector<std::string> converted;
  for (const auto& n : base_sources) converted.push_back(n.substr(0, n.size() - 3) + "ORP");
  double p_best = 1e9;
  for (int round = 0; round < ROUNDS; ++round) {
    for (const auto& n : converted) fs::remove(fs::path(dir) / n);
    p_best = std::min(p_best, seconds_of([&] { run(orvu, {"*.ORX", "p"}, dir); }));
  }
  results.push_back(
      {"p, 250 courses to .ORP", p_best, floor_of(cat, dir, base_sources, converted, copies)});

  // The peer: the same conversion by the Python script, on a copy of the base-edition files.
  double peer_best = 0;
  bool peer_same = false;
  if (!python.empty()) {
    const std::string script = (scratch / "convert.py").string();
    std::ofstream(script) << PEER_SCRIPT;
    for (const auto& n : base_sources) fs::copy_file(fs::path(dir) / n, fs::path(peer_dir) / n);
    peer_best = 1e9;
    for (int round = 0; round < ROUNDS; ++round) {
      remove_all_with(peer_dir, ".ORP");
      peer_best = std::min(peer_best, seconds_of([&] { run(python, {script, peer_dir}, ""); }));
    }
    peer_same = true;
    for (const auto& n : converted)
      peer_same = peer_same && read_bytes(peer_dir + "/" + n) == read_bytes(dir + "/" + n);
  }
  for (const auto& n : converted) fs::remove(fs::path(dir) / n);

  const double t = time_orvu({"*.ORX", "t"}, dir, "@.ORX");
  const auto templates = files_with(dir, "@.ORX");
  results.push_back({"t, 250 templates", t, floor_of(cat, dir, base_sources, templates, copies)});
  remove_all_with(dir, "@.ORX");

  const double e = time_orvu({"*.*", "e"}, dir, ".ROS");
  const auto roster_files = files_with(dir, ".ROS");
  results.push_back({"e, 500 rosters", e, floor_of(cat, dir, all_sources, roster_files, copies)});

  for (const auto& n : roster_files) fs::copy_file(fs::path(dir) / n, fs::path(rosters) / n);
  const double x = time_orvu({"*.ROS", "p"}, rosters, ".ORP");
  const auto imported = files_with(rosters, ".ORP");
  results.push_back(
      {"p on .ROS, 500 new courses", x, floor_of(cat, rosters, roster_files, imported, copies)});

  if (templates.size() != base_sources.size() || roster_files.size() != all_sources.size() ||
      imported.size() != roster_files.size()) {
    std::printf("orvu did not make every target: %zu templates, %zu rosters, %zu imports.\n",
                templates.size(), roster_files.size(), imported.size());
    return 1;
  }

  std::printf("%zu course files (%zu of the base edition); best of %d rounds; ratios only\n",
              all_sources.size(), base_sources.size(), ROUNDS);
  for (const Measured& m : results)
    std::printf("%-28s orvu / floor (cat read + durable creation): %.2f\n", m.what,
                m.orvu / m.floor);
  if (python.empty()) {
    std::printf("p against a Python script: not measured (no /usr/bin/python3).\n");
  } else {
    std::printf(
        "p against a Python script:   orvu / script %.3f (the script %.1f times slower)%s\n",
        p_best / peer_best, peer_best / p_best,
        peer_same ? "; the same bytes" : "; THE SCRIPT'S FILES DIFFER");
  }
  fs::remove_all(scratch, ec);
  return 0;
}
