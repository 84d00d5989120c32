#include "platform/disk_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"
#include "platform/ending_signals.h"
#include "platform/folder_index.h"
#include "platform/target_batch.h"

namespace platform {

namespace {

std::string date_digits(time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  const int year = (local.tm_year + 1900) % 10000;
  char text[48];
  if (year < 0) {  // no disk of today's keeps such a date; said as the digits always were
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, local.tm_mon + 1, local.tm_mday);
    return text;
  }
  const int fields[] = {year / 100, year % 100, local.tm_mon + 1, local.tm_mday};
  for (int k = 0; k < 4; ++k) {
    text[2 * k] = static_cast<char>('0' + fields[k] / 10);
    text[2 * k + 1] = static_cast<char>('0' + fields[k] % 10);
  }
  return std::string(text, 8);
}

}  // namespace

namespace {

// Whether a name as it is on the disk may end in one of `suffixes` (in upper case) when seen in
// code page 437: a suffix of plain ASCII is the same bytes in both forms; any other is not
// judged here (`beyond_ascii`: there is one such).
bool may_end_in_one_of(std::string_view disk_name, const std::vector<std::string>& suffixes,
                       bool beyond_ascii) {
  return beyond_ascii ||
         std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
           if (disk_name.size() < suffix.size()) return false;
           const char* end = disk_name.data() + disk_name.size() - suffix.size();
           for (std::size_t i = 0; i < suffix.size(); ++i) {
             if (dos_upper_char(end[i]) != dos_upper_char(suffix[i])) return false;
           }
           return true;
         });
}

}  // namespace

namespace {

FileError system_error() {
  return FileError::from_errno(errno);
}

// Why the open descriptor `fd` is not one of an ordinary file (`otherwise` when it is some
// other kind of file); no failure when it is one.
FileError not_ordinary(int fd, int otherwise) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return system_error();
  return S_ISREG(st.st_mode) ? FileError{} : FileError::from_errno(otherwise);
}

// What a disk file is to the program that has it open.
enum class Use {
  Reading,
  InPlace,    // written under its own name (create): on the disk once closed
  NewTarget,  // written under a temporary name (create_new, create_replacement), named at
              // the next commit (target_batch.h)
};

// When a file changed just before it is opened counts as saved. The disk stamps a change with
// the tick of a coarse clock, so that a change in the tick that is still going could be
// followed by another without its stamps showing it: a file is read once the tick of its last
// change is over (as the system tells the tick; 20 ms when it does not, or tells more). When
// no program has the file open for writing any more (no_writer_now), that is all: what it
// holds is a finished save. One that a program still has open is first left alone for
// WRITER_QUIET_NS: a program saving a file in pieces, held still by a busy machine, must not
// look as if it had finished (at 10 ms, under load, half the tries of such a writer did).
long long tick_ns() {
  static const long long tick = [] {
    constexpr long long most = 20'000'000;
    timespec resolution{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0) return most;
    const long long ns =
        static_cast<long long>(resolution.tv_sec) * 1'000'000'000LL + resolution.tv_nsec;
    return ns <= 0 || ns > most ? most : ns;
  }();
  return tick;
}
constexpr long long WRITER_QUIET_NS = 100'000'000;

// What a look at a file by its name showed, and when.
struct Facts {
  struct stat st {};
  timespec seen{};
  // Whether the file had been left alone for so long when it was looked at that it counts as
  // saved whoever has it open, so that the look can stand for one at its opening.
  bool quiet() const { return nanoseconds_between(st.st_ctim, seen) >= WRITER_QUIET_NS; }
};

timespec now() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

// What this run has written, to count the free space down.
struct Tally {
  std::uint64_t written = 0;  // bytes, and a block for each file made
  unsigned failures = 0;      // writes, closes and creations that failed
};

constexpr std::uint64_t BLOCK_ALLOWANCE = 4096;

// The free space of a folder's disk as last looked at.
struct Space {
  std::uint64_t figure = 0;
  std::uint64_t written_then = 0;  // the tally then
  unsigned failures_then = 0;
  timespec seen{};
};
// The free space is looked at again when what this run wrote may have brought it near this,
// when a write has failed since, or when the last look is this old: then another program
// may have used it too.
constexpr std::uint64_t LOW_SPACE = 16 * 1024 * 1024;
constexpr long long SPACE_LOOK_NANOSECONDS = 1'000'000'000;

