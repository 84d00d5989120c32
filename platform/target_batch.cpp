#include "platform/target_batch.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "platform/ending_signals.h"

namespace platform {

// Plain data only: a signal handler reads it.
enum : sig_atomic_t {
  SLOT_FREE = 0,
  SLOT_WRITING = 1,
  SLOT_COMPLETE = 2,
  SLOT_ABANDONED = 3,  // dropped, but its file could not be deleted yet
  SLOT_SETTLED = 4,    // the commit is through with it: its fate is told
};

struct TargetBatch::Slot {
  int folder;
  bool replaces;
  char temporary[TARGET_NAME_CAPACITY];
  char name[TARGET_NAME_CAPACITY];
  volatile sig_atomic_t state;
  volatile sig_atomic_t refused;
  volatile sig_atomic_t fate;
  volatile sig_atomic_t temporary_left;
};

// The slots, in blocks that are added as the run needs them and never taken away while the
// batch lives: a block is complete before it is linked in, so a handler walking the chain
// never meets one half made.
constexpr int BLOCK_SLOTS = 256;
struct TargetBatch::Block {
  Slot slots[BLOCK_SLOTS];
  Block* volatile next;
};

namespace {

bool copy_name(char* into, std::string_view name) {
  if (name.empty() || name.size() >= TARGET_NAME_CAPACITY) return false;
  std::memcpy(into, name.data(), name.size());
  into[name.size()] = '\0';
  return true;
}

void settle_on_signal(Ending ending);

void arm_signals() {
  static volatile sig_atomic_t armed = 0;
  if (armed) return;
  armed = 1;
  add_ending_step(ENDING_STEP_FILES, settle_on_signal);
  install_ending_signal_handlers();
}

}  // namespace

TargetBatch::~TargetBatch() {
  for (Block* block = first_; block;) {
    Block* next = block->next;
    delete block;
    block = next;
  }
}

TargetBatch::Slot* TargetBatch::at(int slot) const {
  if (slot < 0) return nullptr;
  Block* block = first_;
  for (int k = slot / BLOCK_SLOTS; block && k > 0; --k) block = block->next;
  return block ? &block->slots[slot % BLOCK_SLOTS] : nullptr;
}

template <typename Visit>
void TargetBatch::each(Visit visit) {
  for (Block* block = first_; block; block = block->next) {
    for (Slot& slot : block->slots) visit(slot);
  }
}

int TargetBatch::hold(int folder, std::string_view temporary, std::string_view name,
                      bool replaces) {
  if (this == &process_target_batch()) arm_signals();
  int number = 0;
  Block* volatile* link = &first_;
  for (Block* block = first_;; block = block->next) {
    if (!block) {
      // Only what tells each slot free is set: the rest of a slot is written when it is held.
      block = new (std::nothrow) Block;
      if (!block) return -1;
      for (Slot& free_slot : block->slots) free_slot.state = SLOT_FREE;
      block->next = nullptr;
      *link = block;  // complete, then seen
    }
    // The slots before the first that may be free are passed over a block at a time.
    if (number + BLOCK_SLOTS <= first_free_) {
      number += BLOCK_SLOTS;
      link = &block->next;
      continue;
    }
    // Within the block, from the first that may be free on.
    const int skip = first_free_ > number ? first_free_ - number : 0;
    number += skip;
    for (Slot* at = block->slots + skip; at != block->slots + BLOCK_SLOTS; ++at) {
      Slot& slot = *at;
      if (slot.state != SLOT_FREE) {
        ++number;
        continue;
      }
      if (!copy_name(slot.temporary, temporary) || !copy_name(slot.name, name)) return -1;
      slot.folder = folder;
      slot.replaces = replaces;
      slot.refused = 0;
      slot.fate = static_cast<sig_atomic_t>(TargetFate::Waiting);
      slot.temporary_left = 0;
      // Taken only once the names are all there: a handler never sees half of them.
      slot.state = SLOT_WRITING;
      first_free_ = number + 1;
      return number;
    }
    link = &block->next;
  }
}

void TargetBatch::complete(int slot) {
  if (Slot* s = at(slot); s && s->state == SLOT_WRITING) s->state = SLOT_COMPLETE;
}

int TargetBatch::abandon(int slot, TargetDisk& disk) {
  Slot* s = at(slot);
  if (!s || (s->state != SLOT_WRITING && s->state != SLOT_COMPLETE)) return 0;
  // Marked first: whatever comes between, the file is never named.
  s->state = SLOT_ABANDONED;
  const int error = disk.remove(s->folder, s->temporary);
  if (error == 0 || error == ENOENT) {
    freed(slot);
    return 0;
  }
  return error;
}

void TargetBatch::release(int slot) {
  if (at(slot)) freed(slot);
}

void TargetBatch::freed(int slot) {
  at(slot)->state = SLOT_FREE;
  if (slot < first_free_) first_free_ = slot;
}

void TargetBatch::refuse_name(int slot) {
  if (Slot* s = at(slot)) s->refused = 1;
}

bool TargetBatch::is_complete(int slot) const {
  const Slot* s = at(slot);
  return s && s->state == SLOT_COMPLETE;
}

TargetBatch::Fate TargetBatch::take_fate(int slot) {
  Slot* s = at(slot);
  if (!s || s->state != SLOT_SETTLED) return {};
  Fate fate{static_cast<TargetFate>(s->fate), s->temporary_left != 0};
  freed(slot);
  return fate;
}

namespace {

constexpr int MOST_FOLDERS = 64;

// One flush for each file system that holds complete targets, asked for by the folders of the
// targets: each folder's file system is looked up once, and flushed the first time it is met.
// Plain arrays only, as a signal handler may use.
class FileSystemFlushes {
 public:
  explicit FileSystemFlushes(TargetDisk& disk) : disk_(disk) {}
  // Whether the file system of `folder` has been flushed without a failure.
  bool flushed(int folder) {
    for (int f = 0; f < folder_count_; ++f) {
      if (folders_[f] == folder) return folder_flushed_[f];
    }
    const bool done = flush_device(disk_.device_of(folder), folder);
    if (folder_count_ < MOST_FOLDERS) {
      folders_[folder_count_] = folder;
      folder_flushed_[folder_count_++] = done;
    }
    return done;
  }

