// Keystrokes from a file descriptor: a person's terminal, or the answers of a script
// through a pipe or a file.
#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/keys.h"

namespace platform {

namespace {

// How long a terminal may take between the bytes of one escape sequence; an Esc
// followed by nothing for this long is the Esc key itself.
constexpr int ESC_WAIT_MS = 50;

double monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

class FdKeySource : public KeySource {
 public:
  explicit FdKeySource(int fd) : fd_(fd), interactive_(isatty(fd) == 1), decoder_(interactive_) {}

  std::optional<Key> poll() override {
    read_available(0);
    return decode_with_esc_wait();
  }

  std::optional<Key> wait(double timeout_seconds) override {
    bool unlimited = timeout_seconds < 0;
    double deadline = monotonic_seconds() + (unlimited ? 0 : timeout_seconds);
    read_available(0);
    for (;;) {
      if (auto k = decode_with_esc_wait()) return k;
      if (ended_) return std::nullopt;
      int wait_ms = -1;
      if (!unlimited) {
        double left = deadline - monotonic_seconds();
        if (left <= 0) return std::nullopt;
        wait_ms = static_cast<int>(left * 1000.0) + 1;
      }
      if (read_available(wait_ms) == Outcome::Interrupted) return std::nullopt;
    }
  }

  bool at_end() override {
    if (!ended_ && !decoder_.has_pending_bytes()) read_available(0);
    return ended_ && !decoder_.has_pending_bytes();
  }

  bool interactive() const override { return interactive_; }

  void discard_type_ahead() override {
    if (!interactive_) return;
    tcflush(fd_, TCIFLUSH);
    while (read_available(0) == Outcome::Read) {
    }
    decoder_.clear();
  }

 private:
  enum class Outcome { Read, Nothing, Interrupted };

  // Reads what the descriptor has, waiting up to `wait_ms` (-1: without limit) for the
  // first byte. Notes the end of the input.
  Outcome read_available(int wait_ms) {
    if (ended_) return Outcome::Nothing;
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) return Outcome::Interrupted;
      ended_ = true;
      return Outcome::Nothing;
    }
    if (ready == 0) return Outcome::Nothing;
    if (p.revents & POLLNVAL) {
      ended_ = true;
      return Outcome::Nothing;
    }
    char chunk[4096];
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      decoder_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
      return Outcome::Read;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      return errno == EINTR ? Outcome::Interrupted : Outcome::Nothing;
    }
    // End of file, a hung-up terminal or a read error: no key will come again.
    ended_ = true;
    return Outcome::Nothing;
  }

  // The next key; an Esc that may begin a sequence waits briefly for the rest of it.
  std::optional<Key> decode_with_esc_wait() {
    if (auto k = decoder_.next(ended_)) return k;
    if (!decoder_.has_pending_bytes()) return std::nullopt;
    // Bytes are held back: give the rest of the sequence its moment to arrive.
    double deadline = monotonic_seconds() + ESC_WAIT_MS / 1000.0;
    for (;;) {
      double left = deadline - monotonic_seconds();
      int ms = left > 0 ? static_cast<int>(left * 1000.0) + 1 : 0;
      Outcome got = ms > 0 ? read_available(ms) : Outcome::Nothing;
      if (got != Outcome::Read) return decoder_.next(true);
      if (auto k = decoder_.next(ended_)) return k;
      if (!decoder_.has_pending_bytes()) return std::nullopt;
    }
  }

  int fd_;
  bool interactive_;
  bool ended_ = false;
  KeyDecoder decoder_;
};

}  // namespace

std::unique_ptr<KeySource> make_key_source(int fd) {
  return std::make_unique<FdKeySource>(fd);
}

std::unique_ptr<KeySource> make_stdin_key_source() {
  return make_key_source(STDIN_FILENO);
}

}  // namespace platform