class DiskFile : public File {
 public:
  using Seen = std::function<void(const struct stat&)>;
  // A file open for writing. `slot` is the file's place among the watched files (InPlace),
  // or -1.
  DiskFile(int fd, Use use, int slot, Tally& tally)
      : fd_(fd), use_(use), slot_(slot), tally_(&tally) {
    tally.written += BLOCK_ALLOWANCE;
  }
  // A file open for reading, as `opened` shows it: a look at it when it was opened
  // (`looked_at_open`), or one by its name before, which the first read beyond the size it
  // showed checks. One that was being written then (not `settled`) counts as changed. `seen`
  // is told of each later look at it.
  DiskFile(int fd, const struct stat& opened, bool looked_at_open, bool settled, Seen seen)
      : fd_(fd),
        use_(Use::Reading),
        slot_(-1),
        opened_(opened),
        looked_(looked_at_open),
        settled_(settled),
        seen_(std::move(seen)) {}
  ~DiskFile() override { close(); }

  long read(char* buffer, std::size_t size) override {
    if (fd_ < 0) {
      failed(FileError::from_errno(EBADF));
      return -1;
    }
    // Until a look at the open file shows it is the ordinary file the name was, no more is
    // read than that file held, and a read beyond that which gives anything (the file grew,
    // or is no file) is checked before it is taken.
    const bool unlooked = use_ == Use::Reading && !looked_;
    const auto known = unlooked ? static_cast<std::uint64_t>(opened_->st_size) : 0;
    if (unlooked && position_ < known)
      size = static_cast<std::size_t>(std::min<std::uint64_t>(size, known - position_));
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n > 0 && unlooked && position_ >= known) {
        struct stat st {};
        if (!look(st)) return -1;
        if (!S_ISREG(st.st_mode) || st.st_dev != opened_->st_dev || st.st_ino != opened_->st_ino) {
          failed(FileError::from_errno(S_ISDIR(st.st_mode) ? EISDIR : EAGAIN));
          return -1;
        }
        looked_ = true;
      }
      looked_for_change_ = false;
      if (n >= 0) {
        position_ += static_cast<std::uint64_t>(n);
        return static_cast<long>(n);
      }
      if (errno != EINTR) {
        failed(system_error());
        return -1;
      }
    }
  }

  FileOutcome write(std::string_view data) override {
    if (fd_ < 0 || use_ == Use::Reading) return failed(FileError::from_errno(EBADF));
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        write_failed_ = true;
        ++tally_->failures;
        return failed(system_error());
      }
      p += n;
      left -= static_cast<std::size_t>(n);
      tally_->written += static_cast<std::uint64_t>(n);
    }
    return {};
  }

  FileOutcome close() override {
    if (fd_ < 0) return closed_;
    // A file read is looked at once more before it is let go, since whether it changed while
    // it was read is asked after the reading, which closes it; unless the reader asked after
    // its last read already: what was read is judged by that look.
    if (use_ == Use::Reading && !looked_for_change_) changed_at_close_ = look_for_change();
    FileOutcome outcome = write_failed_ ? FileOutcome(error()) : FileOutcome();
    // The data is on the disk before the file counts as written; a new target's reaches it
    // with the others of its batch.
    if (use_ == Use::InPlace && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && outcome)
      outcome = failed(system_error());
    if (::close(fd_) != 0 && errno != EINTR && outcome) outcome = failed(system_error());
    fd_ = -1;
    if (!outcome && tally_ && !write_failed_) ++tally_->failures;
    // From here on the file is whole, or its writer removes it after the failed close.
    if (use_ == Use::InPlace) {
      forget_in_place_file(slot_);
      slot_ = -1;
    }
    closed_ = outcome;
    return outcome;
  }

  bool changed_since_open() override { return fd_ < 0 ? changed_at_close_ : look_for_change(); }
  std::optional<std::uint64_t> size_at_open() const override {
    if (use_ != Use::Reading || !opened_) return std::nullopt;
    return static_cast<std::uint64_t>(opened_->st_size);
  }

 private:
  bool look_for_change() {
    if (!opened_) return false;
    if (!settled_) return true;
    struct stat now {};
    if (!look(now)) return true;
    looked_for_change_ = true;
    return changed_at_close_ = !S_ISREG(now.st_mode) || now.st_dev != opened_->st_dev ||
                               now.st_ino != opened_->st_ino || now.st_size != opened_->st_size ||
                               now.st_mtim.tv_sec != opened_->st_mtim.tv_sec ||
                               now.st_mtim.tv_nsec != opened_->st_mtim.tv_nsec ||
                               now.st_ctim.tv_sec != opened_->st_ctim.tv_sec ||
                               now.st_ctim.tv_nsec != opened_->st_ctim.tv_nsec;
  }

  // A look at the open file, which the file system keeps for the next opening of its name.
  bool look(struct stat& st) {
    if (::fstat(fd_, &st) != 0) {
      failed(system_error());
      return false;
    }
    if (seen_) seen_(st);
    return true;
  }

  int fd_;
  Use use_;
  int slot_;
  Tally* tally_ = nullptr;             // a file for writing: where its bytes are counted
  std::optional<struct stat> opened_;  // a file for reading: as it was when opened
  bool looked_ = true;                 // whether the open file itself was looked at
  bool settled_ = true;
  Seen seen_;
  std::uint64_t position_ = 0;
  bool changed_at_close_ = false;   // what the last look found, kept once the file is closed
  bool looked_for_change_ = false;  // that look came after the last read
  bool write_failed_ = false;
  FileOutcome closed_ = FileError::of(FileErrorKind::Other);  // what close() gave
};

