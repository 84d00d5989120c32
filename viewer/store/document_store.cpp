/*
 * Turns a manual held in three fixed-size byte arrays back into readable lines. The header's index
 * gives a line's offset in the text block, raw_line() cuts it at the CR, line_kind() classifies it
 * by its first byte, and expand_line() draws it out through the phrase table or a RunReader.
 * Counts, string lengths and line offsets from the data are limited first, so odd values shorten a
 * result instead of leading outside the arrays.
 */
#include "viewer/store/document_store.h"

#include <algorithm>

namespace orvuman {

// A run of 13 shows the need: raw_line() would take a plain byte 13 as the line's end, so the
// count is stored as 0, 0, '3'.
std::uint8_t run_escape_value(std::uint8_t d) {
  switch (d) {
    case '1':
      return 9;
    case '2':
      return 10;
    case '3':
      return 13;
    case '4':
      return 26;
    case '5':
      return 27;
    default:
      return 0;
  }
}

// Reading starts past the marker byte, so an empty line has no runs. The bytes are not copied and
// must outlive the reader.
RunReader::RunReader(std::string_view raw_line)
    : bytes_(raw_line),
      with_attributes_(!raw_line.empty() &&
                       static_cast<std::uint8_t>(raw_line[0]) == RUN_LINE_WITH_ATTRIBUTES) {}

// A 0 followed by another 0 is read as an escape; a lone 0 is the value 0. A zero value directly
// before another zero byte must therefore be written as an escape itself.
bool RunReader::read_value(std::uint8_t& value) {
  if (position_ >= bytes_.size()) return false;
  auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(bytes_[i]); };
  if (at(position_) == 0 && position_ + 1 < bytes_.size() && at(position_ + 1) == 0) {
    // 0x00 0x00 d: a value the line could not hold as a plain byte.
    if (position_ + 2 >= bytes_.size()) {
      // Going to the end makes later calls fail too, so the leftover zeros are not read as values.
      position_ = bytes_.size();
      return false;
    }
    value = run_escape_value(at(position_ + 2));
    position_ += 3;
    return true;
  }
  value = at(position_);
  ++position_;
  return true;
}

bool RunReader::next(CharacterRun& run) {
  // A local copy leaves the caller's run untouched when the line ends early.
  CharacterRun r;
  r.has_attribute = with_attributes_;
  if (with_attributes_ && !read_value(r.attribute)) return false;
  if (!read_value(r.character) || !read_value(r.count)) return false;
  run = r;
  return true;
}

DocumentStore::DocumentStore(const StoreHeader& header, const TextBlock& text,
                             const PhraseTable& phrases)
    : header_(header), text_(&text), phrases_(&phrases) {}

std::uint16_t DocumentStore::word_at(std::size_t offset) const {
  return static_cast<std::uint16_t>(header_[offset] | (header_[offset + 1] << 8));
}

// The view points into header_, so it is valid only while the store lives, and a setter can change
// the characters behind it.
std::string_view DocumentStore::string_at(std::size_t offset, std::size_t capacity) const {
  const std::size_t length = std::min<std::size_t>(header_[offset], capacity);
  return {reinterpret_cast<const char*>(header_.data() + offset + 1), length};
}

std::size_t DocumentStore::line_offset(int line) const {
  return word_at(OFFSET_LINE_COUNT + 2 * static_cast<std::size_t>(line));
}

int DocumentStore::line_count() const {
  return std::min<int>(word_at(OFFSET_LINE_COUNT), static_cast<int>(MAX_LINES));
}

std::string_view DocumentStore::raw_line(int line) const {
  if (line < 1 || line > line_count()) return {};
  const std::size_t start = line_offset(line);
  // A 16-bit offset can reach 65535, past the block's 64512 bytes.
  if (start >= TEXT_BLOCK_SIZE) return {};
  // Never read past the block, whatever the index says.
  const auto* first = text_->data() + start;
  const auto* last = text_->data() + TEXT_BLOCK_SIZE;
  const auto* cr = std::find(first, last, LINE_END);
  return {reinterpret_cast<const char*>(first), static_cast<std::size_t>(cr - first)};
}

