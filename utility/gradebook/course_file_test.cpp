/*
 * Drives the course file reader and writer against files held in memory, and once against a real
 * folder. Most tests take a fixture course, damage or vary one thing, turn it into bytes with
 * course_file_image, and read those bytes under the rules that the job table gives for a job. They
 * then compare the course, the refusal lines or the bytes written back. The helpers at the top
 * carry this path: with_line makes the odd file, read_bytes reads it, refusal reduces the outcome
 * to its lines, and write_to_memory returns what the writer produced.
 */
#include "utility/gradebook/course_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <tuple>

#include "platform/disk_file_system.h"
#include "testing/course_fixture.h"
#include "testing/memory_file_system.h"
#include "utility/driver/job_table.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {
namespace {

// The reader puts the folder and the name together without adding a separator, so the folder has
// to end in a slash.
const char* const DIR = "GRADES/";
const char* const NAME = "MATH1G1.ORX";
// PATH has to stay above CANNOT_READ: the strings are built in the order of their definitions, and
// the second one copies the first.
const std::string PATH = std::string(DIR) + NAME;
const std::string CANNOT_READ = "Cannot read " + PATH;

// The jobs whose reading a test looks at, by what they are.
bool is_export(Job job) {
  return job == Job::RawExport || job == Job::AscExport || job == Job::SdfExport ||
         job == Job::DbfExport;
}
bool is_roster_import(Job job) {
  return job == Job::RosterToBase || job == Job::RosterToPlus;
}
std::string_view job_name(Job job) {
  return job_row(job).description;
}
// The rules come from the job table itself, so a change to a job's row is tested here without a
// second copy of its settings to keep up.
const CourseReading& reading(Job job) {
  return job_row(job).reading;
}

// The loops over jobs run through this list. A job added to the enumeration is not covered by them
// until it is added here as well.
const Job ALL_JOBS[] = {Job::RawExport,    Job::AscExport,    Job::SdfExport,  Job::DbfExport,
                        Job::PlusToBase,   Job::BaseToPlus,   Job::Template,   Job::RosterToBase,
                        Job::RosterToPlus, Job::RosterExport, Job::FinalReport};

// The course file of `course` with header line `number` replaced as it stands (no values).
std::string with_line(CourseData course, int number, std::string text,
                      Edition edition = Edition::Base) {
  // Assigning to header_lines directly goes round set_header_line, which would also update the
  // counts and values. The file can thus carry a line that contradicts the course. The course is
  // taken by value, so the caller's own stays as it was.
  course.header_lines[static_cast<std::size_t>(number - 1)] = std::move(text);
  return course_file_image(course, edition);
}

std::string base_file() {
  return fixtures::small_course_file(Edition::Base);
}
// Returns the position of the first byte after the header, by stepping over one CR LF for each
// header line. The file must hold all of them: a failed search gives npos, and adding 2 wraps that
// round to 1.
std::size_t header_size(const std::string& file) {
  std::size_t at = 0;
  for (int k = 0; k < HEADER_LINE_COUNT; ++k) at = file.find("\r\n", at) + 2;
  return at;
}

CourseReadResult read_bytes(const std::string& bytes, Job job, CourseData& course,
                            int roster_names = 0) {
  // Each call has a file system of its own, so no open count or changed content carries over. The
  // course is the caller's and may still hold an earlier read, which lets tests see whether a
  // refusal empties it.
  platform::MemoryFileSystem files;
  files.add_file(PATH, bytes);
  return read_course_file(files, DIR, NAME, reading(job), course, roster_names);
}

// Gives the refusal lines, or the single line "(accepted)" when the file was read, so that one
// comparison serves tables that mix both outcomes. Each refusal passing through here is also
// checked for its kind and for an empty student table.
std::vector<std::string> refusal(const std::string& bytes, Job job) {
  CourseData course;
  const CourseReadResult result = read_bytes(bytes, job, course);
  if (result.ok()) return {"(accepted)"};
  EXPECT_EQ(result.problem.kind, ProblemKind::SkipFile);
  EXPECT_TRUE(course.students.empty()) << "a refused file leaves no course behind";
  return result.problem.lines;
}

// Returns the bytes that reached the file. Without a `problem` pointer a failed write fails the
// test here; with one, the caller receives the problem and judges it, along with whatever was
// written before it.
std::string write_to_memory(const CourseData& course, Edition edition, Problem* problem = nullptr) {
  platform::MemoryFileSystem files;
  auto target = files.create("OUT.ORX");
  const Problem written = write_course_file(*target, course, edition);
  target->close();
  if (problem) *problem = written;
  EXPECT_TRUE(problem || written.none());
  return files.contents("OUT.ORX").value_or("(missing)");
}

TEST(CourseFile, ReadAndWriteGiveBackEveryByteOfBothEditions) {
  for (Edition edition : {Edition::Base, Edition::Plus}) {
    SCOPED_TRACE(edition_sizes(edition).suffix);
    const std::string file = fixtures::small_course_file(edition);
    // course_file_size is given the characters of the header text alone, so the nine CR LF pairs,
    // 9 * 2 = 18 bytes, are taken off first.
    ASSERT_EQ(file.size(),
              static_cast<std::size_t>(course_file_size(edition, header_size(file) - 18)));

    CourseData course;
    // Bytes after the marks are ignored when reading and never written.
    ASSERT_TRUE(read_bytes(file + "trailing bytes", Job::PlusToBase, course).ok());
    EXPECT_EQ(course.edition, edition);
    EXPECT_EQ(course.students_online, 3);
    EXPECT_EQ(course.test_count, 4);
    EXPECT_EQ(course.students_offline, 2);
    EXPECT_EQ(course.header_value_8, 2.5f);
    EXPECT_EQ(course.header_value_9, 17);
    EXPECT_EQ(course.header_line(9), " 17");
    EXPECT_EQ(course.student(course.offline_slot(2)).student_name, "Evans, Rhys");
    // The number of test slots serves as the last online slot here, since both are 40 in the base
    // edition and 90 in the Plus edition. The fixture has a name there, far beyond its three
    // online students, and leftovers like it have to survive a rewrite.
    EXPECT_EQ(course.student(course.test_slots()).student_name, "Left, Over");
    EXPECT_EQ(course.mark(2, 3), EXCUSED_NO_SCORE);
    EXPECT_EQ(course.mark(1, 4), 62.5f);
    EXPECT_EQ(course.mark(0, 2), 31.25f);
    EXPECT_EQ(course.mark(2, 0), -7.0f);
    // The highest student and test give the last four bytes of the file, so an offset that had
    // slipped would show here.
    EXPECT_EQ(course.mark(course.student_slots(), course.test_slots()), 0.75f);
    EXPECT_EQ(course.test(4).weight, 3.5f);
    EXPECT_EQ(course.test(3).test_value, 7);
    EXPECT_EQ(course.test(5).max_score, NO_TEST);

    // The comparison is with the file before the trailing bytes were added, which shows that they
    // were dropped.
    EXPECT_EQ(write_to_memory(course, edition), file);
  }
}

// The padding is cut off a word at a time: a text of any length up to its width, with
// blanks inside it, comes back whole, for a job that reads as stored and for an export.
TEST(CourseFile, TextsOfEveryLengthComeBackWithoutTheirPadding) {
  CourseData course = fixtures::small_course(Edition::Base);
  for (int length = 0; length <= STUDENT_NAME_WIDTH; ++length) {
    std::string name;
    // Blanks fall on positions 1, 4, 7 and so on, among letters. The last character is then made a
    // z, because a trailing blank could not be told from padding. The homeroom's cut is covered as
    // well: its twelfth character has position 11, and 11 % 3 is 2, so it is a letter.
    for (int k = 0; k < length; ++k) name += k % 3 == 1 ? ' ' : static_cast<char>('a' + k);
    if (!name.empty()) name.back() = 'z';
    course.edit_student(1)->student_name = name;
    course.edit_student(1)->homeroom = name.substr(0, HOMEROOM_WIDTH);
    const std::string file = course_file_image(course, Edition::Base);
    for (const Job job : {Job::Template, Job::AscExport}) {
      CourseData read;
      ASSERT_TRUE(read_bytes(file, job, read).ok());
      EXPECT_EQ(read.student(1).student_name, name) << length;
      EXPECT_EQ(read.student(1).homeroom, name.substr(0, HOMEROOM_WIDTH)) << length;
    }
  }
}

TEST(CourseFile, TextsFillTheirFieldsExactlyAndLongerOnesAreCut) {
  CourseData course = fixtures::small_course(Edition::Base);
  // These references point into the course's tables and hold only while the tables keep their
  // size, so nothing between here and the writing may re-dimension the course.
  StudentSlot& student = *course.edit_student(1);
  student.student_name = "Vanderhoeven-Ashby, Jo";  // 22
  student.homeroom = "ROOM 101-B12";
  student.student_number = "123456789012";
  TestSlot& test = *course.edit_test(1);
  test.test_name = "Quiz12";
  // 43 letters and the mark at the end make 44 characters, the whole width of a description.
  // Losing the last one would lose the "!".
  test.test_description = std::string(43, 'd') + "!";
  test.test_extra = "EXTRA 12";
  course.edit_student(2)->student_name = "  Indented";
  course.edit_student(3)->student_name = "Twenty-three characters";  // 23
  const std::string file = course_file_image(course, Edition::Base);
  const std::size_t names = header_size(file);
  EXPECT_EQ(file.substr(names, 22), "Vanderhoeven-Ashby, Jo");
  // Names lie 22 bytes apart from slot 1 on, so student 3 starts at (3 - 1) * 22 = 44. The 23rd
  // character is cut and does not run into the name of student 4.
  EXPECT_EQ(file.substr(names + 44, 22), "Twenty-three character");

  CourseData read;
  ASSERT_TRUE(read_bytes(file, Job::Template, read).ok());
  EXPECT_EQ(read.student(1).student_name, "Vanderhoeven-Ashby, Jo");
  EXPECT_EQ(read.student(1).homeroom, "ROOM 101-B12");
  EXPECT_EQ(read.student(1).student_number, "123456789012");
  EXPECT_EQ(read.student(2).student_name, "  Indented");  // only trailing blanks go
  EXPECT_EQ(read.student(3).student_name, "Twenty-three character");
  EXPECT_EQ(read.student(4).student_name, "");
  EXPECT_EQ(read.test(1).test_name, "Quiz12");
  EXPECT_EQ(read.test(1).test_description, test.test_description);
  EXPECT_EQ(read.test(1).test_extra, "EXTRA 12");
  // Writing the course again gives the same bytes, since the cut has already happened and the
  // padding is put back.
  EXPECT_EQ(course_file_image(read, Edition::Base), file);
}

TEST(CourseFile, EveryRefusalHasItsOwnLines) {
  const CourseData course = fixtures::small_course(Edition::Base);
  const std::string file = base_file();
  const std::string header = file.substr(0, header_size(file));
  CourseData empty_course = course;
  empty_course.set_header_line(5, "0");
  empty_course.set_header_line(7, "0");
  CourseData no_tests = course;
  no_tests.set_header_line(6, "0");
  std::string eof_line = file;
  // The position is looked up in the header but used in the whole file, which works because the
  // header is the beginning of that file.
  eof_line[header.find("(555)")] = END_OF_FILE_BYTE;

  // Rows differ in what stops the reader: too few bytes, a first line it does not take, or counts
  // the job or the edition cannot use. Garbage of 9 * 62 - 1 bytes ends one byte short of nine
  // full 62-byte windows and counts as unreadable, while the long garbage fills them and is judged
  // by its first line. ".4" rounds to 0 students and "40.5" to 41 tests. "65539" would become 3 if
  // it were narrowed to 16 bits before the check.
  const struct {
    const char* what;
    std::string bytes;
    Job job;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", Job::AscExport, {CANNOT_READ}},
      {"three lines", "ab\r\nSchool\r\n(555)\r\n", Job::AscExport, {CANNOT_READ}},
      {"nine lines only", header, Job::RosterExport, {CANNOT_READ}},
      {"0x1A starts line 3", eof_line, Job::AscExport, {CANNOT_READ}},
      {"binary garbage",
       std::string("\x01\xff\x7f garbage \x80\x00\x1a", 14) + std::string(20000, '\xee'),
       Job::AscExport,
       {"Unrecognized file format -- cannot process."}},
      {"short garbage", std::string(9 * 62 - 1, '\xee'), Job::AscExport, {CANNOT_READ}},
      {"ends inside the marks", file.substr(0, file.size() - 1), Job::Template, {CANNOT_READ}},
      {"older format",
       with_line(course, 1, "rp"),
       Job::AscExport,
       {PATH + " is in an older format (pre-v2.0)", "and cannot be processed by ORVU."}},
      {"version 2.0",
       with_line(course, 1, "cp"),
       Job::BaseToPlus,
       {"Cannot process .ORX files prior to version 2.2"}},
      {"capital AB",
       with_line(course, 1, "AB"),
       Job::AscExport,
       {"Unrecognized file format -- cannot process."}},
      {"export without students",
       with_line(course, 5, "0"),
       Job::DbfExport,
       {"No students in " + PATH}},
      {"export with a fraction of a student",
       with_line(course, 5, ".4"),
       Job::RawExport,
       {"No students in " + PATH}},
      {"template without tests",
       course_file_image(no_tests, Edition::Base),
       Job::Template,
       {"No tests in " + PATH}},
      {"template of a template",
       course_file_image(empty_course, Edition::Base),
       Job::Template,
       {PATH + " already qualifies as a template file", "(no students online or offline)."}},
      {"roster into a course with students",
       file,
       Job::RosterToBase,
       {PATH + " already contains students online/offline."}},
      {"too many online",
       with_line(course, 5, "41"),
       Job::AscExport,
       {CANNOT_READ, "Its header lists 41 students online; a base-edition file has room for 40."}},
      {"too many tests",
       with_line(course, 6, "40.5"),
       Job::FinalReport,
       {CANNOT_READ, "Its header lists 41 tests; a base-edition file has room for 40."}},
      {"too many offline",
       with_line(course, 7, "16"),
       Job::RosterExport,
       {CANNOT_READ, "Its header lists 16 students offline; a base-edition file has room for 15."}},
      {"negative offline",
       with_line(course, 7, "-1"),
       Job::Template,
       {CANNOT_READ, "Its header lists a negative number of students offline."}},
      {"online beyond 16 bits",
       with_line(course, 5, "65539"),
       Job::AscExport,
       {CANNOT_READ,
        "Its header lists 65539 students online; a base-edition file has room for 40."}},
      {"line 9 beyond 32 bits",
       with_line(course, 9, "2147483648"),
       Job::AscExport,
       {CANNOT_READ, "Its header line 9 holds a number beyond what a course file can keep."}},
      {"a long header line in a file to be rewritten",
       with_line(course, 4, std::string(61, 'x')),
       Job::PlusToBase,
       {CANNOT_READ,
        "Its header line 4 is longer than 60 characters; a course file written from it would be "
        "damaged."}},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.bytes, c.job), c.lines) << c.what;
}

