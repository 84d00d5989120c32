// The roster file (.ROS): a plain text list of students, one per line, each line ending with
// CR LF: the name and, optionally, a homeroom and a student number (or any two other things a
// teacher keeps in those two columns). Two forms:
//   fixed width (switch e, dBase reads it too): name in columns 1-22, homeroom 23-34,
//   student number 35-46, each filled with blanks;
//   quoted (switch c): "Smith, John","A-309","12345678".
// Neither form has a title line or an end byte when ORVU writes it. ORVU reads back more than
// it writes: see RosterLineReader and the value functions below.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvu {

struct RosterEntry {
  std::string student_name;    // at most 22 characters
  std::string homeroom;        // at most 12
  std::string student_number;  // at most 12
  bool operator==(const RosterEntry&) const = default;
};

enum class RosterForm {
  FixedWidth,  // switch e: roster style "E"
  Quoted,      // switch c: roster style "C"
};

inline constexpr int ROSTER_LINE_WIDTH = 46;  // of the fixed-width form, CR LF not counted
// The import reads a line as pieces of at most this many characters.
inline constexpr std::size_t ROSTER_PIECE_LIMIT = 255;

// The form of a roster style: "C" is quoted, anything else fixed width.
RosterForm roster_form_of_style(std::string_view roster_style);

// One roster line in the form, CR LF included. A double quotation mark in a value becomes an
// apostrophe, so a quoted roster stays readable; longer values are cut to their widths.
std::string roster_line(const RosterEntry& entry, RosterForm form);
// The same, appended to `out`, from the three values as they stand.
void append_roster_line(std::string& out, std::string_view student_name, std::string_view homeroom,
                        std::string_view student_number, RosterForm form);
// The most characters a line takes: the quoted form's three texts at their widths, their
// quotes and commas, and CR LF (the fixed form takes fewer).
inline constexpr std::size_t ROSTER_LINE_ROOM = ROSTER_LINE_WIDTH + 3 * 2 + 2 + 2;
// The same line put at `at`, which has room for ROSTER_LINE_ROOM characters; gives its end.
char* put_roster_line(char* at, std::string_view student_name, std::string_view homeroom,
                      std::string_view student_number, RosterForm form);

// How the bytes of a roster are read: as the gradebook's code page 437 (as ORVU writes
// rosters), or as UTF-8 (as an editor on these systems saves them), each character then
// stored as its code page 437 byte.
enum class RosterText { CodePage437, Utf8 };

// A character of a UTF-8 roster that code page 437 has no place for (the euro sign, a
// Cyrillic letter), or has only as a control byte (the glyphs of bytes below 0x20).
struct LackingCharacter {
  std::size_t kept_line = 0;    // the index of its line in RosterLineReader::lines()
  std::size_t line_number = 0;  // the line of the file it is on, counted from 1
  char32_t code = 0;
  bool operator==(const LackingCharacter&) const = default;
};

// The lines of a roster file as the import takes them:
//   - a line ends at CR followed by LF, or at an LF alone (a CR alone is part of the line);
//     a last line without either is read too (finish);
//   - a 0x1A byte at the start of a line ends the file, and so does one that is the file's
//     last byte;
//   - a line is cut into pieces of at most 255 characters, each taken as a line of its own;
//   - each is trimmed of leading and trailing blanks, and one that is then empty is skipped.
// Fed the file's bytes in pieces of any size, it counts every non-blank line to the end of
// the file but keeps only the first `keep` of them, so a roster of any size is read in
// bounded memory. Read as UTF-8, a byte-order mark at the start is skipped, every character
// is one of the 255, and a character code page 437 lacks is kept as "?" and told by
// lacking(). Either way it tells whether the bytes it read are UTF-8 text.
class RosterLineReader {
 public:
  explicit RosterLineReader(std::size_t keep, RosterText text = RosterText::CodePage437)
      : keep_(keep), text_(text) {}

  void feed(std::string_view bytes);
  // The end of the file: a last line without a line end counts as a line.
  void finish();
  // The non-blank lines read so far, trimmed, in file order (the first `keep`).
  const std::vector<std::string>& lines() const { return kept_; }
  // How many non-blank lines the file holds (so far), the ones not kept included.
  std::size_t count() const { return count_; }
  // True once an end byte 0x1A at the start of a line has ended the file.
  bool ended() const { return ended_; }
  // The first character of the kept lines that code page 437 lacks (read as UTF-8 only).
  const std::optional<LackingCharacter>& lacking() const { return lacking_; }
  // After finish: whether every byte read was well-formed UTF-8 and some character took
  // several bytes (or the file began with UTF-8's byte-order mark): a file saved as UTF-8,
  // which code page 437 text with accented letters practically never is.
  bool utf8_text() const { return utf8_valid_ && sequence_.empty() && multi_byte_; }

 private:
  void take_byte(unsigned char b);
  void take_sequence_end();
  void take_character(char32_t code);
  void add_byte(char c);
  void end_piece();
  void end_line();

  std::size_t keep_;
  RosterText text_;
  std::vector<std::string> kept_;
  std::size_t count_ = 0;
  bool ended_ = false;
  // The line being read: its finished pieces (kept as far as there is room) and the piece
  // it is in. They count only once the line has ended.
  std::vector<std::string> pending_;
  std::size_t pending_count_ = 0;
  std::string piece_;
  bool line_started_ = false;  // some character of this line has been read
  bool after_cr_ = false;      // the last byte was a CR that may begin the line end
  int last_byte_ = -1;         // the last byte fed
  std::size_t line_number_ = 1;
  // The UTF-8 character being read, and what the bytes so far say of UTF-8.
  std::string sequence_;
  std::size_t sequence_length_ = 0;
  bool utf8_valid_ = true;
  bool multi_byte_ = false;
  bool at_file_start_ = true;
  char32_t piece_lacking_ = 0;  // the first lacking character of the piece
  std::optional<LackingCharacter> pending_lacking_, lacking_;
};

// Removes blanks at both ends.
std::string trim_blanks(std::string_view text);

// A roster whose first line begins with a double quotation mark is in the quoted form;
// any other in the fixed-width form.
RosterForm roster_form_of_first_line(std::string_view first_line);

// A fixed-width line (already trimmed): name = characters 1-22, homeroom = 23-34, student
// number = 35-46, each trimmed of blanks; missing columns give empty values and characters
// after column 46 are ignored.
RosterEntry fixed_width_values(std::string_view line);

// A quoted line: the texts between the first and second, third and fourth, fifth and sixth
// double quotation marks, each cut to its width (22, 12, 12) and trimmed. The search ends at
// the first mark that is missing; `marks` says how many were found (at most six).
struct QuotedValues {
  RosterEntry entry;
  int marks = 0;
  // One, two or three complete values: 2, 4, or 6 marks.
  bool complete() const { return marks == 2 || marks == 4 || marks == 6; }
};
QuotedValues quoted_values(std::string_view line);

}  // namespace orvu
