#include "platform/folder_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace platform {
namespace {

std::vector<std::string> names_of(const FolderIndex::Variants& variants) {
  std::vector<std::string> names;
  for (const FolderIndex::Variant& v : variants) names.emplace_back(v.name);
  return names;
}

// The names of one DOS name: one in place, more in a table, always in byte order, whatever
// order they come and go in.
TEST(FolderIndex, TheNamesOfOneDosNameStayInByteOrderAsTheyComeAndGo) {
  const std::vector<std::string> names{"math.orx", "MATH.ORX", "Math.orx", "MATH.orx"};
  std::vector<std::string> order = names;
  std::sort(order.begin(), order.end());
  do {
    FolderIndex index;
    for (const std::string& name : order) index.add(name);
    const FolderIndex::Variants* same = index.variants("MATH.ORX");
    ASSERT_NE(same, nullptr);
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names_of(*same), sorted);
    for (const std::string& name : order) {
      EXPECT_TRUE(FolderIndex::holds(*index.variants("math.orx"), name));
      index.erase(name);
      sorted.erase(std::find(sorted.begin(), sorted.end(), name));
      same = index.variants("MATH.ORX");
      if (sorted.empty()) {
        EXPECT_EQ(same, nullptr);
      } else {
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(names_of(*same), sorted);
      }
    }
    // Added again after all went, a name is found as the only one.
    index.add("Math.ORX");
    EXPECT_EQ(names_of(*index.variants("MATH.ORX")), std::vector<std::string>{"Math.ORX"});
  } while (std::next_permutation(order.begin(), order.end()));
}

// A name with a letter beyond ASCII is kept by its code page form, wherever that letter is:
// among the first eight bytes, past them, or last.
TEST(FolderIndex, ANameBeyondAsciiIsFoundByItsCodePageForm) {
  for (const std::string disk : {"\xC3\xA4th.orx", "mathemat\xC3\xA4.orx", "m.or\xC3\xA4"}) {
    FolderIndex index;
    index.add("other.orx");
    index.add(disk);
    const std::string upper = dos_upper(name_from_disk(disk).value());
    ASSERT_NE(upper, dos_upper(disk));
    const FolderIndex::Variants* same = index.variants(upper);
    ASSERT_NE(same, nullptr) << disk;
    EXPECT_EQ(names_of(*same), std::vector<std::string>{disk});
    EXPECT_EQ(index.variants_on_disk(disk), same);
    EXPECT_EQ(index.variants(dos_upper(disk)), nullptr);
  }
}

}  // namespace
}  // namespace platform
