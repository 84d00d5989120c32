// The folders the benchmarks run in: fresh copies of a folder of course files, and the same
// files among thousands of others, as a school folder that keeps years of exports holds them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

inline constexpr int OTHER_FILES = 5000;

// What was written in `dir` put on the disk, and left for a moment (see fresh_copy).
inline void settle(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    syncfs(fd);
    close(fd);
  }
  timespec pause{0, 20'000'000};
  nanosleep(&pause, nullptr);
}

// The files of `from` copied into `to` with their dates; subfolders are copied too, and a
// symbolic link stays a link.
inline void copy_with_dates(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    const fs::path target = to / e.path().filename();
    if (e.is_symlink()) {
      fs::copy_symlink(e.path(), target);
    } else if (e.is_directory()) {
      copy_with_dates(e.path(), target);
    } else {
      fs::copy_file(e.path(), target);
      fs::last_write_time(target, fs::last_write_time(e.path()));
    }
  }
}

// A fresh copy of `from` at `to`, with the files' dates kept (the exports carry them). The
// copy is put on the disk and left for a moment before it is used, as a teacher's folder
// long has been: else the first flush of a run would write the copy too, and a folder
// changed a moment ago is read again until its last change has grown old.
inline void fresh_copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  copy_with_dates(from, to);
  settle(to);
}

// `work`, a copy of a folder whose names are `originals`, made ready for the next run: every
// other file (what the last run made) removed, and the removals put on the disk and left for
// a moment as fresh_copy does. Cheaper than a fresh copy of a crowded folder.
inline void clear_run(const std::vector<std::string>& originals, const std::string& work) {
  for (const auto& e : fs::directory_iterator(work)) {
    const std::string name = e.path().filename().string();
    if (!std::binary_search(originals.begin(), originals.end(), name)) fs::remove_all(e.path());
  }
  settle(work);
}

// `crowded` made as a copy of `plain` with OTHER_FILES old exports and notes of other
// courses beside the course files.
inline void make_crowded_copy(const std::string& plain, const std::string& crowded) {
  fresh_copy(plain, crowded);
  static const char* const kinds[] = {".ASC", ".DBF", ".TXT", ".AS0", ".RAW"};
  for (int k = 0; k < OTHER_FILES; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "Y%04d%s", k / 5, kinds[k % 5]);
    std::ofstream(crowded + "/" + name) << "0,\"old\"\r\n";
  }
}

inline double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times.empty() ? 0 : times[times.size() / 2];
}

}  // namespace bench
