// The program's own stages from the command line on: the preparation step reads the
// set-up file (or asks for the teacher's name) once, before the first course file, and the
// processing pass writes every target with that name.
#include <gtest/gtest.h>

#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/run_fixture.h"
#include "testing/set_up_fixture.h"
#include "utility/driver/batch_loop.h"
#include "utility/driver/run_orvu.h"

namespace orvu {
namespace {

// A disk that notes every file opened for reading or created, in order.
class WatchedDisk : public platform::MemoryFileSystem {
 public:
  std::vector<std::string> events;
  platform::OpenedFile open_read(std::string_view path) override {
    events.push_back("read " + platform::dos_upper(path));
    return MemoryFileSystem::open_read(path);
  }
  platform::OpenedFile create(std::string_view path) override {
    events.push_back("create " + platform::dos_upper(path));
    return MemoryFileSystem::create(path);
  }
};

struct Program : RunFixture {
  WatchedDisk disk;
  explicit Program(bool screen = false) : RunFixture(screen) {
    for (const char* name : {"G/ALG.ORX", "G/GEO.ORX"})
      disk.add_file(name, fixtures::small_course_file(Edition::Base));
  }
  int run(std::vector<std::string> args) {
    return run_orvu(args, console, disk, standard_stages());
  }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (const std::string& t : console.texts()) n += t.find(text) != std::string::npos;
    return n;
  }
  std::size_t index_of(const std::string& event) const {
    return static_cast<std::size_t>(std::find(disk.events.begin(), disk.events.end(), event) -
                                    disk.events.begin());
  }
};

constexpr const char* PROMPT =
    "Teacher name not found. Type in a name or press Esc/Enter to leave blank:";

TEST(StandardStages, WithoutASetUpFileTheNameIsAskedOnceBeforeTheFirstCourse) {
  Program p;
  p.keys.text("Mr. O\"Neil\r");
  EXPECT_EQ(p.run({"G/*.ORX", "a"}), EXIT_NORMAL);
  EXPECT_EQ(p.count(PROMPT), 1u);
  // Both set-up files were looked for before the first course file was opened.
  EXPECT_LT(p.index_of("read G/SET_UPO.RVP"), p.index_of("read G/ALG.ORX"));
  const auto texts = p.console.texts();
  EXPECT_LT(std::find(texts.begin(), texts.end(), PROMPT),
            std::find(texts.begin(), texts.end(), "Reading G/ALG.ORX..."));
  for (const char* target : {"G/ALG.ASC", "G/GEO.ASC"}) {
    const auto asc = p.disk.contents(target);
    ASSERT_TRUE(asc.has_value()) << target;
    // The typed double quote is an apostrophe in the quoted field.
    EXPECT_NE(asc->find(",\"Mr. O'Neil\","), std::string::npos) << *asc;
  }
  EXPECT_FALSE(p.disk.contents("G/SET_UP.ORV").has_value());  // nothing writes the set-up file
  EXPECT_TRUE(p.shows("Done!"));
}

TEST(StandardStages, EscEnterAndTheDefaultLeaveTheInstructorEmpty) {
  for (const char* keys : {"\x1b", "\r", "Half\x1b\x1b", ""}) {
    Program p;
    p.keys.text(keys);
    EXPECT_EQ(p.run({"G/ALG.ORX", "s"}), EXIT_NORMAL) << keys;
    EXPECT_TRUE(p.shows("No teacher name.")) << keys;
    const std::string sdf = p.disk.contents("G/ALG.SDF").value_or("");
    ASSERT_EQ(sdf.size(), 3u * 236 + 1) << keys;
    EXPECT_EQ(sdf.substr(10 + 22 + 12 + 12 + 50 + 14 + 8, 26), std::string(26, ' ')) << keys;
  }
}

TEST(StandardStages, TheCountdownAtATerminalLeavesTheNameBlank) {
  Program p(/*screen=*/true);
  p.console.seconds_pause = 20;  // the shipped limits; the virtual clock runs the countdown
  EXPECT_EQ(p.run({"G/ALG.ORX", "a"}), EXIT_NORMAL);
  EXPECT_TRUE(p.shows("No teacher name."));
  const auto asides = p.console.asides();
  ASSERT_EQ(asides.size(), 21u);  // 20 down to 0
  EXPECT_EQ(asides.front(), "20 ");
  EXPECT_EQ(asides.back(), "0 ");
  EXPECT_NE(p.disk.contents("G/ALG.ASC").value_or("").find(",\"ALG\",\"\",\""), std::string::npos);
}

TEST(StandardStages, TheSetUpFileNamesTheTeacher) {
  Program p;
  p.disk.add_file("G/SET_UPO.RVP", fixtures::set_up_file("Plus Edition"));
  p.disk.add_file("G/set_up.orv", fixtures::set_up_file("Ms. \"Kay\" Rivera"));
  EXPECT_EQ(p.run({"G/*.ORX", "a"}), EXIT_NORMAL);
  EXPECT_EQ(p.count(PROMPT), 0u);
  EXPECT_NE(p.disk.contents("G/ALG.ASC").value_or("").find(",\"Ms. 'Kay' Rivera\","),
            std::string::npos);
  EXPECT_EQ(p.disk.contents("G/set_up.orv"), fixtures::set_up_file("Ms. \"Kay\" Rivera"));
}

TEST(StandardStages, OnlyTheExportsAndTheReportLookForTheSetUpFile) {
  const struct {
    const char* sw;
    bool reads;
  } cases[] = {
      {"a", true}, {"s", true}, {"d", true}, {"r", true}, {"e", false}, {"t", false}, {"x", false},
  };
  for (const auto& c : cases) {
    Program p;
    p.keys.text("\r");
    p.run({"G/ALG.ORX", c.sw});
    EXPECT_EQ(p.count(PROMPT), c.reads ? 1u : 0u) << c.sw;
    EXPECT_EQ(p.index_of("read G/SET_UP.ORV") < p.disk.events.size(), c.reads) << c.sw;
  }
}

}  // namespace
}  // namespace orvu
