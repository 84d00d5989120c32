#include "viewer/store/code_page.h"

#include <cstdio>

#include "platform/cp437.h"

namespace orvuman {

std::optional<std::uint8_t> cp437_byte_of(char32_t u) {
  // Control characters are refused here, although the console keeps CR, LF, TAB and BS.
  if (u < 0x20 || u == 0x7F) return std::nullopt;
  // The end-of-proof sign is often typed for the black square.
  if (u == 0x220E) return 0xFE;
  return platform::unicode_to_cp437(u);
}

bool decode_utf8(std::string_view text, std::u32string& out, std::size_t& bad_at) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto decoded = platform::decode_utf8(text.substr(i));
    if (!decoded) {
      bad_at = i;
      return false;
    }
    out.push_back(decoded->code);
    i += decoded->length;
  }
  return true;
}

std::string code_point_name(char32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(u));
  return buffer;
}

}  // namespace orvuman