// With phrase expansion off, a leading 0x01 is an ordinary character and marks nothing.
LineKind DocumentStore::line_kind(int line) const {
  const std::string_view raw = raw_line(line);
  if (raw.empty()) return LineKind::Plain;
  const auto first = static_cast<std::uint8_t>(raw[0]);
  if (first == RUN_LINE_WITH_ATTRIBUTES || first == RUN_LINE_PLAIN) return LineKind::Run;
  if (first == LITERAL_MARK && phrase_expansion()) return LineKind::Literal;
  return LineKind::Plain;
}

std::string_view DocumentStore::phrase(std::uint8_t code) const {
  if (!is_phrase_code(code)) return {};
  // Code 128 gives entry 7: its length is byte 7, its text starts at byte 8.
  const std::size_t entry = static_cast<std::size_t>(code - FIRST_PHRASE_CODE) * PHRASE_ENTRY_SIZE;
  const std::size_t length = std::min<std::size_t>((*phrases_)[entry], PHRASE_CAPACITY);
  return {reinterpret_cast<const char*>(phrases_->data() + entry + 1), length};
}

std::size_t DocumentStore::expand_line(int line, bool keep_controls, LineBuffer& out) const {
  std::size_t n = 0;
  // Keeps n at or below 255: at 200, a run of 200 adds 55. Bytes of `out` from n on stay as they
  // were.
  auto put = [&](char c, std::size_t times) {
    const std::size_t k = std::min(times, MAX_LINE_CHARS - n);
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(n), k, c);
    n += k;
  };
  const std::string_view raw = raw_line(line);
  if (raw.empty()) return 0;

  const LineKind kind = line_kind(line);
  if (kind == LineKind::Run) {
    RunReader runs(raw);
    CharacterRun run;
    while (n < MAX_LINE_CHARS && runs.next(run)) {
      put(run.character < 32 ? ' ' : static_cast<char>(run.character), run.count);
    }
    return n;
  }

  const bool expand_phrases = phrase_expansion() && kind == LineKind::Plain;
  for (std::size_t i = kind == LineKind::Literal ? 1 : 0; i < raw.size() && n < MAX_LINE_CHARS;
       ++i) {
    const auto b = static_cast<std::uint8_t>(raw[i]);
    if (b == TAB) {
      // A fixed eight blanks, not a move to the next tab stop.
      put(' ', TAB_WIDTH);
    } else if (expand_phrases && is_phrase_code(b)) {
      // Copied as they are: a TAB or emphasis byte inside a phrase is neither widened nor dropped.
      for (char c : phrase(b)) put(c, 1);
    } else if (keep_controls || !is_emphasis_byte(b)) {
      put(static_cast<char>(b), 1);
    }
  }
  return n;
}

std::string DocumentStore::expand_line(int line, bool keep_controls) const {
  LineBuffer buffer;
  const std::size_t n = expand_line(line, keep_controls, buffer);
  return std::string(buffer.data(), n);
}

// Takes the last line to lie furthest into the block. For "one" and "two" that is 4 + 3 + 1 = 8.
// Without a CR the last line runs to the block's end, and the limit removes the extra 1.
std::size_t DocumentStore::text_bytes_used() const {
  const int lines = line_count();
  if (lines == 0) return 0;
  const std::size_t last = line_offset(lines);
  if (last >= TEXT_BLOCK_SIZE) return TEXT_BLOCK_SIZE;
  return std::min(TEXT_BLOCK_SIZE, last + raw_line(lines).size() + 1);
}

int DocumentStore::section_count() const {
  return std::min<int>(header_[OFFSET_SECTION_COUNT], static_cast<int>(MAX_SECTIONS));
}

int DocumentStore::section_start(int section) const {
  if (section < 1 || section > section_count()) return 0;
  return word_at(OFFSET_SECTION_STARTS + 2 * static_cast<std::size_t>(section - 1));
}

int DocumentStore::section_start_of(int line) const {
  const int sections = section_count();
  if (sections == 0) return 1;
  if (line < section_start(1)) return section_start(1);
  for (int i = 1; i < sections; ++i) {
    if (section_start(i) <= line && line < section_start(i + 1)) return section_start(i);
  }
  return section_start(sections);
}

