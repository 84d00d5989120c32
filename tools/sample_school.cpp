/*
 * Builds made-up schools in memory (course files, a set-up file, report options and, for the
 * sample school, rosters) and writes them out through a FileSystem. The three builders share one
 * path: a generator with a fixed seed makes a pool of students, a plan describes each course,
 * students are picked from the pool by pointer, and build_course turns plan and students into a
 * CourseData. The pool has to stay in place until the last course is built. One generator is
 * handed on by reference through a whole build, so the order of the draws is part of the result: a
 * draw added, dropped or moved changes what is drawn after it. write_school takes the finished
 * school and stops at the first failure.
 */
#include "tools/sample_school.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <tuple>

#include "utility/base/format.h"
#include "utility/gradebook/course_file.h"

namespace orvu::samples {

namespace {

// build_course puts the name and the telephone into the header of each course. report_options_file
// spells both out again in its own text, so a change here has to be made there too.
const char* const SCHOOL_NAME = "Lakeview Collegiate Institute";
const char* const SCHOOL_TELEPHONE = "(555) 555-0142";

// The raw numbers of this generator are the same on every machine (unlike the library's
// distributions), so the samples always come out the same.
struct Random {
  // The state behind the draws. A copy of a Random would repeat the same numbers, which is why the
  // functions below take it by reference.
  std::mt19937_64 engine;
  explicit Random(std::uint64_t seed) : engine(seed) {}
  // Gives 0 to n - 1. For n of 0 or less the answer is 0 and no number is drawn, so the sequence
  // does not move on.
  int below(int n) {
    return n <= 0 ? 0 : static_cast<int>(engine() % static_cast<std::uint64_t>(n));
  }
  // Both ends are included: between(0, 2) is below(3), so 0, 1 or 2. A `high` below `low` gives
  // `low`.
  int between(int low, int high) { return low + below(high - low + 1); }
  // Keeps the upper 53 of the 64 bits, as many as a double holds exactly, and divides by 2 to the
  // 53rd, so that 1.0 itself cannot come out.
  double unit() { return static_cast<double>(engine() >> 11) / 9007199254740992.0; }  // [0, 1)
  // Uses up one draw whatever p is, so changing a probability does not by itself shift the
  // sequence at this point.
  bool chance(double p) { return unit() < p; }
};

// One person of the pool. Courses point to the same entry, so a student has the same homeroom and
// number in each class.
struct Student {
  std::string name;
  std::string homeroom;
  std::string number;
  double ability;  // the share of the marks this student usually gets
};

// One test as planned. The lists below fill it by position, so the order of the fields matters;
// `value` is mostly left off and then stays NO_TEST_VALUE. The largest score and the value must
// fit in 16 bits, to which build_course narrows them.
struct TestPlan {
  std::string name;
  std::string description;
  int max_score;
  float weight;
  // Empty in the Base courses; three Plus courses of the sample school put a category such as K/U
  // here.
  std::string extra;
  int value = NO_TEST_VALUE;
};

// What build_course needs to know of a course apart from its students. There must be no more tests
// than the edition has test slots: the tests are copied slot by slot, but the header gets the full
// number. value_8 and value_9 go into their header lines as they stand.
struct CoursePlan {
  std::string file_name;
  std::string signature;
  Edition edition;
  std::string description;
  std::vector<TestPlan> tests;
  std::string value_8;
  std::string value_9;
  bool blank_before_counts = false;  // " 27" as the gradebook sometimes writes its counts
  double mark_step = 0.5;            // marks are multiples of this
};

// Students of the sample school. Some names are there for what they show: a double quote,
// code page 437 letters, exactly 22 characters.
const char* const SCHOOL_STUDENTS[] = {
    "Abbott, Mary",
    "Acheampong, Kwame",
    "Ahmed, Omar",
    "Anderson, Leah",
    "Bains, Harpreet",
    "Beaulieu, Marc",
    "Bergstrom, Erik",
    "Bianchi, Giulia",
    "Boateng, Ama",
    "Brennan, Siobhan",
    "Campbell, Duncan",
    "Chen, Wei",
    "Chowdhury, Rafiq",
    "C\x93t\x82, \x90milie",
    "D'Souza, Andre",
    "Delgado, Sofia",
    "Dubois, Chantal",
    "Edwards, Tyler",
    "Fernandes, Ana",
    "Fitzgerald, Liam",
    "Gauthier, Luc",
    "Gill, Simran",
    "Goldberg, Noah",
    "Haddad, Rania",
    "Hamilton, Grace",
    "Henderson, Kyle",
    "Ibrahim, Yusuf",
    "Jackson, Tamika",
    "Jankowski, Piotr",
    "Kaur, Jasleen",
    "Kim, Min-jun",
    "Kowalczyk, Anna",
    "Lam, Jenny",
    "Landry, Pierre",
    "Lee, Daniel",
    "MacDonald, Ian",
    "MacLeod, Fiona",
    "Martin, Olivia",
    "Mendes, Rui",
    "Morrison, Ethan",
    "Nakamura, Kenji",
    "Nguyen, Linh",
    "Novak, Tomas",
    "O'Brien, Connor",
    "Okafor, Chidi",
    "Olsen, Ingrid",
    "Osei, Kofi",
    "Papadopoulos, Eleni",
    "Patel, Priya",
    "Pereira, Lucas",
    "Petrov, Dmitri",
    "Quinn, Morgan",
    "Rahman, Ayesha",
    "Reid, Hannah",
    "Robichaud, Julie",
    "Rossi, Marco",
    "Santos, Isabella",
    "Sato, Yuki",
    "Schmidt, Lukas",
    "Shah, Arjun",
    "Singh, Manpreet",
    "Smith, John",
    "Sokolov, Irina",
    "Tan, Mei Ling",
    "Thompson, Jacob",
    "Tremblay, Sophie",
    "Vandenberghe-Ross, Kim",
    "Vargas, Diego",
    "Walker, Emma",
    "Wilson, Noah",
    "Wong, Li \"Lily\"",
    "Wright, Jordan",
    "Yilmaz, Emre",
    "Young, Chloe",
    "Zhang, Hao",
    "Zielinski, Marta",
};

const char* const HOMEROOMS[] = {"A-101", "A-104", "B-112", "B-207", "C-215", "C-309"};

// Draws twice for each student, first the homeroom and then the ability, and keeps the order of
// the names.
std::vector<Student> make_students(const std::vector<std::string>& names, Random& random) {
  std::vector<Student> students;
  for (std::size_t k = 0; k < names.size(); ++k) {
    char number[16];
    // The number depends on the position alone: k = 1 gives 304107919, and k = 12 gives 304105028,
    // since 95028 % 90000 is 5028. As 7919 and 90000 have no common factor, the numbers stay
    // different for up to 90,000 students.
    std::snprintf(number, sizeof number, "%09u",
                  304100000u + static_cast<unsigned>((k * 7919) % 90000));
    const char* homeroom = HOMEROOMS[random.below(static_cast<int>(std::size(HOMEROOMS)))];
    // The ability runs from 0.48 to just under 0.96, so a pool has failing students as well as
    // excellent ones.
    students.push_back({names[k], homeroom, number, 0.48 + 0.48 * random.unit()});
  }
  return students;
}

std::string count_line(int count, bool blank_before) {
  return (blank_before ? " " : "") + std::to_string(count);
}

float on_step(double mark, double step) {
  return static_cast<float>(std::round(mark / step) * step);
}

// A course with these students online and offline, its tests, and marks that look like a
// term's work: mostly scores, a few no scores and excused no scores, and averages to match.
CourseData build_course(const CoursePlan& plan, const std::vector<const Student*>& online,
                        const std::vector<const Student*>& offline, Random& random) {
  // The edition fixes how many test and student slots there are. The loops below go over the whole
  // width, so that unused slots hold the markers for nothing there.
  CourseData course = blank_course(plan.edition);
  const int n = course.test_slots();
  const int s = course.student_slots();
  const int tests = static_cast<int>(plan.tests.size());
  course.set_header_line(SIGNATURE_LINE, plan.signature);
  course.set_header_line(SCHOOL_NAME_LINE, SCHOOL_NAME);
  course.set_header_line(SCHOOL_TELEPHONE_LINE, SCHOOL_TELEPHONE);
  course.set_header_line(COURSE_DESCRIPTION_LINE, plan.description);
  // The counts go in as text. Nothing else here sets the students_online and test_count that
  // sample_school later reads from the course.
  course.set_header_line(STUDENTS_ONLINE_LINE,
                         count_line(static_cast<int>(online.size()), plan.blank_before_counts));
  course.set_header_line(TEST_COUNT_LINE, count_line(tests, plan.blank_before_counts));
  course.set_header_line(STUDENTS_OFFLINE_LINE,
                         count_line(static_cast<int>(offline.size()), plan.blank_before_counts));
  course.set_header_line(HEADER_VALUE_8_LINE, plan.value_8);
  course.set_header_line(HEADER_VALUE_9_LINE, plan.value_9);

  // Test slots are numbered from 1 and plan.tests from 0, hence the j - 1.
  for (int j = 1; j <= n; ++j) {
    TestSlot& test = *course.edit_test(j);
    if (j <= tests) {
      const TestPlan& t = plan.tests[static_cast<std::size_t>(j - 1)];
      // The slot takes its fields in another order than TestPlan: the extra text comes before the
      // weight, and the weight before the largest score.
      test = {t.name,
              t.description,
              t.extra,
              t.weight,
              static_cast<std::int16_t>(t.max_score),
              static_cast<std::int16_t>(t.value)};
    } else {
      // Slots past the last planned test get the markers for no test, so that they cannot be taken
      // for a test out of 0.
      test.max_score = NO_TEST;
      test.test_value = NO_TEST_VALUE;
    }
  }
  // Row 0 and column 0 belong to no student and no test and get 0. The other cells start as
  // NO_SCORE, which is what stays for empty slots and for the tests an offline student did not
  // reach.
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= s; ++i) course.set_mark(i, j, j == 0 || i == 0 ? 0.0f : NO_SCORE);
  for (int i = 1; i <= s; ++i) course.edit_student(i)->student_average = NO_AVERAGE;

