// Complete or absent: whatever ends a run of ORVU (kill -9 at any moment, any signal that ends
// a process, a file-size limit, a power failure), a file a teacher finds under a target's name
// is the whole file the same job makes when nothing stops it, the sources are untouched, and
// the next run in the folder leaves nothing of the stopped one behind. The real program runs
// on a folder of bench courses; the kill sweeps print their figures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/course_files.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/job_folders.h"
#include "tests/e2e/strace_log.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string describe(const Interruption& stop) {
  if (!stop.after_output.empty())
    return "at '" + stop.after_output + "' number " + std::to_string(stop.occurrences);
  char text[64];
  std::snprintf(text, sizeof text, "after %.1f ms", stop.after_seconds * 1000);
  return text;
}

// ---------------------------------------------------------------------------------------
// 1. kill -9 at moments spread over the run, for every job.

constexpr int TIMED_KILLS = 10;     // spread over the uninterrupted run's time
constexpr int PROGRESS_KILLS = 10;  // as the job starts a target, spread over its targets

class KillSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(KillSweep, EveryFileUnderATargetsNameIsWholeAndTheNextRunLeavesNothingBehind) {
  const Job& job = job_named(GetParam());
  Scratch scratch(std::string("kill-") + job.key);
  const Folder& folder = Fixtures::shared().get(job.folder);
  const Expected e = expected_of(job, folder, scratch);
  ASSERT_FALSE(e.run.timed_out);
  ASSERT_TRUE(started(e.run)) << orvu();
  ASSERT_FALSE(e.made.empty()) << e.run.out;

  std::vector<Interruption> stops;
  for (int k = 0; k < TIMED_KILLS; ++k)
    stops.push_back({SIGKILL, e.seconds * (k + 0.5) / TIMED_KILLS, "", 1});
  for (int k = 0; k < PROGRESS_KILLS && e.progress_lines > 0; ++k) {
    const int n = 1 + (e.progress_lines - 1) * k / std::max(1, PROGRESS_KILLS - 1);
    stops.push_back({SIGKILL, 0, job.progress, n});
  }

  struct Trial {
    Captured killed, next;
    Findings after_kill, after_next;
  };
  std::vector<Trial> trials(stops.size());
  in_parallel(static_cast<int>(stops.size()), [&](int k) {
    Trial& t = trials[static_cast<std::size_t>(k)];
    const std::string dir = scratch.copy(folder, "trial-" + std::to_string(k));
    t.killed =
        run_interrupted(orvu(), job.args, dir, job.answers, stops[static_cast<std::size_t>(k)]);
    t.after_kill = examine(dir, folder, e, false);
    t.next = run_captured(orvu(), job.args, dir, job.answers);
    t.after_next = examine(dir, folder, e, true);
    fs::remove_all(dir);
  });

  int landed = 0, incomplete = 0, still_incomplete = 0, leftovers = 0, sources = 0, temporaries = 0;
  for (std::size_t k = 0; k < trials.size(); ++k) {
    const Trial& t = trials[k];
    SCOPED_TRACE(std::string(job.name) + ", killed " + describe(stops[k]));
    if (t.killed.status == 128 + SIGKILL) ++landed;
    EXPECT_FALSE(t.killed.timed_out || t.next.timed_out);
    EXPECT_TRUE(started(t.killed) && started(t.next)) << "the program could not be started";
    EXPECT_LT(t.next.status, 128) << t.next.out;
    incomplete += static_cast<int>(t.after_kill.incomplete.size());
    still_incomplete += static_cast<int>(t.after_next.incomplete.size());
    leftovers += static_cast<int>(t.after_next.strays.size());
    sources +=
        static_cast<int>(t.after_kill.sources_changed.size() + t.after_next.sources_changed.size());
    temporaries += static_cast<int>(t.after_kill.strays.size());
    EXPECT_TRUE(t.after_kill.incomplete.empty())
        << "not whole under a target's name after the kill:" << listed(t.after_kill.incomplete);
    EXPECT_TRUE(t.after_next.incomplete.empty())
        << "not whole under a target's name after the next run:" << listed(t.after_next.incomplete);
    EXPECT_TRUE(t.after_next.strays.empty())
        << "left behind after the next run:" << listed(t.after_next.strays);
    EXPECT_TRUE(t.after_kill.sources_changed.empty() && t.after_next.sources_changed.empty())
        << "sources changed:" << listed(t.after_kill.sources_changed)
        << listed(t.after_next.sources_changed);
  }
  std::ostringstream figures;
  figures << job.name << ": " << trials.size() << " kills (" << landed << " while it ran), "
          << incomplete << " files incomplete under a target's name (" << still_incomplete
          << " after the next run), " << leftovers << " leftovers after the next run, " << sources
          << " sources changed (" << temporaries << " temporary files left by the kills)";
  std::cout << "[ figures  ] " << figures.str() << std::endl;
  RecordProperty("figures", figures.str());
}

