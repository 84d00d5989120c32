// ORVU's conversions (p, x), templates (t), roster exports (e, c) and roster imports (p and x
// given .ROS files) as a teacher runs them, on the sample gradebook and on courses made here.
// The course files are decoded and made in this file, field by field, apart from ORVU's own
// code; where every byte of a result is fixed, the whole file is compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";

// --- Course files, whole ------------------------------------------------------------------

struct Student {
  // Brace lists fill the fields in this order, so {"", "", "", 0, 0, 0, -1} is an empty slot whose
  // average is -1. A new field must go at the end, or those lists shift their values into the
  // wrong members.
  std::string name, homeroom, number;
  int absences = 0, unauthorised = 0, lates = 0, average = 0;
  // The defaulted comparison goes field by field. Texts are compared after decode has cut their
  // trailing blanks, so padding never makes two students differ.
  bool operator==(const Student&) const = default;
};

struct TestSlot {
  std::string name, description, extra;
  // Weights are compared exactly, without a tolerance. That works because a weight travels as its
  // four bytes and is never recalculated here.
  float weight = 0;
  int max_score = 0, value = 0;
  bool operator==(const TestSlot&) const = default;
};

// Every field of a course file. Slots are numbered as in the gradebook: students[i] is
// student slot i (0 unused), tests[j] test slot j; marks[j][i] is the mark of student slot i
// on test slot j, slot 0 included.
struct CourseFile {
  std::vector<std::string> header;  // lines 1 to 9
  // s is the number of student slots and n the number of test slots. n also divides the students:
  // slots 1 to n are for those online, and the offline ones start at n + 1. That leaves 55 - 40 =
  // 15 offline slots in the base edition and 120 - 90 = 30 in Plus.
  int s = 55, n = 40;
  std::vector<Student> students;
  std::vector<TestSlot> tests;
  // The outer index is the test slot, as in the file. The mark() accessors take the student first,
  // so mark(3, 2) is marks[2][3].
  std::vector<std::vector<float>> marks;

