/*
 * Shows a manual full screen and drives it from the keyboard: each key is folded, then becomes a
 * movement, a sideways shift, a colour change, a window or a command. run_viewer gives the order
 * the calls need: set_up, the menu or first page, the key loop, restore_screen. The key handlers
 * return false to leave the loop. Drawing works from the shared state_, so code that changes its
 * place, size or colours must redraw as well. While a prompt or the menu waits, prompts_ and
 * open_menu_ tell fit_to_terminal what to paint again after a resize.
 */
#include "viewer/ui/viewer.h"

#include <algorithm>

#include "viewer/screen/line_editor.h"
#include "viewer/ui/menu_layout.h"
#include "viewer/ui/topic_menu.h"

namespace orvuman {

namespace {

using platform::Key;

constexpr std::uint8_t KEY_TAB = 9;
constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;
// A scan code, to be compared with extended keys only: as an ordinary key 0x2E is the full stop.
constexpr std::uint8_t ALT_C = 0x2E;

constexpr std::string_view QUIT_PROMPT = "  Quit? (Y/N) Y  ";
// The column of the preset Y in QUIT_PROMPT, its 15th character, so the cursor stands on the
// answer that Enter gives.
constexpr int QUIT_ANSWER_COLUMN = 15;
constexpr std::string_view MESSAGE_END = ".  Press Esc.  ";
// Two leading blanks, the text and the 15 characters of MESSAGE_END must fill one row exactly;
// show_message cuts the text by this sum.
static_assert(MESSAGE_ROOM == SCREEN_COLUMNS - 2 - MESSAGE_END.size());
constexpr int PROMPT_FIELD_WIDTH = 37;
constexpr int POSITION_COLUMN = 4;  // the last line on screen and its percentage

// Being constexpr, it can be used in case labels. handle_key folds a code before the switches see
// it, so a label for a scan code in 0x61..0x7A has to be folded too or it never matches.
constexpr std::uint8_t fold(std::uint8_t code) {
  return fold_key_code(code);
}

// The columns a byte of a text line takes on the screen.
int shown_width(const DocumentStore& store, std::uint8_t b, bool phrases) {
  // A TAB is a fixed eight columns wherever it stands, with no tab stops. These widths must agree
  // with how far draw_text_bytes moves on for the same byte, or shifted lines would land in the
  // wrong columns.
  if (b == TAB) return static_cast<int>(TAB_WIDTH);
  if (phrases && is_phrase_code(b)) return static_cast<int>(store.phrase(b).size());
  if (is_emphasis_byte(b) || b == SOFT_PAGE_BREAK) return 0;
  return 1;
}

// Where the drawing of a text line starts, with the line shifted left by `shift` columns
// past its margin: the first byte to draw, the column it goes to, and the visible end of a
// phrase cut by the left edge (for the columns before). Nothing when no part of the line
// reaches the screen.
struct TextLineStart {
  std::size_t byte = 0;
  int column = 1;
  std::string_view cut_phrase;
};

// Adds up byte widths in w, which starts at the margin and counts columns of the unshifted line,
// until w passes the shift. With margin 2, shift 4 and "ABCDE", w goes 3, 4, 5 over A, B and C;
// drawing starts at D in column 5 - 4 + 1 = 2, and column 1 is left for the left mark.
std::optional<TextLineStart> text_line_start(const DocumentStore& store, std::string_view raw,
                                             LineKind kind, bool phrases, int margin, int shift) {
  // A leading "-C-" or launch tag is never shown.
  std::size_t p = kind == LineKind::Literal ? 1 : 0;
  // substr throws when its start lies past the end, which an empty Literal line would cause with p
  // = 1. p itself may stay past the end, since the loops test it against raw.size().
  std::string_view rest = raw.substr(std::min(p, raw.size()));
  if (rest.starts_with(SCREEN_ONLY_MARK)) {
    p += SCREEN_ONLY_MARK.size();
  } else if (rest.starts_with(LAUNCH_TAG_START)) {
    // close counts from the start of rest, so adding close + 1 puts p just behind the bracket. A
    // tag without a closing bracket is shown as ordinary text.
    std::size_t close = rest.find(']', LAUNCH_TAG_START.size());
    if (close != std::string_view::npos) p += close + 1;
  }
  TextLineStart start;
  if (shift <= 0) {
    start.byte = p;
    start.column = margin + 1;
    return start;
  }
  int w = margin;
  while (p < raw.size() && w <= shift) {
    const std::uint8_t b = static_cast<std::uint8_t>(raw[p++]);
    const int width = shown_width(store, b, phrases);
    // This holds for the phrase that crosses the left edge, and the loop ends with it. For a
    // phrase of 6 characters at w = 2 with shift 4, the first two are dropped and four remain
    // visible.
    if (phrases && is_phrase_code(b) && w + width > shift) {
      start.cut_phrase = store.phrase(b).substr(static_cast<std::size_t>(shift - w));
    }
    w += width;
  }
  // Equality counts as off the screen too: the line then ends exactly at the last column scrolled
  // away.
  if (w <= shift) return std::nullopt;
  start.byte = p;
  start.column = w - shift + 1;
  return start;
}

}  // namespace

// Both endings are 16 characters long, so with the title padded to 64 the row comes to 80 columns
// whether or not the menu is offered.
std::string status_row_text(std::string_view title, int topic_count) {
  return pad_right(title, 64) + (topic_count > 0 ? " <I>nfo, <M>enu " : "         <I>nfo ");
}

// The parts come to 80 columns: 4 + 10 + 5 + 34 + 19 + 8. The ten blanks leave room for the
// position, which update_position writes over columns 4 to 13. The output part is padded to 19,
// the length of its longest text, so that the quit entry keeps its place.
std::string key_line_text(int output_options) {
  std::string_view output = output_options == OUTPUT_PRINT_ONLY  ? "<P>rint, "
                            : output_options == OUTPUT_FILE_ONLY ? "<T>o file,"
                            : output_options == OUTPUT_BOTH      ? "<P>rint, <T>o file,"
                                                                 : "";
  return std::string(" L: ") + std::string(10, ' ') + "\x18/\x19, " +
         "PgUp/Dn,Hm,End, <F>ind, <R>epeat, " + pad_right(output, 19) + " <Q>uit ";
}

// The size is made signed before the subtraction, and text as wide as the screen or wider starts
// at column 1. 20 characters start at 1 + 60 / 2 = 31; with an odd remainder the spare blank falls
// on the right.
int key_line_centred_column(std::string_view text) {
  const auto n = static_cast<long long>(text.size());
  return n < SCREEN_COLUMNS ? 1 + static_cast<int>(SCREEN_COLUMNS - n) / 2 : 1;
}

// The info window ends on row 20 and the key line needs one more row, hence at least 21. This must
// follow the window size in show_info. The menu counts only from two topics on, as it does not
// open with fewer.
int minimum_rows(const DocumentStore& store) {
  constexpr int INFO_WINDOW_BOTTOM = 20;
  int rows = INFO_WINDOW_BOTTOM + 1;
  if (store.topic_count() >= 2) {
    rows = std::max(rows, menu_bottom_row(menu_layout(store.topic_count(), 0)) + 1);
  }
  return rows;
}

Viewer::Viewer(DocumentStore& store, Screen& screen, Commands& commands)
    : store_(store), screen_(screen), commands_(commands) {
  state_.rows = screen.rows();
  state_.display = screen.display_kind();
  // The handler captures this, so the viewer must stay at one address while it is installed; the
  // destructor takes it out again because the screen outlives the viewer.
  screen_.set_resize_handler([this](int rows) { return fit_to_terminal(rows); });
}

Viewer::~Viewer() {
  screen_.set_resize_handler(nullptr);
}

// Returns false when the resize is refused. A null entry in prompts_ stands for something that
// cannot redraw itself, and it is looked for first, before the screen has been changed.
bool Viewer::fit_to_terminal(int rows) {
  for (const std::function<void()>* redraw : prompts_) {
    if (redraw == nullptr) return false;
  }
  if (!screen_.resize(rows)) return false;
  // Must come before any drawing: the text area and the key line are both placed by state_.rows.
  state_.rows = screen_.rows();
  // An open menu is drawn in place of the page; open_menu paints the page itself once the menu has
  // closed.
  if (open_menu_ != nullptr) {
    open_menu_->draw();
  } else {
    draw_status_rows();
    redraw_text();
  }
  // The questions waiting, on the new key line, each as it stands.
  for (const std::function<void()>* redraw : prompts_) (*redraw)();
  return true;
}

// ---------------------------------------------------------------- start and end

void Viewer::set_up(std::optional<int> scheme) {
  // Read before anything below changes the screen's colours, since restore_screen goes back to
  // this value.
  state_.start_attr = screen_.text_attr();
  state_.rows = screen_.rows();
  state_.display = screen_.display_kind();
  set_up_screen();

  // The manual's own scheme on a colour display; a scheme from the command line wins even
  // on monochrome, but Alt+C goes on counting from the manual's.
  int n = screen_.is_colour_display() ? store_.scheme_number() : 0;
  if (scheme) n = *scheme;
  apply_scheme(n);
  state_.found_attr = screen_.is_colour_display() ? 0x30 : 0x70;
  // Takes the manual's scheme number, not n, so a scheme from the command line changes the text
  // colours but leaves the prompt colour to the manual's scheme.
  state_.prompt_attr = prompt_attribute(store_.scheme_number(), monochrome());
  state_.shift = 0;

  screen_.clear_rect(1, 1, SCREEN_COLUMNS, state_.rows, 7, 0);
  state_.top = 1;
  state_.menu_selection = 1;
  // A negative margin is raised to 0 first, because cast to size_t it would ask for an enormous
  // string.
  state_.indent.assign(static_cast<std::size_t>(std::max(0, store_.margin())), ' ');
  store_.normalise_topic_names();
}

void Viewer::set_up_screen() {
  // Blinking off, so that bit 7 of an attribute gives a bright background.
  screen_.set_blink(state_.display, false);
  screen_.cursor_hidden();
}

void Viewer::restore_screen() {
  screen_.set_blink(state_.display, true);
  screen_.cursor_normal();
  screen_.set_text_attr(state_.start_attr);
  // The attribute is split into its low half for the foreground and its high half for the
  // background: 0x1F gives 15 on 1.
  screen_.clear_rect(1, 1, SCREEN_COLUMNS, state_.rows, state_.start_attr & 0x0F,
                     state_.start_attr >> 4);
  screen_.goto_xy(1, 1);
}

// False means that the reader quit from the menu, in which case run_viewer skips the key loop and
// goes straight to restoring the screen.
bool Viewer::show_first_page() {
  if (store_.topic_count() >= 2) return open_menu();
  draw_status_rows();
  redraw_text();
  return true;
}

// Ends in two ways: a handler returns false, or the keys run out and wait_key gives nothing.
void Viewer::run_key_loop() {
  while (std::optional<Key> key = wait_key()) {
    if (!handle_key(*key)) return;
  }
}

std::optional<Key> Viewer::wait_key() {
  return screen_.get_key();
}

// Draws nothing itself: the caller shows the question first and passes the function that can show
// it again while the key is awaited.
std::optional<Key> Viewer::wait_prompt_key(const std::function<void()>& redraw) {
  Busy busy(*this, &redraw);
  return wait_key();
}

// Leaves the cursor visible on the answer, so whoever calls this has to hide it afterwards, as
// ask_yes_no does.
void Viewer::show_question(std::string_view text, int cursor_column) {
  put_key_line(text, state_.prompt_attr);
  screen_.goto_xy(cursor_column, state_.rows);
  screen_.cursor_normal();
}

void Viewer::follow_terminal_size() {
  screen_.follow_terminal_size();
  state_.rows = screen_.rows();
}

int run_viewer(DocumentStore& store, Screen& screen, Commands& commands,
               std::optional<int> scheme) {
  Viewer viewer(store, screen, commands);
  viewer.set_up(scheme);
  if (viewer.show_first_page()) viewer.run_key_loop();
  viewer.restore_screen();
  screen.present();
  return 0;
}

// ---------------------------------------------------------------- colours

void Viewer::apply_scheme(int n) {
  state_.colours = colour_scheme(n);
}

// The new number goes back into the store, because the next press counts on from there. The rows
// and the text are both redrawn since their colours have changed; found_attr stays as set_up chose
// it.
void Viewer::next_colour_scheme() {
  int n = next_scheme(store_.scheme_number());
  store_.set_scheme_number(n);
  apply_scheme(n);
  state_.prompt_attr = prompt_attribute(n, monochrome());
  draw_status_rows();
  redraw_text();
}

// ---------------------------------------------------------------- drawing

int Viewer::last_line_on_screen() const {
  return state_.top + state_.rows - 3;
}

void Viewer::redraw_text() {
  for (int row = 2; row <= state_.rows - 1; ++row) draw_line(state_.top + row - 2, row);
}

// Moves the text rows by one and leaves the freed row to the caller: row 2 when inserting, row R-1
// otherwise. The caller must change top and draw that line.
void Viewer::scroll_view(bool insert) {
  if (insert) {
    screen_.scroll_down(2, state_.rows - 1, text_attr());
  } else {
    screen_.scroll_up(2, state_.rows - 1, text_attr());
  }
}

// Clips at the right edge only, so x must be 1 or more. Five characters at column 79 are cut to
// two.
void Viewer::put_cells(int x, int row, std::uint8_t attr, std::string_view chars) {
  if (x > SCREEN_COLUMNS || chars.empty()) return;
  chars = chars.substr(0, static_cast<std::size_t>(SCREEN_COLUMNS - x + 1));
  screen_.put_text(x, row, attr, chars);
}

// An empty range is allowed and draws nothing, so callers may pass a last column of 0 or a first
// column just past the edge.
void Viewer::blank_cells(int x, int last, int row, std::uint8_t attr) {
  last = std::min(last, SCREEN_COLUMNS);
  if (x <= last) put_cells(x, row, attr, std::string(static_cast<std::size_t>(last - x + 1), ' '));
}

// Line numbers outside the manual give a blank row, which lets redraw_text run on past the last
// line and wipe what stood there.
void Viewer::draw_line(int n, int row) {
  if (n < 1 || n > store_.line_count()) {
    blank_cells(1, SCREEN_COLUMNS, row, text_attr());
    return;
  }
  const LineKind kind = store_.line_kind(n);
  if (kind == LineKind::Run) {
    draw_run_line(store_.raw_line(n), row);
  } else {
    draw_text_line(store_.raw_line(n), kind, row);
  }
}

void Viewer::draw_run_line(std::string_view raw, int row) {
  const std::uint8_t text = text_attr();
  const int h = state_.shift;
  int c = 1;  // the next column to draw
  RunReader reader(raw);
  CharacterRun run;
  // A run without its own attribute takes the current text colour and so follows a change of
  // scheme.
  auto run_attr = [&](const CharacterRun& r) { return r.has_attribute ? r.attribute : text; };
  bool more = true;
  if (h > 0) {
    // Runs wholly left of the screen are read and dropped; a run cut by the left edge
    // shows its visible part.
    int w = 0;
    while (w <= h && (more = reader.next(run))) w += run.count;
    // The run read last is the one cut by the edge. With h = 10 and runs of 8 and 5, w ends at 13,
    // so 3 characters of the second run fill columns 1 to 3 and drawing goes on at c = 4.
    if (w > h) {
      c = w - h + 1;
      put_cells(1, row, run_attr(run),
                std::string(static_cast<std::size_t>(std::min(c - 1, SCREEN_COLUMNS)),
                            static_cast<char>(run.character)));
    }
  }
  while (more && reader.next(run)) {
    if (c > SCREEN_COLUMNS) continue;
    int k = std::min<int>(run.count, SCREEN_COLUMNS + 1 - c);
    put_cells(c, row, run_attr(run),
              std::string(static_cast<std::size_t>(k), static_cast<char>(run.character)));
    c += k;
  }
  blank_cells(std::min(c, SCREEN_COLUMNS + 1), SCREEN_COLUMNS, row, text);
  // Drawn last because it replaces whatever the line has put in column 1.
  if (h > 0) put_cells(1, row, text, std::string(1, static_cast<char>(MORE_LEFT_MARK)));
}

void Viewer::draw_text_line(std::string_view raw, LineKind kind, int row) {
  const std::uint8_t text = text_attr();
  // Only Plain lines have phrases expanded; in a Literal line such a byte is not replaced by its
  // phrase.
  const bool phrases = store_.phrase_expansion() && kind == LineKind::Plain;
  const std::optional<TextLineStart> start = text_line_start(
      store_, raw, kind, phrases, static_cast<int>(state_.indent.size()), state_.shift);
  if (!start) {
    // Nothing of the line reaches the screen.
    blank_cells(1, SCREEN_COLUMNS, row, text);
    put_cells(1, row, text, std::string(1, static_cast<char>(MORE_LEFT_MARK)));
    return;
  }
  const int c = start->column;
  blank_cells(1, c - 1, row, text);  // the margin, or a TAB cut by the left edge
  // The visible end of the phrase fills the columns up to c - 1 and therefore begins in column 1,
  // where the left mark later covers its first character.
  if (!start->cut_phrase.empty())
    put_cells(c - static_cast<int>(start->cut_phrase.size()), row, text, start->cut_phrase);
  draw_text_bytes(raw, start->byte, c, row, phrases);
}

// Draws from byte p at column c until the text ends or something does not fit. attr follows the
// emphasis bytes and is also used for the trailing blanks and the edge marks, so a line that ends
// highlighted keeps that colour to the edge.
void Viewer::draw_text_bytes(std::string_view raw, std::size_t p, int c, int row, bool phrases) {
  const std::uint8_t text = text_attr();
  std::uint8_t attr = text;
  bool cut = false;
  while (p < raw.size() && !cut) {
    const std::uint8_t b = static_cast<std::uint8_t>(raw[p++]);
    if (is_emphasis_on(b)) {
      attr = highlight_attr();
    } else if (is_emphasis_off(b)) {
      attr = text;
    } else if (b == TAB) {
      // Eight blanks, as far as the screen goes; column 80 is blanked too so that a line
      // ending in a TAB leaves nothing of the row's previous line behind.
      blank_cells(c, c + static_cast<int>(TAB_WIDTH) - 1, row, attr);
      c += static_cast<int>(TAB_WIDTH);
    } else if (phrases && is_phrase_code(b)) {
      std::string_view phrase = store_.phrase(b);
      int len = static_cast<int>(phrase.size());
      put_cells(c, row, attr, phrase);
      // A phrase may end exactly in column 80: 5 characters at column 76 fit and c becomes 81.
      // With 6, put_cells has already clipped the phrase and the right mark then takes column 80.
      if (c + len - 1 <= SCREEN_COLUMNS) {
        c += len;
      } else {
        // A phrase that does not fit whole is cut at the edge, and the line ends there.
        cut = true;
      }
    } else if (b == SOFT_PAGE_BREAK) {
      // A page break for the printer only.
    } else if (c <= SCREEN_COLUMNS) {
      put_cells(c, row, attr, std::string(1, b == HARD_PAGE_BREAK ? ' ' : static_cast<char>(b)));
      ++c;
    } else {
      // Reached only by a byte that needs a column. A full row followed by nothing but emphasis
      // bytes or a soft page break therefore gets no right mark.
      cut = true;
    }
  }
  if (cut) {
    put_cells(SCREEN_COLUMNS, row, attr, std::string(1, static_cast<char>(MORE_RIGHT_MARK)));
  } else {
    blank_cells(std::min(c, SCREEN_COLUMNS + 1), SCREEN_COLUMNS, row, attr);
  }
  if (state_.shift > 0) {
    put_cells(1, row, attr, std::string(1, static_cast<char>(MORE_LEFT_MARK)));
  }
}

// Applies what a command hands back; fields that are not set leave the state alone. The order
// matters: the mark is placed by the new top and painted after the text, which would otherwise
// wipe it. The status rows come last, since the command may have used the key line for its
// prompts.
void Viewer::show(const PageUpdate& update) {
  if (update.repeat_on_enter) state_.find_pending = *update.repeat_on_enter;
  if (update.top) state_.top = *update.top;
  if (update.top || update.redraw_text) redraw_text();
  if (update.mark) {
    const TextMark& mark = *update.mark;
    const int row = mark.line - state_.top + 2;
    const int lowest = state_.shift > 0 ? 2 : 1;  // column 1 holds the left mark
    for (int x = std::max(mark.column, lowest);
         x < mark.column + mark.length && x <= SCREEN_COLUMNS; ++x) {
      if (row >= 2 && row <= state_.rows - 1) screen_.put_attrs(x, row, state_.found_attr, 1);
    }
  }
  draw_status_rows();
}

// Both rows are written whole and the position and topic go over them afterwards, so
// update_position has to come last.
void Viewer::draw_status_rows() {
  screen_.put_text(1, 1, status_attr(),
                   status_row_text(store_.program_title(), store_.topic_count()));
  put_key_line(key_line_text(store_.output_options()), status_attr());
  update_position();
}

// Finds the last topic that starts at or above top, by looking for the first one whose successor
// starts below it; the starts must be in rising order. With starts 1, 40 and 90, top 40 gives
// topic 2. Lines before the first start count as topic 1, and 0 means there are no topics.
int Viewer::current_topic() const {
  const int n = store_.topic_count();
  if (n <= 0) return 0;
  for (int i = 1; i <= n - 1; ++i) {
    if (store_.section_start(i + 1) > state_.top) return i;
  }
  return n;
}

void Viewer::update_position() {
  const int lines = store_.line_count();
  // Limited to the line count so that a short manual reads 100%. The sum below rounds to the
  // nearest percent in whole numbers: 23 of 40 lines gives (4600 + 40) / 80 = 58 for 57.5.
  const int last = std::min(last_line_on_screen(), lines);
  // With nothing in the manual, all of it is on screen.
  const int percent = lines > 0 ? (200 * last + lines) / (2 * lines) : 100;
  put_key_line(pad_left(last, 5) + pad_left(percent, 4) + "%", status_attr(), KeyLineRest::Kept,
               POSITION_COLUMN);
  if (const int topic = current_topic(); topic > 0) {
    std::string label = "\x15-";
    label += store_.topic_name(topic);
    screen_.put_centred_attr(23, 64, 1, status_attr(), label);
  }
}

// ---------------------------------------------------------------- keys

bool Viewer::handle_key(Key key) {
  bool extended = key.extended();
  std::uint8_t code = fold(extended ? key.scan : key.code);
  const bool f10 = extended && code == platform::scan::F10;
  // F10 becomes the ordinary key M here, so the menu has one path through handle_ordinary.
  if (f10) {
    extended = false;
    code = 'M';
  }
  if (state_.find_pending) {
    // Enter right after a find repeats it; any other key but F10 ends that.
    if (!extended && code == KEY_ENTER) {
      code = 'R';
    } else if (!f10) {
      state_.find_pending = false;
    }
  }
  const bool go_on = extended ? handle_extended(code) : handle_ordinary(code);
  // The movement handlers paint only text, so the position is brought up to date here after each
  // key that does not end the viewer.
  if (go_on) update_position();
  return go_on;
}

// Does no range check; shift_by_key keeps the value within its limits before calling.
void Viewer::set_shift(int shift) {
  state_.shift = shift;
  redraw_text();
}

// Returns true whatever the key, so no extended key handled here can end the viewer.
bool Viewer::handle_extended(std::uint8_t code) {
  if (move_by_key(code) || shift_by_key(code)) return true;
  if (code == ALT_C && screen_.is_colour_display()) next_colour_scheme();
  return true;
}

// The result tells whether the code is a movement key, not whether the page moved: at either end
// of the manual the key still counts as handled.
bool Viewer::move_by_key(std::uint8_t code) {
  namespace scan = platform::scan;
  const int rows = state_.rows;
  const int lines = store_.line_count();
  int& top = state_.top;
  switch (code) {
    case scan::UP:
      if (top > 1) {
        // The rows in between are shifted on the screen, so just the freed row needs drawing,
        // after top has changed.
        scroll_view(true);
        --top;
        draw_line(top, 2);
      }
      return true;
    case scan::DOWN:
      if (last_line_on_screen() < lines) {
        scroll_view(false);
        ++top;
        draw_line(last_line_on_screen(), rows - 1);
      }
      return true;
    case scan::PGUP:
      if (top > 1) {
        // A page step is one less than the rows of text, so one line stays in view. On 25 rows the
        // step is 22: top 30 becomes 8, and any top below 23 goes to 1.
        top = top < rows - 2 ? 1 : top - (rows - 3);
        redraw_text();
      }
      return true;
    case scan::PGDN:
      if (last_line_on_screen() < lines) {
        // The old last line becomes the new top line. The new page may run past the end of the
        // manual, and those rows are drawn blank.
        top += rows - 3;
        redraw_text();
      }
      return true;
    case scan::HOME:
    case scan::CTRL_PGUP:
      top = 1;
      redraw_text();
      return true;
    case scan::END:
    case fold(scan::CTRL_PGDN):
      if (rows - 2 < lines) {
        // Puts the last line on the lowest text row: 100 lines on 25 rows give top 78, and 78 + 22
        // = 100. A manual that fits on the screen is left as it is.
        top = lines - rows + 3;
        redraw_text();
      }
      return true;
    default:
      return false;
  }
}

bool Viewer::shift_by_key(std::uint8_t code) {
  namespace scan = platform::scan;
  switch (code) {
    case scan::LEFT:
      if (state_.shift > 0) set_shift(state_.shift - 1);
      return true;
    case scan::RIGHT:
      if (state_.shift <= MAX_SHIFT_STEP_FROM) set_shift(state_.shift + 1);
      return true;
    case scan::DEL:  // Ctrl+Left folds onto Del
    case scan::SHIFT_TAB:
      set_shift(state_.shift < 8 ? 0 : state_.shift - 8);
      return true;
    case fold(scan::CTRL_RIGHT):
      // The same limit guards the steps of one and of eight, so this step can end up to eight
      // columns past it.
      if (state_.shift <= MAX_SHIFT_STEP_FROM) set_shift(state_.shift + 8);
      return true;
    default:
      return false;
  }
}

// False ends the viewer. Q does so at once, while Esc asks first, or opens the menu when there is
// more than one topic. Keys for commands that are not on offer do nothing.
bool Viewer::handle_ordinary(std::uint8_t code) {
  switch (code) {
    case ' ':
      return handle_extended(platform::scan::DOWN);
    case KEY_TAB:
      return handle_extended(fold(platform::scan::CTRL_RIGHT));
    case 'I':
      show_info();
      break;
    case 'F':
      show(commands_.find(*this));
      break;
    case 'R':
      if (commands_.has_search_text()) show(commands_.repeat_find(*this));
      break;
    case 'T':
      if (store_.offers_file()) show(commands_.send_to_file(*this));
      break;
    case 'P':
      if (store_.offers_print()) show(commands_.print(*this));
      break;
    case 'M':
      if (store_.topic_count() > 1) return open_menu();
      break;
    case 'X':
      show(commands_.launch(*this));
      break;
    case KEY_ESC:
      if (store_.topic_count() <= 1) return !quit_prompt();
      return open_menu();
    case 'Q':
      return false;
    default:
      break;
  }
  return true;
}

// ---------------------------------------------------------------- windows and prompts

MenuResult Viewer::choose_topic() {
  TopicMenu menu(screen_, store_, state_, state_.menu_selection);
  // Points to a local object, so it must be cleared before this method returns; until then
  // fit_to_terminal redraws the menu through it.
  open_menu_ = &menu;
  const MenuChoice choice = menu.run();
  open_menu_ = nullptr;
  state_.menu_selection = choice.selection;
  if (choice.top) state_.top = *choice.top;
  return choice.result;
}

bool Viewer::open_menu() {
  if (choose_topic() == MenuResult::Quit) return false;
  draw_status_rows();
  redraw_text();
  return true;
}

void Viewer::show_info() {
  const int f = screen_.is_colour_display() ? 15 : 7;
  const int b = screen_.is_colour_display() ? 1 : 0;
  // No redraw function is passed, unlike in the prompts, as the window has none to offer.
  Busy busy(*this);
  if (!screen_.open_window(8, 6, 72, 20, f, b, 1)) return;
  for (int i = 1; i <= store_.info_line_count(); ++i) {
    screen_.put_centred(10, 70, 7 + i, f, b, store_.info_line(i));
  }
  wait_key();
  screen_.close_window();
}

// True means quit. Esc counts as No here, while Enter takes the preset Y. Extended keys are passed
// over, since their codes could be mistaken for letters.
bool Viewer::quit_prompt() {
  const std::function<void()> draw = [this] {
    put_key_line(QUIT_PROMPT, 0x07, KeyLineRest::Kept);
    screen_.goto_xy(QUIT_ANSWER_COLUMN, state_.rows);
    screen_.cursor_normal();
  };
  Busy busy(*this, &draw);
  draw();
  while (std::optional<Key> key = wait_key()) {
    if (key->extended()) continue;
    const std::uint8_t code = fold(key->code);
    if (code == KEY_ENTER || code == 'Y') return true;
    if (code == 'N' || code == KEY_ESC) {
      screen_.cursor_hidden();
      draw_status_rows();
      return false;
    }
  }
  return true;  // the keys ran out: there is nobody left to read the manual
}

// Kept writes just the text and leaves the rest of the row, which is how the position changes
// without disturbing the key list. The column must be 1 or more.
void Viewer::put_key_line(std::string_view text, std::uint8_t attr, KeyLineRest rest, int column) {
  if (column > SCREEN_COLUMNS) return;
  const auto room = static_cast<std::size_t>(SCREEN_COLUMNS - column + 1);
  if (rest == KeyLineRest::Blank) {
    screen_.put_text(column, state_.rows, attr, pad_right(text, room));
  } else {
    screen_.put_text(column, state_.rows, attr, text.substr(0, room));
  }
}

void Viewer::show_message(std::string_view text) {
  // The text is shortened where needed so that "Press Esc" always shows on the row.
  std::string message = "  ";
  message += text.substr(0, std::min(MESSAGE_ROOM, text.size()));
  message += MESSAGE_END;
  const std::function<void()> draw = [&] { put_key_line(message, state_.prompt_attr); };
  Busy busy(*this, &draw);
  draw();
  // The wait also ends when the keys run out, so a message cannot hold up the viewer for good.
  while (std::optional<Key> key = wait_key()) {
    if (!key->extended() && key->code == KEY_ESC) break;
  }
  draw_status_rows();
}

// Edits one line of input on the key line. The text comes back even when the prompt was escaped,
// so callers have to look at escaped before using it; the end of input counts as escaped.
PromptAnswer Viewer::prompt_line(std::string_view prompt, std::string_view text) {
  auto blank_row = [this] { put_key_line("", state_.prompt_attr); };
  blank_row();
  screen_.set_text_attr(state_.prompt_attr);
  std::string shown = " ";
  shown += prompt;
  LineEditor editor(screen_, 1, state_.rows, PROMPT_FIELD_WIDTH, shown, text);
  // After a resize the new key line is blanked before the editor moves to it, because the editor's
  // field does not cover the whole row.
  const std::function<void()> draw = [&] {
    blank_row();
    editor.move_to_row(state_.rows);
  };
  Busy busy(*this, &draw);
  InputResult input = editor.run();
  PromptAnswer answer;
  answer.text = std::move(input.text);
  answer.escaped =
      input.input_ended || (!input.end_key.extended() && input.end_key.code == KEY_ESC);
  screen_.cursor_hidden();
  screen_.set_text_attr(text_attr());
  draw_status_rows();
  return answer;
}

// The answer passed in is the preset one: Enter and the end of input return it unchanged. Esc is
// ignored here like any other key.
bool Viewer::ask_yes_no(std::string_view question, bool answer) {
  std::string shown = " ";
  shown += question;
  shown += " ? (Y/N) ";
  // Taken before the letter is added, so it is the letter's own column: "Go" gives 12 characters
  // so far and the letter in column 13.
  const int letter_column = static_cast<int>(shown.size()) + 1;
  shown += answer ? "Y " : "N ";
  const std::function<void()> draw = [&] {
    show_question(shown, std::min(letter_column, SCREEN_COLUMNS));
  };
  Busy busy(*this, &draw);
  draw();
  while (std::optional<Key> key = wait_key()) {
    if (key->extended()) continue;
    const std::uint8_t code = fold(key->code);
    if (code == 'Y' || code == 'N') {
      answer = code == 'Y';
      break;
    }
    if (code == KEY_ENTER) break;
  }
  screen_.cursor_hidden();
  draw_status_rows();
  return answer;
}

}  // namespace orvuman
