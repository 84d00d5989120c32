/*
 * Checks that a manual survives the trip into a store and back, and that the stored bytes have the
 * expected layout and size. The usual path is read_folder or a literal text, then parsed,
 * build_store, and a DocumentStore opened on the three pieces of the image; expect_round_trip
 * compares what that store gives back with the parsed manual. Other tests look at raw bytes, at
 * encode_line alone, at refusals and at the generated C++ source. The last two compare the
 * manual's source folder with the store embedded in the program.
 */
#include "viewer/store/store_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "viewer/store/code_page.h"
#include "viewer/store/embedded_manual.h"

namespace orvuman {
namespace {

namespace fs = std::filesystem;

// directory_iterator gives entries in no fixed order, so the paths are sorted; otherwise line and
// topic numbers could differ from run to run. Binary mode leaves line ends as they are in the
// file.
std::vector<SourceFile> read_folder(const fs::path& folder) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<SourceFile> files;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files.push_back(SourceFile{path.filename().string(), text.str()});
  }
  return files;
}

ManualSource parsed(const std::vector<SourceFile>& files) {
  ParsedManual result = parse_manual(files);
  // The message after << is evaluated only when the check fails, so an empty optional is not
  // dereferenced on success. A failure is recorded, but the function goes on and returns whatever
  // was parsed.
  EXPECT_FALSE(result.error) << result.error->describe();
  return std::move(result.manual);
}

ManualSource parsed(const std::string& text) {
  return parsed({SourceFile{"m.txt", text}});
}

// Every line of the store expands, with and without the controls, to what its source says.
void expect_round_trip(const DocumentStore& store, const ManualSource& manual) {
  // The count is compared first because the loop indexes manual.lines by the store's line numbers.
  // A failed ASSERT leaves only this function, so the calling test continues.
  ASSERT_EQ(store.line_count(), static_cast<int>(manual.lines.size()));
  for (int k = 1; k <= store.line_count(); ++k) {
    const ManualLine& line = manual.lines[static_cast<std::size_t>(k - 1)];
    ASSERT_EQ(store.expand_line(k, true), expected_expansion(line, true))
        << line.file << ":" << line.source_line;
    ASSERT_EQ(store.expand_line(k, false), expected_expansion(line, false))
        << line.file << ":" << line.source_line;
  }
  ASSERT_EQ(store.topic_count(), static_cast<int>(manual.topics.size()));
  ASSERT_EQ(store.section_count(), store.topic_count());
  for (int i = 1; i <= store.topic_count(); ++i) {
    EXPECT_EQ(store.topic_name(i), manual.topics[static_cast<std::size_t>(i - 1)].name);
    EXPECT_EQ(store.section_start(i), manual.topics[static_cast<std::size_t>(i - 1)].first_line);
  }
  EXPECT_EQ(store.program_title(), manual.title);
  EXPECT_EQ(store.margin(), manual.margin);
  EXPECT_EQ(store.scheme_number(), manual.scheme);
  EXPECT_EQ(store.menu_style(), manual.menu_style);
  EXPECT_EQ(store.output_options(), manual.output_options);
  EXPECT_EQ(store.phrase_expansion(), manual.phrase_expansion);
  ASSERT_EQ(store.title_line_count(), static_cast<int>(manual.menu_titles.size()));
  for (int i = 1; i <= store.title_line_count(); ++i) {
    EXPECT_EQ(store.title_line(i), manual.menu_titles[static_cast<std::size_t>(i - 1)]);
  }
  ASSERT_EQ(store.info_line_count(), static_cast<int>(manual.info_lines.size()));
  for (int i = 1; i <= store.info_line_count(); ++i) {
    EXPECT_EQ(store.info_line(i), manual.info_lines[static_cast<std::size_t>(i - 1)]);
  }
}

