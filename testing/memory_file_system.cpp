/*
 * Keeps a directory tree in memory, as entries found by normalised upper-case path, so that file
 * jobs can be tested without a disk and made to fail at chosen points. Reading works on a copy of
 * the bytes taken at the open, while writing looks its entry up by key again for each block. A new
 * or replacing target is first written under a hidden temporary name and recorded both in a batch
 * and in a waiting list. commit() has the batch do its work through the Primitives, which look
 * targets up in that list, so records may leave it only afterwards. Failures asked for by path or
 * by operation count are checked inside the operations themselves.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <functional>

namespace platform {

namespace {

// A path with "/" separators and without "." components or redundant separators;
// ".." takes away the component before it. `upper` also upper-cases it, making the key.
std::string normal_path(std::string_view path, bool upper) {
  PathParts s = split_path(path);
  std::vector<std::string> kept;
  for (auto& part : s.parts) {
    if (part == ".") continue;
    // A ".." with nothing before it to take away is kept, so "A/../../B" becomes "../B", while
    // "A/./B/../C" becomes "A/C".
    if (part == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
      continue;
    }
    kept.push_back(upper ? dos_upper(part) : part);
  }
  std::string out = s.absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  return out;
}

// Paths that differ only in case, "." parts or doubled separators give the same key; the maps and
// sets of paths are searched by it.
std::string key_of(std::string_view path) {
  return normal_path(path, true);
}

// The folder part of a key: "A/B.TXT" gives "A", "/B.TXT" gives "/", and "B.TXT" gives "", which
// stands for the current directory.
std::string parent_of(const std::string& key) {
  auto slash = key.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return key.substr(0, slash);
}

std::string last_part(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The component that follows `dir_key` in `key`, when `key` lies below `dir_key`.
std::optional<std::size_t> child_start(const std::string& dir_key, const std::string& key) {
  // The result is an index into `key`, not the component itself. Below the empty key, the current
  // directory, lie the relative paths and no absolute one.
  if (dir_key.empty())
    return key.empty() || key[0] == '/' ? std::nullopt : std::optional<std::size_t>(0);
  // The root already ends in its separator, so the child starts at 1 and not at the key's size
  // plus one.
  if (dir_key == "/")
    return key.size() > 1 && key[0] == '/' ? std::optional<std::size_t>(1) : std::nullopt;
  // The separator is checked as well as the prefix, or "AB/C" would count as lying below "A". For
  // "A" and "A/C" the answer is 2.
  if (key.size() <= dir_key.size() + 1 || key.compare(0, dir_key.size(), dir_key) != 0 ||
      key[dir_key.size()] != '/') {
    return std::nullopt;
  }
  return dir_key.size() + 1;
}

// Reads from its own copy of the bytes, so a file changed or removed after the open still reads to
// its end as it was.
class MemoryReadFile : public File {
 public:
  // `changes` is run after the first read: another program saving the file meanwhile.
  MemoryReadFile(std::string bytes, std::function<void()> changes)
      : bytes_(std::move(bytes)), changes_(std::move(changes)) {}
  long read(char* buffer, std::size_t size) override {
    if (closed_) {
      failed(FileError::of(FileErrorKind::Other));
      return -1;
    }
    // The position never passes the size, so the subtraction cannot wrap; at the end n is 0 and
    // the read returns 0.
    std::size_t n = std::min(size, bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, n, buffer);
    position_ += n;
    // Runs after the bytes have been copied out, and only once: the reader gets the old contents
    // throughout and learns of the change from changed_since_open().
    if (changes_ && !changed_) {
      changes_();
      changed_ = true;
    }
    return static_cast<long>(n);
  }
  FileOutcome write(std::string_view) override {
    return failed(FileError::of(FileErrorKind::Other));
  }
  FileOutcome close() override {
    closed_ = true;
    return {};
  }
  bool changed_since_open() override { return changed_; }
  std::optional<std::uint64_t> size_at_open() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  bool closed_ = false;
  std::function<void()> changes_;
  bool changed_ = false;
};

// Holds the key and not a pointer to the entry, because the entry may be removed or renamed while
// this file is still open.
class MemoryWriteFile : public File {
 public:
  MemoryWriteFile(MemoryFileSystem* fs, std::string key) : fs_(fs), key_(std::move(key)) {}
  long read(char*, std::size_t) override {
    failed(FileError::of(FileErrorKind::Other));
    return -1;
  }
  FileOutcome write(std::string_view data) override {
    // A closed file, or one whose entry is gone, refuses the write, and the failure is remembered
    // so that close() reports it too.
    MemoryFileSystem::Entry* e = closed_ ? nullptr : fs_->entry(key_);
    if (!e) {
      write_failed_ = true;
      return failed(FileError::of(FileErrorKind::Other));
    }
    // An injected failure leaves half the block behind, as an interrupted write could: of 100
    // bytes, 50 are kept.
    if (auto injected = fs_->count_operation(MemoryFileSystem::Operation::Write)) {
      e->bytes.append(data.substr(0, data.size() / 2));
      return failed(*injected);
    }
    // With a write budget the part that still fits is stored before the disk is reported full:
    // with 10 bytes left, a write of 25 stores 10 and fails with NoSpace.
    std::size_t n = fs_->write_allowance(data.size());
    e->bytes.append(data.substr(0, n));
    if (n < data.size()) {
      write_failed_ = true;
      return failed(FileError::of(FileErrorKind::NoSpace));
    }
    return {};
  }
  FileOutcome close() override {
    // Closing again repeats the first outcome without counting another Close, so the numbering
    // used by fail_operation stays true.
    if (closed_) return write_failed_ ? FileOutcome(error()) : FileOutcome();
    closed_ = true;
    if (auto injected = fs_->count_operation(MemoryFileSystem::Operation::Close)) {
      write_failed_ = true;
      return failed(*injected);
    }
    return write_failed_ ? FileOutcome(error()) : FileOutcome();
  }

 private:
  MemoryFileSystem* fs_;
  std::string key_;
  bool closed_ = false;
  bool write_failed_ = false;
};

}  // namespace

// Puts a file in place directly: no operation is counted and no parent has to exist, since
// directory_key_exists() infers folders from the files below them.
void MemoryFileSystem::add_file(std::string_view path, std::string_view bytes,
                                std::string_view date) {
  std::string key = key_of(path);
  auto it = files_.find(key);
  if (it != files_.end()) {
    // A file replaced keeps its place in the directory.
    it->second.name = normal_path(path, false);
    it->second.bytes = std::string(bytes);
    it->second.date = std::string(date);
    return;
  }
  // The order number records when the file came into the directory; find() sorts by it.
  files_[key] =
      Entry{normal_path(path, false), std::string(bytes), std::string(date), next_order_++};
}

void MemoryFileSystem::add_directory(std::string_view dir) {
  std::string key = key_of(dir);
  // The current directory and the root exist without being stored.
  if (key.empty() || key == "/") return;
  directories_.emplace(key, normal_path(dir, false));
}

std::optional<std::string> MemoryFileSystem::contents(std::string_view path) const {
  auto it = files_.find(key_of(path));
  if (it == files_.end()) return std::nullopt;
  return it->second.bytes;
}

std::vector<std::string> MemoryFileSystem::all_paths() const {
  std::vector<std::string> paths;
  for (const auto& [key, e] : files_) paths.push_back(e.name);
  return paths;
}

// The failures set by path here and in the next three methods stay in force for every later
// attempt, unlike fail_operation, which strikes a single operation.
void MemoryFileSystem::fail_create(std::string_view path, FileErrorKind why) {
  fail_create_[key_of(path)] = why;
}
void MemoryFileSystem::fail_open(std::string_view path, FileErrorKind why) {
  fail_open_[key_of(path)] = why;
}
void MemoryFileSystem::fail_remove(std::string_view path, FileErrorKind why) {
  fail_remove_[key_of(path)] = why;
}
void MemoryFileSystem::fail_replace(std::string_view target, FileErrorKind why) {
  fail_replace_[key_of(target)] = why;
}
// The directory still exists: find() reports it as Unreadable and list_names() gives nothing,
// while files in it can still be opened by name.
void MemoryFileSystem::make_unreadable_directory(std::string_view dir) {
  unreadable_dirs_.insert(key_of(dir));
}

// Counts only the opens that succeeded, because open_read() returns its errors before it counts.
int MemoryFileSystem::open_count(std::string_view path) const {
  auto it = open_counts_.find(key_of(path));
  return it == open_counts_.end() ? 0 : it->second;
}

// A directory exists when it was added or when something lies below it. One that was never added
// therefore disappears with its last file.
bool MemoryFileSystem::directory_key_exists(const std::string& key) const {
  if (key.empty() || key == "/") return true;
  if (directories_.count(key)) return true;
  auto below = [&](const std::string& other) { return child_start(key, other).has_value(); };
  for (const auto& [other, name] : directories_) {
    if (below(other)) return true;
  }
  for (const auto& [other, e] : files_) {
    if (below(other)) return true;
  }
  return false;
}

bool MemoryFileSystem::exists(std::string_view path) {
  // An abandoned target no longer claims its name, even when its temporary file could not be
  // removed. A replacement needs no such test, as its name belongs to a file already stored.
  const std::string key = key_of(path);
  // A new target waiting for its name has it already, as far as the program is concerned.
  return files_.count(key) > 0 ||
         std::any_of(targets_.waiting.begin(), targets_.waiting.end(),
                     [&](const Waiting& w) { return !w.replaces && !w.abandoned && w.key == key; });
}

bool MemoryFileSystem::is_directory(std::string_view dir) {
  return directory_key_exists(key_of(dir));
}

FindResult MemoryFileSystem::find(std::string_view dir, std::string_view pattern) {
  FindResult result;
  std::string key = key_of(dir);
  if (!directory_key_exists(key)) {
    result.status = FindStatus::NoDirectory;
    return result;
  }
  if (unreadable_dirs_.count(key)) {
    result.status = FindStatus::Unreadable;
    return result;
  }
  // The pointers stay good because nothing is added to or removed from the files until the result
  // is built.
  std::vector<const Entry*> found;
  for (const auto& [file_key, e] : files_) {
    // Only files directly in the folder count, not those in folders below it.
    if (parent_of(file_key) != key) continue;
    std::string name = last_part(e.name);
    if (is_8_3_name(name) && matches_wildcard(pattern, name)) found.push_back(&e);
  }
  // The order in which the files came into the directory, as a disk gives them.
  std::sort(found.begin(), found.end(),
            [](const Entry* a, const Entry* b) { return a->order < b->order; });
  for (const Entry* e : found)
    result.entries.push_back(DirEntry{dos_upper(last_part(e->name)), e->date});
  return result;
}

FindResult MemoryFileSystem::find_ending(std::string_view dir, std::string_view pattern,
                                         const std::vector<std::string>& suffixes) {
  // The base class supplies the status and the entries; the loop below adds the matching names
  // that are not 8.3 names, which find() passes over. Hidden names are left out, so temporary
  // targets do not show up.
  FindResult result = FileSystem::find_ending(dir, pattern, suffixes);
  if (result.status != FindStatus::Ok) return result;
  const std::string key = key_of(dir);
  for (const auto& [file_key, e] : files_) {
    const std::string name = last_part(e.name);
    if (parent_of(file_key) != key || is_8_3_name(name) || name.starts_with(".")) continue;
    if (ends_in_one_of(dos_upper(name), suffixes) && matches_as_long_name(pattern, name))
      result.not_dos_names.push_back(name);
  }
  result.not_dos_names = listing_order(std::move(result.not_dos_names), {});
  return result;
}

std::optional<std::vector<std::string>> MemoryFileSystem::list_names(std::string_view dir) {
  std::string key = key_of(dir);
  if (!directory_key_exists(key) || unreadable_dirs_.count(key)) return std::nullopt;
  std::vector<std::string> files;
  std::map<std::string, std::string> directories;  // key of the child, name shown
  // The number of components in the folder's key is also the index of the child's component in any
  // path below it: for "A" it is 1, and part 1 of "A/B/C.TXT" is "B".
  std::size_t depth = split_path(key).parts.size();
  // Stored names have the same components as their keys, only in their own case.
  auto note_directory = [&](const std::string& other_key, const std::string& other_name) {
    if (!child_start(key, other_key)) return;
    PathParts key_parts = split_path(other_key), name_parts = split_path(other_name);
    if (key_parts.parts.size() <= depth || name_parts.parts.size() <= depth) return;
    // Many files may lie below one child folder; the map keeps one line for it, with the first
    // spelling met.
    directories.emplace(key_parts.parts[depth], name_parts.parts[depth]);
  };
  for (const auto& [file_key, e] : files_) {
    if (parent_of(file_key) == key) {
      files.push_back(last_part(e.name));
    } else {
      note_directory(file_key, e.name);
    }
  }
  // Directories added explicitly are noted as well, or empty ones would be missing from the list.
  for (const auto& [dir_key, name] : directories_) note_directory(dir_key, name);
  std::vector<std::string> directory_names;
  for (auto& [child, name] : directories) {
    if (!name.empty() && name[0] != '.') directory_names.push_back(name);
  }
  // Names beginning with a dot are hidden, which also keeps the temporary files of waiting targets
  // out of the listing.
  std::erase_if(files, [](const std::string& name) { return name.empty() || name[0] == '.'; });
  return listing_order(std::move(files), std::move(directory_names));
}

std::optional<std::uint64_t> MemoryFileSystem::free_space(std::string_view dir) {
  if (!is_directory(dir)) return std::nullopt;
  // The budget shows here only once it is used up; until then free_space_ is reported, not what is
  // left of the budget.
  if (budget_is_free_space_ && write_budget_ && *write_budget_ == 0) return 0;
  return free_space_;
}

OpenedFile MemoryFileSystem::open_read(std::string_view path) {
  std::string key = key_of(path);
  // A failure asked for comes before the look-up, so it is reported even for a file that does not
  // exist.
  if (auto failing = fail_open_.find(key); failing != fail_open_.end())
    return FileError::of(failing->second);
  auto it = files_.find(key);
  if (it == files_.end()) return FileError::of(FileErrorKind::NotFound);
  ++open_counts_[key];
  std::function<void()> changes;
  if (auto change = changes_while_read_.find(key); change != changes_while_read_.end()) {
    if (change->second.times > 0) {
      // `times` counts opens, not reads: with 2, the first two opens each carry a change and the
      // third does not, even if the earlier files were never read.
      --change->second.times;
      changes = [this, key, bytes = change->second.bytes] {
        // The file is looked up again when the change happens, because it may have been removed
        // since the open.
        if (auto e = files_.find(key); e != files_.end()) e->second.bytes = bytes;
      };
    }
  }
  return std::make_unique<MemoryReadFile>(it->second.bytes, std::move(changes));
}

OpenedFile MemoryFileSystem::create(std::string_view path) {
  std::string key = key_of(path);
  // Counted before any other check, so a create that would be refused anyway still uses up a
  // number.
  if (auto injected = count_operation(Operation::Create)) return *injected;
  if (key.empty() || key == "/") return FileError::of(FileErrorKind::Other);
  if (auto failing = fail_create_.find(key); failing != fail_create_.end())
    return FileError::of(failing->second);
  std::string parent = parent_of(key);
  if (!directory_key_exists(parent)) return FileError::of(FileErrorKind::NotFound);
  if (directory_key_exists(key) && !files_.count(key))
    return FileError::of(FileErrorKind::Other);  // a directory
  auto it = files_.find(key);
  if (it != files_.end()) {
    // An existing file is emptied in place and keeps its name, date and position in the directory.
    it->second.bytes.clear();
  } else {
    // A new file's name is upper case, as DOS creates it.
    std::string name = normal_path(path, false);
    std::size_t name_start = name.rfind('/') + 1;  // 0 without a directory part
    std::string stored = name.substr(0, name_start) + dos_upper(name.substr(name_start));
    files_[key] = Entry{stored, "", "19941215", next_order_++};
  }
  return std::make_unique<MemoryWriteFile>(this, key);
}

FileOutcome MemoryFileSystem::remove(std::string_view path) {
  std::string key = key_of(path);
  if (auto failing = fail_remove_.find(key); failing != fail_remove_.end())
    return FileError::of(failing->second);
  if (files_.erase(key) == 0) return FileError::of(FileErrorKind::NotFound);
  return {};
}

std::optional<std::string> MemoryFileSystem::file_date(std::string_view path) {
  auto it = files_.find(key_of(path));
  if (it == files_.end()) return std::nullopt;
  return it->second.date;
}

// ---------------------------------------------------------------------------------------
// Targets: written under hidden temporary names, named at the commit, as on the disk.

namespace {

// Owns the open file of one target. Destroyed before complete() has succeeded, it abandons the
// target; destroyed afterwards, it leaves the target waiting for commit().
class MemoryTarget : public TargetFile {
 public:
  MemoryTarget(MemoryFileSystem* fs, int slot, std::unique_ptr<File> file)
      : fs_(fs), slot_(slot), file_(std::move(file)) {}
  ~MemoryTarget() override {
    if (!completed_) abandon();
  }
  File& file() override { return *file_; }
  FileOutcome complete() override {
    if (completed_) return {};
    // The close comes first because it may report an earlier failed write. completed_ is set only
    // when both steps succeed, so a target that failed here is still abandoned by the destructor.
    if (FileOutcome closed = file_->close(); !closed) return closed;
    if (FileOutcome ready = fs_->complete_target(slot_); !ready) return ready;
    completed_ = true;
    return {};
  }
  FileOutcome abandon() override {
    if (abandoned_) return {};
    // The outcome of the close does not matter, as the contents are being thrown away. This also
    // works on a completed target, as long as commit() has not named it.
    file_->close();
    // Both flags are set before the removal, so a removal that fails is reported once and not
    // tried again by the destructor.
    abandoned_ = completed_ = true;
    return fs_->abandon_target(slot_);
  }

 private:
  MemoryFileSystem* fs_;
  int slot_;
  std::unique_ptr<File> file_;
  bool completed_ = false;
  bool abandoned_ = false;
};

// The file of a replacement: its close is where the disk may refuse to take the new contents
// in the old file's place, as the disk's rename of a replacement may fail.
class ReplacementFile : public File {
 public:
  ReplacementFile(std::unique_ptr<File> inner, std::function<FileOutcome()> taking_place)
      : inner_(std::move(inner)), taking_place_(std::move(taking_place)) {}
  long read(char* buffer, std::size_t size) override { return inner_->read(buffer, size); }
  FileOutcome write(std::string_view data) override {
    FileOutcome written = inner_->write(data);
    // The error is recorded in this object too, since callers ask the wrapper for it and not the
    // inner file.
    if (!written) failed(written.error());
    return written;
  }
  FileOutcome close() override {
    // The outcome is kept so that a second close neither runs taking_place_ nor counts a Replace
    // again.
    if (closed_) return outcome_;
    closed_ = true;
    outcome_ = inner_->close();
    // The old file's place is asked for only when the new contents were closed without error.
    if (outcome_) outcome_ = taking_place_();
    if (!outcome_) failed(outcome_.error());
    return outcome_;
  }

 private:
  std::unique_ptr<File> inner_;
  std::function<FileOutcome()> taking_place_;
  bool closed_ = false;
  FileOutcome outcome_;
};

}  // namespace

// Gives a folder the int by which the batch knows it, as an open folder's descriptor would.
// Folders are only appended, so a number keeps its meaning; temporary_key() turns it back into a
// path.
int MemoryFileSystem::folder_number(const std::string& dir_key) {
  auto known = std::find(targets_.folders.begin(), targets_.folders.end(), dir_key);
  if (known != targets_.folders.end()) return static_cast<int>(known - targets_.folders.begin());
  targets_.folders.push_back(dir_key);
  return static_cast<int>(targets_.folders.size() - 1);
}

// The primitives are told only the folder and the temporary name, so this is how they get back to
// the target's record. The pointer is good until the list changes.
MemoryFileSystem::Waiting* MemoryFileSystem::waiting_of(int folder, const char* temporary) {
  for (Waiting& w : targets_.waiting) {
    if (w.folder == folder && w.temporary == temporary) return &w;
  }
  return nullptr;
}

OpenedTarget MemoryFileSystem::make_target(std::string_view path, bool replaces) {
  const std::string key = key_of(path);
  // Checked here under the target's own key, because create() below sees only the temporary name.
  if (auto failing = fail_create_.find(key); failing != fail_create_.end())
    return {nullptr, FileError::of(failing->second)};
  const std::string parent_key = parent_of(key);
  const std::string shown_parent = parent_of(normal_path(path, false));
  // The order number makes the name unique: create() gives that number to the new entry and moves
  // on, so after ".orvu-12.tmp" the next target gets a higher one.
  const std::string temporary = ".orvu-" + std::to_string(next_order_) + ".tmp";
  OpenedFile file = create((shown_parent.empty() ? "" : shown_parent + "/") + temporary);
  if (!file) return {nullptr, file.error()};
  // Nothing is held or listed until the temporary file exists, so a failed create leaves no record
  // to clean up.
  const int folder = folder_number(parent_key);
  // A new file's name is upper case, as DOS creates it; a replacement keeps the name's.
  const std::string name = replaces ? last_part(files_.at(key).name) : dos_upper(last_part(key));
  const int slot = targets_.batch.hold(folder, temporary, name, replaces);
  targets_.waiting.push_back({std::string(path), key, folder, temporary, slot, replaces});
  std::unique_ptr<File> written = std::move(file);
  // A refusal to replace appears when the file is closed, hence in complete(), before the target
  // can be marked complete and before any commit.
  if (replaces) {
    written = std::make_unique<ReplacementFile>(std::move(written), [this, key]() -> FileOutcome {
      if (auto failing = fail_replace_.find(key); failing != fail_replace_.end())
        return FileError::of(failing->second);
      if (auto injected = count_operation(Operation::Replace)) return *injected;
      return {};
    });
  }
  return {std::make_unique<MemoryTarget>(this, slot, std::move(written)), {}};
}

OpenedTarget MemoryFileSystem::create_new(std::string_view path) {
  // exists() counts new targets still waiting, so a second new target of the same name is refused
  // with EEXIST before the first has been named.
  if (exists(path)) return {nullptr, FileError::from_errno(EEXIST)};
  if (!directory_key_exists(parent_of(key_of(path))))
    return {nullptr, FileError::of(FileErrorKind::NotFound)};
  return make_target(path, false);
}

OpenedTarget MemoryFileSystem::create_replacement(std::string_view target, LinkRule) {
  // make_target() reads the name of the existing file from its entry and relies on this check. The
  // link rule plays no part here.
  if (!files_.count(key_of(target))) return {nullptr, FileError::of(FileErrorKind::NotFound)};
  return make_target(target, true);
}

FileOutcome MemoryFileSystem::complete_target(int slot) {
  auto w = std::find_if(targets_.waiting.begin(), targets_.waiting.end(),
                        [&](const Waiting& x) { return x.slot == slot; });
  if (w == targets_.waiting.end()) return FileError::of(FileErrorKind::Other);
  // Only marks the target as ready; its bytes stay under the temporary name until commit().
  targets_.batch.complete(slot);
  return {};
}

FileOutcome MemoryFileSystem::abandon_target(int slot) {
  auto w = std::find_if(targets_.waiting.begin(), targets_.waiting.end(),
                        [&](const Waiting& x) { return x.slot == slot; });
  if (w == targets_.waiting.end()) return {};
  Primitives disk(*this);
  // The batch calls Primitives::remove, which needs the waiting record to find a failure asked
  // for, so the record is erased only after this.
  const int error = targets_.batch.abandon(slot, disk);
  if (error != 0) {
    // The temporary file is still there, so the record stays for commit() to report, but exists()
    // no longer counts its name as taken.
    w->abandoned = true;
    return FileError::from_errno(error);
  }
  targets_.waiting.erase(w);
  return {};
}

// The fate chooses the step that fails: NotKept the flushes of the data, NameTaken the naming, and
// NameUnsure the flush of the folder.
void MemoryFileSystem::fail_commit(std::string_view path, TargetFate fate) {
  targets_.fail_commit[key_of(path)] = fate;
}

std::vector<UnkeptFile> MemoryFileSystem::commit() {
  if (targets_.waiting.empty()) return {};
  Primitives disk(*this);
  // The waiting list must stay whole during this call, because the primitives search it; it is
  // thinned out below.
  targets_.batch.commit(disk);
  std::vector<UnkeptFile> unkept;
  std::erase_if(targets_.waiting, [&](const Waiting& w) {
    const TargetBatch::Fate fate = targets_.batch.take_fate(w.slot);
    // A target whose fate is still Waiting stays in the list for a later commit.
    if (fate.fate == TargetFate::Waiting) return false;
    if (fate.fate == TargetFate::Abandoned && !fate.temporary_left) return true;
    // A target that got its name is reported as well when its temporary file was left behind; one
    // that was abandoned and fully removed is dropped silently above.
    if (fate.fate != TargetFate::Named || fate.temporary_left)
      unkept.push_back({w.shown, fate.fate, fate.temporary_left ? w.temporary : ""});
    return true;
  });
  return unkept;
}

std::string MemoryFileSystem::temporary_key(int folder, const char* temporary) const {
  const std::string& dir = targets_.folders.at(static_cast<std::size_t>(folder));
  // For the root this joins to a doubled separator, which key_of() reduces to one.
  return key_of((dir.empty() ? "" : dir + "/") + temporary);
}

// The commit's primitives on the memory: a failure comes where the test asked for it.
long long MemoryFileSystem::Primitives::device_of(int) {
  // All folders are on the same device, so the targets of different folders share one file system.
  return 0;
}

int MemoryFileSystem::Primitives::flush_file_system(int) {
  // One path marked NotKept fails the flush of the whole file system, which cannot tell which file
  // was at fault; flush_file() below fails for that target alone.
  for (const auto& [key, fate] : fs.targets_.fail_commit) {
    if (fate == TargetFate::NotKept) return EIO;
  }
  return 0;
}

int MemoryFileSystem::Primitives::flush_file(int folder, const char* temporary) {
  const Waiting* w = fs.waiting_of(folder, temporary);
  const auto failing = w ? fs.targets_.fail_commit.find(w->key) : fs.targets_.fail_commit.end();
  return failing != fs.targets_.fail_commit.end() && failing->second == TargetFate::NotKept ? EIO
                                                                                            : 0;
}

int MemoryFileSystem::Primitives::give_name(int folder, const char* temporary, const char* name,
                                            bool replaces, bool& second_name_left) {
  // Moving an entry from one key to another has no moment when the file has two names, so none can
  // be left over.
  second_name_left = false;
  const Waiting* w = fs.waiting_of(folder, temporary);
  if (!w) return ENOENT;
  if (auto failing = fs.targets_.fail_commit.find(w->key);
      failing != fs.targets_.fail_commit.end() && failing->second == TargetFate::NameTaken) {
    // The request is erased so that it strikes once. The other program's file is added before the
    // target name is looked up, so a new target then finds it and gets EEXIST.
    fs.targets_.fail_commit.erase(failing);
    fs.add_file(w->shown, "another program's");
  }
  auto from = fs.files_.find(fs.temporary_key(folder, temporary));
  if (from == fs.files_.end()) return ENOENT;
  auto to = fs.files_.find(w->key);
  if (to != fs.files_.end() && !replaces) return EEXIST;
  if (to != fs.files_.end()) {
    // The file keeps its place in its directory; its date is the new file's.
    to->second.bytes = std::move(from->second.bytes);
    to->second.date = from->second.date;
  } else {
    const std::string parent = parent_of(from->second.name);
    // A new target takes over the order number of its temporary file, so it is listed by when its
    // writing began and not by when it was named.
    fs.files_[w->key] = Entry{(parent.empty() ? "" : parent + "/") + name, from->second.bytes,
                              from->second.date, from->second.order};
  }
  // Erased last, since the date and the bytes are taken from it above.
  fs.files_.erase(from);
  return 0;
}

int MemoryFileSystem::Primitives::remove(int folder, const char* temporary) {
  // The failure is asked for under the target's path, so fail_remove() covers both the file of
  // that name and the temporary file of its target.
  const Waiting* w = fs.waiting_of(folder, temporary);
  if (w && fs.fail_remove_.count(w->key)) return EIO;
  return fs.files_.erase(fs.temporary_key(folder, temporary)) ? 0 : ENOENT;
}

int MemoryFileSystem::Primitives::flush_folder(int folder) {
  // By now the names may already be given; only their lasting on the disk is in doubt. One
  // NameUnsure target fails the flush for its whole folder.
  for (const Waiting& w : fs.targets_.waiting) {
    auto failing = fs.targets_.fail_commit.find(w.key);
    if (w.folder == folder && failing != fs.targets_.fail_commit.end() &&
        failing->second == TargetFate::NameUnsure)
      return EIO;
  }
  return 0;
}

void MemoryFileSystem::change_while_read(std::string_view path, std::string_view bytes, int times) {
  changes_while_read_[key_of(path)] = {std::string(bytes), times};
}

// `k` counts from 1 over all operations of that kind, including those already done: after four
// writes, 5 means the next one. A second call replaces the first request.
void MemoryFileSystem::fail_operation(Operation op, std::uint64_t k, FileErrorKind why) {
  failing_ = Failing{op, k, why};
}

std::optional<FileError> MemoryFileSystem::count_operation(Operation op) {
  // The count goes up whether or not a failure is set, and passes `k` once, so the failure happens
  // a single time.
  const std::uint64_t n = ++counts_[static_cast<int>(op)];
  if (failing_ && failing_->op == op && failing_->k == n) return FileError::of(failing_->why);
  return std::nullopt;
}

std::size_t MemoryFileSystem::write_allowance(std::size_t wanted) {
  if (!write_budget_) return wanted;
  // The budget is shared by all files: with 30 left, a request for 20 gets 20, and the next one
  // for 20 gets 10 and leaves 0. Without a budget everything is allowed.
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *write_budget_));
  *write_budget_ -= n;
  return n;
}

// The pointer is good only while the file stays in the map, so the writer asks for it again at
// each write.
MemoryFileSystem::Entry* MemoryFileSystem::entry(std::string_view path) {
  auto it = files_.find(key_of(path));
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace platform
