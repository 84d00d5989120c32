#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {
namespace {

TEST(Cp437, GlyphsOfTheControlBytesTheLettersAndTheFrames) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'}, {0x1A, U'\u2192'},
      {0x1B, U'\u2190'}, {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x81, U'\u00FC'},
      {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xFA, U'\u00B7'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, EveryByteButZeroComesBackFromItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    auto back = unicode_to_cp437(cp437_to_unicode(static_cast<unsigned char>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437, ReverseMappingOfAsciiControlsAndAliases) {
  EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
  EXPECT_EQ(unicode_to_cp437(U'\r'), '\r');
  EXPECT_EQ(unicode_to_cp437(U'\n'), '\n');
  EXPECT_EQ(unicode_to_cp437(U'\t'), '\t');
  EXPECT_EQ(unicode_to_cp437(U'\b'), '\b');
  EXPECT_FALSE(unicode_to_cp437(0x1B).has_value());
  EXPECT_FALSE(unicode_to_cp437(0x00).has_value());
  EXPECT_FALSE(unicode_to_cp437(0x7F).has_value());
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC').has_value());  // the euro sign came later
  EXPECT_EQ(unicode_to_cp437(U'\u03B2'), 0xE1);           // beta as the sharp s
  EXPECT_EQ(unicode_to_cp437(U'\u03BC'), 0xE6);
}

TEST(Cp437, ConsoleTextNeverCarriesControlBytesButKeepsLineEnds) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = cp437_to_utf8(all);
  int line_ends = 0;
  for (unsigned char c : utf8) {
    if (c == '\r' || c == '\n') {
      ++line_ends;
      continue;
    }
    EXPECT_FALSE(c < 0x20 || c == 0x7F) << int(c);
  }
  EXPECT_EQ(line_ends, 2);
  EXPECT_EQ(cp437_to_utf8("M\x81ller\r\n\xC4\xB3\x1B"), "M\u00FCller\r\n\u2500\u2502\u2190");
}

TEST(Cp437, Utf8BackToCodePage437) {
  EXPECT_EQ(utf8_to_cp437("M\u00FCller \u2500\u2502 \u263A\r\n"), "M\x81ller \xC4\xB3 \x01\r\n");
  EXPECT_EQ(utf8_to_cp437("1 \u20AC"), "1 ?");
  EXPECT_EQ(utf8_to_cp437("1 \u20AC", '#'), "1 #");
  // A lone continuation byte, a cut-off character, an overlong form and a surrogate.
  EXPECT_EQ(utf8_to_cp437("a\x80z"), "a?z");
  EXPECT_EQ(utf8_to_cp437("a\xE2\x94"), "a??");
  EXPECT_EQ(utf8_to_cp437("\xC0\xAF"), "??");
  EXPECT_EQ(utf8_to_cp437("\xED\xA0\x80"), "???");
  EXPECT_EQ(utf8_to_cp437("\xF0\x9F\x98\x80!"), "?!");  // no emoji on the PC
}

TEST(Cp437, RoundTripOfPrintableText) {
  std::string all;
  for (int b = 0x20; b < 256; ++b) all += static_cast<char>(b);
  all += "\r\n";
  EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(all)), all);
}