  // One draw for the whole class, from -0.06 to just under 0.06: it makes a course a little harder
  // or easier for everybody in it.
  const double course_shift = random.unit() * 0.12 - 0.06;
  // Fills one student slot with the person, the attendance and marks for tests 1 to last_test,
  // then works out the average from those marks. How many numbers it draws depends on what it
  // draws, so the order in which students are placed matters as well.
  auto place = [&](int slot, const Student& who, int last_test) {
    StudentSlot& student = *course.edit_student(slot);
    student.student_name = who.name;
    student.homeroom = who.homeroom;
    student.student_number = who.number;
    // About three students in ten are held to at most 2 absences; the others may have up to 12.
    student.absences = static_cast<std::int16_t>(random.chance(0.3) ? random.between(0, 2)
                                                                    : random.between(0, 12));
    // Has to follow the absences, of which it is at most half: 5 absences allow 0 to 2 here, and 0
    // or 1 allow none.
    student.unauthorised_absences =
        static_cast<std::int16_t>(random.between(0, student.absences / 2));
    student.lates = static_cast<std::int16_t>(random.between(0, 6));
    double weighted = 0, weights = 0;
    for (int j = 1; j <= last_test; ++j) {
      const TestPlan& t = plan.tests[static_cast<std::size_t>(j - 1)];
      float mark;
      // About 4 marks in 100 are missing, and 3 in 100 of the remaining ones are excused. Neither
      // adds to the two sums, so a test without a score is left out of the average instead of
      // counting as zero.
      if (random.chance(0.04)) {
        mark = NO_SCORE;
      } else if (random.chance(0.03)) {
        mark = EXCUSED_NO_SCORE;
      } else {
        // Ability, the course's shift and up to 0.15 either way for the day. Ability 0.70, shift
        // 0.02 and a draw of 0.9 give 0.70 + 0.02 + 0.12 = 0.84, or 21 out of 25. The upper limit
        // of 1.0 keeps the mark within the test's largest score.
        const double share =
            std::clamp(who.ability + course_shift + (random.unit() - 0.5) * 0.3, 0.15, 1.0);
        mark = on_step(t.max_score * share, plan.mark_step);
        // Sums the rounded mark, the one that is stored, so that the average agrees with the marks
        // in the file.
        weighted += t.weight * mark / t.max_score;
        weights += t.weight;
      }
      course.set_mark(slot, j, mark);
    }
    // The weighted share in whole per cent: 8 of 10 at weight 0.5 and 30 of 50 at weight 2 give
    // (0.4 + 1.2) / 2.5, so 64. A student without a single score has weights of 0 and gets
    // NO_AVERAGE, which also avoids the division by zero.
    student.student_average =
        weights > 0 ? static_cast<std::int16_t>(round_whole(100.0 * weighted / weights))
                    : NO_AVERAGE;
  };
  // Online students take slots 1, 2, ... in the order given; sample_school counts on this when it
  // edits the first or the last of a class. Offline students get half the tests, rounded down but
  // at least one: 4 of 9.
  for (std::size_t k = 0; k < online.size(); ++k) place(static_cast<int>(k + 1), *online[k], tests);
  // Offline students left during the term: marks for the first tests only.
  for (std::size_t k = 0; k < offline.size(); ++k)
    place(course.offline_slot(static_cast<int>(k + 1)), *offline[k], std::max(1, tests / 2));
  return course;
}

// The students of one course: `forced` ones and others of the pool, the online ones in
// alphabetical order as a teacher keeps them.
void choose_students(const std::vector<Student>& pool, int online_count, int offline_count,
                     const std::vector<std::string>& forced, Random& random,
                     std::vector<const Student*>& online, std::vector<const Student*>& offline) {
  // Pointers into the pool, which must outlive both lists. The two counts together must not exceed
  // the pool, as nothing below checks it; the largest class of the sample school asks for 52 + 3
  // of 76 students.
  std::vector<const Student*> order;
  for (const Student& student : pool) order.push_back(&student);
  // A shuffle from the back: place k - 1 is swapped with one of the places 0 to k - 1. It is
  // written out because the standard does not say how std::shuffle uses its generator, so its
  // result could differ between libraries.
  for (std::size_t k = order.size(); k > 1; --k)
    std::swap(order[k - 1], order[static_cast<std::size_t>(random.below(static_cast<int>(k)))]);
  // Brings the forced students to the front, where they land among the online ones as long as
  // there are no more of them than online_count. The stable form keeps the shuffled order within
  // both groups. A forced name that is not in the pool is passed over silently.
  std::stable_partition(order.begin(), order.end(), [&](const Student* student) {
    return std::find(forced.begin(), forced.end(), student->name) != forced.end();
  });
  // The lists are cut before the sorting, so the names have no say in who is online. The offline
  // students stay in shuffled order.
  online.assign(order.begin(), order.begin() + online_count);
  offline.assign(order.begin() + online_count, order.begin() + online_count + offline_count);
  // Compares the bytes of the names, so a code page 437 letter sorts after the plain ones: a name
  // with \x93 as its second letter comes after those that begin with "Ch".
  std::sort(online.begin(), online.end(),
            [](const Student* a, const Student* b) { return a->name < b->name; });
}

// Pairs the names with scores, weights and extras, starting a shorter list again when it runs out:
// with four extras the fifth test gets the first one again, and a single weight serves for the
// whole course. Scores and weights must not be empty, as their sizes are divisors; extras may be.
std::vector<TestPlan> numbered_tests(
    const std::vector<std::pair<std::string, std::string>>& names_and_descriptions,
    const std::vector<int>& max_scores, const std::vector<float>& weights,
    const std::vector<std::string>& extras = {}) {
  std::vector<TestPlan> tests;
  for (std::size_t k = 0; k < names_and_descriptions.size(); ++k) {
    tests.push_back({names_and_descriptions[k].first, names_and_descriptions[k].second,
                     max_scores[k % max_scores.size()], weights[k % weights.size()],
                     extras.empty() ? "" : extras[k % extras.size()]});
  }
  return tests;
}

// sample_school matches these courses by position with its own table of class sizes, so a course
// added, removed or moved here needs the same change there. It also looks up four of them by file
// name.
std::vector<CoursePlan> school_courses() {
  std::vector<CoursePlan> courses;
  courses.push_back(
      {"ENG-2G2.ORX", "ab", Edition::Base, "English, Grade 10 Academic",
       numbered_tests({{"Poem", "Poetry analysis: Frost and Atwood"},
                       {"Quiz1", "Quiz 1: short story terms"},
                       {"Essay1", "Essay: To Kill a Mockingbird"},
                       {"Oral", "Oral presentation: a Canadian author"},
                       {"Quiz2", "Quiz 2: grammar and usage"},
                       {"Journ", "Reading journal, term 1"},
                       {"Shake", "Romeo and Juliet: scene study"},
                       {"Essay2", "Essay: persuasive writing"},
                       {"Exam", "Final examination"}},
                      {20, 10, 40, 25, 10, 30, 50, 40, 100}, {1, 0.5f, 2, 1.5f, 0.5f, 1, 2, 2, 4}),
       "0", "0", true});
  courses.push_back({"HIS-AOC1.ORX", "ab", Edition::Base, "Canadian History since World War I",
                     numbered_tests({{"Map", "Map of Canada, 1914"},
                                     {"Test1", "Unit test: the Great War"},
                                     {"Essay", "Essay: \"The Home Front\", 1939-45"},
                                     {"Quiz", "Quiz: the Depression years"},
                                     {"Debate", "Debate: the conscription crises"},
                                     {"Test2", "Unit test: Canada in the world"},
                                     {"Exam", "Final examination"}},
                                    {20, 50, 40, 15, 25, 50, 100}, {1, 2, 2, 1, 1, 2, 3}),
                     "1", "2"});
  // The blank before the counts is spelled out as false just to reach the field after it: marks in
  // this course go in quarters.
  courses.push_back(
      {"MATH1G1.ORX", "ab", Edition::Base, "Principles of Mathematics, Grade 9",
       numbered_tests({{"Q1", "Quiz: integers"},
                       {"Test1", "Unit test: number sense"},
                       {"Q2", "Quiz: exponent laws"},
                       {"HW", "Homework completion, term 1"},
                       {"Q3", "Quiz: polynomials"},
                       {"Test2", "Unit test: algebra"},
                       {"Q4", "Quiz: solving equations"},
                       {"Proj", "Project: linear relations in sport"},
                       {"Q5", "Quiz: slope"},
                       {"Test3", "Unit test: linear relations"},
                       {"Q6", "Quiz: angles"},
                       {"Test4", "Unit test: measurement and geometry"},
                       {"Summ", "Summative: problem solving"},
                       {"Exam", "Final examination"}},
                      {10, 50, 10, 20, 10, 50, 10, 30, 10, 50, 10, 50, 40, 100},
                      {0.5f, 2, 0.5f, 0.5f, 0.5f, 2, 0.5f, 1.5f, 0.5f, 2, 0.5f, 2, 2, 4}),
       "0.5", "0", false, 0.25});
  // Held in a variable because the tests still get a value each before the course takes them.
  std::vector<TestPlan> chemistry =
      numbered_tests({{"Lab1", "Lab: density of solids"},
                      {"Quiz1", "Quiz: significant figures"},
                      {"Test1", "Unit test: matter and bonding"},
                      {"Lab2", "Lab: flame tests"},
                      {"Quiz2", "Quiz: naming compounds"},
                      {"Test2", "Unit test: chemical reactions"},
                      {"Lab3", "Lab: titration"},
                      {"Quiz3", "Quiz: the mole"},
                      {"Test3", "Unit test: quantities in reactions"},
                      {"Lab4", "Lab: gas laws"},
                      {"ISU", "Independent study: green chemistry"},
                      {"Exam", "Final examination"}},
                     {25, 10, 60, 25, 10, 60, 25, 10, 60, 25, 50, 100},
                     {1, 0.5f, 2, 1, 0.5f, 2, 1, 0.5f, 2, 1, 2, 3});
  // Threes by whole-number division: tests 1 to 3 get 1, tests 4 to 6 get 2, and tests 10 to 12
  // get 4.
  for (std::size_t k = 0; k < chemistry.size(); ++k)
    chemistry[k].value = static_cast<int>(k / 3 + 1);  // unit
  courses.push_back(
      {"CHE-3A1!.ORX", "ab", Edition::Base, "Chemistry, Grade 11 University", chemistry, "0", "3"});
  // A \x escape takes in as many hexadecimal digits as follow it, and "e" is one. That is why \x82
  // and the "e" after it stand in two literals, which the compiler joins; letters such as "s" or
  // "h" end the escape by themselves.
  courses.push_back({"FRE-1D1.ORX", "cp", Edition::Base, "Core French, Grade 9 Academic",
                     numbered_tests({{"Dict1",
                                      "Dict\x82"
                                      "e 1"},
                                     {"Oral1", "Pr\x82sentation orale"},
                                     {"Vocab", "Vocabulaire: la famille"},
                                     {"Test1", "Test: le pr\x82sent"},
                                     {"Dict2",
                                      "Dict\x82"
                                      "e 2"},
                                     {"Lect", "Compr\x82hension de lecture"},
                                     {"Test2", "Test: le pass\x82 compos\x82"},
                                     {"Exam", "Examen final"}},
                                    {20, 20, 15, 50, 20, 30, 50, 100}, {1, 1, 0.5f, 2, 1, 1, 2, 3}),
                     "0", "0"});
  courses.push_back({"PHE-2O1.ORX", "ab", Edition::Base, "Healthy Active Living, Grade 10",
                     numbered_tests({{"Fit1", "Fitness appraisal, fall"},
                                     {"Vball", "Volleyball skills"},
                                     {"Hlth1", "Health: nutrition project"},
                                     {"Bball", "Basketball skills"},
                                     {"Hlth2", "Health: healthy relationships test"},
                                     {"Fit2", "Fitness appraisal, spring"}},
                                    {20, 25, 30, 25, 40, 20}, {1, 1, 1.5f, 1, 1.5f, 1}),
                     "0", "1"});
  // Handed out in turn by numbered_tests and shared by three of the four Plus courses.
  const std::vector<std::string> categories = {"K/U", "T/I", "COM", "APP"};
  courses.push_back(
      {"GEOG101.ORP", "orvp22", Edition::Plus, "Issues in Canadian Geography",
       numbered_tests(
           {{"Map1", "Map skills: Canada's regions"},
            {"Quiz1", "Quiz: landform regions"},
            {"Climat", "Climate graphs and analysis"},
            {"Quiz2", "Quiz: weather and climate"},
            {"Soils", "Soils and vegetation report"},
            {"Field", "Field study: the Lakeview watershed"},
            {"Test1", "Unit test: physical geography"},
            {"Pop", "Population pyramids"},
            {"Quiz3", "Quiz: immigration patterns"},
            {"Urban", "Urban land use survey"},
            {"Test2", "Unit test: human geography"},
            {"Resour", "Resource case study"},
            {"Quiz4", "Quiz: primary industries"},
            {"Energy", "Energy choices debate notes"},
            {"Water", "Water use diary"},
            {"Test3", "Unit test: resources"},
            {"GIS", "Mapping project with GIS"},
            {"Debate", "Debate: pipelines and communities"},
            {"ISU", "Independent study: a sustainable city"},
            {"Exam", "Final examination"}},
           {20, 10, 25, 10, 30, 40, 50, 20, 10, 30, 50, 40, 10, 20, 15, 50, 40, 25, 60, 100},
           {1, 0.5f, 1, 0.5f, 1, 2, 2, 1, 0.5f, 1, 2, 1.5f, 0.5f, 1, 0.5f, 2, 2, 1, 3, 4},
           categories),
       "2.5", "1995", true});
  courses.push_back({"PHYS-4U1.ORP", "orvp22", Edition::Plus, "Physics, Grade 12 University",
                     numbered_tests({{"Kin", "Kinematics problem set"},
                                     {"Lab1", "Lab: projectile motion"},
                                     {"Dyn", "Dynamics problem set"},
                                     {"Lab2", "Lab: friction on an incline"},
                                     {"Energy", "Quiz: energy and momentum"},
                                     {"Test1", "Unit test: mechanics"},
                                     {"Fields", "Gravitational and electric fields"},
                                     {"Lab3", "Lab: charge to mass ratio"},
                                     {"Waves", "Wave nature of light"},
                                     {"Test2", "Unit test: fields and waves"},
                                     {"Exam", "Final examination"}},
                                    {30, 25, 30, 25, 20, 60, 30, 25, 30, 60, 100},
                                    {1, 1, 1, 1, 0.5f, 2, 1, 1, 1, 2, 4}, categories),
                     "0", "0"});
  // Built by loops to 44 tests. The order counts, as scores are changed by index further down: 0
  // to 29 are the case briefs, 30 to 35 the unit tests and 43 the examination.
  std::vector<std::pair<std::string, std::string>> law;
  const char* areas[] = {"contract law", "torts",      "criminal law",
                         "the Charter",  "family law", "property law"};
  // The six areas come round again: Case1 and Case7 are both on contract law.
  for (int k = 1; k <= 30; ++k)
    law.push_back({"Case" + std::to_string(k),
                   "Case brief " + std::to_string(k) + ": " + areas[(k - 1) % 6]});
  for (int k = 1; k <= 6; ++k)
    law.push_back({"Test" + std::to_string(k), std::string("Unit test: ") + areas[k - 1]});
  law.push_back({"Moot", "Moot court"});
  law.push_back({"Brief1", "Legal brief: a Supreme Court decision"});
  law.push_back({"Brief2", "Legal brief: an international treaty"});
  for (int k = 1; k <= 4; ++k)
    law.push_back({"Jour" + std::to_string(k), "Law in the news, journal " + std::to_string(k)});
  law.push_back({"Exam", "Final examination"});
  // Gives all the tests 10 marks and a weight of 0.5 to begin with; the unit tests and the
  // examination are changed below.
  courses.push_back({"LAW-4M1.ORP", "orvp21", Edition::Plus, "Canadian and International Law",
                     numbered_tests(law, {10, 10, 10, 10, 10, 10}, {0.5f}), "0", "0"});
  // Refers to the course just added. It must not be used after the next push_back, which may move
  // the courses in memory.
  std::vector<TestPlan>& law_tests = courses.back().tests;
  for (std::size_t k = 30; k < 36; ++k) {  // the unit tests
    law_tests[k].max_score = 50;
    law_tests[k].weight = 2;
  }
  // The examination was put in last, so it is the one at the back.
  law_tests.back().max_score = 100;
  law_tests.back().weight = 4;
  courses.push_back(
      {"BIO-3U1.ORP", "orvp22", Edition::Plus, "Biology, Grade 11 University",
       numbered_tests({{"Cell", "Cell structure diagrams"},
                       {"Lab1", "Lab: microscopy"},
                       {"Quiz1", "Quiz: cell division"},
                       {"Genet", "Genetics problem set"},
                       {"Lab2", "Lab: DNA extraction"},
                       {"Test1", "Unit test: cells and genetics"},
                       {"Evol", "Evolution case study"},
                       {"Quiz2", "Quiz: natural selection"},
                       {"Lab3", "Lab: dichotomous keys"},
                       {"Test2", "Unit test: diversity of life"},
                       {"Plants", "Plant growth experiment"},
                       {"Lab4", "Lab: fetal pig dissection"},
                       {"Anat", "Anatomy and physiology project"},
                       {"Test3", "Unit test: systems of the body"},
                       {"ISU", "Independent study: a local ecosystem"},
                       {"Exam", "Final examination"}},
                      {20, 25, 10, 30, 25, 60, 30, 10, 25, 60, 30, 25, 40, 60, 50, 100},
                      {1, 1, 0.5f, 1, 1, 2, 1, 0.5f, 1, 2, 1, 1, 1.5f, 2, 2, 4}, categories),
       "1.5", "0"});
  return courses;
}

// The last line gets its line end too, and an empty string becomes a blank line.
std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The gradebook's set-up file: the letter-grade table, the printer and its control codes
// (dot-matrix codes: ESC @ to start, ESC W for enlarged titles, ESC E and F for the name in
// bold, ESC - for underlining), the teacher's name, the pass mark and the field labels.
std::string set_up_file(const std::string& teacher) {
  // Both limits belong to the grade, and the eleven ranges cover 0 to 100 without a gap or an
  // overlap.
  const std::vector<std::tuple<std::string, int, int>> grades = {
      {"A+", 90, 100}, {"A", 85, 89}, {"A-", 80, 84}, {"B+", 77, 79}, {"B", 73, 76}, {"B-", 70, 72},
      {"C+", 67, 69},  {"C", 63, 66}, {"C-", 60, 62}, {"D", 50, 59},  {"F", 0, 49}};
  // The lines carry no labels, so they are told apart by their place alone, and one added or
  // dropped shifts those after it. The first gives the number of grades in the table further down.
  // \x1b is in a literal of its own where the next character is a hexadecimal digit (0, 4, 5, E,
  // F), which the escape would otherwise take in.
  std::vector<std::string> lines = {
      std::to_string(grades.size()),
      "2.2",
      "1",
      "0",
      "1Dot-matrix printer (ESC/P)",
      "\x1b@",
      "\x1bW1",
      "\x1bW0",
      "\x0f",
      "\x12",
      "\x1b"
      "4",
      "\x1b"
      "5",
      teacher,
      "\x1b"
      "0",
      "\x1b"
      "E",
      "\x1b"
      "F",
      "\x1b-1",
      "\x1b-0",
      "50",
      "HR",
      "ID",
      "BUS",
      "LKR",
  };
  // Three lines for each grade, 33 in all; how many there are follows from the count in the first
  // line.
  for (const auto& [symbol, low, high] : grades) {
    lines.push_back(symbol);
    lines.push_back(std::to_string(low));
    lines.push_back(std::to_string(high));
  }
  // The gradebook keeps more settings after the table; ORVU reads none of them.
  lines.push_back("1");
  lines.push_back("0");
  return crlf_lines(lines);
}

// One text for the sample school and both benchmark schools. It shows options with a value, with a
// remark after a star, in small and mixed letters, and three that a star in front switches off.
std::string report_options_file() {
  return crlf_lines({
      "* Final report options for Lakeview Collegiate Institute.",
      "* A line that starts with < is an option; put any character in front",
      "* of the < to switch an option off.",
      "",
      "<D>June 27, 1995",
      "<H>Lakeview Collegiate Institute  * the two blanks stay",
      "<H>1250 Shoreline Drive, Lakeview",
      "<H>Telephone (555) 555-0142",
      "<T>Final report",
      "<T>Semester two, 1994-95",
      "<SN>",
      "<HRM>",
      "<ABSENCES BY CLASS>",
      "<COURSE DESCRIPTIONS>",
      "<LETTER GRADES>",
      "<CLIP AVERAGES AT 100%>",
      "<CLIP OVERALL AVERAGES AT 100%>",
      "<RAISED PASS INTERVAL> 5   * averages of 45 to 49 are raised to 50",
      "<COURSE AVG W RAISED PASS>",
      "<OVERALL AVERAGE>",
      "<OVERALL AVG W RAISED PASS>",
      "<TOTAL CREDITS>",
      "<EXPLAIN SYMBOLS>",
      "<PASS>Congratulations on a successful year!",
      "<FAIL>Please see your guidance counsellor about summer school.",
      "<BLANK COMMENT LINE>",
      "<BLANK COMMENT LINE>",
      "<Teacher Signature>",
      "<GUIDANCE SIGNATURE>",
      "<vice principal signature>",
      "<PRINCIPAL SIGNATURE>",
      "<PARENT/GUARDIAN SIGNATURE>",
      "<F>Please keep this report with your records.",
      "<F>The office is open from 8:00 to 4:00 all summer.",
      "<FF>",
      "<FF2>",
      "*<FF0>  no form feeds at all",
      "*<ONE REPORT.FIN>",
      "*<PRINTER CODES ENABLED>",
  });
}

// A roster in the fixed-width form: name in columns 1-22, homeroom 23-34, number 35-46.
// Two new students have only their names, as a teacher types them.
std::string sdf_roster(const std::vector<Student>& pool) {
  std::vector<std::string> lines;
  // Takes the fourth student of the pool, the eighth and so on, until there are 16 lines or the
  // pool ends. A student passed over is replaced by a later one.
  for (std::size_t k = 3; k < pool.size() && lines.size() < 16; k += 4) {
    const Student& s = pool[k];
    if (s.name.find('"') != std::string::npos) continue;
    // The widths add up to 46 columns with nothing between the fields, so a name of 22 characters
    // would run straight into the homeroom.
    lines.push_back(pad_right(s.name, 22) + pad_right(s.homeroom, 12) + pad_right(s.number, 12));
  }
  lines.push_back(pad_right("Ferreira, Bruno", 22) + pad_right("B-207", 12) +
                  pad_right("304199001", 12));
  lines.push_back("Lindqvist, Astrid");
  lines.push_back("Moreau, Camille");
  // Becomes a bare line end, so the roster closes with a blank line.
  lines.push_back("");
  return crlf_lines(lines);
}

// A roster in the quoted form: "name","homeroom","number"; one line gives the name alone and
// one leaves the number empty.
std::string quoted_roster(const std::vector<Student>& pool) {
  // Starts from the second student and takes every sixth, up to 13 lines.
  std::vector<std::string> lines;
  for (std::size_t k = 1; k < pool.size() && lines.size() < 13; k += 6) {
    const Student& s = pool[k];
    // The fields are written without any escaping, so a double quote within a name would end the
    // field too early.
    if (s.name.find('"') != std::string::npos) continue;
    lines.push_back("\"" + s.name + "\",\"" + s.homeroom + "\",\"" + s.number + "\"");
  }
  lines.push_back("\"Asante, Yaw\",\"C-309\",\"\"");
  lines.push_back("\"Kovacs, Zsofia\"");
  return crlf_lines(lines);
}

}  // namespace

