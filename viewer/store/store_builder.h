// Building a store from the manual's source: choosing the phrases, encoding the lines, laying
// out the header, the text block and the phrase table, and writing them as C++ data for the
// program image.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/store/document_store.h"
#include "viewer/store/manual_source.h"

namespace orvuman {

// The three pieces of a store, ready to embed.
struct StoreImage {
  StoreHeader header{};
  TextBlock text{};
  PhraseTable phrases{};
  int lines = 0;
  int topics = 0;
  std::size_t text_bytes = 0;           // bytes of the text block the lines take, CRs included
  std::size_t unabbreviated_bytes = 0;  // what they would take without phrases
  int phrases_used = 0;                 // phrases the text is abbreviated with
};

struct BuiltStore {
  std::unique_ptr<StoreImage> image;  // empty when refused
  std::optional<SourceError> error;
};

// Up to 128 phrases of 2 to 6 characters, in code order (the first gets code 127), chosen so
// that the abbreviated text is as small as the chooser can make it.
std::vector<std::string> choose_phrases(const ManualSource& manual);

// Whether a text line is stored literally (0x01 in front, no abbreviations): with phrase
// expansion on, a line holding bytes 127..254, or one that begins with the byte 0x01.
bool stored_literally(const ManualLine& line, bool phrase_expansion);

// The stored bytes of one line, without its CR. `phrases` in code order.
std::string encode_line(const ManualLine& line, bool phrase_expansion,
                        const std::vector<std::string>& phrases);

// What the viewer's expand_line must give for a line: TABs as eight blanks, the emphasis bytes
// kept or dropped, runs drawn out with characters below 32 as blanks.
std::string expected_expansion(const ManualLine& line, bool keep_controls);

// The whole store, or why the manual does not fit it. Every line of a store it returns has
// been read back and expands to its source text.
BuiltStore build_store(const ManualSource& manual);

// "2,034 lines, 41 topics, 48,911 of 64,512 bytes of text (70,120 without its 128 phrases);
// header 36,946 bytes, phrase table 896"
std::string store_summary(const StoreImage& image);

// C++ source that defines the store's pieces as EMBEDDED_HEADER, EMBEDDED_TEXT and
// EMBEDDED_PHRASES (see embedded_manual_data.h).
std::string embedded_source(const StoreImage& image, const std::string& made_from);

}  // namespace orvuman
