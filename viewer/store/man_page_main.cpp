// orvuman_man_page: makes a manual page for `man` from the manual's source.
//
//   orvuman_man_page --output orvu.1 --name orvu --summary TEXT [--section N]
//                    [--synopsis LINE]... [--topic NAME]... [--skip-topic NAME]...
//                    [--sections FILE] [--see-also PAGE(N)]... [--date TEXT] SOURCE...
//
// FILE holds the page's own sections (DESCRIPTION, OPTIONS, ...) in the manual's markup, one
// @topic each; they come before the manual's topics. Each SOURCE is a .txt file or a folder whose
// *.txt files are read in name order, exactly as orvuman_store_build reads them; a manual it
// refuses is refused here too. TEXT and LINE are written in the manual's markup. The page is
// written only when it is complete.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "viewer/store/man_page.h"
#include "viewer/store/manual_files.h"
#include "viewer/store/manual_source.h"

namespace fs = std::filesystem;
using namespace orvuman;

namespace {

constexpr const char* PROGRAM = "orvuman_man_page";
constexpr const char* USAGE =
    "usage: orvuman_man_page --output FILE --name NAME --summary TEXT [--section N]\n"
    "       [--synopsis LINE]... [--topic NAME]... [--skip-topic NAME]...\n"
    "       [--sections FILE] [--see-also PAGE(N)]... [--date TEXT] SOURCE...";

// Reads and parses the manual of the sources into `manual`; returns why it could not.
std::optional<std::string> read_manual(const std::vector<fs::path>& sources, ManualSource& manual) {
  const ManualFiles read = read_manual_files(sources);
  if (read.error) return read.error;
  ParsedManual parsed = parse_manual(read.files);
  if (parsed.error) return parsed.error->describe();
  manual = std::move(parsed.manual);
  return std::nullopt;
}

int refuse(const std::string& message) {
  std::cerr << PROGRAM << ": " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path output;
  fs::path sections;
  ManPageRequest request;
  std::vector<fs::path> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--output" && has_value) {
      output = argv[++i];
    } else if (arg == "--name" && has_value) {
      request.name = argv[++i];
    } else if (arg == "--summary" && has_value) {
      request.summary = argv[++i];
    } else if (arg == "--section" && has_value) {
      const std::string value = argv[++i];
      if (value.size() != 1 || value[0] < '1' || value[0] > '9') {
        return refuse("--section takes a digit from 1 to 9, not " + value);
      }
      request.section = value[0] - '0';
    } else if (arg == "--synopsis" && has_value) {
      request.synopsis.emplace_back(argv[++i]);
    } else if (arg == "--topic" && has_value) {
      request.topics.emplace_back(argv[++i]);
    } else if (arg == "--skip-topic" && has_value) {
      request.skip_topics.emplace_back(argv[++i]);
    } else if (arg == "--sections" && has_value) {
      sections = argv[++i];
    } else if (arg == "--see-also" && has_value) {
      request.see_also.emplace_back(argv[++i]);
    } else if (arg == "--date" && has_value) {
      request.date = argv[++i];
    } else if (arg.starts_with("-")) {
      return refuse("unknown option " + arg + " (or its value is missing)\n" + USAGE);
    } else {
      sources.emplace_back(arg);
    }
  }
  if (output.empty() || request.name.empty() || sources.empty()) return refuse(USAGE);

  if (!sections.empty()) {
    request.sections.emplace();
    if (const auto error = read_manual({sections}, *request.sections)) return refuse(*error);
  }
  ManualSource manual;
  if (const auto error = read_manual(sources, manual)) return refuse(*error);
  const ManPage page = make_man_page(manual, request);
  if (page.error) return refuse(output.filename().string() + ": " + *page.error);
  if (!replace_file(output, page.text)) return refuse(output.string() + ": cannot be written");
  return 0;
}
