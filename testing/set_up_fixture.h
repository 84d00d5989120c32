// Set-up files (SET_UP.ORV, SET_UPO.RVP) for the tests of the jobs that read them and of
// the driver's step that does.
#pragma once

#include <string>
#include <string_view>

namespace orvu::fixtures {

// A set-up file with no letter grades, a pass mark of 50 and `teacher` on line 13.
inline std::string set_up_file(const std::string& teacher) {
  std::string bytes = "0\r\n";
  for (int line = 2; line <= 23; ++line)
    bytes += (line == 13 ? teacher : line == 19 ? "50" : "x") + "\r\n";
  return bytes;
}

// A set-up file as a school's would be: a dot-matrix printer's codes, the teacher's name, a
// pass mark of 50, four field labels and three letter grades.
inline constexpr std::string_view SCHOOL_SET_UP_FILE =
    "3\r\n2.2\r\n1\r\n0\r\n1Dot-matrix printer (ESC/P)\r\n\x1b@\r\n\x1bW1\r\n\x1bW0\r\n\x0f\r\n"
    "\x12\r\n\x1b"
    "4\r\n\x1b"
    "5\r\nMs. A. Kowalski\r\n\x1b"
    "0\r\n\x1b"
    "E\r\n\x1b"
    "F\r\n\x1b-1\r\n\x1b-0\r\n50\r\nHR\r\nID\r\nBUS\r\nLKR\r\nA\r\n80\r\n100\r\nC\r\n50\r\n"
    "79\r\nF\r\n0\r\n49\r\n";

}  // namespace orvu::fixtures
