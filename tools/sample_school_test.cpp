#include "tools/sample_school.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "utility/gradebook/course_file.h"

namespace orvu::samples {
namespace {

std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  EXPECT_EQ(at, bytes.size()) << "every line ends with CR LF";
  return lines;
}

const std::string* file_of(const SampleSchool& school, const std::string& name) {
  for (const SampleFile& file : school.other_files)
    if (file.file_name == name) return &file.bytes;
  return nullptr;
}

// Every course file the generator writes reads back, for every kind of job, into the course
// it was made from.
void expect_readable(const SampleSchool& school) {
  platform::MemoryFileSystem files;
  files.add_directory("SAMPLES");
  ASSERT_FALSE(write_school(files, "SAMPLES/", school));
  for (const SampleCourse& sample : school.courses) {
    SCOPED_TRACE(sample.file_name);
    const std::string bytes = files.contents("SAMPLES/" + sample.file_name).value();
    EXPECT_EQ(bytes, course_file_image(sample.course, sample.course.edition));
    for (Job job :
         {Job::AscExport, Job::RawExport, Job::PlusToBase, Job::RosterExport, Job::FinalReport}) {
      CourseData course;
      const CourseReadResult result =
          read_course_file(files, "SAMPLES/", sample.file_name, job, course);
      if (sample.course.header_line(1) == "cp" && job_code(job) >= 5) {  // a version 2.0 file
        EXPECT_EQ(result.problem.lines,
                  std::vector<std::string>{"Cannot process .ORX files prior to version 2.2"});
        continue;
      }
      ASSERT_TRUE(result.ok()) << job_code(job) << ": " << result.problem.lines.front();
      EXPECT_EQ(course.students_online, sample.course.students_online);
      if (job == Job::PlusToBase) {
        EXPECT_EQ(course_file_image(course, course.edition), bytes);
      }
    }
  }
  for (const SampleFile& other : school.other_files)
    EXPECT_EQ(files.contents("SAMPLES/" + other.file_name), other.bytes) << other.file_name;
}

TEST(SampleSchool, EveryCourseFileReadsBack) {
  expect_readable(sample_school());
}

TEST(SampleSchool, ShowsWhatTheGradebookHolds) {
  const SampleSchool school = sample_school();
  ASSERT_GE(school.courses.size(), 8u);
  ASSERT_LE(school.courses.size(), 12u);

  std::set<std::string> class_names;
  std::set<std::string> signatures;
  std::map<std::string, int> courses_of;  // student name -> courses
  bool offline = false, fractions = false, no_scores = false, excused = false, over_100 = false;
  for (const SampleCourse& sample : school.courses) {
    const CourseData& course = sample.course;
    EXPECT_TRUE(platform::is_8_3_name(sample.file_name)) << sample.file_name;
    EXPECT_TRUE(class_names.insert(sample.file_name.substr(0, sample.file_name.find('.'))).second)
        << "two files of one class: " << sample.file_name;
    EXPECT_EQ(sample.file_name.substr(sample.file_name.size() - 3),
              edition_sizes(course.edition).suffix);
    EXPECT_FALSE(count_problem(course)) << sample.file_name;
    EXPECT_GT(course.students_online, 0);
    EXPECT_GT(course.test_count, 0);
    signatures.insert(course.header_line(1));
    offline = offline || course.students_offline > 0;
    for (int i = 1; i <= course.students_online; ++i) {
      ++courses_of[course.student(i).student_name];
      over_100 = over_100 || course.student(i).student_average > 100;
      for (int j = 1; j <= course.test_count; ++j) {
        const float mark = course.mark(i, j);
        fractions =
            fractions || (is_score(mark) && mark != static_cast<float>(static_cast<int>(mark)));
        no_scores = no_scores || mark == NO_SCORE;
        excused = excused || is_excused_no_score(mark);
      }
    }
  }
  for (const char* name : {"ENG-2G2", "HIS-AOC1", "MATH1G1", "CHE-3A1!", "GEOG101"})
    EXPECT_TRUE(class_names.count(name)) << name;
  EXPECT_EQ(signatures, (std::set<std::string>{"ab", "cp", "orvp21", "orvp22"}));
  EXPECT_TRUE(offline && fractions && no_scores && excused && over_100);

  // The final report matches students by name across courses.
  EXPECT_EQ(courses_of["Smith, John"], static_cast<int>(school.courses.size()));
  EXPECT_GE(std::count_if(courses_of.begin(), courses_of.end(),
                          [](const auto& e) { return e.second >= 3; }),
            20);
  EXPECT_GE(courses_of["Wong, Li \"Lily\""], 1);
  EXPECT_EQ(courses_of["Macdonald, Ian"], 1);  // typed differently once: another student
  EXPECT_GE(courses_of["MacDonald, Ian"], 3);
  EXPECT_LE(std::max_element(courses_of.begin(), courses_of.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; })
                ->second,
            16);
  EXPECT_TRUE(courses_of.count("Vandenberghe-Ross, Kim"));  // exactly 22 characters
}

