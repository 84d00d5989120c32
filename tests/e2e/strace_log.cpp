/*
 * Runs a program under strace and turns the log's lines into calls that a test can examine or play
 * again. run_traced starts the program with the caller's options, which also say where the log
 * goes; the caller then hands each line of that log to parse_call. Arguments and results stay as
 * strace printed them, quotes and escapes included, until text_of or path_of_descriptor decodes
 * the one that is wanted. No state is kept from one line to the next.
 */
#include "tests/e2e/strace_log.h"

#include <unistd.h>

#include <cstdlib>

namespace e2e {
namespace {

// The bytes a text of strace stands for: \xHH (every byte with -xx), \NNN, \n and the
// other escapes of C.
std::string unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\' || k + 1 == text.size()) {
      bytes += text[k];
      continue;
    }
    const char c = text[++k];
    if (c == 'x' && k + 2 < text.size()) {
      bytes += static_cast<char>(std::strtol(text.substr(k + 1, 2).c_str(), nullptr, 16));
      k += 2;
    } else if (c >= '0' && c <= '7') {
      // Takes at most three octal digits: "\12" gives byte 10, and k stops on the last digit
      // because the loop steps past it.
      std::size_t end = k;
      while (end < text.size() && end < k + 3 && text[end] >= '0' && text[end] <= '7') ++end;
      bytes += static_cast<char>(std::strtol(text.substr(k, end - k).c_str(), nullptr, 8));
      k = end - 1;
    } else {
      static const std::string from = "ntrvfab", to = "\n\t\r\v\f\a\b";
      const std::size_t at = from.find(c);
      // An escaped quote or backslash is not in the table and stands for itself.
      bytes += at == std::string::npos ? c : to[at];
    }
  }
  return bytes;
}

}  // namespace

std::optional<Call> parse_call(const std::string& line) {
  // Skips the process number that strace -f puts before the call.
  std::size_t at = line.find_first_not_of("0123456789 ");
  const std::size_t open = line.find('(', at);
  if (at == std::string::npos || open == std::string::npos) return std::nullopt;
  Call call;
  call.name = line.substr(at, open - at);
  if (call.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    return std::nullopt;
  std::string arg;
  int depth = 0;
  bool quoted = false;
  std::size_t k = open + 1;
  for (; k < line.size(); ++k) {
    const char c = line[k];
    if (quoted) {
      // Copies an escape as a pair, so that \" does not end the string.
      if (c == '\\' && k + 1 < line.size()) {
        arg += c;
        arg += line[++k];
        continue;
      }
      if (c == '"') quoted = false;
      arg += c;
      continue;
    }
    if (c == '"') quoted = true;
    // Commas split only at depth 0, so writev(3</a>, [{iov_base="x", iov_len=1}], 1) gives three
    // arguments.
    if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
    if (c == ']' || c == '}' || c == '>') --depth;
    if (c == ')' && depth == 0) break;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      call.args.push_back(arg);
      arg.clear();
      while (k + 1 < line.size() && line[k + 1] == ' ') ++k;
      continue;
    }
    arg += c;
  }
  if (!arg.empty()) call.args.push_back(arg);
  // Searched from the closing bracket on, so "= " inside an argument is not taken for the result.
  const std::size_t equals = line.find("= ", k);
  if (equals == std::string::npos) return std::nullopt;
  call.result = line.substr(equals + 2);
  // A failed call, or one without a return value, is dropped.
  if (call.result.starts_with("-1") || call.result.starts_with("?")) return std::nullopt;
  return call;
}

std::string path_of_descriptor(const std::string& arg) {
  const std::size_t open = arg.find('<');
  // "3</tmp/a>" gives "/tmp/a"; an argument without a path gives "".
  return open == std::string::npos || arg.back() != '>'
             ? ""
             : unescaped(arg.substr(open + 1, arg.size() - open - 2));
}

std::string text_of(const std::string& arg) {
  // Cutting at the last quote drops the dots strace puts after a shortened string.
  return arg.size() >= 2 && arg.front() == '"' ? unescaped(arg.substr(1, arg.rfind('"') - 1)) : "";
}

Traced run_traced(const std::vector<std::string>& options, const std::string& program,
                  const std::vector<std::string>& args, const std::string& dir,
                  std::string_view input, double timeout_seconds) {
  Traced traced;
  if (access("/usr/bin/strace", X_OK) != 0) {
    traced.cannot = "strace is not installed (tools/debian-packages.txt lists it)";
    return traced;
  }
  std::vector<std::string> all = options;
  all.push_back("--");
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  // The leak checker of a sanitized build cannot work under ptrace: the rest of it can.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // Options already set stay in front, as in "a=1:detect_leaks=0"; the later setting wins.
  const std::string options_of_sanitizer =
      std::string("ASAN_OPTIONS=") + (sanitizer && *sanitizer ? sanitizer + std::string(":") : "") +
      "detect_leaks=0";
  traced.run =
      run_captured("/usr/bin/strace", all, dir, input, {options_of_sanitizer}, timeout_seconds);
  const std::string& err = traced.run.err;
  if (err.find("ptrace") != std::string::npos ||
      err.find("Operation not permitted") != std::string::npos)
    traced.cannot = "strace cannot trace here (ptrace refused): " + err;
  return traced;
}

}  // namespace e2e
