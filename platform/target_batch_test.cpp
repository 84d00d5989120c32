/*
 * Drives TargetBatch against a disk that is nothing but a set of names, so slot numbers and the
 * outcome of a commit can be checked without real files. One test holds and releases slots only;
 * the other brings four targets to a commit in different states and asks take_fate how they ended.
 * Temporary and given names share one set, so a single comparison shows what was named, deleted or
 * left.
 */
#include "platform/target_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

namespace platform {
namespace {

// A disk of names only, which does what the commit asks and notes it.
class NamesDisk final : public TargetDisk {
 public:
  std::set<std::string> files;  // temporary and given names alike
  // A temporary listed here stays in `files`, and its removal returns the error number given.
  std::map<std::string, int> failing_removes;
  long long device_of(int) override { return 1; }
  int flush_file_system(int) override { return 0; }
  int flush_file(int, const char*) override { return 0; }
  int give_name(int, const char* temporary, const char* name, bool, bool& left) override {
    left = false;
    // The temporary stays in the set on this path, so it disappears only if the batch then calls
    // remove.
    if (files.count(name)) return EEXIST;
    files.erase(temporary);
    files.insert(name);
    return 0;
  }
  int remove(int, const char* temporary) override {
    if (auto f = failing_removes.find(temporary); f != failing_removes.end()) return f->second;
    return files.erase(temporary) ? 0 : ENOENT;
  }
  int flush_folder(int) override { return 0; }
};

TEST(TargetBatch, SlotsAreTakenLowestFreeFirstOverManyBlocks) {
  TargetBatch batch;
  NamesDisk disk;
  std::vector<int> slots;
  for (int k = 0; k < 600; ++k) {
    const std::string t = "t" + std::to_string(k);
    disk.files.insert(t);
    slots.push_back(batch.hold(3, t, "N" + std::to_string(k)));
    EXPECT_EQ(slots.back(), k);
  }
  batch.release(300);
  batch.release(7);
  // 300 was released before 7, yet 7 comes back first: the lowest number counts, not the order of
  // release. With both refilled, 0 to 599 are taken and the next is 600.
  EXPECT_EQ(batch.hold(3, "again", "A"), 7);
  EXPECT_EQ(batch.hold(3, "again2", "B"), 300);
  EXPECT_EQ(batch.hold(3, "again3", "C"), 600);
}

TEST(TargetBatch, OnlyCompleteTargetsAreNamedAndAFailedDeleteIsNeverNamed) {
  TargetBatch batch;
  NamesDisk disk;
  for (const char* t : {"a.tmp", "b.tmp", "c.tmp", "d.tmp"}) disk.files.insert(t);
  const int done = batch.hold(3, "a.tmp", "A.ASC");
  const int writing = batch.hold(3, "b.tmp", "B.ASC");
  const int stuck = batch.hold(3, "c.tmp", "C.ASC");
  const int taken = batch.hold(3, "d.tmp", "D.ASC");
  batch.complete(done);
  batch.complete(stuck);
  batch.complete(taken);
  disk.failing_removes["c.tmp"] = EIO;
  EXPECT_EQ(batch.abandon(stuck, disk), EIO);  // complete, then dropped: never named
  disk.files.insert("D.ASC");                  // another program's
  batch.commit(disk);
  EXPECT_EQ(batch.take_fate(done).fate, TargetFate::Named);
  EXPECT_EQ(batch.take_fate(writing).fate, TargetFate::Waiting);  // still being written
  const TargetBatch::Fate left = batch.take_fate(stuck);
  EXPECT_EQ(left.fate, TargetFate::Abandoned);
  EXPECT_TRUE(left.temporary_left);
  EXPECT_EQ(batch.take_fate(taken).fate, TargetFate::NameTaken);
  // a.tmp became A.ASC and d.tmp was deleted after losing its name; b.tmp is still in use and
  // c.tmp could not be deleted.
  EXPECT_EQ(disk.files, (std::set<std::string>{"A.ASC", "D.ASC", "b.tmp", "c.tmp"}));
  // A stop deletes what is still being written.
  batch.commit(disk, true);
  EXPECT_EQ(batch.take_fate(writing).fate, TargetFate::Abandoned);
  EXPECT_EQ(disk.files, (std::set<std::string>{"A.ASC", "D.ASC", "c.tmp"}));
}

}  // namespace
}  // namespace platform
