#include "utility/driver/command_line.h"

#include <cctype>

#include "platform/file_system.h"
#include "utility/base/console_helpers.h"
#include "utility/driver/help_screens.h"

namespace orvu {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string trim(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

bool is_separator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// Everything up to and including the last "\", "/" or ":" of a path.
std::string directory_part(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (is_separator(path[i - 1])) return std::string(path.substr(0, i));
  return "";
}

// A path that begins with "." ("..\\X", ".HIDDEN"): the parent shorthand DOS users were asked
// not to use. A leading "./" is the current folder and no shorthand, and is passed over
// ("./../X" is one).
bool is_parent_shorthand(std::string_view path) {
  while (path.size() >= 2 && path[0] == '.' && (path[1] == '/' || path[1] == '\\'))
    path.remove_prefix(2);
  return !path.empty() && path[0] == '.';
}

// The switch text after the blank: "/" and "-" count as blanks, so /a, -a and a agree.
std::string switch_text_of(std::string_view text) {
  std::string s = platform::dos_upper(text);
  for (char& c : s)
    if (c == '/' || c == '-') c = ' ';
  return trim(s);
}

bool is_switch(std::string_view switch_text) {
  return switch_text.size() == 1 && job_for_letter(switch_text[0], false) != nullptr;
}

void refuse(RunContext& ctx, const std::string& message) {
  ctx.console.end_line();
  ctx.console.print_line(message);
  finish_run(ctx.console);
}

// Steps shared by both forms of the command line, once the file pattern is split off.
void take_switch(RunContext& ctx, const std::string& pattern, const std::string& switch_text) {
  RunSettings& s = ctx.settings;
  const JobRow* row = is_switch(switch_text) ? job_for_letter(switch_text[0], false) : nullptr;
  if (row && row->needs_suffix && pattern.find(".*") != std::string::npos) {
    refuse(ctx, "You must specify a file suffix when using the `" + switch_text + "' switch.");
  }
  if (is_switch(switch_text)) apply_switch(s, switch_text[0], /*from_menu=*/false);
}

// Whether the pattern is the name of an existing folder (with or without a separator at the
// end) rather than of files: no wild cards, and no ordinary file of that name.
bool names_folder(RunContext& ctx, const std::string& pattern) {
  if (pattern.find_first_of("*?") != std::string::npos) return false;
  if (is_separator(pattern.back())) return ctx.files.is_directory(pattern);
  return !ctx.files.exists(pattern) && ctx.files.is_directory(pattern);
}

// Normalised directory text for telling whether two named files share a directory.
std::string same_dir_key(std::string_view path) {
  std::string dir = platform::dos_upper(directory_part(path));
  for (char& c : dir)
    if (c == '\\') c = '/';
  return dir;
}

std::string name_part(std::string_view path) {
  return std::string(path.substr(directory_part(path).size()));
}

std::string suffix_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? "" : platform::dos_upper(name.substr(dot + 1));
}

// The shell-expanded form: true when the arguments were taken as a list of named files.
bool take_named_files(RunContext& ctx, const std::vector<std::string>& args) {
  const std::size_t n = args.size();
  if (n < 2) return false;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (!args[i].empty() && ctx.files.exists(args[i])) continue;
    // Files named, then one that is none, then a switch: a pattern the shell found no file
    // for (orvu *.ORP *.ROS x in a folder without rosters) sits among the names.
    if (i > 0 && n >= 3 && is_switch(switch_text_of(args[n - 1])) &&
        !is_switch(switch_text_of(args[i])))
      refuse(ctx, "`" + args[i] + "' names no file here; a list of names (as the shell makes" +
                      " of *.ORX) must name files only.");
    return false;
  }
  const std::string last_switch = switch_text_of(args[n - 1]);
  const bool last_is_file = !is_switch(last_switch) && ctx.files.exists(args[n - 1]);
  if (n == 2 && !last_is_file) return false;  // "MATH.ORX a": the ordinary form

