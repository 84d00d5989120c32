// The terminal the viewer's tests present on: frames kept in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/screen/screen.h"

namespace orvuman {

// Frames kept in memory: for tests, what was written and how many bytes (or the count
// only). Can fail on command to show what a broken terminal does.
class MemoryOutput : public ScreenOutput {
 public:
  explicit MemoryOutput(bool keep_bytes = true, bool monochrome = false)
      : keep_bytes_(keep_bytes), monochrome_(monochrome) {}
  bool write(std::string_view bytes) override;
  bool leave() override;
  bool enter() override;
  bool take_keyboard() override;
  bool size_changed() override;
  bool continued() override;
  bool monochrome() const override { return monochrome_; }
  bool adds_carriage_return() const override { return returns_on_line_feed; }

  std::string bytes;                 // everything written since the last take()
  std::uint64_t total_bytes = 0;     // all bytes ever written
  std::uint64_t writes = 0;          // number of write calls
  bool left = false;                 // between leave() and enter()
  bool keyboard_taken = false;       // take_keyboard() since the last leave()
  bool fail_writes = false;          // when set, every write fails
  bool resized = false;              // reported once by size_changed()
  bool was_continued = false;        // reported once by continued(): stopped and continued
  int entries = 0;                   // calls of enter()
  int keyboard_takings = 0;          // calls of take_keyboard()
  int columns_now = SCREEN_COLUMNS;  // the size columns() and rows() report
  int rows_now = 0;
  bool returns_on_line_feed = false;  // what adds_carriage_return() reports
  int columns() const override { return columns_now; }
  int rows() const override { return rows_now; }
  std::string take();  // returns and clears `bytes`

 private:
  bool keep_bytes_;
  bool monochrome_;
};

}  // namespace orvuman
