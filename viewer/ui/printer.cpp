#include "viewer/ui/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/child_process.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

namespace {

constexpr std::string_view NOT_PRINTED = "Not printed: ";
constexpr std::string_view STOPPED_TAKING = "the printer stopped taking it";
constexpr std::string_view WRITE_ERROR = "printer write error";
constexpr std::string_view DEFAULT_PATH = "/usr/bin:/bin";
// How long one look at a printer that is not taking bytes (or at a command that has not
// ended yet) lasts before Esc is looked for again.
constexpr int LOOK_MS = 20;
// How long a print command stopped by the user is given to end before it is killed.
constexpr double STOP_GRACE_SECONDS = 0.5;

// A reader that has gone away is an error of the write, not a signal that ends the viewer.
class BrokenPipeIgnored {
 public:
  BrokenPipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~BrokenPipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
  BrokenPipeIgnored(const BrokenPipeIgnored&) = delete;
  BrokenPipeIgnored& operator=(const BrokenPipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

// Writes `bytes` to `fd`, which never blocks: while it takes nothing, it is waited for in
// short looks and `stop` is asked in between. `error` gets the reason of a failure.
SendResult write_polled(int fd, std::string_view bytes, const StopCheck& stop, int& error) {
  BrokenPipeIgnored pipe_errors;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
      return SendResult::Failed;
    }
    if (stop && stop()) return SendResult::Stopped;
    pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, 1, LOOK_MS);
  }
  return SendResult::Sent;
}

void set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::string incomplete(int error) {
  return std::string(PRINTOUT_INCOMPLETE) +
         std::string(error == EPIPE ? STOPPED_TAKING : WRITE_ERROR);
}

class FileJob : public PrinterJob {
 public:
  FileJob(int fd, std::string path, bool created)
      : fd_(fd), path_(std::move(path)), created_(created) {}
  ~FileJob() override { close_file(); }

  SendResult send(std::string_view bytes, const StopCheck& stop) override {
    if (fd_ < 0) return SendResult::Failed;
    if (bytes.empty()) return SendResult::Sent;
    sent_ = true;
    const SendResult result = write_polled(fd_, bytes, stop, error_);
    if (result == SendResult::Failed) failed_ = true;
    return result;
  }

  std::string finish(const StopCheck&) override {
    close_file();
    return failed_ ? incomplete(error_) : std::string();
  }

  void cancel() override { close_file(); }

 private:
  void close_file() {
    if (fd_ < 0) return;
    if (::close(fd_) != 0 && errno != EINTR && !failed_) {
      failed_ = true;
      error_ = errno;
    }
    fd_ = -1;
    // A printout that never began leaves no empty file of ours behind.
    if (created_ && !sent_) ::unlink(path_.c_str());
  }

  int fd_;
  std::string path_;
  bool created_;
  bool sent_ = false;
  bool failed_ = false;
  int error_ = 0;
};

class CommandJob : public PrinterJob {
 public:
  CommandJob(std::string program, std::vector<std::string> args)
      : program_(std::move(program)), args_(std::move(args)) {}
  ~CommandJob() override { cancel(); }

  SendResult send(std::string_view bytes, const StopCheck& stop) override {
    if (bytes.empty()) return SendResult::Sent;
    if (finished_) return SendResult::Failed;
    if (!started_) start();
    if (input_ < 0) return SendResult::Failed;
    // While the pipe is full, the command may also have ended without reading on.
    bool ended = false;
    const SendResult result = write_polled(
        input_, bytes,
        [&] {
          ended = child_.poll().has_value();
          return ended || (stop && stop());
        },
        error_);
    if (result == SendResult::Failed || ended) {
      // The command went away, or stopped reading: the rest cannot reach it.
      failed_ = true;
      close_input();
      return SendResult::Failed;
    }
    return result;
  }

  std::string finish(const StopCheck& stop) override {
    if (finished_) return message_;
    finished_ = true;
    if (!started_) return message_;
    close_input();
    // The command may take its time to hand the printout on; Esc ends the wait.
    std::optional<int> status;
    while (child_.started() && !(status = child_.poll())) {
      if (stop && stop()) {
        child_.stop(STOP_GRACE_SECONDS);
        close_errors();
        return message_;
      }
      sleep_ms(LOOK_MS);
    }
    // What the command never read is still in the pipe, which we keep a reading end of.
    int unread = 0;
    if (reader_ >= 0 && ::ioctl(reader_, FIONREAD, &unread) != 0) unread = 0;
    if (status && *status != 0) {
      message_ = reason();
    } else if ((failed_ || unread > 0) && message_.empty()) {
      message_ = std::string(PRINTOUT_INCOMPLETE) + program_name() + " stopped taking it";
    }
    close_errors();
    return message_;
  }

  void cancel() override {
    finished_ = true;
    close_input();
    if (child_.started()) child_.stop(STOP_GRACE_SECONDS);
    close_errors();
  }

