// Reading a course file.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "utility/base/format.h"
#include "utility/gradebook/course_file.h"
#include "utility/gradebook/course_layout.h"

namespace orvu {

namespace {

// The bytes of an open course file, read as far as the reader asks: a job that reads only the
// students' names and averages reads the part of the file that holds them (a few kilobytes),
// not the marks after them; one that reads the marks asks for pieces large enough that a
// whole course file takes one read.
constexpr std::size_t READ_PIECE = 65536;

class CourseInput {
 public:
  // `first` is what the first read asks for: all the reader will need, when that is known.
  CourseInput(platform::File& file, std::size_t first) : file_(file), next_piece_(first) {}

  // Up to `count` bytes from the current position; fewer at the end of the file. Nothing
  // once a read has failed.
  std::optional<std::string_view> peek(std::size_t count) {
    while (size_ - position_ < count && !at_end_) {
      const std::size_t wanted = std::max(count - (size_ - position_), next_piece_);
      next_piece_ = READ_PIECE;
      // Read straight into the room after the bytes read so far, made without clearing it:
      // a whole course file is one read and no copy.
      if (capacity_ - size_ < wanted) {
        const std::size_t room = std::max(size_ + wanted, 2 * capacity_);
        auto grown = std::make_unique_for_overwrite<char[]>(room);
        if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
        bytes_ = std::move(grown);
        capacity_ = room;
      }
      const long got = file_.read(bytes_.get() + size_, wanted);
      size_ += static_cast<std::size_t>(std::clamp<long>(got, 0, static_cast<long>(wanted)));
      if (got < 0) return std::nullopt;
      if (got == 0) at_end_ = true;
    }
    const std::string_view rest = all().substr(position_);
    return rest.substr(0, count);
  }

  void skip(std::size_t count) { position_ = std::min(size_, position_ + count); }

  // Passes over `count` more bytes that the reader does not use: whether the file holds them
  // is told by its size, when that is known, without reading them; otherwise they are read.
  // Nothing more is taken after them.
  bool pass_over(std::size_t count) {
    const std::optional<std::uint64_t> size = file_.size_at_open();
    if (!size || size_ - position_ >= count) return take(count).has_value();
    const std::uint64_t wanted = static_cast<std::uint64_t>(position_) + count;
    position_ = size_;
    at_end_ = true;
    return *size >= wanted;
  }

  // Reads exactly `count` more bytes and gives their position among the bytes read, or
  // nothing when the file ends first or cannot be read. (Positions stay good as the reading
  // goes on; views do not.)
  std::optional<std::size_t> take(std::size_t count) {
    const auto bytes = peek(count);
    if (!bytes || bytes->size() < count) return std::nullopt;
    const std::size_t at = position_;
    skip(count);
    return at;
  }

  std::string_view bytes(std::size_t at, std::size_t count) const {
    return all().substr(at, count);
  }

  // The next header line through the 62-byte window: the bytes before the first CR that is
  // directly followed by an LF within the window (a CR that is the window's last byte does
  // not count), or all 62 bytes when there is no such CR. Nothing at the end of the data: a
  // shorter window without CR LF, a window that starts with 0x1A, or a read failure.
  std::optional<std::string> header_line() {
    const auto window = peek(HEADER_WINDOW);
    if (!window || window->empty() || window->front() == END_OF_FILE_BYTE) return std::nullopt;
    for (std::size_t k = 0; k + 1 < window->size(); ++k) {
      if ((*window)[k] == '\r' && (*window)[k + 1] == '\n') {
        std::string line(window->substr(0, k));
        skip(k + 2);
        return line;
      }
    }
    if (window->size() < static_cast<std::size_t>(HEADER_WINDOW)) return std::nullopt;
    std::string line(*window);
    skip(window->size());
    return line;
  }

 private:
  std::string_view all() const { return std::string_view(bytes_.get(), size_); }

