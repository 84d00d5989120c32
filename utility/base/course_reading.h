// How a job reads its course files: how far the reader reads, what it does with double
// quotes in the texts, and which courses it refuses. Each job's row of the job table
// (driver/job_table.h) holds its reading; the course reader (gradebook/course_file.h) follows it.
#pragma once

namespace orvu {

// How far the reader reads a course file. Whatever is not read stays blank in the course.
enum class ReadDepth {
  Names,     // the header, then the students' names, homerooms and numbers
  Averages,  // those, then the absences, lates and averages; the course gets no test tables
  Whole,     // every block: the tests and the marks too
};

// Which texts the reader gives as the exports write them: every double quote turned into an
// apostrophe, every CR or LF into a blank (the header lines themselves always stay as read).
enum class QuoteRule {
  AsStored,      // none: every text as the file holds it
  StudentTexts,  // the students' names, homerooms and numbers
  AllTexts,      // those, the school, telephone and course description, and the tests' texts
};

struct CourseReading {
  ReadDepth depth = ReadDepth::Whole;
  QuoteRule quotes = QuoteRule::AsStored;
  // Base-edition files from before version 2.2 are read; otherwise they are refused with
  // "Cannot process .ORX files prior to version 2.2".
  bool early_base_files = false;
  // A course without students online is refused ("No students in ...").
  bool needs_students = false;
  // A template is made from the course: one without tests, or already without students,
  // is refused.
  bool template_source = false;
  // The course is written back as a course file. (A header line longer than 60 characters
  // is refused for every job; for these the refusal says the file written would be damaged.)
  bool written_back = false;
  // The file is the existing target of a roster import: it must hold no students, its
  // names are not read (the roster brings them), and line 5 becomes the roster's count.
  bool roster_target = false;
  // What the job uses of what it reads. Every block of the depth is read all the same, and a
  // file short of one is refused as for any job; what the job does not use is only left
  // blank in the course instead of being unpacked into it.
  // Only the online students (slots 1 to students_online): the offline ones and the empty
  // slots stay blank.
  bool online_students_only = false;
  // No test and no mark: the course gets no test tables and no marks.
  bool tests_unused = false;
};

}  // namespace orvu