 private:
  bool flush_device(long long device, int folder) {
    for (int d = 0; d < device_count_; ++d) {
      if (devices_[d] == device) return device_flushed_[d];
    }
    if (device < 0 || device_count_ == MOST_FOLDERS) return false;
    devices_[device_count_] = device;
    return device_flushed_[device_count_++] = disk_.flush_file_system(folder) == 0;
  }

  TargetDisk& disk_;
  long long devices_[MOST_FOLDERS];
  bool device_flushed_[MOST_FOLDERS];
  int device_count_ = 0;
  int folders_[MOST_FOLDERS];
  bool folder_flushed_[MOST_FOLDERS];
  int folder_count_ = 0;
};

// The folders that got names, to be flushed once each at the end; beyond the table, at once.
class FolderFlushes {
 public:
  explicit FolderFlushes(TargetDisk& disk) : disk_(disk) {}
  // A name was given in `folder`; false when it is flushed at once and that failed.
  bool note(int folder) {
    for (int f = 0; f < count_; ++f) {
      if (folders_[f] == folder) return true;
    }
    if (count_ == MOST_FOLDERS) return disk_.flush_folder(folder) == 0;
    folders_[count_++] = folder;
    return true;
  }
  // Flushes each folder noted; `failed` is told of each whose flush failed.
  template <typename Failed>
  void flush(Failed failed) {
    for (int f = 0; f < count_; ++f) {
      if (disk_.flush_folder(folders_[f]) != 0) failed(folders_[f]);
    }
  }

