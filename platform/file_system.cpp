/*
 * Turns system error numbers into causes and into sentences for the user, and gives the file
 * systems their shared whole-file, path and listing helpers. An error is sorted by from_errno when
 * a call fails, and its number travels on in FileError, so the wording is chosen later and can be
 * finer than the cause. The FileSystem methods here reach files only through the virtual calls, so
 * they work over different implementations. The path and sorting helpers work on strings alone and
 * keep no state.
 */
#include "platform/file_system.h"

#include <errno.h>

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Failures.

FileError FileError::from_errno(int error_number) {
  // The number is kept beside the cause in each failure, because several numbers share one cause:
  // EROFS and EACCES are both Denied, yet failure_reason words them differently.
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

// The number decides first, and the cause is used only when the number is 0. An error made by
// FileError::of(FileErrorKind::NoSpace) has number 0, leaves the first switch and gets the
// full-disk sentence from the second.
std::string failure_reason(const FileError& error) {
  switch (error.error_number) {
    case 0:
      break;
    case EACCES:
    case EPERM:
      return "The folder or the file does not allow it to be written.";
    case EROFS:
      return "The disk can only be read.";
    case ENOSPC:
      return "The disk is full: no room for the data or for another file.";
    case EDQUOT:
      return "Your share of the disk is used up.";
    case EFBIG:
      return "The file would be larger than this session or this disk allows.";
    case EMFILE:
    case ENFILE:
      return "Too many files are open at once.";
    case EISDIR:
      return "A folder of that name is in the way.";
    case EEXIST:
      return "Something of that name is in the way.";
    case ENOENT:
    case ENOTDIR:
      return "The folder is no longer there.";
    case EIO:
      return "The disk reported an error.";
    case ENAMETOOLONG:
      return "The name is too long for this disk.";
    default: {
      // The text is copied into a string at once, since a later strerror call may overwrite the
      // buffer it returned.
      std::string words = std::strerror(error.error_number);
      return words + ".";
    }
  }
  switch (error.kind) {
    case FileErrorKind::None:
      return "";
    case FileErrorKind::NotFound:
      return "The folder is no longer there.";
    case FileErrorKind::Denied:
      return "The folder or the file does not allow it to be written.";
    case FileErrorKind::NoSpace:
      return "The disk is full: no room for the data or for another file.";
    case FileErrorKind::Other:
      break;
  }
  return "The disk refused it.";
}

// Works in the same two steps as failure_reason, but a missing name here means the file itself,
// where for writing it means the folder.
std::string read_failure_reason(const FileError& error) {
  switch (error.error_number) {
    case 0:
      break;
    case EACCES:
    case EPERM:
      return "The file or its folder does not allow ORVU to read it.";
    case EMFILE:
    case ENFILE:
      return "Too many files are open at once.";
    case ENOENT:
    case ENOTDIR:
      return "The file is not there.";
    case EISDIR:
      return "It is a folder, not a file.";
    case EIO:
      return "The disk reported an error.";
    case ENOMEM:
      return "Not enough memory.";
    default: {
      std::string words = std::strerror(error.error_number);
      return words + ".";
    }
  }
  switch (error.kind) {
    case FileErrorKind::None:
      return "";
    case FileErrorKind::NotFound:
      return "The file is not there.";
    case FileErrorKind::Denied:
      return "The file or its folder does not allow ORVU to read it.";
    case FileErrorKind::NoSpace:
    case FileErrorKind::Other:
      break;
  }
  return "The disk refused it.";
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
    // What was read before the failure is dropped, so a caller never takes part of a file for the
    // whole.
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    // A read may return fewer bytes than asked for; only the first n bytes of the chunk belong to
    // the file, and zero bytes among them are kept.
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  file->close();
  return bytes;
}

FileOutcome FileSystem::write_all(std::string_view path, std::string_view data) {
  auto file = create(path);
  // When create fails the method returns before the removal below, which is meant only for a file
  // it has opened itself.
  if (!file) return file.error();
  const FileOutcome written = file->write(data);
  // The close is made even after a failed write, and its outcome counts too: a disk may refuse the
  // data only then.
  const FileOutcome closed = file->close();
  if (written && closed) return {};
  // A half-written file is worth nothing and could be taken for a whole one.
  remove(path);
  // The earlier failure is the one reported: the write's if it failed, otherwise the close's.
  return written ? closed : written;
}

// The comparison is exact, so both sides must already be in upper case. An empty list of suffixes
// matches no name.
bool ends_in_one_of(const std::string& upper_name, const std::vector<std::string>& suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
    // The length is tested first because the subtraction below would wrap round for a name shorter
    // than the suffix. For "A.ORX" and ".ORX" it gives 5 - 4 = 1, and the comparison starts at the
    // dot.
    return upper_name.size() >= suffix.size() &&
           upper_name.compare(upper_name.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
}

FindResult FileSystem::find_ending(std::string_view dir, std::string_view pattern,
                                   const std::vector<std::string>& suffixes) {
  // This default filters the finished result of find, so the status and the order of the entries
  // stay as find gave them.
  FindResult result = find(dir, pattern);
  std::erase_if(result.entries,
                [&](const DirEntry& entry) { return !ends_in_one_of(entry.name, suffixes); });
  return result;
}

std::optional<std::string> FileSystem::folder_on_disk(std::string_view dir) {
  if (!is_directory(dir)) return std::nullopt;
  return dir.empty() ? std::string(".") : with_slashes(dir);
}

// ---------------------------------------------------------------------------------------
// For the implementations.

std::string with_slashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

namespace {

// A part of a path kept as the system's bytes is looked for as those bytes.
std::string name_on_disk_if_kept(std::string part) {
  return is_system_text(part) ? system_bytes(part) : part;
}

}  // namespace

// "\GRADES\\B.ORX" gives absolute = true and the parts "GRADES" and "B.ORX". The parts "." and
// ".." are kept for the caller to resolve.
PathParts split_path(std::string_view path) {
  PathParts s;
  std::string p = with_slashes(path);
  s.absolute = !p.empty() && p[0] == '/';
  std::size_t start = 0;
  // A path ending in a separator takes one last pass with start equal to the size, which adds
  // nothing; then end + 1 passes the size and ends the loop.
  while (start <= p.size()) {
    auto end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    // Conversion comes after the cut, so the bytes it yields are never split again at a separator.
    if (end > start) s.parts.push_back(name_on_disk_if_kept(p.substr(start, end - start)));
    start = end + 1;
  }
  return s;
}

namespace {

// Orders names without regard to case, then by their bytes, so the order is stable.
bool case_blind_less(const std::string& a, const std::string& b) {
  std::string ua = dos_upper(a), ub = dos_upper(b);
  if (ua != ub) return ua < ub;
  // Reached only when the names differ in case alone: "A.TXT" then comes before "a.txt", because
  // capitals have the lower bytes.
  return a < b;
}

}  // namespace

std::vector<std::string> listing_order(std::vector<std::string> files,
                                       std::vector<std::string> directories) {
  // The sort name has no brackets. Sorted by the shown name, "[Reports]" would come after
  // "Zeta.orx", since "[" follows the capital letters.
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

}  // namespace platform
