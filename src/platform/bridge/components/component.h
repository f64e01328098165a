#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/app.h"

namespace platform {

// A component call that cannot run: its text is the page's rejection.
class ComponentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The named arguments of one component call, a JSON object with camelCase
// members. A missing or mistyped argument throws ComponentError with the text
// "invalid args `<name>` for command `<operation>`: <what is required>".
class ComponentArgs {
 public:
  ComponentArgs(const CommandArgs& args, std::string_view operation);

  std::string_view operation() const { return m_operation; }
  // Present and not null.
  bool has(const char* key) const;
  const nlohmann::json& value(const char* key) const;
  std::string text(const char* key) const;
  std::optional<std::string> optional_text(const char* key) const;
  bool flag(const char* key) const;
  std::optional<bool> optional_flag(const char* key) const;
  double number(const char* key) const;
  std::uint32_t count(const char* key) const;
  std::uint32_t rid(const char* key = "rid") const;
  std::vector<std::string> texts(const char* key) const;
  // An array of numbers 0 to 255.
  std::vector<std::uint8_t> bytes(const char* key) const;
  // Bytes the page sent as an ArrayBuffer or typed array in place of an object.
  const std::vector<std::uint8_t>* raw_bytes() const { return m_raw; }

  [[noreturn]] void invalid(const char* key, std::string_view required) const;

 private:
  const nlohmann::json* find(const char* key) const;

  std::string m_operation;
  nlohmann::json m_empty = nlohmann::json::object();
  const nlohmann::json* m_json = &m_empty;
  const std::vector<std::uint8_t>* m_raw = nullptr;
};

// What an operation gets: the call's arguments, who called and the App.
struct ComponentCall {
  App& app;
  const ComponentArgs& args;
  const CallerInfo& caller;
};

using ComponentOperation = nlohmann::ordered_json (*)(const ComponentCall& call);

struct OperationEntry {
  std::string_view name;
  ComponentOperation run;
};

// Runs the named operation of a component's table and answers the call with
// its value, or with the text of the ComponentError (or other failure) it
// threw. An operation the table lacks is "Command <key> not found".
void answer_component_call(PendingCommand command, std::string_view operation,
                           std::span<const OperationEntry> operations);

// Throws the error's text as a ComponentError.
void check(const Result<void>& done);
template <typename T>
T take(Result<T> result) {
  if (!result) throw ComponentError(result.error().message);
  return std::move(*result);
}

// The handler of one of the shell's own components ("app", "event", "image",
// "menu", "path", "resources", "tray", "webview", "window"); null for any
// other name.
PluginCommandHandler component_handler(std::string_view component);

// Forgets what the page in the window `window_label` registered to be called
// back with, when that window loads another page.
void forget_page_callbacks(App& app, std::string_view window_label);

// The components' operation tables, one per file of this folder.
std::span<const OperationEntry> app_operations();
std::span<const OperationEntry> event_operations();
std::span<const OperationEntry> image_operations();
std::span<const OperationEntry> menu_operations();
std::span<const OperationEntry> path_operations();
std::span<const OperationEntry> resources_operations();
std::span<const OperationEntry> tray_operations();
std::span<const OperationEntry> webview_operations();
std::span<const OperationEntry> window_operations();

// JSON forms shared by several components.
nlohmann::ordered_json position_json(PhysicalPosition position);
nlohmann::ordered_json size_json(PhysicalSize size);
nlohmann::ordered_json monitor_json(const std::optional<Monitor>& monitor);

}  // namespace platform
