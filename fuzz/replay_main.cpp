// Runs a fuzz target over saved inputs, without libFuzzer: every file named on the command
// line, and every file in each folder named (a folder that does not exist holds nothing).
// A target that finds a fault aborts, so the test fails on the input that shows it; the name
// of each input is printed before it runs. Fails when there was no input at all, so that a
// corpus that went missing is noticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputs_in(const std::filesystem::path& place) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code error;
  if (fs::is_regular_file(place, error)) {
    found.push_back(place);
  } else if (fs::is_directory(place, error)) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(place, error)) {
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
        found.push_back(entry.path());
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  long replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::filesystem::path& path : inputs_in(argv[i])) {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      std::fprintf(stderr, "%s\n", path.c_str());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  std::printf("%ld inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
