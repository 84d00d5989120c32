/*
 * Checks DocumentStore and RunReader against bytes that the tests place themselves, so the results
 * do not depend on the store builder. HandMadeStore lays out lines, sections and phrases, a test
 * may then overwrite single header bytes, and store() hands the arrays to a DocumentStore. The
 * header is copied at that moment, so later changes to it show only in stores made afterwards,
 * whereas the text block and phrase table are shared.
 */
#include "viewer/store/document_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvuman {
namespace {

// A store laid out by hand, byte by byte, to read back through DocumentStore.
struct HandMadeStore {
  // A DocumentStore made by store() points at the text and phrases here, so this object must
  // outlive it.
  StoreHeader header{};
  TextBlock text{};
  PhraseTable phrases{};

  // Each line takes its characters plus a CR, and the index records where it starts: "one" and
  // "two" start at 0 and 4. The lines must fit in the text block; nothing here checks it.
  HandMadeStore(const std::vector<std::string>& lines, const std::vector<int>& sections = {},
                bool expansion = true, const std::vector<std::string>& phrase_list = {}) {
    // Header fields that are not set read as the filler 0x49, which is 73, not as zero. An unset
    // topic count would come back as its limit, 56.
    header.fill(HEADER_FILLER);
    text.fill(TEXT_FILLER);
    phrases.fill(HEADER_FILLER);
    put_word(OFFSET_LINE_COUNT, lines.size());
    std::size_t offset = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      put_word(OFFSET_LINE_INDEX + 2 * k, offset);
      for (char c : lines[k]) text[offset++] = static_cast<std::uint8_t>(c);
      text[offset++] = LINE_END;
    }
    header[OFFSET_SECTION_COUNT] = static_cast<std::uint8_t>(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
      put_word(OFFSET_SECTION_STARTS + 2 * i, static_cast<std::size_t>(sections[i]));
    }
    header[OFFSET_PHRASE_EXPANSION] = expansion ? 1 : 0;
    for (std::size_t i = 0; i < phrase_list.size(); ++i) {
      // A phrase may have at most 6 characters; a seventh would land on the next entry's length
      // byte.
      phrases[PHRASE_ENTRY_SIZE * i] = static_cast<std::uint8_t>(phrase_list[i].size());
      for (std::size_t c = 0; c < phrase_list[i].size(); ++c) {
        phrases[PHRASE_ENTRY_SIZE * i + 1 + c] = static_cast<std::uint8_t>(phrase_list[i][c]);
      }
    }
  }

