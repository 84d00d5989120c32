// The manual as ORVUMAN carries it: a fixed-layout header, a block of encoded text lines and
// a table of 128 phrases that the text uses in abbreviated form. The three pieces are made
// together by the build (orvuman_store_build) and read in place; only the colour scheme, the
// menu style and the topic names change in memory while the viewer runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvuman {

// ---- Sizes of the three pieces ----
inline constexpr std::size_t STORE_HEADER_SIZE = 36946;
inline constexpr std::size_t TEXT_BLOCK_SIZE = 64512;
inline constexpr std::size_t PHRASE_COUNT = 128;
inline constexpr std::size_t PHRASE_CAPACITY = 6;
inline constexpr std::size_t PHRASE_ENTRY_SIZE = PHRASE_CAPACITY + 1;
inline constexpr std::size_t PHRASE_TABLE_SIZE = PHRASE_COUNT * PHRASE_ENTRY_SIZE;  // 896
inline constexpr std::uint8_t FIRST_PHRASE_CODE = 127;
inline constexpr std::uint8_t LAST_PHRASE_CODE = 254;

// The longest expansion of one line, and so the size of a line buffer.
inline constexpr std::size_t MAX_LINE_CHARS = 255;

// ---- Offsets and capacities of the header ----
// Multi-byte numbers are 16-bit, least significant byte first. A string of capacity n is a length
// byte followed by n character bytes.
inline constexpr std::size_t OFFSET_RESERVED = 0x0000;
inline constexpr std::size_t OFFSET_MARGIN = 0x0001;
inline constexpr std::size_t OFFSET_SCHEME = 0x0002;
inline constexpr std::size_t OFFSET_TITLE = 0x0003;
inline constexpr std::size_t TITLE_CAPACITY = 30;
inline constexpr std::size_t OFFSET_TITLE_LINE_COUNT = 0x0022;
inline constexpr std::size_t OFFSET_TITLE_LINES = 0x0023;
inline constexpr std::size_t TITLE_LINE_CAPACITY = 40;
inline constexpr std::size_t MAX_TITLE_LINES = 3;
inline constexpr std::size_t OFFSET_MENU_STYLE = 0x009E;
inline constexpr std::size_t OFFSET_TOPIC_COUNT = 0x009F;
inline constexpr std::size_t OFFSET_TOPIC_NAMES = 0x00A0;
inline constexpr std::size_t TOPIC_NAME_CAPACITY = 40;
inline constexpr std::size_t MAX_TOPICS = 56;
inline constexpr std::size_t OFFSET_RESERVED_WORD = 0x0998;
inline constexpr std::size_t OFFSET_RESERVED_ZERO = 0x099A;
inline constexpr std::size_t RESERVED_ZERO_SIZE = 12;
inline constexpr std::size_t OFFSET_LINE_COUNT = 0x09A6;
inline constexpr std::size_t OFFSET_LINE_INDEX = 0x09A8;  // line k's offset at 0x09A6 + 2k
inline constexpr std::size_t MAX_LINES = 16800;
inline constexpr std::size_t OFFSET_SECTION_COUNT = 0x8CE8;
inline constexpr std::size_t OFFSET_SECTION_STARTS = 0x8CE9;
inline constexpr std::size_t MAX_SECTIONS = 140;
inline constexpr std::size_t OFFSET_PHRASE_EXPANSION = 0x8E01;
inline constexpr std::size_t OFFSET_INFO_LINE_COUNT = 0x8E02;
inline constexpr std::size_t OFFSET_INFO_LINES = 0x8E03;
inline constexpr std::size_t INFO_LINE_CAPACITY = 58;
inline constexpr std::size_t MAX_INFO_LINES = 10;
inline constexpr std::size_t OFFSET_OUTPUT_OPTIONS = 0x9051;

// Bytes the build writes where nothing is stored.
inline constexpr std::uint8_t HEADER_FILLER = 0x49;
inline constexpr std::uint8_t TEXT_FILLER = 0x20;

// ---- Bytes with a meaning inside a line ----
inline constexpr std::uint8_t LINE_END = 0x0D;
inline constexpr std::uint8_t RUN_LINE_WITH_ATTRIBUTES =
    0x1B;                                             // runs of (attribute, character, count)
inline constexpr std::uint8_t RUN_LINE_PLAIN = 0x00;  // runs of (character, count)
inline constexpr std::uint8_t LITERAL_MARK = 0x01;
inline constexpr std::uint8_t TAB = 0x09;
inline constexpr std::size_t TAB_WIDTH = 8;
inline constexpr std::uint8_t UNDERLINE_ON = 0x03;
inline constexpr std::uint8_t UNDERLINE_OFF = 0x04;
inline constexpr std::uint8_t BOLD_OFF = 0x05;
inline constexpr std::uint8_t BOLD_ON = 0x06;
inline constexpr std::uint8_t ITALIC_ON = 0x10;
inline constexpr std::uint8_t ITALIC_OFF = 0x11;
inline constexpr std::uint8_t HARD_PAGE_BREAK = 0x0C;
inline constexpr std::uint8_t SOFT_PAGE_BREAK = 0x7E;  // "~"
inline constexpr std::string_view SCREEN_ONLY_MARK = "-C-";
inline constexpr std::string_view LAUNCH_TAG_START = "[X";

