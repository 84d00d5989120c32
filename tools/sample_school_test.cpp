/*
 * Checks the generated gradebook files from three sides: each course file must read back through
 * the reader of the job that uses it, the contents must have the features the demo relies on, and
 * the benchmark schools must fit or fill the final report's limits. Schools are built in memory,
 * written through write_school to a memory or disk file system, and compared by encoded bytes. The
 * helpers take a whole school, so the sample and benchmark tests share them. Slots and tests are
 * numbered from 1, while lists of lines and files start at 0.
 */
#include "tools/sample_school.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/disk_file_system.h"
#include "testing/memory_file_system.h"
#include "utility/driver/job_table.h"
#include "utility/gradebook/course_file.h"
#include "utility/gradebook/set_up_file.h"

namespace orvu::samples {
namespace {

// Splits only at CR LF, so a lone LF stays inside its line and shows up in the length and content
// checks. Two CR LF in a row give an empty line, and an empty file gives no lines.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  // After the loop, at stands just past the last CR LF. For "a\r\nb" it is 3 while the size is 4,
  // so an unfinished last line fails here instead of being dropped silently.
  EXPECT_EQ(at, bytes.size()) << "every line ends with CR LF";
  return lines;
}

// Points into the school passed in, so the school must outlive the result: keep it in a variable,
// not a temporary. The name must match exactly, and null means that no such file was made.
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
  // An empty optional means success, hence ASSERT_FALSE. ASSERT macros return from the current
  // function, which is why this helper is void; a failure here ends the helper but not the test
  // that called it.
  ASSERT_FALSE(write_school(files, "SAMPLES/", school));
  for (const SampleCourse& sample : school.courses) {
    SCOPED_TRACE(sample.file_name);
    const std::string bytes = files.contents("SAMPLES/" + sample.file_name).value();
    // Shows that write_school stores exactly what the encoder gives, so the comparisons further
    // down can use the stored bytes as the reference.
    EXPECT_EQ(bytes, course_file_image(sample.course, sample.course.edition));
    // Job::RosterToBase is left out because it refuses a course that already has students; it has
    // its own check after this loop.
    for (Job job : {Job::RawExport, Job::AscExport, Job::SdfExport, Job::DbfExport, Job::PlusToBase,
                    Job::BaseToPlus, Job::Template, Job::RosterExport, Job::FinalReport}) {
      // A fresh course for each job, so that nothing left by the previous job's read can make a
      // later comparison pass.
      CourseData course;
      const CourseReadResult result =
          read_course_file(files, "SAMPLES/", sample.file_name, job_row(job).reading, course);
      // These five jobs accept version 2.0 files, which carry the signature "cp". The other four
      // must refuse them with the message below, so a change to which jobs take 2.0 files has to
      // be made here too.
      const bool reads_2_0 = job == Job::RawExport || job == Job::AscExport ||
                             job == Job::SdfExport || job == Job::DbfExport ||
                             job == Job::PlusToBase;
      if (sample.course.header_line(1) == "cp" && !reads_2_0) {  // a version 2.0 file
        EXPECT_EQ(result.problem.lines,
                  std::vector<std::string>{"Cannot process .ORX files prior to version 2.2"});
        // A refused file leaves no course to compare, so the remaining checks are skipped for this
        // job only.
        continue;
      }
      ASSERT_TRUE(result.ok()) << job_row(job).description << ": " << result.problem.lines.front();
      EXPECT_EQ(course.students_online, sample.course.students_online);
      EXPECT_EQ(course.students_offline, sample.course.students_offline);
      EXPECT_EQ(course.test_count, sample.course.test_count);
      // A job that writes the online students alone gets them alone.
      const bool online_only = job_row(job).reading.online_students_only;
      // Compares the last student the job reads, because a reader that loses its place in the file
      // goes wrong by then. Offline students have slots after the online ones, so the last slot
      // depends on whether the job reads them.
      const int last =
          online_only ? course.students_online : course.offline_slot(course.students_offline);
      if (job != Job::RosterExport) {  // which reads no further than the student numbers
        EXPECT_EQ(course.student(last).student_average,
                  sample.course.student(last).student_average);
      }
      // The offline count is still reported to such a job, as checked above, but the slots
      // themselves must stay empty.
      if (online_only && course.students_offline > 0) {
        EXPECT_EQ(course.student(course.offline_slot(1)).student_name, "");
      }
      // For these three jobs, encoding the course again must give the file's own bytes. That is
      // stricter than the checks above: no field may be lost or altered, offline students
      // included.
      if (job == Job::PlusToBase || job == Job::BaseToPlus || job == Job::Template) {
        EXPECT_EQ(course_file_image(course, course.edition), bytes) << job_row(job).description;
      }
    }
    // Every course has students, so no roster can be put into it.
    if (sample.course.header_line(1) != "cp") {
      CourseData course;
      EXPECT_EQ(read_course_file(files, "SAMPLES/", sample.file_name,
                                 job_row(Job::RosterToBase).reading, course, 5)
                    .problem.lines,
                std::vector<std::string>{"SAMPLES/" + sample.file_name +
                                         " already contains students online/offline."});
    }
  }
  // Set-up, option and roster files do not go through the course writer and must arrive unchanged.
  for (const SampleFile& other : school.other_files)
    EXPECT_EQ(files.contents("SAMPLES/" + other.file_name), other.bytes) << other.file_name;
}

