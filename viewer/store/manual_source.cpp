/*
 * Turns manual source files, given as UTF-8 text, into the lines, topics and settings of a
 * ManualSource, or into one error that names file and line. The parser takes each file line by
 * line, decodes it and sends it either to the directive code or to the text code, which replaces
 * markup with single control bytes and other characters with their code page 437 bytes. Helpers
 * outside the parser know nothing of their place in the source: they return an empty optional or
 * false and fill a Fault, to which the parser adds the position. Parsing stops at the first error.
 * State carries over from one file to the next, so the order of the files is the order of the
 * manual.
 */
#include "viewer/store/manual_source.h"

#include <charconv>
#include <map>

#include "platform/cp437.h"
#include "viewer/store/code_page.h"

namespace orvuman {

std::string SourceError::describe() const {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  return text + ": " + message;
}

namespace {

// A fault found in one line; the parser adds the file and line.
struct Fault {
  std::string message;
};

// Control characters are given by code point name alone, since printing them raw would spoil the
// message; others appear both as themselves and by name.
std::string named(char32_t u) {
  if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return code_point_name(u);
  return "'" + platform::unicode_to_utf8(u) + "' (" + code_point_name(u) + ")";
}

bool is_blank(char32_t u) {
  return u == ' ' || u == '\t';
}

std::u32string trim_end(std::u32string s) {
  while (!s.empty() && is_blank(s.back())) s.pop_back();
  return s;
}

std::u32string trim_start(std::u32string s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  return s.substr(i);
}

// The code page 437 byte of a character the text shows, or why there is none.
std::optional<std::uint8_t> shown_byte(char32_t u, Fault& fault) {
  // TAB and form feed fall in this range too, so a caller that accepts them, as take_character
  // does, must deal with them before calling.
  if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
    fault.message = "the control character " + code_point_name(u) + " is not allowed";
    return std::nullopt;
  }
  const auto b = cp437_byte_of(u);
  if (!b) {
    fault.message =
        "the character " + named(u) + " has no place in the PC character set (code page 437)";
    return std::nullopt;
  }
  return b;
}

// Title, menu title, info and topic texts: characters as they are, no markup.
std::optional<std::string> plain_string(const std::u32string& value, const std::string& what,
                                        std::size_t capacity, Fault& fault) {
  // Braces get no special treatment here. One byte is added per character, so the capacity below
  // counts characters: an accented letter counts once although its UTF-8 form is longer.
  std::string out;
  for (char32_t u : value) {
    // Tested ahead of shown_byte, which would refuse a TAB as well but with the general message
    // about control characters.
    if (u == '\t') {
      fault.message = what + " cannot hold a TAB";
      return std::nullopt;
    }
    const auto b = shown_byte(u, fault);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
  }
  if (out.size() > capacity) {
    fault.message = what + " holds at most " + std::to_string(capacity) +
                    " characters; this one has " + std::to_string(out.size());
    return std::nullopt;
  }
  return out;
}

// Takes plain digits with no sign or blanks. An eighth digit is refused, so the largest value is
// 9999999 and std::stoi cannot overflow.
std::optional<int> whole_number(const std::u32string& value) {
  std::string digits;
  for (char32_t u : value) {
    if (u < '0' || u > '9' || digits.size() > 6) return std::nullopt;
    digits += static_cast<char>(u);
  }
  if (digits.empty()) return std::nullopt;
  return std::stoi(digits);
}

// Why a byte cannot stand as a character in a text line, or empty when it can.
std::string reserved_byte_reason(std::uint8_t b) {
  // The test is on the byte, not the source character: a printable character may map to a byte
  // that has a meaning of its own within a stored line, and would then be read back as that
  // control.
  if (is_emphasis_byte(b)) return "its byte marks emphasis";
  switch (b) {
    case TAB:
      return "its byte is a TAB";
    case 0x0A:
      return "its byte is a line feed";
    case HARD_PAGE_BREAK:
      return "its byte is a page break (write {page})";
    case LINE_END:
      return "its byte ends a line";
    default:
      return {};
  }
}

// The launch tag at the start of a line: checked as the launcher will read it, so that the
// viewer's drawing (which hides "[X" up to the first "]") and its launcher agree on the tag.
// Returns the length of the tag, "]" included.
std::optional<std::size_t> check_launch_tag(const std::string& text, Fault& fault) {
  // The text must already be known to begin with LAUNCH_TAG_START; finish_text_line tests that
  // before it calls.
  std::size_t i = LAUNCH_TAG_START.size();
  // Up to two options are read, in either order and with blanks before each. A round that finds no
  // '-' consumes nothing but blanks.
  for (int option = 0; option < 2; ++option) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '-') {
      // A '-' that ends the text yields '\0', which matches no option letter and so gets the same
      // message as a wrong one.
      const char letter = i + 1 < text.size() ? text[i + 1] : '\0';
      if (letter != 'P' && letter != 'p' && letter != 'S' && letter != 's') {
        fault.message = "a launch tag's options are -P (no pause) and -S (no swap)";
        return std::nullopt;
      }
      i += 2;
    }
  }
  // The colon is sought after the options, the bracket from the start of the tag, so a ']' among
  // the options is found and reported below as coming too early.
  const std::size_t colon = text.find(':', i);
  const std::size_t close = text.find(']', LAUNCH_TAG_START.size());
  if (colon == std::string::npos || close == std::string::npos) {
    fault.message = "a launch tag is written [X options:command] (a ':' and a ']' are missing)";
    return std::nullopt;
  }
  if (close < colon) {
    fault.message = "a ']' comes before the ':' of the launch tag";
    return std::nullopt;
  }
  const std::string command = text.substr(colon + 1, close - colon - 1);
  const std::size_t space = command.find(' ');
  // A blank right after the ':' counts as a missing program name, just as an empty command does.
  if (command.empty() || space == 0) {
    fault.message = "the launch tag names no program after its ':'";
    return std::nullopt;
  }
  if (space != std::string::npos) {
    // The blanks between program and parameters are not counted. In "[X:ORVU *.ORX a]" the command
    // has 12 characters, the parameters begin at 5, and 7 are counted. A command followed by
    // nothing but blanks has 0.
    const std::size_t from = command.find_first_not_of(' ', space);
    const std::size_t parameters = from == std::string::npos ? 0 : command.size() - from;
    if (parameters > MAX_LAUNCH_PARAMETERS) {
      fault.message = "a launch tag's parameters hold at most 80 characters; these have " +
                      std::to_string(parameters);
      return std::nullopt;
    }
  }
  // Markup has already become bytes by now, so a "{b}" inside the tag shows up as an emphasis
  // byte. Text after the closing bracket may hold markup and is not looked at.
  for (std::size_t k = 0; k <= close; ++k) {
    const auto b = static_cast<std::uint8_t>(text[k]);
    if (is_emphasis_byte(b) || b == TAB || b == HARD_PAGE_BREAK) {
      fault.message = "a launch tag cannot hold markup or TABs";
      return std::nullopt;
    }
  }
  return close + 1;
}

