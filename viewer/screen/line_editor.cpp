#include "viewer/screen/line_editor.h"

#include <algorithm>

namespace orvuman {

namespace {

constexpr std::uint8_t KEY_BACKSPACE = 8;
constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;

// The characters a user may type into a field: blank to "}", and every character of the
// code page above DEL (the accented letters, typed as UTF-8, arrive as their bytes). The
// tilde is the manual's markup character and is refused, as is DEL.
bool typeable(std::uint8_t c) {
  return (c >= 0x20 && c <= 0x7D) || c >= 0x80;
}

}  // namespace

InputResult input_field(Screen& screen, int x, int y, int width, std::string_view prompt,
                        std::string_view text) {
  width = std::clamp(width, 1, SCREEN_COLUMNS);
  const std::uint8_t console_attr = screen.text_attr();
  const std::uint8_t prompt_attr = static_cast<std::uint8_t>((console_attr & 0xF0) | 0x0F);
  const bool mono = screen.display_kind() == DisplayKind::Monochrome;
  const std::uint8_t field_attr = mono ? make_attr(0, 7) : make_attr(15, 1);
  const int f = x + static_cast<int>(prompt.size());

  screen.put_text(x, y, prompt_attr, prompt);
  screen.put_text(f, y, field_attr, repeat_char(' ', width));

  // The field never holds more than its width; a longer starting text is shown cut, and
  // Esc still gives it back whole.
  std::string t(text.substr(0, static_cast<std::size_t>(width)));
  auto length = [&] { return static_cast<int>(t.size()); };
  auto redraw = [&] { screen.put_text(f, y, field_attr, t + repeat_char(' ', width - length())); };
  int i = std::min(length() + 1, width);
  redraw();
  screen.cursor_normal();

  InputResult result;
  bool first = true;
  for (;;) {
    screen.goto_xy(f + i - 1, y);
    std::optional<platform::Key> got = screen.get_key();
    if (!got) {
      result.input_ended = true;
      result.end_key = platform::ordinary_key(KEY_ESC);
      t = std::string(text);
      break;
    }
    const platform::Key k = *got;
    const bool first_key = first;
    first = false;
    if (!k.extended()) {
      const std::uint8_t c = k.code;
      if (c == KEY_ENTER) {
        result.end_key = k;
        break;
      }
      if (c == KEY_ESC) {
        result.end_key = k;
        t = std::string(text);
        screen.put_text(
            f, y, field_attr,
            t.substr(0, static_cast<std::size_t>(width)) + repeat_char(' ', width - length()));
        break;
      }
      if (c == KEY_BACKSPACE) {
        if (i > 1) {
          if (i - 2 < length()) t.erase(static_cast<std::size_t>(i - 2), 1);
          --i;
          redraw();
        }
        continue;
      }
      if (!typeable(c)) continue;
      if (first_key) {
        t.clear();
        i = 1;
        redraw();
      }
      if (screen.insert_mode()) {
        if (length() >= width) continue;
        t.insert(t.begin() + (i - 1), static_cast<char>(c));
      } else if (i <= length()) {
        t[static_cast<std::size_t>(i - 1)] = static_cast<char>(c);
      } else {
        t.push_back(static_cast<char>(c));
      }
      redraw();
      if (i < width) ++i;
      continue;
    }
    switch (k.scan) {
      case platform::scan::UP:
      case platform::scan::DOWN:
        result.end_key = k;
        break;
      case platform::scan::DEL:
        if (i <= length()) {
          t.erase(static_cast<std::size_t>(i - 1), 1);
          redraw();
        }
        continue;
      case platform::scan::INS:
        screen.set_insert_mode(!screen.insert_mode());
        continue;
      case platform::scan::LEFT:
        if (i > 1) --i;
        continue;
      case platform::scan::RIGHT:
        if (i < width && i <= length()) ++i;
        continue;
      case platform::scan::HOME:
        i = 1;
        continue;
      case platform::scan::END:
        i = std::min(length() + 1, width);
        continue;
      case platform::scan::NOT_IN_CODE_PAGE:  // a character the code page lacks
        screen.beep();
        continue;
      default:
        continue;
    }
    break;
  }

  result.text = t;
  screen.set_text_attr(console_attr);
  std::string shown = std::string(prompt) + result.text;
  shown += repeat_char(' ', width - static_cast<int>(result.text.size()));
  screen.put_text(x, y, console_attr, shown);
  screen.goto_xy(x + static_cast<int>(shown.size()), y);
  return result;
}

}  // namespace orvuman
