/*
 * Expands the sources into a flat list of paths, then loads each into memory, and writes output
 * through a temporary file beside the target. Listing finishes before any file is read, so a
 * folder that cannot be used stops the run with no text loaded. The first failure ends the
 * reading, and files loaded before it stay in the result, so a caller looks at the error first.
 */
#include "viewer/store/manual_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace orvuman {

namespace {

bool read_whole(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  // An empty file sets the fail bit on the buffer alone, so it still counts as read, with empty
  // text.
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

}  // namespace

ManualFiles read_manual_files(const std::vector<fs::path>& sources) {
  ManualFiles result;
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
      if (error) {
        result.error = source.string() + ": cannot be read: " + error.message();
        return result;
      }
      // Directory order is unspecified; sorting within each folder keeps the manual's line order
      // stable.
      std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
      });
      if (found.empty()) {
        result.error = source.string() + ": holds no manual source (*.txt)";
        return result;
      }
      paths.insert(paths.end(), found.begin(), found.end());
    } else {
      // A missing path also lands here and is reported by the read below.
      paths.push_back(source);
    }
  }
  for (const fs::path& path : paths) {
    SourceFile file{path.string(), {}};
    if (!read_whole(path, file.text)) {
      result.error = path.string() + ": cannot be read";
      return result;
    }
    result.files.push_back(std::move(file));
  }
  return result;
}

bool replace_file(const fs::path& path, const std::string& text) {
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

}  // namespace orvuman