// The emphasis open on a text line: its letter 'u', 'b' or 'i' (0 when none is open) and
// the tag that opened it.
struct OpenEmphasis {
  // Doubles as the flag: `tag` has meaning only while this is not 0, and is left as it was when
  // the emphasis closes.
  char letter = 0;
  std::string tag;
};

// The name between the braces of a tag that begins at s[i], read when the closing brace
// comes soon enough to make a known tag ("?" for a character past ASCII).
std::string tag_name(const std::u32string& s, std::size_t i, std::size_t close) {
  std::string name;
  // A distance of 6 leaves room for five characters, enough for "page", the longest known name.
  // With no brace, or one further off, the name stays empty and matches no tag.
  if (close != std::u32string::npos && close - i <= 6) {
    for (std::size_t k = i + 1; k < close; ++k) {
      name += s[k] < 0x80 ? static_cast<char>(s[k]) : '?';
    }
  }
  return name;
}

// Whether the tag `written` (its byte `code`, its name `name`) may stand where it does:
// emphasis is never nested, and is closed by its own kind.
bool emphasis_allowed(std::uint8_t code, const std::string& name, const std::string& written,
                      OpenEmphasis& open, Fault& fault) {
  // Codes that neither open nor close emphasis pass through and leave `open` unchanged.
  if (is_emphasis_on(code)) {
    if (open.letter) {
      fault.message = written + " inside " + open.tag + ": emphasis cannot be nested";
      return false;
    }
    open.letter = name[0];
    open.tag = written;
  } else if (is_emphasis_off(code)) {
    if (!open.letter) {
      fault.message = written + " closes no emphasis";
      return false;
    }
    // An opening name is the bare letter and a closing one is '/' and the letter, hence name[1]
    // here against name[0] above. "{b}x{/i}" is refused with "{/i} closes {b}".
    if (name[1] != open.letter) {
      fault.message = written + " closes " + open.tag;
      return false;
    }
    open.letter = 0;
  }
  return true;
}

