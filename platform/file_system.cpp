#include "platform/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/cp437.h"
#include "platform/unfinished_files.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Names and wild cards in the manner of DOS.

namespace {

constexpr std::size_t NAME_WIDTH = 8;
constexpr std::size_t SUFFIX_WIDTH = 3;

bool is_name_char(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return false;
  constexpr std::string_view forbidden = ".\"/\\[]:|<>+=;,*?";
  return forbidden.find(static_cast<char>(c)) == std::string_view::npos;
}

bool all_name_chars(std::string_view part) {
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return is_name_char(static_cast<unsigned char>(c)); });
}

char upper_char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// One part of a wild-card pattern as DOS keeps it: padded with blanks to its width, "*"
// turned into "?" up to the end of the part. Nothing when the part is too long to match.
std::optional<std::string> template_part(std::string_view part, std::size_t width) {
  std::string t;
  for (char c : part) {
    if (c == '*') {
      t.resize(width, '?');
      return t;
    }
    if (t.size() == width) return std::nullopt;
    t += upper_char(c);
  }
  t.resize(width, ' ');
  return t;
}

bool part_matches(const std::string& templ, std::string_view part, std::size_t width) {
  std::string padded(part);
  padded.resize(width, ' ');
  for (std::size_t i = 0; i < width; ++i) {
    if (templ[i] != '?' && templ[i] != upper_char(padded[i])) return false;
  }
  return true;
}

std::string date_digits(time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02d", (local.tm_year + 1900) % 10000, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

// Orders names without regard to case, then by their bytes, so the order is stable.
bool case_blind_less(const std::string& a, const std::string& b) {
  std::string ua = dos_upper(a), ub = dos_upper(b);
  if (ua != ub) return ua < ub;
  return a < b;
}

}  // namespace

std::vector<std::string> listing_order(std::vector<std::string> files,
                                       std::vector<std::string> directories) {
  std::vector<std::pair<std::string, std::string>> all;  // sort name, shown name
  for (auto& name : files) all.emplace_back(name, name);
  for (auto& name : directories) all.emplace_back(name, "[" + name + "]");
  std::sort(all.begin(), all.end(),
            [](const auto& a, const auto& b) { return case_blind_less(a.first, b.first); });
  std::vector<std::string> shown;
  shown.reserve(all.size());
  for (auto& entry : all) shown.push_back(std::move(entry.second));
  return shown;
}

bool is_8_3_name(std::string_view name) {
  auto dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > NAME_WIDTH || !all_name_chars(base)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view suffix = name.substr(dot + 1);
  return !suffix.empty() && suffix.size() <= SUFFIX_WIDTH && all_name_chars(suffix);
}

bool matches_wildcard(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || !is_8_3_name(name)) return false;
  auto pattern_dot = pattern.find('.');
  std::string_view pattern_base = pattern.substr(0, pattern_dot);
  std::string_view pattern_suffix;
  if (pattern_dot != std::string_view::npos) {
    pattern_suffix = pattern.substr(pattern_dot + 1);
    if (pattern_suffix.find('.') != std::string_view::npos) return false;
  } else if (pattern.back() == '*') {
    pattern_suffix = "*";  // "*" and "MATH*" take any suffix
  }
  auto base_template = template_part(pattern_base, NAME_WIDTH);
  auto suffix_template = template_part(pattern_suffix, SUFFIX_WIDTH);
  if (!base_template || !suffix_template) return false;
  auto dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view suffix =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return part_matches(*base_template, base, NAME_WIDTH) &&
         part_matches(*suffix_template, suffix, SUFFIX_WIDTH);
}

std::string dos_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_char(c);
  return out;
}

// ---------------------------------------------------------------------------------------
// Failures.

FileError FileError::from_errno(int error_number) {
  switch (error_number) {
    case 0:
      return {};
    case ENOENT:
    case ENOTDIR:
      return {FileErrorKind::NotFound, error_number};
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return {FileErrorKind::Denied, error_number};
    case ENOSPC:
    case EDQUOT:
      return {FileErrorKind::NoSpace, error_number};
    default:
      return {FileErrorKind::Other, error_number};
  }
}

// ---------------------------------------------------------------------------------------
// Whole-file helpers.

