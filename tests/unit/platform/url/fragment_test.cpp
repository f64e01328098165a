#include "src/platform/url/fragment.h"

#include <gtest/gtest.h>

#include "src/platform/unicode_text.h"

namespace platform {
namespace {

TEST(FragmentPercentEncodeSet, HoldsExactlyTheStandardsBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool expected = byte <= 0x1F || byte == ' ' || byte == '"' || byte == '<' ||
                          byte == '>' || byte == '`' || byte > 0x7E;
    EXPECT_EQ(in_fragment_percent_encode_set(static_cast<unsigned char>(byte)), expected) << byte;
  }
}

struct FragmentCase {
  std::string text;
  std::string expected;
};

class ParseUrlFragment : public testing::TestWithParam<FragmentCase> {};

TEST_P(ParseUrlFragment, EncodesLikeTheUrlParser) {
  EXPECT_EQ(parse_url_fragment(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUrlFragment,
    testing::Values(FragmentCase{"token=abc", "token=abc"},
                    FragmentCase{"token=a b", "token=a%20b"}, FragmentCase{"\"<>`", "%22%3C%3E%60"},
                    // Kept as they are: these are not in the fragment set.
                    FragmentCase{"#%?/:@!$&'()*+,;=[]{}|^~\\", "#%?/:@!$&'()*+,;=[]{}|^~\\"},
                    FragmentCase{std::string("a\x01"
                                             "b\x7f",
                                             4),
                                 "a%01b%7F"},
                    FragmentCase{"\xEF\xBB\xBFtok", "%EF%BB%BFtok"},
                    FragmentCase{"\xC3\xA9", "%C3%A9"},
                    // The parser drops tabs and newlines and strips trailing
                    // C0 controls and spaces from its input.
                    FragmentCase{"a\tb\nc\rd", "abcd"}, FragmentCase{"abc \x01 ", "abc"},
                    FragmentCase{"", ""}));

TEST(TrimWhiteSpace, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_white_space(" \t\n\v\f\r tok \r\n"), "tok");
  EXPECT_EQ(trim_white_space("\xC2\x85\xC2\xA0tok\xE3\x80\x80\xE2\x80\xA8\xE2\x80\xA9"), "tok");
  EXPECT_EQ(trim_white_space("\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F x"),
            "x");
  EXPECT_EQ(trim_white_space("a b"), "a b");
  EXPECT_EQ(trim_white_space("   "), "");
  // Byte-order mark and zero-width space are not white space.
  EXPECT_EQ(trim_white_space("\xEF\xBB\xBFtok "), "\xEF\xBB\xBFtok");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8Btok"), "\xE2\x80\x8Btok");
}

TEST(IsValidUtf8, RejectsMalformedSequences) {
  EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  for (const char* bad :
       {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\x80"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace platform
