// The layout of a course file: nine text lines, each ending with CR LF, then a binary part of
// fourteen blocks with no length field, checksum or end marker. Numbers are little-endian:
// 16-bit two's complement integers and IEEE single reals. Text fields are padded with blanks
// to their width. Only the reader and the writer of course files use this layout.
#pragma once

#include <string_view>

#include "utility/gradebook/course_data.h"

namespace orvu {

// The reader takes each header line through a window of this many bytes, so a line of up to
// 60 characters is read exactly and a longer one splits.
inline constexpr int HEADER_WINDOW = 62;
inline constexpr int MAX_HEADER_LINE_LENGTH = 60;
// The end byte of a DOS text: at the start of a course file's line it ends the file, and
// the exports end their files with it.
inline constexpr char END_OF_FILE_BYTE = 0x1A;

// The blocks of the binary part, in file order.
enum class Block {
  StudentName = 1,
  Homeroom,
  StudentNumber,
  Absences,
  UnauthorisedAbsences,
  Lates,
  StudentAverage,
  TestName,
  TestDescription,
  TestExtra,
  Weight,
  MaxScore,
  TestValue,
  Marks,
};
inline constexpr int BLOCK_COUNT = 14;

constexpr int element_size(Block block) {
  switch (block) {
    case Block::StudentName:
      return STUDENT_NAME_WIDTH;
    case Block::Homeroom:
      return HOMEROOM_WIDTH;
    case Block::StudentNumber:
      return STUDENT_NUMBER_WIDTH;
    case Block::TestName:
      return TEST_NAME_WIDTH;
    case Block::TestDescription:
      return TEST_DESCRIPTION_WIDTH;
    case Block::TestExtra:
      return TEST_EXTRA_WIDTH;
    case Block::Weight:
    case Block::Marks:
      return 4;
    default:
      return 2;
  }
}

// Blocks 1 to 7 hold slots 1..S, blocks 8 to 13 slots 1..N (slot k at position k-1), and the
// marks block every student slot 0..S for every test slot 0..N, test-major.
constexpr int element_count(Block block, Edition edition) {
  const EditionSizes sizes = edition_sizes(edition);
  if (block == Block::Marks) return (sizes.student_slots + 1) * (sizes.test_slots + 1);
  return static_cast<int>(block) <= static_cast<int>(Block::StudentAverage) ? sizes.student_slots
                                                                            : sizes.test_slots;
}

constexpr int block_size(Block block, Edition edition) {
  return element_size(block) * element_count(block, edition);
}

// Offset of a block from the first byte of the binary part.
constexpr int block_offset(Block block, Edition edition) {
  int offset = 0;
  for (int b = 1; b < static_cast<int>(block); ++b)
    offset += block_size(static_cast<Block>(b), edition);
  return offset;
}

constexpr int binary_part_size(Edition edition) {
  return block_offset(Block::Marks, edition) + block_size(Block::Marks, edition);
}

// Offset, in the binary part, of the mark of a student slot on a test slot.
constexpr int mark_offset(Edition edition, int student_slot, int test_slot) {
  return block_offset(Block::Marks, edition) +
         (test_slot * (edition_sizes(edition).student_slots + 1) + student_slot) * 4;
}

// Size of a course file whose nine header lines hold this many characters in all.
constexpr long course_file_size(Edition edition, long header_characters) {
  return header_characters + 2L * HEADER_LINE_COUNT + binary_part_size(edition);
}

// What line 1 says, compared exactly (letter case counts).
enum class Signature {
  OlderFormat,   // "rp": before version 2.0, refused by every job
  Base,          // "ab": base edition, 2.2 and later
  EarlyBase,     // "cp": base edition from 2.0, before 2.2; only the exports and Job::PlusToBase
  Plus,          // begins with "orvp": Plus edition, any version
  Unrecognised,  // anything else
};

constexpr Signature classify_signature(std::string_view line) {
  if (line == "rp") return Signature::OlderFormat;
  if (line == "ab") return Signature::Base;
  if (line == "cp") return Signature::EarlyBase;
  if (line.substr(0, 4) == "orvp") return Signature::Plus;
  return Signature::Unrecognised;
}

}  // namespace orvu
