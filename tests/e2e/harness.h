// Running the built programs as a user would: through pipes (a script) or on a
// pseudo-terminal (a person at a terminal). No shell is ever involved: programs are
// started with fork and exec and get their arguments exactly as given.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// Environment changes for a child: "NAME=value" sets NAME, a bare "NAME" removes it.
// Everything else is inherited from the test program.
using EnvChanges = std::vector<std::string>;

struct Captured {
  std::string out;           // everything written to standard output
  std::string err;           // everything written to standard error
  int status = -1;           // exit status; 128 + signal number when a signal ended it
  bool timed_out = false;    // the child was killed after the time limit
  bool interrupted = false;  // the signal of an Interruption was sent while it ran
};

// A run ended from outside, as another process or the system ends one: `signal` is sent
// `after_seconds` after the start or, when `after_output` is given, as soon as standard
// output holds that text `occurrences` times. 0 sends nothing.
struct Interruption {
  int signal = 0;
  double after_seconds = 0;
  std::string after_output;
  int occurrences = 1;
};

// Runs `program` with `args` in `working_dir` ("" keeps the current directory), feeds it
// `stdin_bytes` and then the end of input, and collects its output until it ends. A child
// still running after `timeout_seconds` is killed and reported as timed out.
Captured run_captured(const std::string& program, const std::vector<std::string>& args,
                      const std::string& working_dir, std::string_view stdin_bytes,
                      const EnvChanges& env = {}, double timeout_seconds = 30);
// The same, with the child interrupted as `stop` says; its output is still collected until
// it ends (or the time limit).
Captured run_interrupted(const std::string& program, const std::vector<std::string>& args,
                         const std::string& working_dir, std::string_view stdin_bytes,
                         const Interruption& stop, const EnvChanges& env = {},
                         double timeout_seconds = 30);

// A program running on a pseudo-terminal of the given size, as a person would run it.
// The session keeps everything the program has written; the child is killed (and reaped)
// when the session ends if it has not ended by itself.
class PtySession {
 public:
  PtySession(const std::string& program, const std::vector<std::string>& args,
             const std::string& working_dir, int rows = 25, int cols = 80,
             const EnvChanges& env = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The device name of the terminal's program side (/dev/pts/N).
  std::string terminal_name() const;
  // Sends a signal to the program, as another process (kill) or the system would.
  bool signal(int sig);
  // Types bytes at the terminal, as a person (or the terminal for a special key) would.
  bool send(std::string_view bytes);
  // Reads output until `text` has appeared in the output after `from` (a byte offset into
  // output(); 0 searches all of it) or `timeout_seconds` have passed. True when it appeared.
  bool read_until(std::string_view text, double timeout_seconds = 10, std::size_t from = 0);
  // Reads whatever arrives during `seconds`.
  void read_for(double seconds);
  // Waits for the program to end, reading its output meanwhile; its exit status
  // (128 + signal number after a signal), or -1 when it is still running after the wait.
  int wait_exit(double timeout_seconds = 10);
  // The raw bytes the program wrote to its terminal so far (escape sequences included).
  const std::string& output() const { return output_; }
  bool exited() const { return exited_; }
  // The status as waitpid gave it, to tell a signal (WIFSIGNALED) from an exit with the same
  // number; -1 until the program has ended.
  int wait_status() const { return wait_status_; }

 private:
  // Reads what is available within `timeout_seconds`; false once the terminal is closed.
  bool read_some(double timeout_seconds);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  bool exited_ = false;
  int status_ = -1;
  int wait_status_ = -1;
};

// The modes of a terminal as `stty -a` shows them, read by the real stty from outside the
// program; empty when stty could not read them.
std::string terminal_modes(const std::string& terminal_name);

// Text of the raw terminal output with escape sequences removed and CR dropped: what
// the screen showed line by line, good enough to look for texts in order.
std::string strip_escapes(std::string_view raw);

// Helpers for fixtures: a fresh, empty folder under the scratch area for one test, and
// writing a file with given bytes.
std::string make_scratch_dir(const std::string& name);
void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);

// What `--version` prints after the name and version of either program, GNU style: the
// copyright line of the source's LICENSE, then the licence.
std::string version_text_after(const std::string& name_and_version);

}  // namespace e2e
