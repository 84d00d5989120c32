#include "platform/disk_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/cp437.h"
#include "testing/memory_file_system.h"

namespace platform {
namespace {

class DiskFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "orvu-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root_);
  }
  void put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                            ? "."
                                            : std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The exit status of `check` run as the unprivileged user nobody in a child process,
  // for checks the superuser would pass anyway.
  template <typename Check>
  int as_nobody(Check check) {
    pid_t pid = fork();
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
      _exit(check());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void set_date(const std::string& path, int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    timeval times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
  }

  std::filesystem::path root_, old_dir_;
  DiskFileSystem fs;
};

TEST_F(DiskFileSystemTest, PathsAreResolvedWithoutRegardToCase) {
  put("Grades/Term1/math.orx", "M");
  EXPECT_TRUE(fs.exists("GRADES\\TERM1\\MATH.ORX"));
  EXPECT_TRUE(fs.exists("grades/term1/Math.Orx"));
  EXPECT_TRUE(fs.exists(root_.string() + "/GRADES/TERM1/MATH.ORX"));
  EXPECT_TRUE(fs.exists("GRADES\\..\\GRADES\\.\\TERM1\\MATH.ORX"));
  EXPECT_FALSE(fs.exists("GRADES\\TERM1"));
  // Separators of either kind, doubled or not; a path that ends in one, or in a name of
  // its folders, names no file.
  EXPECT_EQ(fs.resolve("GRADES//TERM1\\\\MATH.ORX", true), "Grades/Term1/math.orx");
  EXPECT_EQ(fs.resolve("/" + root_.string() + "/GRADES/TERM1/MATH.ORX", true),
            root_.string() + "/Grades/Term1/math.orx");
  EXPECT_FALSE(fs.exists("GRADES\\TERM1\\MATH.ORX\\"));
  EXPECT_FALSE(fs.exists("GRADES\\TERM1\\.."));
  EXPECT_FALSE(fs.exists("GRADES\\."));
  EXPECT_FALSE(fs.exists("GRADES\\TERM2\\MATH.ORX"));
  EXPECT_TRUE(fs.is_directory("GRADES\\TERM1\\"));
  EXPECT_TRUE(fs.is_directory(""));
  EXPECT_FALSE(fs.is_directory("GRADES\\TERM1\\MATH.ORX"));
  // The folder as the disk has it, for a command to type.
  EXPECT_EQ(fs.folder_on_disk("GRADES\\TERM1\\"), "Grades/Term1");
  EXPECT_EQ(fs.folder_on_disk("./grades/"), "./Grades");
  EXPECT_EQ(fs.folder_on_disk(""), ".");
  EXPECT_FALSE(fs.folder_on_disk("GRADES/TERM2/"));
  EXPECT_EQ(fs.resolve("GRADES\\TERM1\\MATH.ORX", true), "Grades/Term1/math.orx");
  EXPECT_EQ(fs.resolve("GRADES\\TERM1\\MATH.ASC", false), "Grades/Term1/MATH.ASC");
  EXPECT_FALSE(fs.resolve("GRADES\\TERM1\\MATH.ASC", true).has_value());
  EXPECT_EQ(fs.read_all("Grades\\TERM1\\MATH.ORX"), "M");
}

TEST_F(DiskFileSystemTest, AnExactCaseMatchWins) {
  put("math.orx", "lower");
  put("MATH.ORX", "upper");
  put("Art.orx", "mixed");
  put("ART.orx", "other");
  EXPECT_EQ(fs.read_all("MATH.ORX"), "upper");
  EXPECT_EQ(fs.read_all("math.orx"), "lower");
  // No exact match: the first of the names in byte order.
  EXPECT_EQ(fs.resolve("art.ORX", true), "ART.orx");
  // The listing names each once, and its date is that of the file the name opens.
  set_date("MATH.ORX", 1995, 6, 7);
  set_date("math.orx", 1990, 1, 1);
  auto found = fs.find("", "*.ORX");
  ASSERT_EQ(found.entries.size(), 2u);
  for (const auto& e : found.entries) {
    if (e.name == "MATH.ORX") {
      EXPECT_EQ(e.date, "19950607");
    } else {
      EXPECT_EQ(e.name, "ART.ORX");
    }
  }
}

TEST_F(DiskFileSystemTest, FindGivesOrdinary83FilesWithTheirDates) {
  put("grades/b.orx", "");
  put("grades/A.ORX", "");
  put("grades/c.ros", "");
  put("grades/toolongname.orx", "");
  put("grades/.hidden.orx", "");
  std::filesystem::create_directory("grades/dir.orx");
  set_date("grades/b.orx", 1994, 12, 31);
  auto found = fs.find("GRADES\\", "*.ORX");
  ASSERT_EQ(found.status, FindStatus::Ok);
  std::vector<std::string> names;
  for (const auto& e : found.entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected{"A.ORX", "B.ORX"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(fs.file_date("grades\\B.ORX"), "19941231");
  for (const auto& e : found.entries) {
    if (e.name == "B.ORX") {
      EXPECT_EQ(e.date, "19941231");
    }
  }
  // The files the pattern would take but for their names, when asked by suffix.
  put("grades/long name.orx", "");
  put("grades/long name.ros", "");
  EXPECT_TRUE(fs.find("GRADES\\", "*.ORX").not_dos_names.empty());
  EXPECT_EQ(fs.find_ending("GRADES\\", "*.ORX", {".ORX"}).not_dos_names,
            (std::vector<std::string>{"long name.orx", "toolongname.orx"}));
  EXPECT_EQ(fs.find_ending("GRADES\\", "T*.*", {".ORX", ".ROS"}).not_dos_names,
            (std::vector<std::string>{"toolongname.orx"}));
  EXPECT_EQ(fs.find("NOWHERE\\", "*.*").status, FindStatus::NoDirectory);
  EXPECT_EQ(fs.find("GRADES\\B.ORX", "*.*").status, FindStatus::NoDirectory);
}

TEST_F(DiskFileSystemTest, UnreadableDirectory) {
  put("locked/a.orx", "");
  std::filesystem::permissions(
      root_, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  std::filesystem::permissions(
      "locked", std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  // The superuser reads every directory: the check runs as nobody in a child.
  auto check = [this]() -> int {
    if (fs.find("locked", "*.*").status != FindStatus::Unreadable) return 1;
    if (fs.list_names("locked").has_value()) return 2;
    if (!fs.is_directory("locked")) return 3;
    return 0;
  };
  if (geteuid() != 0) {
    std::filesystem::permissions(
        "locked", std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
    EXPECT_EQ(check(), 0);
    return;
  }
  EXPECT_EQ(as_nobody(check), 0);
}

TEST_F(DiskFileSystemTest, ListingOfEveryName) {
  put("Zeta.orx", "");
  put("alpha.txt", "");
  put("a long name.doc", "");
  put(".profile", "");
  std::filesystem::create_directory("Reports");
  std::vector<std::string> expected{"a long name.doc", "alpha.txt", "[Reports]", "Zeta.orx"};
  EXPECT_EQ(fs.list_names(""), expected);
  EXPECT_FALSE(fs.list_names("missing").has_value());
}

// Names are UTF-8 on the disk and code page 437 for the programs: Mäth.orx is found as
// MäTH.ORX, and what is made beside it is named in UTF-8 again.
TEST_F(DiskFileSystemTest, Utf8NamesAreSeenInCodePage437) {
  put("K\xC3\xB6ln/M\xC3\xA4th.orx", "course");
  put("K\xC3\xB6ln/\xE6\x97\xA5.orx", "no DOS name");
  put("K\xC3\xB6ln/OLD\x84.ORX", "from a DOS disk");
  const std::string dir = "K\x94LN/";  // KöLN, as the upper-cased command line has it
  std::vector<std::string> names;
  for (const auto& e : fs.find(dir, "*.ORX").entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"M\x84TH.ORX", "OLD\x84.ORX"}));
  EXPECT_EQ(fs.read_all(dir + "M\x84TH.ORX"), "course");
  EXPECT_EQ(fs.read_all(dir + "OLD\x84.ORX"), "from a DOS disk");
  ASSERT_TRUE(fs.write_all(dir + "M\x84TH.ASC", "export"));
  EXPECT_EQ(bytes_of("K\xC3\xB6ln/M\xC3\xA4TH.ASC"), "export");
  EXPECT_TRUE(fs.exists(dir + "m\x84th.asc"));
  // The listing shows every name; one the PC cannot show is kept as the system has it.
  const auto listed = fs.list_names(dir);
  ASSERT_TRUE(listed.has_value());
  EXPECT_NE(std::find(listed->begin(), listed->end(), text_from_system("\xE6\x97\xA5.orx")),
            listed->end());
  EXPECT_NE(std::find(listed->begin(), listed->end(), "M\x84th.orx"), listed->end());
  // A path given in UTF-8 bytes (a folder along PATH) still reaches its file, and so does
  // one of the command line with a part the code page cannot hold.
  EXPECT_TRUE(fs.exists("K\xC3\xB6ln/M\xC3\xA4th.orx"));
  EXPECT_TRUE(fs.exists(dos_upper(text_from_system("K\xC3\xB6ln/\xE6\x97\xA5.orx"))));
  put("\xE6\x97\xA5 x/A.ORX", "in a folder the PC cannot name");
  EXPECT_EQ(fs.read_all(dos_upper(text_from_system("\xE6\x97\xA5 x/a.orx"))),
            "in a folder the PC cannot name");
}

TEST_F(DiskFileSystemTest, CreatedFilesAreUpperCaseAndExistingOnesAreEmptied) {
  put("grades/math.asc", "old contents");
  ASSERT_TRUE(fs.write_all("GRADES\\MATH.ASC", "new"));
  EXPECT_EQ(bytes_of("grades/math.asc"), "new");
  EXPECT_FALSE(std::filesystem::exists("grades/MATH.ASC"));

  ASSERT_TRUE(fs.write_all("grades\\art.asc", std::string("a\0b\x1a", 4)));
  EXPECT_EQ(bytes_of("grades/ART.ASC"), std::string("a\0b\x1a", 4));

  auto file = fs.create("GRADES\\BIG.SDF");
  ASSERT_TRUE(file);
  std::string chunk(100000, 'x');
  EXPECT_TRUE(file->write(chunk));
  EXPECT_TRUE(file->write(chunk));
  EXPECT_TRUE(file->close());
  EXPECT_TRUE(file->close());
  EXPECT_FALSE(file->write("late"));
  EXPECT_EQ(std::filesystem::file_size("grades/BIG.SDF"), 200000u);

  // Never a directory, and never in a directory that is not there.
  std::filesystem::create_directory("grades/sub.asc");
  EXPECT_FALSE(fs.create("GRADES\\SUB.ASC"));
  EXPECT_FALSE(fs.create("NOWHERE\\A.ASC"));
  EXPECT_FALSE(fs.create("GRADES\\"));
}

TEST_F(DiskFileSystemTest, ReadingInPiecesAndRemoving) {
  put("data.orx", "0123456789");
  auto file = fs.open_read("DATA.ORX");
  ASSERT_TRUE(file);
  char buffer[4];
  EXPECT_EQ(file->read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(file->read(buffer, 4), 4);
  EXPECT_EQ(file->read(buffer, 4), 2);
  EXPECT_EQ(file->read(buffer, 4), 0);
  EXPECT_FALSE(file->write("x"));
  EXPECT_TRUE(file->close());
  EXPECT_FALSE(fs.open_read("MISSING.ORX"));
  std::filesystem::create_directory("dir.orx");
  EXPECT_FALSE(fs.open_read("DIR.ORX"));
  EXPECT_FALSE(fs.remove("DIR.ORX"));
  EXPECT_TRUE(std::filesystem::exists("dir.orx"));

  EXPECT_TRUE(fs.remove("Data.Orx"));
  EXPECT_FALSE(std::filesystem::exists("data.orx"));
  EXPECT_FALSE(fs.remove("DATA.ORX"));
}

TEST_F(DiskFileSystemTest, FreeSpace) {
  auto space = fs.free_space("");
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(*space, 0u);
  EXPECT_FALSE(fs.free_space("NOWHERE").has_value());
}

TEST_F(DiskFileSystemTest, OnlyOrdinaryFilesAreEverCreatedOrEmptied) {
  ASSERT_EQ(mkfifo("pipe.asc", 0600), 0);
  EXPECT_FALSE(fs.create("PIPE.ASC"));  // would wait for a reader, and is no file
  EXPECT_FALSE(fs.exists("PIPE.ASC"));
  EXPECT_FALSE(std::filesystem::exists("PIPE.ASC"));
  std::filesystem::create_symlink("nowhere/x", "dangle.asc");
  EXPECT_FALSE(fs.create("DANGLE.ASC"));
  EXPECT_FALSE(std::filesystem::exists("DANGLE.ASC"));
  std::filesystem::create_symlink("real.orx", "link.orx");
  put("real.orx", "via link");
  EXPECT_EQ(fs.read_all("LINK.ORX"), "via link");
}

TEST_F(DiskFileSystemTest, FailuresKeepTheSystemsCause) {
  put("g/a.orx", "data");
  std::filesystem::create_directory("g/sub.asc");
  ASSERT_EQ(mkfifo("g/pipe.asc", 0600), 0);
  const FileError not_found{FileErrorKind::NotFound, ENOENT};
  EXPECT_EQ(fs.open_read("g/none.orx").error(), not_found);
  EXPECT_EQ(fs.create("nowhere/a.asc").error(), not_found);
  EXPECT_EQ(fs.remove("g/none.orx").error(), not_found);
  EXPECT_EQ(fs.create("g/sub.asc").error(), (FileError{FileErrorKind::Other, EISDIR}));
  EXPECT_EQ(fs.create("g/pipe.asc").error(), (FileError{FileErrorKind::Other, EEXIST}));

  // A directory that may not be written, and a file that may not be read. The superuser
  // may do both: the checks run as nobody in a child.
  std::filesystem::permissions(
      root_, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  std::filesystem::permissions("g", std::filesystem::perms::owner_all |
                                        std::filesystem::perms::others_read |
                                        std::filesystem::perms::others_exec);
  std::filesystem::permissions("g/a.orx", std::filesystem::perms::none);
  const FileError denied{FileErrorKind::Denied, EACCES};
  auto check = [&]() -> int {
    if (fs.create("g/new.asc").error() != denied) return 1;
    if (fs.open_read("g/a.orx").error() != denied) return 2;
    if (fs.remove("g/a.orx").error() != denied) return 3;
    return 0;
  };
  if (geteuid() != 0) {
    std::filesystem::permissions(
        "g", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(check(), 0);
    std::filesystem::permissions("g", std::filesystem::perms::owner_all);
    return;
  }
  EXPECT_EQ(as_nobody(check), 0);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The hidden temporary files of this program in `dir`.
std::vector<std::string> temporary_files(const std::string& dir = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".orvu-") && name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

// When the process `pid` started, as the temporary names give it: the clock ticks after the
// system's start, eight hex digits.
std::string start_tag_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  std::string field;
  for (int k = 0; k < 19; ++k) fields >> field;
  unsigned long long ticks = 0;
  fields >> ticks;
  char tag[16];
  std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(ticks));
  return tag;
}

// Runs `body` in a child process and gives how it ended: the signal that ended it, or
// 1000 + its exit status.
template <typename Body>
int in_child(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

TEST_F(DiskFileSystemTest, ANewTargetIsUnderItsNameOnlyOnceCompleteAndOnTheDisk) {
  auto file = fs.create_new("MATH.ASC");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->file().write("export"));
  EXPECT_TRUE(fs.exists("math.asc"));  // the name is taken for the program at once
  EXPECT_EQ(fs.create_new("Math.Asc").error.error_number, EEXIST);
  EXPECT_TRUE(file->complete());
  EXPECT_FALSE(std::filesystem::exists("MATH.ASC"));  // but not yet on the disk
  EXPECT_EQ(temporary_files().size(), 1u);
  EXPECT_TRUE(fs.commit().empty());
  EXPECT_EQ(bytes_of("MATH.ASC"), "export");
  EXPECT_TRUE(temporary_files().empty());

  // One removed before it was named leaves nothing.
  file = fs.create_new("half.asc");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->file().write("part"));
  EXPECT_FALSE(fs.remove("HALF.ASC"));  // not a file of the disk's yet: it is abandoned
  EXPECT_TRUE(file->abandon());
  EXPECT_FALSE(fs.exists("HALF.ASC"));
  EXPECT_TRUE(fs.commit().empty());
  EXPECT_FALSE(std::filesystem::exists("HALF.ASC"));
  EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskFileSystemTest, ASignalNamesEveryCompletedTargetHoweverMany) {
  const int count = 700;
  EXPECT_EQ(in_child([] {
              DiskFileSystem files;
              for (int k = 0; k < count; ++k) {
                auto file = files.create_new("T" + std::to_string(k) + ".ASC");
                if (!file || !file->file().write(std::to_string(k)) || !file->complete()) _exit(2);
              }
              auto half = files.create_new("HALF.ASC");
              if (!half || !half->file().write("part")) _exit(2);
              raise(SIGTERM);
            }),
            SIGTERM);
  for (int k = 0; k < count; ++k)
    EXPECT_EQ(bytes_of("T" + std::to_string(k) + ".ASC"), std::to_string(k));
  EXPECT_FALSE(std::filesystem::exists("HALF.ASC"));
  EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskFileSystemTest, ANameAnotherProgramTakesBeforeTheCommitIsLeftToIt) {
  auto file = fs.create_new("MATH.ASC");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->file().write("ours"));
  EXPECT_TRUE(file->complete());
  put("math.asc", "another program's");
  EXPECT_EQ(fs.commit(), (std::vector<UnkeptFile>{{"MATH.ASC", TargetFate::NameTaken, ""}}));
  EXPECT_EQ(bytes_of("math.asc"), "another program's");
  EXPECT_FALSE(std::filesystem::exists("MATH.ASC"));
  EXPECT_TRUE(temporary_files().empty());
}

// Whatever ends a program that writes, no file under a target's name is incomplete: a signal
// it can catch names what it completed and removes the rest; one it cannot catch leaves only
// temporary files, which the next program to write there removes.
TEST_F(DiskFileSystemTest, AStoppedProgramLeavesNoHalfWrittenFile) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGIO, SIGRTMIN + 2, SIGKILL}) {
    SCOPED_TRACE(sig);
    for (const char* name : {"DONE.ASC", "HALF.ASC", "KEPT.ASC", "OLD.ORX"})
      std::filesystem::remove(name);
    put("old.orx", "old course");
    const int ended = in_child([sig] {
      DiskFileSystem files;
      auto done = files.create_new("done.asc");
      if (!done || !done->file().write("complete") || !done->complete()) _exit(2);
      auto kept = files.create("kept.asc");  // written in place
      if (!kept || !kept->write("in place") || !kept->close()) _exit(2);
      auto half = files.create_new("half.asc");
      if (!half || !half->file().write("part of a")) _exit(2);
      auto replacement = files.create_replacement("old.orx", LinkRule::ReplaceLinkedFile);
      if (!replacement || !replacement->file().write("new cou")) _exit(2);
      raise(sig);
      _exit(3);
    });
    EXPECT_EQ(ended, sig);
    EXPECT_FALSE(std::filesystem::exists("HALF.ASC"));
    EXPECT_EQ(bytes_of("KEPT.ASC"), "in place");
    EXPECT_EQ(bytes_of("old.orx"), "old course");
    if (sig == SIGKILL) {
      EXPECT_FALSE(std::filesystem::exists("DONE.ASC"));
      EXPECT_EQ(temporary_files().size(), 3u);
      DiskFileSystem next;
      auto file = next.create_new("next.asc");  // a run that writes here sweeps them away
      ASSERT_TRUE(file);
      EXPECT_TRUE(file->complete());
      EXPECT_EQ(temporary_files().size(), 1u);  // its own
      EXPECT_TRUE(next.commit().empty());
      std::filesystem::remove("NEXT.ASC");
    } else {
      EXPECT_EQ(bytes_of("DONE.ASC"), "complete");
    }
    EXPECT_TRUE(temporary_files().empty());
  }
}

TEST_F(DiskFileSystemTest, OnlyTheLeftoversOfEndedRunsAreRemoved) {
  // Eleven leftovers of a run killed outright, and files that are not leftovers.
  EXPECT_EQ(in_child([] {
              DiskFileSystem files;
              for (int k = 0; k < 11; ++k) {
                auto file = files.create_new("L" + std::to_string(k) + ".ASC");
                if (!file || !file->file().write("x") || !file->complete()) _exit(2);
              }
              raise(SIGKILL);
            }),
            SIGKILL);
  ASSERT_EQ(temporary_files().size(), 11u);
  const std::string dead = temporary_files().front();
  // A live process with the start the name gives (the one that runs this test): a run still
  // going. The same number with another start is a later process, and its file a leftover.
  const std::string host = dead.substr(6, 8);
  const std::string live =
      ".orvu-" + host + "-" + std::to_string(getppid()) + "-" + start_tag_of(getppid()) + "-1.tmp";
  const std::string reused = ".orvu-" + host + "-" + std::to_string(getppid()) + "-0badc0de-1.tmp";
  put(reused, "a leftover of an earlier process of that number");
  const std::string foreign =
      ".orvu-" + std::string(host == "00000000" ? "11111111" : "00000000") + "-1-00000000-1.tmp";
  for (const std::string& name : {live, foreign, std::string(".orvu-notes.tmp"),
                                  std::string("REPORT01.$$$"), std::string(".orvu-1-2.txt")})
    put(name, "not a leftover");
  DiskFileSystem files;
  auto file = files.create_new("new.asc");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->complete());
  EXPECT_TRUE(files.commit().empty());
  std::vector<std::string> left = temporary_files();
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{live, foreign, ".orvu-notes.tmp"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_TRUE(std::filesystem::exists("REPORT01.$$$"));
  EXPECT_TRUE(std::filesystem::exists(".orvu-1-2.txt"));
  for (int k = 0; k < 11; ++k)
    EXPECT_FALSE(std::filesystem::exists("L" + std::to_string(k) + ".ASC"));
}

TEST_F(DiskFileSystemTest, AReplacementTakesThePlaceOfTheFileItselfWhole) {
  put("Grades/math@.orx", "template");
  std::filesystem::permissions(
      "Grades/math@.orx", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto replacement = fs.create_replacement("grades/MATH@.ORX", LinkRule::ReplaceLinkedFile);
  ASSERT_TRUE(replacement);
  EXPECT_TRUE(replacement->file().write("filled"));
  EXPECT_EQ(bytes_of("Grades/math@.orx"), "template");  // until the commit
  EXPECT_TRUE(replacement->complete());
  EXPECT_EQ(bytes_of("Grades/math@.orx"), "template");  // and the new targets' flush
  EXPECT_TRUE(fs.commit().empty());
  EXPECT_EQ(bytes_of("Grades/math@.orx"), "filled");
  EXPECT_FALSE(std::filesystem::exists("Grades/MATH@.ORX"));  // no second name beside it
  EXPECT_EQ(std::filesystem::status("Grades/math@.orx").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(temporary_files("Grades").empty());

  // Dropped without a commit, it leaves the file as it was.
  replacement = fs.create_replacement("GRADES/MATH@.ORX", LinkRule::ReplaceLinkedFile);
  ASSERT_TRUE(replacement);
  EXPECT_TRUE(replacement->file().write("half"));
  replacement = {};
  EXPECT_EQ(bytes_of("Grades/math@.orx"), "filled");
  EXPECT_TRUE(temporary_files("Grades").empty());
  EXPECT_FALSE(fs.create_replacement("GRADES/NONE.ORX", LinkRule::ReplaceLinkedFile));

  // Through a link, the file it names is replaced and the link stays.
  put("Shared/real.orx", "shared template");
  std::filesystem::create_symlink("../Shared/real.orx", "Grades/linked.orx");
  replacement = fs.create_replacement("GRADES/LINKED.ORX", LinkRule::ReplaceLinkedFile);
  ASSERT_TRUE(replacement);
  EXPECT_TRUE(replacement->file().write("filled through the link"));
  EXPECT_TRUE(replacement->complete());
  EXPECT_TRUE(fs.commit().empty());
  EXPECT_TRUE(std::filesystem::is_symlink("Grades/linked.orx"));
  EXPECT_EQ(bytes_of("Shared/real.orx"), "filled through the link");
  EXPECT_TRUE(temporary_files("Grades").empty());
  EXPECT_TRUE(temporary_files("Shared").empty());

  // A file of the program's own making replaces the name itself: the link goes, and what it
  // named is left alone.
  replacement = fs.create_replacement("GRADES/LINKED.ORX", LinkRule::ReplaceName);
  ASSERT_TRUE(replacement);
  EXPECT_TRUE(replacement->file().write("a report"));
  EXPECT_TRUE(replacement->complete());
  EXPECT_TRUE(std::filesystem::is_symlink("Grades/linked.orx"));  // until the commit
  EXPECT_TRUE(fs.commit().empty());
  EXPECT_FALSE(std::filesystem::is_symlink("Grades/linked.orx"));
  EXPECT_EQ(bytes_of("Grades/linked.orx"), "a report");
  EXPECT_EQ(bytes_of("Shared/real.orx"), "filled through the link");
  EXPECT_TRUE(temporary_files("Grades").empty());
}

// Lets the last change of a file or folder grow old enough that a look at it is known
// complete.
void let_folder_settle() {
  timespec pause{0, 30'000'000};
  nanosleep(&pause, nullptr);
}

// Longer than a file must have been left alone for the listing's look at it to stand for one
// at its opening, whoever may have it open.
void let_file_rest() {
  timespec pause{0, 120'000'000};
  nanosleep(&pause, nullptr);
}

// A file is read by the name the folder's listing found, looked at when it was opened or,
// when the listing's look at it is settled, only after the reading: either way, a change by
// another program while it is read, up to its closing, is told, and so is another file put
// under its name since the listing.
TEST_F(DiskFileSystemTest, AFileReadWhileAnotherProgramWritesToItSaysSo) {
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed);
    put("math.orx", "version one");
    if (listed) {
      let_file_rest();
      ASSERT_EQ(fs.find("", "*.ORX").entries.size(), 1u);
    }
    auto file = fs.open_read("MATH.ORX");
    ASSERT_TRUE(file);
    char buffer[64];
    EXPECT_EQ(file->read(buffer, 4), 4);
    EXPECT_FALSE(file->changed_since_open());
    std::ofstream("math.orx", std::ios::binary | std::ios::app) << " and two";
    EXPECT_TRUE(file->changed_since_open());
    EXPECT_TRUE(file->close());
    EXPECT_TRUE(file->changed_since_open());

    // Read whole and closed without a change: none is told.
    let_folder_settle();
    file = fs.open_read("MATH.ORX");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->read(buffer, sizeof buffer), 19);
    EXPECT_EQ(file->read(buffer, sizeof buffer), 0);
    EXPECT_TRUE(file->close());
    EXPECT_FALSE(file->changed_since_open());

    // Changed between the listing and the reading (written anew by its program, under the
    // same name): told too.
    if (listed) {
      let_file_rest();
      ASSERT_EQ(fs.find("", "*.ORX").entries.size(), 1u);
      put("new.orx", "version three");
      std::filesystem::rename("new.orx", "math.orx");
      file = fs.open_read("MATH.ORX");
      ASSERT_TRUE(file);
      EXPECT_EQ(file->read(buffer, sizeof buffer), 13);
      EXPECT_TRUE(file->close());
      EXPECT_TRUE(file->changed_since_open());
      // The reading again, as the course reader does it, is whole and unchanged.
      file = fs.open_read("MATH.ORX");
      ASSERT_TRUE(file);
      EXPECT_EQ(file->read(buffer, sizeof buffer), 13);
      EXPECT_EQ(file->read(buffer, sizeof buffer), 0);
      EXPECT_TRUE(file->close());
      EXPECT_FALSE(file->changed_since_open());
    }
    std::filesystem::remove("math.orx");
  }
}

