#include "viewer/ui/print.h"

#include <cctype>
#include <limits>
#include <memory>

#include "viewer/store/document_store.h"
#include "viewer/ui/output_range.h"
#include "viewer/ui/printer.h"
#include "viewer/ui/viewer.h"

namespace orvuman {

namespace {

constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;
constexpr std::uint8_t FORM_FEED = 0x0C;
constexpr std::uint8_t YELLOW_ON_BLUE = 0x1E;
constexpr std::string_view CR_LF = "\r\n";
// The buffer is sent once it reaches this size, looked at after a whole line, so a piece may be
// somewhat longer.
constexpr std::size_t SEND_CHUNK = 4096;

constexpr std::string_view TYPE_QUESTION =
    " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";
constexpr std::string_view BANNER = "  PRINTING (press Esc to cancel)  ";
// The page number ends in column 73 and its full stop stands in column 74.
constexpr int PAGE_NUMBER_WIDTH = 73;

constexpr PrinterCodes HP_CODES{"\x1b(s5B", "\x1b(s0B", "\x1b(s1S",
                                "\x1b(s0S", "\x1b&dD",  "\x1b&d@"};
constexpr PrinterCodes EPSON_CODES{
    "\x1b"
    "E",
    "\x1b"
    "F",
    "\x1b"
    "4",
    "\x1b"
    "5",
    std::string_view("\x1b-\x01", 3),
    std::string_view("\x1b-\x00", 3)};

// " <H>ewlett Packard ... ? E": H an HP laser, E or Enter an Epson; nothing on Esc.
std::optional<PrinterType> ask_printer_type(Viewer& viewer) {
  Screen& screen = viewer.screen();
  // The cursor on the final "E".
  const std::function<void()> draw = [&] {
    viewer.show_question(TYPE_QUESTION, static_cast<int>(TYPE_QUESTION.size()) - 1);
  };
  draw();
  std::optional<PrinterType> type;
  while (std::optional<platform::Key> key = viewer.wait_prompt_key(draw)) {
    if (key->extended()) continue;
    const std::uint8_t code = fold_key_code(key->code);
    if (code == KEY_ESC) break;
    if (code == 'H') type = PrinterType::Hp;
    if (code == 'E' || code == KEY_ENTER) type = PrinterType::Epson;
    if (type) break;
  }
  screen.cursor_hidden();
  viewer.draw_status_rows();
  return type;
}

// Esc, read without waiting (other keys are dropped): it stops a printout.
bool esc_waiting(Screen& screen) {
  std::optional<platform::Key> key = screen.poll_key();
  return key && key->code == KEY_ESC;
}

void show_banner(Viewer& viewer) {
  viewer.put_key_line(BANNER, YELLOW_ON_BLUE, KeyLineRest::Kept);
}

// One printout after its questions: pages of a header, page length - 12 lines of text and
// a bottom margin, the text's emphasis and page breaks turned into the printer's codes.
class Printout {
 public:
  // The viewer, settings and job are held by reference and must outlive the printout. The page
  // length must be at least 13: at 12 the room for text is 0 lines and the page would count as
  // full before its first line.
  Printout(Viewer& viewer, PrintSettings& settings, PrinterJob& job, PrinterType type,
           int page_length, bool pause)
      : viewer_(viewer),
        settings_(settings),
        job_(job),
        type_(type),
        codes_(printer_codes(type)),
        page_length_(page_length),
        pause_(pause) {}

