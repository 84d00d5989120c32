// Reading the manual's source text (viewer/manual/*.txt, described in viewer/manual/FORMAT.md)
// into the settings, topics and lines a store is built from. Every rule the store's layout sets
// is checked here or when the text is encoded, so the viewer never meets a store it cannot show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/store/document_store.h"

namespace orvuman {

// One source file: the name shown in messages and its whole text.
struct SourceFile {
  std::string name;
  std::string text;
};

// Why the manual cannot be built, and where.
struct SourceError {
  std::string file;
  int line = 0;  // 0 when the fault is the whole manual's
  std::string message;

  // "file:line: message"
  std::string describe() const;
};

// One line of the manual, in code page 437.
struct ManualLine {
  std::string file;
  int source_line = 0;
  bool is_run = false;
  // A text line: its bytes as they expand with the controls kept (emphasis bytes, FF, "~"),
  // TABs still as TAB bytes. Empty for a run line.
  std::string text;
  // How many bytes at the start are never abbreviated: a "-C-" mark, or a launch tag up to and
  // including its "]", which the viewer recognises by their bytes.
  std::size_t kept_prefix = 0;
  // A run line's runs.
  std::vector<CharacterRun> runs;
};

struct ManualTopic {
  std::string name;
  int first_line = 0;  // the line its section starts with, 1-based
  std::string file;
  int source_line = 0;
};

struct ManualSource {
  std::string title;
  std::vector<std::string> menu_titles;
  int menu_style = 1;
  int scheme = 17;
  int margin = 6;
  int output_options = OUTPUT_BOTH;
  bool phrase_expansion = true;
  std::vector<std::string> info_lines;
  std::vector<ManualTopic> topics;
  std::vector<ManualLine> lines;
};

inline constexpr int MAX_MARGIN = 40;
inline constexpr std::size_t MAX_LAUNCH_PARAMETERS = 80;

struct ParsedManual {
  ManualSource manual;
  std::optional<SourceError> error;  // set when the manual is refused
};

// Reads the files in the order given, as one text.
ParsedManual parse_manual(const std::vector<SourceFile>& files);

}  // namespace orvuman
