/*
 * Keeps a fixed table of paths that a signal handler can walk without allocating: watching fills a
 * free slot, forgetting clears its flag, and removal unlinks what is still flagged.
 */
#include "platform/unfinished_files.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/terminal.h"

namespace platform {
namespace {

constexpr std::size_t PATH_CAPACITY = 4096;

// Plain data only: a signal handler reads it.
char watched_paths[UNFINISHED_FILE_SLOTS][PATH_CAPACITY];
volatile sig_atomic_t watched[UNFINISHED_FILE_SLOTS] = {};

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

void remove_unfinished_files() {
  for (int slot = 0; slot < UNFINISHED_FILE_SLOTS; ++slot) {
    if (!watched[slot]) continue;
    watched[slot] = 0;
    ::unlink(watched_paths[slot]);
  }
}

}  // namespace platform
