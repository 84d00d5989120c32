// A problem with one file: up to seven lines of text and the kind, which decides the
// question the problem display asks.
#pragma once

#include <array>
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

  static Problem skip(std::vector<std::string> lines) {
    return {ProblemKind::SkipFile, std::move(lines)};
  }
  static Problem write_failed(std::vector<std::string> lines = {}) {
    return {ProblemKind::WriteFailed, std::move(lines)};
  }
  bool none() const { return kind == ProblemKind::None; }
};

// The run's problem lines: a step that meets a problem fills lines 1, 2, ... and calls
// report_problem, which prints the lines that are not empty and empties them all.
struct ProblemLines {
  std::array<std::string, MAX_PROBLEM_LINES> lines;

  // Line n, counted from 1 (1 to MAX_PROBLEM_LINES).
  std::string& line(int n) { return lines.at(static_cast<std::size_t>(n - 1)); }
  // Puts `text` into the first empty line; false when all seven are in use.
  bool add(std::string text) {
    for (std::string& l : lines) {
      if (l.empty()) {
        l = std::move(text);
        return true;
      }
    }
    return false;
  }
  void add_all(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) add(t);
  }
  bool empty() const {
    for (const std::string& l : lines)
      if (!l.empty()) return false;
    return true;
  }
  void clear() {
    for (std::string& l : lines) l.clear();
  }
};

}  // namespace orvu
