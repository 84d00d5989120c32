#include "viewer/store/man_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/cp437.h"
#include "viewer/store/document_store.h"

namespace orvuman {

namespace {

// Prose lines of the manual are at most this wide; a wider line at the left edge is a literal
// (the limits block, a ruler) and keeps its line.
constexpr std::size_t PROSE_WIDTH = 72;

bool is_emphasis(std::uint8_t b) {
  return b == BOLD_ON || b == BOLD_OFF || b == UNDERLINE_ON || b == UNDERLINE_OFF ||
         b == ITALIC_ON || b == ITALIC_OFF;
}

// One line of the manual as it is printed: code page 437 bytes with the emphasis bytes kept,
// TABs as eight blanks, page breaks gone, no blanks at the end.
struct PrintedLine {
  std::string bytes;
  bool is_run = false;
  bool is_launch = false;
  // A line only the screen shows: nothing on paper, but the paragraphs around it stay apart.
  bool screen_only = false;

  bool blank() const { return bytes.empty(); }
  std::size_t width() const {
    return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
      return !is_emphasis(static_cast<std::uint8_t>(c));
    }));
  }
  // A heading: one bold stretch that is the whole line.
  bool heading() const {
    if (is_run || bytes.size() < 3) return false;
    if (static_cast<std::uint8_t>(bytes.front()) != BOLD_ON) return false;
    if (static_cast<std::uint8_t>(bytes.back()) != BOLD_OFF) return false;
    return std::none_of(bytes.begin() + 1, bytes.end() - 1,
                        [](char c) { return is_emphasis(static_cast<std::uint8_t>(c)); });
  }
  // Prose: it starts at the left edge, fits the manual's width and lines nothing up in columns.
  bool prose() const {
    return !is_run && !is_launch && !blank() && bytes.front() != ' ' && width() <= PROSE_WIDTH &&
           bytes.find("   ") == std::string::npos;
  }
};

PrintedLine printed_line(const ManualLine& line, int margin) {
  PrintedLine out;
  if (line.is_run) {
    out.is_run = true;
    for (const CharacterRun& run : line.runs) {
      // Bytes below 32 print as blanks, as on paper.
      const char c = run.character < 0x20 ? ' ' : static_cast<char>(run.character);
      out.bytes.append(run.count, c);
    }
    // A run line is drawn from the screen's edge; the page's indent stands for the margin.
    std::size_t lead = 0;
    while (lead < out.bytes.size() && lead < static_cast<std::size_t>(margin) &&
           out.bytes[lead] == ' ') {
      ++lead;
    }
    out.bytes.erase(0, lead);
  } else {
    std::string_view text = line.text;
    // A launch line's tag runs ORVU from the screen; a page only tells what the line does.
    out.is_launch = text.starts_with(LAUNCH_TAG_START);
    if (out.is_launch) {
      const std::size_t close = text.find(']', LAUNCH_TAG_START.size());
      text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
      while (!text.empty() && (text.front() == ' ' || text.front() == TAB)) text.remove_prefix(1);
    }
    for (const char c : text) {
      const auto b = static_cast<std::uint8_t>(c);
      if (b == SOFT_PAGE_BREAK) continue;
      if (b == HARD_PAGE_BREAK) {
        out.bytes += ' ';
      } else if (b == TAB) {
        out.bytes.append(TAB_WIDTH, ' ');
      } else {
        out.bytes += c;
      }
    }
  }
  while (!out.bytes.empty() && out.bytes.back() == ' ') out.bytes.pop_back();
  return out;
}

// Text in roff: emphasis as font changes, the roff's own characters escaped, every character
// beyond ASCII by its Unicode name, so the page is plain ASCII.
std::string roff_text(std::string_view bytes, bool keep_emphasis = true) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (is_emphasis(b)) {
      if (!keep_emphasis) continue;
      if (b == BOLD_ON) {
        out += "\\fB";
      } else if (b == UNDERLINE_ON || b == ITALIC_ON) {
        out += "\\fI";
      } else {
        out += "\\fR";
      }
    } else if (c == '\\') {
      out += "\\(rs";
    } else if (c == '-') {
      // A minus, an apostrophe and a grave accent, so that switches, messages and commands
      // stay ASCII on every terminal and when copied.
      out += "\\-";
    } else if (c == '\'') {
      out += "\\(aq";
    } else if (c == '`') {
      out += "\\(ga";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "\\[u%04X]",
                    static_cast<unsigned>(platform::cp437_to_unicode(b)));
      out += name;
    }
  }
  // A line that starts with a roff control character would be read as a request.
  if (out.starts_with('.')) out.insert(0, "\\&");
  return out;
}