// Draws the pool first, then for each course its students and its marks. The special cases after
// that draw nothing, so they can be changed without disturbing the rest of the school.
SampleSchool sample_school() {
  Random random(1995);
  std::vector<std::string> names(std::begin(SCHOOL_STUDENTS), std::end(SCHOOL_STUDENTS));
  const std::vector<Student> pool = make_students(names, random);

  // The size of a class and the students who must be in it. To be sure of a place among the online
  // ones, there must be no more forced names than online students.
  struct Plan {
    int online, offline;
    std::vector<std::string> forced;
  };
  // Read by the index of the course, so there must be a row for each course of school_courses, in
  // the same order.
  const Plan plans[] = {
      {27, 2, {"Wong, Li \"Lily\"", "Smith, John", "MacDonald, Ian"}},       // ENG-2G2
      {24, 0, {"Wong, Li \"Lily\"", "Smith, John", "MacDonald, Ian"}},       // HIS-AOC1
      {30, 1, {"MacDonald, Ian", "Smith, John"}},                            // MATH1G1
      {22, 3, {"Smith, John", "Chen, Wei"}},                                 // CHE-3A1!
      {20, 0, {"C\x93t\x82, \x90milie", "Smith, John"}},                     // FRE-1D1
      {40, 4, {"Smith, John", "MacDonald, Ian"}},                            // PHE-2O1
      {52, 3, {"Vandenberghe-Ross, Kim", "Smith, John", "MacDonald, Ian"}},  // GEOG101
      {18, 1, {"Chen, Wei", "Smith, John"}},                                 // PHYS-4U1
      {26, 0, {"Smith, John", "MacDonald, Ian"}},                            // LAW-4M1
      {35, 2, {"Smith, John", "Chen, Wei", "C\x93t\x82, \x90milie"}},        // BIO-3U1
  };

  SampleSchool school;
  const std::vector<CoursePlan> specs = school_courses();
  for (std::size_t c = 0; c < specs.size(); ++c) {
    std::vector<const Student*> online, offline;
    choose_students(pool, plans[c].online, plans[c].offline, plans[c].forced, random, online,
                    offline);
    CourseData course = build_course(specs[c], online, offline, random);
    school.courses.push_back({specs[c].file_name, std::move(course)});
  }

  // Gives a reference into school.courses, so no course may be added while it is in use. A name
  // that is not found gives the first course, so a file renamed in school_courses must be renamed
  // in the calls below too.
  auto course_named = [&](const std::string& name) -> CourseData& {
    for (SampleCourse& sample : school.courses)
      if (sample.file_name == name) return sample.course;
    return school.courses.front().course;
  };
  // The same student, typed with a small "d" in one class: the final report takes them for
  // two students.
  CourseData& math = course_named("MATH1G1.ORX");
  // This course forces the student in, so there is a slot to find. The name changes after the
  // class was sorted, so the slot stays where the usual spelling put it.
  for (int i = 1; i <= math.students_online; ++i)
    if (math.edit_student(i)->student_name == "MacDonald, Ian")
      math.edit_student(i)->student_name = "Macdonald, Ian";
  // History keeps the class average of each test in student slot 0, as the gradebook left it.
  CourseData& history = course_named("HIS-AOC1.ORX");
  // The mean of the scores the online students have, to two decimals: 15, 16 and 16.5 give 47.5 /
  // 3, kept as 15.83. Missing and excused marks do not count, and a test nobody has a score for
  // keeps 0.
  for (int j = 1; j <= history.test_count; ++j) {
    double sum = 0;
    int scores = 0;
    for (int i = 1; i <= history.students_online; ++i)
      if (is_score(history.mark(i, j))) sum += history.mark(i, j), ++scores;
    history.set_mark(0, j, scores ? on_step(sum / scores, 0.01) : 0.0f);
  }
  // Bonus marks in chemistry: one student above 100%.
  CourseData& chemistry = course_named("CHE-3A1!.ORX");
  // Slot 1 is the first of the online students by name.
  StudentSlot& top = *chemistry.edit_student(1);
  // Tests 1, 4, 7 and 10, the four labs out of 25, get 25 * 1.08 = 27; the others get full marks.
  for (int j = 1; j <= chemistry.test_count; ++j)
    chemistry.set_mark(1, j, on_step(chemistry.test(j).max_score * (j % 3 == 1 ? 1.08 : 1.0), 0.5));
  // Set by hand, since the marks were replaced after build_course worked out its average. The labs
  // weigh 1 each of 16.5 in all, so the result is (16.5 + 4 * 0.08) / 16.5 = 1.019, which rounds
  // to 102. A change to the tests or weights of this course means working it out again.
  top.student_average = 102;
  // A student who joined geography in the last week: in the class, no marks yet.
  CourseData& geography = course_named("GEOG101.ORP");
  // The last online slot, so the student whose name comes last in the class. The marks and the
  // average from build_course are both taken back, as one without the other would not agree.
  const int late = geography.students_online;
  for (int j = 1; j <= geography.test_count; ++j) geography.set_mark(late, j, NO_SCORE);
  geography.edit_student(late)->student_average = NO_AVERAGE;

  school.other_files.push_back({"SET_UP.ORV", set_up_file("Ms. A. Kowalski")});
  school.other_files.push_back({"REPORT.CFG", report_options_file()});
  // The rosters take students of the same pool, with the homeroom and number they have in the
  // courses, and add five people who are in no course.
  school.other_files.push_back({"DRA-1O1.ROS", sdf_roster(pool)});
  school.other_files.push_back({"MUS-2A1.ROS", quoted_roster(pool)});
  return school;
}