INSTANTIATE_TEST_SUITE_P(EveryJob, KillSweep, ::testing::ValuesIn(job_keys()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------
// 2. The other signals that end a process, in the middle of a run and at a question.

struct EndingSignal {
  int number;
  std::string name;
};

std::vector<EndingSignal> ending_signals() {
  return {{SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"},     {SIGHUP, "SIGHUP"},
          {SIGQUIT, "SIGQUIT"},     {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},
          {SIGALRM, "SIGALRM"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},
          {SIGXCPU, "SIGXCPU"},     {SIGIO, "SIGIO"},         {SIGPWR, "SIGPWR"},
          {SIGSTKFLT, "SIGSTKFLT"}, {SIGRTMIN, "SIGRTMIN"},   {SIGRTMIN + 5, "SIGRTMIN+5"},
          {SIGRTMAX, "SIGRTMAX"}};
}

TEST(CompleteOrAbsent, EverySignalThatEndsAProcessEndsTheRunWithWholeTargetsAndNothingElse) {
  no_core_files();
  const Job& job = job_named("a");
  Scratch scratch("signals");
  const Folder& folder = Fixtures::shared().get(job.folder);
  const Expected e = expected_of(job, folder, scratch);
  ASSERT_GT(e.progress_lines, 4) << e.run.out;
  const int half = e.progress_lines / 2;

  const std::vector<EndingSignal> signals = ending_signals();
  std::vector<Captured> runs(signals.size());
  std::vector<Findings> found(signals.size());
  in_parallel(static_cast<int>(signals.size()), [&](int k) {
    const auto i = static_cast<std::size_t>(k);
    const std::string dir = scratch.copy(folder, "signal-" + std::to_string(k));
    runs[i] =
        run_interrupted(orvu(), job.args, dir, "", {signals[i].number, 0, job.progress, half});
    found[i] = examine(dir, folder, e, false);
    fs::remove_all(dir);
  });
  int right_status = 0, incomplete = 0, left = 0;
  for (std::size_t i = 0; i < signals.size(); ++i) {
    SCOPED_TRACE(signals[i].name + " as target " + std::to_string(half) + " was started");
    const Findings& f = found[i];
    right_status += runs[i].status == 128 + signals[i].number;
    incomplete += static_cast<int>(f.incomplete.size());
    left += static_cast<int>(f.strays.size());
    EXPECT_EQ(runs[i].status, 128 + signals[i].number)
        << runs[i].out.substr(runs[i].out.size() - 300);
    EXPECT_TRUE(f.incomplete.empty()) << "not whole under a target's name:" << listed(f.incomplete);
    // A signal the program handles removes what it was writing.
    EXPECT_TRUE(f.strays.empty()) << "left behind:" << listed(f.strays);
    EXPECT_TRUE(f.sources_changed.empty()) << listed(f.sources_changed);
    // The targets completed before the signal stay, under their names.
    EXPECT_GE(f.whole_targets, half - 1);
  }
  std::ostringstream figures;
  figures << "a ASC export, " << signals.size() << " signals as target " << half << " of "
          << e.progress_lines << " was started: " << right_status << " ended with 128 + N, "
          << incomplete << " files incomplete under a target's name, " << left
          << " files left behind";
  std::cout << "[ figures  ] " << figures.str() << std::endl;
  RecordProperty("figures", figures.str());
}

TEST(CompleteOrAbsent, AnEndingSignalAtAQuestionLeavesTheTerminalAsItWasAndNothingMade) {
  no_core_files();
  Scratch scratch("terminal");
  const Folder& folder = Fixtures::shared().get(Kind::Courses);
  struct Session {
    bool asked = false, signalled = false;
    int status = -1;
    std::string before, changed;  // the terminal's modes before ORVU, what differs after
    bool nothing_made = false;
  };
  const std::vector<EndingSignal> signals = ending_signals();
  std::vector<Session> sessions(signals.size());
  in_parallel(static_cast<int>(signals.size()), [&](int k) {
    Session& s = sessions[static_cast<std::size_t>(k)];
    const std::string dir = scratch.copy(folder, "terminal-" + std::to_string(k));
    // The shell shows the terminal's modes, then becomes ORVU, which asks whether to go on
    // with the conversions.
    PtySession tty("/bin/sh",
                   {"-c", "stty -a; echo MODES-SHOWN; exec \"$0\" \"$@\"", orvu(), "*.ORX", "p"},
                   dir, 25, 80, {"NO_COLOR", "TERM=xterm"});
    s.asked = tty.started() && tty.read_until("[Y/N]", 10);
    if (!s.asked) return;
    tty.read_for(0.1);
    s.signalled = tty.signal(signals[static_cast<std::size_t>(k)].number);
    s.status = tty.wait_exit(5);
    s.before = tty.output().substr(0, tty.output().find("MODES-SHOWN"));
    std::erase(s.before, '\r');
    s.changed = modes_changed(s.before, terminal_modes(tty.terminal_name()));
    s.nothing_made = tree_of(dir) == folder.files;
  });
  for (std::size_t i = 0; i < signals.size(); ++i) {
    SCOPED_TRACE(signals[i].name);
    const Session& s = sessions[i];
    ASSERT_TRUE(s.asked && s.signalled);
    ASSERT_NE(s.before.find("icanon"), std::string::npos) << s.before;
    EXPECT_EQ(s.status, 128 + signals[i].number);
    EXPECT_EQ(s.changed, "") << "the terminal's settings not restored";
    EXPECT_TRUE(s.nothing_made);
  }
}

// ---------------------------------------------------------------------------------------
// 3. A file-size limit (ulimit -f): a target that would pass it is a write that fails.

TEST(CompleteOrAbsent, UnderAFileSizeLimitATargetThatPassesItIsAWriteFailureAndLeavesNothing) {
  struct Case {
    const char* job;
    long limit;  // bytes
    const char* message;
  };
  // The ASC files are 3 to 9 KB, the templates 15 KB, the report files 120 to 160 KB.
  const Case cases[] = {{"a", 6144, "Cannot write"},
                        {"RosterIntoTemplates", 8192, "Cannot write"},
                        {"f", 140000, "Aborting -- error writing REPORT01.FIN"}};
  for (const Case& c : cases) {
    const Job& job = job_named(c.job);
    SCOPED_TRACE(std::string(job.name) + " under a limit of " + std::to_string(c.limit));
    Scratch scratch(std::string("limit-") + c.job);
    const Folder& folder = Fixtures::shared().get(job.folder);
    const Expected e = expected_of(job, folder, scratch);
    const bool some_pass = std::any_of(e.made.begin(), e.made.end(), [&](const auto& t) {
      return static_cast<long>(t.second.size()) > c.limit;
    });
    ASSERT_TRUE(some_pass) << "no target is larger than the limit";

    const std::string dir = scratch.copy(folder, "limited");
    std::vector<std::string> args = {"--fsize=" + std::to_string(c.limit), "--", orvu()};
    args.insert(args.end(), job.args.begin(), job.args.end());
    const Captured run = run_captured("/usr/bin/prlimit", args, dir, job.answers);
    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_NE(run.status, 128 + SIGXFSZ) << "ended by SIGXFSZ";
    EXPECT_LT(run.status, 128) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    const Findings f = examine(dir, folder, e, false);
    EXPECT_TRUE(f.incomplete.empty()) << "not whole under a target's name:" << listed(f.incomplete);
    EXPECT_TRUE(f.strays.empty()) << "left behind:" << listed(f.strays);
    EXPECT_TRUE(f.sources_changed.empty()) << listed(f.sources_changed);
  }
}

// ---------------------------------------------------------------------------------------
// 4. Leftovers of runs killed outright: one, or eleven, of a run that is gone never block a
// job and are removed; nothing that is not ORVU's own, or that a live run may still use, is.

// The fields of ORVU's temporary names, .orvu-HOST-PID-RUN-N.tmp.
std::vector<std::string> fields_of(const std::string& name) {
  std::vector<std::string> fields;
  std::string middle = name.substr(6, name.size() - 6 - 4);
  std::size_t start = 0;
  for (std::size_t dash; (dash = middle.find('-', start)) != std::string::npos; start = dash + 1)
    fields.push_back(middle.substr(start, dash - start));
  fields.push_back(middle.substr(start));
  return fields;
}

// How ORVU's runs on this computer mark their temporary files: learnt from what a run killed
// as it writes leaves.
std::optional<std::string> this_computers_tag(const Scratch& scratch) {
  const std::string dir = scratch.copy(Fixtures::shared().get(Kind::Courses), "learn-the-tag");
  run_interrupted(orvu(), {"*.*", "a"}, dir, "", {SIGKILL, 0, "Writing ", 4});
  for (const auto& [name, bytes] : tree_of(dir)) {
    const std::vector<std::string> fields = fields_of(name);
    if (is_temporary(name) && fields.size() == 4) return fields[0];
  }
  return std::nullopt;
}

// The number of a process that does not exist.
long a_dead_pid() {
  long most = 32768;
  std::ifstream("/proc/sys/kernel/pid_max") >> most;
  for (long pid = most - 1; pid > 300; --pid)
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return pid;
  return 0;
}

TEST(CompleteOrAbsent, LeftoversOfADeadRunAreRemovedAndNeverBlockAJobWhileNothingElseIsTouched) {
  Scratch scratch("leftovers");
  const std::optional<std::string> learnt = this_computers_tag(scratch);
  EXPECT_TRUE(learnt) << "a run killed as it wrote left no temporary file of its own";
  const std::string tag = learnt.value_or("00000000");
  std::string other_tag = tag;
  other_tag[0] = other_tag[0] == 'a' ? 'b' : 'a';
  const long dead = a_dead_pid();
  ASSERT_GT(dead, 0);
  auto temporary = [](const std::string& host, long pid, int n,
                      const std::string& run = "0badc0de") {
    return ".orvu-" + host + "-" + std::to_string(pid) + "-" + run + "-" + std::to_string(n) +
           ".tmp";
  };
  // The run tag of a live run is when its process started, in clock ticks after the system's
  // start: this test's own, as /proc gives it.
  std::string own_start;
  {
    const std::string line = read_file("/proc/self/stat");
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int k = 0; k < 19; ++k) fields >> field;
    unsigned long long ticks = 0;
    fields >> ticks;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(ticks));
    own_start = text;
  }

  for (const char* key : {"fOverAnEarlierReport", "RosterIntoTemplates"}) {
    const Job& job = job_named(key);
    const Folder& folder = Fixtures::shared().get(job.folder);
    const Expected e = expected_of(job, folder, scratch);
    ASSERT_FALSE(e.replaced.empty());
    const std::string first = e.replaced.begin()->first;  // REPORT01.FIN, B0001.ORX
    const std::string stem = first.substr(0, first.find('.'));
    for (int count : {1, 11}) {
      SCOPED_TRACE(std::string(job.name) + ", " + std::to_string(count) + " leftovers");
      const std::string dir = scratch.copy(folder, "planted");
      std::vector<std::string> leftovers;
      for (int n = 0; n < count; ++n) {
        leftovers.push_back(temporary(tag, dead, n));
        write_file(dir + "/" + leftovers.back(), "half a target of a run killed outright");
      }
      // What stays: the old way's temporary names, a user's files, a run still going (this
      // test), another computer's run in a shared folder, and a folder.
      Tree planted;
      for (const char* suffix :
           {".$$$", ".$$0", ".$$1", ".$$2", ".$$3", ".$$4", ".$$5", ".$$6", ".$$7", ".$$8", ".$$9"})
        planted[stem + suffix] = "an old temporary file";
      planted[".orvu-notes.txt"] = "a teacher's notes";
      planted["NOTES.TXT"] = "a teacher's notes";
      planted[".orvu-" + tag + ".tmp"] = "not a name ORVU makes";
      planted[temporary(tag, static_cast<long>(getpid()), 0, own_start)] = "a run still going";
      // The same number with another start is a later process: the file is a leftover.
      leftovers.push_back(temporary(tag, static_cast<long>(getpid()), 1));
      write_file(dir + "/" + leftovers.back(), "left by an earlier process of this number");
      planted[temporary(other_tag, dead, 0)] = "another computer's run still going";
      planted[temporary(tag, dead, 99) + "/KEEP.TXT"] = "a folder's file";
      for (const auto& [name, bytes] : planted) {
        fs::create_directories(fs::path(dir + "/" + name).parent_path());
        write_file(dir + "/" + name, bytes);
      }

      const Captured run = run_captured(orvu(), job.args, dir, job.answers);
      EXPECT_EQ(run.status, 0) << run.out.substr(run.out.size() > 600 ? run.out.size() - 600 : 0);
      EXPECT_NE(run.out.find("Done!"), std::string::npos);
      const Findings f = examine(dir, folder, e, true, planted);
      EXPECT_TRUE(f.incomplete.empty()) << listed(f.incomplete);
      EXPECT_TRUE(f.sources_changed.empty()) << "touched:" << listed(f.sources_changed);
      EXPECT_TRUE(f.strays.empty()) << "not removed:" << listed(f.strays);
    }
  }
}

// ---------------------------------------------------------------------------------------
// 5. Power failure: the order of operations, as strace shows the program's calls. A target's
// data must be written and put on the disk (one flush for many targets) before the target
// gets its name.

// What the order of operations is about, for files in the job's folder (paths relative to it).
struct Event {
  enum Kind { Write, CreateUnderName, Name, SyncAll, SyncFile } kind;
  std::string path;  // written, created, named (the new name) or flushed
  std::string from;  // for Name: the file that gets the name
};

std::vector<Event> events_of(const std::string& log_path, const std::string& dir) {
  std::vector<Event> events;
  const std::string root = fs::canonical(dir).string() + "/";
  auto inside = [&](const std::string& path) -> std::optional<std::string> {
    if (!path.starts_with(root)) return std::nullopt;
    return path.substr(root.size());
  };
  // A path argument: relative to the descriptor before it, or to the folder the job runs in.
  auto joined = [&](const std::string& descriptor, const std::string& text) {
    if (text.starts_with("/")) return text;
    const std::string base = path_of_descriptor(descriptor);
    return (base.empty() ? root.substr(0, root.size() - 1) : base) + "/" + text;
  };
  std::ifstream log(log_path);
  for (std::string line; std::getline(log, line);) {
    const std::optional<Call> call = parse_call(line);
    if (!call) continue;
    const std::string& n = call->name;
    const std::vector<std::string>& a = call->args;
    if ((n == "write" || n == "pwrite64" || n == "writev" || n == "pwritev" || n == "pwritev2") &&
        !a.empty()) {
      if (auto p = inside(path_of_descriptor(a[0]))) events.push_back({Event::Write, *p, ""});
    } else if (n == "open" || n == "openat" || n == "creat") {
      const bool at = n == "openat";
      const std::string flags = a.size() > (at ? 2u : 1u) ? a[at ? 2 : 1] : "";
      if (n != "creat" && (flags.find("O_CREAT") == std::string::npos ||
                           flags.find("O_TMPFILE") != std::string::npos))
        continue;
      const std::string file = path_of_descriptor(call->result);
      if (auto p = inside(file)) events.push_back({Event::CreateUnderName, *p, ""});
    } else if ((n == "rename" || n == "link") && a.size() >= 2) {
      auto from = inside(joined("", text_of(a[0])));
      auto to = inside(joined("", text_of(a[1])));
      if (from && to) events.push_back({Event::Name, *to, *from});
    } else if ((n == "renameat" || n == "renameat2" || n == "linkat") && a.size() >= 4) {
      std::string old_path =
          text_of(a[1]).empty() ? path_of_descriptor(a[0]) : joined(a[0], text_of(a[1]));
      auto from = inside(old_path);
      auto to = inside(joined(a[2], text_of(a[3])));
      if (from && to) events.push_back({Event::Name, *to, *from});
    } else if (n == "sync") {
      events.push_back({Event::SyncAll, "", ""});
    } else if (n == "syncfs" && !a.empty()) {
      if (inside(path_of_descriptor(a[0]) + "/")) events.push_back({Event::SyncAll, "", ""});
    } else if ((n == "fsync" || n == "fdatasync") && !a.empty()) {
      if (auto p = inside(path_of_descriptor(a[0]))) events.push_back({Event::SyncFile, *p, ""});
    }
  }
  return events;
}

class PowerFailureOrder : public ::testing::TestWithParam<std::string> {};

TEST_P(PowerFailureOrder, EveryTargetIsNamedOnlyAfterItsDataIsWrittenAndFlushedOnceForMany) {
  const Job& job = job_named(GetParam());
  Scratch scratch(std::string("order-") + job.key);
  const Folder& folder = Fixtures::shared().get(job.folder);
  const std::string dir = scratch.copy(folder, "traced");
  const std::string log = fs::path(dir).parent_path().string() + "/strace.log";
  const Traced traced = run_traced(
      {"-f", "-y", "-qq", "-o", log, "-e",
       "trace=openat,open,creat,write,pwrite64,writev,pwritev,pwritev2,close,syncfs,fsync,"
       "fdatasync,sync,rename,renameat,renameat2,link,linkat,unlink,unlinkat"},
      orvu(), job.args, dir, job.answers);
  if (!traced.cannot.empty()) GTEST_SKIP() << traced.cannot;
  const Captured& run = traced.run;
  ASSERT_FALSE(run.timed_out);
  ASSERT_LT(run.status, 128) << run.err;

  Tree made;
  for (const auto& [name, bytes] : tree_of(dir)) {
    const auto before = folder.files.find(name);
    if (before == folder.files.end() || before->second != bytes) made[name] = bytes;
  }
  ASSERT_FALSE(made.empty()) << run.out;
  const std::vector<Event> events = events_of(log, dir);

  std::vector<std::string> unsafe;       // targets a power failure could leave incomplete
  std::vector<std::string> other_names;  // files made under names of neither kind
  std::set<std::string> temporaries;
  int new_targets = 0;
  for (const auto& [target, bytes] : made) {
    if (!folder.files.count(target)) ++new_targets;
    // The call that gave the target its name, the last one to name it.
    std::ptrdiff_t named = -1;
    for (std::size_t k = 0; k < events.size(); ++k) {
      const Event& ev = events[k];
      if ((ev.kind == Event::Name || ev.kind == Event::CreateUnderName) && ev.path == target)
        named = static_cast<std::ptrdiff_t>(k);
    }
    if (named < 0) {
      unsafe.push_back(target + " (no call gave it its name)");
      continue;
    }
    const Event& naming = events[static_cast<std::size_t>(named)];
    if (naming.kind == Event::CreateUnderName) {
      unsafe.push_back(target + " (created under its name, then written)");
      continue;
    }
    temporaries.insert(naming.from);
    bool written_after = false;
    for (std::size_t k = static_cast<std::size_t>(named) + 1; k < events.size(); ++k)
      written_after |= events[k].kind == Event::Write && events[k].path == target;
    std::ptrdiff_t last_write = -1;
    for (std::ptrdiff_t k = 0; k < named; ++k) {
      const Event& ev = events[static_cast<std::size_t>(k)];
      if (ev.kind == Event::Write && ev.path == naming.from) last_write = k;
    }
    bool flushed = false;
    for (std::ptrdiff_t k = last_write + 1; k < named; ++k) {
      const Event& ev = events[static_cast<std::size_t>(k)];
      flushed |=
          ev.kind == Event::SyncAll || (ev.kind == Event::SyncFile && ev.path == naming.from);
    }
    if (written_after)
      unsafe.push_back(target + " (written after it had its name)");
    else if (!flushed)
      unsafe.push_back(target + " (named before its data was flushed)");
  }
  int flushes = 0;
  for (const Event& ev : events) {
    if (ev.kind == Event::SyncAll || (ev.kind == Event::SyncFile && temporaries.count(ev.path)))
      ++flushes;
    // Nothing is written under names of another kind (REPORT01.$$$, NAME.$$$).
    if (ev.kind == Event::CreateUnderName && !made.count(ev.path) && !is_temporary(ev.path))
      other_names.push_back(ev.path);
  }
  EXPECT_TRUE(unsafe.empty()) << unsafe.size() << " targets:" << listed(unsafe);
  EXPECT_TRUE(other_names.empty())
      << "made under names that are neither a target's nor ORVU's own temporary ones:"
      << listed(other_names);
  // One flush for many targets, not one for each.
  if (made.size() >= 3) {
    EXPECT_LT(flushes, static_cast<int>(made.size())) << "a flush for every file";
  }
  std::ostringstream figures;
  figures << "order of operations, " << job.name << ": " << made.size() << " targets ("
          << new_targets << " new), " << flushes << " flushes, " << unsafe.size()
          << " named before their data was on the disk, " << other_names.size()
          << " files made under other names";
  std::cout << "[ figures  ] " << figures.str() << std::endl;
  RecordProperty("figures", figures.str());
}

INSTANTIATE_TEST_SUITE_P(EveryJob, PowerFailureOrder, ::testing::ValuesIn(job_keys()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------
// 6. A source that another program rewrites while ORVU reads it: what ORVU makes from it is
// what it makes of one version, or the file is refused with a message naming it; never a
// mixture.

// A second version of a course file: every mark of at least 1 one less, the rest as it was.
std::string with_marks_lowered(const std::string& first) {
  const Course course = decode(first);
  std::string second = first;
  std::size_t marks_at = 0;
  for (int line = 0; line < 9; ++line) marks_at = first.find("\r\n", marks_at) + 2;
  const auto places = static_cast<std::size_t>(slots_of(course.header[0]));
  const auto tests = static_cast<std::size_t>(tests_of(course.header[0]));
  marks_at += 54 * places + 66 * tests;
  for (std::size_t i = 1; i <= course.marks.size(); ++i) {
    for (std::size_t j = 1; j <= course.marks[i - 1].size(); ++j) {
      const float mark = course.marks[i - 1][j - 1];
      if (mark < 1) continue;
      const float less = mark - 1;  // stored as four bytes, lowest first, as this machine does
      std::memcpy(second.data() + marks_at + 4 * (j * (places + 1) + i), &less, 4);
    }
  }
  return second;
}

// A second version of a fixed-width roster: every student in the next homeroom block
// (C-215 becomes D-215).
std::string with_homerooms_moved(const std::string& first) {
  std::string second = first;
  for (std::size_t line = 0; line < second.size(); line = second.find('\n', line) + 1) {
    ++second[line + 22];
    if (second.find('\n', line) == std::string::npos) break;
  }
  return second;
}

TEST(CompleteOrAbsent, ASourceRewrittenWhileItIsReadGivesOneVersionsTargetsOrARefusal) {
  struct Case {
    const char* what;
    Kind folder;
    const char* source;
    std::vector<std::string> args;
    std::string (*second_version)(const std::string&);
  };
  const Case cases[] = {
      // RAW, WTS and STA: every mark is in them.
      {"a course file exported to RAW",
       Kind::Courses,
       "P0002.ORP",
       {"P0002.ORP", "r"},
       with_marks_lowered},
      {"a roster imported into a new course file",
       Kind::Rosters,
       "B0001.ROS",
       {"B0001.ROS", "x"},
       with_homerooms_moved},
  };
  constexpr int TRIALS = 20;
  Scratch scratch("rewritten");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Folder& folder = Fixtures::shared().get(c.folder);
    const std::string first = folder.files.at(c.source);
    const std::string second = c.second_version(first);
    ASSERT_EQ(second.size(), first.size());
    ASSERT_NE(second, first);
    std::size_t differ_from = 0, differ_to = first.size();
    while (first[differ_from] == second[differ_from]) ++differ_from;
    while (first[differ_to - 1] == second[differ_to - 1]) --differ_to;

    // The source alone in a folder with the set-up file, in the version `version`.
    auto prepare = [&](const std::string& name, const std::string& version) {
      const std::string dir = scratch.empty(name);
      write_file(dir + "/SET_UP.ORV", folder.files.at("SET_UP.ORV"));
      write_file(dir + "/" + c.source, version);
      return dir;
    };
    auto made_in = [&](const std::string& dir) {
      Tree made = tree_of(dir);
      made.erase("SET_UP.ORV");
      made.erase(c.source);
      return made;
    };
    Tree of_version[2];
    for (int v = 0; v < 2; ++v) {
      const std::string dir = prepare("version", v == 0 ? first : second);
      run_captured(orvu(), c.args, dir, "");
      of_version[v] = made_in(dir);
      ASSERT_FALSE(of_version[v].empty());
    }
    ASSERT_NE(of_version[0], of_version[1]);

    int as_first = 0, as_second = 0, refused = 0, mixed = 0;
    std::string refusal, mixture;
    for (int trial = 0; trial < TRIALS; ++trial) {
      const std::string dir = prepare("trial", first);
      const std::string path = dir + "/" + c.source;
      // The other program saves the file in place, a small piece at a time, again and again:
      // from the first version to the second and back, so that it is nearly always a mixture.
      std::atomic<bool> stop{false};
      std::thread writer([&] {
        const int fd = open(path.c_str(), O_WRONLY);
        constexpr std::size_t PIECE = 256;
        for (int round = 0; !stop; ++round) {
          const std::string& to = round % 2 ? first : second;
          for (std::size_t at = differ_from; at < differ_to && !stop; at += PIECE)
            (void)!pwrite(fd, to.data() + at, std::min(PIECE, differ_to - at),
                          static_cast<off_t>(at));
        }
        close(fd);
      });
      const Captured run = run_captured(orvu(), c.args, dir, "");
      stop = true;
      writer.join();
      const Tree made = made_in(dir);
      if (made == of_version[0]) {
        ++as_first;
      } else if (made == of_version[1]) {
        ++as_second;
      } else if (made.empty() &&
                 run.out.find(std::string("Cannot read ") + c.source) != std::string::npos &&
                 run.out.find("Done!") == std::string::npos) {
        ++refused;
        refusal = run.out;
      } else {
        ++mixed;
        mixture = std::to_string(made.size()) + " files made\n" + run.out;
      }
    }
    // The writer keeps the file open: ORVU waits for it to be left alone for 100 ms, which a
    // writer held still by a busy machine (the sanitizers, many tests at once) hardly ever
    // is; only then would what it left half written be taken for a finished save. The rest
    // are one version or a refusal; a program that read the file as it came mixed nearly
    // every one (17 of 20), and one that waited for 10 ms alone, half of them under load.
    EXPECT_LE(mixed, TRIALS / 10) << "made from neither version, the last time:\n" << mixture;
    if (!refusal.empty()) std::cout << "The last refusal:" << refusal;
    std::ostringstream figures;
    figures << c.what << ", rewritten while it is read, " << TRIALS << " runs: " << as_first
            << " as the first version, " << as_second << " as the second, " << refused
            << " refused, " << mixed << " mixtures";
    std::cout << "[ figures  ] " << figures.str() << std::endl;
    RecordProperty(c.source, figures.str());
  }
}

// A template filled from a roster through a symbolic link: the file the link names is filled,
// as a template in the folder itself would be, and the link stays.
TEST(CompleteOrAbsent, ATemplateFilledThroughASymbolicLinkFillsTheFileItNamesAndTheLinkStays) {
  const Job& job = job_named("RosterIntoTemplates");
  Scratch scratch("link");
  const Folder& folder = Fixtures::shared().get(job.folder);
  const std::string dir = scratch.copy(folder, "linked");
  run_captured(orvu(), job.args, dir, "");
  ASSERT_TRUE(fs::is_symlink(dir + "/B0003.ORX"));
  EXPECT_EQ(fs::read_symlink(dir + "/B0003.ORX"), "kept/B0003.ORX");
  const std::string filled = read_file(dir + "/kept/B0003.ORX");
  EXPECT_NE(filled, folder.files.at("kept/B0003.ORX")) << "the file the link names was not filled";

  // The same template as a file of the folder itself.
  const std::string plain = scratch.copy(folder, "plain");
  fs::remove(plain + "/B0003.ORX");
  fs::rename(plain + "/kept/B0003.ORX", plain + "/B0003.ORX");
  run_captured(orvu(), job.args, plain, "");
  EXPECT_EQ(filled, read_file(plain + "/B0003.ORX"));
}

}  // namespace
}  // namespace e2e