  const std::size_t file_count = last_is_file ? n : n - 1;
  const std::string dir = same_dir_key(args[0]);
  for (std::size_t i = 1; i < file_count; ++i) {
    if (same_dir_key(args[i]) != dir)
      refuse(ctx, "Files named one by one must all be in the same directory.");
  }
  if (is_parent_shorthand(args[0])) refuse(ctx, "Please do not use parent shorthand.");

  RunSettings& s = ctx.settings;
  // The folders are the system's, shown as typed; only the file names are DOS names.
  s.source_dir = directory_part(args[0]);
  const std::string first_suffix = suffix_of(name_part(args[0]));
  std::string common_suffix = first_suffix;
  std::string other_kind;  // the first file whose suffix differs from the first file's
  for (std::size_t i = 0; i < file_count; ++i) {
    const std::string name = name_part(args[i]);
    // A DOS name in capitals, as DOS gave it; another as typed, for the line that says ORVU
    // cannot select it.
    s.named_files.push_back(platform::is_8_3_name(name) ? platform::dos_upper(name) : name);
    if (suffix_of(name) == first_suffix) continue;
    if (other_kind.empty()) other_kind = s.named_files.back();
    common_suffix = "*";
  }
  const JobRow* row =
      is_switch(last_switch) && !last_is_file ? job_for_letter(last_switch[0], false) : nullptr;
  if (row && row->needs_suffix && !other_kind.empty()) {
    // Course files and rosters named together (orvu *.ORP *.ROS x): each kind is a job of
    // its own, so say that rather than that a suffix is missing.
    ctx.console.end_line();
    ctx.console.print_line("The `" + last_switch + "' switch takes one kind of file at a time: " +
                           s.named_files.front() + " and " + other_kind);
    ctx.console.print_line("have different suffixes. Name each kind in a run of its own.");
    finish_run(ctx.console);
  }
  // The pattern the user would have typed to select these files.
  s.file_spec = common_suffix.empty() ? "*" : "*." + common_suffix;
  take_switch(ctx, s.source_dir + s.file_spec, last_is_file ? "" : last_switch);
  return true;
}

// The file pattern and the words after it, as given: the first argument is the pattern
// whole, blanks and all, since only its file name is a DOS name and its folders are the
// system's ("My Marks/*.ORX"). Only when it names nothing on the disk and its file name
// holds a blank is it the DOS command tail in one piece ("*.ORX a"), split at that blank.
struct Arguments {
  std::string pattern;
  std::vector<std::string> switch_words;  // as typed, each trimmed; none empty
};

Arguments split_arguments(RunContext& ctx, const std::vector<std::string>& args) {
  Arguments given;
  std::size_t first = 0;
  while (first < args.size() && trim(args[first]).empty()) ++first;
  given.pattern = first < args.size() ? trim(args[first]) : "";
  const std::string upper = platform::dos_upper(given.pattern);
  const std::size_t name_at = directory_part(given.pattern).size();
  const std::size_t blank = given.pattern.find_first_of(" \t", name_at);
  if (blank != std::string::npos && !ctx.files.exists(upper) && !ctx.files.is_directory(upper)) {
    given.switch_words.push_back(trim(given.pattern.substr(blank)));
    given.pattern.resize(blank);
  }
  for (std::size_t i = first + 1; i < args.size(); ++i) {
    const std::string word = trim(args[i]);
    if (!word.empty()) given.switch_words.push_back(word);
  }
  return given;
}

