// The manual pages the build makes, read with the system's own `man` as a user reads them:
// every line of the manual ORVUMAN carries is on one of the two pages, so the two never
// disagree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string MAN_DIR = std::string(ORVU_BUILD_DIR) + "/man";

// What a page shows through a pipe: `man` formats it for 80 columns and leaves out the
// terminal's bold and underline.
Captured read_page(const std::string& page) {
  return run_captured(
      "/usr/bin/man", {"-l", MAN_DIR + "/" + page}, "", "",
      {"MANWIDTH=80", "LC_ALL=C.UTF-8", "MANPAGER", "PAGER", "MANOPT", "MAN_KEEP_FORMATTING"}, 60);
}

// Every run of blanks and line ends as one blank: filling moves words to other lines.
std::string words(const std::string& text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The manual's text lines as a printout shows them: no directives, no screen-only lines, no
// markup.
std::vector<std::string> manual_lines() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(ORVU_MANUAL_DIR)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const fs::path& file : files) {
    const std::string text = read_file(file.string());
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line.starts_with("@@")) {
        line.erase(0, 1);
      } else if (line.starts_with("@") || line.starts_with("-C-")) {
        continue;
      }
      std::string plain;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "{{") == 0) {
          plain += '{';
          ++i;
        } else if (line[i] == '{') {
          i = line.find('}', i);
        } else if (line[i] != '~' && line[i] != '\r') {
          plain += line[i];
        }
      }
      // A launch line's tag runs ORVU from the screen; the page shows only what it does.
      if (plain.starts_with("[X")) plain.erase(0, plain.find(']') + 1);
      if (!words(plain).empty()) lines.push_back(words(plain));
    }
  }
  return lines;
}

TEST(ManPages, ManShowsEveryLineOfTheManualOnOneOfTheTwoPages) {
  const Captured orvu = read_page("orvu.1");
  const Captured orvuman = read_page("orvuman.1");
  ASSERT_EQ(orvu.status, 0) << orvu.err;
  ASSERT_EQ(orvuman.status, 0) << orvuman.err;
  EXPECT_EQ(orvu.err, "");  // the formatter found nothing to warn about
  EXPECT_EQ(orvuman.err, "");

  EXPECT_NE(orvu.out.find("NAME\n       orvu - export, convert"), std::string::npos) << orvu.out;
  EXPECT_NE(orvu.out.find("SYNOPSIS\n       orvu\n       orvu [--] files [switch]\n"
                          "       orvu --help | -h\n       orvu --version\n"),
            std::string::npos);
  EXPECT_NE(orvuman.out.find("NAME\n       orvuman - "), std::string::npos);
  EXPECT_NE(orvuman.out.find("SYNOPSIS\n       orvuman [scheme]\n       orvuman --help | -h\n"
                             "       orvuman --version\n"),
            std::string::npos);
  EXPECT_NE(orvu.out.find("SEE ALSO\n       orvuman(1), lp(1), iconv(1)\n"), std::string::npos);
  EXPECT_NE(orvuman.out.find("SEE ALSO\n       orvu(1), lp(1), iconv(1)\n"), std::string::npos);
  // The viewer's own topics are on its page, ORVU's on ORVU's.
  EXPECT_NE(orvuman.out.find("\nReading this manual on the screen\n"), std::string::npos);
  EXPECT_EQ(orvu.out.find("\nReading this manual on the screen\n"), std::string::npos);
  EXPECT_NE(orvu.out.find("\nStarting ORVU: the command line\n"), std::string::npos);
  EXPECT_EQ(orvuman.out.find("\nStarting ORVU: the command line\n"), std::string::npos);

  // The screen's launch tags, which open their lines, are not on the pages (the prose that
  // tells of them still shows one).
  for (const char* page : {"orvu.1", "orvuman.1"}) {
    const std::string roff = read_file(MAN_DIR + "/" + page);
    for (std::size_t at = 0; at < roff.size(); at = roff.find('\n', at) + 1) {
      EXPECT_NE(roff.compare(at, 2, "[X"), 0) << page << ": " << roff.substr(at, 40);
      if (roff.find('\n', at) == std::string::npos) break;
    }
  }

  const std::string shown = words(orvu.out) + " " + words(orvuman.out);
  std::size_t missing = 0;
  for (const std::string& line : manual_lines()) {
    if (shown.find(line) == std::string::npos && ++missing <= 10) {
      ADD_FAILURE() << "not on either page: " << line;
    }
  }
  EXPECT_EQ(missing, 0u);
}

