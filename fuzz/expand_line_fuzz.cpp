// The document store's line expansion over any bytes a manual's lines, its phrase table and
// (for a damaged store) its line index and section table may hold.
//
// An input is:
//   byte 0      flags: 1 phrase expansion on; 2 the index and sections come from the input
//               (a damaged store) instead of being laid out from the lines; 4 the header's
//               titles and topic names come from the input
//   byte 1      a well-made store: a section begins every (byte + 1) lines
//   bytes 2..   the 896 bytes of the phrase table (as far as the input reaches)
//   then        with flag 4, the header's first 0x09A6 bytes; with flag 2, the line count
//               (2 bytes), the section count (1 byte), the section starts and the line offsets
//               (2 bytes each, least significant first)
//   the rest    a well-made store: the lines, each ended by CR (a line that does not fit the
//               text block is left out); a damaged one: the text block's bytes as they are
//
// Promised for every store: no read outside the three pieces, every expansion at most 255
// characters and the same through both forms of expand_line, a line outside 1..L empty.
// Promised for a well-made store besides: each line's raw bytes are the ones laid out; a
// search expansion (emphasis dropped) is the print expansion less its emphasis bytes, and
// with no tab inside a phrase no expansion holds a tab; a line inside the sections lies
// between the bounds of its section.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "viewer/store/document_store.h"

namespace {

using namespace orvuman;

constexpr std::uint8_t PHRASES_ON = 1;
constexpr std::uint8_t DAMAGED = 2;
constexpr std::uint8_t HEADER_TEXTS = 4;

// Lines checked one by one; a store may hold 16,800, which would make each input slow. A line
// of a damaged store may run to the end of the text block, so fewer of them are checked.
constexpr int LINES_CHECKED = 600;
constexpr int DAMAGED_LINES_CHECKED = 24;

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::size_t take(std::uint8_t* into, std::size_t wanted) {
    const std::size_t n = std::min(wanted, size - at);
    if (n > 0) std::memcpy(into, data + at, n);
    at += n;
    return n;
  }
  int byte() {
    std::uint8_t b = 0;
    return take(&b, 1) == 1 ? b : 0;
  }
  int word() { return byte() | (byte() << 8); }
  std::string_view rest() const { return {reinterpret_cast<const char*>(data + at), size - at}; }
};

void put_word(StoreHeader& header, std::size_t offset, int value) {
  header[offset] = static_cast<std::uint8_t>(value & 0xFF);
  header[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::string without_emphasis(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!is_emphasis_byte(static_cast<std::uint8_t>(c))) kept += c;
  }
  return kept;
}

bool phrases_hold(const DocumentStore& store, bool (*test)(std::uint8_t)) {
  for (int code = FIRST_PHRASE_CODE; code <= LAST_PHRASE_CODE; ++code) {
    for (char c : store.phrase(static_cast<std::uint8_t>(code))) {
      if (test(static_cast<std::uint8_t>(c))) return true;
    }
  }
  return false;
}

