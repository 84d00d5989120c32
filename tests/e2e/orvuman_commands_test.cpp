// ORVUMAN's commands on a pseudo-terminal, as a user meets them: find and repeat, print to
// a file or device and through lp to a real print scheduler, send to file, and programs
// run from launch lines, ORVU among them.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/e2e/viewer_terminal.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string CRLF = "\r\n";
const std::string ESC = "\x1b";
const std::string DOWN = "\x1b[B";
const std::string TEXT_MARK = "\x1b[30;46m";  // the found text: black on cyan

// The commands test manual's topics, in the menu's order.
enum Topic { PRINTING = 1, SEARCHING, TERMINAL_MODES, MISSING_PROGRAM, NOT_A_PROGRAM };

std::string line_ends(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += CRLF;
  return s;
}

std::string header(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + line_ends(6);
}

struct Codes {
  std::string page_length, bold_on, bold_off, underline_on, underline_off, italic_on, italic_off,
      page_end;
};
const Codes HP{ESC + "&l66P", ESC + "(s5B", ESC + "(s0B", ESC + "&dD",
               ESC + "&d@",   ESC + "(s1S", ESC + "(s0S", line_ends(6)};
const Codes EPSON{ESC + "C\x42", ESC + "E", ESC + "F", ESC + "-\x01", ESC + std::string("-\0", 2),
                  ESC + "4",     ESC + "5", "\x0C"};

// The section "Printing" of the commands test manual as a printer receives it at page
// length 66: its emphasis in the printer's codes, a soft and a hard page break, the launch
// line with its tag, the screen-only line left out, 54 text lines a page.
std::string printed_section(const Codes& c, bool alternative_lines) {
  const std::string m = "      ";
  std::string out = c.page_length + header(1);
  out += m + "Plain text with " + c.bold_on + "bold" + c.bold_off + ", " + c.underline_on +
         "underlined" + c.underline_off + " and " + c.italic_on + "italic" + c.italic_off +
         " words." + CRLF;
  out += m +
         (alternative_lines ? "+--+ a box +--+ | - +"
                            : "\xC9\xCD\xCD\xBB a box \xC8\xCD\xCD\xBC \xB3 \xC4 \xC5") +
         CRLF;
  out += m + "Before a soft break" + "\x0C" + header(2) + "after it" + CRLF;
  out += m + "A hard" + "\x0C" + header(3) + "break" + CRLF;
  out += m + "[X:TRUE]   A launch line, printed with its tag" + CRLF;
  out += m + "        A line that starts with a TAB" + CRLF;
  for (int i = 1; i <= 54; ++i) {
    if (i == 52) out += c.page_end + header(4);  // 3 + 51 lines fill page 3
    out += m + "Filler line " + std::to_string(i) + CRLF;
  }
  return out + line_ends(57);
}

// The same section as a file sent: two empty lines, "<" and ">" for emphasis, no page breaks.
std::string sent_section() {
  const std::string m = "      ";
  std::string out = CRLF + CRLF;
  out += m + "Plain text with <bold>, <underlined> and <italic> words." + CRLF;
  out += m + "\xC9\xCD\xCD\xBB a box \xC8\xCD\xCD\xBC \xB3 \xC4 \xC5" + CRLF;
  out += m + "Before a soft breakafter it" + CRLF;
  out += m + "A hard break" + CRLF;
  out += m + "[X:TRUE]   A launch line, printed with its tag" + CRLF;
  out += m + "        A line that starts with a TAB" + CRLF;
  for (int i = 1; i <= 54; ++i) out += m + "Filler line " + std::to_string(i) + CRLF;
  return out;
}

std::vector<std::string> split_words(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> all;
  for (std::string w; words >> w;) all.push_back(w);
  return all;
}

bool wait_for_file(const std::string& path, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fs::exists(path);
}

class CommandsOnATerminal : public ViewerOnATerminal {
 protected:
  // The commands test manual, opened on a topic.
  void open_topic(int topic) {
    start({}, 25, 80, ORVUMAN_COMMANDS);
    std::string keys;
    for (int i = 1; i < topic; ++i) keys += DOWN;
    press(keys + "\r");
  }
  // The key line is back (" L: " and the position) after what was sent from `from` on.
  void key_line_back(std::size_t from, double seconds = 5) {
    EXPECT_TRUE(session_->read_until(" L: ", seconds, from));
    settle();
  }
  std::string output_since(std::size_t from) const { return session_->output().substr(from); }
  void quit() {
    ASSERT_TRUE(session_->send("q"));
    EXPECT_EQ(session_->wait_exit(5), 0);
  }
  // Esc during a printout the printer is not taking: the key line is back within a moment.
  void esc_returns_within_a_moment() {
    const std::size_t from = session_->output().size();
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(session_->send(ESC));
    EXPECT_TRUE(session_->read_until(" L: ", 3, from)) << strip_escapes(output_since(from));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
    settle();
    EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
  }
};

// ---------------------------------------------------------------- find and repeat

TEST_F(CommandsOnATerminal, FindBringsTheLineToRowTwelveMarkedAndEnterRepeats) {
  open_topic(PRINTING);
  press("f");
  EXPECT_TRUE(row(25).starts_with(" Text to find: ")) << row(25);
  press("needle\r");
  EXPECT_TRUE(row(25).starts_with(" <G>lobal or <L>ocal search? G ")) << row(25);
  std::size_t from = session_->output().size();
  press("\r");
  EXPECT_EQ(row(12).substr(0, 30), "      The first needle is here") << model_.screen();
  EXPECT_NE(output_since(from).find(TEXT_MARK + "needle"), std::string::npos);
  EXPECT_TRUE(row(25).starts_with(" L:  104 ")) << row(25);  // lines 82..104

  from = session_->output().size();
  press("\r");  // Enter repeats
  EXPECT_EQ(row(12).substr(0, 34), "      A second NEEDLE, in capitals") << model_.screen();
  EXPECT_NE(output_since(from).find(TEXT_MARK + "NEEDLE"), std::string::npos);

  from = session_->output().size();
  type_until("\r", "- Repeat (global) search unsuccessful -");
  key_line_back(from);
  EXPECT_EQ(row(12).substr(0, 34), "      A second NEEDLE, in capitals");  // still there

  type_until("fnot in this manual\rg", "- Global search unsuccessful -");
  quit();
}

