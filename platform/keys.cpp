#include "platform/keys.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr std::size_t MAX_SEQUENCE = 256;  // beyond this a "sequence" is garbage, not keys

// Scan codes of the PC keyboard for the letters, in alphabetical order.
constexpr std::array<std::uint8_t, 26> LETTER_SCANS = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Alt with the digits 1..9, 0, then "-" and "=".
std::uint8_t alt_digit_scan(char c) {
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

// The keys a terminal reports by name, and what the PC gives for them plain, with Ctrl,
// with Alt and with Shift (0: the plain key).
enum class Named { None, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F };

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// The xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
Modifiers modifiers_from(int parameter) {
  Modifiers m;
  if (parameter < 2) return m;
  int bits = parameter - 1;
  m.shift = bits & 1;
  m.alt = bits & 2;
  m.ctrl = bits & 4;
  return m;
}

Key named_key(Named name, int function_number, Modifiers m) {
  struct Codes {
    std::uint8_t plain, ctrl, alt;
  };
  Codes codes{};
  switch (name) {
    case Named::Up:
      codes = {scan::UP, 0x8D, 0x98};
      break;
    case Named::Down:
      codes = {scan::DOWN, 0x91, 0xA0};
      break;
    case Named::Left:
      codes = {scan::LEFT, scan::CTRL_LEFT, 0x9B};
      break;
    case Named::Right:
      codes = {scan::RIGHT, scan::CTRL_RIGHT, 0x9D};
      break;
    case Named::Home:
      codes = {scan::HOME, 0x77, 0x97};
      break;
    case Named::End:
      codes = {scan::END, 0x75, 0x9F};
      break;
    case Named::PgUp:
      codes = {scan::PGUP, scan::CTRL_PGUP, 0x99};
      break;
    case Named::PgDn:
      codes = {scan::PGDN, scan::CTRL_PGDN, 0xA1};
      break;
    case Named::Ins:
      codes = {scan::INS, 0x92, 0xA2};
      break;
    case Named::Del:
      codes = {scan::DEL, 0x93, 0xA3};
      break;
    case Named::F: {
      int n = function_number;  // 1..12
      if (n <= 10) {
        auto base = static_cast<std::uint8_t>(n - 1);
        if (m.ctrl) return extended_key(0x5E + base);
        if (m.alt) return extended_key(0x68 + base);
        if (m.shift) return extended_key(0x54 + base);
        return extended_key(scan::F1 + base);
      }
      auto base = static_cast<std::uint8_t>(n - 11);
      if (m.ctrl) return extended_key(0x89 + base);
      if (m.alt) return extended_key(0x8B + base);
      if (m.shift) return extended_key(0x87 + base);
      return extended_key(0x85 + base);
    }
    case Named::None:
      return Key{};
  }
  if (m.ctrl) return extended_key(codes.ctrl);
  if (m.alt) return extended_key(codes.alt);
  return extended_key(codes.plain);
}

// The parameters of a control sequence: "1;5" gives 1 and 5; missing ones are 0.
std::array<int, 2> parameters(std::string_view text) {
  std::array<int, 2> p{0, 0};
  std::size_t index = 0;
  for (char c : text) {
    if (c == ';') {
      if (++index >= p.size()) break;
    } else if (c >= '0' && c <= '9') {
      p[index] = std::min(p[index] * 10 + (c - '0'), 9999);
    }
  }
  return p;
}

// "ESC [ n ~" and rxvt's "^" (Ctrl), "$" (Shift) and "@" (Ctrl+Shift) forms.
std::optional<Key> tilde_key(int n, Modifiers m) {
  switch (n) {
    case 1:
    case 7:
      return named_key(Named::Home, 0, m);
    case 2:
      return named_key(Named::Ins, 0, m);
    case 3:
      return named_key(Named::Del, 0, m);
    case 4:
    case 8:
      return named_key(Named::End, 0, m);
    case 5:
      return named_key(Named::PgUp, 0, m);
    case 6:
      return named_key(Named::PgDn, 0, m);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return named_key(Named::F, n - 10, m);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return named_key(Named::F, n - 11, m);
    case 23:
    case 24:
      return named_key(Named::F, n - 12, m);
    default:
      return std::nullopt;
  }
}

// The final letter of "ESC [ ... X" or "ESC O ... X" for cursor and function keys.
std::optional<Key> letter_key(char final, Modifiers m) {
  switch (final) {
    case 'A':
      return named_key(Named::Up, 0, m);
    case 'B':
      return named_key(Named::Down, 0, m);
    case 'C':
      return named_key(Named::Right, 0, m);
    case 'D':
      return named_key(Named::Left, 0, m);
    case 'H':
      return named_key(Named::Home, 0, m);
    case 'F':
      return named_key(Named::End, 0, m);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return named_key(Named::F, final - 'P' + 1, m);
    default:
      return std::nullopt;
  }
}

std::optional<Key> csi_key(std::string_view params, char final) {
  auto p = parameters(params);
  Modifiers m = modifiers_from(p[1]);
  switch (final) {
    case '~':
      return tilde_key(p[0], m);
    case '^':
      m.ctrl = true;
      return tilde_key(p[0], m);
    case '$':
      m.shift = true;
      return tilde_key(p[0], m);
    case '@':
      m.ctrl = m.shift = true;
      return tilde_key(p[0], m);
    case 'Z':
      return extended_key(scan::SHIFT_TAB);
    // rxvt's Shift with the arrows: the PC gives the plain arrows.
    case 'a':
      return named_key(Named::Up, 0, {});
    case 'b':
      return named_key(Named::Down, 0, {});
    case 'c':
      return named_key(Named::Right, 0, {});
    case 'd':
      return named_key(Named::Left, 0, {});
    default:
      return letter_key(final, m);
  }
}

std::optional<Key> ss3_key(std::string_view params, char final) {
  auto p = parameters(params);
  Modifiers m = modifiers_from(p[1] ? p[1] : p[0]);
  Modifiers ctrl;
  ctrl.ctrl = true;
  switch (final) {
    // rxvt's Ctrl with the arrows.
    case 'a':
      return named_key(Named::Up, 0, ctrl);
    case 'b':
      return named_key(Named::Down, 0, ctrl);
    case 'c':
      return named_key(Named::Right, 0, ctrl);
    case 'd':
      return named_key(Named::Left, 0, ctrl);
    // The numeric keypad in application mode types what its keys show.
    case 'M':
      return ordinary_key(13);
    case 'X':
      return ordinary_key('=');
    case 'j':
      return ordinary_key('*');
    case 'k':
      return ordinary_key('+');
    case 'l':
      return ordinary_key(',');
    case 'm':
      return ordinary_key('-');
    case 'n':
      return ordinary_key('.');
    case 'o':
      return ordinary_key('/');
    default:
      if (final >= 'p' && final <= 'y')
        return ordinary_key(static_cast<std::uint8_t>('0' + final - 'p'));
      return letter_key(final, m);
  }
}

}  // namespace