// The markup that begins with the '{' at s[i] ("{{", "{u}", "{/b}", "{page}"), its byte added
// to `out`. Returns where it ends.
std::optional<std::size_t> take_markup(const std::u32string& s, std::size_t i, OpenEmphasis& open,
                                       std::string& out, Fault& fault) {
  // The result is the index of the last character used, not the one after it, because the loop in
  // text_line still adds one.
  if (i + 1 < s.size() && s[i + 1] == '{') {
    out += '{';
    return i + 1;
  }
  const std::size_t close = s.find(U'}', i);
  const std::string name = tag_name(s, i, close);
  static const std::map<std::string, std::uint8_t> TAGS = {
      {"u", UNDERLINE_ON},       {"/u", UNDERLINE_OFF}, {"b", BOLD_ON},
      {"/b", BOLD_OFF},          {"i", ITALIC_ON},      {"/i", ITALIC_OFF},
      {"page", HARD_PAGE_BREAK},
  };
  const auto tag = TAGS.find(name);
  if (close == std::u32string::npos || tag == TAGS.end()) {
    fault.message =
        "a '{' that begins no markup ({u} {b} {i} {/u} {/b} {/i} {page}); "
        "write {{ for a brace";
    return std::nullopt;
  }
  // Checked before the byte is added, so the emphasis bytes on an accepted line come in matching
  // pairs once finish_text_line has found none left open.
  if (!emphasis_allowed(tag->second, name, "{" + name + "}", open, fault)) return std::nullopt;
  out += static_cast<char>(tag->second);
  return close;
}

// A character of a text line other than markup, its byte added to `out`.
bool take_character(char32_t u, std::string& out, Fault& fault) {
  // TAB and form feed must be handled before shown_byte, which refuses both as control characters.
  if (u == '\t') {
    out += static_cast<char>(TAB);
    return true;
  }
  // A raw form feed in the source gives the same byte as {page}.
  if (u == 0x0C) {
    out += static_cast<char>(HARD_PAGE_BREAK);
    return true;
  }
  const auto b = shown_byte(u, fault);
  if (!b) return false;
  const std::string reason = reserved_byte_reason(*b);
  if (!reason.empty()) {
    fault.message = "the character " + named(u) + " cannot be shown: " + reason;
    return false;
  }
  out += static_cast<char>(*b);
  return true;
}