namespace {

// `count` different names of a benchmark school: every last name with every first name, up
// to 2,000 of them.
std::vector<std::string> bench_names(std::size_t count) {
  const char* first[] = {"Adam", "Ava",  "Ben",  "Cara", "Dev",  "Ella", "Finn", "Gia",
                         "Hugo", "Ines", "Jack", "Kai",  "Lena", "Max",  "Nia",  "Omar",
                         "Pia",  "Raj",  "Sara", "Theo", "Uma",  "Vik",  "Will", "Xena",
                         "Yara", "Zoe",  "Amir", "Bea",  "Cole", "Dana", "Eli",  "Faye",
                         "Gus",  "Hana", "Ivan", "Jade", "Kofi", "Lia",  "Milo", "Nora"};
  const char* last[] = {
      "Adams", "Baker", "Clark", "Davis", "Evans", "Foster", "Garcia", "Hall",  "Irwin", "Jones",
      "King",  "Lopez", "Moore", "Nash",  "Ortiz", "Price",  "Quinn",  "Reyes", "Scott", "Turner",
      "Usher", "Vance", "White", "Young", "Zhou",  "Ali",    "Brooks", "Chan",  "Dunn",  "Ellis",
      "Ford",  "Grant", "Hayes", "Ito",   "James", "Khan",   "Lane",   "Mills", "Ng",    "Owens",
      "Park",  "Ross",  "Shaw",  "Tran",  "Upton", "Vogel",  "Wells",  "Xu",    "Yates", "Zane"};
  // Past every pair of names, the same pairs with a middle initial: B, C, ...
  const std::size_t pairs = std::size(first) * std::size(last);
  std::vector<std::string> names;
  // The last name changes fastest: k from 0 to 49 goes through the 50 last names with the first
  // first name, and k = 50 begins the next one. The limit of 25 rounds stops at 50,000 names, so a
  // larger count gets just those.
  for (std::size_t k = 0; names.size() < count && k < pairs * 25; ++k) {
    std::string name = std::string(last[k % std::size(last)]) + ", " +
                       first[(k / std::size(last)) % std::size(first)];
    // The round number gives the initial: k = 2050 is in round 1, so it is the pair of k = 50
    // again with " B." after it. Without the initial two students would share a name.
    if (k >= pairs) name += std::string(" ") + static_cast<char>('A' + k / pairs) + ".";
    names.push_back(std::move(name));
  }
  return names;
}

// Course c of a benchmark school: B0001.ORX, P0002.ORP, ... with its tests.
CoursePlan bench_plan(int c, Random& random) {
  // Odd courses are Base and even ones Plus, so a benchmark has both kinds about equally.
  const bool base = c % 2 == 1;
  // Four digits are the least, not the most: course 12345 becomes B12345.ORX, which still fits
  // with room to spare.
  char file_name[16];
  std::snprintf(file_name, sizeof file_name, "%c%04d.%s", base ? 'B' : 'P', c,
                base ? "ORX" : "ORP");
  CoursePlan plan{file_name,
                  base ? "ab" : "orvp22",
                  base ? Edition::Base : Edition::Plus,
                  "Benchmark course " + std::to_string(c),
                  {},
                  "0",
                  "0"};
  const int max_scores[] = {10, 20, 25, 30, 50, 100};
  const int tests = base ? random.between(8, 20) : random.between(10, 40);
  for (int j = 1; j <= tests; ++j) {
    // Values in braces are worked out from left to right, so the score is drawn before the weight
    // on any compiler; the arguments of an ordinary call would not promise that. The weight is
    // 0.5, 1, 1.5 or 2.
    plan.tests.push_back({"T" + std::to_string(j), "Assignment " + std::to_string(j),
                          max_scores[random.below(static_cast<int>(std::size(max_scores)))],
                          static_cast<float>(random.between(1, 4)) * 0.5f, ""});
  }
  return plan;
}

// Orders by the bytes of the name, as choose_students does. The names from bench_names are all
// different, so there is just one possible order.
void sort_by_name(std::vector<const Student*>& students) {
  std::sort(students.begin(), students.end(),
            [](const Student* a, const Student* b) { return a->name < b->name; });
}

}  // namespace

