// What the targets over a run's several inputs share: how one fuzz input holds several
// pieces (course files, arguments, keys), and how a temporary file of the targets is known.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

namespace fuzzing {

// Between two pieces of an input (make_seeds.cpp joins its seeds' pieces with it).
inline constexpr std::string_view PIECE_SEPARATOR = "@@ORVU@@";

// The pieces of `bytes` between the separators, at most `most`: the last holds the rest.
inline std::vector<std::string_view> pieces_of(std::string_view bytes, std::size_t most,
                                               std::string_view separator = PIECE_SEPARATOR) {
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < most) {
    const std::size_t at = bytes.find(separator);
    if (at == std::string_view::npos) break;
    pieces.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at + separator.size());
  }
  pieces.push_back(bytes);
  return pieces;
}

// A target waiting for its name is written under a hidden name beginning ".orvu-".
inline bool is_temporary(std::string_view path) {
  return platform::dos_upper(path).find(".ORVU-") != std::string::npos;
}

}  // namespace fuzzing
