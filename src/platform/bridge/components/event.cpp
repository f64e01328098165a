// The event component: pages listen to named events and send them to every
// listener or to the pages of one window or webview.
#include <algorithm>
#include <cctype>

#include "src/platform/bridge/components/resource_table.h"

namespace platform {
namespace {

// Names of letters, digits and "-", "/", ":", "_".
void check_event_name(const ComponentArgs& args, const std::string& name) {
  // The lambda takes unsigned char because std::isalnum is undefined for negative values, which
  // bytes above 127 can be where char is signed. An empty name is refused separately, since all_of
  // is true for an empty range.
  bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
  if (!valid) {
    args.invalid("event", "a name of letters, digits and \"-\", \"/\", \":\" or \"_\" is required");
  }
}

std::string event_name(const ComponentArgs& args) {
  std::string name = args.text("event");
  check_event_name(args, name);
  return name;
}

// The kinds that must come with a label. "Any" and "App" are handled before this list is
// consulted.
constexpr std::string_view kLabelledKinds[] = {"AnyLabel", "Window", "Webview", "WebviewWindow"};

bool labelled(std::string_view kind) {
  return std::find(std::begin(kLabelledKinds), std::end(kLabelledKinds), kind) !=
         std::end(kLabelledKinds);
}

// A target is {kind, label}; a bare text is the label of any kind.
EventTarget target_of(const ComponentArgs& args, const char* key) {
  // A missing or null target gives the default EventTarget, the same value that emit sends to.
  if (!args.has(key)) return {};
  const auto& value = args.value(key);
  if (value.is_string()) return {"AnyLabel", value.get<std::string>()};
  const char* required =
      "{kind: \"Any\" | \"App\"} or {kind: \"AnyLabel\" | \"Window\" | \"Webview\" | "
      "\"WebviewWindow\", label} is required";
  if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string()) {
    args.invalid(key, required);
  }
  EventTarget target{value["kind"].get<std::string>(), ""};
  // These two kinds address no single window, so a label sent along with them is dropped.
  if (target.kind == "Any" || target.kind == "App") return target;
  if (!labelled(target.kind) || !value.contains("label") || !value["label"].is_string()) {
    args.invalid(key, required);
  }
  target.label = value["label"].get<std::string>();
  return target;
}

// Whether a listener registered for `heard` hears an event sent to `sent`.
bool hears(const EventTarget& heard, const EventTarget& sent) {
  // The order of the tests matters: "Any" on either side matches before labels are compared, and
  // "App" meets only "App". After that the labels must be equal. With both labels "main", a
  // "Window" listener misses an event sent to "Webview", while a "WebviewWindow" or "AnyLabel"
  // listener hears it.
  if (heard.kind == "Any" || sent.kind == "Any") return true;
  if (heard.kind == "App" || sent.kind == "App") return heard.kind == sent.kind;
  if (heard.label != sent.label) return false;
  return heard.kind == "AnyLabel" || sent.kind == "AnyLabel" || heard.kind == sent.kind ||
         heard.kind == "WebviewWindow" || sent.kind == "WebviewWindow";
}

void deliver(App& app, const std::string& event, const EventTarget& sent,
             const nlohmann::json& payload) {
  // The matching listeners are copied under the lock and called after it is released, so the
  // state's mutex is not held during window lookups and page delivery. A listener removed in
  // between can still get this one event.
  std::vector<EventListener> reached;
  {
    ComponentState& state = component_state(app);
    std::lock_guard lock(state.mutex);
    for (const auto& listener : state.listeners) {
      if (listener.event == event && hears(listener.target, sent)) reached.push_back(listener);
    }
  }
  for (const auto& listener : reached) {
    auto window = app.get_window(listener.window_label);
    // A listener whose window no longer exists is skipped; the others are still served.
    if (!window) continue;
    window->deliver_to_page(listener.callback,
                            {{"event", event}, {"id", listener.id}, {"payload", payload}});
  }
}

nlohmann::json payload_of(const ComponentArgs& args) {
  // An event sent without a payload reaches the page with payload null, so the member is always
  // there.
  return args.has("payload") ? args.value("payload") : nlohmann::json(nullptr);
}

nlohmann::ordered_json emit(const ComponentCall& call) {
  deliver(call.app, event_name(call.args), EventTarget{}, payload_of(call.args));
  return nullptr;
}

nlohmann::ordered_json emit_to(const ComponentCall& call) {
  // The target is required here because target_of would read a missing one as the default target
  // and the call would act like emit.
  if (!call.args.has("target")) call.args.invalid("target", "a target is required");
  EventTarget target = target_of(call.args, "target");
  deliver(call.app, event_name(call.args), target, payload_of(call.args));
  return nullptr;
}

nlohmann::ordered_json listen(const ComponentCall& call) {
  // All arguments are read before the lock, so an invalid call uses up no listener id.
  EventListener listener;
  listener.event = event_name(call.args);
  listener.target = target_of(call.args, "target");
  listener.callback = call.args.count("handler");
  // Records the window that called, not the target listened to. deliver uses this label to find
  // the page that holds the callback, and forget_page_callbacks uses it to drop the listener.
  listener.window_label = call.caller.window_label;
  ComponentState& state = component_state(call.app);
  std::lock_guard lock(state.mutex);
  // The id is taken and the listener stored under one lock, so two calls at once cannot get the
  // same id.
  listener.id = state.next_listener++;
  state.listeners.push_back(listener);
  return listener.id;
}

nlohmann::ordered_json unlisten(const ComponentCall& call) {
  std::string event = event_name(call.args);
  std::uint32_t id = call.args.count("eventId");
  ComponentState& state = component_state(call.app);
  std::lock_guard lock(state.mutex);
  auto& listeners = state.listeners;
  // Id and event name must both match: if listener 5 is on "saved", a call for 5 on "opened" is an
  // error and removes nothing.
  auto it = std::find_if(listeners.begin(), listeners.end(), [&](const EventListener& listener) {
    return listener.id == id && listener.event == event;
  });
  if (it == listeners.end()) {
    throw ComponentError("no listener " + std::to_string(id) + " of `" + event + "` is registered");
  }
  listeners.erase(it);
  return nullptr;
}

constexpr OperationEntry kOperations[] = {
    {"emit", emit},
    {"emit_to", emit_to},
    {"listen", listen},
    {"unlisten", unlisten},
};

}  // namespace

void forget_page_callbacks(App& app, std::string_view window_label) {
  ComponentState& state = component_state(app);
  std::lock_guard lock(state.mutex);
  // Matches the window that registered, not the target: a listener set by window "a" for events
  // sent to "b" goes when "a" loads another page and stays when "b" does.
  std::erase_if(state.listeners, [&](const EventListener& listener) {
    return listener.window_label == window_label;
  });
}

std::span<const OperationEntry> event_operations() {
  return kOperations;
}

}  // namespace platform