std::size_t plain_size(const ManualSource& manual) {
  std::size_t total = 0;
  for (const ManualLine& line : manual.lines) {
    // A run line counts one lead byte and two bytes per run, a text line its characters, and both
    // a CR: two runs make 1 + 4 + 1 = 6. The 0x01 before a literal line is not counted.
    total += (line.is_run ? 1 + 2 * line.runs.size() : line.text.size()) + 1;
  }
  return total;
}

TEST(StoreBuilder, MiniManualRoundTrip) {
  const ManualSource manual = parsed(read_folder(fs::path(STORE_TESTDATA_DIR) / "mini"));
  const BuiltStore built = build_store(manual);
  ASSERT_TRUE(built.image) << built.error->describe();
  const DocumentStore store(built.image->header, built.image->text, built.image->phrases);
  expect_round_trip(store, manual);
  EXPECT_LT(built.image->text_bytes, plain_size(manual));  // the phrases did save bytes

  // A few lines as a reader sees them, written out in full.
  auto find = [&](std::string_view start) {
    // Lines are numbered from 1, so the 0 after the loop means that no line matched, and the
    // ASSERT_GT after each call stops the test before 0 is used as a line number.
    for (int k = 1; k <= store.line_count(); ++k) {
      if (store.expand_line(k, false).starts_with(start)) return k;
    }
    return 0;
  };
  const int press = find("Press Enter");
  ASSERT_GT(press, 0);
  EXPECT_EQ(store.expand_line(press, false), "Press Enter to accept, Esc to cancel, F1 for help.");
  // The literal is cut after \x06, \x03 and \x10 because a hex escape takes in every hex digit
  // that follows: in "\x06Enter" the E would become part of the number.
  EXPECT_EQ(store.expand_line(press, true),
            "Press \x06"
            "Enter\x05 to accept, \x03"
            "Esc\x04 to cancel, \x10"
            "F1\x11 for help.");
  const int box = find("\xDA\xC4\xC4");
  ASSERT_GT(box, 0);
  EXPECT_EQ(store.line_kind(box), LineKind::Literal);
  EXPECT_EQ(store.expand_line(box, true), "\xDA" + std::string(30, '\xC4') + "\xBF");
  const int rule = find("\xCD\xCD");
  ASSERT_GT(rule, 0);
  EXPECT_EQ(store.line_kind(rule), LineKind::Run);
  EXPECT_EQ(store.expand_line(rule, true), std::string(60, '\xCD'));
  // Lead byte 0, the character 0xCD, and the count 60, which is '<' in ASCII. The length 3 is
  // given because the leading zero would otherwise end the string at once.
  EXPECT_EQ(store.raw_line(rule), std::string("\x00\xCD<", 3));
  const int smile = find("\x01 a line");
  ASSERT_GT(smile, 0);
  EXPECT_EQ(store.line_kind(smile), LineKind::Literal);
  // The first 0x01 marks the line as literal and the second belongs to the text; with one alone,
  // the text's own byte would be taken for the mark.
  EXPECT_TRUE(store.raw_line(smile).starts_with("\x01\x01 a line"));
}

