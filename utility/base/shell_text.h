// Commands ORVU tells the user to type at the shell prompt (printing the report files,
// copying the sample REPORT.CFG), with the paths in them quoted so that the shell takes them
// as they are: folders with blanks, accents or quotation marks in their names included.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class FileSystem;
}

namespace orvu {

// The text as one word for the shell: as it is when it holds only letters a-z and A-Z,
// digits and _ @ % + = : , . / -; otherwise between apostrophes, an apostrophe in it written
// as '\''. Text of the code page (accented letters, names kept as the system has them) is
// quoted too.
std::string shell_quoted(std::string_view text);

// The folder `dir` (a source_dir as typed) as a command names it: as the disk has it, with
// "/" at its end; "" for the current folder, which a command need not name.
std::string folder_for_shell(platform::FileSystem& files, std::string_view dir);

}  // namespace orvu