  float mark(int i, int j) const {
    return marks[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
  }
  float& mark(int i, int j) {
    return marks[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
  }
  Student& student(int i) { return students[static_cast<std::size_t>(i)]; }
  const Student& student(int i) const { return students[static_cast<std::size_t>(i)]; }
  TestSlot& test(int j) { return tests[static_cast<std::size_t>(j)]; }
  const TestSlot& test(int j) const { return tests[static_cast<std::size_t>(j)]; }
  // Takes the line number as counted from 1. strtod skips leading blanks and gives 0 for a text
  // without a number, so " 12" counts as 12 and an empty line as 0.
  int count(int line) const {
    return static_cast<int>(
        std::lround(std::strtod(header[static_cast<std::size_t>(line - 1)].c_str(), nullptr)));
  }
  int online() const { return count(5); }
  int test_count() const { return count(6); }
  int offline() const { return count(7); }
};

// Looks at the start of the signature only, so what follows "orvp" does not matter. A signature
// that starts differently is treated as the base edition.
bool is_plus(const std::string& signature) {
  return signature.rfind("orvp", 0) == 0;
}

// Gives the vectors one element more than there are slots, so that slot numbers serve as indexes.
// Everything is zero or empty at first. Callers that mark empty slots with -1 start at slot 1,
// which is why row 0 and column 0 of the marks stay 0.0 in the files they expect.
CourseFile empty_course(const std::string& signature) {
  CourseFile c;
  c.header = {signature, "", "", "", "0", "0", "0", "0", "0"};
  c.s = is_plus(signature) ? 120 : 55;
  c.n = is_plus(signature) ? 90 : 40;
  c.students.resize(static_cast<std::size_t>(c.s + 1));
  c.tests.resize(static_cast<std::size_t>(c.n + 1));
  c.marks.assign(static_cast<std::size_t>(c.n + 1),
                 std::vector<float>(static_cast<std::size_t>(c.s + 1), 0.0f));
  return c;
}

// Undoes the blank padding of a fixed-width field. Other bytes and leading blanks stay, so
// encoding a decoded field pads it back to the same bytes.
std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Reads the lowest byte first, whatever the byte order of the machine: the bytes 01 02 00 00 give
// 0x00000201, or 513. There is no range check, so decode compares the total size before it calls
// this.
std::uint32_t u32_at(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return v;
}
// Two bytes, low one first, taken as signed: FF FF is 65535 as an unsigned value and becomes -1,
// the figure that empty slots carry.
int int16_at(const std::string& b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(
      static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8));
}

// Nothing (an empty header) when the bytes are no course file of the size line 1 calls for.
CourseFile decode(const std::string& bytes) {
  std::size_t pos = 0;
  std::vector<std::string> header;
  // The nine header lines vary in length, so the start of the fixed-width part is known only after
  // the last of them. When the loop ends, pos is there, and the offsets below count from it.
  for (int i = 0; i < 9; ++i) {
    const std::size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) return {};
    header.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  CourseFile c = empty_course(header[0]);
  c.header = header;
  const auto s = static_cast<std::size_t>(c.s), n = static_cast<std::size_t>(c.n);
  // A student takes 22 + 12 + 12 + 4 * 2 = 54 bytes and a test 6 + 44 + 8 + 4 + 2 + 2 = 66, while
  // the marks also have a row and a column for slot 0. After the header a base file therefore
  // holds 2970 + 2640 + 9184 = 14794 bytes and a Plus file 56464. The exact match keeps the reads
  // below inside the string.
  if (bytes.size() != pos + 54 * s + 66 * n + 4 * (s + 1) * (n + 1)) return {};
  // The file keeps each field of all students together instead of one record per student. The
  // factor of s is the total width of the fields before it: in the base edition the homeroom of
  // student 2 is at 22 * 55 + 12 = 1222 bytes past pos.
  for (std::size_t i = 1; i <= s; ++i) {
    Student& st = c.students[i];
    st.name = trim_right(bytes.substr(pos + 22 * (i - 1), 22));
    st.homeroom = trim_right(bytes.substr(pos + 22 * s + 12 * (i - 1), 12));
    st.number = trim_right(bytes.substr(pos + 34 * s + 12 * (i - 1), 12));
    st.absences = int16_at(bytes, pos + 46 * s + 2 * (i - 1));
    st.unauthorised = int16_at(bytes, pos + 48 * s + 2 * (i - 1));
    st.lates = int16_at(bytes, pos + 50 * s + 2 * (i - 1));
    st.average = int16_at(bytes, pos + 52 * s + 2 * (i - 1));
  }
  // The test block starts after the 54 bytes of each student slot and is laid out the same way,
  // field by field over all n slots.
  const std::size_t t = pos + 54 * s;
  for (std::size_t j = 1; j <= n; ++j) {
    TestSlot& test = c.tests[j];
    test.name = trim_right(bytes.substr(t + 6 * (j - 1), 6));
    test.description = trim_right(bytes.substr(t + 6 * n + 44 * (j - 1), 44));
    test.extra = trim_right(bytes.substr(t + 50 * n + 8 * (j - 1), 8));
    test.weight = std::bit_cast<float>(u32_at(bytes, t + 58 * n + 4 * (j - 1)));
    test.max_score = int16_at(bytes, t + 62 * n + 2 * (j - 1));
    test.value = int16_at(bytes, t + 64 * n + 2 * (j - 1));
  }
  const std::size_t m = t + 66 * n;
  // One row for each test slot, each s + 1 marks long, and here slot 0 is stored too. In the base
  // edition the mark of student 3 on test 2 is number 2 * 56 + 3 = 115, so it starts 460 bytes
  // into the block.
  for (std::size_t j = 0; j <= n; ++j)
    for (std::size_t i = 0; i <= s; ++i)
      c.marks[j][i] = std::bit_cast<float>(u32_at(bytes, m + 4 * (j * (s + 1) + i)));
  return c;
}

// The inverse of decode: a file that decode accepts with blank-padded texts comes out byte for
// byte. The tests rely on this to compare whole files. The vectors must have the sizes
// empty_course gives them, as the loops run over every slot.
std::string encode(const CourseFile& c) {
  std::string b;
  for (const std::string& line : c.header) b += line + "\r\n";
  // Takes its own copy, because resize changes it: a short text is padded with blanks, and a
  // longer one is cut to the width so that the fields after it keep their places.
  auto text = [&b](std::string t, std::size_t width) {
    t.resize(width, ' ');
    b += t;
  };
  // The conversion to unsigned gives -1 as 0xFFFF, written FF FF, which int16_at reads back as -1.
  auto int16 = [&b](int v) {
    const auto u = static_cast<std::uint16_t>(v);
    b += static_cast<char>(u & 0xFF);
    b += static_cast<char>(u >> 8);
  };
  auto real = [&b](float f) {
    const auto u = std::bit_cast<std::uint32_t>(f);
    for (int k = 0; k < 4; ++k) b += static_cast<char>(u >> (8 * k) & 0xFF);
  };
  // The order of these loops is the layout of the file and must match the offsets in decode.
  // Moving one loop shifts every field after it, while the total size stays right and the size
  // check in decode would not notice.
  for (int i = 1; i <= c.s; ++i) text(c.student(i).name, 22);
  for (int i = 1; i <= c.s; ++i) text(c.student(i).homeroom, 12);
  for (int i = 1; i <= c.s; ++i) text(c.student(i).number, 12);
  for (int i = 1; i <= c.s; ++i) int16(c.student(i).absences);
  for (int i = 1; i <= c.s; ++i) int16(c.student(i).unauthorised);
  for (int i = 1; i <= c.s; ++i) int16(c.student(i).lates);
  for (int i = 1; i <= c.s; ++i) int16(c.student(i).average);
  for (int j = 1; j <= c.n; ++j) text(c.test(j).name, 6);
  for (int j = 1; j <= c.n; ++j) text(c.test(j).description, 44);
  for (int j = 1; j <= c.n; ++j) text(c.test(j).extra, 8);
  for (int j = 1; j <= c.n; ++j) real(c.test(j).weight);
  for (int j = 1; j <= c.n; ++j) int16(c.test(j).max_score);
  for (int j = 1; j <= c.n; ++j) int16(c.test(j).value);
  for (int j = 0; j <= c.n; ++j)
    for (int i = 0; i <= c.s; ++i) real(c.mark(i, j));
  return b;
}

// A class of `online` students online, `offline` offline and `tests` tests, every field in
// use distinct, leftovers in the slots beyond the counts, figures in the slot-0 row and column.
CourseFile make_class(const std::string& signature, int online, int offline, int tests) {
  CourseFile c = empty_course(signature);
  // The count of students online gets a leading blank and the other two counts do not. A
  // conversion has to keep the blank, since the whole header line is compared.
  c.header = {signature,
              "Lakeview Collegiate Institute",
              "(555) 555-0142",
              "History, Grade 10",
              " " + std::to_string(online),
              std::to_string(tests),
              std::to_string(offline),
              "2.5",
              "1996"};
  // The remainders make the figures differ between neighbouring slots, so a student copied from
  // the wrong slot, or two figures exchanged, shows up in most comparisons. Slot 12, for example,
  // gets 5 absences, 0 unauthorised, 0 lates and an average of 67.
  auto fill = [&c](int slot, const std::string& name) {
    c.student(slot) = {name,
                       "HR" + std::to_string(slot % 9),
                       std::to_string(3041000 + slot),
                       slot % 7,
                       slot % 3,
                       slot % 4,
                       55 + slot % 40};
  };
  // Strays go into every slot first, and the students in use then overwrite theirs. With 12
  // online, slot 13 keeps "Stray 13", which shows whether ORVU clears or wrongly carries over what
  // lies beyond the counts.
  for (int i = 1; i <= c.s; ++i) fill(i, "Stray " + std::to_string(i));
  for (int i = 1; i <= online; ++i) fill(i, "Pupil, No. " + std::to_string(i));
  for (int k = 1; k <= offline; ++k) fill(c.n + k, "Away, No. " + std::to_string(k));
  for (int j = 1; j <= c.n; ++j)
    c.test(j) = {"Q" + std::to_string(j),
                 "Quiz on chapter " + std::to_string(j),
                 "K/U",
                 0.25f * static_cast<float>(j),
                 10 + j,
                 j};
  // Leftover marks start at 500, far above the marks in use in the classes made here, so one that
  // slips into a result is easy to tell.
  for (int j = 0; j <= c.n; ++j)
    for (int i = 0; i <= c.s; ++i) c.mark(i, j) = 500.0f + static_cast<float>(i + j);
  for (int j = 1; j <= tests; ++j) {
    // Where i * j is a multiple of 5 the mark is -2, so a negative mark has to survive as well.
    // Otherwise student 3 has 3 + 0.5 * 2 = 4 on test 2. Halves and quarters are exact in a float,
    // which allows comparing marks for equality.
    for (int i = 1; i <= online; ++i) c.mark(i, j) = (i * j) % 5 == 0 ? -2.0f : i + 0.5f * j;
    for (int k = 1; k <= offline; ++k) c.mark(c.n + k, j) = 50.0f + k + 0.25f * j;
  }
  return c;
}

// The students online and offline, the tests in use and their marks: what a conversion
// there and back must give again.
void expect_same_class(const CourseFile& got, const CourseFile& want) {
  // decode reports failure by an empty header, and the loop below would then index past its end.
  // ASSERT leaves this function only; the calling test goes on.
  ASSERT_FALSE(got.header.empty());
  for (int line = 2; line <= 9; ++line)
    EXPECT_EQ(got.header[static_cast<std::size_t>(line - 1)],
              want.header[static_cast<std::size_t>(line - 1)]);
  // The offline students sit at different slot numbers in the two editions: the first is at 41 in
  // a base file and at 91 in a Plus file. Pairing the slots lets the same checks serve both.
  std::vector<std::pair<int, int>> slots;  // (slot in got, slot in want)
  for (int i = 1; i <= want.online(); ++i) slots.push_back({i, i});
  for (int k = 1; k <= want.offline(); ++k) slots.push_back({got.n + k, want.n + k});
  for (const auto& [g, w] : slots) {
    EXPECT_EQ(got.student(g), want.student(w)) << g;
    // ASSERT stops at the first wrong mark, since a shifted block would otherwise report thousands
    // of them.
    for (int j = 1; j <= want.test_count(); ++j)
      ASSERT_EQ(got.mark(g, j), want.mark(w, j)) << g << "," << j;
  }
  for (int j = 1; j <= want.test_count(); ++j) EXPECT_EQ(got.test(j), want.test(j)) << j;
}

// --- Running ORVU -------------------------------------------------------------------------

// A fresh folder of its own for each test (tests run side by side), with these files.
std::string folder(const std::string& name, const std::map<std::string, std::string>& files = {}) {
  // The test's name is part of the folder's, so this can be called only while a test runs: outside
  // one, current_test_info() gives null. Two calls with the same name in one test ask for the same
  // folder, as the loops with "read_back" and "samples_back" do.
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string dir = make_scratch_dir("convert_" + test + "_" + name);
  for (const auto& [file, bytes] : files) write_file(dir + "/" + file, bytes);
  return dir;
}

// The tests write, rename and remove files, so they work on copies and leave the sample folder as
// it is. Subfolders are not copied.
std::string samples_folder(const std::string& name) {
  const std::string dir = folder(name);
  for (const auto& entry : fs::directory_iterator(ORVU_SAMPLES_DIR))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
  return dir;
}

// The map sorts by file name in byte order, so lists compared with names_in must be written in
// that order. Subfolders are passed over.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = read_file(entry.path().string());
  return files;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : snapshot(dir)) names.push_back(name);
  return names;
}

