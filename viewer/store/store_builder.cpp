#include "viewer/store/store_builder.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace orvuman {

namespace {

// Phrases hold printable ASCII only, never "~": a phrase is drawn as plain characters, so it
// must not hide a TAB, an emphasis byte, a page break or a character from 127 up.
constexpr bool phrase_character(std::uint8_t b) {
  return b >= 0x20 && b <= 0x7D;
}

// A code takes one byte, so a phrase of a single character would save nothing.
constexpr std::size_t MIN_PHRASE = 2;

// A candidate phrase packed into one number: its length and seven bits a character.
std::uint64_t pack(std::string_view s) {
  // Six characters fill the low 42 bits and the length sits above them, so different stretches get
  // different numbers: "ab" becomes (2 << 42) | (0x61 << 7) | 0x62. A longer stretch would spill
  // into the length, so callers stay within PHRASE_CAPACITY.
  std::uint64_t key = 0;
  for (char c : s) key = (key << 7) | (static_cast<std::uint8_t>(c) & 0x7F);
  return (static_cast<std::uint64_t>(s.size()) << 42) | key;
}

// The stretches of text that phrases may abbreviate.
std::vector<std::string> abbreviable_segments(const ManualSource& manual) {
  std::vector<std::string> segments;
  for (const ManualLine& line : manual.lines) {
    if (line.is_run || stored_literally(line, manual.phrase_expansion)) continue;
    std::string segment;
    // Starts after kept_prefix, which encode_line copies unchanged, and runs one place past the
    // text so that the line's end closes the last segment like any other break. "ab~cde" gives
    // "ab" and "cde"; "a~cde" gives only "cde".
    for (std::size_t i = line.kept_prefix; i <= line.text.size(); ++i) {
      if (i < line.text.size() && phrase_character(static_cast<std::uint8_t>(line.text[i]))) {
        segment += line.text[i];
        continue;
      }
      if (segment.size() >= MIN_PHRASE) segments.push_back(segment);
      segment.clear();
    }
  }
  return segments;
}

std::string unpack(std::uint64_t key) {
  const std::size_t n = static_cast<std::size_t>(key >> 42);
  std::string s(n, ' ');
  for (std::size_t i = n; i-- > 0; key >>= 7) s[i] = static_cast<char>(key & 0x7F);
  return s;
}

// How often each stretch of 2 to 6 characters occurs in the abbreviable text, counting only
// occurrences that do not overlap, read from the left within a segment, as the encoder uses them.
// The counts sit side by side in one vector, so that looking for the best is a quick walk.
class Counts {
 public:
  // A new key gets a count of 0 at the end of the vector. The map holds positions, not pointers,
  // because the vector may move as it grows; for the same reason the returned reference lasts only
  // until the next new key.
  long& operator[](std::uint64_t key) {
    const auto [at, added] = where_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(key, 0);
    return entries_[at->second].second;
  }
  const std::vector<std::pair<std::uint64_t, long>>& entries() const { return entries_; }

