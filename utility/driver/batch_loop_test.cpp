#include "utility/driver/batch_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "testing/console_fixture.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"
#include "utility/driver/run_context.h"

namespace orvu {
namespace {

// A file system whose next `failures` targets fail half-way through their first write,
// as a disk that fills up would; later targets are written normally. With `fail_next`, only
// the next target of that path fails so.
class FillingDisk : public platform::MemoryFileSystem {
 public:
  // Goes down by one for each opened target that is spoiled, so 2 spoils two openings and the
  // third writes normally. A retry opens its target again and can use up another.
  int failures = 0;
  std::string fail_next;  // upper-cased path
  // Counts tries through create(), refused ones included, so tests expect 0 where a run must stop
  // before it reaches a target.
  int creates = 0;
  std::vector<std::string> created;  // every path opened for writing, upper-cased

  // Upper-cased paths another program makes a file of just after the naming looked for
  // them, before ORVU creates them.
  std::vector<std::string> made_meanwhile;

  platform::OpenedTarget create_new(std::string_view path) override {
    auto made = std::find(made_meanwhile.begin(), made_meanwhile.end(), platform::dos_upper(path));
    if (made != made_meanwhile.end()) {
      made_meanwhile.erase(made);
      add_file(path, "another program's");
    }
    return counted(path, MemoryFileSystem::create_new(path));
  }
  platform::OpenedTarget create_replacement(std::string_view path,
                                            platform::LinkRule links) override {
    return counted(path, MemoryFileSystem::create_replacement(path, links));
  }

 private:
  platform::OpenedTarget counted(std::string_view path, platform::OpenedTarget made) {
    ++creates;
    created.push_back(platform::dos_upper(path));
    if (made && created.back() == fail_next) {
      fail_next.clear();
      made.target = std::make_unique<HalfWritten>(std::move(made.target));
    } else if (made && failures > 0) {
      --failures;
      made.target = std::make_unique<HalfWritten>(std::move(made.target));
    }
    return made;
  }

  // A target whose writes put half their bytes on the disk and fail for want of space.
  struct HalfWritten : platform::TargetFile, platform::File {
    explicit HalfWritten(std::unique_ptr<platform::TargetFile> t) : inner(std::move(t)) {}
    platform::File& file() override { return *this; }
    platform::FileOutcome complete() override { return inner->complete(); }
    platform::FileOutcome abandon() override { return inner->abandon(); }
    long read(char*, std::size_t) override { return -1; }
    platform::FileOutcome write(std::string_view data) override {
      inner->file().write(data.substr(0, data.size() / 2));
      return platform::FileError::of(platform::FileErrorKind::NoSpace);
    }
    platform::FileOutcome close() override { return inner->file().close(); }
    std::unique_ptr<platform::TargetFile> inner;
  };
};

struct Pass : FromPipe {
  FillingDisk files;
  RunContext context{console, files};
  RunSettings& settings = context.settings;
  std::string teacher_name;

