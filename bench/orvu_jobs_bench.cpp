// How long every job of ORVU takes on a folder of 500 course files, beside its two floors
// (bench_floor.h): the team's floor program, one process that reads every course file and
// writes the same targets with the same promise (temporary names, one flush, names that
// replace nothing, the folder flushed); and the project's own, `cat` reading every input and
// the targets written so by this process. Each job runs on the same files twice: alone in
// their folder, and in a folder that also holds 5,000 other files (years of old exports kept
// beside the courses), whose time should be about the same. For each job, the system calls
// ORVU and the team's floor make per target (strace -c -f, when strace is there).
// Then the wait on sources changed just now: the ASC export run on courses whose last change
// was made just before it (as a script that makes the courses and then exports them runs
// it), beside a run on the same courses a moment after that change.
// Beside the ASC export, its peer: the script a school's IT helper writes in Python with its
// standard library to export every course file of a folder to the same records, with no
// questions and no renaming, and the same flush before it ends. Its targets are checked to be
// ORVU's, byte for byte.
// Each job works on a fresh copy of each folder, and every run of ORVU, of its floor and of
// the peer starts with what the run before made removed (not timed); the three take turns
// round by round, and the figure of each is the median of its rounds. Only ratios are printed.
// Programs are started with fork and exec, never through a shell.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_floor.h"
#include "bench/bench_folders.h"
#include "bench/bench_process.h"

namespace fs = std::filesystem;

