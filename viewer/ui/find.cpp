#include "viewer/ui/find.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/file_system.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

namespace {

constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;
constexpr std::uint8_t YELLOW_ON_BLACK = 0x0E;

constexpr std::string_view TEXT_PROMPT = "Text to find: ";
constexpr std::string_view SCOPE_QUESTION = " <G>lobal or <L>ocal search? ";
constexpr std::string_view SEARCHING = " Searching (    ) ";
constexpr int PROGRESS_COLUMN = 13;  // inside the parentheses

// " <G>lobal or <L>ocal search? G": G or L answers, Enter keeps the scope shown. Nothing
// on Esc (or when the keys ran out).
std::optional<bool> ask_scope(Viewer& viewer, bool global) {
  Screen& screen = viewer.screen();
  std::string shown(SCOPE_QUESTION);
  shown += global ? "G " : "L ";
  const std::function<void()> draw = [&] {
    viewer.show_question(shown, static_cast<int>(SCOPE_QUESTION.size()) + 1);
  };
  draw();
  std::optional<bool> answer;
  while (std::optional<platform::Key> key = viewer.wait_prompt_key(draw)) {
    if (key->extended()) continue;
    const std::uint8_t code = fold_key_code(key->code);
    if (code == KEY_ESC) break;
    if (code == KEY_ENTER || code == 'G' || code == 'L') {
      answer = code == KEY_ENTER ? global : code == 'G';
      break;
    }
  }
  screen.cursor_hidden();
  screen.set_text_attr(viewer.text_attr());
  viewer.draw_status_rows();
  return answer;
}

// Where a found text starts on the screen, from its 1-based position in the line's
// expansion (without emphasis): past the margin of a text line, less what the screen does
// not show (a leading "-C-" or launch tag, soft page breaks before it) and the shift.
int mark_column(Viewer& viewer, int line, std::string_view expanded, std::size_t position) {
  const DocumentStore& store = viewer.store();
  const int shift = viewer.state().shift;
  if (store.line_kind(line) == LineKind::Run) return static_cast<int>(position) - shift;
  std::size_t hidden = 0;
  if (expanded.starts_with(SCREEN_ONLY_MARK)) {
    hidden = SCREEN_ONLY_MARK.size();
  } else if (expanded.starts_with(LAUNCH_TAG_START)) {
    const std::size_t close = expanded.find(']', LAUNCH_TAG_START.size());
    if (close != std::string_view::npos) hidden = close + 1;
  }
  const std::size_t before = position - 1;
  const auto tildes = hidden < before ? std::count(expanded.begin() + static_cast<long>(hidden),
                                                   expanded.begin() + static_cast<long>(before),
                                                   static_cast<char>(SOFT_PAGE_BREAK))
                                      : 0;
  return store.margin() + static_cast<int>(position) - static_cast<int>(hidden) -
         static_cast<int>(tildes) - shift;
}

void show_unsuccessful(Viewer& viewer, platform::Clock& clock, bool repeating, bool global) {
  const std::string message = unsuccessful_message(repeating, global);
  viewer.put_key_line("", viewer.text_attr());
  viewer.put_key_line(message, YELLOW_ON_BLACK, KeyLineRest::Kept,
                      key_line_centred_column(message));
  viewer.screen().present();
  clock.sleep(UNSUCCESSFUL_SECONDS);
}

// F's questions: the text, then the scope, which sets the range. False when the user did
// not give them (Esc), and the search does not go on.
bool ask_search(Viewer& viewer, FindState& state, PageUpdate& update) {
  const DocumentStore& store = viewer.store();
  PromptAnswer answer = viewer.prompt_line(TEXT_PROMPT, state.text);
  state.text = std::move(answer.text);
  // Enter from now on repeats this search, unless the text was not given.
  update.repeat_on_enter = !answer.escaped;
  if (answer.escaped) return false;
  state.folded = platform::upper_letters(state.text);
  std::optional<bool> global = ask_scope(viewer, state.global);
  if (!global) return false;
  state.global = *global;
  if (state.global) {
    state.range_start = 1;
    state.range_end = store.line_count();
  } else {
    state.range_start = store.section_start_of(viewer.state().top);
    state.range_end = store.section_end_of(viewer.state().top);
  }
  return true;
}

// How a search through the range ended.
enum class SearchEnd { Found, NotFound, Stopped };

struct SearchResult {
  SearchEnd end = SearchEnd::NotFound;
  int line = 0;        // the line that holds the text
  std::size_t at = 0;  // where in the line's expansion, from 0
  std::string text;    // the line's expansion, without emphasis
};

// How far the search has got through the range when it comes to line c, in the parentheses
// of " Searching (    ) ".
void show_progress(Viewer& viewer, const FindState& state, int c) {
  const long long range_lines = std::max(1, state.range_end - state.range_start + 1);
  const long long done = std::max(0, c - state.range_start);
  const long long percent = std::min(100LL, (200 * done + range_lines) / (2 * range_lines));
  viewer.put_key_line(pad_left(percent, 3) + "%", viewer.state().prompt_attr, KeyLineRest::Kept,
                      PROGRESS_COLUMN);
}

// The search, line by line, with its progress on the key line; Esc stops it.
SearchResult search_range(Viewer& viewer, const FindState& state, bool repeating) {
  const DocumentStore& store = viewer.store();
  // On the key line as it is after the questions: the terminal may have a new height by now.
  viewer.put_key_line(SEARCHING, viewer.state().prompt_attr);
  // A repeat goes on after the last match, but never before the range: a local search
  // stays in its section also when the last match lay elsewhere (or there was none).
  int c = repeating ? std::max(state.resume, state.range_start)
                    : (state.global ? 1 : state.range_start);
  bool first_round = repeating;
  LineBuffer buffer;
  SearchResult result;
  for (; c <= state.range_end; ++c) {
    if (!first_round && c % FIND_PROGRESS_LINES == 0) {
      if (std::optional<platform::Key> key = viewer.screen().poll_key();
          key && !key->extended() && key->code == KEY_ESC) {
        result.end = SearchEnd::Stopped;
        return result;
      }
      show_progress(viewer, state, c);
    }
    first_round = false;
    const std::size_t n = store.expand_line(c, false, buffer);
    // An empty text is found nowhere.
    if (state.folded.empty()) continue;
    result.text.assign(buffer.data(), n);
    const std::size_t at = platform::upper_letters(result.text).find(state.folded);
    if (at != std::string::npos) {
      result.end = SearchEnd::Found;
      result.line = c;
      result.at = at;
      return result;
    }
  }
  return result;
}

}  // namespace

std::string unsuccessful_message(bool repeating, bool global) {
  if (repeating) {
    return global ? "- Repeat (global) search unsuccessful -"
                  : "- Repeat (local) search unsuccessful -";
  }
  return global ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
}

PageUpdate find_text(Viewer& viewer, FindState& state, platform::Clock& clock, bool repeating) {
  PageUpdate update;
  if (!repeating && !ask_search(viewer, state, update)) return update;
  const SearchResult found = search_range(viewer, state, repeating);
  if (found.end == SearchEnd::Stopped) {
    // The page stays as it was.
    update.redraw_text = true;
    return update;
  }
  if (found.end == SearchEnd::NotFound) {
    show_unsuccessful(viewer, clock, repeating, state.global);
    return update;
  }
  const int next = found.line + 1;
  state.resume = next;
  update.top = next > FOUND_ROW - 1 ? next - (FOUND_ROW - 1) : 1;
  update.mark = TextMark{found.line, mark_column(viewer, found.line, found.text, found.at + 1),
                         static_cast<int>(state.folded.size())};
  return update;
}

}  // namespace orvuman
