// The target files of one attempt at one job: each with its name and its file, open for
// writing, beside the source. Each is written under a temporary name of the file system's own
// and takes its name, with the run's other targets, only once it is complete (see
// platform/target_batch.h). Until the job has written and closed them all they are
// incomplete: whatever way the attempt ends (a failed write, an answer that ends the run, an
// unexpected failure), incomplete targets are abandoned, and nothing under their names is
// ever touched.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "utility/base/problem.h"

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
  // New contents for the existing file `name`, added to the targets: they take its place,
  // with the run's other targets, once they are complete; until then, and after any failure,
  // the file is as it was. Nothing when they cannot be made.
  platform::File* create_replacement(const std::string& name, platform::LinkRule links);
  // The last create_new failed because a file of that name had appeared meanwhile.
  bool clashed() const { return clashed_; }

  // The targets in the order they were created: the job's first, second and third (RAW,
  // WTS, STA), then any the job creates itself.
  std::size_t count() const { return targets_.size(); }
  const std::string& name(std::size_t k) const { return targets_.at(k).name; }
  platform::File& file(std::size_t k) { return targets_.at(k).target->file(); }
  const std::string& dir() const { return dir_; }

  // Why the last attempt to create a target, or a target's write or close, failed (nothing
  // while nothing has failed).
  platform::FileError failure() const;

  // Closes every target; false when one of them could not be committed to the disk.
  bool close_all();
  // The targets created so far are written whole and closed: they are complete, and take
  // their names at the file system's next commit, whatever happens later.
  void keep();
  // Abandons the incomplete targets; returns the names of those whose temporary file could
  // not be deleted (never named, and deleted by the commit or the next run).
  std::vector<std::string> discard();

 private:
  struct Target {
    std::string name;
    std::unique_ptr<platform::TargetFile> target;
  };
  platform::FileSystem& files_;
  std::string dir_;
  std::vector<Target> targets_;
  bool clashed_ = false;
  platform::FileError create_failure_;
};

// The system's reason why a target could not be written, as the line that follows a "Cannot
// write" or an "Aborting -- error writing": "(" + the reason + ")", or nothing when there is
// none. The one place that words it.
std::string write_reason_line(const platform::FileError& why);
// That line added to `problem` after its lines, when there is one and room for it.
void add_reason(Problem& problem, const platform::FileError& why);
// The line of a target whose incomplete copy could not be deleted when it was abandoned (the
// commit tries once more), and the line of one that stayed after the commit as `temporary`.
std::string incomplete_copy_left(const std::string& path);
std::string incomplete_copy_stays(const std::string& path, const std::string& temporary);

}  // namespace orvu
