#include "platform/unfinished_files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "platform/terminal.h"

namespace platform {
namespace {

constexpr std::size_t PATH_CAPACITY = 4096;
constexpr std::size_t NAME_CAPACITY = NAME_MAX + 1;

// Plain data only: a signal handler reads it.
char watched_paths[UNFINISHED_FILE_SLOTS][PATH_CAPACITY];
volatile sig_atomic_t watched[UNFINISHED_FILE_SLOTS] = {};

enum : sig_atomic_t { SLOT_FREE = 0, SLOT_WRITING = 1, SLOT_COMPLETE = 2 };

// The new targets, in blocks that are added as the run needs them and never taken away: a
// block is complete before it is linked in, so a handler walking the chain never meets one
// half made.
constexpr int BLOCK_SLOTS = 256;
struct NewTarget {
  int folder_fd;
  bool replaces;
  char temporary[NAME_CAPACITY];
  char name[NAME_CAPACITY];
};
struct Block {
  NewTarget targets[BLOCK_SLOTS];
  volatile sig_atomic_t state[BLOCK_SLOTS];
  Block* volatile next;
};
Block* volatile first_block = nullptr;

// The slot `slot` counting over the chain; nothing beyond its end.
Block* block_of(int slot, int& index) {
  if (slot < 0) return nullptr;
  Block* block = first_block;
  for (int k = slot / BLOCK_SLOTS; block && k > 0; --k) block = block->next;
  index = slot % BLOCK_SLOTS;
  return block;
}

bool copy_name(char* into, std::string_view name) {
  if (name.empty() || name.size() >= NAME_CAPACITY) return false;
  std::memcpy(into, name.data(), name.size());
  into[name.size()] = '\0';
  return true;
}

// Whether the two names of the folder are one file (the second name is ours already).
bool same_file(int folder_fd, const char* a, const char* b) {
  struct stat sa {
  }, sb{};
  return ::fstatat(folder_fd, a, &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(folder_fd, b, &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int watch_unfinished_file(std::string_view path) {
  if (path.empty() || path.size() >= PATH_CAPACITY) return -1;
  for (int slot = 0; slot < UNFINISHED_FILE_SLOTS; ++slot) {
    if (watched[slot]) continue;
    std::memcpy(watched_paths[slot], path.data(), path.size());
    watched_paths[slot][path.size()] = '\0';
    install_ending_signal_handlers();
    // Set last, so that a signal arriving during the copy finds the slot unwatched rather than a
    // half-written path.
    watched[slot] = 1;
    return slot;
  }
  return -1;
}

void forget_unfinished_file(int slot) {
  if (slot >= 0 && slot < UNFINISHED_FILE_SLOTS) watched[slot] = 0;
}

int hold_new_target(int folder_fd, std::string_view temporary, std::string_view name,
                    bool replaces) {
  int slot = 0;
  Block** link = const_cast<Block**>(&first_block);
  for (Block* block = first_block;; block = block->next) {
    if (!block) {
      block = new (std::nothrow) Block{};
      if (!block) return -1;
      *link = block;  // complete, then seen
    }
    for (int k = 0; k < BLOCK_SLOTS; ++k, ++slot) {
      if (block->state[k] != SLOT_FREE) continue;
      NewTarget& target = block->targets[k];
      if (!copy_name(target.temporary, temporary) || !copy_name(target.name, name)) return -1;
      target.folder_fd = folder_fd;
      target.replaces = replaces;
      install_ending_signal_handlers();
      // Taken only once the names are all there: a handler never sees half of them.
      block->state[k] = SLOT_WRITING;
      return slot;
    }
    link = const_cast<Block**>(&block->next);
  }
}

void new_target_complete(int slot) {
  int k = 0;
  if (Block* block = block_of(slot, k)) block->state[k] = SLOT_COMPLETE;
}

void release_new_target(int slot) {
  int k = 0;
  if (Block* block = block_of(slot, k)) block->state[k] = SLOT_FREE;
}

bool is_new_target_complete(int slot) {
  int k = 0;
  Block* block = block_of(slot, k);
  return block && block->state[k] == SLOT_COMPLETE;
}

int name_new_target(int folder_fd, const char* temporary, const char* name, bool replaces) {
  if (replaces) return ::renameat(folder_fd, temporary, folder_fd, name) == 0 ? 0 : errno;
  if (::renameat2(folder_fd, temporary, folder_fd, name, RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
  // A file system that cannot rename without replacing: a second name for the file, which
  // fails when the name is taken, then the temporary name removed.
  if (::linkat(folder_fd, temporary, folder_fd, name, 0) == 0) {
    ::unlinkat(folder_fd, temporary, 0);
    return 0;
  }
  error = errno;
  if (error == EEXIST && same_file(folder_fd, temporary, name)) {
    // Named already, by a handler or a call that was stopped before it removed the first name.
    ::unlinkat(folder_fd, temporary, 0);
    return 0;
  }
  if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP) return error;
  // A file system with neither (some memory sticks): a look, then an ordinary rename. Only
  // another program making the same name in between could be replaced.
  struct stat st {};
  if (::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (::renameat(folder_fd, temporary, folder_fd, name) == 0) return 0;
  return errno;
}

void settle_unfinished_files() {
  for (int slot = 0; slot < UNFINISHED_FILE_SLOTS; ++slot) {
    if (!watched[slot]) continue;
    watched[slot] = 0;
    ::unlink(watched_paths[slot]);
  }
  // One flush for each folder's file system, then the names: no target is named before its
  // data is on the disk, and none whose disk reports a failure.
  constexpr int MOST_FOLDERS = 64;
  int folders[MOST_FOLDERS];
  bool kept[MOST_FOLDERS];
  int folder_count = 0;
  for (Block* block = first_block; block; block = block->next) {
    for (int k = 0; k < BLOCK_SLOTS; ++k) {
      const sig_atomic_t state = block->state[k];
      if (state == SLOT_FREE) continue;
      NewTarget& target = block->targets[k];
      if (state == SLOT_WRITING) {
        block->state[k] = SLOT_FREE;
        ::unlinkat(target.folder_fd, target.temporary, 0);
        continue;
      }
      bool seen = false;
      for (int f = 0; f < folder_count && !seen; ++f) seen = folders[f] == target.folder_fd;
      if (seen || folder_count == MOST_FOLDERS) continue;
      kept[folder_count] = ::syncfs(target.folder_fd) == 0;
      folders[folder_count++] = target.folder_fd;
    }
  }
  for (Block* block = first_block; block; block = block->next) {
    for (int k = 0; k < BLOCK_SLOTS; ++k) {
      if (block->state[k] != SLOT_COMPLETE) continue;
      block->state[k] = SLOT_FREE;
      NewTarget& target = block->targets[k];
      bool folder_kept = false;
      for (int f = 0; f < folder_count; ++f) {
        if (folders[f] == target.folder_fd) folder_kept = kept[f];
      }
      if (!folder_kept ||
          name_new_target(target.folder_fd, target.temporary, target.name, target.replaces) != 0)
        ::unlinkat(target.folder_fd, target.temporary, 0);
    }
  }
  for (int f = 0; f < folder_count; ++f) ::fsync(folders[f]);  // the names too
}

}  // namespace platform
