// What the disk file system knows of the folders it has looked into: each folder's names,
// kept together in one store with their kinds, in a table that finds them without regard to
// case (made once for each reading of the folder), and the paths through them. Finding a
// name is then a look in this index, not a listing of the folder, and a path is resolved
// here in one visit.
//
// An index is read once and kept true: the names this program creates, removes or renames
// go into it as it makes them, and the folder's identity and change stamps are checked
// before each use. When they have moved in a way this program did not cause, the folder
// is read again. A listing read while the folder had only just changed may miss a change
// made in the same tick of the system's clock; such an index counts as unsettled and is
// read again at its next use, until a reading proves it complete.
//
// Another program can still create a name between a look and a creation; that is why the
// targets are created exclusively (a clash makes the caller forget the folder and look
// again).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// Nanoseconds from `earlier` to `later`, without overflow for the spans that matter here
// (negative when the clock stands behind a stamp).
long long nanoseconds_between(const timespec& earlier, const timespec& later);

// Identity and change stamps of a folder on disk.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};

  static FolderStamp of(const struct stat& st);
  bool operator==(const FolderStamp& other) const;
};

// A path on the disk made of a folder and a name in it ("" is the current folder).
std::string join(const std::string& dir, const std::string& name);
// The path as the system takes it: "." for the current folder.
std::string on_disk(const std::string& path);

enum class Want { Directory, File, Anything };
// Whether `path` is of the kind wanted (a link counts as what it names; a link to nowhere is
// still a name that is taken).
bool is_kind(const std::string& path, Want want);

// What a path means on the disk, resolved through the folders' indexes without regard to
// case, component by component (an exact-case match wins).
struct PathLookup {
  std::string dir;                   // its folder on the disk
  std::string given;                 // its name as the path gave it
  std::optional<std::string> file;   // the name on the disk it means, of an ordinary file
  std::optional<std::string> taken;  // the name on the disk it means, of any kind
};

class FolderIndex {
 public:
  FolderIndex() = default;
  // The names' views point into the index's own store, which stays where it is.
  FolderIndex(const FolderIndex&) = delete;
  FolderIndex& operator=(const FolderIndex&) = delete;
  FolderIndex(FolderIndex&&) = default;
  FolderIndex& operator=(FolderIndex&&) = default;

  // False when the folder could not be listed (names in it can still be opened by their
  // exact name); the system's error number is kept.
  bool readable() const { return readable_; }
  int read_error() const { return read_error_; }

  // A name on the disk, with what kind of file it was when the folder was read (DT_REG,
  // DT_DIR, DT_LNK, ...; DT_UNKNOWN when the folder did not say). A kind changes only with the
  // name, so the folder's stamps keep it true as they keep the names. The name is kept in the
  // index's store until the folder is read again.
  struct Variant {
    std::string_view name;
    unsigned char type = DT_UNKNOWN;
    std::size_t place = 0;  // in the folder's order
  };
  // The names that are one to DOS, in byte order. Nearly always there is one, which is
  // kept in place; only more go to a table of their own.
  class Variants {
   public:
    const Variant* begin() const { return spilled() ? many_.data() : &one_; }
    const Variant* end() const { return begin() + size(); }
    Variant* begin() { return spilled() ? many_.data() : &one_; }
    Variant* end() { return begin() + size(); }
    std::size_t size() const { return spilled() ? many_.size() : count_; }
    bool empty() const { return size() == 0; }
    void insert(Variant* at, Variant variant);
    void push_back(Variant variant) { insert(end(), variant); }
    void erase(Variant* at);

   private:
    bool spilled() const { return !many_.empty(); }
    Variant one_;
    std::size_t count_ = 0;  // of one_, while there is no table
    std::vector<Variant> many_;
  };

  // The names on the disk that are `name` (in code page 437) but for the case of its
  // letters (the exact name among them); nothing when there is none.
  const Variants* variants(std::string_view name) const;
  // The same for `bytes` taken as a name on the disk (a path given in UTF-8).
  const Variants* variants_on_disk(std::string_view bytes) const;
  // Whether `name` is among `variants`, and its entry there (nothing when it is not).
  static bool holds(const Variants& variants, std::string_view name) {
    return held(variants, name) != nullptr;
  }
  static const Variant* held(const Variants& variants, std::string_view name);
  // Every name, in the order the folder gave them (later additions at the end).
  template <typename Visit>
  void each_name(Visit visit) const {
    for (const std::string_view name : order_) {
      if (!name.empty()) visit(name);
    }
  }

  // What kind of file `name` is (see Variant).
  unsigned char type_of(std::string_view name) const;

  // This program made `name`, of the kind `type`, or removed it.
  void add(std::string_view name, unsigned char type = DT_REG);
  void erase(std::string_view name);

