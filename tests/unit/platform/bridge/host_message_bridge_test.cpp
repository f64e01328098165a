// The relay between the page's bridge and a host's message channel (WebView2's
// window.chrome.webview), run with the page's bridge in Node.js.
#include <gtest/gtest.h>

#include <fstream>

#include "src/platform/bridge/bridge_script.h"
#include "src/platform/system.h"
#include "tests/unit/support/temp_dir.h"

namespace platform {
namespace {

using nlohmann::json;

constexpr const char* kKey = "0123456789abcdefghij";

class HostMessageBridge : public testing::Test {
 protected:
  void SetUp() override {
    m_node = m_system->find_program("node");
    if (!m_node) GTEST_SKIP() << "no node on the search path";
    write(m_folder.path() / "page.js", page_bridge_script(kKey, "windows"));
    write(m_folder.path() / "relay.js", host_message_bridge_script(kKey));
  }

  // What the page saw with the channel there or not.
  json run(const char* mode) {
    const auto fixture = std::string(VQ_SOURCE_DIR) + "/tests/unit/fixtures/host_bridge_page.mjs";
    auto ran =
        m_system->run_captured({.program = *m_node,
                                .args = {fixture, (m_folder.path() / "page.js").string(),
                                         (m_folder.path() / "relay.js").string(), kKey, mode},
                                .environment = std::nullopt});
    EXPECT_TRUE(ran && ran->exit_code == 0) << (ran ? ran->standard_error : ran.error().message);
    return ran ? json::parse(ran->standard_output, nullptr, false) : json();
  }

  static void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
  }

  std::unique_ptr<System> m_system = make_system();
  std::optional<std::filesystem::path> m_node;
  TempDir m_folder;
};

TEST_F(HostMessageBridge, CallsGoToTheHostWithTheirDocumentAndComeBackOnlyToIt) {
  const json seen = run("channel");
  ASSERT_EQ(seen["posted"].size(), 2u) << seen.dump();
  const json& call = seen["posted"][0];
  EXPECT_EQ(call["key"], kKey);
  EXPECT_EQ(call["command"], "engine_token");
  EXPECT_EQ(call["url"], "http://127.0.0.1:47821/app/#token=t");
  EXPECT_EQ(call["origin"], "http://127.0.0.1:47821");
  EXPECT_EQ(json::parse(call["payload"].get<std::string>()), (json{{"json", {{"agents", {"a"}}}}}));
  EXPECT_TRUE(call["document"].is_string() && !call["document"].get<std::string>().empty());
  EXPECT_EQ(seen["posted"][1]["document"], call["document"]);
  EXPECT_NE(seen["posted"][1]["id"], call["id"]);
  // The answer meant for an earlier document was dropped.
  EXPECT_EQ(seen["first"], (json{{"value", "tok"}}));
  EXPECT_EQ(seen["second"], (json{{"error", "refused"}}));
}

TEST_F(HostMessageBridge, WithoutTheChannelACallIsRefusedAtOnce) {
  const json seen = run("none");
  EXPECT_TRUE(seen["posted"].empty());
  EXPECT_EQ(seen["first"], (json{{"error", "Command engine_token not allowed by ACL"}}));
  EXPECT_EQ(seen["second"], (json{{"error", "Command check_update not allowed by ACL"}}));
}

TEST(HostMessageAnswer, CarriesTheCallsIdAndDocumentAndTheOutcomeAsItIs) {
  const json answer = json::parse(host_message_answer(kKey, 7, "doc", bridge_rejection("no")));
  EXPECT_EQ(answer, (json{{"shellBridgeAnswer", kKey},
                          {"document", "doc"},
                          {"id", 7},
                          {"outcome", {{"ok", false}, {"error", "no"}}}}));
}

}  // namespace
}  // namespace platform
