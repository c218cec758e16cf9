// PRISM_KEYS scripts: entries in frame order, bad entries skipped, key names.
#include "key_script.h"

#include <gtest/gtest.h>

namespace {

using prism::win32::ParseKeyScript;

// Runs one script of good and bad entries through the parser, then a table of names through the
// lookup, where 0 marks names it must refuse.
TEST(KeyScript, ParsesEntriesAndSkipsBadOnes) {
  auto keys = ParseKeyScript("3:down:LEFT,5:up:LEFT,1:down:F2,2:up:F2,bad,4:press:A,6:down:NOPE,7:down:A");
  // Eight entries less three: "bad" has no colons, "press" is no action and NOPE no key. Frames 1,
  // 2, 3, 5 and 7 remain.
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].frame, 1);
  EXPECT_EQ(keys[0].vk, static_cast<UINT>(VK_F2));
  EXPECT_TRUE(keys[0].down);
  EXPECT_EQ(keys[2].vk, static_cast<UINT>(VK_LEFT));
  EXPECT_FALSE(keys[3].down);
  EXPECT_EQ(keys[4].vk, static_cast<UINT>('A'));
  struct Name {
    const char* name;
    UINT vk;
  } names[] = {{"SHIFT", VK_SHIFT}, {"ESCAPE", VK_ESCAPE}, {"RETURN", VK_RETURN}, {"MENU", VK_MENU},
               {"F12", VK_F12},     {"7", '7'},            {"F0", 0},             {"left", 0}};
  for (const Name& n : names) EXPECT_EQ(prism::win32::VirtualKeyFromName(n.name), n.vk) << n.name;
}

}  // namespace
