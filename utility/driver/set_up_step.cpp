#include "utility/driver/set_up_step.h"

#include <optional>

#include "platform/child_process.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"
#include "utility/base/shell_text.h"

namespace orvu {
namespace {

// A final report cannot run without its set-up file and REPORT.CFG: the run ends here,
// before any course file is read, so no file is left behind.
[[noreturn]] void abort_report(Console& console, const std::string& message) {
  console.set_colour(COLOUR_LIGHT_RED);
  console.print_line(message);
  console.beep();
  finish_run(console);
}

// Where ORVU's documents are installed, below the folder above its program's own.
constexpr std::string_view SAMPLES_FOLDER = "share/doc/orvu/samples";

// The sample REPORT.CFG of ORVU's documents as they are installed beside the program
// (PREFIX/share/doc/orvu/samples for PREFIX/bin/orvu), when it is there.
std::optional<std::string> sample_report_config(platform::FileSystem& files) {
  const std::optional<std::string> programs = platform::own_folder();
  if (!programs) return std::nullopt;
  const std::size_t slash = programs->rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string path =
      platform::text_from_system(programs->substr(0, slash + 1) + std::string(SAMPLES_FOLDER) +
                                 '/' + std::string(REPORT_CONFIG_FILE_NAME));
  if (!files.exists(path)) return std::nullopt;
  return path;
}

// No REPORT.CFG beside the course files: where a sample is, and where the manual explains
// its options.
[[noreturn]] void no_report_config(platform::FileSystem& files, Console& console,
                                   const std::string& dir) {
  console.set_colour(COLOUR_LIGHT_RED);
  console.print_line("Aborting, no " + dir + std::string(REPORT_CONFIG_FILE_NAME) + " file found.");
  console.set_colour(COLOUR_NORMAL);
  if (const auto sample = sample_report_config(files)) {
    const std::string folder = folder_for_shell(files, dir);
    console.print_line("Copy ORVU's sample and change it to suit:");
    console.end_line();
    console.print_line("cp " + shell_quoted(*sample) + " " +
                       (folder.empty() ? std::string(".") : shell_quoted(folder)));
    console.end_line();
  } else {
    console.print_line("ORVU's sample is in " + std::string(SAMPLES_FOLDER) +
                       " where it is installed.");
  }
  console.print_line("The manual's chapter \"The REPORT.CFG file\" explains it (man orvu).");
  console.beep();
  finish_run(console);
}

bool can_open(platform::FileSystem& files, const std::string& path) {
  auto file = files.open_read(path);
  if (!file) return false;
  file->close();
  return true;
}

// The next key of the name. Keys already typed (or pasted) are taken as they come, so that
// none of a name is lost; only when none is waiting does the countdown question start.
KeyAnswer next_name_key(Console& console) {
  const auto pending = console.keys().poll();
  if (!pending) return read_key(console, KEY_ENTER);
  if (pending->extended()) return {KEY_NONE, pending->scan};
  if (pending->code == KEY_CTRL_C && console.keys().interactive())
    end_run(console, EXIT_INTERRUPTED);
  return {pending->code};
}

// The teacher's name as it is typed. On a screen the name is edited in place on its line;
// through a pipe only the result is shown, so that a script's log holds the name and no
// editing (a person typing at a terminal meanwhile sees the editing there).
void show_name_typing(Console& console, bool screen, const std::string& text) {
  if (screen) {
    console.print(text);
  } else {
    console.show_typing(text);
  }
}

// The name typed so far, written again over its line with `erase` blanks after it.
void redraw_name(Console& console, bool screen, const std::string& typed, std::size_t erase) {
  show_name_typing(console, screen, "\r" + typed + std::string(erase, ' ') + "\r" + typed);
}

// The name as the user types it up to Enter, or up to Esc on an empty name (Esc empties a
// name); empty when the countdown runs out.
std::string type_name(Console& console, bool screen) {
  std::string typed;
  while (true) {
    const KeyAnswer answer = next_name_key(console);
    const int key = answer.code;
    if (answer.timed_out) return "";
    // Every character of the course files' code page can be typed (ô and é are single
    // bytes there); one the code page lacks comes as a key of no character, and beeps.
    if (key >= 32 && key != 127 && typed.size() < static_cast<std::size_t>(TEACHER_NAME_WIDTH)) {
      typed += static_cast<char>(key);
      show_name_typing(console, screen, std::string(1, static_cast<char>(key)));
    } else if (key == 8 && !typed.empty()) {
      typed.pop_back();
      redraw_name(console, screen, typed, 2);
    } else if (key == KEY_ESC) {
      if (typed.empty()) return typed;
      typed.clear();
      redraw_name(console, screen, typed, TEACHER_NAME_WIDTH);
    } else if (key == KEY_ENTER) {
      return typed;
    } else {
      console.beep();
      // A function or cursor key was echoed on a line of its own: show the name so far
      // again where typing goes on.
      if (key == KEY_NONE) redraw_name(console, screen, typed, 0);
    }
  }
}

}  // namespace

SetUpData read_set_up_file(platform::FileSystem& files, Console& console,
                           std::string_view source_dir, SetUpNeed need) {
  SetUpFile found = load_set_up_file(files, source_dir);
  const std::string dir(source_dir);
  if (need == SetUpNeed::Report) {
    if (found.status == SetUpStatus::Missing) {
      abort_report(console, "Aborting, no " + std::string(SET_UP_FILE_NAME) + " or " +
                                std::string(SET_UP_FILE_NAME_PLUS) + " file found.");
    }
    if (!can_open(files, dir + std::string(REPORT_CONFIG_FILE_NAME)))
      no_report_config(files, console, dir);
    if (found.status == SetUpStatus::Unreadable) {
      abort_report(console, "Aborting, can't read " + dir + found.file_name + " file.");
    }
    return found.data;
  }
  // The exports need the set-up file for the teacher's name only; without it they ask.
  if (found.status != SetUpStatus::Read || found.data.teacher_name.empty()) {
    found.data.teacher_name = ask_teacher_name(console);
  }
  return found.data;
}

std::string ask_teacher_name(Console& console) {
  console.print_line("Teacher name not found. Type in a name or press Esc/Enter to leave blank:");
  console.end_line();
  const bool screen = console.is_screen();
  redraw_name(console, screen, "", TEACHER_NAME_WIDTH);
  console.show_cursor(true);
  const std::string typed = type_name(console, screen);
  console.show_cursor(false);
  // The editing shown to a person at a terminal gives way to the result.
  if (!screen) console.show_typing("\r" + std::string(TEACHER_NAME_WIDTH, ' ') + "\r");
  if (!typed.empty()) {
    if (!screen) console.print(typed);
    return typed;
  }
  console.print_line("No teacher name.");
  return "";
}

}  // namespace orvu
