// The build-time context as the Windows program makes it: the embedded web
// files decompressed by the cross-built brotli, the window icon read from the
// program's icon resource, and the settings the updater reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/asset_table.h"
#include "config/shell/context.h"
#include "tests/windows/support/helpers.h"

namespace velmo_quillanthorpe {
namespace {

class ShellContextTest : public ::testing::Test {
 protected:
  void SetUp() override { context_thread_body(context, embedded_asset_table()); }
  ShellContext context;
};

TEST_F(ShellContextTest, ServesTheBuiltWebInterface) {
  const auto page = context.assets->get("/index.html");
  ASSERT_TRUE(page);
  const std::string expected = platform::testing_windows::read_whole(
      std::filesystem::path(VQ_WINDOWS_WEB_DIST) / "index.html");
  EXPECT_EQ(std::string(page->begin(), page->end()), expected);
  EXPECT_FALSE(context.assets->get("index.html"));  // keys are absolute paths
  EXPECT_FALSE(context.assets->csp_hashes("/index.html").empty());
}

TEST_F(ShellContextTest, TakesTheWindowIconFromTheIconResource) {
  ASSERT_TRUE(context.window_icon);
  EXPECT_EQ(context.window_icon->width, 32u);
  EXPECT_EQ(context.window_icon->height, 32u);
  EXPECT_EQ(context.window_icon->rgba.size(), 32u * 32u * 4u);
}

TEST_F(ShellContextTest, HandsTheUpdaterItsSettings) {
  const platform::AppContext app = make_app_context(context);
  EXPECT_EQ(app.product_name, "Velmo Quillanthorpe");
  EXPECT_EQ(app.version, "0.2.0");
  ASSERT_EQ(app.plugin_config.count("updater"), 1u);
  const auto& updater = app.plugin_config.at("updater");
  EXPECT_EQ(updater.at("windows").at("installMode"), "passive");
  EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
  ASSERT_TRUE(context.access);
  EXPECT_FALSE(context.access->allowed.empty());
}

}  // namespace
}  // namespace velmo_quillanthorpe
