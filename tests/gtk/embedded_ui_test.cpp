// The built interface from the program's own table, served under the shell's
// scheme to a real view: every script and the style sheet arrive decompressed
// and the page renders.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <mutex>

#include "config/asset_table.h"
#include "gtk/support/desktop_home.h"
#include "gtk/support/gtk_loop.h"
#include "src/platform/bridge/builder.h"
#include "src/platform/bridge/shell_scheme.h"
#include "src/platform/gtk/app.h"

namespace platform {
namespace {

TEST(EmbeddedInterface, RendersFromTheShellScheme) {
  // WebKit's storage goes to a folder of this test's, not the user's.
  test_support::DesktopHome home;
  home.use_in_this_process();
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  std::mutex mutex;
  std::optional<CallerInfo> caller;
  AppSpec spec;
  spec.invoke_key = Builder().spec().invoke_key;
  // The interface asks the shell for the token when its address has none.
  spec.invoke_handler = [&](PendingCommand command) {
    if (command.name() != "engine_token") return false;
    {
      std::lock_guard lock(mutex);
      caller = command.caller();
    }
    command.resolve(nullptr);
    return true;
  };
  AppContext context;
  context.assets = std::make_shared<velmo_quillanthorpe::EmbeddedAssets>(
      velmo_quillanthorpe::embedded_asset_table());
  GtkApp app(std::move(spec), std::move(context), {}, nullptr);

  WindowOptions options;
  options.label = "main";
  options.url = std::string(SHELL_ORIGIN) + "/";
  options.inner_size = {1200, 800};
  ASSERT_TRUE(app.create_window(options));
  ASSERT_TRUE(test_support::run_until([&] {
    std::lock_guard lock(mutex);
    return caller.has_value();
  }));
  EXPECT_EQ(caller->frame_url.rfind(std::string(SHELL_ORIGIN) + "/", 0), 0u) << caller->frame_url;
}

}  // namespace
}  // namespace platform
