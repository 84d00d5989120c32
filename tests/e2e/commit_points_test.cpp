// Where runs and paths meet the moment targets get their names: two runs in one folder, a
// delete or a rename that fails, a crash signal at a question, a flush of the folder that
// fails, a report name that is a symbolic link, a read that fails. The real program runs;
// strace injects the failures the disk would give (the tests are skipped where strace cannot
// trace). Whatever happens, a file under a target's name is whole or absent, nothing another
// run made is deleted or emptied, and every failure is told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/job_folders.h"
#include "tests/e2e/strace_log.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string SAMPLES = ORVU_SAMPLES_DIR;

// A folder of the sample courses given by name (all of them for none), with the set-up file.
Folder samples_folder(const Scratch& scratch, const std::string& name,
                      const std::vector<std::string>& only = {}) {
  const std::string dir = scratch.empty(name);
  for (const auto& e : fs::directory_iterator(SAMPLES)) {
    const std::string file = e.path().filename().string();
    const bool wanted = only.empty() || file == "SET_UP.ORV" ||
                        std::find(only.begin(), only.end(), file) != only.end();
    if (e.is_regular_file() && wanted) fs::copy_file(e.path(), dir + "/" + file);
  }
  return {dir, tree_of(dir)};
}

// The ASC export of the course files in a folder of the samples.
const Job ASC_EXPORT = {"a", "a ASC export", Kind::Courses, {"*.ORX", "a"}, "Writing "};

// The number strace's when= gives the first call named `name` for which `chosen` holds
// (`chosen` sees every call of the log, in order); 0 when there is none.
template <class Chosen>
int when_of(const std::string& log, const std::string& name, Chosen chosen) {
  std::ifstream in(log);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    const auto call = parse_call(line);
    if (!call) continue;
    number += call->name == name;
    if (chosen(*call) && call->name == name) return number;
  }
  return 0;
}

std::vector<std::string> temporaries_in(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& [name, bytes] : tree_of(dir))
    if (is_temporary(name)) found.push_back(name);
  return found;
}

// The lines of a run's output that name a course, for a failure message.
std::string lines_naming(const std::string& out, const std::string& name) {
  const std::string stem = name.substr(0, name.find('.'));
  std::string lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.find(stem) != std::string::npos) lines += "    " + line + "\n";
  return lines;
}

// The last lines of a run's output, for a failure message.
std::string tail(const std::string& out, std::size_t bytes = 700) {
  return out.size() > bytes ? "..." + out.substr(out.size() - bytes) : out;
}

// ---------------------------------------------------------------------------------------
// Two runs of one job at once in one folder: a run may lose a name to the other, but never
// deletes or empties a file the other made.

