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
  auto file = files_.create_new(dir_ + name);
  if (!file) {
    create_failure_ = file.error();
    // The folder is looked at afresh: a name taken by a file is a clash, anything else
    // (a folder of that name, a link, a refusal of the disk) a failure to write.
    clashed_ = file.error().error_number == EEXIST && files_.exists(dir_ + name);
    return nullptr;
  }
  targets_.push_back({name, std::move(file)});
  return targets_.back().file.get();
}

platform::FileError JobTargets::failure() const {
  for (const auto& t : targets_) {
    if (t.file->error().kind != platform::FileErrorKind::None) return t.file->error();
  }
  return create_failure_;
}

bool JobTargets::close_all() {
  bool ok = true;
  for (auto& t : targets_) ok = t.file->close() && ok;
  return ok;
}

void JobTargets::keep() {
  targets_.clear();
}

std::vector<std::string> JobTargets::discard() {
  std::vector<std::string> left;
  for (auto& t : targets_) {
    t.file->close();
    t.file.reset();
    if (!files_.remove(dir_ + t.name) && files_.exists(dir_ + t.name)) left.push_back(t.name);
  }
  targets_.clear();
  return left;
}

}  // namespace orvu
