/*
 * Starts another program with posix_spawn, its streams, folder and signal defaults chosen by the
 * caller, and follows it until it ends. A positive pid_ means a child not yet reaped. Reaping it
 * stores the exit status and sets pid_ to -1, so later calls answer from the stored value and
 * never signal a number the system may have reused. Two helpers look up a program in a
 * colon-separated folder list and find the folder of the running executable.
 */
#include "platform/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace platform {

namespace {

// Adds what the child's stream `target` (0, 1 or 2) is to be.
bool add_stream(posix_spawn_file_actions_t& actions, const ChildStream& stream, int target) {
  // The actions run in the child in the order they were added, so an errors stream naming
  // descriptor 1 follows wherever output was already sent.
  switch (stream.kind) {
    case ChildStream::Kind::Inherit:
      return true;
    case ChildStream::Kind::Null:
      return posix_spawn_file_actions_addopen(&actions, target, "/dev/null",
                                              target == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
    case ChildStream::Kind::Descriptor:
      return posix_spawn_file_actions_adddup2(&actions, stream.fd, target) == 0;
  }
  return false;
}

void sleep_seconds(double seconds) {
  // 2.5 becomes 2 s and 500,000,000 ns. nanosleep writes the time left back into t, so a sleep cut
  // short by a signal resumes instead of starting over.
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

// As a shell reports it: exit code 3 gives 3, death by signal 9 gives 137.
int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

ChildProcess ChildProcess::start(const std::string& path, const ChildOptions& options) {
  ChildProcess child;
  std::vector<std::string> words = options.args;
  words.insert(words.begin(), options.name.empty() ? path : options.name);
  // Pointers are taken only once words is complete, since inserting could move the strings.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    child.error_ = ENOMEM;
    return child;
  }
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    child.error_ = ENOMEM;
    return child;
  }
  bool ready = add_stream(actions, options.input, 0) && add_stream(actions, options.output, 1) &&
               add_stream(actions, options.errors, 2);
  if (ready && !options.working_dir.empty()) {
    ready = posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str()) == 0;
  }
  // Ignored signals stay ignored across exec, so those listed are reset explicitly; without the
  // flag the set has no effect.
  if (ready && !options.default_signals.empty()) {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : options.default_signals) sigaddset(&defaults, s);
    ready = posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF) == 0;
  }
  if (!ready) {
    child.error_ = ENOMEM;
  } else {
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno.
    child.error_ = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    if (child.error_ == 0) child.pid_ = pid;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// The source gives up its pid, so its destructor does not stop the child now held here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      error_(other.error_),
      status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // A child already held is ended and reaped before its pid is overwritten.
    if (pid_ > 0) stop();
    pid_ = std::exchange(other.pid_, -1);
    error_ = other.error_;
    status_ = std::exchange(other.status_, std::nullopt);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) stop();
}

void ChildProcess::finished(int wait_status) {
  status_ = exit_status_of(wait_status);
  pid_ = -1;
}

// usage is filled only by the call that reaps the child.
int ChildProcess::wait(rusage* usage) {
  if (pid_ <= 0) return status_.value_or(-1);
  int wait_status = 0;
  rusage ignored{};
  while (wait4(pid_, &wait_status, 0, usage ? usage : &ignored) < 0) {
    if (errno != EINTR) {  // a window-size change, say: go on waiting
      pid_ = -1;
      return -1;
    }
  }
  finished(wait_status);
  return *status_;
}

// A stop or continue leaves pid_ set, so the caller can wait again.
ChildProcess::Change ChildProcess::wait_for_change() {
  if (pid_ <= 0) return Change::Ended;
  int wait_status = 0;
  while (waitpid(pid_, &wait_status, WUNTRACED | WCONTINUED) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      return Change::Ended;
    }
  }
  if (WIFSTOPPED(wait_status)) return Change::Stopped;
  if (WIFCONTINUED(wait_status)) return Change::Continued;
  finished(wait_status);
  return Change::Ended;
}

void ChildProcess::resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

std::optional<int> ChildProcess::poll() {
  if (pid_ <= 0) return status_;
  int wait_status = 0;
  // WNOHANG gives 0 while the child runs, leaving status_ empty.
  const pid_t done = waitpid(pid_, &wait_status, WNOHANG);
  if (done == pid_) {
    finished(wait_status);
  } else if (done < 0 && errno != EINTR) {
    pid_ = -1;
    status_ = -1;
  }
  return status_;
}

// Asks with SIGTERM, polls about every 10 ms for the grace period, then sends SIGKILL and blocks
// until the child is reaped.
int ChildProcess::stop(double grace_seconds) {
  if (pid_ <= 0) return status_.value_or(-1);
  kill(pid_, SIGTERM);
  constexpr double STEP = 0.01;
  for (double waited = 0; waited < grace_seconds; waited += STEP) {
    if (poll()) return *status_;
    sleep_seconds(STEP);
  }
  if (poll()) return *status_;
  kill(pid_, SIGKILL);
  return wait();
}

std::optional<std::string> find_on_path(std::string_view name, std::string_view path_variable) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::size_t start = 0;
  // The <= lets a trailing colon or an empty list yield one last empty entry, which means the
  // current folder.
  while (start <= path_variable.size()) {
    std::size_t end = path_variable.find(':', start);
    if (end == std::string_view::npos) end = path_variable.size();
    std::string dir(path_variable.substr(start, end - start));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + std::string(name);
    struct stat st {};
    // Folders can pass the X_OK test too, hence the regular-file check.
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
  // readlink adds no terminating zero, so the length comes from n.
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform
