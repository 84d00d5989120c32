#include "utility/driver/run_settings.h"

namespace orvu {
namespace {

bool ends_with(std::string_view text, std::string_view end) { return text.ends_with(end); }

}  // namespace

bool apply_switch(RunSettings& s, char letter, bool from_menu) {
  const std::string pattern = s.source_dir + s.file_spec;
  const bool roster_source = pattern.find(".ROS") != std::string::npos;
  std::array<std::string, 3> suffixes;
  Job job = Job::None;
  std::int32_t space = 0;
  switch (letter) {
    case 'R':
    case 'W':
      job = Job::RawExport;
      suffixes = {"RAW", "WTS", "STA"};
      space = from_menu ? 63488 : 61440;
      break;
    case 'A':
      job = Job::AscExport;
      suffixes[0] = "ASC";
      space = 20480;
      break;
    case 'S':
      job = Job::SdfExport;
      suffixes[0] = "SDF";
      space = 20480;
      break;
    case 'D':
      job = Job::DbfExport;
      suffixes[0] = "DBF";
      space = 20480;
      break;
    case 'X':
      job = roster_source ? Job::RosterToBase : Job::PlusToBase;
      suffixes[0] = "ORX";
      space = 16384;
      break;
    case 'P':
      job = roster_source ? Job::RosterToPlus : Job::BaseToPlus;
      suffixes[0] = "ORP";
      space = 58368;
      break;
    case 'T':
      job = Job::Template;
      if (ends_with(s.file_spec, ".ORX")) {
        suffixes[0] = "ORX";
        space = 16384;
      } else if (ends_with(s.file_spec, ".ORP")) {
        suffixes[0] = "ORP";
        space = 58368;
      }
      break;
    case 'E':
    case 'C':
      job = Job::RosterExport;
      suffixes[0] = "ROS";
      space = 4096;
      s.roster_style = std::string(1, letter);
      break;
    case 'F':
      job = Job::FinalReport;
      suffixes[0] = "FIN";
      space = 409600;
      break;
    default:
      return false;
  }
  s.job = job;
  s.target_suffixes = suffixes;
  s.required_space = space;
  return true;
}

std::string job_description(Job job) {
  switch (job) {
    case Job::None: return "no job";
    case Job::RawExport: return "RAW, WTS and STA export (r)";
    case Job::AscExport: return "ASC export (a)";
    case Job::SdfExport: return "SDF export (s)";
    case Job::DbfExport: return "DBF export (d)";
    case Job::PlusToBase: return "conversion from ORV Plus to ORV (x)";
    case Job::BaseToPlus: return "conversion from ORV to ORV Plus (p)";
    case Job::Template: return "template (t)";
    case Job::RosterToBase: return "roster import into ORV files (x)";
    case Job::RosterToPlus: return "roster import into ORV Plus files (p)";
    case Job::RosterExport: return "roster export (e or c)";
    case Job::FinalReport: return "final report (f)";
  }
  return "job " + std::to_string(job_code(job));
}

}  // namespace orvu