TEST_F(DiskFileSystemTest, AFileIsToldWrittenWhileAnyProgramHasItOpenForWriting) {
  put("math.orx", "version one");
  const int fd = ::open("math.orx", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(no_writer_now(fd));
  {
    std::ofstream writer("math.orx", std::ios::binary | std::ios::app);
    EXPECT_FALSE(no_writer_now(fd));
    // Held for writing by another process, which has not written yet.
    const pid_t child = fork();
    if (child == 0) {
      if (::open("math.orx", O_WRONLY) >= 0) ::pause();
      _exit(1);
    }
    ASSERT_GT(child, 0);
    writer.close();
    bool held = false;
    for (int k = 0; k < 2000 && !held; ++k) {  // until the child has opened it
      held = !no_writer_now(fd);
      if (!held) ::usleep(1000);
    }
    EXPECT_TRUE(held);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  EXPECT_TRUE(no_writer_now(fd));
  // No signal of a lease is left waiting.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGIO));
  ::close(fd);
}

TEST_F(DiskFileSystemTest, AFolderIsReadOnceAndKeptTrueWithWhatThisProgramDoes) {
  for (int k = 0; k < 30; ++k) put("g/c" + std::to_string(k) + ".orx", "course");
  let_folder_settle();
  ASSERT_EQ(fs.find("G/", "*.ORX").entries.size(), 30u);
  const std::size_t readings = fs.folder_readings();
  std::vector<std::unique_ptr<TargetFile>> targets;
  for (int k = 0; k < 30; ++k) {
    const std::string target = "G/C" + std::to_string(k) + ".ASC";
    EXPECT_TRUE(fs.exists("g/C" + std::to_string(k) + ".ORX"));
    EXPECT_FALSE(fs.exists(target));
    auto file = fs.create_new(target);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->file().write("export"));
    EXPECT_TRUE(file->complete());
    EXPECT_TRUE(fs.exists(target));  // its own creations go into the index
    targets.push_back(std::move(file.target));
  }
  EXPECT_TRUE(targets.front()->abandon());
  EXPECT_FALSE(fs.exists("G/C0.ASC"));
  EXPECT_EQ(fs.folder_readings(), readings);
  EXPECT_TRUE(fs.commit().empty());
  EXPECT_EQ(bytes_of("g/C29.ASC"), "export");
  EXPECT_FALSE(std::filesystem::exists("g/C0.ASC"));
}

TEST_F(DiskFileSystemTest, WhatAnotherProgramDoesInTheFolderIsSeen) {
  put("g/a.orx", "a");
  let_folder_settle();
  EXPECT_FALSE(fs.exists("G/B.ORX"));
  // Long after the folder's last change, and in the same tick as the first look.
  for (const bool settle : {true, false}) {
    SCOPED_TRACE(settle);
    if (settle) let_folder_settle();
    EXPECT_FALSE(fs.exists("G/B.ASC"));
    put("g/b.asc", "another program's");
    EXPECT_TRUE(fs.exists("G/B.ASC"));
    EXPECT_EQ(fs.create_new("G/B.ASC").error.error_number, EEXIST);
    EXPECT_EQ(bytes_of("g/b.asc"), "another program's");
    std::filesystem::remove("g/b.asc");
    EXPECT_FALSE(fs.exists("G/B.ASC"));
  }
  // A folder put in the place of another under the same name is read afresh.
  std::filesystem::rename("g", "old");
  put("g/c.orx", "c");
  EXPECT_TRUE(fs.exists("G/C.ORX"));
  EXPECT_FALSE(fs.exists("G/A.ORX"));
}

TEST_F(DiskFileSystemTest, ANewTargetNeverOpensWhatIsThere) {
  put("math.asc", "kept");
  std::filesystem::create_directory("dir.asc");
  std::filesystem::create_symlink("nowhere/x", "dangle.asc");
  std::filesystem::create_symlink("math.asc", "link.asc");
  for (const char* name : {"MATH.ASC", "DIR.ASC", "DANGLE.ASC", "LINK.ASC"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs.create_new(name));
  }
  EXPECT_EQ(bytes_of("math.asc"), "kept");
  EXPECT_FALSE(std::filesystem::exists("nowhere"));
  EXPECT_TRUE(fs.commit().empty());
}
}  // namespace
}  // namespace platform