  // Prints the range; the outcome: Sent (to its end, or stopped at a page by the user's
  // answer), Stopped (Esc) or Failed (the printer stopped taking it).
  SendResult run(const LineRange& range) {
    const DocumentStore& store = viewer_.store();
    show_banner(viewer_);
    out_ = page_length_sequence(type_, page_length_);
    page_header();
    // A soft page break on the line just before the first section breaks no page.
    const int before_first_section = store.section_count() > 0 ? store.section_start(1) - 1 : -1;
    for (int line = range.start; line <= range.end; ++line) {
      if (esc_pressed()) {
        // What was sent stays sent; the page is not ejected.
        return flush() == SendResult::Sent ? SendResult::Stopped : result_;
      }
      if (lines_on_page_ == page_length_ - PAGE_HEADER_LINES - PAGE_FOOT_LINES) {
        if (type_ == PrinterType::Hp) {
          for (int i = 0; i < PAGE_FOOT_LINES; ++i) out_ += CR_LF;
        } else {
          out_ += static_cast<char>(FORM_FEED);
        }
        if (!next_page()) return result_;
      }
      std::optional<std::string> text = output_line(store, line);
      if (!text) continue;
      for (char ch : *text) {
        if (!put(static_cast<std::uint8_t>(ch), line == before_first_section)) return result_;
      }
      out_ += CR_LF;
      ++lines_on_page_;
      if (out_.size() >= SEND_CHUNK && flush() != SendResult::Sent) return result_;
    }
    // The last page is filled out to where its bottom margin begins.
    for (int n = lines_on_page_ + 1; n <= page_length_ - PAGE_FOOT_LINES; ++n) out_ += CR_LF;
    return flush();
  }

  bool esc_pressed() { return esc_waiting(viewer_.screen()); }

 private:
  // One character of a line; false when the user stopped the printout at a page break.
  bool put(std::uint8_t b, bool before_first_section) {
    switch (b) {
      case BOLD_ON:
        out_ += codes_.bold_on;
        return true;
      case BOLD_OFF:
        out_ += codes_.bold_off;
        return true;
      case ITALIC_ON:
        out_ += codes_.italic_on;
        return true;
      case ITALIC_OFF:
        out_ += codes_.italic_off;
        return true;
      case UNDERLINE_ON:
        out_ += codes_.underline_on;
        return true;
      case UNDERLINE_OFF:
        out_ += codes_.underline_off;
        return true;
      case TAB:
        out_.append(TAB_WIDTH, ' ');
        return true;
      case HARD_PAGE_BREAK:
        return page_break();
      case SOFT_PAGE_BREAK:
        if (lines_on_page_ == 0 || before_first_section) return true;
        return page_break();
      default:
        // Box drawing first, as asked; then whatever lies below 0x20 as a printable look-alike,
        // with either answer: no byte of the text may reach the printer as a control code.
        out_ += static_cast<char>(
            printable_control(settings_.alternative_lines ? plain_line_drawing(b) : b));
        return true;
    }
  }

  // A break may fall inside a line. The rest of that line then follows the new header without the
  // margin, and counts as the first line of the new page.
  bool page_break() {
    out_ += static_cast<char>(FORM_FEED);
    return next_page();
  }

  // A new page begins: with the pause on, only when the user wants to go on.
  bool next_page() {
    ++page_;
    if (pause_) {
      if (flush() != SendResult::Sent) return false;
      settings_.continue_pages =
          viewer_.ask_yes_no("Continue with next page", settings_.continue_pages);
      if (!settings_.continue_pages) return false;
      show_banner(viewer_);
    }
    page_header();
    return true;
  }

  // The number's own line and five empty ones make up the header, six line ends in all; the count
  // of text lines starts again from 0.
  void page_header() {
    out_ += pad_left(page_, PAGE_NUMBER_WIDTH);
    out_ += '.';
    for (int i = 0; i < PAGE_HEADER_LINES; ++i) out_ += CR_LF;
    lines_on_page_ = 0;
  }

  // Hands what was laid out to the printer; Esc is read while the printer keeps it waiting.
  SendResult flush() {
    if (result_ == SendResult::Sent) result_ = job_.send(out_, [this] { return esc_pressed(); });
    out_.clear();
    return result_;
  }

