#include "platform/folder_index.h"

#include <dirent.h>
#include <errno.h>

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

long long nanoseconds_between(const timespec& earlier, const timespec& later) {
  constexpr long long cap = 1'000'000'000LL * 1000;
  long long seconds = static_cast<long long>(later.tv_sec) - static_cast<long long>(earlier.tv_sec);
  if (seconds > 1000) return cap;
  if (seconds < -1000) return -cap;
  return seconds * 1'000'000'000LL + (later.tv_nsec - earlier.tv_nsec);
}

namespace {

// Longer than one tick of the clock that stamps folders on the systems we run on: a folder
// whose last change is older than this when it is read can hide no change of that tick.
constexpr long SETTLE_NANOSECONDS = 10'000'000;

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The key under which a name on the disk is kept: the name as the programs see it (in code
// page 437, see name_from_disk), folded. Most names are ASCII and need no conversion.
std::string key_of(std::string_view disk_name) {
  const bool ascii = std::all_of(disk_name.begin(), disk_name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return folded(disk_name);
  return folded(name_from_disk(disk_name).value_or(std::string(disk_name)));
}

std::string on_disk(const std::string& dir) {
  return dir.empty() ? "." : dir;
}

}  // namespace

FolderStamp FolderStamp::of(const struct stat& st) {
  FolderStamp s;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.modified = st.st_mtim;
  s.changed = st.st_ctim;
  return s;
}

bool FolderStamp::operator==(const FolderStamp& other) const {
  return device == other.device && inode == other.inode && same_time(modified, other.modified) &&
         same_time(changed, other.changed);
}

namespace {

bool name_before(const FolderIndex::Variant& v, std::string_view name) {
  return v.name < name;
}

}  // namespace

const FolderIndex::Variants* FolderIndex::variants(std::string_view name) const {
  auto it = by_folded_.find(folded(name));
  if (it == by_folded_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

const FolderIndex::Variants* FolderIndex::variants_on_disk(std::string_view bytes) const {
  auto it = by_folded_.find(key_of(bytes));
  if (it == by_folded_.end() || it->second.empty()) return nullptr;
  return &it->second;
}

bool FolderIndex::holds(const Variants& variants, std::string_view name) {
  auto at = std::lower_bound(variants.begin(), variants.end(), name, name_before);
  return at != variants.end() && at->name == name;
}

unsigned char FolderIndex::type_of(const std::string& name) const {
  auto it = by_folded_.find(key_of(name));
  if (it == by_folded_.end()) return DT_UNKNOWN;
  auto at = std::lower_bound(it->second.begin(), it->second.end(), name, name_before);
  if (at == it->second.end() || at->name != name) return DT_UNKNOWN;
  return at->type;
}

void FolderIndex::add(const std::string& name, unsigned char type) {
  Variants& same = by_folded_[key_of(name)];
  auto at = std::lower_bound(same.begin(), same.end(), name, name_before);
  if (at != same.end() && at->name == name) {
    at->type = type;
    return;
  }
  same.insert(at, Variant{name, type, order_.size()});
  order_.push_back(name);
}

void FolderIndex::erase(const std::string& name) {
  auto it = by_folded_.find(key_of(name));
  if (it == by_folded_.end()) return;
  Variants& same = it->second;
  auto at = std::lower_bound(same.begin(), same.end(), name, name_before);
  if (at == same.end() || at->name != name) return;
  order_[at->place].clear();
  same.erase(at);
  if (same.empty()) by_folded_.erase(it);
}

void FolderIndex::clear() {
  order_.clear();
  by_folded_.clear();
}

std::pair<FolderIndex*, FolderStamp> FolderIndexes::indexed(const std::string& dir) {
  struct stat st {};
  if (::stat(on_disk(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {nullptr, {}};
  const FolderStamp stamp = FolderStamp::of(st);
  const Key key{st.st_dev, st.st_ino};
  keys_[dir] = key;
  return {&folders_[key], stamp};
}

FolderIndex* FolderIndexes::as_last_seen(const std::string& dir) {
  auto key = keys_.find(dir);
  if (key == keys_.end()) return nullptr;
  auto index = folders_.find(key->second);
  if (index == folders_.end()) return nullptr;
  FolderIndex& found = index->second;
  return found.read_once_ && found.readable_ && !found.unsettled_ ? &found : nullptr;
}

FolderIndex* FolderIndexes::folder(const std::string& dir) {
  auto [index, stamp] = indexed(dir);
  if (!index) return nullptr;
  if (!index->read_once_ || index->unsettled_ || !(stamp == index->stamp_))
    read(*index, dir, stamp);
  return index;
}

void FolderIndexes::read(FolderIndex& index, const std::string& dir, const FolderStamp& stamp) {
  ++readings_;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  index.clear();
  index.stamp_ = stamp;
  DIR* d = ::opendir(on_disk(dir).c_str());
  if (!d) {
    // Names can still be opened as they are given; the folder is read again once it moves.
    index.readable_ = false;
    index.read_error_ = errno;
    index.read_once_ = true;
    index.unsettled_ = false;
    return;
  }
  index.readable_ = true;
  index.read_error_ = 0;
  std::vector<unsigned char> types;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    index.order_.emplace_back(name);
    types.push_back(e->d_type);
  }
  ::closedir(d);
  index.by_folded_.reserve(index.order_.size());
  for (std::size_t k = 0; k < index.order_.size(); ++k) {
    const std::string& name = index.order_[k];
    index.by_folded_[key_of(name)].push_back(FolderIndex::Variant{name, types[k], k});
  }
  for (auto& [fold, same] : index.by_folded_) {
    if (same.size() > 1)
      std::sort(same.begin(), same.end(),
                [](const FolderIndex::Variant& a, const FolderIndex::Variant& b) {
                  return a.name < b.name;
                });
  }

  // The reading is complete when no change can have followed it unseen within the tick
  // of the folder's last change: that tick is over, the change was this program's own, or
  // nothing moved since a reading made a tick ago.
  const bool settled = nanoseconds_between(stamp.changed, now) >= SETTLE_NANOSECONDS ||
                       stamp == index.own_stamp_ ||
                       (index.read_once_ && stamp == index.read_stamp_ &&
                        nanoseconds_between(index.read_time_, now) >= SETTLE_NANOSECONDS);
  index.unsettled_ = !settled;
  index.read_stamp_ = stamp;
  index.read_time_ = now;
  index.read_once_ = true;
}

void FolderIndexes::added(const std::string& dir, const std::string& name) {
  if (FolderIndex* index = own_change(dir)) index->add(name);
}

void FolderIndexes::removed(const std::string& dir, const std::string& name) {
  if (FolderIndex* index = own_change(dir)) index->erase(name);
}

FolderIndex* FolderIndexes::own_change(const std::string& dir) {
  auto [index, stamp] = indexed(dir);
  if (!index) return nullptr;
  if (!index->read_once_) {
    folders_.erase(Key{stamp.device, stamp.inode});
    return nullptr;
  }
  // The stamps the change left are this program's own: they explain the folder's move.
  index->stamp_ = stamp;
  index->own_stamp_ = stamp;
  return index;
}

void FolderIndexes::forget(const std::string& dir) {
  auto [index, stamp] = indexed(dir);
  if (index) folders_.erase(Key{stamp.device, stamp.inode});
}

}  // namespace platform
