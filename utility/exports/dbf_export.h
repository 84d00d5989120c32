// The dBase export of one course: NAME.DBF, a dBase III table with one record per online
// student, holding the 14 fields of the export record under their names. The records are
// the fixed-width SDF lines, each after a blank deletion flag; the header says what the
// fields are, when the table was written and how many records follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "utility/base/job.h"
#include "utility/base/problem.h"
#include "utility/exports/export_record.h"

namespace platform {
class File;
}

namespace orvu {

struct CourseData;

inline constexpr unsigned char DBF_VERSION = 3;  // a dBase III table without memo file
inline constexpr int DBF_FIELD_DESCRIPTOR_LENGTH = 32;
// 32 bytes of header, 14 field descriptors and the terminator (CR): the first record's offset.
inline constexpr int DBF_HEADER_LENGTH = 32 + EXPORT_FIELD_COUNT * DBF_FIELD_DESCRIPTOR_LENGTH + 1;
// The deletion flag and the 234 characters of the record.
inline constexpr int DBF_RECORD_LENGTH = 1 + SDF_RECORD_WIDTH;
// Header byte 29, the language driver: the code page of the texts. Readers that know it
// decode accented names right; dBase III itself ignores it.
inline constexpr int DBF_LANGUAGE_DRIVER_OFFSET = 29;
inline constexpr unsigned char DBF_CODE_PAGE_437 = 0x01;
inline constexpr char DBF_HEADER_TERMINATOR = '\r';
inline constexpr char DBF_RECORD_NOT_DELETED = ' ';

// The type letter of a field in the table: C (character), N (numeric) or D (date).
char dbf_field_type(ExportField field);

// The 481 bytes before the first record: the table header for `record_count` records
// written on `today` (its year byte counts the years since 1900, as dBase does), the 14
// field descriptors and the terminator.
std::string dbf_header(std::uint32_t record_count, const platform::CalendarDate& today);

// The whole table: header, records, end byte. Nothing when a number does not fit its
// column (see check_fixed_width_numbers).
std::optional<std::string> dbf_export_bytes(const CourseData& course, const ExportCourseInfo& info,
                                            const platform::CalendarDate& today);

// Writes the table of `course` into the open, empty `target`, dated `today`. A number that
// does not fit its column stops the table before a byte is written ("Error processing
// file."; the batch loop checks the course with check_fixed_width_numbers before the target
// is even named, and names the number); a failed or short write is
// `ProblemKind::WriteFailed` with no lines (the caller names the file and deletes it).
Problem write_dbf_export(const CourseData& course, const ExportCourseInfo& info,
                         const platform::CalendarDate& today, platform::File& target);

// The writer of the job d: its one target with write_dbf_export, dated today.
Problem write_dbf_job(const JobInput& input, JobTargets& targets);

}  // namespace orvu