// The same message has two reasons. In memory a directory under the course file's name is reported
// as a file that is not there; on the disk it can be told apart and is named as a folder. The
// second half therefore needs a real one.
TEST(CourseFile, AMissingFileOrADirectoryCannotBeRead) {
  platform::MemoryFileSystem files;
  files.add_directory(PATH);
  CourseData course;
  EXPECT_EQ(read_course_file(files, DIR, NAME, reading(Job::AscExport), course).problem.lines,
            (std::vector<std::string>{CANNOT_READ, "(The file is not there.)"}));
  EXPECT_EQ(
      read_course_file(files, DIR, "NOSUCH.ORX", reading(Job::AscExport), course).problem.lines,
      (std::vector<std::string>{"Cannot read GRADES/NOSUCH.ORX", "(The file is not there.)"}));

  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / "orvu_gradebook_dir_test";
  std::filesystem::create_directories(scratch / "SUB.ORX");
  platform::DiskFileSystem disk;
  // The slash is added by hand because the reader joins folder and name as they are.
  const std::string dir = scratch.string() + "/";
  const CourseReadResult result =
      read_course_file(disk, dir, "SUB.ORX", reading(Job::AscExport), course);
  // The folder is removed before the checks, which need nothing but the strings in `result`.
  std::filesystem::remove_all(scratch);
  EXPECT_EQ(result.problem.kind, ProblemKind::SkipFile);
  EXPECT_EQ(result.problem.lines, (std::vector<std::string>{"Cannot read " + dir + "SUB.ORX",
                                                            "(It is a folder, not a file.)"}));
}

