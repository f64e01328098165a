#include "config/shell/context.h"

#include "config/window_icon.h"

namespace velmo_quillanthorpe {

void build_app_context(ShellContext& context, const AssetTable& assets) {
  context.config = make_shell_config();
  context.assets = std::make_shared<EmbeddedAssets>(assets);
  context.window_icon = program_window_icon();
  context.package = make_shell_package();
  context.manifests = build_permission_manifests();
  context.access = std::make_shared<const AccessTable>(build_access_table(context.manifests));
}

void context_thread_body(ShellContext& context, const AssetTable& assets) {
  build_app_context(context, assets);
}

platform::AppContext make_app_context(const ShellContext& context) {
  platform::AppContext app;
  app.product_name = context.config.product_name;
  app.version = context.package.version.to_string();
  app.identifier = context.config.identifier;
  for (const auto& [name, settings] : context.config.plugins) {
    app.plugin_config.emplace(name, nlohmann::json(settings));
  }
  app.default_window_icon = context.window_icon;
  app.assets = context.assets;
  return app;
}

}  // namespace velmo_quillanthorpe