TEST(StoreBuilder, LayoutAndFillers) {
  // Three lines come out: "abc", an empty one and "last". Topic Two begins with the empty line, so
  // its section start is 2.
  const ManualSource manual = parsed("@title T\n@topic One\nabc\n@topic Two\n\nlast\n");
  const BuiltStore built = build_store(manual);
  ASSERT_TRUE(built.image);
  const StoreImage& image = *built.image;
  const StoreHeader& h = image.header;
  EXPECT_EQ(h[OFFSET_RESERVED], 1);
  EXPECT_EQ(h[OFFSET_TITLE], 1);
  EXPECT_EQ(h[OFFSET_TITLE + 2], HEADER_FILLER);  // after the title's one character
  EXPECT_EQ(h[OFFSET_TOPIC_COUNT], 2);
  EXPECT_EQ(h[OFFSET_SECTION_COUNT], 2);
  EXPECT_EQ(h[OFFSET_TOPIC_NAMES + 2 * 41], HEADER_FILLER);  // the third topic slot is unused
  EXPECT_EQ(h[OFFSET_SECTION_STARTS], 1);
  EXPECT_EQ(h[OFFSET_SECTION_STARTS + 2], 2);
  EXPECT_EQ(h[OFFSET_RESERVED_WORD], 3);
  EXPECT_EQ(h[OFFSET_LINE_COUNT], 3);
  EXPECT_EQ(h[OFFSET_LINE_COUNT + 1], 0);
  for (std::size_t i = 0; i < RESERVED_ZERO_SIZE; ++i) EXPECT_EQ(h[OFFSET_RESERVED_ZERO + i], 0);
  EXPECT_EQ(h[OFFSET_LINE_INDEX + 2 * 3], HEADER_FILLER);  // index room beyond line 3
  EXPECT_EQ(h[OFFSET_PHRASE_EXPANSION], 1);
  EXPECT_EQ(h[OFFSET_OUTPUT_OPTIONS], 3);
  EXPECT_EQ(image.text_bytes, 5u);  // "abc" and "last" each one phrase code, three CRs
  EXPECT_EQ(image.text[image.text_bytes - 1], LINE_END);
  EXPECT_EQ(image.text[image.text_bytes], TEXT_FILLER);
  EXPECT_EQ(image.text[TEXT_BLOCK_SIZE - 1], TEXT_FILLER);
}

TEST(StoreBuilder, PhrasesStayOutOfLiteralRunAndTagBytes) {
  // Each round repeats the same words where abbreviation is allowed and where it is not: after
  // leading marks, among box characters, and around emphasis tags, a TAB and a tilde.
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += "-C-the course file of the course\n";
    text += "[X:ORVU the course] the course file\n";
    text += "\xE2\x94\x80 the course file \xE2\x94\x80\n";  // box drawing: a literal line
    text += "@run 0x20*6 t*3\n";
    text += "{b}the course{/b}\tthe course~file\n";
  }
  const ManualSource manual = parsed(text);
  const std::vector<std::string> phrases = choose_phrases(manual);
  ASSERT_FALSE(phrases.empty());
  EXPECT_LE(phrases.size(), PHRASE_COUNT);
  for (const std::string& p : phrases) {
    EXPECT_GE(p.size(), 2u);
    EXPECT_LE(p.size(), PHRASE_CAPACITY);
    // The limits leave out the tilde (0x7E) and the control bytes used for emphasis and TAB. Bytes
    // above 127 fail too, being negative where char is signed and too large where it is not.
    for (char c : p) EXPECT_TRUE(c >= 0x20 && c <= 0x7D) << "phrase '" << p << "'";
  }
  const BuiltStore built = build_store(manual);
  ASSERT_TRUE(built.image);
  const DocumentStore store(built.image->header, built.image->text, built.image->phrases);
  expect_round_trip(store, manual);
  for (int k = 1; k <= store.line_count(); ++k) {
    const std::string_view raw = store.raw_line(k);
    const ManualLine& line = manual.lines[static_cast<std::size_t>(k - 1)];
    // The marks the viewer recognises by their bytes stay as written.
    EXPECT_TRUE(raw.starts_with(std::string_view(line.text).substr(0, line.kept_prefix)));
    if (store.line_kind(k) == LineKind::Literal) {
      EXPECT_EQ(raw, "\x01\xC4 the course file \xC4");  // unabbreviated
    }
  }
  EXPECT_EQ(store.line_kind(3), LineKind::Literal);
  EXPECT_EQ(store.line_kind(4), LineKind::Run);
}

