// A whole run of ORVU from its command line, on the in-memory disk, with the standard
// stages: the arguments (as typed, or as a shell expands their wild cards), the files and
// folders in the folder, and the keys piped in all come from the input.
//
// An input is a byte of choices, then sections separated by fuzzing::PIECE_SEPARATOR. The
// first section is the arguments, one per line (LF); the second the bytes piped in as keys;
// each further section a file, its path on the first line and its bytes after it, or a
// folder when it holds no line end. The choices: bit 0 the keys are typed at a terminal
// (one at a time, each a second after the one before) rather than piped; bit 1 a shell
// expands the arguments' wild cards first (the matching paths in order, or the argument as
// it is when none matches); bits 2-3 the disk: roomy, 60K free, full after 20,000 or after
// 2,000 more bytes written.
//
// Promised: run_orvu returns (nothing escapes it) with the status 0, 2, 3 or 4, or 130 at
// a terminal, never the error trap's; every file that was there before is still there
// with its bytes, unless it is a report file (REPORTnn.FIN, which the user may agree to
// replace) or a course file a roster of its name in its folder fills; no temporary file is
// left and nothing waits for a name after the run.
#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_pieces.h"
#include "platform/dos_names.h"
#include "platform/keys.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"
#include "utility/base/console_helpers.h"
#include "utility/driver/run_orvu.h"

namespace {

using namespace orvu;

constexpr std::size_t MOST_ARGUMENTS = 12;
constexpr std::size_t MOST_FILES = 24;

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string stem_of(const std::string& path) {
  const std::string name = path.substr(directory_of(path).size());
  return platform::dos_upper(directory_of(path)) +
         platform::dos_upper(name.substr(0, name.find('.')));
}

std::string suffix_of(const std::string& path) {
  const std::string name = path.substr(directory_of(path).size());
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : platform::dos_upper(name.substr(dot));
}

// Whether the in-memory disk gives the file of `path` back under the name it lists it by
// (a name that is no name of this system it may not).
bool holds_name(const std::string& path) {
  platform::MemoryFileSystem probe;
  probe.add_file(path, "");
  const std::vector<std::string> listed = probe.all_paths();
  return listed.size() == 1 && probe.contents(listed[0]).has_value();
}

// What the run may change of a file that was there: a report file, which it asks before
// replacing, and a course file that a roster of its name in its folder fills.
bool may_change(const std::string& path, const std::map<std::string, std::string>& before) {
  const std::string name = platform::dos_upper(path.substr(directory_of(path).size()));
  if (name.size() == 12 && name.starts_with("REPORT") && name.ends_with(".FIN")) return true;
  const std::string suffix = suffix_of(path);
  if (suffix != ".ORX" && suffix != ".ORP") return false;
  for (const auto& [other, bytes] : before)
    if (suffix_of(other) == ".ROS" && stem_of(other) == stem_of(path)) return true;
  return false;
}

// The arguments as a shell gives them: an argument with wild cards becomes the paths it
// matches, in order; one that matches nothing stays as it is.
std::vector<std::string> expanded(const std::vector<std::string>& args,
                                  const std::vector<std::string>& paths) {
  std::vector<std::string> result;
  for (const std::string& arg : args) {
    std::vector<std::string> matches;
    if (arg.find_first_of("*?[") != std::string::npos) {
      for (const std::string& path : paths)
        if (fnmatch(arg.c_str(), path.c_str(), FNM_PATHNAME | FNM_PERIOD) == 0)
          matches.push_back(path);
    }
    std::sort(matches.begin(), matches.end());
    if (matches.empty()) matches.push_back(arg);
    result.insert(result.end(), matches.begin(), matches.end());
  }
  return result;
}

// The keys of `bytes` as ORVU reads them from a pipe, or as a person types them at a
// terminal, one a second.
void script_keys(platform::ScriptedKeySource& keys, std::string_view bytes, bool terminal) {
  platform::KeyDecoder decoder(terminal);
  decoder.feed(bytes);
  while (decoder.has_pending_bytes()) {
    if (const auto key = decoder.next(true)) {
      if (terminal) keys.pause(1);
      keys.key(*key);
    }
  }
}

void set_disk(platform::MemoryFileSystem& files, unsigned disk) {
  if (disk == 1) files.set_free_space(60 * 1024);
  if (disk == 2) files.fill_disk_after(20000);
  if (disk == 3) files.fill_disk_after(2000);
}

int run(const std::vector<std::string>& args, Console& console, platform::FileSystem& files) {
  try {
    return run_orvu(args, console, files, standard_stages());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "escaped: %s\n", e.what());
    FUZZ_CHECK(!"an exception escaped the run");
  } catch (...) {
    FUZZ_CHECK(!"an exception escaped the run");
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned choices = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string_view> sections = fuzzing::pieces_of(bytes, 2 + MOST_FILES);
  const bool terminal = choices & 1;

  platform::MemoryFileSystem files;
  for (std::size_t k = 2; k < sections.size(); ++k) {
    const std::string_view section = sections[k];
    const std::size_t line_end = section.find('\n');
    const std::string path(section.substr(0, line_end));
    // (The in-memory disk names its temporary files so; a file of such a name is its own.)
    if (path.empty() || fuzzing::is_temporary(path) || !holds_name(path)) continue;
    if (line_end == std::string_view::npos) {
      files.add_directory(path);
    } else {
      files.add_file(path, section.substr(line_end + 1));
    }
  }
  std::map<std::string, std::string> before;
  for (const std::string& path : files.all_paths()) before[path] = *files.contents(path);

  std::vector<std::string> args;
  for (std::string_view arg : fuzzing::pieces_of(sections[0], MOST_ARGUMENTS, "\n"))
    args.emplace_back(arg);
  if (args.size() == 1 && args[0].empty()) args.clear();
  if (choices & 2) args = expanded(args, files.all_paths());
  set_disk(files, (choices >> 2) & 3);

  platform::VirtualClock clock;
  platform::ScriptedKeySource keys(&clock, terminal);
  if (sections.size() > 1) script_keys(keys, sections[1], terminal);
  RecordingConsole console(keys, clock, terminal);

  const int status = run(args, console, files);
  FUZZ_CHECK(status == EXIT_NORMAL || status == EXIT_REFUSED || status == EXIT_PARTLY_DONE ||
             status == EXIT_NOTHING_DONE || (terminal && status == EXIT_INTERRUPTED));
  FUZZ_CHECK(files.commit().empty());
  for (const auto& [path, contents] : before) {
    const auto now = files.contents(path);
    FUZZ_CHECK(now.has_value());
    FUZZ_CHECK(*now == contents || may_change(path, before));
  }
  for (const std::string& path : files.all_paths()) FUZZ_CHECK(!fuzzing::is_temporary(path));
  return 0;
}
