// The real file system of this machine, in the manner of DOS (see file_system.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// The real file system of this machine. It keeps an index of the names of each folder it
// looks into, read once and kept true (see folder_index.h). The files made by create_new are
// written under temporary names of its own (".orvu-" ... ".tmp", hidden) and given their
// names in batches (target_batch.h): one flush of their file system, then the names. The first time
// it makes a file in a folder, it removes the temporary files that runs killed outright left there.
class DiskFileSystem : public FileSystem {
 public:
  DiskFileSystem();
  ~DiskFileSystem() override;  // commits what was completed, as commit does
  DiskFileSystem(const DiskFileSystem&) = delete;
  DiskFileSystem& operator=(const DiskFileSystem&) = delete;

  bool exists(std::string_view path) override;
  bool is_directory(std::string_view dir) override;
  std::optional<std::string> folder_on_disk(std::string_view dir) override;
  FindResult find(std::string_view dir, std::string_view pattern) override;
  FindResult find_ending(std::string_view dir, std::string_view pattern,
                         const std::vector<std::string>& suffixes) override;
  std::optional<std::vector<std::string>> list_names(std::string_view dir) override;
  std::optional<std::uint64_t> free_space(std::string_view dir) override;
  OpenedFile open_read(std::string_view path) override;
  OpenedFile create(std::string_view path) override;
  OpenedTarget create_new(std::string_view path) override;
  OpenedTarget create_replacement(std::string_view target, LinkRule links) override;
  std::vector<UnkeptFile> commit() override;
  FileOutcome remove(std::string_view path) override;
  std::optional<std::string> file_date(std::string_view path) override;

  // How many times a folder has been listed so far.
  std::size_t folder_readings() const;

  // The path on disk that `path` names (case-blind, component by component); for a file
  // that does not exist yet, its resolved directory and the upper-cased name.
  std::optional<std::string> resolve(std::string_view path, bool must_exist);

 private:
  struct State;
  // How a path's folder is looked at: now (its stamps checked, read again when another
  // program changed it), or as it was last seen, for a step whose system call checks again.
  enum class Look { Now, AsLastSeen };
  // A path resolved into its folder and the name in it, and whether that name is taken.
  struct Resolved {
    std::string dir;
    std::string name;
    bool exists = false;
    bool waiting = false;  // a new target that has not been given its name yet
  };
  std::optional<Resolved> resolve_in(std::string_view path, bool must_exist, Look look = Look::Now);
  // The descriptor of `dir` through which new targets are made there; the first time, the
  // leftovers of killed runs are removed from it.
  int folder_descriptor(const std::string& dir);
  void sweep_leftovers(const std::string& dir, int fd);
  // A target in `dir` to be named `name` there (or to replace the file of that name), made
  // with the modes `mode`.
  OpenedTarget make_target(const std::string& dir, const std::string& name, std::string shown,
                           bool replaces, mode_t mode);

 public:
  // For the targets this file system makes: the one of `slot` in `dir` is dropped; its file
  // goes.
  FileOutcome abandon_target(const std::string& dir, int slot);

 private:
  FindResult find_matching(std::string_view dir, std::string_view pattern,
                           const std::vector<std::string>* suffixes);

  std::unique_ptr<State> state_;
};

// Whether no program has the open file `fd` open for writing (this one included): the system
// grants a read lease on a file only then. A file changed just now that nobody writes any
// more is a finished save; one still open for writing may be in the middle of one. The lease is
// given back at once; another program that opens the file for writing meanwhile breaks it, and the
// signal of the break (an ending signal here) is held off and taken, the file counting as written.
// False too for a file the lease cannot be asked for (another user's, or on a disk without leases).
bool no_writer_now(int fd);

}  // namespace platform