TEST(StoreBuilder, EncodingIsAsShortAsThePhrasesAllow) {
  // In code order these get 0x7F, 0x80 and 0x81. Taking the longest phrase at each step would pick
  // "abcd" first and miss the shorter result, so the encoder has to weigh the whole line.
  const std::vector<std::string> phrases = {"abcd", "ab", "cdef"};
  ManualLine line;
  line.text = "abcdef";
  // "ab" + "cdef" (2 bytes) beats "abcd" + "e" + "f" (3 bytes).
  EXPECT_EQ(encode_line(line, true, phrases), "\x80\x81");
  EXPECT_EQ(encode_line(line, false, phrases), "abcdef");
}

TEST(StoreBuilder, RunValuesThatWouldEndTheLineAreEscaped) {
  ManualLine line;
  line.is_run = true;
  // The values 0, 9, 10, 13, 26 and 27 are each written as two zero bytes and a digit from '0' to
  // '5' in that order, so 13 becomes 00 00 '3'. A raw 13 would be read as the CR that ends the
  // line. Others, such as 200, go in unchanged.
  line.runs = {CharacterRun{27, 13, 9, true}, CharacterRun{0, 26, 10, true},
               CharacterRun{0x1E, 'x', 200, true}};
  // Lead byte 0x1B, then three values per run: six escaped ones of three bytes and three plain
  // ones make 1 + 18 + 3 = 22. The literals are split before each digit because \0 followed by 5
  // in one literal would be read as the octal escape \05.
  EXPECT_EQ(encode_line(line, true, {}), std::string("\x1B"
                                                     "\0\0"
                                                     "5"
                                                     "\0\0"
                                                     "3"
                                                     "\0\0"
                                                     "1"
                                                     "\0\0"
                                                     "0"
                                                     "\0\0"
                                                     "4"
                                                     "\0\0"
                                                     "2"
                                                     "\x1E"
                                                     "x"
                                                     "\xC8",
                                                     22));
  // With the last field false the lead byte is 0 and a run stores two values instead of three: 1 +
  // 3 + 1 = 5 bytes.
  line.runs = {CharacterRun{0, 0, 1, false}};
  EXPECT_EQ(encode_line(line, true, {}), std::string("\0\0\0"
                                                     "0"
                                                     "\x01",
                                                     5));
}

TEST(StoreBuilder, TheSameManualAlwaysGivesTheSameStore) {
  const ManualSource manual = parsed(read_folder(fs::path(STORE_TESTDATA_DIR) / "mini"));
  const BuiltStore first = build_store(manual);
  const BuiltStore second = build_store(manual);
  ASSERT_TRUE(first.image && second.image);
  EXPECT_EQ(first.image->header, second.image->header);
  EXPECT_EQ(first.image->text, second.image->text);
  EXPECT_EQ(first.image->phrases, second.image->phrases);
}

TEST(StoreBuilder, TextBlockCapacity) {
  // Without phrases each line costs its characters and its CR: 252 lines of 254 and one of
  // 251 fill the 64,512 bytes exactly.
  std::string text = "@phrases off\n";
  for (int i = 0; i < 252; ++i) text += std::string(254, 'a' + i % 26) + "\n";
  const ManualSource full = parsed(text + std::string(251, 'z') + "\n");
  const BuiltStore fits = build_store(full);
  ASSERT_TRUE(fits.image) << fits.error->describe();
  EXPECT_EQ(fits.image->text_bytes, TEXT_BLOCK_SIZE);
  const DocumentStore store(fits.image->header, fits.image->text, fits.image->phrases);
  EXPECT_EQ(store.expand_line(253, true), std::string(251, 'z'));

  const ManualSource over = parsed(text + std::string(251, 'z') + "\nz\n");
  const BuiltStore refused = build_store(over);
  ASSERT_FALSE(refused.image);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->file, "m.txt");
  EXPECT_EQ(refused.error->line, 255);
  EXPECT_NE(refused.error->message.find("needs 64,514 bytes once abbreviated"), std::string::npos)
      << refused.error->describe();
}

