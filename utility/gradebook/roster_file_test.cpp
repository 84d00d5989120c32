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
      {"Abbott\nChen\n", {"Abbott", "Chen"}},                 // an LF alone ends one too
      {"Abbott\n\n\r\nChen\r\n\nWong", {"Abbott", "Chen", "Wong"}},
      {"Abbott\r\nChen", {"Abbott", "Chen"}},  // the last line needs no line end
      {"Abbott\r\nChen\r", {"Abbott", "Chen"}},
      {"Abbott\r\nChen  ", {"Abbott", "Chen"}},
      {"Abbott\r\n\x1a"
       "Chen\r\n",
       {"Abbott"}},                                 // the end byte at a line's start
      {"Ab\x1a\r\n \x1a\r\n", {"Ab\x1a", "\x1a"}},  // elsewhere it is a character
      {"Abbott\r\nChen\x1a", {"Abbott", "Chen"}},   // but for the file's last byte
      {"\x1a", {}},
      {long_line + "\r\n", {std::string(255, 'x'), std::string(45, 'x')}},
      {long_line, {std::string(255, 'x'), std::string(45, 'x')}},
      {full_piece + "\r\n", {full_piece}},  // no empty piece after 255
      {full_piece + "\rz\r\n", {full_piece, "\rz"}},
      {std::string(254, ' ') + "a" + std::string(10, ' ') + "\r\n", {"a"}},  // pieces trimmed apart
  };
  for (const Case& c : cases) {
    RosterLineReader whole(10);
    whole.feed(c.bytes);
    whole.finish();
    EXPECT_EQ(whole.lines(), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(whole.count(), c.lines.size());
    // The same lines whatever the pieces the file comes in.
    RosterLineReader bytewise(10);
    for (char b : c.bytes) bytewise.feed(std::string_view(&b, 1));
    bytewise.finish();
    EXPECT_EQ(bytewise.lines(), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(RosterFile, CountsEveryLineButKeepsOnlyAsManyAsAsked) {
  RosterLineReader reader(2);
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += "Name " + std::to_string(i) + "\r\n\r\n";
  reader.feed(bytes);
  reader.feed(std::string(1000, 'z'));  // an unfinished line counts once it ends
  EXPECT_EQ(reader.count(), 5u);
  reader.finish();
  EXPECT_EQ(reader.lines(), (Lines{"Name 0", "Name 1"}));
  EXPECT_EQ(reader.count(), 9u);  // and its 1000 characters are four pieces

  RosterLineReader ended(5);
  ended.feed("a\r\n\x1a");
  ended.feed("b\r\n");
  EXPECT_TRUE(ended.ended());
  EXPECT_EQ(ended.count(), 1u);
}

TEST(RosterFile, UTF8TextReadAsTheCodePage) {
  const std::string e_acute_300 = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "\xc3\xa9";
    return s;
  }();
  struct Case {
    std::string bytes;
    bool utf8;
    Lines lines;  // read as UTF-8
    std::optional<LackingCharacter> lacking;
  } cases[] = {
      {"C\xc3\xb4t\xc3\xa9, \xc3\x89milie\n", true, {"C\x93t\x82, \x90milie"}, {}},
      {"\xef\xbb\xbfSmith\r\n", true, {"Smith"}, {}},  // a byte-order mark alone says so
      {"\xef\xbb\xbf", true, {}, {}},
      {"Caf\xc3\xa9\xc2\xa0"
       "Bar\n",
       true,
       {"Caf\x82\xff"
        "Bar"},
       {}},  // no-break space
      {"Ab\n\n  \xe2\x82\xac 5\n", true, {"Ab", "? 5"}, LackingCharacter{1, 3, 0x20AC}},
      {"Ab\xef\xbb\xbf\nCd\xe2\x86\x92\n",  // a mark after the start, an arrow (0x1A)
       true,
       {"Ab?", "Cd?"},
       LackingCharacter{0, 1, 0xFEFF}},
      {e_acute_300 + "\n", true, {std::string(255, '\x82'), std::string(45, '\x82')}, {}},
      // Not UTF-8: read as code page 437, as before.
      {"Smith, John\r\n", false, {"Smith, John"}, {}},  // nothing of several bytes
      {"C\x93t\x82\r\n", false, {}, {}},
      {"Caf\xc3\xa9 \x82\r\n", false, {}, {}},
      {"Caf\xc3", false, {}, {}},               // a character cut short at the end
      {"\xc0\xaf\xc3\xa9", false, {}, {}},      // an overlong form
      {"\xed\xa0\x80\xc3\xa9", false, {}, {}},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    RosterLineReader as_437(10);
    as_437.feed(c.bytes);
    as_437.finish();
    EXPECT_EQ(as_437.utf8_text(), c.utf8);
    EXPECT_FALSE(as_437.lacking());
    if (!c.utf8) continue;
    for (std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{2}}) {
      RosterLineReader as_utf8(10, RosterText::Utf8);
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        as_utf8.feed(std::string_view(c.bytes).substr(at, piece));
      as_utf8.finish();
      EXPECT_TRUE(as_utf8.utf8_text());
      EXPECT_EQ(as_utf8.lines(), c.lines);
      EXPECT_EQ(as_utf8.lacking(), c.lacking);
    }
  }
  // A lacking character on a line that is not kept is none of the kept lines'.
  RosterLineReader two(1, RosterText::Utf8);
  two.feed("Ab\r\n\xe2\x82\xac\r\n");
  two.finish();
  EXPECT_EQ(two.count(), 2u);
  EXPECT_FALSE(two.lacking());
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
