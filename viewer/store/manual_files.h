// The manual's source files as the build tools take them from their command line, and writing
// what they make so that an interrupted build never leaves half a file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "viewer/store/manual_source.h"

namespace orvuman {

struct ManualFiles {
  std::vector<SourceFile> files;
  std::optional<std::string> error;  // why the sources cannot be read, naming the path
};

// Each source is a .txt file or a folder whose *.txt files are read in name order (plain byte
// order of the names), as viewer/manual/FORMAT.md describes.
ManualFiles read_manual_files(const std::vector<std::filesystem::path>& sources);

// Writes `text` beside `path` and renames it into place; false when it cannot be written, in
// which case an older file at `path` stays as it was.
bool replace_file(const std::filesystem::path& path, const std::string& text);

}  // namespace orvuman
