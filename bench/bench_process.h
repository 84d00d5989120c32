// What the benchmarks do with programs and files: start a program (as a child process,
// never through a shell), time a step, read a file whole, find a program of the system.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace bench {

// Runs `program` with `args` in `dir` (empty: here), standard input from /dev/null and
// standard output into `out` (a path; /dev/null drops it). Returns the exit status, 128 + the
// signal when one ended it, -1 when it could not run. `usage`, when given, receives what the
// child used (its peak memory, for one).
inline int run(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const std::string& out = "/dev/null",
               rusage* usage = nullptr) {
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (o < 0) return -1;
  platform::ChildOptions options;
  options.args = args;
  options.working_dir = dir;
  options.input = platform::ChildStream::null();
  options.output = platform::ChildStream::descriptor(o);
  platform::ChildProcess child = platform::ChildProcess::start(program, options);
  close(o);
  return child.started() ? child.wait(usage) : -1;
}

// The wall time of `step`, in seconds.
inline double seconds_of(const auto& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string read_bytes(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

// The first of `paths` that is an executable program; empty when none is.
inline std::string find_program(std::initializer_list<const char*> paths) {
  for (const char* p : paths) {
    if (access(p, X_OK) == 0) return p;
  }
  return "";
}

}  // namespace bench