// How long ago the file `st` last changed, by the coarse clock that stamps changes; a stamp a
// little ahead of the clock counts as this moment's, one far ahead (of a disk whose clock is
// wrong) as an old one.
long long changed_ago_ns(const struct stat& st) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return WRITER_QUIET_NS;
  const long long ago = (now.tv_sec - static_cast<long long>(st.st_ctim.tv_sec)) * 1'000'000'000LL +
                        (now.tv_nsec - st.st_ctim.tv_nsec);
  if (ago < -50'000'000LL) return WRITER_QUIET_NS;
  return std::max(ago, 0LL);
}

// ---------------------------------------------------------------------------------------
// Temporary names. Every file this program writes under a name of its own is called
// ".orvu-HOST-PID-RUN-N.tmp": hidden, no DOS name (so never selected), and telling which
// run on which computer made it (RUN is when its process started), so that a later run can
// tell a leftover of a run that was killed outright from a file of a run that is still going.

constexpr std::string_view TEMPORARY_PREFIX = ".orvu-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
// A temporary file of another computer's run (a shared folder) is taken for a leftover once
// it is this old: no run lasts that long.
constexpr time_t FOREIGN_LEFTOVER_SECONDS = 7 * 24 * 60 * 60;

struct TemporaryName {
  std::uint32_t host = 0;
  long pid = 0;
  std::uint32_t run = 0;
};

std::uint32_t host_tag() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return 0;
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* c = host; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  return hash;
}

std::optional<TemporaryName> parse_temporary_name(const std::string& name) {
  if (!name.starts_with(TEMPORARY_PREFIX) || !name.ends_with(TEMPORARY_SUFFIX)) return std::nullopt;
  TemporaryName t;
  unsigned sequence = 0;
  int consumed = 0;
  if (std::sscanf(name.c_str() + TEMPORARY_PREFIX.size(), "%8x-%ld-%8x-%u.tmp%n", &t.host, &t.pid,
                  &t.run, &sequence, &consumed) != 4 ||
      static_cast<std::size_t>(consumed) != name.size() - TEMPORARY_PREFIX.size() || t.pid <= 0)
    return std::nullopt;
  return t;
}

// When the process `pid` started, in clock ticks after the system's start (the low 32 bits):
// what tells a process from a later one of the same number. Nothing when it cannot be told.
std::optional<std::uint32_t> process_start_tag(long pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!f) return std::nullopt;
  std::string line(4096, '\0');
  line.resize(std::fread(line.data(), 1, line.size(), f));
  std::fclose(f);
  // The fields after the program's name (in parentheses, which may hold anything): the
  // 20th of them is the start.
  const std::size_t at = line.rfind(')');
  if (at == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(at + 1));
  std::string field;
  for (int k = 0; k < 19 && fields >> field; ++k) {
  }
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  return static_cast<std::uint32_t>(ticks);
}

// This run's tag: the moment its process started, so that a later run can tell whether the
// process of a leftover's number is still the one that made it; a random number where the
// system does not tell.
std::uint32_t run_tag() {
  if (const auto started = process_start_tag(static_cast<long>(::getpid()))) return *started;
  std::random_device random;
  return static_cast<std::uint32_t>(random());
}

// Whether the file `st`, of temporary name `t`, was left by a run that has ended (killed
// outright): made here by this user, and its run is gone.
bool left_by_ended_run(const TemporaryName& t, const struct stat& st, const TemporaryName& self) {
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (t.host != self.host) return std::time(nullptr) - st.st_mtime > FOREIGN_LEFTOVER_SECONDS;
  if (t.pid == self.pid) return t.run != self.run;
  if (::kill(static_cast<pid_t>(t.pid), 0) != 0 && errno == ESRCH) return true;
  // A process of that number now may be a later one than the run that made the file.
  const auto started = process_start_tag(t.pid);
  return started && *started != t.run;
}

}  // namespace

bool no_writer_now(int fd) {
  sigset_t io, before;
  sigemptyset(&io);
  sigaddset(&io, SIGIO);
  if (::sigprocmask(SIG_BLOCK, &io, &before) != 0) return false;
  bool granted = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (granted) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    const timespec none{0, 0};
    while (::sigtimedwait(&io, nullptr, &none) == SIGIO) granted = false;
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return granted;
}