TEST(StoreBuilder, SummaryGivesTheSizesTheBuildReports) {
  const BuiltStore plain = build_store(parsed("@phrases off\n@topic Only\nab\n"));
  ASSERT_TRUE(plain.image);
  // Counts of one take the singular, and the bracketed part about phrases is absent when they are
  // off.
  EXPECT_EQ(store_summary(*plain.image),
            "1 line, 1 topic, 3 of 64,512 bytes of text; header 36,946 bytes, phrase table 896");

  std::string text;
  for (int i = 0; i < 40; ++i) text += "the course file and the course file again\n";
  const BuiltStore abbreviated = build_store(parsed(text));
  ASSERT_TRUE(abbreviated.image);
  const StoreImage& image = *abbreviated.image;
  EXPECT_EQ(image.unabbreviated_bytes, 40u * 42);
  EXPECT_LT(image.text_bytes * 3, image.unabbreviated_bytes);  // phrases make the text small
  EXPECT_NE(store_summary(image).find("40 lines, 0 topics, "), std::string::npos);
  EXPECT_NE(store_summary(image).find(" of 64,512 bytes of text (1,680 without its "),
            std::string::npos)
      << store_summary(image);
}

TEST(StoreBuilder, TextThatPhrasesCannotShrinkEnoughIsRefused) {
  // The standard fixes the output of mt19937 for a given seed, and plain % avoids the distribution
  // classes, whose results differ between libraries, so the text is the same on every run.
  std::mt19937 random(7);
  std::string text;
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < 300; ++i) {
    // 300 lines of 251 bytes make 75,300. Random letters repeat too little for phrases to save the
    // 10,788 bytes above the limit.
    for (int c = 0; c < 250; ++c) text += letters[random() % letters.size()];
    text += "\n";
  }
  const BuiltStore built = build_store(parsed(text));
  ASSERT_TRUE(built.error);
  EXPECT_GT(built.error->line, 200);
  EXPECT_NE(built.error->message.find("more than the 64,512 the store holds"), std::string::npos);
}

TEST(StoreBuilder, HandMadeManualsBeyondTheLayoutAreRefused) {
  ManualSource manual = parsed("x\n");
  manual.topics.push_back(ManualTopic{"Nowhere", 5, "m.txt", 1});
  const BuiltStore built = build_store(manual);
  ASSERT_TRUE(built.error);
  EXPECT_NE(built.error->message.find("has no lines of its own"), std::string::npos);
}

TEST(StoreBuilder, EmbeddedSourceHoldsTheThreePieces) {
  const BuiltStore built = build_store(parsed("@title T\n@phrases off\nline\n"));
  ASSERT_TRUE(built.image);
  const std::string source = embedded_source(*built.image, "test");
  EXPECT_NE(source.find("const StoreHeader EMBEDDED_HEADER = {{\n0x01, 0x06, 0x11, 0x01, 0x54,"),
            std::string::npos);
  EXPECT_NE(source.find("const TextBlock EMBEDDED_TEXT = {{\n0x6c, 0x69, 0x6e, 0x65, 0x0d,"),
            std::string::npos);
  EXPECT_NE(source.find("const PhraseTable EMBEDDED_PHRASES"), std::string::npos);
  std::size_t bytes = 0;
  // Each stored byte is written with its own 0x, so counting the prefixes shows that all three
  // arrays are written in full, filler included.
  for (std::size_t at = source.find("0x"); at != std::string::npos;
       at = source.find("0x", at + 2)) {
    ++bytes;
  }
  EXPECT_EQ(bytes, STORE_HEADER_SIZE + TEXT_BLOCK_SIZE + PHRASE_TABLE_SIZE);
}