namespace {

using bench::read_bytes;
using bench::run;
using bench::seconds_of;
using bench::Target;

constexpr int COURSE_COUNT = 500;
constexpr int ROUNDS = 9;
const std::string BIN = ORVU_BIN_DIR;

bool has_suffix(const std::string& name, const std::string& suffix) {
  return name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The peer: what a school's IT helper writes to export a folder of course files to ASC. Its
// last step puts what it wrote on the disk, as ORVU does before "Done!".
const char* PEER_SCRIPT = R"(import ctypes, os, struct, sys, time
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
    with open(os.path.join(folder, stem + '.ASC'), 'xb') as f:
        f.write(b''.join(out))
fd = os.open(folder, os.O_RDONLY)
if ctypes.CDLL(None, use_errno=True).syncfs(fd) != 0:
    os.sync()
os.fsync(fd)
os.close(fd)
)";

// One job as the bench runs it: ORVU's arguments, the folder it works in, the suffixes of
// the files it reads, and the exit statuses of a run that went as it should (a conversion
// to the base edition skips the courses too large for it, which ends with status 3).
struct Job {
  std::string label;
  std::vector<std::string> args;
  bool on_rosters = false;
  std::vector<std::string> reads;
  std::vector<int> fine = {0};
};

struct Folders {
  std::string plain, crowded;  // the courses alone; with 5,000 other files
};

struct Bench {
  std::string orvu, cat, python, strace, peer, teacher;
  std::string floor;    // the team's floor program, or nothing
  std::string earlier;  // an earlier build of orvu timed beside it, or nothing
  Folders courses, rosters;
  std::string work;  // a scratch folder
};

// Where the runs in a copy of `folder` work.
std::string work_of(const std::string& folder) {
  return folder + "-work";
}

std::vector<std::string> sorted_names(const std::string& dir) {
  const std::set<std::string> names = names_in(dir);
  return {names.begin(), names.end()};
}

// The inputs of `job` in `dir`, as paths, for the floor's cat.
std::vector<std::string> inputs_of(const Job& job, const std::string& dir) {
  std::vector<std::string> paths;
  for (const std::string& name : names_in(dir)) {
    for (const std::string& suffix : job.reads)
      if (has_suffix(name, suffix)) paths.push_back(dir + "/" + name);
  }
  return paths;
}

// What one run of the job in a copy of `folder` made: the files that were not there.
std::vector<Target> targets_of(const std::string& folder) {
  const std::set<std::string> before = names_in(folder);
  const std::string work = work_of(folder);
  std::vector<Target> made;
  for (const std::string& name : names_in(work)) {
    if (!before.count(name)) made.push_back({name, read_bytes(work + "/" + name)});
  }
  return made;
}

// System calls of `program` run with `args` in `dir`, by name (strace -c -f); empty when
// strace is not there or failed.
std::map<std::string, long> system_calls(const Bench& b, const std::string& program,
                                         const std::vector<std::string>& program_args,
                                         const std::string& dir) {
  std::map<std::string, long> calls;
  if (b.strace.empty()) return calls;
  const std::string log = b.work + "/strace.txt";
  std::vector<std::string> args{"-c", "-f", "-o", log, program};
  args.insert(args.end(), program_args.begin(), program_args.end());
  run(b.strace, args, dir);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // % time, seconds, usecs/call, calls, [errors], syscall
    if (f.size() < 5 || f.back() == "total" || f.back() == "syscall") continue;
    if (f[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    calls[f.back()] += std::atol(f[3].c_str());
  }
  return calls;
}

void print_calls(const char* who, const std::map<std::string, long>& calls, std::size_t targets) {
  if (calls.empty()) {
    std::printf("  system calls per target, %-14s not counted (no strace)\n", who);
    return;
  }
  long total = 0;
  std::vector<std::pair<long, std::string>> by_count;
  for (const auto& [name, count] : calls) {
    total += count;
    by_count.emplace_back(count, name);
  }
  std::sort(by_count.rbegin(), by_count.rend());
  const double per = static_cast<double>(std::max<std::size_t>(targets, 1));
  std::printf("  system calls per target, %-14s %.1f (", who, static_cast<double>(total) / per);
  for (std::size_t k = 0; k < by_count.size() && k < 8; ++k)
    std::printf("%s%s %.1f", k ? ", " : "", by_count[k].second.c_str(),
                static_cast<double>(by_count[k].first) / per);
  std::printf(")\n");
}

// Times `job` in both folders beside its floor (and, for the ASC export, the peer) and prints
// the ratios. False when a run did not end as it should or the peer's bytes differ.
bool bench_job(const Bench& b, const Job& job) {
  const Folders& folders = job.on_rosters ? b.rosters : b.courses;
  std::vector<std::string> args = job.args;
  auto orvu_run = [&](const std::string& folder, const std::string& program) {
    int status = 0;
    const double t = seconds_of([&] { status = run(program, args, work_of(folder), "/dev/null"); });
    return std::pair{t, status};
  };
  auto fine = [&](int status) {
    return std::find(job.fine.begin(), job.fine.end(), status) != job.fine.end();
  };

  struct Figures {
    std::vector<Target> targets;
    std::vector<std::string> inputs;
    std::string blob;  // the targets, for the team's floor
    std::vector<double> orvu, floor, shared, peer, earlier;
  };
  std::map<std::string, Figures> of;  // by folder
  for (const std::string& folder : {folders.plain, folders.crowded}) {
    bench::fresh_copy(folder, work_of(folder));
    const auto [t, status] = orvu_run(folder, b.orvu);
    if (!fine(status)) {
      std::printf("orvu %s ended with status %d.\n", job.label.c_str(), status);
      return false;
    }
    Figures& f = of[folder];
    f.targets = targets_of(folder);
    f.inputs = inputs_of(job, folder);
    if (!b.floor.empty()) {
      f.blob = b.work + "/targets-" + std::to_string(of.size()) + ".blob";
      if (!bench::write_floor_blob(f.blob, f.targets)) {
        std::printf("Cannot write %s.\n", f.blob.c_str());
        return false;
      }
    }
  }
  const bool with_peer = job.args.back() == "a" && !b.python.empty();
  for (int round = 0; round < ROUNDS; ++round) {
    for (const std::string& folder : {folders.plain, folders.crowded}) {
      Figures& f = of[folder];
      const std::string work = work_of(folder);
      const std::vector<std::string> originals = sorted_names(folder);
      bench::clear_run(originals, work);
      f.orvu.push_back(orvu_run(folder, b.orvu).first);
      bench::clear_run(originals, work);
      if (!b.earlier.empty()) {
        f.earlier.push_back(orvu_run(folder, b.earlier).first);
        bench::clear_run(originals, work);
      }
      f.floor.push_back(bench::floor_seconds(b.cat, f.inputs, work, f.targets));
      if (!b.floor.empty()) {
        bench::clear_run(originals, work);
        const double t = bench::shared_floor_seconds(b.floor, work, f.blob);
        if (t < 0) {
          std::printf("The team's floor failed in %s.\n", work.c_str());
          return false;
        }
        f.shared.push_back(t);
      }
      if (with_peer) {
        bench::clear_run(originals, work);
        f.peer.push_back(seconds_of([&] {
          run(b.python, {b.peer, work, b.teacher}, "", "/dev/null");
        }));
      }
    }
  }
  const Figures& plain = of[folders.plain];
  const Figures& crowded = of[folders.crowded];
  const double orvu_plain = bench::median(plain.orvu), orvu_crowded = bench::median(crowded.orvu);
  const double floor_plain = bench::median(plain.floor);
  const double floor_crowded = bench::median(crowded.floor);
  const double most = job.args.back() == "a" ? 1.2 : 1.3;
  std::printf("\norvu %s: %zu targets from %zu files\n", job.label.c_str(), plain.targets.size(),
              plain.inputs.size());
  if (!b.floor.empty()) {
    std::printf("  orvu / the team's floor:                 %.2f (target: at most %.1f)\n",
                orvu_plain / bench::median(plain.shared), most);
    std::printf("  orvu / the team's floor, 5,000 others:   %.2f (target: at most %.1f)\n",
                orvu_crowded / bench::median(crowded.shared), most);
  }
  std::printf("  orvu / cat and writes:                   %.2f\n", orvu_plain / floor_plain);
  std::printf("  orvu / cat and writes, 5,000 others:     %.2f\n", orvu_crowded / floor_crowded);
  std::printf("  orvu, 5,000 other files / without them:  %.2f (target: at most 1.1)\n",
              orvu_crowded / orvu_plain);
  // The same for the floor: what the system itself spends on the larger folder (its listing,
  // and every name made in it), which is part of ORVU's figure above too.
  if (!b.floor.empty())
    std::printf("  the team's floor, 5,000 others / without: %.2f\n",
                bench::median(crowded.shared) / bench::median(plain.shared));
  if (!b.earlier.empty()) {
    if (!b.floor.empty()) {
      std::printf("  the earlier orvu / the team's floor:     %.2f\n",
                  bench::median(plain.earlier) / bench::median(plain.shared));
      std::printf("  the earlier orvu / the team's, 5,000:    %.2f\n",
                  bench::median(crowded.earlier) / bench::median(crowded.shared));
    }
    std::printf("  the earlier orvu / cat and writes:       %.2f\n",
                bench::median(plain.earlier) / floor_plain);
    std::printf("  the earlier orvu / cat and writes, 5,000: %.2f\n",
                bench::median(crowded.earlier) / floor_crowded);
  }
  {
    const std::string work = work_of(folders.plain);
    const std::vector<std::string> originals = sorted_names(folders.plain);
    bench::clear_run(originals, work);
    print_calls("orvu:", system_calls(b, b.orvu, job.args, work), plain.targets.size());
    if (!b.earlier.empty()) {
      bench::clear_run(originals, work);
      print_calls("earlier orvu:", system_calls(b, b.earlier, job.args, work),
                  plain.targets.size());
    }
    if (!b.floor.empty()) {
      bench::clear_run(originals, work);
      print_calls("team's floor:", system_calls(b, b.floor, {work, plain.blob}, ""),
                  plain.targets.size());
    }
  }
  if (!with_peer) return true;
  // The peer's own targets, from its last round in the crowded folder.
  std::size_t same = 0;
  for (const Target& t : crowded.targets)
    same += read_bytes(work_of(folders.crowded) + "/" + t.name) == t.bytes;
  const bool all_same = same == crowded.targets.size();
  std::printf("  Python peer / orvu:                      %.2f%s\n",
              bench::median(plain.peer) / orvu_plain,
              all_same ? "; the same bytes" : "; THE BYTES DIFFER");
  std::printf("  Python peer / orvu, 5,000 other files:   %.2f\n",
              bench::median(crowded.peer) / orvu_crowded);
  std::printf("  Python peer / floor:                     %.2f\n",
              bench::median(plain.peer) / floor_plain);
  return all_same;
}

// Every course file of `dir` changed now, as a script that has just made it leaves it: its
// dates stay (the exports carry them), but its last change is this moment's. (The change is
// left for the run's flush, whether the run starts at once or a moment later.)
void change_now(const std::string& dir) {
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  for (const std::string& name : names_in(dir)) {
    if (!has_suffix(name, ".ORX") && !has_suffix(name, ".ORP")) continue;
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, 0) != 0) continue;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(folder, name.c_str(), times, 0);  // the same dates: only the change is new
  }
  close(folder);
}

