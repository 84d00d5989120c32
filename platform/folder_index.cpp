#include "platform/folder_index.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

// Eight bytes at a time, then the rest.
bool is_ascii(std::string_view name) {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + i, 8);
    any |= word;
  }
  for (; i < name.size(); ++i) any |= static_cast<unsigned char>(name[i]);
  return (any & 0x8080808080808080ull) == 0;
}

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = dos_upper_char(c);
  return out;
}

// The key under which a name on the disk is kept: the name as the programs see it (in code
// page 437, see name_from_disk), without regard to case. Most names are ASCII: their key is
// the name itself, compared and hashed without regard to case. This is the key of any other,
// folded.
std::string key_beyond_ascii(std::string_view disk_name) {
  return folded(name_from_disk(disk_name).value_or(std::string(disk_name)));
}

// The hash of a key without regard to case: each byte is taken without the bit that tells a
// small letter from a capital, so that the names one to DOS hash alike; eight bytes at a
// time, then mixed so that every byte counts in the low bits the table uses.
std::uint32_t folded_hash(std::string_view key) {
  constexpr std::uint64_t WITHOUT_CASE = 0xDFDFDFDFDFDFDFDFull;
  constexpr std::uint64_t MIX = 0xFF51AFD7ED558CCDull;
  std::uint64_t hash = key.size();
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, key.data() + i, 8);
    hash = (hash ^ (word & WITHOUT_CASE)) * MIX;
    hash ^= hash >> 33;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, key.data() + i, key.size() - i);
  hash = (hash ^ (rest & WITHOUT_CASE)) * MIX;
  hash ^= hash >> 33;
  hash *= MIX;
  return static_cast<std::uint32_t>(hash ^ (hash >> 33));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Paths.

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string on_disk(const std::string& path) {
  return path.empty() ? "." : path;
}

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

namespace {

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
    if (i >= name.size() || dos_upper_char(disk_name[i]) != dos_upper_char(name[i])) return false;
  }
  return disk_name.size() == name.size();
}

// The forms a name (in code page 437) may have on the disk when it is there exactly: its
// UTF-8 form, or the very bytes given. Most names are ASCII, whose one form is the name.
class ExactForms {
 public:
  explicit ExactForms(const std::string& name) : utf8_(name_to_disk(name)), name_(name) {}
  ExactForms(const ExactForms&) = delete;  // its views point into it
  ExactForms& operator=(const ExactForms&) = delete;
  const std::string_view* begin() const { return forms_; }
  const std::string_view* end() const { return forms_ + (utf8_ == name_ ? 1 : 2); }
  bool has(std::string_view candidate) const {
    return std::find(begin(), end(), candidate) != end();
  }

 private:
  std::string utf8_;
  const std::string& name_;
  const std::string_view forms_[2] = {utf8_, name_};
};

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
  const ExactForms exact_names(name);
  for (const std::string_view exact : exact_names) {
    if (is_kind(join(dir, std::string(exact)), want)) {
      found.wanted = exact;
      found.any = exact;
      return found;
    }
  }
  // The exact name, taken by something of another kind, still wins for `any`.
  bool exact_taken = false;
  for (const std::string_view exact : exact_names) {
    if (!exact_taken && is_kind(join(dir, std::string(exact)), Want::Anything)) {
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
      if (is_kind(join(dir, std::string(candidate)), Want::Anything))
        found.any = std::string(candidate);
    }
    if (!found.wanted || candidate < *found.wanted) {
      if (is_kind(join(dir, std::string(candidate)), want)) found.wanted = std::string(candidate);
    }
  }
  ::closedir(d);
  return found;
}

// Whether the name `variant` of the indexed folder `dir` is of the kind wanted: from what the
// folder said of it when it was read, or from a look at it when it did not say (a link is
// looked at through to what it names).
bool kind_in(const std::string& dir, const FolderIndex::Variant& variant, Want want) {
  switch (variant.type) {
    case DT_REG:
      return want != Want::Directory;
    case DT_DIR:
      return want != Want::File;
    case DT_LNK:
    case DT_UNKNOWN:
      return is_kind(join(dir, std::string(variant.name)), want);
    default:  // a device, a pipe, a socket
      return want == Want::Anything;
  }
}