// An empty `keys` means the test types nothing. The runs below show that the Y/N questions are
// then answered Y, so a test has to pass "N" to refuse.
Captured orvu(const std::string& dir, const std::vector<std::string>& args,
              const std::string& keys = "") {
  return run_captured(ORVU, args, dir, keys);
}

// True when `lines` appear in the output in this order, each as a whole line.
::testing::AssertionResult shows(const Captured& run, const std::vector<std::string>& lines) {
  // The line end put before the output lets its first line match like the others. After a hit the
  // search resumes just behind the line end that opens the line, not the one that closes it,
  // because the closing one also opens the next line. Other lines may stand between the expected
  // ones.
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = ("\n" + run.out).find("\n" + line + "\n", at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing line \"" << line << "\" in:\n" << run.out;
    at = found + 1;
  }
  return ::testing::AssertionSuccess();
}

// ORVU's own reader takes the course file whole: a conversion of a copy reads every block of
// it and refuses nothing as unreadable.
void expect_orvu_reads(const std::string& dir, const std::string& name) {
  // Works in a folder holding just the copy, so that no earlier target can cancel the conversion
  // before it has read the file. The exit status is not looked at; the messages decide.
  const std::string copy = folder("read_back");
  fs::copy_file(fs::path(dir) / name, fs::path(copy) / name);
  const bool plus = name.substr(name.size() - 3) == "ORP";
  const Captured run = orvu(copy, {name, plus ? "x" : "p"});
  EXPECT_EQ(run.out.find("Cannot read"), std::string::npos) << name << "\n" << run.out;
  EXPECT_EQ(run.out.find("Unrecognized"), std::string::npos) << name << "\n" << run.out;
  EXPECT_TRUE(shows(run, {"Reading " + name + "...", "Processing..."})) << name;
}

// The last line ends with the answer as ORVU shows it when no key is given, so this list suits
// runs called without `keys`.
const std::vector<std::string> CAUTION = {
    "CAUTION! When converting from .ORX to .ORP or from .ORP to .ORX,",
    "NOTES FILES ARE NOT CONVERTED! If you have been using the Notes",
    "editor, and need to convert from ORV to ORV Plus or vice versa,",
    "and you wish to still access the information in Notes files, you must",
    "first run ORV (or ORV Plus) and EXPORT Notes data to ASCII text",
    "format before deleting the original file, or better still, just keep",
    "the original ORX/ORP file so the Notes data can still be accessed.",
    "Do you wish to continue with this conversion(s)? [Y/N] Y",
};