// The ASC export on courses changed just before it, beside the same on courses changed a
// moment (50 ms) before it, in turns; medians.
bool bench_just_changed(const Bench& b) {
  const std::string work = work_of(b.courses.plain);
  const std::vector<std::string> originals = sorted_names(b.courses.plain);
  const std::vector<std::string> args{"*.*", "a"};
  std::vector<double> now, moment;
  bench::fresh_copy(b.courses.plain, work);
  for (int round = 0; round < ROUNDS; ++round) {
    for (const bool just_now : {true, false}) {
      bench::clear_run(originals, work);
      change_now(work);
      if (!just_now) {
        timespec moment{0, 50'000'000};
        nanosleep(&moment, nullptr);
      }
      int status = 0;
      const double t = seconds_of([&] { status = run(b.orvu, args, work, "/dev/null"); });
      if (status != 0) {
        std::printf("orvu '*.*' a ended with status %d.\n", status);
        return false;
      }
      (just_now ? now : moment).push_back(t);
    }
  }
  std::printf("\norvu '*.*' a on courses changed just before it\n");
  std::printf("  just before / a moment before:           %.2f (target: about 1)\n",
              bench::median(now) / bench::median(moment));
  return true;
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

// The orvu measured is the build's own, or the program named by the first argument;
// `--beside EARLIER` first times an earlier build in the same rounds, to compare; further
// arguments choose jobs by their letter ("a", "p", ...), and "changed" the runs on courses
// changed just before them (also run with "a").
int main(int argc, char** argv) {
  Bench b;
  if (argc > 2 && std::string(argv[1]) == "--beside") {
    b.earlier = fs::absolute(argv[2]).string();
    argv += 2;
    argc -= 2;
  }
  b.orvu = argc > 1 ? fs::absolute(argv[1]).string() : BIN + "/orvu";
  const std::string make_samples = BIN + "/make_samples";
  b.cat = bench::find_program({"/bin/cat", "/usr/bin/cat"});
  b.python = bench::find_program({"/usr/bin/python3", "/bin/python3"});
  b.strace = bench::find_program({"/usr/bin/strace", "/bin/strace"});
  const fs::path scratch = fs::path(BIN).parent_path() / "bench-scratch" / "orvu_jobs";
  b.courses = {(scratch / "courses").string(), (scratch / "courses-crowded").string()};
  b.rosters = {(scratch / "rosters").string(), (scratch / "rosters-crowded").string()};
  b.work = (scratch / "work").string();
  b.peer = (scratch / "export_asc.py").string();
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(b.courses.plain);
  fs::create_directories(b.work);

  if (b.cat.empty() || access(b.orvu.c_str(), X_OK) != 0 ||
      access(make_samples.c_str(), X_OK) != 0) {
    std::printf("Cannot run: orvu, make_samples or cat is missing.\n");
    return 1;
  }
  b.floor = bench::shared_floor_program();
  if (run(make_samples, {"--bench", b.courses.plain, std::to_string(COURSE_COUNT)}, "",
          "/dev/null") != 0) {
    std::printf("make_samples --bench failed.\n");
    return 1;
  }
  b.teacher = teacher_of(b.courses.plain + "/SET_UP.ORV");
  std::ofstream(b.peer) << PEER_SCRIPT;
  bench::make_crowded_copy(b.courses.plain, b.courses.crowded);
  // The rosters to import: every course's roster export, with the set-up file.
  bench::fresh_copy(b.courses.plain, b.work);
  if (run(b.orvu, {"*.*", "e"}, b.work, "/dev/null") != 0) {
    std::printf("orvu '*.*' e failed.\n");
    return 1;
  }
  fs::create_directories(b.rosters.plain);
  for (const std::string& name : names_in(b.work)) {
    if (has_suffix(name, ".ROS") || name == "SET_UP.ORV")
      fs::copy_file(b.work + "/" + name, b.rosters.plain + "/" + name);
  }
  bench::make_crowded_copy(b.rosters.plain, b.rosters.crowded);

  const std::vector<std::string> courses{".ORX", ".ORP"};
  const std::vector<Job> jobs{
      {"'*.*' a (ASC)", {"*.*", "a"}, false, courses},
      {"'*.*' s (SDF)", {"*.*", "s"}, false, courses},
      {"'*.*' d (dBase)", {"*.*", "d"}, false, courses},
      {"'*.*' r (RAW, WTS, STA)", {"*.*", "r"}, false, courses},
      {"'*.*' e (rosters)", {"*.*", "e"}, false, courses},
      {"'*.ORX' p (to the Plus edition)", {"*.ORX", "p"}, false, {".ORX"}},
      {"'*.ORP' x (to the base edition)", {"*.ORP", "x"}, false, {".ORP"}, {0, 3}},
      {"'*.ORX' t (templates)", {"*.ORX", "t"}, false, {".ORX"}},
      {"'*.ROS' p (roster imports)", {"*.ROS", "p"}, true, {".ROS"}},
      {"'*.*' f (final report)", {"*.*", "f"}, false, courses},
  };
  std::printf("%d course files, %d rounds each in a copy of the folder, medians; ratios only\n",
              COURSE_COUNT, ROUNDS);
  std::printf(
      "The floors: %s; and cat reading every input, the targets written by the bench itself.\n"
      "Both write the targets under temporary names, one syncfs, renamed without replacing,\n"
      "the folder fsynced.\n",
      b.floor.empty() ? "the team's floor program is not built (its source is not there)"
                      : "the team's floor program (one process)");
  bool ok = true;
  const std::set<std::string> chosen(argv + std::min(argc, 2), argv + argc);
  for (const Job& job : jobs) {
    if (chosen.empty() || chosen.count(job.args.back())) ok = bench_job(b, job) && ok;
  }
  if (chosen.empty() || chosen.count("a") || chosen.count("changed"))
    ok = bench_just_changed(b) && ok;
  fs::remove_all(scratch, ec);
  return ok ? 0 : 1;
}
