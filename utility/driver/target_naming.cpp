#include "utility/driver/target_naming.h"

#include "platform/file_system.h"
#include "utility/base/console.h"
#include "utility/base/console_helpers.h"

namespace orvu {

void UsedTargets::set(std::size_t file_index, int which, const std::string& name) {
  if (file_index >= files_.size()) files_.resize(file_index + 1);
  std::string& kept = files_[file_index][static_cast<std::size_t>(which)];
  auto& table = by_name_[static_cast<std::size_t>(which)];
  if (!kept.empty()) {
    auto [first, last] = table.equal_range(platform::upper_letters(kept));
    for (auto at = first; at != last; ++at) {
      if (at->second == file_index) {
        table.erase(at);
        break;
      }
    }
  }
  kept = name;
  if (!name.empty()) table.emplace(platform::upper_letters(name), file_index);
}

void UsedTargets::set(std::size_t file_index, const TargetNames& names) {
  for (int k = 0; k < static_cast<int>(TARGET_COUNT); ++k)
    set(file_index, k, names[static_cast<std::size_t>(k)]);
}

bool UsedTargets::used_before(std::size_t file_index, int which, std::string_view name) const {
  const auto& table = by_name_[static_cast<std::size_t>(which)];
  auto [first, last] = table.equal_range(platform::upper_letters(name));
  for (auto at = first; at != last; ++at) {
    if (at->second < file_index) return true;
  }
  return false;
}

std::string target_stem(std::string_view source_name) {
  if (source_name.size() <= 3) return "";
  return std::string(source_name.substr(0, source_name.size() - 3));
}

// Needs three characters after the first dot; with a shorter suffix, no dot or a digit outside 0
// to 9 the name comes back unchanged.
std::string with_rename_digit(std::string_view name, int digit) {
  std::string renamed(name);
  const std::size_t dot = renamed.find('.');
  if (dot != std::string::npos && dot + 3 < renamed.size() && digit >= 0 && digit <= 9) {
    renamed[dot + 3] = static_cast<char>('0' + digit);
  }
  return renamed;
}

std::optional<std::string> template_target(std::string_view source_name, char marker,
                                           std::string_view suffix) {
  // With marker @, ALG gives ALG@ and ALGEBRA1 gives ALGEBRA@; a base over eight characters is cut
  // to eight first.
  std::string base(source_name.substr(0, source_name.find('.')));
  if (base.size() < 8) {
    base += marker;
  } else {
    base.resize(8);
    if (base.back() == marker) return std::nullopt;
    base.back() = marker;
  }
  return base + "." + std::string(suffix);
}

std::string roster_import_target(std::string_view roster_name, std::string_view suffix) {
  return std::string(roster_name.substr(0, roster_name.find('.'))) + "." + std::string(suffix);
}

namespace {

constexpr std::string_view TEN_TRIES = "Cannot create a new file -- tried renaming 10 times.";

std::optional<TargetNames> give_up(Console& console, std::string_view message) {
  console.print_line(message);
  console.beep();
  return std::nullopt;
}

// A template is named after its source with a marker at the end of the base name; when
// that name is taken the next marker is tried, ten in all, without a question.
std::optional<TargetNames> name_template(platform::FileSystem& files, Console& console,
                                         const NamingRequest& r, const UsedTargets& used,
                                         NamingState& state) {
  while (true) {
    // Counted up before use, so a retry starts with the marker after the one last returned. When
    // the tenth marker is skipped below, this becomes 11 and the loop ends.
    ++state.marker_index;
    if (state.marker_index > RENAME_TRIES) return give_up(console, TEN_TRIES);
    const char marker = TEMPLATE_MARKERS[static_cast<std::size_t>(state.marker_index - 1)];
    const auto target = template_target(r.source_name, marker, r.target_suffixes[0]);
    if (!target) continue;  // the base name already ends in this marker
    if (files.exists(r.source_dir + *target) || used.used_before(r.file_index, 0, *target)) {
      console.print_line(r.source_dir + *target + " already exists.");
      if (state.marker_index == RENAME_TRIES) return give_up(console, TEN_TRIES);
      continue;
    }
    return TargetNames{*target, "", ""};
  }
}

// The first time a target is taken, the user is asked whether to rename it; the job that
// cancels instead says so. False when the file is not to be renamed.
bool agree_to_rename(Console& console, const NamingRequest& r, const TargetNames& names,
                     bool first_exists) {
  const std::string& dir = r.source_dir;
  console.print_line((first_exists ? dir + names[0] : dir + names[1] + " or " + dir + names[2]) +
                     " already exists.");
  if (r.naming == TargetNaming::Cancel) {
    give_up(console, "Conversion cancelled.");
    return false;
  }
  console.print("Create a new target file with a renamed file suffix (e.g. ." +
                r.target_suffixes[0].substr(0, 2) + "0)? [Y/N] ");
  console.show_cursor(true);
  const int answer = read_key(console, KEY_Y).code;
  console.show_cursor(false);
  return answer == KEY_Y;
}

// The source's stem with the job's suffixes (one, or three named together); while one is
// taken, on the disk or by an earlier file of this run, the suffixes' last letter becomes
// the next digit, once the user agrees.
std::optional<TargetNames> name_with_suffixes(platform::FileSystem& files, Console& console,
                                              const NamingRequest& r, const UsedTargets& used,
                                              NamingState& state) {
  const std::string& dir = r.source_dir;
  const bool three = !r.target_suffixes[1].empty();
  const std::string stem = target_stem(r.source_name);
  TargetNames names{stem + r.target_suffixes[0], three ? stem + r.target_suffixes[1] : "",
                    three ? stem + r.target_suffixes[2] : ""};
  while (true) {
    bool first_exists = files.exists(dir + names[0]);
    if (!first_exists && used.used_before(r.file_index, 0, names[0])) {
      first_exists = true;
      if (names[0].back() == '9') return give_up(console, TEN_TRIES);
    }
    bool other_exists = false;
    if (three) {
      for (int k = 1; k < TARGET_COUNT; ++k) {
        other_exists = other_exists || files.exists(dir + names[k]) ||
                       used.used_before(r.file_index, k, names[k]);
      }
    }
    if (!first_exists && !other_exists) return names;

    if (!state.rename_agreed) {
      if (!agree_to_rename(console, r, names, first_exists)) return std::nullopt;
      state.rename_agreed = true;
    }
    ++state.rename_counter;
    if (state.rename_counter >= RENAME_TRIES) return give_up(console, TEN_TRIES);
    for (std::string& name : names) {
      if (!name.empty()) name = with_rename_digit(name, state.rename_counter);
    }
    console.print_line("Renaming to " + dir + names[0] + "...");
  }
}

}  // namespace

std::optional<TargetNames> make_target_name(platform::FileSystem& files, Console& console,
                                            const NamingRequest& r, const UsedTargets& used,
                                            NamingState& state) {
  if (r.naming == TargetNaming::Markers) return name_template(files, console, r, used, state);
  if (r.naming == TargetNaming::NeverReplace) {
    // A roster is never renamed: an existing one is left alone and this course skipped.
    const std::string target = target_stem(r.source_name) + r.target_suffixes[0];
    if (files.exists(r.source_dir + target)) {
      console.print_line("Cannot proceed -- " + r.source_dir + target + " already exists.");
      return std::nullopt;
    }
    return TargetNames{target, "", ""};
  }
  if (r.naming == TargetNaming::RosterCourse) {
    // An existing course file of this name is filled in place when it is a template; the
    // import itself decides that.
    return TargetNames{roster_import_target(r.source_name, r.target_suffixes[0]), "", ""};
  }
  return name_with_suffixes(files, console, r, used, state);
}

}  // namespace orvu
