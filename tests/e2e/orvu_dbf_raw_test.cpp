// ORVU's dBase export (switch d) and its RAW, WTS and STA export (switch r or w) as a
// teacher runs them, on the sample gradebook and on small hand-made courses. The expected
// files are worked out here from the course files' bytes, apart from ORVU's own code, and
// every file is also opened by the readers a school office would use: two independent
// dBase readers for the tables, Python's csv module for the comma-delimited files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/course_files.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string ORVU = std::string(ORVU_BIN_DIR) + "/orvu";
const std::string READ_EXPORTS = std::string(ORVU_E2E_DIR) + "/read_exports.py";

// --- The readers --------------------------------------------------------------------------

// What `reader` (dbfread, dbf or csv) read in the file: the lines of read_exports.py. A
// reader that is missing or fails is a failure of the test, never a skip.
std::vector<std::string> read_with(const std::string& reader, const std::string& path) {
  // The two empty strings are the working folder and the typed input, so the script is named by
  // the path in READ_EXPORTS and no folder change is asked for.
  const Captured run = run_captured(ORVU_PYTHON, {READ_EXPORTS, reader, path}, "", "");
  // A fatal ASSERT cannot be used in a function that returns a value. The test therefore goes on
  // with whatever lines were read, and the comparison in expect_read usually reports a second
  // failure.
  EXPECT_EQ(run.status, 0) << reader << " could not read " << path << ":\n" << run.err;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares what a reader read with what the course holds, line by line. A "num" line
// matches any number within the seven significant digits the files carry.
void expect_read(const std::vector<std::string>& got, const std::vector<std::string>& expected,
                 const std::string& what) {
  // Runs to the longer of the two lists, so a missing line and a surplus one both show up, with
  // "(nothing)" standing in on the shorter side.
  for (std::size_t k = 0; k < std::max(got.size(), expected.size()); ++k) {
    const std::string g = k < got.size() ? got[k] : "(nothing)";
    const std::string e = k < expected.size() ? expected[k] : "(nothing)";
    bool same = g == e;
    // rfind with position 0 tests for a prefix. The tolerance applies only when both lines are
    // numbers; a "str" line or a field line such as "AVERAGE int 70" has to match exactly.
    if (!same && g.rfind("num ", 0) == 0 && e.rfind("num ", 0) == 0) {
      const double gv = std::strtod(g.c_str() + 4, nullptr);
      const double ev = std::strtod(e.c_str() + 4, nullptr);
      // The tolerance is relative above 1 and a flat 0.000001 below it, so values near 0 are not
      // held to an impossibly small difference. For 123456 it allows about 0.12, for 7.25 about
      // 0.000007.
      same = std::fabs(gv - ev) <= 1e-6 * std::max(1.0, std::fabs(ev));
    }
    if (!same) {
      ADD_FAILURE() << what << ", line " << k + 1 << ": read \"" << g << "\", expected \"" << e
                    << "\"";
      // Stops at the first difference, because one missing line would shift all that follow and
      // bury the cause.
      return;
    }
  }
}

// The prefix "num " is four characters long, which is the offset expect_read skips before it
// parses the number. Nine significant digits are enough to tell any two floats apart.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "num %.9g", v);
  return buf;
}

// --- The expected files --------------------------------------------------------------------

struct Day {
  int year, month, day;
  bool operator==(const Day&) const = default;
};

