// ORVU's entry: the real keyboard, clock, screen and disk around run_orvu.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/disk_file_system.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"
#include "utility/driver/program_options.h"
#include "utility/driver/run_orvu.h"

int main(int argc, char** argv) {
  // Output that can no longer be written (a closed pipe) ends the run through the console,
  // so that the terminal is restored and incomplete targets are removed.
  std::signal(SIGPIPE, SIG_IGN);
  // A file that would grow beyond the user's file-size limit fails to be written, as on a
  // full disk, and is deleted, instead of ending the run with the file cut short.
  std::signal(SIGXFSZ, SIG_IGN);
  // The memory freed after each course is kept for the next one, instead of going back to the
  // system and being asked for again, file after file.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  // The options of a Unix command come first, from the arguments as typed (UTF-8), so that
  // an option ORVU does not have is named back as it was written.
  const orvu::ProgramOptions options =
      orvu::read_program_options(std::vector<std::string>(argv + 1, argv + argc));
  if (options.option == orvu::ProgramOption::Unknown) {
    const std::string text = orvu::unknown_option_text(options.unknown);
    std::fwrite(text.data(), 1, text.size(), stderr);
    return orvu::EXIT_REFUSED;
  }
  const auto keys = platform::make_stdin_key_source();
  platform::SystemClock clock;
  if (options.option != orvu::ProgramOption::None) {
    // Plain lines on standard output, in a terminal as through a pipe; the keyboard and the
    // screen are left as they are.
    orvu::PlainConsole plain(*keys, clock, orvu::stdout_writer());
    return orvu::answer_program_option(options.option, plain);
  }
  // The arguments are UTF-8, as file names on this system are; ORVU sees them in code page
  // 437, as DOS gave them, so that a name typed or expanded by the shell is the name shown.
  std::vector<std::string> args;
  for (const std::string& operand : options.operands) {
    args.push_back(platform::text_from_system(operand));
  }
  const auto console = orvu::make_standard_console(*keys, clock);
  platform::DiskFileSystem files;
  const int status = orvu::run_orvu(args, *console, files, orvu::standard_stages());
  platform::restore_terminal();
  return status;
}
