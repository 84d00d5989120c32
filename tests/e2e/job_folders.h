// The folders ORVU's jobs run in, and what a run leaves in them: the tests that stop, cut or
// disturb real runs compare every file under a target's name with what the same job makes
// when nothing stops it.
//
// ORVU_UNDER_TEST, when set, names the program to test instead of the one built here (to try
// these tests on another build).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

std::string orvu();

constexpr int COURSES = 48;
// Trials run side by side, each in a folder of its own.
constexpr int WORKERS = 4;

double seconds_since(std::chrono::steady_clock::time_point start);

// Every file below a folder, by its path relative to it, with its bytes; a symbolic link as
// LINK and the path it holds.
using Tree = std::map<std::string, std::string>;
extern const std::string LINK;

Tree tree_of(const std::string& dir);

enum class Kind { Courses, Rosters, Templates, EarlierReport };

struct Folder {
  std::string dir;
  Tree files;
};

// A scratch folder for the runs of one test, left for a look when the test fails.
class Scratch {
 public:
  explicit Scratch(const std::string& name, const std::string& test_file = "complete-or-absent");
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // An empty folder in it.
  std::string empty(const std::string& name) const;
  // A fresh copy of `folder` in it.
  std::string copy(const Folder& folder, const std::string& name) const;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// The folders the jobs run in, each made once for the test program and copied for every run.
// They are kept in a scratch folder of the program's own (ctest runs the tests side by side,
// each in a program of its own), removed when it ends.
class Fixtures {
 public:
  static Fixtures& shared();
  const Folder& get(Kind kind);

 private:
  Fixtures();
  ~Fixtures();
  std::string copy(const Folder& folder, const std::string& name) const;
  void run_job(const std::string& dir, const std::vector<std::string>& args);
  Folder make(Kind kind);

  std::string base_;
  std::map<Kind, Folder> made_;
};

struct Job {
  const char* key;   // the test's name for it
  const char* name;  // as the figures name it
  Kind folder;
  std::vector<std::string> args;
  const char* progress;      // what the job prints as it starts a target
  const char* answers = "";  // its standard input: "" takes every question's default
};

const Job& job_named(const std::string& key);
std::vector<std::string> job_keys();

// What a job makes when nothing stops it.
struct Expected {
  Tree made;      // every target with its bytes: new files and the files it replaced
  Tree replaced;  // of those, the ones that were there before, with their old bytes
  double seconds = 0;
  int progress_lines = 0;
  Captured run;
};

// Whether the program could be started at all (126 and 127: it could not be run).
bool started(const Captured& run);

Expected expected_of(const Job& job, const Folder& folder, const Scratch& scratch);

// The target whose other name `name` is: CHE.AS0 is CHE.ASC renamed because CHE.ASC was
// there, B0001#.ORX the template B0001@.ORX.
std::optional<std::string> renamed_from(const std::string& name, const Tree& made);

// What a folder holds after a run, beside what the job makes.
struct Findings {
  std::vector<std::string> incomplete;       // under a target's name, but not the whole file
  std::vector<std::string> sources_changed;  // a source changed or gone
  std::vector<std::string> strays;           // under no name of the job's
  int whole_targets = 0;
};

// `planted`: files put in the folder that must stay as they are.
Findings examine(const std::string& dir, const Folder& folder, const Expected& e,
                 bool every_target_made, const Tree& planted = {});

std::string listed(const std::vector<std::string>& names, std::size_t most = 6);

template <class Work>
void in_parallel(int count, Work work) {
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < std::min(WORKERS, count); ++w) {
    workers.emplace_back([&] {
      for (int k; (k = next++) < count;) work(k);
    });
  }
  for (std::thread& t : workers) t.join();
}

// Whether `path` names one of ORVU's own temporary files, .orvu-HOST-PID-RUN-N.tmp.
bool is_temporary(const std::string& path);

// SIGQUIT, SIGXCPU and the crash signals would leave a core file beside the targets.
void no_core_files();

// The settings of `stty -a` that differ between two of its outputs, as they were first.
std::string modes_changed(const std::string& before, const std::string& after);

}  // namespace e2e
