#include "platform/pc_colours.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PcColours, EachOfTheSixteenHasItsTerminalColour) {
  // PC colour, ANSI colour: black, blue, green, cyan, red, magenta, brown, grey, then the
  // same bright.
  constexpr int ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(pc);
    const int ansi = ANSI[pc & 7];
    EXPECT_EQ(ansi_colour(pc), ansi);
    EXPECT_EQ(ansi_foreground(pc), (pc < 8 ? 30 : 90) + ansi);
    EXPECT_EQ(ansi_background(pc), (pc < 8 ? 40 : 100) + ansi);
  }
}

TEST(PcColours, OnlyTheColourBitsChooseTheColour) {
  EXPECT_EQ(ansi_colour(0x1C), ansi_colour(4));  // bright and a blink bit above: red still
  EXPECT_EQ(ansi_foreground(0x1C), 91);
}

}  // namespace
}  // namespace platform