TEST(SampleSchool, EveryCourseFileReadsBack) {
  expect_readable(sample_school());
}

// The flags gather over all courses, so a feature passes if it occurs in one of them. The README
// test further down asks for several of the same features in each course separately.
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
    // insert().second is false for a name already in the set. The part before the dot is compared,
    // so one class in both editions, such as CHE-3A1!.ORX and CHE-3A1!.ORP, would count as a
    // duplicate.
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
        // The cast to int drops the fraction: 7.5 becomes 7 and differs, 7.0 does not. is_score
        // comes first so that the special values for missing marks are not taken for fractions.
        fractions =
            fractions || (is_score(mark) && mark != static_cast<float>(static_cast<int>(mark)));
        no_scores = no_scores || mark == NO_SCORE;
        excused = excused || is_excused_no_score(mark);
      }
    }
  }
  for (const char* name : {"ENG-2G2", "HIS-AOC1", "MATH1G1", "CHE-3A1!", "GEOG101"})
    EXPECT_TRUE(class_names.count(name)) << name;
  // Comparing whole sets demands that all four signatures occur and that no other does.
  EXPECT_EQ(signatures, (std::set<std::string>{"ab", "cp", "orvp21", "orvp22"}));
  EXPECT_TRUE(offline && fractions && no_scores && excused && over_100);

  // The final report matches students by name across courses.
  EXPECT_EQ(courses_of["Smith, John"], static_cast<int>(school.courses.size()));
  // Looking up an absent name with operator[] adds it with a count of 0. That fails the check on
  // the name itself but cannot raise this count, which needs three courses or more.
  EXPECT_GE(std::count_if(courses_of.begin(), courses_of.end(),
                          [](const auto& e) { return e.second >= 3; }),
            20);
  EXPECT_GE(courses_of["Wong, Li \"Lily\""], 1);
  EXPECT_EQ(courses_of["Macdonald, Ian"], 1);  // typed differently once: another student
  EXPECT_GE(courses_of["MacDonald, Ian"], 3);
  // 16 is the final report's default limit of courses for one student, so the demo runs without
  // changing the limits.
  EXPECT_LE(std::max_element(courses_of.begin(), courses_of.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; })
                ->second,
            16);
  EXPECT_TRUE(courses_of.count("Vandenberghe-Ross, Kim"));  // exactly 22 characters
}

