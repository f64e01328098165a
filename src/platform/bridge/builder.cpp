/*
 * Gathers the program's parts into one AppSpec and hands it to a back end. Each call to plugin
 * adds an entry, while the other setters replace what was set before.
 */
#include "src/platform/bridge/builder.h"

#include <algorithm>
#include <array>

#include "src/platform/bridge/z85.h"
#include "src/platform/fatal.h"

namespace platform {
namespace {

// Components of the shell itself; their commands are not plugins'.
constexpr std::array<std::string_view, 10> kReservedPluginNames = {
    "core", "app", "event", "image", "menu", "path", "resources", "tray", "webview", "window"};

}  // namespace

Builder::Builder() {
  m_spec.invoke_key = make_invoke_key();
}

Builder& Builder::plugin(Plugin plugin) {
  // The router asks for a shell component before it searches the plugins, so a plugin sharing a
  // component's name would not get its commands. The comparison is exact and case-sensitive.
  if (std::find(kReservedPluginNames.begin(), kReservedPluginNames.end(), plugin.name) !=
      kReservedPluginNames.end()) {
    fatal_stop("valid plugin");
  }
  m_spec.plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::access_check(AccessCheck check) {
  m_spec.access_check = std::move(check);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  m_spec.invoke_handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  m_spec.setup = std::move(hook);
  return *this;
}

// Moves the spec out, so the builder is spent afterwards, even when the build fails.
Result<std::unique_ptr<App>> Builder::build(Backend& backend, AppContext context) && {
  return backend.build(std::move(m_spec), std::move(context));
}

}  // namespace platform