TEST(SampleSchool, TheSetUpFileReportOptionsAndRostersHaveTheirForms) {
  const SampleSchool school = sample_school();
  const std::vector<std::string> set_up = crlf_lines(*file_of(school, "SET_UP.ORV"));
  const int grades = std::stoi(set_up.at(0));
  ASSERT_GE(set_up.size(), static_cast<std::size_t>(23 + 3 * grades));
  EXPECT_EQ(set_up.at(12), "Ms. A. Kowalski");
  EXPECT_EQ(set_up.at(18), "50");
  EXPECT_EQ(set_up.at(23), "A+");
  for (const std::string& line : set_up) EXPECT_LE(line.size(), 62u);

  int options = 0;
  for (std::string line : crlf_lines(*file_of(school, "REPORT.CFG"))) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty() || line[0] != '<') continue;
    ++options;
    EXPECT_LE(line.size(), 68u) << line;
  }
  EXPECT_GT(options, 25);
  EXPECT_LE(options, 39);

  for (const std::string& line : crlf_lines(*file_of(school, "DRA-1O1.ROS"))) {
    EXPECT_LE(line.size(), 46u);
    EXPECT_EQ(line.find('"'), std::string::npos);
  }
  for (const std::string& line : crlf_lines(*file_of(school, "MUS-2A1.ROS"))) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0], '"');
    const auto quotes = std::count(line.begin(), line.end(), '"');
    EXPECT_TRUE(quotes == 2 || quotes == 6) << line;
  }
}

TEST(SampleSchool, TheCommittedSamplesAreUpToDate) {
  const SampleSchool school = sample_school();
  auto on_disk = [](const std::string& name) {
    std::ifstream in(std::string(ORVU_SAMPLES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in ? bytes.str() : std::string("(missing)");
  };
  for (const SampleCourse& sample : school.courses)
    EXPECT_EQ(on_disk(sample.file_name), course_file_image(sample.course, sample.course.edition))
        << sample.file_name << " differs: run `make samples`";
  for (const SampleFile& other : school.other_files)
    EXPECT_EQ(on_disk(other.file_name), other.bytes)
        << other.file_name << " differs: run `make samples`";
}

TEST(BenchSchool, AlternatesTheEditionsUnderShortNames) {
  const SampleSchool school = bench_school(5);
  ASSERT_EQ(school.courses.size(), 5u);
  const char* names[] = {"B0001.ORX", "P0002.ORP", "B0003.ORX", "P0004.ORP", "B0005.ORX"};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(school.courses[k].file_name, names[k]);
    EXPECT_EQ(school.courses[k].course.edition, k % 2 == 0 ? Edition::Base : Edition::Plus);
  }
  EXPECT_TRUE(file_of(school, "SET_UP.ORV"));
  expect_readable(school);
}

TEST(BenchSchool, StaysWithinTheFinalReportLimitsAtFiveHundredFiles) {
  const SampleSchool school = bench_school(500);
  std::map<std::string, int> courses_of;
  for (const SampleCourse& sample : school.courses) {
    std::set<std::string> in_course;
    for (int i = 1; i <= sample.course.students_online; ++i) {
      const std::string& name = sample.course.student(i).student_name;
      EXPECT_TRUE(in_course.insert(name).second) << "twice in " << sample.file_name << ": " << name;
      ++courses_of[name];
    }
  }
  EXPECT_LE(courses_of.size(), 2000u);
  for (const auto& [name, courses] : courses_of) ASSERT_LE(courses, 16) << name;
}

}  // namespace
}  // namespace orvu::samples
