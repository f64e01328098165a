#include "config/permission_manifests.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace velmo_quillanthorpe {
namespace {

using Names = std::initializer_list<std::string_view>;

// One component of the application shell: its operations, the ones its
// default set allows first; `default_count` of them are in that set (0: all).
struct ComponentOperations {
  std::string_view key;
  Names operations;
  std::size_t default_count = 0;
};

const ComponentOperations kComponents[] = {
    {"core:app",
     {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener",
      "remove_listener", "supports_multiple_windows", "hide", "show", "exit", "set_theme",
      "set_dock_visibility", "default_window_icon", "list_data_stores", "remove_data_store",
      "list_profiles", "remove_profile"},
     8},
    {"core:event", {"emit", "emit_to", "listen", "unlisten"}, 0},
    {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}, 0},
    {"core:menu",
     {"new",
      "create_default",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "is_checked",
      "set_checked",
      "set_accelerator",
      "set_icon",
      "popup",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_macos_window_menu",
      "set_as_macos_help_menu"},
     0},
    {"core:path",
     {"join", "normalize", "resolve", "dirname", "extname", "basename", "is_absolute",
      "resolve_directory", "resolve_program"},
     0},
    {"core:resources", {"close"}, 0},
    {"core:tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_from_native",
      "set_icon_as_template", "set_template_icon", "set_template_icon_from_native", "set_menu",
      "show_menu", "set_show_menu_on_left_click", "set_show_menu_on_right_click", "set_title",
      "set_tooltip", "set_visible", "set_temp_dir_path"},
     0},
    {"core:webview",
     {"get_all_webviews", "webview_position", "webview_size", "toggle_devtools", "create_webview",
      "create_webview_window", "close", "set_size", "set_position", "set_focus", "hide", "show",
      "reparent", "set_zoom", "set_background_color", "clear_browsing_data", "print", "navigate"},
     4},
    {"core:window",
     {"get_all_windows",
      "title",
      "theme",
      "scale_factor",
      "inner_position",
      "inner_size",
      "outer_position",
      "outer_size",
      "activity_name",
      "scene_identifier",
      "cursor_position",
      "current_monitor",
      "primary_monitor",
      "available_monitors",
      "monitor_from_point",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "toggle_maximize",
      "create",
      "close",
      "destroy",
      "show",
      "hide",
      "set_focus",
      "set_position",
      "set_size",
      "set_min_size",
      "set_max_size",
      "set_size_constraints",
      "set_title",
      "maximize",
      "unmaximize",
      "minimize",
      "unminimize",
      "center",
      "set_resizable",
      "set_maximizable",
      "set_minimizable",
      "set_closable",
      "set_decorations",
      "set_shadow",
      "set_effects",
      "set_always_on_top",
      "set_always_on_bottom",
      "set_visible_on_all_workspaces",
      "set_content_protected",
      "set_fullscreen",
      "set_simple_fullscreen",
      "set_skip_taskbar",
      "set_cursor_grab",
      "set_cursor_visible",
      "set_cursor_icon",
      "set_cursor_position",
      "set_ignore_cursor_events",
      "set_icon",
      "set_progress_bar",
      "set_badge_count",
      "set_badge_label",
      "set_overlay_icon",
      "set_theme",
      "set_title_bar_style",
      "set_background_color",
      "set_enabled",
      "set_focusable",
      "request_user_attention",
      "start_dragging",
      "start_resize_dragging",
      "set_zoom",
      "set_traffic_light_position"},
     28},
    {"dialog", {"message", "save", "open"}, 0},
    {"opener", {"open_url", "reveal_item_in_dir", "open_path"}, 2},
    {"process", {"exit", "restart"}, 0},
    {"updater", {"check", "download", "install", "download_and_install"}, 0},
};

// The components whose default sets the shell core's default set stands for, in order.
constexpr std::string_view kCoreDefaults[] = {"core:path",      "core:event", "core:window",
                                              "core:webview",   "core:app",   "core:image",
                                              "core:resources", "core:menu",  "core:tray"};

std::string dashed(std::string_view operation) {
  std::string out(operation);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

void add(PermissionManifest& manifest, Permission permission) {
  std::string identifier = permission.identifier;
  manifest.permissions.emplace(std::move(identifier), std::move(permission));
}

// The allow and deny permission of one operation.
void add_operation(PermissionManifest& manifest, std::string_view operation,
                   std::string_view name = {}) {
  const std::string suffix = dashed(name.empty() ? operation : name);
  add(manifest, {"allow-" + suffix, {std::string(operation)}, {}, std::nullopt});
  add(manifest, {"deny-" + suffix, {}, {std::string(operation)}, std::nullopt});
}

PermissionManifest own_manifest() {
  PermissionManifest manifest;
  for (std::string_view command :
       {"check_update", "engine_token", "install_update", "set_tray_activity"})
    add_operation(manifest, command);
  return manifest;
}

PermissionManifest component_manifest(const ComponentOperations& component) {
  PermissionManifest manifest;
  for (std::string_view operation : component.operations) add_operation(manifest, operation);
  std::vector<PermissionRef> defaults;
  const std::size_t granted =
      component.default_count ? component.default_count : component.operations.size();
  for (std::string_view operation : std::span(component.operations.begin(), granted))
    defaults.push_back({"", "allow-" + dashed(operation)});
  manifest.default_set = std::move(defaults);
  return manifest;
}

}  // namespace

AccessScope OpenerUrlScope() {
  AccessScope scope;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"})
    scope.allow.push_back({{"url", url}});
  return scope;
}

std::string_view component_of(std::string_view manifest_key) {
  const std::size_t colon = manifest_key.find(':');
  return colon == std::string_view::npos ? manifest_key : manifest_key.substr(colon + 1);
}

PermissionManifests build_permission_manifests() {
  PermissionManifests manifests;
  manifests.emplace(OWN_MANIFEST_KEY, own_manifest());

  PermissionManifest core;
  core.default_set.emplace();
  for (std::string_view key : kCoreDefaults)
    core.default_set->push_back({std::string(key), "default"});
  manifests.emplace("core", std::move(core));

  for (const ComponentOperations& component : kComponents)
    manifests.emplace(component.key, component_manifest(component));

  // Asking and confirming are forms of the message dialog.
  PermissionManifest& dialog = manifests.at("dialog");
  add_operation(dialog, "message", "ask");
  add_operation(dialog, "message", "confirm");

  PermissionManifest& opener = manifests.at("opener");
  add(opener, {"allow-default-urls", {}, {}, OpenerUrlScope()});
  opener.default_set->push_back({"", "allow-default-urls"});
  return manifests;
}

}  // namespace velmo_quillanthorpe