// What the disk keeps for one run: the index of each folder looked into, and the new
// targets waiting for their names, by folder (with a descriptor of the folder, open from the
// first of them on: the temporary files are made, flushed and named through it).
struct DiskFileSystem::State {
  struct Waiting {
    std::string shown;       // the path as the program gave it
    std::string name;        // the name it is to have on disk
    std::string temporary;   // the name it has until then
    std::string taken_as;    // a new name's place among the folder's `taken` ("" for none)
    int slot = -1;           // in the process's batch of targets
    bool replaces = false;   // new contents of the file `name`, to take its place
    bool abandoned = false;  // dropped, but its file could not be deleted yet
    TargetBatch::Fate fate;  // what the last commit made of it
  };
  struct Folder {
    int descriptor = -1;
    std::vector<Waiting> waiting;
    std::unordered_set<std::string> taken;  // the waiting names, upper-cased
  };
  FolderIndexes folders;
  // What the last look at a file by its path showed, for reading it without another.
  std::unordered_map<std::string, Facts> facts;
  // The free space of each folder's disk at the last look, counted down by what was written.
  std::unordered_map<std::string, Space> space;
  Tally tally;
  std::map<std::string, Folder> created;
  std::unordered_set<std::string> swept;  // folders whose leftovers are gone
  TemporaryName self{host_tag(), static_cast<long>(::getpid()), run_tag()};
  unsigned sequence = 0;

  // What every temporary name of this run begins with, up to its number.
  std::string temporary_head = [this] {
    char head[64];
    std::snprintf(head, sizeof head, "%.*s%08x-%ld-%08x-",
                  static_cast<int>(TEMPORARY_PREFIX.size()), TEMPORARY_PREFIX.data(), self.host,
                  self.pid, self.run);
    return std::string(head);
  }();

  std::string next_temporary_name() {
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, sequence++).ptr;
    std::string name = temporary_head;
    name.append(number, end);
    name.append(TEMPORARY_SUFFIX);
    return name;
  }
};

DiskFileSystem::DiskFileSystem() : state_(std::make_unique<State>()) {}

DiskFileSystem::~DiskFileSystem() {
  commit();
  for (auto& [dir, folder] : state_->created) {
    // What is still being written is incomplete: it goes.
    for (const State::Waiting& w : folder.waiting) {
      process_target_batch().abandon(w.slot, system_target_disk());
      process_target_batch().release(w.slot);
    }
    if (folder.descriptor >= 0) ::close(folder.descriptor);
  }
}

std::size_t DiskFileSystem::folder_readings() const {
  return state_->folders.readings();
}

std::optional<DiskFileSystem::Resolved> DiskFileSystem::resolve_in(std::string_view path,
                                                                   bool must_exist, Look look) {
  std::optional<PathLookup> found = state_->folders.look_up(path, look == Look::AsLastSeen);
  if (!found) return std::nullopt;
  if (found->file) return Resolved{std::move(found->dir), std::move(*found->file), true};
  // A new target waiting for its name has it already, as far as the program is concerned.
  const auto folder = state_->created.find(found->dir);
  const bool any_waiting = folder != state_->created.end() && !folder->second.taken.empty();
  if (!any_waiting && must_exist) return std::nullopt;
  const std::string upper = dos_upper(found->given);
  if (any_waiting && folder->second.taken.count(upper))
    return Resolved{std::move(found->dir), name_to_disk(upper), true, true};
  if (must_exist) return std::nullopt;
  // A name taken by something that is no ordinary file is given back as it is, so that
  // creating it fails instead of making a second name beside it.
  if (found->taken) return Resolved{std::move(found->dir), std::move(*found->taken), true};
  return Resolved{std::move(found->dir), name_to_disk(upper), false};
}

std::optional<std::string> DiskFileSystem::resolve(std::string_view path, bool must_exist) {
  auto found = resolve_in(path, must_exist);
  if (!found) return std::nullopt;
  return join(found->dir, found->name);
}

bool DiskFileSystem::exists(std::string_view path) {
  return resolve(path, true).has_value();
}

bool DiskFileSystem::is_directory(std::string_view dir) {
  return state_->folders.resolve_directory(dir).has_value();
}

std::optional<std::string> DiskFileSystem::folder_on_disk(std::string_view dir) {
  const std::optional<std::string> found = state_->folders.resolve_directory(dir);
  if (!found) return std::nullopt;
  return text_from_system(*found);  // in code page 437, as the programs see names
}

FindResult DiskFileSystem::find(std::string_view dir, std::string_view pattern) {
  return find_matching(dir, pattern, nullptr);
}

