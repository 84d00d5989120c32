// orvuman_store_build: turns the manual's source into the store ORVUMAN embeds.
//
//   orvuman_store_build --output manual_store_data.cpp SOURCE...
//
// Each SOURCE is a .txt file or a folder whose *.txt files are read in name order. The output is
// C++ source defining the store's three pieces; it is written only when the whole manual fits.
#include <filesystem>
#include <iostream>

#include "viewer/store/manual_files.h"
#include "viewer/store/manual_source.h"
#include "viewer/store/store_builder.h"

namespace fs = std::filesystem;
using namespace orvuman;

namespace {

constexpr const char* PROGRAM = "orvuman_store_build";

int refuse(const std::string& message) {
  std::cerr << PROGRAM << ": " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path output;
  std::vector<fs::path> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg.starts_with("-")) {
      return refuse("unknown option " + arg +
                    "\nusage: orvuman_store_build --output FILE.cpp SOURCE...");
    } else {
      sources.emplace_back(arg);
    }
  }
  if (output.empty() || sources.empty()) {
    return refuse("usage: orvuman_store_build --output FILE.cpp SOURCE...");
  }

  const ManualFiles read = read_manual_files(sources);
  if (read.error) return refuse(*read.error);

  const ParsedManual parsed = parse_manual(read.files);
  if (parsed.error) return refuse(parsed.error->describe());
  const BuiltStore built = build_store(parsed.manual);
  if (built.error) return refuse(built.error->describe());

  std::string made_from;
  for (const fs::path& source : sources) {
    made_from += (made_from.empty() ? "" : " ") + source.filename().string();
  }
  if (!replace_file(output, embedded_source(*built.image, made_from))) {
    return refuse(output.string() + ": cannot be written");
  }
  std::cout << PROGRAM << ": " << store_summary(*built.image) << "\n";
  return 0;
}
