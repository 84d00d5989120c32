#include "platform/pc_colours.h"

namespace platform {

namespace {

constexpr int BRIGHT = 8;

}  // namespace

int ansi_colour(int pc) {
  // Blue and red change places; green stays.
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

int ansi_foreground(int pc) {
  return ((pc & BRIGHT) ? 90 : 30) + ansi_colour(pc);
}

int ansi_background(int pc) {
  return ((pc & BRIGHT) ? 100 : 40) + ansi_colour(pc);
}

}  // namespace platform