TEST(SampleSchool, TheSetUpFileReportOptionsAndRostersHaveTheirForms) {
  const SampleSchool school = sample_school();
  const std::vector<std::string> set_up = crlf_lines(*file_of(school, "SET_UP.ORV"));
  // The first line gives the number of letter grades, and the grade table starts at index 23 with
  // three lines a grade. For the 11 grades expected below, the file needs at least 23 + 33 = 56
  // lines, which also keeps the fixed indexes in range.
  const int grades = std::stoi(set_up.at(0));
  ASSERT_GE(set_up.size(), static_cast<std::size_t>(23 + 3 * grades));
  EXPECT_EQ(set_up.at(12), "Ms. A. Kowalski");
  EXPECT_EQ(set_up.at(18), "50");
  EXPECT_EQ(set_up.at(23), "A+");
  for (const std::string& line : set_up) EXPECT_LE(line.size(), 62u);
  // As ORVU reads it.
  const SetUpLines read = split_set_up_lines(*file_of(school, "SET_UP.ORV"));
  ASSERT_TRUE(read.complete);
  const SetUpData fields = set_up_fields(read.lines);
  EXPECT_EQ(fields.teacher_name, "Ms. A. Kowalski");
  EXPECT_EQ(fields.printer_name, "Dot-matrix printer (ESC/P)");
  EXPECT_EQ(fields.printer_init(), "\x1b@");
  // The literal is split because E is a hexadecimal digit: "\x1bE" would be read as one escape
  // with the value 0x1BE. The neighbouring strings need no split, as @ and - end the escape by
  // themselves.
  EXPECT_EQ(fields.name_on(),
            "\x1b"
            "E");
  EXPECT_EQ(fields.underline_off(), "\x1b-0");
  EXPECT_EQ(fields.pass_mark, 50);
  EXPECT_EQ(fields.field_labels[0], "HR");
  EXPECT_EQ(fields.field_labels[1], "ID");
  ASSERT_EQ(fields.letter_grades.size(), 11u);
  // The table runs from the highest grade to the lowest. The last one ends at 49, just under the
  // pass mark of 50.
  EXPECT_EQ(fields.letter_grades.front().symbol, "A+");
  EXPECT_EQ(fields.letter_grades.front().low, 90);
  EXPECT_EQ(fields.letter_grades.front().high, 100);
  EXPECT_EQ(fields.letter_grades.back().symbol, "F");
  EXPECT_EQ(fields.letter_grades.back().high, 49);
  EXPECT_EQ(set_up.size(), read.lines.size() + 2)
      << "two settings after the table that ORVU does not read";

  int options = 0;
  for (std::string line : crlf_lines(*file_of(school, "REPORT.CFG"))) {
    // For a blank line find_first_not_of gives npos, and erasing npos characters empties the line,
    // so the empty() test must come before line[0]. The length below is measured without the
    // indent.
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty() || line[0] != '<') continue;
    ++options;
    EXPECT_LE(line.size(), 68u) << line;
  }
  EXPECT_GT(options, 25);
  EXPECT_LE(options, 39);

  // The fixed-width roster: two students with their names only, then a blank last line.
  const std::vector<std::string> fixed = crlf_lines(*file_of(school, "DRA-1O1.ROS"));
  int names_only = 0;
  for (const std::string& line : fixed) {
    EXPECT_LE(line.size(), 46u);
    EXPECT_EQ(line.find('"'), std::string::npos);
    // A name takes at most 22 characters, so a line that is not empty and no longer than that has
    // no room for anything after the name. The blank last line is excluded, or it would count as a
    // third.
    names_only += !line.empty() && line.size() <= 22;
  }
  EXPECT_EQ(names_only, 2);
  EXPECT_EQ(fixed.back(), "");
  // The quoted roster: one name alone, one empty number, one name in code page 437.
  int alone = 0, empty_number = 0, code_page = 0;
  for (const std::string& line : crlf_lines(*file_of(school, "MUS-2A1.ROS"))) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0], '"');
    // Two quotes make one quoted field and six make three, so a line has either the name alone or
    // all three fields.
    const auto quotes = std::count(line.begin(), line.end(), '"');
    EXPECT_TRUE(quotes == 2 || quotes == 6) << line;
    alone += quotes == 2;
    empty_number += line.ends_with(",\"\"");
    // Adds at most one for each line, however many such characters it has. The cast matters where
    // char is signed: the byte 0x82 would be negative there and never reach 0x80.
    code_page += std::any_of(line.begin(), line.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  }
  EXPECT_EQ(alone, 1);
  EXPECT_EQ(empty_number, 1);
  EXPECT_EQ(code_page, 1);
}

// Binary mode keeps CR LF as it is. A file that cannot be opened leaves the stream failed and
// gives "(missing)", whereas an empty file gives "", so the two never compare equal.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return in ? bytes.str() : std::string("(missing)");
}

// What `make samples` does: the generator writes the school into a folder on disk. The
// committed samples/ folder holds exactly those files, byte for byte, and its README.
TEST(SampleSchool, TheCommittedSamplesAreWhatTheGeneratorWrites) {
  // The process id keeps test runs going on at the same time out of each other's folder. Clearing
  // the folder first removes what an earlier run that stopped early may have left, which would
  // otherwise be listed as written.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("orvu_samples_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  platform::DiskFileSystem disk;
  ASSERT_FALSE(write_school(disk, scratch.string() + "/", sample_school()));

  // Sets, because directory_iterator gives entries in no fixed order.
  std::set<std::string> written, committed;
  for (const auto& entry : std::filesystem::directory_iterator(scratch))
    written.insert(entry.path().filename().string());
  for (const auto& entry : std::filesystem::directory_iterator(ORVU_SAMPLES_DIR))
    committed.insert(entry.path().filename().string());
  // The generator does not write the README, so it is taken out before the comparison; erase
  // returning 1 also proves that it is there.
  EXPECT_EQ(committed.erase("README.md"), 1u);
  EXPECT_EQ(committed, written) << "run `make samples`";
  // EXPECT lets the loop go on, so one run names every file that differs.
  for (const std::string& name : written) {
    EXPECT_EQ(file_bytes(std::filesystem::path(ORVU_SAMPLES_DIR) / name),
              file_bytes(scratch / name))
        << name << " differs: run `make samples`";
  }
  std::filesystem::remove_all(scratch);
}