FindResult DiskFileSystem::find_ending(std::string_view dir, std::string_view pattern,
                                       const std::vector<std::string>& suffixes) {
  return find_matching(dir, pattern, &suffixes);
}

FindResult DiskFileSystem::find_matching(std::string_view dir, std::string_view pattern,
                                         const std::vector<std::string>* suffixes) {
  FindResult result;
  auto resolved = state_->folders.resolve_directory(dir);
  FolderIndex* index = resolved ? state_->folders.folder(*resolved) : nullptr;
  if (!index) {
    result.status = FindStatus::NoDirectory;
    return result;
  }
  if (!index->readable()) {
    const int error = index->read_error();
    result.status =
        (error == ENOENT || error == ENOTDIR) ? FindStatus::NoDirectory : FindStatus::Unreadable;
    return result;
  }
  // Names that differ only in case are one name here; the one that opening the name
  // would reach is the one reported. Names are seen in code page 437; a name the PC could
  // not show is no DOS name and is passed over.
  const timespec looked_at = now();
  std::vector<std::string> kept_names;  // as seen, for each entry: the name on the disk
  std::unordered_map<std::string, std::size_t> listed;  // upper-case name: its entry
  const std::string pattern_on_disk = name_to_disk(pattern);
  const bool suffix_beyond_ascii =
      suffixes && std::any_of(suffixes->begin(), suffixes->end(), [](const std::string& suffix) {
        return std::any_of(suffix.begin(), suffix.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      });
  index->each_name([&](std::string_view disk_name) {
    // The other files of a crowded folder are passed over before their names are converted.
    if (suffixes && !may_end_in_one_of(disk_name, *suffixes, suffix_beyond_ascii)) return;
    const std::string path =
        *resolved == "." ? std::string(disk_name) : join(*resolved, std::string(disk_name));
    struct stat st {};
    const std::optional<std::string> seen = name_from_disk(disk_name);
    if (!seen || !is_8_3_name(*seen)) {
      if (suffixes && disk_name[0] != '.' && ends_in_one_of(dos_upper(disk_name), *suffixes) &&
          matches_as_long_name(pattern_on_disk, disk_name) && ::stat(path.c_str(), &st) == 0 &&
          S_ISREG(st.st_mode))
        result.not_dos_names.emplace_back(disk_name);
      return;
    }
    if (!matches_wildcard(pattern, *seen)) return;
    std::string upper = dos_upper(*seen);
    if (suffixes && !ends_in_one_of(upper, *suffixes)) return;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Kept, so that reading the file needs no second look by its name.
    state_->facts[path] = Facts{st, looked_at};
    auto same = listed.find(upper);
    if (same == listed.end()) {
      listed.emplace(upper, result.entries.size());
      result.entries.push_back(DirEntry{upper, date_digits(st.st_mtime)});
      kept_names.push_back(*seen);
      return;
    }
    std::string& kept = kept_names[same->second];
    bool better = kept != upper && (*seen == upper || *seen < kept);
    if (better) {
      kept = *seen;
      result.entries[same->second].date = date_digits(st.st_mtime);
    }
  });
  result.not_dos_names = listing_order(std::move(result.not_dos_names), {});
  for (std::string& name : result.not_dos_names)
    name = name_from_disk(name).value_or(text_from_system(name));
  return result;
}

std::optional<std::vector<std::string>> DiskFileSystem::list_names(std::string_view dir) {
  auto resolved = state_->folders.resolve_directory(dir);
  if (!resolved) return std::nullopt;
  DIR* d = ::opendir(resolved->c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names, directories;
  while (dirent* e = ::readdir(d)) {
    const std::string disk_name = e->d_name;
    if (disk_name.empty() || disk_name[0] == '.') continue;
    // As the programs see names: in code page 437, or as the system has them when the
    // code page cannot hold them.
    const std::string name = name_from_disk(disk_name).value_or(text_from_system(disk_name));
    if (is_kind(join(*resolved, disk_name), Want::Directory)) {
      directories.push_back(name);
    } else {
      names.push_back(name);
    }
  }
  ::closedir(d);
  return listing_order(std::move(names), std::move(directories));
}

std::optional<std::uint64_t> DiskFileSystem::free_space(std::string_view dir) {
  const std::string text(dir);
  const Tally& tally = state_->tally;
  const timespec moment = now();
  if (auto known = state_->space.find(text); known != state_->space.end()) {
    // The last look, less what this run wrote since, while that can be trusted.
    const Space& last = known->second;
    const std::uint64_t written = tally.written - last.written_then;
    if (tally.failures == last.failures_then && last.figure >= written + LOW_SPACE &&
        nanoseconds_between(last.seen, moment) < SPACE_LOOK_NANOSECONDS)
      return last.figure - written;
  }
  auto resolved = state_->folders.resolve_directory(dir);
  if (!resolved) return std::nullopt;
  struct statvfs vfs {};
  if (::statvfs(resolved->c_str(), &vfs) != 0) return std::nullopt;
  const std::uint64_t figure =
      static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
  state_->space[text] = Space{figure, tally.written, tally.failures, moment};
  return figure;
}

namespace {

// A file changed just now may be in the middle of being saved: it is looked at again (into
// `st`) until it counts as saved (see tick_ns), so that what is read is one version and any
// change made while it is read shows in its stamps. False when it kept changing, which counts
// as changed; nothing when a look failed.
std::optional<bool> wait_until_saved(int fd, struct stat& st) {
  constexpr int MOST_WAITS = 150;  // of a millisecond each
  bool writer_gone = false;
  for (int wait = 0;; ++wait) {
    const long long ago = changed_ago_ns(st);
    if (ago >= WRITER_QUIET_NS) return true;
    // Whether its writer is gone is asked again every ten waits.
    if (!writer_gone && wait % 10 == 0) writer_gone = no_writer_now(fd);
    if (writer_gone && ago >= tick_ns()) return true;
    if (wait == MOST_WAITS) return false;
    timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
    if (::fstat(fd, &st) != 0) return std::nullopt;
  }
}

}  // namespace

OpenedFile DiskFileSystem::open_read(std::string_view path) {
  // By the folder's names as last seen: a name that has gone since is looked up afresh.
  for (const Look look : {Look::AsLastSeen, Look::Now}) {
    auto found = resolve_in(path, true, look);
    if (!found || found->waiting) {
      if (look == Look::AsLastSeen) continue;
      return FileError::from_errno(!found && is_directory(path) ? EISDIR : ENOENT);
    }
    const std::string resolved = join(found->dir, found->name);
    // Never waits for a pipe's writer; reading an ordinary file is the same.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (look == Look::AsLastSeen && errno == ENOENT) continue;
      return system_error();
    }
    // What is known of the file by its path, where each later look at it is kept (an entry
    // made here tells nothing until then: it is of no ordinary file).
    const auto [known, made] = state_->facts.try_emplace(resolved);
    Facts* const facts = &known->second;
    auto seen = [facts](const struct stat& st) { *facts = Facts{st, now()}; };
    // A look at the file by its name, made when the file had been left alone for a while,
    // stands for one at the opening: the look after the reading tells whether it changed
    // since (see File::changed_since_open).
    if (!made && S_ISREG(facts->st.st_mode) && facts->quiet())
      return std::make_unique<DiskFile>(fd, facts->st, false, true, std::move(seen));
    struct stat st {};
    const bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
      const FileError error = looked ? FileError::from_errno(EISDIR) : system_error();
      ::close(fd);
      return error;
    }
    const std::optional<bool> settled = wait_until_saved(fd, st);
    if (!settled) {
      const FileError error = system_error();
      ::close(fd);
      return error;
    }
    return std::make_unique<DiskFile>(fd, st, true, *settled, std::move(seen));
  }
  return FileError::from_errno(ENOENT);
}

