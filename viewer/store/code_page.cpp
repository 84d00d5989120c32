#include "viewer/store/code_page.h"

#include <array>
#include <cstdio>

namespace orvuman {

namespace {

// The glyphs of the bytes 0x00..0x1F; byte 0 shows nothing and has no glyph of its own.
constexpr std::array<char32_t, 32> LOW_GLYPHS = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// The glyphs of the bytes 0x80..0xFF.
constexpr std::array<char32_t, 128> HIGH_GLYPHS = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters that look the same as a glyph of the set and are often typed for it.
struct Alias {
  char32_t u;
  std::uint8_t byte;
};
constexpr std::array<Alias, 7> ALIASES = {{
    {0x03B2, 0xE1},  // Greek beta for sharp s
    {0x2211, 0xE4},  // summation sign for capital sigma
    {0x03BC, 0xE6},  // Greek mu for micro sign
    {0x2126, 0xEA},  // ohm sign for capital omega
    {0x2205, 0xED},  // empty set for phi
    {0x2208, 0xEE},  // element of for epsilon
    {0x220E, 0xFE},  // end of proof for black square
}};

}  // namespace

std::optional<std::uint8_t> cp437_byte_of(char32_t u) {
  if (u >= 0x20 && u <= 0x7E) return static_cast<std::uint8_t>(u);
  if (u == 0x2302) return 0x7F;
  for (std::size_t i = 1; i < LOW_GLYPHS.size(); ++i) {
    if (LOW_GLYPHS[i] == u) return static_cast<std::uint8_t>(i);
  }
  for (std::size_t i = 0; i < HIGH_GLYPHS.size(); ++i) {
    if (HIGH_GLYPHS[i] == u) return static_cast<std::uint8_t>(0x80 + i);
  }
  for (const Alias& alias : ALIASES) {
    if (alias.u == u) return alias.byte;
  }
  return std::nullopt;
}

bool decode_utf8(std::string_view text, std::u32string& out, std::size_t& bad_at) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t u = 0;
    char32_t least = 0;
    if (b < 0x80) {
      u = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, u = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, u = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, u = b & 0x07, least = 0x10000;
    } else {
      bad_at = i;
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) {
        bad_at = i;
        return false;
      }
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) {
        bad_at = i;
        return false;
      }
      u = (u << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not characters.
    if (u < least || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) {
      bad_at = i;
      return false;
    }
    out.push_back(u);
    i += extra + 1;
  }
  return true;
}

std::string code_point_name(char32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(u));
  return buffer;
}

}  // namespace orvuman