// The checks of a whole text line once its markup is read: its emphasis closed, its first
// byte, its width; and what it keeps in front of its text (a "-C-", a launch tag).
bool finish_text_line(ManualLine& line, const OpenEmphasis& open, Fault& fault) {
  // Runs on the finished bytes, since the first-byte and width rules concern what is stored, not
  // how it was typed.
  const std::string& out = line.text;
  if (open.letter) {
    fault.message = open.tag + " is not closed on this line";
    return false;
  }
  if (!out.empty() && static_cast<std::uint8_t>(out[0]) == RUN_LINE_WITH_ATTRIBUTES) {
    fault.message = "a line cannot begin with '\xE2\x86\x90' (its byte begins a run line)";
    return false;
  }
  std::size_t width = 0;
  // A TAB adds a fixed TAB_WIDTH wherever it stands, and every other byte adds one, emphasis and
  // page break bytes included: "{b}ab{/b}" counts as 4.
  for (char c : out) width += c == '\t' ? TAB_WIDTH : 1;
  if (width > MAX_LINE_CHARS) {
    fault.message = "the line is " + std::to_string(width) +
                    " characters wide (a TAB counts eight); at most 255 fit";
    return false;
  }
  // The two prefixes exclude each other, and each is recognised at the very start of the line. The
  // prefix length covers the whole mark or tag, "]" included.
  if (out.starts_with(SCREEN_ONLY_MARK)) {
    line.kept_prefix = SCREEN_ONLY_MARK.size();
  } else if (out.starts_with(LAUNCH_TAG_START)) {
    const auto tag = check_launch_tag(out, fault);
    if (!tag) return false;
    line.kept_prefix = *tag;
  }
  return true;
}

// A text line with its markup turned into the bytes the store keeps.
std::optional<ManualLine> text_line(const std::u32string& source, Fault& fault) {
  ManualLine line;
  // Trimming comes before markup is read, so blanks inside a tag pair survive: "{b}ab {/b}" keeps
  // its blank, while blanks after the last tag go.
  const std::u32string s = trim_end(source);
  OpenEmphasis open;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{') {
      const auto end = take_markup(s, i, open, line.text, fault);
      if (!end) return std::nullopt;
      i = *end;
    } else if (!take_character(s[i], line.text, fault)) {
      return std::nullopt;
    }
  }
  if (!finish_text_line(line, open, fault)) return std::nullopt;
  return line;
}

// Reads exactly four characters, as in 0x1E, and says nothing about what follows them; callers
// check that themselves. A position at or near the end of the string gives no value.
std::optional<std::uint8_t> hex_byte(const std::u32string& s, std::size_t at) {
  auto digit = [](char32_t u) -> int {
    if (u >= '0' && u <= '9') return static_cast<int>(u - '0');
    if (u >= 'a' && u <= 'f') return static_cast<int>(u - 'a' + 10);
    if (u >= 'A' && u <= 'F') return static_cast<int>(u - 'A' + 10);
    return -1;
  };
  if (at + 4 > s.size() || s[at] != '0' || (s[at + 1] != 'x' && s[at + 1] != 'X')) {
    return std::nullopt;
  }
  const int high = digit(s[at + 2]);
  const int low = digit(s[at + 3]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high * 16 + low);
}

// The words of a value, split at blanks.
std::vector<std::u32string> blank_separated(const std::u32string& value) {
  std::vector<std::u32string> tokens;
  std::u32string token;
  // The added blank closes the last word, which would otherwise be lost. Empty words are not
  // stored, so character_run can read t[0] without a test.
  for (char32_t u : value + U" ") {
    if (is_blank(u)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += u;
    }
  }
  return tokens;
}

