#include "tests/e2e/job_folders.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>

#include "bench/bench_folders.h"
#include "tests/e2e/course_files.h"

namespace e2e {

namespace fs = std::filesystem;

std::string orvu() {
  const char* other = std::getenv("ORVU_UNDER_TEST");
  return other && *other ? other : std::string(ORVU_BIN_DIR) + "/orvu";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const std::string LINK = "symbolic link to ";

namespace {

void add_tree(const fs::path& dir, const std::string& prefix, Tree& tree) {
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = prefix + e.path().filename().string();
    if (e.is_symlink()) {
      tree[name] = LINK + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      add_tree(e.path(), name + "/", tree);
    } else {
      tree[name] = read_file(e.path().string());
    }
  }
}

}  // namespace

Tree tree_of(const std::string& dir) {
  Tree tree;
  add_tree(dir, "", tree);
  return tree;
}

Scratch::Scratch(const std::string& name, const std::string& test_file)
    : dir_(make_scratch_dir(test_file + "-" + name)) {}

Scratch::~Scratch() {
  if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
}

std::string Scratch::empty(const std::string& name) const {
  const std::string dir = dir_ + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Scratch::copy(const Folder& folder, const std::string& name) const {
  const std::string dir = dir_ + "/" + name;
  bench::fresh_copy(folder.dir, dir);
  return dir;
}

namespace {

constexpr const char* FIXTURES_PREFIX = "complete-or-absent-fixtures-";

void must(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("cannot make the fixture: " + what);
}

}  // namespace

Fixtures& Fixtures::shared() {
  static Fixtures fixtures;
  return fixtures;
}

const Folder& Fixtures::get(Kind kind) {
  auto found = made_.find(kind);
  if (found == made_.end()) found = made_.emplace(kind, make(kind)).first;
  return found->second;
}

Fixtures::Fixtures() {
  // Those of programs that were stopped before they could remove theirs.
  for (const auto& e : fs::directory_iterator(ORVU_SCRATCH_DIR)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with(FIXTURES_PREFIX)) continue;
    const long pid = std::atol(name.c_str() + std::strlen(FIXTURES_PREFIX));
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      fs::remove_all(e.path());
  }
  base_ = make_scratch_dir(FIXTURES_PREFIX + std::to_string(getpid()));
}

Fixtures::~Fixtures() {
  fs::remove_all(base_);
}

std::string Fixtures::copy(const Folder& folder, const std::string& name) const {
  const std::string dir = base_ + "/" + name;
  bench::fresh_copy(folder.dir, dir);
  return dir;
}

void Fixtures::run_job(const std::string& dir, const std::vector<std::string>& args) {
  const Captured run = run_captured(orvu(), args, dir, "");
  must(run.status == 0 || run.status == 3, "orvu " + args[0] + " " + args[1] + "\n" + run.out);
}

Folder Fixtures::make(Kind kind) {
  const std::string courses = base_ + "/courses";
  if (kind != Kind::Courses) get(Kind::Courses);
  switch (kind) {
    case Kind::Courses: {
      const Captured made = run_captured(std::string(ORVU_BIN_DIR) + "/make_samples",
                                         {"--bench", courses, std::to_string(COURSES)}, "", "");
      must(made.status == 0, "make_samples\n" + made.err);
      return {courses, tree_of(courses)};
    }
    case Kind::Rosters: {
      // The class lists of every course, as the roster export writes them.
      const std::string work = copy(get(Kind::Courses), "rosters-work");
      run_job(work, {"*.*", "e"});
      const std::string dir = base_ + "/rosters";
      fs::create_directories(dir);
      for (const auto& e : fs::directory_iterator(work)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".ROS") || name == "SET_UP.ORV")
          fs::copy_file(e.path(), dir + "/" + name);
      }
      return {dir, tree_of(dir)};
    }
    case Kind::Templates: {
      // The base-edition courses' rosters beside their templates, under the courses' names;
      // one template is a symbolic link to a file in a subfolder.
      const Folder& rosters = get(Kind::Rosters);
      const std::string work = copy(get(Kind::Courses), "templates-work");
      run_job(work, {"*.ORX", "t"});
      const std::string dir = base_ + "/templates";
      fs::create_directories(dir + "/kept");
      fs::copy_file(work + "/SET_UP.ORV", dir + "/SET_UP.ORV");
      for (const auto& [name, bytes] : rosters.files) {
        if (!name.starts_with("B")) continue;
        const std::string stem = name.substr(0, name.find('.'));
        write_file(dir + "/" + name, bytes);
        const std::string made_template = work + "/" + stem + "@.ORX";
        must(fs::exists(made_template), made_template);
        write_file(dir + "/" + stem + ".ORX", read_file(made_template));
      }
      fs::rename(dir + "/B0003.ORX", dir + "/kept/B0003.ORX");
      fs::create_symlink("kept/B0003.ORX", dir + "/B0003.ORX");
      return {dir, tree_of(dir)};
    }
    case Kind::EarlierReport: {
      // The courses with five report files of an earlier run.
      const std::string dir = base_ + "/earlier-report";
      bench::fresh_copy(courses, dir);
      for (int k = 1; k <= 5; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "REPORT%02d.FIN", k);
        write_file(dir + "/" + name, "An earlier report of these courses.\r\n\f");
      }
      return {dir, tree_of(dir)};
    }
  }
  return {};
}

