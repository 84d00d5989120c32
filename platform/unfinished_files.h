// Files being written that must not outlive a program stopped half-way through them, and new
// targets waiting for their names. A file a teacher finds under a target's name is always
// complete, whatever ends the program:
// - A new target is written under a temporary name of this program's own beside it and takes
//   its name only once it is complete and its data is on the disk (see file_system.h). A
//   program killed outright leaves at most such a temporary file, which the next run that
//   writes into that folder removes.
// - When a signal that ends the program by default arrives (Ctrl+C, kill, a closed terminal,
//   and the rest of their kind), the handler removes every file still being written, puts the
//   completed new targets on the disk and gives them their names, before the program ends.
#pragma once

#include <string_view>

namespace platform {

// The most files being written in place (created or emptied under their own names) that can
// be watched at once; a file beyond them is simply not watched.
inline constexpr int UNFINISHED_FILE_SLOTS = 8;

// Watches the file at `path` (as the system knows it) from now on; returns its slot, or
// -1 when every slot is taken or the path is too long to keep.
int watch_unfinished_file(std::string_view path);

// The file of `slot` is complete (or its writer removes it itself): it is no longer
// removed when the program is stopped. -1 is ignored.
void forget_unfinished_file(int slot);

// A new target in the folder open as `folder_fd`, written as `temporary` and to be named
// `name` (names within that folder). Returns its slot, or -1 when there is no memory for it
// or a name is too long. From now on a stop removes the temporary file.
// With `replaces`, `name` is an existing file whose place it takes.
int hold_new_target(int folder_fd, std::string_view temporary, std::string_view name,
                    bool replaces = false);
// The target of `slot` is complete: a stop names it (after putting it on the disk).
void new_target_complete(int slot);
// The target of `slot` has been named, or removed: the slot is free again. -1 is ignored.
void release_new_target(int slot);
// Whether the target of `slot` has been completed.
bool is_new_target_complete(int slot);

// Gives the complete file `temporary` of the folder open as `folder_fd` the name `name` in
// that folder, never replacing a file that has that name (unless it `replaces` it): 0, or the
// system's error number (EEXIST when the name is taken). Uses nothing but system calls, so a
// signal handler may.
int name_new_target(int folder_fd, const char* temporary, const char* name, bool replaces = false);

// Called from the signal handler, so it does nothing but system calls: removes every file
// still being written, flushes the file system of each folder that has completed targets
// waiting, then names them.
void settle_unfinished_files();

}  // namespace platform