std::optional<std::string> FileSystem::read_all(std::string_view path) {
  auto file = open_read(path);
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  for (;;) {
    long n = file->read(chunk, sizeof chunk);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  file->close();
  return bytes;
}

FileOutcome FileSystem::write_all(std::string_view path, std::string_view data) {
  auto file = create(path);
  if (!file) return file.error();
  const FileOutcome written = file->write(data);
  const FileOutcome closed = file->close();
  if (written && closed) return {};
  // A half-written file is worth nothing and could be taken for a whole one.
  remove(path);
  return written ? closed : written;
}

// ---------------------------------------------------------------------------------------
// The disk.

namespace {

std::string slashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

PathParts split_path(std::string_view path) {
  PathParts s;
  std::string p = slashes(path);
  s.absolute = !p.empty() && p[0] == '/';
  std::size_t start = 0;
  while (start <= p.size()) {
    auto end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    if (end > start) s.parts.push_back(p.substr(start, end - start));
    start = end + 1;
  }
  return s;
}

namespace {

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string on_disk(const std::string& path) {
  return path.empty() ? "." : path;
}

enum class Want { Directory, File, Anything };

bool is_kind(const std::string& path, Want want) {
  struct stat st {};
  if (::stat(on_disk(path).c_str(), &st) != 0) {
    // A link to nowhere is still a name that is taken.
    return want == Want::Anything && ::lstat(on_disk(path).c_str(), &st) == 0;
  }
  switch (want) {
    case Want::Directory:
      return S_ISDIR(st.st_mode);
    case Want::File:
      return S_ISREG(st.st_mode);
    case Want::Anything:
      return true;
  }
  return false;
}

// Whether two names differ only in letter case, as DOS compares them.
bool same_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  }
  return true;
}

// Whether the name `disk_name` on the disk is `name` (in code page 437) to DOS: the same
// but for the case of its letters.
bool means(std::string_view disk_name, std::string_view name) {
  // A name is never shorter on the disk than in code page 437; up to its first byte beyond
  // ASCII it is the same in both, so most names are told apart there, without a conversion.
  if (disk_name.size() < name.size()) return false;
  for (std::size_t i = 0; i < disk_name.size(); ++i) {
    if (static_cast<unsigned char>(disk_name[i]) >= 0x80) {
      const std::optional<std::string> seen = name_from_disk(disk_name);
      return same_but_case(seen ? *seen : disk_name, name);
    }
    if (i >= name.size() || upper_char(disk_name[i]) != upper_char(name[i])) return false;
  }
  return disk_name.size() == name.size();
}

// What a name in a directory means: the name of the kind wanted, and any name at all.
struct Component {
  std::optional<std::string> wanted;
  std::optional<std::string> any;
};

// The names in `dir` that `name` (in code page 437) means, in one look at the directory:
// the exact name when it is there (its UTF-8 form, or the very bytes given), otherwise the
// first, in byte order, of the names that differ from it only in case (for `wanted`, the
// first of those that is of the kind wanted).
Component find_components(const std::string& dir, const std::string& name, Want want) {
  Component found;
  const std::string disk_name = name_to_disk(name);
  std::vector<std::string> exact_names{disk_name};
  if (disk_name != name) exact_names.push_back(name);
  for (const std::string& exact : exact_names) {
    if (is_kind(join(dir, exact), want)) {
      found.wanted = exact;
      found.any = exact;
      return found;
    }
  }
  // The exact name, taken by something of another kind, still wins for `any`.
  bool exact_taken = false;
  for (const std::string& exact : exact_names) {
    if (!exact_taken && is_kind(join(dir, exact), Want::Anything)) {
      found.any = exact;
      exact_taken = true;
    }
  }
  DIR* d = ::opendir(on_disk(dir).c_str());
  if (!d) return found;
  while (dirent* e = ::readdir(d)) {
    const std::string_view candidate = e->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (!means(candidate, name)) continue;
    if (!exact_taken && (!found.any || candidate < *found.any)) {
      if (is_kind(join(dir, std::string(candidate)), Want::Anything)) found.any = std::string(candidate);
    }
    if (!found.wanted || candidate < *found.wanted) {
      if (is_kind(join(dir, std::string(candidate)), want)) found.wanted = std::string(candidate);
    }
  }
  ::closedir(d);
  return found;
}

std::optional<std::string> find_component(const std::string& dir, const std::string& name,
                                          Want want) {
  return find_components(dir, name, want).wanted;
}

std::optional<std::string> resolve_parts(const PathParts& s, std::size_t count) {
  std::string path = s.absolute ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& part = s.parts[i];
    if (part == "." || part == "..") {
      path = join(path, part);
      continue;
    }
    auto found = find_component(path, part, Want::Directory);
    if (!found) return std::nullopt;
    path = join(path, *found);
  }
  return path;
}

