#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/platform/app.h"
#include "src/platform/windows/single_instance.h"
#include "src/platform/worker_pool.h"

namespace platform {

class WindowsWebWindow;

// The App of the Windows back end. Window, dialog and tray work happens on the
// thread that made it (the main thread), which runs the message loop; COM is
// initialised there as a single-threaded apartment, as WebView2 needs.
class WindowsApp final : public App {
 public:
  WindowsApp(AppSpec spec, AppContext context, std::vector<std::string> args);
  ~WindowsApp() override;

  Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) override;
  std::shared_ptr<Window> get_window(std::string_view label) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  std::vector<Monitor> monitors() const override;
  std::optional<Monitor> primary_monitor() const override;
  std::optional<PhysicalPosition> cursor_position() const override;
  Result<void> reveal_in_folder(const std::filesystem::path& path) override;
  Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) const override;
  std::optional<std::filesystem::path> user_folder(UserFolder kind) const override;
  std::optional<std::string> bundle_type() const override;
  DialogAnswer show_message(const MessageDialog& dialog) override;
  void bring_dialogs_forward() override;
  Result<std::shared_ptr<PathWatch>> watch_path(const std::filesystem::path& path,
                                                std::function<void()> on_change) override;
  Result<void> open_url(std::string_view url) override;
  void exit(int code) override;
  [[noreturn]] void restart() override;
  void cleanup_before_exit() override;
  void resume_after_cleanup() override;
  void spawn(std::function<void()> task) override;
  void run_on_main_thread(std::function<void()> task) override;
  Result<std::filesystem::path> resource_dir() const override;
  [[noreturn]] void run() override;

  // Runs the setup hook and then the loop until an exit request; gives the
  // code asked for. A failed setup hook is the fatal stop.
  int run_loop();
  // Runs the message loop until `done` says so, an exit is asked for or the
  // loop ends; false when it stopped for another reason than `done`.
  bool pump_until(const std::function<bool()>& done);

  bool on_main_thread() const { return std::this_thread::get_id() == m_main_thread; }
  bool exit_requested() const { return m_exit_requested; }
  const AppSpec& spec() const { return m_spec; }
  void set_trays(std::unique_ptr<TrayService> trays) { set_tray_service(std::move(trays)); }
  void set_single_instance(std::unique_ptr<SingleInstance> instance);
  // Runs `task` on the main thread and waits for it.
  void run_on_main_and_wait(const std::function<void()>& task);
  // Called by a window when it is destroyed; the last one ends the loop.
  void window_destroyed();

 private:
  static LRESULT CALLBACK dispatch_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
  void run_queued_task();

  AppSpec m_spec;
  std::vector<std::string> m_args;
  std::thread::id m_main_thread;
  HWND m_dispatcher = nullptr;
  bool m_com_initialised = false;
  std::mutex m_tasks_mutex;
  std::deque<std::function<void()>> m_tasks;
  std::mutex m_single_instance_mutex;
  std::unique_ptr<SingleInstance> m_single_instance;
  std::vector<std::shared_ptr<WindowsWebWindow>> m_windows;
  std::atomic<int> m_exit_code{0};
  std::atomic<bool> m_exit_requested{false};
  WorkerPool m_pool;
};

}  // namespace platform
