// The rules of DOS names, as the programs see every name: 8.3 names, wild cards matched in
// the DOS sense, letters compared without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when `name` is a valid DOS 8.3 name: 1-8 name characters, optionally "." and 1-3
// suffix characters, none of them blank, control, or one of  . " / \ [ ] : | < > + = ; , * ?
bool is_8_3_name(std::string_view name);

// DOS wild-card match of `pattern` (e.g. "*.ORX", "GEOG???.ORP") against an 8.3 name,
// without regard to case. Name and suffix are matched apart: "*" fills the rest of its
// part, "?" matches one character or the padding. "*.*" and "*" match every name.
// A pattern without "." matches names without a suffix, unless it ends in "*" ("MATH*"
// takes any suffix). A part longer than 8 or 3 characters before any "*" matches nothing
// (DOS would cut it short and reach another file); a pattern with two "." matches nothing.
bool matches_wildcard(std::string_view pattern, std::string_view name);

// Whether `pattern` would take `name`, a name that is no DOS name ("long name here.ORX"), if
// such names were matched as these systems match them: "*" any characters, "?" one character,
// letters a-z without regard to case. Both are given as the disk has them (UTF-8, each
// character counted once; a byte that is no UTF-8 is one character). So that a run can say
// which files a pattern left out because their names are no DOS names.
bool matches_as_long_name(std::string_view pattern, std::string_view name);

// Upper-cases the letters a-z only (code page 437 letters above 127 stay as they are), of a
// name or path: a part of it kept as the system's bytes (see text_from_system) stays as it is.
std::string dos_upper(std::string_view text);

// Upper-cases the letters a-z of a text read from a file (code page 437 letters above 127,
// and every other byte, stay as they are).
std::string upper_letters(std::string_view text);

// Whether two names are one name to DOS: equal but for the case of the letters a-z.
bool same_dos_name(std::string_view a, std::string_view b);

// The upper case of one character: the letters a-z only.
inline char dos_upper_char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace platform
