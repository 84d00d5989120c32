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

// The lines of a roster file as the import takes them:
//   - a line ends only at CR followed by LF (a CR alone is part of the line), and a last line
//     without CR LF is not read;
//   - a 0x1A byte at the start of a line ends the file;
//   - a line is cut into pieces of at most 255 characters, each taken as a line of its own;
//   - each is trimmed of leading and trailing blanks, and one that is then empty is skipped.
// Fed the file's bytes in pieces of any size, it counts every non-blank line to the end of
// the file but keeps only the first `keep` of them, so a roster of any size is read in
// bounded memory.
class RosterLineReader {
 public:
  explicit RosterLineReader(std::size_t keep) : keep_(keep) {}

  void feed(std::string_view bytes);
  // The non-blank lines read so far, trimmed, in file order (the first `keep`).
  const std::vector<std::string>& lines() const { return kept_; }
  // How many non-blank lines the file holds (so far), the ones not kept included.
  std::size_t count() const { return count_; }
  // True once an end byte 0x1A at the start of a line has ended the file.
  bool ended() const { return ended_; }

 private:
  void add_byte(char c);
  void end_piece();
  void end_line();

  std::size_t keep_;
  std::vector<std::string> kept_;
  std::size_t count_ = 0;
  bool ended_ = false;
  // The line being read: its finished pieces (kept as far as there is room) and the piece
  // it is in. They count only once the line's CR LF has come.
  std::vector<std::string> pending_;
  std::size_t pending_count_ = 0;
  std::string piece_;
  bool line_started_ = false;  // some character of this line has been read
  bool after_cr_ = false;      // the last byte was a CR that may begin the line end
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
