#include "utility/report/report_tables.h"

#include <algorithm>
#include <cstring>

#include "utility/base/format.h"
#include "utility/gradebook/course_data.h"

namespace orvu {
namespace {

std::string without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : text.substr(0, last + 1));
}

std::string too_many_students(const ReportLimits& limits) {
  return "Aborting -- more than " + format_long(limits.max_students) + " students.";
}

// The student of an online slot, added when new. Nothing when the tables are full.
std::optional<int> student_of(ReportTables& tables, const StudentSlot& slot,
                              const ReportLimits& limits) {
  // The name key, padded here rather than in a string of its own.
  char padded[NAME_KEY_WIDTH];
  std::memset(padded, ' ', NAME_KEY_WIDTH);
  const std::string_view name = std::string_view(slot.student_name).substr(0, NAME_KEY_WIDTH);
  std::memcpy(padded, name.data(), name.size());
  const std::string_view key(padded, NAME_KEY_WIDTH);
  if (auto found = tables.find(key)) return found;
  if (static_cast<int>(tables.students.size()) >= limits.max_students) return std::nullopt;
  return tables.add(std::string(key), slot.homeroom, slot.student_number);
}

// Whether two name keys are the same; keys of the full width, as every key of the tables is,
// are compared as three words.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() != static_cast<std::size_t>(NAME_KEY_WIDTH)) return a == b;
  return std::memcmp(a.data(), b.data(), NAME_KEY_WIDTH) == 0;
}

}  // namespace

std::size_t ReportTables::place_of(std::string_view key) const {
  // The key's bytes eight at a time, mixed by multiplying; a key of the full width as three
  // words (the last one from its last eight bytes), another one the last few bytes one by one.
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ key.size();
  const auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  };
  const auto word_at = [&key](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + at, sizeof word);
    return word;
  };
  static_assert(NAME_KEY_WIDTH > 16 && NAME_KEY_WIDTH <= 24);
  if (key.size() == static_cast<std::size_t>(NAME_KEY_WIDTH)) {
    mix(word_at(0));
    mix(word_at(8));
    mix(word_at(NAME_KEY_WIDTH - 8));
  } else {
    std::size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) mix(word_at(at));
    std::uint64_t rest = 0;
    for (; at < key.size(); ++at) rest = rest << 8 | static_cast<unsigned char>(key[at]);
    mix(rest);
  }
  return static_cast<std::size_t>(h) & (places_.size() - 1);
}

std::optional<int> ReportTables::find(std::string_view key) const {
  if (places_.empty()) return std::nullopt;
  for (std::size_t at = place_of(key);; at = (at + 1) & (places_.size() - 1)) {
    const int s = places_[at];
    if (s < 0) return std::nullopt;
    if (same_key(students[static_cast<std::size_t>(s)].name_key, key)) return s;
  }
}

void ReportTables::place(int s) {
  std::size_t at = place_of(students[static_cast<std::size_t>(s)].name_key);
  while (places_[at] >= 0) at = (at + 1) & (places_.size() - 1);
  places_[at] = s;
}

int ReportTables::add(std::string key, std::string_view homeroom, std::string_view student_number) {
  const int index = static_cast<int>(students.size());
  students.push_back({std::move(key),
                      pad_right(homeroom, REPORT_FIELD_WIDTH),
                      pad_right(student_number, REPORT_FIELD_WIDTH),
                      {}});
  if (2 * students.size() <= places_.size()) {
    place(index);
    return index;
  }
  // Twice the places, and every student placed anew.
  places_.assign(std::max<std::size_t>(64, 2 * places_.size()), -1);
  for (int s = 0; s <= index; ++s) place(s);
  return index;
}

std::string name_key_of(std::string_view student_name) {
  return pad_right(student_name, NAME_KEY_WIDTH);
}

std::optional<std::string> collect_course(ReportTables& tables, const CourseData& course,
                                          std::string_view course_name, const ReportLimits& limits,
                                          CollectedCourse& kept) {
  std::string description = without_trailing_blanks(course.course_description);
  if (description.size() > static_cast<std::size_t>(REPORT_DESCRIPTION_LENGTH))
    description.resize(REPORT_DESCRIPTION_LENGTH);
  kept.course = {pad_right(course_name, REPORT_COURSE_NAME_WIDTH),
                 pad_right(description, REPORT_DESCRIPTION_WIDTH)};
  kept.seats.clear();
  kept.seats.reserve(static_cast<std::size_t>(std::max<int>(course.students_online, 0)));
  for (int i = 1; i <= course.students_online; ++i) {
    const StudentSlot& slot = course.student(i);
    const auto s = student_of(tables, slot, limits);
    if (!s) return too_many_students(limits);
    kept.seats.push_back({*s, slot.student_average, slot.absences});
  }
  return std::nullopt;
}

std::optional<std::string> gather_course(ReportTables& tables, const CollectedCourse& kept,
                                         const ReportLimits& limits) {
  const auto number = static_cast<std::int16_t>(tables.courses.size() + 1);
  tables.courses.push_back(kept.course);
  for (const CollectedCourse::Seat& seat : kept.seats) {
    ReportStudent& student = tables.students[static_cast<std::size_t>(seat.student)];
    // A name that stands twice in one course takes a slot for each time.
    if (static_cast<int>(student.slots.size()) >= limits.max_courses_per_student) {
      // The name as the course file holds it: its key without the padding.
      return "Aborting -- " + without_trailing_blanks(student.name_key) + " has more than " +
             format_long(limits.max_courses_per_student) + " courses.";
    }
    // Room for as many courses as a student mostly has, once.
    if (student.slots.empty())
      student.slots.reserve(
          static_cast<std::size_t>(std::clamp(limits.max_courses_per_student, 1, 16)));
    student.slots.push_back({seat.mark, number, seat.absences});
    if (seat.mark >= 0) ++tables.marks_present;
    tables.max_slots_used = std::max(tables.max_slots_used, static_cast<int>(student.slots.size()));
    tables.total_absences += seat.absences;
  }
  return std::nullopt;
}

void order_students(ReportTables& tables) {
  tables.student_order.resize(tables.students.size());
  for (std::size_t k = 0; k < tables.students.size(); ++k)
    tables.student_order[k] = static_cast<int>(k);
  // Plain byte order of the keys, which are all different (strings compare their bytes
  // unsigned). The first eight bytes of each, as one number in that order, decide most
  // comparisons without a look at the keys.
  std::vector<std::uint64_t> first(tables.students.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    const std::string& key = tables.students[k].name_key;
    for (std::size_t b = 0; b < 8; ++b)
      first[k] = first[k] << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0);
  }
  std::sort(tables.student_order.begin(), tables.student_order.end(), [&](int a, int b) {
    const auto x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(b);
    if (first[x] != first[y]) return first[x] < first[y];
    return tables.students[x].name_key < tables.students[y].name_key;
  });
  tables.overall.assign(tables.students.size(), -1);
}

}  // namespace orvu
