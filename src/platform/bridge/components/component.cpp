/*
 * Turns a page's call to a built-in component into one function call and one answer.
 * component_handler picks a component's operation table, answer_component_call finds the operation
 * in it and wraps the call's arguments in ComponentArgs, and the operation's return value or
 * exception becomes the resolve or reject. Operations therefore report failure by throwing, which
 * check and the argument readers do for them. The JSON helpers at the end give several components
 * the same shape for positions, sizes and monitors.
 */
#include "src/platform/bridge/components/component.h"

#include <cmath>
#include <limits>

namespace platform {

ComponentArgs::ComponentArgs(const CommandArgs& args, std::string_view operation)
    : m_operation(operation) {
  // A binary body has no named arguments: m_json stays on the empty object, so every named lookup
  // finds nothing and the operation must ask raw_bytes() instead.
  if (const auto* raw = std::get_if<std::vector<std::uint8_t>>(&args)) {
    m_raw = raw;
    return;
  }
  const auto& json = std::get<nlohmann::json>(args);
  // Null arguments count as an empty object, so operations without arguments can be called with
  // none. Any other non-object is refused here, which is what lets find() search m_json as an
  // object.
  if (json.is_null()) return;
  if (!json.is_object()) {
    throw ComponentError("invalid args for command `" + m_operation +
                         "`: an object of named arguments is required");
  }
  // Only a pointer is kept, as with m_raw above, so the CommandArgs must outlive this object.
  m_json = &json;
}

const nlohmann::json* ComponentArgs::find(const char* key) const {
  auto it = m_json->find(key);
  // A member that is null counts as missing. All readers go through here, so {"text": null} and {}
  // behave alike: optional_text gives nullopt for both and text throws for both.
  return it == m_json->end() || it->is_null() ? nullptr : &*it;
}

void ComponentArgs::invalid(const char* key, std::string_view required) const {
  throw ComponentError("invalid args `" + std::string(key) + "` for command `" + m_operation +
                       "`: " + std::string(required));
}

bool ComponentArgs::has(const char* key) const {
  return find(key) != nullptr;
}

const nlohmann::json& ComponentArgs::value(const char* key) const {
  const auto* found = find(key);
  if (!found) invalid(key, "a value is required");
  return *found;
}

std::string ComponentArgs::text(const char* key) const {
  const auto* found = find(key);
  if (!found || !found->is_string()) invalid(key, "a text is required");
  return found->get<std::string>();
}

std::optional<std::string> ComponentArgs::optional_text(const char* key) const {
  // Only absence gives nullopt. A value of the wrong type still throws, from text().
  if (!has(key)) return std::nullopt;
  return text(key);
}

bool ComponentArgs::flag(const char* key) const {
  const auto* found = find(key);
  if (!found || !found->is_boolean()) invalid(key, "true or false is required");
  return found->get<bool>();
}

std::optional<bool> ComponentArgs::optional_flag(const char* key) const {
  if (!has(key)) return std::nullopt;
  return flag(key);
}

double ComponentArgs::number(const char* key) const {
  const auto* found = find(key);
  if (!found || !found->is_number()) invalid(key, "a number is required");
  double value = found->get<double>();
  if (!std::isfinite(value)) invalid(key, "a finite number is required");
  return value;
}

// The range is tested on the signed 64-bit value. Unsigned JSON integers of 2^63 or more turn
// negative in that conversion and fail the first test, 4294967296 fails the second, and 4294967295
// passes. A value parsed as 3.0 is a floating-point number and is refused.
std::uint32_t ComponentArgs::count(const char* key) const {
  const auto* found = find(key);
  if (!found || !found->is_number_integer() || found->get<std::int64_t>() < 0 ||
      found->get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    invalid(key, "a whole number from 0 to 4294967295 is required");
  }
  return static_cast<std::uint32_t>(found->get<std::int64_t>());
}

std::uint32_t ComponentArgs::rid(const char* key) const {
  // Tested apart from count() so that a missing id gets its own message; a mistyped one gets
  // count()'s.
  if (!has(key)) invalid(key, "a resource id is required");
  return count(key);
}

std::vector<std::string> ComponentArgs::texts(const char* key) const {
  const auto* found = find(key);
  if (!found || !found->is_array()) invalid(key, "a list of texts is required");
  std::vector<std::string> out;
  for (const auto& entry : *found) {
    // One wrong entry fails the whole call; no partial list is returned.
    if (!entry.is_string()) invalid(key, "a list of texts is required");
    out.push_back(entry.get<std::string>());
  }
  return out;
}

std::vector<std::uint8_t> ComponentArgs::bytes(const char* key) const {
  const auto* found = find(key);
  if (!found || !found->is_array()) invalid(key, "a list of bytes (0 to 255) is required");
  std::vector<std::uint8_t> out;
  out.reserve(found->size());
  for (const auto& entry : *found) {
    // The parser stores non-negative integers as unsigned, so -1 and 1.0 fail the type test and
    // 256 fails the range test before the narrowing cast.
    if (!entry.is_number_unsigned() || entry.get<std::uint64_t>() > 255)
      invalid(key, "a list of bytes (0 to 255) is required");
    out.push_back(static_cast<std::uint8_t>(entry.get<std::uint64_t>()));
  }
  return out;
}

void answer_component_call(PendingCommand command, std::string_view operation,
                           std::span<const OperationEntry> operations) {
  for (const auto& entry : operations) {
    if (entry.name != operation) continue;
    nlohmann::ordered_json answer;
    // The arguments are wrapped inside the try, so a body of the wrong shape is rejected in the
    // same way as a failure in the operation.
    try {
      ComponentArgs args(command.args(), operation);
      answer = entry.run(ComponentCall{command.app(), args, command.caller()});
    } catch (const std::exception& error) {
      command.reject(error.what());
      return;
    }
    // Stands outside the try, so a failure while resolving is not followed by a second answer
    // through reject.
    command.resolve(std::move(answer));
    return;
  }
  command.reject("Command " + command.name() + " not found");
}

void check(const Result<void>& done) {
  if (!done) throw ComponentError(done.error().message);
}

// The returned handler holds only a plain function pointer to the table getter, so it depends on
// nothing from this call. It does not look at the AccessGrant it receives.
PluginCommandHandler component_handler(std::string_view component) {
  using Table = std::span<const OperationEntry> (*)();
  static constexpr std::pair<std::string_view, Table> kComponents[] = {
      {"app", app_operations},       {"event", event_operations},
      {"image", image_operations},   {"menu", menu_operations},
      {"path", path_operations},     {"resources", resources_operations},
      {"tray", tray_operations},     {"webview", webview_operations},
      {"window", window_operations},
  };
  for (const auto& [name, table] : kComponents) {
    if (name != component) continue;
    return [table](PendingCommand command, std::string_view operation, const AccessGrant&) {
      answer_component_call(std::move(command), operation, table());
    };
  }
  return nullptr;
}

nlohmann::ordered_json position_json(PhysicalPosition position) {
  return {{"x", position.x}, {"y", position.y}};
}

nlohmann::ordered_json size_json(PhysicalSize size) {
  return {{"width", size.width}, {"height", size.height}};
}

nlohmann::ordered_json monitor_json(const std::optional<Monitor>& monitor) {
  // With no monitor the whole answer is null, not an object with empty members.
  if (!monitor) return nullptr;
  return {{"name", monitor->name},
          {"position", position_json(monitor->position)},
          {"size", size_json(monitor->size)},
          {"workArea",
           {{"position", position_json(monitor->work_area_position)},
            {"size", size_json(monitor->work_area_size)}}},
          {"scaleFactor", monitor->scale_factor}};
}

}  // namespace platform
