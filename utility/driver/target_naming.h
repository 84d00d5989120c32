// Naming the target files of a job. Every target lies beside its source and keeps the
// source's base name: CHE-3A1!.ORX is exported to CHE-3A1!.ASC. When that name is taken
// the user may agree to a renamed suffix (CHE-3A1!.AS0, .AS1, ... up to .AS9); templates
// try ten marker characters at the end of the base name instead.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "utility/driver/job_table.h"

namespace platform {
class FileSystem;
}

namespace orvu {

class Console;

inline constexpr int TARGET_COUNT = 3;  // first, second, third (the latter two for WTS and STA)
inline constexpr int RENAME_TRIES = 10;
// Template markers, tried in this order.
inline constexpr std::string_view TEMPLATE_MARKERS = "@#$%^&~'})";

using TargetNames = std::array<std::string, TARGET_COUNT>;

// The targets produced so far in this run, per file index (0-based, in `file_list` order).
// Entries of files not yet processed are empty.
class UsedTargets {
 public:
  explicit UsedTargets(std::size_t file_count = 0) : files_(file_count) {}
  // The targets of file `file_index` are `names` from now on (empty ones: none).
  void set(std::size_t file_index, const TargetNames& names);
  // Target number `which` of file `file_index` is `name`.
  void set(std::size_t file_index, int which, const std::string& name);
  // True when `name` is the target number `which` (0 first, 1 second, 2 third) of any file
  // before `file_index`. Compared without regard to case, as file names are; a look in a
  // table of the names, so that a run over many files costs no more for each.
  bool used_before(std::size_t file_index, int which, std::string_view name) const;

 private:
  std::vector<TargetNames> files_;
  // For each target number: the upper-cased names, with the files they are targets of.
  std::array<std::unordered_multimap<std::string, std::size_t>, TARGET_COUNT> by_name_;
};

// Per file: what naming has tried so far. Reset for each new file; kept when the user
// retries the same file after a failed write, so a retry goes on where naming stood.
struct NamingState {
  int rename_counter = -1;
  bool rename_agreed = false;
  int marker_index = 0;
};

// The source name less its last three characters: "CHE-3A1!.ORX" gives "CHE-3A1!.".
std::string target_stem(std::string_view source_name);

// The name with the third letter of its suffix replaced by `digit` (0 to 9):
// CHE-3A1!.ASC with 0 gives CHE-3A1!.AS0.
std::string with_rename_digit(std::string_view name, int digit);

// The template name for `marker` made from the source's base name (the text before its
// first "."): a base shorter than 8 characters gets the marker appended, an 8-character
// base has its last character replaced. Nothing when that last character already is the
// marker (the next marker must be tried). `suffix` is "ORX" or "ORP".
std::optional<std::string> template_target(std::string_view source_name, char marker,
                                           std::string_view suffix);

// The course file a roster import fills: the roster's base name with the suffix of the
// job's edition (MATH.ROS gives MATH.ORX for the import into the base edition).
std::string roster_import_target(std::string_view roster_name, std::string_view suffix);

// What `make_target_name` needs to know of the run.
struct NamingRequest {
  TargetNaming naming = TargetNaming::AskToRename;
  // The job's target suffixes; a second and third (WTS, STA) are named, checked and
  // renamed together with the first.
  std::array<std::string, TARGET_COUNT> target_suffixes;
  std::string source_dir;
  std::string source_name;
  std::size_t file_index = 0;  // 0-based index in `file_list`
};

// Chooses the target name(s) for one source file by the job's naming rule: asking the user
// to agree to a renamed suffix when the target exists (the exports), cancelling the file
// (the conversions, the roster export), or trying the next template marker. Prints what it
// does. Returns the names, or nothing when this file's processing ends here (go on with the
// next file).
std::optional<TargetNames> make_target_name(platform::FileSystem& files, Console& console,
                                            const NamingRequest& request, const UsedTargets& used,
                                            NamingState& state);

}  // namespace orvu
