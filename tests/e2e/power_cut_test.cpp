// Power cuts: what the disk may hold when the power goes at any moment of a run of ORVU. A
// real run's file-system calls are recorded with `strace -f -y` and played again on a model of
// the disk, which gives the states a cut after each call could leave. The model:
//
//   - Data written to a file may be lost, partly written or written in another order until a
//     flush of it has completed: an fsync or fdatasync of that file, or a syncfs or sync of its
//     file system. What a completed flush covers stays.
//   - A name given, moved or removed (create, rename, renameat2, link, unlink) may or may not
//     be there after the cut, each one apart from the others, until an fsync of its folder or
//     a syncfs or sync has completed after it. What such a flush covers stays.
//   - Nothing else happens: a file is never changed but by the program's own calls, and
//     what was on the disk before the run (the folder is flushed before it starts) stays
//     unless the run's own calls change it.
//
// In every state the model allows, every file under a target's name is whole (byte for byte
// what the job makes when nothing stops it) or absent, and every source is there and whole
// (for a file the job replaces: the old file or the whole new one). A cut is made after every
// call, or after a spread sample of them when the run makes many, and in each cut the states
// are sampled deterministically (nothing that may be lost kept, everything kept, each name
// alone or all but it, files torn or reordered, and seeded mixtures of these). The figures
// give the states checked for each job.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/job_folders.h"
#include "tests/e2e/strace_log.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A cut after every call up to this many calls in the folder; a spread sample of them beyond.
constexpr std::size_t MOST_CUTS = 600;
// Seeded mixtures of names kept and lost, and of data kept, lost and torn, in each cut.
constexpr int MIXTURES = 4;

// The folder's parent part of a path relative to the folder ("" for the folder itself).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// What may still change on the disk: a write (or a truncation) of a file's data, and a name.
struct DataChange {
  bool truncation = false;
  std::uint64_t offset = 0;  // where the bytes go, or the length a truncation leaves
  std::string bytes;
};

// How much of a data change is on the disk in a state.
enum class Kept { None, Half, All };

struct File {
  std::string durable;                // as a flush left it
  std::vector<DataChange> unflushed;  // since, in order
  std::string current;                // as the program sees it
};

struct NameChange {
  std::string name;  // relative to the job's folder
  int file;          // the file it names from then on, -1 for none
};

void apply(std::string& bytes, const DataChange& change, Kept kept) {
  if (kept == Kept::None) return;
  if (change.truncation) {
    bytes.resize(static_cast<std::size_t>(change.offset));
    return;
  }
  const std::size_t length = kept == Kept::All ? change.bytes.size() : change.bytes.size() / 2;
  const auto at = static_cast<std::size_t>(change.offset);
  if (bytes.size() < at + length) bytes.resize(at + length);
  bytes.replace(at, length, change.bytes, 0, length);
}

void apply(std::map<std::string, int>& names, const NameChange& change) {
  if (change.file < 0)
    names.erase(change.name);
  else
    names[change.name] = change.file;
}

// The disk as the recorded calls leave it, call by call, with what is on it for sure and what
// may not be yet.
class Disk {
 public:
  Disk(const std::string& dir, const Tree& before) : root_(fs::canonical(dir).string()) {
    struct stat st {};
    if (stat(root_.c_str(), &st) == 0) device_ = st.st_dev;
    folders_.insert("");
    for (const auto& [name, bytes] : before) {
      files_.push_back({bytes, {}, bytes});
      durable_names_[name] = names_[name] = static_cast<int>(files_.size() - 1);
      for (std::string f = folder_of(name); !f.empty(); f = folder_of(f)) folders_.insert(f);
    }
  }

  // Plays one call; true when it changed what is in the folder, or what is on the disk for
  // sure (a flush).
  bool play(const Call& call);

  const std::vector<File>& files() const { return files_; }
  const std::map<std::string, int>& names() const { return names_; }
  const std::map<std::string, int>& durable_names() const { return durable_names_; }
  const std::vector<NameChange>& unflushed_names() const { return unflushed_names_; }

