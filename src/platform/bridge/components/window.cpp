// The window component: the read-only queries of a window (the caller's own
// unless `label` names another), the screens, and toggling maximize.
#include "src/platform/bridge/components/component.h"

namespace platform {
namespace {

// Most queries here come through this function, so an unknown label gives the same error in all of
// them. The default is the caller's window label, where the webview component takes the webview
// label.
std::shared_ptr<Window> window_arg(const ComponentCall& call) {
  std::string label = call.args.optional_text("label").value_or(call.caller.window_label);
  auto window = call.app.get_window(label);
  if (!window) throw ComponentError("no window has the label `" + label + "`");
  return window;
}

// Fetches the window's whole set of facts for one query. Nothing is cached, so two queries, say
// inner_position and inner_size, may describe different moments if the window changes between
// them.
WindowFacts facts(const ComponentCall& call) {
  return take(window_arg(call)->facts());
}

// Answers labels only, as an array that is empty when there are no windows; a page passes one back
// as `label` to ask about that window.
nlohmann::ordered_json get_all_windows(const ComponentCall& call) {
  auto labels = nlohmann::ordered_json::array();
  for (const auto& window : call.app.windows()) labels.push_back(window->label());
  return labels;
}

nlohmann::ordered_json title(const ComponentCall& call) {
  return facts(call).title;
}

// Null when the window's theme is not known; any theme other than Dark is answered as `light`.
nlohmann::ordered_json theme(const ComponentCall& call) {
  auto theme = facts(call).theme;
  if (!theme) return nullptr;
  return *theme == Theme::Dark ? "dark" : "light";
}

nlohmann::ordered_json scale_factor(const ComponentCall& call) {
  return facts(call).scale_factor;
}

nlohmann::ordered_json inner_position(const ComponentCall& call) {
  return position_json(facts(call).inner_position);
}

nlohmann::ordered_json inner_size(const ComponentCall& call) {
  return size_json(facts(call).inner_size);
}

nlohmann::ordered_json outer_position(const ComponentCall& call) {
  return position_json(facts(call).outer_position);
}

nlohmann::ordered_json outer_size(const ComponentCall& call) {
  return size_json(facts(call).outer_size);
}

// Android's activities and iOS's scenes have no counterpart here.
nlohmann::ordered_json no_such_thing(const ComponentCall& call) {
  // The label is still looked up, so an unknown window is an error and not null.
  window_arg(call);
  return nullptr;
}

// Concerns the whole desktop, so `label` is not read. An unknown position is an error here, not
// null.
nlohmann::ordered_json cursor_position(const ComponentCall& call) {
  auto position = call.app.cursor_position();
  if (!position) throw ComponentError("the pointer's position is unknown");
  return position_json(*position);
}

nlohmann::ordered_json current_monitor(const ComponentCall& call) {
  return monitor_json(facts(call).monitor);
}

// Asks the App and not a window, unlike current_monitor().
nlohmann::ordered_json primary_monitor(const ComponentCall& call) {
  return monitor_json(call.app.primary_monitor());
}

nlohmann::ordered_json available_monitors(const ComponentCall& call) {
  auto monitors = nlohmann::ordered_json::array();
  for (const auto& monitor : call.app.monitors()) monitors.push_back(monitor_json(monitor));
  return monitors;
}

// Answers the first monitor in the App's list that contains the point, or null when none does.
// Where monitors overlap, as mirrored ones do, the list's order decides.
nlohmann::ordered_json monitor_from_point(const ComponentCall& call) {
  double x = call.args.number("x");
  double y = call.args.number("y");
  for (const auto& monitor : call.app.monitors()) {
    // Left and top edges belong to a monitor, right and bottom edges do not, so neighbours never
    // both claim a point. With one monitor at x 0, 1920 wide, and the next at 1920, x 1919.5 falls
    // on the first and x 1920 on the second. The sums are made in double, which also suits
    // monitors at negative positions.
    if (x >= monitor.position.x && y >= monitor.position.y &&
        x < double(monitor.position.x) + monitor.size.width &&
        y < double(monitor.position.y) + monitor.size.height) {
      return monitor_json(monitor);
    }
  }
  return nullptr;
}

// One query for all the yes-or-no facts. The member is a template argument, so each use in the
// table below becomes a plain function of its own with the signature the other operations have.
template <bool WindowFacts::*Member>
nlohmann::ordered_json flag(const ComponentCall& call) {
  return facts(call).*Member;
}

// The only operation here that changes a window; the rest only read.
nlohmann::ordered_json toggle_maximize(const ComponentCall& call) {
  check(window_arg(call)->toggle_maximize());
  return nullptr;
}

// A new yes-or-no fact needs only a bool member of WindowFacts and a row with flag<> here.
constexpr OperationEntry kOperations[] = {
    {"get_all_windows", get_all_windows},
    {"title", title},
    {"theme", theme},
    {"scale_factor", scale_factor},
    {"inner_position", inner_position},
    {"inner_size", inner_size},
    {"outer_position", outer_position},
    {"outer_size", outer_size},
    {"activity_name", no_such_thing},
    {"scene_identifier", no_such_thing},
    {"cursor_position", cursor_position},
    {"current_monitor", current_monitor},
    {"primary_monitor", primary_monitor},
    {"available_monitors", available_monitors},
    {"monitor_from_point", monitor_from_point},
    {"is_always_on_top", flag<&WindowFacts::always_on_top>},
    {"is_closable", flag<&WindowFacts::closable>},
    {"is_decorated", flag<&WindowFacts::decorated>},
    {"is_enabled", flag<&WindowFacts::enabled>},
    {"is_focused", flag<&WindowFacts::focused>},
    {"is_fullscreen", flag<&WindowFacts::fullscreen>},
    {"is_maximizable", flag<&WindowFacts::maximizable>},
    {"is_maximized", flag<&WindowFacts::maximized>},
    {"is_minimizable", flag<&WindowFacts::minimizable>},
    {"is_minimized", flag<&WindowFacts::minimized>},
    {"is_resizable", flag<&WindowFacts::resizable>},
    {"is_visible", flag<&WindowFacts::visible>},
    {"toggle_maximize", toggle_maximize},
};

}  // namespace

std::span<const OperationEntry> window_operations() {
  return kOperations;
}

}  // namespace platform
