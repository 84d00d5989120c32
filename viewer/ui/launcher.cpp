#include "viewer/ui/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/child_process.h"
#include "platform/disk_file_system.h"
#include "viewer/launch/run_program.h"
#include "viewer/store/document_store.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

namespace {

constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;
constexpr std::uint8_t KEY_X = 'X';
// A bare foreground colour, passed with a separate background. The names with ON below are whole
// attribute bytes, background in the high four bits: 0x4E is 4 (red) behind 14 (yellow).
constexpr std::uint8_t YELLOW = 14;
constexpr std::uint8_t YELLOW_ON_BLACK = 0x0E;
constexpr std::uint8_t YELLOW_ON_RED = 0x4E;
constexpr std::uint8_t BLACK_ON_CYAN = 0x30;
constexpr std::uint8_t BLACK_ON_GREY = 0x70;

// Exactly 80 characters, so it covers the whole bottom row without clearing it first.
constexpr std::string_view CHOOSE_HINT =
    " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";
constexpr std::string_view RETURN_PROMPT = "Press any key to return to text viewer";
constexpr int OUTCOME_ROW = 10;

bool has_separator(std::string_view name) {
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos;
}

// A file that can be run as a program: a plain file with leave to execute it.
bool is_program(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program named `name` in `folder` ("" the current one), whatever the case of its
// letters: the file of exactly that name first, then the others in name order. A file that
// cannot be run is passed over.
std::optional<std::string> program_in(const std::string& folder, std::string_view name) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  const std::string exact = dir + "/" + std::string(name);
  if (is_program(exact)) return exact;
  std::error_code error;
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string file = entry.path().filename().string();
    if (file != name && platform::same_dos_name(file, name)) others.push_back(std::move(file));
  }
  std::sort(others.begin(), others.end());
  for (const std::string& file : others) {
    if (is_program(dir + "/" + file)) return dir + "/" + file;
  }
  return std::nullopt;
}

// `name` beside ORVUMAN, then along PATH. The current folder is searched only where PATH
// names it (an empty entry or "."), never of itself: a course folder that someone else
// filled cannot choose what a launch line runs.
std::optional<std::string> search_folders(std::string_view name, const ProgramSearch& search) {
  std::vector<std::string> folders = search.own_folders;
  std::string_view path = search.path_variable;
  std::size_t start = 0;
  while (!path.empty() && start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    folders.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& folder : folders) {
    if (std::optional<std::string> found = program_in(folder, name)) return found;
  }
  return std::nullopt;
}

void mark_row(Viewer& viewer, int row) {
  viewer.screen().put_attrs(1, row, viewer.monochrome() ? BLACK_ON_GREY : BLACK_ON_CYAN,
                            SCREEN_COLUMNS);
}

// Which of `lines` the user picks, marked on the screen; nothing on Esc.
std::optional<int> choose_launch_line(Viewer& viewer, const std::vector<int>& lines) {
  const int top = viewer.state().top;
  std::size_t at = 0;
  // A line that a smaller terminal no longer shows is chosen without a mark.
  auto row_of = [&](std::size_t i) { return lines[i] - top + 2; };
  auto shown = [&](std::size_t i) { return row_of(i) <= viewer.state().rows - 1; };
  const std::function<void()> draw = [&] {
    viewer.put_key_line(CHOOSE_HINT, viewer.monochrome() ? BLACK_ON_GREY : YELLOW_ON_RED);
    if (shown(at)) mark_row(viewer, row_of(at));
  };
  draw();
  while (std::optional<platform::Key> key = viewer.wait_prompt_key(draw)) {
    if (key->extended()) {
      const std::uint8_t scan = key->scan;
      if (scan == KEY_ENTER || scan == KEY_ESC || scan == KEY_X) return std::nullopt;
      const bool back = scan == platform::scan::UP || scan == platform::scan::LEFT;
      const bool on = scan == platform::scan::DOWN || scan == platform::scan::RIGHT;
      if (!back && !on) continue;
      if (shown(at)) viewer.draw_line(lines[at], row_of(at));
      at = back ? (at + lines.size() - 1) % lines.size() : (at + 1) % lines.size();
      if (shown(at)) mark_row(viewer, row_of(at));
      continue;
    }
    const std::uint8_t code = fold_key_code(key->code);
    if (code == KEY_ENTER || code == KEY_X) return lines[at];
    if (code == KEY_ESC) return std::nullopt;
  }
  return std::nullopt;
}

// The viewer's screen again, at the terminal's size as it is now.
void take_screen_back(Viewer& viewer) {
  // The terminal has to be the viewer's again before the screen is set up on it; the size comes
  // last, as the window may have changed while the program ran.
  viewer.screen().reclaim_terminal();
  viewer.set_up_screen();
  viewer.follow_terminal_size();
}