std::uint8_t alt_letter_scan(char letter) {
  if (letter >= 'a' && letter <= 'z') return LETTER_SCANS[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return LETTER_SCANS[letter - 'A'];
  return 0;
}

void KeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
}

namespace {

// One step of decoding at the front of `b`: how many bytes it took and the key they make
// (none for a sequence that is swallowed); `taken` 0 means the bytes so far may still
// become a longer sequence and more are needed.
struct Step {
  std::size_t taken = 0;
  std::optional<Key> key;
};

Step decode_escape(std::string_view b, bool idle) {
  const Step lone_esc{1, ordinary_key(ESC)};
  const Step need_more{0, std::nullopt};
  if (b.size() < 2) return idle ? lone_esc : need_more;
  auto second = static_cast<unsigned char>(b[1]);
  if (second == '[' || second == 'O') {
    std::size_t i = 2;
    if (second == '[' && b.size() > 2 && b[2] == '[') {
      // The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
      if (b.size() < 4) return idle ? lone_esc : need_more;
      char f = b[3];
      if (f >= 'A' && f <= 'E') return {4, named_key(Named::F, f - 'A' + 1, {})};
      return {4, std::nullopt};
    }
    while (i < b.size()) {
      auto c = static_cast<unsigned char>(b[i]);
      if (c >= 0x30 && c <= 0x3F) {  // parameter bytes
        ++i;
      } else if (c >= 0x20 && c <= 0x2F && c != '$') {  // intermediate bytes
        ++i;
      } else {
        break;
      }
      if (i > MAX_SEQUENCE) return {i, std::nullopt};
    }
    if (i >= b.size()) {
      if (!idle) return need_more;
      // ESC O on its own is Alt+O; anything else that stopped short is a lone Esc
      // followed by ordinary keys.
      if (second == 'O' && b.size() == 2) return {2, extended_key(alt_letter_scan('O'))};
      return lone_esc;
    }
    auto final = static_cast<unsigned char>(b[i]);
    if (final < 0x20 || final > 0x7E) {
      // Not a sequence after all: drop what was started and decode the byte afresh.
      return {i, std::nullopt};
    }
    std::string_view params = b.substr(2, i - 2);
    auto key = second == '[' ? csi_key(params, static_cast<char>(final))
                             : ss3_key(params, static_cast<char>(final));
    return {i + 1, key};
  }
  if (second < 0x80 && alt_letter_scan(static_cast<char>(second)) != 0) {
    return {2, extended_key(alt_letter_scan(static_cast<char>(second)))};
  }
  if (second < 0x80 && alt_digit_scan(static_cast<char>(second)) != 0) {
    return {2, extended_key(alt_digit_scan(static_cast<char>(second)))};
  }
  // Esc followed by anything else (another Esc among them) is a lone Esc.
  return lone_esc;
}

Step decode_utf8_key(std::string_view b, bool idle) {
  auto lead = static_cast<unsigned char>(b[0]);
  std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (auto decoded = decode_utf8(b)) {
    auto byte = unicode_to_cp437(decoded->code);
    // A typed character never acts as a control key, even one whose glyph the PC
    // shows for a control code.
    if (byte && *byte >= 0x20 && *byte != 0x7F) return {decoded->length, ordinary_key(*byte)};
    return {decoded->length, extended_key(scan::NOT_IN_CODE_PAGE)};
  }
  if (b.size() < want && lead >= 0xC2 && lead <= 0xF4 && !idle) {
    // Possibly the start of a character whose other bytes are on their way.
    bool continuations = true;
    for (std::size_t i = 1; i < b.size(); ++i) {
      auto c = static_cast<unsigned char>(b[i]);
      if (c < 0x80 || c > 0xBF) continuations = false;
    }
    if (continuations) return {0, std::nullopt};
  }
  // Not UTF-8: a byte of code page 437 text, taken as it is.
  return {1, ordinary_key(lead)};
}

}  // namespace

std::optional<Key> KeyDecoder::next(bool idle) {
  while (!buffer_.empty()) {
    std::string_view b = buffer_;
    auto c = static_cast<unsigned char>(b[0]);
    Step step;
    bool after_cr = last_was_cr_;
    if (c == ESC) {
      step = from_terminal_ ? decode_escape(b, idle) : Step{1, ordinary_key(ESC)};
    } else if (c >= 0x80) {
      step = decode_utf8_key(b, idle);
    } else if (c == '\r') {
      step = {1, ordinary_key(13)};
    } else if (c == '\n') {
      step = {1, after_cr ? std::nullopt : std::optional<Key>(ordinary_key(13))};
    } else if (c == 0x7F || c == 0x08) {
      step = {1, ordinary_key(8)};
    } else if (c == 0) {
      step = {1, extended_key(0x03)};  // Ctrl+@ as the PC gives it
    } else {
      step = {1, ordinary_key(c)};
    }
    if (step.taken == 0) return std::nullopt;
    buffer_.erase(0, step.taken);
    last_was_cr_ = c == '\r';
    if (step.key) return step.key;
  }
  return std::nullopt;
}

}  // namespace platform