 private:
  TargetDisk& disk_;
  int folders_[MOST_FOLDERS];
  int count_ = 0;
};

}  // namespace

void TargetBatch::settle(Slot& s, TargetFate fate, bool left) {
  s.fate = static_cast<sig_atomic_t>(fate);
  s.temporary_left = left;
  s.state = SLOT_SETTLED;
}

void TargetBatch::commit(TargetDisk& disk, bool writing_too) {
  // Whether a temporary file is left after its delete.
  auto delete_file = [&](Slot& s) {
    const int error = disk.remove(s.folder, s.temporary);
    return error != 0 && error != ENOENT;
  };
  // The files that must go.
  each([&](Slot& s) {
    if (s.state == SLOT_ABANDONED || (writing_too && s.state == SLOT_WRITING))
      settle(s, TargetFate::Abandoned, delete_file(s));
  });
  // No target is named before its data is on the disk. When the flush of its file system
  // reports a failure, each file is flushed by itself to find the ones the disk did not keep.
  FileSystemFlushes data(disk);
  FolderFlushes names(disk);
  each([&](Slot& s) {
    if (s.state != SLOT_COMPLETE) return;
    if (s.refused) return settle(s, TargetFate::NameTaken, delete_file(s));
    const bool kept = data.flushed(s.folder) || disk.flush_file(s.folder, s.temporary) == 0;
    if (!kept) return settle(s, TargetFate::NotKept, delete_file(s));
    bool second_name_left = false;
    const int error = disk.give_name(s.folder, s.temporary, s.name, s.replaces, second_name_left);
    if (error == EEXIST) return settle(s, TargetFate::NameTaken, delete_file(s));
    if (error != 0) return settle(s, TargetFate::NotKept, delete_file(s));
    const bool sure = names.note(s.folder);
    settle(s, sure ? TargetFate::Named : TargetFate::NameUnsure, second_name_left);
  });
  // The names are on the disk too; those of a folder whose flush failed may not be.
  names.flush([&](int folder) {
    each([&](Slot& s) {
      if (s.state == SLOT_SETTLED && s.folder == folder &&
          s.fate == static_cast<sig_atomic_t>(TargetFate::Named))
        s.fate = static_cast<sig_atomic_t>(TargetFate::NameUnsure);
    });
  });
}

namespace {

// The batch of this process is never destroyed: a signal may come at any moment, also while
// the program ends.
union ProcessBatch {
  TargetBatch batch;
  constexpr ProcessBatch() : batch() {}
  ~ProcessBatch() {}
};
constinit ProcessBatch process_batch;

// Whether two names of the folder are one file (the second name is ours already).
bool same_file(int folder, const char* a, const char* b) {
  struct stat sa {
  }, sb{};
  return ::fstatat(folder, a, &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(folder, b, &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The disk's primitives: system calls only.
class SystemTargetDisk final : public TargetDisk {
 public:
  long long device_of(int folder) override {
    struct stat st {};
    return ::fstat(folder, &st) == 0 ? static_cast<long long>(st.st_dev) : -1;
  }

  int flush_file_system(int folder) override { return ::syncfs(folder) == 0 ? 0 : errno; }

  int flush_file(int folder, const char* temporary) override {
    const int fd = ::openat(folder, temporary, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (error == EINVAL || error == EROFS) error = 0;  // a disk that keeps everything at once
    ::close(fd);
    return error;
  }

  int give_name(int folder, const char* temporary, const char* name, bool replaces,
                bool& second_name_left) override {
    second_name_left = false;
    if (replaces) return ::renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
    if (::renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
    // A file system that cannot rename without replacing: a second name for the file, which
    // fails when the name is taken, then the temporary name removed.
    if (::linkat(folder, temporary, folder, name, 0) == 0) {
      second_name_left = ::unlinkat(folder, temporary, 0) != 0 && errno != ENOENT;
      return 0;
    }
    error = errno;
    if (error == EEXIST && same_file(folder, temporary, name)) {
      // Named already, by a commit that was stopped before it removed the first name.
      second_name_left = ::unlinkat(folder, temporary, 0) != 0 && errno != ENOENT;
      return 0;
    }
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP) return error;
    // A file system with neither (some memory sticks): a look, then an ordinary rename. Only
    // another program making the same name in between could be replaced.
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(folder, temporary, folder, name) == 0 ? 0 : errno;
  }

  int remove(int folder, const char* temporary) override {
    return ::unlinkat(folder, temporary, 0) == 0 ? 0 : errno;
  }

  int flush_folder(int folder) override {
    if (::fsync(folder) == 0) return 0;
    // A folder that cannot be flushed by itself (EINVAL) has its names kept with the rest.
    return errno == EINVAL || errno == EROFS ? 0 : errno;
  }
};

constinit SystemTargetDisk system_disk;

// ---------------------------------------------------------------------------------------
// Files written in place.

constexpr std::size_t PATH_CAPACITY = 4096;
char watched_paths[IN_PLACE_FILE_SLOTS][PATH_CAPACITY];
volatile sig_atomic_t watched[IN_PLACE_FILE_SLOTS] = {};

void settle_on_signal(Ending ending) {
  // After a crash nothing is trusted: no file is named or deleted, and the temporary files
  // stay for the next run to remove.
  if (ending == Ending::Crash) return;
  for (int slot = 0; slot < IN_PLACE_FILE_SLOTS; ++slot) {
    if (!watched[slot]) continue;
    watched[slot] = 0;
    ::unlink(watched_paths[slot]);
  }
  process_batch.batch.commit(system_disk, true);
}

}  // namespace

TargetDisk& system_target_disk() {
  return system_disk;
}

TargetBatch& process_target_batch() {
  return process_batch.batch;
}

int watch_in_place_file(std::string_view path) {
  if (path.empty() || path.size() >= PATH_CAPACITY) return -1;
  for (int slot = 0; slot < IN_PLACE_FILE_SLOTS; ++slot) {
    if (watched[slot]) continue;
    std::memcpy(watched_paths[slot], path.data(), path.size());
    watched_paths[slot][path.size()] = '\0';
    arm_signals();
    watched[slot] = 1;
    return slot;
  }
  return -1;
}

void forget_in_place_file(int slot) {
  if (slot >= 0 && slot < IN_PLACE_FILE_SLOTS) watched[slot] = 0;
}

}  // namespace platform