std::optional<std::string> resolve_directory(std::string_view dir) {
  PathParts s = split_path(dir);
  auto path = resolve_parts(s, s.parts.size());
  if (!path || !is_kind(*path, Want::Directory)) return std::nullopt;
  return on_disk(*path);
}

FileError system_error() {
  return FileError::from_errno(errno);
}

// Why the open descriptor `fd` is not one of an ordinary file (`otherwise` when it is some
// other kind of file); no failure when it is one.
FileError not_ordinary(int fd, int otherwise) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return system_error();
  return S_ISREG(st.st_mode) ? FileError{} : FileError::from_errno(otherwise);
}

class DiskFile : public File {
 public:
  DiskFile(int fd, bool writing, int watch_slot = -1) : fd_(fd), writing_(writing), watch_slot_(watch_slot) {}
  ~DiskFile() override { close(); }

  long read(char* buffer, std::size_t size) override {
    if (fd_ < 0) {
      failed(FileError::from_errno(EBADF));
      return -1;
    }
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) {
        failed(system_error());
        return -1;
      }
    }
  }

  FileOutcome write(std::string_view data) override {
    if (fd_ < 0 || !writing_) return failed(FileError::from_errno(EBADF));
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        write_failed_ = true;
        return failed(system_error());
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    return {};
  }

  FileOutcome close() override {
    if (fd_ < 0) return closed_;
    FileOutcome outcome = write_failed_ ? FileOutcome(error()) : FileOutcome();
    // The data is on the disk before the file counts as written.
    if (writing_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && outcome)
      outcome = failed(system_error());
    // From here on the file is whole, or its writer removes it after the failed close.
    forget_unfinished_file(watch_slot_);
    watch_slot_ = -1;
    if (::close(fd_) != 0 && errno != EINTR && outcome) outcome = failed(system_error());
    fd_ = -1;
    closed_ = outcome;
    return outcome;
  }

 private:
  int fd_;
  bool writing_;
  int watch_slot_;
  bool write_failed_ = false;
  FileOutcome closed_ = FileError::of(FileErrorKind::Other);  // what close() gave
};

}  // namespace

std::optional<std::string> DiskFileSystem::resolve(std::string_view path, bool must_exist) {
  PathParts s = split_path(path);
  if (s.parts.empty() || slashes(path).back() == '/') return std::nullopt;
  auto dir = resolve_parts(s, s.parts.size() - 1);
  if (!dir || !is_kind(*dir, Want::Directory)) return std::nullopt;
  const std::string& name = s.parts.back();
  if (name == "." || name == "..") return std::nullopt;
  const Component found = find_components(*dir, name, Want::File);
  if (found.wanted) return join(*dir, *found.wanted);
  if (must_exist) return std::nullopt;
  // A name taken by something that is no ordinary file is given back as it is, so that
  // creating it fails instead of making a second name beside it.
  if (found.any) return join(*dir, *found.any);
  return join(*dir, name_to_disk(dos_upper(name)));
}

bool DiskFileSystem::exists(std::string_view path) {
  return resolve(path, true).has_value();
}

bool DiskFileSystem::is_directory(std::string_view dir) {
  return resolve_directory(dir).has_value();
}