// --- Conversion ---------------------------------------------------------------------------

// What a conversion makes of `source` in the edition of `signature`, every byte of it.
CourseFile converted(const CourseFile& source, const std::string& signature) {
  // Starts from an empty course, so the marks of slot 0 are 0.0 in the result whatever the source
  // has there.
  CourseFile c = empty_course(signature);
  c.header = source.header;
  c.header[0] = signature;
  for (int i = 1; i <= c.s; ++i) c.student(i) = {"", "", "", 0, 0, 0, -1};
  // Students online keep their slot numbers. Those offline keep their place behind the edition's
  // own n, so base slot 41 becomes Plus slot 91 and the reverse. The strays in other slots are
  // left behind.
  for (int i = 1; i <= source.online(); ++i) c.student(i) = source.student(i);
  for (int k = 1; k <= source.offline(); ++k) c.student(c.n + k) = source.student(source.n + k);
  for (int j = 1; j <= c.n; ++j) {
    // Name, description, extra and weight are carried over even for slots beyond the tests in use,
    // while their maximum and value become -1. From base to Plus, slots 41 to 90 have no source
    // and keep empty texts and a weight of 0.
    if (j <= source.n) c.test(j) = source.test(j);
    if (j > source.test_count()) c.test(j).max_score = c.test(j).value = -1;
  }
  for (int j = 1; j <= c.n; ++j)
    for (int i = 1; i <= c.s; ++i) c.mark(i, j) = -1.0f;
  for (int j = 1; j <= source.test_count(); ++j) {
    for (int i = 1; i <= source.online(); ++i) c.mark(i, j) = source.mark(i, j);
    for (int k = 1; k <= source.offline(); ++k) c.mark(c.n + k, j) = source.mark(source.n + k, j);
  }
  return c;
}

TEST(OrvuConvert, TwelveOnlineAndThreeOfflineToPlusAndBack) {
  const CourseFile source = make_class("ab", 12, 3, 9);
  const std::string dir = folder("there", {{"HIST10.ORX", encode(source)}});
  const Captured there = orvu(dir, {"HIST10.ORX", "p"});
  EXPECT_EQ(there.status, 0) << there.out;
  std::vector<std::string> expected = CAUTION;
  for (const char* line :
       {"Reading HIST10.ORX...", "Processing...", "Writing HIST10.ORP...", "Done!"})
    expected.push_back(line);
  EXPECT_TRUE(shows(there, expected));

  const std::string plus_bytes = read_file(dir + "/HIST10.ORP");
  EXPECT_EQ(plus_bytes, encode(converted(source, "orvp22")));
  const CourseFile plus = decode(plus_bytes);
  // A file that fails to decode comes back with the default n of 40 and no students, so this stops
  // the test before the slots below are read.
  ASSERT_EQ(plus.n, 90);
  EXPECT_EQ(plus.student(91).name, "Away, No. 1");
  EXPECT_EQ(plus.student(93).name, "Away, No. 3");
  for (int i = 13; i <= 120; ++i) {
    if (i < 91 || i > 93) {
      EXPECT_EQ(plus.student(i), (Student{"", "", "", 0, 0, 0, -1})) << i;
    }
  }
  for (int i = 1; i <= 120; ++i)
    for (int j = 10; j <= 90; ++j) ASSERT_EQ(plus.mark(i, j), -1.0f) << i << "," << j;
  EXPECT_EQ(read_file(dir + "/HIST10.ORX"), encode(source));  // the source as it was

  // The file name is given in small letters while the file and the expected messages have
  // capitals, so this run also checks that names are matched without regard to case.
  const std::string back_dir = folder("back", {{"HIST10.ORP", plus_bytes}});
  const Captured back = orvu(back_dir, {"hist10.orp", "x"});
  EXPECT_TRUE(shows(back, {"Writing HIST10.ORX...", "Done!"}));
  const CourseFile round = decode(read_file(back_dir + "/HIST10.ORX"));
  EXPECT_EQ(round.header[0], "ab");
  expect_same_class(round, source);
  // The source had figures from 500 up in row 0 and column 0, and expect_same_class does not look
  // there. A conversion must leave zeros.
  for (int j = 0; j <= 40; ++j) EXPECT_EQ(round.mark(0, j), 0.0f);
  for (int i = 0; i <= 55; ++i) EXPECT_EQ(round.mark(i, 0), 0.0f);
  EXPECT_EQ(encode(round), encode(converted(plus, "ab")));
}

TEST(OrvuConvert, TheCautionMustBeAnsweredY) {
  const std::string dir = folder("caution", {{"HIST10.ORX", encode(make_class("ab", 3, 0, 2))}});
  const Captured no = orvu(dir, {"HIST10.ORX", "p"}, "N");
  EXPECT_EQ(no.status, 2);  // nothing done, as the script is told
  EXPECT_NE(no.out.find("Do you wish to continue with this conversion(s)? [Y/N] N"),
            std::string::npos);
  // The question comes before the first file is opened, so after an N there is neither a "Reading"
  // line nor a new file.
  EXPECT_EQ(no.out.find("Reading"), std::string::npos) << no.out;
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"HIST10.ORX"});

  // At a terminal the question waits for a key; Y goes on.
  PtySession terminal(ORVU, {"HIST10.ORX", "p"}, dir);
  ASSERT_TRUE(terminal.read_until("[Y/N] "));
  // A key typed before the question is asked is type-ahead, which the question discards; a
  // person answers once it is there.
  terminal.read_for(0.2);
  terminal.send("y");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_NE(strip_escapes(terminal.output()).find("Done!"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir + "/HIST10.ORP"));
}