 private:
  std::optional<std::string> inside(const std::string& path) const {
    if (path == root_) return "";
    if (!path.starts_with(root_ + "/")) return std::nullopt;
    return path.substr(root_.size() + 1);
  }
  // A path argument: relative to the descriptor before it, or to the working folder.
  std::optional<std::string> path_at(const std::string& descriptor, const std::string& text) {
    if (text.starts_with("/")) return inside(text);
    return inside(path_of_descriptor(descriptor) + "/" + text);
  }
  // The file a descriptor stands for: as it was opened, or by its name now.
  int file_of(const std::string& descriptor) {
    const auto open = fds_.find(std::atoi(descriptor.c_str()));
    if (open != fds_.end()) return open->second.file;
    const auto path = inside(path_of_descriptor(descriptor));
    const auto named = path ? names_.find(*path) : names_.end();
    return named == names_.end() ? -1 : named->second;
  }
  void change_data(int file, DataChange change) {
    File& f = files_[static_cast<std::size_t>(file)];
    apply(f.current, change, Kept::All);
    f.unflushed.push_back(std::move(change));
  }
  void change_name(const std::string& name, int file) {
    apply(names_, {name, file});
    unflushed_names_.push_back({name, file});
  }
  void write(const std::string& descriptor, const std::string& bytes,
             std::optional<std::uint64_t> offset) {
    const int fd = std::atoi(descriptor.c_str());
    const auto open = fds_.find(fd);
    const int file = file_of(descriptor);
    if (file < 0) return;
    std::uint64_t at = offset.value_or(open == fds_.end() ? 0 : open->second.position);
    if (!offset && open != fds_.end() && open->second.append)
      at = files_[static_cast<std::size_t>(file)].current.size();
    change_data(file, {false, at, bytes});
    if (!offset && open != fds_.end()) open->second.position = at + bytes.size();
  }
  void flush_file(int file) {
    File& f = files_[static_cast<std::size_t>(file)];
    f.durable = f.current;
    f.unflushed.clear();
  }
  void flush_folder(const std::string& folder) {
    std::vector<NameChange> still;
    for (const NameChange& c : unflushed_names_) {
      if (folder_of(c.name) == folder)
        apply(durable_names_, c);
      else
        still.push_back(c);
    }
    unflushed_names_ = std::move(still);
  }
  void flush_all() {
    for (std::size_t k = 0; k < files_.size(); ++k) flush_file(static_cast<int>(k));
    for (const NameChange& c : unflushed_names_) apply(durable_names_, c);
    unflushed_names_.clear();
  }
  bool on_this_disk(const std::string& descriptor) const {
    const std::string path = path_of_descriptor(descriptor);
    struct stat st {};
    if (inside(path)) return true;
    return !path.empty() && stat(path.c_str(), &st) == 0 && st.st_dev == device_;
  }

  struct Open {
    int file;
    std::uint64_t position = 0;
    bool append = false;
  };

  std::string root_;
  dev_t device_ = 0;
  std::set<std::string> folders_;
  std::vector<File> files_;
  std::map<std::string, int> names_, durable_names_;
  std::vector<NameChange> unflushed_names_;
  std::map<int, Open> fds_;
};

// The strings of one field in a list of structures as strace shows it ("iov_base" of writev).
std::vector<std::string> fields_named(const std::string& arg, const std::string& field) {
  std::vector<std::string> texts;
  const std::string key = field + "=\"";
  for (std::size_t at = arg.find(key); at != std::string::npos; at = arg.find(key, at)) {
    std::size_t end = at + key.size();
    while (end < arg.size() && arg[end] != '"') end += arg[end] == '\\' ? 2 : 1;
    texts.push_back(text_of(arg.substr(at + key.size() - 1, end + 1 - (at + key.size() - 1))));
    at = end;
  }
  return texts;
}

