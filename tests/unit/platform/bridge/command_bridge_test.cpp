#include <gtest/gtest.h>

#include "src/platform/bridge/builder.h"
#include "src/platform/bridge/plugins.h"
#include "src/platform/fake/app.h"

namespace platform {
namespace {

AppSpec spec_with(InvokeHandler handler, AccessCheck check = {}) {
  AppSpec spec;
  spec.plugins = {url_opener_plugin(), message_dialog_plugin()};
  spec.invoke_handler = std::move(handler);
  spec.access_check = std::move(check);
  return spec;
}

AccessCheck opener_scope_check() {
  return [](const AccessRequest&) -> Result<AccessGrant> {
    AccessGrant grant;
    grant.scope_allow = nlohmann::json::array(
        {{{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}});
    return grant;
  };
}

TEST(CommandBridge, HandsCallsToTheDispatcherWithTheirCaller) {
  std::vector<std::string> seen;
  FakeApp app(spec_with([&](PendingCommand command) {
                seen.push_back(command.name() + " " + command.caller().window_label + " " +
                               command.caller().frame_url);
                command.resolve({{"ok", true}});
                command.resolve("late");  // a second answer is ignored
                command.reject("later");
                return true;
              }),
              {});
  auto answer = app.invoke("engine_token", nlohmann::json::object(),
                           {"main", "main", "http://127.0.0.1:47821/app/"});
  EXPECT_EQ(seen, std::vector<std::string>{"engine_token main http://127.0.0.1:47821/app/"});
  EXPECT_EQ(answer->answers, 1);
  EXPECT_EQ(answer->resolved, (nlohmann::json{{"ok", true}}));
}

TEST(CommandBridge, KeepsTheOrderOfAnAnswersMembers) {
  FakeApp app(spec_with([](PendingCommand command) {
                nlohmann::ordered_json info;
                info["version"] = "0.2.1";
                info["current"] = "0.2.0";
                info["notes"] = nullptr;
                command.resolve(std::move(info));
                return true;
              }),
              {});
  EXPECT_EQ(app.invoke("check_update", nlohmann::json::object())->resolved_text,
            R"({"version":"0.2.1","current":"0.2.0","notes":null})");
}

TEST(CommandBridge, AnswersACallTheDispatcherDropped) {
  FakeApp app(spec_with([](PendingCommand) { return false; }), {});
  auto answer = app.invoke("Engine_token", nlohmann::json::object());
  EXPECT_EQ(answer->answers, 1);
  EXPECT_EQ(answer->rejected, "Command Engine_token not found");
}

TEST(CommandBridge, ARefusedCallNeverReachesAHandler) {
  int handled = 0;
  AccessCheck refuse = [](const AccessRequest& request) -> Result<AccessGrant> {
    return fail(Error::Code::Refused, "Command " + request.command + " not allowed by ACL");
  };
  FakeApp app(spec_with(
                  [&](PendingCommand) {
                    ++handled;
                    return true;
                  },
                  refuse),
              {});
  auto own = app.invoke("check_update", nlohmann::json::object());
  auto opener =
      app.invoke("plugin:opener|open_url", nlohmann::json{{"url", "https://example.org/"}});
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(own->rejected, "Command check_update not allowed by ACL");
  EXPECT_EQ(opener->rejected, "Command plugin:opener|open_url not allowed by ACL");
  EXPECT_TRUE(app.urls_opened.empty());
}

TEST(CommandBridge, AnUnknownPluginOrOperationIsNotFound) {
  FakeApp app(spec_with([](PendingCommand) { return true; }), {});
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:nosuch|run", "plugin nosuch not found"},
      {"plugin:window", "plugin window not found"},
      // The shell's own component answers only the operations it has.
      {"plugin:window|close", "Command plugin:window|close not found"},
  };
  for (const auto& [key, rejection] : cases) {
    EXPECT_EQ(app.invoke(key, nlohmann::json::object())->rejected, rejection) << key;
  }
}

TEST(UrlOpener, OpensOnlyAddressesInItsScope) {
  FakeApp app(spec_with([](PendingCommand) { return false; }, opener_scope_check()), {});
  struct Case {
    std::string url;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"https://example.org/a?b#c", true},  {"http://127.0.0.1/", true},
      {"mailto:someone@example.org", true}, {"tel:+441234", true},
      {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
  };
  for (const auto& c : cases) {
    app.urls_opened.clear();
    auto answer = app.invoke("plugin:opener|open_url", nlohmann::json{{"url", c.url}});
    EXPECT_EQ(answer->answers, 1) << c.url;
    if (c.opened) {
      EXPECT_EQ(app.urls_opened, std::vector<std::string>{c.url});
      EXPECT_EQ(answer->resolved, nlohmann::json(nullptr));
    } else {
      EXPECT_TRUE(app.urls_opened.empty()) << c.url;
      EXPECT_EQ(answer->rejected, "Not allowed to open url " + c.url);
    }
  }
}

TEST(UrlOpener, PassesTheDesktopsRefusalOn) {
  FakeApp app(spec_with([](PendingCommand) { return false; }, opener_scope_check()), {});
  app.script.open_url_error = fail(Error::Code::Io, "no handler for https");
  auto answer =
      app.invoke("plugin:opener|open_url", nlohmann::json{{"url", "https://example.org/"}});
  EXPECT_EQ(answer->rejected, "no handler for https");
  EXPECT_EQ(app.invoke("plugin:opener|open_url", nlohmann::json::object())->answers, 1);
}

TEST(MessageDialog, ConfirmAnswersWithTheButtonChosen) {
  AppContext context;
  context.product_name = "Velmo Quillanthorpe";
  FakeApp app(spec_with([](PendingCommand) { return false; }), context);
  app.script.dialog_answers = {DialogAnswer::Cancel, DialogAnswer::Ok};
  auto cancelled = app.invoke("plugin:dialog|message",
                              nlohmann::json{{"message", "Delete?"}, {"buttons", "OkCancel"}});
  auto confirmed = app.invoke("plugin:dialog|message",
                              nlohmann::json{{"message", "Keep?"}, {"buttons", "OkCancel"}});
  auto alerted = app.invoke("plugin:dialog|message", nlohmann::json{{"message", "Saved"}});
  EXPECT_EQ(cancelled->answers, 0);  // shown from the loop, not inside the call
  app.run_tasks();
  EXPECT_EQ(cancelled->resolved, "Cancel");
  EXPECT_EQ(confirmed->resolved, "Ok");
  EXPECT_EQ(alerted->resolved, "Ok");
  ASSERT_EQ(app.dialogs_shown.size(), 3u);
  EXPECT_EQ(app.dialogs_shown[0].title, "Velmo Quillanthorpe");
  EXPECT_EQ(app.dialogs_shown[0].text, "Delete?");
  EXPECT_EQ(app.dialogs_shown[0].ok_label, "OK");
  EXPECT_EQ(app.dialogs_shown[2].cancel_label, "");
}

TEST(BuilderDeathTest, AReservedPluginNameIsAFatalStop) {
  Builder builder;
  builder.plugin(url_opener_plugin()).plugin(message_dialog_plugin()).plugin(updater_plugin());
  EXPECT_EXIT(builder.plugin(Plugin{"window", {}, {}, {}}), testing::ExitedWithCode(101),
              "valid plugin");
}

TEST(Builder, StartsWithAFreshInvokeKey) {
  Builder first;
  Builder second;
  EXPECT_EQ(first.spec().invoke_key.size(), 20u);
  EXPECT_NE(first.spec().invoke_key, second.spec().invoke_key);
}

}  // namespace
}  // namespace platform
