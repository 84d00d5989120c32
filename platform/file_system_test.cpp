/*
 * Checks the in-memory file system that stands in for the disk in tests, and the sorting of system
 * error numbers into causes. Each test builds its own file system, so no state passes from one to
 * the next. Within a test the order of steps matters: files are added first, then failures are
 * switched on, and the calls that follow must show both the refusal and what is left behind.
 * Because write_all and read_all are run over this file system, their handling of failures is
 * checked here as well.
 */
#include "platform/file_system.h"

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

TEST(MemoryFileSystem, CaseBlindNamesAndUpperCaseFoundNames) {
  MemoryFileSystem fs;
  fs.add_file("grades/b.orx", "B", "19940101");
  fs.add_file("grades/A.ORX", "A", "19940202");
  fs.add_file("grades/c.orp", "C");
  fs.add_file("grades/notes.txt", "N");
  // This name and the directory old.orx below both end in a way that "*.OR?" would take. They are
  // there to be left out by find: one is no 8.3 name, the other no ordinary file.
  fs.add_file("grades/long name.orx", "L");
  fs.add_directory("grades/old.orx");
  EXPECT_TRUE(fs.exists("GRADES\\B.ORX"));
  EXPECT_TRUE(fs.exists("./Grades//b.orx"));
  EXPECT_FALSE(fs.exists("GRADES"));
  EXPECT_TRUE(fs.is_directory("GRADES\\"));
  EXPECT_TRUE(fs.is_directory(""));
  EXPECT_FALSE(fs.is_directory("GRADES\\B.ORX"));
  EXPECT_EQ(fs.contents("GRADES/A.orx"), "A");
  // No folder "sub" was added: ".." cancels the part before it without asking whether that folder
  // exists.
  EXPECT_EQ(fs.read_all("grades\\sub\\..\\a.orx"), "A");
  EXPECT_EQ(fs.file_date("GRADES\\B.ORX"), "19940101");

  FindResult found = fs.find("GRADES\\", "*.OR?");
  EXPECT_EQ(found.status, FindStatus::Ok);
  ASSERT_EQ(found.entries.size(), 3u);  // in the order they came, directories left out
  EXPECT_EQ(found.entries[0].name, "B.ORX");
  EXPECT_EQ(found.entries[0].date, "19940101");
  EXPECT_EQ(found.entries[1].name, "A.ORX");
  EXPECT_EQ(found.entries[2].name, "C.ORP");
  // This file was added without a date, so it shows the default one.
  EXPECT_EQ(found.entries[2].date, "19941215");

  EXPECT_EQ(fs.find("NOWHERE", "*.*").status, FindStatus::NoDirectory);
  // From here on the folder exists but cannot be listed, so this step has to follow the successful
  // searches. Unreadable must stay distinct from the NoDirectory of a missing folder.
  fs.make_unreadable_directory("grades");
  EXPECT_EQ(fs.find("GRADES", "*.*").status, FindStatus::Unreadable);
  EXPECT_FALSE(fs.list_names("GRADES").has_value());
}

TEST(MemoryFileSystem, ListingShowsEveryNameSortedWithDirectoriesInBrackets) {
  MemoryFileSystem fs;
  fs.add_file("Zeta.orx", "");
  fs.add_file("alpha.txt", "");
  fs.add_file(".hidden", "");
  // Adding a file also makes the folders above it, so "Reports" and "2024" can be listed without
  // add_directory.
  fs.add_file("Reports/2024/x.fin", "");
  fs.add_directory("empty");
  // The order is that of ALPHA.TXT, EMPTY, REPORTS, ZETA.ORX: neither case nor brackets count, and
  // the hidden name is absent.
  std::vector<std::string> expected{"alpha.txt", "[empty]", "[Reports]", "Zeta.orx"};
  EXPECT_EQ(fs.list_names(""), expected);
  std::vector<std::string> inner{"[2024]"};
  EXPECT_EQ(fs.list_names("REPORTS"), inner);
  EXPECT_FALSE(fs.list_names("missing").has_value());
}

TEST(MemoryFileSystem, CreateWriteAndRemove) {
  MemoryFileSystem fs;
  fs.add_file("grades/math.asc", "old", "19930303");
  auto existing = fs.create("GRADES\\MATH.ASC");
  ASSERT_TRUE(existing);
  EXPECT_EQ(fs.contents("grades/math.asc"), "");  // emptied, not made twice
  EXPECT_TRUE(existing->write("new"));
  EXPECT_TRUE(existing->close());
  // Closing again must repeat the success, as File::close promises to be idempotent.
  EXPECT_TRUE(existing->close());
  // Emptying and rewriting an existing file leaves its date alone in this file system.
  EXPECT_EQ(fs.file_date("GRADES\\MATH.ASC"), "19930303");

  EXPECT_TRUE(fs.write_all("grades\\art.asc", "x"));
  // The new file takes its name in upper case inside the folder's existing spelling, while the
  // file that was already there keeps its small letters.
  std::vector<std::string> paths{"grades/ART.ASC", "grades/math.asc"};
  EXPECT_EQ(fs.all_paths(), paths);

  EXPECT_FALSE(fs.create("NOWHERE\\A.ASC"));  // the directory must exist
  EXPECT_FALSE(fs.create("GRADES"));          // a directory is no file
  EXPECT_TRUE(fs.remove("GRADES\\ART.ASC"));
  EXPECT_FALSE(fs.remove("GRADES\\ART.ASC"));
  EXPECT_FALSE(fs.open_read("GRADES\\ART.ASC"));
}