// File names on the disk are UTF-8; the programs see them in code page 437.
TEST(Cp437, FileNamesBetweenTheDiskAndThePrograms) {
  const struct {
    const char* disk;
    std::optional<std::string> seen;  // nothing: no DOS name
  } cases[] = {
      {"MATH1G1.ORX", "MATH1G1.ORX"},
      {"M\xC3\xA4th.ORX", "M\x84th.ORX"},                // Mäth: UTF-8, as names are here
      {"\xC3\x89T\xC3\x89.ROS", "\x90T\x90.ROS"},        // ÉTÉ
      {"M\x84TH.ORX", "M\x84TH.ORX"},                    // no UTF-8: code page 437 bytes already
      {"\xE6\x97\xA5.ORX", std::nullopt},                // a character the PC has not got
      {"a\xE2\x98\xBA.ORX", std::nullopt},               // a smiling face is a control code's glyph
      {"\xE6\x97\xA5\x84.ORX", "\xE6\x97\xA5\x84.ORX"},  // not UTF-8 as a whole
  };
  for (const auto& c : cases) EXPECT_EQ(name_from_disk(c.disk), c.seen) << c.disk;
  // Every printable byte of the code page goes to the disk and back unchanged.
  std::string all;
  for (int b = 0x20; b < 256; ++b)
    if (b != 0x7F) all += static_cast<char>(b);
  EXPECT_EQ(name_from_disk(name_to_disk(all)), all);
  EXPECT_EQ(name_to_disk("M\x84TH.ASC"), "M\xC3\xA4TH.ASC");
}

// Paths from the command line or a folder: parts the code page holds in its bytes, other
// parts as the system has them, shown and found as they are.
TEST(Cp437, TextOfTheSystemKeepsWhatTheCodePageLacks) {
  const std::string kept =
      std::string(SYSTEM_TEXT_BEGIN) + "\xD0\x9C\xD0\xB0" + std::string(SYSTEM_TEXT_END);
  const struct {
    const char* system;
    std::string text;
  } cases[] = {
      {"My Marks/*.ORX", "My Marks/*.ORX"},
      {"/home/x/C\xC3\xB4t\xC3\xA9/M\xC3\xA4th.ORX", "/home/x/C\x93t\x82/M\x84th.ORX"},
      {"\xD0\x9C\xD0\xB0", kept},                      // Ма
      {"a/\xD0\x9C\xD0\xB0\\b", "a/" + kept + "\\b"},  // either separator
      {"\xCE\xB2", std::string(SYSTEM_TEXT_BEGIN) + "\xCE\xB2" +
                       std::string(SYSTEM_TEXT_END)},  // beta is no sharp s
      {"M\x84TH.ORX", "M\x84TH.ORX"},                  // no UTF-8: the code page's bytes
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string text = text_from_system(c.system);
    EXPECT_EQ(text, c.text) << c.system;
  }
  // Shown as the system has it; found by its bytes; never upper-cased, never a control.
  EXPECT_EQ(cp437_to_utf8("(" + kept + ".ORX is not)"), "(\xD0\x9C\xD0\xB0.ORX is not)");
  EXPECT_EQ(cp437_to_utf8(text_from_system("x\x1B[2Jy\xD0\x96")), "x?[2Jy\xD0\x96");
  EXPECT_EQ(name_to_disk(kept), "\xD0\x9C\xD0\xB0");
  EXPECT_EQ(shown_length("[" + kept + "]  \x84"), 7u);
  // Any part of printable characters, from any script, comes back whole: shown as it is,
  // and found on the disk by the same bytes.
  std::uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 2000; ++round) {
    std::string part;
    const int length = 1 + static_cast<int>(next() % 8);
    for (int k = 0; k < length; ++k) {
      const char32_t ranges[][2] = {{0x20, 0x7E},      {0xA0, 0x17F},    {0x370, 0x3FF},
                                    {0x400, 0x4FF},    {0x2500, 0x257F}, {0x4E00, 0x4FFF},
                                    {0x1F600, 0x1F64F}};
      const auto& r = ranges[next() % 7];
      char32_t u = r[0] + next() % (r[1] - r[0] + 1);
      if (u == '/' || u == '\\') u = '_';
      part += unicode_to_utf8(u);
    }
    const std::string text = text_from_system(part);
    EXPECT_EQ(cp437_to_utf8(text), part);
    EXPECT_EQ(name_to_disk(text), part);
  }
  // A mark that is never closed shows the rest as the system's text.
  EXPECT_EQ(cp437_to_utf8(std::string(SYSTEM_TEXT_BEGIN) + "\xD0\x96"), "\xD0\x96");
}

}  // namespace
}  // namespace platform
