// File services in the manner of DOS: the interface the programs see the disk through, with
// its files and the causes of its failures. Names are compared without regard to case, found
// names come back in upper case as 8.3 names, wild cards match in the DOS sense (see
// dos_names.h). The real disk is disk_file_system.h; the tests use an in-memory one.
//
// Paths are given as the programs build them: a directory part in which "/" and "\" both
// separate directories (relative to the current directory, or absolute), then a name.
// Every component is resolved on disk without regard to case; an exact-case match wins.
// A name to be created that does not exist yet is created in upper case.
//
// Names are given and returned in code page 437, as DOS had them; on the disk they are
// UTF-8 (name_from_disk and name_to_disk of cp437.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/target_batch.h"

namespace platform {

struct DirEntry {
  std::string name;  // 8.3 name in upper case
  std::string date;  // modification date in local time: eight digits, year first (19941231)
};

enum class FindStatus { Ok, NoDirectory, Unreadable };

struct FindResult {
  FindStatus status = FindStatus::Ok;
  std::vector<DirEntry> entries;  // ordinary files only, in the order the directory gives them
  // Of find_ending only: the ordinary files, not hidden, with one of the suffixes, that the
  // pattern would take but for their names, which are no DOS names (matches_as_long_name);
  // as the programs see names (cp437.h), sorted without regard to case.
  std::vector<std::string> not_dos_names;
};

// Why a file service failed, as far as a user of the files cares, with the system's own
// error number (0 when no system call failed, as in the in-memory file system).
enum class FileErrorKind {
  None,      // no failure
  NotFound,  // no such file or directory
  Denied,    // the file, its directory or the disk refuses the access
  NoSpace,   // the disk, or the user's share of it, is full
  Other,     // anything else: a name taken by a directory, a broken disk, ...
};

struct FileError {
  FileErrorKind kind = FileErrorKind::None;
  int error_number = 0;

  // The cause of a system call's failure with `errno` value `error_number`.
  static FileError from_errno(int error_number);
  static FileError of(FileErrorKind kind) { return {kind, 0}; }
  bool operator==(const FileError&) const = default;
};

// Why a file could not be written, in words for the teacher: "The disk is full: no room for
// the data or for another file.", "The folder or the file does not allow it to be written.",
// ... (the system's own words for a cause without words of ours); empty when nothing failed.
std::string failure_reason(const FileError& error);
// Why a file could not be read, in the same manner ("Too many files are open at once.", ...).
std::string read_failure_reason(const FileError& error);

// What a file service that gives nothing else returns: true when it succeeded, otherwise
// false with the cause of the failure.
class FileOutcome {
 public:
  FileOutcome() = default;
  FileOutcome(FileError error) : error_(error) {}  // a failure (FileErrorKind::None: success)
  explicit operator bool() const { return error_.kind == FileErrorKind::None; }
  const FileError& error() const { return error_; }

 private:
  FileError error_;
};

// An open file. Reads and writes move an internal position; nothing is shared.
class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes; returns the count read (0 at end), or -1 on failure, with
  // the cause in error().
  virtual long read(char* buffer, std::size_t size) = 0;
  // Writes all of `data`; a failure when not all of it could be written.
  virtual FileOutcome write(std::string_view data) = 0;
  // Flushes and closes; a failure when the data could not be committed (a write has
  // failed, or the disk refused the data). Idempotent.
  virtual FileOutcome close() = 0;
  // The cause of this file's last failure (FileErrorKind::None while nothing has failed).
  const FileError& error() const { return error_; }
  // For a file open for reading: another program has written to it, or cut or grown it,
  // since it was opened (until it was closed), so that what was read may mix two versions.
  virtual bool changed_since_open() { return false; }
  // For a file open for reading: its size as the look that stands for its opening showed it
  // (whether it changed since, changed_since_open tells); nothing when not known.
  virtual std::optional<std::uint64_t> size_at_open() const { return std::nullopt; }

 protected:
  // Keeps the cause of a failure and gives it back, for the implementations' returns.
  FileError failed(FileError error) {
    error_ = error;
    return error;
  }

 private:
  FileError error_;
};

// A file a file system opened or created, or the cause for which it could not.
class OpenedFile {
 public:
  OpenedFile(FileError error) : error_(error) {}
  template <typename F>
  OpenedFile(std::unique_ptr<F> file) : file_(std::move(file)) {}

  explicit operator bool() const { return file_ != nullptr; }
  File* operator->() const { return file_.get(); }
  File& operator*() const { return *file_; }
  File* get() const { return file_.get(); }
  const FileError& error() const { return error_; }
  // The file itself, for keeping; nothing after a failure.
  operator std::unique_ptr<File>() && { return std::move(file_); }

 private:
  std::unique_ptr<File> file_;
  FileError error_;
};

// How a replacement treats a target that is a symbolic link.
enum class LinkRule {
  // The file the link names is replaced, and the link stays: a teacher's own file reached
  // through a link (a template a roster is filled into).
  ReplaceLinkedFile,
  // The name itself takes the new file: a link there is replaced by it, and what the link
  // named is left alone (a file of this program's own making, such as a report).
  ReplaceName,
};