TEST(OrvuConvert, ClassesTooLargeForTheBaseEdition) {
  // Each of A to D breaks one limit of the base edition, which is 40 online, 15 offline and 40
  // tests; B is far over the first. E stands exactly at all three, so a check that refused a full
  // class would fail here.
  const std::string dir =
      folder("too_large", {{"A.ORP", encode(make_class("orvp22", 41, 2, 5))},
                           {"B.ORP", encode(make_class("orvp22", 52, 5, 5))},
                           {"C.ORP", encode(make_class("orvp22", 30, 16, 5))},
                           {"D.ORP", encode(make_class("orvp22", 10, 0, 45))},
                           {"E.ORP", encode(make_class("orvp22", 40, 15, 40))}});
  const Captured run = orvu(dir, {"*.ORP", "x"});
  EXPECT_EQ(run.status, 3) << run.out;  // E converted, the others passed over
  EXPECT_TRUE(shows(
      run,
      {"Reading A.ORP...", "Can't do it -- more than 40 students online in A.ORP",
       "First move 2 students offline.", "Reading B.ORP...",
       "Can't do it -- more than 40 students online in B.ORP", "Reading C.ORP...",
       "Can't do it -- more than 15 students offline in C.ORP", "First move 2 students online.",
       "Reading D.ORP...", "Can't do it -- more than 40 tests in D.ORP",
       "Suggestion: First consolidate all test marks by",
       "using the `Duplicate an existing roster' method.", "Then try again.", "Reading E.ORP...",
       "Writing E.ORX...", "Done!"}));
  // B has no suggestion: moving 13 students offline would overfill the offline slots.
  const std::size_t b = run.out.find("students online in B.ORP\n");
  // Both searches start after B's refusal and must end at the same place, which is the suggestion
  // for C. Had B been given one, the first search would have stopped earlier.
  EXPECT_EQ(run.out.substr(b).find("First move"),
            run.out.substr(b).find("First move 2 students online."));
  EXPECT_EQ(run.out.find("Writing A.ORX"), std::string::npos);
  EXPECT_EQ(names_in(dir),
            (std::vector<std::string>{"A.ORP", "B.ORP", "C.ORP", "D.ORP", "E.ORP", "E.ORX"}));
  expect_same_class(decode(read_file(dir + "/E.ORX")), decode(read_file(dir + "/E.ORP")));
}

TEST(OrvuConvert, AnExistingTargetCancelsTheConversion) {
  const std::string old_target = encode(make_class("orvp22", 1, 0, 1));
  // The target exists under a small-letter name, while ORVU would write HIST10.ORP. On a system
  // that tells the two apart, the existing file still has to be recognised and left alone.
  const std::string dir = folder(
      "exists", {{"HIST10.ORX", encode(make_class("ab", 3, 0, 2))}, {"hist10.orp", old_target}});
  const Captured run = orvu(dir, {"HIST10.ORX", "p"});
  EXPECT_TRUE(shows(run, {"HIST10.ORP already exists.", "Conversion cancelled."}));
  EXPECT_EQ(run.out.find("Done!"), std::string::npos);
  EXPECT_EQ(read_file(dir + "/hist10.orp"), old_target);
}

TEST(OrvuConvert, EverySampleThereAndBack) {
  const std::string dir = samples_folder("samples_there");
  const auto before = snapshot(dir);
  // The second run also meets the .ORP files the first one made. Their .ORX sources are still
  // there, so those conversions are cancelled, and the comparison with `before` shows that no
  // sample was overwritten.
  orvu(dir, {"*.ORX", "p"});
  orvu(dir, {"*.ORP", "x"});
  const auto after = snapshot(dir);
  for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name;

  int round_trips = 0;
  for (const auto& [name, bytes] : before) {
    const std::string suffix = name.substr(name.size() - 3);
    if (suffix != "ORX" && suffix != "ORP") continue;
    const std::string other = name.substr(0, name.size() - 3) + (suffix == "ORX" ? "ORP" : "ORX");
    if (!after.count(other)) continue;  // refused: too old, or too large for the base edition
    const std::string back_dir = folder("samples_back");
    // Only the converted file goes into the new folder. With the original beside it, the way back
    // would be cancelled because its target exists.
    write_file(back_dir + "/" + other, after.at(other));
    orvu(back_dir, {other, suffix == "ORX" ? "x" : "p"});
    SCOPED_TRACE(name);
    const CourseFile round = decode(read_file(back_dir + "/" + name));
    expect_same_class(round, decode(bytes));
    expect_orvu_reads(dir, other);
    ++round_trips;
  }
  // Every sample but the version-2.0 file, the class of 52 and the class of 44 tests.
  EXPECT_EQ(round_trips, 7);
  for (const char* refused : {"FRE-1D1.ORP", "GEOG101.ORX", "LAW-4M1.ORX"})
    EXPECT_FALSE(after.count(refused)) << refused;
}

// --- Templates ----------------------------------------------------------------------------

// What a template makes of `source`, every byte of it.
CourseFile template_of(const CourseFile& source) {
  CourseFile t = source;
  t.header[4] = "0";
  t.header[6] = "0";
  for (int i = 1; i <= t.s; ++i) t.student(i) = {"", "", "", 0, 0, 0, -1};
  for (int j = 1; j <= t.n; ++j) {
    t.test(j).extra = "";
    t.test(j).value = -1;
    for (int i = 1; i <= t.s; ++i) t.mark(i, j) = -1.0f;
  }
  return t;
}

TEST(OrvuTemplate, MarkersOneAfterTheOther) {
  const std::string dir = samples_folder("template");
  const std::string source = read_file(dir + "/MATH1G1.ORX");
  const Captured first = orvu(dir, {"MATH1G1.ORX", "t"});
  EXPECT_TRUE(shows(
      first, {"Reading MATH1G1.ORX...", "Processing...", "Writing MATH1G1@.ORX...", "Done!"}));
  const std::string expected = encode(template_of(decode(source)));
  EXPECT_EQ(read_file(dir + "/MATH1G1@.ORX"), expected);
  const CourseFile t = decode(expected);
  EXPECT_EQ(t.header[5], decode(source).header[5]);  // the number of tests stays
  EXPECT_EQ(t.test(3),
            (TestSlot{decode(source).test(3).name, decode(source).test(3).description, "",
                      decode(source).test(3).weight, decode(source).test(3).max_score, -1}));

  const Captured second = orvu(dir, {"MATH1G1.ORX", "t"});
  EXPECT_TRUE(shows(second, {"MATH1G1@.ORX already exists.", "Writing MATH1G1#.ORX...", "Done!"}));
  // The second template is made from the same untouched source, so it must equal the first; only
  // the marker in its name differs.
  EXPECT_EQ(read_file(dir + "/MATH1G1#.ORX"), expected);
  EXPECT_EQ(read_file(dir + "/MATH1G1.ORX"), source);
  expect_orvu_reads(dir, "MATH1G1@.ORX");

  // A template is no source for another: it has no students.
  const Captured again = orvu(dir, {"MATH1G1?.ORX", "t"});
  EXPECT_TRUE(shows(again, {"MATH1G1#.ORX already qualifies as a template file",
                            "(no students online or offline)."}));
}

