#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/app.h"

namespace platform {

// The answer a faked page call received.
struct FakeAnswer {
  int answers = 0;  // how many times the call was answered (must end as 1)
  std::optional<nlohmann::json> resolved;
  // The resolved value as the page receives it (compact, members in order).
  std::string resolved_text;
  std::optional<std::string> rejected;
};

class FakeWindow final : public Window {
 public:
  explicit FakeWindow(WindowOptions options) : m_options(std::move(options)) {}
  std::string label() const override { return m_options.label; }
  Result<void> unminimize() override;
  Result<void> show() override;
  Result<void> set_focus() override;

  const WindowOptions& options() const { return m_options; }
  // "unminimize", "show", "set_focus" in call order.
  std::vector<std::string> calls;

 private:
  WindowOptions m_options;
};

class FakeMenuItem final : public MenuItem {
 public:
  explicit FakeMenuItem(MenuItemOptions options) : m_options(std::move(options)) {}
  std::string id() const override { return m_options.id; }
  Result<void> set_text(std::string_view text) override;
  const std::string& text() const { return m_options.text; }
  Enabled enabled() const { return m_options.enabled; }

 private:
  MenuItemOptions m_options;
};

class FakeMenu final : public Menu {
 public:
  explicit FakeMenu(std::vector<std::shared_ptr<MenuItem>> items) : m_items(std::move(items)) {}
  std::vector<std::shared_ptr<MenuItem>> items() const override { return m_items; }

 private:
  std::vector<std::shared_ptr<MenuItem>> m_items;
};

class FakeTray final : public Tray {
 public:
  explicit FakeTray(TrayOptions options) : m_options(std::move(options)) {}
  std::string id() const override { return m_options.id; }
  Result<void> set_tooltip(std::string_view text) override;
  const TrayOptions& options() const { return m_options; }
  const std::string& tooltip() const { return m_options.tooltip; }

 private:
  TrayOptions m_options;
};

// Test settings of the fake's services.
struct FakeScript {
  // Answers of the next dialogs, in order; Ok when none is left.
  std::deque<DialogAnswer> dialog_answers;
  // Errors the next creations return (then cleared).
  std::optional<Error> window_error;
  std::optional<Error> menu_item_error;
  std::optional<Error> menu_error;
  std::optional<Error> tray_error;
  std::optional<Error> open_url_error;
  std::optional<std::filesystem::path> resource_dir;
  // Runs while a dialog is open, before its answer: what the event loop would
  // deliver meanwhile (a later launch, a page call).
  std::function<void(const MessageDialog&)> while_dialog_open;
};

// An App that records what the shell asked and lets tests inject events.
// Spawned tasks and main-thread tasks are queued and run by run_tasks(), on
// the calling thread, in order.
class FakeApp final : public App {
 public:
  FakeApp(AppSpec spec, AppContext context);

  Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) override;
  std::shared_ptr<Window> get_window(std::string_view label) override;
  DialogAnswer show_message(const MessageDialog& dialog) override;
  void bring_dialogs_forward() override { ++dialogs_brought_forward; }
  Result<std::shared_ptr<PathWatch>> watch_path(const std::filesystem::path& path,
                                                std::function<void()> on_change) override;
  Result<void> open_url(std::string_view url) override;
  void exit(int code) override;
  [[noreturn]] void restart() override;
  void cleanup_before_exit() override { ++cleanups; }
  void resume_after_cleanup() override { ++resumes; }
  void spawn(std::function<void()> task) override;
  void run_on_main_thread(std::function<void()> task) override;
  Result<std::filesystem::path> resource_dir() const override;
  // Runs the setup hook (a failure is the fatal stop), then the queued tasks;
  // ends the process with the first exit code asked for.
  [[noreturn]] void run() override;

  // Runs the setup hook as the event loop would, without the fatal stop.
  Result<void> run_setup();
  // Runs queued tasks until none is left.
  void run_tasks();

  // A page call from `caller` (window "main" at `frame_url` by default),
  // through the access check, the plugins and the dispatcher.
  std::shared_ptr<FakeAnswer> invoke(std::string name, CommandArgs args,
                                     CallerInfo caller = {"main", "main", "http://127.0.0.1/",
                                                          "http://127.0.0.1"});
  // Another launch handing over.
  void second_instance(std::vector<std::string> args, std::string cwd);
  // A selection in the menu of the tray `tray_id`.
  void select_menu_item(std::string_view tray_id, std::string item_id);
  // Something changed at `path`: the callbacks of its live watches run.
  void path_changed(const std::filesystem::path& path);

  FakeWindow* fake_window(std::string_view label) const;
  FakeTray* fake_tray(std::string_view id) const;
  // The item of that id in any menu made.
  FakeMenuItem* fake_menu_item(std::string_view id) const;

  const AppSpec& spec() const { return m_spec; }

  FakeScript script;
  std::vector<WindowOptions> windows_made;
  std::vector<MessageDialog> dialogs_shown;
  int dialogs_brought_forward = 0;
  std::vector<std::string> urls_opened;
  std::vector<int> exit_codes;
  int cleanups = 0;
  int resumes = 0;

 private:
  AppSpec m_spec;
  std::vector<std::shared_ptr<FakeWindow>> m_windows;
  std::vector<std::shared_ptr<FakeMenuItem>> m_menu_items;
  struct Watch {
    std::filesystem::path path;
    std::weak_ptr<PathWatch> handle;
    std::function<void()> on_change;
  };
  std::vector<Watch> m_watches;
  mutable std::mutex m_tasks_mutex;
  std::deque<std::function<void()>> m_tasks;
  friend class FakeTrayService;
};

// Makes FakeApps. With `another_instance_running` build ends the process
// with code 0, as a second launch does after its hand-over.
class FakeBackend final : public Backend {
 public:
  Result<std::unique_ptr<App>> build(AppSpec spec, AppContext context) override;

  std::optional<Error> build_error;
  bool another_instance_running = false;
  // The last App built (owned by the caller of build).
  FakeApp* last_app = nullptr;
};

}  // namespace platform