// A target being written under a temporary name of the file system's own (create_new,
// create_replacement): it takes its name only once it is complete, at the next commit.
// Dropped before it is complete, it is abandoned.
class TargetFile {
 public:
  virtual ~TargetFile() = default;
  virtual File& file() = 0;
  // Closes the file; when it closed whole, the target is complete and takes its name (or
  // the place of the file it replaces) at the file system's next commit. A failure when the
  // close failed: the target is then incomplete and stays to be abandoned.
  virtual FileOutcome complete() = 0;
  // Drops the target: its temporary file is deleted, and nothing under its name is ever
  // touched. A failure when that file could not be deleted: it is never named, and is
  // deleted again at the next commit (or, failing that, by the next run in the folder).
  virtual FileOutcome abandon() = 0;
};

struct OpenedTarget {
  std::unique_ptr<TargetFile> target;  // nothing on failure
  FileError error;
  explicit operator bool() const { return target != nullptr; }
  TargetFile* operator->() const { return target.get(); }
};

// A target the commit could not keep, or kept with a word to say (see FileSystem::commit).
struct UnkeptFile {
  std::string path;  // as the caller named it
  // NameTaken, NotKept or NameUnsure; Named or Abandoned when only a temporary file of it
  // was left behind.
  TargetFate fate = TargetFate::NotKept;
  // The temporary file (its name in the target's folder) that could not be deleted, which
  // the next run in the folder removes.
  std::string temporary_left;
  bool operator==(const UnkeptFile&) const = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // An ordinary file (not a directory) of this name exists.
  virtual bool exists(std::string_view path) = 0;
  // A directory of this name exists ("" is the current directory).
  virtual bool is_directory(std::string_view dir) = 0;
  // The path of that directory as the disk has it, each folder in the case it has there
  // ("." for the current directory; relative stays relative), for a command the user is
  // told to type. Nothing when there is no such directory. (This one: `dir` as it is.)
  virtual std::optional<std::string> folder_on_disk(std::string_view dir);
  // Ordinary files of `dir` ("" = current) whose names are valid 8.3 names matching the
  // wild-card `pattern`. Names on disk that differ only in case are one name, as on DOS:
  // it is listed once, with the date of the file that opening the name reaches.
  virtual FindResult find(std::string_view dir, std::string_view pattern) = 0;
  // The same, of the names that end in one of `suffixes` (in upper case, such as ".ORX")
  // only: the other files of a crowded folder cost no look at their dates.
  virtual FindResult find_ending(std::string_view dir, std::string_view pattern,
                                 const std::vector<std::string>& suffixes);
  // Every name in `dir` (files and directories, any name, hidden ones left out), sorted
  // without regard to case, for the directory listing; names keep their case on disk,
  // and directories are returned as "[name]" as in a DOS wide listing. Nothing when the
  // directory cannot be read.
  virtual std::optional<std::vector<std::string>> list_names(std::string_view dir) = 0;
  // Free bytes available on the file system that holds `dir`. The disk's figure is looked at
  // once and then counted down by what this program writes there, and looked at afresh when
  // it runs low, after a write or a creation failed, or once a second.
  virtual std::optional<std::uint64_t> free_space(std::string_view dir) = 0;
  // Opens an existing ordinary file for reading.
  virtual OpenedFile open_read(std::string_view path) = 0;
  // Creates a new empty ordinary file (or empties an existing one) and opens it for writing.
  // The file is on the disk once it has been closed.
  virtual OpenedFile create(std::string_view path) = 0;
  // A new target: an ordinary file that takes the name `path` at the next commit, and never
  // opens or replaces a file that is there: when the name is taken, even by a file made a
  // moment ago by another program, it fails with EEXIST. From then on the name counts as
  // taken (exists), but no file is under it until the commit.
  virtual OpenedTarget create_new(std::string_view path) = 0;
  // New contents for the existing file `target`, which take its place whole at the next
  // commit once they are complete, so that `target` is at every moment either the old file or
  // the new one, never a mixture, whatever ends the program. They keep who may read and write
  // the file. `links` says what a `target` that is a symbolic link is.
  virtual OpenedTarget create_replacement(std::string_view target, LinkRule links) = 0;
  // Puts every complete target on the disk, then gives them their names (without replacing a
  // file that has one: another program's file of the name is left alone and ours deleted),
  // then the names too, so that when it returns every target named is on the disk. Gives back,
  // as the callers named them, those that were not kept or not surely kept, and those of
  // which a temporary file was left.
  virtual std::vector<UnkeptFile> commit() = 0;
  // Deletes an ordinary file (never a target that is not named yet: that one is abandoned).
  virtual FileOutcome remove(std::string_view path) = 0;
  // Modification date of a file as eight digits, year first.
  virtual std::optional<std::string> file_date(std::string_view path) = 0;
  // Whole-file helpers built on the calls above. A file that write_all could not write
  // completely is deleted again.
  std::optional<std::string> read_all(std::string_view path);
  FileOutcome write_all(std::string_view path, std::string_view data);
};

// For implementations of FileSystem (the disk, disk_file_system.h; the in-memory one of the
// tests).

// The components of a path, "/" and "\" both separating them, and whether it starts at
// the root. Empty components are dropped.
struct PathParts {
  bool absolute = false;
  std::vector<std::string> parts;
};
PathParts split_path(std::string_view path);

// The order and form in which list_names gives names: sorted without regard to case,
// directories as "[name]".
std::vector<std::string> listing_order(std::vector<std::string> files,
                                       std::vector<std::string> directories);

// `path` with every "\\" turned into "/".
std::string with_slashes(std::string_view path);

// Whether the upper-case name ends in one of `suffixes` (in upper case, such as ".ORX").
bool ends_in_one_of(const std::string& upper_name, const std::vector<std::string>& suffixes);

}  // namespace platform
