// Files being written that must not outlive a program stopped half-way through them. A
// target a teacher finds on disk is always complete: when SIGINT, SIGTERM or SIGHUP ends
// the program while a file is open for writing, that file is removed before it ends.
#pragma once

#include <string_view>

namespace platform {

// The most files that can be watched at once; a file beyond them is simply not watched.
inline constexpr int UNFINISHED_FILE_SLOTS = 8;

// Watches the file at `path` (as the system knows it) from now on; returns its slot, or
// -1 when every slot is taken or the path is too long to keep.
int watch_unfinished_file(std::string_view path);

// The file of `slot` is complete (or its writer removes it itself): it is no longer
// removed when the program is stopped. -1 is ignored.
void forget_unfinished_file(int slot);

// Removes every watched file. Called from the signal handler, so it does nothing but
// unlink(2).
void remove_unfinished_files();

}  // namespace platform
