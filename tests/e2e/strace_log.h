// Reading what `strace -f -y` logs of a run: the calls one by one, with their arguments as
// strace shows them and the paths of the descriptors they use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {

struct Call {
  std::string name;               // of the system call
  std::vector<std::string> args;  // as strace shows them, escapes and all
  std::string result;
};

// One line of `strace -f -y`: "PID name(args) = result"; none for a line that is no whole
// call, or a call that failed.
std::optional<Call> parse_call(const std::string& line);

// The path a descriptor argument stands for ("3</dir/file>", "AT_FDCWD</dir>"); "" when the
// argument shows none.
std::string path_of_descriptor(const std::string& arg);

// The bytes of a string argument ("\"NAME.ORX\"", or with -xx "\"\\x4e\\x41...\""); "" for an
// argument that is no string.
std::string text_of(const std::string& arg);

// A run under strace: `strace OPTIONS -- PROGRAM ARGS` in `dir`. `cannot` says why strace
// cannot be used here (not installed, or tracing refused), for a skip; empty when it ran.
struct Traced {
  Captured run;
  std::string cannot;
};
Traced run_traced(const std::vector<std::string>& options, const std::string& program,
                  const std::vector<std::string>& args, const std::string& dir,
                  std::string_view input, double timeout_seconds = 60);

}  // namespace e2e
