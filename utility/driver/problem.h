// A problem with one file: up to seven lines of text and the kind, which decides the
// question the problem display asks.
#pragma once

#include <string>
#include <vector>

namespace orvu {

enum class ProblemKind {
  None = 0,
  SkipFile = 2,     // this file cannot be processed: "Try the next file? (Y/N) "
  WriteFailed = 3,  // a target cannot be created or written: "Try this file again? (Y/N) "
  Notice = 4,       // information only, no question
};

inline constexpr int MAX_PROBLEM_LINES = 7;

struct Problem {
  ProblemKind kind = ProblemKind::None;
  std::vector<std::string> lines;  // at most MAX_PROBLEM_LINES, in order

  static Problem skip(std::vector<std::string> lines) { return {ProblemKind::SkipFile, std::move(lines)}; }
  static Problem write_failed(std::vector<std::string> lines = {}) {
    return {ProblemKind::WriteFailed, std::move(lines)};
  }
  bool none() const { return kind == ProblemKind::None; }
};

}  // namespace orvu
