#include "src/platform/bridge/bridge_script.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using nlohmann::json;

constexpr const char* kKey = "0123456789abcdefghij";

json call(json payload, std::string key = kKey) {
  return {{"key", key},
          {"command", "engine_token"},
          {"url", "http://127.0.0.1:47821/app/"},
          {"origin", "null"},
          {"payload", payload.dump()}};
}

TEST(BridgeScripts, CarryTheKeyAndTheOperatingSystem) {
  std::string page = page_bridge_script(kKey, "linux");
  EXPECT_NE(page.find("\"0123456789abcdefghij\""), std::string::npos);
  EXPECT_NE(page.find("os: \"linux\""), std::string::npos);
  EXPECT_EQ(page.find("__KEY__"), std::string::npos);
  std::string isolated = isolated_bridge_script(kKey);
  EXPECT_NE(isolated.find("\"0123456789abcdefghij\""), std::string::npos);
  EXPECT_NE(isolated.find("messageHandlers.shellBridgeCall"), std::string::npos);
}

TEST(ParseBridgeCall, ReadsJsonAndBytePayloads) {
  auto with_json = parse_bridge_call(call({{"json", {{"agents", {"a"}}}}}), kKey);
  ASSERT_TRUE(with_json);
  EXPECT_EQ(with_json->command, "engine_token");
  EXPECT_EQ(with_json->frame_url, "http://127.0.0.1:47821/app/");
  EXPECT_EQ(with_json->frame_origin, "null");
  EXPECT_EQ(std::get<json>(with_json->args), (json{{"agents", {"a"}}}));

  auto with_bytes = parse_bridge_call(call({{"bytes", {0, 7, 255}}}), kKey);
  ASSERT_TRUE(with_bytes);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(with_bytes->args),
            (std::vector<std::uint8_t>{0, 7, 255}));
}

TEST(ParseBridgeCall, RefusesForeignOrMalformedCalls) {
  EXPECT_FALSE(parse_bridge_call(call({{"json", json::object()}}, "another-key-000000000"), kKey));
  EXPECT_FALSE(parse_bridge_call(call({{"bytes", {256}}}), kKey));
  EXPECT_FALSE(parse_bridge_call(call({{"bytes", "abc"}}), kKey));
  EXPECT_FALSE(parse_bridge_call(json::array(), kKey));
  for (const char* part : {"url", "origin"}) {
    json without = call({{"json", json::object()}});
    without.erase(part);
    EXPECT_FALSE(parse_bridge_call(without, kKey)) << part;
  }
  json bad_payload = call({});
  bad_payload["payload"] = "{not json";
  auto refused = parse_bridge_call(bad_payload, kKey);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "malformed bridge call");
}

// Arguments of `depth` nested arrays, written as text: building them as a
// value and dumping it would recurse as deep.
json call_nested(std::size_t depth) {
  json message = call({});
  message["payload"] = R"({"json":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  return message;
}

TEST(ParseBridgeCall, RefusesArgumentsNestedDeeperThanTheLimit) {
  auto deepest_allowed = parse_bridge_call(call_nested(kMaxArgumentDepth), kKey);
  ASSERT_TRUE(deepest_allowed);
  EXPECT_TRUE(std::get<json>(deepest_allowed->args).is_array());

  const std::string refusal =
      "the arguments of `engine_token` are nested more than 128 levels deep";
  for (std::size_t depth : {kMaxArgumentDepth + 1, std::size_t{20000}}) {
    auto refused = parse_bridge_call(call_nested(depth), kKey);
    ASSERT_FALSE(refused) << depth;
    EXPECT_EQ(refused.error().message, refusal);
  }
  json deep_object = call({});
  std::string text = R"({"json":)";
  for (int i = 0; i < 20000; ++i) text += R"({"a":)";
  text += "1" + std::string(20000, '}') + "}";
  deep_object["payload"] = text;
  EXPECT_FALSE(parse_bridge_call(deep_object, kKey));
}

TEST(BridgeOutcome, IsCompactJsonWithMembersInOrder) {
  nlohmann::ordered_json info;
  info["version"] = "0.2.1";
  info["current"] = "0.2.0";
  EXPECT_EQ(bridge_resolution(info),
            R"({"ok":true,"value":{"version":"0.2.1","current":"0.2.0"}})");
  EXPECT_EQ(bridge_rejection("Command x not found"),
            R"({"ok":false,"error":"Command x not found"})");
}

}  // namespace
}  // namespace platform