// Uses local time, which is what the date in the table's header is compared with. The struct tm
// counts years from 1900 and months from 0, hence the two corrections: 124 and 0 become 2024 and
// 1.
Day today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string iso(const Day& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// A number as the exports write a real: seven significant digits, no 0 before the point.
std::string real_text(float v) {
  // %g drops trailing zeros, so 7.5 gives "7.5", -1 gives "-1", 0.5 ends as ".5" and -0.5 as
  // "-.5". A plain 0 stays "0", since it has no point after it.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  std::string s = buf;
  // With seven digits %g changes to exponent form from 10000000 up and below 0.0001. Such a value
  // would make the expected text meaningless, so it fails the test instead of being compared.
  EXPECT_EQ(s.find('e'), std::string::npos) << s << ": a value this test does not write";
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// The dBase table's fields: name, type, width.
struct Field {
  const char* name;
  char type;
  int width;
};
// The order and widths are the record layout. The widths add up to 234, which with the one-byte
// deletion flag makes the 235 bytes per record used below. The 14 fields also fix the header
// length: 32 + 14 * 32 + 1 = 481. A change here means changing 481, 235, 234 and 236 in
// expected_dbf too, and the size checks in the tests.
constexpr Field DBF_FIELDS[] = {
    {"UNIQUE_ID", 'N', 10}, {"STUDENT", 'C', 22},    {"STUDENT_NO", 'C', 12},
    {"HOMEROOM", 'C', 12},  {"SCHOOL", 'C', 50},     {"TELEPHONE", 'C', 14},
    {"CRS_NAME", 'C', 8},   {"INSTRUCTOR", 'C', 26}, {"FILE_DATE", 'D', 8},
    {"CRS_DESCR", 'C', 60}, {"AVERAGE", 'N', 3},     {"ABSENCES", 'N', 3},
    {"UNAUTH_ABS", 'N', 3}, {"LATES", 'N', 3},
};

// Builds the table byte by byte: a 32-byte header, one 32-byte descriptor per field, a carriage
// return, the records and a closing 0x1A. The record text comes from expected_sdf, so the two
// exports are held to the same columns.
std::string expected_dbf(const Course& c, const Export& e, const Day& day) {
  std::string out;
  const auto count = static_cast<unsigned>(c.online.size());
  // The first 12 bytes: version 3, the date with the year counted from 1900, the record count in
  // four bytes, then header length and record length in two bytes each. All are low byte first, so
  // 481 is written as 225, 1. The shifts bind tighter than &, so each count term isolates one
  // byte.
  for (const unsigned b :
       {3u, static_cast<unsigned>(day.year - 1900), static_cast<unsigned>(day.month),
        static_cast<unsigned>(day.day), count & 0xFF, count >> 8 & 0xFF, count >> 16 & 0xFF,
        count >> 24, 481u % 256, 481u / 256, 235u, 0u})
    out += static_cast<char>(b);
  // Fills the header up to 32 bytes. The 1 lands at offset 12 + 17 = 29, the language byte, where
  // dBase readers find code page 437; without it they would have to guess how to decode the
  // accents.
  out += std::string(17, '\0') + '\x01' + std::string(2, '\0');
  for (const Field& f : DBF_FIELDS) {
    std::string d = f.name;
    // The name takes 11 bytes padded with zeros, so at most ten characters plus a terminator. With
    // type, four zeros, width and 15 zeros the descriptor comes to 32 bytes; the first of those 15
    // is the number of decimals, read back as 0.
    d.resize(11, '\0');
    d += f.type + std::string(4, '\0') + static_cast<char>(f.width) + std::string(15, '\0');
    out += d;
  }
  out += '\r';
  const std::string sdf = expected_sdf(c, e);
  // Each SDF line takes 236 bytes, of which the first 234 are the columns and the last two are
  // left out. The blank put in front is the flag of a record that is not deleted. The loop
  // condition ignores any tail shorter than a full line.
  for (std::size_t at = 0; at + 236 <= sdf.size(); at += 236) out += " " + sdf.substr(at, 234);
  return out + '\x1a';
}

// What both dBase readers must read in the table.
std::vector<std::string> expected_dbf_reading(const Course& c, const Export& e, const Day& day) {
  std::vector<std::string> lines = {"codepage cp437", "date " + iso(day),
                                    "records " + std::to_string(c.online.size())};
  for (const Field& f : DBF_FIELDS)
    lines.push_back(std::string("field ") + f.name + " " + f.type + " " + std::to_string(f.width) +
                    " 0");
  // Double quotes turn into apostrophes first, then the text is cut to the column, then trailing
  // blanks go. Trimming has to come last, because a cut can itself end on a blank, and the padding
  // cannot be told from such blanks in the table.
  auto text = [](const std::string& value, std::size_t width) {
    return "str " + trim_right(apostrophes(value).substr(0, width));
  };
  // The date is eight digits, so "20240131" is split into 2024-01-31. Any other length, such as
  // the empty date, is expected to read as no date at all.
  const std::string date = e.date.size() == 8 ? "date " + e.date.substr(0, 4) + "-" +
                                                    e.date.substr(4, 2) + "-" + e.date.substr(6)
                                              : "none";
  for (const Student& st : c.online) {
    for (const std::string& line :
         {std::string("record"), std::string("UNIQUE_ID int 0"), "STUDENT " + text(st.name, 22),
          "STUDENT_NO " + text(st.number, 12), "HOMEROOM " + text(st.homeroom, 12),
          "SCHOOL " + text(c.header[1], 50), "TELEPHONE " + text(c.header[2], 14),
          "CRS_NAME " + text(e.course_name, 8), "INSTRUCTOR " + text(e.teacher, 26),
          "FILE_DATE " + date, "CRS_DESCR " + text(c.header[3], 60),
          "AVERAGE int " + std::to_string(st.average),
          "ABSENCES int " + std::to_string(st.absences),
          "UNAUTH_ABS int " + std::to_string(st.unauthorised),
          "LATES int " + std::to_string(st.lates)})
      lines.push_back(line);
  }
  return lines;
}

// Inner double quotes become apostrophes and are not doubled, so a comma or a quote in a name
// cannot end the field early: Dr. "Doc" Brown is written as "Dr. 'Doc' Brown".
std::string quoted(const std::string& text) {
  return "\"" + apostrophes(text) + "\"";
}

// One line per online student, with marks[i] belonging to online[i]. The student number comes
// before the homeroom here, the reverse of their order in the Student initialisers below.
std::string expected_raw(const Course& c, const Export& e) {
  std::string out;
  for (std::size_t i = 0; i < c.online.size(); ++i) {
    const Student& st = c.online[i];
    out += "0," + quoted(st.name) + "," + quoted(st.number) + "," + quoted(st.homeroom) + "," +
           quoted(e.course_name) + "," + quoted(e.teacher) + "," + std::to_string(st.average) +
           "," + std::to_string(st.absences) + "," + std::to_string(st.unauthorised) + "," +
           std::to_string(st.lates);
    // The row has 90 mark columns whatever the number of tests. Columns past the last test hold
    // -1, the same value as a mark with no score, so a reader of the file cannot tell the two
    // apart.
    for (std::size_t t = 0; t < 90; ++t)
      out += "," + (t < c.tests.size() ? real_text(c.marks[i][t]) : std::string("-1"));
    out += "\r\n";
  }
  return out + "\x1a";
}

// The same rows as expected_raw, but as the csv module hands them over: quotes gone, apostrophes
// kept, and each number on a "num" line so that ".5" and 0.5 compare equal.
std::vector<std::string> expected_raw_reading(const Course& c, const Export& e) {
  std::vector<std::string> lines = {"endbyte yes"};
  for (std::size_t i = 0; i < c.online.size(); ++i) {
    const Student& st = c.online[i];
    for (const std::string& line :
         {std::string("row"), num(0), "str " + apostrophes(st.name),
          "str " + apostrophes(st.number), "str " + apostrophes(st.homeroom),
          "str " + e.course_name, "str " + apostrophes(e.teacher), num(st.average),
          num(st.absences), num(st.unauthorised), num(st.lates)})
      lines.push_back(line);
    for (std::size_t t = 0; t < 90; ++t)
      lines.push_back(num(t < c.tests.size() ? c.marks[i][t] : -1.0));
  }
  return lines;
}

// One line per test. The last two columns, value_8 and value_9, belong to the course and repeat on
// each line. A course without tests gives a file holding only the closing 0x1A.
std::string expected_wts(const Course& c, const Export& e) {
  std::string out;
  for (const Test& t : c.tests) {
    out += quoted(e.course_name) + "," + quoted(e.teacher) + "," + quoted(t.name) + "," +
           quoted(t.extra) + "," + quoted(t.description) + "," + std::to_string(t.max_score) + "," +
           real_text(t.weight) + "," + std::to_string(t.value) + "," + real_text(c.value_8) + "," +
           std::to_string(c.value_9) + "\r\n";
  }
  return out + "\x1a";
}

std::vector<std::string> expected_wts_reading(const Course& c, const Export& e) {
  std::vector<std::string> lines = {"endbyte yes"};
  for (const Test& t : c.tests) {
    for (const std::string& line :
         {std::string("row"), "str " + e.course_name, "str " + apostrophes(e.teacher),
          "str " + apostrophes(t.name), "str " + apostrophes(t.extra),
          "str " + apostrophes(t.description), num(t.max_score), num(t.weight), num(t.value),
          num(c.value_8), num(static_cast<double>(c.value_9))})
      lines.push_back(line);
  }
  return lines;
}

// The class statistics, worked out in double precision.
std::string expected_sta(const Course& c) {
  // An average of -1 means the student has none, so it is left out of the average, median,
  // deviation and range. The student still counts in the number online and in the absence and mark
  // totals.
  std::vector<int> a;
  for (const Student& st : c.online)
    if (st.average > -1) a.push_back(st.average);
  const auto n = static_cast<double>(a.size());
  double sum = 0;
  for (const int v : a) sum += v;
  // Halves round up: averages 70 and 81 give 75.5, written as 76. A sum of 0 gives -1, just as a
  // class without averages does.
  const int average = a.empty() || sum == 0 ? -1 : static_cast<int>(std::floor(sum / n + 0.5));
  double median = -1;
  int range = 0;
  // Without tests the median stays -1 and the range 0, and the averages are not sorted.
  if (!c.tests.empty() && !a.empty()) {
    std::sort(a.begin(), a.end());
    const std::size_t m = a.size() / 2;
    // An odd count takes the middle value as it is. An even count takes the mean of the middle
    // two, rounded to one decimal: (70 + 81) * 10 / 2 + 0.5 = 755.5, floored to 755, gives 75.5.
    median = a.size() % 2 ? a[m] : std::floor((a[m - 1] + a[m]) * 10.0 / 2 + 0.5) / 10;
    range = a.back() - a.front();
  }
  // The lowest average, thanks to the sort above. For a course without tests that sort is skipped,
  // so this is the average of the first online student who has one.
  const int bottom = a.empty() ? 0 : a.front();
  double deviation = -1;
  if (!a.empty()) {
    double squares = 0;
    for (const int v : a) squares += (v - average) * static_cast<double>(v - average);
    // Measured from the rounded class average and divided by n, not n - 1. For 70 and 81 around 76
    // the squares are 36 + 25 = 61; the root of 30.5 is 5.52, which rounds to 5.5.
    deviation = std::floor(std::sqrt(squares / n) * 10 + 0.5) / 10;
  }
  long no_scores = 0, excused = 0, absences = 0, unauthorised = 0, lates = 0;
  for (std::size_t i = 0; i < c.online.size(); ++i) {
    for (const float mark : c.marks[i]) {
      // An excused mark is -2 and a plain missing one -1, so the first count includes the second.
      // In plus_course(3) it reaches 4, of which 2 are excused.
      no_scores += mark <= -1;
      excused += mark == -2;
    }
    absences += c.online[i].absences;
    unauthorised += c.online[i].unauthorised;
    lates += c.online[i].lates;
  }
  const std::pair<std::string, const char*> lines[] = {
      {std::to_string(c.online.size()), ";Total students online"},
      {std::to_string(c.offline), ";Total students offline"},
      {std::to_string(c.tests.size()), ";Total tests/assignments"},
      {std::to_string(average), ";Class average"},
      {real_text(static_cast<float>(median)), ";Class median"},
      {real_text(static_cast<float>(deviation)), ";SD of student averages"},
      {std::to_string(range), ";Range of averages"},
      {std::to_string(bottom + range), ";Top of range"},
      {std::to_string(bottom), ";Bottom of range"},
      {std::to_string(no_scores), ";Total `no scores' (plus ENS's)"},
      {std::to_string(excused), ";Total `excused no scores'"},
      {std::to_string(absences), ";Total absences (plus UA's)"},
      {std::to_string(unauthorised), ";Total unauth'd absences"},
      {std::to_string(lates), ";Total times late"},
  };
  std::string out;
  for (const auto& [value, label] : lines) {
    std::string line = value;
    // Pads the value with blanks to 14 characters so that the labels line up in one column. Unlike
    // RAW and WTS, the finished text gets no 0x1A at its end.
    line.resize(14, ' ');
    out += line + label + "\r\n";
  }
  return out;
}

// --- Running ORVU ---------------------------------------------------------------------------

// Expects "Reading", "Processing..." and one "Writing" line for each target of each source,
// in this order, from `at` on; returns where the last one ended.
std::size_t expect_progress(const std::string& out, const std::string& source,
                            const std::vector<std::string>& targets, std::size_t at = 0) {
  std::vector<std::string> lines = {"Reading " + source + "...", "Processing..."};
  for (const std::string& t : targets) lines.push_back("Writing " + t + "...");
  for (const std::string& line : lines) {
    // The newlines on both sides demand a whole line, so "Writing A.DBF..." inside a longer line
    // does not count. Other output may stand between the lines looked for.
    const std::size_t found = out.find("\n" + line + "\n", at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << out;
    if (found == std::string::npos) return at;
    // Steps past the leading newline only. The newline that ends this line is also the one that
    // begins the next, so jumping over the whole match would miss a line that follows directly.
    at = found + 1;
  }
  return at;
}

void expect_unchanged(const std::string& dir, const std::map<std::string, std::string>& before) {
  // The copy is not const because operator[] adds an empty entry for a file that has gone, which
  // then differs from its old bytes unless those were empty too. Files that are new since the
  // snapshot are not reported.
  auto after = snapshot(dir);
  for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
}

// --- dBase tables ---------------------------------------------------------------------------

TEST(OrvuDbf, SamplesOpenInTwoIndependentDBaseReaders) {
  const std::string dir = samples_copy("dbf_samples");
  const auto before = snapshot(dir);
  const std::string teacher = teacher_of(dir);
  for (const char* pattern : {"*.ORX", "*.ORP"}) {
    const Day first = today();
    const Captured run = run_captured(ORVU, {pattern, "d"}, dir, "");
    const Day last = today();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nDone!\n"), std::string::npos) << run.out;
    const auto sources = names_with_suffix(dir, std::string(pattern).substr(1));
    // Without this, a pattern that matches nothing would let the loop below pass without checking
    // a single table.
    ASSERT_FALSE(sources.empty());
    // Carried from one source to the next, so the files have to be processed in the order of this
    // list.
    std::size_t at = 0;
    for (const std::string& name : sources) {
      const std::string base = name.substr(0, name.find('.'));
      const std::string table = dir + "/" + base + ".DBF";
      at = expect_progress(run.out, name, {base + ".DBF"}, at);
      // Decodes the bytes taken before the run, so the expected table does not depend on anything
      // the run did to the course file.
      const Course course = decode(before.at(name));
      const Export e{base, teacher, file_date(dir + "/" + name)};
      const std::string bytes = read_file(table);
      // Written on the day the run began, or on the next one if midnight came between.
      const Day day = bytes == expected_dbf(course, e, first) ? first : last;
      EXPECT_EQ(bytes, expected_dbf(course, e, day)) << table;
      // The header of 481 bytes, 235 for each student and the closing 0x1A.
      EXPECT_EQ(bytes.size(), 481 + 235 * course.online.size() + 1);
      for (const char* reader : {"dbfread", "dbf"})
        expect_read(read_with(reader, table), expected_dbf_reading(course, e, day),
                    std::string(reader) + " on " + base + ".DBF");
    }
  }
  expect_unchanged(dir, before);
}

// A folder with one course and a set-up file naming `teacher` (code page 437 bytes).
std::string one_course_folder(const std::string& name, const std::string& file,
                              const std::string& course_bytes, const std::string& teacher) {
  const std::string dir = make_scratch_dir(name);
  write_file(dir + "/" + file, course_bytes);
  std::string set_up = "0\r\n";
  for (int line = 2; line <= 23; ++line) set_up += (line == 13 ? teacher : "x") + "\r\n";
  write_file(dir + "/SET_UP.ORV", set_up);
  return dir;
}

TEST(OrvuDbf, OneStudentWithAccentsAndQuotesIsA717ByteTable) {
  // "Côté, Émilie" and "Mme Bélanger" in code page 437; double quotes in the name and school.
  const std::vector<Student> one = {{"C\x93t\x82, \x90milie \"Em\"", "B-2", "77", 4, 1, 0, 91}};
  const std::string teacher = "Mme B\x82langer";
  // The school and course names are split into two literals because a hex escape takes in as many
  // hex digits as follow it: the c of "cole" and the a of "ais" would otherwise become part of the
  // character code.
  const std::string dir = one_course_folder("dbf_one_student", "FRA.ORX",
                                            encode("ab",
                                                   "\xC9"
                                                   "cole \"Nord\"",
                                                   "Fran\x87"
                                                   "ais 9",
                                                   one),
                                            teacher);
  const Day day = today();
  // The name is typed in lower case while the file is FRA.ORX, so this also checks that case does
  // not matter and that the table is still named FRA.DBF.
  const Captured run = run_captured(ORVU, {"fra.orx", "d"}, dir, "");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string table = read_file(dir + "/FRA.DBF");
  const Course course = decode(read_file(dir + "/FRA.ORX"));
  const Export e{"FRA", teacher, file_date(dir + "/FRA.ORX")};
  // 481 + 235 + 1 = 717. This one is fatal because the substr below throws if the table is shorter
  // than the offset.
  ASSERT_EQ(table.size(), 717u);
  EXPECT_EQ(table, expected_dbf(course, e, day));
  // The first record, written out by hand: the blank flag, the 0 right-aligned in ten columns,
  // then the name, whose 17 characters are padded to 22. That makes 33 bytes.
  EXPECT_EQ(table.substr(481, 33), "          0C\x93t\x82, \x90milie 'Em'     ");
  for (const char* reader : {"dbfread", "dbf"})
    expect_read(read_with(reader, dir + "/FRA.DBF"), expected_dbf_reading(course, e, day), reader);
}

TEST(OrvuDbf, ANumberTooWideForItsColumnWritesNoTable) {
  // The first student fits and only the second does not, since 1000 needs four digits. This shows
  // that the whole course is checked before a table is begun. An average of 100 just fits its
  // three columns.
  std::vector<Student> students = {{"Young, Ann", "B-1", "555", 0, 0, 0, 70},
                                   {"Zhou, Li", "", "", 12, 4, 1000, 100}};
  const std::string dir =
      one_course_folder("dbf_too_wide", "WIDE.ORX", encode("ab", "School", "Wide", students), "T");
  const Captured run = run_captured(ORVU, {"WIDE.ORX", "d"}, dir, "");
  EXPECT_NE(run.out.find("Cannot export WIDE.ORX:\nZhou, Li has LATES 1000, which does not fit "
                         "its 3 columns.\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Writing"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir + "/WIDE.DBF"));
  EXPECT_EQ(run.out.find("Done!"), std::string::npos);
}

// --- RAW, WTS and STA -----------------------------------------------------------------------

void expect_raw_export(const std::string& dir, const std::string& name, const Course& course,
                       const Export& e, const std::string& suffixes = "RAW WTS STA") {
  const std::string base = name.substr(0, name.find('.'));
  const std::string raw = dir + "/" + base + "." + suffixes.substr(0, 3);
  const std::string wts = dir + "/" + base + "." + suffixes.substr(4, 3);
  const std::string sta = dir + "/" + base + "." + suffixes.substr(8, 3);
  EXPECT_EQ(read_file(raw), expected_raw(course, e)) << raw;
  EXPECT_EQ(read_file(wts), expected_wts(course, e)) << wts;
  EXPECT_EQ(read_file(sta), expected_sta(course)) << sta;
  expect_read(read_with("csv", raw), expected_raw_reading(course, e), "csv on " + raw);
  expect_read(read_with("csv", wts), expected_wts_reading(course, e), "csv on " + wts);
}

TEST(OrvuRaw, SamplesToRawWtsAndSta) {
  const std::string dir = samples_copy("raw_samples");
  const auto before = snapshot(dir);
  const std::string teacher = teacher_of(dir);
  // The two switches are expected to give the same three files, so each edition of the samples is
  // run with one of them.
  for (const auto& [pattern, sw] : {std::pair{"*.ORX", "r"}, std::pair{"*.ORP", "w"}}) {
    const Captured run = run_captured(ORVU, {pattern, sw}, dir, "");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nDone!\n"), std::string::npos) << run.out;
    std::size_t at = 0;
    for (const std::string& name : names_with_suffix(dir, std::string(pattern).substr(1))) {
      const std::string base = name.substr(0, name.find('.'));
      at = expect_progress(run.out, name, {base + ".RAW", base + ".WTS", base + ".STA"}, at);
      const Course course = decode(before.at(name));
      // expected_raw reads marks[i][t] for each test of the course, so a row shorter than the list
      // of tests would be read past its end.
      ASSERT_EQ(course.tests.size(), course.marks.empty() ? 0 : course.marks[0].size()) << name;
      expect_raw_export(dir, name, course, {base, teacher, ""});
    }
  }
  expect_unchanged(dir, before);
}

// A Plus-edition course of three students and `tests` tests, with marks of every kind.
Course plus_course(int tests) {
  Course c;
  // The fifth entry on matches what is set below: three students, the number of tests, one
  // offline, then value_8 and value_9. Change both places together, as the header is part of what
  // gets encoded.
  c.header = {"orvp22", "Lakeview", "555",   "Physics", "3", std::to_string(tests),
              "1",      "7.25",     "123456"};
  // The third student has an average of -1, so the class figures rest on 70 and 81 alone.
  c.online = {{"Abbott, Mary", "A-1", "1", 1, 0, 2, 70},
              {"Barros, Luis", "A-2", "2", 0, 0, 0, 81},
              {"Chen, Wei", "A-3", "3", 3, 3, 1, -1}};
  c.offline = 1;
  c.value_8 = 7.25f;
  c.value_9 = 123456;
  // Quotes in the description, an empty extra text and a weight of 0.5 on each third test bring
  // out the quoting rules and the number written without its leading 0.
  for (int t = 1; t <= tests; ++t)
    c.tests.push_back({"T" + std::to_string(t), "Test \"" + std::to_string(t) + "\"",
                       t % 2 ? "K/U" : "", t % 3 ? 1.0f : 0.5f, 20, t % 5 ? -1 : t});
  for (int i = 0; i < 3; ++i) {
    std::vector<float> row;
    // The first two students get marks from 0 to 20 in steps of a half; i = 0 and t = 3 gives 21 /
    // 2 = 10.5. The third alternates between no score and excused.
    for (int t = 1; t <= tests; ++t)
      row.push_back(i == 2 ? (t % 2 ? -1.0f : -2.0f) : static_cast<float>((t * 7 + i) % 41) / 2);
    c.marks.push_back(row);
  }
  // Fixed values that the literal row in the next test relies on. They need a course of at least
  // two tests.
  c.marks[0][0] = 7.5f;
  c.marks[0][1] = -2.0f;
  return c;
}

TEST(OrvuRaw, NinetyMarkColumnsForEightyNineAndNinetyTests) {
  // With 89 tests the last column is the filler -1, with 90 it is a real mark, so both sides of
  // the limit are covered.
  for (const int tests : {89, 90}) {
    const Course course = plus_course(tests);
    const std::string dir = one_course_folder("raw_plus_" + std::to_string(tests), "PHYS.ORP",
                                              encode(course), "Dr. \"Doc\" Brown");
    const Captured run = run_captured(ORVU, {"PHYS.ORP", "r"}, dir, "");
    EXPECT_EQ(run.status, 0) << run.out;
    const Export e{"PHYS", "Dr. \"Doc\" Brown", ""};
    // Makes sure the course file really holds all the tests before the export is judged against
    // them.
    ASSERT_EQ(decode(read_file(dir + "/PHYS.ORP")).tests.size(), static_cast<std::size_t>(tests));
    expect_raw_export(dir, "PHYS.ORP", course, e);
    const std::string raw = read_file(dir + "/PHYS.RAW");
    const std::string line = raw.substr(0, raw.find("\r\n"));
    const std::string start =
        "0,\"Abbott, Mary\",\"1\",\"A-1\",\"PHYS\",\"Dr. 'Doc' Brown\",70,1,0,2,7.5,-2," +
        real_text(course.marks[0][2]) + ",";
    EXPECT_EQ(line.substr(0, start.size()), start);
    EXPECT_EQ(count_of(line, ","), 9u + 90 + 1);  // ten fields, 90 marks, one in the name
    EXPECT_EQ(line.ends_with(tests == 89 ? ",-1" : "," + real_text(course.marks[0][89])), true);
    const std::string sta = read_file(dir + "/PHYS.STA");
    EXPECT_EQ(sta.substr(0, sta.find("\r\n")), "3             ;Total students online");
    // These figures are typed in, not taken from expected_sta, so a mistake shared by that
    // function and the program would still be caught here.
    EXPECT_NE(sta.find("\r\n76            ;Class average\r\n75.5          ;Class median\r\n"
                       "5.5           ;SD of student averages\r\n"),
              std::string::npos)
        << sta;
  }
}

TEST(OrvuRaw, AnExistingThirdTargetRenamesAllThreeAfterOneQuestion) {
  const Course course = plus_course(3);
  const std::string dir = one_course_folder("raw_rename", "PHYS.ORP", encode(course), "Ms. Rivera");
  write_file(dir + "/PHYS.STA", "older statistics");
  // RAW itself is free, but its first renamed form is taken, which forces the numbering on to 1.
  write_file(dir + "/PHYS.RA0", "older marks");
  const auto before = snapshot(dir);
  // A single "y" is all the input there is, enough for the one question expected.
  const Captured run = run_captured(ORVU, {"PHYS.ORP", "r"}, dir, "y");
  EXPECT_EQ(run.status, 0) << run.out;
  // One unbroken text, so nothing may be printed between the question and the writing. All three
  // files take the same number: WT0 and ST0 are free, yet the set moves to 1 because RA0 exists.
  EXPECT_NE(
      run.out.find("PHYS.WTS or PHYS.STA already exists.\n"
                   "Create a new target file with a renamed file suffix (e.g. .RA0)? [Y/N] Y\n"
                   "Renaming to PHYS.RA0...\n"
                   "Renaming to PHYS.RA1...\n"
                   "Writing PHYS.RA1...\n"
                   "Writing PHYS.WT1...\n"
                   "Writing PHYS.ST1...\n"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(count_of(run.out, "Create a new target file"), 1u);
  expect_raw_export(dir, "PHYS.ORP", course, {"PHYS", "Ms. Rivera", ""}, "RA1 WT1 ST1");
  for (const char* absent : {"PHYS.RAW", "PHYS.WTS", "PHYS.WT0", "PHYS.ST0"})
    EXPECT_FALSE(fs::exists(dir + "/" + absent)) << absent;
  expect_unchanged(dir, before);

  // Answered No: none of the three is written.
  const std::string no =
      one_course_folder("raw_rename_no", "PHYS.ORP", encode(course), "Ms. Rivera");
  // Here it is the second target that exists, so a clash on either of the later files is seen to
  // raise the question.
  write_file(no + "/PHYS.WTS", "older tests");
  const Captured refused = run_captured(ORVU, {"PHYS.ORP", "r"}, no, "n");
  EXPECT_EQ(refused.out.find("Done!"), std::string::npos) << refused.out;
  EXPECT_EQ(snapshot(no).size(), 3u);  // the course, the set-up file and the older WTS
}

TEST(OrvuRaw, AnStaThatCannotBeWrittenLeavesNoneOfTheThree) {
  const Course course = plus_course(3);
  const std::string dir =
      one_course_folder("raw_sta_fails", "PHYS.ORP", encode(course), "Ms. Rivera");
  fs::create_directory(dir + "/PHYS.STA");  // in the way: no file of that name can be made
  // The "n" answers the offer to try the file again, which would otherwise meet the same
  // directory.
  const Captured run = run_captured(ORVU, {"PHYS.ORP", "r"}, dir, "n");
  EXPECT_NE(run.out.find("Cannot write PHYS.STA\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Try this file again? (Y/N) N"), std::string::npos) << run.out;
  // STA comes last of the three, so its failure must also leave no RAW or WTS behind; a teacher
  // would otherwise find an incomplete set.
  EXPECT_FALSE(fs::exists(dir + "/PHYS.RAW"));
  EXPECT_FALSE(fs::exists(dir + "/PHYS.WTS"));
  EXPECT_TRUE(fs::is_directory(dir + "/PHYS.STA"));
  EXPECT_EQ(run.out.find("Done!"), std::string::npos);
}

}  // namespace
}  // namespace e2e
