// What print and send to file put out: the range the user chooses (the whole manual, the
// section on the screen or the screen itself) and the lines of it that go out.
#pragma once

#include <optional>
#include <string>

namespace orvuman {

class DocumentStore;
class Viewer;

struct LineRange {
  int start = 1;
  int end = 0;
};

// " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S": W the whole
// manual, S (or Enter) the section of the top line (the whole manual when it has no
// sections), C the lines on the screen. Nothing on Esc (or when the keys ran out).
std::optional<LineRange> choose_range(Viewer& viewer);

// The characters line `line` puts out, controls kept: the margin's blanks and its
// expansion. Nothing for a screen-only line (a text line whose expansion begins "-C-").
std::optional<std::string> output_line(const DocumentStore& store, int line);

}  // namespace orvuman