bool Disk::play(const Call& call) {
  const std::string& n = call.name;
  const std::vector<std::string>& a = call.args;
  const auto result = static_cast<std::uint64_t>(std::strtoull(call.result.c_str(), nullptr, 10));
  if (n == "open" || n == "openat" || n == "creat") {
    const bool at = n == "openat";
    const std::string flags = n == "creat"                ? "O_CREAT|O_WRONLY|O_TRUNC"
                              : a.size() > (at ? 2u : 1u) ? a[at ? 2 : 1]
                                                          : "";
    const auto path = inside(path_of_descriptor(call.result));
    if (!path || folders_.count(*path)) return false;
    const bool writes =
        flags.find("O_WRONLY") != std::string::npos || flags.find("O_RDWR") != std::string::npos;
    Open open{-1, 0, flags.find("O_APPEND") != std::string::npos};
    bool changed = false;
    const auto named = names_.find(*path);
    if (flags.find("O_TMPFILE") != std::string::npos) {
      files_.push_back({});
      open.file = static_cast<int>(files_.size() - 1);
    } else if (named != names_.end()) {
      open.file = named->second;
      if (writes && flags.find("O_TRUNC") != std::string::npos) {
        change_data(open.file, {true, 0, ""});
        changed = true;
      }
    } else if (flags.find("O_CREAT") != std::string::npos) {
      files_.push_back({});
      open.file = static_cast<int>(files_.size() - 1);
      change_name(*path, open.file);
      changed = true;
    }
    if (open.file >= 0) fds_[static_cast<int>(result)] = open;
    return changed;
  }
  if (n == "close" && !a.empty()) {
    fds_.erase(std::atoi(a[0].c_str()));
    return false;
  }
  if ((n == "write" || n == "pwrite64") && a.size() >= 2) {
    if (!inside(path_of_descriptor(a[0]))) return false;
    const std::string bytes = text_of(a[1]).substr(0, static_cast<std::size_t>(result));
    std::optional<std::uint64_t> offset;
    if (n == "pwrite64" && a.size() >= 4) offset = std::strtoull(a[3].c_str(), nullptr, 10);
    write(a[0], bytes, offset);
    return true;
  }
  if ((n == "writev" || n == "pwritev" || n == "pwritev2") && a.size() >= 2) {
    if (!inside(path_of_descriptor(a[0]))) return false;
    std::string bytes;
    for (const std::string& piece : fields_named(a[1], "iov_base")) bytes += piece;
    bytes.resize(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(result)));
    std::optional<std::uint64_t> offset;
    if (n != "writev" && a.size() >= 4) offset = std::strtoull(a[3].c_str(), nullptr, 10);
    write(a[0], bytes, offset);
    return true;
  }
  if (n == "lseek" && !a.empty()) {
    const auto open = fds_.find(std::atoi(a[0].c_str()));
    if (open != fds_.end()) open->second.position = result;
    return false;
  }
  if (n == "ftruncate" && a.size() >= 2) {
    const int file = inside(path_of_descriptor(a[0])) ? file_of(a[0]) : -1;
    if (file < 0) return false;
    change_data(file, {true, std::strtoull(a[1].c_str(), nullptr, 10), ""});
    return true;
  }
  if ((n == "rename" || n == "renameat" || n == "renameat2" || n == "link" || n == "linkat") &&
      a.size() >= 2) {
    const bool at = n.ends_with("at") || n == "renameat2";
    if (at && a.size() < 4) return false;
    const std::string old_text = text_of(a[at ? 1 : 0]);
    const std::string new_dir = at ? a[2] : "AT_FDCWD";
    const auto to = path_at(new_dir, text_of(a[at ? 3 : 1]));
    if (!to) return false;
    int file = -1;
    std::optional<std::string> from;
    if (at && old_text.empty()) {  // linkat(fd, "", ..., AT_EMPTY_PATH)
      file = file_of(a[0]);
    } else if (old_text.starts_with("/proc/self/fd/")) {
      file = file_of(old_text.substr(14));
    } else {
      from = path_at(at ? a[0] : "AT_FDCWD", old_text);
      const auto named = from ? names_.find(*from) : names_.end();
      file = named == names_.end() ? -1 : named->second;
    }
    if (file < 0) return false;
    const bool exchange = a.size() >= 5 && a[4].find("RENAME_EXCHANGE") != std::string::npos;
    if (exchange) {
      change_name(*from, names_.at(*to));
    } else if (from && n.starts_with("rename")) {
      change_name(*from, -1);
    }
    change_name(*to, file);
    return true;
  }
  if ((n == "unlink" || n == "unlinkat") && !a.empty()) {
    const bool at = n == "unlinkat";
    if (at && a.size() >= 3 && a[2].find("AT_REMOVEDIR") != std::string::npos) return false;
    const auto path = path_at(at ? a[0] : "AT_FDCWD", text_of(a[at ? 1 : 0]));
    if (!path || !names_.count(*path)) return false;
    change_name(*path, -1);
    return true;
  }
  if (n == "sync") {
    flush_all();
    return true;
  }
  if (n == "syncfs" && !a.empty()) {
    if (!on_this_disk(a[0])) return false;
    flush_all();
    return true;
  }
  if ((n == "fsync" || n == "fdatasync") && !a.empty()) {
    const auto path = inside(path_of_descriptor(a[0]));
    if (!path) return false;
    if (folders_.count(*path)) {
      flush_folder(*path);
    } else {
      const int file = file_of(a[0]);
      if (file < 0) return false;
      flush_file(file);
    }
    return true;
  }
  return false;
}

