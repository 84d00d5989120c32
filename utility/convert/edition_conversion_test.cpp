/*
 * Tests the question asked before a conversion, the refusals with their exact wording, and the
 * converted course itself. Most converted courses pass through read_back, which builds the bytes
 * of the file and reads them again, so the conversion is judged by what a reader finds there. The
 * courses come from class_course with chosen counts of students and tests, which puts used and
 * unused slots at known places: offline students start at slot 41 in the base edition and at slot
 * 91 in Plus.
 */
#include "utility/convert/edition_conversion.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"
#include "utility/gradebook/course_file.h"

namespace orvu {
namespace {

using Lines = std::vector<std::string>;
using fixtures::class_course;

// The course as ORVU's reader reads the file the writer made of it for the edition.
// Read as a conversion reads: every block, every text as stored.
CourseData read_back(const CourseData& course, Edition edition) {
  platform::MemoryFileSystem disk;
  // The name is C.ORX for both editions: the reader tells the edition from the content, as the
  // Plus checks below show.
  disk.add_file("C.ORX", course_file_image(course, edition));
  CourseData read;
  const CourseReadResult result = read_course_file(disk, "", "C.ORX", {.written_back = true}, read);
  EXPECT_TRUE(result.ok()) << testing::PrintToString(result.problem.lines);
  return read;
}

TEST(ConversionCaution, ShownOnceAndAnsweredWithY) {
  // No key at all lets the countdown run out, which counts as Y; Enter is an answer of its own and
  // ends the run. The virtual clock spares the real wait.
  for (const auto& [answers, goes_on] :
       {std::pair{"Y", true}, {"y", true}, {"", true}, {"N", false}, {"\r", false}}) {
    platform::VirtualClock clock;
    platform::ScriptedKeySource keys(&clock);
    keys.text(answers);
    RecordingConsole console(keys, clock);
    ProblemLines lines;
    bool ended = false;
    try {
      // finish_run leaves by throwing RunEnded, so an answer other than Y is seen here as an
      // exception.
      confirm_conversion(console, lines);
    } catch (const RunEnded&) {
      ended = true;
    }
    EXPECT_EQ(ended, !goes_on) << answers;
    const Lines texts = console.texts();
    ASSERT_GE(texts.size(), 9u);
    EXPECT_EQ(texts[1], "CAUTION! When converting from .ORX to .ORP or from .ORP to .ORX,");
    EXPECT_EQ(texts[7], "the original ORX/ORP file so the Notes data can still be accessed.");
    EXPECT_EQ(texts[9].substr(0, CONVERSION_QUESTION.size()), CONVERSION_QUESTION);
    EXPECT_EQ(console.beeps(), 1);
    EXPECT_TRUE(lines.empty());
  }
}

TEST(ConversionProblem, SuffixAndFitChecksInTheirOrder) {
  // With 30 online and 16 offline, 16 - 14 = 2 fits the 10 free online slots, so a move is
  // advised. With 41 and 16 both limits are broken: the offline message replaces the online one,
  // and no advice follows because 40 - 41 leaves no free online slot. The cases with 40, 15 and 40
  // sit exactly on the base edition's limits and must pass.
  struct Case {
    Job job;
    const char* name;
    int online, offline, tests;
    Lines lines;  // empty: the course converts
  } cases[] = {
      {Job::PlusToBase,
       "MATH.ORX",
       10,
       0,
       5,
       {"Source file GRADES/MATH.ORX is not in .ORP format.", "Conversion cancelled."}},
      {Job::BaseToPlus,
       "MATH.ORP",
       10,
       0,
       5,
       {"Source file GRADES/MATH.ORP is not in .ORX format.", "Conversion cancelled."}},
      {Job::PlusToBase,
       "MATH.ORP",
       41,
       2,
       5,
       {"Can't do it -- more than 40 students online in MATH.ORP",
        "First move 2 students offline."}},
      {Job::PlusToBase,
       "MATH.ORP",
       52,
       5,
       5,
       {"Can't do it -- more than 40 students online in MATH.ORP"}},
      {Job::PlusToBase,
       "MATH.ORP",
       30,
       16,
       5,
       {"Can't do it -- more than 15 students offline in MATH.ORP",
        "First move 2 students online."}},
      {Job::PlusToBase,
       "MATH.ORP",
       41,
       16,
       5,
       {"Can't do it -- more than 15 students offline in MATH.ORP"}},
      {Job::PlusToBase,
       "GEOG.2.ORP",
       10,
       0,
       45,
       {"Can't do it -- more than 40 tests in GEOG.ORP",
        "Suggestion: First consolidate all test marks by",
        "using the `Duplicate an existing roster' method.", "Then try again."}},
      {Job::PlusToBase,
       "MATH.ORP",
       41,
       2,
       45,  // the last check that fails is shown
       {"Can't do it -- more than 40 tests in MATH.ORP",
        "Suggestion: First consolidate all test marks by",
        "using the `Duplicate an existing roster' method.", "Then try again."}},
      {Job::PlusToBase, "MATH.ORP", 40, 15, 40, {}},
      {Job::BaseToPlus, "MATH.ORX", 40, 15, 40, {}},
  };
  for (const Case& c : cases) {
    // The course is built in the edition the job converts from, even under a name with the wrong
    // suffix, so there the suffix alone causes the refusal.
    const Edition from = c.job == Job::PlusToBase ? Edition::Plus : Edition::Base;
    const CourseData course = class_course(from, c.online, c.offline, c.tests);
    const auto problem = conversion_problem(course, c.job, "GRADES/", c.name);
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.online));
    if (c.lines.empty()) {
      // The text after << is evaluated only when the check fails, so an empty problem is not
      // dereferenced.
      EXPECT_FALSE(problem) << testing::PrintToString(problem->lines);
      continue;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, ProblemKind::Notice);
    EXPECT_EQ(problem->lines, c.lines);
  }
}

