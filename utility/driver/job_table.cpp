/*
 * Describes the jobs of the program as rows of data and offers the lookups that find a row by job
 * or by switch letter, along with the texts of the switch menu. A row ties a job's letters,
 * suffixes, disk space and reading options to functions from the job folders, so the driver can
 * run a job through its row without naming it. Fields that a row leaves out take the defaults of
 * JobRow. The tables are constant and last as long as the program, and the lookups hand out
 * references, pointers or spans into them, not copies.
 */
#include "utility/driver/job_table.h"

#include "utility/convert/course_template.h"
#include "utility/convert/edition_conversion.h"
#include "utility/convert/roster_import.h"
#include "utility/exports/asc_sdf_export.h"
#include "utility/exports/dbf_export.h"
#include "utility/exports/export_record.h"
#include "utility/exports/raw_export.h"
#include "utility/exports/roster_export.h"
#include "utility/report/final_report.h"

namespace orvu {
namespace {

// Two suffixes in an array of three, the size that selects has, so the last element is an empty
// view. The exports and the final report use this list, which keeps .ROS files out of their
// sources.
constexpr std::array<std::string_view, 3> COURSE_FILES = {".ORX", ".ORP"};
// The conversions, the templates and the roster imports: a roster too.
constexpr std::array<std::string_view, 3> COURSE_AND_ROSTER_FILES = {".ORX", ".ORP", ".ROS"};

// The exports read every block, give their texts without double quotes, and refuse a
// course without students. They write the online students alone; the records of ASC, SDF
// and dBase no test either.
constexpr CourseReading EXPORT_READING{.depth = ReadDepth::Whole,
                                       .quotes = QuoteRule::AllTexts,
                                       .early_base_files = true,
                                       .needs_students = true,
                                       .online_students_only = true};
// Repeats the settings of EXPORT_READING in full and adds tests_unused, so a change to the shared
// settings has to be made in both. The RAW row stays with EXPORT_READING because its targets carry
// test data too.
constexpr CourseReading RECORD_EXPORT_READING{.depth = ReadDepth::Whole,
                                              .quotes = QuoteRule::AllTexts,
                                              .early_base_files = true,
                                              .needs_students = true,
                                              .online_students_only = true,
                                              .tests_unused = true};

// The table. The order is the order of the letters in the switch menu's prompt.
const JobRow JOBS[] = {
    {.job = Job::AscExport,
     .description = "ASC export (a)",
     .letters = "A",
     .menu_item = 1,
     .selects = COURSE_FILES,
     .targets = {"ASC"},
     .required_space = 20480,
     .set_up = SetUpNeed::TeacherName,
     .reading = RECORD_EXPORT_READING,
     .writer = write_asc_job},
    {.job = Job::RawExport,
     .description = "RAW, WTS and STA export (r)",
     .letters = "R",
     .hidden_letters = "W",
     .menu_item = 1,
     .selects = COURSE_FILES,
     .targets = {"RAW", "WTS", "STA"},
     .required_space = 61440,
     .menu_required_space = 63488,
     .set_up = SetUpNeed::TeacherName,
     .reading = EXPORT_READING,
     .writer = write_raw_job},
    {.job = Job::SdfExport,
     .description = "SDF export (s)",
     .letters = "S",
     .menu_item = 1,
     .selects = COURSE_FILES,
     .targets = {"SDF"},
     .required_space = 20480,
     .set_up = SetUpNeed::TeacherName,
     .reading = RECORD_EXPORT_READING,
     .pre_check = check_fixed_width_job,
     .writer = write_sdf_job},
    {.job = Job::DbfExport,
     .description = "DBF export (d)",
     .letters = "D",
     .menu_item = 1,
     .selects = COURSE_FILES,
     .targets = {"DBF"},
     .required_space = 20480,
     .set_up = SetUpNeed::TeacherName,
     .reading = RECORD_EXPORT_READING,
     .pre_check = check_fixed_width_job,
     .writer = write_dbf_job},
    {.job = Job::BaseToPlus,
     .description = "conversion from ORV to ORV Plus (p)",
     .letters = "P",
     .menu_item = 2,
     .needs_suffix = true,
     .selects = COURSE_AND_ROSTER_FILES,
     .targets = {"ORP"},
     .required_space = PLUS_COURSE_SPACE,
     .naming = TargetNaming::Cancel,
     .reading = {.written_back = true},
     .confirm = confirm_conversion,
     .check = check_base_to_plus,
     .writer = write_base_to_plus_job},
    {.job = Job::PlusToBase,
     .description = "conversion from ORV Plus to ORV (x)",
     .letters = "X",
     .menu_item = 2,
     .needs_suffix = true,
     .selects = COURSE_AND_ROSTER_FILES,
     .targets = {"ORX"},
     .required_space = BASE_COURSE_SPACE,
     .naming = TargetNaming::Cancel,
     // A base-edition file from before version 2.2 becomes a base-edition file again.
     .reading = {.early_base_files = true, .written_back = true},
     .confirm = confirm_conversion,
     .check = check_plus_to_base,
     .writer = write_plus_to_base_job},
    {.job = Job::Template,
     .description = "template (t)",
     .letters = "T",
     .menu_item = 3,
     .needs_suffix = true,
     .selects = COURSE_AND_ROSTER_FILES,
     .targets_like_pattern = true,
     .naming = TargetNaming::Markers,
     .reading = {.template_source = true, .written_back = true},
     .writer = write_template_job},
    {.job = Job::RosterToBase,
     .description = "roster import into ORV files (x)",
     .letters = "X",
     .roster_source = true,
     .menu_item = 4,
     .needs_suffix = true,
     .selects = COURSE_AND_ROSTER_FILES,
     .targets = {"ORX"},
     .required_space = BASE_COURSE_SPACE,
     .naming = TargetNaming::RosterCourse,
     .reading = {.written_back = true, .roster_target = true},
     .make_course = make_base_roster_course,
     .writer = write_roster_course_job},
    {.job = Job::RosterToPlus,
     .description = "roster import into ORV Plus files (p)",
     .letters = "P",
     .roster_source = true,
     .menu_item = 4,
     .needs_suffix = true,
     .selects = COURSE_AND_ROSTER_FILES,
     .targets = {"ORP"},
     .required_space = PLUS_COURSE_SPACE,
     .naming = TargetNaming::RosterCourse,
     .reading = {.written_back = true, .roster_target = true},
     .make_course = make_plus_roster_course,
     .writer = write_roster_course_job},
    {.job = Job::RosterExport,
     .description = "roster export (e or c)",
     .letters = "EC",
     .keeps_letter = true,
     .menu_item = 5,
     .selects = COURSE_FILES,
     .targets = {"ROS"},
     .required_space = 4096,
     .naming = TargetNaming::NeverReplace,
     .reading = {.depth = ReadDepth::Names,
                 .quotes = QuoteRule::StudentTexts,
                 .online_students_only = true,
                 .tests_unused = true},
     .writer = write_roster_export_job},
    {.job = Job::FinalReport,
     .description = "final report (f)",
     .letters = "F",
     .menu_item = 6,
     .selects = COURSE_FILES,
     .targets = {"FIN"},
     .required_space = 409600,
     .set_up = SetUpNeed::Report,
     .reading = {.depth = ReadDepth::Averages, .online_students_only = true},
     .keeps_dates = false,
     .unique_class_names = true,
     .pass = JobPass::Report,
     .report = make_final_report},
};

// Before a job is chosen the course files are what a run selects.
const JobRow NO_JOB{.description = "no job", .selects = COURSE_FILES};

// The number ties an item to the menu_item of the rows: item 1 stands for the four rows A, R, S
// and D, and item 4 for the two roster imports. Each number is also typed into the item's first
// line, so renumbering means changing the field, the text and the rows together. Letters in square
// brackets are the switches; the hidden W of the RAW export is not shown.
const MenuItem MENU_ITEMS[] = {
    {1,
     {"1. Export ORV/ORV Plus course data to [A]SC (comma-delimited), [R]AW",
      "   (larger comma-delimited files, see manual for details), [S]ystem",
      "   data format or [D]BF (dBase IV);"}},
    {2, {"2. Convert from Orvell to ORV [P]lus format, or ORV Plus to", "   ORV format [X];"}},
    {3, {"3. Create a tests/assignments [T]emplate file from an .ORX or .ORP data", "   file;"}},
    {4,
     {"4. Import a student roster in text format and create an .OR[X] or OR[P]",
      "   data file (source file must have an .ROS suffix);"}},
    {5,
     {"5. [E]xport a student roster in System Data Format, creating an .ROS",
      "   roster file ([C] exports in comma delimited format);"}},
    {6,
     {"6. Read all .ORX and .ORP files in the specified subdirectory and gen-",
      "   erate a [F]inal report for every student;"}},
};

// Each character of the two strings is a switch of its own: 'C' matches the "EC" of the roster
// export, and 'W' matches the RAW export through its hidden letters. An empty string matches
// nothing. Case counts, so a small letter has to be made a capital before the call.
bool has_letter(const JobRow& row, char letter) {
  return row.letters.find(letter) != std::string_view::npos ||
         row.hidden_letters.find(letter) != std::string_view::npos;
}

}  // namespace

// Code that walks the rows has to look at pass before it calls a function: the final report row
// has a report and a null writer, while the other rows have a writer and a null report. Optional
// steps such as confirm, pre_check and check are null where a job has none.
std::span<const JobRow> job_table() {
  return JOBS;
}

// Searches by the job field and not by position, so the rows can follow the order of the prompt
// whatever the order of the Job values.
const JobRow& job_row(Job job) {
  for (const JobRow& row : JOBS)
    if (row.job == job) return row;
  // Reached for Job::None, which no row carries. The caller still gets a valid row with the course
  // suffixes to select, but its writer and report are null, so no job can be started from it.
  return NO_JOB;
}

// Prefers the row whose roster_source agrees with the file pattern and otherwise falls back on the
// first row with the letter. 'X' without a roster pattern gives the conversion to ORV at once;
// with one, that row is only remembered and the search goes on to the roster import. 'A' with a
// roster pattern still gives the ASC export, as no other row has the letter. 'Z' gives a null
// pointer, which the caller must test for.
const JobRow* job_for_letter(char letter, bool roster_pattern) {
  const JobRow* first = nullptr;
  for (const JobRow& row : JOBS) {
    if (!has_letter(row, letter)) continue;
    // The first full match ends the search, so a new row that shares both the letter and the
    // roster_source of an earlier one would never be chosen.
    if (row.roster_source == roster_pattern) return &row;
    // Only the earliest row is remembered, which makes the order of the table decide the fallback.
    if (!first) first = &row;
  }
  return first;
}

// The items come in the order of their numbers, 1 to 6. Their lines are views of string literals,
// so they stay valid for the whole run.
std::span<const MenuItem> menu_items() {
  return MENU_ITEMS;
}

}  // namespace orvu