TEST(OrvuTemplate, PlusEditionAndRefusals) {
  const CourseFile no_tests = make_class("ab", 5, 0, 0);
  const std::string dir = folder(
      "template_plus",
      {{"BIO.ORP", encode(make_class("orvp22", 60, 4, 70))}, {"NOTESTS.ORX", encode(no_tests)}});
  const Captured plus = orvu(dir, {"BIO.ORP", "t"});
  EXPECT_TRUE(shows(plus, {"Writing BIO@.ORP...", "Done!"}));
  // make_class gives the same course for the same arguments, so calling it again stands for the
  // source that was written to the folder.
  EXPECT_EQ(read_file(dir + "/BIO@.ORP"), encode(template_of(make_class("orvp22", 60, 4, 70))));
  const Captured refused = orvu(dir, {"NOTESTS.ORX", "t"});
  EXPECT_TRUE(shows(refused, {"No tests in NOTESTS.ORX"}));
  EXPECT_FALSE(fs::exists(dir + "/NOTESTS@.ORX"));
}

// --- Rosters ------------------------------------------------------------------------------

std::string roster_of_names(int count) {
  // The names contain a comma but no quotes. In this form the comma is part of the name and does
  // not separate fields, so an import must give "Pupil, No. 1" with an empty homeroom.
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "Pupil, No. " + std::to_string(i) + "\r\n";
  return bytes;
}

TEST(OrvuRoster, ExportInBothForms) {
  const std::string dir = samples_folder("roster_export");
  const CourseFile eng = decode(read_file(dir + "/ENG-2G2.ORX"));
  const Captured e = orvu(dir, {"ENG-2G2.ORX", "e"});
  EXPECT_TRUE(
      shows(e, {"Reading ENG-2G2.ORX...", "Processing...", "Writing ENG-2G2.ROS...", "Done!"}));
  std::string fixed, quoted;
  for (int i = 1; i <= eng.online(); ++i) {
    // A double quote encloses the strings in the quoted form, so one inside a name would end it
    // early. Both forms are expected to replace it with an apostrophe, and the search for "Wong,
    // Li 'Lily'" makes sure the sample contains such a name.
    auto apostrophes = [](std::string s) {
      std::replace(s.begin(), s.end(), '"', '\'');
      return s;
    };
    const Student& st = eng.student(i);
    std::string line = apostrophes(st.name);
    // Resizing to the running total lines up the columns: the homeroom starts at 22, the number at
    // 34, and the line is 46 bytes long before its line end.
    line.resize(22, ' ');
    line += apostrophes(st.homeroom);
    line.resize(34, ' ');
    line += apostrophes(st.number);
    line.resize(46, ' ');
    fixed += line + "\r\n";
    quoted += "\"" + apostrophes(st.name) + "\",\"" + apostrophes(st.homeroom) + "\",\"" +
              apostrophes(st.number) + "\"\r\n";
  }
  EXPECT_EQ(read_file(dir + "/ENG-2G2.ROS"), fixed);
  EXPECT_NE(fixed.find("Wong, Li 'Lily'"), std::string::npos);

  const Captured refused = orvu(dir, {"ENG-2G2.ORX", "c"});
  EXPECT_TRUE(shows(refused, {"Cannot proceed -- ENG-2G2.ROS already exists."}));
  EXPECT_EQ(read_file(dir + "/ENG-2G2.ROS"), fixed);
  // Both switches write to the same .ROS name, so the first export has to go before the second
  // form can be made.
  fs::remove(dir + "/ENG-2G2.ROS");
  orvu(dir, {"ENG-2G2.ORX", "c"});
  EXPECT_EQ(read_file(dir + "/ENG-2G2.ROS"), quoted);

  // A class without students online gives an empty roster.
  const std::string empty =
      folder("roster_empty", {{"NONE.ORX", encode(make_class("ab", 0, 2, 3))}});
  // The two students offline are not exported: the roster lists those online only.
  const Captured none = orvu(empty, {"NONE.ORX", "e"});
  EXPECT_TRUE(shows(none, {"Writing NONE.ROS...", "Done!"}));
  EXPECT_EQ(read_file(empty + "/NONE.ROS"), "");
}

TEST(OrvuRoster, BothFormsComeBackThroughTheImport) {
  for (const std::string sw : {"e", "c"}) {
    // 90 online fills every online slot of the Plus edition, so the way back also tests the
    // largest roster it takes. Only name, homeroom and number are compared, as a roster holds
    // nothing else.
    const CourseFile source = make_class("orvp22", 90, 2, 4);
    const std::string dir = folder("roster_round_" + sw, {{"BIG.ORP", encode(source)}});
    orvu(dir, {"BIG.ORP", sw});
    const std::string roster = read_file(dir + "/BIG.ROS");
    const std::string import_dir = folder("roster_import_" + sw, {{"BIG.ROS", roster}});
    const Captured run = orvu(import_dir, {"BIG.ROS", "p"});
    EXPECT_TRUE(shows(run, {"Reading BIG.ROS...", "Writing BIG.ORP...", "Done!"}));
    const CourseFile back = decode(read_file(import_dir + "/BIG.ORP"));
    ASSERT_EQ(back.online(), 90);
    for (int i = 1; i <= 90; ++i) {
      EXPECT_EQ(back.student(i).name, source.student(i).name);
      EXPECT_EQ(back.student(i).homeroom, source.student(i).homeroom);
      EXPECT_EQ(back.student(i).number, source.student(i).number);
    }
    EXPECT_EQ(read_file(import_dir + "/BIG.ROS"), roster);
  }
}

