/*
 * Asks for a range of lines, then turns single lines into the text to put out. The two functions
 * share no state. A printout takes its range from the first and calls the second for each line,
 * skipping those that give nothing.
 */
#include "viewer/ui/output_range.h"

#include <algorithm>
#include <string_view>

#include "viewer/ui/viewer.h"

namespace orvuman {

namespace {

constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;
constexpr std::string_view RANGE_QUESTION =
    " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ";

}  // namespace

std::optional<LineRange> choose_range(Viewer& viewer) {
  Screen& screen = viewer.screen();
  const DocumentStore& store = viewer.store();
  const int top = viewer.state().top;
  // The cursor on the final "S".
  const std::function<void()> draw = [&] {
    viewer.show_question(RANGE_QUESTION, static_cast<int>(RANGE_QUESTION.size()) - 1);
  };
  draw();
  std::optional<LineRange> range;
  while (std::optional<platform::Key> key = viewer.wait_prompt_key(draw)) {
    // Extended keys reuse ordinary codes: an extended 13 would otherwise count as Enter.
    if (key->extended()) continue;
    std::uint8_t code = fold_key_code(key->code);
    if (code == KEY_ESC) break;
    if (code == KEY_ENTER) code = 'S';
    // Must follow the Enter mapping, so that Enter too falls back to the whole manual; the section
    // lookups below then always have a section.
    if (code == 'S' && store.section_count() == 0) code = 'W';
    if (code == 'W') {
      range = LineRange{1, store.line_count()};
    } else if (code == 'S') {
      range = LineRange{store.section_start_of(top), store.section_end_of(top)};
    } else if (code == 'C') {
      range = LineRange{top, std::min(viewer.last_line_on_screen(), store.line_count())};
    } else {
      continue;
    }
    break;
  }
  // Reached on Esc as well as after a choice, so the question never stays on the screen.
  screen.cursor_hidden();
  screen.set_text_attr(viewer.text_attr());
  viewer.draw_status_rows();
  return range;
}

std::optional<std::string> output_line(const DocumentStore& store, int line) {
  std::string text = store.expand_line(line, true);
  // Tested before the margin is added, which would push the mark off the start.
  if (store.line_kind(line) != LineKind::Run && text.starts_with(SCREEN_ONLY_MARK)) {
    return std::nullopt;
  }
  // A negative margin would become a huge size in the cast.
  return std::string(static_cast<std::size_t>(std::max(0, store.margin())), ' ') + text;
}

}  // namespace orvuman
