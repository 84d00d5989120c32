// The build tool's side of the PC character set: the manual is written in UTF-8 and stored in
// code page 437, the bytes the viewer draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvuman {

// The code page 437 byte whose glyph is `u`: ASCII is itself, the glyphs of the bytes below 32
// (smiling face, bullet, arrows, ...) and from 127 up (accented letters, box drawing, shades,
// Greek letters, ...) are their bytes. No byte for a character the PC cannot show, nor for
// control characters.
std::optional<std::uint8_t> cp437_byte_of(char32_t u);

// Decodes UTF-8. On malformed input returns false and sets `bad_at` to the byte offset of the
// first byte that is not part of a well-formed character.
bool decode_utf8(std::string_view text, std::u32string& out, std::size_t& bad_at);

// "U+2013" for naming a character in a message.
std::string code_point_name(char32_t u);

}  // namespace orvuman
