#include "utility/driver/command_line.h"

#include "platform/file_system.h"
#include "utility/base/console_helpers.h"
#include "utility/driver/help_screens.h"

namespace orvu {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Everything up to and including the last "\", "/" or ":" of a path.
std::string directory_part(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (is_separator(path[i - 1])) return std::string(path.substr(0, i));
  return "";
}

// The switch text after the blank: "/" and "-" count as blanks, so /a, -a and a agree.
std::string switch_text_of(std::string_view text) {
  std::string s = platform::dos_upper(text);
  for (char& c : s)
    if (c == '/' || c == '-') c = ' ';
  return trim(s);
}

constexpr std::string_view SWITCH_LETTERS = "RWASDXPTECF";

bool is_switch(std::string_view switch_text) {
  return switch_text.size() == 1 && SWITCH_LETTERS.find(switch_text[0]) != std::string_view::npos;
}

void refuse(RunContext& ctx, const std::string& message) {
  ctx.console.end_line();
  ctx.console.print_line(message);
  finish_run(ctx.console);
}

// Steps shared by both forms of the command line, once the file pattern is split off.
void take_switch(RunContext& ctx, const std::string& pattern, const std::string& switch_text) {
  RunSettings& s = ctx.settings;
  if ((switch_text == "T" || switch_text == "X" || switch_text == "P") &&
      pattern.find(".*") != std::string::npos) {
    refuse(ctx, "You must specify a file suffix when using the `" + switch_text + "' switch.");
  }
  if (is_switch(switch_text)) apply_switch(s, switch_text[0], /*from_menu=*/false);
}

// Normalised directory text for telling whether two named files share a directory.
std::string same_dir_key(std::string_view path) {
  std::string dir = platform::dos_upper(directory_part(path));
  for (char& c : dir)
    if (c == '\\') c = '/';
  return dir;
}

std::string name_part(std::string_view path) { return std::string(path.substr(directory_part(path).size())); }

std::string suffix_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? "" : platform::dos_upper(name.substr(dot + 1));
}

// The shell-expanded form: true when the arguments were taken as a list of named files.
bool take_named_files(RunContext& ctx, const std::vector<std::string>& args) {
  const std::size_t n = args.size();
  if (n < 2) return false;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (args[i].empty() || !ctx.files.exists(args[i])) return false;
  const std::string last_switch = switch_text_of(args[n - 1]);
  const bool last_is_file = !is_switch(last_switch) && ctx.files.exists(args[n - 1]);
  if (n == 2 && !last_is_file) return false;  // "MATH.ORX a": the ordinary form

  const std::size_t file_count = last_is_file ? n : n - 1;
  const std::string dir = same_dir_key(args[0]);
  for (std::size_t i = 1; i < file_count; ++i) {
    if (same_dir_key(args[i]) != dir)
      refuse(ctx, "Files named one by one must all be in the same directory.");
  }
  if (args[0][0] == '.') refuse(ctx, "Please do not use parent shorthand.");

  RunSettings& s = ctx.settings;
  s.source_dir = platform::dos_upper(directory_part(args[0]));
  std::string common_suffix = suffix_of(name_part(args[0]));
  for (std::size_t i = 0; i < file_count; ++i) {
    const std::string name = name_part(args[i]);
    s.named_files.push_back(platform::dos_upper(name));
    if (suffix_of(name) != common_suffix) common_suffix = "*";
  }
  // The pattern the user would have typed to select these files.
  s.file_spec = common_suffix.empty() ? "*" : "*." + common_suffix;
  take_switch(ctx, s.source_dir + s.file_spec, last_is_file ? "" : last_switch);
  return true;
}

}  // namespace

std::string command_tail(const std::vector<std::string>& args) {
  std::string tail;
  for (const std::string& a : args) {
    if (!tail.empty()) tail += ' ';
    tail += a;
  }
  return tail;
}

void parse_command_line(RunContext& ctx, const std::vector<std::string>& args) {
  if (take_named_files(ctx, args)) return;

  const std::string tail = trim(platform::dos_upper(command_tail(args)));
  if (tail.empty()) usage_screens(ctx.console);
  if (tail[0] == '.') refuse(ctx, "Please do not use parent shorthand.");

  std::size_t blank = 0;
  while (blank < tail.size() && !is_blank(tail[blank])) ++blank;
  const std::string pattern = tail.substr(0, blank);
  const std::string switch_text = blank < tail.size() ? switch_text_of(tail.substr(blank)) : "";

  RunSettings& s = ctx.settings;
  s.source_dir = directory_part(pattern);
  s.file_spec = pattern.substr(s.source_dir.size());
  take_switch(ctx, pattern, switch_text);
}

const std::vector<std::string>& menu_lines() {
  static const std::vector<std::string> lines = {
      "",
      "1. Export ORV/ORV Plus course data to [A]SC (comma-delimited), [R]AW",
      "   (larger comma-delimited files, see manual for details), [S]ystem",
      "   data format or [D]BF (dBase IV);",
      "",
      "2. Convert from Orvell to ORV [P]lus format, or ORV Plus to",
      "   ORV format [X];",
      "",
      "3. Create a tests/assignments [T]emplate file from an .ORX or .ORP data",
      "   file;",
      "",
      "4. Import a student roster in text format and create an .OR[X] or OR[P]",
      "   data file (source file must have an .ROS suffix);",
      "",
      "5. [E]xport a student roster in System Data Format, creating an .ROS",
      "   roster file ([C] exports in comma delimited format);",
      "",
      "6. Read all .ORX and .ORP files in the specified subdirectory and gen-",
      "   erate a [F]inal report for every student;",
      "",
      "",
      "   [Select appropriate switch a/r/s/d/p/x/t/e/c/f] ",
  };
  return lines;
}

void choose_job_from_menu(RunContext& ctx) {
  Console& console = ctx.console;
  console.set_colour(COLOUR_LIGHT_CYAN);
  const auto& lines = menu_lines();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) console.print_line(lines[i]);
  console.print(lines.back());
  console.show_cursor(true);
  int no_default = 0;
  const int key = read_key(console, no_default);
  console.show_cursor(false);
  console.end_line();
  const bool known = key > 0 && key < 128 &&
                     SWITCH_LETTERS.find(static_cast<char>(key)) != std::string_view::npos;
  if (!known || !apply_switch(ctx.settings, static_cast<char>(key), /*from_menu=*/true)) {
    console.beep();
    finish_run(console);
  }
}

void check_before_collecting(RunContext& ctx) {
  const int code = job_code(ctx.settings.job);
  if (code >= 4 && code <= 8 && ctx.settings.file_spec.find(".*") != std::string::npos)
    refuse(ctx, "You must specify a file suffix when using the x, p, or t switch.");
}

}  // namespace orvu
