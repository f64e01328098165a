#include "src/platform/utf8_repair.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ReplaceInvalidUtf8, EachMaximalInvalidSubpartBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain caf\xC3\xA9 \xF0\x9F\x98\x80", "plain caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xC0\xAF", r + r},                  // overlong lead, then a lone continuation
      {"\xE2\x82", r},                      // truncated at the end
      {"\xE2\x82z", r + "z"},               // truncated before ASCII
      {"\xED\xA0\x80", r + r + r},          // encoded surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xF0\x9F\x98", r},
      {"", ""},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(replace_invalid_utf8(bytes), text);
}

}  // namespace
}  // namespace platform
