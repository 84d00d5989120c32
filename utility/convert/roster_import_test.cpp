/*
 * Runs roster bytes through import_roster on an in-memory disk and compares the problem lines word
 * for word, or the entries field by field. The expected texts are complete lines, so a change of
 * wording in the importer must be made here too. Courses made from entries are checked by writing
 * a course image and reading it back, and a template by comparing it with a copy taken before it
 * was filled. Each case builds its own disk or course, so nothing carries over between cases.
 */
#include "utility/convert/roster_import.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/gradebook/course_file.h"

namespace orvu {
namespace {

using Lines = std::vector<std::string>;
using Entries = std::vector<RosterEntry>;

// The limit on names follows the edition, so a case that does not pass one is held to the 40 names
// of Edition::Base.
RosterImport import_bytes(const std::string& bytes, Edition edition = Edition::Base) {
  platform::MemoryFileSystem disk;
  disk.add_file("GRADES/MATH.ROS", bytes);
  return import_roster(disk, "GRADES/", "MATH.ROS", edition);
}

// The numbers keep the names different from each other, so a long roster meets the limit on names
// and not the check for duplicates. The text in between also follows the last name.
std::string names(int count, const std::string& between = "") {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "Student " + std::to_string(i) + "\r\n" + between;
  return bytes;
}

TEST(ImportRoster, RefusalsWordForWord) {
  // Shared by the cases whose first line is quoted and where a quotation mark is missing, on that
  // line or a later one. The first line settles the form: a roster that starts unquoted and meets
  // a quotation mark later gets the "combination" message instead.
  const Lines quotes_needed{"Each string must be enclosed in double quotes, e.g.:",
                            "\"Smith, John\",\"A-309\",\"12345678\""};
  struct Case {
    std::string bytes;
    Edition edition;
    Lines lines;
  } cases[] = {
      {"", Edition::Base, {"GRADES/MATH.ROS is an empty file."}},
      {"\r\n   \r\n\r\n", Edition::Base, {"GRADES/MATH.ROS is an empty file."}},
      {"\x1a"
       "Smith, John\r\n",
       Edition::Base,
       {"GRADES/MATH.ROS is an empty file."}},
      {names(41), Edition::Base, {"There are more than 40 names in GRADES/MATH.ROS"}},
      {names(91, "\r\n"), Edition::Plus, {"There are more than 90 names in GRADES/MATH.ROS"}},
      // The count comes first: a bad line after the limit changes nothing.
      {names(41) + "O\"Neil\r\n",
       Edition::Base,
       {"There are more than 40 names in GRADES/MATH.ROS"}},
      {"Smith, John\r\nO\"Neil, Mary\r\n",
       Edition::Base,
       {"Must use either quotes or no quotes, not a combination."}},
      {"\"Smith, John\",\"A-309\r\n", Edition::Base, quotes_needed},
      {"\"Smith, John\",\"A-309\",\"1\r\n", Edition::Base, quotes_needed},
      {"\"Smith, John\"\r\nWong, Lily\r\n", Edition::Base, quotes_needed},
      {"\"Smith, John\"\r\n\"Wong, Lily\r\n", Edition::Base, quotes_needed},
      {"\"  \",\"A-309\"\r\n", Edition::Base, {"There is a blank line in the file."}},
      {"\"\",\"A\r\n", Edition::Base, {"There is a blank line in the file."}},  // the name first
      {"\"Smith, John\"\r\n\"Wong\"\r\n\"Smith, John\",\"B\"\r\n",
       Edition::Base,
       {"GRADES/MATH.ROS contains more than one: Smith, John"}},
      {"Smith, John\r\nSmith, John           A-309\r\n",
       Edition::Base,
       {"GRADES/MATH.ROS contains more than one: Smith, John"}},
      // Saved as UTF-8: a character the code page lacks refuses its line, in the order of
      // the other checks.
      {"C\xc3\xb4t\xc3\xa9\n\nPetrov\n\xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2\n",
       Edition::Base,
       {"Line 4 of GRADES/MATH.ROS holds \"\x1b%G\xd0\x9f\x1b%@\" (U+041F), a character the "
        "gradebook cannot store."}},
      {"Wong\nWong\nLe\xe2\x80\x8b"
       "Blanc\n",  // a zero-width space is named by its code
       Edition::Base,
       {"GRADES/MATH.ROS contains more than one: Wong"}},
      {"Wong\nLe\xe2\x80\x8b"
       "Blanc\n",
       Edition::Base,
       {"Line 2 of GRADES/MATH.ROS holds U+200B, a character the gradebook cannot store."}},
      {"\"Caf\xc3\xa9\",\"5 \xe2\x82\xac\"\n",
       Edition::Base,
       {"Line 1 of GRADES/MATH.ROS holds \"\x1b%G\xe2\x82\xac\x1b%@\" (U+20AC), a character the "
        "gradebook cannot store."}},
  };
  // The cases have no names, so a failure prints the bytes of its roster to tell which one it was.
  for (const Case& c : cases) {
    const RosterImport result = import_bytes(c.bytes, c.edition);
    EXPECT_EQ(result.problem.kind, ProblemKind::SkipFile) << testing::PrintToString(c.bytes);
    EXPECT_EQ(result.problem.lines, c.lines) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(result.entries.empty());
  }

  // import_bytes puts the file on its disk before reading, so a roster that does not exist needs a
  // disk of its own.
  platform::MemoryFileSystem disk;
  EXPECT_EQ(import_roster(disk, "GRADES/", "NONE.ROS", Edition::Base).problem.lines,
            Lines{"Cannot read GRADES/NONE.ROS"});
}

// With one change the second reading is undisturbed and counts; with two it is disturbed as well
// and the roster is refused. Both end after two opens, so a file that keeps changing cannot hold
// the run in a loop.
TEST(ImportRoster, ARosterChangedWhileItIsReadIsReadAgainOrRefused) {
  for (int changes : {1, 2}) {
    SCOPED_TRACE(changes);
    platform::MemoryFileSystem disk;
    disk.add_file("GRADES/MATH.ROS", names(3));
    disk.change_while_read("GRADES/MATH.ROS", names(4), changes);
    const RosterImport result = import_roster(disk, "GRADES/", "MATH.ROS", Edition::Base);
    EXPECT_EQ(disk.open_count("GRADES/MATH.ROS"), 2);
    if (changes == 1) {
      EXPECT_TRUE(result.problem.none());
      // Four names, not three: the entries come from the contents after the change, with nothing
      // kept from the first reading.
      EXPECT_EQ(result.entries.size(), 4u);
    } else {
      EXPECT_EQ(result.problem.lines,
                Lines{"Cannot read GRADES/MATH.ROS -- another program changed it while ORVU "
                      "read it."});
    }
  }
}

TEST(ImportRoster, AUTF8RosterIsReadAgainAsUTF8) {
  platform::MemoryFileSystem disk;
  disk.add_file("GRADES/MATH.ROS", "C\xc3\xb4t\xc3\xa9\n");
  // Changed while it is first read: then read twice more, the second time as UTF-8.
  disk.change_while_read("GRADES/MATH.ROS", "C\xc3\xb4t\xc3\xa9\nWong\n", 1);
  const RosterImport result = import_roster(disk, "GRADES/", "MATH.ROS", Edition::Base);
  // Each accented letter is two bytes in the file and one in the entry: C3 B4 becomes 93 and C3 A9
  // becomes 82. Wong is there because the later readings see the changed file.
  EXPECT_EQ(result.entries, (Entries{{"C\x93t\x82", "", ""}, {"Wong", "", ""}}));
  EXPECT_EQ(disk.open_count("GRADES/MATH.ROS"), 3);
}

// Unquoted fields go by columns: "Smith, John" is 11 characters and 11 spaces fill the name to 22,
// so the homeroom starts in column 23. The accented name of the UTF-8 case is also 11 characters
// but 14 bytes; counted in bytes, its B-7 would start three columns late. A quoted name is cut to
// the same width, so 26 letters end at "v".
TEST(ImportRoster, TheEntriesInFileOrder) {
  struct Case {
    std::string bytes;
    Entries entries;
  } cases[] = {
      {"\"Smith, John\",\"A-309\",\"12345678\"\r\n\"Wong, Lily\"\r\n",
       {{"Smith, John", "A-309", "12345678"}, {"Wong, Lily", "", ""}}},
      {"   Smith, John           A-309       12345678   \r\n\r\n  Wong, Lily\r\nLast, No End",
       {{"Smith, John", "A-309", "12345678"}, {"Wong, Lily", "", ""}, {"Last, No End", "", ""}}},
      // Typed in an editor of these systems: LF line ends, UTF-8, no line end at the end.
      {"\"C\xc3\xb4t\xc3\xa9, \xc3\x89milie\",\"A-101\",\"304100001\"\n\"Baker, "
       "Bob\",\"A-2\",\"2\"",
       {{"C\x93t\x82, \x90milie", "A-101", "304100001"}, {"Baker, Bob", "A-2", "2"}}},
      // Columns count characters, not bytes.
      {"\xef\xbb\xbf\xc3\x89milie C\xc3\xb4t\xc3\xa9           B-7\n",
       {{"\x90milie C\x93t\x82", "B-7", ""}}},
      {"Smith, John\r\nSMITH, JOHN\r\n", {{"Smith, John", "", ""}, {"SMITH, JOHN", "", ""}}},
      {"\"Abcdefghijklmnopqrstuvwxyz\"\r\n", {{"Abcdefghijklmnopqrstuv", "", ""}}},
      {"C\x93t\x82, \x90milie\r\n", {{"C\x93t\x82, \x90milie", "", ""}}},  // code page 437 as it is
  };
  for (const Case& c : cases) {
    const RosterImport result = import_bytes(c.bytes);
    EXPECT_TRUE(result.ok()) << testing::PrintToString(result.problem.lines);
    EXPECT_EQ(result.entries, c.entries);
  }
  // As many names as the edition has online slots, blank lines anywhere.
  EXPECT_EQ(import_bytes(names(40, "  \r\n")).entries.size(), 40u);
  // Exactly 90 names pass, while the refusals above show that 91 do not; 40 and 41 are the same
  // pair for the other edition.
  EXPECT_EQ(import_bytes(names(90), Edition::Plus).entries.size(), 90u);
}

TEST(ImportRoster, AnyBytesAtAllStayInsideTheTables) {
  std::string junk;
  // 7919 is odd, so any 256 steps in a row give each byte value once, starting 0, 239, 222. The
  // junk thus holds line ends, quotation marks and end-of-file marks among the rest, and is the
  // same on each run.
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
  for (const std::string& bytes :
       {junk, std::string(100000, 'x') + "\r\n", std::string(3000, '"') + "\r\n",
        names(30) + std::string(70000, '\r') + "\n", std::string(1000, '\x1a')}) {
    const RosterImport result = import_bytes(bytes);
    // Either outcome is accepted for such bytes; what matters is that a roster which does pass
    // keeps to the limits below.
    if (!result.ok()) continue;
    EXPECT_LE(result.entries.size(), 40u);
    for (const RosterEntry& e : result.entries) {
      EXPECT_LE(e.student_name.size(), 22u);
      EXPECT_LE(e.homeroom.size(), 12u);
      EXPECT_LE(e.student_number.size(), 12u);
    }
    const CourseData course = new_roster_course(result.entries, Edition::Base);
    // Short enough fields are not sufficient: the course made from them must also pass the check
    // that comes before writing.
    EXPECT_FALSE(course_write_problem(course, Edition::Base));
  }
}

TEST(NewRosterCourse, PlaceholdersAndEmptySlotsInBothEditions) {
  const Entries entries{{"Smith, John", "A-309", "12345678"}, {"Wong, Lily", "", ""}};
  for (const Edition edition : {Edition::Base, Edition::Plus}) {
    platform::MemoryFileSystem disk;
    // The course goes through its file image and the reader, so the checks below see what a later
    // run would read, not just what was set in memory.
    disk.add_file("NEW.ORX", course_file_image(new_roster_course(entries, edition), edition));
    CourseData course;
    // Stops here on failure, since the checks that follow would look at a course that was not
    // read.
    ASSERT_TRUE(read_course_file(disk, "", "NEW.ORX", {.written_back = true}, course).ok());
    const Lines header(course.header_lines.begin(), course.header_lines.end());
    EXPECT_EQ(header,
              (Lines{edition == Edition::Base ? "ab" : "orvp22", "<<NO SCHOOL NAME YET>>",
                     "<<NO TEL YET>>", "<<NO COURSE DESCRIPTION YET>>", "2", "0", "0", "0", "0"}));
    EXPECT_EQ(course.student(1).student_name, "Smith, John");
    EXPECT_EQ(course.student(1).student_number, "12345678");
    EXPECT_EQ(course.student(2).homeroom, "");
    // Goes over the unused slots too, because a value left in one of them would come back from the
    // file as data.
    for (int i = 1; i <= course.student_slots(); ++i) {
      EXPECT_EQ(course.student(i).student_average, NO_AVERAGE);
      EXPECT_EQ(course.student(i).absences, 0);
      if (i > 2) {
        EXPECT_EQ(course.student(i).student_name, "");
      }
    }
    for (int j = 1; j <= course.test_slots(); ++j) {
      const TestSlot& t = course.test(j);
      // The joined text is empty only when all three parts are. These checks stop at the first
      // wrong slot, so one mistake does not print a line for each mark of the course.
      ASSERT_EQ(t.test_name + t.test_description + t.test_extra, "") << j;
      ASSERT_EQ(t.weight, 0.0f);
      ASSERT_EQ(t.max_score, NO_TEST);
      ASSERT_EQ(t.test_value, NO_TEST_VALUE);
      for (int i = 1; i <= course.student_slots(); ++i) ASSERT_EQ(course.mark(i, j), NO_SCORE);
    }
  }
}

TEST(FillTemplate, TheStudentsGoInAndTheTestsStay) {
  CourseData course = fixtures::class_course(Edition::Base, 0, 0, 7);
  // Taken before the filling, so that what must stay can be compared without repeating the
  // fixture's values here.
  const CourseData before = course;
  fill_template(course, {{"Smith, John", "A-309", "1"}, {"Wong, Lily", "", ""}});
  EXPECT_EQ(course.header_line(5), "2");
  EXPECT_EQ(course.students_online, 2);
  EXPECT_EQ(course.student(1).student_name, "Smith, John");
  EXPECT_EQ(course.student(2).student_name, "Wong, Lily");
  // Slot 2 gets a new name but keeps its average: filling sets who the student is and works out no
  // figures.
  EXPECT_EQ(course.student(2).student_average, before.student(2).student_average);
  // Slot 3 is the first one past the roster and must be left as it was.
  EXPECT_EQ(course.student(3).student_name, before.student(3).student_name);
  EXPECT_EQ(course.test(7).test_name, "T7");
  EXPECT_EQ(course.marks.test_major(), before.marks.test_major());
}

}  // namespace
}  // namespace orvu
