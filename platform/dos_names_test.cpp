/*
 * Drives the name rules with fixed inputs and expected answers, touching no disk. The validity,
 * wild-card and long-name tests each walk a table of rows through one function, while the
 * upper-casing test compares whole strings. Patterns go through two matchers that differ on
 * purpose: the DOS one pads each part to a fixed width, the long-name one walks characters and can
 * go back to its last "*". No test shares state with another, so rows can be added in any order.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// "A.B.C" fails because the name is split at its first dot, which leaves "B.C" as the suffix, and
// a dot is no name character. Bytes above 127, such as \x81, are accepted.
TEST(DosNames, ValidEightThreeNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"MATH.ORX", true},
      {"math.orx", true},
      {"A", true},
      {"ABCDEFGH.ABC", true},
      {"GEOG1.ORP", true},
      {"M\x81LLER.ORX", true},
      {"ABCDEFGHI.ORX", false},
      {"MATH.ORXX", false},
      {"MATH.", false},
      {".ORX", false},
      {"", false},
      {".", false},
      {"..", false},
      {"A.B.C", false},
      {"MY FILE.ORX", false},
      {"A+B.ORX", false},
      {"A*.ORX", false},
      {"A?.ORX", false},
      {"A;B", false},
      {"A\tB", false},
      {"A\x7f", false},
      {"[A].ORX", false},
      {"a\\b", false},
      {"a/b", false},
  };
  // EXPECT_EQ lets the loop go on after a failure, and the streamed name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(is_8_3_name(c.name), c.valid) << c.name;
}

TEST(DosNames, WildCardsInTheDosSense) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.ORX", "MATH.ORX", true},
      {"*.orx", "Math.Orx", true},
      {"*.ORX", "MATH.ORP", false},
      {"*.*", "MATH.ORX", true},
      {"*.*", "README", true},
      {"*", "MATH.ORX", true},
      {"*", "README", true},
      {"GEOG???.ORP", "GEOG1.ORP", true},
      {"GEOG???.ORP", "GEOG123.ORP", true},
      {"GEOG???.ORP", "GEOGRAPH.ORP", false},
      {"GEOG?.ORP", "GEOG.ORP", true},  // "?" takes the padding too
      {"MATH.OR?", "MATH.ORX", true},
      {"MATH.OR?", "MATH.OR", true},
      {"M*.ORX", "MATH.ORX", true},
      {"M*.ORX", "ART.ORX", false},
      {"*H.ORX", "ART.ORX", true},  // what follows "*" in its part counts for nothing
      {"MATH.*", "MATH.ASC", true},
      {"MATH.*", "MATH", true},
      {"MATH", "MATH", true},
      {"MATH", "MATH.ORX", false},
      {"MA*", "MATH.ORX", true},
      {"MATH.ORX", "MATH.ORX", true},
      {"MATH.ORX", "MATHS.ORX", false},
      {"GEOGRAPHY.ORX", "GEOGRAPH.ORX", false},
      {"A*.*", "ART.ORX", true},
      {"A*.*", "A", true},
      {"A*.*", "BART.ORX", false},
      {"?", "A", true},
      {"?", "AB", false},
      {"?", "A.ORX", false},
      {"?.*", "A.ORX", true},
      {"A.B.C", "A.B", false},
      {"", "MATH.ORX", false},
      {"*.*", "too long name.orx", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_wildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(DosNames, UpperCaseOnlyForPlainLetters) {
  EXPECT_EQ(dos_upper("math.orx"), "MATH.ORX");
  // "{" comes right after "z" in ASCII, so this pins the upper end of the letter range.
  EXPECT_EQ(dos_upper("m\x81z{}~"), "M\x81Z{}~");
  // A name part kept as the system's bytes stays as it is; a mark without its end is no mark.
  EXPECT_EQ(dos_upper("ab/\x1b%G\xd0\x9c\x1b%@.orx"), "AB/\x1b%G\xd0\x9c\x1b%@.ORX");
  // With no end mark to be found, the scan goes on byte by byte and "cd" is upper-cased.
  EXPECT_EQ(dos_upper("ab\x1b%Gcd"), "AB\x1b%GCD");
  // A text read from a file knows no such marks: every letter a-z is upper-cased.
  EXPECT_EQ(upper_letters("ab\x1b%Gcd\x1b%@ef"), "AB\x1b%GCD\x1b%@EF");
}

TEST(DosNames, PatternsOverNamesThatAreNoDosNames) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.ORX", "long name here.ORX", true},
      {"*.ORX", "long name here.orx", true},
      {"*.ORX", "\xd0\x9c\xd0\xb0\xd1\x82\xd0\xb5\xd0\xbc.ORX", true},  // Матем.ORX
      {"*.ORX", "notes.ORX.bak", false},
      {"*.*", "math.2027.orx", true},
      {"MATH*", "Mathematics 10.ORP", true},
      {"M?TH*.ORX", "M\xc3\xa4th long.ORX", true},  // ä is one character
      {"M?TH*.ORX", "Maath long.ORX", false},
      {"GEOG???.ORP", "GEOGRAPHY.ORP", false},
      {"GEOG?????.ORP", "GEOGRAPHY.ORP", true},
      {"*A*B*.ORX", "xxAyyBzz.ORX", true},
      {"*A*B*.ORX", "xxByyAzz.ORX", false},
      {"LONG NAME.ORX", "long name.orx", true},
      {"*.ORX", "C\x93t\x82 long.ORX", true},  // bytes that are no UTF-8 count one each
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches_as_long_name(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// ---------------------------------------------------------------------------------------

}  // namespace
}  // namespace platform