// Both calls run in one process, so state carried over from the first call to the second, such as
// a random generator that is not restarted, would show here.
TEST(SampleSchool, TheSameCallGivesTheSameBytes) {
  const SampleSchool first = sample_school();
  const SampleSchool again = sample_school();
  ASSERT_EQ(first.courses.size(), again.courses.size());
  for (std::size_t k = 0; k < first.courses.size(); ++k) {
    EXPECT_EQ(first.courses[k].file_name, again.courses[k].file_name);
    EXPECT_EQ(course_file_image(first.courses[k].course, first.courses[k].course.edition),
              course_file_image(again.courses[k].course, again.courses[k].course.edition));
  }
  ASSERT_EQ(first.other_files.size(), again.other_files.size());
  for (std::size_t k = 0; k < first.other_files.size(); ++k)
    EXPECT_EQ(first.other_files[k].bytes, again.other_files[k].bytes)
        << first.other_files[k].file_name;
}

// The course files are as samples/README.md describes them.
TEST(SampleSchool, TheCourseFilesAreAsTheReadmeSays) {
  // Rows are matched to courses by position, so they must keep the order in which sample_school()
  // returns them. Changing a course means changing its row here as well as the README and the
  // committed files.
  const struct {
    const char* file_name;
    const char* signature;
    int online, offline, tests;
  } readme[] = {
      {"ENG-2G2.ORX", "ab", 27, 2, 9},      {"HIS-AOC1.ORX", "ab", 24, 0, 7},
      {"MATH1G1.ORX", "ab", 30, 1, 14},     {"CHE-3A1!.ORX", "ab", 22, 3, 12},
      {"FRE-1D1.ORX", "cp", 20, 0, 8},      {"PHE-2O1.ORX", "ab", 40, 4, 6},
      {"GEOG101.ORP", "orvp22", 52, 3, 20}, {"PHYS-4U1.ORP", "orvp22", 18, 1, 11},
      {"LAW-4M1.ORP", "orvp21", 26, 0, 44}, {"BIO-3U1.ORP", "orvp22", 35, 2, 16},
  };
  const SampleSchool school = sample_school();
  ASSERT_EQ(school.courses.size(), std::size(readme));
  for (std::size_t k = 0; k < std::size(readme); ++k) {
    const SampleCourse& sample = school.courses[k];
    const CourseData& course = sample.course;
    SCOPED_TRACE(sample.file_name);
    EXPECT_EQ(sample.file_name, readme[k].file_name);
    EXPECT_EQ(course.header_line(1), readme[k].signature);
    EXPECT_EQ(course.students_online, readme[k].online);
    EXPECT_EQ(course.students_offline, readme[k].offline);
    EXPECT_EQ(course.test_count, readme[k].tests);

    // In every file: fractions, no scores, excused no scores, absences and lates; offline
    // students with marks for the first half of the tests only; unused slots empty.
    bool fraction = false, no_score = false, excused = false, absences = false, lates = false;
    // The flags start again for each course, so every file must show all five features among its
    // online students.
    for (int i = 1; i <= course.students_online; ++i) {
      absences = absences || course.student(i).unauthorised_absences > 0;
      lates = lates || course.student(i).lates > 0;
      for (int j = 1; j <= course.test_count; ++j) {
        const float mark = course.mark(i, j);
        fraction = fraction || (is_score(mark) && mark != std::floor(mark));
        no_score = no_score || mark == NO_SCORE;
        excused = excused || mark == EXCUSED_NO_SCORE;
      }
    }
    EXPECT_TRUE(fraction && no_score && excused && absences && lates);
    for (int k2 = 1; k2 <= course.students_offline; ++k2) {
      const int slot = course.offline_slot(k2);
      EXPECT_FALSE(course.student(slot).student_name.empty());
      // With 9 tests the half is 4, so tests 5 to 9 must have no score. The max lets a course with
      // a single test keep its mark, since 1 / 2 is 0.
      for (int j = std::max(1, course.test_count / 2) + 1; j <= course.test_count; ++j)
        EXPECT_EQ(course.mark(slot, j), NO_SCORE) << slot << "," << j;
    }
    for (int i = 1; i <= course.student_slots(); ++i) {
      // Online students fill slots from 1, and offline students fill slots from test_slots() + 1.
      // The unused slots are therefore the gap between the two groups and whatever follows the
      // last offline student.
      const bool used =
          i <= course.students_online ||
          (i > course.test_slots() && i <= course.test_slots() + course.students_offline);
      if (used) continue;
      EXPECT_EQ(course.student(i).student_name, "") << i;
      EXPECT_EQ(course.student(i).student_average, NO_AVERAGE) << i;
      // ASSERT stops at the first stray mark, as one misplaced block could otherwise report a
      // failure for slot after slot.
      for (int j = 1; j <= course.test_slots(); ++j)
        ASSERT_EQ(course.mark(i, j), NO_SCORE) << i << "," << j;
    }
    // Tests past test_count must hold the special empty values, not zeros or leftovers.
    for (int j = course.test_count + 1; j <= course.test_slots(); ++j) {
      EXPECT_EQ(course.test(j).max_score, NO_TEST) << j;
      EXPECT_EQ(course.test(j).test_value, NO_TEST_VALUE) << j;
    }
  }
}

