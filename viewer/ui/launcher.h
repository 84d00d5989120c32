// The program launcher: a manual line that begins with a launch tag offers a program to run
// (ORVU with the switches its page explains). On X the launcher looks at the lines on the
// screen; one launch line runs at once, several are offered to choose from. The program
// runs on the user's own screen with the terminal as it was before the viewer took it, and
// the viewer comes back to the same page afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/ui/commands.h"

namespace orvuman {

class DocumentStore;
class ProgramRunner;
class Viewer;

// What a launch tag asks for: "[X", up to two options ("-P" no pause afterwards; "-S", no
// swapping, changes nothing here; letters in either case), anything up to ":", then the
// command up to "]".
struct LaunchRequest {
  std::string program;     // the command's first word, a..z in capitals (at most 255)
  std::string parameters;  // the rest of the command, its case kept (at most 80)
  bool no_pause = false;
};

inline constexpr std::size_t MAX_PROGRAM_NAME = 255;
inline constexpr std::size_t MAX_PARAMETERS = 80;

// A line that is no run line and whose expansion begins with "[X".
bool is_launch_line(const DocumentStore& store, int line);
// The request of an expanded launch line.
LaunchRequest parse_launch_tag(std::string_view text);

// Where programs are looked for: `own_folders` (ORVUMAN's own folder, where ORVU is
// installed beside it), then the folders of PATH.
struct ProgramSearch {
  std::string path_variable;
  std::vector<std::string> own_folders;
};
ProgramSearch program_search_from_environment();

// The program file a launch names, found without regard to case: an executable file of that
// name beside ORVUMAN, else in a folder of PATH (the current folder only where PATH names
// it); else, for a name without ".", the same with ".com" and then ".exe" appended. A name
// with a folder in it is taken as it stands. Nothing when none is found.
std::optional<std::string> resolve_program(std::string_view name, const ProgramSearch& search);

// X: runs the launch line on the screen, or the one the user chooses among several; the
// page is to be drawn again afterwards. Nothing happens without a launch line on the screen.
PageUpdate open_launcher(Viewer& viewer, ProgramRunner& runner, const ProgramSearch& search);

// Runs one request: the user's screen with "Executing " and the name, the program, then
// "Press any key to return to text viewer" (unless -P), or a screen that says why the
// program could not be run. Leaves the viewer's screen set up, with its page to be drawn.
void run_launch_request(Viewer& viewer, const LaunchRequest& request, ProgramRunner& runner,
                        const ProgramSearch& search);

}  // namespace orvuman