void show_outcome(Viewer& viewer, const std::string& program, int result) {
  Screen& screen = viewer.screen();
  std::vector<std::string> lines;
  if (result == RUN_FILE_NOT_FOUND) {
    lines = {program + " not found.  Press any key."};
  } else if (result == RUN_NOT_ENOUGH_MEMORY) {
    lines = {"Not enough memory to run program.", "Consider increasing the availability of",
             "either EMS memory or disk space on current drive.", "Press any key."};
  } else {
    lines = {"Cannot execute " + program + "   Press any key."};
  }
  // A screen of its own, drawn again whole at a new terminal height.
  const std::function<void()> draw = [&] {
    screen.clear_rect(1, 1, SCREEN_COLUMNS, viewer.state().rows, 7, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      screen.put_centred(1, SCREEN_COLUMNS, OUTCOME_ROW + static_cast<int>(i), YELLOW, 0, lines[i]);
    }
  };
  draw();
  viewer.wait_prompt_key(draw);
}

}  // namespace

bool is_launch_line(const DocumentStore& store, int line) {
  return store.line_kind(line) != LineKind::Run &&
         store.expand_line(line, true).starts_with(LAUNCH_TAG_START);
}

LaunchRequest parse_launch_tag(std::string_view text) {
  LaunchRequest request;
  std::size_t i = LAUNCH_TAG_START.size();
  for (int option = 0; option < 2; ++option) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '-') {
      ++i;
      if (i < text.size()) {
        const char letter = static_cast<char>(fold_key_code(static_cast<std::uint8_t>(text[i])));
        if (letter == 'P') request.no_pause = true;
        // "-S" asked to run without swapping the viewer out, which it never is here.
        ++i;
      }
    }
  }
  const std::size_t colon = text.find(':', i);
  if (colon == std::string_view::npos) return request;
  const std::size_t first = colon + 1;
  const std::size_t close = text.find(']', first + 1);
  std::string_view command =
      first < text.size()
          ? text.substr(first, close == std::string_view::npos ? close : close - first)
          : std::string_view();
  const std::size_t space = command.find(' ');
  std::string_view name = command.substr(0, space);
  std::string_view parameters =
      space == std::string_view::npos ? std::string_view() : command.substr(space + 1);
  while (!parameters.empty() && parameters.front() == ' ') parameters.remove_prefix(1);
  request.program = platform::dos_upper(name.substr(0, MAX_PROGRAM_NAME));
  request.parameters = std::string(parameters.substr(0, MAX_PARAMETERS));
  return request;
}

ProgramSearch program_search_from_environment() {
  ProgramSearch search;
  if (const char* path = std::getenv("PATH")) search.path_variable = path;
  if (std::optional<std::string> own = platform::own_folder()) search.own_folders.push_back(*own);
  return search;
}

std::optional<std::string> resolve_program(std::string_view name, const ProgramSearch& search) {
  if (name.empty()) return std::nullopt;
  if (has_separator(name)) {
    // A path the manual spells out is taken as it stands, from the current folder.
    return platform::DiskFileSystem().resolve(name, true);
  }
  if (std::optional<std::string> found = search_folders(name, search)) return found;
  if (name.find('.') != std::string_view::npos) return std::nullopt;
  for (std::string_view suffix : {".com", ".exe"}) {
    if (std::optional<std::string> found =
            search_folders(std::string(name) + std::string(suffix), search)) {
      return found;
    }
  }
  return std::nullopt;
}

void run_launch_request(Viewer& viewer, const LaunchRequest& request, ProgramRunner& runner,
                        const ProgramSearch& search) {
  Screen& screen = viewer.screen();
  viewer.restore_screen();
  screen.release_terminal();
  screen.write_console("Executing " + request.program + "\r\n");
  const std::optional<std::string> path = resolve_program(request.program, search);
  // A name found nowhere is never tried as it stands: the system would look for it in the
  // current folder.
  const int result = path ? runner.run(*path, request.parameters) : RUN_FILE_NOT_FOUND;
  if (result == RUN_OK) {
    if (!request.no_pause) {
      screen.take_keyboard();
      screen.discard_type_ahead();
      // Centred on the bottom row, the program's output above it left as it is.
      const int column = static_cast<int>(SCREEN_COLUMNS - RETURN_PROMPT.size()) / 2 + 1;
      screen.show_console_prompt(column, RETURN_PROMPT, YELLOW_ON_BLACK);
      viewer.wait_prompt_key();
      screen.clear_console_prompt();
    }
    take_screen_back(viewer);
    return;
  }
  take_screen_back(viewer);
  show_outcome(viewer, request.program, result);
}

PageUpdate open_launcher(Viewer& viewer, ProgramRunner& runner, const ProgramSearch& search) {
  const DocumentStore& store = viewer.store();
  const int last = std::min(viewer.last_line_on_screen(), store.line_count());
  std::vector<int> lines;
  for (int line = viewer.state().top; line <= last; ++line) {
    if (is_launch_line(store, line)) lines.push_back(line);
  }
  if (lines.empty()) return {};
  std::optional<int> chosen = lines.size() == 1 ? lines.front() : choose_launch_line(viewer, lines);
  if (chosen) {
    run_launch_request(viewer, parse_launch_tag(store.expand_line(*chosen, true)), runner, search);
  }
  return PageUpdate::redraw();
}

}  // namespace orvuman