TEST(MemoryFileSystem, FailuresOnCommand) {
  MemoryFileSystem fs;
  fs.add_file("a.orx", "data");
  fs.fail_open("A.ORX");
  // The refusal concerns opening only; the name still counts as present.
  EXPECT_TRUE(fs.exists("a.orx"));
  EXPECT_FALSE(fs.open_read("a.orx"));
  // A refused open is not counted, whereas below each read_all adds one, whichever case the name
  // is given in.
  EXPECT_EQ(fs.open_count("a.orx"), 0);

  fs.add_file("b.orx", "data");
  EXPECT_EQ(fs.read_all("B.ORX"), "data");
  EXPECT_EQ(fs.read_all("b.orx"), "data");
  EXPECT_EQ(fs.open_count("B.ORX"), 2);

  fs.fail_create("x.asc");
  EXPECT_FALSE(fs.create("X.ASC"));

  // A full disk: what fits is written, then every write fails, and so does the close.
  fs.fail_writes_after(5);
  auto file = fs.create("y.asc");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->write("abc"));
  // Of the 5 bytes of room "abc" took 3, so only "de" of this write fits. That is why the contents
  // below are "abcde".
  EXPECT_FALSE(file->write("defg"));
  EXPECT_FALSE(file->write("h"));
  EXPECT_FALSE(file->close());
  EXPECT_EQ(fs.contents("Y.ASC"), "abcde");
  // The whole-file helper deletes what it could not finish.
  EXPECT_FALSE(fs.write_all("z.asc", "anything"));
  // The room is already used up, so the write inside write_all fails and the file it had created
  // is removed again.
  EXPECT_FALSE(fs.exists("Z.ASC"));
  fs.clear_write_failure();
  EXPECT_TRUE(fs.write_all("z.asc", "anything"));

  fs.fail_remove("Z.ASC");
  EXPECT_FALSE(fs.remove("z.asc"));
  EXPECT_TRUE(fs.exists("z.asc"));

  fs.set_free_space(1234);
  EXPECT_EQ(fs.free_space(""), 1234u);
  EXPECT_FALSE(fs.free_space("missing").has_value());
}

