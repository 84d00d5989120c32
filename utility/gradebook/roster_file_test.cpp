#include "utility/gradebook/roster_file.h"

#include <gtest/gtest.h>

namespace orvu {
namespace {

using Lines = std::vector<std::string>;

TEST(RosterFile, LinesOfBothForms) {
  const RosterEntry full{"Vandenberghe-Ross, Kim", "A-309", "12345678"};  // a 22-character name
  const RosterEntry name_only{"Wong, Lily", "", ""};
  EXPECT_EQ(roster_line(full, RosterForm::FixedWidth),
            "Vandenberghe-Ross, KimA-309       12345678    \r\n");
  EXPECT_EQ(roster_line(name_only, RosterForm::FixedWidth),
            "Wong, Lily" + std::string(36, ' ') + "\r\n");
  EXPECT_EQ(roster_line(full, RosterForm::Quoted),
            "\"Vandenberghe-Ross, Kim\",\"A-309\",\"12345678\"\r\n");
  EXPECT_EQ(roster_line(name_only, RosterForm::Quoted), "\"Wong, Lily\",\"\",\"\"\r\n");
  for (const RosterEntry& e : {full, name_only})
    EXPECT_EQ(roster_line(e, RosterForm::FixedWidth).size(), 48u);

  // A double quotation mark would end a quoted value early: it is written as an apostrophe.
  const RosterEntry quoted{"Wong, Li \"Lily\"", "\"B\"", ""};
  EXPECT_EQ(roster_line(quoted, RosterForm::Quoted), "\"Wong, Li 'Lily'\",\"'B'\",\"\"\r\n");
  EXPECT_EQ(roster_line(quoted, RosterForm::FixedWidth).substr(0, 15), "Wong, Li 'Lily'");

  EXPECT_EQ(roster_form_of_style("E"), RosterForm::FixedWidth);
  EXPECT_EQ(roster_form_of_style("C"), RosterForm::Quoted);
}

TEST(RosterFile, LinesAsTheImportReadsThem) {
  const std::string long_line(300, 'x');
  const std::string full_piece(255, 'y');
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"Abbott, Mary\r\nChen, Wei\r\n", {"Abbott, Mary", "Chen, Wei"}},
      {"\r\n    \r\n  Chen, Wei   \r\n\r\n", {"Chen, Wei"}},  // blank lines skipped, trimmed
      {"a\rb\r\n", {"a\rb"}},                                 // a CR alone is part of the line
      {"Abbott\r\nChen", {"Abbott"}},                         // no CR LF: the last line is not read
      {"Abbott\nChen\n", {}},                                 // LF alone ends no line
      {"Abbott\r\n\x1a"
       "Chen\r\n",
       {"Abbott"}},                                 // the end byte at a line's start
      {"Ab\x1a\r\n \x1a\r\n", {"Ab\x1a", "\x1a"}},  // elsewhere it is a character
      {"\x1a", {}},
      {long_line + "\r\n", {std::string(255, 'x'), std::string(45, 'x')}},
      {full_piece + "\r\n", {full_piece}},  // no empty piece after 255
      {full_piece + "\rz\r\n", {full_piece, "\rz"}},
      {std::string(254, ' ') + "a" + std::string(10, ' ') + "\r\n", {"a"}},  // pieces trimmed apart
  };
  for (const Case& c : cases) {
    RosterLineReader whole(10);
    whole.feed(c.bytes);
    EXPECT_EQ(whole.lines(), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(whole.count(), c.lines.size());
    // The same lines whatever the pieces the file comes in.
    RosterLineReader bytewise(10);
    for (char b : c.bytes) bytewise.feed(std::string_view(&b, 1));
    EXPECT_EQ(bytewise.lines(), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(RosterFile, CountsEveryLineButKeepsOnlyAsManyAsAsked) {
  RosterLineReader reader(2);
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += "Name " + std::to_string(i) + "\r\n\r\n";
  reader.feed(bytes);
  reader.feed(std::string(1000, 'z'));  // an unfinished last line counts for nothing
  EXPECT_EQ(reader.lines(), (Lines{"Name 0", "Name 1"}));
  EXPECT_EQ(reader.count(), 5u);

  RosterLineReader ended(5);
  ended.feed("a\r\n\x1a");
  ended.feed("b\r\n");
  EXPECT_TRUE(ended.ended());
  EXPECT_EQ(ended.count(), 1u);
}

TEST(RosterFile, ValuesOfAFixedWidthLine) {
  const std::string line = "Smith, John           A-309       12345678";
  EXPECT_EQ(fixed_width_values(line), (RosterEntry{"Smith, John", "A-309", "12345678"}));
  EXPECT_EQ(fixed_width_values("Wong, Lily"), (RosterEntry{"Wong, Lily", "", ""}));
  EXPECT_EQ(fixed_width_values("Smith, John           A-309"),
            (RosterEntry{"Smith, John", "A-309", ""}));
  // A name longer than its columns runs into the homeroom; anything after column 46 is dropped.
  EXPECT_EQ(fixed_width_values("Abcdefghijklmnopqrstuvwxyz" + std::string(20, ' ') + "EXTRA"),
            (RosterEntry{"Abcdefghijklmnopqrstuv", "wxyz", ""}));
  EXPECT_EQ(roster_form_of_first_line("\"Smith\""), RosterForm::Quoted);
  EXPECT_EQ(roster_form_of_first_line("Smith \"J\""), RosterForm::FixedWidth);
}

TEST(RosterFile, ValuesOfAQuotedLine) {
  struct Case {
    std::string line;
    RosterEntry entry;
    int marks;
    bool complete;
  } cases[] = {
      {"\"Smith, John\",\"A-309\",\"12345678\"", {"Smith, John", "A-309", "12345678"}, 6, true},
      {"\"Smith, John\"", {"Smith, John", "", ""}, 2, true},
      {"\"Smith, John\" ; \"A-309\"", {"Smith, John", "A-309", ""}, 4, true},
      {"\"  Smith, John \"  \"\" \"1\" \"extra\" \"", {"Smith, John", "", "1"}, 6, true},
      {"\"Smith, John\",\"A-309", {"Smith, John", "", ""}, 3, false},
      {"\"Smith, John\",\"A-309\",\"1", {"Smith, John", "A-309", ""}, 5, false},
      {"\"Smith, John", {}, 1, false},
      {"Smith, John", {}, 0, false},
      {"\"Abcdefghijklmnopqrstuvwxyz\",\"Homeroom 1234567\"",
       {"Abcdefghijklmnopqrstuv", "Homeroom 123", ""},
       4,
       true},
      {"\"Abcdefghijklmnopqrstu  xyz\"",
       {"Abcdefghijklmnopqrstu", "", ""},
       2,
       true},  // cut, then trimmed
  };
  for (const Case& c : cases) {
    const QuotedValues v = quoted_values(c.line);
    EXPECT_EQ(v.entry, c.entry) << c.line;
    EXPECT_EQ(v.marks, c.marks) << c.line;
    EXPECT_EQ(v.complete(), c.complete) << c.line;
  }
}

}  // namespace
}  // namespace orvu
