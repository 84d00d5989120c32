// orvuman_store_build: turns the manual's source into the store ORVUMAN embeds.
//
//   orvuman_store_build --output manual_store_data.cpp SOURCE...
//
// Each SOURCE is a .txt file or a folder whose *.txt files are read in name order. The output is
// C++ source defining the store's three pieces; it is written only when the whole manual fits.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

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

bool read_whole(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// Writes beside the target and renames, so that an interrupted build never leaves half a store.
bool write_whole(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, error);
  return !error;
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

  std::vector<fs::path> paths;
  for (const fs::path& source : sources) {
    std::error_code error;
    if (fs::is_directory(source, error)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(source, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
          found.push_back(entry.path());
        }
      }
      if (error) return refuse(source.string() + ": cannot be read: " + error.message());
      std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
      });
      if (found.empty()) return refuse(source.string() + ": holds no manual source (*.txt)");
      paths.insert(paths.end(), found.begin(), found.end());
    } else {
      paths.push_back(source);
    }
  }

  std::vector<SourceFile> files;
  for (const fs::path& path : paths) {
    SourceFile file{path.string(), {}};
    if (!read_whole(path, file.text)) return refuse(path.string() + ": cannot be read");
    files.push_back(std::move(file));
  }

  const ParsedManual parsed = parse_manual(files);
  if (parsed.error) return refuse(parsed.error->describe());
  const BuiltStore built = build_store(parsed.manual);
  if (built.error) return refuse(built.error->describe());

  std::string made_from;
  for (const fs::path& source : sources) {
    made_from += (made_from.empty() ? "" : " ") + source.filename().string();
  }
  if (!write_whole(output, embedded_source(*built.image, made_from))) {
    return refuse(output.string() + ": cannot be written");
  }
  std::cout << PROGRAM << ": " << store_summary(*built.image) << "\n";
  return 0;
}
