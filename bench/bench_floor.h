// The floor a job of ORVU is measured against: the least work that keeps ORVU's promise for
// the same targets. Every input byte is read (by `cat`, one process), and every target is
// written as ORVU writes it: under a temporary name of its own in the target's folder
// (created exclusively), then one flush of the folder's file system, then each given its name
// without replacing anything, then one flush of the folder, so that the names are on the disk
// too. Nothing else: no parsing, no formatting, no messages.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_process.h"

namespace bench {

// One target of a job: its name in the folder and its bytes.
struct Target {
  std::string name;
  std::string bytes;
};

// Writes `targets` into the folder `dir` as the floor does (see above); false when the disk
// refused a step.
inline bool write_durably(const std::string& dir, const std::vector<Target>& targets) {
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  bool ok = true;
  std::vector<std::string> temporaries;
  temporaries.reserve(targets.size());
  for (std::size_t k = 0; k < targets.size(); ++k) {
    temporaries.push_back(".floor-" + std::to_string(k) + ".tmp");
    const int fd =
        openat(folder, temporaries.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      ok = false;
      continue;
    }
    const std::string& bytes = targets[k].bytes;
    ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ok;
    ok = close(fd) == 0 && ok;
  }
  ok = syncfs(folder) == 0 && ok;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    ok = renameat2(folder, temporaries[k].c_str(), folder, targets[k].name.c_str(),
                   RENAME_NOREPLACE) == 0 &&
         ok;
  }
  ok = fsync(folder) == 0 && ok;
  close(folder);
  return ok;
}

// The time of the floor: `cat` reading every one of `inputs` (paths), and `targets` written
// into `dir` as above.
inline double floor_seconds(const std::string& cat, const std::vector<std::string>& inputs,
                            const std::string& dir, const std::vector<Target>& targets) {
  return seconds_of([&] {
    run(cat, inputs, "", "/dev/null");
    write_durably(dir, targets);
  });
}

}  // namespace bench