// The same as find_components_on_disk through the folder's index: only names the folder
// holds are looked at, so a name that is not there costs no look at the disk at all.
Component find_components(FolderIndex& index, const std::string& dir, const std::string& name,
                          Want want) {
  if (!index.readable()) return find_components_on_disk(dir, name, want);
  Component found;
  const FolderIndex::Variants* same = index.variants(name);
  if (!same) {
    // A name given in the bytes it has on the disk (a path in UTF-8) means those bytes only;
    // an ASCII name is the same in both, and was looked for already.
    const FolderIndex::Variants* as_given = is_ascii(name) ? nullptr : index.variants_on_disk(name);
    if (const FolderIndex::Variant* v = as_given ? FolderIndex::held(*as_given, name) : nullptr) {
      if (kind_in(dir, *v, Want::Anything)) found.any = name;
      if (kind_in(dir, *v, want)) found.wanted = name;
    }
    return found;
  }
  const ExactForms exact_names(name);
  for (const std::string_view exact : exact_names) {
    const FolderIndex::Variant* v = FolderIndex::held(*same, exact);
    if (v && kind_in(dir, *v, want)) {
      found.wanted = exact;
      found.any = exact;
      return found;
    }
  }
  for (const std::string_view exact : exact_names) {
    const FolderIndex::Variant* v = found.any ? nullptr : FolderIndex::held(*same, exact);
    if (v && kind_in(dir, *v, Want::Anything)) found.any = exact;
  }
  for (const FolderIndex::Variant& variant : *same) {  // in byte order
    if (found.wanted && found.any) break;
    if (exact_names.has(variant.name)) continue;
    if (!found.any && kind_in(dir, variant, Want::Anything)) found.any.emplace(variant.name);
    if (!found.wanted && kind_in(dir, variant, want)) found.wanted.emplace(variant.name);
  }
  return found;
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

// The store's blocks: a folder's names fit in a few of them.
constexpr std::size_t STORE_BLOCK = 16 * 1024;

}  // namespace

void FolderIndex::Variants::insert(Variant* at, Variant variant) {
  if (!spilled() && count_ == 0) {
    one_ = variant;
    count_ = 1;
    return;
  }
  if (!spilled()) {
    const bool before = at == &one_;
    many_.reserve(2);
    many_.push_back(one_);
    count_ = 0;
    many_.insert(before ? many_.begin() : many_.end(), variant);
    return;
  }
  many_.insert(many_.begin() + (at - many_.data()), variant);
}

void FolderIndex::Variants::erase(Variant* at) {
  if (!spilled()) {
    count_ = 0;
    return;
  }
  many_.erase(many_.begin() + (at - many_.data()));
}

std::string_view FolderIndex::keep(std::string_view text) {
  if (text.size() > store_left_) {
    const std::size_t size = std::max(STORE_BLOCK, text.size());
    store_.push_back(std::make_unique<char[]>(size));
    store_next_ = store_.back().get();
    store_left_ = size;
  }
  char* at = store_next_;
  std::copy(text.begin(), text.end(), at);
  store_next_ += text.size();
  store_left_ -= text.size();
  return {at, text.size()};
}

void FolderIndex::make_table(std::size_t groups) {
  std::size_t size = 64;
  while (size < groups * 2) size *= 2;
  groups_.reserve(groups);
  std::vector<std::uint32_t> slots(size, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    std::size_t at = groups_[g].hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = static_cast<std::uint32_t>(g + 1);
  }
  slots_ = std::move(slots);
}

std::size_t FolderIndex::slot_of(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    const Group& g = groups_[slots_[at] - 1];
    if (g.hash == hash && same_dos_name(g.key, key)) break;
  }
  return at;
}

FolderIndex::Variants& FolderIndex::group(std::string_view key) {
  const std::uint32_t hash = folded_hash(key);
  if (slots_.empty()) make_table(0);
  const std::size_t at = slot_of(key, hash);
  if (slots_[at] != 0) return groups_[slots_[at] - 1].variants;
  return new_group(at, key, hash);
}

FolderIndex::Variants& FolderIndex::new_group(std::size_t at, std::string_view key,
                                              std::uint32_t hash) {
  groups_.push_back(Group{key, hash, {}});
  slots_[at] = static_cast<std::uint32_t>(groups_.size());
  if (groups_.size() * 2 > slots_.size()) make_table(slots_.size());
  return groups_.back().variants;
}

const FolderIndex::Variants* FolderIndex::find(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  const std::size_t at = slot_of(key, folded_hash(key));
  if (slots_[at] == 0) return nullptr;
  const Variants& same = groups_[slots_[at] - 1].variants;
  return same.empty() ? nullptr : &same;
}

const FolderIndex::Variants* FolderIndex::find_on_disk(std::string_view disk_name) const {
  if (is_ascii(disk_name)) return find(disk_name);
  return find(key_beyond_ascii(disk_name));
}

const FolderIndex::Variants* FolderIndex::variants(std::string_view name) const {
  return find(name);
}

const FolderIndex::Variants* FolderIndex::variants_on_disk(std::string_view bytes) const {
  return find_on_disk(bytes);
}

const FolderIndex::Variant* FolderIndex::held(const Variants& variants, std::string_view name) {
  auto at = std::lower_bound(variants.begin(), variants.end(), name, name_before);
  return at != variants.end() && at->name == name ? at : nullptr;
}

const FolderIndex::Variant* FolderIndex::entry(std::string_view name) const {
  const Variants* same = find_on_disk(name);
  return same ? held(*same, name) : nullptr;
}

unsigned char FolderIndex::type_of(std::string_view name) const {
  const Variant* found = entry(name);
  return found ? found->type : static_cast<unsigned char>(DT_UNKNOWN);
}