// k counts from 0 and file numbers from 1, so an even k is an odd-numbered Base file. An odd count
// gives Base one file more: three against two here.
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

// The number of courses of every student online, each student at most once in a course.
std::map<std::string, int> courses_of_students(const SampleSchool& school) {
  std::map<std::string, int> courses_of;
  for (const SampleCourse& sample : school.courses) {
    std::set<std::string> in_course;
    for (int i = 1; i <= sample.course.students_online; ++i) {
      const std::string& name = sample.course.student(i).student_name;
      // A student is known by name alone, so two students of one name in a course would merge in
      // the counts; this check rules that out. EXPECT is used because ASSERT cannot return from a
      // function that gives back a value.
      EXPECT_TRUE(in_course.insert(name).second) << "twice in " << sample.file_name << ": " << name;
      ++courses_of[name];
    }
  }
  return courses_of;
}

// Only upper bounds are checked: this school has to fit the default limits of 2,000 students and
// 16 courses each, not fill them.
TEST(BenchSchool, StaysWithinTheFinalReportLimitsAtFiveHundredFiles) {
  const std::map<std::string, int> courses_of = courses_of_students(bench_school(500));
  EXPECT_LE(courses_of.size(), 2000u);
  for (const auto& [name, courses] : courses_of) ASSERT_LE(courses, 16) << name;
}

TEST(BenchSchool, TheReportBenchmarkFillsTheDefaultLimits) {
  const SampleSchool school = report_bench_school(500);
  ASSERT_EQ(school.courses.size(), 500u);
  const std::map<std::string, int> courses_of = courses_of_students(school);
  EXPECT_EQ(courses_of.size(), 2000u);
  int busiest = 0, at_most = 0;
  for (const auto& [name, courses] : courses_of) {
    busiest = std::max(busiest, courses);
    // Counts the students at the limit exactly. A tenth of 2,000 is 200, and the busiest count of
    // 16 shows that nobody goes over.
    at_most += courses == 16;
  }
  EXPECT_EQ(busiest, 16);
  EXPECT_EQ(at_most, 200);
}

// The largest tables the limits block allows: 1,489 courses, 2,978 students, and then 11
// courses a student at most. Every course keeps students online.
TEST(BenchSchool, TheReportBenchmarkFillsTheLargestLimits) {
  // The third argument has to be 11 here, because the default of 16 is more than a student may
  // have once the tables are this large.
  const SampleSchool school = report_bench_school(REPORT_BENCH_COURSES, REPORT_BENCH_STUDENTS, 11);
  ASSERT_EQ(school.courses.size(), 1489u);
  const std::map<std::string, int> courses_of = courses_of_students(school);
  EXPECT_EQ(courses_of.size(), 2978u);
  int busiest = 0;
  for (const auto& [name, courses] : courses_of) {
    busiest = std::max(busiest, courses);
    // 22 characters is the longest a student name may be, and making up 2,978 different names must
    // not go past it.
    ASSERT_LE(name.size(), 22u) << name;
  }
  EXPECT_EQ(busiest, 11);
  // Courses shrink when they have more seats than the students can take, so this makes sure that
  // none shrinks to nothing.
  for (const SampleCourse& c : school.courses)
    ASSERT_GT(c.course.students_online, 0) << c.file_name;
}

}  // namespace
}  // namespace orvu::samples
