#include "viewer/ui/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/child_process.h"

namespace orvuman {

namespace {

constexpr std::string_view WRITE_ERROR = "Printer write error";
constexpr std::string_view NOT_PRINTED = "Not printed: ";
constexpr std::string_view DEFAULT_PATH = "/usr/bin:/bin";

// Writes all of `bytes` to `fd`; a reader that has gone away is an error, not a signal.
bool write_all(int fd, std::string_view bytes) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  bool ok = true;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  sigaction(SIGPIPE, &previous, nullptr);
  return ok;
}

class FileJob : public PrinterJob {
 public:
  FileJob(int fd, std::string path, bool created)
      : fd_(fd), path_(std::move(path)), created_(created) {}
  ~FileJob() override { finish(); }

  void send(std::string_view bytes) override {
    if (fd_ < 0 || bytes.empty()) return;
    sent_ = true;
    if (!write_all(fd_, bytes)) failed_ = true;
  }

  std::string finish() override {
    if (fd_ >= 0) {
      if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
      fd_ = -1;
      // A printout that never began leaves no empty file of ours behind.
      if (created_ && !sent_) ::unlink(path_.c_str());
    }
    return failed_ ? std::string(WRITE_ERROR) : std::string();
  }

 private:
  int fd_;
  std::string path_;
  bool created_;
  bool sent_ = false;
  bool failed_ = false;
};

class CommandJob : public PrinterJob {
 public:
  CommandJob(std::string program, std::vector<std::string> args)
      : program_(std::move(program)), args_(std::move(args)) {}
  ~CommandJob() override { finish(); }

  void send(std::string_view bytes) override {
    if (bytes.empty() || finished_) return;
    if (!started_) start();
    if (input_ >= 0 && !write_all(input_, bytes)) {
      ::close(input_);
      input_ = -1;
    }
  }

  std::string finish() override {
    if (finished_) return message_;
    finished_ = true;
    if (!started_) return message_;
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (child_.started() && child_.wait() != 0) message_ = reason();
    if (errors_ >= 0) ::close(errors_);
    errors_ = -1;
    return message_;
  }

 private:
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
    options.name = program_.substr(program_.rfind('/') + 1);
    options.input = platform::ChildStream::descriptor(pipe_fds[0]);
    options.output = platform::ChildStream::null();
    options.errors =
        errors_ >= 0 ? platform::ChildStream::descriptor(errors_) : platform::ChildStream::null();
    child_ = platform::ChildProcess::start(program_, options);
    ::close(pipe_fds[0]);
    if (!child_.started()) {
      ::close(pipe_fds[1]);
      message_ = std::string(NOT_PRINTED) + std::strerror(child_.error());
      return;
    }
    input_ = pipe_fds[1];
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
    return std::string(NOT_PRINTED) + said;
  }

  std::string program_;
  std::vector<std::string> args_;
  bool started_ = false;
  bool finished_ = false;
  platform::ChildProcess child_;
  int input_ = -1;
  int errors_ = -1;
  std::string message_;
};

}  // namespace

std::unique_ptr<PrinterJob> FilePrinter::open() {
  struct stat st {};
  const bool existed = ::stat(path_.c_str(), &st) == 0;
  // Opened without waiting, so that a pipe nobody reads is "not ready" instead of a hang;
  // the writes then wait for the device as a printer's do.
  const int fd = ::open(path_.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
