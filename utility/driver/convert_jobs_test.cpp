// The conversions, templates and roster jobs through the whole program, on the in-memory
// disk: what is printed, in what order, what is written, and what stays as it was when a
// write fails.
#include <gtest/gtest.h>

#include "testing/course_fixture.h"
#include "testing/run_fixture.h"
#include "utility/driver/run_orvu.h"
#include "utility/gradebook/course_file.h"

namespace orvu {
namespace {

using Lines = std::vector<std::string>;
using fixtures::class_course;

struct Program : RunFixture {
  int run(std::vector<std::string> args) {
    return run_orvu(args, console, disk, standard_stages());
  }
  // A course file of the edition with this many students online and offline, and tests.
  void add_class(const std::string& path, Edition edition, int online, int offline, int tests) {
    disk.add_file(path, course_file_image(class_course(edition, online, offline, tests), edition));
  }
  // The lines printed after the first that starts with `from`, up to (not including) the
  // next empty line or the end.
  Lines section(const std::string& from) const {
    const Lines texts = console.texts();
    Lines out;
    bool in = false;
    for (const std::string& t : texts) {
      if (!in && t.rfind(from, 0) == 0) in = true;
      if (!in) continue;
      if (t.empty()) break;
      out.push_back(t);
    }
    return out;
  }
  // ORVU's reader takes the file whole, as a conversion reads it.
  bool reads_back(const std::string& path) {
    CourseData course;
    const auto slash = path.rfind('/');
    return read_course_file(disk, path.substr(0, slash + 1), path.substr(slash + 1),
                            {.written_back = true}, course)
        .ok();
  }
};

TEST(ConvertJobs, TheCautionComesOnceBeforeTheFirstFile) {
  Program p;
  p.add_class("G/A.ORX", Edition::Base, 3, 1, 2);
  p.add_class("G/B.ORX", Edition::Base, 4, 0, 2);
  EXPECT_EQ(p.run({"G/*.ORX", "p"}), EXIT_NORMAL);
  const Lines texts = p.console.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "CAUTION! When converting from .ORX to .ORP or from .ORP to .ORX,"),
            1);
  EXPECT_LT(std::find(texts.begin(), texts.end(),
                      "Do you wish to continue with this conversion(s)? [Y/N] Y"),
            std::find(texts.begin(), texts.end(), "Reading G/A.ORX..."));
  for (const char* target : {"G/A.ORP", "G/B.ORP"}) EXPECT_TRUE(p.reads_back(target)) << target;

  Program no;
  no.add_class("G/A.ORX", Edition::Base, 3, 1, 2);
  no.keys.text("n");
  EXPECT_EQ(no.run({"G/A.ORX", "p"}), EXIT_REFUSED);  // nothing done: the caution declined
  EXPECT_EQ(no.disk.open_count("G/A.ORX"), 0);
  EXPECT_FALSE(no.disk.exists("G/A.ORP"));
}

TEST(ConvertJobs, ACourseThatDoesNotFitIsPassedOverBeforeAnythingIsCreated) {
  Program p;
  p.add_class("G/BIG.ORP", Edition::Plus, 41, 2, 5);
  p.add_class("G/FITS.ORP", Edition::Plus, 4, 2, 5);
  EXPECT_EQ(p.run({"G/*.ORP", "x"}), EXIT_PARTLY_DONE);
  EXPECT_EQ(p.section("Reading G/BIG.ORP"), (Lines{"Reading G/BIG.ORP...", "Processing..."}));
  const Lines texts = p.console.texts();
  const auto refusal = std::find(texts.begin(), texts.end(),
                                 "Can't do it -- more than 40 students online in BIG.ORP");
  ASSERT_NE(refusal, texts.end());
  EXPECT_EQ(*(refusal + 1), "First move 2 students offline.");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Writing G/BIG.ORX..."), 0);
  EXPECT_FALSE(p.disk.exists("G/BIG.ORX"));
  EXPECT_TRUE(p.reads_back("G/FITS.ORX"));
  EXPECT_TRUE(p.shows("Done!"));
}

TEST(ConvertJobs, ATemplateOfAPatternWithoutSuffixTakesItsEditionsSuffix) {
  Program p;
  p.add_class("G/MATH.ORP", Edition::Plus, 3, 0, 2);
  EXPECT_EQ(p.run({"G/MATH*", "t"}), EXIT_NORMAL);
  EXPECT_TRUE(p.shows("Writing G/MATH@.ORP..."));
  EXPECT_TRUE(p.reads_back("G/MATH@.ORP"));
}

// A template of three tests for the roster imports to fill.
std::string template_file(Edition edition) {
  CourseData course = class_course(edition, 0, 0, 3);
  clear_for_template(course, TEMPLATE_CLEARING, edition);
  return course_file_image(course, edition);
}