// Output options of the key line.
inline constexpr int OUTPUT_PRINT_ONLY = 1;
inline constexpr int OUTPUT_FILE_ONLY = 2;
inline constexpr int OUTPUT_BOTH = 3;

constexpr bool is_emphasis_on(std::uint8_t b) {
  return b == UNDERLINE_ON || b == BOLD_ON || b == ITALIC_ON;
}
constexpr bool is_emphasis_off(std::uint8_t b) {
  return b == UNDERLINE_OFF || b == BOLD_OFF || b == ITALIC_OFF;
}
constexpr bool is_emphasis_byte(std::uint8_t b) {
  return is_emphasis_on(b) || is_emphasis_off(b);
}
constexpr bool is_phrase_code(std::uint8_t b) {
  return b >= FIRST_PHRASE_CODE && b <= LAST_PHRASE_CODE;
}

// The value of the three-byte escape 0x00 0x00 d inside a run line: "1".."5" stand for
// 9, 10, 13, 26 and 27 (TAB, LF, CR, end of file, ESC); any other d for 0.
std::uint8_t run_escape_value(std::uint8_t d);

// One run of a run line: its character drawn `count` times. `has_attribute` is false on a line of
// plain runs, which take the normal text attribute of the colour scheme.
struct CharacterRun {
  std::uint8_t attribute = 0;
  std::uint8_t character = 0;
  std::uint8_t count = 0;
  bool has_attribute = false;
};

// Reads the runs of one run line, given as its raw bytes (see DocumentStore::raw_line), first
// byte (ESC or NUL) included. A run cut short by the end of the line is not returned.
class RunReader {
 public:
  explicit RunReader(std::string_view raw_line);
  bool next(CharacterRun& run);  // false when the line has no further run

 private:
  bool read_value(std::uint8_t& value);
  std::string_view bytes_;
  std::size_t position_ = 1;
  bool with_attributes_ = false;
};

// What the first byte of a line makes of it.
enum class LineKind {
  Plain,    // text, possibly with phrase codes
  Literal,  // text whose bytes 127..254 are characters; the leading 0x01 is not part of it
  Run,      // runs of repeated characters
};

// A buffer that holds the expansion of any line.
using LineBuffer = std::array<char, MAX_LINE_CHARS>;

// The raw pieces of a store as they sit in the program image.
using StoreHeader = std::array<std::uint8_t, STORE_HEADER_SIZE>;
using TextBlock = std::array<std::uint8_t, TEXT_BLOCK_SIZE>;
using PhraseTable = std::array<std::uint8_t, PHRASE_TABLE_SIZE>;

class DocumentStore {
 public:
  // Copies the header (the viewer changes a few of its fields in memory) and reads the text
  // block and phrase table in place: they must outlive the store.
  DocumentStore(const StoreHeader& header, const TextBlock& text, const PhraseTable& phrases);

  // ---- Lines ----
  int line_count() const;  // L
  // The stored bytes of line k (1..L) up to its CR, without it; empty outside 1..L.
  std::string_view raw_line(int line) const;
  LineKind line_kind(int line) const;
  // The phrase a code 127..254 stands for; empty for any other byte.
  std::string_view phrase(std::uint8_t code) const;

  // The plain characters of a line (at most 255, cut there): TABs as eight blanks, phrases
  // expanded, runs drawn out (characters below 32 as blanks). `keep_controls` keeps the six
  // emphasis bytes (print and file output map them), false drops them (search). Screen-only
  // marks and launch tags stay in the text. A line outside 1..L is empty. Returns the length.
  std::size_t expand_line(int line, bool keep_controls, LineBuffer& out) const;
  std::string expand_line(int line, bool keep_controls) const;

  // How many bytes of the text block the lines take, CRs included.
  std::size_t text_bytes_used() const;

  // ---- Sections ----
  int section_count() const;             // S, the same as the topic count
  int section_start(int section) const;  // first line of section 1..S; 0 outside
  // The first and last line of the section that holds `line`; a line before the first section
  // belongs to the first one, and with no sections the whole manual (1..L) is one.
  int section_start_of(int line) const;
  int section_end_of(int line) const;

  // ---- Header fields ----
  int margin() const;
  int scheme_number() const;
  std::string_view program_title() const;
  int title_line_count() const;
  std::string_view title_line(int index) const;  // 1..3; empty outside
  int menu_style() const;
  int topic_count() const;                       // N
  std::string_view topic_name(int topic) const;  // 1..N; empty outside
  bool phrase_expansion() const;
  int info_line_count() const;
  std::string_view info_line(int index) const;  // 1..10; empty outside
  int output_options() const;                   // 1 print, 2 to file, 3 both, other neither
  bool offers_print() const;
  bool offers_file() const;

  // ---- Changes in memory, never written back ----
  void set_scheme_number(int scheme);
  void set_menu_style(int style);
  void set_topic_name(int topic, std::string_view name);  // cut to 40 characters
  // Drops trailing blanks from every topic name and pads all of them to the longest length W
  // (at most 40), the column width of the topic menu. Returns W.
  int normalise_topic_names();

  const StoreHeader& header() const { return header_; }

 private:
  std::uint16_t word_at(std::size_t offset) const;
  std::string_view string_at(std::size_t offset, std::size_t capacity) const;
  std::size_t line_offset(int line) const;

  StoreHeader header_;
  const TextBlock* text_;
  const PhraseTable* phrases_;
};

}  // namespace orvuman
