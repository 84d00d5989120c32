/*
 * Edits one line of text in a fixed field on the screen. run draws prompt and field, then hands
 * each key to take_ordinary or take_extended until one of them returns true, and show_result
 * repaints the line in the console's colours. The handlers share the text t_ and the cursor place
 * i_, which counts from 1 and may stand one cell past the text but never beyond the field. While
 * keys are being taken t_ is no longer than width_; an Esc can make it longer, but it also ends
 * the loop.
 */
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
  return LineEditor(screen, x, y, width, prompt, text).run();
}

// The initialisers build on one another in the order the class declares its members: console_attr_
// before prompt_attr_, width_ before t_. The prompt keeps the console's background, so 0x40 gives
// 0x4F.
LineEditor::LineEditor(Screen& screen, int x, int y, int width, std::string_view prompt,
                       std::string_view text)
    : screen_(screen),
      x_(x),
      y_(y),
      width_(std::clamp(width, 1, SCREEN_COLUMNS)),
      prompt_(prompt),
      start_text_(text),
      console_attr_(screen.text_attr()),
      prompt_attr_(static_cast<std::uint8_t>((console_attr_ & 0xF0) | 0x0F)),
      field_attr_(screen.display_kind() == DisplayKind::Monochrome ? make_attr(0, 7)
                                                                   : make_attr(15, 1)),
      f_(x + static_cast<int>(prompt.size())),
      // The field never holds more than its width; a longer starting text is shown cut, and
      // Esc still gives it back whole.
      t_(text.substr(0, static_cast<std::size_t>(width_))) {
  // The cursor starts after the text, or on the last cell when the field is full: 3 characters in
  // 10 cells give 4, 5 in 5 give 5.
  i_ = std::min(length() + 1, width_);
}

void LineEditor::draw_prompt() {
  screen_.put_text(x_, y_, prompt_attr_, prompt_);
}

void LineEditor::draw_field() {
  screen_.put_text(f_, y_, field_attr_, t_ + repeat_char(' ', width_ - length()));
}

// May be called while run waits for a key: run reads y_ afresh on each pass, so the next cursor
// move and the final repaint use the new row. Outside run only the row is noted.
void LineEditor::move_to_row(int y) {
  y_ = y;
  if (!running_) return;
  draw_prompt();
  draw_field();
  screen_.goto_xy(f_ + i_ - 1, y_);
}

InputResult LineEditor::run() {
  running_ = true;
  draw_prompt();
  draw_field();
  screen_.cursor_normal();

  InputResult result;
  bool first = true;
  for (;;) {
    screen_.goto_xy(f_ + i_ - 1, y_);
    std::optional<platform::Key> got = screen_.get_key();
    if (!got) {
      result.input_ended = true;
      result.end_key = platform::ordinary_key(KEY_ESC);
      t_ = start_text_;
      break;
    }
    const platform::Key k = *got;
    // Whatever the first key is, it uses up the chance to replace the starting text; after Left or
    // an ignored key, typing edits that text instead.
    const bool first_key = first;
    first = false;
    const bool ends = k.extended() ? take_extended(k.scan) : take_ordinary(k.code, first_key);
    if (ends) {
      result.end_key = k;
      break;
    }
  }
  running_ = false;

  result.text = t_;
  show_result(result.text);
  return result;
}

bool LineEditor::take_ordinary(std::uint8_t c, bool first_key) {
  if (c == KEY_ENTER) return true;
  if (c == KEY_ESC) {
    t_ = start_text_;
    screen_.put_text(
        f_, y_, field_attr_,
        t_.substr(0, static_cast<std::size_t>(width_)) + repeat_char(' ', width_ - length()));
    return true;
  }
  if (c == KEY_BACKSPACE) {
    if (i_ > 1) {
      // The character before the cursor has index i_ - 2: in "abc" with the cursor at 4, index 2
      // goes and the cursor moves to 3.
      if (i_ - 2 < length()) t_.erase(static_cast<std::size_t>(i_ - 2), 1);
      --i_;
      draw_field();
    }
    return false;
  }
  if (typeable(c)) type(c, first_key);
  return false;
}

void LineEditor::type(std::uint8_t c, bool first_key) {
  // The first key typed replaces the starting text.
  if (first_key) {
    t_.clear();
    i_ = 1;
    draw_field();
  }
  if (screen_.insert_mode()) {
    if (length() >= width_) return;
    t_.insert(t_.begin() + (i_ - 1), static_cast<char>(c));
  } else if (i_ <= length()) {
    t_[static_cast<std::size_t>(i_ - 1)] = static_cast<char>(c);
  } else {
    // The cursor is past the text but within the field, so length() is below width_ here and the
    // text cannot outgrow the field.
    t_.push_back(static_cast<char>(c));
  }
  draw_field();
  // On the last cell the cursor stays put, so further overwriting replaces that same character.
  if (i_ < width_) ++i_;
}

bool LineEditor::take_extended(std::uint8_t scan) {
  switch (scan) {
    case platform::scan::UP:
    case platform::scan::DOWN:
      return true;
    case platform::scan::DEL:
      if (i_ <= length()) {
        t_.erase(static_cast<std::size_t>(i_ - 1), 1);
        draw_field();
      }
      break;
    case platform::scan::INS:
      screen_.set_insert_mode(!screen_.insert_mode());
      break;
    case platform::scan::LEFT:
      if (i_ > 1) --i_;
      break;
    case platform::scan::RIGHT:
      // One cell past the last character is as far as Right goes, so no gap can arise between the
      // text and a typed character.
      if (i_ < width_ && i_ <= length()) ++i_;
      break;
    case platform::scan::HOME:
      i_ = 1;
      break;
    case platform::scan::END:
      i_ = std::min(length() + 1, width_);
      break;
    case platform::scan::NOT_IN_CODE_PAGE:  // a character the code page lacks
      screen_.beep();
      break;
    default:
      break;
  }
  return false;
}

void LineEditor::show_result(const std::string& text) {
  screen_.set_text_attr(console_attr_);
  std::string shown = prompt_ + text;
  shown += repeat_char(' ', width_ - static_cast<int>(text.size()));
  screen_.put_text(x_, y_, console_attr_, shown);
  screen_.goto_xy(x_ + static_cast<int>(shown.size()), y_);
}

}  // namespace orvuman
