/*
 * Looks up the colours of a scheme, steps through the schemes and reads a scheme number from the
 * command line. colour_scheme and next_scheme turn a number outside the table into 0, whereas
 * parse_colour_request reports it as Invalid, after cutting the text to six characters and
 * reducing the value modulo 256.
 */
#include "viewer/ui/colour_schemes.h"

#include <array>

namespace orvuman {

namespace {

constexpr std::array<ColourScheme, SCHEME_COUNT> SCHEMES = {{
    {0x07, 0x0E, 0x70}, {0x07, 0x0C, 0x80}, {0x07, 0x0C, 0x40}, {0x07, 0x0E, 0x80},
    {0x07, 0x0F, 0x1E}, {0x0F, 0x0E, 0x4F}, {0x02, 0x03, 0x80}, {0x0E, 0x0F, 0x1F},
    {0x03, 0x0F, 0x90}, {0x03, 0x0F, 0x30}, {0x1F, 0x1E, 0x90}, {0x1F, 0x1E, 0x70},
    {0x1F, 0x1E, 0x30}, {0x1E, 0x1F, 0x70}, {0x1A, 0x1F, 0x90}, {0x9F, 0x9E, 0x70},
    {0x5E, 0x5F, 0x40}, {0x8F, 0x8E, 0x70}, {0x6E, 0x6F, 0x40},
}};

// A whole number as the command line gives it: an optional sign and decimal digits,
// nothing else.
std::optional<long> read_whole_number(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Empty text and a lone sign end up here: without a digit there is no number.
  if (i == text.size()) return std::nullopt;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

ColourScheme colour_scheme(int n) {
  if (n < 0 || n > LAST_SCHEME) n = 0;
  return SCHEMES[static_cast<std::size_t>(n)];
}

std::uint8_t prompt_attribute(int scheme_number, bool monochrome) {
  return (monochrome || scheme_number == 4 || scheme_number == 7) ? 0x0F : 0x1F;
}

int next_scheme(int n) {
  return n >= LAST_SCHEME || n < 0 ? 0 : n + 1;
}

ColourRequest parse_colour_request(const std::vector<std::string_view>& parameters) {
  ColourRequest request;
  if (parameters.empty()) return request;
  if (parameters.size() > 1) {
    request.kind = ColourRequest::Kind::Invalid;
    return request;
  }
  // At most six characters count, so the value always fits.
  std::optional<long> value = read_whole_number(parameters[0].substr(0, 6));
  if (value) {
    // In C++ the remainder of a negative number is negative or zero, so 256 is added and the
    // remainder taken again: -1 gives 255, which is Invalid, and -250 gives 6, which is scheme 6.
    long low_byte = ((*value % 256) + 256) % 256;
    if (low_byte <= LAST_SCHEME) {
      request.kind = ColourRequest::Kind::Scheme;
      request.scheme = static_cast<int>(low_byte);
      return request;
    }
  }
  request.kind = ColourRequest::Kind::Invalid;
  return request;
}

}  // namespace orvuman