TEST(ConvertCourse, BaseToPlusMovesTheOfflineStudentsAndEmptiesTheRest) {
  const CourseData source = class_course(Edition::Base, 12, 3, 9);
  const CourseData plus = read_back(convert_course(source, Edition::Plus), Edition::Plus);
  EXPECT_EQ(plus.edition, Edition::Plus);
  EXPECT_EQ(plus.header_line(1), "orvp22");
  for (int line = 2; line <= 9; ++line) EXPECT_EQ(plus.header_line(line), source.header_line(line));

  for (int i = 1; i <= 12; ++i)
    EXPECT_EQ(plus.student(i).student_name, source.student(i).student_name);
  for (int k = 1; k <= 3; ++k) {
    // 90 and 40 are the online slots of the two editions, after which their offline slots begin.
    const StudentSlot& moved = plus.student(90 + k);
    const StudentSlot& was = source.student(40 + k);
    EXPECT_EQ(moved.student_name, was.student_name);
    EXPECT_EQ(moved.student_number, was.student_number);
    EXPECT_EQ(moved.absences, was.absences);
    EXPECT_EQ(moved.student_average, was.student_average);
  }
  for (int i = 13; i <= 120; ++i) {
    if (i >= 91 && i <= 93) continue;
    const StudentSlot& empty = plus.student(i);
    EXPECT_EQ(empty.student_name + empty.homeroom + empty.student_number, "") << i;
    EXPECT_EQ(empty.absences + empty.unauthorised_absences + empty.lates, 0) << i;
    EXPECT_EQ(empty.student_average, NO_AVERAGE) << i;
  }

  // Tests: in use as read; beyond test_count no test and no value, other settings carried
  // up to the source's last slot, empty beyond it.
  EXPECT_EQ(plus.test(9).test_name, "T9");
  EXPECT_EQ(plus.test(9).max_score, 19);
  EXPECT_EQ(plus.test(9).test_value, 9);
  // Slot 10 is the first unused one: its name and weight are carried, its maximum score and test
  // value are reset.
  EXPECT_EQ(plus.test(10).test_name, "X10");
  EXPECT_EQ(plus.test(10).weight, 5.0f);
  EXPECT_EQ(plus.test(10).max_score, NO_TEST);
  EXPECT_EQ(plus.test(10).test_value, NO_TEST_VALUE);
  // Slot 41 has no counterpart among the source's 40, so it keeps the values of a fresh slot.
  EXPECT_EQ(plus.test(41).test_name, "");
  EXPECT_EQ(plus.test(41).weight, 0.0f);
  EXPECT_EQ(plus.test(90).max_score, NO_TEST);

  for (int j = 0; j <= 90; ++j) {
    for (int i = 0; i <= 120; ++i) {
      // Slots 91 to 93 are compared with slots 41 to 43 of the source, hence i - 50 below. ASSERT
      // stops at the first wrong cell instead of listing up to 91 * 121 of them.
      float expected = NO_SCORE;
      if (i == 0 || j == 0)
        expected = 0.0f;
      else if (j <= 9 && i <= 12)
        expected = source.mark(i, j);
      else if (j <= 9 && i >= 91 && i <= 93)
        expected = source.mark(i - 50, j);
      ASSERT_EQ(plus.mark(i, j), expected) << i << "," << j;
    }
  }
}