// Failures are set by the running number of an operation, which lets a test strike at one exact
// step. The number counts from the start of the file system, not from the call to fail_operation.
TEST(MemoryFileSystem, TheKthCreateWriteCloseOrReplaceFailsAndTheOthersAreCounted) {
  using Op = MemoryFileSystem::Operation;
  MemoryFileSystem fs;
  fs.add_file("old.orx", "old");
  fs.fail_operation(Op::Create, 2);
  EXPECT_TRUE(fs.create("a.asc"));
  EXPECT_FALSE(fs.create("b.asc"));
  EXPECT_FALSE(fs.exists("b.asc"));
  EXPECT_TRUE(fs.create("c.asc"));
  // The refused creation is counted along with the two that succeeded.
  EXPECT_EQ(fs.operation_count(Op::Create), 3u);

  // A refused write writes half of its data; the close that follows says nothing of it.
  fs.fail_operation(Op::Write, 2);
  auto file = fs.create("d.asc");
  EXPECT_TRUE(file->write("ab"));
  EXPECT_FALSE(file->write("cdef"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ(fs.contents("d.asc"), "abcd");

  // A refused close keeps the data and stays refused; a file is closed (and counted) once.
  const std::uint64_t closes = fs.operation_count(Op::Close);
  // Only d.asc was closed explicitly; the files created above and dropped without a close are not
  // counted.
  EXPECT_EQ(closes, 1u);
  // With one close made so far this names number 2, the close of e.asc.
  fs.fail_operation(Op::Close, closes + 1);
  file = fs.create("e.asc");
  EXPECT_TRUE(file->write("whole"));
  EXPECT_FALSE(file->close());
  EXPECT_FALSE(file->close());
  EXPECT_EQ(fs.contents("e.asc"), "whole");
  EXPECT_EQ(fs.operation_count(Op::Close), closes + 1);

  // A refused replacement is not complete, and leaves the file as it was.
  fs.fail_operation(Op::Replace, 1);
  auto replacement = fs.create_replacement("old.orx", LinkRule::ReplaceLinkedFile);
  ASSERT_TRUE(replacement);
  EXPECT_TRUE(replacement->file().write("whole"));
  // The refusal set for Replace shows at complete, not when the replacement is created or written.
  EXPECT_FALSE(replacement->complete());
  EXPECT_TRUE(replacement->abandon());
  // The abandoned target leaves nothing for the commit to report, and the old contents remain.
  EXPECT_TRUE(fs.commit().empty());
  EXPECT_EQ(fs.contents("old.orx"), "old");

  // A disk that fills up has no free space left once the room is used.
  fs.fill_disk_after(3);
  EXPECT_GT(fs.free_space("").value(), 0u);
  file = fs.create("f.asc");
  // Four bytes do not fit in the room of three, and the failed write still uses up what there was.
  EXPECT_FALSE(file->write("four"));
  EXPECT_EQ(fs.free_space(""), 0u);
}

TEST(FileErrors, SystemErrorNumbersSortIntoTheirCauses) {
  // The last two rows check the default branch: both numbers are Other here, though failure_reason
  // has separate words for them.
  const std::pair<int, FileErrorKind> cases[] = {
      {0, FileErrorKind::None},           {ENOENT, FileErrorKind::NotFound},
      {ENOTDIR, FileErrorKind::NotFound}, {EACCES, FileErrorKind::Denied},
      {EPERM, FileErrorKind::Denied},     {EROFS, FileErrorKind::Denied},
      {ENOSPC, FileErrorKind::NoSpace},   {EDQUOT, FileErrorKind::NoSpace},
      {EIO, FileErrorKind::Other},        {EISDIR, FileErrorKind::Other},
  };
  for (const auto& [number, kind] : cases) {
    const FileError error = FileError::from_errno(number);
    EXPECT_EQ(error.kind, kind) << number;
    EXPECT_EQ(error.error_number, number);
  }
  EXPECT_TRUE(FileOutcome());
  // An outcome is judged by its cause alone: this one is a failure although its error number is 0.
  EXPECT_FALSE(FileOutcome(FileError::of(FileErrorKind::Denied)));
}

TEST(MemoryFileSystem, FailuresKeepTheirCause) {
  MemoryFileSystem fs;
  fs.add_directory("g");
  EXPECT_EQ(fs.open_read("g/none.orx").error().kind, FileErrorKind::NotFound);
  EXPECT_EQ(fs.create("nowhere/a.asc").error().kind, FileErrorKind::NotFound);
  // The name exists, so the cause must not be NotFound as it is for a missing folder.
  EXPECT_EQ(fs.create("g").error().kind, FileErrorKind::Other);  // a directory
  EXPECT_EQ(fs.remove("g/none.orx").error().kind, FileErrorKind::NotFound);

  fs.add_file("g/a.orx", "data");
  fs.fail_open("g/a.orx");
  EXPECT_EQ(fs.open_read("g/a.orx").error().kind, FileErrorKind::Denied);
  // The cause can be chosen for a refused creation; the refusals of open and remove around it give
  // Denied.
  fs.fail_create("g/b.asc", FileErrorKind::NoSpace);
  EXPECT_EQ(fs.create("g/b.asc").error().kind, FileErrorKind::NoSpace);
  fs.fail_remove("g/a.orx");
  EXPECT_EQ(fs.remove("g/a.orx").error().kind, FileErrorKind::Denied);

  fs.fail_writes_after(2);
  auto file = fs.create("g/c.asc");
  ASSERT_TRUE(file);
  EXPECT_EQ(file.error().kind, FileErrorKind::None);
  EXPECT_EQ(file->write("abc").error().kind, FileErrorKind::NoSpace);
  // The cause must be the same wherever it is asked for: from the write's outcome, from the file
  // afterwards and from the close.
  EXPECT_EQ(file->error().kind, FileErrorKind::NoSpace);
  EXPECT_EQ(file->close().error().kind, FileErrorKind::NoSpace);
  // The removal that write_all makes after the failure must not hide the cause of the write.
  EXPECT_EQ(fs.write_all("g/d.asc", "abc").error().kind, FileErrorKind::NoSpace);
}

TEST(MemoryFileSystem, ReplacedFileKeepsItsPlace) {
  MemoryFileSystem fs;
  fs.add_file("b.orx", "1");
  fs.add_file("a.orx", "2");
  // Differs from the first name only in case, so it replaces that file's contents and keeps its
  // place: three additions leave two entries, with B.ORX still first.
  fs.add_file("B.ORX", "3");
  auto found = fs.find("", "*.ORX");
  ASSERT_EQ(found.entries.size(), 2u);
  EXPECT_EQ(found.entries[0].name, "B.ORX");
  EXPECT_EQ(fs.contents("b.orx"), "3");
}

// ---------------------------------------------------------------------------------------

}  // namespace
}  // namespace platform