// One run of a run line: <character>*<count>, or <character>*<count>/<attribute>, the
// character itself or its byte (0x20).
std::optional<CharacterRun> character_run(const std::u32string& t, Fault& fault) {
  const std::string bad =
      "a run is written <character>*<count> or <character>*<count>/"
      "<attribute>, e.g. ─*60 or 0x20*6/0x1E; '";
  std::string shown;
  for (char32_t u : t) shown += platform::unicode_to_utf8(u);
  CharacterRun run;
  std::size_t i = 0;
  // The hex form counts only when a '*' follows it. In "0*5" the run character is therefore the
  // digit 0 itself, and "0x20" without a count is refused further down.
  if (const auto b = hex_byte(t, 0); b && t.size() > 4 && t[4] == '*') {
    run.character = *b;
    i = 4;
  } else {
    // The limits on text characters are not applied to runs: a run stores its character and count
    // apart from any text, so reserved bytes may be written too, for instance in hex.
    const auto c = cp437_byte_of(t[0]);
    if (!c) {
      fault.message = "the run character " + named(t[0]) +
                      " has no place in the PC character set (code page 437)";
      return std::nullopt;
    }
    run.character = *c;
    i = 1;
  }
  if (i >= t.size() || t[i] != '*') {
    fault.message = bad + shown + "' is not one";
    return std::nullopt;
  }
  ++i;
  const std::size_t slash = t.find(U'/', i);
  const auto count = whole_number(t.substr(i, slash == std::u32string::npos ? t.npos : slash - i));
  // The count is stored in one byte, so the range must be checked before the cast below.
  if (!count || *count < 1 || *count > 255) {
    fault.message = "a run's count is 1..255; '" + shown + "' has none";
    return std::nullopt;
  }
  run.count = static_cast<std::uint8_t>(*count);
  if (slash != std::u32string::npos) {
    const auto attribute = hex_byte(t, slash + 1);
    // The attribute must end the word. In "0x20*6/0x1E" the slash is at 6 and 6 + 5 is the length,
    // 11; anything after the two hex digits is refused.
    if (!attribute || slash + 5 != t.size()) {
      fault.message = bad + shown + "' is not one";
      return std::nullopt;
    }
    run.attribute = *attribute;
    run.has_attribute = true;
  }
  return run;
}

// "@run ─*60 0x20*6/0x1E ..."
std::optional<ManualLine> run_line(const std::u32string& value, Fault& fault) {
  ManualLine line;
  line.is_run = true;
  const std::vector<std::u32string> tokens = blank_separated(value);
  if (tokens.empty()) {
    fault.message = "@run needs at least one run, written <character>*<count>, e.g. @run ─*60";
    return std::nullopt;
  }
  std::size_t width = 0;
  for (const std::u32string& t : tokens) {
    const std::optional<CharacterRun> run = character_run(t, fault);
    if (!run) return std::nullopt;
    // Comparing with the first run is enough, as each run already stored agreed with it.
    if (!line.runs.empty() && line.runs.front().has_attribute != run->has_attribute) {
      fault.message = "either every run of a line has an attribute or none has";
      return std::nullopt;
    }
    // Counts add up to columns: "─*60 0x20*6" is 66 wide.
    width += run->count;
    line.runs.push_back(*run);
  }
  if (width > MAX_LINE_CHARS) {
    fault.message = "the run line is " + std::to_string(width) + " columns wide; at most 255 fit";
    return std::nullopt;
  }
  return line;
}

// Holds the state of one parse. The result is moved out when run returns, so an object serves for
// a single run.
class Parser {
 public:
  // On an error the returned manual still holds whatever was read before it, so a caller must look
  // at `error` first. The moves are written out because a member is not moved on return by itself.
  ParsedManual run(const std::vector<SourceFile>& files) {
    for (const SourceFile& file : files) {
      if (!read_file(file)) return std::move(result_);
    }
    // A topic is otherwise checked when the next one begins, so the last one needs its check here.
    if (!check_last_topic()) return std::move(result_);
    // An empty source line counts as a line of text; what ends up here is a manual made of nothing
    // but directives that add no line, or no input at all.
    if (result_.manual.lines.empty()) {
      fail_whole(files.empty() ? std::string("(no source files)") : files.front().name,
                 "the manual has no lines of text");
    }
    return std::move(result_);
  }

 private:
  struct Place {
    std::string file;
    int line = 0;
  };

  // Returns false so that a caller can record the error at the current place and stop in one
  // statement.
  bool fail(const std::string& message) {
    result_.error = SourceError{file_, line_, message};
    return false;
  }
  void fail_whole(const std::string& file, const std::string& message) {
    result_.error = SourceError{file, 0, message};
  }