// An argument of a request, in double quotes.
std::string quoted(std::string_view bytes) {
  std::string text = roff_text(bytes, false);
  std::string out = "\"";
  for (const char c : text) {
    out += c == '"' ? std::string("\\(dq") : std::string(1, c);
  }
  return out + "\"";
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// One topic's lines as sections of the page.
class TopicWriter {
 public:
  // `tagged`: paragraphs shaped as a tag and its indented text are tagged paragraphs.
  TopicWriter(std::string& out, bool tagged) : out_(out), tagged_(tagged) {}

  void write(const std::string& topic_name, const std::vector<PrintedLine>& lines) {
    // A topic opens with its title line between two rules, which are the screen's and stay
    // off the page. When the line is one bold heading it names the section; else the topic's
    // name does and the line opens the section.
    std::size_t i = 0;
    while (i < lines.size() && (lines[i].blank() || lines[i].is_run)) ++i;
    std::string title = topic_name;
    const bool title_block = i + 1 < lines.size() && lines[i + 1].is_run;
    std::size_t title_line = lines.size();
    if (title_block && lines[i].heading()) {
      title = lines[i].bytes;
      ++i;
    } else if (title_block) {
      title_line = i++;
    }
    if (title_block) {
      while (i < lines.size() && lines[i].is_run) ++i;
    }
    out_ += ".SH\n" + roff_text(title, false) + "\n";
    if (title_line < lines.size()) paragraph(lines, title_line, title_line + 1, 0);

    std::size_t gap = 0;  // blank lines before the next paragraph
    while (i < lines.size()) {
      if (lines[i].blank()) {
        if (!lines[i].screen_only) ++gap;
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < lines.size() && !lines[end].blank()) ++end;
      paragraph(lines, i, end, gap);
      gap = 0;
      i = end;
    }
    end_literal();
  }

 private:
  void paragraph(const std::vector<PrintedLine>& lines, std::size_t from, std::size_t to,
                 std::size_t gap) {
    if (to - from == 1 && lines[from].heading()) {
      end_literal();
      out_ += ".SS\n" + roff_text(lines[from].bytes, false) + "\n";
      return;
    }
    if (tagged_ && is_tagged(lines, from, to)) {
      end_literal();
      out_ += ".TP\n" + roff_text(lines[from].bytes) + "\n";
      for (std::size_t k = from + 1; k < to; ++k) {
        const std::string& bytes = lines[k].bytes;
        out_ += roff_text(std::string_view(bytes).substr(bytes.find_first_not_of(' '))) + "\n";
      }
      return;
    }
    const bool prose = std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                   lines.begin() + static_cast<std::ptrdiff_t>(to),
                                   [](const PrintedLine& l) { return l.prose(); });
    if (prose) {
      end_literal();
      out_ += ".PP\n";
    } else if (literal_) {
      // Literal paragraphs in a row keep the blank lines between them exactly.
      for (std::size_t k = 0; k < gap; ++k) out_ += ".sp\n";
    } else {
      out_ += ".PP\n.nf\n";
      literal_ = true;
    }
    for (std::size_t k = from; k < to; ++k) out_ += roff_text(lines[k].bytes) + "\n";
  }

  void end_literal() {
    if (literal_) out_ += ".fi\n";
    literal_ = false;
  }

  // A tag at the left edge, then lines indented by four blanks or more.
  static bool is_tagged(const std::vector<PrintedLine>& lines, std::size_t from, std::size_t to) {
    if (to - from < 2 || lines[from].is_run || lines[from].bytes.front() == ' ') return false;
    return std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(from + 1),
                       lines.begin() + static_cast<std::ptrdiff_t>(to), [](const PrintedLine& l) {
                         return !l.is_run && !l.is_launch && l.bytes.starts_with("    ");
                       });
  }

  std::string& out_;
  bool tagged_;
  bool literal_ = false;
};

// One topic of a manual: its name and its lines [first, end), 0-based.
struct TopicRange {
  std::string name;
  std::size_t first = 0;
  std::size_t end = 0;
};

// Every topic of the manual; a manual without topics is one, named `untitled`.
std::vector<TopicRange> topic_ranges(const ManualSource& manual, const std::string& untitled) {
  std::vector<TopicRange> all;
  if (manual.topics.empty()) {
    all.push_back({untitled, 0, manual.lines.size()});
  }
  for (std::size_t t = 0; t < manual.topics.size(); ++t) {
    // Text before the first topic belongs to it.
    const std::size_t first =
        t == 0 ? 0 : static_cast<std::size_t>(manual.topics[t].first_line - 1);
    const std::size_t end = t + 1 < manual.topics.size()
                                ? static_cast<std::size_t>(manual.topics[t + 1].first_line - 1)
                                : manual.lines.size();
    all.push_back({manual.topics[t].name, first, end});
  }
  return all;
}

// A topic's lines as they are printed; a screen-only line is an empty one that still keeps
// the paragraphs around it apart.
std::vector<PrintedLine> printed_lines(const ManualSource& manual, const TopicRange& range) {
  std::vector<PrintedLine> lines;
  for (std::size_t k = range.first; k < range.end; ++k) {
    const ManualLine& line = manual.lines[k];
    if (!line.is_run && line.text.starts_with(SCREEN_ONLY_MARK)) {
      PrintedLine nothing;
      nothing.screen_only = true;
      lines.push_back(nothing);
    } else {
      lines.push_back(printed_line(line, manual.margin));
    }
  }
  return lines;
}