// A switch ORVU does not have: said on a line of its own before the menu asks for one.
void say_not_understood(RunContext& ctx, const std::vector<std::string>& words) {
  Console& console = ctx.console;
  console.end_line();
  console.set_colour(COLOUR_LIGHT_RED);
  const bool first_is_switch = !words.empty() && is_switch(switch_text_of(words.front()));
  if (first_is_switch && words.size() > 1) {
    console.print_line("ORVU takes one switch: `" + words[1] + "' after `" + words.front() +
                       "' was not understood.");
  } else if (words.size() > 1) {
    console.print_line("ORVU takes one file pattern, then one switch: `" + words.front() +
                       "' was not understood.");
  } else {
    console.print_line("ORVU has no switch `" + words.front() + "'; choose one from the menu.");
  }
  console.set_colour(COLOUR_NORMAL);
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
  if (tail.empty()) {
    ctx.progress.help_shown = true;
    usage_screens(ctx.console);
  }
  if (is_parent_shorthand(tail)) refuse(ctx, "Please do not use parent shorthand.");

  const Arguments given = split_arguments(ctx, args);
  std::string switch_text;
  for (const std::string& word : given.switch_words) switch_text += " " + word;
  switch_text = switch_text_of(switch_text);

  RunSettings& s = ctx.settings;
  // The folders are the system's, shown as typed (found on the disk whatever their case);
  // only the file name is a DOS name, in capitals.
  s.source_dir = directory_part(given.pattern);
  s.file_spec = platform::dos_upper(given.pattern.substr(s.source_dir.size()));
  if (names_folder(ctx, platform::dos_upper(given.pattern))) {
    // MARKS and MARKS\ mean every file in the folder, as MARKS\*.* does, with the same
    // refusals for the jobs that need a file suffix.
    s.source_dir = given.pattern;
    if (!is_separator(s.source_dir.back())) s.source_dir += '/';
    s.file_spec = "*.*";
  }
  take_switch(ctx, s.source_dir + s.file_spec, switch_text);
  if (!switch_text.empty() && !is_switch(switch_text)) say_not_understood(ctx, given.switch_words);
}

const std::vector<std::string>& menu_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> all = {""};
    for (const MenuItem& item : menu_items()) {
      all.insert(all.end(), item.lines.begin(), item.lines.end());
      all.push_back("");
    }
    // The prompt offers each job's letters once, in the table's order.
    std::string offered;
    for (const JobRow& row : job_table()) {
      for (char c : row.letters) {
        const char shown = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (offered.find(shown) != std::string::npos) continue;
        if (!offered.empty()) offered += '/';
        offered += shown;
      }
    }
    all.push_back("");
    all.push_back("   [Select appropriate switch " + offered + "] ");
    return all;
  }();
  return lines;
}

void choose_job_from_menu(RunContext& ctx) {
  Console& console = ctx.console;
  console.set_colour(COLOUR_LIGHT_CYAN);
  const auto& lines = menu_lines();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) console.print_line(lines[i]);
  console.print(lines.back());
  console.show_cursor(true);
  if (console.keys().at_end()) {
    // A script whose answers have run out: no key will choose a job.
    console.end_line();
    console.end_line();
    console.set_colour(COLOUR_LIGHT_RED);
    console.print_line("No switch was chosen (the input has ended); nothing was done.");
    finish_run(console);
  }
  const int key = read_key(console, 0).code;
  console.show_cursor(false);
  console.end_line();
  const bool known = key > 0 && key < 128 && job_for_letter(static_cast<char>(key), false);
  if (!known || !apply_switch(ctx.settings, static_cast<char>(key), /*from_menu=*/true)) {
    console.beep();
    console.set_colour(COLOUR_LIGHT_RED);
    console.print_line(key > 0
                           ? "`" + std::string(1, static_cast<char>(key)) +
                                 "' is not one of the switches; nothing was done."
                           : std::string("That key is not one of the switches; nothing was done."));
    finish_run(console);
  }
}

void check_before_collecting(RunContext& ctx) {
  if (job_row(ctx.settings.job).needs_suffix &&
      ctx.settings.file_spec.find(".*") != std::string::npos)
    refuse(ctx, "You must specify a file suffix when using the x, p, or t switch.");
}

}  // namespace orvu
