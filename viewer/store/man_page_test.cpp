#include "viewer/store/man_page.h"

#include <gtest/gtest.h>

#include <string>

namespace orvuman {
namespace {

ManualSource parse(const std::string& text) {
  const ParsedManual parsed = parse_manual({SourceFile{"m.txt", text}});
  // The streamed message is evaluated only when the expectation fails, so the empty optional is
  // not dereferenced on success.
  EXPECT_FALSE(parsed.error) << parsed.error->describe();
  return parsed.manual;
}

ManPageRequest request(const std::string& name = "orvu") {
  ManPageRequest r;
  r.name = name;
  r.summary = "course file tools";
  r.synopsis = {"{b}orvu{/b} {u}files{/u} [{u}switch{/u}]"};
  r.date = "2026-12-24";
  return r;
}

std::string page_of(const ManualSource& manual, const ManPageRequest& r) {
  const ManPage page = make_man_page(manual, r);
  EXPECT_FALSE(page.error) << *page.error;
  return page.text;
}

// Everything after the first occurrence of `from`, for looking at one section.
std::string after(const std::string& text, const std::string& from) {
  // The result begins with `from` itself. A missing section gives an empty string, which fails the
  // caller's comparison, where substr(npos) would throw.
  const std::size_t at = text.find(from);
  return at == std::string::npos ? "" : text.substr(at);
}

// One topic holding the layouts the writer tells apart: title block, prose, literal lines,
// heading, table, screen-only line, launch tag and rule. In the split UTF-8 escapes a character
// that is no hex digit must follow the last byte, as `*` does here, or the compiler would read it
// into the escape.
const char* const TOPIC =
    "@title ORVU 1.00 User's Manual\n"
    "@topic Starting ORVU\n"
    "@run 0x20*6 \xE2\x95\x90*68\n"  // ═
    "\n"
    "{b}Starting ORVU: the command line{/b}\n"
    "@run 0x20*6 \xE2\x95\x90*68\n"
    "\n"
    "You start ORVU from a terminal with two things\n"
    "after its name: {b}files{/b} and {i}a switch{/i}.\n"
    "\n"
    "    {b}orvu{/b} {u}files{/u} {u}switch{/u}\n"
    "\n"
    "{b}Examples{/b}\n"
    "\n"
    "  Switch  Job\n"
    "  ------  ----------------\n"
    "\n"
    "\n"
    "    a     export to C\\GRADES\n"
    "-C-Press PgDn to read on.\n"
    "[X:ORVU *.ORX a]   \xE2\x80\xA2 Export every .ORX file\n"  // •
    ".5 is written without a zero~ (`P' switch)\n"
    "Côté, Émilie\tand\tmore\n"
    "@run 0x20*6 \xE2\x94\x80*10\n"  // ─
    "~\n";

TEST(ManPage, HeaderNameAndSynopsis) {
  const std::string page = page_of(parse(TOPIC), request());
  // The name is put in capitals for .TH alone; hyphens and the apostrophe are escaped inside the
  // quoted arguments too.
  EXPECT_NE(page.find(".TH \"ORVU\" 1 \"2026\\-12\\-24\" \"ORVU 1.00 User\\(aqs Manual\"\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(".SH NAME\norvu \\- course file tools\n"), std::string::npos);
  EXPECT_NE(page.find(".SH SYNOPSIS\n.nf\n\\fBorvu\\fR \\fIfiles\\fR [\\fIswitch\\fR]\n.fi\n"),
            std::string::npos);
  // The page is ASCII only, whatever the manual holds.
  for (const char c : page) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

TEST(ManPage, TopicsBecomeSectionsWithProseFilledAndLayoutKept) {
  const std::string body = after(page_of(parse(TOPIC), request()), ".SH\n");
  const std::string expected =
      // The title line between the rules names the section; the rules are gone.
      ".SH\nStarting ORVU: the command line\n"
      // Prose is a paragraph the reader's terminal fills.
      ".PP\nYou start ORVU from a terminal with two things\n"
      "after its name: \\fBfiles\\fR and \\fIa switch\\fR.\n"
      // An indented line keeps its layout.
      ".PP\n.nf\n    \\fBorvu\\fR \\fIfiles\\fR \\fIswitch\\fR\n.fi\n"
      // A heading on its own is a subsection.
      ".SS\nExamples\n"
      // Literal paragraphs in a row keep the blank lines between them; screen-only lines are
      // left out, and so are launch tags, page breaks go, and the roff's own characters are
      // escaped.
      ".PP\n.nf\n  Switch  Job\n  \\-\\-\\-\\-\\-\\-  "
      "\\-\\-\\-\\-\\-\\-\\-\\-\\-\\-\\-\\-\\-\\-\\-\\-\n"
      ".sp\n.sp\n"
      "    a     export to C\\(rsGRADES\n"
      "\\[u2022] Export every .ORX file\n"
      "\\&.5 is written without a zero (\\(gaP\\(aq switch)\n"
      "C\\[u00F4]t\\[u00E9], \\[u00C9]milie        and        more\n"
      // A rule inside a topic stays, drawn from the page's indent.
      "\\[u2500]\\[u2500]\\[u2500]\\[u2500]\\[u2500]\\[u2500]\\[u2500]\\[u2500]\\[u2500]\\[u2500]\n"
      ".fi\n";
  EXPECT_EQ(body, expected);
}

TEST(ManPage, TitleLineThatIsNoHeadingOpensTheSectionUnderTheTopicsName) {
  const std::string page = page_of(
      parse("@topic Welcome to ORVU\n@run \xE2\x95\x90*5\n\n{b}ORVU 1.00{/b} -- the utility\n"
            "@run \xE2\x95\x90*5\n\nText.\n"),
      request());
  EXPECT_NE(
      page.find(".SH\nWelcome to ORVU\n.PP\n\\fBORVU 1.00\\fR \\-\\- the utility\n.PP\nText.\n"),
      std::string::npos)
      << page;
}

TEST(ManPage, ChoosesTopicsInTheManualsOrderAndAddsSeeAlso) {
  const ManualSource manual =
      parse("@topic One\nfirst\n@topic Two\nsecond\n@topic Three\nthird\n@topic Four\nfourth\n");
  ManPageRequest viewer = request("orvuman");
  viewer.topics = {"Three", "One"};
  viewer.see_also = {"orvu(1)"};
  const std::string page = page_of(manual, viewer);
  EXPECT_NE(page.find(".SH\nOne\n.PP\nfirst\n.SH\nThree\n.PP\nthird\n"), std::string::npos) << page;
  EXPECT_EQ(page.find("second"), std::string::npos);
  EXPECT_TRUE(page.ends_with(".SH \"SEE ALSO\"\n\\fBorvu\\fR(1)\n")) << page;

  ManPageRequest utility = request();
  utility.skip_topics = {"Three", "One"};
  utility.see_also = {"orvuman(1)", "lp(1)"};
  const std::string other = page_of(manual, utility);
  EXPECT_NE(other.find(".SH\nTwo\n.PP\nsecond\n.SH\nFour\n.PP\nfourth\n"), std::string::npos);
  EXPECT_EQ(other.find("first"), std::string::npos);
  EXPECT_TRUE(other.ends_with("\\fBorvuman\\fR(1),\n\\fBlp\\fR(1)\n")) << other;
}

// The page's own sections come between the synopsis and the manual's topics, and in them a tag
// at the left edge with its text indented below is a tagged paragraph.
TEST(ManPage, ItsOwnSectionsComeFirstWithTaggedParagraphs) {
  ManPageRequest r = request();
  r.sections = parse(
      "@topic DESCRIPTION\n"
      "{b}orvu{/b} works on course files.\n"
      "@topic EXIT STATUS\n"
      "{b}0{/b}\n"
      "    every file was\n"
      "    completed.\n"
      "\n"
      "{b}130{/b}, {b}128{/b}+{u}N{/u}\n"
      "        .orvu-x.tmp is deleted\n"
      "\n"
      "    orvu '*.ORX' a\n"
      "  in a script\n"
      "Plain prose.\n");
  r.see_also = {"orvuman(1)"};
  const std::string page = page_of(parse("@topic One\nfirst\n"), r);
  const std::string expected =
      ".fi\n"  // the synopsis' end
      ".SH\nDESCRIPTION\n.PP\n\\fBorvu\\fR works on course files.\n"
      ".SH\nEXIT STATUS\n"
      ".TP\n\\fB0\\fR\nevery file was\ncompleted.\n"
      // The text is filled from its first word, whatever its indent.
      ".TP\n\\fB130\\fR, \\fB128\\fR+\\fIN\\fR\n\\&.orvu\\-x.tmp is deleted\n"
      // Indented lines without a tag keep their layout, and a paragraph whose other lines
      // are not indented is no tagged one.
      ".PP\n.nf\n    orvu \\(aq*.ORX\\(aq a\n  in a script\nPlain prose.\n.fi\n"
      ".SH\nOne\n.PP\nfirst\n"
      ".SH \"SEE ALSO\"\n";
  EXPECT_NE(page.find(expected), std::string::npos) << page;
  // The manual's topics never have tagged paragraphs: they show as the manual lays them out.
  const std::string chapter = page_of(parse("@topic One\n{b}0{/b}\n    every file\n"), request());
  EXPECT_NE(chapter.find(".SH\nOne\n.PP\n.nf\n\\fB0\\fR\n    every file\n.fi\n"), std::string::npos)
      << chapter;
}

TEST(ManPage, RefusesWhatWouldMakeAWrongPage) {
  const ManualSource manual = parse("@topic One\nfirst\n@topic Two\nsecond\n");
  struct Case {
    const char* what;
    ManPageRequest request;
    std::string message;
  };
  ManPageRequest unknown = request();
  // "One" is known, so the message must name the second entry.
  unknown.topics = {"One", "Tow"};
  ManPageRequest unknown_skip = request();
  unknown_skip.skip_topics = {"Three"};
  ManPageRequest nothing_left = request();
  // Both names exist and pass the name check; the refusal comes later, when the selection turns
  // out empty.
  nothing_left.skip_topics = {"One", "Two"};
  ManPageRequest bad_markup = request();
  bad_markup.synopsis = {"{bold}orvu{/bold}"};
  ManPageRequest no_name = request("");
  const Case cases[] = {
      {"a renamed topic", unknown, "the manual has no topic \"Tow\""},
      {"a renamed skipped topic", unknown_skip, "the manual has no topic \"Three\""},
      {"no topic left", nothing_left, "no topic of the manual is left for the page"},
      {"markup the manual refuses", bad_markup, "a synopsis line: "},
      {"no name", no_name, "the page needs the name of its command"},
  };
  for (const Case& c : cases) {
    // Each case breaks one thing, because make_man_page stops at the first problem it meets.
    const ManPage page = make_man_page(manual, c.request);
    // ASSERT, not EXPECT: the next line dereferences the error.
    ASSERT_TRUE(page.error) << c.what;
    // A prefix is enough, since the parser's own wording follows "a synopsis line: ".
    EXPECT_TRUE(page.error->starts_with(c.message)) << c.what << ": " << *page.error;
    EXPECT_EQ(page.text, "") << c.what;
  }
}

TEST(ManPage, AManualWithoutTopicsIsOneSection) {
  const std::string page = page_of(parse("Just text.\n"), request());
  EXPECT_NE(page.find(".SH\nDescription\n.PP\nJust text.\n"), std::string::npos) << page;
  ManPageRequest with_topic = request();
  with_topic.topics = {"Description"};
  EXPECT_TRUE(make_man_page(parse("Just text.\n"), with_topic).error);
}

}  // namespace
}  // namespace orvuman