  platform::File& file_;
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t position_ = 0;
  std::size_t next_piece_;
  bool at_end_ = false;
};

std::int16_t int16_at(std::string_view bytes, std::size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

float real_at(std::string_view bytes, std::size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  const std::uint32_t bits =
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return std::bit_cast<float>(bits);
}

void make_exportable(std::string& text) {
  make_export_text(text);
}

// A text field of a slot into `text`, without its trailing blanks. The blanks are cut off
// before the text is made exportable, so that the padding of an empty slot costs nothing; a
// CR or an LF counts as a blank then, as it becomes one. Most fields are empty or short: the
// blanks are passed over eight at a time (and, in the last eight with text, counted at once),
// and the text is put in the room `text` has.
void take_text(std::string& text, std::string_view block, int slot, int width, bool quotes) {
  const char* field = block.data() + static_cast<std::size_t>((slot - 1) * width);
  std::size_t end = static_cast<std::size_t>(width);
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020ULL;
  while (end >= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, field + end - 8, sizeof eight);
    if (eight != EIGHT_BLANKS) {
      // The field's last bytes are the word's highest: its blanks there are the zero bytes
      // at the top of the difference.
      if constexpr (std::endian::native == std::endian::little)
        end -= static_cast<std::size_t>(std::countl_zero(eight ^ EIGHT_BLANKS) / 8);
      break;
    }
    end -= 8;
  }
  while (end > 0 &&
         (field[end - 1] == ' ' || (quotes && (field[end - 1] == '\r' || field[end - 1] == '\n'))))
    --end;
  text.assign(field, end);
  if (quotes) make_exportable(text);
}

// What refuses a file: the lines that say why; nothing when it may be read on.
using Refusal = std::optional<std::vector<std::string>>;

// The edition the first header line names, and lines that a course window could not read
// whole.
Refusal check_signature(const CourseData& course, const CourseReading& reading,
                        const std::string& path, Edition& edition) {
  const auto& lines = course.header_lines;
  switch (classify_signature(lines[0])) {
    case Signature::OlderFormat:
      return std::vector<std::string>{path + " is in an older format (pre-v2.0)",
                                      "and cannot be processed by ORVU."};
    case Signature::EarlyBase:
      if (!reading.early_base_files)
        return std::vector<std::string>{"Cannot process .ORX files prior to version 2.2"};
      edition = Edition::Base;
      break;
    case Signature::Base:
      edition = Edition::Base;
      break;
    case Signature::Plus:
      edition = Edition::Plus;
      break;
    case Signature::Unrecognised:
      return std::vector<std::string>{"Unrecognized file format -- cannot process."};
  }
  // The window reads a line of up to 60 characters whole and splits a longer one, so every
  // line after it (and the binary part) would be taken from the wrong place: its CR or LF
  // would start the next line's value, the counts would be read from the wrong lines. No job
  // reads such a file.
  for (int number = 1; number <= HEADER_LINE_COUNT; ++number) {
    if (lines[static_cast<std::size_t>(number - 1)].size() >
        static_cast<std::size_t>(MAX_HEADER_LINE_LENGTH)) {
      const std::string why = reading.written_back
                                  ? "; a course file written from it would be damaged."
                                  : ", so the file cannot be read.";
      return std::vector<std::string>{
          "Cannot read " + path,
          "Its header line " + std::to_string(number) + " is longer than 60 characters" + why};
    }
  }
  return std::nullopt;
}

// A roster's target: an empty course with room for every name of the roster, whose count
// of students online becomes the roster's.
Refusal check_roster_target(CourseData& course, Edition edition, const std::string& path,
                            int roster_name_count, CourseReadResult& result) {
  const auto& lines = course.header_lines;
  const EditionSizes sizes = edition_sizes(edition);
  const double students = decimal_value(lines[STUDENTS_ONLINE_LINE - 1]) +
                          decimal_value(lines[STUDENTS_OFFLINE_LINE - 1]);
  if (students != 0)
    return std::vector<std::string>{path + " already contains students online/offline."};
  // A template of the other edition than the job's may have fewer online slots than the
  // roster has names.
  if (roster_name_count < 0 || roster_name_count > sizes.test_slots) {
    const std::string edition_name(sizes.name);
    return std::vector<std::string>{
        path + " is a " + edition_name.substr(0, edition_name.find(' ')) +
            "-edition file with room for " + std::to_string(sizes.test_slots) + " students online;",
        "the roster has " + std::to_string(roster_name_count) + " names."};
  }
  result.template_notice = true;
  course.header_lines[STUDENTS_ONLINE_LINE - 1] =
      format_number(static_cast<std::int16_t>(roster_name_count));
  return std::nullopt;
}

// The school's name and telephone and the course's description, made exportable when the
// job exports every text.
void take_header_texts(CourseData& course, const CourseReading& reading) {
  const auto& lines = course.header_lines;
  course.school_name = lines[SCHOOL_NAME_LINE - 1].substr(0, SCHOOL_NAME_WIDTH);
  course.school_telephone = lines[SCHOOL_TELEPHONE_LINE - 1];
  course.course_description = lines[COURSE_DESCRIPTION_LINE - 1];
  if (reading.quotes == QuoteRule::AllTexts) {
    make_exportable(course.school_name);
    make_exportable(course.school_telephone);
    make_exportable(course.course_description);
  }
}

// Lines 5 to 9. Counts that do not fit the edition's slots, and numbers that do not fit
// what the course can hold, refuse the file: every job indexes slots by these counts.
Refusal take_header_numbers(CourseData& course, Edition edition, const CourseReading& reading,
                            const std::string& path) {
  const auto& lines = course.header_lines;
  const auto cannot_read = [&path](std::string why) {
    return std::vector<std::string>{"Cannot read " + path, std::move(why)};
  };
  const double online = header_whole_number(lines[STUDENTS_ONLINE_LINE - 1]);
  if (online == 0 && reading.needs_students)
    return std::vector<std::string>{"No students in " + path};
  const double tests = header_whole_number(lines[TEST_COUNT_LINE - 1]);
  const double offline = header_whole_number(lines[STUDENTS_OFFLINE_LINE - 1]);
  const double value_9 = header_whole_number(lines[HEADER_VALUE_9_LINE - 1]);
  for (const auto& [line, count] : {std::pair{STUDENTS_ONLINE_LINE, online},
                                    {TEST_COUNT_LINE, tests},
                                    {STUDENTS_OFFLINE_LINE, offline}}) {
    if (auto why = header_count_problem(line, count, edition)) return cannot_read(*why);
  }
  if (!(value_9 >= std::numeric_limits<std::int32_t>::min() &&
        value_9 <= std::numeric_limits<std::int32_t>::max()))
    return cannot_read("Its header line 9 holds a number beyond what a course file can keep.");
  const double value_8 = decimal_value(lines[HEADER_VALUE_8_LINE - 1]);
  if (!(std::fabs(value_8) <= std::numeric_limits<float>::max()))
    return cannot_read("Its header line 8 holds a number beyond what a course file can keep.");
  course.students_online = static_cast<std::int16_t>(online);
  course.test_count = static_cast<std::int16_t>(tests);
  course.students_offline = static_cast<std::int16_t>(offline);
  course.header_value_8 = static_cast<float>(value_8);
  course.header_value_9 = static_cast<std::int32_t>(value_9);
  return std::nullopt;
}

// A template's source: a course with tests and with students.
Refusal check_template_source(const CourseData& course, const std::string& path) {
  if (course.test_count == 0) return std::vector<std::string>{"No tests in " + path};
  if (course.students_online + course.students_offline == 0)
    return std::vector<std::string>{path + " already qualifies as a template file",
                                    "(no students online or offline)."};
  return std::nullopt;
}

// The header's values into the course: the texts, and lines 5 to 9 with the refusals of a
// roster target and a template's source.
Refusal take_header(CourseData& course, Edition edition, const CourseReading& reading,
                    const std::string& path, int roster_name_count, CourseReadResult& result) {
  if (reading.roster_target) {
    if (Refusal why = check_roster_target(course, edition, path, roster_name_count, result))
      return why;
  }
  take_header_texts(course, reading);
  if (Refusal why = take_header_numbers(course, edition, reading, path)) return why;
  if (reading.template_source) return check_template_source(course, path);
  return std::nullopt;
}

// "Cannot read " and the path, then the system's reason when one is known.
std::vector<std::string> cannot_read(const std::string& path, const platform::FileError& why) {
  std::vector<std::string> lines{"Cannot read " + path};
  if (const std::string reason = platform::read_failure_reason(why); !reason.empty())
    lines.push_back("(" + reason + ")");
  return lines;
}

// The blocks of the binary part that the job reads, each a view of its bytes; those it does
// not read are empty.
struct Blocks {
  std::array<std::string_view, BLOCK_COUNT + 1> bytes;  // by block number
  Block last = Block::Marks;                            // the last block the file must hold
  Block used = Block::Marks;                            // the last block whose bytes are read

