// A target's life, from its temporary file to its name: the one place that keeps the promise
// that a file a teacher finds under a target's name is complete, whatever ends the program.
//
// A new target (or the new contents of a file it replaces) is written under a temporary name
// of this program's own in its folder. Until it is complete it is never named; once complete,
// it waits in the batch for the commit, which puts every complete target of the batch on the
// disk with one flush of each file system, then gives each its name without replacing a file
// that has it (a replacement takes the place of the file it replaces), then flushes each
// folder, so that data and names are on the disk. A target that is dropped (abandoned) loses
// its temporary file; nothing under its name is ever touched.
//
// The state is a table of plain slots, and the commit is made of system calls only, so the
// same commit runs on the ordinary way out and in the handler of a signal that ends the
// program (ending_signals.h). A run killed outright leaves only temporary files, which the
// next run in the folder removes.
//
// The commit works through the primitives of `TargetDisk`: the real disk's are system calls
// (`system_target_disk`); the tests' in-memory file system gives its own, so that what the
// programs do with their targets is the same on both.
#pragma once

#include <limits.h>
#include <signal.h>

#include <cstddef>
#include <string_view>

namespace platform {

// What a commit made of a target.
enum class TargetFate : sig_atomic_t {
  Waiting,     // not committed yet
  Named,       // on the disk under its name
  NameUnsure,  // named, but the disk reported an error when its folder was flushed: the name
               // may not be kept if the computer stops before the disk writes it
  NameTaken,   // another program made a file of its name meanwhile; ours was deleted
  NotKept,     // the disk failed to keep it; it was deleted
  Abandoned,   // dropped before it was complete; its temporary file deleted
};

// The file system operations a commit is made of, on temporary names within a folder.
// `folder` is a folder's descriptor on the disk (a number of its own in memory). Each returns
// 0 or the system's error number. The disk's are system calls only, as a signal handler may
// make.
class TargetDisk {
 public:
  // A number that is the same for two folders on one file system, or -1 when it cannot be
  // told.
  virtual long long device_of(int folder) = 0;
  // Puts all data written to the file system of `folder` on the disk.
  virtual int flush_file_system(int folder) = 0;
  // Puts the data of the one file on the disk.
  virtual int flush_file(int folder, const char* temporary) = 0;
  // Gives the complete file `temporary` the name `name`, never replacing a file of that name
  // unless it `replaces` it (EEXIST when the name is taken). `second_name_left`: the file was
  // named but its temporary name could not be removed.
  virtual int give_name(int folder, const char* temporary, const char* name, bool replaces,
                        bool& second_name_left) = 0;
  virtual int remove(int folder, const char* temporary) = 0;
  // Puts the folder's names on the disk.
  virtual int flush_folder(int folder) = 0;

 protected:
  ~TargetDisk() = default;
};

// The real disk's primitives.
TargetDisk& system_target_disk();

inline constexpr std::size_t TARGET_NAME_CAPACITY = NAME_MAX + 1;

// The targets of one batch. Slots are numbers from 0 on; a freed slot is used again.
class TargetBatch {
 public:
  constexpr TargetBatch() = default;
  ~TargetBatch();
  TargetBatch(const TargetBatch&) = delete;
  TargetBatch& operator=(const TargetBatch&) = delete;

  // A new target in `folder`, to be written as `temporary` and named `name` (names within
  // the folder); with `replaces`, `name` is an existing file whose place it takes. Held
  // before the temporary file is made, so that no moment is left in which a stopped program
  // leaves it behind. Returns its slot, or -1 when there is no memory for it or a name is too
  // long.
  int hold(int folder, std::string_view temporary, std::string_view name, bool replaces = false);
  // The target of `slot` is written whole and closed: the next commit names it.
  void complete(int slot);
  // The target of `slot` is dropped: its temporary file is deleted through `disk` (0, or the
  // error of the delete). One whose delete fails is deleted again at the commit and, failing
  // that, reported there; it is never named.
  int abandon(int slot, TargetDisk& disk);
  // The file of a `hold` could not be made after all: the slot is free again.
  void release(int slot);
  // Refuses the complete target of `slot` its name before the commit: a file of its name
  // (in another case of its letters, say) is there.
  void refuse_name(int slot);

  // The commit: deletes the abandoned targets' files, flushes the file system of each folder
  // that has complete targets once, names them, flushes their folders. With `writing_too`
  // (a signal ends the program) the files still being written are deleted as well. Only
  // system calls, through `disk`: a signal handler may call it. Each target's fate stays in
  // its slot for `take_fate`.
  void commit(TargetDisk& disk, bool writing_too = false);

  // For a slot that the commit settled: its fate, and whether a temporary name of it was left
  // on the disk (a second name of a named target, or an abandoned file that could not be
  // deleted); the slot is free again. Waiting for a slot not settled yet.
  struct Fate {
    TargetFate fate = TargetFate::Waiting;
    bool temporary_left = false;
  };
  Fate take_fate(int slot);
  bool is_complete(int slot) const;

 private:
  struct Slot;
  struct Block;
  Slot* at(int slot) const;
  template <typename Visit>
  void each(Visit visit);
  // The commit is through with `s`: its fate, and whether a temporary file of it was left.
  static void settle(Slot& s, TargetFate fate, bool left);

  // The slot `slot` is free again.
  void freed(int slot);

  Block* volatile first_ = nullptr;
  // No slot before this one is free (for the ordinary path only: a handler frees none).
  int first_free_ = 0;
};

// The batch of this process on the real disk, which the ending signals' handler commits.
TargetBatch& process_target_batch();

// Files written in place, under their own names (a text the viewer sends to a file): one a
// signal ends the program in the middle of is deleted. At most this many are watched at
// once; a file beyond them is simply not watched.
inline constexpr int IN_PLACE_FILE_SLOTS = 8;
// Watches the file at `path` (as the system knows it) from now on; returns its slot, or -1
// when every slot is taken or the path is too long to keep.
int watch_in_place_file(std::string_view path);
// The file of `slot` is complete (or its writer removes it itself). -1 is ignored.
void forget_in_place_file(int slot);

}  // namespace platform
