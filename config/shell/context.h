#pragma once

#include <memory>
#include <optional>

#include "config/access_table.h"
#include "config/asset_table.h"
#include "config/permission_manifests.h"
#include "config/shell/config.h"
#include "config/shell/package.h"
#include "src/platform/app.h"
#include "src/platform/image.h"

namespace velmo_quillanthorpe {

// Everything the application shell is built from, made once at start on the
// context-creation thread and read-only afterwards.
struct ShellContext {
  ShellConfig config;
  // The embedded web files, served under the shell's scheme.
  std::shared_ptr<platform::AssetProvider> assets;
  // The tray icon; absent when the program's icon could not be read.
  std::optional<platform::RgbaImage> window_icon;
  ShellPackage package;
  // The access data: the permission manifests and the capability table
  // resolved from them, which the command bridge checks every call against.
  PermissionManifests manifests;
  std::shared_ptr<const AccessTable> access;
};

// Fills `context`: the configuration, the asset provider over its own copy of
// `assets`, the window icon, the package description.
void build_app_context(ShellContext& context, const AssetTable& assets);

// The body of the context-creation thread.
void context_thread_body(ShellContext& context, const AssetTable& assets);

// What the application shell's builder takes from the finished context.
platform::AppContext make_app_context(const ShellContext& context);

}  // namespace velmo_quillanthorpe