// The manual the program carries, built from viewer/manual/: it fits and reads back as its
// source.
TEST(EmbeddedManual, ExpandsBackToItsSourceAndFits) {
  const ManualSource manual = parsed(read_folder(MANUAL_SOURCE_DIR));
  // The data in the program is compared with the folder as it is now, so a text change in one
  // without the other makes the test fail.
  const DocumentStore store = embedded_manual();
  expect_round_trip(store, manual);
  EXPECT_LE(store.text_bytes_used(), TEXT_BLOCK_SIZE);
  EXPECT_LE(store.line_count(), static_cast<int>(MAX_LINES));
  std::cout << "[ embedded manual ] " << MANUAL_SOURCE_DIR << ": " << store.line_count()
            << " lines, " << store.topic_count() << " topics, " << store.text_bytes_used() << " of "
            << TEXT_BLOCK_SIZE << " bytes of text\n";
  ::testing::Test::RecordProperty("text_bytes_used", static_cast<int>(store.text_bytes_used()));
}

// The same round trip judged against the source files themselves rather than the parser's
// reading of them: every text line of viewer/manual, its markup taken out by hand, is what the
// embedded store gives back for it.
TEST(EmbeddedManual, EveryTextLineReadsBackAsWrittenInTheSourceFiles) {
  const std::vector<SourceFile> files = read_folder(MANUAL_SOURCE_DIR);
  const ManualSource manual = parsed(files);
  const DocumentStore store = embedded_manual();
  std::map<std::string, std::vector<std::string>> source_lines;
  for (const SourceFile& file : files) {
    std::istringstream in(file.text);
    for (std::string line; std::getline(in, line);) {
      // Files are read in binary, so the CR of a CRLF line end is still there and is taken off.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      source_lines[file.name].push_back(line);
    }
  }
  int compared = 0;
  for (int k = 1; k <= store.line_count(); ++k) {
    const ManualLine& from = manual.lines[static_cast<std::size_t>(k - 1)];
    if (from.is_run) continue;
    std::string written = source_lines[from.file][static_cast<std::size_t>(from.source_line - 1)];
    if (written.starts_with("@@")) written.erase(0, 1);
    ASSERT_FALSE(written.starts_with("@")) << from.file << ":" << from.source_line;
    std::string plain;  // markup out, {{ as {, {page} as a form feed
    for (std::size_t i = 0; i < written.size();) {
      bool markup = false;
      // Scanning starts again after each tag, so two tags in a row both go. In "{{b}" no tag
      // matches at the first brace; the pair becomes one brace and "{b}" is left as text.
      for (const char* tag : {"{b}", "{/b}", "{u}", "{/u}", "{i}", "{/i}"}) {
        if (written.compare(i, std::strlen(tag), tag) == 0) {
          i += std::strlen(tag);
          markup = true;
          break;
        }
      }
      if (markup) continue;
      if (written.compare(i, 2, "{{") == 0) {
        plain += '{';
        i += 2;
      } else if (written.compare(i, 6, "{page}") == 0) {
        plain += '\f';
        i += 6;
      } else {
        plain += written[i++];
      }
    }
    while (!plain.empty() && (plain.back() == ' ' || plain.back() == '\t')) plain.pop_back();
    std::u32string chars;
    std::size_t bad_at = 0;
    ASSERT_TRUE(decode_utf8(plain, chars, bad_at)) << from.file << ":" << from.source_line;
    std::string expected;
    for (char32_t u : chars) {
      if (u == U'\t') {
        expected += std::string(8, ' ');
      } else if (u == U'\f') {
        expected += '\f';
      } else {
        // A character with no code page 437 byte stops the test here, before the optional is
        // dereferenced.
        ASSERT_TRUE(cp437_byte_of(u)) << from.file << ":" << from.source_line;
        expected += static_cast<char>(*cp437_byte_of(u));
      }
    }
    ASSERT_EQ(store.expand_line(k, false), expected) << from.file << ":" << from.source_line;
    ++compared;
  }
  // Guards against a pass in which few or no lines were compared.
  EXPECT_GT(compared, 1500);
}

}  // namespace
}  // namespace orvuman