void FolderIndex::group_in(std::string_view kept, unsigned char type, std::size_t place) {
  Variants& same = group(is_ascii(kept) ? kept : keep(key_beyond_ascii(kept)));
  auto at = std::lower_bound(same.begin(), same.end(), kept, name_before);
  same.insert(at, Variant{kept, type, place});
}

void FolderIndex::add(std::string_view name, unsigned char type) {
  // The name's group is looked for once: to find the name there, or to put it in.
  const bool ascii = is_ascii(name);
  const std::string beyond = ascii ? std::string() : key_beyond_ascii(name);
  const std::string_view key = ascii ? name : std::string_view(beyond);
  const std::uint32_t hash = folded_hash(key);
  if (slots_.empty()) make_table(0);
  const std::size_t at = slot_of(key, hash);
  Variants* same = slots_[at] != 0 ? &groups_[slots_[at] - 1].variants : nullptr;
  Variant* place = same ? std::lower_bound(same->begin(), same->end(), name, name_before) : nullptr;
  if (same && place != same->end() && place->name == name) {
    place->type = type;
    return;
  }
  const std::string_view kept = keep(name);
  if (!same) {
    same = &new_group(at, ascii ? kept : keep(beyond), hash);
    place = same->end();
  }
  same->insert(place, Variant{kept, type, order_.size()});
  order_.push_back(kept);
}

void FolderIndex::erase(std::string_view name) {
  auto* same = const_cast<Variants*>(find_on_disk(name));  // the index's own
  if (!same) return;
  auto at = std::lower_bound(same->begin(), same->end(), name, name_before);
  if (at == same->end() || at->name != name) return;
  order_[at->place] = {};
  same->erase(at);
}

void FolderIndex::clear() {
  store_.clear();
  store_next_ = nullptr;
  store_left_ = 0;
  order_.clear();
  groups_.clear();
  slots_.clear();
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
  // The names first, so that the table is made once for all of them.
  std::vector<unsigned char> types;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    index.order_.push_back(index.keep(name));
    types.push_back(e->d_type);
  }
  ::closedir(d);
  index.make_table(index.order_.size());
  for (std::size_t k = 0; k < types.size(); ++k) index.group_in(index.order_[k], types[k], k);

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

std::optional<std::string> FolderIndexes::resolve_parts(const PathParts& s, std::size_t count) {
  std::string path = s.absolute ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& part = s.parts[i];
    if (part == "." || part == "..") {
      path = join(path, part);
      continue;
    }
    FolderIndex* index = folder(path);
    if (!index) return std::nullopt;
    auto found = find_components(*index, path, part, Want::Directory).wanted;
    if (!found) return std::nullopt;
    path = join(path, *found);
  }
  return path;
}

std::optional<std::string> FolderIndexes::resolve_directory(std::string_view dir) {
  PathParts s = split_path(dir);
  auto path = resolve_parts(s, s.parts.size());
  if (!path || !is_kind(*path, Want::Directory)) return std::nullopt;
  return on_disk(*path);
}

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::optional<std::string> FolderIndexes::directory_part(std::string_view dir_text, bool again) {
  // No folder part at all: the current folder; one of separators only: the root.
  if (dir_text.empty()) return std::string();
  if (std::all_of(dir_text.begin(), dir_text.end(), is_separator)) return std::string("/");
  std::string text(dir_text);
  if (!again) {
    if (auto known = directories_.find(text); known != directories_.end()) return known->second;
  }
  const PathParts s = split_path(dir_text);
  auto dir = resolve_parts(s, s.parts.size());
  if (dir) directories_[std::move(text)] = *dir;
  return dir;
}

std::optional<PathLookup> FolderIndexes::look_up(std::string_view path, bool as_seen) {
  // The name is what follows the last separator; a path that ends in one names no file.
  if (path.empty() || is_separator(path.back())) return std::nullopt;
  std::size_t cut = path.size();
  while (cut > 0 && !is_separator(path[cut - 1])) --cut;
  const std::string_view dir_text = path.substr(0, cut), last = path.substr(cut);
  // A part kept as the system's bytes is looked for as those bytes.
  std::string name = is_system_text(last) ? system_bytes(last) : std::string(last);
  if (name == "." || name == "..") return std::nullopt;
  // The folder as its path was last resolved, or afresh when nothing is there now.
  auto dir = directory_part(dir_text, false);
  if (!dir) return std::nullopt;
  FolderIndex* index = as_seen ? as_last_seen(*dir) : nullptr;
  if (!index) index = folder(*dir);
  if (!index) {
    dir = directory_part(dir_text, true);
    if (!dir) return std::nullopt;
    index = folder(*dir);
  }
  if (!index) return std::nullopt;
  Component found = find_components(*index, *dir, name, Want::File);
  return PathLookup{std::move(*dir), std::move(name), std::move(found.wanted),
                    std::move(found.any)};
}

}  // namespace platform
