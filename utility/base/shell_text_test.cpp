/*
 * Pins how a text is quoted for use in a shell command and how a folder is spelled in front of a
 * file name there.
 */
#include "utility/base/shell_text.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"

namespace orvu {
namespace {

TEST(ShellText, QuotedOnlyWhereTheShellWouldTakeItApart) {
  // A quote inside the text closes the quoted run, stands behind a backslash and opens a new run,
  // so Pat's gives 'Pat'\''s'. The empty text gives '' so that it still counts as an argument.
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"REPORT01.FIN", "REPORT01.FIN"},
      {"/home/pat/marks/REPORTnn.FIN", "/home/pat/marks/REPORTnn.FIN"},
      {"Mes Notes/REPORTnn.FIN", "'Mes Notes/REPORTnn.FIN'"},
      {"\x90t\x82/R", "'\x90t\x82/R'"},  // accented letters of the code page
      {"Pat's marks/", "'Pat'\\''s marks/'"},
      {"a$b`c\"d*e", "'a$b`c\"d*e'"},
      {"", "''"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_quoted(c.text), c.quoted) << c.text;
}

TEST(ShellText, TheFolderAsACommandNamesIt) {
  platform::MemoryFileSystem disk;
  disk.add_file("Mes Notes/A.ORX", "x");
  const struct {
    const char* dir;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"./", ""},
      {".\\.\\", ""},
      {"Mes Notes/", "Mes Notes/"},
      {"Mes Notes", "Mes Notes/"},
      {"Mes Notes\\", "Mes Notes/"},
      {"./Mes Notes/", "./Mes Notes/"},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_for_shell(disk, c.dir), c.shown) << c.dir;
}

}  // namespace
}  // namespace orvu
