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
#include <map>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/folder_index.h"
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

bool same_dos_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  }
  return true;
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

namespace {

bool ends_in_one_of(const std::string& upper_name, const std::vector<std::string>& suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
    return upper_name.size() >= suffix.size() &&
           upper_name.compare(upper_name.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
}

}  // namespace

FindResult FileSystem::find_ending(std::string_view dir, std::string_view pattern,
                                   const std::vector<std::string>& suffixes) {
  FindResult result = find(dir, pattern);
  std::erase_if(result.entries,
                [&](const DirEntry& entry) { return !ends_in_one_of(entry.name, suffixes); });
  return result;
}

OpenedFile FileSystem::create_new(std::string_view path) {
  if (exists(path)) return FileError::from_errno(EEXIST);
  return create(path);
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

// Whether the name `disk_name` on the disk is `name` (in code page 437) to DOS: the same
// but for the case of its letters.
bool means(std::string_view disk_name, std::string_view name) {
  // A name is never shorter on the disk than in code page 437; up to its first byte beyond
  // ASCII it is the same in both, so most names are told apart there, without a conversion.
  if (disk_name.size() < name.size()) return false;
  for (std::size_t i = 0; i < disk_name.size(); ++i) {
    if (static_cast<unsigned char>(disk_name[i]) >= 0x80) {
      const std::optional<std::string> seen = name_from_disk(disk_name);
      return same_dos_name(seen ? *seen : disk_name, name);
    }
    if (i >= name.size() || upper_char(disk_name[i]) != upper_char(name[i])) return false;
  }
  return disk_name.size() == name.size();
}

// The forms a name (in code page 437) may have on the disk when it is there exactly: its
// UTF-8 form, or the very bytes given.
std::vector<std::string> exact_forms(const std::string& name) {
  std::vector<std::string> forms{name_to_disk(name)};
  if (forms.front() != name) forms.push_back(name);
  return forms;
}

// What a name in a directory means: the name of the kind wanted, and any name at all.
struct Component {
  std::optional<std::string> wanted;
  std::optional<std::string> any;
};

// The names in `dir` that `name` (in code page 437) means, looked up on disk: the exact
// name when it is there (see exact_forms), otherwise the first, in byte order, of the names
// that differ from it only in case (for `wanted`, the first of those that is of the kind
// wanted). For a folder that cannot be listed, only the exact name can be found.
Component find_components_on_disk(const std::string& dir, const std::string& name, Want want) {
  Component found;
  const std::vector<std::string> exact_names = exact_forms(name);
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

// The same through the folder's index: only names the folder holds are looked at, so a
// name that is not there costs no look at the disk at all.
Component find_components(FolderIndex& index, const std::string& dir, const std::string& name,
                          Want want) {
  if (!index.readable()) return find_components_on_disk(dir, name, want);
  Component found;
  const std::vector<std::string>* same = index.variants(name);
  if (!same) {
    // A name given in the bytes it has on the disk (a path in UTF-8) means those bytes only.
    const std::vector<std::string>* as_given = index.variants_on_disk(name);
    if (as_given && std::binary_search(as_given->begin(), as_given->end(), name)) {
      if (is_kind(join(dir, name), Want::Anything)) found.any = name;
      if (is_kind(join(dir, name), want)) found.wanted = name;
    }
    return found;
  }
  const std::vector<std::string> exact_names = exact_forms(name);
  auto listed = [&](const std::string& exact) {
    return std::binary_search(same->begin(), same->end(), exact);
  };
  for (const std::string& exact : exact_names) {
    if (listed(exact) && is_kind(join(dir, exact), want)) {
      found.wanted = exact;
      found.any = exact;
      return found;
    }
  }
  for (const std::string& exact : exact_names) {
    if (!found.any && listed(exact) && is_kind(join(dir, exact), Want::Anything)) found.any = exact;
  }
  for (const std::string& candidate : *same) {  // in byte order
    if (found.wanted && found.any) break;
    if (std::find(exact_names.begin(), exact_names.end(), candidate) != exact_names.end()) continue;
    if (!found.any && is_kind(join(dir, candidate), Want::Anything)) found.any = candidate;
    if (!found.wanted && is_kind(join(dir, candidate), want)) found.wanted = candidate;
  }
  return found;
}

std::optional<std::string> resolve_parts(FolderIndexes& folders, const PathParts& s,
                                         std::size_t count) {
  std::string path = s.absolute ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& part = s.parts[i];
    if (part == "." || part == "..") {
      path = join(path, part);
      continue;
    }
    FolderIndex* index = folders.folder(path);
    if (!index) return std::nullopt;
    auto found = find_components(*index, path, part, Want::Directory).wanted;
    if (!found) return std::nullopt;
    path = join(path, *found);
  }
  return path;
}

std::optional<std::string> resolve_directory(FolderIndexes& folders, std::string_view dir) {
  PathParts s = split_path(dir);
  auto path = resolve_parts(folders, s, s.parts.size());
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
  // A file written with `sync_on_close` is on the disk once closed; the others reach it when
  // their file system commits what was created (DiskFileSystem::commit_created).
  DiskFile(int fd, bool writing, int watch_slot = -1, bool sync_on_close = true)
      : fd_(fd), writing_(writing), sync_on_close_(sync_on_close), watch_slot_(watch_slot) {}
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
    if (writing_ && sync_on_close_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && outcome)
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
  bool sync_on_close_;
  int watch_slot_;
  bool write_failed_ = false;
  FileOutcome closed_ = FileError::of(FileErrorKind::Other);  // what close() gave
};

}  // namespace

// What the disk keeps for one run: the index of each folder looked into, and the files
// created since the last commit, by folder (with a descriptor of the folder, open from the
// first of them on, so that a failure of the disk after it is not missed).
struct DiskFileSystem::State {
  struct Created {
    std::string shown;  // the path as the program gave it
    std::string name;   // the name on disk
  };
  struct Folder {
    int descriptor = -1;
    std::vector<Created> files;
  };
  FolderIndexes folders;
  std::map<std::string, Folder> created;
};

DiskFileSystem::DiskFileSystem() : state_(std::make_unique<State>()) {}

DiskFileSystem::~DiskFileSystem() {
  commit_created();
}

std::size_t DiskFileSystem::folder_readings() const {
  return state_->folders.readings();
}

std::optional<DiskFileSystem::Resolved> DiskFileSystem::resolve_in(std::string_view path,
                                                                   bool must_exist) {
  PathParts s = split_path(path);
  if (s.parts.empty() || slashes(path).back() == '/') return std::nullopt;
  auto dir = resolve_parts(state_->folders, s, s.parts.size() - 1);
  if (!dir) return std::nullopt;
  FolderIndex* index = state_->folders.folder(*dir);
  if (!index) return std::nullopt;
  const std::string& name = s.parts.back();
  if (name == "." || name == "..") return std::nullopt;
  const Component found = find_components(*index, *dir, name, Want::File);
  if (found.wanted) return Resolved{*dir, *found.wanted, true};
  if (must_exist) return std::nullopt;
  // A name taken by something that is no ordinary file is given back as it is, so that
  // creating it fails instead of making a second name beside it.
  if (found.any) return Resolved{*dir, *found.any, true};
  return Resolved{*dir, name_to_disk(dos_upper(name)), false};
}

std::optional<std::string> DiskFileSystem::resolve(std::string_view path, bool must_exist) {
  auto found = resolve_in(path, must_exist);
  if (!found) return std::nullopt;
  return join(found->dir, found->name);
}

bool DiskFileSystem::exists(std::string_view path) {
  return resolve(path, true).has_value();
}

bool DiskFileSystem::is_directory(std::string_view dir) {
  return resolve_directory(state_->folders, dir).has_value();
}

FindResult DiskFileSystem::find(std::string_view dir, std::string_view pattern) {
  return find_matching(dir, pattern, nullptr);
}

FindResult DiskFileSystem::find_ending(std::string_view dir, std::string_view pattern,
                                       const std::vector<std::string>& suffixes) {
  return find_matching(dir, pattern, &suffixes);
}

FindResult DiskFileSystem::find_matching(std::string_view dir, std::string_view pattern,
                                         const std::vector<std::string>* suffixes) {
  FindResult result;
  auto resolved = resolve_directory(state_->folders, dir);
  FolderIndex* index = resolved ? state_->folders.folder(*resolved) : nullptr;
  if (!index) {
    result.status = FindStatus::NoDirectory;
    return result;
  }
  if (!index->readable()) {
    const int error = index->read_error();
    result.status =
        (error == ENOENT || error == ENOTDIR) ? FindStatus::NoDirectory : FindStatus::Unreadable;
    return result;
  }
  // Names that differ only in case are one name here; the one that opening the name
  // would reach is the one reported. Names are seen in code page 437; a name the PC could
  // not show is no DOS name and is passed over.
  std::vector<std::string> kept_names;  // as seen, for each entry: the name on the disk
  std::unordered_map<std::string, std::size_t> listed;  // upper-case name: its entry
  index->each_name([&](const std::string& disk_name) {
    const std::optional<std::string> seen = name_from_disk(disk_name);
    if (!seen || !is_8_3_name(*seen) || !matches_wildcard(pattern, *seen)) return;
    std::string upper = dos_upper(*seen);
    if (suffixes && !ends_in_one_of(upper, *suffixes)) return;
    struct stat st {};
    if (::stat(join(*resolved, disk_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    auto same = listed.find(upper);
    if (same == listed.end()) {
      listed.emplace(upper, result.entries.size());
      result.entries.push_back(DirEntry{upper, date_digits(st.st_mtime)});
      kept_names.push_back(*seen);
      return;
    }
    std::string& kept = kept_names[same->second];
    bool better = kept != upper && (*seen == upper || *seen < kept);
    if (better) {
      kept = *seen;
      result.entries[same->second].date = date_digits(st.st_mtime);
    }
  });
  return result;
}

std::optional<std::vector<std::string>> DiskFileSystem::list_names(std::string_view dir) {
  auto resolved = resolve_directory(state_->folders, dir);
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
  auto resolved = resolve_directory(state_->folders, dir);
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
  auto target = resolve_in(path, false);
  if (!target) return FileError::from_errno(ENOENT);
  const std::string resolved = join(target->dir, target->name);
  struct stat st {};
  const bool existed = ::stat(resolved.c_str(), &st) == 0;
  // Only an ordinary file is ever emptied: never a directory, a device or a pipe.
  if (existed && !S_ISREG(st.st_mode))
    return FileError::from_errno(S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
  if (!existed && ::lstat(resolved.c_str(), &st) == 0) {
    return FileError::from_errno(EEXIST);  // a link to nowhere
  }
  // A new file is watched before it exists, so that no moment is left in which a stopped
  // program leaves it behind half written; a file that is there already only once it has
  // been emptied, so that a stop before then leaves it as it was.
  int slot = existed ? -1 : watch_unfinished_file(resolved);
  int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0 && existed) slot = watch_unfinished_file(resolved);
  if (fd < 0) {
    const FileError error = system_error();
    forget_unfinished_file(slot);
    return error;
  }
  if (!existed) state_->folders.added(target->dir, target->name);
  if (const FileError error = not_ordinary(fd, EEXIST); error.kind != FileErrorKind::None) {
    forget_unfinished_file(slot);
    ::close(fd);
    return error;
  }
  return std::make_unique<DiskFile>(fd, true, slot);
}

OpenedFile DiskFileSystem::create_new(std::string_view path) {
  auto target = resolve_in(path, false);
  if (!target) return FileError::from_errno(ENOENT);
  if (target->exists) return FileError::from_errno(EEXIST);
  const std::string resolved = join(target->dir, target->name);
  // Watched before it exists, as in create.
  const int slot = watch_unfinished_file(resolved);
  // Never opens what is there: a name another program made since the last look (or a link
  // of any kind) makes this fail, and the folder is read again at the next look.
  const int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const FileError error = system_error();
    forget_unfinished_file(slot);
    if (error.error_number == EEXIST) state_->folders.forget(target->dir);
    return error;
  }
  state_->folders.added(target->dir, target->name);
  State::Folder& folder = state_->created[target->dir];
  if (folder.descriptor < 0)
    folder.descriptor = ::open(on_disk(target->dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folder.files.push_back({std::string(path), target->name});
  return std::make_unique<DiskFile>(fd, true, slot, false);
}

std::vector<std::string> DiskFileSystem::commit_created() {
  std::vector<std::string> lost;
  for (auto& [dir, folder] : state_->created) {
    // One flush of the folder's file system puts every file made in it on the disk, with
    // its name. When the disk reports a failure, each file is flushed by itself to find
    // the ones it concerns: they cannot be trusted and are deleted.
    if (folder.descriptor >= 0 && ::syncfs(folder.descriptor) == 0) {
      ::close(folder.descriptor);
      continue;
    }
    for (const State::Created& file : folder.files) {
      const std::string path = join(dir, file.name);
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;  // deleted again, as an incomplete file is
      const bool kept = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
      ::close(fd);
      if (kept || std::find(lost.begin(), lost.end(), file.shown) != lost.end()) continue;
      if (::unlink(path.c_str()) == 0) state_->folders.removed(dir, file.name);
      lost.push_back(file.shown);
    }
    if (folder.descriptor >= 0) {
      ::fsync(folder.descriptor);
      ::close(folder.descriptor);
    }
  }
  state_->created.clear();
  return lost;
}

FileOutcome DiskFileSystem::remove(std::string_view path) {
  auto target = resolve_in(path, true);
  if (!target) return FileError::from_errno(ENOENT);
  if (::unlink(join(target->dir, target->name).c_str()) != 0) return system_error();
  state_->folders.removed(target->dir, target->name);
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
  auto from_found = resolve_in(replacement, true);
  auto to_found = resolve_in(target, true);
  if (!from_found || !to_found) return FileError::of(FileErrorKind::NotFound);
  const std::string from = join(from_found->dir, from_found->name);
  const std::string to = join(to_found->dir, to_found->name);
  auto dir_of = [](const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  };
  const std::string dir = dir_of(to);
  if (dir_of(from) != dir) return FileError::of(FileErrorKind::Other);
  // The teacher's file keeps who may read and write it.
  struct stat st {};
  if (::stat(to.c_str(), &st) == 0) ::chmod(from.c_str(), st.st_mode & 07777);
  if (::rename(from.c_str(), to.c_str()) != 0) return FileError::from_errno(errno);
  state_->folders.removed(from_found->dir, from_found->name);
  // The new name is on the disk before the file counts as replaced.
  const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return {};
}

}  // namespace platform
