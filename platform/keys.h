// The PC's keyboard as both programs know it: an ordinary key with its character code,
// or an extended key (code 0) with its scan code. Terminal byte sequences are decoded
// into these keys, from a real terminal and from piped standard input alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Key {
  std::uint8_t code = 0;  // character code; 0 for an extended key
  std::uint8_t scan = 0;  // scan code of an extended key, 0 otherwise
  bool extended() const { return code == 0; }
  bool operator==(const Key&) const = default;
};

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t SHIFT_TAB = 0x0F;
inline constexpr std::uint8_t F1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t F10 = 0x44;
inline constexpr std::uint8_t HOME = 0x47;
inline constexpr std::uint8_t UP = 0x48;
inline constexpr std::uint8_t PGUP = 0x49;
inline constexpr std::uint8_t LEFT = 0x4B;
inline constexpr std::uint8_t RIGHT = 0x4D;
inline constexpr std::uint8_t END = 0x4F;
inline constexpr std::uint8_t DOWN = 0x50;
inline constexpr std::uint8_t PGDN = 0x51;
inline constexpr std::uint8_t INS = 0x52;
inline constexpr std::uint8_t DEL = 0x53;
inline constexpr std::uint8_t CTRL_LEFT = 0x73;
inline constexpr std::uint8_t CTRL_RIGHT = 0x74;
inline constexpr std::uint8_t CTRL_PGDN = 0x76;
inline constexpr std::uint8_t CTRL_PGUP = 0x84;
// Not a key of the PC's keyboard: a character was typed that code page 437 lacks (or has
// only as the glyph of a control code), so no program can take it; prompts beep at it.
inline constexpr std::uint8_t NOT_IN_CODE_PAGE = 0xFF;
}  // namespace scan

// The scan code of Alt + a letter (either case), or 0 for anything else. Alt+C is 0x2E.
std::uint8_t alt_letter_scan(char letter);

inline constexpr Key ordinary_key(std::uint8_t code) {
  return Key{code, 0};
}
inline constexpr Key extended_key(std::uint8_t scan_code) {
  return Key{0, scan_code};
}

// Turns terminal bytes into keys. Covers the common xterm, VT220, rxvt and Linux-console
// sequences; Enter is 13 (a line feed counts as Enter too, and CR LF is one Enter),
// Backspace is 8 whether the terminal sends 0x08 or 0x7F, Alt+letter (ESC letter) is an
// extended key. Bytes 0x80 and above arrive as UTF-8 and are turned back into code page
// 437 where they have an equivalent: "ô" is the one key 0x93. A character without one, or
// one whose glyph the PC shows for a control code, is the key scan::NOT_IN_CODE_PAGE. A
// byte that is not UTF-8 at all is taken as a code page 437 character, so piped text in
// the PC's own code page still reads. Unknown escape sequences are swallowed whole.
// Shift, Ctrl and Alt with the cursor and function keys give the PC's scan codes for them
// (Ctrl+Left 0x73, Shift+F1 0x54, F11 0x85, ...).
//
// Bytes that do not come from a terminal (a script's answers through a pipe or a file)
// hold no escape sequences: there every byte is one key, Esc among them, and only a
// character of several UTF-8 bytes is one key of them all.
class KeyDecoder {
 public:
  explicit KeyDecoder(bool from_terminal = true) : from_terminal_(from_terminal) {}
  void feed(std::string_view bytes);
  // The next complete key. A pending Esc that may still begin a sequence is held back
  // unless `idle` says no more bytes came within the short wait (or the input ended):
  // then it is a lone Esc key.
  std::optional<Key> next(bool idle);
  bool has_pending_bytes() const { return !buffer_.empty(); }
  void clear() {
    buffer_.clear();
    last_was_cr_ = false;
  }

 private:
  std::string buffer_;
  bool last_was_cr_ = false;
  bool from_terminal_;
};

// Where keystrokes come from. Both programs poll; none of these calls waits longer than
// it is asked to.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // A pending keystroke, without waiting (beyond the short Esc wait).
  virtual std::optional<Key> poll() = 0;
  // Waits up to `timeout_seconds` (negative: without limit) for a keystroke. Returns
  // nothing on timeout, when the input has ended, or when a signal that the program
  // handles interrupted the wait (so a window-size change can be seen at once).
  virtual std::optional<Key> wait(double timeout_seconds) = 0;
  // True once no keystroke will ever come again (end of piped input).
  virtual bool at_end() = 0;
  // True when a person types the keys (a terminal); piped keys are answers, not type-ahead.
  virtual bool interactive() const = 0;
  // Drops type-ahead: pending keystrokes of a terminal. Piped input keeps its bytes.
  virtual void discard_type_ahead() = 0;
};

// Keys from file descriptor 0: a terminal (the caller enters raw mode) or a pipe or file.
std::unique_ptr<KeySource> make_stdin_key_source();
// The same for any open descriptor; it is a person's keyboard when it is a terminal.
// The descriptor stays open when the source goes.
std::unique_ptr<KeySource> make_key_source(int fd);

}  // namespace platform
