// Course files as the end-to-end tests see them: decoded from their bytes and made by
// hand, apart from ORVU's own code, and the folders the tests run ORVU in.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Student {
  std::string name, homeroom, number;
  int absences = 0, unauthorised = 0, lates = 0, average = 0;
};

struct Test {
  std::string name, description, extra;
  float weight = 0;
  int max_score = 0, value = 0;
};

struct Course {
  std::vector<std::string> header;        // lines 1 to 9
  std::vector<Student> online;            // the online students, in slot order
  int offline = 0;                        // line 7
  std::vector<Test> tests;                // the tests in use (line 6), in slot order
  std::vector<std::vector<float>> marks;  // [online student][test in use]
  float value_8 = 0;                      // line 8
  long value_9 = 0;                       // line 9
};

// What an export takes from the run rather than from the course.
struct Export {
  std::string course_name, teacher, date;
};

// The student places (55 or 120) and test places (40 or 90) of the edition line 1 names.
int slots_of(const std::string& signature);
int tests_of(const std::string& signature);

Course decode(const std::string& bytes);

// A course file of the edition that `signature` names, with these students online (and
// no tests), or with everything `course` holds.
std::string encode(const std::string& signature, const std::string& school,
                   const std::string& description, const std::vector<Student>& students);
std::string encode(const Course& course);

// The ASC and SDF files of a course, as the exports write them.
std::string expected_asc(const Course& c, const Export& e);
std::string expected_sdf(const Course& c, const Export& e);

std::string trim_right(std::string s);
// Every double quotation mark as an apostrophe, as the exports write texts.
std::string apostrophes(std::string s);
// The modification date of a file in local time, eight digits, year first.
std::string file_date(const std::string& path);

// Every file of a folder with its bytes, to show that the sources stayed as they were.
std::map<std::string, std::string> snapshot(const std::string& dir);
// A fresh scratch folder holding a copy of the sample gradebook.
std::string samples_copy(const std::string& name);
std::vector<std::string> names_with_suffix(const std::string& dir, const std::string& suffix);
// The teacher's name on line 13 of the folder's set-up file, as an export carries it.
std::string teacher_of(const std::string& dir);
std::size_t count_of(const std::string& text, const std::string& what);

}  // namespace e2e
