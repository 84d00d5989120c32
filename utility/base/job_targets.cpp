#include "utility/base/job_targets.h"

#include <cerrno>

#include "platform/file_system.h"

namespace orvu {

JobTargets::JobTargets(platform::FileSystem& files, std::string dir)
    : files_(files), dir_(std::move(dir)) {}

JobTargets::~JobTargets() {
  discard();
}

platform::File* JobTargets::create_new(const std::string& name) {
  clashed_ = false;
  platform::OpenedTarget made = files_.create_new(dir_ + name);
  if (!made) {
    create_failure_ = made.error;
    // The folder is looked at afresh: a name taken by a file is a clash, anything else
    // (a folder of that name, a link, a refusal of the disk) a failure to write.
    clashed_ = made.error.error_number == EEXIST && files_.exists(dir_ + name);
    return nullptr;
  }
  targets_.push_back({name, std::move(made.target)});
  return &targets_.back().target->file();
}

platform::File* JobTargets::create_replacement(const std::string& name, platform::LinkRule links) {
  clashed_ = false;
  platform::OpenedTarget made = files_.create_replacement(dir_ + name, links);
  if (!made) {
    create_failure_ = made.error;
    return nullptr;
  }
  targets_.push_back({name, std::move(made.target)});
  return &targets_.back().target->file();
}

platform::FileError JobTargets::failure() const {
  for (const auto& t : targets_) {
    const platform::FileError& error = t.target->file().error();
    if (error.kind != platform::FileErrorKind::None) return error;
  }
  return create_failure_;
}

bool JobTargets::close_all() {
  bool ok = true;
  for (auto& t : targets_) ok = t.target->file().close() && ok;
  return ok;
}

void JobTargets::keep() {
  // Every one closed whole first, so that a set is named together or not at all.
  for (auto& t : targets_) {
    if (!t.target->file().close()) return;
  }
  for (auto& t : targets_) t.target->complete();
  targets_.clear();
}

std::vector<std::string> JobTargets::discard() {
  std::vector<std::string> left;
  for (auto& t : targets_) {
    if (!t.target->abandon()) left.push_back(t.name);
  }
  targets_.clear();
  return left;
}

std::string write_reason_line(const platform::FileError& why) {
  const std::string reason = platform::failure_reason(why);
  return reason.empty() ? "" : "(" + reason + ")";
}

void add_reason(Problem& problem, const platform::FileError& why) {
  std::string line = write_reason_line(why);
  if (!line.empty() && problem.lines.size() < static_cast<std::size_t>(MAX_PROBLEM_LINES))
    problem.lines.push_back(std::move(line));
}

std::string incomplete_copy_left(const std::string& path) {
  return "The incomplete copy of " + path + " could not be deleted yet; it never takes that name.";
}

std::string incomplete_copy_stays(const std::string& path, const std::string& temporary) {
  return "The incomplete copy of " + path + " stays as " + temporary +
         "; the next run here removes it.";
}

}  // namespace orvu