namespace {

const Job JOBS[] = {
    {"a", "a ASC export", Kind::Courses, {"*.*", "a"}, "Writing "},
    {"s", "s SDF export", Kind::Courses, {"*.*", "s"}, "Writing "},
    {"d", "d DBF export", Kind::Courses, {"*.*", "d"}, "Writing "},
    {"r", "r RAW WTS STA export", Kind::Courses, {"*.*", "r"}, "Writing "},
    {"p", "p ORX to ORP", Kind::Courses, {"*.ORX", "p"}, "Writing "},
    {"x", "x ORP to ORX", Kind::Courses, {"*.ORP", "x"}, "Writing "},
    {"t", "t template", Kind::Courses, {"*.ORP", "t"}, "Writing "},
    {"e", "e roster export", Kind::Courses, {"*.*", "e"}, "Writing "},
    {"c", "c roster export", Kind::Courses, {"*.*", "c"}, "Writing "},
    {"RosterImport", "x roster import", Kind::Rosters, {"*.ROS", "x"}, "Writing "},
    {"RosterIntoTemplates", "x roster into templates", Kind::Templates, {"*.ROS", "x"}, "Writing "},
    // Y to "Overwrite existing REPORTnn.FIN file(s)?", which the run after a kill asks.
    {"f", "f final report", Kind::Courses, {"*.*", "f"}, "Printing ", "y"},
    {"fOverAnEarlierReport",
     "f over an earlier report",
     Kind::EarlierReport,
     {"*.*", "f"},
     "Printing ",
     "y"},
};

}  // namespace

const Job& job_named(const std::string& key) {
  for (const Job& job : JOBS)
    if (job.key == key) return job;
  throw std::runtime_error("no job " + key);
}

std::vector<std::string> job_keys() {
  std::vector<std::string> keys;
  for (const Job& job : JOBS) keys.push_back(job.key);
  return keys;
}

bool started(const Captured& run) {
  return run.status != 126 && run.status != 127;
}

Expected expected_of(const Job& job, const Folder& folder, const Scratch& scratch) {
  Expected e;
  const std::string dir = scratch.copy(folder, "uninterrupted");
  const auto start = std::chrono::steady_clock::now();
  e.run = run_captured(orvu(), job.args, dir, job.answers);
  e.seconds = seconds_since(start);
  e.progress_lines = static_cast<int>(count_of(e.run.out, job.progress));
  for (const auto& [name, bytes] : tree_of(dir)) {
    const auto before = folder.files.find(name);
    if (before != folder.files.end() && before->second == bytes) continue;
    e.made[name] = bytes;
    if (before != folder.files.end()) e.replaced[name] = before->second;
  }
  return e;
}

