#include "utility/base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace orvu {

std::string format_number(std::int16_t value) {
  return std::to_string(value);
}

std::string format_long(std::int32_t value) {
  return std::to_string(value);
}

namespace {

// Marks and weights are nearly always whole numbers or halves, quarters and eighths. When a
// value is a whole number below 10,000,000, or below 10,000 with at most three decimals,
// its exact decimal has at most seven significant digits and is itself the text; nothing
// needs rounding. It is written at `at`, and the position after it given; nothing for any
// other value.
char* put_short_exact(char* at, double v) {
  const double a = std::fabs(v);
  long long whole = 0;
  int thousandths = 0;
  // (Below these bounds a whole part is told by converting to an integer and back.)
  if (a < 1e7 && a == static_cast<double>(static_cast<long long>(a))) {
    whole = static_cast<long long>(a);
  } else if (a < 1e4 && a * 1000 == static_cast<double>(static_cast<long long>(a * 1000))) {
    // exact: a float has 24 bits
    const auto m = static_cast<long long>(a * 1000);
    whole = m / 1000;
    thousandths = static_cast<int>(m % 1000);
  } else {
    return nullptr;
  }
  if (v < 0) *at++ = '-';
  if (whole > 0) at = std::to_chars(at, at + 8, whole).ptr;
  if (thousandths > 0) {
    *at++ = '.';
    *at++ = static_cast<char>('0' + thousandths / 100);
    if (thousandths % 100 > 0) *at++ = static_cast<char>('0' + thousandths / 10 % 10);
    if (thousandths % 10 > 0) *at++ = static_cast<char>('0' + thousandths % 10);
  }
  return at;
}

}  // namespace

void append_number(std::string& out, std::int16_t value) {
  char digits[NUMBER_TEXT_MAX];
  out.append(digits, put_number(digits, value));
}

char* put_real_beyond_halves(char* at, float value) {
  const double v = value;
  if (v == 0 || std::isnan(v)) {
    *at++ = '0';
    return at;
  }
  if (!std::isinf(v)) {
    if (char* const end = put_short_exact(at, v)) return end;
  }
  return put_text(at, format_real(value));
}

void append_real(std::string& out, float value) {
  char text[REAL_TEXT_MAX];
  out.append(text, put_real(text, value));
}

std::string format_real(float value) {
  const double v = value;
  if (v == 0 || std::isnan(v)) return "0";
  if (std::isinf(v)) return v < 0 ? "-1E+39" : "1E+39";  // beyond every single real
  if (char text[REAL_TEXT_MAX]; char* const end = put_short_exact(text, v)) return {text, end};

  // The exact value rounded once to seven significant digits: what follows the seventh
  // digit rounds it up from a 5 on. Seventeen digits tell that apart but where they stand
  // right at the half (a 5 and zeros, or a 4 and nines); there the exact digits decide.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(v));
  const std::string_view rest(buf + 9, 9);  // the ninth to seventeenth digits
  if ((buf[8] == '5' && rest.find_first_not_of('0') == std::string_view::npos) ||
      (buf[8] == '4' && rest.find_first_not_of('9') == std::string_view::npos))
    std::snprintf(buf, sizeof buf, "%.119e", std::fabs(v));  // a float's every digit
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 6);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  if (buf[8] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits = "1" + digits.substr(0, digits.size() - 1);
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int kept = static_cast<int>(digits.size());
  const int last_digit_exponent = exponent - (kept - 1);

  std::string out = v < 0 ? "-" : "";
  const bool fixed = last_digit_exponent >= -7 && last_digit_exponent <= 7 && exponent + 1 <= 7;
  if (fixed) {
    if (exponent >= 0) {
      const int before = exponent + 1;
      if (kept <= before) {
        out += digits + std::string(before - kept, '0');
      } else {
        out += digits.substr(0, before) + "." + digits.substr(before);
      }
    } else {
      out += "." + std::string(-exponent - 1, '0') + digits;
    }
    return out;
  }
  out += digits[0];
  if (kept > 1) out += "." + digits.substr(1);
  out += exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

std::string pad_right(std::string_view text, int n) {
  std::string out;
  append_padded_right(out, text, n);
  return out;
}

std::string pad_left(std::string_view text, int n) {
  std::string out;
  append_padded_left(out, text, n);
  return out;
}

void append_padded_right(std::string& out, std::string_view text, int n) {
  if (n <= 0) return;
  const auto width = static_cast<std::size_t>(n);
  const std::string_view kept = text.substr(0, width);
  out.append(kept);
  out.append(width - kept.size(), ' ');
}

void append_padded_left(std::string& out, std::string_view text, int n) {
  if (n <= 0) return;
  const auto width = static_cast<std::size_t>(n);
  if (text.size() >= width) {
    out.append(text.substr(text.size() - width));
    return;
  }
  out.append(width - text.size(), ' ');
  out.append(text);
}

double decimal_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Only the accepted characters are copied, which also gives strtod the terminated string it
  // needs. Exponents, hex and "inf", which strtod itself would take, never reach it: "1e5" is read
  // as 1.
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  bool any_digit = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    number += text[i++];
    any_digit = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number += text[i++];
      any_digit = true;
    }
  }
  if (!any_digit) return 0;
  return std::strtod(number.c_str(), nullptr);
}

