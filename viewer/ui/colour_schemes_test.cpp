/*
 * Checks sample entries of the colour table, the prompt colour, the step to the next scheme and
 * the reading of the command-line parameter. The parameter cases form a table of input, expected
 * kind and expected scheme, which one loop runs through parse_colour_request.
 */
#include "viewer/ui/colour_schemes.h"

#include <gtest/gtest.h>

namespace orvuman {
namespace {

TEST(ColourSchemes, TableAndPromptColour) {
  EXPECT_EQ(colour_scheme(0).status, 0x70);
  EXPECT_EQ(colour_scheme(5).status, 0x4F);
  EXPECT_EQ(colour_scheme(17).text, 0x8F);
  EXPECT_EQ(colour_scheme(17).highlight, 0x8E);
  EXPECT_EQ(colour_scheme(18).text, 0x6E);
  EXPECT_EQ(colour_scheme(18).status, 0x40);
  // 19 is the first number past the table and must fall back to scheme 0.
  EXPECT_EQ(colour_scheme(19).text, colour_scheme(0).text);

  EXPECT_EQ(prompt_attribute(4, false), 0x0F);
  EXPECT_EQ(prompt_attribute(7, false), 0x0F);
  // Scheme 17 is bright on blue by itself, so here the monochrome flag alone makes the difference.
  EXPECT_EQ(prompt_attribute(17, true), 0x0F);
  EXPECT_EQ(prompt_attribute(17, false), 0x1F);

  EXPECT_EQ(next_scheme(17), 18);
  EXPECT_EQ(next_scheme(18), 0);
}

TEST(ColourSchemes, CommandLineParameter) {
  using Kind = ColourRequest::Kind;
  struct Case {
    std::vector<std::string_view> parameters;
    Kind kind;
    int scheme;
  };
  const Case cases[] = {
      {{}, Kind::None, 0},
      {{"5", "6"}, Kind::Invalid, 0},  // a second parameter is no scheme either
      {{"5"}, Kind::Scheme, 5},
      {{"0"}, Kind::Scheme, 0},
      {{"18"}, Kind::Scheme, 18},
      {{"+7"}, Kind::Scheme, 7},
      {{"0018"}, Kind::Scheme, 18},
      {{"256"}, Kind::Scheme, 0},  // the value counts modulo 256
      {{"274"}, Kind::Scheme, 18},
      {{"0000005x"}, Kind::Scheme, 0},  // only six characters are read
      {{"19"}, Kind::Invalid, 0},
      {{"255"}, Kind::Invalid, 0},
      {{"-1"}, Kind::Invalid, 0},
      {{"x"}, Kind::Invalid, 0},
      {{"5x"}, Kind::Invalid, 0},
      {{" 5"}, Kind::Invalid, 0},
      {{""}, Kind::Invalid, 0},
      {{"-"}, Kind::Invalid, 0},
  };
  for (const Case& c : cases) {
    ColourRequest r = parse_colour_request(c.parameters);
    // An empty list has no first element to show, so it gets a label of its own.
    std::string shown = c.parameters.empty() ? "(none)" : std::string(c.parameters[0]);
    EXPECT_EQ(r.kind, c.kind) << shown;
    // The scheme number has a meaning only for Kind::Scheme; the 0 in the other rows is not
    // compared.
    if (c.kind == Kind::Scheme) {
      EXPECT_EQ(r.scheme, c.scheme) << shown;
    }
  }
}

}  // namespace
}  // namespace orvuman
