// The build tool that turns a manual's source folder into the store ORVUMAN embeds, run as the
// build runs it: what it reports, what it refuses, and that a refused manual leaves the last
// good store alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string STORE_BUILD = std::string(ORVU_BIN_DIR) + "/../viewer/store/orvuman_store_build";

struct Built {
  Captured run;
  std::string output;  // the generated source, or "" when none was written
};

Built build(const std::string& dir, const std::string& manual_text) {
  fs::create_directories(dir + "/manual");
  write_file(dir + "/manual/01-text.txt", manual_text);
  const std::string output = dir + "/store.cpp";
  Built b;
  b.run = run_captured(STORE_BUILD, {"--output", output, dir + "/manual"}, "", "");
  if (fs::exists(output)) b.output = read_file(output);
  return b;
}

TEST(OrvumanStoreBuild, ReportsTheSizesOfTheStoreItWrites) {
  const std::string dir = make_scratch_dir("store-build-good");
  std::string text = "@title A SMALL MANUAL\n@topic First\n";
  for (int i = 1; i <= 30; ++i) text += "The course file of class " + std::to_string(i) + ".\n";
  text += "@topic Second\n\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 a box\n";  // "┌─┐ a box"
  const Built b = build(dir, text);
  EXPECT_EQ(b.run.status, 0) << b.run.err;
  EXPECT_EQ(b.run.err, "");
  EXPECT_TRUE(b.run.out.starts_with("orvuman_store_build: 31 lines, 2 topics, ")) << b.run.out;
  EXPECT_NE(b.run.out.find(" of 64,512 bytes of text ("), std::string::npos) << b.run.out;
  EXPECT_NE(b.run.out.find("; header 36,946 bytes, phrase table 896\n"), std::string::npos)
      << b.run.out;
  EXPECT_NE(b.output.find("const StoreHeader EMBEDDED_HEADER"), std::string::npos);
  EXPECT_NE(b.output.find("const TextBlock EMBEDDED_TEXT"), std::string::npos);
  EXPECT_NE(b.output.find("const PhraseTable EMBEDDED_PHRASES"), std::string::npos);
}

TEST(OrvumanStoreBuild, RefusesAManualBeyondTheLayoutAndKeepsTheLastStore) {
  const std::string dir = make_scratch_dir("store-build-refused");
  ASSERT_EQ(build(dir, "@topic Only\nfine\n").run.status, 0);
  const std::string good = read_file(dir + "/store.cpp");

  std::string many_topics;
  for (int i = 1; i <= 57; ++i) many_topics += "@topic T" + std::to_string(i) + "\nline\n";
  std::string many_lines;
  for (int i = 0; i < 16801; ++i) many_lines += "l\n";
  std::string too_much_text;  // text that no phrases shrink enough
  unsigned seed = 7;
  for (int i = 0; i < 300; ++i) {
    for (int c = 0; c < 250; ++c) {
      seed = seed * 1103515245u + 12345u;
      too_much_text += static_cast<char>('!' + (seed >> 16) % 93);
    }
    too_much_text += "\n";
  }
  // No markup in the random text: braces and tildes mean something to the build.
  for (char& c : too_much_text) {
    if (c == '{' || c == '~' || c == '@') c = 'x';
  }
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"@topic A\n" + std::string(256, 'w') + "\n",
       "01-text.txt:2: the line is 256 characters wide"},
      {many_topics, "01-text.txt:113: at most 56 topics fit in the topic menu; this is the 57th"},
      {many_lines, "more than 16,800 lines"},
      {too_much_text, "more than the 64,512 the store holds"},
  };
  for (const Case& c : cases) {
    const Built b = build(dir, c.text);
    EXPECT_EQ(b.run.status, 1) << c.message;
    EXPECT_EQ(b.run.out, "") << c.message;
    EXPECT_TRUE(b.run.err.starts_with("orvuman_store_build: ")) << b.run.err;
    EXPECT_NE(b.run.err.find(c.message), std::string::npos) << b.run.err;
    EXPECT_EQ(b.output, good) << c.message;  // the last good store is left as it was
  }
}

}  // namespace
}  // namespace e2e
