#include "platform/dos_names.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr std::size_t NAME_WIDTH = 8;
constexpr std::size_t SUFFIX_WIDTH = 3;

// Which bytes may be in a name: no blank, control or delete, and none of the forbidden.
constexpr std::array<bool, 256> NAME_CHARS = [] {
  std::array<bool, 256> allowed{};
  for (int c = 0x21; c < 0x100; ++c) allowed[c] = c != 0x7F;
  for (const char c : std::string_view(".\"/\\[]:|<>+=;,*?"))
    allowed[static_cast<unsigned char>(c)] = false;
  return allowed;
}();

bool is_name_char(unsigned char c) {
  return NAME_CHARS[c];
}

bool all_name_chars(std::string_view part) {
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return is_name_char(static_cast<unsigned char>(c)); });
}

// One part of a wild-card pattern as DOS keeps it: padded with blanks to its width, "*"
// turned into "?" up to the end of the part. Nothing when the part is too long to match.
std::optional<std::string> template_part(std::string_view part, std::size_t width) {
  std::string t;
  for (char c : part) {
    if (c == '*') {
      t.resize(width, '?');
      return t;
    }
    if (t.size() == width) return std::nullopt;
    t += dos_upper_char(c);
  }
  t.resize(width, ' ');
  return t;
}

// Whether `part`, padded with blanks to `width`, matches the template.
bool part_matches(const std::string& templ, std::string_view part, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    const char c = i < part.size() ? part[i] : ' ';
    if (templ[i] != '?' && templ[i] != dos_upper_char(c)) return false;
  }
  return true;
}

}  // namespace

bool is_8_3_name(std::string_view name) {
  auto dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > NAME_WIDTH || !all_name_chars(base)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view suffix = name.substr(dot + 1);
  return !suffix.empty() && suffix.size() <= SUFFIX_WIDTH && all_name_chars(suffix);
}

bool matches_wildcard(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || !is_8_3_name(name)) return false;
  auto pattern_dot = pattern.find('.');
  std::string_view pattern_base = pattern.substr(0, pattern_dot);
  std::string_view pattern_suffix;
  if (pattern_dot != std::string_view::npos) {
    pattern_suffix = pattern.substr(pattern_dot + 1);
    if (pattern_suffix.find('.') != std::string_view::npos) return false;
  } else if (pattern.back() == '*') {
    pattern_suffix = "*";  // "*" and "MATH*" take any suffix
  }
  auto base_template = template_part(pattern_base, NAME_WIDTH);
  auto suffix_template = template_part(pattern_suffix, SUFFIX_WIDTH);
  if (!base_template || !suffix_template) return false;
  auto dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view suffix =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return part_matches(*base_template, base, NAME_WIDTH) &&
         part_matches(*suffix_template, suffix, SUFFIX_WIDTH);
}

namespace {

// The characters of a name or pattern as the disk has it: UTF-8 characters, and each byte
// that is no UTF-8 on its own.
std::vector<char32_t> characters_of(std::string_view bytes) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto decoded = decode_utf8(bytes.substr(i));
    if (decoded) {
      out.push_back(decoded->code);
      i += decoded->length;
    } else {
      out.push_back(0x110000 + static_cast<unsigned char>(bytes[i]));  // apart from all codes
      ++i;
    }
  }
  return out;
}

char32_t upper_of(char32_t c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

}  // namespace

bool matches_as_long_name(std::string_view pattern, std::string_view name) {
  const std::vector<char32_t> p = characters_of(pattern), n = characters_of(name);
  // The usual matching of "*" and "?": after a mismatch, the last "*" takes one more
  // character.
  std::size_t i = 0, j = 0, star = p.size(), star_j = 0;
  while (j < n.size()) {
    if (i < p.size() && p[i] == '*') {
      star = i++;
      star_j = j;
    } else if (i < p.size() && (p[i] == '?' || upper_of(p[i]) == upper_of(n[j]))) {
      ++i;
      ++j;
    } else if (star != p.size()) {
      i = star + 1;
      j = ++star_j;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

std::string dos_upper(std::string_view text) {
  std::string out(text);
  if (text.find('\x1B') == std::string_view::npos) {
    for (char& c : out) c = dos_upper_char(c);
    return out;
  }
  // A name kept as the system's bytes (see text_from_system) is found by those bytes only.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1B' && out.compare(i, SYSTEM_TEXT_BEGIN.size(), SYSTEM_TEXT_BEGIN) == 0) {
      const std::size_t end = out.find(SYSTEM_TEXT_END, i);
      if (end != std::string::npos) {
        i = end + SYSTEM_TEXT_END.size() - 1;
        continue;
      }
    }
    out[i] = dos_upper_char(out[i]);
  }
  return out;
}

bool same_dos_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // mostly the very name, in the same case
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (dos_upper_char(a[i]) != dos_upper_char(b[i])) return false;
  }
  return true;
}

std::string upper_letters(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = dos_upper_char(c);
  return out;
}

}  // namespace platform