// Another program saving the course file while it is read: the file is read again, and what
// the job gets is the version read whole; a file that changes again is refused.
TEST(CourseFile, AFileChangedWhileItIsReadIsReadAgainOrRefused) {
  // The two versions differ in their online students, 3 against 5, so the count that comes back
  // tells which version was read.
  const CourseData first = fixtures::class_course(Edition::Base, 3, 0, 2);
  const CourseData second = fixtures::class_course(Edition::Base, 5, 0, 2);
  for (int changes : {1, 2}) {
    SCOPED_TRACE(changes);
    platform::MemoryFileSystem files;
    files.add_file(PATH, course_file_image(first, Edition::Base));
    files.change_while_read(PATH, course_file_image(second, Edition::Base), changes);
    CourseData course;
    const CourseReadResult result =
        read_course_file(files, DIR, NAME, reading(Job::RawExport), course);
    // Two opens are expected in both rounds: the first change leads to a second reading, and a
    // second change leads to a refusal and not to a third try.
    EXPECT_EQ(files.open_count(PATH), 2);
    if (changes == 1) {
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(course.students_online, 5);  // the version saved, read whole the second time
    } else {
      EXPECT_EQ(result.problem.lines,
                std::vector<std::string>{
                    "Cannot read GRADES/MATH1G1.ORX -- another program changed it while ORVU "
                    "read it."});
      EXPECT_EQ(course.students_online, 0);  // nothing of either version is kept
    }
  }
}

// A file system whose files fail to read once a number of bytes has been read.
class FailingReads : public platform::MemoryFileSystem {
 public:
  // `good_bytes` is counted anew for each opened file, since open_read hands the full number to
  // each File it makes.
  explicit FailingReads(std::size_t good_bytes) : good_bytes_(good_bytes) {}
  // A failed open is passed on as it is. A successful one is wrapped, so that the bytes come from
  // the memory file while the failure comes from the wrapper.
  platform::OpenedFile open_read(std::string_view path) override {
    auto inner = MemoryFileSystem::open_read(path);
    if (!inner) return inner;
    return std::make_unique<File>(std::move(inner), good_bytes_);
  }

 private:
  class File : public platform::File {
   public:
    File(std::unique_ptr<platform::File> inner, std::size_t left)
        : inner_(std::move(inner)), left_(left) {}
    // Hands out at most the bytes still allowed and returns -1 once they are used up. With 30 good
    // bytes and a request for 100, the first call gives no more than 30 and a call after those 30
    // fails. Even when the whole file is allowed, a read beyond it gives -1 and not the 0 of an
    // ordinary end.
    long read(char* buffer, std::size_t size) override {
      if (left_ == 0) return -1;
      const long got = inner_->read(buffer, std::min(size, left_));
      if (got > 0) left_ -= static_cast<std::size_t>(got);
      return got;
    }
    platform::FileOutcome write(std::string_view) override {
      return platform::FileError::of(platform::FileErrorKind::Other);
    }
    platform::FileOutcome close() override { return inner_->close(); }
    // The size stays that of the whole file, so the reader can still learn that the blocks are
    // there although reading them would fail.
    std::optional<std::uint64_t> size_at_open() const override { return inner_->size_at_open(); }

   private:
    std::unique_ptr<platform::File> inner_;
    std::size_t left_;
  };
  std::size_t good_bytes_;
};

