// The jobs ORVU can do, with the numeric codes by which several rules compare them
// ("the export jobs" are the codes below 4, the conversions 4 and 5, and so on).
#pragma once

namespace orvu {

enum class Job {
  None = 0,
  RawExport = -1,
  AscExport = 1,
  SdfExport = 2,
  DbfExport = 3,
  PlusToBase = 4,
  BaseToPlus = 5,
  Template = 6,
  RosterToBase = 7,
  RosterToPlus = 8,
  RosterExport = 9,
  FinalReport = 10,
};

constexpr int job_code(Job job) { return static_cast<int>(job); }

// The four exports (RAW, ASC, SDF, DBF): codes below 4, Job::None excluded.
constexpr bool is_export_job(Job job) { return job != Job::None && job_code(job) < 4; }
constexpr bool is_roster_import(Job job) { return job == Job::RosterToBase || job == Job::RosterToPlus; }

}  // namespace orvu
