// Code page 437, the PC's character set, and its Unicode equivalents.
// Course files, the manual and every screen keep their bytes in code page 437;
// only what reaches a terminal is translated to UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph the PC shows for byte c (0x01 is a smiling face, 0xC4 a horizontal line, ...).
// Byte 0 shows as a blank.
char32_t cp437_to_unicode(unsigned char c);

// The code page 437 byte that shows u, if there is one. Printable ASCII maps to itself,
// and so do the controls CR, LF, TAB and BS; other control characters have none. The
// glyphs of the bytes below 0x20 map back to those bytes (U+263A, a smiling face, is 0x01).
std::optional<unsigned char> unicode_to_cp437(char32_t u);

// Console text: every byte becomes the UTF-8 of its glyph, except CR and LF, which stay
// line ends, and the system's own text between the marks below, which is shown as the
// UTF-8 it is (its control characters as "?"). No byte of the text can ever reach a
// terminal as a control character.
std::string cp437_to_utf8(std::string_view text);

// The marks around a name of the system that code page 437 cannot hold (Матем.ORX, a
// folder named in Greek or Chinese): its UTF-8 bytes, kept as they are inside text of the
// code page. They are ISO 2022's "switch to UTF-8" and "switch back".
inline constexpr std::string_view SYSTEM_TEXT_BEGIN = "\x1B%G";
inline constexpr std::string_view SYSTEM_TEXT_END = "\x1B%@";

// A path or name as the system has it (UTF-8, from the command line or a folder) as text
// of the code page, one part between "/" or "\" at a time: a part whose every character
// the code page shows as itself comes in code page 437 (Mäth.ORX as M, 0x84, th.ORX); a
// part with any other character is kept whole as its bytes between the marks above, so
// that messages show it and the file services find it as the system has it. Bytes that
// are no UTF-8 at all are taken as code page 437 already, as a DOS disk copied across
// gives them.
std::string text_from_system(std::string_view bytes);

// How many characters a text of the code page shows on a screen: one for each byte, and
// one for each character of the system's text in it.
std::size_t shown_length(std::string_view text);

// Whether a part of a path is one that text_from_system kept as the system's bytes, and
// those bytes.
bool is_system_text(std::string_view part);
std::string system_bytes(std::string_view part);

// The UTF-8 bytes of one Unicode character.
std::string unicode_to_utf8(char32_t u);

// One character decoded from the front of UTF-8 bytes: its code and how many bytes it took.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};
// Nothing when the bytes do not begin with a complete, well-formed UTF-8 character
// (overlong forms, surrogates and codes beyond U+10FFFF are not well-formed).
std::optional<Utf8Char> decode_utf8(std::string_view bytes);

// UTF-8 back to code page 437; a character with no equivalent becomes `replacement`.
// Malformed UTF-8 bytes each become `replacement` too.
std::string utf8_to_cp437(std::string_view utf8, char replacement = '?');

// File names. Names on these systems are UTF-8; the programs see them, as DOS did, in code
// page 437, so that a name shows as it stands on the disk and its characters count one
// each. A UTF-8 name whose every character has a printable code page 437 byte comes back in
// code page 437 (Mäth.ORX as M, 0x84, th.ORX); a name that is no UTF-8 at all is taken as
// code page 437 bytes already, as a DOS disk copied across gives them. Nothing for a UTF-8
// name with a character the PC cannot show: it is no DOS name.
std::optional<std::string> name_from_disk(std::string_view bytes);

// The bytes a name given in code page 437 has on the disk: its characters in UTF-8 (ASCII
// stays as it is; a part kept as the system's bytes is those bytes).
std::string name_to_disk(std::string_view name);

}  // namespace platform
