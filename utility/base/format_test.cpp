#include "utility/base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace orvu {
namespace {

TEST(FormatReal, WritesTheShortestFormWithSevenDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.5f, ".5"},
      {2.5f, "2.5"},
      {100.0f, "100"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {0.0000001f, ".0000001"},
      {0.00000012f, "1.2E-07"},
      {0.000000001f, "1E-09"},
      {0.0f, "0"},
      {-0.25f, "-.25"},
      {0.05f, ".05"},
      {12.0f, "12"},
      {-85.5f, "-85.5"},
      {10000000.0f, "1E+07"},
      {1e20f, "1E+20"},
      {1e-20f, "1E-20"},
      {3.1415926f, "3.141593"},
      {1e38f, "1E+38"},
      // A 5 in the eighth digit rounds up, carrying as far as it must.
      {12345685.0f, "1.234569E+07"},
      {1234568.5f, "1234569"},
      {9999999.5f, "1E+07"},
      {1.9999995f, "2"},
      {12345684.0f, "1.234568E+07"},
      // The exact value is rounded once: -2.0000005 is -2.00000047... as a single real.
      {-2.0000005f, "-2"},
      {25.791114807128906f, "25.79111"},
      {-458934848.0f, "-4.589348E+08"},
      {1.0000005f, "1"},  // 1.00000047... as a single real
      {0.000012345675f, "1.234567E-05"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_real(c.value), c.text) << c.value;
    std::string appended = "7,";  // the appending form adds the same text
    append_real(appended, c.value);
    EXPECT_EQ(appended, "7," + std::string(c.text)) << c.value;
  }
  constexpr float INF = std::numeric_limits<float>::infinity();
  for (const float odd : {INF, -INF, std::numeric_limits<float>::quiet_NaN()}) {
    std::string appended;
    append_real(appended, odd);
    EXPECT_EQ(appended, format_real(odd));
  }
}

// Whole numbers and eighths are written without the general rounding; the text must be the
// one that rounding to seven digits gives.
TEST(FormatReal, ShortExactValuesAsSevenDigitsGiveThem) {
  auto seven_digits = [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    std::string s = buf;
    // printf writes a zero before the point and ORVU does not, so "0.125" is cut to ".125" and
    // "-0.125" to "-.125". A plain "0" has no point and stays.
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
  };
  // Dividing by 8 is exact in a float, so k = 17 is exactly 2.125. ASSERT stops at the first
  // mismatch instead of reporting thousands.
  for (int k = -80000; k <= 80000; ++k) {
    const float v = static_cast<float>(k) / 8;
    ASSERT_EQ(format_real(v), seven_digits(v)) << k << "/8";
    std::string appended;
    append_real(appended, v);
    ASSERT_EQ(appended, seven_digits(v)) << k << "/8";
  }
  // Values on both sides of the short way: 9999.875 and 9999999 are just inside its limits,
  // 65536.25 has decimals above 10,000, and .3 or 7.1 have no exact short decimal as floats, so
  // these take the general rounding.
  for (const float v : {9999.875f, 9999999.0f, -9999999.0f, 0.001f, 0.125f, 1234.5f, 65536.25f,
                        4096.001f, 0.3f, 7.1f}) {
    EXPECT_EQ(format_real(v), seven_digits(v)) << v;
  }
}

// Any single real, rounded once: the text means the value the system's own correctly
// rounded printing gives to seven digits (which differs only at an exact half, where it
// rounds to even and ORVU rounds up).
TEST(FormatReal, RoundsTheExactValueOnce) {
  std::uint32_t bits = 12345;
  for (int i = 0; i < 50000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v) || v == 0) continue;
    char exact[160], seven[32];
    std::snprintf(exact, sizeof exact, "%.119e", std::fabs(static_cast<double>(v)));
    const std::string_view after(exact + 9, 111);
    if (exact[8] == '5' && after.find_first_not_of('0') == std::string_view::npos) continue;
    std::snprintf(seven, sizeof seven, "%.6e", static_cast<double>(v));
    ASSERT_EQ(std::strtod(format_real(v).c_str(), nullptr), std::strtod(seven, nullptr)) << exact;
  }
}