int DocumentStore::section_end_of(int line) const {
  const int sections = section_count();
  if (sections > 0 && line < section_start(1)) {
    return sections > 1 ? section_start(2) - 1 : line_count();
  }
  for (int i = 1; i < sections; ++i) {
    if (section_start(i + 1) > line) return section_start(i + 1) - 1;
  }
  return line_count();
}

int DocumentStore::margin() const {
  return header_[OFFSET_MARGIN];
}
int DocumentStore::scheme_number() const {
  return header_[OFFSET_SCHEME];
}
std::string_view DocumentStore::program_title() const {
  return string_at(OFFSET_TITLE, TITLE_CAPACITY);
}
int DocumentStore::title_line_count() const {
  return std::min<int>(header_[OFFSET_TITLE_LINE_COUNT], static_cast<int>(MAX_TITLE_LINES));
}
std::string_view DocumentStore::title_line(int index) const {
  if (index < 1 || index > static_cast<int>(MAX_TITLE_LINES)) return {};
  return string_at(OFFSET_TITLE_LINES + (TITLE_LINE_CAPACITY + 1) * (index - 1),
                   TITLE_LINE_CAPACITY);
}
int DocumentStore::menu_style() const {
  return header_[OFFSET_MENU_STYLE];
}
int DocumentStore::topic_count() const {
  return std::min<int>(header_[OFFSET_TOPIC_COUNT], static_cast<int>(MAX_TOPICS));
}
std::string_view DocumentStore::topic_name(int topic) const {
  if (topic < 1 || topic > topic_count()) return {};
  return string_at(OFFSET_TOPIC_NAMES + (TOPIC_NAME_CAPACITY + 1) * (topic - 1),
                   TOPIC_NAME_CAPACITY);
}
bool DocumentStore::phrase_expansion() const {
  return header_[OFFSET_PHRASE_EXPANSION] != 0;
}
int DocumentStore::info_line_count() const {
  return std::min<int>(header_[OFFSET_INFO_LINE_COUNT], static_cast<int>(MAX_INFO_LINES));
}
std::string_view DocumentStore::info_line(int index) const {
  if (index < 1 || index > static_cast<int>(MAX_INFO_LINES)) return {};
  return string_at(OFFSET_INFO_LINES + (INFO_LINE_CAPACITY + 1) * (index - 1), INFO_LINE_CAPACITY);
}
int DocumentStore::output_options() const {
  return header_[OFFSET_OUTPUT_OPTIONS];
}
bool DocumentStore::offers_print() const {
  return output_options() == OUTPUT_PRINT_ONLY || output_options() == OUTPUT_BOTH;
}
bool DocumentStore::offers_file() const {
  return output_options() == OUTPUT_FILE_ONLY || output_options() == OUTPUT_BOTH;
}

void DocumentStore::set_scheme_number(int scheme) {
  header_[OFFSET_SCHEME] = static_cast<std::uint8_t>(scheme);
}

void DocumentStore::set_menu_style(int style) {
  header_[OFFSET_MENU_STYLE] = static_cast<std::uint8_t>(style);
}

// Characters of a longer old name stay behind the new length and are not read.
void DocumentStore::set_topic_name(int topic, std::string_view name) {
  if (topic < 1 || topic > topic_count()) return;
  const std::size_t offset = OFFSET_TOPIC_NAMES + (TOPIC_NAME_CAPACITY + 1) * (topic - 1);
  name = name.substr(0, TOPIC_NAME_CAPACITY);
  header_[offset] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), header_.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

int DocumentStore::normalise_topic_names() {
  const int topics = topic_count();
  std::size_t width = 0;
  // All names must be trimmed and measured before the first can be padded. Trimming rewrites just
  // the length byte.
  for (int i = 1; i <= topics; ++i) {
    std::string_view name = topic_name(i);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    header_[OFFSET_TOPIC_NAMES + (TOPIC_NAME_CAPACITY + 1) * (i - 1)] =
        static_cast<std::uint8_t>(name.size());
    width = std::max(width, name.size());
  }
  for (int i = 1; i <= topics; ++i) {
    // A copy is needed because topic_name() points into the bytes that set_topic_name()
    // overwrites.
    std::string padded(topic_name(i));
    padded.resize(width, ' ');
    set_topic_name(i, padded);
  }
  return static_cast<int>(width);
}

}  // namespace orvuman