TEST_F(CommandsOnATerminal, ALocalSearchKeepsToTheTopicOnTheScreen) {
  open_topic(SEARCHING);
  // "Filler line" is only in the topic before this one.
  std::size_t from = session_->output().size();
  type_until("fFiller line 7\rl", "- Local search unsuccessful -");
  key_line_back(from);
  EXPECT_TRUE(row(2).starts_with("      Search text 1 ")) << model_.screen();
  from = session_->output().size();
  type_until("r", "- Repeat (local) search unsuccessful -");
  key_line_back(from);
  press("fFiller line 7\rg");  // the whole manual: line 14
  EXPECT_TRUE(row(12).starts_with("      Filler line 7 ")) << model_.screen();
  EXPECT_TRUE(row(1).find("-Printing") != std::string::npos) << row(1);
  quit();
}

TEST_F(CommandsOnATerminal, EscDuringALongSearchLeavesThePageAsItWas) {
  open_topic(SEARCHING);
  const std::string page = model_.screen();
  // Esc typed ahead is read at line 80, long before the end of the manual.
  const std::size_t from = session_->output().size();
  ASSERT_TRUE(session_->send("fnot in this manual\rg\x1b"));
  session_->read_for(2.0);
  settle();
  EXPECT_EQ(output_since(from).find("unsuccessful"), std::string::npos);
  EXPECT_EQ(model_.screen(), page);
  quit();
}

// ---------------------------------------------------------------- printing

TEST_F(CommandsOnATerminal, PrintsForBothPrinterTypesByteForByte) {
  working_dir_ = make_scratch_dir("orvuman_print_types");
  const std::string printer = working_dir_ + "/printer.prn";
  env_ = {"ORVUMAN_PRINTER=" + printer};
  open_topic(PRINTING);
  press("p");
  EXPECT_TRUE(row(25).starts_with(
      " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E "))
      << row(25);
  press("h");
  EXPECT_TRUE(
      row(25).starts_with(" <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S "));
  press("s");
  EXPECT_TRUE(row(25).starts_with(" Printing page length: 66")) << row(25);
  press("\r");
  EXPECT_TRUE(row(25).starts_with(" Pause after each page ? (Y/N) N ")) << row(25);
  press("\r");
  EXPECT_TRUE(row(25).starts_with(" Use alternative line drawing characters ? (Y/N) N "));
  press("\r");
  EXPECT_TRUE(row(25).starts_with(" L:   23 ")) << row(25);
  const std::string hp = printed_section(HP, false);
  EXPECT_EQ(read_file(printer), hp);

  // The file is a printer: a second printout follows the first.
  press("pes\r\ry");
  EXPECT_EQ(read_file(printer), hp + printed_section(EPSON, true));
  quit();
}