// Written into room made beforehand, the text is format_real's, and the longest fills the
// room exactly; the whole numbers and halves written at once meet the others at their bounds.
TEST(FormatReal, PutIntoRoomGivesTheSameText) {
  for (const float v : {-3.4028235e38f, 9999.5f, -9999.5f, 10000.0f, -10000.0f, 10000.5f, 0.5f,
                        -0.5f, -0.0f, 1.5f, 19999.0f, 0.25f, 1e-45f, -1.1754944e-38f}) {
    char room[REAL_TEXT_MAX];
    char* const end = put_real(room, v);
    EXPECT_EQ(std::string(room, end), format_real(v)) << v;
  }
  char room[REAL_TEXT_MAX];
  EXPECT_EQ(put_real(room, -3.4028235e38f) - room, static_cast<std::ptrdiff_t>(REAL_TEXT_MAX));
}

TEST(FormatNumber, HasNoBlanksAndASignOnlyWhenNegative) {
  EXPECT_EQ(format_number(-5), "-5");
  EXPECT_EQ(format_number(0), "0");
  EXPECT_EQ(format_number(32767), "32767");
  std::string appended = "-";
  append_number(appended, -32768);
  EXPECT_EQ(appended, "--32768");
  EXPECT_EQ(format_long(-2147483647 - 1), "-2147483648");
  // Written into room made beforehand: the longest number fills it exactly.
  for (const std::int16_t value : {std::int16_t{-32768}, std::int16_t{0}, std::int16_t{999}}) {
    char room[NUMBER_TEXT_MAX];
    char* end = put_number(room, value);
    EXPECT_EQ(std::string(room, end), format_number(value));
  }
}

TEST(Padding, CutsAndFillsToTheWidth) {
  EXPECT_EQ(pad_left("7", 3), "  7");
  EXPECT_EQ(pad_right("ABC", 2), "AB");
  EXPECT_EQ(pad_right("AB", 4), "AB  ");
  EXPECT_EQ(pad_left("ABCDE", 3), "CDE");
  EXPECT_EQ(pad_right("X", 0), "");
  // Appended, what went before stays.
  std::string record = "0,";
  append_padded_right(record, "Lee", 5);
  append_padded_left(record, "42", 4);
  append_padded_left(record, "12345", 3);
  append_export_text(record, "\"Ann\"\r\n");
  EXPECT_EQ(record, "0,Lee    42345'Ann'  ");
}

// Texts are looked at eight bytes at a time: a byte to change is found wherever it stands,
// in a text of any length, and every other byte (high ones, other control bytes) stays.
TEST(ExportText, ChangesQuotesAndLineEndsWhereverTheyStand) {
  const std::string others = "Ab9 ,.!#\x7f\x80\xe9\xff\t\x01'";
  for (std::size_t length = 1; length <= 24; ++length) {
    std::string plain;
    for (std::size_t k = 0; k < length; ++k) plain += others[k % others.size()];
    EXPECT_EQ(export_text(plain), plain) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [from, to] : {std::pair{'"', '\''}, {'\r', ' '}, {'\n', ' '}}) {
        std::string text = plain;
        text[at] = from;
        std::string expected = plain;
        expected[at] = to;
        EXPECT_EQ(export_text(text), expected) << length << " " << at;
        std::string appended = "x";
        append_export_text(appended, text);
        EXPECT_EQ(appended, "x" + expected) << length << " " << at;
      }
    }
  }
}

TEST(DecimalValue, ReadsWhatAPersonTypes) {
  EXPECT_EQ(decimal_value("27"), 27);
  EXPECT_EQ(decimal_value("  -3.5xyz"), -3.5);
  EXPECT_EQ(decimal_value("ab"), 0);
  EXPECT_EQ(decimal_value(""), 0);
  EXPECT_EQ(decimal_value("."), 0);
  EXPECT_EQ(decimal_value(".5"), 0.5);
  EXPECT_EQ(decimal_value("0500<<Max"), 500);
  // Rounding halves to the even neighbour would give 2 and -2 here.
  EXPECT_EQ(round_whole(2.5), 3);
  EXPECT_EQ(round_whole(-2.5), -3);
}

}  // namespace
}  // namespace orvu