SampleSchool bench_school(int count) {
  Random random(2024);
  const std::vector<Student> pool = make_students(bench_names(1900), random);

  SampleSchool school;
  // Goes round the pool from course to course, each class taking the next students in line. A
  // class has at most 60 + 5 of the 1,900, so nobody is in one twice, and the courses are spread
  // evenly over the students.
  std::size_t cursor = 0;
  for (int c = 1; c <= count; ++c) {
    const CoursePlan plan = bench_plan(c, random);
    const bool base = plan.edition == Edition::Base;
    const int online = base ? random.between(20, 40) : random.between(25, 60);
    const int offline = random.between(0, base ? 3 : 5);
    std::vector<const Student*> in_class;
    for (int k = 0; k < online + offline; ++k) in_class.push_back(&pool[cursor++ % pool.size()]);
    std::vector<const Student*> on(in_class.begin(), in_class.begin() + online);
    std::vector<const Student*> off(in_class.begin() + online, in_class.end());
    // Sorted after the cut into online and offline, so the names do not decide who has left.
    sort_by_name(on);
    school.courses.push_back({plan.file_name, build_course(plan, on, off, random)});
  }
  school.other_files.push_back({"SET_UP.ORV", set_up_file("Mr. B. Enchmark")});
  school.other_files.push_back({"REPORT.CFG", report_options_file()});
  return school;
}

