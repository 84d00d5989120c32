// The viewer's nineteen colour schemes, the prompt colour and the colour-scheme number a
// user may give on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvuman {

// PC text attributes: background in the high nibble. Bit 7 is a bright background,
// since blinking is off while the viewer runs.
struct ColourScheme {
  std::uint8_t text;       // manual text, the margin and blank rows
  std::uint8_t highlight;  // emphasised text
  std::uint8_t status;     // the status row and the key line
};

inline constexpr int SCHEME_COUNT = 19;
inline constexpr int LAST_SCHEME = SCHEME_COUNT - 1;

// Scheme n (0..18); any other number gives scheme 0.
ColourScheme colour_scheme(int n);

// Prompts, the search progress and messages that wait for Esc: bright white on black
// for schemes 4 and 7 and on a monochrome display, bright white on blue otherwise.
std::uint8_t prompt_attribute(int scheme_number, bool monochrome);

// The next scheme for Alt+C: 18 wraps round to 0.
int next_scheme(int n);

// What the command line asks for.
struct ColourRequest {
  enum class Kind { None, Scheme, Invalid };
  Kind kind = Kind::None;
  int scheme = 0;  // for Kind::Scheme
};

// Exactly one parameter picks a scheme: its first six characters read as a whole number
// whose value modulo 256 is at most 18. Anything else in one parameter is Invalid, and so
// are two parameters or more; no parameter is None.
ColourRequest parse_colour_request(const std::vector<std::string_view>& parameters);

// The line shown for an invalid scheme number, before the program ends, and the usage line
// that follows it on standard error.
inline constexpr std::string_view VALID_COLOURS_MESSAGE = "Valid colours 0..18";
inline constexpr std::string_view USAGE_LINE =
    "Usage: orvuman [SCHEME]   (SCHEME 0..18; orvuman --help)";

}  // namespace orvuman