// What a name may hold in a state: the bytes allowed, and whether it may be absent.
struct Rule {
  std::string name;
  std::vector<const std::string*> allowed;
  bool may_be_absent;
};

// A state of the disk after a cut: which unflushed names stay, and how much of each file's
// unflushed data (by a rule for every file).
struct State {
  std::vector<bool> names_kept;
  int data = 0;  // 0 nothing kept, 1 everything, 2 torn, 3 reordered, 4 + k mixture k
  std::string describe() const {
    static const char* data_names[] = {"no unflushed data kept", "all unflushed data kept",
                                       "the last write of each file torn in half",
                                       "the first unflushed write of each file lost"};
    std::size_t kept = 0;
    for (bool k : names_kept) kept += k;
    std::ostringstream text;
    text << kept << " of " << names_kept.size() << " unflushed names kept, "
         << (data < 4 ? data_names[data] : "unflushed data mixed, seed " + std::to_string(data));
    return text.str();
  }
};

Kept kept_in(int data, std::size_t file, std::size_t change, std::size_t changes) {
  switch (data) {
    case 0:
      return Kept::None;
    case 1:
      return Kept::All;
    case 2:
      return change + 1 == changes ? Kept::Half : Kept::All;
    case 3:
      return change == 0 && changes > 1 ? Kept::None : Kept::All;
    default: {
      const std::size_t mixed = (file * 2654435761u + change * 40503u + data * 97u) % 3;
      return mixed == 0 ? Kept::None : mixed == 1 ? Kept::Half : Kept::All;
    }
  }
}

// The states sampled in a cut with `names` unflushed names and unflushed data or not.
std::vector<State> states_of(std::size_t names, bool unflushed_data, std::size_t cut) {
  std::set<std::vector<bool>> choices;
  choices.insert(std::vector<bool>(names, false));
  choices.insert(std::vector<bool>(names, true));
  // Each name alone, and all but it: for many, a spread of them.
  const std::size_t singles = std::min<std::size_t>(names, 8);
  for (std::size_t s = 0; s < singles; ++s) {
    const std::size_t k = names <= 8 ? s : s * (names - 1) / (singles - 1);
    std::vector<bool> alone(names, false), all_but(names, true);
    alone[k] = true;
    all_but[k] = false;
    choices.insert(alone);
    choices.insert(all_but);
  }
  for (int m = 0; m < MIXTURES && names > 2; ++m) {
    std::vector<bool> mixture(names);
    for (std::size_t k = 0; k < names; ++k)
      mixture[k] = ((k + 1) * 2246822519u + (cut + 1) * 3266489917u + m * 668265263u) % 7 < 3;
    choices.insert(mixture);
  }
  std::vector<State> states;
  const int data_kinds = unflushed_data ? 4 + MIXTURES : 1;
  for (const std::vector<bool>& choice : choices) {
    const bool all = std::all_of(choice.begin(), choice.end(), [](bool b) { return b; });
    const bool none = std::none_of(choice.begin(), choice.end(), [](bool b) { return b; });
    // Every data rule with all names kept and with none; nothing kept and everything kept
    // with the others.
    for (int d = 0; d < (all || none ? data_kinds : std::min(data_kinds, 2)); ++d)
      states.push_back({choice, d});
  }
  return states;
}

