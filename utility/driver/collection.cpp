#include "utility/driver/collection.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/file_system.h"
#include "utility/base/console_helpers.h"
#include "utility/base/format.h"
#include "utility/base/problem_display.h"

namespace orvu {
namespace {

constexpr std::size_t LISTING_COLUMN = 16;  // a wide listing's column, as DOS had it
constexpr std::size_t LISTING_WIDTH = 80;

bool has_wild_cards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string last_four(const std::string& name) {
  return name.size() < 4 ? name : name.substr(name.size() - 4);
}

std::string class_name(const std::string& name) {
  return name.substr(0, name.find('.'));
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string shown_dir(const std::string& dir) {
  return dir.empty() ? "the current directory" : dir;
}

// What the search found: the named files, or the matches of the pattern (of those, the
// ones with a suffix the job takes: the others are passed over anyway).
platform::FindResult search(RunContext& ctx, const std::vector<std::string>& suffixes) {
  const RunSettings& s = ctx.settings;
  if (s.named_files.empty()) return ctx.files.find_ending(s.source_dir, s.file_spec, suffixes);
  platform::FindResult result;
  for (const std::string& name : s.named_files) {
    const platform::FindResult one = ctx.files.find(s.source_dir, name);
    for (const platform::DirEntry& entry : one.entries) {
      const bool twice =
          std::any_of(result.entries.begin(), result.entries.end(),
                      [&](const platform::DirEntry& e) { return e.name == entry.name; });
      if (!twice && platform::dos_upper(entry.name) == platform::dos_upper(name))
        result.entries.push_back(entry);
    }
  }
  return result;
}

// The files the user meant that ORVU cannot select because their names are no 8.3 names:
// the name given without wild cards, when it exists; the files a pattern would take but for
// their names; of the files the shell named, those with a suffix the job takes.
std::vector<std::string> long_names(RunContext& ctx, const platform::FindResult& found) {
  const RunSettings& s = ctx.settings;
  if (s.named_files.empty() && has_wild_cards(s.file_spec)) return found.not_dos_names;
  const std::vector<std::string> suffixes = qualifying_suffixes(s.job, s.file_spec);
  std::vector<std::string> names = s.named_files;
  if (names.empty()) names.push_back(s.file_spec);
  std::vector<std::string> existing;
  for (const std::string& name : names) {
    if (platform::is_8_3_name(name) || !ctx.files.exists(s.source_dir + name)) continue;
    if (s.named_files.empty() ||
        platform::ends_in_one_of(platform::dos_upper(platform::name_to_disk(name)), suffixes))
      existing.push_back(name);
  }
  // In the order of a listing of the names as the disk has them.
  std::sort(existing.begin(), existing.end(), [](const std::string& a, const std::string& b) {
    return platform::dos_upper(platform::name_to_disk(a)) <
           platform::dos_upper(platform::name_to_disk(b));
  });
  return existing;
}

// "(A is not a DOS name ...; ORVU cannot select it.)", or of several names at once.
std::string not_dos_names_line(const std::vector<std::string>& names) {
  std::string listed;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) listed += k + 1 == names.size() ? " and " : ", ";
    listed += names[k];
  }
  if (names.size() == 1)
    return "(" + listed + " is not a DOS name of up to 8 characters, a dot and 3 more;" +
           " ORVU cannot select it.)";
  return "(" + listed + " are not DOS names of up to 8 characters, a dot and 3 more;" +
         " ORVU cannot select them.)";
}

// Nothing qualified: the two lines, then what the directory holds.
[[noreturn]] void no_match(RunContext& ctx, const platform::FindResult& found) {
  const platform::FindStatus status = found.status;
  const RunSettings& s = ctx.settings;
  ProblemLines& lines = ctx.problem_lines;
  lines.clear();
  lines.add(std::string(job_row(s.job).roster_source ? "No .ROS" : "No ORV") +
            " data files found that match this file specification");
  lines.add("or you have tried to perform an invalid operation.");
  if (status == platform::FindStatus::NoDirectory) {
    lines.add("(The directory " + s.source_dir + " does not exist.)");
  } else if (status == platform::FindStatus::Unreadable) {
    lines.add("(The directory " + shown_dir(s.source_dir) + " cannot be read.)");
  } else if (const auto left_out = long_names(ctx, found); !left_out.empty()) {
    lines.add(not_dos_names_line(left_out));
  }
  ProblemKind kind = ProblemKind::None;
  report_problem(ctx.console, lines, kind, /*last_file=*/true, /*any_file_selected=*/false);
  if (status != platform::FindStatus::Ok) finish_run(ctx.console);
  flush_keyboard(ctx.console);
  wait_for_key(ctx.console);
  list_directory(ctx, s.source_dir);
  finish_run(ctx.console);
}

}  // namespace

