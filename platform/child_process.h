// Starting another program as a child process and waiting for it, as DOS's load-and-execute
// did: the one place where the programs create processes. The program file is started
// directly with its arguments as given; no shell ever sees them.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where one of a child's standard streams comes from or goes to.
struct ChildStream {
  enum class Kind { Inherit, Null, Descriptor };
  Kind kind = Kind::Inherit;
  int fd = -1;  // for Descriptor: an open descriptor of ours, which the child gets as its own

  static ChildStream inherit() { return {}; }
  static ChildStream null() { return {Kind::Null, -1}; }
  static ChildStream descriptor(int fd) { return {Kind::Descriptor, fd}; }
};

struct ChildOptions {
  std::vector<std::string> args;  // the arguments after the program's own name
  std::string name;               // the name the program is given as its own; empty: its path
  std::string working_dir;        // where it runs; empty: where we are
  ChildStream input, output, errors;
  // Signals the child gets with their default action, whatever we do with them meanwhile.
  std::vector<int> default_signals;
};

// A child process of ours. One that is still running when the object goes is stopped and
// waited for, so that none is ever left behind.
class ChildProcess {
 public:
  // Starts the program file `path` (a path, never looked up along PATH).
  static ChildProcess start(const std::string& path, const ChildOptions& options);

  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool started() const { return pid_ > 0 || status_; }
  // Why it could not be started (an errno value); 0 when it was.
  int error() const { return error_; }
  pid_t pid() const { return pid_; }

  // Waits until it ends (through interruptions by signals). Its exit status: the code it
  // ended with, or 128 + the signal that ended it. `usage`, when given, receives what it
  // used. -1 when there is no child.
  int wait(rusage* usage = nullptr);
  // What happened to it while wait_for_change waited.
  enum class Change {
    Ended,      // it ended (or cannot be waited for): its status is there, as wait() gives it
    Stopped,    // a signal stopped it (a job-control stop, kill -STOP)
    Continued,  // it went on after a stop
  };
  // Waits until it ends, stops or goes on after a stop (through interruptions by signals).
  Change wait_for_change();
  // Lets it go on after a stop (SIGCONT).
  void resume();
  // Its exit status when it has ended, without waiting.
  std::optional<int> poll();
  // Ends it: asked to end (SIGTERM), given `grace_seconds`, then killed; and waited for.
  int stop(double grace_seconds = 0.5);

 private:
  void finished(int wait_status);

  pid_t pid_ = -1;
  int error_ = 0;
  std::optional<int> status_;
};

// The exit status of a wait status: the exit code, or 128 + the signal.
int exit_status_of(int wait_status);

// The file named `name` (no "/" in it), executable, in the first folder of `path_variable`
// (folders separated by ":", an empty entry meaning the current folder) that holds one.
std::optional<std::string> find_on_path(std::string_view name, std::string_view path_variable);

// The folder that holds the running program, when the system tells.
std::optional<std::string> own_folder();

}  // namespace platform