 private:
  friend class FolderIndexes;
  void clear();

  // The names that are one to DOS: their key (the name as the programs see it, see
  // name_from_disk; without regard to case), its hash, and the names.
  struct Group {
    std::string_view key;
    std::uint32_t hash = 0;
    Variants variants;
  };
  // The slot of the group of `key`, or the free slot where it would go.
  std::size_t slot_of(std::string_view key, std::uint32_t hash) const;
  // The table made anew, with room for `groups` groups.
  void make_table(std::size_t groups);
  // The names of `key`: of a group made when there is none.
  Variants& group(std::string_view key);
  // A group made for `key` in the free slot `at`.
  Variants& new_group(std::size_t at, std::string_view key, std::uint32_t hash);
  // The names of `key`, or of the name on the disk `disk_name`; nothing when there is none.
  const Variants* find(std::string_view key) const;
  const Variants* find_on_disk(std::string_view disk_name) const;
  // The name on the disk `name`, or nothing.
  const Variant* entry(std::string_view name) const;
  // The name `kept` (in the store), of the kind `type` and the place `place` in the folder's
  // order, put among its group in byte order (no name twice).
  void group_in(std::string_view kept, unsigned char type, std::size_t place);
  // A copy of `text` in the store, where it stays until the index is cleared.
  std::string_view keep(std::string_view text);

  bool readable_ = false;
  int read_error_ = 0;
  // The names, kept in blocks that never move, so that views of them stay good.
  std::vector<std::unique_ptr<char[]>> store_;
  char* store_next_ = nullptr;
  std::size_t store_left_ = 0;
  std::vector<std::string_view> order_;  // removed names are left as empty places
  std::vector<Group> groups_;
  // Open addressing: each slot is a group's number + 1, or 0 when free; a power of two long,
  // at most half full. A group stays when its last name goes, so that no slot is ever freed.
  std::vector<std::uint32_t> slots_;

  FolderStamp stamp_;      // as the index stands
  FolderStamp own_stamp_;  // as this program's last change in the folder left it
  FolderStamp read_stamp_;
  timespec read_time_{};
  bool read_once_ = false;
  bool unsettled_ = false;
};

class FolderIndexes {
 public:
  // The index of the folder at `dir` ("" is the current one), read or read again when it
  // must be; nothing when `dir` is no folder.
  FolderIndex* folder(const std::string& dir);

  // This program has just created or removed `name` in `dir` (given as it lies on disk).
  void added(const std::string& dir, const std::string& name);
  void removed(const std::string& dir, const std::string& name);
  // This program is about to change several names of `dir` at once: the index to change,
  // with the folder's stamps as it stands now taken as the program's own (nothing when the
  // folder has no index yet).
  FolderIndex* changing(const std::string& dir) { return own_change(dir); }
  // The index of `dir` as it stood at its last look, without a look at the folder now; nothing
  // when there was none or it was not known complete (then `folder` must be asked). For what
  // the disk itself checks again, such as opening a file by the name the index gives.
  FolderIndex* as_last_seen(const std::string& dir);
  // The folder must be read again at its next use.
  void forget(const std::string& dir);

  // Times folders have been listed, for the tests.
  std::size_t readings() const { return readings_; }

  // The folder on the disk that the path `dir` names; nothing when it is no folder.
  std::optional<std::string> resolve_directory(std::string_view dir);
  // What `path` (a folder part and a name) means; nothing when its folder is not there. With
  // `as_seen`, the folder as it was last seen when that is known complete (for what the disk
  // itself checks again).
  std::optional<PathLookup> look_up(std::string_view path, bool as_seen);

 private:
  // The folder the first `count` components of `s` name, and the folder part of a path (up to
  // its last separator) as resolved before (or `again`).
  std::optional<std::string> resolve_parts(const PathParts& s, std::size_t count);
  std::optional<std::string> directory_part(std::string_view dir_text, bool again);
  // Each folder part of a path as given, as it was last resolved on the disk.
  std::unordered_map<std::string, std::string> directories_;

  using Key = std::pair<dev_t, ino_t>;
  // The folder at `dir` with its stamp now, or nothing.
  std::pair<FolderIndex*, FolderStamp> indexed(const std::string& dir);
  void read(FolderIndex& index, const std::string& dir, const FolderStamp& stamp);
  // The index of `dir` after this program changed it, with its stamps taken as explained;
  // nothing when the folder has no index yet.
  FolderIndex* own_change(const std::string& dir);

  std::map<Key, FolderIndex> folders_;
  std::unordered_map<std::string, Key> keys_;  // each folder by the path it was last seen at
  std::size_t readings_ = 0;
};

}  // namespace platform
