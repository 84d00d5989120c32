// Numbers and padding as ORVU writes them in messages and export files: no blanks, "-"
// for negative values, reals with at most seven significant digits.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvu {

std::string format_number(std::int16_t value);
std::string format_long(std::int32_t value);
// .5, 2.5, 100, 1234567, 1.234568E+07, .0000001, 1.2E-07, 0
std::string format_real(float value);
// The same texts added to the end of `out`, for files that write many numbers a line.
void append_number(std::string& out, std::int16_t value);
void append_real(std::string& out, float value);

// The text followed by blanks, cut to n characters from the left.
std::string pad_right(std::string_view text, int n);
// Blanks followed by the text; the last n characters are kept.
std::string pad_left(std::string_view text, int n);
// The same texts added to the end of `out`, for records of many fields.
void append_padded_right(std::string& out, std::string_view text, int n);
void append_padded_left(std::string& out, std::string_view text, int n);

// The decimal value of a text as a person types it: leading blanks skipped, an optional
// sign, digits and an optional decimal point as far as they form a number; anything
// that does not start with a number is 0. (Header lines, the limits block, the set-up file.)
double decimal_value(std::string_view text);

// Rounded to the nearest whole number, halves away from zero.
double round_whole(double value);

// A text as the exports write it: every double quote an apostrophe, so that quoted fields
// need no escaping, and every CR or LF (only a damaged file holds them) a blank, so that no
// record is ever broken across lines.
std::string export_text(std::string_view text);
// The same change made in place.
void make_export_text(std::string& text);
// The exported text added to the end of `out`.
void append_export_text(std::string& out, std::string_view text);

// Writing into room made beforehand, for records of many fields: each writes its text at
// `at` and gives the position after it.
inline char* put_text(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}
// The text as the exports write it.
char* put_export_text(char* at, std::string_view text);
// The number's text, of at most NUMBER_TEXT_MAX characters.
inline constexpr std::size_t NUMBER_TEXT_MAX = 6;
inline char* put_number(char* at, std::int16_t value) {
  return std::to_chars(at, at + NUMBER_TEXT_MAX, value).ptr;
}
// The real's text as format_real writes it, of at most REAL_TEXT_MAX characters
// ("-1.234568E+38"). Most marks are whole numbers or halves below 10,000: their digits are
// written at once; every other value is put_real_beyond_halves'.
inline constexpr std::size_t REAL_TEXT_MAX = 13;
char* put_real_beyond_halves(char* at, float value);
inline char* put_real(char* at, float value) {
  const float twice = value * 2.0f;  // exact below these bounds; NaN fails them
  if (!(twice > -20000.0f && twice < 20000.0f)) return put_real_beyond_halves(at, value);
  int halves = static_cast<int>(twice);
  if (static_cast<float>(halves) != twice) return put_real_beyond_halves(at, value);
  if (halves == 0) {
    *at++ = '0';
    return at;
  }
  if (halves < 0) {
    *at++ = '-';
    halves = -halves;
  }
  if (halves > 1) at = std::to_chars(at, at + 4, halves / 2).ptr;
  if (halves % 2 == 1) at = put_text(at, ".5");
  return at;
}

// A text with every CR or LF (only a damaged file holds them) a blank, so that it stays on
// its line of a text file: how the final report writes the texts of the course files.
std::string on_one_line(std::string_view text);
// The same, appended to `out`.
void append_on_one_line(std::string& out, std::string_view text);

}  // namespace orvu