TEST(CourseFile, AReadFailureRefusesTheFileOnlyWhereTheJobNeedsTheBytes) {
  const std::string file = base_file();
  // Block offsets count from the end of the header, so the header's size is added. Everything
  // before the absences is names, homerooms and numbers, all that a roster export reads.
  const std::size_t after_numbers =
      header_size(file) + static_cast<std::size_t>(block_offset(Block::Absences, Edition::Base));
  // The ASC export uses no test: the file must hold the tests and the marks, which its size
  // tells, but they are not read.
  const std::size_t after_averages =
      header_size(file) + static_cast<std::size_t>(block_offset(Block::TestName, Edition::Base));
  for (const auto& [good, job, ok] : {std::tuple{std::size_t{30}, Job::RosterExport, false},
                                      {after_numbers, Job::RosterExport, true},
                                      {after_numbers, Job::FinalReport, false},
                                      {after_averages - 1, Job::AscExport, false},
                                      {after_averages, Job::AscExport, true},
                                      {file.size() - 1, Job::RawExport, false},
                                      {file.size(), Job::RawExport, true}}) {
    FailingReads files(good);
    files.add_file(PATH, file);
    CourseData course;
    const CourseReadResult result = read_course_file(files, DIR, NAME, reading(job), course);
    EXPECT_EQ(result.ok(), ok) << good << " bytes, job " << job_name(job);
    if (!ok) {
      EXPECT_EQ(result.problem.lines, std::vector<std::string>{CANNOT_READ});
    }
  }
}

TEST(CourseFile, EachJobReadsOnlyTheBlocksItNeeds) {
  for (Edition edition : {Edition::Base, Edition::Plus}) {
    const std::string file = fixtures::small_course_file(edition);
    const std::size_t binary = header_size(file);
    for (int b = 1; b <= BLOCK_COUNT; ++b) {
      const Block block = static_cast<Block>(b);
      const std::size_t start = binary + static_cast<std::size_t>(block_offset(block, edition));
      const std::size_t end = start + static_cast<std::size_t>(block_size(block, edition));
      // The four cuts are the block's two edges and the positions one byte inside them, where an
      // error of one in a size or an offset shows.
      for (std::size_t cut : {start, start + 1, end - 1, end}) {
        for (Job job : {Job::RosterExport, Job::FinalReport, Job::AscExport, Job::PlusToBase}) {
          // The last block each job needs: 3 for the names, homerooms and numbers, 7 for the
          // averages, 14 for the marks. The ASC export counts among the last although it uses no
          // test, because the file still has to be long enough to hold them.
          const int last = job == Job::RosterExport ? 3 : job == Job::FinalReport ? 7 : 14;
          // At its end a block is whole, so the job's last block itself suffices; at the other
          // cuts the block is missing or broken, so the last one needed must lie before it. For
          // the final report, block 7 cut at its end is complete, cut one byte earlier it is not,
          // and block 8 cut at its start is complete again.
          const bool complete = cut == end ? b >= last : b > last;
          CourseData course;
          const CourseReadResult result = read_bytes(file.substr(0, cut), job, course);
          ASSERT_EQ(result.ok(), complete)
              << "block " << b << ", cut at " << cut << ", job " << job_name(job);
          if (!complete) {
            EXPECT_EQ(result.problem.lines, std::vector<std::string>{CANNOT_READ});
            continue;
          }
          EXPECT_EQ(course.student(2).student_name, "Barros, Luis");
          // What a job reads but does not use is left blank: the exports and the report
          // take the online students alone, and the ASC export no test.
          EXPECT_EQ(course.student(course.offline_slot(1)).homeroom,
                    job == Job::PlusToBase ? "B-110" : "");
          if (job == Job::AscExport) {
            EXPECT_TRUE(course.tests.empty());
            EXPECT_TRUE(course.marks.empty());
          }
          if (job == Job::RosterExport) {
            EXPECT_EQ(course.student(2).student_average, 0);  // not read
          }
          if (job == Job::FinalReport) {
            EXPECT_EQ(course.student(2).student_average, 80);
            EXPECT_TRUE(course.tests.empty());
            EXPECT_TRUE(course.marks.empty());
          }
        }
      }
    }
  }
}

TEST(CourseFile, HeaderLinesOfSixtyCharactersAreReadWholeAndLongerOnesRefuseTheFile) {
  // The window takes 62 bytes: a line of 61 characters leaves its CR in the window and its
  // LF to start the next line, one of 62 leaves CR LF as an empty line of its own, one of 70
  // becomes two lines. Every line after it would be read from the wrong place, for any job.
  CourseData course = fixtures::small_course(Edition::Base);
  CourseData plus = fixtures::small_course(Edition::Plus);
  // Templates, which the roster imports fill.
  CourseData empty = course, empty_plus = plus;
  // The roster imports refuse a course with students, which would hide the refusal for a long
  // line, so they are given cleared copies.
  clear_for_template(empty, TEMPLATE_CLEARING, Edition::Base);
  clear_for_template(empty_plus, TEMPLATE_CLEARING, Edition::Plus);
  for (Job job : ALL_JOBS) {
    SCOPED_TRACE(job_name(job));
    for (int line = 1; line <= HEADER_LINE_COUNT; ++line) {
      // Line 1 of the base edition must be exactly "ab"; the Plus edition's begins "orvp".
      const bool roster = is_roster_import(job);
      const CourseData& source =
          line == 1 ? (roster ? empty_plus : plus) : (roster ? empty : course);
      const Edition edition = line == 1 ? Edition::Plus : Edition::Base;
      const std::string text = source.header_line(line);
      for (std::size_t length : {61u, 62u, 70u}) {
        SCOPED_TRACE(std::to_string(line) + ": " + std::to_string(length));
        // The line grows by trailing blanks alone, so a count or an edition mark keeps its meaning
        // and the length is the one thing to refuse.
        const std::string file =
            with_line(source, line, text + std::string(length - text.size(), ' '), edition);
        const std::string why = reading(job).written_back
                                    ? "; a course file written from it would be damaged."
                                    : ", so the file cannot be read.";
        EXPECT_EQ(refusal(file, job), (std::vector<std::string>{
                                          CANNOT_READ, "Its header line " + std::to_string(line) +
                                                           " is longer than 60 characters" + why}));
      }
      const std::string sixty = text + std::string(60 - text.size(), ' ');
      CourseData read;
      // The 3 is the number of roster names; jobs other than the roster imports have no use for
      // it.
      ASSERT_TRUE(read_bytes(with_line(source, line, sixty, edition), job, read, 3).ok()) << line;
      // (A roster import puts the roster's count on line 5.)
      const int next = line == 9 ? 8 : line + 1;
      if (!roster || line != 5) {
        EXPECT_EQ(read.header_line(line), sixty);
      }
      if (!roster || next != 5) {
        EXPECT_EQ(read.header_line(next), source.header_line(next));
      }
      if (!roster) {
        EXPECT_EQ(read.student(1).student_name, "Abbott, Mary");
      }
    }
  }

  // A CR LF that ends the last available bytes is found; one whose LF is missing is not.
  EXPECT_EQ(refusal("ab\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r", Job::AscExport),
            std::vector<std::string>{CANNOT_READ});
}

