// The manual explains every message ORVU can print: each text that ORVU's sources hand to the
// console, to a problem display or to a refusal stands in the manual's Messages chapters, as
// ORVU prints it (a text built from pieces stands there piece by piece, with NAME or a number
// between them). The README's sample output of the options is what they print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string SOURCE_DIR = ORVU_SOURCE_DIR;

// Sources of ORVU whose texts are no messages: the help pages and the switch menu (shown
// whole in their own chapters), the usage of --help and the version (the manual page's
// OPTIONS), the limits block, and the lines of the report files.
const std::set<std::string> NOT_CONSOLE_FILES = {
    "help_screens.cpp", "job_table.cpp",      "limits.cpp",    "main.cpp",
    "report_page.cpp",  "report_summary.cpp", "usage_text.cpp"};
// Texts in the other sources that are no messages either: a variable, the options, and the
// switch menu's prompt (shown with the menu).
const std::set<std::string> NOT_MESSAGES = {"NO_COLOR", "--help", "--version",
                                            "[Select appropriate switch"};

std::string squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The text of the Messages chapters: their lines without directives and emphasis, every run
// of blanks and line ends one blank.
std::string messages_chapters() {
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR + "/viewer/manual"))
    if (entry.path().extension() == ".txt") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  std::string text;
  for (const fs::path& page : pages) {
    bool in_messages = false;
    const std::string bytes = read_file(page.string());
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      const std::string line = bytes.substr(start, end - start);
      start = end + 1;
      if (line.starts_with("@topic ")) in_messages = line.starts_with("@topic Messages");
      if (!in_messages || line.starts_with("@")) continue;
      text += line + "\n";
    }
  }
  for (const char* markup : {"{b}", "{/b}", "{u}", "{/u}", "{i}", "{/i}"}) {
    for (std::size_t at = text.find(markup); at != std::string::npos; at = text.find(markup, at))
      text.erase(at, std::string_view(markup).size());
  }
  return squeezed(text);
}

struct Literal {
  std::string where;  // file:line
  std::string text;
};

// The string literals of a C++ source, outside comments and preprocessor lines.
std::vector<Literal> literals_of(const fs::path& path) {
  const std::string src = read_file(path.string());
  std::vector<Literal> found;
  int line = 1;
  bool line_start = true;
  for (std::size_t i = 0; i < src.size(); ++i) {
    const char c = src[i];
    if (c == '\n') {
      ++line;
      line_start = true;
      continue;
    }
    if (line_start && c == '#') {  // a preprocessor line: #include "..." is no text
      while (i + 1 < src.size() && src[i + 1] != '\n') ++i;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) line_start = false;
    if (src.compare(i, 2, "//") == 0) {
      while (i + 1 < src.size() && src[i + 1] != '\n') ++i;
    } else if (src.compare(i, 2, "/*") == 0) {
      const std::size_t end = src.find("*/", i + 2);
      line += static_cast<int>(
          std::count(src.begin() + static_cast<long>(i),
                     src.begin() + static_cast<long>(std::min(end, src.size())), '\n'));
      i = end == std::string::npos ? src.size() : end + 1;
    } else if (c == '\'') {
      i += src[i + 1] == '\\' ? 3 : 2;  // a character literal, '"' among them
    } else if (c == '"') {
      std::string text;
      for (++i; i < src.size() && src[i] != '"'; ++i) {
        if (src[i] == '\\' && i + 1 < src.size()) {
          const char e = src[++i];
          text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        } else {
          text += src[i];
        }
      }
      found.push_back({path.filename().string() + ":" + std::to_string(line), text});
    }
  }
  return found;
}

// A literal that ORVU shows as a message, or a piece of one.
bool is_message(const std::string& text) {
  if (text.size() < 4 || NOT_MESSAGES.count(text)) return false;
  // Lines of the RAW and STA files, and the keywords of REPORT.CFG (its own chapter).
  if (text.front() == ';' || text.front() == '<') return false;
  int letters = 0;
  for (char c : text) {
    letters = std::isalpha(static_cast<unsigned char>(c)) ? letters + 1 : 0;
    if (letters == 3) return true;
  }
  return false;
}

TEST(ManualAndReadme, EveryMessageOfOrvuIsInTheMessagesChapters) {
  const std::string manual = messages_chapters();
  ASSERT_GT(manual.size(), 10000u);
  std::size_t checked = 0;
  std::string missing;
  for (const auto& entry : fs::recursive_directory_iterator(SOURCE_DIR + "/utility")) {
    const fs::path& path = entry.path();
    const std::string name = path.filename().string();
    if (path.extension() != ".cpp" || name.ends_with("_test.cpp") || NOT_CONSOLE_FILES.count(name))
      continue;
    for (const Literal& literal : literals_of(path)) {
      const std::string text = squeezed(literal.text);
      if (!is_message(text)) continue;
      ++checked;
      if (manual.find(text) == std::string::npos)
        missing += "\n  " + literal.where + ": \"" + text + "\"";
    }
  }
  // The extraction itself works: ORVU has well over a hundred message texts.
  EXPECT_GT(checked, 120u);
  EXPECT_EQ(missing, "") << "texts ORVU prints that the Messages chapters do not give:";
}

// The README shows what orvu --help | head, orvu --version and orvuman --version print.
TEST(ManualAndReadme, TheReadmeShowsWhatTheOptionsPrint) {
  const std::string readme = read_file(SOURCE_DIR + "/README.md");
  const std::string bin = ORVU_BIN_DIR;
  std::string help = run_captured(bin + "/orvu", {"--help"}, "", "").out;
  std::string shown = "    $ orvu --help | head\n";
  std::size_t at = 0;
  for (int line = 0; line < 10; ++line) {
    const std::size_t end = help.find('\n', at);
    std::string text = "    " + help.substr(at, end - at);
    while (text.back() == ' ') text.pop_back();
    shown += text + "\n";
    at = end + 1;
  }
  for (const char* program : {"orvu", "orvuman"}) {
    shown += std::string("    $ ") + program + " --version\n";
    const std::string version = run_captured(bin + "/" + program, {"--version"}, "", "").out;
    for (std::size_t from = 0, end; (end = version.find('\n', from)) != std::string::npos;
         from = end + 1) {
      shown += "    " + version.substr(from, end - from + 1);
    }
  }
  EXPECT_NE(readme.find(shown), std::string::npos) << shown;
}

}  // namespace
}  // namespace e2e
