// The target files of one attempt at one job: each with its name and its file, open for
// writing, beside the source. Until the job has written and closed them all they are
// incomplete: whatever way the attempt ends (a failed write, an answer that ends the run,
// an unexpected failure), incomplete targets are deleted, so no half-written file is left.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace orvu {

class JobTargets {
 public:
  // Targets in `dir` (ending in "\", "/" or ":", or empty for the current directory).
  JobTargets(platform::FileSystem& files, std::string dir);
  ~JobTargets();
  JobTargets(const JobTargets&) = delete;
  JobTargets& operator=(const JobTargets&) = delete;

  // Creates `name` in the directory as a new file open for writing, and adds it to the
  // targets; nothing when it cannot be created. A file that is there is never opened or
  // replaced: when another program has made a file of this name since the naming looked,
  // this fails and clashed() tells so, and the naming can look again. The file takes its
  // name, on the disk, with the run's other new targets, before the run tells that it is
  // done.
  platform::File* create_new(const std::string& name);
  // The last create_new failed because a file of that name had appeared meanwhile.
  bool clashed() const { return clashed_; }

  // The targets in the order they were created: the job's first, second and third (RAW,
  // WTS, STA), then any the job creates itself.
  std::size_t count() const { return targets_.size(); }
  const std::string& name(std::size_t k) const { return targets_.at(k).name; }
  platform::File& file(std::size_t k) { return *targets_.at(k).file; }
  const std::string& dir() const { return dir_; }

  // Why the last attempt to create a target, or a target's write or close, failed (nothing
  // while nothing has failed).
  platform::FileError failure() const;

  // Closes every target; false when one of them could not be committed to the disk.
  bool close_all();
  // The targets created so far are complete and stay (close them first).
  void keep();
  // Deletes the incomplete targets; returns the names that could not be deleted.
  std::vector<std::string> discard();

 private:
  struct Target {
    std::string name;
    std::unique_ptr<platform::File> file;
  };
  platform::FileSystem& files_;
  std::string dir_;
  std::vector<Target> targets_;
  bool clashed_ = false;
  platform::FileError create_failure_;
};

}  // namespace orvu
