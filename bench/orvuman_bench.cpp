// How quickly ORVUMAN shows its first screen, and how many bytes it sends to the terminal
// for one line of scrolling and for one page, on a pseudo-terminal of 80 x 25; and how its
// commands compare with their floors: a search of the whole manual beside a key that only
// asks a question, printing and sending the whole manual beside writing the same bytes at
// once, and ORVU run from a launch line beside ORVU started on its own.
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
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string ORVUMAN = std::string(ORVU_BIN_DIR) + "/orvuman";
const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";
constexpr int ROWS = 25;
constexpr int COLS = 80;

class Viewer {
 public:
  // `program` (ORVUMAN unless said otherwise) on a terminal of its own, with the
  // environment's NAME=value settings `env` added.
  explicit Viewer(const std::vector<std::string>& env = {}, const std::string& program = ORVUMAN) {
    winsize size{};
    size.ws_row = ROWS;
    size.ws_col = COLS;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      unsetenv("NO_COLOR");
      for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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
  // Sends keys and gives the milliseconds until `texts` have come after them, one after
  // the other (-1 when they did not come within `limit` seconds).
  double ms_until(const std::string& keys, const std::vector<std::string>& texts,
                  double limit = 30) {
    std::size_t from = out_.size();
    const Clock::time_point sent = Clock::now();
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return -1;
    auto deadline = sent + std::chrono::duration<double>(limit);
    for (const std::string& text : texts) {
      std::size_t at;
      while ((at = out_.find(text, from)) == std::string::npos) {
        if (Clock::now() > deadline) return -1;
        read_some(50);
      }
      from = at + text.size();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  }
  // Reads whatever comes for `ms` milliseconds.
  void read_for(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) read_some(20);
  }
  // Sends keys and reads the answer until the terminal has been quiet for a while.
  void type(const std::string& keys) { bytes_for(keys); }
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

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Milliseconds to write `bytes` to a new file at once and close it: the floor of any
// command that writes them.
double ms_to_write(const fs::path& path, const std::string& bytes) {
  const Clock::time_point start = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  fs::remove(path);
  return ok ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : -1;
}

// Milliseconds to fold the manual's text to capitals and look for a text that is not in
// it: the floor of a search of the whole manual.
double ms_to_search(const std::string& text, const std::string& wanted) {
  constexpr int ROUNDS = 100;
  std::size_t found = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < ROUNDS; ++i) {
    std::string folded = text;
    for (char& c : folded) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    found += folded.find(wanted) != std::string::npos;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return found == 0 ? ms / ROUNDS : -1;
}

double ratio(double a, double b) {
  return b > 0 ? a / b : 0;
}

// The commands, each a few times: medians in milliseconds.
int commands() {
  const fs::path dir = fs::temp_directory_path() / ("orvuman_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path printer = dir / "printer.prn";
  // The viewer runs in that folder, where it sends its file.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  auto failed = [&](const char* what) {
    std::fprintf(stderr, "orvuman_bench: %s did not come back in time\n", what);
    fs::current_path(here);
    fs::remove_all(dir);
    return 1;
  };
  constexpr int RUNS = 7;
  std::vector<double> asks, finds, find_floors, prints, sends, print_floors, send_floors, launches,
      launch_floors, returns;
  std::size_t printed = 0;
  std::size_t sent = 0;
  for (int i = 0; i < RUNS; ++i) {
    fs::remove(printer);
    Viewer v({"ORVUMAN_PRINTER=" + printer.string()});
    if (v.wait_for("Q to quit ") < 0) return failed("the topic menu");
    v.type("\r");
    // A key that only asks a question, then the search of the whole manual for a text
    // that is not in it.
    asks.push_back(v.ms_until("f", {"Text to find: "}));
    v.type("not in this manual at all\r");
    finds.push_back(v.ms_until("g", {"- Global search unsuccessful -"}));
    v.read_for(1700);  // the message stays for 1.5 seconds
    // The whole manual printed (HP, page length 66, no pause, box characters as they are),
    // from the last answer to the key line after the banner.
    v.type("phw\r\r");
    prints.push_back(v.ms_until("\r", {"PRINTING (press Esc to cancel)", " L: "}, 60));
    // The whole manual sent to a file.
    v.type("tw");
    sends.push_back(v.ms_until("manual.txt\r", {" L: "}, 60));
    if (std::min({asks.back(), finds.back(), prints.back(), sends.back()}) < 0) {
      return failed("find, print or send to file");
    }
    v.quit();
    const std::string print_bytes = read_file(printer);
    const std::string send_bytes = read_file(dir / "MANUAL.TXT");
    printed = print_bytes.size();
    sent = send_bytes.size();
    fs::remove(dir / "MANUAL.TXT");
    find_floors.push_back(ms_to_search(send_bytes, "NOT IN THIS MANUAL AT ALL"));
    print_floors.push_back(ms_to_write(dir / "floor.prn", print_bytes));
    send_floors.push_back(ms_to_write(dir / "floor.txt", send_bytes));

    // ORVU's help screens from the manual's launch line, beside ORVU started on its own.
    Viewer launcher;
    launcher.wait_for("Q to quit ");
    launcher.type("\r");
    launcher.type("ffive help screens\r\r");
    launcher.type("x");
    launches.push_back(launcher.ms_until("\r", {"Press any key to continue, ESC to exit"}));
    returns.push_back(launcher.ms_until("\x1b", {"\x1b[?1049h", " L: "}));
    if (std::min(launches.back(), returns.back()) < 0) return failed("a launch");
    launcher.quit();
    Viewer alone({}, ORVU);
    launch_floors.push_back(alone.wait_for("Press any key to continue, ESC to exit") * 1000);
  }
  fs::current_path(here);
  fs::remove_all(dir);

  auto line = [](const char* what, double ms, const char* floor, double floor_ms) {
    if (floor_ms > 0) {
      std::printf("  %-34s %8.2f ms   %-26s %8.3f ms %8.1fx\n", what, ms, floor, floor_ms,
                  ratio(ms, floor_ms));
    } else {
      std::printf("  %-34s %8.2f ms   %s\n", what, ms, floor);
    }
  };
  std::printf(
      "ORVUMAN's commands beside their floors (medians of %d runs; manual %zu bytes as text)\n",
      RUNS, sent);
  line("find, whole manual, not found", median(finds), "fold and search its text",
       median(find_floors));
  line("  (a key that only asks)", median(asks), "", 0);
  line("print the whole manual (HP)", median(prints), "write its bytes at once",
       median(print_floors));
  line("send the whole manual to a file", median(sends), "write its bytes at once",
       median(send_floors));
  line("ORVU's help from a launch line", median(launches), "ORVU started alone",
       median(launch_floors));
  line("  back on the page after Esc", median(returns), "(ORVU waits 50 ms for a lone Esc)", 0);
  std::printf("  printout: %zu bytes\n", printed);
  return 0;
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
  std::printf("\n");
  return commands();
}