TEST(CourseFile, NoExportedTextHoldsALineBreak) {
  // Only a damaged file has a CR or LF inside a text; the exports write a blank for it, and
  // the jobs that write course files keep every byte.
  CourseData course = fixtures::small_course(Edition::Base);
  // A lone LF or CR does not end a header line, as only the pair does, so these texts are still
  // one line each in the file.
  course.set_header_line(2, "Lakeview\nC.I.");
  course.set_header_line(4, "Math\r9");
  course.edit_student(1)->student_name = "Abbott,\r\nMary";
  course.edit_student(1)->homeroom = "9\n";
  course.edit_test(1)->test_name = "Q\r1";
  const std::string file = course_file_image(course, Edition::Base);
  for (Job job : ALL_JOBS) {
    if (is_roster_import(job)) continue;
    SCOPED_TRACE(job_name(job));
    CourseData read;
    ASSERT_TRUE(read_bytes(file, job, read).ok());
    const bool students = is_export(job) || job == Job::RosterExport;
    // Each of the two bytes becomes a blank of its own, so "Abbott," and "Mary" end up two blanks
    // apart.
    EXPECT_EQ(read.student(1).student_name, students ? "Abbott,  Mary" : "Abbott,\r\nMary");
    // The LF at the end turns into a blank and then goes with the padding, which leaves "9" for
    // the exports.
    EXPECT_EQ(read.student(1).homeroom, students ? "9" : "9\n");
    EXPECT_EQ(read.school_name, is_export(job) ? "Lakeview C.I." : "Lakeview\nC.I.");
    EXPECT_EQ(read.course_description, is_export(job) ? "Math 9" : "Math\r9");
    EXPECT_EQ(read.header_line(2), "Lakeview\nC.I.");
    // The roster export and the final report read no tests, and a job with tests_unused has no
    // test table, so there is no name to compare.
    if (job != Job::RosterExport && job != Job::FinalReport && !reading(job).tests_unused) {
      EXPECT_EQ(read.test(1).test_name, is_export(job) ? "Q 1" : "Q\r1");
    }
  }
}

TEST(CourseFile, QuotesBecomeApostrophesOnlyForTheJobsThatExportThem) {
  CourseData course = fixtures::small_course(Edition::Base);
  course.set_header_line(2, "\"Lakeview\" C.I.");
  course.set_header_line(3, "555 \"0142\"");
  course.set_header_line(4, "Math \"A\"");
  course.edit_student(1)->student_name = "O\"Neil, \"Sean\"";
  course.edit_student(1)->homeroom = "\"A\"";
  course.edit_student(1)->student_number = "\"7\"";
  course.edit_test(1)->test_name = "Q\"1\"";
  course.edit_test(1)->test_description = "The \"first\" quiz";
  course.edit_test(1)->test_extra = "\"x\"";
  const std::string file = course_file_image(course, Edition::Base);

  for (Job job : ALL_JOBS) {
    if (is_roster_import(job)) continue;  // those read a template, never a course with students
    SCOPED_TRACE(job_name(job));
    const bool exported = is_export(job);
    // The roster export writes out student texts but no course or test texts, so its quotes change
    // in the student fields alone. The other exports change them in all three groups.
    const bool students = exported || job == Job::RosterExport;
    auto expect = [](bool replaced, const std::string& original) {
      std::string text = original;
      if (replaced) std::replace(text.begin(), text.end(), '"', '\'');
      return text;
    };
    CourseData read;
    ASSERT_TRUE(read_bytes(file, job, read).ok());
    EXPECT_EQ(read.student(1).student_name, expect(students, "O\"Neil, \"Sean\""));
    EXPECT_EQ(read.student(1).homeroom, expect(students, "\"A\""));
    EXPECT_EQ(read.student(1).student_number, expect(students, "\"7\""));
    // The course says so, and the exports then write the students' texts as they are.
    EXPECT_EQ(read.student_texts_exported, students);
    EXPECT_EQ(read.school_name, expect(exported, "\"Lakeview\" C.I."));
    EXPECT_EQ(read.school_telephone, expect(exported, "555 \"0142\""));
    EXPECT_EQ(read.course_description, expect(exported, "Math \"A\""));
    // The replacement is made in the values and not in the lines. A course written back from the
    // lines therefore keeps its quotes.
    EXPECT_EQ(read.header_line(2), "\"Lakeview\" C.I.");  // the lines stay as read
    if (job != Job::RosterExport && job != Job::FinalReport && !reading(job).tests_unused) {
      EXPECT_EQ(read.test(1).test_name, expect(exported, "Q\"1\""));
      EXPECT_EQ(read.test(1).test_description, expect(exported, "The \"first\" quiz"));
      EXPECT_EQ(read.test(1).test_extra, expect(exported, "\"x\""));
    }
  }

  // The roster imports read a template and keep its texts as they are.
  clear_for_template(course, TEMPLATE_CLEARING, Edition::Base);
  for (Job job : {Job::RosterToBase, Job::RosterToPlus}) {
    CourseData read;
    ASSERT_TRUE(read_bytes(course_file_image(course, Edition::Base), job, read, 3).ok());
    EXPECT_FALSE(read.student_texts_exported);
    EXPECT_EQ(read.school_name, "\"Lakeview\" C.I.");
    EXPECT_EQ(read.course_description, "Math \"A\"");
    EXPECT_EQ(read.test(1).test_name, "Q\"1\"");
    EXPECT_EQ(read.test(1).test_description, "The \"first\" quiz");
  }
}

TEST(CourseFile, VersionTwoZeroFilesServeTheExportsAndTheConversionToTheBaseEdition) {
  const std::string file = with_line(fixtures::small_course(Edition::Base), 1, "cp");
  for (Job job : ALL_JOBS) {
    CourseData course;
    // The fixture has students, yet the roster imports are expected to name the version and not
    // the students, so the version has to be checked first.
    const CourseReadResult result = read_bytes(file, job, course);
    if (is_export(job) || job == Job::PlusToBase) {
      EXPECT_TRUE(result.ok()) << job_name(job);
      EXPECT_EQ(course.edition, Edition::Base);
    } else {
      EXPECT_EQ(result.problem.lines,
                std::vector<std::string>{"Cannot process .ORX files prior to version 2.2"})
          << job_name(job);
    }
  }
}

