// The floors a job of ORVU is measured against: the least work that keeps ORVU's promise for
// the same targets. Two of them:
// - The team's floor, a C program of the shared folder (bench/CMakeLists.txt builds it): one
//   process that reads every course and roster file of the folder whole, then writes the targets'
//   bytes under temporary names created exclusively, flushes the file system once, names each
//   without replacing anything, and flushes the folder.
// - The project's own: every input byte read by `cat` (one process), and every target written
//   by the benchmark's own process as ORVU writes it (write_durably below), with the same
//   promise. Nothing else: no parsing, no formatting, no messages.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

// The team's floor program, or empty when it was not built (its source is not there).
inline std::string shared_floor_program() {
  const std::string program = ORVU_SHARED_FLOOR_PROGRAM;
  return !program.empty() && access(program.c_str(), X_OK) == 0 ? program : "";
}

// Writes `targets` into the file `path` as the team's floor reads them: each one's name, a
// NUL, its length in 8 bytes (as the machine holds a number), its bytes. False when it
// could not be written.
inline bool write_floor_blob(const std::string& path, const std::vector<Target>& targets) {
  std::string blob;
  for (const Target& t : targets) {
    blob += t.name;
    blob += '\0';
    const std::uint64_t size = t.bytes.size();
    char length[sizeof size];
    std::memcpy(length, &size, sizeof size);
    blob.append(length, sizeof length);
    blob += t.bytes;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, blob.data(), blob.size()) == static_cast<ssize_t>(blob.size());
  ok = close(fd) == 0 && ok;
  return ok;
}

// The time of the team's floor `floor` in the folder `dir`, whose targets are in `blob`
// (write_floor_blob); a negative time when it failed.
inline double shared_floor_seconds(const std::string& floor, const std::string& dir,
                                   const std::string& blob) {
  int status = 0;
  const double t = seconds_of([&] { status = run(floor, {dir, blob}, "", "/dev/null"); });
  return status == 0 ? t : -1;
}

}  // namespace bench