  // Low byte first, as word_at() reads it: 258 is stored as 2, 1.
  void put_word(std::size_t offset, std::size_t value) {
    header[offset] = static_cast<std::uint8_t>(value & 0xFF);
    header[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }

  void put_string(std::size_t offset, const std::string& s) {
    header[offset] = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
      header[offset + 1 + i] = static_cast<std::uint8_t>(s[i]);
  }

  // Each call copies the header as it is now, so a test can change a byte and call again.
  DocumentStore store() const { return DocumentStore(header, text, phrases); }
};

// A literal passed to std::string stops at its first 0 byte, which run lines contain; numbers
// avoid that and also allow bytes above 127.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Each field must start where the one before it ends, a string taking its capacity plus a length
// byte: 3 + 30 + 1 = 34 = 0x22 for the title line count. Changing a capacity without the offsets
// after it fails here.
TEST(StoreLayout, OffsetsFollowFromTheCapacities) {
  EXPECT_EQ(OFFSET_TITLE + TITLE_CAPACITY + 1, OFFSET_TITLE_LINE_COUNT);
  EXPECT_EQ(OFFSET_TITLE_LINES + MAX_TITLE_LINES * (TITLE_LINE_CAPACITY + 1), OFFSET_MENU_STYLE);
  EXPECT_EQ(OFFSET_TOPIC_NAMES + MAX_TOPICS * (TOPIC_NAME_CAPACITY + 1), OFFSET_RESERVED_WORD);
  EXPECT_EQ(OFFSET_RESERVED_ZERO + RESERVED_ZERO_SIZE, OFFSET_LINE_COUNT);
  EXPECT_EQ(OFFSET_LINE_INDEX + 2 * MAX_LINES, OFFSET_SECTION_COUNT);
  EXPECT_EQ(OFFSET_SECTION_STARTS + 2 * MAX_SECTIONS, OFFSET_PHRASE_EXPANSION);
  EXPECT_EQ(OFFSET_INFO_LINES + MAX_INFO_LINES * (INFO_LINE_CAPACITY + 1), OFFSET_OUTPUT_OPTIONS);
  EXPECT_EQ(OFFSET_OUTPUT_OPTIONS + 1, STORE_HEADER_SIZE);
  EXPECT_EQ(STORE_HEADER_SIZE, 36946u);
  EXPECT_EQ(TEXT_BLOCK_SIZE, 64512u);
  EXPECT_EQ(PHRASE_TABLE_SIZE, 896u);
  EXPECT_EQ(LAST_PHRASE_CODE - FIRST_PHRASE_CODE + 1, static_cast<int>(PHRASE_COUNT));
  // The fixed offsets of the layout, as other programs see them.
  EXPECT_EQ(OFFSET_TITLE_LINE_COUNT, 0x22u);
  EXPECT_EQ(OFFSET_MENU_STYLE, 0x9Eu);
  EXPECT_EQ(OFFSET_RESERVED_WORD, 0x998u);
  EXPECT_EQ(OFFSET_LINE_COUNT, 0x9A6u);
  EXPECT_EQ(OFFSET_SECTION_COUNT, 0x8CE8u);
  EXPECT_EQ(OFFSET_PHRASE_EXPANSION, 0x8E01u);
  EXPECT_EQ(OFFSET_OUTPUT_OPTIONS, 0x9051u);
}

TEST(StoreHeaderFields, ReadFromTheirOffsets) {
  HandMadeStore made({"one", "two"}, {1, 2});
  made.header[OFFSET_MARGIN] = 6;
  made.header[OFFSET_SCHEME] = 17;
  made.put_string(OFFSET_TITLE, "ORVU Manual");
  made.header[OFFSET_TITLE_LINE_COUNT] = 2;
  made.put_string(OFFSET_TITLE_LINES, "First");
  // 41 is the step from one title line to the next: 40 characters plus the length byte. Topic
  // names use the same step.
  made.put_string(OFFSET_TITLE_LINES + 41, "Second");
  made.header[OFFSET_MENU_STYLE] = 12;
  made.header[OFFSET_TOPIC_COUNT] = 2;
  made.put_string(OFFSET_TOPIC_NAMES, "Intro");
  made.put_string(OFFSET_TOPIC_NAMES + 41, "Exports");
  made.header[OFFSET_INFO_LINE_COUNT] = 1;
  made.put_string(OFFSET_INFO_LINES + 59 * 0, "Info line");
  made.header[OFFSET_OUTPUT_OPTIONS] = 2;
  const DocumentStore store = made.store();
  EXPECT_EQ(store.margin(), 6);
  EXPECT_EQ(store.scheme_number(), 17);
  EXPECT_EQ(store.program_title(), "ORVU Manual");
  EXPECT_EQ(store.title_line_count(), 2);
  EXPECT_EQ(store.title_line(2), "Second");
  EXPECT_EQ(store.title_line(4), "");
  EXPECT_EQ(store.menu_style(), 12);
  EXPECT_EQ(store.topic_count(), 2);
  EXPECT_EQ(store.topic_name(2), "Exports");
  EXPECT_EQ(store.topic_name(3), "");
  EXPECT_EQ(store.section_count(), 2);
  EXPECT_EQ(store.section_start(2), 2);
  EXPECT_TRUE(store.phrase_expansion());
  EXPECT_EQ(store.info_line(1), "Info line");
  EXPECT_EQ(store.output_options(), 2);
  EXPECT_FALSE(store.offers_print());
  EXPECT_TRUE(store.offers_file());
  EXPECT_EQ(store.line_count(), 2);
  EXPECT_EQ(store.raw_line(2), "two");
  EXPECT_EQ(store.text_bytes_used(), 8u);
}

TEST(StoreHeaderFields, CountsAndLengthsBeyondTheCapacitiesAreCut) {
  HandMadeStore made({"x"});
  made.header[OFFSET_TOPIC_COUNT] = 200;
  made.header[OFFSET_TITLE] = 99;  // length byte past the title's capacity
  const DocumentStore store = made.store();
  EXPECT_EQ(store.topic_count(), 56);
  EXPECT_EQ(store.program_title().size(), TITLE_CAPACITY);
}

TEST(StoreChanges, StayInTheStoresOwnCopyOfTheHeader) {
  HandMadeStore made({"x"}, {1});
  made.header[OFFSET_TOPIC_COUNT] = 1;
  made.put_string(OFFSET_TOPIC_NAMES, "Intro");
  DocumentStore store = made.store();
  store.set_scheme_number(4);
  store.set_menu_style(1);
  store.set_topic_name(1, std::string(50, 'n'));
  EXPECT_EQ(store.scheme_number(), 4);
  EXPECT_EQ(store.menu_style(), 1);
  EXPECT_EQ(store.topic_name(1), std::string(40, 'n'));
  EXPECT_EQ(made.header[OFFSET_TOPIC_NAMES], 5);  // the embedded bytes are never written
  // The view points into a temporary store, which lives until the comparison is done.
  EXPECT_EQ(made.store().topic_name(1), "Intro");
}

TEST(NormaliseTopicNames, TrimsThenPadsToTheLongestName) {
  HandMadeStore made({"a", "b", "c"}, {1, 2, 3});
  made.header[OFFSET_TOPIC_COUNT] = 3;
  made.put_string(OFFSET_TOPIC_NAMES, "Exports   ");
  made.put_string(OFFSET_TOPIC_NAMES + 41, "Intro");
  made.put_string(OFFSET_TOPIC_NAMES + 82, "Final report  ");
  DocumentStore store = made.store();
  // Without trailing blanks the lengths are 7, 5 and 12, so the width is 12; counting the blanks
  // would give 14.
  EXPECT_EQ(store.normalise_topic_names(), 12);
  EXPECT_EQ(store.topic_name(1), "Exports     ");
  EXPECT_EQ(store.topic_name(2), "Intro       ");
  EXPECT_EQ(store.topic_name(3), "Final report");
}

TEST(NormaliseTopicNames, NoTopicsGiveWidthZero) {
  HandMadeStore made({"a"});
  // Must be set, since the filler would read as 56 topics.
  made.header[OFFSET_TOPIC_COUNT] = 0;
  EXPECT_EQ(made.store().normalise_topic_names(), 0);
}

TEST(ExpandLine, PlainBytesAndLineBounds) {
  const std::string tab = "\t";
  HandMadeStore made(
      {"", "Hello", tab + "x" + tab, "a\x0C~b", "-C-Screen only", "[X:ORVU /?] Help"});
  const DocumentStore store = made.store();
  EXPECT_EQ(store.expand_line(1, true), "");  // a line of CR only
  EXPECT_EQ(store.expand_line(2, false), "Hello");
  // After the x a tab stop would add seven blanks; a TAB adds eight, so the line is 17 long.
  EXPECT_EQ(store.expand_line(3, false), std::string(8, ' ') + "x" + std::string(8, ' '));
  EXPECT_EQ(store.expand_line(4, false), "a\x0C~b");  // FF and "~" are kept
  EXPECT_EQ(store.expand_line(5, false), "-C-Screen only");
  EXPECT_EQ(store.expand_line(6, true), "[X:ORVU /?] Help");
  EXPECT_EQ(store.expand_line(0, true), "");
  EXPECT_EQ(store.expand_line(7, true), "");
  EXPECT_EQ(store.expand_line(-3, true), "");
}

TEST(ExpandLine, EmphasisBytesAreKeptOnlyWithControls) {
  HandMadeStore made({bytes({3, 'u', 4, 6, 'b', 5, 0x10, 'i', 0x11})});
  const DocumentStore store = made.store();
  EXPECT_EQ(store.expand_line(1, false), "ubi");
  EXPECT_EQ(store.expand_line(1, true), bytes({3, 'u', 4, 6, 'b', 5, 0x10, 'i', 0x11}));
}

TEST(ExpandLine, PhraseCodesAndLiteralLines) {
  const std::vector<std::string> phrases = {"the ", "course"};
  // Code 127 is the first phrase and 128 the second. The second line holds 127 as well, but its
  // leading 1 keeps the bytes as characters.
  HandMadeStore on({bytes({'A', 127, 128, '!'}), bytes({1, 127, 0xC4, 200})}, {}, true, phrases);
  EXPECT_EQ(on.store().expand_line(1, true), "Athe course!");
  EXPECT_EQ(on.store().line_kind(2), LineKind::Literal);
  EXPECT_EQ(on.store().expand_line(2, true), bytes({127, 0xC4, 200}));  // literal: no phrases

  // The phrase table is filled here too, which shows that the flag alone decides.
  HandMadeStore off({bytes({'x', 200}), bytes({1, 'y'})}, {}, false, phrases);
  EXPECT_EQ(off.store().expand_line(1, true), bytes({'x', 200}));
  EXPECT_EQ(off.store().line_kind(2), LineKind::Plain);
  EXPECT_EQ(off.store().expand_line(2, true), bytes({1, 'y'}));  // 0x01 is a character
}

TEST(ExpandLine, RunLines) {
  struct Case {
    const char* what;
    std::string raw;
    std::string expected;
  };
  // In the second case a plain 13 would end the line in the text block, hence the escape. In the
  // fifth the first 0 marks the line, 0 0 '5' is the character 27, drawn as a blank, and 2 is the
  // count. In the sixth the escape is an attribute of 0. In the seventh '+' has no count and is
  // left out.
  const std::vector<Case> cases = {
      {"plain runs", bytes({0, 0xC4, 5, ' ', 2}), std::string(5, '\xC4') + "  "},
      {"count written as the escape for 13", bytes({0, '=', 0, 0, '3'}), std::string(13, '=')},
      {"runs with attributes", bytes({0x1B, 0x1E, 'A', 2, 0x4F, 'B', 1}), "AAB"},
      {"a character below 32 expands as a blank", bytes({0, 0x18, 3, 'x', 1}), "   x"},
      {"escaped ESC character", bytes({0, 0, 0, '5', 2}), "  "},
      {"escape with another d is zero", bytes({0x1B, 0, 0, '9', 'z', 2}), "zz"},
      {"a run cut short is dropped", bytes({0, '-', 3, '+'}), "---"},
      {"no runs at all", bytes({0x1B}), ""},
  };
  for (const Case& c : cases) {
    HandMadeStore made({c.raw, "after"});
    EXPECT_EQ(made.store().line_kind(1), LineKind::Run) << c.what;
    EXPECT_EQ(made.store().expand_line(1, true), c.expected) << c.what;
    // Reading the next line too shows that the run line ended at its own CR.
    EXPECT_EQ(made.store().expand_line(2, true), "after") << c.what;
  }
}

TEST(ExpandLine, CutAt255Characters) {
  // 40 TABs would give 320 blanks. The two runs would give 400 characters, so the second keeps 255
  // - 200 = 55.
  HandMadeStore made({std::string(40, '\t'), bytes({0, 'x', 200, 'y', 200})});
  LineBuffer buffer;
  EXPECT_EQ(made.store().expand_line(1, true, buffer), 255u);
  EXPECT_EQ(made.store().expand_line(2, true, buffer), 255u);
  EXPECT_EQ(std::string(buffer.data(), 255), std::string(200, 'x') + std::string(55, 'y'));
}

TEST(ExpandLine, NeverReadsPastTheTextBlock) {
  HandMadeStore made({"x"});
  // Three bytes before the block's end, with no CR to stop at, so exactly three characters come
  // back.
  made.put_word(OFFSET_LINE_INDEX, TEXT_BLOCK_SIZE - 3);
  made.text.fill('z');  // no CR anywhere
  EXPECT_EQ(made.store().expand_line(1, true), "zzz");
  // 65535 is the largest offset the index can hold and lies past the block's 64512 bytes.
  made.put_word(OFFSET_LINE_INDEX, 0xFFFF);
  EXPECT_EQ(made.store().expand_line(1, true), "");
}

TEST(RunReader, ReadsValuesAndEscapes) {
  // The first run is three escapes: 9, 10 and 26. The second is a plain 7 and 'a', then an escape
  // whose '0' is none of the five digits and gives count 0; such a run is still returned.
  const std::string line = bytes({0x1B, 0, 0, '1', 0, 0, '2', 0, 0, '4', 0x07, 'a', 0, 0, '0'});
  RunReader reader(line);  // reads the line in place
  CharacterRun run;
  ASSERT_TRUE(reader.next(run));
  EXPECT_TRUE(run.has_attribute);
  EXPECT_EQ(run.attribute, 9);
  EXPECT_EQ(run.character, 10);
  EXPECT_EQ(run.count, 26);
  ASSERT_TRUE(reader.next(run));
  EXPECT_EQ(run.attribute, 7);
  EXPECT_EQ(run.character, 'a');
  EXPECT_EQ(run.count, 0);
  EXPECT_FALSE(reader.next(run));
}

// Sections start at lines 5, 10 and 20 of a manual of 30 lines.
TEST(SectionLookups, FindTheSectionThatHoldsALine) {
  HandMadeStore made(std::vector<std::string>(30, "x"), {5, 10, 20});
  const DocumentStore store = made.store();
  struct Case {
    int line, start, end;
  };
  for (const Case c : {Case{1, 5, 9}, Case{4, 5, 9}, Case{5, 5, 9}, Case{9, 5, 9}, Case{10, 10, 19},
                       Case{19, 10, 19}, Case{20, 20, 30}, Case{30, 20, 30}}) {
    EXPECT_EQ(store.section_start_of(c.line), c.start) << "line " << c.line;
    EXPECT_EQ(store.section_end_of(c.line), c.end) << "line " << c.line;
  }
}

TEST(SectionLookups, OneSectionOrNone) {
  HandMadeStore one(std::vector<std::string>(8, "x"), {3});
  EXPECT_EQ(one.store().section_start_of(1), 3);  // before the first section: the first one
  // With a single section there is no next start, so its end is the manual's last line.
  EXPECT_EQ(one.store().section_end_of(1), 8);
  EXPECT_EQ(one.store().section_end_of(5), 8);

  HandMadeStore none(std::vector<std::string>(8, "x"));
  EXPECT_EQ(none.store().section_start_of(4), 1);  // the whole manual
  EXPECT_EQ(none.store().section_end_of(4), 8);
}

}  // namespace
}  // namespace orvuman