TEST(CourseFile, TheEditionComesFromLineOneAlone) {
  CourseData course;
  // A Plus-edition file of an older version, even under a base-edition name.
  ASSERT_TRUE(
      read_bytes(with_line(fixtures::small_course(Edition::Plus), 1, "orvp21", Edition::Plus),
                 Job::PlusToBase, course)
          .ok());
  EXPECT_EQ(course.edition, Edition::Plus);
  EXPECT_EQ(course.students.size(), 121u);
  EXPECT_EQ(course.student(91).student_name, "Dube, Thandiwe");
  // A base-edition file marked as Plus is short for the Plus layout.
  EXPECT_EQ(refusal(with_line(fixtures::small_course(Edition::Base), 1, "orvp22"), Job::AscExport),
            std::vector<std::string>{CANNOT_READ});
}

TEST(CourseFile, ARosterFillsAnExistingTemplate) {
  CourseData template_course = fixtures::small_course(Edition::Base);
  clear_for_template(template_course, TEMPLATE_CLEARING, Edition::Base);
  // Slot 50 is the tenth offline place, 50 - 40, while the counts say there are no students. The
  // name stands in the file and must not come back as a student beside the roster's.
  template_course.edit_student(50)->student_name = "Stray";  // never unpacked for a roster
  const std::string file = course_file_image(template_course, Edition::Base);

  CourseData course;
  const CourseReadResult result = read_bytes(file, Job::RosterToBase, course, 12);
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result.template_notice);
  EXPECT_EQ(TEMPLATE_NOTICE, "Proceeding, it's a template file...");
  EXPECT_EQ(course.header_line(5), "12");
  EXPECT_EQ(course.students_online, 12);
  EXPECT_EQ(course.student(50).student_name, "");
  EXPECT_EQ(course.test(2).test_name, "Unit 1");
  EXPECT_EQ(course.test_count, 4);

  // Lines 5 and 7 are added as they stand: -2 and 2 make no students.
  CourseData odd = template_course;
  // The sum is -2 + 2.4 = 0.4, which is more than none, so the file is refused. Adding the rounded
  // counts -2 and 2 would give 0 and let it pass.
  odd.header_lines[4] = "-2";
  odd.header_lines[6] = "2.4";
  EXPECT_EQ(refusal(course_file_image(odd, Edition::Base), Job::RosterToPlus),
            std::vector<std::string>{PATH + " already contains students online/offline."});
  // Too many names for a base-edition file (a Plus-edition roster import into an ORP file
  // that holds a base-edition course); as many names as it has online slots fit.
  EXPECT_EQ(
      read_bytes(file, Job::RosterToPlus, course, 41).problem.lines,
      (std::vector<std::string>{PATH + " is a base-edition file with room for 40 students online;",
                                "the roster has 41 names."}));
  // The course still held the template from the first read, so an empty table here shows that the
  // refusal cleared it.
  EXPECT_TRUE(course.students.empty());
  ASSERT_TRUE(read_bytes(file, Job::RosterToPlus, course, 40).ok());
  EXPECT_EQ(course.students_online, 40);

  EXPECT_FALSE(read_bytes(base_file(), Job::AscExport, course).template_notice);
}

TEST(CourseFile, TheExportsUseTheFirstFiftyCharactersOfTheSchoolName) {
  const std::string school(55, 'L');
  CourseData course;
  ASSERT_TRUE(read_bytes(with_line(fixtures::small_course(Edition::Base), 2, school),
                         Job::SdfExport, course)
                  .ok());
  EXPECT_EQ(course.school_name, school.substr(0, 50));
  EXPECT_EQ(course.header_line(2), school);
}

TEST(CourseFile, WriteFailuresAreReportedWithoutLines) {
  const CourseData course = fixtures::small_course(Edition::Plus);
  platform::MemoryFileSystem files;
  // A Plus-edition file runs to more than 50000 bytes, so the writing breaks off long before its
  // end. The problem then has no lines of its own, unlike a course refused before writing.
  files.fail_writes_after(1000);
  auto target = files.create("OUT.ORP");
  const Problem problem = write_course_file(*target, course, Edition::Plus);
  EXPECT_EQ(problem.kind, ProblemKind::WriteFailed);
  EXPECT_TRUE(problem.lines.empty());
}

TEST(CourseFile, ACourseThatWouldNotReadBackIsNotWritten) {
  const CourseData good = fixtures::small_course(Edition::Plus);
  const struct {
    const char* what;
    int line;
    std::string text;
    Edition edition;
    const char* why;
  } cases[] = {
      {"long line", 3, std::string(61, 't'), Edition::Plus,
       "Header line 3 is longer than 60 characters."},
      {"line end", 4, "two\r\nlines", Edition::Plus, "Header line 4 holds a line end."},
      {"end mark", 2, "\x1aSchool", Edition::Plus,
       "Header line 2 starts with an end-of-file mark."},
      {"too many online for the base edition", 5, "50", Edition::Base,
       "Its header lists 50 students online; a base-edition file has room for 40."},
  };
  for (const auto& c : cases) {
    // The course starts from the good one in each round, so a bad line from an earlier row cannot
    // be the reason for the next refusal.
    CourseData course = good;
    course.set_header_line(c.line, c.text);
    Problem problem;
    // An empty file shows that the check comes before the first byte: the target is open but has
    // received nothing.
    EXPECT_EQ(write_to_memory(course, c.edition, &problem), "") << c.what;
    EXPECT_EQ(problem.kind, ProblemKind::WriteFailed);
    EXPECT_EQ(problem.lines, (std::vector<std::string>{"Cannot write file.", c.why})) << c.what;
  }
  Problem problem;
  CourseData sixty = good;
  // 59 letters and the CR make exactly 60 characters, and the file then has CR CR LF. The reader
  // has to end the line at the CR that an LF follows and keep the first one as text.
  sixty.set_header_line(2, std::string(59, 's') + "\r");  // a CR of its own is kept
  const std::string file = write_to_memory(sixty, Edition::Plus, &problem);
  EXPECT_TRUE(problem.none());
  CourseData read;
  ASSERT_TRUE(read_bytes(file, Job::Template, read).ok());
  EXPECT_EQ(read.header_line(2), sixty.header_line(2));
}

// Puts four bytes together from the highest address down, so the lowest byte comes first in the
// file whatever the order of the machine running the test. All four bytes from `at` on must lie
// inside the file.
float real_in(const std::string& file, std::size_t at) {
  std::uint32_t bits = 0;
  for (int k = 3; k >= 0; --k)
    bits = (bits << 8) | static_cast<unsigned char>(file[at + static_cast<std::size_t>(k)]);
  return std::bit_cast<float>(bits);
}
std::int16_t int16_in(const std::string& file, std::size_t at) {
  // Each byte is made unsigned before it is shifted or joined. A low byte of 0x80 or more would
  // otherwise be extended with its sign and overwrite the high byte.
  return static_cast<std::int16_t>(static_cast<unsigned char>(file[at]) |
                                   (static_cast<unsigned char>(file[at + 1]) << 8));
}