void check_line(const DocumentStore& store, int line, bool well_made, bool emphasis_in_phrases,
                bool tab_in_phrases) {
  LineBuffer buffer;
  const std::size_t n = store.expand_line(line, true, buffer);
  FUZZ_CHECK(n <= MAX_LINE_CHARS);
  const std::string print = store.expand_line(line, true);
  FUZZ_CHECK(print == std::string_view(buffer.data(), n));
  const std::string search = store.expand_line(line, false);
  FUZZ_CHECK(search.size() <= MAX_LINE_CHARS);
  if (!well_made) return;

  const std::string_view raw = store.raw_line(line);
  FUZZ_CHECK(raw.find('\r') == std::string_view::npos);
  const bool run_line = !raw.empty() && (raw[0] == '\x1b' || raw[0] == '\0');
  FUZZ_CHECK((store.line_kind(line) == LineKind::Run) == run_line);
  if (run_line) {
    FUZZ_CHECK(print == search);
    for (char c : print) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32);
  } else if (!emphasis_in_phrases) {
    // Dropping the emphasis bytes is all the search form does differently; the print form
    // may be cut at 255 before the search form is.
    const std::string stripped = without_emphasis(print);
    FUZZ_CHECK(search.compare(0, stripped.size(), stripped) == 0);
    if (print.size() < MAX_LINE_CHARS) FUZZ_CHECK(search == stripped);
    FUZZ_CHECK(without_emphasis(search) == search);
  }
  if (!tab_in_phrases) FUZZ_CHECK(print.find('\t') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const int flags = in.byte();
  const int section_spacing = in.byte() + 1;

  // The pieces are made afresh for each input, in the same place each time.
  static auto header = std::make_unique<StoreHeader>();
  static auto text = std::make_unique<TextBlock>();
  static auto phrases = std::make_unique<PhraseTable>();
  header->fill(HEADER_FILLER);
  text->fill(TEXT_FILLER);
  phrases->fill(0);
  in.take(phrases->data(), PHRASE_TABLE_SIZE);
  (*header)[OFFSET_PHRASE_EXPANSION] = (flags & PHRASES_ON) ? 1 : 0;
  if (flags & HEADER_TEXTS) in.take(header->data(), OFFSET_LINE_COUNT);

  const bool well_made = !(flags & DAMAGED);
  std::vector<std::string_view> laid_out;
  if (!well_made) {
    const int lines = in.word();
    const int sections = in.byte();
    put_word(*header, OFFSET_LINE_COUNT, lines);
    (*header)[OFFSET_SECTION_COUNT] = static_cast<std::uint8_t>(sections);
    for (int i = 0; i < std::min<int>(sections, MAX_SECTIONS); ++i) {
      put_word(*header, OFFSET_SECTION_STARTS + 2 * static_cast<std::size_t>(i), in.word());
    }
    for (int k = 1; k <= std::min<int>(lines, MAX_LINES); ++k) {
      put_word(*header, OFFSET_LINE_COUNT + 2 * static_cast<std::size_t>(k), in.word());
    }
    in.take(text->data(), TEXT_BLOCK_SIZE);
  } else {
    std::string_view rest = in.rest();
    std::size_t used = 0;
    while (!rest.empty() && laid_out.size() < MAX_LINES) {
      const std::size_t cr = rest.find('\r');
      const std::string_view line = rest.substr(0, cr);
      if (used + line.size() + 1 > TEXT_BLOCK_SIZE) break;
      std::memcpy(text->data() + used, line.data(), line.size());
      put_word(*header, OFFSET_LINE_COUNT + 2 * (laid_out.size() + 1), static_cast<int>(used));
      used += line.size();
      (*text)[used++] = LINE_END;
      laid_out.push_back(line);
      if (cr == std::string_view::npos) break;
      rest.remove_prefix(cr + 1);
    }
    const int lines = static_cast<int>(laid_out.size());
    put_word(*header, OFFSET_LINE_COUNT, lines);
    int sections = 0;
    for (int start = 1; start <= lines && sections < static_cast<int>(MAX_SECTIONS);
         start += section_spacing) {
      put_word(*header, OFFSET_SECTION_STARTS + 2 * static_cast<std::size_t>(sections), start);
      ++sections;
    }
    (*header)[OFFSET_SECTION_COUNT] = static_cast<std::uint8_t>(sections);
  }

  DocumentStore store(*header, *text, *phrases);
  const int lines = store.line_count();
  FUZZ_CHECK(lines >= 0 && lines <= static_cast<int>(MAX_LINES));
  if (well_made) FUZZ_CHECK(lines == static_cast<int>(laid_out.size()));

  for (int outside : {INT_MIN, -1, 0, lines + 1, INT_MAX}) {
    FUZZ_CHECK(store.expand_line(outside, true).empty());
    FUZZ_CHECK(store.raw_line(outside).empty());
  }
  const bool emphasis_in_phrases = phrases_hold(store, is_emphasis_byte);
  const bool tab_in_phrases = phrases_hold(store, [](std::uint8_t b) { return b == TAB; });
  const int checked = std::min(lines, well_made ? LINES_CHECKED : DAMAGED_LINES_CHECKED);
  for (int line = 1; line <= checked; ++line) {
    if (well_made) FUZZ_CHECK(store.raw_line(line) == laid_out[static_cast<std::size_t>(line - 1)]);
    check_line(store, line, well_made, emphasis_in_phrases, tab_in_phrases);
  }
  FUZZ_CHECK(store.text_bytes_used() <= TEXT_BLOCK_SIZE);

  // Section bounds, for every line and a little beyond.
  const int first_section = store.section_count() > 0 ? store.section_start(1) : 1;
  for (int line = 0; line <= checked + 1; ++line) {
    const int start = store.section_start_of(line);
    const int end = store.section_end_of(line);
    if (well_made && line >= first_section && line <= lines) {
      FUZZ_CHECK(start <= line && line <= end);
      FUZZ_CHECK(end <= lines);
    }
  }

  // The header's texts: read within their capacities, topic names padded to one width.
  for (int i = 0; i <= 4; ++i) FUZZ_CHECK(store.title_line(i).size() <= TITLE_LINE_CAPACITY);
  for (int i = 0; i <= 11; ++i) FUZZ_CHECK(store.info_line(i).size() <= INFO_LINE_CAPACITY);
  FUZZ_CHECK(store.program_title().size() <= TITLE_CAPACITY);
  const int width = store.normalise_topic_names();
  FUZZ_CHECK(width >= 0 && width <= static_cast<int>(TOPIC_NAME_CAPACITY));
  for (int t = 1; t <= store.topic_count(); ++t) {
    FUZZ_CHECK(static_cast<int>(store.topic_name(t).size()) == width);
  }
  return 0;
}