TEST(ConvertJobs, ARosterFillsATemplateAndANewCourseHasNoTestsOfIt) {
  Program p;
  const std::string math = template_file(Edition::Plus);
  p.disk.add_file("G/MATH.ORP", math);
  p.disk.add_file("G/MATH.ROS", "\"Smith, John\",\"A-309\",\"12345678\"\r\n");
  p.disk.add_file("G/NEXT.ROS", "Wong, Lily\r\n");
  EXPECT_EQ(p.run({"G/*.ROS", "p"}), EXIT_NORMAL);
  EXPECT_EQ(p.section("Reading G/MATH.ROS"),
            (Lines{"Reading G/MATH.ROS...", "G/MATH.ORP already exists..."}));
  EXPECT_EQ(p.section("Reading G/MATH.ORP"),
            (Lines{"Reading G/MATH.ORP...", "Proceeding, it's a template file...", "Processing...",
                   "Writing G/MATH.ORP..."}));
  EXPECT_EQ(p.section("Reading G/NEXT.ROS"),
            (Lines{"Reading G/NEXT.ROS...", "Writing G/NEXT.ORP..."}));

  CourseData filled, next;
  ASSERT_TRUE(read_course_file(p.disk, "G/", "MATH.ORP", {}, filled).ok());
  EXPECT_EQ(filled.students_online, 1);
  EXPECT_EQ(filled.student(1).student_number, "12345678");
  EXPECT_EQ(filled.test(3).test_name, "T3");
  // The template read before it leaves nothing in the new course's test slots.
  ASSERT_TRUE(read_course_file(p.disk, "G/", "NEXT.ORP", {}, next).ok());
  EXPECT_EQ(next.test(3).test_name, "");
  EXPECT_EQ(next.test(3).max_score, NO_TEST);
  EXPECT_EQ(next.test(3).weight, 0.0f);
  EXPECT_EQ(p.disk.all_paths(), (Lines{"G/MATH.ORP", "G/MATH.ROS", "G/NEXT.ORP", "G/NEXT.ROS"}));
}

TEST(ConvertJobs, AFailedWriteLeavesTheTemplateByteForByte) {
  // Answered N at once, or Y and then (the disk still full) the default N.
  for (const char* answers : {"N", "Y"}) {
    Program p;
    const std::string math = template_file(Edition::Base);
    p.disk.add_file("G/MATH.ORX", math);
    p.disk.add_file("G/MATH.ROS", "Smith, John\r\nWong, Lily\r\n");
    p.disk.fail_writes_after(6000);  // the disk fills up in the middle of the new file
    p.keys.text(answers);
    EXPECT_EQ(p.run({"G/MATH.ROS", "x"}), EXIT_NOTHING_DONE);
    const Lines texts = p.console.texts();
    const auto failed = std::find(texts.begin(), texts.end(), "Cannot write file.");
    ASSERT_NE(failed, texts.end()) << answers;
    ASSERT_GE(texts.end() - failed, 3);
    EXPECT_EQ(*(failed + 1), "(The disk is full: no room for the data or for another file.)");
    EXPECT_EQ(*(failed + 2), "(G/MATH.ORX is left as it was.)");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Writing G/MATH.ORX..."),
              answers == std::string("Y") ? 2 : 1);
    EXPECT_EQ(p.disk.contents("G/MATH.ORX"), math);
    EXPECT_EQ(p.disk.all_paths(), (Lines{"G/MATH.ORX", "G/MATH.ROS"}));  // no temporary file
    EXPECT_FALSE(p.shows("Done!"));
  }
}

TEST(ConvertJobs, RosterExportAndItsExistingTarget) {
  Program p;
  p.disk.add_file("G/ALG.ORX", fixtures::small_course_file(Edition::Base));
  p.disk.add_file("G/GEO.ORX", fixtures::small_course_file(Edition::Base));
  p.disk.add_file("G/GEO.ROS", "kept");
  EXPECT_EQ(p.run({"G/*.ORX", "c"}), EXIT_PARTLY_DONE);  // GEO.ROS is in the way
  EXPECT_EQ(p.disk.contents("G/ALG.ROS").value_or("").substr(0, 35),
            "\"Abbott, Mary\",\"A-301\",\"10000001\"\r\n");
  EXPECT_TRUE(p.shows("Cannot proceed -- G/GEO.ROS already exists."));
  EXPECT_EQ(p.disk.contents("G/GEO.ROS"), "kept");
}

// The roster export and the roster import are one format's two sides: a class exported in
// either form (e, c) and imported again (p) comes back student for student.
TEST(ConvertJobs, ARosterExportedInEitherFormImportsAsItWas) {
  const CourseData course = class_course(Edition::Plus, 90, 3, 5);
  for (const char* letter : {"e", "c"}) {
    SCOPED_TRACE(letter);
    Program exported;
    exported.disk.add_file("G/BIO.ORP", course_file_image(course, Edition::Plus));
    ASSERT_EQ(exported.run({"G/BIO.ORP", letter}), EXIT_NORMAL);
    Program imported;
    imported.disk.add_file("G/NEW.ROS", exported.disk.contents("G/BIO.ROS").value_or(""));
    ASSERT_EQ(imported.run({"G/NEW.ROS", "p"}), EXIT_NORMAL);
    CourseData back;
    ASSERT_TRUE(read_course_file(imported.disk, "G/", "NEW.ORP", {}, back).ok());
    ASSERT_EQ(back.students_online, 90);
    for (int i = 1; i <= 90; ++i) {
      const StudentSlot &s = course.student(i), &b = back.student(i);
      EXPECT_EQ((Lines{b.student_name, b.homeroom, b.student_number}),
                (Lines{s.student_name, s.homeroom, s.student_number}))
          << i;
    }
  }
}

}  // namespace
}  // namespace orvu
