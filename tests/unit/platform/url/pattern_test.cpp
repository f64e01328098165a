#include "src/platform/url/pattern.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct MatchCase {
  const char* pattern;
  const char* url;
  bool expected;
};

class UrlPatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(UrlPatternMatch, TestsTheAddress) {
  const MatchCase& c = GetParam();
  auto pattern = UrlPattern::parse(c.pattern);
  ASSERT_TRUE(pattern) << pattern.error().message;
  EXPECT_EQ(pattern->test(c.url), c.expected) << c.pattern << " vs " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    EnginePattern, UrlPatternMatch,
    testing::Values(
        // The engine's pages: any path, query and fragment.
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1:47821/app/", true},
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1:47821/app/#token=a%20b", true},
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1:47821/", true},
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1:47821/x/y?q=1#/board", true},
        MatchCase{"http://127.0.0.1:47821/*", "http://user:pw@127.0.0.1:47821/app/", true},
        // Another host spelling, port or scheme.
        MatchCase{"http://127.0.0.1:47821/*", "http://localhost:47821/app/", false},
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1:47822/app/", false},
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1/app/", false},
        MatchCase{"http://127.0.0.1:47821/*", "https://127.0.0.1:47821/app/", false},
        MatchCase{"http://127.0.0.1:47821/*", "http://[::1]:47821/app/", false},
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1.evil.test:47821/", false},
        // The host and port as a user name in front of another host.
        MatchCase{"http://127.0.0.1:47821/*", "http://127.0.0.1:47821@evil.test/", false},
        MatchCase{"http://127.0.0.1:47821/*", "velmo://localhost/index.html", false},
        MatchCase{"http://127.0.0.1:47821/*", "about:blank", false},
        MatchCase{"http://127.0.0.1:47821/*", "not a url", false},
        // A host without a port means the scheme's default port.
        MatchCase{"http://example.test/*", "http://example.test/a", true},
        MatchCase{"http://example.test/*", "http://example.test:80/a", true},
        MatchCase{"http://example.test/*", "http://example.test:8080/a", false},
        MatchCase{"http://example.test:80/*", "http://example.test/a", true},
        // Omitted path: any path; given search and hash are matched.
        MatchCase{"https://example.test", "https://example.test/deep/path?x", true},
        MatchCase{"https://example.test/p?q=1", "https://example.test/p?q=1#frag", true},
        MatchCase{"https://example.test/p?q=1", "https://example.test/p?q=2", false},
        MatchCase{"https://example.test/p#h", "https://example.test/p?q#h", false},
        MatchCase{"https://example.test/p#h", "https://example.test/p#h", true},
        // Wildcards inside components and escapes.
        MatchCase{"*://*.example.test/a/*/c", "https://www.example.test/a/b/b/c", true},
        MatchCase{"*://*.example.test/a/*/c", "https://example.test/a/b/c", false},
        MatchCase{"https://example.test/a\\*", "https://example.test/a*", true},
        MatchCase{"https://example.test/a\\*", "https://example.test/ab", false},
        MatchCase{"HTTP://EXAMPLE.test/*", "http://example.test/", true},
        MatchCase{"https://example.test/Path", "https://example.test/path", false}));

TEST(UrlPatternParse, KeepsItsText) {
  auto pattern = UrlPattern::parse("http://127.0.0.1:47821/*");
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->text(), "http://127.0.0.1:47821/*");
}

TEST(UrlPatternParse, RefusesWhatItDoesNotSupport) {
  for (const char* text : {"/app/*", "", "mailto:*", "http://host/:id", "http://host/(a|b)",
                           "http://host/{a}?", "http://host/*?", "http://host/a\\"}) {
    EXPECT_FALSE(UrlPattern::parse(text)) << text;
  }
}

TEST(SplitUrl, GivesTheComponents) {
  auto url = split_url("HTTP://u:p@Example.TEST:8080/a/b?c=d#e?f");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->protocol, "http");
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->hostname, "example.test");
  EXPECT_EQ(url->port, "8080");
  EXPECT_EQ(url->pathname, "/a/b");
  EXPECT_EQ(url->search, "c=d");
  EXPECT_EQ(url->hash, "e?f");
}

}  // namespace
}  // namespace platform