// A call as a failure message shows it: its name, the names of the files it uses and the
// beginning of the texts it gives.
std::string described(const Call& call) {
  std::string text = call.name + "(";
  for (std::size_t k = 0; k < call.args.size(); ++k) {
    const std::string& arg = call.args[k];
    std::string shown = arg.substr(0, 24);
    if (const std::string path = path_of_descriptor(arg); !path.empty())
      shown = fs::path(path).filename().string();
    if (arg.starts_with("\"")) shown = "\"" + text_of(arg).substr(0, 40) + "\"";
    text += (k ? ", " : "") + shown;
  }
  return text + ")";
}

class PowerCut : public ::testing::TestWithParam<std::string> {};

TEST_P(PowerCut, EveryTargetIsWholeOrAbsentAndEverySourceWholeInEveryStateACutMayLeave) {
  const Job& job = job_named(GetParam());
  Scratch scratch(job.key, "power-cut");
  const Folder& folder = Fixtures::shared().get(job.folder);
  const std::string dir = scratch.copy(folder, "traced");
  const std::string log = scratch.dir() + "/strace.log";
  const Traced traced = run_traced(
      {"-f", "-y", "-xx", "-s", "100000000", "-qq", "-o", log, "-e",
       "trace=openat,open,creat,write,pwrite64,writev,pwritev,pwritev2,lseek,ftruncate,close,"
       "syncfs,fsync,fdatasync,sync,rename,renameat,renameat2,link,linkat,unlink,unlinkat"},
      orvu(), job.args, dir, job.answers, 120);
  if (!traced.cannot.empty()) GTEST_SKIP() << traced.cannot;
  const Captured& run = traced.run;
  ASSERT_FALSE(run.timed_out);
  ASSERT_LT(run.status, 128) << run.err;

  std::vector<Call> calls;
  {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (auto call = parse_call(line)) calls.push_back(std::move(*call));
  }
  // The calls that change the folder or flush, found by a first play.
  std::vector<std::size_t> changing;
  {
    Disk disk(dir, folder.files);
    for (std::size_t k = 0; k < calls.size(); ++k)
      if (disk.play(calls[k])) changing.push_back(k);
  }
  std::set<std::size_t> cuts;  // after these calls, and one before the first
  if (changing.size() <= MOST_CUTS) {
    cuts.insert(changing.begin(), changing.end());
  } else {
    for (std::size_t s = 0; s < MOST_CUTS; ++s)
      cuts.insert(changing[s * (changing.size() - 1) / (MOST_CUTS - 1)]);
  }

  // What each name of the folder may hold: a target the whole file or nothing (a replaced
  // one: the old file too, never nothing), a source the file it was.
  const Tree after = tree_of(dir);
  std::vector<Rule> rules;
  int targets = 0;
  for (const auto& [name, bytes] : after) {
    if (is_temporary(name)) continue;
    const auto before = folder.files.find(name);
    Rule rule{name, {&bytes}, before == folder.files.end()};
    if (before != folder.files.end() && before->second != bytes)
      rule.allowed.push_back(&before->second);
    targets += before == folder.files.end() || before->second != bytes;
    rules.push_back(rule);
  }
  for (const auto& [name, bytes] : folder.files)
    if (!after.count(name)) rules.push_back({name, {&bytes}, false});
  ASSERT_GT(targets, 0) << "the job made nothing:\n" << run.out;

  Disk disk(dir, folder.files);
  std::size_t states_checked = 0, bad_states = 0;
  std::vector<std::string> faults;
  auto examine_cut = [&](std::size_t cut) {
    const std::vector<File>& files = disk.files();
    bool unflushed_data = false;
    for (const File& f : files) unflushed_data |= !f.unflushed.empty();
    const std::vector<NameChange>& unflushed = disk.unflushed_names();
    // The data of a file in a state: worked out once for each file and data rule.
    std::map<std::pair<int, int>, std::string> contents;
    auto content = [&](int file, int data) -> const std::string& {
      const File& f = files[static_cast<std::size_t>(file)];
      if (f.unflushed.empty()) return f.durable;
      auto [at, made] = contents.try_emplace({file, data}, f.durable);
      if (made)
        for (std::size_t c = 0; c < f.unflushed.size(); ++c)
          apply(at->second, f.unflushed[c],
                kept_in(data, static_cast<std::size_t>(file), c, f.unflushed.size()));
      return at->second;
    };
    for (const State& state : states_of(unflushed.size(), unflushed_data, cut)) {
      ++states_checked;
      std::map<std::string, int> names = disk.durable_names();
      for (std::size_t k = 0; k < unflushed.size(); ++k)
        if (state.names_kept[k]) apply(names, unflushed[k]);
      std::vector<std::string> wrong;
      for (const Rule& rule : rules) {
        const auto named = names.find(rule.name);
        if (named == names.end()) {
          if (!rule.may_be_absent) wrong.push_back(rule.name + " gone");
          continue;
        }
        const std::string& bytes = content(named->second, state.data);
        if (std::none_of(rule.allowed.begin(), rule.allowed.end(),
                         [&](const std::string* ok) { return *ok == bytes; }))
          wrong.push_back(rule.name + " holds " + std::to_string(bytes.size()) + " bytes of " +
                          std::to_string(rule.allowed.empty() ? 0 : rule.allowed[0]->size()));
      }
      if (wrong.empty()) continue;
      ++bad_states;
      if (faults.size() < 5) {
        const std::string after_call =
            cut == calls.size()
                ? "before the first call"
                : "after call " + std::to_string(cut + 1) + ", " + described(calls[cut]);
        faults.push_back("cut " + after_call + ", " + state.describe() + ":" + listed(wrong, 4));
      }
    }
  };
  examine_cut(calls.size());
  for (std::size_t k = 0; k < calls.size(); ++k) {
    disk.play(calls[k]);
    if (cuts.count(k)) examine_cut(k);
  }

  // The play must end where the run did, else the model missed calls.
  std::vector<std::string> unaccounted;
  for (const auto& [name, bytes] : after) {
    const auto named = disk.names().find(name);
    if (is_temporary(name)) continue;
    if (named == disk.names().end() ||
        disk.files()[static_cast<std::size_t>(named->second)].current != bytes)
      unaccounted.push_back(name);
  }
  for (const auto& [name, file] : disk.names())
    if (!after.count(name)) unaccounted.push_back(name + " (not in the folder)");
  EXPECT_TRUE(unaccounted.empty())
      << "the recorded calls do not give the folder the run left:" << listed(unaccounted);

  EXPECT_EQ(bad_states, 0u) << bad_states << " of " << states_checked
                            << " states a power cut may leave have a target that is not whole "
                               "or a source that is not, the first:\n  "
                            << [&] {
                                 std::string text;
                                 for (const std::string& f : faults) text += f + "\n  ";
                                 return text;
                               }();
  std::ostringstream figures;
  figures << "power cuts, " << job.name << ": " << targets << " targets, " << changing.size()
          << " calls that change the folder or flush, " << cuts.size() + 1 << " cuts, "
          << states_checked << " states checked, " << bad_states << " with a target or source "
          << "not whole";
  std::cout << "[ figures  ] " << figures.str() << std::endl;
  RecordProperty("figures", figures.str());
}

INSTANTIATE_TEST_SUITE_P(EveryJob, PowerCut, ::testing::ValuesIn(job_keys()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace e2e