  std::string_view operator[](Block block) const { return bytes[static_cast<std::size_t>(block)]; }
  bool has(Block block) const { return static_cast<int>(block) <= static_cast<int>(last); }
};

// Reads blocks 1 to `blocks.used`, makes sure that the file holds the rest up to
// `blocks.last`, and closes the file.
Refusal read_blocks(CourseInput& input, platform::File& file, Edition edition,
                    const std::string& path, Blocks& blocks) {
  const int used = static_cast<int>(blocks.used);
  std::array<std::size_t, BLOCK_COUNT + 1> block_at{};
  for (int b = 1; b <= used; ++b) {
    const auto at =
        input.take(static_cast<std::size_t>(block_size(static_cast<Block>(b), edition)));
    if (!at) return cannot_read(path, file.error());
    block_at[static_cast<std::size_t>(b)] = *at;
  }
  std::size_t rest = 0;
  for (int b = used + 1; b <= static_cast<int>(blocks.last); ++b)
    rest += static_cast<std::size_t>(block_size(static_cast<Block>(b), edition));
  if (rest > 0 && !input.pass_over(rest)) return cannot_read(path, file.error());
  file.close();
  for (int b = 1; b <= used; ++b) {
    blocks.bytes[static_cast<std::size_t>(b)] =
        input.bytes(block_at[static_cast<std::size_t>(b)],
                    static_cast<std::size_t>(block_size(static_cast<Block>(b), edition)));
  }
  return std::nullopt;
}

// Student slots 1..S, or the online ones the job uses. The roster imports bring their own
// names.
void take_students(CourseData& course, const Blocks& blocks, const CourseReading& reading,
                   int student_slots) {
  const bool quotes = reading.quotes != QuoteRule::AsStored;
  course.student_texts_exported = quotes && !reading.roster_target;
  const bool averages = blocks.has(Block::StudentAverage);
  const int students = reading.online_students_only ? course.students_online : student_slots;
  for (int i = 1; i <= students; ++i) {
    StudentSlot& student = course.students[static_cast<std::size_t>(i)];
    if (!reading.roster_target) {
      take_text(student.student_name, blocks[Block::StudentName], i, STUDENT_NAME_WIDTH, quotes);
      take_text(student.homeroom, blocks[Block::Homeroom], i, HOMEROOM_WIDTH, quotes);
      take_text(student.student_number, blocks[Block::StudentNumber], i, STUDENT_NUMBER_WIDTH,
                quotes);
    }
    if (averages) {
      const auto at = static_cast<std::size_t>((i - 1) * 2);
      student.absences = int16_at(blocks[Block::Absences], at);
      student.unauthorised_absences = int16_at(blocks[Block::UnauthorisedAbsences], at);
      student.lates = int16_at(blocks[Block::Lates], at);
      student.student_average = int16_at(blocks[Block::StudentAverage], at);
    }
  }
}

// Test slots 1..N.
void take_tests(CourseData& course, const Blocks& blocks, int test_slots, bool quotes) {
  for (int j = 1; j <= test_slots; ++j) {
    TestSlot& test = course.tests[static_cast<std::size_t>(j)];
    take_text(test.test_name, blocks[Block::TestName], j, TEST_NAME_WIDTH, quotes);
    take_text(test.test_description, blocks[Block::TestDescription], j, TEST_DESCRIPTION_WIDTH,
              quotes);
    take_text(test.test_extra, blocks[Block::TestExtra], j, TEST_EXTRA_WIDTH, quotes);
    test.weight = real_at(blocks[Block::Weight], static_cast<std::size_t>((j - 1) * 4));
    test.max_score = int16_at(blocks[Block::MaxScore], static_cast<std::size_t>((j - 1) * 2));
    test.test_value = int16_at(blocks[Block::TestValue], static_cast<std::size_t>((j - 1) * 2));
  }
}

// The marks block, every mark as stored, into the matrix the course was dimensioned with.
void take_marks(CourseData& course, std::string_view marks) {
  const std::span<float> values = course.marks.test_major_in_place();
  if (marks.size() != values.size() * 4) return;
  if constexpr (std::endian::native == std::endian::little && sizeof(float) == 4) {
    std::memcpy(values.data(), marks.data(), marks.size());  // as stored
  } else {
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = real_at(marks, 4 * k);
  }
}

// The last block of the binary part that the file must hold for a job.
Block last_block_held(const CourseReading& reading) {
  return reading.depth == ReadDepth::Names      ? Block::StudentNumber
         : reading.depth == ReadDepth::Averages ? Block::StudentAverage
                                                : Block::Marks;
}

// The last block whose bytes a job uses: a job that uses no test does not read the tests and
// the marks, though the file must hold them.
Block last_block_read(const CourseReading& reading) {
  const Block held = last_block_held(reading);
  return held == Block::Marks && reading.tests_unused ? Block::StudentAverage : held;
}

// What the first read of a course file asks for: the most that the header lines and the blocks
// the job reads can take, in either edition; a whole file's piece for a job that reads the
// marks.
std::size_t first_read(const CourseReading& reading) {
  const Block last = last_block_read(reading);
  if (last == Block::Marks) return READ_PIECE;
  int blocks = 0;
  for (const Edition edition : {Edition::Base, Edition::Plus})
    blocks = std::max(blocks, block_offset(last, edition) + block_size(last, edition));
  return static_cast<std::size_t>(HEADER_LINE_COUNT * HEADER_WINDOW + blocks);
}

// The binary part, as far as the job reads, into the student and test slots and the marks.
Refusal take_blocks(CourseInput& input, platform::File& file, CourseData& course, Edition edition,
                    const CourseReading& reading, const std::string& path) {
  const EditionSizes sizes = edition_sizes(edition);
  Blocks blocks;
  blocks.last = last_block_held(reading);
  blocks.used = last_block_read(reading);
  if (Refusal why = read_blocks(input, file, edition, path, blocks)) return why;
  take_students(course, blocks, reading, sizes.student_slots);
  if (blocks.has(Block::Marks) && !reading.tests_unused) {
    take_tests(course, blocks, sizes.test_slots, reading.quotes == QuoteRule::AllTexts);
    take_marks(course, blocks[Block::Marks]);
  }
  return std::nullopt;
}

// One reading of the file: the header lines, the signature and the header's checks, then the
// blocks. `changed` tells whether another program changed the file meanwhile.
CourseReadResult read_course_once(platform::FileSystem& files, std::string_view source_dir,
                                  std::string_view name, const CourseReading& reading,
                                  CourseData& course, int roster_name_count, bool& changed) {
  course = CourseData{};
  changed = false;
  const std::string path = std::string(source_dir) + std::string(name);
  auto refuse = [&course](std::vector<std::string> lines) {
    course = CourseData{};
    CourseReadResult result;
    result.problem = Problem::skip(std::move(lines));
    return result;
  };

  platform::OpenedFile opened = files.open_read(path);
  if (!opened) return refuse(cannot_read(path, opened.error()));
  std::unique_ptr<platform::File> file = std::move(opened);
  // Looked at once the reading is over, whichever way it ends.
  struct ChangeCheck {
    platform::File& file;
    bool& changed;
    ~ChangeCheck() { changed = file.changed_since_open(); }
  } change_check{*file, changed};
  CourseInput input(*file, first_read(reading));

  for (std::string& line : course.header_lines) {
    std::optional<std::string> read = input.header_line();
    if (!read) return refuse(cannot_read(path, file->error()));
    line = std::move(*read);
  }
  Edition edition = Edition::Base;
  if (Refusal why = check_signature(course, reading, path, edition)) return refuse(*why);
  course.dimension_tables(
      edition, /*with_tests=*/reading.depth != ReadDepth::Averages && !reading.tests_unused);
  CourseReadResult result;
  if (Refusal why = take_header(course, edition, reading, path, roster_name_count, result))
    return refuse(*why);
  if (Refusal why = take_blocks(input, *file, course, edition, reading, path)) return refuse(*why);
  return result;
}

}  // namespace

CourseReadResult read_course_file(platform::FileSystem& files, std::string_view source_dir,
                                  std::string_view name, const CourseReading& reading,
                                  CourseData& course, int roster_name_count) {
  bool changed = false;
  for (int reading_number = 1; reading_number <= 2; ++reading_number) {
    CourseReadResult result =
        read_course_once(files, source_dir, name, reading, course, roster_name_count, changed);
    // What was read of a file being saved may mix its old and new contents.
    if (!changed) return result;
  }
  course = CourseData{};
  CourseReadResult result;
  result.problem = Problem::skip({"Cannot read " + std::string(source_dir) + std::string(name) +
                                  " -- another program changed it while ORVU read it."});
  return result;
}

}  // namespace orvu
