// Small stores for the viewer's tests, laid out byte by byte so that a test decides exactly
// which bytes a line holds (phrase codes, TABs, runs, screen-only marks, launch tags).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/store/document_store.h"

namespace orvuman::testing {

// Turns a plain description of a manual into the raw header, text and phrase bytes that a
// DocumentStore is built on. A test fills in the description, with helpers for numbered lines and
// evenly spaced topics, and make_store lays it out at the header's fixed offsets. Strings go in as
// a length byte plus characters, numbers above a byte as two bytes. Counts come from the vectors'
// sizes, so a test cannot set a count that differs from its list.
struct TestManual {
  int margin = 6;
  int scheme = 17;
  std::string title = "TEST MANUAL";
  std::vector<std::string> title_lines;
  int menu_style = 1;
  std::vector<std::string> topics;
  std::vector<int> section_starts;  // one per topic; 1, 2, ... when left empty
  std::vector<std::string> lines;   // stored bytes of each line, without the CR
  bool phrase_expansion = true;
  std::vector<std::string> phrases;  // codes 127 upward
  std::vector<std::string> info_lines;
  int output_options = OUTPUT_BOTH;
};

// Owns the three pieces and the store that reads them.
struct TestStore {
  std::unique_ptr<StoreHeader> header = std::make_unique<StoreHeader>();
  std::unique_ptr<TextBlock> text = std::make_unique<TextBlock>();
  std::unique_ptr<PhraseTable> phrases = std::make_unique<PhraseTable>();
  // Declared last, so it is destroyed before the three pieces it was built from.
  std::optional<DocumentStore> store;
};

// Low byte first: 300 is stored as 44, 1. Only the low 16 bits of the value are kept.
inline void put_word(StoreHeader& h, std::size_t offset, int value) {
  h[offset] = static_cast<std::uint8_t>(value & 0xFF);
  h[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Takes up to capacity + 1 bytes: the length, then the characters. Longer strings are cut, and
// bytes past a shorter one keep what they held before.
inline void put_string(StoreHeader& h, std::size_t offset, std::size_t capacity,
                       const std::string& s) {
  std::size_t n = std::min(capacity, s.size());
  h[offset] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) h[offset + 1 + i] = static_cast<std::uint8_t>(s[i]);
}

inline std::unique_ptr<TestStore> make_store(const TestManual& m) {
  auto t = std::make_unique<TestStore>();
  StoreHeader& h = *t->header;
  // The fills come before any field is written, because they overwrite the whole block; whatever
  // no field sets keeps the filler.
  h.fill(HEADER_FILLER);
  t->text->fill(TEXT_FILLER);
  t->phrases->fill(0);
  h[OFFSET_RESERVED] = 1;
  h[OFFSET_MARGIN] = static_cast<std::uint8_t>(m.margin);
  h[OFFSET_SCHEME] = static_cast<std::uint8_t>(m.scheme);
  put_string(h, OFFSET_TITLE, TITLE_CAPACITY, m.title);
  h[OFFSET_TITLE_LINE_COUNT] = static_cast<std::uint8_t>(m.title_lines.size());
  for (std::size_t i = 0; i < m.title_lines.size(); ++i) {
    put_string(h, OFFSET_TITLE_LINES + i * (TITLE_LINE_CAPACITY + 1), TITLE_LINE_CAPACITY,
               m.title_lines[i]);
  }
  h[OFFSET_MENU_STYLE] = static_cast<std::uint8_t>(m.menu_style);
  h[OFFSET_TOPIC_COUNT] = static_cast<std::uint8_t>(m.topics.size());
  for (std::size_t i = 0; i < m.topics.size(); ++i) {
    put_string(h, OFFSET_TOPIC_NAMES + i * (TOPIC_NAME_CAPACITY + 1), TOPIC_NAME_CAPACITY,
               m.topics[i]);
  }
  put_word(h, OFFSET_LINE_COUNT, static_cast<int>(m.lines.size()));
  std::size_t offset = 0;
  for (std::size_t k = 0; k < m.lines.size(); ++k) {
    // The word for line k follows the count word and holds the line's zero-based start in the
    // text. Lines "AB" and "C" get 0 and 3, as the end mark takes a byte too.
    put_word(h, OFFSET_LINE_COUNT + 2 * (k + 1), static_cast<int>(offset));
    for (char c : m.lines[k]) (*t->text)[offset++] = static_cast<std::uint8_t>(c);
    (*t->text)[offset++] = LINE_END;
  }
  h[OFFSET_SECTION_COUNT] = static_cast<std::uint8_t>(m.topics.size());
  for (std::size_t i = 0; i < m.topics.size(); ++i) {
    // The fallback works topic by topic: with three topics and starts {5}, the sections start at
    // 5, 2 and 3.
    int start = i < m.section_starts.size() ? m.section_starts[i] : static_cast<int>(i) + 1;
    put_word(h, OFFSET_SECTION_STARTS + 2 * i, start);
  }
  h[OFFSET_PHRASE_EXPANSION] = m.phrase_expansion ? 1 : 0;
  h[OFFSET_INFO_LINE_COUNT] = static_cast<std::uint8_t>(m.info_lines.size());
  for (std::size_t i = 0; i < m.info_lines.size(); ++i) {
    put_string(h, OFFSET_INFO_LINES + i * (INFO_LINE_CAPACITY + 1), INFO_LINE_CAPACITY,
               m.info_lines[i]);
  }
  h[OFFSET_OUTPUT_OPTIONS] = static_cast<std::uint8_t>(m.output_options);
  // Phrases past the table's size are dropped, and entries not reached keep the length 0 from the
  // fill above.
  for (std::size_t i = 0; i < m.phrases.size() && i < PHRASE_COUNT; ++i) {
    std::size_t at = i * PHRASE_ENTRY_SIZE;
    std::size_t n = std::min(PHRASE_CAPACITY, m.phrases[i].size());
    (*t->phrases)[at] = static_cast<std::uint8_t>(n);
    for (std::size_t j = 0; j < n; ++j) {
      (*t->phrases)[at + 1 + j] = static_cast<std::uint8_t>(m.phrases[i][j]);
    }
  }
  // Built only once all the bytes are in place, so anything read during construction is already
  // complete.
  t->store.emplace(*t->header, *t->text, *t->phrases);
  return t;
}

// Lines "Line 1" .. "Line n".
inline std::vector<std::string> numbered_lines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

// Topics "Topic 1" .. "Topic n", each of `width` characters, starting on lines 1, 1 + step, ...
inline void add_topics(TestManual& m, int n, int step = 10, int width = 0) {
  m.topics.clear();
  m.section_starts.clear();
  for (int i = 1; i <= n; ++i) {
    std::string name = "Topic " + std::to_string(i);
    // Pads with dots or cuts: width 9 gives "Topic 1..", width 5 just "Topic".
    if (width > 0) name.resize(static_cast<std::size_t>(width), '.');
    m.topics.push_back(name);
    m.section_starts.push_back(1 + (i - 1) * step);
  }
}

}  // namespace orvuman::testing
