// The in-memory file system the tests use instead of the disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// An in-memory file system for tests, which can also fail on command.
// Directories exist implicitly (the root "" always; any directory that holds a file, or
// one made with add_directory). `find` gives the files in the order they were added, as
// a disk gives them in its own order; a file replaced by add_file keeps its place. A
// new file made by `create` has the date 19941215; an emptied one keeps its date.
// A write that runs past the write budget writes what fits and fails for want of space,
// and so does the file's close, as on a full disk. Failures give their cause as the disk
// would (no error numbers): a missing file or directory is not found.
//
// New targets and replacements are written under hidden temporary names and named at the
// commit, with the same batch of targets and the same commit as the disk's (target_batch.h),
// over primitives of its own.
class MemoryFileSystem : public FileSystem {
 public:
  // Adds or replaces a file; the name keeps the case given (found names are upper-cased).
  void add_file(std::string_view path, std::string_view bytes, std::string_view date = "19941215");
  void add_directory(std::string_view dir);
  std::optional<std::string> contents(std::string_view path) const;  // case-blind
  std::vector<std::string> all_paths() const;                        // as stored

  // Failures on command.
  void set_free_space(std::uint64_t bytes) { free_space_ = bytes; }
  // Writes fail once this many more bytes have been written (over all files).
  void fail_writes_after(std::uint64_t bytes) { write_budget_ = bytes; }
  void clear_write_failure() { write_budget_.reset(); }
  // The disk fills up: as fail_writes_after, and once those bytes are written the free space
  // is 0 (another program took the rest while this one was writing).
  void fill_disk_after(std::uint64_t bytes) {
    write_budget_ = bytes;
    budget_is_free_space_ = true;
  }
  // Case-blind; each failure gives the cause `why`. A file that fails to open still
  // "exists".
  void fail_create(std::string_view path, FileErrorKind why = FileErrorKind::Denied);
  void fail_open(std::string_view path, FileErrorKind why = FileErrorKind::Denied);
  void fail_remove(std::string_view path, FileErrorKind why = FileErrorKind::Denied);
  // A replacement of `target` is refused when it is complete.
  void fail_replace(std::string_view target, FileErrorKind why = FileErrorKind::Denied);
  // At the next commit, the target `path` meets `fate`: NotKept, the disk fails to keep its
  // data (the flush of the file system fails, and then its own); NameUnsure, the flush of its
  // folder fails; NameTaken, another program makes a file of its name just before it is
  // named. fail_remove on a target's path makes the deletes of its temporary file fail.
  void fail_commit(std::string_view path, TargetFate fate);
  void make_unreadable_directory(std::string_view dir);
  // Another program saves `bytes` as the file at `path` while this one reads it: during
  // each of the next `times` readings of it (just after the reader's first piece), so that the
  // file then says it changed since it was opened.
  void change_while_read(std::string_view path, std::string_view bytes, int times = 1);
  // Count of successful open_read calls per path (upper-cased), to see what a job read.
  int open_count(std::string_view path) const;

  // The operations on files being written, counted over the whole run, and one of them made
  // to fail: the k-th of its kind (1 for the first) since the file system was made. A failed
  // create makes nothing; a failed write writes the first half of its data and fails (the
  // file's close still succeeds, as a disk's does after a refused write); a failed close
  // leaves the data as written and says it could not be committed; a failed replace leaves
  // both files as they were.
  enum class Operation { Create, Write, Close, Replace };
  std::uint64_t operation_count(Operation op) const { return counts_[static_cast<int>(op)]; }
  void fail_operation(Operation op, std::uint64_t k, FileErrorKind why = FileErrorKind::NoSpace);
  // Counts one operation of the kind; the failure to give when it is the one to fail.
  std::optional<FileError> count_operation(Operation op);

  bool exists(std::string_view path) override;
  bool is_directory(std::string_view dir) override;
  FindResult find(std::string_view dir, std::string_view pattern) override;
  FindResult find_ending(std::string_view dir, std::string_view pattern,
                         const std::vector<std::string>& suffixes) override;
  std::optional<std::vector<std::string>> list_names(std::string_view dir) override;
  std::optional<std::uint64_t> free_space(std::string_view dir) override;
  OpenedFile open_read(std::string_view path) override;
  OpenedFile create(std::string_view path) override;
  FileOutcome remove(std::string_view path) override;
  std::optional<std::string> file_date(std::string_view path) override;
  OpenedTarget create_new(std::string_view path) override;
  OpenedTarget create_replacement(std::string_view target, LinkRule links) override;
  std::vector<UnkeptFile> commit() override;

  // Internal, used by the memory files.
  struct Entry {
    std::string name;  // path as stored
    std::string bytes;
    std::string date;
    std::uint64_t order = 0;  // when it came into its directory: the order find gives
  };
  // Takes up to `wanted` bytes of the write budget; returns how many may be written.
  std::size_t write_allowance(std::size_t wanted);
  Entry* entry(std::string_view path);
  // For the targets: the one of `slot` is complete, or abandoned.
  FileOutcome complete_target(int slot);
  FileOutcome abandon_target(int slot);

 private:
  bool directory_key_exists(const std::string& key) const;

  std::map<std::string, Entry> files_;  // key: normalised upper-case path with "/" separators
  std::map<std::string, std::string> directories_;  // key as for files_, name as given
  std::uint64_t next_order_ = 0;
  std::map<std::string, FileErrorKind> fail_create_, fail_open_, fail_remove_, fail_replace_;
  std::set<std::string> unreadable_dirs_;
  std::map<std::string, int> open_counts_;
  struct ChangeWhileRead {
    std::string bytes;
    int times = 0;
  };
  std::map<std::string, ChangeWhileRead> changes_while_read_;
  std::uint64_t free_space_ = 100u * 1024 * 1024;
  std::optional<std::uint64_t> write_budget_;
  bool budget_is_free_space_ = false;
  std::uint64_t counts_[4] = {0, 0, 0, 0};
  struct Failing {
    Operation op;
    std::uint64_t k;
    FileErrorKind why;
  };
  std::optional<Failing> failing_;

  // The targets waiting for their names.
  struct Waiting {
    std::string shown;  // as the caller named it
    std::string key;    // of the name it is to have
    int folder = 0;
    std::string temporary;
    int slot = -1;
    bool replaces = false;
    bool abandoned = false;
  };
  class Primitives final : public TargetDisk {
   public:
    explicit Primitives(MemoryFileSystem& files) : fs(files) {}
    long long device_of(int folder) override;
    int flush_file_system(int folder) override;
    int flush_file(int folder, const char* temporary) override;
    int give_name(int folder, const char* temporary, const char* name, bool replaces,
                  bool& second_name_left) override;
    int remove(int folder, const char* temporary) override;
    int flush_folder(int folder) override;
    MemoryFileSystem& fs;
  };
  OpenedTarget make_target(std::string_view path, bool replaces);
  int folder_number(const std::string& dir_key);
  Waiting* waiting_of(int folder, const char* temporary);
  std::string temporary_key(int folder, const char* temporary) const;

  struct Targets {
    std::vector<std::string> folders;  // by number: the keys of the folders with targets
    std::vector<Waiting> waiting;
    std::map<std::string, TargetFate> fail_commit;
    TargetBatch batch;
    Targets() = default;
    // A copy of the file system has its files, not the targets waiting in this one.
    Targets(const Targets&) {}
    Targets& operator=(const Targets&) {
      folders.clear();
      waiting.clear();
      fail_commit.clear();
      return *this;
    }
  };
  Targets targets_;
};

}  // namespace platform