OpenedFile DiskFileSystem::create(std::string_view path) {
  auto target = resolve_in(path, false);
  if (!target) return FileError::from_errno(ENOENT);
  if (target->waiting) return FileError::from_errno(EEXIST);
  const std::string resolved = join(target->dir, target->name);
  struct stat st {};
  const bool existed = ::stat(resolved.c_str(), &st) == 0;
  // Only an ordinary file is ever emptied: never a directory, a device or a pipe.
  if (existed && !S_ISREG(st.st_mode))
    return FileError::from_errno(S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
  if (!existed && ::lstat(resolved.c_str(), &st) == 0) {
    return FileError::from_errno(EEXIST);  // a link to nowhere
  }
  // A new file is watched before it exists, so that no moment is left in which a stopped
  // program leaves it behind half written; a file that is there already only once it has
  // been emptied, so that a stop before then leaves it as it was.
  int slot = existed ? -1 : watch_in_place_file(resolved);
  int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0 && existed) slot = watch_in_place_file(resolved);
  if (fd < 0) {
    const FileError error = system_error();
    forget_in_place_file(slot);
    ++state_->tally.failures;
    return error;
  }
  if (!existed) state_->folders.added(target->dir, target->name);
  if (const FileError error = not_ordinary(fd, EEXIST); error.kind != FileErrorKind::None) {
    forget_in_place_file(slot);
    ::close(fd);
    return error;
  }
  return std::make_unique<DiskFile>(fd, Use::InPlace, slot, state_->tally);
}