// What an import of these students into a new course of the edition makes, every byte.
CourseFile new_course(const std::string& signature, const std::vector<Student>& students) {
  CourseFile c = empty_course(signature);
  c.header = {signature,
              "<<NO SCHOOL NAME YET>>",
              "<<NO TEL YET>>",
              "<<NO COURSE DESCRIPTION YET>>",
              std::to_string(students.size()),
              "0",
              "0",
              "0",
              "0"};
  // Every slot gets an average of -1, those of the imported students too. The loop below then
  // copies three texts only, so figures in `students` are ignored and absences and lates stay 0.
  for (int i = 1; i <= c.s; ++i) c.student(i).average = -1;
  for (std::size_t i = 0; i < students.size(); ++i) {
    // The list counts from 0 and the slots from 1, so the first student goes to slot 1.
    c.student(static_cast<int>(i + 1)).name = students[i].name;
    c.student(static_cast<int>(i + 1)).homeroom = students[i].homeroom;
    c.student(static_cast<int>(i + 1)).number = students[i].number;
  }
  for (int j = 1; j <= c.n; ++j) {
    c.test(j).max_score = c.test(j).value = -1;
    for (int i = 1; i <= c.s; ++i) c.mark(i, j) = -1.0f;
  }
  return c;
}

TEST(OrvuRoster, ImportIntoNewCourses) {
  // The blank lines after the fortieth name must not count as students, or this roster would be
  // refused. 41 names is the smallest roster too large for the base edition.
  const std::string dir = folder("import_new", {{"FORTY.ROS", roster_of_names(40) + "\r\n  \r\n"},
                                                {"FORTY1.ROS", roster_of_names(41)},
                                                {"NINETY.ROS", roster_of_names(90)}});
  const Captured x = orvu(dir, {"*.ROS", "x"});
  EXPECT_TRUE(shows(x, {"Reading FORTY.ROS...", "Writing FORTY.ORX...", "Reading FORTY1.ROS...",
                        "There are more than 40 names in FORTY1.ROS", "Try the next file? (Y/N) Y",
                        "Reading NINETY.ROS...", "There are more than 40 names in NINETY.ROS"}));
  // A refusal of the last file ends the run there, without the closing line.
  EXPECT_EQ(x.out.find("Done!"), std::string::npos);
  std::vector<Student> forty;
  for (int i = 1; i <= 40; ++i) forty.push_back({"Pupil, No. " + std::to_string(i), "", ""});
  EXPECT_EQ(read_file(dir + "/FORTY.ORX"), encode(new_course("ab", forty)));
  EXPECT_FALSE(fs::exists(dir + "/FORTY1.ORX"));
  EXPECT_FALSE(fs::exists(dir + "/NINETY.ORX"));
  expect_orvu_reads(dir, "FORTY.ORX");

  const Captured p = orvu(dir, {"NINETY.ROS", "p"});
  EXPECT_TRUE(shows(p, {"Writing NINETY.ORP...", "Done!"}));
  std::vector<Student> ninety;
  for (int i = 1; i <= 90; ++i) ninety.push_back({"Pupil, No. " + std::to_string(i), "", ""});
  // Plus edition too: empty test slots, whatever course the run read before.
  EXPECT_EQ(read_file(dir + "/NINETY.ORP"), encode(new_course("orvp22", ninety)));
  expect_orvu_reads(dir, "NINETY.ORP");
}

