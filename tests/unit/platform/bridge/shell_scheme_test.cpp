/*
 * Checks how a request path becomes an ordered list of asset keys and how that list is turned into
 * a response. The lookup test compares the keys as plain data. The serving tests run paths against
 * an in-memory asset map and compare status, body and content type.
 */
#include "src/platform/bridge/shell_scheme.h"

#include <gtest/gtest.h>

#include <map>

#include "unit/support/map_assets.h"

namespace platform {
namespace {

using test_support::MapAssets;

std::string body_of(const SchemeResponse& response) {
  return std::string(response.body.begin(), response.body.end());
}

TEST(SchemeLookupKeys, FollowTheOrderOfThePathRules) {
  struct Case {
    std::string path;
    std::vector<std::string> keys;
  };
  // Each row holds four keys in the order they are tried: the path itself, with .html, with
  // /index.html, and last the fallback page. "/" and "" turn into /index.html before the rules
  // apply, so that key stands at both ends; duplicates are kept.
  const std::vector<Case> cases = {
      {"/", {"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}},
      {"", {"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}},
      {"/about/", {"/about", "/about.html", "/about/index.html", "/index.html"}},
      {"/a%20b.js", {"/a b.js", "/a b.js.html", "/a b.js/index.html", "/index.html"}},
      // Only one trailing and one leading "/" are dropped.
      {"//x//", {"//x/", "//x/.html", "//x//index.html", "/index.html"}},
      // A broken escape stays as written.
      {"/100%", {"/100%", "/100%.html", "/100%/index.html", "/index.html"}},
  };
  for (const auto& c : cases) EXPECT_EQ(scheme_lookup_keys(c.path), c.keys) << c.path;
}

TEST(ServeSchemePath, AnswersFilesAndFallsBackToThePage) {
  MapAssets assets(std::map<std::string, std::string>{{"/index.html", "<page>"},
                                                      {"/assets/app.js", "code"},
                                                      {"/docs.html", "docs"},
                                                      {"/guide/index.html", "guide"}});
  struct Case {
    std::string path;
    std::string body;
    std::string type;
  };
  // /docs misses as written and hits at /docs.html; /guide/ loses its slash and hits at
  // /guide/index.html. A missing script also ends at the page, so it gets 200 and text/html.
  const std::vector<Case> cases = {
      {"/", "<page>", "text/html"},
      {"/assets/app.js", "code", "text/javascript"},
      {"/docs", "docs", "text/html"},
      {"/guide/", "guide", "text/html"},
      {"/projects/alpha/board", "<page>", "text/html"},
      {"/assets/missing.js", "<page>", "text/html"},
  };
  for (const auto& c : cases) {
    SchemeResponse response = serve_scheme_path(assets, c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(body_of(response), c.body) << c.path;
    EXPECT_EQ(response.content_type, c.type) << c.path;
  }
}

TEST(ServeSchemePath, IsStatus500WithoutAPage) {
  MapAssets assets(std::map<std::string, std::string>{{"/icon.svg", "<svg/>"}});
  EXPECT_EQ(serve_scheme_path(assets, "/icon.svg").status, 200);
  // Without /index.html in the map even the last key misses, which gives the 500.
  SchemeResponse response = serve_scheme_path(assets, "/nothing");
  EXPECT_EQ(response.status, 500);
  EXPECT_TRUE(response.body.empty());
}

}  // namespace
}  // namespace platform
