/*
 * Tests parse_release_manifest on a good manifest, on numbers too large to hold, and on thousands
 * of randomly damaged texts. The random test copies kValid, applies mutate a few times and takes
 * each accepted result through the later steps: writing the version, formatting the date and
 * selecting a download. A fixed seed feeds all the random choices.
 */
#include "src/platform/update/update_manifest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// Also the starting text of the random test, so it holds escapes, a date with fraction and offset,
// platform entries and top-level fields for the changes to hit.
const std::string kValid = R"({
  "version": "v0.3.0-beta.1+build.5",
  "notes": "Faster start.\nFixes \"quotes\" \u00e9",
  "pub_date": "2025-03-02T08:05:09.250+02:00",
  "platforms": {
    "linux-x86_64-appimage": {"url": "https://example.com/a.AppImage", "signature": "c2ln"},
    "windows-x86_64": {"url": "https://example.com/w.exe", "signature": "c2ln"}
  },
  "url": "https://example.com/top",
  "signature": "c2ln",
  "size": 12345
})";

TEST(ReleaseManifest, ReadsAValidManifest) {
  auto manifest = parse_release_manifest(kValid);
  ASSERT_TRUE(manifest) << manifest.error().message;
  // The leading "v" is dropped, while the pre-release and build parts stay.
  EXPECT_EQ(manifest->version.to_string(), "0.3.0-beta.1+build.5");
  ASSERT_TRUE(manifest->platforms);
  EXPECT_EQ(manifest->platforms->size(), 2u);
}

TEST(ReleaseManifest, NumbersOutOfRangeAreAnErrorNotACrash) {
  for (const char* body : {
           R"({"version":"0.3.0","size":1e999})",
           R"({"version":"0.3.0","size":-1e999})",
           R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://e.com/a",
               "signature":"c2ln","size":1E+400}}})",
           R"([1e999])",
       }) {
    // The last body is not even an object, yet the overflow is what gets reported: the number
    // fails during reading, before the shape of the document is looked at.
    auto manifest = parse_release_manifest(body);
    ASSERT_FALSE(manifest) << body;
    EXPECT_EQ(manifest.error().code, Error::Code::InvalidInput) << body;
    EXPECT_NE(manifest.error().message.find("number overflow"), std::string::npos)
        << manifest.error().message;
  }
}

// What an answer from the network can be turned into: pieces of JSON and
// the values that trouble readers most.
const std::vector<std::string> kTokens = {"1e999",
                                          "-1e999",
                                          "1E+400",
                                          "0.0000001e-400",
                                          "-0",
                                          "18446744073709551616",
                                          "\"",
                                          "\\",
                                          "\\u",
                                          "\\ud800",
                                          "{",
                                          "}",
                                          "[",
                                          "]",
                                          ",",
                                          ":",
                                          "null",
                                          "true",
                                          "\"version\"",
                                          "\"platforms\"",
                                          "\"pub_date\"",
                                          "\"url\"",
                                          "\"\"",
                                          "v",
                                          "99999999999999999999.0.0",
                                          "\xff",
                                          "\x00",
                                          "T",
                                          "Z",
                                          "+99:99",
                                          "2025-02-30T25:61:61Z",
                                          "9999999999-01-01T00:00:00Z",
                                          ".",
                                          "-"};

// One random change: a byte replaced, removed or doubled, a token put in,
// or a span of the text copied elsewhere.
void mutate(std::string& text, std::mt19937& random) {
  // Picks from 0 to size with both ends included. Callers pass size() - 1 for an existing byte and
  // size() for a place to insert, which may be the very end.
  auto at = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size)(random);
  };
  switch (std::uniform_int_distribution<int>(0, 4)(random)) {
    case 0:
      // The guard matters because size() - 1 wraps around to a huge value on an empty text.
      if (!text.empty()) text[at(text.size() - 1)] = static_cast<char>(random() & 0xff);
      break;
    case 1:
      // Removes 1 to 4 bytes; erase stops at the end of the text if fewer are left.
      if (!text.empty()) text.erase(at(text.size() - 1), 1 + at(3));
      break;
    case 2:
      if (!text.empty()) {
        // Copies 1 to 17 bytes, fewer near the end, and the copy may land inside the span it came
        // from.
        const std::size_t from = at(text.size() - 1);
        text.insert(at(text.size()), text.substr(from, 1 + at(16)));
      }
      break;
    // Takes both 3 and 4, so a token goes in about two times out of five. An empty text needs no
    // guard, as position 0 is valid for an insert.
    default:
      text.insert(at(text.size()), kTokens[at(kTokens.size() - 1)]);
      break;
  }
}

// Whatever the server sends, the reader answers with a manifest or an error
// and never throws; what it accepts can be used all the way.
TEST(ReleaseManifest, SurvivesThousandsOfMutatedAnswers) {
  // The engine gives the same numbers on each run, though standard libraries may turn them into
  // different picks.
  std::mt19937 random(20261231);
  const auto keys = platform_keys("linux", "x86_64", "appimage");
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = kValid;
    // 1 to 6 changes: few enough that some texts remain valid, enough to combine several kinds of
    // damage.
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < changes; ++i) mutate(text, random);
    // Prints the mutated text with any failure in this round, which is what is needed to repeat
    // it.
    SCOPED_TRACE(text);
    // The uses of an accepted manifest are inside the check as well, so a throw from any of them
    // fails the test too.
    ASSERT_NO_THROW({
      auto manifest = parse_release_manifest(text);
      if (manifest) {
        ++accepted;
        (void)manifest->version.to_string();
        // pub_date is optional, and a mutation can remove it from a manifest that is still
        // accepted.
        if (manifest->pub_date) (void)format_offset_date_time(*manifest->pub_date);
        (void)select_download(*manifest, keys);
      } else {
        EXPECT_FALSE(manifest.error().message.empty());
      }
    });
  }
  // The mutations must leave some answers valid, or the later steps go untried.
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace platform
