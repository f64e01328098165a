/*
 * Decides who answers a page's command. The access check comes first and can refuse it; a
 * "plugin:" name then goes to a shell component or a registered plugin, and any other name to the
 * program's own handler.
 */
#include "src/platform/bridge/command_router.h"

#include "src/platform/bridge/components/component.h"

namespace platform {
namespace {

// Passes over plugins without a command handler, so calls to them are rejected as not found.
const Plugin* find_plugin(const AppSpec& spec, std::string_view name) {
  for (const auto& plugin : spec.plugins) {
    if (plugin.name == name && plugin.on_command) return &plugin;
  }
  return nullptr;
}

}  // namespace

void route_command(const AppSpec& spec, PendingCommand command) {
  AccessGrant grant;
  if (spec.access_check) {
    auto checked = spec.access_check(AccessRequest{command.name(), command.caller()});
    if (!checked) {
      command.reject(checked.error().message);
      return;
    }
    grant = std::move(*checked);
  }

  // `rest` and the operation handed on are views into this copy, which ends with this function; a
  // handler that works on later must copy the operation.
  const std::string name = command.name();
  constexpr std::string_view kPluginPrefix = "plugin:";
  if (std::string_view(name).starts_with(kPluginPrefix)) {
    std::string_view rest = std::string_view(name).substr(kPluginPrefix.size());
    // "plugin:dialog|open" gives plugin "dialog" and operation "open". Without a bar the whole
    // rest is the plugin name, and the call is rejected below.
    std::size_t bar = rest.find('|');
    std::string plugin_name(rest.substr(0, bar));
    if (auto component = component_handler(plugin_name);
        component && bar != std::string_view::npos) {
      component(std::move(command), rest.substr(bar + 1), grant);
      return;
    }
    const Plugin* plugin = find_plugin(spec, plugin_name);
    if (!plugin || bar == std::string_view::npos) {
      command.reject("plugin " + plugin_name + " not found");
      return;
    }
    plugin->on_command(std::move(command), rest.substr(bar + 1), grant);
    return;
  }

  // The dispatcher may drop the call unanswered; the bridge then answers it.
  std::shared_ptr<Reply> reply = command.reply();
  bool handled = spec.invoke_handler && spec.invoke_handler(std::move(command));
  if (!handled) reply->reject("Command " + name + " not found");
}

}  // namespace platform
