#include "platform/unfinished_files.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/terminal.h"

namespace platform {
namespace {

constexpr std::size_t PATH_CAPACITY = 4096;
constexpr std::size_t NAME_CAPACITY = NAME_MAX + 1;

// Plain data only: a signal handler reads it.
char watched_paths[UNFINISHED_FILE_SLOTS][PATH_CAPACITY];
volatile sig_atomic_t watched[UNFINISHED_FILE_SLOTS] = {};

enum : sig_atomic_t { SLOT_FREE = 0, SLOT_WRITING = 1, SLOT_COMPLETE = 2 };

struct NewTarget {
  int folder_fd;
  char temporary[NAME_CAPACITY];
  char name[NAME_CAPACITY];
};
NewTarget new_targets[NEW_TARGET_SLOTS];
volatile sig_atomic_t new_target_state[NEW_TARGET_SLOTS] = {};

bool copy_name(char* into, std::string_view name) {
  if (name.empty() || name.size() >= NAME_CAPACITY) return false;
  std::memcpy(into, name.data(), name.size());
  into[name.size()] = '\0';
  return true;
}

// Whether the two names of the folder are one file (the second name is ours already).
bool same_file(int folder_fd, const char* a, const char* b) {
  struct stat sa {}, sb {};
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
    watched[slot] = 1;
    return slot;
  }
  return -1;
}

void forget_unfinished_file(int slot) {
  if (slot >= 0 && slot < UNFINISHED_FILE_SLOTS) watched[slot] = 0;
}

int hold_new_target(int folder_fd, std::string_view temporary, std::string_view name) {
  for (int slot = 0; slot < NEW_TARGET_SLOTS; ++slot) {
    if (new_target_state[slot] != SLOT_FREE) continue;
    NewTarget& target = new_targets[slot];
    if (!copy_name(target.temporary, temporary) || !copy_name(target.name, name)) return -1;
    target.folder_fd = folder_fd;
    install_ending_signal_handlers();
    // Taken only once the names are all there: a handler never sees half of them.
    new_target_state[slot] = SLOT_WRITING;
    return slot;
  }
  return -1;
}

void new_target_complete(int slot) {
  if (slot >= 0 && slot < NEW_TARGET_SLOTS) new_target_state[slot] = SLOT_COMPLETE;
}

void release_new_target(int slot) {
  if (slot >= 0 && slot < NEW_TARGET_SLOTS) new_target_state[slot] = SLOT_FREE;
}

bool is_new_target_complete(int slot) {
  return slot >= 0 && slot < NEW_TARGET_SLOTS && new_target_state[slot] == SLOT_COMPLETE;
}

bool new_target_slot_free() {
  for (int slot = 0; slot < NEW_TARGET_SLOTS; ++slot) {
    if (new_target_state[slot] == SLOT_FREE) return true;
  }
  return false;
}

int name_new_target(int folder_fd, const char* temporary, const char* name) {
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
  int folders[NEW_TARGET_SLOTS];
  bool kept[NEW_TARGET_SLOTS];
  int folder_count = 0;
  for (int slot = 0; slot < NEW_TARGET_SLOTS; ++slot) {
    const sig_atomic_t state = new_target_state[slot];
    if (state == SLOT_FREE) continue;
    NewTarget& target = new_targets[slot];
    if (state == SLOT_WRITING) {
      new_target_state[slot] = SLOT_FREE;
      ::unlinkat(target.folder_fd, target.temporary, 0);
      continue;
    }
    bool seen = false;
    for (int k = 0; k < folder_count && !seen; ++k) seen = folders[k] == target.folder_fd;
    if (seen) continue;
    kept[folder_count] = ::syncfs(target.folder_fd) == 0;
    folders[folder_count++] = target.folder_fd;
  }
  for (int slot = 0; slot < NEW_TARGET_SLOTS; ++slot) {
    if (new_target_state[slot] != SLOT_COMPLETE) continue;
    new_target_state[slot] = SLOT_FREE;
    NewTarget& target = new_targets[slot];
    bool folder_kept = false;
    for (int k = 0; k < folder_count; ++k) {
      if (folders[k] == target.folder_fd) folder_kept = kept[k];
    }
    if (!folder_kept || name_new_target(target.folder_fd, target.temporary, target.name) != 0)
      ::unlinkat(target.folder_fd, target.temporary, 0);
  }
  for (int k = 0; k < folder_count; ++k) ::fsync(folders[k]);  // the names too
}

}  // namespace platform
