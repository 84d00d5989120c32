// ORVUMAN's page: the status row, the manual text below it and the key line at the bottom,
// the drawing of one stored line with its colours, margin and horizontal shift, the key loop
// that moves through the manual and hands the other keys to the commands, the colour
// schemes, the info window, the quit prompt, and the prompt helpers the commands share.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "viewer/screen/screen.h"
#include "viewer/store/document_store.h"
#include "viewer/ui/colour_schemes.h"
#include "viewer/ui/commands.h"
#include "viewer/ui/view_state.h"

namespace orvuman {

class TopicMenu;
enum class MenuResult;

// The furthest the text can be shifted to the left, by Right (186) and by Ctrl+Right (193).
inline constexpr int MAX_SHIFT_STEP_FROM = 185;

// Continuation marks at the screen's edges, in code page 437.
inline constexpr std::uint8_t MORE_LEFT_MARK = 0xAE;   // the line is shifted
inline constexpr std::uint8_t MORE_RIGHT_MARK = 0xAF;  // the line goes on past column 80

// The most characters of a text that show_message shows: the rest of row R holds its frame,
// two blanks before it and ".  Press Esc.  " after it.
inline constexpr std::size_t MESSAGE_ROOM = SCREEN_COLUMNS - 2 - 15;

// What Viewer::put_key_line does with the columns of the key line that its text leaves.
enum class KeyLineRest {
  Blank,  // blanks in the text's colour up to column 80: the key line drawn anew
  Kept,   // as they are: a figure of the key line drawn anew, a banner over it
};

// The column from which `text` stands centred on the key line (1 when it fills the row).
int key_line_centred_column(std::string_view text);

// What a one-line prompt gives back.
struct PromptAnswer {
  std::string text;
  bool escaped = false;  // Esc ended the input (or the keys ran out): the text is the old one
};

// The fewest terminal rows the page, the info window and the topic menu of `store` can
// be shown in: the info window needs rows 6..20 above the key line, the menu its names
// above the frame's bottom edge.
int minimum_rows(const DocumentStore& store);

class Viewer {
 public:
  Viewer(DocumentStore& store, Screen& screen, Commands& commands);
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Start-up up to the first page: blinking off, cursor hidden, the colour scheme (the
  // store's on a colour display, 0 on monochrome, or `scheme` when the command line gave
  // one), a clear screen, line 1 on top, the margin and the topic names made ready.
  void set_up(std::optional<int> scheme = std::nullopt);
  // The first page: the topic menu when the manual has two or more topics, otherwise the
  // status rows and the text. False when the user quit from the menu.
  bool show_first_page();
  // Reads keys and acts on them until the user quits or the keys run out.
  void run_key_loop();
  // Acts on one key; false when it ends the program.
  bool handle_key(platform::Key key);

  // ---- Drawing
  // One manual line across the 80 columns of a screen row.
  void draw_line(int line, int row);
  // Rows 2..R-1 from the top line.
  void redraw_text();
  // The status row and the key line, then the position.
  void draw_status_rows();
  // The last line on screen with its percentage, and the current topic.
  void update_position();
  // Moves the text rows by one: down when inserting (a line comes in at the top), up when
  // deleting (a line comes in at the bottom). The freed row is blank in the text colour.
  void scroll_view(bool insert);
  // The colours of scheme n.
  void apply_scheme(int n);
  // Undoes the start-up settings: blinking on, the normal cursor, the starting colour,
  // a clear screen. Used at the end and before another program runs.
  void restore_screen();
  // Sets the screen up again as at start (after another program ran).
  void set_up_screen();
  // Takes a new terminal height: the page (or the open topic menu) is laid out for R =
  // `rows` and drawn anew, and a question waiting on the key line is drawn again on the new
  // row R as it stands. Declined (false) while a window waits for a key over the page; the
  // screen asks again once it is gone.
  bool fit_to_terminal(int rows);

  // Shows what a command asked for when it returned: the page from a new top line, the
  // text drawn again, found text marked; then the status rows.
  void show(const PageUpdate& update);

  // ---- Prompts on the key line, shared by the commands
  // `text` in `attr` on the key line (row R) from `column`, cut at column 80, the rest of
  // the row as `rest` says. Everything on the key line is drawn through here.
  void put_key_line(std::string_view text, std::uint8_t attr, KeyLineRest rest = KeyLineRest::Blank,
                    int column = 1);
  // "  text.  Press Esc.  " in the prompt colour; waits for Esc, then the status rows.
  void show_message(std::string_view text);
  // " prompt" and a 37-character input field holding `text`.
  PromptAnswer prompt_line(std::string_view prompt, std::string_view text);
  // " question ? (Y/N) Y " (or N): N and Y answer, Enter keeps `answer`.
  bool ask_yes_no(std::string_view question, bool answer);

  // A question of a command on the key line: `text` from column 1 of row R in the prompt
  // colour, padded to 80 columns, the cursor shown on column `cursor_column`.
  void show_question(std::string_view text, int cursor_column);
  // Waits for a key while a command's question or message covers the page. When the
  // terminal's height changes meanwhile, the page is laid out for it at once and `redraw`
  // draws the question again on the new key line; without `redraw` (a window, a screen of
  // the command's own) the new height is taken only once the question is gone. Nothing when
  // the keys ran out.
  std::optional<platform::Key> wait_prompt_key(const std::function<void()>& redraw = nullptr);
  // Takes the terminal's height as it is now (another program may have changed it) and lays
  // the page out for it.
  void follow_terminal_size();

  // ---- Windows of the page
  void show_info();
  // "  Quit? (Y/N) Y  ": true when the user confirms.
  bool quit_prompt();
  // The topic menu, then the page; false when the user quit from the menu.
  bool open_menu();
  // The topic menu alone: what the user chose is kept (the selection, the page's new top
  // line); the caller draws the page.
  MenuResult choose_topic();

  // ---- Reading the view
  int last_line_on_screen() const;  // top + R - 3, which may lie past the manual's end
  int text_rows() const { return state_.rows - 2; }
  int current_topic() const;  // 0 when the manual has no topics
  std::uint8_t text_attr() const { return state_.colours.text; }
  std::uint8_t highlight_attr() const { return state_.colours.highlight; }
  std::uint8_t status_attr() const { return state_.colours.status; }
  bool monochrome() const { return state_.display == DisplayKind::Monochrome; }

  ViewState& state() { return state_; }
  const ViewState& state() const { return state_; }
  DocumentStore& store() { return store_; }
  Screen& screen() { return screen_; }
  Commands& commands() { return commands_; }

 private:
  bool handle_extended(std::uint8_t code);
  bool handle_ordinary(std::uint8_t code);
  // The keys that move the text up and down, and those that shift it sideways; false for
  // any other key.
  bool move_by_key(std::uint8_t code);
  bool shift_by_key(std::uint8_t code);
  void set_shift(int shift);
  // draw_line's two kinds of line: runs of one character (frames, rules) and text.
  void draw_run_line(std::string_view raw, int row);
  void draw_text_line(std::string_view raw, LineKind kind, int row);
  // A text line's bytes from raw[p] on, drawn from column c, and the marks of a line cut at
  // either edge.
  void draw_text_bytes(std::string_view raw, std::size_t p, int c, int row, bool phrases);
  // Characters from column x of `row`, cut at column 80; blanks in columns x..last.
  void put_cells(int x, int row, std::uint8_t attr, std::string_view chars);
  void blank_cells(int x, int last, int row, std::uint8_t attr);
  void next_colour_scheme();
  std::optional<platform::Key> wait_key();

  // Marks the time a prompt or window waits on the key line or over the page, with what
  // draws it again over a page laid out anew (nothing for a window, which keeps the page's
  // height until it is closed).
  struct Busy {
    Busy(Viewer& v, const std::function<void()>* redraw = nullptr) : viewer(v) {
      viewer.prompts_.push_back(redraw != nullptr && *redraw ? redraw : nullptr);
    }
    ~Busy() { viewer.prompts_.pop_back(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    Viewer& viewer;
  };

  DocumentStore& store_;
  Screen& screen_;
  Commands& commands_;
  ViewState state_;
  // The prompts and windows now waiting for a key, outermost first, each with what draws
  // it again (null for a window).
  std::vector<const std::function<void()>*> prompts_;
  TopicMenu* open_menu_ = nullptr;  // the topic menu while it is on the screen
};

// The whole program after the command line is read: start-up, the first page, the key
// loop, the restored screen. Returns the exit code (0).
int run_viewer(DocumentStore& store, Screen& screen, Commands& commands, std::optional<int> scheme);

// The texts of the status row and the key line, as drawn.
std::string status_row_text(std::string_view title, int topic_count);
std::string key_line_text(int output_options);

}  // namespace orvuman