TEST_F(CommandsOnATerminal, APrinterThatCannotBeOpenedIsNotReady) {
  const std::string dir = make_scratch_dir("orvuman_print_not_ready");
  for (const EnvChanges& env :
       {EnvChanges{"ORVUMAN_PRINTER=" + dir + "/no/such/folder/printer.prn"},
        EnvChanges{"ORVUMAN_PRINTER", "PATH=/nonexistent"}}) {  // no lp to hand it to
    env_ = env;
    open_topic(PRINTING);
    press("p");
    EXPECT_EQ(row(25).substr(0, 34), "  Printer not ready.  Press Esc.  ") << row(25);
    EXPECT_GE(model_.bells, 1);
    press("h");  // only Esc takes the message away
    EXPECT_EQ(row(25).substr(0, 34), "  Printer not ready.  Press Esc.  ");
    press("\x1b");
    EXPECT_TRUE(row(25).starts_with(" L:   23 ")) << row(25);
    quit();
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// A print scheduler of the test's own: a private cupsd on a Unix socket with one raw queue
// whose device is a small backend that puts each job in a file of the test's folder.
class PrivateScheduler {
 public:
  PrivateScheduler() {
    if (::geteuid() != 0) {
      problem_ = "the print scheduler test runs cupsd, which takes jobs only as root (User lp)";
      return;
    }
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsreject",
                             "/usr/bin/lp", "/usr/bin/lpstat"}) {
      if (::access(tool, X_OK) != 0) {
        problem_ =
            std::string(tool) + " is missing: tools/install-deps.sh installs cups and cups-client";
        return;
      }
    }
    char pattern[] = "/tmp/orvuman-cups-XXXXXX";  // short: a socket path has a limit
    if (!::mkdtemp(pattern)) {
      problem_ = "no folder for the scheduler";
      return;
    }
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0755);
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "run", "out"}) {
      fs::create_directories(dir_ + "/" + sub);
      if (::chown((dir_ + "/" + sub).c_str(), lp_uid(), lp_gid()) != 0) {
        problem_ = "cannot give the scheduler's folders to the user lp";
        return;
      }
    }
    // The scheduler's programs, with a backend of our own beside the system's.
    fs::create_directories(dir_ + "/bin/backend");
    for (const auto& entry : fs::directory_iterator("/usr/lib/cups")) {
      if (entry.path().filename() != "backend") {
        fs::create_symlink(entry.path(), dir_ + "/bin/" + entry.path().filename().string());
      }
    }
    write_file(dir_ + "/bin/backend/capture",
               "#!/bin/sh\n"
               "if [ $# -eq 0 ]; then echo 'file capture \"Unknown\" \"Job capture\"'; exit 0; fi\n"
               "dest=\"${DEVICE_URI#capture:}\"\n"
               "if [ -n \"$6\" ]; then cat \"$6\" > \"$dest.part\"; else cat > \"$dest.part\"; fi\n"
               "mv \"$dest.part\" \"$dest\"\n");
    ::chmod((dir_ + "/bin/backend/capture").c_str(), 0755);
    write_file(dir_ + "/cupsd.conf", "Listen " + socket() +
                                         "\nLogLevel debug\n<Location />\n  Order allow,deny\n"
                                         "  Allow all\n</Location>\n");
    write_file(dir_ + "/cups-files.conf",
               "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nCacheDir " + dir_ +
                   "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ + "/tmp\nServerBin " +
                   dir_ + "/bin\nDataDir /usr/share/cups\nErrorLog " + dir_ +
                   "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                   "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\n");
    const std::vector<std::string> config = {"-c", dir_ + "/cupsd.conf", "-s",
                                             dir_ + "/cups-files.conf"};
    std::vector<std::string> check = {"-t"};
    check.insert(check.end(), config.begin(), config.end());
    Captured checked = run_captured("/usr/sbin/cupsd", check, "", "", {}, 20);
    if (checked.status != 0) {
      problem_ = "cupsd refuses its configuration: " + checked.out + checked.err;
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<std::string> words = {"/usr/sbin/cupsd", "-f"};
      words.insert(words.end(), config.begin(), config.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      if (!::freopen((dir_ + "/log/cupsd.out").c_str(), "w", stdout) ||
          !::freopen((dir_ + "/log/cupsd.out").c_str(), "a", stderr)) {
        ::_exit(126);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // Ready once it answers on its socket.
    for (int i = 0; i < 100; ++i) {
      Captured state = run_captured("/usr/bin/lpstat", {"-r"}, "", "", env(), 10);
      if (state.out.find("scheduler is running") != std::string::npos &&
          state.out.find("not running") == std::string::npos) {
        Captured added = run_captured(
            "/usr/sbin/lpadmin", {"-p", QUEUE, "-E", "-v", "capture:" + job_file(), "-m", "raw"},
            "", "", env(), 20);
        if (added.status != 0) problem_ = "lpadmin could not add the queue: " + added.err;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    problem_ =
        "cupsd did not start within 10 seconds; its log: " + read_file(dir_ + "/log/cupsd.out") +
        read_file(dir_ + "/log/error_log").substr(0, 2000);
  }
  ~PrivateScheduler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGCONT);
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  PrivateScheduler(const PrivateScheduler&) = delete;
  PrivateScheduler& operator=(const PrivateScheduler&) = delete;

  // Empty when the scheduler is up with its queue, else why not.
  const std::string& problem() const { return problem_; }
  std::string socket() const { return dir_ + "/run/cups.sock"; }
  std::string job_file() const { return dir_ + "/out/job.bin"; }
  // What a client needs to print on the queue by default.
  EnvChanges env() const { return {"CUPS_SERVER=" + socket(), std::string("LPDEST=") + QUEUE}; }
  // What the viewer needs to print through lp to it: no printer file, the system's lp.
  EnvChanges viewer_env() const {
    EnvChanges changes = env();
    changes.push_back("ORVUMAN_PRINTER");
    changes.push_back("PATH=/usr/bin:/bin");
    return changes;
  }

  static constexpr const char* QUEUE = "orvuman";

  // The scheduler stops answering (stopped as by a debugger, or a machine under load), and
  // goes on again.
  bool stall() { return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0; }
  bool resume() { return pid_ > 0 && ::kill(pid_, SIGCONT) == 0; }

 private:
  // The user and the group lp, which cupsd runs its jobs as.
  static uid_t lp_uid() {
    const passwd* lp = ::getpwnam("lp");
    return lp ? lp->pw_uid : 7;
  }
  static gid_t lp_gid() {
    const group* lp = ::getgrnam("lp");
    return lp ? lp->gr_gid : 7;
  }

  std::string dir_;
  pid_t pid_ = -1;
  std::string problem_;
};

// Without ORVUMAN_PRINTER the printout goes to lp in raw mode: through a real scheduler to
// the queue's device, byte for byte.
TEST_F(CommandsOnATerminal, PrintsThroughLpToARealPrintScheduler) {
  PrivateScheduler scheduler;
  ASSERT_EQ(scheduler.problem(), "") << "The print scheduler for this test could not start.";
  env_ = scheduler.viewer_env();
  open_topic(PRINTING);
  press("phs\r\r\r");
  EXPECT_TRUE(row(25).starts_with(" L:   23 ")) << row(25);
  ASSERT_TRUE(wait_for_file(scheduler.job_file(), 20)) << "no job reached the queue's device";
  EXPECT_EQ(read_file(scheduler.job_file()), printed_section(HP, false));
  quit();

  // A queue that takes no jobs: lp refuses the printout, and the user is told so.
  Captured rejected =
      run_captured("/usr/sbin/cupsreject", {PrivateScheduler::QUEUE}, "", "", scheduler.env(), 20);
  ASSERT_EQ(rejected.status, 0) << rejected.err;
  open_topic(PRINTING);
  press("phs\r\r\r");
  EXPECT_EQ(row(25),
            "  Not printed: lp: Destination \"orvuman\" is not accepting jobs.  Press Esc.     ");
  press("\x1b");
  EXPECT_TRUE(row(25).starts_with(" L:   23 ")) << row(25);
  quit();

  // A queue that does not exist: lp's reason is too long for the key line whole, so it
  // loses lp's own prefix and then ends after a whole word.
  env_.push_back("LPDEST=nosuchq");
  open_topic(PRINTING);
  press("phs\r\r\r");
  std::string no_queue =
      "  Not printed: LPDEST environment variable names default...  Press Esc.  ";
  no_queue.resize(80, ' ');
  EXPECT_EQ(row(25), no_queue);
  press("\x1b");
  EXPECT_TRUE(row(25).starts_with(" L:   23 ")) << row(25);
  quit();
  env_.pop_back();

  // A scheduler that stalls: lp waits for it, and Esc ends the printout within a moment.
  Captured accepted =
      run_captured("/usr/sbin/cupsaccept", {PrivateScheduler::QUEUE}, "", "", scheduler.env(), 20);
  ASSERT_EQ(accepted.status, 0) << accepted.err;
  ASSERT_TRUE(scheduler.stall());
  open_topic(PRINTING);
  type_until("phs\r\r\r", "PRINTING (press Esc to cancel)");
  session_->read_for(1.0);
  esc_returns_within_a_moment();
  ASSERT_TRUE(scheduler.resume());
  quit();
}

// ---------------------------------------------------------------- printers that fail

// Printing the whole manual, larger than any pipe holds, on printers that stop taking it:
// a device (a FIFO) whose reader does not read, and an lp that neither reads nor ends.
// The viewer reads Esc all the while: the printing ends within a moment, the key line comes
// back, the terminal keeps its modes and the keys work; the lp is stopped.
TEST_F(CommandsOnATerminal, EscEndsAPrintoutThePrinterStoppedTaking) {
  working_dir_ = make_scratch_dir("orvuman_print_stalls");
  const std::string fifo = working_dir_ + "/printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string bin = make_scratch_dir("orvuman_print_stalls_bin");
  write_file(bin + "/lp", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 60\n");
  ::chmod((bin + "/lp").c_str(), 0755);
  for (const EnvChanges& env : {EnvChanges{"ORVUMAN_PRINTER=" + fifo},
                                EnvChanges{"ORVUMAN_PRINTER", "PATH=" + bin + ":/usr/bin:/bin"}}) {
    SCOPED_TRACE(env[0]);
    env_ = env;
    start();
    press("\r");
    const std::string viewers = terminal_modes(session_->terminal_name());
    const std::string key_line = row(25);
    type_until("phw\r\r\r", "PRINTING (press Esc to cancel)");
    session_->read_for(1.0);
    EXPECT_TRUE(row(25).starts_with("  PRINTING (press Esc to cancel)")) << row(25);
    esc_returns_within_a_moment();
    EXPECT_EQ(row(25), key_line);
    EXPECT_EQ(terminal_modes(session_->terminal_name()), viewers);
    press(DOWN);
    EXPECT_NE(row(25), key_line);
    quit();
  }
  ::close(reader);
  const pid_t lp = static_cast<pid_t>(std::stol(read_file(bin + "/lp.pid")));
  EXPECT_NE(::kill(lp, 0), 0) << "the stand-in lp is still running";
}

// A printout the printer took only part of is reported as incomplete on the key line: an
// lp that takes 100 bytes and ends (of the whole manual, and of one topic that fits in the
// pipe), and a device whose reader goes away in the middle.
TEST_F(CommandsOnATerminal, APrintoutCutShortIsReportedAsIncomplete) {
  const std::string bin = make_scratch_dir("orvuman_print_short_bin");
  write_file(bin + "/lp", "#!/bin/sh\nhead -c 100 > \"$0.took\"\n");
  ::chmod((bin + "/lp").c_str(), 0755);
  env_ = {"ORVUMAN_PRINTER", "PATH=" + bin + ":/usr/bin:/bin"};
  std::string lp_message = "  Printout incomplete: lp stopped taking it.  Press Esc.  ";
  lp_message.resize(80, ' ');
  start();
  press("\r");
  type_until("phw\r\r\r", "Printout incomplete");
  EXPECT_EQ(row(25), lp_message);
  EXPECT_GE(model_.bells, 1);
  press("\x1b");
  EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
  quit();
  EXPECT_EQ(read_file(bin + "/lp.took").size(), 100u);
  open_topic(PRINTING);
  type_until("phs\r\r\r", "Printout incomplete");
  EXPECT_EQ(row(25), lp_message);
  press("\x1b");
  quit();

  working_dir_ = make_scratch_dir("orvuman_print_short");
  const std::string fifo = working_dir_ + "/printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  env_ = {"ORVUMAN_PRINTER=" + fifo};
  start();
  press("\r");
  type_until("phw\r\r\r", "PRINTING (press Esc to cancel)");
  session_->read_for(0.5);
  char some[100];
  EXPECT_EQ(::read(reader, some, sizeof some), 100);
  ::close(reader);
  const std::size_t from = session_->output().size();
  EXPECT_TRUE(session_->read_until("Printout incomplete", 5, from));
  settle();
  EXPECT_TRUE(
      row(25).starts_with("  Printout incomplete: the printer stopped taking it.  Press Esc.    "))
      << row(25);
  press("\x1b");
  EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
  quit();
}

// One printout of the real manual: the printer's type, the range (the whole manual, or the
// screen that a search for "marked with a" shows) and the answer to alternative line drawing.
struct ManualPrintout {
  const Codes& codes;
  char type_key;
  char range_key;
  bool alternative;
};

std::vector<ManualPrintout> every_printout() {
  std::vector<ManualPrintout> all;
  for (const auto& [codes, type_key] : {std::pair<const Codes&, char>{HP, 'h'}, {EPSON, 'e'}}) {
    for (char range_key : {'w', 'c'}) {
      for (bool alternative : {false, true})
        all.push_back({codes, type_key, range_key, alternative});
    }
  }
  return all;
}

// The first byte below 0x20 that is neither a line end, a form feed nor part of one of the
// printer's own sequences, with what surrounds it; empty when there is none.
std::string stray_control(std::string printed, const Codes& codes) {
  for (const std::string& code :
       {codes.page_length, codes.bold_on, codes.bold_off, codes.underline_on, codes.underline_off,
        codes.italic_on, codes.italic_off}) {
    for (std::size_t at; (at = printed.find(code)) != std::string::npos;)
      printed.erase(at, code.size());
  }
  for (std::size_t i = 0; i < printed.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(printed[i]);
    if (b < 0x20 && b != '\r' && b != '\n' && b != 0x0C) {
      return "byte " + std::to_string(b) + " near: " + printed.substr(i > 40 ? i - 40 : 0, 80);
    }
  }
  return "";
}

bool holds_box_drawing(const std::string& printed) {
  static const std::string BOXES =
      "\xC4\xCD\xB3\xBA\xBF\xBB\xDA\xC9\xC0\xC8\xD9\xBC\xC5\xCE\xCC\xB9\xC3\xB4";
  return printed.find_first_of(BOXES) != std::string::npos;
}

class PrintoutsOfTheManual : public CommandsOnATerminal {
 protected:
  // The manual's first topic, then the screen that the printouts of a screen take.
  void open_manual() {
    start();
    press("\r");
    press("fmarked with a\r\r");
    ASSERT_NE(row(12).find("marked with a"), std::string::npos) << model_.screen();
  }
  // Prints every way, taking each printout from the printer with `take`.
  void print_every_way(const std::function<std::string()>& take) {
    for (const ManualPrintout& p : every_printout()) {
      SCOPED_TRACE(std::string("keys p") + p.type_key + p.range_key + "\\r\\r" +
                   (p.alternative ? 'y' : 'n'));
      const std::size_t from = session_->output().size();
      ASSERT_TRUE(session_->send(std::string("p") + p.type_key + p.range_key + "\r\r" +
                                 (p.alternative ? 'y' : 'n')));
      key_line_back(from, 20);
      ASSERT_TRUE(row(25).starts_with(" L: ")) << row(25);
      const std::string printed = take();
      EXPECT_EQ(stray_control(printed, p.codes), "");
      // The box drawing is plain with the answer Y and as it is with N; the arrows and the
      // bullets are look-alikes either way.
      EXPECT_EQ(holds_box_drawing(printed), !p.alternative);
      if (p.range_key == 'w') {
        EXPECT_GT(printed.size(), 100000u);
        EXPECT_NE(printed.find("        >  or  < ..........."), std::string::npos);
      } else {
        EXPECT_LT(printed.size(), 10000u);
        EXPECT_NE(printed.find("        * With one such line on the screen"), std::string::npos);
      }
    }
  }
};

// Both printer types, the whole manual and one screen, either answer to alternative line
// drawing: no byte of the text below 0x20 reaches the printer as a control code. Past the
// printer's own sequences there are only line ends and form feeds.
TEST_F(PrintoutsOfTheManual, NoControlByteOfTheTextReachesAPrinterFile) {
  working_dir_ = make_scratch_dir("orvuman_print_controls");
  const std::string printer = working_dir_ + "/printer.prn";
  env_ = {"ORVUMAN_PRINTER=" + printer};
  open_manual();
  std::size_t taken = 0;
  print_every_way([&] {
    const std::string all = read_file(printer);
    const std::string printed = all.substr(std::min(taken, all.size()));
    taken = all.size();
    return printed;
  });
  quit();
}

TEST_F(PrintoutsOfTheManual, NoControlByteOfTheTextReachesAPrintScheduler) {
  PrivateScheduler scheduler;
  ASSERT_EQ(scheduler.problem(), "") << "The print scheduler for this test could not start.";
  env_ = scheduler.viewer_env();
  open_manual();
  print_every_way([&] {
    if (!wait_for_file(scheduler.job_file(), 20)) {
      ADD_FAILURE() << "no job reached the queue's device";
      return std::string();
    }
    const std::string printed = read_file(scheduler.job_file());
    fs::remove(scheduler.job_file());
    return printed;
  });
  quit();
}

// ---------------------------------------------------------------- send to file

TEST_F(CommandsOnATerminal, SendsTheSectionToAFileAndReplacesOneOnlyAfterYes) {
  working_dir_ = make_scratch_dir("orvuman_send_to_file");
  open_topic(PRINTING);
  press("ts");
  EXPECT_TRUE(row(25).starts_with(" Filename to send to: ")) << row(25);
  press("manual.txt\r");
  EXPECT_TRUE(row(25).starts_with(" L:   23 ")) << row(25);
  const std::string file =
      working_dir_ + "/MANUAL.TXT";  // named in capitals, as ORVU names its files
  EXPECT_EQ(read_file(file), sent_section());

  write_file(file, "a teacher's notes");
  press("ts\r");  // the name is offered again
  EXPECT_TRUE(row(25).starts_with(" File already exists, Overwrite? (Y/N) Y ")) << row(25);
  press("n");
  EXPECT_EQ(read_file(file), "a teacher's notes");
  press("ts\r\x1b");
  EXPECT_EQ(read_file(file), "a teacher's notes");
  press("ts\ry");
  EXPECT_EQ(read_file(file), sent_section());
  quit();
}

TEST_F(CommandsOnATerminal, EscWhileSendingLeavesNoFile) {
  working_dir_ = make_scratch_dir("orvuman_send_esc");
  open_topic(SEARCHING);
  const std::string page = model_.screen();
  // Esc typed ahead is read after the first line written.
  press(
      "tw"
      "part.txt\r\x1b");
  session_->read_for(0.3);
  settle();
  EXPECT_TRUE(fs::is_empty(working_dir_));
  EXPECT_EQ(model_.screen(), page);
  quit();
}

// ---------------------------------------------------------------- launching programs

std::string centred(const std::string& text) {
  std::string r = std::string((80 - text.size()) / 2, ' ') + text;
  r.resize(80, ' ');
  return r;
}

// What a program started from the manual printed on the user's screen, from the moment the
// viewer gave the screen up to the moment it took it back.
std::string users_screen(const std::string& output, std::size_t from) {
  const std::size_t left = output.find("\x1b[?1049l", from);
  const std::size_t back = output.find("\x1b[?1049h", left);
  if (left == std::string::npos) return "";
  return strip_escapes(
      output.substr(left, back == std::string::npos ? std::string::npos : back - left));
}

// ORVU's help screens from ORVUMAN's own manual, found as the user would find them; back
// on the same page afterwards, with the keys working as before. ORVU is found beside
// ORVUMAN even without the build folder on PATH.
TEST_F(CommandsOnATerminal, RunsOrvusHelpScreensFromTheManualAndComesBackToThePage) {
  working_dir_ = make_scratch_dir("orvuman_launch_help");
  env_ = {"PATH=/usr/bin:/bin"};
  start();
  const std::string viewers = terminal_modes(session_->terminal_name());
  press("\r");
  press("ffive help screens\r\r");
  const std::string found_row = row(12);
  EXPECT_NE(found_row.find("• ORVU's five help screens"), std::string::npos) << model_.screen();
  const std::string key_line = row(25);
  press("x");  // three launch lines on the screen: the first one is marked
  EXPECT_TRUE(row(25).starts_with(" Select program to execute with arrow keys")) << row(25);
  const std::size_t from = session_->output().size();
  type_until("\r", "Press any key to continue, ESC to exit");
  EXPECT_NE(users_screen(session_->output(), from).find("Executing ORVU"), std::string::npos);
  type_until("\x1b", "\x1b[?1049h");  // Esc ends ORVU (its tag has -P: no pause)
  settle();
  EXPECT_TRUE(model_.alternate);
  EXPECT_FALSE(model_.cursor_visible);
  EXPECT_EQ(row(12), found_row);
  EXPECT_EQ(row(25), key_line);
  EXPECT_EQ(terminal_modes(session_->terminal_name()), viewers);
  press(DOWN);  // keys are read one by one again
  EXPECT_NE(row(25), key_line);
  quit();
}

// An example of the manual run on the folder ORVUMAN was started in: ORVU's work shows on
// the user's screen, then "Press any key to return to text viewer".
TEST_F(CommandsOnATerminal, RunsAnExampleOnTheFolderItWasStartedIn) {
  working_dir_ = make_scratch_dir("orvuman_launch_export");
  for (const auto& entry : fs::directory_iterator(ORVU_SAMPLES_DIR)) {
    fs::copy_file(entry.path(), fs::path(working_dir_) / entry.path().filename());
  }
  start();
  press("\r");
  press("fExport every .ORX file here to .ASC\r\r");
  press("x");
  press(DOWN + DOWN);  // the third of the three launch lines
  const std::size_t from = session_->output().size();
  type_until("\r", "Press any key to return to text viewer", 20);
  const std::string shown = users_screen(session_->output(), from);
  EXPECT_NE(shown.find("Executing ORVU"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Done!"), std::string::npos) << shown;
  EXPECT_TRUE(fs::exists(working_dir_ + "/MATH1G1.ASC"));
  // The user makes the window larger before going back: the page comes back at that size.
  ASSERT_TRUE(resize_terminal_of(session_->pid(), 30, 90));
  rows_ = 30;
  cols_ = 90;
  type_until(" ", "\x1b[?1049h");
  settle();
  EXPECT_NE(row(12).find("Export every .ORX file here to .ASC"), std::string::npos)
      << model_.screen();
  EXPECT_TRUE(row(30).starts_with(" L: ")) << model_.screen();
  quit();
}

// The terminal's modes as `stty -a` printed them on the screen, from `from` up to the
// next escape sequence.
std::string modes_shown(const std::string& output, std::size_t from) {
  std::string modes = output.substr(from, output.find('\x1b', from) - from);
  std::erase(modes, '\r');
  while (!modes.empty() && (modes.back() == '\n' || modes.back() == ' ')) modes.pop_back();
  return modes;
}

// A launch line of ORVUMAN's manual as its source has it.
struct ManualLaunchLine {
  std::string where;    // file:line, for messages
  std::string command;  // after the ":" of the tag
  std::string text;     // what the screen shows, without its bullet
};

std::vector<ManualLaunchLine> manual_launch_lines() {
  const fs::path manual = fs::path(ORVU_E2E_DIR) / ".." / ".." / "viewer" / "manual";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(manual)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<ManualLaunchLine> lines;
  for (const fs::path& file : files) {
    std::istringstream source(read_file(file.string()));
    int number = 0;
    for (std::string line; std::getline(source, line);) {
      ++number;
      if (!line.starts_with("[X")) continue;
      const std::size_t colon = line.find(':');
      const std::size_t close = line.find(']', colon);
      std::string text = line.substr(close + 1);
      text.erase(0, text.find_first_not_of(' '));
      if (text.starts_with("\u2022 ")) text.erase(0, std::string("\u2022 ").size());
      lines.push_back({file.filename().string() + ":" + std::to_string(number),
                       line.substr(colon + 1, close - colon - 1), text});
    }
  }
  return lines;
}

// Every launch line of the manual, found and run as a user would, in a folder of the sample
// school: ORVU's help screens, its switch menu and each job, ORVU found beside ORVUMAN, and
// back on the same page afterwards.
TEST_F(CommandsOnATerminal, EveryLaunchLineOfTheManualRuns) {
  const std::vector<ManualLaunchLine> launch_lines = manual_launch_lines();
  ASSERT_GE(launch_lines.size(), 8u);
  // What each run must leave in the folder, by the job's switch letter; the menu is
  // answered with A.
  const std::map<std::string, std::string> made = {{"", ""},
                                                   {"a", "MATH1G1.ASC"},
                                                   {"s", "MATH1G1.SDF"},
                                                   {"d", "MATH1G1.DBF"},
                                                   {"r", "MATH1G1.STA"},
                                                   {"f", "REPORT01.FIN"},
                                                   {"menu", "MATH1G1.ASC"},
                                                   {"p", "MATH1G1.ORP"},
                                                   {"t", "MATH1G1@.ORX"},
                                                   {"e", "MATH1G1.ROS"},
                                                   {"x", "DRA-1O1.ORX"}};
  // ORVU's questions on the way, with the answers a teacher would give.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"Press any key to continue, ESC to exit", ESC},
      {"[Select appropriate switch", "a"},
      {"Try the next file? (Y/N)", "y"},
      {"continue with this conversion(s)? [Y/N]", "y"},
      {"Press any key to return to text viewer", " "}};
  env_ = {"PATH=/usr/bin:/bin"};
  for (const ManualLaunchLine& launch : launch_lines) {
    SCOPED_TRACE(launch.where + ": " + launch.command);
    const std::vector<std::string> words = split_words(launch.command);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], "ORVU");
    const std::string job = words.size() == 1 ? "" : words.size() == 2 ? "menu" : words[2];
    ASSERT_TRUE(made.contains(job)) << "no outcome known for this launch line";

    working_dir_ = make_scratch_dir("orvuman_manual_launch");
    for (const auto& entry : fs::directory_iterator(ORVU_SAMPLES_DIR)) {
      fs::copy_file(entry.path(), fs::path(working_dir_) / entry.path().filename());
    }
    start();
    press("\r");
    // The input field takes 37 characters: the end of the text, and Enter repeats the
    // search until its line is found.
    const std::string wanted =
        launch.text.substr(launch.text.size() - std::min<std::size_t>(37, launch.text.size()));
    press("f" + wanted + "\rg");
    for (int i = 0; i < 10 && row(12).find(launch.text) == std::string::npos; ++i) press("\r");
    const std::string page = model_.screen();
    ASSERT_NE(row(12).find(launch.text), std::string::npos) << "find did not bring it to row 12\n"
                                                            << page;
    // With several launch lines on screen the first is offered: move down to this one.
    int above = 0;
    int on_screen = 0;
    for (int r = 2; r <= 24; ++r) {
      for (const ManualLaunchLine& other : launch_lines) {
        if (row(r).find(other.text) == std::string::npos) continue;
        ++on_screen;
        if (r < 12) ++above;
        break;
      }
    }
    std::size_t from = session_->output().size();
    if (on_screen > 1) {
      press("x");
      EXPECT_TRUE(row(25).starts_with(" Select program to execute with arrow keys")) << row(25);
      for (int i = 0; i < above; ++i) press(DOWN);
      from = session_->output().size();
      ASSERT_TRUE(session_->send("\r"));
    } else {
      ASSERT_TRUE(session_->send("x"));
    }
    // ORVU runs on the user's screen until the viewer takes the screen back.
    std::size_t seen = from;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (session_->output().find("\x1b[?1049h", from) == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
      session_->read_for(0.1);
      for (const auto& [question, answer] : answers) {
        const std::size_t at = session_->output().find(question, seen);
        if (at == std::string::npos) continue;
        session_->read_for(0.1);
        ASSERT_TRUE(session_->send(answer));
        seen = at + question.size();
        break;
      }
    }
    const std::string shown = users_screen(session_->output(), from);
    ASSERT_NE(session_->output().find("\x1b[?1049h", from), std::string::npos)
        << "the viewer did not come back; the screen showed\n"
        << shown;
    EXPECT_EQ(shown.find("not found"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Cannot execute"), std::string::npos) << shown;
    EXPECT_LT(shown.find("Executing ORVU\n"), 4u) << shown;  // the first thing on the screen
    EXPECT_EQ(shown.find("[Select appropriate switch") != std::string::npos, job == "menu")
        << shown;
    if (job.empty()) {
      EXPECT_NE(shown.find("Press any key to continue, ESC to exit"), std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find("Done!"), std::string::npos) << shown;
      EXPECT_TRUE(fs::exists(working_dir_ + "/" + made.at(job))) << made.at(job) << "\n" << shown;
    }
    settle();
    EXPECT_EQ(model_.screen(), page);
    quit();
  }
}

// The program gets the terminal exactly as the user had it before ORVUMAN (lines edited,
// echoed, Ctrl+C a signal), the viewer gets its own modes back afterwards, and the user's
// shell finds the terminal as it was once ORVUMAN ends.
TEST_F(CommandsOnATerminal, TheProgramAndTheShellFindTheTerminalAsTheUserLeftIt) {
  start({"-c", "stty -a; \"$0\"; echo status $?; stty -a", ORVUMAN_COMMANDS}, 25, 80, "/bin/sh");
  const std::string users = modes_shown(session_->output(), 0);
  ASSERT_NE(users.find(" icanon "), std::string::npos) << users;
  const std::string viewers = terminal_modes(session_->terminal_name());
  ASSERT_NE(viewers.find(" -icanon "), std::string::npos) << viewers;
  press(DOWN + DOWN + "\r");  // the topic "Terminal modes"
  const std::size_t from = session_->output().size();
  type_until("x", "Press any key to return to text viewer");
  const std::size_t executing = session_->output().find("Executing STTY", from);
  ASSERT_NE(executing, std::string::npos) << users_screen(session_->output(), from);
  const std::size_t child = session_->output().find('\n', executing) + 1;
  EXPECT_EQ(modes_shown(session_->output(), child), users);
  // One line end after the name, as the terminal shows it.
  EXPECT_EQ(session_->output().compare(executing, 16, "Executing STTY\r\n"), 0);
  // The prompt on the bottom row, centred, in yellow on black; what the program wrote stays
  // above it. Afterwards it is taken away again.
  const std::size_t left = session_->output().rfind("\x1b[?1049l");
  TerminalModel users_screen(25, 80);
  users_screen.play(session_->output().substr(left));
  EXPECT_TRUE(users_screen.row(1).starts_with("Executing STTY ")) << users_screen.screen();
  EXPECT_TRUE(users_screen.row(2).starts_with("speed ")) << users_screen.screen();
  EXPECT_EQ(users_screen.row(25), centred("Press any key to return to text viewer"));
  EXPECT_FALSE(users_screen.cursor_visible);
  EXPECT_NE(session_->output().find("\x1b[93;40mPress any key to return to text viewer", left),
            std::string::npos);
  type_until("z", "\x1b[?1049h");
  const std::size_t back = session_->output().find("\x1b[?1049h", left);
  users_screen = TerminalModel(25, 80);
  users_screen.play(session_->output().substr(left, back - left));
  EXPECT_EQ(users_screen.row(25), std::string(80, ' '));
  EXPECT_TRUE(users_screen.row(2).starts_with("speed "));
  settle();
  EXPECT_TRUE(row(2).starts_with("         The terminal as a program finds it")) << model_.screen();
  EXPECT_EQ(terminal_modes(session_->terminal_name()), viewers);

  ASSERT_TRUE(session_->send("q"));
  EXPECT_EQ(session_->wait_exit(5), 0);
  const std::string& out = session_->output();
  const std::size_t after = out.find("status 0\r\n");
  ASSERT_NE(after, std::string::npos) << strip_escapes(out);
  EXPECT_EQ(modes_shown(out, out.find('\n', after) + 1), users);
}

TEST_F(CommandsOnATerminal, AProgramThatCannotRunIsExplainedUntilAKey) {
  working_dir_ = make_scratch_dir("orvuman_launch_failures");
  const std::string bin = make_scratch_dir("orvuman_launch_failures_bin");
  // Along PATH: a plain text file of the name, which is passed over, and then a file that
  // may be run but holds no program.
  write_file(bin + "/notaprog", "plain text, not a program\n");
  ::chmod((bin + "/notaprog").c_str(), 0644);
  env_ = {"PATH=" + bin + ":/usr/bin:/bin"};
  open_topic(MISSING_PROGRAM);
  const std::string viewers = terminal_modes(session_->terminal_name());
  press("x");
  session_->read_for(0.3);
  settle();
  EXPECT_TRUE(model_.alternate);
  EXPECT_EQ(row(10), centred("NOSUCHPROGRAM not found.  Press any key.")) << model_.screen();
  EXPECT_EQ(terminal_modes(session_->terminal_name()), viewers);
  press(" ");
  EXPECT_TRUE(row(2).starts_with("         A program that is not there")) << model_.screen();
  press("\x1b");  // the menu, and on to "Not a program"
  press(DOWN + "\r");
  press("x");
  session_->read_for(0.3);
  settle();
  EXPECT_EQ(row(10), centred("NOTAPROG not found.  Press any key.")) << model_.screen();
  press(" ");
  const std::string other = make_scratch_dir("orvuman_launch_failures_bin2");
  write_file(other + "/notaprog", "plain text, not a program\n");
  ::chmod((other + "/notaprog").c_str(), 0755);
  quit();
  env_ = {"PATH=" + bin + ":" + other + ":/usr/bin:/bin"};
  open_topic(NOT_A_PROGRAM);
  press("x");
  session_->read_for(0.3);
  settle();
  EXPECT_EQ(row(10), centred("Cannot execute NOTAPROG   Press any key.")) << model_.screen();
  press(" ");
  EXPECT_TRUE(row(25).starts_with(" L: ")) << row(25);
  EXPECT_EQ(terminal_modes(session_->terminal_name()), viewers);
  quit();
}

// A program planted in the folder ORVUMAN runs in is never run of itself: not instead of
// the ORVU installed beside ORVUMAN, nor for a name found nowhere else. Only a PATH that
// names the current folder lets it run.
TEST_F(CommandsOnATerminal, AProgramPlantedInTheCurrentFolderRunsOnlyWhenPathNamesIt) {
  working_dir_ = make_scratch_dir("orvuman_launch_planted");
  const std::string planted = "#!/bin/sh\necho planted > \"$0.ran\"\n";
  for (const char* name : {"Orvu", "nosuchprogram"}) {
    write_file(working_dir_ + "/" + name, planted);
    ::chmod((working_dir_ + "/" + name).c_str(), 0755);
  }
  write_file(working_dir_ + "/orvu", "a text file of that name\n");
  ::chmod((working_dir_ + "/orvu").c_str(), 0644);
  env_ = {"PATH=/usr/bin:/bin"};
  start();
  press("\r");
  press("ffive help screens\r\r");
  press("x");
  type_until("\r", "Press any key to continue, ESC to exit");  // the real ORVU
  type_until("\x1b", "\x1b[?1049h");
  EXPECT_FALSE(fs::exists(working_dir_ + "/Orvu.ran"));
  quit();

  open_topic(MISSING_PROGRAM);
  press("x");
  session_->read_for(0.3);
  settle();
  EXPECT_EQ(row(10), centred("NOSUCHPROGRAM not found.  Press any key.")) << model_.screen();
  press(" ");
  quit();
  EXPECT_FALSE(fs::exists(working_dir_ + "/nosuchprogram.ran"));

  env_ = {"PATH=/usr/bin:/bin:."};
  open_topic(MISSING_PROGRAM);
  type_until("x", "Press any key to return to text viewer");
  type_until(" ", "\x1b[?1049h");
  EXPECT_EQ(read_file(working_dir_ + "/nosuchprogram.ran"), "planted\n");
  quit();
}

}  // namespace
}  // namespace e2e