// One section of a page as man shows it: its heading and its lines, which are indented or
// empty, up to the next heading.
std::string section_of(const std::string& page, const std::string& heading) {
  const std::size_t at = page.find("\n" + heading + "\n");
  if (at == std::string::npos) return "";
  std::size_t end = at + heading.size() + 2;
  while (end < page.size() && (page[end] == ' ' || page[end] == '\n')) {
    const std::size_t line_end = page.find('\n', end);
    end = line_end == std::string::npos ? page.size() : line_end + 1;
  }
  return page.substr(at, end - at);
}

// Each page opens with the sections a Unix user looks for, in their usual order, before the
// manual's chapters; what orvu --help lists (the exit statuses, the variables, the options)
// is there too, so the two say the same.
TEST(ManPages, TheUsualSectionsComeFirstAndAgreeWithTheHelp) {
  const Captured orvu = read_page("orvu.1");
  const Captured orvuman = read_page("orvuman.1");
  const std::vector<std::string> usual = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "OPTIONS",
                                          "EXIT STATUS", "ENVIRONMENT", "FILES",       "EXAMPLES"};
  for (const Captured* page : {&orvu, &orvuman}) {
    std::size_t previous = 0;
    for (const std::string& heading : usual) {
      const std::size_t at = page->out.find("\n" + heading + "\n");
      ASSERT_NE(at, std::string::npos) << heading;
      EXPECT_GT(at, previous) << heading << " out of order";
      previous = at;
    }
    // The manual's chapters follow, and SEE ALSO ends the page.
    EXPECT_GT(page->out.find("\nSEE ALSO\n"), previous);
  }
  EXPECT_GT(orvu.out.find("\nStarting ORVU: the command line\n"), orvu.out.find("\nEXAMPLES\n"));

  const std::string help =
      run_captured(std::string(ORVU_BIN_DIR) + "/orvu", {"--help"}, "", "").out;
  // Each line of the help's lists ("  0     every ...", "  NO_COLOR   set ...", "  --version")
  // names what the page's section has a tagged paragraph for.
  const struct {
    std::string list;     // the help's heading
    std::string section;  // the page's
  } lists[] = {
      {"Exit status:", "EXIT STATUS"}, {"Environment:", "ENVIRONMENT"}, {"Options:", "OPTIONS"}};
  std::size_t listed = 0;
  for (const auto& [list, heading] : lists) {
    const std::string section = section_of(orvu.out, heading);
    const std::size_t begin = help.find("\n" + list + "\n");
    ASSERT_NE(begin, std::string::npos) << list;
    for (std::size_t at = begin + list.size() + 2;
         at < help.size() && help.compare(at, 2, "  ") == 0; at = help.find('\n', at) + 1) {
      const std::string word = help.substr(at + 2, help.find_first_of(" ;,\n", at + 2) - at - 2);
      if (word.empty()) continue;  // a line that goes on from the one before
      ++listed;
      EXPECT_NE(section.find("\n       " + word), std::string::npos)
          << word << " of orvu --help is not in the page's " << heading << ":" << section;
    }
  }
  EXPECT_GE(listed, 10u);
  // ORVUMAN's printer is told in its page's environment.
  EXPECT_NE(section_of(orvuman.out, "ENVIRONMENT").find("\n       ORVUMAN_PRINTER\n"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
