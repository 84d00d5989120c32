// Thousands of damaged course files: every one is either refused with its problem lines or
// read into a course whose counts fit its tables, and a course read whole for a job that
// rewrites it writes back exactly the bytes it was read from.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/driver/job_table.h"
#include "utility/gradebook/course_file.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {
namespace {

// The raw numbers of this generator are the same on every machine (unlike the library's
// distributions), so a seed always gives the same files.
struct Random {
  std::mt19937_64 engine;
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(engine() % n); }
  bool one_in(std::size_t n) { return below(n) == 0; }
};

char telling_byte(Random& random) {
  static const char bytes[] = {'\r', '\n', '\x1a', '0', '9', '4', '-', '.', ' ',
                               '"',  'a',  'b',    'c', 'p', 'r', 'o', 'v'};
  if (random.one_in(4)) return static_cast<char>(random.below(256));
  return bytes[random.below(sizeof bytes)];
}

std::string mutate(std::string file, Random& random) {
  const int edits = 1 + static_cast<int>(random.below(4));
  for (int e = 0; e < edits; ++e) {
    const std::size_t header = std::min<std::size_t>(file.size(), 200);
    switch (random.below(7)) {
      case 0:  // a byte of the header changed
      case 1:
        if (header > 0) file[random.below(header)] = telling_byte(random);
        break;
      case 2:  // bytes put into or taken out of the header, shifting everything after
        if (random.one_in(2)) {
          file.insert(random.below(header + 1),
                      std::string(1 + random.below(70), telling_byte(random)));
        } else if (header > 0) {
          file.erase(random.below(header), 1 + random.below(5));
        }
        break;
      case 3:  // a count replaced by another number
      {
        const std::size_t at = file.find("\r\n3\r\n");
        if (at != std::string::npos) {
          const char* counts[] = {"41",    "-1",    "90", "91",  "121",
                                  "32768", "65536", " 2", "1.5", "99999999999"};
          file.replace(at + 2, 1, counts[random.below(std::size(counts))]);
        }
        break;
      }
      case 4:  // cut short
        file.resize(random.below(file.size() + 1));
        break;
      case 5:  // a byte of the binary part changed
        if (file.size() > header)
          file[header + random.below(file.size() - header)] = static_cast<char>(random.below(256));
        break;
      default:  // bytes added at the end
        file += std::string(random.below(100), telling_byte(random));
        break;
    }
  }
  return file;
}

TEST(CourseFileFuzz, DamagedFilesAreRefusedOrReadSafely) {
  const Job jobs[] = {Job::RawExport,    Job::AscExport,    Job::SdfExport,  Job::DbfExport,
                      Job::PlusToBase,   Job::BaseToPlus,   Job::Template,   Job::RosterToBase,
                      Job::RosterToPlus, Job::RosterExport, Job::FinalReport};
  CourseData template_course = fixtures::small_course(Edition::Base);
  clear_for_template(template_course, TEMPLATE_CLEARING, Edition::Base);
  // Mostly base-edition files, which are a quarter of the size, to keep the test quick.
  const std::string seeds[] = {
      fixtures::small_course_file(Edition::Base),
      fixtures::small_course_file(Edition::Base),
      course_file_image(template_course, Edition::Base),
      fixtures::small_course_file(Edition::Plus),
  };

  Random random{std::mt19937_64(20240611)};
  int accepted = 0;
  int rewritten = 0;
  platform::MemoryFileSystem files;
  for (int round = 0; round < 5000; ++round) {
    const std::string file = mutate(seeds[random.below(std::size(seeds))], random);
    const Job job = jobs[random.below(std::size(jobs))];
    const int roster_names = static_cast<int>(random.below(130));
    files.add_file("F.ORX", file);
    CourseData course;
    const CourseReadResult result =
        read_course_file(files, "", "F.ORX", job_row(job).reading, course, roster_names);
    SCOPED_TRACE("round " + std::to_string(round) + ", job " +
                 std::string(job_row(job).description));

    if (!result.ok()) {
      ASSERT_EQ(result.problem.kind, ProblemKind::SkipFile);
      ASSERT_GE(result.problem.lines.size(), 1u);
      ASSERT_LE(result.problem.lines.size(), static_cast<std::size_t>(MAX_PROBLEM_LINES));
      ASSERT_TRUE(course.students.empty());
      continue;
    }
    ++accepted;
    ASSERT_FALSE(count_problem(course)) << *count_problem(course);
    ASSERT_EQ(course.students.size(), static_cast<std::size_t>(course.student_slots() + 1));
    if (job == Job::FinalReport || job_row(job).reading.tests_unused) {
      ASSERT_TRUE(course.tests.empty());
      ASSERT_TRUE(course.marks.empty());
    } else {
      ASSERT_EQ(course.tests.size(), static_cast<std::size_t>(course.test_slots() + 1));
    }

    if (job == Job::PlusToBase || job == Job::BaseToPlus || job == Job::Template) {
      ASSERT_FALSE(course_write_problem(course, course.edition));
      const std::string image = course_file_image(course, course.edition);
      ASSERT_EQ(image, file.substr(0, image.size()));
      ++rewritten;
    }
  }
  // The damage is mild enough that many files still read.
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(rewritten, 300);
}

}  // namespace
}  // namespace orvu