int DiskFileSystem::folder_descriptor(const std::string& dir) {
  State::Folder& folder = state_->created[dir];
  if (folder.descriptor < 0)
    folder.descriptor = ::open(on_disk(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.descriptor >= 0 && state_->swept.insert(dir).second)
    sweep_leftovers(dir, folder.descriptor);
  return folder.descriptor;
}

void DiskFileSystem::sweep_leftovers(const std::string& dir, int fd) {
  FolderIndex* index = state_->folders.folder(dir);
  if (!index) return;
  std::vector<std::string> gone;
  index->each_name([&](std::string_view disk_name) {
    if (!disk_name.starts_with(TEMPORARY_PREFIX)) return;
    const std::string name(disk_name);
    const auto t = parse_temporary_name(name);
    if (!t) return;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (left_by_ended_run(*t, st, state_->self) && ::unlinkat(fd, name.c_str(), 0) == 0)
      gone.push_back(name);
  });
  for (const std::string& name : gone) state_->folders.removed(dir, name);
}

namespace {

// A target on the disk: its file, written under its temporary name, and its slot in the
// process's batch.
class DiskTarget : public TargetFile {
 public:
  DiskTarget(DiskFileSystem& files, std::string dir, int slot, int fd, Tally& tally)
      : files_(files), dir_(std::move(dir)), slot_(slot), file_(fd, Use::NewTarget, -1, tally) {}
  ~DiskTarget() override {
    if (!completed_) abandon();
  }

  File& file() override { return file_; }

  FileOutcome complete() override {
    if (completed_) return {};
    if (FileOutcome closed = file_.close(); !closed) return closed;
    process_target_batch().complete(slot_);
    completed_ = true;
    return {};
  }

  FileOutcome abandon() override {
    if (abandoned_) return {};
    file_.close();
    abandoned_ = true;
    completed_ = true;  // nothing more to do when it goes
    return files_.abandon_target(dir_, slot_);
  }

 private:
  DiskFileSystem& files_;
  std::string dir_;
  int slot_;
  DiskFile file_;
  bool completed_ = false;
  bool abandoned_ = false;
};

}  // namespace

OpenedTarget DiskFileSystem::make_target(const std::string& dir, const std::string& name,
                                         std::string shown, bool replaces, mode_t mode) {
  const int fd_dir = folder_descriptor(dir);
  if (fd_dir < 0) return {nullptr, system_error()};
  State::Folder& folder = state_->created[dir];
  TargetBatch& batch = process_target_batch();
  for (int attempt = 0;; ++attempt) {
    std::string temporary = state_->next_temporary_name();
    // Held before it exists, so that no moment is left in which a stopped program leaves
    // it behind half written.
    const int slot = batch.hold(fd_dir, temporary, name, replaces);
    if (slot < 0) return {nullptr, FileError::from_errno(ENAMETOOLONG)};
    const int fd =
        ::openat(fd_dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    if (fd < 0) {
      const FileError error = system_error();
      batch.release(slot);
      if (error.error_number == EEXIST && attempt < 100) continue;  // somebody's: the next
      ++state_->tally.failures;
      return {nullptr, error};
    }
    // A replacement keeps the modes of the file it replaces, as far as the disk can: one that
    // keeps no such modes (a FAT stick) still takes the file.
    if (replaces) {
      [[maybe_unused]] const int kept = ::fchmod(fd, mode & 07777);
    }
    state_->folders.added(dir, temporary);
    std::string taken_as = replaces ? "" : dos_upper(name_from_disk(name).value_or(name));
    if (!replaces) folder.taken.insert(taken_as);
    folder.waiting.push_back({std::move(shown),
                              name,
                              std::move(temporary),
                              std::move(taken_as),
                              slot,
                              replaces,
                              false,
                              {}});
    return {std::make_unique<DiskTarget>(*this, dir, slot, fd, state_->tally), {}};
  }
}

OpenedTarget DiskFileSystem::create_new(std::string_view path) {
  // The folder as the naming looked at it a moment ago: a name another program takes in the
  // meantime is never replaced, and is found out when the targets are named.
  auto target = resolve_in(path, false, Look::AsLastSeen);
  if (!target) return {nullptr, FileError::from_errno(ENOENT)};
  if (target->exists) return {nullptr, FileError::from_errno(EEXIST)};
  return make_target(target->dir, target->name, std::string(path), false, 0666);
}

OpenedTarget DiskFileSystem::create_replacement(std::string_view target, LinkRule links) {
  auto found = resolve_in(target, true);
  if (!found || found->waiting) return {nullptr, FileError::from_errno(ENOENT)};
  const std::string path = join(found->dir, found->name);
  struct stat st {};
  if (::lstat(on_disk(path).c_str(), &st) != 0) return {nullptr, system_error()};
  if (S_ISLNK(st.st_mode) && links == LinkRule::ReplaceName) {
    // The link itself is replaced by a new file of the usual modes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return make_target(found->dir, found->name, std::string(target), true, 0666 & ~mask);
  }
  // The file itself: through any link, to the folder that holds it.
  char real[PATH_MAX];
  if (!::realpath(on_disk(path).c_str(), real)) return {nullptr, system_error()};
  const std::string real_path = real;
  const std::size_t slash = real_path.rfind('/');
  const std::string real_dir = slash == 0 ? "/" : real_path.substr(0, slash);
  if (::stat(real, &st) != 0) return {nullptr, system_error()};
  if (!S_ISREG(st.st_mode)) return {nullptr, FileError::from_errno(EISDIR)};
  return make_target(real_dir, real_path.substr(slash + 1), std::string(target), true, st.st_mode);
}

FileOutcome DiskFileSystem::abandon_target(const std::string& dir, int slot) {
  State::Folder& folder = state_->created[dir];
  auto w = std::find_if(folder.waiting.begin(), folder.waiting.end(),
                        [&](const State::Waiting& x) { return x.slot == slot; });
  if (w == folder.waiting.end()) return {};
  if (!w->replaces) folder.taken.erase(w->taken_as);
  if (const int error = process_target_batch().abandon(slot, system_target_disk()); error != 0) {
    // Never named; the commit tries once more.
    w->abandoned = true;
    return FileError::from_errno(error);
  }
  state_->folders.removed(dir, w->temporary);
  folder.waiting.erase(w);
  return {};
}

std::vector<UnkeptFile> DiskFileSystem::commit() {
  TargetBatch& batch = process_target_batch();
  // A signal that would run the same commit waits until this one is through.
  const EndingSignalsHeld held;
  // A name is taken by a file of another program in any case of its letters, as on DOS; the
  // folder is looked at afresh if it changed meanwhile. The commit's own renames never
  // replace a file of the name as it is.
  bool any = false;
  for (auto& [dir, folder] : state_->created) {
    if (folder.waiting.empty()) continue;
    any = true;
    FolderIndex* index = state_->folders.folder(dir);
    for (const State::Waiting& w : folder.waiting) {
      if (w.replaces || !index || !batch.is_complete(w.slot)) continue;
      const FolderIndex::Variants* same = index->variants_on_disk(w.name);
      if (same && !same->empty()) batch.refuse_name(w.slot);
    }
  }
  if (!any) return {};
  batch.commit(system_target_disk());
  std::vector<UnkeptFile> unkept;
  for (auto& [dir, folder] : state_->created) {
    bool clashed = false;
    for (State::Waiting& w : folder.waiting) {
      w.fate = batch.take_fate(w.slot);
      const TargetFate fate = w.fate.fate;
      if (fate == TargetFate::Waiting) continue;  // still being written
      if (!w.replaces) folder.taken.erase(w.taken_as);
      clashed = clashed || fate == TargetFate::NameTaken;
      if (fate != TargetFate::Named || w.fate.temporary_left)
        unkept.push_back({std::move(w.shown), fate, w.fate.temporary_left ? w.temporary : ""});
    }
    // A name another program made meanwhile is that program's: the folder is read again.
    if (clashed) state_->folders.forget(dir);
    if (FolderIndex* index = state_->folders.changing(dir)) {
      for (const State::Waiting& w : folder.waiting) {
        const TargetFate fate = w.fate.fate;
        if (fate == TargetFate::Waiting || w.fate.temporary_left) continue;
        index->erase(w.temporary);
        const bool named = fate == TargetFate::Named || fate == TargetFate::NameUnsure;
        if (named && !w.replaces) index->add(w.name);
      }
    }
    std::erase_if(folder.waiting,
                  [](const State::Waiting& w) { return w.fate.fate != TargetFate::Waiting; });
  }
  // Those of an abandoned target go without a word unless its file stayed.
  std::erase_if(unkept, [](const UnkeptFile& u) {
    return u.fate == TargetFate::Abandoned && u.temporary_left.empty();
  });
  return unkept;
}

FileOutcome DiskFileSystem::remove(std::string_view path) {
  auto target = resolve_in(path, true);
  if (!target) return FileError::from_errno(ENOENT);
  // A target not named yet is its writer's, which abandons it.
  if (target->waiting) return FileError::from_errno(EBUSY);
  if (::unlink(join(target->dir, target->name).c_str()) != 0) return system_error();
  state_->folders.removed(target->dir, target->name);
  return {};
}

std::optional<std::string> DiskFileSystem::file_date(std::string_view path) {
  auto resolved = resolve(path, true);
  if (!resolved) return std::nullopt;
  struct stat st {};
  if (::stat(resolved->c_str(), &st) != 0) return std::nullopt;
  return date_digits(st.st_mtime);
}

}  // namespace platform
