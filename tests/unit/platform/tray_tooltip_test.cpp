#include "src/platform/tray_tooltip.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CutToUtf16Units, KeepsWholeCharactersWithinTheLimit) {
  EXPECT_EQ(cut_to_utf16_units("abc", 127), "abc");
  EXPECT_EQ(cut_to_utf16_units(std::string(200, 'x'), 127), std::string(127, 'x'));
  // Two- and three-byte characters are one unit each.
  EXPECT_EQ(cut_to_utf16_units("\xC3\xA9\xE2\x82\xAC!", 2), "\xC3\xA9\xE2\x82\xAC");
  // A character outside the basic plane takes two units and is never split.
  const std::string emoji = "\xF0\x9F\x98\x80";
  EXPECT_EQ(cut_to_utf16_units("ab" + emoji, 3), "ab");
  EXPECT_EQ(cut_to_utf16_units("ab" + emoji, 4), "ab" + emoji);
  EXPECT_EQ(cut_to_utf16_units("", 0), "");
}

}  // namespace
}  // namespace platform
