// ORVUMAN: the manual reader. "orvuman" shows the manual; "orvuman n" does so in colour
// scheme n (0..18); "orvuman --help" and "orvuman --version" answer without the screen.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/disk_file_system.h"
#include "platform/terminal.h"
#include "viewer/screen/terminal_screen.h"
#include "viewer/store/embedded_manual.h"
#include "viewer/ui/colour_schemes.h"
#include "viewer/ui/program_options.h"
#include "viewer/ui/viewer.h"
#include "viewer/ui/viewer_commands.h"

int main(int argc, char** argv) {
  using namespace orvuman;
  std::vector<std::string_view> parameters(argv + 1, argv + argc);
  if (const ProgramOption option = program_option(parameters); option != ProgramOption::None) {
    // Answered on standard output, without the full screen, in a terminal as in a script.
    return platform::write_stdout(program_option_text(option)) ? 0 : 1;
  }
  ColourRequest colour = parse_colour_request(parameters);
  if (colour.kind == ColourRequest::Kind::Invalid) {
    // As a bad command line of ORVU: what is valid, the usage line, exit status 2.
    std::string message = "\n";
    message += VALID_COLOURS_MESSAGE;
    message += "\n";
    platform::write_stdout(message);
    std::string usage(USAGE_LINE);
    usage += "\n";
    std::fputs(usage.c_str(), stderr);
    return 2;
  }

  DocumentStore store = embedded_manual();
  TerminalOpening terminal = open_terminal_screen(minimum_rows(store));
  if (!terminal.ready()) {
    // A full-screen viewer cannot run through a pipe or in a window too small for its page.
    std::string message = terminal.message() + "\n";
    std::fputs(message.c_str(), stderr);
    return 1;
  }

  platform::SystemClock clock;
  platform::DiskFileSystem files;
  std::unique_ptr<Printer> printer = printer_from_environment();
  SystemProgramRunner runner;
  ViewerCommands commands(
      CommandServices{clock, files, *printer, runner, program_search_from_environment()});
  std::optional<int> scheme;
  if (colour.kind == ColourRequest::Kind::Scheme) scheme = colour.scheme;
  return run_viewer(store, *terminal.screen, commands, scheme);
}
