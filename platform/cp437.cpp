#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace platform {

namespace {

// The glyphs of the PC's character generator for the bytes below 0x20 and above 0x7E.
// Bytes 0x20..0x7E are plain ASCII and show as themselves.
constexpr std::array<char32_t, 32> LOW_GLYPHS = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
};

constexpr std::array<char32_t, 128> HIGH_GLYPHS = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t HOUSE = 0x2302;  // the glyph of 0x7F

// Unicode characters that people type or paste for the Greek and mathematical glyphs of
// the upper half, which the PC shows with one shape for two meanings.
constexpr std::array<std::pair<char32_t, unsigned char>, 6> ALIASES = {{
    {0x03B2, 0xE1},  // Greek beta, drawn as the sharp s
    {0x03BC, 0xE6},  // Greek mu, drawn as the micro sign
    {0x2126, 0xEA},  // ohm sign, drawn as capital omega
    {0x2208, 0xEE},  // element of, drawn as epsilon
    {0x2211, 0xE4},  // n-ary sum, drawn as capital sigma
    {0x2205, 0xED},  // empty set, drawn as phi
}};

const std::unordered_map<char32_t, unsigned char>& reverse_table() {
  static const std::unordered_map<char32_t, unsigned char> table = [] {
    std::unordered_map<char32_t, unsigned char> t;
    for (int b = 1; b < 32; ++b) t[LOW_GLYPHS[b]] = static_cast<unsigned char>(b);
    t[HOUSE] = 0x7F;
    for (int b = 0; b < 128; ++b) t[HIGH_GLYPHS[b]] = static_cast<unsigned char>(0x80 + b);
    for (const auto& [u, b] : ALIASES) t.emplace(u, b);
    return t;
  }();
  return table;
}

void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

char32_t cp437_to_unicode(unsigned char c) {
  if (c < 0x20) return LOW_GLYPHS[c];
  if (c < 0x7F) return c;
  if (c == 0x7F) return HOUSE;
  return HIGH_GLYPHS[c - 0x80];
}

std::optional<unsigned char> unicode_to_cp437(char32_t u) {
  if ((u >= 0x20 && u < 0x7F) || u == '\r' || u == '\n' || u == '\t' || u == '\b') {
    return static_cast<unsigned char>(u);
  }
  const auto& table = reverse_table();
  auto it = table.find(u);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

namespace {

// The system's UTF-8 text for a terminal: every character as it is but the controls
// (and bytes that are no UTF-8), which become "?".
void append_system_text(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto decoded = decode_utf8(utf8.substr(i));
    const bool control =
        !decoded || decoded->code < 0x20 || (decoded->code >= 0x7F && decoded->code < 0xA0);
    if (control) {
      out += '?';
      i += decoded ? decoded->length : 1;
    } else {
      out.append(utf8.substr(i, decoded->length));
      i += decoded->length;
    }
  }
}

// Where the system's text that starts at `from` (just after its opening mark) ends.
std::size_t system_text_end(std::string_view text, std::size_t from) {
  const std::size_t end = text.find(SYSTEM_TEXT_END, from);
  return end == std::string_view::npos ? text.size() : end;
}

// Whether a character of the system's text is one that code page 437 shows as itself.
std::optional<unsigned char> shown_as_itself(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<unsigned char>(u);
  const auto byte = unicode_to_cp437(u);
  if (!byte || *byte < 0x80 || cp437_to_unicode(*byte) != u) return std::nullopt;
  return byte;
}

// One part of a path (no separator in it) as text_from_system gives it.
void append_system_part(std::string& out, std::string_view part) {
  std::string converted;
  for (std::size_t i = 0; i < part.size();) {
    const auto decoded = decode_utf8(part.substr(i));
    if (!decoded) {  // no UTF-8: code page 437 bytes already
      out.append(part);
      return;
    }
    const auto byte = shown_as_itself(decoded->code);
    if (!byte) {
      // Checked to the end first: a part that is no UTF-8 further on is code page 437.
      for (std::size_t j = i; j < part.size();) {
        const auto rest = decode_utf8(part.substr(j));
        if (!rest) {
          out.append(part);
          return;
        }
        j += rest->length;
      }
      out.append(SYSTEM_TEXT_BEGIN);
      out.append(part);
      out.append(SYSTEM_TEXT_END);
      return;
    }
    converted += static_cast<char>(*byte);
    i += decoded->length;
  }
  out += converted;
}

// Whether console text keeps the byte `c` as it is: printable ASCII, CR and LF.
bool is_own_utf8(unsigned char c) {
  return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n';
}

}  // namespace

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (is_own_utf8(c)) {
      // Printable ASCII and line ends are their own UTF-8: a run of them is taken whole.
      std::size_t end = i + 1;
      while (end < text.size() && is_own_utf8(static_cast<unsigned char>(text[end]))) ++end;
      out.append(text.substr(i, end - i));
      i = end - 1;
    } else if (c == 0x1B && text.substr(i).starts_with(SYSTEM_TEXT_BEGIN)) {
      const std::size_t from = i + SYSTEM_TEXT_BEGIN.size();
      const std::size_t end = system_text_end(text, from);
      append_system_text(out, text.substr(from, end - from));
      i = std::min(text.size(), end + SYSTEM_TEXT_END.size()) - 1;
    } else {
      append_utf8(out, cp437_to_unicode(c));
    }
  }
  return out;
}