  bool read_file(const SourceFile& file) {
    file_ = file.name;
    std::string_view text = file.text;
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first line and hide
    // an '@' at its start.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    line_ = 0;
    while (!text.empty()) {
      ++line_;
      // A last line without a line feed is still read, while a line feed at the very end of the
      // file adds no extra empty line.
      const std::size_t end = text.find('\n');
      std::string_view raw = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      // Lets files with CR LF line ends parse like those with LF alone.
      if (raw.ends_with('\r')) raw.remove_suffix(1);
      std::u32string decoded;
      std::size_t bad_at = 0;
      if (!decode_utf8(raw, decoded, bad_at)) {
        // The decoder's offset counts from 0, the message from 1.
        return fail("the line is not valid UTF-8 (at byte " + std::to_string(bad_at + 1) + ")");
      }
      if (!read_line(decoded)) return false;
    }
    return true;
  }

  bool read_line(const std::u32string& s) {
    Fault fault;
    // One '@' is dropped, so "@@home" shows as "@home". In these calls the first argument fills
    // `fault`, and add_line receives it by reference, so it sees the message whichever argument is
    // evaluated first.
    if (s.starts_with(U"@@")) return add_line(text_line(s.substr(1), fault), fault);
    if (!s.starts_with(U"@")) return add_line(text_line(s, fault), fault);

    std::size_t end = 1;
    while (end < s.size() && !is_blank(s[end])) ++end;
    std::string name;
    for (std::size_t i = 1; i < end; ++i) name += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
    const std::u32string value = trim_end(trim_start(s.substr(end)));
    ManualSource& m = result_.manual;

    // A remark adds nothing to the manual, yet its line has been counted, so later line numbers
    // stay right.
    if (name == "rem") return true;
    if (name == "run") return add_line(run_line(value, fault), fault);
    if (name == "topic") return add_topic(value);
    if (name == "menu-title") {
      return add_listed(m.menu_titles, MAX_TITLE_LINES,
                        "at most 3 @menu-title lines fit in the topic menu", "a menu title",
                        TITLE_LINE_CAPACITY, value);
    }
    if (name == "info") {
      return add_listed(m.info_lines, MAX_INFO_LINES,
                        "at most 10 @info lines fit in the info window", "an info line",
                        INFO_LINE_CAPACITY, value);
    }
    return read_setting(name, value);
  }

  // A line of a list the header keeps (the menu titles, the info lines), at most `most` of
  // them.
  bool add_listed(std::vector<std::string>& list, std::size_t most, const char* too_many,
                  const std::string& what, std::size_t capacity, const std::u32string& value) {
    if (list.size() == most) return fail(too_many);
    Fault fault;
    const auto text = plain_string(value, what, capacity, fault);
    if (!text) return fail(fault.message);
    list.push_back(*text);
    return true;
  }

  // The settings, given once each.
  bool read_setting(const std::string& name, const std::u32string& value) {
    static const char* const SETTINGS[] = {"title",  "menu-style",     "scheme",
                                           "margin", "output-options", "phrases"};
    bool known = false;
    for (const char* setting : SETTINGS) known = known || name == setting;
    if (!known) {
      return fail("unknown directive @" + name + " (write @@ to begin a text line with @)");
    }
    // The map lasts for the whole parse, so a repeat in another source file is refused as well,
    // and the message points to the first place.
    if (const auto first = settings_.find(name); first != settings_.end()) {
      return fail("@" + name + " is given twice (first at " + first->second.file + ":" +
                  std::to_string(first->second.line) + ")");
    }
    settings_[name] = Place{file_, line_};
    return take_setting(name, value);
  }

