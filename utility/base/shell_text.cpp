/*
 * Prepares text and folder names for commands the user will type. The two functions are
 * independent: folder_for_shell returns its path unquoted, so quoting is a separate step through
 * shell_quoted.
 */
#include "utility/base/shell_text.h"

#include <algorithm>

#include "platform/file_system.h"

namespace orvu {
namespace {

bool plain_for_shell(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

// Whether a path is the current folder itself: ".", "./", "././", ...
bool is_current_folder(std::string_view path) {
  return std::all_of(path.begin(), path.end(), [](char c) { return c == '.' || c == '/'; }) &&
         path.find("..") == std::string_view::npos;
}

}  // namespace

std::string shell_quoted(std::string_view text) {
  // Empty text must become '' or the shell would see no word at all.
  if (!text.empty() && std::all_of(text.begin(), text.end(), plain_for_shell))
    return std::string(text);
  std::string out = "'";
  // An apostrophe closes the quotes, stands escaped, and opens them again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string folder_for_shell(platform::FileSystem& files, std::string_view dir) {
  if (dir.empty()) return "";
  // When the disk gives no name for the folder, the typed one serves, with slashes.
  std::string folder = files.folder_on_disk(dir).value_or(platform::with_slashes(dir));
  if (is_current_folder(folder)) return "";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace orvu
