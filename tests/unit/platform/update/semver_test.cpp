/*
 * Tests the reading, ordering and writing of versions, on which the choice of an update rests.
 */
#include "src/platform/update/semver.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A text that does not parse is recorded as a failure and gives a default SemVer, so the test can
// go on.
SemVer v(const char* text) {
  auto parsed = parse_semver(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(SemVer{});
}

TEST(SemVer, OrdersByNumbersThenPreRelease) {
  // Each row is strictly below the next.
  const char* ascending[] = {
      "0.1.9",      "0.2.0-alpha",  "0.2.0-alpha.1", "0.2.0-alpha.beta",
      "0.2.0-beta", "0.2.0-beta.2", "0.2.0-beta.11", "0.2.0-rc.1",
      "0.2.0",      "0.2.1-beta.1", "0.2.1",         "0.10.0",
      "1.0.0",
  };
  // Numeric parts compare as numbers: beta.2 is below beta.11, and 0.2.1 below 0.10.0.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(v(ascending[i + 1]), v(ascending[i]));
  }
  EXPECT_EQ(v("0.2.0"), v("0.2.0"));
}

TEST(SemVer, BuildMetadataTakesPartButAfterPreRelease) {
  // Build metadata counts in this ordering, so versions that differ only there are not equal.
  EXPECT_NE(v("0.2.0+a"), v("0.2.0+b"));
  EXPECT_LT(v("0.2.0"), v("0.2.0+build.1"));
  EXPECT_LT(v("0.2.0-rc.1+zzz"), v("0.2.0"));
}

TEST(SemVer, WritesItsTextForm) {
  EXPECT_EQ(v("0.2.0").to_string(), "0.2.0");
  EXPECT_EQ(v("1.22.333-beta.1+exp.sha.5114f85").to_string(), "1.22.333-beta.1+exp.sha.5114f85");
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
  for (const char* text :
       {"", "v0.2.0", "0.2", "0.2.0.1", "00.2.0", "0.02.0", "0.2.0-", "0.2.0-01", "0.2.0+",
        "0.2.0-be_ta", " 0.2.0", "0.2.0 ", "a.b.c", "99999999999999999999.0.0"}) {
    std::string why;
    // The last text has a number above 18446744073709551615, the largest that 64 bits hold.
    EXPECT_FALSE(parse_semver(text, &why)) << "'" << text << "'";
    EXPECT_FALSE(why.empty()) << text;
  }
}

}  // namespace
}  // namespace platform