std::optional<std::string> renamed_from(const std::string& name, const Tree& made) {
  static const std::string markers = "@#$%^&~'})";
  for (const auto& [target, bytes] : made) {
    if (target.size() != name.size()) continue;
    std::size_t differ = 0, at = 0;
    for (std::size_t k = 0; k < name.size(); ++k)
      if (name[k] != target[k]) ++differ, at = k;
    if (differ != 1) continue;
    const bool suffix_digit =
        at + 1 == name.size() && std::isdigit(static_cast<unsigned char>(name[at]));
    const bool marker = at + 1 < name.size() && name[at + 1] == '.' &&
                        markers.find(name[at]) != std::string::npos &&
                        markers.find(target[at]) != std::string::npos;
    if (suffix_digit || marker) return target;
  }
  return std::nullopt;
}

Findings examine(const std::string& dir, const Folder& folder, const Expected& e,
                 bool every_target_made, const Tree& planted) {
  Findings f;
  const Tree now = tree_of(dir);
  for (const auto& [name, bytes] : now) {
    if (e.made.count(name)) {
      const auto old = e.replaced.find(name);
      if (bytes == e.made.at(name)) {
        ++f.whole_targets;
      } else if (old == e.replaced.end() || bytes != old->second) {
        f.incomplete.push_back(name + " (" + std::to_string(bytes.size()) + " bytes of " +
                               std::to_string(e.made.at(name).size()) + ")");
      }
    } else if (folder.files.count(name)) {
      if (bytes != folder.files.at(name)) f.sources_changed.push_back(name);
    } else if (planted.count(name)) {
      if (bytes != planted.at(name)) f.sources_changed.push_back(name + " (planted)");
    } else if (const auto target = renamed_from(name, e.made)) {
      if (bytes == e.made.at(*target)) {
        ++f.whole_targets;
      } else {
        f.incomplete.push_back(name + " (" + std::to_string(bytes.size()) + " bytes of " +
                               std::to_string(e.made.at(*target).size()) + ")");
      }
    } else {
      f.strays.push_back(name);
    }
  }
  for (const auto& [name, bytes] : folder.files)
    if (!e.made.count(name) && !now.count(name)) f.sources_changed.push_back(name + " (gone)");
  for (const auto& [name, bytes] : planted)
    if (!now.count(name)) f.sources_changed.push_back(name + " (planted, gone)");
  for (const auto& [name, bytes] : e.made) {
    if (now.count(name)) continue;
    // A kill between the names of one course's targets (RAW, WTS, STA) leaves some of them
    // named: the next run then makes the whole set under renamed names (.RA0, .WT0, .ST0),
    // as the naming rules say when one of the set is there.
    const bool made_renamed = std::any_of(now.begin(), now.end(), [&](const auto& other) {
      return renamed_from(other.first, e.made) == name && other.second == bytes;
    });
    if (e.replaced.count(name)) {
      f.incomplete.push_back(name + " (gone)");
    } else if (every_target_made && !made_renamed) {
      f.incomplete.push_back(name + " (missing)");
    }
  }
  return f;
}

std::string listed(const std::vector<std::string>& names, std::size_t most) {
  std::string text;
  for (std::size_t k = 0; k < names.size() && k < most; ++k) text += " " + names[k];
  if (names.size() > most) text += " ... (" + std::to_string(names.size()) + ")";
  return text;
}

bool is_temporary(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  return name.starts_with(".orvu-") && name.ends_with(".tmp");
}

void no_core_files() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

std::string modes_changed(const std::string& before, const std::string& after) {
  auto settings = [](std::string text) {
    std::replace(text.begin(), text.end(), ';', '\n');
    std::set<std::string> words;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" = ") != std::string::npos) {  // "intr = ^C" is one setting
        words.insert(line.substr(line.find_first_not_of(' ')));
        continue;
      }
      std::istringstream in(line);
      for (std::string word; in >> word;) words.insert(word);
    }
    return words;
  };
  const std::set<std::string> was = settings(before), is = settings(after);
  std::string changed;
  for (const std::string& word : was)
    if (!is.count(word)) changed += (changed.empty() ? "" : " ") + word;
  return changed;
}

}  // namespace e2e