TEST(OrvuRoster, TheSampleRostersInBothForms) {
  const std::string dir = samples_folder("import_samples");
  const Captured run = orvu(dir, {"*.ROS", "p"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(shows(run, {"Writing DRA-1O1.ORP...", "Writing MUS-2A1.ORP...", "Done!"}));
  const CourseFile music = decode(read_file(dir + "/MUS-2A1.ORP"));
  EXPECT_EQ(music.student(1), (Student{"Acheampong, Kwame", "C-309", "304107919", 0, 0, 0, -1}));
  EXPECT_EQ(music.student(3).name, "C\x93t\x82, \x90milie");  // code page 437 as it stands
  for (const char* name : {"DRA-1O1.ORP", "MUS-2A1.ORP"}) expect_orvu_reads(dir, name);
}

TEST(OrvuRoster, RostersThatAreRefused) {
  const std::string dir =
      folder("import_refused",
             {{"A1.ROS", "\"Smith, John\",\"A-309\r\n"},
              {"A2.ROS", "\"Smith, John\"\r\nWong, Lily\r\n"},
              {"A3.ROS", "Smith, John\r\nO\"Neil, Mary\r\n"},
              {"A4.ROS", "\"Smith, John\"\r\n\"Wong, Lily\"\r\n\"Smith, John\",\"B-1\"\r\n"},
              {"A5.ROS", "\"  \",\"A-309\"\r\n"},
              {"A6.ROS", "\r\n   \r\n"},
              {"A7.ROS", "Smith, John\r\nSMITH, JOHN\r\nLast, No Line End"}});
  const Captured run = orvu(dir, {"*.ROS", "x"});
  const std::vector<std::string> quotes = {"Each string must be enclosed in double quotes, e.g.:",
                                           "\"Smith, John\",\"A-309\",\"12345678\""};
  std::vector<std::string> expected = {"Reading A1.ROS..."};
  expected.insert(expected.end(), quotes.begin(), quotes.end());
  expected.push_back("Reading A2.ROS...");
  expected.insert(expected.end(), quotes.begin(), quotes.end());
  for (const char* line :
       {"Reading A3.ROS...", "Must use either quotes or no quotes, not a combination.",
        "Reading A4.ROS...", "A4.ROS contains more than one: Smith, John", "Reading A5.ROS...",
        "There is a blank line in the file.", "Reading A6.ROS...", "A6.ROS is an empty file.",
        "Reading A7.ROS...", "Writing A7.ORX...", "Done!"})
    expected.push_back(line);
  EXPECT_TRUE(shows(run, expected));
  // Only the last roster made a course: capitals count, and the last line is read without
  // a line end.
  const CourseFile a7 = decode(read_file(dir + "/A7.ORX"));
  EXPECT_EQ(a7.online(), 3);
  EXPECT_EQ(a7.student(2).name, "SMITH, JOHN");
  EXPECT_EQ(a7.student(3).name, "Last, No Line End");
  for (int k = 1; k <= 6; ++k)
    EXPECT_FALSE(fs::exists(dir + "/A" + std::to_string(k) + ".ORX")) << k;
}

TEST(OrvuRoster, ARosterTypedInAnEditorOfTheseSystems) {
  // UTF-8, LF line ends, no line end after the last line, in a folder with blanks and
  // accents; the second roster has a character the gradebook's code page lacks.
  const std::string dir = folder("editor");
  const std::string notes = dir + "/Mes Notes/\xc3\x89t\xc3\xa9 2027";
  fs::create_directories(notes);
  const std::string typed =
      "\"C\xc3\xb4t\xc3\xa9, \xc3\x89milie\",\"A-101\",\"304100001\"\n"
      "\"Zhou, L\xc3\xad\",\"A-101\",\"304100002\"\n"
      "\"Baker, Bob\",\"A-2\",\"2\"";
  write_file(notes + "/NEWCLASS.ROS", typed);
  write_file(notes + "/EURO.ROS", "Smith, John\nPetrov, \xd0\x98van\n");
  // The y answers the question after EURO.ROS is refused. That roster is met first, so without
  // going on NEWCLASS.ROS would never be read.
  const Captured run = orvu(dir, {"Mes Notes/\xc3\x89t\xc3\xa9 2027/*.ROS", "x"}, "y");
  EXPECT_TRUE(shows(run, {"Reading Mes Notes/\xc3\x89t\xc3\xa9 2027/EURO.ROS...",
                          "Line 2 of Mes Notes/\xc3\x89t\xc3\xa9 2027/EURO.ROS holds \"\xd0\x98\" "
                          "(U+0418), a character the gradebook cannot store.",
                          "Try the next file? (Y/N) Y",
                          "Reading Mes Notes/\xc3\x89t\xc3\xa9 2027/NEWCLASS.ROS...",
                          "Writing Mes Notes/\xc3\x89t\xc3\xa9 2027/NEWCLASS.ORX...", "Done!"}));
  EXPECT_EQ(run.status, 3) << run.out;
  EXPECT_FALSE(fs::exists(notes + "/EURO.ORX"));
  EXPECT_EQ(read_file(notes + "/NEWCLASS.ROS"), typed);
  // Stored in the gradebook's code page, every student there, the last one too.
  EXPECT_EQ(read_file(notes + "/NEWCLASS.ORX"),
            encode(new_course("ab", {{"C\x93t\x82, \x90milie", "A-101", "304100001"},
                                     {"Zhou, L\xa1", "A-101", "304100002"},
                                     {"Baker, Bob", "A-2", "2"}})));
  // A roster ORVU exports reads as before: the same students from the code page's bytes.
  fs::rename(notes + "/NEWCLASS.ORX", notes + "/OLD.ORX");
  // The course is renamed first and its roster afterwards, so that AGAIN.ORX does not exist yet
  // and the import makes a new course. Otherwise it would meet the one that already holds
  // students.
  orvu(notes, {"OLD.ORX", "e"});
  fs::rename(notes + "/OLD.ROS", notes + "/AGAIN.ROS");
  const Captured again = orvu(notes, {"AGAIN.ROS", "x"});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(decode(read_file(notes + "/AGAIN.ORX")).students,
            decode(read_file(notes + "/OLD.ORX")).students);
}

TEST(OrvuRoster, ImportIntoATemplateKeepsItsTests) {
  const std::string dir = samples_folder("import_template");
  orvu(dir, {"MATH1G1.ORX", "t"});
  // The import looks for a course with the roster's own name, so the template is renamed to match
  // MATH2G1.ROS.
  fs::rename(dir + "/MATH1G1@.ORX", dir + "/MATH2G1.ORX");
  const std::string template_bytes = read_file(dir + "/MATH2G1.ORX");
  write_file(dir + "/MATH2G1.ROS", "\"Smith, John\",\"A-309\",\"12345678\"\r\n\"Wong, Lily\"\r\n");

  const Captured run = orvu(dir, {"MATH2G1.ROS", "x"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(shows(run, {"Reading MATH2G1.ROS...", "MATH2G1.ORX already exists...",
                          "Reading MATH2G1.ORX...", "Proceeding, it's a template file...",
                          "Processing...", "Writing MATH2G1.ORX...", "Done!"}));
  // The expected file is the template with just the count of students and the imported texts
  // changed, so any other byte the import touches makes the comparison fail. The second line of
  // the roster has a name only, and that student's homeroom and number stay empty.
  CourseFile expected = decode(template_bytes);
  expected.header[4] = "2";
  expected.student(1).name = "Smith, John";
  expected.student(1).homeroom = "A-309";
  expected.student(1).number = "12345678";
  expected.student(2).name = "Wong, Lily";
  EXPECT_EQ(read_file(dir + "/MATH2G1.ORX"), encode(expected));
  // The two files beyond the samples are the course MATH2G1.ORX and the roster MATH2G1.ROS.
  EXPECT_EQ(names_in(dir).size(), snapshot(ORVU_SAMPLES_DIR).size() + 2);  // no temporary file left
  expect_orvu_reads(dir, "MATH2G1.ORX");

  // Now it holds students: a second import is refused and changes nothing.
  const std::string filled = read_file(dir + "/MATH2G1.ORX");
  const Captured again = orvu(dir, {"MATH2G1.ROS", "x"});
  EXPECT_TRUE(shows(again, {"MATH2G1.ORX already exists...",
                            "MATH2G1.ORX already contains students online/offline."}));
  EXPECT_EQ(read_file(dir + "/MATH2G1.ORX"), filled);
}

}  // namespace
}  // namespace e2e
