/*
 * Checks the access table built from the permission manifests, first as data and then through the
 * decisions made from it. The data tests pin sizes, grants and scopes; the parameterised cases
 * send one call each through check_command_access and compare both the verdict and the refusal
 * text. One resolved table is shared read-only, so a test that needs has_own_manifest off builds a
 * table of its own. The last test goes through make_access_check, which wraps a table as a
 * callable and hands out the opener scope with the grant.
 */
#include "config/access_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmo_quillanthorpe {
namespace {

constexpr std::string_view kShellOrigin = "http://velmo.localhost";
constexpr std::string_view kEnginePage = "http://127.0.0.1:47821/app/";

// Built on first use and kept for the whole run; being const, it can be shared without one test
// changing what another sees.
const AccessTable& table() {
  static const AccessTable resolved = build_access_table(build_permission_manifests());
  return resolved;
}

std::string key(std::string_view component, std::string_view operation) {
  return platform::plugin_command_key(component, operation);
}

// The origin of a page at `url`, as its document reports it: the scheme and
// the host with its port.
std::string origin_of(std::string_view url) {
  // The url must contain "://". The search for the end starts past it, or the scheme's own slashes
  // would end the origin. For kEnginePage the host starts at 7 and the next slash is at 22, so the
  // first 22 characters are kept; with no path, query or hash the whole text is.
  const std::size_t host = url.find("://") + 3;
  return std::string(url.substr(0, url.find_first_of("/?#", host)));
}

TEST(AccessTable, GrantsTheCapabilitysKeysToWindowMain) {
  const AccessTable& t = table();
  // The 103 keys are the four own commands below plus the 99 component operations counted after
  // them (8 + 4 + 5 + 22 + 9 + 1 + 16 + 4 + 28 + 2). A granted key of a component absent from that
  // list shows up only in this total.
  EXPECT_EQ(t.allowed.size(), 103u);
  EXPECT_TRUE(t.denied.empty());
  EXPECT_TRUE(t.command_scopes.empty());
  EXPECT_TRUE(t.has_own_manifest);
  for (const char* own : {"check_update", "engine_token", "install_update", "set_tray_activity"})
    EXPECT_TRUE(t.allowed.contains(own)) << own;

  // Per component: how many of its operations the capability grants.
  const std::map<std::string, int> expected = {
      {"app", 8},       {"event", 4}, {"image", 5},   {"menu", 22},   {"path", 9},
      {"resources", 1}, {"tray", 16}, {"webview", 4}, {"window", 28}, {"opener", 2}};
  // Entries appear only when a key is counted, so a component that lost all its grants is missing
  // here and the comparison of the maps fails.
  std::map<std::string, int> per_component;
  for (const auto& [name, grants] : t.allowed)
    for (const auto& [component, count] : expected)
      if (name.starts_with(key(component, ""))) ++per_component[component];
  EXPECT_EQ(per_component, expected);

  for (const auto& [name, grants] : t.allowed) {
    // These checks are ASSERTs because the lines after them index grants[1] and dereference its
    // remote. The order is pinned too: the local grant comes first, the remote one second.
    ASSERT_EQ(grants.size(), 2u) << name;
    EXPECT_FALSE(grants[0].remote) << name;
    ASSERT_TRUE(grants[1].remote) << name;
    EXPECT_EQ(grants[1].remote->text(), "http://127.0.0.1:47821/*");
    for (const CommandGrant& grant : grants) {
      EXPECT_EQ(grant.windows, std::vector<std::string>{"main"});
      EXPECT_TRUE(grant.webviews.empty());
      EXPECT_FALSE(grant.scope);
    }
  }
}

TEST(AccessTable, OpenerHasTheUrlScope) {
  const AccessTable& t = table();
  ASSERT_EQ(t.global_scopes.size(), 1u);
  const AccessScope& scope = t.global_scopes.at("opener");
  const std::vector<nlohmann::json> expected = {
      {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
  // Vectors are compared, so the order of the patterns is pinned along with their text.
  EXPECT_EQ(scope.allow, expected);
  EXPECT_TRUE(scope.deny.empty());
}

TEST(PermissionManifests, HoldTheComponentsPermissions) {
  const PermissionManifests manifests = build_permission_manifests();
  EXPECT_EQ(manifests.size(), 15u);
  std::size_t total = 0;
  for (const auto& [name, manifest] : manifests) total += manifest.permissions.size();
  EXPECT_EQ(total, 381u);
  const PermissionManifest& own = manifests.at(std::string(OWN_MANIFEST_KEY));
  EXPECT_FALSE(own.default_set);
  EXPECT_EQ(own.permissions.size(), 8u);
  EXPECT_EQ(own.permissions.at("deny-engine-token").denied_commands,
            std::vector<std::string>{"engine_token"});
  EXPECT_EQ(manifests.at("core:window").permissions.size(), 158u);
  // The permission and the command it admits have different names here, so a command cannot be
  // derived from the permission's identifier.
  EXPECT_EQ(manifests.at("dialog").permissions.at("allow-confirm").allowed_commands,
            std::vector<std::string>{"message"});
}

struct AccessCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string key;
  std::string window;
  std::string url;
  bool allowed;
};

class CheckCommandAccess : public testing::TestWithParam<AccessCase> {};

TEST_P(CheckCommandAccess, AdmitsOnlyWindowMainOnItsOrigins) {
  const AccessCase& c = GetParam();
  // The origin is derived from the url, so these cases are pages whose address and origin agree;
  // origins that differ from the address have a test of their own below.
  auto access = check_command_access(table(), {c.key, c.window, c.window, c.url, origin_of(c.url)},
                                     kShellOrigin);
  EXPECT_EQ(access.has_value(), c.allowed);
  if (c.allowed) {
    // The table holds a local and a remote grant for the key; an admitted call carries just one of
    // the two.
    EXPECT_EQ(access->grants.size(), 1u);
  } else {
    EXPECT_EQ(access.error().message, "Command " + c.key + " not allowed by ACL");
  }
}

// The cases localhost, other_port and https each change one part of the engine page's address. The
// lookalike begins with the full text of kShellOrigin, so a mere prefix comparison would admit it.
// "main2" and "Main" show that labels match whole and by case, and window_close that a granted
// component does not bring its other operations along.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckCommandAccess,
    testing::Values(
        AccessCase{"engine_page", "engine_token", "main", std::string(kEnginePage), true},
        AccessCase{"token_fragment", "set_tray_activity", "main",
                   "http://127.0.0.1:47821/app/#token=qt_a%20b", true},
        AccessCase{"other_path_query_hash", "check_update", "main",
                   "http://127.0.0.1:47821/v1/x?y=1#/board", true},
        AccessCase{"component_from_engine", key("window", "inner_size"), "main",
                   std::string(kEnginePage), true},
        AccessCase{"opener_from_engine", key("opener", "open_url"), "main",
                   std::string(kEnginePage), true},
        AccessCase{"local_page", "install_update", "main", "http://velmo.localhost/index.html",
                   true},
        AccessCase{"localhost", "engine_token", "main", "http://localhost:47821/app/", false},
        AccessCase{"other_port", "engine_token", "main", "http://127.0.0.1:47822/app/", false},
        AccessCase{"https", "engine_token", "main", "https://127.0.0.1:47821/app/", false},
        AccessCase{"lookalike_origin", "engine_token", "main", "http://velmo.localhost.evil.test/",
                   false},
        AccessCase{"other_window", "engine_token", "main2", std::string(kEnginePage), false},
        AccessCase{"window_label_case", "engine_token", "Main", std::string(kEnginePage), false},
        AccessCase{"local_other_window", "engine_token", "settings",
                   "http://velmo.localhost/index.html", false},
        AccessCase{"unknown_key", "engine_tokens", "main", std::string(kEnginePage), false},
        AccessCase{"message_dialog", key("dialog", "message"), "main", std::string(kEnginePage),
                   false},
        AccessCase{"process_exit", key("process", "exit"), "main", std::string(kEnginePage), false},
        AccessCase{"updater_install", key("updater", "install"), "main", std::string(kEnginePage),
                   false},
        AccessCase{"window_close", key("window", "close"), "main", std::string(kEnginePage), false},
        AccessCase{"opener_path", key("opener", "open_path"), "main", std::string(kEnginePage),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckCommandAccess, WithoutTheOwnManifestLocalPagesSkipTheCheckForOwnCommands) {
  const AccessTable& with_own = table();
  AccessTable without_own = build_access_table(build_permission_manifests());
  // Only the flag changes and the grants stay, so the two verdicts below differ because of it
  // alone. No grant names the window "other", so the admission cannot come from one.
  without_own.has_own_manifest = false;
  const CommandCall local_other_window{"engine_token", "other", "other", "http://velmo.localhost/",
                                       kShellOrigin};
  EXPECT_FALSE(check_command_access(with_own, local_other_window, kShellOrigin));
  EXPECT_TRUE(check_command_access(without_own, local_other_window, kShellOrigin));
  // Remote pages and component operations stay checked.
  EXPECT_FALSE(check_command_access(
      without_own,
      {"engine_token", "other", "other", std::string(kEnginePage), origin_of(kEnginePage)},
      kShellOrigin));
}

// A sandboxed frame keeps the address it came from, but its origin is opaque:
// it may call nothing, and neither may a caller whose origin is unknown.
TEST(CheckCommandAccess, AnOpaqueOrUnknownOriginIsRefusedEveryKey) {
  AccessTable without_own = build_access_table(build_permission_manifests());
  without_own.has_own_manifest = false;
  // The cast gives both pointers one type, without which the braced list has no element type to
  // deduce. The table with the flag off matters here because it lets local pages skip the check
  // for own commands, and an opaque origin must not gain from that.
  for (const AccessTable* t : {&table(), static_cast<const AccessTable*>(&without_own)}) {
    for (const auto& [name, grants] : t->allowed) {
      for (const std::string_view url :
           {kEnginePage, std::string_view("http://velmo.localhost/")}) {
        // "null" is what an opaque origin serialises to; the empty text is the unknown one. Window
        // and address would pass by themselves, so the origin alone causes the refusal.
        for (const std::string_view origin : {"null", ""}) {
          auto access = check_command_access(*t, {name, "main", "main", url, origin}, kShellOrigin);
          ASSERT_FALSE(access) << name << " " << url << " " << origin;
          EXPECT_EQ(access.error().message, "Command " + name + " not allowed by ACL");
        }
      }
    }
  }
}

TEST(MakeAccessCheck, CarriesTheOpenerScope) {
  // The shared_ptr passed in is a temporary, so the check itself has to keep the table alive for
  // the calls below.
  auto check = make_access_check(
      std::make_shared<AccessTable>(build_access_table(build_permission_manifests())),
      std::string(kShellOrigin));
  const platform::CallerInfo engine_page{"main", "main", std::string(kEnginePage),
                                         origin_of(kEnginePage)};
  auto grant = check({key("opener", "open_url"), engine_page});
  ASSERT_TRUE(grant);
  // These are the four url patterns that OpenerHasTheUrlScope pins.
  EXPECT_EQ(grant->scope_allow.size(), 4u);
  auto sandboxed = check({"engine_token", {"main", "main", std::string(kEnginePage), "null"}});
  ASSERT_FALSE(sandboxed);
  EXPECT_EQ(sandboxed.error().message, "Command engine_token not allowed by ACL");
  auto refused = check({"exit", engine_page});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Command exit not allowed by ACL");
}

}  // namespace
}  // namespace velmo_quillanthorpe
