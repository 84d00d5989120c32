// Printing the whole manual, the section on the screen or the screen itself, on an HP
// laser (PCL) or an Epson dot-matrix (ESC/P) compatible printer: page numbers, page
// breaks, emphasis as the printer's codes, and box drawing as plain characters when asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvuman {

class Printer;
class Viewer;

enum class PrinterType { Hp, Epson };

// A printer's codes for the six emphasis bytes of the text.
struct PrinterCodes {
  std::string_view bold_on, bold_off, italic_on, italic_off, underline_on, underline_off;
};
const PrinterCodes& printer_codes(PrinterType type);
// The sequence that sets the page length: ESC "&l" n "P" (HP), ESC "C" and n as a byte (Epson).
std::string page_length_sequence(PrinterType type, int lines);
// The plain character printed for a box-drawing character with alternative line drawing:
// "-" for the horizontals, "|" for the verticals, "+" for corners, tees and crosses; any
// other byte is printed as it is.
std::uint8_t plain_line_drawing(std::uint8_t c);

// The printable character printed for a byte below 0x20 of the text, so that no byte of
// the text reaches the printer as one of its control codes: "<" and ">" for the arrows
// 0x1B and 0x1A, "^" and "v" for 0x18 and 0x19, "*" for the bullet 0x07, and so on; a blank
// for 0. Any other byte is printed as it is.
std::uint8_t printable_control(std::uint8_t c);

inline constexpr int DEFAULT_PAGE_LENGTH = 66;
inline constexpr int SHORTEST_PAGE = 13;
inline constexpr int LONGEST_PAGE = 199;
// The header (the page number and five empty lines) and the bottom margin of each page.
inline constexpr int PAGE_HEADER_LINES = 6;
inline constexpr int PAGE_FOOT_LINES = 6;

// Answers that carry over from one printout to the next for the rest of the run.
struct PrintSettings {
  bool alternative_lines = false;  // "Use alternative line drawing characters"
  bool continue_pages = true;      // "Continue with next page"
};

// A page length as typed: a whole number, blanks around it allowed; nothing otherwise.
std::optional<long long> parse_page_length(std::string_view text);

// P: "Printer not ready" when the printer cannot be opened; otherwise the questions (the
// printer's type, the range, the page length, pause after each page, alternative line
// drawing), then the printout, which Esc stops.
void print_range(Viewer& viewer, PrintSettings& settings, Printer& printer);

}  // namespace orvuman
