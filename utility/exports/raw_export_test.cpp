/*
 * Checks the bytes of the three RAW export files against literal or assembled texts, then the
 * writer that puts them on disk. The byte tests start from a small shared course or a blank one,
 * overwrite a few fields and compare the formatted result. The writer test takes the byte
 * functions themselves as its reference, so it shows only the order of the files and the stop at a
 * failure; the content is pinned down by the tests before it.
 */
#include "utility/exports/raw_export.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/base/format.h"
#include "utility/gradebook/course_data.h"

namespace orvu {
namespace {

// The third text turns up in none of the expected RAW or WTS lines below.
const ExportCourseInfo INFO{"ALG", "Ms. Rivera", "19950317"};

// Each column brings its own leading comma, so the result can follow the last mark directly, and
// filler(0) adds nothing to a line that already has 90 marks.
std::string filler(int columns) {
  std::string out;
  for (int k = 0; k < columns; ++k) out += ",-1";
  return out;
}

TEST(RawExport, EveryOnlineStudentWithNinetyMarkColumns) {
  for (const Edition edition : {Edition::Base, Edition::Plus}) {
    // Four marks and filler(86) make the 90 columns in both editions, so the expected text does
    // not depend on the edition's 40 or 90 test slots.
    const CourseData course = fixtures::small_course(edition);  // 4 tests in use
    EXPECT_EQ(raw_export_bytes(course, INFO),
              "0,\"Abbott, Mary\",\"10000001\",\"A-301\",\"ALG\",\"Ms. Rivera\",70,2,1,1,"
              "6.25,25,15.625,62.5" +
                  filler(86) + "\r\n" +
                  "0,\"Barros, Luis\",\"10000002\",\"A-302\",\"ALG\",\"Ms. Rivera\",80,3,1,2,"
                  "7.5,30,-2,75" +
                  filler(86) + "\r\n" +
                  "0,\"Chen, Wei\",\"10000003\",\"A-303\",\"ALG\",\"Ms. Rivera\",90,4,1,3,"
                  "8.75,35,21.875,-1" +
                  filler(86) + "\r\n\x1a");
  }
}

// The column count must stay at 90 on either side of the limits: 40 tests give 40 marks and 50
// fillers, 89 tests leave one filler, 90 leave none.
TEST(RawExport, MarkColumnsUpToTheLastTestThenFiller) {
  const struct {
    Edition edition;
    int tests;
  } cases[] = {{Edition::Plus, 90},
               {Edition::Plus, 89},
               {Edition::Base, 40},
               {Edition::Base, 0},
               {Edition::Base, 45}};  // (a damaged count: 5 tests beyond)
  for (const auto& c : cases) {
    CourseData course = blank_course(c.edition);
    course.students_online = 1;
    course.test_count = static_cast<std::int16_t>(c.tests);
    course.edit_student(1)->student_name = "Solo, Sam";
    // Every slot gets a mark, also those beyond the test count. With 0 tests the line must still
    // show 90 times -1, which fails if the export goes by the stored marks instead of the count.
    // Halves are exact in a float, so the texts carry no rounding noise.
    for (int t = 1; t <= course.test_slots(); ++t) course.set_mark(1, t, static_cast<float>(t) / 2);
    std::string marks;
    // For the count of 45 in a base course, tests 1 to 40 give their marks and 41 to 45 give -1,
    // since those slots do not exist; filler(45) completes the 90.
    for (int t = 1; t <= c.tests; ++t)
      marks += t <= course.test_slots() ? "," + format_real(static_cast<float>(t) / 2) : ",-1";
    EXPECT_EQ(
        format_raw_line(course, 1, {"ONE", "", ""}),
        "0,\"Solo, Sam\",\"\",\"\",\"ONE\",\"\",0,0,0,0" + marks + filler(90 - c.tests) + "\r\n")
        << c.tests;
  }
}

TEST(RawExport, MarksAndTextsAsTheGradebookHoldsThem) {
  CourseData course = fixtures::small_course(Edition::Base);
  course.set_mark(1, 1, 7.5f);
  course.set_mark(1, 2, EXCUSED_NO_SCORE);
  course.set_mark(1, 3, 0.5f);
  course.set_mark(1, 4, -7.0f);  // any other no score is written as it is held
  course.edit_student(1)->student_name = "O\"Neil, Pat";
  const std::string line = format_raw_line(course, 1, {"ALG", "Jo \"JJ\" Lee", ""});
  // The line is cut at the first two -1 columns in a row. Test 4 holds -7, so that cut falls right
  // after the fourth mark.
  EXPECT_EQ(line.substr(0, line.find(",-1,-1")),
            "0,\"O'Neil, Pat\",\"10000001\",\"A-301\",\"ALG\",\"Jo 'JJ' Lee\",70,2,1,1,"
            "7.5,-2,.5,-7");

  // A mark that is no number (a damaged file) is no score either: -1, not 0.
  course.set_mark(1, 4, std::numeric_limits<float>::quiet_NaN());
  // NaN fails the comparison in is_score and so counts as no score. Its -1 joins the 86 fillers,
  // hence filler(87).
  const std::string damaged = format_raw_line(course, 1, {"ALG", "", ""});
  EXPECT_TRUE(damaged.ends_with(",70,2,1,1,7.5,-2,.5" + filler(87) + "\r\n")) << damaged;
}

TEST(WtsExport, OneLinePerTestInUse) {
  CourseData course = fixtures::small_course(Edition::Plus);
  course.header_value_9 = 100000;  // beyond 16 bits
  course.edit_test(1)->test_description = "Quiz \"one\"";
  EXPECT_EQ(
      wts_export_bytes(course, INFO),
      "\"ALG\",\"Ms. Rivera\",\"Quiz 1\",\"\",\"Quiz 'one'\",10,1,-1,2.5,100000\r\n"
      "\"ALG\",\"Ms. Rivera\",\"Unit 1\",\"KU\",\"Description of Unit 1\",40,1,-1,2.5,100000\r\n"
      "\"ALG\",\"Ms. Rivera\",\"Lab\",\"\",\"Description of Lab\",25,1,7,2.5,100000\r\n"
      "\"ALG\",\"Ms. Rivera\",\"Exam\",\"\",\"Description of Exam\",100,3.5,-1,2.5,100000\r\n"
      "\x1a");
  course.test_count = 0;
  EXPECT_EQ(wts_export_bytes(course, INFO), "\x1a");
}

TEST(StaExport, FourteenLinesOfValueAndLabel) {
  // The averages online are 70, 80 and 90. Their deviation is taken over all three: the square
  // root of 200 / 3 is 8.16, written 8.2, where dividing by 2 would give 10.
  CourseData course = fixtures::small_course(Edition::Base);
  EXPECT_EQ(sta_export_bytes(course, compute_class_statistics(course)),
            "3             ;Total students online\r\n"
            "2             ;Total students offline\r\n"
            "4             ;Total tests/assignments\r\n"
            "80            ;Class average\r\n"
            "80            ;Class median\r\n"
            "8.2           ;SD of student averages\r\n"
            "20            ;Range of averages\r\n"
            "90            ;Top of range\r\n"
            "70            ;Bottom of range\r\n"
            "2             ;Total `no scores' (plus ENS's)\r\n"
            "1             ;Total `excused no scores'\r\n"
            "9             ;Total absences (plus UA's)\r\n"
            "3             ;Total unauth'd absences\r\n"
            "6             ;Total times late\r\n");

  ClassStatistics wide;
  wide.median = 75.5f;
  wide.standard_deviation = -1.0f;
  // This is 90 times 32767, the sum when each online student of a full Plus course has the largest
  // 16-bit count of absences.
  wide.absences = 2949030;
  // The first line takes its number from the course and not from the statistics, so 25 has to
  // appear although `wide` was never given it.
  course.students_online = 25;
  const std::string sta = sta_export_bytes(course, wide);
  // The 38 bytes are 14 value columns, 22 characters of label with its semicolon, and CR LF.
  EXPECT_EQ(sta.substr(0, 38), "25" + std::string(12, ' ') + ";Total students online\r\n");
  EXPECT_NE(sta.find("\r\n75.5          ;Class median\r\n-1            ;SD of"), std::string::npos);
  EXPECT_NE(sta.find("\r\n2949030       ;Total absences (plus UA's)\r\n"), std::string::npos);
  EXPECT_EQ(sta.substr(sta.size() - 2), "\r\n");  // no end byte
}

TEST(RawExport, WritesTheThreeFilesInOrderAndStopsAtTheFirstFailure) {
  const CourseData course = fixtures::small_course(Edition::Base);
  platform::MemoryFileSystem disk;
  const char* names[] = {"ALG.RAW", "ALG.WTS", "ALG.STA"};
  auto open_all = [&] {
    std::array<std::unique_ptr<platform::File>, 3> files;
    for (int k = 0; k < 3; ++k) files[static_cast<std::size_t>(k)] = disk.create(names[k]);
    return files;
  };
  // The pointers only borrow: `files` keeps ownership and has to outlive the export call.
  auto pointers = [](auto& files) {
    return std::array<platform::File*, 3>{files[0].get(), files[1].get(), files[2].get()};
  };

  const std::string expected[] = {raw_export_bytes(course, INFO), wts_export_bytes(course, INFO),
                                  sta_export_bytes(course, compute_class_statistics(course))};
  auto files = open_all();
  std::vector<std::string> events;
  // The callback looks at all three files at each announcement, which records three states and
  // then the announced name. A file written before its own announcement would show as full or
  // partial too early.
  const Problem ok = write_raw_export(course, INFO, pointers(files), [&](RawFile which) {
    // Each file is complete before the next one is announced, and the next one is empty.
    for (int k = 0; k < 3; ++k) {
      const std::string now = disk.contents(names[k]).value();
      events.push_back(now == expected[k] ? "full" : now.empty() ? "empty" : "partial");
    }
    events.push_back(names[which]);
  });
  EXPECT_TRUE(ok.none());
  EXPECT_EQ(events, (std::vector<std::string>{"empty", "empty", "empty", "ALG.RAW",  //
                                              "full", "empty", "empty", "ALG.WTS",   //
                                              "full", "full", "empty", "ALG.STA"}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(disk.contents(names[k]), expected[k]) << names[k];

  // The disk fills up in each of the three files in turn.
  const std::size_t raw = raw_export_bytes(course, INFO).size();
  const std::size_t wts = wts_export_bytes(course, INFO).size();
  // Each budget covers the files before the failing one and 10 bytes of that one, so the write
  // breaks off in RAW, WTS and STA in turn.
  const struct {
    std::size_t budget;
    int announced;
  } cases[] = {{10, 1}, {raw + 10, 2}, {raw + wts + 10, 3}};
  for (const auto& c : cases) {
    // New files are made before the budget is set, so every case starts from empty targets.
    files = open_all();
    disk.fail_writes_after(c.budget);
    int announced = 0;
    const Problem p =
        write_raw_export(course, INFO, pointers(files), [&](RawFile) { ++announced; });
    disk.clear_write_failure();
    EXPECT_EQ(p.kind, ProblemKind::WriteFailed) << c.budget;
    EXPECT_TRUE(p.lines.empty());
    // A file is announced before its write is tried, so the failing file is counted too, and the
    // ones after it are not.
    EXPECT_EQ(announced, c.announced) << c.budget;
  }
}

}  // namespace
}  // namespace orvu