FindResult DiskFileSystem::find(std::string_view dir, std::string_view pattern) {
  FindResult result;
  auto resolved = resolve_directory(dir);
  if (!resolved) {
    result.status = FindStatus::NoDirectory;
    return result;
  }
  DIR* d = ::opendir(resolved->c_str());
  if (!d) {
    result.status =
        (errno == ENOENT || errno == ENOTDIR) ? FindStatus::NoDirectory : FindStatus::Unreadable;
    return result;
  }
  // Names that differ only in case are one name here; the one that opening the name
  // would reach is the one reported. Names are seen in code page 437; a name the PC could
  // not show is no DOS name and is passed over.
  std::vector<std::string> kept_names;  // as seen, for each entry: the name on the disk
  while (dirent* e = ::readdir(d)) {
    const std::string disk_name = e->d_name;
    const std::optional<std::string> seen = name_from_disk(disk_name);
    if (!seen || !is_8_3_name(*seen) || !matches_wildcard(pattern, *seen)) continue;
    struct stat st {};
    if (::stat(join(*resolved, disk_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string upper = dos_upper(*seen);
    auto same = std::find_if(result.entries.begin(), result.entries.end(),
                             [&](const DirEntry& entry) { return entry.name == upper; });
    if (same == result.entries.end()) {
      result.entries.push_back(DirEntry{upper, date_digits(st.st_mtime)});
      kept_names.push_back(*seen);
      continue;
    }
    std::string& kept = kept_names[static_cast<std::size_t>(same - result.entries.begin())];
    bool better = kept != upper && (*seen == upper || *seen < kept);
    if (better) {
      kept = *seen;
      same->date = date_digits(st.st_mtime);
    }
  }
  ::closedir(d);
  return result;
}

std::optional<std::vector<std::string>> DiskFileSystem::list_names(std::string_view dir) {
  auto resolved = resolve_directory(dir);
  if (!resolved) return std::nullopt;
  DIR* d = ::opendir(resolved->c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names, directories;
  while (dirent* e = ::readdir(d)) {
    const std::string disk_name = e->d_name;
    if (disk_name.empty() || disk_name[0] == '.') continue;
    // As the programs see names: in code page 437; a character the PC cannot show as "?".
    const std::string name = name_from_disk(disk_name).value_or(utf8_to_cp437(disk_name));
    if (is_kind(join(*resolved, disk_name), Want::Directory)) {
      directories.push_back(name);
    } else {
      names.push_back(name);
    }
  }
  ::closedir(d);
  return listing_order(std::move(names), std::move(directories));
}

std::optional<std::uint64_t> DiskFileSystem::free_space(std::string_view dir) {
  auto resolved = resolve_directory(dir);
  if (!resolved) return std::nullopt;
  struct statvfs vfs {};
  if (::statvfs(resolved->c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

OpenedFile DiskFileSystem::open_read(std::string_view path) {
  auto resolved = resolve(path, true);
  if (!resolved) return FileError::from_errno(ENOENT);
  int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_error();
  if (const FileError error = not_ordinary(fd, EISDIR); error.kind != FileErrorKind::None) {
    ::close(fd);
    return error;
  }
  return std::make_unique<DiskFile>(fd, false);
}

OpenedFile DiskFileSystem::create(std::string_view path) {
  auto resolved = resolve(path, false);
  if (!resolved) return FileError::from_errno(ENOENT);
  struct stat st {};
  const bool existed = ::stat(resolved->c_str(), &st) == 0;
  // Only an ordinary file is ever emptied: never a directory, a device or a pipe.
  if (existed && !S_ISREG(st.st_mode))
    return FileError::from_errno(S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
  if (!existed && ::lstat(resolved->c_str(), &st) == 0) {
    return FileError::from_errno(EEXIST);  // a link to nowhere
  }
  // A new file is watched before it exists, so that no moment is left in which a stopped
  // program leaves it behind half written; a file that is there already only once it has
  // been emptied, so that a stop before then leaves it as it was.
  int slot = existed ? -1 : watch_unfinished_file(*resolved);
  int fd = ::open(resolved->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0 && existed) slot = watch_unfinished_file(*resolved);
  if (fd < 0) {
    const FileError error = system_error();
    forget_unfinished_file(slot);
    return error;
  }
  if (const FileError error = not_ordinary(fd, EEXIST); error.kind != FileErrorKind::None) {
    forget_unfinished_file(slot);
    ::close(fd);
    return error;
  }
  return std::make_unique<DiskFile>(fd, true, slot);
}

FileOutcome DiskFileSystem::remove(std::string_view path) {
  auto resolved = resolve(path, true);
  if (!resolved) return FileError::from_errno(ENOENT);
  if (::unlink(resolved->c_str()) != 0) return system_error();
  return {};
}

std::optional<std::string> DiskFileSystem::file_date(std::string_view path) {
  auto resolved = resolve(path, true);
  if (!resolved) return std::nullopt;
  struct stat st {};
  if (::stat(resolved->c_str(), &st) != 0) return std::nullopt;
  return date_digits(st.st_mtime);
}

FileOutcome DiskFileSystem::replace(std::string_view replacement, std::string_view target) {
  auto from = resolve(replacement, true);
  auto to = resolve(target, true);
  if (!from || !to) return FileError::of(FileErrorKind::NotFound);
  auto dir_of = [](const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  };
  const std::string dir = dir_of(*to);
  if (dir_of(*from) != dir) return FileError::of(FileErrorKind::Other);
  // The teacher's file keeps who may read and write it.
  struct stat st {};
  if (::stat(to->c_str(), &st) == 0) ::chmod(from->c_str(), st.st_mode & 07777);
  if (::rename(from->c_str(), to->c_str()) != 0) return FileError::from_errno(errno);
  // The new name is on the disk before the file counts as replaced.
  const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

}  // namespace platform
