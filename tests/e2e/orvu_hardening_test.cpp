// ORVU facing what a teacher may throw at it: damaged course files, and Ctrl+C in the middle
// of a long run at a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";
const std::string SAMPLES = ORVU_SAMPLES_DIR;
const EnvChanges TERMINAL = {"NO_COLOR", "TERM=xterm"};

// The course file `bytes` with its header line `number` (1..9) replaced by `text`.
std::string with_header_line(const std::string& bytes, int number, const std::string& text) {
  std::size_t start = 0;
  for (int k = 1; k < number; ++k) start = bytes.find("\r\n", start) + 2;
  const std::size_t end = bytes.find("\r\n", start);
  return bytes.substr(0, start) + text + bytes.substr(end);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(OrvuHardening, AHeaderLineLongerThanSixtyCharactersIsRefusedAndNoExportBreaksARecord) {
  const std::string original = read_file(SAMPLES + "/MATH1G1.ORX");
  ASSERT_FALSE(original.empty());
  for (const char* job : {"a", "s"}) {
    const std::string suffix = job == std::string("a") ? "ASC" : "SDF";
    for (std::size_t length : {60u, 61u, 62u, 70u}) {
      SCOPED_TRACE(std::string(job) + " " + std::to_string(length));
      const std::string dir = make_scratch_dir("hardening-header");
      write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
      // A school name of `length` characters, of which the exports keep the first 50.
      const std::string school = "Lakeview Collegiate Institute " + std::string(length - 30, 'x');
      const std::string course = with_header_line(original, 2, school);
      write_file(dir + "/MATH1G1.ORX", course);

      const Captured run = run_captured(ORVU, {"MATH1G1.ORX", job}, dir, "");
      EXPECT_EQ(read_file(dir + "/MATH1G1.ORX"), course);
      const std::string target = dir + "/MATH1G1." + suffix;
      if (length > 60) {
        EXPECT_NE(run.out.find("Cannot read MATH1G1.ORX\n"
                               "Its header line 2 is longer than 60 characters, so the file "
                               "cannot be read.\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("Done!"), std::string::npos);
        EXPECT_FALSE(fs::exists(target));
        continue;
      }
      ASSERT_TRUE(fs::exists(target)) << run.out;
      const std::string exported = read_file(target);
      // Every record is one line of its own with the school's first 50 characters: no CR or
      // LF inside a field.
      const std::string school_50 = school.substr(0, 50);
      std::size_t records = 0;
      for (std::size_t at = 0; (at = exported.find("\r\n", at)) != std::string::npos; at += 2) {
        ++records;
      }
      EXPECT_EQ(std::count(exported.begin(), exported.end(), '\r'), records);
      EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), records);
      for (const std::string& record : lines_of(exported)) {
        if (record.size() <= 1) continue;  // the end byte
        EXPECT_NE(record.find(school_50), std::string::npos) << record;
      }
      EXPECT_GT(records, 0u);
    }
  }
}

// Every other job meets the same refusal: a header line of 61, 62 or 70 characters (the
// school, the telephone or the course description) stops the file before anything is made,
// while one of exactly 60 is read whole and the job completes.
TEST(OrvuHardening, EveryJobRefusesAHeaderLineLongerThanSixtyCharacters) {
  const std::string base = read_file(SAMPLES + "/MATH1G1.ORX");
  const std::string plus = read_file(SAMPLES + "/BIO-3U1.ORP");
  ASSERT_FALSE(base.empty() || plus.empty());
  struct Job {
    const char* name;
    std::vector<std::string> args;
    std::string course;  // the course file the long line goes into
    std::string target;  // what the job makes (or fills, for a roster import)
    bool written_back;   // the job writes a course file
  };
  const std::string template_file = with_header_line(with_header_line(base, 5, "0"), 7, "0");
  const Job jobs[] = {
      {"d", {"MATH1G1.ORX", "d"}, base, "MATH1G1.DBF", false},
      {"r", {"MATH1G1.ORX", "r"}, base, "MATH1G1.RAW", false},
      {"p", {"MATH1G1.ORX", "p"}, base, "MATH1G1.ORP", true},
      {"x", {"BIO-3U1.ORP", "x"}, plus, "BIO-3U1.ORX", true},
      {"t", {"MATH1G1.ORX", "t"}, base, "MATH1G1@.ORX", true},
      {"e", {"MATH1G1.ORX", "e"}, base, "MATH1G1.ROS", false},
      {"c", {"MATH1G1.ORX", "c"}, base, "MATH1G1.ROS", false},
      {"f", {"MATH1G1.ORX", "f"}, base, "REPORT01.FIN", false},
      {"roster into a template", {"DRA-1O1.ROS", "x"}, template_file, "DRA-1O1.ORX", true},
  };
  int line = 2;
  for (const Job& job : jobs) {
    for (std::size_t length : {60u, 61u, 62u, 70u}) {
      line = line == 4 ? 2 : line + 1;  // the school, the telephone, the description in turn
      SCOPED_TRACE(std::string(job.name) + ", header line " + std::to_string(line) + " of " +
                   std::to_string(length));
      const std::string dir = make_scratch_dir("hardening-header-jobs");
      for (const char* file : {"SET_UP.ORV", "REPORT.CFG", "DRA-1O1.ROS"})
        write_file(dir + "/" + file, read_file(SAMPLES + "/" + file));
      const bool roster = job.args[0].ends_with(".ROS");
      const std::string course_name = roster ? job.target : job.args[0];
      const std::string course = with_header_line(job.course, line, std::string(length, 'L'));
      write_file(dir + "/" + course_name, course);

      const Captured run = run_captured(ORVU, job.args, dir, "");
      // (The template a roster fills is the one course file a job changes.)
      const bool unchanged = read_file(dir + "/" + course_name) == course;
      if (length == 60) {
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("Done!"), std::string::npos) << run.out;
        EXPECT_TRUE(fs::exists(dir + "/" + job.target)) << run.out;
        EXPECT_EQ(unchanged, !roster);
        continue;
      }
      EXPECT_TRUE(unchanged);
      const std::string why = job.written_back
                                  ? "; a course file written from it would be damaged.\n"
                                  : ", so the file cannot be read.\n";
      EXPECT_NE(run.out.find("Cannot read " + course_name + "\nIts header line " +
                             std::to_string(line) + " is longer than 60 characters" + why),
                std::string::npos)
          << run.out;
      EXPECT_EQ(run.status, 4) << run.out;
      EXPECT_EQ(run.out.find("Done!"), std::string::npos);
      if (!roster) {
        EXPECT_FALSE(fs::exists(dir + "/" + job.target));
      }
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
      EXPECT_EQ(names.size(), 4u) << "something was made";
    }
  }
}

