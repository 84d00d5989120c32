// Sending the whole manual, the section on the screen or the screen itself to a text file:
// two empty lines, then every line with the margin in front, emphasis written as "<" and
// ">", screen-only lines left out, lines ending in CR LF.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "viewer/ui/commands.h"

namespace orvuman {

class Viewer;

// The file is written through a buffer of this many bytes.
inline constexpr std::size_t SEND_BUFFER_BYTES = 1024;

// T: the range, the file name (offered: `last_name`, which keeps the name typed), the
// question before an existing file is replaced, then the file. Esc while it is written
// deletes it; a file that cannot be made or written is reported on the key line.
PageUpdate send_to_file(Viewer& viewer, std::string& last_name, platform::FileSystem& files);

// The bytes a line puts in the file, line end included.
std::string file_line_bytes(std::string_view output_line);

}  // namespace orvuman