// Works in three steps: sizes for the courses, a number of courses for each student that adds up
// to the seats, and then the seats themselves, course by course.
SampleSchool report_bench_school(int count, int students_wanted, int most_courses) {
  Random random(2025);
  // At least 10 students, so that the tenth taken as `busy` below is not empty.
  const std::vector<Student> pool = make_students(
      bench_names(static_cast<std::size_t>(std::clamp(students_wanted, 10, REPORT_BENCH_STUDENTS))),
      random);
  const int students = static_cast<int>(pool.size());
  const int MOST_COURSES = std::clamp(most_courses, 1, 16);

  // The courses' sizes first, then how many courses each student takes: the first tenth of
  // the students the most a student may take (16), the others an equal share of the rest.
  std::vector<CoursePlan> plans;
  std::vector<int> online, offline;
  // Counts online places only, since offline students are not charged against the courses they may
  // take.
  int seats = 0;
  for (int c = 1; c <= count; ++c) {
    plans.push_back(bench_plan(c, random));
    const bool base = plans.back().edition == Edition::Base;
    online.push_back(base ? random.between(20, 40) : random.between(25, 60));
    offline.push_back(random.between(0, base ? 3 : 5));
    seats += online.back();
  }
  // More seats than the students can take (many courses for few students each): every
  // course is made smaller alike, so that the last ones are not left empty.
  const int room = students * MOST_COURSES * 9 / 10;
  if (seats > room) {
    // With 36,000 seats for a room of 28,800 the scale is 0.8, and a class of 30 becomes 24. Sizes
    // are rounded down but not below 1, so the seats have to be counted again.
    const double scale = static_cast<double>(room) / seats;
    seats = 0;
    for (int& n : online) {
      n = std::max(1, static_cast<int>(n * scale));
      seats += n;
    }
  }
  const int busy = students / 10;
  // How many courses each student has still to take. It starts at the most for everybody; the loop
  // below lowers it for those after the busy tenth.
  std::vector<int> left(static_cast<std::size_t>(students), MOST_COURSES);
  // What is left once the busy students have their courses. With few seats this would go below
  // zero, and the others then take none.
  const int rest = std::max(0, seats - MOST_COURSES * busy);
  const int others = students - busy;
  // With 2,000 students, 16 courses at most and 20,000 seats, the 200 busy ones use 3,200. The
  // remaining 16,800 over 1,800 students are 9 each, and the first 600 of them take one more.
  for (int k = busy; k < students; ++k)
    left[static_cast<std::size_t>(k)] =
        std::min(MOST_COURSES, rest / others + (k - busy < rest % others ? 1 : 0));

  // Each course takes the students with the most courses still to take, so that every one
  // gets them all and nobody takes a course twice.
  SampleSchool school;
  std::vector<int> order(static_cast<std::size_t>(students));
  for (std::size_t c = 0; c < plans.size(); ++c) {
    for (int k = 0; k < students; ++k) order[static_cast<std::size_t>(k)] = k;
    // Moves the starting point on by 37 students per course. Among students with equally many
    // courses left, the one at the starting point comes first and the one just before it last:
    // with 2,000 students and a shift of 37, student 37 has rank 0 and student 36 has rank 1999.
    // So the same people are not picked each time.
    const auto shift = static_cast<int>(c * 37 % static_cast<std::size_t>(students));
    const auto rank = [&](int k) { return (k - shift + students) % students; };
    const int n = std::min(online[c], students);
    // Only the first n places are needed in order: most courses left first, then by rank. No two
    // students share a rank, so the choice of these n has a single answer.
    std::partial_sort(order.begin(), order.begin() + n, order.end(), [&](int a, int b) {
      const int la = left[static_cast<std::size_t>(a)], lb = left[static_cast<std::size_t>(b)];
      return la != lb ? la > lb : rank(a) < rank(b);
    });
    std::vector<const Student*> on, off;
    // The list falls in courses left, so after the first student with none there is nobody else to
    // take, and the class ends up smaller than planned.
    for (int k = 0; k < n && left[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] > 0;
         ++k) {
      // Charged at once, so that the next course sorts by the new numbers.
      --left[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
      on.push_back(&pool[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])]);
    }
    for (int k = 0; k < offline[c]; ++k)  // students who left: the report does not see them
      off.push_back(&pool[static_cast<std::size_t>(order[static_cast<std::size_t>(n + k)])]);
    sort_by_name(on);
    school.courses.push_back({plans[c].file_name, build_course(plans[c], on, off, random)});
  }
  school.other_files.push_back({"SET_UP.ORV", set_up_file("Mr. B. Enchmark")});
  school.other_files.push_back({"REPORT.CFG", report_options_file()});
  return school;
}

