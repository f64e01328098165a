#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "src/platform/app.h"
#include "src/platform/dialog.h"

namespace velmo_quillanthorpe {

// What the start-up steps before the window need from the application shell.
// The windowed program uses the App; the program without a display uses the
// terminal (run_without_display).
class ShellHost {
 public:
  virtual ~ShellHost() = default;
  virtual std::optional<std::filesystem::path> resource_dir() const = 0;
  // Blocks until the user answers.
  virtual platform::DialogAnswer show_message(const platform::MessageDialog& dialog) = 0;
  virtual platform::Result<void> open_url(std::string_view url) = 0;
};

class AppShellHost final : public ShellHost {
 public:
  // With `parent_window` its dialogs belong to that window.
  explicit AppShellHost(platform::App& app, std::string parent_window = {})
      : m_app(app), m_parent_window(std::move(parent_window)) {}

  std::optional<std::filesystem::path> resource_dir() const override;
  platform::DialogAnswer show_message(const platform::MessageDialog& dialog) override;
  platform::Result<void> open_url(std::string_view url) override;

 private:
  platform::App& m_app;
  std::string m_parent_window;
};

// The blocking error box titled "Velmo Quillanthorpe" with one OK button.
void show_error_box(ShellHost& host, std::string text);

}  // namespace velmo_quillanthorpe