TEST(CourseFile, TheWrittenFileHasTheSizesAndOffsetsOfTheLayout) {
  for (Edition edition : {Edition::Base, Edition::Plus}) {
    SCOPED_TRACE(edition_sizes(edition).suffix);
    CourseData course = fixtures::small_course(edition);
    // Nine header lines of 100 characters in all.
    std::size_t others = 0;
    for (int line = 1; line <= HEADER_LINE_COUNT; ++line)
      if (line != 4) others += course.header_line(line).size();
    course.set_header_line(4, std::string(100 - others, 'c'));
    const int first_offline = course.offline_slot(1);
    course.set_mark(1, 1, 12.25f);
    course.set_mark(first_offline, 3, 33.75f);
    course.edit_test(4)->weight = 1.5f;
    const std::string file = write_to_memory(course, edition);

    const std::size_t binary = 100 + 18;
    // Base edition: 118 header bytes, 5610 for the blocks, and 56 * 41 marks of 4 bytes, 9184,
    // give 14912. Plus edition: 118 + 12420 + 121 * 91 * 4 = 56582.
    EXPECT_EQ(file.size(), edition == Edition::Base ? 14912u : 56582u);
    EXPECT_EQ(file.substr(binary - 5, 5), " 17\r\n");
    if (edition == Edition::Base) {
      // The marks begin at 5610, and each test has 56 of them with slot 0 included: 5610 + (1 * 56
      // + 1) * 4 = 5838. For student 41 in test 3 it is 5610 + (3 * 56 + 41) * 4 = 6446.
      EXPECT_EQ(real_in(file, binary + 5838), 12.25f);  // student 1, test 1
      EXPECT_EQ(real_in(file, binary + 6446), 33.75f);  // student 41, test 3
    } else {
      EXPECT_EQ(real_in(file, binary + 12420 + (1 * 121 + 1) * 4), 12.25f);   // student 1, test 1
      EXPECT_EQ(real_in(file, binary + 12420 + (3 * 121 + 91) * 4), 33.75f);  // student 91, test 3
    }
    // Slot k of a block lies at position k - 1; the marks include slot 0 in both directions.
    const std::size_t s = static_cast<std::size_t>(course.student_slots());
    const std::size_t n = static_cast<std::size_t>(course.test_slots());
    const std::size_t tests =
        binary + 54 * s;  // the student blocks take 22 + 12 + 12 + 4 * 2 bytes a slot
    const std::size_t marks = tests + 66 * n;  // the test blocks 6 + 44 + 8 + 4 + 2 + 2
    // For 55 students and 40 tests this is 54 * 55 + 66 * 40 = 2970 + 2640 = 5610.
    EXPECT_EQ(marks - binary, edition == Edition::Base ? 5610u : 12420u);
    EXPECT_EQ(file.substr(binary + 22, 22), "Barros, Luis          ");
    EXPECT_EQ(file.substr(binary + 22 * s + 12 * static_cast<std::size_t>(first_offline - 1), 12),
              "B-110       ");
    EXPECT_EQ(file.substr(binary + 34 * s + 12, 12), "10000002    ");
    // The three text blocks take 22 + 12 + 12 = 46 bytes a slot, so the absences start at 46 * s,
    // and student 3 is two 16-bit numbers further on, at + 4. Each following number block begins
    // another 2 * s bytes later.
    EXPECT_EQ(int16_in(file, binary + 46 * s + 4), 4);   // absences of student 3
    EXPECT_EQ(int16_in(file, binary + 48 * s + 2), 1);   // unauthorised absences of student 2
    EXPECT_EQ(int16_in(file, binary + 50 * s + 2), 2);   // lates of student 2
    EXPECT_EQ(int16_in(file, binary + 52 * s + 2), 80);  // average of student 2
    EXPECT_EQ(file.substr(tests + 6, 6), "Unit 1");
    EXPECT_EQ(file.substr(tests + 6 * n, 44), "Description of Quiz 1" + std::string(23, ' '));
    EXPECT_EQ(file.substr(tests + 50 * n + 8, 8), "KU      ");
    // The test blocks go the same way: 6 + 44 + 8 = 58 bytes of text a slot come before the
    // weights, and test 4 is three reals further on, at + 12.
    EXPECT_EQ(real_in(file, tests + 58 * n + 12), 1.5f);              // weight of test 4
    EXPECT_EQ(int16_in(file, tests + 62 * n + 2), 40);                // maximum score of test 2
    EXPECT_EQ(int16_in(file, tests + 64 * n + 4), 7);                 // value of test 3
    EXPECT_EQ(real_in(file, marks + (2 * (s + 1) + 0) * 4), 31.25f);  // student 0, test 2
    EXPECT_EQ(real_in(file, marks + (0 * (s + 1) + 2) * 4), -7.0f);   // student 2, test 0
    EXPECT_EQ(real_in(file, file.size() - 4), 0.75f);  // student S, test N: the last bytes
  }
}

TEST(CourseFile, WhateverTheBinaryPartHoldsComesBackByteForByte) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (Edition edition : {Edition::Base, Edition::Plus}) {
    SCOPED_TRACE(edition_sizes(edition).suffix);
    const std::string good = fixtures::small_course_file(edition);
    const std::size_t binary = header_size(good);
    for (int round = 0; round < 3; ++round) {
      // Any bytes at all: blanks, double quotes, CR, LF and 0x1A in the texts, any bit
      // pattern in the numbers, texts that fill their fields to the last character.
      std::string file = good.substr(0, binary);
      const char telling[] = {' ', ' ', ' ', '"', '\r', '\n', '\x1a', '\0', '\xff'};
      for (std::size_t k = binary; k < good.size(); ++k) {
        const auto r = random();
        // One number serves three choices from separate bits: the lowest two pick the telling
        // bytes one time in four, the bits from 8 up select among them, and the bits from 16 up
        // give an arbitrary byte. The blank stands three times in the list, so that fields often
        // end in something that looks like padding.
        file += (r & 3) == 0 ? telling[(r >> 8) % sizeof telling] : static_cast<char>(r >> 16);
      }
      // These jobs keep texts as stored. An export would turn quotes and line breaks into other
      // characters, and the bytes could not match.
      for (Job job : {Job::PlusToBase, Job::BaseToPlus, Job::Template}) {
        CourseData course;
        ASSERT_TRUE(read_bytes(file, job, course).ok()) << job_name(job);
        // The course is written in the edition it was read from and not in the one the job
        // converts to, since only then can the bytes be compared.
        ASSERT_EQ(write_to_memory(course, edition), file) << job_name(job);
      }
    }
  }
}