TEST(ConvertCourse, ThereAndBackGivesTheSameCourse) {
  // The counts stand for a partly used course, a full one, an empty one, and a single student with
  // every test slot in use.
  for (const auto& [online, offline, tests] :
       {std::tuple{12, 3, 9}, {40, 15, 40}, {0, 0, 0}, {1, 0, 40}}) {
    const CourseData source = class_course(Edition::Base, online, offline, tests);
    const CourseData plus = read_back(convert_course(source, Edition::Plus), Edition::Plus);
    // A course that came from the base edition must fit it again; convert_course itself would
    // leave out what lies beyond the target's slots without a word.
    ASSERT_FALSE(conversion_problem(plus, Job::PlusToBase, "", "C.ORP"));
    const CourseData back = read_back(convert_course(plus, Edition::Base), Edition::Base);
    EXPECT_EQ(back.header_line(1), "ab");
    for (int line = 2; line <= 9; ++line)
      EXPECT_EQ(back.header_line(line), source.header_line(line));
    auto same_student = [](const StudentSlot& a, const StudentSlot& b) {
      return a.student_name == b.student_name && a.homeroom == b.homeroom &&
             a.student_number == b.student_number && a.absences == b.absences &&
             a.unauthorised_absences == b.unauthorised_absences && a.lates == b.lates &&
             a.student_average == b.student_average;
    };
    std::vector<int> used;
    for (int i = 1; i <= online; ++i) used.push_back(i);
    for (int k = 1; k <= offline; ++k) used.push_back(40 + k);
    for (int i : used) {
      EXPECT_TRUE(same_student(back.student(i), source.student(i))) << i;
      for (int j = 1; j <= tests; ++j)
        ASSERT_EQ(back.mark(i, j), source.mark(i, j)) << i << "," << j;
    }
    // Unused test slots are left out, as the conversion resets their maximum score and test value
    // whatever the source held.
    for (int j = 1; j <= tests; ++j) {
      const TestSlot& a = back.test(j);
      const TestSlot& b = source.test(j);
      EXPECT_EQ(a.test_name + a.test_description + a.test_extra,
                b.test_name + b.test_description + b.test_extra);
      EXPECT_EQ(a.weight, b.weight);
      EXPECT_EQ(a.max_score, b.max_score);
      EXPECT_EQ(a.test_value, b.test_value);
    }
    // The conversion sets the slot-0 row and column to 0 and does not carry them, so they are
    // checked against 0 and not against the source.
    for (int j = 0; j <= 40; ++j) EXPECT_EQ(back.mark(0, j), 0.0f);
    for (int i = 0; i <= 55; ++i) EXPECT_EQ(back.mark(i, 0), 0.0f);
  }
}

TEST(ConvertCourse, TakesTheSourcesSlotsFromTheEditionItWasReadAs) {
  // A Plus-edition course under a base-edition name: its offline students are in slots 91..,
  // and a conversion "to the Plus edition" keeps them there instead of taking slots 41...
  const CourseData plus = class_course(Edition::Plus, 50, 2, 60);
  // Offline student 1 is found at 91 because the source's own slot count, 90, is used. Taking 40
  // for it would copy online student 41 there.
  const CourseData converted = convert_course(plus, Edition::Plus);
  EXPECT_EQ(converted.student(91).student_name, "Offline 1");
  EXPECT_EQ(converted.student(50).student_name, "Student 50");
  EXPECT_EQ(converted.mark(92, 60), plus.mark(92, 60));
}

TEST(WriteConversion, RefusalsWriteNothingAndFailedWritesAreReported) {
  platform::MemoryFileSystem disk;
  auto target = disk.create("MATH.ORX");
  const Problem refused = write_conversion(class_course(Edition::Plus, 41, 0, 5), Job::PlusToBase,
                                           "", "MATH.ORP", *target);
  EXPECT_EQ(refused.kind, ProblemKind::Notice);
  // The file exists from create on, so an empty text shows that nothing was written to it.
  EXPECT_EQ(disk.contents("MATH.ORX"), "");

  const CourseData fits = class_course(Edition::Plus, 18, 1, 11);
  ASSERT_TRUE(write_conversion(fits, Job::PlusToBase, "", "MATH.ORP", *target).none());
  EXPECT_EQ(disk.contents("MATH.ORX"),
            course_file_image(convert_course(fits, Edition::Base), Edition::Base));

  // Set only now, so that the limit does not touch the write above.
  disk.fail_writes_after(100);
  auto full = disk.create("MATH2.ORP");
  const Problem failed = write_conversion(class_course(Edition::Base, 3, 0, 2), Job::BaseToPlus, "",
                                          "MATH2.ORX", *full);
  EXPECT_EQ(failed.kind, ProblemKind::WriteFailed);
}

}  // namespace
}  // namespace orvu
