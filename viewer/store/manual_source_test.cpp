/*
 * Feeds short in-memory sources to parse_manual and checks the settings, topics and line bytes it
 * returns, or the place and wording of its refusal. Single-file cases go through parse, which
 * names the file m.txt, so that name appears in the expected errors. Accepted markup and refusals
 * are tables run by one loop each, so a new rule can be covered by adding a row. The last test
 * calls cp437_byte_of directly.
 */
#include "viewer/store/manual_source.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer/store/code_page.h"

namespace orvuman {
namespace {

ParsedManual parse(const std::string& text) {
  return parse_manual({SourceFile{"m.txt", text}});
}

TEST(ManualSource, SettingsAndDefaults) {
  const ParsedManual defaults = parse("Text\n");
  ASSERT_FALSE(defaults.error);
  EXPECT_EQ(defaults.manual.margin, 6);
  EXPECT_EQ(defaults.manual.scheme, 17);
  EXPECT_EQ(defaults.manual.menu_style, 1);
  EXPECT_EQ(defaults.manual.output_options, 3);
  EXPECT_TRUE(defaults.manual.phrase_expansion);

  // The title has blanks on both sides to show they are trimmed, and a bare @menu-title and @info
  // each add an empty entry. The numbers sit on the edges of their ranges: 50 is the highest menu
  // style, 0 the lowest scheme and margin.
  const ParsedManual set = parse(
      "@title  ORVU Manual  \n@menu-title One\n@menu-title\n@menu-style 50\n@scheme 0\n"
      "@margin 0\n@output-options none\n@phrases off\n@info Über\n@info\n@rem ignored\nText\n");
  ASSERT_FALSE(set.error) << set.error->describe();
  const ManualSource& m = set.manual;
  EXPECT_EQ(m.title, "ORVU Manual");
  ASSERT_EQ(m.menu_titles.size(), 2u);
  EXPECT_EQ(m.menu_titles[1], "");
  EXPECT_EQ(m.menu_style, 50);
  EXPECT_EQ(m.scheme, 0);
  EXPECT_EQ(m.margin, 0);
  EXPECT_EQ(m.output_options, 0);
  EXPECT_FALSE(m.phrase_expansion);
  ASSERT_EQ(m.info_lines.size(), 2u);
  // The literal is split because 'b' and 'e' are hex digits and would be read as part of the
  // escape.
  EXPECT_EQ(m.info_lines[0],
            "\x9A"
            "ber");
  // Directives and the remark leave no line behind; only "Text" does.
  EXPECT_EQ(m.lines.size(), 1u);
}

TEST(ManualSource, FilesFollowOneAnotherAndTopicsMarkTheirFirstLine) {
  const ParsedManual parsed = parse_manual({
      SourceFile{"a.txt", "\xEF\xBB\xBFPreface\r\n@topic Intro\r\nOne\r\n"},
      SourceFile{"b.txt", "Two\n@topic Exports\nThree\n\n"},
  });
  ASSERT_FALSE(parsed.error) << parsed.error->describe();
  const ManualSource& m = parsed.manual;
  // Preface, One, Two, Three and the empty line; the @topic lines are not counted.
  ASSERT_EQ(m.lines.size(), 5u);
  EXPECT_EQ(m.lines[0].text, "Preface");  // byte-order mark and CR gone
  EXPECT_EQ(m.lines[2].file, "b.txt");
  // Source line numbers start again in each file, while the manual's own line numbers run on.
  EXPECT_EQ(m.lines[2].source_line, 1);
  EXPECT_EQ(m.lines[4].text, "");
  ASSERT_EQ(m.topics.size(), 2u);
  // Intro begins at One, the second line, and its section runs on into the next file until Exports
  // begins at Three, the fourth.
  EXPECT_EQ(m.topics[0].first_line, 2);
  EXPECT_EQ(m.topics[1].name, "Exports");
  EXPECT_EQ(m.topics[1].first_line, 4);
}

TEST(ManualSource, TextMarkupBecomesTheStoresBytes) {
  struct Case {
    const char* source;
    std::string text;
    // Rows that leave this out also check that nothing at the start of the line is protected.
    std::size_t kept_prefix = 0;
  };
  // Expected texts are code page 437 bytes, split after an escape where the next letter could be
  // taken as a hex digit. The prefix is the length of the mark or tag: "[X:ORVU /?]" is 11 bytes,
  // and the tag with both options is 24 with its spaces. The row that starts with -C- keeps just
  // 3, because the tag behind it is not examined.
  const std::vector<Case> cases = {
      {"{b}Enter{/b} {u}Esc{/u} {i}F1{/i}",
       "\x06"
       "Enter\x05 \x03"
       "Esc\x04 \x10"
       "F1\x11"},
      {"a{page}b\fc",
       "a\x0C"
       "b\x0C"
       "c"},
      {"{{x} ~", "{x} ~"},
      {"\tTab  \t ", "\tTab"},  // blanks at the end dropped
      {"┌─┐ é • ↑§", "\xDA\xC4\xBF \x82 \x07 \x18\x15"},
      {"@@topic", "@topic"},
      {"-C-Screen only", "-C-Screen only", 3},
      {"[X:ORVU /?]   Help", "[X:ORVU /?]   Help", 11},
      {"[X -p  -S :orvu a *.ORX] Export", "[X -p  -S :orvu a *.ORX] Export", 24},
      {"-C-[X:ORVU]", "-C-[X:ORVU]", 3},
      {"A [X in the middle", "A [X in the middle"},
  };
  for (const Case& c : cases) {
    const ParsedManual parsed = parse(std::string(c.source) + "\n");
    ASSERT_FALSE(parsed.error) << c.source << ": " << parsed.error->describe();
    ASSERT_EQ(parsed.manual.lines.size(), 1u) << c.source;
    EXPECT_EQ(parsed.manual.lines[0].text, c.text) << c.source;
    EXPECT_EQ(parsed.manual.lines[0].kept_prefix, c.kept_prefix) << c.source;
  }
}

TEST(ManualSource, RunLines) {
  // Three spellings: a glyph beside a hex byte, runs with attributes, and an asterisk as the
  // repeated character.
  const ParsedManual parsed = parse("@run ═*60 0x20*6\n@run █*4/0x1E 0x0D*2/0x07\n@run **3\n");
  ASSERT_FALSE(parsed.error) << parsed.error->describe();
  const auto& lines = parsed.manual.lines;
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_TRUE(lines[0].is_run);
  ASSERT_EQ(lines[0].runs.size(), 2u);
  EXPECT_EQ(lines[0].runs[0].character, 0xCD);
  EXPECT_EQ(lines[0].runs[0].count, 60);
  EXPECT_FALSE(lines[0].runs[0].has_attribute);
  EXPECT_EQ(lines[0].runs[1].character, 0x20);
  EXPECT_TRUE(lines[1].runs[1].has_attribute);
  EXPECT_EQ(lines[1].runs[1].attribute, 0x07);
  // A run takes this byte by value, although a text line may not hold the character ♪ that maps to
  // it.
  EXPECT_EQ(lines[1].runs[1].character, 0x0D);
  EXPECT_EQ(lines[2].runs[0].character, '*');
  EXPECT_EQ(lines[2].runs[0].count, 3);
}

// Every manual the store could not hold, or the viewer could not show as written, is refused
// with the file and line of the fault.
TEST(ManualSource, Refusals) {
  // One character more than a line may hold.
  const std::string long_line(256, 'x');
  struct Case {
    std::string source;
    int line;
    // A fragment of the expected message, so the rest of the wording can change without breaking
    // the row.
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a\n{bold}x\n", 2, "a '{' that begins no markup"},
      {"a { b\n", 1, "a '{' that begins no markup"},
      {"{b}open\nclose{/b}\n", 1, "{b} is not closed on this line"},
      {"{/b}\n", 1, "{/b} closes no emphasis"},
      {"{b}x{/u}\n", 1, "{/u} closes {b}"},
      {"{b}a {u}b{/u}{/b}\n", 1, "{u} inside {b}: emphasis cannot be nested"},
      {"smart \xE2\x80\x9Cquotes\xE2\x80\x9D\n", 1, "U+201C) has no place in the PC character set"},
      {"a \x07 bell\n", 1, "the control character U+0007 is not allowed"},
      {"bad \xC3\n", 1, "not valid UTF-8 (at byte 5)"},
      {"heart \xE2\x99\xA5\n", 1, "its byte marks emphasis"},
      {"note \xE2\x99\xAA\n", 1, "its byte ends a line"},
      {"\xE2\x86\x90 back\n", 1, "a line cannot begin with"},
      {long_line + "\n", 1, "the line is 256 characters wide"},
      {std::string(32, '\t') + "x\n", 1, "the line is 257 characters wide"},
      {"[X ORVU]\n", 1, "a launch tag is written [X options:command]"},
      {"[X] :ORVU\n", 1, "a ']' comes before the ':'"},
      {"[X:] text\n", 1, "names no program"},
      {"[X: ORVU] text\n", 1, "names no program"},
      {"[X -Q:ORVU]\n", 1, "options are -P (no pause) and -S (no swap)"},
      {"[X:ORVU " + std::string(81, 'a') + "]\n", 1, "parameters hold at most 80 characters"},
      {"[X:ORVU {b}a{/b}]\n", 1, "cannot hold markup"},
      {"@foo bar\n", 1, "unknown directive @foo"},
      {"@title A\n@title B\nx\n", 2, "@title is given twice (first at m.txt:1)"},
      {"@title " + std::string(31, 't') + "\nx\n", 1, "the title holds at most 30 characters"},
      {"@title a\tb\nx\n", 1, "cannot hold a TAB"},
      {"@menu-title a\n@menu-title b\n@menu-title c\n@menu-title d\nx\n", 4,
       "at most 3 @menu-title"},
      {"@menu-title " + std::string(41, 'm') + "\nx\n", 1, "at most 40 characters"},
      {"@info " + std::string(59, 'i') + "\nx\n", 1, "at most 58 characters"},
      {"@menu-style 51\nx\n", 1, "@menu-style needs a number 1..50"},
      {"@scheme 19\nx\n", 1, "@scheme needs a number 0..18"},
      {"@margin x\nx\n", 1, "@margin needs a number 0..40"},
      {"@output-options all\nx\n", 1, "@output-options is print, file, both or none"},
      {"@phrases yes\nx\n", 1, "@phrases is on or off"},
      {"@topic\nx\n", 1, "@topic needs a name"},
      {"@topic " + std::string(41, 'n') + "\nx\n", 1, "a topic name holds at most 40"},
      {"@topic A\n@topic B\nx\n", 1, "the topic \"A\" has no lines of its own"},
      {"x\n@topic Last\n", 2, "the topic \"Last\" has no lines of its own"},
      {"@run\n", 1, "@run needs at least one run"},
      {"@run ─60\n", 1, "'─60' is not one"},
      {"@run ─*0\n", 1, "a run's count is 1..255"},
      {"@run ─*256\n", 1, "a run's count is 1..255"},
      {"@run ─*4/0x1 \n", 1, "is not one"},
      {"@run ─*4/0x1E ─*2\n", 1, "either every run of a line has an attribute or none has"},
      {"@run ─*200 ═*56\n", 1, "the run line is 256 columns wide"},
      {"@run \xE2\x80\x9C*3\n", 1, "the run character"},
      {"@rem nothing\n", 0, "the manual has no lines of text"},
  };
  for (const Case& c : cases) {
    const ParsedManual parsed = parse(c.source);
    // Stops the test here on an accepted source, since the checks below dereference the error.
    ASSERT_TRUE(parsed.error) << "accepted: " << c.source;
    EXPECT_EQ(parsed.error->file, "m.txt") << c.source;
    EXPECT_EQ(parsed.error->line, c.line) << c.source << ": " << parsed.error->describe();
    EXPECT_NE(parsed.error->message.find(c.message), std::string::npos)
        << c.source << ": " << parsed.error->describe();
  }
}

TEST(ManualSource, CountLimits) {
  std::string info;
  // Ten are allowed, so the fault falls on the eleventh line.
  for (int i = 0; i < 11; ++i) info += "@info line\n";
  const ParsedManual infos = parse(info + "x\n");
  ASSERT_TRUE(infos.error);
  EXPECT_EQ(infos.error->line, 11);
  EXPECT_NE(infos.error->message.find("at most 10 @info lines"), std::string::npos);

  std::string topics;
  // Each topic needs a line of its own, or the empty-topic rule would refuse it first. With two
  // source lines apiece, the 57th @topic stands at 56 * 2 + 1 = 113.
  for (int i = 1; i <= 57; ++i) topics += "@topic T" + std::to_string(i) + "\nline\n";
  const ParsedManual many = parse(topics);
  ASSERT_TRUE(many.error);
  EXPECT_EQ(many.error->line, 113);
  EXPECT_NE(many.error->message.find("this is the 57th"), std::string::npos);

  std::string lines;
  // Exactly the limit, which must still be accepted.
  for (int i = 0; i < 16800; ++i) lines += "l\n";
  EXPECT_FALSE(parse(lines).error);
  const ParsedManual over = parse(lines + "@rem fine\nonce more\n");
  ASSERT_TRUE(over.error);
  EXPECT_EQ(over.error->line, 16802);
  EXPECT_NE(over.error->message.find("more than 16,800 lines"), std::string::npos);
}

TEST(ManualSource, DescribeNamesFileAndLine) {
  // The parentheses keep the preprocessor from splitting the macro's arguments at the commas
  // inside the braces.
  EXPECT_EQ((SourceError{"viewer/manual/a.txt", 12, "bad"}).describe(),
            "viewer/manual/a.txt:12: bad");
  EXPECT_EQ((SourceError{"viewer/manual/a.txt", 0, "bad"}).describe(), "viewer/manual/a.txt: bad");
}

TEST(CodePage, GlyphsMapToTheirBytes) {
  EXPECT_EQ(cp437_byte_of(U'A'), 'A');
  EXPECT_EQ(cp437_byte_of(U'─'), 0xC4);
  EXPECT_EQ(cp437_byte_of(U'╬'), 0xCE);
  EXPECT_EQ(cp437_byte_of(U'☺'), 0x01);
  EXPECT_EQ(cp437_byte_of(U'⌂'), 0x7F);
  // The German letter and the Greek one look alike and share a byte, so the mapping cannot be
  // reversed from the byte alone.
  EXPECT_EQ(cp437_byte_of(U'ß'), 0xE1);
  EXPECT_EQ(cp437_byte_of(U'β'), 0xE1);
  EXPECT_EQ(cp437_byte_of(0x00A0), 0xFF);
  EXPECT_FALSE(cp437_byte_of(U'€'));
  // Byte 7 does have a glyph, •, but the control character with that number is not it.
  EXPECT_FALSE(cp437_byte_of(0x0007));
  // Every byte but 0 has exactly one glyph that leads back to it.
  int mapped = 0;
  // Each code point with a byte adds one, so the expected total is 224 + 31 + 7 = 262. A
  // look-alike added to the mapping or a glyph dropped from it changes the sum.
  for (char32_t u = 0; u < 0x10000; ++u) mapped += cp437_byte_of(u).has_value();
  EXPECT_EQ(mapped, (0x100 - 0x20) + 31 + 7);  // 0x20..0xFF, the 31 low glyphs, 7 look-alikes
}

}  // namespace
}  // namespace orvuman