 private:
  std::unordered_map<std::uint64_t, std::size_t> where_;
  std::vector<std::pair<std::uint64_t, long>> entries_;
};

// Adds (or with `sign` -1 takes away) what one segment contributes to the counts.
void count_segment(const std::string& s, Counts& counts, long sign) {
  std::vector<std::pair<std::uint64_t, std::size_t>> found;  // (stretch, where it starts)
  for (std::size_t i = 0; i + MIN_PHRASE <= s.size(); ++i) {
    for (std::size_t n = MIN_PHRASE; n <= PHRASE_CAPACITY && i + n <= s.size(); ++n) {
      found.emplace_back(pack(std::string_view(s).substr(i, n)), i);
    }
  }
  // Sorting brings equal stretches together with their starts in rising order, which the walk
  // below relies on. In "aaaa" the stretch "aa" starts at 0, 1 and 2: the first counts and moves
  // free_from to 2, the second overlaps, the third counts, so the result is 2.
  std::sort(found.begin(), found.end());
  for (std::size_t g = 0; g < found.size();) {
    const std::uint64_t key = found[g].first;
    const std::size_t n = static_cast<std::size_t>(key >> 42);
    long occurrences = 0;
    std::size_t free_from = 0;
    for (; g < found.size() && found[g].first == key; ++g) {
      if (found[g].second >= free_from) {
        ++occurrences;
        free_from = found[g].second + n;
      }
    }
    counts[key] += sign * occurrences;
  }
}

// Splits every segment at the occurrences of `phrase`, read from the left as the encoder and the
// counting do.
std::vector<std::string> split_at(const std::vector<std::string>& segments,
                                  const std::string& phrase) {
  // A gap of one character or none can hold no phrase and is dropped: "xabyzab" split at "ab"
  // leaves only "yz". The phrase must not be empty, or the search would never move on.
  std::vector<std::string> pieces;
  for (const std::string& s : segments) {
    std::size_t from = 0;
    for (std::size_t at = s.find(phrase); at != std::string::npos; at = s.find(phrase, from)) {
      if (at - from >= MIN_PHRASE) pieces.push_back(s.substr(from, at - from));
      from = at + phrase.size();
    }
    if (s.size() - from >= MIN_PHRASE) pieces.push_back(s.substr(from));
  }
  return pieces;
}

// Writes one attribute, character or count of a run. The value 0 is itself escaped, so a 0x00
// where a value begins can only open the three-byte form. A count of 13 left as a plain byte would
// look like the CR that ends the line.
void put_run_value(std::string& out, std::uint8_t value) {
  // Values the line cannot hold as a plain byte go in the three-byte form 0x00 0x00 d.
  char d = 0;
  switch (value) {
    case 0:
      d = '0';
      break;
    case 9:
      d = '1';
      break;
    case 10:
      d = '2';
      break;
    case 13:
      d = '3';
      break;
    case 26:
      d = '4';
      break;
    case 27:
      d = '5';
      break;
    default:
      out += static_cast<char>(value);
      return;
  }
  out += '\0';
  out += '\0';
  out += d;
}

// Works from the right, so an insertion does not shift the places still to come: 1234567 becomes
// 1234,567 and then 1,234,567.
std::string with_thousands(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

// Stores the low byte first, so 300 becomes 0x2C 0x01. Higher bits are lost, but line counts stay
// within 16,800 and line offsets below 64,512, so both fit.
void put_word(StoreHeader& header, std::size_t offset, std::size_t value) {
  header[offset] = static_cast<std::uint8_t>(value & 0xFF);
  header[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Writes a length byte and then the characters, cut at the capacity. The rest of the slot is left
// alone and keeps its filler. A text that would run past the end of the block is not written at
// all, not even its length.
template <std::size_t N>
void put_string(std::array<std::uint8_t, N>& block, std::size_t offset, std::size_t capacity,
                std::string_view text) {
  text = text.substr(0, capacity);
  if (offset + 1 + text.size() > N) return;
  block[offset] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), block.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

template <std::size_t N>
void write_array(std::string& out, const char* type, const char* name,
                 const std::array<std::uint8_t, N>& bytes) {
  out += "const ";
  out += type;
  out += " ";
  out += name;
  out += " = {{\n";
  char hex[8];
  for (std::size_t i = 0; i < N; ++i) {
    std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
    out += hex;
    out += (i % 16 == 15 || i + 1 == N) ? '\n' : ' ';
  }
  out += "}};\n\n";
}

}  // namespace

// Bytes in the code range would be expanded as phrases, and a leading 0x01 would be taken for the
// mark itself, so such lines need the mark in front. With expansion off there are no codes to
// mistake them for.
bool stored_literally(const ManualLine& line, bool phrase_expansion) {
  if (line.is_run || !phrase_expansion) return false;
  if (!line.text.empty() && static_cast<std::uint8_t>(line.text[0]) == LITERAL_MARK) return true;
  return std::any_of(line.text.begin(), line.text.end(),
                     [](char c) { return is_phrase_code(static_cast<std::uint8_t>(c)); });
}

// Works greedily: takes the phrase that saves most, cuts it out of the text and measures again,
// since characters covered by one phrase must not count for another. encode_line later finds its
// own division of each line, which is never longer than the one reached here.
std::vector<std::string> choose_phrases(const ManualSource& manual) {
  std::vector<std::string> chosen;
  if (!manual.phrase_expansion) return chosen;
  std::vector<std::string> segments = abbreviable_segments(manual);
  Counts counts;
  for (const std::string& s : segments) count_segment(s, counts, +1);
  while (chosen.size() < PHRASE_COUNT) {
    // The best saves the most bytes; among equals the longer, then the first in byte order
    // (for stretches of one length the packed numbers sort as the text does), so that the
    // same manual always gives the same store.
    std::uint64_t best = 0;
    long best_saving = 0;
    for (const auto& [key, count] : counts.entries()) {
      // An occurrence of n characters shrinks to one byte and saves n - 1: three of six characters
      // save 15, eight of two save 8. Even a single occurrence pays, as the phrase table has a
      // fixed size.
      const long saving = count * static_cast<long>((key >> 42) - 1);
      if (saving <= 0 || saving < best_saving) continue;
      if (saving > best_saving || (key >> 42) > (best >> 42) ||
          ((key >> 42) == (best >> 42) && key < best)) {
        best_saving = saving;
        best = key;
      }
    }
    if (best_saving == 0) break;
    const std::string phrase = unpack(best);
    chosen.push_back(phrase);
    // Only the segments that hold the phrase change: recount just those.
    std::vector<std::string> kept;
    kept.reserve(segments.size());
    for (std::string& s : segments) {
      if (s.find(phrase) == std::string::npos) {
        kept.push_back(std::move(s));
        continue;
      }
      // The old segment is taken away before its pieces are added, so the counts equal a full
      // recount of the new segments. No piece contains the phrase, so its own count falls to 0 and
      // it cannot be chosen again.
      count_segment(s, counts, -1);
      for (std::string& piece : split_at({s}, phrase)) {
        count_segment(piece, counts, +1);
        kept.push_back(std::move(piece));
      }
    }
    segments = std::move(kept);
  }
  return chosen;
}

std::string encode_line(const ManualLine& line, bool phrase_expansion,
                        const std::vector<std::string>& phrases) {
  std::string out;
  if (line.is_run) {
    // The first run decides for the whole line, so the runs of a line must agree on has_attribute.
    // Without attributes, 60 times 0xCD gives 0x00 0xCD 0x3C. A line with no runs becomes its mark
    // alone.
    const bool with_attributes = !line.runs.empty() && line.runs.front().has_attribute;
    out += static_cast<char>(with_attributes ? RUN_LINE_WITH_ATTRIBUTES : RUN_LINE_PLAIN);
    for (const CharacterRun& run : line.runs) {
      if (with_attributes) put_run_value(out, run.attribute);
      put_run_value(out, run.character);
      put_run_value(out, run.count);
    }
    return out;
  }
  if (stored_literally(line, phrase_expansion)) {
    return static_cast<char>(LITERAL_MARK) + line.text;
  }
  if (!phrase_expansion || phrases.empty()) return line.text;

  std::unordered_map<std::string_view, std::uint8_t> codes;
  // Codes run from 127 to 254, so entries past PHRASE_COUNT are left out. The keys are views into
  // phrases, which must outlive the map; a phrase listed twice keeps its first code.
  for (std::size_t i = 0; i < phrases.size() && i < PHRASE_COUNT; ++i) {
    codes.emplace(phrases[i], static_cast<std::uint8_t>(FIRST_PHRASE_CODE + i));
  }
  // The fewest bytes for the rest of the line, choosing at each place between the character
  // itself and any phrase that starts there.
  const std::string_view rest = std::string_view(line.text).substr(line.kept_prefix);
  const std::size_t n = rest.size();
  // cost[i] is the fewest bytes for the text from i on, and step[i] the characters to take there.
  // Filling runs from the end because cost[i] builds on later places. With the phrases "abcd",
  // "ab" and "cdef", the line "abcdef" has cost[2] = 1, so "ab" at 0 gives 2, while "abcd" gives 1
  // + cost[4] = 3. On a tie the character or the shorter phrase stands.
  std::vector<std::size_t> cost(n + 1, 0);
  std::vector<std::size_t> step(n + 1, 1);
  for (std::size_t i = n; i-- > 0;) {
    cost[i] = cost[i + 1] + 1;
    step[i] = 1;
    for (std::size_t len = MIN_PHRASE; len <= PHRASE_CAPACITY && i + len <= n; ++len) {
      if (codes.count(rest.substr(i, len)) && cost[i + len] + 1 < cost[i]) {
        cost[i] = cost[i + len] + 1;
        step[i] = len;
      }
    }
  }
  out = line.text.substr(0, line.kept_prefix);
  for (std::size_t i = 0; i < n; i += step[i]) {
    out += step[i] == 1 ? rest[i] : static_cast<char>(codes.at(rest.substr(i, step[i])));
  }
  return out;
}

// Works from the source line, never from the stored bytes, so that it can serve as the measure for
// them. A TAB adds its blanks wherever it stands, so "a\tb" becomes ten characters; the cut to
// MAX_LINE_CHARS comes last, at full width.
std::string expected_expansion(const ManualLine& line, bool keep_controls) {
  std::string out;
  if (line.is_run) {
    for (const CharacterRun& run : line.runs) {
      out.append(run.count, run.character < 32 ? ' ' : static_cast<char>(run.character));
    }
  } else {
    for (char c : line.text) {
      const auto b = static_cast<std::uint8_t>(c);
      if (b == TAB) {
        out.append(TAB_WIDTH, ' ');
      } else if (keep_controls || !is_emphasis_byte(b)) {
        out += c;
      }
    }
  }
  if (out.size() > MAX_LINE_CHARS) out.resize(MAX_LINE_CHARS);
  return out;
}

namespace {

// The capacities of the layout, for a manual that did not come through parse_manual.
std::optional<std::string> capacity_fault(const ManualSource& m) {
  if (m.lines.size() > MAX_LINES) return "the manual has more than 16,800 lines";
  if (m.topics.size() > MAX_TOPICS) return "the manual has more than 56 topics";
  if (m.menu_titles.size() > MAX_TITLE_LINES) return "the manual has more than 3 menu titles";
  if (m.info_lines.size() > MAX_INFO_LINES) return "the manual has more than 10 info lines";
  if (m.title.size() > TITLE_CAPACITY) return "the title is longer than 30 characters";
  for (const auto& t : m.menu_titles) {
    if (t.size() > TITLE_LINE_CAPACITY) return "a menu title is longer than 40 characters";
  }
  for (const auto& t : m.info_lines) {
    if (t.size() > INFO_LINE_CAPACITY) return "an info line is longer than 58 characters";
  }
  int previous = 0;
  for (const auto& t : m.topics) {
    if (t.name.size() > TOPIC_NAME_CAPACITY) return "a topic name is longer than 40 characters";
    // Starts count from 1 and must rise strictly up to the last line: in a manual of 3 lines, 1
    // and 2 pass, while 1 and 1, or 1 and 4, are refused.
    if (t.first_line <= previous || t.first_line > static_cast<int>(m.lines.size())) {
      return "the topic \"" + t.name + "\" has no lines of its own";
    }
    previous = t.first_line;
  }
  return std::nullopt;
}

// The manual's lines as the store keeps them, with what they take of the text block.
struct EncodedLines {
  std::vector<std::string> lines;
  std::size_t bytes = 0;          // CRs included
  std::size_t unabbreviated = 0;  // what they would take without phrases
  std::size_t overflow_line = 0;  // the first line (1-based) past the text block; 0: none
};

EncodedLines encode_lines(const ManualSource& manual, const std::vector<std::string>& phrases) {
  EncodedLines encoded;
  encoded.lines.reserve(manual.lines.size());
  for (std::size_t k = 0; k < manual.lines.size(); ++k) {
    encoded.lines.push_back(encode_line(manual.lines[k], manual.phrase_expansion, phrases));
    encoded.bytes += encoded.lines.back().size() + 1;
    encoded.unabbreviated += encode_line(manual.lines[k], manual.phrase_expansion, {}).size() + 1;
    if (encoded.bytes > TEXT_BLOCK_SIZE && encoded.overflow_line == 0) {
      encoded.overflow_line = k + 1;
    }
  }
  return encoded;
}

// The header's fields but for the line index: the settings, the title, the menu titles,
// the topics with their first lines, the counts, the info lines.
void write_header(const ManualSource& manual, StoreHeader& h) {
  h[OFFSET_RESERVED] = 1;
  h[OFFSET_MARGIN] = static_cast<std::uint8_t>(manual.margin);
  h[OFFSET_SCHEME] = static_cast<std::uint8_t>(manual.scheme);
  put_string(h, OFFSET_TITLE, TITLE_CAPACITY, manual.title);
  h[OFFSET_TITLE_LINE_COUNT] = static_cast<std::uint8_t>(manual.menu_titles.size());
  for (std::size_t i = 0; i < manual.menu_titles.size(); ++i) {
    put_string(h, OFFSET_TITLE_LINES + (TITLE_LINE_CAPACITY + 1) * i, TITLE_LINE_CAPACITY,
               manual.menu_titles[i]);
  }
  h[OFFSET_MENU_STYLE] = static_cast<std::uint8_t>(manual.menu_style);
  h[OFFSET_TOPIC_COUNT] = static_cast<std::uint8_t>(manual.topics.size());
  h[OFFSET_SECTION_COUNT] = static_cast<std::uint8_t>(manual.topics.size());
  for (std::size_t i = 0; i < manual.topics.size(); ++i) {
    put_string(h, OFFSET_TOPIC_NAMES + (TOPIC_NAME_CAPACITY + 1) * i, TOPIC_NAME_CAPACITY,
               manual.topics[i].name);
    put_word(h, OFFSET_SECTION_STARTS + 2 * i,
             static_cast<std::size_t>(manual.topics[i].first_line));
  }
  put_word(h, OFFSET_RESERVED_WORD, manual.lines.size());
  std::fill_n(h.begin() + OFFSET_RESERVED_ZERO, RESERVED_ZERO_SIZE, 0);
  put_word(h, OFFSET_LINE_COUNT, manual.lines.size());
  h[OFFSET_PHRASE_EXPANSION] = manual.phrase_expansion ? 1 : 0;
  h[OFFSET_INFO_LINE_COUNT] = static_cast<std::uint8_t>(manual.info_lines.size());
  for (std::size_t i = 0; i < manual.info_lines.size(); ++i) {
    put_string(h, OFFSET_INFO_LINES + (INFO_LINE_CAPACITY + 1) * i, INFO_LINE_CAPACITY,
               manual.info_lines[i]);
  }
  h[OFFSET_OUTPUT_OPTIONS] = static_cast<std::uint8_t>(manual.output_options);
}

// The lines one after the other in the text block, each ended by a CR, and where each
// starts in the header's line index. Returns the bytes they take.
std::size_t write_text(const std::vector<std::string>& lines, StoreImage& image) {
  std::size_t offset = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    put_word(image.header, OFFSET_LINE_INDEX + 2 * k, offset);
    std::copy(lines[k].begin(), lines[k].end(),
              image.text.begin() + static_cast<std::ptrdiff_t>(offset));
    offset += lines[k].size();
    image.text[offset++] = LINE_END;
  }
  return offset;
}

void write_phrases(const std::vector<std::string>& phrases, PhraseTable& table) {
  for (std::size_t i = 0; i < PHRASE_COUNT; ++i) {
    put_string(table, PHRASE_ENTRY_SIZE * i, PHRASE_CAPACITY, i < phrases.size() ? phrases[i] : "");
  }
}

// The store read back as the viewer will: the first line that does not give back its text.
std::optional<SourceError> read_back_fault(const StoreImage& image, const ManualSource& manual) {
  const DocumentStore store(image.header, image.text, image.phrases);
  for (std::size_t k = 0; k < manual.lines.size(); ++k) {
    const ManualLine& line = manual.lines[k];
    const int n = static_cast<int>(k + 1);
    if (store.expand_line(n, true) != expected_expansion(line, true) ||
        store.expand_line(n, false) != expected_expansion(line, false)) {
      return SourceError{line.file, line.source_line,
                         "the stored line does not read back as its text (a fault of "
                         "the build tool; please report it)"};
    }
  }
  return std::nullopt;
}

}  // namespace

BuiltStore build_store(const ManualSource& manual) {
  BuiltStore built;
  if (const auto fault = capacity_fault(manual)) {
    built.error = SourceError{"(manual)", 0, *fault};
    return built;
  }
  const std::vector<std::string> phrases = choose_phrases(manual);
  const EncodedLines encoded = encode_lines(manual, phrases);
  if (encoded.overflow_line > 0) {
    const ManualLine& at = manual.lines[encoded.overflow_line - 1];
    built.error = SourceError{
        at.file, at.source_line,
        "the manual's text needs " + with_thousands(encoded.bytes) +
            " bytes once abbreviated, more than the 64,512 the store holds; it runs over "
            "with this line"};
    return built;
  }

  auto image = std::make_unique<StoreImage>();
  image->header.fill(HEADER_FILLER);
  image->text.fill(TEXT_FILLER);
  image->phrases.fill(HEADER_FILLER);
  write_header(manual, image->header);
  image->text_bytes = write_text(encoded.lines, *image);
  write_phrases(phrases, image->phrases);
  image->lines = static_cast<int>(manual.lines.size());
  image->topics = static_cast<int>(manual.topics.size());
  image->unabbreviated_bytes = encoded.unabbreviated;
  image->phrases_used = manual.phrase_expansion ? static_cast<int>(phrases.size()) : 0;

  // A store that does not give back its text is never handed out.
  if (auto fault = read_back_fault(*image, manual)) {
    built.error = std::move(fault);
    return built;
  }
  built.image = std::move(image);
  return built;
}

std::string store_summary(const StoreImage& image) {
  std::string s = with_thousands(static_cast<std::size_t>(image.lines)) +
                  (image.lines == 1 ? " line, " : " lines, ") + std::to_string(image.topics) +
                  (image.topics == 1 ? " topic, " : " topics, ") +
                  with_thousands(image.text_bytes) + " of " + with_thousands(TEXT_BLOCK_SIZE) +
                  " bytes of text";
  if (image.phrases_used > 0) {
    s += " (" + with_thousands(image.unabbreviated_bytes) + " without its " +
         std::to_string(image.phrases_used) + " phrases)";
  }
  s += "; header " + with_thousands(STORE_HEADER_SIZE) + " bytes, phrase table " +
       std::to_string(PHRASE_TABLE_SIZE);
  return s;
}

// made_from lands in a comment of one line, so it must hold no line break. Each byte of the blocks
// takes six characters, which makes the result more than 600,000 characters long.
std::string embedded_source(const StoreImage& image, const std::string& made_from) {
  std::string out;
  out += "// The manual's store, made by orvuman_store_build from " + made_from + ".\n";
  out += "// " + store_summary(image) + ".\n";
  out += "// Made anew with every change of the manual; never edited by hand.\n";
  out += "#include \"viewer/store/embedded_manual_data.h\"\n\nnamespace orvuman {\n\n";
  write_array(out, "StoreHeader", "EMBEDDED_HEADER", image.header);
  write_array(out, "TextBlock", "EMBEDDED_TEXT", image.text);
  write_array(out, "PhraseTable", "EMBEDDED_PHRASES", image.phrases);
  out += "}  // namespace orvuman\n";
  return out;
}

}  // namespace orvuman
