// How quickly ORVUMAN shows its first screen, and how many bytes it sends to the terminal
// for one line of scrolling and for one page, on a pseudo-terminal of 80 x 25.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string ORVUMAN = std::string(ORVU_BIN_DIR) + "/orvuman";
constexpr int ROWS = 25;
constexpr int COLS = 80;

class Viewer {
 public:
  Viewer() {
    winsize size{};
    size.ws_row = ROWS;
    size.ws_col = COLS;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      unsetenv("NO_COLOR");
      execl(ORVUMAN.c_str(), ORVUMAN.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Viewer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return pid_ > 0; }

  // Reads until `text` appears in what came since `from`; the seconds from the start.
  double wait_for(const std::string& text, std::size_t from = 0, double limit = 10) {
    auto deadline = Clock::now() + std::chrono::duration<double>(limit);
    while (out_.find(text, from) == std::string::npos) {
      if (Clock::now() > deadline || !read_some(50)) return -1;
    }
    return std::chrono::duration<double>(Clock::now() - started_).count();
  }
  // Sends a key and counts the bytes of the frame that answers it: everything that
  // arrives until the terminal has been quiet for a while.
  std::size_t bytes_for(const std::string& key) {
    std::size_t from = out_.size();
    if (write(master_, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return 0;
    read_some(1000);  // the first bytes
    while (read_some(60)) {
    }
    return out_.size() - from;
  }
  std::size_t total() const { return out_.size(); }
  void quit() {
    if (write(master_, "q", 1) == 1) {
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  bool read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    out_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
  Clock::time_point started_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
  // Start-up: from starting the program to the topic menu's last row on the terminal.
  std::vector<double> starts;
  std::size_t first_frame_bytes = 0;
  for (int i = 0; i < 21; ++i) {
    Viewer v;
    if (!v.ok()) {
      std::fprintf(stderr, "orvuman_bench: cannot start %s on a pseudo-terminal\n",
                   ORVUMAN.c_str());
      return 1;
    }
    double t = v.wait_for("Q to quit ");
    if (t < 0) {
      std::fprintf(stderr, "orvuman_bench: %s showed no topic menu\n", ORVUMAN.c_str());
      return 1;
    }
    starts.push_back(t * 1000);
    first_frame_bytes = v.total();
    v.quit();
  }

  // Paging: the page after the first topic, then one line down and one page down, each
  // measured a few times further into the manual.
  Viewer v;
  v.wait_for("Q to quit ");
  std::size_t page_bytes = v.bytes_for("\r");
  std::vector<double> downs, pgdns;
  for (int i = 0; i < 10; ++i) {
    downs.push_back(static_cast<double>(v.bytes_for("\x1b[B")));
    pgdns.push_back(static_cast<double>(v.bytes_for("\x1b[6~")));
  }
  v.quit();

  const double row_bytes = static_cast<double>(page_bytes) / ROWS;
  std::printf("ORVUMAN on a pseudo-terminal of %d x %d\n", COLS, ROWS);
  std::printf(
      "  start to first complete frame: median %.1f ms, best %.1f ms (21 starts; target under 20 "
      "ms)\n",
      median(starts), *std::min_element(starts.begin(), starts.end()));
  std::printf("  first frame (topic menu):      %zu bytes\n", first_frame_bytes);
  std::printf("  whole text page after Enter:   %zu bytes (%.0f bytes a row on average)\n",
              page_bytes, row_bytes);
  std::printf(
      "  one Down (one-line scroll):    median %.0f bytes, most %.0f (%.2f rows' worth; target "
      "about 2)\n",
      median(downs), *std::max_element(downs.begin(), downs.end()), median(downs) / row_bytes);
  std::printf("  one PgDn:                      median %.0f bytes, most %.0f\n", median(pgdns),
              *std::max_element(pgdns.begin(), pgdns.end()));
  return 0;
}