// A text of the request in the manual's markup, as the manual's own line would be.
std::optional<std::string> marked_up(const std::string& text, const std::string& what,
                                     std::string& error) {
  const ParsedManual parsed = parse_manual({SourceFile{what, text + "\n"}});
  if (parsed.error || parsed.manual.lines.size() != 1 || parsed.manual.lines[0].is_run) {
    error = what + ": " + (parsed.error ? parsed.error->message : "must be one line of text");
    return std::nullopt;
  }
  return printed_line(parsed.manual.lines[0], 0).bytes;
}

// The topics the request asks for, in the manual's order; the reason in `error` when a name
// the request gives is not the manual's or no topic is left.
std::optional<std::vector<TopicRange>> chosen_topics(const ManualSource& manual,
                                                     const ManPageRequest& request,
                                                     std::string& error) {
  const std::vector<TopicRange> all = topic_ranges(manual, "Description");
  auto known = [&](const std::string& name) {
    return !manual.topics.empty() &&
           std::any_of(all.begin(), all.end(), [&](const TopicRange& r) { return r.name == name; });
  };
  for (const std::vector<std::string>* names : {&request.topics, &request.skip_topics}) {
    for (const std::string& name : *names) {
      if (known(name)) continue;
      error = "the manual has no topic \"" + name + "\"";
      return std::nullopt;
    }
  }
  auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::vector<TopicRange> chosen;
  for (const TopicRange& range : all) {
    if (!request.topics.empty() && !listed(request.topics, range.name)) continue;
    if (listed(request.skip_topics, range.name)) continue;
    chosen.push_back(range);
  }
  if (chosen.empty()) {
    error = "no topic of the manual is left for the page";
    return std::nullopt;
  }
  return chosen;
}

// The request's summary and synopsis lines as printed bytes.
struct PageHead {
  std::string summary;
  std::vector<std::string> synopsis;
};

std::optional<PageHead> page_head(const ManPageRequest& request, std::string& error) {
  PageHead head;
  const auto summary = marked_up(request.summary, "the summary", error);
  if (!summary) return std::nullopt;
  head.summary = *summary;
  for (const std::string& line : request.synopsis) {
    const auto bytes = marked_up(line, "a synopsis line", error);
    if (!bytes) return std::nullopt;
    head.synopsis.push_back(*bytes);
  }
  return head;
}

// The page's opening: where it comes from, its title line, the settings of the text, NAME
// and SYNOPSIS.
void write_opening(std::string& out, const ManualSource& manual, const ManPageRequest& request,
                   const PageHead& head) {
  out += ".\\\" The manual page of " + request.name +
         ", made by the build from the manual ORVUMAN carries\n"
         ".\\\" (viewer/manual/*.txt, its own sections from viewer/manual/pages/). Change the\n"
         ".\\\" manual, not this page.\n";
  out += ".TH " + quoted(upper(request.name)) + " " + std::to_string(request.section) + " " +
         quoted(request.date) + " " + quoted(manual.title) + "\n";
  // Messages and file names are quoted as the programs print them: never hyphenated, and
  // words are spaced as written, a sentence's end too.
  out += ".nh\n.ad l\n.ss 12 0\n";
  out += ".SH NAME\n" + roff_text(request.name) + " \\- " + roff_text(head.summary) + "\n";
  if (!head.synopsis.empty()) {
    out += ".SH SYNOPSIS\n.nf\n";
    for (const std::string& line : head.synopsis) out += roff_text(line) + "\n";
    out += ".fi\n";
  }
}

// SEE ALSO: each page's name in bold, its section after it.
void write_see_also(std::string& out, const std::vector<std::string>& see_also) {
  if (see_also.empty()) return;
  out += ".SH \"SEE ALSO\"\n";
  for (std::size_t k = 0; k < see_also.size(); ++k) {
    const std::string& ref = see_also[k];
    const std::size_t open = ref.find('(');
    const std::string name = ref.substr(0, open);
    const std::string section = open == std::string::npos ? "" : ref.substr(open);
    out += "\\fB" + roff_text(name) + "\\fR" + roff_text(section) +
           (k + 1 < see_also.size() ? ",\n" : "\n");
  }
}

}  // namespace

ManPage make_man_page(const ManualSource& manual, const ManPageRequest& request) {
  ManPage page;
  auto refuse = [&](const std::string& message) {
    page.text.clear();
    page.error = message;
    return page;
  };
  if (request.name.empty()) return refuse("the page needs the name of its command");
  std::string error;
  const auto chosen = chosen_topics(manual, request, error);
  if (!chosen) return refuse(error);
  const auto head = page_head(request, error);
  if (!head) return refuse(error);

  std::string& out = page.text;
  write_opening(out, manual, request, *head);
  if (request.sections) {
    TopicWriter writer(out, /*tagged=*/true);
    for (const TopicRange& range : topic_ranges(*request.sections, "DESCRIPTION")) {
      writer.write(range.name, printed_lines(*request.sections, range));
    }
  }
  TopicWriter writer(out, /*tagged=*/false);
  for (const TopicRange& range : *chosen) writer.write(range.name, printed_lines(manual, range));
  write_see_also(out, request.see_also);
  return page;
}

}  // namespace orvuman