 private:
  static void sleep_ms(int ms) {
    timespec t{0, ms * 1000000L};
    ::nanosleep(&t, nullptr);
  }

  // The command's name as it complains ("lp: ..."), without its folder.
  std::string program_name() const { return program_.substr(program_.rfind('/') + 1); }

  // Starts the command with a pipe on its standard input, its output thrown away and its
  // complaints kept in a file of their own (never on the viewer's screen).
  void start() {
    started_ = true;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
      message_ = std::string(NOT_PRINTED) + std::strerror(errno);
      return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvuman-lp-XXXXXX";
    errors_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (errors_ >= 0) ::unlink(pattern.c_str());

    // Called by its bare name, so that what it says reads "lp: ..." on the key line.
    platform::ChildOptions options;
    options.args = args_;
    options.name = program_name();
    options.input = platform::ChildStream::descriptor(pipe_fds[0]);
    options.output = platform::ChildStream::null();
    options.errors =
        errors_ >= 0 ? platform::ChildStream::descriptor(errors_) : platform::ChildStream::null();
    child_ = platform::ChildProcess::start(program_, options);
    if (!child_.started()) {
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      message_ = std::string(NOT_PRINTED) + std::strerror(child_.error());
      return;
    }
    // The reading end stays open here too, so that what the command leaves unread can be
    // counted when it ends; its end is then seen by its ending, not by a broken pipe.
    reader_ = pipe_fds[0];
    input_ = pipe_fds[1];
    set_nonblocking(input_);
  }

  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void close_errors() {
    if (errors_ >= 0) ::close(errors_);
    errors_ = -1;
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
  }

  // The first line the command complained with, or its way of ending.
  std::string reason() {
    std::string said;
    if (errors_ >= 0 && ::lseek(errors_, 0, SEEK_SET) == 0) {
      char buffer[512];
      const ssize_t n = ::read(errors_, buffer, sizeof buffer);
      if (n > 0) said.assign(buffer, static_cast<std::size_t>(n));
    }
    said = said.substr(0, said.find('\n'));
    // The key line ends the message with its own full stop.
    while (!said.empty() && (said.back() == '.' || said.back() == ' ' || said.back() == '\r')) {
      said.pop_back();
    }
    if (said.empty()) said = program_ + " did not take the printout";
    return std::string(NOT_PRINTED) +
           fit_complaint(said, program_name(), MESSAGE_ROOM - NOT_PRINTED.size());
  }

  std::string program_;
  std::vector<std::string> args_;
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
  int error_ = 0;
  platform::ChildProcess child_;
  int input_ = -1;
  int reader_ = -1;
  int errors_ = -1;
  std::string message_;
};

}  // namespace

std::string fit_complaint(std::string_view said, std::string_view program, std::size_t room) {
  if (said.size() <= room) return std::string(said);
  for (const std::string& prefix : {std::string(program) + ": ", std::string("Error - ")}) {
    if (said.starts_with(prefix)) said.remove_prefix(prefix.size());
  }
  if (said.size() <= room) return std::string(said);
  constexpr std::string_view CUT = "..";
  const std::size_t keep = room > CUT.size() ? room - CUT.size() : 0;
  // The last blank that leaves whole words within the room; a single word longer than the
  // room is cut where the room ends.
  std::size_t end = said.substr(0, keep + 1).find_last_of(' ');
  if (end == std::string_view::npos || end == 0) end = keep;
  std::string_view kept = said.substr(0, end);
  while (!kept.empty() && std::string_view(" ,;:-").find(kept.back()) != std::string_view::npos) {
    kept.remove_suffix(1);
  }
  return std::string(kept) + std::string(CUT);
}

std::unique_ptr<PrinterJob> FilePrinter::open() {
  struct stat st {};
  const bool existed = ::stat(path_.c_str(), &st) == 0;
  // Opened without waiting, so that a pipe nobody reads is "not ready" instead of a hang;
  // the writes never wait either: a device that is not taking bytes is waited for in short
  // looks, between which Esc is read.
  const int fd = ::open(path_.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<FileJob>(fd, path_, !existed);
}

std::unique_ptr<PrinterJob> CommandPrinter::open() {
  if (::access(program_.c_str(), X_OK) != 0) return nullptr;
  return std::make_unique<CommandJob>(program_, args_);
}

std::unique_ptr<Printer> printer_from_environment() {
  const char* named = std::getenv(std::string(PRINTER_VARIABLE).c_str());
  if (named != nullptr && *named != '\0') return std::make_unique<FilePrinter>(named);
  const char* path = std::getenv("PATH");
  if (std::optional<std::string> lp = platform::find_on_path("lp", path ? path : DEFAULT_PATH)) {
    return std::make_unique<CommandPrinter>(*lp, std::vector<std::string>{"-s", "-o", "raw"});
  }
  return std::make_unique<NoPrinter>();
}

}  // namespace orvuman
