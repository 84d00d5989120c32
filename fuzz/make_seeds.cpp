// Writes the seed corpora of the fuzz targets: fuzz/corpus/<target>/<seed>. The readers of
// ORVU's files start from the sample gradebook, the line expansion from the manual built into
// ORVUMAN (its real phrase table and encoded lines, a section to a seed), the key decoder from
// the sequences terminals send and from text a script pipes in.
//
//   make_fuzz_seeds CORPUS_DIR SAMPLES_DIR     (`make fuzz-seeds` runs it on this tree)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_pieces.h"
#include "viewer/store/document_store.h"
#include "viewer/store/embedded_manual.h"

namespace {

namespace fs = std::filesystem;
using namespace orvuman;

// Makes the folder first, since an ofstream does not create missing ones, and truncates, so a
// second run replaces a seed of the same name. Nothing is deleted: a seed that is renamed or
// dropped here stays in the corpus folder. Callers add the result to a counter, so a seed whose
// file could not be opened counts 0.
bool write_seed(const fs::path& dir, const std::string& name, std::string_view bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The whole file, read in binary so that CR LF and zero bytes come through unchanged. A file that
// cannot be opened gives an empty string, not an error, and callers that take the bytes apart test
// for that first.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The phrase table as the store holds it: 128 entries of a length byte and six characters.
std::string phrase_table_of(const DocumentStore& store) {
  std::string table;
  for (int code = FIRST_PHRASE_CODE; code <= LAST_PHRASE_CODE; ++code) {
    // Every entry starts as zeros and has the same size, so a short phrase is padded: a phrase of
    // four characters becomes the byte 4, the four characters and zeros to the end of the entry.
    std::string entry(PHRASE_ENTRY_SIZE, '\0');
    const std::string_view phrase = store.phrase(static_cast<std::uint8_t>(code));
    entry[0] = static_cast<char>(phrase.size());
    // Overwrites as many bytes as it inserts, which keeps the entry's size. This holds only while
    // the phrase fits behind the length byte; a longer one would push every later entry out of
    // place.
    entry.replace(1, phrase.size(), phrase);
    table += entry;
  }
  return table;
}

// A seed of the line expansion: flags, section spacing, phrase table, lines ended by CR.
std::string store_seed(bool phrases_on, const std::string& table,
                       const std::vector<std::string>& lines) {
  // The order of the parts is the format: one flags byte, one spacing byte, the table, then the
  // lines. The table has no length in front of it, so it must have its full size for the lines to
  // start where they should.
  std::string seed;
  seed += static_cast<char>(phrases_on ? 1 : 0);
  seed += static_cast<char>(9);
  seed += table;
  // The last line gets its CR too, and an empty line is a CR alone.
  for (const std::string& line : lines) seed += line + '\r';
  return seed;
}

// Writes one seed for each section of the manual, then three made by hand that reuse the manual's
// phrase table, so that codes in their lines stand for real phrases.
int expand_line_seeds(const fs::path& dir) {
  const DocumentStore manual = embedded_manual();
  const std::string table = phrase_table_of(manual);
  int written = 0;
  const int sections = manual.section_count();
  // Sections are numbered from 1, hence the start at 1 and the inclusive end.
  for (int s = 1; s <= sections; ++s) {
    const int first = manual.section_start(s);
    // The end is asked for by a line of the section, not by its number, and that last line still
    // belongs to the section.
    const int last = manual.section_end_of(first);
    std::vector<std::string> lines;
    // At most 200 lines go into a seed; the rest of a longer section is left out.
    for (int line = first; line <= last && lines.size() < 200; ++line) {
      lines.emplace_back(manual.raw_line(line));
    }
    char name[32];
    // Two digits with a leading zero keep the files in section order when sorted by name, 02
    // before 10.
    std::snprintf(name, sizeof name, "manual-section-%02d", s);
    written += write_seed(dir, name, store_seed(manual.phrase_expansion(), table, lines));
  }
  // The kinds of line the manual may not use but the layout allows.
  const std::vector<std::string> kinds = {
      std::string("\x00\xC4\x05\x20\x02", 5),                       // runs of (character, count)
      std::string("\x1b\x1f\xCD\x10\x00\x00\x33\x07\x41\x03", 10),  // runs with attributes, 0 0 "3"
      "\x01\xC9\xCD\xCD\xBB box drawing kept as it is",             // a literal line
      "-C-shown on screen only",
      "[XORVU *.ORX a]Run ORVU on every base-edition course",
      "\x03underlined\x04, \x06bold\x05, \x10italic\x11\tafter a tab\x0c~soft",
      std::string(300, 'x'),  // longer than a line may be
      "",
  };
  // The lines with zero bytes are built with an explicit length (5 and 10), because a string made
  // from the bare literal would end at its first zero. The two seeds written here differ in their
  // first byte alone, so the same lines run with phrases on and off.
  written += write_seed(dir, "line-kinds", store_seed(true, table, kinds));
  written += write_seed(dir, "line-kinds-phrases-off", store_seed(false, table, kinds));
  // A damaged store: index and sections from the input.
  std::string damaged;
  // Flags 3: the phrase bit that store_seed sets, and the bit 2 that it never sets, which goes
  // with the index and section bytes added below.
  damaged += static_cast<char>(1 | 2);
  damaged += static_cast<char>(0);
  damaged += table;
  // Two-byte numbers are stored low byte first, so 03 00 is 3. The explicit length keeps the zero
  // byte in the string.
  damaged += std::string("\x03\x00", 2);                  // 3 lines
  // A count byte, then two numbers of two bytes each. The starts run backwards, 2 before 1.
  damaged += std::string("\x02\x02\x00\x01\x00", 5);      // 2 sections: 2, 1
  // FF FB is 0xFBFF, or 64511, far beyond the 24 bytes of text that follow, and the next offset
  // goes back to 5, which is the CR that ends "first". The text's second line has no CR.
  damaged += std::string("\x00\x00\xFF\xFB\x05\x00", 6);  // offsets 0, 64511, 5
  damaged += "first\rsecond without end";
  written += write_seed(dir, "damaged-index", damaged);
  return written;
}

// Writes the sequences typed at a terminal, each under the name of its kind, then the start of two
// rosters as piped text. Each seed begins with the byte from which the target works out its piece
// lengths.
int key_decoder_seeds(const fs::path& dir, const fs::path& samples) {
  // The alt-keys text is cut into several literals because a hex escape takes in every hex digit
  // after it: "\x1bc" would be a single escape, not Esc and the letter c.
  const std::vector<std::pair<const char*, std::string>> typed = {
      {"xterm-cursor", "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1bOA\x1bOH"},
      {"xterm-function", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~"},
      {"xterm-modifiers", "\x1b[1;5D\x1b[1;5C\x1b[5;5~\x1b[6;5~\x1b[1;2P\x1b[15;5~\x1b[1;2A\x1b[Z"},
      {"vt220-editing", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~"},
      {"linux-console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
      {"rxvt", "\x1b[7~\x1b[8~\x1b[11~\x1bOd\x1bOc\x1b[5^\x1b[6^\x1b[3$\x1b[2@\x1b[a\x1bOa"},
      {"keypad", "\x1bOM\x1bOX\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOp\x1bOy"},
      {"alt-keys",
       "\x1b"
       "c\x1b"
       "C\x1b"
       "1\x1b"
       "0\x1b-\x1b=\x1bO"},
      {"lone-esc", "\x1b\x1b\x1b[\x1b"},
      {"enter-backspace", "ab\r\ncd\n\r\x7f\x08\x03\x00"},
      {"utf8", "\xC3\xA9l\xC3\xA8ve \xE2\x95\x90\xE2\x95\x97 \xF0\x9F\x98\x80 \xC3"},
      {"cp437-bytes", "\x82l\x8Ave \xCD\xBB"},
      {"long-sequence", "\x1b[" + std::string(300, '1') + "~x"},
  };
  int written = 0;
  for (const auto& [name, bytes] : typed) {
    // The target takes three bits of this first byte, shifted by 0 to 5, and adds 1. 0x5A is
    // binary 1011010, so the pieces are 3, 6, 7, 4, 6 and 3 bytes long, then the same again, and
    // many sequences are split between two reads.
    written += write_seed(dir, name, std::string(1, '\x5A') + bytes);
  }
  // Answers a script pipes in: a roster's lines and a menu choice.
  for (const char* sample : {"MUS-2A1.ROS", "DRA-1O1.ROS"}) {
    const std::string bytes = read_bytes(samples / sample);
    if (!bytes.empty()) {
      // 0x13 is binary 10011 and gives pieces of 4, 2, 5, 3, 2 and 1 bytes. Only the first 4000
      // bytes are used; a shorter roster goes in whole.
      written += write_seed(dir, std::string("piped-") + sample,
                            std::string(1, '\x13') + bytes.substr(0, 4000));
    }
  }
  return written;
}

// The course file `bytes` with header line `number` (1..9) replaced by `text`.
std::string with_header_line(const std::string& bytes, int number, const std::string& text) {
  std::size_t start = 0;
  for (int k = 1; k < number; ++k) start = bytes.find("\r\n", start) + 2;
  const std::size_t end = bytes.find("\r\n", start);
  return bytes.substr(0, start) + text + bytes.substr(end);
}

// The offset of the first byte after the ninth CR LF, where the header stops and the rest of the
// course begins. Needs a file with all nine header lines.
std::size_t header_end(const std::string& bytes) {
  std::size_t at = 0;
  for (int k = 0; k < 9; ++k) at = bytes.find("\r\n", at) + 2;
  return at;
}

int course_reader_seeds(const fs::path& dir, const fs::path& samples) {
  int written = 0;
  // The base-edition samples and one Plus-edition file (four times the size).
  for (const char* name :
       {"CHE-3A1!.ORX", "ENG-2G2.ORX", "MATH1G1.ORX", "PHE-2O1.ORX", "GEOG101.ORP"}) {
    // A sample that cannot be read still makes a seed, an empty one, and is counted.
    written += write_seed(dir, name, read_bytes(samples / name));
  }
  const std::string course = read_bytes(samples / "MATH1G1.ORX");
  // Everything below is a variation on this one course, and with_header_line and header_end need
  // its nine lines.
  if (course.empty()) return written;
  // What damaged or unusual files look like at the top.
  written +=
      write_seed(dir, "template", with_header_line(with_header_line(course, 5, "0"), 7, "0"));
  written += write_seed(dir, "version-2.0", with_header_line(course, 1, "cp"));
  written += write_seed(dir, "older-format", with_header_line(course, 1, "rp"));
  written += write_seed(dir, "school-60", with_header_line(course, 2, std::string(60, 'S')));
  written += write_seed(dir, "school-61", with_header_line(course, 2, std::string(61, 'S')));
  written += write_seed(dir, "description-70", with_header_line(course, 4, std::string(70, 'D')));
  written += write_seed(dir, "counts-too-large", with_header_line(course, 5, "41"));
  // The text holds a lone LF and ends in a lone CR, but has no CR LF pair of its own, so the
  // header still has nine lines when counted by CR LF.
  written += write_seed(dir, "quotes-and-line-breaks",
                        with_header_line(course, 2, "\"Lakeview\"\nC.I.\r"));
  // Two bytes replace two and one replaces one, so the file keeps its length and everything after
  // the changes stays at its offset. The changes fall on bytes 3, 4 and 27 after the header, so
  // the course must reach at least 28 bytes beyond it.
  std::string broken_name = course;
  const std::size_t names = header_end(course);
  broken_name.replace(names + 3, 2, "\r\n");
  broken_name[names + 22 + 5] = '"';
  written += write_seed(dir, "name-with-line-break", broken_name);
  // Takes 1000 bytes off the end, so the sample has to be longer than that. The header is left
  // whole and still announces the full contents.
  written += write_seed(dir, "cut-in-the-marks", course.substr(0, course.size() - 1000));
  written += write_seed(dir, "header-only", course.substr(0, names));
  // A Plus-edition class that fits the base edition (x converts it), one with too many tests
  // for it, and a Plus-edition template a roster can fill.
  const std::string plus = read_bytes(samples / "BIO-3U1.ORP");
  written += write_seed(dir, "BIO-3U1.ORP", plus);
  written += write_seed(dir, "LAW-4M1.ORP", read_bytes(samples / "LAW-4M1.ORP"));
  // Only the template needs this test, because it replaces header lines; the plain copies above
  // are written even when empty.
  if (!plus.empty()) {
    written +=
        write_seed(dir, "plus-template", with_header_line(with_header_line(plus, 5, "0"), 7, "0"));
  }
  return written;
}

int roster_reader_seeds(const fs::path& dir, const fs::path& samples) {
  int written = 0;
  const std::string fixed = read_bytes(samples / "DRA-1O1.ROS");
  const std::string quoted = read_bytes(samples / "MUS-2A1.ROS");
  written += write_seed(dir, "DRA-1O1.ROS", fixed);
  written += write_seed(dir, "MUS-2A1.ROS", quoted);
  const std::string smith = "\"Smith, John\",\"A-309\",\"12345678\"\r\n";
  written += write_seed(dir, "quoted-one", smith);
  written += write_seed(dir, "quoted-name-only", "\"Smith, John\"\r\n\"Wong, Li\",\"B\"\r\n");
  // A well-formed line comes first, so the quote that is never closed turns up only after one
  // student has been read.
  written += write_seed(dir, "quotes-incomplete", smith + "\"Wong, Li\",\"B\r\n");
  written += write_seed(dir, "quotes-mixed", "Smith, John\r\nWong \"Li\"\r\n");
  written += write_seed(dir, "same-name-twice", smith + smith);
  written += write_seed(dir, "blank-name", "\"  \",\"A\"\r\n");
  written += write_seed(dir, "blank-lines", "\r\n   \r\nAdams, Kim\r\n\r\n  Bell, Ann\r\n");
  // Forty-one lines, "Student 1" to "Student 41", each with a different name so that none repeats
  // another.
  std::string many;
  for (int k = 1; k <= 41; ++k) many += "Student " + std::to_string(k) + "\r\n";
  written += write_seed(dir, "forty-one-names", many);
  written += write_seed(dir, "long-line",
                        std::string(300, 'N') + "\r\n" + std::string(600, ' ') + "Last\r\n");
  // Mixes the ways a line can end: CR alone, CR LF, LF alone, and a last line with no end at all.
  written += write_seed(dir, "line-ends-alone", "Adams, Kim\rBell\r\nCole\nDunn\r\nEast");
  // The literal is split after \x1a because B is a hex digit and would become part of the escape.
  // A full line follows the byte 1A, the end-of-file mark of DOS text, so it matters whether
  // reading goes on past it.
  written += write_seed(dir, "end-byte",
                        "Adams, Kim\r\n\x1a"
                        "Bell, Ann\r\n");
  written += write_seed(dir, "wide-columns",
                        "Abcdefghijklmnopqrstuvwxyz  Homeroom-too-long  123456789012345 more\r\n");
  return written;
}

int report_config_seeds(const fs::path& dir, const fs::path& samples) {
  int written = 0;
  const std::string config = read_bytes(samples / "REPORT.CFG");
  written += write_seed(dir, "REPORT.CFG", config);
  // Puts the asterisk right before an option, before plain words, and after a leading space.
  written += write_seed(dir, "every-option-off", "*<SN>\r\n* a remark\r\n *<FF>\r\n");
  written += write_seed(dir, "small-letters", "<sn>\r\n<overall average>\r\n<pass>Well done\r\n");
  // The same two options as in small-letters, in the opposite order and in capitals.
  written += write_seed(dir, "pass-before-average", "<PASS>Well done\r\n<OVERALL AVERAGE>\r\n");
  // This seed and the next hold the date and a 60-character header in both orders, for whatever
  // one option does to the other.
  written += write_seed(dir, "date-and-long-header",
                        "<D>June 27, 1995\r\n<H>" + std::string(60, 'H') + "\r\n<FF3>\r\n");
  written += write_seed(dir, "header-then-date",
                        "<H>" + std::string(60, 'H') + "\r\n<D>June 27, 1995\r\n<FF0>\r\n");
  std::string forty;
  for (int k = 1; k <= 40; ++k) forty += "<BLANK COMMENT LINE>\r\n";
  // <SN> comes after forty other lines, as the forty-first.
  written += write_seed(dir, "forty-options", forty + "<SN>\r\n");
  // The first line starts with spaces; the last ends with spaces and has no line end.
  written +=
      write_seed(dir, "long-lines",
                 "   <T>" + std::string(250, 't') + "\r\n<F>" + std::string(70, 'f') + "   ");
  written += write_seed(dir, "line-ends-alone", "<SN>\n<HRM>\r<T>a\rb\r\n<RAISED PASS INTERVAL>12");
  written += write_seed(dir, "printer-codes",
                        "<PRINTER CODES ENABLED>\r\n<LETTER GRADES>\r\n<TOTAL CREDITS>\r\n"
                        "<ONE REPORT.FIN>\r\n<FF2>\r\n<EXPLAIN SYMBOLS>\r\n");
  return written;
}

// A seed of the final report: the choices byte, then the course files between separators.
std::string report_seed(unsigned choices, const std::vector<std::string>& courses) {
  // The separator goes between courses, not before the first: two courses give the byte, the first
  // file, the separator, the second file. The choices must fit in one byte.
  std::string seed(1, static_cast<char>(choices));
  for (std::size_t k = 0; k < courses.size(); ++k) {
    if (k > 0) seed += fuzzing::PIECE_SEPARATOR;
    seed += courses[k];
  }
  return seed;
}

int final_report_seeds(const fs::path& dir, const fs::path& samples) {
  // The choices: 1 one report file with printer codes, 2 an earlier REPORT01.FIN, 4 and 8
  // the answers piped in (Y, many Y, N), 16 << k the k-th file of the Plus edition.
  constexpr unsigned ONE_FILE = 1, EARLIER = 2, YES = 4, YESES = 8, NO = 12;
  // Counts files from 0, so plus(1) is 32 and marks the second file. Only k from 0 to 3 fits in
  // the choices byte. The answers share bits 4 and 8: NO is both of them, so EARLIER | NO is 14.
  const auto plus = [](int k) { return 16u << k; };
  const auto course = [&](const char* name) { return read_bytes(samples / name); };
  const std::string math = course("MATH1G1.ORX"), english = course("ENG-2G2.ORX");
  const std::string chemistry = course("CHE-3A1!.ORX"), gym = course("PHE-2O1.ORX");
  const std::string biology = course("BIO-3U1.ORP"), old = course("FRE-1D1.ORX");
  // Only this course is tested, since it is in nearly every seed and has a header line replaced
  // below. Another sample that is missing goes in as an empty piece.
  if (math.empty()) return 0;
  int written = 0;
  written += write_seed(dir, "four-base-courses", report_seed(0, {chemistry, english, math, gym}));
  written += write_seed(dir, "base-and-plus", report_seed(plus(1), {english, biology, math}));
  written += write_seed(dir, "one-file-printer-codes", report_seed(ONE_FILE, {math, english}));
  written += write_seed(dir, "replace-earlier-report", report_seed(EARLIER | YES, {math, gym}));
  written += write_seed(dir, "keep-earlier-report", report_seed(EARLIER | NO, {math, gym}));
  written += write_seed(dir, "older-file-skipped", report_seed(YESES, {old, math, english}));
  written += write_seed(dir, "older-file-stops", report_seed(NO, {old, math}));
  written += write_seed(dir, "one-course", report_seed(0, {chemistry}));
  written += write_seed(dir, "same-course-twice", report_seed(ONE_FILE, {math, math, math, math}));
  written += write_seed(dir, "no-students", report_seed(0, {with_header_line(math, 5, "0")}));
  // More than a hundred students, so that a second report file is written: the four
  // Plus-edition samples, each with names of its own (", " becomes ",Q", ",R", ...).
  std::vector<std::string> schools;
  for (const char* name : {"BIO-3U1.ORP", "GEOG101.ORP", "LAW-4M1.ORP", "PHYS-4U1.ORP"}) {
    std::string bytes = course(name);
    // Changes the space after each comma, one byte for one, so the fields keep their places.
    // schools.size() is still the number of files done before this one: in the second file "Smith,
    // John" becomes "Smith,RJohn". The changed spot no longer matches, so searching again from
    // `at` moves on.
    for (std::size_t at = bytes.find(", "); at != std::string::npos; at = bytes.find(", ", at))
      bytes[at + 1] = static_cast<char>('Q' + schools.size());
    schools.push_back(bytes);
  }
  // All four Plus bits together, 16 + 32 + 64 + 128 = 240, with the report and answer bits left at
  // 0.
  written += write_seed(dir, "over-a-hundred-students",
                        report_seed(plus(0) | plus(1) | plus(2) | plus(3), schools));
  return written;
}

// A seed of a whole run: the choices byte and the arguments, the keys piped in, then the
// files (path, LF, bytes) and folders (path alone), between separators.
struct RunSeed {
  unsigned choices = 0;
  std::vector<std::string> args;
  std::string keys;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> folders;
};

// The keys piece is written even when empty, so that files and folders always begin at the third
// piece. An LF tells a file from a folder, so a folder's path must not hold one, nor may an
// argument, as LF also separates those. No part may contain the separator.
std::string run_seed(const RunSeed& run) {
  const std::string separator(fuzzing::PIECE_SEPARATOR);
  std::string seed(1, static_cast<char>(run.choices));
  for (std::size_t k = 0; k < run.args.size(); ++k) seed += (k > 0 ? "\n" : "") + run.args[k];
  seed += separator + run.keys;
  for (const auto& [path, bytes] : run.files) seed += separator + path + "\n" + bytes;
  for (const std::string& folder : run.folders) seed += separator + folder;
  return seed;
}

int whole_run_seeds(const fs::path& dir, const fs::path& samples) {
  // The choices: at a terminal, the shell expands the arguments, the disk.
  constexpr unsigned TERMINAL = 1, SHELL = 2, LITTLE_ROOM = 4, FULL_SOON = 12;
  std::map<std::string, std::string> sample;
  for (const char* name :
       {"MATH1G1.ORX", "ENG-2G2.ORX", "CHE-3A1!.ORX", "PHE-2O1.ORX", "FRE-1D1.ORX", "BIO-3U1.ORP",
        "LAW-4M1.ORP", "DRA-1O1.ROS", "MUS-2A1.ROS", "SET_UP.ORV", "REPORT.CFG"})
    sample[name] = read_bytes(samples / name);
  if (sample["MATH1G1.ORX"].empty()) return 0;
  // Looks the name up with operator[], which gives empty bytes for a name that was not loaded. A
  // sample used in a run below must therefore also be in the list above.
  const auto file = [&](const char* name) {
    return std::make_pair(std::string(name), sample[name]);
  };
  const auto math = file("MATH1G1.ORX"), english = file("ENG-2G2.ORX"), set_up = file("SET_UP.ORV");
  const auto biology = file("BIO-3U1.ORP"), config = file("REPORT.CFG");
  const std::string math_template =
      with_header_line(with_header_line(sample["MATH1G1.ORX"], 5, "0"), 7, "0");
  // Each run lists choices, arguments, keys, files and folders, in the order of RunSeed's fields.
  // Contents need not match their name: same-class-name puts the BIO-3U1 bytes under MATH1G1.ORP,
  // next to the real MATH1G1.ORX. LITTLE_ROOM and FULL_SOON share bits 4 and 8, so a run uses one
  // or the other.
  const std::pair<const char*, RunSeed> runs[] = {
      {"asc-export", {0, {"*.ORX", "a"}, "", {math, english, set_up}, {}}},
      {"shell-expanded-raw", {SHELL, {"*.ORX", "r"}, "", {math, file("PHE-2O1.ORX"), set_up}, {}}},
      {"named-files-sdf",
       {0, {"MATH1G1.ORX", "CHE-3A1!.ORX", "s"}, "", {math, file("CHE-3A1!.ORX"), set_up}, {}}},
      {"dos-command-tail", {0, {"*.ORX a"}, "", {english, set_up}, {}}},
      {"menu-dbf", {0, {"*.ORX"}, "d", {math, set_up}, {}}},
      {"menu-unknown-key", {0, {"*.*"}, "z", {english}, {}}},
      {"base-to-plus", {0, {"*.ORX", "p"}, "YY", {english, file("FRE-1D1.ORX")}, {}}},
      {"plus-to-base", {0, {"*.ORP", "x"}, "YY", {biology, file("LAW-4M1.ORP")}, {}}},
      {"template", {0, {"MATH1G1.ORX", "t"}, "", {math}, {}}},
      {"roster-import",
       {0,
        {"*.ROS", "x"},
        "Y",
        {file("DRA-1O1.ROS"), file("MUS-2A1.ROS"), {"MUS-2A1.ORX", math_template}},
        {}}},
      {"roster-export", {0, {"*.ORX", "c"}, "", {math, english}, {}}},
      {"roster-export-exists",
       {0, {"*.ORX", "e"}, "Y", {math, {"MATH1G1.ROS", "Old, Roster\r\n"}}, {}}},
      {"teacher-name-typed", {0, {"*.ORX", "a"}, "Ms. Wong\r", {math}, {}}},
      {"existing-target",
       {0, {"MATH1G1.ORX", "a"}, "Y", {math, {"MATH1G1.ASC", "old\r\n"}, set_up}, {}}},
      {"folder",
       {0, {"MARKS", "e"}, "", {{"MARKS/MATH1G1.ORX", sample["MATH1G1.ORX"]}}, {"MARKS/OLD"}}},
      {"parent-shorthand", {0, {"../MATH1G1.ORX", "a"}, "", {math}, {}}},
      {"no-match", {0, {"*.ORP", "a"}, "x", {math, {"README.TXT", "notes\r\n"}}, {"DOCS"}}},
      {"final-report",
       {0,
        {"*.OR?", "f"},
        "Y",
        {math, english, biology, set_up, config, {"REPORT01.FIN", "old\r\n"}},
        {}}},
      {"final-report-shell",
       {SHELL, {"*.OR?", "f"}, "", {math, file("CHE-3A1!.ORX"), set_up, config}, {}}},
      {"same-class-name",
       {0, {"*.OR?", "f"}, "", {math, {"MATH1G1.ORP", sample["BIO-3U1.ORP"]}, set_up, config}, {}}},
      {"mixed-kinds", {SHELL, {"*.ORP", "*.ROS", "x"}, "", {biology, file("DRA-1O1.ROS")}, {}}},
      {"terminal-interrupt", {TERMINAL, {"*.ORX", "p"}, "\x03", {english}, {}}},
      {"terminal-menu-name", {TERMINAL, {"*.ORX"}, "aKim\r", {math, english}, {}}},
      {"disk-full", {FULL_SOON, {"*.ORX", "r"}, "YN", {math, english, set_up}, {}}},
      {"little-room", {LITTLE_ROOM, {"*.ORX", "p"}, "Y", {math}, {}}},
      {"help", {0, {}, "", {math}, {}}},
  };
  int written = 0;
  for (const auto& [name, run] : runs) written += write_seed(dir, name, run_seed(run));
  return written;
}

int set_up_file_seeds(const fs::path& dir, const fs::path& samples) {
  int written = 0;
  const std::string set_up = read_bytes(samples / "SET_UP.ORV");
  written += write_seed(dir, "SET_UP.ORV", set_up);
  // The seeds below reuse the sample from its second line on, so it must have at least one CR LF.
  if (set_up.empty()) return written;
  // Swaps the first line for 0 and leaves the rest as it was. The many-grades seed does the same
  // with 9999, so there the number no longer agrees with the lines after it.
  written += write_seed(dir, "no-letter-grades", "0\r\n" + set_up.substr(set_up.find("\r\n") + 2));
  written += write_seed(dir, "cut-short", set_up.substr(0, set_up.size() / 2));
  written += write_seed(dir, "many-grades", "9999\r\n" + set_up.substr(set_up.find("\r\n") + 2));
  // Puts in two lines, 62 and 63 characters long, after a new first line, so the sample's second
  // line becomes the fourth.
  written += write_seed(dir, "long-lines",
                        "11\r\n" + std::string(62, 'P') + "\r\n" + std::string(63, 'Q') + "\r\n" +
                            set_up.substr(set_up.find("\r\n") + 2));
  written += write_seed(dir, "line-ends-alone", "2\n1\r\r\n\n\r\n\r");
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  // Both folders are required. Status 2 marks wrong usage, and nothing has been written by then.
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR SAMPLES_DIR\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  const fs::path samples = argv[2];
  // The entries are evaluated in order while the table is built, so all seeds are on disk before
  // the first count is printed. Each target's name is also the name of its folder under the
  // corpus; a new target needs both here.
  struct Made {
    const char* target;
    int seeds;
  } made[] = {
      {"expand_line", expand_line_seeds(corpus / "expand_line")},
      {"key_decoder", key_decoder_seeds(corpus / "key_decoder", samples)},
      {"course_reader", course_reader_seeds(corpus / "course_reader", samples)},
      {"set_up_file", set_up_file_seeds(corpus / "set_up_file", samples)},
      {"roster_reader", roster_reader_seeds(corpus / "roster_reader", samples)},
      {"report_config", report_config_seeds(corpus / "report_config", samples)},
      {"final_report", final_report_seeds(corpus / "final_report", samples)},
      {"whole_run", whole_run_seeds(corpus / "whole_run", samples)},
  };
  // The counts cover only seeds that write_seed reported as written, and the exit status does not
  // depend on them.
  for (const Made& m : made) std::printf("%-14s %d seeds\n", m.target, m.seeds);
  return 0;
}