  // Relies on read_setting having accepted the name: whatever matches no branch is taken as the
  // margin. A new entry in SETTINGS needs its own branch here.
  bool take_setting(const std::string& name, const std::u32string& value) {
    ManualSource& m = result_.manual;
    if (name == "title") {
      Fault fault;
      const auto text = plain_string(value, "the title", TITLE_CAPACITY, fault);
      if (!text) return fail(fault.message);
      m.title = *text;
      return true;
    }
    std::string word;
    // Characters past ASCII become '?', which matches none of the accepted words. The comparison
    // is exact, so "Print" is refused.
    for (char32_t u : value) word += u < 0x80 ? static_cast<char>(u) : '?';
    if (name == "phrases") {
      if (word != "on" && word != "off") return fail("@phrases is on or off");
      m.phrase_expansion = word == "on";
      return true;
    }
    if (name == "output-options") {
      static const std::map<std::string, int> OPTIONS = {{"print", 1}, {"file", 2}, {"both", 3},
                                                         {"none", 0},  {"1", 1},    {"2", 2},
                                                         {"3", 3},     {"0", 0}};
      const auto option = OPTIONS.find(word);
      if (option == OPTIONS.end()) {
        return fail("@output-options is print, file, both or none");
      }
      m.output_options = option->second;
      return true;
    }
    struct Range {
      int low, high;
      int* field;
    };
    // Each numeric setting is paired with its limits and the field it fills, so one check and one
    // message serve all three.
    const Range range = name == "menu-style" ? Range{1, 50, &m.menu_style}
                        : name == "scheme"   ? Range{0, 18, &m.scheme}
                                             : Range{0, MAX_MARGIN, &m.margin};
    const auto number = whole_number(value);
    if (!number || *number < range.low || *number > range.high) {
      return fail("@" + name + " needs a number " + std::to_string(range.low) + ".." +
                  std::to_string(range.high));
    }
    *range.field = *number;
    return true;
  }

  // An empty `line` means the helper failed and `fault` says why. Text lines and run lines both
  // enter the manual here, which is where they receive their file and line number.
  bool add_line(std::optional<ManualLine> line, const Fault& fault) {
    if (!line) return fail(fault.message);
    if (result_.manual.lines.size() == MAX_LINES) {
      return fail("the manual has more than 16,800 lines, the most the store holds");
    }
    line->file = file_;
    line->source_line = line_;
    result_.manual.lines.push_back(std::move(*line));
    return true;
  }

  bool check_last_topic() {
    const auto& topics = result_.manual.topics;
    // first_line counts from 1. A topic begun after 10 lines has first_line 11; if there are still
    // 10 lines, 11 > 10 shows that it is empty. The error points to the topic's own line, not to
    // the current one.
    if (!topics.empty() &&
        topics.back().first_line > static_cast<int>(result_.manual.lines.size())) {
      result_.error =
          SourceError{topics.back().file, topics.back().source_line,
                      "the topic \"" + topics.back().name + "\" has no lines of its own"};
      return false;
    }
    return true;
  }

  bool add_topic(const std::u32string& value) {
    Fault fault;
    auto& topics = result_.manual.topics;
    // Must come before the new topic is added, while back() is still the previous one. Nothing is
    // checked at the end of a file, so a topic may have its lines in the next one.
    if (!check_last_topic()) return false;
    if (topics.size() == MAX_TOPICS) {
      return fail("at most 56 topics fit in the topic menu; this is the 57th");
    }
    const auto text = plain_string(value, "a topic name", TOPIC_NAME_CAPACITY, fault);
    if (!text) return fail(fault.message);
    if (text->empty()) return fail("@topic needs a name");
    // The topic begins at the line that will be added next, hence the + 1.
    topics.push_back(
        ManualTopic{*text, static_cast<int>(result_.manual.lines.size()) + 1, file_, line_});
    return true;
  }

  ParsedManual result_;
  // The place being read, which fail reports and which is copied into each line, topic and
  // setting.
  std::string file_;
  int line_ = 0;
  std::map<std::string, Place> settings_;
};

}  // namespace

// A fresh Parser for each call, so no settings or topics carry over from an earlier manual.
ParsedManual parse_manual(const std::vector<SourceFile>& files) {
  return Parser().run(files);
}

}  // namespace orvuman