TEST(CourseFile, EveryCutInsideTheHeaderCannotBeRead) {
  const std::string file = base_file();
  // The last cut leaves the whole header and not one byte after it, which is still too little,
  // even for the roster export that needs the fewest blocks.
  for (std::size_t cut = 0; cut <= header_size(file); ++cut) {
    for (Job job : {Job::AscExport, Job::RosterExport}) {
      ASSERT_EQ(refusal(file.substr(0, cut), job), std::vector<std::string>{CANNOT_READ}) << cut;
    }
  }
}

TEST(CourseFile, AnEndOfFileByteStartingAHeaderLineEndsTheData) {
  const CourseData course = fixtures::small_course(Edition::Base);
  for (int line = 1; line <= HEADER_LINE_COUNT; ++line) {
    // The mark stands alone in one file and before the usual text in the other: the text behind it
    // must not rescue the line.
    for (const std::string& text : {std::string("\x1a"), "\x1a" + course.header_line(line)}) {
      EXPECT_EQ(refusal(with_line(course, line, text), Job::RosterExport),
                std::vector<std::string>{CANNOT_READ})
          << line;
    }
  }
  // Anywhere else in a line it is a character like any other.
  CourseData read;
  ASSERT_TRUE(read_bytes(with_line(course, 4, "Math\x1a 9"), Job::AscExport, read).ok());
  EXPECT_EQ(read.course_description, "Math\x1a 9");
  ASSERT_TRUE(read_bytes(with_line(course, 9, "1\x1a"), Job::AscExport, read).ok());
  // The number ends where the digits do, so the mark after the 1 is left out and does not spoil
  // the value.
  EXPECT_EQ(read.header_value_9, 1);
}

TEST(CourseFile, CountsAndNumbersTheTablesCannotHoldRefuseTheFileForEveryJob) {
  const char* const ONLINE = "students online";
  const char* const TESTS = "tests";
  const char* const OFFLINE = "students offline";
  // A row without `what` expects the file to be read. A row with `what` but no `count` expects the
  // message for a negative number, which mentions neither the count nor the room. Rounding comes
  // before the check: "40.5" is 41 and refused, "-0.6" is -1 and refused, "-0.4" is 0 and fits.
  // "65536" and "-32769" would turn into 0 and 32767 in 16 bits, the first of which would pass.
  const struct {
    Edition edition;
    int line;
    const char* text;
    const char* what;  // nullptr: the file is read
    const char* count;
    int room;
  } cases[] = {
      {Edition::Base, 5, "40", nullptr, "", 0},
      {Edition::Base, 5, "41", ONLINE, "41", 40},
      {Edition::Base, 5, "40.5", ONLINE, "41", 40},
      {Edition::Base, 6, "40", nullptr, "", 0},
      {Edition::Base, 6, "41", TESTS, "41", 40},
      {Edition::Base, 7, "15", nullptr, "", 0},
      {Edition::Base, 7, "16", OFFLINE, "16", 15},
      {Edition::Plus, 5, "90", nullptr, "", 0},
      {Edition::Plus, 5, "91", ONLINE, "91", 90},
      {Edition::Plus, 6, " 90", nullptr, "", 0},
      {Edition::Plus, 6, "91", TESTS, "91", 90},
      {Edition::Plus, 7, "30", nullptr, "", 0},
      {Edition::Plus, 7, "31", OFFLINE, "31", 30},
      {Edition::Plus, 5, "32768", ONLINE, "32768", 90},
      {Edition::Base, 6, "65536", TESTS, "65536", 40},
      {Edition::Plus, 7, "99999999999", OFFLINE, "more than 999999999", 30},
      {Edition::Base, 5, "-1", ONLINE, nullptr, 0},
      {Edition::Base, 6, "-3", TESTS, nullptr, 0},
      {Edition::Plus, 7, "-0.6", OFFLINE, nullptr, 0},
      {Edition::Base, 7, "-32769", OFFLINE, nullptr, 0},
      {Edition::Base, 7, "-0.4", nullptr, "", 0},
  };
  for (const auto& c : cases) {
    const std::string file =
        with_line(fixtures::small_course(c.edition), c.line, c.text, c.edition);
    std::vector<std::string> expected = {"(accepted)"};
    if (c.what && c.count) {
      expected = {CANNOT_READ, std::string("Its header lists ") + c.count + " " + c.what + "; a " +
                                   (c.edition == Edition::Base ? "base" : "Plus") +
                                   "-edition file has room for " + std::to_string(c.room) + "."};
    } else if (c.what) {
      expected = {CANNOT_READ,
                  std::string("Its header lists a negative number of ") + c.what + "."};
    }
    for (Job job : ALL_JOBS) {
      if (is_roster_import(job)) continue;  // below: they read templates
      EXPECT_EQ(refusal(file, job), expected)
          << "line " << c.line << " \"" << c.text << "\", job " << job_name(job);
    }
  }

  // Line 9 holds a 32-bit integer, line 8 a single real.
  const std::string beyond = "Its header line 9 holds a number beyond what a course file can keep.";
  const std::string huge(39, '9');  // above the largest single real
  for (const auto& [line, text, ok] : {std::tuple<int, std::string, bool>{9, "2147483647", true},
                                       {9, "-2147483648", true},
                                       {9, "2147483647.6", false},
                                       {9, "-2147483649", false},
                                       {8, "340000000000000000000000000000000000000", true},
                                       {8, huge, false},
                                       {8, "-" + huge, false}}) {
    const std::string file = with_line(fixtures::small_course(Edition::Base), line, text);
    for (Job job : {Job::RawExport, Job::BaseToPlus, Job::FinalReport}) {
      std::vector<std::string> expected = {"(accepted)"};
      if (!ok)
        expected = {CANNOT_READ, "Its header line " + std::to_string(line) + beyond.substr(17)};
      EXPECT_EQ(refusal(file, job), expected) << text;
    }
  }

  // A template that a roster would fill: its other counts are checked after line 5 takes the
  // number of roster names.
  CourseData template_course = fixtures::small_course(Edition::Base);
  clear_for_template(template_course, TEMPLATE_CLEARING, Edition::Base);
  for (const auto& [line, text, why] :
       {std::tuple{6, "41", "Its header lists 41 tests; a base-edition file has room for 40."},
        {7, "-1", "Its header lists a negative number of students offline."}}) {
    CourseData odd = template_course;
    odd.header_lines[static_cast<std::size_t>(line - 1)] = text;
    if (line == 7) odd.header_lines[4] = "1";  // -1 and 1 add up to no students
    CourseData course;
    EXPECT_EQ(read_bytes(course_file_image(odd, Edition::Base), Job::RosterToBase, course, 5)
                  .problem.lines,
              (std::vector<std::string>{CANNOT_READ, why}));
  }
}

}  // namespace
}  // namespace orvu
