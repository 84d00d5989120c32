#include "viewer/launch/run_program.h"

#include <errno.h>
#include <signal.h>

#include "platform/child_process.h"
#include "platform/job_control.h"

namespace orvuman {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// Ctrl+C and Ctrl+\ at the terminal reach every process on it: while a child runs they
// are ignored here, and the child gets them as the system would give them to it.
class SignalsLeftToChild {
 public:
  SignalsLeftToChild() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < 2; ++i) {
      sigaction(SIGNALS[i], &ignore, &previous_[i]);
      // A signal the viewer was started with ignored stays ignored for its children too.
      if (previous_[i].sa_handler != SIG_IGN) for_child_.push_back(SIGNALS[i]);
    }
  }
  ~SignalsLeftToChild() {
    for (std::size_t i = 0; i < 2; ++i) sigaction(SIGNALS[i], &previous_[i], nullptr);
  }
  SignalsLeftToChild(const SignalsLeftToChild&) = delete;
  SignalsLeftToChild& operator=(const SignalsLeftToChild&) = delete;

  const std::vector<int>& defaults_for_child() const { return for_child_; }

 private:
  static constexpr int SIGNALS[2] = {SIGINT, SIGQUIT};
  struct sigaction previous_[2]{};
  std::vector<int> for_child_;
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
    if (i >= parameters.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < parameters.size() && (quoted || !is_blank(parameters[i])); ++i) {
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

int run_program(const std::string& path, std::string_view parameters) {
  SignalsLeftToChild signals;
  platform::ChildOptions options;
  options.args = split_parameters(parameters);
  options.default_signals = signals.defaults_for_child();
  platform::ChildProcess child = platform::ChildProcess::start(path, options);
  if (!child.started()) return run_result_of_error(child.error());
  using Change = platform::ChildProcess::Change;
  for (Change change = Change::Continued; change != Change::Ended;) {
    const unsigned continues = platform::job_control::continues();
    change = child.wait_for_change();
    if (change != Change::Stopped) continue;
    // The program stopped. When the viewer was stopped with it (Ctrl+Z reaches both) and is
    // going on already, so does the program. When it stopped alone, the viewer stops too, so
    // that the shell sees the job stopped and takes the terminal back; both go on when the
    // shell continues the job.
    if (platform::job_control::continues() == continues) platform::job_control::stop_self();
    child.resume();
  }
  return RUN_OK;
}

}  // namespace orvuman
