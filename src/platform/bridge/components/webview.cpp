// The webview component: every window holds one webview of the same label,
// which fills it.
#include "src/platform/bridge/components/component.h"

namespace platform {
namespace {

// Without a `label` the caller's own webview is meant. The lookup goes through the windows, which
// works because a window and its webview have the same label.
std::shared_ptr<Window> webview_arg(const ComponentCall& call) {
  std::string label = call.args.optional_text("label").value_or(call.caller.webview_label);
  auto window = call.app.get_window(label);
  if (!window) throw ComponentError("no webview has the label `" + label + "`");
  return window;
}

// Both fields carry the same label, since each window stands for its one webview.
nlohmann::ordered_json get_all_webviews(const ComponentCall& call) {
  auto webviews = nlohmann::ordered_json::array();
  for (const auto& window : call.app.windows()) {
    webviews.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
  }
  return webviews;
}

// The webview's place and size are part of the window's facts, which are asked for anew on each
// call.
nlohmann::ordered_json webview_position(const ComponentCall& call) {
  return position_json(take(webview_arg(call)->facts()).webview_position);
}

nlohmann::ordered_json webview_size(const ComponentCall& call) {
  return size_json(take(webview_arg(call)->facts()).webview_size);
}

nlohmann::ordered_json toggle_devtools(const ComponentCall& call) {
  check(webview_arg(call)->toggle_devtools());
  return nullptr;
}

constexpr OperationEntry kOperations[] = {
    {"get_all_webviews", get_all_webviews},
    {"webview_position", webview_position},
    {"webview_size", webview_size},
    {"toggle_devtools", toggle_devtools},
};

}  // namespace

// The span refers to a constant array that lasts as long as the program, so it may be kept.
std::span<const OperationEntry> webview_operations() {
  return kOperations;
}

}  // namespace platform
