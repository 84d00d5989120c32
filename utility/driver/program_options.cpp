/*
 * Sorts the arguments into one option to answer or the operands of a run, and makes the replies to
 * options. Reading stops at the first option that decides, dropping any operands gathered before
 * it. The replies are either a refusal text or lines printed through a console.
 */
#include "utility/driver/program_options.h"

#include "utility/base/console_helpers.h"

namespace orvu {
namespace {

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "-V", "-abc": a dash and letters only.
bool is_short_option(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  for (std::size_t i = 1; i < arg.size(); ++i) {
    if (!is_letter(arg[i])) return false;
  }
  return true;
}

ProgramOptions answer(ProgramOption option, std::string_view unknown = {}) {
  ProgramOptions options;
  options.option = option;
  options.unknown = std::string(unknown);
  return options;
}

}  // namespace

ProgramOptions read_program_options(const std::vector<std::string>& args) {
  // Must precede the short-option test, which would refuse a lone "-h" as unknown.
  if (!args.empty() && args[0] == "-h") return answer(ProgramOption::Help);
  if (args.size() == 1 && is_short_option(args[0])) {
    return answer(ProgramOption::Unknown, args[0]);
  }
  ProgramOptions options;
  bool ended = false;  // a "--" has ended the options
  for (const std::string& arg : args) {
    // Only the first "--" is dropped: "-- -h --" leaves the operands "-h" and "--".
    if (!ended && arg == "--") {
      ended = true;
    } else if (!ended && arg.starts_with("--")) {
      if (arg == "--help") return answer(ProgramOption::Help);
      if (arg == "--version") return answer(ProgramOption::Version);
      return answer(ProgramOption::Unknown, arg);
    } else {
      options.operands.push_back(arg);
    }
  }
  return options;
}

std::string unknown_option_text(std::string_view option) {
  std::string shown;
  for (const char c : option) {
    // Where char is signed, UTF-8 bytes would compare as negative, below 0x20, and turn into "?".
    const auto b = static_cast<unsigned char>(c);
    shown += b < 0x20 || b == 0x7F ? '?' : c;
  }
  return "orvu: unknown option '" + shown + "'\n" + "Try 'orvu --help'.\n";
}

int answer_program_option(ProgramOption option, Console& console) {
  try {
    const auto& lines = option == ProgramOption::Help ? usage_lines() : version_lines();
    for (const std::string& line : lines) console.print_line(line);
    // Flushed inside the try, so a RunEnded thrown here also becomes the returned status.
    console.flush();
  } catch (const RunEnded& ended) {
    return ended.exit_status;
  }
  return EXIT_NORMAL;
}

}  // namespace orvu