std::vector<std::string> qualifying_suffixes(Job job, const std::string& file_spec) {
  std::vector<std::string> all;
  for (std::string_view suffix : job_row(job).selects) {
    // Empty slots must be skipped: every string ends with an empty suffix, so one would be
    // returned as the match.
    if (suffix.empty()) continue;
    // A pattern that ends in a suffix narrows the job to it. For a job that selects .ORX and .ORP,
    // *.ORX gives .ORX alone and *.* gives both.
    if (file_spec.ends_with(suffix)) return {std::string(suffix)};
    all.emplace_back(suffix);
  }
  return all;
}

void collect_files(RunContext& ctx) {
  RunSettings& s = ctx.settings;
  const JobRow& job = job_row(s.job);
  const bool keep_dates = job.keeps_dates;
  const std::vector<std::string> suffixes = qualifying_suffixes(s.job, s.file_spec);
  s.file_list.clear();
  s.file_dates.clear();

  const platform::FindResult found = search(ctx, suffixes);
  std::vector<const platform::DirEntry*> selected;
  for (const platform::DirEntry& entry : found.entries) {
    if (entry.name.size() > 12) continue;
    if (std::find(suffixes.begin(), suffixes.end(), last_four(entry.name)) == suffixes.end())
      continue;
    if (selected.size() >= static_cast<std::size_t>(ctx.limits.max_courses)) {
      ctx.problem_lines.clear();
      const std::int16_t most = ctx.limits.max_courses;
      ctx.problem_lines.add("Cannot proceed -- more than " + format_number(most) +
                            (most == 1 ? " class." : " classes."));
      if (ctx.limits.max_courses_from_zero)
        ctx.problem_lines.add("(Max courses in ORVU's limits block is 0, which counts as 1.)");
      ProblemKind kind = ProblemKind::None;
      report_problem(ctx.console, ctx.problem_lines, kind, /*last_file=*/false,
                     /*any_file_selected=*/true);
      finish_run(ctx.console);
    }
    selected.push_back(&entry);
  }
  // Into ascending byte order, names that are equal in the order the folder gave them; the
  // date moves along with its name.
  std::stable_sort(
      selected.begin(), selected.end(),
      [](const platform::DirEntry* a, const platform::DirEntry* b) { return a->name < b->name; });
  for (const platform::DirEntry* entry : selected) {
    s.file_list.push_back(entry->name);
    if (keep_dates) s.file_dates.push_back(entry->date);
  }

  if (job.unique_class_names) {
    for (std::size_t i = 0; i + 1 < s.file_list.size(); ++i) {
      if (class_name(s.file_list[i]) != class_name(s.file_list[i + 1])) continue;
      Console& console = ctx.console;
      console.print_line("Aborting -- ");
      console.print_line(" " + s.source_dir + s.file_list[i] + " and " + s.source_dir +
                         s.file_list[i + 1] + " have the same class name.");
      console.beep();
      finish_run(console);
    }
  }
  if (s.file_list.empty()) no_match(ctx, found);
  // Before the work: the files the run leaves out because of their names.
  if (const auto left_out = long_names(ctx, found); !left_out.empty()) {
    Console& console = ctx.console;
    console.end_line();
    console.set_colour(COLOUR_LIGHT_RED);
    console.print_line(not_dos_names_line(left_out));
    console.set_colour(COLOUR_NORMAL);
  }
}

void list_directory(RunContext& ctx, const std::string& dir) {
  Console& console = ctx.console;
  const auto names = ctx.files.list_names(dir);
  console.end_line();
  if (!names) {
    console.print_line("The directory " + shown_dir(dir) + " cannot be read.");
    return;
  }
  // A screenful leaves a row for the pause line; through a pipe nothing pauses.
  const int page_rows = console.is_screen() ? std::max(2, console.screen_rows() - 1) : 0;
  int rows_shown = 0;
  auto line = [&](const std::string& text) {
    if (page_rows > 0 && rows_shown == page_rows) {
      console.print("Press any key to continue . . .");
      wait_for_key(console);
      console.end_line();
      rows_shown = 0;
    }
    console.print_line(text);
    ++rows_shown;
  };

  line(" Directory of " + (dir.empty() ? std::string(".") : dir));
  line("");
  std::string current;
  std::size_t current_width = 0;  // the characters `current` shows
  int files = 0, folders = 0;
  for (const std::string& name : *names) {
    (name.starts_with("[") ? folders : files) += 1;
    // Each name takes one column, or as many as it needs with a blank after it.
    const std::size_t shown = platform::shown_length(name);
    const std::size_t width = (shown / LISTING_COLUMN + 1) * LISTING_COLUMN;
    if (!current.empty() && current_width + shown > LISTING_WIDTH) {
      line(trimmed(current));
      current.clear();
      current_width = 0;
    }
    current += name + std::string(width - shown, ' ');
    current_width += width;
  }
  if (!current.empty()) line(trimmed(current));
  line("");
  line("    " + std::to_string(files) + " file(s)    " + std::to_string(folders) + " dir(s)");
}

}  // namespace orvu
