// The PC's 16 colours on a terminal: the numbers of ANSI's select-graphic-rendition (SGR)
// sequences that show them. The PC numbers its colour bits blue 1, green 2, red 4 and bright
// 8; ANSI numbers its eight colours black 0, red 1, green 2, yellow 3, blue 4, magenta 5,
// cyan 6, white 7, and the bright ones in a range of their own.
#pragma once

namespace platform {

// ANSI's colour 0..7 for the three colour bits of PC colour `pc` (its bright bit and any
// higher bits are not looked at): brown (6) is yellow (3), grey (7) white (7).
int ansi_colour(int pc);

// The SGR number that makes PC colour `pc` (0..15) the foreground: 30..37, bright 90..97.
int ansi_foreground(int pc);

// The SGR number that makes PC colour `pc` (0..15) the background: 40..47, bright
// 100..107.
int ansi_background(int pc);

}  // namespace platform