double round_whole(double value) {
  return std::round(value);
}

std::string export_text(std::string_view text) {
  std::string out(text);
  make_export_text(out);
  return out;
}

namespace {

char line_break_as_blank(char c) {
  return c == '\r' || c == '\n' ? ' ' : c;
}

char exported(char c) {
  return c == '"' ? '\'' : line_break_as_blank(c);
}

// Whether eight bytes hold a double quote or a byte below the blank (a CR or an LF among
// them): the bytes equal to the quote, and those below the blank, are the ones that set
// their top bit in these differences.
bool eight_may_change(std::uint64_t eight) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  constexpr std::uint64_t TOPS = 0x8080808080808080ULL;
  const std::uint64_t quotes = eight ^ (ONES * '"');
  return (((quotes - ONES) & ~quotes) | ((eight - ONES * ' ') & ~eight)) & TOPS;
}

// Whether the exports change anything in the text, told eight bytes at a time: most texts
// hold nothing they change. (Other bytes below the blank are let through too; the change
// itself passes them over.)
bool may_change_for_export(std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  if (size < 8) {
    for (std::size_t k = 0; k < size; ++k) {
      if (bytes[k] == '"' || static_cast<unsigned char>(bytes[k]) < ' ') return true;
    }
    return false;
  }
  std::uint64_t eight = 0;
  for (std::size_t k = 0; k + 8 < size; k += 8) {
    std::memcpy(&eight, bytes + k, sizeof eight);
    if (eight_may_change(eight)) return true;
  }
  std::memcpy(&eight, bytes + size - 8, sizeof eight);  // the last eight, read again in part
  return eight_may_change(eight);
}

}  // namespace

void make_export_text(std::string& text) {
  if (!may_change_for_export(text)) return;
  for (char& c : text) c = exported(c);
}

void append_export_text(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  out.append(text);
  if (!may_change_for_export(text)) return;
  for (std::size_t k = at; k < out.size(); ++k) out[k] = exported(out[k]);
}

char* put_export_text(char* at, std::string_view text) {
  char* const end = put_text(at, text);
  if (may_change_for_export(text)) std::transform(at, end, at, exported);
  return end;
}

std::string on_one_line(std::string_view text) {
  std::string out;
  append_on_one_line(out, text);
  return out;
}

void append_on_one_line(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  out.append(text);
  // Line ends are below the blank: most texts have no byte there at all.
  for (std::size_t k = at; k < out.size(); ++k) {
    if (static_cast<unsigned char>(out[k]) < ' ') out[k] = line_break_as_blank(out[k]);
  }
}

}  // namespace orvu
