/*
 * Launches a program as a child process, waits for it and reports launch failures as RUN_ codes.
 * run_program splits the command tail, puts the path in front as the first argument and holds a
 * SignalsLeftToChild from before the spawn until after the wait, so the process-wide signal
 * actions are changed only for that time. An error from the spawn goes through
 * run_result_of_error. The lookups along a folder list and of the running executable's folder are
 * independent of the launch.
 */
#include "viewer/swap/run_program.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace orvuman {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Ctrl+C and Ctrl+\ at the terminal reach every process on it: while a child runs they
// are ignored here, and the child gets them as the system would give them to it.
class SignalsLeftToChild {
 public:
  // An ignored signal stays ignored across exec, so the child would inherit the SIG_IGN set here;
  // for_child_ records which signals the spawn must put back to their default action.
  SignalsLeftToChild() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigemptyset(&for_child_);
    for (std::size_t i = 0; i < 2; ++i) {
      sigaction(SIGNALS[i], &ignore, &previous_[i]);
      // A signal the viewer was started with ignored stays ignored for its children too.
      if (previous_[i].sa_handler != SIG_IGN) sigaddset(&for_child_, SIGNALS[i]);
    }
  }
  ~SignalsLeftToChild() {
    // previous_[i] belongs to SIGNALS[i]; restoring in the destructor covers the early returns of
    // run_program too.
    for (std::size_t i = 0; i < 2; ++i) sigaction(SIGNALS[i], &previous_[i], nullptr);
  }
  SignalsLeftToChild(const SignalsLeftToChild&) = delete;
  SignalsLeftToChild& operator=(const SignalsLeftToChild&) = delete;

  const sigset_t& defaults_for_child() const { return for_child_; }

 private:
  static constexpr int SIGNALS[2] = {SIGINT, SIGQUIT};
  struct sigaction previous_[2] {};
  sigset_t for_child_{};
};

}  // namespace

int run_result_of_error(int error) {
  switch (error) {
    case 0:
      return RUN_OK;
    case ENOENT:
      return RUN_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return RUN_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return RUN_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN:
      return RUN_NOT_ENOUGH_MEMORY;
    case E2BIG:
      return RUN_BAD_ENVIRONMENT;
    case ENOEXEC:
    case ELIBBAD:
      return RUN_BAD_FORMAT;
    default:
      return RUN_FAILED;
  }
}

std::vector<std::string> split_parameters(std::string_view parameters) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < parameters.size()) {
    while (i < parameters.size() && is_blank(parameters[i])) ++i;
    // Trailing blanks end here; without this check they would add an empty argument.
    if (i >= parameters.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < parameters.size() && (quoted || !is_blank(parameters[i])); ++i) {
      // A quote may open inside a word, so a"b c"d becomes the single argument ab cd; one that is
      // never closed runs to the end of the text.
      if (parameters[i] == '"') {
        quoted = !quoted;
      } else {
        arg += parameters[i];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

int run_program(const std::string& path, std::string_view parameters, bool /*no_swap*/) {
  std::vector<std::string> args = split_parameters(parameters);
  args.insert(args.begin(), path);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change until the spawn is done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  SignalsLeftToChild signals;
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return RUN_NOT_ENOUGH_MEMORY;
  posix_spawnattr_setsigdefault(&attributes, &signals.defaults_for_child());
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return run_result_of_error(error);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) break;  // a window-size change, say: go on waiting
  }
  return RUN_OK;
}

std::optional<std::string> find_on_path(std::string_view name, std::string_view path_variable) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::size_t start = 0;
  // The <= lets an empty last entry count: "/bin:" tries /bin and then the current folder, and an
  // empty list tries the current folder once.
  while (start <= path_variable.size()) {
    std::size_t end = path_variable.find(':', start);
    if (end == std::string_view::npos) end = path_variable.size();
    std::string dir(path_variable.substr(start, end - start));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + std::string(name);
    struct stat st {};
    // Folders usually carry execute permission too, so access alone would accept one.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> own_folder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::nullopt;
  // readlink writes no terminating null, so the string is built from the returned length.
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace orvuman
