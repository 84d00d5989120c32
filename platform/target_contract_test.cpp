// What every file system promises of its targets, the same on the disk and in the memory the
// tests use: a target is under its name only after the commit, only once complete, never in
// place of a file another program made, and dropping it never touches a file under its name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/disk_file_system.h"
#include "testing/memory_file_system.h"

namespace platform {
namespace {

// A file system and the folder "G/" in it, with what another program does there.
class Place {
 public:
  // place() hands out its objects as Place pointers, so this must be virtual for OnDisk to delete
  // its scratch folder.
  virtual ~Place() = default;
  virtual FileSystem& files() = 0;
  // Another program writes the file `name` of the folder.
  virtual void put(const std::string& name, const std::string& bytes) = 0;
  // The bytes of `name`, nothing when no file has that name.
  virtual std::optional<std::string> bytes(const std::string& name) = 0;
  // Every name in the folder, hidden ones too.
  virtual std::vector<std::string> names() = 0;
  // Joined without a separator, so dir() has to end in a slash: "G/" and "MATH.ASC" give
  // "G/MATH.ASC".
  std::string path(const std::string& name) { return dir() + name; }
  virtual std::string dir() = 0;
};

class InMemory : public Place {
 public:
  InMemory() { memory_.add_directory("G"); }
  FileSystem& files() override { return memory_; }
  void put(const std::string& name, const std::string& bytes) override {
    memory_.add_file("G/" + name, bytes);
  }
  std::optional<std::string> bytes(const std::string& name) override {
    return memory_.contents("G/" + name);
  }
  std::vector<std::string> names() override {
    std::vector<std::string> names;
    // Cuts the two characters of "G/", so "G/MATH.ASC" becomes "MATH.ASC". This holds as long as
    // the checks create nothing outside G.
    for (const std::string& p : memory_.all_paths()) names.push_back(p.substr(2));
    return names;
  }
  std::string dir() override { return "G/"; }