// `stty -a` as the shell printed it before it became ORVU (the output up to `end_marker`).
std::string modes_before(const std::string& output, const std::string& end_marker) {
  std::string modes = output.substr(0, output.find(end_marker));
  std::erase(modes, '\r');
  return modes;
}

// A folder of `count` copies of one sample course, C001.ORX, C002.ORX, ..., with the set-up
// file; the copies' bytes in `course`.
std::string many_courses(const std::string& name, int count, std::string& course) {
  const std::string dir = make_scratch_dir(name);
  course = read_file(SAMPLES + "/MATH1G1.ORX");
  write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
  for (int i = 1; i <= count; ++i) {
    char file[16];
    std::snprintf(file, sizeof file, "C%03d.ORX", i);
    write_file(dir + "/" + file, course);
  }
  return dir;
}

// A write the system refuses says why, and leaves nothing: a file-size limit (a plain write
// failure, not the end of the program) and a folder that may not be written in.
TEST(OrvuHardening, AFailedWriteGivesTheSystemsReasonAndLeavesNoFile) {
  struct Case {
    const char* what;
    const char* limit;  // the shell's ulimit -f, or none
    bool read_only_folder;
    const char* reason;
  } cases[] = {
      {"file-size limit", "1", false,
       "(The file would be larger than this session or this disk allows.)"},
      {"read-only folder", nullptr, true,
       "(The folder or the file does not allow it to be written.)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.read_only_folder && geteuid() == 0) {
      continue;  // the superuser may write anywhere; the unit tests check this as nobody
    }
    const std::string dir = make_scratch_dir("hardening-reason");
    write_file(dir + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
    write_file(dir + "/MATH1G1.ORX", read_file(SAMPLES + "/MATH1G1.ORX"));
    if (c.read_only_folder) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string limit = c.limit ? std::string("ulimit -f ") + c.limit + "; " : "";
    const Captured run =
        run_captured("/bin/sh", {"-c", limit + "exec \"$0\" MATH1G1.ORX r", ORVU}, dir, "N");
    if (c.read_only_folder) fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(run.status, 4) << run.out;  // not killed by the limit
    const std::vector<std::string> lines = lines_of(run.out);
    const auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("Cannot write ");
    });
    ASSERT_NE(failed, lines.end()) << run.out;
    ASSERT_NE(failed + 1, lines.end());
    EXPECT_EQ(*(failed + 1), c.reason);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"MATH1G1.ORX", "SET_UP.ORV"}));
  }
}

