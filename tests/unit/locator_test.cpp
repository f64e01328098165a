#include "src/main/locator.h"

#include <gtest/gtest.h>

namespace velmo_quillanthorpe {
namespace {

struct LocatorCase {
  const char* name;
  std::string text;
  std::optional<std::string> root;
};

class ParseLocator : public testing::TestWithParam<LocatorCase> {};

TEST_P(ParseLocator, FindsTheFirstRootLine) {
  EXPECT_EQ(parse_locator(GetParam().text), GetParam().root);
}

const LocatorCase kCases[] = {
    {"plain", "root = \"/data/logbook\"\n", "/data/logbook"},
    {"no_blanks", "root=\"/a\"", "/a"},
    {"last_line_without_line_feed", "# made by init\nroot = \"/a\"", "/a"},
    {"crlf_lines", "x = 1\r\nroot = \"/a\"\r\nroot = \"/b\"\r\n", "/a"},
    {"doubled_backslashes", R"(root = "S:\\Quillanthorpe")", R"(S:\Quillanthorpe)"},
    {"single_backslashes_name_nothing", R"(root = "S:\Quillanthorpe")", std::nullopt},
    {"single_backslash_line_then_good_line", "root = \"S:\\Q\"\nroot = \"/b\"", "/b"},
    {"single_quotes", "root = '/a'", std::nullopt},
    {"unquoted", "root = /a", std::nullopt},
    {"longer_key", "roots = \"/a\"", std::nullopt},
    {"capital_letter", "Root = \"/a\"", std::nullopt},
    {"comment_after_string", "root = \"/a\" # mine", std::nullopt},
    {"two_strings", "root = \"/a\" \"/b\"", std::nullopt},
    {"empty_string", "root = \"\"\nroot = \"/b\"", ""},
    {"two_matches_first_wins", "root = \"/a\"\nroot = \"/b\"\n", "/a"},
    {"no_equals_sign", "root \"/a\"\nroot: \"/b\"", std::nullopt},
    {"byte_order_mark_on_first_line", "\xEF\xBB\xBFroot = \"/a\"", std::nullopt},
    {"byte_order_mark_then_later_match", "\xEF\xBB\xBFroot = \"/a\"\nroot = \"/b\"", "/b"},
    {"byte_order_mark_before_the_string", "root = \xEF\xBB\xBF\"/a\"", std::nullopt},
    {"unicode_spaces_trimmed",
     "\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80root\xE2\x80\x8A=\xE2\x80\xA8\"/a\"\xE2\x80\xA9"
     "\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80\v\f\t",
     "/a"},
    {"zero_width_space_is_not_white_space", "\xE2\x80\x8Broot = \"/a\"", std::nullopt},
    {"json_escapes", R"(root = "\"q\" \/ \b\f\n\r\t \u0041\u00e9")",
     "\"q\" / \b\f\n\r\t A\xC3\xA9"},
    {"surrogate_pair", R"(root = "/\ud83d\ude00")", "/\xF0\x9F\x98\x80"},
    {"lone_high_surrogate", R"(root = "/\ud83d")", std::nullopt},
    {"lone_low_surrogate", R"(root = "/\ude00x")", std::nullopt},
    {"raw_tab_inside_string", "root = \"/a\tb\"", std::nullopt},
    {"unterminated", "root = \"/a", std::nullopt},
    {"number_value", "root = 12", std::nullopt},
    {"invalid_utf8", "root = \"/\xFF\"", std::nullopt},
    {"nothing", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParseLocator, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo_quillanthorpe
