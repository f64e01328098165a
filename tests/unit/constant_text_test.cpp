/*
 * Checks text built at compile time: numbers turned into decimals, parts joined into one string,
 * and the engine's addresses made from them.
 */
#include "config/constant_text.h"

#include <gtest/gtest.h>

#include "config/access_table.h"

namespace velmo_quillanthorpe {
namespace {

// Named constants with static storage, because a template argument cannot refer to a string
// literal directly.
inline constexpr std::string_view kLeft = "ab";
inline constexpr std::string_view kNothing = "";
inline constexpr std::string_view kRight = "/c";

TEST(ConstantText, DecimalsHaveNoLeadingZerosAndKeepEveryDigit) {
  EXPECT_EQ(kDecimal<0>, "0");
  EXPECT_EQ(kDecimal<9>, "9");
  EXPECT_EQ(kDecimal<10>, "10");
  EXPECT_EQ(kDecimal<65535>, "65535");
  EXPECT_EQ(kDecimal<4294967295u>, "4294967295");
}

TEST(ConstantText, JoinedPartsLieEndToEnd) {
  EXPECT_EQ((kJoined<kLeft, kRight>), "ab/c");
  EXPECT_EQ((kJoined<kLeft, kNothing, kRight>), "ab/c");
  EXPECT_EQ((kJoined<kNothing>), "");
}

TEST(ConstantText, TheEnginesAddressesComeFromItsPort) {
  EXPECT_EQ(kEngineOrigin, "http://127.0.0.1:47821");
  EXPECT_EQ(REMOTE_URL_PATTERN, "http://127.0.0.1:47821/*");
}

}  // namespace
}  // namespace velmo_quillanthorpe