// A run of the most files a run may take, stopped as soon as its first file is shown: later,
// the key could come after the last (ORVU shows what it did every 50 ms, and writes hundreds
// of targets in that time).
TEST(OrvuHardening, CtrlCStopsARunOfFiveHundredFilesAtOnce) {
  constexpr int FILES = 500;
  std::string course;
  const std::string dir = many_courses("hardening-ctrl-c", FILES, course);
  // What each target holds when complete: C001's export with its own course name.
  const std::string one = make_scratch_dir("hardening-ctrl-c-one");
  write_file(one + "/SET_UP.ORV", read_file(SAMPLES + "/SET_UP.ORV"));
  write_file(one + "/C001.ORX", course);
  ASSERT_EQ(run_captured(ORVU, {"C001.ORX", "a"}, one, "").status, 0);
  const std::string complete = read_file(one + "/C001.ASC");
  ASSERT_FALSE(complete.empty());

  // The shell shows the terminal's modes, then becomes ORVU.
  PtySession tty("/bin/sh", {"-c", "stty -a; exec \"$0\" '*.ORX' a", ORVU}, dir, 25, 80, TERMINAL);
  ASSERT_TRUE(tty.read_until("Writing C001.ASC", 20)) << strip_escapes(tty.output());
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(tty.send("\x03"));
  const int status = tty.wait_exit(5);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  EXPECT_EQ(status, 130);
  EXPECT_LT(seconds, 0.5);
  std::printf("Ctrl+C after C001.ASC: ended %.3f s after the key\n", seconds);
  EXPECT_EQ(tty.output().find("Done!"), std::string::npos);

  // The targets written so far stay, complete; the one being written is gone; the sources
  // are as they were.
  int targets = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = read_file(entry.path().string());
    if (name.ends_with(".ORX")) {
      EXPECT_EQ(bytes, course) << name;
    } else if (name.ends_with(".ASC")) {
      ++targets;
      std::string expected = complete;
      for (std::size_t at = 0; (at = expected.find("\"C001\"", at)) != std::string::npos; ++at)
        expected.replace(at + 1, 4, name.substr(0, 4));
      EXPECT_EQ(bytes, expected) << name << " is incomplete";
    } else {
      EXPECT_EQ(name, "SET_UP.ORV");
    }
  }
  EXPECT_GE(targets, 1);  // C001.ASC was shown once it was complete
  EXPECT_LT(targets, FILES);
  std::printf("%d of %d targets were complete and kept\n", targets, FILES);

  // The terminal is as the shell had it, with the cursor shown and colours reset.
  const std::string& out = tty.output();
  EXPECT_GT(out.rfind("\x1b[?25h"), out.rfind("Writing "));
  EXPECT_EQ(terminal_modes(tty.terminal_name()), modes_before(out, "\x1b"));
}

TEST(OrvuHardening, AtAQuestionKeysKeepTheirMeaningAndCtrlCStillEndsTheRun) {
  std::string course;
  const std::string dir = many_courses("hardening-question", 2, course);
  write_file(dir + "/C001.ASC", "an older export");
  write_file(dir + "/C002.ASC", "another");
  const std::string question = "(e.g. .AS0)? [Y/N] ";
  {
    // N at the first question leaves C001 alone; Y at the second renames C002's target.
    PtySession tty(ORVU, {"*.ORX", "a"}, dir, 25, 80, TERMINAL);
    ASSERT_TRUE(tty.read_until(question, 10)) << strip_escapes(tty.output());
    tty.read_for(0.1);
    ASSERT_TRUE(tty.send("n"));
    const std::size_t first = tty.output().size();
    ASSERT_TRUE(tty.read_until(question, 10, first)) << strip_escapes(tty.output());
    tty.read_for(0.1);
    ASSERT_TRUE(tty.send("y"));
    EXPECT_EQ(tty.wait_exit(10), 3) << strip_escapes(tty.output());  // C001 was passed over
    EXPECT_FALSE(fs::exists(dir + "/C001.AS0"));
    EXPECT_TRUE(fs::exists(dir + "/C002.AS0"));
  }
  {
    PtySession tty("/bin/sh", {"-c", "stty -a; exec \"$0\" '*.ORX' a", ORVU}, dir, 25, 80,
                   TERMINAL);
    ASSERT_TRUE(tty.read_until(question, 10)) << strip_escapes(tty.output());
    tty.read_for(0.1);
    ASSERT_TRUE(tty.send("\x03"));
    EXPECT_EQ(tty.wait_exit(5), 130);
    EXPECT_EQ(terminal_modes(tty.terminal_name()), modes_before(tty.output(), "\x1b"));
    EXPECT_FALSE(fs::exists(dir + "/C001.AS1"));
  }
  EXPECT_EQ(read_file(dir + "/C001.ASC"), "an older export");
  EXPECT_EQ(read_file(dir + "/C002.ASC"), "another");
}

}  // namespace
}  // namespace e2e