std::string text_from_system(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = bytes.size();
    append_system_part(out, bytes.substr(start, end - start));
    if (end < bytes.size()) out += bytes[end];
    start = end + 1;
  }
  return out;
}

std::size_t shown_length(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1B' && text.substr(i).starts_with(SYSTEM_TEXT_BEGIN)) {
      const std::size_t from = i + SYSTEM_TEXT_BEGIN.size();
      const std::size_t end = system_text_end(text, from);
      for (std::size_t j = from; j < end; ++j)
        if ((static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) ++length;
      i = std::min(text.size(), end + SYSTEM_TEXT_END.size()) - 1;
    } else {
      ++length;
    }
  }
  return length;
}

bool is_system_text(std::string_view part) {
  return part.starts_with(SYSTEM_TEXT_BEGIN);
}

std::string system_bytes(std::string_view part) {
  std::string out;
  for (std::size_t i = 0; i < part.size();) {
    if (!part.substr(i).starts_with(SYSTEM_TEXT_BEGIN)) {
      out += part[i++];
      continue;
    }
    const std::size_t from = i + SYSTEM_TEXT_BEGIN.size();
    const std::size_t end = system_text_end(part, from);
    out.append(part.substr(from, end - from));
    i = std::min(part.size(), end + SYSTEM_TEXT_END.size());
  }
  return out;
}

std::string unicode_to_utf8(char32_t u) {
  std::string out;
  append_utf8(out, u);
  return out;
}

std::optional<Utf8Char> decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return Utf8Char{b0, 1};
  std::size_t length;
  char32_t u;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    u = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    u = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // no overlong forms
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    u = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (b < lo || b > hi) return std::nullopt;
    u = (u << 6) | (b & 0x3F);
  }
  return Utf8Char{u, length};
}

std::string utf8_to_cp437(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto decoded = decode_utf8(utf8.substr(i));
    if (!decoded) {
      out += replacement;
      ++i;
      continue;
    }
    auto byte = unicode_to_cp437(decoded->code);
    out += byte ? static_cast<char>(*byte) : replacement;
    i += decoded->length;
  }
  return out;
}

std::optional<std::string> name_from_disk(std::string_view bytes) {
  // Most names are plain ASCII, the same in both.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(bytes);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto decoded = decode_utf8(bytes.substr(i));
    if (!decoded) return std::string(bytes);  // not UTF-8: code page 437 bytes already
    i += decoded->length;
  }
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto decoded = decode_utf8(bytes.substr(i));
    i += decoded->length;
    if (decoded->code < 0x80) {
      out += static_cast<char>(decoded->code);
      continue;
    }
    // A character outside the code page, or one whose glyph the PC shows for a control
    // code, cannot be part of a DOS name.
    const auto byte = unicode_to_cp437(decoded->code);
    if (!byte || *byte < 0x80) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string name_to_disk(std::string_view name) {
  if (is_system_text(name)) return system_bytes(name);
  // Most names are plain ASCII, the same in both.
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(name);
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += unicode_to_utf8(cp437_to_unicode(b));
    }
  }
  return out;
}

}  // namespace platform
