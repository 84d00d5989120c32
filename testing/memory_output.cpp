/*
 * Records screen output and terminal switches in fields that tests read and set; under fail_writes
 * the switches still update their fields but return false.
 */
#include "testing/memory_output.h"

namespace orvuman {

bool MemoryOutput::write(std::string_view b) {
  ++writes;
  // A failed write is counted in `writes` but adds no bytes.
  if (fail_writes) return false;
  if (keep_bytes_) bytes.append(b);
  total_bytes += b.size();
  return true;
}

bool MemoryOutput::leave() {
  left = true;
  return !fail_writes;
}

bool MemoryOutput::enter() {
  ++entries;
  left = false;
  keyboard_taken = false;
  return !fail_writes;
}

bool MemoryOutput::take_keyboard() {
  ++keyboard_takings;
  keyboard_taken = true;
  return !fail_writes;
}

bool MemoryOutput::size_changed() {
  bool r = resized;
  resized = false;
  return r;
}

bool MemoryOutput::continued() {
  bool r = was_continued;
  was_continued = false;
  return r;
}

// Empties `bytes` by the swap; total_bytes keeps running.
std::string MemoryOutput::take() {
  std::string r;
  r.swap(bytes);
  return r;
}

}  // namespace orvuman