  explicit Pass(Job job = Job::AscExport, std::string suffix = "ASC") {
    settings.job = job;
    settings.target_suffixes = {suffix, "", ""};
    settings.required_space = 20480;
    settings.source_dir = "G/";
  }
  void add_course(const std::string& name, Edition edition) {
    files.add_file("G/" + name, fixtures::small_course_file(edition), "19950317");
    settings.file_list.push_back(name);
    settings.file_dates.push_back("19950317");
  }
  // Runs the pass; false when the run ended inside it.
  bool run(FinalReportSteps* report = nullptr) {
    try {
      work_done = process_files(context, teacher_name, report);
      // As a run ends: the completed targets take their names.
      commit_targets(context);
      return true;
    } catch (const RunEnded&) {
      commit_targets(context);
      return false;
    }
  }
  bool has(const std::string& path) { return files.contents(path).has_value(); }
  bool work_done = false;
};

TEST(ProcessFiles, ExportsEveryFileWithItsLinesAndColours) {
  Pass p;
  p.add_course("ALG.ORX", Edition::Base);
  p.add_course("GEO.ORP", Edition::Plus);
  p.teacher_name = "Ms. Rivera";
  const std::string sources = *p.files.contents("G/ALG.ORX") + *p.files.contents("G/GEO.ORP");
  ASSERT_TRUE(p.run());
  EXPECT_TRUE(p.work_done);
  EXPECT_EQ(p.console.texts(), (std::vector<std::string>{
                                   "",
                                   "Reading G/ALG.ORX...",
                                   "Processing...",
                                   "Writing G/ALG.ASC...",
                                   "",
                                   "Reading G/GEO.ORP...",
                                   "Processing...",
                                   "Writing G/GEO.ASC...",
                               }));
  const auto lines = p.console.lines();
  // Each file gives four lines, the first of them empty, so the Reading lines stand at index 1 and
  // 1 + 4 = 5.
  for (std::size_t first : {1u, 5u}) {  // "Reading", "Processing...", "Writing" of each file
    EXPECT_EQ(lines[first].colour(), COLOUR_LIGHT_BLUE);
    EXPECT_EQ(lines[first + 1].colour(), COLOUR_LIGHT_CYAN);
    EXPECT_EQ(lines[first + 2].colour(), COLOUR_LIGHT_BLUE);
  }

  const std::string asc = p.files.contents("G/ALG.ASC").value();
  EXPECT_EQ(
      asc.rfind("0,\"Abbott, Mary\",\"10000001\",\"A-301\",\"Lakeview Collegiate Institute\",", 0),
      0u);
  EXPECT_NE(
      asc.find(
          ",\"ALG\",\"Ms. Rivera\",\"19950317\",\"Mathematics, Grade 9 Academic\",70,2,1,1\r\n"),
      std::string::npos);
  EXPECT_EQ(asc.back(), '\x1a');
  EXPECT_TRUE(p.has("G/GEO.ASC"));
  EXPECT_EQ(*p.files.contents("G/ALG.ORX") + *p.files.contents("G/GEO.ORP"), sources);
}

TEST(ProcessFiles, FreeSpaceEqualToTheNeedIsEnough) {
  Pass p;
  p.add_course("ALG.ORX", Edition::Base);
  // The boundary is inclusive: with 20480 bytes needed, 20480 free let the run go on, while 20479
  // end it with one beep before a target is opened.
  p.files.set_free_space(20480);
  EXPECT_TRUE(p.run());
  EXPECT_TRUE(p.has("G/ALG.ASC"));

  Pass short_of_room;
  short_of_room.add_course("ALG.ORX", Edition::Base);
  short_of_room.files.set_free_space(20479);
  EXPECT_FALSE(short_of_room.run());
  EXPECT_EQ(short_of_room.console.texts(),
            (std::vector<std::string>{"", "Not enough room to process another file.",
                                      "(Free up a minimum of 20K on your drive)", "", ""}));
  EXPECT_EQ(short_of_room.console.beeps(), 1);
  EXPECT_EQ(short_of_room.files.creates, 0);
}

TEST(ProcessFiles, AnUnreadableFileIsReportedAndTheNextOneDone) {
  Pass p;
  p.files.add_file("G/BAD.ORX", "rubbish\r\n");
  p.settings.file_list.push_back("BAD.ORX");
  p.settings.file_dates.push_back("19950101");
  p.add_course("GOOD.ORX", Edition::Base);
  ASSERT_TRUE(p.run());  // the piped keys have ended: the default Y goes on
  const std::string t = p.console.transcript();
  EXPECT_NE(t.find("Try the next file? (Y/N) Y"), std::string::npos) << t;
  EXPECT_TRUE(p.has("G/GOOD.ASC"));
  EXPECT_FALSE(p.has("G/BAD.ASC"));
  EXPECT_TRUE(p.work_done);
}

TEST(ProcessFiles, AFailedWriteLeavesNoTargetAndARetryWritesTheFile) {
  Pass p;
  p.add_course("ALG.ORX", Edition::Base);
  p.add_course("GEO.ORX", Edition::Base);
  p.files.failures = 1;
  // Plenty of free space keeps the drive-space line out of the expected texts; it appears at 2048
  // free bytes or fewer.
  p.files.set_free_space(1 << 20);
  p.keys.text("y");  // try this file again
  ASSERT_TRUE(p.run());
  const auto texts = p.console.texts();
  const std::vector<std::string> expected_start = {
      "",
      "Reading G/ALG.ORX...",
      "Processing...",
      "Writing G/ALG.ASC...",
      "",
      "Cannot write file.",
      "",
      "Try this file again? (Y/N) Y",
      "Writing G/ALG.ASC...",
  };
  // Without this check a shorter transcript would make begin() + size() below run past the end.
  ASSERT_GE(texts.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + expected_start.size()),
            expected_start);
  // Written in full by the retry, with no rename question: the failed target was deleted.
  Pass clean;
  clean.add_course("ALG.ORX", Edition::Base);
  ASSERT_TRUE(clean.run());
  EXPECT_EQ(p.files.contents("G/ALG.ASC"), clean.files.contents("G/ALG.ASC"));
  EXPECT_TRUE(p.has("G/GEO.ASC"));
}

TEST(ProcessFiles, NotRetryingGoesToTheNextFileOrEndsOnTheLast) {
  Pass p;
  p.add_course("ALG.ORX", Edition::Base);
  p.add_course("GEO.ORX", Edition::Base);
  // One failure for each file, since neither is retried: ALG uses up the first and GEO the second.
  p.files.failures = 2;
  p.files.set_free_space(2048);  // the drive is full
  // With a need above 2048 bytes the room check would end the run before the write failure under
  // test could happen.
  p.settings.required_space = 0;
  p.keys.text("n");       // no retry; then the default Y of the next-file question
  EXPECT_FALSE(p.run());  // the last file fails too, and its default No ends the run
  const std::string t = p.console.transcript();
  EXPECT_NE(t.find("Writing G/ALG.ASC...\nNot enough drive space left.\n\nCannot write file.\n\n"
                   "Try this file again? (Y/N) N\n\nTry the next file? (Y/N) Y\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("Writing G/GEO.ASC...\nNot enough drive space left.\n\nCannot write file.\n\n"
                   "Try this file again? (Y/N) N\n"),
            std::string::npos)
      << t;
  // The search starts at the first GEO.ASC, because the question does appear earlier, after ALG.
  EXPECT_EQ(t.find("Try the next file?", t.find("GEO.ASC")), std::string::npos);
  EXPECT_FALSE(p.has("G/ALG.ASC"));
  EXPECT_FALSE(p.has("G/GEO.ASC"));
}

TEST(ProcessFiles, ARetryGoesOnWithTheCourseAsReadAndTheNamingWhereItStood) {
  Pass p;
  p.add_course("ALG.ORX", Edition::Base);
  p.files.add_file("G/ALG.ASC", "older export");
  p.files.failures = 1;
  p.keys.text("yy");  // rename; then try this file again
  ASSERT_TRUE(p.run());
  const std::string t = p.console.transcript();
  EXPECT_NE(t.find("Renaming to G/ALG.AS0...\nWriting G/ALG.AS0...\n\nCannot write file.\n\n"
                   "Try this file again? (Y/N) Y\n"
                   "Renaming to G/ALG.AS1...\nWriting G/ALG.AS1...\n"),
            std::string::npos)
      << t;
  // The user agreed to renaming once for this file: the retry asks nothing and takes the
  // next suffix; the half-written AS0 is gone.
  EXPECT_EQ(t.find("Create a new target file", t.find("Try this file again?")), std::string::npos);
  EXPECT_FALSE(p.has("G/ALG.AS0"));
  Pass clean;
  clean.add_course("ALG.ORX", Edition::Base);
  ASSERT_TRUE(clean.run());
  EXPECT_EQ(p.files.contents("G/ALG.AS1"), clean.files.contents("G/ALG.ASC"));
  EXPECT_EQ(p.files.contents("G/ALG.ASC"), "older export");
  EXPECT_EQ(p.files.open_count("G/ALG.ORX"), 1);  // not read again for the retry
}

TEST(ProcessFiles, AFullDiskIsNamedAtTwoThousandAndFortyEightFreeBytesOrFewer) {
  const struct {
    std::uint64_t free;
    bool named;
  } cases[] = {{0, true}, {2048, true}, {2049, false}, {1 << 20, false}};
  for (const auto& c : cases) {
    Pass p;
    p.add_course("ALG.ORX", Edition::Base);
    p.settings.required_space = 0;
    p.files.set_free_space(c.free);
    p.files.fail_writes_after(100);  // the in-memory disk takes 100 bytes, then refuses
    EXPECT_FALSE(p.run());           // the last file: No (the default) ends the run
    const std::string t = p.console.transcript();
    EXPECT_EQ(t.find("Not enough drive space left.") != std::string::npos, c.named)
        << c.free << "\n"
        << t;
    EXPECT_NE(t.find("\nCannot write file.\n(The disk is full: no room for the data or for another "
                     "file.)\n\nTry this file again? (Y/N) N\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("Try the next file?"), std::string::npos);
    EXPECT_FALSE(p.has("G/ALG.ASC"));
    EXPECT_FALSE(p.work_done);
  }
}

// A disk whose files take every byte but cannot commit them when closed.
class RefusingDisk : public platform::MemoryFileSystem {
 public:
  platform::OpenedFile create(std::string_view path) override {
    auto file = MemoryFileSystem::create(path);
    if (!file) return file;
    return std::make_unique<Refusing>(std::move(file));
  }

 private:
  struct Refusing : platform::File {
    explicit Refusing(std::unique_ptr<platform::File> f) : inner(std::move(f)) {}
    long read(char* b, std::size_t n) override { return inner->read(b, n); }
    platform::FileOutcome write(std::string_view data) override { return inner->write(data); }
    // The inner file is closed first, so its bytes are complete when the error comes back. Writes
    // report no error, so a run that ignored the outcome of close() would count the target as
    // written.
    platform::FileOutcome close() override {
      inner->close();
      return platform::FileError::of(platform::FileErrorKind::Other);
    }
    std::unique_ptr<platform::File> inner;
  };
};

TEST(ProcessFiles, ATargetTheDiskCannotCommitIsDeleted) {
  // Pass carries a FillingDisk, so its parts are put together by hand here. Each is declared
  // before whatever refers to it: the clock before the keys, those two before the console, and the
  // context last.
  platform::VirtualClock clock;
  platform::ScriptedKeySource keys{&clock};
  RecordingConsole console{keys, clock};
  RefusingDisk disk;
  RunContext ctx{console, disk};
  ctx.settings.job = Job::AscExport;
  ctx.settings.target_suffixes = {"ASC", "", ""};
  ctx.settings.source_dir = "G/";
  disk.add_file("G/ALG.ORX", fixtures::small_course_file(Edition::Base));
  ctx.settings.file_list = {"ALG.ORX"};
  ctx.settings.file_dates = {"19950317"};
  EXPECT_THROW(process_files(ctx, ""), RunEnded);
  EXPECT_NE(console.transcript().find("Writing G/ALG.ASC...\n\nCannot write file.\n"),
            std::string::npos);
  EXPECT_FALSE(disk.contents("G/ALG.ASC").has_value());
  EXPECT_FALSE(ctx.work_done);
}

TEST(ProcessFiles, NoSourceIsEverOpenedForWriting) {
  // Renaming, a failed write with its retry, an unreadable file and a number too wide for
  // the fixed columns, in one run: whatever happens, only targets are created.
  Pass p(Job::SdfExport, "SDF");
  p.add_course("A.ORX", Edition::Base);
  p.add_course("A.ORP", Edition::Plus);
  p.files.add_file("G/B.ORX", "not a course\r\n");
  p.settings.file_list.push_back("B.ORX");
  p.settings.file_dates.push_back("19950101");
  CourseData wide = fixtures::small_course(Edition::Base);
  // With its sign, -100 takes four characters. The file is refused before a target for it is
  // opened.
  wide.edit_student(1)->lates = -100;
  p.files.add_file("G/C.ORX", course_file_image(wide, Edition::Base));
  p.settings.file_list.push_back("C.ORX");
  p.settings.file_dates.push_back("19950101");
  p.add_course("D.ORX", Edition::Base);
  p.files.add_file("G/D.SDF", "old");
  std::map<std::string, std::string> sources;
  for (const std::string& name : p.settings.file_list)
    sources[name] = *p.files.contents("G/" + name);
  p.files.failures = 1;
  p.keys.text("y");  // retry the failed write; every other question takes its default
  ASSERT_TRUE(p.run());
  // Traced through the run: A.ORX opens A.SDF, fails and opens it again; A.ORP finds that name
  // taken and gets A.SD0; B and C stop before a target; D.SDF exists, so D gets D.SD0. A source
  // path in this list would mean that a source had been opened for writing.
  EXPECT_EQ(p.files.created,
            (std::vector<std::string>{"G/A.SDF", "G/A.SDF", "G/A.SD0", "G/D.SD0"}));
  for (const auto& [name, bytes] : sources) EXPECT_EQ(p.files.contents("G/" + name), bytes) << name;
  EXPECT_EQ(p.files.contents("G/D.SDF"), "old");
  EXPECT_FALSE(p.has("G/C.SDF"));
}

TEST(ProcessFiles, ATargetThatCannotBeCreatedOrDeletedIsNamed) {
  Pass p;
  p.add_course("ALG.ORX", Edition::Base);
  p.files.fail_create("G/ALG.ASC");
  EXPECT_FALSE(p.run());
  EXPECT_NE(p.console.transcript().find("\nCannot write G/ALG.ASC\n"), std::string::npos);
  EXPECT_EQ(p.console.transcript().find("Writing"), std::string::npos);

  Pass stuck;
  stuck.add_course("ALG.ORX", Edition::Base);
  stuck.files.failures = 1;
  stuck.files.fail_remove("G/ALG.ASC");
  EXPECT_FALSE(stuck.run());
  EXPECT_NE(stuck.console.transcript().find(
                "Cannot write file.\nThe incomplete copy of G/ALG.ASC could not be deleted yet; "
                "it never takes that name."),
            std::string::npos)
      << stuck.console.transcript();
  // It is never named, however the run ends.
  EXPECT_FALSE(stuck.has("G/ALG.ASC"));
}

TEST(ProcessFiles, RenamingAcrossTheFilesOfOneRun) {
  Pass p;
  // Both sources lead to G/MATH.ASC, so the second meets the target that the first has just
  // written. Renaming replaces the last character of the suffix by a digit: ASC becomes AS0.
  p.add_course("MATH.ORP", Edition::Plus);
  p.add_course("MATH.ORX", Edition::Base);
  ASSERT_TRUE(p.run());  // the rename question takes its default Y
  EXPECT_TRUE(p.has("G/MATH.ASC"));
  EXPECT_TRUE(p.has("G/MATH.AS0"));
  EXPECT_NE(p.console.transcript().find(
                "G/MATH.ASC already exists.\n"
                "Create a new target file with a renamed file suffix (e.g. .AS0)? [Y/N] Y\n"
                "Renaming to G/MATH.AS0...\nWriting G/MATH.AS0...\n"),
            std::string::npos);
  // The course name comes from the target name.
  EXPECT_NE(p.files.contents("G/MATH.AS0")->find(",\"MATH\","), std::string::npos);
}

TEST(ProcessFiles, AFileAnotherProgramMadeMeanwhileIsNeverWrittenOverAndNamingGoesOn) {
  struct Case {
    Job job;
    // `made` is the path that appears in the meantime, `written` the target the job should end
    // with, empty when it should write none, and `shown` the lines it must print.
    std::string suffix, made, written, shown;
  };
  for (const Case& c : {
           // The export asks, as for any target that exists, and renames.
           Case{Job::AscExport, "ASC", "G/ALG.ASC", "G/ALG.AS0",
                "G/ALG.ASC already exists.\n"
                "Create a new target file with a renamed file suffix (e.g. .AS0)? [Y/N] Y\n"
                "Renaming to G/ALG.AS0...\nWriting G/ALG.AS0...\n"},
           Case{Job::Template, "", "G/ALG@.ORX", "G/ALG#.ORX",
                "G/ALG@.ORX already exists.\nWriting G/ALG#.ORX...\n"},
           Case{Job::BaseToPlus, "ORP", "G/ALG.ORP", "",
                "G/ALG.ORP already exists.\nConversion cancelled.\n"},
       }) {
    SCOPED_TRACE(c.made);
    Pass p(c.job, c.suffix);
    p.add_course("ALG.ORX", Edition::Base);
    // The file appears at the moment of creation, after the run has looked for existing names. The
    // job has to take this as a name in use and not as a disk error, which the last check
    // confirms. Each job answers in its own way: a question and a rename, the next template name,
    // or a cancelled conversion.
    p.files.made_meanwhile = {c.made};
    p.run();
    EXPECT_EQ(p.files.contents(c.made), "another program's");
    if (!c.written.empty()) {
      EXPECT_TRUE(p.has(c.written));
    }
    EXPECT_NE(p.console.transcript().find(c.shown), std::string::npos) << p.console.transcript();
    EXPECT_EQ(p.console.transcript().find("Cannot write"), std::string::npos);
  }
}

TEST(ProcessFiles, ARosterWhoseCourseFileAnotherProgramMadeMeanwhileStartsAgain) {
  Pass p(Job::RosterToBase, "ORX");
  p.files.add_file("G/NEW.ROS", "Smith, John\r\nWong, Lily\r\n");
  p.settings.file_list = {"NEW.ROS"};
  p.settings.file_dates = {""};
  p.files.made_meanwhile = {"G/NEW.ORX"};
  p.run();
  EXPECT_EQ(p.files.contents("G/NEW.ORX"), "another program's");
  EXPECT_EQ(p.files.contents("G/NEW.ROS"), "Smith, John\r\nWong, Lily\r\n");
  // The roster is read again from the start and meets the new file as any file that is
  // there: it is no course of ours, so it is left alone.
  EXPECT_EQ(p.console.transcript(),
            "\nReading G/NEW.ROS...\n"
            "\nReading G/NEW.ROS...\nG/NEW.ORX already exists...\n"
            "\nReading G/NEW.ORX...\n\nCannot read G/NEW.ORX\n\n\n");
}

TEST(CommitTargets, WhatTheCommitCouldNotKeepIsSaidAndNotCounted) {
  struct Case {
    std::string path;
    platform::TargetFate fate;
    std::string said;
    bool kept;              // a file is under the name afterwards
    std::size_t completed;  // courses counted done
  };
  for (const Case& c : {
           Case{"G/GEO.ASC", platform::TargetFate::NotKept,
                "Cannot write G/GEO.ASC -- the disk did not keep it; it was deleted.\n", false, 1},
           Case{"G/ALG.ASC", platform::TargetFate::NameTaken,
                "Cannot write G/ALG.ASC -- another program made a file of that name meanwhile.\n"
                "(That file was left alone and ORVU's copy deleted.)\n",
                true, 1},
           // Every name of the folder is unsure: no course is counted done.
           Case{"G/GEO.ASC", platform::TargetFate::NameUnsure,
                "The disk may not keep G/ALG.ASC -- it reported an error for its folder.\n"
                "The disk may not keep G/GEO.ASC -- it reported an error for its folder.\n"
                "(Those files are whole; after a power failure, look whether they are there.)\n",
                true, 0},
       }) {
    SCOPED_TRACE(c.said);
    Pass p;
    p.add_course("ALG.ORX", Edition::Base);
    p.add_course("GEO.ORX", Edition::Base);
    p.files.fail_commit(c.path, c.fate);
    ASSERT_TRUE(p.run());
    EXPECT_NE(p.console.transcript().find(c.said), std::string::npos) << p.console.transcript();
    EXPECT_EQ(p.has(c.path), c.kept);
    if (c.fate == platform::TargetFate::NameTaken) {
      EXPECT_EQ(p.files.contents(c.path), "another program's");
    }
    // Every other target is on the disk; the course of one not kept is not counted.
    const std::string other = c.path == "G/GEO.ASC" ? "G/ALG.ASC" : "G/GEO.ASC";
    EXPECT_TRUE(p.has(other));
    EXPECT_EQ(p.context.progress.files_completed, c.completed);
    EXPECT_EQ(p.context.work_done, c.completed > 0);
    EXPECT_TRUE(p.files.commit().empty());  // nothing is committed twice
  }
}

TEST(ProcessFiles, AFixedWidthNumberThatDoesNotFitStopsTheFileBeforeAnyTarget) {
  // The one check of the fixed-width exports: their writers never see such a course.
  for (const auto& [job, suffix] : {std::pair{Job::SdfExport, "SDF"}, {Job::DbfExport, "DBF"}}) {
    SCOPED_TRACE(suffix);
    Pass p(job, suffix);
    CourseData course = fixtures::small_course(Edition::Base);
    course.edit_student(2)->absences = 1000;
    p.files.add_file("G/BIG.ORX", course_file_image(course, Edition::Base));
    p.settings.file_list = {"BIG.ORX"};
    p.settings.file_dates = {"19950317"};
    EXPECT_FALSE(p.run());  // the last file: its problem ends the run
    EXPECT_NE(p.console.transcript().find(
                  "Cannot export G/BIG.ORX:\n"
                  "Barros, Luis has ABSENCES 1000, which does not fit its 3 columns.\n"),
              std::string::npos);
    EXPECT_EQ(p.files.creates, 0);
    EXPECT_FALSE(p.work_done);
  }
}

TEST(ProcessFiles, ADBaseTableCarriesTheDayItWasWritten) {
  Pass p(Job::DbfExport, "DBF");
  // Set before the run, because the table's header takes its date from this clock.
  p.clock.set_date({2026, 3, 9});
  p.add_course("ALG.ORX", Edition::Base);
  ASSERT_TRUE(p.run());
  EXPECT_NE(p.console.transcript().find("Writing G/ALG.DBF...\n"), std::string::npos);
  const std::string table = p.files.contents("G/ALG.DBF").value();
  // 481 + 3 * 235 + 1 = 1187 bytes: the header, a 235-byte record for each of the three students,
  // and a closing byte.
  EXPECT_EQ(table.size(), 481u + 3 * 235 + 1);
  // After the leading dBASE type byte 3 come the year less 1900 (2026 - 1900 = 126 = 0x7E), month
  // 3 and day 9.
  EXPECT_EQ(table.substr(0, 4), std::string("\x03\x7e\x03\x09", 4));                // 2026 is 126
  // The text searched for crosses a record boundary. It starts with the last numbers of the first
  // student and runs on into the second student's record, so a shift of one column would break the
  // match.
  EXPECT_NE(table.find(" 70  2  1  1          0Barros, Luis"), std::string::npos);  // flag, id
  EXPECT_TRUE(p.work_done);
}

// RAW, WTS and STA of the small course, as a run with nothing in the way writes them.
std::map<std::string, std::string> clean_raw_export() {
  Pass clean(Job::RawExport);
  // The Pass constructor fills just one suffix, so the three of a raw export are set here, in the
  // order the files are written.
  clean.settings.target_suffixes = {"RAW", "WTS", "STA"};
  clean.add_course("ALG.ORX", Edition::Base);
  // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(clean.run());
  std::map<std::string, std::string> files;
  for (const char* name : {"G/ALG.RAW", "G/ALG.WTS", "G/ALG.STA"})
    files[name] = clean.files.contents(name).value_or("(missing)");
  return files;
}

TEST(ProcessFiles, RawWritesItsThreeFilesAndAFailureInTheLastLeavesNone) {
  const auto clean = clean_raw_export();
  EXPECT_EQ(clean.at("G/ALG.RAW").substr(0, 16), "0,\"Abbott, Mary\"");
  EXPECT_EQ(clean.at("G/ALG.STA").substr(0, 16), "3             ;T");

  Pass p(Job::RawExport);
  p.settings.target_suffixes = {"RAW", "WTS", "STA"};
  p.add_course("ALG.ORX", Edition::Base);
  p.files.fail_next = "G/ALG.STA";  // the disk fills up in the STA file, then has room again
  p.keys.text("y");
  ASSERT_TRUE(p.run());
  const auto texts = p.console.texts();
  const std::vector<std::string> expected = {
      "",
      "Reading G/ALG.ORX...",
      "Processing...",
      "Writing G/ALG.RAW...",
      "Writing G/ALG.WTS...",
      "Writing G/ALG.STA...",
      "",
      "Cannot write file.",
      "",
      "Try this file again? (Y/N) Y",
      "Writing G/ALG.RAW...",
      "Writing G/ALG.WTS...",
      "Writing G/ALG.STA...",
  };
  ASSERT_GE(texts.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + expected.size()), expected);
  // Before the retry all three were deleted: the retry asks no rename question.
  EXPECT_EQ(p.console.transcript().find("already exists"), std::string::npos);
  // Three openings up to the failure and three on the retry: the job starts again with RAW and
  // does not go on from STA.
  EXPECT_EQ(p.files.created.size(), 6u);
  for (const auto& [name, bytes] : clean) EXPECT_EQ(p.files.contents(name), bytes) << name;
  EXPECT_TRUE(p.work_done);
}

TEST(ProcessFiles, AnStaThatCannotBeCreatedLeavesNoneOfTheThree) {
  Pass p(Job::RawExport);
  p.settings.target_suffixes = {"RAW", "WTS", "STA"};
  p.add_course("ALG.ORX", Edition::Base);
  // STA comes last of the three, so RAW and WTS can already exist when its creation is refused,
  // and none of them may stay.
  p.files.fail_create("G/ALG.STA");
  p.keys.text("n");
  EXPECT_FALSE(p.run());  // no retry of the last file ends the run
  EXPECT_NE(p.console.transcript().find("\nCannot write G/ALG.STA\n"), std::string::npos);
  for (const char* name : {"G/ALG.RAW", "G/ALG.WTS", "G/ALG.STA"})
    EXPECT_FALSE(p.has(name)) << name;
  EXPECT_FALSE(p.work_done);
}

struct RecordingReport : FinalReportSteps {
  std::vector<std::string> calls;
  std::vector<std::string> collected;  // by the first walk, for the second
  std::size_t gathered = 0;
  void report_collect(const CourseData& course, std::string_view name) override {
    collected.push_back(std::string(name) + " " + std::to_string(course.students_online));
    calls.push_back("Collect " + collected.back());
  }
  void report_gather() override { calls.push_back("Gather " + collected.at(gathered++)); }
  bool report_finish(JobTargets&) override {
    calls.push_back("Finish");
    return true;
  }
};

TEST(ProcessFiles, TheFinalReportWalksTheFilesTwice) {
  Pass p(Job::FinalReport, "FIN");
  p.settings.required_space = 409600;
  for (const char* name : {"A.ORX", "B.ORP", "C.ORX"}) p.add_course(name, Edition::Base);
  RecordingReport report;
  ASSERT_TRUE(p.run(&report));
  EXPECT_EQ(report.calls,
            (std::vector<std::string>{"Collect A 3", "Collect B 3", "Collect C 3", "Gather A 3",
                                      "Gather B 3", "Gather C 3", "Finish"}));
  EXPECT_EQ(p.files.open_count("G/B.ORP"), 1);  // the second walk reads nothing again
  EXPECT_TRUE(p.work_done);
  EXPECT_EQ(p.files.creates, 0);
}

TEST(ProcessFiles, TheFinalReportSkipsAnUnreadableFileOrEndsOnTheLast) {
  Pass middle(Job::FinalReport, "FIN");
  for (const char* name : {"A.ORX", "B.ORX", "C.ORX"}) middle.add_course(name, Edition::Base);
  middle.files.add_file("G/B.ORX", "rp\r\n");
  RecordingReport report;
  ASSERT_TRUE(middle.run(&report));  // Y twice, by the default
  EXPECT_EQ(report.calls, (std::vector<std::string>{"Collect A 3", "Collect C 3", "Gather A 3",
                                                    "Gather C 3", "Finish"}));
  // The unreadable file is reported in each walk, though it is read in the first only, and
  // the report is written after an empty line.
  const std::vector<std::string> walk = {"",
                                         "Reading G/A.ORX...",
                                         "Processing...",
                                         "",
                                         "Reading G/B.ORX...",
                                         "",
                                         "Cannot read G/B.ORX",  // too short
                                         "",
                                         "Try the next file? (Y/N) Y",
                                         "",
                                         "Reading G/C.ORX...",
                                         "Processing..."};
  std::vector<std::string> both = walk;
  both.insert(both.end(), walk.begin(), walk.end());
  both.push_back("");
  EXPECT_EQ(middle.console.texts(), both) << middle.console.transcript();
  EXPECT_EQ(middle.files.open_count("G/B.ORX"), 1);

  Pass last(Job::FinalReport, "FIN");
  for (const char* name : {"A.ORX", "B.ORX", "C.ORX"}) last.add_course(name, Edition::Base);
  last.files.add_file("G/C.ORX", "rp\r\n");
  RecordingReport none;
  EXPECT_FALSE(last.run(&none));
  EXPECT_EQ(none.calls, (std::vector<std::string>{"Collect A 3", "Collect B 3"}));
}

// The second walk hands over what the first read: a course file that another program
// changes, or makes unreadable, after the first walk does not make the report's tables
// disagree with themselves (students collected from one version, marks from another).
TEST(ProcessFiles, TheFinalReportIsMadeOfOneReadingOfEachFile) {
  struct ChangingMeanwhile : RecordingReport {
    platform::MemoryFileSystem* files = nullptr;
    void report_gather() override {
      if (gathered == 0) {
        files->add_file("G/A.ORX", "rp\r\n");
        files->remove("G/B.ORX");
      }
      RecordingReport::report_gather();
    }
  };
  Pass p(Job::FinalReport, "FIN");
  for (const char* name : {"A.ORX", "B.ORX"}) p.add_course(name, Edition::Base);
  ChangingMeanwhile report;
  report.files = &p.files;
  ASSERT_TRUE(p.run(&report));
  EXPECT_EQ(report.calls, (std::vector<std::string>{"Collect A 3", "Collect B 3", "Gather A 3",
                                                    "Gather B 3", "Finish"}));
  EXPECT_EQ(p.console.transcript().find("Cannot read"), std::string::npos);
}

// Every job indexes the students and tests by the counts of header lines 5 to 7; a file
// whose counts do not fit its edition is refused before any job sees it.
TEST(ProcessFiles, CountsBeyondTheEditionStopTheFileBeforeAnyTarget) {
  const std::string base_problem =
      "Cannot read G/BAD.ORX\nIts header lists 41 students online; a base-edition file has room "
      "for 40.\n";
  const std::string plus_problem =
      "Cannot read G/NEG.ORP\nIts header lists a negative number of tests.\n";
  auto add_damaged = [](Pass& p) {
    CourseData base = fixtures::small_course(Edition::Base);
    base.header_lines[4] = "41";
    CourseData plus = fixtures::small_course(Edition::Plus);
    plus.header_lines[5] = "-2";
    p.files.add_file("G/BAD.ORX", course_file_image(base, Edition::Base));
    p.files.add_file("G/NEG.ORP", course_file_image(plus, Edition::Plus));
    p.settings.file_list = {"BAD.ORX", "NEG.ORP"};
    p.settings.file_dates = {"19950317", "19950317"};
    // A readable file has to come last: a refused last file would end the run, and the callers
    // expect run() to return true.
    p.add_course("GOOD.ORX", Edition::Base);
  };
  for (const auto& [job, suffix] : {std::pair{Job::AscExport, "ASC"}, {Job::SdfExport, "SDF"}}) {
    Pass p(job, suffix);
    add_damaged(p);
    ASSERT_TRUE(p.run());  // the default Y goes on to the next file
    const std::string t = p.console.transcript();
    EXPECT_NE(t.find(base_problem), std::string::npos) << t;
    EXPECT_NE(t.find(plus_problem), std::string::npos) << t;
    EXPECT_FALSE(p.has(std::string("G/BAD.") + suffix));
    EXPECT_FALSE(p.has(std::string("G/NEG.") + suffix));
    EXPECT_TRUE(p.has(std::string("G/GOOD.") + suffix));
    EXPECT_EQ(p.files.creates, 1);
  }

  Pass p(Job::FinalReport, "FIN");
  p.settings.required_space = 409600;
  add_damaged(p);
  RecordingReport report;
  ASSERT_TRUE(p.run(&report));
  EXPECT_EQ(report.calls, (std::vector<std::string>{"Collect GOOD 3", "Gather GOOD 3", "Finish"}));
  EXPECT_NE(p.console.transcript().find(base_problem), std::string::npos);
}

}  // namespace
}  // namespace orvu