 private:
  MemoryFileSystem memory_;
};

// The same folder on the real disk, inside a scratch directory that lives as long as the object,
// so checks cannot see each other's files.
class OnDisk : public Place {
 public:
  OnDisk() {
    // mkdtemp writes the unique name over the six X characters in place, so it needs this writable
    // string and not a literal.
    std::string templ = (std::filesystem::temp_directory_path() / "orvu-contract-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("no scratch folder");
    root_ = templ;
    std::filesystem::create_directory(root_ / "G");
    disk_ = std::make_unique<DiskFileSystem>();
  }
  ~OnDisk() override {
    // The file system goes first, while the folder it works in still exists; remove_all then takes
    // whatever a check left there.
    disk_.reset();
    std::filesystem::remove_all(root_);
  }
  FileSystem& files() override { return *disk_; }
  void put(const std::string& name, const std::string& bytes) override {
    // The stream is a temporary, so the file is closed at the end of the statement and its bytes
    // can be read by the next call. A file already there is truncated.
    std::ofstream(root_ / "G" / name, std::ios::binary) << bytes;
  }
  std::optional<std::string> bytes(const std::string& name) override {
    std::ifstream in(root_ / "G" / name, std::ios::binary);
    // A missing file gives nothing, while an empty one gives an empty string; the checks rely on
    // the difference to tell whether a name exists.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> names() override {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ / "G"))
      names.push_back(e.path().filename().string());
    // directory_iterator promises no order, and the checks compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir() override { return (root_ / "G").string() + "/"; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<DiskFileSystem> disk_;
};

using Names = std::vector<std::string>;

// One promise: `what` labels a failure in the test output, and `check` runs on a place of its own.
struct Contract {
  const char* what;
  std::function<void(Place&)> check;
};

// The test runs the whole table on both file systems, so an entry added here must hold for both
// and may go through Place only.
const Contract CONTRACTS[] = {
    {"a new target takes its name at the commit, and only then",
     [](Place& p) {
       OpenedTarget made = p.files().create_new(p.path("MATH.ASC"));
       // A failed ASSERT returns from this lambda alone, so the contracts after it still run. It
       // also keeps the lines below from using a target that was not made.
       ASSERT_TRUE(made);
       EXPECT_TRUE(made->file().write("export"));
       EXPECT_TRUE(p.files().exists(p.path("math.asc")));  // taken for the program at once
       // The name is already reserved although no file bears it yet, and letter case makes no
       // difference: "Math.Asc" collides with "MATH.ASC".
       EXPECT_EQ(p.files().create_new(p.path("Math.Asc")).error.error_number, EEXIST);
       EXPECT_TRUE(made->complete());
       // Completing only marks the target as ready; the name appears at the commit.
       EXPECT_FALSE(p.bytes("MATH.ASC"));
       EXPECT_TRUE(p.files().commit().empty());
       EXPECT_EQ(p.bytes("MATH.ASC"), "export");
       EXPECT_EQ(p.names(), Names{"MATH.ASC"});  // no temporary file left
       EXPECT_TRUE(p.files().commit().empty());  // nothing twice
     }},
    {"a target closed but not completed is never named",
     [](Place& p) {
       OpenedTarget made = p.files().create_new(p.path("HALF.ASC"));
       ASSERT_TRUE(made);
       EXPECT_TRUE(made->file().write("part"));
       EXPECT_TRUE(made->file().close());
       // An uncompleted target is not reported as a lost file: the list stays empty although
       // nothing was named.
       EXPECT_TRUE(p.files().commit().empty());
       EXPECT_FALSE(p.bytes("HALF.ASC"));
       // The commit left the target open to its owner, who can still abandon it; that is what
       // clears the temporary file from the folder.
       EXPECT_TRUE(made->abandon());
       EXPECT_TRUE(p.names().empty());
     }},
    {"dropping a target never touches a file another program made under its name",
     [](Place& p) {
       OpenedTarget made = p.files().create_new(p.path("MATH.ASC"));
       ASSERT_TRUE(made);
       EXPECT_TRUE(made->file().write("ours, half"));
       EXPECT_FALSE(p.files().remove(p.path("MATH.ASC")));  // a target is abandoned, not removed
       // Put there while our target is half written, so both the abandon and the end of the target
       // object meet a foreign file under the name.
       p.put("MATH.ASC", "another program's");
       EXPECT_TRUE(made->abandon());
       // Destroying an abandoned target must be harmless as well, so it is done before the folder
       // is looked at.
       made.target.reset();
       EXPECT_TRUE(p.files().commit().empty());
       EXPECT_EQ(p.bytes("MATH.ASC"), "another program's");
       EXPECT_EQ(p.names(), Names{"MATH.ASC"});
     }},
    {"a name another program takes before the commit is left to it",
     [](Place& p) {
       OpenedTarget made = p.files().create_new(p.path("MATH.ASC"));
       ASSERT_TRUE(made);
       EXPECT_TRUE(made->file().write("ours"));
       EXPECT_TRUE(made->complete());
       p.put("MATH.ASC", "another program's");
       const std::vector<UnkeptFile> lost = p.files().commit();
       // Asserted, not expected, because the next lines read lost[0].
       ASSERT_EQ(lost.size(), 1u);
       EXPECT_EQ(lost[0].path, p.path("MATH.ASC"));
       EXPECT_EQ(lost[0].fate, TargetFate::NameTaken);
       EXPECT_EQ(p.bytes("MATH.ASC"), "another program's");
       // Our temporary file is gone too: the loser is deleted, not left beside the winner.
       EXPECT_EQ(p.names(), Names{"MATH.ASC"});
     }},
    {"a replacement takes the file's place whole at the commit, or not at all",
     [](Place& p) {
       p.put("MATH@.ORX", "template");
       OpenedTarget dropped =
           p.files().create_replacement(p.path("MATH@.ORX"), LinkRule::ReplaceLinkedFile);
       ASSERT_TRUE(dropped);
       EXPECT_TRUE(dropped->file().write("half"));
       // Destroyed without complete(), the replacement is dropped, and the commit that follows
       // leaves the old bytes in place.
       dropped.target.reset();
       EXPECT_TRUE(p.files().commit().empty());
       EXPECT_EQ(p.bytes("MATH@.ORX"), "template");

       OpenedTarget made =
           p.files().create_replacement(p.path("math@.orx"), LinkRule::ReplaceLinkedFile);
       ASSERT_TRUE(made);
       EXPECT_TRUE(made->file().write("filled"));
       EXPECT_TRUE(made->complete());
       // Until the commit a reader still gets the old contents, even though the new ones are
       // complete.
       EXPECT_EQ(p.bytes("MATH@.ORX"), "template");
       EXPECT_TRUE(p.files().commit().empty());
       EXPECT_EQ(p.bytes("MATH@.ORX"), "filled");
       EXPECT_EQ(p.names(), Names{"MATH@.ORX"});
       // A replacement needs a file to replace; for a missing name none is made.
       EXPECT_FALSE(p.files().create_replacement(p.path("NONE.ORX"), LinkRule::ReplaceName));
     }},
};

// The parameter picks the file system: true for the disk, false for the memory.
class TargetContract : public testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<Place> place() {
    if (GetParam()) return std::make_unique<OnDisk>();
    return std::make_unique<InMemory>();
  }
};

TEST_P(TargetContract, EveryFileSystemKeepsTheSamePromiseForItsTargets) {
  for (const Contract& c : CONTRACTS) {
    SCOPED_TRACE(c.what);
    // The place is a temporary that lives until the check returns, so the next contract starts
    // with an empty folder and may use the same names again.
    c.check(*place());
  }
}

// The generator puts "InMemory" or "OnDisk" in the test's name instead of a bare index, so a
// failure shows which file system broke the promise.
INSTANTIATE_TEST_SUITE_P(Both, TargetContract, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

}  // namespace
}  // namespace platform
