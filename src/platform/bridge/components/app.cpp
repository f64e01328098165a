// The application component: what the program is, and listeners of
// application events (which this platform never raises).
#include <algorithm>

#include "src/platform/bridge/components/resource_table.h"

namespace platform {
namespace {

nlohmann::ordered_json version(const ComponentCall& call) {
  return call.app.context().version;
}

nlohmann::ordered_json name(const ComponentCall& call) {
  return call.app.context().product_name;
}

// Takes no state from the call: the value is fixed when the program is built, unlike version,
// which comes from the app's context.
nlohmann::ordered_json shell_version(const ComponentCall&) {
  return VQ_SHELL_VERSION;
}

nlohmann::ordered_json identifier(const ComponentCall& call) {
  return call.app.context().identifier;
}

nlohmann::ordered_json bundle_type(const ComponentCall& call) {
  // The optional is turned into JSON by hand, so a program without a bundle type answers null
  // rather than failing.
  auto kind = call.app.bundle_type();
  return kind ? nlohmann::ordered_json(*kind) : nlohmann::ordered_json(nullptr);
}

// Duplicates are kept: registering the same event and handler twice stores two entries, and each
// remove_listener call takes out one of them.
nlohmann::ordered_json register_listener(const ComponentCall& call) {
  std::string event = call.args.text("event");
  std::uint64_t handler = call.args.count("handler");
  ComponentState& state = component_state(call.app);
  // Both arguments are read before the lock is taken, so a call with a bad argument is rejected
  // without touching the shared list.
  std::lock_guard lock(state.mutex);
  state.app_listeners.emplace_back(std::move(event), handler);
  return nullptr;
}

nlohmann::ordered_json remove_listener(const ComponentCall& call) {
  // The pair has the element type of app_listeners, so std::find compares event and handler
  // together. With ("x", 7) registered, removing ("x", 8) is an error and leaves the entry in
  // place.
  std::pair<std::string, std::uint64_t> listener{call.args.text("event"),
                                                 call.args.count("handler")};
  ComponentState& state = component_state(call.app);
  std::lock_guard lock(state.mutex);
  auto& listeners = state.app_listeners;
  auto it = std::find(listeners.begin(), listeners.end(), listener);
  if (it == listeners.end()) {
    throw ComponentError("no listener " + std::to_string(listener.second) + " of `" +
                         listener.first + "` is registered");
  }
  listeners.erase(it);
  return nullptr;
}

nlohmann::ordered_json supports_multiple_windows(const ComponentCall&) {
  return true;
}

// Maps the operation text of a call to its function. A function left out of this table cannot be
// called by a page.
constexpr OperationEntry kOperations[] = {
    {"version", version},
    {"name", name},
    {"shell_version", shell_version},
    {"identifier", identifier},
    {"bundle_type", bundle_type},
    {"register_listener", register_listener},
    {"remove_listener", remove_listener},
    {"supports_multiple_windows", supports_multiple_windows},
};

}  // namespace

std::span<const OperationEntry> app_operations() {
  return kOperations;
}

}  // namespace platform