  Viewer& viewer_;
  PrintSettings& settings_;
  PrinterJob& job_;
  PrinterType type_;
  const PrinterCodes& codes_;
  int page_length_;
  bool pause_;
  int page_ = 1;
  int lines_on_page_ = 0;
  std::string out_;
  SendResult result_ = SendResult::Sent;
};

}  // namespace

const PrinterCodes& printer_codes(PrinterType type) {
  return type == PrinterType::Hp ? HP_CODES : EPSON_CODES;
}

std::string page_length_sequence(PrinterType type, int lines) {
  if (type == PrinterType::Hp) return "\x1b&l" + std::to_string(lines) + "P";
  std::string s =
      "\x1b"
      "C";
  s += static_cast<char>(lines & 0xFF);
  return s;
}

std::uint8_t printable_control(std::uint8_t c) {
  // What each glyph below 0x20 looks like, in a printable character (those the printout
  // turns into the printer's codes never come here).
  static constexpr char STAND_INS[33] = " oo*****#oooo##*><|!PS-|^v><L-^v";
  return c < 0x20 ? static_cast<std::uint8_t>(STAND_INS[c]) : c;
}

// Single and double lines of code page 437 share a plain character: 0xC4 and 0xCD both give "-".
std::uint8_t plain_line_drawing(std::uint8_t c) {
  switch (c) {
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xBF:
    case 0xBB:
    case 0xDA:
    case 0xC9:
    case 0xC0:
    case 0xC8:
    case 0xD9:
    case 0xBC:
    case 0xC5:
    case 0xCE:
    case 0xCC:
    case 0xB9:
    case 0xC3:
    case 0xB4:
      return '+';
    default:
      return c;
  }
}

std::optional<long long> parse_page_length(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A sign with nothing after it is no number.
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    // The cast is needed because isdigit() is undefined for a negative char, which a byte above
    // 0x7F can be.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // Far too long a number stays far too long, without overflowing.
    if (value < std::numeric_limits<int>::max()) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

void print_range(Viewer& viewer, PrintSettings& settings, Printer& printer) {
  std::unique_ptr<PrinterJob> job = printer.open();
  if (!job) {
    viewer.screen().beep();
    viewer.show_message("Printer not ready");
    return;
  }
  const std::optional<PrinterType> type = ask_printer_type(viewer);
  if (!type) return;

  long long page_length = DEFAULT_PAGE_LENGTH;
  LineRange range;
  for (;;) {
    const std::optional<LineRange> chosen = choose_range(viewer);
    if (!chosen) return;
    range = *chosen;
    const PromptAnswer answer =
        viewer.prompt_line("Printing page length: ", std::to_string(page_length));
    if (answer.escaped) return;
    const std::optional<long long> typed = parse_page_length(answer.text);
    if (!typed) {
      page_length = DEFAULT_PAGE_LENGTH;
      continue;
    }
    // A refused length is offered again, to be put right.
    page_length = *typed;
    if (*typed >= SHORTEST_PAGE && *typed <= LONGEST_PAGE) break;
  }

  viewer.draw_status_rows();
  const bool pause = viewer.ask_yes_no("Pause after each page", false);
  settings.alternative_lines =
      viewer.ask_yes_no("Use alternative line drawing characters", settings.alternative_lines);

  const SendResult sent =
      Printout(viewer, settings, *job, *type, static_cast<int>(page_length), pause).run(range);
  if (sent == SendResult::Stopped) {
    // Esc: nothing more goes to the printer, and nothing is waited for.
    job->cancel();
    viewer.draw_status_rows();
    return;
  }
  Screen& screen = viewer.screen();
  std::string trouble = job->finish([&screen] { return esc_waiting(screen); });
  if (sent == SendResult::Failed && trouble.empty()) {
    trouble = std::string(PRINTOUT_INCOMPLETE) + "the printer stopped taking it";
  }
  viewer.draw_status_rows();
  if (!trouble.empty()) {
    viewer.screen().beep();
    viewer.show_message(trouble);
  }
}

}  // namespace orvuman
