#include "utility/convert/roster_import.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "utility/base/format.h"
#include "utility/gradebook/course_file.h"

namespace orvu {

namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

Problem refused(std::vector<std::string> lines) {
  return Problem::skip(std::move(lines));
}

RosterImport refusal(std::vector<std::string> lines) {
  RosterImport result;
  result.problem = refused(std::move(lines));
  return result;
}

}  // namespace

RosterImport import_roster(platform::FileSystem& files, std::string_view source_dir,
                           std::string_view name, Edition edition) {
  const std::string path = std::string(source_dir) + std::string(name);
  std::unique_ptr<platform::File> file = files.open_read(path);
  if (!file) return refusal({"Cannot read " + path});

  // Every line is counted to the end of the file; only as many as may be imported are kept.
  RosterLineReader reader(static_cast<std::size_t>(max_roster_names(edition)));
  std::string buffer(READ_CHUNK, '\0');
  while (!reader.ended()) {
    const long got = file->read(buffer.data(), buffer.size());
    if (got < 0) return refusal({"Cannot read " + path});
    if (got == 0) break;
    reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  file->close();
  return roster_entries(reader.lines(), reader.count(), source_dir, name, edition);
}

RosterImport roster_entries(const std::vector<std::string>& lines, std::size_t count,
                            std::string_view source_dir, std::string_view name, Edition edition) {
  const std::string path = std::string(source_dir) + std::string(name);
  const auto limit = static_cast<std::size_t>(max_roster_names(edition));
  if (count == 0 || lines.empty()) return refusal({path + " is an empty file."});
  if (count > limit)
    return refusal({"There are more than " +
                    format_number(static_cast<std::int16_t>(max_roster_names(edition))) +
                    " names in " + path});

  const RosterForm form = roster_form_of_first_line(lines.front());
  RosterImport result;
  for (std::size_t i = 0; i < lines.size() && i < limit; ++i) {
    const std::string& line = lines[i];
    RosterEntry entry;
    bool name_found = true;
    bool complete = true;
    if (form == RosterForm::FixedWidth) {
      if (line.find('"') != std::string::npos)
        return refusal({"Must use either quotes or no quotes, not a combination."});
      entry = fixed_width_values(line);
    } else {
      const QuotedValues values = quoted_values(line);
      entry = values.entry;
      name_found = values.marks >= 2;
      complete = values.complete();
    }
    // A name is checked as soon as it is found, before the values after it.
    if (name_found) {
      if (entry.student_name.empty()) return refusal({"There is a blank line in the file."});
      const bool twice = std::any_of(
          result.entries.begin(), result.entries.end(),
          [&](const RosterEntry& earlier) { return earlier.student_name == entry.student_name; });
      if (twice) return refusal({path + " contains more than one: " + entry.student_name});
    }
    if (!complete)
      return refusal({"Each string must be enclosed in double quotes, e.g.:",
                      "\"Smith, John\",\"A-309\",\"12345678\""});
    result.entries.push_back(std::move(entry));
  }
  return result;
}

CourseData new_roster_course(const std::vector<RosterEntry>& entries, Edition edition) {
  CourseData course = blank_course(edition);
  const int count = static_cast<int>(
      std::min(entries.size(), static_cast<std::size_t>(max_roster_names(edition))));
  clear_for_template(course, edition == Edition::Base ? Job::RosterToBase : Job::RosterToPlus,
                     edition, count);
  fill_template(course, entries);
  return course;
}

void fill_template(CourseData& template_course, const std::vector<RosterEntry>& entries) {
  const int count = static_cast<int>(
      std::min(entries.size(), static_cast<std::size_t>(template_course.online_slots())));
  for (int i = 1; i <= count; ++i) {
    StudentSlot* student = template_course.edit_student(i);
    if (!student) break;
    const RosterEntry& entry = entries[static_cast<std::size_t>(i - 1)];
    student->student_name = entry.student_name;
    student->homeroom = entry.homeroom;
    student->student_number = entry.student_number;
  }
  template_course.set_header_line(STUDENTS_ONLINE_LINE,
                                  format_number(static_cast<std::int16_t>(count)));
}

std::optional<std::string> temporary_name(platform::FileSystem& files, std::string_view source_dir,
                                          std::string_view target_name) {
  const std::string base(target_name.substr(0, target_name.find('.')));
  for (int k = -1; k <= 9; ++k) {
    const std::string name = base + (k < 0 ? ".$$$" : ".$$" + std::to_string(k));
    if (!files.exists(std::string(source_dir) + name)) return name;
  }
  return std::nullopt;
}

Problem replace_course_file(platform::FileSystem& files, std::string_view source_dir,
                            std::string_view target_name, const CourseData& course,
                            Edition edition) {
  const std::string dir(source_dir);
  const std::string target = dir + std::string(target_name);
  if (auto why = course_write_problem(course, edition))
    return Problem::write_failed({"Cannot write " + target, *why});
  const auto temporary = temporary_name(files, source_dir, target_name);
  if (!temporary) return Problem::write_failed({"Cannot write " + target});
  const std::string temporary_path = dir + *temporary;

  std::unique_ptr<platform::File> file = files.create(temporary_path);
  if (!file) {
    if (files.exists(temporary_path)) files.remove(temporary_path);  // the name was free: ours
    return Problem::write_failed({"Cannot write " + target});
  }
  Problem problem = write_course_file(*file, course, edition);
  // Closing puts the data on the disk; only a file that is all there may replace the old one.
  const bool closed = file->close();
  file.reset();
  if (problem.none() && closed && files.replace(temporary_path, target)) return {};
  files.remove(temporary_path);
  if (problem.none()) problem = Problem::write_failed();
  return problem;
}

}  // namespace orvu
