// Every job through the whole program on a disk that fails: each job is run once to count
// the files it creates, the writes it makes, the files it closes and the files it puts in
// the place of others, then once more for each of those operations with just that one
// failing, and again with the disk filling up at points spread over what the job writes.
// After every run:
//   - every file that was there before is as it was, or (a template a roster fills, report
//     files a new report replaces) exactly what the run without failure made of it;
//   - every new file is complete: exactly what the run without failure wrote under that
//     name (no partial target, no temporary file left);
//   - the failure was told in the batch loop's words ("Cannot write ..." and the retry
//     question, or the final report's "Aborting -- error writing ..."), with the word on
//     the full disk where it was full (or "Not enough room ..." when it was found full
//     before a file), the run ended the ordinary way, and the exit status says that not
//     every file was completed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "testing/course_fixture.h"
#include "testing/run_fixture.h"
#include "testing/set_up_fixture.h"
#include "utility/driver/run_orvu.h"
#include "utility/gradebook/course_file.h"

namespace orvu {
namespace {

using Files = std::map<std::string, std::string>;
using Operation = platform::MemoryFileSystem::Operation;
constexpr Operation OPERATIONS[] = {Operation::Create, Operation::Write, Operation::Close,
                                    Operation::Replace};
constexpr const char* OPERATION_NAMES[] = {"create", "write", "close", "replace"};

struct Job {
  const char* name;
  std::vector<std::string> args;
  std::function<void(platform::MemoryFileSystem&)> lay_out;
  std::string keys = "";
  bool report = false;  // the final report tells a failure in its own words
};

std::string course_file(const CourseData& course) {
  return course_file_image(course, course.edition);
}

void courses(platform::MemoryFileSystem& disk) {
  disk.add_file("G/SET_UP.ORV", fixtures::SCHOOL_SET_UP_FILE);
  disk.add_file("G/ALG.ORX", course_file(fixtures::small_course(Edition::Base)));
  disk.add_file("G/GEO.ORX", course_file(fixtures::class_course(Edition::Base, 12, 2, 5)));
}

void plus_courses(platform::MemoryFileSystem& disk) {
  disk.add_file("G/BIO.ORP", course_file(fixtures::small_course(Edition::Plus)));
  disk.add_file("G/LAW.ORP", course_file(fixtures::class_course(Edition::Plus, 30, 3, 20)));
}

void rosters(platform::MemoryFileSystem& disk) {
  disk.add_file("G/DRA.ROS",
                "Adams, Kim            A-101       1001\r\n"
                "Bell, Ann             A-102       1002\r\n");
  disk.add_file("G/MUS.ROS",
                "\"Cole, Sam\",\"B-201\",\"2001\"\r\n\"Dunn, Lee\",\"B-202\",\"\"\r\n");
}

const Job JOBS[] = {
    {"a", {"G/*.ORX", "a"}, courses},
    {"s", {"G/*.ORX", "s"}, courses},
    {"d", {"G/*.ORX", "d"}, courses},
    {"r", {"G/*.ORX", "r"}, courses},
    {"p", {"G/*.ORX", "p"}, courses},
    {"x", {"G/*.ORP", "x"}, plus_courses},
    {"t", {"G/*.ORX", "t"}, courses},
    {"e", {"G/*.ORX", "e"}, courses},
    {"c", {"G/*.ORP", "c"}, plus_courses},
    {"x roster into new courses", {"G/*.ROS", "x"}, rosters},
    {"p roster into a template",
     {"G/*.ROS", "p"},
     [](platform::MemoryFileSystem& disk) {
       rosters(disk);
       disk.add_file("G/DRA.ORP", course_file(fixtures::class_course(Edition::Plus, 0, 0, 6)));
     }},
    // 130 students: two report files, both there from an earlier run.
    {"f",
     {"G/*.*", "f"},
     [](platform::MemoryFileSystem& disk) {
       disk.add_file("G/SET_UP.ORV", fixtures::SCHOOL_SET_UP_FILE);
       CourseData geography = fixtures::class_course(Edition::Base, 40, 2, 5);
       for (int i = 1; i <= 40; ++i)
         geography.edit_student(i)->student_name = "Pupil " + std::to_string(i);
       disk.add_file("G/GEO.ORX", course_file(geography));
       disk.add_file("G/LAW.ORP", course_file(fixtures::class_course(Edition::Plus, 90, 3, 8)));
       disk.add_file("G/REPORT.CFG",
                     "<H>Lakeview Collegiate Institute\r\n<OVERALL AVERAGE>\r\n"
                     "<LETTER GRADES>\r\n<FF>\r\n");
       disk.add_file("G/REPORT01.FIN", "last term's reports, 1\r\n");
       disk.add_file("G/REPORT02.FIN", "last term's reports, 2\r\n");
     },
     "y",
     true},
};

struct Outcome {
  int status = 0;
  Files files;
  std::vector<std::string> texts;
  std::uint64_t counts[4] = {0, 0, 0, 0};
  std::uint64_t bytes_written = 0;
};

Files files_of(const platform::MemoryFileSystem& disk) {
  Files files;
  for (const std::string& path : disk.all_paths()) files[path] = *disk.contents(path);
  return files;
}

// One run of the job; `fail` sets the disk's failure before it starts.
Outcome run(const Job& job, const std::function<void(platform::MemoryFileSystem&)>& fail = {}) {
  RunFixture p;
  job.lay_out(p.disk);
  p.keys.text(job.keys);
  if (fail) fail(p.disk);
  Outcome out;
  const Files before = files_of(p.disk);
  out.status = run_orvu(job.args, p.console, p.disk, standard_stages());
  out.files = files_of(p.disk);
  out.texts = p.console.texts();
  for (Operation op : OPERATIONS) out.counts[static_cast<int>(op)] = p.disk.operation_count(op);
  for (const auto& [path, bytes] : out.files) {
    if (!before.count(path) || before.at(path) != bytes) out.bytes_written += bytes.size();
  }
  return out;
}

bool shows_starting(const Outcome& o, const std::string& start) {
  return std::any_of(o.texts.begin(), o.texts.end(),
                     [&](const std::string& t) { return t.rfind(start, 0) == 0; });
}

// What must hold after a run with a failure, against the run without one.
void check(const Job& job, const Files& before, const Outcome& clean, const Outcome& o,
           const std::string& fault, bool disk_full = false) {
  SCOPED_TRACE(std::string("job ") + job.name + ", " + fault);
  for (const auto& [path, bytes] : before) {
    const auto now = o.files.find(path);
    ASSERT_NE(now, o.files.end()) << path << " is gone";
    if (now->second != bytes) {
      EXPECT_EQ(now->second, clean.files.at(path)) << path;
    }
  }
  bool all_made = true;
  for (const auto& [path, bytes] : o.files) {
    if (before.count(path)) continue;
    const auto made = clean.files.find(path);
    ASSERT_NE(made, clean.files.end()) << path << " is left over";
    EXPECT_EQ(bytes, made->second) << path << " is not complete";
  }
  for (const auto& [path, bytes] : clean.files) {
    if (!o.files.count(path) || o.files.at(path) != bytes) all_made = false;
  }
  EXPECT_NE(o.status, EXIT_TRAPPED);
  if (all_made) return;  // the failure came where nothing was lost (or was tried again)
  EXPECT_TRUE(o.status == EXIT_PARTLY_DONE || o.status == EXIT_NOTHING_DONE) << o.status;
  // A disk found full before a file stops the run there.
  if (disk_full && shows_starting(o, "Not enough room to process another file.")) return;
  if (job.report) {
    EXPECT_TRUE(shows_starting(o, "Aborting -- error writing G/REPORT0"));
    if (disk_full) {
      EXPECT_TRUE(shows_starting(o, " (Check amount of drive space free)"));
    }
  } else {
    EXPECT_TRUE(shows_starting(o, "Cannot write "));
    EXPECT_TRUE(shows_starting(o, "Try this file again? (Y/N) "));
    if (disk_full) {
      EXPECT_TRUE(shows_starting(o, "Not enough drive space left."));
    }
  }
}

TEST(FaultSweep, EveryJobSurvivesEveryFailingCreateWriteAndCloseAndAFillingDisk) {
  for (const Job& job : JOBS) {
    platform::MemoryFileSystem laid;
    job.lay_out(laid);
    const Files before = files_of(laid);
    const Outcome clean = run(job);
    ASSERT_EQ(clean.status, EXIT_NORMAL) << job.name;
    ASSERT_GT(clean.counts[static_cast<int>(Operation::Write)], 0u) << job.name;

    int faults = 0;
    for (Operation op : OPERATIONS) {
      for (std::uint64_t k = 1; k <= clean.counts[static_cast<int>(op)]; ++k) {
        const Outcome o = run(job, [&](platform::MemoryFileSystem& d) { d.fail_operation(op, k); });
        check(job, before, clean, o,
              std::string("failing ") + OPERATION_NAMES[static_cast<int>(op)] + " " +
                  std::to_string(k));
        ++faults;
      }
    }
    // The disk fills up: no room at all, then room that runs out at 24 points spread over
    // what the job writes, the last one byte short.
    for (std::uint64_t step = 0; step <= 24; ++step) {
      const std::uint64_t room =
          step == 24 ? clean.bytes_written - 1 : clean.bytes_written * step / 24;
      const Outcome o = run(job, [&](platform::MemoryFileSystem& d) { d.fill_disk_after(room); });
      check(job, before, clean, o, "room for " + std::to_string(room) + " bytes", true);
      ++faults;
    }
    std::printf(
        "fault sweep: %-26s %3d runs with a fault (%llu creates, %llu writes, "
        "%llu closes, %llu replaces)\n",
        job.name, faults, static_cast<unsigned long long>(clean.counts[0]),
        static_cast<unsigned long long>(clean.counts[1]),
        static_cast<unsigned long long>(clean.counts[2]),
        static_cast<unsigned long long>(clean.counts[3]));
  }
}

}  // namespace
}  // namespace orvu
