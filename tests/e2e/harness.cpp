/*
 * Runs programs for the tests as child processes, either on three pipes with all output captured,
 * or on a pseudo-terminal that a test types into. Both ways lay out arguments and environment
 * before forking, and both report the end of a child as a shell would. A piped run is one call
 * that feeds, drains and reaps the child. A terminal session lives across calls: sending, reading
 * and waiting all add what arrives to one growing output text, which searches never shorten. The
 * remaining helpers prepare scratch folders and files and turn raw terminal output or modes into
 * comparable text.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

double seconds_since(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// An exit code passes through and death by a signal becomes 128 plus its number, so SIGTERM (15)
// gives 143. A program that itself exits with 143 looks the same.
int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// Everything the child needs is prepared before fork, so that the child only calls
// async-signal-safe functions before exec.
struct ExecPlan {
  // The two text vectors own the strings that argv and envp point into, so they must not change
  // once the pointers are taken, and a plan must not be copied and used in place of its original.
  std::vector<std::string> argv_text;
  std::vector<std::string> env_text;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string working_dir;

  ExecPlan(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
           const EnvChanges& changes)
      : working_dir(dir) {
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    // "NAME=value" replaces a variable and a bare "NAME" removes it. Changes apply in order, so
    // the later of two for one name wins.
    for (const std::string& change : changes) {
      const std::string name = change.substr(0, change.find('='));
      // The comparison includes the "=", so a change to HOME leaves a variable such as HOMEPATH
      // alone.
      std::erase_if(env_text, [&](const std::string& v) {
        return v.compare(0, name.size() + 1, name + "=") == 0;
      });
      if (change.find('=') != std::string::npos) env_text.push_back(change);
    }
    // Pointers are taken only after the last insertion, since a growing vector moves its strings.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& v : env_text) envp.push_back(v.data());
    envp.push_back(nullptr);
  }

  // In the child: never returns.
  [[noreturn]] void exec() {
    // The folder is entered first, so a relative program path counts from there; execve does not
    // search PATH. _exit skips the exit handlers and the stdio buffers copied from the parent,
    // which would otherwise be written twice.
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
};

void set_nonblocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

Captured run_captured(const std::string& program, const std::vector<std::string>& args,
                      const std::string& working_dir, std::string_view stdin_bytes,
                      const EnvChanges& env, double timeout_seconds) {
  return run_interrupted(program, args, working_dir, stdin_bytes, Interruption{}, env,
                         timeout_seconds);
}

// One loop writes the input and drains both outputs, so neither process can block for good on a
// full pipe. The loop ends when both outputs reach their end, not when the child exits: a
// grandchild that holds one open keeps it going until the timeout. If a pipe or the fork fails,
// the result comes back as it was constructed.
Captured run_interrupted(const std::string& program, const std::vector<std::string>& args,
                         const std::string& working_dir, std::string_view stdin_bytes,
                         const Interruption& stop, const EnvChanges& env, double timeout_seconds) {
  Captured result;
  ExecPlan plan(program, args, working_dir, env);
  // Close-on-exec, so that a child started meanwhile by another thread does not keep them.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0)
    return result;
  // The write then fails with EPIPE, which the loop takes as the end of the input. The setting
  // covers the whole test process and passes to the child through execve.
  signal(SIGPIPE, SIG_IGN);  // a child that ends without reading its input is no failure here

  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // The copies made by dup2 do not carry close-on-exec, so 0, 1 and 2 stay open in the new
    // program.
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    plan.exec();
  }
  // The parent must give up the child's ends: while it held a write end itself, reading would
  // never reach the end of the output.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  int in_fd = in_pipe[1];
  const int out_fd = out_pipe[0], err_fd = err_pipe[0];
  // A blocking write of more than the pipe can hold would stop the draining of the outputs, and
  // both processes could wait on each other.
  set_nonblocking(in_fd);

  std::size_t written = 0;
  // With nothing to send, closing at once lets the child read end of file.
  if (stdin_bytes.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  const auto start = SteadyClock::now();
  std::size_t seen = 0, searched = 0;  // occurrences of stop.after_output, and where to look on
  // The flag makes sure the signal is sent only once.
  const auto interrupt = [&] {
    result.interrupted = true;
    kill(pid, stop.signal);
  };
  while (out_open || err_open) {
    // The limit counts from the start of the run, not from the last output. A child killed here
    // normally reports 128 + 9 = 137.
    double left = timeout_seconds - seconds_since(start);
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // The clock decides only when no text to wait for is given; otherwise the output search below
    // does.
    const bool timed_stop = stop.signal != 0 && !result.interrupted && stop.after_output.empty();
    if (timed_stop) {
      const double until_stop = stop.after_seconds - seconds_since(start);
      if (until_stop <= 0) {
        interrupt();
        continue;
      }
      // Wakes the loop at the moment of the stop: with 10 s left and a stop due in 0.3 s it waits
      // 0.3 s, and the next pass sends the signal.
      left = std::min(left, until_stop);
    }
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out_fd, POLLIN, 0};
    if (err_open) fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    // Splits the seconds for ppoll: 2.25 becomes 2 s and 250,000,000 ns.
    const timespec wait{
        static_cast<time_t>(left),
        static_cast<long>((left - static_cast<double>(static_cast<time_t>(left))) * 1e9)};
    const int ready = ppoll(fds, n, &wait, nullptr);
    // After EINTR the loop below finds every revents still 0 and does nothing, and the time left
    // is worked out anew.
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      // Hang-ups and errors pass this test too; the read or write that follows then tells what
      // happened.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t w = write(in_fd, stdin_bytes.data() + written, stdin_bytes.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A child that no longer reads counts as fully fed, so that the pipe is closed just below.
        if (w < 0 && errno != EAGAIN && errno != EINTR) written = stdin_bytes.size();
        if (written >= stdin_bytes.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      if (r > 0) {
        (fds[i].fd == out_fd ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
        if (fds[i].fd != out_fd || stop.signal == 0 || result.interrupted ||
            stop.after_output.empty())
          continue;
        // The search runs over all output so far, not just this read, so a text split between two
        // reads is found. Matches do not overlap: "aa" occurs twice in "aaaa".
        for (std::size_t at;
             (at = result.out.find(stop.after_output, searched)) != std::string::npos;) {
          ++seen;
          searched = at + stop.after_output.size();
        }
        if (seen >= static_cast<std::size_t>(stop.occurrences)) interrupt();
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        (fds[i].fd == out_fd ? out_open : err_open) = false;
      }
    }
  }
  // Still open if the child closed its outputs before taking all its input, or if time ran out.
  if (in_fd >= 0) close(in_fd);
  close(out_fd);
  close(err_fd);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  result.status = status_of(wait_status);
  return result;
}

// forkpty gives the child a session of its own with the new terminal as its controlling terminal
// and standard streams, already at the given size. TERM comes first in the changes, so the
// caller's list can override it.
PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       const std::string& working_dir, int rows, int cols, const EnvChanges& env) {
  EnvChanges changes = {"TERM=xterm-256color"};
  changes.insert(changes.end(), env.begin(), env.end());
  ExecPlan plan(program, args, working_dir, changes);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) {
    master_ = -1;
    return;
  }
  if (pid == 0) plan.exec();
  pid_ = pid;
  set_nonblocking(master_);
}

// Kills and reaps a program still running, so that no test leaves one behind. After wait_exit has
// reaped it, the pid may belong to another process and must not be signalled.
PtySession::~PtySession() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    int wait_status = 0;
    while (waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
}

std::string PtySession::terminal_name() const {
  if (master_ < 0) return "";
  char name[256];
  return ptsname_r(master_, name, sizeof name) == 0 ? name : "";
}

// Reaches the child process alone, whereas a Ctrl+C sent as a byte goes through the terminal to
// its foreground process group.
bool PtySession::signal(int sig) {
  return pid_ > 0 && !exited_ && kill(pid_, sig) == 0;
}

// On false, part of the bytes may already have been sent. The 10 seconds count from the start of
// the call and are checked only when the terminal takes no more.
bool PtySession::send(std::string_view bytes) {
  std::size_t done = 0;
  const auto start = SteadyClock::now();
  while (done < bytes.size()) {
    const ssize_t w = write(master_, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      read_some(0.01);  // let the program drain its output so that it reads again
      if (seconds_since(start) > 10) return false;
    } else {
      return false;
    }
  }
  return true;
}

// True means the terminal is still usable, not that something arrived: a timeout or an interrupted
// call also gives true.
bool PtySession::read_some(double timeout_seconds) {
  if (master_ < 0) return false;
  pollfd fd{master_, POLLIN, 0};
  // Never a negative wait, which poll takes for none at all: a time left computed a moment
  // too late must not make the test wait for ever.
  const int ready = poll(&fd, 1, std::max(0, static_cast<int>(timeout_seconds * 1000)));
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[65536];
  const ssize_t r = read(master_, buffer, sizeof buffer);
  if (r > 0) {
    output_.append(buffer, static_cast<std::size_t>(r));
    return true;
  }
  if (r < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  return false;  // EIO: every process on the terminal has closed it
}

// Text that arrived before the call counts as well. To wait for something new, such as a second
// prompt, take the output's size before sending and pass it as `from`.
bool PtySession::read_until(std::string_view text, double timeout_seconds, std::size_t from) {
  const auto start = SteadyClock::now();
  while (true) {
    if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
    const double left = timeout_seconds - seconds_since(start);
    if (left <= 0) return false;
    if (!read_some(std::min(left, 0.05))) {
      return output_.size() > from && output_.find(text, from) != std::string::npos;
    }
  }
}

// Keeps collecting for the whole time whatever arrives, and stops early only when the terminal is
// gone.
void PtySession::read_for(double seconds) {
  const auto start = SteadyClock::now();
  while (seconds_since(start) < seconds) {
    if (!read_some(std::min(seconds - seconds_since(start), 0.05))) break;
  }
}

// Reads between checks, because a program blocked on a full terminal could not exit. A timeout
// gives -1 and leaves the program running, so a later call can wait again; once it has ended,
// further calls return the stored status.
int PtySession::wait_exit(double timeout_seconds) {
  if (exited_) return status_;
  if (pid_ <= 0) return -1;
  const auto start = SteadyClock::now();
  while (true) {
    int wait_status = 0;
    const pid_t done = waitpid(pid_, &wait_status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      wait_status_ = wait_status;
      status_ = status_of(wait_status);
      // Take the last bytes still in the terminal.
      while (true) {
        pollfd fd{master_, POLLIN, 0};
        // Ends after 50 ms of silence, in case another process still holds the terminal open.
        if (poll(&fd, 1, 50) <= 0) break;
        char buffer[65536];
        const ssize_t r = read(master_, buffer, sizeof buffer);
        if (r <= 0) break;
        output_.append(buffer, static_cast<std::size_t>(r));
      }
      return status_;
    }
    if (seconds_since(start) > timeout_seconds) return -1;
    read_some(0.02);
  }
}

// Asks stty about the terminal from outside, so the program running on it is not disturbed by
// typed input. Empty when there is no terminal or stty fails.
std::string terminal_modes(const std::string& terminal_name) {
  if (terminal_name.empty()) return "";
  const Captured stty = run_captured("/bin/stty", {"-a", "-F", terminal_name}, "", "");
  return stty.status == 0 ? stty.out : "";
}

// Leaves text that can be searched: "\x1b[2;5HName\x1b[0m\r\n" becomes "\nName\n", the position
// turned into a line break, the colour reset and carriage return dropped.
std::string strip_escapes(std::string_view raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\x1b' && i + 1 < raw.size()) {
      const char kind = raw[i + 1];
      if (kind == '[') {  // CSI: parameters up to a final byte 0x40..0x7E
        std::size_t j = i + 2;
        while (j < raw.size() && !(raw[j] >= 0x40 && raw[j] <= 0x7E)) ++j;
        const char final_byte = j < raw.size() ? raw[j] : 0;
        // A cursor position or erase means a new place on the screen: a line break keeps
        // texts from different places apart.
        if (final_byte == 'H' || final_byte == 'J') text += '\n';
        // Stays on the final byte, which the loop's own step then passes. A sequence cut off by
        // the end of the text ends the loop.
        i = j;
      } else if (kind == ']') {  // OSC up to BEL or ST
        std::size_t j = i + 2;
        while (j < raw.size() && raw[j] != '\a' && !(raw[j] == '\x1b' && j + 1 < raw.size())) ++j;
        i = j;
      } else {
        i += 1;  // two-byte sequence (ESC 7, ESC 8, ...)
      }
      continue;
    }
    if (c == '\r' || c == '\a') continue;
    text += c;
  }
  return text;
}

// Whatever an earlier run left under this name is deleted, so tests that may run at the same time
// need different names.
std::string make_scratch_dir(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(ORVU_SCRATCH_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is caught here too, as the stream is already in a failed
  // state.
  if (!out) throw std::runtime_error("cannot write fixture " + path);
}

// A file that is missing or cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string version_text_after(const std::string& name_and_version) {
  const std::string license = read_file(std::string(ORVU_SOURCE_DIR) + "/LICENSE");
  const std::string copyright = license.substr(license.find("Copyright"));
  return name_and_version + "\n" + copyright.substr(0, copyright.find('\n') + 1) +
         "License MIT: <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace e2e
