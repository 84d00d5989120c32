/*
 * Turns a switch letter into the job's settings by looking up its row in the job table and
 * adjusting that row's values to the file pattern.
 */
#include "utility/driver/run_settings.h"

#include "platform/dos_names.h"

namespace orvu {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
  return text.ends_with(end);
}

}  // namespace

bool apply_switch(RunSettings& s, char letter, bool from_menu) {
  const std::string pattern = platform::dos_upper(s.source_dir + s.file_spec);
  const JobRow* row = job_for_letter(letter, pattern.find(".ROS") != std::string::npos);
  // Nothing in `s` has been written yet, so an unknown letter leaves it unchanged.
  if (!row) return false;
  std::array<std::string, 3> suffixes;
  std::int32_t space =
      from_menu && row->menu_required_space != 0 ? row->menu_required_space : row->required_space;
  for (std::size_t k = 0; k < suffixes.size(); ++k) suffixes[k] = std::string(row->targets[k]);
  // MATH.ORP gives the suffix ORP and PLUS_COURSE_SPACE, replacing even the menu's figure; other
  // endings keep the row's values.
  if (row->targets_like_pattern) {
    if (ends_with(s.file_spec, ".ORX")) {
      suffixes[0] = "ORX";
      space = BASE_COURSE_SPACE;
    } else if (ends_with(s.file_spec, ".ORP")) {
      suffixes[0] = "ORP";
      space = PLUS_COURSE_SPACE;
    }
  }
  if (row->keeps_letter) s.roster_style = std::string(1, letter);
  s.job = row->job;
  s.target_suffixes = suffixes;
  s.required_space = space;
  return true;
}

std::string job_description(Job job) {
  return std::string(job_row(job).description);
}

}  // namespace orvu