TEST(CommitPoints, TwoRunsOfAJobAtOnceInOneFolderLeaveWholeFilesAndDeleteNothingOfTheOther) {
  constexpr int COURSES_AT_ONCE = 20;
  constexpr int TRIALS = 4;
  Scratch scratch("two-runs", "commit-points");
  const std::string courses = scratch.dir() + "/courses";
  const Captured made = run_captured(std::string(ORVU_BIN_DIR) + "/make_samples",
                                     {"--bench", courses, std::to_string(COURSES_AT_ONCE)}, "", "");
  ASSERT_EQ(made.status, 0) << made.err;
  const Folder folder{courses, tree_of(courses)};

  for (const char* key : {"a", "s", "d", "r", "p", "x", "t", "e", "c", "f"}) {
    const Job& job = job_named(key);
    const Expected e = expected_of(job, folder, scratch);
    ASSERT_FALSE(e.made.empty()) << e.run.out;
    struct Trial {
      Traced slowed;
      Captured other;
      int started_after_ms = 0;
      Findings found;
      std::vector<std::string> gone;  // names a lone run makes that neither run left
    };
    std::vector<Trial> trials(TRIALS);
    in_parallel(TRIALS, [&](int k) {
      Trial& t = trials[static_cast<std::size_t>(k)];
      const std::string dir = scratch.copy(folder, std::string(key) + "-" + std::to_string(k));
      // The first run writes slowly, so that the second, started a few milliseconds after
      // it, makes and names its targets while the first is still at work.
      t.started_after_ms = 1 + 3 * k;
      std::thread first([&] {
        t.slowed = run_traced({"-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
                               "inject=write:delay_exit=1000"},
                              orvu(), job.args, dir, job.answers);
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(t.started_after_ms));
      t.other = run_captured(orvu(), job.args, dir, job.answers);
      first.join();
      t.found = examine(dir, folder, e, true);
      const Tree now = tree_of(dir);
      for (const auto& [name, bytes] : e.made)
        if (!now.count(name)) t.gone.push_back(name);
      if (!::testing::Test::HasFailure()) fs::remove_all(dir);
    });
    int faults = 0;
    for (const Trial& t : trials) {
      if (!t.slowed.cannot.empty()) GTEST_SKIP() << t.slowed.cannot;
      SCOPED_TRACE(std::string(job.name) + ", the second run started " +
                   std::to_string(t.started_after_ms) + " ms after the slowed first");
      ASSERT_FALSE(t.slowed.run.timed_out || t.other.timed_out);
      EXPECT_LT(t.slowed.run.status, 128) << t.slowed.run.err;
      EXPECT_LT(t.other.status, 128);
      const Findings& f = t.found;
      faults += !f.incomplete.empty() || !t.gone.empty() || !f.strays.empty() ||
                !f.sources_changed.empty();
      const std::string first_fault = !f.incomplete.empty() ? f.incomplete[0]
                                      : !t.gone.empty()     ? t.gone[0]
                                                            : "";
      const std::string runs_said =
          first_fault.empty()
              ? ""
              : "\n  the first run said:\n" + lines_naming(t.slowed.run.out, first_fault) +
                    "  the second run said:\n" + lines_naming(t.other.out, first_fault);
      EXPECT_TRUE(f.incomplete.empty())
          << "not the whole file under a target's name:" << listed(f.incomplete) << runs_said;
      EXPECT_TRUE(t.gone.empty()) << "a target one run made was deleted by the other:"
                                  << listed(t.gone) << runs_said;
      EXPECT_TRUE(f.strays.empty()) << "left behind after both runs ended:" << listed(f.strays);
      EXPECT_TRUE(f.sources_changed.empty()) << "sources changed:" << listed(f.sources_changed);
    }
    std::ostringstream figures;
    figures << "two runs at once, " << job.name << ": " << TRIALS << " trials, " << faults
            << " with a target deleted, emptied or incomplete, or a file left behind";
    std::cout << "[ figures  ] " << figures.str() << std::endl;
    RecordProperty(key, figures.str());
  }
}

// ---------------------------------------------------------------------------------------
// A target that cannot be finished, whose delete then fails too: it is never named, nor are
// the other targets of its course, and what is left is removed by the next run.

TEST(CommitPoints, AnUnfinishedTargetIsNeverNamedWhenItsDeleteFails) {
  Scratch scratch("failed-delete", "commit-points");
  const Folder folder = samples_folder(scratch, "two-courses", {"GEOG101.ORP", "LAW-4M1.ORP"});
  const std::vector<std::string> args = {"*.ORP", "r"};
  const Expected lone = expected_of({"r", "r", Kind::Courses, args, "Writing "}, folder, scratch);
  ASSERT_EQ(lone.made.size(), 6u) << lone.run.out;

  // Which writes are the targets': counted in a run that fails none.
  const std::string log = scratch.dir() + "/writes.log";
  const Traced found = run_traced({"-f", "-y", "-qq", "-o", log, "-e", "trace=write"}, orvu(), args,
                                  scratch.copy(folder, "traced"), "");
  if (!found.cannot.empty()) GTEST_SKIP() << found.cannot;
  auto write_to_target = [&](int n) {
    int targets = 0;
    return when_of(log, "write", [&](const Call& call) {
      return !call.args.empty() && is_temporary(path_of_descriptor(call.args[0])) && ++targets == n;
    });
  };

  // The second write to a target fails (the WTS of the first course) or the third (its STA),
  // and then the second delete of the targets left unfinished, or every delete from the
  // second on (what is left stays for the next run).
  struct Case {
    int target_write;
    const char* unlink;
  };
  for (const Case& c : {Case{2, "2"}, Case{3, "2"}, Case{2, "2+"}}) {
    SCOPED_TRACE("write number " + std::to_string(c.target_write) +
                 " to a target fails, and unlinkat number " + c.unlink);
    const int when = write_to_target(c.target_write);
    ASSERT_GT(when, 0) << "fewer writes to targets than " << c.target_write;
    const std::string dir = scratch.copy(folder, "injected");
    const Traced traced =
        run_traced({"-f", "-qq", "-o", "/dev/null", "-e",
                    "inject=write:error=ENOSPC:when=" + std::to_string(when), "-e",
                    std::string("inject=unlinkat:error=EIO:when=") + c.unlink},
                   orvu(), args, dir, "");
    if (!traced.cannot.empty()) GTEST_SKIP() << traced.cannot;
    const std::string& out = traced.run.out;
    ASSERT_FALSE(traced.run.timed_out);
    EXPECT_NE(out.find("could not be deleted"), std::string::npos)
        << "no word of the unfinished file that could not be deleted:\n"
        << out;
    // Each course's targets are all there and whole, or none is.
    const Tree now = tree_of(dir);
    for (const char* course : {"GEOG101.", "LAW-4M1."}) {
      std::vector<std::string> named, missing;
      for (const auto& [name, bytes] : lone.made) {
        if (!name.starts_with(course)) continue;
        const auto there = now.find(name);
        if (there == now.end()) {
          missing.push_back(name);
        } else if (there->second != bytes) {
          named.push_back(name + " (" + std::to_string(there->second.size()) + " bytes of " +
                          std::to_string(bytes.size()) + ")");
        } else {
          named.push_back(name);
        }
      }
      EXPECT_TRUE(named.empty() || missing.empty())
          << "named although its course was not finished:" << listed(named) << "\n"
          << out;
      for (const std::string& name : named)
        EXPECT_EQ(name.find(" bytes of "), std::string::npos)
            << "not the whole file under a target's name: " << name;
    }
    const Captured next = run_captured(orvu(), args, dir, "");
    EXPECT_LT(next.status, 128);
    EXPECT_TRUE(temporaries_in(dir).empty())
        << "left behind after the next run:" << listed(temporaries_in(dir));
  }
}

// ---------------------------------------------------------------------------------------
// A crash signal at a question: the terminal is left as it was, the signal ends the program
// as its default action does (the status shows it, a core dump is not prevented), and no
// target is named. The targets completed before it stay hidden temporary files, which the
// next run in the folder removes.

TEST(CommitPoints, ACrashSignalAtAQuestionRestoresTheTerminalNamesNothingAndTheNextRunCleansUp) {
  no_core_files();
  struct CrashSignal {
    int number;
    const char* name;
  };
  const CrashSignal signals[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},
                                 {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"},
                                 {SIGSYS, "SIGSYS"}};
  constexpr int COUNT = sizeof signals / sizeof signals[0];
  Scratch scratch("crash", "commit-points");
  // A course, one that cannot be read (the question is "Try the next file?"), another course.
  const std::string fixture = scratch.empty("fixture");
  write_file(fixture + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
  write_file(fixture + "/A.ORX", read_file(SAMPLES + "/MATH1G1.ORX"));
  write_file(fixture + "/B.ORX", "not a course file\r\n");
  write_file(fixture + "/C.ORX", read_file(SAMPLES + "/ENG-2G2.ORX"));
  const Folder folder{fixture, tree_of(fixture)};
  const std::vector<std::string>& args = ASC_EXPORT.args;
  const Expected lone = expected_of(ASC_EXPORT, folder, scratch);
  ASSERT_TRUE(lone.made.count("A.ASC") && lone.made.count("C.ASC")) << lone.run.out;

  struct Session {
    bool asked = false, signalled = false;
    int wait_status = -1;
    std::string before, changed, out;
    std::vector<std::string> named, temporaries, cores;
    Captured next;
    Findings after_next;
  };
  std::vector<Session> sessions(COUNT);
  in_parallel(COUNT, [&](int k) {
    Session& s = sessions[static_cast<std::size_t>(k)];
    const std::string dir = scratch.copy(folder, "crash-" + std::to_string(k));
    {
      PtySession tty("/bin/sh",
                     {"-c", "stty -a; echo MODES-SHOWN; exec \"$0\" \"$@\"", orvu(), "*.ORX", "a"},
                     dir, 25, 80, {"NO_COLOR", "TERM=xterm"});
      s.asked = tty.started() && tty.read_until("Try the next file?", 10);
      if (!s.asked) {
        s.out = strip_escapes(tty.output());
        return;
      }
      tty.read_for(0.1);
      s.signalled = tty.signal(signals[k].number);
      tty.wait_exit(5);
      s.wait_status = tty.wait_status();
      s.out = strip_escapes(tty.output());
      s.before = tty.output().substr(0, tty.output().find("MODES-SHOWN"));
      std::erase(s.before, '\r');
      s.changed = modes_changed(s.before, terminal_modes(tty.terminal_name()));
    }
    for (const auto& [name, bytes] : tree_of(dir)) {
      if (lone.made.count(name)) s.named.push_back(name);
      if (is_temporary(name)) s.temporaries.push_back(name);
      if (name.starts_with("core")) s.cores.push_back(name);
    }
    s.next = run_captured(orvu(), args, dir, "");
    s.after_next = examine(dir, folder, lone, true);
  });
  for (int k = 0; k < COUNT; ++k) {
    SCOPED_TRACE(signals[k].name);
    const Session& s = sessions[static_cast<std::size_t>(k)];
    ASSERT_TRUE(s.asked) << "the question was not asked:\n" << s.out;
    ASSERT_TRUE(s.signalled);
    ASSERT_NE(s.before.find("icanon"), std::string::npos) << s.before;
    EXPECT_TRUE(s.wait_status >= 0 && WIFSIGNALED(s.wait_status) &&
                WTERMSIG(s.wait_status) == signals[k].number)
        << "not ended by the signal: wait status " << s.wait_status << "\n"
        << tail(s.out);
    EXPECT_EQ(s.changed, "") << "the terminal's settings not restored";
    EXPECT_TRUE(s.named.empty()) << "named after the crash:" << listed(s.named);
    EXPECT_FALSE(s.temporaries.empty())
        << "the target completed before the crash (A.ASC) left no temporary file";
    EXPECT_TRUE(s.cores.empty()) << "a core file with core dumps off:" << listed(s.cores);
    EXPECT_LT(s.next.status, 128) << s.next.out;
    EXPECT_TRUE(s.after_next.strays.empty())
        << "left behind after the next run:" << listed(s.after_next.strays);
    EXPECT_TRUE(s.after_next.incomplete.empty()) << listed(s.after_next.incomplete);
    EXPECT_TRUE(s.after_next.sources_changed.empty()) << listed(s.after_next.sources_changed);
  }
}

// ---------------------------------------------------------------------------------------
// The flush of the folder after the names fails: "Done!" would say the names are on the
// disk, so the run says which names the disk may not keep and ends with a failure status.

TEST(CommitPoints, AFailedFlushOfTheFolderIsNoSuccessAndNamesWhatTheDiskMayNotKeep) {
  Scratch scratch("folder-flush", "commit-points");
  const Folder folder = samples_folder(scratch, "samples");
  const std::vector<std::string>& args = ASC_EXPORT.args;
  const Expected lone = expected_of(ASC_EXPORT, folder, scratch);
  ASSERT_FALSE(lone.made.empty());

  // Which fsync is the folder's: the first of a descriptor that stands for it.
  const std::string dir = scratch.copy(folder, "traced");
  const std::string log = scratch.dir() + "/fsync.log";
  const Traced found =
      run_traced({"-f", "-y", "-qq", "-o", log, "-e", "trace=fsync"}, orvu(), args, dir, "");
  if (!found.cannot.empty()) GTEST_SKIP() << found.cannot;
  const std::string root = fs::canonical(dir).string();
  const int when = when_of(log, "fsync", [&](const Call& call) {
    return !call.args.empty() && path_of_descriptor(call.args[0]) == root;
  });
  ASSERT_GT(when, 0) << "the run flushed no folder: the names it gave may not be kept";

  const std::string injected = scratch.copy(folder, "injected");
  const Traced run = run_traced(
      {"-f", "-qq", "-o", "/dev/null", "-e", "inject=fsync:error=EIO:when=" + std::to_string(when)},
      orvu(), args, injected, "");
  const std::string& out = run.run.out;
  EXPECT_EQ(out.find("Done!"), std::string::npos) << "success said after a failed flush:\n"
                                                  << tail(out);
  EXPECT_TRUE(run.run.status == 3 || run.run.status == 4)
      << "exit status " << run.run.status << " after a failed flush";
  const std::size_t said = out.find("may not keep");
  ASSERT_NE(said, std::string::npos) << "no word that the disk may not keep the names:\n"
                                     << tail(out);
  const std::string paragraph = out.substr(said, out.find("\n\n", said) - said);
  bool names_one = false;
  for (const auto& [name, bytes] : lone.made)
    names_one |= paragraph.find(name) != std::string::npos;
  EXPECT_TRUE(names_one) << "the message names no target: " << paragraph;
}

// ---------------------------------------------------------------------------------------
// A report name that is a symbolic link: the report is ORVU's own output, so replacing it
// replaces the name, and whatever the link named stays as it was. A link to nothing is no
// report to be replaced: the run may take its name or say it is in the way, but never makes
// the file it points to. (A template a roster is filled into keeps its own rule: the file the
// link names is filled and the link stays; see
// CompleteOrAbsent.ATemplateFilledThroughASymbolicLinkFillsTheFileItNamesAndTheLinkStays.)

TEST(CommitPoints, AReportNameThatIsASymbolicLinkIsReplacedAndWhatItNamedStaysAsItWas) {
  Scratch scratch("report-link", "commit-points");
  const Folder folder = samples_folder(scratch, "samples");
  const std::vector<std::string> args = {"*.*", "f"};
  const std::string answers = "YYYY";
  const Expected lone =
      expected_of({"f", "f", Kind::Courses, args, "Printing ", answers.c_str()}, folder, scratch);
  ASSERT_TRUE(lone.made.count("REPORT01.FIN")) << lone.run.out;
  const std::string own = "A teacher's own file, which no report may replace.\n";
  struct Case {
    const char* what;
    bool elsewhere_exists;
  };
  for (const Case& c : {Case{"a link to a file", true}, Case{"a link to nothing", false}}) {
    SCOPED_TRACE(c.what);
    const std::string dir = scratch.copy(folder, "linked");
    const std::string report = dir + "/REPORT01.FIN";
    if (c.elsewhere_exists) write_file(dir + "/ELSEWHERE", own);
    fs::create_symlink("ELSEWHERE", report);
    const Captured run = run_captured(orvu(), args, dir, answers);
    ASSERT_FALSE(run.timed_out);
    if (c.elsewhere_exists) {
      EXPECT_TRUE(read_file(dir + "/ELSEWHERE") == own)
          << "the file the link named was written through it";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/ELSEWHERE")))
          << "a file was made where the link pointed";
    }
    const bool replaced = fs::is_regular_file(fs::symlink_status(report)) &&
                          read_file(report) == lone.made.at("REPORT01.FIN");
    const bool in_the_way =
        !c.elsewhere_exists && fs::is_symlink(report) &&
        run.out.find("Aborting -- error writing REPORT01.FIN") != std::string::npos;
    EXPECT_TRUE(replaced || in_the_way)
        << "REPORT01.FIN is " << (fs::is_symlink(report) ? "still the link" : "not the report")
        << ":\n"
        << tail(run.out);
  }
}

// ---------------------------------------------------------------------------------------
// Where the disk refuses renameat2, a target is named by link and unlink: an unlink that
// fails leaves a second name, which is removed in the same run or told.

TEST(CommitPoints, TheRenameFallbackLeavesNoSecondNameUntold) {
  Scratch scratch("rename-fallback", "commit-points");
  const Folder folder = samples_folder(scratch, "samples");
  const std::vector<std::string>& args = ASC_EXPORT.args;
  const Expected lone = expected_of(ASC_EXPORT, folder, scratch);
  ASSERT_FALSE(lone.made.empty());

  // Which unlinkat follows the first link of the fallback.
  const std::string log = scratch.dir() + "/fallback.log";
  const Traced found = run_traced({"-f", "-qq", "-o", log, "-e", "trace=renameat2,linkat,unlinkat",
                                   "-e", "inject=renameat2:error=EINVAL"},
                                  orvu(), args, scratch.copy(folder, "traced"), "");
  if (!found.cannot.empty()) GTEST_SKIP() << found.cannot;
  bool linked = false;
  int when = when_of(log, "unlinkat", [&](const Call& call) {
    linked |= call.name == "linkat";
    return linked;
  });
  if (when == 0) {
    std::cout << "The run names no target by link and unlink where renameat2 is refused.\n";
    when = 1;
  }

  const std::string dir = scratch.copy(folder, "injected");
  const Traced run =
      run_traced({"-f", "-qq", "-o", "/dev/null", "-e", "inject=renameat2:error=EINVAL", "-e",
                  "inject=unlinkat:error=EIO:when=" + std::to_string(when)},
                 orvu(), args, dir, "");
  ASSERT_FALSE(run.run.timed_out);
  const std::vector<std::string> left = temporaries_in(dir);
  EXPECT_TRUE(left.empty() || run.run.out.find(".orvu-") != std::string::npos)
      << "a second name left with no word said:" << listed(left) << "\n"
      << tail(run.run.out);
  const Findings f = examine(dir, folder, lone, false);
  EXPECT_TRUE(f.incomplete.empty()) << "not whole under a target's name:" << listed(f.incomplete);
  EXPECT_TRUE(f.sources_changed.empty()) << listed(f.sources_changed);
}

// ---------------------------------------------------------------------------------------
// A course file that cannot be read: "Cannot read NAME" is followed by the reason, as a
// failed write is.

// The line after each "Cannot read NAME" of an output, with the name.
std::vector<std::pair<std::string, std::string>> read_failures(const std::string& out) {
  std::vector<std::pair<std::string, std::string>> found;
  const std::string marker = "Cannot read ";
  for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
    const std::size_t end = out.find('\n', at);
    const std::size_t next_end = end == std::string::npos ? end : out.find('\n', end + 1);
    found.emplace_back(out.substr(at, end - at),
                       end == std::string::npos ? "" : out.substr(end + 1, next_end - end - 1));
  }
  return found;
}

TEST(CommitPoints, AReadThatFailsIsToldWithItsReason) {
  Scratch scratch("read-reason", "commit-points");
  const Folder folder = samples_folder(scratch, "two", {"ENG-2G2.ORX", "MATH1G1.ORX"});
  const std::vector<std::string>& args = ASC_EXPORT.args;
  struct Case {
    std::string what;
    std::string program;
    std::vector<std::string> options;  // before "--" and ORVU
  };
  std::vector<Case> cases;
  // Too few descriptors for the run: the limits at which a read is the call that fails.
  for (int limit = 4; limit <= 8; ++limit)
    cases.push_back({"at most " + std::to_string(limit) + " open files",
                     "/usr/bin/prlimit",
                     {"--nofile=" + std::to_string(limit)}});
  cases.push_back({"EIO in the read of ENG-2G2.ORX",
                   "strace",
                   {"-qq", "-o", "/dev/null", "-P", "ENG-2G2.ORX", "-e", "inject=read:error=EIO"}});
  // Too many open files where MATH1G1.ORX is opened, in any build.
  cases.push_back(
      {"EMFILE in the open of MATH1G1.ORX",
       "strace",
       {"-qq", "-o", "/dev/null", "-P", "MATH1G1.ORX", "-e", "inject=openat:error=EMFILE"}});
  int refused_for_descriptors = 0, sanitizer_starved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = scratch.copy(folder, "run");
    Captured run;
    if (c.program == "strace") {
      const Traced traced = run_traced(c.options, orvu(), args, dir, "");
      if (!traced.cannot.empty()) GTEST_SKIP() << traced.cannot;
      run = traced.run;
    } else {
      std::vector<std::string> all = c.options;
      all.push_back("--");
      all.push_back(orvu());
      all.insert(all.end(), args.begin(), args.end());
      run = run_captured(c.program, all, dir, "");
    }
    ASSERT_FALSE(run.timed_out);
    // A sanitized build's checks need descriptors of their own: with too few they stop the
    // run before it reads anything.
    if (c.program != "strace" && run.err.find("runtime error:") != std::string::npos) {
      ++sanitizer_starved;
      continue;
    }
    const auto failures = read_failures(run.out);
    if (c.program == "strace") {
      EXPECT_FALSE(failures.empty()) << "the failed read is not told:\n" << run.out;
    } else {
      refused_for_descriptors += !failures.empty();
    }
    for (const auto& [line, reason] : failures)
      EXPECT_TRUE(reason.starts_with("(") && reason.ends_with(")"))
          << "\"" << line << "\" is followed by \"" << reason << "\", not by a reason in "
          << "parentheses:\n"
          << run.out;
  }
  if (sanitizer_starved == 0) {
    EXPECT_GT(refused_for_descriptors, 0)
        << "with too few descriptors no run was refused a read (nothing to check)";
  }
}

}  // namespace
}  // namespace e2e
