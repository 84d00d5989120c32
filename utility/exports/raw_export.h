// The RAW export of one course: three files beside the source that complement the ASC,
// SDF and dBase exports.
//   NAME.RAW  every online student with every mark: ten fields much like the ASC record,
//             then exactly 90 mark columns whatever the edition (-1 beyond the last test);
//   NAME.WTS  every test in use with its settings;
//   NAME.STA  the class statistics: 14 lines, the value in columns 1 to 14 and its label
//             from column 15, with no end byte.
// RAW and WTS are comma-delimited with every text in double quotation marks, and end with
// the byte 0x1A.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "utility/base/job.h"
#include "utility/base/problem.h"
#include "utility/exports/class_statistics.h"
#include "utility/exports/export_record.h"

namespace platform {
class File;
}

namespace orvu {

struct CourseData;

inline constexpr int RAW_MARK_COLUMNS = 90;
inline constexpr int STA_LINE_COUNT = 14;
inline constexpr int STA_LABEL_COLUMN = 15;  // counted from 1
inline constexpr int STA_LINE_WIDTH = 45;

// The three files, in the order they are written.
enum RawFile { RAW_FILE = 0, WTS_FILE, STA_FILE };
inline constexpr int RAW_FILE_COUNT = 3;

// One student's RAW line, with CR LF.
std::string format_raw_line(const CourseData& course, int slot, const ExportCourseInfo& info);
// The same, appended to `line`.
void append_raw_line(std::string& line, const CourseData& course, int slot,
                     const ExportCourseInfo& info);
// One test's WTS line, with CR LF.
std::string format_wts_line(const CourseData& course, int test, const ExportCourseInfo& info);

// The whole files as they are written.
std::string raw_export_bytes(const CourseData& course, const ExportCourseInfo& info);
std::string wts_export_bytes(const CourseData& course, const ExportCourseInfo& info);
std::string sta_export_bytes(const CourseData& course, const ClassStatistics& stats);

// Tells the caller that file `which` is about to be written (it prints "Writing " and the
// file's name).
using AnnounceWriting = std::function<void(RawFile which)>;

// Writes the RAW, WTS and STA files of `course` into the three open, empty targets, in
// that order; each is announced, written and closed before the next one is begun. A failed
// or short write, or a file that cannot be closed, stops the export with
// `ProblemKind::WriteFailed` and no lines (the caller deletes all three files).
Problem write_raw_export(const CourseData& course, const ExportCourseInfo& info,
                         const std::array<platform::File*, RAW_FILE_COUNT>& targets,
                         const AnnounceWriting& announce);

// The writer of the job r (and w): write_raw_export into its three targets. It also
// announces the WTS and STA files ("Writing "), and closes each file before the next.
Problem write_raw_job(const JobInput& input, JobTargets& targets);

}  // namespace orvu