// Gives nothing on success, or a message for the first file that fails; files written before it
// stay. `dir` is joined to the file names as it is, so it must end with a separator.
std::optional<std::string> write_school(platform::FileSystem& files, std::string_view dir,
                                        const SampleSchool& school) {
  for (const SampleCourse& sample : school.courses) {
    const std::string path = std::string(dir) + sample.file_name;
    std::unique_ptr<platform::File> file = files.create(path);
    if (!file) return "Cannot create " + path;
    const Problem problem = write_course_file(*file, sample.course, sample.course.edition);
    // The file is closed first and the writing judged second, so it is closed even after a failed
    // write, and an error that shows up on closing is reported too.
    if (!file->close() || !problem.none()) {
      std::string message = "Cannot write " + path;
      for (const std::string& line : problem.lines) message += "\n" + line;
      return message;
    }
  }
  for (const SampleFile& sample : school.other_files) {
    const std::string path = std::string(dir) + sample.file_name;
    std::unique_ptr<platform::File> file = files.create(path);
    if (!file) return "Cannot create " + path;
    // Remembered instead of returned on at once, so that the file is closed before either failure
    // is reported.
    const bool written = static_cast<bool>(file->write(sample.bytes));
    if (!file->close() || !written) return "Cannot write " + path;
  }
  return std::nullopt;
}

}  // namespace orvu::samples
